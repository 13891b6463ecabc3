// The purchase's further details, tax forms, truck and weight, and the line fields beyond item,
// quantity and rate, typed through the module: what each stores, and the refusals that leave the
// tables as they were.
#include <map>
#include <string>
#include <vector>

#include "accounts/godown.h"
#include "accounts/packing.h"
#include "billing/tablesets.h"
#include "core/folders.h"
#include "purchase_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

constexpr const char* kTables[] = {"pbtemp", "pbills", "nara1", "forms", "packing", "cash1", "stock1", "master"};

class PurchaseDetails : public kxtest::PurchaseScreen {
protected:
    std::map<std::string, kxtest::Rows> rows() const {
        std::map<std::string, kxtest::Rows> r;
        for (const char* t : kTables) r[t] = kxtest::liveRows(t);
        return r;
    }
    // Every screen option of the purchase series "A" set to digit.
    static void purchaseOptions(char digit) {
        xb::dbSelectArea("customer");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str("jjp0a"), 0));
        kx::RECLOCK();
        xb::fieldPut("CA1", Value::str(std::string(35, digit)));
        xb::fieldPut("CA2", Value::str(std::string(30, digit)));
        xb::fieldPut("CGM", Value::str(std::string(15, digit)));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static void setItem(const char* item, const char* field, const Value& v) {
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        kx::RECLOCK();
        xb::fieldPut(field, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // The form type (17th character of CA2) of an account.
    static void setFormType(const std::string& account, char form) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str(account), 0));
        std::string ca2 = xb::padr(ftext("CA2"), 17);
        ca2[16] = form;
        kx::RECLOCK();
        xb::fieldPut("CA2", Value::str(ca2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // A new purchase of one line (item, qty) up to the grid's F4, then the answers after it.
    static std::vector<kxtest::Answer> purchase(const std::string& invoice, std::vector<kxtest::Answer> after,
                                                const char* item = "00004", const char* qty = "2") {
        std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", invoice)) s.push_back(a);
        for (auto& a : line(item, qty)) s.push_back(a);
        s.push_back({"grid: F4 finishes", "{F4}"});
        for (auto& a : after) s.push_back(a);
        return module(s);
    }
    static bool onLast() {
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(lastKey()), 0);
    }
};

// With the series' options cleared the further details are asked in their order: a non-dalal
// agent is refused, the G/R date is asked after a G/R number, and what is typed is saved.
TEST_F(PurchaseDetails, FurtherDetailsAskedAndSaved) {
    purchaseOptions('0');
    const std::string before = lastKey();
    runModule(purchase("961", {{"agent: not a dalal", "C0001"},
                               {"refused", "x"},
                               {"agent blank, cities", "{Enter}{Enter}{Enter}"},
                               {"G/R number and date", "GR77{Enter}{Enter}"},
                               {"gate pass, packages, weight, freight", "{Enter}{Enter}{Enter}{Enter}"},
                               {"transport, truck, form book, particulars", "{Enter}TRK9{Enter}{Enter}{Enter}"},
                               {"e-way bill, invoice time", "EWB123{Enter}{Enter}"},
                               {"excise document", "{Enter}{Enter}{Enter}{Enter}"}}));
    EXPECT_TRUE(shown("Only Dalal codes are permissible")) << h.dump();
    EXPECT_TRUE(shown("Enter G/R date."));
    ASSERT_NE(lastKey(), before) << "saved";
    ASSERT_TRUE(onLast());
    EXPECT_EQ(xb::rtrim(ftext("Q3")), "GR77");
    EXPECT_EQ(xb::rtrim(ftext("Q4")), day);
    EXPECT_EQ(xb::rtrim(ftext("Q13")), "EWB123");
    EXPECT_EQ(xb::rtrim(ftext("Q15")), "TRK9");
    EXPECT_EQ(xb::rtrim(ftext("Q16")), "");
}

