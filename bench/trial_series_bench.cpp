// The trial balance by series over 100,000 saved documents of the year on the demo firm, opened
// as kxeval --firm opens it on a LAN node: 60,000 sales bills of 5 lines and 4 bottom rows and 40,000 journal
// vouchers of 2 lines. "Seriewise" posts every chosen document again into a capture (target
// under 8 s).
//
// One bill is saved through the real saving; the others are its rows under their own keys and
// dates (the saving's own rate is bench/saving.cpp's figure), the vouchers are written as the
// voucher posting stores them. The indexes are built once after the rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/demo_firm.h"
#include "bench/sale_bill.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "reports/trial.h"
#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

constexpr int kBills = 60000;
constexpr int kVouchers = 40000;
const int32_t kYearStart = xb::dateEncode(2026, 4, 1);

int noDiskSync(int) { return 0; }
double gBillTotal = 0;  // the model bill's total

std::vector<Value> recordValues() {
    std::vector<Value> v;
    for (int i = 1; i <= xb::fieldCount(); ++i) v.push_back(xb::fieldGet(i));
    return v;
}

void appendValues(const std::vector<Value>& v) {
    xb::dbAppend();
    for (int i = 1; i <= int(v.size()); ++i) xb::fieldPut(i, v[size_t(i - 1)]);
}

// Appends rows to a table of the open set with its indexes set aside, then builds them again.
template <class Fill>
void bulk(const char* alias, Fill fill) {
    xb::dbSelectArea(std::string_view(alias));
    std::vector<std::pair<std::string, std::string>> orders;
    for (int i = 1; i <= xb::ordCount(); ++i) orders.emplace_back(xb::ordBagName(i), xb::indexKey(i));
    const int order = xb::indexOrd();
    xb::dbClearIndex();
    fill();
    xb::dbCommit();
    const std::string folder = xb::rtrim(kx::rs::XDI.text());
    for (const auto& [bag, expr] : orders)
        if (!xb::dbCreateIndex(folder + "\\" + bag, expr)) std::abort();
    xb::dbClearIndex();
    for (const auto& o : orders) xb::dbSetIndex(folder + "\\" + o.first);
    xb::dbSetOrder(order);
}

// A sales bill's key (7 digits, above the demo's own) and a voucher's ("T" + 7 digits).
std::string billKey(int n) {
    char k[16];
    std::snprintf(k, sizeof k, "%07d", 1000000 + n);
    return k;
}
std::string voucherKey(int n) {
    char k[16];
    std::snprintf(k, sizeof k, "T%07d", 5000000 + n);
    return k;
}

