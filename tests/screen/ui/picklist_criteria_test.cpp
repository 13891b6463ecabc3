// Report criteria: WIND4 turns the marked records of a criterion into arrfile rows (or the
// all-marker), Esc writes nothing and every work area is put back; ADDARR accumulates and reuses
// freed rows.
#include <string>
#include <tuple>
#include <vector>

#include "runtime/value/strings.h"
#include "ui/picklist.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class CriteriaTest : public kxtest::UiTest {
protected:
    CriteriaTest() {
        xb::registerProcs(kx::kPickListProcs);
        useDataFolder();
        xb::declarePublic("YDI", Value::str("C:\\"));
        xb::assignMemvar("YDI", Value::str("C:\\"));
        makeTable("master");
        for (const char* code : {"A0001", "A0002", "H0001", "A0003"})
            addRow({{"MCE", Value::str(code)},
                    {"MNE", Value::str(std::string("NAME ") + code)},
                    {"CA2", Value::str(std::string("AT ") + code)}});
        makeTable("area");
        for (const char* code : {"00001", "00002", "E0001", "E0002", "00003"})
            addRow({{"ACE", Value::str(code)},
                    {"ANE", Value::str(std::string("AREA ") + code)},
                    {"ANE1", Value::str(code == std::string("E0002") ? "0000001" : "")}});
    }
    // arrfile rows as (number, key, name, second text).
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows() {
        std::vector<std::tuple<std::string, std::string, std::string, std::string>> out;
        const int here = xb::currentArea();
        EXPECT_TRUE(xb::dbSelectArea("arrfile"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted())
                out.emplace_back(xb::fieldGet("ARRNO").s(), xb::rtrim(xb::fieldGet("ARRKEY").s()),
                                 xb::rtrim(xb::fieldGet("ARRNAME").s()), xb::rtrim(xb::fieldGet("ARRADD").s()));
        xb::dbSelectArea(here);
        return out;
    }
    // The sale bills, lines and charge rows of the two tests below: two bills in April, one in May.
    void saleBills() {
        makeTable("bills");
        addRow({{"BBN", Value::str("0000001")}, {"ENT", Value::str("001")}, {"BHEAD", Value::str("A")}});
        addRow({{"BBN", Value::str("0000002")}, {"ENT", Value::str("001")}});
        addRow({{"BBN", Value::str("0000001")}, {"ENT", Value::str("002")}});
        makeTable("nara1");
        addRow({{"BBN", Value::str("s0000001")}, {"BDC", Value::str("3A")}});
        addRow({{"BBN", Value::str("s0000001")}, {"BDC", Value::str("3B")}});  // a head no line names
        addRow({{"BBN", Value::str("s0000002")}, {"BDC", Value::str("3C")}});  // lines without heads: all rows
        addRow({{"BBN", Value::str("x0000001")}, {"BDC", Value::str("3A")}});  // a purchase row
        makeTable("btemp");
        addRow({{"BBN", Value::str("0000001")},
                {"BDE", Value::str("20240401")},
                {"BTI", Value::str("S")},
                {"BNK", Value::num(11)}});
        addRow({{"BBN", Value::str("0000002")},
                {"BDE", Value::str("20240402")},
                {"BTI", Value::str("S")},
                {"BNK", Value::num(12)}});
        addRow({{"BBN", Value::str("0000003")},
                {"BDE", Value::str("20240501")},
                {"BTI", Value::str("S")},
                {"BNK", Value::num(13)}});
        xb::declarePublic("YMDATE1", Value::str("20240401"));
        xb::declarePublic("YMDATE2", Value::str("20240430"));
    }
};

TEST_F(CriteriaTest, MarkedAccountsBecomeRowsOfTheCriterionAndTheCounterCountsThem) {
    xb::dbSelectArea("master");
    xb::dbSetOrder(1);
    xb::dbGoTo(3);
    std::vector<uint32_t> frec{2};  // marked before the window opens
    int count = 0;
    // Names in order: A0001, A0002, A0003, H0001 (records 1, 2, 4, 3); mark the third.
    ASSERT_TRUE(h.run("{Down}{Down}{Enter}G", [&] { kx::WIND4(1, count, "", &frec); }));
    EXPECT_EQ(count, 2);
    using R = std::tuple<std::string, std::string, std::string, std::string>;
    EXPECT_EQ(rows(),
              (std::vector<R>{{"01", "A0002", "NAME A0002", "AT A0002"}, {"01", "A0003", "NAME A0003", "AT A0003"}}));
    EXPECT_EQ(frec, (std::vector<uint32_t>{2, 4}));
    // The areas are as they were: master on record 3 in order 1, and still selected.
    EXPECT_EQ(xb::aliasName(xb::currentArea()), "MASTER");
    EXPECT_EQ(xb::recNo(), 3u);
    EXPECT_EQ(xb::indexOrd(), 1);
    EXPECT_TRUE(h.row(23).find("Filtering entries ! please do not interrupt") != std::string::npos);
}