// The agent of the further details takes search letters: they open the list of the accounts at the
// first name they begin, Enter there takes the dalal under the bar.
TEST_F(PurchaseDetails, AgentLettersOpenTheListAtTheFirstMatch) {
    purchaseOptions('0');
    addAccount("H0001", "RAMESH DALAL");
    const std::string before = lastKey();
    runModule(purchase("963", {{"agent: letters", "RAM{Enter}"},
                               {"agent list: the first match", "{Enter}"},
                               {"cities", "{Enter}{Enter}"},
                               {"G/R number", "{Enter}"},
                               {"gate pass, packages, weight, freight", "{Enter}{Enter}{Enter}{Enter}"},
                               {"transport, truck, form book, particulars", "{Enter}{Enter}{Enter}{Enter}"},
                               {"e-way bill, invoice time", "{Enter}{Enter}"},
                               {"excise document", "{Enter}{Enter}{Enter}{Enter}"}}));
    EXPECT_FALSE(shown("Only Dalal codes are permissible"));
    EXPECT_FALSE(shown("Not a valid Dalal code"));
    bool listed = false;
    for (const auto& shot : rec.shots) listed = listed || (shot.has(5, "PCode") && shot.has(6, "RAMESH DALAL"));
    EXPECT_TRUE(listed);
    ASSERT_NE(lastKey(), before) << "saved";
    ASSERT_TRUE(onLast());
    EXPECT_EQ(xb::rtrim(ftext("Q16")), "H0001");
}

// The demo's options let the details stand: nothing is asked after the lines.
TEST_F(PurchaseDetails, DemoOptionsLetTheDetailsStand) {
    const std::string before = lastKey();
    runModule(purchase("962", {}));
    EXPECT_NE(lastKey(), before);
    EXPECT_FALSE(shown("Enter agent/dalal code"));
}

// The tax forms of the lines' form type: collected from the lines, removed with Del, brought back
// with F4; a form type "0" is not applicable; a received form's number, date and book are saved
// into the forms register.
TEST_F(PurchaseDetails, TaxFormsRefreshDeleteAndReceive) {
    setFormType("G0004", 'C');
    runModule(purchase("963", {{"forms: Del the row", "{Del}"},
                               {"F4 brings it back", "{F4}"},
                               {"Ins a form of type 0", "{Ins}0"},
                               {"refused", "x"},
                               {"change the row: amount kept, received", "{Enter}{Enter}{Right}{Enter}"},
                               {"number, date, book, remark", "55{Enter}{Enter}B7{Enter}{Enter}"},
                               {"accept", "{PgDn}"}}));
    EXPECT_TRUE(shown("Form type not applicable")) << h.dump();
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    xb::dbSelectArea("nara1");
    int found = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::rtrim(ftext("BBN")) == "x" + key && ftext("BDC")[0] == '6') {
            ++found;
            EXPECT_EQ(ftext("BDC"), "6C");
            EXPECT_EQ(ftext("BVL"), "1");
            EXPECT_NEAR(fnum("BNET"), 55, 0.001);
            EXPECT_NEAR(std::atof(xb::alltrim(ftext("BOA")).c_str()), 620, 0.001);
        }
    EXPECT_EQ(found, 1);
    xb::dbSelectArea("forms");
    found = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("FBN") == key) {
            ++found;
            EXPECT_EQ(ftext("FFT"), "C");
            EXPECT_NEAR(fnum("FBA"), 620, 0.001);
            EXPECT_EQ(xb::alltrim(ftext("FFN")), "55");
            EXPECT_EQ(xb::rtrim(ftext("BOOKN")), "B7");
        }
    EXPECT_EQ(found, 1);
}

