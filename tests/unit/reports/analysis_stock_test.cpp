// The stock and sales statement of the analysis on the worked example, from 1 May: the opening,
// receipts and issues of the items from the godown movements (signed by their kind, an opening row
// always to the opening), the sales and the purchases of stock; the sales by area and party, and
// those outside the picked areas in the other areas' row; the printed statement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "reports/analysis_stock.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/analysis_firm.h"

namespace {

namespace an = kx::analysis;
using xb::Value;

// The fixture adds godown movements and one purchase bill to AnalysisFirm's example, so that
// gatherStock meets an earlier receipt, an issue inside the period, an opening row and a purchase
// line that does not touch stock.
class StockSalesStatement : public kxtest::AnalysisFirm {
protected:
    void SetUp() override {
        AnalysisFirm::SetUp();
        // If the base setup failed fatally, the tables it opens are missing, so nothing more is
        // added.
        if (HasFatalFailure()) return;
        // Each table is opened only when no work area already holds it.
        for (const char* t : {"godown", "pbtemp", "pbills"})
            if (!xb::areaOf(t)) open(t);
        // 5 of 00003 received into godown D0001 on 2 April, 1 issued on 3 May, 20 entered as opening
        // on 10 May.
        struct Move {
            const char *key, *item, *kind, *activity, *godown;
            int month, day;
            double qty;
        };
        // Only the first movement carries a godown; the "godowns picked" case relies on this to
        // keep it alone. The 10 May row has activity "N".
        for (const Move& m :
             {Move{"s0000001", "00003", "0", " ", "D0001", 4, 2, 5}, Move{"s0000002", "00003", "1", " ", "", 5, 3, 1},
              Move{"s0000003", "00003", "0", "N", "", 5, 10, 20}})
            put("godown", {{"GVR", Value::str(m.key)},
                           {"ENT", Value::str("001")},
                           {"GDE", Value::str(date(m.month, m.day))},
                           {"GPC", Value::str(m.item)},
                           {"GQY", Value::num(m.qty, 3)},
                           {"GAF", Value::str(m.kind)},
                           {"GOC", Value::str(m.activity)},
                           {"GOD", Value::str(m.godown)}});
        // A purchase on 7 May: 3 of 00003 to stock, 9 of 00004 without stock.
        put("pbtemp", {{"BBN", Value::str("z000001")}, {"BDE", Value::str(date(5, 7))}, {"BSC", Value::str("S0001")}});
        // This line goes to stock, and it is what gives 00003 its 3.0 receipts.
        put("pbills", {{"BBN", Value::str("z000001")},
                       {"ENT", Value::str("001")},
                       {"BIC", Value::str("00003")},
                       {"BQY", Value::num(3, 3)},
                       {"STOCK", Value::str("0")}});
        // STOCK "1" keeps these 9 out of the receipts, which is why 00004 shows 0.0.
        put("pbills", {{"BBN", Value::str("z000001")},
                       {"ENT", Value::str("002")},
                       {"BIC", Value::str("00004")},
                       {"BQY", Value::num(9, 3)},
                       {"STOCK", Value::str("1")}});
    }
    // Each record is appended, filled, committed and unlocked before the next one, so each row is
    // written out before the next record is added.
    static void put(const char* alias, std::initializer_list<std::pair<const char*, Value>> values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The base request is 1 May to 30 June, with party rows, items 00003 and 00004, and only area
    // 00001. Each case starts from this and changes one thing.
    an::StockRequest request() const {
        an::StockRequest r;
        r.from = date(5, 1);
        r.to = date(6, 30);
        r.customers = true;
        r.items = {"00003", "00004"};
        r.areas = {"00001"};
        return r;
    }
    // Each row as "key|text|opening|receipts|issues".
    static std::vector<std::string> texts(const std::vector<an::StockRow>& rows) {
        std::vector<std::string> out;
        // Amounts go through MAKESTR with width 8 and one decimal, then are trimmed, so -10 reads
        // "-10.0".
        for (const an::StockRow& s : rows)
            out.push_back(s.key + "|" + s.text + "|" + xb::alltrim(kx::MAKESTR(s.opening, 8, 1)) + "|" +
                          xb::alltrim(kx::MAKESTR(s.receipts, 8, 1)) + "|" + xb::alltrim(kx::MAKESTR(s.issues, 8, 1)));
        return out;
    }
};

TEST_F(StockSalesStatement, OpeningReceiptsIssuesAndTheSalesByArea) {
    struct Case {
        const char* what;
        std::function<void(an::StockRequest&)> change;
        std::vector<std::string> want;
    };
    // Party rows are keyed by area code, then party, then item code. A sale outside the picked
    // areas goes to the "zzzzzzzzzz" row, which sorts last; with no areas picked, it moves under
    // its own area 00002 instead.
    const Case cases[] = {
        {"area 00001 picked: S0002's sale in the other areas' row",
         [](an::StockRequest&) {},
         {"000000000000003|WIRELESS KEYBOARD|21.0|3.0|4.0", "000000000000004|OPTICAL MOUSE|-10.0|0.0|5.0",
          "00001RAJU S000400003|RAJU ELECTRONICS|0.0|0.0|1.0", "00001SHREES000100003|SHREE GANESH STORES|0.0|0.0|2.0",
          "zzzzzzzzzz00004|Misc. sale |0.0|0.0|5.0"}},
        {"every area: S0002's sale under its area",
         [](an::StockRequest& r) { r.areas.clear(); },
         {"000000000000003|WIRELESS KEYBOARD|21.0|3.0|4.0", "000000000000004|OPTICAL MOUSE|-10.0|0.0|5.0",
          "00001RAJU S000400003|RAJU ELECTRONICS|0.0|0.0|1.0", "00001SHREES000100003|SHREE GANESH STORES|0.0|0.0|2.0",
          "00002KAVERS000200004|KAVERI DISTRIBUTORS|0.0|0.0|5.0"}},
        {"all items in one row",
         [](an::StockRequest& r) {
             // In the All choice the items become one row ending "AAAAA". Its figures are the sums
             // of the two item rows: opening 11 = 21 + (-10), receipts 3 = 3 + 0 and issues 9 = 4
             // + 5.
             r.choice = an::StockChoice::All;
             r.items.clear();
             r.customers = false;
         },
         {"0000000000AAAAA|All products|11.0|3.0|9.0", "00001RAJU S0004AAAAA|RAJU ELECTRONICS|0.0|0.0|1.0",
          "00001SHREES0001AAAAA|SHREE GANESH STORES|0.0|0.0|2.0", "zzzzzzzzzzAAAAA|Misc. sale |0.0|0.0|5.0"}},
        {"the godowns picked: only the movement of D0001",
         [](an::StockRequest& r) { r.godowns = {"D0001"}; },
         {"000000000000003|WIRELESS KEYBOARD|5.0|0.0|0.0", "000000000000004|OPTICAL MOUSE|0.0|0.0|0.0"}},
        {"an item without movements still has its row",
         [](an::StockRequest& r) { r.items = {"00002"}; },
         {"000000000000002|LED MONITOR 24 INCH|0.0|0.0|0.0"}},
    };
    // Every case works on its own copy of the base request.
    for (const Case& c : cases) {
        an::StockRequest r = request();
        c.change(r);
        EXPECT_EQ(texts(an::gatherStock(r)), c.want) << c.what;
    }
    // Edition K names the other areas' row its own way.
    kx::rs::MVL.set(Value::str("K"));
    xb::dbSelectArea(std::string_view("product"));
    ASSERT_TRUE(xb::dbCreateIndex(firm + "\\kiic", "IIC"));
    an::StockRequest r = request();
    r.items = {"00004"};
    EXPECT_EQ(texts(an::gatherStock(r)),
              (std::vector<std::string>{"000000000000004|OPTICAL MOUSE|-10.0|0.0|5.0",
                                        "zzzzzzzzzz00004|Transfered  to other teritories|0.0|0.0|5.0"}));
}

// The file is named with a DOS path, C:\STOCKSAL.TXT, and read back from the fixture root in lower
// case.
TEST_F(StockSalesStatement, PrintedWithItsLayouts) {
    const an::StockRequest r = request();
    an::printStock(r, an::gatherStock(r), "C:\\STOCKSAL.TXT");
    std::ifstream in(root / "stocksal.txt", std::ios::binary);
    const std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only the presence of each fragment is checked, not where it stands. The item line pins the
    // opening at 21.00 and the receipts at 3.00, now with two decimals.
    for (const char* want : {"Stock/Sales statement of lubricants w.e.f.", "WIRELESS KEYBOARD,OPTICAL MOUSE",
                             "Particulars", "Closing", "WIRELESS KEYBOARD                  21.00         3.00",
                             "  Area: MUMBAI CITY", "  SHREE GANESH STORES", "  Misc. sale ", "Total"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

}  // namespace
