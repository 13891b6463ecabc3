// Entry-wise interest on ledger lines from the rate table.
#include "select/interest.h"

#include <algorithm>
#include <cmath>

#include "accounts/vouchers.h"
#include "billing/spotpay.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx::interest {

namespace {

// The key of the general rate rows, shaped as rateKey's keys; ratesOf falls back to it and
// rateCheck always marks it.
const std::string kGeneral = "iL0000i";

// Dates become day numbers so that a subtraction gives the days between them.
int32_t day(const std::string& yyyymmdd) { return xb::dateFromDtos(yyyymmdd); }

// The code is trimmed and padded to five between "i"s: "AB" gives "iAB   i".
std::string rateKey(std::string_view account) { return "i" + xb::padr(xb::alltrim(account), 5) + "i"; }

// The rows of the rate table under key and of kind entries, in date order.
std::vector<Rate> rowsOf(const std::string& key, char entries) {
    // Reads the whole table in natural order, since a row must match both the key (BBN) and the
    // kind (ANRE).
    std::vector<Rate> out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (ftext("BBN") != key || ftext("ANRE") != std::string(1, entries)) continue;
        Rate r;
        r.date = xb::rtrim(ftext("NDATE"));
        r.rate = fnum("NRE");
        // The minimum is stored in hundreds: a stored 5 is a minimum of 500.
        r.minimum = fnum("NRE1") * 100;
        // A zero or negative year length reads as 365.
        r.yearDays = fnum("NRE2") > 0 ? int(fnum("NRE2")) : 365;
        r.grace = int(fnum("XNRE"));
        out.push_back(r);
    }
    // yyyymmdd strings sort as dates; the stable sort keeps table order among rows of one date.
    std::stable_sort(out.begin(), out.end(), [](const Rate& a, const Rate& b) { return a.date < b.date; });
    return out;
}

// "Interest Rt:" and each rate row used: its rate, its date when after the first date, its
// minimum amount when it has one.
std::string rateText(std::vector<const Rate*> used, const std::string& first) {
    // used is filled in first-use order, so it is sorted to list the rows by date.
    std::sort(used.begin(), used.end(), [](const Rate* a, const Rate* b) { return a->date < b->date; });
    std::string text = "Interest Rt:";
    for (const Rate* r : used) {
        text += "(" + xb::alltrim(xb::strNum(r->rate, 6, 2));
        // A row dated on or before the first date is shown by its rate alone.
        if (r->date > first) text += "**" + ledger::shownDate(r->date);
        if (r->minimum > 0) text += "**" + xb::alltrim(xb::strNum(r->minimum, 12, 2));
        text += ") ";
    }
    return text;
}

}  // namespace

std::vector<Rate> ratesOf(std::string_view account, char entries) {
    areas::Keep keep;
    areas::OpenIfNeeded r("IRATE", "bbn2b");
    // Keep restores the caller's area; no IRATE gives no rows.
    if (!keep.select("IRATE")) return {};
    std::vector<Rate> own = rowsOf(rateKey(account), entries);
    // The fallback counts only rows of this kind: an account with rows of another kind alone takes
    // the general rows.
    return own.empty() ? rowsOf(kGeneral, entries) : own;
}

std::string rateCheck(const std::vector<std::string>& accounts, char entries, std::string_view first, double& rate) {
    // Built first so each failure returns the same text.
    const std::string refusal =
        "Define interest rate for all parties on or before " + ledger::shownDate(std::string(first));
    areas::Keep keep;
    areas::OpenIfNeeded r("IRATE", "bbn2b");
    if (!keep.select("IRATE")) return refusal;
    std::vector<std::string> keys{kGeneral};
    for (const std::string& a : accounts) keys.push_back(rateKey(a));
    // The whole pass runs under the table lock; a row is written only when its ANRE2 mark differs.
    FILELOCK();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const bool mine = std::find(keys.begin(), keys.end(), ftext("BBN")) != keys.end();
        if (ftext("ANRE2") != (mine ? "Y" : " ")) xb::fieldPut("ANRE2", xb::Value::str(mine ? "Y" : " "));
    }
    xb::dbCommit();
    UN_LOCK();
    const std::string d = xb::alltrim(first);
    bool found = false;
    // Only general rows are checked; being in date order, the last row on or before d leaves its
    // rate. rate is left as it was when none is found.
    for (const Rate& row : rowsOf(kGeneral, entries))
        if (row.date <= d) rate = row.rate, found = true;
    return found ? std::string() : refusal;
}

