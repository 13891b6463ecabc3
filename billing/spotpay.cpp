// On-the-spot payment of a sales bill and voucher reversal.
#include "billing/spotpay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "billing/posting.h"
#include "billing/procs.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Value;

// How the text of a spot payment's voucher lines begins.
const std::string kSpotPaymentText = "Bill no. ";

// One voucher hook for the program, held in a function-local static: setVoucherHook replaces it
// and voucherHook reads it. Until it is set, post is empty and spotPaymentRefusal refuses every
// spot payment.
VoucherHook& hookSlot() {
    static VoucherHook h;
    return h;
}

}  // namespace

namespace {

// Makes the work buffer name in the work folder when it lacks it: a copy of the data root's
// template (the layout every node copies), else the settlement buffer in the layout of bpaid.
// Quiet: a buffer that cannot be made is told by the caller.
bool makeBuffer(const char* name, const std::string& file) {
    // A buffer file that already exists is used as it stands; its layout is not checked.
    if (xb::fileExists(file + ".dbf")) return true;
    // Errors from the copy or create below get the default answer instead of stopping the entry;
    // the existence check at the end reports the outcome.
    xb::ErrorBlockScope quiet([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    const std::string tpl = folders::zdi() + "\\" + name;
    if (xb::fileExists(tpl + ".dbf")) {
        xb::copyFiles(tpl + ".dbf", file + ".dbf");
        if (xb::fileExists(tpl + ".dbt")) xb::copyFiles(tpl + ".dbt", file + ".dbt");
    } else if (std::string_view(name) == "tbpaid" && xb::areaOf("bpaid") != 0) {
        // Keep restores the caller's area after bpaid is selected, so dbStruct reads bpaid's
        // fields for the new buffer.
        areas::Keep keep;
        xb::dbSelectArea(std::string_view("bpaid"));
        xb::dbCreate(file, xb::dbStruct());
    }
    return xb::fileExists(file + ".dbf");
}

}  // namespace

bool emptyBuffer(const char* name) {
    areas::Keep keep;
    // The buffer is opened only when no area holds its alias; an area that already holds it is
    // reused as it is.
    if (xb::areaOf(name) == 0) {
        const std::string file = folders::ydi() + "\\" + name;
        if (!makeBuffer(name, file)) return false;
        xb::ErrorBlockScope quiet([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
        // Area 0 lets the open take a free area.
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, file, name, 0) || !xb::used()) return false;
    }
    xb::dbSelectArea(std::string_view(name));
    xb::dbClearFilter();
    // A shared open always goes on to dbZap, even when the table is empty.
    if (!xb::isShared() && xb::lastRec() == 0) return true;  // nothing to cut: no rewrite, no index rebuild
    return xb::dbZap();
}

namespace {

// Appends a row to a work buffer; the caller commits the buffer once its rows are in.
void append(const char* alias, const std::vector<std::pair<const char*, Value>>& values) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    for (const auto& [f, v] : values) xb::fieldPut(f, v);
}

void commit(const char* alias) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view(alias));
    xb::dbCommit();
}

// A setting that is blank after trimming gives dflt; any other value is returned untrimmed.
std::string setting(const xb::Var& var, const std::string& dflt) {
    const std::string v = var.text();
    return xb::alltrim(v).empty() ? dflt : v;
}

// Parts of a text joined by ",".
std::vector<std::string> parts(const std::string& text) {
    // Starts with one empty part, so an empty text gives {""} and p[0] always exists; e.g.
    // "AC1,,S," gives "AC1", "", "S", "".
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

}  // namespace

void setVoucherHook(const VoucherHook& hook) { hookSlot() = hook; }
const VoucherHook& voucherHook() { return hookSlot(); }

