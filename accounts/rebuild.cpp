// Bill status rebuild of one party, the balancing opening bill, pending bills from posting lines
// and the opening bills kept from the masters.
#include "accounts/rebuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/procs.h"
#include "accounts/vouchers.h"
#include "core/billstatus.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace kx {

// Gives DATE1 as 8-character DTOS text. A date value converts and a zero date gives empty; a
// string is trimmed; any other type gives empty.
std::string yearStart() {
    const xb::Value& v = rs::DATE1.value();
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

std::string dayBeforeYear() {
    const std::string d1 = yearStart();
    // Empty unless yearStart gives 8 characters.
    return d1.size() == 8 ? xb::dateToDtos(xb::dateFromDtos(d1) - 1) : std::string();
}

namespace {

using books::freeBillRows;
using books::key5;
using books::selectOrder;
using xb::Value;

// One side of a party's books: the sale side (bills in btemp, settled under "A", paid parts "x",
// notes used as the credit "X") or the purchase side.
struct Side {
    bool sale;
    const char* alias() const { return sale ? "BTEMP" : "PBTEMP"; }
    const char* code() const { return sale ? "A" : "B"; }
    const char* seriesField() const { return sale ? "BTI" : "BNK2"; }
    char dated() const { return sale ? 'x' : 'y'; }
    char document() const { return sale ? 'X' : 'Y'; }
};
constexpr Side kSale{true}, kPurchase{false};

std::string serialKey(const char* lead, long serial, int digits) {
    char buf[32];
    // The serial is zero-padded to digits, so ("*", 42, 6) gives "*000042"; a longer serial keeps
    // all its digits.
    std::snprintf(buf, sizeof buf, "%s%0*ld", lead, digits, serial);
    return buf;
}

// The record numbers of the party's bills in the side's table, in the order of its party index.
std::vector<uint32_t> partyBills(areas::Keep& keep, const Side& s, const std::string& party) {
    // Record numbers are gathered before anything changes, so callers can switch areas and rewrite
    // bills without breaking the walk.
    std::vector<uint32_t> recs;
    if (!selectOrder(keep, s.alias(), "BSC")) return recs;
    for (xb::dbSeek(Value::str(party), 0); !xb::eof() && ftext("BSC") == party; xb::dbSkip(1))
        recs.push_back(xb::recNo());
    return recs;
}

// Appends one bpaid row (a freed row reused) under the table lock.
void addRowRebuild(areas::Keep& keep, const std::string& code, const std::string& bill, const std::string& tvr,
                   const std::string& ent, double amount, const std::string& status) {
    // Nothing is written when BPAID is not open.
    if (!selectOrder(keep, "BPAID", "TVR")) return;
    FILELOCK();
    GHOST2();
    xb::fieldPut("BILLCODE", Value::str(code));
    xb::fieldPut("BBN", Value::str(bill));
    xb::fieldPut("TVR", Value::str(tvr));
    xb::fieldPut("ENT", Value::str(ent));
    xb::fieldPut("TAT", Value::num(areas::round(amount, 2)));
    xb::fieldPut("BTE", Value::str(status));
    xb::fieldPut("BTE0", Value::str(" "));
    xb::dbCommit();
    UN_LOCK();
}

// Removes the header the selected table stands on: key (and date) zeroed, the record deleted.
void dropHeader(bool zeroDate) {
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    // The zero key lets takeHeader find and recall this record for a later balancing bill.
    xb::fieldPut("BBN", Value::str("0000000"));
    if (zeroDate) xb::fieldPut("BDE", Value::str("00000000"));
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
}

// Writes status and open amount into the header at record r of the selected table.
void writeState(uint32_t r, const BillState& st) {
    xb::dbGoTo(r);
    RECLOCK();
    xb::dbGoTo(r);
    xb::fieldPut("BTE", Value::str(st.status));
    xb::fieldPut("BTOT1", Value::num(areas::round(st.open, 2)));
    xb::dbCommit();
    UN_LOCK();
}

// PENDOLD0 and openingKey make keys that begin with "*".
bool voucherMade(const std::string& key) { return !key.empty() && key[0] == '*'; }

// A posting line of the party.
struct Line {
    uint32_t rec;
    std::string tvr, ent, date, link;
    double amount;
};

std::vector<Line> partyLines(areas::Keep& keep, const std::string& party) {
    std::vector<Line> out;
    if (!selectOrder(keep, "TRANS", "TCE")) return out;
    for (xb::dbSeek(Value::str(party), 0); !xb::eof() && ftext("TCE") == party; xb::dbSkip(1))
        out.push_back({xb::recNo(), ftext("TVR"), ftext("ENT"), ftext("TDE"), ftext("TVR2"), fnum("TAT")});
    return out;
}

// Mode 1: every credit bill of total 0 or more from its rows.
void statusFromRows(areas::Keep& keep, const Side& s, const std::string& party) {
    // Only credit bills (BCE "0") with a total of zero or more are handled; each gets its status
    // and open amount from what billSettled reports for its side code and key.
    for (uint32_t r : partyBills(keep, s, party)) {
        xb::dbSelectArea(std::string_view(s.alias()));
        xb::dbGoTo(r);
        if (ftextTrim("BCE") != "0" || fnum("BTOT") < 0) continue;
        const std::string key = ftext("BBN");
        const double paid = billSettled(s.code(), key);
        // billSettled runs in between, so the bill table is selected again before writing.
        xb::dbSelectArea(std::string_view(s.alias()));
        writeState(r, billState(fnum("BTOT"), false, paid));
    }
}

// The open bill of the first-in, first-out pass.
struct OpenBill {
    uint32_t rec;
    std::string key;
    double total, open;
};

// Mode 2 on one side.
void fifo(areas::Keep& keep, const Side& s, const std::string& party, std::string_view sideArg) {
    const Side other{!s.sale};
    const std::string d1 = yearStart();

    // Rebuilding one side only treats the party as a debtor (or creditor) alone: the other
    // side's voucher-made bills of this year go, and the lines that made them become bills of
    // this side. Both sides at once keep each other's pending marks.
    const bool oneSide = sideArg == "0" || sideArg == "1";
    // When both sides are asked for, the list is empty and nothing is dropped.
    for (uint32_t r : oneSide ? partyBills(keep, other, party) : std::vector<uint32_t>{}) {
        xb::dbSelectArea(std::string_view(other.alias()));
        xb::dbGoTo(r);
        if (ftextTrim(other.seriesField()) == "*" && ftext("BDE") >= d1) dropHeader(true);
    }

    // Links to voucher-made bills of this side: cleared when the bill is gone.
    for (const Line& l : partyLines(keep, party)) {
        // Links shorter than 8, or whose key does not begin with "*", are left alone; a first
        // character of 'A' or 'C' marks a sale link.
        if (l.link.size() < 8 || l.link[1] != '*') continue;
        const bool saleLink = l.link[0] == 'A' || l.link[0] == 'C';
        if (saleLink != s.sale) continue;
        const std::string key = l.link.substr(1, 7);
        if (selectOrder(keep, s.alias(), "BBN") && xb::dbSeek(Value::str(key), 0)) {
            const uint32_t r = xb::recNo();
            RECLOCK();
            xb::dbGoTo(r);
            // A bill that still exists gets DON "0"; when the bill is gone, the line's TVR2 is
            // blanked.
            xb::fieldPut("DON", Value::str("0"));
            xb::dbCommit();
            UN_LOCK();
        } else if (keep.select("TRANS")) {
            xb::dbGoTo(l.rec);
            RECLOCK();
            xb::dbGoTo(l.rec);
            xb::fieldPut("TVR2", Value::str(" "));
            xb::dbCommit();
            UN_LOCK();
        }
    }

    // The balancing opening bill when the opening bills do not add up to the opening balance.
    {
        double closing = 0, opening = 0, openPend = 0, closePend = 0;
        keep.select(s.alias());
        PENDCALC(party, closing, opening, openPend, closePend);
        // Sale balances run negative: an opening of -1000 against 800 pending compares 1000 with
        // 800, and the balancing bill is made again.
        if (!areas::countsAsZero((s.sale ? -opening : opening) - openPend)) PENDOLD0(party);
    }

    // Posting lines of the party become pending bills when asked for one side only.
    const std::vector<Line> lines = partyLines(keep, party);
    if ((s.sale && sideArg == "0") || (!s.sale && sideArg == "1")) {
        for (const Line& l : lines) {
            // The sale side marks lines of negative amount and the purchase side positive ones;
            // the rest act as credits below.
            if (s.sale ? l.amount >= 0 : l.amount <= 0) continue;
            keep.select("TRANS");
            xb::dbGoTo(l.rec);
            PENDMARK(s.code());
        }
    }
    // Read again because PENDMARK has just written new links.
    const std::vector<Line> linked = partyLines(keep, party);

    // Reset every credit bill: rows freed, the paid part of earlier years kept as one row.
    std::vector<OpenBill> bills;
    for (uint32_t r : partyBills(keep, s, party)) {
        xb::dbSelectArea(std::string_view(s.alias()));
        xb::dbGoTo(r);
        if (ftextTrim("BCE") != "0" || fnum("BTOT") < 0) continue;
        const std::string key = ftext("BBN"), date = ftext("BDE");
        const double total = fnum("BTOT");
        double paidBefore = 0;
        // A total of 1000 with 300 still pending gives 700 paid before; it is kept as one row and
        // leaves 300 open.
        if (voucherMade(key) && date < d1) {
            paidBefore = total - PENDBILL(key, true);
        } else if (voucherMade(key)) {
            const std::string want = std::string(s.code()) + key;
            const bool stillLinked =
                std::any_of(linked.begin(), linked.end(), [&](const Line& l) { return xb::padr(l.link, 8) == want; });
            // A voucher-made bill of this year that no line links to any more is dropped along
            // with its rows.
            if (!stillLinked) {
                xb::dbSelectArea(std::string_view(s.alias()));
                xb::dbGoTo(r);
                dropHeader(true);
                freeBillRows(keep, std::string(s.code()) + key);
                continue;
            }
        }
        freeBillRows(keep, std::string(s.code()) + key);
        paidBefore = areas::round(std::max(0.0, paidBefore), 2);
        const BillState st = billState(total, false, paidBefore);
        if (!areas::countsAsZero(paidBefore))
            addRowRebuild(keep, s.code(), key, std::string(1, s.dated()) + date.substr(1, 7), "001", paidBefore,
                          st.status);
        xb::dbSelectArea(std::string_view(s.alias()));
        writeState(r, st);
        bills.push_back({r, key, total, st.open});
    }

    // The party's credits in date order: its posting lines on the credit side of this side and
    // its notes (credit headers of total 0 or less) as documents of line "000".
    struct Credit {
        std::string date, tvr, ent;
        double amount;
    };
    std::vector<Credit> credits;
    for (const Line& l : linked) {
        const double c = s.sale ? l.amount : -l.amount;
        // The sale side takes positive lines as credits and the purchase side negative ones, with
        // the sign turned; amounts that count as zero are skipped.
        if (c > 0 && !areas::countsAsZero(c)) credits.push_back({l.date, l.tvr, l.ent, c});
    }
    for (uint32_t r : partyBills(keep, s, party)) {
        xb::dbSelectArea(std::string_view(s.alias()));
        xb::dbGoTo(r);
        // Notes are credit headers of total zero or below; a zero total is skipped by the c > 0
        // test.
        if (ftextTrim("BCE") != "0" || fnum("BTOT") > 0) continue;
        const double c = -fnum("BTOT");
        if (c > 0 && !areas::countsAsZero(c))
            credits.push_back({ftext("BDE"), std::string(1, s.document()) + ftext("BBN"), "000", c});
    }
    // The sort is stable, so equal keys keep their order: lines first, then notes.
    std::stable_sort(credits.begin(), credits.end(),
                     [](const Credit& a, const Credit& b) { return a.date + a.tvr + a.ent < b.date + b.tvr + b.ent; });

    // next carries over from one credit to the next, so each credit starts on the first bill the
    // previous one left open.
    size_t next = 0;
    for (const Credit& c : credits) {
        double left = c.amount;
        // With open bills of 300 and 500, a credit of 400 gives 300 to the first and 100 to the
        // second, which stays 400 open. The next credit starts on the second bill. Credit left
        // after the last bill is not recorded.
        for (; next < bills.size() && !areas::countsAsZero(left); ++next) {
            OpenBill& b = bills[next];
            if (areas::countsAsZero(b.open)) continue;
            const double take = areas::round(std::min(left, b.open), 2);
            b.open = areas::round(b.open - take, 2);
            left = areas::round(left - take, 2);
            const BillState st = billState(b.total, false, b.total - b.open);
            if (take > 0) addRowRebuild(keep, s.code(), b.key, c.tvr, c.ent, take, st.status);
            xb::dbSelectArea(std::string_view(s.alias()));
            writeState(b.rec, st);
            if (!areas::countsAsZero(b.open)) break;  // the credit is used up on this bill
        }
    }
}

// The opening bills of the party on a side that are not the balancing one: their pending total.
double openingPending(areas::Keep& keep, const Side& s, const std::string& party, bool creditOnly) {
    const std::string d1 = yearStart();
    double total = 0;
    for (uint32_t r : partyBills(keep, s, party)) {
        xb::dbSelectArea(std::string_view(s.alias()));
        xb::dbGoTo(r);
        if (!voucherMade(ftext("BBN")) || ftext("BDE") >= d1) continue;
        if (creditOnly && ftextTrim("BCE") != "0") continue;
        total += PENDBILL(ftext("BBN"), true);
    }
    return areas::round(total, 2);
}

// A header for the balancing bill: a deleted zero-key record recalled, else a new one. The
// table lock is held by the caller.
void takeHeader() {
    {
        DeletedVisible show;
        if (xb::dbSeek(Value::str("0000000"), 0)) {
            for (; !xb::eof() && ftext("BBN") == "0000000"; xb::dbSkip(1))
                if (xb::deleted()) {
                    xb::dbRecall();
                    return;
                }
        }
    }
    ADDREC();
}

}  // namespace

// Turns the current TRANS line into a pending bill of the side ("B" for purchase, any other value
// for sale). The new header carries the line's date, party, number and absolute amount, open in
// full with status "2". The line's TVR2 is then set to the side code plus the new key.
void PENDMARK(std::string_view sideArg) {
    const Side s = sideArg == "B" ? kPurchase : kSale;
    areas::Keep keep;
    if (!keep.select("TRANS")) return;
    const uint32_t line = xb::recNo();
    if (xb::eof()) return;
    const std::string link = xb::padr(ftext("TVR2"), 8);
    // TVR2 is padded to 8: the first character is the side code and the rest is the bill key.
    const std::string linked = link.substr(1, 7);
    const double amount = std::fabs(fnum("TAT"));
    const std::string date = ftext("TDE"), party = ftext("TCE");
    const double number = fnum("VNO");
    if (!selectOrder(keep, s.alias(), "BBN")) return;
    // When the line already points at an existing key, no header is made; only the extra headers
    // with that key are dropped.
    if (!xb::alltrim(linked).empty() && xb::dbSeek(Value::str(linked), 0)) {
        // Only the first of equal keys stays.
        std::vector<uint32_t> extra;
        // The duplicates are collected first and dropped afterwards.
        for (xb::dbSkip(1); !xb::eof() && ftext("BBN") == linked; xb::dbSkip(1)) extra.push_back(xb::recNo());
        for (uint32_t r : extra) {
            xb::dbGoTo(r);
            dropHeader(false);
        }
        return;
    }
    std::string key;
    {
        // The key is taken and the record appended under the table lock.
        FILELOCK();
        key = newHeaderKey();
        ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BTOT", Value::num(amount));
        xb::fieldPut("BTOT1", Value::num(amount));
        xb::fieldPut("BSC", Value::str(party));
        xb::fieldPut("BTE", Value::str("2"));
        xb::fieldPut("BCE", Value::str("0"));
        xb::fieldPut("BNK", Value::num(number));
        xb::fieldPut(s.seriesField(), Value::str("*"));
        xb::dbCommit();
        UN_LOCK();
    }
    keep.select("TRANS");
    xb::dbGoTo(line);
    RECLOCK();
    xb::dbGoTo(line);
    xb::fieldPut("TVR2", Value::str(std::string(s.code()) + key));
    xb::dbCommit();
    UN_LOCK();
}

// Returns the next six-digit serial for the current area's bills: the larger of the serial in the
// last key in BBN order and the serial in the last "*" key, plus one, with 999999 wrapping to
// "000000". Returns "000001" when no table is in use.
std::string GETLASTBBN() {
    areas::Keep keep;
    const int here = keep.keep(xb::currentArea());
    if (!here || !xb::used()) return "000001";
    xb::dbClearFilter();
    SETORDER("BBN");
    auto serial = [](const std::string& k) {
        const std::string digits = k.size() >= 6 ? k.substr(k.size() - 6) : k;
        // A key tail that is not all digits counts as 0.
        return xb::isDigit(digits) ? std::atol(digits.c_str()) : 0L;
    };
    long last = 0;
    xb::dbGoBottom();
    if (!xb::eof()) last = serial(ftext("BBN"));
    // "*" keys sort before the digits: the last of them stands before the first key above "*".
    xb::dbSeek(Value::str("+"), 1);
    xb::dbSkip(-1);
    if (!xb::bof() && !xb::eof() && voucherMade(ftext("BBN"))) last = std::max(last, serial(ftext("BBN")));
    return serialKey("", (last + 1) % 1000000, 6);
}

// Removes the party's balancing opening bills (key "*", OPNGFLG "*", dated before the year) along
// with their rows. Then, from MOB in the master, makes one new bill for whatever the other opening
// bills leave uncovered.
void PENDOLD0(std::string_view partyArg) {
    const std::string party = key5(partyArg);
    areas::OpenIfNeeded m("MASTER", "mce"), b("BTEMP", "bbn1", "bsc"), p("PBTEMP", "pbsc", "pbbn1"),
        bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    const std::string d1 = yearStart();
    for (const Side& s : {kSale, kPurchase}) {
        for (uint32_t r : partyBills(keep, s, party)) {
            xb::dbSelectArea(std::string_view(s.alias()));
            xb::dbGoTo(r);
            const std::string key = ftext("BBN");
            if (!voucherMade(key) || ftextTrim("OPNGFLG") != "*" || ftext("BDE") >= d1) continue;
            freeBillRows(keep, std::string(s.code()) + key);
            xb::dbSelectArea(std::string_view(s.alias()));
            xb::dbGoTo(r);
            RECLOCK();
            xb::dbGoTo(r);
            xb::fieldPut("OPNGFLG", Value::str(" "));
            xb::dbCommit();
            UN_LOCK();
            dropHeader(false);
        }
    }
    if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(party), 0)) return;
    const double balance = fnum("MOB");
    if (areas::countsAsZero(balance)) return;
    // MOB of -1000 picks the sale side; if the other opening bills have 700 pending, the balancing
    // bill is 300, open in full.
    const Side s = balance < 0 ? kSale : kPurchase;
    // On the purchase side only bills with BCE "0" are counted.
    const double pending = openingPending(keep, s, party, !s.sale);
    const double diff = areas::round(std::fabs(balance) - pending, 2);
    if (areas::countsAsZero(diff)) return;
    if (!selectOrder(keep, s.alias(), "BBN")) return;
    FILELOCK();
    // GETLASTBBN runs on the side's table, already selected in BBN order; the "*" makes a
    // 7-character key.
    const std::string key = "*" + GETLASTBBN();
    takeHeader();
    const BillState st = billState(diff, false, 0);
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("BTOT", Value::num(diff));
    xb::fieldPut("BSC", Value::str(party));
    // Dated the day before the year start, so the bill counts as opening.
    xb::fieldPut("BDE", Value::str(dayBeforeYear()));
    xb::fieldPut("BCE", Value::str("0"));
    xb::fieldPut("BTE", Value::str(st.status));
    xb::fieldPut("BTOT1", Value::num(st.open));
    xb::fieldPut("BNK", Value::num(0));
    xb::fieldPut("OPNGFLG", Value::str("*"));
    if (s.sale) {
        xb::fieldPut("BTI", Value::str("0"));
    } else {
        xb::fieldPut("BNK2", Value::str("0"));
        xb::fieldPut("VTYPE", Value::str("0"));
    }
    xb::dbCommit();
    UN_LOCK();
}

