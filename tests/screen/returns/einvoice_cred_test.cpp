// The portal credentials typed: blank values refused, the password never on the screen nor in the
// customer row, sealed so that another installation secret cannot read it.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/einvoice_irn.h"
#include "returns/einvoice_files.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class Credentials : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::XVN.set(Value::str("cA"));
        // The 32-character text becomes the installation secret for the test; swapping in a
        // different one later must leave the sealed password unreadable.
        useSecret("0123456789abcdef0123456789abcdef");
        open("customer");
    }
    void TearDown() override {
        ::unsetenv("KX_SECRET_FILE");
        DemoFirm::TearDown();
    }
    // Removes any earlier file, writes the text with a newline, limits it to owner read and write
    // (0600), and points KX_SECRET_FILE at it. Calling it again replaces the secret for every
    // later read.
    void useSecret(const std::string& text) {
        const fs::path file = root / "secret";
        fs::remove(file);
        std::ofstream(file) << text << "\n";
        ::chmod(file.c_str(), 0600);
        ::setenv("KX_SECRET_FILE", file.c_str(), 1);
    }
};

TEST_F(Credentials, ThePasswordIsSealedAndNeverShown) {
    kxtest::ScreenHarness h;
    bool seen = false;
    // A blank user id and a blank password are each refused; the "x" dismisses each refusal before
    // the real value is typed.
    EXPECT_TRUE(h.run({{"user id: blank", "{Enter}"},
                       {"the refusal", "x"},
                       {"user id", "gstUser01{Enter}"},
                       {"password: blank", "{Enter}"},
                       {"the refusal", "x"},
                       {"password", "Se(ret|Pw9{Enter}"},
                       {"confirm: Yes", "{Enter}"}},
                      [&] {
                          kx::CRED_IRN();
                          // The screen is searched while the run is still inside the script, as
                          // well as after it, so the password must be missing from both.
                          seen = h.dump().find("Se(ret") != std::string::npos;
                      }))
        << h.stoppedAt() << "\n"
        << h.dump();
    // No keys left means every prompt of the script was met in order.
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(seen);
    EXPECT_EQ(h.dump().find("Se(ret"), std::string::npos);
    const kx::PortalCredentials c = kx::readPortalCredentials();
    EXPECT_EQ(c.state, kx::SecretState::kFound);
    // The user id comes back with "API_" ahead of what was typed.
    EXPECT_EQ(c.user, "API_gstUser01");
    EXPECT_EQ(c.password, "Se(ret|Pw9");
    {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("customer"));
        ASSERT_TRUE(xb::dbSeek(Value::str("ECRED"), 0));
        // The customer row keyed ECRED keeps the plain id in CA1 and only "*" in CA4, so the
        // password itself is never stored in the row.
        EXPECT_EQ(xb::alltrim(kx::ftext("CA1")), "gstUser01");
        EXPECT_EQ(xb::alltrim(kx::ftext("CA4")), "*");
    }
    // After the secret is swapped, the earlier sealed credentials report kUnreadable instead of
    // kFound.
    useSecret("fedcba9876543210fedcba9876543210");
    EXPECT_EQ(kx::readPortalCredentials().state, kx::SecretState::kUnreadable);
}

}  // namespace
