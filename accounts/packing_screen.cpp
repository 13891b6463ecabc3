// The lot dialog of document lines (PACKING) and the questions of one lot row: a receipt's lot and
// the details the firm's kind of business keeps, or the lot an issue draws on.
#include "accounts/packing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "accounts/lots.h"
#include "accounts/stock.h"
#include "accounts/stock_row.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

// The title goes on row 3 and the list inside a box from row 4. The list scrolls so that, once cur
// passes the first screen, it sits on the bottom row. For example, cur 20 shows entries 4 to 20.
int listBox(std::string_view title, const std::vector<std::string>& lines, const std::vector<int>& keys, int& cur) {
    constexpr int kTop = 4, kRows = 17;
    xb::clearArea(3, 0, 22, 79);
    xb::dispOutAt(3, 1, std::string(title));
    BOX(kTop, 0, kTop + kRows + 1, 79, "N", "N");
    const int n = int(lines.size());
    // cur is brought into range. An empty list gives 0, so Enter on it still returns index 0, and
    // callers must check for rows.
    cur = std::clamp(cur, 0, std::max(0, n - 1));
    for (;;) {
        const int first = std::max(0, cur - kRows + 1);
        for (int i = 0; i < kRows; ++i) {
            const int at = first + i;
            const std::string text = at < n ? xb::padr(lines[size_t(at)], 78) : std::string(78, ' ');
            // The chosen entry is drawn in the highlight colour and the rest in the plain one.
            // Blank rows fill the box below the last entry.
            xb::dispOutAt(kTop + 1 + i, 1, text, at == cur ? rs::COLR4R.text() : rs::COLR1.text());
        }
        // Waits for a key. Keys not handled below redraw and wait again.
        const int key = xb::inkey(0);
        if (key == xb::K_UP && cur > 0)
            --cur;
        else if (key == xb::K_DOWN && cur + 1 < n)
            ++cur;
        else if (key == xb::K_HOME)
            cur = 0;
        else if (key == xb::K_END)
            cur = std::max(0, n - 1);
        else if (key == xb::K_PGUP)
            cur = std::max(0, cur - kRows);
        else if (key == xb::K_PGDN)
            cur = std::max(0, std::min(n - 1, cur + kRows));
        else if (key == xb::K_ENTER || key == xb::K_ESC || std::find(keys.begin(), keys.end(), key) != keys.end())
            return key;
    }
}

namespace {

using Fields = std::vector<std::pair<std::string, Value>>;

// A value that is not a date gives "".
std::string dtos(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : std::string(); }

// Whether the code book holds code of kind (a row of kind + code).
bool bookHolds(std::string_view kind, const std::string& code) {
    // Only single-character codes can be in the book. The key is the kind followed by the code.
    if (code.size() != 1) return false;
    areas::Keep keep;
    areas::OpenIfNeeded f("SYSFIRM", "sysfirm");
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(std::string(kind) + code), 0) && !xb::deleted();
}

