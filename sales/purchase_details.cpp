// The purchase's further details (PUR1), its tax-form rows (OTHR2), the truck and weight step,
// the lot rows and sold-lot checks of its lines and their manufacturer's details (PUR2).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounts/adjust_screen.h"
#include "accounts/godown.h"
#include "accounts/lots.h"
#include "accounts/packing.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/lines.h"
#include "sales/purchase.h"
#include "sales/purchase_kit.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;
using namespace pkit;

namespace {

using kit::Step;

// Asks the further details of a purchase bill, its tax-form rows, the truck and weight, and the
// lot, cost-centre and manufacturer's details of its lines. Header values live in memory variables
// read by vtext and vnum and written by put. Table rows are read and written inside areas::Keep
// scopes. PUR1, truckAndWeight and PUR2 each build a list of questions for kit::runChain, saving
// the screen before the chain and restoring it after, and report acceptance only when the chain
// ends with kNext. Tax-form totals come from the bill's tbill lines and the form letter of each
// line's goods account, and are kept in nara3 rows keyed by "x" plus the bill number (rs::SBBN). A
// line's lots go through PACKING, which may change the line's quantity. The sold-lot checks read
// tpacking and packing rows linked to the line's tbill record.
constexpr int kRowPurchaseDetails = 5;

// A field whose screen option is 1 or 2 stands as it is; 9 ends the details there.
enum class Asked { kAsk, kStands, kEnd };
// Options of zero or below skip the screenOption lookup and are always asked. Otherwise the
// configured value decides: for example, screenOption(36) equal to 2 makes the agent question
// return kSkip, and 9 ends the chain at that field.
Asked askedBy(int option) {
    if (option <= 0) return Asked::kAsk;
    const double o = screenOption(option);
    return o == 9 ? Asked::kEnd : (o == 1 || o == 2) ? Asked::kStands : Asked::kAsk;
}

// The variable keeps its old value when the question is backed out of. Only an accepted answer is
// written back, right-trimmed.
Step textField(int row, const char* var, const char* label, const char* help, int width) {
    std::string s = xb::rtrim(vtext(var));
    bool back = false;
    if (!kit::askText(row, label, help, s, width, back)) return kit::kBack;
    put(var, Value::str(xb::rtrim(s)));
    return kit::kNext;
}

// The agent: blank, or an account code beginning "H".
std::string agentRefusal(const std::string& code) {
    // A blank agent is accepted, so no agent is needed.
    if (code.empty()) return {};
    // The prefix is checked before any master lookup, so a wrong letter is refused without reading
    // the party.
    if (code[0] != 'H') return "Only Dalal codes are permissible";
    if (!partyFacts(code).found) return "Not a valid Dalal code:" + code;
    return {};
}

// Trims and then pads to 5 characters, so " G12 " becomes "G12  ", the width used for the MCE seek
// in master.
std::string pad5PurchaseDetails(const std::string& s) { return xb::padr(xb::alltrim(s), 5); }

}  // namespace

// --- PUR1 -------------------------------------------------------------------------------------------

