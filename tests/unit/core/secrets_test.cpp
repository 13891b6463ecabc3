// The sealed secrets of the firms: sealed under the installation secret, never stored in the
// clear, unreadable under another installation secret, one row a firm and kind when several nodes
// store at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/runstate.h"
#include "core/secrets.h"
#include "support/nodes.h"
#include "table_fixture.h"

namespace {

namespace fs = std::filesystem;

// Fixture that adds, on top of TableTest's temporary drive C:, the firm's secrets table under
// C:\FIRM and an installation secret file named by KX_SECRET_FILE. HOME is remembered because one
// test points it elsewhere.
class Secrets : public kxtest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // ZDI is set to the folder where the secrets table is made just below, before anything
        // that reads it runs.
        xb::assignMemvar("ZDI", xb::Value::str("C:\\FIRM"));
        kxtest::createSystemTable("C:\\FIRM", "secrets");
        // Closes every area, including the one the new table was opened in, so each test starts
        // with no area open.
        xb::dbCloseAll();
        // An unset HOME leaves home_ empty, and TearDown then unsets HOME again instead of setting
        // it to "".
        if (const char* h = std::getenv("HOME")) home_ = h;
        useSecret("0123456789abcdef0123456789abcdef");
    }
    std::string home_;
    // The environment is put back before TableTest::TearDown deletes dir_, which holds the secret
    // file that KX_SECRET_FILE names.
    void TearDown() override {
        ::unsetenv("KX_SECRET_FILE");
        if (home_.empty())
            ::unsetenv("HOME");
        else
            ::setenv("HOME", home_.c_str(), 1);
        TableTest::TearDown();
    }
    // Makes the installation secret the text (an owner-only file).
    void useSecret(const std::string& text) {
        const fs::path file = dir_ / "secret";
        // Removing the old file first means a second call within one test starts from a new file
        // rather than one left by the earlier call.
        fs::remove(file);
        std::ofstream(file) << text << "\n";
        ::chmod(file.c_str(), 0600);
        ::setenv("KX_SECRET_FILE", file.c_str(), 1);
    }
    // Reads the raw bytes of the table file that C:\FIRM\secrets maps to, so a test can search
    // them for a plaintext.
    std::string tableBytes() const {
        std::ifstream in(dir_ / "firm" / "secrets.dbf", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Counts records by opening the table in area 0, the next free area. The fixture sets deleted
    // records hidden, so only live rows are counted.
    int rows() {
        xb::dbSelectArea(0);
        EXPECT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\secrets", "s", true));
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++n;
        xb::dbCloseArea();
        return n;
    }
};

TEST_F(Secrets, AStoredSecretReadsBackAndIsNeverInTheClear) {
    std::string why;
    ASSERT_TRUE(kx::storeSecret("cA", "EINVPWD", "Portal@Pass#1", &why)) << why;
    std::string plain;
    EXPECT_EQ(kx::readSecret("cA", "EINVPWD", plain), kx::SecretState::kFound);
    EXPECT_EQ(plain, "Portal@Pass#1");
    // The whole file is searched, so the plaintext must appear in no field and no header.
    EXPECT_EQ(tableBytes().find("Portal@Pass#1"), std::string::npos);
    // Another firm or kind has none.
    EXPECT_EQ(kx::readSecret("cB", "EINVPWD", plain), kx::SecretState::kMissing);
    EXPECT_EQ(kx::readSecret("cA", "MAILPWD", plain), kx::SecretState::kMissing);
    // Storing again replaces it.
    ASSERT_TRUE(kx::storeSecret("cA", "EINVPWD", "second", &why)) << why;
    EXPECT_EQ(kx::readSecret("cA", "EINVPWD", plain), kx::SecretState::kFound);
    EXPECT_EQ(plain, "second");
    // Storing again for the same firm and kind must replace that row, not append a second one.
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(kx::removeSecret("cA", "EINVPWD"));
    EXPECT_EQ(kx::readSecret("cA", "EINVPWD", plain), kx::SecretState::kMissing);
}

TEST_F(Secrets, AnotherInstallationSecretCannotReadIt) {
    ASSERT_TRUE(kx::storeSecret("cA", "EINVPWD", "Portal@Pass#1"));
    useSecret("fedcba9876543210fedcba9876543210");
    std::string plain;
    // The row was sealed under the first installation secret, so under the second it is reported
    // unreadable and plain is left empty.
    EXPECT_EQ(kx::readSecret("cA", "EINVPWD", plain), kx::SecretState::kUnreadable);
    EXPECT_TRUE(plain.empty());
    // Without an installation secret nothing is stored.
    ::unsetenv("KX_SECRET_FILE");
    ::setenv("HOME", dir_.c_str(), 1);
    // KX_SECRET_FILE is unset and HOME points at the bare temporary folder, so no installation
    // secret can be found and storing fails with a reason.
    std::string why;
    EXPECT_FALSE(kx::storeSecret("cA", "EINVPWD", "x", &why));
    EXPECT_FALSE(why.empty());
}

// A seal is bound to its firm and kind: opening it under another firm, under another kind, or with
// its last four characters replaced must fail.
TEST_F(Secrets, ASealedTextOpensOnlyInItsOwnRow) {
    const std::string secret = "0123456789abcdef0123456789abcdef";
    const std::string sealed = kx::sealText(secret, "cA", "EINVPWD", "pw");
    std::string plain;
    EXPECT_TRUE(kx::openText(secret, "cA", "EINVPWD", sealed, plain));
    EXPECT_EQ(plain, "pw");
    EXPECT_FALSE(kx::openText(secret, "cB", "EINVPWD", sealed, plain));
    EXPECT_FALSE(kx::openText(secret, "cA", "MAILPWD", sealed, plain));
    EXPECT_FALSE(kx::openText(secret, "cA", "EINVPWD", sealed.substr(0, sealed.size() - 4) + "AAAA", plain));
    // Two seals of one text differ (a fresh nonce each time).
    EXPECT_NE(kx::sealText(secret, "cA", "EINVPWD", "pw"), sealed);
}

// Four nodes each store their own text five times. The stores must still leave a single row.
TEST_F(Secrets, NodesStoringAtOnceLeaveOneRow) {
    kxtest::runNodes(
        4, [](int) {},
        [](int n) {
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(kx::storeSecret("cA", "EINVPWD", "node" + std::to_string(n)));
        });
    EXPECT_EQ(rows(), 1);
    std::string plain;
    EXPECT_EQ(kx::readSecret("cA", "EINVPWD", plain), kx::SecretState::kFound);
    // Which node stores last is not fixed, so only the common prefix of the texts is checked.
    EXPECT_EQ(plain.substr(0, 4), "node");
}

}  // namespace
