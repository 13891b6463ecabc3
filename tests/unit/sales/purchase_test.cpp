// The purchase entry's checks on the demo firm and what its save leaves: the header refusals,
// the sign of a line's quantity by its type, the rights to delete, the sold-lot refusal, the
// duplicate invoice that does not count the bill being changed, a challan that moves stock only,
// the supplier's balance against its ledger, and the printed number under the set's index order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "billing/purreload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/driver.h"
#include "sales/purchase.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class Purchase : public kxtest::DemoFirm {
protected:
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        for (const xb::Var* v : {&kx::rs::Z_ADD, &kx::rs::Z_DEL, &kx::rs::Z_CHG, &kx::rs::Z_PRN, &kx::rs::Z_STK})
            v->set(Value::str("Y"));
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        kx::indexBillTables();
        day = xb::dateToDtos(xb::today());
    }
    // Saves a purchase of C0001 through the save: 5 x 00002 at 8200 and 10 x 00004 at 310 on G0004
    // (line type ptype), supplier invoice number invoice; terms "0" credit, "2" challan.
    // extra: further header variables and their text.
    std::string save(const std::string& terms = "0", double invoice = 4711, const std::string& ptype = " ",
                     const std::vector<std::pair<const char*, std::string>>& extra = {}) {
        kx::declareBillVariables(true);
        kx::rs::SBBN.set(Value::str("z000000"));
        kx::rs::FONCE.set(Value::num(0));
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{{"XCW", "N"},
                                                                                          {"MBDE", day},
                                                                                          {"MVTYPE", "A"},
                                                                                          {"MBSC", "C0001"},
                                                                                          {"MBCE", terms},
                                                                                          {"MBCE1", " "},
                                                                                          {"MBNK2", ""},
                                                                                          {"MBNK1", day}})
            xb::assignMemvar(name, Value::str(value));
        for (const auto& [name, value] : extra) xb::assignMemvar(name, Value::str(value));
        xb::assignMemvar("MVNO", Value::num(0));
        xb::assignMemvar("MBNK", Value::num(invoice));
        for (const char* t : {"tbill", "nara3", "tpacking"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        int ent = 0;
        for (const auto& [item, qty, rate] : {std::tuple{"00002", 5.0, 8200.0}, std::tuple{"00004", 10.0, 310.0}}) {
            xb::dbSelectArea("tbill");
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str("z000000"));
            xb::fieldPut("ENT", Value::str(xb::padl(std::to_string(++ent), 3, '0')));
            xb::fieldPut("BIC", Value::str(item));
            xb::fieldPut("BQY", Value::num(qty, 3));
            xb::fieldPut("BPE", Value::num(rate, 2));
            xb::fieldPut("BAT", Value::num(qty * rate, 2));
            xb::fieldPut("BGC", Value::str("G0004"));
            xb::fieldPut("PTYPE", Value::str(ptype));
            xb::dbCommit();
        }
        EXPECT_TRUE(kx::PNTBILL());
        return kx::rs::SBBN.text();
    }
    static bool onKey(const std::string& key) {
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0);
    }
    static void setField(const char* field, const Value& v) {
        kx::RECLOCK();
        xb::fieldPut(field, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // Debit less credit of account under kind in cash1 on the day.
    double debit(const std::string& account, const char* kind) const {
        double n = 0;
        xb::dbSelectArea("cash1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == kind && ftext("CDE") == xb::padr(account, 5) && xb::rtrim(ftext("DTE")) == day)
                n += fnum("DRAT") - fnum("CRAT");
        return n;
    }
    static double balance(const std::string& account) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        return xb::dbSeek(Value::str(account), 0) ? fnum("MCB") : 0;
    }
};

TEST_F(Purchase, HeaderRefusals) {
    const struct {
        const char* name;
        std::string got, want;
    } cases[] = {
        {"series of the book", kx::purchaseSeriesRefusal("A", "0"), ""},
        {"series not in the book", kx::purchaseSeriesRefusal("Q", "0"), "Invoice series not allowed"},
        {"series of another document type", kx::purchaseSeriesRefusal("A", "1"), "Invoice series not allowed"},
        {"supplier", kx::supplierRefusal("C0001"), ""},
        {"cash account", kx::supplierRefusal("acash"), "Cash in hand can't be a customer"},
        {"unknown supplier", kx::supplierRefusal("C0999"), "Not a valid Supplier code:C0999"},
        {"challan number", kx::challanNumberRefusal(7), ""},
        {"challan number 0", kx::challanNumberRefusal(0), "Invalid challan no."},
        {"gross above net", kx::grossQuantityRefusal(12, 10), ""},
        {"gross below net", kx::grossQuantityRefusal(8, 10), "Gross qty cannot be less than net qty"},
        {"our number 0", kx::purchaseNumberRefusal("A", 0), " Invalid bill no."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    kx::rs::Z_PUR.set(Value::str("B"));
    EXPECT_EQ(kx::purchaseSeriesRefusal("A", "0"), "Invoice series not allowed") << "not the user's series";
}

TEST_F(Purchase, LineQuantitySignByType) {
    const struct {
        const char *ptype, *doc;
        double stored;
    } cases[] = {{" ", "0", 5}, {"", "0", 5}, {"1", "0", 5}, {"0", "0", -5}, {" ", "1", -5}, {"1", "1", -5}};
    for (const auto& c : cases)
        EXPECT_EQ(kx::purchaseLineQuantity(5, c.ptype, c.doc), c.stored) << "'" << c.ptype << "' " << c.doc;
}

// A blank line type is a purchase line: its goods account is posted under kinds "0" and "3"
// and its stock comes in.
TEST_F(Purchase, BlankTypeLinePostsAsPurchase) {
    const double k0 = debit("G0004", "0"), k3 = debit("G0004", "3"), k4 = debit("G0004", "4");
    save("0", 4711, " ");
    EXPECT_NEAR(debit("G0004", "0") - k0, 44100, 0.001);
    EXPECT_NEAR(debit("G0004", "3") - k3, 44100, 0.001);
    EXPECT_NEAR(debit("G0004", "4") - k4, 0, 0.001);
    xb::dbSelectArea("pbills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (!xb::deleted() && ftext("BBN") == kx::rs::SBBN.text()) {
            EXPECT_GT(fnum("BQY"), 0);
        }
    }
}

// The supplier is credited with the total, its MCB raised by it and lowered again by the
// deletion, always equal to the balance its ledger gives.
TEST_F(Purchase, SupplierBalanceFollowsTheLedger) {
    const double before = balance("C0001");
    const std::string key = save();
    EXPECT_NEAR(balance("C0001"), before + 44100, 0.001);
    EXPECT_NEAR(balance("C0001"), kx::BALS("C0001"), 0.001);
    kx::rs::SBBN.set(Value::str(key));
    kx::PNRBILL(true);
    EXPECT_NEAR(balance("C0001"), before, 0.001);
    EXPECT_NEAR(balance("C0001"), kx::BALS("C0001"), 0.001);
}

// A challan is kept as a credit bill pending: stock in, no account posted, MCB as it was; its
// deletion leaves every table as before.
TEST_F(Purchase, ChallanMovesStockOnly) {
    const char* const tables[] = {"pbtemp", "pbills", "cash1", "cash2", "stock1", "stock2", "master"};
    std::map<std::string, kxtest::Rows> was;
    for (const char* t : tables) was[t] = kxtest::liveRows(t);
    const std::string key = save("2");
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(ftext("BCE"), "0");
    EXPECT_EQ(ftext("BCE1"), "1");
    EXPECT_NEAR(fnum("BTOT"), 44100, 0.001);
    EXPECT_EQ(kxtest::liveRows("cash1"), was["cash1"]);
    EXPECT_EQ(kxtest::liveRows("cash2"), was["cash2"]);
    EXPECT_EQ(kxtest::liveRows("master"), was["master"]);
    EXPECT_NE(kxtest::liveRows("stock1"), was["stock1"]);
    kx::rs::SBBN.set(Value::str(key));
    kx::PNRBILL(true);
    for (const char* t : {"cash1", "cash2", "master"}) EXPECT_EQ(kxtest::liveRows(t), was[t]) << t;
}

// The same supplier invoice on another purchase is found; the bill being changed does not count.
TEST_F(Purchase, DuplicateInvoiceLeavesOutTheBillChanged) {
    const std::string key = save("0", 4711);
    EXPECT_EQ(kx::duplicateInvoiceDate("C0001", "", 4711), day);
    EXPECT_EQ(kx::duplicateInvoiceDate("C0001", "", 4711, key), "");
    EXPECT_EQ(kx::duplicateInvoiceDate("C0001", "", 4712), "");
    EXPECT_EQ(kx::duplicateInvoiceDate("C0001", "B", 4711), "");
}

TEST_F(Purchase, TdsThresholdWithoutHead) {
    const std::string stop = "exceeds TDS threshhold limit 50 lacs,Define TDS-head";
    EXPECT_EQ(kx::tdsRefusal("C0001", "TZ001", 100), "");
    EXPECT_NE(kx::tdsRefusal("C0001", "", 5000000).find(stop), std::string::npos);
    EXPECT_NE(kx::tdsRefusal("C0001", "TZ006", 5000000).find("Total purch "), std::string::npos);
    EXPECT_EQ(kx::tdsRefusal("C0001", "T0004", 5000000), "") << "a TDS head is defined";
}

// Del asks the rights of a sales bill: the delete right, the user's dates, the finalised and
// printed rights and the previous year.
TEST_F(Purchase, DeleteRights) {
    const std::string key = save();
    const struct {
        const char* name;
        const xb::Var* right;
        const char *field, *value;
    } cases[] = {
        {"without the delete right", &kx::rs::Z_DEL, nullptr, nullptr},
        {"finalised without the stock right", &kx::rs::Z_STK, "O_FLG", "Y"},
        {"printed without the print right", &kx::rs::Z_PRN, "PFLAG", "A"},
    };
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(kx::billActionRefusal(true), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(onKey(key));
        if (c.field) setField(c.field, Value::str(c.value));
        c.right->set(Value::str("N"));
        EXPECT_EQ(kx::billActionRefusal(true), "Un-authorised handling");
        c.right->set(Value::str("Y"));
        EXPECT_EQ(kx::billActionRefusal(true), "");
        if (c.field) setField(c.field, Value::str(" "));
    }
    kx::rs::Z_DATE1.set(Value::str(xb::dateToDtos(xb::today() + 1)));
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(kx::billActionRefusal(true), "Un-authorised handling") << "outside the user's dates";
}

// A purchase whose lot was partly sold may not be deleted.
TEST_F(Purchase, SoldLotRefusesDeletion) {
    const std::string key = save();
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(kx::soldLotRefusal(), "");
    xb::dbSelectArea("packing");
    xb::dbAppend();
    xb::fieldPut("ROEN", Value::str("p" + key + "002"));
    xb::fieldPut("ACT", Value::str("R"));
    xb::fieldPut("IIC", Value::str("00004"));
    xb::fieldPut("IQY", Value::num(10, 3));
    xb::fieldPut("IBAL", Value::num(10, 3));
    xb::dbCommit();
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(kx::soldLotRefusal(), "") << "the whole lot is in stock";
    xb::dbSelectArea("packing");
    xb::dbGoBottom();
    setField("IBAL", Value::num(4, 3));
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(kx::soldLotRefusal(), "Item 00004 already sold ,cancellation dis-allowed");
}

// The supplier's number of a purchase is found by its key whatever order the set leaves
// controlling.
TEST_F(Purchase, PrintedNumberUnderTheSetsOrder) {
    const std::string key = save("0", 4711);
    xb::dbSelectArea("pbtemp");
    for (int order = 1; order <= xb::ordCount(); ++order) {
        SCOPED_TRACE(order);
        xb::dbSetOrder(order);
        xb::dbGoTop();
        Value v = Value::str(key);
        kx::BILLN(v);
        EXPECT_EQ(xb::alltrim(v.s()), "4711");
    }
}

TEST_F(Purchase, ListTitleGivesTheDaysTotal) {
    const double before = kx::purchaseDayTotal(day);
    save();
    save("0", 4712);
    EXPECT_NEAR(kx::purchaseDayTotal(day), before + 88200, 0.001);
    EXPECT_EQ(kx::purchaseListTitle(day).rfind("Select Invoice for correction/rejection or add New:", 0), 0u);
    EXPECT_NE(kx::purchaseListTitle(day).find(" Total:" + xb::alltrim(kx::MAKESTR(before + 88200, 12, 2))),
              std::string::npos);
}

}  // namespace

namespace {

// The details' checks: a zero weight asks first, a form type "0" has no form.
TEST_F(Purchase, DetailRefusals) {
    const struct {
        const char* name;
        std::string got, want;
    } cases[] = {
        {"zero weight", kx::zeroWeightQuestion(0), "Zero weight,Press <Y> to accept any way!"},
        {"a weight", kx::zeroWeightQuestion(2.5), ""},
        {"form type 0", kx::formTypeRefusal("0"), "Form type not applicable"},
        {"no form type", kx::formTypeRefusal(" "), "Form type not applicable"},
        {"form type C", kx::formTypeRefusal("C"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// The form rows follow the form type of the lines' goods accounts, and the save carries the
// port code of an import with the other details.
TEST_F(Purchase, FormTotalsAndDetailsSaved) {
    xb::dbSelectArea("master");
    kx::SETORDER("MCE");
    ASSERT_TRUE(xb::dbSeek(Value::str("G0004"), 0));
    std::string ca2 = xb::padr(ftext("CA2"), 17);
    ca2[16] = 'C';
    setField("CA2", Value::str(ca2));
    const std::string key = save("0", 4711, " ", {{"MPORTCODE", "INBOM1"}, {"MQ13", "EWB9"}});
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(xb::rtrim(ftext("PORTCODE")), "INBOM1");
    EXPECT_EQ(xb::rtrim(ftext("Q13")), "EWB9");
    // The lines in hand again: one form row of type "C" for the whole 44100.00.
    xb::dbSelectArea("pbtemp");
    kx::PURADD();
    const auto totals = kx::purchaseFormTotals();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_NEAR(totals.at("C"), 44100, 0.001);
    kx::refreshPurchaseForms();
    kx::refreshPurchaseForms();
    int rows = 0;
    xb::dbSelectArea("nara3");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BDC") == "6C") {
            ++rows;
            EXPECT_NEAR(std::atof(xb::alltrim(ftext("BOA")).c_str()), 44100, 0.001);
        }
    EXPECT_EQ(rows, 1) << "a refresh adds no second row";
}

// A line whose lot was partly sold may not go below what was sold.
TEST_F(Purchase, SoldLotLineQuantity) {
    // The second line's lot, as its save wrote it.
    const std::string key = save();
    xb::dbSelectArea("packing");
    xb::dbAppend();
    xb::fieldPut("ROEN", Value::str("p" + key + "002"));
    xb::fieldPut("ACT", Value::str("R"));
    xb::fieldPut("IIC", Value::str("00004"));
    xb::fieldPut("LOTNO", Value::str("00000091"));
    xb::fieldPut("IQY", Value::num(10, 3));
    xb::fieldPut("IBAL", Value::num(10, 3));
    xb::dbCommit();
    const uint32_t lot = xb::recNo();
    ASSERT_TRUE(onKey(key));
    kx::PURADD();
    EXPECT_EQ(kx::soldOfLine(2), 0);
    EXPECT_EQ(kx::soldLotLineRefusal(2, 1), "");
    xb::dbSelectArea("packing");
    xb::dbGoTo(lot);
    setField("IBAL", Value::num(4, 3));
    EXPECT_NEAR(kx::soldOfLine(2), 6, 0.001);
    EXPECT_EQ(kx::soldLotLineRefusal(2, 5), "Some qty of lot has been sold");
    EXPECT_EQ(kx::soldLotLineRefusal(2, 6), "");
    EXPECT_EQ(kx::soldOfLine(1), 0) << "the other line has no lot";
}

}  // namespace

namespace {

// A purchase changed after a payment was settled against it keeps its key, header row and
// settlement state: the payment still names a live purchase.
TEST_F(Purchase, EditKeepsTheKeyAPaymentIsSettledAgainst) {
    const std::string key = save();
    ASSERT_TRUE(onKey(key));
    const uint32_t head = xb::recNo();
    setField("BTE", Value::str("1"));
    xb::dbSelectArea("bpaid");
    xb::dbAppend();
    xb::fieldPut("TVR", Value::str("T9999999"));
    xb::fieldPut("ENT", Value::str("001"));
    xb::fieldPut("BILLCODE", Value::str("B"));
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("TAT", Value::num(1000, 2));
    xb::dbCommit();
    ASSERT_TRUE(onKey(key));
    kx::PURADD();
    kx::PNRBILL(false);
    ASSERT_TRUE(kx::PNTBILL());
    EXPECT_EQ(kx::rs::SBBN.text(), key);
    ASSERT_TRUE(onKey(key));
    EXPECT_EQ(xb::recNo(), head);
    EXPECT_EQ(ftext("BTE"), "1");
    xb::dbSelectArea("bpaid");
    kx::SETORDER("BILLCODE+BBN");
    EXPECT_TRUE(xb::dbSeek(Value::str("B" + key), 0)) << "the settlement names the purchase";
}

}  // namespace

// An edited purchase is reversed and saved again under one hold of the lot table's lock: another
// node (a real process with the packing table open on its own) asked at each posting of the save
// never gets the lock in between, so it can neither draw on a lot the reversal freed nor take a
// freed lot row for a lot of its own.
TEST_F(Purchase, TheWholeSaveOfAnEditIsUnderTheLotLock) {
    const std::string key = save();
    ASSERT_TRUE(onKey(key));
    const uint32_t head = xb::recNo();
    kx::PURADD();
    kx::rs::XCW.set(Value::str("O"));
    kx::rs::SBBN.set(Value::str(key));
    kx::rs::FONCE.set(Value::num(head));
    ASSERT_EQ(kx::claimPurchase(key), "") << "the purchase is held for change as its entry holds it";
    kxtest::LockProbe other(firm + "\\packing");
    other.watchPostings();
    const bool saved = kx::savePurchase();
    other.stopWatching();
    EXPECT_TRUE(other.finish());
    EXPECT_TRUE(saved);
    EXPECT_GT(other.asked, 0) << "the save posted nothing";
    EXPECT_EQ(other.taken, 0) << "the other node took the lot lock in the middle of the save";
    // The lock is let go at the end: the other node's table is free again.
    xb::dbSelectArea("packing");
    EXPECT_FALSE(xb::fileLocked());
    EXPECT_EQ(kx::rs::SBBN.text(), key);
}
