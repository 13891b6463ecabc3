// The GST files of one month read back by the programs they are made for: every CSV file decoded
// as UTF-8 with Python's csv module, every workbook opened with openpyxl, and the GSTR-1, GSTR-3B,
// e-invoice and e-way JSON validated against schemas of the published layouts with
// python3-jsonschema (outside_readers_check.py). The month of the demo firm holds a party whose name
// the tables keep in their code page ("CAFÉ MÜLLER"), a party named only with a comma and quotes,
// an intra-state sale, an export with IGST and one under bond, an exempt sale, an HSN sold at two
// rates and an e-way bill.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/einvoice_eway.h"
#include "returns/einvoice_files.h"
#include "returns/eway.h"
#include "returns/gstmenu.h"
#include "returns/gstr1.h"
#include "returns/gstr3b.h"
#include "returns/gstr9.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/sys/process.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

const char* const kCafe = "CAF\x90 M\x9ALLER";  // "CAFÉ MÜLLER" in code page 437

class OutsideReaders : public kxtest::DemoFirm {
protected:
    int year = 0;
    std::string commaBill;
    std::string day(int n) const { return xb::dateToDtos(xb::dateEncode(year, 4, n)); }

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::XVN.set(Value::str("cA"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        int m = 0, d = 0;
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
        ::setenv("KX_DRIVE_C", root.c_str(), 1);  // the converters see the same drive
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        hsnSizeEight();
        party("X0001", kCafe, "0", "27", "27AAACM1234F1ZY", "400002", "MUMBAI,MAHARASHTRA");
        party("X0002", "\",\"", "0", "27", "27AAACQ9876K1ZN", "400003", "MUMBAI,MAHARASHTRA");
        party("X0003", "GLOBEX HANDEL GMBH", "6", "", "", "", "HAMBURG,GERMANY");
        const std::string exempt = exemptHead();
        // Item 2 of the month: the intra-state sale, the exports with and without IGST, the exempt sale.
        const std::string cafe = sale("X0001", 2, {{"00003", 1, 10000, "G0002"}});
        kx::storeEwayRow(cafe, {"0", "35", "SWIFT ROADLINES", "27AAKCS4455P1ZK", "LR2001", day(2), "MH01AB1234", "0",
                                "0", "0", "", "27", "0.00", "0.00", "0"});
        ASSERT_TRUE(kx::setEwayFlag(cafe, true));
        header(sale("X0003", 3, {{"00002", 1, 5000, "G0001"}}), {{"SUPLTYPE", "2"}});
        const std::string bond = sale("X0003", 4, {{"00002", 1, 2000, "G0001"}});
        header(bond, {{"SUPLTYPE", "2"}});
        withoutTax(bond, 2000);
        sale("S0001", 6, {{"00004", 1, 1215, exempt}});
        // Item 3: one HSN at 5 % and at 18 %.
        sale("S0001", 7, {{"00001", 1, 299.50, "G0006"}, {"00001", 1, 1000, "G0002"}});
        commaBill = sale("X0002", 28, {{"00003", 1, 100, "G0002"}});
        openLayouts();
        publics();
        // The converters of the program folder, beside its layout table.
        for (const char* tool : {"halyard", "sextant"}) {
            const fs::path to = xb::hostPath("C:\\KX") / (std::string(tool) + ".exe");
            fs::remove(to);
            fs::copy_file(fs::path(KX_BINARY_DIR) / "tools" / tool, to);
        }
    }
    void TearDown() override {
        ::unsetenv("KX_DRIVE_C");
        ::unsetenv("KX_STANDIN_LOG");
        DemoFirm::TearDown();
    }

    static void hsnSizeEight() {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("sysmain"));
        kx::rs::I__REC.set(Value::num(xb::recNo()));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("HSNSIZE", Value::num(8));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }

