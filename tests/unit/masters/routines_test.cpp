// The routines of the masters on the demo firm: opening balances, the bottom-charge heads of a GST
// tax account (one node and several at once), dealer classes, tax-paid rates and the goods heads
// offered for sales and purchases.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "masters/accounts.h"
#include "masters/gsttax.h"
#include "masters/items.h"
#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;

// Fixture on the demo firm with MASTER and CUSTOMER open and MASTER selected. Its helpers delete
// rows, add code-book rows, seek by the first order, count rows and build a SGST 9 % account
// entry.
class MastersDemo : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal base failure leaves no firm, so no table is opened.
        if (HasFatalFailure()) return;
        open("master", "MASTER");
        open("customer", "CUSTOMER");
        xb::dbSelectArea("MASTER");
    }
    // Removes every live row of the table whose key field begins with prefix.
    static void clear(const char* alias, const char* field, const std::string& prefix) {
        // The caller's area is saved and restored at the end, so the tests can call this helper in
        // any order.
        const int here = xb::currentArea();
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext(field).compare(0, prefix.size(), prefix) == 0) {
                // Each deletion takes and drops its own record lock.
                kx::RECLOCK();
                xb::dbDelete();
                kx::UN_LOCK();
            }
        xb::dbCommit();
        xb::dbSelectArea(here);
    }
    // Adds code-book rows kind + each letter.
    static void codeBookRows(char kind, const std::string& letters) {
        const int here = xb::currentArea();
        // Code-book rows are stored in SYSFIRM, keyed by VN.
        xb::dbSelectArea("SYSFIRM");
        for (char c : letters) {
            kx::ADDREC();
            // VN is the kind followed by the letter, for example '3' and 'K' give "3K". That is
            // the key the heads test seeks.
            xb::fieldPut("VN", Value::str(std::string{kind, c}));
            xb::fieldPut("VV", Value::str("HEAD"));
            kx::UN_LOCK();
        }
        xb::dbCommit();
        xb::dbSelectArea(here);
    }
    static bool seek(const char* alias, const std::string& key) {
        xb::dbSelectArea(std::string_view(alias));
        // The seek uses order 1, which is the order the tests' keys are built for.
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(key), 0);
    }
    // Trailing spaces are dropped, so padded character fields compare with short literals.
    static std::string f(const char* field) { return kx::ftextRtrim(field); }
    static uint32_t count(const char* alias) {
        const int here = xb::currentArea();
        xb::dbSelectArea(std::string_view(alias));
        uint32_t n = 0;
        // Every row reached by the skip loop is counted. The counts are compared before and after
        // a save to show that nothing was appended.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++n;
        xb::dbSelectArea(here);
        return n;
    }
    // A GST tax account entry (group "T", tax system "1", rate 9) with no code yet. The tests
    // change its name, tax system, rate or method.
    static kx::AccountEntry sgst9() {
        kx::AccountEntry a;
        a.group = "T";
        a.name = "sgst 9%";
        a.taxSystem = "1";
        a.rate = 9;
        a.method = "0";  // traditional value
        a.brief = "SGST9";
        a.gstGroup = "1";
        a.serial = 0;
        return a;
    }
};

// The running balance moves by the change of the opening balance, credit positive.
TEST_F(MastersDemo, ChangedOpeningBalanceMovesTheRunningBalanceByTheDifference) {
    struct Case {
        double from, to, move;
    } cases[] = {
        {1000, 500, -500},    // 1000.00 Cr to 500.00 Cr
        {1000, -500, -1500},  // 1000.00 Cr to 500.00 Dr
        {-200, 300, 500},     // 200.00 Dr to 300.00 Cr
        {0, 0, 0},
    };
    // Each case saves a new account, so the cases do not share a running balance.
    for (const Case& c : cases) {
        kx::AccountEntry a;
        a.group = "H";
        a.name = "OPENING CASE";
        a.opening = c.from;
        ASSERT_EQ(kx::saveAccount(a), kx::SaveResult::Saved);
        // saveAccount filled a.code, and that code is the key the seek uses.
        ASSERT_TRUE(seek("MASTER", a.code));
        kx::RECLOCK();  // bills of the year moved it meanwhile
        // The running balance now differs from the opening by 250. The test therefore shows the
        // save moves it by the difference instead of setting it to the opening. For example, from
        // 1000 to 500 the MCB goes from 1250 to 750.
        xb::fieldPut("MCB", Value::num(c.from + 250, 2));
        kx::UN_LOCK();
        // The record's fields as they stand now are handed to the save with the entry.
        a.seen = kx::readFields(kx::accountFields());
        const double before = kx::fnum("MCB");
        a.opening = c.to;
        std::string why;
        ASSERT_EQ(kx::saveAccount(a, &why), kx::SaveResult::Saved) << why;
        ASSERT_TRUE(seek("MASTER", a.code));
        EXPECT_NEAR(kx::fnum("MCB") - before, c.move, 0.001) << c.from << " to " << c.to;
        EXPECT_NEAR(kx::fnum("MOB"), c.to, 0.001);
    }
}

