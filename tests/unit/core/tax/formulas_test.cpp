// Stored formulas of formula-priced items, the entry-type choice and list filters, the selection
// check, picture fitting and print-file cleaning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/value/strings.h"
#include "tax_fixture.h"

namespace {

using taxtest::Kit;
using xb::Value;

// Fixture with MFCODE "9" and formula rows in the area table, keyed "#000n" with their text in ANE
// and ANE1. Three products refer to these rows by key in their FAT_EXPR, SNF_EXPR, FAT_RATE,
// SNF_RATE and RATE_EXPR fields.
class Formulas : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        set("MFCODE", "9");
        sel("area");
        formula("#0001", "i_1 * 1.00049");
        formula("#0002", "i_2 / 4 + 0.2 * i_5 + 0.36");
        formula("#0003", "i_5 * 6");
        formula("#0004", "i_3 * 2");
        // "#0005" is an expression only once ANE and ANE1 are joined, which checks that both
        // fields are read.
        formula("#0005", "(i_6 + i_7) * i_0 /", "10 + i_4");  // spread over two fields
        formula("#0006", "i_5 * i_0 / 3");
        formula("#0007", "**");
        sel("product");
        addRow({{"IIC", Value::str("00005")},
                {"PBASE1", Value::str("0")},
                {"DEC_SPR", Value::num(2)},
                {"FAT_EXPR", Value::str("#0001")},
                {"SNF_EXPR", Value::str("#0002")},
                {"FAT_RATE", Value::str("#0003")},
                {"SNF_RATE", Value::str("#0004")},
                {"RATE_EXPR", Value::str("#0005")}});
        // PBASE1 "1" marks this item as not formula-priced, so its rate must be zero even though
        // it has a rate formula.
        addRow({{"IIC", Value::str("00006")}, {"PBASE1", Value::str("1")}, {"RATE_EXPR", Value::str("#0005")}});
        // FAT_EXPR names "#0000", which has no row in the area table, and SNF_EXPR names "#0007",
        // whose text is "**".
        addRow({{"IIC", Value::str("00007")},
                {"PBASE1", Value::str("0")},
                {"DEC_SPR", Value::num(2)},
                {"FAT_EXPR", Value::str("#0000")},
                {"SNF_EXPR", Value::str("#0007")},
                {"RATE_EXPR", Value::str("#0005")}});
    }
    static void formula(const char* key, const char* a, const char* b = "") {
        addRow({{"ACE", Value::str(key)}, {"ANE", Value::str(a)}, {"ANE1", Value::str(b)}});
    }
    // Dereferences findMemvar's result, so the variable must already exist when this is called.
    static double var(const char* name) { return xb::findMemvar(name)->n(); }
};

TEST_F(Formulas, RateOfAFormulaPricedItem) {
    // Worked trace: XFATS = 4.5 * 1.00049 = 4.502205, kept as 4.502. XSNFS = 30/4 + 0.2*4.502 +
    // 0.36 = 8.7604, kept as 8.76. I_6 = 4.502*6 = 27.012 and I_7 = 8.76*2 = 17.52. The rate is
    // (27.012 + 17.52) * 10 / 10 + 0.005 = 44.537, which rounds to 44.54.
    EXPECT_DOUBLE_EQ(kx::CALC_EXPR("00005", 10, 4.5, 30, 0.005), 44.54);
    EXPECT_DOUBLE_EQ(var("XFATS"), 4.502);  // 4.502205 to three decimals
    EXPECT_DOUBLE_EQ(var("XSNFS"), 8.76);   // uses the fat result as i_5
    EXPECT_DOUBLE_EQ(var("I_6"), 27.012);
    EXPECT_DOUBLE_EQ(var("I_7"), 17.52);
    // By name, as a stored expression calls it.
    EXPECT_DOUBLE_EQ(xb::evalText("CALC_EXPR(\"00005\", 10, 4.5, 30, 0.005)").n(), 44.54);
}

