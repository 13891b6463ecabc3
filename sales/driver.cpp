// The sales entry module: date, the day's list, change, delete and cancel, new bills, the grid
// of lines, completion and save.
#include "sales/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/lots.h"
#include "accounts/packing.h"
#include "billing/charges.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/kot.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "sales/completion.h"
#include "sales/gridview.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales/payments.h"
#include "sales/schemes.h"
#include "ui/browse.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// A date variable as "yyyymmdd" ("" when it holds none).
std::string dtos(const Value& v) {
    if (v.isDate()) return v.j() == 0 ? std::string() : xb::dateToDtos(v.j());
    if (v.isStr()) return xb::alltrim(v.s());
    return {};
}

std::string amountText(double n) { return xb::alltrim(MAKESTR(n, 12, 2)); }

// The bill rows a list shows: live keys, not the "*" rows of vouchers and old bills.
bool listedBill() {
    const std::string bbn = ftext("BBN");
    return !bbn.empty() && bbn[0] != '*' && bbn != "0000000";
}

// The date is within the user's date range (an empty bound is open).
bool inUserRange(std::string_view date) {
    const std::string d1 = xb::alltrim(rs::Z_DATE1.text()), d2 = xb::alltrim(rs::Z_DATE2.text());
    return !((!d1.empty() && date < d1) || (!d2.empty() && date > d2));
}

void unauthorised(const std::string& why) { BWARN(23, why + rs::GM.text()); }

// A bill starts on the party's price table (PTABLE changes it for the bill).
void freshPriceTable() {
    static const xb::Var PPRIT{"PPRIT"};
    PPRIT.setPublic(Value::str(""));
}

// This node's LAN mark on the header (variant "A" keeps it beside the claim).
void markHeader(bool set) {
    if (!folders::onLan() || rs::MVL0.text() != "A") return;
    const std::string ydi = xb::rtrim(folders::ydi());
    RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(set && !ydi.empty() ? ydi.substr(ydi.size() - 1) : std::string(" ")));
    xb::dbCommit();
    UN_LOCK();
}

// Stands btemp on the bill key with its key order.
bool onBill(const std::string& key) {
    xb::dbSelectArea(std::string_view("btemp"));
    SETORDER("BBN");
    return xb::dbSeek(Value::str(key), 0);
}

// Releases the claim of the bill in hand and this node's mark on it.
void releaseBill(const std::string& key) {
    if (!key.empty()) {
        areas::Keep keep;
        if (onBill(key) && xb::alltrim(ftext("LN_OPN")) != "" && !isSaveMark(ftext("LN_OPN"))) markHeader(false);
    }
    releaseBillClaims();
}

// The key that finished the grid's lines last.
int& finishKey() {
    static int key = 0;
    return key;
}

// Empties the bill's work tables.
void emptyWork() {
    areas::Keep keep;
    for (const char* t : {"tbill", "nara3", "tpacking", "tbpaid2", "stemp"}) {
        if (!xb::areaOf(t)) continue;
        xb::dbSelectArea(std::string_view(t));
        if (xb::lastRec()) xb::dbZap();  // an empty one is left as it is
    }
}

