// The item utilities menu (AIPRG3) and its screens: merges, field copies, price changes, special
// groups (AIPRG12), raw materials (PRATIO), expense heads (PRODEXP), stock activities (PRODACT)
// and the salesman commission rules (AIPRG3A).
#include <algorithm>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/chargeheads.h"
#include "masters/items_utils.h"
#include "masters/price_import.h"
#include "masters/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/multipick.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

constexpr std::string_view kUnsupported = "Option not supported to the version";

std::string firmTitle(const std::string& what) { return "kovra:" + xb::alltrim(rs::CN.text()) + what; }
bool editionA() { return rs::MVL.text() != "K"; }

void entryBox(const std::string& title) {
    xb::clearArea(3, 0, 22, 79);
    BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
    xb::dispOutAt(kit::kTop, kit::kLeft + 2, title);
}

// An item through the item look-up: the edition's question, the code of a live item or a refusal.
kit::Step askItem(int row, const std::string& label, std::string& code, const char* help = nullptr) {
    areas::OpenIfNeeded p("product", "xiic");
    for (;;) {
        std::string c = code;
        const kit::Step s = kit::askCode(row, label, help ? help : "Enter product code  or search letters", "product",
                                         editionA() ? "I" : "5", c, 5);
        if (s != kit::kNext) return s;
        if (!c.empty() && !seekText("product", xb::padr(c, 5), "IIC").empty()) {
            code = c;
            return kit::kNext;
        }
        kit::refuse((editionA() ? "Such Item does not exist" : "Not a valid Item code:") + c);
    }
}

bool confirmed(int row, const std::string& label, const std::string& help, const std::string& dflt = "Y") {
    std::string answer = dflt;
    bool back = false;
    if (!kit::askText(row, label, help, answer, 1, back, "!")) return false;
    return xb::upper(answer) == "Y";
}

// --- merges --------------------------------------------------------------------------------------

// Merges pairs until Esc; true when at least one merge ran.
bool mergeScreen(MergeKind kind) {
    const bool item = kind == MergeKind::Item;
    const std::string what = item ? "Item" : kind == MergeKind::StockGroup ? "Stock group" : "Other group";
    const std::string groupHelp =
        kind == MergeKind::StockGroup ? "Enter the stock group  name" : "Enter the other group  name";
    const std::string group = kind == MergeKind::StockGroup ? "C" : "L";
    bool merged = false;
    for (;;) {
        entryBox(what + " Merging Service");
        std::string oldCode, newCode;
        const auto ask = [&](int row, const std::string& label, std::string& code) {
            if (item) return askItem(row, label, code);
            for (;;) {
                std::string c = code;
                const kit::Step s = kit::askCode(row, label, groupHelp, "area1", "f", c, 5, "X", false, group);
                if (s != kit::kNext) return s;
                if (xb::left(c, 1) == group && !seekText("area1", xb::padr(c, 5), "ACE").empty()) {
                    code = c;
                    return kit::kNext;
                }
                kit::refuse("Such stock group does not exists");
            }
        };
        areas::OpenIfNeeded a("area1", "ace1");
        const kit::Step s = kit::runChain({
            [&] { return ask(6, item ? "Old Item:" : "Old Group", oldCode); },
            [&] { return ask(8, item ? "New item:" : "New Group", newCode); },
        });
        if (s != kit::kNext) break;
        if (!confirmed(10, "Confirm", "Confirm by pressing <Y> ", "N")) continue;
        WARN(23, "Please wait!");
        std::string why;
        if (mergeCodes(kind, oldCode, newCode, &why))
            merged = true;
        else
            kit::refuse(why);
    }
    return merged;
}

// --- change multiple fields ----------------------------------------------------------------------

// The items picked in the item pick list; false after Esc, the all-items key or an empty pick.
bool pickItems(std::vector<std::string>& items) {
    WARN(23, "Searching items of specified group");
    std::vector<PickMember> picked;
    areas::OpenIfNeeded p("product", "xiic");
    if (!WIND3(picked, "5", "", true) || picked.empty()) return false;
    for (const PickMember& m : picked) items.push_back(xb::alltrim(m.code));
    return true;
}

