// The line grid of a sales bill as the record browser shows it.
#include "sales/gridview.h"

#include <string>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "sales/lines.h"
#include "ui/browse.h"

namespace kx {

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

ViewLine gridLine() {
    ViewLine l;
    const std::string item = viewFieldTrim("BIC");
    const ItemFacts it = itemFacts(item);
    const std::string text = it.found ? item + "-" + it.name : viewFieldTrim("BBH");
    l.text = DVIEW2({{0, viewFieldTrim("ENT")},
                     {4, text},
                     {40, MAKESTR(viewFieldNum("BQY"), 12, 3)},
                     {53, MAKESTR(viewFieldNum("BPE"), 12, 2)},
                     {66, MAKESTR(viewFieldNum("BAT"), 13, 2)}},
                    &l.seps);
    l.msg = listedFields();
    return l;
}

constexpr std::array<ViewHead, 8> kGridHeads = {
    {{0, "Sno"}, {4, "Item"}, {43, "Quantity"}, {61, "Rate"}, {73, "Amount"}}};

}  // namespace

void registerGridView() {
    // The row keeps the screen kit's key texts of the code and adds the layout.
    static const ViewCode row = [] {
        ViewCode v{.codes = "5", .line = gridLine, .heads = kGridHeads, .source = "temp1", .flags = kViewFirstData};
        if (const ViewCode* kit = findViewCode("5"); kit && kit != &row) v.keys = kit->keys;
        return v;
    }();
    registerViewCodes(ViewCodeTable(&row, 1));
}

}  // namespace kx
