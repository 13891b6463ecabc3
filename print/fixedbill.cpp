// The built-in bill layouts of editions "A" and "K".
#include "print/fixedbill.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/dates_text.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "print/billrows.h"
#include "print/heading.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using xb::Value;
using namespace billrows;

constexpr int kWidth = 80;
constexpr int kAmountCol = 66;  // amounts end in column 78

const xb::Var HDR{"HDR"};

std::string memText(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? v->s() : std::string();
}

// A quantity: whole numbers without decimals, else three.
std::string qtyTextFixedbill(double q) {
    const bool whole = std::fabs(q - std::round(q)) < 1e-9;
    return xb::strNum(q, 9, whole ? 0 : 3);
}

std::string rule() { return std::string(kWidth, '-'); }

// A text line ending in an amount in the amount column.
std::string labelled(const std::string& label, double value) {
    return xb::padr(label, kAmountCol - 1) + " " + xb::strNum(value, 12, 2);
}

struct Layout {
    // The page: heading and footer keys, the last body row, the first body row and the one after
    // a page break.
    std::string headKey, footKey, nextHeadKey;  // nextHeadKey: the heading after a page break
    int lastRow = 54, firstRow = 18, nextRow = 20;
    bool challan = false;
    bool gst = false;
    bool sixInch = false;
    bool editionK = false;       // KSPRG: its own totals, tax texts and no rounding to rupees
    std::string billKind = "2";  // KSPRG's kind of bill
    bool sale = true;            // KSPRG also prints purchase bills

    // The bill's bottom rows: "s" + key with codes "3…" on a sale, "x" + key with codes "2…" on a
    // purchase.
    char side() const { return sale ? '3' : '2'; }

    Row header, account, party;
    std::vector<Row> lines;
    std::string orderText;                  // the bill's text ("98" rows): its orders
    std::vector<Row> chargeRows;            // bottom rows that print
    std::map<std::string, double> gstRows;  // the bill's GST rows by head account
    std::map<std::string, std::vector<std::pair<std::string, double>>> groupTax;  // by group: head, tax
    int row = 0;
    double billTax = 0, billSurcharge = 0;

    bool read() {
        const std::string y = memText("Y_N1");
        challan = y.find('C') != std::string::npos && y.find('I') == std::string::npos;
        gst = xb::alltrim(rs::F_GSTSYS.text()) == "1";
        const std::string bbn = xb::alltrim(rs::SBBN.text());
        header = Tables::seek(sale ? "btemp" : "pbtemp", "BBN", bbn);
        if (header.empty()) return false;
        account = Tables::seek("master", "MCE", text(header, "BSC"));
        party = Tables::seek("customer", "CCC", text(header, "BSC"));
        {
            areas::Keep keep;
            keep.select(sale ? "bills" : "pbills");
            SETORDER("BBN");
            for (xb::dbSeek(Value::str(bbn), 1); !xb::eof() && xb::fieldGet("BBN").s() == bbn; xb::dbSkip())
                lines.push_back(currentRow());
        }
        // In the order tax account, discount rate, discount kind; the bill's order within.
        std::stable_sort(lines.begin(), lines.end(), [](const Row& a, const Row& b) {
            if (groupOf(a) != groupOf(b)) return groupOf(a) < groupOf(b);
            if (num(a, "BSD") != num(b, "BSD")) return num(a, "BSD") < num(b, "BSD");
            return text(a, "BSD1") < text(b, "BSD1");
        });
        {
            areas::Keep keep;
            keep.select("nara1");
            SETORDER("BBN");
            const std::string k = (sale ? "s" : "x") + bbn;
            for (xb::dbSeek(Value::str(k), 1); !xb::eof() && xb::fieldGet("BBN").s() == k; xb::dbSkip()) {
                const Row r = currentRow();
                const std::string bdc = text(r, "BDC"), g = xb::alltrim(text(r, "GSTGROUP"));
                if (bdc == "98") orderText += text(r, "BGC") + text(r, "BOA");
                // GST heads print as the groups' tax lines, not as charges.
                if (bdc.size() < 2 || bdc[0] != side() || text(r, "CHARGX") == "1") continue;
                if (g.size() == 1 && g[0] >= '0' && g[0] <= '6') {
                    gstRows[xb::alltrim(text(r, "BGC"))] += num(r, "BNET");
                    continue;
                }
                chargeRows.push_back(r);
            }
        }
        shareGst();
        return true;
    }

