// Godown postings: stock vouchers into godown, the stock totals, and reversal.
#include "accounts/godown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "accounts/fifo.h"
#include "accounts/lots.h"
#include "accounts/stock.h"
#include "accounts/stock_row.h"
#include "accounts/vouchers.h"
#include "billing/posting.h"
#include "billing/saving.h"
#include "core/auditlog.h"
#include "core/exit.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// Written over the key of each reversed godown row, so neither voucherRows nor the FIFO build's
// dead-key test finds the row under its old voucher.
const std::string kFreedKey = "00000000";

using Row = StockRow;

void noTable(std::string_view alias, const char* op) {
    xb::raiseValue(xb::EG_NOALIAS, "Alias does not exist", op, {Value::str(std::string(alias))});
}

// Builds the stock-voucher key "s" + a 7-digit serial; for example, serial 42 gives "s0000042".
std::string keyText(long serial) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "s%07ld", serial);
    return buf;
}

// A run-state value the caller may have made ("" / NIL when it has not).
Value memValue(std::string_view name) {
    // Returns a copy of the variable, or NIL when no such variable exists.
    const Value* v = xb::findMemvar(name);
    return v ? *v : Value();
}

std::string memText(std::string_view name) {
    const Value v = memValue(name);
    return v.isStr() ? v.s() : std::string();
}

bool editionA() { return xb::upper(xb::alltrim(rs::MVL.text())) == "A"; }
bool editionK() { return xb::upper(xb::alltrim(rs::MVL.text())) == "K"; }

// The godown and packing table locks for a scope (nothing when the caller holds them).
class StockLocks {
public:
    // Locks GODOWN and then PACKING, skipping any table that is not open, and unlocks them in the
    // reverse order. When held is true it does nothing, because the caller already holds the
    // locks.
    explicit StockLocks(bool held) : held_(held) {
        if (held_) return;
        for (const char* alias : {"GODOWN", "PACKING"})
            if (areas::Keep k; k.select(alias)) FILELOCK();
    }
    ~StockLocks() {
        if (held_) return;
        for (const char* alias : {"PACKING", "GODOWN"})
            if (areas::Keep k; k.select(alias)) UN_LOCK();
    }
    StockLocks(const StockLocks&) = delete;
    StockLocks& operator=(const StockLocks&) = delete;

private:
    bool held_;
};

// The item's master facts a posting reads.
struct ItemFacts {
    bool found = false;
    std::string pbase, lotdtl, hvqty;
};

// When PRODUCT or the item is missing, found stays false and every fact is "".
ItemFacts itemFacts(const std::string& item) {
    ItemFacts f;
    areas::Keep keep;
    if (!keep.select("PRODUCT")) return f;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(item, 5)), 0)) return f;
    f.found = true;
    f.pbase = ftextTrim("PBASE");
    f.lotdtl = ftextTrim("LOTDTL");
    f.hvqty = ftextTrim("HVQTY");
    return f;
}

// Raises the item's last transaction date to date.
void raiseItemDate(const std::string& item, const std::string& date) {
    areas::Keep keep;
    if (!keep.select("PRODUCT")) return;
    xb::dbSetOrder(1);
    // Nothing is written when LTDT is already at or after date. The comparison is repeated after
    // locking, so the date is never lowered.
    if (!xb::dbSeek(Value::str(xb::padr(item, 5)), 0) || ftext("LTDT") >= date) return;
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    if (ftext("LTDT") < date) xb::fieldPut("LTDT", Value::str(date));
    xb::dbCommit();
    UN_LOCK();
}

// A head keeps cost centres when its MASTER row has COSTC "1".
bool keepsCostCentres(const std::string& head) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return false;
    SETORDER("MCE");
    return xb::dbSeek(Value::str(xb::padr(head, 5)), 0) && ftextTrim("COSTC") == "1";
}

// Godown codes are also stored in BED when I_GOD is "Y", the edition is "W", or X_CL is I, V or H.
bool godownsKept() {
    const std::string cl = xb::upper(xb::alltrim(rs::X_CL.text()));
    return rs::I_GOD.text() == "Y" || xb::upper(xb::alltrim(rs::MVL.text())) == "W" || cl == "I" || cl == "V" ||
           cl == "H";
}

