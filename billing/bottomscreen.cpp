// The bottom-row screen (KOTHR1Y): the bill's bottom rows with their amounts, the base and
// invoice amounts, and the keys that add, remove and rebuild them.
#include <algorithm>
#include <map>
#include <vector>

#include "billing/charges.h"
#include "billing/procs.h"
#include "billing/roundoff.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "masters/areas_kit.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

constexpr int kTop = 4, kRowsShown = 15;

// One displayed bottom row: the record number in the bottom-row table (which Del goes back to),
// the head letter taken from the second character of BDC, and the formatted line drawn on screen.
struct Shown {
    uint32_t rec;
    char letter;
    std::string text;
};

// Label for the total flag stored at position 10 of BOA. On the purchase side '1' reads Bef-Tax,
// '0' Aft-Tax and any other character Sep.Ledger; on every other side '1' reads Sale Incl and
// anything else Sale Excl.
std::string flagLabel(char side, char flag) {
    if (side == '2') {
        if (flag == '1') return "Bef-Tax";
        if (flag == '0') return "Aft-Tax";
        return "Sep.Ledger";
    }
    return flag == '1' ? "Sale Incl" : "Sale Excl";
}

// The rows shown; a head kept with cumulative figures shows the party's amount of it with this bill.
std::vector<Shown> shownRows(const std::string& bbn, char side, const std::map<char, double>& cumulative) {
    std::vector<Shown> out;
    areas::Keep keep;
    // When the bottom-row table cannot be selected, the list is empty and the screen shows no
    // rows.
    if (!selectBottomRows(kBottomRowOrder)) return out;
    keep.keep(xb::currentArea());
    xb::dbSeek(Value::str(bbn), 1);
    // The seek lands on the first row of this bill; the loop stops at the first row whose BBN
    // differs, so it relies on the order grouping each bill's rows together.
    for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        // BOA is padded to 12 so that boa[10], the total flag, always exists even when the stored
        // text is shorter.
        const std::string bdc = ftext("BDC"), boa = xb::padr(ftext("BOA"), 12);
        // Rows whose BDC begins with '6' are never listed.
        if (bdc[0] == '6') continue;
        // A one-character BDC gives a blank letter.
        const char letter = bdc.size() > 1 ? bdc[1] : ' ';
        std::string desc = xb::rtrim(ftext("DESC"));
        // A row with no description of its own shows the name from the side's code book.
        if (desc.empty()) desc = readChargeHead(side, letter).name;
        // Columns: letter, description padded to 24, the first 10 BOA characters (rate or amount),
        // the flag label padded to 10 and BNET in 13 places with 2 decimals. For example, letter
        // F, "Freight", BOA "    250.0010", BNET 250 gives "F Freight ... 250.00 Sale Incl
        // 250.00".
        std::string text = std::string(1, letter) + " " + xb::padr(desc, 24) + " " + boa.substr(0, 10) + " " +
                           xb::padr(flagLabel(side, boa[10]), 10) + " " + xb::strNum(fnum("BNET"), 13, 2);
        // The cumulative column appears only for letters found in the map that recalculateBill
        // filled.
        if (const auto c = cumulative.find(letter); c != cumulative.end()) text += " " + xb::strNum(c->second, 13, 2);
        out.push_back({xb::recNo(), letter, text});
    }
    return out;
}

// The round-off the save will add to a sale of this invoice amount (0 for a pending bill, which is
// saved without rounding).
double saleRoundOffShown(double invoice) {
    // A bill is pending when MBCE is "2" or MBCE1 is "1"; either makes the function return 0
    // without asking saleRoundOff.
    const bool pending = xb::alltrim(rs::MBCE.text()) == "2" || xb::alltrim(rs::MBCE1.text()) == "1";
    return pending || !saleRoundsOff() ? 0 : saleRoundOff(invoice);
}