    // A line's group: its tax account, else (a GST line) its goods account.
    static std::string groupOf(const Row& l) {
        const std::string btc = xb::rtrim(text(l, "BTC"));
        return btc.empty() ? xb::rtrim(text(l, "BGC")) : btc;
    }

    // The GST heads of a group, none when its lines carry their own tax.
    std::vector<TaxHead> headsOf(const Row& first) const {
        if (!gst || !xb::rtrim(text(first, "BTC")).empty()) return {};
        return taxHeads(xb::rtrim(text(first, "BGC")));
    }

    // The tax of each group by GST head: the bill's stored row of the head shared among the
    // groups that carry it by their taxable amounts, the last taking what rounding leaves, so
    // that the printed taxes add up to the saved bill.
    void shareGst() {
        std::map<std::string, double> base;
        std::map<std::string, std::string> lastGroup;
        std::map<std::string, double> taxable;
        for (const Row& l : lines) taxable[groupOf(l)] += num(l, "BAT");
        for (auto g = lines.cbegin(); g != lines.cend();) {
            auto e = g;
            while (e != lines.cend() && groupOf(*e) == groupOf(*g)) ++e;
            for (const TaxHead& h : headsOf(*g)) {
                base[xb::alltrim(h.code)] += taxable[groupOf(*g)];
                lastGroup[xb::alltrim(h.code)] = groupOf(*g);
            }
            g = e;
        }
        std::map<std::string, double> given;
        for (auto g = lines.cbegin(); g != lines.cend();) {
            auto e = g;
            while (e != lines.cend() && groupOf(*e) == groupOf(*g)) ++e;
            const std::string k = groupOf(*g);
            for (const TaxHead& h : headsOf(*g)) {
                const std::string head = xb::alltrim(h.code);
                const double stored = gstRows[head];
                const double share = lastGroup[head] == k ? round2(stored - given[head])
                                     : base[head] == 0    ? 0
                                                          : round2(stored * taxable[k] / base[head]);
                given[head] += share;
                groupTax[k].push_back({head, share});
            }
            g = e;
        }
    }

    // Sends a body line, first breaking the page when the row is past the page's last body row.
    void body(const std::string& line) {
        if (row > lastRow) {
            out(rule());
            out("Contd.");
            endPage();
            heading(nextHeadKey);
            row = nextRow;
        }
        out(line);
    }
    // Ends the last line and ejects the page.
    void endPage() const {
        xb::printerPos(row, 0);
        xb::eject();
    }
    void out(const std::string& line) {
        xb::printerPos(row, 0);
        xb::printerOut(xb::rtrim(line));
        ++row;
    }

    void heading(const std::string& key) {
        HDR.set(Value::str(key));
        std::string font = "A";
        double r = 0;
        bool abort = false;
        PHEAD(false, font, kWidth, r, abort);
    }

