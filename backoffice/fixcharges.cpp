// Fixed bottom-charge rules: their codes, the heads a rule may name, their storing and the
// screen that keeps them.
#include "backoffice/fixcharges.h"

#include <algorithm>

#include "backoffice/designer_internal.h"
#include "backoffice/taxforms_internal.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// Maps a side to the kind letter of its charge heads in the sysfirm code book: "1" gives '2', "2"
// gives 'w', and every other side, "0" included, gives '3'. fixableHeads uses the letter both to
// seek the code-book rows and as the kind passed to readChargeHead.
char headKind(const std::string& side) { return side == "1" ? '2' : side == "2" ? 'w' : '3'; }

}  // namespace

// Only the first character of the trimmed series is kept, and a blank series becomes "*". Side "0"
// is prefixed with "8" and any other side with "j". For example, side "1" with series " B " gives
// "jB", and side "0" with "" gives "8*", which ruleLine shows as "All".
std::string fixSeriesCode(const std::string& side, const std::string& series) {
    const std::string s = xb::alltrim(series);
    return std::string(side == "0" ? "8" : "j") + (s.empty() ? "*" : s.substr(0, 1));
}

// The trimmed name is cut to 5 and padded to 5, then followed by the trimmed code padded to 5. For
// example, name "Ram Traders" with code "B12" gives "Ram TB12  ". scopeText later splits the text
// at position 5 to show "Ram T(B12)".
std::string fixScopeCode(const std::string& name, const std::string& code) {
    return xb::padr(xb::left(xb::alltrim(name), 5), 5) + xb::padr(xb::alltrim(code), 5);
}

// The result is the zero-based option digit of "All Items" in askRule's item-scope list. That list
// has seven entries when the trimmed MVL text starts with "A" (any case), so "All Items" is "6";
// it has five entries otherwise, so "All Items" is "4".
std::string fixAllItems() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "A" ? "6" : "4"; }

// Returns {} when sysfirm cannot be selected. The scan reads code-book rows in two stages: all
// letters are gathered first, and readChargeHead runs only after the Keep block has closed. This
// way the sysfirm walk is finished before any head is read.
std::vector<std::pair<char, std::string>> fixableHeads(const std::string& side) {
    const char kind = headKind(side);
    std::vector<char> letters;
    {
        areas::Keep keep;
        if (!keep.select("sysfirm")) return {};
        xb::dbSetOrder(1);
        // The walk starts at the first key of the kind in order 1 and stops at eof or at the first
        // row whose VN no longer starts with the kind. Deleted rows are skipped, and so are rows
        // whose VN has no second character or a blank one.
        for (xb::dbSeek(Value::str(std::string(1, kind)), 0); !xb::eof() && ftext("VN")[0] == kind; xb::dbSkip())
            if (!xb::deleted() && ftext("VN").size() > 1 && ftext("VN")[1] != ' ') letters.push_back(ftext("VN")[1]);
    }
    std::vector<std::pair<char, std::string>> out;
    for (char letter : letters) {
        const ChargeHead h = readChargeHead(kind, letter);
        // A letter is offered only when its head is both found and settled. Other letters are
        // dropped without notice.
        if (h.found && h.settled) out.emplace_back(letter, h.name);
    }
    // The pairs are sorted by letter first, and by name only when letters repeat.
    std::sort(out.begin(), out.end());
    return out;
}

bool addFixRule(const FixRule& r) {
    // Opens fixchrg with its enttype index when it is not open yet, so the append works even when
    // FIXBOTM has not opened the tables.
    const areas::OpenIfNeeded rules("fixchrg", "enttype");
    areas::Keep keep;
    if (!keep.select("fixchrg")) return false;
    // The table lock is taken before the record is appended and is released only after the commit.
    // No other node can append between ADDREC and the writes of the fields.
    FILELOCK();
    ADDREC();
    // All ten fields are stored as text. CHRGCODE receives the picked head letters in the order
    // they were picked, for example "CA".
    const std::pair<const char*, std::string> fields[] = {
        {"ENTTYPE", r.side},      {"SRSFIX", r.seriesFix}, {"SRSCODE", r.seriesCode}, {"PTYFIX", r.partyFix},
        {"PTYCODE", r.partyCode}, {"ITMFIX", r.itemFix},   {"ITMCODE", r.itemCode},   {"GDSFIX", r.goodsFix},
        {"GDSCODE", r.goodsCode}, {"CHRGCODE", r.heads}};
    for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
    xb::dbCommit();
    UN_LOCK();
    return true;
}