// SGST 9 %, traditional value, no abatement, with the sales letters A-J and the purchase
// letters A-L taken: the heads are K (sales) and M (purchase), packed as the bills read them.
TEST_F(MastersDemo, GstTaxAccountWritesItsBottomChargeHeads) {
    // Rows whose VN starts with "3" (sales) and "2" (purchase) are cleared first, so only the
    // letters added below count as taken.
    clear("SYSFIRM", "VN", "3");
    clear("SYSFIRM", "VN", "2");
    // Sales letters A-J are taken, so K is the first free one. Purchase letters A-L are taken, so
    // the purchase head is M.
    codeBookRows('3', "ABCDEFGHIJ");
    codeBookRows('2', "ABCDEFGHIJKL");
    kx::AccountEntry a = sgst9();
    std::string why;
    ASSERT_EQ(kx::saveAccount(a, &why), kx::SaveResult::Saved) << why;
    ASSERT_TRUE(seek("MASTER", a.code));
    // BOTTCHRG holds the sales letter first and the purchase letter second.
    EXPECT_EQ(f("BOTTCHRG"), "KM");
    EXPECT_EQ(f("GSTHEAD"), "1");
    for (const char* key : {"3K", "2M"}) {
        ASSERT_TRUE(seek("SYSFIRM", key)) << key;
        EXPECT_EQ(f("VV"), "SGST 9%");
        EXPECT_EQ(f("MCN2"), "SGST9");
        EXPECT_EQ(f("MCN10"), "N");
        EXPECT_EQ(f("CH1"), "1");
    }
    const std::string ca5 = "     0zN20160401 11N0    0.00000 00";
    const std::string ca6 = std::string(30, ' ') + "00";
    // The sales setting row is keyed "aaaa" plus the sales letter, and the purchase row is keyed
    // "bbbb" plus the purchase letter.
    ASSERT_TRUE(seek("CUSTOMER", "aaaaK"));
    // The 35 characters are the 5-character code, a 10-character rate, four single characters, a
    // 15-character field and one more character. 5+10+1+1+1+1+15+1 is 35.
    const std::string sales = a.code + "    9.0000" + "1" + "0" + "8" + "N" + "    0.000000030" + "0";
    ASSERT_EQ(sales.size(), 35u);
    EXPECT_EQ(kx::ftext("CA4"), sales);
    EXPECT_EQ(kx::ftext("CA5"), ca5);
    EXPECT_EQ(kx::ftext("CA6"), xb::padr(ca6, 35));
    EXPECT_EQ(f("CHGHEAD"), a.code);
    EXPECT_EQ(f("GRPCODE"), "v0");
    EXPECT_EQ(f("OTHRCODE"), "vz");
    EXPECT_EQ(f("ADJHEAD"), "30");
    ASSERT_TRUE(seek("CUSTOMER", "bbbbM"));
    // The purchase row differs from the sales row only in the second single character ("2" against
    // "0") and the last one ("1" against "0").
    EXPECT_EQ(kx::ftext("CA4"), a.code + "    9.0000" + "1" + "2" + "8" + "N" + "    0.000000030" + "1");
    EXPECT_EQ(kx::ftext("CA5"), ca5);
    EXPECT_EQ(f("ADJHEAD"), "20");

    // Saved again with another rate, the account keeps its letters and rewrites its rows.
    const uint32_t books = count("SYSFIRM"), settings = count("CUSTOMER");
    // Method "2" changes the flag that follows the rate, which is why the check below reads 11
    // characters.
    a.rate = 12;
    a.method = "2";  // per bulk quantity
    xb::dbSelectArea("MASTER");
    ASSERT_EQ(kx::saveAccount(a, &why), kx::SaveResult::Saved) << why;
    // The letters from the first save come back in the entry, and the counts below show that no
    // code-book or setting row was added.
    EXPECT_EQ(a.bottomCharges, "KM");
    EXPECT_EQ(count("SYSFIRM"), books);
    EXPECT_EQ(count("CUSTOMER"), settings);
    ASSERT_TRUE(seek("CUSTOMER", "aaaaK"));
    // The eleven characters after the code are the 10-character rate at 12 ("   12.0000") plus the
    // flag, which is '0' for method "2".
    EXPECT_EQ(kx::ftext("CA4").substr(5, 11), "   12.00000");
}

