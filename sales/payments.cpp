// Spot-payment accounts, the cash received on a counter bill, a bill's accounting entries.
#include "sales/payments.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "billing/saving.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "sales/lines.h"
#include "ui/browse.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// An amount as text with two decimals and no surrounding spaces, as in warning messages.
std::string amountTextPayments(double n) { return xb::alltrim(MAKESTR(n, 12, 2)); }

// Writes the fields of the btemp row rec under its lock.
void putHeader(uint32_t rec, const std::vector<std::pair<const char*, Value>>& values) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    // The row is locked for every write and committed before the lock is dropped.
    RECLOCK();
    for (const auto& [f, v] : values) xb::fieldPut(f, v);
    xb::dbCommit();
    UN_LOCK();
}

// Asks value on row 23 after the prompt in the field mode; false after Esc.
bool askOnRow23(const std::string& prompt, Value& v, const char* mode) {
    xb::dispOutAt(23, 0, xb::padr(prompt, 50));
    GetsField f;
    f.row = 23;
    // The input starts one column after the prompt's text.
    f.col = int(prompt.size()) + 1;
    f.mode = mode;
    GETS(v, f);
    return !(f.esc || f.back);
}
bool askCode(const std::string& prompt, std::string& code) {
    // The code is padded to 5 places for the entry field. On Esc the caller's code is left
    // unchanged; otherwise it comes back trimmed and in upper case.
    Value v = Value::str(xb::padr(code, 5));
    if (!askOnRow23(prompt, v, "X")) return false;
    code = xb::upper(xb::alltrim(v.s()));
    return true;
}
bool askAmount(const std::string& prompt, double& amount) {
    Value v = Value::num(amount, 2);
    if (!askOnRow23(prompt, v, "'9999999999.99'")) return false;
    // An entry that does not come back as a number counts as 0.
    amount = v.isNum() ? v.n() : 0;
    return true;
}

}  // namespace

// The offered amount is the bill total. A shortfall or excess beyond half a paisa only warns: for
// a total of 100 and 150 received it shows "Cash refunded: 50.00". Only Esc returns false.
bool takeCash(const std::string& prompt, double total) {
    double received = total;
    if (!askAmount(prompt, received)) return false;
    if (received < total - 0.005)
        BWARN(23, "Insufficient cash received,Press any key to proceed");
    else if (received > total + 0.005)
        BWARN(23, "Cash refunded: " + amountTextPayments(received - total) + " ,Press any key to proceed");
    return true;
}

std::vector<std::string> spotPayAccounts() {
    // ACASH always heads the list. Other master codes join only when their first letter appears in
    // M_BS and their GP1 is "1", in MCE order; an empty M_BS leaves ACASH alone.
    std::vector<std::string> out = {"ACASH"};
    const std::string letters = xb::alltrim(rs::M_BS.text());
    areas::Keep keep;
    if (letters.empty() || !keep.select("master")) return out;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    SETORDER("MCE");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = ftextTrim("MCE");
        if (code.empty() || code == "ACASH" || letters.find(code[0]) == std::string::npos) continue;
        if (ftext("GP1") == "1") out.push_back(code);
    }
    // The master's order and record are put back so the caller's position survives the scan.
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return out;
}

std::string spotPayAccountRefusal(std::string_view code) {
    const std::string c = xb::upper(xb::alltrim(code));
    for (const std::string& a : spotPayAccounts())
        if (a == c) return {};
    // An empty result means the code is accepted; any code outside spotPayAccounts is refused.
    return " e-pmt code does not exist";
}

std::string storedSpotPayAccount(std::string_view key) {
    // The account stored for a bill is the narration text before its first comma, under "m" + the
    // bill key padded to 7.
    const std::string stored = readNarration("m" + xb::padr(key, 7), "000");
    return xb::alltrim(stored.substr(0, stored.find(',')));
}

