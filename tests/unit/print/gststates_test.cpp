// The GST states table: the shipped table reads with the portal's spelling, and a damaged table
// is refused with the line at fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "print/gststates.h"

namespace {

namespace fs = std::filesystem;

// Reads the table from the source tree's data folder, while gstPlaceOfSupply and gstStateName look
// it up on their own, so both must hold the same codes for these expectations to pass.
TEST(GstStates, TheShippedTableHoldsTheStatesInThePortalsSpelling) {
    const auto states = kx::readGstStates(fs::path(KX_SOURCE_DIR) / "data" / "states.csv");
    EXPECT_EQ(states.size(), 38u);
    EXPECT_EQ(states.at("27"), "Maharashtra");
    EXPECT_EQ(states.at("26"), "Dadra & Nagar Haveli & Daman & Diu");
    EXPECT_EQ(states.at("97"), "Other Territory");
    // The programs read the same table from the installation data.
    EXPECT_EQ(kx::gstPlaceOfSupply("27"), "27-Maharashtra");
    EXPECT_EQ(kx::gstPlaceOfSupply("35"), "35-Andaman & Nicobar Islands");
    EXPECT_EQ(kx::gstStateName("29"), "Karnataka");
    // A code absent from the table and an empty code both give an empty string instead of throwing
    // as at() on the map would.
    EXPECT_EQ(kx::gstPlaceOfSupply("99"), "");
    EXPECT_EQ(kx::gstPlaceOfSupply(""), "");
}

TEST(GstStates, ADamagedTableIsRefusedWithItsLine) {
    // The process id keeps this scratch file apart from the file of any other test process running
    // at the same time.
    const fs::path file = fs::temp_directory_path() / ("gststates_test_" + std::to_string(::getpid()) + ".csv");
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"VN,VV,CHB\nx1,A,01\n", "line 1: the columns CHB and PORTAL are wanted"},
        {"VN,VV,CHB,PORTAL\nx1,A,1,Jammu\n", "line 2: the state code is not two digits"},
        {"VN,VV,CHB,PORTAL\nx1,A,01\n", "line 2: a column is missing"},
        {"VN,VV,CHB,PORTAL\nx1,A,01,\"Jammu\n", "line 2: a quote is left open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream is flushed and closed at the end of this statement, so each case
        // fully replaces the previous text before readGstStates opens the file.
        std::ofstream(file, std::ios::binary) << c.text;
        try {
            kx::readGstStates(file);
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& e) {
            // Only a substring is checked, so the message may carry more around the line number
            // and reason, such as the file name.
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    fs::remove(file);
    // After the file is removed, reading it must throw as well, so a missing table is refused like
    // a damaged one.
    EXPECT_THROW(kx::readGstStates(file), std::runtime_error);
}

}  // namespace
