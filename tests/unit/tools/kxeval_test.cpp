// The evaluator tool with the system's procedures linked in, driven as a person or a script uses it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs kxeval with the lines on its standard input; returns its output lines.
std::vector<std::string> runKxeval(const std::vector<std::string>& lines) {
    // The tool's path comes from the KX_BINARY_DIR macro given at build time. When the file is
    // absent, the single line "<no tool>" is returned so that the test can skip instead of fail.
    std::filesystem::path tool = std::filesystem::path(KX_BINARY_DIR) / "tools" / "kxeval";
    if (!std::filesystem::is_regular_file(tool)) return {"<no tool>"};
    auto dir = std::filesystem::temp_directory_path();
    // The process id in both file names keeps test processes that run at the same time from
    // sharing one input or output file.
    std::string in = (dir / ("kxeval_in_" + std::to_string(::getpid()))).string();
    std::string out = (dir / ("kxeval_out_" + std::to_string(::getpid()))).string();
    {
        // The inner scope closes the stream so that every line is flushed to disk before the child
        // opens the file.
        std::ofstream f(in);
        for (const auto& l : lines) f << l << '\n';
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard input becomes the input file, and its standard output becomes the
    // output file, created or truncated with owner-only permissions; standard error is left as the
    // test's own.
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string path = tool.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    std::vector<std::string> result;
    // The output is read only after a successful spawn and once waitpid has returned. The exit
    // status is not inspected, so a failing run still yields whatever lines it wrote. A failed
    // spawn yields an empty result.
    if (rc == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream f(out);
        std::string l;
        while (std::getline(f, l)) result.push_back(l);
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return result;
}

TEST(Kxeval, CallsTheSystemsProceduresByName) {
    auto out = runKxeval({
        R"(DTC0("20240105", 2, "-"))",
        R"(SPLIT0("a||b", "|"))",
        R"(ENG())",
        R"(W14)",
        R"(MAKESTR(12345678.5, 10, 2))",
        R"(GETNAME("aZ 9_x", 6))",
        R"(NOSUCHPROC(1))",
    });
    if (out == std::vector<std::string>{"<no tool>"}) GTEST_SKIP() << "kxeval is not built";
    // One output line per input line, in order. The unknown procedure gives an error line, and
    // because it is the last input nothing follows to show whether the session continues.
    const std::vector<std::string> want = {
        "05-01-2024", "{a, , b}", "NIL", " FORTEEN", "  12345679", "Z9_000", "ERROR 12 Undefined function",
    };
    EXPECT_EQ(out, want);
}

}  // namespace