// Business "F" asks the truck and the weight: a zero weight answered "N" is asked again, and
// leaving from there saves nothing; a weight given is saved with the truck.
TEST_F(PurchaseDetails, TruckAndWeight) {
    kx::rs::MFCODE.set(Value::str("F"));
    const auto before = rows();
    runModule(purchase("964", {{"truck", "TRK1{Enter}"},
                               {"weight 0", "{Enter}"},
                               {"not accepted", "N"},
                               {"back to the truck, back to the lines", "{Esc}{Esc}"},
                               {"grid: Esc", "{Esc}"},
                               {"leave without completion", "Y"}}));
    EXPECT_TRUE(shown("Zero weight,Press <Y> to accept any way!")) << h.dump();
    for (const char* t : kTables) EXPECT_EQ(kxtest::liveRows(t), before.at(t)) << t;
    runModule(purchase("965", {{"truck", "TRK1{Enter}"}, {"weight", "2.5{Enter}"}}));
    ASSERT_TRUE(onLast());
    EXPECT_EQ(xb::rtrim(ftext("Q15")), "TRK1");
    EXPECT_NEAR(fnum("BWT"), 2.5, 0.0001);
}

// Variant "G" asks the gross quantity first: a net quantity above it is refused.
TEST_F(PurchaseDetails, GrossQuantity) {
    kx::rs::MVL0.set(Value::str("G"));
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "966")) s.push_back(a);
    s.push_back({"grid: a new item", "{Home}{Enter}"});
    s.push_back({"item, purchase account", "00004{Enter}"});
    s.push_back({"gross 8, net 10", "8{Enter}10{Enter}"});
    s.push_back({"refused", "x"});
    s.push_back({"net 6, rate, discount", "6{Enter}{Enter}{Enter}"});
    s.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(s));
    EXPECT_TRUE(shown("Gross qty cannot be less than net qty")) << h.dump();
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    xb::dbSelectArea("pbills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_NEAR(fnum("BQY1"), 8, 0.001);
    EXPECT_NEAR(fnum("BQY"), 6, 0.001);
}

// A lot item's line asks its lot; a changed M.R.P. may be written to the item; once part of the
// lot is sold the line may not be deleted from the grid.
TEST_F(PurchaseDetails, LotMrpAndSoldLine) {
    setItem("00004", "LOTDTL", Value::str("1"));
    setItem("00004", "MRP", Value::num(400, 2));
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "967")) s.push_back(a);
    s.push_back({"grid: a new item", "{Home}{Enter}"});
    s.push_back({"item, purchase account, quantity, rate, discount", "00004{Enter}2{Enter}{Enter}{Enter}"});
    s.push_back({"M.R.P.", "450{Enter}"});
    s.push_back({"update the master", "Y"});
    s.push_back({"lots: add a row", "{Enter}"});
    s.push_back({"lot", "LOT-A{Enter}"});
    s.push_back({"quantity: the line's 2 proposed", "{Enter}"});
    s.push_back({"confirm entries", "Y"});
    s.push_back({"lots: finish", "{F3}"});
    s.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(s));
    EXPECT_TRUE(shown("MRP changed :<Y>=if you wish to update master")) << h.dump();
    xb::dbSelectArea("product");
    kx::SETORDER("IIC");
    ASSERT_TRUE(xb::dbSeek(Value::str("00004"), 0));
    EXPECT_NEAR(fnum("MRP"), 450, 0.001);
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    xb::dbSelectArea("packing");
    uint32_t lot = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::rtrim(ftext("ROEN")) == "p" + key + "001") lot = xb::recNo();
    ASSERT_NE(lot, 0u) << "the lot row";
    xb::dbGoTo(lot);
    EXPECT_EQ(xb::rtrim(ftext("LOTDS")), "LOT-A");
    EXPECT_EQ(ftext("ACT"), "R");
    EXPECT_NEAR(fnum("IQY"), 2, 0.001);

    // One of the two sold.
    kx::RECLOCK();
    xb::fieldPut("IBAL", Value::num(1, 3));
    xb::dbCommit();
    kx::UN_LOCK();
    const auto sold = rows();
    std::vector<kxtest::Answer> del = {{"list: open the purchase", "{Enter}"}};
    for (auto& a : header("{Enter}", "")) del.push_back(a);
    del.push_back({"grid: Del on the line", "{Del}"});
    del.push_back({"refused", "x"});
    del.push_back({"grid: Esc", "{Esc}"});
    del.push_back({"leave without completion", "Y"});
    runModule(module(del));
    EXPECT_TRUE(shown("Some qty of lot has been sold")) << h.dump();
    for (const char* t : kTables) EXPECT_EQ(kxtest::liveRows(t), sold.at(t)) << t;
}