// The bill's key (BBN), party (BSC), date (BDE), series (BTI) and total (BTOT) all come from the
// btemp row that is current on entry.
void EPMTADD(std::string_view accountArg, std::string_view xcw) {
    (void)xcw;              // the voucher always takes a fresh key: the reversal removed the old one
    xb::DeferredSync sync;  // one disk sync for the voucher, its settlement and its narration
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    const std::string key = ftext("BBN"), party = ftext("BSC"), date = ftextRtrim("BDE");
    const std::string billSeries = ftext("BTI");
    const double total = fnum("BTOT");
    const std::string bill = GETBILLNO(billSeries, Value::num(fnum("BNK")));
    // Padded to five characters; the same text seeks master on MCE and fills TCE.
    const std::string account = xb::padr(std::string(accountArg), 5);
    const std::string series = xb::padr(setting(rs::EPMT_VT, billSeries), 1);

    std::string tvr, number;
    // A spot payment that cannot be posted is never skipped: the entry asks spotPaymentRefusal
    // before it saves, and a buffer lost since is an error.
    if (total > 0) {
        if (const std::string why = spotPaymentRefusal(); !why.empty()) {
            xb::Error e;
            e.genCode = xb::EG_OPEN;
            e.description = why;
            e.operation = "EPMTADD";
            // The return covers a handler that resumes after the raise.
            xb::raise(e);
            return;
        }
        std::string name;
        {
            areas::Keep k2;
            xb::dbSelectArea(std::string_view("master"));
            SETORDER("MCE");
            // The name stays blank when master lacks the account, and the text then ends in "To
            // pay by ".
            if (xb::dbSeek(Value::str(account), 0)) name = ftextRtrim("MNE");
        }
        const std::string text = kSpotPaymentText + bill + " To pay by " + name;
        // TVR is left blank for the posting to fill. INVNO carries the bill key that
        // cancelVouchersNaming later matches against.
        auto row = [&](const char* ent, const std::string& tce, double tat) {
            append("trans2", {{"TVR", Value::str("")},
                              {"ENT", Value::str(ent)},
                              {"TCE", Value::str(tce)},
                              {"TAT", Value::num(tat, 2)},
                              {"TTE", Value::str("0")},
                              {"TDE", Value::str(date)},
                              {"DES", Value::str(text)},
                              {"VTYPE", Value::str(series)},
                              {"INVNO", Value::str(key)}});
        };
        // The two lines balance, e.g. total 150.00 gives 150.00 on the party and -150.00 on the
        // account; their sum of 0 leaves nothing on ACASH in postVoucherRows.
        row("001", party, total);
        row("002", account, -total);
        // The settlement row ties the voucher to the bill as BILLCODE "A" plus BBN, which RTRANS
        // later collects as "A"+key for refreshBill.
        append("tbpaid", {{"TVR", Value::str("")},
                          {"ENT", Value::str("001")},
                          {"BILLCODE", Value::str("A")},
                          {"BBN", Value::str(key)},
                          {"BTE", Value::str("0")},
                          {"TAT", Value::num(total, 2)},
                          {"BTE0", Value::str("0")}});
        // Both buffers are committed only after all their rows are in, before the posting reads
        // them.
        commit("trans2");
        commit("tbpaid");
        // The paying account is kept with the bill before the voucher moves it: a save stopped
        // inside the posting leaves the account it may have moved to the removal of the bill.
        writeNarration("m" + key, "000", xb::rtrim(account) + ",," + series + ",");
        // These run-state values are read by the posting. STVR is cleared and MVNO set to 0 so
        // that afterwards they hold only what the posting assigned.
        rs::XDT.set(Value::str(date));
        rs::MVTYPE.set(Value::str(series));
        rs::MTTE.set(Value::str("0"));
        rs::MVNO.set(Value::num(0));
        rs::STVR.set(Value::str(""));
        voucherHook().post("2");
        tvr = xb::rtrim(rs::STVR.text());
        // The number is taken only when MVNO is numeric, formatted 10 wide with no decimals and
        // trimmed.
        if (rs::MVNO.value().isNum()) number = xb::alltrim(xb::strNum(rs::MVNO.number(), 10, 0));
        // The buffers are emptied again so the next spot payment starts clean.
        emptyBuffer("trans2");
        emptyBuffer("tbpaid");
    }
    // Replaces the earlier narration; e.g. account "AC1  ", STVR "00000123", series "S", MVNO 45
    // give "AC1,00000123,S,45", whose second part EPMTDEL reverses.
    writeNarration("m" + key, "000", xb::rtrim(account) + "," + tvr + "," + series + "," + number);
}

std::string spotPaymentRefusal() {
    // The hook is checked first. Asking this question also opens and empties both buffers, and the
    // first one that fails is named.
    if (!voucherHook().post) return "Voucher posting is not available: the spot payment cannot be posted";
    for (const char* name : {"trans2", "tbpaid"})
        if (!emptyBuffer(name)) return "Unable to open " + folders::ydi() + "\\" + name + ".dbf";
    return {};
}

