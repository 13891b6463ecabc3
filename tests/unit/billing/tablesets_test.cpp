// The table sets of sales and purchase entry: whichever set opens a table first and whichever
// opens it after, a table opened for writing has every index file of the index list attached, so
// that a row written through it is found through each of them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "billing/tablesets.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace {

using xb::Value;

using SetOpener = bool (*)(std::string*);
struct SetCase {
    const char* name;
    SetOpener open;
};
const SetCase kSets[] = {{"sale", kx::openSaleTables}, {"purchase", kx::openPurchaseTables}};

// The tables the sets write (the bill's headers and lines, the ledger, the stock and the orders).
const char* const kWritten[] = {"btemp",  "bills",  "pbtemp", "pbills", "trans", "cash1",   "cash2",
                                "stock1", "stock2", "order",  "order4", "bprod", "packing", "bpaid"};

class TableSets : public kxtest::DemoFirm {};

// The index files (lower case, "bde.ntx") attached to the table open under alias.
std::set<std::string> attached(const char* alias) {
    std::set<std::string> out;
    xb::dbSelectArea(std::string_view(alias));
    for (int i = 1; i <= xb::ordCount(); ++i) out.insert(xb::lower(xb::ordBagName(i)));
    return out;
}

// Whether walking the table in order n visits record recno.
bool orderFinds(int n, uint32_t recno) {
    xb::dbSetOrder(n);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::recNo() == recno) return true;
    return false;
}

TEST_F(TableSets, EachSetAfterEachOtherKeepsEveryIndexOfATableWritten) {
    for (const SetCase& first : kSets) {
        for (const SetCase& second : kSets) {
            SCOPED_TRACE(std::string(first.name) + " set, then " + second.name + " set");
            xb::dbCloseAll();
            std::string why;
            ASSERT_TRUE(first.open(&why)) << why;
            // The controlling order each set chose for a table it opened stays the set's own.
            xb::dbSelectArea("btemp");
            const std::string firstKey = xb::indexKey();
            ASSERT_TRUE(second.open(&why)) << why;
            xb::dbSelectArea("btemp");
            if (first.open == second.open) {
                EXPECT_EQ(xb::indexKey(), firstKey);
            }
            for (const char* table : kWritten) {
                SCOPED_TRACE(table);
                // The purchase orders are the purchase set's own.
                const bool purchase = first.open == kx::openPurchaseTables || second.open == kx::openPurchaseTables;
                if (std::string_view(table) == "order4" && !purchase) continue;
                ASSERT_NE(xb::areaOf(table), 0);
                std::set<std::string> listed;
                for (const dorvu::IndexDef& ix : kxtest::dictionary().indexes(table)) listed.insert(ix.file + ".ntx");
                EXPECT_EQ(attached(table), listed);
                const int order = xb::indexOrd();
                ASSERT_TRUE(xb::dbAppend());
                const uint32_t recno = xb::recNo();
                xb::dbCommit();
                xb::dbUnlock();
                for (int n = 1; n <= xb::ordCount(); ++n)
                    EXPECT_TRUE(orderFinds(n, recno)) << xb::ordBagName(n) << " lacks the new row";
                xb::dbSetOrder(order);
            }
        }
    }
}

// The purchase set puts its own orders of the sale headers first; the sale set its own.
TEST_F(TableSets, ASetChoosesTheControllingOrderNeverFewerIndexes) {
    std::string why;
    ASSERT_TRUE(kx::openSaleTables(&why)) << why;
    xb::dbSelectArea("btemp");
    EXPECT_EQ(xb::lower(xb::ordBagName()), "bde.ntx");
    const size_t all = attached("btemp").size();
    ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
    xb::dbSelectArea("btemp");
    EXPECT_EQ(xb::lower(xb::ordBagName()), "bbn1.ntx");
    EXPECT_EQ(xb::lower(xb::ordBagName(3)), "bpbsc.ntx");
    EXPECT_EQ(attached("btemp").size(), all);
}

}  // namespace
