// Bills typed through the sales module as the menu calls it and saved: the GST of an intra-state
// and an inter-state bill in the bottom rows and on the lines, the postings, the party's balance,
// the stock, and a round-off.
#include <map>
#include <string>
#include <vector>

#include "sales/driver.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

// qty is the text typed at the quantity prompt; quantity is the number expected to leave stock for
// the item.
struct Line {
    const char* item;
    const char* qty;
    double quantity, amount;
};

// taxable, cgst, sgst and igst are sums over the saved lines. total is the bill's BTOT. goods,
// taxHeads and roundOff are checked as changes in cash1 on the day.
struct Case {
    const char* name;
    const char* party;
    std::vector<Line> lines;
    const char* goods;  // the lines' goods head
    double taxable, cgst, sgst, igst;
    double total, roundOff;                                // the saved total and the round-off (credited to EZ100)
    std::vector<std::pair<const char*, double>> taxHeads;  // tax head and its credit
};

class WorkedBill : public kxtest::SalesScreen {
protected:
    // Types the bill through the day's list: date, a new entry, the header, the lines, F4.
    void typeBill(const Case& c) {
        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"},
                                              {"list: a new bill", "{Home}{Enter}"},
                                              {"date, document", "{Enter}{Enter}"},
                                              {"party: five characters fill the field", c.party},
                                              {"payment, series, number", "{Enter}{Enter}{Enter}"}};
        for (const Line& l : c.lines) {
            script.push_back({"grid: a new item", "{Home}{Enter}"});
            script.push_back({"item", l.item});
            script.push_back({"goods, quantity", std::string("{Enter}") + l.qty + "{Enter}"});
            script.push_back({"rate, master rate kept, discount", "{Enter}N{Enter}"});
        }
        script.push_back({"grid: F4 finishes", "{F4}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        EXPECT_TRUE(h.run(script, [] { kx::ASPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        // The tables are reopened and indexed after the module runs, before lastKey and the checks
        // read them.
        kx::openSaleTables();
        kx::indexBillTables();
    }
    // The key of the newest bill of the day.
    std::string lastKey() const {
        // BBN keys are compared as strings, so the largest one is the newest only while keys have
        // equal, zero-padded width. The result is empty when the day has no bill.
        std::string key;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::alltrim(ftext("BDE")) == day && ftext("BBN") > key) key = ftext("BBN");
        return key;
    }
    // Credit and debit of account under kind in alias on date.
    static std::pair<double, double> posted(const char* alias, const std::string& kind, const std::string& account,
                                            const std::string& date) {
        // Only the first matching row counts. CDE is compared against the account padded to 5
        // characters, and {0, 0} means there is no posting.
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == kind && ftext("CDE") == xb::padr(account, 5) && xb::rtrim(ftext("DTE")) == date)
                return {fnum("CRAT"), fnum("DRAT")};
        return {0, 0};
    }
    static void price(const std::string& item, double rate) {
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        kx::RECLOCK();
        xb::fieldPut("IPE1", Value::num(rate, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Every stock1 row of kind "0" for the item and date is summed, so the value is the day's
    // total outflow, not one bill's.
    static double out(const std::string& item, const std::string& date) {
        double n = 0;
        xb::dbSelectArea("stock1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == "0" && ftext("CDE") == item && xb::rtrim(ftext("DTE")) == date) n += fnum("DRAT");
        return n;
    }
};

TEST_F(WorkedBill, GstThroughTheSave) {
    const Case cases[] = {
        {"intra-state",
         "S0001",
         {{"00001", "2", 2, 84000}, {"00003", "4", 4, 5000}},
         "G0002",
         89000.00,
         8010.00,
         8010.00,
         0,
         105020.00,
         0,
         {{"T0002", 8010.00}, {"T0003", 8010.00}}},
        {"inter-state",
         "S0002",
         {{"00001", "2", 2, 84000}, {"00003", "4", 4, 5000}},
         "G0001",
         89000.00,
         0,
         0,
         16020.00,
         105020.00,
         0,
         {{"T0001", 16020.00}}},
        {"round-off",
         "S0001",
         {{"00004", "3", 3, 299.70}},
         "G0002",
         299.70,
         26.97,
         26.97,
         0,
         354.00,
         0.36,
         {{"T0002", 26.97}, {"T0003", 26.97}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 00004 at 99.90 for the round-off case.
        if (std::string(c.name) == "round-off") price("00004", 99.90);
        // Balance, stock out and postings are taken before typing because the fixture's earlier
        // bills already posted today, so the checks compare changes rather than totals.
        const double before = balance(c.party);
        std::map<std::string, double> stockBefore;
        for (const Line& l : c.lines) stockBefore[l.item] = out(l.item, day);
        std::map<std::string, std::pair<double, double>> postedBefore;
        for (const char* a : {c.goods, "EZ100", "T0001", "T0002", "T0003"})
            for (const char* kind : {"0", "4"}) postedBefore[std::string(a) + kind] = posted("cash1", kind, a, day);
        const std::string previous = lastKey();
        typeBill(c);
        const std::string key = lastKey();
        // If no new key appears, nothing was saved and the remaining checks would read the wrong
        // bill, so the assertion stops this case.
        ASSERT_NE(key, previous) << "a bill was saved";

        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        EXPECT_EQ(xb::alltrim(ftext("BSC")), c.party);
        EXPECT_NEAR(fnum("BTOT"), c.total, 0.001);

        // The lines: amount, head and their GST.
        double cgst = 0, sgst = 0, igst = 0, taxable = 0;
        // The whole bills table is scanned and filtered by key. The sums must match the case, e.g.
        // 84000 + 5000 = 89000 taxable with 9% = 8010 each of CGST and SGST.
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (ftext("BBN") != key) continue;
            EXPECT_EQ(xb::alltrim(ftext("BGC")), c.goods);
            EXPECT_EQ(fnum("BAX"), 0) << "no old-style tax on a GST line";
            taxable += fnum("BAT");
            cgst += fnum("CGST");
            sgst += fnum("SGST");
            igst += fnum("IGST");
        }
        EXPECT_NEAR(taxable, c.taxable, 0.001);
        EXPECT_NEAR(cgst, c.cgst, 0.001);
        EXPECT_NEAR(sgst, c.sgst, 0.001);
        EXPECT_NEAR(igst, c.igst, 0.001);

        // The postings of the day, as changes: goods, tax heads, round-off, party.
        const auto change = [&](const char* account, const char* kind) {
            const auto [cr, dr] = posted("cash1", kind, account, day);
            const auto [cr0, dr0] = postedBefore[std::string(account) + kind];
            // The change is the credit gained minus the debit gained, so a net credit posting
            // comes out positive and matches the expected credits.
            return (cr - cr0) - (dr - dr0);
        };
        for (const char* kind : {"0", "4"}) {
            SCOPED_TRACE(kind);
            // The goods head and the tax heads are checked under both kinds "0" and "4", while the
            // round-off is checked under kind "0" only.
            EXPECT_NEAR(change(c.goods, kind), c.taxable, 0.001);
            for (const auto& [head, credit] : c.taxHeads) EXPECT_NEAR(change(head, kind), credit, 0.001) << head;
        }
        EXPECT_NEAR(change("EZ100", "0"), c.roundOff, 0.001);
        // The party's balance must fall by exactly the saved total, e.g. 105020 for the first two
        // cases.
        EXPECT_NEAR(balance(c.party), before - c.total, 0.001);
        for (const Line& l : c.lines) EXPECT_NEAR(out(l.item, day) - stockBefore[l.item], l.quantity, 0.001) << l.item;
    }
}

// Esc in the grid answered "Y" leaves without saving: the work tables are emptied and every table
// is as it was.
TEST_F(WorkedBill, EscInTheGridLeavesEveryTableAsItWas) {
    // Every row of each table is captured before the script, and each table must match afterwards,
    // since the bill is left without saving.
    const char* const tables[] = {"btemp", "bills", "nara1", "forms", "cash1", "cash2", "stock1", "stock2", "master"};
    std::map<std::string, kxtest::Rows> before;
    for (const char* t : tables) before[t] = kxtest::liveRows(t);
    const std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"},
                                                {"list: a new bill", "{Home}{Enter}"},
                                                {"date, document", "{Enter}{Enter}"},
                                                {"party", "S0001"},
                                                {"payment, series, number", "{Enter}{Enter}{Enter}"},
                                                {"grid: a new item", "{Home}{Enter}"},
                                                {"item", "00001"},
                                                {"goods, quantity", "{Enter}2{Enter}"},
                                                {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                                                {"grid: Esc", "{Esc}"},
                                                {"leave without saving", "Y"},
                                                {"list", "{Esc}"},
                                                {"billing date", "{Esc}"}};
    EXPECT_TRUE(h.run(script, [] { kx::ASPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Press <Y> to exit without saving of this bill"));
    kx::openSaleTables();
    kx::indexBillTables();
    for (const char* t : tables) EXPECT_EQ(kxtest::liveRows(t), before[t]) << t;
    // Besides the permanent tables, the tbill work table must be left with no records.
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    EXPECT_TRUE(xb::eof()) << "the work table is emptied";
}

}  // namespace
