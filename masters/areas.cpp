// Entry of coded-list rows (tables area and area1): the new code of a kind, the questions of
// each kind, the parent groups of schedule and additional groups and their descendants.
#include "masters/areas.h"
#include "core/fields.h"
#include "core/runstate_main.h"
#include "masters/procs.h"
#include "masters/recordsave.h"
#include "masters/removal.h"
#include "ui/ui_runstate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "core/locking.h"
#include "core/runstate.h"
#include "core/taxheads.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {
namespace {

using xb::Value;
using namespace kit;

// Formats n modulo 10000 as four zero-padded digits, so 12 gives "0012" and 10012 gives "0012" as
// well; codes are a kind letter followed by these four digits.
std::string fourDigits(long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04ld", n % 10000);
    return buf;
}

// Width of the named field in the current table, or 0 when the table has no such field; it sizes
// the text questions that write straight into ANE1 or ANE2.
int widthOf(const char* name) {
    const int pos = xb::fieldPos(name);
    return pos > 0 ? xb::fieldInfo(pos).len : 0;
}

// Seeks the row of a group's code of the kind; true when found (the table then stands on it).
bool findGroup(char kind, const std::string& code) {
    // Only a trimmed, upper-cased code that begins with the kind letter is looked up, so a typed
    // code of another kind is refused without a seek.
    const std::string t = xb::upper(xb::rtrim(code));
    if (t.empty() || t[0] != kind) return false;
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    // The seek runs under order 1 and the found row must still begin with the kind letter. After
    // the original order is restored, the table is moved back onto the found record. When nothing
    // is found the table is left where the seek stopped, so callers save and restore the record
    // themselves.
    const bool ok = xb::dbSeek(Value::str(t), 0) && ftext("ACE")[0] == kind;
    const uint32_t rec = xb::recNo();
    xb::dbSetOrder(order);
    if (ok) xb::dbGoTo(rec);
    return ok;
}

// The variables a machine activity's formula names: "n" and three digits, each once, upper case.
std::vector<std::string> activityVariables(const std::string& text) {
    std::vector<std::string> names;
    const std::string up = xb::upper(text);
    const auto word = [&](size_t i) {
        return i < up.size() && (std::isalnum(static_cast<unsigned char>(up[i])) || up[i] == '_');
    };
    for (size_t i = 0; i + 4 <= up.size(); ++i) {
        // word() is false past the end of the text, so a name at the very end of the formula still
        // counts.
        if (up[i] != 'N' || (i > 0 && word(i - 1)) || word(i + 4)) continue;
        if (!std::isdigit(static_cast<unsigned char>(up[i + 1])) ||
            !std::isdigit(static_cast<unsigned char>(up[i + 2])) ||
            !std::isdigit(static_cast<unsigned char>(up[i + 3])))
            continue;
        const std::string n = up.substr(i, 4);
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    return names;
}

// True when v's first character is one of set, so "N" is in "CNR"; an empty v is never in a set.
bool is_in(const std::string& v, const char* set) {
    return !v.empty() && std::string_view(set).find(v[0]) != std::string_view::npos;
}

// Looks a code up in a master table (alias, code field, name field); true with its name.
bool codeOf(const char* alias, const char* codeField, const char* nameField, const std::string& typed,
            std::string& name) {
    // The current area, that table's order and its record are all saved and restored, so the
    // lookup leaves every table where it stood.
    const std::string t = xb::upper(xb::rtrim(typed));
    const int area = xb::areaOf(alias);
    if (t.empty() || area == 0) return false;
    const int here = xb::currentArea();
    xb::dbSelectArea(area);
    const int order = xb::indexOrd();
    const uint32_t rec = xb::recNo();
    xb::dbSetOrder(1);
    // The trimmed stored code must equal the typed code, not merely begin with it, before the name
    // is taken.
    const bool ok = xb::dbSeek(Value::str(t), 0) && xb::rtrim(ftext(codeField)) == t;
    if (ok) name = xb::rtrim(ftext(nameField));
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    xb::dbSelectArea(here);
    return ok;
}

// The present row of a kind with its answers.
struct ListRow {
    std::string name, ane1, ane2, under;
    double iamt = 0;
    // answers packed into the fields at the store
    std::string formula, formulaName;
    // machine activities
    std::string entryType = "0", valueType = "C", accCode, prodCode;
    double size = 0, dec = 0;
    std::string userCode, owner = "0", parent, summary = "#", gstin, desc, address, part1, part2;
    int level = 0;
};

// Screen for one row of a kind in area or area1. run loads the row, builds the kind's questions,
// runs them in order and, only when all are answered, stores the row.
class AreaScreen {
public:
    AreaScreen(char kind, std::string table, std::string title, std::string code, bool isNew)
        : kind_(kind),
          area1_(xb::lower(table) == "area1"),
          title_(std::move(title)),
          code_(std::move(code)),
          isNew_(isNew) {}

    void run();

private:
    // True when the screen's kind letter is one of kinds, so is("EFH") covers headings, activities
    // and footers.
    bool is(const char* kinds) const { return std::string_view(kinds).find(kind_) != std::string_view::npos; }
    void load();
    void store();

    char kind_;
    bool area1_;
    std::string title_, code_;
    bool isNew_;
    ListRow r_;
};

// New rows keep the ListRow defaults. For an existing row every layout is read from the same
// padded texts, and each kind later uses only its own: kind E keeps its user code in ANE1
// characters 0-5 and its owner in 6. Groups keep their parent in 0-4, level in 5-8 and summary in
// 10.
void AreaScreen::load() {
    if (isNew_) return;
    r_.name = xb::rtrim(ftext("ANE"));
    r_.ane1 = ftext("ANE1");
    r_.ane2 = ftext("ANE2");
    r_.under = xb::rtrim(ftext("UNDER"));
    r_.iamt = xb::fieldGet("IAMT").n();
    // Padding to 40 and 30 characters keeps every substr below in range when the stored texts are
    // shorter or empty.
    const std::string a1 = xb::padr(r_.ane1, 40), a2 = xb::padr(r_.ane2, 30);
    r_.userCode = xb::rtrim(a1.substr(0, 6));
    r_.owner = a1[6] == '1' ? "1" : "0";
    r_.parent = xb::left(r_.under, 5);
    r_.summary = a1.substr(10, 1) == "@" ? "@" : "#";
    r_.level = std::atoi(a1.substr(5, 4).c_str());
    r_.gstin = xb::rtrim(a1.substr(0, 15));
    r_.desc = xb::rtrim(r_.ane1);
    // The address lives in ANE1 for kind S and in ANE2 otherwise; the address question and store
    // use the same split.
    r_.address = xb::rtrim(kind_ == 'S' ? r_.ane1 : r_.ane2);
    // ANE2 of kind U holds two 15-character parts, characters 0-14 and 15-29.
    r_.part1 = xb::rtrim(a2.substr(0, 15));
    r_.part2 = xb::rtrim(a2.substr(15, 15));
    // Activity layout. ANE holds the name in 0-19, the value type in 20 (blank reads as "C"), the
    // size in 21-22, the decimals in 23 and formula characters 1-16 in 24-39. ANE1 holds the entry
    // type in 6 (anything but 0-3 reads as "0") and formula characters 17-44 in 7-34. For example,
    // ANE "Drilling            N 52..." gives type N, size 5, decimals 2.
    if (kind_ == 'F' && !area1_) {
        const std::string ane = xb::padr(ftext("ANE"), 40), ane1 = xb::padr(r_.ane1, 35);
        r_.name = xb::rtrim(ane.substr(0, 20));
        r_.valueType = ane[20] == ' ' ? "C" : ane.substr(20, 1);
        r_.size = std::atof(ane.substr(21, 2).c_str());
        r_.dec = std::atof(ane.substr(23, 1).c_str());
        r_.entryType = ane1[6] >= '0' && ane1[6] <= '3' ? ane1.substr(6, 1) : "0";
        r_.formula = xb::rtrim(ane.substr(24, 16) + ane1.substr(7, 28));
        r_.accCode = xb::rtrim(ftext("ACCCODE"));
        r_.prodCode = xb::rtrim(ftext("PRODCODE"));
    }
    if (kind_ == '#' && !area1_) {
        // A formula row spreads one 100-character expression over ANE (40), ANE1 (35) and ANE2
        // (25). Its 15-character name is spread over UNDER, PRODCODE and ACCCODE, five characters
        // each, as store writes them.
        r_.formula = xb::padr(ftext("ANE"), 40) + xb::padr(ftext("ANE1"), 35) + xb::padr(ftext("ANE2"), 25);
        r_.formulaName =
            xb::rtrim(xb::padr(ftext("UNDER"), 5) + xb::padr(ftext("PRODCODE"), 5) + xb::padr(ftext("ACCCODE"), 5));
    }
}

void AreaScreen::run() {
    BOX(kTop, kLeft, kBottom, kRight, "R");
    xb::dispOutAt(kTop, kLeft + 2, " " + xb::alltrim(title_) + " ");
    load();
    // Repeat the previous row's texts for headings, activities and footers.
    if (area1_ && isNew_ && is("EFH")) {
        if (xb::upper(BWARN(23, "Press <Y> to repeat prevoiuos ")) == "Y") {
            const uint32_t rec = xb::recNo();
            // AREA has set order 1 before the screen runs, so this soft seek lands on the first
            // code of the kind.
            xb::dbSeek(Value::str(std::string(1, kind_)), 1);
            for (; !xb::eof() && ftext("ACE")[0] == kind_; xb::dbSkip()) {
                r_.name = xb::rtrim(ftext("ANE"));
                r_.ane1 = ftext("ANE1");
                r_.desc = xb::rtrim(r_.ane1);
            }
            xb::dbGoTo(rec);
        }
    }
    // For a new row this code is only provisional: store takes the next code again under the table
    // lock, so the saved code can differ from the one shown.
    xb::dispOutAt(kTop + 1, kLabel, "Code : " + code_);
    int line = kTop + 2;
    // Each step returns kNext to go on, kBack when escaped, or kAgain after a refusal. The lambdas
    // capture this screen and the local shift by reference, which holds because runChain runs them
    // before run returns.
    std::vector<Question> qs;

    const bool formula = kind_ == '#' && !area1_;
    const bool activity = kind_ == 'F' && !area1_;
    // Names are 10 characters for HSN codes and 20 for activities, which matches ANE characters
    // 0-19 of the activity layout; all other kinds take 40.
    const int nameWidth = kind_ == '%' && !area1_ ? 10 : activity ? 20 : 40;
    const int nameRow = line++;
    // A formula row asks its 15-character formula name, which is stored across three fields,
    // instead of the ANE name, because ANE holds the expression.
    qs.push_back([&, nameRow, nameWidth, formula]() -> Step {
        bool back = false;
        if (formula)
            return askText(nameRow, "Name:", "Enter name of " + xb::alltrim(title_), r_.formulaName, 15, back, "x")
                       ? kNext
                       : kBack;
        return askText(nameRow, "Name :", "Enter name of " + xb::alltrim(title_), r_.name, nameWidth, back, "x")
                   ? kNext
                   : kBack;
    });
    // The formula takes four screen rows: the prompt row plus up to three rows of variable legend.
    if (formula) {
        const int row = line;
        line += 4;
        qs.push_back([&, row]() -> Step {
            // MVL0 "G" selects the four bullion variables, otherwise the eight milk variables are
            // allowed. The legend is laid out three per row, 20 columns apart, so item 4 goes on
            // row+2 at kLabel+20.
            const bool bullion = rs::MVL0.text() == "G";
            const std::vector<std::string> vars =
                bullion ? std::vector<std::string>{"I_0", "I_1", "I_2", "I_3"}
                        : std::vector<std::string>{"I_0", "I_1", "I_2", "I_3", "I_4", "I_5", "I_6", "I_7"};
            const std::vector<std::string> shown =
                bullion ? std::vector<std::string>{"i_0=Impure Qty", "i_1=Pure Qty", "i_2=Impure Qty Amt",
                                                   "i_3=Pure Qty Amount"}
                        : std::vector<std::string>{"i_0=Milk Qty",
                                                   "i_1=FAT (Redg)",
                                                   "i_2=CL Reading",
                                                   "i_3=SNF in Kgs:",
                                                   "i_4=Standard Rate of milk",
                                                   "i_5=Fats (Kgs)",
                                                   "i_6=Fat rate /Kg:",
                                                   "i_7=SNF Rate/kg"};
            for (size_t i = 0; i < shown.size(); ++i)
                xb::dispOutAt(row + 1 + int(i / 3), kLabel + int(i % 3) * 20, shown[i]);
            xb::dispOutAt(row, kLabel, "Formula :");
            WARN(23, "Enter formula expressions ");
            bool accepted = false, esc = false;
            // Padding to 100 lets SCRL edit the full width that ANE, ANE1 and ANE2 hold together.
            r_.formula = xb::padr(r_.formula, 100);
            SCRL(row, kField, accepted, esc, kRight - kField - 1, r_.formula);
            if (!accepted || esc) return kBack;
            const std::string f = xb::rtrim(r_.formula);
            // An empty expression or "**" is accepted unchecked. Otherwise a non-empty text from
            // formulaFault is the refusal and the question is asked again.
            if (!f.empty() && f != "**") {
                const std::string why = formulaFault(f, vars, 1);
                if (!why.empty()) {
                    refuse(why);
                    return kAgain;
                }
            }
            return kNext;
        });
    }
    if (kind_ == '%' && !area1_) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            // The width comes from the ANE1 field itself, since store writes the description there
            // whole.
            return askText(row, "Description :", "Enter description of HSN code", r_.desc, widthOf("ANE1"), back, "x")
                       ? kNext
                       : kBack;
        });
    }
    if (kind_ == 'B' && area1_) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            if (!askText(row, "GSTIN :", "Enter GSTIN of transporter,<.> to bypass", r_.gstin, 15, back, "x"))
                return kBack;
            // A GSTIN beginning with "." bypasses the check; any other value must pass VALIDGST or
            // the question repeats.
            if (!r_.gstin.empty() && r_.gstin[0] == '.') return kNext;
            return VALIDGST(r_.gstin, "00") ? kNext : kAgain;
        });
    }
    if (area1_ && is("OS")) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            // Bank addresses (O) are sized to ANE2 and names (S) to ANE1, the fields load read
            // them from.
            return askText(row, "Address :", "Enter address of " + xb::alltrim(title_), r_.address,
                           widthOf(kind_ == 'O' ? "ANE2" : "ANE1"), back, "x")
                       ? kNext
                       : kBack;
        });
    }
    if (area1_ && kind_ == 'U') {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            return askText(row, "Schedule no:", "Enter other part-1 of" + xb::alltrim(title_), r_.part1, 15, back, "x")
                       ? kNext
                       : kBack;
        });
        const int row2 = line++;
        qs.push_back([&, row2]() -> Step {
            bool back = false;
            return askText(row2, "SNo of goods:", "Enter other part-2 of " + xb::alltrim(title_), r_.part2, 15, back,
                           "x")
                       ? kNext
                       : kBack;
        });
    }
    // The shift is read from ANE2 as a number, so a new row starts at 0 and must be answered 1 to
    // 4. It is written back at the end only for area1 kind R.
    double shift = std::atof(r_.ane2.c_str());
    if (area1_ && kind_ == 'R') {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            if (!askNumber(row, "Shift :", "Enter shift no. of " + xb::alltrim(title_) + " Permissible shift 1 to 4 ",
                           shift, "'9'", back))
                return kBack;
            if (shift < 1 || shift > 4) {
                refuse(" Invalid shift no.");
                return kAgain;
            }
            return kNext;
        });
    }
    // The size-group question for kind L is offered only when MVL0 is "u" or MVL is "I".
    const bool sizes = rs::MVL0.text() == "u" || rs::MVL.text() == "I";
    // Kinds M, N and R, and L under sizes, store their number in IAMT. Kind R therefore asks both
    // a shift and a period serial.
    if (area1_ && (is("MNR") || (kind_ == 'L' && sizes))) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            if (kind_ == 'M')
                return askNumber(row, "Opening :", "Enter Opening balances of policy begnining the financial year",
                                 r_.iamt, "'999999999.99'", back)
                           ? kNext
                           : kBack;
            const char* help = kind_ == 'N'   ? "Enter no. of forms in the form-18 book"
                               : kind_ == 'L' ? "Enter no. of sizes in the size group"
                                              : "Enter period serial  of production time-slab";
            const char* pic = kind_ == 'N' ? "'999999'" : kind_ == 'L' ? "'9'" : "'99'";
            if (!askNumber(row, "Number :", help, r_.iamt, pic, back)) return kBack;
            // Bounds per kind: form counts (N) may not be negative, size counts (L) may not be 0,
            // and time-slab serials (R) must be 1 to 24. So R with 25 is refused, while N with 0
            // passes.
            const bool bad = kind_ == 'N' ? r_.iamt < 0 : kind_ == 'L' ? r_.iamt == 0 : (r_.iamt < 1 || r_.iamt > 24);
            if (bad) {
                refuse("Invalid no.");
                return kAgain;
            }
            return kNext;
        });
    }
    if (!area1_ && kind_ == 'E') {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            const std::string old = r_.userCode;
            if (!askText(row, "Code:", "Enter searching code  of " + xb::alltrim(title_), r_.userCode, 6, back, "x"))
                return kBack;
            r_.userCode = xb::rtrim(r_.userCode);
            // The uniqueness scan runs only when the user code changed and is not empty. It reads
            // the whole table from the top and compares the trimmed first six characters of ANE1
            // on rows of the same kind, skipping this row's code. The record is restored before
            // any refusal.
            if (r_.userCode != old && !r_.userCode.empty()) {
                // Another row of the kind with the same user code?
                const uint32_t rec = xb::recNo();
                std::string other;
                xb::dbGoTop();
                for (; !xb::eof(); xb::dbSkip())
                    if (ftext("ACE")[0] == kind_ && ftext("ACE") != code_ &&
                        xb::rtrim(xb::left(ftext("ANE1"), 6)) == r_.userCode) {
                        other = xb::rtrim(ftext("ANE"));
                        break;
                    }
                xb::dbGoTo(rec);
                if (!other.empty()) {
                    refuse("UserCode already defined for " + xb::alltrim(title_) + " " + other);
                    return kAgain;
                }
            }
            return kNext;
        });
    }
    // Only kinds Y and P of area form a tree. The top row of a kind, code letter plus "0000", gets
    // no Under question and has no parent.
    const bool grouped = !area1_ && is("YP");
    if (grouped && code_.substr(1) != "0000") {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            // A code of the kind is taken; letters open the list of the kind's groups at them.
            std::string typed = r_.parent;
            // Any result of askCode other than kNext, such as going back, is passed straight to
            // the chain.
            const Step read = askCode(row, "Under:", "Enter parental group or search letters", "area", "e", typed, 20,
                                      "X", false, std::string(1, kind_));
            if (read != kNext) return read;
            const uint32_t rec = xb::recNo();
            // findGroup moves the table onto the parent, so its code, name and level are read
            // before the record is restored.
            const bool found = findGroup(kind_, typed);
            const std::string parent = found ? ftext("ACE") : std::string();
            const std::string parentName = found ? xb::rtrim(ftext("ANE")) : std::string();
            // The parent's level sits in ANE1 characters 5-8. A parent whose ANE1 starts
            // "Y00000002" is at level 2, so this row becomes level 3.
            const int parentLevel = found ? std::atoi(xb::padr(ftext("ANE1"), 10).substr(5, 4).c_str()) : 0;
            xb::dbGoTo(rec);
            if (!found) {
                refuse(" Such group does not exist");
                return kAgain;
            }
            // A row may not be its own parent, and an existing row may not go under one of its own
            // descendants, since LOW_SEQ would then find a cycle. A new row has no descendants, so
            // only the first test applies to it.
            if (parent == code_ || (!isNew_ && LOW_SEQ(code_, parent))) {
                refuse("Group already selected as child");
                return kAgain;
            }
            r_.parent = parent;
            r_.level = parentLevel + 1;
            r_.desc = parentName;
            xb::dispOutAt(row, kField, xb::padr(parent + ":" + parentName, kRight - kField - 1));
            return kNext;
        });
    }
    if (grouped) {
        // Only the key "@" marks the group summarised; any other key stores "#". Esc is seen
        // through lastKey because BWARN returns only the key's text.
        qs.push_back([&]() -> Step {
            const std::string k = BWARN(23, "Press <@> to summarise the group in predefined format of Trial balance");
            if (xb::lastKey() == xb::K_ESC) return kBack;
            r_.summary = k == "@" ? "@" : "#";
            return kNext;
        });
    }
    if (!area1_ && kind_ == 'E') {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            // The owner keeps the option's position as a digit, "0" outsider and "1" self, the
            // same digit load reads from ANE1 character 6.
            return askOption(row, "Owner :", "Pickup type of owner of truck/cost centre", {"Out sider", "Self     "},
                             r_.owner, back)
                       ? kNext
                       : kBack;
        });
    }

    if (activity) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            return askOption(row, "Entry :", "Specify entry type of machine activity",
                             {"Keyboard", "Formula ", "Debit of A/c", "Issues of Product"}, r_.entryType, back)
                       ? kNext
                       : kBack;
        });
        const int row2 = line++;
        qs.push_back([&, row2]() -> Step {
            // The option position indexes kTypes, so a stored "D" opens at choice "2". A letter
            // not in kTypes opens at Character, and the chosen digit maps back to its letter.
            static const char kTypes[] = "CNDTUR";
            std::string choice(1, char('0' + (std::string_view(kTypes).find(r_.valueType[0]) == std::string_view::npos
                                                  ? 0
                                                  : int(std::string_view(kTypes).find(r_.valueType[0])))));
            bool back = false;
            if (!askOption(row2, "Type:", "Pickup entry value type of activity",
                           {"Character", "Numeric", "Date", "Time", "Duration", "Reading"}, choice, back))
                return kBack;
            r_.valueType = std::string(1, kTypes[choice[0] - '0']);
            // Time and duration are fixed at size 5 with 2 decimals, and dates at size 8 with
            // none. Characters drop decimals, while numeric and reading types keep theirs for the
            // next two questions.
            if (r_.valueType == "T" || r_.valueType == "U") {
                r_.size = 5;
                r_.dec = 2;
            } else if (r_.valueType == "D") {
                r_.size = 8;
                r_.dec = 0;
            } else if (r_.valueType == "C") {
                r_.dec = 0;
            }
            return kNext;
        });
        const int row3 = line++;
        qs.push_back([&, row3]() -> Step {
            // Only character, numeric and reading entries have a free size; the other types keep
            // the size fixed above.
            if (!is_in(r_.valueType, "CNR")) return kNext;
            bool back = false;
            if (!askNumber(row3, "Size:", "Enter size of keyboard entry,maximum 20 characters", r_.size, "'99'", back))
                return kBack;
            if (r_.size < 1 || r_.size > 20) {
                refuse("Invalid size");
                return kAgain;
            }
            return kNext;
        });
        const int row4 = line++;
        qs.push_back([&, row4]() -> Step {
            if (!is_in(r_.valueType, "NR")) return kNext;
            bool back = false;
            if (!askNumber(row4, "Dec:", "Enter digits after decimal in numeric entry,maximum 3 ", r_.dec, "'9'", back))
                return kBack;
            // Decimals must be at most 3 and less than size - 1. Size 5 allows 0 to 3, while size
            // 3 allows only 0 or 1.
            if (r_.dec > 3 || r_.dec >= r_.size - 1) {
                refuse("Invalid decimals");
                return kAgain;
            }
            return kNext;
        });
        const int row5 = line++;
        qs.push_back([&, row5]() -> Step {
            bool back = false;
            // A formula entry's expression is 44 characters, the 16 stored in ANE plus the 28
            // stored in ANE1.
            if (r_.entryType == "1") {
                if (!askText(row5, "Expression:", "Enter Expression,Take variables as n001,n002..etc.", r_.formula, 44,
                             back, "x"))
                    return kBack;
                // Tried once with each variable it names (n001, n002 ...) at 1.
                const std::string f = xb::rtrim(r_.formula);
                const std::string why = formulaFault(f, activityVariables(f), 1);
                if (!why.empty()) {
                    refuse(why);
                    return kAgain;
                }
                return kNext;
            }
            // Keyboard entries (type "0") need nothing more.
            if (r_.entryType != "2" && r_.entryType != "3") return kNext;
            const bool account = r_.entryType == "2";
            std::string typed = account ? r_.accCode : r_.prodCode;
            if (!askText(row5, account ? "A/c code:" : "Product:",
                         std::string("Enter ") + (account ? "A/c code " : "Product") + " which amount to be considered",
                         typed, 5, back, "x"))
                return kBack;
            std::string name;
            // Account codes are checked against MCE/MNE of master and products against IIC/IIN of
            // product. Only the code for the chosen entry type is kept, because store clears the
            // other.
            if (!codeOf(account ? "master" : "product", account ? "MCE" : "IIC", account ? "MNE" : "IIN", typed,
                        name)) {
                refuse(account ? "Such account not exists" : "Such product not exists");
                return kAgain;
            }
            (account ? r_.accCode : r_.prodCode) = xb::rtrim(typed);
            xb::dispOutAt(row5, kField, xb::padr(xb::rtrim(typed) + ":" + name, kRight - kField - 1));
            return kNext;
        });
    }

    // Any step that does not end with kNext, such as an escape from the first question, leaves
    // without writing anything.
    if (runChain(qs) != kNext) return;
    if (kind_ == 'R' && area1_) r_.ane2 = xb::strNum(shift, 1, 0);
    store();
}

