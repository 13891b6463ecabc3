// Saving and reversing sales bills on the demo firm with its sale table set: the worked bill of
// the charges to the paisa in every table it touches, the small bill of a counted row and its
// round-off, an edit saved unchanged, a spot payment and its deletion, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "reports/stock_moves.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "tools/dorvu/returnsdata.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

const char* const kWork = "0000001";  // the key the bill is edited under before it is saved

// A table's live rows as text, each field "name=value", in key order of their text.
using Rows = std::multiset<std::string>;

class Saving : public kxtest::DemoFirm {
protected:
    std::string day;
    int ent = 0;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        day = xb::dateToDtos(xb::today());
        newBill("S0001");
    }
    // The header of a new bill in hand.
    void newBill(const std::string& party, const std::string& terms = "0") {
        kx::rs::SBBN.set(Value::str(kWork));
        kx::rs::FONCE.set(Value::num(0));
        kx::rs::CCH.set(Value::str("s"));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBNK", Value::num(0));
        xb::assignMemvar("MBSC", Value::str(party));
        xb::assignMemvar("MBCE", Value::str(terms));
        xb::assignMemvar("MBTE", Value::str("2"));
        xb::assignMemvar("MEPMTFLAG", Value::str(" "));
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
    }
    void line(const std::string& item, double qty, double rate, const std::string& goods, const std::string& number) {
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(kWork));
        xb::fieldPut("ENT", Value::str(number));
        xb::fieldPut("BIC", Value::str(item));
        xb::fieldPut("BQY", Value::num(qty, 3));
        xb::fieldPut("BPE", Value::num(rate, 2));
        xb::fieldPut("BGC", Value::str(goods));
        xb::dbCommit();
    }
    // The worked bill: 00002 x 1 @ 9,800.00 and 00004 x 6 @ 450.00 on G0002, its bottom rows
    // computed by the charges.
    void workedBill(const std::string& first = "001", const std::string& second = "002") {
        line("00002", 1, 9800, "G0002", first);
        line("00004", 6, 450, "G0002", second);
        kx::CHARG3("s", "1");
        kx::OTHR1B(kWork, "3");
        kx::recalculateBill("s", kWork);
    }
    // A counted bottom row of the bill in hand.
    static void countedRow(const char* bdc, double bnet) {
        xb::dbSelectArea("nara3");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(std::string("s") + kWork));
        xb::fieldPut("BDC", Value::str(bdc));
        xb::fieldPut("BOA", Value::str("          0"));
        xb::fieldPut("BNET", Value::num(bnet, 2));
        xb::dbCommit();
    }
    static bool save() { return kx::ETBILL(); }
    static void reverse(const std::string& key, bool cancel) {
        kx::rs::FBBN.set(Value::array({Value::str(key)}));
        kx::rs::ITEMR.set(Value::array());
        kx::ERBILL(cancel);
    }

    // The day (or month) total of kind + account, from cash1 (cash2).
    static std::pair<double, double> total(const char* alias, const std::string& kind, const std::string& code,
                                           const std::string& date) {
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == kind && ftext("CDE") == xb::padr(code, 5) && xb::rtrim(ftext("DTE")) == date)
                return {fnum("CRAT"), fnum("DRAT")};
        return {0, 0};
    }
    // An item's day row (kind "0") or godown row ("7") quantity and value out.
    static std::pair<double, double> itemOut(const char* alias, const std::string& kind, const std::string& item,
                                             const std::string& date) {
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == kind && ftext("CDE") == item && xb::rtrim(ftext("DTE")) == date)
                return {fnum("DRAT"), fnum("DRAT1")};
        return {0, 0};
    }
    static double balance(const std::string& account) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(account), 0) ? fnum("MCB") : 0;
    }
    // The live rows of a table, stamps and last-transaction dates left out.
    static Rows rows(const char* alias) {
        Rows out;
        xb::dbSelectArea(std::string_view(alias));
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (xb::deleted()) continue;
            std::string s;
            for (int i = 1; i <= xb::fieldCount(); ++i) {
                const std::string f = xb::fieldName(i);
                if (f == "UPDT" || f == "UPTM" || f == "LTDT") continue;
                const Value v = xb::fieldGet(i);
                s += f + "=" + (v.isStr() ? xb::rtrim(v.s()) : v.isNum() ? std::to_string(v.n()) : "") + ";";
            }
            out.insert(s);
        }
        return out;
    }
    // Every table of was holds its rows as they were; rows the bill made stay with zero amounts.
    static void expectBack(const std::map<std::string, Rows>& was) {
        for (const auto& [t, before] : was) {
            SCOPED_TRACE(t);
            Rows kept;
            for (const std::string& r : rows(t.c_str()))
                if (before.count(r) || r.find("CRAT=0.000000;DRAT=0.000000;") == std::string::npos) kept.insert(r);
            EXPECT_EQ(kept, before);
        }
    }
    static uint32_t records(const char* alias) {
        xb::dbSelectArea(std::string_view(alias));
        return xb::lastRec();
    }
    static std::vector<std::string> nara1Codes(const std::string& bbn) {
        std::vector<std::string> out;
        xb::dbSelectArea("nara1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") == bbn) out.push_back(xb::rtrim(ftext("BDC")));
        std::sort(out.begin(), out.end());
        return out;
    }
    struct Header {
        bool found = false;
        double bnk = 0, btot = 0;
        std::string lnOpn, bte;
    };
    static Header header(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        if (!xb::dbSeek(Value::str(key), 0)) return {};
        return {true, fnum("BNK"), fnum("BTOT"), ftext("LN_OPN"), ftext("BTE")};
    }
};