bool PUR1() {
    const std::string type = xb::alltrim(vtext("MPURTYPE"));
    const std::string business = xb::alltrim(rs::MFCODE.text());
    const bool editionA = xb::alltrim(rs::MVL.text()) == "A";
    // `at` counts only the questions that are added, so the asked fields take consecutive rows
    // from row 5 with no gaps.
    std::vector<kit::Question> qs;
    bool ended = false;
    int at = 0;
    // Each question keeps its row; a field of screen option 1 or 2 stands, 9 ends the details.
    const auto add = [&](bool asked, int option, std::function<Step(int)> q) {
        // A question that is not added takes no row and no place in the chain.
        if (!asked) return;
        const int row = kRowPurchaseDetails + at++;
        // askedBy runs when the question comes up, not when it is added, so screen options loaded
        // after this point still apply. The closure holds `ended` by reference and is only run
        // inside this function.
        qs.push_back([&ended, option, q, row] {
            // After a field with option 9, every later question returns kNext without asking, so
            // the chain ends as accepted.
            if (ended) return kit::kNext;
            switch (askedBy(option)) {
            case Asked::kStands:
                return kit::kSkip;
            case Asked::kEnd:
                ended = true;
                return kit::kNext;
            case Asked::kAsk:
                break;
            }
            return q(row);
        });
    };
    // Port code and state of supply are asked only for purchase types "6", "7" and "C", and are
    // not tied to any screen option.
    const bool port = type == "6" || type == "7" || type == "C";
    add(port, 0, [](int r) { return textField(r, "MPORTCODE", "Port code", "Enter port code of import", 6); });
    add(port, 0, [](int r) {
        std::string s = xb::alltrim(vtext("MPSTATE"));
        bool back = false;
        if (!kit::askText(r, "State of supply", "Press <F1> for State codes,<0> for home state", s, 2, back))
            return kit::kBack;
        s = xb::alltrim(s);
        // A blank state is stored as "0", which the help text gives as the home state.
        put("MPSTATE", Value::str(s.empty() ? "0" : s));
        return kit::kNext;
    });
    add(true, 36, [](int r) {
        std::string code = xb::alltrim(vtext("MQ16"));
        if (Step s = kit::askCode(r, "Agent", "Enter agent/dalal code  or  search letters", "master", "B", code, 5, "X",
                                  true);
            s != kit::kNext)
            return s;
        // refused shows the reason and returns kAgain, so a bad agent code asks again and is never
        // stored.
        if (Step s = refused(agentRefusal(code)); s != kit::kNext) return s;
        put("MQ16", Value::str(code));
        return kit::kNext;
    });
    add(true, 29, [](int r) { return textField(r, "MQ1", "From city", "Enter the city of Booking place", 5); });
    add(true, 56, [](int r) { return textField(r, "MQ2", "To city", "Enter the city of the destination place", 5); });
    add(true, 25, [](int r) { return textField(r, "MQ3", "G/R no.", "Enter G/R  no.", 20); });
    add(true, 25, [](int r) {
        if (xb::alltrim(vtext("MQ3")).empty()) return kit::kSkip;
        return askDate(r, "G/R date", "Enter G/R date.", "MQ4", false);
    });
    add(true, 51, [](int r) { return textField(r, "MQ5", "Gate pass", "Enter gate pass/rawanna no.", 8); });
    add(true, 51, [](int r) {
        if (xb::alltrim(vtext("MQ5")).empty()) return kit::kSkip;
        return askDate(r, "Gate pass date", "Enter gate pass date", "MQ6", false);
    });
    add(true, 26, [](int r) { return textField(r, "MQ7", "Packages", "Enter No. of packages", 10); });
    add(true, 27, [](int r) { return textField(r, "MQ9", "Weight", "Enter weight of the goods", 10); });
    add(true, 30, [](int r) { return textField(r, "MQ10", "Freight", "Enter total freight to pay", 10); });
    add(true, 55, [](int r) { return textField(r, "MQ11", "Transport", "Enter the transport name", 5); });
    // With business code "F" the truck number is asked by truckAndWeight, so it is left out here.
    add(editionA && business != "F", 34,
        [](int r) { return textField(r, "MQ15", "Truck no.", "Enter Truck no./Wagon no.", 15); });
    add(true, 49, [](int r) { return textField(r, "MB18C", "18 C book", "Enter 18 C book no.", 5); });
    add(true, 58,
        [](int r) { return textField(r, "MQ12", "Particulars", "Enter item particulars or <F1> for phrase", 35); });
    add(true, 60, [](int r) { return textField(r, "MQ13", "E-way bill", "Enter E-way bill no.", 12); });
    add(true, 53, [](int r) { return textField(r, "MSTIME", "Invoice time", "Enter time of invoicing", 5); });
    add(true, 61, [](int r) { return textField(r, "MDOCT", "Excise doc.", "Enter excise document type", 1); });
    add(true, 61, [](int r) { return textField(r, "MDOCNO", "Document no.", "Enter excise document no.", 15); });
    add(true, 61, [](int r) { return askDate(r, "Document date", "Enter excise document date", "MDOCDT", false); });
    add(true, 61, [](int r) { return textField(r, "MDOCPY", "Document detail", "Enter excise document detail", 10); });
    bool any = false;
    // If every option-gated field stands or ends the chain, and no port fields apply, nothing
    // would be asked. The screen is then never cleared and the details count as accepted.
    for (int o : {36, 29, 56, 25, 51, 26, 27, 30, 55, 34, 49, 58, 60, 53, 61}) any = any || askedBy(o) == Asked::kAsk;
    if (!port && !any) return true;
    const std::string screen = xb::saveScreen();
    xb::clearArea(kRowPurchaseDetails - 1, 0, 22, 79);
    xb::dispOutAt(kRowPurchaseDetails - 1, kit::kLabel, "Purchase details");
    const Step s = kit::runChain(qs);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return s == kit::kNext;
}

