// Old bills of parties made from, checked against and removed from their opening balances.
#include "backoffice/oldbills.h"

#include <cmath>
#include <cstdio>

#include "accounts/books_util.h"
#include "accounts/rebuild.h"
#include "backoffice/accounts_maint.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/viewer.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Sale-side old bills live in BTEMP and purchase-side ones in PBTEMP. Every function here picks
// between the two through this one choice.
const char* billTable(bool purchase) { return purchase ? "PBTEMP" : "BTEMP"; }

// Formats only the magnitude, to two decimals: -1234.5 gives "1234.50". The caller adds the Dr or
// Cr side itself.
std::string amountText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v));
    return buf;
}

// The old bills of the party on one side: key and series.
std::vector<std::pair<std::string, std::string>> oldBillsOf(bool purchase, const std::string& party) {
    // Collects the (BBN, series) pairs before returning, so callers can change areas and save
    // bills without disturbing this scan. The result is empty when the BSC order cannot be
    // selected.
    std::vector<std::pair<std::string, std::string>> out;
    areas::Keep keep;
    if (!books::selectOrder(keep, billTable(purchase), "BSC")) return out;
    // Walks the party's rows in BSC order while BSC still equals the padded party code. Only
    // undeleted rows whose BBN starts with "*" count. The series comes from VTYPE on the purchase
    // side and from BTI on the sale side.
    for (xb::dbSeek(Value::str(party), 1); !xb::eof() && ftext("BSC") == party; xb::dbSkip())
        if (!xb::deleted() && ftext("BBN").substr(0, 1) == "*")
            out.emplace_back(ftext("BBN"), ftextTrim(purchase ? "VTYPE" : "BTI"));
    return out;
}

}  // namespace

// Reads the current master record. An empty code, ACASH, or a code starting with 0, 2, G, E or T
// returns false; for example "G1234" is refused. Otherwise the answer is whether MOB does not
// count as zero.
bool takesOldBills() {
    const std::string code = ftextTrim("MCE");
    if (code.empty() || code == "ACASH" || std::string("02GET").find(code[0]) != std::string::npos) return false;
    return !areas::countsAsZero(fnum("MOB"));
}

