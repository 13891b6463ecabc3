// Completion of a sales bill and its extra details.
#include "sales/completion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// Gives the memory variable's text, or "" when the variable does not exist or holds no string, so
// callers never need to test for a missing variable.
std::string text(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? v->s() : std::string();
}
void setText(const char* name, const std::string& s) {
    // A missing variable is first declared public, so the value outlives the procedure that sets
    // it and later steps such as the save can read it.
    if (!xb::findMemvar(name)) xb::declarePublic(name, Value::str(s));
    xb::assignMemvar(name, Value::str(s));
}

// The live lines of the bill in hand.
std::vector<uint32_t> workLines() {
    std::vector<uint32_t> out;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("tbill"));
    // Order 0 drops any index, so the lines come back in record order, which is the order they
    // were entered.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) out.push_back(xb::recNo());
    return out;
}

// One choice of a short list read on row 23 by its first letter or digit; "" after Esc.
std::string choose(const std::string& prompt, const std::vector<std::string>& options, const std::string& current) {
    std::string shown = prompt;
    // The options are numbered from 0, so three options are shown as " 0=a 1=b 2=c" after the
    // prompt.
    for (size_t i = 0; i < options.size(); ++i) shown += " " + std::to_string(i) + "=" + options[i];
    const std::string k = BWARN(23, shown);
    // Esc (27) and an empty reply both give "", which every caller takes as going back to the
    // previous question.
    if (k.empty() || k[0] == 27) return {};
    // Enter (13) keeps the current choice; so does any key that is not a listed digit.
    if (k[0] == 13) return current;
    // The choice is returned as its digit, so with six options "3" gives "3" and "7" falls through
    // to the current choice.
    if (k[0] >= '0' && size_t(k[0] - '0') < options.size()) return k.substr(0, 1);
    return current;
}

// The bill's amount of lines and line taxes.
double linesAmount() {
    double total = 0;
    areas::Keep keep;
    for (uint32_t r : workLines()) {
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbGoTo(r);
        // BAT is the line's amount and BAX and BAX1 are its two taxes, so the total is the bill's
        // value before its bottom rows.
        total += fnum("BAT") + fnum("BAX") + fnum("BAX1");
    }
    return total;
}

}  // namespace

std::string balanceAfterText(double balance) {
    // The sign becomes the suffix: -1250.5 is shown as "1250.50 Dr" and 300 as "300.00 Cr".
    return xb::alltrim(MAKESTR(std::fabs(balance), 14, 2)) + (balance >= 0 ? " Cr" : " Dr");
}

double INS_BAL(std::string_view code, std::string_view kind, std::string_view self, bool* limited) {
    areas::Keep keep;
    double amount = 0;
    if (xb::areaOf("area1")) {
        xb::dbSelectArea(std::string_view("area1"));
        // The policy or book's limit is IAMT of its area1 record, found by its code padded to 5
        // characters under order ACE.
        SETORDER("ACE");
        if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) amount = fnum("IAMT");
    }
    // A limit of zero, or no area1 record, means the policy or book is unlimited: limited is false
    // and the balance is 0.
    if (limited) *limited = amount > 0;
    if (amount <= 0) return 0;
    const bool policy = kind == "M";
    const std::string c = xb::padr(code, 5), me = xb::padr(self, 7);
    // The bills carrying the policy or book, the bill in hand left out.
    xb::dbSelectArea(std::string_view("btemp"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // Blank bills (number "0000000") and the bill in hand are left out, so editing a bill
        // never counts its own use against the limit.
        if (ftext("BBN") == "0000000" || ftext("BBN") == me) continue;
        // A policy is used up by the totals of the other bills insured under it, and a book by one
        // form per other bill. For example, a limit of 100000 with bills of 30000 and 20000 leaves
        // 50000.
        if (policy && ftext("BINSP") == c) amount -= fnum("BTOT");
        if (!policy && ftext("B18C") == c) amount -= 1;
    }
    // The index order found on entry is put back, so callers relying on btemp's order see no
    // change.
    xb::dbSetOrder(order);
    if (policy && xb::areaOf("trans")) {
        xb::dbSelectArea(std::string_view("trans"));
        const int o = xb::indexOrd();
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("DON") == c && ftext("TVR") != "00000000") amount += fnum("TAT0");
        xb::dbSetOrder(o);
    }
    return amount;
}

