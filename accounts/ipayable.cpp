// Interest payable on a purchase bill.
#include "accounts/ipayable.h"

#include <cstdint>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

double r2(double v) { return xb::roundHalfAway(v, 2); }

std::string trimmed(double v, int width, int dec) { return xb::alltrim(xb::strNum(v, width, dec)); }

// The slabs stored under key, in the table's key order.
std::vector<InterestSlab> slabsUnder(const std::string& key) {
    std::vector<InterestSlab> out;
    // Rows under the key are contiguous in BBN order, so the walk stops at the first row with
    // another key; deleted rows are skipped, and an NRE2 of 0 or less falls back to a 365-day
    // period.
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        InterestSlab s;
        s.kind = ftext("ANRE");
        s.minimum = fnum("NRE1");
        s.from = ftextTrim("NDATE");
        s.after = int(fnum("AFTDAY"));
        s.rate = fnum("NRE");
        s.periodDays = fnum("NRE2") > 0 ? int(fnum("NRE2")) : 365;
        out.push_back(s);
    }
    return out;
}

}  // namespace

// The interest runs from Q8 when it is a valid date later than the bill date, otherwise from the
// bill date (DTOS strings compare as dates). It is empty when either end date is invalid. A slab
// applies only when its kind is "0" or "2", its NRE1 times 100 does not exceed the bill total, its
// NDATE is not after the end, and its AFTDAY still falls on or before the end.
Interest purchaseInterest(double billTotal, const std::string& billDate, const std::string& q8,
                          const std::string& endDate, const std::vector<InterestSlab>& slabs) {
    Interest out;
    std::string start = xb::dateFromDtos(q8) && q8 > billDate ? q8 : billDate;
    const int32_t end = xb::dateFromDtos(endDate);
    const int32_t first = xb::dateFromDtos(start);
    if (!end || !first) return out;
    std::vector<const InterestSlab*> apply;
    for (const InterestSlab& s : slabs) {
        const std::string kind = xb::alltrim(s.kind);
        if (kind != "0" && kind != "2") continue;
        if (s.minimum * 100 > billTotal) continue;
        if (xb::alltrim(s.from) > endDate) continue;
        if (first + s.after > end) continue;
        apply.push_back(&s);
    }
    // Slabs apply in table order. A part that is not last lasts until the next slab's AFTDAY, and
    // the last part runs from the advanced start to the end. Example: 10000 at 18% per 365 days
    // gives 1800/365 = 4.93 per day. With AFTDAY 0 then 30 and the end 100 days after the start,
    // the parts are 30 days (147.90) and 70 days.
    int32_t at = first;
    for (size_t i = 0; i < apply.size(); ++i) {
        const InterestSlab& s = *apply[i];
        InterestPart p;
        p.rate = s.rate;
        p.after = s.after;
        p.periodDays = s.periodDays > 0 ? s.periodDays : 365;
        p.perDay = r2(s.rate * billTotal * 0.01 / p.periodDays);
        if (i + 1 < apply.size()) {
            p.days = apply[i + 1]->after - s.after;
            at += p.days;
        } else {
            p.days = int(end - at);
        }
        p.amount = r2(p.perDay * p.days);
        out.total = r2(out.total + p.amount);
        out.parts.push_back(p);
    }
    return out;
}

// IRATE is opened with order bbn2b when it is not open, and the previous selection is kept. A
// party without slabs of its own falls back to the slabs under key "iL0000i".
std::vector<InterestSlab> interestSlabsOf(std::string_view party) {
    areas::Keep keep;
    areas::OpenIfNeeded table("IRATE", "bbn2b");
    if (!keep.select("IRATE")) return {};
    std::vector<InterestSlab> own = slabsUnder("i" + xb::padr(xb::alltrim(party), 5) + "i");
    return own.empty() ? slabsUnder("iL0000i") : own;
}

