// The e-invoice request of real bills: reading the firm and a sale bill, the request's JSON file
// and its error file.
#include "print/einvoice_bill.h"

#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/fileutil.h"
#include "core/firm.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/split.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Seeks key on the controlling order of alias; the area stays selected on the row.
bool seekIn(const std::string& alias, const std::string& key) {
    // With no open area for the alias there is nothing to seek, so this returns false before the
    // selection changes. Otherwise the area stays selected whether or not the key is found.
    if (xb::areaOf(alias) == 0) return false;
    areas::select(alias);
    return xb::dbSeek(Value::str(key), 0);
}

// The state code (CHB) of the code-book row "x" + letter; a two-digit code is taken as it is.
std::string stateCodeOf(const std::string& letterOrCode) {
    const std::string s = xb::alltrim(letterOrCode);
    // A text of two characters that starts with a digit, such as "27", is already a state code and
    // skips the code-book lookup.
    if (s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0]))) return s;
    if (s.empty()) return {};
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    SETORDER("VN");
    // The code-book key is "x" followed by the trimmed letter, so letter "M" seeks "xM". A missing
    // row gives an empty code.
    if (!xb::dbSeek(Value::str("x" + s), 0)) return {};
    return xb::left(xb::alltrim(ftext("CHB")), 2);
}

// "yyyymmdd" as "dd/mm/yyyy".
std::string slashDate(const std::string& ymd) {
    const std::string d = xb::alltrim(ymd);
    // Any text that is not exactly eight characters after trimming, including an empty one, comes
    // back trimmed but otherwise unchanged. Characters 7–8, 5–6 and 1–4 become day, month and
    // year.
    if (d.size() != 8) return d;
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

// Runs fn on the open firm's row of sysmain (opened here when it is not open).
template <class Fn>
void onFirmRow(Fn fn) {
    areas::Keep keep;
    bool opened = false;
    // If sysmain is already open it is reused. Otherwise it is opened in a newly selected area and
    // closed again once fn has run.
    if (xb::areaOf("sysmain") != 0) {
        areas::select("sysmain");
    } else {
        xb::dbSelectArea(0);
        if (!openSysmain(0)) return;
        opened = true;
    }
    // The current record is saved so that a sysmain left open by the caller is put back on it
    // after fn.
    const uint32_t rec = xb::recNo();
    const uint32_t firm = uint32_t(rs::I__REC.number());
    // I__REC is used as the firm's record number only when it lies in 1..lastRec. Otherwise the
    // firm row is searched for by the trimmed XVN key through PFND.
    bool found = firm > 0 && firm <= xb::lastRec();
    if (found) {
        xb::dbGoTo(firm);
    } else {
        Value key = Value::str(xb::alltrim(rs::XVN.text()));
        PFND(found, key);
    }
    // fn runs only on a row that was found, so a missing firm leaves the caller's outputs at their
    // defaults.
    if (found) fn();
    if (opened)
        xb::dbCloseArea();
    else
        xb::dbGoTo(rec);
}

}  // namespace

GstItem readGstItem(const std::string& code) {
    areas::Keep keep;
    GstItem i;
    if (!keep.select("product")) return i;
    xb::dbSetOrder(1);
    // The code is padded to five characters to match the product key on order 1.
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) return i;
    i.name = xb::alltrim(ftext("IIN"));
    i.kind = xb::alltrim(ftext("PBASE"));
    const std::string hsn = ftext("HSNCODE"), uqc = ftext("UQC");
    if (!xb::alltrim(uqc).empty()) i.uqc = xb::alltrim(uqc);
    // factor is replaced only when UQCNO is above 1. A zero or negative value keeps 1, which is
    // the divisor of the line quantity.
    if (xb::fieldGet("UQCNO").n() > 1) i.factor = xb::fieldGet("UQCNO").n();
    // If area is not open, the name, kind, unit and factor already read are returned without an
    // HSN.
    if (!keep.select("area")) return i;
    xb::dbSetOrder(1);
    // HSNCODE and UQC can point to area rows through a leading "%" or "^", and the untrimmed field
    // is used as the seek key. A UQC without "^" stays as it was typed.
    if (xb::left(hsn, 1) == "%" && xb::dbSeek(Value::str(hsn), 0)) {
        i.hsn = xb::alltrim(ftext("ANE"));
        i.text = xb::alltrim(ftext("ANE1"));
    }
    if (xb::left(uqc, 1) == "^" && xb::dbSeek(Value::str(uqc), 0)) i.uqc = xb::upper(xb::alltrim(ftext("ANE")));
    return i;
}

