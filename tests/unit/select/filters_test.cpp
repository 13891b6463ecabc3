// The selection memory and the filter builders: the filter text each memory gives, VR00, and the
// records a filter lets through.
#include <gtest/gtest.h>

#include <functional>

#include "sales_fixture.h"
#include "select/selection.h"

namespace {

using xb::Value;

// A memory variable's name and the value assigned to it before a builder runs.
struct Memory {
    const char* name;
    Value value;
};

struct Case {
    std::vector<Memory> memory;
    const char* header;
    // The expected text of the line filter, empty for builders that give none.
    const char* lines = "";
};

class Filters : public seltest::SalesFirm {
protected:
    void SetUp() override {
        SalesFirm::SetUp();
        // VR00 resets the selection variables, and the three row filters are emptied after it.
        kx::VR00();
        for (const char* f : {"SAL_F", "PUR_F", "VOU_F"}) set(f, "");
        set("MFCODE", " ");
    }
    // The memory of a case on a fresh start: no selection, no row filter.
    static void remember(const std::vector<Memory>& memory) {
        // Each case starts from VR00 and empty row filters, so no variable set by an earlier case
        // reaches this one. The case's own values are assigned after that, so a case can still set
        // SAL_F.
        kx::VR00();
        for (const char* f : {"SAL_F", "PUR_F", "VOU_F"}) set(f, "");
        for (const Memory& m : memory) xb::assignMemvar(m.name, m.value);
    }
    // The builder's name only labels the trace, with cases numbered from 1. Each case is
    // remembered, built and compared on header and lines.
    static void check(const char* builder, std::function<kx::FilterTexts()> build, const std::vector<Case>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(builder) + " case " + std::to_string(i + 1));
            remember(cases[i].memory);
            const kx::FilterTexts f = build();
            EXPECT_EQ(f.header, cases[i].header);
            EXPECT_EQ(f.lines, cases[i].lines);
        }
    }
};

// S and N are shorthands for the string and number values used in the case tables.
Value S(const char* s) { return Value::str(s); }
Value N(double n) { return Value::num(n); }

TEST_F(Filters, SalesClauses) {
    // The clauses name the memory variables, such as dr_1 and cs_1, rather than their values.
    // "*****" in BR_1 moves the range from bnk to gatep. MINVD "L" dates by updt, and P_JOBDT
    // dates by arrdt after the SAL_F text. SR_1 picks user, trim(unode) or bti by its value. The
    // area clause comes before the party clause. CCP_1 "2" gives a fixed clause, while "1"
    // compares bce with ccp_1.
    check(
        "MRP5XX", kx::buildSalesFilter,
        {
            {{{"BR_1", S("A")}, {"BR_2", N(1)}, {"BR_3", N(9)}}, "bti=br_1 .and. bnk >= br_2 .and. bnk<=br_3"},
            {{{"BR_1", S("*****")}, {"BR_2", N(1)}, {"BR_3", N(9)}}, "gatep >= br_2 .and. gatep<=br_3"},
            {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}}, "bde >= dr_1 .and. bde <= dr_2"},
            {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}, {"MINVD", S("L")}}, "updt >= dr_1 .and. updt <= dr_2"},
            {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}, {"P_JOBDT", S("Y")}, {"SAL_F", S(" bti $ 'A' ")}},
             "bti $ 'A'  .and.  arrdt >= dr_1 .and. arrdt <= dr_2"},
            {{{"DD_1", S("20240401")}, {"DD_2", S("20240430")}}, "d6 >= dd_1 .and. d6 <= dd_2"},
            {{{"UNP_B", S("Y")}}, "bte $ '12' .and. bce='0'"},
            {{{"N_PRN", S("U")}}, "pflag=' '"},
            {{{"SR_1", S("*****")}}, "user $ sr_1"},
            {{{"SR_1", S("#####")}}, "trim(unode) $ sr_1"},
            {{{"SR_1", S("AB")}}, "bti $ sr_1"},
            {{{"CS_1", S("A0001,A0002")}, {"AR_1", S("01")}}, "ca3 $ ar_1  .and.  bsc $ cs_1"},
            {{{"CS_1", S("b")}}, "consig $ cs_1"},
            {{{"BA_1", N(10)}, {"BA_2", N(20)}}, "btot >= ba_1 .and. btot <= ba_2"},
            {{{"TW_1", S("1")}, {"SHW_1", S("1")}}, "d1 $ tw_1  .and.  d12='1'"},
            {{{"DW_1", S("X")}}, "d14 $ dw_1"},
            {{{"GST_SEC", S("Y")}}, "selmark('GST_SEC')"},
            {{{"GW_1", S("G")}}, "selmark('GW_1')", "selmark('GW_1')"},
            {{{"IW_1", S("G")}, {"COMP_G", S("G")}},
             "selmark('COMP_G')  .and.  selmark('IW_1')",
             "selmark('COMP_G')  .and.  selmark('IW_1')"},
            {{{"CCP_1", S("2")}}, "bce='0' .and. bce1='1'"},
            {{{"CCP_1", S("1")}}, "bce= ccp_1"},
        });
    // Edition K reads the dealer list from another field.
    set("MVL", "K");
    remember({{"DW_1", S("X")}});
    // The same DW_1 that gives "d14 $ dw_1" in edition A gives "bsc1 $ dw_1" here.
    EXPECT_EQ(kx::buildSalesFilter().header, "bsc1 $ dw_1");
}

