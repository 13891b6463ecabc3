"""The month's GST files read by the outside readers they are for (outside_readers_test.cpp).

    outside_readers_check.py <out folder> <source folder> <last date yyyymmdd> <report file>

Every CSV file must decode as UTF-8 and read with the csv module, every workbook must open in
openpyxl, the JSON documents must meet the schemas of the published layouts (GSTR-1 and GSTR-3B of
the portal, the e-invoice schema 1.1, the e-way bulk upload layout), and the figures of the month
must hold. Each fault is one line of the report; the exit code is 1 when there is any.
"""
import csv
import json
import os
import sys

import jsonschema
import openpyxl

OUT, SRC, TO, REPORT = sys.argv[1:5]
MM, MMDD = TO[4:6], TO[4:8]
BEFORE = MM + "27"  # the e-invoices are of the bills up to the 27th
CAFE = "CAF\u00c9 M\u00dcLLER"
faults = []


def fault(text):
    faults.append(text)


def find(folder, name):
    """A file of the out folder's sub-folder, names in any case; None when missing."""
    for d in os.listdir(OUT):
        if d.lower() != folder.lower():
            continue
        for f in os.listdir(os.path.join(OUT, d)):
            if f.lower() == name.lower():
                return os.path.join(OUT, d, f)
    fault("missing: %s\\%s" % (folder, name))
    return None


def csv_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def readable_rows(path):
    """The rows of a CSV file; none when it does not read (told by the first pass)."""
    try:
        return csv_rows(path)
    except (UnicodeDecodeError, csv.Error):
        return []