// --- truck and weight ---------------------------------------------------------------------------------

std::string zeroWeightQuestion(double weight) {
    // A non-zero weight gives an empty string, which the caller takes as needing no confirmation.
    return weight == 0 ? "Zero weight,Press <Y> to accept any way!" : std::string();
}

bool truckAndWeight() {
    // Only business code "F" asks for truck and weight here. Any other code passes at once.
    if (xb::alltrim(rs::MFCODE.text()) != "F") return true;
    const std::string screen = xb::saveScreen();
    const auto truck = [] { return textField(20, "MQ15", "Truck no.", "Enter Truck no.", 15); };
    const auto weight = [] {
        double w = vnum("MBWT");
        bool back = false;
        if (!kit::askNumber(21, "Weight", "Enter weight of the goods in tonnes", w, "9999.999", back))
            return kit::kBack;
        // Declining the zero-weight question returns kAgain, so the weight is asked again instead
        // of being stored.
        if (const std::string q = zeroWeightQuestion(w); !q.empty() && !yes(q)) return kit::kAgain;
        // Stored with 3 decimals to match the 9999.999 picture, that is tonnes to the kilogram.
        put("MBWT", Value::num(w, 3));
        return kit::kNext;
    };
    const Step s = kit::runChain({truck, weight});
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return s == kit::kNext;
}

// --- OTHR2 ------------------------------------------------------------------------------------------

std::map<std::string, double> purchaseFormTotals() {
    // Returns per-form totals keyed by the one-character form letter. An empty map means no line
    // of the bill carries a form, or a needed table could not be selected.
    std::map<std::string, double> totals;
    // The bill's lines are gathered first in their own scope, so that the master table can be
    // selected afterwards without holding tbill.
    std::vector<std::pair<std::string, double>> lines;
    {
        areas::Keep keep;
        if (!keep.select("tbill")) return totals;
        const std::string key = xb::padr(rs::SBBN.text(), 7);
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == key) lines.emplace_back(ftext("BGC"), fnum("BAT"));
    }
    areas::Keep keep;
    if (!keep.select("master")) return totals;
    SETORDER("MCE");
    for (const auto& [goods, amount] : lines) {
        // A goods code not found in master adds nothing to any form.
        if (!xb::dbSeek(Value::str(pad5PurchaseDetails(goods)), 0)) continue;
        // Padding to 17 characters makes index 16 valid even for a short CA2. That 17th character
        // is the form letter.
        const std::string ca2 = xb::padr(ftext("CA2"), 17);
        const std::string form(1, ca2[16]);
        // A blank or "0" form letter means the goods take no form. formTypeRefusal refuses the
        // same two values for new rows.
        if (form == " " || form == "0") continue;
        totals[form] += amount;
    }
    // Rounded only after summing. For example, amounts 100.004 and 50 under form "C" give 150.004,
    // which is stored as 150.00.
    for (auto& [form, amount] : totals) amount = areas::round(amount, 2);
    return totals;
}

namespace {

// The "6" rows of the purchase in hand in nara3, by form letter.
std::map<std::string, uint32_t> formRows() {
    // Maps each form letter, the second character of BDC, to its nara3 record number. If a letter
    // has two rows, the later record wins.
    std::map<std::string, uint32_t> rows;
    areas::Keep keep;
    if (!keep.select("nara3")) return rows;
    const std::string key = "x" + xb::padr(rs::SBBN.text(), 7);
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::rtrim(ftext("BBN")) == xb::rtrim(key) && ftext("BDC")[0] == '6')
            rows[ftext("BDC").substr(1, 1)] = xb::recNo();
    return rows;
}

