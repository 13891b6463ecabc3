// The stored answers of the report dialogs and the filter of picked records, on the demo firm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/settings.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/ops.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;

// Builds a date value from day/month/year text, so the cases read the way the dialogs show dates.
Value date(const char* ddmmyyyy) { return Value::date(xb::ctodFormat(ddmmyyyy, "dd/mm/yyyy", 1900)); }

// Pointers into vs let SETTINGS write the answers it reads back into the vector's own elements, so
// vs must not grow or move while they are used.
std::vector<Value*> refs(std::vector<Value>& vs) {
    std::vector<Value*> r;
    for (Value& v : vs) r.push_back(&v);
    return r;
}

// Opens "area", the table that holds the stored answers, one row a key.
class StoredAnswers : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        open("area");
    }
    // The live rows of the key.
    int rows(const std::string& key) {
        // Counts every row whose ACE is "!" plus the key, so a second row left by a repeated store
        // would show up as 2.
        xb::dbSelectArea("area");
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("ACE").s() == "!" + key) ++n;
        return n;
    }
    // Stores with mode "1", then reads with mode "0" into read and returns it; both vectors are
    // taken by value, so the pointers stay valid for both calls.
    std::vector<Value> roundTrip(const std::string& key, std::vector<Value> stored, std::vector<Value> read) {
        kx::SETTINGS("1", key, refs(stored));
        kx::SETTINGS("0", key, refs(read));
        return read;
    }
};

TEST_F(StoredAnswers, EachKindOfAnswerReadsBack) {
    struct Case {
        const char* name;
        std::vector<Value> stored, blank, expected;
    };
    const std::vector<Case> cases = {
        {"number, date, text, logic",
         {Value::num(12.5, 2), date("15/05/2026"), Value::str("D  "), Value::logic(true)},
         {Value::num(0, 2), Value::date(0), Value::str("   "), Value::logic(false)},
         {Value::num(12.5, 2), date("15/05/2026"), Value::str("D  "), Value::logic(true)}},
        {"a date read as text", {date("01/04/2026")}, {Value::str("")}, {Value::str("20260401")}},
        {"a text cut or padded to the answer",
         {Value::str("ABCDEF"), Value::str("X")},
         {Value::str("ABC"), Value::str("YYYY")},
         {Value::str("ABC"), Value::str("X   ")}},
        {"answers beyond those stored keep their values",
         {Value::num(3)},
         {Value::num(0), Value::str("KEEP")},
         {Value::num(3), Value::str("KEEP")}},
        {"a negative number and an empty date",
         {Value::num(-7.25, 2), Value::date(0)},
         {Value::num(0, 2), date("01/01/2026")},
         {Value::num(-7.25, 2), Value::date(0)}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own key (T000, T001, ...) so that rows() counts only that case's row.
        const std::string key = "T00" + std::to_string(n++);
        const std::vector<Value> got = roundTrip(key, c.stored, c.blank);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            // Both the value and its kind must match, so a date that is expected back as the text
            // "20260401" cannot pass as a date.
            EXPECT_TRUE(xb::exactEqual(got[i], c.expected[i]) && got[i].isStr() == c.expected[i].isStr());
            if (got[i].isStr()) {
                EXPECT_EQ(got[i].s(), c.expected[i].s());
            }
        }
        // However many answers a case stores, the key holds exactly one row.
        EXPECT_EQ(rows(key), 1);
    }
}

// The fourth answer does not fit, and the number after it, though short, is not stored either:
// storing stops at the first answer that does not fit.
TEST_F(StoredAnswers, OnlyWholeAnswersAreStored) {
    // Four answers of 30 characters: the fourth would pass the 100 characters.
    std::vector<Value> stored, read;
    for (char c : std::string("ABCD")) {
        stored.push_back(Value::str(std::string(29, c) + "9"));
        read.push_back(Value::str(std::string(30, '-')));
    }
    stored.push_back(Value::num(42));
    read.push_back(Value::num(7));
    const std::vector<Value> got = roundTrip("0111", stored, read);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].s(), stored[i].s()) << i;
    EXPECT_EQ(got[3].s(), std::string(30, '-'));
    EXPECT_EQ(got[4].n(), 7);
    // The encoded form of the whole list stays within 100 characters, so the cut is made while
    // encoding.
    EXPECT_LE(kx::encodeAnswers(refs(stored)).size(), 100u);
}

