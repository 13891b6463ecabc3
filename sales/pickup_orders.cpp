// Orders taken into a sales bill: the party's order picked from the bill text (ORDER), a party found
// among the quotations by item (ORDER4), an order's terms (TERMD), the raw-material formula and
// schedule of an order line (RAWPRG), and the supplier's invoice number of a purchase (INVNO).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "accounts/packing.h"
#include "accounts/stock.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales/pickup.h"
#include "sales/purchase.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The top row of the edit boxes of INVNO, FCHALL01 and editRawRow, and the row on which ORDER4
// asks its item.
constexpr int kBoxRow = 5;  // the first row of the boxes of this file

// Formats v with dec decimals, as printf "%.*f" does; for example fixed(99.5, 2) gives "99.50".
// The refusal texts use it so that totals show with 2 or 3 decimals.
std::string fixed(double v, int dec) {
    char t[48];
    std::snprintf(t, sizeof t, "%.*f", dec, v);
    return t;
}

// Puts the screen back when the routine is left.
struct OrdersScreenBack {
    // The whole screen is taken when the guard is made and written back by the destructor on every
    // return, Esc included, so list and edit boxes leave nothing behind.
    std::string saved = xb::saveScreen();
    ~OrdersScreenBack() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved); }
};

// Client variant MVLX1 "@", with spaces trimmed, doubles the terms lines and brings raw-material
// rate variation to the order lines.
bool variantAt() { return xb::alltrim(rs::MVLX1.text()) == "@"; }

// Gives one list row per order line: series-number, date, item code, item name cut to 20, the
// quantity left (ordered - executed, 3 decimals) and the rate. snprintf cuts a row at 119
// characters.
std::string orderLineText(const OrderLine& r) {
    char t[120];
    std::snprintf(t, sizeof t, "%s-%-6.0f %s %-5s %-20.20s Left:%11.3f Rate:%11.2f", r.series.c_str(), r.number,
                  xb::dtoc(xb::dateFromDtos(r.date)).c_str(), r.item.c_str(), itemFacts(r.item).name.c_str(),
                  r.ordered - r.executed, r.rate);
    return t;
}

}  // namespace

// The default (no name, factor 1) stands when the item has no unit, the code book cannot be
// selected, or there is no row "9" + letter or that row is deleted. For example, unit "KGS" is
// sought as "9K".
OrderUnit orderUnit(const std::string& item) {
    OrderUnit u;
    const std::string unit = xb::alltrim(itemFacts(item).unit);
    if (unit.empty()) return u;
    areas::Keep keep;
    areas::OpenIfNeeded f("SYSFIRM", "sysfirm");
    if (!keep.select("SYSFIRM")) return u;
    // Order 1 lets the seek look up the code-book key.
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("9" + xb::left(unit, 1)), 0) || xb::deleted()) return u;
    u.name = ftextTrim("VV");
    // The factor is kept as text in the code book.
    if (const double f1 = std::atof(xb::alltrim(ftext("VV1")).c_str()); f1 != 0) u.factor = f1;
    return u;
}

bool pickRows(std::string_view title, const std::vector<std::string>& texts, bool allowAll,
              std::vector<size_t>& picked) {
    // Marks live across redraws of the list and end with the call.
    std::vector<bool> marked(texts.size(), false);
    int cur = 0;
    for (;;) {
        std::vector<std::string> shown;
        // Each redraw puts "* " before a marked row and two spaces before the others, so the rows
        // stay aligned.
        for (size_t i = 0; i < texts.size(); ++i) shown.push_back((marked[i] ? "* " : "  ") + texts[i]);
        const int key = listBox(title, shown, {'G', 'g', 'A', 'a'}, cur);
        if (key == xb::K_ESC) return false;
        if (key == xb::K_ENTER) {
            // On an empty list Enter marks nothing; at the last row the bar stays where it is and
            // does not wrap.
            if (!texts.empty()) marked[size_t(cur)] = !marked[size_t(cur)];
            if (cur + 1 < int(texts.size())) ++cur;
            continue;
        }
        // picked holds only the result of this key, never rows from an earlier call.
        picked.clear();
        if (key == 'A' || key == 'a') {
            if (!allowAll) {
                // The refusal keeps the marks and goes back to the list.
                BWARN(23, "All opton not supported");
                continue;
            }
            // Every row is taken in list order; the result is false only for an empty list.
            for (size_t i = 0; i < texts.size(); ++i) picked.push_back(i);
            return !picked.empty();
        }
        for (size_t i = 0; i < texts.size(); ++i)
            if (marked[i]) picked.push_back(i);
        // Indices come out in list order, whatever order they were marked in. With G and no mark,
        // the bar's row is taken: 5 rows, none marked, bar on row 2 → picked {2}.
        if (picked.empty() && !texts.empty()) picked.push_back(size_t(cur));
        return !picked.empty();
    }
}

