// The bulk e-way bill file of a period.
#include "returns/eway.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "core/csv.h"
#include "core/fields.h"
#include "core/outside.h"
#include "core/workareas.h"
#include "print/einvoice_bill.h"
#include "print/einvoice_eway.h"
#include "print/gststates.h"
#include "returns/billreader.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/entry.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The headings of cells 1 to 47 of the file.
const char* const kHeadings[] = {"Supply Type",
                                 "Sub Type",
                                 "Doc Type",
                                 "Doc No",
                                 "Doc Date",
                                 "Transaction Type",
                                 "From_OtherPartyName",
                                 "From_GSTIN",
                                 "From_Address1",
                                 "From_Address2",
                                 "From_Place",
                                 "From_Pin Code",
                                 "From_State",
                                 "Dispatch From",
                                 "To_OtherPartyName",
                                 "To_GSTIN",
                                 "To_Address1",
                                 "To_Address2",
                                 "To_Place",
                                 "To_Pin Code",
                                 "To_State",
                                 "Ship To State",
                                 "Product",
                                 "Description",
                                 "HSN",
                                 "Unit",
                                 "Qty",
                                 "Assessable Value",
                                 "Tax Rate (S+C+I+Cess+Cess Non-Advol)",
                                 "CGST Amount",
                                 "SGST Amount",
                                 "IGST Amount",
                                 "CESS Amount",
                                 "CESS Non Advol Amount",
                                 "Others",
                                 "Total Invoice Value",
                                 "Trans Mode",
                                 "Distance (Km)",
                                 "Trans Name",
                                 "Trans ID",
                                 "Trans DocNo",
                                 "Trans Date",
                                 "Vehicle No",
                                 "Vehicle Type",
                                 "HSN Code",
                                 "Item No",
                                 "Unit Code"};
// The CSV takes only cells 1 to 47, one for each heading above. Cells 52 to 74 go only to the
// JSON, and cells 48 to 51 are never set, so they stay empty.
constexpr int kCsvCells = 47;
constexpr int kCells = 74;

// An e-way option code read from the bill's details picks its entry by position through pick, so a
// code outside the list falls back to the first entry.
const char* const kSubTypes[] = {
    "Supply",       "Import", "Export",  "Job Work",   "For Own Use",         "Job work Returns",
    "Sales Return", "Others", "SKD/CKD", "Line Sales", "Recipient Not Known", "Exhibition or Fairs"};
const char* const kDocTypes[] = {"Tax Invoice", "Bill of Supply", "Bill of Entry", "Delivery Challan", "Others"};
// Runs parallel to kDocTypes: the same position gives the short code that JSON cell 54 carries.
const char* const kDocShort[] = {"INV", "BIL", "BOE", "CHL", "OTH"};
const char* const kModes[] = {"Road", "Rail", "Air", "Ship"};
const char* const kTransactions[] = {"Regular", "Bill To-Ship To", "Bill From-Dispatch From", "Combination of 2 and 3"};

// The position of an option code ("0" first), clamped to the options.
template <size_t N>
size_t pick(const char* const (&)[N], const std::string& code) {
    // strtol gives 0 for text that is not a number. For example, "3" picks position 3, while "12"
    // for the 12 sub types, "-1" or "x" all pick position 0.
    const long n = std::strtol(code.c_str(), nullptr, 10);
    return n >= 0 && size_t(n) < N ? size_t(n) : 0;
}

std::string fixed(double v, int dec) {
    char buf[40];
    // Values within 1e-7 of zero are printed as zero, so a tiny negative amount comes out as
    // "0.00" rather than "-0.00".
    std::snprintf(buf, sizeof buf, "%.*f", dec, std::fabs(v) < 0.0000001 ? 0.0 : v);
    return buf;
}

// A rate as the rate text writes it: "18", "2.5".
std::string rate(double r) {
    // Trailing zeros are stripped, then a bare point. For example, 18 gives "18.000", then "18.",
    // then "18", and 2.5 gives "2.5". Zero gives "0" because the stripping stops at the point.
    std::string s = fixed(r, 3);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Six key fields, then COL1 to COL74, in the same order as the row built for each bill line in
// ewayRows.
std::vector<std::string> fields() {
    std::vector<std::string> f = {"MREPORT", "SREPORT", "SUBPART", "SUMMHEAD", "BBN", "ENT"};
    for (int i = 1; i <= kCells; ++i) f.push_back("COL" + std::to_string(i));
    return f;
}

// The name of a dispatch place of the code book (kind "r") and the state code of its CHB.
std::pair<std::string, std::string> dispatchPlace(const std::string& code) {
    // An empty code, a sysfirm table that cannot be selected, or a code not found all give two
    // empty texts. The seek key is "r" followed by the code, in index order 1.
    if (code.empty()) return {};
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("r" + code), 0)) return {};
    return {xb::alltrim(ftext("VV")), xb::left(xb::alltrim(ftext("CHB")), 2)};
}

}  // namespace