// The audit lines of records of the selected table, gathered in LOGLINES.
void audit(const std::vector<uint32_t>& records, std::string_view action) {
    // Auditing is off while DATELOG is empty. LOGLINES is made an array when needed, GETLOGS
    // appends to it, and writeAudit writes it out once a posting or reversal is done.
    if (xb::alltrim(rs::DATELOG.text()).empty() || records.empty()) return;
    if (!rs::LOGLINES.value().isArray()) {
        if (rs::LOGLINES.exists())
            rs::LOGLINES.set(Value::array({}));
        else
            rs::LOGLINES.setPublic(Value::array({}));
    }
    GETLOGS(xb::aliasName(), records, rs::LOGLINES.ref(), action);
}

void writeAudit() {
    const Value& lines = rs::LOGLINES.value();
    if (lines.isArray() && !lines.a().items.empty()) WRITETXT(rs::DATELOG.text(), lines);
}

// Movement sign of a row: +1 into stock, -1 out, 0 none.
int movementSign(std::string_view gaf) {
    const std::string m = xb::alltrim(gaf);
    return m == "0" ? 1 : m == "1" ? -1 : 0;
}

// Posts the stock totals of one godown row (the current record), reversed when back.
void postTotals(bool back) {
    const std::string item = ftext("GPC"), head = ftext("GSH"), date = ftext("GDE");
    const ItemFacts facts = itemFacts(item);
    if (facts.pbase == "3") return;  // an item that keeps no stock
    const int sign = movementSign(ftext("GAF"));
    // The quantity, extra quantity, bags and milk units all take the movement's sign, so a row
    // whose movement is neither 0 nor 1 posts zeros.
    const double qty = sign * fnum("GQY");
    PostingExtras ex;
    ex.extraQty = sign * fnum("EXQT");
    // Edition A posts no bags.
    ex.bags = editionA() ? 0 : sign * fnum("BAGS");
    // A dairy's milk lines move their fat and solids-not-fat units too.
    const MilkUnits milk = milkUnits(item, fnum("GQY"), fnum("BQY1"), fnum("BQY2"));
    ex.fats = sign * milk.fats;
    ex.snfs = sign * milk.snfs;
    // GOD_S holds the row's godown, padded to 5, during the RP1 calls and is then set back to its
    // earlier value.
    const Value savedGod = rs::GOD_S.value();
    rs::GOD_S.setPublic(Value::str(xb::padr(ftext("GOD"), 5)));
    const std::string rev = back ? "1" : "0";
    // For GFLAG "P", RP1 posts -qty without extras under item + goods head, then +qty with the
    // extras under item + stock head. The second argument is "0" in both calls, where a plain row
    // passes "1".
    if (ftextTrim("GFLAG") == "P") {
        // A move between a goods head and a stock head: out of the one, into the other.
        RP1(rev, "0", item + xb::padr(ftext("GOODS"), 5), date, -qty, 0, "C", "0", "", PostingExtras{});
        RP1(rev, "0", item + head, date, qty, 0, "C", "0", "", ex);
    } else {
        RP1(rev, "1", item + head, date, qty, 0, "C", "0", "", ex);
    }
    rs::GOD_S.setPublic(savedGod);
}

// The live rows of a voucher key in the godown table (gvr order selected).
std::vector<uint32_t> voucherRows(const std::string& key) {
    // Leaves GODOWN positioned past the key's last row.
    std::vector<uint32_t> out;
    SETORDER("GVR");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("GVR") == key; xb::dbSkip(1))
        if (!xb::deleted()) out.push_back(xb::recNo());
    return out;
}

// Month and year yield averages of an item's production rows (GTY "X").
void productionRatios(const std::string& item, const std::string& month) {
    // Example: production rows with RATIO 1.0 (an earlier month) and 0.8 and 0.9 (this month) give
    // every row YRATIO 0.9, and the two rows of this month MRATIO 0.85. month is "yyyymm".
    SETORDER("GPC");
    std::vector<uint32_t> all, inMonth;
    double sumAll = 0, sumMonth = 0;
    const std::string key = xb::padr(item, 5);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("GPC") == key; xb::dbSkip(1)) {
        if (xb::deleted() || ftextTrim("GTY") != "X") continue;
        all.push_back(xb::recNo());
        sumAll += fnum("RATIO");
        if (ftext("GDE").compare(0, 6, month) == 0) {
            inMonth.push_back(xb::recNo());
            sumMonth += fnum("RATIO");
        }
    }
    // Rows are collected first and written afterwards, because the averages need every row.
    for (uint32_t r : all) {
        xb::dbGoTo(r);
        xb::fieldPut("YRATIO", Value::num(sumAll / double(all.size())));
        if (std::find(inMonth.begin(), inMonth.end(), r) != inMonth.end())
            xb::fieldPut("MRATIO", Value::num(sumMonth / double(inMonth.size())));
        xb::dbCommit();
    }
}