void EPMTDEL(bool cancel, std::string_view billKey) {
    (void)cancel;  // the spot payment of a reversed bill always goes
    xb::DeferredSync sync;
    const std::string key(billKey);
    const std::vector<std::string> p = parts(readNarration("m" + key, "000"));
    // The second comma part is the voucher key; a narration written before the posting keeps it
    // blank, so nothing is reversed.
    if (p.size() > 1 && !xb::alltrim(p[1]).empty()) RTRANS(xb::alltrim(p[1]), true);
    // The narration is removed whether or not a voucher was reversed.
    deleteNarration("m" + key, "000");
}

std::vector<std::string> removeBegunSpotPayment(std::string_view billKey, std::string_view party) {
    areas::Keep keep;
    xb::DeferredSync sync;
    const std::string key(billKey);
    std::vector<std::string> accounts{xb::padr(std::string(party), 5)};
    // The first part is the paying account, already written before the posting; duplicates of the
    // party are not removed.
    if (const std::vector<std::string> p = parts(readNarration("m" + key, "000")); !xb::alltrim(p[0]).empty())
        accounts.push_back(xb::padr(xb::alltrim(p[0]), 5));
    // The bill's consignment voucher names the bill too, under another text.
    cancelVouchersNaming(key, kSpotPaymentText);
    return accounts;
}

void cancelVouchersNaming(std::string_view billKey, std::string_view text) {
    areas::Keep keep;
    if (xb::areaOf("trans") == 0) return;
    // The lines naming the bill (voucher key and line), then those of them whose narration
    // begins with the text.
    std::vector<std::pair<std::string, std::string>> lines;
    xb::dbSelectArea(std::string_view("trans"));
    // A full scan in record order, because INVNO leads none of the orders set here.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string tvr = ftext("TVR");
        // Deleted rows, blank keys and rows freed to "00000000" are skipped.
        if (!xb::deleted() && !xb::alltrim(tvr).empty() && tvr != "00000000" && xb::rtrim(ftext("INVNO")) == billKey)
            lines.emplace_back(tvr, ftext("ENT"));
    }
    std::vector<std::string> vouchers;
    // Reversal waits until the scan is over, since RTRANS rewrites trans rows and moves its
    // pointer. Each voucher is reversed once even when several of its lines match.
    for (const auto& [tvr, ent] : lines)
        if (readNarration(tvr, ent).rfind(text, 0) == 0 &&
            std::find(vouchers.begin(), vouchers.end(), tvr) == vouchers.end())
            vouchers.push_back(tvr);
    for (const std::string& tvr : vouchers) RTRANS(tvr, true);
}

void postVoucherRows(const std::vector<uint32_t>& rows, bool back) {
    areas::Keep keep;
    if (xb::areaOf("trans") == 0) return;
    // "1" reverses and "0" posts forward; this flag is RP1's first argument.
    const char* reverse = back ? "1" : "0";
    PostingBatch batch;
    double sum = 0;
    std::string date;
    for (uint32_t r : rows) {
        xb::dbSelectArea(std::string_view("trans"));
        xb::dbGoTo(r);
        const std::string account = ftext("TCE"), kind = ftext("TTE");
        const double amount = fnum("TAT");
        date = ftextRtrim("TDE");
        sum += amount;
        RP1(reverse, "0", account, date, amount, 0, "A");
        // The voucher's own kind is posted too when it sorts above "0" and the account begins with
        // G or T.
        if (kind > "0" && (account[0] == 'G' || account[0] == 'T')) RP1(reverse, kind, account, date, amount, 0, "A");
    }
    // An unbalanced voucher posts its remainder on ACASH, dated with the last row's date. E.g. a
    // single row of 200 gives -200 on ACASH; 150 and -150 give nothing.
    if (!areas::countsAsZero(sum) && !date.empty()) RP1(reverse, "0", "ACASH", date, -sum, 0, "A");
    batch.post();
}