// The grid of lines: new lines and changed lines through the line entry, Del removes one,
// F3/"-" finish the lines, F4/"+" finish all. Returns true when the bill was completed and
// accepted; Esc answered "Y" empties the work tables and returns false.
bool grid(bool isNew) {
    for (;;) {
        const int count = gridFigures(rs::SBBN.text()).lines;
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbSetOrder(0);
        xb::dbGoTop();
        ViewCall c;
        c.fl = "5";
        c.mes1 = std::string(isNew ? "NEW BILL " : "MODIFY BILL ") + gridTitle(rs::SBBN.text());
        c.mes2 = "New Item";
        placeGridBar(c, count);
        // F8 picks the price table; at the counter F7 gives every line one discount; "/" adds
        // several items at once, "#" lines from challans, "@" lines of other bills, "\" a special
        // item group and, away from the counter, F9 applies the party's scheme table.
        const bool counter = rs::MVL0.text() == "A";
        // Away from the counter F7 loads the by-products of an impure item; production has F7 of
        // its own.
        const bool byProducts = !counter && rs::MVL0.text() != "G";
        std::vector<int> keys{xb::K_F3, '-', xb::K_F4, '+', xb::K_DEL, xb::K_F8, '/', '#', '@', '\\'};
        // The common change is F9 at the counter, F6 elsewhere; "!" loads the retail sheet's rows, F10
        // opens the sheet.
        keys.insert(keys.end(), {counter ? xb::K_F7 : xb::K_F9, counter ? xb::K_F9 : xb::K_F6, '!', xb::K_F10});
        if (byProducts) keys.push_back(xb::K_F7);
        // At the counter F6 (or F1) prints the kitchen order ticket and finishes the bill.
        if (counter) keys.insert(keys.end(), {xb::K_F6, xb::K_F1});
        ADDKEYS(keys);
        VIEW(c);
        if (c.prg == "E") {
            if (xb::upper(BWARN(23, "Press <Y> to exit without saving of this bill ")) == "Y") {
                emptyWork();
                return false;
            }
            continue;
        }
        if (c.prg == "N") {
            KLINE(0);
            continue;
        }
        if (c.prg == "O") {
            const int key = static_cast<int>(rs::PROCKEY.number());
            if (key == xb::K_F8) {
                PTABLE();
                continue;
            }
            if (key == '/') {
                I_WIND();
                continue;
            }
            if (key == '@') {
                // Lines copied from bills of the other side.
                callLater("FCHALLAN", {Value::logic(false)});
                continue;
            }
            if (key == '\\') {
                SPL_WIND();
                continue;
            }
            if (key == (counter ? xb::K_F9 : xb::K_F6) || key == '!' || key == xb::K_F10) {
                callLater(key == '!' ? "I_WIND0" : key == xb::K_F10 ? "R_SHEET" : "COMMCH");
                continue;
            }
            if (key == '#' || (key == xb::K_F9 && !counter)) {
                callLater(key == '#' ? "FCHALLAN" : "HIKE1");
                continue;
            }
            if (key == xb::K_F7 && byProducts) {
                AUTOITEM();
                continue;
            }
            if (key == xb::K_F7 && counter) {
                if (xb::alltrim(rs::Z_DIS.text()) == "Y")
                    ADISC();
                else
                    unauthorised("Un-authorised handling");
                continue;
            }
            if (key == xb::K_DEL) {
                if (xb::eof()) continue;
                if (xb::upper(BWARN(23, "Prees <Y> to confirm deletion")) == "Y") {
                    xb::dbDelete();
                    xb::dbCommit();
                    dropLineLots(xb::recNo());
                }
                continue;
            }
            const bool kot = counter && (key == xb::K_F6 || key == xb::K_F1);
            if (kot && !printKot()) continue;
            const bool all = key == xb::K_F4 || key == '+' || kot;
            finishKey() = key;
            if (!all && !linesFinishCheck()) continue;
            askSchemes();
            rs::ZNW0.setPublic(Value::str(all ? "4" : "3"));
            const std::string screen = xb::saveScreen();
            bool accepted = false;
            BILLPR(accepted, screen);
            if (accepted) return true;
            continue;
        }
        // Enter on a line: changed through the line entry; a line whose KOT was printed only by
        // user "0" where the series says so.
        if (xb::eof()) continue;
        if (counter && screenOption(65) != 0 && ftextTrim("PFLAG") == "A" && xb::alltrim(rs::MUCODE.text()) != "0") {
            BWARN(23, "KOT item has been printed");
            continue;
        }
        KLINE(xb::recNo());
    }
}

// The output choice of the bill the list stands on, by its registered name. The list redraws row
// 23 at once: a print that went to a file for want of a printer is told in a box that waits for a
// key.
void printBill() {
    callLater("BILLPRNT");
    if (const std::string told = takePrinterNotice(); !told.empty()) BWARN(23, told);
}

// After a save the bill's output choice is offered by its registered name, unless the lines were
// finished all at once ("+" in the counter variant, F4 or "+" elsewhere). At the counter the cash
// handed over is taken first.
void afterSave() {
    const int key = finishKey();
    const bool counter = rs::MVL0.text() == "A";
    const bool all = counter ? key == '+' : (key == xb::K_F4 || key == '+');
    // A bill finished through its KOT print is saved without taking cash or printing the bill.
    if (counter && (key == xb::K_F6 || key == xb::K_F1)) return;
    areas::Keep keep;
    if (!onBill(xb::padr(rs::SBBN.text(), 7))) return;
    if (counter) takeCash("Cash received:", fnum("BTOT"));
    if (!all) printBill();
    // What the cash taking and the print wrote is committed; the bill's entry scope syncs it
    // before the list comes back.
    if (counter || !all) SAVV();
}

