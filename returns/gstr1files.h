// The GSTR-1 files of a period: one CSV file per section laid out by the layout rows, the
// bill-wise list of the summary sections, and the portal's JSON document.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "print/jsontemplate.h"
#include "returns/gstr1rows.h"

namespace kx {

// One cell of the layout of a section file (a row of the layout table).
struct R1Cell {
    std::string section;  // "B2B", ... (trimmed)
    std::string subpart;  // "HEADE" heading or summary line, "DLINE" detail line
    int rowNo = 0;        // 1 to 4 heading lines, 5 the detail line
    int colSeq = 0;       // position in the line, from 1
    int colNo = 0;        // the work row's column
    int size = 0, dec = 0;
    std::string valType;  // "S" fixed text, "X" stored text, else a number
    std::string content;  // the text of an "S" cell
    bool excelOnly = false;
};

// The layout rows of a return read from the layout table (alias gstr1h, open).
std::vector<R1Cell> readLayout(const std::string& report);

// Lines joined as the files keep them: CR LF between lines, none before the first or after the last.
std::string joinLines(const std::vector<std::string>& lines);

// A date as the files write it: "dd-Mmm-yyyy" ("05-Apr-2026") from the bill-date form
// ("5-Apr-2026"); any other text as it is.
std::string r1FileDate(const std::string& text);

// The text of one section file: lines 1 to 4 of the headings for the workbook (only line 4 when
// excel is false), then one line per detail row in date order. Cells are RFC 4180 (csvCell of
// core/csv.h: a cell holding a comma, a quote or a line end is quoted, quotes doubled), titles
// always quoted; dates with a two-digit day; the amounts of notes without sign.
std::string sectionText(const Gstr1Rows& rows, const std::vector<R1Cell>& layout, const std::string& section,
                        bool excel);

// The bill-wise list of the summary sections, its cells as the section files write them; the party
// and the quantity last unless partyAndQty is false.
std::string billListText(const Gstr1Rows& rows, bool partyAndQty = true);

// The lines of the bill-wise list by section (padded to 5), then date, bill number and rate,
// amounts of one key added (Gstr1Rows::grouped).
const Gstr1Rows::GroupedList& billList(const Gstr1Rows& rows);

// Stores the rows in the work tables that are open (aliases gstr1d, gstr1e, gstr1t) for the
// returns and reports that read them: a record per detail and summary row, per line of the
// bill-wise list, per key met once.
void storeWorkRows(const Gstr1Rows& rows, const std::string& report = "GSTR1");

// The detail rows with the fields of the work table, in the order the JSON document takes them:
// by section, in date order (HSN rows in key order, documents by the portal's nature number).
JsonTable jsonWorkRows(const Gstr1Rows& rows, const std::string& report = "GSTR1");

// The JSON document of the rows through the template rows of the chosen version (GSTR1 rows of
// jsondbf). Sets refused to the first section the template has no member for (and returns "")
// when there is one; a fault of the template throws JsonTemplateError. period is "mmyyyy".
std::string gstr1Json(const Gstr1Rows& rows, const std::vector<JsonTemplateRow>& templateRows,
                      const std::string& period, std::string& refused);

}  // namespace kx