// Returns the slip lines, or none with the reason stored in refusal when one is given. The reason
// is "No interest applicable" for an invalid date or a date before the bill date.
std::vector<std::string> interestSlip(const PurchaseBill& bill, const std::string& date, std::string* refusal) {
    const auto refuse = [&](const char* why) {
        if (refusal) *refusal = why;
        return std::vector<std::string>{};
    };
    if (!xb::dateFromDtos(date) || date < bill.date) return refuse("No interest applicable");
    const Interest in = purchaseInterest(bill.total, bill.date, bill.q8, date, interestSlabsOf(bill.party));
    if (in.parts.empty()) return refuse("Interest rate not defined for this party or all parties");
    // The header line comes first, each slab part adds two lines, and the total comes last.
    std::vector<std::string> lines{"Bill No: " + bill.series + "-" + bill.number + " Dtd:" + bill.invoiceDate +
                                   " Amount: Rs" + trimmed(bill.total, 13, 2)};
    for (size_t i = 0; i < in.parts.size(); ++i) {
        const InterestPart& p = in.parts[i];
        const std::string amount = trimmed(p.amount, 13, 2), days = std::to_string(p.days);
        lines.push_back("Interest Rt (" + std::to_string(i + 1) + "):" + trimmed(p.rate, 6, 2) + " % per " +
                        std::to_string(p.periodDays) + " days = " + trimmed(p.perDay, 10, 2) + " per day i.e. Rs." +
                        amount);
        lines.push_back("    i.e. Rs." + amount + " for " + days + " days");
    }
    lines.push_back("Total interest payble Rs.: " + trimmed(in.total, 13, 2));
    return lines;
}

void IPAYABLE() {
    PurchaseBill bill;
    {
        areas::Keep keep;
        // The bill is read from the current row of pbtemp, so nothing happens when pbtemp can't be
        // selected or is at end of file.
        if (!keep.select("pbtemp") || xb::eof()) return;
        bill.party = ftextTrim("BSC");
        bill.date = ftextTrim("BDE");
        bill.q8 = ftextTrim("Q8");
        bill.series = ftextTrim("BNK2");
        bill.number = trimmed(fnum("BNK"), 10, 0);
        bill.invoiceDate = ftextTrim("BNK1");
        bill.total = fnum("BTOT");
    }
    Value d = Value::date(xb::today());
    xb::clearArea(14, 0, 22, xb::kCols - 1);
    BOX(14, 0, 22, 79);
    for (;;) {
        xb::dispOutAt(15, 2, "Enter Date:");
        GetsField f;
        f.row = 15;
        f.col = 14;
        f.mode = "d";
        GETS(d, f);
        // Escape or going back leaves without a slip. A refusal shows its reason and asks for the
        // date again.
        if (f.esc || f.back) return;
        WARN(23, "Searching interest table ");
        std::string refusal;
        const std::vector<std::string> lines =
            interestSlip(bill, d.isDate() && d.j() ? xb::dateToDtos(d.j()) : std::string(), &refusal);
        if (lines.empty()) {
            BWARN(23, refusal + rs::GM.text());
            continue;
        }
        // Only the first six lines fit on rows 16-21 inside the box drawn on rows 14-22. Printing
        // sends every line with the console output turned off.
        for (size_t i = 0; i < lines.size() && i < 6; ++i) xb::dispOutAt(int(16 + i), 2, lines[i]);
        if (xb::upper(BWARN(23, "Press <P> to print slip,Any key to invoice table")) == "P") {
            xb::setConsole(false);
            xb::setPrint(true);
            for (const std::string& l : lines) xb::qout(l);
            xb::eject();
            xb::setPrint(false);
            xb::setConsole(true);
        }
        return;
    }
}

namespace {

// This wrapper ignores its arguments and returns an empty value.
Value ipayableProc(xb::Args&) {
    IPAYABLE();
    return Value();
}

// Registers IPAYABLE under its own name with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kIpayableProcDefs[] = {
    {"IPAYABLE", ipayableProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kIpayableProcs = kIpayableProcDefs;

}  // namespace kx