// BOA holds the amount as text, 12 wide with 2 decimals, and is read back with atof.
std::string amountTextPurchaseDetails(double n) { return MAKESTR(n, 12, 2); }

}  // namespace

// Each form in the totals either updates its existing nara3 row or gets a new row that is not yet
// received. Rows for forms no longer in the totals are left as they are.
void refreshPurchaseForms() {
    const auto totals = purchaseFormTotals();
    auto rows = formRows();
    areas::Keep keep;
    if (!keep.select("nara3")) return;
    for (const auto& [form, amount] : totals) {
        if (auto it = rows.find(form); it != rows.end()) {
            xb::dbGoTo(it->second);
        } else {
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str("x" + xb::padr(rs::SBBN.text(), 7)));
            xb::fieldPut("BDC", Value::str("6" + form));
            xb::fieldPut("BVL", Value::str("0"));
        }
        xb::fieldPut("BOA", Value::str(amountTextPurchaseDetails(amount)));
        // BNET holds the form number. Rounding the current value in place keeps it whole.
        xb::fieldPut("BNET", Value::num(std::round(fnum("BNET"))));
        xb::dbCommit();
    }
}

std::string formTypeRefusal(std::string_view form) {
    const std::string f = xb::alltrim(std::string(form));
    // Blank and "0" mean no form, the same values purchaseFormTotals skips.
    return f.empty() || f == "0" ? "Form type not applicable" : std::string();
}

namespace {

// One form row: amount, received, number, date, book, remark.
void editFormRow(uint32_t rec) {
    // Edits one nara3 row through local copies. The row is written only when the whole chain is
    // accepted, so backing out leaves it unchanged.
    areas::Keep keep;
    keep.select("nara3");
    xb::dbGoTo(rec);
    double amount = std::atof(xb::alltrim(ftext("BOA")).c_str()), number = fnum("BNET");
    std::string received = ftext("BVL") == "1" ? "1" : "0";
    // The date goes through the MFORMDT memory variable because askDate reads and writes a named
    // variable.
    put("MFORMDT", Value::str(ftextTrim("BDE")));
    std::string book = ftextTrim("BGC"), remark = ftextTrim("DESC");
    const auto qAmount = [&] {
        bool back = false;
        return kit::askNumber(14, "Form amount", "Enter amount of the form", amount, "9999999999.99", back)
                   ? kit::kNext
                   : kit::kBack;
    };
    const auto qReceived = [&] {
        bool back = false;
        return kit::askOption(15, "Received", "Form received,To select= &e ", {"No ", "Yes"}, received, back)
                   ? kit::kNext
                   : kit::kBack;
    };
    const auto qNumber = [&] {
        // Form number, date and book are asked only once the form is marked received ("1").
        if (received != "1") return kit::kSkip;
        bool back = false;
        return kit::askNumber(16, "Form no.", "Enter form no.", number, "9999999999", back) ? kit::kNext : kit::kBack;
    };
    const auto qDate = [&] {
        if (received != "1") return kit::kSkip;
        return askDate(17, "Form date", "Enter form date", "MFORMDT", false);
    };
    const auto qBook = [&] {
        if (received != "1") return kit::kSkip;
        bool back = false;
        return kit::askText(18, "Book", "Enter form book no.", book, 6, back) ? kit::kNext : kit::kBack;
    };
    const auto qRemark = [&] {
        bool back = false;
        return kit::askText(19, "Remark", "Enter remark", remark, 30, back) ? kit::kNext : kit::kBack;
    };
    if (kit::runChain({qAmount, qReceived, qNumber, qDate, qBook, qRemark}) != kit::kNext) return;
    // The record is positioned again before writing, because it is reached by number rather than
    // relied on as the current one after the questions.
    xb::dbGoTo(rec);
    xb::fieldPut("BOA", Value::str(amountTextPurchaseDetails(amount)));
    xb::fieldPut("BVL", Value::str(received));
    // When the form is not received, the number is zeroed and the date and book are cleared,
    // whatever was typed before.
    xb::fieldPut("BNET", Value::num(received == "1" ? number : 0, 2));
    xb::fieldPut("BDE", Value::str(received == "1" ? vtext("MFORMDT") : std::string()));
    xb::fieldPut("BGC", Value::str(received == "1" ? book : std::string()));
    xb::fieldPut("DESC", Value::str(remark));
    xb::dbCommit();
}

// Marks the row deleted. If the form still has a total, F4 in OTHR2 appends a fresh row for it,
// because formRows skips deleted rows.
void dropFormRow(uint32_t rec) {
    areas::Keep keep;
    keep.select("nara3");
    xb::dbGoTo(rec);
    xb::dbDelete();
    xb::dbCommit();
}

}  // namespace

