// Voucher printing on a firm of its own made beside the demo firm's run state: the checklist's
// work table (all vouchers, pending hundis), its built-in layout, and the credit note of the fixed
// layout, each printed to a file read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backoffice/vprint.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "support/format_printing.h"
#include "support/tables.h"

namespace {

using xb::Value;
namespace rs = kx::rs;

struct Posting {
    std::string tvr, ent, day, account;
    double amount;
    std::string type = "J", tte = "0", duedt;
    double irate = 0;
};

class VoucherPrint : public kxtest::FormatPrinting {
protected:
    void SetUp() override {
        FormatPrinting::SetUp();
        // Each date in these tests is built as this year plus MMDD, so the postings fall in the
        // run state's year; the hundi test also adds one to it for the following March.
        year = std::to_string(xb::dateYear(rs::DATE1.get().j()));
        // The host directory is made before the five tables are created under C:\OWN, and the
        // accounts below are appended to its master.
        std::filesystem::create_directories(root / "own");
        for (const char* t : {"trans", "master", "customer", "nara", "duehundi"})
            kxtest::createTable("C:\\OWN", t, kxtest::tableFields(t), kxtest::tableIndexes(t));
        account("ACASH", "CASH", "");
        // The checklist prints CA2 after the name, so this account is expected as "SHREE GANESH
        // STORES JAIPUR".
        account("S0001", "SHREE GANESH STORES", "JAIPUR");
        account("E0001", "RENT", "");
        account("E0002", "DISCOUNT", "");
    }
    // A failed append ends the helper early through ASSERT_TRUE, and the row is not written.
    static void account(const std::string& code, const std::string& name, const std::string& ca2) {
        xb::dbSelectArea("master");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("MCE", Value::str(code));
        xb::fieldPut("MNE", Value::str(name));
        xb::fieldPut("CA2", Value::str(ca2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // EXPECT_TRUE is used here because ASSERT_TRUE cannot sit in a function returning a value. The
    // record number returned is what the credit note test hands to MTPRG. VNO and TTE1 are the
    // same on every posting.
    static uint32_t post(const Posting& p) {
        xb::dbSelectArea("trans");
        EXPECT_TRUE(xb::dbAppend());
        xb::fieldPut("TVR", Value::str(p.tvr));
        xb::fieldPut("ENT", Value::str(p.ent));
        xb::fieldPut("TDE", Value::str(p.day));
        xb::fieldPut("TCE", Value::str(p.account));
        xb::fieldPut("TAT", Value::num(p.amount, 2));
        xb::fieldPut("TTE", Value::str(p.tte));
        xb::fieldPut("TTE1", Value::str("0"));
        xb::fieldPut("VTYPE", Value::str(p.type));
        xb::fieldPut("VNO", Value::num(1));
        xb::fieldPut("DUEDT", Value::str(p.duedt));
        xb::fieldPut("IRATE", Value::num(p.irate, 2));
        xb::dbCommit();
        xb::dbUnlock();
        return xb::recNo();
    }
    // A hundi key (voucher plus line) may get several rows; the hundi test expects only the last
    // appended row for a key to count.
    static void due(const std::string& tvrn, const std::string& date, double rate) {
        xb::dbSelectArea("duehundi");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("TVRN", Value::str(tvrn));
        xb::fieldPut("DUEDT", Value::str(date));
        xb::fieldPut("IRATE", Value::num(rate, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The rows of ftemp: voucher key + line, due date, rate.
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        xb::dbSelectArea("FTEMP");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            out.push_back(xb::fieldGet("TVR").s() + xb::fieldGet("ENT").s() + " " +
                          xb::alltrim(xb::fieldGet("TVR2").s()) + " " +
                          xb::alltrim(xb::strNum(xb::fieldGet("IRATE").n(), 6, 2)));
        return out;
    }
    // Runs the printing into a printer file; its bytes.
    template <class F>
    std::string printed(const std::string& name, F print, int startRow = 0) {
        xb::setPrinterTo("C:\\" + name);
        xb::setConsole(false);
        xb::setPrint(true);
        xb::setPrc(startRow, 0);
        print();
        xb::closePrinterFiles();
        xb::setPrint(false);
        xb::setConsole(true);
        return kxtest::readBytes(root / name);
    }
    std::string year;
};

TEST_F(VoucherPrint, TheBuiltInChecklistListsThePostingsWithTheirNarrations) {
    const std::string d1 = year + "0601";
    post({"T0000001", "001", d1, "ACASH", -5000, "C", "0", "", 0});
    post({"T0000001", "002", d1, "S0001", 5000, "C", "0", "", 0});
    // fillVoucherList still counts this row, giving 3, but the printed checklist leaves it out.
    post({"T0000002", "001", d1, "E0001", 100, "J", "3", "", 0});  // a day total: never listed
    // The narration is 86 characters. The checklist prints the 55 A's after "Description:" and the
    // 30 B's on a line indented by 13 spaces.
    kx::writeNarration("T0000001", "002", std::string(55, 'A') + " " + std::string(30, 'B'));
    kx::VoucherList all;
    all.from = d1;
    all.to = year + "0630";
    ASSERT_EQ(kx::fillVoucherList(all), 3);
    const std::vector<std::string> got =
        kxtest::printedLines(printed("list.prn", [&] { kx::printDefaultChecklist(d1, year + "0630"); }));
    std::vector<std::string> body;
    // Only voucher lines, description lines and narration continuations (first non-blank at index
    // 13) are kept; headings and totals are ignored.
    for (const std::string& l : got)
        if (l.rfind("T0000", 0) == 0 || l.find("Description:") != std::string::npos || l.find_first_not_of(' ') == 13)
            body.push_back(l);
    // The negative ACASH amount prints as Debit and the positive S0001 amount as Credit, both
    // unsigned. The date is dd/mm/yy. "Debit" is padded to the width of "Credit".
    const std::vector<std::string> expected = {
        "T0000001 ACASH    5000.00 01/06/" + year.substr(2) + " Debit CASH",
        "T0000001 S0001    5000.00 01/06/" + year.substr(2) + "Credit SHREE GANESH STORES JAIPUR",
        "  Description: " + std::string(55, 'A'),
        "             " + std::string(30, 'B'),
    };
    EXPECT_EQ(body, expected);
    EXPECT_NE(got.back().find('\f'), std::string::npos);  // the list ends with an eject
}

TEST_F(VoucherPrint, HundiChecklistLeavesOutLaterDueDatesAndPaidHundis) {
    const std::string march = std::to_string(std::stoi(year) + 1) + "0331";
    // Posting rates are 1, but the listed rate comes from the duehundi row, or 0.00 when a hundi
    // has none.
    post({"T0000011", "001", year + "1201", "S0001", -1000, "H", "0", "", 1});             // due 15/04: after the end
    post({"T0000012", "001", year + "1202", "S0001", -2000, "H", "0", "", 1});             // due 20/03
    post({"T0000013", "001", year + "1203", "S0001", -3000, "H", "0", "T0000099001", 1});  // paid
    post({"T0000014", "001", year + "1204", "S0001", -4000, "H", "0", "", 1});  // no due date: the date asked
    const std::string next = std::to_string(std::stoi(year) + 1);
    due("T0000011001", next + "0310", 12);
    due("T0000011001", next + "0415", 12);  // the last row counts
    due("T0000012001", next + "0320", 18);
    // Hundi 13 falls due inside the period, but its DUEDT names a voucher line, so it is expected
    // to be left out as paid.
    due("T0000013001", next + "0301", 18);
    kx::VoucherList l;
    l.from = year + "0401";
    l.to = l.due = march;
    l.choice = kx::VoucherChoice::Hundi;
    // Hundi 11's last due row (15/04) falls after l.due, and hundi 13 is paid. Hundi 14 has no
    // duehundi row, so it lists l.due with rate 0.00.
    ASSERT_EQ(kx::fillVoucherList(l), 2);
    const std::vector<std::string> expected = {"T0000012001 " + next + "0320 18.00", "T0000014001 " + march + " 0.00"};
    EXPECT_EQ(listed(), expected);
}

TEST_F(VoucherPrint, InterestVouchersByTheirHundisDueDates) {
    const std::string y = year;
    // Hundis: 31 unpaid, due 10/05 then 10/06; 32 paid, due 20/05; 33 unpaid, due 01/06.
    post({"T0000031", "001", y + "0401", "S0001", -2000, "H", "0", "", 1});
    post({"T0000032", "001", y + "0401", "S0001", -3000, "H", "0", "T0000099001", 1});
    post({"T0000033", "001", y + "0401", "S0001", -4000, "H", "0", "", 1});
    due("T0000031001", y + "0510", 12);
    due("T0000031001", y + "0610", 12);
    due("T0000032001", y + "0520", 12);
    due("T0000033001", y + "0601", 12);
    // Interest on each: the due date is the hundi's last on or before the interest voucher's date.
    post({"T0000041", "001", y + "0601", "S0001", -20, "I", "0", "T0000031001", 0});
    post({"T0000042", "001", y + "0701", "S0001", -30, "I", "0", "T0000032001", 0});
    post({"T0000043", "001", y + "0701", "S0001", -40, "I", "0", "T0000033001", 0});
    struct Case {
        kx::InterestOption option;
        std::vector<std::string> listed;  // voucher, due date, hundi amount
    };
    // With the period ending 15/05, Matured keeps 41, whose due date 10/05 falls by then; 42 is
    // due 20/05 and is paid. Pending keeps the two unpaid hundis, 41 and 43. All keeps all three.
    const Case cases[] = {
        {kx::InterestOption::Matured, {"T0000041 " + y + "0510 2000.00"}},
        {kx::InterestOption::Pending, {"T0000041 " + y + "0510 2000.00", "T0000043 " + y + "0601 4000.00"}},
        {kx::InterestOption::All,
         {"T0000041 " + y + "0510 2000.00", "T0000042 " + y + "0520 3000.00", "T0000043 " + y + "0601 4000.00"}},
    };
    for (const Case& c : cases) {
        kx::VoucherList l;
        l.from = y + "0401";
        l.to = y + "0515";
        l.choice = kx::VoucherChoice::Interest;
        l.interest = c.option;
        ASSERT_EQ(kx::fillVoucherList(l), int(c.listed.size()));
        std::vector<std::string> got;
        xb::dbSelectArea("FTEMP");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            got.push_back(xb::fieldGet("TVR").s() + " " + xb::alltrim(xb::fieldGet("TVR2").s()) + " " +
                          xb::alltrim(xb::strNum(xb::fieldGet("TAT0").n(), 10, 2)));
        // The option's number is streamed so that a failure names the failing case.
        EXPECT_EQ(got, c.listed) << int(c.option);
    }
}

TEST_F(VoucherPrint, APeriodStartingAfterItsEndIsRefused) {
    // A refusal is a non-empty message; equal start and end dates are accepted with an empty
    // string.
    EXPECT_EQ(kx::voucherPeriodRefusal(year + "0602", year + "0601"), "Starting date exceeds ending date:");
    EXPECT_EQ(kx::voucherPeriodRefusal(year + "0601", year + "0601"), "");
}

TEST_F(VoucherPrint, ACreditNoteOfTwoCreditsInWords) {
    const std::string d2 = year + "0602";
    // Positive amounts are credits as in the checklist, so S0001 gets credits of 1250 and 750.50
    // and a debit of 100. E0002 gets a debit of 1900.50, which balances the voucher.
    const uint32_t rec = post({"T0000021", "001", d2, "S0001", 1250, "J", "0", "", 0});
    post({"T0000021", "002", d2, "S0001", 750.50, "J", "0", "", 0});
    post({"T0000021", "003", d2, "S0001", -100, "J", "0", "", 0});
    post({"T0000021", "004", d2, "E0002", -1900.50, "J", "0", "", 0});
    kx::writeNarration("T0000021", "001", "RATE DIFFERENCE");
    kx::writeNarration("T0000021", "002", "DAMAGED GOODS");
    const std::vector<std::string> got =
        kxtest::printedLines(printed("note.prn", [&] { kx::MTPRG("T0000021", 2, "", rec); }));
    auto has = [&got](const std::string& s) {
        for (const std::string& l : got)
            if (l.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("CREDIT NOTE"));
    EXPECT_TRUE(has("The following amount is Credited  as detailed below:"));
    // Each line: serial, narration, dashes to column 75, ">" and the amount ending at column 96.
    const std::string line1 = " 1. RATE DIFFERENCE" + std::string(56, '-') + ">" + std::string(13, ' ') + "1250.00";
    const std::string line2 = " 2. DAMAGED GOODS" + std::string(58, '-') + ">" + std::string(14, ' ') + "750.50";
    EXPECT_TRUE(has(line1));
    EXPECT_TRUE(has(line2));
    EXPECT_FALSE(has("100.00"));  // the debit of the party is not on a credit note
    // The total of the two credits is 1250 + 750.50 = 2000.50.
    EXPECT_TRUE(has("2000.50"));
    EXPECT_TRUE(has("RUPEES TWO THOUSAND AND PAISE FIFTY ONLY"));
    // The printer at row 30: the note starts at row 36 of the same page.
    const std::string second = printed(
        "note2.prn", [&] { kx::MTPRG("T0000021", 2, "", rec); }, 30);
    EXPECT_GT(second.find('\f'), second.find("CREDIT NOTE"));  // the page ejects after it, not before
    const std::vector<std::string> rows = kxtest::printedLines(second);
    ASSERT_GT(rows.size(), 6u);
    EXPECT_NE(rows[6].find("CREDIT NOTE"), std::string::npos) << second;
}

}  // namespace
