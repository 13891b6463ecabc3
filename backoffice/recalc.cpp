// Recalculation of stored bills through the bill engine.
#include "backoffice/recalc.h"

#include <optional>

#include "accounts/lots.h"
#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/purreload.h"
#include "billing/reload.h"
#include "billing/roundoff.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "sales/driver.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales/purchase.h"

namespace kx {

using xb::Value;

namespace {

// The series' stock option of a purchase series (code-book kind "j", VN1 "1": no stock).
std::string purchaseSeriesStock(const std::string& series) {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return "0";
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("j" + series), 0)) return "0";
    return ftextTrim("VN1") == "1" ? "1" : "0";
}

// Edition "K": lines whose EVST is "1" are left out of the save.
void dropSkippedLines() {
    areas::Keep keep;
    if (!keep.select("tbill")) return;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("EVST") == "1") xb::dbDelete();
    xb::dbCommit();
}

// Edition "K" loads no lot or packing rows.
void dropLotRows() {
    areas::Keep keep;
    if (keep.select("tpacking")) xb::dbZap();
}

std::string recalcSale(const RecalcRequest& r) {
    const uint32_t rec = xb::recNo();
    const std::string key = ftext("BBN");
    const double stored = fnum("BTOT");
    const std::string series = r.series.empty() ? ftextTrim("BTI") : r.series;
    if (!r.series.empty())
        if (std::string why = billNumberRefusal(r.series, fnum("BNK"), key); !why.empty())
            return xb::alltrim(why) + " in series " + r.series;
    declareBillVariables(false);
    // The series' kind, as the header takes it with the series: a consignment series posts its
    // voucher again, a transfer series stays unrounded (a workshop's reload sets its own).
    rs::MSALER.setPublic(Value::str(seriesType(series)));
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    MODBILL();
    // The spot payment is received again in the account it was received in.
    rs::EPMT_AC.setPublic(rs::MEPMTCODE.value());
    const bool k = editionKEngine();
    if (k) dropLotRows();
    if (r.heads) HDCHANGE(false);
    if (!r.series.empty()) rs::MBTI.set(Value::str(r.series));
    rs::CCH.setPublic(Value::str("s"));
    const std::string work = xb::padr(rs::SBBN.text(), 7);
    std::string why;
    {
        BillLookups lookups;  // the masters read once for the working out
        // The line amounts are worked out at the start of each pass (ECALC1, by the same rule as
        // BILLCALC): the tax heads read none of them.
        OTHR1B(work, "3", true);
        // Twice where the rows worked out the first time feed the lines they are included in (each
        // pass works the lines out again first); once where a second pass could change nothing.
        why = recalculateBill("s", work).refusal;
        if (rowsFeedLines("s", work)) why = recalculateBill("s", work).refusal;
    }
    if (k) dropSkippedLines();
    // Checked before anything is erased: the lots the saved copy draws on count as given back.
    if (why.empty()) why = billRefusal(false, true);
    if (!why.empty()) {
        emptyBillWork();
        return why;
    }
    LotTableLock lots;  // the lots the bill draws on are freed and taken back as one hold
    std::optional<KEngineRun> engine;
    if (k) engine.emplace();
    // The reversal's postings are written with the save's, while the bill still carries its save
    // mark: a row of the totals the bill moves by the same figures as before is left as it was.
    PostingCarry carry;
    ERBILL(false);
    carry.handOver();
    const bool saved = ETBILL(r.roundOff ? std::optional<double>(stored) : std::nullopt);
    carry.finish();
    if (!r.leaveWork) emptyBillWork();
    return saved ? std::string() : std::string("Bill could not be saved again");
}

std::string recalcPurchase(const RecalcRequest& r) {
    const uint32_t rec = xb::recNo();
    const std::string key = ftext("BBN");
    const double stored = fnum("BTOT");
    if (!r.series.empty())
        if (std::string why = purchaseNumberRefusal(r.series, fnum("VNO"), key); !why.empty())
            return xb::alltrim(why) + " in series " + r.series;
    declareBillVariables(true);
    emptyBillWork();
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTo(rec);
    PURADD();
    const bool k = editionKEngine();
    if (k) dropLotRows();
    if (r.heads) HDCHANGE(true);
    if (!r.series.empty()) {
        const std::string stock = purchaseSeriesStock(r.series);
        rs::MVTYPE.setPublic(Value::str(r.series));
        rs::MSTOCK.setPublic(Value::str(stock));
        areas::Keep keep;
        if (keep.select("tbill")) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) xb::fieldPut("STOCK", Value::str(stock));
            xb::dbCommit();
        }
    }
    std::string why;
    {
        BillLookups lookups;  // the masters read once for the working out
        BILLCALC();
        if (!workOutPurchase(true, why) && why.empty()) why = "No item entered";
    }
    if (k) dropSkippedLines();
    if (why.empty()) why = billRefusal(true);
    if (!why.empty()) {
        emptyBillWork();
        return why;
    }
    LotTableLock lots;
    std::optional<KEngineRun> engine;
    if (k) engine.emplace();
    PNRBILL(false);
    const bool saved = PNTBILL(r.roundOff ? std::optional<double>(stored) : std::nullopt);
    if (!r.leaveWork) emptyBillWork();
    return saved ? std::string() : std::string("Bill could not be saved again");
}

}  // namespace