namespace {

// The highest value of a numeric text or number field among the bills whose field by holds code.
long highestOf(const char* by, std::string_view code, const char* field) {
    areas::Keep keep;
    long best = 0;
    const std::string c = xb::padr(code, 5);
    xb::dbSelectArea(std::string_view("btemp"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (ftext("BBN") == "0000000" || ftext(by) != c) continue;
        const Value v = xb::fieldGet(field);
        // The field may be a number or text: text is trimmed and read with atol, so "0012" counts
        // as 12 and text that is not a number counts as 0.
        const long n = v.isNum() ? long(v.n()) : std::atol(xb::alltrim(v.isStr() ? v.s() : "").c_str());
        // best starts at 0, so with no matching bill the next number is 1; with numbers 12 and 9
        // already used it is 13.
        best = std::max(best, n);
    }
    xb::dbSetOrder(order);
    return best;
}

}  // namespace

// The next insurance number follows the highest BINSU among the other bills under the same policy
// (BINSP).
long nextInsuranceNumber(std::string_view policy) { return highestOf("BINSP", policy, "BINSU") + 1; }
// The next form number follows the highest B18N among the bills drawing on the same 18 C book
// (B18C).
long nextFormNumber(std::string_view book) { return highestOf("B18C", book, "B18N") + 1; }

namespace {

using kit::Step;

// The rows inside the box, from kFirstRow to kBottom - 1, are those the questions are written on;
// row() wraps a question's index into this range.
constexpr int kFirstRow = kit::kTop + 1, kRows = kit::kBottom - kit::kTop - 1;

bool accountExists(const std::string& code) {
    areas::Keep keep;
    // An empty code is never an account, and the master table must be open for the seek.
    if (code.empty() || !keep.select("master")) return false;
    const int order = xb::indexOrd();
    SETORDER("MCE");
    // Codes are matched padded to 5 characters under order MCE, and the order found on entry is
    // restored afterwards.
    const bool found = xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
    xb::dbSetOrder(order);
    return found;
}
double number(const char* name) {
    const Value* v = xb::findMemvar(name);
    // Like text(): a missing variable, or one that is not numeric, reads as 0.
    return v && v->isNum() ? v->n() : 0;
}
void setNumber(const char* name, double n) {
    if (!xb::findMemvar(name)) xb::declarePublic(name, Value::num(n));
    xb::assignMemvar(name, Value::num(n));
}

// A purchase key is plain letters and digits.
bool plainKey(const std::string& k) {
    // Only keys of letters and digits go into the picker's filter list, whose entries are set
    // between '|' marks inside a quoted string.
    return !k.empty() &&
           std::all_of(k.begin(), k.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); });
}

}  // namespace

std::vector<std::string> transitPurchases(std::string_view selfArg, std::vector<std::string>* onThisBill) {
    std::vector<std::string> out;
    const std::string self = xb::padr(selfArg, 7);
    areas::Keep keep;
    if (!keep.select("pbtemp")) return out;
    const int order = xb::indexOrd();
    SETORDER("BDE");
    std::vector<std::pair<std::string, std::string>> rows;  // key, the sale that sold it
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string key = ftext("BBN");
        // Blank keys, the "0000000" placeholder and keys marked with a leading '*' are never
        // offered.
        if (key == "0000000" || key.empty() || key[0] == '*') continue;
        rows.emplace_back(key, ftext("ESALE"));
    }
    xb::dbSetOrder(order);
    for (const auto& [key, sale] : rows) {
        // A purchase counts as taken when its ESALE names another sale. This is only a first guess
        // when btemp is open, since that sale is then checked.
        bool taken = !xb::alltrim(sale).empty() && sale != self;
        if (taken && xb::areaOf("btemp")) {
            // A sale that is gone, or no longer lists the purchase, frees it.
            xb::dbSelectArea(std::string_view("btemp"));
            const int o = xb::indexOrd();
            SETORDER("BBN");
            bool lists = false;
            // The claiming sale keeps the purchase only while it exists, has D12 "1" (sale in
            // transit) and lists the key among the 7-character blocks of its D10C. For example,
            // "P000001P000002" lists two keys.
            if (xb::dbSeek(Value::str(sale), 0) && ftext("D12") == "1") {
                const std::string d10c = ftext("D10C");
                for (size_t at = 0; at + 7 <= d10c.size(); at += 7)
                    if (d10c.compare(at, 7, key) == 0) lists = true;
            }
            xb::dbSetOrder(o);
            // When btemp is not open the ESALE mark is taken as it stands.
            taken = lists;
        }
        if (taken) continue;
        out.push_back(key);
        // Purchases whose ESALE is the bill in hand are also reported in onThisBill so the picker
        // can show them marked.
        if (onThisBill && sale == self && !xb::alltrim(sale).empty()) onThisBill->push_back(key);
    }
    return out;
}