bool OTHR2() {
    // Nothing to show when no line carries a form and no form rows exist; this counts as accepted.
    if (purchaseFormTotals().empty() && formRows().empty()) return true;
    // On first entry the rows are filled from the line totals, so the list opens with one row per
    // form.
    if (formRows().empty()) refreshPurchaseForms();
    const std::string screen = xb::saveScreen();
    size_t at = 0;
    bool done = false, left = false;
    while (!done && !left) {
        // Rows are read again on each pass, so edits, deletions and insertions show at once,
        // ordered by form letter.
        const auto rows = formRows();
        std::vector<uint32_t> recs;
        xb::clearArea(kRowPurchaseDetails - 1, 0, 22, 79);
        BOX(kRowPurchaseDetails - 1, 4, 12, 75);
        xb::dispOutAt(kRowPurchaseDetails - 1, 6, " Tax forms ");
        xb::dispOutAt(kRowPurchaseDetails, 6, "Form  Amount          Received  Form no.    Date        Book");
        int row = kRowPurchaseDetails + 1;
        {
            areas::Keep keep;
            keep.select("nara3");
            for (const auto& [form, rec] : rows) {
                xb::dbGoTo(rec);
                recs.push_back(rec);
                const std::string line =
                    xb::padr(form, 6) + xb::alltrim(ftext("BOA")) + "  " + (ftext("BVL") == "1" ? "Yes" : "No ") +
                    "  " + xb::alltrim(MAKESTR(fnum("BNET"), 10, 0)) + "  " +
                    (ftextTrim("BDE").empty() ? std::string() : DTFORMAT(ftextTrim("BDE"))) + "  " + ftextTrim("BGC");
                // "> " marks the row under the cursor.
                xb::dispOutAt(row, 6, (recs.size() - 1 == at ? "> " : "  ") + line);
                ++row;
            }
        }
        // After a deletion the cursor may sit past the last row, so it is pulled back to the new
        // last row.
        if (at >= recs.size() && !recs.empty()) at = recs.size() - 1;
        WARN(23, "<Enter>=Change <Ins>=New form <Dels>=Delete <F4>=Refresh <PgDn>=Accept <Esc>=Back");
        const int key = xb::inkeyWait(0);
        switch (key) {
        case xb::K_UP:
            if (at > 0) --at;
            break;
        case xb::K_DOWN:
            if (at + 1 < recs.size()) ++at;
            break;
        case xb::K_ENTER:
            if (at < recs.size()) editFormRow(recs[at]);
            break;
        case xb::K_DEL:
            if (at < recs.size()) dropFormRow(recs[at]);
            break;
        case xb::K_F4:
            refreshPurchaseForms();
            break;
        case xb::K_INS: {
            std::string form;
            bool back = false;
            // The form type is one character. Backing out of it just returns to the list.
            if (!kit::askText(20, "Form type", "Enter form type", form, 1, back)) break;
            form = xb::upper(xb::alltrim(form));
            if (refused(formTypeRefusal(form)) != kit::kNext) break;
            // A form that already has a row is not added again, so each letter keeps a single row.
            if (rows.count(form)) break;
            areas::Keep keep;
            keep.select("nara3");
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str("x" + xb::padr(rs::SBBN.text(), 7)));
            xb::fieldPut("BDC", Value::str("6" + form));
            xb::fieldPut("BVL", Value::str("0"));
            xb::fieldPut("BOA", Value::str(amountTextPurchaseDetails(0)));
            xb::dbCommit();
            break;
        }
        case xb::K_PGDN:
            done = true;
            break;
        case xb::K_ESC:
            left = true;
            break;
        default:
            break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    // True only when PgDn accepted the forms. Esc returns false.
    return done;
}

// --- lots of the lines ------------------------------------------------------------------------------

double soldOfLine(uint32_t rec) {
    // Collects the packing record numbers (P_REC) that tpacking links to this line (RECT), leaving
    // out "I" rows. Sold quantity is then read from packing.
    std::vector<uint32_t> stored;
    {
        areas::Keep keep;
        // Record 0 means a line not yet stored, which has nothing sold.
        if (rec == 0 || !keep.select("tpacking")) return 0;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && fnum("RECT") == rec && ftext("ACT") != "I" && fnum("P_REC") > 0)
                stored.push_back(uint32_t(fnum("P_REC")));
    }
    areas::Keep keep;
    if (!keep.select("packing")) return 0;
    double sold = 0;
    for (uint32_t r : stored) {
        // Links past the end of packing are skipped rather than followed.
        if (r > xb::lastRec()) continue;
        xb::dbGoTo(r);
        // Only "R" rows count. Each adds what has left the lot, never below zero; for example IQY
        // 10 and IBAL 4 add 6.
        if (ftext("ACT") == "R") sold += std::max(0.0, fnum("IQY") - fnum("IBAL"));
    }
    return areas::round(sold, 3);
}

