// I_WIND: several items picked from the item list become lines of the sale or purchase in hand with
// the common answers of NORD0.
#include <cmath>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/lines.h"
#include "sales/purchase.h"

namespace kx {

namespace {

using kit::Step;
using xb::Value;

constexpr int kRowIwind = 16;  // the line-entry box's first row

// The common answers for the picked items.
struct Common {
    double qty = 0, rate = 0, disc = 0;
    std::string kind;     // the discount base: "0" percent, "1" net, "2" per quantity, "3" bulk unit
    bool inRate = false;  // a percent discount taken into the rate instead of shown separately
    std::string goods;    // the goods (purchase) account; blank: each item's own
    std::string godown;   // blank: each line's own
};

Step refusedStep(const std::string& why) {
    kit::refuse(why);
    return kit::kAgain;
}

// NORD0: the common quantity, rate, discount with its base and how it shows, the goods account and
// the godown, in a chain that goes back a question on the back flag. False when left.
bool NORD0(Common& c, bool purchase) {
    const auto quantity = [&] {
        bool back = false;
        if (!kit::askNumber(kRowIwind + 2, "Quantity", "Enter common quantity of items", c.qty, "999999999.999", back))
            return kit::kBack;
        return c.qty > 0 ? kit::kNext : refusedStep("Invalid qty");
    };
    const auto rate = [&] {
        bool back = false;
        if (!kit::askNumber(kRowIwind + 3, "Rate", "Enter common rate of items in first unit,<0> from master", c.rate,
                            "999999999.99", back))
            return kit::kBack;
        return c.rate >= 0 ? kit::kNext : refusedStep("Invalid rate");
    };
    const auto discount = [&] {
        bool back = false;
        if (!kit::askNumber(kRowIwind + 4, "Discount",
                            "Enter Discount rate of Item,<-1>=To pick item's general discount", c.disc, "9999.99",
                            back))
            return kit::kBack;
        return c.disc >= -1 && c.disc <= 100 ? kit::kNext : refusedStep("Invalid discount");
    };
    const auto base = [&] {
        if (c.disc <= 0) {
            c.kind = c.disc < 0 ? "0" : "";
            return kit::kSkip;
        }
        std::vector<std::string> kinds = {"Percent", "Net    ", "Per Qty"};
        const std::string lx = xb::alltrim(rs::MVLX.text());
        if (purchase || lx == "k" || lx == "I" || xb::alltrim(rs::MFCODE.text()) == "2") kinds.push_back("Bulk Unit");
        if (c.kind.empty()) c.kind = "0";
        bool back = false;
        if (!kit::askOption(kRowIwind + 4, "Disc. base", "Pickup discount type,To select= &e ", kinds, c.kind, back))
            return kit::kBack;
        return kit::kNext;
    };
    const auto shown = [&] {
        if (c.disc <= 0 || c.kind != "0") {
            c.inRate = false;
            return kit::kSkip;
        }
        std::string choice = c.inRate ? "1" : "0";
        bool back = false;
        if (!kit::askOption(kRowIwind + 5, "Discount",
                            "Pickup option to show discount separately or add in rate,To select= &e ",
                            {"Separately", "In rate   "}, choice, back))
            return kit::kBack;
        c.inRate = choice == "1";
        return kit::kNext;
    };
    const auto goods = [&] {
        std::string code = c.goods;
        if (Step s = kit::askCode(kRowIwind + 1, purchase ? "Purchase a/c" : "Goods a/c",
                                  purchase ? "Enter purchase a/c  or  search letters,<Enter>=item's own"
                                           : "Enter Goods a/c code  or  search letters,<Enter>=item's own",
                                  "master", "1", code, 5, "X", true);
            s != kit::kNext)
            return s;
        code = xb::upper(xb::alltrim(code));
        if (!code.empty() && (code[0] != 'G' || !partyFacts(code).found))
            return refusedStep("Not a valid account code:" + code);
        c.goods = code;
        return kit::kNext;
    };
    const auto godown = [&] {
        if (!godownsKept()) return kit::kSkip;
        std::string code = c.godown;
        bool back = false;
        if (!kit::askText(kRowIwind + 6, "Godown", "Enter Godown/Shop/Branch name/Site,<Enter>=each line's own", code,
                          5, back))
            return kit::kBack;
        code = xb::upper(xb::alltrim(code));
        std::string name, supplier;
        if (!code.empty() && !godownFacts(code, name, supplier))
            return refusedStep("Such godown/shop/barnch name does not exists");
        c.godown = code;
        return kit::kNext;
    };
    return kit::runChain({quantity, rate, discount, base, shown, goods, godown}) == kit::kNext;
}

// The common answers on the line of one picked item, over its defaults.
void applyCommon(const Common& c, const ItemFacts& it) {
    if (!c.goods.empty() && c.goods != xb::alltrim(line::MBGC.text())) {
        const LineTaxHeads t = lineTaxHeads(c.goods, areas::gstSystem());
        line::MBGC.setPublic(Value::str(c.goods));
        line::MBTC.setPublic(Value::str(t.head));
        line::MBTC1.setPublic(Value::str(t.second));
        line::MBOD.setPublic(Value::str(t.form));
        line::MBIL.setPublic(Value::num(t.formPct, 2));
    }
    if (!c.godown.empty()) line::MBED.setPublic(Value::str(c.godown));
    if (c.rate > 0) line::MBPE.setPublic(Value::num(c.rate, 6));
    double disc = c.disc;
    std::string kind = c.kind;
    if (disc < 0) {
        disc = it.discount;
        kind = disc != 0 ? "0" : "";
    }
    if (c.inRate) {
        // Taken into the rate: the line shows the net rate and no discount.
        line::MBPE.setPublic(Value::num(std::round(line::MBPE.number() * (100 - disc) * 1e4) / 1e6, 6));
        disc = 0;
        kind.clear();
    }
    if (disc != 0 || c.disc >= 0) {
        line::MBSD.setPublic(Value::num(disc, 2));
        line::MBSD1.setPublic(Value::str(disc == 0 ? "" : kind));
    }
}

}  // namespace

bool I_WIND() {
    static const xb::Var CCH{"CCH"};
    const bool purchase = xb::alltrim(CCH.text()) == "x";
    std::vector<std::string> items;
    if (!pickItems(items) || items.empty()) return false;
    Common c;
    if (!NORD0(c, purchase)) return false;
    bool added = false;
    for (const std::string& item : items) {
        const bool one = addPickedLine(
            item, c.qty, "CREF", "A", [&](const ItemFacts& it) { applyCommon(c, it); },
            purchase ? std::function<void()>(purchaseLineDefaults) : std::function<void()>());
        // A purchase line on a goods account of cost centres takes its shares as one typed does.
        if (one && purchase) {
            const std::vector<uint32_t> lines = billLines();
            if (!lines.empty()) purchaseLineCosts(lines.back());
        }
        added |= one;
    }
    return added;
}

}  // namespace kx
