// The party details import: the lines of a comma-separated file written into the accounts they
// name, and its screen.
#include "backoffice/importdl.h"

#include <algorithm>

#include "backoffice/designer_internal.h"
#include "backoffice/procs.h"
#include "core/csv.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/getfile.h"
#include "masters/party.h"
#include "print/viewer.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The cell of column (1 the first) trimmed; "" for column 0 or one beyond the line.
std::string cell(const std::vector<std::string>& cells, int column) {
    // Columns count from 1, and 0 means the column was not given; for example, column 3 of a
    // five-cell line is cells[2] trimmed, while column 6 gives "".
    return column > 0 && size_t(column) <= cells.size() ? xb::alltrim(cells[size_t(column - 1)]) : std::string();
}

// The account code a line names: the CSV code decoded, or the account whose user code it is.
std::string accountOf(const std::string& csvCode, const std::string& userCode) {
    // The CSV code wins whenever it is present: it is upper-cased, passed to SYSTEM_ID and the
    // result trimmed. A user code longer than 10 cannot equal a 10-wide padded CUCODE, so it gives
    // "".
    if (!csvCode.empty()) return xb::alltrim(SYSTEM_ID(xb::upper(csvCode)));
    if (userCode.empty() || userCode.size() > 10) return {};
    areas::OpenIfNeeded open("master", "mce");
    areas::Keep keep;
    if (!keep.select("master")) return {};
    keep.keep(xb::currentArea());
    SETORDER("CUCODE");
    // The seek is used only when the order in force really is keyed on cucode. Otherwise every row
    // is scanned from the top, deleted rows passed over and CUCODE compared trimmed and exactly.
    if (xb::lower(xb::alltrim(xb::indexKey(0))) == "cucode") {
        if (xb::dbSeek(Value::str(xb::padr(userCode, 10)), 0)) return ftextTrim("MCE");
        return {};
    }
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftextTrim("CUCODE") == userCode) return ftextTrim("MCE");
    return {};
}

// The widths of the fields the import writes (customer CGM and CPE, master PAN).
constexpr size_t kEmailWidth = 25, kPhonesWidth = 30, kPanWidth = 10;

// Stands on the live row of table whose key field holds code; false when there is none.
bool standOn(const char* table, const char* keyField, const std::string& code) {
    // On success the area of table is left selected and standing on the row, which the caller then
    // writes. The seek key is padded to 5, and the trimmed key must equal code exactly, so a near
    // match or a deleted row counts as none.
    if (!xb::dbSelectArea(std::string_view(table))) return false;
    SETORDER(keyField);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0) && !xb::deleted() && ftextTrim(keyField) == code;
}

}  // namespace

