// Interest on overdue bills: the interest of a bill, and the sheets that book it.
#include "backoffice/interest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "accounts/settlement.h"
#include "accounts/vouchers.h"
#include "billing/spotpay.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "select/ledger.h"

namespace kx::overdue {

namespace {

using xb::Value;

double r2(double v) { return xb::roundHalfAway(v, 2); }

int32_t day(const std::string& ymd) { return xb::dateFromDtos(ymd); }

std::string ymdOf(int32_t j) { return j ? xb::dateToDtos(j) : std::string(); }

std::string pad7(std::string_view s) { return xb::padr(std::string(s), 7); }

// Holds the table locks of the aliases for its lifetime, in the order given.
class SheetLocks {
public:
    // Selects each alias in turn and locks its whole table, then goes back to the caller's work
    // area, so building the object leaves the current area as it was; the destructor unlocks in
    // reverse order, and copying is deleted so each lock is released exactly once.
    explicit SheetLocks(std::initializer_list<const char*> aliases) : aliases_(aliases) {
        const int caller = xb::currentArea();
        for (const char* a : aliases_) {
            xb::dbSelectArea(std::string_view(a));
            FILELOCK();
        }
        xb::dbSelectArea(caller);
    }
    ~SheetLocks() {
        const int caller = xb::currentArea();
        for (auto it = aliases_.rbegin(); it != aliases_.rend(); ++it) {
            xb::dbSelectArea(std::string_view(*it));
            UN_LOCK();
        }
        xb::dbSelectArea(caller);
    }
    SheetLocks(const SheetLocks&) = delete;
    SheetLocks& operator=(const SheetLocks&) = delete;

private:
    std::vector<const char*> aliases_;
};

// The header facts of the sale bill bbn.
struct Head {
    bool found = false;
    std::string party, date, due, number;
    double total = 0, open = 0;
};
// Seeks the seven-wide key in btemp by the BBN order; a missing or deleted bill gives found false
// with zero amounts. The open amount is zero when BTE is "0", else BTOT1.
Head headOf(std::string_view bbn) {
    Head h;
    areas::Keep keep;
    if (!keep.select("btemp")) return h;
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(pad7(bbn)), 0) || xb::deleted()) return h;
    h.found = true;
    h.party = ftextTrim("BSC");
    h.date = ftextTrim("BDE");
    h.due = ftextTrim("D6");
    h.number = GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK"));
    h.total = fnum("BTOT");
    h.open = ftext("BTE") == "0" ? 0 : fnum("BTOT1");
    return h;
}

// The sheet date of the bill when it is on a sheet other than exceptKey ("" when it is not).
std::string sheetOf(std::string_view bbn, std::string_view exceptKey) {
    areas::Keep keep;
    if (!keep.select("ibtemp")) return {};
    xb::dbSetOrder(2);
    const std::string key = pad7(bbn);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
        if (!xb::deleted() && ftext("BBN1") != pad7(exceptKey)) return ftextTrim("BDE1");
    return {};
}

std::string alreadyTold(const std::string& number, const std::string& date) {
    return "Interest already calculated on bill no:" + number + " on date " + body::slashedDate(date);
}

// Frees the rows of order 1 of alias whose key field is key: the key zeroed, the row deleted.
void freeRows(const char* alias, const char* field, int order, const std::string& key) {
    xb::dbSelectArea(std::string_view(alias));
    xb::dbSetOrder(order);
    std::vector<uint32_t> recs;
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext(field) == key; xb::dbSkip())
        if (!xb::deleted()) recs.push_back(xb::recNo());
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        xb::fieldPut(field, Value::str("0000000"));
        xb::dbDelete();
    }
    xb::dbCommit();
}

