#include "sales/commonchange.h"

#include <algorithm>
#include <cstdlib>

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
#include "sales/lines.h"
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

// The line of record r appended again as received back into godown: quantity and an amount discount
// negated, the bag counts of quantity units "8" and "9" too. The new record (0 when none was made).
uint32_t receiptLine(uint32_t r, const std::string& godown) {
    areas::Keep keep;
    if (!keep.select("tbill")) return 0;
    xb::dbGoTo(r);
    std::vector<Value> values;
    for (int i = 1; i <= xb::fieldCount(); ++i) values.push_back(xb::fieldGet(i));
    const std::string ent = nextLineEntry();
    ADDREC();
    for (size_t i = 0; i < values.size(); ++i) xb::fieldPut(int(i + 1), values[i]);
    xb::fieldPut("ENT", Value::str(ent));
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

}  // namespace

void applyCommonChange(const CommonChange& c, const std::vector<uint32_t>& lines) {
    static const xb::Var MERATE{"MERATE"};
    for (uint32_t picked : lines) {
        const uint32_t r = c.kind == CommonChange::Receipt ? receiptLine(picked, c.godown) : picked;
        if (r == 0) continue;
        loadLine(r);
        switch (c.kind) {
        case CommonChange::Rate:
            line::MBPE.setPublic(Value::num(c.rate, 2));
            MERATE.setPublic(Value::str(c.rateUnit));
            break;
        case CommonChange::GoodsHead:
            line::MBGC.setPublic(Value::str(xb::padr(c.goods, 5)));
            line::MBTC.setPublic(Value::str(c.tax));
            line::MBTC1.setPublic(Value::str(c.tax2));
            break;
        case CommonChange::Godown:
        case CommonChange::Receipt:
            line::MBED.setPublic(Value::str(xb::padr(c.godown, 5)));
            break;
        }
        AITEMCALC();
        storeLine(r);
    }
}

void COMMCH() {
    const std::string screen = xb::saveScreen();
    const auto restore = [&] { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen); };
    std::vector<std::string> options = {"Rate      ", "Goods head"};
    // A sale's lines may also come back into a godown (the purchase's consumption against production
    // is not offered here).
    const bool sale = rs::CCH.text() != "x";
    if (rs::I_GOD.text() == "Y") options.push_back("Godown    ");
    if (rs::I_GOD.text() == "Y" && sale) options.push_back("Receipt against despatch");
    const int choice = chooseOption(6, 30, "Pickup head for common change,To select= &e ", options, 1);
    if (choice == 0) return restore();
    CommonChange c;
    c.kind = CommonChange::Kind(choice - 1);
    constexpr int row = 12;
    bool back = false;
    if (c.kind == CommonChange::Rate) {
        if (rs::Z_RATE.text() != "Y") return BWARN(23, "Un-authorised handling"), restore();
        const int unit =
            chooseOption(8, 30, "Select rate unit,To select= &e ", {"First-Unit ", "Second-unit", "Third-unit "}, 1);
        if (unit == 0) return restore();
        c.rateUnit = std::to_string(unit - 1);
        for (;;) {
            if (!kit::askNumber(row, "Rate",
                                std::string("Enter Rate in per ") +
                                    (unit == 1   ? "First-Unit"
                                     : unit == 2 ? "Second-unit"
                                                 : "Third-unit") +
                                    rs::V_1.text() + "<TAB> for taxpaid rate",
                                c.rate, "9999999.99", back) ||
                back)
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
    applyCommonChange(c, lines);
}

namespace {

const xb::ProcDef kProcs[] = {
    {"COMMCH", xb::adapt<COMMCH>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCommonChangeProcs = kProcs;

}  // namespace kx
