// The per-line dialogs of voucher entry: cost-centre shares, the tax deduction and the due dates
// of a hundi line.
#include "accounts/adjust_screen.h"

#include <cmath>
#include <string>
#include <vector>

#include "accounts/adjust.h"
#include "accounts/books_util.h"
#include "accounts/settlement_list.h"
#include "accounts/ventry_fields.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/entry.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::key5;
using books::selectOrder;
using xb::Value;

// Runs three line dialogs of voucher entry on the terminal and exposes two of them to scripts.
// VCOST loads a line's cost-centre shares from tbpaid2 and lets the operator add, edit or delete
// them in a pick list. It writes them back only when they add up to the line, and then gives them
// the line's sign through signShares. VOU1 asks the party and bill details of a tax deduction,
// shows the base recorded so far from deductionBase, and proposes the deduction from the base and
// rate. PRATIO3 lists and edits one hundi line's due dates, in duehundi or the entry's buffer,
// proposing each new date with nextDueDate; each dialog gets the whole screen back through
// ScreenBack when it returns.
std::string money(double v) { return xb::strNum(v, 12, 2); }

// The whole screen put back however a dialog ends.
struct ScreenBack {
    // Saved at construction and restored by the destructor, so every return path, Esc included,
    // gets the screen back.
    std::string saved = xb::saveScreen();
    ~ScreenBack() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved); }
};

// A cost centre: an area code whose second text has "1" in its seventh place; its name.
bool costCentre(const std::string& code, std::string& name) {
    areas::OpenIfNeeded a("AREA", "ace");
    areas::Keep keep;
    // False when the area table cannot be ordered on ACE or the padded code is absent; name is
    // then left as it was.
    if (!selectOrder(keep, "AREA", "ACE") || !xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) return false;
    // ANE1 is padded to seven so that a short text fails the check instead of being read past its
    // end.
    if (xb::padr(ftext("ANE1"), 7).substr(6, 1) != "1") return false;
    name = xb::rtrim(ftext("ANE"));
    return true;
}

struct Share {
    std::string centre, name;
    double amount = 0;  // shown positive
};

}  // namespace