TEST_F(Formulas, RateIsZeroWithoutItsConditions) {
    // With i_0 zero the rate is not evaluated, but the fat reading is still computed and stored.
    EXPECT_DOUBLE_EQ(kx::CALC_EXPR("00005", 0, 4.5, 30, 0), 0);   // i_0 zero: not evaluated
    EXPECT_DOUBLE_EQ(var("XFATS"), 4.502);                        // the readings still are
    EXPECT_DOUBLE_EQ(kx::CALC_EXPR("00006", 10, 4.5, 30, 0), 0);  // not formula-priced
    // No fat formula ("#0000") and "**" for solids-not-fat: no rates, rate from zeros.
    EXPECT_DOUBLE_EQ(kx::CALC_EXPR("00007", 10, 4.5, 30, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(var("XFATS"), 0);
    EXPECT_DOUBLE_EQ(var("I_6"), 0);
    set("MFCODE", "1");
    // With MFCODE "1" the same item that priced at 44.54 gives zero.
    EXPECT_DOUBLE_EQ(kx::CALC_EXPR("00005", 10, 4.5, 30, 0), 0);
}

// A raw-material quantity comes from the bprod row of the product and raw item, through that row's
// RAW_EXPR formula.
TEST_F(Formulas, RawMaterialQuantity) {
    makeTable("bprod");
    addRow({{"ACT0", Value::str("a")},
            {"IIC", Value::str("00010")},
            {"IIC1", Value::str("00006")},
            {"RAW_EXPR", Value::str("#0006")}});
    addRow({{"ACT0", Value::str("a")},
            {"IIC", Value::str("00010")},
            {"IIC1", Value::str("00005")},
            {"RAW_EXPR", Value::str("#0006")}});
    // bprod is closed here so the test shows that PROD_EXPR opens it itself and closes it again.
    xb::dbCloseArea();
    sel("customer");
    // "#0006" is i_5 * i_0 / 3, with i_5 the fat result 4.502: 4.502 * 10 / 3 = 15.006666…,
    // expected to eight decimals.
    EXPECT_DOUBLE_EQ(kx::PROD_EXPR("00010", "00005", 10, 4.5, 30), 15.00666667);
    EXPECT_DOUBLE_EQ(kx::PROD_EXPR("00010", "00006", 10, 4.5, 30), 0);  // raw item not formula-priced
    EXPECT_DOUBLE_EQ(kx::PROD_EXPR("00011", "00005", 10, 4.5, 30), 0);  // no row
    EXPECT_EQ(xb::areaOf("BPROD"), 0);                                  // opened for the call only
    EXPECT_EQ(xb::upper(xb::aliasName()), "CUSTOMER");
}

// Fixture of bills and vouchers that differ by EFLAG (entry type), BCE1, ACTS and a leading "*" in
// the key.
class Filters : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        makeTable("btemp");
        bill("0000001", " ", " ", "0");
        bill("0000002", " ", " ", "1");
        bill("0000003", " ", " ", "2");
        bill("*000004", " ", " ", "0");  // carried over
        bill("0000005", "1", " ", "0");  // challan
        bill("0000006", " ", "1", "1");  // inactive
        makeTable("trans");
        addRow({{"TVR", Value::str("T0000001")}, {"EFLAG", Value::str("0")}});
        addRow({{"TVR", Value::str("*0000002")}, {"EFLAG", Value::str("0")}});
        addRow({{"TVR", Value::str("T0000003")}, {"EFLAG", Value::str("2")}});
    }
    static void bill(const char* bbn, const char* bce1, const char* acts, const char* eflag) {
        addRow({{"BBN", Value::str(bbn)},
                {"BCE1", Value::str(bce1)},
                {"ACTS", Value::str(acts)},
                {"EFLAG", Value::str(eflag)}});
    }
    // Walks only the records that pass the active filter and keeps the last character of each key,
    // so "124" means bills 0000001, 0000002 and 0000004.
    static std::string visible(const char* field) {
        std::string out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out += xb::right(xb::fieldGet(field).s(), 1);
        return out;
    }
};