bool cashReceived() {
    if (xb::eof()) return false;
    xb::dbSelectArea(std::string_view("btemp"));
    const uint32_t rec = xb::recNo();
    const std::string key = ftext("BBN"), status = ftext("BCS");
    const double total = fnum("BTOT");
    loadScreenOptions(ftext("BTI"));
    // A KOT (status "2") cannot be paid while screen option 64 of the bill's series is set.
    if (status == "2" && screenOption(64) != 0) {
        BWARN(23, "Convert KOT into bill before getting payments" + rs::GM.text());
        return false;
    }
    // A paid bill (status "0") is only set back to pending after a Y answer. That also needs the
    // Z_PRN right or user code "0".
    if (status == "0" && xb::upper(BWARN(23, "Cash already realised,Press <Y> to specify pending")) != "Y")
        return false;
    if (status == "0" && rs::Z_PRN.text() != "Y" && xb::alltrim(rs::MUCODE.text()) != "0") {
        BWARN(23, "Un-authorised handling" + rs::GM.text());
        return false;
    }
    // Another holder of the bill's claim blocks the change; every later exit releases the claim.
    if (const std::string holder = claimBill(key); !holder.empty()) {
        refuseClaimedBill(key, holder);
        return false;
    }
    bool changed = false;
    if (status == "0") {
        // Set back to unpaid: the spot payment goes.
        xb::DeferredSync sync;
        // Setting back to pending removes the spot payment and clears EPMTFLAG together with BCS.
        EPMTDEL(true, key);
        putHeader(rec, {{"BCS", Value::str("1")}, {"EPMTFLAG", Value::str(" ")}});
        changed = true;
    } else {
        std::string account = storedSpotPayAccount(key);
        if (account.empty()) account = "ACASH";
        // The account is asked again until a listed one is given; Esc leaves without changing the
        // bill.
        for (;;) {
            if (!askCode("Enter e-pmt account to be debited", account)) {
                releaseBillClaims();
                return false;
            }
            if (const std::string why = spotPayAccountRefusal(account); !why.empty()) {
                BWARN(23, why + rs::GM.text());
                continue;
            }
            break;
        }
        if (!takeCash("Cash/Amt received:", total)) {
            releaseBillClaims();
            return false;
        }
        {
            xb::DeferredSync sync;
            // The old spot payment is removed before the new one is added, so a bill never carries
            // two. btemp is re-selected on the bill's row before EPMTADD.
            EPMTDEL(true, key);
            putHeader(rec, {{"BCS", Value::str("0")},
                            {"TIME2", Value::str(xb::left(xb::timeText(), 5))},
                            {"EPMTFLAG", Value::str("1")}});
            xb::dbSelectArea(std::string_view("btemp"));
            xb::dbGoTo(rec);
            EPMTADD(account, "O");
        }
        changed = true;
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbGoTo(rec);
        // The print-flag offer appears only when PFLAG sorts below "A".
        if (ftext("PFLAG") < "A" && xb::upper(BWARN(23, "Make print flag YES for this  bilI,Press <Y>")) == "Y")
            putHeader(rec, {{"PFLAG", Value::str("A")}});
    }
    releaseBillClaims();
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    // True only when the bill's payment status was changed; btemp is left on the bill's row.
    return changed;
}

bool toggleDelivery() {
    if (xb::eof()) return false;
    xb::dbSelectArea(std::string_view("btemp"));
    const uint32_t rec = xb::recNo();
    const std::string key = ftext("BBN");
    const bool delivered = ftext("BCS") == "I";
    if (delivered && xb::upper(BWARN(23, "Goods already delivered,<U> to change undelivered")) != "U") return false;
    if (const std::string holder = claimBill(key); !holder.empty()) {
        refuseClaimedBill(key, holder);
        return false;
    }
    // Any status other than "I" becomes "I" (delivered), including paid or pending ones; "I" goes
    // back to "2".
    putHeader(rec, {{"BCS", Value::str(delivered ? "2" : "I")}});
    releaseBillClaims();
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    return true;
}