bool pickTransitPurchases(std::string_view self, const std::string& current, std::string& picked) {
    std::vector<std::string> mine;
    const std::vector<std::string> free = transitPurchases(self, &mine);
    // The keys already in the bill's own list (7 characters each) are marked too, even if ESALE
    // does not yet name this bill.
    for (size_t at = 0; at + 7 <= current.size(); at += 7) {
        const std::string k = current.substr(at, 7);
        if (std::find(mine.begin(), mine.end(), k) == mine.end()) mine.push_back(k);
    }
    std::string list = "|";
    for (const std::string& k : free)
        if (plainKey(xb::alltrim(k))) list += k + "|";
    areas::Keep keep;
    if (!keep.select("pbtemp") || !openVcash2()) return false;
    xb::dbSelectArea(std::string_view("pbtemp"));
    const int order = xb::indexOrd();
    SETORDER("BDE");
    // The filter keeps a record only when "|" + BBN + "|" occurs in the list. The delimiters stop
    // one key from matching inside another.
    xb::dbSetFilter("\"|\" + BBN + \"|\" $ \"" + list + "\"");
    // The purchases already on this bill come marked.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (std::find(mine.begin(), mine.end(), ftext("BBN")) != mine.end()) {
            // Each marked purchase is a vcash2 record holding the pbtemp record number in NU.
            // These marks must be in place before pickMarked opens the list.
            const uint32_t rec = xb::recNo();
            xb::dbSelectArea(std::string_view("vcash2"));
            xb::dbAppend();
            xb::fieldPut("NU", Value::num(double(rec)));
            xb::dbCommit();
            xb::dbSelectArea(std::string_view("pbtemp"));
        }
    // The picked purchases in the order of the list.
    std::vector<uint32_t> recs;
    // If the picker is left without accepting, picked keeps its old value and false is returned.
    // The filter and the order are still undone below.
    const bool ok = pickMarked("pbtemp", "Y", recs);
    if (ok) {
        picked.clear();
        xb::dbSelectArea(std::string_view("pbtemp"));
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            // The picked keys are joined with no separator, each BBN keeping its full width, so
            // the list can be split back into 7-character blocks.
            picked += ftext("BBN");
        }
    }
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbClearFilter();
    xb::dbSetOrder(order);
    return ok;
}

namespace {

// The extra details in the order they are asked; each question knows when it is asked and the
// screen option of the series that may accept it as it stands (1 or 2) or end the screen (9).
class ExtraDetails {
public:
    // A bill is new unless XCW is "O". total_ is fixed when the screen starts and is the figure a
    // policy's balance must cover.
    ExtraDetails() : isNew_(rs::XCW.text() != "O"), total_(linesAmount()) {}

