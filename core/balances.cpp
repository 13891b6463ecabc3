// Balances of accounts on a date, pending amounts and balances of bills, a party's pending totals,
// cash received, sale and purchase totals, the PAN question of large cash dealings, and the index
// order of a key.
#include <algorithm>
#include <string>
#include <vector>

#include "core/billstatus.h"
#include "core/firm_internal.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/screenkit.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

using areas::Keep;
using areas::OpenIfNeeded;

namespace {

// Codes are trimmed and then padded to the five-character key width, so " 12" becomes "12   ".
std::string key5(std::string_view code) { return xb::padr(xb::alltrim(code), 5); }

// The firm's first date as "yyyymmdd".
std::string firstDate() {
    // DATE1 may be a date or a "yyyymmdd" string. An empty date gives "".
    const xb::Value* v = rs::DATE1.exists() ? &rs::DATE1.get() : nullptr;
    if (!v) return {};
    if (v->isDate()) return v->j() ? xb::dateToDtos(v->j()) : std::string();
    return v->isStr() ? xb::alltrim(v->s()) : std::string();
}

// Sums CRAT - DRAT of the totals rows of kind "0" + account in the selected table, from the
// position the seek left up to (excluding) or through the given period.
double sumTotals(const std::string& key, const std::string& upTo, bool through) {
    // Stops at the first row of another account or the first row past the limit, so the table must
    // be in key-then-date order and the seek must have placed it at the account's first row to
    // count.
    double s = 0;
    for (; !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        const std::string d = xb::rtrim(ftext("DTE"));
        if (!upTo.empty() && (through ? d > upTo : d >= upTo)) break;
        s += totalsRowNet();
    }
    return s;
}

// Sales and purchase bills are told apart only by the selected alias, which decides the settlement
// code "A" or "B".
bool purchaseTable() { return xb::upper(xb::aliasName()) == "PBTEMP"; }

// Stands the selected bill table on the bill with the key; false when it is not there.
bool onBill(std::string_view key) {
    // Tests the current record first, so a caller already on the bill keeps its order and
    // position. Otherwise it switches to the "bbn" order and seeks exactly.
    const std::string k = xb::padr(xb::alltrim(key), 7);
    if (!xb::eof() && ftext("BBN") == k) return true;
    int ord = GETORDER("bbn", true);
    if (ord == 0) return false;
    xb::dbSetOrder(ord);
    return xb::dbSeek(xb::Value::str(k), 0);
}

// Sum of TAT of the settlement rows of code + key whose TVR passes the test.
template <class Test>
double settled(const std::string& codeKey, Test test) {
    // Walks BPAID's second order from the seek while BILLCODE + BBN still equals codeKey, and adds
    // only the rows whose TVR passes test.
    Keep keep;
    if (!keep.keepAlias("BPAID")) return 0;
    areas::select("BPAID");
    xb::dbSetOrder(2);
    double s = 0;
    for (xb::dbSeek(xb::Value::str(codeKey), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == codeKey;
         xb::dbSkip())
        if (test(ftext("TVR"))) s += fnum("TAT");
    return s;
}

// The opening pending amount of the old bill the selected table stands on (step 1).
double openingPending(bool allowNegative) {
    // Only settlements made before the firm's first date count here. TVR must start with 'x' for
    // sales or 'y' for purchase.
    const bool purch = purchaseTable();
    const std::string codeKey = std::string(purch ? "B" : "A") + ftext("BBN");
    const std::string d1 = firstDate();
    const char open = purch ? 'y' : 'x';
    // The first digit of DATE1 is prefixed to the last seven characters of TVR to form a yyyymmdd
    // date compared with DATE1. With no DATE1 nothing is below "", so nothing is subtracted.
    const std::string century = d1.empty() ? std::string("2") : d1.substr(0, 1);
    double pending = fnum("BTOT") - settled(codeKey, [&](const std::string& tvr) {
                         return !tvr.empty() && tvr[0] == open && century + xb::right(tvr, 7) < d1;
                     });
    pending = areas::round(pending, 2);
    // A negative pending is kept only when the caller allows it.
    if (pending < 0 && !allowNegative) pending = 0;
    return pending;
}

bool oldBill() {
    const std::string d1 = firstDate();
    // An old bill has a BBN starting with "*" and a BDE before the firm's first date. With no
    // first date no bill qualifies.
    return xb::left(ftext("BBN"), 1) == "*" && xb::rtrim(ftext("BDE")) < d1;
}

}  // namespace

double totalsRowNet(double* credit, double* debit) {
    // REFLAG chooses which adjustment columns are taken out. With "1", CRAT 100, DRAT 40 and
    // ACRAT1 10, the net is 90 - 40 = 50.
    const std::string flag = xb::Var("REFLAG").text();
    const bool one = flag.find('1') != std::string::npos, two = flag.find('2') != std::string::npos;
    double cr = fnum("CRAT"), dr = fnum("DRAT");
    if (one) cr -= fnum("ACRAT1"), dr -= fnum("ADRAT1");
    if (two) cr -= fnum("ACRAT2"), dr -= fnum("ADRAT2");
    if (credit) *credit = areas::round(cr, 2);
    if (debit) *debit = areas::round(dr, 2);
    return areas::round(cr - dr, 2);
}

double BALS(std::string_view account, std::string_view date) {
    // RFLAG is called, when it is registered, before REFLAG is read by totalsRowNet.
    if (xb::findProc("RFLAG")) xb::callProc("RFLAG");
    Keep keep;
    OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    if (!keep.keepAlias("MASTER")) return 0;
    keep.keepAlias("CASH1");
    keep.keepAlias("CASH2");
    areas::select("MASTER");
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5(account)), 0)) return 0;
    // Starts from the opening balance MOB of the account found in MASTER. An unknown account gives
    // 0.
    double bal = fnum("MOB");
    const std::string key = "0" + key5(account);
    const std::string d = xb::alltrim(date);
    // For a date yyyymmdd, CASH2 adds the month totals of months before yyyymm. With no date it
    // adds every month.
    if (areas::select("CASH2")) {
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(key), 0);
        bal += sumTotals(key, d.empty() ? std::string() : d.substr(0, 6), false);
    }
    // CASH1 then adds the day totals from the first of the date's month through the date itself.
    // The soft seek lands on the first such row.
    if (!d.empty() && areas::select("CASH1")) {
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(key + d.substr(0, 6) + "01"), 1);
        bal += sumTotals(key, d, true);
    }
    bal = areas::round(bal, 2);
    areas::select("MASTER");
    // Written only when it changes, so that a look at a balance leaves the table as it was.
    if (fnum("MCB") != bal) {
        RECLOCK();
        xb::fieldPut("MCB", xb::Value::num(bal, 2));
        xb::dbCommit();
        UN_LOCK();
    }
    return bal;
}