std::string soldLotLineRefusal(uint32_t rec, double qty) {
    const double sold = soldOfLine(rec);
    // Refuses a quantity below what has been sold. With 6 sold, a quantity of 5 is refused and 6
    // is accepted. The sign of qty is ignored.
    return sold > 0 && std::fabs(qty) < sold ? "Some qty of lot has been sold" : std::string();
}

// Only items whose product LOTDTL is "1" or "3" keep lots. An unknown item keeps none.
bool itemKeepsLots(std::string_view item) {
    const ItemFacts it = itemFacts(item);
    if (!it.found) return false;
    areas::Keep keep;
    if (!keep.select("product")) return false;
    xb::dbGoTo(it.rec);
    const std::string lot = ftext("LOTDTL");
    return lot == "1" || lot == "3";
}

bool purchaseReturnSeries() {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return false;
    xb::dbSetOrder(1);
    // The series record is the sysfirm key "j" plus the first character of MVTYPE, and CH1 "1"
    // marks it as a return series.
    return xb::dbSeek(Value::str("j" + xb::left(vtext("MVTYPE"), 1)), 0) && ftextTrim("CH1") == "1";
}

bool purchaseLineLot(uint32_t rec) {
    // An unstored line or a missing tbill has no lots to take, so it counts as done.
    if (rec == 0) return true;
    std::string item, goods, godown;
    double qty = 0, freeQty = 0;
    {
        areas::Keep keep;
        if (!keep.select("tbill")) return true;
        xb::dbGoTo(rec);
        item = ftext("BIC");
        goods = ftextTrim("BGC");
        godown = ftextTrim("BED");
        qty = fnum("BQY");
        freeQty = fnum("FREE");
    }
    // Lots are skipped when the item keeps none or when the bill's stock option is "1", which
    // takeSeries sets for no stock.
    if (!itemKeepsLots(item) || xb::alltrim(vtext("MSTOCK")) == "1") return true;
    // A return series sends goods back out of a lot of the item; else the line receives its lots.
    PackingCall c;
    c.line = rec;
    c.item = xb::padr(item, 5);
    c.kind = purchaseReturnSeries() ? "I" : "R";
    c.party = xb::padr(vtext("MBSC"), 5);
    c.godown = godownsKept() ? godown : std::string();
    c.stockHead = stockHeadOf(goods);
    c.date = billDate();
    // With XCW "O" the call gets "p" plus the bill number in givenBack.
    if (vtext("XCW") == "O") c.givenBack = "p" + xb::padr(rs::SBBN.text(), 7);
    // Paid and free quantities together, unsigned. For example, qty -10 with 2 free gives 8, and
    // qty 10 with 2 free gives 12.
    c.quantity = std::fabs(qty + freeQty);
    double lots = 0;
    // A failed PACKING leaves the line unchanged and reports failure.
    if (!PACKING(c, lots)) return false;
    // The lots give the line its quantity.
    if (std::fabs(lots - c.quantity) > 0.0005) {
        loadLine(rec);
        line::MBQY.setPublic(Value::num(std::copysign(std::max(0.0, lots - std::fabs(freeQty)), qty), 3));
        // The line's amounts are recalculated from the new quantity before the line is stored
        // again.
        AITEMCALC();
        storeLine(rec);
    }
    return true;
}

