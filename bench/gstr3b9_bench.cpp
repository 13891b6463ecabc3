// GSTR-3B and GSTR-9 of a period of 100,000 bill lines (25,000 sale and purchase bills of 4 lines,
// some of them notes): the rows, the sheet and the JSON document read back from it (GSTR-3B), the
// lines of the twelve tables and their files (GSTR-9), each under 2 s on one core. The bills come
// as the returns read them from the tables; the layout is the shipped one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "returns/gstr3b.h"
#include "returns/gstr3bjson.h"
#include "returns/gstr9.h"
#include "tests/unit/returns/r1_fixture.h"

namespace {

std::vector<kx::RcBill> period() {
    std::vector<kx::RcBill> bills;
    const char* types[] = {"0", "1", "2", "5", "3", "A"};
    const char* hsns[] = {"84713010", "84716060", "85285200", "07133100", "61091000"};
    for (int n = 1; n <= 25000; ++n) {
        kx::RcBill b;
        b.purchase = n % 2 == 0;
        char key[16];
        std::snprintf(key, sizeof key, "%07d", n);
        b.key = key;
        char date[16];
        std::snprintf(date, sizeof date, "202404%02d", 1 + n % 30);
        b.date = date;
        b.docType = n % 17 == 0 ? "1" : "0";
        b.reverseCharge = b.purchase && n % 23 == 0;
        b.partyType = types[n % 6];
        b.gstinDate = "20170701";
        b.partyState = b.pos = n % 3 ? "27" : "24";
        for (int l = 0; l < 4; ++l) {
            kx::RcLine x;
            x.taxable = x.taxableWithSpread = 1000 + 10 * l + n % 97;
            x.rate = l % 2 ? 18 : 5;
            x.taxGroup = l == 3 && n % 5 == 0 ? "7" : b.pos == "27" ? "1" : "0";
            const double tax = x.taxGroup == "7" ? 0 : x.taxable * x.rate / 100;
            if (b.pos == "27")
                x.cgst = x.sgst = tax / 2;
            else
                x.igst = tax;
            x.goodsGroup = "1";
            x.pbase = "0";
            x.hsn = hsns[(n + l) % 5];
            x.uqc = "NOS";
            x.qty = 1 + l;
            b.headerTotal += x.taxable + tax;
            b.lines.push_back(x);
        }
        bills.push_back(std::move(b));
    }
    return bills;
}

void Gstr3bPeriod(benchmark::State& state) {
    const std::vector<kx::RcBill> bills = period();
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GST3B");
    kx::RcFirm firm;
    firm.gstin = "27AAAPD1234D1ZK";
    firm.homeState = "27";
    size_t bytes = 0;
    for (auto _ : state) {
        kx::Gstr3bRows rows(firm, "20240430");
        for (const kx::RcBill& b : bills) rows.add(b);
        rows.finish();
        const std::string sheet = kx::rowCodedSheet(rows.rows(), layout, "MAIN", kx::gstr3bOrder());
        bytes += sheet.size() + kx::gstr3bJson(sheet, layout, firm.gstin, "042024").size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(Gstr3bPeriod)->Unit(benchmark::kMillisecond)->Iterations(3);

void Gstr9Period(benchmark::State& state) {
    const std::vector<kx::RcBill> bills = period();
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GSTR9");
    size_t bytes = 0;
    for (auto _ : state) {
        kx::Gstr9Rows rows(layout, 8);
        for (const kx::RcBill& b : bills) rows.add(b);
        rows.finish();
        for (const std::string& t : kx::gstr9Tables()) bytes += kx::gstr9TableText(rows.rows(), layout, t).size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(Gstr9Period)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