bool VCOST(double record, double amount, std::string_view link, std::string_view ref) {
    // Links "4" and "5" mark stock lines, whose shares are quantities and carry ref in ENT.
    const bool stock = link == "4" || link == "5";
    const double whole = std::fabs(amount);
    std::vector<Share> shares;
    {
        areas::Keep keep;
        if (!keep.select("TBPAID2")) return false;
        // Only this record's rows with BILLCODE "P" are shares; amounts are held positive while
        // editing and get the sign back through signShares.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (fnum("BTOT1") == record && ftext("BILLCODE") == "P") {
                Share s{ftext("BBN0"), "", std::fabs(fnum("TAT"))};
                costCentre(s.centre, s.name);
                shares.push_back(s);
            }
    }
    ScreenBack back;
    const char* picture = "'9999999.99'";
    int at = -1;
    for (;;) {
        double shared = 0;
        std::vector<std::string> lines;
        for (const Share& s : shares) {
            shared += s.amount;
            lines.push_back(s.centre + " " + xb::padr(s.name, 40) + money(s.amount));
        }
        shared = areas::round(shared, 2);
        // The balance shown never drops below zero: shares of 600 and 500 on 1000 show 0, yet
        // costShareRefusal still stops them.
        const double balance = std::max(0.0, areas::round(whole - shared, 2));
        LineList l;
        l.top = 6;
        l.left = 10;
        l.right = 70;
        l.bottom = 18;
        l.title = "Specify cost centres";
        l.first = "<Add entry>";
        l.heading = "<ESC>= EXIT without updation  Entries:" + std::to_string(shares.size());
        l.footer = (stock ? "Quantity:" : "Amount:") + money(whole) + "  Balance:" + money(balance);
        l.keys = {xb::K_DEL, xb::K_F3};
        const LineChoice c = chooseLine(l, lines, at);
        at = c.index;
        // F3 finishes at any time; Enter finishes only on the add line, and only when nothing is
        // left to share.
        const bool finish = c.key == xb::K_F3 || (c.key == xb::K_ENTER && c.index < 0 && areas::countsAsZero(balance));
        if (c.key == xb::K_ESC) {
            if (answeredYes("Press <Y> to exit without updation")) return false;
        } else if (finish) {
            if (const std::string why = costShareRefusal(whole, shared, stock); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            areas::Keep keep;
            keep.select("TBPAID2");
            // The line's former shares are replaced by these.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
                if (fnum("BTOT1") == record && ftext("BILLCODE") == "P") xb::dbDelete();
            // The new rows are numbered 1001, 1002 and so on in BBN, in list order.
            int n = 1001;
            for (const Share& s : shares) {
                xb::dbAppend();
                xb::fieldPut("BILLCODE", Value::str("P"));
                xb::fieldPut("BTOT1", Value::num(record));
                xb::fieldPut("BBN", Value::str(std::to_string(n++)));
                xb::fieldPut("BBN0", Value::str(s.centre));
                xb::fieldPut("TAT", Value::num(s.amount));
                xb::fieldPut("BTE", Value::str(link));
                if (stock) xb::fieldPut("ENT", Value::str(ref));
            }
            xb::dbCommit();
            // The shares are written positive, and then every share of the record takes the sign
            // of amount.
            signShares(record, amount);
            return true;
        } else if (c.key == xb::K_DEL && c.index >= 0) {
            if (answeredYes("Press <Y> to remove cost centre entry from this voucher"))
                shares.erase(shares.begin() + c.index);
        } else if (c.key == xb::K_ENTER) {
            // Editing keeps the centre and asks only for the amount; a new entry starts with a
            // blank centre and the whole balance as its share, for example 100 when 900 of 1000 is
            // shared.
            Share s = c.index >= 0 ? shares[size_t(c.index)] : Share{"     ", "", balance};
            const int row = 20;
            if (c.index < 0) {
                WARN(23, "Enter Cost centre");
                Value code = Value::str(xb::padr(s.centre, 5));
                if (fieldEscaped(code, row, 12, "X")) continue;
                s.centre = xb::padr(xb::alltrim(code.s()), 5);
                if (!costCentre(s.centre, s.name)) {
                    BWARN(23, "Such truck no. does not exist");
                    continue;
                }
            }
            WARN(23, "Enter share of cost centre");
            Value share = Value::numw(s.amount, 10, 2);
            // Esc, or a share of zero or less, leaves the list unchanged.
            if (fieldEscaped(share, row, 30, picture) || share.n() <= 0) continue;
            s.amount = areas::round(share.n(), 2);
            if (c.index >= 0)
                shares[size_t(c.index)] = s;
            else
                shares.push_back(s);
        }
    }
}