// Does nothing when rec lies past the end or the row is already deleted, so a second removal of
// the same rule is harmless. Only the record is locked, not the table.
void removeFixRule(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("fixchrg")) return;
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted()) return;
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
}

namespace {

// --- the list ------------------------------------------------------------------------------------

constexpr const char* kRulesCode = "\xE8";

// The code is padded to 10 so that substr(5) always exists. kFixAll shows as "All"; any other code
// shows as its name part and its code part in parentheses, for example "Ram TB12  " gives "Ram
// T(B12)".
std::string scopeText(const std::string& code) {
    const std::string c = xb::padr(code, 10);
    return c == kFixAll ? std::string("All") : xb::rtrim(c.substr(0, 5)) + "(" + xb::rtrim(c.substr(5)) + ")";
}

// Builds one list line from the current fixchrg record. The column offsets 0, 5, 22, 39 and 56
// match the heads given in kCodesFixcharges.
ViewLine ruleLine() {
    ViewLine l;
    const std::string series = viewFieldTrim("SRSCODE");
    // For the series column, a code whose second character is "*" shows "All". Any other code
    // shows without its kind character, so "jB" shows as "B".
    l.text = DVIEW2({{0, series.size() > 1 && series[1] == '*' ? std::string("All") : series.substr(1)},
                     {5, scopeText(viewField("PTYCODE"))},
                     {22, scopeText(viewField("ITMCODE"))},
                     {39, scopeText(viewField("GDSCODE"))},
                     {56, viewFieldTrim("CHRGCODE")}},
                    &l.seps);
    return l;
}
std::vector<std::string> ruleKeys() { return {"<Ins>=Add rule", "<Dels>=Remove rule", "<F3>=Finish"}; }

// Binds the view code kRulesCode to the fixchrg table, the line builder, the column heads and the
// key hints. VIEW in FIXBOTM finds the list through this binding.
const ViewCode kCodesFixcharges[] = {
    {.codes = kRulesCode,
     .line = ruleLine,
     .heads = {{{0, "Srs"}, {5, "Party"}, {22, "Item"}, {39, "Goods head"}, {56, "Heads"}}},
     .source = "fixchrg",
     .keys = ruleKeys},
};

// The static local runs registerViewCodes only on the first call, so FIXBOTM can call this
// function on every entry without registering twice.
void registerFixChargeViewCodes() {
    static const bool registered = (registerViewCodes(kCodesFixcharges), true);
    (void)registered;
}

// --- the rule editor -----------------------------------------------------------------------------

// A code of table alias (key order 1) that must begin with kind (when given): its name, "" when
// there is no such code.
std::string codeName(const char* alias, const std::string& code, const std::string& kind, const char* nameField) {
    // A blank code, or one that does not start with kind when a kind is given, returns "" and is
    // treated as unknown. For example, kind "V" with code "A12" gives "".
    const std::string c = xb::alltrim(code);
    if (c.empty() || (!kind.empty() && c.compare(0, kind.size(), kind) != 0)) return {};
    const std::string a(alias);
    // Chooses the index opened with the table from its alias: product uses kiic or xiic depending
    // on the MVL text, master uses mce, area1 uses ace1, and any other alias uses ace.
    const areas::OpenIfNeeded table(alias, a == "product"  ? (xb::alltrim(rs::MVL.text()) == "K" ? "kiic" : "xiic")
                                           : a == "master" ? "mce"
                                           : a == "area1"  ? "ace1"
                                                           : "ace");
    areas::Keep keep;
    if (!keep.select(alias)) return {};
    xb::dbSetOrder(1);
    // The code is sought padded to 5. A missing row or a deleted row both give "".
    if (!xb::dbSeek(Value::str(xb::padr(c, 5)), 0) || xb::deleted()) return {};
    return ftextTrim(nameField);
}

// Asks a scope's code at row: through the code book for kinds F10 lists (the code then kind +
// letter + "AAA"), else a code of its table. The stored code in *code; 1 taken, 0 back.
struct ScopeAsk {
    // A null alias selects the F10 code-book path keyed by bookKind. kind is then unused, and
    // nameField applies only to the table path.
    const char* alias = nullptr;  // the table of the codes; null: the code book of bookKind
    std::string kind, bookKind;
    const char* nameField = "MNE";
};
// On the code-book path the stored code is the 5-character name followed by bookKind, the letter
// and "AAA". Character 6 therefore holds the letter. For example, bookKind "x" with letter "B"
// stores "xBAAA" after the name, and substr(6,1) gives "B" back when the field is edited again.
int askScopeCode(int row, const std::string& help, const std::string& refusal, const ScopeAsk& a, std::string& code) {
    if (!a.alias) {
        std::string letter = xb::padr(code, 10).substr(6, 1);
        bool esc = false, back = false;
        xb::dispOutAt(row, 2, "Code :");
        F10(row, 20, "<Select code>", "", a.bookKind, letter, esc, back);
        // Esc, going back, or a blank letter returns 0 and leaves code as it was.
        if (esc || back || xb::alltrim(letter).empty()) return 0;
        code = fixScopeCode(seekText("sysfirm", a.bookKind + letter, "VV"), a.bookKind + letter + "AAA");
        return 1;
    }
    // The table path starts from the code part of the stored value (characters 5 to 9), trimmed on
    // the right and padded to 5.
    Value v = Value::str(xb::padr(xb::rtrim(xb::padr(code, 10).substr(5)), 5));
    std::string name;
    const int r = designer::askField(
        row, "Code :", help, v, "'@!'",
        [&](const Value& x) {
            // The validator captures the name of each code it checks. After askField accepts, the
            // name of the accepted code is already known for fixScopeCode without another lookup.
            name = codeName(a.alias, x.s(), a.kind, a.nameField);
            return name.empty();
        },
        refusal);
    // code changes only when the field is taken. Any other result keeps the earlier value.
    if (r == 1) code = fixScopeCode(name, v.s());
    return r;
}

// The charge heads picked one by one from those of the side not yet picked; Esc, or picking them
// all, ends. False when the side has none or nothing was picked.
bool pickHeads(const std::string& side, std::string& heads) {
    // heads is cleared first, so editing a rule always picks its heads from scratch.
    const std::vector<std::pair<char, std::string>> all = fixableHeads(side);
    heads.clear();
    for (;;) {
        std::vector<std::string> options;
        std::vector<char> letters;
        // Each round lists only the letters not yet in heads, labelled as the letter, ".", and the
        // name padded to 20. When every head has been picked the list is empty and the loop ends.
        for (const auto& [letter, name] : all)
            if (heads.find(letter) == std::string::npos) {
                options.push_back(std::string(1, letter) + "." + xb::padr(name, 20));
                letters.push_back(letter);
            }
        if (options.empty()) break;
        WARN(23, "Pick the charge heads of the rule, <Esc> when done: " + heads);
        const int i = chooseOption(4, 50, "Pick the charge heads of the rule", options, 1);
        // Esc, or an answer outside 1..options, ends the picking. Picks are kept in the order
        // chosen, so picking C and then A gives "CA".
        if (i <= 0 || size_t(i) > letters.size()) break;
        heads += letters[size_t(i) - 1];
    }
    return !heads.empty();
}

// The rule of side asked field by field; false after Esc on the first field or a "No".
bool askRule(FixRule& r) {
    // A sale rule ("0") browses series of kind "8", and any other side browses kind "j". This
    // matches fixSeriesCode.
    const bool sales = r.side == "0";
    // editionA also selects which item list and which groups table below are used. The two tables
    // are indexed by the same itemFix digit, so they must stay aligned with itemScopes.
    const bool editionA = fixAllItems() == "6";
    const std::vector<std::string> itemScopes =
        editionA ? std::vector<std::string>{"Products", "Grp-1wise",  "Grp-2wise", "Grp-3wise",
                                            "StkGroup", "OtherGroup", "All Items"}
                 : std::vector<std::string>{"Products", "Grp-1wise", "Grp-2wise", "Grp-3wise", "All Items"};
    Value ok = Value::str("Y");
    BOX(4, 0, 21, 79);
    // Ten fields, 0 to 9. Each code field whose scope is "all" sets kFixAll (or "8*"/"j*" for the
    // series) and reports kNotAsked. The form succeeds only when runForm completes and the last
    // field is still "Y".
    return designer::runForm(
               10,
               [&](int field) {
                   switch (field) {
                   case 0:
                       return designer::askOption(5, "Series :", "Series of the rule", {"Selective", "All Series"},
                                                  r.seriesFix);
                   case 1: {
                       // "1" is the second option, "All Series".
                       if (r.seriesFix == "1") {
                           r.seriesCode = fixSeriesCode(r.side, "");
                           return designer::kNotAsked;
                       }
                       // The series letter is the second character of the stored code. A stored
                       // "*" is offered as blank, so F10 starts empty.
                       std::string letter = xb::padr(r.seriesCode, 2).substr(1, 1);
                       if (letter == "*") letter = " ";
                       bool esc = false, back = false;
                       xb::dispOutAt(6, 2, "Series code :");
                       F10(6, 20, std::string("<Select ") + (sales ? "Sales" : "Purchase") + " series>", "",
                           sales ? "8" : "j", letter, esc, back);
                       if (esc || back || xb::alltrim(letter).empty()) return 0;
                       r.seriesCode = fixSeriesCode(r.side, letter);
                       return 1;
                   }
                   case 2:
                       return designer::askOption(
                           7, "Party :", "Party scope of the rule",
                           {"Partywise", "Areawise", "District", "State", "Adlg Group", "Splg Group", "All dealers"},
                           r.partyFix);
                   case 3: {
                       // "6" is the seventh option, "All dealers".
                       if (r.partyFix == "6") {
                           r.partyCode = kFixAll;
                           return designer::kNotAsked;
                       }
                       // These entries follow the option order: party codes from master; areas
                       // from area starting "0"; districts from area1 starting "V"; states from
                       // code-book kind "x"; and the two groups from area starting "Y" and "P".
                       static const ScopeAsk asks[] = {{"master", "", "", "MNE"}, {"area", "0", "", "ANE"},
                                                       {"area1", "V", "", "ANE"}, {nullptr, "", "x", "VV"},
                                                       {"area", "Y", "", "ANE"},  {"area", "P", "", "ANE"}};
                       return askScopeCode(8, "Enter begining letters of dealer/group",
                                           " Account/group code does not exist", asks[r.partyFix[0] - '0'],
                                           r.partyCode);
                   }
                   case 4:
                       return designer::askOption(9, "Item :", "Item scope of the rule", itemScopes, r.itemFix);
                   case 5: {
                       // Either edition's "All Items" digit equals fixAllItems, so this check
                       // covers both lists.
                       if (r.itemFix == fixAllItems()) {
                           r.itemCode = kFixAll;
                           return designer::kNotAsked;
                       }
                       const ScopeAsk product{"product", "", "", "IIN"};
                       // Edition A's six non-"all" scopes: products, three code-book kinds, and
                       // the two area1 groups starting "C" and "L". groupsK has only four entries
                       // because the fifth option of its list is "All Items", which is handled
                       // above.
                       const ScopeAsk groupsA[] = {product,
                                                   {nullptr, "", "0", "VV"},
                                                   {nullptr, "", "1", "VV"},
                                                   {nullptr, "", "7", "VV"},
                                                   {"area1", "C", "", "ANE"},
                                                   {"area1", "L", "", "ANE"}};
                       const ScopeAsk groupsK[] = {
                           product, {nullptr, "", "7", "VV"}, {nullptr, "", "1", "VV"}, {nullptr, "", "1", "VV"}};
                       const size_t i = size_t(r.itemFix[0] - '0');
                       return askScopeCode(10, "Enter begining letters of Item/group",
                                           " Item/group code does not exist", editionA ? groupsA[i] : groupsK[i],
                                           r.itemCode);
                   }
                   case 6:
                       return designer::askOption(11, "Goods head :", "Goods-head scope of the rule",
                                                  {"GoodsHead", "AdlgGroup", "SplgGroup", "All heads"}, r.goodsFix);
                   case 7: {
                       // "3" is "All heads", the fourth option.
                       if (r.goodsFix == "3") {
                           r.goodsCode = kFixAll;
                           return designer::kNotAsked;
                       }
                       // Goods heads come from master codes starting "G", and the two groups from
                       // area codes starting "Y" and "P".
                       static const ScopeAsk asks[] = {
                           {"master", "G", "", "MNE"}, {"area", "Y", "", "ANE"}, {"area", "P", "", "ANE"}};
                       return askScopeCode(12, "Enter begining letters of Goodshead/Group",
                                           " Account/group code does not exist", asks[r.goodsFix[0] - '0'],
                                           r.goodsCode);
                   }
                   case 8:
                       // When the side has no settled heads, or none was picked, the field gives 0
                       // as if it were left.
                       if (!pickHeads(r.side, r.heads)) return 0;
                       xb::dispOutAt(13, 2, "Heads : " + r.heads);
                       return 1;
                   default:
                       // Field 9 is the confirmation. ok starts at "Y", so simply passing through
                       // it keeps the rule.
                       return designer::askField(15, "Confirm :", "Confirm expense/discount informations", ok, "'!'");
                   }
               }) &&
           ok.s() == "Y";
}

}  // namespace

