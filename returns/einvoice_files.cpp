// The e-invoice requests of a period's sale bills.
#include "returns/einvoice_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/csv.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/numbering.h"
#include "core/outside.h"
#include "core/workareas.h"
#include "masters/getfile.h"
#include "print/einvoice_bill.h"
#include "print/einvoice_eway.h"
#include "print/einvoice_irn.h"
#include "returns/billreader.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

// Every MAIN cell is copied first and the code map is built after, so its pointers into cells are
// not moved by later growth.
std::string eInvoiceSheet(const JsonTable& rows, const std::vector<R1Cell>& layout,
                          const std::vector<std::string>& headings, bool perBill) {
    // The cells by position; the column a cell takes is read here, so the sheet is as wide as
    // its last position.
    std::vector<R1Cell> cells;
    std::map<std::string, std::vector<const R1Cell*>> byCode;
    for (const R1Cell& c : layout)
        if (c.section == "MAIN") cells.push_back(c);
    for (const R1Cell& c : cells) byCode[c.subpart].push_back(&c);
    const int mreport = rows.field("MREPORT"), subpart = rows.field("SUBPART"), bbn = rows.field("BBN");
    // One sheet row of a work row: the cells of a code filled from the work row's columns.
    const auto fill = [&](RcRow& out, const std::string& code, size_t r) {
        for (const R1Cell* c : byCode[code]) {
            // Cells with no column and "S" cells (their own text) are not filled from the work
            // row; they are left to rowCodedSheet.
            if (c->colNo <= 0 || c->valType == "S") continue;
            const std::string v = xb::alltrim(rows.at(r, rows.field("COL" + std::to_string(c->colNo))));
            if (c->valType == "X") {
                out.text[c->colSeq] = v;
            } else if (const double n = std::atof(v.c_str()); std::fabs(n) >= 0.0000001) {
                out.num[c->colSeq] = n;
            }
        }
    };
    RcRows sheet;
    std::vector<std::string> order = headings;
    // Each heading line exists even when no HDR01 row fills it.
    for (const std::string& code : headings) sheet.ensure(code);
    std::set<std::string> bills;
    int line = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (xb::alltrim(rows.at(r, mreport)) != "IRN1") continue;
        const std::string code = xb::alltrim(rows.at(r, subpart));
        // A single HDR01 row fills every heading line, each by the cells listed under its own
        // code.
        if (code == "HDR01") {
            for (const std::string& h : headings) fill(sheet.row(h), h, r);
        } else if (code == "DTL01" && (!perBill || bills.insert(xb::rtrim(rows.at(r, bbn))).second)) {
            char key[16];
            std::snprintf(key, sizeof key, "%08d", ++line);
            fill(sheet.row("DTL01", key), "DTL01", r);
        }
    }
    order.push_back("DTL01");
    // Each position takes its cell; the column read is not a position of the sheet.
    for (R1Cell& c : cells) c.colNo = 0;
    return rowCodedSheet(sheet, cells, "MAIN", order);
}

namespace {

// The bulk-upload sheets of the work rows in folder: their file names; none (and why) when a layout
// is missing or a file cannot be written.
std::vector<std::string> writeEInvoiceSheets(const std::string& folder, const std::string& mmdd, int format,
                                             bool workbook, std::string& why) {
    const std::vector<std::string> heads = rowCodes(1, 5);
    struct Sheet {
        std::string file, layout;
        std::vector<std::string> headings;
        bool perBill;
    };
    std::vector<Sheet> sheets;
    // Format 2 makes two sheets; any other format makes the single IRN1 sheet.
    if (format == 2) {
        sheets.push_back({folder + "\\INV_" + mmdd + ".csv", "IRN2", heads, true});
        sheets.push_back({folder + "\\ITM_" + mmdd + ".csv", "IRN3", {"HDR01"}, false});
    } else {
        sheets.push_back({folder + "\\EINV" + mmdd + ".csv", "IRN1", heads, false});
    }
    std::vector<std::string> files;
    for (const Sheet& s : sheets) {
        const std::vector<R1Cell> layout = readLayout(s.layout);
        // A missing layout or an unwritten file returns no names even when an earlier sheet was
        // already written.
        if (layout.empty()) {
            why = "The layout rows of " + s.layout + " are missing in gstr1h";
            return {};
        }
        if (!writeReturnText(s.file, eInvoiceSheet(eInvoiceRows(), layout, s.headings, s.perBill))) {
            why = "Cannot write " + s.file;
            return {};
        }
        files.push_back(s.file);
    }
    if (workbook) {
        // One workbook of the sheets (the single-file form for one sheet).
        const std::string book = folder + "\\EINV" + mmdd + ".xlsx";
        std::vector<std::string> args = files;
        // With more than one sheet the workbook name leads the arguments; a lone sheet is passed
        // by itself.
        if (files.size() > 1) args.insert(args.begin(), book);
        std::string failed;
        // When sextant fails or leaves no workbook, the CSV names already written are still
        // returned, along with the reason.
        if (!runOutside("sextant.exe", args, &failed, true) || !returnFileThere(book)) {
            why = "Workbook not made: " + (failed.empty() ? book : failed);
            return files;
        }
        files.push_back(book);
    }
    return files;
}

}  // namespace

