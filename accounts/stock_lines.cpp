// What a stock-voucher line asks beyond its item and quantity: the account involved and, under
// client variant "@", the party's pending sale order; the milk figures of a dairy (business "9"):
// the fat and solids-not-fat units a line moves and the quantity a production line proposes.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/stock.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"

namespace kx {

namespace {

using xb::Value;

// The stored formulas read the items in work area 3 and their texts in area: while a guard lives
// both are there (opened for it when missing and area 3 is free). ok() is false when area 3
// holds another table.
class FormulaTables {
public:
    // Remembers the caller's area, and area_ opens AREA with index ace when it is not open. ok_ is
    // true when PRODUCT already sits in area 3, or when this guard opened it there itself. It
    // stays false when area 3 holds another table or the open fails.
    FormulaTables() : caller_(xb::currentArea()), area_("AREA", "ace") {
        if (xb::areaOf("PRODUCT") == kItemArea) {
            ok_ = true;
        } else {
            xb::dbSelectArea(kItemArea);
            if (!xb::used()) {
                const std::string base = folders::xdi() + "\\product";
                if (xb::dbUseArea(false, base, "FPRODUCT", 1)) {
                    xb::dbSetIndex(folders::xdi() + "\\xiic");
                    xb::dbSetOrder(1);
                    opened_ = ok_ = true;
                }
            }
        }
        // Every path returns to the caller's area, so building a guard never changes the
        // selection.
        xb::dbSelectArea(caller_);
    }
    // Closes area 3 only when this guard opened it, so a PRODUCT that was already in area 3 stays
    // open.
    ~FormulaTables() {
        if (opened_) {
            xb::dbSelectArea(kItemArea);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(caller_);
    }
    FormulaTables(const FormulaTables&) = delete;
    FormulaTables& operator=(const FormulaTables&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr int kItemArea = 3;
    int caller_;
    areas::OpenIfNeeded area_;
    bool opened_ = false, ok_ = false;
};

// A dairy is the firm's business code MFCODE "9".
bool dairy() { return xb::alltrim(rs::MFCODE.text()) == "9"; }

}  // namespace

bool accountAsked() {
    // A dairy is tested first, so it is never asked for the account, even under client variant
    // "@".
    if (dairy()) return false;
    if (xb::alltrim(rs::X_CL.text()) == "@") return true;
    // The firm's field table of the entry box names the field.
    std::vector<int> settings;
    std::vector<std::string> captions;
    // JUMPER1 fills captions from the firm's field table. Field kAccountField (4) is captions[3],
    // and a non-blank caption there means the account is asked. With fewer than 4 captions the
    // answer is false.
    JUMPER1("jjb0A", settings, captions);
    return captions.size() >= size_t(kAccountField) && !xb::alltrim(captions[size_t(kAccountField - 1)]).empty();
}

std::vector<OrderLine> orderLines(std::string_view partyArg, std::string_view itemArg, std::string_view date,
                                  bool ours) {
    std::vector<OrderLine> out;
    // Party and item are trimmed and padded to 5 characters, so they compare directly with OBC and
    // OPC. A blank party returns an empty list without touching any table.
    const std::string party = xb::padr(xb::alltrim(partyArg), 5), item = xb::padr(xb::alltrim(itemArg), 5);
    if (xb::alltrim(party).empty()) return out;
    areas::Keep keep;
    const char* const table = ours ? "ORDER4" : "ORDER";
    areas::OpenIfNeeded o(table, ours ? "ood4" : "ood", ours ? "obc4" : "obc");
    if (!keep.select(table)) return out;
    // The filter is cleared so the scan sees every row. It is put back before the return, and no
    // return comes in between.
    const std::string saved = xb::dbFilter();
    if (!saved.empty()) xb::dbClearFilter();
    // Natural order (0) gives the rows in the table's order.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (xb::deleted() || ftext("OBC") != party || (!xb::alltrim(item).empty() && ftext("OPC") != item)) continue;
        const std::string oen = ftext("OEN");
        // Rows with a blank OEN or "00000000" are skipped.
        if (xb::alltrim(oen).empty() || oen == "00000000") continue;
        // OOD is compared as DTOS text, so it drops rows dated after date. An empty date keeps
        // every date.
        if (!date.empty() && ftext("OOD") > date) continue;
        OrderLine l;
        // The reference is 11 characters: OEN padded to 8, then OREC1 padded to 3.
        l.ref = xb::padr(oen, 8) + xb::padr(ftext("OREC1"), 3);
        l.item = ftextTrim("OPC");
        l.series = ftextTrim("VTYPE");
        l.number = fnum("VNO");
        l.date = ftext("OOD");
        l.goods = ftextTrim("OGS");
        l.discountKind = ftextTrim("DSE1");
        l.rateUnit = ftextTrim("RTY");
        l.destination = ftextTrim("D7");
        l.flag = ftextTrim("FLG");
        l.ordered = fnum("OQY");
        l.executed = fnum("OEX");
        l.rate = fnum("OPE");
        l.discount = fnum("DSE");
        l.days = fnum("DAYS");
        out.push_back(l);
    }
    if (!saved.empty()) xb::dbSetFilter(saved);
    return out;
}

std::vector<SaleOrderLine> pendingSaleOrders(std::string_view party, std::string_view item, std::string_view date) {
    std::vector<SaleOrderLine> out;
    for (const OrderLine& l : orderLines(party, item, date)) {
        const double left = l.ordered - l.executed;
        // This is the same test as OrderLine::executedInFull.
        if (l.flag == "0" || left <= 0.0000005) continue;
        char text[96];
        // For example, series "S", number 12, ordered 10 and executed 4 give "S-12    " + the date
        // + "       6.000". The number is left-justified in 6 and the outstanding quantity is 12
        // wide with 3 decimals. The buffer caps the text at 95 characters.
        std::snprintf(text, sizeof text, "%s-%-6.0f %s %12.3f", l.series.c_str(), l.number,
                      xb::dtoc(xb::dateFromDtos(l.date)).c_str(), left);
        out.push_back({l.ref, text, left});
    }
    return out;
}

MilkUnits milkUnits(std::string_view item, double qty, double fat, double clr) {
    MilkUnits m;
    if (!dairy()) return m;
    FormulaTables tables;
    if (!tables.ok()) return m;
    // The clrRate argument is 0 here, and CALC_EXPR's return is not used. The units are read back
    // from XFATS and XSNFS, and a non-numeric value gives 0.
    CALC_EXPR(item, qty, fat, clr, 0);
    const Value f = xb::Var("XFATS").get(), s = xb::Var("XSNFS").get();
    m.fats = f.isNum() ? f.n() : 0;
    m.snfs = s.isNum() ? s.n() : 0;
    return m;
}

MilkPrice milkPrice(std::string_view item, double qty, double fat, double clr, double clrRate) {
    MilkPrice m;
    if (!dairy()) return m;
    FormulaTables tables;
    if (!tables.ok()) return m;
    // CALC_EXPR's return is the rate. The fat rate it used is read from I_6.
    m.rate = CALC_EXPR(item, qty, fat, clr, clrRate);
    const Value f = xb::Var("I_6").get();
    m.fatRate = f.isNum() ? f.n() : 0;
    return m;
}

double proposedProduction(std::string_view product) {
    if (!dairy()) return 0;
    // The milk line: the first line of the buffer whose item the product's recipe takes.
    struct Milk {
        std::string item;
        double qty = 0, fat = 0, clr = 0;
    };
    std::vector<Milk> lines;
    {
        areas::Keep keep;
        if (!keep.select("TRANS2")) return 0;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted() && xb::alltrim(ftext("DIC")) != xb::alltrim(product))
                lines.push_back({ftext("DIC"), fnum("DQY"), fnum("BQY1"), fnum("BQY2")});
    }
    FormulaTables tables;
    if (!tables.ok()) return 0;
    // The first line whose production formula gives a non-zero quantity wins. Its quantity is
    // rounded to 3 decimals, so 12.34567 becomes 12.346.
    for (const Milk& m : lines)
        if (const double q = PROD_EXPR(product, m.item, m.qty, m.fat, m.clr); q != 0)
            return std::round(q * 1000) / 1000;
    return 0;
}

}  // namespace kx
