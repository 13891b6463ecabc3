// Bill saving and reversal of sales bills.
#include "billing/saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "billing/bizfields.h"
#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/procs.h"
#include "billing/roundoff.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

double saleStockQuantity() {
    return (rs::MVL00.text() == "G" ? fnum("BQY1") : fnum("BQY")) + fnum("FREE") + fnum("FREE1");
}

namespace {

using xb::Value;

const char* const kZeroKey = "0000000";

// A run-state variable as text ("yyyymmdd" for a date) or number; "" or 0 when it is missing or
// of another type.
std::string vtext(const xb::Var& var) {
    const Value& v = var.value();
    if (v.isStr()) return v.s();
    if (v.isDate()) return xb::dateToDtos(v.j());
    return {};
}
// The numbered header variables (cheque rows), whose names are made at run time.
std::string vtext(const std::string& name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? v->s() : std::string();
}
double vnum(const std::string& name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isNum() ? v->n() : 0;
}

// A field of the current record of another table, the caller's area kept.
std::string ftextOf(const char* alias, const char* field) {
    const int here = xb::currentArea();
    xb::dbSelectArea(std::string_view(alias));
    std::string out = ftext(field);
    xb::dbSelectArea(here);
    return out;
}
double fnumOf(const char* alias, const char* field) {
    const int here = xb::currentArea();
    xb::dbSelectArea(std::string_view(alias));
    const double out = fnum(field);
    xb::dbSelectArea(here);
    return out;
}

double round2(double x) { return areas::round(x, 2); }

void messageLine(const std::string& text) { WARN(23, text); }

BillRowObserver gBillRowObserver = nullptr;

// Tells the observer that a row of the selected table reached it.
void billRowWritten() {
    if (gBillRowObserver) gBillRowObserver(xb::aliasName().c_str());
}

void selectKeyed(const char* alias, const char* key) {
    xb::dbSelectArea(std::string_view(alias));
    SETORDER(key);
}

bool seekKey(const char* alias, const char* order, const std::string& key) {
    selectKeyed(alias, order);
    return xb::dbSeek(Value::str(key), 0);
}

// A bill line's order (OEN + OREC1; blank or "f" for none) executes qty more (less when negative):
// the order line's executed quantity OEX under its record lock, its flag FLG "0" when nothing is left
// to execute, else "1". A sale's orders are the customers' (order), a purchase's ours (order4).
void executeOrder(const std::string& ref, double qty, const char* orders = "order") {
    const std::string r = xb::rtrim(ref);
    if (r.empty() || r == "f" || qty == 0) return;
    areas::Keep keep;
    if (!xb::areaOf(orders)) return;
    xb::dbSelectArea(std::string_view(orders));
    SETORDER("OEN+OREC1");
    if (!xb::dbSeek(Value::str(xb::padr(r, 11)), 0) || xb::deleted()) return;
    RECLOCK();
    const double executed = fnum("OEX") + qty;
    xb::fieldPut("OEX", Value::num(executed, 3));
    xb::fieldPut("FLG", Value::str(fnum("OQY") - executed > 0.0000005 ? "1" : "0"));
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();
}

// The bills and lines copied into the bill being saved (keys in heads, records in lines of the
// tables under headAlias and lineAlias) marked LCOPY mark, each under its record lock.
void markCopied(const char* headAlias, const char* lineAlias, const Value& heads, const Value& lines,
                const char* mark) {
    areas::Keep keep;
    if (heads.isArray() && xb::areaOf(headAlias)) {
        for (const Value& v : heads.a().items) {
            if (!v.isStr() || !seekKey(headAlias, "BBN", xb::padr(v.s(), 7)) || xb::deleted()) continue;
            RECLOCK();
            xb::fieldPut("LCOPY", Value::str(mark));
            xb::dbCommit();
            UN_LOCK();
        }
    }
    if (lines.isArray() && xb::areaOf(lineAlias)) {
        xb::dbSelectArea(std::string_view(lineAlias));
        for (const Value& v : lines.a().items) {
            if (!v.isNum()) continue;
            xb::dbGoTo(static_cast<uint32_t>(v.n()));
            if (xb::eof() || xb::deleted()) continue;
            RECLOCK();
            xb::fieldPut("LCOPY", Value::str(mark));
            xb::dbCommit();
            UN_LOCK();
        }
    }
}

std::string lineCount(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", n % 1000);
    return b;
}

// The highest line number of the work lines, at least from.
double highestLine(const std::vector<uint32_t>& lines, double from) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("tbill"));
    for (uint32_t r : lines) {
        xb::dbGoTo(r);
        from = std::max(from, std::atof(ftext("ENT").c_str()));
    }
    return from;
}

// The line number of the current work line: one that has none takes the next after last.
std::string numberLine(double& last) {
    if (std::atof(ftext("ENT").c_str()) == 0) {
        last += 1;
        xb::fieldPut("ENT", Value::str(lineCount(static_cast<int>(last))));
        xb::dbCommit();
    }
    return lineCount(std::atoi(ftext("ENT").c_str()));
}

// Starts the stored row of the current work line in the lines table alias: a free row taken
// under the table lock (held until the caller's UN_LOCK), every field of the work line and the
// bill's key, line number, date, party, series and stock flag.
void startLineRow(const char* alias, const std::string& key, const std::string& ent, const std::string& date,
                  const std::string& party, const std::string& series, const std::string& stock, bool reuse = true) {
    selectKeyed(alias, "BBN+ENT");
    FILELOCK();
    if (reuse)
        GHOST2();
    else
        ADDREC();
    copyFields("tbill");
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("ENT", Value::str(ent));
    xb::fieldPut("BDE", Value::str(date));
    xb::fieldPut("BSC", Value::str(party));
    xb::fieldPut("VTYPE", Value::str(series));
    xb::fieldPut("STOCK", Value::str(stock));
}

// The bottom rows in nara3 of the bill (BBN oldBbn or newBbn) on the sides listed, renamed to
// newBbn; their records.
std::vector<uint32_t> bottomWorkRows(std::string_view sides, const std::string& oldBbn, const std::string& newBbn) {
    std::vector<uint32_t> rows;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("nara3"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && sides.find(ftext("BDC").substr(0, 1)) != std::string_view::npos &&
            (ftext("BBN") == oldBbn || ftext("BBN") == newBbn))
            rows.push_back(xb::recNo());
    for (uint32_t r : rows) {
        xb::dbGoTo(r);
        xb::fieldPut("BBN", Value::str(newBbn));
        xb::dbCommit();
    }
    xb::dbSetOrder(order);
    return rows;
}

// The master row of an account (order 1) holds code.
bool accountExists(const std::string& code) {
    areas::Keep keep;
    return seekKey("master", "MCE", xb::padr(code, 5));
}
// While saved documents are posted again into a capture nothing writes the master or the
// charge heads, so what is read of them is kept for the run instead of seeking each time.
struct ReplayMemo {
    std::map<std::string, std::string> masterFields;  // code + field name
    std::map<std::string, ChargeHead> heads;          // kind + letter
};
ReplayMemo* gReplayMemo = nullptr;

std::string accountField(const std::string& code, const char* field) {
    std::string* kept = nullptr;
    if (gReplayMemo) {
        auto [it, added] = gReplayMemo->masterFields.try_emplace(xb::padr(code, 5) + field);
        if (!added) return it->second;
        kept = &it->second;
    }
    areas::Keep keep;
    std::string value = seekKey("master", "MCE", xb::padr(code, 5)) ? ftext(field) : std::string();
    if (kept) *kept = value;
    return value;
}

// Moves an account's running balance MCB by amount and raises LTDT to date.
void moveBalance(const std::string& code, double amount, const std::string& date) {
    areas::Keep keep;
    if (!seekKey("master", "MCE", xb::padr(code, 5))) return;
    RECLOCK();
    xb::fieldPut("MCB", Value::num(round2(fnum("MCB") + amount), 2));
    if (!date.empty() && ftextRtrim("LTDT") < date) xb::fieldPut("LTDT", Value::str(date));
    xb::dbCommit();
    UN_LOCK();
}

// Account postings of a bill, forward when saving and backward when reversing.
struct Poster {
    bool back = false;
    std::string date;
    bool books = true;  // false: the accounts are left alone (a purchase challan moves stock only)
    void account(std::string_view kind, const std::string& code, double amount, const std::string& on = {}) const {
        if (!books || amount == 0 || code.empty()) return;
        RP1(back ? "1" : "", kind, code, on.empty() ? date : on, amount, 0, "A");
    }
    // The trade pair of a goods or head account: kind "0" and the trade kind.
    void trade(std::string_view kind, const std::string& code, double amount) const {
        account("0", code, amount);
        account(kind, code, amount);
    }
    void item(const std::string& item, const std::string& goods, const std::string& on, double qty, double value,
              double extra) const {
        PostingExtras ex;
        ex.extraQty = extra;
        RP1(back ? "1" : "", "0", xb::padr(item, 5) + xb::padr(goods, 5), on, qty, value, "C", "0", "", ex);
        // The item's kept first-in first-out costs are stale now.
        if (xb::findProc("FIFODROP")) xb::callProc("FIFODROP", {Value::str(item)});
    }
};

// The trade kind of a sales line: "3" for a line of type "1" or a goods account of group "2".
std::string lineKind(const std::string& ptype, const std::string& goods) {
    return ptype == "1" || accountField(goods, "GP1") == "2" ? "3" : "4";
}

// A sales line's posting on its goods account. In edition "K" a firm that bills its own use to
// "L0000" (I_SELF "2") posts such a line as kind "3" when its amount is negative (the amount made
// positive) and "4" otherwise; the account's balance takes the amount as it is. Saves and reversals
// of every path follow it alike, so that a bill saved by one engine and reversed by the other
// leaves the kind totals as they were.
void postSaleGoods(const Poster& post, const std::string& kind, const std::string& goods, double bat,
                   const std::string& party) {
    if (editionKEngine() && xb::alltrim(rs::I_SELF.text()) == "2" && xb::alltrim(party) == "L0000") {
        post.account("0", goods, bat);
        post.account(bat < 0 ? "3" : "4", goods, std::fabs(bat));
        return;
    }
    post.trade(kind, goods, bat);
}

// The trade kind of the bottom heads: "3" for a note of document type "4" with reason "H".
std::string headKind(const std::string& doctype, const std::string& reason) {
    return doctype == "4" && reason == "H" ? "3" : "4";
}

// The charge head of a bottom row's BDC (kind and letter).
ChargeHead chargeHeadOf(const std::string& bdc) {
    if (!gReplayMemo) return readChargeHead(bdc[0], bdc[1]);
    auto [it, added] = gReplayMemo->heads.try_emplace(bdc.substr(0, 2));
    if (added) it->second = readChargeHead(bdc[0], bdc[1]);
    return it->second;
}

// The head-keyed date slot of a GST-type head's party total ("" when the head keeps none).
std::string gstSlot(const std::string& bdc, const std::string& date) {
    if (bdc.size() < 2) return {};
    const ChargeHead h = chargeHeadOf(bdc);
    if (!h.settled) return {};
    const std::string yymmdd = date.size() >= 8 ? date.substr(2, 6) : date;
    const char f = h.cumulative;
    if (f == 'Y' || f == 'y') return bdc + yymmdd;
    if (f == 'G' || f == 'g') return std::string("v") + h.groupType + yymmdd;
    return {};
}
std::string headAccount(const std::string& bdc) {
    if (bdc.size() < 2) return {};
    const ChargeHead h = chargeHeadOf(bdc);
    return h.settled ? h.account : std::string();
}

// A bottom row counts in the total: flag "0" in the 11th place of BOA and not shown only.
bool countedSaving(const std::string& boa, const std::string& chargx, char flag = '0') {
    return boa.size() > 10 && boa[10] == flag && chargx != "1";
}

// The lines of the bill in hand: tbill records in record order, deleted ones left out.
std::vector<uint32_t> workLines() {
    std::vector<uint32_t> out;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("tbill"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) out.push_back(xb::recNo());
    xb::dbSetOrder(order);
    return out;
}

// The header variable of field f as its field takes it (dates as "yyyymmdd").
void putFromVar(const std::string& f) {
    const Value* v = xb::findMemvar("M" + f);
    if (!v || xb::fieldPos(f) == 0) return;
    const char type = xb::fieldInfo(xb::fieldPos(f)).type;
    if (type == 'C' && v->isStr()) xb::fieldPut(f, *v);
    if (type == 'C' && v->isDate()) xb::fieldPut(f, Value::str(xb::dateToDtos(v->j())));
    if (type == 'N' && v->isNum()) xb::fieldPut(f, *v);
}

// The header fields a sale takes from the variables of the same name.
const char* const kHeaderFields[] = {
    "BDE",      "BSC",     "BTI",   "BNK",      "BCE",      "BCE1",     "BTE",    "CA3",    "D1",       "D2",
    "D3",       "D4",      "D5",    "D6",       "D7",       "D8",       "D9",     "D10",    "D10C",     "D10E",
    "D11",      "D12",     "D13",   "D14",      "BCS",      "BTAX",     "BANK",   "TIME1",  "TIME2",    "BPART",
    "STOCK",    "PUR_AMT", "CNAME", "REF_INV",  "DB_CRAMT", "DOCTYPE",  "REASON", "REF_DT", "PDOCTYPE", "PSTATE",
    "EPMTFLAG", "SHFT",    "POS",   "SUPLTYPE", "EC_OPR",   "SECTION7", "REFUND", "TCSAMT", "TCSRATE",  "TDSAMT",
    "TDSRATE",  "RNO",     "RDT",   "WNO",      "WDT",      "CHALN",    "CHALD"};
const char* const kTransportFields[] = {"BINSP",   "BINSU",  "B18C",     "B18N",    "BINSD", "CONSIG",
                                        "GATEP",   "ROADP",  "CURRN",    "CURRF",   "BWT",   "BILTY",
                                        "LOADING", "SENDER", "DELIVERY", "ARRTIME", "ARRDT"};

// The form letter of a line: "Z" for a goods account in the firm's list MPAL.
std::string formLetter(const std::string& bod, const std::string& goods) {
    const Value& pal = rs::MPAL.value();
    const std::string code = xb::rtrim(goods);
    if (!code.empty()) {
        if (pal.isStr() && pal.s().find(code) != std::string::npos) return "Z";
        if (pal.isArray())
            for (const Value& e : pal.a().items)
                if (e.isStr() && xb::rtrim(e.s()) == code) return "Z";
    }
    return bod;
}

// How a side keys and numbers its bills: header table, key prefix and digits, the series and
// number fields and the numbering kind.
struct KeyPlan {
    const char* alias;
    const char* prefix;
    int digits;
    const char* seriesField;
    const char* numberField;
    const char* kind;
};
const KeyPlan kSaleKeys{"btemp", "", 7, "BTI", "BNK", "8"};
const KeyPlan kPurchaseKeys{"pbtemp", "z", 6, "VTYPE", "VNO", "j"};

