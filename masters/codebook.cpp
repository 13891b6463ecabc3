// Entry of code-book rows: the code question shared by every kind, group-0 codes and stock
// activities (GRO), and the generic screen of the simple named kinds (GRO_SUB).
#include "masters/codebook.h"
#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/chargeheads.h"
#include "masters/procs.h"
#include "masters/recordsave.h"
#include "masters/removal.h"

#include "masters/areas.h"
#include "masters/areas_kit.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/firm.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/split.h"
#include "core/tables.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;
using namespace kit;

// Kind letters of several registry rows below, kept as named constants because these kinds have no
// printable letter; only the registry and the rows it builds use them.
const char kNationality = '\x96', kSizeRule = '\x97', kMechanic = '\x98', kJobType = '\x99', kReason = '\x9A',
           kNoteFormat = '\x9C', kExtSource = '\xA0', kExtSource2 = '\xA1';

// Selects the code-book table for the time of one screen with its filter lifted; puts the area
// and the filter back on return.
class TableScope {
public:
    // The kind's table is selected, its filter lifted and order 1 set, so that every seek on kind
    // + code sees every row. When the alias is not open, ok_ stays false and nothing else is
    // touched.
    explicit TableScope(std::string_view alias) : saved_(xb::currentArea()) {
        const int area = xb::areaOf(alias);
        if (area == 0) return;
        xb::dbSelectArea(area);
        filter_ = xb::dbFilter();
        if (!filter_.empty()) xb::dbClearFilter();
        order_ = xb::indexOrd();
        xb::dbSetOrder(1);
        ok_ = true;
    }
    // Order and filter are put back only when the constructor changed them; the area saved at
    // construction is reselected in every case, even when the alias was not open.
    ~TableScope() {
        if (ok_) {
            xb::dbSetOrder(order_);
            if (!filter_.empty()) xb::dbSetFilter(filter_);
        }
        xb::dbSelectArea(saved_);
    }
    bool ok() const { return ok_; }

private:
    // The area current before the scope, reselected on destruction.
    int saved_;
    int order_ = 0;
    std::string filter_;
    bool ok_ = false;
};