// The demo firm with the year's documents; false when it could not be made.
bool yearOfDocuments(std::string& why) {
    static int state = 0;  // 0 not tried, 1 made, 2 failed
    static std::string failure;
    if (state != 0) {
        why = failure;
        return state == 1;
    }
    state = 2;
    if (!kxbench::demoFirm(failure)) {
        why = failure;
        return false;
    }
    kx::rs::F_GSTSYS.set(Value::str("1"));
    if (!kx::openSaleTables(&failure) || !kx::openPurchaseTables(&failure)) {
        why = failure;
        return false;
    }
    const xb::dbf::SyncFsCall sync = xb::dbf::setSyncFsCall(noDiskSync);
    kxbench::fillBill(0);
    const bool saved = kx::ETBILL();
    xb::dbf::setSyncFsCall(sync);
    if (!saved) {
        why = failure = "the model bill was refused";
        return false;
    }
    // The model bill: the last header and its lines.
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbSetOrder(0);
    xb::dbGoBottom();
    const std::string model = kx::ftext("BBN");
    const std::vector<Value> head = recordValues();
    gBillTotal = kx::fnum("BTOT");
    const int bbn = xb::fieldPos("BBN"), bde = xb::fieldPos("BDE"), bnk = xb::fieldPos("BNK");
    std::vector<std::vector<Value>> lines;
    xb::dbSelectArea(std::string_view("bills"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("BBN") == model) lines.push_back(recordValues());
    const int lineKey = xb::fieldPos("BBN"), lineDate = xb::fieldPos("BDE");
    std::vector<std::vector<Value>> bottom;  // the bottom rows, keyed "s" + the bill's key
    xb::dbSelectArea(std::string_view("nara1"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("BBN") == "s" + model) bottom.push_back(recordValues());
    const int bottomKey = xb::fieldPos("BBN");
    auto dateOf = [](int n) { return xb::dateToDtos(kYearStart + n % 365); };
    bulk("btemp", [&] {
        for (int n = 2; n <= kBills; ++n) {
            std::vector<Value> h = head;
            h[size_t(bbn - 1)] = Value::str(billKey(n));
            h[size_t(bde - 1)] = Value::str(dateOf(n));
            if (bnk > 0) h[size_t(bnk - 1)] = Value::num(n);
            appendValues(h);
        }
    });
    bulk("bills", [&] {
        for (int n = 2; n <= kBills; ++n)
            for (std::vector<Value> l : lines) {
                l[size_t(lineKey - 1)] = Value::str(billKey(n));
                if (lineDate > 0) l[size_t(lineDate - 1)] = Value::str(dateOf(n));
                appendValues(l);
            }
    });
    bulk("nara1", [&] {
        for (int n = 2; n <= kBills; ++n)
            for (std::vector<Value> b : bottom) {
                b[size_t(bottomKey - 1)] = Value::str("s" + billKey(n));
                appendValues(b);
            }
    });
    bulk("trans", [&] {
        static const char* accounts[] = {"S0001", "A0001", "E0001", "C0001"};
        for (int n = 1; n <= kVouchers; ++n)
            for (int l = 0; l < 2; ++l) {
                const double amount = double(100 + n % 900) + 0.25;
                xb::dbAppend();
                xb::fieldPut("TVR", Value::str(voucherKey(n)));
                xb::fieldPut("ENT", Value::str(l ? "002" : "001"));
                xb::fieldPut("TDE", Value::str(dateOf(n)));
                xb::fieldPut("TCE", Value::str(accounts[(n + l) % 4]));
                xb::fieldPut("TAT", Value::num(l ? -amount : amount, 2));
                xb::fieldPut("TTE", Value::str("0"));
                xb::fieldPut("TTE1", Value::str("0"));
                xb::fieldPut("VTYPE", Value::str("J"));
                xb::fieldPut("VNO", Value::num(n));
                xb::fieldPut("DES", Value::str("BENCH"));
            }
    });
    xb::dbCommitAll();
    xb::dbUnlockAll();
    state = 1;
    why.clear();
    return true;
}

const char* kStart = "20260401";
const char* kEnd = "20270331";

void BM_TrialBalanceSeriewise(benchmark::State& st) {
    std::string why;
    if (!yearOfDocuments(why)) {
        st.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : st) {
        const kx::trial::MovementMap series = kx::trial::seriesMovements(kStart, kEnd, {"A", "", "J", ""});
        // Every copy of the bill debits its party, beside the demo's own documents and the vouchers.
        const auto party = series.find("S0001");
        if (party == series.end() || party->second.dr + party->second.drBefore < kBills * gBillTotal - 0.5)
            st.SkipWithError("the bills were not all replayed");
        kx::trial::Options o{kStart, kStart, kEnd, kx::trial::Sequence::GroupWise, kx::trial::Type::Detail};
        o.series = &series;
        o.anyList = true;
        const kx::trial::Result r = kx::trial::build(o);
        if (r.rows.empty()) st.SkipWithError("no rows");
        benchmark::DoNotOptimize(r.totals.closeDr);
    }
    st.counters["documents"] = kBills + kVouchers;
}
BENCHMARK(BM_TrialBalanceSeriewise)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