    void run() {
        const bool forms = rs::I_FORM.text() == "1", manufacturer = rs::PMANF.text() == "0";
        const bool editionA = rs::MVL.text() == "A";
        const std::string mvlx = rs::MVLX.text();
        std::vector<kit::Question> qs;
        // Each question is wrapped in a closure that runs in a fixed order. Questions not asked
        // never enter the chain, so their row index is their place among those asked.
        auto add = [&](bool asked, int option, std::function<Step()> q) {
            if (!asked) return;
            const int at = int(qs.size());
            qs.push_back([this, option, q, at] {
                // Once option 9 has ended the screen, every later question passes straight on, so
                // the chain finishes without asking anything more.
                if (ended_) return kit::kNext;
                row_ = at;  // each question keeps its row when asked again
                // A screen option of 0 means the question is always asked. When the option is set
                // to 1 or 2 the question is skipped and the stored value stays as it is.
                const double o = option > 0 ? screenOption(option) : 0;
                if (o == 1 || o == 2) return kit::kSkip;
                if (o == 9) {
                    ended_ = true;
                    return kit::kNext;
                }
                return q();
            });
        };
        // Edition K's references of a client "V": the R.O., the WDO and the challan.
        const bool references = rs::MVL.text() == "K" && xb::alltrim(mvlx) == "V";
        // A new bill of edition K for a client "V" gets the bill date in the R.O., WDO and challan
        // dates left blank, but only when MVL0 is "C" or forms are kept.
        if (references && isNew_ && (rs::MVL0.text() == "C" || forms))
            for (const char* d : {"MRDT", "MWDT", "MCHALD"})
                if (xb::alltrim(text(d)).empty()) setText(d, xb::alltrim(rs::MBDE.text()));
        add(references, 0, [this] { return textField("MRNO", "R.O. no.", "Enter R.O.  no.", 10); });
        add(references, 0, [this] { return dateField("MRDT", "R.O. date", "Enter R.O. date."); });
        add(references, 0, [this] { return textField("MWNO", "WDO no.", "Enter WDO  no.", 10); });
        add(references, 0, [this] { return dateField("MWDT", "WDO date", "Enter WDO  date."); });
        add(references, 0, [this] { return textField("MCHALN", "Challan no.", "Enter Challan no.", 8); });
        add(references, 0, [this] { return dateField("MCHALD", "Challan date", "Enter Challan date"); });
        add(forms, 0, [this] { return consignee(); });
        add(forms, 47, [this] { return policy(); });
        add(forms, 47, [this] { return textField("MBINSU", "Insurance no.", "Enter Insurance no.", 60); });
        add(forms, 48, [this] { return dateField("MBINSD", "Insurance date", "Enter Insurance date."); });
        add(forms, 49, [this] { return formBook(); });
        add(forms, 50, [this] { return numberField("MB18N", "18 C form no.", "Enter 18 C form no.", "99999999"); });
        add(forms || manufacturer, 58,
            [this] { return phraseField("MBPART", "Particulars", "Enter item particulars or <F1> for phrase", 35); });
        add(forms, 51,
            [this] { return numberField("MGATEP", "Gate pass", "Enter gate pass/rawanna no.", "99999999"); });
        add(forms, 52, [this] { return textField("MROADP", "Road permit", "Enter Road permit no.", 20); });
        add(forms || manufacturer, 53,
            [this] { return textField("MTIME1", "Invoicing", "Enter time of invoicing", 5); });
        add(forms || manufacturer, 54,
            [this] { return textField("MTIME2", "Removal", "Enter time of goods removal", 5); });
        add(true, 0, [this] { return supplyType(); });
        add(true, 0, [this] { return exportType(); });
        add(true, 0, [this] { return portCode(); });
        add(true, 0, [this] { return ecommerce(); });
        add(true, 0, [this] { return placeOfSupply(); });
        add(true, 0, [this] { return section7(); });
        add(editionA && mvlx != "d" && mvlx != "f", 36, [this] { return agent(); });
        add(true, 55, [this] {
            return areaField("MD1", 'B', "Transport", "Enter the transport name", " Invalid transport name",
                             "Such company does not exists");
        });
        add(true, 25, [this] { return textField("MD2", "G/R no.", "Enter G/R  no.", 20); });
        add(true, 59, [this] { return grDate(); });
        add(true, 26, [this] { return textField("MD4", "Packages", "Enter No. of packages", 10); });
        add(true, 27, [this] { return textField("MD5", "PVT mark", "Enter PVT MARK", 60); });
        add(true, 28, [this] { return dateField("MD6", "Due date", "Enter Due Date"); });
        add(true, 29, [this] {
            return areaField("MD11", 'A', "Booking city", "Enter the city of Booking place", " Invalid city name",
                             "Such city name does not exists");
        });
        add(true, 56, [this] {
            return areaField("MD7", 'A', "Destination", "Enter the city of the destination place", " Invalid city name",
                             "Such city name does not exists");
        });
        add(true, 57, [this] {
            return areaField("MBANK", 'O', "Bank", "Enter Bank name of party", " Invalid bank name",
                             "Such bank name does not exists");
        });
        add(true, 30, [this] { return numberField("MD8", "Freight", "Enter total freight to pay", "9999999.99"); });
        add(true, 31, [this] {
            return numberField("MD9", rs::MVL0.text() == "C" ? "Freight adv." : "Interest/TDS",
                               rs::MVL0.text() == "C" ? "Enter freight advance amount" : "Enter Interest/TDS rate ",
                               "99999.999");
        });
        add(true, 33, [this] { return inTransit(); });
        add(true, 34, [this] { return truck(); });
        add(true, 32, [this] {
            return phraseField("MD10", "Foot note", "Enter payment condition or foot note ,<F1> for phrase", 80);
        });
        // When no question applies, no box is drawn and the stored details are left as they are.
        if (qs.empty()) return;
        xb::dispBox(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight, "", "");
        kit::runChain(qs);
    }

private:
    // Set once when the screen starts: new bills get next insurance and form numbers filled in,
    // edited bills keep theirs.
    bool isNew_;
    double total_;
    // Set by a question whose screen option is 9; later questions read it and pass on.
    bool ended_ = false;
    // The index of the question being asked. It is set again each time the question runs, so a
    // question asked again keeps its row.
    int row_ = 0;

    // Questions past the box height wrap to the top row. For example, with 10 rows the twelfth
    // question (index 11) is drawn on kFirstRow + 1.
    int row() const { return kFirstRow + row_ % kRows; }