// Walks the period's sale bills and keeps those that the sales selection picks, have a nonzero
// total and carry EWAYBILL "1". It reads each bill's e-way details and adds one row for each of
// its lines. The first bill with too few details stops the walk and sets the refusal.
EwayRows ewayRows(const std::string& from, const std::string& to, const std::string& sales, int hsnSize) {
    EwayRows out;
    out.rows = JsonTable("gstr1d", fields());
    const EInvoiceSeller firm = readEInvoiceSeller();
    const std::string firmState = gstStateName(firm.stateCode);
    // An HSN size of zero or less falls back to 4 characters.
    const size_t cut = hsnSize > 0 ? size_t(hsnSize) : 4;
    // When MCHD starts with "1", the invoice value keeps its paise; otherwise it is rounded to
    // whole rupees.
    const bool paise = xb::left(xb::Var{"MCHD"}.text(), 1) == "1";
    areas::Keep keep;
    if (!rcSelect("btemp")) return out;
    MRP5XX();
    walkBillPeriod("btemp", "bde", from, to, "Processing sales bill of dated: ", [&] {
        // Returning true skips the bill and goes on with the walk; only a refusal returns false,
        // which ends the walk.
        if (!billPicked(sales, "31") || std::fabs(xb::fieldGet("BTOT").n()) < 0.005 ||
            xb::alltrim(ftext("EWAYBILL")) != "1")
            return true;
        const std::string key = ftext("BBN");
        std::vector<std::string> way = ewayRow(key);
        // Fewer than 9 detail entries refuse the bill and stop the walk. The rows made so far are
        // dropped after the walk.
        if (way.size() < 9) {
            out.refusal = "EWAY bill entries are not correctly defined, in sales plz check";
            return false;
        }
        // Pads a shorter details row with empty entries, so the later reads of way[9] to way[14]
        // take empty text where the details end.
        way.resize(kEwayFields);
        EInvoiceBill b;
        readEInvoiceBillHere(b);
        ++out.bills;
        // A party GSTIN that is not 15 characters long after trimming is sent as "URP".
        const std::string partyGstin = xb::alltrim(b.supply.gstin).size() == 15 ? xb::alltrim(b.supply.gstin) : "URP";
        // An empty ship-to state in the details falls back to the bill's own state code.
        const std::string shipTo = way[11].empty() ? b.stateCode : way[11];
        const auto [placeName, placeState] = dispatchPlace(way[10]);
        // These bill totals repeat unchanged in JSON cells 61 to 66 of every line row of the bill.
        double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0, qtyCess = 0;
        for (const EInvoiceLine& l : b.lines) {
            taxable += l.taxable;
            igst += l.igst;
            cgst += l.cgst;
            sgst += l.sgst;
            cess += l.cess;
            qtyCess += l.qtyCess;
        }
        // Without paise, a total of 1234.56 becomes 1235, and cell 36 writes it with no decimals
        // as "1235".
        const double value = paise ? b.total : std::round(b.total);
        const std::string docDate = b.date;
        // An 8-character transport date in yyyymmdd form is turned into dd/mm/yyyy; any other
        // length passes through unchanged.
        const std::string transDate =
            way[5].size() == 8 ? way[5].substr(6, 2) + "/" + way[5].substr(4, 2) + "/" + way[5].substr(0, 4) : way[5];
        for (size_t i = 0; i < b.lines.size(); ++i) {
            const EInvoiceLine& l = b.lines[i];
            std::string hsn = xb::alltrim(l.hsn);
            // The HSN is cut to its first cut characters; with cut 4, "85176290" becomes "8517".
            hsn = hsn.substr(0, std::min(cut, hsn.size()));
            // The IGST rate counts only when the line has an IGST amount, and the half rate only
            // when it has CGST. For example, gstRate 18 with CGST and no cess gives halfRate 9 and
            // cell 29 "9+9+0+0".
            const double igstRate = std::fabs(l.igst) > 0.005 ? l.gstRate : 0;
            const double halfRate = std::fabs(l.cgst) > 0.005 ? l.gstRate / 2 : 0;
            // A map of cell number to text: any cell never assigned goes out as an empty cell when
            // the row is built.
            std::map<int, std::string> c;
            c[1] = "Outward";
            c[2] = kSubTypes[pick(kSubTypes, way[8])];
            c[3] = kDocTypes[pick(kDocTypes, way[7])];
            c[4] = portalNumber(b.number);
            c[5] = docDate;
            c[6] = kTransactions[pick(kTransactions, way[14])];
            c[7] = eInvoiceText(firm.name);
            c[8] = firm.gstin;
            c[9] = eInvoiceText(firm.address);
            c[11] = eInvoiceText(firm.city);
            c[12] = firm.pin;
            c[13] = firmState;
            c[14] = placeName;
            c[15] = eInvoiceText(b.partyName);
            c[16] = partyGstin;
            c[17] = eInvoiceText(b.address1);
            c[18] = eInvoiceText(b.address2);
            c[19] = eInvoiceText(b.city);
            c[20] = b.pin;
            c[21] = gstStateName(b.stateCode);
            c[22] = gstStateName(shipTo);
            c[23] = eInvoiceText(l.name);
            c[24] = eInvoiceText(l.name);
            c[25] = hsn;
            c[26] = l.unit;
            c[27] = fixed(l.qty, 3);
            c[28] = fixed(l.taxable, 2);
            c[29] = rate(halfRate) + "+" + rate(halfRate) + "+" + rate(igstRate) + "+" + rate(l.cessRate);
            c[30] = fixed(l.cgst, 2);
            c[31] = fixed(l.sgst, 2);
            c[32] = fixed(l.igst, 2);
            c[33] = fixed(l.cess, 2);
            c[34] = fixed(l.qtyCess, 2);
            // Other charges come from details entry 13, read as a number with atof, so text that
            // is not a number gives 0.00.
            c[35] = fixed(std::atof(way[13].c_str()), 2);
            c[36] = fixed(value, paise ? 2 : 0);
            c[37] = kModes[pick(kModes, way[0])];
            // The distance is rounded to whole kilometres: "12.6" becomes "13".
            c[38] = std::to_string(std::lround(std::atof(way[1].c_str())));
            c[39] = way[2];
            c[40] = way[3];
            c[41] = way[4];
            c[42] = transDate;
            c[43] = way[6];
            // Details entry 9 equal to "1" marks an over-dimensional cargo vehicle; any other
            // value is Regular. JSON cell 72 uses the same test.
            c[44] = way[9] == "1" ? "ODC" : "Regular";
            c[45] = hsn;
            c[46] = std::to_string(i + 1);
            c[47] = xb::left(l.unit, 3);
            // The JSON's extra cells.
            c[52] = "O";
            // The JSON codes are one-based: option position 0 becomes "1".
            c[53] = std::to_string(pick(kSubTypes, way[8]) + 1);
            c[54] = kDocShort[pick(kDocShort, way[7])];
            c[55] = std::to_string(pick(kTransactions, way[14]) + 1);
            c[56] = firm.stateCode;
            // Without a state for the dispatch place, the dispatch state is the firm's own.
            c[57] = placeState.empty() ? firm.stateCode : placeState;
            c[58] = b.stateCode;
            c[59] = shipTo;
            c[60] = fixed(std::atof(way[13].c_str()), 2);
            c[61] = fixed(taxable, 2);
            c[62] = fixed(igst, 2);
            c[63] = fixed(cgst, 2);
            c[64] = fixed(sgst, 2);
            c[65] = fixed(cess, 2);
            c[66] = fixed(qtyCess, 2);
            c[67] = rate(halfRate);
            c[68] = rate(halfRate);
            c[69] = rate(igstRate);
            c[70] = rate(l.cessRate);
            c[71] = fixed(l.qtyCess, 2);
            c[72] = way[9] == "1" ? "O" : "R";
            c[73] = std::to_string(pick(kModes, way[0]) + 1);
            c[74] = firm.gstin;  // who issues the e-way bill: the firm unless EWAYNOTE names another
            // The fourth key is the bill key followed by the line number, so every line of a bill
            // gets its own key.
            std::vector<std::string> row = {"EWAY ",        "MAIN ",
                                            "HDR04",        xb::rtrim(key) + std::to_string(i + 1),
                                            xb::rtrim(key), std::to_string(i + 1)};
            for (int n = 1; n <= kCells; ++n) row.push_back(c.count(n) ? c[n] : std::string());
            out.rows.add(std::move(row));
        }
        return true;
    });
    // The filters on btemp and bills are lifted after the walk, whether it ran to the end or
    // stopped at a refusal.
    for (const char* alias : {"btemp", "bills"})
        if (rcSelect(alias)) xb::dbClearFilter();
    // A refusal empties the table, so no row of the earlier bills survives a refused run.
    if (!out.refusal.empty()) out.rows = JsonTable("gstr1d", fields());
    return out;
}