std::vector<BillPosting> billPostings(std::string_view keyArg) {
    std::vector<BillPosting> out;
    const std::string key = xb::padr(keyArg, 7);
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    const int headOrder = xb::indexOrd();
    SETORDER("BBN");
    const bool found = xb::dbSeek(Value::str(key), 0);
    // A cash bill (BCE "1") is debited to ACASH, otherwise to its party. A pending bill (BCE1 "1")
    // or an unknown key gives no entries.
    const std::string party = ftext("BCE") == "1" ? std::string("ACASH") : ftextTrim("BSC");
    const double total = fnum("BTOT");
    const bool pending = ftext("BCE1") == "1";
    xb::dbSetOrder(headOrder);
    if (!found || pending) return out;
    // Credits to the same account are merged and rounded to 2 places. A blank account or an amount
    // under 0.005 either way is dropped.
    auto credit = [&](const std::string& account, double amount) {
        const std::string a = xb::alltrim(account);
        if (a.empty() || std::fabs(amount) < 0.005) return;
        for (BillPosting& p : out)
            if (p.account == a) {
                p.credit = areas::round(p.credit + amount, 2);
                return;
            }
        out.push_back({a, areas::round(amount, 2), 0});
    };
    double credited = 0;
    {
        xb::dbSelectArea(std::string_view("bills"));
        const int order = xb::indexOrd();
        SETORDER("BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            credit(ftext("BGC"), fnum("BAT"));
            credit(ftext("BTC"), fnum("BAX"));
            credit(ftext("BTC1"), fnum("BAX1"));
            credited += fnum("BAT") + fnum("BAX") + fnum("BAX1");
        }
        xb::dbSetOrder(order);
    }
    {
        // Charge rows are keyed by the bill's book letter CCH ("s" when empty) followed by the
        // bill key.
        const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
        const std::string nkey = cch + key;
        xb::dbSelectArea(std::string_view("nara1"));
        const int order = xb::indexOrd();
        SETORDER("BBN+BDC");
        for (xb::dbSeek(Value::str(nkey), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip()) {
            const std::string bdc = ftext("BDC"), boa = ftext("BOA");
            if (bdc.size() < 2 || bdc[0] != '3') continue;
            // Only charge rows of group '3' whose BOA has '0' at position 11 and whose CHARGX is
            // not "1" are credited. A settled head goes to its own account, any other to TZ001.
            if (!(boa.size() > 10 && boa[10] == '0' && ftext("CHARGX") != "1")) continue;
            const ChargeHead h = readChargeHead(bdc[0], bdc[1]);
            const double amount = fnum("BNET");
            credit(h.settled ? h.account : std::string("TZ001"), amount);
            credited += amount;
        }
        xb::dbSetOrder(order);
    }
    // What the lines and rows leave of the total is the round-off.
    credit("EZ100", total - areas::round(credited, 2));
    // The party's debit of the whole total balances the credits, so postingsDifference normally
    // comes out 0.
    if (std::fabs(total) >= 0.005) out.push_back({party, 0, areas::round(total, 2)});
    return out;
}

double postingsDifference(const std::vector<BillPosting>& p) {
    double d = 0;
    for (const BillPosting& x : p) d += x.debit - x.credit;
    return areas::round(d, 2);
}

namespace {

// The work table of the entries shown: account, credit and debit.
bool fillPostingsTable(const std::vector<BillPosting>& postings) {
    // temp1a is rebuilt on each call: closed if open, created afresh in the year folder, with BAT
    // holding credits and BAX debits.
    const std::string file = folders::ydi() + "\\temp1a";
    if (const int open = xb::areaOf("temp1a")) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::vector<xb::FieldDef> fields = {{"BGC", 'C', 5, 0}, {"BAT", 'N', 13, 2}, {"BAX", 'N', 13, 2}};
    if (!xb::dbCreate(file, fields)) return false;
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(false, file, "temp1a", 0) || !xb::used()) return false;
    for (const BillPosting& p : postings) {
        xb::dbAppend();
        xb::fieldPut("BGC", Value::str(p.account));
        xb::fieldPut("BAT", Value::num(p.credit, 2));
        xb::fieldPut("BAX", Value::num(p.debit, 2));
    }
    xb::dbCommit();
    return true;
}

std::string accountName(const std::string& code) {
    areas::Keep keep;
    if (!keep.select("master")) return code;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    SETORDER("MCE");
    std::string name = code;
    // A found account shows as "code-name"; an unknown code shows alone.
    if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) name = code + "-" + ftextRtrim("MNE");
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return name;
}

ViewLine postingLine() {
    ViewLine l;
    const double cr = viewFieldNum("BAT"), dr = viewFieldNum("BAX");
    // Text starts at columns 0, 51 and 65, and a zero amount leaves its column blank.
    l.text = DVIEW2({{0, accountName(viewFieldTrim("BGC"))},
                     {51, cr != 0 ? MAKESTR(cr, 12, 2) : std::string()},
                     {65, dr != 0 ? MAKESTR(dr, 12, 2) : std::string()}},
                    &l.seps);
    return l;
}

constexpr std::array<ViewHead, 8> kPostingHeads = {
    {{0, "Accounts particulars"}, {52, " Credit Amt."}, {65, "Debit Amount"}}};

}  // namespace

void registerPostingsView() {
    // Built once. It copies the flags and totals of a view code "\xCE" already registered
    // elsewhere, if there is one.
    static const ViewCode row = [] {
        ViewCode v{.codes = "\xCE", .line = postingLine, .heads = kPostingHeads, .source = "temp1a"};
        if (const ViewCode* kit = findViewCode("\xCE"); kit && kit != &row) {
            v.flags = kit->flags;
            v.totals = kit->totals;
        }
        return v;
    }();
    registerViewCodes(ViewCodeTable(&row, 1));
}

void VIEWVOU(std::string_view key) {
    const std::vector<BillPosting> postings = billPostings(key);
    areas::Keep keep;
    if (!fillPostingsTable(postings)) {
        BWARN(23, "Unable to open temp1a" + rs::GM.text());
        return;
    }
    double cr = 0, dr = 0;
    for (const BillPosting& p : postings) {
        cr += p.credit;
        dr += p.debit;
    }
    // CTOT and DTOT hold the column totals as public variables for the viewer's totals.
    xb::Var{"CTOT"}.setPublic(Value::num(areas::round(cr, 2), 2));
    xb::Var{"DTOT"}.setPublic(Value::num(areas::round(dr, 2), 2));
    xb::dbSelectArea(std::string_view("temp1a"));
    xb::dbGoTop();
    ViewCall c;
    c.fl = "\xCE";
    c.mes1 = "Observe accounting entries of bill Diff:" + amountTextPayments(postingsDifference(postings));
    c.mes2 = "";
    VIEW(c);
    // temp1a is closed after viewing, so every call starts from a fresh table.
    xb::dbSelectArea(std::string_view("temp1a"));
    xb::dbCloseArea();
}

namespace {

Value viewvouProc(xb::Args& a) {
    VIEWVOU(a.text(0));
    return Value();
}

const xb::ProcDef kPaymentsProcDefs[] = {{"VIEWVOU", viewvouProc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kPaymentsProcs = kPaymentsProcDefs;

}  // namespace kx
