// Stored text (a print format's variable, a filter, an import cell) writes no table of the firm's
// folder or of the data root: appending a ledger row, renaming the first account, deleting or
// recalling a bill header, assigning a field and opening a table alone are refused with "Function
// not allowed in an expression" and leave the tables as they were; the node's own work tables stay
// writable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "core/fields.h"
#include "core/procs.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class StoredWrites : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        // The node's own work folder, as on a LAN.
        work = "C:\\KX\\N1";
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
        open("master");
        open("trans");
        open("btemp");
    }
    // What the writes could change: the ledger's rows, the first account's name, the first bill
    // header's deletion mark.
    struct Books {
        uint32_t transRows = 0;
        std::string firstName;
        bool firstBillDeleted = false;
        bool operator==(const Books&) const = default;
    };
    static Books books() {
        Books b;
        xb::dbSelectArea(std::string_view("trans"));
        b.transRows = xb::lastRec();
        xb::dbSelectArea(std::string_view("master"));
        xb::dbGoTo(1);
        b.firstName = kx::ftext("MNE");
        xb::dbSelectArea(std::string_view("btemp"));
        {
            const bool shown = xb::settings().deleted;
            xb::settings().deleted = false;
            xb::dbGoTo(1);
            b.firstBillDeleted = xb::deleted();
            xb::settings().deleted = shown;
        }
        return b;
    }
    // Each way stored text reaches the engine, the text run on the area of alias (its first row) as
    // a format's variable and as a filter, and cell (when given) as an import cell (whose columns
    // are digits and literals quoted, with no comma); the errors raised.
    static std::vector<std::string> runEachWay(const std::string& alias, const std::string& text,
                                               const std::string& cellText) {
        std::vector<std::string> out;
        auto onArea = [&] {
            xb::dbSelectArea(std::string_view(alias));
            xb::dbGoTo(1);
        };
        {
            std::vector<xb::Error> seen;
            xb::ErrorBlockScope answer([&](xb::Error& e) {
                seen.push_back(e);
                return xb::ErrorAnswer::substitute(Value());
            });
            onArea();
            xb::evalText(text);  // a format's variable, as the designer evaluates it
            onArea();
            xb::evalBlock(xb::compileBlock(text));  // a filter, compiled once as a block
            for (const xb::Error& e : seen) out.push_back(e.description);
        }
        if (cellText.empty()) return out;
        // An import cell over a row of one column.
        kx::CellExpr cell;
        std::string error;
        EXPECT_TRUE(cell.compile(cellText, error)) << error;
        kx::ImportRows rows;
        rows.tables[0].push_back({"1"});
        rows.keys[0].push_back("");
        rows.mainLines.push_back(1);
        onArea();
        Value v;
        EXPECT_FALSE(cell.value(rows, 0, false, v, error)) << cellText;
        out.push_back(error);
        return out;
    }
    std::string work;
};

TEST_F(StoredWrites, TheBooksAreNotWrittenFromStoredText) {
    const Books before = books();
    // A cell holds no comma: FIELDPUT's comes through a macro.
    const std::string rename = R"cell(&("FIELDPUT(FIELDPOS('MNE')"+CHR(ASC("-")-LEN("x"))+"'RENAMED')"))cell";
    const struct {
        const char* alias;
        std::string text, cell;
    } cases[] = {
        {"trans", "DBAPPEND()", R"(DBAPPEND()+"")"},
        {"master", "FIELDPUT(FIELDPOS('MNE'), 'RENAMED')", rename},
        {"master", "FIELD->MNE := 'RENAMED'", ""},
        {"master", "MASTER->MNE := 'RENAMED'", ""},
        {"btemp", "DBDELETE()", R"(DBDELETE()+"")"},
        {"btemp", "DBRECALL()", R"(DBRECALL()+"")"},
        {"master", "DBEVAL({|| DBDELETE()})", R"(DBEVAL({|| DBDELETE()})+"")"},
        {"master", "DBUSEAREA(.T., , '" + firm + "\\master', 'ALONE', .F.)", ""},
        {"master", "DBUSEAREA(.T., , 'C:\\KX\\sysmain', 'ALONE')", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> errors = runEachWay(c.alias, c.text, c.cell);
        ASSERT_GE(errors.size(), c.cell.empty() ? 2u : 3u);
        for (const std::string& e : errors)
            EXPECT_NE(e.find("Function not allowed in an expression"), std::string::npos) << e;
        EXPECT_EQ(xb::areaOf("ALONE"), 0);
        EXPECT_EQ(books(), before);
    }
}

// A table of the node's own work folder stays the stored text's to write; reading the books too.
TEST_F(StoredWrites, TheWorkTablesStayWritable) {
    xb::dbSelectArea(0);
    ASSERT_TRUE(xb::dbCreate(work + "\\scratch", {{"CODE", 'C', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, work + "\\scratch", "scratch", 1));
    std::vector<xb::Error> seen;
    xb::ErrorBlockScope answer([&](xb::Error& e) {
        seen.push_back(e);
        return xb::ErrorAnswer::substitute(Value());
    });
    xb::evalText("DBAPPEND(), FIELDPUT(1, 'A1'), SCRATCH->CODE := 'B2'");
    EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : seen[0].description);
    EXPECT_EQ(xb::lastRec(), 1u);
    EXPECT_EQ(xb::alltrim(xb::fieldGet("CODE").s()), "B2");
    EXPECT_FALSE(xb::evalText("MASTER->MNE").s().empty());
    // A table of the data root beside it, or a firm's, fails the test.
    EXPECT_FALSE(kx::storedTextMayWriteTable(xb::hostPath(firm + "\\trans.dbf")));
    EXPECT_FALSE(kx::storedTextMayWriteTable(xb::hostPath("C:\\KX\\sysmain.dbf")));
    EXPECT_TRUE(kx::storedTextMayWriteTable(xb::hostPath(work + "\\scratch.dbf")));
    // With the work folder the firm's own (a single machine's), no table is stored text's.
    kx::rs::YDI.set(Value::str(firm));
    EXPECT_FALSE(kx::storedTextMayWriteTable(xb::hostPath(firm + "\\trans.dbf")));
}

// The names kept from stored text beside the work folder are every table the dictionary places in
// the data root, the program folder or the machine's folder.
TEST(StoredWriteTables, EveryTableOfTheRootAndProgramFoldersIsKept) {
    std::ifstream in(std::filesystem::path(KX_SOURCE_DIR) / "data" / "dictionary.csv");
    std::set<std::string> shared;
    for (std::string line; std::getline(in, line);) {
        const std::string table = line.substr(0, line.find(','));
        for (const char* folder : {",root,", ",prog,", ",machine,"})
            if (line.find(folder) != std::string::npos) shared.insert(table);
    }
    ASSERT_FALSE(shared.empty());
    const std::vector<std::string>& kept = kx::sharedTablesBesideWork();
    for (const std::string& t : shared) EXPECT_NE(std::find(kept.begin(), kept.end(), t), kept.end()) << t;
}

}  // namespace