std::string eInvoiceMmdd(const std::string& date) {
    const std::string d = xb::alltrim(date);
    // Characters 5–8 of a yyyymmdd text are its month and day. Shorter text gives "0000".
    return d.size() >= 8 ? d.substr(4, 4) : std::string("0000");
}

EInvoiceSeller readEInvoiceSeller() {
    EInvoiceSeller s;
    std::string stateLetter;
    onFirmRow([&] {
        s.gstin = xb::alltrim(ftext("MCN3"));
        s.name = xb::alltrim(ftext("VV"));
        s.address = xb::alltrim(ftext("VV1"));
        s.city = xb::alltrim(ftext("XCITY"));
        s.pin = xb::alltrim(ftext("PIN"));
        s.customerCode = xb::alltrim(ftext("CUSTCODE"));
        stateLetter = ftext("FI_STATE");
    });
    // The letter is converted outside the callback, once the firm row has been left, because
    // stateCodeOf selects sysfirm itself.
    s.stateCode = stateCodeOf(stateLetter);
    // The sender address of the mail settings: the first part of EMLPORT (its password is not read).
    onFirmRow([&] {
        // A sysmain without an EMLPORT field leaves email empty.
        if (xb::fieldPos("EMLPORT") == 0) return;
        const std::string mail = ftext("EMLPORT");
        // Keeps the text before the first "|". Without a "|", find gives npos and the whole field
        // is kept.
        s.email = xb::alltrim(mail.substr(0, mail.find('|')));
    });
    return s;
}

int eInvoiceHsnSize() {
    int size = 0;
    onFirmRow([&] {
        if (xb::fieldPos("HSNSIZE") > 0) size = int(xb::fieldGet("HSNSIZE").n());
    });
    // A missing field, or a zero or negative size, falls back to 4.
    return size > 0 ? size : 4;
}

namespace {

// Makes current the order of the selected table whose key begins with key; false when it has none.
bool orderOn(const std::string& key) {
    SETORDER(key);
    // The order is accepted only when it is not zero and its key expression, uppercased, begins
    // with key (for example "BBN" or "BBN+..."). Anything else gives false.
    return xb::indexOrd() > 0 && xb::upper(xb::indexKey(xb::indexOrd())).rfind(key, 0) == 0;
}

}  // namespace

EInvoiceParty readEInvoiceParty(const std::string& code) {
    areas::Keep keep;
    EInvoiceParty p;
    // master supplies name, type, state letter and PIN. customer is read after it and adds GSTIN,
    // address and phone, and it overrides the PIN only when its own PIN is not blank.
    if (seekIn("master", code)) {
        p.name = xb::alltrim(ftext("MNE"));
        p.type = xb::alltrim(ftext("PVAT"));
        p.state = ftext("DIST");
        p.pin = xb::alltrim(ftext("PIN"));
        const std::string city = ftext("CITY");
        // The area1 lookup runs only when the master row names a city.
        if (!xb::alltrim(city).empty() && seekIn("area1", city)) p.city = xb::alltrim(ftext("ANE"));
    }
    if (seekIn("customer", code)) {
        p.gstin = xb::alltrim(ftext("CDL"));
        p.address1 = xb::alltrim(ftext("CA1"));
        p.address2 = xb::alltrim(ftext("CA4"));
        p.phone = xb::alltrim(ftext("CPE"));
        if (!xb::alltrim(ftext("PIN")).empty()) p.pin = xb::alltrim(ftext("PIN"));
        // The town of the address's last line ("MUMBAI,MAHARASHTRA") when the party names no city.
        if (p.city.empty()) {
            const std::string town = ftext("CA6");
            // If CA6 has no comma, find gives npos and the whole trimmed line becomes the city.
            p.city = xb::alltrim(town.substr(0, town.find(',')));
        }
    }
    // The state is converted even when neither table has the code. An empty letter then gives an
    // empty code.
    p.stateCode = stateCodeOf(p.state);
    return p;
}