std::string EINVOICE(const std::string& folderIn, const std::string& from, const std::string& to,
                     const std::string& salesIn, int format, const std::string& fileTypeIn) {
    const std::string folder = xb::alltrim(folderIn), sales = xb::alltrim(salesIn);
    const std::string fileType = xb::alltrim(fileTypeIn);
    // Sales "2" takes no bills, so nothing is run and an empty message is returned.
    if (sales == "2") return {};
    std::vector<std::string> errors;
    E_PART0(errors);
    // A fault of the firm stops the run; a bill's faults leave that bill out (refused) and the
    // others go on.
    const bool firmFaulty = !errors.empty();
    // A positive numeric MHSNSIZE wins; otherwise eInvoiceHsnSize gives the HSN length.
    const int hsnSize = [] {
        const Value v = xb::Var{"MHSNSIZE"}.value();
        return v.isNum() && v.n() > 0 ? int(v.n()) : eInvoiceHsnSize();
    }();
    int bills = 0, unregistered = 0, refused = 0;
    if (!firmFaulty) {
        areas::Keep keep;
        // When btemp is not open, an empty message is returned and no box is shown.
        if (!rcSelect("btemp")) return {};
        // The sale bills the selection memory lets through.
        MRP5XX();
        walkBillPeriod("btemp", "bde", from, to, "Processing sales bill of dated: ", [&] {
            // A total below 0.005 in size rounds to zero at two decimals, so the bill is passed
            // over. Returning true keeps the walk going.
            if (!billPicked(sales, "31") || std::fabs(xb::fieldGet("BTOT").n()) < 0.005) return true;
            EInvoiceBill bill;
            readEInvoiceBillHere(bill);
            // A bill to an unregistered party within the country takes no e-invoice: left out of
            // a run over every bill, told when picked.
            if (sales == "0" && eInvoiceSupplyType(bill.supply).empty()) {
                ++unregistered;
                return true;
            }
            if (addEInvoiceBill(eInvoiceRows(), bill, hsnSize, errors))
                ++bills;
            else
                ++refused;
            return true;
        });
        // After the walk the filters of btemp and bills are cleared.
        for (const char* alias : {"btemp", "bills"})
            if (rcSelect(alias)) xb::dbClearFilter();
    }
    if (firmFaulty) {
        ERRORMES(errors, folder, to);
        return "E-Invoice not created";
    }
    // The refused bills are listed in the error file; the closing box says so.
    const std::string errorFile = refused > 0 ? ERRORMES(errors, folder, to, false) : std::string();
    std::vector<std::string> box = {"Important !"};
    if (bills == 0 && refused > 0) {
        box.push_back("E-Invoice not created ,plz see " + errorFile + " for errors");
    } else if (bills == 0) {
        box.push_back("No bill of the period takes an e-invoice");
    } else if (fileType == "2") {
        const std::string file = ENVJSON(false, folder, to);
        box.push_back(file.empty() ? "Cannot write the file in " + folder : "Files in " + folder + ".." + file);
    } else {
        std::string why;
        const std::vector<std::string> files =
            writeEInvoiceSheets(folder, eInvoiceMmdd(to), format, fileType == "0", why);
        std::string names;
        // The name after the last backslash is kept; a name with none gives npos + 1, which is 0,
        // so the whole name.
        for (const std::string& f : files) names += (names.empty() ? "" : ",") + f.substr(f.rfind('\\') + 1);
        if (!files.empty()) box.push_back("Files in " + folder + ".." + names);
        if (!why.empty()) box.push_back(why);
    }
    if (refused > 0)
        box.push_back(std::to_string(bills) + " bills written, " + std::to_string(refused) + " refused: see " +
                      errorFile);
    if (unregistered > 0)
        box.push_back(std::to_string(unregistered) + " bills to unregistered parties left out (no e-invoice)");
    box.push_back("Press <Y> to accept message");
    returnBox(box);
    return box[1];
}