// The rows in each case follow from the fixture. With bills "Y", the carried-over, challan and
// inactive bills are dropped as well as other entry types; with "N", only the entry type filters.
// With DENTRY empty and "N", no filter is set at all.
TEST_F(Filters, EntryTypeAndBillFilters) {
    struct Case {
        const char* table;
        const char* dentry;
        const char* mode;
        const char* bills;
        const char* rows;  // last characters of the visible keys
    } cases[] = {
        {"btemp", "01", "0", "Y", "12"}, {"btemp", "", "0", "Y", "123"},    {"btemp", "01", "0", "N", "12456"},
        {"btemp", "2", "0", "N", "3"},   {"btemp", "", "0", "N", "123456"},  // no filter at all
        {"trans", "01", "0", "Y", "1"},  {"trans", "", "0", "Y", "13"},     {"trans", "02", "0", "N", "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "/" + c.dentry + "/" + c.bills);
        sel(c.table);
        // Clears the previous case's filter, so each case sees only the filter that FLTR sets.
        xb::dbClearFilter();
        set("DENTRY", c.dentry);
        kx::FLTR(c.mode, c.bills);
        std::string rows = visible(c.table[0] == 't' ? "TVR" : "BBN");
        EXPECT_EQ(rows, c.rows);
    }
    // Mode "1" clears the current table's filter; SETFILTER sets one and ignores an empty text.
    sel("btemp");
    kx::FLTR("1", "");
    EXPECT_EQ(xb::dbFilter(), "");
    EXPECT_TRUE(xb::evalText("SETFILTER('EFLAG = \"2\"')").l());
    EXPECT_EQ(visible("BBN"), "3");
    // A blank text still returns true and leaves the EFLAG filter in place.
    EXPECT_TRUE(kx::SETFILTER("  "));
    EXPECT_EQ(visible("BBN"), "3");
}

TEST_F(Filters, FirmListOfTheUser) {
    set("ZDI", "C:\\FIRM");
    set("TFIRMS", "AC");
    makeTable("sysmain");
    for (const char* vn : {"cA", "cB", "cC", "u1"}) addRow({{"VN", Value::str(vn)}});
    sel("btemp");
    xb::dbSetFilter("EFLAG = \"0\"");
    kx::FLTR("1", "");
    EXPECT_EQ(xb::upper(xb::aliasName()), "BTEMP");
    EXPECT_EQ(xb::dbFilter(), "");  // mode 1 clears the caller's filter
    // FLTR opens the firm list in this fixed area, filtered to the firms in TFIRMS, so only cA and
    // cC remain visible.
    ASSERT_EQ(xb::areaOf("SYSMAIN"), 36);
    xb::dbSelectArea(36);
    EXPECT_EQ(visible("VN"), "AC");
}

TEST_F(Filters, EntryTypeChoice) {
    set("DENTRY", "01");
    // "3" and "0a" are rejected, with one box each, before "12" is accepted; only the first box's
    // text is checked.
    Kit::get().gets = {"3", "0a", "12"};
    kx::F11();
    EXPECT_EQ(xb::findMemvar("DENTRY")->s(), "12");
    EXPECT_EQ(Kit::get().boxes.size(), 2u);
    EXPECT_EQ(Kit::get().boxes[0], "Invalid entry-type,Allow only the combination of 0,1,2");
    Kit::get().gets = {"<esc>"};
    kx::F11();
    EXPECT_EQ(xb::findMemvar("DENTRY")->s(), "12");  // Esc keeps it
    Kit::get().gets = {"   "};
    kx::F11();
    // A blank answer clears DENTRY, which the filters treat as every entry type.
    EXPECT_EQ(xb::findMemvar("DENTRY")->s(), "");  // all entries
}

TEST_F(Filters, SelectionCheckAgainstCriteria) {
    set("YDI", "C:\\FIRM");
    makeTable("arrfile");
    // A criteria key made only of "*" accepts every code of its kind. Kind "05" accepts only code
    // 00001, and kind "06" has no row, so nothing of that kind passes.
    addRow({{"ARRNO", Value::str("01")}, {"ARRKEY", Value::str("**********")}});
    addRow({{"ARRNO", Value::str("05")}, {"ARRKEY", Value::str("00001")}});
    struct Case {
        std::vector<std::string> values;
        bool ok;
    } cases[] = {
        {{"01A0001"}, true},
        {{"0500001"}, true},
        {{"0500002"}, false},
        {{"01A0001", "0500002"}, false},  // first kind all, second code not chosen
        {{"01A0001", "0500001"}, true},
        {{"0600001"}, false},
    };
    // Every value in the list must pass its own kind's criteria for the check to be true.
    for (const auto& c : cases) EXPECT_EQ(kx::CHKVAL(c.values), c.ok) << c.values[0];
    // By name with the found flag by reference; the table may also be closed: it is opened.
    xb::dbCloseArea();
    Value found;
    xb::ArgList a;
    a.addRef(found);
    a.add(Value::str("0500001"));
    // The by-name call returns true and also sets the by-reference flag.
    EXPECT_TRUE(xb::callProc("CHKVAL", std::move(a)).l());
    EXPECT_TRUE(found.l());
    EXPECT_EQ(xb::areaOf("ARRFILE"), 0);
}

// When a value does not fit the width with its decimals, decimal places are dropped. For example,
// width 8 with 2 decimals leaves five integer digits; 123456.7 needs six, so one decimal is
// dropped, giving "999999.9".
TEST(FormulaPictures, PictureFitting) {
    struct Case {
        double value;
        int width, dec;
        const char* pic;
        int outDec;
    } cases[] = {
        {12345.67, 8, 2, "99999.99", 2},  {123456.7, 8, 2, "999999.9", 1},    {1234567, 8, 2, "99999999", 0},
        {123456.7, 9, 3, "999999.99", 2}, {12345678, 10, 3, "99999999.9", 1}, {123456789, 10, 3, "9999999999", 0},
        {-12345.6, 8, 2, "99999999", 0},  {-123.4, 8, 2, "99999.99", 2},      {1234.5, 6, 0, "999999", 0},
    };
    for (const auto& c : cases) {
        std::string pic;
        int dec = c.dec;
        kx::CHKPIC(c.value, pic, c.width, dec);
        EXPECT_EQ(pic, c.pic) << c.value;
        EXPECT_EQ(dec, c.outDec) << c.value;
    }
}

TEST_F(Filters, PrintFileCleaning) {
    set("YDI", "C:\\FIRM");
    const auto file = dir_ / "firm" / "out.prn";
    // Written in binary so the "\r\n" pairs reach the file unchanged.
    auto write = [&](const std::string& s) { std::ofstream(file, std::ios::binary) << s; };
    auto read = [&] {
        std::ifstream f(file, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    set("PCONTROL", "0");
    write(
        "  \r\n\x1bW1Title\x1bW0\r\nLine\x0c two  \x1b"
        "C$\x05\r\n");
    // With PCONTROL "0" the printer control sequences, the form feed, trailing blanks and the
    // leading blank line are removed. The return value is the number of lines left.
    EXPECT_EQ(kx::PRN_REM("C:\\FIRM\\out.prn"), 2);
    EXPECT_EQ(read(), "Title\r\nLine two\r\n");
    write(
        "\x1bM\x1bW1Big\x0f\r\n\x12\x1bW0Small\x1b"
        "CHx\r\n");
    EXPECT_EQ(kx::PRN_REM("C:\\FIRM\\out.prn"), 2);
    EXPECT_EQ(read(), "Big\r\nSmall\r\n");
    set("PCONTROL", "3");  // codes kept
    write("\x1bW1A\r\n");
    EXPECT_EQ(kx::PRN_REM("C:\\FIRM\\out.prn"), 1);
    EXPECT_EQ(read(), "\x1bW1A\r\n");
}

}  // namespace
