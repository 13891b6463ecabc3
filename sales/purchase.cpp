// The purchase entry module: date, the day's list, change and delete, new purchases, the grid of
// lines, completion and save.
#include "sales/purchase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/lots.h"
#include "accounts/packing.h"
#include "billing/charges.h"
#include "billing/purreload.h"
#include "billing/saving.h"
#include "billing/search.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "sales/gridview.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "ui/browse.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The view code of the day's purchases.
constexpr const char* kListCode = "W";

std::string amountTextPurchase(double n) { return xb::alltrim(MAKESTR(n, 12, 2)); }

// The purchase rows a list shows: live "z" keys.
bool listedPurchase() {
    const std::string bbn = ftext("BBN");
    return !xb::deleted() && !bbn.empty() && bbn[0] == 'z';
}

bool onPurchase(const std::string& key) {
    xb::dbSelectArea(std::string_view("pbtemp"));
    SETORDER("BBN");
    return xb::dbSeek(Value::str(key), 0);
}

void unauthorisedPurchase(const std::string& why) { BWARN(23, why + rs::GM.text()); }

// --- the list's view code ---------------------------------------------------------------------------

std::string supplierName() {
    const std::string cashName = viewFieldTrim("CNAME");
    if (viewField("BCE") == "1" && !cashName.empty()) return cashName;
    const PartyFacts p = partyFacts(viewField("BSC"));
    return p.found ? p.name : viewField("BSC");
}

ViewLine purchaseRow() {
    ViewLine l;
    const std::string ours = viewFieldTrim("VTYPE") + "-" + xb::alltrim(MAKESTR(viewFieldNum("VNO"), 7, 0));
    std::string invoice = viewFieldTrim("BNK2");
    if (invoice == "%%") invoice.clear();
    invoice += (invoice.empty() ? "" : "-") + xb::alltrim(MAKESTR(viewFieldNum("BNK"), 10, 0));
    std::string pay = viewField("BCE1") == "1" ? "Challan" : viewField("BCE") == "1" ? "Cash" : "Credit";
    if (viewField("VERIFIED") == "1") pay = "<*>" + pay;  // verified against the portal's statement
    l.text = DVIEW2(
        {{0, ours}, {11, supplierName()}, {42, invoice}, {54, amountTextPurchase(viewFieldNum("BTOT"))}, {68, pay}},
        &l.seps);
    return l;
}

std::vector<std::string> purchaseListKeys() {
    return {"<F3>=Print", "<F4>=View", "<Dels>=Delete", "<TAB>=Search", "<F1>=Verify", "<ESC>=Exit"};
}

const ViewCode kCodes[] = {
    {.codes = kListCode,
     .line = purchaseRow,
     .heads = {{{0, "Entry No."}, {11, "Supplier"}, {42, "Invoice"}, {57, "Amount"}, {68, "Payment"}}},
     .source = "pbtemp",
     .keys = purchaseListKeys},
};

void registerListCode() {
    static const bool registered = (registerViewCodes(kCodes), true);
    (void)registered;
}

// --- new, change, delete -----------------------------------------------------------------------------

// The key proposed to a new purchase: "z" + the highest key's last six digits + 1 (the save takes
// the next free one under the table lock).
std::string nextKeyProposalPurchase() {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("pbtemp"));
    SETORDER("BBN");
    long last = 0;
    for (xb::dbGoBottom(); !xb::bof() && !xb::eof(); xb::dbSkip(-1))
        if (listedPurchase()) {
            last = std::atol(ftext("BBN").substr(1).c_str());
            break;
        }
    char key[24];
    std::snprintf(key, sizeof key, "z%06ld", (last + 1) % 1000000);
    return key;
}

// Releases the claim of the purchase in hand and this node's mark on it.
void releasePurchase(const std::string& key) {
    if (!key.empty()) {
        areas::Keep keep;
        if (onPurchase(key) && !xb::alltrim(ftext("LN_OPN")).empty() && !isSaveMark(ftext("LN_OPN")))
            markBillHeader(false);
    }
    releasePurchaseClaims();
}

