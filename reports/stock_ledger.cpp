// Item Ledger-2: the movements of an item in date order with running balances and values, and
// the print body of format 027.
#include "reports/stock_ledger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "accounts/fifo.h"
#include "accounts/lots.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/heading.h"
#include "print/section.h"
#include "reports/ask.h"
#include "reports/stock_closing.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::stock {

namespace {

// Builds one stock ledger per item, or per item group, and stock head, then prints each ledger as
// format 027 or as a fixed layout. buildLedgers gathers the movements, folds everything dated
// before the start into opening figures, sorts and merges the rest into lines, and keeps running
// quantity, value, bag, lot and milk balances. setLedgers stores the ledgers and their options in
// the function-local Kept, and REPO027 reads them back, so setLedgers must run first. For each
// ledger, printLedger sets the heading variables, lets lineValues fill each line's variables and
// add to a Totals, and then sets the footer totals. printBuiltInLedger prints one ledger directly
// through printer sections and positions instead.
struct Kept {
    std::vector<Ledger> ledgers;
    LedgerOptions options;
};

// Created on first call; it holds the last ledgers and options given to setLedgers until REPO027
// prints them, and a later setLedgers replaces both.
Kept& kept() {
    static Kept k;
    return k;
}

// A quantity with decimals only when it has a fraction.
std::string plainQty(double q) {
    char buf[48];
    // A fraction under 0.0000005 counts as whole and prints with no decimals; otherwise three
    // decimals are printed, so 2.5 becomes "2.500" before trimming.
    if (std::fabs(q - std::round(q)) < 0.0000005)
        std::snprintf(buf, sizeof buf, "%.0f", q);
    else
        std::snprintf(buf, sizeof buf, "%.3f", q);
    std::string s = buf;
    // Zeros are trimmed only when there is a decimal point, so "100" keeps its zeros while "2.500"
    // becomes "2.5".
    if (s.find('.') != std::string::npos)
        while (s.back() == '0') s.pop_back();
    return s;
}

// The first date of the year, "yyyymmdd".
std::string yearStartText() {
    // With no date set, the result is an empty string.
    const int32_t d = ask::runDate(rs::DATE1);
    return d ? xb::dateToDtos(d) : std::string();
}

// The lot rows of a movement of a lot item, received and issued (the packing rows of its owner
// key: "q" + sale key or "p" + purchase key, or the voucher key, + line).
std::pair<double, double> lotRows(const Move& m) {
    // Sale rows are keyed "q" and purchase rows "p" plus document and line; a voucher has no
    // prefix, and trailing blanks are trimmed so the key compares with the trimmed ROEN field.
    const std::string owner = xb::rtrim((m.kind == 'S' ? "q" : m.kind == 'P' ? "p" : "") + m.doc + m.line);
    areas::Keep keep;
    // When there is no PACKING area or ROEN order, the movement counts no lots.
    if (!keep.select("PACKING")) return {0, 0};
    const int order = GETORDER("ROEN", true);
    if (order == 0) return {0, 0};
    xb::dbSetOrder(order);
    double in = 0, out = 0;
    // Seeks the first row of the owner key and walks while ROEN still matches, skipping deleted
    // rows; each row counts as one lot, issued when ACT is "I" and received otherwise, so the
    // result is a row count, not a quantity.
    for (xb::dbSeek(xb::Value::str(owner), 0); !xb::eof() && xb::rtrim(ftext("ROEN")) == owner; xb::dbSkip())
        if (!xb::deleted()) (ftextTrim("ACT") == "I" ? out : in) += 1;
    return {in, out};
}

// Month-wise detail keeps only the yyyymm prefix of a yyyymmdd date, so every day of one month
// shares a key; any other detail keeps the full date.
std::string mergeKey(LedgerDetail d, const std::string& date) {
    return d == LedgerDetail::MonthWise ? date.substr(0, 6) : date;
}

}  // namespace

