// Bottom charges and tax heads: line amounts, GST rows, the rows computed line by line, the
// final round-off and reverse charge, predefined charges and the checks on leaving.
#include "billing/charges.h"
#include "billing/procs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

std::string one(char c) { return std::string(1, c); }
// Positions beyond the end read as blank, so short fields behave like blank ones.
char at(const std::string& s, size_t pos) { return pos < s.size() ? s[pos] : ' '; }
// A blank or NUL flag reads as '0'.
char flag(char c) { return c == ' ' || c == 0 ? '0' : c; }
double r2(double x) { return areas::round(x, 2); }

// For example, cch "s" and key "12" give "s12" followed by five spaces; only the first character
// of cch is used.
std::string bottomKey(std::string_view cch, std::string_view key) {
    return xb::left(cch, 1) + xb::padr(std::string(key), 7);
}

// A GST group that adds to the GST amount of the bill.
bool gstAmountGroup(char g) { return g == '0' || g == '1' || g == '2' || g == '3' || g == '5'; }

// --- the bill's lines ----------------------------------------------------------------------------

struct Line {
    // rec is the line's record in tbill. heads is the trimmed BHEAD list of head letters that
    // apply to the line item-wise.
    uint32_t rec = 0;
    std::string item, goods, heads;
    // mrp is MRP times quantity, free is the free quantities (FREE plus FREE1) valued at the rate,
    // bulk is the item's IGP6 factor and bags is BED read as a number.
    double qty = 0, rate = 0, amount = 0, taxes = 0, mrp = 0, free = 0, bulk = 1, bags = 0;
    // A line with EVST "1" takes no bottom head at all.
    bool skipped = false;
};

}  // namespace

double lineAmount(double qty, double rate, double disc, char kind, double bulk, double days) {
    // The gross amount is rounded before the discount. The kind selects the discount: ' ' or '0' a
    // percentage of gross, '1' a flat amount, '2' an amount per unit, and any other kind an amount
    // per unit times the bulk factor. For example, qty 10 at rate 25 gives gross 250; kind '0'
    // with disc 4 gives 240, and kind '2' with disc 1.5 gives 235.
    const double gross = r2(qty * rate * days);
    double off = 0;
    switch (kind) {
    case ' ':
    case '0':
        off = gross * disc / 100;
        break;
    case '1':
        off = disc;
        break;
    case '2':
        off = disc * qty;
        break;
    default:
        off = disc * qty * bulk;
        break;
    }
    return r2(gross - off);
}

namespace {

// --- look-ups kept for one bill ------------------------------------------------------------------

struct Account {
    bool found = false;
    // These are read from master: TAXSYSTEM, TAXHEADS (a comma list of tax accounts), CA2,
    // BOTTCHRG (head letters by side), GSTHEAD and TAXV. rate is MTR and abate is MTR2.
    std::string taxSystem, taxHeads, ca2, bottom, gstHead, taxv;
    double rate = 0, abate = 0;
};

// What the working out of one bill has read of the masters, while a BillLookups lives.
struct Lookups {
    std::map<std::string, Account> accounts;
    std::map<std::pair<char, char>, ChargeHead> heads;
    std::map<std::string, double> bulk;
};
std::unique_ptr<Lookups>& lookups() {
    // There is a single cache for the process. It is null whenever no BillLookups is alive.
    static std::unique_ptr<Lookups> l;
    return l;
}

// Reads through read once a bill while look-ups are kept, every time when not.
template <class Key, class T, class Read>
T kept(std::map<Key, T> Lookups::*store, const Key& key, Read read) {
    Lookups* l = lookups().get();
    // Without a live cache every call reads the masters again.
    if (!l) return read();
    auto& m = (*l).*store;
    if (auto it = m.find(key); it != m.end()) return it->second;
    // Results that were not found are cached as well, so a bill reads each missing key only once.
    return m.emplace(key, read()).first->second;
}

// The charging head of the side kind and letter.
ChargeHead chargeHead(char kind, char letter) {
    return kept(&Lookups::heads, std::make_pair(kind, letter), [&] { return readChargeHead(kind, letter); });
}

// The bulk factor of an item (IGP6, 1 when 0).
double readBulkFactor(const std::string& item) {
    areas::Keep keep;
    // An item that cannot be read gets a factor of 1, so quantities are never multiplied by 0.
    if (!keep.select("product")) return 1;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(item), 0)) return 1;
    const double f = fnum("IGP6");
    return f == 0 ? 1 : f;
}
double bulkFactor(const std::string& item) {
    return kept(&Lookups::bulk, item, [&] { return readBulkFactor(item); });
}

std::vector<Line> readLines(const std::string& key) {
    std::vector<Line> out;
    areas::Keep keep;
    if (!keep.select("tbill")) return out;
    // Order 0 walks tbill in record order; every record is checked against the key rather than
    // sought.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("BBN") != key) continue;
        Line l;
        l.rec = xb::recNo();
        l.item = ftext("BIC");
        l.goods = ftext("BGC");
        l.heads = xb::rtrim(ftext("BHEAD"));
        l.qty = fnum("BQY");
        l.rate = fnum("BPE");
        l.amount = fnum("BAT");
        l.taxes = fnum("BAX") + fnum("BAX1");
        l.mrp = fnum("MRP") * l.qty;
        l.free = (fnum("FREE") + fnum("FREE1")) * l.rate;
        // BED is text; a value that is not numeric reads as 0 bags.
        l.bags = std::strtod(ftext("BED").c_str(), nullptr);
        l.skipped = ftext("EVST") == "1";
        out.push_back(l);
    }
    // The bulk factors are looked up only after the scan of tbill is finished.
    for (Line& l : out) l.bulk = bulkFactor(l.item);
    return out;
}

// --- accounts ------------------------------------------------------------------------------------

Account lookUpAccount(const std::string& code) {
    Account a;
    areas::Keep keep;
    // A blank code, or master not being available, gives an Account with found false.
    if (xb::rtrim(code).empty() || !keep.select("master")) return a;
    xb::dbSetOrder(1);
    // The code is padded to 5 for an exact seek in order 1.
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) return a;
    a.found = true;
    a.taxSystem = ftext("TAXSYSTEM");
    a.taxHeads = xb::rtrim(ftext("TAXHEADS"));
    a.ca2 = ftext("CA2");
    a.bottom = ftext("BOTTCHRG");
    a.gstHead = ftext("GSTHEAD");
    a.taxv = ftext("TAXV");
    a.rate = fnum("MTR");
    a.abate = fnum("MTR2");
    return a;
}
Account readAccount(const std::string& code) {
    return kept(&Lookups::accounts, code, [&] { return lookUpAccount(code); });
}

// Splits a comma list into trimmed codes and drops empty pieces. For example, "TA1, ,TB2" gives
// TA1 and TB2, and an empty list gives nothing.
std::vector<std::string> splitHeads(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    // The condition uses <= so that the piece after a trailing comma is still examined.
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string code = xb::alltrim(list.substr(start, comma == std::string::npos ? comma : comma - start));
        if (!code.empty()) out.push_back(code);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// --- bottom rows ---------------------------------------------------------------------------------

struct Row {
    uint32_t rec = 0;
    // letter is BDC[1], totalFlag BOA[10], status BOA[11], base BVL[0] and group GSTGROUP[0];
    // blanks in the flags read as '0'.
    char letter = ' ', totalFlag = '0', status = '0', base = '0', group = ' ';
    double rate = 0, less = 0;
    bool itemWise = false, shownOnly = false, notCounted = false, weight = false, taxable = false, freeGoods = false,
         roundRupee = false;
    // surc names the head or group that a base '3' or '6' row is computed on. truck names the head
    // that a "p" row takes back.
    std::string account, surc, truck;
    // boaAmount repeats the BOA number and is used as the whole-bill amount of lump and fixed
    // rows.
    double boaAmount = 0;
    // Results.
    double amount = 0, onFree = 0, freeBase = 0, baseUsed = 0;
};

// Reads the current record of the bottom-row table; the caller positions it.
Row readRow() {
    Row r;
    r.rec = xb::recNo();
    const std::string bdc = ftext("BDC"), boa = xb::padr(ftext("BOA"), 12);
    r.letter = at(bdc, 1);
    // The rate or amount is the number in the first 10 characters of BOA.
    r.rate = std::strtod(boa.substr(0, 10).c_str(), nullptr);
    r.boaAmount = r.rate;
    r.totalFlag = flag(boa[10]);
    r.status = flag(boa[11]);
    r.base = flag(at(ftext("BVL"), 0));
    r.group = at(ftext("GSTGROUP"), 0);
    r.less = fnum("LESS");
    r.itemWise = ftext("SITEM") == "1";
    r.shownOnly = ftext("CHARGX") == "1";
    r.notCounted = ftext("XVOU") == "1";
    // XVOU "3" marks a weight row only in business "i". Elsewhere such a row still counts.
    r.weight = ftext("XVOU") == "3" && rs::MFCODE.text() == "i";
    r.taxable = ftext("ATAX") == "1";
    r.freeGoods = ftext("FREX") == "1";
    r.roundRupee = ftext("RO") == "1";
    r.account = xb::rtrim(ftext("BGC"));
    r.surc = xb::rtrim(ftext("SURC"));
    r.truck = xb::rtrim(ftext("TRUCK"));
    return r;
}

// The bill's bottom rows in processing order (side letter, then sequence); spreadOnly: only the
// rows whose total flag is other than "0" (on a sale, included in the line amounts).
std::vector<Row> readRows(const std::string& bbn, bool spreadOnly = false) {
    std::vector<Row> out;
    // The bottom-row table is left selected afterwards, so callers select their own area again.
    if (!selectBottomRows(kBottomRowOrder)) return out;
    xb::dbSeek(Value::str(bbn), 1);
    for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string bdc = ftext("BDC");
        // Rows whose BDC begins with '6' are never processed. spreadOnly drops rows whose total
        // flag reads '0'.
        if (bdc[0] == '6' || (spreadOnly && flag(at(ftext("BOA"), 10)) == '0')) continue;
        out.push_back(readRow());
    }
    return out;
}