// Text that does not start with a number gives 0; leading blanks are skipped, so "  12.5" gives
// 12.5.
double numOf(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// Width of a field of the current table, or 0 when it has no such field. It bounds the formula
// answer by the MCN2 width.
int widthOfCodebook(const char* name) {
    const int pos = xb::fieldPos(name);
    return pos > 0 ? xb::fieldInfo(pos).len : 0;
}

// The code followed by its byte value in brackets, e.g. "A" shows as "A(65)", so codes without a
// printable letter can still be told apart. Callers pass a one-character code.
std::string codeShown(const std::string& code) {
    return code + "(" + std::to_string(int(static_cast<unsigned char>(code[0]))) + ")";
}

// The code question of every kind. False after Esc.
bool askCode(char kind, std::string_view prompt, std::string& code) {
    const CodeBookKind* row = findCodeBookKind(kind);
    const unsigned flags = row ? row->flags : 0;
    // Each refusal, a back key, or a look-up that finds nothing asks again; only Esc leaves the
    // loop without a code.
    for (;;) {
        xb::dispOutAt(kTop + 1, kLabel, "Code :");
        WARN(23, prompt);
        // Only the first character of code is offered, and a blank when code is empty, so the
        // field is always one position wide.
        Value v = Value::str(code.empty() ? std::string(" ") : code.substr(0, 1));
        GetsField f;
        f.row = kTop + 1;
        f.col = kField;
        f.mode = "X";
        GETS(v, f);
        if (f.esc) return false;
        if (f.back) continue;
        // Only the first character of the answer counts; an empty answer is taken as blank and
        // goes to the look-up.
        std::string c = v.s().empty() ? std::string(" ") : v.s().substr(0, 1);
        if (c == " ") {
            bool found = false;
            if (flags & kKindCodeLookUp)
                SPLCHAR(v, found, std::string(1, kind), "Y");
            else if (flags & kKindCodeLookUpPlain)
                SPLCHAR(v, found, std::string(1, kind));
            if (!found) continue;
            c = v.s().substr(0, 1);
        }
        // The check is on the code after the look-up, so a picked C or D is refused too, in either
        // case.
        if ((flags & kKindNoCodeCD) && (c == "C" || c == "c" || c == "D" || c == "d")) {
            refuse("Code 'C' or 'D' not allowed");
            continue;
        }
        code = c;
        xb::dispOutAt(kTop + 1, kField, codeShown(code));
        return true;
    }
}

// Present values of the row kind + code, or the defaults of a new row.
struct Row {
    // The defaults are those a new row gets, so a new code starts the screen from them and the
    // store writes them where no question changes them.
    bool found = false;
    std::string vv, vv1, ch1 = "0", ch2 = "0", ch4 = "*", ch5 = "000", vn1 = "0", mcn2, doctype = "0";
    std::string chb, di;
    double cha = 2, chc = 0, mcn14 = 0;
};

Row readRow(char kind, const std::string& code) {
    Row r;
    // The seek uses the current order, which TableScope has set to 1, with kind + code as the key;
    // a miss leaves every default.
    if (xb::dbSeek(Value::str(std::string(1, kind) + code), 0)) {
        r.found = true;
        r.vv = xb::rtrim(ftext("VV"));
        r.vv1 = xb::rtrim(ftext("VV1"));
        r.ch1 = ftext("CH1");
        r.ch2 = ftext("CH2");
        r.ch4 = ftext("CH4");
        r.ch5 = ftext("CH5");
        r.vn1 = ftext("VN1");
        r.mcn2 = xb::rtrim(ftext("MCN2"));
        r.doctype = ftext("DOCTYPE");
        r.chb = ftext("CHB");
        // DI and MCN14 are read only when the table has these fields; otherwise they stay empty
        // and 0.
        r.di = xb::fieldPos("DI") > 0 ? ftext("DI") : std::string();
        r.mcn14 = xb::fieldPos("MCN14") > 0 ? xb::fieldGet("MCN14").n() : 0;
        r.cha = xb::fieldGet("CHA").n();
        r.chc = xb::fieldGet("CHC").n();
    }
    return r;
}

// Seeks the row of key (field keyField: VN of the code book, CCC of the party table's settings
// rows) again and stands on it locked, appending it when missing.
void lockRow(const std::string& key, const char* keyField = "VN") {
    // In both branches the row of key becomes current, so putFields after this writes into it; a
    // new row carries only the key until then.
    if (xb::dbSeek(Value::str(key), 0)) {
        RECLOCK();
    } else {
        ADDREC();
        xb::fieldPut(keyField, Value::str(key));
    }
}

void finishWrite() {
    // The commit comes before the unlock, so the written values are flushed while the row is still
    // held.
    xb::dbCommit();
    xb::dbUnlock();
}

// Writes the values into the row of key of the current table, whole: they are checked against
// the table first, and a value that does not fit is shown and nothing is written (false).
bool storeRow(const std::string& key, const FieldValues& values, const char* keyField = "VN") {
    // An empty refusal means every value fits; with a refusal the row is neither sought nor
    // locked.
    const std::string refusal = fitRefusal(values);
    if (!refusal.empty()) {
        refuse(refusal);
        return false;
    }
    lockRow(key, keyField);
    putFields(values);
    finishWrite();
    return true;
}

// False on an empty text. The test is by character code, so the range 'A'..'z' also admits the
// characters between 'Z' and 'a', and a name starting with a blank is refused.
bool firstBetween(const std::string& s, char lo, char hi) { return !s.empty() && s[0] >= lo && s[0] <= hi; }

// --- group-0 codes and stock activities ---------------------------------------------------------

void groupZero(std::string code, bool askFirst) {
    // The code given by the caller is used on the first pass; after Esc on the name, or a store
    // that fails, askFirst is true and the code is asked again. Only a stored row or Esc on the
    // code returns.
    for (;;) {
        if (askFirst && !askCode('0', "Enter alphabet for Group-0 code", code)) return;
        Row r = readRow('0', code);
        std::string name = r.vv;
        bool back = false;
        for (;;) {
            if (!askText(kTop + 2, "Name :", "Enter Group-0 name upto 30 letters", name, 30, back)) break;
            if (!firstBetween(name, 'A', 'z')) {
                refuse("only ALPHABET permissible");
                continue;
            }
            const std::string key = std::string(1, '0') + code;
            if (storeRow(key, {{"VV", Value::str(name)}})) return;
            continue;
        }
        askFirst = true;
    }
}

void stockActivity(std::string code, bool askFirst) {
    for (;;) {
        if (askFirst && !askCode('5', "Enter alphabet code for Stock Activity", code)) return;
        Row r = readRow('5', code);
        // The operation is the first character of VV1; a new row starts with column 0, which the
        // range check refuses until a serial 1 to 20 is entered.
        std::string name = r.vv, op = xb::left(r.vv1, 1);
        double column = r.found ? r.cha : 0;
        int step = 0;
        bool back = false;
        // A small step machine: each answer moves one step on, back moves one step back, and
        // leaving step 0 backwards (step -1) ends the loop and asks the code again.
        while (step >= 0) {
            if (step == 0) {
                if (!askText(kTop + 2, "Name :", "Enter name of Activity  upto 8 letters", name, 8, back)) {
                    --step;
                } else if (!firstBetween(name, '0', 'z')) {
                    refuse("only ALPHABETS+NUMERALS permissible");
                } else {
                    ++step;
                }
            } else if (step == 1) {
                // askOption's result moves the step: true goes on to the column, false back to the
                // name.
                step += askOption(kTop + 3, "Operation :", "Pickup operation mode in stock To select= &e ",
                                  {"Addition    ", "Substraction", "None         "}, op, back)
                            ? 1
                            : -1;
            } else if (step == 2) {
                if (!askNumber(kTop + 4, "Column :", "Enter column serial", column, "99", back))
                    --step;
                else if (column < 1 || column > 20)
                    refuse("Invalid column serial");
                else
                    ++step;
            } else {
                // Any answer but Y, and a store that fails, go back to the column question rather
                // than to the start.
                const std::string ans = BWARN(23, "Press <Y> to store informations");
                if (xb::upper(ans) != "Y") {
                    --step;
                    continue;
                }
                if (storeRow(std::string(1, '5') + code,
                             {{"VV", Value::str(name)}, {"VV1", Value::str(op)}, {"CHA", Value::num(column)}}))
                    return;
                --step;
                continue;
            }
        }
        askFirst = true;
    }
}

// --- account schedules --------------------------------------------------------------------------

const char* const kLineFields[10] = {"CA1", "CA2", "CA3", "CA4", "CA5", "CA6", "CA8", "CPE", "CTX", "CDL"};

void accountSchedule(std::string code, bool askFirst) {
    // The ten extra description lines live in the settings row "gggg" + code of customer (CA1 to
    // CDL); when customer is not open they are neither read, asked nor written.
    const int party = xb::areaOf("customer");
    for (;;) {
        if (askFirst && !askCode('g', "Enter alphabet code for Account schedule", code)) return;
        askFirst = true;
        const Row r = readRow('g', code);
        std::string name = r.vv, type = r.ch1, shown = r.ch2;
        std::string lines[10];
        if (party > 0) {
            const int here = xb::currentArea();
            xb::dbSelectArea(party);
            const int order = xb::indexOrd();
            xb::dbSetOrder(1);
            // Seeking under order 1 of customer; its previous order and the code-book area are put
            // back at once so the questions run on the code book.
            if (xb::dbSeek(Value::str("gggg" + code), 0))
                for (int i = 0; i < 10; ++i) lines[i] = xb::rtrim(ftext(kLineFields[i]));
            xb::dbSetOrder(order);
            xb::dbSelectArea(here);
        }
        std::vector<Question> qs;
        qs.push_back([&]() -> Step {
            bool back = false;
            if (!askText(kTop + 2, "Name :", "Enter Sch name upto 30 letters", name, 30, back)) return kBack;
            if (xb::rtrim(name).empty()) {
                refuse("Blank entry");
                return kAgain;
            }
            return kNext;
        });
        qs.push_back([&] {
            bool back = false;
            return askOption(kTop + 3, "Type :", "Pickup correct schedule type,To select= &e",
                             {"Trading Schedule", "P.& L. Schedule", "B.S. Schedule", "Debtors/Creditors",
                              "Fixed Assets group"},
                             type, back)
                       ? kNext
                       : kBack;
        });
        // The "shown in balance sheet" question applies only to the answers "2", "3" and "4" of
        // the type; for any other type shown is set to "0" without asking.
        qs.push_back([&]() -> Step {
            if (type != "2" && type != "3" && type != "4") {
                shown = "0";
                return kNext;
            }
            bool back = false;
            return askOption(kTop + 4, "Schedule entries in B.S.:", "Show schedule entries in balance sheet",
                             {"No.", "Yes"}, shown, back)
                       ? kNext
                       : kBack;
        });
        if (party > 0)
            for (int i = 0; i < 10; ++i)
                qs.push_back([&, i]() -> Step {
                    bool back = false;
                    return askText(kTop + 5 + i, "Line-" + std::to_string(i), "Enter extra description of schedule",
                                   lines[i], 30, back)
                               ? kNext
                               : kBack;
                });
        // Back from the first question, or any other end than kNext, asks the code again.
        if (runChain(qs) != kNext) continue;

        FieldValues row{{"VV", Value::str(xb::rtrim(name))}, {"CH1", Value::str(type)}, {"CH2", Value::str(shown)}};
        // The defaults CHA 2, VN1 "0", CH4 "*" and CH5 "000" are written only for a new schedule;
        // a change keeps the stored values.
        if (!r.found) {
            row.emplace_back("CHA", Value::num(2));
            row.emplace_back("VN1", Value::str("0"));
            row.emplace_back("CH4", Value::str("*"));
            row.emplace_back("CH5", Value::str("000"));
        }
        FieldValues extra;
        for (int i = 0; i < 10; ++i) extra.emplace_back(kLineFields[i], Value::str(lines[i]));
        // Both rows are checked before either is written.
        std::string refusal = fitRefusal(row);
        if (refusal.empty() && party > 0) {
            const int here = xb::currentArea();
            xb::dbSelectArea(party);
            refusal = fitRefusal(extra);
            xb::dbSelectArea(here);
        }
        if (!refusal.empty()) {
            refuse(refusal);
            continue;
        }
        // The code-book row and the customer row are written one after the other, each with its
        // own lock and commit, and only after both passed the fit check.
        lockRow("g" + code);
        putFields(row);
        finishWrite();
        if (party > 0) {
            const int here = xb::currentArea();
            xb::dbSelectArea(party);
            const int order = xb::indexOrd();
            xb::dbSetOrder(1);
            lockRow("gggg" + code, "CCC");
            putFields(extra);
            finishWrite();
            xb::dbSetOrder(order);
            xb::dbSelectArea(here);
        }
        // The schedule lists of the open firm.
        keepCodeBookLists();
        return;
    }
}

// --- generic kinds ------------------------------------------------------------------------------

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The answers of the generic screen, starting from the row's present values.
struct Answers {
    std::string name;
    double factor = 0, seq = 0;
    // external sources
    std::string format = "0", layout[5];
    double keyColumn = 0;
    // rate types
    std::string rounding = "0", rateDesc = "0", formula;
    double include = 0, decimals = 0;
    // series
    std::string acct = "0", type = "0", doctype = "0", stocking = "0", hide = " ", billForm = "*", accounting = "0",
                currency = "0", period = "0", common, vsrs, saleAc = "0", saleHead;
};

// Turns a row into answers by the kind's flags. For a size rule the name is VV padded to 40
// followed by VV1, one text edited whole and split back on store. An external layout comes from
// MCN2 split on "!": format "0" fills all five parts, format "1" only Delimiter and StartRowNo,
// e.g. "H!T!F!,!2" gives H, T, F, "," and "2".
Answers answersOf(unsigned flags, const Row& r) {
    Answers a;
    a.name = flags & kKindSizeRule ? xb::padr(r.vv, 40) + r.vv1 : r.vv;
    a.factor = flags & kKindFactor ? numOf(r.vv1) : 0;
    a.seq = flags & kKindSeqInCha ? r.cha : (flags & kKindSeqInVv1 ? numOf(r.vv1) : 0);
    if (flags & kKindExternal) {
        a.format = r.ch2 == "1" ? "1" : "0";
        a.keyColumn = r.mcn14;
        const std::vector<std::string> parts = split(r.mcn2, '!');
        const size_t first = a.format == "0" ? 0 : 3;
        for (size_t i = 0; i + first < 5 && i < parts.size(); ++i) a.layout[i + first] = parts[i];
    }
    if (flags & kKindRateType) {
        a.rounding = r.ch1;
        a.include = r.chc;
        a.decimals = r.found ? r.cha : 0;
        a.rateDesc = r.ch2;
        a.formula = r.mcn2;
    }
    if (flags & kKindSeries) {
        // Series fields are padded first so the fixed positions exist even on short or new rows:
        // VV holds a 20-letter name plus the hide flag, VV1 the account option then ten
        // common-series codes, CH5 currency, period and accounting.
        const std::string vv = xb::padr(r.vv, 21), vv1 = xb::padr(r.vv1, 11), ch5 = xb::padr(r.ch5, 3);
        if (flags & kKindSaleOrPurchase) {
            a.name = xb::rtrim(vv.substr(0, 20));
            a.hide = vv.substr(20, 1);
        }
        a.acct = vv1[0] == ' ' ? "0" : vv1.substr(0, 1);
        a.common = xb::rtrim(vv1.substr(1, 10));
        // DOCTYPE "1" forces type "1"; otherwise the type is CH1 as stored.
        a.type = r.doctype == "1" ? "1" : r.ch1;
        a.doctype = r.doctype.empty() || r.doctype == " " ? "0" : r.doctype;
        a.stocking = r.vn1;
        a.billForm = r.ch4;
        a.accounting = ch5.substr(2, 1);
        a.currency = ch5.substr(0, 1);
        // A stored row with a blank period shows period "3"; a new row keeps the blank of the
        // padded default.
        a.period = r.found && ch5[1] == ' ' ? "3" : ch5.substr(1, 1);
        // The consignment voucher series lives in DI: CH2 holds the sales-head flag.
        a.vsrs = xb::left(xb::alltrim(r.di), 1);
        if (a.vsrs.empty()) a.vsrs = "0";
        a.saleAc = r.ch2 == "1" ? "1" : "0";
        a.saleHead = xb::rtrim(r.chb);
    }
    return a;
}

// Another series of the kind already named name (first 10 characters)?
bool seriesNameTaken(char kind, const std::string& code, const std::string& name) {
    // The first ten characters of the name, trimmed and upper-cased, are compared with every other
    // row of the kind; the row of this code is passed over, and the caller's record is restored
    // afterwards.
    const std::string want = xb::upper(xb::rtrim(xb::left(name, 10)));
    bool taken = false;
    const uint32_t rec = xb::recNo();
    // A soft seek on the kind letter alone stands on the first row of the kind; the walk stops at
    // the first row of another kind or at end of file.
    xb::dbSeek(Value::str(std::string(1, kind)), 1);
    for (; !xb::eof() && xb::left(ftext("VN"), 1) == std::string(1, kind); xb::dbSkip()) {
        if (ftext("VN").substr(1, 1) == code) continue;
        if (xb::upper(xb::rtrim(xb::left(ftext("VV"), 10))) == want) {
            taken = true;
            break;
        }
    }
    xb::dbGoTo(rec);
    return taken;
}

// Empty when the kind has no type list; series() then asks no type question, as for kind 'l'
// outside edition g.
std::vector<std::string> seriesTypes(const CodeBookKind& k) { return k.types ? k.types() : std::vector<std::string>{}; }

// Wraps askOption into a chain step: a choice goes on, back or Esc goes back.
Step option(int row, const char* label, const char* help, const std::vector<std::string>& options,
            std::string& choice) {
    bool back = false;
    return askOption(row, label, help, options, choice, back) ? kNext : kBack;
}

// --- charge-head groups ---------------------------------------------------------------------------

using HeadGroup = KindHeadGroup;

// The member heads of a group (head letters) from nara1.
std::string groupMembers(const HeadGroup& g, const std::string& code) {
    // The members are the first letters of BGC in the group's nara1 rows (BBN the group's marker,
    // first letter of BDC the group code), in index order. Empty when nara1 is not open.
    std::string heads;
    const int area = xb::areaOf("nara1");
    if (area == 0) return heads;
    const int here = xb::currentArea();
    xb::dbSelectArea(area);
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str(std::string(g.bbn) + code), 1);
    for (; !xb::eof() && ftext("BBN") == g.bbn && ftext("BDC").substr(0, 1) == code; xb::dbSkip())
        heads += ftext("BGC").substr(0, 1);
    xb::dbSetOrder(order);
    xb::dbSelectArea(here);
    return heads;
}