// The worked bill saved new: key, number, total, lines, bottom rows, every total and balance.
TEST_F(Saving, WorkedBillIsWrittenToThePaisa) {
    const double before = balance("S0001");
    workedBill();
    ASSERT_TRUE(save());
    EXPECT_EQ(kx::rs::SBBN.text(), "0000001");
    const Header h = header("0000001");
    ASSERT_TRUE(h.found);
    EXPECT_EQ(h.bnk, 1);
    EXPECT_DOUBLE_EQ(h.btot, 14765.00);
    EXPECT_EQ(h.lnOpn, " ");

    std::vector<std::string> ents;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") == "0000001") ents.push_back(ftext("ENT"));
    std::sort(ents.begin(), ents.end());
    EXPECT_EQ(ents, (std::vector<std::string>{"001", "002"}));
    EXPECT_EQ(nara1Codes("s0000001"), (std::vector<std::string>{"3C", "3D", "3F", "3S"}));

    struct Want {
        const char* account;
        double cr, dr;
    } wants[] = {{"G0002", 12500.00, 0}, {"E0002", 0, 187.50},  {"E0001", 200.00, 0},
                 {"T0002", 1126.12, 0},  {"T0003", 1126.12, 0}, {"EZ100", 0.26, 0}};
    for (const Want& w : wants)
        for (const char* kind : {"0", "4"}) {
            SCOPED_TRACE(std::string(w.account) + " kind " + kind);
            const auto [cr, dr] = total("cash1", kind, w.account, day);
            EXPECT_NEAR(cr, w.cr, 0.001);
            EXPECT_NEAR(dr, w.dr, 0.001);
            const auto [mcr, mdr] = total("cash2", kind, w.account, day.substr(0, 6));
            EXPECT_NEAR(mcr - mdr, cr - dr, 0.001);
        }
    EXPECT_NEAR(total("cash1", "0", "S0001", day).second, 14765.00, 0.001);
    EXPECT_NEAR(balance("S0001"), before - 14765.00, 0.001);

    for (const auto& [item, qty, value] : {std::tuple{"00002", 1.0, 9800.0}, std::tuple{"00004", 6.0, 2700.0}}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(itemOut("stock1", "0", item, day), std::make_pair(qty, value));
        EXPECT_EQ(itemOut("stock1", "7", item, day), std::make_pair(qty, value));
        EXPECT_EQ(itemOut("stock2", "0", item, day.substr(0, 6)), std::make_pair(qty, value));
    }
}

// Lines of 100 + tax 18 and 50 with a counted row of 1.40: 169.40 saved as 169, EZ100 -0.40.
TEST_F(Saving, CountedRowAndRoundOff) {
    const double before = balance("S0001");
    line("00002", 1, 100, "G0002", "001");
    line("00004", 1, 50, "G0002", "002");
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    xb::fieldPut("BAT", Value::num(100, 2));
    xb::fieldPut("BAX", Value::num(18, 2));
    xb::fieldPut("BTC", Value::str("T0002"));
    xb::dbSkip();
    xb::fieldPut("BAT", Value::num(50, 2));
    xb::dbCommit();
    countedRow("3F", 1.40);
    ASSERT_TRUE(save());
    EXPECT_DOUBLE_EQ(header("0000001").btot, 169.00);
    const auto [cr, dr] = total("cash1", "0", "EZ100", day);
    EXPECT_NEAR(cr - dr, -0.40, 0.001);
    EXPECT_NEAR(total("cash1", "0", "S0001", day).second - total("cash1", "0", "S0001", day).first, 169.00, 0.001);
    EXPECT_NEAR(balance("S0001"), before - 169.00, 0.001);
}

// An edit saved unchanged: same key, number and line numbers, every total and balance, the same
// rows in bills, nara1 and forms, no record added.
TEST_F(Saving, EditSavedUnchangedChangesNothing) {
    workedBill("004", "   ");
    ASSERT_TRUE(save());
    std::vector<std::string> ents;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ents.push_back(ftext("ENT"));
    std::sort(ents.begin(), ents.end());
    EXPECT_EQ(ents, (std::vector<std::string>{"004", "005"}));

    const char* const tables[] = {"btemp", "bills", "nara1", "forms", "cash1", "cash2", "stock1", "stock2", "master"};
    std::map<std::string, Rows> was;
    std::map<std::string, uint32_t> count;
    for (const char* t : tables) {
        was[t] = rows(t);
        count[t] = records(t);
    }
    const double fonce = kx::rs::FONCE.number();
    ASSERT_GT(fonce, 0);
    xb::assignMemvar("XCW", Value::str("O"));
    reverse("0000001", false);
    EXPECT_EQ(kx::rs::FONCE.number(), fonce) << "the header row stays held";
    ASSERT_TRUE(save());
    EXPECT_EQ(kx::rs::SBBN.text(), "0000001");
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        EXPECT_EQ(rows(t), was[t]);
        EXPECT_EQ(records(t), count[t]);
    }
}