bool ORDER() {
    const std::string party = xb::alltrim(rs::MBSC.text());
    // Order lines of the bill's party dated on or before the bill date.
    std::vector<OrderLine> rows = orderLines(party, "", billDate());
    // Keys are the dtos date text followed by the ref, so the sort is chronological and keeps an
    // order's lines together; equal keys keep the order orderLines gave.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OrderLine& a, const OrderLine& b) { return a.date + a.ref < b.date + b.ref; });
    if (rows.empty()) {
        BWARN(23, "No entry found:");
        return false;
    }
    std::vector<std::string> texts;
    for (const OrderLine& r : rows) texts.push_back(orderLineText(r));
    std::vector<size_t> picked;
    {
        // The inner block puts the screen back before the warnings and the line making below.
        OrdersScreenBack back;
        if (!pickRows("Select sales order for this bill", texts, true, picked)) return false;
    }
    // The lines of the first picked line's order; a line of another order ends the taking.
    std::vector<OrderLine> taken;
    // The first 8 characters of ref are the order entry. Example: picked refs A0000001001,
    // A0000001002, B0000002001, A0000001003 take only the first two; the A line after the B line
    // is never reached.
    const std::string entry = xb::left(rows[picked.front()].ref, 8);
    for (size_t i : picked) {
        if (xb::left(rows[i].ref, 8) != entry) break;
        // A line counts as open only when more than 0.0000005 is left, so rounding dust reads as
        // executed; a spent picked line is skipped without ending the taking.
        if (rows[i].ordered - rows[i].executed > 0.0000005) taken.push_back(rows[i]);
    }
    if (taken.empty()) {
        BWARN(23, "Order already executed");
        return false;
    }
    // The old work lines are removed only once something is sure to be taken; on both refusals
    // above they stay.
    for (uint32_t r : billLines()) dropLine(r);
    // The terms give the bill text (the customer's reference) and the payment condition.
    if (const std::string ref = readLongText(entry + "01"); !xb::alltrim(ref).empty())
        rs::MBON.setPublic(Value::str(xb::rtrim(xb::left(ref, 60))));
    if (const std::string pay = readLongText(entry + "03"); !xb::alltrim(pay).empty())
        xb::Var{"MD10"}.setPublic(Value::str(xb::rtrim(xb::left(pay, 80))));
    // Under MVLX "L" the order's rate is per order unit and is multiplied by that unit's factor.
    const bool perUnit = xb::alltrim(rs::MVLX.text()) == "L";
    bool added = false;
    for (const OrderLine& r : taken) {
        // The variation is found before the line is added, because orderRateVariation may open the
        // formula editor on the screen.
        const double variation = variantAt() ? orderRateVariation(r.ref) : 0;
        // Each line takes the quantity left, with ref stored under OREC1; added turns true if any
        // line was added.
        added |= addPickedLine(r.item, r.ordered - r.executed, "OREC1", r.ref, [&](const ItemFacts&) {
            // Example: rate 50, factor 12 and variation 1.25 give 50 × 12 + 1.25 = 601.25, kept
            // with 6 decimals.
            line::MBPE.setPublic(Value::num((perUnit ? r.rate * orderUnit(r.item).factor : r.rate) + variation, 6));
            pickedLineGoods(r.goods);
            line::MBSD.setPublic(Value::num(r.discount, 2));
            // A discount kind is carried only with a non-zero discount.
            line::MBSD1.setPublic(Value::str(r.discount == 0 ? std::string() : r.discountKind));
            line::MBQY1.setPublic(Value::num(r.days, 3));
        });
    }
    return added;
}

