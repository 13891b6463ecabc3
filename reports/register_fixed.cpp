// The registers' fixed layouts through the report headings of sys3.
#include "reports/register_fixed.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/register_charges.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::reg {

namespace {

// HDR holds the heading key that PHEAD prints; heading() sets it publicly before each call.
const xb::Var HDR{"HDR"};

// Amounts print with two decimals, 12 characters wide unless a width is given.
std::string amt(double v, int width = 12) { return xb::strNum(v, width, 2); }

// Per goods head: amount, tax and charges.
struct HeadSum {
    double amount = 0, tax = 0, charges = 0, qty = 0;
    double igst = 0, sgst = 0, cgst = 0, base = 0, cess = 0;
    // Only amount, tax and charges make the total; qty, the GST fields, base and cess are carried
    // but not added.
    double total() const { return amount + tax + charges; }
};
using HeadSums = std::map<std::string, HeadSum>;

// Whether a sale bill has lines of purchase type.
bool hasPurchaseLines(const char* lines, const std::string& bbn) {
    // Scans the lines of bill bbn in order 1 and stops at the first PTYPE "1". If the area cannot
    // be selected, the result is false.
    areas::Keep keep;
    if (!keep.select(lines)) return false;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(bbn), 1);
    for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip())
        if (ftext("PTYPE") == "1") return true;
    return false;
}

// Holds the running state of one print: the row and page, the current date, per-head sums per day
// and per period, item-wise sums and cash/credit totals. run() starts printing, collects and
// orders the bills, calls bill() for each, then prints the summaries and totals.
class FixedRegister {
public:
    explicit FixedRegister(const FixedOptions& o) : o_(o) {}
    void run();

private:
    void heading(const std::string& key);
    void pageHead(const std::string& title);
    void line(const std::string& text);
    void breakIfFull(int last = 60);
    void headLines(const HeadSums& sums, bool firstWithBill);
    void summary(const HeadSums& sums);
    void missingBills(double number);
    void bill(const char* head, const char* lines, bool purchaseLinesOnly);
    void itemSummary();

    const FixedOptions& o_;
    HeadSums period_, day_;
    std::string date_;
    // Client type "Y": per item class + group and per the items' group 3, the period's sums.
    bool itemWise_ = false;
    std::map<std::string, HeadSum> items_;
    // This is the next printer row to write on; line() sets it to one past the printer's row after
    // printing.
    double row_ = 0;
    int page_ = 1;
    std::string title_;
    // This is the bill number expected next by missingBills. It stays -1 until the first bill, so
    // nothing is listed before that bill.
    double expected_ = -1;
    // Bill totals are split by BCE "1" (cash) or any other value (credit) and printed at the end.
    double cash_ = 0, credit_ = 0;
};

void FixedRegister::heading(const std::string& key) {
    // Every heading goes through PHEAD with font "A", width 80 and the current row.
    HDR.setPublic(xb::Value::str(key));
    std::string font = "A";
    bool abort = false;
    PHEAD(false, font, 80, row_, abort);
}

void FixedRegister::pageHead(const std::string& title) {
    setVar("HD1", title);
    // SSPG is empty when page numbers are off.
    setVar("SSPG", o_.pageNumbers ? "Page: " + std::to_string(page_) : std::string());
    heading(o_.purchase ? "AA1" : "A01");
}

void FixedRegister::line(const std::string& text) {
    xb::printerPos(int(row_), 0);
    xb::printerOut(text);
    // row_ follows the printer's row after output rather than being counted up by one.
    row_ = xb::prow() + 1;
}

// After the last row (60): a line of dashes, "Contd." at the right edge and the page head again.
void FixedRegister::breakIfFull(int last) {
    // A row equal to last still prints on this page; the page breaks only past it.
    if (row_ <= last) return;
    line(std::string(80, '-'));
    line(std::string(74, ' ') + "Contd.");
    xb::eject();
    row_ = 0;
    ++page_;
    // The new page repeats title_, so a daily title set earlier carries over to later breaks.
    pageHead(title_);
}

