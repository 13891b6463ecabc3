// The tax forms of a party: a form recorded on one bill and, with "Selective", on the other bills
// chosen; the removal of a form; the register of a form type from the node's work table.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/taxforms.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "taxforms_fixture.h"

namespace {

using xb::Value;
namespace tf = kx::taxforms;

// Adds nara1, master and area to the tables TaxFormFirm opens, and declares the print run state
// whose values printed() and the tax-number test set.
class TaxForms : public taxformtest::TaxFormFirm {
protected:
    void SetUp() override {
        TaxFormFirm::SetUp();
        for (const char* t : {"nara1", "master", "area"}) open(t);
        kx::declarePrintRunState();
    }
    // What print writes on an output opened to a text file.
    std::string printed(const std::function<void()>& print) {
        // The file goes in the firm folder as a DOS-style path, and hostFileName maps it to the
        // host file when it is read back.
        const std::string file = firm + "\\TFPRINT.TXT";
        // SCN1, MFNAME and PCONTROL choose the output that OPRINT("0") opens. OPRINT("1") and the
        // printer reset to "" come after print, so the whole text is read from the file.
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str(file));
        kx::rs::PCONTROL.set(Value::str("1"));
        kx::OPRINT("0");
        print();
        kx::OPRINT("1");
        xb::setPrinterTo("");
        std::ifstream in(xb::hostFileName(file));
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The form entered in every test: book 00001, number AB123456, dated 20 June 2024, for
    // 11,800.00 like the first bill. Its remark S0001 is what the quantity statement shows on the
    // first bill, where the second bill shows its own FBP, LAPTOP.
    static tf::FormEntry form() {
        tf::FormEntry f;
        f.book = "00001";
        f.number = "AB123456";
        f.date = "20240620";
        f.billAmount = 11800;
        f.formAmount = 11800;
        f.remark = "S0001";
        return f;
    }
    // The nara1 rows that keep a form: bill key, book and form number.
    static std::vector<std::string> keptForms() {
        // A row counts as a kept form only if its BDC is "6C", the VN the fixture gave the C FORM
        // type in sysfirm. Each entry joins BBN, trimmed BGC, trimmed BOA, BDE and BVL with ":".
        std::vector<std::string> out;
        xb::dbSelectArea("nara1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BDC").s() == "6C")
                out.push_back(xb::fieldGet("BBN").s() + ":" + xb::alltrim(xb::fieldGet("BGC").s()) + ":" +
                              xb::alltrim(xb::fieldGet("BOA").s()) + ":" + xb::fieldGet("BDE").s() + ":" +
                              xb::fieldGet("BVL").s());
        return out;
    }
};

TEST_F(TaxForms, SelectiveRecordsTheFormOnEveryChosenBill) {
    // The bill the form is recorded on is also in the chosen list, and both rows must end with the
    // form's number, date and book and FMD "0".
    tf::recordForm(first, form(), {first, second});
    for (uint32_t r : {first, second}) {
        EXPECT_EQ(field(r, "FFN"), "AB123456");
        EXPECT_EQ(field(r, "FFD"), "20240620");
        EXPECT_EQ(field(r, "BOOKN"), "00001");
        EXPECT_EQ(field(r, "FMD"), "0");
    }
    // The loop's last field() call left the forms table on the second row, so this reads that
    // bill's own 5,900.00.
    EXPECT_EQ(xb::fieldGet("FBA").n(), 5900);  // the other bill keeps its own amount
    // Only the other bill gets a nara1 row, under the key "s0000102". The bill the form was
    // entered on gets none.
    EXPECT_EQ(keptForms(), std::vector<std::string>{"s0000102:00001:AB123456:20240620:1"});
    // Recorded again: the bill's row is written again, not added.
    tf::recordForm(first, form(), {second});
    EXPECT_EQ(keptForms().size(), 1u);
}

TEST_F(TaxForms, ABillOfAnotherPartyOrFormTypeIsNotTaken) {
    // This row is changed to party S0002, so the form of S0001's bill must pass it over even
    // though it is in the chosen list.
    const uint32_t other = pending("0000103", "20240613", 100);
    xb::dbSelectArea("forms");
    xb::dbGoTo(other);
    xb::dbRLock();
    xb::fieldPut("FPC", Value::str("S0002"));
    xb::dbCommit();
    xb::dbUnlock();
    tf::recordForm(first, form(), {other});
    EXPECT_EQ(field(other, "FFN"), "");
    EXPECT_EQ(field(other, "FMD"), "1");
    EXPECT_TRUE(keptForms().empty());
}

TEST_F(TaxForms, RemovingAFormLeavesTheRowPendingAndTheOthersAsTheyWere) {
    tf::recordForm(first, form(), {second});
    // Only the row given is cleared: its form fields go blank and FMD returns to "1", while the
    // second bill keeps the form.
    tf::clearForm(first);
    EXPECT_EQ(field(first, "FFN"), "");
    EXPECT_EQ(field(first, "FFD"), "");
    EXPECT_EQ(field(first, "BOOKN"), "");
    EXPECT_EQ(field(first, "FMD"), "1");
    EXPECT_EQ(field(second, "FFN"), "AB123456");
    EXPECT_EQ(field(second, "FMD"), "0");
}