// Deleting a bill puts every total and balance back and frees its rows.
TEST_F(Saving, DeletionPutsEverythingBack) {
    const char* const tables[] = {"cash1", "cash2", "stock1", "stock2", "master"};
    std::map<std::string, Rows> was;
    for (const char* t : tables) was[t] = rows(t);
    workedBill();
    ASSERT_TRUE(save());
    reverse("0000001", true);
    EXPECT_FALSE(header("0000001").found);
    EXPECT_EQ(kx::rs::FONCE.number(), 0);
    EXPECT_TRUE(rows("bills").empty());
    EXPECT_TRUE(nara1Codes("s0000001").empty());
    expectBack(was);
}

// Refused bills: nothing written, the reason on the message line.
TEST_F(Saving, BadBillsAreRefusedBeforeTheKey) {
    struct Case {
        const char* what;
        std::string party, item, goods;
        bool lines;
        const char* why;
    } cases[] = {
        {"party", "S9999", "00002", "G0002", true, "Such account not exists"},
        {"goods", "S0001", "00002", "G9999", true, "Such account not exists"},
        {"item", "S0001", "99999", "G0002", true, "Such product not exists"},
        {"no lines", "S0001", "", "", false, "No item entered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newBill(c.party);
        if (c.lines) line(c.item, 1, 100, c.goods, "001");
        const uint32_t headers = records("btemp"), lines = records("bills");
        EXPECT_EQ(kx::billRefusal(), c.why);
        EXPECT_FALSE(save());
        EXPECT_EQ(records("btemp"), headers);
        EXPECT_EQ(records("bills"), lines);
    }
}

}  // namespace

namespace {

class SpotPayment : public Saving {
protected:
    // The live rows of alias whose field holds value.
    static std::vector<std::map<std::string, std::string>> where(const char* alias, const char* field,
                                                                 const std::string& value) {
        std::vector<std::map<std::string, std::string>> out;
        xb::dbSelectArea(std::string_view(alias));
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (xb::deleted() || xb::rtrim(ftext(field)) != value) continue;
            std::map<std::string, std::string> row;
            for (int i = 1; i <= xb::fieldCount(); ++i) {
                const Value v = xb::fieldGet(i);
                row[xb::fieldName(i)] = v.isStr()   ? xb::rtrim(v.s())
                                        : v.isNum() ? xb::rtrim(std::to_string(v.n()))
                                                    : "";
            }
            out.push_back(row);
        }
        return out;
    }
    void paidOnSpot() {
        xb::assignMemvar("MEPMTFLAG", Value::str("1"));
        xb::assignMemvar("EPMT_AC", Value::str("ACASH"));
    }
};

// A second worked bill paid on the spot to ACASH: the voucher, its settlement, the narration and
// the bill paid; its deletion takes them all away and puts every total back.
TEST_F(SpotPayment, PaidOnTheSpotAndDeleted) {
    workedBill();
    ASSERT_TRUE(save());
    const char* const tables[] = {"cash1", "cash2", "stock1", "stock2", "master"};
    std::map<std::string, Rows> was;
    for (const char* t : tables) was[t] = rows(t);

    newBill("S0001");
    workedBill("001", "002");
    paidOnSpot();
    ASSERT_TRUE(save());
    ASSERT_EQ(kx::rs::SBBN.text(), "0000002");
    EXPECT_EQ(header("0000002").bte, "0");

    const auto voucher = where("trans", "TVR", "T0000001");
    ASSERT_EQ(voucher.size(), 2u);
    std::map<std::string, double> byAccount;
    for (const auto& r : voucher) {
        byAccount[r.at("TCE")] = std::stod(r.at("TAT"));
        EXPECT_EQ(r.at("INVNO"), "0000002");
        EXPECT_EQ(r.at("TVR2"), "");
    }
    EXPECT_DOUBLE_EQ(byAccount["S0001"], 14765.00);
    EXPECT_DOUBLE_EQ(byAccount["ACASH"], -14765.00);
    const auto paid = where("bpaid", "TVR", "T0000001");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].at("BILLCODE"), "A");
    EXPECT_EQ(paid[0].at("BBN"), "0000002");
    EXPECT_DOUBLE_EQ(std::stod(paid[0].at("TAT")), 14765.00);
    EXPECT_EQ(paid[0].at("BTE"), "0");
    EXPECT_EQ(xb::rtrim(kx::readNarration("m0000002", "000")), "ACASH,T0000001,A,1");

    reverse("0000002", true);
    EXPECT_FALSE(header("0000002").found);
    EXPECT_TRUE(header("0000001").found);
    EXPECT_TRUE(where("trans", "TVR", "T0000001").empty());
    EXPECT_TRUE(where("bpaid", "TVR", "T0000001").empty());
    EXPECT_TRUE(where("bills", "BBN", "0000002").empty());
    EXPECT_EQ(xb::rtrim(kx::readNarration("m0000002", "000")), "");
    expectBack(was);
}