// A spot payment that cannot be posted here is told, and the bill stays unsaved and open.
bool spotPaymentBlocks() {
    if (xb::alltrim(rs::MEPMTFLAG.text()) != "1") return false;
    const std::string why = spotPaymentRefusal();
    if (why.empty()) return false;
    BWARN(23, why + ": the bill is not saved" + rs::GM.text());
    return true;
}

// Saves the bill in hand (an existing bill is reversed first) and syncs the save to disk before
// the output choice waits for the operator.
bool saveBill(bool existing, xb::DeferredSync& entry) {
    // A bill whose figures cannot be stored is refused before the saved copy is reversed.
    if (const std::string why = billFigureRefusal(false); !why.empty()) {
        BWARN(23, why);
        return false;
    }
    std::string why;
    const bool saved = saveBillInHand(existing, why);
    if (!why.empty()) BWARN(23, why);
    entry.syncNow();
    if (saved) afterSave();
    return saved;
}

// LASTBNO: the key proposed to a new bill, the highest key's last six digits + 1 as 7 digits (the
// save takes the next free one under the table lock).
std::string nextKeyProposal() {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    SETORDER("BBN");
    long last = 0;
    for (xb::dbGoBottom(); !xb::bof() && !xb::eof(); xb::dbSkip(-1))
        if (listedBill()) {
            last = std::atol(ftext("BBN").substr(1).c_str());
            break;
        }
    char key[24];
    std::snprintf(key, sizeof key, "%07ld", (last + 1) % 10000000);
    return key;
}

// A new bill on date: the defaults, header, lines, completion and save.
void newBill(const std::string& date, const std::string& series) {
    if (const std::string why = newBillRefusal(date); !why.empty()) {
        emptyWork();
        unauthorised(why);
        return;
    }
    freshPriceTable();
    // The entry's commits (the work lines one by one, a master price changed from a line) reach
    // the system at once and the disk with the save, or when the bill is left: one disk sync a
    // bill, not one a commit.
    xb::DeferredSync entry;
    declareBillVariables(false);
    emptyWork();
    rs::XCW.set(Value::str("N"));
    rs::FONCE.set(Value::num(0));
    rs::SBBN.set(Value::str(nextKeyProposal()));
    rs::MBDE.set(Value::str(date));
    rs::MBTI.set(Value::str(series.empty() ? std::string("A") : series));
    rs::MBNK.set(Value::num(0));
    const std::string mvl0 = rs::MVL0.text(), mvlx = rs::MVLX.text(), mvlx1 = rs::MVLX1.text();
    std::string terms = "0";
    if (mvl0 == "A" || mvlx == "Y" || mvlx1 == "Y" || mvl0 == "G") terms = "1";
    if (mvlx == "m") terms = "2";
    rs::MBCE.set(Value::str(terms));
    rs::MBTE.set(Value::str("2"));
    if (mvlx == "Y") rs::MBSC.set(Value::str("L0001"));
    for (const char* v : {"MDOCTYPE", "MSTOCK", "MSECTION7", "MSUPLTYPE", "MPOS"}) xb::assignMemvar(v, Value::str("0"));
    if (!billHeader()) {
        emptyWork();
        return;
    }
    if (rs::MBDE.text() > "20170630") rs::F_GSTSYS.set(Value::str("1"));
    while (grid(true)) {
        if (spotPaymentBlocks()) continue;
        saveBill(false, entry);
        break;
    }
    emptyWork();
}

// A cancelled bill keeps its number as a cash bill without lines and of no amount (a bill with no
// line cannot be saved otherwise). The current btemp row is asked about.
bool cancelledBill(const std::string& key) {
    if (fnum("BTOT") != 0 || xb::alltrim(ftext("BCE")) != "1") return false;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("bills"));
    SETORDER("BBN+ENT");
    return !xb::dbSeek(Value::str(key), 0);
}

// Change of the bill of the current btemp row; a cancelled bill is only shown.
void changeBill() {
    const std::string key = ftext("BBN");
    if (cancelledBill(key)) {
        BWARN(23, "Cancelled bill can't be changed" + rs::GM.text());
        return;
    }
    xb::DeferredSync entry;  // as for a new bill: one disk sync with the save
    if (!openBillForChange()) return;
    if (billHeader())
        while (grid(false)) {
            if (spotPaymentBlocks()) continue;
            saveBill(true, entry);
            break;
        }
    emptyWork();
    releaseBill(key);
}