// Reserves the next key (the highest one's number on all its digits + 1, skipping keys in use)
// and the series' next free number under the table lock of the header table; the header row is
// written with the key, series, number, date and the save mark. Returns its record.
uint32_t reserveKey(const KeyPlan& p, const std::string& series, const std::string& date, double& number,
                    std::string& key) {
    selectKeyed(p.alias, "BBN");
    FILELOCK();
    struct Release {
        ~Release() { UN_LOCK(); }
    } release;
    const std::string prefix = p.prefix;
    long next = 1;
    {
        DeletedVisible show;  // a deleted bill's key may still be named by settlements
        xb::dbGoBottom();
        while (!xb::bof() && !xb::eof() &&
               (ftext("BBN") == kZeroKey || ftext("BBN").compare(0, prefix.size(), prefix) != 0))
            xb::dbSkip(-1);
        if (!xb::bof() && !xb::eof()) next = std::atol(ftext("BBN").c_str() + prefix.size()) + 1;
        char b[24];
        for (;;) {
            std::snprintf(b, sizeof b, "%s%0*ld", p.prefix, p.digits, next);
            if (!xb::dbSeek(Value::str(b), 0)) break;
            ++next;
        }
        key = b;
    }
    if (number <= 0) number = ADDNUM(series, date, p.kind);
    selectKeyed(p.alias, "BBN");
    while (CHKNUM(series, date, p.kind, number)) {
        const double n = ADDNUM(series, date, p.kind);
        number = n > number ? n : number + 1;
        selectKeyed(p.alias, "BBN");
    }
    selectKeyed(p.alias, "BBN");
    GHOST2();
    // A freed row taken again keeps nothing of the bill it held (a pending flag, a total, a print
    // mark): until the save completes the header, it is read as the new bill's.
    const std::vector<xb::FieldDef> fields = xb::dbStruct();
    for (size_t i = 0; i < fields.size(); ++i) {
        const xb::FieldDef& f = fields[i];
        xb::fieldPut(int(i) + 1, f.type == 'N'   ? Value::num(0, f.dec)
                                 : f.type == 'L' ? Value::logic(false)
                                 : f.type == 'D' ? Value::date(0)
                                                 : Value::str(""));
    }
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut(p.seriesField, Value::str(series));
    xb::fieldPut(p.numberField, Value::num(number));
    xb::fieldPut("BDE", Value::str(date));
    xb::fieldPut("LN_OPN", Value::str(saveMark()));
    xb::dbCommit();
    return xb::recNo();
}

// Stands on the held header row of an edit and puts the save mark on it; its key and number.
void markHeld(const KeyPlan& p, uint32_t head, std::string& key, double& number) {
    selectKeyed(p.alias, "BBN");
    xb::dbGoTo(head);
    key = ftext("BBN");
    number = fnum(p.numberField);
    RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(saveMark()));
    xb::dbCommit();
    UN_LOCK();
}

// Clears the save mark of a whole bill.
void clearSaveMark(const char* alias, uint32_t head) {
    selectKeyed(alias, "BBN");
    xb::dbGoTo(head);
    RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(" "));
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();
}

// Writes the row of a bottom row or text row into nara1 (a free row reused under the table lock).
void newNara1Row() {
    selectKeyed("nara1", "BBN+BDC");
    FILELOCK();
    GHOST2();
}

// The purchase bills a sale in transit sold (the 7-character keys held in D10C): each one that
// is found gets ESALE = mark when its ESALE is from (any value when from is null).
void markTransit(const std::string& d10c, const std::string& mark, const std::string* from) {
    if (xb::areaOf("pbtemp") == 0) return;
    areas::Keep keep;
    for (size_t at = 0; at + 7 <= d10c.size(); at += 7) {
        const std::string purchase = d10c.substr(at, 7);
        if (xb::alltrim(purchase).empty()) continue;
        if (!seekKey("pbtemp", "BBN", purchase)) continue;
        if (from && ftext("ESALE") != *from) continue;
        RECLOCK();
        xb::fieldPut("ESALE", Value::str(mark));
        xb::dbCommit();
        UN_LOCK();
        billRowWritten();
    }
}
bool inTransit(const std::string& d12) { return d12 == "1" && rs::MFCODE.text() != "g"; }

// A workshop's series of type "2" makes job cards, whose LTVR holds the job-card number: only
// other businesses' type "2" series sell on consignment.
bool consignmentBusiness() { return rs::MFCODE.text() != "g"; }

// The text the lines of a consignment voucher begin with.
const std::string kConsignmentText = "By Consignment bill No.:";
// What a sale's LTVR holds while its consignment voucher is being posted (no voucher key): the
// removal of a bill whose save stopped then gives up the voucher the save began.
const std::string kConsignmentBegun = "T*";

// Sets the LTVR of the sale header record head.
void putConsignment(uint32_t head, const std::string& tvr) {
    selectKeyed("btemp", "BBN");
    xb::dbGoTo(head);
    RECLOCK();
    xb::fieldPut("LTVR", Value::str(tvr));
    xb::dbCommit();
    UN_LOCK();
}

// The consignment voucher of a sale of a consignment series: per supplier and goods account the
// supplier credited and the goods account debited with the lines' amounts, posted by the voucher
// posting under the series' voucher series. Returns the voucher key ("" when none was posted).
std::string postConsignment(const std::string& key, const std::string& date, const std::string& series, double number) {
    if (!voucherHook().post) return {};
    areas::Keep keep;
    std::map<std::string, double> pairs;  // supplier + goods account
    selectKeyed("bills", "BBN+ENT");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
        pairs[ftext("SUPL") + ftext("BGC")] += fnum("BAT");
    if (pairs.empty() || !emptyBuffer("trans2") || !emptyBuffer("tbpaid")) return {};
    std::string seriesName, voucherSeries = series;
    if (xb::areaOf("sysfirm")) {
        selectKeyed("sysfirm", "VN");
        if (xb::dbSeek(Value::str("8" + series), 0)) {
            // The series row's VV holds the name in its first 20 characters, then the hide flag;
            // the code book keeps the consignment voucher series in DI (CH2 is the sales-head flag).
            seriesName = xb::rtrim(xb::left(ftext("VV"), 20));
            if (const std::string di = xb::alltrim(ftext("DI")); !di.empty()) voucherSeries = di.substr(0, 1);
        }
    }
    const std::string text = kConsignmentText + seriesName + "-" + std::to_string(static_cast<long>(number));
    int ent = 0;
    xb::dbSelectArea(std::string_view("trans2"));
    for (const auto& [pair, amount] : pairs)
        for (int side = 0; side < 2; ++side) {
            xb::dbAppend();
            xb::fieldPut("ENT", Value::str(lineCount(++ent)));
            xb::fieldPut("TCE", Value::str(side == 0 ? pair.substr(0, 5) : pair.substr(5, 5)));
            xb::fieldPut("TAT", Value::num(side == 0 ? amount : -amount, 2));
            xb::fieldPut("TTE", Value::str("2"));
            xb::fieldPut("TTE4", Value::str("1"));
            xb::fieldPut("TDE", Value::str(date));
            xb::fieldPut("DES", Value::str(text));
            xb::fieldPut("INVNO", Value::str(key));
        }
    xb::dbCommit();
    // The voucher posting reads the entry mode under the bill's own name: kept aside meanwhile.
    const std::string billMode = vtext(rs::XCW);
    rs::XCW.set(Value::str("n"));
    rs::XDT.set(Value::str(date));
    rs::MVTYPE.set(Value::str(voucherSeries));
    rs::MTTE.set(Value::str("2"));
    rs::MVNO.set(Value::num(0));
    rs::STVR.set(Value::str(""));
    voucherHook().post("");
    rs::XCW.set(Value::str(billMode));
    emptyBuffer("trans2");
    return xb::rtrim(vtext(rs::STVR));
}

// What the lines of a saved sale posted: amount (with their taxes) and quantity.
struct LinesPosted {
    double amount = 0, qty = 0;
};

// Posts the saved sale of header record head as its saving posted it, forward, or reversed with
// back: the lines listed (records of bills); when they are all its lines, its bottom rows and its
// round-off too; then the party's side. The firm's account switch is the bill's own meanwhile.
LinesPosted postSavedSale(uint32_t head, const std::vector<uint32_t>& lines, bool whole, bool back) {
    areas::Keep keep;
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    selectKeyed("btemp", "BBN");
    xb::dbGoTo(head);
    const std::string key = ftext("BBN"), party = ftext("BSC");
    const std::string poster = ftext("BCE") == "1" ? std::string("ACASH") : party;
    const std::string date = ftextRtrim("BDE");
    const bool pending = ftext("BCE1") == "1";
    const double headerTotal = fnum("BTOT");
    const std::string gkind = headKind(ftext("DOCTYPE"), ftext("REASON"));
    const std::string savedActs = rs::P_ACTS.text();
    rs::P_ACTS.setPublic(Value::str(ftext("ACTS")));
    PostingBatch batch;
    Poster post{back, date};
    double partyDebit = 0, linesTotal = 0;
    LinesPosted out;
    for (uint32_t r : lines) {
        selectKeyed("bills", "BBN+ENT");
        xb::dbGoTo(r);
        const std::string item = ftext("BIC"), goods = ftext("BGC"), kindType = ftext("PTYPE");
        const std::string btc = ftext("BTC"), btc1 = ftext("BTC1"), bed = ftext("BED");
        const double bat = fnum("BAT"), bax = fnum("BAX"), bax1 = fnum("BAX1"), exqt = fnum("EXQT");
        const double qty = saleStockQuantity();
        const std::string stock = ftext("STOCK"), chld = ftextRtrim("CHLD");
        out.qty += fnum("BQY");
        if (!pending) {
            const std::string kind = lineKind(kindType, goods);
            postSaleGoods(post, kind, goods, bat, party);
            post.trade(kind, btc, bax);
            post.trade(kind, btc1, bax1);
            partyDebit += bat + bax + bax1;
        }
        if (stock == "0" || xb::rtrim(stock).empty()) {
            rs::GOD_S.setPublic(Value::str(rs::I_GOD.text() == "Y" ? bed : std::string()));
            post.item(item, goods, chld.empty() ? date : chld, -qty, -bat, -exqt);
        }
        out.amount += bat + bax + bax1;
    }
    linesTotal = out.amount;
    if (whole) {
        const std::string nkey = cch + key;
        selectKeyed("nara1", "BBN+BDC");
        std::vector<uint32_t> rows;
        for (xb::dbSeek(Value::str(nkey), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip())
            if (ftext("BDC").compare(0, 1, "3") == 0) rows.push_back(xb::recNo());
        for (uint32_t r : rows) {
            selectKeyed("nara1", "BBN+BDC");
            xb::dbGoTo(r);
            const std::string bdc = ftext("BDC");
            const double amount = fnum("BNET");
            const bool counts = countedSaving(ftext("BOA"), ftext("CHARGX"));
            if (const std::string slot = gstSlot(bdc, date); !slot.empty() && amount != 0)
                post.account("8", party, amount, slot);
            if (counts) {
                linesTotal += amount;
                if (amount != 0 && !pending) {
                    post.trade(gkind, headAccount(bdc), amount);
                    partyDebit += amount;
                }
            }
        }
    }
    post.account("0", poster, -round2(partyDebit));
    if (whole && !pending && !lines.empty()) {
        // The round-off the save posted: the header's total over its lines and rows (the whole-rupee
        // round-off, or the difference a recalculation kept as the bill's round-off). A header
        // without lines (an opening or voucher-made pending bill) posted none.
        const double ro = round2(headerTotal - round2(linesTotal));
        if (ro != 0) {
            post.trade(gkind, "EZ100", ro);
            post.account("0", poster, -ro);
        }
    }
    batch.post();
    rs::P_ACTS.setPublic(Value::str(savedActs));
    return out;
}

// Refusal texts of a sale.
std::string partyRefusal(const std::string& party) {
    return accountExists(party) ? std::string() : std::string("Such account not exists");
}

}  // namespace

bool saleRoundsOff() {
    const std::string ro = xb::padr(rs::M_RO.text(), 1);
    if (ro != " " && ro != "0" && ro != "3") return false;
    const std::string saler = vtext(rs::MSALER);
    if (!saler.empty() && saler >= "4") return false;
    if (KEngineRun::running()) return true;
    const std::string edition = xb::left(rs::MVL.text(), 1);
    const std::string mvlx = xb::left(rs::MVLX.text(), 1);
    if (mvlx == "S" || mvlx == "M") return false;
    const bool byEdition = !edition.empty() && std::string("ANOW").find(edition) != std::string::npos;
    const bool byVariant = !mvlx.empty() && mvlx != " " && std::string("DLdYH").find(mvlx) != std::string::npos;
    return byEdition || byVariant;
}
bool editionKEngine() { return xb::left(xb::alltrim(rs::MVL.text()), 1) == "K"; }

namespace {
bool gKEngine = false;
}  // namespace
KEngineRun::KEngineRun() : was_(gKEngine) { gKEngine = true; }
KEngineRun::~KEngineRun() { gKEngine = was_; }
bool KEngineRun::running() { return gKEngine; }

double saleRoundOff(double total) { return round2(std::round(round2(total)) - round2(total)); }

