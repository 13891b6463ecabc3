// The annexure ANX-1 on the demo firm's first month: the forms' section files, the rows of the
// demo bills, the workbook of the converter, a failing converter, and the folders of ANX-1 kept
// apart from those of the GST returns.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "menu_run.h"
#include "returns/gstmenu.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/sys/process.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

const char* const kAll[] = {"B2C", "B2B", "EXP", "SEZ", "DE", "ECOM", "REV", "IMPS", "IMPG", "IMSEZ"};

class Anx1Screen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        xb::settings().century = true;
        xb::settings().dateFormat = "dd/mm/yyyy";
        xb::settings().eventMask = xb::INKEY_ALL;
        fs::create_directories(root / "d");
        xb::setDriveMapping('D', root / "d");
        kx::rs::XVN.set(Value::str("cA"));
        kx::rs::SAL_F.set(Value::str(" bnk > 0 "));
        kx::rs::F_GSTSYS.set(Value::str("0"));
        const std::string y1 = xb::dateToDtos(kx::rs::DATE1.value().j());
        year = y1.substr(0, 4);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        // The converters see the same drives.
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_DRIVE_D", (root / "d").c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"KX_STANDIN_LOG", "KX_DRIVE_C", "KX_DRIVE_D"}) ::unsetenv(v);
        xb::setDriveMapping('D', fs::path());
        DemoFirm::TearDown();
    }
    // Runs ANX-1 of the form (1 Normal, 2 Sahaj, 3 Sugam) on the first month, Excel or JSON.
    bool run(int form, bool json = false, const std::string& folderKeys = "{Enter}", bool confirmNo = false) {
        const std::vector<kxtest::Answer> answers = {
            {"warning", "Y"},
            {"form", form == 1 ? std::string("{Enter}") : "{Down " + std::to_string(form - 1) + "}{Enter}"},
            {"start", "{Ctrl-Y}0104" + year},
            {"last", "{Ctrl-Y}3004" + year},
            {"folder", folderKeys},
            {"series", "{Enter}"},
            {"sales", "{Enter}"},
            {"purchase", "{Enter}"},
            {"hsn size", "{Enter}"},
            {"grouping", "{Enter}"},
            {"file type", json ? "{Down}{Enter}" : "{Enter}"},
            {"upload", json ? "{Down}{Enter}" : ""},
            {"confirm", confirmNo ? "{Down}{Enter}" : "{Enter}"},
            {"closing box", confirmNo ? "" : "Y"}};
        std::vector<kxtest::Answer> used;
        for (const auto& a : answers)
            if (!a.keys.empty()) used.push_back(a);
        return kxtest::runKeepingScreens(
            h, used, [] { kx::NRPRG26(); }, shots);
    }
    bool shown(const std::string& text) const { return kxtest::shownIn(shots, text); }
    // A file of a folder of drive D: as the programs name it (the host keeps names in lower case).
    static fs::path out(const std::string& folder, const std::string& name) {
        return xb::hostPath("D:\\GST_REPO\\" + folder + "\\" + name);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> sectionFiles(const std::string& form) const {
        std::vector<std::string> found;
        for (const char* s : kAll)
            if (fs::exists(out(form, std::string(s) + "_04.csv"))) found.push_back(s);
        return found;
    }
    void failingSextant() { failing("sextant"); }
    void failing(const std::string& converter) {
        const fs::path p = root / "kx" / (converter + ".exe");
        fs::remove(p);
        std::ofstream(p) << "#!/bin/sh\nexit 1\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    std::string storedFolder(const std::string& key) {
        xb::dbCloseAll();
        open("customer");
        const std::string f = xb::dbSeek(Value::str(key), 0) ? xb::alltrim(xb::fieldGet("CA4").s()) : "(none)";
        xb::dbCloseAll();
        return f;
    }

    std::string year;
    kxtest::ScreenHarness h;
    std::vector<kxtest::Shot> shots;
};