// A bill of total 0 paid on the spot: no voucher, no settlement, the narration without a key; its
// deletion cancels no voucher.
TEST_F(SpotPayment, ZeroTotalPostsNoVoucher) {
    line("00002", 1, 0, "G0002", "001");
    paidOnSpot();
    ASSERT_TRUE(save());
    EXPECT_DOUBLE_EQ(header("0000001").btot, 0);
    EXPECT_TRUE(where("trans", "INVNO", "0000001").empty());
    EXPECT_TRUE(where("bpaid", "BBN", "0000001").empty());
    EXPECT_EQ(xb::rtrim(kx::readNarration("m0000001", "000")), "ACASH,,A,");
    const uint32_t vouchers = records("trans");
    reverse("0000001", true);
    EXPECT_EQ(records("trans"), vouchers);
    EXPECT_EQ(xb::rtrim(kx::readNarration("m0000001", "000")), "");
}

}  // namespace

namespace {

// Cases of saving where the books differ from the plain reading of the routine.
class SavingCases : public Saving {
protected:
    static uint32_t headerRecord(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0) ? xb::recNo() : 0;
    }
    static std::string field(const char* alias, const char* order, const std::string& key, const char* f) {
        xb::dbSelectArea(std::string_view(alias));
        kx::SETORDER(order);
        return xb::dbSeek(Value::str(key), 0) ? ftext(f) : std::string("<none>");
    }
};

// Editing a bill that picks up a challan: the challan's header goes, the edited bill keeps its
// header row, its key and its number.
TEST_F(SavingCases, EditedBillPickingUpAChallanKeepsItsKey) {
    workedBill();
    ASSERT_TRUE(save());
    const uint32_t held = headerRecord("0000001");
    newBill("S0001");
    line("00004", 2, 450, "G0002", "001");
    kx::recalculateBill("s", kWork);
    ASSERT_TRUE(save());
    ASSERT_EQ(kx::rs::SBBN.text(), "0000002");

    // The edit of bill 1 takes in the challan's lines.
    kx::rs::SBBN.set(Value::str("0000001"));
    kx::rs::FONCE.set(Value::num(held));
    xb::assignMemvar("XCW", Value::str("O"));
    kx::rs::FBBN.set(Value::array({Value::str("0000001"), Value::str("0000002")}));
    kx::rs::ITEMR.set(Value::array());
    kx::ERBILL(false);
    EXPECT_EQ(kx::rs::FONCE.number(), held);
    EXPECT_EQ(headerRecord("0000002"), 0u) << "the challan's header is given up";
    ASSERT_TRUE(save());
    EXPECT_EQ(kx::rs::SBBN.text(), "0000001");
    EXPECT_EQ(headerRecord("0000001"), held);
    EXPECT_EQ(header("0000001").bnk, 1);
}

// A sale in transit marks the purchases it sold; deleting it frees them for another sale.
TEST_F(SavingCases, DeletingASaleInTransitFreesItsPurchases) {
    xb::dbSelectArea("pbtemp");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("z000001"));
    xb::dbCommit();
    xb::dbUnlock();
    workedBill();
    xb::assignMemvar("MD12", Value::str("1"));
    xb::assignMemvar("MCNAME1", Value::str("z000001"));
    ASSERT_TRUE(save());
    EXPECT_EQ(field("pbtemp", "BBN", "z000001", "ESALE"), "0000001");
    reverse("0000001", true);
    EXPECT_EQ(xb::rtrim(field("pbtemp", "BBN", "z000001", "ESALE")), "");
}

// Edition K rounds nothing with M_RO " ": the total, the balance and the totals carry the exact
// amount and no round-off is posted.
TEST_F(SavingCases, EditionKDoesNotRoundOff) {
    kx::rs::MVL.set(Value::str("K"));
    const double before = balance("S0001");
    workedBill();
    ASSERT_TRUE(save());
    EXPECT_DOUBLE_EQ(header("0000001").btot, 14764.74);
    EXPECT_EQ(total("cash1", "0", "EZ100", day), std::make_pair(0.0, 0.0));
    EXPECT_NEAR(balance("S0001"), before - 14764.74, 0.001);
    EXPECT_NEAR(total("cash1", "0", "S0001", day).second, 14764.74, 0.001);
}

// A pending bill: lines, stock, bottom rows and header, stored as BCE "0" with BCE1 "1"; no
// account posting, no round-off, no forms row.
TEST_F(SavingCases, PendingBillPostsStockOnly) {
    xb::assignMemvar("MBCE", Value::str("2"));
    workedBill();
    ASSERT_TRUE(save());
    EXPECT_EQ(field("btemp", "BBN", "0000001", "BCE"), "0");
    EXPECT_EQ(field("btemp", "BBN", "0000001", "BCE1"), "1");
    EXPECT_DOUBLE_EQ(header("0000001").btot, 14764.74);
    EXPECT_EQ(nara1Codes("s0000001"), (std::vector<std::string>{"3C", "3D", "3F", "3S"}));
    for (const char* account : {"G0002", "E0001", "E0002", "T0002", "T0003", "EZ100"}) {
        SCOPED_TRACE(account);
        EXPECT_EQ(total("cash1", "0", account, day), std::make_pair(0.0, 0.0));
    }
    EXPECT_EQ(itemOut("stock1", "0", "00002", day), std::make_pair(1.0, 9800.0));
    EXPECT_TRUE(rows("forms").empty());
}