// Registers the list, opens the firm's tables for the time of the call, and returns when they
// cannot be had. The product table is opened separately with the index that matches the MVL text.
void FIXBOTM() {
    registerFixChargeViewCodes();
    const taxforms::FirmTables tables({{"fixchrg", {"enttype"}},
                                       {"master", {"mce"}},
                                       {"area", {"ace"}},
                                       {"area1", {"ace1"}},
                                       {"sysfirm", {"sysfirm"}},
                                       {"customer", {"ccc"}}});
    const taxforms::FirmTables items({{"product", {xb::alltrim(rs::MVL.text()) == "K" ? "kiic" : "xiic"}}});
    if (!tables.ok()) return;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    WARN(1, "Fix Bottom Charging/Discounts");
    // side keeps its value across rounds, so after a list is finished the same kind of bills is
    // offered again.
    std::string side = "0";
    for (;;) {
        if (designer::askOption(4, "Rules :", "Rules of which bills",
                                {"A.In Sale bills    ", "B.In Purchase bills", "C.In Parata Invoces"}, side) == 0)
            return;
        for (;;) {
            xb::dbSelectArea(std::string_view("fixchrg"));
            xb::dbSetOrder(1);
            // When the side has no rules, the pointer is moved past the last record to eof, so the
            // list opens empty instead of on another side's rows.
            if (!xb::dbSeek(Value::str(side), 0)) xb::dbGoBottom(), xb::dbSkip();
            ViewCall c;
            c.fl = kRulesCode;
            c.mes1 = "Specify bottom expenses/discount rates";
            c.mes2 = "Add a rule";
            c.v2 = side;
            c.co = "ENTTYPE";
            ADDKEYS(std::vector<int>{xb::K_INS, xb::K_DEL, xb::K_F3});
            VIEW(c);
            // fixchrg is selected again after VIEW, before eof and recNo are read for Del.
            xb::dbSelectArea(std::string_view("fixchrg"));
            // PROCKEY is read only when VIEW ends with "O". Any other end counts as no key.
            const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : 0;
            if (c.prg == "E" || key == xb::K_F3) break;
            if (c.prg == "N" || key == xb::K_INS) {
                FixRule r;
                r.side = side;
                // A new rule starts with the item scope set to "All Items" of the edition. The
                // remaining defaults come from FixRule.
                r.itemFix = fixAllItems();
                if (askRule(r)) addFixRule(r);
                continue;
            }
            // Del needs a row under the cursor and a "Y". The record number is passed on, and
            // removeFixRule checks that row again before deleting.
            if (key == xb::K_DEL && !xb::eof() && designer::confirmed("Press <Y> to confirm cancellation"))
                removeFixRule(xb::recNo());
        }
        // Clears the list area before the side is asked again.
        xb::clearArea(4, 0, 22, xb::kCols - 1);
    }
}

namespace {

// Makes FIXBOTM callable by name through kFixChargeProcs.
const xb::ProcDef kFixChargeProcDefs[] = {
    {"FIXBOTM", xb::adapt<FIXBOTM>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kFixChargeProcs = kFixChargeProcDefs;

}  // namespace kx