// A row counted in the running amount (bases "0" and "2").
bool counted(const Row& r) { return !r.shownOnly && !r.notCounted && !r.weight; }

// A row whose amount is part of the bill total: sales rows posted apart ("0"), purchase rows
// of a separate ledger counted in the total ("2", "4").
bool inTotal(const Row& r, char side) {
    if (!counted(r)) return false;
    // A purchase row joins the total only with flag '2' or '4'. A sales row joins it only with
    // flag '0'; rows with other flags are spread into the line amounts by ECALC1 instead.
    if (side == '2') return r.totalFlag == '2' || r.totalFlag == '4';
    return r.totalFlag == '0';
}

bool appliesTo(const Row& r, const Line& l) {
    // A line marked skipped takes no row. A general row takes every other line, and an item-wise
    // row takes only the lines that list its letter.
    if (l.skipped) return false;
    return !r.itemWise || l.heads.find(r.letter) != std::string::npos;
}

std::string headVarName(char letter) {
    const unsigned char c = static_cast<unsigned char>(letter);
    // Digits and capital letters keep their character; any other letter is named by its code. For
    // example, 'F' gives E_F and 'a' gives E_97.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return "E_" + one(letter);
    return "E_" + std::to_string(int(c));
}

void setHeadVar(char letter, double amount) {
    const std::string name = headVarName(letter);
    // The variable is declared public on first use, so formulas of later heads can read it.
    if (!xb::findMemvar(name)) xb::declarePublic(name, Value::num(0, 2));
    xb::assignMemvar(name, Value::num(amount, 2));
}

// The stored formula of a head (base "7"), evaluated under the rules of stored text.
double formulaValue(const ChargeHead& h) {
    if (h.formula.empty()) return 0;
    std::string err;
    const xb::Expr e = xb::tryCompile(h.formula, &err);
    // A formula that does not compile warns and contributes 0 rather than stopping the
    // computation.
    if (!e.valid()) {
        BWARN(23, "Invalid formula of head " + one(h.letter) + ": " + err);
        return 0;
    }
    return e.eval().n();
}

}  // namespace

// Only the outermost instance creates the cache; nested instances share it.
BillLookups::BillLookups() : outer_(!lookups()) {
    if (outer_) lookups() = std::make_unique<Lookups>();
}
BillLookups::~BillLookups() {
    // The outermost instance discards the cache, so the next bill reads the masters afresh.
    if (outer_) lookups().reset();
}

char bottomSide(std::string_view cch) { return chargeSideOfPrefix(cch).kind; }

namespace {

// The fields of head h's row of the bill bbn, in the order they are written.
FieldValues headRowValues(const ChargeHead& h, const std::string& bbn, bool itemWise) {
    // A head marked less '1' is stored with a negative rate, which makes it a discount.
    const double rate = h.less == '1' ? -h.rate : h.rate;
    // BOA holds the rate in 10 places (4 decimals for percentage heads, otherwise 2), then the
    // head's status and unit. readRow reads these back as the total flag and the row status. For
    // example, rate 5, status '0' and unit '1' give "    5.0000" followed by "0" and "1".
    FieldValues v = {{"BBN", Value::str(bbn)},
                     {"BDC", Value::str(one(h.kind) + h.letter)},
                     {"BGC", Value::str(h.account)},
                     {"BOA", Value::str(xb::strNum(rate, 10, h.unit == '1' ? 4 : 2) + one(h.status) + one(h.unit))}};
    for (auto& f : headRowFields(h)) v.push_back(std::move(f));
    v.emplace_back("SEQ", Value::num(h.seq));
    v.emplace_back("SITEM", Value::str(itemWise ? "1" : "0"));
    v.emplace_back("DESC", Value::str(h.name));
    return v;
}

// The fields of a GST row: the head's row, item-wise, in the GST group given.
FieldValues gstRowValues(const ChargeHead& h, const std::string& bbn, const std::string& group) {
    FieldValues v = headRowValues(h, bbn, true);
    v.emplace_back("GSTGROUP", Value::str(group));
    return v;
}

}  // namespace

void appendHeadRow(const ChargeHead& h, const std::string& bbn, bool itemWise) {
    // Appends to whichever area is current; callers select the bottom-row table beforehand.
    xb::dbAppend();
    putFields(headRowValues(h, bbn, itemWise));
}

// --- cumulative figures --------------------------------------------------------------------------

double partyHeadTotal(char side, std::string_view party, std::string_view code, std::string_view from,
                      std::string_view to) {
    // The key prefix is '6' on the purchase side and '8' otherwise, followed by the party padded
    // to 5 and the code.
    const std::string prefix = one(side == '2' ? '6' : '8') + xb::padr(std::string(party), 5) + std::string(code);
    // A date text of 8 or more characters contributes its characters 2 to 7, so "yyyymmdd" becomes
    // "yymmdd". A shorter text gives no bound.
    auto slot = [](std::string_view d) { return d.size() >= 8 ? std::string(d.substr(2, 6)) : std::string(); };
    const std::string first = slot(from), last = slot(to);
    // Opens cash1 with index cde1 when it is not already open.
    const areas::OpenIfNeeded totals("cash1", "cde1");
    areas::Keep keep;
    if (!keep.select("cash1")) return 0;
    xb::dbSetOrder(1);
    double total = 0;
    // Positions at the first key from the start slot onward.
    xb::dbSeek(Value::str(prefix + first), 1);
    for (; !xb::eof(); xb::dbSkip()) {
        const std::string key = ftext("CTE") + ftext("CDE") + ftext("DTE");
        // The scan stops once the key leaves the prefix, or passes the last slot when one is
        // given.
        if (key.compare(0, prefix.size(), prefix) != 0) break;
        if (!last.empty() && key.substr(prefix.size(), 6) > last) break;
        // Deleted records are skipped without ending the scan; each remaining record adds credit
        // minus debit.
        if (!xb::deleted()) total += fnum("CRAT") - fnum("DRAT");
    }
    return r2(total);
}

namespace {

// The bill date "yyyymmdd" of the bill being edited.
std::string billDate() {
    const Value& d = rs::MBDE.value();
    // A date value is converted to its dtos text; any other value is used as trimmed text.
    return d.isDate() ? xb::dateToDtos(d.j()) : xb::rtrim(d.s());
}

// The code under which a head's party totals are kept: side + letter ("Y"), "v" + group ("G");
// empty when the head keeps none.
std::string cumulativeCode(const ChargeHead& h) {
    switch (h.cumulative) {
    case 'Y':
    case 'y':
        return one(h.kind) + h.letter;
    case 'G':
    case 'g':
        // A group type of '0' or below keeps no party totals.
        return h.groupType > '0' ? "v" + one(h.groupType) : std::string();
    default:
        return {};
    }
}

// The amounts the saved copy of the bill bbn holds, by head letter (its totals are already in
// cash1 and must not be counted twice while the bill is edited).
std::map<char, double> savedRowAmounts(const std::string& bbn, char side) {
    std::map<char, double> out;
    areas::Keep keep;
    // Without nara1 the map is empty, and nothing is subtracted.
    if (!keep.select("nara1")) return out;
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str(bbn + one(side)), 1);
    for (; !xb::eof() && ftext("BBN") == bbn && at(ftext("BDC"), 0) == side; xb::dbSkip())
        if (!xb::deleted()) out[at(ftext("BDC"), 1)] += fnum("BNET");
    return out;
}

// The party's cumulative amount under code up to the bill date: the saved bills less the saved
// copy of this bill, plus thisBill.
double cumulativeOf(char side, const std::string& code, const std::string& from, double savedHere, double thisBill) {
    const std::string party = rs::MBSC.text();
    // With no code or no party, the figure is this bill's amount alone.
    if (code.empty() || xb::rtrim(party).empty()) return r2(thisBill);
    // For example, saved bills totalling 5000, of which 300 is the saved copy of this bill, plus
    // 450 on the bill now give 5150.
    return r2(partyHeadTotal(side, party, code, from, billDate()) - savedHere + thisBill);
}

}  // namespace

// --- BILLCALC, ECALC1 ----------------------------------------------------------------------------

double BILLCALC() {
    const bool days = xb::alltrim(rs::MFCODE.text()) == "h";  // rent by days: BQY1 holds the days
    // The bill is the one named by SBBN, with no prefix.
    const std::vector<Line> lines = readLines(xb::padr(rs::SBBN.text(), 7));
    areas::Keep keep;
    if (!keep.select("tbill")) return 0;
    double sum = 0;
    for (const Line& l : lines) {
        xb::dbGoTo(l.rec);
        const double amount =
            lineAmount(l.qty, l.rate, fnum("BSD"), at(ftext("BSD1"), 0), l.bulk, days ? fnum("BQY1") : 1);
        xb::fieldPut("BAT", Value::num(amount, 2));
        sum += amount;
    }
    xb::dbCommit();
    // Returns the rounded sum of the new line amounts.
    return r2(sum);
}