// The bags text of buffer row i (1 up) from AD_BAG, "" when none.
std::string bagsText(size_t i) {
    // AD_BAG is read as an array of texts indexed from 1; a missing array, an index out of range
    // or an entry that is not text gives "".
    const Value v = memValue("AD_BAG");
    if (!v.isArray() || i == 0 || i > v.a().items.size()) return {};
    const Value& e = v.a().items[i - 1];
    return e.isStr() ? e.s() : std::string();
}

}  // namespace

// Finds the next free stock key: the highest live "s" key with 7 digits plus one, "s0000001" when
// none exists, and "" once serial 9999999 is reached.
std::string nextStockKey() {
    areas::Keep keep;
    if (!keep.select("GODOWN")) {
        noTable("GODOWN", "TGOD");
        return {};
    }
    SETORDER("GVR");
    long serial = 0;
    // A soft seek on "t" lands on the first key at or after "t"; stepping back reaches the highest
    // key below it. The walk then goes back over deleted rows and "s" keys that are not numeric,
    // and stops at the first key below "s".
    xb::dbSeek(Value::str("t"), 1);
    xb::dbSkip(-1);
    for (; !xb::bof() && !xb::eof(); xb::dbSkip(-1)) {
        if (xb::deleted()) continue;
        const std::string k = ftext("GVR");
        if (k.empty() || k[0] < 's') break;
        if (k[0] == 's' && k.size() >= 8 && xb::isDigit(k.substr(1, 7))) {
            serial = std::atol(k.substr(1, 7).c_str());
            break;
        }
    }
    if (serial >= 9999999) return {};
    return keyText(serial + 1);
}