TEST_F(MastersDemo, PackedSettingsFollowTheMethodAndTheCessGroup) {
    struct Case {
        const char* method;
        const char* group;
        char flag, basis;
    } cases[] = {
        {"0", "1", '1', '8'}, {"1", "1", '1', '4'}, {"2", "1", '0', '8'},
        {"3", "1", '1', '2'}, {"4", "1", '1', '3'}, {"0", "5", '1', '9'},
    };
    for (const Case& c : cases) {
        // The head is built from code, name, short name, group, method, rate 1.5, a second figure
        // 12.5 and an empty last field. The method and the group are the only parts that change
        // between cases.
        kx::GstTaxHead h{"T0009", "CESS", "CS", c.group, c.method, 1.5, 12.5, ""};
        // The '2' passed here shows up as the character after the flag.
        const std::string ca4 = kx::gstHeadCA4(h, '2');
        // Only the flag and the basis character change between cases. For example, method "1"
        // gives basis '4', and group "5" with method "0" gives '9'.
        EXPECT_EQ(ca4, std::string("T0009    1.5000") + c.flag + "2" + c.basis + "N    0.0000000301") << c.method;
        // CA5 is the same for every method and group, and it carries the second figure as "
        // 12.50000".
        EXPECT_EQ(kx::gstHeadCA5(h), "     0zN20160401 11N0   12.50000 00");
    }
}

// Without a free letter nothing is written anywhere.
TEST_F(MastersDemo, GstTaxAccountWithoutAFreeLetterIsRefusedWritingNothing) {
    // Filling all 26 letters for one side leaves no free letter on that side.
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Case {
        std::string sales, purchase;
        const char* why;
    } cases[] = {
        {all, "", "GST Tax phrase not available for sales"},
        {"", all, "GST Tax phrase not available for purchase"},
    };
    for (const Case& c : cases) {
        clear("SYSFIRM", "VN", "3");
        clear("SYSFIRM", "VN", "2");
        codeBookRows('3', c.sales);
        codeBookRows('2', c.purchase);
        // The counts are taken after the code book is filled, so they show that the refused save
        // added nothing.
        const uint32_t accounts = count("MASTER"), books = count("SYSFIRM"), settings = count("CUSTOMER");
        kx::AccountEntry a = sgst9();
        std::string why;
        EXPECT_EQ(kx::saveAccount(a, &why), kx::SaveResult::Refused);
        EXPECT_EQ(why, c.why);
        // A refused entry gets no account code.
        EXPECT_TRUE(a.code.empty());
        EXPECT_EQ(count("MASTER"), accounts);
        EXPECT_EQ(count("SYSFIRM"), books);
        EXPECT_EQ(count("CUSTOMER"), settings);
    }
}