void AreaScreen::store() {
    // The row's values by kind, all checked against the table before the first write.
    FieldValues values;
    // Values are gathered first so that fitRefusal can check every one against the table before
    // any lock or append.
    auto put = [&values](const char* field, Value v) { values.emplace_back(field, std::move(v)); };
    if (!area1_ && kind_ == '#') {
        const std::string f = xb::padr(r_.formula, 100), n = xb::padr(r_.formulaName, 15);
        put("ANE", Value::str(f.substr(0, 40)));
        put("ANE1", Value::str(f.substr(40, 35)));
        put("ANE2", Value::str(f.substr(75, 25)));
        put("UNDER", Value::str(n.substr(0, 5)));
        put("PRODCODE", Value::str(n.substr(5, 5)));
        put("ACCCODE", Value::str(n.substr(10, 5)));
        // HFLAG marks a bullion formula with "G" and any other formula with a blank.
        put("HFLAG", Value::str(rs::MVL0.text() == "G" ? "G" : " "));
    } else if (!area1_ && kind_ == 'F') {
        char head[32];
        // Size takes two space-padded digits and decimals one, so size 5 with 2 decimals gives "
        // 52". That makes ANE name(20) + type(1) + head(3) + tail, which is 40 characters when the
        // tail is the first 16 of the formula.
        std::snprintf(head, sizeof head, "%2d%1d", int(r_.size) % 100, int(r_.dec) % 10);
        const std::string f = xb::padr(r_.formula, 44);
        std::string tail;
        if (r_.entryType == "1")
            tail = f.substr(0, 16);
        else if (r_.entryType == "2")
            tail = xb::padr(r_.accCode, 5) + " ";
        else if (r_.entryType == "3")
            tail = xb::padr(r_.prodCode, 5) + " ";
        put("ANE", Value::str(xb::padr(r_.name, 20) + r_.valueType + head + tail));
        put("ANE1", Value::str(xb::padr(r_.userCode, 6) + r_.entryType +
                               (r_.entryType == "1" ? f.substr(16, 28) : std::string())));
        // ACCCODE and PRODCODE are emptied unless the entry type uses them, so an old code never
        // lingers after the type changes.
        put("ACCCODE", Value::str(r_.entryType == "2" ? r_.accCode : std::string()));
        put("PRODCODE", Value::str(r_.entryType == "3" ? r_.prodCode : std::string()));
    } else {
        put("ANE", Value::str(r_.name));
        if (!area1_ && kind_ == '%') put("ANE1", Value::str(r_.desc));
        if (area1_ && kind_ == 'B') put("ANE1", Value::str(r_.gstin));
        if (area1_ && kind_ == 'O') put("ANE2", Value::str(r_.address));
        if (area1_ && kind_ == 'S') put("ANE1", Value::str(r_.address));
        if (area1_ && kind_ == 'U') put("ANE2", Value::str(xb::padr(r_.part1, 15) + xb::padr(r_.part2, 15)));
        if (area1_ && kind_ == 'R') put("ANE2", Value::str(r_.ane2));
        // The repeated ANE1 is written only for new area1 headings, activities and footers. When
        // nothing was repeated this writes the empty default.
        if (area1_ && is("EFH") && isNew_) put("ANE1", Value::str(r_.ane1));
        // IAMT is stored with 2 decimals for every M, N, R and L row, including L rows whose
        // number question was not offered.
        if (area1_ && (is("MNR") || kind_ == 'L')) put("IAMT", Value::num(r_.iamt, 2));
        if (!area1_ && kind_ == 'E') put("ANE1", Value::str(xb::padr(r_.userCode, 6) + r_.owner));
        if (!area1_ && is("YP")) {
            // The code of a new row is known only under the table lock: the top row of a kind
            // has no parent.
            const bool top = !isNew_ && code_.substr(1) == "0000";
            if (!top) put("UNDER", Value::str(r_.parent));
            // Group layout: parent(5), level(4), ":", summary, ":", parent name. Parent "Y0003",
            // level 2, summary "#" and name "Assets" give "Y00030002:#:Assets", the layout load
            // reads back.
            put("ANE1", Value::str(xb::padr(top ? std::string() : r_.parent, 5) + fourDigits(r_.level) + ":" +
                                   r_.summary + ":" + r_.desc));
        }
    }
    const std::string refusal = fitRefusal(values);
    if (!refusal.empty()) {
        refuse(refusal);
        return;
    }
    if (isNew_) {
        // The code is taken again under the table lock, so two nodes never share one.
        FILELOCK();
        // The code shown on screen is replaced here by the one current under the lock, and ACE is
        // written on the appended record.
        code_ = nextAreaCode(kind_);
        ADDREC();
        xb::fieldPut("ACE", Value::str(code_));
    } else {
        // An edited row is found again by its code before its record lock, so the fields go onto
        // that row.
        xb::dbSeek(Value::str(code_), 0);
        RECLOCK();
    }
    // The write happens under the lock taken above, and the commit comes before the unlock.
    putFields(values);
    xb::dbCommit();
    xb::dbUnlock();
}