namespace {
// Whether the firm's table is open or there to be opened.
bool firmTable(const char* alias, const char* file) {
    return xb::areaOf(alias) > 0 || xb::fileExists(folders::xdi() + "\\" + file + ".dbf");
}
}  // namespace

double itemStock(std::string_view item, std::string_view date,
                 const std::function<bool(const std::string&)>& takesHead) {
    // A firm without totals tables holds no stock.
    if (!firmTable("STOCK2", "stock2")) return 0;
    Keep keep;
    OpenIfNeeded s2("STOCK2", "cde4");
    if (!keep.keepAlias("STOCK2")) return 0;
    const std::string code = key5(item), d = xb::alltrim(date), month = d.substr(0, std::min<size_t>(d.size(), 6));
    // Month totals before the date's month (all of them without a date); the heads that moved in
    // the date's month are read from the day totals.
    double stock = 0;
    std::vector<std::string> heads;
    areas::select("STOCK2");
    xb::dbSetOrder(1);
    // Kinds "0" and "1" are both summed. Deleted rows are skipped, as are heads the optional
    // takesHead rejects.
    for (const char* kind : {"0", "1"}) {
        const std::string key = kind + code;
        for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
            if (xb::deleted() || (takesHead && !takesHead(ftext("CDE1")))) continue;
            const std::string m = xb::rtrim(ftext("DTE"));
            // Months before the date's month are added from the month totals. Only the heads with
            // a row in the date's month are remembered for the day totals.
            if (month.empty() || m < month)
                stock += fnum("CRAT") - fnum("DRAT");
            else if (m == month)
                heads.push_back(key + ftext("CDE1"));
        }
    }
    if (heads.empty() || !firmTable("STOCK1", "stock1")) return areas::round(stock, 3);
    OpenIfNeeded s1("STOCK1", "cde3");
    keep.keepAlias("STOCK1");
    if (areas::select("STOCK1")) {
        xb::dbSetOrder(1);
        // For each head, the STOCK1 day rows from month + "01" through the date are added.
        for (const std::string& head : heads)
            for (xb::dbSeek(xb::Value::str(head + month + "01"), 1);
                 !xb::eof() && ftext("CTE") + ftext("CDE") + ftext("CDE1") == head && xb::rtrim(ftext("DTE")) <= d;
                 xb::dbSkip())
                if (!xb::deleted()) stock += fnum("CRAT") - fnum("DRAT");
    }
    return areas::round(stock, 3);
}