TEST_F(Filters, TheUsersRowFilterIsAlwaysJoined) {
    // The row filter names the date field: the report's own range is still added.
    remember({{"SAL_F", S(" bde >= '20240101' ")}, {"DR_1", S("20240401")}, {"DR_2", S("20240430")}});
    // The row filter is trimmed and put first, joined by "  .and.  ", even though it already tests
    // bde.
    EXPECT_EQ(kx::buildSalesFilter().header, "bde >= '20240101'  .and.  bde >= dr_1 .and. bde <= dr_2");
    remember({{"SAL_F", S(" d12='1' ")}, {"TW_1", S("1")}});
    EXPECT_EQ(kx::buildSalesFilter().header, "d12='1'  .and.  d1 $ tw_1");
    // The returns' clause with dates, as the returns menu leaves it.
    remember({{"SAL_F", S(" bbn # '*' ")}, {"DR_1", S("20240401")}, {"DR_2", S("20240430")}});
    EXPECT_EQ(kx::buildSalesFilter().header, "bbn # '*'  .and.  bde >= dr_1 .and. bde <= dr_2");
    // The same memory twice adds nothing.
    set("SAL_F", kx::buildSalesFilter().header);
    // Feeding the built header back in as SAL_F rebuilds the same text, so the date range is not
    // added a second time.
    EXPECT_EQ(kx::buildSalesFilter().header, "bbn # '*'  .and.  bde >= dr_1 .and. bde <= dr_2");
}