// The tables saving seeks in, with their orders: the sale set opens the bill tables, the
// totals and the narrations bare; saving needs the key orders (and the numbering the series
// order of btemp).
void indexBillTables() {
    struct T {
        const char* table;
        std::vector<const char*> indexes;
    };
    static const T tables[] = {{"btemp", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"}},
                               {"bills", {"bbn", "bic", "chln", "bbsc", "cref", "borec1"}},
                               {"cash1", {"cde1"}},
                               {"cash2", {"cde2"}},
                               {"stock2", {"cde4"}},
                               {"nara", {"nara"}}};
    areas::Keep keep;
    for (const T& t : tables) {
        int area = xb::areaOf(t.table);
        if (area != 0) {
            xb::dbSelectArea(area);
            if (!GETNTXFL().empty()) continue;
            xb::dbCloseArea();
        }
        std::vector<std::string> files;
        for (const char* ix : t.indexes) files.push_back(folders::xdi() + "\\" + ix);
        openTable(area, folders::xdi() + "\\" + t.table, t.table, files, true);
    }
}

void copyFields(const char* from) {
    const int to = xb::currentArea();
    std::vector<std::pair<std::string, Value>> values;
    xb::dbSelectArea(std::string_view(from));
    for (int i = 1; i <= xb::fieldCount(); ++i) values.emplace_back(xb::fieldName(i), xb::fieldGet(i));
    xb::dbSelectArea(to);
    for (const auto& [f, v] : values)
        if (xb::fieldPos(f) > 0) xb::fieldPut(f, v);
}

std::string saveMark() {
    if (!folders::onLan()) return "#";
    const long n = NUMRIGHT(nodeNumber());
    return std::string(1, char('a' + n % 26));
}

void setBillRowObserver(BillRowObserver observer) { gBillRowObserver = observer; }

void giveUpRow(std::string_view keyField, std::string_view zero, std::string_view lineField) {
    RECLOCK();
    xb::fieldPut(keyField, Value::str(zero));
    if (!lineField.empty()) xb::fieldPut(lineField, Value::str("000"));
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();
}

bool isSaveMark(std::string_view lnOpn) {
    if (lnOpn.empty()) return false;
    const char c = lnOpn[0];
    return c == '#' || (c >= 'a' && c <= 'z');
}

void P_UPDT() {
    if (rs::F_UPDT.text() != "1") return;
    const std::string now = xb::timeText();
    xb::fieldPut("UPDT", Value::str(xb::dateToDtos(xb::today())));
    xb::fieldPut("UPTM", Value::str(now));
    xb::fieldPut("USER", Value::str(xb::left(rs::MUCODE.text(), 1)));
    xb::fieldPut("UNODE", Value::str(nodeNumber()));
}

void REVCOST(std::string_view key) {
    areas::Keep keep;
    if (!xb::areaOf("bpaid")) return;
    xb::dbSelectArea(std::string_view("bpaid"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    const std::string k(key);
    while (xb::dbSeek(Value::str(k), 0) && (ftext("TVR") + ftext("ENT")).compare(0, k.size(), k) == 0)
        giveUpRow("TVR", "00000000", "ENT");
    xb::dbSetOrder(order);
}

// The lot rows of a bill line, kept by the lot procedures (registered by name).
void postLots(const std::string& owner, uint32_t line, const std::string& party, const std::string& order,
              const std::string& godown, const std::string& goods, const std::string& date) {
    if (xb::findProc("ADDPACK"))
        xb::callProc("ADDPACK", {Value::str(owner), Value::num(line), Value::str(party), Value::str(order),
                                 Value::str(godown), Value::str(goods), Value::str(date)});
}
// The cost-centre shares of a work line (tbpaid2) written under key, by the voucher routines
// (registered by name).
void postCostShares(const std::string& key, uint32_t line) {
    if (xb::findProc("ADDCOST")) xb::callProc("ADDCOST", {Value::str(key), Value::num(line)});
}
void removeLots(const std::string& owner) {
    if (xb::findProc("REVPACK")) xb::callProc("REVPACK", {Value::str(owner)});
}

std::string seriesDocumentRefusal() {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    const std::string series = xb::padr(vtext(rs::MBTI), 1);
    std::string doc = xb::alltrim(vtext(rs::MDOCTYPE));
    if (doc.empty()) doc = "0";
    xb::dbSetOrder(1);
    std::string seriesDoc, seriesType;
    if (xb::dbSeek(Value::str("8" + series), 0)) {
        seriesDoc = xb::alltrim(ftext("DOCTYPE"));
        seriesType = xb::alltrim(ftext("CH1"));
    }
    if (seriesDoc.empty()) seriesDoc = "0";
    // A credit note takes goods back and credits the party: only a return series does so.
    if (doc != seriesDoc || (doc == "1" && seriesType != "1"))
        return "Document type does not suit bill series " + xb::rtrim(series) + ": nothing saved";
    return {};
}

std::string billRefusal(bool purchase, bool savedCopy) {
    areas::Keep keep;
    if (!purchase)
        if (std::string why = seriesDocumentRefusal(); !why.empty()) return why;
    const std::string mbce = vtext(rs::MBCE);
    const std::string party = xb::rtrim(vtext(rs::MBSC));
    if (std::string why = partyRefusal(party); !why.empty()) return why;
    const std::vector<uint32_t> lines = workLines();
    if (lines.empty()) {
        // A cancellation saves a bill without lines: a cash bill of terms "0".
        if (mbce != "1") return "No item entered";
    }
    for (uint32_t r : lines) {
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbGoTo(r);
        const std::string item = ftext("BIC"), goods = ftext("BGC");
        if (!accountExists(goods)) return "Such account not exists";
        {
            areas::Keep k2;
            if (!seekKey("product", "IIC", item)) return "Such product not exists";
            const std::string lot = ftext("LOTDTL");
            if ((lot == "1" || lot == "3") && !xb::findProc("ADDPACK"))
                return "Lot entry of item " + item + " not available";
        }
    }
    if (std::string why = billFigureRefusal(purchase); !why.empty()) return why;
    // Every lot the bill draws on must still cover its issue; what the challans it takes lines from
    // drew is given back by its save first.
    if (xb::findProc("LOTCHECK")) {
        std::vector<Value> owners;
        if (!purchase)
            for (const std::string& o : challanLotOwners()) owners.push_back(Value::str(o));
        if (!purchase && savedCopy) owners.push_back(Value::str("q" + xb::padr(rs::SBBN.text(), 7)));
        const Value why = xb::callProc("LOTCHECK", {Value::num(0), Value::array(owners)});
        if (why.isStr() && !why.s().empty()) return why.s();
    }
    return {};
}

std::string billFigureRefusal(bool purchase) {
    areas::Keep keep;
    const char* const lines = purchase ? "pbills" : "bills";
    const char* const headers = purchase ? "pbtemp" : "btemp";
    double total = 0, qty = 0, goods = 0;
    for (uint32_t r : workLines()) {
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbGoTo(r);
        const double bat = fnum("BAT");
        if (std::string why = fitRefusal(lines, {{"GSTBASE", Value::num(fnum("TAXB") + bat, 2)}}); !why.empty())
            return why;
        total += bat + fnum("BAX") + fnum("BAX1");
        qty += fnum("BQY");
        goods += bat;
    }
    if (xb::dbSelectArea(std::string_view("nara3"))) {
        const std::string cch = purchase                 ? std::string("x")
                                : rs::CCH.text().empty() ? std::string("s")
                                                         : rs::CCH.text();
        const std::string bbn = cch + xb::padr(rs::SBBN.text(), 7);
        const int order = xb::indexOrd();
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftext("BBN") != bbn) continue;
            const std::string bdc = ftext("BDC"), boa = ftext("BOA"), chargx = ftext("CHARGX");
            const bool counts = purchase ? bdc.compare(0, 1, "2") == 0 &&
                                               (countedSaving(boa, chargx, '2') || countedSaving(boa, chargx, '4'))
                                         : bdc.compare(0, 1, "3") == 0 && countedSaving(boa, chargx);
            if (counts) total += fnum("BNET");
        }
        xb::dbSetOrder(order);
    }
    total = round2(total);
    for (const double t : {total, std::round(total)}) {
        const FieldValues head = {
            {"BTOT", Value::num(t, 2)}, {"QYTOT", Value::num(qty, 3)}, {"CFAMT", Value::num(goods, 2)}};
        if (std::string why = fitRefusal(headers, head); !why.empty()) return why;
        if (std::string why = fitRefusal("forms", {{"FBA", Value::num(goods, 2)}}); !why.empty()) return why;
        // The party's running balance moves by the total.
        const std::string party = xb::padr(vtext(rs::MBSC), 5);
        const std::string poster = !purchase && vtext(rs::MBCE) == "1" ? std::string("ACASH") : party;
        if (seekKey("master", "MCE", poster)) {
            const double balance = round2(fnum("MCB") + (purchase ? t : -t));
            if (std::string why = fitRefusal({{"MCB", Value::num(balance, 2)}}); !why.empty()) return why;
        }
    }
    return {};
}

namespace {

// The bill keys FBBN lists (an array of keys, or one key) and the line records ITEMR lists.
std::vector<std::string> listedBillKeys() {
    std::vector<std::string> keys;
    const Value& fbbn = rs::FBBN.value();
    if (fbbn.isArray()) {
        for (const Value& v : fbbn.a().items)
            if (v.isStr()) keys.push_back(xb::padr(v.s(), 7));
    } else if (fbbn.isStr() && !xb::rtrim(fbbn.s()).empty()) {
        keys.push_back(xb::padr(fbbn.s(), 7));
    }
    return keys;
}
std::vector<uint32_t> listedLineRecords() {
    std::vector<uint32_t> only;
    if (const Value& itemr = rs::ITEMR.value(); itemr.isArray())
        for (const Value& v : itemr.a().items)
            if (v.isNum()) only.push_back(static_cast<uint32_t>(v.n()));
    return only;
}

}  // namespace

// The saved copy of a bill that is reversed to be saved again (an edit, a cancellation, a
// recalculation). Before the reversal writes anything, every row of the firm's tables that the
// bill owns, with the challans its save consumes and what the change moves on rows outside them,
// is written whole (the file "s" + key + ".kep" of the firm folder, and the node's journal, on
// the disk first) and only then does the header get the save mark; the save that ends whole
// clears the mark and drops the file. A program stopped in between leaves a marked header with its
// saved copy kept: the repair puts the bill back as it was (restoreKeptBills) instead of removing
// it as a half-saved new bill, and a marked header without a kept copy is a new bill, removed as
// before. A new bill that consumes challans keeps their copy under a passing name until its key
// is reserved; the challans come back unless the bill's save ended whole.
namespace {

// Where the rows a bill owns lie: the table, the field its order begins with (keyed on it), the
// field's first characters, and the line field zeroed with the key when a row is given up.
struct RowSpan {
    const char* alias;
    const char* field;
    std::string prefix;
    const char* lineField = nullptr;
};

// A kept copy's bill is a purchase when its nara1 prefix is the purchase's "x"; its header table.
bool purchaseCopy(const std::string& cch) { return cch == "x"; }
const char* headerTable(const std::string& cch) { return purchaseCopy(cch) ? "pbtemp" : "btemp"; }

// The rows of a sale: header, lines, bottom, challan and text rows, forms rows, lot rows,
// cost-centre shares, a credit note's mark on its invoice ("Y" + key), narrations (bags, the spot
// payment's note) and the vouchers the bill posted (its spot payment and consignment voucher)
// with their narrations and shares. Those of a purchase (cch "x"): header, lines, bottom rows,
// forms rows, lot rows, cost-centre shares, a debit note's mark ("X" + key) and bag narrations.
std::vector<RowSpan> saleSpans(const std::string& key, const std::string& cch,
                               const std::vector<std::string>& vouchers) {
    if (purchaseCopy(cch))
        return {{"pbtemp", "BBN", key},
                {"pbills", "BBN", key},
                {"nara1", "BBN", "x" + key},
                {"forms", "FBN", key},
                {"packing", "ROEN", "p" + key},
                {"bpaid", "TVR", "P" + key, "ENT"},
                {"bpaid", "TVR", "X" + key, "ENT"},
                {"nara", "TVR", "x" + key}};
    std::vector<RowSpan> s = {{"btemp", "BBN", key},
                              {"bills", "BBN", key},
                              {"nara1", "BBN", cch + key},
                              {"forms", "FBN", key},
                              {"packing", "ROEN", "q" + key},
                              {"bpaid", "TVR", "S" + key, "ENT"},
                              {"bpaid", "TVR", "Y" + key, "ENT"},
                              {"nara", "TVR", "q" + key},
                              {"nara", "TVR", "m" + key}};
    for (const std::string& tvr : vouchers) {
        s.push_back({"trans", "TVR", tvr});
        s.push_back({"nara", "TVR", tvr});
        s.push_back({"bpaid", "TVR", "V" + tvr.substr(1), "ENT"});
    }
    return s;
}

// The vouchers the sale of the current btemp row posted besides its lines: the spot payment its
// note names and the consignment voucher its LTVR names.
std::vector<std::string> saleVouchers(const std::string& key) {
    std::vector<std::string> out;
    if (ftext("EPMTFLAG") == "1") {
        const std::string note = readNarration("m" + key, "000");
        const size_t comma = note.find(',');
        if (comma != std::string::npos) {
            const std::string tvr = xb::alltrim(note.substr(comma + 1, note.find(',', comma + 1) - comma - 1));
            if (!tvr.empty()) out.push_back(xb::padr(tvr, 8));
        }
    }
    const std::string ltvr = ftextRtrim("LTVR");
    if (consignmentBusiness() && !ltvr.empty() && ltvr[0] == 'T' && ltvr != kConsignmentBegun)
        out.push_back(xb::padr(ltvr, 8));
    return out;
}

// The live records of a span, in its order.
std::vector<uint32_t> spanRecords(const RowSpan& s) {
    std::vector<uint32_t> out;
    if (xb::areaOf(s.alias) == 0) return out;
    areas::Keep keep;
    selectKeyed(s.alias, s.field);
    if (xb::upper(xb::indexKey()).rfind(s.field, 0) != 0) return out;  // no order keyed on the field
    for (xb::dbSeek(Value::str(s.prefix), 0); !xb::eof() && ftext(s.field).rfind(s.prefix, 0) == 0; xb::dbSkip())
        out.push_back(xb::recNo());
    return out;
}

std::string escapeKept(std::string_view t) {
    std::string out;
    for (char c : t) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}
std::string unescapeKept(std::string_view t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\\' || i + 1 == t.size()) {
            out += t[i];
            continue;
        }
        const char c = t[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// A field of the current record as stored text, and back.
std::string storedText(const xb::FieldDef& f, const Value& v) {
    switch (f.type) {
    case 'N': {
        char b[64];
        std::snprintf(b, sizeof b, "%.*f", f.dec, v.n());
        return b;
    }
    case 'D':
        return v.isDate() ? xb::dateToDtos(v.j()) : std::string();
    case 'L':
        return v.l() ? "T" : "F";
    default:
        return v.isStr() ? v.s() : std::string();
    }
}
Value storedValue(const xb::FieldDef& f, const std::string& t) {
    switch (f.type) {
    case 'N':
        return Value::num(std::atof(t.c_str()), f.dec);
    case 'D':
        return Value::date(xb::dateFromDtos(t));
    case 'L':
        return Value::logic(t == "T");
    default:
        return Value::str(t);
    }
}

// The current record of the selected table as a line of the kept copy: "R", alias, record and
// each field as name=value.
std::string keptRow(const char* alias) {
    std::string line = std::string("R\t") + alias + "\t" + std::to_string(xb::recNo());
    const std::vector<xb::FieldDef> fields = xb::dbStruct();
    for (size_t i = 0; i < fields.size(); ++i) {
        const xb::FieldDef& f = fields[i];
        const int pos = int(i) + 1;
        line += "\t" + f.name + "=";
        if (f.type == 'C') {
            line += escapeKept(xb::fieldView(pos));  // the stored bytes, read in place
        } else if (f.type == 'N') {
            char b[64];
            std::snprintf(b, sizeof b, "%.*f", f.dec, xb::fieldNumber(pos));
            line += b;
        } else {
            line += escapeKept(storedText(f, xb::fieldGet(pos)));
        }
    }
    return line + "\n";
}

// Syncs the folder that holds host (its names: a file made or renamed there) to the disk.
bool syncFolderOf(const std::filesystem::path& host) {
    const int fd = ::open(host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The check of a kept copy's text: its length and a hash of its bytes, written on its END line,
// so that a copy torn by a power cut, or ending in what an older copy left, is never taken whole.
std::string keptCheck(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char b[64];
    std::snprintf(b, sizeof b, "%zu\t%016llx", text.size(), static_cast<unsigned long long>(h));
    return b;
}
// The text of a kept copy ended with its END line.
std::string endKept(const std::string& text) { return text + "END\t" + keptCheck(text) + "\n"; }

bool writeAllAt(int fd, std::string_view text, off_t at) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::pwrite(fd, text.data() + done, text.size() - done, at + off_t(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

// This node's copy journal in the firm folder ("~" + the node's save mark, "0" on a single
// machine, + ".kej"): the kept copy of the change the node is making, written over the last one.
std::string journalFile() {
    std::string mark = saveMark();
    if (mark == "#") mark = "0";
    return folders::xdi() + "\\~" + mark + ".kej";
}

// Puts the kept copy text into the node's journal and waits for the disk: the journal is
// written over in place, in room given to it once (its size and folder entry synced then), so
// that the sync of each copy writes its bytes alone, with no name or size to commit.
bool journalKept(const std::string& text) {
    const std::filesystem::path host = xb::hostPath(journalFile(), true);
    if (host.empty()) return false;
    const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size < off_t(text.size())) {
        constexpr off_t kRoom = 256 * 1024;
        const off_t room = (off_t(text.size()) / kRoom + 1) * kRoom;
        ok = (::posix_fallocate(fd, 0, room) == 0 || ::ftruncate(fd, room) == 0) && ::fsync(fd) == 0 &&
             syncFolderOf(host);
    }
    ok = ok && writeAllAt(fd, text, 0) && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// While a batch changes bills one after another, the node's journal holds the copies of the
// bills of its slice, written before the slice's first reversal: each bill's own copy then goes
// under its name alone.
bool gBatchCopies = false;

// Marks the node's journal as holding no change (not waited for: a journal whose change ended
// whole is told by its bill's header, which no longer carries the save mark).
void clearJournal() {
    if (gBatchCopies) return;
    const std::filesystem::path host = xb::hostPath(journalFile());
    if (host.empty()) return;
    const int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    (void)writeAllAt(fd, "NONE\n", 0);
    ::close(fd);
}

// Writes a kept copy whole: into the node's journal, on the disk before this returns (so that no
// write of the reversal, which comes after it, reaches the disk before the copy it is undone by:
// a power cut leaves the copy whenever it leaves anything of the reversal), and under its name (a
// passing name renamed over it: a program killed while writing it leaves the copy it had or
// none), which the repair reads first.
bool writeKeptFile(const std::string& dosFile, const std::string& text) {
    const std::filesystem::path host = xb::hostPath(dosFile, true);
    if (host.empty() || (!gBatchCopies && !journalKept(text))) return false;
    const std::string part = host.string() + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool ok = writeAllAt(fd, text, 0);
    if (::close(fd) != 0 || !ok || std::rename(part.c_str(), host.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

std::string keptFile(const std::string& cch, const std::string& key) {
    return folders::xdi() + "\\" + cch + xb::rtrim(key) + ".kep";
}

// The passing name of the kept copy of a new bill that consumes challans, until its key is
// reserved: "~" + this node's save mark ("0" on a single machine) + the first free number.
std::string gPassingCopy;  // the passing copy this node's consumption wrote ("" none)
std::string gPassingText;  // its text, without its END line
std::string freePassingName(const std::string& cch) {
    std::string mark = saveMark();
    if (mark == "#") mark = "0";
    for (int n = 1;; ++n) {
        const std::string name = "~" + mark + std::to_string(n);
        if (!xb::fileExists(keptFile(cch, name))) return name;
    }
}

// The fields of the current record of the selected table (the first one names the row: it must
// still hold its value when the fields are written back) as a line of the kept copy: "F", alias,
// record, then each field as name=value.
std::string keptFields(const char* alias, const std::vector<const char*>& fields) {
    std::string line = std::string("F\t") + alias + "\t" + std::to_string(xb::recNo());
    for (const char* f : fields) {
        const int pos = xb::fieldPos(f);
        if (pos == 0) continue;
        line += std::string("\t") + f + "=" + escapeKept(storedText(xb::fieldInfo(pos), xb::fieldGet(pos)));
    }
    return line + "\n";
}

// What a change moves on rows outside its bills, gathered from the bills kept and the bill in
// hand: the items' last transaction date (with a purchase's purchase accounts, filled when
// blank), the accounts' last transaction date (the party, cash, the spot payment's account, the
// accounts of the vouchers the bills posted), the executed quantities of the orders their lines
// execute and the transit marks of the purchases a sale in transit sold. A credit or debit
// note's mark on its invoice is a row of the bill's own (bpaid) and the invoice's DB_CRAMT is
// counted again from those rows by the repair.
struct OutsideRows {
    std::set<std::string> items, accounts, orders, purchases;
    void line() {  // the current record of a line table (bills, pbills or tbill)
        if (!xb::alltrim(ftext("BIC")).empty()) items.insert(xb::padr(ftext("BIC"), 5));
        if (!xb::alltrim(ftext("OREC1")).empty()) orders.insert(xb::padr(xb::rtrim(ftext("OREC1")), 11));
        for (const char* f : {"SUPL", "BGC"})
            if (xb::fieldPos(f) && !xb::alltrim(ftext(f)).empty()) accounts.insert(xb::padr(ftext(f), 5));
    }
    void account(const std::string& code) {
        if (!xb::alltrim(code).empty()) accounts.insert(xb::padr(xb::alltrim(code), 5));
    }
    void transit(const std::string& d10c) {
        for (size_t at = 0; at + 7 <= d10c.size(); at += 7)
            if (!xb::alltrim(d10c.substr(at, 7)).empty()) purchases.insert(d10c.substr(at, 7));
    }
    // The bill in hand: its work lines and header variables.
    void inHand(bool purchase) {
        if (xb::areaOf("tbill")) {
            areas::Keep keep;
            xb::dbSelectArea(std::string_view("tbill"));
            const int order = xb::indexOrd();
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) line();
            xb::dbSetOrder(order);
        }
        account(vtext(rs::MBSC));
        if (purchase) return;
        account("ACASH");
        account(vtext(rs::EPMT_AC));
        if (rs::MCNAME1.exists()) transit(vtext(rs::MCNAME1));
    }
    // The lines of the copy: each row found, its fields as they stand.
    std::string text(bool purchase) const {
        std::string out;
        areas::Keep keep;
        auto each = [&](const char* alias, const char* order, const std::set<std::string>& keys,
                        const std::vector<const char*>& fields) {
            if (xb::areaOf(alias) == 0) return;
            for (const std::string& k : keys) {
                if (!seekKey(alias, order, k) || xb::deleted()) continue;
                out += keptFields(alias, fields);
            }
        };
        if (purchase)
            each("product", "IIC", items, {"IIC", "LTDT", "SGSTPURCH", "IGSTPURCH"});
        else
            each("product", "IIC", items, {"IIC", "LTDT"});
        each("master", "MCE", accounts, {"MCE", "LTDT"});
        each(purchase ? "order4" : "order", "OEN+OREC1", orders, {"OEN", "OEX", "FLG"});
        if (!purchase) each("pbtemp", "BBN", purchases, {"BBN", "ESALE"});
        return out;
    }
};

// Writes the kept copy of the bill key (header record head; 0: a new bill, whose key is not
// reserved yet and whose copy takes a passing name) with the challans it consumes, then marks
// the header: false, with nothing marked, when the copy could not be written whole. The copy
// holds every row of the firm's tables that those bills own, and what the change moves outside
// them (OutsideRows).
// The text of the kept copy of the bill key (header record head, 0: none yet) and the challans
// it consumes, without its END line; inHand: with what the bill in hand will move.
std::string copyText(const std::string& key, const std::string& cch, uint32_t head,
                     const std::vector<std::string>& challans, bool inHand) {
    areas::Keep keep;
    const bool purchase = purchaseCopy(cch);
    std::string text = "KEPT\t" + (head ? key : std::string()) + "\t" + cch + "\n";
    for (const std::string& c : challans) text += "C\t" + c + "\n";
    OutsideRows outside;
    std::vector<std::pair<std::string, uint32_t>> bills;
    if (head) bills.emplace_back(key, head);
    for (const std::string& c : challans)
        if (seekKey(headerTable(cch), "BBN", c)) bills.emplace_back(c, xb::recNo());
    for (const auto& [bill, rec] : bills) {
        selectKeyed(headerTable(cch), "BBN");
        xb::dbGoTo(rec);
        const std::vector<std::string> vouchers = purchase ? std::vector<std::string>() : saleVouchers(bill);
        outside.account(ftext("BSC"));
        if (!purchase) outside.transit(ftext("D10C"));
        for (const RowSpan& s : saleSpans(bill, cch, vouchers))
            for (uint32_t r : spanRecords(s)) {
                xb::dbSelectArea(std::string_view(s.alias));
                xb::dbGoTo(r);
                text += keptRow(s.alias);
                const std::string_view alias = s.alias;
                if (alias == "bills" || alias == "pbills") outside.line();
                if (alias == "trans") outside.account(ftext("TCE"));
            }
    }
    if (inHand) outside.inHand(purchase);
    return text + outside.text(purchase);
}

bool keepSavedCopy(const std::string& key, const std::string& cch, uint32_t head,
                   const std::vector<std::string>& challans = {}) {
    const std::string text = copyText(key, cch, head, challans, true);
    const std::string name = head ? key : freePassingName(cch);
    if (!writeKeptFile(keptFile(cch, name), endKept(text))) return false;
    if (!head) {
        gPassingCopy = name;
        gPassingText = text;
        return true;
    }
    areas::Keep keep;
    selectKeyed(headerTable(cch), "BBN");
    xb::dbGoTo(head);
    RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(saveMark()));
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();
    return true;
}

// The passing copy of a new bill whose key is now reserved takes the key's name: from here its
// repair gives the challans back only while the bill's header still carries its save mark.
void nameKeptCopy(const std::string& key, const std::string& cch) {
    if (gPassingCopy.empty()) return;
    const std::filesystem::path from = xb::hostPath(keptFile(cch, gPassingCopy));
    const std::filesystem::path to = xb::hostPath(keptFile(cch, key), true);
    if (!from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0) {
        // The journal names the key too before the save goes on.
        const size_t eol = gPassingText.find('\n');
        if (eol != std::string::npos)
            journalKept(endKept("KEPT\t" + xb::padr(key, 7) + "\t" + cch + "\n" + gPassingText.substr(eol + 1)));
        gPassingCopy.clear();
    }
}

void dropSavedCopy(const std::string& key, const std::string& cch) {
    const std::filesystem::path host = xb::hostPath(keptFile(cch, key));
    if (!host.empty()) ::unlink(host.c_str());
}
// The save of a change ended whole: the passing copy of its consumption, left when its renaming
// failed, goes, and the node's journal holds no change.
void endOfChange(const std::string& cch) {
    if (!gPassingCopy.empty()) dropSavedCopy(gPassingCopy, cch);
    gPassingCopy.clear();
    clearJournal();
}

}  // namespace

void keepBatchCopies(const std::vector<uint32_t>& heads, bool purchase) {
    gBatchCopies = false;
    const std::string cch = purchase ? std::string("x") : (rs::CCH.text().empty() ? std::string("s") : rs::CCH.text());
    std::string text = "BATCH\n";
    {
        areas::Keep keep;
        for (uint32_t head : heads) {
            selectKeyed(headerTable(cch), "BBN");
            xb::dbGoTo(head);
            if (xb::eof() || xb::deleted()) continue;
            text += endKept(copyText(ftext("BBN"), cch, head, {}, false));
        }
    }
    // Without the journal each bill's copy is synced on its own, as a single change's is.
    gBatchCopies = journalKept(endKept(text));
}

void endBatchCopies() {
    gBatchCopies = false;
    clearJournal();
}

std::vector<std::string> challanLotOwners() {
    std::vector<std::string> out;
    const std::string self = xb::padr(rs::SBBN.text(), 7);
    const std::vector<uint32_t> records = listedLineRecords();
    if (records.empty() || listedBillKeys().empty()) return out;
    areas::Keep keep;
    if (!keep.select("bills")) return out;
    for (uint32_t r : records) {
        xb::dbGoTo(r);
        if (!xb::eof() && !xb::deleted() && ftext("BBN") != self) out.push_back("q" + ftext("BBN") + ftext("ENT"));
    }
    return out;
}

bool ETBILL(std::optional<double> keptTotal) {
    xb::DeferredSync sync;  // one disk sync for the whole bill
    areas::Keep keep;
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    if (const std::string why = billRefusal(); !why.empty()) {
        messageLine(why);
        // A bill reversed for this save keeps its saved copy and its mark: the next start asks for
        // the rebuild, which puts it back as it was.
        // So does a new bill whose challans were consumed: the rebuild gives them back.
        if ((rs::FONCE.number() > 0 && xb::fileExists(keptFile(cch, xb::padr(rs::SBBN.text(), 7)))) ||
            !gPassingCopy.empty()) {
            gPassingCopy.clear();
            markRebuildNeeded();
        }
        return false;
    }
    const std::string oldKey = xb::padr(rs::SBBN.text(), 7);
    const std::string date = vtext(rs::MBDE);
    const std::string series = xb::padr(vtext(rs::MBTI), 1);
    std::string mbce = vtext(rs::MBCE), mbce1 = vtext(rs::MBCE1);
    if (mbce == "2") {  // pending: stored as a credit bill of BCE1 "1"
        mbce = "0";
        mbce1 = "1";
    }
    const bool pending = mbce1 == "1";
    const bool cash = mbce == "1";
    if (cash) rs::MBTE.set(Value::str("0"));
    const std::string party = xb::padr(vtext(rs::MBSC), 5);
    const std::string poster = cash ? std::string("ACASH") : party;
    const bool acts = xb::alltrim(rs::P_ACTS.text()) != "1";
    const std::string doctype = vtext(rs::MDOCTYPE), reason = vtext(rs::MREASON);

    // Key and number: a new bill, or an edit that holds no header row.
    uint32_t head = static_cast<uint32_t>(rs::FONCE.number());
    std::string key;
    double number = rs::MBNK.number();
    if (head == 0) {
        head = reserveKey(kSaleKeys, series, date, number, key);
        nameKeptCopy(key, cch);  // the copy of the challans this new bill consumes
    } else {
        markHeld(kSaleKeys, head, key, number);
    }
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(head));
    rs::MBNK.set(Value::num(number));

    PostingBatch batch;  // the bill's postings, each row of the totals written once
    Poster post{false, date};
    const std::string gkind = headKind(doctype, reason);
    double partyDebit = 0;  // the party's side of the lines and rows, posted once

    // Lines.
    const std::vector<uint32_t> lines = workLines();
    double bEnt = highestLine(lines, rs::B_ENT.exists() ? rs::B_ENT.number() : 0);
    double total = 0, qtyTotal = 0, formsAmount = 0;
    std::string runLetter;
    struct Form {
        double fba = 0, fba1 = 0;
        std::string product;
    } form;
    auto writeForm = [&](const std::string& letter) {
        if (letter.empty() || letter == "0" || letter == " " || pending || !acts || vtext(rs::MVLX1) == "#") return;
        areas::Keep k2;
        selectKeyed("forms", "FBN");
        FILELOCK();
        const std::string fkey = key + letter + "0";
        if (!xb::dbSeek(Value::str(fkey), 0)) GHOST2();
        xb::fieldPut("FPC", Value::str(party));
        xb::fieldPut("FBN", Value::str(key));
        xb::fieldPut("FFT", Value::str(letter));
        xb::fieldPut("FAN", Value::str("0"));
        xb::fieldPut("FBA", Value::num(form.fba, 2));
        xb::fieldPut("FOA", Value::num(form.fba, 2));
        xb::fieldPut("FBA1", Value::num(form.fba1, 2));
        xb::fieldPut("FBD", Value::str(date));
        xb::fieldPut("FMD", Value::str("1"));
        xb::fieldPut("PNAME", Value::str(accountField(party, "MNE")));
        xb::fieldPut("FBP", Value::str(form.product));
        xb::dbCommit();
        UN_LOCK();
        formsAmount = form.fba;
    };
    for (uint32_t r : lines) {
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbGoTo(r);
        const std::string ent = numberLine(bEnt);
        const std::string item = ftext("BIC"), goods = ftext("BGC");
        const double bat = fnum("BAT"), bax = fnum("BAX"), bax1 = fnum("BAX1");
        const double qty = saleStockQuantity();
        std::string chld = ftextRtrim("CHLD");
        if (chld.empty() || chld > date) chld = date;
        if (rs::MVL0.text() == "G" || fnum("CHLN") == 0) chld = date;
        std::string stock = ftext("STOCK");
        std::string lot, pbase, productName;
        {
            areas::Keep k2;
            if (seekKey("product", "IIC", item)) {
                lot = ftext("LOTDTL");
                pbase = ftext("PBASE");
                productName = ftextRtrim("IIN");
                if (ftextRtrim("LTDT") < date) {
                    RECLOCK();
                    xb::fieldPut("LTDT", Value::str(date));
                    xb::dbCommit();
                    UN_LOCK();
                    billRowWritten();
                }
            }
        }
        if (xb::rtrim(stock).empty()) stock = vtext(rs::MSTOCK);
        if (lot == "2" || pbase == "3") stock = "1";
        const std::string letter = formLetter(ftext("BOD"), goods);
        if (letter != runLetter) {
            if (!runLetter.empty()) writeForm(runLetter);
            runLetter = letter;
            form = Form{};
            form.product = productName;
        }
        form.fba += bat;
        form.fba1 += round2(bat * fnum("BIL") / 100);

        // The bills row.
        {
            startLineRow("bills", key, ent, date, party, series, stock);
            xb::fieldPut("BCE1", Value::str(mbce1));
            xb::fieldPut("GSTBASE", Value::num(fnum("TAXB") + bat, 2));
            xb::fieldPut("CHLD", Value::str(chld));
            for (const char* f : {"LOADING", "SENDER", "CONSIG"})
                if (ftextRtrim(f).empty()) putFromVar(f);
            xb::dbCommit();
            UN_LOCK();
            billRowWritten();
        }
        if (!pending) {
            const std::string kind = lineKind(ftextOf("tbill", "PTYPE"), goods);
            postSaleGoods(post, kind, goods, bat, party);
            post.trade(kind, ftextOf("tbill", "BTC"), bax);
            post.trade(kind, ftextOf("tbill", "BTC1"), bax1);
            partyDebit += bat + bax + bax1;
        }
        if (stock == "0" || xb::rtrim(stock).empty()) {
            rs::GOD_S.setPublic(Value::str(rs::I_GOD.text() == "Y" ? ftextOf("tbill", "BED") : std::string()));
            post.item(item, goods, chld, -qty, -bat, -fnumOf("tbill", "EXQT"));
            if (lot == "1" || lot == "3")
                postLots("q" + key + ent, r, party, ftextOf("tbill", "OREC1"), rs::GOD_S.text(), goods, chld);
        }
        executeOrder(ftextOf("tbill", "OREC1"), fnumOf("tbill", "BQY"));
        total += bat + bax + bax1;
        qtyTotal += fnumOf("tbill", "BQY");
    }
    if (!runLetter.empty()) writeForm(runLetter);
    rs::B_ENT.setPublic(Value::num(bEnt));

    // nara1: challans, text, bottom rows.
    const std::string nkey = cch + key;
    for (int i = 1; i <= 3; ++i) {
        const double chn = vnum("MBCN" + std::to_string(i));
        if (chn == 0) continue;
        const std::string cdate = vtext("MBCH" + std::to_string(i));
        newNara1Row();
        xb::fieldPut("BBN", Value::str(nkey));
        xb::fieldPut("BDC", Value::str("99"));
        xb::fieldPut("SUBT", Value::str(std::to_string(i)));
        xb::fieldPut("BGC", Value::str(cdate.size() >= 8 ? cdate.substr(2, 6) : cdate));
        xb::fieldPut("BGC0", Value::str(xb::left(cdate, 2)));
        xb::fieldPut("BOA", Value::str(xb::padr(std::to_string(static_cast<long>(1000000 + chn)), 7)));
        xb::dbCommit();
        UN_LOCK();
    }
    const std::string text = xb::rtrim(vtext(rs::MBON));
    for (size_t at = 0, seq = 2; at < text.size() && seq <= 9; at += 18, ++seq) {
        const std::string piece = text.substr(at, 18);
        newNara1Row();
        xb::fieldPut("BBN", Value::str(nkey));
        xb::fieldPut("BDC", Value::str("98"));
        xb::fieldPut("SUBT", Value::str(std::to_string(seq)));
        xb::fieldPut("BGC", Value::str(xb::left(piece, 6)));
        xb::fieldPut("BOA", Value::str(piece.size() > 6 ? piece.substr(6) : std::string()));
        xb::dbCommit();
        UN_LOCK();
    }
    {
        for (uint32_t r : bottomWorkRows("3", cch + oldKey, nkey)) {
            xb::dbSelectArea(std::string_view("nara3"));
            xb::dbGoTo(r);
            const std::string bdc = ftext("BDC"), boa = ftext("BOA"), chargx = ftext("CHARGX");
            const double amount = fnum("BNET");
            newNara1Row();
            copyFields("nara3");
            xb::dbCommit();
            UN_LOCK();
            billRowWritten();
            if (const std::string slot = gstSlot(bdc, date); !slot.empty() && amount != 0)
                post.account("8", party, amount, slot);
            if (countedSaving(boa, chargx)) {
                total += amount;
                if (amount != 0 && !pending) {
                    post.trade(gkind, headAccount(bdc), amount);
                    partyDebit += amount;
                }
            }
        }
    }

    post.account("0", poster, -round2(partyDebit));

    // Header.
    double ro = 0;
    total = round2(total);
    if (!pending && saleRoundsOff()) {
        ro = saleRoundOff(total);
        total = round2(total + ro);
    }
    if (keptTotal && !pending) {
        ro = round2(ro + *keptTotal - total);
        total = round2(*keptTotal);
    }
    if (total <= 0 || vtext(rs::MEPMTFLAG) == "1") rs::MBTE.set(Value::str("0"));
    selectKeyed("btemp", "BBN");
    xb::dbGoTo(head);
    RECLOCK();
    for (const char* f : kHeaderFields) putFromVar(f);
    if (vtext(rs::MVLX1) != "#")
        for (const char* f : kTransportFields) putFromVar(f);
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("BNK", Value::num(number));
    xb::fieldPut("BDE", Value::str(date));
    xb::fieldPut("BCE", Value::str(mbce));
    xb::fieldPut("BCE1", Value::str(mbce1));
    xb::fieldPut("BTOT", Value::num(total, 2));
    xb::fieldPut("EFLAG", Value::str(vtext(rs::DEFLAG)));
    xb::fieldPut("CFAMT", Value::num(formsAmount, 2));
    xb::fieldPut("CFAMT1", Value::num(6));
    xb::fieldPut("QYTOT", Value::num(qtyTotal, 3));
    if (rs::MCNAME1.exists()) xb::fieldPut("D10C", Value::str(vtext(rs::MCNAME1)));
    xb::fieldPut("D10Q", Value::str(vtext(rs::MBON)));
    if (rs::MD14.exists()) xb::fieldPut("BSC1", Value::str(vtext(rs::MD14)));
    xb::fieldPut("ACTS", Value::str(rs::P_ACTS.text()));
    if (vtext(rs::MBTE) == "2") xb::fieldPut("BTOT1", Value::num(total, 2));
    P_UPDT();
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();

    // Party, round-off, spot payment.
    moveBalance(poster, -total, date);
    if (ro != 0) {
        post.trade(gkind, "EZ100", ro);
        post.account("0", poster, -ro);
    }
    batch.post();
    if (vtext(rs::MEPMTFLAG) == "1") {
        selectKeyed("btemp", "BBN");
        xb::dbGoTo(head);
        std::string account = xb::rtrim(vtext(rs::EPMT_AC));
        EPMTADD(account.empty() ? std::string("ACASH") : account, rs::XCW.text());
    }

    // A credit note marks its invoice; a sale in transit marks the purchases it sold.
    if (doctype == "1" && !xb::alltrim(vtext(rs::MREF_INV)).empty()) {
        std::string invoice = vtext(rs::MREF_INV);
        selectKeyed("btemp", "BBN");
        xb::dbGoTo(head);  // the note marks from its own header
        SETDBCRFLG("C", invoice, false);
        billRowWritten();
    }
    if (inTransit(vtext(rs::MD12))) markTransit(vtext(rs::MCNAME1), key, nullptr);
    if (vtext(rs::MSALER) == "2" && consignmentBusiness()) {
        // The header says the voucher is begun before the voucher moves anything: a save stopped
        // inside the posting, or before the header names the voucher, leaves the mark to the
        // removal of the bill.
        putConsignment(head, kConsignmentBegun);
        putConsignment(head, postConsignment(key, date, series, number));
    }

    saveBusinessFields(head);
    // The purchase bills and lines copied into this sale.
    markCopied("pbtemp", "pbills", rs::R_FBBN.value(), rs::R_ITEMR.value(), "#");

    // The bill is whole: the save mark goes, then the saved copy an edit kept.
    clearSaveMark("btemp", head);
    dropSavedCopy(key, cch);
    endOfChange(cch);
    return true;
}

void ERBILL(bool cancel, std::string* voucher) {
    xb::DeferredSync sync;
    areas::Keep keep;
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const std::string current = xb::padr(rs::SBBN.text(), 7);
    const std::vector<std::string> keys = listedBillKeys();
    const std::vector<uint32_t> only = listedLineRecords();
    const std::string savedActs = rs::P_ACTS.text();

    if (!cancel) {
        // A bill reversed to be saved again, and the challans the save consumes (the other bills
        // listed, given up here), keep their saved copy until the new save is whole; a new bill's
        // copy holds the challans alone. A bill given up leaves no copy to put back.
        uint32_t own = 0;
        std::vector<std::string> challans;
        for (const std::string& key : keys) {
            if (!seekKey("btemp", "BBN", key)) continue;
            if (key != current) {
                challans.push_back(key);
                continue;
            }
            own = xb::recNo();
            selectKeyed("bills", "BBN+ENT");
            for (xb::dbSeek(Value::str(key), 0); own && !xb::eof() && ftext("BBN") == key; xb::dbSkip())
                if (!only.empty() && std::find(only.begin(), only.end(), xb::recNo()) == only.end()) own = 0;
        }
        if (own || !challans.empty()) keepSavedCopy(current, cch, own, challans);
    }

    for (const std::string& key : keys) {
        // Another bill than the one in hand is always given up whole.
        const bool cancelThis = cancel || key != current;
        if (!seekKey("btemp", "BBN", key)) continue;
        const uint32_t head = xb::recNo();
        const std::string party = ftext("BSC");
        const std::string poster = ftext("BCE") == "1" ? std::string("ACASH") : party;
        const double oldTotal = fnum("BTOT");
        const std::string doctype = ftext("DOCTYPE");
        const bool spot = ftext("EPMTFLAG") == "1";
        const std::string d10c = ftext("D10C"), d12 = ftext("D12"), refInv = ftext("REF_INV");
        const std::string consignment = consignmentBusiness() ? ftextRtrim("LTVR") : std::string();
        if (voucher) *voucher = consignment;
        rs::P_ACTS.setPublic(Value::str(ftext("ACTS")));

        std::vector<uint32_t> lines;
        int all = 0;
        selectKeyed("bills", "BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            ++all;
            if (only.empty() || std::find(only.begin(), only.end(), xb::recNo()) != only.end())
                lines.push_back(xb::recNo());
        }
        const bool whole = static_cast<int>(lines.size()) == all;
        if (cancelThis) dropSavedCopy(key, cch);
        // The postings go first, then the rows.
        const LinesPosted taken = postSavedSale(head, lines, whole, true);
        for (uint32_t r : lines) {
            selectKeyed("bills", "BBN+ENT");
            xb::dbGoTo(r);
            // The order gets back what the line executed.
            executeOrder(ftext("OREC1"), -fnum("BQY"));
            selectKeyed("bills", "BBN+ENT");
            xb::dbGoTo(r);
            const std::string goods = ftext("BGC"), ent = ftext("ENT"), stock = ftext("STOCK");
            const std::string letter = formLetter(ftext("BOD"), goods);
            if (stock == "0" || xb::rtrim(stock).empty())
                removeLots("q" + key + ent);
            else if (accountField(goods, "COSTC") == "1")
                REVCOST("S" + key + ent);
            if (whole && !letter.empty() && letter != "0" && letter != " ") {
                areas::Keep k2;
                if (seekKey("forms", "FBN", key + letter + "0")) giveUpRow("FBN", kZeroKey);
            }
            selectKeyed("bills", "BBN+ENT");
            xb::dbGoTo(r);
            giveUpRow("BBN", kZeroKey);
        }
        if (!whole) {
            // Part of the bill was taken: its other lines, bottom rows and header stay; the
            // header's totals lose what was taken.
            selectKeyed("btemp", "BBN");
            xb::dbGoTo(head);
            RECLOCK();
            xb::fieldPut("BTOT", Value::num(round2(fnum("BTOT") - taken.amount), 2));
            xb::fieldPut("QYTOT", Value::num(fnum("QYTOT") - taken.qty, 3));
            xb::dbCommit();
            UN_LOCK();
            moveBalance(poster, taken.amount, {});
            continue;
        }

        // Bottom rows, challan and text rows.
        const std::string nkey = cch + key;
        std::vector<uint32_t> rows;
        selectKeyed("nara1", "BBN+BDC");
        for (xb::dbSeek(Value::str(nkey), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip())
            rows.push_back(xb::recNo());
        for (uint32_t r : rows) {
            xb::dbGoTo(r);
            giveUpRow("BBN", "00000000");
        }
        if (spot) EPMTDEL(cancelThis, key);
        moveBalance(poster, oldTotal, {});
        // The consignment voucher goes with the bill's lines.
        if (!consignment.empty() && consignment[0] == 'T' && consignment != kConsignmentBegun)
            RTRANS(consignment, true);
        // The purchases this sale sold in transit may be sold in transit again.
        if (inTransit(d12)) markTransit(d10c, std::string(7, ' '), &key);
        if (cancelThis) {
            selectKeyed("btemp", "BBN");
            xb::dbGoTo(head);
            if (doctype == "1" && !xb::alltrim(refInv).empty()) {
                std::string invoice = refInv;
                SETDBCRFLG("C", invoice, true);
                billRowWritten();
                selectKeyed("btemp", "BBN");
                xb::dbGoTo(head);
            }
            giveUpRow("BBN", kZeroKey);
            if (key == current) rs::FONCE.set(Value::num(0));
        }
    }
    rs::P_ACTS.setPublic(Value::str(savedActs));
}

namespace {

// The purchase header fields taken from the variables of the same name.
const char* const kPurchaseHeaderFields[] = {
    "BSC",     "BCE",      "BTE",     "BNK",    "BNK1",   "BNK2",    "STOCK",    "BWT",     "Q1",       "Q2",
    "Q3",      "Q4",       "Q5",      "Q6",     "Q7",     "Q8",      "Q9",       "Q10",     "Q11",      "Q12",
    "Q13",     "Q14",      "Q15",     "Q16",    "CNAME",  "BCE1",    "B18C",     "STIME",   "SECTION7", "PURTYPE",
    "REF_INV", "DB_CRAMT", "DOCTYPE", "REASON", "REF_DT", "REVERSE", "PDOCTYPE", "PSTATE",  "TCSAMT",   "TCSRATE",
    "TDSAMT",  "TDSRATE",  "TDSINV",  "DOCT",   "DOCNO",  "DOCDT",   "DOCPY",    "PORTCODE"};

// The trade kind of a purchase line: "4" only for line type "0", else "3".
std::string purchaseKind(const std::string& ptype) { return ptype == "0" ? "4" : "3"; }

// The forms row of a purchase's "6" bottom row (key bill key + letter + "1").
void purchaseForm(const std::string& key, const std::string& party, const std::string& supplierDate) {
    const std::string letter = ftext("BDC").substr(1, 1);
    const double amount = std::atof(xb::alltrim(ftext("BOA")).c_str());
    const bool received = ftext("BVL") == "1";
    const std::string fbp = ftext("FCORR") + ftext("BSC"), ffd = ftext("BDE"), bgc = ftext("BGC");
    const double bnet = fnum("BNET");
    if (letter.empty() || letter == "0" || letter == " ") return;
    areas::Keep keep;
    selectKeyed("forms", "FBN");
    FILELOCK();
    if (!xb::dbSeek(Value::str(key + letter + "1"), 0)) GHOST2();
    xb::fieldPut("FPC", Value::str(party));
    xb::fieldPut("FBN", Value::str(key));
    xb::fieldPut("FFT", Value::str(letter));
    xb::fieldPut("FAN", Value::str("1"));
    xb::fieldPut("FBA", Value::num(amount, 2));
    xb::fieldPut("FOA", Value::num(amount, 2));
    xb::fieldPut("FBD", Value::str(supplierDate));
    xb::fieldPut("FMD", Value::str(received ? "0" : "1"));
    if (received) {
        xb::fieldPut("FBP", Value::str(fbp));
        xb::fieldPut("FFD", Value::str(ffd));
        xb::fieldPut("FFN", Value::str(std::to_string(static_cast<long>(bnet))));
        xb::fieldPut("BOOKN", Value::str(bgc));
    }
    xb::dbCommit();
    UN_LOCK();
}

// Posts the saved purchase of header record head as its saving posted it, forward, or reversed
// with back: lines, "2" bottom rows and the supplier's credit. only: just these line records (a
// challan's lines taken into a bill), without the bottom rows and the supplier.
void postSavedPurchase(uint32_t head, bool back, const std::vector<uint32_t>* only = nullptr) {
    areas::Keep keep;
    selectKeyed("pbtemp", "BBN");
    xb::dbGoTo(head);
    const std::string key = ftext("BBN"), party = ftext("BSC"), date = ftextRtrim("BDE");
    const double total = fnum("BTOT");
    const bool challan = ftext("BCE1") == "1";
    const std::string savedActs = rs::P_ACTS.text();
    rs::P_ACTS.setPublic(Value::str(ftext("ACTS")));
    PostingBatch batch;
    Poster post{back, date, !challan};
    std::vector<uint32_t> lines;
    double parts = 0;  // the lines and counted rows
    selectKeyed("pbills", "BBN+ENT");
    if (only)
        lines = *only;
    else
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
            lines.push_back(xb::recNo());
    for (uint32_t r : lines) {
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        const std::string item = ftext("BIC"), goods = ftext("BGC"), stock = ftext("STOCK"), bed = ftext("BED");
        const std::string kindType = ftext("PTYPE");
        const double bat = fnum("BAT"), qty = fnum("BQY") + fnum("FREE"), exqt = fnum("EXQT");
        post.trade(purchaseKind(kindType), goods, -bat);
        parts += bat;
        if (stock == "0" || xb::rtrim(stock).empty()) {
            rs::GOD_S.setPublic(Value::str(rs::I_GOD.text() == "Y" ? bed : std::string()));
            post.item(item, goods, date, qty, bat, exqt);
        }
    }
    const std::string nkey = "x" + key;
    std::vector<uint32_t> rows;
    selectKeyed("nara1", "BBN+BDC");
    for (xb::dbSeek(Value::str(nkey), 0); !only && !xb::eof() && ftext("BBN") == nkey; xb::dbSkip())
        if (ftext("BDC").compare(0, 1, "2") == 0) rows.push_back(xb::recNo());
    for (uint32_t r : rows) {
        selectKeyed("nara1", "BBN+BDC");
        xb::dbGoTo(r);
        const std::string bdc = ftext("BDC"), boa = ftext("BOA"), chargx = ftext("CHARGX");
        const double amount = fnum("BNET");
        if (const std::string slot = gstSlot(bdc, date); !slot.empty() && amount != 0)
            post.account("6", party, amount, slot);
        if ((countedSaving(boa, chargx, '2') || countedSaving(boa, chargx, '4')) && amount != 0) {
            post.trade("3", headAccount(bdc), -amount);
            parts += amount;
        }
    }
    // The difference a recalculation kept as the bill's round-off (a header without lines has none).
    if (!only) {
        if (const double ro = round2(total - round2(parts)); ro != 0 && !lines.empty()) post.trade("3", "EZ100", -ro);
        post.account("0", party, total);
    }
    batch.post();
    rs::P_ACTS.setPublic(Value::str(savedActs));
}

}  // namespace

bool PNTBILL(std::optional<double> keptTotal) {
    xb::DeferredSync sync;
    areas::Keep keep;
    if (const std::string why = billRefusal(true); !why.empty()) {
        messageLine(why);
        // A purchase reversed for this save keeps its saved copy and its mark: the next start asks
        // for the rebuild, which puts it back as it was.
        // So does a new purchase whose challans were consumed: the rebuild gives them back.
        if ((rs::FONCE.number() > 0 && xb::fileExists(keptFile("x", xb::padr(rs::SBBN.text(), 7)))) ||
            !gPassingCopy.empty()) {
            gPassingCopy.clear();
            markRebuildNeeded();
        }
        return false;
    }
    const std::string oldKey = xb::padr(rs::SBBN.text(), 7);
    const std::string date = vtext(rs::MBDE);
    const std::string series = xb::padr(vtext(rs::MVTYPE), 1);
    const std::string party = xb::padr(vtext(rs::MBSC), 5);
    const bool acts = xb::alltrim(rs::P_ACTS.text()) != "1";
    uint32_t head = static_cast<uint32_t>(rs::FONCE.number());
    std::string key;
    double number = rs::MVNO.number();
    if (head == 0) {
        head = reserveKey(kPurchaseKeys, series, date, number, key);
        nameKeptCopy(key, "x");  // the copy of the challans this new purchase consumes
    } else {
        markHeld(kPurchaseKeys, head, key, number);
    }
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(head));
    rs::MVNO.set(Value::num(number));
    // A challan (payment "2") is kept as a credit bill pending: stock in, nothing to the accounts.
    const bool challan = vtext(rs::MBCE) == "2" || vtext(rs::MBCE1) == "1";
    if (challan) {
        rs::MBCE.setPublic(Value::str("0"));
        rs::MBCE1.setPublic(Value::str("1"));
    }
    PostingBatch batch;  // the bill's postings, each row of the totals written once
    Poster post{false, date, !challan};

    // Lines: goods debited, stock in.
    double total = 0, qtyTotal = 0;
    const std::vector<uint32_t> lines = workLines();
    double bEnt = highestLine(lines, 0);
    for (uint32_t r : lines) {
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbGoTo(r);
        const std::string ent = numberLine(bEnt);
        const std::string item = ftext("BIC"), goods = ftext("BGC"), ptype = ftext("PTYPE");
        const double bat = fnum("BAT"), qty = fnum("BQY") + fnum("FREE");
        std::string stock = ftext("STOCK"), lot;
        if (xb::rtrim(stock).empty()) stock = vtext(rs::MSTOCK);
        {
            areas::Keep k2;
            if (seekKey("product", "IIC", item)) {
                lot = ftext("LOTDTL");
                RECLOCK();
                if (ftextRtrim("LTDT") < date) xb::fieldPut("LTDT", Value::str(date));
                for (const char* f : {"SGSTPURCH", "IGSTPURCH"})
                    if (ftextRtrim(f).empty()) xb::fieldPut(f, Value::str(goods));
                xb::dbCommit();
                UN_LOCK();
                billRowWritten();
            }
        }
        // The edition "K" engine takes no freed record for a purchase line.
        startLineRow("pbills", key, ent, date, party, series, stock, !KEngineRun::running());
        xb::fieldPut("BBH", Value::str(xb::left(ftextOf("tbill", "BBH"), 15)));
        xb::dbCommit();
        UN_LOCK();
        post.trade(purchaseKind(ptype), goods, -bat);
        if (stock == "0" || xb::rtrim(stock).empty()) {
            rs::GOD_S.setPublic(Value::str(rs::I_GOD.text() == "Y" ? ftextOf("tbill", "BED") : std::string()));
            post.item(item, goods, date, qty, bat, fnumOf("tbill", "EXQT"));
            if (lot == "1" || lot == "3")
                postLots("p" + key + ent, r, party, ftextOf("tbill", "OREC1"), rs::GOD_S.text(), goods, date);
        } else if (accountField(goods, "COSTC") == "1") {
            postCostShares("P" + key + ent, r);
        }
        executeOrder(ftextOf("tbill", "OREC1"), fnumOf("tbill", "BQY"), "order4");
        total += bat;
        qtyTotal += fnumOf("tbill", "BQY");
    }

    // Bottom rows: "2" rows post, "6" rows are the tax forms.
    const std::string nkey = "x" + key;
    {
        for (uint32_t r : bottomWorkRows("26", "x" + oldKey, nkey)) {
            xb::dbSelectArea(std::string_view("nara3"));
            xb::dbGoTo(r);
            const std::string bdc = ftext("BDC"), boa = ftext("BOA"), chargx = ftext("CHARGX");
            const double amount = fnum("BNET");
            if (bdc[0] == '6' && acts) purchaseForm(key, party, vtext(rs::MBNK1));
            newNara1Row();
            copyFields("nara3");
            xb::dbCommit();
            UN_LOCK();
            billRowWritten();
            if (bdc[0] != '2') continue;
            if (const std::string slot = gstSlot(bdc, date); !slot.empty() && amount != 0)
                post.account("6", party, amount, slot);
            if ((countedSaving(boa, chargx, '2') || countedSaving(boa, chargx, '4')) && amount != 0) {
                post.trade("3", headAccount(bdc), -amount);
                total += amount;
            }
        }
    }
    total = round2(total);
    if (keptTotal && !challan) {
        // The difference from the total kept is the bill's round-off.
        if (const double ro = round2(*keptTotal - total); ro != 0) post.trade("3", "EZ100", -ro);
        total = round2(*keptTotal);
    }
    post.account("0", party, total);  // the supplier is credited once with the bill

    // The header is whole before the postings reach the totals (as a sale's is): a removal of the
    // purchase, if its save is stopped, takes back what the header says the bill posted.
    selectKeyed("pbtemp", "BBN");
    xb::dbGoTo(head);
    RECLOCK();
    for (const char* f : kPurchaseHeaderFields) putFromVar(f);
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("VNO", Value::num(number));
    xb::fieldPut("VTYPE", Value::str(series));
    xb::fieldPut("BDE", Value::str(date));
    xb::fieldPut("BTOT", Value::num(total, 2));
    xb::fieldPut("EFLAG", Value::str(vtext(rs::DEFLAG)));
    xb::fieldPut("QYTOT", Value::num(qtyTotal, 3));
    xb::fieldPut("ACTS", Value::str(rs::P_ACTS.text()));
    const std::string mvlx = xb::left(rs::MVLX.text(), 1);
    if (mvlx == "d" || mvlx == "f") putFromVar("BSC1");
    P_UPDT();
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();
    batch.post();
    if (!challan) moveBalance(party, total, date);
    if (vtext(rs::MDOCTYPE) == "2" && !xb::alltrim(vtext(rs::MREF_INV)).empty()) {
        std::string invoice = vtext(rs::MREF_INV);
        selectKeyed("pbtemp", "BBN");
        xb::dbGoTo(head);
        SETDBCRFLG("D", invoice, false);
        billRowWritten();
    }
    {
        // The sales bills and lines copied into this purchase.
        const areas::OpenIfNeeded copiedHeads("btemp", "bbn1"), copiedLines("bills", "bbn");
        markCopied("btemp", "bills", rs::R_FBBN.value(), rs::R_ITEMR.value(), "*");
    }
    xb::dbSelectArea(std::string_view("nara3"));
    xb::dbZap();
    clearSaveMark("pbtemp", head);
    dropSavedCopy(key, "x");
    endOfChange("x");
    return true;
}

namespace {

// Gives up the purchase line rows of records lines (their lot or cost-centre rows first).
void giveUpPurchaseLines(const std::string& key, const std::vector<uint32_t>& lines) {
    for (uint32_t r : lines) {
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        executeOrder(ftext("OREC1"), -fnum("BQY"), "order4");
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        if (const std::string stock = ftext("STOCK"); stock == "0" || xb::rtrim(stock).empty())
            removeLots("p" + key + ftext("ENT"));
        else if (accountField(ftext("BGC"), "COSTC") == "1")
            REVCOST("P" + key + ftext("ENT"));
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        giveUpRow("BBN", kZeroKey);
    }
}

// Reverses the saved purchase key: lines, bottom rows, forms rows, the supplier's credit and MCB;
// cancel gives up its header too. False when there is no such purchase.
bool reversePurchase(const std::string& key, bool cancel) {
    if (!seekKey("pbtemp", "BBN", key)) return false;
    const uint32_t head = xb::recNo();
    const std::string party = ftext("BSC");
    const double oldTotal = fnum("BTOT");
    const bool challan = ftext("BCE1") == "1";
    const std::string doctype = ftext("DOCTYPE"), refInv = ftext("REF_INV");
    const std::string savedActs = rs::P_ACTS.text();
    rs::P_ACTS.setPublic(Value::str(ftext("ACTS")));
    // A purchase reversed to be saved again keeps its saved copy until the new save is whole.
    if (cancel)
        dropSavedCopy(key, "x");
    else
        keepSavedCopy(key, "x", head);
    // The postings go first, then the rows.
    postSavedPurchase(head, true);
    std::vector<uint32_t> lines;
    selectKeyed("pbills", "BBN+ENT");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) lines.push_back(xb::recNo());
    giveUpPurchaseLines(key, lines);
    const std::string nkey = "x" + key;
    std::vector<uint32_t> rows;
    selectKeyed("nara1", "BBN+BDC");
    for (xb::dbSeek(Value::str(nkey), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip()) rows.push_back(xb::recNo());
    for (uint32_t r : rows) {
        xb::dbGoTo(r);
        giveUpRow("BBN", "00000000");
    }
    {
        selectKeyed("forms", "FBN");
        std::vector<uint32_t> forms;
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("FBN") == key; xb::dbSkip())
            if (ftext("FAN") == "1") forms.push_back(xb::recNo());
        for (uint32_t r : forms) {
            xb::dbGoTo(r);
            giveUpRow("FBN", kZeroKey);
        }
    }
    if (!challan) moveBalance(party, -oldTotal, {});
    selectKeyed("pbtemp", "BBN");
    xb::dbGoTo(head);
    if (doctype == "2" && !xb::alltrim(refInv).empty()) {
        std::string invoice = refInv;
        SETDBCRFLG("D", invoice, true);
        billRowWritten();
        selectKeyed("pbtemp", "BBN");
        xb::dbGoTo(head);
    }
    if (cancel) giveUpRow("BBN", kZeroKey);
    rs::P_ACTS.setPublic(Value::str(savedActs));
    return true;
}

}  // namespace

void PNRBILL(bool cancel) {
    xb::DeferredSync sync;
    areas::Keep keep;
    if (reversePurchase(xb::padr(rs::SBBN.text(), 7), cancel) && cancel) rs::FONCE.set(Value::num(0));
}

namespace {

// The purchase challans the purchase in hand consumes are kept with its saved copy before they
// go: an edited purchase's copy (written by its reversal, its own rows as they were) takes them
// in, and a new purchase's copy holds them alone under a passing name until its key is reserved.
void keepConsumedChallans(const std::string& current) {
    std::vector<std::string> challans;
    for (const std::string& key : listedBillKeys())
        if (key != current && seekKey("pbtemp", "BBN", key) && ftext("BCE1") == "1") challans.push_back(key);
    if (challans.empty()) return;
    const std::string file = keptFile("x", current);
    if (rs::FONCE.number() == 0 || !xb::fileExists(file)) {
        keepSavedCopy(current, "x", 0, challans);
        return;
    }
    // The copy as its reversal wrote it, its END line left off, and the challans' part after it.
    const std::string kept = xb::memoRead(file);
    const size_t end = kept.rfind("END\t");
    if (end == std::string::npos) return;
    const std::string part = copyText({}, "x", 0, challans, false);
    writeKeptFile(file, endKept(kept.substr(0, end) + part.substr(part.find('\n') + 1)));
}

}  // namespace

bool purchaseTakesChallans() {
    const std::string current = xb::padr(rs::SBBN.text(), 7);
    for (const std::string& key : listedBillKeys())
        if (key != current) return true;
    return false;
}

void consumePurchaseChallans() {
    xb::DeferredSync sync;
    areas::Keep keep;
    const std::string current = xb::padr(rs::SBBN.text(), 7);
    const std::vector<uint32_t> only = listedLineRecords();
    keepConsumedChallans(current);
    for (const std::string& key : listedBillKeys()) {
        if (key == current || !seekKey("pbtemp", "BBN", key) || ftext("BCE1") != "1") continue;
        const uint32_t head = xb::recNo();
        std::vector<uint32_t> lines;
        int all = 0;
        selectKeyed("pbills", "BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            ++all;
            if (only.empty() || std::find(only.begin(), only.end(), xb::recNo()) != only.end())
                lines.push_back(xb::recNo());
        }
        if (lines.empty()) continue;
        if (static_cast<int>(lines.size()) == all) {
            // Every line was taken: the challan goes.
            reversePurchase(key, true);
            continue;
        }
        // Part of the challan was taken: its stock goes back, its other lines and header stay and
        // the header's totals lose what was taken.
        postSavedPurchase(head, true, &lines);
        double amount = 0, qty = 0;
        for (uint32_t r : lines) {
            selectKeyed("pbills", "BBN+ENT");
            xb::dbGoTo(r);
            amount += fnum("BAT");
            qty += fnum("BQY");
        }
        giveUpPurchaseLines(key, lines);
        selectKeyed("pbtemp", "BBN");
        xb::dbGoTo(head);
        RECLOCK();
        xb::fieldPut("BTOT", Value::num(round2(fnum("BTOT") - amount), 2));
        xb::fieldPut("QYTOT", Value::num(fnum("QYTOT") - qty, 3));
        xb::dbCommit();
        UN_LOCK();
    }
}

namespace {}  // namespace

void replaySavedBooks(std::map<std::string, double>& balances, const SavedDocumentFilter& take) {
    areas::Keep keep;
    ReplayMemo kept;
    struct Memo {
        explicit Memo(ReplayMemo* m) { gReplayMemo = m; }
        ~Memo() { gReplayMemo = nullptr; }
    } memo(&kept);
    for (const char* alias : {"btemp", "pbtemp"}) {
        const bool sale = std::string_view(alias) == "btemp";
        if (xb::areaOf(alias) == 0 || xb::areaOf(sale ? "bills" : "pbills") == 0) continue;
        std::vector<uint32_t> heads;
        xb::dbSelectArea(std::string_view(alias));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") != kZeroKey && !isSaveMark(ftext("LN_OPN")) && (!take || take(alias)))
                heads.push_back(xb::recNo());
        for (uint32_t head : heads) {
            selectKeyed(alias, "BBN");
            xb::dbGoTo(head);
            const std::string key = ftext("BBN"), party = xb::padr(ftext("BSC"), 5);
            if (!sale) {
                if (ftext("BCE1") != "1") balances[party] += fnum("BTOT");
                postSavedPurchase(head, false);
                continue;
            }
            balances[ftext("BCE") == "1" ? std::string("ACASH") : party] -= fnum("BTOT");
            std::vector<uint32_t> lines;
            selectKeyed("bills", "BBN+ENT");
            for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
                lines.push_back(xb::recNo());
            postSavedSale(head, lines, true, false);
        }
    }
    if (xb::areaOf("trans") == 0) return;
    xb::dbSelectArea(std::string_view("trans"));
    SETORDER("TVR");
    std::vector<std::vector<uint32_t>> vouchers;
    std::string tvr;
    bool skipping = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string here = ftext("TVR");
        if (xb::deleted() || xb::alltrim(here).empty() || here == "00000000") continue;
        if (vouchers.empty() || here != tvr) {
            tvr = here;
            skipping = take && !take("trans");
            if (!skipping) vouchers.emplace_back();
        }
        if (!skipping) vouchers.back().push_back(xb::recNo());
    }
    for (const std::vector<uint32_t>& rows : vouchers) {
        postVoucherRows(rows, false);
        xb::dbSelectArea(std::string_view("trans"));
        for (uint32_t r : rows) {
            xb::dbGoTo(r);
            balances[xb::padr(ftext("TCE"), 5)] += fnum("TAT");
        }
    }
}

namespace {

// Sets the running balance MCB of each account listed to its opening MOB plus what balances
// holds for it. Returns the number of balances changed.
int rewriteBalances(const std::map<std::string, double>& balances, const std::set<std::string>& accounts) {
    xb::DeferredSync sync;
    areas::Keep keep;
    int changed = 0;
    for (const std::string& code : accounts) {
        if (!seekKey("master", "MCE", xb::padr(code, 5))) continue;
        const auto it = balances.find(xb::padr(code, 5));
        const double want = round2(fnum("MOB") + (it == balances.end() ? 0 : it->second));
        if (std::abs(fnum("MCB") - want) < 0.005) continue;
        RECLOCK();
        xb::fieldPut("MCB", Value::num(want, 2));
        xb::dbCommit();
        UN_LOCK();
        ++changed;
    }
    return changed;
}

// The consignment voucher a stopped save of the sale key began (its header's LTVR a voucher key
// or the begun mark): the voucher is given up whether the header names it yet or not, and
// accounts gets the suppliers and goods accounts of the bill's lines, which the voucher may have
// moved before it wrote the line that shows it.
void removeBegunConsignment(const std::string& key, std::set<std::string>& accounts) {
    {
        areas::Keep keep;
        selectKeyed("bills", "BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
            for (const char* f : {"SUPL", "BGC"})
                if (!xb::alltrim(ftext(f)).empty()) accounts.insert(xb::padr(xb::alltrim(ftext(f)), 5));
    }
    cancelVouchersNaming(key, kConsignmentText);
}

// A kept copy read back: the bill's key ("" in a new bill's passing copy), the challans its
// change consumed, its rows (alias, record, fields) and the fields of the rows outside the bills
// that the change moves (the first field of each names its row).
struct KeptCopy {
    std::string key, cch;
    std::vector<std::string> challans;
    struct Row {
        std::string alias;
        uint32_t rec = 0;
        bool named = true;  // false: an order line kept before its rows were named
        std::vector<std::pair<std::string, std::string>> fields;
        std::string field(const std::string& name) const {
            for (const auto& [n, v] : fields)
                if (n == name) return v;
            return {};
        }
    };
    std::vector<Row> rows, outside;
};

// Reads the kept copy that begins at at of text (at left after its END line); false when it is
// not whole (its writing was stopped: no reversal began).
bool parseKeptCopy(const std::string& text, size_t& at, KeptCopy& out) {
    const size_t start = at;
    bool ended = false;
    while (at < text.size()) {
        const size_t line = at;
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::vector<std::string> f = splitTabs(text.substr(at, nl - at));
        at = nl + 1;
        if (f[0] == "KEPT" && f.size() == 3) {
            out.key = f[1];
            out.cch = f[2];
        } else if (f[0] == "C" && f.size() == 2) {
            out.challans.push_back(xb::padr(f[1], 7));
        } else if (((f[0] == "R" || f[0] == "F") && f.size() >= 3) || (f[0] == "O" && f.size() >= 2)) {
            const bool order = f[0] == "O";
            KeptCopy::Row r;
            r.alias = order ? "order" : f[1];
            r.named = !order;
            r.rec = uint32_t(std::strtoul(f[order ? 1 : 2].c_str(), nullptr, 10));
            for (size_t i = order ? 2 : 3; i < f.size(); ++i) {
                const size_t eq = f[i].find('=');
                if (eq != std::string::npos)
                    r.fields.emplace_back(f[i].substr(0, eq), unescapeKept(f[i].substr(eq + 1)));
            }
            (f[0] == "R" ? out.rows : out.outside).push_back(std::move(r));
        } else if (f[0] == "END") {
            // The length and hash of what came before (a copy of an older program has none).
            ended = f.size() < 3 || f[1] + "\t" + f[2] == keptCheck(std::string_view(text).substr(start, line - start));
            break;
        }
    }
    return ended && !out.cch.empty() && (out.key.size() == 7 || (out.key.empty() && !out.challans.empty()));
}
bool readKeptCopy(const std::string& file, KeptCopy& out) {
    size_t at = 0;
    return parseKeptCopy(xb::memoRead(file), at, out);
}
// The copies of a batch's slice in a journal ("BATCH", the copies, then its END line); none when
// the journal holds no batch or not the whole of it.
std::vector<KeptCopy> readBatchCopies(const std::string& text) {
    std::vector<KeptCopy> out;
    if (text.rfind("BATCH\n", 0) != 0) return out;
    size_t at = 6;
    while (at < text.size() && text.compare(at, 5, "KEPT\t") == 0) {
        KeptCopy copy;
        if (!parseKeptCopy(text, at, copy)) return {};
        out.push_back(std::move(copy));
    }
    const size_t nl = text.find('\n', at);
    const std::vector<std::string> f = splitTabs(text.substr(at, nl == std::string::npos ? nl : nl - at));
    if (f.size() < 3 || f[0] != "END" || f[1] + "\t" + f[2] != keptCheck(std::string_view(text).substr(0, at)))
        return {};
    return out;
}

// What the sale of key posts as its rows stand now: scope gets the totals rows, accounts the
// accounts of its vouchers.
void scopeOfSale(const std::string& key, const std::string& cch, TotalsScope& scope, std::set<std::string>& accounts) {
    areas::Keep keep;
    if (!seekKey(headerTable(cch), "BBN", key)) return;
    const uint32_t head = xb::recNo();
    if (purchaseCopy(cch)) {
        const std::string party = xb::padr(ftext("BSC"), 5);
        {
            PostingCapture countedSaving(true);
            postSavedPurchase(head, false);
            for (const auto& s : countedSaving.scope()) scope.insert(s);
        }
        accounts.insert(party);
        return;
    }
    const std::vector<std::string> vouchers = saleVouchers(key);
    std::vector<uint32_t> lines;
    selectKeyed("bills", "BBN+ENT");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) lines.push_back(xb::recNo());
    {
        PostingCapture countedSaving(true);
        postSavedSale(head, lines, true, false);
        for (const auto& s : countedSaving.scope()) scope.insert(s);
    }
    accounts.insert(xb::padr(ftext("BSC"), 5));
    for (const std::string& tvr : vouchers)
        for (uint32_t r : spanRecords({"trans", "TVR", tvr})) {
            xb::dbSelectArea(std::string_view("trans"));
            xb::dbGoTo(r);
            accounts.insert(xb::padr(ftext("TCE"), 5));
        }
}

// Writes back the fields a change moved on rows outside its bills, each into its record while
// the record still holds the row its first field names.
void putBackOutside(const KeptCopy& copy) {
    areas::Keep keep;
    for (const KeptCopy::Row& o : copy.outside) {
        if (o.fields.empty() || xb::areaOf(o.alias) == 0) continue;
        xb::dbSelectArea(std::string_view(o.alias));
        if (o.rec < 1 || o.rec > xb::lastRec()) continue;
        xb::dbGoTo(o.rec);
        if (o.named && (xb::deleted() || ftext(o.fields[0].first) != o.fields[0].second)) continue;
        RECLOCK();
        for (size_t i = o.named ? 1 : 0; i < o.fields.size(); ++i)
            if (const int pos = xb::fieldPos(o.fields[i].first))
                xb::fieldPut(pos, storedValue(xb::fieldInfo(pos), o.fields[i].second));
        xb::dbCommit();
        UN_LOCK();
    }
}

// The note letter of a side, which begins the key of a note's row on its invoice ("Y": a sale's
// credit note marks a sale, "X": a purchase's debit note a purchase), and the invoices the notes
// among bills name, in the copy and as the rows stand now.
const char* noteLetter(const std::string& cch) { return purchaseCopy(cch) ? "X" : "Y"; }
void noteInvoices(const KeptCopy& copy, const std::vector<std::string>& bills, std::set<std::string>& invoices) {
    const std::string letter = noteLetter(copy.cch);
    const char* const header = headerTable(copy.cch);
    auto add = [&](const std::string& inv) {
        if (!xb::alltrim(inv).empty()) invoices.insert(xb::padr(xb::alltrim(inv), 7));
    };
    for (const KeptCopy::Row& r : copy.rows) {
        if (r.alias == header) add(r.field("REF_INV"));
        if (r.alias == "bpaid" && r.field("TVR").rfind(letter, 0) == 0) add(r.field("BBN"));
    }
    areas::Keep keep;
    for (const std::string& b : bills) {
        if (seekKey(header, "BBN", b)) add(ftext("REF_INV"));
        for (uint32_t r : spanRecords({"bpaid", "TVR", letter + b})) {
            xb::dbSelectArea(std::string_view("bpaid"));
            xb::dbGoTo(r);
            add(ftext("BBN"));
        }
    }
}

// Removes the bill key of the header table alias whose save was stopped, as a deletion: the spot
// payment and the consignment voucher its save began go with it (accounts gets the accounts they
// may have moved without a voucher line to show it).
void removeMarkedBill(const char* alias, const std::string& key, std::set<std::string>& accounts) {
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(0));
    if (std::string_view(alias) == "btemp") {
        if (seekKey("btemp", "BBN", key) && ftext("EPMTFLAG") == "1")
            for (const std::string& a : removeBegunSpotPayment(key, ftext("BSC"))) accounts.insert(a);
        if (seekKey("btemp", "BBN", key) && consignmentBusiness() && ftext("LTVR")[0] == 'T')
            removeBegunConsignment(key, accounts);
        rs::FBBN.set(Value::array({Value::str(key)}));
        rs::ITEMR.set(Value::array());
        ERBILL(true);
    } else if (xb::areaOf("pbills")) {
        PNRBILL(true);
    }
}

// Puts back the bills of a kept copy: the bill whose change was stopped while its header still
// carries a save mark, and the challans that change consumed. The rows the stopped change wrote
// are given up and the rows of the copy written back (into their own records where those are
// still the bill's or free, else into free ones), with what the change moved outside the bills;
// the invoices its notes mark counted again. A new bill whose save was stopped (its copy holds
// only the challans) is removed first, as a half-saved new bill is; a passing copy (no key was
// reserved) gives the challans back. scope and accounts get what the bills posted before and
// after, removed the bill removed. False when the copy was stale (the save it kept ended whole,
// or the bill was given up since).
bool restoreKeptBill(const KeptCopy& copy, TotalsScope& scope, std::set<std::string>& accounts,
                     std::vector<std::string>& removed, bool batch = false) {
    areas::Keep keep;
    const char* const header = headerTable(copy.cch);
    // Whether the copy holds the bill's own rows (a new bill's key may be one a challan gave up).
    bool own = false;
    const bool challanKey = std::find(copy.challans.begin(), copy.challans.end(), copy.key) != copy.challans.end();
    for (const KeptCopy::Row& r : copy.rows)
        if (!challanKey && r.alias == header && r.field("BBN") == copy.key) own = true;
    if (!batch && !copy.key.empty() && (!seekKey(header, "BBN", copy.key) || !isSaveMark(ftext("LN_OPN"))))
        return false;
    std::vector<std::string> bills = copy.challans;
    if (own) bills.insert(bills.begin(), copy.key);
    // The new bill a stopped save began, under the key named or one a challan gave up.
    std::vector<std::string> begun, named = bills;
    named.push_back(copy.key);
    for (const std::string& k : named)
        if (!own && !k.empty() && std::find(begun.begin(), begun.end(), k) == begun.end() &&
            seekKey(header, "BBN", k) && isSaveMark(ftext("LN_OPN")))
            begun.push_back(k);
    for (const std::string& b : bills) scopeOfSale(b, copy.cch, scope, accounts);
    std::set<std::string> invoices;
    std::vector<std::string> notes = bills;
    notes.insert(notes.end(), begun.begin(), begun.end());
    noteInvoices(copy, notes, invoices);
    for (const std::string& k : begun) {
        PostingCapture touched(false);
        seekKey(header, "BBN", k);
        WRITETXT(vtext(rs::DATELOG), Value::array({Value::str(auditLine("D"))}));
        const std::string savedKey = rs::SBBN.text();
        const double savedHead = rs::FONCE.number();
        removeMarkedBill(header, k, accounts);
        rs::SBBN.set(Value::str(savedKey));
        rs::FONCE.set(Value::num(savedHead));
        removed.push_back(k);
        for (const auto& t : touched.scope()) scope.insert(t);
    }
    std::vector<std::string> vouchers;
    for (const KeptCopy::Row& r : copy.rows)
        if (r.alias == "trans" && std::find(vouchers.begin(), vouchers.end(), r.field("TVR")) == vouchers.end())
            vouchers.push_back(r.field("TVR"));
    if (own && !purchaseCopy(copy.cch) && seekKey("btemp", "BBN", copy.key))
        for (const std::string& tvr : saleVouchers(copy.key))
            if (std::find(vouchers.begin(), vouchers.end(), tvr) == vouchers.end()) vouchers.push_back(tvr);
    std::vector<RowSpan> spans;
    for (size_t i = 0; i < bills.size(); ++i)
        for (const RowSpan& s : saleSpans(bills[i], copy.cch, i == 0 ? vouchers : std::vector<std::string>()))
            spans.push_back(s);
    auto kept = [&](const std::string& alias, uint32_t rec) {
        return std::any_of(copy.rows.begin(), copy.rows.end(),
                           [&](const KeptCopy::Row& r) { return r.alias == alias && r.rec == rec; });
    };
    // The rows the stopped change wrote that the copy does not hold.
    for (const RowSpan& s : spans)
        for (uint32_t r : spanRecords(s)) {
            if (kept(s.alias, r)) continue;
            selectKeyed(s.alias, s.field);
            xb::dbGoTo(r);
            if (s.alias == std::string_view("trans")) accounts.insert(xb::padr(ftext("TCE"), 5));
            giveUpRow(s.field, std::string(size_t(xb::fieldInfo(xb::fieldPos(s.field)).len), '0'),
                      s.lineField ? s.lineField : "");
        }
    // The copy's rows written back.
    for (const KeptCopy::Row& row : copy.rows) {
        const RowSpan* span = nullptr;
        for (const RowSpan& s : spans)
            if (row.alias == s.alias && row.field(s.field).rfind(s.prefix, 0) == 0) span = &s;
        if (!span || xb::areaOf(row.alias) == 0) continue;
        DeletedVisible show;
        selectKeyed(span->alias, span->field);
        bool mine = row.rec >= 1 && row.rec <= xb::lastRec();
        if (mine) {
            xb::dbGoTo(row.rec);
            const std::string now = ftext(span->field);
            const bool free = xb::deleted() && now.find_first_not_of("0 ") == std::string::npos;
            mine = free || (!xb::deleted() && now.rfind(span->prefix, 0) == 0);
        }
        if (mine) {
            RECLOCK();
            if (xb::deleted()) xb::dbRecall();
        } else {
            FILELOCK();
            GHOST2();
        }
        for (const auto& [name, value] : row.fields)
            if (const int pos = xb::fieldPos(name)) xb::fieldPut(pos, storedValue(xb::fieldInfo(pos), value));
        // The header is no one's: the claim or mark it had belonged to the stopped program.
        if (row.alias == header) xb::fieldPut("LN_OPN", Value::str(" "));
        if (row.alias == "trans") accounts.insert(xb::padr(row.field("TCE"), 5));
        xb::dbCommit();
        UN_LOCK();
    }
    putBackOutside(copy);
    // What the notes among the bills mark on their invoices, counted again from their rows.
    for (const std::string& inv : invoices) {
        selectKeyed(header, "BBN");
        GETDBCRAMT(noteLetter(copy.cch), inv, true);
    }
    for (const std::string& b : bills) scopeOfSale(b, copy.cch, scope, accounts);
    return true;
}

// Puts back every bill whose change was stopped with its saved copy kept (restoreKeptBill) and
// drops the kept copies; the keys of the bills put back (removed: of the new bills removed).
std::vector<std::string> restoreKeptBills(TotalsScope& scope, std::set<std::string>& accounts,
                                          std::vector<std::string>& removed) {
    std::vector<std::string> restored;
    const std::string folder = folders::xdi();
    for (const xb::DirEntry& e : xb::directory(folder + "\\*.kep")) {
        const std::string file = folder + "\\" + e.name;
        KeptCopy copy;
        bool whole = readKeptCopy(file, copy);
        // A new bill's copy named by its key once the key was reserved.
        const std::string name = e.name.size() > 5 ? e.name.substr(1, e.name.size() - 5) : std::string();
        if (whole && copy.key.empty() && name.size() == 7 && name[0] != '~') copy.key = name;
        // A copy of a side whose tables are not open waits for a repair that opens them.
        const bool purchase = whole && purchaseCopy(copy.cch);
        if (whole && (xb::areaOf(purchase ? "pbtemp" : "btemp") == 0 || xb::areaOf(purchase ? "pbills" : "bills") == 0))
            continue;
        if (whole && restoreKeptBill(copy, scope, accounts, removed)) {
            for (const KeptCopy::Row& r : copy.rows)
                if (r.alias == headerTable(copy.cch)) restored.push_back(r.field("BBN"));
        }
        xb::fErase(file);
    }
    // The nodes' journals: the copy of a change whose named copy a power cut lost. The named copies
    // go first, and the newest journal first: a journal whose bill they put back is stale by then.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> journals;
    for (const xb::DirEntry& e : xb::directory(folder + "\\*.kej")) {
        std::error_code ec;
        const auto when = std::filesystem::last_write_time(xb::hostPath(folder + "\\" + e.name), ec);
        journals.emplace_back(when, folder + "\\" + e.name);
    }
    std::sort(journals.rbegin(), journals.rend());
    // A batch's journal holds the copies of its slice as they were before the slice began: the
    // slice goes back whole, its last bill first (what a later bill moved outside it comes back
    // before the earlier bill's copy puts back what it found).
    for (const auto& [when, file] : journals) {
        const std::string text = xb::memoRead(file);
        std::vector<KeptCopy> copies = readBatchCopies(text);
        const bool batch = !copies.empty();
        std::reverse(copies.begin(), copies.end());
        if (!batch) {
            size_t at = 0;
            copies.emplace_back();
            if (!parseKeptCopy(text, at, copies.back())) copies.clear();
        }
        bool open = true;
        for (const KeptCopy& copy : copies) {
            const bool purchase = purchaseCopy(copy.cch);
            open = open && xb::areaOf(purchase ? "pbtemp" : "btemp") && xb::areaOf(purchase ? "pbills" : "bills");
        }
        if (!open) continue;
        for (const KeptCopy& copy : copies)
            if (restoreKeptBill(copy, scope, accounts, removed, batch))
                for (const KeptCopy::Row& r : copy.rows)
                    if (r.alias == headerTable(copy.cch)) restored.push_back(r.field("BBN"));
        xb::fErase(file);
    }
    // A copy whose writing was stopped: no reversal began after it.
    for (const xb::DirEntry& e : xb::directory(folder + "\\*.part"))
        if (xb::lower(e.name).find(".kep.part") != std::string::npos) xb::fErase(folder + "\\" + e.name);
    std::sort(restored.begin(), restored.end());
    restored.erase(std::unique(restored.begin(), restored.end()), restored.end());
    return restored;
}

// Removes the bills that carry a save mark (and the header rows appended without a key); their
// keys. accounts gets the accounts a spot payment or a consignment voucher begun by such a save
// may have moved without a voucher line to show it.
std::vector<std::string> removeMarkedBills(std::set<std::string>& accounts) {
    areas::Keep keep;
    std::vector<std::string> removed;
    Value lines = Value::array();
    const std::string savedKey = rs::SBBN.text();
    const double savedHead = rs::FONCE.number();
    for (const char* alias : {"btemp", "pbtemp"}) {
        if (xb::areaOf(alias) == 0) continue;
        std::vector<std::string> keys;
        std::vector<uint32_t> unnamed;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::alltrim(ftext("BBN")).empty()) {
                unnamed.push_back(xb::recNo());
            } else if (isSaveMark(ftext("LN_OPN")) && ftext("BBN") != kZeroKey) {
                keys.push_back(ftext("BBN"));
                lines.a().items.push_back(Value::str(auditLine("D")));
            }
        }
        // A header a save appended and was stopped before it wrote the key and the mark with it:
        // nothing else of that bill was written, and the row is given up.
        for (uint32_t r : unnamed) {
            xb::dbSelectArea(std::string_view(alias));
            xb::dbGoTo(r);
            giveUpRow("BBN", kZeroKey);
        }
        for (const std::string& key : keys) {
            removeMarkedBill(alias, key, accounts);
            removed.push_back(key);
        }
    }
    rs::SBBN.set(Value::str(savedKey));
    rs::FONCE.set(Value::num(savedHead));
    if (!removed.empty()) WRITETXT(vtext(rs::DATELOG), lines);
    return removed;
}

// Drops from scope the item rows of the items that stock vouchers move too (live rows of the
// firm's godown table): their totals are not the saved bills' alone, and the repair leaves them
// as the reversal left them. All item rows go when the godown table exists but cannot be read.
void keepToBillItems(TotalsScope& scope) {
    std::set<std::string> moved;
    bool readable = true;
    {
        const areas::OpenIfNeeded godown("GODOWN", "gpc");
        areas::Keep keep;
        if (keep.select("GODOWN")) {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) moved.insert(xb::padr(ftext("GPC"), 5));
        } else {
            readable = !xb::fileExists(folders::xdi() + "\\godown.dbf");
        }
    }
    for (auto it = scope.begin(); it != scope.end();) {
        const auto& [alias, kind, code] = *it;
        const bool item = alias == "STOCK1" || alias == "STOCK2";
        if (item && (!readable || moved.count(code.substr(0, 5))))
            it = scope.erase(it);
        else
            ++it;
    }
}

}  // namespace