double PENDBILL(std::string_view key, bool opening) {
    Keep keep;
    keep.keep(xb::currentArea());
    // Only bills with BCE "0" have a pending amount. A missing bill or a closed table gives 0.
    if (!xb::used() || !onBill(key) || ftext("BCE") != "0") return 0;
    const bool old = oldBill();
    // The opening figure exists only for old bills. It may be negative when OPNGFLG is "*".
    if (opening) return old ? openingPending(xb::alltrim(rs::OPNGFLG.text()) == "*") : 0;
    // billSettled gives everything settled against the bill, and a payment above BTOT is shown as
    // 0.
    const double pending = areas::round(fnum("BTOT") - billSettled(purchaseTable() ? "B" : "A", ftext("BBN")), 2);
    return pending < 0 ? 0 : pending;
}

double OPEND(std::string_view key) {
    double pending = 0;
    {
        Keep keep;
        keep.keep(xb::currentArea());
        // The braces end the Keep before PENDBAL is set. Negative openings are clamped to 0.
        if (xb::used() && onBill(key) && ftext("BCE") == "0" && oldBill()) pending = openingPending(false);
    }
    rs::PENDBAL.setPublic(xb::Value::num(pending, 2));
    return pending;
}

void PENDCALC(std::string_view party, double& closing, double& opening, double& openPend, double& closePend) {
    // Every output is reset, so a missing party or table leaves zeros, apart from MASTER's figures
    // when the party was found there.
    closing = opening = openPend = closePend = 0;
    Keep keep;
    const int bills = keep.keep(xb::currentArea());
    if (keep.keepAlias("MASTER")) {
        areas::select("MASTER");
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(key5(party)), 0)) {
            closing = fnum("MCB");
            opening = fnum("MOB");
        }
    }
    xb::dbSelectArea(bills);
    if (!xb::used()) return;
    // The bill table must hold the party code BSC as a key, since the party's bills are walked
    // from the seek.
    SETORDER("BSC");
    const std::string p = key5(party);
    for (xb::dbSeek(xb::Value::str(p), 0); !xb::eof() && ftext("BSC") == p; xb::dbSkip()) {
        if (ftext("BCE") != "0") continue;
        // PENDBILL moves the table to the bill and may change its order, so the record is restored
        // before each call and after the last.
        const uint32_t r = xb::recNo();
        const std::string key = ftext("BBN");
        // Only old bills contribute to the opening pending. Every open bill adds to the closing
        // pending.
        if (oldBill()) openPend += PENDBILL(key, true);
        xb::dbGoTo(r);
        closePend += PENDBILL(key, false);
        xb::dbGoTo(r);
    }
    openPend = areas::round(openPend, 2);
    closePend = areas::round(closePend, 2);
}

double GETBILLBAL(std::string_view key, std::string_view billCode, std::string& status) {
    Keep keep;
    keep.keep(xb::currentArea());
    status.clear();
    if (!xb::used() || !onBill(key)) return 0;
    const uint32_t header = xb::recNo();
    // The notes settled against the invoice (DB_CRAMT) count as paid less.
    const double paid = billSettled(xb::left(xb::alltrim(billCode), 1), ftext("BBN")) - fnum("DB_CRAMT");
    xb::dbGoTo(header);
    // billState decides the remaining amount and the status from BTOT, whether the bill is cash
    // and the amount paid. Both are written back into BTOT1 and BTE.
    const BillState state = billState(fnum("BTOT"), cashBill(ftext("BCE")), paid);
    status = state.status;
    const double bal = areas::round(state.open, 2);
    RECLOCK();
    xb::fieldPut("BTOT1", xb::Value::num(bal, 2));
    xb::fieldPut("BTE", xb::Value::str(status));
    xb::dbCommit();
    UN_LOCK();
    return bal;
}

namespace {

std::string accountName(std::string_view account) {
    Keep keep;
    if (!keep.keepAlias("MASTER")) return {};
    areas::select("MASTER");
    xb::dbSetOrder(1);
    // An account not found gives an empty name, which the "*" tests below treat as an ordinary
    // account.
    return xb::dbSeek(xb::Value::str(key5(account)), 0) ? ftext("MNE") : std::string();
}

// Adds BTOT of the party's bills in the table that pass the test.
template <class Test>
double partyBills(std::string_view alias, std::string_view party, Test test) {
    Keep keep;
    if (!keep.keepAlias(alias)) return 0;
    areas::select(alias);
    // The filter is cleared so every bill of the party is counted.
    xb::dbClearFilter();
    SETORDER("BSC");
    // If SETORDER could not select a BSC-led order, the seek would be meaningless, so 0 is
    // returned.
    if (!xb::upper(xb::indexKey()).starts_with("BSC")) return 0;
    const std::string p = key5(party);
    double s = 0;
    for (xb::dbSeek(xb::Value::str(p), 0); !xb::eof() && ftext("BSC") == p; xb::dbSkip())
        if (test()) s += fnum("BTOT");
    return s;
}

}  // namespace

