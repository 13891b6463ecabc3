"""Reads the GSTR-1 section files back as the offline tool and a spreadsheet would.

Arguments: the folder of the CSV files (CSV layout), the folder of the CSV files of the workbook
layout, the workbook, the file the faults are written to (one a line). Ends with 1 on a fault.
"""
import csv
import os
import re
import sys

import openpyxl

CSV_DIR, XL_DIR, BOOK, OUT = sys.argv[1:5]
faults = []

# The column titles of the offline tool's layouts.
TITLES = {
    "B2B": ["GSTIN/UIN of Recipient", "Receiver Name", "Invoice Number", "Invoice date", "Invoice Value",
            "Place Of Supply", "Reverse Charge", "Applicable % of Tax Rate", "Invoice Type", "E-Commerce GSTIN",
            "Rate", "Taxable Value", "Cess Amount"],
    "B2CL": ["Invoice Number", "Invoice date", "Invoice Value", "Place Of Supply", "Applicable % of Tax Rate",
             "Rate", "Taxable Value", "Cess Amount", "E-Commerce GSTIN"],
    "CDNR": ["GSTIN/UIN of Recipient", "Receiver Name", "Note Number", "Note Date", "Note Type", "Place Of Supply",
             "Reverse Charge", "Note Supply Type", "Note Value", "Applicable % of Tax Rate", "Rate",
             "Taxable Value", "Cess Amount"],
    "CDNUR": ["UR Type", "Note Number", "Note Date", "Note Type", "Place Of Supply", "Note Value",
              "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"],
    "EXP": ["Export Type", "Invoice Number", "Invoice date", "Invoice Value", "Port Code", "Shipping Bill Number",
            "Shipping Bill Date", "Rate", "Taxable Value", "Cess Amount"],
    "EXEMP": ["Description", "Nil Rated Supplies", "Exempted(other than nil rated/non GST supply)",
              "Non-GST Supplies"],
    "B2CS": ["Type", "Place Of Supply", "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount",
             "E-Commerce GSTIN"],
    "DOCS": ["Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled"],
    "HSN": ["HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value",
            "Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount", "Cess Amount"],
}
SHEETS = {"B2B": "b2b, sez, de", "CDURA": "cdnura", "AADJA": "atadja"}
DATE = re.compile(r"^\d{2}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4}$")


def read(path):
    with open(path, newline="", encoding="latin-1") as f:
        return list(csv.reader(f))


def section_files(folder):
    for name in sorted(os.listdir(folder)):
        if name.lower().endswith("_04.csv") and not name.lower().startswith("sectn"):
            yield name[: -len("_04.csv")].upper(), os.path.join(folder, name)


seen = {}
for section, path in section_files(CSV_DIR):
    rows = read(path)
    seen[section] = rows
    head = rows[0]
    if section in TITLES and head != TITLES[section]:
        faults.append(f"{section}: heading {head}")
    for i, r in enumerate(rows):
        if len(r) != len(head):
            faults.append(f"{section} row {i}: {len(r)} cells, heading {len(head)}")
    for c, title in enumerate(head):
        for r in rows[1:]:
            if "date" in title.lower() and r[c] and not DATE.match(r[c]):
                faults.append(f"{section}: {title} {r[c]!r}")
            if title == "Place Of Supply" and r[c] and not re.match(r"^\d{2}-[A-Z][a-z]", r[c]):
                faults.append(f"{section}: {title} {r[c]!r}")
            if title in ("Total Number", "Cancelled") and not re.match(r"^\d+$", r[c]):
                faults.append(f"{section}: {title} {r[c]!r} is no whole number")
            if section.startswith("CDN") and title in ("Note Value", "Taxable Value", "Cess Amount") \
                    and r[c].startswith("-"):
                faults.append(f"{section}: {title} {r[c]!r} has a sign")

# The cells the fixture wrote with a comma, a quote and a leading zero.
hsn = seen.get("HSN", [])
descriptions = [r[1] for r in hsn[1:]]
for want in ("INPUT UNITS (KEYBOARDS, MICE)", 'POTATOES "FRESH", 50 KG'):
    if not any(d.startswith(want) for d in descriptions):
        faults.append(f"HSN: no description {want!r} in {descriptions}")
if "'07019000" not in [r[0] for r in hsn[1:]]:
    faults.append(f"HSN: no code '07019000 in {[r[0] for r in hsn[1:]]}")
if "SHAH, SONS & CO SURAT" not in [r[1] for r in seen.get("B2B", [[]])[1:]]:
    faults.append("B2B: the receiver with a comma is not one cell")
bills = read(os.path.join(CSV_DIR, "SECTNR1_04.csv"))
if ["Section", "Date", "billno", "taxrate/hsn", "Taxable", "IGST", "CGST", "SGST", "CESS", "PartyName",
        "BillQty"] not in bills:
    faults.append("bill-wise list: no heading")
for r in bills:
    if len(r) not in (0, 9, 11):
        faults.append(f"bill-wise list: {len(r)} cells in {r}")
    if len(r) == 11 and r[0] != "Section" and not DATE.match(r[1]):
        faults.append(f"bill-wise list: date {r[1]!r}")

# The workbook holds the cells of the workbook-layout files, each sheet named as the tool names it.
book = openpyxl.load_workbook(BOOK)
for section, path in section_files(XL_DIR):
    name = SHEETS.get(section, section.lower())
    if name not in book.sheetnames:
        faults.append(f"workbook: no sheet {name!r} in {book.sheetnames}")
        continue
    sheet = book[name]
    rows = read(path)
    titles = rows[3] if len(rows) > 3 else []
    for i, r in enumerate(rows):
        for c, cell in enumerate(r):
            got = sheet.cell(row=i + 1, column=c + 1).value
            title = titles[c] if c < len(titles) else ""
            if cell == "":
                ok = got is None
            elif re.match(r"^'\d+$", cell):
                ok = got == cell[1:]
            elif isinstance(got, str):
                ok = got == cell
            else:
                ok = got is not None and abs(float(cell) - got) < 0.001
            if i > 3 and title in ("HSN", "Invoice Number", "Note Number") and not isinstance(got, str):
                ok = False
            if not ok:
                faults.append(f"workbook {name} row {i + 1} column {c + 1}: {got!r} for {cell!r}")

with open(OUT, "w") as f:
    f.write("".join(line + "\n" for line in faults))
sys.exit(1 if faults else 0)