// "\\" in the rate asks the tax-paid rate: 354 paid on 00004 at 18% GST gives 300 a unit.
TEST_F(PurchaseDetails, TaxPaidRate) {
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "968")) s.push_back(a);
    s.push_back({"grid: a new item", "{Home}{Enter}"});
    s.push_back({"item, purchase account, quantity", "00004{Enter}2{Enter}"});
    s.push_back({"rate: tax paid", "\\"});
    s.push_back({"rate type: GST paid", "{Enter}"});
    s.push_back({"paid rate", "354{Enter}"});
    s.push_back({"keep the master price", "N"});
    s.push_back({"discount", "{Enter}"});
    s.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(s));
    EXPECT_TRUE(shown("Enter paid rate")) << h.dump();
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    xb::dbSelectArea("pbills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_NEAR(fnum("BPE"), 300, 0.0001);
    EXPECT_NEAR(fnum("BAT"), 600, 0.001);
}

// A stock-free line on a cost-centre account shares its quantity over cost centres: the shares are
// kept as "P" + key + line rows of bpaid, stay as they were when the purchase is reopened and
// saved unchanged, and go with the purchase.
TEST_F(PurchaseDetails, CostCentresOfAStockFreeLine) {
    if (!xb::areaOf("area")) kxtest::createSystemTable(kx::folders::xdi(), "area");
    xb::dbSelectArea("area");
    kx::ADDREC();
    xb::fieldPut("ACE", Value::str("E0001"));
    xb::fieldPut("ANE", Value::str("MH12 AB 1234"));
    xb::fieldPut("ANE1", Value::str("      1"));
    xb::dbCommit();
    kx::UN_LOCK();
    setAccount("G0004", "COSTC", "1");
    xb::dbSelectArea("sysfirm");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("jA"), 0));
    kx::RECLOCK();
    xb::fieldPut("VN1", Value::str("1"));
    xb::dbCommit();
    kx::UN_LOCK();
    const auto shares = [] {
        std::vector<std::string> out;
        xb::dbSelectArea("bpaid");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BILLCODE") == "P")
                out.push_back(ftext("TVR") + ftext("ENT") + "|" + xb::rtrim(ftext("BBN0")) + "|" +
                              std::to_string(fnum("TAT")) + "|" + ftext("BTE"));
        return out;
    };
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "969")) s.push_back(a);
    for (auto& a : line("00004", "2")) s.push_back(a);
    s.push_back({"cost centres: add", "{Enter}"});
    s.push_back({"centre: the field fills", "E0001"});
    s.push_back({"share: the balance", "{Enter}"});
    s.push_back({"finish", "{F3}"});
    s.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(s));
    EXPECT_TRUE(shown("Specify cost centres")) << h.dump();
    const std::string key = lastKey();
    const std::vector<std::string> saved = {"P" + key + "001|E0001|" + std::to_string(2.0) + "|5"};
    EXPECT_EQ(shares(), saved);

    std::vector<kxtest::Answer> again = {{"list: open the purchase", "{Enter}"}};
    for (auto& a : header("{Enter}", "")) again.push_back(a);
    again.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(again));
    EXPECT_EQ(shares(), saved);

    runModule(module({{"list: on the purchase, Del", "{Del}"}, {"sure", "Y"}}));
    EXPECT_TRUE(shares().empty());
}

