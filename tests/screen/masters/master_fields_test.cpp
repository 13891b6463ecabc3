// The account and party masters field by field: which fields each kind of account, edition and
// variant is asked, every field stored and read back, and the party's subjects.
#include <string>
#include <utility>
#include <vector>

#include "core/procs.h"
#include "masters/accounts.h"
#include "masters/party.h"
#include "masters/procs.h"
#include "masters/recordsave.h"
#include "nodes_fixture.h"
#include "runtime/expr/expr.h"
#include "runtime/term/keys.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "shots.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using kxtest::anywhere;
using kxtest::Shot;
using xb::Value;

const char* const kTables[] = {"master", "customer", "area", "area1", "sysfirm"};

class MasterFieldsTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kTaxProcs);
        kx::registerMastersProcs();
        useDataFolder();
        for (const char* t : kTables) makeTable(t);
        makeTable("cash2");
        for (auto [vn, vv, ch1] :
             std::vector<std::tuple<const char*, const char*, const char*>>{{"xM", "MAHARASHTRA", ""},
                                                                            {"gH", "DEBTORS", "2"},
                                                                            {"gE", "EXPENSES", "1"},
                                                                            {"gF", "FIXED ASSETS", "4"},
                                                                            {"gG", "GOODS", "0"},
                                                                            {"g0", "STOCK", "0"},
                                                                            {"gT", "TAXES", "0"},
                                                                            {"g2", "CAPITAL", "0"},
                                                                            {"fA", "WHOLESALER", ""},
                                                                            {"6C", "FORM C", ""},
                                                                            {"6F", "FORM F", ""},
                                                                            {"vA", "INPUTS", ""}})
            add("sysfirm", {{"VN", Value::str(vn)}, {"VV", Value::str(vv)}, {"CH1", Value::str(ch1)}});
        if (at("sysfirm", "xM")) {
            xb::rLock();
            xb::fieldPut("CHB", Value::str("27"));
            xb::dbUnlock();
        }
        for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{{"00001", "CITY AREA"},
                                                                                  {"Y0001", "RETAIL"},
                                                                                  {"P0001", "KEY PARTIES"},
                                                                                  {"80001", "RANGE I"},
                                                                                  {"80002", "DIVISION II"},
                                                                                  {"80003", "PUNE COLL."}})
            add("area", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
        for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{{"O0001", "STATE BANK"},
                                                                                  {"B0001", "SWIFT ROADLINES"},
                                                                                  {"A0001", "PUNE"},
                                                                                  {"V0001", "PUNE DISTRICT"},
                                                                                  {"W0001", "TEXTILES"},
                                                                                  {"C0001", "LEGAL"},
                                                                                  {"C0002", "TAXATION"}})
            add("area1", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
        account("H0007", "SHARMA AGENCIES");
        account("H0003", "OLD PARTY");
        put("H0003", "CA3", Value::str("00001"));
        put("H0003", "MCE1", Value::num(30));
        account("T0001", "VAT 5");
        put("T0001", "TAXSYSTEM", Value::str("0"));
        account("00001", "STOCK");
        xb::dbSelectArea("MASTER");
    }
    void add(const char* table, const std::vector<std::pair<std::string, Value>>& values) {
        xb::dbSelectArea(std::string_view(table));
        addRow(values);
    }
    void account(const char* code, const char* name) {
        add("master", {{"MCE", Value::str(code)}, {"MNE", Value::str(name)}});
    }
    void put(const char* code, const char* field, const Value& v) {
        ASSERT_TRUE(on(code));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut(field, v);
        xb::dbUnlock();
    }
    // Stands the table on the row of key (order 1).
    static bool at(std::string_view table, const char* key) {
        xb::dbSelectArea(table);
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(key), 0);
    }
    static bool on(const char* code) { return at("MASTER", code); }
    static std::string text(const char* f) {
        const Value v = xb::fieldGet(f);
        return v.isStr() ? xb::rtrim(v.s()) : xb::alltrim(xb::strNum(v.n(), 15, 2));
    }
    bool shownAnywhere(const std::string& t) const {
        for (const auto& s : rec.shots)
            if (anywhere(s, t)) return true;
        return false;
    }
    // Every record of every table the masters write, deleted flag and fields as stored.
    static std::string tables() {
        std::string out;
        for (const char* t : kTables) {
            xb::dbSelectArea(std::string_view(t));
            out += std::string(t) + ":" + std::to_string(xb::lastRec()) + "\n";
            for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
                xb::dbGoTo(r);
                out += xb::deleted() ? "*" : " ";
                for (int i = 1; i <= xb::fieldCount(); ++i) {
                    const Value v = xb::fieldGet(i);
                    out += (v.isStr() ? v.s() : v.isNum() ? std::to_string(v.n()) : std::string()) + "|";
                }
                out += "\n";
            }
        }
        return out;
    }
    // Runs an edit of the account or party with Enter on every field many times, then Esc until
    // it is left: every caption the screens showed is in the shots, and nothing is written.
    void walk(const char* code, bool party) {
        std::string keys;
        for (int i = 0; i < 70; ++i) keys += "{Enter}";
        keys += "{Esc}{Esc}{Esc}{Esc}{Esc}";
        rec.shots.clear();
        const std::string before = tables();
        ASSERT_TRUE(on(code));
        h.run(keys, [party] {
            if (party)
                kx::MCPRG1("N", "E");
            else
                kx::MAPRG1("N", "E");
        });
        EXPECT_EQ(tables(), before) << code;
        // The Esc keys the screens did not take are not left for the next walk.
        const std::vector<Shot> shots = rec.shots;
        while (h.keysLeft() > 0) h.run("", [] { xb::inkey(); });
        rec.shots = shots;
    }
};