void draw(const std::vector<Shown>& rows, size_t cursor, char side) {
    // Clears screen rows kTop-2 through 22 before the header, the rows and the totals are drawn
    // again.
    xb::scroll(kTop - 2, 0, 22, xb::kCols - 1);
    xb::dispOutAt(kTop - 2, 2, side == '2' ? "Purchase bottom charges/discounts" : "Sale bottom charges/discounts");
    xb::dispOutAt(kTop - 1, 2, "H Description              Rate/Amount Total flag        Amount    Cumulative");
    // Once the cursor passes the 15th row, the window scrolls so the cursor sits on the last
    // visible line. For example, cursor 20 gives first 6, which shows rows 6 through 20.
    const size_t first = cursor >= size_t(kRowsShown) ? cursor - kRowsShown + 1 : 0;
    size_t shown = 0;
    // The row under the cursor is drawn in "N/W". shown counts the rows drawn, so the round-off
    // line lands directly below them.
    for (size_t i = first; i < rows.size() && i < first + kRowsShown; ++i, ++shown)
        xb::dispOutAt(kTop + int(i - first), 2, rows[i].text, i == cursor ? "N/W" : "");
    // A sale rounded to whole rupees shows its round-off under the rows, and the invoice amount
    // the bill is saved with.
    double invoice = rs::INV_AMT.number();
    // The purchase side never shows a round-off line here. A sale shows one only when the computed
    // round-off is not zero.
    if (const double ro = side == '2' ? 0 : saleRoundOffShown(invoice); ro != 0) {
        xb::dispOutAt(kTop + int(shown), 2,
                      "  " + xb::padr("Round off", 24) + " " + std::string(10, ' ') + " " + std::string(10, ' ') + " " +
                          xb::strNum(ro, 13, 2));
        // Only the displayed invoice includes the round-off; INV_AMT itself is left unchanged.
        invoice += ro;
    }
    xb::dispOutAt(20, 2,
                  "BaseAmt:" + xb::strNum(rs::T_AMT.number(), 13, 2) + "   Inv_Amt:" + xb::strNum(invoice, 13, 2));
    // F5 appears in the legend only on the purchase side, matching the only side on which the F5
    // key acts. The legend is padded to 80 columns so that it overwrites any older legend.
    xb::dispOutAt(22, 0,
                  xb::padr(std::string("Enter=Add Del=Remove ") + (side == '2' ? "F5=R/Off " : "") +
                               "F6=Group F7=Predef F8=Remove all F9=GST F10=Cash Esc=Done",
                           80));
}

// Removes the letter from the lines' head lists.
void dropLetter(const std::string& key, char letter) {
    areas::Keep keep;
    // Without the lines table nothing is changed.
    if (!keep.select("tbill")) return;
    // Scans every record of tbill, not a seek. The key compared is the 7-character bill key
    // without its one-letter prefix.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("BBN") != key) continue;
        std::string heads = xb::rtrim(ftext("BHEAD"));
        // Removes every occurrence of the letter. The list is written back even when the letter
        // was not present.
        heads.erase(std::remove(heads.begin(), heads.end(), letter), heads.end());
        xb::fieldPut("BHEAD", Value::str(heads));
    }
    xb::dbCommit();
}

