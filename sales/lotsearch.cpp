#include "sales/lotsearch.h"

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "sales/billutils.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// What owns a lot row, by the first letter of its owner key.
std::string ownerKind(const std::string& roen, const std::string& act) {
    // The first letter of the owner key picks the kind, and ACT "R" marks the receiving side. So
    // for 'q' a receipt is a sales return, while for 'p' a receipt is the purchase itself and an
    // issue is the purchase return.
    const char c = roen.empty() ? ' ' : roen[0];
    if (c == 'q') return act == "R" ? "Sales return" : "Sales";
    if (c == 'p') return act == "R" ? "Purchase" : "Purchase return";
    if (c == 's' || c == 'S') return "Stock voucher";
    if (c == 'o' || c == 'c') return "Contract";
    return act == "R" ? "Receipt" : "Issue";
}

// The name of a code, else the code itself.
std::string nameOf(const char* alias, const char* order, const std::string& code, const char* field) {
    // A code whose look-up gives an empty name is shown as the trimmed code instead.
    const std::string name = codeName(alias, order, code, field);
    return name.empty() ? xb::alltrim(code) : name;
}

}  // namespace

std::vector<std::string> lotLines(const std::string& lotTyped) {
    std::vector<std::string> out;
    // Lot numbers are 8 digits: a shorter number typed is zero-filled.
    std::string typed = xb::alltrim(lotTyped);
    // For example, "123" becomes "00000123". An entry with letters, or already 8 or more
    // characters long, is not zero-filled and is only padded on the right with spaces.
    if (!typed.empty() && typed.size() < 8 && typed.find_first_not_of("0123456789") == std::string::npos)
        typed = xb::padl(typed, 8, '0');
    const std::string lot = xb::padr(typed, 8);
    // A blank entry gives no lines and opens nothing.
    if (xb::alltrim(lot).empty()) return out;
    areas::OpenIfNeeded open("PACKING", "pack2");
    areas::Keep keep;
    if (!keep.select("PACKING")) return out;
    SETORDER("LOTNO");
    struct Row {
        std::string roen, act, item, date, party, god;
        double qty, bal;
    };
    std::vector<Row> rows;
    for (xb::dbSeek(Value::str(lot), 0); !xb::eof() && ftext("LOTNO") == lot; xb::dbSkip()) {
        // An owner key made only of zeros, or an empty one, leaves find_first_not_of at npos, so
        // such a row is skipped.
        if (xb::deleted() || ftext("ROEN").find_first_not_of('0') == std::string::npos) continue;
        rows.push_back({ftext("ROEN"), ftext("ACT"), ftext("IIC"), ftext("EDT"), ftext("GSC"), ftext("GOD"),
                        fnum("IQY"), fnum("IBAL")});
    }
    if (rows.empty()) return out;
    // The heading's product comes from the first row alone; the other rows' items are not compared
    // with it.
    const std::string item = rows.front().item;
    out.push_back("Lot " + xb::alltrim(lot) + "  Product: " + xb::alltrim(item) + " " +
                  nameOf("PRODUCT", "IIC", item, "IIN"));
    for (const Row& r : rows) {
        // A blank date becomes 10 spaces so the party and quantity columns still line up.
        const std::string date = xb::alltrim(r.date).empty() ? std::string(10, ' ') : DTC0(Value::str(r.date), 2).s();
        std::string l = xb::padr(ownerKind(r.roen, r.act), 16) + date + " " +
                        xb::padr(xb::left(nameOf("MASTER", "MCE", r.party, "MNE"), 24), 24) + MAKESTR(r.qty, 11, 3) +
                        " " + xb::padr(xb::left(nameOf("AREA1", "ACE", r.god, "ANE"), 12), 12);
        // Only receiving rows carry a remaining balance worth showing.
        if (r.act == "R") l += " Bal:" + xb::alltrim(MAKESTR(r.bal, 11, 3));
        out.push_back(l);
    }
    return out;
}

void LSEARCH() {
    const std::string screen = xb::saveScreen();
    Value lot = Value::str(std::string(8, ' '));
    xb::dispOutAt(22, 2, "Search Lot No.:");
    GetsField f;
    f.row = 22;
    f.col = 18;
    f.mode = "X";
    GETS(lot, f);
    // Esc or going back leaves with the screen restored and nothing searched.
    if (f.esc || f.back) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    const std::vector<std::string> lines = lotLines(lot.s());
    if (lines.empty()) {
        BWARN(23, xb::alltrim(lot.s()) + " not found");
        return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    }
    // The rows in a box, a page at a time.
    constexpr int kTop = 4, kRowsShown = 17;
    // Each page clears screen rows 3 to 21 and then writes up to 17 lines from row 4. For example,
    // 40 lines give pages starting at 0, 17 and 34, the last holding 6 lines.
    for (size_t at = 0; at < lines.size(); at += kRowsShown) {
        for (int r = kTop - 1; r <= kTop + kRowsShown; ++r) xb::dispOutAt(r, 0, std::string(80, ' '));
        for (size_t i = at; i < lines.size() && i < at + kRowsShown; ++i)
            xb::dispOutAt(kTop + int(i - at), 1, xb::left(lines[i], 78));
        // Esc at the prompt stops the paging before the remaining pages.
        if (BWARN(23, "Press any key to continue") == "\x1b") break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// LSEARCH is listed by name but flagged as not callable from stored text.
const xb::ProcDef kLotSearchProcDefs[] = {
    {"LSEARCH", xb::adapt<LSEARCH>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLotSearchProcs = kLotSearchProcDefs;

}  // namespace kx