// The further details of a vehicle received: key and coupon numbers, colour, factory town (area
// code of kind "A"), manufacturing year, vehicle id, battery make (area code of kind "B"), freight
// and two lines of tyre numbers. False when left.
bool vehicleDetails(Fields& f) {
    struct Ask {
        const char *field, *prompt;
        int len;
        // The letter an area code must begin with, e.g. 'A' for a factory town.
        char areaKind;  // an area code of this kind, or 0
        char bookKind;  // a code-book code of this kind, or 0
    };
    static const Ask kAsks[] = {
        {"KEYNO", "Enter key no.", 20, 0, 0},
        {"COUPEN", "Enter coupon no.", 20, 0, 0},
        {"COLOUR1", "Enter colour code of the vehicle", 20, 0, 'd'},
        {"FACTTOWN", "Enter factory town code", 5, 'A', 0},
        {"MANFYEAR", "Enter manufacturing year", 4, 0, 0},
        {"VEHID", "Enter vehicle id", 20, 0, 0},
        {"BATMAKE", "Enter battery make code", 5, 'B', 0},
        {"TYRENO1", "Enter tyre numbers", 50, 0, 0},
        {"TYRENO2", "Enter tyre numbers", 50, 0, 0},
    };
    std::vector<Value> values;
    // Each answer starts as blanks of its field width, which sets how much can be typed.
    for (const Ask& a : kAsks) values.push_back(Value::str(std::string(size_t(a.len), ' ')));
    Value freight = Value::numw(0, 13, 2);
    size_t i = 0;
    // i runs one step past the table, and that last step asks the freight.
    while (i <= std::size(kAsks)) {
        bool back = false;
        if (i == std::size(kAsks)) {
            // Back from the freight returns to the second line of tyre numbers.
            if (!askStockField(21, 15, "Enter freight of the vehicle", freight, back, "'9999999999.99'")) return false;
            if (back) {
                --i;
                continue;
            }
            break;
        }
        const Ask& a = kAsks[i];
        if (!askStockField(21, 15, a.prompt, values[i], back)) return false;
        if (back) {
            // Back from the first question leaves the details, and the caller drops the row.
            if (i == 0) return false;
            --i;
            continue;
        }
        const std::string code = xb::alltrim(values[i].s());
        if (a.areaKind != 0 && !code.empty()) {
            // An area code must begin with its kind letter and exist in AREA, padded to five
            // characters. For example, a battery make not starting with 'B' is refused without a
            // lookup.
            bool known = code[0] == a.areaKind;
            if (known) {
                areas::Keep keep;
                areas::OpenIfNeeded ar("AREA", "ace");
                known = keep.select("AREA") && (xb::dbSetOrder(1), xb::dbSeek(Value::str(xb::padr(code, 5)), 0));
            }
            if (!known) {
                BWARN(23, a.areaKind == 'A' ? "Such town does not exist" : "Such battery make does not exist");
                // i is not advanced, so the same question is asked again.
                continue;
            }
        }
        // The colour is a code of the firm's colours.
        if (a.bookKind != 0 && !code.empty() && !bookHolds(std::string(1, a.bookKind), code)) {
            BWARN(23, "Such colour code does not exist");
            continue;
        }
        ++i;
    }
    // Fields are added in question order, then the freight as a plain number.
    for (size_t k = 0; k < std::size(kAsks); ++k) f.emplace_back(kAsks[k].field, values[k]);
    f.emplace_back("FREIGHT", Value::num(freight.n()));
    return true;
}

// A lot of the sale-order variant: pieces, length and, for an item kept in "KG", its gross and
// tare weight, whose difference is the quantity; an extra detail of the lot. False when left.
bool weighedDetails(Fields& f, double& qty, const std::string& item) {
    // An item whose first unit is "KG" is weighed, and its quantity comes from gross less tare.
    const bool weighed = xb::upper(xb::alltrim(productField(item, "UT1"))) == "KG";
    Value pieces = Value::numw(0, 8, 0), length = Value::numw(0, 8, 2);
    Value gross = Value::numw(0, 10, 3), tare = Value::numw(0, 10, 3), detail = Value::str(std::string(45, ' '));
    int step = 0;
    // Steps 2 and 3 do nothing for an unweighed item and pass straight on.
    while (step < 5) {
        bool back = false, ok = true;
        switch (step) {
        case 0:
            ok = askStockField(21, 15, "Enter no. of pieces", pieces, back, "'99999999'");
            break;
        case 1:
            ok = askStockField(21, 15, "Enter length", length, back, "'99999.99'");
            break;
        case 2:
            if (!weighed) break;
            ok = askStockField(21, 15, "Enter gross weight", gross, back, "'999999.999'");
            break;
        case 3:
            if (!weighed) break;
            ok = askStockField(21, 15, "Enter tare weight", tare, back, "'999999.999'");
            if (ok && !back) {
                // A tare not below the gross is refused and the tare is asked again.
                if (const std::string why = tareRefusal(gross.n(), tare.n()); !why.empty()) {
                    BWARN(23, why);
                    continue;
                }
            }
            break;
        case 4:
            ok = askStockField(21, 15, "Enter detail of the lot", detail, back);
            break;
        }
        if (!ok) return false;
        if (back) {
            if (step == 0) return false;
            --step;
            continue;
        }
        ++step;
    }
    f.insert(f.end(), {{"PCS", Value::num(pieces.n())}, {"PLEN", Value::num(length.n())}, {"LOTDS1", detail}});
    if (weighed) {
        f.insert(f.end(), {{"RDG1", Value::num(gross.n())}, {"RDG2", Value::num(tare.n())}});
        // Rounded to three decimals, e.g. 25.5 gross and 0.75 tare give 24.75. An unweighed lot
        // leaves qty alone, so the caller asks for it.
        qty = std::round((gross.n() - tare.n()) * 1000) / 1000;
    }
    return true;
}

