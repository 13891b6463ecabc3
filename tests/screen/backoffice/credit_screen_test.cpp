// The scheme credit notes driven by key scripts: the processing date refused on the weekly off
// day, a bill added from the list, made a voucher with F8 and cancelled with Del; a bill another
// node adds while the list's window is open is refused here.
#include <string>
#include <vector>

#include "accounts/shots.h"
#include "backoffice/credit_screen.h"
#include "backoffice/credits.h"
#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "nodes_fixture.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "unit/backoffice/credits_fixture.h"

namespace {

using creditstest::kBill;
using xb::Value;

class CreditScreens : public creditstest::CreditFirm {
protected:
    static bool shows(const kxtest::ScreenHarness& h, const std::string& text) {
        return h.dump().find(text) != std::string::npos;
    }
    // The date 15/04/2026 (month first as the test's date format takes it), then Ins and the
    // bill picked in the window (keys 0 to 11: G is key 11).
    static std::vector<kxtest::Answer> addTheBill() {
        return {{"processing date", "{Ctrl-Y}04152026"},
                {"the list: add", "{Ins}"},
                {"the window: the bill, proceed", "{Enter}G"}};
    }
    static std::string voucherOfTheNote() {
        xb::dbSelectArea(std::string_view("cbtemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == kBill) return kx::ftextTrim("TVR");
        return "(none)";
    }
};

TEST_F(CreditScreens, TheWeeklyOffDayIsNotAWorkingDay) {
    kx::rs::CCH3.set(Value::str("4"));  // Wednesday: 15/04/2026
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"processing date: a Wednesday", "{Ctrl-Y}04152026"}}, [] { kx::AIPRG6(); }));
    EXPECT_TRUE(shows(h, "Not a working day")) << h.dump();
    EXPECT_EQ(note().notes, 0);
}