// Returns ledgers ordered by owner (item code or group key) and then head; merging, balances and
// the opening text are filled in before each ledger leaves.
std::vector<Ledger> buildLedgers(const LedgerOptions& o) {
    MoveQuery q;
    q.items = o.items;
    q.last = o.last;
    q.challan = firmChallanRule();
    q.values = true;
    // Movements come back keyed by item, so each pass of the loop below handles one item's whole
    // list.
    std::map<std::string, std::vector<Move>> moves = gatherMoves(q);
    // Edition K puts a movement's bags into the bag columns; other editions put the same figure
    // into the extra-quantity columns.
    const bool k = editionK();
    // With contents above 1, items are pooled under the group key of level contents - 1, and
    // several items share one ledger.
    const bool groups = o.contents > 1;
    ItemGroups itemGroups(true);
    // PACKING stays open for the whole build so that lotRows can read it for each lot movement.
    areas::OpenIfNeeded packing("PACKING", "pack1");
    // By item (or group key) and stock head: items in code order, groups in key order.
    std::map<std::pair<std::string, std::string>, Ledger> ledgers;
    for (auto& [item, list] : moves) {
        const ItemFacts f = itemFacts(item);
        // Items that can't be found, and items of type "3", get no ledger.
        if (!f.found || f.type == "3") continue;
        // Every quantity is scaled by the factor of the chosen unit before it reaches a ledger.
        const double factor = f.factor(o.unit);
        const bool lotItem = isLotKept(f.lotKind);
        const std::string owner = groups ? itemGroups.key(f, o.contents - 1) : item;
        for (Move& m : list) {
            if (!o.choice.passes(m)) continue;
            // Consolidating puts every head under "00000", which both print paths show as
            // "Consolidated stock".
            const std::string head = o.consolidate ? "00000" : m.head;
            // operator[] makes an empty Ledger on first use; its empty item marks it as new, so
            // the setup below runs once per ledger.
            Ledger& l = ledgers[{owner, head}];
            if (l.item.empty()) {
                // An item's movements are its lines at the most.
                if (!groups) l.lines.reserve(list.size());
                l.item = owner;
                l.head = head;
                l.facts = f;
                l.group = groups;
                if (groups) {
                    // A group's line: its name, 2 decimals as the statement's group lines.
                    l.facts.name = itemGroups.name(f, o.contents - 1);
                    l.facts.code = owner;
                    l.facts.userCode.clear();
                    l.facts.decimals = 2;
                }
            }
            const double qty = m.qty * factor;
            // Only the opening value uses this signed value, positive for receipts; lines store
            // the unsigned m.value in their in or out column.
            const double value = m.receipt() ? m.value : -m.value;
            // Edition K keeps bags, the others an extra quantity, in the movement's bags.
            const double bags = k ? m.bags : 0, extra = k ? 0 : m.bags;
            const auto [lotsIn, lotsOut] = lotItem ? lotRows(m) : std::pair<double, double>{0, 0};
            // Dates are yyyymmdd text, so the string comparison follows date order; opening
            // movements and earlier ones change only the opening figures and get no line.
            if (m.opening || m.date < o.start) {
                l.opening += qty;
                l.openingValue += value;
                l.openingBags += bags;
                l.openingExtra += extra;
                l.openingLots += lotsIn - lotsOut;
                l.openingMilk[0] += m.fat;
                l.openingMilk[1] += m.snf;
                // The opening is split into year opening, receipts before and issues before (as
                // magnitudes) for the opening text made after the loop.
                if (m.opening)
                    l.yearOpening += qty;
                else
                    (qty >= 0 ? l.receiptsBefore : l.issuesBefore) += std::fabs(qty);
                continue;
            }
            // Below, the sign of each figure picks its in or out column and its magnitude is
            // stored; quantity and value both follow the sign of qty.
            LedgerLine& line = l.lines.emplace_back();
            line.item = item;
            line.date = m.date;
            (qty >= 0 ? line.in : line.out) = std::fabs(qty);
            (qty >= 0 ? line.valueIn : line.valueOut) = m.value;
            (bags >= 0 ? line.bagsIn : line.bagsOut) = std::fabs(bags);
            (extra >= 0 ? line.extraIn : line.extraOut) = std::fabs(extra);
            // Lot counts come already split by lotRows, so they are stored as they are.
            line.lotsIn = lotsIn;
            line.lotsOut = lotsOut;
            (m.net >= 0 ? line.netIn : line.netOut) = std::fabs(m.net * factor);
            // Fat and solids-not-fat: purchases, receipts, sales and issues (the last two positive).
            const size_t at = m.kind == 'P' ? 0 : m.kind == 'S' ? 2 : m.receipt() ? 1 : 3;
            // A sale with fat -3 stores 3 in slot 2; the milk balance then subtracts it, so the
            // balance moves by the raw m.fat just as the opening does.
            const double sign = at >= 2 ? -1 : 1;
            line.milk[at][0] = sign * m.fat;
            line.milk[at][1] = sign * m.snf;
            line.move = std::move(m);  // the movement list is not read again
        }
    }
    std::vector<Ledger> out;
    for (auto& [key, l] : ledgers) {
        // With moving set, a ledger with no lines in the period is dropped even when it has an
        // opening.
        if (o.moving && l.lines.empty()) continue;
        // A group's items in date order, a day's receipts before its issues.
        if (l.group)
            std::stable_sort(l.lines.begin(), l.lines.end(), [](const LedgerLine& a, const LedgerLine& b) {
                // Only group ledgers are sorted, because they mix the lists of several items; the
                // stable sort keeps the order of equal lines.
                if (a.date != b.date) return a.date < b.date;
                // On the same date, a line with no issue sorts before one with an issue.
                return a.out == 0 && b.out > 0;
            });
        // Merged by date or month: the movements of a date or month on one line.
        if (o.detail != LedgerDetail::Entries) {
            std::vector<LedgerLine> merged;
            for (LedgerLine& line : l.lines) {
                // Only neighbouring lines merge, so this relies on the date order above; a new key
                // starts a new merged line.
                if (merged.empty() || mergeKey(o.detail, merged.back().date) != mergeKey(o.detail, line.date)) {
                    merged.push_back(std::move(line));
                    continue;
                }
                // The merged line keeps the first line's date, item and movement and takes on only
                // the sums of the others.
                LedgerLine& last = merged.back();
                last.in += line.in;
                last.out += line.out;
                last.valueIn += line.valueIn;
                last.valueOut += line.valueOut;
                last.bagsIn += line.bagsIn;
                last.bagsOut += line.bagsOut;
                last.extraIn += line.extraIn;
                last.extraOut += line.extraOut;
                last.lotsIn += line.lotsIn;
                last.lotsOut += line.lotsOut;
                last.netIn += line.netIn;
                last.netOut += line.netOut;
                for (size_t i = 0; i < 4; ++i)
                    for (size_t j = 0; j < 2; ++j) last.milk[i][j] += line.milk[i][j];
            }
            // Merged lines replace the originals, so every later step and both print paths see one
            // line per date or month.
            l.lines = std::move(merged);
        }
        // Running figures start from the opening and are written into each line after its own in
        // and out are applied.
        double balance = l.opening, value = l.openingValue, bags = l.openingBags, extra = l.openingExtra,
               lots = l.openingLots;
        std::array<double, 2> milk = l.openingMilk;
        for (LedgerLine& line : l.lines) {
            balance += line.in - line.out;
            value += line.valueIn - line.valueOut;
            // Each chained assignment updates the running figure and stores the new value on the
            // line in one step.
            line.bags = bags += line.bagsIn - line.bagsOut;
            line.extra = extra += line.extraIn - line.extraOut;
            line.lots = lots += line.lotsIn - line.lotsOut;
            line.balance = balance;
            // Only the stored value is rounded to 2 decimals; the running sum stays unrounded, so
            // rounding does not build up. For example, 12.3456 is stored as 12.35.
            line.value = std::round(value * 100) / 100;
            // Purchases and receipts add, and sales and issues (stored negated) subtract, so each
            // milk balance equals the opening plus the raw fat or solids of every line.
            for (size_t j = 0; j < 2; ++j)
                line.milkBalance[j] = milk[j] += line.milk[0][j] + line.milk[1][j] - line.milk[2][j] - line.milk[3][j];
        }
        // A start after the year's first date spells out the parts of the opening, for example
        // "BALANCE (O:100) + (R:20) + (I:5) B/F".
        l.openingText = o.start > yearStartText()
                            ? "BALANCE (O:" + plainQty(l.yearOpening) + ") + (R:" + plainQty(l.receiptsBefore) +
                                  ") + (I:" + plainQty(l.issuesBefore) + ") B/F"
                            : "BALANCE  B/F";
        out.push_back(std::move(l));
    }
    return out;
}