// Several nodes at once creating accounts of one group and turning VAT tax accounts into GST
// ones (a change holds only its record's lock): every account gets its own code and every GST
// tax account its own sales and purchase letters.
TEST_F(MastersDemo, NodesCreatingTaxAccountsAtOnceGetDistinctCodesAndLetters) {
    clear("SYSFIRM", "VN", "3");
    clear("SYSFIRM", "VN", "2");
    // Setting rows from earlier tests are cleared, so each letter found afterwards belongs to an
    // account made here.
    clear("CUSTOMER", "CCC", "aaaa");
    clear("CUSTOMER", "CCC", "bbbb");
    // 12 VAT accounts turned to GST plus 12 new ones need 24 sales and 24 purchase letters, which
    // leaves 2 of 26 unused.
    constexpr int kNodes = 12, kEach = 1;  // 24 heads of the 26 letters
    std::vector<std::string> vat;          // made on VAT here, turned to GST by the nodes
    // The accounts are first saved as VAT (tax system "0") in this process, so they hold no
    // letters yet.
    for (int i = 0; i < kNodes * kEach; ++i) {
        kx::AccountEntry a = sgst9();
        a.name = "TAX " + std::to_string(i);
        a.taxSystem = "0";
        xb::dbSelectArea("MASTER");
        ASSERT_EQ(kx::saveAccount(a), kx::SaveResult::Saved);
        vat.push_back(a.code);
    }
    // All tables are closed before the nodes run, and each node opens its own copies in the setup
    // callback.
    xb::dbCloseAll();
    kxtest::runNodes(
        kNodes,
        [&](int) {
            open("sysfirm", "SYSFIRM");
            open("master", "MASTER");
            open("customer", "CUSTOMER");
        },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                // Node n converts vat[n*kEach+i], so every VAT account is converted by exactly one
                // node.
                EXPECT_TRUE(seek("MASTER", vat[size_t(n * kEach + i)]));
                // The entry is rebuilt from the record just found, and only its tax system is
                // changed before the save.
                kx::AccountEntry a = kx::accountFromRecord();
                a.taxSystem = "1";
                EXPECT_EQ(kx::saveAccount(a), kx::SaveResult::Saved);
                kx::AccountEntry e = sgst9();
                e.name = "NEW " + std::to_string(n) + "-" + std::to_string(i);
                xb::dbSelectArea("MASTER");
                EXPECT_EQ(kx::saveAccount(e), kx::SaveResult::Saved);
            }
        });
    open("sysfirm", "SYSFIRM");
    open("master", "MASTER");
    open("customer", "CUSTOMER");
    std::set<std::string> codes, sales, purchases;
    int taxAccounts = 0;
    xb::dbSelectArea("MASTER");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string name = f("MNE");
        // Only accounts made by this test are checked. Their names start with "TAX " or "NEW ".
        if (name.rfind("TAX ", 0) != 0 && name.rfind("NEW ", 0) != 0) continue;
        ++taxAccounts;
        EXPECT_TRUE(codes.insert(f("MCE")).second) << "code taken twice: " << f("MCE");
        const std::string letters = kx::ftext("BOTTCHRG");
        ASSERT_EQ(letters.size(), 2u);
        EXPECT_TRUE(sales.insert(letters.substr(0, 1)).second) << "sales letter taken twice: " << letters;
        EXPECT_TRUE(purchases.insert(letters.substr(1, 1)).second) << "purchase letter taken twice: " << letters;
    }
    // With 12 nodes and one of each, that is 2*12*1 = 24 accounts.
    EXPECT_EQ(taxAccounts, 2 * kNodes * kEach);
    for (const std::string& l : sales) {
        ASSERT_TRUE(seek("CUSTOMER", "aaaa" + l)) << l;
        // Every sales letter must have its setting row with the sales ADJHEAD "30", as in the
        // single-account test.
        EXPECT_EQ(f("ADJHEAD"), "30");
    }
}

