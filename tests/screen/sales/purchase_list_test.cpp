// The purchase list and its keys through the module: the title with the day's total, a repeated
// supplier invoice saved only after "Y", the GST verification mark, Del with and without the
// right, and Esc in the grid that leaves every table as it was.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "purchase_fixture.h"
#include "support/nodes.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

constexpr const char* kTables[] = {"pbtemp", "pbills", "nara1", "cash1", "cash2", "stock1", "stock2", "master"};

class PurchaseList : public kxtest::PurchaseScreen {
protected:
    std::map<std::string, kxtest::Rows> rows() const {
        std::map<std::string, kxtest::Rows> r;
        for (const char* t : kTables) r[t] = kxtest::liveRows(t);
        return r;
    }
    int purchases() const {
        int n = 0;
        xb::dbSelectArea("pbtemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) n += !xb::deleted() && ftext("BBN").starts_with("z");
        return n;
    }
};

TEST_F(PurchaseList, TitleAndRepeatedInvoice) {
    const int before = purchases();
    runModule(module(newPurchase("901")));
    EXPECT_EQ(purchases(), before + 1);
    EXPECT_TRUE(shown("Select Invoice for correction/rejection or add New:")) << h.dump();
    EXPECT_TRUE(shown(" Total:" + xb::alltrim(kx::MAKESTR(kx::purchaseDayTotal(day), 12, 2))));
    // The same invoice again: "N" asks the number again, the next one is taken.
    runModule(module(newPurchase("901", "N902{Enter}")));
    EXPECT_TRUE(shown("Purchase bill no. already entered on ")) << h.dump();
    EXPECT_EQ(purchases(), before + 2);
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    const std::string second = lastKey();
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(second), 0));
    EXPECT_EQ(fnum("BNK"), 902);
    // "Y" saves the repeated number.
    runModule(module(newPurchase("901", "Y")));
    EXPECT_EQ(purchases(), before + 3);
    const std::string third = lastKey();
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(third), 0));
    EXPECT_EQ(fnum("BNK"), 901);
}

// F1 stores the verification mark; Del without the right is refused and changes nothing; Del
// answered "Y" removes the purchase and its postings.
TEST_F(PurchaseList, VerifyAndDelete) {
    const auto empty = rows();
    runModule(module(newPurchase("911")));
    const std::string key = lastKey();
    for (const char* mark : {"1", "2", "0"}) {
        runModule(module({{"list: on the purchase, F1", "{F1}"}, {"mark", mark}}));
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        EXPECT_EQ(ftext("VERIFIED"), mark);
    }
    const auto saved = rows();
    kx::rs::Z_DEL.set(Value::str("N"));
    runModule(module({{"list: on the purchase, Del", "{Del}"}, {"refused", "x"}}));
    EXPECT_TRUE(shown("Un-authorised handling"));
    for (const char* t : kTables) EXPECT_EQ(kxtest::liveRows(t), saved.at(t)) << t;
    kx::rs::Z_DEL.set(Value::str("Y"));
    runModule(module({{"list: on the purchase, Del", "{Del}"}, {"sure", "Y"}}));
    EXPECT_TRUE(shown("Are you sure for cancellation? <Y/N>"));
    EXPECT_EQ(kxtest::liveRows("master"), empty.at("master"));
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    EXPECT_FALSE(xb::dbSeek(Value::str(key), 0));
}

// The list shows "<*>" before the terms of a purchase verified against the portal ("1") only; a
// bill whose tax differed ("2") or that was never compared shows its terms alone.
TEST_F(PurchaseList, VerifiedPurchaseMarkedBeforeItsTerms) {
    runModule(module(newPurchase("951")));
    const std::string key = lastKey();
    const struct {
        const char* mark;
        const char* terms;
    } cases[] = {{"1", "<*>Credit"}, {"2", "Credit"}, {"0", "Credit"}, {" ", "Credit"}};
    for (const auto& c : cases) {
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        kx::RECLOCK();
        xb::fieldPut("VERIFIED", Value::str(c.mark));
        xb::dbCommit();
        kx::UN_LOCK();
        rec.shots.clear();
        runModule(module({}));
        // The purchase's row (its invoice 951 a word of it; the list's separators are not ASCII):
        // its last word is the terms.
        std::string terms;
        for (const auto& s : rec.shots)
            for (const std::string& r : s.rows) {
                std::vector<std::string> words(1);
                for (const char ch : r) {
                    const auto u = static_cast<unsigned char>(ch);
                    if (u > ' ' && u < 127)
                        words.back() += ch;
                    else if (!words.back().empty())
                        words.emplace_back();
                }
                if (words.back().empty()) words.pop_back();
                if (std::find(words.begin(), words.end(), "951") != words.end()) terms = words.back();
            }
        EXPECT_EQ(terms, c.terms) << "VERIFIED \"" << c.mark << "\"\n" << h.dump();
    }
}