// Free units of the scheme (FREE) and of replacement (FREE1) leave the stock with the quantity
// sold: the item's day row takes them on save, as the stock statement's recount of the saved
// line does, and deleting the bill puts them back.
TEST_F(SavingCases, FreeUnitsOfBothKindsLeaveTheStock) {
    const struct {
        const char* name;
        double free, free1, out;
    } cases[] = {{"none", 0, 0, 3}, {"scheme", 2, 0, 5}, {"replacement", 0, 1.5, 4.5}, {"both", 1, 2.5, 6.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, Rows> was{{"stock1", rows("stock1")}, {"stock2", rows("stock2")}};
        newBill("S0001");
        line("00004", 3, 450, "G0002", "001");
        xb::fieldPut("FREE", Value::num(c.free, 1));
        xb::fieldPut("FREE1", Value::num(c.free1, 1));
        xb::dbCommit();
        kx::recalculateBill("s", kWork);
        ASSERT_TRUE(save());
        EXPECT_DOUBLE_EQ(itemOut("stock1", "0", "00004", day).first, c.out);
        kx::stock::MoveQuery q;
        q.items = {"00004"};
        double recounted = 0;
        // The gathered lists are held here: a loop over a member of the returned map would read it
        // after the map was gone.
        auto gathered = kx::stock::gatherMoves(q);
        for (const kx::stock::Move& m : gathered["00004"])
            if (m.kind == 'S') recounted -= m.qty;
        EXPECT_DOUBLE_EQ(recounted, c.out);
        const std::string key = xb::rtrim(kx::rs::SBBN.text());
        reverse(key, true);
        expectBack(was);
    }
}

// Three manual challans: three "99" rows, each with its own date's century, found by number.
TEST_F(SavingCases, ThreeManualChallans) {
    workedBill();
    const std::pair<double, const char*> challans[] = {{12, "19991231"}, {345, "20000105"}, {6789, "20260101"}};
    for (int i = 0; i < 3; ++i) {
        xb::assignMemvar("MBCN" + std::to_string(i + 1), Value::num(challans[i].first));
        xb::assignMemvar("MBCH" + std::to_string(i + 1), Value::str(challans[i].second));
    }
    ASSERT_TRUE(save());
    for (const auto& [number, date] : challans) {
        SCOPED_TRACE(date);
        char key[16];
        std::snprintf(key, sizeof key, "99%7ld", static_cast<long>(1000000 + number));
        EXPECT_EQ(field("nara1", "BDC+BOA", key, "BBN"), "s0000001");
        EXPECT_EQ(field("nara1", "BDC+BOA", key, "BGC0"), std::string(date).substr(0, 2));
        EXPECT_EQ(xb::rtrim(field("nara1", "BDC+BOA", key, "BGC")), std::string(date).substr(2, 6));
    }
}

// A cancellation: the work tables emptied, the bill reversed and saved again as a cash bill of
// terms "0" without lines; it keeps its key and number.
TEST_F(SavingCases, CancellationKeepsTheNumber) {
    const double before = balance("S0001");
    workedBill();
    ASSERT_TRUE(save());
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
    reverse("0000001", false);
    xb::assignMemvar("MBCE", Value::str("1"));
    ASSERT_TRUE(save());
    EXPECT_EQ(kx::rs::SBBN.text(), "0000001");
    EXPECT_EQ(header("0000001").bnk, 1);
    EXPECT_DOUBLE_EQ(header("0000001").btot, 0);
    EXPECT_EQ(header("0000001").bte, "0");
    EXPECT_EQ(field("btemp", "BBN", "0000001", "BCE"), "1");
    EXPECT_TRUE(rows("bills").empty());
    EXPECT_NEAR(balance("S0001"), before, 0.001);
}

// A credit note names its invoice: saving it links it to the invoice (a settlement row of kind
// "Y" for the note's total, the invoice's DB_CRAMT the sum of its notes), saving it again links
// it once, and deleting it unlinks it.
TEST_F(SavingCases, CreditNoteMarksAndUnmarksItsInvoice) {
    auto linesOf = [&](double amount) {
        line("00002", 1, amount, "G0002", "001");
        xb::fieldPut("BAT", Value::num(amount, 2));
        xb::dbCommit();
    };
    // The live links of notes: TVR, invoice and amount.
    auto links = [] {
        std::multiset<std::tuple<std::string, std::string, double>> out;
        xb::dbSelectArea("bpaid");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BILLCODE") == "Y") out.emplace(ftext("TVR"), ftext("BBN"), fnum("TAT"));
        return out;
    };
    auto noteAmount = [](const std::string& invoice) {
        if (!header(invoice).found) return -1.0;
        return fnum("DB_CRAMT");  // header() leaves btemp on the invoice
    };
    linesOf(1000);
    ASSERT_TRUE(save());
    ASSERT_EQ(kx::rs::SBBN.text(), "0000001");
    newBill("S0001");
    linesOf(300);
    dorvu::addReturnSeries();  // a note is made in the return series
    xb::assignMemvar("MBTI", Value::str("R"));
    xb::assignMemvar("MDOCTYPE", Value::str("1"));
    xb::assignMemvar("MREF_INV", Value::str("0000001"));
    ASSERT_TRUE(save());
    ASSERT_EQ(kx::rs::SBBN.text(), "0000002");
    using Links = std::multiset<std::tuple<std::string, std::string, double>>;
    EXPECT_EQ(links(), (Links{{"Y0000002", "0000001", 300}}));
    EXPECT_DOUBLE_EQ(noteAmount("0000001"), 300);

    // Saved again unchanged: still one link.
    xb::assignMemvar("XCW", Value::str("O"));
    reverse("0000002", false);
    ASSERT_TRUE(save());
    EXPECT_EQ(links(), (Links{{"Y0000002", "0000001", 300}}));
    EXPECT_DOUBLE_EQ(noteAmount("0000001"), 300);

    // Deleted: the invoice is free of it.
    reverse("0000002", true);
    EXPECT_TRUE(links().empty());
    EXPECT_DOUBLE_EQ(noteAmount("0000001"), 0);
    EXPECT_TRUE(header("0000001").found);
}

// A document type that contradicts the series is refused with nothing written: a credit note in
// the plain sale series (it would debit the party and take the goods out), a sale in the return
// series; the note in the return series is saved.
TEST_F(SavingCases, ADocumentTypeThatContradictsItsSeriesIsRefused) {
    dorvu::addReturnSeries();
    const struct {
        const char* name;
        const char *series, *doctype;
        bool saved;
    } cases[] = {{"a credit note in the sale series", "A", "1", false},
                 {"a sale in the return series", "R", "0", false},
                 {"a debit note in the sale series", "A", "4", false},
                 {"a credit note in the return series", "R", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newBill("S0001");
        line("00002", -1, 300, "G0002", "001");
        xb::assignMemvar("MBTI", Value::str(c.series));
        xb::assignMemvar("MDOCTYPE", Value::str(c.doctype));
        EXPECT_EQ(kx::seriesDocumentRefusal().empty(), c.saved);
        if (!c.saved) {
            EXPECT_EQ(kx::seriesDocumentRefusal(),
                      std::string("Document type does not suit bill series ") + c.series + ": nothing saved");
        }
        EXPECT_EQ(save(), c.saved);
        EXPECT_EQ(rows("btemp").size(), c.saved ? 1u : 0u);
        EXPECT_EQ(rows("bills").size(), c.saved ? 1u : 0u);
    }
    xb::assignMemvar("MDOCTYPE", Value::str("0"));
}

// The removal of a half-saved bill recomputes the totals of what it moved from the saved bills;
// an item that a stock voucher moved keeps the voucher's part of its totals.
TEST_F(SavingCases, RemovalOfAHalfSavedBillKeepsTheStockVouchersPart) {
    open("godown");
    xb::dbAppend();
    xb::fieldPut("GPC", Value::str("00002"));
    xb::fieldPut("GVR", Value::str("s0000001"));
    xb::dbCommit();
    kx::RP1("0", "0", "00002G0002", day, 5, 0, "C");  // the voucher's five in
    line("00002", 1, 500, "G0002", "001");
    xb::fieldPut("BAT", Value::num(500, 2));
    xb::dbCommit();
    ASSERT_TRUE(save());
    ASSERT_TRUE(header("0000001").found);  // btemp on the bill
    kx::RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
    xb::dbCommit();
    kx::UN_LOCK();
    const kx::HalfSavedRemoval r = kx::removeHalfSavedBills();
    EXPECT_EQ(r.keys, (std::vector<std::string>{"0000001"}));
    xb::dbSelectArea("stock1");
    double in = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0" && ftext("CDE") == "00002" && xb::rtrim(ftext("DTE")) == day)
            in += fnum("CRAT") - fnum("DRAT");
    EXPECT_NEAR(in, 5, 0.001);
}

}  // namespace

namespace {

// The purchase pair on the purchase table set.
class PurchaseSaving : public Saving {
protected:
    void SetUp() override {
        Saving::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        kx::rs::SBBN.set(Value::str("z000000"));
        kx::rs::FONCE.set(Value::num(0));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MVTYPE", Value::str("A"));
        xb::assignMemvar("MVNO", Value::num(0));
        xb::assignMemvar("MBSC", Value::str("C0001"));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::assignMemvar("MBNK1", Value::str("20261201"));
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        line("00002", 2, 1000, "G0002", "001");
        xb::dbSelectArea("tbill");
        xb::fieldPut("BGC", Value::str("G0004"));
        xb::fieldPut("BAT", Value::num(2000, 2));
        xb::dbCommit();
        bottom("2F", "          2", 200, "");
        bottom("6Z", "2200", 0, "B0007");
    }
    static void bottom(const char* bdc, const char* boa, double bnet, const char* bgc) {
        xb::dbSelectArea("nara3");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("xz000000"));
        xb::fieldPut("BDC", Value::str(bdc));
        xb::fieldPut("BOA", Value::str(boa));
        xb::fieldPut("BNET", Value::num(bnet, 2));
        xb::fieldPut("BGC", Value::str(bgc));
        xb::dbCommit();
    }
    static std::string pfield(const std::string& key, const char* f) {
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0) ? ftext(f) : std::string("<none>");
    }
};