void dropLineRows(uint32_t rec) {
    if (rec == 0) return;
    // Deletes the line's lot links in tpacking (RECT) and its rows in tbpaid2 (BTOT1), scanning
    // each whole table in natural order. A table that cannot be selected is skipped.
    for (const auto& [alias, field] : {std::pair{"tpacking", "RECT"}, {"tbpaid2", "BTOT1"}}) {
        areas::Keep keep;
        if (!keep.select(alias)) continue;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && fnum(field) == rec) xb::dbDelete();
        xb::dbCommit();
    }
}

bool lineTakesCostCentres(std::string_view goods, std::string_view stock) {
    std::string s = xb::alltrim(std::string(stock));
    // A blank STOCK on the line falls back to the bill's MSTOCK.
    if (s.empty()) s = xb::alltrim(vtext("MSTOCK"));
    // Only stock option "1" goes on to the goods account's COSTC flag.
    if (s != "1") return false;
    areas::Keep keep;
    if (!keep.select("master")) return false;
    SETORDER("MCE");
    return xb::dbSeek(Value::str(xb::padr(std::string(goods), 5)), 0) && ftextTrim("COSTC") == "1";
}

bool purchaseLineCosts(uint32_t rec) {
    std::string goods, stock, ent;
    double qty = 0;
    {
        areas::Keep keep;
        // Without a stored line there is nothing to allocate, so this counts as done.
        if (rec == 0 || !keep.select("tbill")) return true;
        xb::dbGoTo(rec);
        goods = ftext("BGC"), stock = ftext("STOCK"), ent = ftext("ENT");
        qty = fnum("BQY");
    }
    if (!lineTakesCostCentres(goods, stock)) return true;
    // The cost centres get the line's signed quantity, the fixed kind "5" and the line's ENT.
    return VCOST(rec, qty, "5", ent);
}

// --- PUR2 -------------------------------------------------------------------------------------------

std::string makerRateQuestion(double assessable, double duty, double supplierRate) {
    // With no supplier rate, assessable value or duty, there is nothing to compare and no question
    // is raised.
    if (supplierRate <= 0 || assessable == 0 || duty == 0) return {};
    // The producer's rate is a percentage. For example, duty 125 on assessable value 1000 gives
    // 12.5, which asks nothing when the supplier rate is 12.5 and asks the question when it is 10.
    const double producer = duty / assessable * 100;
    return std::fabs(producer - supplierRate) < 0.005
               ? std::string()
               : "Producer's excisable rate differ's from supplier:<Y>=for supplier rate";
}

