// The evaluators' two modes: stored text by default, the operator's own script with --script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "fixture.h"
#include "runtime/expr/expr_internal.h"

namespace {

namespace fs = std::filesystem;
using xbtest::ExprTest;
using xbtest::show;

// One run of a tool: status is its exit code, or -1 when the shell did not exit normally (see the
// WIFEXITED check below), and out is its standard output and error output together.
struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs build/tools/<tool> with args in a fresh folder, input on its standard input; the
// folder is kept in *dir when asked (else removed).
ToolRun runTool(const std::string& tool, const std::string& args, const std::string& input, fs::path* keep = nullptr) {
    // The counter, joined with the process id, gives every call its own folder, so two runs in one
    // test never see each other's files.
    static int n = 0;
    fs::path exe = fs::path(KX_BINARY_DIR) / "tools" / tool;
    fs::path dir =
        fs::temp_directory_path() / ("kx_evalmode_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::create_directories(dir);
    std::ofstream(dir / "in.txt", std::ios::binary) << input;
    // The tool starts inside the folder, so table and index files named by bare names land there.
    // Args are pasted in unquoted, so a caller passing a path must quote it itself. Error output
    // goes into the same file as the results, in the order they were written.
    std::string cmd = "cd '" + dir.string() + "' && '" + exe.string() + "' " + args + " < in.txt > out.txt 2>&1";
    ToolRun r;
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream f(dir / "out.txt", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    r.out = ss.str();
    if (keep)
        *keep = dir;
    else
        fs::remove_all(dir);
    return r;
}

// A table with two indexes made, filled, sought and closed: the lines of an operator's script.
const char* const kTableScript =
    "// a table with two indexes\n"
    "DBCREATE(\"T\", {{\"CODE\", \"C\", 8, 0}, {\"AMT\", \"N\", 12, 2}})\n"
    "DBUSEAREA(.T., , \"T\", \"T\", .F.)\n"
    "   // the rows, in one line\n"
    "AEVAL(ARRAY(500), {|x, i| DBAPPEND(), FIELDPUT(1, STR(i, 8)), FIELDPUT(2, i / 4)}), RECCOUNT()\n"
    "DBCREATEINDEX(\"T1\", \"CODE\")\n"
    "DBCREATEINDEX(\"T2\", \"AMT\")\n"
    "DBCLEARINDEX(), DBSETINDEX(\"T1\"), DBSETINDEX(\"T2\"), ORDCOUNT()\n"
    "DBSETORDER(1), DBSEEK(\"     250\"), T->AMT\n"
    "DBSETORDER(2), DBSEEK(100), T->CODE\n"
    "DBCLOSEAREA(), USED()\n";

// Each script line prints one result and the two comment lines print nothing, giving nine lines.
// Row i holds CODE STR(i, 8) and AMT i / 4, so seeking "     250" gives AMT 62.50, and seeking 100
// on the AMT order finds i = 400.
TEST(EvaluatorModes, ScriptCreatesIndexesAppendsSeeksAndCloses) {
    if (!fs::exists(fs::path(KX_BINARY_DIR) / "tools" / "xbeval")) GTEST_SKIP() << "xbeval not built";
    fs::path dir;
    ToolRun r = runTool("xbeval", "--script", kTableScript, &dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              ".T.\n"
              ".T.\n"
              "       500\n"
              ".T.\n"
              ".T.\n"
              "         2\n"
              "       62.50\n"
              "     400\n"
              ".F.\n");
    // The table and both indexes are expected in the run's folder under lowercase names.
    EXPECT_TRUE(fs::exists(dir / "t.dbf"));
    EXPECT_TRUE(fs::exists(dir / "t1.ntx"));
    EXPECT_TRUE(fs::exists(dir / "t2.ntx"));
    fs::remove_all(dir);

    // The same script as a file named on the command line.
    fs::path file = fs::temp_directory_path() / ("kx_evalmode_script_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << kTableScript;
    // Standard input is empty here, so every line must come from the named file; the output must
    // match the standard-input run exactly.
    ToolRun f = runTool("xbeval", "--script '" + file.string() + "'", "");
    fs::remove(file);
    EXPECT_EQ(f.out, r.out);
}

// Without --script each line is stored text: DBCREATE is refused with error 12, yet the tool goes
// on and still exits 0.
TEST(EvaluatorModes, WithoutScriptTheSameLinesAreStoredTextAndRefused) {
    if (!fs::exists(fs::path(KX_BINARY_DIR) / "tools" / "xbeval")) GTEST_SKIP() << "xbeval not built";
    fs::path dir;
    ToolRun r = runTool("xbeval", "", kTableScript, &dir);
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "ERROR 12 Function not allowed in an expression");
    // The search starts past the first line, so it can only succeed on a second refusal, the one
    // for DBCREATEINDEX.
    EXPECT_NE(r.out.find("ERROR 12 Function not allowed in an expression\n", first.size() + 1), std::string::npos)
        << "DBCREATEINDEX refused too:\n"
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "t.dbf"));
    EXPECT_FALSE(fs::exists(dir / "t1.ntx"));
    fs::remove_all(dir);
}

// A script stops at 1 / 0 with status 1, and 2 + 2 never runs. The default mode prints the error
// and goes on with status 0, and "// 9 / 0" is skipped as a comment, so it raises no second error.
TEST(EvaluatorModes, AScriptStopsAtItsFirstFailingLine) {
    if (!fs::exists(fs::path(KX_BINARY_DIR) / "tools" / "xbeval")) GTEST_SKIP() << "xbeval not built";
    ToolRun r = runTool("xbeval", "--script", "1 + 1\n1 / 0\n2 + 2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "         2\nERROR 5 Zero divisor\n");
    ToolRun d = runTool("xbeval", "", "1 + 1\n1 / 0\n// 9 / 0\n2 + 2\n");
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, "         2\nERROR 5 Zero divisor\n         4\n");
}

// After AADD(a, a) the array holds itself. The printer nests "{ 1, " eight times and then writes
// "{...}" in place of going deeper. ASIZE(a, 1) drops the self-reference, leaving {1}.
TEST(EvaluatorModes, AnArrayHoldingItselfIsShownToADepth) {
    if (!fs::exists(fs::path(KX_BINARY_DIR) / "tools" / "xbeval")) GTEST_SKIP() << "xbeval not built";
    ToolRun r = runTool("xbeval", "", "a := {1}, AADD(a, a), a\nASIZE(a, 1)\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{         1, {         1, {         1, {         1, {         1, {         1, {         1, {"
              "         1, {...}}}}}}}}}\n{         1}\n");
}

// A tool that is not built is passed over with continue rather than skipping the whole test. An
// unknown option must exit with status 2.
TEST(EvaluatorModes, HelpSaysBothModesAndHowToOpenATable) {
    for (const char* tool : {"xbeval", "kxeval"}) {
        if (!fs::exists(fs::path(KX_BINARY_DIR) / "tools" / tool)) continue;
        ToolRun r = runTool(tool, "--help", "");
        EXPECT_EQ(r.status, 0) << tool;
        for (const char* words : {"--script", "standard input", "stored text", "DBUSEAREA(", "KX_DRIVE_C", "//"})
            EXPECT_NE(r.out.find(words), std::string::npos) << tool << " --help lacks " << words;
        ToolRun bad = runTool(tool, "--nosuch", "");
        EXPECT_EQ(bad.status, 2) << tool;
    }
}

// A script line is compiled apart from stored text: the same text stays refused as stored text,
// before and after the script ran it.
TEST_F(ExprTest, ScriptLinesNeverReachTheStoredTextCache) {
    // The counter is static so the captureless lambda can reach it. It is reset because a static
    // keeps its value when the test is run again.
    static int ran;
    ran = 0;
    // PROC_NOT_FROM_TEXT marks the function as refused to evalText but callable from
    // compileScript.
    xb::registerProc(
        "T_WRITES", [](xb::Args&) -> xb::Value { return xb::Value::num(++ran); }, xb::PROC_NOT_FROM_TEXT);
    // True only when evalText throws a RuntimeError whose genCode is EG_NOFUNC; a run that
    // succeeds returns false.
    auto refused = [](const char* text) {
        try {
            xb::evalText(text);
        } catch (const xb::RuntimeError& e) {
            return e.error().genCode == xb::EG_NOFUNC;
        }
        return false;
    };
    EXPECT_TRUE(refused("t_writes()"));
    EXPECT_EQ(show(xb::detail::compileScript("t_writes()").eval()), "N:1");
    EXPECT_EQ(show(xb::detail::compileScript("eval({|| t_writes()})").eval()), "N:2");
    // The text is still refused after the script compiled the same text, so a script compile left
    // nothing that stored text could reuse.
    EXPECT_TRUE(refused("t_writes()"));
    EXPECT_TRUE(refused("eval({|| t_writes()})"));
    // Text a script hands to & is stored text.
    xb::assignMemvar("CALL", xb::Value::str("t_writes()"));
    // The macro text comes from a variable, so it runs as stored text and is refused; ran stays at
    // 2.
    EXPECT_THROW(xb::detail::compileScript("&call").eval(), xb::RuntimeError);
    EXPECT_EQ(ran, 2);
}

}  // namespace