void ECALC1() {
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    // An empty CCH means the sales prefix "s".
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const bool gst = areas::gstSystem();
    const bool days = xb::alltrim(rs::MFCODE.text()) == "h";  // rent by days: BQY1 holds the days
    std::vector<Line> lines = readLines(key);
    areas::Keep keep;
    if (!keep.select("tbill")) return;
    // highest tracks the largest ENT among the lines, which is published as B_ENT.
    double highest = 0;
    for (Line& l : lines) {
        xb::dbGoTo(l.rec);
        l.amount = lineAmount(l.qty, l.rate, fnum("BSD"), at(ftext("BSD1"), 0), l.bulk, days ? fnum("BQY1") : 1);
        const Account goods = readAccount(l.goods);
        double bax = 0, bax1 = 0;
        // A GST line of a goods account with tax heads carries its GST in the bottom rows.
        if (!(gst && goods.taxSystem == "1")) {
            // The tax account is BTC, or the first 5 characters of the goods account's CA2 when
            // BTC is blank.
            std::string head = xb::rtrim(ftext("BTC"));
            if (head.empty()) head = xb::rtrim(goods.ca2.substr(0, 5));
            const Account tax = readAccount(head), second = readAccount(ftext("BTC1"));
            if (tax.found) {
                // TAXV "1" levies the tax on the MRP value; otherwise it is levied on the line
                // amount.
                const double value = tax.taxv == "1" ? l.mrp : l.amount;
                // For example, amount 1000 at rate 12.5 with abatement 20 gives 1000 × 12.5 × 0.8
                // / 100 = 100. A second account at 2 then adds 2 as BAX1.
                bax = r2(value * tax.rate * (1 - tax.abate / 100) / 100);
                if (second.found) bax1 = r2(bax * second.rate / 100);
            }
        }
        l.taxes = bax + bax1;
        xb::fieldPut("BAT", Value::num(l.amount, 2));
        xb::fieldPut("BAX", Value::num(bax, 2));
        xb::fieldPut("BAX1", Value::num(bax1, 2));
        // TAXB is cleared on every line so that the reductions below start from zero.
        xb::fieldPut("TAXB", Value::num(0, 2));
        highest = std::max(highest, std::strtod(ftext("ENT").c_str(), nullptr));
    }
    rs::B_ENT.setPublic(Value::num(highest, 0));
    // Rows included in the lines' amounts (sales "Sale Incl").
    const std::vector<Row> rows = bottomSide(cch) == '3' ? readRows(bottomKey(cch, key), true) : std::vector<Row>();
    // readRows leaves the bottom-row table selected, so tbill is selected again.
    keep.select("tbill");
    for (const Row& r : rows) {
        // The amount spread is the row's BNET from its last computation.
        areas::select("nara3");
        xb::dbGoTo(r.rec);
        const double amount = fnum("BNET");
        keep.select("tbill");
        double total = 0;
        auto basis = [&](const Line& l) {
            // Row status '2' spreads by bulk times quantity, '3' by quantity, and any other status
            // by the line amount.
            return r.status == '2' ? l.bulk * l.qty : r.status == '3' ? l.qty : l.amount;
        };
        for (const Line& l : lines)
            if (appliesTo(r, l)) total += basis(l);
        // Rows whose basis totals to zero are skipped, which avoids a division by zero.
        if (areas::countsAsZero(total)) continue;
        for (Line& l : lines) {
            if (!appliesTo(r, l)) continue;
            // For example, a row of 30 over lines of 100 and 200 gives shares of 10 and 20. Each
            // share is rounded on its own, so the shares need not add up exactly.
            const double share = r2(amount * basis(l) / total);
            xb::dbGoTo(l.rec);
            // Later rows spread on amounts that already include the earlier rows' shares.
            l.amount = r2(l.amount + share);
            xb::fieldPut("BAT", Value::num(l.amount, 2));
            // The share of a row that is not taxable is taken off TAXB.
            if (!r.taxable) xb::fieldPut("TAXB", Value::num(fnum("TAXB") - share, 2));
        }
    }
    xb::dbCommit();
}

// --- OTHR1B --------------------------------------------------------------------------------------

namespace {

// The figure fields of a bottom row, which the computation of the rows writes over.
constexpr std::string_view kRowFigures[] = {"BNET", "FNET", "EXBASE", "P_AMT", "WBOA"};

// Whether the current nara3 row, its head's fields just written over it (putHeadRow), now holds
// what a row appended for the head would hold: every other field blank (figures aside when the
// rows' computation follows and writes them).
bool onlyHeadFields(const FieldValues& written, bool figuresFollow) {
    // Field positions are 1-based, so the mark vector has one extra slot.
    const int n = xb::fieldCount();
    std::vector<char> set(size_t(n) + 1, 0);
    for (const auto& w : written) set[size_t(xb::fieldPos(w.first))] = 1;
    if (figuresFollow)
        for (std::string_view f : kRowFigures) set[size_t(xb::fieldPos(f))] = 1;
    for (int i = 1; i <= n; ++i) {
        if (set[size_t(i)]) continue;
        // A character field counts as blank only when it is all spaces. Other types are checked
        // with isEmpty.
        if (xb::fieldInfo(i).type == 'C') {
            if (xb::fieldView(i).find_first_not_of(' ') != std::string_view::npos) return false;
            continue;
        }
        if (!xb::isEmpty(xb::fieldGet(i))) return false;
    }
    return true;
}

}  // namespace

bool OTHR1B(std::string_view billKey, std::string_view side, bool figuresFollow) {
    // The side defaults to sales '3'. Purchase rows always use the prefix "x", and other sides use
    // CCH, defaulting to "s".
    const char s = side.empty() ? '3' : side[0];
    const ChargeSide cs = chargeSideOfKind(s);
    const std::string cch = s == '2' ? std::string("x") : rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const std::string key = xb::padr(std::string(billKey), 7), bbn = bottomKey(cch, key);
    areas::Keep keep;
    // complete turns false whenever a goods account lacks tax heads or a wanted head is undefined;
    // the rows that can be built are still built.
    bool complete = true;
    // The rows of the table in record order (the order the save copies them in): the bill's GST
    // rows go, and their letters leave the lines.
    struct Held {
        uint32_t rec;
        char letter;
        // ours marks rows of this bill and side, and gst marks those among them that are GST rows.
        bool ours, gst;
    };
    std::vector<Held> held;
    std::string removed;
    if (!selectBottomRows(kBottomRowOrder)) return false;
    keep.keep(xb::currentArea());
    // Order 0 makes the positions in held follow record order.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string bdc = ftext("BDC");
        const bool ours = ftext("BBN") == bbn && at(bdc, 0) == s;
        bool gstRow = false;
        if (ours) {
            const std::string account = xb::rtrim(ftext("BGC"));
            const char g = at(ftext("GSTGROUP"), 0);
            // A GST row is one whose account begins with 'T' and whose group is one of 0 to 5 or A
            // to D, or any row on account TG019.
            gstRow = (!account.empty() && account[0] == 'T' && g != ' ' &&
                      std::string_view("012345ABCD").find(g) != std::string_view::npos) ||
                     account == "TG019";
            if (gstRow) removed += at(bdc, 1);
        }
        // Every record is held, rows of other bills included, so the end of the table can be
        // compared with the rows wanted.
        held.push_back({xb::recNo(), at(bdc, 1), ours, gstRow});
    }
    std::vector<Line> lines = readLines(key);
    // The letters each line gets, and each letter's tax account.
    std::string letters;
    std::map<char, std::string> accountOf;
    for (Line& l : lines) {
        std::string kept;
        // The letters of the GST rows being removed leave every line's list.
        for (char c : l.heads)
            if (removed.find(c) == std::string::npos) kept += c;
        l.heads = kept;
        const Account goods = readAccount(l.goods);
        // A goods account with no tax system "1" or no tax heads warns and makes the result
        // incomplete; the line keeps its stripped list.
        if (goods.taxSystem != "1" || goods.taxHeads.empty()) {
            BWARN(23, "Tax heads not attached to goods head:" + xb::rtrim(l.goods));
            complete = false;
            continue;
        }
        std::vector<std::string> taxes = splitHeads(goods.taxHeads);
        // Only one extra head is added: the TCS head unless it is blank, TZ001 or TZ006, or else
        // the TDS head unless it is blank or TZ006.
        const std::string tcs = xb::alltrim(rs::MTCSHEAD.text()), tds = xb::alltrim(rs::MTDSHEAD.text());
        if (!tcs.empty() && tcs != "TZ001" && tcs != "TZ006")
            taxes.push_back(tcs);
        else if (!tds.empty() && tds != "TZ006")
            taxes.push_back(tds);
        for (const std::string& t : taxes) {
            const Account tax = readAccount(t);
            // BOTTCHRG gives the head letter at position 1 on the purchase side and at position 0
            // otherwise. A blank letter adds nothing.
            const char letter = at(tax.bottom, s == '2' ? 1 : 0);
            if (letter == ' ') continue;
            // A line's list is capped at 10 letters.
            if (l.heads.find(letter) == std::string::npos && l.heads.size() < 10) l.heads += letter;
            // The first tax account that gives a letter fixes that letter's place in the order and
            // its GSTHEAD account.
            if (letters.find(letter) == std::string::npos) {
                letters += letter;
                accountOf[letter] = tax.gstHead;
            }
        }
    }
    // The lines' head lists.
    if (areas::select("tbill")) {
        for (const Line& l : lines) {
            xb::dbGoTo(l.rec);
            xb::fieldPut("BHEAD", Value::str(l.heads));
        }
        xb::dbCommit();
    }
    // One row for each letter, from its charging head, in the order of the letters after every
    // other row; a head of the list already on the bill under another account is replaced.
    std::vector<std::pair<ChargeHead, std::string>> wanted;  // head, GST group
    for (char letter : letters) {
        const ChargeHead h = chargeHead(s, letter);
        // An undefined head warns, makes the result incomplete and gets no row.
        if (!h.settled) {
            BWARN(23, "Charging head undefined " + std::string(cs.settings) + letter);
            complete = false;
            continue;
        }
        // The row's GST group is the first character of the tax account's GSTHEAD, or the head's
        // own gst when that account is blank.
        wanted.emplace_back(h, accountOf[letter].empty() ? one(h.gst) : accountOf[letter].substr(0, 1));
    }
    // A row is replaced when it is ours and is either a GST row or carries a letter that is
    // wanted.
    auto replaced = [&](const Held& r) {
        return r.ours && (r.gst || std::any_of(wanted.begin(), wanted.end(),
                                               [&](const auto& w) { return w.first.letter == r.letter; }));
    };
    // The rows that already end the table as the first rows wanted would be appended stay where
    // they are, made over into those rows (unchanged when they were so already).
    areas::select("nara3");
    // stay is how many trailing rows of the table may be reused, starting at index from.
    size_t stay = std::min(wanted.size(), held.size()), from = held.size() - stay;
    auto fits = [&] {
        for (size_t i = 0; i < stay; ++i)
            if (!replaced(held[from + i]) || held[from + i].letter != wanted[i].first.letter) return false;
        return true;
    };
    // Each failed match drops the earliest candidate. For example, with 10 held rows and 3 wanted,
    // rows 7 to 9 are compared with wanted 0 to 2, then rows 8 and 9 with wanted 0 and 1, then row
    // 9 with wanted 0.
    for (; stay > 0 && !fits(); --stay) ++from;
    for (size_t i = 0; i < stay; ++i) {
        xb::dbGoTo(held[from + i].rec);
        const FieldValues fields = gstRowValues(wanted[i].first, bbn, wanted[i].second);
        putFields(fields);
        // A sales row included in the line amounts gives them its amount before it is worked out.
        const bool spread = s == '3' && flag(wanted[i].first.status) != '0';
        // When a reused row holds any other filled field, reuse stops at that row. It and the rows
        // after it then fall into the deletion below and are appended again.
        if (!onlyHeadFields(fields, figuresFollow && !spread)) {
            stay = i;
            break;
        }
    }
    // Every replaced row outside the reused run is deleted.
    for (size_t i = 0; i < held.size(); ++i)
        if ((i < from || i >= from + stay) && replaced(held[i])) {
            xb::dbGoTo(held[i].rec);
            xb::dbDelete();
        }
    // The wanted rows not covered by reuse are appended after all others.
    for (size_t i = stay; i < wanted.size(); ++i) {
        xb::dbAppend();
        putFields(gstRowValues(wanted[i].first, bbn, wanted[i].second));
    }
    // The index order is restored before returning.
    xb::dbSetOrder(1);
    xb::dbCommit();
    return complete;
}

