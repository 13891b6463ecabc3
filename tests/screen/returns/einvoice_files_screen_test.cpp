// The IRN import's file picker and the question who issues the e-way bills, typed: a pattern
// offers the files of its folder and the one picked is imported; a file that leads out of the data
// tree is neither offered nor read; the issuer is the firm or a transporter's account with a
// GSTIN, refused for another group of accounts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locking.h"
#include "core/workareas.h"
#include "print/einvoice_irn.h"
#include "returns/einvoice_files.h"
#include "returns/eway.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_sales.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class IrnFilePicker : public kxtest::DemoSales {
protected:
    std::string irn = std::string(64, 'a');
    fs::path outside;

    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(root / "out");
        const std::string line = "\"1\",\"" + irn +
                                 "\",\"112010012345678\",\"2026-04-05 10:11:12\",\"A-1\",\"INV\",\"" +
                                 day(5).substr(6, 2) + "/04/" + std::to_string(year) + "\"\r\n";
        std::ofstream(root / "out" / "answer.csv", std::ios::binary) << line;
        std::ofstream(root / "out" / "notes.txt") << "not an answer\n";
        // A file outside the data tree, and a link to it inside.
        outside = root.parent_path() / (root.filename().string() + "_outside.csv");
        std::ofstream(outside, std::ios::binary) << line;
        fs::create_symlink(outside, root / "out" / "linked.csv");
    }
    void TearDown() override {
        fs::remove(outside);
        DemoSales::TearDown();
    }
};

TEST_F(IrnFilePicker, APatternOffersTheFilesOfItsFolderAndThePickIsImported) {
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run({{"the file: a pattern", "{Ctrl-Y}C:\\OUT\\*.csv{Enter}"},
                       {"the list: the first file", "{Enter}"},
                       {"confirm: Yes", "{Up}{Enter}"}},
                      [] { kx::UPD_IRN("C:\\OUT"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_FALSE(kx::irnRow(fifth).empty());
    EXPECT_EQ(kx::irnRow(fifth)[0], irn);
}

TEST_F(IrnFilePicker, AFileLeadingOutOfTheDataTreeIsNeitherOfferedNorRead) {
    {
        // The list holds the one file of the folder that stays inside.
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run({{"the file: a pattern", "{Ctrl-Y}C:\\OUT\\*.csv{Enter}"}}, [] { kx::UPD_IRN("C:\\OUT"); }));
        const std::string screen = h.dump();
        EXPECT_NE(screen.find("Pickup file to select"), std::string::npos) << screen;
        EXPECT_NE(screen.find("answer.csv"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("linked.csv"), std::string::npos) << screen;
    }
    {
        // Typed by name it is refused.
        kxtest::ScreenHarness h;
        EXPECT_FALSE(
            h.run({{"the file: the link", "{Ctrl-Y}C:\\OUT\\linked.csv{Enter}"}}, [] { kx::UPD_IRN("C:\\OUT"); }));
        EXPECT_NE(h.dump().find("Only files of the data folders can be read: C:\\OUT\\linked.csv"), std::string::npos)
            << h.dump();
    }
    {
        // A name without folder or extension is not a pattern.
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run({{"the file: no folder", "{Ctrl-Y}answer{Enter}"}}, [] { kx::UPD_IRN("C:\\OUT"); }));
        EXPECT_NE(h.dump().find("Invalid folder name of extension"), std::string::npos) << h.dump();
    }
    EXPECT_TRUE(kx::irnRow(fifth).empty());
}

class EwayIssuerScreen : public kxtest::DemoSales {
protected:
    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        kx::areas::Keep keep;
        for (const char* alias : {"master", "customer"}) {
            ASSERT_TRUE(keep.select(alias));
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut(std::string(alias) == "master" ? "MCE" : "CCC", Value::str("T9001"));
            if (std::string(alias) == "master") {
                xb::fieldPut("MNE", Value::str("SWIFT ROADLINES"));
            } else {
                xb::fieldPut("CDL", Value::str("27AAKCS4455P1ZK"));
                xb::fieldPut("CA1", Value::str("12 DOCK ROAD"));
            }
            xb::dbCommit();
            xb::dbRUnlock(xb::recNo());
        }
    }
    // Runs the question with the script; the issuer and whether it was confirmed.
    std::pair<kx::EwayIssuer, bool> ask(const std::vector<kxtest::Answer>& answers) {
        kx::EwayIssuer who;
        bool confirmed = false;
        kxtest::ScreenHarness h;
        EXPECT_TRUE(h.run(answers, [&] { confirmed = kx::EWAYNOTE(who); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        return {who, confirmed};
    }
};

TEST_F(EwayIssuerScreen, TheFirmOrATransporterWithItsGstin) {
    {
        const auto [who, confirmed] = ask({{"issued by: Taxpayer", "{Enter}"}, {"confirm: Yes", "{Enter}"}});
        EXPECT_TRUE(confirmed);
        EXPECT_FALSE(who.transporter);
        EXPECT_EQ(who.gstin, "27AAAPD1234D1ZK");
        EXPECT_EQ(who.name, "DEMO TRADERS");
    }
    {
        const auto [who, confirmed] = ask({{"issued by: Transporter", "{Down}{Enter}"},
                                           {"a customer's account (the full field ends it)", "S0001"},
                                           {"the refusal", "x"},
                                           {"the transporter", "T9001"},
                                           {"confirm: Yes", "{Enter}"}});
        EXPECT_TRUE(confirmed);
        EXPECT_TRUE(who.transporter);
        EXPECT_EQ(who.code, "T9001");
        EXPECT_EQ(who.gstin, "27AAKCS4455P1ZK");
        EXPECT_EQ(who.name, "SWIFT ROADLINES");
        EXPECT_EQ(who.address, "12 DOCK ROAD");
    }
    {
        const auto [who, confirmed] = ask({{"issued by: Taxpayer", "{Enter}"}, {"confirm: No", "{Down}{Enter}"}});
        EXPECT_FALSE(confirmed);
    }
}

}  // namespace