Sheet compute(const ledger::Ledger& l, const std::vector<Rate>& rates, const Options& o) {
    Sheet s;
    // The period is cut at each rate date strictly inside it and at the last date. With a period
    // of 20240401 to 20250331 and rates of 20240101 and 20241001, the cuts are 20241001 and
    // 20250331.
    std::vector<std::string> cuts;
    for (const Rate& r : rates)
        if (r.date > o.first && r.date < o.last) cuts.push_back(r.date);
    cuts.push_back(o.last);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<const Rate*> used;
    for (const ledger::Line& ln : l.lines) {
        LineInterest li;
        double amount = ln.credit - ln.debit;
        // Kind '0' lets only credits bear interest and '1' only debits; the other side counts as
        // zero.
        if (o.entries == '0') amount = std::max(amount, 0.0);
        if (o.entries == '1') amount = std::min(amount, 0.0);
        // "O" is the opening, "Dt" a voucher, "Ds" and "Dx" a sales or purchase bill.
        const bool opening = ln.link == "O", voucher = ln.link.rfind("Dt", 0) == 0;
        const bool bill = ln.link.rfind("Ds", 0) == 0 || ln.link.rfind("Dx", 0) == 0;
        // The C/F line, a zero amount and an undated line get an empty result, so that s.lines
        // stays one for one with l.lines.
        if (ln.link == "F" || amount == 0 || (!opening && ln.date.size() < 8)) {
            s.lines.push_back(li);
            continue;
        }
        // The opening runs from the first date, a cleared voucher from its clearance date, and
        // anything else from its own date.
        std::string start = opening ? o.first : (voucher && !ln.due.empty() ? ln.due : ln.date);
        // A bill's due days are its due date less its date, never below zero.
        const int dueDays = bill && !ln.due.empty() ? std::max(0, day(ln.due) - day(ln.date)) : 0;
        for (const std::string& cut : cuts) {
            // Cuts before the start are skipped, so each segment runs from start to the next cut
            // after it.
            if (cut < start) continue;
            const Rate* rate = nullptr;
            // The rates are in date order, so this keeps the last row dated before the cut whose
            // minimum the amount reaches.
            for (const Rate& r : rates)
                if (r.date < cut && r.minimum <= std::fabs(amount)) rate = &r;
            const int days = std::max(0, day(cut) - day(start));
            // The start moves on even when no rate applies, so a segment without a rate earns
            // nothing.
            start = cut;
            if (!rate) continue;
            const int grace = voucher || opening ? 0 : o.grace == '0' ? dueDays : o.grace == '1' ? rate->grace : o.days;
            // Grace is spent once across the segments. With 30 days of grace and a first segment
            // of 20 days, g is 20 there and 10 in the next.
            const int g = std::clamp(grace - li.grace, 0, days);
            li.grace += g;
            li.days += days;
            const int earning = days - g;
            // Each segment is rounded on its own: 10000 at 12% for 30 days over 365 gives 98.63.
            li.interest += areas::round(amount * rate->rate * earning / (rate->yearDays * 100.0), 2);
            li.working += "(" + xb::strNum(rate->rate, 5, 2) + "*" + std::to_string(earning) + "/" +
                          std::to_string(rate->yearDays * 100) + ") ";
            // Each row is counted once, by its address in rates.
            if (std::find(used.begin(), used.end(), rate) == used.end()) used.push_back(rate);
        }
        li.interest = areas::round(li.interest, 2);
        s.interest = areas::round(s.interest + li.interest, 2);
        s.lines.push_back(li);
    }
    s.rateText = rateText(used, o.first);
    return s;
}