// A blank side means "2", both sides; "0" means sale only and "1" purchase only. Mode 1 takes
// status from the settlement rows; any other mode runs the first-in, first-out pass.
void PENDCHK0(std::string_view partyArg, int mode, std::string_view sideArg) {
    const std::string party = key5(partyArg);
    const std::string side = xb::alltrim(sideArg).empty() ? std::string("2") : xb::alltrim(sideArg);
    areas::OpenIfNeeded m("MASTER", "mce"), t("TRANS", "tce", "tvr"), b("BTEMP", "bbn1", "bsc"),
        p("PBTEMP", "pbsc", "pbbn1"), bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    for (const char* alias : {"MASTER", "TRANS", "BTEMP", "PBTEMP", "BPAID"}) keep.keepAlias(alias);
    xb::DeferredSync deferred;
    for (const Side& s : {kSale, kPurchase}) {
        if (side != "2" && (side == "0") != s.sale) continue;
        if (mode == 1)
            statusFromRows(keep, s, party);
        else
            fifo(keep, s, party, side);
    }
}

// Counts up from one past the last record number to the first key the selected order does not
// hold. Hundi keys get 7 digits (8 characters with the "*") and bill keys 6 (7 characters); with
// the last record at 41, the first try is "*000042".
std::string openingKey(bool voucher) {
    long n = long(xb::lastRec()) + 1;
    for (;; ++n) {
        const std::string key = serialKey("*", n, voucher ? 7 : 6);
        if (!xb::dbSeek(Value::str(key), 0)) return key;
    }
}