// The details a receipt's lot keeps by the firm's kind of business: a slab's measuring system and
// size, which give the quantity ("e"); a vehicle's engine and battery numbers ("g"); else the
// manufacturing and expiry dates when the firm keeps them (F_EXPY "1"). False when left.
bool receiptDetails(Fields& f, double& qty, const std::string& item, const std::string& sizeRule) {
    const std::string business = xb::alltrim(rs::MFCODE.text());
    const std::string variant = xb::alltrim(rs::X_CL.text());
    bool back = false;
    if (business == "e") {
        static const std::vector<std::string> kSystems = {"Inch*Inch=Ft",   "Ft.Inch*Ft.Inch=Ft", "Ft*Ft=Ft",
                                                          "Inch*Inch=Inch", "Cms*Cms=Mtr",        "mm*mm=cms",
                                                          "Mtr*Mtr=Mtr"};
        int cur = 0;
        // The position chosen in the list is the system code, e.g. "Inch*Inch=Ft" is "0".
        if (listBox("Select measuring system of the slab", kSystems, {}, cur) == xb::K_ESC) return false;
        const std::string system = std::to_string(cur);
        Value length = Value::numw(0, 8, 2), width = Value::numw(0, 8, 2), pieces = Value::numw(0, 8, 0);
        const bool byPieces = variant == "x";
        const std::string rule = sizeRuleText(sizeRule);
        for (;;) {
            // Back or Esc on the pieces leaves the details.
            if (byPieces && (!askStockField(21, 15, "Enter no. of pieces", pieces, back, "'99999999'") || back))
                return false;
            if (!askStockField(21, 30, "Enter length of the slab", length, back, "'99999.99'") || back) {
                // Back from the length goes round to the pieces when they are asked.
                if (byPieces && back) continue;
                return false;
            }
            // Back from the width goes round to the first question of the slab.
            if (!askStockField(21, 45, "Enter width of the slab", width, back, "'99999.99'") || back) continue;
            // Each side is charged at the size its rule gives.
            const double l = chargeableSize(TO_INCH(length.n(), system), rule);
            const double w = chargeableSize(TO_INCH(width.n(), system), rule);
            // For example, system "0" with chargeable sides 72 and 48 and no pieces gives 24.
            const double q = slabQuantity(system, l, w, byPieces ? pieces.n() : 0);
            if (!(q > 0)) {
                BWARN(23, "Invalid sqft");
                continue;
            }
            // The chargeable sides are stored, not the sizes as typed.
            f.insert(f.end(), {{"PDI", Value::str(system)}, {"RDG1", Value::num(l)}, {"RDG2", Value::num(w)}});
            if (byPieces) f.emplace_back("PCS", Value::num(pieces.n()));
            qty = q;
            return true;
        }
    }
    if (business == "g") {
        Value engine = Value::str(std::string(25, ' ')), battery = Value::str(std::string(20, ' '));
        for (;;) {
            if (!askStockField(21, 30, "Enter engine no.", engine, back) || back) return false;
            // A blank engine number is refused and asked again.
            if (xb::alltrim(engine.s()).empty()) {
                BWARN(23, "Invalid engine no");
                continue;
            }
            break;
        }
        if (!askStockField(21, 30, "Enter battery no.", battery, back) || back) return false;
        // LOTDS1 holds the engine number padded to 25 characters, followed by the battery number
        // padded to 20.
        f.emplace_back("LOTDS1", Value::str(xb::padr(engine.s(), 25) + xb::padr(battery.s(), 20)));
        return vehicleDetails(f);
    }
    if (variant == "@") return weighedDetails(f, qty, item);
    if (xb::alltrim(rs::F_EXPY.text()) == "1") {
        Value made = Value::date(xb::today()), expiry = Value::date(xb::today());
        for (;;) {
            if (!askStockField(21, 30, "Enter manufacturing date", made, back, "d") || back) return false;
            if (!askStockField(21, 30, "Enter expiry date", expiry, back, "d") || back) continue;
            // Both answers must be dates, and an expiry on the manufacturing day itself is
            // accepted.
            if (!made.isDate() || !expiry.isDate() || expiry.j() < made.j()) {
                BWARN(23, "Invalid expiry date");
                continue;
            }
            break;
        }
        // Both dates are stored as yyyymmdd text, one after the other.
        f.emplace_back("LOTDS1", Value::str(dtos(made) + dtos(expiry)));
    }
    // A business that keeps no details returns true with qty unchanged, so the caller asks for the
    // quantity.
    return true;
}

// Whether another line of the document draws on the lot.
bool lotDrawnElsewhere(const std::string& lot, uint32_t line) {
    areas::Keep keep;
    if (!keep.select("TPACKING")) return false;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && fnum("RECT") != line && ftext("ACT") == "I" && ftext("LOTNO") == lot) return true;
    return false;
}

// The live tpacking rows of a line, in record order.
std::vector<StockRow> rowsOf(uint32_t line) {
    std::vector<StockRow> out;
    areas::Keep keep;
    if (!keep.select("TPACKING")) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && fnum("RECT") == line) out.push_back(readStockRow());
    return out;
}

