// GSTR-3B: the rows of the bills, the row-coded sheet and the portal's JSON document read back
// from the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/csv.h"
#include "r1_fixture.h"
#include "rc_fixture.h"
#include "returns/gstr3b.h"
#include "returns/gstr3bjson.h"
#include "returns/rowwriter.h"

namespace {

using rctest::firm;
using rctest::line;

// Builds a bill whose GSTIN date lies well before its bill date, so only a case that overrides
// gstinDate falls before registration. The party's state also becomes the place of supply, which
// is how the tests steer a bill within or across states. doc defaults to "0"; the cases pass "1",
// "2" or "5" to reach the rows that count minus or take distributed credit.
kx::RcBill bill(bool purchase, const char* party, const char* type, const char* state, std::vector<kx::RcLine> lines,
                const char* doc = "0") {
    kx::RcBill b;
    b.purchase = purchase;
    b.key = "0000001";
    b.date = "20260410";
    b.docType = doc;
    b.partyCode = party;
    b.partyType = type;
    b.partyState = state;
    b.pos = state;
    b.gstinDate = "20170701";
    b.lines = std::move(lines);
    return b;
}

// Looks up the row by code and key and reads its numeric cell at col through rctest::cell, so each
// assertion names a cell as code/key/column.
double num(const kx::RcRows& rows, const char* code, const std::string& key, int col) {
    return rctest::cell(rows.find(code, key), col);
}

// The demo's first month as the bills hold it: a sale to a registered party of the home state, an
// inter-state sale to a registered party, the sale to the unregistered party of Gujarat, the sale to
// the unregistered party of the home state, the credit note of the 25th saved with positive lines,
// and the two purchases.
kx::Gstr3bRows demoMonth() {
    // One accumulator takes every bill of the month through add; finish is called after the last
    // bill, and the rows are read from the finished copy that is returned.
    kx::Gstr3bRows g(firm(), "20260430");
    g.add(bill(false, "S0001", "0", "27", {line(43349.25, 0, 3901.43, 3901.43, "1")}));
    g.add(bill(false, "S0002", "1", "29", {line(19600, 3528)}));
    g.add(bill(false, "S0003", "5", "24", {line(252000, 45360)}));
    g.add(bill(false, "S0004", "2", "27", {line(5000, 0, 450, 450, "1")}));
    // The credit note is passed with doc "1" and positive lines; the rows subtract it, so 3.1(a)
    // taxable value is 43349.25 + 19600 + 252000 + 5000 - 42000 = 277949.25.
    g.add(bill(false, "S0001", "0", "27", {line(42000, 0, 3780, 3780, "1")}, "1"));
    g.add(bill(true, "C0001", "0", "27", {line(3100, 0, 279, 279, "1")}));
    g.add(bill(true, "C0002", "1", "33", {line(16400, 2952)}));
    g.finish();
    return g;
}

// The other figures trace the same way: IGST 3528 + 45360 = 48888, and CGST and SGST 3901.43 + 450
// - 3780 = 571.43. HDR16 keeps only the Gujarat sale, keyed "2418.00" from state "24" and rate
// "18.00". The two purchases give credit of IGST 2952 and CGST and SGST 279 each.
TEST(Gstr3bRows, DemoMonthHandChecked) {
    const kx::Gstr3bRows g = demoMonth();
    const kx::RcRows& r = g.rows();
    struct Cell {
        const char* code;
        std::string key;
        int col;
        double want;
    };
    // HDR40 to HDR42 set each tax due in 3.1(a) against the purchases' credit: IGST 48888 against
    // 2952, and CGST and SGST 571.43 against 279. Each credit sits in a column of its own.
    const Cell cells[] = {
        {"HDR09", "18.00", 3, 18},       {"HDR09", "18.00", 4, 277949.25},
        {"HDR09", "18.00", 5, 48888},    {"HDR09", "18.00", 6, 571.43},
        {"HDR09", "18.00", 7, 571.43},   {"HDR16", "2418.00", 4, 18},
        {"HDR16", "2418.00", 5, 252000}, {"HDR16", "2418.00", 6, 45360},
        {"HDR20", "", 3, 2952},          {"HDR20", "", 4, 279},
        {"HDR20", "", 5, 279},           {"HDR25", "A1", 3, 2952},
        {"HDR25", "A1", 4, 279},         {"HDR25", "A1", 5, 279},
        {"HDR40", "", 3, 48888},         {"HDR40", "", 4, 2952},
        {"HDR41", "", 3, 571.43},        {"HDR41", "", 5, 279},
        {"HDR42", "", 3, 571.43},        {"HDR42", "", 6, 279},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.key + "/" + std::to_string(c.col));
        EXPECT_DOUBLE_EQ(num(r, c.code, c.key, c.col), c.want);
    }
    // S0004 is unregistered, but within the state, so the one HDR16 row belongs to S0003.
    EXPECT_EQ(r.of("HDR16").size(), 1u);  // S0004 is in the home state
    // With no reverse-charge, untaxed-purchase, composition or UIN bills in the month, these codes
    // get no rows at all rather than zero rows.
    for (const char* none : {"HDR12", "HDR35", "HDR36", "HDR60", "HDR61"}) EXPECT_TRUE(r.of(none).empty()) << none;
    // The header rows take the year, with a leading apostrophe, and the month by name from the
    // period end. HDR04 carries the firm's GSTIN.
    EXPECT_EQ(r.find("HDR02")->text.at(8), "'2026");
    EXPECT_EQ(r.find("HDR03")->text.at(8), "April");
    EXPECT_EQ(r.find("HDR04")->text.at(3), "27AAAPD1234D1ZK");
    EXPECT_EQ(r.find("HDR16", "2418.00")->text.at(2), "Supplies made to unregistered persons");
}