// Offers the heads of the group's kind with the present members marked. Returns false after Esc;
// all set when every head was chosen (the members then stay as they are).
bool pickHeads(const HeadGroup& g, const std::string& code, std::string& chosen, bool& all) {
    // vcash2 is emptied and filled with the code-book record numbers of the present members, so
    // WIND starts with them marked; after WIND the records left in vcash2 are read back as the
    // choice.
    const int book = xb::currentArea();
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) return false;
    xb::dbSelectArea("vcash2");
    xb::dbZap();
    const std::string members = groupMembers(g, code);
    xb::dbSelectArea(book);
    std::vector<uint32_t> marks;
    // A member whose code-book row no longer exists is not marked and so drops out of the choice.
    for (char h : members)
        if (xb::dbSeek(Value::str(std::string(1, g.headKind) + h), 0)) marks.push_back(xb::recNo());
    xb::dbSelectArea("vcash2");
    for (uint32_t rec : marks) {
        xb::dbAppend();
        xb::fieldPut("NU", Value::num(double(rec)));
    }
    xb::dbSelectArea(book);
    WindCall c;
    c.fl = "0";
    c.ystart = std::string(1, g.headKind);
    c.hard = true;
    {
        // The whole screen is saved before the pick-list and restored after it, whatever key
        // closed it.
        const std::string saved = xb::saveScreen();
        WIND(c);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    }
    xb::dbSelectArea(book);
    if (c.k == xb::K_ESC) return false;
    all = c.alll;
    chosen.clear();
    std::vector<uint32_t> recs;
    xb::dbSelectArea("vcash2");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    xb::dbSelectArea(book);
    // Each picked record is visited in the code book and kept only when its VN is still a head of
    // the group's kind; its second character is the head letter.
    for (uint32_t rec : recs) {
        xb::dbGoTo(rec);
        if (!xb::eof() && ftext("VN").substr(0, 1) == std::string(1, g.headKind)) chosen += ftext("VN").substr(1, 1);
    }
    return true;
}