TEST_F(CreditScreens, ABillAddedPostedAndCancelledFromTheList) {
    kxtest::ScreenHarness h;
    std::vector<kxtest::Answer> keys = addTheBill();
    keys.insert(keys.end(), {{"the list: vouchers", "{F8}"},
                             {"the window: the note, proceed", "{Enter}G"},
                             {"series A", "A{Enter}"},
                             {"confirm", "Y"},
                             {"the list: leave", "{Esc}"}});
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG6(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const Note n = note();
    EXPECT_EQ(n.notes, 1);
    EXPECT_DOUBLE_EQ(n.total, 1431.00);
    const std::string tvr = voucherOfTheNote();
    EXPECT_FALSE(tvr.empty());

    ASSERT_TRUE(h.run({{"processing date", "{Ctrl-Y}04152026"},
                       {"the list: Del on the note", "{Down}{Del}"},
                       {"not several", "N"},
                       {"with the voucher", "Y"},
                       {"the list: leave", "{Esc}"}},
                      [] { kx::AIPRG6(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(note().notes, 0);
    EXPECT_TRUE(note().lines.empty());
}

// Esc at the window of bills adds nothing; Esc at the voucher series posts nothing.
TEST_F(CreditScreens, EscAtTheWindowOrTheSeriesLeavesTheNotes) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"processing date", "{Ctrl-Y}04152026"},
                       {"the list: add", "{Ins}"},
                       {"the window: Esc", "{Esc}"},
                       {"the list: leave", "{Esc}"}},
                      [] { kx::AIPRG6(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(note().notes, 0);
    std::vector<kxtest::Answer> keys = addTheBill();
    keys.insert(keys.end(), {{"the list: vouchers", "{F8}"},
                             {"the window: the note, proceed", "{Enter}G"},
                             {"series: Esc", "{Esc}"},
                             {"the list: leave", "{Esc}"}});
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG6(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(note().notes, 1);
    EXPECT_EQ(voucherOfTheNote(), "");
}

// Esc at any field or window of the notes, an unknown or disallowed voucher series (told, asked
// again): the note, its lines and the books stay as they were.
TEST_F(CreditScreens, EscOrABadSeriesLeavesTheNotesAndTheBooks) {
    ASSERT_TRUE(kx::addBillCredit(kBill, "20260415", nullptr));
    const Note before = note();
    auto records = [this] {
        std::vector<uint32_t> n;
        for (const char* t : {"trans", "bpaid"}) {
            if (!xb::areaOf(t)) open(t);
            xb::dbSelectArea(std::string_view(t));
            n.push_back(xb::lastRec());
        }
        return n;
    };
    const std::vector<uint32_t> books = records();
    const std::vector<kxtest::Answer> toSeries = {{"processing date", "{Ctrl-Y}04152026"},
                                                  {"the list: vouchers", "{F8}"},
                                                  {"the window: the note, proceed", "{Enter}G"}};
    auto then = [](std::vector<kxtest::Answer> a, const std::vector<kxtest::Answer>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
        const char* told;
    };
    const Case cases[] = {
        {"Esc at the processing date", {{"processing date: Esc", "{Esc}"}}, ""},
        {"Esc at the window of notes",
         {{"processing date", "{Ctrl-Y}04152026"}, {"the list: vouchers", "{F8}"}, {"the window: Esc", "{Esc}"}},
         ""},
        {"Esc at the series", then(toSeries, {{"series: Esc", "{Esc}"}}), ""},
        {"unknown series: told, asked again, Esc",
         then(toSeries, {{"series: none such", "Q"}, {"told", "x"}, {"series: Esc", "{Esc}"}}),
         "Voucher series not allowed"},
        {"series the user may not post under",
         then(toSeries, {{"series: B, not the user's", "B"}, {"told", "x"}, {"series: Esc", "{Esc}"}}),
         "Voucher series not allowed"},
        {"Esc at the confirmation", then(toSeries, {{"series A", "A"}, {"confirm: Esc", "{Esc}"}}), ""},
        {"Esc at the deletion's questions",
         {{"processing date", "{Ctrl-Y}04152026"},
          {"the list: Del on the note", "{Down}{Del}"},
          {"several? Esc", "{Esc}"},
          {"with the voucher? Esc", "{Esc}"}},
         ""},
        {"Esc at the selection",
         {{"processing date", "{Ctrl-Y}04152026"}, {"the list: selective", "{F7}"}, {"the criteria: Esc", "{Esc}"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::rs::Z_VOU.set(Value::str(std::string(c.what).starts_with("series the user") ? "A" : ""));
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec{h.term()};
        ASSERT_TRUE(h.run(then(c.keys, {{"the list: leave", "{Esc}{Esc}{Esc}"}}), [] { kx::AIPRG6(); }))
            << h.stoppedAt() << h.dump();
        if (*c.told) {
            EXPECT_TRUE(kxtest::shownAtAKey(rec, c.told)) << h.dump();
        }
        const Note n = note();
        EXPECT_EQ(n.notes, before.notes);
        EXPECT_DOUBLE_EQ(n.total, before.total);
        EXPECT_EQ(n.lines, before.lines);
        EXPECT_EQ(voucherOfTheNote(), "");
        EXPECT_EQ(records(), books);
    }
    kx::rs::Z_VOU.set(Value::str(""));
}

// The print's period: a last date before the start is refused.
TEST_F(CreditScreens, ALastDateBeforeTheStartIsRefused) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(
        h.run({{"start", "{Ctrl-Y}04152026"}, {"last: before the start", "{Ctrl-Y}04012026"}}, [] { kx::PIPRG6(); }));
    EXPECT_TRUE(shows(h, "Last date exceeds the start date")) << h.dump();
}

// Another node (a real process) gives the bill its credit while this node's window is open: the
// bill is refused here and keeps one note.
TEST_F(CreditScreens, ABillAnotherNodeAddedMeanwhileIsRefused) {
    kxtest::ScreenHarness h;
    bool otherAdded = false;
    kxtest::KeyRecorder rec{h.term()};
    kxtest::HookAtKey beforeProceeding(rec, 11, [&] {
        kxtest::OtherNode other([this](const std::function<void()>&) {
            xb::dbCloseAll();
            for (const char* t : {"btemp", "bills", "product", "master"}) open(t);
            if (!kx::openCreditTables() || !kx::addBillCredit(kBill, "20260414", nullptr))
                throw std::runtime_error("the other node did not add the bill");
        });
        other.start();
        otherAdded = other.finish();
    });
    std::vector<kxtest::Answer> keys = addTheBill();
    keys.insert(keys.end(), {{"the refusal", "x"}, {"the list: leave", "{Esc}"}});
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG6(); })) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(otherAdded);
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Scheme already given on bill no:A-901 on date 14/04/2026")) << h.dump();
    const Note n = note();
    EXPECT_EQ(n.notes, 1);
    EXPECT_EQ(n.lines.size(), 2u);
}

// F7 narrows the list by the processed-bills selection: a bill-date range that leaves out the
// note's bill of 01/04/2026 takes the note (pending, no voucher) off the list; the note stays.
TEST_F(CreditScreens, F7NarrowsTheNotesByTheSelection) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
    std::vector<kxtest::Answer> keys = addTheBill();
    keys.insert(keys.end(), {{"the list: selective", "{F7}"},
                             {"the criteria: bill date", "{Down}{Enter}"},
                             {"start date", "{Ctrl-Y}04022026"},
                             {"last date", "{Ctrl-Y}04302026"},
                             {"the criteria: done", "{Esc}"},
                             {"the list: leave", "{Esc}"}});
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG6(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Pending")) << "the note was listed";
    EXPECT_FALSE(shows(h, "Pending")) << h.dump();
    // Leaving the list drops the selection: every note is seen again.
    xb::dbSelectArea(std::string_view("cbtemp"));
    EXPECT_EQ(xb::dbFilter(), "");
    EXPECT_EQ(note().notes, 1) << "the selection removes nothing";
}

}  // namespace