// --- KOTHR1X -------------------------------------------------------------------------------------

BottomTotals computeBottomRows(std::string_view cch, std::string_view billKey) {
    BottomTotals t;
    const std::string key = xb::padr(std::string(billKey), 7), bbn = bottomKey(cch, key);
    const char side = bottomSide(cch);
    areas::Keep keep;
    // Both tbill and nara3 are named to keep, since the passes below switch between the two areas.
    keep.keepAlias("tbill");
    keep.keepAlias("nara3");
    std::vector<Line> lines = readLines(key);
    std::vector<Row> rows = readRows(bbn);
    std::vector<ChargeHead> heads;
    // heads runs parallel to rows, one code-book head per row.
    for (const Row& r : rows) heads.push_back(chargeHead(side, r.letter));
    double lineAmounts = 0;
    for (const Line& l : lines) {
        // t.lines includes the line taxes, but T_AMT holds only the line amounts.
        t.lines += l.amount + l.taxes;
        lineAmounts += l.amount;
    }
    rs::T_AMT.setPublic(Value::num(r2(lineAmounts), 2));

    // Lump sums are spread over the lines they apply to, in proportion to the line amounts.
    std::vector<double> lumpBasis(rows.size(), 0);
    std::vector<size_t> lastLine(rows.size(), SIZE_MAX);
    // lumpBasis sums the amounts of the lines that each row applies to. lastLine is the last such
    // line, or SIZE_MAX when the row applies to none.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < lines.size(); ++j)
            if (appliesTo(rows[i], lines[j])) {
                lumpBasis[i] += lines[j].amount;
                lastLine[i] = j;
            }
    std::vector<double> lumpSpread(rows.size(), 0);

    // First pass: line by line.
    areas::select("tbill");
    for (size_t j = 0; j < lines.size(); ++j) {
        const Line& l = lines[j];
        // running and runningTax grow by the counted rows in processing order, so a later row's
        // base includes the earlier ones.
        double running = l.amount, runningTax = l.amount + l.taxes, taxable = l.amount, gstSoFar = 0;
        double igst = 0, sgst = 0, cgst = 0, cess = 0, qtyCess = 0, gstBase = 0, excluded = 0;
        bool firstGst = true;
        // onLine holds amounts by head letter (bases '3') and groupOnLine amounts by group type
        // (bases '6'); both cover this line only.
        std::map<char, double> onLine;
        std::map<char, double> groupOnLine;
        for (size_t i = 0; i < rows.size(); ++i) {
            Row& r = rows[i];
            double a = 0;
            if (!appliesTo(r, l)) {
                // A row that skips this line sets its head variable to 0, so formulas see no stale
                // amount from an earlier line.
                setHeadVar(r.letter, 0);
                continue;
            }
            // For example, rate 10 with less 20 gives 10 × 0.8 / 100 = 0.08.
            const double factor = r.rate * (1 - r.less / 100) / 100;
            double baseUsed = 0;
            // Row status comes from BOA[11]: '1' is a percentage, '2' per bulk unit or bag, '3'
            // per quantity and '0' a lump sum. Any other status yields nothing here.
            switch (r.status) {
            case '1': {
                char base = r.base;
                // Compensation cess is levied on the taxable value, never on the tax.
                if (base == '9' && r.group == '5') base = '8';
                double b = 0;
                bool withFree = false;
                switch (base) {
                case '0':
                    b = running, withFree = true;
                    break;
                case '1':
                    b = l.amount, withFree = true;
                    break;
                case '2':
                    b = runningTax, withFree = true;
                    break;
                case '3':
                    // Base '3' uses the amount of the head named in SURC so far on this line; a
                    // blank SURC reads as ' '.
                    b = onLine[r.surc.empty() ? ' ' : r.surc[0]];
                    break;
                case '4':
                    b = l.mrp;
                    break;
                case '5':
                    b = l.qty * l.rate, withFree = true;
                    break;
                case '6':
                    b = groupOnLine[r.surc.empty() ? ' ' : r.surc[0]];
                    break;
                case '7':
                    // A formula may read the E_ variables of the rows already computed on this
                    // line.
                    b = formulaValue(heads[i]);
                    break;
                case '8':
                    b = taxable;
                    break;
                case '9':
                    b = gstSoFar;
                    break;
                default:
                    b = l.amount;
                    break;
                }
                baseUsed = b;
                // A formula head with rate 0 takes the formula's value itself as its amount.
                if (base == '7' && r.rate == 0)
                    a = r2(b);
                else
                    a = r2((b + (withFree && r.freeGoods ? l.free : 0)) * factor);
                if (r.freeGoods) {
                    r.onFree += r2(l.free * factor);
                    r.freeBase += l.free;
                }
                break;
            }
            case '2':
                // MVL "K" charges per bag; otherwise per bulk factor times quantity.
                a = r2((rs::MVL.text() == "K" ? l.bags : l.bulk * l.qty) * r.rate);
                baseUsed = l.qty;
                break;
            case '3':
                a = r2(l.qty * r.rate);
                baseUsed = l.qty;
                break;
            case '0': {
                if (areas::countsAsZero(lumpBasis[i])) break;
                // The last line takes the remainder, so the shares add up to the lump exactly. For
                // example, 100 spread over three equal lines gives 33.33, 33.33 and 33.34.
                if (j == lastLine[i])
                    a = r2(r.boaAmount - lumpSpread[i]);
                else
                    a = r2(r.boaAmount * l.amount / lumpBasis[i]);
                lumpSpread[i] += a;
                baseUsed = l.amount;
                break;
            }
            default:
                break;  // round-off and fixed amounts are whole-bill figures
            }
            r.amount += a;
            r.baseUsed += baseUsed;
            onLine[r.letter] += a;
            groupOnLine[heads[i].groupType] += a;
            setHeadVar(r.letter, onLine[r.letter]);
            // Rows that are shown only, not counted or weight rows leave the running bases
            // unchanged.
            if (counted(r)) {
                running += a;
                runningTax += a;
            }
            if (r.taxable) taxable += a;
            const bool gstRow = r.group != ' ' && std::string_view("01235").find(r.group) != std::string_view::npos;
            if (gstRow) {
                // GSTBASE is the base used by the first GST row that applies to the line.
                if (firstGst) gstBase = baseUsed, firstGst = false;
                switch (r.group) {
                case '0':
                    igst += a;
                    break;
                case '1':
                    sgst += a;
                    break;
                case '2':
                    cgst += a;
                    break;
                case '5':
                    cess += a;
                    break;
                case '3':
                    qtyCess += a;
                    break;
                }
                if (gstAmountGroup(r.group)) gstSoFar += a;
            } else if (!r.taxable) {
                excluded += a;
            }
        }
        const FieldValues lineGst = {{"GSTBASE", Value::num(gstBase, 2)}, {"IGST", Value::num(igst, 2)},
                                     {"SGST", Value::num(sgst, 2)},       {"CGST", Value::num(cgst, 2)},
                                     {"CESS", Value::num(cess, 2)},       {"QTYCESS", Value::num(qtyCess, 2)},
                                     {"BTMEXCL", Value::num(excluded, 2)}};
        // The first refusal is kept. The lines after it are not written, while the lines before it
        // were already written.
        if (t.refusal.empty()) t.refusal = fitRefusal(lineGst);
        if (!t.refusal.empty()) continue;
        xb::dbGoTo(l.rec);
        putFields(lineGst);
    }
    xb::dbCommit();

    // Second pass: per row.
    double invoice = t.lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& r = rows[i];
        double amount = r2(r.amount);
        switch (r.status) {
        case '0':
        case '5':
        case '6':
            // Lump and fixed rows end at their BOA amount exactly, whatever the line shares added
            // up to.
            amount = r2(r.boaAmount);
            break;
        case '4':
            amount = r2(areas::round(invoice, 0) - invoice);
            break;
        case '2':
            if (rs::MVL.text() == "K") amount = r2(r.amount);
            break;
        default:
            break;
        }
        // A row marked RO "1" is rounded to whole rupees after its status is applied.
        if (r.roundRupee) amount = areas::round(amount, 0);
        r.amount = amount;
    }
    // Rows "p" take back the head they name.
    for (Row& r : rows)
        if (r.letter == 'p' && !r.truck.empty())
            for (const Row& o : rows)
                if (o.letter == r.truck[0] && o.letter != 'p') r.amount = -o.amount;
    areas::select("nara3");
    // The rows' figures, each checked against its field before any row is written: a bill whose
    // figures the rows cannot hold is refused whole (t.refusal) and its rows stay as they were.
    std::vector<FieldValues> figures;
    for (Row& r : rows) {
        // P_AMT records the running invoice after each row.
        if (inTotal(r, side)) invoice = r2(invoice + r.amount);
        figures.push_back({{"BNET", Value::num(r.amount, 2)},
                           {"FNET", Value::num(r2(r.onFree), 2)},
                           {"EXBASE", Value::num(r2(r.freeBase), 2)},
                           {"P_AMT", Value::num(invoice, 2)},
                           {"WBOA", Value::num(r2(r.baseUsed), 2)}});
        // Each row's figures are checked before any is written.
        if (t.refusal.empty()) t.refusal = fitRefusal(figures.back());
    }
    // The invoice is rebuilt the same way for the writing pass and for t.invoice.
    invoice = t.lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& r = rows[i];
        if (inTotal(r, side)) invoice = r2(invoice + r.amount);
        // TG019 rows do not count in the bill's GST amount.
        if (gstAmountGroup(r.group) && r.account != "TG019") t.gst = r2(t.gst + r.amount);
        // Head and group totals are summed even for a refused bill.
        t.heads[r.letter] += r.amount;
        if (r.group != ' ') t.groups[r.group] += r.amount;
        if (!t.refusal.empty()) continue;
        xb::dbGoTo(r.rec);
        putFields(figures[i]);
        // A percentage row of group 'A' publishes the TCS rate and amount, and a row of group 'B'
        // the TDS ones, with the rate unsigned and the amount negated.
        if (r.group == 'A' && r.status == '1') {
            rs::MTCSRATE.setPublic(Value::num(std::abs(r.rate), 4));
            rs::MTCSAMT.setPublic(Value::num(-r.amount, 2));
        } else if (r.group == 'B') {
            rs::MTDSRATE.setPublic(Value::num(std::abs(r.rate), 4));
            rs::MTDSAMT.setPublic(Value::num(-r.amount, 2));
        }
    }
    xb::dbCommit();
    t.invoice = invoice;
    rs::INV_AMT.setPublic(Value::num(invoice, 2));
    // The party's cumulative figures of the heads that keep them, by head or by group.
    std::map<std::string, std::pair<double, double>> byCode;  // this bill, the saved copy
    // The saved copy is read only when some head keeps cumulative figures.
    const bool anyCumulative =
        std::any_of(heads.begin(), heads.end(), [](const ChargeHead& h) { return !cumulativeCode(h).empty(); });
    const std::map<char, double> saved = anyCumulative ? savedRowAmounts(bbn, side) : std::map<char, double>();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string code = cumulativeCode(heads[i]);
        if (code.empty()) continue;
        // Heads that share a code pool their amounts, so every head of one group shows the group's
        // cumulative figure.
        byCode[code].first += rows[i].amount;
        if (auto it = saved.find(rows[i].letter); it != saved.end()) byCode[code].second += it->second;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string code = cumulativeCode(heads[i]);
        if (code.empty()) continue;
        const auto& [here, savedHere] = byCode[code];
        t.cumulative[rows[i].letter] = cumulativeOf(side, code, xb::rtrim(heads[i].showDate), savedHere, here);
    }
    return t;
}