std::string saveOpeningBill(std::string_view partyArg, std::string_view sideArg, const OpeningBill& in) {
    const Side s = sideArg == "B" ? kPurchase : kSale;
    const std::string party = key5(partyArg);
    areas::OpenIfNeeded b("BTEMP", "bbn1", "bsc"), p("PBTEMP", "pbsc", "pbbn1"), bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    // An empty key is returned when the table is not open, on a zero amount, and on a refused
    // amount.
    if (!selectOrder(keep, s.alias(), "BBN")) return {};
    std::string key = xb::alltrim(in.key);
    const bool known = !key.empty() && xb::dbSeek(Value::str(xb::padr(key, 7)), 0);
    if (areas::countsAsZero(in.amount)) {
        if (known) {
            freeBillRows(keep, std::string(s.code()) + xb::padr(key, 7));
            selectOrder(keep, s.alias(), "BBN");
            xb::dbSeek(Value::str(xb::padr(key, 7)), 0);
            dropHeader(false);
        }
        return {};
    }
    // A balance above the amount is refused here with no slack.
    if (in.amount < 0 || in.balance < 0 || in.balance > in.amount) return {};
    uint32_t r = 0;
    // A known bill is changed under its record lock; a new one gets its key and record under the
    // table lock.
    if (known) {
        r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
    } else {
        FILELOCK();
        key = openingKey(false);
        ADDREC();
        r = xb::recNo();
        xb::fieldPut("BBN", Value::str(key));
    }
    key = xb::padr(key, 7);
    const double paid = areas::round(in.amount - in.balance, 2);
    const BillState st = billState(in.amount, false, paid);
    xb::fieldPut("BTOT", Value::num(in.amount));
    xb::fieldPut("BTOT1", Value::num(st.open));
    xb::fieldPut("BTE", Value::str(st.status));
    xb::fieldPut("BSC", Value::str(party));
    xb::fieldPut("BDE", Value::str(in.date));
    xb::fieldPut("BCE", Value::str("0"));
    xb::fieldPut("EFLAG", Value::str("0"));
    xb::fieldPut("BCE1", Value::str("0"));
    xb::fieldPut("BNK", Value::num(in.number));
    if (s.sale) {
        xb::fieldPut("BTI", Value::str(in.series));
    } else {
        xb::fieldPut("VTYPE", Value::str(in.series));
        xb::fieldPut("BNK2", Value::str(in.supplierSeries));
        xb::fieldPut("BNK1", Value::str(in.date));
    }
    xb::dbCommit();
    UN_LOCK();
    // The paid part is the bill's one date-keyed row: saving again replaces it.
    freeBillRows(keep, std::string(s.code()) + key, s.dated());
    // An amount of 1000 with a balance of 400 gives a paid row of 600 with status "1", and the
    // header stays open 400.
    if (!areas::countsAsZero(paid))
        addRowRebuild(keep, s.code(), key, std::string(1, s.dated()) + xb::padr(in.date, 8).substr(1, 7), "001", paid,
                      "1");
    return key;
}