// The billing date: today, or the last bill's when the firm asks for it; the checks of the date.
bool askDate(std::string& date) {
    Value d = Value::date(xb::dateFromDtos(date));
    for (;;) {
        xb::dispOutAt(2, 0, "Enter Billing date");
        WARN(23, "Enter Billing date");
        GetsField f;
        f.row = 2;
        f.col = 20;
        f.mode = "d";
        GETS(d, f);
        if (f.esc || f.back) return false;
        const std::string typed = dtos(d);
        if (const std::string why = billDateRefusal(typed); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            continue;
        }
        date = typed;
        return true;
    }
}

// The last saved bill's date and series (the list's defaults).
std::pair<std::string, std::string> lastBill() {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    SETORDER("BBN");
    for (xb::dbGoBottom(); !xb::bof() && !xb::eof(); xb::dbSkip(-1))
        if (listedBill()) return {xb::alltrim(ftext("BDE")), ftext("BTI")};
    return {};
}

// The lines of a bill (F4), listed read-only; F5 shows its accounting entries.
void viewLines(const std::string& key) {
    areas::Keep keep;
    for (;;) {
        xb::dbSelectArea(std::string_view("bills"));
        SETORDER("BBN+ENT");
        if (!xb::dbSeek(Value::str(key), 0)) return;
        ViewCall c;
        c.fl = "5";
        c.mes1 = "Items of bill <F5>=View voucher <F8>=Repeat bill";
        c.v2 = key;
        c.co = "BBN";
        ADDKEYS(std::vector<int>{xb::K_F5, xb::K_F8});
        VIEW(c);
        // Enter on a line shows its lots.
        if (c.prg.empty() && !xb::eof()) {
            LOTDISP();
            continue;
        }
        if (c.prg != "O") return;
        if (static_cast<int>(rs::PROCKEY.number()) == xb::K_F8) {
            xb::dbSelectArea(std::string_view("btemp"));
            SETORDER("BBN");
            if (xb::dbSeek(Value::str(key), 0)) callLater("REPEAT");
            continue;
        }
        if (static_cast<int>(rs::PROCKEY.number()) != xb::K_F5) return;
        VIEWVOU(key);
    }
}

// The day's list until Esc.
bool claimForAction(bool del);

void dayList(const std::string& date, std::string& series) {
    const std::string userSeries = xb::alltrim(rs::Z_BIL.text());
    for (;;) {
        xb::dbSelectArea(std::string_view("btemp"));
        SETORDER("BDE");
        std::string filter = "LEFT(BBN,1) <> '*' .AND. BBN <> '0000000'";
        if (userSeries.size() == 1) filter += " .AND. BTI = '" + userSeries + "'";
        // The next-bill right Z_NEXT limits a list to the date's bills or those of entry flag
        // "0"/"1": every row of this list is of the date, so it takes nothing away here.
        // A counter user without the right to paid bills sees the unpaid ones.
        if (rs::MVL0.text() == "A" && rs::Z_PAID.text() == "N") filter += " .AND. BCS <> '0'";
        xb::dbSetFilter(filter);
        const DayTotals t = dayTotals(date);
        const std::string title = billListTitle(t);
        // The bar starts on the last bill, its page filling the box.
        xb::dbSeek(Value::str(date), 0);
        constexpr int kPage = 16;
        if (t.bills > kPage) xb::dbSkip(t.bills - kPage);
        ViewCall c;
        c.fl = "V";
        c.mes1 = title;
        c.mes2 = "New Entry";
        c.v2 = date;
        c.co = "BDE";
        c.gch = std::min(t.bills, kPage) + 1;
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F3, xb::K_F4, xb::K_F7, xb::K_TAB, xb::K_F9, xb::K_F10, '!', '#', '$',
                                 '*', xb::K_F2, xb::K_F8, xb::K_F6, xb::K_F5});
        VIEW(c);
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbSetFilter("");
        if (c.prg == "E") {
            releaseBillClaims();
            return;
        }
        if (c.prg == "N") {
            newBill(date, series);
            continue;
        }
        if (c.prg == "O") {
            const int key = static_cast<int>(rs::PROCKEY.number());
            const bool onRow = !xb::eof();
            const std::string bbn = onRow ? ftext("BBN") : std::string();
            switch (key) {
            case xb::K_DEL:
                if (onRow) deleteOrCancelBill();
                break;
            case xb::K_F3:
                if (rs::Z_PROF.text() != "Y")
                    unauthorised("Un-authorised handling");
                else
                    printBill();
                break;
            case xb::K_F4:
                if (onRow) viewLines(bbn);
                break;
            case xb::K_F7:
                callLater("MRP5X");
                break;
            case xb::K_TAB:
                callLater("ESEARCH");
                break;
            case xb::K_F9:
                if (rs::Z_CHAL.text() != "Y")
                    unauthorised("Un-authorised handling");
                else
                    callLater("DPROFIT");
                break;
            case xb::K_F10:
            case '!':
                callLater("FINAL");
                break;
            case '#':
                callLater("EWAYBILL");
                break;
            case '$':
                callLater("EWAYNOS");
                break;
            case '*':
                callLater("IRN_NO");
                break;
            case xb::K_F2:
                // Cash received at the counter; the delivery flag of a business that delivers.
                if (onRow && rs::MVL0.text() == "A")
                    cashReceived();
                else if (onRow && rs::MFCODE.text() == "b")
                    toggleDelivery();
                break;
            case xb::K_F8:
                callLater("HUNDI");
                break;
            case xb::K_F6:
                callLater("BILLD");
                break;
            case xb::K_F5:
                // The bill moved to the second book, with the rights and the claim of a change.
                if (onRow && claimForAction(false)) {
                    callLater("ETBILL0");
                    releaseBill(bbn);
                }
                break;
            default:
                break;
            }
            continue;
        }
        // Enter on a bill.
        if (!xb::eof()) {
            series = ftext("BTI");
            changeBill();
        }
    }
}

}  // namespace