// A purchase: key "z000001", the supplier credited once and its balance raised, the goods and
// the counted "2" row debited under kinds "0" and "3", stock in, the "6" row a forms row; its
// deletion puts everything back.
TEST_F(PurchaseSaving, SavedAndDeleted) {
    const char* const tables[] = {"cash1", "cash2", "stock1", "stock2", "master", "forms"};
    std::map<std::string, Rows> was;
    for (const char* t : tables) was[t] = rows(t);
    const double before = balance("C0001");
    ASSERT_TRUE(kx::PNTBILL());
    EXPECT_EQ(kx::rs::SBBN.text(), "z000001");
    ASSERT_NE(pfield("z000001", "BBN"), "<none>");
    EXPECT_EQ(fnum("VNO"), 1);
    EXPECT_DOUBLE_EQ(fnum("BTOT"), 2200);
    EXPECT_EQ(ftext("LN_OPN"), " ");
    EXPECT_EQ(total("cash1", "0", "C0001", day), std::make_pair(2200.0, 0.0));
    EXPECT_NEAR(balance("C0001"), before + 2200, 0.001);
    EXPECT_EQ(total("cash1", "3", "G0004", day), std::make_pair(0.0, 2000.0));
    EXPECT_EQ(total("cash1", "4", "G0004", day), std::make_pair(0.0, 0.0));
    EXPECT_EQ(total("cash1", "0", "E0001", day), std::make_pair(0.0, 200.0));
    EXPECT_EQ(total("cash1", "3", "E0001", day), std::make_pair(0.0, 200.0));
    xb::dbSelectArea("stock1");
    bool stockIn = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0" && ftext("CDE") == "00002" && xb::rtrim(ftext("DTE")) == day)
            stockIn = fnum("CRAT") == 2 && fnum("CRAT1") == 2000;
    EXPECT_TRUE(stockIn);
    EXPECT_EQ(nara1Codes("xz000001"), (std::vector<std::string>{"2F", "6Z"}));
    xb::dbSelectArea("forms");
    kx::SETORDER("FBN");
    ASSERT_TRUE(xb::dbSeek(Value::str("z000001Z1"), 0));
    EXPECT_DOUBLE_EQ(fnum("FBA"), 2200);
    EXPECT_EQ(ftext("FAN"), "1");

    kx::PNRBILL();
    EXPECT_EQ(pfield("z000001", "BBN"), "<none>");
    EXPECT_TRUE(nara1Codes("xz000001").empty());
    expectBack(was);
}