std::string ewayCsv(const EwayRows& rows) {
    // The heading line comes first, followed by one CSV line for each row with COL1 to COL47 taken
    // by field name.
    std::vector<std::string> lines = {csvRow(std::vector<std::string>(std::begin(kHeadings), std::end(kHeadings)))};
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        std::vector<std::string> cells;
        for (int n = 1; n <= kCsvCells; ++n)
            cells.push_back(rows.rows.at(r, rows.rows.field("COL" + std::to_string(n))));
        lines.push_back(csvRow(cells));
    }
    std::string out;
    // Every line, the last one included, ends in CR LF.
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

std::string ewayJson(const EwayRows& rows, const std::vector<JsonTemplateRow>& templateRows,
                     const std::string& userGstin) {
    // Works on a copy, so the caller's rows keep the firm's GSTIN. A given userGstin replaces
    // COL74 on every row.
    JsonTable table = rows.rows;
    if (!userGstin.empty())
        for (size_t r = 0; r < table.size(); ++r) table.set(r, table.field("COL74"), userGstin);
    JsonWriter w(templateRows);
    w.addTable(table);
    return w.document("EWAY", table.name()).dump();
}

namespace {

// Whether an account may issue e-way bills as transporter: the cash account or a code of the
// groups "0", "2", "G", "T" and "E".
bool transporterCode(const std::string& code) {
    // "ACASH" must match whole, while any other code qualifies by its first character alone; an
    // empty code never qualifies.
    return code == "ACASH" || (!code.empty() && std::string("02GTE").find(code[0]) != std::string::npos);
}

}  // namespace