bool ORDER4(std::string& party) {
    std::string item;
    for (;;) {
        // Back leaves ORDER4; any step other than Next asks again, and an unknown item is refused
        // and asked again.
        const kit::Step s =
            kit::askCode(kBoxRow, "Item", "Enter item code or search letters", "product", "5", item, 5, "X");
        if (s == kit::kBack) return false;
        if (s != kit::kNext) continue;
        if (itemFacts(item).found) break;
        kit::refuse("Such item not exists");
    }
    struct Quote {
        std::string party, text;
    };
    std::vector<Quote> quotes;
    {
        areas::Keep keep;
        areas::OpenIfNeeded o("ORDER2", "ood2");
        if (keep.select("ORDER2")) {
            // The code is padded to 5 to match the untrimmed OPC field.
            const std::string code = xb::padr(xb::alltrim(item), 5);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                // The quotations are scanned in table order, skipping deleted rows, other items
                // and rows whose OEN is all zeros.
                if (xb::deleted() || ftext("OPC") != code || ftext("OEN") == "00000000") continue;
                char t[120];
                std::snprintf(t, sizeof t, "%s-%-6.0f %s %-5s %-30.30s Rate:%11.2f", ftextTrim("VTYPE").c_str(),
                              fnum("VNO"), xb::dtoc(xb::dateFromDtos(ftextTrim("OOD"))).c_str(),
                              ftextTrim("OBC").c_str(), partyFacts(ftextTrim("OBC")).name.c_str(), fnum("OPE"));
                // The party is kept beside its text so that the chosen row index leads back to it.
                quotes.push_back({ftextTrim("OBC"), t});
            }
        }
    }
    if (quotes.empty()) {
        BWARN(23, "No entry found:");
        return false;
    }
    std::vector<std::string> texts;
    for (const Quote& q : quotes) texts.push_back(q.text);
    OrdersScreenBack back;
    int cur = 0;
    // With no extra keys the list ends on Enter or Esc; cur is left on the row chosen.
    if (listBox("Quotations of item " + itemFacts(item).name, texts, {}, cur) == xb::K_ESC) return false;
    party = quotes[size_t(cur)].party;
    return true;
}

double orderRateVariation(const std::string& ref) {
    // A line without formula rows gives 0 and opens no editor.
    if (rawRows("rawfile", ref, "A").empty()) return 0;
    double variation = 0;
    // With ordered 0, which kind "A" does not use: F3 gives the sum of the rows as written; on Esc
    // nothing is written and the stored rows are summed.
    if (!RAWPRG(ref, "rawfile", "A", 0, variation))
        for (const RawRow& r : rawRows("rawfile", ref, "A")) variation += rawRowVariation(r);
    return variation;
}

// --- terms -------------------------------------------------------------------------------------------

