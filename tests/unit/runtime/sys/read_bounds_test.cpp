// Stored text reads only inside the data tree: the folders of the mapped drives, symbolic links
// resolved, never a place hidden from it (the installation secret). The program's own C++ code
// reads as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/procs.h"
#include "startup/handover.h"

namespace {

namespace fs = std::filesystem;

fs::path g_hidden;  // what the test hides from stored text; empty hides nothing

class ReadBounds : public ::testing::Test {
protected:
    void SetUp() override {
        xb::initRuntime();
        static bool once = (xb::hideFromStoredText([] { return g_hidden; }), true);
        (void)once;
        char tmpl[] = "/tmp/kx_readb_XXXXXX";
        base = ::mkdtemp(tmpl);
        data = base / "data";
        outside = base / "outside";
        fs::create_directories(data / "a1");
        fs::create_directories(outside);
        put(outside / "secret.txt", "outside");
        put(data / "a1" / "notes.txt", "inside");
        put(data / "keep" / "key", "hidden");
        put(data / "keep" / "key.used", "hidden too");
        fs::create_symlink(outside / "secret.txt", data / "a1" / "link.txt");
        fs::create_symlink(outside, data / "a1" / "out");
        fs::create_symlink(data / "keep" / "key", data / "a1" / "soft");
        fs::create_hard_link(data / "keep" / "key", data / "a1" / "hard");
        // a table outside the tree, reached through a link inside it
        for (char L = 'A'; L <= 'Z'; ++L) xb::setDriveMapping(L, {});
        xb::setDriveMapping('C', outside);
        ASSERT_TRUE(xb::dbCreate("C:\\OUTT", {{"NAME", 'C', 4, 0}}));
        xb::setDriveMapping('C', data);
        xb::changeDosDir("C:\\");
        g_hidden = data / "keep" / "key";
    }
    void TearDown() override {
        g_hidden.clear();
        xb::dbCloseAll();
        for (char L = 'A'; L <= 'Z'; ++L) xb::setDriveMapping(L, {});
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    static void put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    fs::path base, data, outside;
};

// Each case: stored text, what it gives when it stays inside, and what C++ code gets for the
// same read (the proof that the place exists and is readable).
struct Case {
    const char* text;
    const char* bounded;
};

std::string show(const xb::Value& v) {
    if (v.isStr()) return "C:" + v.s();
    if (v.isLogic()) return v.l() ? "L:T" : "L:F";
    if (v.isNum()) return "N:" + std::to_string(int64_t(v.n()));
    if (v.isDate()) return v.j() ? "D:set" : "D:empty";
    return "?";
}

TEST_F(ReadBounds, StoredTextReadsNothingOutsideTheTree) {
    const Case cases[] = {
        {R"(MEMOREAD("C:\A1\LINK.TXT"))", "C:"},
        {R"(MEMOREAD("C:\A1\OUT\SECRET.TXT"))", "C:"},
        {R"(MEMOREAD("C:\KEEP\KEY"))", "C:"},
        {R"(MEMOREAD("C:\KEEP\KEY.USED"))", "C:"},
        {R"(MEMOREAD("C:\A1\SOFT"))", "C:"},
        {R"(MEMOREAD("C:\A1\HARD"))", "C:"},
        {R"(FILE("C:\A1\LINK.TXT"))", "L:F"},
        {R"(FILE("C:\A1\OUT\*.TXT"))", "L:F"},
        {R"(FILE("C:\KEEP\*.*"))", "L:F"},
        {R"(FILESIZE("C:\A1\LINK.TXT"))", "N:-1"},
        {R"(FILESIZE("C:\KEEP\KEY"))", "N:-1"},
        {R"(FILEDATE("C:\A1\OUT\SECRET.TXT"))", "D:empty"},
        {R"(FILETIME("C:\A1\LINK.TXT"))", "C:"},
        {R"(LEN(DIRECTORY("C:\A1\OUT\*.*")))", "N:0"},
        {R"(LEN(DIRECTORY("C:\KEEP\*.*")))", "N:0"},
        {R"(LEN(DIRECTORY("C:\A1\*.*")))", "N:1"},  // notes.txt; the links are left out
        {R"(DBUSEAREA(.T., NIL, "C:\A1\OUT\OUTT"), USED())", "L:F"},
    };
    xb::ErrorBlockScope answer([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(show(xb::evalText(c.text)), c.bounded);
        xb::dbCloseAll();
    }
    // what is inside stays readable, and C++ code reads where it will
    EXPECT_EQ(show(xb::evalText(R"(MEMOREAD("C:\A1\NOTES.TXT"))")), "C:inside");
    EXPECT_EQ(xb::memoRead("C:\\A1\\LINK.TXT"), "outside");
    EXPECT_EQ(xb::memoRead("C:\\KEEP\\KEY.USED"), "hidden too");
    EXPECT_EQ(xb::callProc("MEMOREAD", {xb::Value::str("C:\\A1\\HARD")}).s(), "hidden");
    EXPECT_EQ(xb::directory("C:\\A1\\*.*").size(), 4u);  // notes.txt, link.txt, soft, hard
}

// With C: left unmapped it stands for the host root, which is no data tree: stored text reads
// nothing through it outside the mapped drives, while a mapped drive stays readable.
TEST_F(ReadBounds, AnUnmappedDriveIsOutsideTheTree) {
    xb::setDriveMapping('C', {});
    xb::setDriveMapping('D', data);
    const std::string host = "C:" + (outside / "secret.txt").string();
    EXPECT_EQ(xb::memoRead(host), "outside");
    xb::ErrorBlockScope answer([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    xb::Value name = xb::Value::str(host);
    EXPECT_EQ(xb::evalBlock(xb::compileBlock("{|n| MEMOREAD(n)}"), {name}).s(), "");
    EXPECT_FALSE(xb::evalBlock(xb::compileBlock("{|n| FILE(n)}"), {name}).l());
    EXPECT_EQ(xb::evalText(R"(MEMOREAD("D:\A1\NOTES.TXT"))").s(), "inside");
}

// The system hides its installation secret and the list beside it from stored text, even when
// the secret lies inside the data tree.
TEST_F(ReadBounds, TheInstallationSecretIsHidden) {
    const fs::path secret = data / "a1" / "kx.key";
    put(secret, "0123456789abcdef0123456789abcdef");
    put(fs::path(secret.string() + ".used"), "A 1 2");
    ::chmod(secret.c_str(), 0600);
    const char* old = std::getenv("KX_SECRET_FILE");
    std::string keep = old ? old : "";
    ::setenv("KX_SECRET_FILE", secret.c_str(), 1);
    EXPECT_EQ(kx::installationSecret(), "0123456789abcdef0123456789abcdef");
    xb::ErrorBlockScope answer([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    EXPECT_EQ(xb::evalText(R"(MEMOREAD("C:\A1\KX.KEY"))").s(), "");
    EXPECT_EQ(xb::evalText(R"(MEMOREAD("C:\A1\KX.KEY.USED"))").s(), "");
    EXPECT_EQ(xb::evalText(R"(MEMOREAD("C:\A1\NOTES.TXT"))").s(), "inside");
    if (old)
        ::setenv("KX_SECRET_FILE", keep.c_str(), 1);
    else
        ::unsetenv("KX_SECRET_FILE");
}

}  // namespace