    void fillHeading() const {
        put("H1", text(header, "BCE") == "1" ? "Cash Bill  " : "Credit Bill");
        const std::string series = text(header, "BTI");
        put("H2", (std::isalnum(static_cast<unsigned char>(series.empty() ? ' ' : series[0])) ? xb::upper(series) + "-"
                                                                                              : std::string()) +
                      trimNum(num(header, "BNK"), 0));
        put("H3", DTFORMAT(text(header, "BDE")));
        std::string name = xb::rtrim(text(account, "MNE"));
        const std::string cash = xb::rtrim(text(header, "CNAME"));
        if (text(header, "BCE") == "1" && !cash.empty()) name = cash;
        const std::string cst = xb::alltrim(text(party, "CDL"));
        // Under GST the party's number is its GSTIN.
        put("H4", name + (cst.empty() ? std::string() : (gst ? " (PARTY'S GSTIN:" : " (PARTY'S CST:") + cst + ")"));
        const char* const address[] = {"CA1", "CA2", "CA3", "CA4"};
        for (int i = 0; i < 4; ++i) put("A" + std::to_string(i), xb::rtrim(text(party, address[i])));
        if (text(party, "CA1").empty()) put("A0", xb::rtrim(text(account, "CA2")));
    }

    // Edition "K"'s additions to the heading, printed under it on the first page (each only when
    // the bill has something to say): the due date after the bill's, the broker, the orders, the
    // note and the freight to pay on delivery.
    std::vector<std::string> editionKHeading() const {
        std::vector<std::string> t;
        const std::string due = xb::alltrim(text(header, "D6")), date = xb::alltrim(text(header, "BDE"));
        std::string first;
        if (due.size() == 8 && due > date) first = "Due on " + DTFORMAT(due);
        std::string broker = xb::alltrim(text(header, "D14"));
        if (broker.empty()) broker = xb::alltrim(text(header, "BSC1"));
        if (!broker.empty()) {
            const Row b = Tables::seek("master", "MCE", broker);
            const std::string cityCode = xb::alltrim(text(b, "CITY"));
            const std::string city =
                cityCode.empty() ? std::string() : xb::rtrim(text(Tables::seek("area1", "ACE", cityCode), "ANE"));
            if (!b.empty())
                first = xb::padr(first, 40) + "Dalal  :" + xb::rtrim(text(b, "MNE")) + (city.empty() ? "" : "," + city);
        }
        if (!first.empty()) t.push_back(first);
        const std::string orders = xb::alltrim(orderText);
        if (!orders.empty()) t.push_back("Order No:" + orders);
        const std::string note = xb::alltrim(text(header, "D10"));
        if (!note.empty()) t.push_back("Note: " + note);
        const double freight = num(header, "D8"), advance = num(header, "D9");
        if (freight != 0) {
            const std::string all = "Freight  :" + trimNum(freight, 2) + " Frt.Adv:" + trimNum(advance, 2) +
                                    " Net payable :" + trimNum(round2(freight - advance), 2) +
                                    " is to be paid by you,while taking delivery";
            // Split at the last blank within the line.
            const size_t cut = all.size() <= size_t(kWidth) ? all.size() : all.rfind(' ', size_t(kWidth));
            t.push_back(all.substr(0, cut));
            if (cut < all.size()) t.push_back(all.substr(cut + 1));
        }
        return t;
    }

    // The name of an account in master.
    static std::string accountName(const std::string& code) {
        return xb::rtrim(text(Tables::seek("master", "MCE", code), "MNE"));
    }

    // A charge's amount and printed label; base the percentage base.
    std::pair<double, std::string> charge(const Row& r, double base) const {
        const std::string boa = xb::padr(text(r, "BOA"), 12);
        const double rate = std::atof(boa.substr(0, 10).c_str());
        const std::string bdc = text(r, "BDC");
        const std::string name =
            xb::rtrim(text(Tables::seek("sysfirm", "VN", std::string(1, side()) + bdc.substr(1, 1)), "VV"));
        double value = num(r, "BNET");
        std::string label = name;
        if (boa[11] == '1') {
            if (value == 0) value = round2(base * rate / 100);
            label += " @" + trimNum(rate, 2) + "% on Rs." + trimNum(base, 2);
        } else if (boa[11] == '2') {
            label += " @" + trimNum(rate, 2) + " Per Ltr";
        } else if (value == 0) {
            value = rate;
        }
        return {value, label};
    }