DateWise dateWise(const ledger::Ledger& l, const std::vector<Rate>& rates, const Options& o,
                  const std::vector<ledger::Line>& carried) {
    DateWise w;
    // The entries by the date they take effect (clearance or due date, else their own), each rate
    // date of the period an empty entry, those outside the period left out.
    std::vector<std::pair<std::string, double>> entries;
    for (const ledger::Line& ln : l.lines) {
        // The opening and C/F lines come in through the opening line below, not as entries.
        if (ln.link == "O" || ln.link == "F" || ln.date.size() < 8) continue;
        const std::string when = ln.due.empty() ? ln.date : ln.due;
        if (when < o.first || when > o.last) continue;
        entries.emplace_back(when, ln.credit - ln.debit);
    }
    // The bills the opening carries over take effect when due, those already due on the first date.
    double carriedTotal = 0;
    for (const ledger::Line& ln : carried) {
        const double amount = ln.credit - ln.debit;
        // Every carried bill counts toward the total taken off the opening, even one that takes
        // effect after the last date.
        carriedTotal += amount;
        const std::string when = std::max(ln.due.empty() ? ln.date : ln.due, o.first);
        if (when <= o.last) entries.emplace_back(when, amount);
    }
    for (const Rate& r : rates)
        if (r.date > o.first && r.date <= o.last) entries.emplace_back(r.date, 0.0);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Rate*> used;
    auto line = [&](const std::string& date, double balance, const std::string& until) {
        DateLine d;
        d.date = date;
        d.balance = balance;
        // A line runs from its date to the next date an entry takes effect.
        d.days = std::max(0, day(until) - day(date));
        double bearing = balance;
        if (o.entries == '0') bearing = std::max(bearing, 0.0);
        if (o.entries == '1') bearing = std::min(bearing, 0.0);
        d.product = areas::round(bearing * d.days, 2);
        const Rate* rate = nullptr;
        for (const Rate& r : rates)
            if (r.date < until && r.minimum <= std::fabs(bearing)) rate = &r;
        if (rate && bearing != 0) {
            d.rate = rate->rate;
            d.interest = areas::round(bearing * rate->rate * d.days / (rate->yearDays * 100.0), 2);
            d.working = "(" + xb::strNum(rate->rate, 5, 2) + "*" + std::to_string(d.days) + "/" +
                        std::to_string(rate->yearDays * 100) + ") ";
            if (std::find(used.begin(), used.end(), rate) == used.end()) used.push_back(rate);
            // The rate is overwritten by each line that bears interest, so it ends as the last
            // one's.
            w.rate = rate->rate;
        }
        w.interest = areas::round(w.interest + d.interest, 2);
        w.lines.push_back(d);
    };
    // The opening less the bills carried over, to the first date an entry takes effect.
    double opening = areas::round(l.opening - carriedTotal, 2);
    // When the carried bills turn the opening to the other side, no opening line is charged. An
    // opening of 5000 credit with 7000 carried gives -2000, which becomes 0.
    if ((opening < 0) != (l.opening < 0)) opening = 0;
    const std::string firstEntry = entries.empty() ? o.last : entries.front().first;
    // No opening line is made when the first entry falls on the first date, since it would have no
    // days.
    if (opening != 0 && day(firstEntry) != day(o.first)) line(o.first, opening, firstEntry);
    double balance = opening;
    for (size_t i = 0; i < entries.size();) {
        const std::string date = entries[i].first;
        // All entries of one date make one line with the balance after them.
        for (; i < entries.size() && entries[i].first == date; ++i)
            balance = areas::round(balance + entries[i].second, 2);
        line(date, balance, i < entries.size() ? entries[i].first : o.last);
    }
    w.rateText = rateText(used, o.first);
    return w;
}