// Takes the vector by value and moves it in, replacing what was kept before.
void setLedgers(std::vector<Ledger> ledgers, const LedgerOptions& o) {
    kept().ledgers = std::move(ledgers);
    kept().options = o;
}

namespace {

std::string qtyText(double v, int dec) { return MAKESTR(v, 11, dec); }
std::string amountText(double v) { return MAKESTR(v, 12, 2); }
// Value per unit of absolute quantity; blank when the quantity is under 0.0000005, so a zero
// quantity never divides.
std::string rateText(double value, double qty) {
    return std::fabs(qty) < 0.0000005 ? std::string() : MAKESTR(value / std::fabs(qty), 12, 2);
}
// A quantity (dec decimals) or an amount (dec < 0), blank when 0.
std::string blankZero(double v, int dec) {
    if (std::fabs(v) < 0.0000005) return {};
    return dec < 0 ? amountText(v) : qtyText(v, dec);
}

struct Party {
    std::string name, place, userCode, ecc;
};

// An empty code gives an empty Party without any lookup; otherwise name, place, user code and the
// ECC field each come from a MASTER lookup on the same code.
Party partyOf(const std::string& code) {
    if (code.empty()) return {};
    return {xb::rtrim(seekText("MASTER", code, "MNE")), xb::rtrim(seekText("MASTER", code, "CA2")),
            xb::rtrim(seekText("MASTER", code, "CUCODE")), xb::rtrim(seekText("MASTER", code, "ECC"))};
}

// Dairy figures: "CM03" ... of a line, "BM01" ... of the totals, "HM01", "HM02" of the heading.
std::string milkName(char letter, int n) {
    // Eight characters hold a letter, "M", two digits and the terminator, for n up to 99.
    char name[8];
    std::snprintf(name, sizeof name, "%cM%02d", letter, n);
    return name;
}
std::string milkText(double v) { return MAKESTR(v, 12, 3); }

std::string numberText(double n) { return xb::alltrim(MAKESTR(n, 10, 0)); }

// Totals of one ledger.
struct Totals {
    // Filled line by line by lineValues and read once by printLedger for the footer of the same
    // ledger.
    double purchQty = 0, purchValue = 0, recQty = 0, recValue = 0, saleQty = 0, saleCost = 0, saleAmount = 0,
           issQty = 0, issValue = 0;
    // Sales add to slots 0 or 3 and 1 and 2; purchases add to 5 with duty or 4 without.
    double excise[6] = {};  // excise value, duty, cess, value without duty, purchases without and with duty
    double higherCess = 0, addDuty = 0;
    std::array<std::array<double, 2>, 4> milk{};  // fat and solids-not-fat by kind
    std::vector<std::pair<std::string, double>> issueKinds, receiptKinds;
    // A linear search keeps kinds in first-seen order and adds to an existing kind; for example,
    // two "Sales-Qty" lines of 5 and 3 give one entry of 8.
    static void count(std::vector<std::pair<std::string, double>>& kinds, const std::string& kind, double q) {
        for (auto& k : kinds)
            if (k.first == kind) {
                k.second += q;
                return;
            }
        kinds.emplace_back(kind, q);
    }
};

std::string kindsText(const std::vector<std::pair<std::string, double>>& kinds) {
    std::string s;
    // Each kind is cut to 11 characters and padded on the left to 11, followed by two spaces, so
    // the names sit in fixed-width columns.
    for (const auto& k : kinds) s += xb::padl(xb::left(k.first, 11), 11) + "  ";
    return s;
}

std::string kindQtys(const std::vector<std::pair<std::string, double>>& kinds, int dec) {
    std::string s;
    for (const auto& k : kinds) s += qtyText(k.second, dec) + "  ";
    return s;
}

// The names of the activities a ledger prints, each looked up once.
struct ActivityNames {
    std::map<std::string, std::string> names;
    // A code not looked up yet is fetched from the code book under "5" plus the code and stored,
    // so each activity is read once per ledger.
    const std::string& of(const std::string& code) {
        auto it = names.find(code);
        if (it == names.end()) it = names.emplace(code, body::codeBookName("5" + code)).first;
        return it->second;
    }
};

// Sets the line variables of one printed line from the ledger line and its movement, and adds its
// figures to t; first adds the opening figures.
void lineValues(const Ledger& l, const LedgerLine& line, bool first, bool k, Totals& t, ActivityNames& activities) {
    const Move& m = line.move;
    const int dec = l.facts.decimals;
    // Each kind sets only some of these, so all are blanked first and no value carries over from
    // the previous line.
    for (const char* v :
         {"C003", "C004", "C005", "C006", "C007", "C008", "C015", "C015A", "C016", "C032", "C033", "C039",
          "C040", "C041", "C042", "C104", "C105", "C111", "C112", "C113",  "C114", "C115", "C116", "C117",
          "C118", "C119", "C120", "C121", "C122", "C123", "C124", "C125",  "C126", "C130", "C131", "C009",
          "C010", "C011", "C012", "C013", "C014", "C035", "C036", "C037",  "C038", "C043", "C044"})
        setLineVar(v, "");
    // A movement with excise duty fills the excise columns and totals; one without fills the
    // non-excise ones.
    const bool duty = m.exDuty != 0;
    setLineVar("C001", xb::dtoc(xb::dateFromDtos(line.date)));
    setLineVar("C002", std::string(1, m.kind));
    const Party p = partyOf(m.party);
    setLineVar("C006", p.name);
    setLineVar("C007", p.place);
    setLineVar("C032", p.userCode);
    setLineVar("C033", p.ecc);
    // A line with neither receipt nor issue takes its direction from the movement itself.
    const bool receipt = line.in > 0 || (line.out == 0 && m.receipt());
    std::string kind;
    // Stock vouchers, sales, and every other kind (handled as a purchase) fill different variables
    // and totals.
    if (m.kind == 'V') {
        const std::string& activity = activities.of(m.activity);
        setLineVar("C003", "StkV");
        setLineVar("C004", m.series + "-" + numberText(m.number));
        setLineVar("C005", xb::dtoc(xb::dateFromDtos(m.billDate)));
        setLineVar("C015", xb::padr(activity, 11));
        kind = activity;
        setLineVar("C015A", "V" + activity);
        setLineVar("C016", m.narration);
        if (line.in > 0) {
            setLineVar("C117", qtyText(line.in, dec));
            setLineVar("C119", amountText(line.valueIn));
            setLineVar("C118", rateText(line.valueIn, line.in));
            t.recQty += line.in;
            t.recValue += line.valueIn;
        }
        if (line.out > 0) {
            setLineVar("C124", qtyText(line.out, dec));
            setLineVar("C126", amountText(line.valueOut));
            setLineVar("C125", rateText(line.valueOut, line.out));
            t.issQty += line.out;
            t.issValue += line.valueOut;
        }
    } else if (m.kind == 'S') {
        setLineVar("C003", "Sales");
        setLineVar("C004", GETBNO(m.doc));
        setLineVar("C005", xb::dtoc(xb::dateFromDtos(m.billDate)));
        setLineVar("C015", receipt ? "Sal-Return" : "Sales-Qty");
        // This kind is the label under which the line's quantity joins the issue or receipt kind
        // totals below.
        kind = k ? (receipt ? "Sal-Return" : "Sales-Qty") : duty ? "Sl.Qty(Exc)" : "Qty(NotExc)";
        setLineVar("C015A", "S" + kind);
        if (!k) {
            // Net sales quantity; a sales return makes it negative.
            const double qty = line.out - line.in;
            setLineVar(duty ? "C009" : "C012", amountText(duty ? m.exValue : m.amount));
            setLineVar("C010", amountText(m.exDuty));
            setLineVar("C011", amountText(m.exCess));
            setLineVar("C043", amountText(m.exHigherCess));
            setLineVar("C044", amountText(m.exAddDuty));
            setLineVar(duty ? "C035" : "C036", qtyText(qty, dec));
            t.excise[duty ? 0 : 3] += duty ? m.exValue : m.amount;
            t.excise[1] += m.exDuty;
            t.excise[2] += m.exCess;
            t.higherCess += m.exHigherCess;
            t.addDuty += m.exAddDuty;
        }
        // A negative sale amount is shown positive in its own column.
        if (m.amount < 0)
            setLineVar("C040", amountText(-m.amount));
        else
            setLineVar("C039", amountText(m.amount));
        // The cost is the issued value less the returned value, so a return lowers both the
        // quantity and the cost.
        const double qty = line.out - line.in, cost = line.valueOut - line.valueIn;
        setLineVar("C120", qtyText(qty, dec));
        setLineVar("C122", amountText(cost));
        setLineVar("C121", rateText(cost, qty));
        setLineVar("C123", amountText(m.amount));
        setLineVar("C130", amountText(m.amount - cost));
        // Margin as a percent of cost, blank when cost is under 0.005; for example, amount 120 and
        // cost 100 give 20.00.
        setLineVar("C131", std::fabs(cost) < 0.005 ? std::string() : MAKESTR((m.amount - cost) * 100 / cost, 8, 2));
        t.saleQty += qty;
        t.saleCost += cost;
        t.saleAmount += m.amount;
    } else {
        const PurchaseInvoice inv = purchaseInvoice(m.doc);
        // Outside edition K the document type comes from PBTEMP, and an empty type prints as
        // "Inv".
        const std::string doct = k ? std::string() : xb::rtrim(seekText("PBTEMP", m.doc, "DOCT"));
        setLineVar("C003", k ? "Purch" : doct.empty() ? "Inv" : doct);
        setLineVar("C004", inv.text);
        setLineVar("C005", inv.date.empty() ? std::string() : xb::dtoc(xb::dateFromDtos(inv.date)));
        setLineVar("C015", receipt ? "Purch-Qty" : "Pur-Return");
        kind = k ? (receipt ? "Purch-Qty" : "Pur-Return") : duty ? "Pur.Qty(CV)" : "PQty(NotCV)";
        setLineVar("C015A", "P" + kind);
        if (!k) {
            setLineVar(duty ? "C013" : "C014", amountText(m.amount));
            setLineVar(duty ? "C037" : "C038", qtyText(line.in - line.out, dec));
            t.excise[duty ? 5 : 4] += m.amount;
        }
        // Returns and negative amounts go to C042 as magnitudes.
        if (m.amount < 0 || !receipt)
            setLineVar("C042", amountText(std::fabs(m.amount)));
        else
            setLineVar("C041", amountText(m.amount));
        const double qty = line.in - line.out, value = line.valueIn - line.valueOut;
        setLineVar("C114", qtyText(qty, dec));
        setLineVar("C116", amountText(value));
        setLineVar("C115", rateText(value, qty));
        t.purchQty += qty;
        t.purchValue += value;
    }
    // A line with both issue and receipt counts under its kind in both lists.
    if (line.out > 0) Totals::count(t.issueKinds, kind, line.out);
    if (line.in > 0) Totals::count(t.receiptKinds, kind, line.in);
    setLineVar("C017", blankZero(line.out, dec));
    setLineVar("C018", blankZero(line.in, dec));
    setLineVar("C019", qtyText(line.balance, dec));
    setLineVar("C023", blankZero(line.bagsOut, 0));
    setLineVar("C024", blankZero(line.bagsIn, 0));
    setLineVar("C025", qtyText(line.bags, 0));
    setLineVar("C026", blankZero(line.lotsOut, 0));
    setLineVar("C027", blankZero(line.lotsIn, 0));
    setLineVar("C028", qtyText(line.lots, 0));
    setLineVar("C029", blankZero(line.extraOut, dec));
    setLineVar("C030", blankZero(line.extraIn, dec));
    setLineVar("C031", qtyText(line.extra, dec));
    setLineVar("C127", qtyText(line.balance, dec));
    setLineVar("C101", blankZero(line.valueOut, -1));
    setLineVar("C102", blankZero(line.valueIn, -1));
    setLineVar("C103", amountText(line.value));
    // The movement's value text goes to the receipt or the issue column, following receipt.
    setLineVar(receipt ? "C105" : "C104", m.valueText);
    // i runs over four kinds with fat and solids each: slot i / 2 and part i % 2 go to CM03 to
    // CM10, so i = 5 sets CM08 from the sales solids.
    for (int i = 0; i < 8; ++i) {
        const double v = line.milk[size_t(i / 2)][size_t(i % 2)];
        setLineVar(milkName('C', 3 + i), milkText(v));
        t.milk[size_t(i / 2)][size_t(i % 2)] += v;
    }
    setLineVar(milkName('C', 11), milkText(line.milkBalance[0]));
    setLineVar(milkName('C', 12), milkText(line.milkBalance[1]));
    setLineVar("C129", amountText(line.value));
    setLineVar("C128", rateText(line.value, line.balance));
    // Only the ledger's first line carries the opening quantity, rate and value.
    if (first) {
        setLineVar("C111", qtyText(l.opening, dec));
        setLineVar("C112", rateText(l.openingValue, l.opening));
        setLineVar("C113", amountText(l.openingValue));
    }
}

// Unit 2 is the bulk unit, 3 the second unit (empty in edition K), 4 prints "Mixed", and any other
// value the first unit.
std::string unitName(const ItemFacts& f, int unit) {
    const bool k = editionK();
    if (unit == 2) return f.unitBulk;
    if (unit == 3) return k ? std::string() : f.unit2;
    if (unit == 4) return "Mixed";
    return f.unit1;
}

// Heading variables have to be set before frame.header(); the footer variables come from the
// totals that the line loop builds.
void printLedger(body::Frame& frame, const Ledger& l, const LedgerOptions& o) {
    const int dec = l.facts.decimals;
    body::setVar("H001", xb::rtrim(rs::CN.text()));
    body::setVar("H002", xb::rtrim(rs::CN1.text()));
    body::setVar("H003", MAKESTR(prs::PG.number(), 2));
    body::setVar("H004", body::printDate());
    body::setVar("H005", body::slashedDate(o.start));
    body::setVar("H006", body::slashedDate(o.last));
    body::setVar("H007", l.facts.name);
    body::setVar("H008", l.facts.userCode);
    body::setVar("H009", qtyText(l.opening, dec));
    body::setVar("H016", amountText(l.openingValue));
    body::setVar("H017", rateText(l.openingValue, l.opening));
    body::setVar("H010", unitName(l.facts, o.unit));
    body::setVar("H011", qtyText(l.openingLots, 0));
    body::setVar("H012", qtyText(l.openingBags, 0));
    body::setVar("H013", qtyText(l.openingExtra, dec));
    body::setVar("H015",
                 l.head == "00000" ? std::string("Consolidated stock") : xb::rtrim(seekText("MASTER", l.head, "MNE")));
    body::setVar("H018", l.openingText);
    body::setVar("HM01", milkText(l.openingMilk[0]));
    body::setVar("HM02", milkText(l.openingMilk[1]));
    // Prints the heading with the H variables above; page number H003 is taken when this runs.
    frame.header();
    Totals t;
    ActivityNames activities;
    const bool k = editionK();
    bool first = true;
    for (const LedgerLine& line : l.lines) {
        lineValues(l, line, first, k, t, activities);
        first = false;
        // Each line's variables are set before any page break, and the line prints after it.
        frame.breakIfFull();
        frame.detail();
    }
    body::setVar("B007", kindsText(t.issueKinds));
    body::setVar("B009", kindQtys(t.issueKinds, dec));
    body::setVar("B008", kindsText(t.receiptKinds));
    body::setVar("B010", kindQtys(t.receiptKinds, dec));
    body::setVar("B111", qtyText(l.opening, dec));
    body::setVar("B113", amountText(l.openingValue));
    body::setVar("B112", rateText(l.openingValue, l.opening));
    body::setVar("B114", qtyText(t.purchQty, dec));
    body::setVar("B116", amountText(t.purchValue));
    body::setVar("B115", rateText(t.purchValue, t.purchQty));
    body::setVar("B117", qtyText(t.recQty, dec));
    body::setVar("B119", amountText(t.recValue));
    body::setVar("B118", rateText(t.recValue, t.recQty));
    body::setVar("B120", qtyText(t.saleQty, dec));
    body::setVar("B122", amountText(t.saleCost));
    body::setVar("B121", rateText(t.saleCost, t.saleQty));
    body::setVar("B123", amountText(t.saleAmount));
    body::setVar("B124", qtyText(t.issQty, dec));
    body::setVar("B126", amountText(t.issValue));
    body::setVar("B125", rateText(t.issValue, t.issQty));
    body::setVar("B127", qtyText(l.closing(), dec));
    body::setVar("B129", amountText(l.closingValue()));
    body::setVar("B128", rateText(l.closingValue(), l.closing()));
    // Builds B001 to B006 from the six excise slots; for example, i = 0 pads "1" to "001" and
    // prefixes "B".
    for (int i = 0; i < 6; ++i)
        body::setVar(xb::padl(std::to_string(i + 1), 3, '0').insert(0, "B"), amountText(t.excise[i]));
    // With no lines, the closing milk figures equal the opening.
    const std::array<double, 2> closingMilk = l.lines.empty() ? l.openingMilk : l.lines.back().milkBalance;
    // BM01 and BM02 take the opening, BM03 to BM10 the kind totals (i = 7 gives the sales solids),
    // and BM11 and BM12 the closing.
    for (int i = 0; i < 12; ++i) {
        const double v = i < 2    ? l.openingMilk[size_t(i)]
                         : i < 10 ? t.milk[size_t(i / 2 - 1)][size_t(i % 2)]
                                  : closingMilk[size_t(i - 10)];
        body::setVar(milkName('B', i + 1), milkText(v));
    }
    body::setVar("B020", amountText(t.higherCess));
    body::setVar("B021", amountText(t.addDuty));
    body::setVar("B130", amountText(t.saleAmount - t.saleCost));
    // Same margin rule as the line's C131, here over all sales of the ledger.
    body::setVar("B131", std::fabs(t.saleCost) < 0.005 ? std::string()
                                                       : MAKESTR((t.saleAmount - t.saleCost) * 100 / t.saleCost, 8, 2));
    frame.footer();
}

std::string dayText(const std::string& ymd) { return xb::dtoc(xb::dateFromDtos(ymd)); }

// The codes of a choice joined by ",", "" for all.
std::string codesText(const std::set<std::string>& codes) {
    // A set iterates in sorted order, so codes are joined sorted, each trimmed of blanks.
    std::string s;
    for (const std::string& c : codes) s += (s.empty() ? "" : ",") + xb::alltrim(c);
    return s;
}

}  // namespace

