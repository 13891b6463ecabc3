"""Prints the rows of a sheet file as JSON, read as a spreadsheet user's tools read them.

Argument: a CSV file (read with the csv module: {"csv": [[cell, ...], ...]}) or a workbook (read
with openpyxl: {"<sheet>": [[value, ...], ...], ...}, empty cells as "", numbers as numbers).
"""
import csv
import json
import sys

name = sys.argv[1]
if name.lower().endswith(".xlsx"):
    import openpyxl

    book = openpyxl.load_workbook(name)
    out = {}
    for sheet in book.worksheets:
        out[sheet.title] = [["" if v is None else v for v in row] for row in sheet.iter_rows(values_only=True)]
else:
    with open(name, newline="", encoding="cp437") as f:
        out = {"csv": [row for row in csv.reader(f)]}
json.dump(out, sys.stdout)