// The settings of head h for this bill, asked in a box: description, sequence, account, rate or
// amount, status, value base and less percentage (of a percentage), the lines it applies to and
// its rounding. lines gets the records of the lines chosen when it applies to some only. False on
// Esc from the first question.
bool askBillHead(ChargeHead& h, std::vector<uint32_t>& lines) {
    using namespace kit;
    // Head kind '3' is sales and '2' purchase. Unit '1' makes the rate a percentage, which
    // switches the rate prompt and its picture and enables the value-base and less-percentage
    // questions.
    const bool sales = h.kind == '3', purchase = h.kind == '2', percent = h.unit == '1';
    // The screen is saved here and restored after the chain, whether the questions end by Esc or
    // by completion.
    const std::string saved = xb::saveScreen();
    BOX(kTop + 5, kLeft, kBottom, kRight, "N");
    auto row = [](int i) { return kTop + 6 + i; };
    // Starts the option at '0' when the current character is outside the options. For example,
    // with two options a stored '5' shows as '0'. A failed askOption returns kBack; otherwise the
    // chosen character is written into c.
    auto pick = [](int r, const char* label, const char* help, const std::vector<std::string>& options, char& c) {
        std::string choice(1, c >= '0' && c < char('0' + options.size()) ? c : '0');
        bool back = false;
        if (!askOption(r, label, help, options, choice, back)) return kBack;
        c = choice[0];
        return kNext;
    };
    // '0' applies the head to all lines and '1' to the lines selected; the Items question writes
    // this value through pick.
    char items = '0';
    std::vector<Question> qs;
    qs.push_back([&]() -> Step {
        bool back = false;
        if (!askText(row(0), "Description:", "Enter description of head", h.name, 30, back)) return kBack;
        // The description is limited to 30 characters, and its trailing spaces are dropped.
        h.name = xb::rtrim(h.name);
        return kNext;
    });
    qs.push_back([&]() -> Step {
        bool back = false;
        if (!askNumber(row(1), "SeqNo:", "Enter Sequence of charging code ", h.seq, "'999'", back)) return kBack;
        // Sequence numbers must be positive; kAgain asks the same question again.
        if (h.seq <= 0) {
            refuse("Invalid no.");
            return kAgain;
        }
        return kNext;
    });
    qs.push_back([&]() -> Step {
        // The account question is asked only for a sales head with status '0' or a purchase head
        // with status '2' to '4'; every other head skips it.
        if (!((sales && h.status == '0') || (purchase && h.status >= '2' && h.status <= '4'))) return kSkip;
        // The account TZ001 is offered as blank.
        std::string code = h.account == "TZ001" ? std::string() : xb::rtrim(h.account);
        bool back = false;
        if (!askText(row(2), "A/c code:", "Enter  A/c code for charging head", code, 5, back)) return kBack;
        // The code is trimmed, upper-cased and padded to 5 before it is looked up in master under
        // the MCE order.
        code = xb::padr(xb::upper(xb::alltrim(code)), 5);
        areas::Keep keep;
        bool known = keep.select("master");
        if (known) {
            SETORDER("MCE");
            known = xb::dbSeek(Value::str(code), 0);
        }
        // When the code is unknown or master cannot be selected, the question is asked again and
        // h.account keeps its previous value.
        if (!known) {
            refuse("Such account not exists");
            return kAgain;
        }
        h.account = code;
        return kNext;
    });
    qs.push_back([&]() -> Step {
        bool back = false;
        return askNumber(row(3), percent ? "Rate %:" : "Amount:", "Enter rate of charging/discount", h.rate,
                         percent ? "'99999.9999'" : "'9999999.99'", back)
                   ? kNext
                   : kBack;
    });
    qs.push_back([&]() -> Step {
        // The index of each option is the status character: sales heads get 2 options, purchase
        // heads 3 and other heads 2. pick resets a status beyond the list to '0'.
        const std::vector<std::string> options = sales ? std::vector<std::string>{"Excl-Sale", "Incl-Sale"}
                                                 : purchase
                                                     ? std::vector<std::string>{"Aft-Tax", "Bef-Tax", "Sep-Ledger"}
                                                     : std::vector<std::string>{"Aft-Tax", "Bef-Tax"};
        return pick(row(4), "Status:", "Define head's amount status, pickup by <Enter>", options, h.status);
    });
    qs.push_back([&]() -> Step {
        // A base on another head, a formula or the tax keeps what the head defines.
        if (!percent || h.base > '2') return kSkip;
        // The only bases offered are '0' (successive), '1' (base value) and '2' (final value).
        return pick(row(5), "Value base:", "Define invoice value on which HEAD is applicable ",
                    {"Successive Amt.", "Base Value", "Final Value"}, h.base);
    });
    qs.push_back([&]() -> Step {
        if (!percent) return kSkip;
        bool back = false;
        return askNumber(row(6), "Less %:", "Enter less % deducted from applied amount ", h.lessPct, "'99999.9999'",
                         back)
                   ? kNext
                   : kBack;
    });
    qs.push_back([&]() -> Step {
        const Step s =
            pick(row(7), "Items:", "Pickup applicable items option,To select= &e ", {"All", "Select"}, items);
        // Esc, or the All answer, ends the question with pick's result. Only Select goes on to the
        // per-line questions.
        if (s != kNext || items != '1') return s;
        // Each line asked in turn: Y applies the head to it.
        lines.clear();
        areas::Keep keep;
        // When tbill cannot be selected, the question completes with an empty selection.
        if (!keep.select("tbill")) return kNext;
        // Collects every non-deleted line record, labelled with its ENT and BIC, before any
        // question is asked.
        std::vector<std::pair<uint32_t, std::string>> all;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) all.emplace_back(xb::recNo(), ftext("ENT") + " " + xb::rtrim(ftext("BIC")));
        for (const auto& [rec, text] : all) {
            std::string yes = "Y";
            bool back = false;
            // Esc on any line returns kAgain, which asks the Items question again from the start.
            if (!askText(row(8), "Line " + text + ":", "Press <Y> to apply this head to the line", yes, 1, back))
                return kAgain;
            // The answer defaults to "Y", so Enter applies the head. The answer is compared
            // upper-cased.
            if (xb::upper(yes) == "Y") lines.push_back(rec);
        }
        // Blanks the per-line prompt row once every line is answered.
        xb::dispOutAt(row(8), kLabel, std::string(size_t(kRight - kLabel - 1), ' '));
        return kNext;
    });
    qs.push_back([&]() -> Step {
        return pick(row(9), "Rounding off:", "Define the rounding off status of this head", {"No ", "Yes"}, h.rounding);
    });
    const Step end = runChain(qs);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    // Only a chain that ends with kNext counts as accepted.
    if (end != kNext) return false;
    // When All was the final answer, lines chosen under an earlier Select pass are discarded.
    if (items != '1') lines.clear();
    return true;
}

