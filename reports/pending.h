// Pending bills of parties as on a date: the unpaid and part-paid bills with their age in four
// buckets and their interest, gathered from the bill headers and the bill-wise settlement, written
// to the work table unpaid and printed as a list, through format 019 (list) or 020 (statement).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
};

// One row of unpaid.
struct Bill {
    std::string party, key, date, status, agent, due, name, seq, invno, city, area, areaName, agentName, cucode,
        refDate, series, partyName;
    std::array<std::string, 4> address;
    double total = 0, notes = 0, pending = 0, balance = 0, opening = 0, fbal = 0, bags = 0, quantity = 0;
    long number = 0, days = 0;
};

// The date ("yyyymmdd") a settlement row of the bill counts from: its voucher's date, for a note
// used as the credit ("X" sale-side, "Y" purchase-side key) the note's own bill date, for "x"/"y"
// "2" + the 7 characters that follow; "" when the voucher or note is not found. The firm's
// tables are opened when they are not.
std::string paymentDate(const std::string& reference);

// The pending bills of the open firm by the options, sorted by sort key (then date and key).
std::vector<Bill> gather(const Options& o);

// unpaid made afresh in the work folder (emptied) and filled with the bills; false when it cannot
// be had. With keep the rows are added to those already there (the next firm of a consolidation).
bool writeUnpaid(const std::vector<Bill>& bills, bool keep = false);

// The built-in list: per party a line of 55 "=", the party line, one line per bill, the total
// line and with ageWise the bucket line.
std::vector<std::string> builtInLines(const std::vector<Bill>& bills, const Limits& l, bool ageWise, bool dalal,
                                      bool payables);

void KRPRG10();
void REPO019();
void REPO020();

}  // namespace kx::pending
