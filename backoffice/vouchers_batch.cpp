// Batch work on vouchers and stock vouchers.
#include "backoffice/vouchers_batch.h"

#include <algorithm>

#include "accounts/godown.h"
#include "accounts/stock.h"
#include "accounts/ventry.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "select/selection.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The claims of vouchers in the claim register (stock vouchers keep the kind of their entry).
constexpr std::string_view kVoucherClaim = "T";

const char* tableOf(bool stock) { return stock ? "GODOWN" : "trans"; }

// The first live row of the voucher key in its table (selected, standing on it); false when none.
bool onVoucher(bool stock, const std::string& key) {
    if (!xb::dbSelectArea(std::string_view(tableOf(stock)))) return false;
    SETORDER(stock ? "GVR" : "TVR");
    return xb::dbSeek(Value::str(key), 0) && !xb::deleted();
}

// "Removing voucher no.:" and its twin: series "-" number " Dtd:" date of the current row.
std::string voucherCaption(const char* text, const std::string& date) {
    return text + ftextTrim("VTYPE") + "-" + xb::alltrim(MAKESTR(xb::fieldGet("VNO"))) + " Dtd:" + DTFORMAT(date);
}

// The claim of this node on the voucher: "" when held here, else the refusal naming the holder.
std::string voucherClaimRefusal(bool stock, const std::string& key) {
    if (stock) return claimStockVoucher(key);
    const std::string holder = claimBill(key, kVoucherClaim);
    return holder.empty() ? std::string() : "Voucher is being modified/viewed at another node no. : " + holder;
}
void releaseVoucherClaims(bool stock) {
    if (stock)
        releaseStockVouchers();
    else
        releaseBillClaims(kVoucherClaim);
}

// A firm table opened again with every index it keeps, so that freeing its rows keeps them all.
void reopenWithIndexes(const char* alias, std::initializer_list<const char*> indexes) {
    areas::Keep keep;
    const std::string x = folders::xdi();
    int area = xb::areaOf(alias);
    if (area) {
        xb::dbSelectArea(area);
        xb::dbCloseArea();
    }
    xb::dbSelectArea(area);
    if (!xb::dbUseArea(true, x + "\\" + xb::lower(alias), alias, 1)) return;
    for (const char* ix : indexes) xb::dbSetIndex(x + "\\" + ix);
    xb::dbSetOrder(1);
}

}  // namespace

std::string removeVoucher(const std::string& keyArg) {
    areas::Keep keep;
    const std::string key = xb::padr(keyArg, 8);
    // Only the vouchers of voucher entry: a bill's postings go with its bill.
    if (key[0] != 'T' || !onVoucher(false, key)) return "Voucher not found";
    const std::string date = ftextTrim("TDE"), series = ftextTrim("VTYPE"), lock = ftext("O_FLG");
    if (std::string why = seriesRefusal(series); !why.empty()) return why;
    if (std::string why = voucherRefusal('D', date, lock); !why.empty()) return why;
    WARN(23, voucherCaption("Removing voucher no.:", date));
    cancelVoucher(key);
    return {};
}

std::string removeStockVoucher(const std::string& keyArg) {
    areas::Keep keep;
    const std::string key = xb::padr(keyArg, 8);
    if (!onVoucher(true, key)) return "Stock voucher not found";
    const std::string date = ftextTrim("GDE");
    if (std::string why = stockRightsRefusal(StockAction::Delete, date, ftextTrim("VTYPE")); !why.empty()) return why;
    WARN(23, voucherCaption("Removing stock voucher no.:", date));
    if (std::string why = cancellationRefusal(key); !why.empty()) return why;
    RGOD(key);
    return {};
}

BillBatchOutcome runVoucherBatch(bool stock, const std::vector<std::string>& keys) {
    BillBatchOutcome o;
    areas::Keep keep;
    ClaimRegisterHold claims;
    for (const std::string& k : keys) {
        const std::string key = xb::padr(k, 8);
        // Claimed first: the rows read after it are the ones no other node is removing.
        std::string why = voucherClaimRefusal(stock, key);
        if (why.empty()) why = stock ? removeStockVoucher(key) : removeVoucher(key);
        releaseVoucherClaims(stock);
        if (why.empty())
            ++o.done;
        else
            o.refused.emplace_back(xb::rtrim(key), why);
    }
    return o;
}