    // One tax-account group: its lines, discounts, charges before tax and tax; the group's total.
    double group(std::vector<Row>::const_iterator from, std::vector<Row>::const_iterator to, int& serial,
                 bool lastGroup) {
        const std::string code = groupOf(*from);
        const Row acc = Tables::seek("master", "MCE", code);
        const std::vector<TaxHead> heads = headsOf(*from);
        double accRate = num(acc, "MTR");
        for (const TaxHead& h : heads) accRate += h.rate;
        double amountSum = 0, mrpValue = 0, tax = 0, surcharge = 0;
        bool endedTotal = false;
        for (auto d = from; d != to;) {
            auto dEnd = d;
            while (dEnd != to && num(*dEnd, "BSD") == num(*d, "BSD") && text(*dEnd, "BSD1") == text(*d, "BSD1")) ++dEnd;
            double dAmount = 0, dQty = 0;
            int withAmount = 0;
            for (auto l = d; l != dEnd; ++l) {
                const Row item = Tables::seek("product", "IIC", text(*l, "BIC"));
                const double q = num(*l, "BQY"), rate = num(*l, "BPE"), amt = round2(q * rate);
                std::string desc = xb::rtrim(text(item, "D1"));
                if (desc.empty()) desc = xb::rtrim(text(item, "IIN"));
                const bool free = rate == 0 && amt == 0;
                const std::string sr = free ? std::string("  (") : xb::strNum(double(++serial), 3, 0);
                // Edition "K": a line in bags is marked by its weight, gross or net, and followed
                // by its bags.
                const double bags = editionK ? std::atof(xb::alltrim(text(*l, "BED")).c_str()) : 0;
                const std::string weight = xb::alltrim(text(*l, "BGQ")) == "1" ? "Gs" : "Nt";
                std::string line = sr + " " +
                                   (bags != 0 ? xb::padr(xb::left(desc, 29), 29) + " " + weight : xb::padr(desc, 32)) +
                                   qtyTextFixedbill(q) + " " + xb::padr(text(item, "UT1"), 5);
                if (!challan) line += xb::strNum(rate, 13, 2) + xb::strNum(amt, 13, 2);
                body(line);
                if (bags != 0) body("    BAGS:" + qtyTextFixedbill(bags));
                dAmount += amt;
                dQty += q;
                if (amt != 0) ++withAmount;
                surcharge += num(*l, "BAX1");
                mrpValue += round2(q * num(*l, "MRP"));
            }
            dAmount = round2(dAmount);
            const double discRate = num(*d, "BSD");
            const std::string label = accRate > 0 || discRate > 0 ? "Sub Total:-" : totalLabel();
            if (!challan && withAmount > 1) {
                body(rule());
                body(labelled(label, dAmount));
                endedTotal = label == totalLabel();
            }
            if (!challan && discRate > 0) {
                const std::string kind = xb::alltrim(text(*d, "BSD1"));
                double disc = 0;
                if (kind == "1")
                    disc = discRate;
                else if (kind == "2" || (kind == "3" && !editionK))
                    disc = round2(dQty * discRate);
                else
                    disc = round2(dAmount * discRate / 100);
                const std::string text = discountText(kind, dAmount, discRate, editionK);
                body(labelled(text, -disc));
                dAmount = round2(dAmount - disc);
                body(labelled(label, dAmount));
                endedTotal = label == totalLabel();
            }
            amountSum += dAmount;
            d = dEnd;
        }
        if (challan) return 0;
        // Charges before tax enter the last group.
        if (lastGroup)
            for (const Row& r : chargeRows)
                if (xb::padr(text(r, "BOA"), 12)[10] == '1') {
                    const auto [value, label] = charge(r, amountSum);
                    body(labelled(label, value));
                    amountSum += value;
                    endedTotal = false;
                }
        amountSum = round2(amountSum);
        std::string taxText = xb::rtrim(text(acc, "MNE"));
        const std::string form = xb::alltrim(lines.empty() ? std::string() : text(*from, "BOD"));
        if (!form.empty() && form != "0")
            taxText += " against " + xb::rtrim(text(Tables::seek("sysfirm", "VN", "6" + form), "VV"));
        if (!heads.empty()) {
            // The GST the bill saved, head by head: the first head is the tax, the others the
            // surcharge, each printed under its head's name.
            tax = 0;
            surcharge = 0;
            bool firstHead = true;
            for (const auto& [head, value] : groupTax[code]) {
                (firstHead ? tax : surcharge) += value;
                firstHead = false;
                if (value != 0) body(labelled(accountName(head), value));
            }
            tax = round2(tax);
            surcharge = round2(surcharge);
        } else {
            const double base = text(acc, "TAXV") == "1" ? mrpValue : amountSum;
            tax = round2(base * accRate * (1 - num(acc, "MTR2") / 100) / 100);
            surcharge = round2(surcharge);
            // Edition "K": a tax text of "NONE" prints nothing, one of "NOT APPL" "RST PAID".
            if (editionK && taxText.find("NOT APPL") != std::string::npos)
                body("RST PAID");
            else if (taxText.find("NOT APPL") == std::string::npos &&
                     !(editionK && taxText.find("NONE") != std::string::npos))
                body(tax != 0 ? labelled(taxText, tax) : taxText);
            if (surcharge != 0) {
                const std::string second = xb::rtrim(text(*from, "BTC1"));
                body(labelled(second.empty() ? std::string("Surcharge") : accountName(second), surcharge));
            }
        }
        if (!endedTotal || tax != 0 || surcharge != 0) {
            body(rule());
            body(labelled(totalLabel(), round2(amountSum + tax + surcharge)));
        }
        billTax += tax;
        billSurcharge += surcharge;
        return round2(amountSum + tax + surcharge);
    }

