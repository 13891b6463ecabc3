// The posting primitive: day and month totals of accounts and items.
#include "billing/posting.h"

#include <cmath>
#include <string>
#include <vector>

#include "billing/procs.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using xb::Value;

// One amount split into its credit (in) and debit (out) sides.
struct Split {
    double in = 0;
    double out = 0;
};

Split splitAmount(double amount) { return amount < 0 ? Split{0, -amount} : Split{amount, 0}; }

// The group flag GP1 of a goods account as the firm's G_TYPE list holds it ("" when not listed).
std::string goodsGroupFlag(const std::string& account) {
    const Value& list = rs::G_TYPE.value();
    if (!list.isArray()) return {};
    for (const Value& it : list.a().items) {
        if (!it.isStr()) continue;
        const std::string& e = it.s();
        if (e.size() >= 6 && e.compare(0, 5, account) == 0) return e.substr(5, 1);
    }
    return {};
}

// The amount split of an account posting, with the goods-account rule: under group flag "0" a
// trade posting of kind "4" stays on the credit side with its sign (a return lowers the credit)
// and one of kind "3" goes to the debit side as its size.
Split accountSplit(std::string_view kind, const std::string& account, double amount) {
    if (!account.empty() && account[0] == 'G' && (kind == "4" || kind == "3") && goodsGroupFlag(account) == "0")
        return kind == "4" ? Split{amount, 0} : Split{0, amount < 0 ? -amount : amount};
    return splitAmount(amount);
}

void add(std::string_view field, double by) {
    if (by != 0) xb::fieldPut(field, Value::num(fnum(field) + by));
}

// Stands the selected table (controlling order keyed as keyOf reads the record) on the row of key
// and holds its record lock. A missing row is appended under the table lock after a second look,
// with its key fields written before the lock goes, so that two nodes never both append it. A
// deleted row is revived, its amounts cleared by clear, once its record lock is held.
template <class KeyOf, class WriteKey, class Clear>
void standOnRow(const std::string& key, KeyOf keyOf, WriteKey writeKey, Clear clear) {
    DeletedVisible show;
    // The live row of the key, else its first deleted one; false when there is none.
    auto find = [&] {
        if (!xb::dbSeek(Value::str(key), 0)) return false;
        const uint32_t first = xb::recNo();
        for (; !xb::eof() && keyOf() == key; xb::dbSkip())
            if (!xb::deleted()) return true;
        xb::dbGoTo(first);
        return true;
    };
    if (!find()) {
        FILELOCK();
        // An append that fails raises through the error system: the table lock goes with it.
        struct Release {
            ~Release() { UN_LOCK(); }
        } release;
        if (!find()) {
            ADDREC();
            writeKey();
            xb::dbCommit();
        }
    }
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);  // as it stands now that the lock is held
    if (xb::deleted()) {
        xb::dbRecall();
        clear();
    }
}

AccountRowObserver g_accountRowWritten = nullptr;

// The day or month row of an account: adds the split and sets the key fields; then tells the
// observer.
void postAccountRow(const std::string& kind, const std::string& account, const std::string& date, Split s) {
    const std::string code = xb::padr(account, 5);
    const std::string dte = xb::padr(date, 8);
    auto writeKey = [&] {
        xb::fieldPut("CTE", Value::str(kind));
        xb::fieldPut("CDE", Value::str(code));
        xb::fieldPut("DTE", Value::str(dte));
    };
    auto keyOf = [] { return ftext("CTE") + ftext("CDE") + ftext("DTE"); };
    standOnRow(kind + code + dte, keyOf, writeKey, [] {
        xb::fieldPut("CRAT", Value::num(0));
        xb::fieldPut("DRAT", Value::num(0));
    });
    add("CRAT", s.in);
    add("DRAT", s.out);
    writeKey();
    xb::dbCommit();
    UN_LOCK();
    if (g_accountRowWritten) g_accountRowWritten(xb::aliasName(), code, dte);
}

void clearItemAmounts() {
    for (const char* f : {"CRAT", "DRAT", "CRAT1", "DRAT1", "CBAT1", "CBAT2", "DBAT1", "DBAT2", "EXQT", "XBAGS"})
        xb::fieldPut(f, Value::num(0));
}