// The rights and the claim of the current pbtemp row; false, with the refusal told, when it may
// not be taken.
bool claimForActionPurchase(bool del) {
    if (const std::string why = billActionRefusal(del); !why.empty()) {
        unauthorisedPurchase(why);
        return false;
    }
    const std::string key = ftext("BBN");
    if (const std::string holder = claimPurchase(key); !holder.empty()) {
        refuseClaimedBill(key, holder, kPurchaseClaim);
        return false;
    }
    return true;
}

// The grid of lines until the purchase is completed (true) or left (false: Esc answered "Y"
// empties the work tables).
bool gridPurchase(bool isNew) {
    for (;;) {
        const int count = gridFigures(rs::SBBN.text()).lines;
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbSetOrder(0);
        xb::dbGoTop();
        ViewCall c;
        c.fl = "5";
        // Row 23 names the key of the lines' manufacturer's details.
        c.mes1 = std::string(isNew ? "NEW PURCHASE " : "MODIFY PURCHASE ") + gridTitle(rs::SBBN.text()) +
                 "  <F8>=Maker's details";
        c.mes2 = "New Item";
        c.gch = count + 1;
        ADDKEYS(
            std::vector<int>{xb::K_F3, '-', xb::K_F4, '+', xb::K_DEL, xb::K_F6, '/', '#', '@', xb::K_F10, xb::K_F8});
        VIEW(c);
        if (c.prg == "E") {
            if (xb::upper(BWARN(23, "Press <Y> to exit without completion of invoice")) == "Y") {
                emptyBillWork();
                return false;
            }
            continue;
        }
        if (c.prg == "N") {
            purchaseLine(0);
            continue;
        }
        if (c.prg == "O") {
            const int key = static_cast<int>(rs::PROCKEY.number());
            switch (key) {
            case xb::K_DEL:
                if (xb::eof()) continue;
                if (const uint32_t r = xb::recNo(); soldOfLine(r) > 0) {
                    BWARN(23, "Some qty of lot has been sold" + rs::GM.text());
                } else if (xb::upper(BWARN(23, "Prees  <Y> to confirm deletion")) == "Y") {
                    dropLineRows(r);
                    xb::dbSelectArea(std::string_view("tbill"));
                    xb::dbGoTo(r);
                    xb::dbDelete();
                    xb::dbCommit();
                }
                continue;
            case xb::K_F6:
                callLater("COMMCH");
                continue;
            case '/':
                callLater("I_WIND");
                continue;
            case '#':
                callLater("FCHALLAN");
                continue;
            case '@':
                // Lines copied from sales bills.
                callLater("FCHALLAN", {Value::logic(false)});
                continue;
            case xb::K_F10:
                callLater("FCHALL01");
                continue;
            case xb::K_F8:
                // The manufacturer's details of the line.
                if (!xb::eof()) PUR2(xb::recNo());
                continue;
            default:
                break;
            }
            const bool all = key == xb::K_F4 || key == '+';
            if (!all && !linesFinishCheck()) continue;
            const std::string screen = xb::saveScreen();
            const bool done = completePurchase(all);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            if (done) return true;
            continue;
        }
        if (!xb::eof()) purchaseLine(xb::recNo());
    }
}

void newPurchase(const std::string& date, std::string& series) {
    if (const std::string why = newBillRefusal(date); !why.empty()) {
        unauthorisedPurchase(why);
        return;
    }
    declareBillVariables(true);
    emptyBillWork();
    rs::XCW.set(Value::str("N"));
    rs::FONCE.set(Value::num(0));
    rs::SBBN.set(Value::str(nextKeyProposalPurchase()));
    rs::MBDE.set(Value::str(date));
    rs::MVTYPE.set(Value::str(series.empty() ? std::string("A") : series));
    rs::MVNO.setPublic(Value::num(0));
    for (const char* v : {"MBCE", "MSTOCK", "MDOCTYPE", "MREVERSE", "MPURTYPE", "MSECTION7", "MVERIFIED"})
        xb::assignMemvar(v, Value::str("0"));
    xb::assignMemvar("MTDSINV", Value::str("1"));
    rs::MBTE.set(Value::str("2"));
    loadScreenOptions(rs::MVTYPE.text(), "jjp0");
    if (purchaseHeader() && gridPurchase(true)) {
        series = rs::MVTYPE.text();
        savePurchase();
    }
    emptyBillWork();
    releasePurchaseClaims();
}