bool VOU1(std::string_view accountArg, double lineAmount, bool fresh, Deduction& d) {
    const std::string account = key5(accountArg);
    // The threshold is the ODDAYS value of the account's master row, or 0 when the account is not
    // found.
    double threshold = 0;
    {
        areas::Keep keep;
        if (selectOrder(keep, "MASTER", "MCE") && xb::dbSeek(Value::str(account), 0)) threshold = fnum("ODDAYS");
    }
    // A fresh deduction proposes the line amount with its sign reversed as the base, so a line of
    // -50000 gives 50000, and later computes the deducted amount; an edited one keeps d's values.
    if (fresh) d.base = -lineAmount;
    ScreenBack back;
    BOX(7, 10, 19, 70);
    xb::dispOutAt(8, 12, "Party      :");
    xb::dispOutAt(10, 12, "Cumu.Total:");
    xb::dispOutAt(10, 40, "Min.Total:" + money(threshold));
    xb::dispOutAt(11, 12, "Bill series:");
    xb::dispOutAt(12, 12, "Bill No.   :");
    xb::dispOutAt(13, 12, "Bill date  :");
    xb::dispOutAt(14, 12, "Base amount:");
    xb::dispOutAt(15, 12, "Rate       :");
    xb::dispOutAt(16, 12, "Deducted   :");
    for (;;) {
        WARN(23, "Enter party code  or  search letters");
        Value party = Value::str(xb::padr(d.party, 5));
        // Esc on any field returns false; d keeps the values entered before it.
        if (fieldEscaped(party, 8, 25, "X")) return false;
        std::string typed = xb::upper(xb::alltrim(party.s()));
        // When the search is left without a choice, the party is asked again.
        if (lookUpIn("MASTER", "B", typed, 5) == LookUp::Left) continue;
        const std::string code = key5(typed);
        xb::dispOutAt(8, 25, code);
        areas::Keep keep;
        if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(code), 0)) {
            BWARN(23, "Not a valid Dalal code:");
            continue;
        }
        d.party = code;
        xb::dispOutAt(9, 12, xb::padr(xb::rtrim(ftext("MNE")) + " " + xb::rtrim(ftext("CA2")), 56));
        break;
    }
    // The base already recorded for this party on the account, shown against the threshold.
    const double cumulative = deductionBase(account, d.party);
    xb::dispOutAt(10, 24, money(cumulative));
    Value series = Value::str(xb::padr(d.series, 2));
    if (fieldEscaped(series, 11, 25, "X")) return false;
    d.series = xb::alltrim(series.s());
    Value number = Value::numw(d.number, 10, 0);
    if (fieldEscaped(number, 12, 25, "'9999999999'")) return false;
    d.number = number.n();
    Value date = Value::date(xb::dateFromDtos(d.billDate));
    if (fieldEscaped(date, 13, 25, "d")) return false;
    // An empty or invalid date clears the bill date.
    d.billDate = date.isDate() && date.j() ? xb::dateToDtos(date.j()) : std::string();
    WARN(23, "Enter base amount of deduction/ST form");
    Value base = Value::numw(d.base, 12, 2);
    if (fieldEscaped(base, 14, 25, "'@Z 999999999.99'")) return false;
    d.base = base.n();
    Value rate = Value::numw(d.rate, 7, 3);
    if (fieldEscaped(rate, 15, 25, "'999.999'")) return false;
    d.rate = rate.n();
    if (fresh) d.deducted = deduction(d.base, d.rate);
    for (;;) {
        Value cut = Value::numw(d.deducted, 12, 2);
        if (fieldEscaped(cut, 16, 25, "'@Z 999999999.99'")) return false;
        d.deducted = areas::round(cut.n(), 2);
        // A zero deduction once the cumulative has reached the threshold must be confirmed;
        // answering no goes back to the deducted amount.
        if (deductionBypassAsked(d.deducted, cumulative, threshold) &&
            !answeredYes("TDS should be applicable,<Y>=To bypass anyway"))
            continue;
        break;
    }
    // True only on a final yes; d already holds the entries either way.
    return answeredYes("Confirm entries");
}