HalfSavedRemoval removeHalfSavedBills() {
    HalfSavedRemoval out;
    // The sales are read under their own letter whatever bill this process held last (a purchase
    // entry leaves "x"); put back at the end.
    const Value heldCch = rs::CCH.value();
    rs::CCH.setPublic(Value::str("s"));
    struct PutBack {
        const Value& v;
        ~PutBack() { rs::CCH.setPublic(v); }
    } putBack{heldCch};
    TotalsScope scope, restoredScope;
    std::set<std::string> moved;
    // Bills whose change was stopped go back to their saved copies first: they are no longer
    // marked, and only the new bills a stopped save began are removed.
    out.restored = restoreKeptBills(restoredScope, moved, out.keys);
    {
        PostingCapture touched(false);
        for (const std::string& key : removeMarkedBills(moved)) out.keys.push_back(key);
        scope = touched.scope();
    }
    scope.insert(restoredScope.begin(), restoredScope.end());
    // A voucher posts every account under kind "0", and goods and tax accounts under its own
    // kind too: a consignment voucher's is "2".
    for (const std::string& code : moved)
        for (const char* alias : {"CASH1", "CASH2"}) {
            scope.emplace(alias, "0", code);
            if (code[0] == 'G' || code[0] == 'T') scope.emplace(alias, "2", code);
        }
    keepToBillItems(scope);
    if (scope.empty()) return out;
    TotalsMap saved;
    std::map<std::string, double> moves;
    {
        PostingCapture replay(true);
        replaySavedBooks(moves);
        saved = std::move(replay.rows);
    }
    std::set<std::string> accounts;
    for (const auto& [alias, kind, code] : scope)
        if (alias == "CASH1" || alias == "CASH2") accounts.insert(code);
    out.totalsRows = rewriteTotals(saved, scope);
    out.balances = rewriteBalances(moves, accounts);
    return out;
}