// Where godowns are kept a purchase line asks its godown as a sales line does (an unknown code
// refused) and keeps it on the line at the supplier's price.
TEST_F(PurchaseDetails, GodownOfALine) {
    kx::rs::I_GOD.set(Value::str("Y"));
    if (!xb::areaOf("area1")) kxtest::createSystemTable(kx::folders::xdi(), "area1");
    xb::dbSelectArea("area1");
    kx::ADDREC();
    xb::fieldPut("ACE", Value::str("D0001"));
    xb::fieldPut("ANE", Value::str("MAIN GODOWN"));
    xb::dbCommit();
    kx::UN_LOCK();
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "970")) s.push_back(a);
    s.push_back({"grid: a new item", "{Home}{Enter}"});
    s.push_back({"item", "00004"});
    s.push_back({"an unknown godown", "D9999"});
    s.push_back({"refused", "x"});
    s.push_back({"the godown", "D0001"});
    s.push_back({"purchase account, quantity, rate, discount", "{Enter}2{Enter}{Enter}{Enter}"});
    s.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(s));
    EXPECT_TRUE(shown("Such godown/shop/barnch name does not exists")) << h.dump();
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    xb::dbSelectArea("pbills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_EQ(xb::rtrim(ftext("BED")), "D0001");
    EXPECT_NEAR(fnum("BPE"), 310, 0.0001);
}

// In a return series a lot item's line draws on a lot of the item: a quantity beyond the lot's
// balance is refused, and the saved issue row lowers the lot's balance.
TEST_F(PurchaseDetails, ReturnSeriesIssuesALot) {
    setItem("00004", "LOTDTL", Value::str("1"));
    xb::dbSelectArea("sysfirm");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("jA"), 0));
    kx::RECLOCK();
    xb::fieldPut("CH1", Value::str("1"));
    xb::dbCommit();
    kx::UN_LOCK();
    // The lot lies in the stock head the line's purchase account feeds.
    xb::dbSelectArea("product");
    kx::SETORDER("IIC");
    ASSERT_TRUE(xb::dbSeek(Value::str("00004"), 0));
    const std::string head = kx::stockHeadOf(xb::alltrim(ftext("SGSTPURCH")));
    xb::dbSelectArea("packing");
    kx::ADDREC();
    xb::fieldPut("GSH", Value::str(head));
    xb::fieldPut("ROEN", Value::str("pz999999001"));
    xb::fieldPut("LOTNO", Value::str("00000007"));
    xb::fieldPut("ACT", Value::str("R"));
    xb::fieldPut("IIC", Value::str("00004"));
    xb::fieldPut("LOTDS", Value::str("LOT-A"));
    xb::fieldPut("IQY", Value::num(5, 3));
    xb::fieldPut("IBAL", Value::num(5, 3));
    xb::dbCommit();
    const uint32_t receipt = xb::recNo();
    kx::UN_LOCK();
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "971")) s.push_back(a);
    s.push_back({"grid: a new item", "{Home}{Enter}"});
    s.push_back({"item, purchase account, quantity, rate, discount", "00004{Enter}7{Enter}{Enter}{Enter}"});
    s.push_back({"lots: add a row", "{Enter}"});
    s.push_back({"lot: blank opens the item's open lots", "{Enter}"});
    s.push_back({"the lot", "{Enter}"});
    s.push_back({"quantity: 7 of a lot of 5", "7{Enter}"});
    s.push_back({"refused", "x"});
    s.push_back({"lot prompt: Esc", "{Esc}"});
    s.push_back({"lots: Esc leaves the line's lots", "{Esc}"});
    s.push_back({"grid: the line again", "{Enter}"});
    s.push_back({"item, purchase account, quantity, rate, discount", "{Enter}{Enter}3{Enter}{Enter}{Enter}"});
    s.push_back({"lots: add a row", "{Enter}"});
    s.push_back({"lot: blank opens the item's open lots", "{Enter}"});
    s.push_back({"the lot", "{Enter}"});
    s.push_back({"quantity: the line's 3 proposed", "{Enter}"});
    s.push_back({"confirm entries", "Y"});
    s.push_back({"lots: finish", "{F3}"});
    s.push_back({"grid: F4 finishes", "{F4}"});
    runModule(module(s));
    EXPECT_TRUE(shown("Select packing/lot/srl for issue/sale")) << h.dump();
    EXPECT_TRUE(shown("Lot balance is only 5")) << h.dump();
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    xb::dbSelectArea("packing");
    uint32_t issue = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::rtrim(ftext("ROEN")) == "p" + key + "001") issue = xb::recNo();
    ASSERT_NE(issue, 0u) << "the issue row";
    xb::dbGoTo(issue);
    EXPECT_EQ(ftext("ACT"), "I");
    EXPECT_EQ(ftext("LOTNO"), "00000007");
    EXPECT_NEAR(fnum("P_REC"), receipt, 0.1);
    EXPECT_NEAR(fnum("IQY"), 3, 0.001);
    xb::dbGoTo(receipt);
    EXPECT_NEAR(fnum("IBAL"), 2, 0.001);
}

