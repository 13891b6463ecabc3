// Finishing the lines of a bill typed through the module: F3 shows the party's balance after the
// bill, the bottom-row screen, the extra details when the firm asks for them and the output
// choice after the save; F4 takes every step as it stands and saves without printing.
#include <string>
#include <vector>

#include "billing/reload.h"
#include "billing/saving.h"
#include "nodes_fixture.h"
#include "sales/completion.h"
#include "sales/driver.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

// The fixture adds nothing of its own; the tests below use the sales screen's typedBill script,
// run, shown and onBill as they stand.
class BillFinishing : public kxtest::SalesScreen {};

// typedBill ends the grid with the key given, so each later answer meets one finishing step in
// order: bottom rows left, supply type kept, agent, transport and terms kept, output choice
// ignored.
TEST_F(BillFinishing, F3ShowsTheBalanceTheBottomRowsTheExtraDetailsAndTheOutputChoice) {
    // I_SALE at "Y" brings in the extra-details steps that the supply-type and transport answers
    // below are written for.
    kx::rs::I_SALE.set(Value::str("Y"));
    std::vector<kxtest::Answer> script = typedBill("{F3}");
    script.push_back({"bottom rows", "{Esc}"});
    script.push_back({"type of supply kept", "{Enter}"});
    std::string transport;
    // Fifteen Enters keep the agent, transport and terms fields one by one; a different count
    // would leave keys over or stop short of the output choice.
    for (int i = 0; i < 15; ++i) transport += "{Enter}";
    script.push_back({"agent, transport and terms as they stand", transport});
    script.push_back({"output choice: ignore", "{Esc}"});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown("Balance: 17500.00 Dr")) << "-15000.00 less the lines";
    EXPECT_TRUE(shown("Sale bottom charges/discounts"));
    EXPECT_TRUE(shown("Define type of supply"));
    // This heading belongs to the output choice offered after the save, so seeing it shows the
    // bill was saved before the Esc that ignores it.
    EXPECT_TRUE(shown("Bill No: A-1 Dtd:"));
}

}  // namespace

// F4 in the grid passes every finishing step without its screen, so no answer is needed between
// the grid and the list.
TEST_F(BillFinishing, F4TakesEveryStepAsItStandsAndPrintsNothing) {
    kx::rs::I_SALE.set(Value::str("Y"));
    std::vector<kxtest::Answer> script = typedBill("{F4}");
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_FALSE(shown("Sale bottom charges/discounts"));
    EXPECT_FALSE(shown("Define type of supply"));
    EXPECT_FALSE(shown("Bill No: A-"));
    // Every btemp row of the test day is summed except key "0000000", so this bill must alone make
    // 2950.00; bottom rows left uncomputed would change the total.
    xb::dbSelectArea("btemp");
    double total = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(ftext("BDE")) == day && ftext("BBN") != "0000000") total += fnum("BTOT");
    EXPECT_NEAR(total, 2950.00, 0.001) << "the bottom rows computed without their screen";
}

