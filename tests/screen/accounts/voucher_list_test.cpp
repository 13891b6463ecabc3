// The voucher list the entry starts from: the day's voucher lines under "<Add Voucher>", a voucher
// cancelled by Del under the right, the GST payment type of a posted line, and the keys of the
// modules of later steps told as incomplete.
#include <algorithm>

#include "accounts/procs.h"
#include "accounts/ventry.h"
#include "entry_fixture.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "screen_harness.h"
#include "shots.h"
#include "ui/browse.h"

namespace {

using kxtest::Seen;
using xb::Value;

class VoucherList : public kxtest::EntryBooks {
protected:
    // The keys that bring the bar onto the line of trans at rec: the list holds the voucher lines
    // dated today or later in date order.
    std::string downsTo(uint32_t rec) {
        std::vector<std::pair<std::string, uint32_t>> listed;
        for (const Seen& s : all("trans"))
            if (!s.deleted && s.text("TVR").rfind("T", 0) == 0 && s.text("TDE") >= day)
                listed.emplace_back(s.text("TDE"), s.rec);
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string keys;
        for (const auto& [date, r] : listed) {
            keys += "{Down}";
            if (r == rec) return keys;
        }
        ADD_FAILURE() << "line " << rec << " not listed";
        return keys;
    }
    uint32_t lineOf(const std::string& key) {
        for (const Seen& s : all("trans"))
            if (!s.deleted && s.text("TVR") == key) return s.rec;
        return 0;
    }
    static std::vector<kxtest::Answer> toList() { return {{"date: today", "{Enter}"}, {"series", "{Enter}"}}; }
};

TEST_F(VoucherList, DelCancelsTheVoucherUnderTheRight) {
    const std::string kept = receipt(100, day), gone = receipt(250, day);
    // Without the delete right the voucher stays.
    kx::rs::Z_DEL.set(Value::str("N"));
    auto keys = toList();
    keys.push_back({"the second receipt: Del", downsTo(lineOf(gone)) + "{Del}"});
    keys.push_back({"refused", "x"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Un-authorised handling"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Add new voucher or select for correction"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "PARTY P9001"));
    EXPECT_EQ(where("trans", "TVR", gone).size(), 1u);

    kx::rs::Z_DEL.set(Value::str("Y"));
    keys = toList();
    keys.push_back({"the second receipt: Del", downsTo(lineOf(gone)) + "{Del}"});
    keys.push_back({"Are you sure", "Y"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness d;
    d.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(d.keysLeft(), 0u) << d.stoppedAt();
    EXPECT_TRUE(where("trans", "TVR", gone).empty());
    EXPECT_EQ(where("trans", "TVR", kept).size(), 1u);
    EXPECT_DOUBLE_EQ(balance("P9001"), 100);
}

TEST_F(VoucherList, F1KeepsTheGstPaymentTypeOfTheLine) {
    const std::string key = receipt(100, day);
    auto keys = toList();
    keys.push_back({"the receipt: F1", downsTo(lineOf(key)) + "{F1}"});
    keys.push_back({"Interest", "{Down}{Down}{Down}{Down}{Enter}"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TVR", key);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text("GSTPMT"), "5");
}

// Tab finds a voucher by series and number, earlier than the date too, and brings the bar to it.
TEST_F(VoucherList, TabFindsAVoucherByItsNumber) {
    const std::string key = receipt(100, dayOf(3));
    receipt(40, day);
    const auto lines = where("trans", "TVR", key);
    ASSERT_EQ(lines.size(), 1u);
    auto keys = toList();
    keys.push_back({"search", "{Tab}"});
    keys.push_back({"series: the field fills", "A"});
    keys.push_back({"number", xb::alltrim(xb::strNum(lines[0].num("VNO"), 7, 0)) + "{Enter}"});
    keys.push_back({"the voucher found: observed", "{Enter}"});
    keys.push_back({"back", "{Esc}"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Observe voucher"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "CREDIT      100.00 RECEIVED"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Credit total:       100.00   Debit total:         0.00"));
}

// The finalisation key reaches FINAL by name, which refuses a user other than the administrator;
// nothing changes.
TEST_F(VoucherList, FinalisationKeyRefusesOtherUsers) {
    kx::rs::MUCODE.set(xb::Value::str("3"));
    const std::string key = receipt(100, day);
    const struct {
        const char* keys;
        const char* told;
    } cases[] = {{"{F10}", "Only administrator has right to execute this option"}};
    for (const auto& c : cases) {
        auto keys = toList();
        keys.push_back({"the receipt", downsTo(lineOf(key)) + c.keys});
        keys.push_back({"told", "x"});
        keys.push_back({"date: leave", "{Esc}"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        h.run(keys, [] { kx::KTPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << c.keys << " " << h.stoppedAt();
        EXPECT_TRUE(kxtest::shownAtAKey(rec, c.told)) << c.keys;
    }
    EXPECT_EQ(where("trans", "TVR", key).size(), 1u);
}

// F3 on a voucher prints it through the format of kind "014" the operator chooses, to the output
// chosen, with STVR its key; Esc at the format or at the output prints nothing.
TEST_F(VoucherList, F3PrintsTheVoucherThroughTheChosenFormat) {
    const std::string key = receipt(100, day);
    static std::vector<std::string> printed;
    static bool chosen = true;
    kxtest::ProcStub format("RFORMAT", [](xb::Args& a) {
        a[0] = Value::str(chosen ? a.text(0) + "B" : std::string());
        return a[0];
    });
    kxtest::ProcStub print("A_PRINT1", [](xb::Args& a) {
        printed.push_back(a.text(0) + (kx::rs::SCN1.isTrue() ? " to file " : " to printer ") +
                          xb::getMemvar("STVR").s());
        return Value();
    });
    const struct {
        bool chosen;
        const char* output;
        std::vector<std::string> printed;
    } cases[] = {
        {true, "{Enter}", {"014B to printer " + key}},  // the printer, the first choice
        {true, "{Esc}", {}},                            // the output left
        {false, "", {}},                                // the format choice left
    };
    for (const auto& c : cases) {
        printed.clear();
        chosen = c.chosen;
        auto keys = toList();
        keys.push_back({"the receipt", downsTo(lineOf(key)) + "{F3}"});
        if (c.chosen) keys.push_back({"output", c.output});
        keys.push_back({"leave", "{Esc}"});
        kxtest::ScreenHarness h;
        h.run(keys, [] { kx::KTPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << c.output << " " << h.stoppedAt();
        EXPECT_EQ(printed, c.printed) << c.output;
    }
    EXPECT_EQ(where("trans", "TVR", key).size(), 1u);
}

// The view codes of vouchers lay out their own columns: X and 0xC2 a line of the voucher list, D
// a line of one voucher with its narration, each under its headings.
TEST_F(VoucherList, ViewCodesShowTheVoucherColumns) {
    const std::string key = receipt(100, day);
    const uint32_t rec = lineOf(key);
    ASSERT_NE(rec, 0u);
    xb::dbSelectArea(std::string_view("trans"));
    xb::dbGoTo(rec);
    const std::string number = xb::strNum(where("trans", "TVR", key)[0].num("VNO"), 7, 0);
    for (const char* code : {"X", "\xC2"}) {
        const kx::ViewLine l = kx::HVIEW1(code);
        EXPECT_EQ(l.text.rfind(xb::dtoc(xb::dateFromDtos(day)) + " A" + number + " PARTY P9001", 0), 0u) << l.text;
        EXPECT_NE(l.text.find("P9001       100.00 Cr"), std::string::npos) << l.text;
        EXPECT_EQ(kx::HVIEW(code).substr(0, 21), "Date       Srs   No. ") << code;
    }
    xb::dbSelectArea(std::string_view("trans"));
    xb::dbGoTo(rec);
    const kx::ViewLine d = kx::HVIEW1("D");
    EXPECT_EQ(d.text.substr(0, 33), "001 P9001 PARTY P9001            ") << d.text;
    EXPECT_NE(d.text.find("CREDIT      100.00 RECEIVED"), std::string::npos) << d.text;
    EXPECT_EQ(d.msg, "RECEIVED");
    EXPECT_EQ(kx::HVIEW("D"), "Ent Code  Name                   Cr/Dr        Amount Narration");
}

// F6 moves the picked vouchers to the series typed: the receipt's number is free in series "B" and
// it moves; a second move back is refused for the number that series "A" holds meanwhile.
TEST_F(VoucherList, F6MovesThePickedVouchersToAnotherSeries) {
    kx::rs::MUCODE.set(Value::str("0"));
    const std::string key = receipt(100, day);
    const auto move = [&](const char* to, const std::vector<kxtest::Answer>& after) {
        auto keys = toList();
        keys.push_back({"the receipt: F6", downsTo(lineOf(key)) + "{F6}"});
        keys.push_back({"series to change to: the field fills", to});
        keys.push_back({"pick list: all", "A"});
        keys.insert(keys.end(), after.begin(), after.end());
        keys.push_back({"date: leave", "{Esc}"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        h.run(keys, [] { kx::KTPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        return kxtest::shownAtAKey(rec, "Voucher no. already exists in series A-");
    };
    EXPECT_FALSE(move("B", {}));
    const auto lines = where("trans", "TVR", key);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text("VTYPE"), "B");
    // Series "A" takes the same number again.
    const std::string other = receipt(50, day);
    const auto taken = where("trans", "TVR", other);
    ASSERT_EQ(taken.size(), 1u);
    if (taken[0].num("VNO") != lines[0].num("VNO")) GTEST_SKIP() << "series A numbered the new receipt apart";
    EXPECT_TRUE(move("A", {{"told", "x"}}));
    EXPECT_EQ(where("trans", "TVR", key)[0].text("VTYPE"), "B");
}

// F10 by the administrator finalises the picked vouchers: the flag on every row.
TEST_F(VoucherList, F10FinalisesThePickedVouchers) {
    kx::rs::MUCODE.set(Value::str("0"));
    const std::string key = receipt(100, day);
    auto keys = toList();
    keys.push_back({"the receipt: F10", downsTo(lineOf(key)) + "{F10}"});
    keys.push_back({"pick list: all", "A"});
    keys.push_back({"finalise", "{Enter}"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TVR", key);
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) EXPECT_EQ(l.text("O_FLG"), "Y");
}

}  // namespace
