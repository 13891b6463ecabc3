// Repeat billing from the lines of a saved sales bill.
#include "sales/repeat.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "billing/charges.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/billprint.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/driver.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "select/ledgerview.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Trims a code and pads it to five characters, the width the master lookups use; "ab" becomes "ab
// ".
std::string code5(const std::string& code) { return xb::padr(xb::alltrim(code), 5); }

// The master row of the account, current in master; false when there is none.
bool onAccount(const std::string& code) {
    // Leaves master as the current area with order 1 set; a missing master area gives false
    // without any seek.
    if (!xb::dbSelectArea(std::string_view("master"))) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(code5(code)), 0) && !xb::deleted();
}

// The area's name of a code ("" when none).
std::string areaName(const std::string& code) {
    areas::Keep keep;
    areas::OpenIfNeeded a("AREA", "ace");
    // An empty code gives "" without seeking.
    if (code.empty() || !keep.select("AREA")) return {};
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(code), 0) ? ftext("ANE") : std::string();
}

// The bill's work rows (tbill by key, nara3 by "s" + key) of key from renamed to key to.
void rekeyWork(const std::string& from, const std::string& to) {
    areas::Keep keep;
    // The tbill rows carry the bare key in BBN, and the nara3 rows carry "s" plus the key.
    for (const auto& [table, prefix] : {std::pair{"tbill", ""}, std::pair{"nara3", "s"}}) {
        if (!xb::dbSelectArea(std::string_view(table))) continue;
        const int order = xb::indexOrd();
        // Order 0 walks the rows in record order, so rewriting BBN, the field being matched, does
        // not move the row within the walk; the previous order is put back afterwards.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == prefix + from) {
                xb::fieldPut("BBN", Value::str(prefix + to));
                xb::dbCommit();
            }
        xb::dbSetOrder(order);
    }
}

}  // namespace

std::string customerCountRefusal(size_t count) {
    // An empty string means the count is accepted.
    return count > kMaxRepeatCustomers ? "Please do not select more than 1024 ledger in one time" : std::string();
}

std::string repeatRefusal(const std::string& date, const std::string& series) {
    // The new-bill checks on the date come before the series check, so their refusal is the one
    // reported.
    if (const std::string why = newBillRefusal(date); !why.empty()) return why;
    const std::string allowed = xb::alltrim(rs::Z_BIL.text());
    const std::string s = xb::alltrim(series);
    // The series must be exactly one character once trimmed. A blank Z_BIL allows any such
    // character. With Z_BIL "ABC", "B" passes, while "D" and "AB" are refused.
    if (s.size() != 1 || (!allowed.empty() && allowed.find(s) == std::string::npos)) return "Bill series not allowed";
    return {};
}