// One bill a case, the row and cell it lands in (or the rows it leaves empty).
TEST(Gstr3bRows, RuleCases) {
    struct Case {
        const char* name;
        kx::RcBill bill;
        const char* code;
        std::string key;
        int col;
        double want;
    };
    // Each helper takes the bill by value and returns the changed copy, so a case can be built
    // inline in the table below.
    auto withDate = [](kx::RcBill b, const char* gstinDate) {
        b.gstinDate = gstinDate;
        return b;
    };
    auto reverse = [](kx::RcBill b) {
        b.reverseCharge = true;
        return b;
    };
    auto pbase = [](kx::RcBill b, const char* p) {
        b.lines[0].pbase = p;
        return b;
    };
    // Each expected cell was traced by hand. Rate keys are padded to a fixed width, as in " 5.00".
    // A GSTIN date after the bill date makes a registered party count as unregistered, so its sale
    // lands in HDR16. A reverse-charge purchase shows both as credit (HDR23/A3) and in 3.1(d) by
    // rate. A composition supplier's untaxed purchase at rate 5 joins the untaxed purchases in
    // HDR35.
    const Case cases[] = {
        {"group 4 without tax is taxed", bill(false, "S1", "0", "27", {line(1000, 0, 0, 0, "4", 5)}), "HDR09", " 5.00",
         4, 1000},
        {"exempt sale", bill(false, "S1", "0", "27", {line(700, 0, 0, 0, "7", 0)}), "HDR11", "", 4, 700},
        {"zero rated sale", bill(false, "S1", "0", "27", {line(600, 0, 0, 0, "0", 0)}), "HDR10", "", 4, 600},
        {"non-GST sale", bill(false, "S1", "0", "27", {line(500, 0, 0, 0, "9", 0)}), "HDR13", "", 4, 500},
        {"composition party", bill(false, "S1", "A", "24", {line(100, 18)}), "HDR60", "2418.00", 5, 100},
        {"UIN holder", bill(false, "S1", "E", "24", {line(200, 36)}), "HDR61", "2418.00", 6, 36},
        {"registered before its GSTIN date", withDate(bill(false, "S1", "1", "24", {line(300, 54)}), "20260501"),
         "HDR16", "2418.00", 5, 300},
        {"sales refund counts minus", bill(false, "S1", "0", "29", {line(100, 18)}, "2"), "HDR09", "18.00", 5, -18},
        {"reverse charge", reverse(bill(true, "C1", "0", "27", {line(1000, 0, 90, 90, "1")})), "HDR23", "A3", 4, 90},
        {"reverse charge also in 3.1(d)", reverse(bill(true, "C1", "0", "27", {line(1000, 0, 90, 90, "1")})), "HDR12",
         "18.00", 4, 1000},
        {"input service distributor", bill(true, "C1", "0", "27", {line(1000, 180)}, "5"), "HDR24", "A4", 3, 180},
        {"store item", pbase(bill(true, "C1", "0", "27", {line(1000, 180)}), "2"), "HDR25", "A2", 3, 180},
        {"purchase debit note counts minus", bill(true, "C1", "0", "27", {line(1000, 180)}, "1"), "HDR20", "", 3, -180},
        {"untaxed purchase within the state", bill(true, "C1", "0", "27", {line(400, 0, 0, 0, "7", 0)}), "HDR35", "", 4,
         400},
        {"untaxed purchase across states", bill(true, "C1", "0", "24", {line(400, 0, 0, 0, "7", 0)}), "HDR35", "", 3,
         400},
        {"non-GST purchase", bill(true, "C1", "0", "27", {line(250, 0, 0, 0, "9", 0)}), "HDR36", "", 4, 250},
        {"composition supplier", bill(true, "C1", "3", "27", {line(800, 0, 0, 0, "1", 5)}), "HDR35", "", 4, 800},
    };
    // Each case gets a fresh accumulator, so no bill's totals leak into another case's cell.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::Gstr3bRows g(firm(), "20260430");
        g.add(c.bill);
        g.finish();
        EXPECT_DOUBLE_EQ(num(g.rows(), c.code, c.key, c.col), c.want);
    }
    // A same-state unregistered sale is in 3.1(a) only.
    kx::Gstr3bRows g(firm(), "20260430");
    g.add(bill(false, "S1", "5", "27", {line(1000, 0, 90, 90, "1")}));
    EXPECT_TRUE(g.rows().of("HDR16").empty());
    EXPECT_DOUBLE_EQ(num(g.rows(), "HDR09", "18.00", 4), 1000);
}

