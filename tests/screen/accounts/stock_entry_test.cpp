// Stock voucher entry on the demo firm, key by key: the first menu, the date, a new voucher's
// series, number and lines, their refusals, the automatic consumption of a production line,
// finishing, an edit, a cancellation and its refusal for sold lots.
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/issue_sheet.h"
#include "accounts/stock.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "select/procs.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using kxtest::Answer;
using xb::Value;

// The keys of one lot row in the lot dialog of a line: Enter adds the row, its questions, its
// quantity as proposed (a row whose size or weight gives it asks none), "Confirm entries", then
// F3 finishes the line's lots.
std::vector<Answer> lotRow(std::vector<Answer> row, bool asksQty = true) {
    // Lot-row keys are assembled in dialog order: add the row, the row's own answers, the proposed
    // quantity when it is asked, then confirm and finish.
    std::vector<Answer> keys = {{"lots: add a row", "{Enter}"}};
    keys.insert(keys.end(), row.begin(), row.end());
    // Pass asksQty as false for slab rows, whose measured size already gives the quantity; an
    // extra Enter there would be read by the next question.
    if (asksQty) keys.push_back({"row quantity as proposed", "{Enter}"});
    keys.insert(keys.end(), {{"confirm entries", "Y"}, {"lots: finish", "{F3}"}});
    return keys;
}

// Fixture for key-driven stock voucher entry on the demo firm. The harness is built with onEmpty
// set to Throw, every screen is recorded per key, and today is kept in DTOS form for comparing
// with table dates.
class StockEntry : public kxtest::DemoFirm {
protected:
    kxtest::ScreenHarness h{{.onEmpty = xb::HeadlessTerminal::OnEmpty::Throw}};
    // Declared after h, because member initialisation follows declaration order and the recorder
    // needs h.term() to exist.
    kxtest::KeyRecorder rec{h.term()};
    std::string today;
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerUiProcs();
        // The DTOS string of today is compared with BDE and OOD fields and given to XDT when
        // vouchers are posted directly.
        today = xb::dateToDtos(xb::today());
        kx::rs::I_STK.set(Value::str("1"));
    }
    // Whether row 23 said text at some key.
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text)) return true;
        return false;
    }
    // Failure output: rows 23 and 5 of every recorded shot, one shot per line, separated by "|".
    std::string messages() const {
        std::string out;
        for (const auto& s : rec.shots) out += s.rows[23] + "|" + s.rows[5] + "\n";
        return out;
    }
    // Returns an empty string when nothing was recorded.
    std::string lastScreen() const {
        std::string out;
        if (rec.shots.empty()) return out;
        for (const auto& r : rec.shots.back().rows) out += r + "\n";
        return out;
    }
    // The live godown rows, opened for the check.
    std::vector<std::string> godownRows() {
        std::vector<std::string> out;
        open("godown", "GDCHECK");
        // Records are walked by number rather than by index, so the order does not depend on any
        // index being current.
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (xb::deleted()) continue;
            out.push_back(kx::ftext("GVR") + " " + kx::ftextTrim("GOC") + " " + kx::ftextTrim("GPC") + " " +
                          std::to_string(int(kx::fnum("GQY"))));
        }
        xb::dbCloseArea();
        return out;
    }
    // Runs entry from the first menu through a new voucher's first line, then the keys given
    // (more, then those of then).
    void runNewVoucher(const std::vector<Answer>& more, const std::vector<Answer>& then = {}) {
        std::vector<Answer> keys = toFirstLine();
        keys.insert(keys.end(), more.begin(), more.end());
        keys.insert(keys.end(), then.begin(), then.end());
        h.run(keys, [] { kx::AGPRG1(); });
    }
    // The keys to a new voucher's first line.
    static std::vector<Answer> toFirstLine() {
        return {{"first menu: STOCK VOUCHERS", "{Enter}"},
                {"date: today", "{Enter}"},
                {"list: new voucher", "{Enter}"},
                {"series A", "{Enter}"},
                {"number", "{Enter}"},
                {"lines: New Entry", "{Enter}"}};
    }
};