std::vector<std::string> voucherKeysOf(bool stock, const std::vector<uint32_t>& recs) {
    std::vector<std::string> keys;
    areas::Keep keep;
    if (!keep.select(tableOf(stock))) return keys;
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        const std::string key = ftext(stock ? "GVR" : "TVR");
        if (!xb::alltrim(key).empty()) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

namespace {

// The window of the vouchers (stock vouchers) from the start date under the selection memory's
// filter, then the removal of those picked. Esc before the batch changes nothing and resets the
// memory.
void removeInBulk(bool stock) {
    std::string from;
    if (!askBatchStart(from)) {
        VR00();
        return;
    }
    std::vector<std::string> keys;
    std::string filter;
    if (stock) {
        filter = "LEFT(GVR,1)==\"s\" .AND. GDE>=\"" + from + "\"";
        if (const FilterTexts f = buildStockFilter(); !f.header.empty()) addClause(filter, f.header);
    } else {
        filter = "LEFT(TVR,1)==\"T\" .AND. TDE>=\"" + from + "\"";
        if (const FilterTexts f = buildPostingFilter(); !f.header.empty()) addClause(filter, f.header);
    }
    BillBatchOutcome o;
    bool picked = false;
    if (stock) {
        StockTables tables;
        std::vector<uint32_t> recs;
        picked = pickBatchRecords(tableOf(true), "NN", filter, recs);
        if (picked) o = runVoucherBatch(true, voucherKeysOf(true, recs));
    } else {
        std::string why;
        if (!openSaleTables(&why)) {
            BWARN(23, "Unable to open " + why + rs::GM.text());
            xb::dbCloseAll();
            return;
        }
        // A voucher's reversal may free the pending-bill header it made: every key order follows.
        reopenWithIndexes("pbtemp", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"});
        std::vector<uint32_t> recs;
        picked = pickBatchRecords(tableOf(false), "ZZ", filter, recs);
        if (picked) o = runVoucherBatch(false, voucherKeysOf(false, recs));
    }
    xb::dbCloseAll();
    if (!picked) {
        VR00();
        return;
    }
    showBatchOutcome(o);
}

// A small menu of the rows; the number chosen, 0 on Esc.
int batchChoice(const std::vector<const char*>& rows) {
    xb::clearArea(3, 0, 22, 79);
    BOX(4, 14, 5 + int(rows.size()), 66);
    Value prompts = Value::array();
    int row = 5;
    for (const char* r : rows) prompts.a().items.push_back(Value::str(std::to_string(row++) + "|16|" + r + "|"));
    return MENUCH(prompts, 1, false);
}

}  // namespace

void EXVOUCH() {
    const std::string screen = xb::saveScreen();
    const int c = batchChoice({"A.Remove multiple vouchers", "B.Import Ledger."});
    if (c == 1)
        removeInBulk(false);
    else if (c == 2)
        callLater("VOU_IMP");
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

void EXSTOCK() {
    const std::string screen = xb::saveScreen();
    const int c = batchChoice({"A.Export stock vouchers", "B.Remove multiple stock vouchers", "C.Import stock vouchers",
                               "D.Export godown stock", "E.Import godown stock"});
    if (c == 2)
        removeInBulk(true);
    else if (c != 0)
        BWARN(23, "Option not supported to the version" + rs::GM.text());
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// EXVOUCH0 / DTPRG (voucher key) and EXSTOCK0 / DGPRG (voucher key): one voucher of the open set
// removed; true when it went.
Value removeOne(xb::Args& a, bool stock) { return Value::logic(runVoucherBatch(stock, {a.text(0)}).done == 1); }
Value dtprgProc(xb::Args& a) { return removeOne(a, false); }
Value dgprgProc(xb::Args& a) { return removeOne(a, true); }

const xb::ProcDef kVoucherBatchProcDefs[] = {
    {"EXVOUCH", xb::adapt<EXVOUCH>, xb::PROC_NOT_FROM_TEXT}, {"EXSTOCK", xb::adapt<EXSTOCK>, xb::PROC_NOT_FROM_TEXT},
    {"EXVOUCH0", dtprgProc, xb::PROC_NOT_FROM_TEXT},         {"DTPRG", dtprgProc, xb::PROC_NOT_FROM_TEXT},
    {"EXSTOCK0", dgprgProc, xb::PROC_NOT_FROM_TEXT},         {"DGPRG", dgprgProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kVoucherBatchProcs = kVoucherBatchProcDefs;

}  // namespace kx