bool PUR2(uint32_t rec) {
    // The work line's details, changed here and written back whole when the last is taken.
    std::map<std::string, Value> v;
    double supplierRate = 0;
    {
        areas::Keep keep;
        if (rec == 0 || !keep.select("tbill")) return false;
        xb::dbGoTo(rec);
        // A line at end of file or deleted has no details to edit.
        if (xb::eof() || xb::deleted()) return false;
        for (const char* f : kMakerFields) {
            if (xb::fieldPos(f) == 0) return false;  // a work table made without the details table
            v[f] = xb::fieldGet(f);
        }
        supplierRate = fnum("EPRATE");
    }
    // These question factories capture the map by reference, so they may only run while PUR2 is
    // running.
    const auto text = [&v](const char* f, int row, const char* label, const char* help, int width) {
        return [&v, f, row, label, help, width] {
            std::string s = xb::rtrim(v[f].s());
            bool back = false;
            if (!kit::askText(row, label, help, s, width, back)) return kit::kBack;
            v[f] = Value::str(xb::rtrim(s));
            return kit::kNext;
        };
    };
    // Quantities and values keep the pictures of the line's quantity and amount.
    const auto number = [&v](const char* f, int row, const char* label, const char* help, bool qty) {
        return [&v, f, row, label, help, qty] {
            double n = v[f].n();
            bool back = false;
            if (!kit::askNumber(row, label, help, n, qty ? "99999999.999" : "9999999999.99", back)) return kit::kBack;
            v[f] = Value::num(n, qty ? 3 : 2);
            return kit::kNext;
        };
    };
    const int r = kRowPurchaseDetails;
    // The date edits the map value through kit::askDate directly, since pkit::askDate works only
    // on memory variables.
    const auto date = [&v, r] {
        std::string d = xb::rtrim(v["MFRDATE"].s());
        bool back = false;
        if (!kit::askDate(r + 4, "Invoice date", "Enter manufacturer's invoice date", d, back)) return kit::kBack;
        v["MFRDATE"] = Value::str(d);
        return kit::kNext;
    };
    const auto dutyStep = number("MFRDUTY", r + 8, "Excise duty", "Enter excise duty paid by the manufacturer", false);
    // A duty at another rate than the supplier's asks which rate the line keeps.
    const auto duty = [&] {
        if (Step s = dutyStep(); s != kit::kNext) return s;
        // MFRRATE is cleared each time the duty is accepted. It gets "Y" or "N" only when the
        // rates differ and the question is asked.
        v["MFRRATE"] = Value::str("");
        const double assessable = v["MFRASSV"].n();
        const std::string q = makerRateQuestion(assessable, v["MFRDUTY"].n(), supplierRate);
        if (q.empty()) return kit::kNext;
        const bool supplier = yes(q);
        v["MFRRATE"] = Value::str(supplier ? "Y" : "N");
        if (supplier) {
            // With the supplier's rate, the duty is recomputed to the paisa. For example,
            // assessable value 1000 at rate 10 gives round(10000) / 100 = 100.00.
            v["MFRDUTY"] = Value::num(std::round(assessable * supplierRate) / 100, 2);
            // The recomputed duty is shown again, because the field still shows the typed one.
            xb::dispOutAt(r + 8, kit::kField, xb::alltrim(MAKESTR(v["MFRDUTY"].n(), 13, 2)));
        }
        return kit::kNext;
    };
    const std::vector<kit::Question> qs = {
        text("IDMARK", r, "Ident. mark", "Enter identification mark of the goods", 20),
        text("EXSUBHD", r + 1, "Excise sub-head", "Enter excise sub-head (tariff heading) of the goods", 10),
        text("MFRNAME", r + 2, "Manufacturer", "Enter name of the manufacturer", 35),
        text("MFRINV", r + 3, "Invoice no.", "Enter manufacturer's invoice no.", 16),
        date,
        text("MFRTIME", r + 5, "Invoice time", "Enter time of manufacturer's invoice", 5),
        number("MFRQTY", r + 6, "Quantity", "Enter quantity of manufacturer's invoice", true),
        number("MFRASSV", r + 7, "Assessable value", "Enter assessable value of manufacturer's invoice", false),
        duty,
        number("MFRCESS", r + 9, "Education cess", "Enter education cess", false),
        number("MFRHCESS", r + 10, "H.Edu. cess", "Enter higher education cess", false),
        number("MFRADDL", r + 11, "Additional duty", "Enter additional duty", false),
    };
    const std::string screen = xb::saveScreen();
    xb::clearArea(r - 1, 0, 22, 79);
    xb::dispOutAt(r - 1, kit::kLabel, "Manufacturer's details");
    const Step s = kit::runChain(qs);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    // A backed-out chain writes nothing, so the line keeps its earlier details.
    if (s != kit::kNext) return false;
    areas::Keep keep;
    if (!keep.select("tbill")) return false;
    xb::dbGoTo(rec);
    // Every copied field is written back, changed or not.
    for (const auto& [f, value] : v) xb::fieldPut(f, value);
    xb::dbCommit();
    return true;
}

}  // namespace kx
