#include "sales/commonchange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "accounts/stock.h"
#include "core/fields.h"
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
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/billutils.h"
#include "sales/lines.h"
#include "sales/units.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

using xb::Value;

std::string goodsHeadRefusal(const std::string& code, std::string& tax, std::string& tax2) {
    const std::string c = xb::alltrim(code);
    const std::string why = "Not a valid goods code:" + c;
    std::string letters = xb::alltrim(rs::M_HEADS.text());
    if (letters.empty()) letters = xb::alltrim(rs::MPAL.text());
    if (c.empty() || letters.find(c[0]) == std::string::npos) return why;
    areas::Keep keep;
    if (!keep.select("MASTER")) return why;
    SETORDER("MCE");
    if (!xb::dbSeek(Value::str(xb::padr(c, 5)), 0)) return why;
    tax = xb::left(ftext("CA2"), 5);
    tax2.clear();
    if (!xb::alltrim(tax).empty() && xb::dbSeek(Value::str(tax), 0)) tax2 = xb::left(ftext("CA2"), 5);
    return {};
}

namespace {

// Appends a copy of the work line of record r under the next line number, left locked on the new
// record for the caller to change (tbill selected).
void appendCopyOfLine(uint32_t r) {
    xb::dbGoTo(r);
    std::vector<Value> values;
    for (int i = 1; i <= xb::fieldCount(); ++i) values.push_back(xb::fieldGet(i));
    const std::string ent = nextLineEntry();
    ADDREC();
    for (size_t i = 0; i < values.size(); ++i) xb::fieldPut(int(i + 1), values[i]);
    xb::fieldPut("ENT", Value::str(ent));
}

// The line of record r appended again as received back into godown: quantity and an amount discount
// negated, the bag counts of quantity units "8" and "9" too. The new record (0 when none was made).
uint32_t receiptLine(uint32_t r, const std::string& godown) {
    areas::Keep keep;
    if (!keep.select("tbill")) return 0;
    appendCopyOfLine(r);
    xb::fieldPut("BQY", Value::num(-fnum("BQY"), 3));
    // A discount of an amount ("1") is negated with the quantity; a percent or a discount per
    // quantity follows the negated quantity by itself, and negating it too would grow the receipt.
    if (ftextTrim("BSD1") == "1") xb::fieldPut("BSD", Value::num(-fnum("BSD"), 2));
    xb::fieldPut("BED", Value::str(xb::padr(godown, 5)));
    const std::string unit = ftextTrim("EQTY");
    if (unit == "8" || unit == "9") {
        std::string bbh = xb::padr(ftext("BBH"), 20);
        const double bags = std::atof(bbh.substr(15, 5).c_str());
        if (bags != 0) {
            bbh = bbh.substr(0, 15) + xb::strNum(-bags, 5, 0);
            xb::fieldPut("BBH", Value::str(bbh));
        }
    }
    xb::dbCommit();
    xb::dbUnlock();
    return xb::recNo();
}

// The first item of group in code order that passes (its product row selected); "" for none.
std::string firstItemOf(const std::string& group, const std::function<bool()>& passes) {
    areas::Keep keep;
    if (!keep.select("product")) return {};
    SETORDER("IIC");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftextTrim("IGP5") == group && passes()) return ftextTrim("IIC");
    return {};
}

// The consumption of the lines: per item consumed, its quantity, in the order first met.
std::vector<std::pair<std::string, double>> consumedItems(const CommonChange& c, const std::vector<uint32_t>& lines) {
    std::vector<std::pair<std::string, double>> out;
    const std::string group = xb::alltrim(c.group);
    const auto add = [&](const std::string& item, double qty) {
        if (item.empty() || qty == 0) return;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& x) { return x.first == item; });
        if (it == out.end())
            out.emplace_back(item, qty);
        else
            it->second += qty;
    };
    for (uint32_t r : lines) {
        std::string item, bbh;
        double qty = 0;
        {
            areas::Keep keep;
            if (!keep.select("tbill")) return out;
            xb::dbGoTo(r);
            if (xb::eof() || xb::deleted()) continue;
            item = ftextTrim("BIC");
            bbh = ftext("BBH");
            qty = fnum("BQY");
        }
        if (qty <= 0) continue;
        const auto field = [&](const std::string& code, const char* f) { return xb::alltrim(productField(code, f)); };
        if (field(item, "IGP5") == group && field(item, "HPQTY") == "4") {
            const std::string used = consumedBySize(group, lineSize(bbh), field(item, "ISIZE") == "1");
            double perPiece = 0;
            firstItemOf(group, [&] {
                if (ftextTrim("IIC") != used) return false;
                perPiece = fnum("HPFR");
                return true;
            });
            add(used, lineSize(bbh).pieces * perPiece);
        } else {
            add(firstItemOf(group, [] { return true; }), qty * c.factor);
        }
    }
    return out;
}

