// The outside GST file converters: each records the argument vector it was started with, and the
// workbook converter's single-file and annual forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/sys/process.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the built tools as child processes in a folder of its own. The two environment
// values tell the tools where to record their arguments and which host folder drive C maps to, so
// a path such as C:\OUT\... lands in dir_/out.
class Converters : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the folder apart from other test processes running at the same
        // time; for example, pid 4121 gives kx_conv_4121 under the temp folder.
        dir_ = fs::temp_directory_path() / ("kx_conv_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "out");
        ::setenv("KX_STANDIN_LOG", (dir_ / "log").c_str(), 1);
        ::setenv("KX_DRIVE_C", dir_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KX_STANDIN_LOG");
        ::unsetenv("KX_DRIVE_C");
        // The error_code form of remove_all reports a failure into ec instead of throwing, so a
        // folder that cannot be removed does not fail the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Runs a built tool with args and folds its result into 0 for success and 1 for anything else,
    // so the tests compare against those two values; a tool that could not be started is also
    // reported as a test failure.
    int run(const std::string& tool, const std::vector<std::string>& args) {
        const xb::RunResult r = xb::runProgram((fs::path(KX_BINARY_DIR) / "tools" / tool).string(), args);
        EXPECT_TRUE(r.started) << tool;
        return r.ok() ? 0 : 1;
    }
    // Reads the whole argument log. When the tool wrote none, the stream fails to open and the
    // result is an empty string, so the comparison fails and shows the expected line.
    std::string log() {
        std::ifstream in(dir_ / "log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

TEST_F(Converters, EachFormRecordsItsArgumentVector) {
    // Each case pairs a tool and its arguments with the exact log line it must write: the tool
    // name and each argument separated by tabs, ending in a newline, with no argument split or
    // changed.
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"halyard",
         {"2", "20240430|C:\\OUT\\B2B_04.csv|27AAAPD1234D1ZK"},
         "halyard\t2\t20240430|C:\\OUT\\B2B_04.csv|27AAAPD1234D1ZK\n"},
        {"halyard", {"0|20240430|C:\\OUT|27AAAPD1234D1ZK"}, "halyard\t0|20240430|C:\\OUT|27AAAPD1234D1ZK\n"},
        {"cormant", {"C:\\OUT\\GSTR9.csv", "20250331"}, "cormant\tC:\\OUT\\GSTR9.csv\t20250331\n"},
        {"cormant", {"C:\\OUT|20250331"}, "cormant\tC:\\OUT|20250331\n"},
        {"gimbal", {"C:\\OUT\\IRN.json|"}, "gimbal\tC:\\OUT\\IRN.json|\n"},
        {"sarnop", {"C:\\OUT\\SECTNR1_04.csv", "2"}, "sarnop\tC:\\OUT\\SECTNR1_04.csv\t2\n"},
        // A folder with blanks and signs stays one argument.
        {"sextant", {"C:\\MY GST&A;B|04|GSTR1"}, "sextant\tC:\\MY GST&A;B|04|GSTR1\n"},
        {"sextant", {"C:\\OUT", "03", "GSTR9"}, "sextant\tC:\\OUT\t03\tGSTR9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The log is removed before every case so that log() returns only this case's line.
        fs::remove(dir_ / "log");
        run(c.tool, c.args);
        EXPECT_EQ(log(), c.line);
    }
    // The sextant argument naming C:\MY GST&A;B must only be recorded, so no folder for it may
    // appear under the mapped drive.
    EXPECT_FALSE(fs::exists(dir_ / "my gst&a;b"));
}

// The workbook is made by openpyxl with a second sheet that the output must not contain. The
// expected CSV quotes every cell, ends lines with CRLF, writes the empty cell as "" and doubles
// inner quotes, so x,"y" becomes "x,""y""". The 15-digit number keeps all its digits.
TEST_F(Converters, TheFirstSheetOfAWorkbookAsQuotedCsv) {
    const std::string make =
        "/usr/bin/python3 -c \"import openpyxl\n"
        "wb = openpyxl.Workbook(); ws = wb.active\n"
        "ws.append(['Sl', 'IRN', 'Ack No'])\n"
        "ws.append([1, 'a' * 64, 112010012345678])\n"
        "ws.append([2, None, 'x,\\\"y\\\"'])\n"
        "wb.create_sheet('Other').append(['not read'])\n"
        "wb.save('" +
        (dir_ / "out" / "irn.xlsx").string() + "')\"";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    // The path is given in capitals while the workbook was saved as irn.xlsx; the CSV is expected
    // beside it under the lower-case name irn.csv.
    EXPECT_EQ(run("gimbal", {"C:\\OUT\\IRN.xlsx|"}), 0);
    std::ifstream in(dir_ / "out" / "irn.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "\"Sl\",\"IRN\",\"Ack No\"\r\n\"1\",\"" + std::string(64, 'a') +
                            "\",\"112010012345678\"\r\n\"2\",\"\",\"x,\"\"y\"\"\"\r\n");
    // Not a workbook: a failure and no file.
    std::ofstream(dir_ / "out" / "bad.xlsx") << "not a zip";
    EXPECT_EQ(run("gimbal", {"C:\\OUT\\BAD.xlsx|"}), 1);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "bad.csv"));
}

// The single-file form turns one CSV into a workbook of the same name. The annual form takes the
// folder, the month and the return name and writes gstr9_03.xlsx from the month's files found in
// the folder.
TEST_F(Converters, WorkbookOfOneFileAndOfAYearsFiles) {
    std::ofstream(dir_ / "out" / "b2b_03.csv") << "\"A\",\"B\"\r\n1,x";
    std::ofstream(dir_ / "out" / "hsn_03.csv") << "\"HSN\"\r\n'0713";
    std::ofstream(dir_ / "out" / "sectnr9_03.csv") << "list";
    EXPECT_EQ(run("sextant", {"C:\\OUT\\B2B_03.csv"}), 0);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "b2b_03.xlsx"));
    EXPECT_EQ(run("sextant", {"C:\\OUT", "03", "GSTR9"}), 0);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "gstr9_03.xlsx"));
    // Nothing to join: no workbook and a failure.
    EXPECT_EQ(run("sextant", {"C:\\OUT|05|GSTR1"}), 1);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "gstr1_05.xlsx"));
}

}  // namespace