void FixedRegister::headLines(const HeadSums& sums, bool firstWithBill) {
    bool first = firstWithBill;
    for (const auto& [head, s] : sums) {
        // The short name BREIF is used first, then the master's MNE when it is empty. Either is
        // cut or padded to 8.
        std::string name = lookUp("master", head, "BREIF");
        if (name.empty()) name = lookUp("master", head, "MNE");
        setVar("RHEAD", xb::padr(xb::left(name, 8), 8));
        setVar("RAMT", amt(s.amount, 11));
        setVar("RTAX", amt(s.tax, 10));
        setVar("RTOT", amt(s.total()));
        breakIfFull();
        // The first head of a bill uses the bill-line heading (X01/XA1) with date, number and
        // party. Later heads and summary rows use the goods-head line B01/BA1.
        heading(first ? (o_.purchase ? "XA1" : "X01") : (o_.purchase ? "BA1" : "B01"));
        first = false;
    }
}

void FixedRegister::summary(const HeadSums& sums) {
    if (sums.empty()) return;
    breakIfFull();
    line(std::string(80, '-'));
    line("S U M M A R Y:-");
    // Clearing the bill fields keeps the last bill's date, number and party out of the summary
    // rows.
    setVar("RDATE", "");
    setVar("RBNO", "");
    setVar("RPARTY", "");
    headLines(sums, false);
    // The grand total adds amount, tax and charges of every head; all.total() is their sum.
    HeadSum all;
    for (const auto& [head, s] : sums) {
        all.amount += s.amount;
        all.tax += s.tax;
        all.charges += s.charges;
    }
    setVar("RHEAD", xb::padr("Total", 8));
    setVar("RAMT", amt(all.amount, 11));
    setVar("RTAX", amt(all.tax, 10));
    setVar("RTOT", amt(all.total()));
    heading(o_.purchase ? "BA1" : "B01");
    line(std::string(80, '-'));
}

// The numbers between the one expected after the previous bill and this one, while both begin
// with the same digit in their 7-digit form.
void FixedRegister::missingBills(double number) {
    // Expected 5 and number 8 print 0000005 to 0000007 as cancelled. If the first digits differ,
    // e.g. 0999999 and 1000001, nothing is listed, and nothing is listed for a number below the
    // expected one.
    if (expected_ >= 0) {
        char a[16], b[16];
        std::snprintf(a, sizeof a, "%07.0f", expected_);
        std::snprintf(b, sizeof b, "%07.0f", number);
        if (a[0] == b[0])
            for (double n = expected_; n < number; ++n) {
                char t[16];
                std::snprintf(t, sizeof t, "%07.0f", n);
                // The series text is looked up by "8" plus the number's first digit, and the
                // remaining 6 digits follow the dash.
                const std::string series = lookUp("sysfirm", std::string("8") + t[0], "VV");
                breakIfFull();
                line("Bill no. " + series + "-" + std::string(t + 1) + " Cancelled");
            }
    }
    // The expected number is reset after every bill, even one out of sequence.
    expected_ = number + 1;
}