// Appends a consumption line of item and quantity (negated), rate 0, from the first line's fields.
void appendConsumption(uint32_t first, const std::string& item, double qty) {
    areas::Keep keep;
    if (!keep.select("tbill")) return;
    appendCopyOfLine(first);
    xb::fieldPut("BIC", Value::str(xb::padr(item, 5)));
    xb::fieldPut("BQY", Value::num(-qty, 3));
    xb::fieldPut("BPE", Value::num(0, 2));
    xb::fieldPut("EQTY", Value::str("2"));
    xb::fieldPut("ERATE", Value::str("0"));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace

LineSize lineSize(const std::string& bbh) {
    const std::string t = xb::padr(bbh, 20);
    return {std::atof(t.substr(0, 5).c_str()), std::atof(t.substr(5, 5).c_str()), std::atof(t.substr(15, 5).c_str())};
}

std::string consumedBySize(const std::string& group, const LineSize& s, bool mm) {
    constexpr double kFeetPerMm = 0.0032808398950131233;
    const double l = mm ? s.length * kFeetPerMm : s.length, w = mm ? s.width * kFeetPerMm : s.width;
    return firstItemOf(group, [&] {
        const double d1 = fnum("DIM1") / 100, d2 = fnum("DIM2") / 100;
        return (d1 >= l && d2 >= w) || (d1 >= w && d2 >= l);
    });
}

std::string applyCommonChange(const CommonChange& c, const std::vector<uint32_t>& lines) {
    static const xb::Var MERATE{"MERATE"};
    std::string left;
    std::vector<uint32_t> changed = lines;
    if (c.kind == CommonChange::Consumption && !lines.empty()) {
        // The consumed material joins the lines, then every line is priced again.
        for (const auto& [item, qty] : consumedItems(c, lines)) appendConsumption(lines.front(), item, qty);
        changed = billLines();
    }
    for (uint32_t picked : changed) {
        const uint32_t r = c.kind == CommonChange::Receipt ? receiptLine(picked, c.godown) : picked;
        if (r == 0) continue;
        loadLine(r);
        switch (c.kind) {
        case CommonChange::Rate: {
            // The rate typed per the chosen unit is the line's rate per its item's own unit (as the
            // line's rate field converts it), or a tax-paid rate less the line's own tax.
            const double rate = c.taxPaid ? paidRateOfLine(c.rate, line::MBTC.text(), std::fabs(line::MBQY.number()),
                                                           line::MMRP.number())
                                          : unitRate(line::MBIC.text(), c.rateUnit, c.rate);
            if (rate < 0) {
                left += (left.empty() ? "" : ",") + itemFacts(line::MBIC.text()).name;
                continue;
            }
            line::MBPE.setPublic(Value::num(rate, 6));
            MERATE.setPublic(Value::str(c.taxPaid ? std::string("0") : c.rateUnit));
            break;
        }
        case CommonChange::GoodsHead:
            line::MBGC.setPublic(Value::str(xb::padr(c.goods, 5)));
            line::MBTC.setPublic(Value::str(c.tax));
            line::MBTC1.setPublic(Value::str(c.tax2));
            break;
        case CommonChange::Godown:
        case CommonChange::Receipt:
            line::MBED.setPublic(Value::str(xb::padr(c.godown, 5)));
            break;
        case CommonChange::Consumption:
            break;
        }
        AITEMCALC();
        storeLine(r);
    }
    return left;
}

namespace {

// The group of material consumed ("Enter other group of material to be consumed", an area1 code of
// type "L") and the conversion factor of its quantity, offered from the bill's first line.
bool askConsumption(int row, CommonChange& c) {
    const std::vector<uint32_t> lines = billLines();
    std::string firstGroup, entry;
    if (!lines.empty()) {
        areas::Keep keep;
        keep.select("tbill");
        xb::dbGoTo(lines.front());
        const std::string item = ftextTrim("BIC");
        firstGroup = xb::alltrim(productField(item, "IGP5"));
        entry = xb::alltrim(productField(item, "HPQTY"));
    }
    std::string group = entry == "2" ? "MUQ  " : entry == "4" ? firstGroup : std::string();
    bool back = false;
    for (;;) {
        if (!kit::askText(row, "Group", "Enter other group of material to be consumed", group, 5, back) || back)
            return false;
        group = xb::upper(xb::alltrim(group));
        if (!group.empty() && group[0] == 'L' && !codeName("area1", "ACE", group, "ANE").empty()) break;
        BWARN(23, "Invalid group code:" + group);
    }
    c.group = group;
    c.factor = group == firstGroup ? 1 : 0.1;
    for (;;) {
        if (!kit::askNumber(row + 1, "Factor", "Enter conversion factor of material quantity to be consumed", c.factor,
                            "9999.99999", back) ||
            back)
            return false;
        if (c.factor >= 0) return true;
        BWARN(23, "Negative value not allowed");
    }
}

}  // namespace

void COMMCH() {
    const std::string screen = xb::saveScreen();
    const auto restore = [&] { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen); };
    std::vector<std::string> options = {"Rate      ", "Goods head"};
    // Where godowns are kept a sale's lines may also come back into a godown, and a purchase's
    // lines consume material.
    const bool sale = rs::CCH.text() != "x";
    if (rs::I_GOD.text() == "Y") options.push_back("Godown    ");
    if (rs::I_GOD.text() == "Y")
        options.push_back(sale ? "Receipt against despatch" : "Consumption against production");
    const int choice = chooseOption(6, 30, "Pickup head for common change,To select= &e ", options, 1);
    if (choice == 0) return restore();
    CommonChange c;
    c.kind = CommonChange::Kind(choice - 1);
    if (!sale && c.kind == CommonChange::Receipt) c.kind = CommonChange::Consumption;
    constexpr int row = 12;
    bool back = false;
    if (c.kind == CommonChange::Rate) {
        if (rs::Z_RATE.text() != "Y") return BWARN(23, "Un-authorised handling"), restore();
        const int unit =
            chooseOption(8, 30, "Select rate unit,To select= &e ", {"First-Unit ", "Second-unit", "Third-unit "}, 1);
        if (unit == 0) return restore();
        c.rateUnit = std::to_string(unit - 1);
        for (;;) {
            // TAB: the rate is a tax-paid rate, asked as the line's rate field asks it; each line's
            // rate is then worked back by its own tax.
            bool tab = false;
            if (!askWithKey(xb::K_TAB, tab,
                            [&] {
                                return kit::askNumber(row, "Rate",
                                                      std::string("Enter Rate in per ") +
                                                          (unit == 1   ? "First-Unit"
                                                           : unit == 2 ? "Second-unit"
                                                                       : "Third-unit") +
                                                          rs::V_1.text() + "<TAB> for taxpaid rate",
                                                      c.rate, "9999999.99", back);
                            }) ||
                back)
                return restore();
            c.taxPaid = tab;
            if (tab && (!kit::askNumber(row, "Paid rate", "Enter paid rate", c.rate, "99999999.99", back) || back))
                return restore();
            if (c.rate >= 0) break;
            BWARN(23, " Invalid Rate");
        }
    } else if (c.kind == CommonChange::GoodsHead) {
        for (;;) {
            std::string code;
            const kit::Step s =
                kit::askCode(row, "Goods head", "Enter Goods a/c code  or  search letters", "master", "1", code, 5);
            if (s == kit::kBack) return restore();
            if (s != kit::kNext) continue;
            const std::string why = goodsHeadRefusal(xb::upper(code), c.tax, c.tax2);
            if (why.empty()) {
                c.goods = xb::upper(xb::alltrim(code));
                break;
            }
            BWARN(23, why);
        }
    } else if (c.kind == CommonChange::Consumption) {
        if (!askConsumption(row, c)) return restore();
    } else {
        for (;;) {
            std::string code, name, supplier;
            if (!kit::askText(row, "Godown", "Enter Godown/Shop/Branch name/Site", code, 5, back) || back)
                return restore();
            if (godownFacts(xb::upper(xb::alltrim(code)), name, supplier)) {
                c.godown = xb::upper(xb::alltrim(code));
                break;
            }
            BWARN(23, "Invalid godown code:" + xb::alltrim(code));
        }
    }
    // The lines: all or some.
    std::vector<uint32_t> lines = billLines();
    if (lines.empty() || !openVcash2()) return restore();
    {
        areas::Keep keep;
        keep.select("TBILL");
        rs::WIND_AREA.setPublic(Value::num(xb::currentArea()));
        xb::dbGoTop();
        WindCall w;
        w.fl = "b";
        WIND(w);
        if (w.k == xb::K_ESC) return restore();
        if (!w.alll) {
            std::vector<uint32_t> marked;
            if (keep.select("VCASH2"))
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                    if (!xb::deleted() && fnum("NU") > 0) marked.push_back(uint32_t(fnum("NU")));
            if (!marked.empty()) {
                std::vector<uint32_t> kept;
                for (uint32_t r : lines)
                    if (std::find(marked.begin(), marked.end(), r) != marked.end()) kept.push_back(r);
                lines = kept;
            }
        }
    }
    restore();
    if (xb::upper(BWARN(23, "Press <Y> to confirm activity/change")) != "Y") return;
    if (const std::string left = applyCommonChange(c, lines); !left.empty())
        BWARN(23, "Unit not defined for the item " + left);
}

namespace {

const xb::ProcDef kCommonChangeProcDefs[] = {
    {"COMMCH", xb::adapt<COMMCH>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCommonChangeProcs = kCommonChangeProcDefs;

}  // namespace kx