// Replaces the group's nara1 rows by one row per chosen head that has its settings row.
void storeMembers(const HeadGroup& g, const std::string& code, const std::string& chosen) {
    // A head without a settings row (CCC = settings prefix + letter) in customer is refused with a
    // warning and left out; when customer is not open every head is left out.
    std::string heads;
    const int here = xb::currentArea();
    const int party = xb::areaOf("customer");
    for (char h : chosen) {
        bool defined = false;
        if (party > 0) {
            xb::dbSelectArea(party);
            const int order = xb::indexOrd();
            xb::dbSetOrder(1);
            defined = xb::dbSeek(Value::str(std::string(g.settings) + h), 0);
            xb::dbSetOrder(order);
        }
        if (defined)
            heads += h;
        else
            BWARN(23, "Undefined head,Can't be attached in the group");
    }
    const int area = xb::areaOf("nara1");
    if (area == 0) {
        xb::dbSelectArea(here);
        return;
    }
    xb::dbSelectArea(area);
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    // The whole of nara1 is held while the group's rows are replaced, so no one reads the group
    // half rewritten.
    FILELOCK();
    // Each member row has BBN overwritten before deletion, which moves it out of the group's key
    // range, so the next seek lands on the next member; the loop ends when the seek stands on a
    // row outside the group or at end of file.
    for (;;) {
        if (!xb::dbSeek(Value::str(std::string(g.bbn) + code), 1)) {
            if (xb::eof() || ftext("BBN") != g.bbn || ftext("BDC").substr(0, 1) != code) break;
        }
        if (ftext("BBN") != g.bbn || ftext("BDC").substr(0, 1) != code) break;
        xb::fieldPut("BBN", Value::str("00000000"));
        xb::dbDelete();
    }
    // One new row per accepted head, in the order chosen; BDC gets the whole group code.
    for (char h : heads) {
        ADDREC();
        xb::fieldPut("BBN", Value::str(g.bbn));
        xb::fieldPut("BDC", Value::str(code));
        xb::fieldPut("BGC", Value::str(std::string(1, h)));
    }
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSetOrder(order);
    xb::dbSelectArea(here);
}

// The sale account of items a code names: an account of the master whose GP1 is "0" or "1" (the
// letters of its name are resolved by the look-up before).
bool saleAccount(const std::string& typed, std::string& code, std::string& name) {
    // Accepts only a code of at most five characters that matches MCE exactly after trimming and
    // upper-casing, e.g. "sl01 " matches "SL01", and only when GP1 is "0" or "1". Order, record
    // and area of master and of the caller are restored on every path.
    const std::string t = xb::upper(xb::rtrim(typed));
    const int area = xb::areaOf("master");
    if (t.empty() || area == 0) return false;
    const int here = xb::currentArea();
    xb::dbSelectArea(area);
    const int order = xb::indexOrd();
    const uint32_t rec = xb::recNo();
    xb::dbSetOrder(1);
    const bool ok = t.size() <= 5 && xb::dbSeek(Value::str(t), 0) && xb::rtrim(ftext("MCE")) == t &&
                    (ftext("GP1") == "0" || ftext("GP1") == "1");
    if (ok) {
        code = ftext("MCE");
        name = xb::rtrim(ftext("MNE"));
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    xb::dbSelectArea(here);
    return ok;
}

}  // namespace

// Key layout: first character to VN, next two to OPT, then CH1 and CH2, so key needs five
// characters. For example "A1410" gives VN "A", OPT "14", CH1 "1" and CH2 "0". An existing row is
// left as found.
void seekImportRow(const std::string& key) {
    if (xb::dbSeek(Value::str(key), 0)) return;
    ADDREC();
    xb::fieldPut("VN", Value::str(key.substr(0, 1)));
    xb::fieldPut("OPT", Value::str(key.substr(1, 2)));
    xb::fieldPut("CH1", Value::str(key.substr(3, 1)));
    xb::fieldPut("CH2", Value::str(key.substr(4, 1)));
}

namespace {

// The mapping row of an import head in extsub of the data root (opened for the moment when it is
// not open), written under a table lock.
void writeImportRow(const std::string& key, const std::string& recType) {
    // When extsub is not open it is opened from the data root for this write and closed after; an
    // open failure is shown and nothing is written.
    const int here = xb::currentArea();
    int area = xb::areaOf("extsub");
    const bool opened = area == 0;
    if (opened) {
        const std::string file = folders::zdi() + "\\extsub";
        if (!openTable(0, file, "extsub", {file})) {
            BWARN(23, "Cannot open " + file);
            xb::dbSelectArea(here);
            return;
        }
        area = xb::currentArea();
    }
    xb::dbSelectArea(area);
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    // The table is held for the seek and append together, so two users cannot add the same mapping
    // row at once.
    FILELOCK();
    seekImportRow(key);
    xb::fieldPut("RECTYPE", Value::str(recType));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSetOrder(order);
    if (opened) xb::dbCloseArea();
    xb::dbSelectArea(here);
}

// The questions the flags of a kind add to the generic screen after the name, each on the next
// line; the answers go to a. The object outlives the chain of questions it builds.
struct KindQuestions {
    // The lambdas built here capture this, so the object must live until runChain has finished
    // with qs; line is the caller's row counter and moves on as each question is built.
    const CodeBookKind& k;
    char kind;
    unsigned flags;
    const std::string& code;
    Answers& a;
    int& line;
    std::vector<Question>& qs;

    void all() {
        numbers();
        external();
        rateType();
        series();
    }
    void numbers();   // currency factor and head sequence
    void external();  // external data formats
    void rateType();  // rate types
    void series();    // entry series
};

void KindQuestions::numbers() {
    if (flags & kKindFactor) {
        // The screen row is fixed when the question is built, so each question keeps its own row
        // whatever order the chain runs them in.
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            return askNumber(row, "Conversion:", "Enter conversion factor in to Rupees", a.factor, "'9999.99999'", back)
                       ? kNext
                       : kBack;
        });
    }
    if (flags & (kKindSeqInCha | kKindSeqInVv1)) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            bool back = false;
            return askNumber(row, "Head Seq.:", "Enter serial no. for head group,1 to 3 for purchase,6 to 8 for sales",
                             a.seq, "'99'", back)
                       ? kNext
                       : kBack;
        });
    }
}

void KindQuestions::external() {
    const bool purchaseModule = rs::O_PRG.text() == "PUR";
    // In the purchase module no external-format question is asked, though the store still writes
    // the format fields from the row's present answers.
    if ((flags & kKindExternal) && !purchaseModule) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "Format:", "Pickup option for the type of external data format,to select= &e ",
                          {"Single", "Multiple"}, a.format);
        });
        const int row2 = line++;
        qs.push_back([&, row2]() -> Step {
            bool back = false;
            if (!askNumber(row2, "KeyColumn:", "Enter column no. holding Invoice no", a.keyColumn, "'999'", back))
                return kBack;
            if (a.keyColumn <= 0) {
                refuse("Invalid column no");
                return kAgain;
            }
            return kNext;
        });
        static const char* const labels[5] = {"HeaderLine", "TransactionLine", "FooterLine", "Delimiter", "StartRowNo"};
        // Five rows are reserved for the layout even when format "1" skips the first three, so
        // questions after it keep the same rows for either format.
        const int row3 = line;
        line += 5;
        xb::dispOutAt(row3, kLabel, "Layout :");
        for (int i = 0; i < 5; ++i) {
            qs.push_back([&, i, row3]() -> Step {
                // Format "1" (Multiple) asks only Delimiter and StartRowNo; each answer is one
                // character wide.
                if (a.format == "1" && i < 3) return kNext;
                bool back = false;
                WARN(22, "Pickup Rows identifyling letters and delimiters");
                return askText(row3 + i, std::string("  ") + labels[i], labels[i], a.layout[i], 1, back) ? kNext
                                                                                                         : kBack;
            });
        }
    }
}