// The title of a kind's list, as its prompts name it, when the list gives none.
std::string listTitle(char kind, bool area1) {
    struct Title {
        char kind;
        const char* title;
    };
    // Fixed titles per kind letter. 'E' gives "Truck/CC no" in area but "Heading" in area1, and a
    // letter in neither table gives "code".
    static const Title kArea[] = {{'0', "Area"},
                                  {'1', "Subject of work"},
                                  {'2', "Handling person"},
                                  {'3', "Task name"},
                                  {'4', "Post"},
                                  {'5', "Department"},
                                  {'6', "Leave"},
                                  {'7', "Salary head"},
                                  {'8', "Range"},
                                  {'9', "Id proof type"},
                                  {'A', "Town"},
                                  {'B', "Battery make"},
                                  {'C', "Tyre make"},
                                  {'D', "Region"},
                                  {'E', "Truck/CC no"},
                                  {'F', "Activity"},
                                  {'G', "Location"},
                                  {'H', "ModVat head"},
                                  {'I', "Mktg.Person"},
                                  {'J', "Phrase"},
                                  {'K', "Phrase"},
                                  {'O', "Bank"},
                                  {'P', "Sch-1"},
                                  {'Q', "Phrase"},
                                  {'S', "Name"},
                                  {'T', "book"},
                                  {'Y', "Aadl-group"},
                                  {'Z', "Country"},
                                  {'!', "Vehicle type"},
                                  {'@', "Goods type"},
                                  {'#', "Formula"},
                                  {'%', "HSNCode"},
                                  {'^', "UQC-Code"}};
    static const Title kArea1[] = {
        {'A', "City"},          {'B', "Transport"},  {'C', "Stock group"}, {'D', "Godown"},      {'E', "Heading"},
        {'G', "Do no."},        {'H', "Footer"},     {'K', "Discount"},    {'L', "Other group"}, {'M', "Policy no."},
        {'N', "Form-18 book"},  {'O', "Bank"},       {'R', "Time slab"},   {'U', "VAT group"},   {'V', "District"},
        {'W', "Special group"}, {'X', "Letter body"}};
    for (const Title& t : area1 ? std::span<const Title>(kArea1) : std::span<const Title>(kArea))
        if (t.kind == kind) return t.title;
    return "code";
}

