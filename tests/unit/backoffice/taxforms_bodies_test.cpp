// The tax-form register and the statement of a form through user formats, by the back-office
// program's engine: the register's rows in the order gathered with their total, the statement's
// form, party and bills with the bills' other forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/procs.h"
#include "backoffice/taxforms.h"
#include "format_lines.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/format_printing.h"
#include "taxforms_fixture.h"

namespace {

using xb::Value;
namespace tf = kx::taxforms;

class TaxFormBodies : public taxformtest::TaxFormFirm {
protected:
    void SetUp() override {
        TaxFormFirm::SetUp();
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"nara1", "master", "area", "crforms", "chforms", "cvforms", "customer"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
        tf::FormEntry f;
        f.book = "00001";
        f.number = "AB123456";
        f.date = "20240620";
        f.billAmount = 11800;
        f.formAmount = 11800;
        tf::recordForm(first, f, {second});
    }
    void TearDown() override {
        kxtest::endFormatPrinting();
        term.reset();
        TaxFormFirm::TearDown();
    }
    static void format(const std::string& key, const std::string& header, const std::string& detail,
                       const std::string& footer) {
        designertest::writeFormat(key, header, detail, footer);
    }
    std::vector<std::string> print(const std::string& key) { return designertest::printThroughEngine(root, key); }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// The register of the rows gathered, form-number-wise: a line a bill and the bills' total.
TEST_F(TaxFormBodies, TheRegisterThroughAUserFormat) {
    pending("0000104", "20240701", 999);  // after the range
    tf::RegisterOptions o;
    o.from = "20240601";
    o.to = "20240630";
    o.type = "C";
    o.sequence = 2;
    ASSERT_EQ(tf::gatherRegister(o), 2);
    format("028B", "H005+' '+H006", "C001+' '+C007+' '+C008+C009+' '+TRIM(C010)+' '+C016", "'TOTAL '+B001+B004+B002");
    const std::vector<std::string> want = {
        "Receipt C FORM",
        "1 0000101 05/06/2024    11800.00 AB123456 Entered",
        "2 0000102 12/06/2024     5900.00 AB123456 Entered",
        "TOTAL 2    17700.00    17700.00",
    };
    EXPECT_EQ(print("028B"), want) << term->dump();
}

// The statement of the form on the current row: the form and its party, a line a bill recorded
// under it, another form of the same bill, the total in words.
TEST_F(TaxFormBodies, TheStatementOfAFormThroughAUserFormat) {
    xb::dbSelectArea("sysfirm");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("VN", Value::str("6F"));
    xb::fieldPut("VV", Value::str("F FORM"));
    xb::dbCommit();
    xb::dbUnlock();
    const uint32_t other = pending("0000101", "20240605", 11800);
    xb::dbSelectArea("forms");
    xb::dbGoTo(other);
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("FFT", Value::str("F"));
    xb::fieldPut("FFN", Value::str("F-77"));
    xb::dbCommit();
    xb::dbUnlock();
    format("029B", "H006+' '+H007+' '+H008+' '+H011", "C002+' '+C005+' '+C025+' '+C026", "B004+' '+B005");
    xb::dbSelectArea("forms");
    xb::dbGoTo(first);
    const std::vector<std::string> want = {
        "C FORM AB123456 20/06/2024 SHREE GANESH STORES",
        "0000101     11800.00 F FORM F-77",
        "0000102      5900.00",
        "    17700.00 SEVENTEEN THOUSAND SEVEN HUNDRED ONLY",
    };
    EXPECT_EQ(print("029B"), want);
}

}  // namespace