// A changed purchase keeps its header row, key and number.
TEST_F(PurchaseSaving, EditedPurchaseKeepsItsKey) {
    ASSERT_TRUE(kx::PNTBILL());
    const double fonce = kx::rs::FONCE.number();
    kx::PNRBILL(false);
    EXPECT_EQ(kx::rs::FONCE.number(), fonce);
    ASSERT_TRUE(kx::PNTBILL());
    EXPECT_EQ(kx::rs::SBBN.text(), "z000001");
    xb::dbSelectArea("pbtemp");
    EXPECT_EQ(xb::recNo(), fonce);
    EXPECT_EQ(fnum("VNO"), 1);
}

}  // namespace

namespace {

// Two lines of a pending challan of three taken into a bill: the challan keeps its header, its
// third line, its bottom row and its text; its total and quantity lose the lines taken and the
// party's balance moves by their amount.
TEST_F(SavingCases, PartOfAPendingChallanTaken) {
    xb::assignMemvar("MBCE", Value::str("2"));
    line("00002", 1, 0, "G0002", "001");
    line("00004", 2, 0, "G0002", "002");
    line("00004", 3, 0, "G0002", "003");
    xb::dbSelectArea("tbill");
    int n = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::fieldPut("BAT", Value::num(100.0 * ++n, 2));
    xb::dbCommit();
    countedRow("3F", 50);
    const double before = balance("S0001");
    ASSERT_TRUE(save());
    ASSERT_DOUBLE_EQ(header("0000001").btot, 650);

    std::vector<Value> taken;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("ENT") != "003") taken.push_back(Value::num(xb::recNo()));
    kx::rs::SBBN.set(Value::str("0000002"));  // the bill that takes them
    kx::rs::FBBN.set(Value::array({Value::str("0000001")}));
    kx::rs::ITEMR.set(Value::array(taken));
    kx::ERBILL(false);
    EXPECT_TRUE(header("0000001").found);
    EXPECT_DOUBLE_EQ(header("0000001").btot, 350);
    ASSERT_TRUE(header("0000001").found);  // stands on it
    xb::dbSelectArea("btemp");
    EXPECT_DOUBLE_EQ(fnum("QYTOT"), 3);
    EXPECT_EQ(nara1Codes("s0000001"), (std::vector<std::string>{"3F"}));
    EXPECT_NEAR(balance("S0001"), before - 350, 0.001);
}