// Esc in the grid answered "Y" leaves without saving: every table as it was, the work emptied.
TEST_F(PurchaseList, EscInTheGridLeavesEveryTableAsItWas) {
    const auto before = rows();
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "921")) s.push_back(a);
    for (auto& a : line("00002", "1")) s.push_back(a);
    s.push_back({"grid: Esc", "{Esc}"});
    s.push_back({"leave without completion", "Y"});
    runModule(module(s));
    EXPECT_TRUE(shown("Press <Y> to exit without completion of invoice"));
    for (const char* t : kTables) EXPECT_EQ(kxtest::liveRows(t), before.at(t)) << t;
    xb::dbSelectArea("tbill");
    EXPECT_EQ(kxtest::liveRows("tbill").size(), 0u);
}

}  // namespace

namespace {

// Tab finds a purchase by the supplier's invoice number and opens it; a number nobody has is told.
TEST_F(PurchaseList, TabFindsBySupplierInvoice) {
    runModule(module(newPurchase("941")));
    runModule(module({{"list: Tab", "{Tab}"},
                      {"by the supplier's invoice number", "{Right}{Enter}"},
                      {"invoice series blank, number", "{Enter}941{Enter}"},
                      {"opened: leave from its first field", "{Esc}"},
                      {"list: Tab", "{Tab}"},
                      {"by our number", "{Enter}"},
                      {"series, a number nobody has", "A9999999{Enter}"},
                      {"not found", "x"}}));
    EXPECT_TRUE(shown("Confirm Purchase entry date")) << h.dump();
    EXPECT_TRUE(shown("Required bill no. not found "));
}

}  // namespace

// Del answered "Y" checks the purchase's lots again and reverses it under one hold of the lot
// table's lock: another node (a real process with the packing table open on its own) asked at
// each posting of the reversal never gets the lock in between.
TEST_F(PurchaseList, DeletionChecksAndReversesUnderTheLotLock) {
    runModule(module(newPurchase("971")));
    const std::string key = lastKey();
    kxtest::LockProbe other(firm + "\\packing");
    other.watchPostings();
    runModule(module({{"list: on the purchase, Del", "{Del}"}, {"sure", "Y"}}));
    other.stopWatching();
    EXPECT_TRUE(other.finish());
    EXPECT_GT(other.asked, 0) << "the reversal posted nothing";
    EXPECT_EQ(other.taken, 0) << "the other node took the lot lock in the middle of the deletion";
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    EXPECT_FALSE(xb::dbSeek(Value::str(key), 0)) << "the purchase is gone";
}

namespace {

// F6 on a purchase corrects the supplier's invoice number: the number of the supplier's other
// purchase is refused, a free one is written to the purchase the list stands on.
TEST_F(PurchaseList, F6CorrectsTheSuppliersInvoiceNumber) {
    runModule(module(newPurchase("921")));
    runModule(module(newPurchase("922")));
    const std::string second = lastKey();
    runModule(module({{"list: on the second purchase, F6", "{F6}"},
                      {"invoice series", "{Enter}"},
                      {"the first purchase's number", "921{Enter}"},
                      {"refused", "{Enter}"},
                      {"a free number", "923{Enter}"},
                      {"invoice date", "{Enter}"}}));
    EXPECT_TRUE(shown("Purchase bill no./Slip no. already entered on")) << h.dump();
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(second), 0));
    EXPECT_EQ(fnum("BNK"), 923);
}

}  // namespace