bool readEInvoiceBill(const std::string& keyIn, EInvoiceBill& b) {
    areas::Keep keep;
    // The key is trimmed and padded to seven characters to match BBN.
    const std::string key = xb::padr(xb::alltrim(keyIn), 7);
    if (!keep.select("btemp")) return false;
    // btemp's record and order are saved here and restored below whether or not the bill is found,
    // so the caller's browse keeps its row.
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    // The seek runs only when a BBN order exists. Without one the result is false and nothing is
    // read.
    const bool found = orderOn("BBN") && xb::dbSeek(Value::str(key), 0);
    if (found) readEInvoiceBillHere(b);
    // btemp is selected again before its order and record are restored, because the read selects
    // other areas.
    areas::select("btemp");
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return found;
}

void readEInvoiceBillHere(EInvoiceBill& b) {
    areas::Keep keep;
    if (!keep.select("btemp")) return;
    {
        b.key = ftext("BBN");
        b.number = GETBILLNO(ftext("BTI"), xb::fieldGet("BNK"));
        b.date = slashDate(ftext("BDE"));
        b.docType = xb::alltrim(ftext("DOCTYPE"));
        b.supply.supplyType = xb::alltrim(ftext("SUPLTYPE"));
        b.supply.exportType = statedExportType(ftext("EXPTYPE"), ftext("BINSP"), b.supply.supplyType);
        b.total = xb::fieldGet("BTOT").n();
        const std::string party = ftext("BSC"), pos = xb::alltrim(ftext("POS"));
        // Transport details are filled only when EWAYBILL is "1" and the e-way narration has at
        // least nine fields.
        const bool flagged = xb::alltrim(ftext("EWAYBILL")) == "1";
        const EInvoiceParty p = readEInvoiceParty(party);
        b.partyName = p.name;
        b.supply.partyType = p.type;
        b.supply.gstin = p.gstin;
        b.address1 = p.address1;
        b.address2 = p.address2;
        b.phone = p.phone;
        b.pin = p.pin;
        b.city = p.city;
        const std::string partyState = p.state;
        // An inter-state supply names its place of supply on the bill.
        b.stateCode = stateCodeOf(b.supply.supplyType == "1" && !pos.empty() && pos != "0" ? pos : partyState);
        const std::string irn = readNarration("p" + xb::rtrim(b.key), "000");
        // The IRN is the part of the "p" narration before its first "|".
        b.irn = irn.substr(0, irn.find('|'));
        const std::vector<std::string> way = split(readNarration("n" + xb::rtrim(b.key), "000"), '|');
        if (flagged && way.size() >= 9) {
            static const char* const kModes[] = {"1", "2", "3", "4"};
            const std::string mode = xb::alltrim(way[0]);
            b.hasTransport = true;
            // Stored modes 0–3 map to "1"–"4", so a stored "2" becomes "3". Any other text, blank
            // included, gives "1".
            b.transport.mode = mode.size() == 1 && mode[0] >= '0' && mode[0] <= '3' ? kModes[mode[0] - '0'] : "1";
            // The distance text is rounded, so "12.6" gives 13. Text that is not a number gives 0.
            b.transport.distance = int(std::lround(std::atof(way[1].c_str())));
            b.transport.name = xb::alltrim(way[2]);
            b.transport.id = xb::alltrim(way[3]);
            b.transport.docNo = xb::alltrim(way[4]);
            b.transport.docDate = slashDate(way[5]);
            b.transport.vehicleNo = xb::alltrim(way[6]);
            // Field 9 equal to "1" gives "O". A row of only nine fields, or any other value, gives
            // "R".
            b.transport.vehicleType = way.size() > 9 && xb::alltrim(way[9]) == "1" ? "O" : "R";
        }
        // Edition A leaves the lines of negative quantity (goods taken back on the bill) out of a
        // tax invoice's request; edition K the lines marked hidden.
        const std::string edition = xb::upper(xb::alltrim(rs::MVL.text()));
        // Doc types "1" and "4" are not counted as invoices, so edition A keeps their negative
        // lines.
        const bool invoice = b.docType != "1" && b.docType != "4";
        double lines = 0, taken = 0;
        bool dropped = false;
        if (keep.select("bills")) {
            const uint32_t lrec = xb::recNo();
            const int lorder = xb::indexOrd();
            const bool ordered = orderOn("BBN");
            // A soft seek puts the cursor on the first line of the key, and the walk stops at the
            // first line of another bill. Without a BBN order the loop body never runs. Deleted
            // lines count in neither sum.
            for (xb::dbSeek(Value::str(b.key), 1); ordered && !xb::eof() && ftext("BBN") == b.key; xb::dbSkip()) {
                if (xb::deleted()) continue;
                const bool leftOut = (edition == "A" && invoice && xb::fieldGet("BQY").n() < 0) ||
                                     (edition == "K" && xb::alltrim(ftext("HID")) == "1");
                EInvoiceLine l;
                const std::string item = ftext("BIC"), goods = ftext("BGC");
                const double qty = xb::fieldGet("BQY").n();
                l.taxable = xb::fieldGet("GSTBASE").n();
                // A GSTBASE smaller than 0.005 in magnitude counts as absent, and the taxable
                // value becomes BAT + TAXB.
                if (std::fabs(l.taxable) < 0.005) l.taxable = xb::fieldGet("BAT").n() + xb::fieldGet("TAXB").n();
                l.sgst = xb::fieldGet("SGST").n();
                l.cgst = xb::fieldGet("CGST").n();
                l.igst = xb::fieldGet("IGST").n();
                l.cess = xb::fieldGet("CESS").n();
                l.qtyCess = xb::fieldPos("QTYCESS") > 0 ? xb::fieldGet("QTYCESS").n() : 0;
                l.gross = xb::fieldGet("BPE").n() * qty;
                // A discount is recorded only when gross exceeds taxable in magnitude. For
                // example, gross 1000 with taxable 900 gives a discount of 100; otherwise it is 0.
                l.discount = std::fabs(l.gross) > std::fabs(l.taxable) ? l.gross - l.taxable : 0;
                double gst = 0, cessPct = 0, cessUnit = 0;
                GETTAXALL(goods, "", gst, cessPct, cessUnit);
                l.gstRate = GETTAXRATE(goods);
                l.cessRate = cessPct;
                const GstItem gi = readGstItem(item);
                l.unit = gi.uqc;
                // The quantity is converted into GST units, so 24 pieces with factor 12 give 2.
                l.qty = qty / gi.factor;
                l.hsn = gi.hsn;
                l.name = gi.name;
                l.kind = gi.kind;
                const double value = l.taxable + l.sgst + l.cgst + l.igst + l.cess + l.qtyCess;
                // Every line that is not deleted adds to lines, even a left-out one. Only kept
                // lines add to taken.
                lines += value;
                if (leftOut) {
                    dropped = true;
                    continue;
                }
                taken += value;
                b.lines.push_back(std::move(l));
            }
            xb::dbSetOrder(lorder);
            xb::dbGoTo(lrec);
        }
        // The bill total less its lines' values: the round-off of the bill. With lines left out
        // the request's total is the lines it carries and that round-off.
        b.roundOff = std::round((b.total - lines) * 100) / 100;
        // Only the kept lines decide whether the supply is IGST.
        b.supply.igst = std::any_of(b.lines.begin(), b.lines.end(),
                                    [](const EInvoiceLine& l) { return std::fabs(l.igst) >= 0.005; });
        // For example, taken 900.00 with round-off 0.36 gives a total of 900.36. When no line is
        // dropped, the stored BTOT stays.
        if (dropped) b.total = std::round((taken + b.roundOff) * 100) / 100;
    }
}