bool TERMD(std::string_view order, bool edit) {
    // The entry is cut or padded to 8 so that the keys are always entry + two digits; a blank
    // entry returns false and shows nothing.
    const std::string entry = xb::padr(xb::left(std::string(order), 8), 8);
    if (xb::alltrim(entry).empty()) return false;
    const int count = variantAt() ? 24 : 12;
    static const char* const kLabels[] = {"Reference",     "Delivery",   "Payment",      "Validity",
                                          "Other charges", "References", "Confirmation", "Road permit",
                                          "Despatch",      "Insurance",  "Freight",      "Remarks"};
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        char code[12];
        std::snprintf(code, sizeof code, "%02d", i);
        // Each key is the entry + "01".."24", for example "A0000001" + "07"; the text is cut to 60
        // and trailing spaces are trimmed.
        lines.push_back(xb::rtrim(xb::left(readLongText(entry + code), 60)));
    }
    OrdersScreenBack back;
    const auto label = [](int i) { return i < 12 ? std::string(kLabels[i]) : "Line " + std::to_string(i + 1); };
    // Draws a page of up to 17 lines from `from`, on rows 5-21 inside the box. With 24 lines the
    // pages are 0-16 and 17-23.
    const auto draw = [&](int from) {
        xb::clearArea(3, 0, 22, 79);
        xb::dispOutAt(3, 1, "Terms & conditions");
        BOX(4, 0, 22, 79, "N", "N");
        for (int i = from; i < std::min(count, from + 17); ++i)
            xb::dispOutAt(5 + i - from, 1, xb::padr(label(i), 14) + " " + xb::padr(lines[size_t(i)], 60));
    };
    if (!edit) {
        // In view mode each page waits for a key, and Esc stops early; viewing always returns
        // true.
        for (int from = 0; from < count; from += 17) {
            draw(from);
            if (BWARN(23, "Press any key to see detail") == "\x1b") break;
        }
        return true;
    }
    std::vector<kit::Question> qs;
    for (int i = 0; i < count; ++i)
        qs.push_back([&, i] {
            // The question at the top of a page draws that page first.
            if (i % 17 == 0) draw(i);
            bool b = false;
            std::string t = lines[size_t(i)];
            if (!kit::askText(5 + i % 17, label(i), "Enter terms & conditions", t, 60, b)) return kit::kBack;
            lines[size_t(i)] = xb::rtrim(t);
            return kit::kNext;
        });
    // Unless the chain ends with Next, nothing is written and the stored terms stay.
    if (kit::runChain(qs) != kit::kNext) return false;
    // Every line is written, blank ones too, so a cleared line replaces its old text.
    for (int i = 1; i <= count; ++i) {
        char code[12];
        std::snprintf(code, sizeof code, "%02d", i);
        writeLongText(entry + code, lines[size_t(i - 1)]);
    }
    return true;
}

// --- raw materials and schedule ------------------------------------------------------------------------

double rawRowVariation(const RawRow& r) {
    // A zero current price gives no variation, whatever the price. Example: current 120, price
    // 100, composition 40, per rupee 0.5 → 20 × 0.4 × 0.5 = 4.00. Scaling by 100 around std::round
    // rounds to 2 decimals, halves away from zero.
    if (r.current == 0) return 0;
    return std::round((r.current - r.price) * r.composition / 100 * r.perRupee * 100) / 100;
}

std::string compositionRefusal(const std::vector<RawRow>& rows) {
    double total = 0;
    for (const RawRow& r : rows) total += r.composition;
    // The 0.005 tolerance lets 33.33 + 33.33 + 33.34 stand as 100; a total of 99.5 gives "…99.50",
    // and an empty list (total 0) is refused.
    if (std::fabs(total - 100) < 0.005) return {};
    return "Invalid total composion " + fixed(total, 2);
}

std::string scheduleRefusal(const std::vector<RawRow>& rows, double ordered) {
    double total = 0;
    for (const RawRow& r : rows) total += r.part;
    // Example: parts 40 + 60 against 100 ordered stand; 40 + 50 give "Invalid qty scheduling of
    // order, 90.000 of 100.000".
    if (std::fabs(total - ordered) < 0.0005) return {};
    return "Invalid qty scheduling of order, " + fixed(total, 3) + " of " + fixed(ordered, 3);
}