    // The letter of the code book's state row of a two-digit state code.
    static std::string stateLetter(const std::string& code) {
        kx::areas::Keep keep;
        if (code.empty() || !keep.select("sysfirm")) return {};
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string vn = xb::fieldGet("VN").s();
            if (!vn.empty() && vn[0] == 'x' && xb::left(xb::alltrim(xb::fieldGet("CHB").s()), 2) == code)
                return xb::alltrim(vn.substr(1));
        }
        return {};
    }

    static void append(const char* alias, const std::vector<std::pair<const char*, std::string>>& fields) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select(alias)) << alias;
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
        xb::dbCommit();
        xb::dbUnlock();
    }

    static void party(const char* code, const std::string& name, const char* type, const std::string& state,
                      const std::string& gstin, const std::string& pin, const std::string& town) {
        append("master", {{"MCE", code},
                          {"MNE", name},
                          {"GP", "A"},
                          {"GP1", "B"},
                          {"BSC", "M/S."},
                          {"CA2", town.substr(0, town.find(','))},
                          {"PVAT", type},
                          {"DIST", stateLetter(state)},
                          {"GSTNDT", gstin.empty() ? "" : "20170701"}});
        append("customer", {{"CCC", code}, {"CA1", "5 HARBOUR STREET"}, {"CA6", town}, {"CDL", gstin}, {"PIN", pin}});
    }

    // A sales head of exempt goods with its tax account of GST group "8".
    static std::string exemptHead() {
        append("master", {{"MCE", "T0090"},
                          {"MNE", "GST EXEMPT"},
                          {"GP", "A"},
                          {"GP1", "0"},
                          {"GSTHEAD", "8"},
                          {"TAXSYSTEM", "1"},
                          {"TAXV", "0"},
                          {"BREIF", "EXEMPT"}});
        append("master", {{"MCE", "G0090"},
                          {"MNE", "SALES EXEMPT"},
                          {"GP", "A"},
                          {"GP1", "1"},
                          {"TAXSYSTEM", "1"},
                          {"TAXHEADS", "T0090"},
                          {"CA2", "T0090"}});
        return "G0090";
    }

    std::string sale(const std::string& party, int dayOf, const std::vector<dorvu::BillLine>& lines) {
        const std::string key = dorvu::saveSaleBill(party, day(dayOf), lines);
        EXPECT_FALSE(key.empty()) << party;
        return key;
    }

    static bool seekBill(const std::string& key) {
        return xb::ordSetFocus("bbn1") && xb::dbSeek(Value::str(xb::left(key, 7)), 0) && xb::rLock();
    }

    static void header(const std::string& key, const std::vector<std::pair<const char*, std::string>>& fields) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("btemp"));
        ASSERT_TRUE(seekBill(key));
        for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
        xb::dbCommit();
        xb::dbUnlock();
    }

    // An export under bond: the bill's line without its IGST, the bill's total its value.
    static void withoutTax(const std::string& key, double value) {
        {
            kx::areas::Keep keep;
            ASSERT_TRUE(keep.select("btemp"));
            ASSERT_TRUE(seekBill(key));
            xb::fieldPut("BTOT", Value::num(value, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("bills"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::rtrim(xb::fieldGet("BBN").s()) != xb::rtrim(key) || !xb::rLock()) continue;
            xb::fieldPut("IGST", Value::num(0, 2));
            xb::fieldPut("GSTBASE", Value::num(value, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }

    // The layout and template tables of the program folder, as the returns menu opens them.
    static void openLayouts() {
        for (const char* t : {"gstr1h", "jsondbf"}) {
            kx::areas::Keep keep;
            xb::dbSelectArea(0);
            ASSERT_TRUE(xb::dbUseArea(true, std::string("C:\\KX\\") + t, t, true)) << t;
        }
    }

    void publics() const {
        auto pub = [](const char* name, const Value& v) { xb::Var{name}.setPublic(v); };
        std::string homeState, gstin, name;
        {
            kx::areas::Keep keep;
            ASSERT_TRUE(keep.select("sysmain"));
            homeState = kx::ftext("FI_STATE");
            gstin = xb::alltrim(kx::ftext("MCN3"));
            name = xb::alltrim(kx::ftext("VV"));
        }
        pub("YMDATE1", Value::str(day(1)));
        pub("YMDATE2", Value::str(day(30)));
        pub("DR_1", Value::str(day(1)));
        pub("DR_2", Value::str(day(30)));
        pub("MUPLOAD", Value::str("1"));
        pub("MVERSION", Value::str("3"));
        pub("MSALES", Value::str("0"));
        pub("MPURCH", Value::str("0"));
        pub("MHSNSIZE", Value::num(8));
        pub("HSUMM", Value::str("1"));
        pub("SRSFLAG", Value::logic(false));
        pub("MCHARS", Value::str("&,.+*%!'()\\/-:\""));
        pub("HOMSTATE", Value::str(homeState));
        pub("FGSTIN", Value::str(gstin));
        pub("FIRMNAME", Value::str(name));
        pub("MCHD", Value::str(""));
    }

    // A folder of the returns (made), as the menu makes it.
    static std::string folder(const std::string& name) {
        const std::string f = "C:\\OUT\\" + name;
        EXPECT_TRUE(kx::makeReportFolder(f)) << f;
        return f;
    }
    static void head(const char* fileType) { xb::Var{"MHEAD"}.setPublic(Value::str(fileType)); }
};

TEST_F(OutsideReaders, EveryFileOfTheMonthOpensInItsReader) {
    // Each closing box and the error file's message are answered with Esc.
    xb::HeadlessTerminal::Options keys;
    keys.onEmpty = xb::HeadlessTerminal::OnEmpty::ReturnKey;
    keys.maxEmptyReturns = 1000;
    xb::HeadlessTerminal term(keys);
    const std::string from = day(1), to = day(30), before = day(27);
    // GSTR-1 as section files, as a workbook and as the portal's JSON.
    head("1");
    kx::GSTR1(folder("R1CSV"), from, to);
    head("0");
    kx::GSTR1(folder("R1XL"), from, to);
    head("2");
    kx::GSTR1(folder("R1JSON"), from, to);
    // GSTR-3B as the sheet and through halyard as the JSON; GSTR-9 with its workbook.
    head("2");
    kx::GSTR3B(folder("R3B"), from, to);
    head("0");
    kx::GSTR9(folder("R9"), from, to);
    // The e-invoices: the month with the bill of the party named ",", refused into the error file;
    // then the bills before it as Format-B sheets with their workbook, and as JSON requests.
    kx::EINVOICE(folder("EIERR"), from, to, "0", 2, "2");
    kx::EINVOICE(folder("EIXL"), from, before, "0", 2, "0");
    kx::EINVOICE(folder("EIA"), from, before, "0", 1, "1");
    kx::EINVOICE(folder("EIJSON"), from, before, "0", 1, "2");
    // The e-way bills as the bulk CSV file and the bulk JSON.
    head("1");
    kx::EWAY(folder("EWAY"), from, to, "0");
    const kx::EwayRows rows = kx::ewayRows(from, to, "0", 8);
    ASSERT_TRUE(rows.refusal.empty()) << rows.refusal;
    ASSERT_TRUE(kx::writeReturnFile("C:\\OUT\\EWAY\\EWAY" + to.substr(4, 4) + ".json",
                                    kx::ewayJson(rows, kx::readJsonTemplate("EWAY", "0"))));

    const fs::path said = root / "outside_readers.txt";
    const xb::RunResult check = xb::runProgram(
        "/usr/bin/python3", {std::string(KX_SOURCE_DIR) + "/tests/unit/returns/outside_readers_check.py",
                             xb::hostPath("C:\\OUT").string(), std::string(KX_SOURCE_DIR), to, said.string()});
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(check.ok()) << check.error << "\n" << text;
}

}  // namespace
