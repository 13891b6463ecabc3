// The xbeval tool: one session over standard input, values shown as the ? command shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// Runs xbeval through the shell: in.txt is redirected to standard input, and both standard output
// and standard error go to out.txt. A non-zero std::system result puts "<exit rc>" in front of the
// captured text.
std::string runXbeval(const std::string& input) {
    namespace fs = std::filesystem;
    fs::path tool = fs::path(KX_BINARY_DIR) / "tools" / "xbeval";
    if (!fs::exists(tool)) return "<no tool>";
    // The folder is named per process and is removed with all its contents once the output has
    // been read.
    fs::path dir = fs::temp_directory_path() / ("xbeval_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream in(dir / "in.txt", std::ios::binary);
        in << input;
    }
    std::string cmd =
        "'" + tool.string() + "' < '" + (dir / "in.txt").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream out(dir / "out.txt", std::ios::binary);
    std::stringstream ss;
    ss << out.rdbuf();
    fs::remove_all(dir);
    // rc is the raw value returned by std::system, not a decoded exit code.
    return rc == 0 ? ss.str() : "<exit " + std::to_string(rc) + ">" + ss.str();
}

TEST(Xbeval, OneSessionOfLines) {
    std::string got = runXbeval(
        "x := 10 / 4\n"
        "x * 2\n"
        "\"ab\" + \"c\"\n"
        "SET(4, \"dd/mm/yyyy\")\n"
        "STOD(\"20240131\") + 1\n"
        "\"abc\" = \"ab\"\n"
        "SET(1, .T.)\n"
        "\"abc\" = \"ab\"\n"
        "NIL\n"
        "\n"
        "1 / 0\n"
        "nosuchvar + 1\n"
        "1 +\n"
        "x\n");
    if (got == "<no tool>") GTEST_SKIP() << "xbeval not built";
    // Thirteen lines for fourteen inputs, because the blank line prints nothing. Each SET prints
    // the setting it replaced: first "mm/dd/yy", then .F. The first "abc" = "ab" is .T.; the same
    // comparison gives .F. once SET(1, .T.) is on. Errors do not end the session: x still prints
    // 2.50 at the end.
    EXPECT_EQ(got,
              "         2.50\n"
              "         5.00\n"
              "abc\n"
              "mm/dd/yy\n"
              "01/02/2024\n"
              ".T.\n"
              ".F.\n"
              ".F.\n"
              "NIL\n"
              "ERROR 5 Zero divisor\n"
              "ERROR 14 Variable does not exist\n"
              "ERROR 7 Syntax error\n"
              "         2.50\n");
}

}  // namespace