std::string saveOpeningHundi(std::string_view partyArg, const OpeningHundi& in) {
    const std::string party = key5(partyArg);
    areas::OpenIfNeeded t("TRANS", "tvr", "tce");
    areas::Keep keep;
    if (!selectOrder(keep, "TRANS", "TVR+ENT")) return {};
    std::string key = xb::alltrim(in.key);
    // The stored amount is negated in TAT, with TTE "0" and IRATE 1; the key returned is padded to
    // 8.
    const bool known = !key.empty() && xb::dbSeek(Value::str(xb::padr(key, 8)), 0);
    if (in.amount < 0) return {};
    if (areas::countsAsZero(in.amount)) {
        if (known) {
            const uint32_t r = xb::recNo();
            RECLOCK();
            xb::dbGoTo(r);
            // The key is zeroed before the deletion.
            xb::fieldPut("TVR", Value::str("00000000"));
            xb::dbDelete();
            xb::dbCommit();
            UN_LOCK();
        }
        return {};
    }
    if (known) {
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
    } else {
        FILELOCK();
        key = openingKey(true);
        ADDREC();
        xb::fieldPut("TVR", Value::str(key));
        xb::fieldPut("ENT", Value::str("001"));
    }
    xb::fieldPut("VTYPE", Value::str(in.series));
    xb::fieldPut("VNO", Value::num(in.number));
    xb::fieldPut("TAT", Value::num(-areas::round(in.amount, 2)));
    xb::fieldPut("TCE", Value::str(party));
    xb::fieldPut("TDE", Value::str(in.date));
    xb::fieldPut("TTE", Value::str("0"));
    xb::fieldPut("IRATE", Value::num(1));
    xb::dbCommit();
    UN_LOCK();
    return xb::padr(key, 8);
}

namespace {

Value pendchk0Proc(xb::Args& a) {
    // The mode is clamped to 1 or 2 and defaults to 2 when missing; the side defaults to "2".
    PENDCHK0(a.text(0), a.has(1) ? std::max(1, std::min(2, a.integer(1, 2))) : 2, a.text(2, "2"));
    return Value();
}
Value pendold0Proc(xb::Args& a) {
    PENDOLD0(a.text(0));
    return Value();
}
Value pendmarkProc(xb::Args& a) {
    PENDMARK(a.text(0));
    return Value();
}
Value getlastbbnProc(xb::Args&) { return Value::str(GETLASTBBN()); }

// Each rewrites bill headers and settlements: stored text may not call them.
const xb::ProcDef kRebuildProcDefs[] = {
    {"PENDCHK0", pendchk0Proc, xb::PROC_NOT_FROM_TEXT},
    {"PENDOLD0", pendold0Proc, xb::PROC_NOT_FROM_TEXT},
    {"PENDMARK", pendmarkProc, xb::PROC_NOT_FROM_TEXT},
    {"GETLASTBBN", getlastbbnProc},
};

}  // namespace

const xb::ProcTable kRebuildProcs = kRebuildProcDefs;

}  // namespace kx