// Removes the rows of the sheet of key and reverses its voucher; the locks held.
void removeHeld(const std::string& key) {
    // When no header row has key, nothing at all is removed. MODE and TVR are read first because
    // the header row is freed below. The ibills lines are freed by bill number, so every ibills
    // row of a bill on this sheet goes; then the sheet's bill rows, then its header. A pending
    // sheet ("2") or one without a voucher key has no voucher to reverse.
    xb::dbSelectArea(std::string_view("ihtemp"));
    xb::dbSetOrder(2);
    if (!xb::dbSeek(Value::str(key), 0)) return;
    const std::string mode = ftext("MODE"), tvr = ftextTrim("TVR");
    std::vector<std::string> bills;
    xb::dbSelectArea(std::string_view("ibtemp"));
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN1") == key; xb::dbSkip())
        if (!xb::deleted()) bills.push_back(ftext("BBN"));
    for (const std::string& b : bills) freeRows("ibills", "BBN", 1, b);
    freeRows("ibtemp", "BBN1", 1, key);
    freeRows("ihtemp", "BBN1", 2, key);
    if (mode != "2" && !tvr.empty()) {
        ledger::BooksOpen books(true);
        RTRANS(tvr, true);
    }
}

// The next pending key: "P" + 6 digits after the last pending key of ihtemp (lock held).
std::string nextPendingKey() {
    // Takes the highest numeric serial among the order 2 keys that begin with "P"; keys whose six
    // characters are not all digits are skipped. If P000041 is the highest, the result is P000042;
    // after P999999 the modulo wraps to P000000.
    xb::dbSelectArea(std::string_view("ihtemp"));
    xb::dbSetOrder(2);
    long serial = 0;
    for (xb::dbSeek(Value::str("P"), 1); !xb::eof() && ftext("BBN1").rfind('P', 0) == 0; xb::dbSkip()) {
        const std::string digits = ftext("BBN1").substr(1);
        if (xb::isDigit(digits)) serial = std::max(serial, std::atol(digits.c_str()));
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "P%06ld", (serial + 1) % 1000000);
    return buf;
}

// A line number of three digits (the last three of 1000 + n).
std::string ent3(int n) {
    // For n = 7, 1007 gives "007"; for n = 1234, 1000 + 234 gives "234", so the result is always
    // three digits for n of zero or more.
    const std::string t = std::to_string(1000 + n % 1000);
    return t.substr(t.size() - 3);
}

void putText(const char* field, const std::string& v) { xb::fieldPut(field, Value::str(v)); }
void putNum(const char* field, double v, int dec = 2) { xb::fieldPut(field, Value::num(v, dec)); }

// One line of the voucher buffer.
void voucherLine(int& ent, const std::string& date, const std::string& account, double amount,
                 const std::string& text) {
    // ent is raised before it is written, so the first line of a voucher is "001". The amount is
    // rounded to two places, and the voucher key is left blank in the buffer.
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbAppend();
    putText("TVR", "");
    putText("ENT", ent3(++ent));
    putText("TCE", xb::padr(account, 5));
    putNum("TAT", r2(amount));
    putText("TTE", "0");
    putText("TTE1", "0");
    putText("TDE", date);
    putText("DES", text);
    xb::dbCommit();
}