    Step textField(const char* var, const char* label, const char* help, int width) {
        std::string t = xb::rtrim(text(var));
        bool back = false;
        // askText returns false on Esc, which takes the chain back one question; the stored text
        // is then unchanged.
        if (!kit::askText(row(), label, help, t, width, back)) return kit::kBack;
        setText(var, xb::rtrim(t));
        return kit::kNext;
    }
    // A text taking the stored phrases of sales on F1 and the Alt keys, scrolled in the field's
    // window when longer than it.
    Step phraseField(const char* var, const char* label, const char* help, int length) {
        const int r = row();
        xb::dispOutAt(r, kit::kLabel, label);
        WARN(23, help);
        std::string t = xb::padr(xb::rtrim(text(var)), size_t(length));
        bool accepted = false, esc = false;
        {
            // O_PRG is set to "1" only while the field is edited and then put back. When it did
            // not exist it is left as "0".
            const Value side = rs::O_PRG.exists() ? rs::O_PRG.get() : Value::str("0");
            rs::O_PRG.setPublic(Value::str("1"));  // the phrases of sales
            // The edit window is the field's length or the room left before the box's right edge,
            // whichever is smaller; longer text scrolls within it.
            SCRL(r, kit::kField, accepted, esc, std::min(length, kit::kRight - kit::kField - 1), t);
            rs::O_PRG.set(side);
        }
        if (esc) return kit::kBack;
        setText(var, xb::rtrim(t));
        return kit::kNext;
    }
    // The truck: a code of the truck list where the business keeps one, else free text.
    Step truck() {
        // Free text is 100 characters wide for edition K and 15 otherwise.
        if (!truckIsCode())
            return textField("MD13", "Truck no.", "Enter Truck no./Wagon no.", rs::MVL.text() == "K" ? 100 : 15);
        std::string code = xb::alltrim(text("MD13"));
        bool back = false;
        if (!kit::askText(row(), "Truck no.", "Enter Truck no.", code, 5, back)) return kit::kBack;
        code = xb::upper(xb::alltrim(code));
        // A code is stored upper-cased and trimmed only when truckRefusal gives ""; otherwise the
        // reason is shown and the question is asked again.
        if (const std::string why = truckRefusal(code); !why.empty()) {
            kit::refuse(why);
            return kit::kAgain;
        }
        setText("MD13", code);
        return kit::kNext;
    }
    Step numberField(const char* var, const char* label, const char* help, const std::string& picture) {
        double n = number(var);
        bool back = false;
        // The picture is passed quoted, as the entry expects an expression.
        const std::string pic = "'" + picture + "'";
        if (!kit::askNumber(row(), label, help, n, pic.c_str(), back)) return kit::kBack;
        // A negative number is refused and asked again, so every amount stored here is zero or
        // more.
        if (n < 0) {
            kit::refuse(" Invalid amount");
            return kit::kAgain;
        }
        setNumber(var, n);
        return kit::kNext;
    }
    Step dateField(const char* var, const char* label, const char* help) {
        const int r = row();
        xb::dispOutAt(r, kit::kLabel, label);
        return askStoredDate(var, r, kit::kField, help) ? kit::kNext : kit::kBack;
    }
    // A code of area1 of the kind, or blank.
    Step areaField(const char* var, char kind, const char* label, const char* help, const char* invalid,
                   const char* missing) {
        std::string code = xb::alltrim(text(var));
        bool back = false;
        // A code of up to 5 characters; a blank reply is accepted and stores "".
        if (!kit::askText(row(), label, help, code, 5, back)) return kit::kBack;
        code = xb::upper(xb::alltrim(code));
        // The first letter must be the kind of area1 list the question draws on, for example 'B'
        // for transport and 'A' for cities. A wrong letter is refused before the list is searched.
        if (!code.empty() && code[0] != kind) {
            kit::refuse(invalid);
            return kit::kAgain;
        }
        if (!code.empty() && !listCode(code, kind)) {
            kit::refuse(missing);
            return kit::kAgain;
        }
        setText(var, code);
        return kit::kNext;
    }
    Step consignee() {
        std::string code = xb::alltrim(text("MCONSIG"));
        // A blank consignee is offered the bill's own party as its default.
        if (code.empty()) code = xb::alltrim(rs::MBSC.text());
        if (Step s = kit::askCode(row(), "Consignee", "Enter consignee code or search letters", "master", "B", code, 5,
                                  "X", true);
            s != kit::kNext)
            return s;
        if (!code.empty() && !accountExists(code)) {
            kit::refuse("Not a valid customer code:" + code);
            return kit::kAgain;
        }
        // The bill's own party is no consignee.
        setText("MCONSIG", code == xb::alltrim(rs::MBSC.text()) ? std::string() : code);
        return kit::kNext;
    }
    Step policy() {
        const int r = row();
        std::string code = xb::alltrim(text("MBINSP"));
        // "0" is what supplyType() leaves in MBINSP for a blank policy, so it is shown as blank.
        if (code == "0") code.clear();
        bool back = false;
        if (!kit::askText(r, "Policy", "Enter Insurance Policy no.", code, 5, back)) return kit::kBack;
        code = xb::upper(xb::alltrim(code));
        if (code.empty()) {
            setText("MBINSP", "");
            return kit::kNext;
        }
        // Policies are area1 codes of kind 'M'; any other first letter is refused before the list
        // is searched.
        if (code[0] != 'M') {
            kit::refuse(" Invalid policy name");
            return kit::kAgain;
        }
        if (!listCode(code, 'M')) {
            kit::refuse("Such policy does not exists");
            return kit::kAgain;
        }
        bool limited = false;
        const double left = INS_BAL(code, "M", rs::SBBN.text(), &limited);
        xb::dispOutAt(r, kit::kField + 7, ": B/F  " + xb::alltrim(MAKESTR(left, 14, 2)));
        // A limited policy must have more left than the lines' total. With 5000 left and a bill of
        // 5000 the policy is refused; an unlimited policy (0 left) is always taken.
        if (limited && !(left > total_)) {
            kit::refuse("Insuficient balance of insurance policy");
            return kit::kAgain;
        }
        setText("MBINSP", code);
        // The next insurance number is filled in only for a new bill drawing on a limited policy,
        // and only when none is entered yet.
        if (isNew_ && limited && xb::alltrim(text("MBINSU")).empty())
            setText("MBINSU", std::to_string(nextInsuranceNumber(code)));
        return kit::kNext;
    }
    Step formBook() {
        const int r = row();
        std::string code = xb::alltrim(text("MB18C"));
        bool back = false;
        if (!kit::askText(r, "18 C book", "Enter 18 C book no.", code, 5, back)) return kit::kBack;
        code = xb::upper(xb::alltrim(code));
        if (code.empty()) {
            setText("MB18C", "");
            return kit::kNext;
        }
        if (code[0] != 'N' || !listCode(code, 'N')) {
            kit::refuse(" Invalid book  name");
            return kit::kAgain;
        }
        bool limited = false;
        const double left = INS_BAL(code, "N", rs::SBBN.text(), &limited);
        // A book's balance is a count of forms, so it is shown without decimals.
        xb::dispOutAt(r, kit::kField + 7, ": Bal : " + xb::alltrim(MAKESTR(left, 10, 0)));
        // A limited book must have at least one form left; an unlimited book shows 0 and is taken.
        if (limited && left < 1) {
            kit::refuse("Insuficient balance of forms in book no." + code);
            return kit::kAgain;
        }
        setText("MB18C", code);
        // A new bill with no form number gets the number after the highest already used from this
        // book.
        if (isNew_ && number("MB18N") == 0) setNumber("MB18N", double(nextFormNumber(code)));
        return kit::kNext;
    }
    Step supplyType() {
        const std::string type =
            choose("Define type of supply,To select= &e ",
                   {"Intra-State", "Inter-State", "Export", "E-Commerce", "Deemed Export", "Bonded W.House"},
                   text("MSUPLTYPE").empty() ? "0" : text("MSUPLTYPE").substr(0, 1));
        if (type.empty()) return kit::kBack;
        setText("MSUPLTYPE", type);
        // Place of supply and section 7 apply only to types "1" and "4". Any other type resets
        // both to "0", and the later questions for them are skipped.
        if (type != "1" && type != "4") {
            setText("MPOS", "0");
            setText("MSECTION7", "0");
        }
        // MBINSP is shared by the policy and the export payment choice. Every type but export
        // turns a blank MBINSP into "0", which the policy question reads as no policy.
        if (type != "2") setText("MBINSP", xb::alltrim(text("MBINSP")).empty() ? std::string("0") : text("MBINSP"));
        // Only type "3" keeps an e-commerce operator; every other type clears it.
        if (type != "3") setText("MEC_OPR", "");
        return kit::kNext;
    }
    // A blank type reads as "0", and only the first character of the stored type counts.
    std::string supply() const { return text("MSUPLTYPE").empty() ? "0" : text("MSUPLTYPE").substr(0, 1); }
    Step exportType() {
        if (supply() != "2") return kit::kSkip;
        const std::string stored = xb::alltrim(text("MBINSP"));
        // Stored in MBINSP as "0" (WPay) or "1" (WOPay). Any other stored value is offered as
        // WPay.
        const std::string pay = choose("Wpay-if export is payment with tax-WOPay-Export without pay tax",
                                       {"WPay", "WOPay"}, stored == "1" ? "1" : "0");
        if (pay.empty()) return kit::kBack;
        setText("MBINSP", pay);
        return kit::kNext;
    }
    Step portCode() {
        if (supply() != "2") return kit::kSkip;
        // The port code shares MROADP with the road permit, so an export bill keeps its port code
        // where another bill keeps its permit.
        return textField("MROADP", "Port code", "Enter port code of export", 20);
    }
    Step ecommerce() {
        if (supply() != "3") return kit::kSkip;
        std::string code = xb::alltrim(text("MEC_OPR"));
        bool back = false;
        if (!kit::askText(row(), "E-com operator", "Define e-commerce operator", code, 5, back)) return kit::kBack;
        code = xb::upper(xb::alltrim(code));
        // Blank, ACASH and codes whose first letter is 0, 2, G, T or E are refused before the
        // account is looked up.
        if (code == "ACASH" || code.empty() || std::string("02GTE").find(code[0]) != std::string::npos) {
            kit::refuse("Invalid customer");
            return kit::kAgain;
        }
        if (!accountExists(code)) {
            kit::refuse("Not a valid e-commerce operator:" + code);
            return kit::kAgain;
        }
        setText("MEC_OPR", code);
        return kit::kNext;
    }
    Step placeOfSupply() {
        if (supply() != "1" && supply() != "4") return kit::kSkip;
        // Two characters; the help offers "0" for the home state.
        return textField("MPOS", "Place of supply", "Press <F1> for State codes,<0> for home state", 2);
    }
    Step section7() {
        if (supply() != "1" && supply() != "4") return kit::kSkip;
        const std::string c = choose("Define wether supply is under igst act section-7,To select= &e ", {"NO ", "YES"},
                                     text("MSECTION7") == "1" ? "1" : "0");
        if (c.empty()) return kit::kBack;
        setText("MSECTION7", c);
        return kit::kNext;
    }
    Step agent() {
        std::string code = xb::alltrim(text("MD14"));
        if (Step s = kit::askCode(row(), "Agent", "Enter agent/dalal code  or  search letters", "master", "B", code, 5,
                                  "X", true);
            s != kit::kNext)
            return s;
        // Only codes starting with 'H' are taken as agents; a blank code clears the agent.
        if (!code.empty() && code[0] != 'H') {
            kit::refuse("Only Dalal codes are permissible");
            return kit::kAgain;
        }
        if (!code.empty() && !accountExists(code)) {
            kit::refuse("Not a valid Dalal code:" + code);
            return kit::kAgain;
        }
        setText("MD14", code);
        return kit::kNext;
    }
    Step grDate() {
        // A G/R number without a date is offered the bill's date.
        if (!xb::alltrim(text("MD2")).empty() && xb::alltrim(text("MD3")).empty()) setText("MD3", rs::MBDE.text());
        return dateField("MD3", "G/R date", "Enter G/R date.");
    }
    Step inTransit() {
        const std::string c =
            choose("Pickup option for sale in transit,To select= &e ", {"NO.", "YES"}, text("MD12") == "1" ? "1" : "0");
        if (c.empty()) return kit::kBack;
        // The picker of purchases is opened only in edition A and only on YES. Leaving the picker
        // asks the question again and keeps the old list.
        if (c == "1" && rs::MVL.text() == "A") {
            std::string picked;
            if (!pickTransitPurchases(rs::SBBN.text(), xb::rtrim(text("MD10C")), picked)) return kit::kAgain;
            setText("MD10C", picked);
            setText("MCNAME1", picked);  // the save keeps the keys in D10C
        }
        setText("MD12", c);
        return kit::kNext;
    }
};

}  // namespace