void HDCHANGE(bool purchase) {
    const std::string party = rs::MBSC.text();
    std::vector<std::pair<uint32_t, std::string>> lines;  // record, item
    {
        areas::Keep keep;
        if (!keep.select("tbill")) return;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) lines.emplace_back(xb::recNo(), ftextTrim("BIC"));
    }
    for (const auto& [rec, item] : lines) {
        if (item.empty()) continue;
        const std::string head = purchase ? purchaseGoodsHeadFor(item, party) : goodsHeadFor(item, party);
        if (xb::alltrim(head).empty()) continue;
        areas::Keep keep;
        keep.select("tbill");
        xb::dbGoTo(rec);
        xb::fieldPut("BGC", Value::str(head));
        xb::dbCommit();
    }
}

std::string recalculateStoredBill(const RecalcRequest& r) {
    areas::Keep keep;
    return r.purchase ? recalcPurchase(r) : recalcSale(r);
}

namespace {

// RECALC (bill key, difference option) and PURCALC: option "0" keeps the stored total.
Value recalcBy(xb::Args& a, bool purchase) {
    areas::Keep keep;
    if (!keep.select(purchase ? "pbtemp" : "btemp")) return Value::logic(false);
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(xb::padr(a.text(0), 7)), 0)) return Value::logic(false);
    RecalcRequest r;
    r.purchase = purchase;
    r.roundOff = xb::alltrim(a.text(1)) == "0";
    return Value::logic(recalculateStoredBill(r).empty());
}
Value recalcProc(xb::Args& a) { return recalcBy(a, false); }
Value purcalcProc(xb::Args& a) { return recalcBy(a, true); }
Value billcalcProc(xb::Args&) { return Value::num(BILLCALC(), 2); }
Value hdchangeProc(xb::Args& a) {
    HDCHANGE(xb::left(a.text(0), 1) == "z");
    return Value();
}
// The edition "K" names of the engine's steps.
Value modsaleProc(xb::Args&) {
    MODBILL();
    dropLotRows();
    return Value();
}
Value kcalc1Proc(xb::Args&) {
    ECALC1();
    return Value();
}
Value krbillProc(xb::Args& a) {
    ERBILL(a.logic(0));
    return Value();
}
Value ktbillProc(xb::Args&) {
    dropSkippedLines();
    KEngineRun engine;
    return Value::logic(ETBILL());
}
Value modpurProc(xb::Args&) {
    PURADD();
    dropLotRows();
    return Value();
}
Value pkcalc1Proc(xb::Args&) {
    PNCALC1();
    return Value();
}
Value pkrbillProc(xb::Args& a) {
    PNRBILL(a.logic(0, true));
    return Value();
}
Value pktbillProc(xb::Args&) {
    dropSkippedLines();
    KEngineRun engine;
    return Value::logic(PNTBILL());
}

// They write the books: stored text may not call them.
const xb::ProcDef kRecalcProcDefs[] = {
    {"RECALC", recalcProc, xb::PROC_NOT_FROM_TEXT},     {"PURCALC", purcalcProc, xb::PROC_NOT_FROM_TEXT},
    {"BILLCALC", billcalcProc, xb::PROC_NOT_FROM_TEXT}, {"HDCHANGE", hdchangeProc, xb::PROC_NOT_FROM_TEXT},
    {"MODSALE", modsaleProc, xb::PROC_NOT_FROM_TEXT},   {"KCALC1", kcalc1Proc, xb::PROC_NOT_FROM_TEXT},
    {"KRBILL", krbillProc, xb::PROC_NOT_FROM_TEXT},     {"KTBILL", ktbillProc, xb::PROC_NOT_FROM_TEXT},
    {"MODPUR", modpurProc, xb::PROC_NOT_FROM_TEXT},     {"PKCALC1", pkcalc1Proc, xb::PROC_NOT_FROM_TEXT},
    {"PKRBILL", pkrbillProc, xb::PROC_NOT_FROM_TEXT},   {"PKTBILL", pktbillProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kRecalcProcs = kRecalcProcDefs;

}  // namespace kx