// Checks each old bill of each side in BPAID under BILLCODE. A row whose TVR does not start with
// the side's own letter ('x' sale, 'y' purchase) is payment by another voucher. The first such row
// gives the refusal text.
std::string settledOldBill(std::string_view partyArg) {
    const std::string party = books::key5(partyArg);
    for (const bool purchase : {false, true}) {
        const char own = purchase ? 'y' : 'x';
        for (const auto& [key, series] : oldBillsOf(purchase, party)) {
            areas::Keep keep;
            if (!books::selectOrder(keep, "BPAID", "BILLCODE")) continue;
            // BPAID codes carry the side letter: sale bill "*0001" is sought as "A*0001". The scan
            // runs while BILLCODE followed by BBN still equals that code.
            const std::string code = std::string(purchase ? "B" : "A") + key;
            for (xb::dbSeek(Value::str(code), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == code; xb::dbSkip())
                if (!xb::deleted() && ftext("TVR").substr(0, 1) != std::string(1, own))
                    return "Old bill " + xb::alltrim(key) + " settled by voucher " + ftextTrim("TVR");
        }
    }
    return {};
}

// Each bill is handed to saveOpeningBill with only its key filled in; n counts each bill handed
// over. The party code goes through key5 first, so any account code form is accepted.
int removeOldBills(std::string_view partyArg, bool ownOnly) {
    const std::string party = books::key5(partyArg);
    int n = 0;
    for (const bool purchase : {false, true})
        for (const auto& [key, series] : oldBillsOf(purchase, party)) {
            // Series "_" is the series makeOldBill stamps, so ownOnly touches only bills made
            // here.
            if (ownOnly && series != "_") continue;
            OpeningBill gone;
            gone.key = key;
            saveOpeningBill(party, purchase ? "B" : "A", gone);
            ++n;
        }
    return n;
}

// Zero (as countsAsZero judges it) returns "" without touching any table. Example: opening -2500
// gives a sale bill ("A") with amount and balance 2500. Opening 800 gives a purchase bill ("B")
// with supplier series "O/B". Both are dated dayBeforeYear.
std::string makeOldBill(std::string_view partyArg, double opening) {
    if (areas::countsAsZero(opening)) return {};
    const std::string party = books::key5(partyArg);
    const bool purchase = opening > 0;  // a credit balance is owed to the party: a purchase bill
    OpeningBill b;
    b.series = "_";
    b.date = dayBeforeYear();
    b.amount = areas::round(std::fabs(opening), 2);
    b.balance = b.amount;
    {
        areas::Keep keep;
        xb::dbSelectArea(std::string_view(billTable(purchase)));
        // The number is drawn with the side's bill table selected. The number uses series "_", the
        // bill date, and side letter "j" (purchase) or "8" (sale).
        b.number = ADDNUM("_", b.date, purchase ? "j" : "8");
    }
    if (purchase) b.supplierSeries = "O/B";  // the field's two characters keep "O/"
    const std::string key = saveOpeningBill(party, purchase ? "B" : "A", b);
    // An empty key means nothing was saved, so the tax kind and number writes below are skipped.
    if (key.empty()) return key;
    // The tax kind of an old bill, and a purchase's own number within its series.
    areas::Keep keep;
    // Finds the saved row by BBN and re-positions on its record number after locking, so the
    // writes go to the row the seek found. BTAX is written only where the table has that field.
    if (books::selectOrder(keep, billTable(purchase), "BBN") && xb::dbSeek(Value::str(key), 0)) {
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
        if (xb::fieldPos("BTAX") > 0) xb::fieldPut("BTAX", Value::str("2"));
        if (purchase) xb::fieldPut("VNO", Value::num(b.number));
        xb::dbCommit();
        UN_LOCK();
    }
    return key;
}

// For each code, seeks master by its key5 form. Codes not found, or accounts failing
// takesOldBills, are skipped without counting or a reason. RemoveAll and Generate refuse a party
// with a settled old bill and record why. RemoveOwn removes series "_" bills without that check.
// Check only counts.
OldBillOutcome runOldBills(OldBillOp op, const std::vector<std::string>& parties) {
    OldBillOutcome o;
    areas::Keep keep;
    for (const std::string& code : parties) {
        // If master cannot be selected, the whole run stops there.
        if (!keep.select("master")) break;
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(books::key5(code)), 0) || !takesOldBills()) continue;
        // The party, name and opening are read before the calls below move the current area off
        // master.
        const std::string party = ftextTrim("MCE"), name = ftextTrim("MNE");
        const double opening = fnum("MOB");
        WARN(23, "Processing party :" + name + ":" + ftextTrim("CITY"));
        if (op == OldBillOp::RemoveAll || op == OldBillOp::Generate) {
            if (std::string why = settledOldBill(party); !why.empty()) {
                o.skipped.emplace_back(party, why);
                continue;
            }
            removeOldBills(party, false);
            if (op == OldBillOp::Generate) makeOldBill(party, opening);
        } else if (op == OldBillOp::RemoveOwn) {
            removeOldBills(party, true);
        }
        ++o.done;
    }
    return o;
}