// Several nodes at once storing new items, each from a code proposed before it took the table
// lock (every proposal already taken): every item gets its own code, a "z" code when the
// proposal was one.
TEST_F(MastersDemo, NodesStoringNewItemsAtOnceGetDistinctCodes) {
    // 8 nodes each store 3 rounds of two proposals, giving 24 plain proposals and 24 "z"
    // proposals.
    constexpr int kNodes = 8, kEach = 3;
    open("product", "product");
    xb::dbSelectArea("product");
    std::string first = "z0001";
    // z0001 is stored before the nodes start, so every "z0001" proposal is already taken. The code
    // is passed as a variable that saveItem receives.
    ASSERT_EQ(kx::saveItem(first, {{"IIN", Value::str("FIRST Z")}}, 0, {}), kx::SaveResult::Saved);
    xb::dbCloseAll();
    kxtest::runNodes(
        kNodes, [&](int) { open("product", "product"); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i)
                for (const char* proposed : {"00001", "z0001"}) {
                    xb::dbSelectArea("product");
                    std::string code = proposed;
                    // The name records the proposal's first character and the node and round. For
                    // example, "z0001" on node 3, round 1 gives "NODE z3-1".
                    const std::string name =
                        std::string("NODE ") + proposed[0] + std::to_string(n) + "-" + std::to_string(i);
                    EXPECT_EQ(kx::saveItem(code, {{"IIN", Value::str(name)}}, 0, {}), kx::SaveResult::Saved);
                }
        });
    open("product", "product");
    std::set<std::string> codes;
    int plain = 0, z = 0;
    xb::dbSelectArea("product");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string name = f("IIN");
        if (name.rfind("NODE ", 0) != 0) continue;
        const std::string code = f("IIC");
        EXPECT_TRUE(codes.insert(code).second) << "code taken twice: " << code;
        // Character 5 of the name is the proposal's first character, so it shows whether the
        // proposal was a "z" code.
        const bool zCode = name[5] == 'z';
        (zCode ? z : plain) += 1;
        // A "z" proposal must produce a code starting with 'z', and a plain proposal must not.
        EXPECT_EQ(code[0] == 'z', zCode) << name << " " << code;
    }
    EXPECT_EQ(plain, kNodes * kEach);
    EXPECT_EQ(z, kNodes * kEach);
}

