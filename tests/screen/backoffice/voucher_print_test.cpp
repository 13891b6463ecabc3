// Voucher printing's questions on the demo firm, by key script: a period whose start is after its
// end is refused and the end asked again; Esc at a question leaves the tables as they were and no
// file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts/shots.h"
#include "backoffice/vprint.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

class VoucherPrintScreen : public kxtest::DemoFirm {
protected:
    // The files of the firm's folder (the work folder of a single machine) and their sizes.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().filename() != "standin.log")
                out.push_back(e.path().string() + " " + std::to_string(e.file_size()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(VoucherPrintScreen, AStartAfterTheEndIsRefusedAndTheEndAskedAgain) {
    const std::vector<std::string> before = files();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Dates as the program shows them; a start after today (the end proposed) is refused.
    xb::settings().dateFormat = "dd/mm/yy";
    xb::settings().century = false;
    const int32_t later = xb::today() + 1;
    std::string start;
    for (char c : xb::dtoc(later))
        if (c != '/') start += c;
    h.run({{"Voucher-LIST", "{Enter}"},
           {"start: tomorrow", start + "{Enter}"},
           {"end: today", "{Enter}"},
           {"the refusal", "x"},
           {"end again: leave", "{Esc}"}},
          [] { kx::MTPRG4(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Starting date exceeds ending date:"));
    // The last key was taken by the end date's question, asked again.
    ASSERT_FALSE(rec.shots.empty());
    bool asked = false;
    for (const std::string& r : rec.shots.back().rows)
        asked = asked || r.find("Enter ending date for checklist") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_EQ(files(), before);
}

TEST_F(VoucherPrintScreen, EscAtEachQuestionLeavesNoFileAndTheTablesAsTheyWere) {
    const std::vector<std::string> before = files();
    const std::vector<std::vector<kxtest::Answer>> scripts = {
        {{"the menu: leave", "{Esc}"}},
        {{"Voucher-LIST", "{Enter}"}, {"start: leave", "{Esc}"}},
        {{"Voucher-LIST", "{Enter}"},
         {"start", "{Enter}"},
         {"end", "{Enter}"},
         {"output: back", "{Esc}"},
         {"end: leave", "{Esc}"}},
        {{"Voucher-LIST", "{Enter}"},
         {"start", "{Enter}"},
         {"end", "{Enter}"},
         {"output: PRINTER", "{Enter}"},
         {"vouchers: back", "{Esc}"},
         {"output: back", "{Esc}"},
         {"end: leave", "{Esc}"}},
        {{"Cr/dr note", "{Down}{Enter}"}, {"start: leave", "{Esc}"}},
    };
    for (const auto& keys : scripts) {
        SCOPED_TRACE(keys.back().label);
        kxtest::ScreenHarness h;
        h.run(keys, [] { kx::MTPRG4(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(files(), before);
    }
}

// The demo's voucher format "VOUCHER:1" through the notes and the cheque form: a voucher of today
// of two lines, printed to a disk file that holds each line's amount in the format's columns.
class VoucherFormatScreen : public VoucherPrintScreen {
protected:
    void SetUp() override {
        VoucherPrintScreen::SetUp();
        if (HasFatalFailure()) return;
        open("trans");
        today = xb::dateToDtos(xb::today());
        post("001", "A0001", -4321);
        post("002", "S0001", 4321);
        // The print opens trans with the indexes it reads.
        xb::dbSelectArea(std::string_view("trans"));
        xb::dbCloseArea();
    }
    void post(const std::string& ent, const std::string& account, double amount) {
        xb::dbSelectArea(std::string_view("trans"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("TVR", xb::Value::str("T9000001"));
        xb::fieldPut("ENT", xb::Value::str(ent));
        xb::fieldPut("TDE", xb::Value::str(today));
        xb::fieldPut("TCE", xb::Value::str(account));
        xb::fieldPut("TAT", xb::Value::num(amount, 2));
        xb::fieldPut("TTE", xb::Value::str("0"));
        xb::fieldPut("TTE1", xb::Value::str("0"));
        xb::fieldPut("VTYPE", xb::Value::str("A"));
        xb::fieldPut("VNO", xb::Value::num(901));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The file the print went to, read back.
    static std::string printedFile() {
        std::ifstream in(xb::hostFileName(xb::alltrim(kx::rs::MFNAME.text())), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Where the format's detail line of one posting is in text: the account's name in 30, its city
    // in 20, then the debit and credit columns of 12; npos when it is not there.
    static size_t line(const std::string& text, const std::string& name, const std::string& debit,
                       const std::string& credit) {
        // The print drops the blanks at the ends of its lines.
        const std::string amounts = xb::rtrim(xb::padl(debit, 12) + " " + xb::padl(credit, 12));
        for (size_t at = text.find(xb::padr(name, 30) + " "); at != std::string::npos;
             at = text.find(xb::padr(name, 30) + " ", at + 1)) {
            const size_t end = text.find_first_of("\r\n", at);
            const std::string row = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (row.size() >= 52 && xb::rtrim(row.substr(52)) == amounts) return at;
        }
        return std::string::npos;
    }
    std::string today;
};

TEST_F(VoucherFormatScreen, TheCreditNoteOfTheVoucherFormatGoesToDisk) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    ASSERT_TRUE(h.run({{"Cr/dr note", "{Down}{Enter}"},
                       {"format: VOUCHER", "{Down}{Enter}"},
                       {"start date: today", "{Enter}"},
                       {"the browser: the voucher's first posting", "{Down}{Enter}"},
                       {"to disk", "D"},
                       {"file name: note", "{Enter}"},
                       {"file type: TXT", "{Right}{Enter}"},
                       {"the browser: leave", "{Esc}"}},
                      [] { kx::MTPRG4(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Enter starting date for voucher selection"));
    EXPECT_FALSE(kxtest::shownAtAKey(rec, "Incomplete Module"));
    const std::string text = printedFile();
    EXPECT_NE(line(text, "STATE BANK OF INDIA", "4321.00", ""), std::string::npos) << text;
    EXPECT_NE(line(text, "SHREE GANESH STORES", "", "4321.00"), std::string::npos) << text;
}

TEST_F(VoucherFormatScreen, TheChequeFormPrintsEachLineOfTheListThroughTheVoucherFormat) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    ASSERT_TRUE(h.run({{"Cheque  form", "{Down}{Down}{Down}{Enter}"},
                       {"format: VOUCHER", "{Down}{Enter}"},
                       {"start: the year's", "{Enter}"},
                       {"end: today", "{Enter}"},
                       {"output: DISK", "{Down}{Down}{Enter}"},
                       {"file name: vouchers", "{Enter}"},
                       {"file type: TXT", "{Right}{Enter}"},
                       {"vouchers: all, above the selective default", "{Up}{Enter}"}},
                      [] { kx::MTPRG4(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Enter starting date for voucher check list"));
    EXPECT_FALSE(kxtest::shownAtAKey(rec, "Incomplete Module"));
    const std::string text = printedFile();
    // One print a line: each line with its own total.
    const size_t bank = line(text, "STATE BANK OF INDIA", "4321.00", ""),
                 party = line(text, "SHREE GANESH STORES", "", "4321.00");
    ASSERT_NE(bank, std::string::npos) << text;
    ASSERT_NE(party, std::string::npos) << text;
    EXPECT_LT(bank, party);
    // The party's line is a print of its own, below a heading of its own.
    EXPECT_LT(text.find("Journal Voucher", bank), party) << text;
    size_t heads = 0;
    for (size_t at = text.find("Journal Voucher"); at != std::string::npos; at = text.find("Journal Voucher", at + 1))
        ++heads;
    EXPECT_GE(heads, 2u) << text;
}

}  // namespace