// F8 on a line of the grid asks the line's manufacturer's details (row 23 helps each field); the
// purchase's save writes them in one row of the details table keyed by the purchase and the line,
// and the lot display of the saved line shows them. Esc in the details leaves the line as it was.
TEST_F(PurchaseDetails, ManufacturersDetailsOfALine) {
    setItem("00004", "LOTDTL", Value::str("1"));
    const auto lineWithLot = [](const std::string& invoice, std::vector<kxtest::Answer> details) {
        std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", invoice)) s.push_back(a);
        s.push_back({"grid: a new item", "{Home}{Enter}"});
        s.push_back({"item, purchase account, quantity, rate, discount", "00004{Enter}2{Enter}{Enter}{Enter}"});
        s.push_back({"lots: add a row", "{Enter}"});
        s.push_back({"lot", "LOT-M{Enter}"});
        s.push_back({"quantity: the line's 2 proposed", "{Enter}"});
        s.push_back({"confirm entries", "Y"});
        s.push_back({"lots: finish", "{F3}"});
        s.push_back({"grid: F8 on the line", "{End}{F8}"});
        for (auto& a : details) s.push_back(a);
        s.push_back({"grid: F4 finishes", "{F4}"});
        return module(s);
    };
    const auto detailRows = [](const std::string& key) {
        std::vector<std::string> out;
        xb::dbSelectArea(kx::kMakerTable);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == key) out.push_back(ftext("ENT"));
        return out;
    };
    runModule(
        lineWithLot("971", {{"identification mark, excise sub-head", "MK-7{Enter}8539{Enter}"},
                            {"manufacturer, invoice", "ACME WORKS{Enter}EX/55{Enter}"},
                            {"invoice date, time: a full field goes on by itself", "{Enter}10:30"},
                            {"quantity, assessable value", "2{Enter}2900{Enter}"},
                            {"excise duty, cesses, additional duty", "290{Enter}5.8{Enter}2.9{Enter}116{Enter}"}}));
    EXPECT_TRUE(shown("<F8>=Maker's details")) << "row 23 names the key" << h.dump();
    EXPECT_TRUE(shown("Manufacturer's details")) << h.dump();
    EXPECT_TRUE(shown("Enter name of the manufacturer")) << h.dump();
    ASSERT_TRUE(onLast());
    const std::string key = ftext("BBN");
    ASSERT_EQ(detailRows(key), std::vector<std::string>{"001"}) << "one row, the line's";
    xb::dbSelectArea(kx::kMakerTable);
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key + "001"), 0));
    EXPECT_EQ(xb::rtrim(ftext("IDMARK")), "MK-7");
    EXPECT_EQ(xb::rtrim(ftext("EXSUBHD")), "8539");
    EXPECT_EQ(xb::rtrim(ftext("MFRNAME")), "ACME WORKS");
    EXPECT_EQ(xb::rtrim(ftext("MFRINV")), "EX/55");
    EXPECT_EQ(xb::rtrim(ftext("MFRTIME")), "10:30");
    EXPECT_NEAR(fnum("MFRQTY"), 2, 0.0005);
    EXPECT_NEAR(fnum("MFRASSV"), 2900, 0.005);
    EXPECT_NEAR(fnum("MFRDUTY"), 290, 0.005);
    EXPECT_NEAR(fnum("MFRCESS"), 5.8, 0.005);
    EXPECT_NEAR(fnum("MFRHCESS"), 2.9, 0.005);
    EXPECT_NEAR(fnum("MFRADDL"), 116, 0.005);

    // The lot display of the saved line: F4 on the purchase in the list, Enter on its line.
    rec.shots.clear();
    runModule(module({{"list: F4 on the purchase", "{End}{F4}"},
                      {"lines: Enter on the line", "{Enter}"},
                      {"the lots: any key", " "},
                      {"lines: leave", "{Esc}"}}));
    EXPECT_TRUE(shown("Manufacturer: ACME WORKS  Inv: EX/55")) << h.dump();
    EXPECT_TRUE(shown("Mfr qty: 2.000  Assessable value: 2900.00  Excise duty: 290.00")) << h.dump();
    EXPECT_TRUE(shown("Id. mark: MK-7  Excise sub-head: 8539")) << h.dump();

    // Esc on the details' first field keeps the line without them.
    runModule(lineWithLot("972", {{"identification mark: Esc", "{Esc}"}}));
    ASSERT_TRUE(onLast());
    EXPECT_NE(ftext("BBN"), key);
    EXPECT_TRUE(detailRows(ftext("BBN")).empty());
}