void KindQuestions::rateType() {
    if (flags & kKindRateType) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "Rounding off :", "Pickup rounding off option,To select= &e ",
                          {"No    ", "Normal", "Upper ", "Lower ", "Reverse "}, a.rounding);
        });
        const int row2 = line++;
        qs.push_back([&, row2]() -> Step {
            // With rounding "0" neither the include percentage nor the decimals are asked, and the
            // store keeps the row's stored values for them.
            if (a.rounding == "0") return kNext;
            bool back = false;
            return askNumber(row2, "Include %:", "Enter percent figure included in base rate ", a.include,
                             "'9999.9999'", back)
                       ? kNext
                       : kBack;
        });
        const int row3 = line++;
        qs.push_back([&, row3]() -> Step {
            if (a.rounding == "0") return kNext;
            bool back = false;
            if (!askNumber(row3, "No. of Decimal:", "Enter no. of decimals", a.decimals, "'9'", back)) return kBack;
            // Decimals above 4 are refused; the picture "9" allows no more than one digit.
            if (a.decimals > 4) {
                refuse("Invalid decimal no.");
                return kAgain;
            }
            return kNext;
        });
        const int row4 = line++;
        qs.push_back([&, row4] {
            return option(row4, "Rate Description:", "Pickup rate description,To select= &e ",
                          {"BASE    ", "STP/MTP", "MT Paid", "ST paid", "Formula"}, a.rateDesc);
        });
        const int row5 = line++;
        qs.push_back([&, row5]() -> Step {
            // Only rate description "4" (Formula) asks the formula, checked with B_1 and B_2 as
            // the allowed names; the entry is as wide as MCN2.
            if (a.rateDesc != "4") return kNext;
            WARN(22, "Item heads   : b_1=Quantity , b_2=Figure in rate field");
            bool back = false;
            if (!askText(row5, "Formula :", "Enter formula of bottom heads etc.", a.formula, widthOfCodebook("MCN2"),
                         back, "x"))
                return kBack;
            const std::string why = formulaFault(xb::rtrim(a.formula), {"B_1", "B_2"}, 0);
            if (!why.empty()) {
                refuse(why);
                return kAgain;
            }
            return kNext;
        });
    }
}

void KindQuestions::series() {
    const bool sp = flags & kKindSaleOrPurchase;
    if (flags & kKindAccountOption) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "Option:", "Pickup accounting option,To select= &e ", {"-0", "-1", "-2"}, a.acct);
        });
    }
    if (!seriesTypes(k).empty()) {
        const int row = line++;
        qs.push_back([&, row] { return option(row, "Type :", k.typeHelp, seriesTypes(k), a.type); });
    }
    if (sp) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "DocType:", "Pickup document type of series,&e= To select",
                          k.docTypes ? k.docTypes() : std::vector<std::string>{}, a.doctype);
        });
        const int row2 = line++;
        qs.push_back([&, row2] {
            return option(row2, "Stocking:", "Pick up stock updation option for this series, &e= To select",
                          {"Ask (billwise)", "No "}, a.stocking);
        });
        // The hide row takes a screen line only for kinds with the hide flag; the question is
        // passed over unless the stocking answer is "1" and MVL is "K".
        const int row3 = flags & kKindHideQty ? line++ : line;
        qs.push_back([&, row3]() -> Step {
            if (!((flags & kKindHideQty) && a.stocking == "1" && rs::MVL.text() == "K")) return kNext;
            std::string h = a.hide == "1" ? "1" : "0";
            Step s =
                option(row3, "Hide Qty:", "Pick up option to hide qty/rate while sale/purchase entry, &e= To select",
                       {"No ", "Yes"}, h);
            if (s == kNext) a.hide = h;
            return s;
        });
        const int row4 = line++;
        qs.push_back([&, row4]() -> Step {
            bool back = false;
            // A blank bill form is stored as "*", the mark of no special format.
            if (!askText(row4, "Bill form:", "<Select special format of sales bill,<*> for none>", a.billForm, 1, back))
                return kBack;
            if (a.billForm.empty() || a.billForm == " ") a.billForm = "*";
            return kNext;
        });
        const int row5 = line++;
        qs.push_back([&, row5] {
            return option(row5, "Accounting:", "Pickup accounting option,To select= &e ", {"Yes", "No "}, a.accounting);
        });
    }
    if (flags & kKindCurrency) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "Currency:", "Pick up currency option of billing series,&e= To select",
                          {"Rupees", "Others "}, a.currency);
        });
    }
    if (flags & kKindSeries) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "Increament:", "Pick up increament option of numbers of series,&e= To select",
                          {"Yearly", "Monthly", "Daily", "Always"}, a.period);
        });
        const int row2 = line++;
        qs.push_back([&, row2]() -> Step {
            xb::dispOutAt(row2, kLabel, "Common series codes for last no.:");
            Value v = Value::str(xb::padr(a.common, 10));
            WARN(23, "Enter common SERIES CODES for last no.,<Blank> for single series '" + code + "'");
            GetsField f;
            f.row = row2;
            f.col = kLabel + 34;
            f.mode = "X";
            GETS(v, f);
            if (f.back || f.esc) return kBack;
            const std::string list = xb::rtrim(v.s());
            // A non-empty list must contain this series' own code: for code "A" the list "BC" is
            // refused and "ABC" accepted. The refused list is kept so the question shows it again.
            if (!list.empty() && list.find(code[0]) == std::string::npos) {
                refuse("'" + code + "' should be included in common series ");
                a.common = list;
                return kAgain;
            }
            a.common = list;
            return kNext;
        });
    }
    const bool editionA = rs::MVL.text() == "A";
    if ((flags & kKindSaleAccount) && editionA) {
        const int row = line++;
        qs.push_back([&, row] {
            return option(row, "SaleAc:", "Pickup sale account option,To select= &e ", {"AsFixInItems", "Fix here"},
                          a.saleAc);
        });
        const int row2 = line++;
        qs.push_back([&, row2]() -> Step {
            // The sale head is asked only when SaleAc is "1"; a typed code that saleAccount does
            // not accept is refused and asked again.
            if (a.saleAc != "1") return kNext;
            std::string typed = a.saleHead;
            if (Step s = kit::askCode(row2, "SaleHead:", "Enter GST SALE  A/c of ITEM of SGST+CGST or search letters",
                                      "master", "1", typed, 10, "x");
                s != kNext)
                return s;
            std::string code5, name;
            if (!saleAccount(typed, code5, name)) {
                refuse("Such account not exists");
                return kAgain;
            }
            a.saleHead = code5;
            xb::dispOutAt(row2, kField, xb::padr(code5 + ":" + name, kRight - kField - 1));
            return kNext;
        });
    }
    if (flags & kKindVoucherSeries) {
        const int row = line++;
        qs.push_back([&, row]() -> Step {
            // The voucher series is asked only for series type "2"; "0" means none and is shown as
            // a blank.
            if (a.type != "2") return kNext;
            std::string v = a.vsrs == "0" ? std::string(" ") : a.vsrs;
            bool esc = false, back = false;
            F10(row, kLabel, "Voucher srs:", "<Select voucher series or create new >", "k", v, esc, back);
            if (esc || back) return kBack;
            a.vsrs = v;
            return kNext;
        });
    }
}