// Posts the buffer. The TRANS2 rows are read into memory first, then the stock tables are locked
// and the lots are checked. Next a key is taken (a new one, or STVR when editing) and each row is
// written to godown, with its totals, lot, cost centres and narration. After the loop come the
// production ratios, dropping the FIFO lists and writing the audit. Returns the refusal text, or
// "" once the voucher is posted.
std::string TGOD(bool locksHeld, bool automatic) {
    xb::DeferredSync deferred;
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    // A missing table raises the alias error and also returns its text.
    for (const char* alias : {"GODOWN", "TRANS2"})
        if (xb::areaOf(alias) == 0) {
            noTable(alias, "TGOD");
            return "Alias does not exist";
        }
    std::vector<Row> rows;
    keep.select("TRANS2");
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted()) rows.push_back(readStockRow());

    StockLocks locks(locksHeld);
    // Every lot drawn on must still cover its issue before anything is written.
    if (const std::string why = lotIssueRefusal(0); !why.empty()) {
        WARN(23, why);
        return why;
    }
    // XCW "N" marks a new voucher; otherwise the existing key in STVR is reused.
    const bool fresh = xb::upper(xb::alltrim(rs::XCW.text())) == "N";
    const std::string voucherDate = xb::padr(xb::alltrim(rs::XDT.text()), 8);
    const std::string series = xb::left(rs::MVTYPE.text() + " ", 1);
    std::string key;
    if (fresh) {
        key = nextStockKey();
        if (key.empty()) {
            const std::string why = "Stock voucher keys are used up";
            WARN(23, why);
            return why;
        }
        const double wanted = rs::MVNO.number();
        // ADDNUM advances the series counter when no number was given, or when CHKNUM returns true
        // for the number given.
        if (wanted <= 0 || CHKNUM(series, voucherDate, "l", wanted)) ADDNUM(series, voucherDate, "l");
    } else {
        key = xb::padr(rs::STVR.text(), 8);
    }
    keep.select("GODOWN");
    if (!voucherRows(key).empty()) {
        // A key held by a live row: the key order does not match the table.
        const std::string why = "Corruption found in godown.dbf";
        WARN(23, why);
        QUIT0("1");
        return why;
    }
    // The key is left in STVR for the caller, and for RGOD when the voucher is later reversed.
    if (rs::STVR.exists())
        rs::STVR.set(Value::str(key));
    else
        rs::STVR.setPublic(Value::str(key));
    const double number = rs::MVNO.number();
    const bool keepGodownCode = godownsKept();
    const std::string gty = memText("MGTY");
    const Value prod = memValue("PROD");
    // A PROD that is not logical counts as false.
    const bool production = prod.isLogic() ? prod.l() : false;

    std::set<std::string> items;
    long count = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& b = rows[i];
        ++count;
        // A blank or zero line number takes the row's place in the buffer; all are padded to 3
        // with zeros. For example, a blank fourth row gives "004" and "7" gives "007".
        std::string ent = xb::alltrim(b.text("ENT"));
        if (ent.empty() || std::atol(ent.c_str()) == 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%03ld", count);
            ent = buf;
        }
        ent = xb::padl(ent, 3, '0');
        std::string date = xb::alltrim(b.text("TDE"));
        // A row date that is not 8 characters falls back to the voucher date.
        if (date.size() != 8) date = voucherDate;
        const std::string item = xb::padr(b.text("DIC"), 5);
        const std::string head = xb::padr(b.text("TCE"), 5);
        const std::string godown = xb::padr(b.text("DET"), 5);
        const ItemFacts facts = itemFacts(item);
        items.insert(item);

        keep.select("GODOWN");
        SETORDER("GVR");
        GHOST2();
        const std::string movement = xb::left(xb::alltrim(b.text("DDT")), 1);
        std::string text = xb::left(b.text("DES"), 30);
        // In edition A with HVQTY "5", or edition K with HVQTY "4", the description is cut to 15
        // characters and the row's AD_BAG text is written as its narration.
        const bool bagsNarration = (editionA() && facts.hvqty == "5") || (editionK() && facts.hvqty == "4");
        if (bagsNarration) text = xb::left(text, 15);
        // Maps buffer fields to godown fields: DIC to GPC, TCE to GSH, DET to GOD, DQY to GQY, the
        // first letter of DDT to GAF, and the first letter of TDE1 to GFLAG. BED gets the godown
        // only when godownsKept, and P_FLG is "Y" for an automatic posting.
        const std::vector<std::pair<const char*, Value>> put = {
            {"GVR", Value::str(key)},
            {"ENT", Value::str(ent)},
            {"GDE", Value::str(date)},
            {"GSH", Value::str(head)},
            {"GPC", Value::str(item)},
            {"GQY", Value::num(b.num("DQY"))},
            {"GAF", Value::str(movement)},
            {"GOC", Value::str(b.text("TTE"))},
            {"GNN", Value::str(text)},
            {"GSC", Value::str(b.text("GSC"))},
            {"GPE", Value::num(b.num("GPE"))},
            {"BQY1", Value::num(b.num("BQY1"))},
            {"BQY2", Value::num(b.num("BQY2"))},
            {"EXQT", Value::num(b.num("EXQT"))},
            {"BAGS", Value::num(b.num("BAGS"))},
            {"GOD", Value::str(godown)},
            {"BED", Value::str(keepGodownCode ? godown : std::string())},
            {"GOODS", Value::str(b.text("DCC"))},
            {"GFLAG", Value::str(xb::left(b.text("TDE1"), 1))},
            {"GPD", Value::str(b.text("GPD"))},
            {"GTY", Value::str(gty)},
            {"RATIO", Value::num(b.num("RATIO"))},
            {"MRATIO", Value::num(b.num("MRATIO"))},
            {"YRATIO", Value::num(b.num("YRATIO"))},
            {"GBASE", Value::str(b.text("GBASE"))},
            {"GDL", Value::str(b.text("GDL"))},
            {"OEN", Value::str(b.text("OEN"))},
            {"SIZERULE", Value::str(b.text("SIZERULE"))},
            {"VTYPE", Value::str(series)},
            {"VNO", Value::num(number)},
            {"P_FLG", Value::str(automatic ? "Y" : " ")},
            {"LN_OPN", Value::str(" ")},
        };
        for (const auto& [f, v] : put) xb::fieldPut(f, v);
        P_UPDT();
        xb::dbCommit();
        const uint32_t rec = xb::recNo();
        audit({rec}, "A");
        // postTotals reads the current godown record, so it must run while the new row is still
        // current and before other tables are selected.
        postTotals(false);
        raiseItemDate(item, date);

        // Only receipts and issues of items whose lots are kept get a packing row, keyed by
        // voucher key + line.
        if (isLotKept(facts.lotdtl) && (movement == "0" || movement == "1"))
            ADDPACK(key + ent, double(b.rec), b.text("GSC"), b.text("OEN"), godown, head, date, 0, {}, 0, true);
        // The cost-centre key is "I" + the 7 digits of the key + the line; for example, "s0000042"
        // with line "001" gives "I0000042001".
        if (keepsCostCentres(head)) ADDCOST("I" + key.substr(1, 7) + ent, b.rec);
        if (bagsNarration) writeNarration(key, ent, bagsText(i + 1));
    }
    if (production) {
        keep.select("GODOWN");
        // Ratios are worked out once per item, after all its rows are in, for the month of the
        // voucher date.
        for (const std::string& item : items) productionRatios(item, voucherDate.substr(0, 6));
    }
    // Drops each posted item's kept FIFO lists so the next costing includes these rows.
    for (const std::string& item : items) dropFifo(item);
    for (const char* alias : {"BPAID", "GODOWN"})
        if (keep.select(alias)) xb::dbCommit();
    writeAudit();
    return {};
}