TEST_F(CriteriaTest, SelectAllWithoutAFilterWritesTheAllMarkerAndCountsMinusOne) {
    int count = 0;
    ASSERT_TRUE(h.run("A", [&] { kx::WIND4(1, count, ""); }));
    EXPECT_EQ(count, -1);
    using R = std::tuple<std::string, std::string, std::string, std::string>;
    EXPECT_EQ(rows(), (std::vector<R>{{"01", "**********", "", ""}}));

    // FYY "Y" takes every record instead, and a second run empties nothing it did not open: the
    // table stays open, so the rows add up under their own criterion.
    count = 0;
    ASSERT_TRUE(h.run("A", [&] { kx::WIND4(24, count, "Y"); }));
    EXPECT_EQ(count, 0);  // criterion 24 lists codes beginning "0": none here
    ASSERT_TRUE(h.run("A", [&] { kx::WIND4(4, count, "Y"); }));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::get<1>(rows().back()), "H0001");
}

TEST_F(CriteriaTest, AreaCriteriaListOnlyTheirGroupAndTheirOwnFilterCountsForSelectAll) {
    int count = 0;
    // Criterion 2: areas of kind "0" only, in a grid with the group's three rows.
    ASSERT_TRUE(h.run("A", [&] { kx::WIND4(2, count, ""); }));
    const kxtest::Shot& s = rec.shots.front();
    EXPECT_EQ(xb::rtrim(s.text(3, 1, 20)), "AREA 00001");
    EXPECT_EQ(xb::rtrim(s.text(5, 1, 20)), "AREA 00003");
    EXPECT_EQ(xb::rtrim(s.text(6, 1, 20)), "");
    EXPECT_EQ(s.text(1, 0, 10), " Area list");
    EXPECT_EQ(count, 3);
    using R = std::tuple<std::string, std::string, std::string, std::string>;
    EXPECT_EQ(rows(), (std::vector<R>{{"02", "00001", "AREA 00001", ""},
                                      {"02", "00002", "AREA 00002", ""},
                                      {"02", "00003", "AREA 00003", ""}}));
    // Criterion 7: kind "E" rows marked "1" in position 7 of ANE1.
    count = 0;
    ASSERT_TRUE(h.run("A", [&] { kx::WIND4(7, count, ""); }));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::get<1>(rows().back()), "E0002");
    EXPECT_EQ(xb::dbFilter(), "");
}

TEST_F(CriteriaTest, EscWritesNothingAndRestoresTheAreas) {
    xb::dbSelectArea("area");
    xb::dbSetOrder(2);
    xb::dbSetFilter("LEFT(ACE,1)==\"E\"");
    xb::dbGoTop();
    const uint32_t r = xb::recNo();
    xb::dbSelectArea("master");
    xb::dbSetOrder(2);
    xb::dbGoTo(4);
    int count = 7;
    ASSERT_TRUE(h.run("{Enter}{Esc}", [&] { kx::WIND4(1, count, ""); }));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(xb::aliasName(xb::currentArea()), "MASTER");
    EXPECT_EQ(xb::recNo(), 4u);
    EXPECT_EQ(xb::indexOrd(), 2);
    xb::dbSelectArea("area");
    EXPECT_EQ(xb::recNo(), r);
    EXPECT_EQ(xb::indexOrd(), 2);
    EXPECT_EQ(xb::dbFilter(), "LEFT(ACE,1)==\"E\"");
}

TEST_F(CriteriaTest, AddarrAccumulatesAndReusesAFreedRow) {
    ASSERT_TRUE(kx::openArrfile());
    const std::string name = "FIRST";
    kx::ADDARR("01", "K1", &name, nullptr, 10.5, 1);
    kx::ADDARR("01", "K1", nullptr, nullptr, 2.25, 0.5);
    xb::dbSelectArea("arrfile");
    xb::dbGoTop();
    EXPECT_EQ(xb::fieldGet("ARRAMT").n(), 12.75);
    EXPECT_EQ(xb::fieldGet("ARRQTY").n(), 1.5);
    EXPECT_EQ(xb::rtrim(xb::fieldGet("ARRNAME").s()), "FIRST");
    // Free the row as the reports do, then add another key: the row is taken again.
    xb::fieldPut("ARRNO", Value::str("00"));
    xb::dbDelete();
    kx::ADDARR("02", "K2");
    xb::dbSelectArea("arrfile");
    EXPECT_EQ(xb::lastRec(), 1u);
    xb::dbGoTop();
    EXPECT_EQ(xb::fieldGet("ARRNO").s(), "02");
    EXPECT_EQ(xb::fieldGet("ARRAMT").n(), 0);
    EXPECT_EQ(xb::rtrim(xb::fieldGet("ARRNAME").s()), "");
}

}  // namespace