void genericKind(char kind, std::string code, bool askFirst) {
    const CodeBookKind* row = findCodeBookKind(kind);
    // Kinds without a code prompt (for example the user and firm lists) cannot be entered on the
    // generic screen.
    if (!row || !row->codePrompt) {
        BWARN(23, "Entry of this kind of code is not available here");
        return;
    }
    const CodeBookKind& k = *row;
    const unsigned flags = k.flags;
    const bool series = flags & kKindSeries;
    const std::string codePrompt = k.codePrompt;
    for (;;) {
        if (askFirst && !askCode(kind, codePrompt, code)) return;
        askFirst = true;
        const Row r = readRow(kind, code);
        Answers a = answersOf(flags, r);
        int line = kTop + 2;
        std::vector<Question> qs;

        // 1. the name
        const int nameRow = line++;
        qs.push_back([&, nameRow]() -> Step {
            bool back = false;
            if (flags & kKindSizeRule) {
                xb::dispOutAt(nameRow, kLabel, "Size rule :");
                WARN(23, "Enter size rule string ,comma separated");
                bool accepted = false, esc = false;
                a.name = xb::padr(a.name, 100);
                SCRL(nameRow, kField, accepted, esc, kRight - kField - 1, a.name);
                if (!accepted || esc) return kBack;
            } else if (!askText(nameRow, "Name :", k.namePrompt, a.name, k.width, back)) {
                return kBack;
            }
            if (!firstBetween(a.name, '0', 'z')) {
                refuse("only ALPHABET+NUMERALS permissible");
                return kAgain;
            }
            // The unique-name check runs only when the first ten characters differ from the stored
            // name, so keeping a series' own name is never refused.
            if ((flags & kKindUniqueName) &&
                xb::upper(xb::rtrim(xb::left(a.name, 10))) != xb::upper(xb::rtrim(xb::left(r.vv, 10))) &&
                seriesNameTaken(kind, code, a.name)) {
                refuse("Series name already specified:");
                return kAgain;
            }
            if ((flags & kKindNameLetter) && !isLetter(a.name[0])) {
                refuse("Name must be starts with alphabet");
                return kAgain;
            }
            return kNext;
        });
        KindQuestions more{k, kind, flags, code, a, line, qs};
        more.all();
        const bool sp = flags & kKindSaleOrPurchase;
        const bool editionA = rs::MVL.text() == "A";
        // 17. charge-head groups: the pick-list is the last question; Esc there leaves.
        const HeadGroup hg = k.group;
        const bool headGroup = hg.headKind != 0;
        std::string chosen;
        bool allHeads = false;
        // The head pick is the last question; Esc there leaves the screen altogether (kLeave)
        // instead of asking the code again.
        if (headGroup) qs.push_back([&]() -> Step { return pickHeads(hg, code, chosen, allHeads) ? kNext : kLeave; });

        // The chain: back from the first question returns to the code.
        const Step end = runChain(qs);
        if (end == kLeave) return;
        if (end != kNext) continue;

        // 18. store
        FieldValues values;
        // Fields no question covers keep the row's present values, so storing a changed row does
        // not blank them.
        std::string vv = xb::rtrim(a.name), vv1 = r.vv1, ch1 = r.ch1, ch2 = r.ch2, ch4 = r.ch4, ch5 = r.ch5,
                    vn1 = r.vn1;
        double cha = r.cha;
        // Only the first matching flag shapes VV and VV1. A size rule splits the 100-wide name
        // into 40 letters for VV and the next 60 for VV1; a factor is written ten wide with five
        // decimals, e.g. 82.5 as "  82.50000".
        if (flags & kKindSizeRule) {
            vv = xb::left(xb::padr(a.name, 100), 40);
            vv1 = xb::substr(xb::padr(a.name, 100), 41, 60, true);
        } else if (flags & kKindFactor) {
            vv1 = xb::strNum(a.factor, 10, 5);
        } else if (flags & kKindSeqInCha) {
            vv1 = xb::strNum(a.seq, 2, 0);
            cha = a.seq;
        } else if (flags & kKindSeqInVv1) {
            // Only the last digit of the sequence goes into VV1, e.g. 7 gives "7" and 12 gives
            // "2", and VV is cut to 12 letters.
            vv1 = xb::right(xb::strNum(a.seq, 2, 0), 1);
            vv = xb::left(vv, 12);
        } else if (series) {
            // VV1 is rebuilt as account option + ten common-series codes + the stored text from
            // position 12 on, so characters past the common codes survive the edit.
            vv1 = a.acct + xb::padr(a.common, 10) + xb::rtrim(xb::substr(r.vv1, 12, -1));
            vv1 = xb::rtrim(vv1);
            if (!seriesTypes(k).empty()) ch1 = a.type;
            // CH5 is currency (or "0" without the currency flag), period and accounting (for other
            // series the stored third character), e.g. "0", "1", "1" give "011".
            ch5 = (flags & kKindCurrency ? a.currency : std::string("0")) + a.period +
                  (sp ? a.accounting : xb::padr(r.ch5, 3).substr(2, 1));
            if (sp) {
                vv = xb::padr(a.name, 20) + a.hide;
                ch4 = a.billForm;
                vn1 = a.stocking;
                if (flags & kKindVoucherSeries)
                    values.emplace_back("DI", Value::str(a.type == "2" && a.vsrs != "0" ? a.vsrs : std::string()));
                // The sales-head flag is written last: in edition A it holds the field.
                if ((flags & kKindSaleAccount) && editionA) {
                    ch2 = a.saleAc;
                    values.emplace_back("CHB", Value::str(a.saleAc == "1" ? a.saleHead : std::string()));
                }
            }
        }
        double chc = r.chc;
        std::string mcn2 = r.mcn2;
        if (flags & kKindExternal) {
            std::string dl = xb::rtrim(a.layout[3]), sr = xb::rtrim(a.layout[4]);
            if (dl.empty()) dl = ",";
            if (sr.empty()) sr = "2";
            mcn2 = a.format == "0" ? xb::rtrim(a.layout[0]) + "!" + xb::rtrim(a.layout[1]) + "!" +
                                         xb::rtrim(a.layout[2]) + "!" + dl + "!" + sr
                                   : dl + "!" + sr;
        }
        if (flags & kKindRateType) {
            ch1 = a.rounding;
            if (a.rounding != "0") {
                chc = a.include;
                cha = a.decimals;
            }
            ch2 = a.rateDesc;
            if (a.rateDesc == "4") mcn2 = xb::rtrim(a.formula);
        }
        std::string di;
        if (flags & kKindExternal) {
            const std::string prg = rs::O_PRG.text();
            // The import source's DI is a two-digit number by the running module; an unlisted
            // module gives "00".
            di = prg == "PUR"   ? "14"
                 : prg == "SAL" ? "15"
                 : prg == "VOU" ? "16"
                 : prg == "GST" ? "17"
                 : prg == "BNK" ? "18"
                                : "00";
            ch1 = "1";
            ch2 = a.format;
            ch4 = prg == "PUR" ? "0" : "1";
        }
        for (auto& [f, v] : FieldValues{{"VV", Value::str(vv)},
                                        {"VV1", Value::str(vv1)},
                                        {"CH1", Value::str(ch1)},
                                        {"CH2", Value::str(ch2)},
                                        {"CHA", Value::num(cha)},
                                        {"CHC", Value::num(chc, 4)},
                                        {"VN1", Value::str(vn1)},
                                        {"CH4", Value::str(ch4)},
                                        {"CH5", Value::str(ch5)},
                                        {"MCN2", Value::str(mcn2)}})
            values.emplace_back(f, v);
        if (sp) values.emplace_back("DOCTYPE", Value::str(a.doctype));
        if (flags & kKindExternal) {
            values.emplace_back("DI", Value::str(di));
            values.emplace_back("MCN14", Value::num(a.keyColumn));
        }
        // A value that does not fit is shown by storeRow and the code is asked again; group
        // members and the import row are written only after the row is stored.
        if (!storeRow(std::string(1, kind) + code, values)) continue;
        // When every head was picked the members stay as they are, as pickHeads reports.
        if (headGroup && !allHeads) storeMembers(hg, code, chosen);
        // The import mapping key is code + DI + "1" + format, five characters as seekImportRow
        // needs, and its record type is the MCN2 layout just built.
        if (flags & kKindExternal) writeImportRow(code + di + "1" + a.format, mcn2);
        return;
    }
}