// --- FINALRO -------------------------------------------------------------------------------------

void FINALRO(double inv, std::string_view key, std::string_view billKey, double gst) {
    // Key "4" stores the round-off; any other key stores a row of minus the GST amount. The head
    // letter depends on the key and on ADD50FLAG.
    const bool roundOff = key == "4";
    const char letter = roundOff ? char(250) : ADD50FLAG() ? char(215) : char(165);
    const ChargeHead h = readChargeHead('2', letter);
    if (!h.settled) {
        BWARN(23, "Charging head undefined " + std::string("bbbb") + letter);
        return;
    }
    // These are always purchase rows: prefix "x" and side '2'.
    const std::string bbn = bottomKey("x", billKey), bdc = one('2') + letter;
    areas::Keep keep;
    // The BBN+BDC order allows an exact seek for the bill's row of this head.
    if (!selectBottomRows("BBN+BDC")) return;
    keep.keep(xb::currentArea());
    double current = 0;
    // An existing row is reused, and recalled if it was deleted. Its current BNET enters the new
    // round-off.
    if (xb::dbSeek(Value::str(bbn + bdc), 0)) {
        if (xb::deleted()) xb::dbRecall();
        current = fnum("BNET");
    } else {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDC", Value::str(bdc));
    }
    // For example, inv 1000.30 with current 0 gives -0.30, and inv 1000.00 with current -0.30
    // gives -0.30 again.
    const double amount = roundOff ? r2(areas::round(inv, 0) - inv + current) : r2(-gst);
    xb::fieldPut("BGC", Value::str(h.account));
    putFields(headRowFields(h));
    // The "20" suffix makes the total flag '2', counted in the purchase total, and the status '0',
    // so the second pass keeps the BOA amount.
    xb::fieldPut("BOA", Value::str(xb::strNum(amount, 10, 2) + "20"));
    xb::fieldPut("BNET", Value::num(amount, 2));
    xb::fieldPut("SITEM", Value::str("0"));
    xb::fieldPut("GSTGROUP", Value::str(" "));
    xb::fieldPut("SEQ", Value::num(h.seq));
    xb::fieldPut("DESC", Value::str(h.name));
    xb::dbCommit();
    // The processing order is selected again for the callers.
    selectBottomRows(kBottomRowOrder);
}

// --- PNCALC1, BFAMT -------------------------------------------------------------------------------

namespace {

// The costing kinds of a purchase row, each a field of the lines it is spread into.
enum CostKind {
    kNetCost,
    kAmount,
    kVat,
    kVatBase,
    kExcise,
    kExciseBase,
    kEdCess,
    kHedCess,
    kDuty,
    kImport,
    kCharge1,
    kCharge2,
    kKinds
};
constexpr const char* kCostField[kKinds] = {"NRATE",  "BAT",     "VAT",    "VATB",   "EXAMT",   "EVALUE",
                                            "EDCESS", "HEDCESS", "ADDUTY", "IMPORT", "NCHARG1", "NCHARG2"};
// Excise, its base, the cesses and the duty are spread on the lines' excise amounts.
bool onExcise(int k) { return k == kExcise || k == kExciseBase || k == kEdCess || k == kHedCess || k == kDuty; }

void putIfField(const char* field, double v) {
    // A cost field missing from the table is skipped.
    if (xb::fieldPos(field) > 0) xb::fieldPut(field, Value::num(v, 2));
}

// Whether the item takes its purchase tax as input tax credit (the item screen stores "Y"; "1" is
// taken as "Y").
bool takesTaxCredit(const std::string& item) {
    areas::Keep keep;
    // An item table without ITCYES never takes credit.
    if (!keep.select("product") || xb::fieldPos("ITCYES") <= 0) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(item), 0)) return false;
    const std::string itc = xb::alltrim(ftext("ITCYES"));
    return itc == "Y" || itc == "1";
}

}  // namespace