void changeFieldsScreen() {
    entryBox("Change multiple fields");
    std::string base;
    if (askItem(6, "Item base:", base) != kit::kNext) return;
    const std::vector<CopyableField> fields = copyableItemFields();
    if (fields.empty()) return;
    // Up to four columns of 20 with a one-character flag each.
    xb::clearArea(3, 0, 22, 79);
    WARN(23, "Specify  'Y' in the fields to be changed accoarding base item");
    std::vector<std::string> flags(fields.size(), "N");
    const int perColumn = 18;
    for (size_t i = 0; i < fields.size() && i < size_t(perColumn * 4); ++i)
        xb::dispOutAt(4 + int(i) % perColumn, 20 * int(i / perColumn), xb::left(fields[i].caption, 17));
    for (size_t i = 0; i < fields.size() && i < size_t(perColumn * 4);) {
        Value v = Value::str(flags[i]);
        GetsField f;
        f.row = 4 + int(i) % perColumn;
        f.col = 20 * int(i / perColumn) + 18;
        f.mode = "!";
        GETS(v, f);
        if (f.esc) return;
        if (f.back) {
            if (i > 0) --i;
            continue;
        }
        flags[i] = xb::upper(xb::alltrim(v.s())) == "Y" ? "Y" : "N";
        ++i;
    }
    std::vector<std::string> chosen;
    for (size_t i = 0; i < fields.size(); ++i)
        if (flags[i] == "Y") chosen.push_back(fields[i].field);
    std::vector<std::string> items;
    if (!pickItems(items)) return;
    WARN(23, "Please wait!");
    copyItemFields(base, items, chosen);
}

// --- price change --------------------------------------------------------------------------------