TEST_F(Filters, OtherBuildersClauses) {
    // Purchases date by bnk1 under MINVD "Y". UNP_B "2" and INV_P give fixed clauses, and PUR_F
    // comes first as SAL_F does for sales.
    check(
        "MRP5YY", kx::buildPurchaseFilter,
        {
            {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}, {"MINVD", S("Y")}}, "bnk1 >= dr_1 .and. bnk1 <= dr_2"},
            {{{"UNP_B", S("2")}}, "Reverse = '1'"},
            {{{"INV_P", S("Y")}}, "bnk =0.00 .and. bnk2='  '"},
            {{{"I_GRN", S("#####")}}, "b18c $ i_grn"},
            {{{"CCP_1", S("4")}}, "Verified $ ccp_1"},
            {{{"DW_1", S("X")}, {"PUR_F", S(" vtype $ 'P' ")}}, "vtype $ 'P'  .and.  q16 $ dw_1"},
        });
    // The value range compares abs(tat), so debits and credits of the same size both pass.
    check("MRP5ZZ", kx::buildPostingFilter,
          {
              {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}}, "tde >= dr_1 .and. tde <= dr_2"},
              {{{"BV_1", N(5)}, {"BV_2", N(50)}}, "abs(tat) >= bv_1  .and.  abs(tat) <= bv_2"},
              {{{"SM_1", S("Y")}, {"IT_1", S("Y")}}, "tat < 0.00  .and.  tte = '2'"},
              {{{"AR_1", S("Y")}}, "selmark('AR_1')"},
          });
    // The date range and the SR_1 voucher types are joined into a single clause.
    check("MRP5NN", kx::buildStockFilter,
          {
              {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}, {"SR_1", S("S")}},
               "gde >= dr_1 .and. gde <= dr_2 .and.  vtype $ sr_1"},
              {{{"I_DTL", S("abc")}}, "i_dtl $ gnn"},
              {{{"GW_1", S("D0001,D0002")}}, "god $ gw_1"},
          });
    check("MRP5D", kx::buildAccountFilter,
          {
              {{{"AREA_S", S("01")}}, "ca3 $ area_s"},
              {{{"MCTY_S", S("25")}, {"HOLD_C", S("Y")}}, "hold= 'H'  .and.  pvat $ mcty_s"},
              {{{"SM_1", S("T0001")}}, "(tcshead $ sm_1 .or. tdshead $ sm_1)"},
              {{{"ACT_C", S("N")}, {"PAT_S", S("Y")}}, "selmark('ACT_C')  .and.  selmark('PAT_S')"},
          });
    // An array in SPL_I is tested with ascan against the item code rather than with $.
    check("MRP5F", kx::buildItemFilter,
          {
              {{{"GRP1_S", S("1")}}, "igp1 $ grp1_s"},
              {{{"COMP_I", S("A,B")}, {"COMP_S", S("C0001")}}, "igp3 $ comp_s  .and.  ivc $ comp_i"},
              {{{"ACT_I", S("Y")}}, "selmark('ACT_I')"},
              {{{"SPL_I", Value::array({S("I0001")})}}, "ascan(spl_i,iic) > 0.00"},
          });
    // Any value in DD_1, even "x", moves the date range from bde to bde1.
    check("MRP5VV", kx::buildProcessedFilter,
          {
              {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}}, "bde >= dr_1 .and. bde <= dr_2"},
              {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}, {"DD_1", S("x")}}, "bde1 >= dr_1 .and. bde1 <= dr_2"},
          });
    check("MRP5JJ", kx::buildFormFilter, {{{{"CS_1", S("A0001")}}, "fpc $ cs_1"}});
    check("MRP5OO", kx::buildOrderFilter,
          {
              {{{"DW_1", S("X")}}, "agent $ dw_1"},
              {{{"SR_1", S("*****")}}, "user $ sr_1"},
          });
    check("MRP5SS", kx::buildClosingFilter, {{{{"BA_1", N(1)}, {"BA_2", N(2)}}, "crat >= ba_1 .and. crat <= ba_2"}});
}

// The closing-stock table's group choices: edition A on GR1 (group 0), GR4 (stock group) and GR5
// (other group), edition K on GR1, GR2 and GR4; each code matched whole.
TEST_F(Filters, TheClosingTablesGroupChoices) {
    // Commas wrap both the group code and the list. For example, gr1 "A" gives ",A," inside
    // ",A,B,", while "AB" gives ",AB," and fails.
    const std::vector<Memory> groups = {{"COMP_I", S("A,B")}, {"COMP_S", S("C0001")}, {"COMP_G", S("L0002")}};
    check("MRP5SS", kx::buildClosingFilter,
          {{groups,
            "(','+alltrim(gr1)+',') $ (','+comp_i+',')  .and.  (','+alltrim(gr4)+',') $ (','+comp_s+',')  "
            ".and.  (','+alltrim(gr5)+',') $ (','+comp_g+',')"}});
    set("MVL", "K");
    // Edition K gives COMP_G against gr2 instead of gr5.
    check("MRP5SS", kx::buildClosingFilter, {{{{"COMP_G", S("L0002")}}, "(','+alltrim(gr2)+',') $ (','+comp_g+',')"}});
}