std::string business() { return xb::alltrim(rs::MFCODE.text()); }

const char* issuePrompt() {
    // The prompt follows the business: chassis numbers for "g", plates for "e", lots for any
    // other.
    return business() == "g"   ? "Select ChassisNo for issue/sale"
           : business() == "e" ? "Select plates of item for issue/sale"
                               : "Select packing/lot/srl for issue/sale";
}

// The receipt row of packing an issue names: a lot number (digits) or a lot description of the
// item; left standing on it. False when none.
bool findLot(const std::string& item, const std::string& text) {
    const std::string code = xb::padr(item, 5);
    xb::dbSetOrder(2);
    // Digits are taken as a lot number padded to eight digits, and the first receipt row of the
    // item carrying it wins.
    if (xb::isDigit(text)) {
        const std::string lot = xb::padl(text, 8, '0');
        for (xb::dbSeek(Value::str(lot), 0); !xb::eof() && ftext("LOTNO") == lot; xb::dbSkip(1))
            if (ftext("ACT") == "R" && ftext("IIC") == code) return true;
    }
    // A text that is not a lot of the item, digits included, is then tried as a lot description,
    // compared trimmed and in upper case over every live receipt.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && ftext("ACT") == "R" && ftext("IIC") == code &&
            xb::upper(xb::alltrim(ftext("LOTDS"))) == xb::upper(text))
            return true;
    return false;
}

// The lots of the item an issue may pick (a balance above 0), in lot order: a list to choose from.
// The lot number chosen, or "" when left.
std::string pickOpenLot(const PackingCall& c) {
    std::vector<std::string> lots, lines;
    {
        areas::Keep keep;
        if (!keep.select("PACKING")) return {};
        xb::dbSetOrder(2);
        // Rows come in lot order (order 2), so the list is sorted by lot number.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            if (xb::deleted() || ftext("ACT") != "R" || ftext("IIC") != xb::padr(c.item, 5)) continue;
            const std::string lot = ftext("LOTNO"), text = ftextTrim("LOTDS");
            lots.push_back(lot);
            lines.push_back(lot + " " + xb::padr(text, 25));
        }
    }
    // Balances are worked out only after the scan, because lotAvailable moves the PACKING record.
    std::vector<std::string> open, shown;
    for (size_t i = 0; i < lots.size(); ++i) {
        // The balance is as of the document's date, less this document's draws on every line and
        // with the changed document's own rows given back.
        const double left = lotAvailable(lots[i], c.date, 0, c.givenBack);
        // A lot with no more than the 0.0005 margin left is not offered.
        if (left <= 0.0005) continue;
        open.push_back(lots[i]);
        shown.push_back(lines[i] + " " + quantityText(left));
    }
    if (open.empty()) {
        BWARN(23, "Invalid lot no.");
        return {};
    }
    const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    int cur = 0;
    const int key = listBox(issuePrompt(), shown, {}, cur);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
    // Esc gives "", and askLotRow then asks again.
    return key == xb::K_ENTER ? open[size_t(cur)] : std::string();
}

// The quantity a lot row takes, asked in the item's unit with proposed as the default: above 0.
bool askRowQuantity(const std::string& item, double& qty) {
    for (;;) {
        // A negative proposal is shown as 0.
        Value v = Value::numw(std::max(0.0, qty), 12, 3);
        bool back = false;
        if (!askStockField(21, 45, "Enter net  qty of the packing in " + xb::alltrim(productField(item, "UT1")), v,
                           back, "'99999999.999'") ||
            back)
            return false;
        // 0 is refused and asked again. An accepted value is rounded to three decimals.
        if (v.n() > 0) {
            qty = std::round(v.n() * 1000) / 1000;
            return true;
        }
        BWARN(23, "Invalid qty");
    }
}