    // A group's closing total.
    std::string totalLabel() const { return editionK ? "Total:-" : "**Total:**"; }

    // Takes each key of a variant that sys3 holds; the others stay as they were.
    void takeKeys(const std::string& head, const std::string& foot, const std::string& next = {}) {
        if (headingExists(head)) headKey = nextHeadKey = head;
        if (headingExists(foot)) footKey = foot;
        if (!next.empty() && headingExists(next)) nextHeadKey = next;
    }

    // The heading and footer keys of edition "K" by kind; the 6-inch page for kinds "1" and "4".
    // A purchase bill takes "H7R"/"F7r" ("h7R"/"f7r" on the 6-inch page); a sale bill of kind
    // "2" the footer "F7t" in edition "T", variant "V" the footer "F7V" and variant "s"
    // "H7s"/"F7s", each when sys3 holds it.
    void kindKeys() {
        static const std::map<std::string, std::pair<const char*, const char*>> keys = {{"1", {"H7r", "F8R"}},
                                                                                        {"2", {"H07", "F7R"}},
                                                                                        {"3", {"V01", "v01"}},
                                                                                        {"4", {"C7r", "C8R"}},
                                                                                        {"5", {"C07", "C7R"}}};
        const auto it = keys.find(billKind);
        const auto& [head, foot] = it == keys.end() ? keys.at("2") : it->second;
        headKey = head;
        footKey = foot;
        if (!sale) {
            headKey = sixInch ? "h7R" : "H7R";
            footKey = sixInch ? "f7r" : "F7r";
            if (!headingExists(headKey)) headKey = "H7R";
            if (!headingExists(footKey)) footKey = "F7r";
            return;
        }
        if (billKind != "2") return;
        const std::string v = xb::alltrim(rs::MVLX.text());
        if (xb::alltrim(rs::MVL.text()) == "T") takeKeys(headKey, "F7t");
        if (v == "V") takeKeys(headKey, "F7V");
        if (v == "s") takeKeys("H7s", "F7s");
    }