void CASHRECP(std::string_view account, double& total) {
    // Starred accounts are skipped and leave total unchanged. Otherwise the amounts are added to
    // what the caller passed in.
    if (xb::left(accountName(account), 1) == "*") return;
    // Cash bills (BCE "1") of the party are added first.
    total += partyBills("BTEMP", account, [] { return ftext("BCE") == "1"; });
    Keep keep;
    if (!keep.keepAlias("TRANS")) return;
    areas::select("TRANS");
    xb::dbClearFilter();
    SETORDER("TCE");
    if (!xb::upper(xb::indexKey()).starts_with("TCE")) return;
    const std::string a = key5(account);
    for (xb::dbSeek(xb::Value::str(a), 0); !xb::eof() && ftext("TCE") == a; xb::dbSkip())
        if (fnum("TAT") > 0 && ftext("TTE1") == "1") total += fnum("TAT");
    total = areas::round(total, 2);
}

namespace {
bool cashAccount(std::string_view account) {
    const std::string n = accountName(account);
    // Cash accounts are recognised only by their name starting with "*CASH " or "**CASH ".
    return n.starts_with("*CASH ") || n.starts_with("**CASH ");
}
}  // namespace

void TOTALSALE(std::string_view account, double& total) {
    if (cashAccount(account)) return;
    // Bills whose BBN starts with "*" are left out.
    total = areas::round(total + partyBills("BTEMP", account, [] { return xb::left(ftext("BBN"), 1) != "*"; }), 2);
}

void TOTALPURCH(std::string_view account, double& total) {
    if (cashAccount(account)) return;
    total = areas::round(total + partyBills("PBTEMP", account, [] { return xb::left(ftext("BBN"), 1) != "*"; }), 2);
}

double cashReceiptLimit() {
    // A missing or non-positive MFI_CASHL falls back to kDefaultCashLimit.
    const double limit = rs::MFI_CASHL.exists() ? rs::MFI_CASHL.number() : 0;
    return limit > 0 ? limit : kDefaultCashLimit;
}

void CASHTRAN(std::string_view account, double cashTotal, bool& proceed) {
    proceed = true;
    // Starred accounts and totals below the limit pass. So does a party absent from CUSTOMER or
    // one whose CTX already holds a PAN.
    if (xb::left(accountName(account), 1) == "*" || cashTotal < cashReceiptLimit()) return;
    Keep keep;
    if (!keep.keepAlias("CUSTOMER")) return;
    areas::select("CUSTOMER");
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5(account)), 0) || !xb::alltrim(ftext("CTX")).empty()) return;
    proceed = false;
    const std::string saved = xb::saveScreen(12, 10, 15, 69), saved23 = xb::saveScreen(23, 0, 23, 79);
    ScreenKit* kit = screenKit();
    if (kit)
        kit->frame(12, 10, 15, 69);
    else
        xb::dispBox(12, 10, 15, 69);
    xb::say(13, 12, "Total Cash Transanction: " + xb::strNum(cashTotal, 12, 2));
    xb::say(14, 12, "Enter PAN              : ");
    firm::message(23, "Enter PAN of the customer");
    xb::Value pan = xb::Value::str(std::string(10, ' '));
    bool back = false, esc = false;
    // Without a screen kit no field is read, the PAN stays blank, and the question below decides.
    if (kit) kit->get(14, 37, pan, back, esc);
    const std::string typed = xb::alltrim(pan.s());
    // A typed PAN is stored in CTX and lets the dealing proceed. A blank PAN or Esc needs a "Y" to
    // proceed anyway.
    if (!typed.empty() && !esc) {
        RECLOCK();
        xb::fieldPut("CTX", xb::Value::str(typed));
        xb::dbCommit();
        UN_LOCK();
        proceed = true;
    } else {
        const std::string ans = firm::box(12, "You have left PAN blank, Press <Y> to accept anyway");
        proceed = xb::upper(ans) == "Y";
    }
    xb::restScreen(12, 10, 15, 69, saved);
    xb::restScreen(23, 0, 23, 79, saved23);
}

int GETORDER(std::string_view keyExpr, bool quiet) {
    if (!xb::used()) return 0;
    // Key expressions match ignoring case and surrounding blanks. The result is the 1-based order,
    // or 0 with a box unless quiet.
    const std::string want = xb::lower(xb::alltrim(keyExpr));
    const int n = xb::ordCount();
    for (int i = 1; i <= n; ++i)
        if (xb::lower(xb::alltrim(xb::indexKey(i))) == want) return i;
    if (!quiet) firm::box(12, "No index available of " + xb::aliasName());
    return 0;
}

}  // namespace kx
