// The line grid of a sales bill as the record browser shows it.
#include "sales/gridview.h"

#include <string>

#include <string_view>
#include <vector>

#include "accounts/stock.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/lines.h"
#include "ui/browse.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

GridFigures gridFigures(std::string_view billKey) {
    GridFigures g;
    struct Line {
        std::string goods, head;
        double amount, qty, taxes;
    };
    std::vector<Line> lines;
    {
        areas::Keep keep;
        if (!keep.select("tbill")) return g;
        const std::string key = xb::padr(std::string(billKey), 7);
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == key)
                lines.push_back(
                    {ftextTrim("BGC"), ftextTrim("BTC"), fnum("BAT"), fnum("BQY"), fnum("BAX") + fnum("BAX1")});
    }
    const bool gst = areas::gstSystem();
    for (const Line& l : lines) {
        ++g.lines;
        double tax = l.taxes;
        // GST lines carry their tax in the bottom rows; the estimate reckons it from the goods head.
        if (gst && l.head.empty()) tax += GETTAXAMT(l.goods, l.amount, l.qty, 0);
        g.estimate += l.amount + tax;
    }
    g.estimate = areas::round(g.estimate, 2);
    return g;
}

std::string gridTitle(std::string_view billKey) {
    const GridFigures g = gridFigures(billKey);
    return "Items:" + std::to_string(g.lines) + " Estimate:" + xb::alltrim(MAKESTR(g.estimate, 14, 2));
}

namespace {

// One column of the grid: where it starts, its heading, and its text on the current line.
struct GridColumn {
    int at = 0;
    const char* head = nullptr;
    std::string (*text)() = nullptr;
};

std::string trimmed(const xb::Var& v) { return xb::alltrim(v.text()); }

std::string serialText() { return viewFieldTrim("ENT"); }
std::string itemText() {
    const std::string item = viewFieldTrim("BIC");
    const ItemFacts it = itemFacts(item);
    return it.found ? item + "-" + it.name : viewFieldTrim("BBH");
}
std::string salesmanText() { return viewFieldTrim("BGQ"); }
std::string kotText() { return viewFieldNum("KOT") == 0 ? std::string() : MAKESTR(viewFieldNum("KOT"), 2, 0); }
std::string typeText() { return viewFieldTrim("PTYPE") == "1" ? "Pur" : "Sal"; }
std::string secondQtyText() { return MAKESTR(viewFieldNum("BQY1"), 10, 3); }
std::string daysText() { return MAKESTR(viewFieldNum("BQY1"), 4, 0); }
std::string qtyText() { return MAKESTR(viewFieldNum("BQY"), 12, 3); }
std::string rateText() { return MAKESTR(viewFieldNum("BPE"), 12, 2); }
std::string amountTextGridview() { return MAKESTR(viewFieldNum("BAT"), 13, 2); }

bool salesmenKept() { return trimmed(rs::MVLX) == "Y" || trimmed(rs::I_SALM) == "Y"; }

// The grid's columns for the firm's variant: serial and item, then the salesman where salesmen
// are kept, the KOT at the counter, the line type and gross quantity in production, the fats of a
// dairy, the days of a rent, and the quantity, rate and amount at the right. The item takes what
// the others leave.
std::vector<GridColumn> gridColumns() {
    std::vector<GridColumn> middle;
    if (salesmenKept()) middle.push_back({6, "Slsm", salesmanText});
    if (trimmed(rs::MVL0) == "A") middle.push_back({4, "KOT", kotText});
    if (trimmed(rs::MVL0) == "G") {
        middle.push_back({4, "Typ", typeText});
        middle.push_back({11, "Gross", secondQtyText});
    } else if (trimmed(rs::MFCODE) == "9") {
        middle.push_back({11, "Fats", secondQtyText});
    } else if (trimmed(rs::MFCODE) == "h") {
        middle.push_back({5, "Days", daysText});
    }
    std::vector<GridColumn> cols = {{0, "Sno", serialText}, {4, "Item", itemText}};
    int at = 40;
    for (const GridColumn& m : middle) at -= m.at;  // here at is each column's width
    for (GridColumn m : middle) {
        const int width = m.at;
        m.at = at;
        cols.push_back(m);
        at += width;
    }
    cols.push_back({40, "Quantity", qtyText});
    cols.push_back({53, "Rate", rateText});
    cols.push_back({66, "Amount", amountTextGridview});
    return cols;
}

ViewLine gridLine() {
    ViewLine l;
    std::vector<std::pair<int, std::string>> parts;
    for (const GridColumn& c : gridColumns()) parts.emplace_back(c.at, c.text());
    l.text = DVIEW2(parts, &l.seps);
    const std::string details = ITEMDISP();
    l.msg = details.empty() ? listedFields() : details;
    return l;
}

// Where a heading stands: over the end of the figures at the right, at the start of the others.
int headAt(const GridColumn& c) {
    const std::string_view h = c.head;
    if (h == "Quantity") return 43;
    if (h == "Rate") return 61;
    if (h == "Amount") return 73;
    return c.at;
}

}  // namespace