TEST_F(TaxForms, TheFormNumberWiseRegisterListsBothBillsAndTheirTotal) {
    tf::recordForm(first, form(), {second});
    pending("0000104", "20240701", 999);  // after the range
    tf::RegisterOptions o;
    o.from = "20240601";
    o.to = "20240630";
    o.type = "C";
    o.sequence = 2;
    // Two rows are gathered: the two June bills. The July bill falls after o.to.
    EXPECT_EQ(tf::gatherRegister(o), 2);

    const std::string s = printed([&] { tf::printRegister(o); });
    // The heading and rows print dates as dd/mm/yy, so 20240601 shows as 01/06/24.
    EXPECT_NE(s.find("STATEMENT OF TAX FORM:(C FORM) w.e.f.01/06/24 to 30/06/24   ENTERED"), std::string::npos) << s;
    EXPECT_NE(s.find("FORM NO.-WISE"), std::string::npos) << s;
    EXPECT_NE(s.find("0000101 05/06/24      11800.00 AB123456"), std::string::npos) << s;
    EXPECT_NE(s.find("0000102 12/06/24       5900.00 AB123456"), std::string::npos) << s;
    EXPECT_EQ(s.find("0000104"), std::string::npos) << s;
    EXPECT_NE(s.find("17700.00"), std::string::npos) << s;
}

TEST_F(TaxForms, TheStatementOfAFormListsItsBillsAndTheTotalInWords) {
    tf::recordForm(first, form(), {second});
    xb::dbSelectArea("forms");
    // The statement is of the form on the current forms row, so the table is left on the row the
    // form was entered on.
    xb::dbGoTo(first);
    const std::string s = printed([] { tf::printStatement(); });
    EXPECT_NE(s.find("STATEMENT OF C FORM :AB123456 Dtd:20/06/24"), std::string::npos) << s;
    EXPECT_NE(s.find("Buyer  : SHREE GANESH STORES"), std::string::npos) << s;
    EXPECT_NE(s.find("0000101 05/06/24      11800.00      11800.00"), std::string::npos) << s;
    EXPECT_NE(s.find("0000102 12/06/24       5900.00       5900.00"), std::string::npos) << s;
    EXPECT_NE(s.find("17700.00"), std::string::npos) << s;
    // 17,700.00 is 11,800.00 plus 5,900.00: both bills under the form, summed and then written in
    // words.
    EXPECT_NE(s.find("RUPEES SEVENTEEN THOUSAND SEVEN HUNDRED ONLY"), std::string::npos) << s;
}

// The statement gives each side's tax numbers under its name: the party's GSTIN as its CST number
// and its TIN as its SST number from its customer row, the firm's GSTIN; a missing number is left
// out, and a side without numbers shows none.
TEST_F(TaxForms, TheStatementGivesEachSidesTaxNumbers) {
    // S0001's customer row is locked if order 1 finds it, else appended with that code. CDL takes
    // the party's GSTIN and CDL1 its TIN.
    open("customer");
    xb::dbSetOrder(1);
    if (xb::dbSeek(Value::str("S0001"), 0)) {
        ASSERT_TRUE(xb::dbRLock());
    } else {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CCC", Value::str("S0001"));
    }
    xb::fieldPut("CDL", Value::str("09AAACS1234F1Z5"));
    xb::fieldPut("CDL1", Value::str("09876543210"));
    xb::dbCommit();
    xb::dbUnlock();
    tf::recordForm(first, form(), {second});
    struct Case {
        const char* firmGstin;
        std::vector<std::string> shown, notShown;
    };
    // First case: the firm has a GSTIN and the party has both numbers, so no empty "(SST No.)" may
    // show. Second case: the firm's GSTIN is empty, so no seller CST number appears at all.
    const Case cases[] = {
        {"09AAACD1234E1Z2",
         {"Seller : ", "         (CST No.09AAACD1234E1Z2)\n", "Buyer  : SHREE GANESH STORES",
          "         (CST No.09AAACS1234F1Z5)  (SST No.09876543210)"},
         {"(SST No.)"}},
        {"", {"         (CST No.09AAACS1234F1Z5)  (SST No.09876543210)"}, {"(CST No.)", "(CST No.09AAACD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmGstin);
        // CN3 holds the firm's GSTIN for the run of each case.
        kx::rs::CN3.set(Value::str(c.firmGstin));
        xb::dbSelectArea("forms");
        xb::dbGoTo(first);
        std::string s = printed([] { tf::printStatement(); });
        // Carriage returns are dropped so that the "\n" in the expected text matches the line
        // ends.
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        for (const std::string& t : c.shown) EXPECT_NE(s.find(t), std::string::npos) << t << "\n" << s;
        for (const std::string& t : c.notShown) EXPECT_EQ(s.find(t), std::string::npos) << t << "\n" << s;
    }
}

// With quantities (asked in edition K): a second line a bill with the quantity of its lines.
TEST_F(TaxForms, TheStatementWithTheBillsQuantities) {
    open("bills");
    // Bill 0000101 gets lines of 2 and 3.5 and bill 0000102 one of 5, so the statement must sum
    // each bill's lines.
    for (const auto& [bill, qty] : {std::pair{"0000101", 2.0}, {"0000101", 3.5}, {"0000102", 5.0}}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str(bill));
        xb::fieldPut("BQY", Value::num(qty, 3));
        xb::dbCommit();
        xb::dbUnlock();
    }
    tf::recordForm(first, form(), {second});
    xb::dbSelectArea("forms");
    xb::dbGoTo(first);
    std::string s = printed([] { tf::printStatement(true); });
    std::erase(s, '\r');
    // 5.500 is the 2.000 and 3.500 of bill 0000101's lines added up, printed on an indented second
    // line under the bill.
    EXPECT_NE(s.find("0000101 05/06/24      11800.00      11800.00 S0001\n        Quantity :        5.500"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("0000102 12/06/24       5900.00       5900.00 LAPTOP\n        Quantity :        5.000"),
              std::string::npos)
        << s;
    // Without the true argument the same statement prints no quantity line.
    EXPECT_EQ(printed([] { tf::printStatement(); }).find("Quantity"), std::string::npos);
}

}  // namespace