TEST_F(Filters, AfterVR00EveryBuilderClearsItsFilters) {
    remember({{"DR_1", S("20240401")},
              {"DR_2", S("20240430")},
              {"CS_1", S("A")},
              {"ITEM_S", S("I")},
              {"AREA_S", S("1")},
              {"BA_1", N(1)},
              {"BA_2", N(2)},
              {"COMP_S", S("x")},
              {"UNP_B", S("1")}});
    // VR00 runs after the memory is set, so every builder below must produce nothing from it.
    kx::VR00();
    // All ten builders share one signature, so they can be listed in one braced list and called in
    // turn.
    for (const auto& build :
         {kx::buildSalesFilter, kx::buildPurchaseFilter, kx::buildPostingFilter, kx::buildStockFilter,
          kx::buildAccountFilter, kx::buildItemFilter, kx::buildProcessedFilter, kx::buildFormFilter,
          kx::buildOrderFilter, kx::buildClosingFilter}) {
        const kx::FilterTexts f = build();
        EXPECT_EQ(f.header + f.lines + f.narration, "");
    }
    // After VR00, I_DTL is 15 spaces, BR_2 is 0 and SPL_I is an array, not empty strings.
    EXPECT_EQ(xb::getMemvar("I_DTL").s(), std::string(15, ' '));
    EXPECT_EQ(xb::getMemvar("BR_2").n(), 0);
    EXPECT_TRUE(xb::getMemvar("SPL_I").isArray());
    // The selection screens' variables of the program's run state are emptied as well.
    for (const char* v : {"MCTY1_S", "UPD_B", "UPD_C", "UPD_D", "COMP_D", "OP_1", "ZNW1"}) {
        xb::assignMemvar(v, S("x"));
    }
    kx::VR00();
    for (const char* v : {"MCTY1_S", "UPD_B", "UPD_C", "UPD_D", "COMP_D", "OP_1", "ZNW1"})
        EXPECT_EQ(xb::getMemvar(v).s(), "") << v;
    // M1 is reset to a single space rather than to empty.
    EXPECT_EQ(xb::getMemvar("M1").s(), " ");
}

TEST_F(Filters, EachFilterLetsThroughTheBillsItsMemorySelects) {
    const std::vector<seltest::Line> line = {{"G0001", 18}};
    bill("0000001", "20240402", "A0001", "0", 100, line);
    bill("0000002", "20240410", "A0002", "0", 200, line);
    bill("0000003", "20240415", "A0001", "0", 300, line);
    bill("0000004", "20240501", "A0003", "0", 400, line);
    bill("*000005", "20240420", "A0001", "0", 500, line);
    bill("0000006", "20240601", "A0002", "0", 600, line);
    // Runs MRP5XX and then reads the bill numbers left in btemp, in its order.
    auto bills = [] {
        kx::MRP5XX();
        std::vector<std::string> seen;
        xb::dbSelectArea(std::string_view("btemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) seen.push_back(xb::fieldGet("BBN").s());
        return seen;
    };
    struct Fcase {
        std::vector<Memory> memory;
        std::vector<std::string> bills;
    };
    // In date order, as the sale headers' first index keeps them.
    const std::vector<Fcase> cases = {
        {{}, {"0000001", "0000002", "0000003", "*000005", "0000004", "0000006"}},
        {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}}, {"0000001", "0000002", "0000003", "*000005"}},
        {{{"DR_1", S("20240401")}, {"DR_2", S("20240430")}, {"SAL_F", S(" bbn # '*' ")}},
         {"0000001", "0000002", "0000003"}},
        {{{"CS_1", S("A0001,A0003")}}, {"0000001", "0000003", "*000005", "0000004"}},
        {{{"BA_1", N(150)}, {"BA_2", N(450)}}, {"0000002", "0000003", "0000004"}},
        {{{"CS_1", S("A0002")}, {"SAL_F", S(" bde >= '20240501' ")}}, {"0000006"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i + 1));
        remember(cases[i].memory);
        EXPECT_EQ(bills(), cases[i].bills);
    }
    // The filter reads the memory when it is evaluated: another party, other bills.
    remember({{"CS_1", S("A0001")}});
    // The filter is built once with A0001. The change to A0003 below reaches the scan without a
    // rebuild, through the variable name in the filter.
    bills();
    set("CS_1", "A0003");
    std::vector<std::string> seen;
    xb::dbSelectArea(std::string_view("btemp"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) seen.push_back(xb::fieldGet("BBN").s());
    EXPECT_EQ(seen, std::vector<std::string>{"0000004"});
}

TEST_F(Filters, FiltersAreStoredText) {
    // A memory value is data, never code: a list that names a function is only compared.
    remember({{"CS_1", S("MEMOWRIT('x.txt','y')")}});
    const std::vector<seltest::Line> line = {{"G0001", 18}};
    bill("0000001", "20240402", "A0001", "0", 100, line);
    kx::MRP5XX();
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTop();
    // A0001 is not found inside the text in CS_1, so btemp is left empty.
    EXPECT_TRUE(xb::eof());
    // The file named in the text is not created in the test's directory.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.txt"));
}

}  // namespace
