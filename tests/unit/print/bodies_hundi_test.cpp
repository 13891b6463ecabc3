// The documents of a bill through the report driver: the hundi of the bills of one party under
// one lorry receipt with their cash rebates, the Form-18 statement of a book, and the gate pass
// once a copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bodies_fixture.h"
#include "masters/chargeheads.h"
#include "print/bodies.h"

namespace {

using bodytest::Bodies;
using xb::Value;

class BillDocuments : public Bodies {
protected:
    void SetUp() override {
        Bodies::SetUp();
        if (HasFatalFailure()) return;
        if (xb::areaOf("btemp") == 0) open("btemp");
        append("area1",
               {{"ACE", Value::str("F18")}, {"ANE", Value::str("FORM-18 BOOK 7")}, {"IAMT", Value::num(50, 2)}});
        append("area1", {{"ACE", Value::str("TR1")}, {"ANE", Value::str("SWIFT ROADWAYS")}});
        // Three bills of S0001: two under lorry receipt LR55 (rebate 2 % of 1000.00, 15.00 net),
        // one under LR56; all three written in Form-18 book F18.
        bill("Z000001", 1, 1000, "LR55", 1, 2, 1);
        bill("Z000002", 2, 500, "LR55", 0, 15, 2);
        bill("Z000003", 3, 700, "LR56", 0, 0, 3);
    }
    void bill(const std::string& bbn, int number, double total, const std::string& lr, double kind, double figure,
              double form) {
        append("btemp", {{"BBN", Value::str(bbn)},
                         {"BTI", Value::str("Z")},
                         {"BNK", Value::num(number)},
                         {"BDE", Value::str("20250410")},
                         {"BSC", Value::str("S0001")},
                         {"BTOT", Value::num(total, 2)},
                         {"D1", Value::str("TR1")},
                         {"D2", Value::str(lr)},
                         {"CASHR", Value::num(figure, 2)},
                         {"CASHR1", Value::num(kind, 2)},
                         {"B18C", Value::str("F18")},
                         {"B18N", Value::num(form)},
                         {"GATEP", Value::num(100 + number)}});
    }
    std::vector<std::string> document(const std::string& code, const std::string& header, const std::string& detail,
                                      const std::string& footer) {
        format(code, "A", 11, 11);
        line(code + "AH", header);
        if (!detail.empty()) line(code + "AC", detail);
        line(code + "AB", footer);
        kx::body::setVar("QPORT0", code);
        kx::rs::SBBN.set(Value::str("Z000001"));
        std::vector<std::string> got;
        for (const std::string& l : nonEmpty(print(code + "A"))) got.push_back(xb::alltrim(l));
        return got;
    }
};

TEST_F(BillDocuments, HundiStatementAndGatePass) {
    // The hundi lists the bills of the party under the bill's lorry receipt with their rebates.
    EXPECT_EQ(document("006", "H003+'|'+H006+'|'+H008", "C001+'|'+C003+'|'+C004+'|'+C005", "B001+'|'+B002+'|'+B003"),
              (std::vector<std::string>{
                  "SWIFT ROADWAYS|SHREE GANESH STORES|LR55", "Z-1|     1000.00|       20.00|      980.00",
                  "Z-2|      500.00|       15.00|      485.00", "1500.00|       35.00|     1465.00"}));
    // The Form-18 statement ends with the book's balance lowered by one form a bill.
    kx::body::setVar("MPOL", "F18");
    EXPECT_EQ(
        document("005", "H003+'|'+H004", "C001+'|'+C002+'|'+C003+'|'+C010", "B001+'|'+B002"),
        (std::vector<std::string>{"FORM-18 BOOK 7|       50.00", "1|1|Z-1|49", "2|2|Z-2|48", "3|3|Z-3|47", "47|3"}));
    // The gate pass prints once a copy.
    xb::declarePublic("NCPY", Value::num(2));
    *xb::findMemvar("NCPY") = Value::num(2);
    EXPECT_EQ(
        document("003", "'GATE PASS '+H021+' '+H004", "", "'FOR '+H012"),
        (std::vector<std::string>{"GATE PASS 101 Z-1", "FOR DEMO TRADERS", "GATE PASS 101 Z-1", "FOR DEMO TRADERS"}));
    // A bill on the built-in layout prints the heading V02 instead of the format, once a copy.
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BBN").s() == "Z000001") {
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("TACT", Value::str("N"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    const std::vector<std::string> builtIn = document("003", "'GATE PASS '+H021", "", "'FOR '+H012");
    EXPECT_EQ(std::count(builtIn.begin(), builtIn.end(), "DECLARATION / GATE PASS"), 2);
    EXPECT_EQ(std::count(builtIn.begin(), builtIn.end(), "GATE PASS 101"), 0);
}

// A policy's statement opens with its amount and the premiums posted up to the first bill, and a
// premium posted between two bills joins the balance before the later one; the declaration shows
// the cover the policy leaves for the bill and that cover less the bill.
TEST_F(BillDocuments, APolicyCountsItsPremiums) {
    append("area1",
           {{"ACE", Value::str("P01")}, {"ANE", Value::str("TRANSIT POLICY 9")}, {"IAMT", Value::num(5000, 2)}});
    const std::pair<const char*, const char*> dates[] = {
        {"Z000001", "20250405"}, {"Z000002", "20250410"}, {"Z000003", "20250420"}};
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        for (const auto& [bbn, date] : dates)
            if (xb::fieldGet("BBN").s() == bbn) {
                ASSERT_TRUE(xb::dbRLock());
                xb::fieldPut("BINSP", Value::str("P01"));
                xb::fieldPut("BDE", Value::str(date));
                xb::dbCommit();
                xb::dbUnlock();
            }
    // Premiums of 300.00 before the first bill, 200.00 between the second and the third, 50.00 of
    // another policy, and a freed posting row.
    append("trans", {{"TVR", Value::str("T0000091")},
                     {"TDE", Value::str("20250401")},
                     {"DON", Value::str("P01")},
                     {"TAT0", Value::num(300, 2)}});
    append("trans", {{"TVR", Value::str("T0000092")},
                     {"TDE", Value::str("20250415")},
                     {"DON", Value::str("P01")},
                     {"TAT0", Value::num(200, 2)}});
    append("trans", {{"TVR", Value::str("T0000093")},
                     {"TDE", Value::str("20250402")},
                     {"DON", Value::str("P02")},
                     {"TAT0", Value::num(50, 2)}});
    append("trans", {{"TVR", Value::str("00000000")},
                     {"TDE", Value::str("20250402")},
                     {"DON", Value::str("P01")},
                     {"TAT0", Value::num(999, 2)}});
    kx::body::setVar("MPOL", "P01");
    EXPECT_EQ(
        document("004", "H003+'|'+H004", "C003+'|'+C009+'|'+C010", "B001+'|'+B002"),
        (std::vector<std::string>{"TRANSIT POLICY 9|     5300.00", "Z-1|     1000.00|     4300.00",
                                  "Z-2|      500.00|     3800.00", "Z-3|      700.00|     3300.00", "3300.00|3"}));
    // The bill Z-1: 5000.00 + 500.00 of premiums less the other two bills' 1200.00.
    EXPECT_EQ(document("002", "H003+'|'+H019+'|'+H020", "", "'FOR '+H012"),
              (std::vector<std::string>{"TRANSIT POLICY 9|     4300.00|     3300.00", "FOR DEMO TRADERS"}));
}

}  // namespace