// Reverses a voucher. Record numbers are gathered first, because each row's key is overwritten
// with kFreedKey and the row then moves out of the GVR order being walked.
void RGOD(std::string_view keyArg, bool locksHeld) {
    xb::DeferredSync deferred;
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    if (!keep.select("GODOWN")) {
        noTable("GODOWN", "RGOD");
        return;
    }
    StockLocks locks(locksHeld);
    keep.select("GODOWN");
    const std::string key = xb::padr(keyArg, 8);
    const std::vector<uint32_t> rows = voucherRows(key);
    for (uint32_t r : rows) {
        // GODOWN is selected again and the row returned to on each pass, because postTotals,
        // REVPACK, REVCOST and the narration calls work in other tables.
        keep.select("GODOWN");
        xb::dbGoTo(r);
        const std::string item = ftext("GPC"), head = ftext("GSH"), ent = ftext("ENT");
        const std::string movement = ftextTrim("GAF");
        postTotals(true);
        // Lot rows go in every edition, so that a reused key carries nothing of this voucher.
        if (isLotKept(itemFacts(item).lotdtl) && (movement == "0" || movement == "1")) REVPACK(key + ent, true);
        if (keepsCostCentres(head)) REVCOST("I" + key.substr(1, 7) + ent);
        deleteNarration(key, ent);
        dropFifo(item);
        keep.select("GODOWN");
        xb::dbGoTo(r);
        // Audited before the key is overwritten and the row deleted.
        audit({r}, "D");
        xb::fieldPut("GVR", Value::str(kFreedKey));
        xb::dbDelete();
        xb::dbCommit();
    }
    writeAudit();
}

std::string replaceStockVoucher() {
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    // The locks are taken once here and passed down as already held, so neither RGOD nor TGOD
    // releases them between the reversal and the new posting.
    StockLocks locks(false);
    // The reversal frees the old rows first: the buffer's lots are then checked against what
    // is left, and a refusal puts the voucher back as it was.
    const std::string key = xb::padr(rs::STVR.text(), 8);
    RGOD(key, true);
    const std::string why = TGOD(true);
    return why;
}

std::string stockHeadOf(std::string_view headArg) {
    const std::string head = xb::padr(headArg, 5);
    // Only heads beginning with 'G' are goods heads. Any other head, or one not found in MASTER,
    // comes back unchanged and padded to 5.
    if (head.empty() || head[0] != 'G') return head;
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return head;
    SETORDER("MCE");
    if (!xb::dbSeek(Value::str(head), 0)) return head;
    const std::string ca2 = ftext("CA2");
    // The stock head is characters 12 to 16 of CA2; a shorter CA2 leaves the head as it was.
    return ca2.size() >= 16 ? ca2.substr(11, 5) : head;
}