// The kind of the row Ins was pressed on in the browse (ZNW3 "i" and its record number); "" when
// the add did not start on a row.
std::string kindOfInsertRow() {
    const std::string znw3 = rs::ZNW3.text();
    // ZNW3 must be "i" followed by a record number between 1 and the table's last record, for
    // example "i42"; anything else gives "".
    if (znw3.size() < 2 || znw3[0] != 'i') return {};
    const long rec = std::atol(znw3.substr(1).c_str());
    if (rec <= 0 || uint32_t(rec) > xb::lastRec()) return {};
    const uint32_t here = xb::recNo();
    // The table is moved to that record only to read ACE's first letter and is then put back; a
    // blank ACE gives "".
    xb::dbGoTo(uint32_t(rec));
    const std::string kind = xb::left(ftext("ACE"), 1);
    xb::dbGoTo(here);
    return xb::rtrim(kind);
}

Value areaProc(xb::Args& a) {
    const std::string mode = a.text(1);
    const bool edit = mode == "2" || mode == "D";
    // FL "f" chooses area1 and FL "e" chooses area; otherwise the current alias, lower-cased, is
    // the table.
    std::string table = rs::FL.text() == "f" ? "area1" : rs::FL.text() == "e" ? "area" : xb::lower(xb::aliasName());
    // The browse's kind; a list of no one kind adds to the kind of the row Ins was pressed on.
    std::string kind = xb::left(rs::V2.text(), 1);
    std::string code = rs::MVAR.text();
    // F2 and Dels on a row of the list stand on that row.
    if (edit && xb::rtrim(code).empty() && xb::areaOf(table) == xb::currentArea() && !xb::eof())
        code = ftextRtrim("ACE");
    // An edit's kind always comes from its code's first letter, whatever V2 holds.
    if (edit && !code.empty()) kind = code.substr(0, 1);
    if (!edit && xb::rtrim(kind).empty() && xb::areaOf(table) == xb::currentArea()) kind = kindOfInsertRow();
    std::string title = rs::MES3.text();
    // MES3 gives the title unless it is blank, in which case listTitle names the kind.
    if (xb::alltrim(title).empty() && !kind.empty()) title = listTitle(kind[0], table == "area1");
    AREA(mode, xb::rtrim(kind), table, title, code);
    return {};
}