// One voucher holds a receipt of 10 of 00003 and an issue of 4 of 00004. Both godown rows carry
// the voucher key s0000001, in the order the lines were typed.
TEST_F(StockEntry, ANewVoucherOfAReceiptAndAnIssue) {
    std::vector<Answer> keys = toFirstLine();
    const std::vector<Answer> more = {
        {"activity", "R"},
        {"item", "00003"},
        {"stock head", "{Enter}"},
        {"quantity", "10{Enter}"},
        {"description", "{Enter}"},
        {"confirm", "Y"},
        {"lines: New Entry", "{Enter}"},
        {"activity", "I"},
        {"item", "00004"},
        {"stock head", "{Enter}"},
        {"quantity", "4{Enter}"},
        {"description", "{Enter}"},
        {"confirm", "Y"},
        {"finish", "{F3}"},
        {"series again: leave", "{Esc}"},
        {"list: leave", "{Esc}"},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    h.run(keys, [] { kx::AGPRG1(); });
    // On failure this shows where the keys stopped and the last screen shown.
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << lastScreen();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10", "s0000001 I 00004 4"})) << messages();
}

// A manufacturer's line whose cost its row cannot hold is refused on confirmation ("Figure too
// large for GPE: nothing saved"), the quantity is asked again and nothing is posted.
TEST_F(StockEntry, ALineWhoseCostIsTooLargeForItsFieldIsRefused) {
    // With PMANF at "0" the line asks a cost after its quantity; here ten million is typed, which
    // its row cannot hold.
    kx::rs::PMANF.set(Value::str("0"));
    const std::vector<Answer> more = {
        {"activity", "R"},
        {"item", "00003"},
        {"stock head", "{Enter}"},
        {"quantity", "10{Enter}"},
        {"a cost of ten million", "10000000{Enter}"},
        {"description", "{Enter}"},
        {"confirm", "Y"},
        {"refusal", " "},
        {"quantity asked again: leave the line", "{Esc}{Esc}{Esc}{Esc}{Esc}"},
        {"lines: leave", "{Esc}"},
        {"series again: leave", "{Esc}"},
        {"list: leave", "{Esc}"},
    };
    runNewVoucher(more);
    // The refusal's exact wording is the check that the line was refused and not simply left.
    EXPECT_TRUE(warned("Figure too large for GPE: nothing saved")) << messages();
    // After the five Esc keys the voucher has no line, so nothing may reach godown.
    EXPECT_TRUE(godownRows().empty()) << messages();
}

// Posts a voucher through TGOD: lines of (activity, movement, item, quantity), and optionally a
// lot row for the first line (receipt text or issue lot number).
class StockEntryPosted : public StockEntry {
protected:
    // Opens every firm table TGOD needs that is not already open. It then opens the node's work
    // tables and empties trans2 and tpacking, so rows left from another run are never posted.
    void SetUp() override {
        StockEntry::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"godown", "product", "master", "stock1", "stock2", "packing", "sysfirm", "bpaid", "nara"})
            if (xb::areaOf(t) == 0) open(t);
        // The node's work tables, for this node alone.
        for (const char* t : {"trans2", "tpacking", "tbpaid2"}) {
            // Selecting area 0 before dbUseArea, as in xBase's SELECT 0, opens each work table in
            // an unused area rather than over the current one.
            xb::dbSelectArea(0);
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + t, t, 0)) << t;
        }
        xb::dbSelectArea(std::string_view("tpacking"));
        xb::dbZap();
        xb::dbSelectArea(std::string_view("trans2"));
        xb::dbZap();
    }
    // Posts a voucher without the screens. Each tuple is one trans2 line, all on stock head 00001.
    // A lot row can be added for the first line only. TGOD then posts the voucher, and the work
    // tables are emptied afterwards so the next call starts clean.
    void postVoucher(const std::vector<std::tuple<const char*, const char*, const char*, double>>& lines,
                     const char* lotAct = nullptr, const char* lot = nullptr) {
        xb::dbSelectArea(std::string_view("trans2"));
        xb::dbZap();
        xb::dbSelectArea(std::string_view("tpacking"));
        xb::dbZap();
        // Each line is committed on its own; the fields left unset keep their blank values.
        for (const auto& [act, mov, item, qty] : lines) {
            xb::dbSelectArea(std::string_view("trans2"));
            xb::dbAppend();
            xb::fieldPut("TTE", Value::str(act));
            xb::fieldPut("DDT", Value::str(mov));
            xb::fieldPut("DIC", Value::str(item));
            xb::fieldPut("TCE", Value::str("00001"));
            xb::fieldPut("DQY", Value::num(qty));
            xb::dbCommit();
        }
        if (lotAct) {
            xb::dbSelectArea(std::string_view("tpacking"));
            xb::dbAppend();
            xb::fieldPut("RECT", Value::num(1));
            xb::fieldPut("ACT", Value::str(lotAct));
            xb::fieldPut("IIC", Value::str(std::get<2>(lines[0])));
            xb::fieldPut("IQY", Value::num(std::get<3>(lines[0])));
            // A receipt lot carries its text in LOTDS; an issue names the lot it draws from by
            // LOTNO, such as "00000001" for the first lot received.
            xb::fieldPut(std::string(lotAct) == "R" ? "LOTDS" : "LOTNO", Value::str(lot));
            xb::dbCommit();
        }
        kx::rs::XCW.setPublic(Value::str("N"));
        kx::rs::XDT.setPublic(Value::str(today));
        kx::rs::MVTYPE.setPublic(Value::str("A"));
        // MVNO is 1 on every call, yet a second posting in one test is stored as s0000002 (see the
        // cancellation test), so the stored key is not simply this number.
        kx::rs::MVNO.set(Value::num(1));
        // Any non-empty return from TGOD fails the helper at once.
        ASSERT_EQ(kx::TGOD(), "");
        for (const char* t : {"trans2", "tpacking"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
    }
    // Godowns D0001 and D0002 of the firm (area1 codes of kind "D").
    void godowns() {
        open("area1");
        for (const char* code : {"D0001", "D0002"}) {
            xb::dbAppend();
            xb::fieldPut("ACE", Value::str(code));
            xb::fieldPut("ANE", Value::str(std::string("GODOWN ") + code));
            xb::dbCommit();
        }
        xb::dbCloseArea();
    }
    // Sets one product field of an item under a record lock. If the seek fails, the ASSERT returns
    // from this helper only and the test goes on.
    void setItem(const char* item, const char* field, const Value& v) {
        xb::dbSelectArea(std::string_view("product"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        kx::RECLOCK();
        xb::fieldPut(field, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
};

// Posts one receipt so that voucher number 1 is taken, then walks every refusal in turn. Number 0
// is invalid and 1 is used; activity N is refused on a day other than the year's first; stock head
// G0002 and quantity 0 are refused. The line is finally declined with N.
TEST_F(StockEntryPosted, RefusalsOfTheNumberTheOpeningDayAndTheStockHead) {
    postVoucher({{"R", "0", "00003", 1}});
    const std::string first = xb::dateToDtos(kx::rs::DATE1.value().j());
    // Activity N must be refused on another day, and that cannot be shown when today is the first
    // day.
    if (first == today) GTEST_SKIP() << "today is the first day of the year";
    std::vector<Answer> keys = {{"first menu", "{Enter}"},
                                {"date: today", "{Enter}"},
                                {"list: new voucher", "{Home}{Enter}"},
                                {"series A", "{Enter}"},
                                {"number 0", "0{Enter}"},
                                {"refusal", " "},
                                {"number 1, used", "1{Enter}"},
                                {"refusal", " "},
                                {"number 2", "2{Enter}"},
                                {"lines: New Entry", "{Enter}"},
                                {"activity N on another day", "N"},
                                {"refusal", " "},
                                {"activity R", "R"},
                                {"item", "00003"},
                                {"stock head G0002", "G0002"},
                                {"refusal", " "},
                                {"stock head 00001", "00001"},
                                {"quantity 0", "0{Enter}"},
                                {"refusal", " "},
                                {"quantity", "2{Enter}"},
                                {"description", "{Enter}"},
                                {"confirm: no", "N"},
                                {"lines: leave", "{Esc}"},
                                {"series: leave", "{Esc}"},
                                {"list: leave", "{Esc}"}};
    // The first list line is the new voucher; the bar starts there.
    keys[2].keys = "{Enter}";
    h.run(keys, [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Invalid voucher no.:")) << messages();
    EXPECT_TRUE(warned(" Bill no. already specified on ")) << messages();
    EXPECT_TRUE(warned("Opening quantity should be entered on ")) << messages();
    EXPECT_TRUE(warned("Only Stock a/c code permissible")) << messages();
    EXPECT_TRUE(warned("Invalid quantity:")) << messages();
    // The one row is the receipt posted above; the declined line added nothing.
    EXPECT_EQ(godownRows().size(), 1u) << "nothing posted by the refused entry";
}

// Recipe: producing 00001 (activity B) consumes 0.5 of 00003 per unit. Ten produced gives a
// consumption line C of 5 (10 × 0.5), added after the Y to the auto-consumption question.
TEST_F(StockEntryPosted, AProductionLineAddsItsConsumptionByRecipe) {
    kx::rs::PMANF.set(Value::str("0"));
    open("bprod");
    xb::dbAppend();
    xb::fieldPut("ACT0", Value::str("a"));
    xb::fieldPut("IIC", Value::str("00001"));
    xb::fieldPut("IIC1", Value::str("00003"));
    xb::fieldPut("QTY", Value::num(0.5));
    xb::fieldPut("ACT", Value::str("0"));
    xb::dbCommit();
    setItem("00003", "IGC", Value::str("G0004"));
    std::vector<Answer> keys = toFirstLine();
    const std::vector<Answer> more = {
        {"activity B", "B"}, {"item", "00001"},          {"stock head", "{Enter}"}, {"quantity", "10{Enter}"},
        {"cost", "{Enter}"}, {"description", "{Enter}"}, {"confirm", "Y"},          {"auto consumption", "Y"},
        {"finish", "{F3}"},  {"series: leave", "{Esc}"}, {"list: leave", "{Esc}"},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    h.run(keys, [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Press <Y> to make auto consumption entries by raw material"));
    // The consumption row joins the production row under the same voucher key.
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 B 00001 10", "s0000001 C 00003 5"}));
}

// Voucher 1 receives lot A of 10, voucher 2 issues 3 from it, and voucher 3 receives 7 of 00004.
// Del on voucher 1 is refused because its lot was issued. The bar stays there, so two Downs reach
// voucher 3, which is cancelled after Y.
TEST_F(StockEntryPosted, AVoucherWhoseLotWasIssuedIsNotCancelledAndAnotherIs) {
    setItem("00003", "LOTDTL", Value::str("1"));
    postVoucher({{"R", "0", "00003", 10}}, "R", "LOT A");
    postVoucher({{"I", "1", "00003", 3}}, "I", "00000001");
    postVoucher({{"R", "0", "00004", 7}});
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"first voucher", "{Down}{Del}"},
           {"refusal", " "},
           {"third voucher", "{Down}{Down}{Del}"},
           {"are you sure", "Y"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Items of stock voucher already sold ,cancellation dis-allowed")) << messages();
    EXPECT_TRUE(warned("Are you sure for cancellation of voucher press <Y>"));
    // Vouchers 1 and 2 remain; voucher 3's row is gone.
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10", "s0000002 I 00003 3"}));
}

// F4 with the bar on no line is refused. The receipt line's quantity is then changed from 10 to
// 12; the voucher keeps its key s0000001 and the issue line is untouched.
TEST_F(StockEntryPosted, AnEditKeepsTheKeyAndATransferNeedsALine) {
    postVoucher({{"R", "0", "00003", 10}, {"I", "1", "00004", 4}});
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"the voucher", "{Down}{Enter}"},
           {"series", "{Enter}"},
           {"number", "{Enter}"},
           {"transfer without a line", "{F4}"},
           {"refusal", " "},
           {"first line", "{Down}{Enter}"},
           {"activity", "{Enter}"},
           {"item", "{Enter}"},
           {"stock head", "{Enter}"},
           {"quantity 12", "12{Enter}"},
           {"description", "{Enter}"},
           {"confirm", "Y"},
           {"finish", "{F3}"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("You should have minimum one entry and CURSER-BAR on it")) << messages();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 12", "s0000001 I 00004 4"}));
}

// The number proposed for a new voucher: the next of its series, 1 for a series without vouchers;
// Enter takes it.
TEST_F(StockEntryPosted, ANewVoucherProposesTheNextNumberOfItsSeries) {
    // The sysfirm row "lB" adds series B. Series A already has voucher 1, so it proposes 2; B has
    // none, so it proposes 1.
    postVoucher({{"R", "0", "00003", 1}});
    open("sysfirm", "BOOK");
    xb::dbAppend();
    xb::fieldPut("VN", Value::str("lB"));
    xb::fieldPut("VV", Value::str("STOCK B"));
    xb::fieldPut("CH5", Value::str(" 0 "));
    xb::dbCommit();
    xb::dbCloseArea();
    for (const auto& [series, proposed] : std::vector<std::pair<std::string, std::string>>{{"A", "2"}, {"B", "1"}}) {
        SCOPED_TRACE(series);
        // Shots are cleared per series so the number read comes from this run only.
        rec.shots.clear();
        h.run({{"first menu", "{Enter}"},
               {"date", "{Enter}"},
               {"list: new voucher", "{Enter}"},
               {"series", series},
               {"number as proposed", "{Enter}"},
               {"lines: leave", "{Esc}"},
               {"series: leave", "{Esc}"},
               {"list: leave", "{Esc}"}},
              [] { kx::AGPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
        // The number is taken from the first shot that asks for the voucher number, which is
        // before anything is typed over it.
        std::string shown;
        for (const auto& shot : rec.shots)
            if (shown.empty() && shot.has(23, "Enter voucher number")) shown = xb::alltrim(shot.text(6, 16, 7));
        EXPECT_EQ(shown, proposed) << messages();
        EXPECT_FALSE(warned("Invalid voucher no.:")) << messages();
    }
}

// Tab searches the list by item: the bar goes to the item's voucher, an item without one is told.
TEST_F(StockEntryPosted, TheSearchByItemPutsTheBarOnTheItemsVoucher) {
    // 00001 has no voucher, so the search says " not found". 00004 puts the bar on its voucher,
    // and Del with Y then cancels that voucher, leaving only 00003's.
    postVoucher({{"R", "0", "00003", 10}});
    postVoucher({{"R", "0", "00004", 7}});
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"search", "{Tab}"},
           {"item without vouchers", "00001"},
           {"refusal", " "},
           {"search", "{Tab}"},
           {"item 00004", "00004"},
           {"cancel the voucher under the bar", "{Del}"},
           {"are you sure", "Y"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned(" not found")) << messages();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10"}));
}

// The item's stock by godown: up to six godowns in a box with no question; seven or more behind
// "Press <Y> to see godown-wise stock", whose pick sets the godown and whose refusal leaves it.
TEST_F(StockEntryPosted, TheStockByGodownOfSixSevenAndEightGodowns) {
    // Each case posts one receipt of 00004 per godown, quantity g into D000g, and calls GSTOCK.
    // Six godowns are shown without a question; seven ask and the second is picked; eight ask and
    // N keeps god unchanged.
    struct Case {
        int godowns;
        std::vector<Answer> keys;
        std::string picked;
    };
    const Case cases[] = {
        {6, {}, "START"},
        {7, {{"see godown-wise stock", "Y"}, {"pick the second", "{Down}{Enter}"}}, "D0002"},
        {8, {{"see godown-wise stock", "N"}}, "START"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.godowns);
        // Only the work table is emptied; the firm tables keep the earlier cases' receipts.
        xb::dbSelectArea(std::string_view("trans2"));
        xb::dbZap();
        for (int g = 1; g <= c.godowns; ++g) {
            xb::dbAppend();
            const std::vector<std::pair<const char*, Value>> f = {
                {"TTE", Value::str("R")},     {"DDT", Value::str("0")},
                {"DIC", Value::str("00004")}, {"TCE", Value::str("00001")},
                {"DQY", Value::num(g)},       {"DET", Value::str("D000" + std::to_string(g))}};
            for (const auto& [n, v] : f) xb::fieldPut(n, v);
            xb::dbCommit();
        }
        kx::rs::XCW.setPublic(Value::str("N"));
        kx::rs::XDT.setPublic(Value::str(today));
        kx::rs::MVTYPE.setPublic(Value::str("A"));
        kx::rs::MVNO.set(Value::num(1));
        ASSERT_EQ(kx::TGOD(), "");
        // "START" marks an untouched godown: any pick overwrites it.
        std::string god = "START";
        int shown = 0;
        rec.shots.clear();
        // GSTOCK returns how many godowns it showed and may set god by reference, so the lambda
        // captures both by reference.
        h.run(c.keys, [&] { shown = kx::GSTOCK(10, 5, "00004", true, god, today); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(shown, c.godowns);
        EXPECT_EQ(god, c.picked);
        EXPECT_EQ(warned("Press <Y> to see godown-wise stock"), c.godowns > 6) << messages();
        // Earlier cases' receipts add to the same godowns; the last godown holds only this one.
        const std::vector<std::string> lines = kx::godownStockLines("00004", kx::godownStock("00004", today));
        ASSERT_EQ(lines.size(), size_t(c.godowns));
        // The last godown is new in each case, so its line holds only this case's quantity. In the
        // third case D0008 shows 8.000, while D0001 by then holds 3, one from each case.
        EXPECT_NE(lines.back().find(std::to_string(c.godowns) + ".000"), std::string::npos) << lines.back();
    }
}

// What the report driver was asked to print: the format, file or printer, the voucher of "054A"
// and the rows of the work table open then.
std::vector<std::string> printed;
// Stub for A_PRINT1. It records the format, file or printer by SCN1, the voucher key for 054A, and
// the row count of TGODOWN or TPROD when open. The current area is restored so the caller's
// selection is unchanged.
Value recordPrint(xb::Args& a) {
    std::string r = a.text(0) + (kx::rs::SCN1.isTrue() ? " to file" : " to printer");
    if (a.text(0) == "054A") r += " " + kx::rs::STVR.text();
    for (const char* work : {"TGODOWN", "TPROD"})
        if (const int w = xb::areaOf(work)) {
            const int here = xb::currentArea();
            xb::dbSelectArea(w);
            r += " rows " + std::to_string(xb::lastRec());
            xb::dbSelectArea(here);
        }
    printed.push_back(r);
    return Value();
}
// The format chooser: the first format ("A") of the kind asked.
Value chooseFormatA(xb::Args& a) {
    a[0] = Value::str(a.text(0) + "A");
    return a[0];
}

// F3 prints: on a voucher its format of kind "054" for the voucher's key, "Press <Y> for stock
// voucher view" sending it to a file first; on the new-voucher line the checklist of kind "065"
// over the period's rows, gathered into tgodown, here to the view file.
TEST_F(StockEntryPosted, F3PrintsTheVoucherOrTheChecklistThroughTheirFormats) {
    // The voucher has two lines, so the checklist gathers two rows. The expected entries are the
    // voucher format sent to a file and then "065A to file rows 2".
    postVoucher({{"R", "0", "00003", 10}, {"I", "1", "00004", 4}});
    printed.clear();
    // These two objects replace RFORMAT and A_PRINT1 for this run with the recorders above.
    kxtest::ProcStub format("RFORMAT", chooseFormatA);
    kxtest::ProcStub print("A_PRINT1", recordPrint);
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"the voucher: print", "{Down}{F3}"},
           {"stock voucher view", "Y"},
           {"the new-voucher line: checklist", "{Up}{F3}"},
           {"start date", "{Enter}"},
           {"last date", "{Enter}"},
           {"indexing: entry-wise", "{Enter}"},
           {"output: view", "{Down}{Down}{Enter}"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Press <Y> for stock voucher view")) << messages();
    EXPECT_EQ(printed, (std::vector<std::string>{"054A to file s0000001", "065A to file rows 2"}));
}

// The activity list's dialog: each refusal of the period asks again, Esc at any question leaves
// with nothing gathered or printed; a full run gathers tprod and prints the "017" format.
TEST_F(StockEntryPosted, TheActivityListDialog) {
    // Each case leaves the activity list by a different path and must print nothing and leave
    // TPROD closed. A full run then prints 017A over the two posted lines.
    postVoucher({{"R", "0", "00003", 10}, {"I", "1", "00004", 4}});
    printed.clear();
    kxtest::ProcStub format("RFORMAT", chooseFormatA);
    kxtest::ProcStub print("A_PRINT1", recordPrint);
    const int32_t first = kx::rs::DATE1.value().j();
    // Dates typed with the century.
    const xb::Settings saved = xb::settings();
    xb::settings().century = true;
    xb::settings().dateFormat = "dd/mm/yyyy";
    // Keeps only the digits of the date as printed in dd/mm/yyyy, so eight digits fill the field,
    // preceded by Ctrl-Y.
    const auto typed = [](int32_t j) {
        std::string digits;
        for (char ch : xb::dtoc(j))
            if (ch >= '0' && ch <= '9') digits += ch;
        return "{Ctrl-Y}" + digits;  // a full date leaves the field
    };
    // The prefix every later question needs: both dates as proposed, then all stock vouchers.
    const std::vector<Answer> toHeads = {
        {"start date", "{Enter}"}, {"last date", "{Enter}"}, {"stock vouchers: all", "A"}};
    // Returns toHeads followed by the given keys, without changing toHeads.
    const auto with = [&](std::vector<Answer> more) {
        std::vector<Answer> k = toHeads;
        k.insert(k.end(), more.begin(), more.end());
        return k;
    };
    const std::vector<Answer> fullRun = with({{"head 1: item", "{Enter}"},
                                              {"head 2: godown", "{Enter}"},
                                              {"summary: consolidated", "{Enter}"},
                                              {"item sort keys: none", "{Esc}"},
                                              {"sub total 1", "{Enter}"},
                                              {"sub total 2", "{Enter}"},
                                              {"output: view", "{Down}{Down}{Enter}"}});
    struct Case {
        const char* what;
        std::vector<Answer> keys;
        const char* told;
    };
    // The date cases use first - 1, a day before the year, for "Invalid date ". They use a last
    // date of first against a start of first + 1 for "Last date exceeds the start date"; each then
    // leaves by Esc at the start date asked again.
    const Case cases[] = {
        {"Esc at the start date", {{"start date", "{Esc}"}}, nullptr},
        {"a start before the year",
         {{"start date", typed(first - 1)}, {"last date", "{Enter}"}, {"refusal", "{Enter}"}, {"start", "{Esc}"}},
         "Invalid date "},
        {"a last date before the start",
         {{"start date", typed(first + 1)}, {"last date", typed(first)}, {"refusal", "{Enter}"}, {"start", "{Esc}"}},
         "Last date exceeds the start date"},
        {"Esc at the stock-voucher list",
         {{"start date", "{Enter}"}, {"last date", "{Enter}"}, {"stock vouchers", "{Esc}"}},
         nullptr},
        {"Esc at the first head", with({{"head 1", "{Esc}"}}), nullptr},
        {"Esc at the group of a group head", with({{"head 1: groups", "{Down}{Enter}"}, {"group", "{Esc}"}}), nullptr},
        {"Esc at the summary", with({{"head 1", "{Enter}"}, {"head 2", "{Enter}"}, {"summary", "{Esc}"}}), nullptr},
        {"Esc at the output",
         with({{"head 1", "{Enter}"},
               {"head 2", "{Enter}"},
               {"summary", "{Enter}"},
               {"item sort keys", "{Esc}"},
               {"sub total 1", "{Enter}"},
               {"sub total 2", "{Enter}"},
               {"output", "{Esc}"}}),
         nullptr},
    };
    // Each case must leave nothing printed and no TPROD open, whatever question it left at.
    for (const Case& c : cases) {
        rec.shots.clear();
        h.run(c.keys, [] { kx::ISHEET(); });
        EXPECT_EQ(h.keysLeft(), 0u) << c.what << ": " << h.stoppedAt() << "\n" << messages();
        if (c.told) {
            EXPECT_TRUE(warned(c.told)) << c.what << "\n" << messages();
        }
        EXPECT_EQ(printed, std::vector<std::string>{}) << c.what;
        EXPECT_EQ(xb::areaOf("TPROD"), 0) << c.what;
    }
    h.run(fullRun, [] { kx::ISHEET(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    // The two posted lines give the two rows the report driver sees.
    EXPECT_EQ(printed, (std::vector<std::string>{"017A to file rows 2"}));
    EXPECT_EQ(xb::areaOf("TPROD"), 0) << "the work tables are closed after printing";
    // A format of another kind prints the plain list of the period's rows under X09, Y09, Z09.
    static std::vector<std::string> headings;
    headings.clear();
    // A format name not of kind "017" sends the list to the plain printing path through OPRINT and
    // PHEAD.
    kxtest::ProcStub other("RFORMAT", [](xb::Args& a) {
        a[0] = Value::str("DEFA");
        return a[0];
    });
    kxtest::ProcStub output("OPRINT", [](xb::Args& a) {
        headings.push_back("OPRINT " + a.text(0));
        return Value();
    });
    kxtest::ProcStub heading("PHEAD", [](xb::Args&) {
        // For Y09 and Z09 the heading records IS_QTY as well. The expected list shows Y09 for each
        // line (10 and 4) and Z09 with 14.000, their sum, between OPRINT 0 and OPRINT 1.
        std::string hdr = xb::Var("HDR").value().s();
        if (hdr == "Y09" || hdr == "Z09") hdr += " " + xb::alltrim(xb::Var("IS_QTY").value().s());
        headings.push_back(hdr);
        return Value();
    });
    h.run(fullRun, [] { kx::ISHEET(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_EQ(headings,
              (std::vector<std::string>{"OPRINT 0", "X09", "Y09 10.000", "Y09 4.000", "Z09 14.000", "OPRINT 1"}));
    // The count stays at the one entry from the first full run.
    EXPECT_EQ(printed.size(), 1u) << "the report driver is not called for the plain list";
    xb::settings() = saved;
}

// F8 makes production vouchers from the sale bills picked in the day's bill list: the bill of
// another day is not offered, the bill left unmarked gives nothing.
TEST_F(StockEntryPosted, ProductionFromTheSaleBillsPickedInTheList) {
    // Sale bill 0000001 (today, 4 of 00001) is marked; 0000002 is of yesterday and 0000003 is left
    // unmarked. With the recipe of 0.5 of 00003 per unit, the only voucher has B 4 and C 2 (4 ×
    // 0.5).
    kx::registerSelectProcs();
    kx::rs::I_PROD.set(Value::str("Y"));
    open("bprod");
    xb::dbAppend();
    for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"ACT0", Value::str("a")},
                                                                         {"IIC", Value::str("00001")},
                                                                         {"IIC1", Value::str("00003")},
                                                                         {"QTY", Value::num(0.5)},
                                                                         {"ACT", Value::str("0")}})
        xb::fieldPut(f, v);
    xb::dbCommit();
    // The day before today, in DTOS form, for the bill that must not be offered.
    const std::string other = xb::dateToDtos(xb::dateFromDtos(today) - 1);
    open("btemp");
    open("bills");
    for (const auto& [key, date, qty] :
         {std::tuple{"0000001", today, 4.0}, std::tuple{"0000002", other, 8.0}, std::tuple{"0000003", today, 6.0}}) {
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BTOT", Value::num(100));
        xb::dbCommit();
        xb::dbSelectArea(std::string_view("bills"));
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BIC", Value::str("00001"));
        xb::fieldPut("BQY", Value::num(qty));
        xb::fieldPut("BDE", Value::str(date));
        xb::dbCommit();
    }
    // Both tables are closed so the entry opens them itself.
    for (const char* t : {"btemp", "bills"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbCloseArea();
    }
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"production by sale", "{F8}"},
           {"mark the day's first bill", "{Enter}"},
           {"proceed", "G"},
           {"make the vouchers", "Y"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 B 00001 4", "s0000001 C 00003 2"})) << messages();
}

// F4 copies the lines picked in the voucher's own list with the new activity and godown; by
// purchase sheet the lines of the purchase bill picked are added, and the all choice is refused.
TEST_F(StockEntryPosted, TransfersCopyThePickedLinesOrThePickedPurchaseBills) {
    // Transfer from the voucher's own list: the first line (R 10 of 00003) is copied as I 10 into
    // D0001. By purchase sheet, "A" for all bills is refused, and the marked bill z000001 adds R 3
    // of 00002 into D0002.
    kx::registerSelectProcs();
    godowns();
    postVoucher({{"R", "0", "00003", 10}, {"I", "1", "00004", 4}});
    open("pbtemp");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("z000001"));
    xb::fieldPut("BDE", Value::str(today));
    xb::fieldPut("BTOT", Value::num(100));
    xb::dbCommit();
    xb::dbCloseArea();
    open("pbills");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("z000001"));
    xb::fieldPut("ENT", Value::str("001"));
    xb::fieldPut("BIC", Value::str("00002"));
    xb::fieldPut("BGC", Value::str("G0002"));
    xb::fieldPut("BQY", Value::num(3));
    xb::dbCommit();
    xb::dbCloseArea();
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"the voucher", "{Down}{Enter}"},
           {"series", "{Enter}"},
           {"number", "{Enter}"},
           {"transfer from the first line", "{Down}{F4}"},
           {"activity I", "I"},
           {"godown", "D0001"},
           {"from this sheet", " "},
           {"mark the first line and proceed", "{Enter}G"},
           {"transfer by purchase sheet", "{F4}"},
           {"activity R", "R"},
           {"godown", "D0002"},
           {"by purchase sheet", "P"},
           {"all bills", "A"},
           {"refusal", " "},
           {"again", "{F4}"},
           {"activity R", "R"},
           {"godown", "D0002"},
           {"by purchase sheet", "P"},
           {"mark the bill and proceed", "{Enter}G"},
           {"finish", "{F3}"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("All option not supported:")) << messages();
    // The two copied lines follow the original two under the same voucher key.
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10", "s0000001 I 00004 4",
                                                      "s0000001 I 00003 10", "s0000001 R 00002 3"}))
        << messages();
}

// A transfer names a godown of the firm. End takes the bar to the last line and Del removes the
// line under it; a transfer whose receipt was removed no longer balances its issue and is not
// saved: nothing reaches the firm's tables.
TEST_F(StockEntryPosted, ATransferTakesAGodownOfTheFirmAndMustBalanceToBeSaved) {
    // X0001 is not a godown code and D0009 is not one of the firm's. D0001 is taken and the issue
    // of 4 is copied as a receipt. Removing that receipt leaves the issue unbalanced, so F3 is
    // refused and the voucher is abandoned.
    kx::registerSelectProcs();
    godowns();
    std::vector<Answer> keys = toFirstLine();
    const std::vector<Answer> more = {
        {"activity I", "I"},
        {"item", "00004"},
        {"stock head", "{Enter}"},
        {"quantity", "4{Enter}"},
        {"description", "{Enter}"},
        {"confirm", "Y"},
        {"transfer from the issue", "{Down}{F4}"},
        {"activity R", "R"},
        {"not a godown code", "X0001"},
        {"refusal", " "},
        {"a godown the firm does not have", "D0009"},
        {"refusal", " "},
        {"godown D0001", "D0001"},
        {"from this sheet", " "},
        {"mark the issue and proceed", "{Enter}G"},
        {"the last line, the receipt", "{End}{Del}"},
        {"remove it", "Y"},
        {"finish", "{F3}"},
        {"refusal", " "},
        {"leave the lines", "{Esc}"},
        {"abandon", "Y"},
        {"series: leave", "{Esc}"},
        {"list: leave", "{Esc}"},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    h.run(keys, [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned(" Invalid name")) << messages();
    EXPECT_TRUE(warned("Such godown/shop/barnch name does not exists")) << messages();
    EXPECT_TRUE(warned("Godown transfer of item 00004 does not balance: nothing saved")) << messages();
    EXPECT_TRUE(godownRows().empty());
}

// The list shows only the vouchers the user's stock filter lets through; a filter that does not
// compile is told and shows none.
TEST_F(StockEntryPosted, TheListFollowsTheUsersStockFilter) {
    postVoucher({{"R", "0", "00003", 10}});
    postVoucher({{"R", "0", "00004", 7}});
    // The destructor clears STK_F when the test ends, even when an ASSERT returns early, so the
    // filter cannot reach later tests.
    struct Restore {
        ~Restore() { kx::rs::STK_F.set(Value::str("")); }
    } restore;
    // With this filter only the 00004 voucher is listed, so the first line below the new-voucher
    // line is that voucher, and Del cancels it.
    kx::rs::STK_F.set(Value::str("GPC == '00004'"));
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"the first voucher listed", "{Down}{Del}"},
           {"are you sure", "Y"},
           {"list: leave", "{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10"})) << "the 00004 voucher was cancelled";

    // A filter that does not compile; the list must then show only the new-voucher line.
    kx::rs::STK_F.set(Value::str("GPC == "));
    rec.shots.clear();
    h.run({{"first menu", "{Enter}"},
           {"date", "{Enter}"},
           {"the message", " "},
           {"the only line: new voucher; leave", "{Down}{Esc}"}},
          [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Invalid stock voucher filter of the user:GPC ==")) << messages();
    // No voucher key may remain on the final screen.
    EXPECT_FALSE(lastScreen().find("s0000001") != std::string::npos) << lastScreen();
}

// A receipt's lot keeps what the firm's business asks: a slab's system and size, which give the
// line its quantity ("e"), a vehicle's engine and battery numbers ("g"), else the manufacturing
// and expiry dates when the firm keeps them.
TEST_F(StockEntryPosted, TheLotOfAReceiptByTheFirmsBusiness) {
    // Each case receives 1 of lot-kept 00003. Slabs in inches: 120 × 60 / 144 = 50 sq ft, after
    // width 0 is refused. Feet-and-inches: 10.06 is 126 in and 5 ft is 60 in, so 126 × 60 / 144 =
    // 52.5. A vehicle's blank engine number is refused. Otherwise both dates are today.
    setItem("00003", "LOTDTL", Value::str("1"));
    struct Case {
        const char* business;
        const char* expiry;
        std::vector<Answer> keys;
        std::string refusal, row;
    };
    const std::string day = today;
    const Case cases[] = {
        {"e",
         "0",
         {{"slab code", "SLAB1{Enter}"},
          {"Inch*Inch=Ft", "{Enter}"},
          {"length", "120{Enter}"},
          {"width 0", "0{Enter}"},
          {"refusal", " "},
          {"length", "{Enter}"},
          {"width", "60{Enter}"}},
         "Invalid sqft",
         "SLAB1 50 0 120x60 []"},
        {"e",
         "0",
         {{"slab code", "SLAB2{Enter}"},
          {"Ft.Inch*Ft.Inch=Ft", "{Down}{Enter}"},
          {"length 10 ft 6 in (the field is full)", "10.06"},
          {"width 5 ft", "5{Enter}"}},
         "",
         "SLAB2 52.5 1 126x60 []"},
        {"g",
         "1",
         {{"chassis", "CH-77{Enter}"},
          {"engine blank", "{Enter}"},
          {"refusal", " "},
          {"engine", "EN-5{Enter}"},
          {"battery", "BT-9{Enter}"},
          {"key, coupon, colour, town, year, id, battery make, tyres, freight", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"},
          {"", "{Enter}"}},
         "Invalid engine no",
         "CH-77 1  0x0 [EN-5" + std::string(21, ' ') + "BT-9]"},
        {"",
         "1",
         {{"lot", "LOT-4{Enter}"}, {"made today", "{Enter}"}, {"expires today", "{Enter}"}},
         "",
         "LOT-4 1  0x0 [" + day + day + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        kx::rs::MFCODE.set(Value::str(c.business));
        kx::rs::F_EXPY.set(Value::str(c.expiry));
        std::vector<Answer> keys = toFirstLine();
        const std::vector<Answer> line = {{"activity", "R"},          {"item", "00003"},
                                          {"stock head", "{Enter}"},  {"quantity", "1{Enter}"},
                                          {"description", "{Enter}"}, {"confirm", "Y"}};
        keys.insert(keys.end(), line.begin(), line.end());
        // Slab rows take their quantity from the size, so they are not asked for one.
        const std::vector<Answer> lot = lotRow(c.keys, c.business != std::string("e"));
        keys.insert(keys.end(), lot.begin(), lot.end());
        keys.insert(keys.end(), {{"finish", "{F3}"}, {"series: leave", "{Esc}"}, {"list: leave", "{Esc}"}});
        rec.shots.clear();
        h.run(keys, [] { kx::AGPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
        if (!c.refusal.empty()) {
            EXPECT_TRUE(warned(c.refusal)) << messages();
        }
        // The row just saved is the last of packing, read under a separate alias and closed after.
        open("packing", "PKCHECK");
        xb::dbGoTo(xb::lastRec());
        char size[64];
        // %g drops trailing zeros, so 50 and 52.5 print as the expected rows show them.
        std::snprintf(size, sizeof size, "%gx%g", kx::fnum("RDG1"), kx::fnum("RDG2"));
        char qty[32];
        std::snprintf(qty, sizeof qty, "%g", kx::fnum("IQY"));
        EXPECT_EQ(kx::ftextTrim("LOTDS") + " " + qty + " " + kx::ftextTrim("PDI") + " " + size + " [" +
                      kx::ftextRtrim("LOTDS1") + "]",
                  c.row)
            << messages();
        xb::dbCloseArea();
    }
    kx::rs::MFCODE.set(Value::str(""));
    kx::rs::F_EXPY.set(Value::str("0"));
    // One receipt is posted per case.
    EXPECT_EQ(godownRows().size(), 4u);
}

// Esc with typed lines asks before they go; nothing reaches the firm's tables and the node's
// buffer is emptied on the way back to the list.
TEST_F(StockEntryPosted, LeavingAVoucherWithTypedLinesPostsNothing) {
    // Esc on typed lines asks first: N keeps the lines, and a second Esc with Y abandons them.
    // Neither godown nor the stock1 count may change, and trans2 must be left empty.
    std::vector<Answer> keys = toFirstLine();
    const std::vector<Answer> more = {
        {"activity", "R"},          {"item", "00003"}, {"stock head", "{Enter}"},    {"quantity", "10{Enter}"},
        {"description", "{Enter}"}, {"confirm", "Y"},  {"leave the lines", "{Esc}"}, {"abandon: no", "N"},
        {"leave again", "{Esc}"},   {"abandon", "Y"},  {"series: leave", "{Esc}"},   {"list: leave", "{Esc}"},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    // Counts by skipping from the top to end of file, the same way before and after the run.
    const auto count = [&](const char* table) {
        xb::dbSelectArea(std::string_view(table));
        uint32_t n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++n;
        return n;
    };
    const uint32_t totals = count("stock1");
    h.run(keys, [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Press <Y> to abandon the entries of this voucher")) << messages();
    EXPECT_TRUE(godownRows().empty());
    EXPECT_EQ(count("stock1"), totals);
    EXPECT_EQ(count("trans2"), 0u);
}

// Gross and less-others quantities: with the second edition letter "G" the net quantity is
// proposed as gross less the others; in business type "9" only items of the first second type
// ask them.
TEST_F(StockEntryPosted, GrossAndLessQuantitiesGiveTheNet) {
    // With edition "G", gross 10 less 2 proposes a net of 8. In business "9", item 00004 asks
    // gross 7 and less 1, and the 5 typed is kept as the net rather than 6; item 00003 asks only
    // the net of 3.
    struct Restore {
        ~Restore() {
            kx::rs::MVL0.set(Value::str(" "));
            kx::rs::MFCODE.set(Value::str(""));
        }
    } restore;
    // Gives 00004 the PBASE1 value that, in business "9", makes its line ask gross and less.
    setItem("00004", "PBASE1", Value::str("0"));
    struct Case {
        const char* edition;
        const char* business;
        const char* item;
        std::vector<Answer> keys;
        std::string row;
    };
    const Case cases[] = {
        {"G", "", "00003", {{"gross", "10{Enter}"}, {"less", "2{Enter}"}, {"net proposed", "{Enter}"}}, "8 10 2"},
        {" ", "9", "00004", {{"gross", "7{Enter}"}, {"less", "1{Enter}"}, {"net", "5{Enter}"}}, "5 7 1"},
        {" ", "9", "00003", {{"net only", "3{Enter}"}}, "3 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        kx::rs::MVL0.set(Value::str(c.edition));
        kx::rs::MFCODE.set(Value::str(c.business));
        std::vector<Answer> keys = toFirstLine();
        keys.insert(keys.end(), {{"activity", "R"}, {"item", c.item}, {"stock head", "{Enter}"}});
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        keys.insert(keys.end(), {{"description", "{Enter}"},
                                 {"confirm", "Y"},
                                 {"finish", "{F3}"},
                                 {"series: leave", "{Esc}"},
                                 {"list: leave", "{Esc}"}});
        rec.shots.clear();
        h.run(keys, [] { kx::AGPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
        open("godown", "GDCHECK");
        xb::dbGoTo(xb::lastRec());
        char row[64];
        // The row prints as GQY, BQY1 and BQY2: net, gross and the others.
        std::snprintf(row, sizeof row, "%g %g %g", kx::fnum("GQY"), kx::fnum("BQY1"), kx::fnum("BQY2"));
        EXPECT_EQ(std::string(row), c.row);
        xb::dbCloseArea();
    }
}

// The first menu's activity list runs the module registered under its name; until one is, it is
// told as incomplete.
TEST_F(StockEntry, TheActivityListRunsTheModuleRegisteredForIt) {
    // Picks the activity list from the first menu and answers the message that follows.
    const auto chooseIt = [&] {
        h.run({{"first menu: ACTIVITY LIST", "{Down}{Enter}"}, {"message", " "}}, [] { kx::AGPRG1(); });
    };
    // The incomplete-module message can only be seen while nothing is registered as ISHEET in this
    // process.
    if (xb::findProc("ISHEET") == nullptr) {
        chooseIt();
        EXPECT_TRUE(warned("Incomplete Module :ACTIVITY LIST")) << messages();
    }
    // Static, so the captureless proc can count its own runs.
    static int runs = 0;
    xb::registerProc("ISHEET", [](xb::Args&) {
        ++runs;
        kx::BWARN(23, "activity list ran");
        return Value();
    });
    rec.shots.clear();
    chooseIt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(warned("activity list ran")) << messages();
}

// Opening stock of 10 at a rate of 12.5 with the amount as proposed makes one cstock row: QTY 10
// and AMT 125 (10 × 12.5).
TEST_F(StockEntry, TheStockValuesOfAStockAccount) {
    bool done = false;
    h.run({{"list: new entry", "{Enter}"},
           {"series A", "{Enter}"},
           {"date: the day before the year", "{Enter}"},
           {"quantity", "10{Enter}"},
           {"rate", "12.5{Enter}"},
           {"bulk quantity", "{Enter}"},
           {"amount proposed", "{Enter}"},
           {"proceed", "{F3}"}},
          [&] { kx::STOCKTBL("00001", done); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(done);
    EXPECT_TRUE(warned("Enter opening stock quantity")) << messages();
    open("cstock", "CSCHECK");
    ASSERT_EQ(xb::lastRec(), 1u);
    xb::dbGoTo(1);
    EXPECT_EQ(kx::fnum("QTY"), 10);
    EXPECT_EQ(kx::fnum("AMT"), 125.00);
    xb::dbCloseArea();
}

}  // namespace

namespace {

// Under the sale-order variant a lot item's line asks the account involved and takes the party's
// outstanding sale order; the line and its lot keep the party and the order. A party without an
// order is told and may be changed.
// The sale-order variant on, item 00003 kept by lot and the outstanding sale order of C0001.
class SaleOrderVariant : public StockEntryPosted {
protected:
    // X_CL "@" turns on the sale-order variant. The order row is C0001's outstanding order for 12
    // of 00003, with OEN s0000004 and OREC1 002; the tests expect the line to keep these as
    // "s0000004002".
    void SetUp() override {
        StockEntryPosted::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::X_CL.setPublic(Value::str("@"));
        setItem("00003", "LOTDTL", Value::str("1"));
        open("order");
        xb::dbAppend();
        for (const auto& [f, v] : {std::pair{"OEN", Value::str("s0000004")},
                                   {"OREC1", Value::str("002")},
                                   {"OBC", Value::str("C0001")},
                                   {"OPC", Value::str("00003")},
                                   {"FLG", Value::str("1")},
                                   {"OQY", Value::num(12)},
                                   {"OOD", Value::str(today)},
                                   {"VTYPE", Value::str("A")},
                                   {"VNO", Value::num(4)}})
            xb::fieldPut(f, v);
        xb::dbCommit();
    }
};

// The rest of a sale-order line after its quantity: the description, the line confirmed, its lot
// "LOT A" with pieces, length and detail left blank, the voucher finished and left.
std::vector<Answer> orderLineEnd() {
    // The shared tail of a sale-order line: description, confirmation, one lot "LOT A" with its
    // extra answers blank, then finishing and leaving.
    std::vector<Answer> keys = {{"description", "{Enter}"}, {"confirm", "Y"}};
    const std::vector<Answer> lot =
        lotRow({{"lot", "LOT A{Enter}"}, {"pieces", "{Enter}"}, {"length", "{Enter}"}, {"detail", "{Enter}"}});
    keys.insert(keys.end(), lot.begin(), lot.end());
    keys.insert(keys.end(), {{"finish", "{F3}"}, {"series: leave", "{Esc}"}, {"list: leave", "{Esc}"}});
    return keys;
}

// ZZZZZ is refused as unknown. ACASH has no order and N chooses another account. C0001's order is
// taken from the list, and both the godown row and the lot row keep C0001 and s0000004002.
TEST_F(SaleOrderVariant, TheSaleOrderVariantTakesTheAccountAndThePartysOrder) {
    runNewVoucher(
        {
            {"activity R", "R"},
            {"item", "00003"},
            {"stock head", "{Enter}"},
            {"account: unknown", "ZZZZZ"},
            {"refusal", " "},
            {"account: no order", "ACASH"},
            {"not found: change", "N"},
            {"account with an order", "C0001"},
            {"order list", "{Enter}"},
            {"quantity", "10{Enter}"},
        },
        orderLineEnd());
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Such account not exists ZZZZZ")) << messages();
    EXPECT_TRUE(warned("Sale order not found for this stock voucher,<Y> to accept any way")) << messages();
    open("godown", "GDCHECK");
    xb::dbGoTop();
    EXPECT_EQ(kx::ftext("GSC"), "C0001");
    EXPECT_EQ(kx::ftext("OEN"), "s0000004002");
    xb::dbCloseArea();
    xb::dbSelectArea(std::string_view("packing"));
    xb::dbGoTop();
    EXPECT_EQ(kx::ftext("GSC"), "C0001");
    EXPECT_EQ(xb::alltrim(kx::ftext("OOEN")), "s0000004002");
}

// The account involved found by the letters of its name: the list of the heads opens at the first
// name they begin and the head chosen there takes the line and its order.
TEST_F(SaleOrderVariant, TheAccountIsFoundByItsLetters) {
    // "DECC" is not an account code, so no unknown-account refusal may appear. The list opens at
    // the first name beginning with those letters, and the head taken there is C0001, whose order
    // follows.
    runNewVoucher(
        {
            {"activity R", "R"},
            {"item", "00003"},
            {"stock head", "{Enter}"},
            {"account: letters", "DECC{Enter}"},
            {"list: the first match", "{Enter}"},
            {"order list", "{Enter}"},
            {"quantity", "10{Enter}"},
        },
        orderLineEnd());
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_FALSE(warned("Such account not exists DECC")) << messages();
    open("godown", "GDCHECK");
    xb::dbGoTop();
    EXPECT_EQ(kx::ftext("GSC"), "C0001");
    EXPECT_EQ(kx::ftext("OEN"), "s0000004002");
    xb::dbCloseArea();
}

// A row of sysfirm set or added: the code-book row key VN with its fields.
void codeRow(const std::string& vn, const std::vector<std::pair<std::string, Value>>& fields) {
    // Seeks VN in order 1, appends the row when it is missing or locks it when found, then writes
    // the fields and releases the lock.
    xb::dbSelectArea(std::string_view("sysfirm"));
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(vn), 0)) {
        xb::dbAppend();
        xb::fieldPut("VN", Value::str(vn));
    } else {
        kx::RECLOCK();
    }
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
    xb::dbCommit();
    xb::dbUnlock();
}

// The last packing row: its fields by name, trimmed, numbers as %g.
std::string lastLot(const std::vector<const char*>& fields) {
    // Reads the last packing row. Numbers print as %g, strings are trimmed and other types are
    // empty, all joined by "|".
    std::string out;
    xb::dbSelectArea(std::string_view("packing"));
    xb::dbGoTo(xb::lastRec());
    for (const char* f : fields) {
        const Value v = xb::fieldGet(f);
        char n[32];
        if (v.isNum()) std::snprintf(n, sizeof n, "%g", v.n());
        out += std::string(out.empty() ? "" : "|") + (v.isNum() ? std::string(n) : xb::alltrim(v.isStr() ? v.s() : ""));
    }
    return out;
}

// A slab firm's line of an item of the first second type asks its size rule (edition A): a code
// that is not one opens the list of size rules (left: refused; Enter takes the rule shown); each
// side measured is charged at the rule's size, 110 x 50 inches at 120 x 60, 50 square feet.
TEST_F(StockEntryPosted, ASlabLineTakesItsSizeRule) {
    // Slab firm with edition A. Codes 9 and 8 are unknown and open the list of size rules; Esc
    // there is refused, and Enter takes rule 1. Measured 110 × 50 in is charged at the rule's next
    // sizes up, 120 × 60, giving 120 × 60 / 144 = 50.
    kx::rs::MFCODE.set(Value::str("e"));
    kx::rs::MVL.setPublic(Value::str("A"));
    setItem("00003", "LOTDTL", Value::str("1"));
    setItem("00003", "PBASE1", Value::str("0"));
    // Adds the code-book row of size rule 1, with its sizes listed in VV and VV1.
    codeRow(std::string(1, char(0x97)) + "1",
            {{"VV", Value::str("12,24,36,48,60,72,84,96,108,")}, {"VV1", Value::str("120,132")}});
    runNewVoucher({{"activity", "R"},
                   {"item", "00003"},
                   {"size rule: unknown, the list opens", "9"},
                   {"list: leave", "{Esc}"},
                   {"refusal", " "},
                   {"size rule: unknown again", "8"},
                   {"list: take rule 1", "{Enter}"},
                   {"stock head", "{Enter}"},
                   {"quantity", "1{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add a row", "{Enter}"},
                   {"slab code", "SLAB1{Enter}"},
                   {"Inch*Inch=Ft", "{Enter}"},
                   {"length", "110{Enter}"},
                   {"width", "50{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    kx::rs::MFCODE.set(Value::str(""));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Invalid size rule code")) << messages();
    bool listed = false;
    for (const auto& shot : rec.shots)
        for (const auto& row : shot.rows) listed = listed || row.find("Select size rule") != std::string::npos;
    EXPECT_TRUE(listed) << "the list of size rules was not shown";
    EXPECT_EQ(lastLot({"LOTDS", "IQY", "RDG1", "RDG2"}), "SLAB1|50|120|60");
    // The line's quantity becomes the lot's 50, not the 1 typed.
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 50"}));
    open("godown", "GDCHECK");
    xb::dbGoTop();
    EXPECT_EQ(kx::ftext("SIZERULE"), "1");
    xb::dbCloseArea();
}

// A vehicle dealer's series of new vehicles (CH1 "0") takes only items of type "0"; a vehicle
// received keeps its further details, its colour a code of the firm's colours (kind "d"), its
// factory town an area code of kind "A".
TEST_F(StockEntryPosted, AVehicleReceivedInTheNewVehicleSeries) {
    // Series A, with CH1 "0", takes only items of ITYPE "0", so 00004 (type "1") is refused. The
    // colour must be a code of kind "d": "RED" and "G" are refused and "R" is kept. Town A0009 is
    // unknown and A0007 is taken.
    kx::rs::MFCODE.set(Value::str("g"));
    codeRow("lA", {{"CH1", Value::str("0")}});
    // The colour code R is stored under the key "dR", with the name RED.
    codeRow("dR", {{"VV", Value::str("RED")}});
    setItem("00003", "LOTDTL", Value::str("1"));
    setItem("00003", "ITYPE", Value::str("0"));
    setItem("00004", "ITYPE", Value::str("1"));
    open("area");
    xb::dbAppend();
    xb::fieldPut("ACE", Value::str("A0007"));
    xb::fieldPut("ANE", Value::str("PUNE"));
    xb::dbCommit();
    runNewVoucher({{"activity", "R"},
                   {"item of another type", "00004"},
                   {"refusal", " "},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity", "1{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add a row", "{Enter}"},
                   {"chassis", "CH-1{Enter}"},
                   {"engine", "EN-1{Enter}"},
                   {"battery", "BT-1{Enter}"},
                   {"key", "K-1{Enter}"},
                   {"coupon", "CP-1{Enter}"},
                   {"colour: not a code", "RED{Enter}"},
                   {"refusal", " "},
                   {"colour: no such code", "{Home}{Del}{Del}{Del}G{Enter}"},
                   {"refusal", " "},
                   {"colour", "{Home}{Del}R{Enter}"},
                   {"town: unknown", "A0009"},
                   {"refusal", " "},
                   {"town", "A0007"},
                   {"year", "2026"},
                   {"vehicle id", "V-1{Enter}"},
                   {"battery make: none", "{Enter}"},
                   {"tyres", "T1 T2{Enter}"},
                   {"tyres", "T3 T4{Enter}"},
                   {"freight", "500{Enter}"},
                   {"row quantity as proposed", "{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    kx::rs::MFCODE.set(Value::str(""));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Such product not exists")) << messages();
    EXPECT_TRUE(warned("Such town does not exist")) << messages();
    EXPECT_TRUE(warned("Such colour code does not exist")) << messages();
    EXPECT_EQ(lastLot({"LOTDS", "KEYNO", "COUPEN", "COLOUR1", "FACTTOWN", "MANFYEAR", "VEHID", "BATMAKE", "TYRENO1",
                       "TYRENO2", "FREIGHT"}),
              "CH-1|K-1|CP-1|R|A0007|2026|V-1||T1 T2|T3 T4|500");
}

// Under the sale-order variant a lot of an item kept in "KG" is weighed: pieces, length, gross
// and tare weight (the net its quantity), and a detail.
TEST_F(StockEntryPosted, AWeighedLotOfTheSaleOrderVariant) {
    // Item 00003 is kept in KG under the sale-order variant. C0001 has no order, which is accepted
    // with Y. A tare of 10 equals the gross and is refused; a tare of 2.5 leaves a net of 7.5,
    // which becomes both the lot's IQY and the line's GQY.
    kx::rs::X_CL.setPublic(Value::str("@"));
    setItem("00003", "LOTDTL", Value::str("1"));
    setItem("00003", "UT1", Value::str("KG"));
    runNewVoucher({{"activity", "R"},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"account", "C0001"},
                   {"no order: accept", "Y"},
                   {"quantity", "1{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add a row", "{Enter}"},
                   {"lot", "L-1{Enter}"},
                   {"pieces", "4{Enter}"},
                   {"length", "2{Enter}"},
                   {"gross", "10{Enter}"},
                   {"tare: all of it", "10{Enter}"},
                   {"refusal", " "},
                   {"tare", "2.5{Enter}"},
                   {"detail", "ROLLS{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    kx::rs::X_CL.setPublic(Value::str(""));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Invalid tare wt ")) << messages();
    EXPECT_EQ(lastLot({"LOTDS", "IQY", "PCS", "PLEN", "RDG1", "RDG2", "LOTDS1", "GSC"}),
              "L-1|7.5|4|2|10|2.5|ROLLS|C0001");
    open("godown", "GDCHECK");
    xb::dbGoTop();
    EXPECT_EQ(kx::fnum("GQY"), 7.5);
    xb::dbCloseArea();
}

// An edit of a lot line shows its lots: a receipt removed and typed again keeps its lot number;
// a lot whose receipt was already issued cannot be removed ("Lot No. already issued ").
TEST_F(StockEntryPosted, AnEditOfALotLineKeepsItsLotNumberOrRefusesAnIssuedLot) {
    // Lot A (00000001) received 10 and had 3 issued; lot B (00000002) received 5. In voucher 1,
    // Del on the issued lot is refused. In voucher 3 the quantity becomes 6 and lot B's row is
    // removed and typed again. It must keep lot number 00000002, now with 6 received and 6 left.
    setItem("00003", "LOTDTL", Value::str("1"));
    postVoucher({{"R", "0", "00003", 10}}, "R", "LOT A");  // lot 00000001
    postVoucher({{"I", "1", "00003", 3}}, "I", "00000001");
    postVoucher({{"R", "0", "00003", 5}}, "R", "LOT B");  // lot 00000002
    const std::vector<Answer> line = {{"activity", "{Enter}"}, {"item", "{Enter}"}, {"stock head", "{Enter}"}};
    std::vector<Answer> keys = {{"first menu", "{Enter}"}, {"date", "{Enter}"},   {"first voucher", "{Down}{Enter}"},
                                {"series", "{Enter}"},     {"number", "{Enter}"}, {"its line", "{Down}{Enter}"}};
    keys.insert(keys.end(), line.begin(), line.end());
    const std::vector<Answer> first = {{"quantity", "{Enter}"},
                                       {"description", "{Enter}"},
                                       {"confirm", "Y"},
                                       {"lots: Del on the issued lot", "{Del}"},
                                       {"refusal", " "},
                                       {"lots: kept", "{F3}"},
                                       {"finish", "{F3}"},
                                       {"third voucher", "{Down}{Down}{Down}{Enter}"},
                                       {"series", "{Enter}"},
                                       {"number", "{Enter}"},
                                       {"its line", "{Down}{Enter}"}};
    keys.insert(keys.end(), first.begin(), first.end());
    keys.insert(keys.end(), line.begin(), line.end());
    const std::vector<Answer> third = {{"quantity 6", "6{Enter}"},
                                       {"description", "{Enter}"},
                                       {"confirm", "Y"},
                                       {"lots: the row of 5 goes", "{Del}"},
                                       {"lots: add a row", "{Enter}"},
                                       {"the lot typed again", "LOT B{Enter}"},
                                       {"row quantity: the 6 proposed", "{Enter}"},
                                       {"confirm entries", "Y"},
                                       {"lots: finish", "{F3}"},
                                       {"finish", "{F3}"},
                                       {"list: leave", "{Esc}"}};
    keys.insert(keys.end(), third.begin(), third.end());
    h.run(keys, [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Lot No. already issued ")) << messages();
    std::vector<std::string> receipts;
    open("packing", "PKCHECK");
    // Receipt rows only, with the lot's voucher-line key ROEN, its number, text, quantity and
    // balance IBAL.
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted() || kx::ftext("ACT") != "R") continue;
        char row[96];
        std::snprintf(row, sizeof row, "%s %s %s %g %g", kx::ftext("ROEN").c_str(), kx::ftext("LOTNO").c_str(),
                      kx::ftextTrim("LOTDS").c_str(), kx::fnum("IQY"), kx::fnum("IBAL"));
        receipts.push_back(row);
    }
    xb::dbCloseArea();
    // Lot A's balance is 7 (10 less the 3 issued); lot B's is the full 6.
    EXPECT_EQ(receipts,
              (std::vector<std::string>{"s0000001001 00000001 LOT A 10 7", "s0000003001 00000002 LOT B 6 6"}));
}

// A dairy's milk line takes its fat units and CLR; the production line that follows proposes the
// quantity the product's recipe formula gives for that milk, and the milk's fat and solids move
// on its godown row.
TEST_F(StockEntryPosted, ADairysProductionLineProposesWhatTheMilkGives) {
    struct Restore {
        ~Restore() { kx::rs::MFCODE.set(Value::str("")); }
    } restore;
    kx::rs::MFCODE.set(Value::str("9"));
    open("area");
    for (const auto& [key, text] :
         {std::pair{"#0001", "i_1 * 1.00049"}, std::pair{"#0002", "i_2 / 4 + 0.2 * i_5 + 0.36"},
          std::pair{"#0006", "i_5 * i_0 / 3"}}) {
        xb::dbAppend();
        xb::fieldPut("ACE", Value::str(key));
        xb::fieldPut("ANE", Value::str(text));
        xb::dbCommit();
    }
    setItem("00004", "PBASE1", Value::str("0"));
    setItem("00004", "FAT_EXPR", Value::str("#0001"));
    setItem("00004", "SNF_EXPR", Value::str("#0002"));
    open("bprod");
    xb::dbAppend();
    xb::fieldPut("ACT0", Value::str("a"));
    xb::fieldPut("IIC", Value::str("00003"));
    xb::fieldPut("IIC1", Value::str("00004"));
    xb::fieldPut("RAW_EXPR", Value::str("#0006"));
    xb::fieldPut("ACT", Value::str("2"));
    xb::dbCommit();
    // The program keeps the items in work area 3, where the stored formulas read them: entry opens
    // them there when it opens its tables.
    for (const char* t : {"product", "godown"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbCloseArea();
    }
    // Area 3 must not hold any table the entry opens, so whatever is there is closed after
    // checking its alias.
    xb::dbSelectArea(3);
    if (xb::used()) {
        for (const char* t :
             {"GODOWN", "STOCK1", "STOCK2", "PACKING", "TRANS2", "TPACKING", "AREA", "BPROD", "SYSFIRM"})
            ASSERT_NE(xb::upper(xb::aliasName()), t);
        xb::dbCloseArea();
    }
    runNewVoucher({{"activity", "R"},
                   {"milk", "00004"},
                   {"stock head", "{Enter}"},
                   {"fat units", "4.5{Enter}"},
                   {"CLR", "30{Enter}"},
                   {"net", "10{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lines: New Entry", "{Home}{Enter}"},
                   {"activity", "B"},
                   {"product", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity proposed", "{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Enter Corrected Lactometer Reading (CLR)")) << messages();
    open("godown", "GDCHECK");
    std::vector<std::string> rows;
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        char row[64];
        std::snprintf(row, sizeof row, "%s %s %g", kx::ftextTrim("GOC").c_str(), kx::ftextTrim("GPC").c_str(),
                      kx::fnum("GQY"));
        rows.push_back(row);
    }
    xb::dbCloseArea();
    EXPECT_EQ(rows, (std::vector<std::string>{"R 00004 10", "B 00003 15.007"}));
    double fats = 0;
    xb::dbSelectArea(std::string_view("stock1"));
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        // Adds FATS over the live stock1 rows with CTE "7" and CDE "00004".
        if (!xb::deleted() && kx::ftext("CTE") == "7" && kx::ftext("CDE") == "00004") fats += kx::fnum("FATS");
    }
    EXPECT_DOUBLE_EQ(fats, 4.502);
}

// A slab dealer's voucher draws on a plate once: a second line picking the same lot is refused.
TEST_F(StockEntryPosted, ASlabIsDrawnByOneLineOfTheVoucher) {
    // Plate 1 (50 received) is drawn for 10 by the first line. A second line picking the same
    // plate is refused and abandoned, so only the first line is posted, as voucher s0000002.
    struct Restore {
        ~Restore() { kx::rs::MFCODE.set(Value::str("")); }
    } restore;
    setItem("00003", "LOTDTL", Value::str("1"));
    postVoucher({{"R", "0", "00003", 50}}, "R", "SLAB1");  // lot 00000001
    kx::rs::MFCODE.set(Value::str("e"));
    runNewVoucher({{"activity", "I"},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity", "10{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add a row", "{Enter}"},
                   {"plate", "1{Enter}"},
                   {"row quantity as proposed", "{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"lines: New Entry", "{Home}{Enter}"},
                   {"activity", "I"},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity", "5{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add a row", "{Enter}"},
                   {"the same plate", "1{Enter}"},
                   {"refusal", " "},
                   {"leave the lot row", "{Esc}"},
                   {"leave the lots and the line", "{Esc}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    EXPECT_TRUE(warned("Lot No. already issued ")) << messages();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 50", "s0000002 I 00003 10"}));
}

// A line of an item kept by lot takes a list of lot rows, its quantity their sum: a receipt of 10
// typed as lots of 6 and 4 (the second proposed from what the line still wants) makes two lots;
// an issue of 8 draws 6 from the first and 2 from the second.
TEST_F(StockEntryPosted, ALotLineTakesSeveralLots) {
    // A receipt of 10 is typed as lots L1 of 6 and L2 of the 4 left. An issue of 8 takes all 6 of
    // lot 1 and the 2 left from lot 2. Their balances become 0 and 2 (4 less 2), and issue rows
    // keep IBAL 0.
    setItem("00003", "LOTDTL", Value::str("1"));
    runNewVoucher({{"activity", "R"},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity", "10{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add", "{Enter}"},
                   {"lot", "L1{Enter}"},
                   {"its quantity", "6{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: add", "{Enter}"},
                   {"lot", "L2{Enter}"},
                   {"its quantity: the 4 left", "{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    runNewVoucher({{"activity", "I"},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity", "8{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add", "{Enter}"},
                   {"lot 1", "1{Enter}"},
                   {"its quantity: all 6 of it", "{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: add", "{Enter}"},
                   {"lot 2", "2{Enter}"},
                   {"its quantity: the 2 left", "{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    std::vector<std::string> rows;
    open("packing", "PKCHECK");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        char row[96];
        std::snprintf(row, sizeof row, "%s %s %s %g %g", kx::ftext("ACT").c_str(), kx::ftext("LOTNO").c_str(),
                      kx::ftextTrim("LOTDS").c_str(), kx::fnum("IQY"), kx::fnum("IBAL"));
        rows.push_back(row);
    }
    xb::dbCloseArea();
    EXPECT_EQ(rows, (std::vector<std::string>{"R 00000001 L1 6 0", "R 00000002 L2 4 2", "I 00000001 L1 6 0",
                                              "I 00000002 L2 2 0"}));
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10", "s0000002 I 00003 8"}));
}

// A vehicle is picked on its lot's balance counted afresh from the lot's receipt and issues: a
// balance a stopped posting left at 0 does not refuse the issue.
TEST_F(StockEntryPosted, AVehicleIsPickedOnItsRecountedBalance) {
    struct Restore {
        ~Restore() { kx::rs::MFCODE.set(Value::str("")); }
    } restore;
    setItem("00003", "LOTDTL", Value::str("1"));
    postVoucher({{"R", "0", "00003", 1}}, "R", "CH-9");  // lot 00000001
    // The lot's IBAL is set to 0 directly, so the stored balance no longer matches its receipt of
    // 1.
    open("packing", "PKSTALE");
    xb::dbGoTo(xb::lastRec());
    kx::RECLOCK();
    xb::fieldPut("IBAL", Value::num(0));
    xb::dbCommit();
    xb::dbCloseArea();
    kx::rs::MFCODE.set(Value::str("g"));
    runNewVoucher({{"activity", "I"},
                   {"item", "00003"},
                   {"stock head", "{Enter}"},
                   {"quantity", "1{Enter}"},
                   {"description", "{Enter}"},
                   {"confirm", "Y"},
                   {"lots: add a row", "{Enter}"},
                   {"chassis", "1{Enter}"},
                   {"row quantity as proposed", "{Enter}"},
                   {"confirm entries", "Y"},
                   {"lots: finish", "{F3}"},
                   {"finish", "{F3}"},
                   {"series: leave", "{Esc}"},
                   {"list: leave", "{Esc}"}});
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << messages();
    // The issue of chassis 1 must go through on the balance counted from the receipt and issues;
    // neither refusal may appear.
    EXPECT_FALSE(warned("Issue qty exceeds") || warned("Lot balance is only")) << messages();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 1", "s0000002 I 00003 1"}));
}

}  // namespace