JsonTable& eInvoiceRows() {
    // A function-local static, so one table serves every call.
    static JsonTable rows("gstr1d", eInvoiceFields());
    return rows;
}

void E_PART0(std::vector<std::string>& errors) {
    // A fresh table replaces the previous request's rows before the seller row is added. The
    // seller's faults are appended after any entries already in errors.
    eInvoiceRows() = JsonTable("gstr1d", eInvoiceFields());
    addEInvoiceSeller(eInvoiceRows(), readEInvoiceSeller(), errors);
}

bool E_PART(const std::string& key, std::vector<std::string>& errors) {
    EInvoiceBill bill;
    // A missing bill is reported by its trimmed key and adds nothing.
    if (!readEInvoiceBill(key, bill)) {
        errors.push_back("Bill not found " + xb::alltrim(key));
        return false;
    }
    // The HSN size is read from the firm again for each bill.
    return addEInvoiceBill(eInvoiceRows(), bill, eInvoiceHsnSize(), errors);
}

namespace {

// The "IRN1" template rows of the program folder's jsondbf (opened here when it is not open).
std::vector<JsonTemplateRow> irnTemplate() {
    // An open jsondbf is read in place and left open. Otherwise it is opened from the program
    // folder, read and closed. If it cannot be opened, the template is empty.
    if (xb::areaOf("jsondbf") != 0) return readJsonTemplate("IRN1", "0");
    areas::Keep keep;
    xb::dbSelectArea(0);
    if (!openTable(0, folders::czdi() + "\\jsondbf", "jsondbf", {}, true)) return {};
    std::vector<JsonTemplateRow> rows = readJsonTemplate("IRN1", "0");
    areas::select("jsondbf");
    xb::dbCloseArea();
    return rows;
}

std::string folderOf(const std::string& folder) {
    std::string f = xb::alltrim(folder);
    if (f.empty()) f = folders::ydi();
    while (!f.empty() && f.back() == '\\') f.pop_back();
    return f;
}

}  // namespace