// Exactly one of the two dealer code columns must be above 0, and the file must exist. Any of
// these refusals returns before a line is read.
PartyImportResult importPartyDetails(const PartyImportRequest& r) {
    PartyImportResult out;
    if (r.csvCode > 0 && r.userCode > 0) {
        out.refusal = "Only one dealer code field need to be defined";
        return out;
    }
    if (r.csvCode <= 0 && r.userCode <= 0) {
        out.refusal = "Atleast one dealer code field need to be defined";
        return out;
    }
    const std::string name = xb::alltrim(r.file);
    if (name.empty() || !xb::fileExists(name)) {
        out.refusal = "File " + name + " not found ";
        return out;
    }
    std::string text = xb::memoRead(name);
    // Without this, the mark would become part of the first cell of the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a UTF-8 byte-order mark
    std::vector<std::vector<std::string>> lines = readCsvText(text);
    areas::Keep keep;
    keep.keepAlias("master");
    keep.keepAlias("customer");
    // startRow counts from 1, and 0 or less is taken as 1; a start row of 4 begins at index 3,
    // passing over three lines. Lines reported in refused are at + 1, counted the same way.
    for (size_t at = size_t(std::max(r.startRow, 1)) - 1; at < lines.size(); ++at) {
        // The file is UTF-8, the tables code page 437: a character the page lacks refuses its row.
        size_t lacking = 0;
        // Every cell of the line is converted in place, and lacking adds up over all of them.
        for (std::string& c : lines[at]) c = xb::utf8ToCp437(c, &lacking);
        const std::vector<std::string>& cells = lines[at];
        const std::string named = cell(cells, r.csvCode > 0 ? r.csvCode : r.userCode);
        // A line that names no code is counted as skipped even when it lacks characters.
        if (lacking > 0 && !named.empty()) {
            out.refused.emplace_back(at + 1, "A character of the row is not in the tables' code page: " + named);
            continue;
        }
        if (named.empty()) {
            ++out.skipped;
            continue;
        }
        // Only one of the two columns is above 0, so the other cell is "" and accountOf takes the
        // path of the given one.
        const std::string code = accountOf(cell(cells, r.csvCode), cell(cells, r.userCode));
        WARN(23, "Transfering code:" + (code.empty() ? named : code));
        // unknown keeps the cell as written in the file, not the decoded code.
        if (code.empty() || !standOn("master", "MCE", code)) {
            ++out.skipped;
            out.unknown.push_back(named);
            continue;
        }
        const std::string phones = cell(cells, r.phones), gstin = xb::upper(cell(cells, r.gstin)),
                          email = cell(cells, r.email), dealer = cell(cells, r.dealerType),
                          pan = xb::upper(cell(cells, r.pan));
        // Checked as the party screen checks them, before anything of the row is written.
        std::string why = emailRefusal(email);
        // The first check that fails gives the reason: the e-mail format first, then the widths of
        // e-mail, phones and PAN. A refused line writes nothing to either table.
        if (why.empty() && email.size() > kEmailWidth)
            why = "E-mail address longer than " + std::to_string(kEmailWidth) + " characters";
        if (why.empty() && phones.size() > kPhonesWidth)
            why = "Phones longer than " + std::to_string(kPhonesWidth) + " characters";
        if (why.empty() && pan.size() > kPanWidth) why = "PAN longer than " + std::to_string(kPanWidth) + " characters";
        if (!why.empty()) {
            out.refused.emplace_back(at + 1, why + ": " + code);
            continue;
        }
        // A blank cell leaves its field as it was. PVAT becomes "0" for a dealer type starting
        // with N or n, and "1" for any other letter.
        RECLOCK();
        if (!dealer.empty()) xb::fieldPut("PVAT", Value::str(xb::upper(dealer)[0] == 'N' ? "0" : "1"));
        if (!pan.empty()) xb::fieldPut("PAN", Value::str(pan));
        xb::dbCommit();
        UN_LOCK();
        // A party with no customer row still counts as updated, having only its master fields
        // written.
        if (standOn("customer", "CCC", code)) {
            RECLOCK();
            if (!phones.empty()) xb::fieldPut("CPE", Value::str(phones));
            // A GSTIN is kept only when its first 15 characters make a GSTIN.
            const std::string g15 = xb::left(gstin, 15);
            // A GSTIN whose first 15 characters fail VALIDGST is dropped without a refusal. One
            // that passes is stored up to 16 characters long.
            if (!gstin.empty() && VALIDGST(g15, xb::left(g15, 2), true))
                xb::fieldPut("CDL", Value::str(xb::left(gstin, 16)));
            // The e-mail goes where the party screen keeps it and the mail reads it.
            if (!email.empty()) xb::fieldPut("CGM", Value::str(email));
            xb::dbCommit();
            UN_LOCK();
        }
        // Counted even when every cell of the line was blank and nothing changed.
        ++out.updated;
    }
    return out;
}