// LOW_SEQ reads the group from argument 0 and the parent from argument 2, and returns its answer
// by writing a logical into argument 1.
Value lowSeqProc(xb::Args& a) {
    const std::string group = a.text(0);
    const std::string parent = a.text(2);
    a[1] = Value::logic(LOW_SEQ(group, parent));
    return {};
}

}  // namespace

std::string nextAreaCode(char kind) {
    // Rows of the kind are walked from a soft seek under order 1, and the highest numeric part is
    // kept. A0001 and A0007 give "A0008", and a kind with no rows gives "A0001". Only the order is
    // restored, so the table is left past the kind's rows.
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    long last = 0;
    xb::dbSeek(Value::str(std::string(1, kind)), 1);
    for (; !xb::eof() && ftext("ACE")[0] == kind; xb::dbSkip())
        last = std::max(last, std::atol(ftext("ACE").substr(1).c_str()));
    xb::dbSetOrder(order);
    return std::string(1, kind) + fourDigits(last + 1);
}

// Finds descendants breadth-first, one full scan of the table per generation, following the first
// five characters of UNDER among rows of the group's kind. The group itself and rows already found
// are never added again, so a loop in the stored parents still ends. With Y0002 under Y0001 and
// Y0003 under Y0002, LOW_SEQ("Y0001","Y0003") finds {Y0002}, then {Y0003}, and is true.
bool LOW_SEQ(std::string_view group, std::string_view parent) {
    const int order = xb::indexOrd();
    const uint32_t rec = xb::recNo();
    const std::string g = xb::left(group, 5);
    const char kind = g.empty() ? ' ' : g[0];
    std::set<std::string> found, round{g};
    while (!round.empty()) {
        std::set<std::string> next;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string ace = ftext("ACE");
            if (ace.empty() || ace[0] != kind) continue;
            if (round.count(xb::left(ftext("UNDER"), 5)) && !found.count(ace) && ace != g) next.insert(ace);
        }
        found.insert(next.begin(), next.end());
        round = std::move(next);
    }
    // The order and record are restored before answering, so callers keep their position.
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return found.count(xb::left(parent, 5)) > 0;
}