// Sums STOCK1 kind-"7" rows of the item into one total per godown and stock head, in first-seen
// order. The quantity of each row is CRAT minus DRAT, and totals whose quantity is below 0.0005 in
// size are dropped.
std::vector<GodownStock> godownStock(std::string_view itemArg, std::string_view date) {
    std::vector<GodownStock> out;
    areas::Keep keep;
    areas::OpenIfNeeded s1("STOCK1", "cde3", "cde3a");
    if (!keep.select("STOCK1")) return out;
    const std::string item = xb::padr(itemArg, 5);
    const std::string until = xb::alltrim(date);
    std::map<std::pair<std::string, std::string>, GodownStock> sums;
    std::vector<std::pair<std::string, std::string>> order;
    xb::dbSetOrder(2);
    const std::string key = "7" + item;
    // Field positions and the stock head of each goods head, looked up once.
    const int pCte = xb::fieldPos("CTE"), pCde = xb::fieldPos("CDE"), pDte = xb::fieldPos("DTE");
    const int pGod = xb::fieldPos("GOD"), pCde1 = xb::fieldPos("CDE1"), pCrat = xb::fieldPos("CRAT");
    const int pDrat = xb::fieldPos("DRAT"), pBags = xb::fieldPos("BAGS"), pExqt = xb::fieldPos("EXQT");
    const int pFats = xb::fieldPos("FATS"), pSnfs = xb::fieldPos("SNFS");
    auto text = [](int pos) {
        const Value v = xb::fieldGet(pos);
        return v.isStr() ? v.s() : std::string();
    };
    auto num = [](int pos) {
        if (pos <= 0) return 0.0;
        const Value v = xb::fieldGet(pos);
        return v.isNum() ? v.n() : 0.0;
    };
    std::map<std::string, std::string> headOf;
    // The order runs by godown and goods head: a run of rows adds to one sum, found once.
    std::string lastGod, lastGoods;
    GodownStock* run = nullptr;
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && text(pCde) == item && text(pCte) == "7"; xb::dbSkip(1)) {
        if (xb::deleted()) continue;
        std::string god = text(pGod), goods = text(pCde1);
        if (!until.empty() && text(pDte) > until) {
            // Dates run upward within a godown and goods head: the rest of the run is later still.
            xb::dbSeek(Value::str(key + god + goods + "99999999"), 1);
            xb::dbSkip(-1);
            continue;
        }
        if (run == nullptr || god != lastGod || goods != lastGoods) {
            auto h = headOf.find(goods);
            if (h == headOf.end()) {
                h = headOf.emplace(goods, stockHeadOf(goods)).first;
                // STOCK1 is selected again after the master lookup before the walk reads on.
                keep.select("STOCK1");
            }
            const auto k = std::make_pair(god, h->second);
            // Different goods heads that feed the same stock head in one godown add to the same
            // total.
            auto [it, added] = sums.try_emplace(k);
            if (added) {
                order.push_back(k);
                it->second.godown = god;
                it->second.stockHead = h->second;
            }
            run = &it->second;
            lastGod = std::move(god);
            lastGoods = std::move(goods);
        }
        run->qty += num(pCrat) - num(pDrat);
        run->bags += num(pBags);
        run->extraQty += num(pExqt);
        run->fats += num(pFats);
        run->snfs += num(pSnfs);
    }
    for (const auto& k : order) {
        const GodownStock& g = sums[k];
        if (std::fabs(g.qty) >= 0.0005) out.push_back(g);
    }
    return out;
}

namespace {

std::string nameOf(const char* alias, const char* index, const char* keyField, const std::string& code,
                   const char* nameField) {
    areas::Keep keep;
    areas::OpenIfNeeded t(alias, index);
    if (!keep.select(alias)) return code;
    SETORDER(keyField);
    if (!xb::dbSeek(Value::str(code), 0)) return code;
    return ftextRtrim(nameField);
}

std::string qtyText(double q) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12.3f", q);
    return buf;
}

}  // namespace