void frameCodebook(std::string_view title) {
    BOX(kTop, kLeft, kBottom, kRight, "R");
    xb::dispOutAt(kTop, kLeft + 2, std::string(title));
}

// A kind with a screen of its own, on the kind's table: the code given in mode "2" or "D" is
// shown, else asked.
void ownScreen(std::string_view kind, std::string_view code, std::string_view mode, std::string_view title,
               void (*entry)(std::string code, bool askFirst)) {
    // A code is taken as given only in modes "2" and "D" and when it does not start with a blank;
    // otherwise the entry routine asks it.
    const bool given = (mode == "2" || mode == "D") && !code.empty() && code[0] != ' ';
    TableScope scope(codeBookTableOf(kind));
    if (!scope.ok()) {
        BWARN(23, "Code book not open");
        return;
    }
    frameCodebook(title);
    std::string c = given ? std::string(code.substr(0, 1)) : std::string();
    // The comma joins the two displays so both run only when the code is given.
    if (given) xb::dispOutAt(kTop + 1, kLabel, "Code :"), xb::dispOutAt(kTop + 1, kField, codeShown(c));
    entry(c, !given);
}
void groupZeroScreen(std::string_view kind, std::string_view code, std::string_view mode) {
    ownScreen(kind, code, mode, " Group-0 ", groupZero);
}
void scheduleScreen(std::string_view kind, std::string_view code, std::string_view mode) {
    ownScreen(kind, code, mode, " Account schedule ", accountSchedule);
}
void activityScreen(std::string_view kind, std::string_view code, std::string_view mode) {
    ownScreen(kind, code, mode, " Stock Activity ", stockActivity);
}
// Charge heads have their own screen (GRO_HEAD, same arguments).
void chargeHeadScreen(std::string_view kind, std::string_view code, std::string_view mode) {
    GRO_HEAD(kind, code, mode);
}

}  // namespace

// --- the registry of kinds ----------------------------------------------------------------------

namespace {

// One slot per byte value; kinds are indexed as unsigned bytes, so kind letters above 127 find
// their own slot.
std::array<const CodeBookKind*, 256>& kinds() {
    static std::array<const CodeBookKind*, 256> rows{};
    return rows;
}

}  // namespace

void registerCodeBookKinds(CodeBookKindTable table) {
    // A later registration of the same letter replaces the earlier one.
    for (const CodeBookKind& k : table) kinds()[uint8_t(k.kind)] = &k;
}

// The masters' table is registered on the first look-up, once, through the static's initializer; a
// folder registering a letter before that has it replaced then, after that its registration wins.
const CodeBookKind* findCodeBookKind(char kind) {
    // The masters' own kinds are always known, even before the folder registers them.
    static const bool own = (registerCodeBookKinds(kCodeBookKinds), true);
    (void)own;
    return kinds()[uint8_t(kind)];
}

std::string codeBookTableOf(std::string_view kind) {
    // An empty kind gives sysmain; an unknown kind gives sysfirm.
    if (kind.empty()) return "sysmain";
    const CodeBookKind* k = findCodeBookKind(kind[0]);
    return k && (k->flags & kKindSysmain) ? "sysmain" : "sysfirm";
}

void GRO(std::string_view kind, std::string_view code, std::string_view mode) {
    if (kind.empty()) return;
    const char kc = kind[0];
    // Charge heads pass over the removal and the rights check here and go straight to their own
    // screen.
    const bool chargeHead = kc == '3' || kc == '2' || kc == 'w';
    const bool given = (mode == "2" || mode == "D") && !code.empty() && code[0] != ' ';
    if (!chargeHead) {
        // The delete key removes a row nothing uses; answered otherwise, the row opens as for a change.
        bool answered = false;
        // Removal ends the call when the row was removed, or when the question was answered
        // without removal; otherwise the row opens as for a change.
        if (mode == "D" && given && (removeCodeRow(CodeList::Book, kc, code, answered) || answered)) return;
        // A given code needs the change right, a new one the add right.
        if (!hasRight(given ? rs::Z_CHG : rs::Z_ADD)) {
            BWARN(23, kUnauthorised);
            return;
        }
    }
    const CodeBookKind* k = findCodeBookKind(kind[0]);
    if (k && k->screen) {
        k->screen(kind, code, mode);
        return;
    }
    GRO_SUB(kind, code, mode, codeBookTableOf(kind), k ? k->proposed : "");
}

void GRO_SUB(std::string_view kind, std::string_view code, std::string_view mode, std::string_view table,
             std::string_view proposed) {
    if (kind.empty()) return;
    const char k = kind[0];
    const std::string alias = table.empty() ? codeBookTableOf(kind) : std::string(table);
    TableScope scope(alias);
    if (!scope.ok()) {
        BWARN(23, "Code book not open");
        return;
    }
    const bool given = (mode == "2" || mode == "D") && !code.empty() && code[0] != ' ';
    frameCodebook(" Code book ");
    // Without a given code the kind's proposed code is the starting answer, e.g. "A" for kind 'o';
    // only its first character is used.
    std::string c = given ? std::string(code.substr(0, 1)) : std::string(proposed.substr(0, 1));
    if (given) xb::dispOutAt(kTop + 1, kLabel, "Code :"), xb::dispOutAt(kTop + 1, kField, codeShown(c));
    genericKind(k, c, !given);
}