    // The keys of edition "A"'s 6-inch page: the counter variant (MVL0 "A") by the bill, "a" a
    // credit bill, "c" a cash bill, "b" one still a KOT, the footer in capitals where MVL00 is
    // "A"; variants "Y" and "e" from MZFORM.
    void smallKeys() {
        if (xb::alltrim(rs::MVL0.text()) == "A") {
            const char k = text(header, "BCS") == "2" ? 'b' : text(header, "BCE") == "1" ? 'c' : 'a';
            const bool capital = xb::alltrim(rs::MVL00.text()) == "A";
            takeKeys(std::string("H7") + k, std::string("F8") + char(capital ? std::toupper(k) : k));
        }
        formKeys();
    }

    // Variants "Y" and "e": the heading, footer and heading after a page break from the firm's
    // form setting MZFORM (three characters each).
    void formKeys() {
        const std::string v = xb::alltrim(rs::MVLX.text());
        if (v != "Y" && v != "e") return;
        const std::string mz = xb::padr(rs::MZFORM.text(), 9);
        takeKeys(xb::alltrim(mz.substr(0, 3)), xb::alltrim(mz.substr(3, 3)), xb::alltrim(mz.substr(6, 3)));
    }

    // The heading and footer keys of edition "A"'s variant MVLX on the 12-inch page, each the
    // default one when sys3 holds no rows of it.
    void variantKeys() {
        const std::string v = xb::alltrim(rs::MVLX.text());
        // Three keys: the heading, the footer and the heading after a page break.
        if (xb::alltrim(rs::X_CL.text()) == "Q") return takeKeys("K04", "K05", "K06");
        if (v == "Y" || v == "e") return formKeys();
        if (v == "S") return takeKeys("S08", "h08", "s08");
        std::string head = "H7C", foot = "F07";
        if (v == "k" || v == "I" || xb::alltrim(rs::MFCODE.text()) == "2") {
            head = "H7i";
            foot = "F7i";
        } else if (v == "O" || v == "C") {
            foot = "F7" + v;
        } else if (v.size() == 1 && std::string("LmnFpuDH").find(v) != std::string::npos) {
            head = "H7" + v;
            foot = "F7" + v;
        }
        takeKeys(head, foot);
    }

    void print() {
        // X_CL "Q" always prints on the 12-inch page.
        const bool small = sixInch && xb::alltrim(rs::X_CL.text()) != "Q";
        headKey = small ? "H7k" : "H7C";
        footKey = small ? "F8k" : "F07";
        if (editionK)
            kindKeys();
        else if (!small)
            variantKeys();
        else
            smallKeys();
        if (nextHeadKey.empty()) nextHeadKey = headKey;
        if (small) {
            lastRow = 25;
            firstRow = 9;
            nextRow = 10;
        }
        if (xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3") lastRow -= 10;
        // Edition "K" sends the 6-inch page's length only; its other kinds keep the page set.
        if (small || !editionK)
            xb::printerOut(small ? std::string("\x1b"
                                               "C$")
                                 : std::string("\x1b"
                                               "C") +
                                       char(72));
        ENG();
        fillHeading();
        heading(headKey);
        xb::printerOut("\x1bM");
        row = firstRow;
        if (editionK)
            for (const std::string& l : editionKHeading()) body(l);
        int serial = 0;
        double net = 0;
        int groups = 0;
        for (auto g = lines.cbegin(); g != lines.cend();) {
            auto gEnd = g;
            while (gEnd != lines.cend() && groupOf(*gEnd) == groupOf(*g)) ++gEnd;
            net += group(g, gEnd, serial, gEnd == lines.cend());
            ++groups;
            g = gEnd;
        }
        if (!challan) {
            net = round2(net);
            if (groups > 1) body(labelled("NET TOTAL (**) MARKED FIGURES :-", net));
            for (const Row& r : chargeRows)
                if (xb::padr(text(r, "BOA"), 12)[10] == '0') {
                    const auto [value, label] = charge(r, net);
                    body(labelled(label, value));
                    net = round2(net + value);
                }
            // Edition "A" rounds the net amount to whole rupees.
            const std::string ro = xb::alltrim(rs::M_RO.text());
            if (!editionK && (ro.empty() || ro == "0" || ro == "3")) {
                const double whole = std::round(net);
                const double diff = round2(whole - net);
                if (diff != 0) body(labelled("ROUND OFF:-", diff));
                net = whole;
            }
            body(rule());
            body(labelled("Net Amount :-", net));
            // A GST bill's heads after the first (SGST beside CGST) are its tax, not a surcharge.
            const double footTax = gst ? round2(billTax + billSurcharge) : billTax;
            if (footTax != 0) body("Tax: " + trimNum(footTax, 2));
            if (!gst && billSurcharge != 0) body("Surcharge: " + trimNum(billSurcharge, 2));
            std::string words;
            WORD0(words, net);
            std::string all = "RUPEES" + words;
            if (all.size() > 80) {
                body(all.substr(0, 80) + (all[79] != ' ' ? "-" : ""));
                body(all.substr(80));
            } else {
                body(all);
            }
        }
        HDR.set(Value::str(footKey));
        std::string font = "A";
        double r = row;
        bool abort = false;
        PHEAD(false, font, kWidth, r, abort);
        row = int(r);
        endPage();
    }
};

}  // namespace