void priceChangeScreen() {
    entryBox("Price change");
    const std::vector<PriceField> bases = basePriceFields(), targets = targetPriceFields();
    std::vector<std::string> baseNames, targetNames;
    for (const PriceField& p : bases) baseNames.push_back(p.caption);
    for (const PriceField& p : targets) targetNames.push_back(p.caption);
    std::string base = "0", target = "0";
    double percent = 0, rounding = 1;
    bool back = false;
    const kit::Step s = kit::runChain({
        [&] {
            return kit::askOption(6, "Base Price:", "Pickup base price on which changes take place", baseNames, base,
                                  back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            return kit::askOption(8, "Target Price:", "Pickup target price", targetNames, target, back) ? kit::kNext
                                                                                                        : kit::kBack;
        },
        [&] {
            return kit::askNumber(10, "Add/Less %:", "Enter add /less % in base price to get target price", percent,
                                  "'9999.9999'", back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            if (!kit::askNumber(
                    12, "Round off (Paise):", "Enter rounding off figure in paisa in prices,<100> for one rupee",
                    rounding, "'999'", back))
                return kit::kBack;
            if (rounding < 0) {
                kit::refuse("Invalid rounding off figure");
                return kit::kAgain;
            }
            return kit::kNext;
        },
    });
    if (s != kit::kNext) return;
    std::vector<std::string> items;
    if (!pickItems(items)) return;
    if (xb::upper(BWARN(23, "Press <Y> to confirm chages of prices")) != "Y") return;
    WARN(23, "Please wait!");
    changeItemPrices(items, bases[size_t(base[0] - '0')].field, targets[size_t(target[0] - '0')].field, percent,
                     rounding);
}

// --- lists of rows attached to an item ------------------------------------------------------------

// A list with an add line at its foot; the line chosen (lines.size() for the add line), or -1
// after Esc; *del set when Del was pressed on it.
int chooseLine(const std::string& title, const std::vector<std::string>& lines, const std::string& addLine, bool* del) {
    xb::clearArea(3, 0, 22, 79);
    xb::dispOutAt(3, 2, title);
    Value prompts = Value::array();
    const size_t shown = std::min<size_t>(lines.size(), 17);
    const size_t first = lines.size() - shown;
    for (size_t i = first; i < lines.size(); ++i)
        prompts.a().items.push_back(
            Value::str(std::to_string(5 + int(i - first)) + "|2|" + xb::padr(lines[i], 74) + "|" + title));
    prompts.a().items.push_back(Value::str(std::to_string(5 + int(shown)) + "|2|" + addLine + "|" + title));
    ADDKEYS(std::vector<int>{xb::K_DEL});
    const int choice = MENUCH(prompts, int(shown) + 1, false);
    const int key = int(rs::PROCKEY.number());
    ADDKEYS(std::vector<int>{});
    if (choice == 0) return -1;
    *del = key == xb::K_DEL;
    return int(first) + choice - 1;
}

std::string partLine(const ItemPart& p) {
    if (p.kind == "a") {
        const char* const acts[] = {"CONSUME", "BY-PROD", "Labour"};
        const int a = p.act.size() == 1 && p.act[0] >= '0' && p.act[0] <= '2' ? p.act[0] - '0' : 0;
        return xb::padr(p.part, 6) + xb::padr(seekText("product", xb::padr(p.part, 5), "IIN"), 36) +
               xb::padr(acts[a], 9) + (p.formula.empty() ? xb::strNum(p.qty, 12, 6) : p.formula);
    }
    if (p.kind == "m")
        return xb::padr(p.part, 6) + xb::padr(seekText("master", xb::padr(p.part, 5), "MNE"), 36) +
               xb::strNum(p.qty, 11, 5);
    if (p.kind == "n")
        return xb::padr(xb::left(p.part, 1), 6) + xb::padr(seekText("sysfirm", "5" + xb::left(p.part, 1), "VV"), 36) +
               xb::strNum(p.qty, 11, 5);
    return xb::padr(p.serial, 6) + xb::padr(p.part, 6) + xb::padr(seekText("product", xb::padr(p.part, 5), "IIN"), 36) +
           xb::strNum(p.qty, 10, 3);
}

// The question of one row; the row is stored (or cancelled) on its last answer.
using PartForm = bool (*)(ItemPart& p);

void partsList(const std::string& kind, const std::string& item, const std::string& title, const std::string& addLine,
               PartForm form) {
    areas::OpenIfNeeded b("bprod", "bprod");
    areas::OpenIfNeeded p("product", "xiic");
    areas::OpenIfNeeded m("master", "mce");
    for (;;) {
        const std::vector<ItemPart> parts = itemParts(kind, item);
        std::vector<std::string> lines;
        for (const ItemPart& part : parts) lines.push_back(partLine(part));
        bool del = false;
        const int at = chooseLine(title, lines, addLine, &del);
        if (at < 0) return;
        if (size_t(at) < parts.size() && del) {
            removeItemPart(parts[size_t(at)].rec);
            continue;
        }
        ItemPart part;
        if (size_t(at) < parts.size()) {
            part = parts[size_t(at)];
        } else {
            part.kind = kind;
            part.item = item;
        }
        entryBox(title);
        form(part);
    }
}

void ratioCancelled() { BWARN(23, "Ratio cancelled" + rs::GM.text()); }

// Stores a ratio row, or tells it cancelled.
void storeRatio(const ItemPart& p) {
    if (!storeItemPart(p)) ratioCancelled();
}

bool rawMaterialForm(ItemPart& p) {
    const bool isNew = p.rec == 0;
    const std::string business = xb::alltrim(rs::MFCODE.text());
    const std::string pbase = seekText("product", xb::padr(p.item, 5), "PBASE");
    const std::string pbase1 = seekText("product", xb::padr(p.item, 5), "PBASE1");
    bool back = false;
    if (p.act.empty()) p.act = "0";
    const auto byFormula = [&] {
        return (business == "9" && pbase1 == "0") || (rs::MVL0.text() == "G" && p.act == "2");
    };
    const auto byQty = [&] {
        return business != "9" && ((p.act == "0" && pbase == "0") || (p.act == "1" && pbase == "1"));
    };
    std::string answer = "0";
    const kit::Step s = kit::runChain({
        [&] {
            if (!isNew) return kit::kSkip;
            return askItem(6, "Item    :", p.part, "Enter Raw material or By- Product in production of the item ");
        },
        [&] {
            return kit::askOption(8, "Activity:", "Pickup activity of production,select= " + rs::E.text() + " ",
                                  {"CONSUME", "BY-PROD", "Labour"}, p.act, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            if (!byQty()) return kit::kSkip;
            return kit::askNumber(10, "Quantity:", "Enter Consumption/Production Qty of raw material/By-product", p.qty,
                                  "'9999.999999'", back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            if (!byFormula()) return kit::kSkip;
            areas::OpenIfNeeded a("area", "ace");
            std::string f = p.formula;
            const kit::Step r = kit::askCode(10, "Formula :", "Enter formula to calc consumption/produced qty", "area",
                                             "e", f, 5, "X", false, "#");
            if (r != kit::kNext) return r;
            if (xb::left(f, 1) != "#" || seekText("area", xb::padr(f, 5), "ACE").empty()) {
                kit::refuse("Such Formula does not exist");
                return kit::kAgain;
            }
            p.formula = f;
            return kit::kNext;
        },
        [&] {
            return kit::askOption(12, "Confirm :", "Confirm entries,select= " + rs::E.text() + " ", {"Yes", "No "},
                                  answer, back)
                       ? kit::kNext
                       : kit::kBack;
        },
    });
    if (s != kit::kNext || answer != "0") return false;
    if (byQty() || !byFormula()) {
        storeRatio(p);
        return true;
    }
    p.qty = p.qty == 0 ? 1 : p.qty;
    storeItemPart(p);
    return true;
}

// A one-letter code of the code book of kind on the row: a letter typed, or F1 (Enter on a blank)
// for the list under title. A letter the book does not hold is refused and asked again; false
// on Esc.
struct BookCode {
    const char *label, *help, *title, *exitText, *kind, *refusal;
};
bool askBookCode(int row, const BookCode& b, std::string& code) {
    for (;;) {
        xb::dispOutAt(row, kit::kLabel, b.label);
        WARN(23, b.help);
        std::string c = xb::left(code, 1);
        bool esc = false, back = false;
        F10(row, kit::kField, b.title, b.exitText, b.kind, c, esc, back);
        if (esc) return false;
        if (!back && !xb::alltrim(c).empty()) {
            code = xb::left(c, 1);
            return true;
        }
        kit::refuse(b.refusal);
    }
}

bool expenseForm(ItemPart& p) {
    const bool isNew = p.rec == 0;
    if (p.rec == 0) p.qty = 100;
    bool back = false;
    const kit::Step s = kit::runChain({
        [&] {
            if (!isNew) return kit::kSkip;
            for (;;) {
                std::string c = p.part;
                const kit::Step r = kit::askCode(6, "Head    :", "Enter expense/stock head included to calc production",
                                                 "master", "1", c, 5);
                if (r != kit::kNext) return r;
                const std::string refusal = expenseHeadRefusal(c);
                if (refusal.empty()) {
                    p.part = c;
                    return kit::kNext;
                }
                kit::refuse(refusal);
            }
        },
        [&] {
            return kit::askNumber(8, "Share   :", "Enter share of expenses/stock to the product", p.qty, "'9999.99999'",
                                  back)
                       ? kit::kNext
                       : kit::kBack;
        },
    });
    if (s != kit::kNext) return false;
    storeRatio(p);
    return true;
}

bool activityForm(ItemPart& p) {
    const bool isNew = p.rec == 0;
    if (p.rec == 0) p.qty = 100;
    bool back = false;
    const kit::Step s = kit::runChain({
        [&] {
            if (!isNew) return kit::kSkip;
            std::string c = xb::left(p.part, 1);
            if (!askBookCode(6,
                             {"Activity:", "Enter Activity code or F1 for activity list",
                              "<Select Activity code or create new head>", "<NEW ACTIVITY>", "5",
                              "Such activity does not exist"},
                             c))
                return kit::kBack;
            p.part = c + "0000";
            return kit::kNext;
        },
        [&] {
            return kit::askNumber(8, "Share   :", "Enter share of activity to the product", p.qty, "'9999.99999'", back)
                       ? kit::kNext
                       : kit::kBack;
        },
    });
    if (s != kit::kNext) return false;
    storeRatio(p);
    return true;
}

bool memberForm(ItemPart& p) {
    const bool isNew = p.rec == 0;
    if (isNew) {
        p.serial = std::to_string(itemParts("d", p.item).size() + 1);
        p.qty = 1;
    }
    bool back = false;
    const kit::Step s = kit::runChain({
        [&] { return isNew ? askItem(6, "Item    :", p.part) : kit::kSkip; },
        [&] {
            return kit::askText(8, "Serial  :", "Confirm item serial in group or breif identification", p.serial, 5,
                                back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            return kit::askNumber(10, "Quantity:", "Confirm item qty in group", p.qty, "'9999.999'", back) ? kit::kNext
                                                                                                           : kit::kBack;
        },
    });
    if (s != kit::kNext) return false;
    storeItemPart(p);
    return true;
}

// The item whose rows a list keeps, asked first from the menu.
void itemPartsFromMenu(const char* proc) {
    entryBox("Item");
    std::string item;
    if (askItem(6, "Item    :", item) != kit::kNext) return;
    xb::callProc(proc, {Value::str(item)});
}

// --- commission rules ------------------------------------------------------------------------------

bool commissionForm(CommissionRule& r) {
    std::string products = r.allItems ? "1" : "0", waiters = r.allSalesmen ? "1" : "0";
    std::string method = r.method == "1" ? "1" : "0";
    bool back = false;
    const kit::Step s = kit::runChain({
        [&] {
            return kit::askOption(6, "Products:", "Pickup option for products ,To select= " + rs::E.text() + " ",
                                  {"Selective", "All "}, products, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            if (products == "1") return kit::kSkip;
            return askItem(7, "Product :", r.item, "Enter begining letters of product");
        },
        [&] {
            return kit::askOption(8, "Waiters :", "Pickup option for waiters ,To select= " + rs::E.text() + " ",
                                  {"Selective", "All "}, waiters, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            if (waiters == "1") return kit::kSkip;
            std::string c = r.salesman;
            if (!askBookCode(9,
                             {"Waiter  :", "Press <F1> for waiter list", "<Select waiter>", "", "a",
                              "Such waiter does not exist"},
                             c))
                return kit::kBack;
            r.salesman = c;
            return kit::kNext;
        },
        [&] {
            return kit::askNumber(10, "Rate     :", "Enter rate of commission", r.rate, "'9999.999'", back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            return kit::askOption(11, "Method  :", "Pickup method for commission rate,To select= " + rs::E.text() + " ",
                                  {"PerQty", "PerCent"}, method, back)
                       ? kit::kNext
                       : kit::kBack;
        },
    });
    if (s != kit::kNext) return false;
    if (!confirmed(13, "Confirm :", "Confirm Commission rates")) return false;
    r.allItems = products == "1";
    r.allSalesmen = waiters == "1";
    r.method = method;
    storeCommissionRule(r);
    return true;
}

}  // namespace

bool backupWarningAccepted() {
    const std::string saved = xb::saveScreen();
    BOX(8, 8, 15, 72, "N", "Y");
    const char* const lines[] = {"Warning !", "Before proceeding this option ,Backup is necessary",
                                 "In case of system faliure,Data should be loaded from backup",
                                 "If you are working on LAN ,Please shut-down all other Nodes",
                                 "Press <Y> to accept message"};
    int row = 9;
    for (const char* l : lines) xb::dispOutAt(row++, 10, l);
    const std::string k = WAIT0();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    return k == "Y" || k == "y";
}

void PRATIO(const std::string& item) {
    partsList("a", item, "Define raw material head to produce the required item", "<Add Raw material>",
              rawMaterialForm);
}
void PRODEXP(const std::string& item) {
    partsList("m", item, "Define expense/stock head to determine production cost of item", "<Add expense head>",
              expenseForm);
}
void PRODACT(const std::string& item) {
    partsList("n", item, "Define other stock activities for considering in production cost", "<Add activity head>",
              activityForm);
}

void AIPRG12() {
    areas::OpenIfNeeded a("area1", "ace1");
    for (;;) {
        entryBox(firmTitle("Special group ") + "Item-wise");
        std::string group;
        const kit::Step s = kit::askCode(6, "Group   :", "Enter Special group names of items or search letters",
                                         "area1", "f", group, 5, "X", false, "W");
        if (s == kit::kAgain) continue;
        if (s != kit::kNext) return;
        if (xb::left(group, 1) != "W" || seekText("area1", xb::padr(group, 5), "ACE").empty()) {
            kit::refuse("Such special group does not exist");
            continue;
        }
        partsList("d", group, "Define items in this special group ", "<Add item> ", memberForm);
    }
}

void AIPRG3A() {
    areas::OpenIfNeeded p("product", "xiic");
    const std::string title = firmTitle("Fix Bottom Charging/Discounts");
    WARN(23, "Select option to fix itemwise/salesman wise commission");
    for (;;) {
        const std::vector<CommissionRule> rules = commissionRules();
        std::vector<std::string> lines;
        for (const CommissionRule& r : rules)
            lines.push_back(xb::padr(commissionItemKey(r), 12) + xb::padr(commissionSalesmanKey(r), 12) +
                            xb::strNum(r.rate, 9, 3) + (r.method == "1" ? " PerCent" : " PerQty"));
        bool del = false;
        const int at = chooseLine("Specify Itemwise commission rates paid to salesmen", lines, "<Add>", &del);
        if (at < 0) return;
        if (size_t(at) < rules.size() && del) {
            if (xb::upper(BWARN(23, "Press <Y> to confirm cancellation")) == "Y")
                removeCommissionRule(rules[size_t(at)].rec);
            continue;
        }
        CommissionRule r = size_t(at) < rules.size() ? rules[size_t(at)] : CommissionRule{};
        entryBox(title);
        commissionForm(r);
    }
}

void AIPRG3() {
    const bool a = editionA();
    const bool commission = a && rs::MVL0.text() == "A";
    const std::vector<std::string> rows = {
        "B.Merge Items.",
        "C.Recall Items",
        "D.Change multiple fields.",
        "E.Define Special Group.",
        "F.Define raw materials.",
        "G.Other exp heads for costing.",
        "H.Stock activities for costing.",
        "I.Export products to KOVRA.",
        "J.Import products from KOVRA.",
        "K.Export products to others.",
        "L.Import products from others.",
        a ? "M.Merge Stock groups." : "*******",
        a ? "N.Merge Other groups." : "*******",
        "O.Price change.",
        "P.Update price from CSV/DBF.",
    };
    bool merged = false;
    int choice = 1;
    areas::OpenIfNeeded p("product", "xiic");
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 24, 6 + int(rows.size()) + (commission ? 1 : 0), 58);
        Value prompts = Value::array();
        for (size_t i = 0; i < rows.size(); ++i)
            prompts.a().items.push_back(Value::str(std::to_string(5 + int(i)) + "|26|" + rows[i] + "|"));
        if (commission)
            prompts.a().items.push_back(Value::str(std::to_string(5 + int(rows.size())) + "|26|Q.SalesManCommission|"));
        choice = MENUCH(prompts, choice, false);
        if (choice == 0) break;
        const char letter = choice <= int(rows.size()) ? char('A' + choice) : 'Q';
        switch (letter) {
        case 'B':
            if (backupWarningAccepted()) merged = mergeScreen(MergeKind::Item) || merged;
            break;
        case 'D':
            if (backupWarningAccepted()) changeFieldsScreen();
            break;
        case 'E':
            AIPRG12();
            break;
        case 'F':
            itemPartsFromMenu("PRATIO");
            break;
        case 'G':
            itemPartsFromMenu("PRODEXP");
            break;
        case 'H':
            itemPartsFromMenu("PRODACT");
            break;
        case 'M':
        case 'N':
            if (!a) {
                BWARN(23, std::string(kUnsupported) + rs::GM.text());
                break;
            }
            if (backupWarningAccepted())
                merged = mergeScreen(letter == 'M' ? MergeKind::StockGroup : MergeKind::OtherGroup) || merged;
            break;
        case 'O':
            if (backupWarningAccepted()) priceChangeScreen();
            break;
        case 'P':
            AIPRG1A();
            break;
        case 'Q':
            AIPRG3A();
            break;
        default:
            BWARN(23, std::string(kUnsupported) + rs::GM.text());
        }
    }
    if (merged) endForRebuild("Execute REBUILDING and REWRITE utility " + rs::GM.text());
}

namespace {

Value aiprg3Proc(xb::Args&) {
    AIPRG3();
    return Value();
}
Value aiprg12Proc(xb::Args&) {
    AIPRG12();
    return Value();
}
Value aiprg3aProc(xb::Args&) {
    AIPRG3A();
    return Value();
}
Value pratioProc(xb::Args& a) {
    PRATIO(xb::alltrim(a.text(0)));
    return Value();
}
Value prodexpProc(xb::Args& a) {
    PRODEXP(xb::alltrim(a.text(0)));
    return Value();
}
Value prodactProc(xb::Args& a) {
    PRODACT(xb::alltrim(a.text(0)));
    return Value();
}

const xb::ProcDef kRows[] = {
    {"AIPRG3", aiprg3Proc, xb::PROC_NOT_FROM_TEXT},   {"AIPRG12", aiprg12Proc, xb::PROC_NOT_FROM_TEXT},
    {"AIPRG3A", aiprg3aProc, xb::PROC_NOT_FROM_TEXT}, {"PRATIO", pratioProc, xb::PROC_NOT_FROM_TEXT},
    {"PRODEXP", prodexpProc, xb::PROC_NOT_FROM_TEXT}, {"PRODACT", prodactProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kItemUtilProcs = kRows;

}  // namespace kx