// Each line's fields are trimmed and padded to seven so short lines can be indexed. A "dd/mm/yyyy"
// date is rearranged to "yyyymmdd"; a date of any other shape is used as it stands.
std::vector<std::string> importIrns(const std::string& csvText) {
    std::vector<std::string> notUpdated;
    const std::vector<std::vector<std::string>> lines = readCsvText(csvText);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = lines[i];
        for (std::string& c : f) c = xb::alltrim(c);
        if (f.size() < 7) f.resize(7);
        const std::string irn = f[1], ack = f[2], ackDate = f[3], number = f[4];
        if (i == 0 && irn.size() != 64) continue;  // the heading
        std::string date = f[6];
        if (date.size() == 10 && date[2] == '/' && date[5] == '/')
            date = date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
        std::string full, bare;  // the bills of that date matching with and without the series
        // The bills are searched only when the IRN is 64 characters and the date is 8. Otherwise
        // the line falls through, and its number is reported as not updated.
        if (irn.size() == 64 && date.size() == 8) {
            walkBillPeriod("btemp", "bde", date, date, "Processing sales bill of dated: ", [&] {
                const std::string printed = portalNumber(GETBILLNO(ftext("BTI"), xb::fieldGet("BNK")));
                if (full.empty() && printed == number) full = ftext("BBN");
                // strNum with width 10 and no decimals, trimmed, gives the plain integer text of
                // BNK.
                const std::string alone = xb::alltrim(xb::strNum(xb::fieldGet("BNK").n(), 10, 0));
                if (bare.empty() && alone == number) bare = ftext("BBN");
                // The walk stops at the first bill whose printed number with series matches. A
                // bare-number match is recorded only once, by the first bill that gives it.
                return full.empty();
            });
        }
        if (!full.empty())
            storeIrn(full, irn, date, ack, ackDate);
        else if (!bare.empty())
            storeIrnOnly(bare, irn, date);
        else
            notUpdated.push_back(number);
    }
    return notUpdated;
}

namespace {

// Whether a name ends with the extension (any case).
bool endsWith(const std::string& name, const std::string& ext) {
    // The name must be longer than the extension, so ".csv" alone does not count. The tail is
    // lowered before comparing, so ext must be given in lower case.
    return name.size() > ext.size() && xb::lower(name.substr(name.size() - ext.size())) == ext;
}

}  // namespace