// One lot row of the line asked. A receipt: its lot description and the details the business
// keeps. An issue: the lot (its number or description; blank opens the list of open lots), in the
// line's godown and stock head, drawing no more than the lot has left with the line's other rows.
// qty: what the row takes, proposed from what the line's quantity still wants. prefill: the text
// first shown. False when left.
bool askLotRow(const PackingCall& c, const std::string& prefill, double& qty, Fields& f) {
    const bool receipt = c.kind == "R";
    for (;;) {
        // A receipt asks for a 25-character description, and an issue for an eight-character lot
        // number or description.
        Value v = Value::str(xb::padr(prefill, receipt ? 25 : 8));
        bool back = false;
        if (!askStockField(21, 30, receipt ? "Enter Lot no. of the product" : issuePrompt(), v, back) || back)
            return false;
        std::string text = xb::alltrim(v.s());
        // A blank issue answer opens the list of open lots. Leaving the list asks again.
        if (!receipt && text.empty()) {
            text = pickOpenLot(c);
            if (text.empty()) continue;
        }
        if (text.empty()) {
            BWARN(23, "Invalid lot no.");
            continue;
        }
        if (receipt) {
            f = {{"LOTDS", Value::str(text)}, {"ACT", Value::str("R")}};
            // Stays below 0 unless the details set the quantity.
            double sized = -1;  // a slab's size or a weighed lot gives the quantity
            if (!receiptDetails(f, sized, c.item, c.sizeRule)) return false;
            if (sized >= 0) {
                qty = sized;
            } else {
                // The proposal is what the line still wants. For example, a line of 100 with rows
                // of 60 proposes 40.
                qty = std::max(0.0, c.quantity - lineLotQuantity(c.line));
                if (!askRowQuantity(c.item, qty)) continue;
            }
            return true;
        }
        areas::Keep keep;
        if (!keep.select("PACKING")) return false;
        if (!findLot(c.item, text)) {
            BWARN(23, "Invalid lot no.");
            continue;
        }
        // findLot left PACKING on the lot's receipt row, and the fields below are read from it.
        const std::string lot = ftext("LOTNO"), description = ftext("LOTDS");
        // A slab dealer's plates: a lot cut into pieces with none left, or one another line of
        // this document draws, is not offered again.
        if (business() == "e" && ((fnum("PCS") > 0 && fnum("IPCS") <= 0) || lotDrawnElsewhere(lot, c.line))) {
            BWARN(23, "Lot No. already issued ");
            continue;
        }
        // Under client variant "@" a lot is drawn only for the party and order it came in for.
        if (xb::alltrim(rs::X_CL.text()) == "@" &&
            (ftext("GSC") != xb::padr(c.party, 5) || xb::alltrim(ftext("OOEN")) != xb::alltrim(c.order))) {
            BWARN(23, "Invalid lot no.");
            continue;
        }
        // The receipt's godown and stock head are compared with the line's. The one-lot rule
        // counts the rows the line already has.
        const LotPick pick{ftext("GOD"),
                           ftext("GSH"),
                           c.godown,
                           c.stockHead,
                           rs::I_GOD.text() == "Y",
                           c.sale && business() == "a",
                           int(rowsOf(c.line).size())};
        if (const std::string why = lotPickRefusal(pick); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        // Pieces are read now, before lotAvailable moves the record.
        const double pieces = fnum("IPCS");
        // The line's other rows draw on the lot too.
        const double left = lotAvailable(lot, c.date, 0, c.givenBack);
        // The lesser of what is left and what the line still wants. For example, 30 left against
        // 40 wanted proposes 30. With no line quantity, all that is left is proposed.
        qty = c.quantity > 0 ? std::min(left, c.quantity - lineLotQuantity(c.line)) : left;
        if (!askRowQuantity(c.item, qty)) continue;
        // The typed quantity is checked again, since it may exceed the proposal.
        if (const std::string why = lotBalanceRefusal(qty, left); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        f = {{"LOTNO", Value::str(lot)}, {"LOTDS", Value::str(description)}, {"ACT", Value::str("I")}};
        if (xb::alltrim(rs::X_CL.text()) == "@") {
            // The pieces drawn, proposed from what the lot still has.
            Value pcs = Value::numw(pieces, 8, 0);
            // Back from the pieces asks for the lot again.
            if (!askStockField(21, 15, "Enter no. of pieces", pcs, back, "'99999999'") || back) continue;
            f.emplace_back("PCS", Value::num(pcs.n()));
        }
        return true;
    }
}

// Appends a tpacking row of the line; its record number.
uint32_t addRow(const PackingCall& c, const Fields& f, double qty, double loadedFrom) {
    areas::Keep keep;
    keep.select("TPACKING");
    xb::dbAppend();
    // The asked fields come first, so RECT, IIC and IQY below always come from the call.
    for (const auto& [n, val] : f) xb::fieldPut(n, val);
    // Links the row to the saved receipt it stands for, so ADDPACK takes that record and its lot
    // number back.
    if (loadedFrom > 0) xb::fieldPut("P_REC1", Value::num(loadedFrom));
    xb::fieldPut("RECT", Value::num(c.line));
    xb::fieldPut("IIC", Value::str(c.item));
    xb::fieldPut("IQY", Value::num(qty));
    xb::dbCommit();
    return xb::recNo();
}

void deleteRow(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("TPACKING")) return;
    // The row is marked deleted, so rowsOf no longer lists it. LineLots::restore can recall it.
    xb::dbGoTo(rec);
    xb::dbDelete();
    xb::dbCommit();
}

}  // namespace