// The producer's rate question: asked only when the line has an excise rate and the duty over the
// assessable value is another rate.
TEST(PurchaseMakerRate, AskedWhenTheProducersRateDiffers) {
    struct Case {
        double assessable, duty, supplierRate;
        bool asked;
    } const cases[] = {
        {2900, 290, 10, false},  // the same rate
        {2900, 348, 10, true},   // 12% against 10%
        {2900, 290, 0, false},   // the line keeps no excise rate
        {0, 290, 10, false},     // no assessable value to rate
        {2900, 0, 10, false},    // no duty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.assessable) + " " + std::to_string(c.duty) + " " +
                     std::to_string(c.supplierRate));
        EXPECT_EQ(kx::makerRateQuestion(c.assessable, c.duty, c.supplierRate),
                  c.asked ? "Producer's excisable rate differ's from supplier:<Y>=for supplier rate" : "");
    }
}

// A duty typed at another rate than the line's excise rate asks the producer's rate question: Y
// works the duty at the line's rate, another answer keeps the duty typed; the answer is kept.
TEST_F(PurchaseDetails, AProducersOtherRateAsksWhichRateTheDutyTakes) {
    struct Case {
        const char* answer;
        double duty;
        const char* kept;
    } const cases[] = {{"Y", 290, "Y"}, {"N", 348, "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        kx::declareBillVariables(true);
        xb::dbSelectArea("tbill");
        xb::dbZap();
        xb::dbAppend();
        xb::fieldPut("BIC", Value::str("00004"));
        xb::fieldPut("BQY", Value::num(2, 3));
        xb::fieldPut("EPRATE", Value::num(10, 5));
        xb::dbCommit();
        rec.shots.clear();
        EXPECT_TRUE(h.run({{"mark, sub-head, maker, invoice, date, time", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
                           {"quantity, assessable value", "2{Enter}2900{Enter}"},
                           {"excise duty at 12%", "348{Enter}"},
                           {"the producer's rate question", c.answer},
                           {"cesses, additional duty", "{Enter}{Enter}{Enter}"}},
                          [] { kx::PUR2(1); }))
            << h.stoppedAt() << h.dump();
        EXPECT_TRUE(shown("Producer's excisable rate differ's from supplier:<Y>=for supplier rate")) << h.dump();
        xb::dbSelectArea("tbill");
        xb::dbGoTo(1);
        EXPECT_NEAR(fnum("MFRDUTY"), c.duty, 0.005);
        EXPECT_EQ(ftext("MFRRATE"), c.kept);
    }
}

}  // namespace