// The day or month row of an item, or (godown non-empty) its godown day row of kind "7".
void postItemRow(const std::string& kind, const std::string& item, const std::string& goods, const std::string* godown,
                 const std::string& date, Split qty, Split value, const PostingExtras* extras) {
    const std::string dte = xb::padr(date, 8);
    auto writeKey = [&] {
        xb::fieldPut("CTE", Value::str(kind));
        xb::fieldPut("CDE", Value::str(item));
        xb::fieldPut("CDE1", Value::str(goods));
        xb::fieldPut("DTE", Value::str(dte));
        if (godown) xb::fieldPut("GOD", Value::str(*godown));
    };
    const std::string key = godown ? kind + item + *godown + goods + dte : kind + item + goods + dte;
    auto keyOf = [&] {
        return godown ? ftext("CTE") + ftext("CDE") + ftext("GOD") + ftext("CDE1") + ftext("DTE")
                      : ftext("CTE") + ftext("CDE") + ftext("CDE1") + ftext("DTE");
    };
    standOnRow(key, keyOf, writeKey, clearItemAmounts);
    add("CRAT", qty.in);
    add("DRAT", qty.out);
    add("CRAT1", value.in);
    add("DRAT1", value.out);
    if (extras) {
        add("EXQT", extras->extraQty);
        add("BAGS", extras->bags);
        add("FATS", extras->fats);
        add("SNFS", extras->snfs);
    }
    writeKey();
    xb::dbCommit();
    UN_LOCK();
}

Split negated(Split s) { return {-s.in, -s.out}; }

PostingCapture* g_capture = nullptr;

PostingCarry* g_carry = nullptr;  // the carry handed over, until a batch takes its rows

void addAmounts(TotalsAmounts& a, const TotalsAmounts& by) {
    a.crat += by.crat;
    a.drat += by.drat;
    a.crat1 += by.crat1;
    a.drat1 += by.drat1;
    a.exqt += by.exqt;
    a.bags += by.bags;
    a.fats += by.fats;
    a.snfs += by.snfs;
}

// Whether a row's movements move none of its fields (a reversal and a save of the same figures
// leave sums far below the fields' last decimal).
bool movesNothing(const TotalsAmounts& a) {
    constexpr double kNothing = 1e-9;
    for (double v : {a.crat, a.drat, a.crat1, a.drat1, a.exqt, a.bags, a.fats, a.snfs})
        if (std::fabs(v) >= kNothing) return false;
    return true;
}

// Counts a row's movement in the capture; true when the tables are to be left as they are.
bool captured(const char* alias, const std::string& kind, const std::string& code, const std::string& godown,
              const std::string& date, const TotalsAmounts& by) {
    if (!g_capture) return false;
    addAmounts(g_capture->rows[{alias, kind, code, godown, xb::padr(date, 8)}], by);
    return g_capture->divert;
}

TotalsAmounts itemAmounts(Split qty, Split value, const PostingExtras* ex) {
    TotalsAmounts a{qty.in, qty.out, value.in, value.out};
    if (ex) {
        a.exqt = ex->extraQty;
        a.bags = ex->bags;
        a.fats = ex->fats;
        a.snfs = ex->snfs;
    }
    return a;
}

bool itemTable(std::string_view alias) { return alias == "STOCK1" || alias == "STOCK2"; }

// The key of the current row of a totals table as a capture keys it.
TotalsRow rowHere(const std::string& alias) {
    TotalsRow r{alias, ftext("CTE"), ftext("CDE"), {}, ftext("DTE")};
    if (itemTable(alias)) r.code += ftext("CDE1");
    if (alias == "STOCK1" && r.kind == "7") r.godown = ftext("GOD");
    return r;
}

// The fields of a totals row in the order of TotalsAmounts; the godown fields only on godown rows.
std::vector<std::pair<const char*, double TotalsAmounts::*>> amountFields(const TotalsRow& r) {
    std::vector<std::pair<const char*, double TotalsAmounts::*>> f = {{"CRAT", &TotalsAmounts::crat},
                                                                      {"DRAT", &TotalsAmounts::drat}};
    if (!itemTable(r.alias)) return f;
    f.insert(f.end(), {{"CRAT1", &TotalsAmounts::crat1}, {"DRAT1", &TotalsAmounts::drat1}});
    if (r.kind == "7")
        f.insert(f.end(), {{"EXQT", &TotalsAmounts::exqt},
                           {"BAGS", &TotalsAmounts::bags},
                           {"FATS", &TotalsAmounts::fats},
                           {"SNFS", &TotalsAmounts::snfs}});
    return f;
}