LineLots::LineLots(uint32_t line) : line_(line) {
    // Record numbers of the live rows at this moment.
    for (const StockRow& r : rowsOf(line)) rows_.push_back(r.rec);
}

void LineLots::restore() const {
    areas::Keep keep;
    if (!keep.select("TPACKING")) return;
    DeletedVisible show;
    xb::dbSetOrder(0);
    // Every row of the line is visited, deleted ones included.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (fnum("RECT") != line_) continue;
        const bool kept = std::find(rows_.begin(), rows_.end(), xb::recNo()) != rows_.end();
        // A row from the snapshot that was removed since is recalled, and a row added since is
        // deleted.
        if (kept && xb::deleted()) xb::dbRecall();
        if (!kept && !xb::deleted()) xb::dbDelete();
    }
    xb::dbCommit();
}

double lineLotQuantity(uint32_t line) {
    double sum = 0;
    for (const StockRow& r : rowsOf(line)) sum += r.num("IQY");
    // Rounded to three decimals so sums like 0.1 + 0.2 compare as 0.3.
    return std::round(sum * 1000) / 1000;
}

void dropLineLots(uint32_t line) {
    for (const StockRow& r : rowsOf(line)) deleteRow(r.rec);
}

void settlePendingLots(uint32_t line) {
    for (const StockRow& r : rowsOf(kPendingLine)) {
        if (line == 0) {
            deleteRow(r.rec);
            continue;
        }
        areas::Keep keep;
        keep.select("TPACKING");
        xb::dbGoTo(r.rec);
        // Changing RECT moves the row from the pending line to the written line.
        xb::fieldPut("RECT", Value::num(line));
        xb::dbCommit();
    }
}

bool PACKING(const PackingCall& c, double& qty) {
    // Snapshot of the line's rows, restored on Esc so the dialog leaves no trace.
    const LineLots was(c.line);
    // Keyed by trimmed description. A receipt typed again under the same description takes back
    // the record its removed row was loaded from.
    std::map<std::string, double> removedReceipts;  // description: the firm record it was loaded from
    const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    const char* caption = business() == "g"   ? "Define Engine/Chassis no. and other details of vehicle"
                          : business() == "e" ? "Select plates of item for issue/sale"
                                              : "Define packing/lot/sno. details of product";
    // Vehicle issues recount every receipt of the item first, so the balances shown and checked
    // are current.
    if (c.kind == "I" && business() == "g") refreshItemLots(c.item);
    int cur = 0;
    for (;;) {
        const std::vector<StockRow> rows = rowsOf(c.line);
        std::vector<std::string> lines;
        for (const StockRow& r : rows) {
            char q[32];
            // Quantity in a 12-wide field with three decimals, after the lot number and
            // description.
            std::snprintf(q, sizeof q, "%12.3f", r.num("IQY"));
            lines.push_back(xb::padr(r.text("LOTNO"), 8) + " " + xb::padr(xb::alltrim(r.text("LOTDS")), 25) + " " + q);
        }
        WARN(23, "<Enter>=Add lot " + rs::V_1.text() + "<Del>=Remove lot " + rs::V_1.text() + "<F3>=Finish " +
                     rs::V_1.text() + "<Esc>=Exit");
        // F3 and Del end the list besides Enter and Esc.
        const int key = listBox(caption, lines, {xb::K_F3, xb::K_DEL}, cur);
        if (key == xb::K_ESC) {
            was.restore();
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            return false;
        }
        if (key == xb::K_F3) {
            // Finishing needs at least one row.
            if (rows.empty()) {
                BWARN(23, "Invalid lot no.");
                continue;
            }
            qty = lineLotQuantity(c.line);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            return true;
        }
        if (key == xb::K_DEL) {
            if (rows.empty()) continue;
            // cur is clamped, since rows may have shrunk since the list was drawn.
            const StockRow& r = rows[size_t(std::clamp(cur, 0, int(rows.size()) - 1))];
            // A row with HDF4 "Y" may not be removed.
            if (r.text("HDF4") == "Y") {
                BWARN(23, "Lot No. already issued ");
                continue;
            }
            // A saved receipt removed here and typed again keeps its record, and so its lot number.
            if (r.text("ACT") == "R" && r.num("P_REC1") > 0)
                removedReceipts[xb::alltrim(r.text("LOTDS"))] = r.num("P_REC1");
            deleteRow(r.rec);
            continue;
        }
        // Enter: a new row.
        if (c.sale && business() == "a" && !rows.empty()) {
            BWARN(23, "Only one lot is permissible ");
            continue;
        }
        double rowQty = 0;
        Fields f;
        if (!askLotRow(c, {}, rowQty, f)) continue;
        // Only a "Y" answer, in either case, adds the row.
        if (xb::upper(BWARN(23, "Confirm entries")) != "Y") continue;
        double loadedFrom = 0;
        if (c.kind == "R")
            for (const auto& [name, v] : f)
                if (name == "LOTDS" && v.isStr())
                    if (auto at = removedReceipts.find(xb::alltrim(v.s())); at != removedReceipts.end()) {
                        loadedFrom = at->second;
                        removedReceipts.erase(at);
                    }
        addRow(c, f, rowQty, loadedFrom);
        // The bar moves to the new row, which is the last one.
        cur = int(rows.size());
    }
}

