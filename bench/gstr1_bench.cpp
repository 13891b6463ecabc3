// GSTR-1 of a period of 100,000 bill lines (25,000 bills of 4 lines over B2B, B2CL, B2CS, CDNR and
// HSN): the work rows, the section files and the JSON document through the shipped template (target under 2 s on one
// core). The bills come as the return reads them from the tables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/jsontemplate.h"
#include "returns/gstr1files.h"
#include "returns/gstr1rows.h"

namespace {

// Builds 25,000 bills of 4 lines each, giving 100,000 lines. The section follows n % 4: n=1 is
// B2CL, 2 is B2CS, 3 is CDNR and 4 is B2B.
std::vector<kx::R1Bill> period() {
    std::vector<kx::R1Bill> bills;
    const char* sections[] = {"B2B", "B2CL", "B2CS", "CDNR"};
    const char* hsns[] = {"84713010", "84716060", "85285200", "07133100", "61091000"};
    for (int n = 1; n <= 25000; ++n) {
        kx::R1Bill b;
        char key[16];
        // The key is n padded to seven digits, for example n=42 gives "0000042".
        std::snprintf(key, sizeof key, "%07d", n);
        b.key = key;
        b.serial = n;
        b.number = "A " + std::to_string(n);
        b.series = "A";
        char date[16];
        // The day is 1 + n % 30, so it runs from 01 to 30. For example, n=30 gives "20240401".
        std::snprintf(date, sizeof date, "202404%02d", 1 + n % 30);
        b.date = date;
        const std::string section = sections[n % 4];
        b.sections = {section};
        b.docType = section == "CDNR" ? "1" : "0";
        b.partyCode = "P" + std::to_string(n % 700);
        b.partyType = section == "B2CL" ? "5" : section == "B2CS" ? "2" : "0";
        // Only party type "0", which means B2B and CDNR, counts as registered and gets a GSTIN. n
        // % 3 chooses between the two GSTINs.
        const bool registered = b.partyType == "0";
        b.gstin = registered ? (n % 3 ? "27AABCS1429B1ZU" : "29AAFCK5017M1Z7") : "";
        b.name = "PARTY " + std::to_string(n % 700);
        b.ca2 = "TOWN";
        // Only B2CL bills get pos "24". The rest match firm.homeState "27" set in Gstr1Period, and
        // the split at the next step follows this.
        b.pos = section == "B2CL" ? "24" : "27";
        b.posText = b.pos + "-STATE";
        for (int l = 0; l < 4; ++l) {
            kx::R1Line x;
            x.taxable = 1000 + 10 * l + n % 97;
            x.rate = l % 2 ? 18 : 5;
            // For example, n=1 (B2CL), l=0 gives taxable 1000+0+1 = 1001 at rate 5, so tax is
            // 50.05. Because pos is "24", all of it goes to igst.
            const double tax = x.taxable * x.rate / 100;
            if (b.pos == "27")
                x.cgst = x.sgst = tax / 2;
            else
                x.igst = tax;
            x.taxGroup = "0";
            x.hsn = hsns[(n + l) % 5];
            x.hsnText = "GOODS";
            x.uqc = "NOS";
            x.qty = 1 + l;
            // The header total is the sum of taxable plus tax over the bill's four lines.
            b.headerTotal += x.taxable + tax;
            b.lines.push_back(x);
        }
        bills.push_back(std::move(b));
    }
    return bills;
}

std::vector<kx::R1Cell> layout() {
    // One numeric and one text cell a section are enough to write every row.
    std::vector<kx::R1Cell> cells;
    // Each section from gstr1Sections gets one heading cell and two line cells.
    for (const std::string& s : kx::gstr1Sections()) {
        cells.push_back({s, "HEADE", 4, 1, 0, 0, 0, "S", "Title", false});
        cells.push_back({s, "DLINE", 5, 1, 1, 0, 0, "X", "", false});
        cells.push_back({s, "DLINE", 5, 2, 12, 13, 2, "N", "", false});
    }
    return cells;
}

void Gstr1Period(benchmark::State& state) {
    const std::vector<kx::R1Bill> bills = period();
    const std::vector<kx::R1Cell> cells = layout();
    // The template CSV is read from the source tree once, outside the timed loop.
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/jsondbf.csv", std::ios::binary);
    std::stringstream csv;
    csv << in.rdbuf();
    const std::vector<kx::JsonTemplateRow> tmpl = kx::jsonTemplateFromCsv(csv.str(), "GSTR1", "3");
    kx::R1Firm firm;
    firm.gstin = "27AAAPD1234D1ZK";
    firm.homeState = "27";
    size_t bytes = 0;
    for (auto _ : state) {
        // The rows are rebuilt on every iteration, so each pass repeats the whole return. All
        // bills are added and finish is called before any text is made.
        kx::Gstr1Rows rows(firm);
        for (const kx::R1Bill& b : bills) rows.add(b);
        rows.finish();
        for (const std::string& s : kx::gstr1Sections()) bytes += kx::sectionText(rows, cells, s, false).size();
        bytes += kx::billListText(rows).size();
        std::string refused;
        bytes += kx::gstr1Json(rows, tmpl, "042024", refused).size();
    }
    // The byte total keeps the generated texts from being optimised away.
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(Gstr1Period)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