// Works as a step machine: step 0 asks for the issue type, step 1 for the transporter's account
// (only when Transporter is chosen), step 2 for confirmation, and step 3 ends it. Escape at the
// type question leaves unconfirmed. The screen under the box is restored on every exit.
bool EWAYNOTE(EwayIssuer& who) {
    const std::string saved = xb::saveScreen();
    BOX(11, 30, 20, 75, "N", "Y");
    const char* const labels[] = {
        "IssuedBy:", "LegalName:", "GSTIN:", "address:", "place:", "State:", "pincode:", "Confirm:"};
    for (int i = 0; i < 8; ++i) xb::dispOutAt(12 + i, 32, labels[i]);
    constexpr int kCol = 43;
    // The issuer taken and shown.
    const auto take = [&](std::string code, std::string name, std::string gstin, std::string address, std::string place,
                          std::string state, std::string pin) {
        const std::string shown[] = {name, gstin, address, place, state, pin};
        // Each shown value is cut and padded to 31 characters, so a shorter value fully covers the
        // one shown before it.
        for (int i = 0; i < 6; ++i) xb::dispOutAt(13 + i, kCol, xb::padr(xb::left(shown[i], 31), 31));
        who.code = std::move(code);
        who.name = std::move(name);
        who.gstin = std::move(gstin);
        who.address = std::move(address);
        who.place = std::move(place);
        who.state = std::move(state);
        who.pin = std::move(pin);
    };
    bool confirmed = false;
    int step = 0;
    while (step >= 0 && step < 3) {
        if (step == 0) {
            const int type =
                chooseOption(12, kCol, "Confirm option for EWaybill issuetype,To select= ", {"Taxpayer", "Transporter"},
                             who.transporter ? 2 : 1);
            // A choice of 0 at the type question ends the loop with confirmed still false.
            if (type == 0) break;
            who.transporter = type == 2;
            if (who.transporter) {
                // The transporter's details come with its account.
                take(who.code, {}, {}, {}, {}, {}, {});
            } else {
                const EInvoiceSeller firm = readEInvoiceSeller();
                take({}, firm.name, firm.gstin, firm.address, firm.city, firm.stateCode, firm.pin);
            }
            step = who.transporter ? 1 : 2;
        } else if (step == 1) {
            Value v = Value::str(xb::padr(who.code, 5));
            // Cancelling the account entry goes back to the type question.
            if (!askEntry(13, kCol, "Enter Transport Name  or search letters", v, "X")) {
                step = 0;
                continue;
            }
            std::string code = xb::upper(xb::alltrim(v.s()));
            // When the lookup ends with LookUp::Left, the account is asked for again; otherwise
            // the code may come back changed, so it is trimmed and upper-cased once more.
            if (lookUpIn("master", "B", code, 5) == LookUp::Left) continue;
            code = xb::upper(xb::alltrim(code));
            // Each failed check warns and stays at step 1, so the account is asked for again.
            if (!transporterCode(code)) {
                BWARN(23, "Invalid customer");
                continue;
            }
            const EInvoiceParty p = readEInvoiceParty(code);
            if (p.name.empty()) {
                BWARN(23, "Not a valid customer code:" + code);
                continue;
            }
            if (p.gstin.size() != 15) {
                BWARN(23, "The transporter has no GSTIN: " + p.name);
                continue;
            }
            take(code, p.name, p.gstin, p.address1, p.city, p.stateCode, p.pin);
            step = 2;
        } else {
            const int ok = chooseOption(19, kCol, "Confirm", {"Yes", "No"}, 1);
            if (ok == 0) {
                // Cancelling the confirmation goes back to the account for a transporter, or to
                // the type question for the firm.
                step = who.transporter ? 1 : 0;
                continue;
            }
            // "No" ends the dialog without confirmation.
            confirmed = ok == 1;
            step = 3;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    return confirmed;
}

std::string EWAY(const std::string& folderIn, const std::string& from, const std::string& to,
                 const std::string& salesIn) {
    const std::string folder = xb::alltrim(folderIn), sales = xb::alltrim(salesIn);
    // A sales selection of "2" makes no file and returns an empty message.
    if (sales == "2") return {};
    const Value size = xb::Var{"MHSNSIZE"}.value();
    // MHSNSIZE applies only when it is a positive number; otherwise the HSN size is 4.
    const EwayRows rows = ewayRows(from, to, sales, size.isNum() && size.n() > 0 ? int(size.n()) : 4);
    if (!rows.refusal.empty()) {
        BWARN(23, rows.refusal);
        return rows.refusal;
    }
    const std::string mmdd = eInvoiceMmdd(to);
    const std::string file = folder + "\\EWAY" + mmdd + ".csv";
    std::vector<std::string> box = {"Important !", "BULK E-WAY BILLS is prepared in the path & name " + file};
    // A failed write replaces the success line; the file type options below still run.
    if (!writeReturnText(file, ewayCsv(rows))) box[1] = "Cannot write " + file;
    const std::string head = xb::alltrim(xb::Var{"MHEAD"}.text());
    // MHEAD "0" hands the CSV to the workbook maker, and "2" also makes the JSON after the issuer
    // is confirmed. Any other value leaves only the CSV.
    if (head == "0") {
        std::string why;
        if (!runOutside("sextant.exe", {file}, &why, true)) box.push_back("Workbook not made: " + why);
    } else if (head == "2") {
        // The JSON names who issues the e-way bills, as confirmed.
        EwayIssuer who;
        if (!EWAYNOTE(who)) {
            box.push_back("JSON not made: the issuer of the e-way bills was not confirmed");
        } else {
            std::vector<JsonTemplateRow> t = readJsonTemplate("EWAY", "0");
            const std::string json = folder + "\\EWAY" + mmdd + ".json";
            try {
                // A template error reports its text in the box; a successful write adds the JSON
                // path to the success line.
                if (writeReturnFile(json, ewayJson(rows, t, who.gstin))) box[1] += ", " + json;
            } catch (const JsonTemplateError& e) {
                box.push_back(std::string("JSON not made: ") + e.what());
            }
        }
    }
    box.push_back("Press <Y> to accept message");
    returnBox(box);
    // Returns the path line of the box, or the "Cannot write" line when the CSV failed.
    return box[1];
}

namespace {

Value pEWAY(xb::Args& a) {
    // A missing argument or one that is not text becomes empty text.
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(EWAY(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2)), txt(3)));
}

const xb::ProcDef kEwayProcDefs[] = {
    {"EWAY", pEWAY, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kEwayProcs = kEwayProcDefs;

}  // namespace kx