std::string ENVJSON(bool returnText, const std::string& folder, const std::string& date) {
    std::string text;
    try {
        const JsonWriter::Json docs = eInvoiceJson(eInvoiceRows(), irnTemplate());
        // With no documents, file mode writes nothing and returns "". Text mode still returns the
        // dump of the empty JSON.
        if (docs.empty() && !returnText) return {};
        text = docs.dump();
    } catch (const JsonTemplateError& e) {
        BWARN(23, std::string("E-invoice template: ") + e.what());
        return {};
    }
    if (returnText) return text;
    const std::string file = folderOf(folder) + "\\JSO_" + eInvoiceMmdd(date) + ".json";
    // The file name is returned only when the write succeeds.
    return writeOutsideFile(file, text) ? file : std::string();
}

std::string ERRORMES(const std::vector<std::string>& errors, const std::string& folder, const std::string& date,
                     bool show) {
    const std::string file = folderOf(folder) + "\\Err_" + eInvoiceMmdd(date) + ".txt";
    std::string text;
    // Each text ends with CRLF, and an empty list writes an empty file. The write's result is not
    // checked, so the name is returned anyway.
    for (const std::string& e : errors) text += e + "\r\n";
    writeOutsideFile(file, text);
    if (show) {
        BWARN(23, "E-Invoice not created ,plz see " + file + " for errors");
        DVIEW(file);
    }
    return file;
}

namespace {

// Program variables read by name at each call, giving the folder and the yyyymmdd date for ENVJSON
// and ERRORMES.
const xb::Var MFOLDER{"MFOLDER"}, YMDATE2{"YMDATE2"};

// The texts of an array argument.
std::vector<std::string> textsOf(const Value& v) {
    std::vector<std::string> out;
    // A non-array gives an empty list, and items that are not text are dropped.
    if (v.isArray())
        for (const Value& i : v.a().items)
            if (i.isStr()) out.push_back(i.s());
    return out;
}

void putTexts(xb::Args& a, size_t i, const std::vector<std::string>& texts) {
    std::vector<Value> items;
    for (const std::string& t : texts) items.push_back(Value::str(t));
    // Argument i is replaced by an array holding the texts.
    a[i] = Value::array(std::move(items));
}

Value pE_PART0(xb::Args& a) {
    // Entries passed in are kept and new faults appended. The result is true only when the whole
    // list is empty, including the entries passed in.
    std::vector<std::string> errors = textsOf(a[0]);
    E_PART0(errors);
    putTexts(a, 0, errors);
    return Value::logic(errors.empty());
}

Value pE_PART(xb::Args& a) {
    std::vector<std::string> errors = textsOf(a[1]);
    // The result reports whether the bill added rows, not whether errors is empty.
    const bool added = E_PART(a.text(0), errors);
    putTexts(a, 1, errors);
    return Value::logic(added);
}

Value pENVJSON(xb::Args& a) { return Value::str(ENVJSON(a.logic(0), MFOLDER.text(), YMDATE2.text())); }

// The list is written and shown, since show defaults to true.
Value pERRORMES(xb::Args& a) { return Value::str(ERRORMES(textsOf(a[0]), MFOLDER.text(), YMDATE2.text())); }

const xb::ProcDef kEInvoiceProcDefs[] = {
    {"E_PART0", pE_PART0, xb::PROC_NOT_FROM_TEXT},
    {"E_PART", pE_PART, xb::PROC_NOT_FROM_TEXT},
    {"ENVJSON", pENVJSON, xb::PROC_NOT_FROM_TEXT},
    {"ERRORMES", pERRORMES, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kEInvoiceProcs = kEInvoiceProcDefs;

}  // namespace kx