void PNCALC1() {
    const std::string key = xb::padr(rs::SBBN.text(), 7), bbn = bottomKey("x", key);
    std::vector<Line> lines = readLines(key);
    const std::vector<Row> rows = readRows(bbn);
    // Edition "A" (MVL "A") keeps the extra excise rate in EPRATE1.
    const bool editionA = rs::MVL.text() == "A";
    areas::Keep keep;
    if (!keep.select("tbill")) return;
    // Each line's own amounts: the net amount and the excise amount, and the edition's cleared fields.
    std::vector<double> net(lines.size()), excise(lines.size()), eprate(lines.size());
    for (size_t j = 0; j < lines.size(); ++j) {
        xb::dbGoTo(lines[j].rec);
        net[j] = lineAmount(lines[j].qty, lines[j].rate, fnum("BSD"), at(ftext("BSD1"), 0), lines[j].bulk);
        eprate[j] = fnum("EPRATE");
        // The previous extra rate is taken back out of EPRATE and cleared, so each run adds the
        // rows' rates to the line's own rate only once.
        if (editionA && xb::fieldPos("EPRATE1") > 0) {
            eprate[j] -= fnum("EPRATE1");
            xb::fieldPut("EPRATE", Value::num(eprate[j], 5));
            xb::fieldPut("EPRATE1", Value::num(0, 5));
        }
        // The excise basis is quantity times EPRATE, or the net amount when EPRATE is 0.
        excise[j] = eprate[j] != 0 ? r2(lines[j].qty * eprate[j]) : net[j];
    }
    // A GST row is no cost of a line whose item takes the tax back as input tax credit.
    std::vector<bool> credited(lines.size());
    for (size_t j = 0; j < lines.size(); ++j) credited[j] = takesTaxCredit(lines[j].item);
    std::vector<std::array<double, kKinds>> spread(lines.size());
    for (auto& a : spread) a.fill(0);
    // The amount field starts as the net amount; the rows' shares of kind kAmount would add to it,
    // though none of the kinds pushed below is kAmount.
    for (size_t j = 0; j < lines.size(); ++j) spread[j][kAmount] = net[j];
    // Only the first VAT row's base is spread as the VAT base.
    bool firstVat = true;
    std::vector<double> extraRate(lines.size(), 0);
    for (const Row& r : rows) {
        xb::dbSelectArea("nara3");
        xb::dbGoTo(r.rec);
        // BNET and WBOA come from the last computation of the rows.
        const double amount = fnum("BNET"), base = fnum("WBOA");
        const char nature = at(ftext("FEXCISE"), 0);
        // ICOST "0" marks a row that is no cost.
        const bool exciseRate = ftext("EXCFLAG") == "1", costFree = ftext("ICOST") == "0";
        const bool gstRow = gstAmountGroup(r.group);
        std::vector<std::pair<int, double>> kinds;
        // A row counted in the total is posted to its own account by the save: it never joins the
        // lines' amounts (the goods account would take it twice), and joins their net cost only
        // where the firm books it as cost.
        const bool inBill = (r.totalFlag == '2' || r.totalFlag == '4') && !r.shownOnly;
        // A row counted in the bill joins the net cost only with ICOST "1"; any other row joins it
        // unless ICOST is "0".
        if (inBill ? ftext("ICOST") == "1" : !costFree) kinds.push_back({kNetCost, amount});
        switch (nature) {
        case '3':
            kinds.push_back({kVat, amount});
            if (firstVat) kinds.push_back({kVatBase, base}), firstVat = false;
            break;
        case '1':
            kinds.push_back({kExcise, amount});
            kinds.push_back({kExciseBase, base});
            break;
        case '2':
            kinds.push_back({kEdCess, amount});
            break;
        case '7':
            kinds.push_back({kHedCess, amount});
            break;
        case '6':
            kinds.push_back({kDuty, amount});
            break;
        case '8':
            kinds.push_back({kImport, amount});
            break;
        case '4':
            kinds.push_back({kCharge1, amount});
            break;
        case '5':
            kinds.push_back({kCharge2, amount});
            break;
        default:
            break;
        }
        for (const auto& [kind, value] : kinds) {
            double total = 0;
            for (size_t j = 0; j < lines.size(); ++j)
                if (appliesTo(r, lines[j])) total += onExcise(kind) ? excise[j] : net[j];
            // A kind whose basis totals to zero on the applicable lines is not spread.
            if (areas::countsAsZero(total)) continue;
            for (size_t j = 0; j < lines.size(); ++j)
                if (appliesTo(r, lines[j]) && !(kind == kNetCost && gstRow && credited[j]))
                    spread[j][kind] += r2(value * (onExcise(kind) ? excise[j] : net[j]) / total);
        }
        // In edition "A", EXCFLAG rows add their rate to the extra rate of each line they apply
        // to.
        if (editionA && exciseRate)
            for (size_t j = 0; j < lines.size(); ++j)
                if (appliesTo(r, lines[j])) extraRate[j] += r.rate;
    }
    xb::dbSelectArea("tbill");
    for (size_t j = 0; j < lines.size(); ++j) {
        xb::dbGoTo(lines[j].rec);
        for (int k = 0; k < kKinds; ++k) putIfField(kCostField[k], r2(spread[j][k]));
        if (extraRate[j] != 0 && xb::fieldPos("EPRATE1") > 0) {
            xb::fieldPut("EPRATE1", Value::num(extraRate[j], 5));
            // The new EPRATE is the line's own rate plus the extra rate, with the extra kept in
            // EPRATE1 for the next run.
            xb::fieldPut("EPRATE", Value::num(eprate[j] + extraRate[j], 5));
        }
    }
    xb::dbCommit();
}

double BFAMT(std::string_view cch, std::string_view billKey) {
    const char side = bottomSide(cch);
    double total = 0;
    for (const Row& r : readRows(bottomKey(cch, billKey))) {
        areas::Keep keep;
        areas::select("nara3");
        xb::dbGoTo(r.rec);
        // Only rows with AFORM "Y" count, plus purchase rows with total flag '1'.
        if (ftext("AFORM") == "Y" || (side == '2' && r.totalFlag == '1')) total += fnum("BNET");
    }
    return r2(total);
}

// --- PBOTT, BTMSELECT ----------------------------------------------------------------------------

void PBOTT(std::string_view) {
    const std::vector<Line> lines = readLines(xb::padr(rs::SBBN.text(), 7));
    double total = 0;
    // T_AMT is the sum of the stored BAT values, without recomputing them; TREC is the number of
    // lines.
    for (const Line& l : lines) total += l.amount;
    rs::T_AMT.setPublic(Value::num(r2(total), 2));
    rs::TREC.setPublic(Value::num(double(lines.size()), 0));
}

void BTMSELECT(std::string_view lineAlias) {
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const std::string key = xb::padr(rs::SBBN.text(), 7), bbn = bottomKey(cch, key);
    const std::vector<Line> lines = readLines(key);
    std::string general;
    std::vector<uint32_t> unused;
    areas::Keep keep;
    if (!selectBottomRows(kBottomRowOrder)) return;
    keep.keep(xb::currentArea());
    xb::dbSeek(Value::str(bbn), 1);
    for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const char letter = at(ftext("BDC"), 1);
        // With no lines, no row counts as listed by every line.
        bool everyLine = !lines.empty(), someLine = false;
        for (const Line& l : lines) {
            const bool lists = l.heads.find(letter) != std::string::npos;
            everyLine = everyLine && lists;
            someLine = someLine || lists;
        }
        // An item-wise head listed by every line becomes general; a row "p" always becomes
        // general.
        if ((ftext("SITEM") == "1" && everyLine) || letter == 'p') {
            xb::fieldPut("SITEM", Value::str("0"));
            general += letter;
        } else if (ftext("SITEM") == "1" && !someLine && at(ftext("BDC"), 0) != '6') {
            unused.push_back(xb::recNo());
        }
    }
    // Item-wise heads that no line lists apply to nothing.
    for (uint32_t rec : unused) {
        xb::dbGoTo(rec);
        xb::dbDelete();
    }
    xb::dbCommit();
    // Only when some row became general are the line lists rewritten, to remove its letter.
    if (general.empty() || !areas::select(lineAlias.empty() ? "tbill" : lineAlias)) return;
    for (const Line& l : lines) {
        std::string kept;
        for (char c : l.heads)
            if (general.find(c) == std::string::npos) kept += c;
        xb::dbGoTo(l.rec);
        xb::fieldPut("BHEAD", Value::str(kept));
    }
    xb::dbCommit();
}

// --- PFIXCALC ------------------------------------------------------------------------------------

namespace {

struct Party {
    std::string code, area, district, state, adlg, splg;
};

Party readParty(const std::string& code) {
    Party p;
    p.code = xb::padr(code, 5);
    areas::Keep keep;
    if (!keep.select("master")) return p;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(p.code), 0)) return p;
    p.area = ftext("AREA");
    p.district = ftext("DISTRICT");
    // The state is read from the DIST field.
    p.state = ftext("DIST");
    p.adlg = ftext("ADLG");
    p.splg = ftext("SPLG");
    return p;
}

// How specific the rule's party scope is for the party (lower is more specific); -1: no match.
int partyLevel(const std::string& scope, const std::string& code, const Party& p) {
    // The rule's code is compared by its characters 5 to 9, the second half of a 10-character
    // code.
    const std::string c = xb::padr(code, 10).substr(5, 5);
    // A blank party value never matches.
    auto is = [&](const std::string& v) { return !xb::rtrim(v).empty() && xb::padr(v, 5) == c; };
    switch (at(scope, 0)) {
    case '0':
        return is(p.code) ? 0 : -1;
    case '1':
        return is(p.area) ? 1 : -1;
    case '2':
        return is(p.district) ? 2 : -1;
    case '3':
        // The state scope compares with "x", the state's first character and "AAA".
        return c == xb::padr("x" + xb::left(p.state, 1) + "AAA", 5) ? 3 : -1;
    case '4':
        return is(p.adlg) ? 4 : -1;
    case '5':
        // Scopes '4' and '5' rank at the same level, and '6' matches every party at the least
        // specific level.
        return is(p.splg) ? 4 : -1;
    case '6':
        return 5;
    default:
        return -1;
    }
}