std::string challanText(const Move& m) {
    // Stock vouchers, and bills dated the same day as their movement, show no challan.
    if (m.kind == 'V' || m.date == m.billDate) return {};
    return " Chln:" +
           xb::alltrim(MAKESTR(seekNumber(m.kind == 'P' ? "PBILLS" : "BILLS", m.doc + m.line, "CHLN"), 8, 0));
}

// The particulars of one built-in ledger line: date, document, party or narration, and godown name
// when godowns were chosen.
std::string builtInText(const LedgerLine& line, bool godowns, bool view) {
    const Move& m = line.move;
    // With MVL00 "G", party names are left out and, unless viewing, the net weight is added.
    const bool noParty = xb::alltrim(rs::MVL00.text()) == "G";
    const Party p = noParty ? Party{} : partyOf(m.party);
    const std::string party = p.name + "," + p.place;
    std::string t = dayText(line.date);
    if (m.kind == 'S') {
        t += " To B.no. " + GETBNO(m.doc) + " " + challanText(m);
        if (!noParty) t += ":" + party;
    } else if (m.kind == 'P') {
        const PurchaseInvoice inv = purchaseInvoice(m.doc);
        t += " By Inv: " + inv.text + " Dt:" + (inv.date.empty() ? std::string() : dayText(inv.date)) + challanText(m);
        if (!noParty) t += " " + party;
    } else if (!xb::alltrim(m.narration).empty()) {
        t += " " + xb::alltrim(m.narration);
    } else {
        t += line.out > 0 ? " To Miscelleneous issues " : " By Miscelleneous receipts";
    }
    if (noParty && !view) t += " NW:" + plainQty(line.netIn + line.netOut);
    // The godown name follows the text cut or padded to 40 columns, looked up in AREA1 under "D"
    // plus the godown code.
    if (godowns && !m.godown.empty()) {
        areas::OpenIfNeeded a("AREA1", "ace1");
        t = xb::padr(xb::left(t, 40), 40) + " " + xb::alltrim(seekText("AREA1", "D" + m.godown, "ANE"));
    }
    return t;
}