// Adds the movements of a row to its table, selected.
void addRow(const TotalsRow& r, const TotalsAmounts& a) {
    const Split qty{a.crat, a.drat}, value{a.crat1, a.drat1};
    if (!itemTable(r.alias)) {
        xb::dbSetOrder(1);
        postAccountRow(r.kind, r.code, r.date, qty);
        return;
    }
    const PostingExtras ex{a.exqt, a.bags, a.fats, a.snfs};
    xb::dbSetOrder(r.godown.empty() ? 1 : 2);
    postItemRow(r.kind, r.code.substr(0, 5), r.code.substr(5), r.godown.empty() ? nullptr : &r.godown, r.date, qty,
                value, r.godown.empty() ? nullptr : &ex);
}

}  // namespace

namespace {

// Writes the rows to the tables, or to a capture around them.
void writeRows(const TotalsMap& rows) {
    xb::DeferredSync deferred;
    areas::Keep keep;
    for (const auto& [r, a] : rows) {
        if (movesNothing(a)) continue;
        if (captured(r.alias.c_str(), r.kind, r.code, r.godown, r.date, a) || !keep.select(r.alias)) continue;
        addRow(r, a);
    }
}

}  // namespace

void PostingBatch::post() {
    if (!capture_) return;
    TotalsMap rows = std::move(capture_->rows);
    capture_.reset();  // the rows go to the tables, or to a capture around the batch
    // A reversal's postings held back for this save go with it.
    if (g_carry && g_carry->innermost())
        for (const auto& [r, a] : g_carry->takeRows()) addAmounts(rows[r], a);
    writeRows(rows);
}

PostingCarry::PostingCarry() : capture_(true) {}

PostingCarry::~PostingCarry() {
    if (g_carry == this) g_carry = nullptr;
    takeRows();
}

void PostingCarry::handOver() {
    if (!capture_.detached_) g_carry = this;
}

TotalsMap PostingCarry::takeRows() {
    if (capture_.detached_) return {};
    capture_.detached_ = true;
    if (g_capture == &capture_) g_capture = capture_.outer_;
    if (g_carry == this) g_carry = nullptr;
    return std::move(capture_.rows);
}

void PostingCarry::finish() { writeRows(takeRows()); }

bool PostingCarry::innermost() const { return !capture_.detached_ && g_capture == &capture_; }

void setAccountRowObserver(AccountRowObserver observer) { g_accountRowWritten = observer; }

PostingCapture::PostingCapture(bool divertPostings) : divert(divertPostings), outer_(g_capture) { g_capture = this; }
PostingCapture::~PostingCapture() {
    if (!detached_) g_capture = outer_;
}

TotalsScope PostingCapture::scope() const {
    TotalsScope s;
    for (const auto& [row, amounts] : rows) s.emplace(row.alias, row.kind, row.code);
    return s;
}

int rewriteTotals(const TotalsMap& rows, const TotalsScope& scope) {
    PostingCapture* const outer = g_capture;
    g_capture = nullptr;  // the rows are written, not counted
    struct Restore {
        PostingCapture* c;
        ~Restore() { g_capture = c; }
    } restore{outer};
    xb::DeferredSync deferred;
    areas::Keep keep;
    int changed = 0;
    for (const char* alias : {"CASH1", "CASH2", "STOCK1", "STOCK2"}) {
        if (!keep.select(alias)) continue;
        std::set<TotalsRow> seen;
        std::vector<std::pair<uint32_t, TotalsRow>> live;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            TotalsRow r = rowHere(alias);
            if (scope.count({r.alias, r.kind, r.code})) live.emplace_back(xb::recNo(), std::move(r));
        }
        for (const auto& [rec, r] : live) {
            const auto it = rows.find(r);
            const TotalsAmounts want = it == rows.end() ? TotalsAmounts{} : it->second;
            seen.insert(r);
            xb::dbGoTo(rec);
            RECLOCK();
            xb::dbGoTo(rec);
            bool differs = false;
            for (const auto& [field, member] : amountFields(r))
                if (xb::fieldPos(field) > 0 && std::abs(fnum(field) - want.*member) > 0.0005) {
                    xb::fieldPut(field, Value::num(want.*member));
                    differs = true;
                }
            if (differs) {
                xb::dbCommit();
                ++changed;
            }
            UN_LOCK();
        }
        for (const auto& [r, want] : rows) {
            if (r.alias != alias || seen.count(r) || !scope.count({r.alias, r.kind, r.code}) || want == TotalsAmounts{})
                continue;
            addRow(r, want);
            ++changed;
        }
    }
    return changed;
}

