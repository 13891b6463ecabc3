// GSTR-1 over the work tables as the returns menu holds them (the node's own, emptied and indexed):
// the work indexes are made again over the run's rows without opening their files again more than
// once, whatever the number of rows, and hold every row in key order after.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/folders.h"
#include "gstr1run_fixture.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/paths.h"
#include "support/folder_opens.h"

namespace {

using r1test::Gstr1Run;
using xb::Value;

TEST_F(Gstr1Run, WorkIndexesTheMenuHoldsAreMadeAgainWithoutOpeningThemTwice) {
    const std::string y = kx::folders::ydi() + "\\";
    struct Ix {
        const char *table, *file, *key;
        int opensAtMost;  // during the run
    };
    const Ix indexes[] = {{"gstr1d", "tgstr1d", "MREPORT+SREPORT+SUBPART+SUMMHEAD", 0},
                          {"gstr1d", "tgstr1dd", "MREPORT+SREPORT+SUBPART+RDATE", 0},
                          {"gstr1e", "tgstr1e", "MREPORT+SREPORT+BILLDT+BILLNO+TAXRATE", 1},
                          {"gstr1t", "tgstr1t", "SUMMHEAD", 0}};
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) {
        makeTable(t);
        sel(t);
        xb::dbCloseArea();
        // As the menu opens it: the node's own, emptied, its indexes made.
        ASSERT_TRUE(xb::dbUseArea(true, std::string("C:\\FIRM\\") + t, t, 0)) << t;
        xb::dbSetWorkTable();
        ASSERT_TRUE(xb::dbZap());
        std::vector<std::string> made;
        for (auto ix = std::rbegin(indexes); ix != std::rend(indexes); ++ix)
            if (std::string(ix->table) == t) {
                ASSERT_TRUE(xb::dbCreateIndex(y + ix->file, ix->key));
                made.insert(made.begin(), ix->file);
            }
        for (size_t i = 1; i < made.size(); ++i) ASSERT_TRUE(xb::dbSetIndex(y + made[i]));
        xb::dbSetOrder(1);
    }
    for (int i = 1; i <= 6; ++i) {
        const std::string key = "000000" + std::to_string(i), date = "2024040" + std::to_string(i);
        sale(key.c_str(), i, date.c_str(), i % 2 ? "R0000" : "U2HOM", 100.0 * i);
    }
    kxtest::FolderOpens opens(xb::hostPath(kx::folders::ydi(), true).string());
    ASSERT_TRUE(opens.ok());
    run();
    const std::map<std::string, int> taken = opens.taken();
    for (const Ix& ix : indexes) {
        const auto it = taken.find(std::string(ix.file) + ".ntx");
        EXPECT_LE(it == taken.end() ? 0 : it->second, ix.opensAtMost) << ix.file;
    }
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) {
        sel(t);
        ASSERT_GT(xb::lastRec(), 1u) << t;
        int n = 0;
        for (const Ix& ix : indexes) {
            if (std::string(ix.table) != t) continue;
            ASSERT_EQ(xb::ordBagName(++n), std::string(ix.file) + ".ntx");
            xb::dbSetOrder(n);
            std::vector<std::string> keys;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) keys.push_back(xb::evalText(ix.key).s());
            EXPECT_EQ(keys.size(), size_t(xb::lastRec())) << ix.file << ": every row once";
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << ix.file;
        }
        EXPECT_EQ(xb::ordCount(), n) << t;
    }
}

}  // namespace