void SALES() {
    // When ZNW0 is "4" no extra details are asked, matching BILLPR, which then skips every
    // question.
    if (rs::ZNW0.text() == "4") return;
    // A nonzero screen option 18 turns the whole screen off.
    if (screenOption(18) != 0) return;
    ExtraDetails().run();
}

namespace {

// The bill in hand has bottom rows.
bool hasBottomRows(const std::string& key) {
    areas::Keep keep;
    if (!keep.select("nara3")) return false;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::alltrim(ftext("BBN")).size() > 1 &&
            xb::alltrim(ftext("BBN")).substr(1) == xb::alltrim(key))
            return true;
    return false;
}

// The agent of variants "d" and "f" and the weight of business "F"; false when the operator left
// the bill with Esc.
bool agentAndWeight() {
    const std::string mvlx = rs::MVLX.text();
    // Asked on row 21 until a valid agent is given. A blank code clears the agent, and a code not
    // starting with 'H' or not in master is refused and asked again.
    while (mvlx == "d" || mvlx == "f") {
        std::string code = xb::alltrim(text("MD14"));
        const Step asked =
            kit::askCode(21, "Agent", "Enter Agent code  or  search letters", "master", "B", code, 5, "X", true);
        if (asked == kit::kAgain) continue;
        if (asked == kit::kBack) {
            // Esc asks leaveUnsaved(); a yes leaves the bill, and a no returns to the same
            // question.
            if (leaveUnsaved()) return false;
            continue;
        }
        if (!code.empty() && code[0] != 'H') {
            kit::refuse("Only Agent codes are permissible");
            continue;
        }
        if (!code.empty() && !accountExists(code)) {
            kit::refuse("Not a valid Dalal code:" + code);
            continue;
        }
        setText("MD14", code);
        break;
    }
    // The weight, in tonnes, is asked only when MFCODE is "F"; Esc works as for the agent.
    while (rs::MFCODE.text() == "F") {
        double wt = number("MBWT");
        bool back = false;
        if (!kit::askNumber(21, "Weight", "Wt. in tonnes:", wt, "'9999.999'", back)) {
            if (leaveUnsaved()) return false;
            continue;
        }
        setNumber("MBWT", wt);
        break;
    }
    return true;
}

}  // namespace