namespace {

Value etbillProc(xb::Args&) { return Value::logic(ETBILL()); }
Value erbillProc(xb::Args& a) {
    std::string voucher;
    ERBILL(a.logic(0), &voucher);
    if (a.count() > 1) a[1] = Value::str(voucher);
    return Value();
}
Value pntbillProc(xb::Args&) { return Value::logic(PNTBILL()); }
Value pnrbillProc(xb::Args& a) {
    PNRBILL(a.logic(0, true));
    return Value();
}
Value revcostProc(xb::Args& a) {
    REVCOST(a.text(0));
    return Value();
}
Value pupdtProc(xb::Args&) {
    P_UPDT();
    return Value();
}

// Saving writes the books: stored text may not call it.
const xb::ProcDef kSavingProcDefs[] = {
    {"ETBILL", etbillProc, xb::PROC_NOT_FROM_TEXT},   {"ERBILL", erbillProc, xb::PROC_NOT_FROM_TEXT},
    {"PNTBILL", pntbillProc, xb::PROC_NOT_FROM_TEXT}, {"PNRBILL", pnrbillProc, xb::PROC_NOT_FROM_TEXT},
    {"REVCOST", revcostProc, xb::PROC_NOT_FROM_TEXT}, {"P_UPDT", pupdtProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSavingProcs = kSavingProcDefs;

}  // namespace kx