// Prints one ledger without a format body: heading, opening line, one line per ledger line with
// page breaks, closing line and totals.
void printBuiltInLedger(const Ledger& l, const LedgerOptions& o) {
    const int dec = l.facts.decimals;
    // MVLX1 "+" chooses the layout with values, whose heading and line section keys differ.
    const bool withValue = xb::alltrim(rs::MVLX1.text()) == "+";
    const char* head = withValue ? "JA5" : "HA5";
    const char* lineKey = withValue ? "jA6" : "hA6";
    // Once the row passes this value, the page is closed with cumulative totals before the next
    // line.
    const int breakAt = builtInBreakRow();
    std::string ledgerName =
        xb::alltrim(l.facts.name) + " (" +
        (l.head == "00000" ? std::string("Consolidated stock") : xb::alltrim(seekText("MASTER", l.head, "MNE"))) + ")";
    std::string chosen = codesText(o.choice.godowns);
    const std::string parties = codesText(o.choice.parties);
    if (!parties.empty()) chosen += (chosen.empty() ? "" : " ") + parties;
    body::setVar(
        "HD1", "Stock Ledger: " + ledgerName + " " + chosen + " w.e.f." + dayText(o.start) + " to  " + dayText(o.last));
    std::string font = "A";
    double row = 0;
    bool abort = false;
    // Each section sets the public HDR to its key, then prints through PHEAD with the shared font,
    // row and abort.
    auto section = [&](const char* key) {
        xb::Var("HDR").setPublic(xb::Value::str(key));
        PHEAD(false, font, 80, row, abort);
    };
    auto text = [&](int col, const std::string& t) {
        xb::printerPos(int(row), col);
        xb::printerOut(t);
    };
    // One line of the layout: particulars, receipts, issues, balance and value (blank: not shown).
    auto put = [&](const std::string& particulars, const std::string& in, const std::string& out,
                   const std::string& balance, const std::string& value) {
        // Particulars are cut to 34 columns in the value layout and 45 in the other.
        body::setVar("P1", xb::left(particulars, withValue ? 34 : 45));
        body::setVar("P3", in);
        body::setVar("P4", out);
        body::setVar("P5", balance);
        body::setVar("P6", value);
        section(lineKey);
    };
    // Quantities are one column narrower when the value column is shown.
    const int numberWidth = withValue ? 10 : 11;
    auto qty = [&](double v) { return MAKESTR(v, numberWidth, dec); };
    // A rule fills the 80-column width on the current row and moves down one row.
    auto rule = [&] {
        text(0, std::string(80, '-'));
        row += 1;
    };
    // The heading section runs before anything else and again after each page break.
    section(head);
    // The opening line is dated the day before the start.
    put(dayText(xb::dateToDtos(xb::dateFromDtos(o.start) - 1)) + " " + l.openingText, "", "", qty(l.opening),
        amountText(l.openingValue));
    double in = 0, out = 0, netIn = 0, netOut = 0;
    // in, out, netIn and netOut sum only the printed lines; the opening is not included.
    for (const LedgerLine& line : l.lines) {
        // A page break prints the totals so far and "Contd.", ejects, raises the page number by
        // one, resets the row and repeats the heading.
        if (row > breakAt) {
            rule();
            put("Cumulative totals:", qty(in), qty(out), "", "");
            text(74, "Contd.");
            xb::eject();
            prs::PG.set(xb::Value::num(prs::PG.number() + 1));
            row = 0;
            section(head);
        }
        in += line.in;
        out += line.out;
        netIn += line.netIn;
        netOut += line.netOut;
        // A zero receipt or issue prints blank instead of a zero.
        put(builtInText(line, !o.choice.godowns.empty(), o.view), blankZero(line.in, dec).empty() ? "" : qty(line.in),
            blankZero(line.out, dec).empty() ? "" : qty(line.out), qty(line.balance), amountText(line.value));
    }
    // Closing balance and value come from the ledger, not from the sums above.
    put(dayText(o.last) + " BALANCE C/F", "", "", qty(l.closing()), amountText(l.closingValue()));
    rule();
    put("Total:", qty(in), qty(out), "", "");
    // A stock kept by the second quantity: the net quantities received and issued.
    if (xb::alltrim(rs::MVL00.text()) == "G" && !o.view) put("NetWt:", qty(netIn), qty(netOut), "", "");
    // A closing rule ends the ledger after the totals.
    rule();
}

// Prints the ledgers kept by setLedgers with their options; when none are kept, nothing is
// printed.
void REPO027() {
    // Opens the areas that line lookups use during printing, only where not already open.
    areas::OpenIfNeeded m("MASTER", "mce"), ph("PBTEMP", "pbbn1"), bh("BTEMP", "bbn1"), g("GODOWN", "gpc");
    const Kept& k = kept();
    body::Frame frame("H003");
    bool first = true;
    for (const Ledger& l : k.ledgers) {
        // Every ledger after the first starts on a new page.
        if (!first) frame.newPage();
        first = false;
        printLedger(frame, l, k.options);
    }
}

namespace {

// Makes REPO027 callable by its name through the procedure table.
const xb::ProcDef kStockLedgerProcDefs[] = {
    {"REPO027", xb::adapt<REPO027>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// Exposes the definitions above as this file's procedure table.
const xb::ProcTable kStockLedgerProcs = kStockLedgerProcDefs;

}  // namespace kx::stock