void IMPORTDL() {
    areas::OpenIfNeeded master("master", "mce", "cucode"), customer("customer", "ccc");
    // The defaults: a file mask padded to the 40-character field, start row 4 and Confirm "Y".
    Value file = Value::str(xb::padr("D:\\csvfiles\\*.csv", 40)), start = Value::num(4), confirm = Value::str("Y");
    Value cols[7] = {Value::num(0), Value::num(0), Value::num(0), Value::num(0),
                     Value::num(0), Value::num(0), Value::num(0)};
    static const char* const kCaptions[7] = {
        "Column-no of CSVCode of dealer     :",      "Enter Column-no of usercode of dealer:",
        "Enter Column-no (Phones)                :", "Enter Column-no (GSTN)                  :",
        "Enter Column-no (EmailId)               :", "Enter Column-no (DealerType)            :",
        "Enter Column-no (PAN)                   :"};
    PartyImportRequest r;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    BOX(4, 0, 16, 79);
    // The form has ten fields: 0 is the file, 1 the start row, 2 to 8 the seven columns on screen
    // rows 8 to 14, and 9 Confirm on row 15. The import runs only when the form completes and
    // Confirm is "Y".
    if (!designer::runForm(10,
                           [&](int field) -> int {
                               if (field == 0) {
                                   // A mask or a name that is no file offers the files of its folder; asked again
                                   // until a file is had.
                                   for (;;) {
                                       const int got = designer::askField(
                                           5, "File name:", "Enter external text file name ", file, "@S40");
                                       // Any result other than 1 from the field goes straight back
                                       // to runForm. Only an accepted answer leads to choosing the
                                       // file.
                                       if (got != 1) return got;
                                       r.file = chooseSourceFile(file.s());
                                       if (r.file.empty()) continue;
                                       file = Value::str(xb::padr(r.file, 40));
                                       xb::dispOutAt(5, 48, xb::padr(r.file, 30));
                                       return 1;
                                   }
                               }
                               // A negative start row is refused, but 0 is accepted, and the
                               // import then takes it as 1.
                               if (field == 1)
                                   return designer::askField(
                                       6, "Start row:", "Enter start row no of csv/dbf file", start, "9999",
                                       [](const Value& v) { return v.n() < 0; }, "Invalid row no");
                               // Field f shows caption f - 2 on screen row 6 + f; for example,
                               // field 4 (GSTN) is on row 10.
                               if (field < 9)
                                   return designer::askField(
                                       6 + field, kCaptions[field - 2], kCaptions[field - 2], cols[field - 2], "99",
                                       [](const Value& v) { return v.n() < 0; }, "Invalid column no");
                               return designer::askField(15, "Confirm ? ", "Confirm ? ", confirm, "@!");
                           }) ||
        xb::alltrim(confirm.s()) != "Y")
        return;
    r.startRow = int(start.n());
    // The order of targets matches the order of kCaptions and cols: CSV code, user code, phones,
    // GSTN, e-mail, dealer type, PAN.
    int* const targets[7] = {&r.csvCode, &r.userCode, &r.phones, &r.gstin, &r.email, &r.dealerType, &r.pan};
    for (int i = 0; i < 7; ++i) *targets[i] = int(cols[i].n());
    const PartyImportResult done = importPartyDetails(r);
    if (!done.refusal.empty()) {
        BWARN(23, done.refusal);
        return;
    }
    std::string summary =
        "Accounts updated: " + std::to_string(done.updated) + ", lines skipped: " + std::to_string(done.skipped);
    if (!done.refused.empty()) summary += ", lines refused: " + std::to_string(done.refused.size());
    // When nothing was refused or unknown, the summary is shown in a warning box only.
    if (done.unknown.empty() && done.refused.empty()) {
        BWARN(23, summary);
        return;
    }
    // The lines refused and the codes not found are listed in the viewer.
    std::string text = summary + "\r\n";
    if (!done.refused.empty()) text += "Lines refused:\r\n";
    for (const auto& [line, why] : done.refused) text += "  Line " + std::to_string(line) + ": " + why + "\r\n";
    if (!done.unknown.empty()) text += "Codes not found:\r\n";
    for (const std::string& c : done.unknown) text += "  " + c + "\r\n";
    // The list is written to the ydi folder, or to the xdi folder when ydi is blank. If the write
    // fails, the summary is shown instead.
    const std::string folder = folders::ydi().empty() ? folders::xdi() : folders::ydi();
    const std::string list = folder + "\\importdl.txt";
    if (xb::memoWrit(list, text, false))
        OLDVIEW(list);
    else
        BWARN(23, summary);
}

namespace {

// IMPORTDL is registered under its name with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kImportDlProcDefs[] = {
    {"IMPORTDL", xb::adapt<IMPORTDL>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kImportDlProcs = kImportDlProcDefs;

}  // namespace kx
