// The sold quantity of a purchase line followed through its lots into this year and the next, and
// the item list of the current selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bodies_fixture.h"
#include "core/folders.h"
#include "support/tables.h"

namespace {

using bodytest::Bodies;
using xb::Value;

// The lots of purchase line 0000077/001 issued on three sales: one this year, one in the next
// year (its own folder), one on a date no year of the firm holds.
TEST_F(Bodies, SoldQuantityOfAPurchaseLineAcrossYears) {
    for (const char* t : {"bills", "btemp"})
        if (xb::areaOf(t) == 0) open(t);
    // The firm's years as the firm's opening leaves them: this year, then the next.
    const std::string here = kx::folders::xdi();
    const std::string thisYear = "20250501";
    Value years = Value::array(1);
    years.a().items[0] = Value::str(xb::padr(here.substr(here.rfind('\\') + 1), 6) + "2025040120260331");
    xb::declarePublic("N_XVN");
    *xb::findMemvar("N_XVN") = years;
    // The next year: its folder and its sale of bill 0000089.
    const std::string next = kx::folders::zdi() + "\\ANEXT";
    std::filesystem::create_directories(xb::hostPath(next));
    for (const char* t : {"bills", "btemp", "godown"}) {
        ASSERT_TRUE(xb::dbCreate(next + "\\" + t, kxtest::tableFields(t)));
        if (std::string(t) != "bills") continue;
        ASSERT_TRUE(xb::dbUseArea(true, next + "\\bills", "NEXTBILLS", 0));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("0000089"));
        xb::fieldPut("ENT", Value::str("001"));
        xb::dbCommit();
        xb::dbCloseArea();
    }
    Value later = Value::array(1);
    later.a().items[0] = Value::str("ANEXT 2099040121000331");
    xb::declarePublic("F_XVN");
    *xb::findMemvar("F_XVN") = later;
    append("bills", {{"BBN", Value::str("0000088")}, {"ENT", Value::str("001")}, {"BIC", Value::str("00003")}});
    append("packing", {{"ROEN", Value::str("p0000077001")},
                       {"ACT", Value::str("R")},
                       {"IIC", Value::str("00003")},
                       {"LOTDS", Value::str("L1")},
                       {"IQY", Value::num(10, 3)}});
    const struct {
        const char* owner;
        std::string date;
        double qty;
    } issues[] = {{"q0000088001", thisYear, 3}, {"q0000089001", "20990501", 2}, {"q0000090001", "20300501", 4}};
    for (const auto& i : issues)
        append("packing", {{"ROEN", Value::str(i.owner)},
                           {"ACT", Value::str("I")},
                           {"IIC", Value::str("00003")},
                           {"LOTDS", Value::str("L1")},
                           {"EDT", Value::str(i.date)},
                           {"IQY", Value::num(i.qty, 3)}});
    // The current folder's sale lines stay where they were.
    xb::dbSelectArea("bills");
    const int order = xb::indexOrd();
    xb::dbGoTop();
    const uint32_t rec = xb::recNo();
    EXPECT_DOUBLE_EQ(kx::REPO12DD("0000077001"), 5);
    xb::dbSelectArea("bills");
    EXPECT_EQ(xb::indexOrd(), order);
    EXPECT_EQ(xb::recNo(), rec);
    EXPECT_EQ(xb::areaOf("bills_yr"), 0);
    // Through its name, the quantity comes back by reference.
    Value sold = Value::num(0);
    xb::ArgList args;
    args.add(Value::str("0000077001"));
    args.addRef(sold);
    xb::Args a = args.args();
    xb::callProc("REPO12DD", a);
    EXPECT_DOUBLE_EQ(sold.n(), 5);
}

// The item list of the products the filter selects, printed into a file: the file's text.
std::string itemList(const std::string& filter) {
    const std::string dos = "C:\\out\\items.txt";
    xb::setPrinterTo(dos);
    xb::setDevice("PRINTER");
    xb::setConsole(false);
    xb::setPrint(true);
    xb::dbSelectArea("product");
    xb::dbSetFilter(filter);
    kx::prs::PG.set(Value::num(1));
    kx::MIPRG4();
    xb::dbSelectArea("product");
    xb::dbClearFilter();
    xb::closePrinterFiles();
    xb::setDevice("SCREEN");
    return printtest::readAll(xb::hostPath(dos));
}

// The item list: the heading, a line an item of the selection.
TEST_F(Bodies, ItemListOfTheSelection) {
    xb::declarePublic("HDR");
    xb::assignMemvar("HDR", Value::str("X5a"));  // another report's heading was the last
    const std::string all = itemList("IIC <= '00004'");
    EXPECT_NE(all.find("LIST OF ITEMS:"), std::string::npos) << all;
    EXPECT_NE(all.find("00003 WIRELESS KEYBOARD"), std::string::npos) << all;
    EXPECT_NE(all.find("00004 OPTICAL MOUSE"), std::string::npos) << all;
    EXPECT_EQ(all.find("00005 "), std::string::npos) << all;
    EXPECT_EQ(all.find("contd."), std::string::npos);
}

// Sixty items fill more than a page: "contd." at the first page's end and the heading again.
TEST_F(Bodies, ItemListBreaksItsPages) {
    for (int i = 0; i < 60; ++i)
        append("product",
               {{"IIC", Value::str(std::to_string(10000 + i))}, {"IIN", Value::str("ITEM " + std::to_string(i))}});
    const std::string all = itemList("IIC >= '10000'");
    const auto count = [&](const std::string& t) {
        size_t n = 0;
        for (size_t at = all.find(t); at != std::string::npos; at = all.find(t, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("LIST OF ITEMS:"), 2u) << all;
    EXPECT_EQ(count("contd."), 1u) << all;
    EXPECT_EQ(count("ITEM "), 60u) << all;
    EXPECT_LT(all.find("contd."), all.find("Page : 2")) << all;
}

}  // namespace