// Each form writes its sections; with a converter that fails they stay, with one that made the
// workbook they are erased.
TEST_F(Anx1Screen, FormsWriteTheirSectionFiles) {
    failingSextant();
    struct Case {
        int form;
        const char* folder;
        std::vector<std::string> sections;
    };
    const Case cases[] = {
        {1, "Normal", {"B2C", "B2B", "EXP", "SEZ", "DE", "ECOM", "REV", "IMPS", "IMPG", "IMSEZ"}},
        {2, "Sahaj", {"B2C", "REV"}},
        {3, "Sugam", {"B2C", "B2B", "REV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(run(c.form)) << h.stoppedAt();
        EXPECT_EQ(sectionFiles(c.folder), c.sections);
        EXPECT_TRUE(shown("sextant.exe failed")) << "the failure is told";
        EXPECT_TRUE(fs::exists(out(c.folder, "SECTNR1_04.csv")));
    }
    EXPECT_EQ(kx::rs::SAL_F.text(), " bnk > 0 ");
    EXPECT_EQ(kx::rs::F_GSTSYS.text(), "0");
}

// The demo month's rows: B2C by place and rate, B2B bill-wise with the credit note.
TEST_F(Anx1Screen, DemoMonthRows) {
    failingSextant();
    ASSERT_TRUE(run(1)) << h.stoppedAt();
    const std::string b2c = read(out("Normal", "B2C_04.csv"));
    EXPECT_NE(b2c.find("\n24-Gujarat,0.00,No,18.00,252000.00,"), std::string::npos) << b2c;
    EXPECT_NE(b2c.find("\n27-Maharashtra,0.00,No,18.00,5000.00,"), std::string::npos) << b2c;
    const std::string b2b = read(out("Normal", "B2B_04.csv"));
    EXPECT_NE(b2b.find("SHREE GANESH STORES"), std::string::npos) << b2b;
    EXPECT_NE(b2b.find("KAVERI DISTRIBUTORS"), std::string::npos) << b2b;
    EXPECT_NE(b2b.find("SHREE GANESH STORES,Credit Note,R-1,"), std::string::npos) << b2b;
    EXPECT_NE(b2b.find("SHREE GANESH STORES,Invoice,A-1,05-04-" + year + ",51152.00,"), std::string::npos) << b2b;
    EXPECT_EQ(b2b.find("NAVRANG"), std::string::npos) << b2b;
    const std::string list = read(out("Normal", "SECTNR1_04.csv"));
    EXPECT_NE(list.find("\r\nSection,Date,billno,taxrate/hsn,Taxable,IGST,CGST,SGST,CESS\r\n"), std::string::npos)
        << list;
    EXPECT_NE(list.find("B2C,15-Apr-" + year + ",A-3,18.00,"), std::string::npos) << list;
}

// Sahaj with the converter of the build: SAHAJ_04.xlsx and no section file left; the folder
// remembered in its own row, apart from the GST returns' rows.
TEST_F(Anx1Screen, SahajWorkbookAndItsOwnFolderRow) {
    ASSERT_TRUE(run(2)) << h.stoppedAt();
    EXPECT_TRUE(fs::exists(out("Sahaj", "SAHAJ_04.xlsx")));
    EXPECT_TRUE(sectionFiles("Sahaj").empty());
    EXPECT_TRUE(shown("GST-Reports(NEW) are prepared in the folder D:\\GST_REPO\\SAHAJ"));
    EXPECT_EQ(storedFolder("gpt32"), "D:\\GST_REPO\\SAHAJ") << "as the folder field keeps it";
    EXPECT_EQ(storedFolder("gpt12"), "(none)") << "GSTR-2's folder row is not ANX-1's";
    // The remembered folder is offered next time.
    ASSERT_TRUE(run(2, false, "{Ctrl-Y}D:\\ANX{Enter}")) << h.stoppedAt();
    EXPECT_EQ(storedFolder("gpt32"), "D:\\ANX");
    EXPECT_TRUE(fs::exists(xb::hostPath("D:\\ANX\\SAHAJ_04.xlsx")));
}

// JSON: the converter makes SUGAM_04.json of the Sugam files and they go; a converter that makes
// no file leaves the section files, and the row says so.
TEST_F(Anx1Screen, JsonThroughTheConverter) {
    ASSERT_TRUE(run(3, true)) << h.stoppedAt();
    const std::string json = read(out("Sugam", "SUGAM_04.json"));
    EXPECT_NE(json.find("\"form\": \"SUGAM\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"rtnprd\": \"04" + year + "\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"b2b\": ["), std::string::npos) << json;
    EXPECT_TRUE(sectionFiles("Sugam").empty());
    EXPECT_FALSE(shown("halyard.exe made no file"));
    EXPECT_NE(read(root / "standin.log").find("halyard"), std::string::npos);

    fs::remove(out("Sugam", "SUGAM_04.json"));
    failing("halyard");
    ASSERT_TRUE(run(3, true)) << h.stoppedAt();
    EXPECT_EQ(sectionFiles("Sugam"), (std::vector<std::string>{"B2C", "B2B", "REV"}));
    EXPECT_TRUE(shown("halyard.exe made no file")) << "told";
}

// The converter by itself: a month whose folder lacks a form's file, or holds none, makes no file and
// ends with 1, the reason on standard error.
TEST_F(Anx1Screen, ConverterWithoutTheFilesOfAForm) {
    fs::create_directories(root / "d" / "anx");
    std::ofstream(root / "d" / "anx" / "b2c_04.csv") << "\"Place Of Supply\"\r\n";
    struct Case {
        const char* folder;
        const char* why;
    };
    for (const Case& c : {Case{"D:\\ANX", "missing section file REV"}, Case{"D:\\NONE", "no section files"}}) {
        SCOPED_TRACE(c.folder);
        xb::RunOptions o;
        o.stdoutFile = "C:\\halyard.txt";
        o.stderrToStdout = true;
        const xb::RunResult r =
            xb::runProgram((root / "kx" / "halyard.exe").string(), {"0|" + year + "0430|" + c.folder + "|GSTIN"}, o);
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(read(root / "halyard.txt").find(c.why), std::string::npos) << read(root / "halyard.txt");
        for (const char* form : {"NORML", "SUGAM", "SAHAJ"})
            EXPECT_FALSE(fs::exists(xb::hostPath(std::string(c.folder) + "\\" + form + "_04.json")));
    }
}

// The ways out before the run: no file written, the bills and the filter as they were.
TEST_F(Anx1Screen, WaysOutWriteNothing) {
    open("btemp");
    const kxtest::Rows bills = kxtest::liveRows("btemp");
    xb::dbCloseAll();
    auto runWith = [&](const std::vector<kxtest::Answer>& answers) {
        shots.clear();
        kxtest::KeyRecorder rec(h.term());
        const bool done = h.run(answers, [] { kx::NRPRG26(); });
        shots = rec.shots;
        return done;
    };
    ASSERT_TRUE(runWith({{"warning", "N"}})) << h.stoppedAt();
    EXPECT_TRUE(shown("Warning !"));
    EXPECT_FALSE(shown("Details of Inward/Ouward of goods or services"));
    ASSERT_TRUE(runWith({{"warning", "Y"}, {"form", "{Esc}"}})) << h.stoppedAt();
    EXPECT_TRUE(shown("Details of Inward/Ouward of goods or services"));
    ASSERT_TRUE(runWith({{"warning", "Y"}, {"form", "{Enter}"}, {"start", "{Esc}"}})) << h.stoppedAt();
    ASSERT_TRUE(run(1, false, "{Enter}", true)) << h.stoppedAt();
    EXPECT_EQ(storedFolder("gpt31"), "D:\\GST_REPO\\NORMAL") << "Confirm No still remembers the folder";
    EXPECT_TRUE(sectionFiles("Normal").empty());
    EXPECT_FALSE(fs::exists(out("Normal", "SECTNR1_04.csv")));
    open("btemp");
    EXPECT_EQ(kxtest::liveRows("btemp"), bills);
    xb::dbCloseAll();
    EXPECT_EQ(kx::rs::SAL_F.text(), " bnk > 0 ");
    EXPECT_EQ(kx::rs::F_GSTSYS.text(), "0");
}

}  // namespace