// A head whose bottom rows the bill builds itself: a GST head (nature "3"), the final round-off
// (unit "4") and the rate differences (units "5", "6").
bool specialHead(const ChargeHead& h) { return h.nature == '3' || h.unit == '4' || h.unit == '5' || h.unit == '6'; }

// Enter: a head of the side's code book, with its settings for this bill.
void addHead(const std::string& bbn, char side, const std::vector<Shown>& rows) {
    const std::string saved = xb::saveScreen();
    // The prompt box covers screen rows 22 to 24 and is removed again before the code is checked.
    BOX(22, 0, 24, 78, "N");
    xb::dispOutAt(23, 2, "Enter Misc. Charging/discount code or F1 for head-list");
    std::string code = " ";
    bool esc = false, back = false;
    F10(23, 58, "<Select head>", "", std::string(1, side), code, esc, back);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    // Esc, a step back, or a blank code adds nothing.
    if (esc || back || code.empty() || code[0] == ' ') return;
    const char letter = code[0];
    ChargeHead h = readChargeHead(side, letter);
    // The rows of the GST heads come from the goods accounts of the lines (F9), the round-off and
    // the rate differences from their own keys: such a head takes no settings typed for one bill.
    if (h.settled && specialHead(h)) {
        BWARN(23, "Special head changes not allowed,remove and add new");
        return;
    }
    // A letter already among the shown rows is refused. Deleted rows and rows whose BDC begins
    // with '6' are not in rows, so they do not block the head.
    for (const Shown& s : rows)
        if (s.letter == letter) {
            BWARN(23, "head already charged/discounted:" + std::string(1, letter));
            return;
        }
    // An undefined head reaches this check even when it is special, because the special-head
    // refusal above requires a settled head.
    if (!h.settled) {
        BWARN(23, "Charging head undefined " + std::string(chargeSideOfKind(side).settings) + letter);
        return;
    }
    std::vector<uint32_t> lines;
    // askBillHead may change h's settings for this bill only; the code book entry is not written
    // here.
    if (!askBillHead(h, lines)) return;
    // The lines table keys its records by the bill key without the one-letter prefix of bbn.
    const std::string key = bbn.substr(1);
    if (!lines.empty()) {
        areas::Keep keep;
        if (keep.select("tbill")) {
            for (uint32_t r : lines) {
                xb::dbGoTo(r);
                const std::string heads = xb::rtrim(ftext("BHEAD"));
                // The letter is appended only to chosen lines that do not already list it.
                if (heads.find(letter) == std::string::npos) xb::fieldPut("BHEAD", Value::str(heads + letter));
            }
            xb::dbCommit();
        }
    }
    areas::Keep keep;
    // appendHeadRow appends to the current area, so the bottom-row table must be selected first.
    if (!selectBottomRows(kBottomRowOrder)) return;
    keep.keep(xb::currentArea());
    // Applied to the lines chosen, or to every line.
    appendHeadRow(h, bbn, !lines.empty());
    xb::dbCommit();
}

}  // namespace

