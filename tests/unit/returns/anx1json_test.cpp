// The ANX-1 JSON document of the section files of a month: the form by the files found, one
// object a detail line keyed by the file's headings, numbers where the layout has numbers, and no
// document when a form's file is missing.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "r1_fixture.h"
#include "returns/anx1json.h"

namespace {

const std::string kB2cHead =
    "\"Place Of Supply\",\"Differential Rate\",\"Supply Covered by Section 7 of IGST Act\",\"Rate\","
    "\"Taxable Value\",\"Integrated Tax\",\"Central Tax\",\"State/UT Tax\",\"Cess\"";
const std::string kRevHead =
    "\"GSTIN of Supplier\",\"Supplier Name\",\"Place Of Supply\",\"HSN\",\"Rate\",\"Taxable Value\","
    "\"Integrated Tax\",\"Central Tax\",\"State/UT Tax\",\"Cess\",\"Supply Type\","
    "\"Supply Covered by Section 7 of IGST Act\"";

// Two B2C lines under the one heading line of a JSON run.
const std::string kB2c = kB2cHead +
                         "\r\n27-Maharashtra,,No ,18.00,252000.00,0.00,22680.00,22680.00,0.00"
                         "\r\n27-Maharashtra,,No ,5.00,5000.00,0.00,125.00,125.00,0.00";
// A reverse-charge line whose supplier's name holds a comma, under the four heading lines of a
// workbook run.
const std::string kRev = "\"Summary For REV (3H)\"\r\n\r\n\r\n" + kRevHead +
                         "\r\n27AABCS1429B1ZU,\"SHAH, SONS\",27-Maharashtra,8471,18.00,1000.00,0.00,90.00,90.00,0.00,"
                         "Intra-State,No ";

std::map<std::string, std::string> filesOf(const std::vector<std::string>& sections) {
    std::map<std::string, std::string> files;
    for (const std::string& s : sections) files[s] = s == "B2C" ? kB2c : s == "REV" ? kRev : std::string();
    return files;
}

TEST(Anx1Json, TheFormFollowsTheFilesFound) {
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("ANXR1");
    const std::vector<std::string> all = kx::anx1AllSections();
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool ok;
        const char* form;               // the document's "form"
        std::vector<std::string> keys;  // its section keys, in order
        const char* why;                // a part of the reason when not ok
    };
    const Case cases[] = {
        {"all ten: Normal",
         all,
         true,
         "NORML",
         {"b2c", "b2b", "exp", "sez", "de", "ecom", "rev", "imps", "impg", "imsez"},
         ""},
        {"B2C, B2B, REV: Sugam", {"B2C", "B2B", "REV"}, true, "SUGAM", {"b2c", "b2b", "rev"}, ""},
        {"B2C, REV: Sahaj", {"B2C", "REV"}, true, "SAHAJ", {"b2c", "rev"}, ""},
        {"Sugam's files and an export file: still Sugam",
         {"B2C", "B2B", "REV", "EXP"},
         true,
         "SUGAM",
         {"b2c", "b2b", "rev"},
         ""},
        {"REV missing", {"B2C", "B2B"}, false, "", {}, "missing section file REV"},
        {"no files", {}, false, "", {}, "no section files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kx::Anx1Json doc = kx::anx1Json(filesOf(c.files), layout, "27AAAPD1234D1ZK", "042026");
        ASSERT_EQ(doc.ok, c.ok) << doc.why;
        if (!c.ok) {
            EXPECT_NE(doc.why.find(c.why), std::string::npos) << doc.why;
            EXPECT_TRUE(doc.json.empty());
            continue;
        }
        const auto j = nlohmann::ordered_json::parse(doc.json);
        EXPECT_EQ(j["gstin"], "27AAAPD1234D1ZK");
        EXPECT_EQ(j["rtnprd"], "042026");
        EXPECT_EQ(j["form"], c.form);
        std::vector<std::string> keys;
        for (const auto& [k, v] : j.items())
            if (k != "gstin" && k != "rtnprd" && k != "form") keys.push_back(k);
        EXPECT_EQ(keys, c.keys);
        // An empty section file is an empty array.
        if (j.contains("b2b")) {
            EXPECT_EQ(j["b2b"], nlohmann::ordered_json::array());
        }
    }
}

TEST(Anx1Json, LinesKeyedByTheHeadingsWithNumbersWhereTheLayoutHasNumbers) {
    const kx::Anx1Json doc =
        kx::anx1Json(filesOf({"B2C", "REV"}), r1test::shippedLayout("ANXR1"), "27AAAPD1234D1ZK", "042026");
    ASSERT_TRUE(doc.ok) << doc.why;
    const auto j = nlohmann::json::parse(doc.json);
    ASSERT_EQ(j["b2c"].size(), 2u);
    EXPECT_EQ(j["b2c"][0]["Place Of Supply"], "27-Maharashtra");
    EXPECT_TRUE(j["b2c"][0]["Taxable Value"].is_number());
    EXPECT_DOUBLE_EQ(j["b2c"][0]["Taxable Value"].get<double>() + j["b2c"][1]["Taxable Value"].get<double>(), 257000.0);
    EXPECT_DOUBLE_EQ(j["b2c"][1]["Rate"].get<double>(), 5.0);
    // The heading line is found under the workbook's three lines above it; a quoted cell stays whole.
    ASSERT_EQ(j["rev"].size(), 1u);
    EXPECT_EQ(j["rev"][0]["Supplier Name"], "SHAH, SONS");
    EXPECT_EQ(j["rev"][0]["HSN"], "8471");
    EXPECT_DOUBLE_EQ(j["rev"][0]["Central Tax"].get<double>(), 90.0);
    EXPECT_EQ(j["rev"][0]["Supply Type"], "Intra-State");
}

// A name in the tables' code page comes out as UTF-8, as does one already in UTF-8.
TEST(Anx1Json, TextIsUtf8) {
    std::map<std::string, std::string> files = filesOf({"B2C", "REV"});
    files["REV"] = kRevHead +
                   "\r\nX,\"CAF\x82\",27,8471,18,1,0,0,0,0,Intra-State,No \r\nY,\"CAF\xc3\xa9\",27,8471,18,1,0,0,0,0,"
                   "Intra-State,No ";
    const kx::Anx1Json doc = kx::anx1Json(files, r1test::shippedLayout("ANXR1"), "G", "042026");
    ASSERT_TRUE(doc.ok) << doc.why;
    const auto j = nlohmann::json::parse(doc.json);
    EXPECT_EQ(j["rev"][0]["Supplier Name"], "CAF\xc3\xa9");
    EXPECT_EQ(j["rev"][1]["Supplier Name"], "CAF\xc3\xa9");
}

}  // namespace