// GSTR-3 takes the rows of GSTR-3B with its own ITC rows and untaxed purchases.
TEST(Gstr3Rows, WhatDiffersFromGstr3b) {
    // The third constructor argument true gives the GSTR-3 rows. The same purchases' credit lands
    // in HDR21/A1, and HDR25/A1 stays absent.
    kx::Gstr3bRows demo(firm(), "20260430", true);
    demo.add(bill(true, "C0001", "0", "27", {line(3100, 0, 279, 279, "1")}));
    demo.add(bill(true, "C0002", "1", "33", {line(16400, 2952)}));
    demo.finish();
    EXPECT_DOUBLE_EQ(num(demo.rows(), "HDR21", "A1", 3), 2952);
    EXPECT_DOUBLE_EQ(num(demo.rows(), "HDR21", "A1", 4), 279);
    EXPECT_DOUBLE_EQ(num(demo.rows(), "HDR21", "A1", 5), 279);
    EXPECT_TRUE(demo.rows().find("HDR25", "A1") == nullptr);
    auto pbase = [](kx::RcBill b, const char* p) {
        b.lines[0].pbase = p;
        return b;
    };
    struct Case {
        const char* name;
        kx::RcBill bill;
        const char* code;
        std::string key;
        int col;
        double want;
    };
    // In this mode, exempt purchases go to HDR36 and non-GST purchases to HDR35, the reverse of
    // the GSTR-3B cases. An exempt purchase from an unregistered supplier of another state moves
    // to column 3, while one from a registered supplier of another state stays in column 4.
    const Case cases[] = {
        {"store item", pbase(bill(true, "C1", "0", "27", {line(1000, 180)}), "2"), "HDR22", "A2", 3, 180},
        {"non-GST purchase", bill(true, "C1", "0", "27", {line(250, 0, 0, 0, "9", 0)}), "HDR35", "", 4, 250},
        {"exempt purchase", bill(true, "C1", "0", "27", {line(400, 0, 0, 0, "7", 0)}), "HDR36", "", 4, 400},
        {"exempt from a registered supplier of another state",
         bill(true, "C1", "0", "24", {line(400, 0, 0, 0, "7", 0)}), "HDR36", "", 4, 400},
        {"exempt from an unregistered supplier of another state",
         bill(true, "C1", "5", "24", {line(400, 0, 0, 0, "7", 0)}), "HDR36", "", 3, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::Gstr3bRows g(firm(), "20260430", true);
        g.add(c.bill);
        g.finish();
        EXPECT_DOUBLE_EQ(num(g.rows(), c.code, c.key, c.col), c.want);
    }
}

// A layout of two codes: the first one line down with a title and a number, the second a text.
std::vector<kx::R1Cell> smallLayout() {
    // Every cell shares section MAIN, size 13 and 2 decimals. colSeq and colNo are set alike, so
    // pos gives both the order and the column.
    auto cell = [](const char* code, int row, int pos, const char* type, const char* content = "") {
        kx::R1Cell c;
        c.section = "MAIN";
        c.subpart = code;
        c.rowNo = row;
        c.colSeq = c.colNo = pos;
        c.size = 13;
        c.dec = 2;
        c.valType = type;
        c.content = content;
        return c;
    };
    // HDR01 sits at rowNo 3, and HDR02 and HDR03 at rowNo 1. The HDR01 title holds a comma and
    // quotes to exercise CSV quoting. HDR04 is given no cells.
    return {cell("HDR01", 3, 1, "S", "Title, \"one\""), cell("HDR01", 3, 3, "N"), cell("HDR02", 1, 2, "X"),
            cell("HDR03", 1, 1, "S", "Three"), cell("HDR03", 1, 2, "Y")};
}

TEST(RowWriter, SpacingEmptyCodesAndCells) {
    kx::RcRows rows;
    // Two rows under HDR01 give two lines, each repeating the title. With 2 decimals, 1.005 shows
    // as "1.01" and -2 as "-2.00"; column 2 stays empty.
    rows.row("HDR01", "a").num[3] = 1.005;
    rows.row("HDR01", "b").num[3] = -2;
    // ensure gives HDR03 one empty row, so it writes its title with 0.00. HDR02 has cells but no
    // rows and writes a bare line. HDR04 has no cells and writes nothing at all.
    rows.ensure("HDR03");
    const std::string sheet = kx::rowCodedSheet(rows, smallLayout(), "MAIN", {"HDR01", "HDR02", "HDR03", "HDR04"});
    EXPECT_EQ(sheet,
              ",\r\n,\r\n"
              "\"Title, \"\"one\"\"\",,1.01\r\n"
              "\"Title, \"\"one\"\"\",,-2.00\r\n"
              "\r\n"
              "\"Three\",0.00\r\n");
    // A text cell holding a comma must come out quoted.
    rows.row("HDR02").text[2] = "a,b";
    EXPECT_NE(kx::rowCodedSheet(rows, smallLayout(), "MAIN", {"HDR02"}).find(",\"a,b\""), std::string::npos);
}

TEST(Gstr3bJson, ReadBackFromTheSheet) {
    // The JSON is read from the sheet text, not from the rows, so this checks the sheet and the
    // reader together. The GSTIN and the "042026" period are passed in and must be echoed back.
    const kx::Gstr3bRows g = demoMonth();
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GST3B");
    const std::string sheet = kx::rowCodedSheet(g.rows(), layout, "MAIN", kx::gstr3bOrder());
    const auto j = nlohmann::json::parse(kx::gstr3bJson(sheet, layout, "27AAAPD1234D1ZK", "042026"));
    EXPECT_EQ(j["ret_period"], "042026");
    EXPECT_EQ(j["gstin"], "27AAAPD1234D1ZK");
    const auto& o = j["sup_details"]["osup_det"];
    EXPECT_DOUBLE_EQ(o["txval"].get<double>(), 277949.25);
    EXPECT_DOUBLE_EQ(o["iamt"].get<double>(), 48888);
    EXPECT_DOUBLE_EQ(o["camt"].get<double>(), 571.43);
    EXPECT_DOUBLE_EQ(o["samt"].get<double>(), 571.43);
    EXPECT_DOUBLE_EQ(o["csamt"].get<double>(), 0);
    // Only one unregistered inter-state place of supply exists: the Gujarat sale, with pos "24".
    ASSERT_EQ(j["inter_sup"]["unreg_details"].size(), 1u);
    EXPECT_EQ(j["inter_sup"]["unreg_details"][0]["pos"], "24");
    EXPECT_DOUBLE_EQ(j["inter_sup"]["unreg_details"][0]["txval"].get<double>(), 252000);
    EXPECT_DOUBLE_EQ(j["inter_sup"]["unreg_details"][0]["iamt"].get<double>(), 45360);
    EXPECT_TRUE(j["inter_sup"]["comp_details"].empty());
    // Entry 4 of itc_avl is the "OTH" type, where the purchases' ordinary credit is expected.
    const auto& oth = j["itc_elg"]["itc_avl"][4];
    EXPECT_EQ(oth["ty"], "OTH");
    EXPECT_DOUBLE_EQ(oth["iamt"].get<double>(), 2952);
    EXPECT_DOUBLE_EQ(oth["camt"].get<double>(), 279);
    // Net credit equals the available credit here, since no bill reduces it.
    const auto& net = j["itc_elg"]["itc_net"];
    EXPECT_DOUBLE_EQ(net["iamt"].get<double>(), 2952);
    EXPECT_DOUBLE_EQ(net["camt"].get<double>(), 279);
    EXPECT_DOUBLE_EQ(net["samt"].get<double>(), 279);
    EXPECT_DOUBLE_EQ(net["csamt"].get<double>(), 0);
    // The second isup_details entry is NONGST even though the month has no such purchase.
    EXPECT_EQ(j["inward_sup"]["isup_details"][1]["ty"], "NONGST");
}

// Exports and supplies to units in special zones, with or without IGST, are 3.1(b) "zero rated"
// with their IGST, not 3.1(a); the sheet and the JSON read from it agree.
TEST(Gstr3bJson, ZeroRatedSuppliesAreThreeOneB) {
    // The home-state sale of 10000 stays in 3.1(a). Two exports to party type "6" in state "96"
    // with supplyType "2" follow: one with IGST 900 and one of 2000 without tax. A group "8" line
    // without tax is added as well.
    kx::Gstr3bRows g(firm(), "20260430");
    g.add(bill(false, "S0001", "0", "27", {line(10000, 0, 900, 900, "1")}));
    kx::RcBill paid = bill(false, "E0001", "6", "96", {line(5000, 900)});
    paid.supplyType = "2";
    kx::RcBill bond = bill(false, "E0001", "6", "96", {line(2000, 0)});
    bond.supplyType = "2";
    kx::RcLine exempt = line(1215, 0, 0, 0, "8", 0);
    g.add(paid);
    g.add(bond);
    g.add(bill(false, "S0001", "0", "27", {exempt}));
    kx::RcBill sez = bill(false, "Z0001", "7", "27", {line(300, 54)});
    // withSez copies g before finish, so only the copy takes the SEZ sale; both are then finished
    // on their own.
    kx::Gstr3bRows withSez = g;
    withSez.add(sez);
    g.finish();
    withSez.finish();
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GST3B");
    const auto j = nlohmann::json::parse(kx::gstr3bJson(kx::rowCodedSheet(g.rows(), layout, "MAIN", kx::gstr3bOrder()),
                                                        layout, "27AAAPD1234D1ZK", "042026"));
    const auto& a = j["sup_details"]["osup_det"];
    EXPECT_DOUBLE_EQ(a["txval"].get<double>(), 10000);
    EXPECT_DOUBLE_EQ(a["iamt"].get<double>(), 0);
    EXPECT_DOUBLE_EQ(a["camt"].get<double>(), 900);
    EXPECT_DOUBLE_EQ(a["samt"].get<double>(), 900);
    const auto& b = j["sup_details"]["osup_zero"];
    // 5000 + 2000 = 7000 taxable, with IGST only from the paid export.
    EXPECT_DOUBLE_EQ(b["txval"].get<double>(), 7000);
    EXPECT_DOUBLE_EQ(b["iamt"].get<double>(), 900);
    EXPECT_DOUBLE_EQ(j["sup_details"]["osup_nil_exmp"]["txval"].get<double>(), 1215);
    // The tax of the export paid still counts in the tax payable.
    EXPECT_DOUBLE_EQ(num(g.rows(), "HDR40", "", 3), 900);
    // The SEZ sale adds 300 and 54 to 3.1(b): 7300 and 900 + 54 = 954. 3.1(a) stays at 10000.
    EXPECT_DOUBLE_EQ(num(withSez.rows(), "HDR10", "", 4), 7300);
    EXPECT_DOUBLE_EQ(num(withSez.rows(), "HDR10", "", 5), 954);
    EXPECT_DOUBLE_EQ(num(withSez.rows(), "HDR09", "18.00", 4), 10000);
}

// Every code of the sheet reads back as the rows it was written from, with or without bills.
TEST(Gstr3bJson, SheetReadsBackCodeByCode) {
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GST3B");
    // Runs once with the demo bills and once with an empty month. The empty month is finished here
    // because demoMonth finishes its own.
    for (bool bills : {true, false}) {
        SCOPED_TRACE(bills);
        kx::Gstr3bRows g = bills ? demoMonth() : kx::Gstr3bRows(firm(), "20260430");
        if (!bills) g.finish();
        const std::string sheet = kx::rowCodedSheet(g.rows(), layout, "MAIN", kx::gstr3bOrder());
        // The read-back maps each code to its rows, so row counts can be compared code by code.
        const auto back = kx::readRowCodedSheet(sheet, layout, "MAIN", kx::gstr3bOrder());
        for (const std::string& code : kx::gstr3bOrder()) {
            const bool laidOut =
                std::any_of(layout.begin(), layout.end(), [&](const kx::R1Cell& c) { return c.subpart == code; });
            if (!laidOut) continue;  // a code without cells is an empty line either way
            const auto it = back.find(code);
            // A code missing from the read-back counts as zero rows, which matches a code that had
            // no rows.
            EXPECT_EQ(it == back.end() ? 0u : it->second.size(), g.rows().of(code).size()) << code;
        }
    }
}

// The document of the demo month and of a month without bills meets the portal's schema.
TEST(Gstr3bJson, MeetsTheSchema) {
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GST3B");
    // Both passes write the same file in the gtest temporary folder, and the second pass
    // overwrites the first.
    const std::filesystem::path dir = testing::TempDir();
    for (bool bills : {true, false}) {
        SCOPED_TRACE(bills);
        kx::Gstr3bRows g = bills ? demoMonth() : kx::Gstr3bRows(firm(), "20260430");
        if (!bills) g.finish();
        const std::string sheet = kx::rowCodedSheet(g.rows(), layout, "MAIN", kx::gstr3bOrder());
        const std::filesystem::path doc = dir / "gstr3b_doc.json";
        std::ofstream(doc) << kx::gstr3bJson(sheet, layout, "27AAAPD1234D1ZK", "042026");
        // jsonschema.validate raises on a mismatch, so python exits non-zero and the check fails.
        // The check needs python3 with jsonschema at /usr/bin/python3 and the KX_SOURCE_DIR define
        // from the build.
        const std::string cmd =
            "/usr/bin/python3 -c \"import json,sys,jsonschema; "
            "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))\" " +
            std::string(KX_SOURCE_DIR) + "/tests/unit/returns/gstr3b_schema.json " + doc.string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

}  // namespace