namespace {

const xb::ProcDef kCodeBookProcDefs[] = {
    {"GRO", xb::adapt<GRO>, xb::PROC_NOT_FROM_TEXT},
    {"GRO_SUB", xb::adapt<GRO_SUB>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCodeBookProcs = kCodeBookProcDefs;

// --- the kinds of the masters ---------------------------------------------------------------------

namespace {

// Edition g needs MFCODE to exist, hold text and equal "g"; any other state counts as another
// edition.
bool editionG() { return rs::MFCODE.exists() && rs::MFCODE.get().isStr() && rs::MFCODE.text() == "g"; }
std::vector<std::string> salesTypes() {
    return editionG() ? std::vector<std::string>{"Vehicle Sales", "Spare Sales", "WorkShop"}
                      : std::vector<std::string>{"Sales", "CreditNote", "Consignment", "Job-work", "Transfer"};
}
std::vector<std::string> purchaseTypes() {
    return editionG()
               ? std::vector<std::string>{"VehiclePurchase", "SparePurchase"}
               : std::vector<std::string>{"Purchase", "DebitNote", "Consignment", "Production", "Transfer", "Labour"};
}
std::vector<std::string> receiptTypes() { return {"Receipts", "Hundi   ", "Interest", "Others  "}; }
std::vector<std::string> stockVoucherTypes() {
    // Outside edition g the list is empty, so kind 'l' gets no type question.
    return editionG() ? std::vector<std::string>{"Vehicle(StkVouchers)", "Spares(StkVoucher)"}
                      : std::vector<std::string>{};
}
std::vector<std::string> salesDocTypes() { return {"Sales", "CrNote", "Refund", "Amend", "DbNote"}; }
std::vector<std::string> purchaseDocTypes() { return {"Purch", "DbNote", "Advance", "Amend", "TDS/TCS"}; }

constexpr const char* kShortName = "Enter descriptive name  upto 20 letters";
constexpr const char* kGroupCode = "Enter alphabet code for Item group/Exp-group";
constexpr const char* kGroupName = "Enter description for the Item/Group upto 30 letters";
constexpr const char* kPhraseCode = "Enter alphabet code for the phrase to be defined";
constexpr const char* kSeriesCode = "Enter alphabet code or numeric 1-9 for entry series";
constexpr const char* kSeriesName = "Enter 2 letters identification for entry series";
constexpr const char* kExternalCode = "Enter 1-9 code for externel source";
// The flags shared by the sales ('8') and purchase ('j') series; each adds its own on top.
constexpr unsigned kBillSeries = kKindSeries | kKindSaleOrPurchase | kKindUniqueName | kKindAccountOption;

// The masters' kinds. A row with a screen goes to it; any other row runs on the generic screen,
// which refuses rows without a code prompt. The groups 'h', 'm' and 'n' hold the same kind, nara1
// marker and settings prefix as the sales, purchase and other charge sides.
const CodeBookKind kKinds[] = {
    // Kinds with a screen of their own.
    {.kind = '0', .flags = kKindCodeLookUp, .screen = groupZeroScreen},
    {.kind = '5', .screen = activityScreen},
    {.kind = 'g', .flags = kKindCodeLookUpPlain, .screen = scheduleScreen},
    {.kind = '2', .screen = chargeHeadScreen},
    {.kind = '3', .screen = chargeHeadScreen},
    {.kind = 'w', .screen = chargeHeadScreen},
    // Named codes.
    {.kind = 'a', .codePrompt = "Enter alphabet code for Sales man code", .namePrompt = "Enter Name of Sales man"},
    {.kind = 'x', .codePrompt = "Enter alphabet code for state", .namePrompt = "Enter Name of state"},
    {.kind = 'd', .codePrompt = "Enter alphabet code for colour", .namePrompt = "Enter Name of colour"},
    {.kind = 'e',
     .codePrompt = "Enter alphabet code for Debit/Credit head",
     .namePrompt = "Enter Name of debit/credit head"},
    {.kind = '1', .codePrompt = kGroupCode, .namePrompt = kGroupName, .flags = kKindCodeLookUp},
    {.kind = '7', .codePrompt = kGroupCode, .namePrompt = kGroupName, .flags = kKindCodeLookUp},
    {.kind = '4',
     .codePrompt = kPhraseCode,
     .namePrompt = "Enter PHRASE  upto 40 letters",
     .width = 40,
     .flags = kKindNoCodeCD},
    {.kind = 'p',
     .codePrompt = kPhraseCode,
     .namePrompt = "Enter PHRASE  upto 40 letters",
     .width = 40,
     .flags = kKindNoCodeCD},
    {.kind = '6',
     .codePrompt = "Enter alphabet code for the Tax form to be defined",
     .namePrompt = "Enter Tax form name  upto 30 letters"},
    {.kind = '9',
     .codePrompt = "Enter alphabet code for the Currency code to be defined",
     .namePrompt = "Enter Currency name  upto 10 letters",
     .flags = kKindFactor},
    {.kind = 'i',
     .codePrompt = "Enter numeric +alphabet code for the VAT column",
     .namePrompt = "Enter VAT column name upto 10 letters",
     .flags = kKindSeqInCha},
    {.kind = 'b', .codePrompt = "Enter alphabet code for U-C code", .namePrompt = kShortName},
    {.kind = kReason, .codePrompt = "Enter alphabet code for Reason of Debit/Credit note", .namePrompt = kShortName},
    {.kind = kNoteFormat,
     .codePrompt = "Enter alphabet code for Format of Debit/Credit note",
     .namePrompt = kShortName},
    {.kind = kExtSource, .codePrompt = kExternalCode, .namePrompt = kShortName, .flags = kKindSysmain | kKindExternal},
    {.kind = kExtSource2, .codePrompt = kExternalCode, .namePrompt = kShortName, .flags = kKindSysmain},
    {.kind = 'f', .codePrompt = "Enter alphabet code for Dealer Type code", .namePrompt = kShortName},
    {.kind = 't',
     .codePrompt = "Enter alphabet code for Rate Type code",
     .namePrompt = kShortName,
     .width = 20,
     .flags = kKindRateType},
    {.kind = 'q', .codePrompt = "Enter alphabet code for Caste  code", .namePrompt = kShortName, .flags = kKindSysmain},
    {.kind = 'r', .codePrompt = "Enter alphabet code for Religion code", .namePrompt = kShortName},
    {.kind = 's', .codePrompt = "Enter alphabet code for Leave code", .namePrompt = kShortName},
    {.kind = 'v',
     .codePrompt = "Enter alphabet code for GroupHead code",
     .namePrompt = kShortName,
     .flags = kKindSeqInVv1},
    {.kind = kNationality, .codePrompt = "Enter alphabet code for Nationality code", .namePrompt = kShortName},
    {.kind = kSizeRule,
     .codePrompt = "Enter alphabet code for SizeRule code",
     .namePrompt = kShortName,
     .width = 100,
     .flags = kKindSizeRule},
    {.kind = kMechanic, .codePrompt = "Enter alphabet code for Mechanic code", .namePrompt = kShortName},
    {.kind = kJobType, .codePrompt = "Enter alphabet code for Job Type code", .namePrompt = kShortName},
    // Charge-head groups: the heads of the group's kind are picked as its members.
    {.kind = 'h', .codePrompt = kGroupCode, .namePrompt = kGroupName, .width = 25, .group = {'3', "aaaaaaaa", "aaaa"}},
    {.kind = 'm', .codePrompt = kGroupCode, .namePrompt = kGroupName, .width = 25, .group = {'2', "bbbbbbbb", "bbbb"}},
    {.kind = 'n', .codePrompt = kGroupCode, .namePrompt = kGroupName, .width = 25, .group = {'w', "cccccccc", "cccc"}},
    // Entry series.
    {.kind = '8',
     .codePrompt = kSeriesCode,
     .namePrompt = kSeriesName,
     .width = 10,
     .flags = kBillSeries | kKindNameLetter | kKindCurrency | kKindSaleAccount | kKindVoucherSeries,
     .types = salesTypes,
     .docTypes = salesDocTypes},
    {.kind = 'j',
     .codePrompt = kSeriesCode,
     .namePrompt = kSeriesName,
     .width = 10,
     .flags = kBillSeries | kKindHideQty,
     .types = purchaseTypes,
     .docTypes = purchaseDocTypes},
    {.kind = 'k',
     .codePrompt = kSeriesCode,
     .namePrompt = kSeriesName,
     .width = 10,
     .flags = kKindSeries | kKindUniqueName | kKindAccountOption,
     .types = receiptTypes,
     .typeHelp = "Pick up entry type of this series,To select= &e "},
    {.kind = 'l',
     .codePrompt = kSeriesCode,
     .namePrompt = kSeriesName,
     .width = 10,
     .flags = kKindSeries | kKindAccountOption,
     .types = stockVoucherTypes},
    {.kind = 'y',
     .codePrompt = kSeriesCode,
     .namePrompt = kSeriesName,
     .width = 10,
     .flags = kKindSeries | kKindUniqueName},
    {.kind = 'o',
     .codePrompt = kSeriesCode,
     .namePrompt = kSeriesName,
     .width = 30,
     .flags = kKindSeries,
     .proposed = "A"},
    // The user list and the firm list live in sysmain; they are not entered here.
    {.kind = 'c', .flags = kKindSysmain},
    {.kind = 'u', .flags = kKindSysmain},
};

}  // namespace

const CodeBookKindTable kCodeBookKinds = kKinds;

}  // namespace kx