namespace {

// Opens the firm's rawfile for the life of the guard where no area holds it.
struct RawTable {
    // Engaged only for "rawfile" (opened as RAWFILE with order oen5); any other alias must already
    // be open, and the guard then does nothing.
    std::optional<areas::OpenIfNeeded> open;
    explicit RawTable(std::string_view alias) {
        if (alias == "rawfile") open.emplace("RAWFILE", "oen5");
    }
};

// Reads the current record. Schedule rows reuse PPD, CPD, IIN and PPR, which formula rows use for
// the price date, current date, name and price.
RawRow rowHere(std::string_view kind) {
    RawRow r;
    if (kind == "B") {
        r.processDate = ftextTrim("PPD");
        r.despatchDate = ftextTrim("CPD");
        r.penaltyDate = xb::alltrim(xb::left(ftext("IIN"), 8));
        r.part = fnum("PPR");
        return r;
    }
    r.item = ftextTrim("IIC");
    r.name = ftextRtrim("IIN");
    r.composition = fnum("RAWC");
    r.price = fnum("PPR");
    r.priceDate = ftextTrim("PPD");
    r.perRupee = fnum("NVAR");
    r.current = fnum("CPR");
    r.currentDate = ftextTrim("CPD");
    return r;
}

// ref arrives padded to 11. A schedule row writes only its four fields, so a reused record keeps
// the other fields it held.
void putRow(const RawRow& r, std::string_view ref, std::string_view kind) {
    xb::fieldPut("OEN", Value::str(std::string(ref)));
    xb::fieldPut("ACT", Value::str(std::string(kind)));
    if (kind == "B") {
        xb::fieldPut("PPD", Value::str(r.processDate));
        xb::fieldPut("CPD", Value::str(r.despatchDate));
        xb::fieldPut("IIN", Value::str(r.penaltyDate));
        xb::fieldPut("PPR", Value::num(r.part, 4));
        return;
    }
    xb::fieldPut("IIC", Value::str(r.item));
    xb::fieldPut("IIN", Value::str(r.name));
    xb::fieldPut("RAWC", Value::num(r.composition, 2));
    xb::fieldPut("PPR", Value::num(r.price, 4));
    xb::fieldPut("PPD", Value::str(r.priceDate));
    xb::fieldPut("NVAR", Value::num(r.perRupee, 4));
    xb::fieldPut("CPR", Value::num(r.current, 4));
    xb::fieldPut("CPD", Value::str(r.currentDate));
    // NETVAR stores the variation as it stands at the time of writing.
    xb::fieldPut("NETVAR", Value::num(rawRowVariation(r), 2));
}

}  // namespace

// The rows of ref and kind in the table replaced by rows: the firm table under its table lock, its
// old rows freed (key of zeros, deleted) and reused; the work table directly.
void writeRawRows(std::string_view alias, std::string_view ref, std::string_view kind,
                  const std::vector<RawRow>& rows) {
    areas::Keep keep;
    // The rawfile is opened if needed for this call only; a work table must already be open.
    const RawTable table(alias);
    if (!keep.select(alias)) return;
    const bool shared = alias == "rawfile";
    const std::string key = xb::padr(std::string(ref), 11);
    // Order 0 walks the records in natural order, so every row is seen.
    xb::dbSetOrder(0);
    // The firm table stays locked from the scan through to the commit.
    if (shared) FILELOCK();
    std::vector<uint32_t> free;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("OEN") != key || ftextTrim("ACT") != kind) continue;
        // The key is zeroed before the delete so that the freed record matches no order line even
        // where deleted records are read; its number is kept for reuse.
        xb::fieldPut("OEN", Value::str("00000000000"));
        xb::dbDelete();
        free.push_back(xb::recNo());
    }
    for (const RawRow& r : rows) {
        // Freed records are reused last first and recalled, and new ones appended only when none
        // are left. 3 old rows and 2 new: 2 reused, 1 left deleted. 3 old and 5 new: 3 reused, 2
        // appended.
        if (!free.empty()) {
            xb::dbGoTo(free.back());
            free.pop_back();
            xb::dbRecall();
        } else {
            xb::dbAppend();
        }
        putRow(r, key, kind);
    }
    // The commit comes before the unlock, so the rows are stored while the table is still locked.
    xb::dbCommit();
    if (shared) UN_LOCK();
}