// Builds each line as the godown name (or "(none)") padded to 15, then ":", then the stock head
// name padded to 20. After that come the columns whose F_UNIT flag is '1', with F_UNIT padded to 6
// with '0'. The columns are quantity, quantity per second unit, extra quantity, quantity per bulk
// unit, bags (fats when bags are 0) and solids-not-fat.
std::vector<std::string> godownStockLines(std::string_view item, const std::vector<GodownStock>& rows) {
    // The item's units: second with its factor, fourth (bulk) with its factor; 0 counts as 1.
    double second = 1, fourth = 1;
    {
        areas::Keep keep;
        if (keep.select("PRODUCT")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(xb::padr(item, 5)), 0)) {
                // Edition K takes SUNIT and IQU when those fields exist, and NT2 and IGP6
                // otherwise.
                second = editionK() && xb::fieldPos("SUNIT") > 0 ? fnum("SUNIT") : fnum("NT2");
                fourth = editionK() && xb::fieldPos("IQU") > 0 ? fnum("IQU") : fnum("IGP6");
            }
        }
    }
    if (second == 0) second = 1;
    if (fourth == 0) fourth = 1;
    const std::string flags = xb::padr(rs::F_UNIT.text(), 6, '0');
    std::vector<std::string> lines;
    for (const GodownStock& g : rows) {
        std::string line = xb::padr(xb::alltrim(g.godown).empty() ? std::string("(none)")
                                                                  : nameOf("AREA1", "ace1", "ACE", g.godown, "ANE"),
                                    15) +
                           ":" + xb::padr(nameOf("MASTER", "mce", "MCE", g.stockHead, "MNE"), 20);
        const double cols[6] = {g.qty, g.qty / second, g.extraQty, g.qty / fourth, g.bags != 0 ? g.bags : g.fats,
                                g.snfs};
        bool any = false;
        for (int c = 0; c < 6; ++c)
            if (flags[size_t(c)] == '1') {
                line += qtyText(cols[c]);
                any = true;
            }
        // With no flag set, the line shows the quantity alone. For example, F_UNIT "11" becomes
        // "110000": quantity 120 with NT2 12 shows 120.000 and 10.000.
        if (!any) line += qtyText(g.qty);
        lines.push_back(line);
    }
    return lines;
}

// Returns the number of godown rows with stock. With show set, up to 6 rows are boxed on screen.
// Above 6, the operator is asked first and then picks from a menu, and the chosen row's godown is
// written to godown.
int GSTOCK(int row, int col, std::string_view item, bool show, std::string& godown, std::string_view date) {
    const std::vector<GodownStock> rows = godownStock(item, date);
    if (!show || rows.empty()) return int(rows.size());
    const std::vector<std::string> lines = godownStockLines(item, rows);
    if (rows.size() <= 6) {
        // Up to 6 rows in a box at row and column, kept inside the screen.
        const int width = int(lines[0].size());
        const int left = std::max(0, std::min(col, xb::maxCol() - width - 1));
        // Keeps the box above row 22 and inside the right edge. For example, 3 lines asked at row
        // 20 start at row 18, so the box spans rows 18 to 22.
        const int top = std::max(0, std::min(row, 22 - int(lines.size()) - 1));
        BOX(top, left, top + int(lines.size()) + 1, left + width + 1);
        for (size_t i = 0; i < lines.size(); ++i) xb::dispOutAt(top + 1 + int(i), left + 1, lines[i]);
        return int(rows.size());
    }
    if (xb::upper(BWARN(23, "Press <Y> to see godown-wise stock")) != "Y") return int(rows.size());
    std::vector<Value> prompts;
    for (size_t i = 0; i < lines.size(); ++i) prompts.push_back(Value::str(std::to_string(i + 1) + "|" + lines[i]));
    // The menu numbers rows from 1, so the pick is taken back by one to index rows; any pick out
    // of range leaves godown as it was.
    const int pick = MENUCH(Value::array(std::move(prompts)), 1, true);
    if (pick > 0 && size_t(pick) <= rows.size()) godown = rows[size_t(pick) - 1].godown;
    return int(rows.size());
}

namespace {

Value tgodProc(xb::Args&) { return Value::str(TGOD()); }

// Reverses the voucher whose key is in STVR.
Value rgodProc(xb::Args&) {
    RGOD(rs::STVR.text());
    return Value();
}

// GSTOCK(row, col, item [, show [, qty [, @godown [, date]]]])
Value gstockProc(xb::Args& a) {
    std::string god = a.text(5);
    // show is true unless the caller passes it. Argument 5 is the godown reference, written back
    // only when it was passed.
    const bool show = a.logic(3, true);
    const int n = GSTOCK(a.integer(0), a.integer(1), a.text(2), show, god, a.text(6));
    if (a.count() > 5) a[5] = Value::str(god);
    return Value::num(n);
}

const xb::ProcDef kGodownProcDefs[] = {
    {"TGOD", tgodProc, xb::PROC_NOT_FROM_TEXT},
    {"RGOD", rgodProc, xb::PROC_NOT_FROM_TEXT},
    {"GSTOCK", gstockProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGodownProcs = kGodownProcDefs;

}  // namespace kx