std::vector<std::string> repeatCustomers(const std::vector<std::string>& picked, const std::string& schedules,
                                         char sequence) {
    std::vector<std::pair<std::string, std::string>> keyed;  // sort key, code
    areas::Keep keep;
    for (const std::string& c : picked) {
        const std::string code = xb::alltrim(c);
        // Blank codes and ACASH, in any case, never get a repeat bill.
        if (code.empty() || xb::upper(code) == "ACASH") continue;
        // When schedules is not blank, only codes whose first character appears in it are kept.
        if (!xb::alltrim(schedules).empty() && xb::alltrim(schedules).find(code[0]) == std::string::npos) continue;
        // Codes missing from master, deleted there, or marked held "H" are dropped.
        if (!onAccount(code) || ftextTrim("HOLD") == "H") continue;
        // Sequence 'S' keeps this all-zero key, so every entry ties and the pick order stands.
        std::string key = std::string(15, '0');
        if (sequence == 'A') key = xb::padr(xb::left(ftext("MNE"), 15), 15);
        if (sequence == 'R') {
            const std::string area = ftext("CA3");
            // With MCE1 at 42 the place is 100042, so the six-digit field sorts numerically for
            // small values.
            const long place = 100000 + std::lround(fnum("MCE1"));
            // The root-wise key is four characters of the area's name, the five-character area
            // code, then the place.
            key = xb::padr(xb::left(areaName(area), 4), 4) + xb::padr(area, 5) + xb::strNum(double(place), 6, 0);
        }
        // The code is appended to the sort key, so equal keys fall back to code order. Duplicate
        // picks are both kept.
        keyed.emplace_back(key + code5(code), code5(code));
    }
    if (sequence != 'S')
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

RepeatDone repeatBills(const std::string& book, const std::vector<std::string>& customers) {
    RepeatDone done;
    const std::string own = code5(rs::MBSC.text());
    // Book "z" stands for the saved bill's own series in MBTI.
    const std::string series = xb::alltrim(book) == "z" ? xb::alltrim(rs::MBTI.text()) : xb::alltrim(book);
    // The lines' records and their own sales heads, to begin each customer from.
    std::vector<std::pair<uint32_t, std::string>> lines;
    {
        areas::Keep keep;
        if (xb::dbSelectArea(std::string_view("tbill")))
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) lines.emplace_back(xb::recNo(), ftext("BGC"));
    }
    // The saved bill's key, padded to seven characters, is the key every copy is built from.
    const std::string original = xb::padr(rs::SBBN.text(), 7);
    int n = 0;
    for (const std::string& c : customers) {
        const std::string customer = code5(c);
        std::string name, place;
        {
            areas::Keep keep;
            if (onAccount(customer)) {
                name = ftextTrim("MNE");
                place = ftextTrim("CA2");
            }
        }
        // The count includes customers that later end up skipped.
        WARN(23, "Making bill for :" + name + ":" + place + " (" + std::to_string(++n) + ")");
        // The sales heads the sales entry gives this customer for each item.
        bool headless = false;
        {
            areas::Keep keep;
            for (const auto& [rec, head] : lines) {
                xb::dbSelectArea(std::string_view("tbill"));
                xb::dbGoTo(rec);
                std::string goods = head;
                // The bill's own party keeps the saved heads. Lines with a blank item also keep
                // them.
                if (customer != own) {
                    const std::string item = ftextTrim("BIC");
                    goods = item.empty() ? head : goodsHeadFor(item, customer);
                    // goodsHeadFor may move the current area and record, so tbill and the line are
                    // reselected before the write.
                    xb::dbSelectArea(std::string_view("tbill"));
                    xb::dbGoTo(rec);
                }
                // One item without a head stops the pass for this customer. Lines already
                // rewritten are overwritten again from the snapshot for the next customer.
                if (xb::alltrim(goods).empty()) {
                    headless = true;
                    break;
                }
                xb::fieldPut("BGC", Value::str(goods));
                xb::dbCommit();
            }
        }
        if (headless) {
            // A skipped customer is reported by name, or by code when master has no name.
            done.skipped.push_back(name.empty() ? customer : name);
            continue;
        }
        // The run state is set for this customer before the charges and totals are worked out from
        // the original key.
        rs::MBSC.set(Value::str(customer));
        rs::MBTI.set(Value::str(series));
        rs::MBCE.set(Value::str("0"));
        rs::MBCE1.set(Value::str(" "));
        rs::MEPMTFLAG.set(Value::str(" "));
        for (int i = 1; i <= 3; ++i) xb::assignMemvar("MBCN" + std::to_string(i), Value::num(0));
        rs::FONCE.set(Value::num(0));
        rs::MBNK.set(Value::num(0));
        const std::string& key = original;
        OTHR1B(key, "3");
        recalculateBill("s", key);
        ECALC1();
        // The bill is recalculated both before and after ECALC1, and only the second result's
        // refusal is used.
        std::string why = recalculateBill("s", key).refusal;
        if (why.empty()) why = billFigureRefusal(false);
        // A refusal or a failed ETBILL skips the customer without saving.
        if (!why.empty() || !ETBILL()) {
            done.skipped.push_back(name.empty() ? customer : name);
            continue;
        }
        // SBBN is read after ETBILL as the key of the bill just made.
        const std::string made = xb::padr(rs::SBBN.text(), 7);
        done.keys.push_back(made);
        SAVV();
        // The work rows go back under the repeated bill's key for the next copy.
        rekeyWork(made, original);
        rs::SBBN.set(Value::str(original));
    }
    return done;
}