void emptyBillWork() { emptyWork(); }
void markBillHeader(bool set) { markHeader(set); }

bool callLater(std::string_view name, std::vector<Value> args) {
    if (xb::findProc(name)) {
        xb::ArgList list;
        for (Value& v : args) list.add(v);
        xb::callProc(name, list);
        return true;
    }
    BWARN(23, "Incomplete Module :" + std::string(name) + rs::GM.text());
    return false;
}

DayTotals dayTotals(std::string_view date) {
    areas::Keep keep;
    DayTotals t;
    xb::dbSelectArea(std::string_view("btemp"));
    SETORDER("BDE");
    const std::string d(date);
    for (xb::dbSeek(Value::str(d), 0); !xb::eof() && xb::alltrim(ftext("BDE")) == d; xb::dbSkip()) {
        if (!listedBill()) continue;
        ++t.bills;
        const double total = fnum("BTOT");
        if (ftext("BCE1") == "1")
            t.pending += total;
        else if (ftext("BCE") == "1")
            t.cash += total;
        else
            t.credit += total;
    }
    return t;
}

std::string billListTitle(std::string_view date) { return billListTitle(dayTotals(date)); }

std::string billListTitle(const DayTotals& t) {
    return "Pickup bill To Change or Add New,Cs:" + amountText(t.cash) + " Cr: " + amountText(t.credit) +
           " P: " + amountText(t.pending);
}

std::string billActionRefusal(bool del) {
    if (isSaveMark(xb::alltrim(ftext("LN_OPN"))))
        return "Bill was left half saved; the next start of the program mends it";
    const std::string date = xb::alltrim(ftext("BDE"));
    const std::string yearStart = dtos(rs::DATE1.value());
    if (!yearStart.empty() && date < yearStart && rs::MFCODE.text() != "7") return "Previous year bill can't be opened";
    const bool printed = ftext("PFLAG") >= "A";
    const std::string mvl00 = rs::MVL00.text();
    if (printed && (mvl00 == "M" || (!del && mvl00 == "m"))) return "Modification after printing not allowed";
    const std::string right = del ? rs::Z_DEL.text() : rs::Z_CHG.text();
    if (right != "Y" || !inUserRange(date) || (printed && rs::Z_PRN.text() != "Y") ||
        (ftext("BCS") == "0" && rs::Z_COST.text() != "Y") || (ftext("O_FLG") == "Y" && rs::Z_STK.text() != "Y"))
        return "Un-authorised handling";
    return {};
}

std::string newBillRefusal(std::string_view date) {
    if (rs::Z_ADD.text() != "Y" || !inUserRange(date)) return "Un-authorised handling";
    return {};
}

namespace {

// The checks of a change (del false) or a deletion of the current btemp row, then this node's
// claim on it; false, with the refusal told, when the bill may not be taken.
bool claimForAction(bool del) {
    if (const std::string why = billActionRefusal(del); !why.empty()) {
        unauthorised(why);
        return false;
    }
    const std::string key = ftext("BBN");
    if (const std::string holder = claimBill(key); !holder.empty()) {
        refuseClaimedBill(key, holder);
        return false;
    }
    return true;
}

}  // namespace

