// The 27EQ annexure over the firm's tables: the TCS of group "A" of the period's sale bills,
// party-wise with their settlement and PAN-wise, and of purchases when sales are "No".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "core/csv.h"
#include "core/procs.h"
#include "r1_fixture.h"
#include "returns/tcs27eq.h"
#include "runtime/sys/paths.h"
#include "support/tables.h"
#include "unit/select/sales_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class Tcs27eq : public seltest::SalesFirm {
protected:
    void SetUp() override {
        SalesFirm::SetUp();
        // The tax procedures are registered before TCS27EQ is called.
        xb::registerProcs(kx::kTaxProcs);
        fs::create_directories(dir_ / "out");
        set("XVN", "cA");
        set("ZDI", "C:\\FIRM");
        set("FIRMNAME", "SMALL TRADERS");
        kxtest::createSystemTable("C:\\FIRM", "sysmain");
        // The TAN of firm "cA" is expected on the sheet's fifth line.
        addRow({{"VN", Value::str("cA")}, {"TANNO", Value::str("MUMT12345E")}});
        makeTable("gstr1h");
        // The layout table gets the shipped TCS27 rows.
        r1test::addShippedLayout("TCS27");
        for (const char* t : {"nara1", "bpaid", "trans", "pbtemp", "pbills"}) makeTable(t);
        // Each party goes into both master and customer; CTX holds the PAN that the sheet shows,
        // and CGM holds an e-mail.
        for (const auto& [code, name, pan] : {std::tuple{"S0001", "SHREE GANESH STORES", "AABCS1429B"},
                                              {"S0002", "KAVERI DISTRIBUTORS", "AAFCK5017M"},
                                              {"C0001", "DECCAN SUPPLIERS", "AAGCD7788K"}}) {
            sel("master");
            addRow({{"MCE", Value::str(code)}, {"MNE", Value::str(name)}, {"CA2", Value::str("PUNE, MH")}});
            sel("customer");
            addRow({{"CCC", Value::str(code)}, {"CTX", Value::str(pan)}, {"CGM", Value::str("a@b.in")}});
        }
        // On the 12th and 22nd to S0001, on the 15th to S0002 (paid by two receipts), and on the
        // 18th a bill whose TCS is of group "B".
        sale("0000001", "20240412", "S0001", 1, "2", 600000, "A");
        // Group "A" totals 600000 + 250000 + 100000 = 950000, with TCS of 950.00; the group "B"
        // bill of the 18th is left out of the sheet.
        sale("0000002", "20240422", "S0001", 2, "2", 250000, "A");
        sale("0000003", "20240415", "S0002", 3, "0", 100000, "A");
        sale("0000004", "20240418", "S0002", 4, "2", 300000, "B");
        // Two receipts against bill 0000003 sum to 60000 + 40100 = 100100.00, and the later date,
        // the 28th, is the one the sheet shows.
        for (const auto& [voucher, date, amount] :
             {std::tuple{"T0000011", "20240420", 60000.0}, std::tuple{"T0000012", "20240428", 40100.0}}) {
            sel("bpaid");
            addRow({{"BILLCODE", Value::str("A")},
                    {"BBN", Value::str("0000003")},
                    {"TVR", Value::str(voucher)},
                    {"TAT", Value::num(amount, 2)}});
            sel("trans");
            addRow({{"TVR", Value::str(voucher)}, {"ENT", Value::str("001")}, {"TDE", Value::str(date)}});
        }
    }
    // A sale with its TCS row of 0.1 % of base (stored as the bill's rows keep it).
    static void sale(const char* key, const char* date, const char* party, int number, const char* bte, double base,
                     const char* group) {
        bill(key, date, party, "0", base, {});
        sel("btemp");
        // ASSERT_TRUE in a static void helper returns only from this helper on failure.
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("BTE", Value::str(bte));
        xb::fieldPut("BTI", Value::str("A"));
        xb::fieldPut("BNK", Value::num(number));
        xb::dbCommit();
        xb::dbUnlock();
        // A sale's TCS row is keyed "s" plus the bill key; the purchase test uses "x" plus its
        // key.
        tcsRow(std::string("s") + key, base, group);
    }
    static void tcsRow(const std::string& bbn, double base, const char* group) {
        sel("nara1");
        addRow({{"BBN", Value::str(bbn)},
                {"BDC", Value::str("3T")},
                {"BGC", Value::str("T0099")},
                {"GSTGROUP", Value::str(group)},
                {"BOA", Value::str("0.1")},
                {"WBOA", Value::num(base, 2)},
                {"BNET", Value::num(base / 1000, 2)}});
    }
    std::vector<std::vector<std::string>> sheet() const {
        std::ifstream in(xb::hostPath("C:\\OUT\\T27EQ_04.csv"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return kx::readCsvText(ss.str());
    }
    static std::vector<std::string> cells(const std::vector<std::string>& line, std::initializer_list<int> at) {
        std::vector<std::string> out;
        for (int p : at) out.push_back(size_t(p) <= line.size() ? line[size_t(p - 1)] : "<none>");
        return out;
    }
};

TEST_F(Tcs27eq, PartyWiseWithSettlement) {
    EXPECT_EQ(kx::TCS27EQ("C:\\OUT", "20240401", "20240430", "0", "2", "2"),
              "27-EQ is prepared in the path & name C:\\OUT\\T27EQ_04.csv");
    const auto lines = sheet();
    // 14 heading lines, 3 group "A" bills, 2 blank lines and the totals line.
    ASSERT_EQ(lines.size(), 14u + 3 + 2 + 1);
    EXPECT_EQ(cells(lines[2], {2}), (std::vector<std::string>{"30/04/24"}));
    EXPECT_EQ(cells(lines[3], {4}), (std::vector<std::string>{"SMALL TRADERS"}));
    EXPECT_EQ(cells(lines[4], {4}), (std::vector<std::string>{"MUMT12345E"}));
    EXPECT_EQ(cells(lines[7], {2}), (std::vector<std::string>{"950.00"}));
    const std::initializer_list<int> cols = {1, 2, 3, 5, 9, 12, 13, 14, 15, 17, 18, 19};
    // The bill rows are ordered by date (the 12th, 15th and 22nd) rather than grouped by party.
    EXPECT_EQ(cells(lines[14], cols),
              (std::vector<std::string>{"1", "02", "AABCS1429B", "600000.00", "600.00", "600.00", "600.00", "20240412",
                                        "0.1000", "Unpaid", "0.00", ""}));
    EXPECT_EQ(cells(lines[15], cols),
              (std::vector<std::string>{"2", "02", "AAFCK5017M", "100000.00", "100.00", "100.00", "100.00", "20240415",
                                        "0.1000", "Paid", "100100.00", "28/04/24"}));
    EXPECT_EQ(cells(lines[16], {1, 3, 5, 17}), (std::vector<std::string>{"3", "AABCS1429B", "250000.00", "Unpaid"}));
    // The address's comma is blanked, and "A-3" follows from BTI "A" and BNK 3 set in sale().
    EXPECT_EQ(lines[15][3], "KAVERI DISTRIBUTORS PUNE  MH A-3");  // commas become blanks
    EXPECT_EQ(kx::csvRow(lines[17]) + kx::csvRow(lines[18]), "");
    EXPECT_EQ(kx::csvRow(lines[19]), "Totals,,,,950000.00,,,,950.00,,,950.00,950.00");
}

TEST_F(Tcs27eq, PanWiseWithoutBillNumbersOrDates) {
    kx::TCS27EQ("C:\\OUT", "20240401", "20240430", "0", "2", "0");
    const auto lines = sheet();
    // S0001's two bills merge into one PAN row: 600000 + 250000 = 850000, with TCS of 850.00.
    ASSERT_EQ(lines.size(), 14u + 2 + 2 + 1);
    EXPECT_EQ(cells(lines[14], {3, 4, 5, 9, 14, 17}),
              (std::vector<std::string>{"AABCS1429B", "SHREE GANESH STORES PUNE  MH", "850000.00", "850.00", "", ""}));
    EXPECT_EQ(cells(lines[15], {3, 5, 9, 14}), (std::vector<std::string>{"AAFCK5017M", "100000.00", "100.00", ""}));
}

// With sales "No" the purchases' TCS: the supplier's PAN from CTX (not the e-mail of CGM).
TEST_F(Tcs27eq, PurchasesReadThePanOfTheSupplier) {
    sel("pbtemp");
    // The purchase's TCS row is keyed "x" plus this key, and VTYPE "A" with VNO 7 gives the "A-7"
    // suffix.
    addRow({{"BBN", Value::str("z000001")},
            {"BDE", Value::str("20240410")},
            {"BSC", Value::str("C0001")},
            {"VTYPE", Value::str("A")},
            {"VNO", Value::num(7)},
            {"BTOT", Value::num(50000, 2)}});
    tcsRow("xz000001", 50000, "A");
    kx::TCS27EQ("C:\\OUT", "20240401", "20240430", "2", "0", "1");
    const auto lines = sheet();
    // Only the one purchase row is listed between the headings and the totals.
    ASSERT_EQ(lines.size(), 14u + 1 + 2 + 1);
    EXPECT_EQ(cells(lines[14], {3, 5, 9, 14}),
              (std::vector<std::string>{"AAGCD7788K", "50000.00", "50.00", "20240410"}));
    EXPECT_EQ(lines[14][3], "DECCAN SUPPLIERS PUNE  MH A-7");
}

}  // namespace
