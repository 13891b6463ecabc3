// The reader of the bill variable table: the shipped table reads, a description may hold a
// comma, and a damaged table is refused with the line at fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "print/billvars.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeader = "NAME,DESCRIPTION,TYPE,SIZE,DEC,SOURCE\n";

fs::path writeTable(const std::string& text) {
    const fs::path file = fs::temp_directory_path() / ("billvars_test_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

TEST(BillVars, TheShippedTableReads) {
    const std::vector<kx::BillVar> vars = kx::readBillVariables(fs::path(KX_SOURCE_DIR) / "data" / "billvars.csv");
    ASSERT_GT(vars.size(), 700u);
    const auto find = [&](const std::string& name) -> const kx::BillVar* {
        for (const kx::BillVar& v : vars)
            if (v.name == name) return &v;
        return nullptr;
    };
    ASSERT_TRUE(find("H232"));
    EXPECT_EQ(find("H232")->description, "Lot count,16");  // the count after the comma reaches the printer
    ASSERT_TRUE(find("H017"));
    EXPECT_EQ(find("H017")->source, "p:CDL");
    EXPECT_EQ(find("H017")->size, 15);
    ASSERT_TRUE(find("H104"));
    EXPECT_EQ(find("H104")->blankGroup(), "orders");
}

// Every variable has a filler (a field, or the printer's own) or names the feature group that
// leaves it blank: a row without either is a variable nobody decided about.
TEST(BillVars, EveryVariableHasAFillerOrABlankGroup) {
    const std::vector<kx::BillVar> vars = kx::readBillVariables(fs::path(KX_SOURCE_DIR) / "data" / "billvars.csv");
    std::map<std::string, int> groups;
    for (const kx::BillVar& v : vars) {
        EXPECT_FALSE(v.source.empty()) << v.name << " has neither a filler nor a blank feature group";
        if (!v.blankGroup().empty()) ++groups[v.blankGroup()];
    }
    for (const auto& [g, n] : groups) EXPECT_TRUE(g == "orders" || g == "unnamed") << g << " (" << n << ")";
    // The variables the printing of a bill names with a meaning are filled.
    for (const char* name :
         {"H002", "H004", "H006", "H058", "H059", "H099", "H073", "H074", "H075", "H136", "H272", "H273",
          "C004", "C012", "C015", "C016", "C017", "C024", "C027", "C040", "C047", "C096", "B022", "B023",
          "B102", "B108", "HG09", "HG11", "CM01", "CM09", "BM01", "BM09", "C093", "C224", "HM01"}) {
        const auto it = std::find_if(vars.begin(), vars.end(), [&](const kx::BillVar& v) { return v.name == name; });
        ASSERT_NE(it, vars.end()) << name;
        EXPECT_TRUE(it->blankGroup().empty() && !it->source.empty()) << name << " " << it->source;
    }
}

TEST(BillVars, TheProgramsFindTheInstallationData) {
    // The tests run from the build folder inside the source tree: the folder found is its data/.
    ::unsetenv("KX_DATA_DIR");
    EXPECT_EQ(fs::canonical(kx::installDataDir()), fs::canonical(fs::path(KX_SOURCE_DIR) / "data"));
    ::setenv("KX_DATA_DIR", "/elsewhere/data", 1);
    EXPECT_EQ(kx::installDataDir(), fs::path("/elsewhere/data"));
    ::unsetenv("KX_DATA_DIR");
}

TEST(BillVars, ADamagedTableIsRefusedWithItsLine) {
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases = {
        {"NAME,DESC,TYPE,SIZE,DEC,SOURCE\nH001,Firm,C,10,0,*\n", "line 1: the columns"},
        {kHeader + "H001,Firm,C,10,0,*\nH01,Short,C,10,0,*\n", "line 3: bad variable name \"H01\""},
        {kHeader + "H001,Firm,C,10,0,*\nH001,Again,C,10,0,*\n", "line 3: variable H001 given twice"},
        {kHeader + "H001,Firm,X,10,0,*\n", "line 2: type is not C or N"},
        {kHeader + "H001,Firm,C,ten,0,*\n", "line 2: size or decimals not a number"},
        {kHeader + "H001,\"Firm,C,10,0,*\n", "line 2: a quote is left open"},
        {kHeader + "H001,Firm,C,10,0\n", "line 2: wants 6 columns"},
        {kHeader + "H001,Firm,C,10,0,p:\n", "line 2: bad source \"p:\""},
        {kHeader + "H001,Firm,C,10,0,-:\n", "line 2: bad feature group \"-:\""},
        {kHeader + "H001,Firm,C,10,0,-:Dairy\n", "line 2: bad feature group \"-:Dairy\""},
        {kHeader, "no variables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = writeTable(c.text);
        try {
            kx::readBillVariables(file);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        fs::remove(file);
    }
    EXPECT_THROW(kx::readBillVariables("/no/such/billvars.csv"), std::runtime_error);
}

}  // namespace

// The report bodies' variables: a code and a variable a row, a name once per code.
TEST(BillVars, TheReportVariablesRead) {
    const std::vector<kx::ReportVar> vars =
        kx::readReportVariables(fs::path(KX_SOURCE_DIR) / "data" / "reportvars.csv");
    const auto has = [&](const std::string& code, const std::string& name) {
        for (const kx::ReportVar& v : vars)
            if (v.code == code && v.var.name == name) return true;
        return false;
    };
    EXPECT_TRUE(has("014", "C007"));
    EXPECT_TRUE(has("054", "C007"));  // the same name under another code
    EXPECT_TRUE(has("054", "F003"));
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases = {
        {"NAME,DESCRIPTION,TYPE,SIZE,DEC\nH001,Firm,C,10,0\n", "line 1: the columns are not CODE,NAME"},
        {"CODE,NAME,DESCRIPTION,TYPE,SIZE,DEC\n014,H001,Firm,C,10,0\n014,H001,Again,C,10,0\n",
         "line 3: variable H001 given twice"},
        {"CODE,NAME,DESCRIPTION,TYPE,SIZE,DEC\n14,H001,Firm,C,10,0\n", "bad report code \"14\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = writeTable(c.text);
        try {
            kx::readReportVariables(file);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        fs::remove(file);
    }
}