void PRATIO3(std::string_view lineKeyArg, std::string_view voucherDate, const char* table) {
    // The key is padded to 11, the width of TVRN; a non-empty table names the entry's buffer,
    // otherwise duehundi is used.
    const std::string lineKey = xb::padr(lineKeyArg, 11);
    areas::OpenIfNeeded dh("DUEHUNDI", "tvrn");
    // The entry's own buffer is open already.
    const char* alias = table && *table ? table : "DUEHUNDI";
    ScreenBack back;
    int at = -1;
    for (;;) {
        std::vector<uint32_t> recs;
        std::vector<std::string> lines;
        std::string last;
        {
            areas::Keep keep;
            if (!selectOrder(keep, alias, "TVRN")) return;
            // The list is rebuilt from the table on every pass, with record numbers kept so a
            // chosen line can be reached again. last is the greatest DUEDT, compared as text, so
            // the proposal follows the latest date.
            for (xb::dbSeek(Value::str(lineKey), 0); !xb::eof() && ftext("TVRN") == lineKey; xb::dbSkip(1)) {
                recs.push_back(xb::recNo());
                last = std::max(last, ftextTrim("DUEDT"));
                lines.push_back(xb::dtoc(xb::dateFromDtos(ftext("DUEDT"))) + "  " + xb::strNum(fnum("IRATE"), 6, 2));
            }
        }
        LineList l;
        l.left = 20;
        l.right = 60;
        l.title = "Select entries to update due dates of hundi";
        l.first = "<Add due date>";
        l.keys = {xb::K_DEL};
        const LineChoice c = chooseLine(l, lines, at);
        at = c.index;
        if (c.key == xb::K_ESC) return;
        areas::Keep keep;
        selectOrder(keep, alias, "TVRN");
        if (c.key == xb::K_DEL && c.index >= 0) {
            if (!answeredYes("Press <Y> to cancel duedate entry")) continue;
            // The record is positioned, locked, positioned again, deleted, committed and unlocked,
            // in that order.
            xb::dbGoTo(recs[size_t(c.index)]);
            RECLOCK();
            xb::dbGoTo(recs[size_t(c.index)]);
            xb::dbDelete();
            xb::dbCommit();
            UN_LOCK();
            continue;
        }
        if (c.key != xb::K_ENTER) continue;
        // The first date proposed is the voucher date; after that it is two months after the
        // latest, so a latest of 15 November proposes 15 January.
        std::string due = last.empty() ? std::string(voucherDate) : nextDueDate(last);
        double rate = 0;
        if (c.index >= 0) {
            xb::dbGoTo(recs[size_t(c.index)]);
            due = ftextTrim("DUEDT");
            rate = fnum("IRATE");
        }
        WARN(23, "Enter due date and interest rate");
        Value date = Value::date(xb::dateFromDtos(due));
        // An empty or invalid date, or a negative rate, abandons the change.
        if (fieldEscaped(date, 21, 22, "d") || !date.isDate() || !date.j()) continue;
        Value r = Value::numw(rate, 6, 2);
        if (fieldEscaped(r, 21, 34, "'999.99'") || r.n() < 0) continue;
        if (c.index >= 0) {
            xb::dbGoTo(recs[size_t(c.index)]);
            RECLOCK();
            xb::dbGoTo(recs[size_t(c.index)]);
        } else {
            // A new row is added under the file lock and takes the line key; an edit locks only
            // its own record.
            FILELOCK();
            ADDREC();
            xb::fieldPut("TVRN", Value::str(lineKey));
        }
        xb::fieldPut("DUEDT", Value::str(xb::dateToDtos(date.j())));
        xb::fieldPut("IRATE", Value::num(r.n()));
        xb::dbCommit();
        UN_LOCK();
    }
}

namespace {

// VCOST(@record, @amount, @esc, @link[, ref]): esc stays true when the shares were left.
Value vcostProc(xb::Args& a) {
    // Arguments: 0 is the record, 1 the amount, 2 the esc flag written back, 3 the link (default
    // "6") and 4 the ref.
    const bool kept = VCOST(a.num(0), a.num(1), a.text(3, "6"), a.text(4));
    a[2] = Value::logic(!kept);
    return Value();
}
// PRATIO3(line key): the voucher date is the entry's.
Value pratio3Proc(xb::Args& a) {
    // The voucher date is XDT when it is a non-blank string, otherwise today's date as a dtos
    // string.
    const Value d = rs::XDT.exists() ? rs::XDT.get() : Value();
    PRATIO3(a.text(0), d.isStr() && !xb::alltrim(d.s()).empty() ? xb::alltrim(d.s()) : xb::dateToDtos(xb::today()));
    return Value();
}

const xb::ProcDef kLineDialogProcDefs[] = {
    {"VCOST", vcostProc, xb::PROC_NOT_FROM_TEXT},
    {"PRATIO3", pratio3Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLineDialogProcs = kLineDialogProcDefs;

}  // namespace kx