void changePurchase() {
    const std::string key = ftext("BBN");
    if (!openPurchaseForChange()) return;
    if (purchaseHeader() && gridPurchase(false)) savePurchase();
    emptyBillWork();
    releasePurchase(key);
}

// F4: the lines of a purchase, read only; Enter on a line shows its lots (LOTDISP).
void viewLinesPurchase(const std::string& key) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("pbills"));
    SETORDER("BBN+ENT");
    if (!xb::dbSeek(Value::str(key), 0)) return;
    for (;;) {
        ViewCall c;
        c.fl = "5";
        c.mes1 = "Items of purchase";
        c.v2 = key;
        c.co = "BBN";
        VIEW(c);
        // Enter on a line shows its lots, with the supplier's and the manufacturer's figures.
        if (!c.prg.empty() || xb::eof()) return;
        LOTDISP();
    }
}

// F1: the GST verification mark of the current row.
void verify() {
    const std::string k =
        xb::upper(BWARN(23, "<0>=Not-Verified" + rs::V_1.text() + "<1>=Verified" + rs::V_1.text() + "<2>=GST-Differs"));
    if (k == "0" || k == "1" || k == "2") setVerified(k);
}

bool askDatePurchase(std::string& date) {
    Value d = Value::date(xb::dateFromDtos(date));
    const std::string what = xb::alltrim(rs::MFCODE.text()) == "b" ? "Loading" : "Billing";
    for (;;) {
        xb::dispOutAt(2, 0, "Enter " + what + " date");
        WARN(23, "Enter " + what + " date");
        GetsField f;
        f.row = 2;
        f.col = 20;
        f.mode = "d";
        GETS(d, f);
        if (f.esc || f.back) return false;
        const std::string typed = d.isDate() && d.j() != 0 ? xb::dateToDtos(d.j()) : std::string();
        if (const std::string why = billDateRefusal(typed); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            continue;
        }
        date = typed;
        return true;
    }
}

void dayListPurchase(const std::string& date, std::string& series) {
    for (;;) {
        xb::dbSelectArea(std::string_view("pbtemp"));
        SETORDER("BDE");
        xb::dbSetFilter("LEFT(BBN,1) = 'z'");
        int count = 0;
        for (xb::dbSeek(Value::str(date), 0); !xb::eof() && ftextTrim("BDE") == date; xb::dbSkip()) ++count;
        xb::dbSeek(Value::str(date), 0);
        constexpr int kPage = 16;
        if (count > kPage) xb::dbSkip(count - kPage);
        ViewCall c;
        c.fl = kListCode;
        c.mes1 = purchaseListTitle(date);
        c.mes2 = "New Entry";
        c.v2 = date;
        c.co = "BDE";
        c.gch = std::min(count, kPage) + 1;
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F3, xb::K_F4, xb::K_TAB, xb::K_F9, xb::K_F10, xb::K_F1, xb::K_F6,
                                 xb::K_F7, xb::K_F11});
        VIEW(c);
        xb::dbSelectArea(std::string_view("pbtemp"));
        xb::dbSetFilter("");
        if (c.prg == "E") return;
        if (c.prg == "N") {
            newPurchase(date, series);
            continue;
        }
        const bool onRow = !xb::eof() && listedPurchase();
        if (c.prg == "O") {
            switch (static_cast<int>(rs::PROCKEY.number())) {
            case xb::K_DEL:
                if (onRow) deletePurchase();
                break;
            case xb::K_F3:
                if (onRow) {
                    // The printing reads the bill SBBN of the purchase side.
                    const std::string side = rs::O_PRG.text();
                    rs::SBBN.set(Value::str(ftext("BBN")));
                    rs::O_PRG.set(Value::str("2"));
                    callLater("USPRG");
                    rs::O_PRG.set(Value::str(side));
                }
                break;
            case xb::K_F4:
                if (onRow) viewLinesPurchase(ftext("BBN"));
                break;
            case xb::K_TAB:
                // The purchase found is opened for change.
                if (ESEARCH() && listedPurchase()) changePurchase();
                break;
            case xb::K_F9:
                callLater("DPROFIT");
                break;
            case xb::K_F10:
                callLater("FINAL");
                break;
            case xb::K_F1:
                if (onRow) verify();
                break;
            case xb::K_F6:
                callLater("INVNO");
                break;
            case xb::K_F7:
                callLater("MRP5Y");
                break;
            case xb::K_F11:
                callLater("IPAYABLE");
                break;
            default:
                break;
            }
            continue;
        }
        if (onRow) {
            series = ftextTrim("VTYPE");
            changePurchase();
        }
    }
}

