#!/usr/bin/python3
# Reads an .xlsx file with openpyxl, a reader that is not ours, and prints its first sheet as
# JSON: every row as a list of [type, value] cells ("d" date-time in ISO 8601, "n" number,
# "s" text, "" empty), the frozen cell and the column widths.
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        v = cell.value
        if v is None:
            cells.append(["", ""])
        elif cell.is_date:
            cells.append(["d", v.isoformat()])
        elif isinstance(v, (int, float)):
            cells.append(["n", v])
        else:
            cells.append(["s", str(v)])
    rows.append(cells)
widths = {k: d.width for k, d in sheet.column_dimensions.items()}
print(json.dumps({"sheets": len(book.worksheets), "frozen": sheet.freeze_panes, "rows": rows,
                  "widths": widths}))