void RTRANS(std::string_view tvrArg, bool cancel) {
    areas::Keep keep;
    xb::DeferredSync sync;
    // Padded to eight characters to match TVR.
    const std::string tvr = xb::padr(std::string(tvrArg), 8);
    if (xb::alltrim(tvr).empty() || xb::areaOf("trans") == 0) return;
    std::vector<uint32_t> rows;
    xb::dbSelectArea(std::string_view("trans"));
    SETORDER("TVR");
    // The voucher's lines sit together under the TVR order, so the scan stops at the first other
    // key.
    for (xb::dbSeek(Value::str(tvr), 0); !xb::eof() && ftext("TVR") == tvr; xb::dbSkip()) rows.push_back(xb::recNo());
    postVoucherRows(rows, true);  // the postings go first, then the rows
    for (uint32_t r : rows) {
        xb::dbSelectArea(std::string_view("trans"));
        xb::dbGoTo(r);
        const std::string account = ftext("TCE"), ent = ftext("ENT"), link = ftext("TVR2");
        const double amount = fnum("TAT");
        bool costCentres = false;
        {
            areas::Keep k2;
            xb::dbSelectArea(std::string_view("master"));
            SETORDER("MCE");
            if (xb::dbSeek(Value::str(account), 0)) {
                costCentres = ftext("COSTC") == "1";
                RECLOCK();
                // The line's amount comes off the running balance, e.g. MCB 500.00 with TAT 150.00
                // leaves 350.00; the row is locked, committed and unlocked around the write.
                xb::fieldPut("MCB", Value::num(fnum("MCB") - amount, 2));
                xb::dbCommit();
                UN_LOCK();
            }
        }
        // Cost-centre rows are keyed "V", the last seven characters of the voucher key, then the
        // line number.
        if (costCentres) REVCOST("V" + tvr.substr(1, 7) + ent);
        // Without cancel the rows stay; only balances, totals and cost centres are undone.
        if (!cancel) continue;
        // A TVR2 beginning with A names a sales bill (btemp) and B a purchase bill (pbtemp); that
        // bill's row, found by the rest of the link, is freed.
        if (!link.empty() && (link[0] == 'A' || link[0] == 'B')) {
            areas::Keep k2;
            const char* alias = link[0] == 'A' ? "btemp" : "pbtemp";
            if (xb::areaOf(alias)) {
                xb::dbSelectArea(std::string_view(alias));
                SETORDER("BBN");
                if (xb::dbSeek(Value::str(link.substr(1, 7)), 0)) giveUpRow("BBN", "0000000");
            }
        }
        deleteNarration(tvr, ent);
        xb::dbSelectArea(std::string_view("trans"));
        xb::dbGoTo(r);
        giveUpRow("TVR", "00000000", "ENT");
    }

    std::vector<std::string> bills;
    if (xb::areaOf("bpaid")) {
        xb::dbSelectArea(std::string_view("bpaid"));
        SETORDER("TVR");
        // When the controlling order does not really begin with TVR, every row is scanned instead
        // of seeking.
        const bool keyed = xb::upper(xb::indexKey(0)).rfind("TVR", 0) == 0;
        std::vector<uint32_t> paid;
        if (keyed) {
            for (xb::dbSeek(Value::str(tvr), 0); !xb::eof() && ftext("TVR") == tvr; xb::dbSkip())
                paid.push_back(xb::recNo());
        } else {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (ftext("TVR") == tvr) paid.push_back(xb::recNo());
        }
        for (uint32_t r : paid) {
            xb::dbGoTo(r);
            const std::string b = ftext("BILLCODE") + ftext("BBN");
            // Each settled bill is listed once, as its BILLCODE followed by its BBN.
            if (std::find(bills.begin(), bills.end(), b) == bills.end()) bills.push_back(b);
            // Settlement rows are freed even without cancel.
            giveUpRow("TVR", "00000000", "ENT");
        }
    }
    // Settled bills are refreshed only on a cancellation and only when the hook supplies
    // refreshBill.
    if (cancel && voucherHook().refreshBill)
        for (const std::string& b : bills) voucherHook().refreshBill(b.substr(0, 1), b.substr(1));
}

namespace {

Value epmtaddProc(xb::Args& a) {
    // The account comes from the first argument and xcw from the fifth; the other arguments are
    // not read.
    EPMTADD(a.text(0), a.text(4));
    return Value();
}
Value epmtdelProc(xb::Args& a) {
    EPMTDEL(a.logic(0), a.text(1));
    return Value();
}
Value rtransProc(xb::Args& a) {
    RTRANS(a.text(0), a.logic(1));
    return Value();
}

// Vouchers written and reversed: stored text may not call them.
const xb::ProcDef kSpotPayProcDefs[] = {
    {"EPMTADD", epmtaddProc, xb::PROC_NOT_FROM_TEXT},
    {"EPMTDEL", epmtdelProc, xb::PROC_NOT_FROM_TEXT},
    {"RTRANS", rtransProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// Exports the three procedures for registration; all of them are marked as not callable from
// stored text.
const xb::ProcTable kSpotPayProcs = kSpotPayProcDefs;

}  // namespace kx
