// A simple sales or purchase bill saved as the entries save it.
#include "sales/simplebill.h"

#include <cstdio>
#include <utility>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/driver.h"
#include "sales/header.h"
#include "sales/purchase.h"

namespace kx {

using xb::Value;

namespace {

// The keys a bill is worked under before its save takes the next free one.
constexpr const char* kSaleWork = "0000001";
constexpr const char* kPurchaseWork = "z000000";

void putLines(const SimpleBill& b, const char* work, double sign) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("tbill"));
    int n = 0;
    for (const SimpleBillLine& l : b.lines) {
        char ent[16];
        std::snprintf(ent, sizeof ent, "%03d", ++n);
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(work));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("BIC", Value::str(l.item));
        xb::fieldPut("BQY", Value::num(sign * l.qty, 3));
        xb::fieldPut("BPE", Value::num(l.rate, 2));
        xb::fieldPut("BGC", Value::str(l.goods));
        if (l.discount != 0) {
            xb::fieldPut("BSD", Value::num(l.discount, 2));
            xb::fieldPut("BSD1", Value::str("1"));
        }
    }
    xb::dbCommit();
}

// The sale header as a new credit bill starts it; the series' type (CH1 of its code-book row) as
// the header takes it: a return series ("1") takes its lines' quantities back in, negated as the
// line grid negates them.
std::string holdSale(const SimpleBill& b) {
    declareBillVariables(false);
    emptyBillWork();
    rs::SBBN.set(Value::str(kSaleWork));
    rs::FONCE.set(Value::num(0));
    rs::CCH.set(Value::str("s"));
    for (const auto& [name, value] : {std::pair{"XCW", "N"}, {"MBCE", "0"}, {"MBTE", "2"}, {"MEPMTFLAG", " "}})
        xb::assignMemvar(name, Value::str(value));
    const std::string type = seriesType(b.series);
    xb::assignMemvar("MBTI", Value::str(b.series));
    xb::assignMemvar("MSALER", Value::str(type));
    xb::assignMemvar("MBDE", Value::str(b.date));
    xb::assignMemvar("MBSC", Value::str(b.party));
    xb::assignMemvar("MDOCTYPE", Value::str(b.doctype));
    xb::assignMemvar("MBNK", Value::num(0));
    putLines(b, kSaleWork, type == "1" ? -1 : 1);
    OTHR1B(kSaleWork, "3");
    if (std::string why = recalculateBill("s", kSaleWork).refusal; !why.empty()) return why;
    return billRefusal(false);
}

// The purchase header as a new credit purchase starts it, with the supplier's place of supply and
// invoice; the figures worked out with the GST rows built from the lines.
std::string holdPurchase(const SimpleBill& b) {
    declareBillVariables(true);
    emptyBillWork();
    rs::XCW.set(Value::str("N"));
    rs::FONCE.set(Value::num(0));
    rs::SBBN.set(Value::str(kPurchaseWork));
    rs::MBDE.set(Value::str(b.date));
    rs::MVTYPE.set(Value::str(b.series));
    rs::MBTI.setPublic(Value::str(b.series));
    rs::MVNO.setPublic(Value::num(0));
    for (const char* v : {"MBCE", "MSTOCK", "MDOCTYPE", "MREVERSE", "MPURTYPE", "MSECTION7", "MVERIFIED"})
        xb::assignMemvar(v, Value::str("0"));
    xb::assignMemvar("MTDSINV", Value::str("1"));
    rs::MBTE.set(Value::str("2"));
    rs::MBSC.setPublic(Value::str(b.party));
    const SupplyPlace sp = supplyPlaceOf(b.party);
    xb::assignMemvar("MPSTATE", Value::str(sp.type == "1" ? sp.state : "0"));
    xb::assignMemvar("MSUPLTYPE", Value::str(sp.type));
    rs::MTDSHEAD.setPublic(Value::str(b.tdsHead));
    xb::assignMemvar("MBNK2", Value::str(b.invoiceSeries));
    xb::assignMemvar("MBNK", Value::num(b.invoiceNumber, 0));
    xb::assignMemvar("MBNK1", Value::str(b.date));
    xb::assignMemvar("MQ8", Value::str(b.date));
    putLines(b, kPurchaseWork, 1);
    std::string why;
    if (!workOutPurchase(true, why)) return why.empty() ? "No item entered" : why;
    return billRefusal(true);
}

}  // namespace

std::string holdSimpleBill(const SimpleBill& bill) {
    if (bill.lines.empty()) return "No item entered";
    return bill.purchase ? holdPurchase(bill) : holdSale(bill);
}

std::string saveHeldBill(bool purchase, std::string& why) {
    why.clear();
    if (!(purchase ? PNTBILL() : ETBILL())) {
        why = billRefusal(purchase);
        if (why.empty()) why = "Bill not saved";
        return {};
    }
    const std::string key = rs::SBBN.text();
    if (purchase) emptyBillWork();
    return key;
}

std::string saveSimpleBill(const SimpleBill& bill, std::string& why) {
    why = holdSimpleBill(bill);
    return why.empty() ? saveHeldBill(bill.purchase, why) : std::string();
}

std::string lastBillSeries(bool purchase) {
    areas::Keep keep;
    std::string series;
    if (keep.select(purchase ? "pbtemp" : "btemp")) {
        SETORDER("BBN");
        for (xb::dbGoBottom(); !xb::bof() && !xb::eof(); xb::dbSkip(-1)) {
            const std::string key = ftext("BBN");
            if (xb::deleted() || xb::alltrim(key).empty() || (purchase && key[0] != 'z')) continue;
            const std::string s = xb::alltrim(ftext(purchase ? "VTYPE" : "BTI"));
            // A sale goes on in the series of the last sale, not of a return.
            if (!purchase && seriesType(s) == "1") continue;
            series = s;
            break;
        }
    }
    return series.empty() ? "A" : series;
}

}  // namespace kx