std::vector<ListRow> list(const std::vector<std::string>& accounts, const Options& o) {
    std::vector<ListRow> out;
    for (const std::string& account : accounts) {
        ListRow row;
        // Each account gets its own ledger and its own rates, or else the general ones.
        row.ledger = ledger::build({account}, o.first, o.last);
        row.sheet = compute(row.ledger, ratesOf(account, o.entries), o);
        if (row.sheet.interest == 0) continue;
        row.account = xb::alltrim(account);
        row.interest = row.sheet.interest;
        row.rateText = row.sheet.rateText;
        // Numbers count only the kept rows, so they run without gaps.
        row.text = listText(out.size() + 1, row.account);
        out.push_back(std::move(row));
    }
    return out;
}

std::string listText(size_t number, const std::string& account) {
    std::string name, shortCode, address;
    {
        // The scope lets Keep restore the area before the text is built; an account that is not
        // found gives a blank name, code and address.
        areas::Keep keep;
        areas::OpenIfNeeded m("MASTER", "mce");
        if (keep.select("MASTER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(xb::Value::str(xb::padr(xb::alltrim(account), 5)), 0)) {
                name = ftextTrim("MNE");
                shortCode = ftextTrim("CUCODE");
                address = ftextTrim("CA2");
            }
        }
    }
    return std::to_string(number) + ". " + name + (shortCode.empty() ? "" : "(" + shortCode + ")") + ":" + address;
}

std::vector<std::string> postVouchers(const std::vector<PartyInterest>& parties, std::string_view series,
                                      std::string_view interestAccount, std::string_view first, std::string_view last) {
    std::vector<std::string> keys;
    areas::Keep keep;
    ledger::BooksOpen books(true);
    // Nothing is posted unless both work buffers can be emptied.
    if (!emptyBuffer("trans2") || !emptyBuffer("tbpaid")) return keys;
    std::string date = xb::alltrim(last);
    const xb::Value& end = rs::DATE2.value();
    // DATE2 may hold a date or a text; an empty date or text means no cap.
    const std::string yearEnd =
        end.isDate() ? (end.j() ? xb::dateToDtos(end.j()) : std::string()) : xb::alltrim(end.s());
    if (!yearEnd.empty() && date > yearEnd) date = yearEnd;
    const std::string narration = "Interest of period " + ledger::shownDate(std::string(xb::alltrim(first))) + " to " +
                                  ledger::shownDate(std::string(xb::alltrim(last)));
    for (const PartyInterest& p : parties) {
        const double amount = areas::round(p.interest, 2);
        if (amount == 0) continue;
        areas::select("trans2");
        // The buffer is emptied for each party, so each voucher holds only its two lines.
        xb::dbZap();
        int ent = 0;
        for (const auto& [account, tat] :
             {std::pair{p.account, amount}, std::pair{std::string(interestAccount), -amount}}) {
            xb::dbAppend();
            xb::fieldPut("TVR", xb::Value::str(""));
            xb::fieldPut("ENT", xb::Value::str(ent++ == 0 ? "001" : "002"));
            xb::fieldPut("TCE", xb::Value::str(xb::padr(xb::alltrim(account), 5)));
            xb::fieldPut("TAT", xb::Value::num(tat, 2));
            xb::fieldPut("TTE", xb::Value::str("0"));
            xb::fieldPut("TTE1", xb::Value::str("0"));
            xb::fieldPut("TDE", xb::Value::str(date));
            xb::fieldPut("DES", xb::Value::str(narration));
        }
        xb::dbCommit();
        rs::XCW.setPublic(xb::Value::str("n"));
        rs::XDT.setPublic(xb::Value::str(date));
        rs::MTDE.setPublic(xb::Value::date(xb::dateFromDtos(date)));
        rs::MVTYPE.setPublic(xb::Value::str(std::string(series)));
        rs::MTTE.setPublic(xb::Value::str("0"));
        rs::MVNO.setPublic(xb::Value::num(0));
        // STVR is cleared before TTRANS, so the key read after it is the one it left there.
        rs::STVR.setPublic(xb::Value::str(""));
        TTRANS();
        keys.push_back(xb::rtrim(rs::STVR.text()));
    }
    // The buffer is emptied at the end too, so no lines are left behind.
    emptyBuffer("trans2");
    return keys;
}

}  // namespace kx::interest