// The last purchase's date and series (the list's defaults).
std::pair<std::string, std::string> lastPurchase() {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("pbtemp"));
    SETORDER("BBN");
    for (xb::dbGoBottom(); !xb::bof() && !xb::eof(); xb::dbSkip(-1))
        if (listedPurchase()) return {ftextTrim("BDE"), ftextTrim("VTYPE")};
    return {};
}

}  // namespace

// --- public routines ------------------------------------------------------------------------------

std::string claimPurchase(std::string_view key) { return claimBill(key, kPurchaseClaim); }
void releasePurchaseClaims() {
    releaseBillClaims(kPurchaseClaim);
    // The sales bills copied into the purchase.
    releaseBillClaims();
}

double purchaseDayTotal(std::string_view date) {
    areas::Keep keep;
    if (!keep.select("pbtemp")) return 0;
    SETORDER("BDE");
    const std::string d(date);
    double total = 0;
    for (xb::dbSeek(Value::str(d), 0); !xb::eof() && ftextTrim("BDE") == d; xb::dbSkip())
        if (listedPurchase()) total += fnum("BTOT");
    return total;
}

std::string purchaseListTitle(std::string_view date) {
    return "Select Invoice for correction/rejection or add New:" + DTFORMAT(std::string(date)) +
           " Total:" + amountTextPurchase(purchaseDayTotal(date));
}

std::string soldLotRefusal() {
    const std::string key = ftext("BBN");
    std::vector<std::string> owners;
    {
        areas::Keep keep;
        if (!keep.select("pbills")) return {};
        SETORDER("BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
            owners.push_back("p" + key + ftext("ENT"));
    }
    areas::Keep keep;
    if (!keep.select("packing")) return {};
    SETORDER("ROEN");
    for (const std::string& owner : owners)
        for (xb::dbSeek(Value::str(owner), 0); !xb::eof() && ftextTrim("ROEN") == owner; xb::dbSkip())
            if (!xb::deleted() && ftext("ACT") == "R" && fnum("IBAL") < fnum("IQY"))
                return "Item " + ftextTrim("IIC") + " already sold ,cancellation dis-allowed";
    return {};
}

void setVerified(std::string_view mark) {
    RECLOCK();
    xb::fieldPut("VERIFIED", Value::str(std::string(mark)));
    xb::dbCommit();
    UN_LOCK();
}

bool openPurchaseForChange() {
    const uint32_t rec = xb::recNo();
    if (!claimForActionPurchase(false)) return false;
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTo(rec);
    markBillHeader(true);
    declareBillVariables(true);
    emptyBillWork();
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTo(rec);
    PURADD();
    loadScreenOptions(rs::MVTYPE.text(), "jjp0");
    WARN(23, "MODIFY PURCHASE ");
    return true;
}

bool deletePurchase() {
    const std::string key = ftext("BBN");
    const uint32_t rec = xb::recNo();
    if (!claimForActionPurchase(true)) return false;
    bool removed = false;
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTo(rec);
    std::string why = soldLotRefusal();
    if (why.empty() && xb::upper(BWARN(23, "Are you sure for cancellation? <Y/N>")) == "Y") {
        // The lots are checked again and the purchase reversed under one hold of the lot table's
        // lock: another node may have sold from them while the question waited, and none may
        // between the check and the reversal.
        LotTableLock lots;
        xb::dbSelectArea(std::string_view("pbtemp"));
        xb::dbGoTo(rec);
        why = soldLotRefusal();
        if (why.empty()) {
            xb::dbSelectArea(std::string_view("pbtemp"));
            xb::dbGoTo(rec);
            rs::SBBN.set(Value::str(key));
            rs::FONCE.set(Value::num(rec));
            PNRBILL(true);
            WRITETXT(rs::DATELOG.text(), Value::array({Value::str(auditLine("D"))}));
            removed = true;
        }
    }
    if (!why.empty()) BWARN(23, why + rs::GM.text());
    emptyBillWork();
    releasePurchase(removed ? std::string() : key);
    return removed;
}

bool workOutPurchase(bool all, std::string& why) {
    why.clear();
    bool any = false;
    {
        areas::Keep keep;
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof() && !any; xb::dbSkip()) any = !xb::deleted();
    }
    if (!any) return false;
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    rs::CCH.setPublic(Value::str("x"));
    ECALC1();
    if (all) {
        OTHR1B(key, "2");
        recalculateBill("x", key);
    } else {
        KOTHR1Y("x", key, "2");
    }
    ECALC1();
    why = recalculateBill("x", key).refusal;
    if (why.empty()) why = billFigureRefusal(true);
    if (!why.empty()) return false;
    PNCALC1();
    return true;
}