// The settlement of amount from the party line ent: this bill first, then the party's later
// bills as far as each is open.
void settle(const std::string& ent, const std::string& bbn, const std::string& party, double amount) {
    // The list starts with this bill at its open amount, which is zero when the bill is settled or
    // not found. It then takes the later bills in BBN order that belong to the same party, are not
    // settled and have BTOT1 above zero. For example, 1500 against bills open 1000 and 800 writes
    // settlements of 1000 and 500. Any amount left after the last bill is not recorded.
    std::vector<std::pair<std::string, double>> bills;
    {
        const Head h = headOf(bbn);
        bills.emplace_back(pad7(bbn), h.open);
        areas::Keep keep;
        if (keep.select("btemp")) {
            SETORDER("BBN");
            for (xb::dbSeek(Value::str(pad7(bbn)), 0), xb::dbSkip(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftextTrim("BSC") == party && ftext("BTE") != "0" && fnum("BTOT1") > 0)
                    bills.emplace_back(ftext("BBN"), fnum("BTOT1"));
        }
    }
    for (const auto& [key, open] : bills) {
        // Below half a paisa the remainder counts as zero, which stops rounding leftovers from
        // making tiny settlement rows.
        if (amount <= 0.005) break;
        const double take = r2(std::min(amount, open));
        if (take <= 0) continue;
        xb::dbSelectArea(std::string_view("tbpaid"));
        xb::dbAppend();
        putText("BILLCODE", "A");
        putText("BBN", key);
        putText("TVR", "");
        putText("ENT", ent);
        putNum("TAT", take);
        xb::dbCommit();
        amount = r2(amount - take);
    }
}

// Posts the voucher of a cash or cheque sheet; its key ("" when not posted).
std::string postVoucher(const Sheet& s, double& number) {
    // Nothing is posted when either voucher buffer cannot be emptied first. For each bill, ledger
    // "1" puts the interest on the party's line with the balance and adds an offsetting party
    // line. Only the balance is settled against bills. A cheque sheet ends with a bank line for
    // the negative cheque amount. The voucher's number and key come back from MVNO and STVR after
    // TTRANS.
    ledger::BooksOpen books(true);
    if (!emptyBuffer("trans2") || !emptyBuffer("tbpaid")) return {};
    const std::string party = xb::padr(s.party, 5), partyName = xb::alltrim(seekText("master", party, "MNE"));
    int ent = 0;
    for (const SheetBill& b : s.bills) {
        const bool ledger = s.ledger == "1";
        if ((ledger && b.balance + b.interest != 0) || (!ledger && b.balance != 0)) {
            std::string text = b.balance > 0 ? "Bals" : "";
            // The text reads "Bals", "Intr" or "Bals+Intr", so a party line is worded by which of
            // the two amounts it carries.
            if (b.interest > 0 && ledger) text += text.empty() ? "Intr" : "+Intr";
            voucherLine(ent, s.date, party, b.balance + (ledger ? b.interest : 0), text + " of bill no.:" + b.number);
            if (b.balance > 0) settle(ent3(ent), b.bbn, s.party, b.balance);
        }
        if (b.interest != 0) {
            voucherLine(ent, s.date, s.head, b.interest,
                        "Intr.on bill no.:" + b.number + (ledger ? std::string() : ":" + partyName));
            if (ledger) voucherLine(ent, s.date, party, -b.interest, "Intr.on bill no.:" + b.number);
        }
    }
    if (s.mode == "1") voucherLine(ent, s.date, s.bank, -s.chequeAmount, "By Chq/DD No." + xb::alltrim(s.cheque));
    rs::XCW.setPublic(Value::str("n"));
    rs::XDT.setPublic(Value::str(s.date));
    rs::MTDE.setPublic(Value::date(day(s.date)));
    rs::MVTYPE.setPublic(Value::str(s.series));
    rs::MTTE.setPublic(Value::str("0"));
    rs::MVNO.setPublic(Value::num(s.number));
    rs::STVR.setPublic(Value::str(""));
    rs::MDUEDT.setPublic(Value::str(""));
    TTRANS();
    emptyBuffer("trans2");
    number = rs::MVNO.number();
    return xb::rtrim(rs::STVR.text());
}

// Writes the sheet's rows under key (locks held).
void writeRows(const Sheet& s, const std::string& tvr) {
    // Each bill writes one ibtemp row and then its interest lines to ibills, numbered "001" upward
    // within that bill. The header row comes last and carries the rounded totals of balance and
    // interest over all bills. Its TVR is the posted voucher key, or the pending key itself.
    double balance = 0, interest = 0;
    for (const SheetBill& b : s.bills) {
        xb::dbSelectArea(std::string_view("ibtemp"));
        xb::dbSetOrder(1);
        GHOST2();
        putText("BBN1", s.key);
        putText("BBN", b.bbn);
        putText("BSC", s.party);
        putText("BDE1", s.date);
        putNum("BTOT", b.balance);
        putText("BDE", b.billDate);
        putNum("ITOT", b.interest);
        putText("BNO", b.number);
        putNum("BAMT", b.total);
        putText("DUEDT", b.due);
        xb::dbCommit();
        balance += b.balance;
        interest += b.interest;
        int n = 0;
        for (const Line& l : b.lines) {
            xb::dbSelectArea(std::string_view("ibills"));
            xb::dbSetOrder(1);
            GHOST2();
            putText("BBN", b.bbn);
            putText("CHGT", "I");
            putNum("IRATE", l.rate);
            putNum("PAID", l.paid);
            putNum("BTOT1", l.balanceFrom);
            putText("DUEDT", l.due);
            putNum("PDY", l.days, 0);
            putText("IHEAD", l.head);
            putText("DPAY", l.payDate);
            putNum("YDAYS", l.yearDays, 0);
            putText("ENT", ent3(++n));
            putText("PMTFLG", l.payment ? "Y" : "N");
            putNum("ITOT", l.interest);
            xb::dbCommit();
        }
    }
    xb::dbSelectArea(std::string_view("ihtemp"));
    xb::dbSetOrder(2);
    GHOST2();
    putText("BBN1", s.key);
    putText("VTYPE", s.series);
    putNum("VNO", s.number, 0);
    putText("BSC", s.party);
    putText("IHEAD", s.head);
    putText("BDE1", s.date);
    putNum("ITOT", r2(interest));
    putNum("BTOT", r2(balance));
    putText("TVR", tvr);
    putNum("IRATE", s.rate);
    putNum("DUE", s.credit, 0);
    putNum("YDAYS", s.yearDays, 0);
    putText("ACCT", s.ledger);
    putText("BANK", s.bank);
    putText("MODE", s.mode);
    putText("CHQ", s.cheque);
    putNum("CHQA", s.chequeAmount);
    xb::dbCommit();
}

}  // namespace

