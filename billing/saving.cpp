// Bill saving: the sales bill (ETBILL) and the purchase bill (PNTBILL) in hand written into the
// firm's tables, and the refusals made before anything is written.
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
#include "billing/saving_internal.h"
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

namespace {
using xb::Value;
}  // namespace

namespace {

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

void messageLine(const std::string& text) { WARN(23, text); }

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

// The manufacturer's details of the work line rec, when it holds any, written as the row of the
// purchase line key + ent in the details table (a free row reused under the table lock).
void writeMakerDetails(const std::string& key, const std::string& ent, uint32_t rec) {
    if (xb::areaOf(kMakerTable) == 0) return;
    xb::dbSelectArea(std::string_view("tbill"));
    xb::dbGoTo(rec);
    if (!holdsMakerDetails()) return;
    selectKeyed(kMakerTable, "BBN+ENT");
    FILELOCK();
    GHOST2();
    copyFields("tbill");
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("ENT", Value::str(ent));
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

// Refusal texts of a sale.
std::string partyRefusal(const std::string& party) {
    return accountExists(party) ? std::string() : std::string("Such account not exists");
}

}  // namespace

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
        refusedAfterChange(cch);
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

namespace {

// The purchase header fields taken from the variables of the same name.
const char* const kPurchaseHeaderFields[] = {
    "BSC",     "BCE",      "BTE",     "BNK",    "BNK1",   "BNK2",    "STOCK",    "BWT",     "Q1",       "Q2",
    "Q3",      "Q4",       "Q5",      "Q6",     "Q7",     "Q8",      "Q9",       "Q10",     "Q11",      "Q12",
    "Q13",     "Q14",      "Q15",     "Q16",    "CNAME",  "BCE1",    "B18C",     "STIME",   "SECTION7", "PURTYPE",
    "REF_INV", "DB_CRAMT", "DOCTYPE", "REASON", "REF_DT", "REVERSE", "PDOCTYPE", "PSTATE",  "TCSAMT",   "TCSRATE",
    "TDSAMT",  "TDSRATE",  "TDSINV",  "DOCT",   "DOCNO",  "DOCDT",   "DOCPY",    "PORTCODE"};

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

}  // namespace

bool PNTBILL(std::optional<double> keptTotal) {
    xb::DeferredSync sync;
    areas::Keep keep;
    if (const std::string why = billRefusal(true); !why.empty()) {
        messageLine(why);
        refusedAfterChange("x");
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
        writeMakerDetails(key, ent, r);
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

}  // namespace kx