bool completePurchase(bool all) {
    std::string why;
    if (!workOutPurchase(all, why)) {
        if (!why.empty()) BWARN(23, why);  // back to the lines: the bill stays open, nothing is saved
        return false;
    }
    // The truck and weight, the further details and the tax forms; Esc on any goes back to the lines.
    return truckAndWeight() && PUR1() && OTHR2();
}

bool savePurchase() {
    // A bill whose figures cannot be stored is refused before the saved copy is reversed.
    if (const std::string why = billFigureRefusal(true); !why.empty()) {
        BWARN(23, why);
        return false;
    }
    // A purchase opened for change is saved only while this node still holds its claim.
    if (rs::XCW.text() == "O")
        if (const std::string why = claimLostRefusal(xb::padr(rs::SBBN.text(), 7), kPurchaseClaim); !why.empty()) {
            BWARN(23, why);
            return false;
        }
    WARN(23, "Please wait !");
    // The lot table's lock is held from the reversal of the saved copy to the end of the save: the
    // reversal frees the bill's lot rows and the save takes them back, and no other node may draw
    // on those lots, or take a freed row for a lot of its own, in between.
    LotTableLock lots;
    // Challans picked into the purchase are consumed with its save; a purchase the save would refuse
    // leaves them as they are.
    const bool consumes = purchaseTakesChallans();
    if (consumes) {
        if (const std::string why = billRefusal(true); !why.empty()) {
            BWARN(23, why);
            return false;
        }
    }
    if (rs::XCW.text() == "O") PNRBILL(false);
    if (consumes) consumePurchaseChallans();
    return PNTBILL();
}

void NPPRG1() {
    const std::string savedGst = rs::F_GSTSYS.text();
    std::string why;
    if (!openPurchaseTables(&why)) {
        BWARN(23, "Unable to open " + why + rs::GM.text());
        return;
    }
    indexBillTables();
    registerListCode();
    loadScreenOptions("A", "jjp0");
    auto [date, series] = lastPurchase();
    if (date.empty() || rs::I_SPV.text() != "0") date = xb::dateToDtos(xb::today());
    while (askDatePurchase(date)) {
        xb::cls();
        dayListPurchase(date, series);
        xb::cls();
    }
    releasePurchaseClaims();
    emptyBillWork();
    xb::dbCloseAll();
    rs::F_GSTSYS.set(Value::str(savedGst));
}

namespace {

Value npprg1Proc(xb::Args&) {
    NPPRG1();
    return Value();
}

Value ptaxpaidProc(xb::Args&) {
    PTAXPAID_();
    return Value();
}

const xb::ProcDef kPurchaseProcDefs[] = {{"NPPRG1", npprg1Proc, xb::PROC_NOT_FROM_TEXT},
                                         {"PTAXPAID_", ptaxpaidProc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kPurchaseProcs = kPurchaseProcDefs;

}  // namespace kx