namespace {

std::string figure(double v, int dec) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", dec, v);
    return buf;
}

// A document line's figures: quantity, rate and amount, from the line row of alias under key.
std::string lineFigures(const char* alias, const std::string& key) {
    areas::Keep keep;
    if (!keep.select(alias)) return {};
    xb::dbSetOrder(1);
    // Looked up by order 1 on the alias. A missing or deleted line gives "".
    if (!xb::dbSeek(Value::str(key), 0) || xb::deleted()) return {};
    return "Qty: " + figure(fnum("BQY"), 3) + "  Rate: " + figure(fnum("BPE"), 2) +
           "  Amount: " + figure(fnum("BAT"), 2) + "  Party: " + ftextTrim("BSC");
}

// The sale lines that issued a lot: "(" + bill number + ":" + date + ":" + quantity + ") ", five a
// line, at most 4000 issues; "sale not found" when none.
std::vector<std::string> salesOfLot(const std::string& lot) {
    std::vector<std::pair<std::string, double>> issues;
    {
        areas::Keep keep;
        if (!keep.select("PACKING")) return {"sale not found"};
        xb::dbSetOrder(2);
        // Stops after 4000 issue rows of the lot.
        for (xb::dbSeek(Value::str(lot), 0); !xb::eof() && ftext("LOTNO") == lot && issues.size() < 4000; xb::dbSkip(1))
            if (!xb::deleted() && ftext("ACT") == "I" && ftext("ROEN").compare(0, 1, "q") == 0)
                issues.emplace_back(ftext("ROEN").substr(1, 7), fnum("IQY"));
    }
    std::vector<std::string> out;
    std::string row;
    int onRow = 0;
    for (const auto& [bill, qty] : issues) {
        // Without a matching BTEMP row, the raw bill key is shown with no date.
        std::string number = bill, date;
        {
            areas::Keep keep;
            if (keep.select("BTEMP")) {
                xb::dbSetOrder(0);
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
                    if (!xb::deleted() && ftext("BBN") == bill) {
                        number = GETBILLNO(ftextTrim("BTI"), Value::num(fnum("BNK")));
                        date = DTFORMAT(ftextTrim("BDE"));
                        break;
                    }
            }
        }
        row += "(" + number + ":" + date + ":" + quantityText(qty) + ") ";
        // Five issues to a line. A short last line is added after the loop.
        if (++onRow == 5) {
            out.push_back(row);
            row.clear();
            onRow = 0;
        }
    }
    if (!row.empty()) out.push_back(row);
    if (out.empty()) out.push_back("sale not found");
    return out;
}

}  // namespace

bool sizeRuleAsked(const std::string& item) {
    // Asked only when the business is "e", the edition is "A", and the item's PBASE1 is "0".
    return xb::alltrim(rs::MFCODE.text()) == "e" && xb::upper(xb::alltrim(rs::MVL.text())) == "A" &&
           xb::alltrim(productField(item, "PBASE1")) == "0";
}

bool GSIZERUL(Value& rule, int row, int col) {
    // The code-book prefix of the size rules, the same one sizeRuleText seeks with.
    static const std::string kSizeRules(1, char(0x97));
    for (;;) {
        bool back = false;
        if (!askStockField(row, col, "Press <F1> for list of size rules", rule, back) || back) return false;
        const std::string code = xb::alltrim(rule.s());
        // A blank rule or a code with rule text is accepted as typed.
        if (code.empty() || !sizeRuleText(code).empty()) return true;
        const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
        std::string picked;
        bool esc = false, listBack = false;
        F1("Select size rule", "<ESC>=Exit", kSizeRules, picked, esc, listBack);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
        if (!esc && !sizeRuleText(picked).empty()) {
            // The chosen code is padded to the field's width and redrawn where it was typed.
            rule = Value::str(xb::padr(picked, rule.s().size()));
            xb::dispOutAt(row, col, rule.s());
            return true;
        }
        BWARN(23, "Invalid size rule code");
    }
}

