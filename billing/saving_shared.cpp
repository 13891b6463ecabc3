// What the bill save, the reversal, the kept copies and the repair share: reading the bill in hand
// and the firm's tables, posting a saved bill again (forward or back) and the procedures saving
// gives the stored programs.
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

double saleStockQuantity() {
    return (rs::MVL00.text() == "G" ? fnum("BQY1") : fnum("BQY")) + fnum("FREE") + fnum("FREE1");
}

namespace saving {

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

double round2(double x) { return areas::round(x, 2); }

}  // namespace saving

namespace {

BillRowObserver gBillRowObserver = nullptr;

}  // namespace

namespace saving {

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
void executeOrder(const std::string& ref, double qty, const char* orders) {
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

}  // namespace saving

namespace {

// While saved documents are posted again into a capture nothing writes the master or the
// charge heads, so what is read of them is kept for the run instead of seeking each time.
struct ReplayMemo {
    std::map<std::string, std::string> masterFields;  // code + field name
    std::map<std::string, ChargeHead> heads;          // kind + letter
};
ReplayMemo* gReplayMemo = nullptr;

}  // namespace

namespace saving {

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

void Poster::item(const std::string& item, const std::string& goods, const std::string& on, double qty, double value,
                  double extra) const {
    PostingExtras ex;
    ex.extraQty = extra;
    RP1(back ? "1" : "", "0", xb::padr(item, 5) + xb::padr(goods, 5), on, qty, value, "C", "0", "", ex);
    // The item's kept first-in first-out costs are stale now.
    if (xb::findProc("FIFODROP")) xb::callProc("FIFODROP", {Value::str(item)});
}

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

}  // namespace saving

namespace {

// The charge head of a bottom row's BDC (kind and letter).
ChargeHead chargeHeadOf(const std::string& bdc) {
    if (!gReplayMemo) return readChargeHead(bdc[0], bdc[1]);
    auto [it, added] = gReplayMemo->heads.try_emplace(bdc.substr(0, 2));
    if (added) it->second = readChargeHead(bdc[0], bdc[1]);
    return it->second;
}

}  // namespace

namespace saving {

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
bool countedSaving(const std::string& boa, const std::string& chargx, char flag) {
    return boa.size() > 10 && boa[10] == flag && chargx != "1";
}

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

}  // namespace saving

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

namespace saving {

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

// The trade kind of a purchase line: "4" only for line type "0", else "3".
std::string purchaseKind(const std::string& ptype) { return ptype == "0" ? "4" : "3"; }

// Posts the saved purchase of header record head as its saving posted it, forward, or reversed
// with back: lines, "2" bottom rows and the supplier's credit. only: just these line records (a
// challan's lines taken into a bill), without the bottom rows and the supplier.
void postSavedPurchase(uint32_t head, bool back, const std::vector<uint32_t>* only) {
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

}  // namespace saving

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