namespace {

// The book of the repeat: the code-book picker of bill books; "" on Esc.
std::string askBook(const std::string& date) {
    // The question repeats until a book passes repeatRefusal or the user leaves.
    for (;;) {
        std::string code;
        bool esc = false, back = false;
        WARN(23, "Enter bill book code,<F1> for list");
        F10(12, 37, "<Select bill book>", "<New bill-book>", "8", code, esc, back);
        // Esc and going back both give "", which REPEAT treats as leaving.
        if (esc || back) return {};
        if (const std::string why = repeatRefusal(date, code); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        return xb::alltrim(code);
    }
}

int askCopies() {
    // Starts at 1. Only 1 to 99 is taken, and 0 is returned on Esc or going back.
    Value n = Value::num(1);
    for (;;) {
        WARN(23, "Enter no. of copies of selected bill ");
        GetsField f;
        f.row = 14;
        f.col = 37;
        GETS(n, f);
        if (f.esc || f.back) return 0;
        if (n.n() >= 1 && n.n() <= 99) return int(n.n());
        BWARN(23, " Invalid copy no.");
    }
}

void printBills(const std::vector<std::string>& keys) {
    // Nothing is printed when no bill was made or the answer is not Y.
    if (keys.empty() || xb::upper(BWARN(23, "Press <Y> to print all generated bills ")) != "Y") return;
    const std::string client = xb::alltrim(rs::X_CL.text());
    areas::Keep keep;
    for (const std::string& key : keys) {
        xb::dbSelectArea(std::string_view("btemp"));
        SETORDER("BBN");
        if (!xb::dbSeek(Value::str(key), 0)) continue;
        // Bills with TACT "Y" print through USPRG with the print run state set. Others go to
        // BILLPRNT, unless X_CL is N, S or E, in which case those bills are not printed.
        if (ftext("TACT") == "Y") {
            declareBillPrintRunState();
            rs::SBBN.set(Value::str(key));
            rs::O_PRG.set(Value::str("1"));
            bps::YONC.set(Value::str("B"));
            USPRG(true);
        } else if (client != "N" && client != "S" && client != "E") {
            BILLPRNT();
        }
    }
    // Any printer notice is shown once, after all the bills.
    if (const std::string told = takePrinterNotice(); !told.empty()) BWARN(23, told);
}

}  // namespace

void REPEAT() {
    areas::Keep keep;
    // With no btemp area, or btemp at end of file, nothing is shown.
    if (!xb::dbSelectArea(std::string_view("btemp")) || xb::eof()) return;
    const uint32_t rec = xb::recNo();
    // The date and party of the current saved bill drive the checks and the common copies.
    const std::string date = xb::alltrim(ftext("BDE")), party = ftext("BSC");
    // The user's add right and dates come first: nothing is asked of a user who may not add.
    if (const std::string why = newBillRefusal(date); !why.empty()) return void(BWARN(23, why + rs::GM.text()));
    const std::string screen = xb::saveScreen();
    BOX(11, 20, 16, 60);
    xb::dispOutAt(12, 22, "Bill book:");
    xb::dispOutAt(13, 22, "Customers:");
    xb::dispOutAt(14, 22, "Bill Sequence:");
    std::vector<std::string> customers;
    std::string book;
    // Step 0 asks for the book, step 1 for Common or Selective, and step 2 for the sequence and
    // the accounts. Step 3 ends the loop, and Esc at each step goes back one.
    int step = 0;
    while (step < 3) {
        if (step == 0) {
            book = askBook(date);
            if (book.empty()) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            step = 1;
        } else if (step == 1) {
            WARN(23, "Pickup option to select customers or as in repeating bill");
            const int c =
                MENUCH(Value::array({Value::str("13|37|Common   |"), Value::str("13|47|Selective|")}), 1, false);
            if (c == 0) {
                step = 0;
                continue;
            }
            // Common makes n copies for the saved bill's party. The row is relabelled while the
            // count is asked, and a count of 0 stays at step 1.
            if (c == 1) {
                xb::dispOutAt(14, 22, "No. of bills:  ");
                const int n = askCopies();
                xb::dispOutAt(14, 22, "Bill Sequence:");
                // The row label is restored before the count is checked.
                if (n == 0) continue;
                customers.assign(size_t(n), party);
                step = 3;
            } else {
                step = 2;
            }
        } else {
            // Choice 1 maps to 'A', 2 to 'R' and 3 to 'S' through "ARS"[s - 1].
            const int s = MENUCH(Value::array({Value::str("14|37|Alphabetic |"), Value::str("14|37|Root wise  |"),
                                               Value::str("14|37|As selected|")}),
                                 1, true);
            if (s == 0) {
                step = 1;
                continue;
            }
            const std::string schedules = xb::alltrim(rs::SCHD_S.text());
            // Leaving the picker, a refused count, or no eligible customers all return to the
            // sequence menu.
            const std::optional<std::vector<std::string>> picked = pickAccounts("2");
            if (!picked) continue;
            if (const std::string why = customerCountRefusal(picked->size()); !why.empty()) {
                BWARN(23, why);  // no bill: the pick list is offered again
                continue;
            }
            customers = repeatCustomers(*picked, schedules, "ARS"[s - 1]);
            if (customers.empty()) continue;
            step = 3;
        }
        // The prompts may move btemp, so the saved bill's row is reselected after every pass.
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbGoTo(rec);
    }
    // The bill as it was saved, read back without a claim on it.
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    // The row is reselected after declaring the bill variables, before MODBILL.
    declareBillVariables(false);
    xb::dbGoTo(rec);
    MODBILL();
    const RepeatDone done = repeatBills(book, customers);
    // The bill work rows are emptied once, after every copy has been made.
    emptyBillWork();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (!done.skipped.empty()) {
        std::string names;
        for (const std::string& s : done.skipped) names += (names.empty() ? "" : ", ") + s;
        // The skipped names are joined with commas and cut to 60 characters.
        BWARN(23, "No sales head for an item, no bill made for: " + xb::left(names, 60));
    }
    printBills(done.keys);
}

namespace {

// REPEAT is registered as a procedure carrying the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kRepeatProcDefs[] = {
    {"REPEAT", xb::adapt<REPEAT>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kRepeatProcs = kRepeatProcDefs;

}  // namespace kx