void RP1(std::string_view reverse, std::string_view kind, std::string_view code, std::string_view date, double amount,
         double amount2, std::string_view table, std::string_view period, std::string_view entryFlag,
         const PostingExtras& extras) {
    (void)period;     // the day table, then the month table, always
    (void)entryFlag;  // the stored totals do not depend on it
    const bool items = table == "C";
    if (!items && table != "A") return;
    if (!items && xb::alltrim(rs::P_ACTS.text()) == "1") return;
    if (items && rs::F_NOTSTK.isTrue()) return;

    xb::DeferredSync deferred;  // commits only write; one disk sync when the posting ends
    const bool back = reverse == "1";
    const std::string k(kind);
    const std::string day(date);
    const std::string month = day.substr(0, 6);

    areas::Keep keep;
    if (!items) {
        areas::OpenIfNeeded c1("CASH1", "cde1"), c2("CASH2", "cde2");
        Split s = accountSplit(k, xb::left(std::string(code), 5), amount);
        if (back) s = negated(s);
        const std::string account = xb::left(std::string(code), 5);
        const TotalsAmounts by{s.in, s.out};
        if (!captured("CASH1", k, xb::padr(account, 5), {}, day, by) && keep.select("CASH1")) {
            xb::dbSetOrder(1);
            postAccountRow(k, account, day, s);
        }
        if (!captured("CASH2", k, xb::padr(account, 5), {}, month, by) && keep.select("CASH2")) {
            xb::dbSetOrder(1);
            postAccountRow(k, account, month, s);
        }
        return;
    }

    areas::OpenIfNeeded s1("STOCK1", "cde3", "cde3a"), s2("STOCK2", "cde4");
    const std::string full = xb::padr(std::string(code), 10);
    const std::string item = full.substr(0, 5), goods = full.substr(5, 5);
    Split qty = splitAmount(amount), value = splitAmount(amount2);
    PostingExtras ex = extras;
    if (back) {
        qty = negated(qty);
        value = negated(value);
        ex = {-ex.extraQty, -ex.bags, -ex.fats, -ex.snfs};
    }
    const std::string godown = xb::padr(rs::GOD_S.text(), 5);
    const bool day1 = captured("STOCK1", k, full, {}, day, itemAmounts(qty, value, nullptr));
    const bool day7 = captured("STOCK1", "7", full, godown, day, itemAmounts(qty, value, &ex));
    if (!(day1 && day7) && keep.select("STOCK1")) {
        xb::dbSetOrder(1);
        postItemRow(k, item, goods, nullptr, day, qty, value, nullptr);
        xb::dbSetOrder(2);
        postItemRow("7", item, goods, &godown, day, qty, value, &ex);
        xb::dbSetOrder(1);
    }
    if (!captured("STOCK2", k, full, {}, month, itemAmounts(qty, value, nullptr)) && keep.select("STOCK2")) {
        xb::dbSetOrder(1);
        postItemRow(k, item, goods, nullptr, month, qty, value, nullptr);
    }
}

namespace {

Value rp1Proc(xb::Args& a) {
    PostingExtras ex{a.num(9), a.num(10), a.num(11), a.num(12)};
    RP1(a.text(0), a.text(1), a.text(2), a.text(3), a.num(4), a.num(5), a.text(6), a.text(7, "0"), a.text(8), ex);
    return Value();
}

// RP1 writes the books: stored text may not call it.
const xb::ProcDef kPostingProcDefs[] = {
    {"RP1", rp1Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPostingProcs = kPostingProcDefs;

}  // namespace kx
