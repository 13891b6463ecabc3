// Pending bills of parties as on a date: the unpaid and part-paid bills with their age in four
// buckets and their interest, gathered from the bill headers and the bill-wise settlement, written
// to the work table unpaid and printed as a list, through format 019 (list) or 020 (statement).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/value/short_text.h"
#include "runtime/vars/procs.h"

namespace kx {
extern const xb::ProcTable kPendingProcs;  // pending.cpp: KRPRG10, REPO019, REPO020
}  // namespace kx

namespace kx::pending {

// The three age limits in days and the yearly interest rate in percent.
struct Limits {
    int l1 = 15, l2 = 30, l3 = 45;
    double rate = 24;
};

// The limits of an intr_d text: characters 1-3, 4-6 and 7-9 the limits, 10-14 the rate. A part
// that is missing, zero or not a number takes its default; limits that do not increase take all
// three defaults.
Limits parseLimits(std::string_view text);
// The limits of the environment variable intr_d.
Limits limitsInUse();
// The bucket labels: "0-15:", " 16-30:", " 31-45:", " 46>:" for the defaults.
std::array<std::string, 4> bucketLabels(const Limits& l);
// The bucket (0 to 3) of an age in days.
int bucketOf(long days, const Limits& l);
// ROUND(rate x amount x days / 36500, 2).
double interest(double amount, long days, double rate);

enum class Sequence { Alphabetic, DalalWise, RootWise };

struct Options {
    std::string start, last, lastCr, due;  // "yyyymmdd"
    Sequence sequence = Sequence::Alphabetic;
    bool dueDateAge = false;  // the age runs from the due date (D6) when the bill has one
    bool payables = false;    // purchase bills instead of sale bills
    std::string firm;         // the firm letter written to BCE
    bool consolidated = false;
    int32_t today = 0;  // the day the age runs to (julian)
    // Record numbers of the bills picked (null: every bill of the period).
    const std::vector<uint32_t>* picked = nullptr;
    // The bills paid in full are listed too (status "0", nothing pending): the scheme statement.
    bool paidToo = false;
};

// What every row of a party shows of it: held once a party, shared by its rows.
struct PartyTexts {
    std::string name, city, area, areaName, cucode;  // name: the account's name alone
    std::array<std::string, 4> address;
    double opening = 0;
};

// One row of unpaid. A year's list holds tens of thousands: the bill's own texts are kept in the
// row (codes, key, dates), those its party and agent share are held once for all their rows.
struct Bill {
    using Short = xb::ShortText<8>;
    Short party, key, date, status, agent, due, firm, refDate, series,
        bti;                               // bti: the sale bill's series
    xb::ShortText<16> invno;               // the printed bill number
    xb::SharedText name, seq, agentName;   // the party's line, the sort key, the agent's name
    xb::SharedText orders;                 // the order references of the bill
    std::shared_ptr<const PartyTexts> of;  // the party's texts (none: all blank)
    bool purchase = false;                 // a purchase bill (payables)
    double total = 0, notes = 0, pending = 0, balance = 0, fbal = 0, bags = 0, quantity = 0;
    long number = 0, days = 0;
    const PartyTexts& texts() const;
};

// The date ("yyyymmdd") a settlement row of the bill counts from: its voucher's date, for a note
// used as the credit ("X" sale-side, "Y" purchase-side key) the note's own bill date, for "x"/"y"
// "2" + the 7 characters that follow; "" when the voucher or note is not found. The firm's
// tables are opened when they are not.
std::string paymentDate(const std::string& reference);

// The order references of a sale bill: the texts of its nara1 rows "s" + key + "98", joined.
std::string orderRefs(const std::string& billKey);

// The pending bills of the open firm by the options, sorted by sort key (then date and key).
std::vector<Bill> gather(const Options& o);

// A row standing for a party alone, listed for its balance with no bill: its texts, balances and
// sort key, the bill key empty (no bill line, no row of unpaid).
Bill partyOnly(const std::string& code, const Options& o);

// unpaid made afresh in the work folder (emptied) and filled with the bills; false when it cannot
// be had. With keep the rows are added to those already there (the next firm of a consolidation).
bool writeUnpaid(const std::vector<Bill>& bills, bool keep = false);

// How the built-in list reads: the bucket line, the agent lines, the status texts of the old
// format for purchase bills ("CrPP:", "Cr-Unpaid", "Cr-Paid") and what follows a party's total
// (the old format's monthly average).
struct ListStyle {
    bool ageWise = false, dalal = false, oldTexts = false;
    std::map<std::string, std::string> totalSuffix;  // by party code
    std::map<std::string, std::string> afterTotal;   // a line after the total, by firm + party code
};

// The built-in list: per party a line of 55 "=", the party line, one line per bill, the total
// line and with ageWise the bucket line.
std::vector<std::string> builtInLines(const std::vector<Bill>& bills, const Limits& l, const ListStyle& style);
// The pending amount of the bills listed, a purchase bill's taken off: the list's total, which the
// viewer's totals band shows ("T o t a l   Amount Rs:", the run-state TCB).
double pendingTotal(const std::vector<Bill>& bills);

// The older pending-bill report: its choices and the bills it lists.
enum class Method { Actual, Fifo };
enum class Side { Receivables, Payables, Both };
struct OldOptions {
    std::string start, last;  // "yyyymmdd"
    Method method = Method::Actual;
    Side side = Side::Receivables;
    Sequence sequence = Sequence::Alphabetic;
    std::string firm;
    bool consolidated = false;
    int32_t today = 0;
    std::string yearStart;  // "yyyymmdd": a balance above 10 takes the party only from it
    std::string due;        // "yyyymmdd": bills due later are not listed ("" none)
    // Edition K's "Specific" format: agent-wise lists the agents' parties without grouping them
    // by agent and without series names.
    bool specificFormat = false;
    // Dalal-wise: only the parties of bills of these agents.
    std::vector<std::string> agents;
    // The scheme statement: every bill of the period, paid ones too, of each party that has bills
    // (whatever its balance); no party for its balance alone.
    bool schemes = false;
};
// The pending bills of the parties (codes) of the open firm by the older report's rules: each
// party's bills by their settlement balance (actual) or its balance spread over its bills from the
// latest back (FIFO).
std::vector<Bill> gatherOld(const OldOptions& o, const std::vector<std::string>& parties);
// The quantities of a party's bills by item class (the item's IVC + "0000"), classes in the order
// they are met.
using SchemeQuantities = std::vector<std::pair<std::string, double>>;
// Adds the quantities of the bill's lines (bills, or pbills for a purchase bill) of the open firm.
void addSchemeQuantities(const Bill& bill, SchemeQuantities& into);
// "Sch:" + "(" + class + ":" + quantity + " ) " for each class; "" when there is none.
std::string schemeText(const SchemeQuantities& q);
// ROUND(debit day totals x 30 / (last - first), 0), first being the year start when the party has
// an opening balance, else its first debit day; 0 when the days are none.
long monthlyAverage(const std::string& party, const std::string& yearStart, const std::string& last);

// A tax form still pending: a row of forms with no form number.
struct PendingForm {
    uint32_t rec = 0;
    std::string party, name, bill, date, type;
    double amount = 0, second = 0;  // FBA, FBA1
};
struct FormsQuery {
    bool issues = false;               // forms to issue (purchases), else forms to receive (sales)
    std::string start, last;           // the bill dates, "yyyymmdd" ("" no limit)
    std::vector<std::string> parties;  // empty: every party
};
// The pending forms of the open firm, ordered by party name, code, bill date and bill.
std::vector<PendingForm> pendingForms(const FormsQuery& q);
// The name of a form type (code-book row "6" + type).
std::string formName(const std::string& type);
// The rows copied into the work table wforms (ordered by party name and code) for the tax-form
// bodies; false when it cannot be had.
bool copyPendingForms(const std::vector<PendingForm>& rows);
// The built-in list of pending forms on the open output: head "X05", per party "Z05" with the
// seller and buyer, a "Y05" line a form (with names, the form type's name), "z05" the party's
// totals; a new page past row 60.
void printPendingForms(const std::vector<PendingForm>& rows, bool issues, bool names);

void KRPRG10();
void KRPRG10B();
void REPO019();
void REPO020();

}  // namespace kx::pending