// What the account screen asks follows the account: its group letter and kind, its type, its tax
// system and the client variant.
TEST_F(MasterFieldsTest, AccountFieldsAskedByKindTypeAndVariant) {
    account("H0001", "RAM");
    account("E0001", "EXCISE INPUT");
    put("E0001", "GP1", Value::str("4"));
    account("E0002", "RENT");
    put("E0002", "GP1", Value::str("0"));
    account("G0001", "SALES VAT");
    put("G0001", "TAXSYSTEM", Value::str("0"));
    put("G0001", "TAXHEAD", Value::str("T0001"));
    account("G0002", "SALES GST");
    put("G0002", "TAXSYSTEM", Value::str("1"));
    account("20001", "CAPITAL");
    account("F0001", "MACHINERY");
    struct Case {
        const char* code;
        const char* variant;
        const char* caption;
        bool asked;
    } const cases[] = {
        {"H0001", "@", "Carry forward", true},
        {"H0001", "N", "Carry forward", false},
        {"H0001", "N", "Addl. group", true},
        {"H0001", "N", "Special group", true},
        {"E0001", "N", "Modvat type", true},
        {"E0002", "N", "Modvat type", false},
        {"E0002", "N", "Prev.Year debits", true},
        {"G0001", "N", "Tax A/c", true},
        {"G0001", "N", "Sales form", true},
        {"G0001", "N", "Purch. form", true},
        {"G0001", "N", "Stock A/c", true},
        {"G0001", "N", "Prev.Year purchase", true},
        {"G0002", "N", "Tax A/c", false},
        {"G0002", "N", "Sales form", false},
        {"G0002", "N", "Stock A/c", true},
        {"20001", "N", "Net profit", true},
        {"20001", "N", "Ratio:", true},
        {"20001", "N", "Enter RATIO % of net profit divisible", true},
        {"H0001", "N", "Ratio:", false},
        {"H0001", "N", "Net profit", false},
        {"T0001", "N", "In decl. form", true},
        {"H0001", "N", "In decl. form", false},
        {"00001", "N", "Incomplete Module :STOCKTBL", true},  // the stock table, by name
        {"00001", "N", "Prev.Year purchase", true},
        {"F0001", "N", "Gross block upto Prev.Yr:", true},
        {"F0001", "N", "Depreciation Adj. of this Yr:", true},
        {"H0001", "N", "Gross block upto Prev.Yr:", false},
    };
    // The stock table is the accounts' dialog, called by name: without it the screen says so.
    {
        kxtest::ProcStub none("STOCKTBL", nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.code) + " " + c.caption);
            xb::assignMemvar("X_CL", Value::str(c.variant));
            walk(c.code, false);
            EXPECT_EQ(shownAnywhere(c.caption), c.asked);
        }
    }
    // A goods account of a composition firm carries the rate its sales are taxed at.
    for (const char* comp : {"0", "1"}) {
        SCOPED_TRACE(std::string("F_COMP ") + comp);
        xb::assignMemvar("F_COMP", Value::str(comp));
        walk("G0002", false);
        EXPECT_EQ(shownAnywhere("TAX RATE:"), std::string(comp) == "1");
        EXPECT_EQ(shownAnywhere("Enter TAX rate of account head"), std::string(comp) == "1");
    }
    xb::assignMemvar("F_COMP", Value::str("0"));
    // A fixed group is asked its tax system when the firm is on GST.
    for (const char* gst : {"0", "1"}) {
        SCOPED_TRACE(std::string("F_GSTSYS ") + gst);
        xb::assignMemvar("F_GSTSYS", Value::str(gst));
        walk("F0001", false);
        EXPECT_EQ(shownAnywhere("Tax system"), std::string(gst) == "1");
    }
    // With it, a stock account on file opens it with its code; leaving it with F3 goes on.
    static std::vector<std::string> calls;
    calls.clear();
    kxtest::ProcStub dialog("STOCKTBL", [](xb::Args& a) {
        calls.push_back(a.text(0));
        a[1] = Value::logic(true);
        return Value();
    });
    walk("00001", false);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "00001");
    EXPECT_TRUE(shownAnywhere("Prev.Year purchase"));
}

