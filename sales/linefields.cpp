// The further questions of a sales line by the firm's variant and business, and the order pick of
// a line. The line being typed lives in the line variables of lines.h (line::M...).
#include "sales/linefields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/packing.h"
#include "accounts/stock.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/lines.h"
#include "sales/pickup.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using kit::Step;
using xb::Value;

namespace {

// Rows below are offsets from this one: +2 the gross question, +3 less others or CLR, +4 the
// scheme free units, +5 the shared row of most later questions.
constexpr int kLineRow = 16;  // the line-entry box's first row, as KLINE draws it

// Trims both ends, so padded one-letter codes such as variant and business letters still compare
// equal to "A", "G" or "h".
std::string trimmedLinefields(const xb::Var& v) { return xb::alltrim(v.text()); }

// A figure of the line that cannot be negative, asked at row: kNext with it in v, kAgain after the
// refusal of a negative one, kBack on Esc.
Step askFigure(int row, const std::string& label, const std::string& help, double& v, const char* picture,
               const char* refusal) {
    bool back = false;
    if (!kit::askNumber(row, label, help, v, picture, back)) return kit::kBack;
    // Zero passes; only a negative figure is refused, and kAgain makes the chain ask the same
    // question again.
    if (v < 0) {
        kit::refuse(refusal);
        return kit::kAgain;
    }
    return kit::kNext;
}

// Only an answer that uppercases to exactly "Y" counts; any other key, blank included, is a no.
bool yes(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

// The party's order lines of item dated on or before date, in date and entry order; ours: our
// purchase orders to the supplier.
std::vector<OrderLine> orderRows(std::string_view party, std::string_view item, std::string_view date,
                                 bool ours = false) {
    std::vector<OrderLine> out = orderLines(party, item, date, ours);
    // Dates are dtos text (orderText turns them back with dateFromDtos), so the key date+ref sorts
    // by date and then ref; stable_sort keeps the fetched order for equal keys.
    std::stable_sort(out.begin(), out.end(),
                     [](const OrderLine& a, const OrderLine& b) { return a.date + a.ref < b.date + b.ref; });
    return out;
}

std::string orderNumber(const OrderLine& r) {
    // %.0f prints the number with no decimals: series "SO" with number 15 gives "SO-15".
    char n[24];
    std::snprintf(n, sizeof n, "%.0f", r.number);
    return r.series + "-" + n;
}

std::string orderText(const OrderLine& r) {
    char t[120];
    // One row of the list box (78 columns): number, date, ordered, executed and rate.
    std::snprintf(t, sizeof t, "%-10s %s Ordered:%11.3f Executed:%11.3f Rate:%11.2f", orderNumber(r).c_str(),
                  xb::dtoc(xb::dateFromDtos(r.date)).c_str(), r.ordered, r.executed, r.rate);
    return t;
}

// The line takes the order's rate, discount, goods account with its tax heads and, on a sale, the
// rate unit and the bill its destination.
void lineTakesOrder(const OrderLine& r, bool ours) {
    // Only a sale line can take the "@" variation; our purchase orders keep the order's plain
    // rate.
    const bool variantAt = !ours && trimmedLinefields(rs::MVLX1) == "@";
    // Under "@" the rate moves with the prices of the order line's raw materials.
    line::MBPE.setPublic(Value::num(r.rate + (variantAt ? orderRateVariation(r.ref) : 0), 6));
    line::MBSD.setPublic(Value::num(r.discount, 2));
    // A zero discount clears the base too, so the line never carries a base without a discount.
    line::MBSD1.setPublic(Value::str(r.discount == 0 ? std::string() : r.discountKind));
    // A blank goods account on the order leaves the line's account and tax heads as they were.
    if (!r.goods.empty()) {
        line::MBGC.setPublic(Value::str(r.goods));
        const LineTaxHeads t = lineTaxHeads(r.goods, areas::gstSystem());
        line::MBTC.setPublic(Value::str(t.head));
        line::MBTC1.setPublic(Value::str(t.second));
        line::MBOD.setPublic(Value::str(t.form));
        line::MBIL.setPublic(Value::num(t.formPct, 2));
    }
    // Our purchase orders stop here: rate unit and destination are set only for a sale.
    if (ours) return;
    // The rate unit falls back to "0" when the order gives none, and always under "@".
    line::MERATE.setPublic(Value::str(r.rateUnit.empty() || variantAt ? "0" : r.rateUnit));
    // MD7 is set by name; under "@" or with no destination on the order the bill keeps its own.
    if (!variantAt && !r.destination.empty()) xb::Var{"MD7"}.setPublic(Value::str(r.destination));
}

}  // namespace

// A sale asks pendingSaleOrders; our side reads every order line and looks for one not executed in
// full, so rows with one fully executed and one open give true.
bool openOrderOf(std::string_view party, std::string_view item, std::string_view date, bool ours) {
    if (!ours) return !pendingSaleOrders(party, item, date).empty();
    const std::vector<OrderLine> rows = orderLines(party, item, date, true);
    return std::any_of(rows.begin(), rows.end(), [](const OrderLine& r) { return !r.executedInFull(); });
}

// Lets the user pick one order line of the item and writes its ref back; blank party and date
// default to the bill's party (MBSC) and bill date. True when there is nothing to pick, when the
// user keeps an already chosen order, or after a pick; false only on Esc.
bool ORDER2(std::string_view item, std::string& ref, std::string_view partyArg, std::string_view dateArg,
            bool lineTakes, bool ours) {
    const std::string party = partyArg.empty() ? trimmedLinefields(rs::MBSC) : std::string(partyArg);
    const std::string date = dateArg.empty() ? billDate() : std::string(dateArg);
    const std::vector<OrderLine> rows = orderRows(party, item, date, ours);
    // No orders: true with ref untouched, so callers carry on as after a pick.
    if (rows.empty()) return true;
    const std::string held = xb::alltrim(ref);
    int cur = 0;
    // A held ref found among the rows must be reselected with Y, else it is kept; a reselect
    // starts the cursor on it.
    if (!held.empty()) {
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const OrderLine& r) { return r.ref == ref; });
        if (at != rows.end()) {
            if (!yes("Order no:" + orderNumber(*at) + " already selected,Press <Y> to reselect ")) return true;
            cur = int(at - rows.begin());
        }
    } else if (const std::string text = !ours && xb::Var{"MBON"}.exists() ? xb::alltrim(xb::Var{"MBON"}.text()) : "";
               !text.empty()) {
        // The customer's order number given in the bill text.
        const double wanted = xb::valText(text).n();
        // A text that reads as 0 matches no row, so the cursor stays on the first order.
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&](const OrderLine& r) { return wanted != 0 && r.number == wanted; });
        if (at != rows.end()) cur = int(at - rows.begin());
    }
    std::vector<std::string> texts;
    for (const OrderLine& r : rows) texts.push_back(orderText(r));
    const std::string screen = xb::saveScreen();
    // Restores the saved screen on every way out of the loop below, Esc included.
    struct Restore {
        const std::string& s;
        ~Restore() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s); }
    } restore{screen};
    for (;;) {
        const int key = listBox(ours ? "Select our purchase order no." : "Select sales order for this bill", texts,
                                {xb::K_F9}, cur);
        if (key == xb::K_ESC) return false;
        // F9 hands the highlighted order's ref to TERMD and shows the list again without picking.
        if (key == xb::K_F9) {
            TERMD(rows[size_t(cur)].ref, false);
            continue;
        }
        const OrderLine& r = rows[size_t(cur)];
        // An order executed in full is taken only after Q; any other key goes back to the list.
        if (r.executedInFull() &&
            xb::upper(BWARN(23, std::string(ours ? "Supply" : "Sales") +
                                    " order already executed:Press <Q> to ACCEPT any way")) != "Q")
            continue;
        ref = r.ref;
        // With lineTakes false (the ORDER2 procedure given a party) only the ref is written back.
        if (lineTakes) lineTakesOrder(r, ours);
        return true;
    }
}