namespace {

// Helpers for the rows the extra-details steps look up: area1 policy rows and saved bills that
// already use a policy.
class ExtraDetails : public BillFinishing {
protected:
    // Appends an area1 row; IAMT is the policy's full amount, so a policy of 100000 used by a bill
    // of 98000 has 2000.00 left.
    static void area1(const std::string& code, const std::string& name, double amount) {
        xb::dbSelectArea("area1");
        xb::dbAppend();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::fieldPut("IAMT", Value::num(amount, 2));
        xb::dbCommit();
    }
    // A saved bill carrying the policy with its total and insurance number.
    void policyBill(const std::string& policy, double total, const std::string& number) {
        // The bill is saved first and its header overwritten after, so the policy's use is exactly
        // the total given here rather than the line's own 100.
        const std::string key = saveBill("S0002", "0", {{"00003", 1, 100}});
        ASSERT_TRUE(onBill(key));
        kx::RECLOCK();
        xb::fieldPut("BINSP", Value::str(policy));
        xb::fieldPut("BINSU", Value::str(number));
        xb::fieldPut("BTOT", Value::num(total, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
};

// Worked case: M0001 has 100000 - 98000 = 2000.00 left, less than the 2950.00 bill typed here, so
// it is refused; M0002 has 99000 left and is taken, and its last number 41 makes 42 the one
// offered.
TEST_F(ExtraDetails, ThePolicyIsCheckedAndTheNextInsuranceNumberOffered) {
    kx::rs::I_SALE.set(Value::str("Y"));
    // I_FORM at "1" is set along with the book and form number fields that the script answers
    // after the insurance number.
    kx::rs::I_FORM.set(Value::str("1"));
    area1("M0001", "NEARLY USED", 100000);
    area1("M0002", "OPEN", 100000);
    policyBill("M0001", 98000, "7");
    policyBill("M0002", 1000, "41");
    std::vector<kxtest::Answer> script = typedBill("{F3}");
    script.push_back({"bottom rows", "{Esc}"});
    script.push_back({"consignee: the party offered", "{Enter}"});
    script.push_back({"a policy of 2000.00 left", "M0001"});
    // "x" dismisses the insufficient-balance refusal and returns to the policy field for another
    // code.
    script.push_back({"its refusal", "x"});
    script.push_back({"another", "M0002"});
    script.push_back({"insurance no. offered, date, book, form no.", "{Enter}{Enter}{Enter}{Enter}"});
    script.push_back({"particulars, gate pass, road permit, times", "{Enter}{Enter}{Enter}{Enter}{Enter}"});
    script.push_back({"supply type, agent, transport", "{Enter}{Enter}{Enter}"});
    script.push_back({"G/R no., its date offered", "GR123{Enter}{Enter}"});
    script.push_back({"packages, PVT mark, due date, cities, bank", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"});
    script.push_back({"freight, interest, in transit, truck, foot note", "{Enter}{Enter}{Enter}{Enter}{Enter}"});
    script.push_back({"output choice: ignore", "{Esc}"});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown("Insuficient balance of insurance policy"));
    EXPECT_TRUE(shown(": B/F  2000.00"));
    // The greatest BBN, skipping "0000000", is taken as the bill just typed, above the two policy
    // bills saved earlier.
    std::string key;
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") > key && ftext("BBN") != "0000000") key = ftext("BBN");
    ASSERT_TRUE(onBill(key));
    EXPECT_EQ(xb::alltrim(ftext("BSC")), "S0001");
    EXPECT_EQ(xb::alltrim(ftext("BINSP")), "M0002");
    EXPECT_EQ(xb::alltrim(ftext("BINSU")), "42");
    EXPECT_EQ(xb::alltrim(ftext("CONSIG")), "") << "the party as its own consignee is stored blank";
    EXPECT_EQ(xb::alltrim(ftext("D2")), "GR123");
    EXPECT_EQ(xb::alltrim(ftext("D3")), day) << "the G/R date offered is the bill's";
}

}  // namespace

namespace {

// Under client "d" the first step after F3 is the agent; S0002 is refused as a party, and Esc
// answered Y drops the bill before the bottom rows are reached.
TEST_F(BillFinishing, OnlyAnAgentIsTakenAndEscMayLeaveTheBillUnsaved) {
    kx::rs::MVLX.set(Value::str("d"));
    // The live btemp rows before the run; an abandoned bill must leave them unchanged.
    const auto before = kxtest::liveRows("btemp");
    std::vector<kxtest::Answer> script = typedBill("{F3}");
    script.push_back({"a party as agent", "S0002"});
    script.push_back({"refusal", "x"});
    script.push_back({"Esc, leave unsaved", "{Esc}Y"});
    script.push_back({"grid: leave", "{Esc}Y"});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown("Only Agent codes are permissible"));
    EXPECT_TRUE(shown("Press <Y> to exit without save"));
    EXPECT_FALSE(shown("Sale bottom charges/discounts"));
    EXPECT_EQ(kxtest::liveRows("btemp"), before);
}

}  // namespace

namespace {

TEST_F(ExtraDetails, ASaleInTransitListsThePurchasesPicked) {
    kx::rs::I_SALE.set(Value::str("Y"));
    const std::string live = saveBill("S0002", "0", {{"00003", 1, 100}});
    ASSERT_TRUE(onBill(live));
    // The earlier bill is marked in transit with purchase z000002, which that purchase's ESALE
    // below points back to, so z000002 counts as taken.
    kx::RECLOCK();
    xb::fieldPut("D12", Value::str("1"));
    xb::fieldPut("D10C", Value::str("z000002"));
    xb::dbCommit();
    xb::dbUnlock();
    // Two purchases of S0002: z000001 free (blank ESALE) and z000002 already tied to the live
    // bill.
    for (const auto& [key, sale] : {std::pair<std::string, std::string>{"z000001", ""}, {"z000002", live}}) {
        xb::dbSelectArea("pbtemp");
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BDE", Value::str(day));
        xb::fieldPut("BSC", Value::str("S0002"));
        xb::fieldPut("BTOT", Value::num(1000, 2));
        xb::fieldPut("ESALE", Value::str(sale));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    std::vector<kxtest::Answer> script = typedBill("{F3}");
    script.push_back({"bottom rows", "{Esc}"});
    script.push_back({"supply type, agent", "{Enter}{Enter}"});
    std::string transport;
    // Eleven Enters keep the transport and terms fields, stopping just before the in-transit
    // question answered next.
    for (int i = 0; i < 11; ++i) transport += "{Enter}";
    script.push_back({"transport and terms", transport});
    script.push_back({"in transit: YES", "1"});
    // "A" asks for all purchases at once, which is refused; a single purchase is then picked with
    // Enter and confirmed with G.
    script.push_back({"pick list: all", "A"});
    script.push_back({"refused", "x"});
    script.push_back({"the first purchase, go", "{Enter}G"});
    script.push_back({"truck, foot note", "{Enter}{Enter}"});
    script.push_back({"output choice: ignore", "{Esc}"});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown("All option not supported:"));
    std::string key;
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") > key && ftext("BBN") != "0000000") key = ftext("BBN");
    ASSERT_TRUE(onBill(key));
    EXPECT_EQ(ftext("D12"), "1");
    EXPECT_EQ(xb::alltrim(ftext("D10C")), "z000001") << "the taken purchase is not offered";
    xb::dbSelectArea("pbtemp");
    // The purchase taken must now point at the new bill through ESALE, tying the sale and the
    // purchase both ways.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") == "z000001") {
            EXPECT_EQ(ftext("ESALE"), key);
        }
}

}  // namespace

namespace {

// The truck is a code of the truck list in edition "A" for the businesses "F" and "c", else free
// text; the foot note takes a stored phrase of sales from the F1 list.
TEST_F(ExtraDetails, TheTruckIsACodeWhereTheBusinessKeepsTrucksAndTheFootNoteTakesAPhrase) {
    kx::rs::I_SALE.set(Value::str("Y"));
    listTruck("E0001", "MH12 AB 1234");
    // A stored phrase of sales for the foot note's F1 list; D10 must end up holding its text.
    xb::dbSelectArea("sysfirm");
    kx::ADDREC();
    xb::fieldPut("VN", Value::str("7A"));
    xb::fieldPut("VV", Value::str("Goods once sold not taken back"));
    xb::dbCommit();
    kx::UN_LOCK();
    struct Case {
        const char* business;
        std::vector<kxtest::Answer> truck;
        const char* stored;
        bool refused;
    };
    const Case cases[] = {
        {"c", {{"not a truck code", "M1234"}, {"refusal", "x"}, {"the code", "E0001"}}, "E0001", true},
        {"F", {{"an unknown code", "E0009"}, {"refusal", "x"}, {"the code", "E0001"}}, "E0001", true},
        {"", {{"free text", "MH12AB 9{Enter}"}}, "MH12AB 9", false},  // the demo firm's business
    };
    // The demo firm's business code is kept so the case with a blank business runs under it.
    const Value demoBusiness = kx::rs::MFCODE.value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        rec.shots.clear();
        kx::rs::MFCODE.set(*c.business ? Value::str(c.business) : demoBusiness);
        std::vector<kxtest::Answer> script = typedBill("{F3}");
        // Business "F" asks a weight in tonnes right after F3, ahead of the bottom rows, so only
        // its script gets that extra Enter.
        if (std::string(c.business) == "F") script.push_back({"weight in tonnes", "{Enter}"});
        script.push_back({"bottom rows", "{Esc}"});
        script.push_back({"supply type, agent", "{Enter}{Enter}"});
        std::string transport;
        for (int i = 0; i < 11; ++i) transport += "{Enter}";
        script.push_back({"transport and terms", transport});
        script.push_back({"in transit: no", "{Enter}"});
        script.insert(script.end(), c.truck.begin(), c.truck.end());
        script.push_back({"foot note: the phrase list, its first phrase", "{F1}{Down}{Enter}{Enter}"});
        script.push_back({"output choice: ignore", "{Esc}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        run(script);
        // The refusal message and the free-text truck prompt exclude each other, so these two
        // checks show which path each business took.
        EXPECT_EQ(shown("Such truck no. does not exist"), c.refused);
        EXPECT_EQ(shown("Enter Truck no./Wagon no."), !c.refused);
        EXPECT_TRUE(shown("<Select Phrase>"));
        std::string key;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") > key && ftext("BBN") != "0000000") key = ftext("BBN");
        ASSERT_TRUE(onBill(key));
        EXPECT_EQ(xb::alltrim(ftext("D13")), c.stored);
        EXPECT_EQ(xb::alltrim(ftext("D10")), "Goods once sold not taken back");
    }
}

}  // namespace

namespace {

// What the output choice wrote without committing (the printed mark) is synced to disk before the
// list comes back.
bool printed = false;
// Sync counts taken inside the printing procedure, right after its uncommitted write; the hook
// compares later counts against these.
xb::DiskSyncCounts atPrint;
// Registered as BILLPRNT by the test below: it marks the current btemp row's PFLAG under lock
// without committing and records the sync counts, so any later rise must come from the module
// after the output choice.
Value printWithoutCommit(xb::Args&) {
    printed = true;
    xb::dbSelectArea("btemp");
    kx::RECLOCK();
    xb::fieldPut("PFLAG", Value::str("A"));
    kx::UN_LOCK();
    atPrint = xb::diskSyncCounts();
    return Value();
}

TEST_F(BillFinishing, TheTablesAreSyncedAfterTheOutputChoice) {
    // The flag lives at file scope, so it is cleared before each run.
    printed = false;
    bool synced = false;
    kxtest::ProcStub print("BILLPRNT", printWithoutCommit);
    std::vector<kxtest::Answer> script = typedBill("{F3}");
    script.push_back({"bottom rows", "{Esc}"});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    // At key 28, which the test takes to fall in the list after the output choice, synced is set
    // only if the file or file-system syncs rose since the print ran.
    kxtest::HookAtKey inTheList(rec, 28, [&] {
        const xb::DiskSyncCounts now = xb::diskSyncCounts();
        synced = now.files + now.fileSystems > atPrint.files + atPrint.fileSystems;
    });
    run(script);
    ASSERT_TRUE(printed);
    // done() shows the hook actually fired; otherwise synced would stay false without ever being
    // checked.
    EXPECT_TRUE(inTheList.done());
    EXPECT_TRUE(synced);
}

}  // namespace

namespace {

// A bill typed through the module waits for the disk with its save, not with each line: its
// lines' commits reach the system at once and are synced with the bill, so a bill of three lines
// costs the disk syncs of a bill of one.
TEST_F(BillFinishing, ABillIsSyncedWithItsSaveNotLineByLine) {
    // Types one bill of the given number of lines and returns the file plus file-system syncs the
    // run cost; extra lines alternate items by l % 2, so l = 1 adds 00002 and l = 2 adds 00001.
    const auto syncsOf = [this](int lines) {
        std::vector<kxtest::Answer> script = typedBill("{F4}");
        // Drops typedBill's last answer, its F4 in the grid, so the extra lines go in before the
        // F4 added below.
        script.pop_back();
        static const char* const items[] = {"00001", "00002"};
        for (int l = 1; l < lines; ++l) {
            script.push_back({"grid: a new item", "{Home}{Enter}"});
            script.push_back({"item", items[l % 2]});
            script.push_back({"goods, quantity", "{Enter}1{Enter}"});
            script.push_back({"rate, master rate kept, discount", "{Enter}N{Enter}"});
        }
        script.push_back({"grid: finish all", "{F4}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        const xb::DiskSyncCounts before = xb::diskSyncCounts();
        run(script);
        const xb::DiskSyncCounts after = xb::diskSyncCounts();
        return after.files + after.fileSystems - before.files - before.fileSystems;
    };
    // A bill of one line and a bill of three; equal costs show that line commits add no syncs of
    // their own.
    const uint64_t one = syncsOf(1), three = syncsOf(3);
    EXPECT_GT(one, 0u) << "the save is synced";
    EXPECT_EQ(three, one);
    // Four live rows: the first bill's one line plus the second bill's three.
    EXPECT_EQ(kxtest::liveRows("bills").size(), 4u) << "both bills saved, with their lines";
}

}  // namespace

namespace {

// Edition K's client "V" notes the bill's R.O., WDO and challan in the extra details: the save
// keeps them in the header and the reload brings them back. A new bill of a firm using tax forms
// starts the dates at the bill date.
TEST_F(ExtraDetails, TheReferencesOfClientVAreSavedAndReloaded) {
    // Edition and client are kept so both are put back at the end of the test.
    const Value edition = kx::rs::MVL.value(), client = kx::rs::MVLX.value();
    kx::rs::MVL.set(Value::str("K"));
    kx::rs::MVLX.set(Value::str("V"));
    startBill("S0001", "0");
    // tbill and nara3 are emptied so the work line written next is the only one the save sees.
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
    workLine("", "001", "00003", 2, 100);
    std::string rest;
    for (int i = 0; i < 15; ++i) rest += "{Enter}";
    // Dates are typed day, month, year and stored year first, as want shows: 04012026 is saved as
    // 20260401.
    const std::vector<kxtest::Answer> keys = {{"R.O. no.", "RO-41{Enter}"},
                                              {"R.O. date", "{Ctrl-Y}04012026"},
                                              {"WDO no.", "WD-7{Enter}"},
                                              {"WDO date", "{Ctrl-Y}04022026"},
                                              {"challan no.: eight characters kept", "CH-123456{Enter}"},
                                              {"challan date", "{Ctrl-Y}04032026"},
                                              {"supply type and the rest as they stand", rest}};
    // SALES() runs the extra-details steps on the work bill set up above; the dump shows where it
    // stopped if keys run out.
    ASSERT_TRUE(h.run(keys, [] { kx::SALES(); })) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_TRUE(shown("Enter R.O.  no."));
    EXPECT_TRUE(shown("Enter WDO  date."));
    // ETBILL saves the bill, after which SBBN holds the key it was saved under.
    ASSERT_TRUE(kx::ETBILL());
    const std::string key = kx::rs::SBBN.text();
    const std::vector<std::pair<const char*, const char*>> want = {{"RNO", "RO-41"},      {"RDT", "20260401"},
                                                                   {"WNO", "WD-7"},       {"WDT", "20260402"},
                                                                   {"CHALN", "CH-12345"}, {"CHALD", "20260403"}};
    ASSERT_TRUE(onBill(key));
    for (const auto& [f, v] : want) EXPECT_EQ(kx::ftextTrim(f), v) << f;
    // The bill's variables are declared afresh before the reload, so each one checked after
    // MODBILL holds what was read back from the header.
    kx::declareBillVariables(false);
    ASSERT_TRUE(onBill(key));
    kx::MODBILL();
    // Each header field comes back in a variable named M plus the field, so RNO is read back in
    // MRNO.
    for (const auto& [f, v] : want) EXPECT_EQ(xb::alltrim(xb::Var(std::string("M") + f).text()), v) << f;
    kx::rs::MVL.set(edition);
    kx::rs::MVLX.set(client);
}

}  // namespace
