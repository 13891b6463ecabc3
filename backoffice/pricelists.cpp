// The fuel ready-reckoner and the figures of the price and dealer lists.
#include "backoffice/pricelists.h"

#include <cmath>
#include <map>

#include "backoffice/procs.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// Rounds to two decimals through roundHalfAway; every amount of the lists goes through it.
double paisa(double v) { return xb::roundHalfAway(v, 2); }

}  // namespace

// --- fuel ready-reckoner -------------------------------------------------------------------------

FuelRow fuelRow(double rate, long index) {
    FuelRow r;
    // The tenths row holds k tenths of a litre. At rate 95.50, k = 3 gives 28.65. Its label is
    // "0.1" even though its first amount is for 0.0 litre.
    if (index == 0) {
        r.litre = "0.1";
        for (int k = 0; k < 10; ++k) r.amounts[size_t(k)] = paisa(k * rate / 10.0);
        return r;
    }
    const long first = (index - 1) * 10;
    r.litre = std::to_string(first);
    // Index 26 gives first 250, which is a multiple of kFuelLitresPerPage, so that row opens page
    // 2. Row 1 (litre 0) never does.
    r.pageStart = first > 0 && first % kFuelLitresPerPage == 0;
    for (int k = 0; k < 10; ++k) r.amounts[size_t(k)] = paisa(double(first + k) * rate);
    return r;
}

// For example, 2 pages give 1 + 2 × 25 = 51 rows: the tenths row and litres 0 to 499 in tens.
long fuelRowCount(int pages) { return pages < 1 ? 0 : 1 + long(pages) * (kFuelLitresPerPage / 10); }

std::vector<FuelRow> fuelRows(double rate, int pages) {
    std::vector<FuelRow> rows;
    for (long i = 0; i < fuelRowCount(pages); ++i) rows.push_back(fuelRow(rate, i));
    return rows;
}

namespace {

const xb::Var HDR{"HDR"}, PP0{"PP0"}, FUELRATE{"FUELRATE"}, FUELDATE{"FUELDATE"};

}  // namespace

// HDR selects which sys3 heading rows PHEAD prints. The row is returned as it stands after PHEAD.
double listRows(const char* key, double row) {
    HDR.setPublic(Value::str(key));
    std::string font = "A";
    bool abort = false;
    PHEAD(false, font, 80, row, abort);
    return row;
}

void printFuelTable(double rate, int pages, const std::string& date) {
    FUELRATE.setPublic(Value::num(rate, 2));
    const Value shown = DTC0(Value::str(date), 2);
    // FUELDATE is blank when DTC0 does not give a string.
    FUELDATE.setPublic(shown.isStr() ? shown : Value::str(""));
    prs::PG.setPublic(Value::num(1));
    double row = listRows("aa1", double(xb::prow()));
    for (long i = 0; i < fuelRowCount(pages); ++i) {
        const FuelRow r = fuelRow(rate, i);
        // A new page is ejected, PG goes up by one and the heading restarts from row 0.
        if (r.pageStart) {
            xb::eject();
            prs::PG.setPublic(Value::num(prs::PG.number() + 1));
            row = listRows("aa1", 0);
        }
        PP0.setPublic(Value::str(r.litre));
        // P0 to P9 hold the ten amounts that the "aa2" row prints.
        for (size_t k = 0; k < 10; ++k) xb::Var("P" + std::to_string(k)).setPublic(Value::num(r.amounts[k], 2));
        row = listRows("aa2", row);
    }
    xb::eject();
}