namespace {

// The questions of one row in a box; false when left with Esc at the first.
bool editRawRow(RawRow& r, std::string_view kind, bool outside, bool penalties) {
    // The questions work on a copy, so r changes only when the whole chain ends with Next.
    RawRow w = r;
    xb::clearArea(kBoxRow, 0, 22, 79);
    BOX(kBoxRow, kit::kLeft, kBoxRow + 10, kit::kRight, "N", "Y");
    const int row = kBoxRow + 1;
    std::vector<kit::Question> qs;
    const auto number = [&](int at, const char* label, const std::string& help, double& v, const char* pic,
                            bool positive) {
        // positive needs v > 0 ("Invalid quantity"), otherwise v >= 0 ("Invalid rate"); kAgain
        // asks the same question again.
        return [&, at, label, help, pic, positive] {
            bool b = false;
            if (!kit::askNumber(row + at, label, help, v, pic, b)) return kit::kBack;
            if (positive ? v <= 0 : v < 0) {
                kit::refuse(positive ? "Invalid quantity" : "Invalid rate");
                return kit::kAgain;
            }
            return kit::kNext;
        };
    };
    const auto date = [&](int at, const char* label, const std::string& help, std::string& v) {
        return [&, at, label, help] {
            bool b = false;
            return kit::askDate(row + at, label, help, v, b) ? kit::kNext : kit::kBack;
        };
    };
    if (kind == "B") {
        qs.push_back(date(0, "Process date", "Enter process date", w.processDate));
        qs.push_back(date(1, "Despatch date", "Enter despatch date", w.despatchDate));
        // The penalty question sits at offset 2 only when penalties are kept; the quantity stays
        // at offset 3 either way.
        if (penalties) qs.push_back(date(2, "Penalty date", "Enter penalty date", w.penaltyDate));
        qs.push_back(number(3, "Quantity", "Enter part of the ordered quantty", w.part, "999999999.999", true));
    } else {
        qs.push_back([&] {
            const kit::Step s = kit::askCode(row, "Raw material", "Enter Raw material base of the item", "product", "5",
                                             w.item, 5, "X");
            if (s != kit::kNext) return s;
            const ItemFacts it = itemFacts(w.item);
            if (!it.found) {
                kit::refuse("Such item not exists");
                return kit::kAgain;
            }
            // The item's name is put in only when the print name is blank, so a name typed earlier
            // survives a change of code.
            if (xb::alltrim(w.name).empty()) w.name = it.name;
            return kit::kNext;
        });
        qs.push_back([&] {
            bool b = false;
            return kit::askText(row + 1, "Print name", "Enter print name of raw material", w.name, 50, b) ? kit::kNext
                                                                                                          : kit::kBack;
        });
        qs.push_back(number(2, "Composition %", "Enter Composition of raw material", w.composition, "999.99", true));
        // The help says "quotting" only when PCH1 exists and equals 3.
        const std::string when = xb::Var{"PCH1"}.exists() && xb::Var{"PCH1"}.number() == 3 ? "quotting" : "ordering";
        qs.push_back(number(3, "Price", "Enter price of raw material when " + when, w.price, "99999999.9999", false));
        qs.push_back(date(4, "Price date", "Enter date of price of raw material", w.priceDate));
        qs.push_back(number(5, "Variation/Re.", "Enter Saling price variation for per rupee change of raw material",
                            w.perRupee, "99999.9999", false));
        // The current price and its date are asked only outside the order entry, that is, on the
        // firm's rawfile.
        if (outside) {
            qs.push_back(
                number(6, "Current price", "Enter current price of raw material", w.current, "99999999.9999", false));
            qs.push_back(date(7, "Current date", "Enter date of current price", w.currentDate));
        }
    }
    if (kit::runChain(qs) != kit::kNext) return false;
    r = w;
    return true;
}

std::string rawRowText(const RawRow& r, std::string_view kind) {
    char t[120];
    // A blank date shows as 8 spaces so the columns stay aligned.
    const auto d = [](const std::string& s) { return s.empty() ? std::string(8, ' ') : xb::dtoc(xb::dateFromDtos(s)); };
    if (kind == "B")
        std::snprintf(t, sizeof t, "Process:%s Despatch:%s Penalty:%s Qty:%13.3f", d(r.processDate).c_str(),
                      d(r.despatchDate).c_str(), d(r.penaltyDate).c_str(), r.part);
    else
        std::snprintf(t, sizeof t, "%-5s %-20.20s %6.2f%% Price:%10.2f Var:%7.4f Now:%10.2f =%9.2f", r.item.c_str(),
                      r.name.c_str(), r.composition, r.price, r.perRupee, r.current, rawRowVariation(r));
    return t;
}

}  // namespace