def book_cells(path):
    book = openpyxl.load_workbook(path)
    return {ws.title: [[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in book.worksheets}


def has_name(rows):
    return any(isinstance(c, str) and CAFE in c for row in rows for c in row)


def validate(doc, schema_file, what):
    with open(os.path.join(SRC, schema_file), encoding="utf-8") as f:
        schema = json.load(f)
    cls = jsonschema.validators.validator_for(schema)
    for e in cls(schema).iter_errors(doc):
        fault("%s: %s at %s" % (what, e.message, "/".join(str(p) for p in e.absolute_path)))


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def nulls(doc, path=""):
    """The paths of the members that are null."""
    if doc is None:
        return [path or "/"]
    if isinstance(doc, dict):
        return [p for k, v in doc.items() for p in nulls(v, path + "/" + k)]
    if isinstance(doc, list):
        return [p for i, v in enumerate(doc) for p in nulls(v, path + "/" + str(i))]
    return []


def near(a, b):
    return abs(float(a) - float(b)) < 0.005


# Every CSV file decodes as UTF-8.
csv_files = []
for base, _, files in os.walk(OUT):
    for f in files:
        if f.lower().endswith(".csv"):
            p = os.path.join(base, f)
            try:
                csv_rows(p)
                csv_files.append(p)
            except (UnicodeDecodeError, csv.Error) as e:
                fault("%s does not read as UTF-8 CSV: %s" % (p, e))
if len(csv_files) < 10:
    fault("only %d CSV files made" % len(csv_files))

# The name stays whole in the CSV files that carry it.
for folder, name in (("R1CSV", "B2B_%s.csv" % MM), ("EIA", "EINV%s.csv" % BEFORE), ("EIXL", "INV_%s.csv" % BEFORE),
                     ("EWAY", "EWAY%s.csv" % MMDD)):
    p = find(folder, name)
    if p and not has_name(readable_rows(p)):
        fault("%s has no cell with %s" % (name, CAFE))

# Every workbook opens; the name stays whole in those that carry it.
for folder, name, named in (("R1XL", "GSTR1_%s.xlsx" % MM, True), ("EIXL", "EINV%s.xlsx" % BEFORE, True),
                            ("R9", "GSTR9_%s.xlsx" % MM, False)):
    p = find(folder, name)
    if not p:
        continue
    try:
        sheets = book_cells(p)
    except Exception as e:  # the reader's refusal, whatever its kind
        fault("%s does not open in openpyxl: %s" % (name, e))
        continue
    if named and not any(has_name(rows) for rows in sheets.values()):
        fault("%s has no cell with %s" % (name, CAFE))

# GSTR-1: the portal's JSON.
p = find("R1JSON", "GSTR1_JSO%s.json" % MMDD)
if p:
    validate(load_json(p), "tests/unit/returns/gstr1.schema.json", "GSTR-1 JSON")

# GSTR-3B: the portal's JSON and the figures of 3.1.
p = find("R3B", "GSTR3B_%s%s.json" % (MM, TO[:4]))
if p:
    doc = load_json(p)
    validate(doc, "tests/unit/returns/gstr3b_schema.json", "GSTR-3B JSON")
    sup = doc.get("sup_details", {})
    a, b, c = sup.get("osup_det", {}), sup.get("osup_zero", {}), sup.get("osup_nil_exmp", {})
    # 3.1(a): the intra-state sale of 10,000.00, the HSN bill (299.50 at 5 %, 1,000.00 at 18 %) and
    # the bill of 100.00 to the party named ",".
    for what, got, want in (("3.1(a) txval", a.get("txval"), 11399.50), ("3.1(a) iamt", a.get("iamt"), 0),
                            ("3.1(b) txval", b.get("txval"), 7000), ("3.1(b) iamt", b.get("iamt"), 900),
                            ("3.1(c) txval", c.get("txval"), 1215)):
        if got is None or not near(got, want):
            fault("GSTR-3B %s is %s, not %s" % (what, got, want))
    if not near(a.get("camt", 0), a.get("samt", -1)) or not 1006.45 <= float(a.get("camt", 0)) <= 1006.50:
        fault("GSTR-3B 3.1(a) camt/samt %s/%s, not 900 + 7.49 + 90 + 9" % (a.get("camt"), a.get("samt")))


# GSTR-9: table 17 by HSN and rate, table 5 D and N.
def table(name):
    p = find("R9", "%s_%s.csv" % (name, MM))
    return readable_rows(p) if p else []


hsn = [r for r in table("HSN17") if len(r) > 7 and r[1] == "84713010"]
if sorted((r[5], r[7]) for r in hsn) != [("1000.00", "18.00"), ("299.50", "5.00")]:
    fault("GSTR-9 table 17 rows of 84713010: %s" % hsn)
out04 = {r[0]: r for r in table("OUT04") if r}
out05 = {r[0]: r for r in table("OUT05") if r}


def amount(rows, row):
    r = rows.get(row)
    return float(r[2]) if r and len(r) > 2 and r[2] else 0.0


if not near(amount(out05, "D"), 1215):
    fault("GSTR-9 5D is %s, not 1215.00" % amount(out05, "D"))
if not near(amount(out05, "A"), 2000):
    fault("GSTR-9 5A is %s, not 2000.00" % amount(out05, "A"))
if "N" not in out05 or out05["N"][1] != "Total Turnover (4N + 5M - 4G)":
    fault("GSTR-9 table 5 has no row N: %s" % out05.get("N"))
elif not near(amount(out05, "N"), amount(out04, "N") + amount(out05, "M") - amount(out04, "G")):
    fault("GSTR-9 5N %s is not 4N + 5M - 4G" % amount(out05, "N"))
elif not near(amount(out05, "N"), 11399.50 + 5000 + 2000 + 1215):
    fault("GSTR-9 5N is %s" % amount(out05, "N"))

# The e-invoices: the bill of the party named "," is refused into the error file, and the
# requests of the month's other bills are written without it; the others' requests meet the
# schema 1.1.
p = find("EIERR", "Err_%s.txt" % MMDD)
if p:
    with open(p, encoding="cp437") as f:
        err = f.read()
    if "Name of the buyer is empty after removing special characters: " not in err:
        fault("Err_%s.txt: %r" % (MMDD, err))
p = find("EIERR", "JSO_%s.json" % MMDD)
if p:
    month = load_json(p)
    if not isinstance(month, list) or len(month) < 5:
        fault("the month's requests beside the refused bill: %s" % month)
    elif any(doc.get("BuyerDtls", {}).get("Gstin") == "27AAACQ9876K1ZN" for doc in month):
        fault("a request of the refused bill of the party named \",\"")
p = find("EIJSON", "JSO_%s.json" % BEFORE)
if p:
    docs = load_json(p)
    if not isinstance(docs, list) or len(docs) != 5:
        fault("e-invoice JSON holds %s documents, not 5" % (len(docs) if isinstance(docs, list) else docs))
        docs = docs if isinstance(docs, list) else []
    kinds = []
    for i, doc in enumerate(docs):
        validate(doc, "tests/unit/print/einvoice_schema.json", "e-invoice request %d" % (i + 1))
        kinds.append(doc.get("TranDtls", {}).get("SupTyp"))
        for n in nulls(doc):
            fault("e-invoice request %d has null at %s" % (i + 1, n))
        if doc.get("BuyerDtls", {}).get("Gstin") == "27AAACQ9876K1ZN":
            fault("a request of the bill of the party named \",\"")
    if sorted(kinds) != ["B2B", "B2B", "B2B", "EXPWOP", "EXPWP"]:
        fault("e-invoice kinds of supply: %s" % kinds)
    if not any(doc.get("BuyerDtls", {}).get("LglNm") == CAFE for doc in docs):
        fault("no e-invoice request names the buyer %s" % CAFE)

# The e-way bills: the bulk upload layout.
p = find("EWAY", "EWAY%s.json" % MMDD)
if p:
    doc = load_json(p)
    validate(doc, "tests/unit/returns/eway_schema.json", "e-way JSON")
    for n in nulls(doc):
        fault("e-way JSON has null at %s" % n)
    names = [b.get("toTrdName") for b in doc.get("billLists", [])]
    if CAFE not in names:
        fault("e-way JSON names %s" % names)

with open(REPORT, "w", encoding="utf-8") as f:
    f.write("\n".join(faults) + ("\n" if faults else ""))
sys.exit(1 if faults else 0)