void PRICE() {
    const std::string screen = xb::saveScreen();
    xb::clearArea(3, 0, 22, 79);
    BOX(kit::kTop, kit::kLeft, 10, kit::kRight);
    double pages = 1, rate = 0;
    std::string date = xb::dateToDtos(xb::today());
    const Value &from = rs::DATE1.value(), &to = rs::DATE2.value();
    // Each step returns kNext to go on, kAgain to ask again or kBack to step back. Only the first
    // step can leave. Printing happens only when the chain ends on kNext.
    const kit::Step done = kit::runChain({
        [&] {
            bool back = false;
            if (!kit::askNumber(5, "No. of pages  :", "Enter no. of pages of price list to be print", pages, "'999999'",
                                back))
                return back ? kit::kBack : kit::kLeave;
            if (pages < 1) {
                kit::refuse("Invalid no.");
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            bool back = false;
            if (!kit::askNumber(6, "Rate per litre:", "Enter rate of fuel per litre", rate, "'999.99'", back))
                return kit::kBack;
            if (rate <= 0) {
                kit::refuse("Invalid rate");
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            bool back = false;
            if (!kit::askDate(7, "Date          :", "Enter date of implemetation of fuel rate", date, back))
                return kit::kBack;
            // A blank date gives 0 and is refused. DATE1 and DATE2 bound the date only when they
            // are dates with a nonzero day.
            const int32_t d = date.empty() ? 0 : xb::dateFromDtos(date);
            if (d == 0 || (from.isDate() && from.j() != 0 && d < from.j()) ||
                (to.isDate() && to.j() != 0 && d > to.j())) {
                kit::refuse("Beyond the financial year:");
                return kit::kAgain;
            }
            return kit::kNext;
        },
    });
    if (done == kit::kNext) {
        rs::SCN1.set(Value::logic(false));
        OPRINT("0");
        WARN(23, "Printing in progress press <P> to stop print");
        printFuelTable(rate, int(pages), date);
        OPRINT("1");
        // A printer notice taken after printing is shown at row 23.
        const std::string notice = takePrinterNotice();
        if (!notice.empty()) BWARN(23, notice);
    }
    // The saved screen is restored whether or not anything was printed.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

// --- price list ----------------------------------------------------------------------------------

double raisedPrice(double price, double percent) { return paisa(price * (1 + percent * 0.01)); }

PriceListFigures priceListFigures(const PriceListItem& item) {
    PriceListFigures f;
    // For example, with ipe3 100 and percent 10, c018 is 110.00.
    f.c016 = raisedPrice(item.ipe1, item.percent);
    f.c017 = raisedPrice(item.ipe1a, item.percent);
    f.c018 = raisedPrice(item.ipe3, item.percent);
    f.c019 = raisedPrice(item.ipe2, item.percent);
    f.c023 = paisa(f.c018 * item.rate1 / 100);
    // Continuing: rate1 5 gives c023 5.50. With rate2 2 and GST heads, c024 is 2.20 (2% of 110);
    // otherwise it is 0.11 (2% of 5.50). c025 is then 117.70.
    f.c024 = paisa((item.gstHeads ? f.c018 : f.c023) * item.rate2 / 100);
    f.c025 = paisa(f.c018 + f.c023 + f.c024);
    return f;
}

double reorderNeed(double reorderLevel, double stock, double minimumOrder) {
    const double need = reorderLevel - stock;
    // A reorder level of 0 or less gives 0 whatever the stock.
    if (reorderLevel <= 0 || need <= 0) return 0;
    if (minimumOrder <= 0) return need;
    if (need <= minimumOrder) return minimumOrder;
    // For example, level 50, stock 12 and minimum 10 give a need of 38, so 40. The 1e-9 keeps an
    // exact multiple such as 30 at 30.
    return std::ceil(need / minimumOrder - 1e-9) * minimumOrder;
}

// --- dealer list ---------------------------------------------------------------------------------

std::array<std::string, 8> dealerCountTexts(const std::vector<DealerCount>& accounts) {
    std::map<std::string, std::pair<std::string, int>> byDist;
    std::map<std::string, int> byType, byArea;
    for (const DealerCount& a : accounts) {
        // Each DIST keeps the state name of its last account seen.
        auto& d = byDist[a.dist];
        d.first = a.stateName;
        ++d.second;
        ++byType[a.type];
        ++byArea[a.areaName];
    }
    std::string dist, types, areas;
    for (const auto& [letter, named] : byDist)
        dist += "(" + letter + ":" + xb::alltrim(named.first) + "=" + std::to_string(named.second) + ") ";
    for (const auto& [type, n] : byType) {
        // Type "0" prints as A, "3" as D, and any type that is not one digit as '?'.
        const char letter = type.size() == 1 && type[0] >= '0' && type[0] <= '9' ? char('A' + (type[0] - '0')) : '?';
        types += "(Type-" + std::string(1, letter) + "=" + std::to_string(n) + ") ";
    }
    for (const auto& [name, n] : byArea) areas += "(" + xb::alltrim(name) + "=" + std::to_string(n) + ") ";
    // Piece i is characters 136 × i onward, up to 136 of them, or empty past the end. DIST text
    // beyond two pieces, types beyond one and areas beyond five are not returned.
    auto piece = [](const std::string& t, size_t i) {
        return i * 136 < t.size() ? t.substr(i * 136, 136) : std::string();
    };
    return {piece(dist, 0),  piece(dist, 1),  piece(types, 0), piece(areas, 0),
            piece(areas, 1), piece(areas, 2), piece(areas, 3), piece(areas, 4)};
}

namespace {

const xb::ProcDef kPriceListProcDefs[] = {
    {"PRICE", xb::adapt<PRICE>, xb::PROC_NOT_FROM_TEXT},
    {"MCPRG4", xb::adapt<MCPRG4>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPriceListProcs = kPriceListProcDefs;

bool codesPassing(const char* alias, const char* index, const char* codeField, const std::string& filter,
                  std::set<std::string>& codes) {
    codes.clear();
    // A blank filter gives false with no codes; a table that cannot be selected gives true with no
    // codes.
    if (xb::alltrim(filter).empty()) return false;
    areas::OpenIfNeeded open(alias, index);
    areas::Keep keep;
    if (!keep.select(alias)) return true;
    keep.keep(xb::currentArea());
    const std::string was = xb::dbFilter();
    xb::dbSetFilter(filter);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) codes.insert(xb::padr(ftextTrim(codeField), 5));
    // Puts back the filter that was set before the scan, or none.
    if (was.empty())
        xb::dbClearFilter();
    else
        xb::dbSetFilter(was);
    return true;
}

}  // namespace kx