bool itemMatches(const std::string& scope, const std::string& code, const std::string& item) {
    const std::string c = xb::padr(code, 10).substr(5, 5);
    const char s = at(scope, 0);
    // "*****" matches every item.
    if (c == "*****") return true;
    if (s == '0') return c == xb::padr(item, 5);
    areas::Keep keep;
    if (!keep.select("product")) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(item), 0)) return false;
    const char* field = s == '1' ? "IGP1" : s == '2' ? "IGP2" : s == '3' ? "IGP3" : nullptr;
    if (!field) return false;
    const std::string v = xb::rtrim(ftext(field));
    // For the group scopes, the item's group value must occur within the rule's trimmed code.
    return !v.empty() && xb::rtrim(c).find(v) != std::string::npos;
}

bool goodsMatches(const std::string& scope, const std::string& code, const std::string& goods) {
    const std::string c = xb::padr(code, 10).substr(5, 5);
    // Goods scope '3' or the wildcard matches every goods account; scope '0' matches one account
    // exactly; any other scope matches none.
    if (at(scope, 0) == '3' || c == "*****") return true;
    if (at(scope, 0) == '0') return c == xb::padr(goods, 5);
    return false;
}

}  // namespace

std::string PFIXCALC(std::string_view side, std::string_view series, std::string_view party) {
    const char s = side.empty() ? '3' : side[0];
    // The entry type is '0' for sales, '1' for purchase and '2' for any other side.
    const char entType = s == '3' ? '0' : s == '2' ? '1' : '2';
    // Sales rules name their series by kind "8", purchase and parata rules by kind "j".
    const char seriesKind = s == '3' ? '8' : 'j';
    const std::string cch = s == '2' ? std::string("x") : rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const std::string key = xb::padr(rs::SBBN.text(), 7), bbn = bottomKey(cch, key);
    const Party p = readParty(std::string(party));
    struct Rule {
        int level;
        std::string itmFix, itmCode, gdsFix, gdsCode, letters;
    };
    std::vector<Rule> rules;
    {
        // The rules are not part of the table sets: opened for the reading when closed.
        const areas::OpenIfNeeded rulesTable("fixchrg", "enttype");
        areas::Keep keep;
        if (!keep.select("fixchrg")) return {};
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || at(ftext("ENTTYPE"), 0) != entType) continue;
            const std::string srs = ftext("SRSCODE");
            // SRSCODE[1] must be '*' or the first character of the series; an empty series reads
            // as blank.
            if (at(srs, 0) != seriesKind || (at(srs, 1) != '*' && at(srs, 1) != (series.empty() ? ' ' : series[0])))
                continue;
            const int level = partyLevel(ftext("PTYFIX"), ftext("PTYCODE"), p);
            if (level < 0) continue;
            rules.push_back({level, ftext("ITMFIX"), ftext("ITMCODE"), ftext("GDSFIX"), ftext("GDSCODE"),
                             xb::rtrim(ftext("CHRGCODE"))});
        }
    }
    if (rules.empty()) return {};
    // Only the rules of the most specific level found apply. For example, a rule for the party
    // itself (level 0) outranks a rule for its area (level 1).
    const int best = std::min_element(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) {
                         return a.level < b.level;
                     })->level;
    std::vector<Line> lines = readLines(key);
    std::string letters;
    for (const Rule& r : rules) {
        if (r.level != best) continue;
        for (Line& l : lines) {
            // A rule adds its letters to a line only when both the item scope and the goods scope
            // match.
            if (!itemMatches(r.itmFix, r.itmCode, l.item) || !goodsMatches(r.gdsFix, r.gdsCode, l.goods)) continue;
            for (char c : r.letters)
                if (l.heads.find(c) == std::string::npos && l.heads.size() < 10) l.heads += c;
        }
        // A rule's letters get rows even when none of the lines matched it.
        for (char c : r.letters)
            if (letters.find(c) == std::string::npos) letters += c;
    }
    areas::Keep keep;
    if (areas::select("tbill")) {
        keep.keep(xb::currentArea());
        for (const Line& l : lines) {
            xb::dbGoTo(l.rec);
            xb::fieldPut("BHEAD", Value::str(l.heads));
        }
        xb::dbCommit();
    }
    std::string put;
    // The BBN+BDC order allows an exact seek of each head's row.
    if (!selectBottomRows("BBN+BDC")) return put;
    keep.keep(xb::currentArea());
    for (char letter : letters) {
        const ChargeHead h = readChargeHead(s, letter);
        if (!h.settled) continue;
        areas::select("nara3");
        // A head that already has a live row on the bill is not added again.
        if (xb::dbSeek(Value::str(bbn + one(s) + letter), 0) && !xb::deleted()) continue;
        appendHeadRow(h, bbn);
        put += letter;
    }
    xb::dbCommit();
    selectBottomRows(kBottomRowOrder);
    // Returns the letters whose rows were added.
    return put;
}

// --- recalculation and leaving -------------------------------------------------------------------

namespace {

// Purchase TDS kept off the invoice (MTDSINV "0"): the row "2p" of the party (the cash account on
// a cash bill) takes the TDS row's amount back out of the invoice. Any other setting, or no TDS
// row, removes such a row. True when the rows changed.
constexpr const char* kTdsRow = "TDS not on invoice";

bool tdsOffInvoice(const std::string& bbn) {
    char tds = ' ';
    double amount = 0;
    uint32_t pRow = 0;
    std::string pTruck;
    areas::Keep keep;
    if (!keep.select("nara3")) return false;
    // The whole table is scanned; among several TDS rows the last one found wins.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("BBN") != bbn) continue;
        const std::string bdc = ftext("BDC");
        if (bdc == "2p") {
            pRow = xb::recNo();
            pTruck = xb::rtrim(ftext("TRUCK"));
        } else if (at(bdc, 0) == '2' && ftext("GSTGROUP") == "B") {
            tds = at(bdc, 1);
            // The TDS row's amount is negated, which gives the amount it takes back.
            amount = -fnum("BNET");
        }
    }
    const bool wanted = rs::MTDSINV.text() == "0" && tds != ' ';
    if (!wanted) {
        // Only the row made here goes (a head "p" of the operator's stays).
        if (pRow == 0) return false;
        xb::dbGoTo(pRow);
        // A row "2p" with any other description is left in place.
        if (xb::rtrim(ftext("DESC")) != kTdsRow) return false;
        xb::dbDelete();
        xb::dbCommit();
        return true;
    }
    // A cash bill (MBCE "1") posts the row to ACASH instead of the party.
    const std::string party = rs::MBCE.text() == "1" ? std::string("ACASH") : rs::MBSC.text();
    if (pRow != 0) {
        xb::dbGoTo(pRow);
        // A row that already matches in head, account and amount is left untouched, and false
        // avoids a recalculation.
        if (pTruck == one(tds) && xb::rtrim(ftext("BGC")) == xb::rtrim(party) &&
            areas::round(fnum("BNET"), 2) == r2(amount))
            return false;
    } else {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDC", Value::str("2p"));
    }
    xb::fieldPut("BGC", Value::str(party));
    // The "25" suffix gives total flag '2', counted in the purchase total, and status '5', a fixed
    // amount in the second pass.
    xb::fieldPut("BOA", Value::str(xb::strNum(amount, 10, 2) + "25"));
    // TRUCK names the TDS head, so the "p" rule of computeBottomRows sets this row to minus that
    // head's amount.
    xb::fieldPut("TRUCK", Value::str(one(tds)));
    xb::fieldPut("SITEM", Value::str("0"));
    xb::fieldPut("GSTGROUP", Value::str(" "));
    // Sequence 999 places the row after rows of lower sequence in the processing order.
    xb::fieldPut("SEQ", Value::num(999));
    xb::fieldPut("DESC", Value::str(kTdsRow));
    xb::dbCommit();
    return true;
}

}  // namespace

namespace {

// Whether a head of the bill's rows is settled in another account.
bool settledElsewhere(const std::string& bbn) {
    areas::Keep keep;
    if (!keep.select("nara3")) return false;
    // Any live row of the bill with XVOU "3" counts as settled elsewhere.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == bbn && ftext("XVOU") == "3") return true;
    return false;
}

}  // namespace

bool rowsFeedLines(std::string_view cch, std::string_view billKey) {
    const std::string bbn = bottomKey(cch, billKey);
    if (bottomSide(cch) == '3') {
        areas::Keep keep;
        // A sales bill whose rows are included in the line amounts feeds the lines.
        if (!readRows(bbn, true).empty()) return true;
    }
    return settledElsewhere(bbn);
}

BottomTotals recalculateBill(std::string_view cch, std::string_view billKey) {
    const char side = bottomSide(cch);
    // ECALC1 reads the bill from SBBN and CCH, not from the arguments, so those publics must name
    // the same bill.
    ECALC1();
    BottomTotals t = computeBottomRows(cch, billKey);
    if (side == '2' && rs::MREVERSE.text() == "1") {
        // With reverse charge on a purchase, the row of minus the GST is stored and the rows are
        // computed again so that it counts.
        FINALRO(t.invoice, "5", billKey, t.gst);
        t = computeBottomRows(cch, billKey);
    }
    // A TDS row that was added, changed or removed forces one more computation.
    if (side == '2' && tdsOffInvoice(bottomKey(cch, billKey))) t = computeBottomRows(cch, billKey);
    // Heads settled in another account are taken back out of the invoice amount.
    const bool adjusted = settledElsewhere(bottomKey(cch, billKey));
    if (adjusted && rs::MFCODE.text() != "i") {
        bool undefined = false;
        // Outside business "i", ADJHEAD adjusts the invoice, and t.invoice then takes its result
        // from INV_AMT.
        ADJHEAD(undefined);
        t.invoice = rs::INV_AMT.number();
    }
    return t;
}