// What the party screens ask follows the edition: the price list, the item discount, the pending
// billing term and the excise details and discounts in edition A, the stock by customer in
// edition K, the agent unless the second edition letter is "A", and the GSTIN's date when a GSTIN
// is given.
TEST_F(MasterFieldsTest, PartyFieldsAskedByEdition) {
    account("H0001", "RAM");
    // An unregistered dealer: every answer kept as it stands passes the GSTIN.
    ASSERT_TRUE(on("H0001"));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("PVAT", Value::str("2"));
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char *mvl, *mvl0, *caption;
        bool asked;
    } const cases[] = {
        {"A", " ", "Price list", true},
        {"K", " ", "Price list", false},
        {"A", " ", "Item discount", true},
        {"K", " ", "Item discount", false},
        {"A", " ", "Pending", true},
        {"K", " ", "Pending", false},
        {"A", " ", "ECC", true},
        {"K", " ", "ECC", false},
        {"A", " ", "Collectorate", true},
        {"K", " ", "Collectorate", false},
        {"A", " ", "Cash discount %", true},
        {"K", " ", "Cash discount %", false},
        {"A", " ", "Stock By Customer", false},
        {"K", " ", "Stock By Customer", true},
        {"A", " ", "Agent", true},
        {"A", "A", "Agent", false},
        {"A", " ", "GSTIN from", false},
        {"A", " ", "Over-due days", true},
        {"K", " ", "Credit limit", true},
        {"K", " ", "Bill reference", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mvl) + c.mvl0 + " " + c.caption);
        xb::assignMemvar("MVL", Value::str(c.mvl));
        xb::assignMemvar("MVL0", Value::str(c.mvl0));
        walk("H0001", true);
        EXPECT_EQ(shownAnywhere(c.caption), c.asked);
    }
    // A party with a GSTIN is asked the date it takes effect from.
    xb::assignMemvar("MVL", Value::str("A"));
    xb::assignMemvar("MVL0", Value::str(" "));
    add("customer", {{"CCC", Value::str("H0001")}, {"CDL", Value::str("27AAPFU0939F1ZV")}});
    walk("H0001", true);
    EXPECT_TRUE(shownAnywhere("GSTIN from"));
}

// The agent is an "H" account on file, and a firm that shows the brief address in its look-up
// lists (setting digit 5 of the field) has one for every party: each refusal is shown on the field
// and the party is left as it was.
TEST_F(MasterFieldsTest, PartyAgentAndBriefAddressAreChecked) {
    xb::assignMemvar("MVL", Value::str("A"));
    xb::assignMemvar("MVL0", Value::str(" "));
    account("G0001", "SALES");
    put("H0007", "CUCODE", Value::str("SHA01"));
    // The party screen's field rows of the menu table: the brief address is field 16.
    xb::assignMemvar("C_ZDI", Value::str("C:"));
    makeTable("sys2a");
    addRow({{"NN", Value::str("d0A")},
            {"NR", Value::num(16)},
            {"R1", Value::num(18)},
            {"ND", Value::str("Brief address")},
            {"ND1", Value::str("CA2")}});
    struct Case {
        const char* agent;   // TCE stored with the party
        const char* brief;   // CA2 stored with the party
        const char* digits;  // the firm's setting digits of the party screen ("" none)
        const char* message;
        bool shown;
    } const cases[] = {
        {"H0099", "CAMP", "", "Not a valid AGENT code:", true},
        {"G0001", "CAMP", "", "Only AGENT codes are permissible", true},
        {"H0007", "CAMP", "", "Not a valid AGENT code:", false},
        {"H0007", "CAMP", "", "Only AGENT codes are permissible", false},
        {"SHA01", "CAMP", "", "Only AGENT codes are permissible", false},  // the agent's user code
        {"", "", "000000000000000500", "Empty breif name", true},
        {"", "", "", "Empty breif name", false},
        {"", "CAMP", "000000000000000500", "Empty breif name", false},
        {"", "", "000000000000000100", "Empty breif name", false},
    };
    put("H0003", "PVAT", Value::str("2"));  // an unregistered dealer: every answer kept passes the GSTIN
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.agent) + "/" + c.brief + "/" + c.digits + " " + c.message);
        put("H0003", "TCE", Value::str(c.agent));
        put("H0003", "CA2", Value::str(c.brief));
        if (!at("CUSTOMER", "jjd0A")) add("customer", {{"CCC", Value::str("jjd0A")}});
        ASSERT_TRUE(at("CUSTOMER", "jjd0A"));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("CA1", Value::str(c.digits));
        xb::dbUnlock();
        walk("H0003", true);
        EXPECT_EQ(shownAnywhere(c.message), c.shown);
    }
    const struct {
        const char* code;
        const char* why;
    } agents[] = {{"", ""},
                  {"H0007", ""},
                  {"H0099", "Not a valid AGENT code:"},
                  {"G0001", "Only AGENT codes are permissible"},
                  {"SHARMA", "Only AGENT codes are permissible"}};
    for (const auto& a : agents) EXPECT_EQ(kx::agentRefusal(a.code), a.why) << a.code;
    EXPECT_TRUE(kx::looksLikeCode("H0099"));
    EXPECT_TRUE(kx::looksLikeCode("HA001"));
    EXPECT_FALSE(kx::looksLikeCode("SHARM"));
    EXPECT_FALSE(kx::looksLikeCode("H009"));
}