std::vector<RawRow> rawRows(std::string_view alias, std::string_view ref, std::string_view kind) {
    std::vector<RawRow> out;
    areas::Keep keep;
    const RawTable table(alias);
    if (!keep.select(alias)) return out;
    // ref is padded to 11 to match the stored OEN; a table that cannot be selected gives no rows.
    const std::string key = xb::padr(std::string(ref), 11);
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("OEN") == key && ftextTrim("ACT") == kind) out.push_back(rowHere(kind));
    return out;
}

bool RAWPRG(std::string_view ref, std::string_view alias, std::string_view kindArg, double ordered, double& variation) {
    // Any kind other than "B" is treated as the formula "A".
    const std::string kind = kindArg == "B" ? "B" : "A";
    const bool outside = alias == "rawfile";
    std::vector<RawRow> rows = rawRows(alias, ref, kind);
    static const xb::Var MOPEND{"MOPEND"};
    // The penalty date is asked only when MOPEND exists and reads "1".
    const bool penalties = MOPEND.exists() && xb::alltrim(MOPEND.text()) == "1";
    const std::string title =
        kind == "A" ? "Define raw materials for rate variation formula" : "Define process/despatch/penalty schedule";
    OrdersScreenBack back;
    int cur = 0;
    for (;;) {
        std::vector<std::string> texts;
        // The sum is worked out again on each pass, so at F3 it matches the rows as edited.
        double sum = 0;
        for (const RawRow& r : rows) {
            texts.push_back(rawRowText(r, kind));
            sum += rawRowVariation(r);
        }
        // "New Row" is always last, at index rows.size(); a row finished there is appended.
        texts.push_back("New Row");
        WARN(23, "<Enter>=Change  <Del>=Remove  <F3>=Finish  <Esc>=Exit");
        const int key = listBox(title, texts, {xb::K_F3, xb::K_DEL}, cur);
        if (key == xb::K_ESC) return false;
        if (key == xb::K_DEL) {
            // Del on "New Row" does nothing; the row goes only on "Y" in either case.
            if (size_t(cur) < rows.size() && xb::upper(BWARN(23, "Prees <Y> to confirm deletion")) == "Y")
                rows.erase(rows.begin() + cur);
            continue;
        }
        if (key == xb::K_F3) {
            // A refusal is shown and the list comes back; otherwise the rows replace the stored
            // ones and the variation is returned (0 for a schedule).
            const std::string why = kind == "A" ? compositionRefusal(rows) : scheduleRefusal(rows, ordered);
            if (!why.empty()) {
                BWARN(23, why);
                continue;
            }
            writeRawRows(alias, ref, kind, rows);
            variation = kind == "A" ? sum : 0;
            return true;
        }
        RawRow r = size_t(cur) < rows.size() ? rows[size_t(cur)] : RawRow{};
        // Esc in the row's questions goes back to the list with the row unchanged.
        if (!editRawRow(r, kind, outside, penalties)) continue;
        if (size_t(cur) < rows.size())
            rows[size_t(cur)] = r;
        else
            rows.push_back(r);
    }
}

// --- the supplier's invoice number -------------------------------------------------------------------