std::string ITEMHDG() {
    ViewCode heads;
    const std::vector<GridColumn> cols = gridColumns();
    for (size_t i = 0; i < cols.size() && i < heads.heads.size(); ++i) heads.heads[i] = {headAt(cols[i]), cols[i].head};
    return viewHeads(heads);
}

std::string ITEMDISP() {
    std::vector<std::string> parts;
    const auto num = [](double v, int dec) { return xb::alltrim(MAKESTR(v, 14, dec)); };
    const double second = viewFieldNum("BQY1"), third = viewFieldNum("BQY2");
    if (trimmed(rs::MVL0) == "G" && (second != 0 || third != 0))
        parts.push_back("Gross:" + num(second, 3) + " Less:" + num(third, 3));
    if (trimmed(rs::MFCODE) == "9" && (second != 0 || third != 0)) {
        parts.push_back("Fats:" + num(second, 3) + " CLR:" + num(third, 3));
        const MilkUnits m = milkUnits(viewFieldTrim("BIC"), viewFieldNum("BQY"), second, third);
        if (m.snfs != 0) parts.push_back("SNF:" + num(m.snfs, 3));
    }
    if (viewFieldNum("KOT") != 0) parts.push_back("KOT:" + num(viewFieldNum("KOT"), 0));
    if (trimmed(rs::MVLX) == "Y" && !viewFieldTrim("BBH").empty()) parts.push_back("Slip:" + viewFieldTrim("BBH"));
    if (!viewFieldTrim("SUPL").empty()) parts.push_back("Supplier:" + viewFieldTrim("SUPL"));
    if (viewFieldNum("EPRATE") != 0) parts.push_back("Excise:" + num(viewFieldNum("EPRATE"), 5));
    if (!viewFieldTrim("BBH1").empty()) parts.push_back("Note:" + viewFieldTrim("BBH1"));
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return xb::left(out, 78);
}

void MPASSH() {
    // The line-entry box below the grid's lines, cleared for the line's questions.
    xb::clearArea(kLineBoxTop, kit::kLeft, kLineBoxBottom, kit::kRight);
    BOX(kLineBoxTop, kit::kLeft, kLineBoxBottom, kit::kRight);
    xb::dispOutAt(kLineBoxTop, kit::kLeft + 2, " Item entry ");
}

void registerGridView() {
    // The row keeps the screen kit's key texts of the code and adds the layout.
    static const ViewCode row = [] {
        ViewCode v{.codes = "5", .line = gridLine, .headLine = ITEMHDG, .source = "temp1", .flags = kViewFirstData};
        if (const ViewCode* kit = findViewCode("5"); kit && kit != &row) v.keys = kit->keys;
        return v;
    }();
    registerViewCodes(ViewCodeTable(&row, 1));
}

namespace {

Value itemhdgProc(xb::Args&) { return Value::str(ITEMHDG()); }
Value itemdispProc(xb::Args&) { return Value::str(ITEMDISP()); }
Value mpasshProc(xb::Args&) {
    MPASSH();
    return Value();
}

const xb::ProcDef kGridViewProcDefs[] = {
    {"ITEMHDG", itemhdgProc, xb::PROC_NOT_FROM_TEXT},
    {"ITEMDISP", itemdispProc, xb::PROC_NOT_FROM_TEXT},
    {"MPASSH", mpasshProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGridViewProcs = kGridViewProcDefs;

}  // namespace kx
