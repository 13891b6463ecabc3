// The worked values of the register bodies.
#include "reports/register_values.h"

#include <algorithm>
#include <cmath>

#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"

namespace kx::reg {

namespace {

// Every amount this file works out passes through here, so all results carry two decimals, rounded
// half away from zero.
double r2(double v) { return xb::roundHalfAway(v, 2); }

// Days from a to b ("yyyymmdd"), 0 when either is not a date.
long daysBetween(const std::string& a, const std::string& b) {
    const int32_t ja = xb::dateFromDtos(a), jb = xb::dateFromDtos(b);
    // dateFromDtos gives 0 for a text that is not a date, so one bad date makes the span 0 instead
    // of a huge count from day zero.
    if (!ja || !jb) return 0;
    return long(jb) - long(ja);
}

}  // namespace

std::string centreText(const std::vector<CentreShare>& shares) {
    // A single centre prints as its bare name with no amount; an empty list gives "".
    if (shares.size() == 1) return shares.front().name;
    std::string out;
    for (const CentreShare& c : shares) out += "{" + c.name + ":" + xb::alltrim(xb::strNum(c.amount, 14, 2)) + "}";
    return out;
}

double lineDiscount(const std::string& kind, double qty, double price, double rate, double perPack) {
    const std::string k = xb::alltrim(kind);
    // A blank or "0" kind is a percentage, e.g. qty 10, price 5, rate 2 gives 10*5*2/100 = 1.00.
    if (k.empty() || k == "0") return r2(qty * price * rate / 100);
    if (k == "1") return r2(rate);
    if (k == "2") return r2(qty * rate);
    // Any kind other than blank, "0", "1" or "2" lands here, e.g. qty 3, 12 a pack, rate 0.5 gives
    // 18.00.
    return r2(qty * perPack * rate);
}

PaymentDays paymentDays(const std::string& billDate, double total, const std::vector<Payment>& paid) {
    PaymentDays out;
    double weighted = 0, settled = 0;
    for (const Payment& p : paid) {
        const long days = daysBetween(billDate, p.date);
        // Payments on or before the bill date add no days but still count as settled; e.g. total
        // 1000 paid 600 after 10 days and 400 after 30 gives (6000 + 12000) / 1000 = 18 days.
        if (days > 0) weighted += p.amount * double(days);
        settled += p.amount;
    }
    out.days = total != 0 ? r2(weighted / total) : 0;
    // An overpayment would leave a negative rest, which is clamped to 0.
    out.unpaid = std::max(0.0, r2(total - settled));
    return out;
}

std::string numberRuns(const std::vector<BillNumber>& bills) {
    auto text = [](const BillNumber& b) {
        const std::string n = xb::alltrim(xb::strNum(double(b.number), 10, 0));
        return b.series.empty() ? n : b.series + "-" + n;
    };
    std::string out;
    auto add = [&out](const std::string& t) { out += (out.empty() ? "" : ",") + t; };
    size_t i = 0;
    while (i < bills.size()) {
        size_t j = i;
        // A run grows only while the series stays the same and each number is one more than the
        // last; e.g. A-5, A-6, A-7, A-9 gives "A-5 to A-7,A-9".
        while (j + 1 < bills.size() && bills[j + 1].series == bills[i].series &&
               bills[j + 1].number == bills[j].number + 1)
            ++j;
        // j - i >= 2 means three or more bills; a pair such as 5, 6 is listed as "5,6".
        if (j - i >= 2) {
            add(text(bills[i]) + " to " + text(bills[j]));
        } else {
            for (size_t k = i; k <= j; ++k) add(text(bills[k]));
        }
        i = j + 1;
    }
    return out;
}

std::string crDr(double balance, bool spaced) {
    // Zero counts as Cr.
    return xb::strNum(std::fabs(balance), 12, 2) + (spaced ? " " : "") + (balance >= 0 ? "Cr" : "Dr");
}

MarginTax marginTax(double taxable, double saleTax, double cost, const std::vector<RateAbate>& heads) {
    MarginTax m;
    m.taxable = taxable;
    m.saleTax = saleTax;
    m.cost = cost;
    // Each head taxes the cost less its abatement, e.g. cost 1000, abate 40, rate 5 adds 1000 *
    // 60/100 * 5/100 = 30; heads are summed before one rounding.
    for (const RateAbate& h : heads) m.costTax += cost * (100 - h.abate) / 100 * h.rate / 100;
    m.costTax = r2(m.costTax);
    m.higher = std::max(saleTax, m.costTax);
    m.margin = r2(taxable - cost);
    m.percent = cost != 0 ? r2(m.margin * 100 / cost) : 0;
    return m;
}

std::string marginText(const std::string& item, const MarginTax& m) {
    // The item is cut or padded to exactly 20 characters so the number columns line up.
    std::string t = xb::padr(xb::left(item, 20), 20);
    for (double v : {m.taxable, m.saleTax, m.cost, m.costTax, m.higher, m.margin}) t += xb::strNum(v, 12, 2);
    return t + xb::strNum(m.percent, 7, 2);
}

}  // namespace kx::reg