// MCPRG1A by name: the second screen of a party on file, saved when completed; with the mode word
// of a look-up's Ins (no party) the party entry to add one, which Esc leaves with nothing written.
TEST_F(MasterFieldsTest, SecondScreenByName) {
    xb::assignMemvar("MVL", Value::str("A"));
    ASSERT_NE(xb::procEntry("MCPRG1A"), nullptr);
    Value done;
    std::string keys = "{Enter}{Enter}A0001{Enter}";
    for (int i = 0; i < 30; ++i) keys += "{Enter}";
    h.run(keys, [&] { done = xb::callProc("MCPRG1A", {Value::str("H0003")}); });
    while (h.keysLeft() > 0) h.run("", [] { xb::inkey(); });
    ASSERT_TRUE(done.isLogic());
    EXPECT_TRUE(done.l());
    ASSERT_TRUE(on("H0003"));
    EXPECT_EQ(text("CITY"), "A0001");
    EXPECT_EQ(text("MNE"), "OLD PARTY");

    const std::string before = tables();
    ASSERT_TRUE(h.run("{Esc}{Esc}{Esc}", [&] {
        xb::dbSelectArea("MASTER");
        xb::dbGoBottom();
        xb::dbSkip(1);
        done = xb::callProc("MCPRG1A", {Value::str("N")});
    })) << h.dump();
    EXPECT_FALSE(done.l());
    EXPECT_EQ(tables(), before);
    while (h.keysLeft() > 0) h.run("", [] { xb::inkey(); });
}

