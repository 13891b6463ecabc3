// The bulk e-way bill file of the demo's bill of the 10th: its CSV line and its JSON document in
// the portal's bulk layout; a bill whose details are not complete makes no file; a party without
// a 15-character GSTIN is "URP".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/csv.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/workareas.h"
#include "print/einvoice_eway.h"
#include "returns/eway.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_sales.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
using Json = nlohmann::json;

// Reads the shipped data/jsondbf.csv whole and keeps its template rows for EWAY with the second
// key "0"; a missing file gives the parser an empty text.
std::vector<kx::JsonTemplateRow> shippedEwayTemplate() {
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/jsondbf.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return kx::jsonTemplateFromCsv(ss.str(), "EWAY", "0");
}

// Writes the document to a temp file named by process id and validates it with jsonschema against
// eway_schema.json; a zero exit status means valid. The file is removed whatever the outcome.
bool validates(const Json& doc) {
    const fs::path file = fs::temp_directory_path() / ("kx_eway_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << doc.dump();
    const std::string cmd =
        "/usr/bin/python3 -c \"import json,sys,jsonschema; "
        "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))\" " +
        std::string(KX_SOURCE_DIR) + "/tests/unit/returns/eway_schema.json " + file.string();
    const bool ok = std::system(cmd.c_str()) == 0;
    fs::remove(file);
    return ok;
}

// Only the bill of the 10th gets stored e-way details and its flag, so a run over the month yields
// that one bill.
class EwayFile : public kxtest::DemoSales {
protected:
    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        kx::storeEwayRow(tenth, {"0", "980", "SWIFT ROADLINES", "27AAKCS4455P1ZK", "LR1001", day(10), "MH12AB1234", "0",
                                 "0", "0", "", "29", "0.00", "0.00", "0"});
        ASSERT_TRUE(kx::setEwayFlag(tenth, true));
    }
};

TEST_F(EwayFile, TheBillOfTheTenth) {
    // The run over days 1 to 30 returns its rows, a bill count and a refusal text that is empty
    // when the run is accepted.
    const kx::EwayRows rows = kx::ewayRows(day(1), day(30), "0", 8);
    ASSERT_TRUE(rows.refusal.empty()) << rows.refusal;
    ASSERT_EQ(rows.bills, 1);
    // The CSV has a heading line and one line for the bill, of 47 fields, which are checked by
    // position.
    const std::vector<std::vector<std::string>> csv = kx::readCsvText(kx::ewayCsv(rows));
    ASSERT_EQ(csv.size(), 2u);
    const std::vector<std::string>& l = csv[1];
    ASSERT_EQ(l.size(), 47u);
    EXPECT_EQ(l[0], "Outward");
    EXPECT_EQ(l[1], "Supply");
    EXPECT_EQ(l[3], "A-2");
    EXPECT_EQ(l[15], "29AAFCK5017M1Z7");
    EXPECT_EQ(l[27], "19600.00");
    // Rates are joined with plus signs. Here 18 is the IGST rate, and 18% of 19600 is the 3528 in
    // field 31, giving the total 23128 in field 35, written without decimals.
    EXPECT_EQ(l[28], "0+0+18+0");
    EXPECT_EQ(l[31], "3528.00");
    EXPECT_EQ(l[35], "23128");
    EXPECT_EQ(l[36], "Road");
    EXPECT_EQ(l[37], "980");
    EXPECT_EQ(l[45], "1");

    const Json doc = Json::parse(kx::ewayJson(rows, shippedEwayTemplate()));
    ASSERT_EQ(doc["billLists"].size(), 1u) << doc.dump(2);
    const Json& b = doc["billLists"][0];
    EXPECT_EQ(b["fromGstin"], "27AAAPD1234D1ZK");
    // The firm issues the e-way bills unless a transporter was named.
    EXPECT_EQ(b["userGstin"], "27AAAPD1234D1ZK");
    // Passing the transporter's GSTIN makes it the userGstin in place of the firm's.
    EXPECT_EQ(Json::parse(kx::ewayJson(rows, shippedEwayTemplate(), "27AAKCS4455P1ZK"))["billLists"][0]["userGstin"],
              "27AAKCS4455P1ZK");
    EXPECT_EQ(b["toGstin"], "29AAFCK5017M1Z7");
    EXPECT_EQ(b["toStateCode"], 29);
    EXPECT_EQ(b["totalValue"], 19600);
    EXPECT_EQ(b["igstValue"], 3528);
    EXPECT_EQ(b["totInvValue"], 23128);
    EXPECT_EQ(b["transMode"], 1);
    EXPECT_EQ(b["transDistance"], 980);
    EXPECT_EQ(b["vehicleNo"], "MH12AB1234");
    ASSERT_EQ(b["itemList"].size(), 1u);
    const Json& item = b["itemList"][0];
    EXPECT_EQ(item["productName"], "LED MONITOR 24 INCH");
    EXPECT_EQ(item["hsnCode"], 85285200);
    EXPECT_EQ(item["quantity"], 2);
    EXPECT_EQ(item["qtyUnit"], "NOS");
    EXPECT_EQ(item["taxableAmount"], 19600);
    EXPECT_EQ(item["igstRate"], 18);
    // The names of the bulk layout, and a missing second address line as an empty text.
    EXPECT_EQ(b["transType"], 1);
    EXPECT_EQ(b["actualFromStateCode"], 27);
    EXPECT_EQ(b["actualToStateCode"], 29);
    EXPECT_EQ(b["TotNonAdvolVal"], 0);
    EXPECT_EQ(b["OthValue"], 0);
    EXPECT_EQ(b["fromAddr2"], "");
    // Only the bulk layout's names appear, none of the single-bill spellings.
    for (const char* single :
         {"transactionType", "actFromStateCode", "actToStateCode", "cessNonAdvolValue", "otherValue"})
        EXPECT_FALSE(b.contains(single)) << single;
    // No member may be null; the schema check then validates the whole document.
    for (const auto& [name, value] : b.items()) EXPECT_FALSE(value.is_null()) << name;
    EXPECT_TRUE(validates(doc)) << doc.dump(2);
}

// Shortening the buyer's GSTIN to 14 characters must turn it into URP in the CSV's buyer field 15,
// without refusing the run.
TEST_F(EwayFile, IncompleteDetailsMakeNoFileAndAnUnregisteredPartyIsUrp) {
    {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("customer"));
        ASSERT_TRUE(xb::dbSeek(Value::str("S0002"), 0));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("CDL", Value::str("29AAFCK5017M1Z"));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }
    const kx::EwayRows rows = kx::ewayRows(day(1), day(30), "0", 8);
    ASSERT_TRUE(rows.refusal.empty());
    EXPECT_EQ(kx::readCsvText(kx::ewayCsv(rows))[1][15], "URP");
    // With the stored row emptied and a narration of eight fields written for the bill, ewayRows
    // refuses the whole run with its message and returns no rows.
    kx::storeEwayRow(tenth, {});
    kx::writeNarration("n" + xb::rtrim(tenth), "000", "0|980|A|B|C|" + day(10) + "|MH12|0");
    const kx::EwayRows refused = kx::ewayRows(day(1), day(30), "0", 8);
    EXPECT_EQ(refused.refusal, "EWAY bill entries are not correctly defined, in sales plz check");
    EXPECT_EQ(refused.rows.size(), 0u);
}

}  // namespace