void BILLPR(bool& accepted, const std::string& gridScreen) {
    // accepted stays false on every early return, so the caller goes back to the lines with
    // nothing saved.
    accepted = false;
    const std::vector<uint32_t> lines = workLines();
    if (lines.empty()) return;
    // ZNW0 "4" runs the bill through without questions: no agent, weight, extra details or card
    // number is asked, and the other set of bottom rows is used.
    const bool all = rs::ZNW0.text() == "4";
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    // Line amounts, with the free goods at the rate.
    {
        areas::Keep keep;
        for (uint32_t r : lines) {
            xb::dbSelectArea(std::string_view("tbill"));
            xb::dbGoTo(r);
            const double qty = fnum("BQY"), rate = fnum("BPE"), disc = fnum("BSD");
            const char kind = ftext("BSD1").empty() ? ' ' : ftext("BSD1")[0];
            double amount = 0;
            // Under MVLX1 "c" the discount is folded into the rate: the net rate of one unit is
            // stored with the discount cleared. The amount is then the quantity times that rate,
            // rounded to paise; for example, 4 units at a net 12.345 give 49.38.
            if (rs::MVLX1.text() == "c") {
                const double net = lineAmount(1, rate, disc, kind, 0);
                amount = std::round(qty * net * 100) / 100;
                xb::fieldPut("BPE", Value::num(net, 2));
                xb::fieldPut("BSD", Value::num(0, 2));
            } else {
                amount = lineAmount(qty, rate, disc, kind, 0);
            }
            const double free = fnum("FREE") + fnum("FREE1");
            xb::fieldPut("BAT", Value::num(amount, 2));
            // EXTOTAL adds to the line amount the value of its free goods (FREE and FREE1) at the
            // same rate and discount; BAT holds the sold goods alone.
            xb::fieldPut("EXTOTAL", Value::num(amount + (free != 0 ? lineAmount(free, rate, disc, kind, 0) : 0), 2));
            xb::dbCommit();
        }
    }
    // The party's balance after the bill.
    const double balance = BALS(rs::MBSC.text()) - linesAmount();
    WARN(22, "Balance: " + balanceAfterText(balance));
    // The agent and the weight where the firm needs them; Esc may leave the bill unsaved.
    if (!all && !agentAndWeight()) return;
    // Bottom rows.
    if (rs::MFCODE.text() != "f") {
        // With all set, or when MVL0 is "A", OTHR1B is used and the bill is recalculated at once;
        // other bills use KOTHR1Y. Both are skipped when MFCODE is "f".
        if (all || rs::MVL0.text() == "A") {
            OTHR1B(key, "3");
            recalculateBill("s", key);
        } else {
            KOTHR1Y("s", key, "3", "A");
        }
    }
    ECALC1();
    // The bill is recalculated after ECALC1. A refusal from that, or else from
    // billFigureRefusal(false), stops the bill here.
    std::string why = recalculateBill("s", key).refusal;
    if (why.empty()) why = billFigureRefusal(false);
    if (!why.empty()) {
        BWARN(23, why);  // back to the lines: the bill stays open, nothing is saved
        return;
    }
    // The bottom-row screen covers the balance: it is shown again for the steps that follow.
    xb::dispOutAt(1, 2, "Balance: " + balanceAfterText(balance));
    // The extra details are asked only when I_SALE is "Y".
    if (!all && rs::I_SALE.text() == "Y") SALES();
    // The card number shares MD2 with the G/R number. It is asked only when MVLX is "Y" and the
    // bill has bottom rows, and Esc keeps the stored value.
    if (!all && rs::MVLX.text() == "Y" && hasBottomRows(key)) {
        std::string card = xb::rtrim(text("MD2"));
        bool back = false;
        if (kit::askText(21, "Card no.", "Enter Share Holder Card no. if applicable", card, 20, back))
            setText("MD2", xb::rtrim(card));
    }
    // The lines grid saved by the caller is put back before returning, so its screen comes back as
    // it was.
    if (!gridScreen.empty()) xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, gridScreen);
    accepted = true;
}