// A second store under one key overwrites its row. Mode "2" deletes it, and a later store reuses
// the freed record.
TEST_F(StoredAnswers, StoringAgainReplacesAndClearingFreesTheRow) {
    std::vector<Value> first = {Value::str("ONE")}, second = {Value::str("TWO")}, read = {Value::str("   ")};
    kx::SETTINGS("1", "D011", refs(first));
    kx::SETTINGS("1", "D011", refs(second));
    EXPECT_EQ(rows("D011"), 1);
    kx::SETTINGS("0", "D011", refs(read));
    EXPECT_EQ(read[0].s(), "TWO");

    // The record count taken here shows that clearing a missing key appends nothing and that the
    // final store reuses the freed record.
    const double count = xb::lastRec();
    kx::SETTINGS("2", "D012", refs(read));  // no row: nothing happens
    EXPECT_EQ(xb::lastRec(), count);
    kx::SETTINGS("2", "D011", refs(read));
    EXPECT_EQ(rows("D011"), 0);
    std::vector<Value> after = {Value::str("KEPT")};
    kx::SETTINGS("0", "D011", refs(after));
    EXPECT_EQ(after[0].s(), "KEPT");
    // The freed row is taken again by the next store.
    kx::SETTINGS("1", "D012", refs(first));
    EXPECT_EQ(xb::lastRec(), count);
}

// Both nodes store under key 0571 at once. Only one row may remain, and its text and number must
// come from the same node.
TEST_F(StoredAnswers, TwoNodesStoringOneKeyLeaveOneRow) {
    // Closes this process's areas before the nodes open theirs; "area" is opened again after they
    // finish.
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [&](int) { open("area"); },
        [&](int n) {
            std::vector<Value> answers = {Value::str("NODE" + std::to_string(n)), Value::num(n)};
            kx::SETTINGS("1", "0571", refs(answers));
        });
    open("area");
    EXPECT_EQ(rows("0571"), 1);
    std::vector<Value> read = {Value::str("     "), Value::num(9)};
    kx::SETTINGS("0", "0571", refs(read));
    EXPECT_TRUE(read[0].s() == "NODE0" || read[0].s() == "NODE1") << read[0].s();
    EXPECT_EQ(read[1].n(), read[0].s() == "NODE0" ? 0 : 1);
}

// Sets MRP5X_REC, the list of picked record numbers, declaring it public only when no such
// variable exists yet.
class PickedFilter : public kxtest::DemoFirm {
protected:
    // The picked sales bills of the run state.
    static void picks(Value list) {
        if (Value* slot = xb::findMemvar("MRP5X_REC"))
            *slot = std::move(list);
        else
            xb::declarePublic("MRP5X_REC", std::move(list));
    }
};

// Six rows B1 to B6. visible() joins the trimmed BBN of every row the current filter lets through.
TEST_F(PickedFilter, NarrowsToThePickedBillsOnce) {
    const std::string file = firm + "\\picks";
    ASSERT_TRUE(xb::dbCreate(file, {{"BBN", 'C', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, file, "picks", 0));
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("B" + std::to_string(i)));
    }
    xb::dbCommit();
    auto visible = [] {
        std::string s;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) s += xb::alltrim(xb::fieldGet("BBN").s());
        return s;
    };
    // An empty list leaves the area as it is.
    picks(Value::array(0));
    // With an empty pick list F_FILTER sets no filter, so all six rows stay visible.
    kx::F_FILTER("X");
    EXPECT_EQ(xb::dbFilter(), "");
    EXPECT_EQ(visible(), "B1B2B3B4B5B6");

    // Picks records 2 and 5 under a filter that already hides B5. Calling F_FILTER twice must add
    // the record condition once, joined to the old filter with .and., leaving only B2.
    picks(Value::array({Value::num(2), Value::num(5)}));
    ASSERT_TRUE(xb::dbSetFilter("BBN <> 'B5'"));
    kx::F_FILTER("X");
    kx::F_FILTER("X");
    const std::string condition = "ascan(mrp5x_rec,recn()) > 0.00";
    const std::string f = xb::dbFilter();
    EXPECT_EQ(f.find(condition), f.rfind(condition)) << f;
    EXPECT_NE(f.find("BBN <> 'B5' .and.  " + std::string(" ") + condition), std::string::npos) << f;
    EXPECT_EQ(visible(), "B2");

    // With the old filter cleared, a lowercase argument applies the picks alone, so both B2 and B5
    // show.
    xb::dbSetFilter("");
    kx::F_FILTER("x");
    EXPECT_EQ(visible(), "B2B5");
}

}  // namespace