// The loop asks again after an empty file choice or a wrong extension, and ends on Esc, on "No",
// on a failed conversion, or after one import.
void UPD_IRN(const std::string& folderIn) {
    const std::string folder = xb::alltrim(folderIn);
    const std::string saved = xb::saveScreen();
    BOX(5, 2, 8, 77, "N", "Y");
    xb::dispOutAt(6, 4, "IRN-File");
    xb::dispOutAt(7, 4, "Confirm:");
    std::string name = folder + "\\*.xlsx";
    for (;;) {
        Value v = Value::str(xb::padr(name, 40));
        if (!askEntry(6, 13, "Enter downloaded *.xlsx file name ", v, "X")) break;
        name = xb::alltrim(v.s());
        const std::string chosen = chooseSourceFile(name);
        if (chosen.empty()) continue;
        name = chosen;
        xb::dispOutAt(6, 13, xb::padr(name, 40));
        const bool book = endsWith(name, ".xlsx");
        if (!book && !endsWith(name, ".csv")) {
            BWARN(23, "Invalid folder name of extension");
            continue;
        }
        const int ok = chooseOption(7, 13, "Pickup action,To select= ", {"Yes", "No"}, 2);
        if (ok != 1) break;
        // For a workbook the CSV takes its name with ".xlsx" replaced by ".csv". Any old copy is
        // erased first, so finding the file afterwards shows gimbal made it.
        const std::string csv = book ? name.substr(0, name.size() - 5) + ".csv" : name;
        if (book) {
            xb::fErase(csv);
            std::string why;
            if (!runOutside("gimbal.exe", {name + "|"}, &why, true) || !xb::fileExists(csv)) {
                BWARN(23, "The workbook cannot be read: " + (why.empty() ? name : why));
                break;
            }
        }
        std::vector<std::string> notUpdated;
        {
            areas::Keep keep;
            notUpdated = importIrns(READFILE(csv));
        }
        if (!notUpdated.empty()) {
            const std::string list = xb::saveScreen();
            // At most 18 numbers are listed, one per row starting at row 2.
            const int rows = int(std::min<size_t>(notUpdated.size(), 18));
            BOX(1, 1, 2 + rows, 40, "N", "Y");
            for (int r = 0; r < rows; ++r) xb::dispOutAt(2 + r, 3, notUpdated[size_t(r)]);
            BWARN(23, "documents !Not updated Press <Y> to acknowledge");
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, list);
        }
        break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

// A step machine runs the prompts: 0 asks the user id, 1 the password, 2 the confirmation and 3
// ends. Esc at the id leaves, and Esc at the password goes back to the id.
void CRED_IRN() {
    const PortalCredentials stored = readPortalCredentials();
    // The "API_" prefix of the stored id is dropped before it is shown.
    std::string user = stored.user.rfind("API_", 0) == 0 ? stored.user.substr(4) : stored.user;
    const std::string saved = xb::saveScreen();
    BOX(5, 20, 10, 75, "N", "Y");
    xb::dispOutAt(6, 22, "User_Id :");
    xb::dispOutAt(7, 22, "PassWord:");
    xb::dispOutAt(8, 22, "Confirm:");
    std::string password;
    int step = 0;
    while (step >= 0 && step < 3) {
        if (step == 0) {
            Value v = Value::str(xb::padr(user, 30));
            if (!askEntry(6, 32, "Enter User-Id of the supplier registered at E-Invoices portal", v, "X")) break;
            user = xb::alltrim(v.s());
            if (user.empty()) {
                BWARN(23, "Blank Not allowed");
                continue;
            }
            step = 1;
        } else if (step == 1) {
            // The password is typed hidden and never shown, not even the one stored.
            WARN(23, "Enter User-password ");
            std::string typed;
            if (!PASSWD(typed, 7, 32, 30)) {
                step = 0;
                continue;
            }
            if (xb::alltrim(typed).empty()) {
                BWARN(23, "Blank Not allowed");
                continue;
            }
            password = typed;
            step = 2;
        } else {
            // Esc (0) goes back to the password; "Yes" (1) stores both values; "No" ends without
            // storing.
            const int ok = chooseOption(8, 32, "Confirm", {"Yes", "No"}, 1);
            if (ok == 0) {
                step = 1;
                continue;
            }
            if (ok == 1) {
                std::string why;
                if (!storePortalCredentials(user, password, &why)) BWARN(23, why);
            }
            step = 3;
        }
    }
    // Before leaving, the typed password is overwritten in place with NUL characters.
    password.assign(password.size(), '\0');
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

Value pEINVOICE(xb::Args& a) {
    // A missing or non-text argument becomes "". The format is 1 unless a number is passed; from
    // and to are trimmed here and the other arguments inside EINVOICE.
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    const int format = a.count() > 4 && a[4].isNum() ? int(a[4].n()) : 1;
    return Value::str(EINVOICE(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2)), txt(3), format, txt(5)));
}

Value pUPD_IRN(xb::Args& a) {
    UPD_IRN(a.count() > 0 && a[0].isStr() ? a.text(0) : std::string());
    return Value();
}

const xb::ProcDef kEInvoiceFilesProcDefs[] = {
    {"EINVOICE", pEINVOICE, xb::PROC_NOT_FROM_TEXT},
    {"CRED_IRN", xb::adapt<CRED_IRN>, xb::PROC_NOT_FROM_TEXT},
    {"UPD_IRN", pUPD_IRN, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kEInvoiceFilesProcs = kEInvoiceFilesProcDefs;

}  // namespace kx