// One bill of the header table (standing on it): its lines per goods head (only the lines of
// purchase type for a sale listed in the purchase register), its line and its summaries.
void FixedRegister::bill(const char* head, const char* lines, bool purchaseLinesOnly) {
    const std::string bbn = ftext("BBN");
    const std::string party = xb::alltrim(ftext("BSC"));
    const std::string bde = ftext("BDE");
    // On a date change, the previous day's summary prints (with daySummary), then optionally a new
    // page with a daily title.
    if (bde != date_) {
        // An empty date_ means this is the first bill, so there is no previous day to summarise.
        if (!date_.empty() && o_.daySummary) {
            summary(day_);
            day_.clear();
        }
        date_ = bde;
        if (o_.dayEject && row_ > 0) {
            xb::eject();
            row_ = 0;
            ++page_;
            title_ =
                std::string(o_.purchase ? " DAILY PURCHASE SHEET Dated:" : " DAILY SALES SHEET Dated:") + slashed(bde);
            pageHead(title_);
        }
    }
    const double number = fnum("BNK"), total = fnum("BTOT");
    // Cancelled numbers are checked on sales only, before this bill's own line.
    if (o_.cancelled && !o_.purchase) missingBills(number);
    const bool cash = ftext("BCE") == "1";
    // The purchase layout is chosen by the header table, not by o_.purchase, since the purchase
    // register also lists sale bills from btemp.
    const bool purchaseBill = std::string_view(head) == "pbtemp";
    // The lines per goods head.
    HeadSums sums;
    std::string itemsText;
    // The header record is saved before switching to the lines area. Going back to it later lets
    // the header fields read afterwards (BNK2, BTI, BNK) come from this bill.
    const uint32_t rec = xb::recNo();
    xb::dbSelectArea(std::string_view(lines));
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(bbn), 1);
    double listed = 0;
    for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        // Skipped lines add to neither the head sums nor listed.
        if (purchaseLinesOnly && ftext("PTYPE") != "1") continue;
        // Lines group by trimmed goods head BGC; the map keeps heads sorted, so begin() is the
        // smallest head code.
        HeadSum& s = sums[xb::alltrim(ftext("BGC"))];
        // The line's tax as stored (a sale's GST fields) or from its goods head (a purchase line).
        const double a = fnum("BAT"), q = fnum("BQY"), t = GETTAXAMT0(lines);
        s.amount += a;
        s.tax += t;
        s.qty += q;
        listed += a + t;
        const std::string item = xb::alltrim(ftext("BIC"));
        if (itemWise_) {
            // The class key is IVC + IGP1 + "AAA". Group-3 keys get a leading "~", which
            // itemSummary uses to tell them apart. In map order, "~" sorts after keys beginning
            // with digits or letters.
            const std::string group = lookUp("product", item, "IVC") + lookUp("product", item, "IGP1") + "AAA";
            const std::string group3 = lookUp("product", item, "IGP3");
            for (const std::string& k : {group, "~" + group3}) {
                HeadSum& g = items_[k];
                g.amount += a;
                g.tax += t;
                g.qty += q;
            }
        }
        if (o_.itemDetails) {
            std::string qty =
                q == std::floor(q) ? xb::alltrim(xb::strNum(q, 12, 0)) : xb::alltrim(xb::strNum(q, 12, 2));
            std::string name = lookUp("product", item, "IGP4");
            if (name.empty()) name = lookUp("product", item, "IIN");
            itemsText += "{" + name + ":qty:" + qty + "} ";
        }
    }
    xb::dbSelectArea(std::string_view(head));
    xb::dbGoTo(rec);
    // A sale listed for its purchase-type lines counts with those lines only.
    const double billTotal = purchaseLinesOnly ? listed : total;
    (cash ? cash_ : credit_) += billTotal;
    double sum = 0;
    for (const auto& [h, s] : sums) sum += s.total();
    // The bottom rows the bill's total holds (a sale's of flag "0", a purchase's of flags "2" and
    // "4"); with the round-off they go to the first goods head.
    double charges = 0;
    // A sale listed for its purchase lines takes no bottom charges. Its rest is its listed amount
    // minus the same lines' sum.
    if (!purchaseLinesOnly)
        for (const BillCharge& c : billCharges(purchaseBill, bbn, party, bde, true, false))
            if (purchaseBill ? c.flag == "2" || c.flag == "4" : c.flag == "0") charges += c.net;
    const double rest = std::round((billTotal - sum - charges) * 100) / 100;
    std::string partyName = lookUp("master", party, "MNE");
    // A gap of more than 1 replaces the party name with a note showing the gap, and the gap is
    // then added to no head.
    const bool damaged = std::fabs(rest) > 1;
    if (damaged) partyName = "damaged please check(TBD:" + xb::alltrim(xb::strNum(rest, 12, 2)) + ")";
    // Charges and round-off go to the first (smallest) head only; a bill without lines passes none
    // on.
    if (!sums.empty()) sums.begin()->second.charges += damaged ? charges : charges + rest;
    for (const auto& [h, s] : sums) {
        HeadSum& d = day_[h];
        HeadSum& p = period_[h];
        // Each bill's head sums go to both the day's and the period's sums; qty and the GST fields
        // are not carried.
        for (HeadSum* t : {&d, &p}) {
            t->amount += s.amount;
            t->tax += s.tax;
            t->charges += s.charges;
        }
    }
    setVar("RDATE", slashed(bde));
    setVar("RBNO", purchaseBill ? xb::alltrim(ftext("BNK2")) + "-" + xb::alltrim(xb::strNum(number, 10, 0))
                                : GETBILLNO(xb::alltrim(ftext("BTI")), xb::fieldGet("BNK")));
    setVar("RPARTY", xb::padr(xb::left(partyName, 18), 18));
    // A bill without lines still prints one line under an empty head, with zero amounts.
    if (sums.empty()) sums[""] = HeadSum{};
    headLines(sums, true);
    // The party column is narrow: a damaged bill's note is told in full under the line.
    std::string address = lookUp("master", party, "CA2");
    // Only a name starting with "damaged", as the note set above does, is repeated in full here.
    if (partyName.compare(0, 7, "damaged") == 0) address = partyName + " " + address;
    if (cash) address += ": CASH " + std::string(o_.purchase ? "PURCHASE" : "SALE");
    if (!address.empty()) line("   " + address);
    if (!itemsText.empty()) {
        // At most three 136-character lines of item text are printed; anything beyond them is
        // dropped.
        for (int i = 0; i < 3 && !itemsText.empty(); ++i) {
            breakIfFull();
            line(xb::left(itemsText, 136));
            itemsText = itemsText.size() > 136 ? itemsText.substr(136) : std::string();
        }
    }
}