// A lot item is refused before the key, and every table stays byte for byte as it was.
// A lot item's line draws on its lot: beyond the lot's balance the bill is refused with nothing
// written; saved, the issue row lowers the balance, and the deletion puts it back.
TEST_F(SavingCases, LotItemDrawsOnItsLotAndNothingIsWrittenBeyondIt) {
    xb::dbSelectArea("product");
    kx::SETORDER("IIC");
    ASSERT_TRUE(xb::dbSeek(Value::str("00004"), 0));
    kx::RECLOCK();
    xb::fieldPut("LOTDTL", Value::str("1"));
    xb::dbCommit();
    kx::UN_LOCK();
    if (xb::areaOf("packing") == 0) open("packing");
    // A lot of 4 received by a stock voucher.
    xb::dbSelectArea("packing");
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [f, v] : {std::pair{"ROEN", Value::str("s0000001001")}, std::pair{"LOTNO", Value::str("00000001")},
                               std::pair{"ACT", Value::str("R")}, std::pair{"IIC", Value::str("00004")},
                               std::pair{"IQY", Value::num(4)}, std::pair{"IBAL", Value::num(4)}})
        xb::fieldPut(f, v);
    const uint32_t receipt = xb::recNo();
    xb::dbCommit();
    xb::dbUnlock();
    workedBill();
    uint32_t mouse = 0;
    xb::dbSelectArea("tbill");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (ftext("BIC") == "00004") mouse = r;
    }
    ASSERT_NE(mouse, 0u);
    xb::dbSelectArea("tpacking");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("RECT", Value::num(mouse));
    xb::fieldPut("ACT", Value::str("I"));
    xb::fieldPut("IIC", Value::str("00004"));
    xb::fieldPut("LOTNO", Value::str("00000001"));
    xb::fieldPut("IQY", Value::num(6));
    xb::dbCommit();

    const char* const tables[] = {"btemp", "bills",  "nara1",  "forms",  "cash1",
                                  "cash2", "stock1", "stock2", "master", "packing"};
    std::map<std::string, Rows> was;
    for (const char* t : tables) was[t] = rows(t);
    EXPECT_EQ(kx::billRefusal(), "Issue qty exceeds 00000001");
    EXPECT_FALSE(save());
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        EXPECT_EQ(rows(t), was[t]);
    }

    xb::dbSelectArea("packing");
    xb::dbGoTo(receipt);
    kx::RECLOCK();
    xb::fieldPut("IQY", Value::num(10));
    xb::fieldPut("IBAL", Value::num(10));
    xb::dbCommit();
    kx::UN_LOCK();
    ASSERT_TRUE(save());
    const std::string key = xb::rtrim(kx::rs::SBBN.text());
    std::vector<std::string> issues;
    xb::dbSelectArea("packing");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (!xb::deleted() && ftext("ACT") == "I") issues.push_back(ftext("ROEN") + "/" + ftext("LOTNO"));
    }
    EXPECT_EQ(issues, std::vector<std::string>{"q" + key + "002/00000001"});
    xb::dbGoTo(receipt);
    EXPECT_EQ(fnum("IBAL"), 4);

    reverse(key, true);
    xb::dbSelectArea("packing");
    xb::dbGoTo(receipt);
    EXPECT_EQ(fnum("IBAL"), 10) << "the deletion gives the lot back";
}

}  // namespace

namespace {

// A sale of a consignment series posts the supplier's voucher through the voucher posting; its
// deletion reverses the voucher and puts every total back.
TEST_F(SavingCases, ConsignmentVoucherPostedAndReversed) {
    const char* const tables[] = {"cash1", "cash2", "master"};
    std::map<std::string, Rows> was;
    for (const char* t : tables) was[t] = rows(t);
    xb::assignMemvar("MSALER", Value::str("2"));
    line("00002", 1, 0, "G0002", "001");
    xb::dbSelectArea("tbill");
    xb::fieldPut("BAT", Value::num(700, 2));
    xb::fieldPut("SUPL", Value::str("C0001"));
    xb::dbCommit();
    const double supplier = balance("C0001");
    ASSERT_TRUE(save());
    const std::string tvr = xb::rtrim(field("btemp", "BBN", "0000001", "LTVR"));
    ASSERT_EQ(tvr.substr(0, 1), "T");
    std::map<std::string, double> rowsOf;
    xb::dbSelectArea("trans");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::rtrim(ftext("TVR")) == tvr) rowsOf[ftext("TCE")] += fnum("TAT");
    EXPECT_EQ(rowsOf, (std::map<std::string, double>{{"C0001", 700}, {"G0002", -700}}));
    EXPECT_NEAR(balance("C0001"), supplier + 700, 0.001);

    reverse("0000001", true);
    xb::dbSelectArea("trans");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) EXPECT_NE(xb::rtrim(ftext("TVR")), tvr);
    expectBack(was);
}

}  // namespace