void KOTHR1Y(std::string_view cch, std::string_view billKey, std::string_view sideLetter, std::string_view,
             bool rebuild) {
    // An empty side letter means the sales side '3', and an empty prefix means "s".
    const char side = sideLetter.empty() ? '3' : sideLetter[0];
    const std::string prefix(cch.empty() ? std::string("s") : std::string(cch));
    // bbn is the first character of the prefix followed by the key padded to 7. For example,
    // prefix "s" and key "123" give "s123" followed by four spaces.
    const std::string key = xb::padr(std::string(billKey), 7), bbn = xb::left(prefix, 1) + key;
    // BTMSELECT, ECALC1 and the other routines read the bill from CCH and SBBN, so these publics
    // must be set before any of them runs.
    rs::CCH.setPublic(Value::str(prefix));
    rs::SBBN.setPublic(Value::str(key));
    const std::string saved = xb::saveScreen();
    PBOTT(sideLetter);
    // The predefined charges are applied on entry unless FCHARG3 is true.
    if (!rs::FCHARG3.isTrue()) PFIXCALC(sideLetter, rs::MBTI.text(), rs::MBSC.text());
    // With rebuild set, the GST rows are rebuilt from the goods accounts before the first display.
    if (rebuild) OTHR1B(key, sideLetter);
    BTMSELECT("tbill");
    transportBottomRows(prefix, key);
    // These totals supply the cumulative column for the first drawing.
    BottomTotals totals = recalculateBill(prefix, key);
    size_t cursor = 0;
    for (;;) {
        // The rows are read again on every pass, so each change made by a key shows at once.
        const std::vector<Shown> rows = shownRows(bbn, side, totals.cumulative);
        // K_DOWN increments without a bound; this clamps the cursor to the last row, or to 0 when
        // there are none.
        if (cursor >= rows.size()) cursor = rows.empty() ? 0 : rows.size() - 1;
        draw(rows, cursor, side);
        const int k = xb::inkey(0);
        // Keys that leave changed true trigger the reselection and recalculation at the end of the
        // loop.
        bool changed = true;
        switch (k) {
        case xb::K_UP:
            if (cursor > 0) --cursor;
            changed = false;
            break;
        case xb::K_DOWN:
            ++cursor;
            changed = false;
            break;
        case xb::K_ENTER:
            addHead(bbn, side, rows);
            break;
        case xb::K_DEL:
            if (!rows.empty()) {
                areas::Keep keep;
                // The record is deleted in the nara3 area, which holds the record numbers
                // collected by shownRows, and the letter is then removed from the lines' head
                // lists.
                if (keep.select("nara3")) {
                    xb::dbGoTo(rows[cursor].rec);
                    xb::dbDelete();
                    xb::dbCommit();
                }
                dropLetter(key, rows[cursor].letter);
            }
            break;
        case xb::K_F5:
            // F5 works only on the purchase side: key "4" makes FINALRO store the round-off row
            // for the current invoice amount.
            if (side == '2') FINALRO(rs::INV_AMT.number(), "4", key);
            break;
        case xb::K_F6:
            CHARG1();
            // Typeahead is cleared after CHARG1, and the GST rows are then rebuilt.
            xb::clearTypeahead();
            OTHR1B(key, sideLetter);
            break;
        case xb::K_F7:
            // The predefined list is applied only after a "Y" answer.
            if (xb::upper(BWARN(23, "Press <Y> to apply charges/expenses by predefined list")) == "Y")
                PFIXCALC(sideLetter, rs::MBTI.text(), rs::MBSC.text());
            break;
        case xb::K_F8:
            CHARG4();
            xb::clearTypeahead();
            break;
        case xb::K_F9:
            OTHR1B(key, sideLetter);
            break;
        case xb::K_F10:
            CASHADV();
            break;
        case xb::K_ESC:
            // Esc leaves only when every leaving check passes. Otherwise the screen stays without
            // recalculation.
            if (leavingChecksPass(prefix, key)) {
                xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
                return;
            }
            changed = false;
            break;
        default:
            changed = false;
            break;
        }
        // After any change, the item-wise rows are settled, the transport fields are rewritten
        // without the undefined-head warning, and the bill is recalculated.
        if (changed) {
            BTMSELECT("tbill");
            transportBottomRows(prefix, key, false);
            totals = recalculateBill(prefix, key);
        }
    }
}

namespace {

Value kothr1yProc(xb::Args& a) {
    // Arguments 0 to 3 are text. The rebuild flag defaults to true when fewer than five arguments
    // are passed.
    KOTHR1Y(a.text(0), a.text(1), a.text(2), a.text(3), a.count() < 5 || a.logic(4));
    return Value();
}

const xb::ProcDef kBottomScreenProcDefs[] = {{"KOTHR1Y", kothr1yProc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kBottomScreenProcs = kBottomScreenProcDefs;

}  // namespace kx