std::string sheetFilter(const std::string& from, const std::string& to, const std::string& series,
                        const std::vector<std::string>& parties) {
    std::vector<std::string> parts;
    // Only letters and digits reach the text: what is typed is never read as an expression.
    const auto clean = [](const std::string& t) {
        std::string out;
        for (char c : t)
            if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        return out;
    };
    // Dates are compared as "yyyymmdd" text, which sorts the same way as the dates themselves.
    if (!clean(from).empty()) parts.push_back("BDE1>='" + clean(from) + "'");
    if (!clean(to).empty()) parts.push_back("BDE1<='" + clean(to) + "'");
    if (!clean(series).empty()) parts.push_back("VTYPE$'" + xb::upper(clean(series)) + "'");
    std::string codes;
    for (const std::string& p : parties)
        if (!clean(p).empty()) codes += xb::padr(clean(p), 5) + ",";
    if (!codes.empty()) parts.push_back("BSC$'" + codes + "'");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " .AND. ") + p;
    return out;
}

bool openInterestTables() {
    const std::string folder = folders::xdi() + "\\";
    bool ok = true;
    const auto need = [&](const char* alias, std::vector<std::string> indexes) {
        // A table that already has a work area is left as it is with its current indexes. A failed
        // open clears ok, but the remaining tables are still tried.
        if (xb::areaOf(alias) != 0) return;
        for (std::string& i : indexes) i = folder + i;
        ok &= openTable(0, folder + alias, alias, indexes);
    };
    areas::Keep keep;
    need("ihtemp", {"ihde1", "ihbbn1"});
    need("ibtemp", {"ibbbn1", "ibbbn"});
    need("ibills", {"ibbn"});
    need("irate", {"bbn2b"});
    // The bills are written (their settlement status): every index of the table is kept open.
    need("btemp", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"});
    need("master", {"mce"});
    return ok;
}

std::optional<RateSlab> slabFor(std::string_view party, std::string_view billDate, double total) {
    // The party is tried first (trimmed) and then the slabs of L0000. Within one owner the last
    // slab in the order slabsOf returns wins when its amount is within 0.005 of the total and its
    // start date is not after the bill date.
    for (const std::string& owner : {xb::alltrim(party), std::string("L0000")}) {
        std::optional<RateSlab> found;
        for (const RateSlab& s : slabsOf(owner))
            if (s.amount <= total + 0.005 && s.from <= billDate) found = s;
        if (found) return found;
    }
    return std::nullopt;
}

Worked work(const RateSlab& slab, const std::string& billDate, const std::string& ownDue, double total,
            const std::vector<Paid>& paid, const std::string& sheetDate) {
    Worked w;
    // A day basis of zero or less in the slab falls back to 365.
    const int yearDays = slab.yearDays > 0 ? slab.yearDays : 365;
    // Only with no grace days and a bill due date later than the bill date does counting start at
    // that due date; otherwise it starts at the bill date plus the grace days. The dates are
    // "yyyymmdd", so comparing the text orders them correctly.
    const int32_t start = slab.grace == 0 && day(ownDue) && ownDue > billDate ? day(ownDue) : day(billDate);
    const int32_t due = start + slab.grace;
    w.due = ymdOf(due);
    const auto line = [&](double amount, double from, const std::string& date, bool payment) {
        Line l;
        l.rate = slab.rate;
        l.paid = amount;
        l.balanceFrom = from;
        l.days = std::max(0, int(day(date) - due));
        l.yearDays = yearDays;
        // For 10000 at 18 for 30 days on 365, this is 10000 × 18 × 30 × 0.01 / 365 = 147.945…,
        // stored as 147.95. A payment made on or before the due date gets 0 days and no interest.
        l.interest = r2(amount * slab.rate * l.days * 0.01 / yearDays);
        l.due = w.due;
        l.payDate = date;
        l.head = slab.account;
        l.payment = payment;
        w.interest = r2(w.interest + l.interest);
        w.lines.push_back(l);
    };
    double balance = total;
    // Payments are taken in the order given until the balance runs out. A payment larger than the
    // balance left is still charged on its full amount.
    for (const Paid& p : paid) {
        if (balance <= 0) break;
        line(p.amount, balance, p.date, true);
        balance = r2(balance - p.amount);
    }
    // The unpaid rest is charged up to the sheet date and marked as no payment. The balance stays
    // zero when payments cover the total.
    if (balance > 0) {
        line(balance, balance, sheetDate, false);
        w.balance = balance;
    }
    return w;
}

std::vector<Paid> paymentsOf(std::string_view bbn) {
    std::vector<Paid> out;
    for (const SettlementRow& r : billRows("A", bbn)) {
        std::string date;
        // For a voucher key beginning with x or y, the date is rebuilt as "2" followed by the rest
        // of the key. Otherwise it is read from the voucher line. Settlements with no date are
        // dropped.
        if (!r.tvr.empty() && (r.tvr[0] == 'x' || r.tvr[0] == 'y'))
            date = "2" + xb::rtrim(r.tvr.substr(1));
        else
            date = xb::alltrim(documentInfo(r.tvr, r.ent).date);
        if (!date.empty()) out.push_back({date, r.amount});
    }
    return out;
}

void takeSlabValues(Sheet& s) {
    std::vector<RateSlab> slabs = slabsOf(s.party);
    if (slabs.empty()) slabs = slabsOf("L0000");
    // With no slab for the party nor for L0000, the sheet keeps its values as they are.
    if (slabs.empty()) return;
    const RateSlab& f = slabs.front();
    s.head = f.account, s.ledger = f.ledger, s.rate = f.rate, s.yearDays = f.yearDays, s.credit = f.grace;
}

std::string billForSheet(std::string_view bbn, const std::string& date, SheetBill& bill, std::string_view exceptKey) {
    // The bill is reset first, so when the bill is missing or its total is zero or less, the empty
    // bill (no bbn) comes back with "". With no slab, the bill keeps its number and total but has
    // no lines, balance or interest.
    bill = SheetBill{};
    const Head h = headOf(bbn);
    if (!h.found || h.total <= 0) return {};
    if (const std::string on = sheetOf(bbn, exceptKey); !on.empty()) return alreadyTold(h.number, on);
    bill.bbn = pad7(bbn);
    bill.number = h.number;
    bill.billDate = h.date;
    bill.total = h.total;
    const std::optional<RateSlab> slab = slabFor(h.party, h.date, h.total);
    if (!slab) return {};
    const Worked w = work(*slab, h.date, h.due, h.total, paymentsOf(bbn), date);
    bill.due = w.due;
    bill.balance = w.balance;
    bill.interest = w.interest;
    bill.lines = w.lines;
    return {};
}

std::string saveSheet(Sheet& sheet, std::string_view exceptKey) {
    areas::Keep keep;
    if (!openInterestTables()) return "Unable to open interest tables";
    // The three tables are locked in this order for the whole save, so the check against other
    // sheets and the writing of this one cannot interleave with another save.
    SheetLocks locks({"ibtemp", "ibills", "ihtemp"});
    for (const SheetBill& b : sheet.bills)
        if (const std::string on = sheetOf(b.bbn, exceptKey); !on.empty()) return alreadyTold(b.number, on);
    // The voucher buffers are had before the edited sheet is taken out, so that a sheet is never
    // removed without its new one being stored.
    if (sheet.mode != "2" && (!emptyBuffer("trans2") || !emptyBuffer("tbpaid")))
        return "Voucher not posted: nothing saved";
    // The edited sheet and its voucher are taken out before the new voucher is posted, so its
    // bills no longer count as being on another sheet.
    if (!xb::alltrim(exceptKey).empty()) removeHeld(pad7(exceptKey));
    std::string tvr;
    if (sheet.mode == "2") {
        sheet.key = nextPendingKey();
        tvr = sheet.key;
    } else {
        tvr = postVoucher(sheet, sheet.number);
        // A posted key shorter than eight characters counts as a failure. The sheet key is the
        // seven characters after the first letter.
        if (tvr.size() < 8) return "Voucher not posted";
        sheet.key = tvr.substr(1, 7);
    }
    writeRows(sheet, tvr);
    return {};
}

void removeSheet(std::string_view key) {
    areas::Keep keep;
    // When the tables cannot be opened, nothing is removed and no error is returned.
    if (!openInterestTables()) return;
    SheetLocks locks({"ibtemp", "ibills", "ihtemp"});
    removeHeld(pad7(key));
}

// The header is found by order 2 of ihtemp and the bills by order 1 of ibtemp. The lines are every
// live ibills row of each bill's number, which holds because a bill is on one sheet at most and
// freed rows carry the key "0000000".
std::optional<Sheet> loadSheet(std::string_view keyArg) {
    areas::Keep keep;
    if (!openInterestTables()) return std::nullopt;
    const std::string key = pad7(keyArg);
    xb::dbSelectArea(std::string_view("ihtemp"));
    xb::dbSetOrder(2);
    if (!xb::dbSeek(Value::str(key), 0) || xb::deleted()) return std::nullopt;
    Sheet s;
    s.key = key;
    s.series = ftextTrim("VTYPE");
    s.number = fnum("VNO");
    s.party = ftextTrim("BSC");
    s.head = ftextTrim("IHEAD");
    s.date = ftextTrim("BDE1");
    s.rate = fnum("IRATE");
    s.credit = int(fnum("DUE"));
    s.yearDays = int(fnum("YDAYS"));
    s.ledger = ftext("ACCT");
    s.bank = ftextTrim("BANK");
    s.mode = ftext("MODE");
    s.cheque = ftextTrim("CHQ");
    s.chequeAmount = fnum("CHQA");
    xb::dbSelectArea(std::string_view("ibtemp"));
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN1") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        SheetBill b;
        b.bbn = ftext("BBN");
        b.number = ftextTrim("BNO");
        b.billDate = ftextTrim("BDE");
        b.due = ftextTrim("DUEDT");
        b.total = fnum("BAMT");
        b.balance = fnum("BTOT");
        b.interest = fnum("ITOT");
        s.bills.push_back(b);
    }
    for (SheetBill& b : s.bills) {
        xb::dbSelectArea(std::string_view("ibills"));
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str(b.bbn), 0); !xb::eof() && ftext("BBN") == b.bbn; xb::dbSkip()) {
            if (xb::deleted()) continue;
            Line l;
            l.rate = fnum("IRATE");
            l.paid = fnum("PAID");
            l.balanceFrom = fnum("BTOT1");
            l.due = ftextTrim("DUEDT");
            l.days = int(fnum("PDY"));
            l.head = ftextTrim("IHEAD");
            l.payDate = ftextTrim("DPAY");
            l.yearDays = int(fnum("YDAYS"));
            l.payment = ftext("PMTFLG") == "Y";
            l.interest = fnum("ITOT");
            b.lines.push_back(l);
        }
    }
    return s;
}

}  // namespace kx::overdue