void LOTDISP() {
    const std::string alias = xb::upper(xb::aliasName());
    const bool purchase = alias == "PBILLS";
    // Shown only when the selected area is a bill line table, and only on a live row.
    if (!purchase && alias != "BILLS" && alias != "TBILL") return;
    if (xb::eof() || xb::deleted()) return;
    // Owner key of the line's lot rows: "p" for a purchase or "q" for a sale, then the bill key
    // and line, padded to eleven characters.
    const std::string owner = std::string(purchase ? "p" : "q") + ftext("BBN") + ftext("ENT");
    const double lineQty = fnum("BQY"), lineAmount = fnum("BAT");
    // Duty fields the table lacks read as 0.
    const auto duty = [](const char* f) { return xb::fieldPos(f) > 0 ? fnum(f) : 0.0; };
    const double excise = duty("EXAMT"), edCess = duty("EDCESS"), addDuty = duty("ADDUTY"), hedCess = duty("HEDCESS");
    const std::string item = ftextTrim("BIC");
    std::vector<StockRow> lots;
    {
        areas::Keep keep;
        areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
        if (!keep.select("PACKING")) return;
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str(xb::padr(owner, 11)), 0); !xb::eof() && ftext("ROEN") == xb::padr(owner, 11);
             xb::dbSkip(1))
            if (!xb::deleted()) lots.push_back(readStockRow());
    }
    std::vector<std::string> lines = {"Item : " + item + " " + xb::alltrim(productField(item, "IIN"))};
    if (lots.empty()) lines.push_back("No lot of the line");
    for (const StockRow& r : lots) {
        const std::string lot = r.text("LOTNO");
        lines.push_back("Lot no.: " + lot + "  " + xb::alltrim(r.text("LOTDS")));
        if (!purchase) {
            lines.push_back("Buyer's qty    : " + figure(r.num("IQY"), 3) +
                            "  Assessable value: " + figure(lineAmount, 2) +
                            "  Value per unit: " + figure(lineQty != 0 ? lineAmount / lineQty : 0, 2));
            lines.push_back("Excise duty    :" + figure(excise, 2) + "  ED cess  :" + figure(edCess, 2) +
                            "  Addl.duty      :" + figure(addDuty, 2) + "  H.ED cess:" + figure(hedCess, 2));
            // The lot's receipt and the supplier's figures on it.
            areas::Keep keep;
            if (keep.select("PACKING")) {
                xb::dbSetOrder(2);
                // The first live receipt of the lot in index order is shown.
                for (xb::dbSeek(Value::str(lot), 0); !xb::eof() && ftext("LOTNO") == lot; xb::dbSkip(1))
                    if (!xb::deleted() && ftext("ACT") == "R") {
                        const std::string from = xb::rtrim(ftext("ROEN"));
                        lines.push_back("Received: " + from + "  Qty: " + figure(fnum("IQY"), 3) +
                                        "  Left: " + figure(fnum("IBAL"), 3));
                        // A receipt posted by a purchase line has an eleven-character key starting
                        // with "p". The rest of the key is that line's bill key and line.
                        if (from.size() == 11 && from[0] == 'p') {
                            const std::string f = lineFigures("PBILLS", from.substr(1));
                            if (!f.empty()) lines.push_back("Supplier: " + f);
                            for (const std::string& m : makerFigureLines(from.substr(1), true)) lines.push_back(m);
                        }
                        break;
                    }
            }
        } else {
            for (const std::string& s : salesOfLot(lot)) lines.push_back(s);
            const std::string f = lineFigures("PBILLS", owner.substr(1));
            if (!f.empty()) lines.push_back("Supplier: " + f);
            for (const std::string& m : makerFigureLines(owner.substr(1), false)) lines.push_back(m);
        }
    }
    const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    BOX(4, 0, 21, 79, "N", "N");
    // At most 16 lines fit in the box. Lines beyond them are not shown.
    for (size_t i = 0; i < lines.size() && i < 16; ++i) xb::dispOutAt(int(5 + i), 1, xb::padr(lines[i], 78));
    WARN(23, "Press any key to proceed");
    xb::inkey(0);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
}

namespace {

Value lotdispProc(xb::Args&) {
    LOTDISP();
    return Value();
}

const xb::ProcDef kPackingProcDefs[] = {
    {"LOTDISP", lotdispProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// Table of this file's procedures, for registration by the caller.
const xb::ProcTable kPackingProcs = kPackingProcDefs;

}  // namespace kx