void AREA(std::string_view mode, std::string_view kind, std::string_view table, std::string_view title,
          std::string_view code) {
    // Every exit below restores the caller's selected area, and every exit after the area is
    // selected also restores that table's order.
    const int saved = xb::currentArea();
    const int area = xb::areaOf(table);
    if (area == 0) {
        BWARN(23, "List table not open");
        return;
    }
    // Without a kind nothing can be added. The message tells an empty list apart from one where
    // Ins must be pressed on a row.
    if (kind.empty()) {
        // No kind to add to: Enter on the first line of a list of no one kind.
        xb::dbSelectArea(area);
        const uint32_t rec = xb::recNo();
        xb::dbGoTop();
        const bool empty = xb::eof();
        xb::dbGoTo(rec);
        xb::dbSelectArea(saved);
        BWARN(23, empty ? "The list is empty" : "Press <Ins> on a row of the list to add a code of its kind");
        return;
    }
    xb::dbSelectArea(area);
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    const bool edit = mode == "2" || mode == "D";
    const CodeList list = xb::lower(table) == "area1" ? CodeList::Area1 : CodeList::Area;
    bool answered = false;
    // Delete mode returns when removeCodeRow removed the row or the question was answered.
    // Otherwise "D" goes on as an edit of the same row.
    if (mode == "D" && !code.empty() && (removeCodeRow(list, kind[0], xb::left(code, 5), answered) || answered)) {
        xb::dbSetOrder(order);
        xb::dbSelectArea(saved);
        return;
    }
    // Edits need the change right and additions the add right.
    if (!hasRight(edit ? rs::Z_CHG : rs::Z_ADD)) {
        BWARN(23, kUnauthorised);
        xb::dbSetOrder(order);
        xb::dbSelectArea(saved);
        return;
    }
    std::string c;
    if (edit) {
        c = xb::left(code, 5);
        // The seek looks up only the code's first five characters, and a code that is not found is
        // reported without opening the screen.
        if (!xb::dbSeek(Value::str(c), 0)) {
            BWARN(23, "No such code: " + c);
            xb::dbSetOrder(order);
            xb::dbSelectArea(saved);
            return;
        }
    } else {
        // A new row gets a provisional code here for display; store takes the final one under the
        // table lock.
        c = nextAreaCode(kind[0]);
    }
    AreaScreen(kind[0], std::string(table), std::string(title), c, !edit).run();
    xb::dbSetOrder(order);
    xb::dbSelectArea(saved);
}

namespace {

// AREA and LOW_SEQ are the procedures this file exposes by name, and only AREA carries the
// PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kAreaProcDefs[] = {
    {"AREA", areaProc, xb::PROC_NOT_FROM_TEXT},
    {"LOW_SEQ", lowSeqProc},
};

}  // namespace

// Exposes both entries as this file's procedure table.
const xb::ProcTable kAreaProcs = kAreaProcDefs;

}  // namespace kx