// The period's sums per item class + group, then per group 3 of the items (page break after row
// 65).
void FixedRegister::itemSummary() {
    if (items_.empty()) return;
    // Passing 65 lets this summary run to row 65 instead of the usual 60.
    breakIfFull(65);
    line("SUMMARY (Item-wise):-");
    setVar("RDATE", "");
    setVar("RBNO", "");
    setVar("RPARTY", "");
    for (const auto& [key, s] : items_) {
        std::string name = key;
        if (!key.empty() && key[0] == '~') {
            // Group-3 keys take their name from area1 ANE, falling back to the code. Class keys
            // print as the key itself, cut to 8.
            name = lookUp("area1", key.substr(1), "ANE");
            if (name.empty()) name = key.substr(1);
        }
        setVar("RHEAD", xb::padr(xb::left(name, 8), 8));
        setVar("RAMT", amt(s.amount, 11));
        setVar("RTAX", amt(s.tax, 10));
        setVar("RTOT", amt(s.total()));
        breakIfFull(65);
        heading(o_.purchase ? "BA1" : "B01");
    }
    line(std::string(80, '-'));
}

void FixedRegister::run() {
    const char* head = o_.purchase ? "pbtemp" : "btemp";
    const char* lines = o_.purchase ? "pbills" : "bills";
    // MFNAME and SCN1 tell the print routines whether output goes to a file; SCN1 is set back to
    // false at the end.
    rs::MFNAME.set(xb::Value::str(o_.file));
    rs::SCN1.set(xb::Value::logic(!o_.file.empty()));
    OPRINT("0");
    // A firstPage below 1 starts at 1; without page numbers the count always starts at 1.
    page_ = o_.pageNumbers ? std::max(1, o_.firstPage) : 1;
    title_ = std::string(o_.purchase ? " PURCHASE REGISTER w.e.f.:" : " SALES REGISTER w.e.f.:") + slashed(o_.from) +
             " to " + slashed(o_.to);
    // Item-wise sums are kept only for sales when MVLX is "Y".
    itemWise_ = !o_.purchase && xb::upper(xb::alltrim(rs::MVLX.text())) == "Y";
    row_ = 0;
    pageHead(title_);
    // The bills of the period in date order: the register's own and, in the purchase register of
    // a firm of variant "G", the sales whose lines are of purchase type.
    struct Doc {
        std::string date;
        bool sale = false;
        uint32_t rec = 0;
    };
    std::vector<Doc> docs;
    const bool withSales = o_.purchase && xb::upper(xb::alltrim(rs::MVL0.text())) == "G";
    areas::Keep keep;
    keep.keepAlias(lines);
    auto collect = [&](const char* table, const char* order, bool sale, const char* lineTable) {
        if (!keep.select(table)) return;
        keep.keep(xb::currentArea());
        // The register's own bills by their date order; the sales in table order, sorted below.
        if (order) {
            xb::ordSetFocus(order);
            xb::dbSeek(xb::Value::str(o_.from), 1);
        } else {
            xb::dbSetOrder(0);
            xb::dbGoTop();
        }
        for (; !xb::eof() && (!order || ftext("BDE") <= o_.to); xb::dbSkip()) {
            if (ftext("BDE") < o_.from || ftext("BDE") > o_.to) continue;
            const std::string bbn = ftext("BBN");
            // An empty BBN, or one starting with "*", is not counted as a bill.
            if (bbn.empty() || bbn[0] == '*') continue;
            // With onlyOutside, only bills whose party has CA7 "1" are kept, on either side.
            if (o_.onlyOutside && lookUp("master", xb::alltrim(ftext("BSC")), "CA7") != "1") continue;
            if (sale && !hasPurchaseLines(lineTable, bbn)) continue;
            docs.push_back({ftext("BDE"), sale, xb::recNo()});
        }
    };
    collect(head, o_.purchase ? "pbde" : "bde", false, lines);
    // The sale tables are opened only for this register and held until run() returns.
    std::unique_ptr<areas::OpenIfNeeded> saleHeads, saleLines;
    if (withSales) {
        saleHeads = std::make_unique<areas::OpenIfNeeded>("btemp", "bde");
        saleLines = std::make_unique<areas::OpenIfNeeded>("bills", "bbn");
        keep.keepAlias("bills");
        collect("btemp", nullptr, true, "bills");
    }
    // stable_sort keeps each date's bills in the order they were collected, so on one date the
    // register's own bills come before the sales.
    std::stable_sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) { return a.date < b.date; });
    for (const Doc& d : docs) {
        // A sale in the purchase register is printed from btemp with its bills lines,
        // purchase-type lines only.
        const char* table = d.sale && o_.purchase ? "btemp" : head;
        xb::dbSelectArea(std::string_view(table));
        xb::dbGoTo(d.rec);
        bill(table, d.sale && o_.purchase ? "bills" : lines, d.sale && o_.purchase);
    }
    // With daySummary, only the last day's summary is still due and the period summary is not
    // printed; otherwise the period summary prints once here.
    if (o_.daySummary)
        summary(day_);
    else
        summary(period_);
    itemSummary();
    // RCASH, RCREDIT and RALL feed the closing heading aa4; the purchase register also prints the
    // same figures as two plain lines first.
    setVar("RCASH", amt(cash_));
    setVar("RCREDIT", amt(credit_));
    setVar("RALL", amt(cash_ + credit_));
    if (o_.purchase) line(xb::padr("Cash Purchase:", 20) + xb::padr("Credit Purchase:", 20) + "Total amount:");
    if (o_.purchase) line(xb::padr(amt(cash_), 20) + xb::padr(amt(credit_), 20) + amt(cash_ + credit_));
    heading("aa4");
    xb::eject();
    OPRINT("1");
    // When a print file was given, it is shown after printing closes.
    if (!o_.file.empty()) DVIEW(o_.file);
    rs::SCN1.set(xb::Value::logic(false));
}

}  // namespace

void printFixedRegister(const FixedOptions& o) {
    FixedRegister r(o);
    r.run();
}

}  // namespace kx::reg