// Every class of the dealer table both ways, blank, and classes outside the table.
TEST(DealerClass, EveryClassBothWays) {
    struct Case {
        int type, location;
        const char* cls;
        const char* text;
    } cases[] = {
        {0, 0, "0", "Registerd-HomeState"},
        {0, 1, "1", "Registerd-OutState"},
        {1, 0, "2", "Unregistered-HomeState"},
        {1, 1, "5", "UnRegisterd-OutState"},
        {2, 0, "3", "Composition-HomeState"},
        {2, 1, "A", "Composition-OutState"},
        {3, 0, "9", "E-Comm-operator-HomeState"},
        {3, 1, "B", "E-Comm-Outstate"},
        {4, 0, "7", "Sez-Dlr-HomeState"},
        {4, 1, "C", "Sez-Dlr-OutState"},
        {5, 0, "8", "ISD-Dlr-HomeState"},
        {5, 1, "D", "Isd-Dlr-OutState"},
        {5, 2, "4", "UID Dealer-HomeState"},
        {5, 3, "E", "UID Dealer-OutState"},
        {5, 4, "6", "OverSeas"},
    };
    // Each class is checked both ways, from positions to class and from class back to positions,
    // along with its text and its refusal.
    for (const Case& c : cases) {
        EXPECT_EQ(kx::dealerClass(c.type, c.location), c.cls);
        int t = -1, l = -1;
        ASSERT_TRUE(kx::dealerClassPositions(c.cls, t, l)) << c.cls;
        EXPECT_EQ(t, c.type);
        EXPECT_EQ(l, c.location);
        EXPECT_EQ(kx::dealerClassText(c.cls), c.text);
        EXPECT_EQ(kx::dealerClassRefusal(c.cls), "");
    }
    int t = -1, l = -1;
    // A blank class gives positions 0 and 0.
    ASSERT_TRUE(kx::dealerClassPositions(" ", t, l));  // blank reads as registered, home state
    EXPECT_EQ(t, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(kx::dealerClassText(""), "Registerd-HomeState");
    EXPECT_EQ(kx::dealerClassRefusal(""), "");
    EXPECT_EQ(kx::dealerClass(0, 2), "");  // a registered dealer has no third location
    EXPECT_EQ(kx::dealerClass(6, 0), "");
    // Unknown letters, a small letter and a two-character class are all refused.
    for (const char* bad : {"F", "Z", "x", "12"}) {
        EXPECT_FALSE(kx::dealerClassPositions(bad, t, l)) << bad;
        EXPECT_NE(kx::dealerClassRefusal(bad), "") << bad;
    }
    EXPECT_EQ(kx::dealerClassText("F"), "TIN-Dealers");  // shown, never stored
}

TEST(DealerClass, RegisteredYesNoByTheStates) {
    struct Case {
        bool registered;
        const char *party, *firm, *cls;
    } cases[] = {
        {true, "M", "M", "0"},  {true, "G", "M", "1"},  {true, "", "M", "0"},
        {false, "M", "M", "2"}, {false, "G", "M", "5"}, {false, " ", "M", "2"},
    };
    // A party state equal to the firm state gives the home class. A blank or space-only party
    // state also gives the home class.
    for (const Case& c : cases)
        EXPECT_EQ(kx::registeredDealerClass(c.registered, c.party, c.firm), c.cls)
            << c.registered << " " << c.party << " " << c.firm;
}

// The layout of VALIDGST and the check character, as the party screen takes a GSTIN.
TEST(PartyGstin, LayoutAndCheckCharacter) {
    struct Case {
        const char *gstin, *state, *why;
    } cases[] = {
        {"27AAPFU0939F1ZV", "27", ""},
        {"27AAPFU0939F9ZN", "27", ""},  // entity codes 1-9, then A-Z
        {"27AAPFU0939FAZM", "27", ""},
        {"27AAPFU0939FZZX", "27", ""},
        {"27aapfu0939fazm", "27", ""},  // typed in small letters
        {"27AAPFU0939FAZV", "27", "Invalid GSTIN check digit"},
        {"27AAPFU0939F0ZW", "27", "Invalid GSTIN "},
        {"07DELE01234A1DF", "07", ""},  // a deductor
        {"07DELE01234A1DG", "07", "Invalid GSTIN check digit"},
        {"39AAPFU0939F1ZV", "27", "Invalid State Code"},
    };
    for (const Case& c : cases) {
        // The reason is preset to "?", so the test sees it overwritten with an empty string on
        // success.
        std::string why = "?";
        // The check passes exactly when no reason is expected.
        EXPECT_EQ(kx::partyGstinOk(c.gstin, c.state, &why), std::string(c.why).empty()) << c.gstin;
        EXPECT_EQ(why, c.why) << c.gstin;
    }
}

TEST(TaxPaid, PriceAndTaxOfAPaidRate) {
    struct Case {
        double paid, rate;
        const char* type;
        int dec;
        double tax, price;
    } cases[] = {
        {118, 18, "0", 2, 18.00, 100.00}, {100, 5, "0", 2, 4.76, 95.24}, {100, 12, "0", 0, 10.71, 89},
        {250, 5, "1", 2, 0, 250},         {250, 5, "2", 2, 0, 250},      {0, 18, "0", 2, 0, 0},
    };
    for (const Case& c : cases) {
        // Tax is preset to -1, so every case shows that the tax is written.
        double tax = -1;
        EXPECT_NEAR(kx::taxPaidPrice(c.paid, c.rate, c.type, c.dec, &tax), c.price, 1e-9) << c.paid << " " << c.rate;
        EXPECT_NEAR(tax, c.tax, 1e-9) << c.paid << " " << c.rate;
    }
}

// The goods heads a kind offers, on a VAT firm and a GST firm.
TEST_F(MastersDemo, GetSalePurOffersTheHeadsOfTheKind) {
    // Existing G and J heads are cleared, so the offered lists hold only the eight added below.
    clear("MASTER", "MCE", "G");
    clear("MASTER", "MCE", "J");
    struct Acc {
        const char *code, *type, *system;
    } accounts[] = {
        {"G0001", "0", "1"}, {"G0002", "1", "1"}, {"G0003", "2", "1"}, {"G0004", "3", "0"},
        {"G0005", "4", ""},  {"G0006", "5", "1"}, {"G0007", "6", "1"}, {"J0001", "", "1"},
    };
    xb::dbSelectArea("MASTER");
    for (const Acc& a : accounts) {
        kx::ADDREC();
        xb::fieldPut("MCE", Value::str(a.code));
        xb::fieldPut("MNE", Value::str(std::string("HEAD ") + a.code));
        // GP1 holds each head's type and TAXSYSTEM holds its tax system, which can be blank.
        xb::fieldPut("GP1", Value::str(a.type));
        xb::fieldPut("TAXSYSTEM", Value::str(a.system));
        kx::UN_LOCK();
    }
    xb::dbCommit();
    using V = std::vector<std::string>;
    struct Case {
        const char* gst;
        const char* kind;
        V want;
    } cases[] = {
        {"1", "O", {"G0001", "G0002", "G0003", "G0004", "G0005", "G0006", "G0007", "J0001"}},
        {"1", "S", {"G0001", "G0002", "G0004", "G0006", "J0001"}},
        {"1", "P", {"G0001", "G0003", "G0005", "G0007", "J0001"}},
        {"0", "O", {"G0004", "G0005"}},
        {"0", "S", {"G0004"}},
        {"0", "P", {"G0005"}},
    };
    for (const Case& c : cases) {
        // The firm's GST flag is switched per case between "1" and "0".
        kx::rs::F_GSTSYS.set(Value::str(c.gst));
        // On "1" the kind S offers types 0, 1, 3 and 5 plus J0001, whose type is blank. On "0"
        // only G0004 and G0005, whose TAXSYSTEM is not "1", are offered.
        EXPECT_EQ(kx::GETSALEPUR({"G", "J"}, c.kind), c.want) << c.gst << " " << c.kind;
    }
}

}  // namespace

