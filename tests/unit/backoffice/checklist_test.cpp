// The voucher checklist body through the back-office program's engine, on a firm of its own made
// beside the demo firm's run state: its accounts, cash totals, narrations, code book and the
// postings to list, with small formats that print the figures the checks read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/checklist.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

struct Posting {
    std::string tvr, ent, day, account;
    double amount;
    std::string tte1, type;
    int number;
};

class Checklist : public kxtest::FormatPrinting {
protected:
    void SetUp() override {
        FormatPrinting::SetUp();
        year = std::to_string(xb::dateYear(rs::DATE1.get().j()));
        // The firm of this test: its accounts, empty totals and narrations (the code book is the
        // demo firm's).
        fs::create_directories(root / "own");
        for (const char* t : {"master", "cash1", "cash2", "nara"})
            kxtest::createTable("C:\\OWN", t, kxtest::tableFields(t), kxtest::tableIndexes(t));
        account("ACASH", "CASH", -10000);
        account("S0001", "SHREE GANESH STORES", 0);
        account("E0001", "RENT", 0);
        account("E0002", "DISCOUNT", 0);
        // The postings to list, as entered.
        kxtest::createTable("C:\\OWN", "ftemp", kxtest::tableFields("trans"), {});
        const std::string d1 = year + "0601", d2 = year + "0602";
        const Posting postings[] = {
            {"T0000001", "001", d1, "ACASH", -5000, "1", "C", 1}, {"T0000001", "002", d1, "S0001", 5000, "1", "C", 1},
            {"T0000002", "001", d1, "ACASH", 1200, "1", "C", 2},  {"T0000002", "002", d1, "E0001", -1200, "1", "C", 2},
            {"T0000003", "001", d2, "E0002", -300, "0", "J", 1},  {"T0000003", "002", d2, "S0001", 300, "0", "J", 1},
        };
        for (const Posting& p : postings) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("TVR", Value::str(p.tvr));
            xb::fieldPut("ENT", Value::str(p.ent));
            xb::fieldPut("TDE", Value::str(p.day));
            xb::fieldPut("TCE", Value::str(p.account));
            xb::fieldPut("TAT", Value::num(p.amount, 2));
            xb::fieldPut("TTE", Value::str("0"));
            xb::fieldPut("TTE1", Value::str(p.tte1));
            xb::fieldPut("VTYPE", Value::str(p.type));
            xb::fieldPut("VNO", Value::num(p.number));
        }
        xb::dbCommit();
        xb::dbUnlock();
        xb::declarePublic("SDATE", Value::date(xb::dateFromDtos(year + "0601")));
        xb::declarePublic("EDATE", Value::date(xb::dateFromDtos(year + "0630")));
        xb::declarePublic("DDATE", Value::date(xb::dateFromDtos(year + "0630")));
    }
    static void account(const std::string& code, const std::string& name, double opening) {
        xb::dbSelectArea("master");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("MCE", Value::str(code));
        xb::fieldPut("MNE", Value::str(name));
        xb::fieldPut("MOB", Value::num(opening, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A checklist format "013" + letter with its header, detail, sub-detail, page-break and
    // footer sections; a section's later lines continue its first.
    static void format(const std::string& letter, const std::vector<std::pair<char, std::string>>& lines,
                       double pageBreak = 11) {
        xb::dbSelectArea("crforms");
        ASSERT_TRUE(xb::dbAppend());
        const std::pair<const char*, const char*> fields[] = {{"FCO", "013"}, {"FNA", "CHECKLIST"}, {"ACT", "Y"},
                                                              {"PTR", "0"},   {"FHD1", "H"},        {"FHD2", "B"},
                                                              {"FHD3", "D"},  {"FHD4", "S"},        {"FHD5", "P"}};
        for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("FNO", Value::str(letter));
        xb::fieldPut("FWD", Value::num(8, 2));
        xb::fieldPut("FBR", Value::num(pageBreak, 2));
        xb::dbCommit();
        xb::dbUnlock();
        xb::dbSelectArea("chforms");
        std::map<char, int> seq;
        for (const auto& [section, nd1] : lines) {
            ASSERT_TRUE(xb::dbAppend());
            seq[section] += 5;
            xb::fieldPut("NN", Value::str("013" + letter + section));
            xb::fieldPut("SEQ", Value::num(seq[section]));
            xb::fieldPut("NR", Value::num(seq[section] == 5 ? 1 : 0));
            xb::fieldPut("ND1", Value::str(nd1));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    // Prints the format to the printer (a file here, as printed: no viewer cleans it) and gives
    // its lines, "\f" for each eject, the printer's page-length code left out.
    std::vector<std::string> print(const std::string& key) {
        rs::PCONTROL.set(Value::str("1"));
        rs::SCN1.set(Value::logic(false));
        rs::MPRINTER.set(Value::str("C:\\chk" + key + ".out"));
        kx::A_PRINT2(key);
        xb::closePrinterFiles();
        std::vector<std::string> lines;
        std::string text = kxtest::readBytes(root / ("chk" + key + ".out")), line;
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n' || c == '\f') {
                if (!line.empty() && line[0] != '\x1b') lines.push_back(line);
                if (c == '\f') lines.push_back("\f");
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    std::string year;
};

const std::pair<char, std::string> kHead{'H', "'PAGE '+H003"};
const std::pair<char, std::string> kDetail{'D', "C023+' '+C014+C031"};
const std::pair<char, std::string> kFoot{'B', "'TOTAL '+ALLTRIM(B001)+' '+ALLTRIM(B002)"};
const std::pair<char, std::string> kFoot2{'B', "' '+ALLTRIM(B003)+' '+ALLTRIM(B004)"};

TEST_F(Checklist, DaySubTotalsWithoutTheCashBalance) {
    format("1", {kHead, kDetail, {'S', "'DAY '+ALLTRIM(D001)+' '+ALLTRIM(D002)+' '+ALLTRIM(D003)"}, kFoot, kFoot2});
    const std::vector<std::string> expected = {
        "PAGE 1",
        "ACASH 5000.00 Dr",
        "S0001 5000.00 Cr",
        "ACASH 1200.00 Cr",
        "E0001 1200.00 Dr",
        "DAY 6200.00 6200.00 4",
        "\f",
        "PAGE 1",
        "E0002 300.00 Dr",
        "S0001 300.00 Cr",
        "DAY 300.00 6500.00 2",  // the credits run on over the days
        "TOTAL 6500.00 6500.00 6 0.00",
    };
    EXPECT_EQ(print("0131"), expected);
}

TEST_F(Checklist, TheCashBalanceMovesByThePostingsNotOnCash) {
    // A receipt raises it, a payment lowers it, a journal nets to nothing over its lines.
    format("2", {{'H', "'CASH '+ALLTRIM(H008)"},
                 {'D', "C023+' '+ALLTRIM(C032)+C031"},
                 {'S', "'DAY '+ALLTRIM(D005)"},
                 kFoot,
                 kFoot2});
    const std::vector<std::string> expected = {
        "CASH 10000.00",
        "ACASH 10000.00",
        "S0001 10000.00",
        "ACASH 15000.00",
        "E0001 15000.00",
        "DAY 13800.00",
        "\f",
        "CASH 10000.00",
        "E0002 13800.00",
        "S0001 13500.00",
        "DAY 13800.00",
        "TOTAL 6500.00 6500.00 6 0.00",
    };
    EXPECT_EQ(print("0132"), expected);
}

TEST_F(Checklist, PageTotalsAtEachBreakAndBlanksForAMissingAccount) {
    // The journal's debit goes to an account the firm does not have: its name prints blank.
    xb::dbSelectArea("ftemp");
    xb::dbGoTo(5);
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("TCE", Value::str("X9999"));
    xb::dbCommit();
    xb::dbUnlock();
    // A page breaks past its third row (half an inch).
    format("3",
           {kHead,
            {'D', "C023+' '+C004+C031"},
            {'S', "'DAY '+ALLTRIM(D001)+' '+ALLTRIM(D002)"},
            {'P', "'PAGE '+ALLTRIM(E034)+' '+ALLTRIM(E035)+' DAY '+ALLTRIM(D001)"},
            kFoot,
            kFoot2},
           0.5);
    const std::vector<std::string> expected = {
        "PAGE 1",
        "ACASH CASH",
        "S0001 SHREE GANESH STORES",
        "ACASH CASH",
        "PAGE 5000.00 6200.00 DAY 5000.00",  // the page's debits and credits, the day's debits so far
        "\f",
        "PAGE 2",
        "E0001 RENT",
        "DAY 6200.00 6200.00",
        "\f",
        "PAGE 1",
        "X9999 ",
        "S0001 SHREE GANESH STORES",
        "DAY 300.00 6500.00",
        "TOTAL 6500.00 6500.00 6 0.00",
    };
    EXPECT_EQ(print("0133"), expected);
}

}  // namespace