// A new party of edition A, every field answered, is stored field by field in master and customer.
TEST_F(MasterFieldsTest, PartyStoresEveryField) {
    xb::assignMemvar("MVL", Value::str("A"));
    xb::assignMemvar("MVL0", Value::str(" "));
    ASSERT_TRUE(h.run({{"search: blank, a new party", "{Enter}"},
                       {"user code", "RAMC{Enter}"},
                       {"prefix", "SHRI{Enter}"},
                       {"name", "ram and co{Enter}"},
                       {"dealer type: Registered, OutState", "{Enter}{Down}{Enter}"},
                       {"address, three lines", "SHOP 2{Enter}MAIN ROAD{Enter}CAMP{Enter}"},
                       {"creation date: today, as proposed", "{Enter}"},
                       {"address 4", "PUNE,MAHARASHTRA{Enter}"},
                       {"rate conversion factor", "2.5{Enter}"},
                       {"group", "H"},
                       {"price list: List Price", "{Down}{Down}{Enter}"},
                       {"area: its next route serial and its name proposed", "00001{Enter}"},
                       {"state", "M"},
                       {"item discount: Yes", "{Down}{Enter}"},
                       {"brief address and route serial as proposed", "{Enter}{Enter}"},
                       {"phone", "9822012345{Enter}"},
                       {"billing term: Pending", "{Down}{Down}{Enter}"},
                       {"PAN", "aapfu0939f{Enter}"},
                       {"e-mail", "ram@shop.in{Enter}"},
                       {"contact person", "RAMESH{Enter}"},
                       {"bank", "O0001{Enter}"},
                       {"GSTIN", "27AAPFU0939F1ZV"},
                       {"GSTIN from: blank", "{Enter}"},
                       {"credit limit", "50000{Enter}"},
                       {"TIN", "27123456789V{Enter}"},
                       {"over-due days", "45{Enter}"},
                       {"opening balance", "1200{Enter}"},
                       {"Cr/Dr: Debit", "{Down}{Enter}"},
                       {"agent", "H0007{Enter}"},
                       {"transport", "B0001{Enter}"},
                       {"TCS and TDS heads", "{Enter}{Enter}"},
                       {"city", "A0001{Enter}"},
                       {"PIN: six figures fill the field", "411001"},
                       {"additional and special group", "Y0001{Enter}P0001{Enter}"},
                       {"dealer type", "A"},
                       {"district", "V0001{Enter}"},
                       {"ECC", "ECC123{Enter}"},
                       {"excise range, division, collectorate", "80001{Enter}80002{Enter}80003{Enter}"},
                       {"regular item group", "W0001{Enter}"},
                       {"general and cash discount %", "2.5{Enter}1.5{Enter}"},
                       {"bill reference: none", "{Down}{Enter}"},
                       {"confirm", "Y"}},
                      [] { kx::MCPRG1("N"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(on("H0008"));
    const std::vector<std::pair<const char*, std::string>> master = {
        {"CUCODE", "RAMC"},
        {"BSC", "SHRI"},
        {"MNE", "RAM AND CO"},
        {"PVAT", "1"},
        {"LEDT", xb::dateToDtos(xb::today())},
        {"MTR", "2.50"},
        {"PRIT", "2"},
        {"CA3", "00001"},
        {"DIST", "M"},
        {"GDISC", "1"},
        {"CA2", "CITY AREA"},
        {"MCE1", "40.00"},
        {"GTERM", "2"},
        {"BANK", "O0001"},
        {"GSTNDT", ""},
        {"LIMIT", "50000.00"},
        {"ODDAYS", "45.00"},
        {"MOB", "-1200.00"},
        {"MCB", "-1200.00"},
        {"TCE", "H0007"},
        {"TRANS", "B0001"},
        {"TCSHEAD", "TZ001"},
        {"TDSHEAD", "TZ001"},
        {"CITY", "A0001"},
        {"PIN", "411001"},
        {"ADLG", "Y0001"},
        {"SCH1", "P0001"},
        {"CA7", "A"},
        {"DISTRICT", "V0001"},
        {"ECC", "ECC123"},
        {"RANG", "80001"},
        {"DIVI", "80002"},
        {"COLL", "80003"},
        {"SPLG", "W0001"},
        {"WDISC", "2.50"},
        {"WDISC1", "1.50"},
        {"VREF", "1"},
        {"GOD", ""},
        {"HOLD", ""},
        {"GP", "A"},
        {"GP1", "B"},
    };
    for (const auto& [f, v] : master) EXPECT_EQ(text(f), v) << f;
    ASSERT_TRUE(at("CUSTOMER", "H0008"));
    const std::vector<std::pair<const char*, std::string>> details = {
        {"CA1", "SHOP 2"},          {"CA4", "MAIN ROAD"},     {"CA5", "CAMP"},        {"CA6", "PUNE,MAHARASHTRA"},
        {"CPE", "9822012345"},      {"CTX", "AAPFU0939F"},    {"CGM", "RAM@SHOP.IN"}, {"CCT", "RAMESH"},
        {"CDL", "27AAPFU0939F1ZV"}, {"CDL1", "27123456789V"}, {"MCE", "H0007"},       {"CA7", "A"},
    };
    for (const auto& [f, v] : details) EXPECT_EQ(text(f), v) << f;
}

// A party whose PAN does not agree with its GSTIN is refused by the save with nothing written;
// so are a PAN of another form, an e-mail without a dot after its "@" and one holding "|" or a
// line end.
TEST_F(MasterFieldsTest, SaveRefusesPanGstinDisagreementWithNothingWritten) {
    struct Case {
        const char *pan, *gstin, *email, *why;
    } const cases[] = {
        {"AAPFU0939G", "27AAPFU0939F1ZV", "", "PAN does not agree with the GSTIN"},
        {"AAPF10939F", "", "", "Invalid PAN: five letters, four digits and a letter"},
        {"", "", "ram@shop", "Invalid e-mail address"},
        {"", "", "ram@@shop.in", "Invalid e-mail address"},
        // The mail sender's line splits at "|" and line ends: an address may hold neither.
        {"", "", "e@v.il|C:\\KX\\SYSMAIN.DBF",
         "An e-mail address may not hold \"|\", a line end or a control character"},
        {"", "", "ram@shop.in\nx@evil.in", "An e-mail address may not hold \"|\", a line end or a control character"},
        {"", "", "ram@shop.in\r", "An e-mail address may not hold \"|\", a line end or a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string before = tables();
        kx::PartyEntry p;
        p.group = "H";
        p.name = "NEW PARTY";
        p.pan = c.pan;
        p.gstin = c.gstin;
        p.email = c.email;
        std::string why;
        EXPECT_EQ(kx::saveParty(p, &why), kx::SaveResult::Refused);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(tables(), before);
    }
    // The checks themselves.
    EXPECT_EQ(kx::panRefusal("AAPFU0939F"), "");
    EXPECT_EQ(kx::panRefusal("AAPFU0939F/TAN 123"), "");
    EXPECT_NE(kx::panRefusal("AAPFU0939FX"), "");
    EXPECT_NE(kx::panRefusal("AAPFU093F9"), "");
    EXPECT_EQ(kx::panGstinRefusal("aapfu0939f", "27AAPFU0939F1ZV"), "");
    EXPECT_EQ(kx::panGstinRefusal("AAPFU0939F", "URP"), "");
    EXPECT_EQ(kx::emailRefusal("9822012345 fax"), "");
    EXPECT_EQ(kx::emailRefusal("a.b@shop.co.in"), "");
    EXPECT_NE(kx::emailRefusal("@shop.in"), "");
    EXPECT_NE(kx::emailRefusal("ram@.in"), "");
    EXPECT_NE(kx::emailRefusal("9822012345|C:\\KX\\SYSMAIN.DBF"), "");
    EXPECT_NE(kx::emailRefusal("9822012345\n9822054321"), "");
}

// A filter or a format naming VALIDGST or SPLCHAR stops on no key: from stored text they answer
// without a box (VALIDGST's refusal is its result, SPLCHAR picks the code as on "Y").
TEST_F(MasterFieldsTest, StoredTextsChecksAnswerWithoutAKey) {
    bool done = false;
    EXPECT_TRUE(h.run("", [&] {
        EXPECT_FALSE(xb::evalText("VALIDGST('27AAPFU0939F1Z', '27')").l());
        EXPECT_FALSE(xb::evalText("VALIDGST('29AAPFU0939F1ZV', '27')").l());
        EXPECT_TRUE(xb::evalText("VALIDGST('27AAPFU0939F1ZV', '27')").l());
        xb::Var("SPCODE").setPublic(xb::Value::str(" "));
        xb::Var("SPFOUND").setPublic(xb::Value::logic(false));
        xb::evalText("SPLCHAR(@SPCODE, @SPFOUND, 'g')");
        EXPECT_TRUE(xb::Var("SPFOUND").isTrue());
        EXPECT_FALSE(xb::alltrim(xb::Var("SPCODE").text()).empty());
        done = true;
    })) << h.stoppedAt();
    EXPECT_TRUE(done);
    EXPECT_EQ(h.keysLeft(), 0u);
}

// OTHR3: the party's subjects are listed; a code of the subject list is added once, a listed one
// is deleted on <D>; codes of another list and unknown codes are refused.
TEST_F(MasterFieldsTest, PartySubjectsAreAddedListedAndRemoved) {
    account("H0001", "RAM");
    xb::dbSelectArea("area");
    const uint32_t before = xb::lastRec();
    ASSERT_TRUE(h.run({{"a subject", "C0001{Enter}"},
                       {"another", "C0002{Enter}"},
                       {"a code of another list, and the warning", "O0001{Enter}x"},
                       {"an unknown subject, and the warning", "C0009{Enter}x"},
                       {"the first again: kept on another key", "C0001{Enter}n"},
                       {"the second again: deleted on D", "C0002{Enter}D"},
                       {"leave", "{Enter}"}},
                      [] { kx::OTHR3("H0001"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shownAnywhere(" Invalid subject group "));
    EXPECT_TRUE(shownAnywhere("Such stock group does not exists"));
    EXPECT_TRUE(shownAnywhere("Press <D> to delete the subject"));
    EXPECT_TRUE(shownAnywhere("LEGAL"));
    xb::dbSelectArea("area");
    std::vector<std::string> subjects;
    for (uint32_t r = before + 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (!xb::deleted()) subjects.push_back(text("ACE") + ":" + text("ANE"));
    }
    EXPECT_EQ(subjects, std::vector<std::string>{"H0001:C0001"});
    EXPECT_EQ(xb::lastRec(), before + 2);
    // By name too, as the second screen calls it for client letter "L".
    ASSERT_TRUE(h.run("{Esc}", [] { xb::callProc("OTHR3", {Value::str("H0001")}); }));
}

// An account of every kind of field: a goods account on VAT with its tax and stock accounts, forms
// and liability rate packed into CA2; a party account of variant "@" not carried forward, of type
// ModVat with its modvat type; the net profit of a capital account.
TEST_F(MasterFieldsTest, AccountStoresEveryField) {
    ASSERT_TRUE(h.run({{"search: blank, a new account", "{Enter}"},
                       {"name", "sales vat 5{Enter}"},
                       {"group", "G"},
                       {"user code", "{Enter}"},
                       {"account type: Sales", "{Down}{Enter}"},
                       {"tax system: VAT", "{Up}{Enter}"},
                       {"additional and special group", "Y0001{Enter}P0001{Enter}"},
                       {"tax account", "T0001{Enter}"},
                       {"stock account", "00001{Enter}"},
                       {"sales form and liability rate", "C2{Enter}"},
                       {"purchase form", "F"},
                       {"previous-year purchase and sales", "1000{Enter}2000{Enter}"},
                       {"confirm", "Y"}},
                      [] { kx::MAPRG1("N"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(on("G0001"));
    for (const auto& [f, v] : std::vector<std::pair<const char*, std::string>>{{"MNE", "SALES VAT 5"},
                                                                               {"GP1", "1"},
                                                                               {"TAXSYSTEM", "0"},
                                                                               {"ADLG", "Y0001"},
                                                                               {"SCH1", "P0001"},
                                                                               {"TAXHEAD", "T0001"},
                                                                               {"STKHEAD", "00001"},
                                                                               {"SALFORM", "C"},
                                                                               {"PURFORM", "F"},
                                                                               {"CA2", "T0001C 2.0000001F"},
                                                                               {"PDEBIT", "1000.00"},
                                                                               {"PCREDIT", "2000.00"}})
        EXPECT_EQ(text(f), v) << f;

    xb::assignMemvar("X_CL", Value::str("@"));
    ASSERT_TRUE(h.run({{"search: blank, a new account", "{Enter}"},
                       {"name", "excise input{Enter}"},
                       {"group", "H"},
                       {"user code", "{Enter}"},
                       {"opening balance and side", "{Enter}{Enter}"},
                       {"carry forward: No", "{Down}{Enter}"},
                       {"account type: ModVat A/c", "{Down}{Down}{Down}{Down}{Enter}"},
                       {"modvat type", "A"},
                       {"additional and special group", "{Enter}{Enter}"},
                       {"brief name", "{Enter}"},
                       {"confirm", "Y"}},
                      [] { kx::MAPRG1("N"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(on("H0008"));
    EXPECT_EQ(text("TFIN"), "1");
    EXPECT_EQ(text("GP1"), "4");
    EXPECT_EQ(text("MODV"), "A");

    xb::assignMemvar("X_CL", Value::str("N"));
    account("20001", "CAPITAL");
    ASSERT_TRUE(on("20001"));
    ASSERT_TRUE(h.run({{"name, user code, opening balance and side", "{Enter}{Enter}{Enter}{Enter}"},
                       {"additional and special group", "{Enter}{Enter}"},
                       {"share of the net profit %", "40{Enter}"},
                       {"net profit", "5000{Enter}"},
                       {"confirm", "Y"}},
                      [] { kx::MAPRG1("N", "E"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    ASSERT_TRUE(on("20001"));
    EXPECT_EQ(xb::left(xb::fieldGet("CA2").s(), 12), "     5000.00");
    EXPECT_DOUBLE_EQ(xb::fieldGet("MTR").n(), 40);
}

}  // namespace

namespace {

// A field the screens now ask that another node changes while the screen shows the account or
// party: the save writes nothing and tells the operator; read again, the save goes through and
// keeps the other node's value.
TEST_F(MasterFieldsTest, FieldsChangedAtAnotherNodeAreNotOverwritten) {
    account("G0001", "SALES");
    add("customer", {{"CCC", Value::str("H0003")}, {"CA1", Value::str("SHOP")}});
    struct Case {
        const char *code, *table, *field;
        Value value;
    } const cases[] = {
        {"G0001", "master", "ADLG", Value::str("Y0001")},       {"G0001", "master", "STKHEAD", Value::str("00001")},
        {"G0001", "master", "PDEBIT", Value::num(5, 2)},        {"G0001", "master", "TFIN", Value::str("1")},
        {"H0003", "master", "CA2", Value::str("NEAR STATION")}, {"H0003", "master", "LIMIT", Value::num(9000)},
        {"H0003", "master", "GTERM", Value::str("1")},          {"H0003", "master", "PRIT", Value::str("3")},
        {"H0003", "master", "SPLG", Value::str("W0001")},       {"H0003", "customer", "CTX", Value::str("AAPFU0939F")},
        {"H0003", "customer", "CGM", Value::str("A@B.IN")},     {"H0003", "customer", "CDL1", Value::str("TIN 9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.field);
        const bool party = c.code[0] == 'H';
        ASSERT_TRUE(on(c.code));
        kx::AccountEntry a;
        kx::PartyEntry p;
        if (party)
            p = kx::partyFromRecord();
        else
            a = kx::accountFromRecord();
        kxtest::OtherNode other([&c](const std::function<void()>&) {
            if (!at(c.table, c.code) || !xb::rLock()) ::_exit(3);
            xb::fieldPut(c.field, c.value);
            xb::dbCommit();
            xb::dbUnlock();
        });
        other.start();
        ASSERT_TRUE(other.finish());
        ASSERT_TRUE(on(c.code));
        std::string why;
        EXPECT_EQ(party ? kx::saveParty(p, &why) : kx::saveAccount(a, &why), kx::SaveResult::Changed);
        EXPECT_NE(why.find("changed at another node"), std::string::npos);
        // Read again as the screen shows it again: saved, with the other node's value kept.
        ASSERT_TRUE(on(c.code));
        if (party)
            p = kx::partyFromRecord();
        else
            a = kx::accountFromRecord();
        EXPECT_EQ(party ? kx::saveParty(p) : kx::saveAccount(a), kx::SaveResult::Saved);
        ASSERT_TRUE(at(c.table, c.code));
        EXPECT_TRUE(kx::sameValue(xb::fieldGet(c.field), c.value) ||
                    (c.value.isStr() && xb::rtrim(xb::fieldGet(c.field).s()) == c.value.s()));
    }
}

}  // namespace

namespace {

// The packed CA2 an account's save writes, by kind: what bills and ledgers read from it.
TEST_F(MasterFieldsTest, PackedCa2OfEachKind) {
    struct Case {
        const char *code, *stored, *taxSystem, *taxAccount, *stock, *salesForm, *purchaseForm;
        double liability, netProfit;
        const char* packed;
    } const cases[] = {
        {"G0001", "", "0", "T0001", "00001", "C", "F", 2, 0, "T0001C 2.0000001F"},
        {"G0001", "", "0", "T0001", "", "0", "0", 2, 0, "T00010          0"},
        {"G0002", "T0002", "1", "", "00001", "C", "F", 0, 0, "T00020     000010"},  // kept for old bills
        {"G0003", "", "1", "", "", "0", "0", 0, 0, "TZ0010          0"},
        {"20001", "", "", "", "", "0", "0", 0, 1234.5, "     1234.50"},
        {"H0001", "NEAR STATION", "", "", "", "0", "0", 0, 0, "NEAR STATION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.packed);
        kx::AccountEntry a;
        a.code = c.code;
        a.ca2 = c.stored;
        a.taxSystem = c.taxSystem;
        a.taxAccount = c.taxAccount;
        a.stockAccount = c.stock;
        a.salesForm = c.salesForm;
        a.purchaseForm = c.purchaseForm;
        a.liability = c.liability;
        a.netProfit = c.netProfit;
        EXPECT_EQ(kx::packedCa2(a), c.packed);
    }
}

}  // namespace

namespace {

// Two nodes add the same subject to a party at once: it is kept once.
TEST_F(MasterFieldsTest, SubjectAddedByAnotherNodeMeanwhileIsKeptOnce) {
    account("H0001", "RAM");
    kxtest::OtherNode other([](const std::function<void()>&) {
        xb::dbSelectArea("area");
        if (!xb::fLock()) ::_exit(3);
        xb::dbAppend();
        xb::fieldPut("ACE", Value::str("H0001"));
        xb::fieldPut("ANE", Value::str("C0001"));
        xb::dbCommit();
        xb::dbUnlock();
    });
    // The other node adds it while this one has the subject typed, before its Enter is taken.
    kxtest::HookAtKey hook(rec, 5, [&] {
        other.start();
        other.finish();
    });
    ASSERT_TRUE(h.run("C0001{Enter}{Enter}", [] { kx::OTHR3("H0001"); })) << h.dump();
    ASSERT_TRUE(hook.done());
    ASSERT_TRUE(other.finish());
    xb::dbSelectArea("area");
    int rows = 0;
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        rows += !xb::deleted() && text("ACE") == "H0001" && text("ANE") == "C0001";
    }
    EXPECT_EQ(rows, 1);
}

}  // namespace

namespace {

// A GSTIN taken away takes its effective date with it.
TEST_F(MasterFieldsTest, GstinClearedClearsItsDate) {
    xb::assignMemvar("MVL", Value::str("A"));
    account("H0001", "RAM");
    put("H0001", "DIST", Value::str("M"));
    put("H0001", "PVAT", Value::str("2"));  // unregistered: the GSTIN may be blank
    put("H0001", "GSTNDT", Value::str("20170701"));
    add("customer", {{"CCC", Value::str("H0001")}, {"CDL", Value::str("27AAPFU0939F1ZV")}});
    std::string toGstin, rest;
    for (int i = 0; i < 23; ++i) toGstin += "{Enter}";
    for (int i = 0; i < 24; ++i) rest += "{Enter}";  // the blank dealer type opens its list
    ASSERT_TRUE(on("H0001"));
    ASSERT_TRUE(h.run({{"user code .. bank as stored", toGstin},
                       {"GSTIN taken away", "{Ctrl-Y}{Enter}"},
                       {"credit limit .. bill reference as stored", rest},
                       {"confirm", "Y"}},
                      [] { kx::MCPRG1("N", "E"); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(shownAnywhere("GSTIN from"));
    ASSERT_TRUE(on("H0001"));
    EXPECT_EQ(text("GSTNDT"), "");
    ASSERT_TRUE(at("CUSTOMER", "H0001"));
    EXPECT_EQ(text("CDL"), "");
}

}  // namespace