namespace {

// The check of the parties: each one's opening balance and its pending bills, in the viewer.
void checkOldBills(const std::vector<std::string>& parties) {
    // Lists every undeleted bill of each party whose BTOT1 does not count as zero, old or not. The
    // Dr/Cr mark follows the credit-positive opening, so -500 prints "500.00 Dr".
    std::string text;
    areas::Keep keep;
    for (const std::string& code : parties) {
        if (!keep.select("master")) break;
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(books::key5(code)), 0) || !takesOldBills()) continue;
        // The party stays untrimmed here because the BSC comparison below needs the padded value.
        // It is trimmed only for display.
        const std::string party = ftext("MCE"), name = ftextTrim("MNE"), city = ftextTrim("CITY");
        const double opening = fnum("MOB");
        text += "Dealer: " + name + ":" + city + " (" + xb::alltrim(party) + ")\r\n";
        text += "Opng. Balance:" + amountText(opening) + (opening < 0 ? " Dr" : " Cr") + "\r\n";
        for (const bool purchase : {false, true}) {
            areas::Keep inner;
            if (!books::selectOrder(inner, billTable(purchase), "BSC")) continue;
            for (xb::dbSeek(Value::str(party), 1); !xb::eof() && ftext("BSC") == party; xb::dbSkip()) {
                if (xb::deleted() || areas::countsAsZero(fnum("BTOT1"))) continue;
                const std::string number = xb::alltrim(MAKESTR(xb::fieldGet(purchase ? "VNO" : "BNK")));
                text += "  " + ftext("BBN") + " " + DTFORMAT(ftextTrim("BDE")) + " " +
                        xb::padr(ftextTrim(purchase ? "VTYPE" : "BTI") + "-" + number, 12) + " " +
                        xb::padl(amountText(fnum("BTOT")), 13) + " " + xb::padl(amountText(fnum("BTOT1")), 13) +
                        (purchase ? " Cr" : " Dr") + "\r\n";
            }
        }
        text += "\r\n";
    }
    // The report goes to the ydi folder, or to the xdi folder when ydi is empty.
    std::string folder = folders::ydi();
    if (folder.empty()) folder = folders::xdi();
    const std::string file = folder + "\\oldbills.txt";
    if (xb::memoWrit(file, text, false)) OLDVIEW(file);
}

}  // namespace

// The menu choice number maps directly onto OldBillOp (1 Check through 4 RemoveOwn). A choice of 0
// leaves the loop and the saved screen is restored.
void CPRG7() {
    const std::string screen = xb::saveScreen();
    // These locals hold the tables runOldBills needs for the whole menu loop.
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc"), sysfirm("sysfirm", "sysfirm");
    areas::OpenIfNeeded btemp("BTEMP", "bbn1", "bsc"), pbtemp("PBTEMP", "pbsc", "pbbn1"),
        bpaid("BPAID", "bpaid1", "bpaid2");
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 20, 9, 60);
        const char* const rows[] = {"Check old bills by opng.bals", "Remove all prevous year bills",
                                    "Generate old bill by opng.bals", "Remove all self generated old bills"};
        Value prompts = Value::array();
        for (int i = 0; i < 4; ++i)
            prompts.a().items.push_back(Value::str(std::to_string(5 + i) + "|22|" + rows[i] + "|"));
        const int op = MENUCH(prompts, 1, false);
        if (op == 0) break;
        std::vector<std::string> parties;
        // An abandoned or empty account pick returns to the menu.
        if (!pickAccounts(parties, true) || parties.empty()) continue;
        if (OldBillOp(op) == OldBillOp::Check) {
            checkOldBills(parties);
            continue;
        }
        if (OldBillOp(op) == OldBillOp::Generate &&
            xb::upper(BWARN(23, "It will first remove all previous year bills,<Y>=To proceed")) != "Y")
            continue;
        const OldBillOutcome o = runOldBills(OldBillOp(op), parties);
        // For example, "3 done, 1 refused". The refused parties are listed with their reasons in
        // oldbills.txt.
        std::string line = std::to_string(o.done) + " done, " + std::to_string(o.skipped.size()) + " refused";
        if (!o.skipped.empty()) {
            std::string text = line + "\r\n\r\n";
            for (const auto& [party, why] : o.skipped) text += xb::padr(party, 6) + why + "\r\n";
            std::string folder = folders::ydi();
            if (folder.empty()) folder = folders::xdi();
            const std::string file = folder + "\\oldbills.txt";
            if (xb::memoWrit(file, text, false)) OLDVIEW(file);
        }
        BWARN(23, line + rs::GM.text());
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {
const xb::ProcDef kOldBillProcDefs[] = {{"CPRG7", xb::adapt<CPRG7>, xb::PROC_NOT_FROM_TEXT}};
}  // namespace

const xb::ProcTable kOldBillProcs = kOldBillProcDefs;

}  // namespace kx