namespace {

TEST_F(CriteriaTest, OldVvByNameSavesAndPutsBackRecordOrderAndFilter) {
    xb::dbSelectArea("area");
    xb::dbSetOrder(2);
    xb::dbSetFilter("LEFT(ACE,1)==\"0\"");
    xb::dbGoTo(5);
    xb::dbSelectArea("master");
    xb::dbGoTo(2);
    xb::Value arr, s1, s2, s3, s4;
    xb::ArgList save;
    save.add(Value::str("0"));
    for (xb::Value* v : {&arr, &s1, &s2, &s3, &s4}) save.addRef(*v);
    xb::callProc("OLD_VV", save);
    ASSERT_TRUE(arr.isArray());
    EXPECT_EQ(arr.a().items.size(), 2u);

    // Work that moves everything about.
    xb::dbSelectArea("area");
    xb::dbClearFilter();
    xb::dbSetOrder(1);
    xb::dbGoTop();
    xb::dbSelectArea("master");
    xb::dbGoBottom();
    xb::dbSelectArea("area");

    xb::ArgList back;
    back.add(Value::str("1"));
    for (xb::Value* v : {&arr, &s1, &s2, &s3, &s4}) back.addRef(*v);
    xb::callProc("OLD_VV", back);
    EXPECT_EQ(xb::aliasName(xb::currentArea()), "MASTER");
    EXPECT_EQ(xb::recNo(), 2u);
    xb::dbSelectArea("area");
    EXPECT_EQ(xb::recNo(), 5u);
    EXPECT_EQ(xb::indexOrd(), 2);
    EXPECT_EQ(xb::dbFilter(), "LEFT(ACE,1)==\"0\"");
}

}  // namespace

namespace {

Value noSelection(xb::Args&) { return {}; }

TEST_F(CriteriaTest, SaleBillsBringTheirLinesAndTheChargeRowsOfTheirHeads) {
    kxtest::ProcStub stub("MRP5XX", noSelection);
    saleBills();
    int count = 0;
    ASSERT_TRUE(h.run("{Enter}{Enter}G", [&] { kx::WIND4(31, count, ""); }));
    EXPECT_EQ(count, 2);  // the May bill is outside the range
    using R = std::tuple<std::string, std::string, std::string, std::string>;
    EXPECT_EQ(rows(), (std::vector<R>{{"31", "0000001", "S-11", ""},
                                      {"31", "0000002", "S-12", ""},
                                      {"41", "10000001", "", ""},
                                      {"41", "10000002", "", ""},
                                      {"41", "10000003", "", ""},
                                      {"51", "10000001", "", ""},
                                      {"51", "10000003", "", ""}}));
}

// "All" of the bills of a period: listed bill by bill with their parts, as every caller reads
// them; kept as the all-marker when the caller reads the bills of the period itself, unless a
// selection limits them too. The counter is -1 for the marker.
TEST_F(CriteriaTest, AllBillsOfAPeriodAreKeptAsThePeriodWhenTheCallerReadsItsBills) {
    saleBills();
    using R = std::tuple<std::string, std::string, std::string, std::string>;
    const std::vector<R> marker = {{"31", "**********", "", ""}, {"41", "**********", "", ""}};
    struct Case {
        const char* name;
        bool periodKept;
        const char* selection;  // the filter the selection routine puts on the bills
        int count;
        size_t rows;  // arrfile rows: 2 the markers, 7 the April bills with their parts
    } cases[] = {
        {"every caller", false, "", 2, 7},
        {"the period kept", true, "", -1, 2},
        {"the period kept, a selection too", true, "BNK<>13", 2, 7},
    };
    for (const Case& c : cases) {
        if (const int a = xb::areaOf("arrfile")) {  // emptied at its next opening
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
        static std::string selection;
        selection = c.selection;
        kxtest::ProcStub stub("MRP5XX", [](xb::Args&) -> Value {
            if (!selection.empty() && xb::dbSelectArea("btemp")) xb::dbSetFilter(selection);
            return {};
        });
        int count = 0;
        ASSERT_TRUE(h.run("A", [&] { kx::WIND4(31, count, "", nullptr, c.periodKept); })) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        const auto got = rows();
        EXPECT_EQ(got.size(), c.rows) << c.name;
        if (c.rows == marker.size()) {
            EXPECT_EQ(got, marker) << c.name;
        }
    }
}

}  // namespace