bool INVNO() {
    areas::Keep keep;
    // Works on the record under the list's bar; end of file or a deleted record gives false.
    if (!keep.select("pbtemp") || xb::eof() || xb::deleted()) return false;
    // The record number is kept so that the write can go back to it after the questions.
    const uint32_t rec = xb::recNo();
    const std::string key = ftextTrim("BBN"), supplier = ftextTrim("BSC");
    const bool challan = ftextTrim("BCE1") == "1";
    std::string series = ftextTrim("BNK2");
    // "%%" is treated as no series.
    if (series == "%%") series.clear();
    double number = fnum("BNK");
    std::string date = ftextTrim("BNK1");
    OrdersScreenBack back;
    xb::clearArea(kBoxRow, 0, 22, 79);
    BOX(kBoxRow, kit::kLeft, kBoxRow + 5, kit::kRight, "N", "Y");
    const int row = kBoxRow + 1;
    const std::vector<kit::Question> qs = {
        [&] {
            bool b = false;
            if (!kit::askText(row, "Invoice series", "Enter Invoice/Slip Series.", series, 2, b)) return kit::kBack;
            series = xb::upper(xb::alltrim(series));
            return kit::kNext;
        },
        [&] {
            bool b = false;
            if (!kit::askNumber(row + 1, challan ? "Slip no." : "Invoice no.",
                                challan ? "Enter slip no.:" : "Enter Invoice no.", number, "9999999999", b))
                return kit::kBack;
            if (number <= 0) {
                kit::refuse(challan ? "Invalid challan no." : "Invalid bill no:");
                return kit::kAgain;
            }
            // duplicateInvoiceDate gives the date of another purchase of the supplier with this
            // series and number, the one in hand (key) left out; a non-empty date refuses.
            if (const std::string on = duplicateInvoiceDate(supplier, series, number, key); !on.empty()) {
                kit::refuse("Purchase bill no./Slip no. already entered on " + DTFORMAT(on));
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            bool b = false;
            return kit::askDate(row + 2, "Invoice date", "Enter Invoice/Slip Date", date, b) ? kit::kNext : kit::kBack;
        },
    };
    if (kit::runChain(qs) != kit::kNext) return false;
    // The check again under the table lock, so that two nodes never give one supplier's number twice.
    xb::dbSelectArea(std::string_view("pbtemp"));
    FILELOCK();
    const std::string on = duplicateInvoiceDate(supplier, series, number, key);
    if (on.empty()) {
        // The write happens only if the check under the lock still finds nothing.
        xb::dbGoTo(rec);
        xb::fieldPut("BNK2", Value::str(series));
        xb::fieldPut("BNK", Value::num(number, 0));
        xb::fieldPut("BNK1", Value::str(date));
        P_UPDT();
        xb::dbCommit();
    }
    UN_LOCK();
    // The refusal waits for a key only after the unlock, so the lock is not held while the user
    // reads it.
    if (!on.empty()) {
        BWARN(23, "Purchase bill no./Slip no. already entered on " + DTFORMAT(on));
        return false;
    }
    return true;
}

// --- the challan of a purchase line ------------------------------------------------------------------

bool FCHALL01() {
    areas::Keep keep;
    // Works on the current tbill line; end of file or a deleted line gives false.
    if (!keep.select("tbill") || xb::eof() || xb::deleted()) return false;
    const uint32_t rec = xb::recNo();
    std::string series = ftextTrim("CREF");
    double number = fnum("CHLN");
    std::string date = ftextTrim("CHLD");
    // An empty or unreadable challan date starts at the bill date.
    if (xb::dateFromDtos(date) == 0) date = billDate();
    OrdersScreenBack back;
    xb::clearArea(kBoxRow, 0, 22, 79);
    BOX(kBoxRow, kit::kLeft, kBoxRow + 5, kit::kRight, "N", "Y");
    const int row = kBoxRow + 1;
    const std::vector<kit::Question> qs = {
        [&] {
            bool b = false;
            if (!kit::askText(row, "Challan series", "Enter challan series", series, 1, b)) return kit::kBack;
            series = xb::upper(xb::alltrim(series));
            return kit::kNext;
        },
        [&] {
            bool b = false;
            if (!kit::askNumber(row + 1, "Challan no.", "Enter challan no.", number, "999999", b)) return kit::kBack;
            // Any non-empty text from challanNumberRefusal refuses the number and asks again.
            if (const std::string why = challanNumberRefusal(number); !why.empty()) {
                kit::refuse(why);
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            bool b = false;
            if (!kit::askDate(row + 2, "Challan date", "Enter challan date", date, b)) return kit::kBack;
            // A date refused by yearRefusal is asked again.
            if (const std::string why = yearRefusal(date); !why.empty()) {
                kit::refuse(why);
                return kit::kAgain;
            }
            return kit::kNext;
        },
    };
    if (kit::runChain(qs) != kit::kNext) return false;
    // The node's own work line: written without a lock.
    xb::dbSelectArea(std::string_view("tbill"));
    // The line's record is sought again before the write, in case the questions moved the area.
    xb::dbGoTo(rec);
    xb::fieldPut("CREF", Value::str(series));
    xb::fieldPut("CHLN", Value::num(number, 0));
    xb::fieldPut("CHLD", Value::str(date));
    xb::dbCommit();
    return true;
}

}  // namespace kx