namespace {

// Every head of the side's code book that has its settings row.
std::vector<ChargeHead> sideHeads(char side) {
    std::vector<char> letters;
    {
        areas::Keep keep;
        if (!keep.select("sysfirm")) return {};
        xb::dbSetOrder(1);
        // sysfirm is sought by the side character; VN[1] is the head letter, and a blank letter is
        // ignored.
        xb::dbSeek(Value::str(one(side)), 1);
        for (; !xb::eof() && at(ftext("VN"), 0) == side; xb::dbSkip())
            if (!xb::deleted() && at(ftext("VN"), 1) != ' ') letters.push_back(at(ftext("VN"), 1));
    }
    std::vector<ChargeHead> out;
    for (char c : letters)
        if (ChargeHead h = readChargeHead(side, c); h.settled) out.push_back(h);
    return out;
}

// Only the answer "S" skips the warning; any other answer stops the leaving.
bool skipped(const std::string& text) { return xb::upper(BWARN(23, text)) == "S"; }

const char* const kUndefinedTransport = "Undefined Adj code(q) or cashcode(r) ";

// Business "i": the adjusting head "q" and the cash head "r" of the side are both defined.
bool transportHeadsDefined(char side) { return readChargeHead(side, 'q').settled && readChargeHead(side, 'r').settled; }

}  // namespace

void transportBottomRows(std::string_view cch, std::string_view billKey, bool report) {
    // Only business "i" carries transport rows.
    if (rs::MFCODE.text() != "i") return;
    const std::string bbn = bottomKey(cch, billKey);
    const char side = bottomSide(cch);
    // The truck and driver codes are the first 5 characters of MD13 and MB18C.
    const std::string truck = xb::left(xb::Var("MD13").text(), 5), driver = xb::left(xb::Var("MB18C").text(), 5);
    {
        areas::Keep keep;
        if (!keep.select("nara3")) return;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftext("BBN") != bbn) continue;
            const char letter = at(ftext("BDC"), 1);
            // Rows of heads "q" and "r" are deleted; every other row except "p" gets the truck and
            // driver.
            if (letter == 'q' || letter == 'r') {
                xb::dbDelete();
            } else if (letter != 'p') {  // a row "p" names the head it takes back in TRUCK
                xb::fieldPut("TRUCK", Value::str(truck));
                xb::fieldPut("ADJCODE", Value::str(driver));
            }
        }
        xb::dbCommit();
    }
    // The warning appears only when report is set.
    if (report && !transportHeadsDefined(side)) BWARN(23, kUndefinedTransport);
}

bool leavingChecksPass(std::string_view cch, std::string_view billKey) {
    const std::string bbn = bottomKey(cch, billKey);
    const char side = bottomSide(cch);
    struct OnBill {
        char letter, base, other;
        double amount;
    };
    std::vector<OnBill> onBill;
    std::string letters;
    {
        areas::Keep keep;
        // When nara3 is unavailable, leaving is allowed.
        if (!keep.select("nara3")) return true;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftext("BBN") != bbn || at(ftext("BDC"), 0) == '6') continue;
            // For each row, base is BVL[0] and other is SURC[0], the head or group named as its
            // base.
            onBill.push_back({at(ftext("BDC"), 1), at(ftext("BVL"), 0), at(ftext("SURC"), 0), fnum("BNET")});
            letters += onBill.back().letter;
        }
    }
    const auto on = [&](char c) { return letters.find(c) != std::string::npos; };
    const std::vector<ChargeHead> heads = sideHeads(side);
    const auto headOf = [&](char c) -> const ChargeHead* {
        for (const ChargeHead& h : heads)
            if (h.letter == c) return &h;
        return nullptr;
    };
    const auto inGroup = [&](char letter, char group) {
        const ChargeHead* h = headOf(letter);
        return h && group != ' ' && h->groupType == group;
    };
    // (1) every head named as the base of another head is on the bill.
    for (const OnBill& r : onBill) {
        // Only rows based on another head ('3') that is named and missing from the bill are warned
        // about.
        if (r.base != '3' || r.other == ' ' || on(r.other)) continue;
        if (!skipped("(1)=Charging head " + one(r.other) + " should be applicable,<S>= to skip head")) return false;
    }
    // The party's cumulative amount of the head (or group) code, this bill's rows included.
    const std::map<char, double> saved = savedRowAmounts(bbn, side);
    const auto reached = [&](const std::string& code, const std::string& from, auto&& member, double threshold) {
        double here = 0, savedHere = 0;
        for (const OnBill& r : onBill)
            if (member(r.letter)) here += r.amount;
        for (const auto& [c, a] : saved)
            if (member(c)) savedHere += a;
        return cumulativeOf(side, code, from, savedHere, here) >= threshold;
    };
    // (2) a head started once another head's cumulative amount reaches its threshold.
    for (const ChargeHead& h : heads) {
        // Heads with base '3' and a positive threshold that are not on the bill are checked.
        if (h.base != '3' || h.initial <= 0 || on(h.letter)) continue;
        const ChargeHead* o = headOf(h.other);
        if (!o) continue;
        const std::string code = cumulativeCode(*o);
        const auto member = [&](char c) {
            const ChargeHead* m = headOf(c);
            // Members share the named head's cumulative code; when that code is empty, only the
            // named head itself counts.
            return m && cumulativeCode(*m) == code && (!code.empty() || c == o->letter);
        };
        if (!reached(code, xb::rtrim(o->showDate), member, h.initial)) continue;
        if (!skipped("(2)Charging head " + one(h.letter) + " should be applicable,<S>= to skip head")) return false;
    }
    // (3) every group named as the base of another head has a head on the bill.
    for (const OnBill& r : onBill) {
        if (r.base != '6' || r.other == ' ') continue;
        bool any = false;
        // The group is present when any row's head has that group type.
        for (const OnBill& m : onBill) any = any || inGroup(m.letter, r.other);
        if (!any && !skipped("(3)Charging group " + one(r.other) + " should be applicable,<S>= to skip head"))
            return false;
    }
    // (4) a head started once its group's cumulative amount reaches its threshold.
    for (const ChargeHead& h : heads) {
        // Heads with base '6', a positive threshold and a named group that are not on the bill are
        // checked.
        if (h.base != '6' || h.initial <= 0 || h.other == ' ' || on(h.letter)) continue;
        std::string from;
        for (const ChargeHead& m : heads)
            if (m.groupType == h.other && cumulativeCode(m) == "v" + one(h.other)) from = xb::rtrim(m.showDate);
        const auto member = [&](char c) { return inGroup(c, h.other); };
        if (!reached("v" + one(h.other), from, member, h.initial)) continue;
        if (!skipped("(4)Charging head " + one(h.letter) + " should be applicable,<S>= to skip head")) return false;
    }
    // Transport: the adjusting and cash heads must be defined.
    if (rs::MFCODE.text() == "i" && !transportHeadsDefined(side)) {
        BWARN(23, kUndefinedTransport);
        return false;
    }
    return true;
}

// --- procedures ----------------------------------------------------------------------------------

namespace {

Value ecalc1Proc(xb::Args&) {
    ECALC1();
    return Value();
}

// figuresFollow takes its default here.
Value othr1bProc(xb::Args& a) { return Value::logic(OTHR1B(a.text(0), a.text(1))); }

Value kothr1xProc(xb::Args&) {
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    // NIIC, when set, names the bill instead of SBBN. The result is the invoice amount.
    const std::string key = rs::NIIC.text().empty() ? rs::SBBN.text() : rs::NIIC.text();
    return Value::num(computeBottomRows(cch, key).invoice, 2);
}

Value finalroProc(xb::Args& a) {
    const std::string cch = "x";
    // The purchase rows are computed first to obtain the GST amount; a missing first argument
    // takes the computed invoice.
    const BottomTotals t = computeBottomRows(cch, a.text(2));
    FINALRO(a.num(0, t.invoice), a.text(1), a.text(2), t.gst);
    return Value();
}

Value pncalc1Proc(xb::Args&) {
    PNCALC1();
    return Value();
}

Value bfamtProc(xb::Args& a) { return Value::num(BFAMT(a.text(0), a.text(1)), 2); }

Value pbottProc(xb::Args& a) {
    PBOTT(a.text(0));
    return Value();
}

Value btmselectProc(xb::Args& a) {
    BTMSELECT(a.text(0));
    return Value();
}

Value pfixcalcProc(xb::Args& a) { return Value::str(PFIXCALC(a.text(0), a.text(1), a.text(2))); }

// PBOTT and BFAMT are registered without the PROC_NOT_FROM_TEXT flag that the other procedures
// carry.
const xb::ProcDef kChargesProcDefs[] = {
    {"ECALC1", ecalc1Proc, xb::PROC_NOT_FROM_TEXT},
    {"OTHR1B", othr1bProc, xb::PROC_NOT_FROM_TEXT},
    {"KOTHR1X", kothr1xProc, xb::PROC_NOT_FROM_TEXT},
    {"FINALRO", finalroProc, xb::PROC_NOT_FROM_TEXT},
    {"PBOTT", pbottProc},
    {"BTMSELECT", btmselectProc, xb::PROC_NOT_FROM_TEXT},
    {"PFIXCALC", pfixcalcProc, xb::PROC_NOT_FROM_TEXT},
    {"PNCALC1", pncalc1Proc, xb::PROC_NOT_FROM_TEXT},
    {"BFAMT", bfamtProc},
};

}  // namespace

const xb::ProcTable kChargesProcs = kChargesProcDefs;

}  // namespace kx
