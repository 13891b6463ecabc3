// Fields read by name through one walk over a table.
#include <gtest/gtest.h>

#include "core/fields.h"
#include "table_fixture.h"

namespace {

using xb::Value;

class WalkFieldsTest : public kxtest::TableTest {};

// Row after row, in and out of the usual order, each name reads its own field: names of up to 8
// characters and longer ones that share their first 8.
TEST_F(WalkFieldsTest, EachNameReadsItsOwnField) {
    makeOddTable("walk",
                 {{"CODE", 'C', 5, 0}, {"GROSSAMT1", 'N', 8, 2}, {"GROSSAMT2", 'N', 8, 2}, {"NAME", 'C', 10, 0}}, {});
    addRow({{"CODE", Value::str("A1")},
            {"GROSSAMT1", Value::num(1, 2)},
            {"GROSSAMT2", Value::num(2, 2)},
            {"NAME", Value::str("ONE")}});
    addRow({{"CODE", Value::str("B2")},
            {"GROSSAMT1", Value::num(3, 2)},
            {"GROSSAMT2", Value::num(4, 2)},
            {"NAME", Value::str("TWO")}});
    kx::WalkFields f;
    std::vector<std::string> seen;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const double first = f.num("GROSSAMT1"), second = f.num("GROSSAMT2");
        seen.push_back(f.trim("CODE") + ":" + f.rtrim("NAME") + ":" + std::to_string(int(first)) + "," +
                       std::to_string(int(second)));
        EXPECT_EQ(f.text("NOPE"), "");          // a field the table lacks
        EXPECT_EQ(f.num("GROSSAMT2"), second);  // read again, out of order
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A1:ONE:1,2", "B2:TWO:3,4"}));
}

// The bytes of a character field as stored, and without blanks at either end; "" for a field of
// another type and one the table lacks.
TEST_F(WalkFieldsTest, ViewsReadTheStoredBytes) {
    makeOddTable("views", {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 8, 2}, {"NAME", 'C', 10, 0}}, {});
    addRow({{"CODE", Value::str(" A1")}, {"AMOUNT", Value::num(5, 2)}, {"NAME", Value::str("ONE")}});
    addRow({{"CODE", Value::str("")}, {"AMOUNT", Value::num(7, 2)}, {"NAME", Value::str("TWO  X")}});
    kx::WalkFields f;
    std::vector<std::string> seen;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        EXPECT_EQ(f.view("CODE"), kx::ftext("CODE"));
        EXPECT_EQ(f.view("AMOUNT"), "") << "a number field";
        EXPECT_EQ(f.trimView("NOPE"), "") << "a field the table lacks";
        seen.push_back("[" + std::string(f.trimView("CODE")) + "|" + std::string(f.trimView("NAME")) + "]");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"[A1|ONE]", "[|TWO  X]"}));
}

// Text read by name is what the record holds for every type of field, with fields left out on
// some rows and read out of order on others.
TEST_F(WalkFieldsTest, TextsMatchTheRecordWithFieldsLeftOut) {
    makeOddTable(
        "texts",
        {{"CODE", 'C', 6, 0}, {"AMOUNT", 'N', 8, 2}, {"DATE", 'D', 8, 0}, {"DONE", 'L', 1, 0}, {"NAME", 'C', 10, 0}},
        {});
    for (int i = 0; i < 4; ++i)
        addRow({{"CODE", Value::str(i % 2 ? " A" + std::to_string(i) + " " : "")},
                {"AMOUNT", Value::num(i, 2)},
                {"DATE", Value::date(xb::dateFromDtos("20260401") + i)},
                {"DONE", Value::logic(i % 2 == 0)},
                {"NAME", Value::str(std::string(size_t(i), 'N') + "  ")}});
    kx::WalkFields f;
    int row = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(), ++row) {
        const std::vector<std::string> names = row % 2
                                                   ? std::vector<std::string>{"NAME", "DONE", "CODE"}
                                                   : std::vector<std::string>{"CODE", "AMOUNT", "DATE", "DONE", "NAME"};
        for (const std::string& name : names) {
            EXPECT_EQ(f.text(name), kx::ftext(name)) << name << " row " << row;
            EXPECT_EQ(f.trim(name), xb::alltrim(kx::ftext(name))) << name << " row " << row;
            EXPECT_EQ(f.rtrim(name), xb::rtrim(kx::ftext(name))) << name << " row " << row;
        }
    }
    EXPECT_EQ(row, 4);
}

}  // namespace