namespace {

// The demo firm has what a newcomer needs to fill the masters: every GST tax account with its
// bottom-charge heads, goods heads at 5, 12, 18 and 28 % whose tax accounts exist, a bank, a
// transport with a sound GSTIN, cities and a dealer type.
TEST_F(MastersDemo, DemoFirmHoldsTheHeadsAndListsTheMastersAsk) {
    std::set<std::string> taxAccounts;
    std::vector<std::pair<std::string, std::string>> heads;  // code, letters
    xb::dbSelectArea("MASTER");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = f("MCE");
        // Every account with a code starting with 'T' and tax system "1" is taken as a GST tax
        // account.
        if (code[0] == 'T' && f("TAXSYSTEM") == "1") {
            taxAccounts.insert(code);
            heads.emplace_back(code, kx::ftext("BOTTCHRG"));
        }
    }
    EXPECT_GE(taxAccounts.size(), 12u);
    std::set<std::string> sales, purchases;
    for (const auto& [code, letters] : heads) {
        // Trimmed, the letters must be exactly two characters: one for sales and one for purchase.
        ASSERT_EQ(xb::rtrim(letters).size(), 2u) << code;
        EXPECT_TRUE(sales.insert(letters.substr(0, 1)).second) << code;
        EXPECT_TRUE(purchases.insert(letters.substr(1, 1)).second) << code;
        // Each letter must have its code-book row, keyed by the kind digit and the letter.
        EXPECT_TRUE(seek("SYSFIRM", "3" + letters.substr(0, 1))) << code;
        EXPECT_TRUE(seek("SYSFIRM", "2" + letters.substr(1, 1))) << code;
        ASSERT_TRUE(seek("CUSTOMER", "aaaa" + letters.substr(0, 1))) << code;
        // The sales setting row names its tax account in the first five characters of CA4.
        EXPECT_EQ(kx::ftext("CA4").substr(0, 5), code);
    }
    std::set<std::string> rates;
    xb::dbSelectArea("MASTER");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (f("MCE")[0] != 'G') continue;
        // The rate is the name's text after its last space, for example "18%".
        rates.insert(f("MNE").substr(f("MNE").rfind(' ') + 1));
        // The first five characters of TAXHEADS must be one of the GST tax accounts found above.
        for (const std::string& c : {f("TAXHEADS").substr(0, 5)}) EXPECT_TRUE(taxAccounts.count(c)) << f("MCE");
    }
    EXPECT_EQ(rates, (std::set<std::string>{"5%", "12%", "18%", "28%"}));
    open("area1", "AREA1");
    for (const char* code : {"O0001", "B0001", "A0001", "A0002"}) EXPECT_TRUE(seek("AREA1", code)) << code;
    ASSERT_TRUE(seek("AREA1", "B0001"));
    // The GSTIN check is run on the ANE1 of the AREA1 row B0001.
    EXPECT_TRUE(kx::gstinChecksumOk(f("ANE1")));
    EXPECT_TRUE(seek("SYSFIRM", "fA"));
}

}  // namespace