namespace {

Value billprProc(xb::Args& a) {
    bool accepted = false;
    // The optional second argument is the saved screen of the grid; a missing or non-text argument
    // restores nothing.
    BILLPR(accepted, a.count() > 1 && a[1].isStr() ? a[1].s() : std::string());
    // The first argument, when passed by reference, receives the same logical result that is
    // returned.
    if (a.count() > 0) a[0] = Value::logic(accepted);
    return Value::logic(accepted);
}
Value salesProc(xb::Args&) {
    SALES();
    return Value();
}
// INS_BAL(@amount, kind, code): the balance of the policy or book code.
Value insbalProc(xb::Args& a) {
    // Reads the code from the third argument and the kind from the second, "M" by default. The
    // balance is for the bill in hand (SBBN), which is left out of the count.
    const double b = INS_BAL(a.text(2), a.text(1, "M"), rs::SBBN.text());
    if (a.count() > 0) a[0] = Value::num(b, 2);
    return Value::num(b, 2);
}

// BILLPR and SALES carry PROC_NOT_FROM_TEXT; INS_BAL carries no flag.
const xb::ProcDef kCompletionProcDefs[] = {{"BILLPR", billprProc, xb::PROC_NOT_FROM_TEXT},
                                           {"SALES", salesProc, xb::PROC_NOT_FROM_TEXT},
                                           {"INS_BAL", insbalProc}};

}  // namespace

const xb::ProcTable kCompletionProcs = kCompletionProcDefs;

}  // namespace kx