namespace {

// Prints the sale bill SBBN on the layout; the print counter advances when printing.
bool printBuiltIn(Layout& l, bool printing) {
    Tables t;
    for (const auto& [alias, index] : {std::pair{"master", "mce"},
                                       {"customer", "ccc"},
                                       {"product", "xiic"},
                                       {"sysfirm", "sysfirm"},
                                       {"area1", "ace1"},
                                       {"nara1", "nara1"}})
        if (!t.need(alias, index)) return false;
    if (!(l.sale ? t.need("btemp", "bbn1") && t.need("bills", "bbn")
                 : t.need("pbtemp", "pbbn1") && t.need("pbills", "pbbn")))
        return false;
    if (!l.read()) return false;
    l.print();
    if (printing && l.sale) advancePrintCounter(true);
    return true;
}

}  // namespace

std::string discountText(const std::string& kind, double base, double rate, bool editionK) {
    if (kind == "1") return "Discount (Net) ";
    if (kind == "2") return "Discount @ " + billrows::trimNum(rate, 2) + " Per unit  ";
    if (kind == "3" && !editionK) return "Scheme @ " + billrows::trimNum(rate, 2) + " Per Ltr ";
    return "Discount on Rs." + billrows::trimNum(base, 2) + " @ " + billrows::trimNum(rate, 2) + "%";
}

bool ASPRG(bool printing, bool sixInch) {
    Layout l;
    l.sixInch = sixInch;
    return printBuiltIn(l, printing);
}

bool KSPRG(const std::string& kind, bool printing) {
    Layout l;
    l.editionK = true;
    l.billKind = xb::alltrim(kind).empty() ? std::string("2") : xb::alltrim(kind);
    l.sixInch = l.billKind == "1" || l.billKind == "4";
    l.sale = xb::alltrim(rs::O_PRG.text()) != "2";
    return printBuiltIn(l, printing);
}

namespace {

xb::Value pASPRG(xb::Args&) { return Value::logic(ASPRG(!rs::SCN1.isTrue(), false)); }
xb::Value pKSPRG(xb::Args& a) { return Value::logic(KSPRG(a.text(0, "2"), !rs::SCN1.isTrue())); }

const xb::ProcDef kFixedBillProcDefs[] = {{"ASPRG", pASPRG, xb::PROC_NOT_FROM_TEXT},
                                          {"KSPRG", pKSPRG, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kFixedBillProcs = kFixedBillProcDefs;

}  // namespace kx