namespace linefield {

Step sizeRule() {
    // Asked only for items sizeRuleAsked accepts; GSIZERUL edits the rule padded to one character,
    // and Esc goes back a question.
    if (!sizeRuleAsked(line::MBIC.text())) return kit::kSkip;
    Value rule = Value::str(xb::padr(line::MSIZERULE.text(), 1));
    if (!GSIZERUL(rule, kLineRow, kit::kField + 40)) return kit::kBack;
    line::MSIZERULE.setPublic(Value::str(xb::alltrim(rule.s())));
    return kit::kNext;
}

Step order(bool ours) {
    const std::string item = trimmedLinefields(line::MBIC);
    const bool has = !xb::alltrim(line::MOREC1.text()).empty();
    // A line with no order yet skips the question when screen option 12 is set or the party has no
    // open order for the item on the bill date; a line already holding one is always asked, so it
    // can be changed.
    if (!has && (screenOption(12) != 0 || !openOrderOf(trimmedLinefields(rs::MBSC), item, billDate(), ours)))
        return kit::kSkip;
    std::string ref = line::MOREC1.text();
    if (!ORDER2(item, ref, {}, {}, true, ours)) return kit::kBack;
    line::MOREC1.setPublic(Value::str(ref));
    return kit::kNext;
}

Step kot(bool afterAmount) {
    // Only under variant "A", and asked in one of two places: after the amount in box entry,
    // before it on the scrolling row.
    if (trimmedLinefields(rs::MVL0) != "A" || afterAmount != boxEntry()) return kit::kSkip;
    double k = line::MKOT.number();
    if (k == 0) {
        // A new line goes on the bill's latest KOT, the first KOT on a bill without one.
        for (uint32_t r : billLines()) {
            areas::Keep keep;
            // A tbill that cannot be selected ends the scan with the highest KOT found so far;
            // lines on KOTs 2 and 3 give 3.
            if (!keep.select("tbill")) break;
            xb::dbGoTo(r);
            k = std::max(k, fnum("KOT"));
        }
        if (k == 0) k = 1;
    }
    bool back = false;
    if (!kit::askNumber(kLineRow + 5, "KOT no.", "Enter KOT no. of item", k, "99", back)) return kit::kBack;
    // Whole numbers 1 to 99 only: 0 or 2.5 are refused.
    if (k < 1 || k > 99 || k != std::floor(k)) {
        kit::refuse("Invaild kot no.");
        return kit::kAgain;
    }
    line::MKOT.setPublic(Value::num(k, 0));
    return kit::kNext;
}

bool boxEntry() {
    // Box entry unless the scroll option I_SCRL is "1"; with it, the box is used only while R_FBBN
    // holds a non-empty array.
    if (trimmedLinefields(rs::I_SCRL) != "1") return true;
    // Lines copied from bills of the other side ("@") are gone over in the box.
    const Value& copied = rs::R_FBBN.value();
    return copied.isArray() && !copied.a().items.empty();
}

Step salesman(bool afterAmount) {
    const std::string lx = trimmedLinefields(rs::MVLX);
    // Asked under MVLX "Y" or I_SALM "Y", in the same box or row pass as the KOT.
    if ((lx != "Y" && trimmedLinefields(rs::I_SALM) != "Y") || afterAmount != boxEntry()) return kit::kSkip;
    constexpr int row = kLineRow + 5;
    xb::dispOutAt(row, kit::kLabel, "Salesman");
    WARN(23, "Press <F1> for Sales man list");
    Value v = Value::str(xb::padr(trimmedLinefields(line::MBGQ), 1));
    GetsField f;
    f.row = row;
    f.col = kit::kField;
    f.mode = "X";
    const bool listAsked = getsWithList(v, f);
    // Esc, or a back key on an entry that is not valid, goes back a question.
    if (f.esc || (f.back && !f.valid)) return kit::kBack;
    std::string code = xb::upper(xb::alltrim(v.s()));
    if (listAsked) {
        // The F1 list draws over the whole screen, which is saved and put back; Esc or an empty
        // pick asks again.
        const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
        bool esc = false, listBack = false;
        std::string picked;
        F1("<Select Sales man>", "<ESC>=Exit", "a", picked, esc, listBack, code);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
        if (esc || xb::alltrim(picked).empty()) return kit::kAgain;
        code = xb::upper(xb::alltrim(picked));
    }
    // Under MVLX "k" a blank code becomes "0"; "0" and blank need no lookup.
    if (code.empty() && lx == "k") code = "0";
    if (!code.empty() && code != "0") {
        areas::Keep keep;
        const bool known =
            keep.select("sysfirm") && (xb::dbSetOrder(1), xb::dbSeek(Value::str(xb::padr("a" + code, 2)), 0));
        if (!known) {
            kit::refuse("Not a valid sales man code:" + code);
            return kit::kAgain;
        }
    }
    line::MBGQ.setPublic(Value::str(code));
    xb::dispOutAt(row, kit::kField, xb::padr(code, 5));
    return kit::kNext;
}

namespace {

bool production() { return trimmedLinefields(rs::MVL0) == "G"; }
// A dairy's line of a formula-priced item (milk by fats and CLR).
bool milkLine() {
    return trimmedLinefields(rs::MFCODE) == "9" &&
           xb::alltrim(productField(trimmedLinefields(line::MBIC), "PBASE1")) == "0";
}
bool byDays() { return trimmedLinefields(rs::MFCODE) == "h"; }

}  // namespace

namespace {

// Sets the goods account, its four tax heads and both milk rates together, for the restore and the
// last-purchase paths of lastPurchaseDefaults alike.
void takeLineGoods(const std::string& goods, const LineTaxHeads& t, double clrRate, double fatRate) {
    line::MBGC.setPublic(Value::str(goods));
    line::MBTC.setPublic(Value::str(t.head));
    line::MBTC1.setPublic(Value::str(t.second));
    line::MBOD.setPublic(Value::str(t.form));
    line::MBIL.setPublic(Value::num(t.formPct, 2));
    line::MCLRRATE.setPublic(Value::num(clrRate, 4));
    line::MFATRATE.setPublic(Value::num(fatRate, 4));
}

}  // namespace

// On a fresh line outside GST, for a production item of type "1" or a milk line, takes the goods
// account and CLR and fat rates from the item's latest purchase line. own saves the line's values
// the first time; when a later pass no longer fits, they are put back once and own.kept cleared.
// It asks nothing, so it returns kSkip.
Step lastPurchaseDefaults(bool fresh, LineOwnDefaults& own) {
    if (!fresh || areas::gstSystem() || !((production() && trimmedLinefields(line::MPTYPE) == "1") || milkLine())) {
        if (own.kept) {
            takeLineGoods(own.goods, {own.head, own.second, own.form, own.formPct}, own.clrRate, own.fatRate);
            own.kept = false;
        }
        return kit::kSkip;
    }
    const std::string item = xb::padr(trimmedLinefields(line::MBIC), 5), until = billDate();
    std::string goods;
    double clrRate = 0, fatRate = 0;
    bool found = false;
    {
        areas::Keep keep;
        // Opens PBILLS with the pbic1 index only when it is not open already.
        areas::OpenIfNeeded p("PBILLS", "pbic1");
        if (!keep.select("PBILLS")) return kit::kSkip;
        SETORDER("BIC+BDE");
        // The item's lines in date order (every line when the index is not open): the latest
        // dated up to the bill date, the later entered on one date.
        const bool indexed = xb::upper(xb::indexKey()).rfind("BIC+BDE", 0) == 0;
        if (indexed)
            xb::dbSeek(Value::str(item), 1);
        else
            xb::dbGoTop();
        std::string best;
        for (; !xb::eof() && (!indexed || ftext("BIC") == item); xb::dbSkip()) {
            const std::string date = ftextTrim("BDE");
            // A blank bill date sets no upper limit; date < best drops older lines while an equal
            // date replaces, so of lines dated d1, d2, d2 the last entered d2 wins.
            if (xb::deleted() || ftext("BIC") != item || (!until.empty() && date > until) || date < best) continue;
            best = date;
            goods = ftextTrim("BGC");
            clrRate = fnum("CLRRATE");
            fatRate = fnum("FATRATE");
            found = true;
        }
    }
    if (!found) return kit::kSkip;
    // The line's own values are saved only before the first overwrite, so repeat passes keep the
    // originals.
    if (!own.kept) {
        own = {true,
               trimmedLinefields(line::MBGC),
               trimmedLinefields(line::MBTC),
               trimmedLinefields(line::MBTC1),
               trimmedLinefields(line::MBOD),
               line::MBIL.number(),
               line::MCLRRATE.number(),
               line::MFATRATE.number()};
    }
    // A purchase line with no goods account changes only the two rates; tax heads are looked up
    // with the GST flag false, matching the non-GST guard above.
    if (goods.empty()) {
        line::MCLRRATE.setPublic(Value::num(clrRate, 4));
        line::MFATRATE.setPublic(Value::num(fatRate, 4));
    } else {
        takeLineGoods(goods, lineTaxHeads(goods, false), clrRate, fatRate);
    }
    return kit::kSkip;
}

Step gross() {
    // One question with three meanings: gross quantity in production, fat units for milk, days for
    // business "h"; production wins over milk, milk over days.
    const bool prod = production(), milk = milkLine(), days = byDays();
    if (!prod && !milk && !days) return kit::kSkip;
    double g = std::fabs(line::MBQY1.number());
    // Days default to 1 when blank; the other meanings start from the stored figure's size.
    if (days && g == 0) g = 1;
    std::string help = "Enter no. of days";
    const char* picture = "999";
    const char* label = "Days";
    if (prod) {
        help = "Enter gross quantity in " + xb::alltrim(itemFacts(trimmedLinefields(line::MBIC)).unit);
        picture = "99999999.999";
        label = "Gross qty";
    } else if (milk) {
        help = "Enter fat units";
        picture = "99999999.999";
        label = "Fat units";
    }
    if (Step s = askFigure(kLineRow + 2, label, help, g, picture, "Invalid quantity "); s != kit::kNext) return s;
    line::MBQY1.setPublic(Value::num(g, 3));
    return kit::kNext;
}

Step lessOrClr() {
    const bool prod = production(), milk = milkLine();
    if ((!prod && !milk) || !boxEntry()) return kit::kSkip;
    double v = std::fabs(line::MBQY2.number());
    const std::string help =
        prod ? "Less others  from gross quantity in " + xb::alltrim(itemFacts(trimmedLinefields(line::MBIC)).unit)
             : std::string("Enter Corrected Lactometer Reading (CLR)");
    if (Step s = askFigure(kLineRow + 3, prod ? "Less others" : "CLR", help, v, "99999999.999", "Invalid quantity ");
        s != kit::kNext)
        return s;
    // Less others may not exceed gross: gross 100 with less 120 is refused.
    if (prod && v > line::MBQY1.number()) {
        kit::refuse("Gross qty cannot be less than net qty");
        return kit::kAgain;
    }
    line::MBQY2.setPublic(Value::num(v, 3));
    return kit::kNext;
}

// A zero quantity on a production line becomes gross less others, floored at 0: gross 100, less 8
// gives 92; a nonzero q or another variant passes through.
double productionQuantity(double q) {
    if (!production() || q != 0) return q;
    return std::max(0.0, line::MBQY1.number() - line::MBQY2.number());
}

// Empty when fine; refuses only when a nonzero gross is smaller in size than q: gross 50 with q
// -60 refuses, gross 0 never does.
std::string grossRefusal(double q) {
    if (!production()) return {};
    const double g = line::MBQY1.number();
    return g != 0 && std::fabs(g) < std::fabs(q) ? "Gross qty cannot be less than net qty" : std::string();
}

void milkRate() {
    if (!milkLine()) return;
    // The price comes from the item, the absolute quantity, fat units (MBQY1), CLR (MBQY2) and the
    // CLR rate; a zero rate leaves the line's rate and fat rate untouched.
    const MilkPrice p = milkPrice(trimmedLinefields(line::MBIC), std::fabs(line::MBQY.number()), line::MBQY1.number(),
                                  line::MBQY2.number(), line::MCLRRATE.number());
    if (p.rate == 0) return;
    line::MBPE.setPublic(Value::num(p.rate, 6));
    line::MFATRATE.setPublic(Value::num(p.fatRate, 4));
}

namespace {

// One of the free quantities of a line, where the firm gives free goods (PFREE "1").
Step freeQuantity(const xb::Var& v, int row, const char* help) {
    // Asked only where the firm gives free goods (PFREE "1") and only in box entry.
    if (trimmedLinefields(rs::PFREE) != "1" || !boxEntry()) return kit::kSkip;
    double q = v.number();
    if (Step s = askFigure(row, "Free units", help, q, "9999.9", "Invalid quantity "); s != kit::kNext) return s;
    v.setPublic(Value::num(q, 1));
    return kit::kNext;
}

}  // namespace

Step freeScheme() { return freeQuantity(line::MFREE, kLineRow + 4, "Enter free units of item for scheme purpose"); }
Step freeReplacement() {
    return freeQuantity(line::MFREE1, kLineRow + 5, "Enter free units of item for replacement purpose");
}

NextPlace nextPlace() {
    // The scrolling row always goes back to the grid; screen option 24 at 1 or 2 moves to a new
    // entry and at 9 to the grid without asking, and Esc on the question also goes to the grid.
    if (!boxEntry()) return NextPlace::kGrid;
    const double o = screenOption(24);
    if (o == 1 || o == 2) return NextPlace::kNewEntry;
    if (o == 9) return NextPlace::kGrid;
    std::string choice = "0";
    bool back = false;
    if (!kit::askOption(kLineRow + 5, "Next", "Pick up option to move curser for next entry, &e= To select",
                        {"New Entry", "This Item", "Next Item"}, choice, back))
        return NextPlace::kGrid;
    return choice == "1" ? NextPlace::kThisItem : choice == "2" ? NextPlace::kNextItem : NextPlace::kNewEntry;
}

Step particularsText(const xb::Var& v, int option, int width, std::string_view label) {
    // Screen option 1 or 2 under the given option number hides the question.
    if (const double o = screenOption(option); o == 1 || o == 2) return kit::kSkip;
    std::string text = xb::rtrim(v.text());
    bool back = false;
    if (!kit::askText(kLineRow + 5, label, "Enter other particulars of item", text, width, back)) return kit::kBack;
    // Leading blanks stay: bag counts, sizes, weights and a stay's dates stand at fixed places.
    v.setPublic(Value::str(xb::rtrim(text)));
    return kit::kNext;
}

Step otherParticulars() {
    // Kept under I_PART "Y", MVLX "G" or MVLX1 "D", and asked only in box entry, thirty wide under
    // option 20.
    const bool kept = trimmedLinefields(rs::I_PART) == "Y" || trimmedLinefields(rs::MVLX) == "G" ||
                      trimmedLinefields(rs::MVLX1) == "D";
    if (!kept || !boxEntry()) return kit::kSkip;
    return particularsText(line::MBBH1, 20, 30, "Other part.");
}

Step supplier() {
    // In automobile sales (business "g") series type "2" is the workshop job card.
    if (trimmedLinefields(rs::MSALER) != "2" || trimmedLinefields(rs::MVL0) == "A" ||
        trimmedLinefields(rs::MFCODE) == "g" || !boxEntry())
        return kit::kSkip;
    std::string code = trimmedLinefields(line::MSUPL);
    if (Step s =
            kit::askCode(kLineRow + 5, "Supplier", "Enter Supplier code  or  search letters", "master", "1", code, 5);
        s != kit::kNext)
        return s;
    code = xb::upper(xb::alltrim(code));
    // Cash in hand is refused by its code before the master is searched.
    if (code == "ACASH") {
        kit::refuse("Cash in hand can't be a supplier");
        return kit::kAgain;
    }
    if (!partyFacts(code).found) {
        kit::refuse("Such account not exists " + code);
        return kit::kAgain;
    }
    line::MSUPL.setPublic(Value::str(code));
    return kit::kNext;
}

Step exciseRate() {
    const bool businessA = trimmedLinefields(rs::MFCODE) == "a";
    // Business "a", or series type "3" with PMANF "0", in box entry; business "a" gets five
    // decimals in the picture.
    if ((!businessA && !(trimmedLinefields(rs::MSALER) == "3" && trimmedLinefields(rs::PMANF) == "0")) || !boxEntry())
        return kit::kSkip;
    double r = line::MEPRATE.number();
    if (Step s = askFigure(kLineRow + 5, "Excise rate", "Enter excise rate of item", r,
                           businessA ? "99999.99999" : "99999.99", "Invalid rate");
        s != kit::kNext)
        return s;
    line::MEPRATE.setPublic(Value::num(r, 5));
    return kit::kNext;
}

Step costPrice() {
    if (trimmedLinefields(rs::MVLX1) != "%") return kit::kSkip;
    const ItemFacts it = itemFacts(trimmedLinefields(line::MBIC));
    // Starts from the item's prices[3], the figure the master update below writes to field IPE2.
    double c = it.prices[3];
    if (Step s =
            askFigure(kLineRow + 5, "Cost price", "Enter Cost price of unit qty", c, "99999999.99", " Invalid Rate");
        s != kit::kNext)
        return s;
    // The master is updated only on a change, when mayChangeMasterPrices allows and the user
    // answers Y, with the product record locked for the write.
    if (c != it.prices[3] && mayChangeMasterPrices() && yes("Cost price changed :<Y>=if you wish to update master")) {
        areas::Keep keep;
        if (keep.select("product")) {
            xb::dbGoTo(it.rec);
            RECLOCK();
            xb::fieldPut("IPE2", Value::num(c, 4));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    return kit::kNext;
}

Step extraUnit() {
    const std::string unit = xb::alltrim(productField(trimmedLinefields(line::MBIC), "EXTU"));
    // Items with no extra unit in EXTU skip the question.
    if (unit.empty()) return kit::kSkip;
    double q = std::fabs(line::MEXQT.number());
    if (Step s =
            askFigure(kLineRow + 5, "Extra unit", "Enter qty in extra unit ", q, "99999999.999", "Invalid quantity ");
        s != kit::kNext)
        return s;
    // The extra-unit quantity goes with the quantity's sign (a return or a purchase line).
    line::MEXQT.setPublic(Value::num(line::MBQY.number() < 0 ? -q : q, 3));
    return kit::kNext;
}

Step netAmount(std::string_view help) {
    const double q = std::fabs(line::MBQY.number());
    // Asked only when the rate is zero and the quantity nonzero; the amount becomes the rate, so
    // 250 for quantity 4 gives 62.5.
    if (line::MBPE.number() != 0 || q <= 0) return kit::kSkip;
    double a = 0;
    bool back = false;
    if (!kit::askNumber(kLineRow + 5, "Net amount", help, a, "9999999999.99", back)) return kit::kBack;
    if (a < 0) {
        kit::refuse(" Invalid amount");
        return kit::kAgain;
    }
    // A zero amount needs screen option 68 or a Y.
    if (a == 0 && screenOption(68) == 0 && !yes("Zero amount,accept anyway")) return kit::kAgain;
    line::MBPE.setPublic(Value::num(areas::round(a / q, 6), 6));
    return kit::kNext;
}

Step packing(bool fresh) {
    // Only for business "F"; a fresh line under MVLX1 "s" with blank packing gets the next serial.
    if (trimmedLinefields(rs::MFCODE) != "F") return kit::kSkip;
    std::string text = line::MBBH3.text();
    if (fresh && trimmedLinefields(rs::MVLX1) == "s" && xb::alltrim(text).empty()) {
        // The next serial of the bill's lines.
        int high = 0;
        for (uint32_t r : billLines()) {
            areas::Keep keep;
            if (!keep.select("tbill")) break;
            xb::dbGoTo(r);
            high = std::max(high, int(xb::valText(ftextTrim("BBH3")).n()));
        }
        // Capped at 999 to fit the three-wide field: highest 7 gives "8", highest 999 stays "999".
        text = std::to_string(std::min(high + 1, 999));
    }
    // The scrolling row asks no packing: a new line keeps the serial it is given.
    if (!boxEntry()) {
        line::MBBH3.setPublic(Value::str(xb::alltrim(text)));
        return kit::kSkip;
    }
    bool back = false;
    if (!kit::askText(kLineRow + 5, "Packing", "Enter sno or other particulars of packing etc.", text, 3, back))
        return kit::kBack;
    line::MBBH3.setPublic(Value::str(xb::alltrim(text)));
    return kit::kNext;
}

}  // namespace linefield

namespace {

// ORDER2(item, @ref [, party, date]): the order reference written back; .F. on Esc.
Value order2Proc(xb::Args& a) {
    // Argument 1 is the ref written back; a blank party (argument 2) lets the line take the order,
    // a given party only returns the ref.
    std::string ref = a.text(1);
    const bool ok = ORDER2(a.text(0), ref, a.text(2), a.text(3), a.text(2).empty());
    a[1] = Value::str(ref);
    return Value::logic(ok);
}

const xb::ProcDef kLineFieldProcDefs[] = {
    {"ORDER2", order2Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLineFieldProcs = kLineFieldProcDefs;

}  // namespace kx
