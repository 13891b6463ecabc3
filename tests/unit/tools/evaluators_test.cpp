// Both evaluators as a person runs them from a folder: where stored text finds its tables without a
// drive mapping, and what it can never read (the installation secret and the list beside it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string sq(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Evaluators : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        base =
            fs::temp_directory_path() / ("kx_evaluators_" + std::to_string(::getpid()) + "_" + std::string(GetParam()));
        fs::remove_all(base);
        fs::create_directories(base / "tree");
        tool = fs::path(KX_BINARY_DIR) / "tools" / GetParam();
        if (!fs::is_regular_file(tool)) GTEST_SKIP() << GetParam() << " is not built";
    }
    void TearDown() override { fs::remove_all(base); }

    // Runs the tool in folder with the lines on its standard input; env is put in front (each
    // "NAME=value" or "-u NAME" of env(1)). Returns the output lines.
    std::vector<std::string> run(const fs::path& folder, const std::string& env, const std::string& options,
                                 const std::vector<std::string>& lines) {
        {
            std::ofstream in(base / "in.txt");
            for (const std::string& l : lines) in << l << '\n';
        }
        const std::string cmd = "cd " + sq(folder.string()) + " && env " + env + " " + sq(tool.string()) + " " +
                                options + " < " + sq((base / "in.txt").string()) + " > " +
                                sq((base / "out.txt").string()) + " 2>&1";
        std::system(cmd.c_str());
        std::ifstream out(base / "out.txt");
        std::vector<std::string> got;
        for (std::string l; std::getline(out, l);) got.push_back(l);
        return got;
    }

    fs::path base, tool;
};

// With no drive mapped, a table named without a folder opens from the current folder, as the
// tool's help says; nothing outside that folder is reached, by a path that climbs out of it or by
// the host's root.
TEST_P(Evaluators, WithoutADriveTheCurrentFolderIsTheTreeTheLinesAreTriedIn) {
    std::ofstream(base / "outside.txt") << "outside";
    std::ofstream(base / "tree" / "inside.txt") << "inside";
    const std::vector<std::string> made =
        run(base / "tree", "-u KX_DRIVE_C", "--script",
            {R"(DBCREATE("T", {{"CODE", "C", 8, 0}}))", R"(DBUSEAREA(.T., , "T", "T", .F.))",
             R"(DBAPPEND(), FIELDPUT(1, "A1"), DBCLOSEAREA())"});
    ASSERT_EQ(made.size(), 3u) << (made.empty() ? "" : made[0]);
    const std::vector<std::string> got =
        run(base / "tree", "-u KX_DRIVE_C", "",
            {R"(DBUSEAREA(.T., , "T", "T", .T.))", "TRIM(T->CODE)", R"(MEMOREAD("inside.txt"))",
             R"(MEMOREAD("..\outside.txt") == "")", "MEMOREAD(" + sq((base / "outside.txt").string()) + R"() == "")",
             R"(DBCREATE("U", {{"CODE", "C", 8, 0}}))"});
    EXPECT_EQ(got, (std::vector<std::string>{".T.", "A1", "inside", ".T.", ".T.",
                                             "ERROR 12 Function not allowed in an expression"}));
}

// The installation secret inside the data tree, and the list of one-time values beside it: no
// line of stored text reads either, in either tool; the files next to them stay readable.
TEST_P(Evaluators, TheInstallationSecretIsOutOfStoredTextsReach) {
    std::ofstream(base / "tree" / "secret") << "0123456789abcdef";
    std::ofstream(base / "tree" / "secret.used") << "B 1 x";
    std::ofstream(base / "tree" / "other.txt") << "other";
    const std::string env =
        "KX_DRIVE_C=" + sq((base / "tree").string()) + " KX_SECRET_FILE=" + sq((base / "tree" / "secret").string());
    const std::vector<std::string> got = run(base, env, "",
                                             {R"(MEMOREAD("C:\secret") == "")", R"(MEMOREAD("C:\SECRET.USED") == "")",
                                              R"(FILE("C:\secret"))", R"(MEMOREAD("C:\other.txt"))"});
    EXPECT_EQ(got, (std::vector<std::string>{".T.", ".T.", ".F.", "other"}));
}

INSTANTIATE_TEST_SUITE_P(BothTools, Evaluators, ::testing::Values("xbeval", "kxeval"));

}  // namespace