bool saveBillInHand(bool existing, std::string& refusal) {
    // A bill opened for change is saved only while this node still holds its claim: a node whose
    // claim was taken saves nothing over the other node's change.
    if (existing) {
        refusal = claimLostRefusal(xb::padr(rs::SBBN.text(), 7));
        if (!refusal.empty()) return false;
    }
    // The lots the bill draws on are checked and posted under the lot table's lock, held from the
    // check through the reversal of the saved copy to the save: no other node draws on them between.
    LotTableLock lots;
    // The lots of the bill in hand's saved copy and of the challan lines it takes are given back by
    // the save before the bill draws on them again.
    std::vector<std::string> givenBack = challanLotOwners();
    if (existing) givenBack.push_back("q" + xb::padr(rs::SBBN.text(), 7));
    refusal = lotIssueRefusal(0, givenBack);
    if (!refusal.empty()) {
        refusal += ": nothing saved";
        return false;
    }
    WARN(23, "Please wait !");
    // Challans picked into the bill are consumed with the saved copy (FBBN lists them); a new bill
    // the save would refuse leaves them as they are.
    const Value& consumed = rs::FBBN.value();
    const bool consumes = consumed.isArray() && !consumed.a().items.empty();
    if (!existing && consumes) {
        refusal = billRefusal();
        if (!refusal.empty()) return false;
    }
    if (existing || consumes) ERBILL(false);
    return ETBILL();  // a refusal of its own is told on the message line
}

bool openBillForChange() {
    const std::string key = ftext("BBN");
    const uint32_t rec = xb::recNo();
    if (!claimForAction(false)) return false;
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    markHeader(true);
    declareBillVariables(false);
    xb::dbGoTo(rec);
    MODBILL();
    freshPriceTable();
    // The spot payment is received again in the account it was received in.
    rs::EPMT_AC.setPublic(rs::MEPMTCODE.value());
    WARN(23, "MODIFY BILL ");
    return true;
}

bool cancelBill() {
    const uint32_t rec = xb::recNo();
    declareBillVariables(false);
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    MODBILL();
    ERBILL(false);
    // The number stays as a cash bill without lines, text, challans or bottom rows.
    emptyWork();
    rs::MBCE.set(Value::str("1"));
    rs::MBCE1.set(Value::str(" "));
    rs::MBON.set(Value::str(""));
    rs::MEPMTFLAG.set(Value::str(" "));
    for (int i = 1; i <= 3; ++i) xb::assignMemvar("MBCN" + std::to_string(i), Value::num(0));
    return ETBILL();
}

bool deleteOrCancelBill() {
    const std::string key = ftext("BBN");
    const uint32_t rec = xb::recNo();
    if (!claimForAction(true)) return false;
    const std::string answer =
        xb::upper(BWARN(23, "<Y>=To remove" + rs::V_1.text() + "<C>=To cancel bill" + rs::V_1.text() + "Any key=Exit"));
    bool changed = false;
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    if (answer == "Y") {
        rs::SBBN.set(Value::str(key));
        rs::FONCE.set(Value::num(rec));
        rs::FBBN.set(Value::array({Value::str(key)}));
        rs::ITEMR.set(Value::array());
        ERBILL(true);
        WRITETXT(rs::DATELOG.text(), Value::array({Value::str(auditLine("D"))}));
        changed = true;
    } else if (answer == "C") {
        changed = cancelBill();
    }
    emptyWork();
    releaseBill(key);
    return changed;
}

void ASPRG1() {
    const std::string savedGst = rs::F_GSTSYS.text();
    std::string why;
    if (!openSaleTables(&why)) {
        BWARN(23, "Unable to open " + why + rs::GM.text());
        return;
    }
    indexBillTables();
    auto [date, series] = lastBill();
    if (date.empty() || rs::I_SPV.text() != "0") date = xb::dateToDtos(xb::today());
    while (askDate(date)) {
        xb::cls();
        dayList(date, series);
        xb::cls();
    }
    releaseBillClaims();
    emptyWork();
    xb::dbCloseAll();
    rs::F_GSTSYS.set(Value::str(savedGst));
}

namespace {

Value asprg1Proc(xb::Args&) {
    ASPRG1();
    return Value();
}

const xb::ProcDef kDriverProcDefs[] = {{"ASPRG1", asprg1Proc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kDriverProcs = kDriverProcDefs;

}  // namespace kx
