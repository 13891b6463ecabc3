// Bad input on every master: each refusal shows its message, and every table the masters write is
// as it was afterwards (nothing is written before the confirming answer), Esc on a question too.
#include <string>
#include <vector>

#include "core/procs.h"
#include "masters/accounts.h"
#include "masters/items.h"
#include "masters/party.h"
#include "masters/procs.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// The tables whose snapshot each case compares. cash2, stock2 and order are made in the
// constructor too, but tables() does not read them.
const char* const kTables[] = {"master", "customer", "product", "prodn", "sysfirm", "area", "area1", "cstock"};

class BadInputTest : public kxtest::UiTest {
protected:
    // Registers the picker, tax and master procs, makes every table in the data folder, then seeds
    // the rows that the lookups in the cases compare against. These are a state, two groups,
    // account H0001 with its customer row, item 00001 SUGAR, one area row, one bank and one size
    // group.
    BadInputTest() {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kTaxProcs);
        kx::registerMastersProcs();
        useDataFolder();
        for (const char* t : kTables) makeTable(t);
        for (const char* t : {"cash2", "stock2", "order"}) makeTable(t);
        // sysfirm rows are told apart by VN: the state row xM, then the two GROUP rows gH and gE,
        // both with CH1 of 2.
        add("sysfirm", {{"VN", Value::str("xM")}, {"VV", Value::str("MAHARASHTRA")}, {"CHB", Value::str("27")}});
        for (const char* g : {"gH", "gE"})
            add("sysfirm", {{"VN", Value::str(g)}, {"VV", Value::str("GROUP")}, {"CH1", Value::str("2")}});
        // H0001 is the account that the "changed name" account case renames and that the item case
        // offers as a sales head, where it must be refused.
        add("master", {{"MCE", Value::str("H0001")}, {"MNE", Value::str("RAM TRADERS")}, {"MOB", Value::num(100, 2)}});
        add("customer", {{"CCC", Value::str("H0001")}, {"CA1", Value::str("SHOP 1")}});
        add("product", {{"IIC", Value::str("00001")}, {"IIN", Value::str("SUGAR")}});
        // %0001 is the code that "item: Esc on the second screen" answers at the HSN question.
        // %0009, which is absent, is what the unknown-HSN case expects to be refused.
        add("area", {{"ACE", Value::str("%0001")}, {"ANE", Value::str("1701")}});
        add("area1", {{"ACE", Value::str("O0001")}, {"ANE", Value::str("STATE BANK")}});
        // The IAMT of 3 is what the size-group case exceeds: it answers L00014, this group's code
        // followed by position 4.
        add("area1", {{"ACE", Value::str("L0001")}, {"ANE", Value::str("SHIRT SIZES")}, {"IAMT", Value::num(3, 2)}});
    }
    // Selects the work area first, because addRow writes to whichever area is current.
    void add(const char* table, const std::vector<std::pair<std::string, Value>>& values) {
        xb::dbSelectArea(std::string_view(table));
        addRow(values);
    }
    // Every record of every table the masters write, deleted flag and fields as stored.
    static std::string tables() {
        // Builds one string for all tables, so a single EXPECT_EQ against the earlier snapshot
        // catches any added, deleted or changed record in any listed table.
        std::string out;
        for (const char* t : kTables) {
            xb::dbSelectArea(std::string_view(t));
            // The header line holds the table name and record count, e.g. "master:1", so an
            // appended record changes the text even if its fields are blank.
            out += std::string(t) + ":" + std::to_string(xb::lastRec()) + "\n";
            // Walks by record number from 1 to lastRec, so deleted records are listed as well,
            // marked '*'.
            for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
                xb::dbGoTo(r);
                out += xb::deleted() ? "*" : " ";
                for (int i = 1; i <= xb::fieldCount(); ++i) {
                    const Value v = xb::fieldGet(i);
                    // Strings go in as stored, numbers through std::to_string, and any other type
                    // as an empty string. Each field ends with '|' so that adjacent fields cannot
                    // run together.
                    out += (v.isStr() ? v.s() : v.isNum() ? std::to_string(v.n()) : std::string()) + "|";
                }
                out += "\n";
            }
        }
        return out;
    }
    // Looks only at screen rows 20 to 24 of the shots recorded since the last clear, where the
    // refusals are expected. The same text elsewhere on the screen does not count.
    bool shown(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 20; r < 25; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
};

// Runs every case in turn against one snapshot taken before the first case. Each case must
// therefore leave the tables unchanged for the later cases to compare fairly.
TEST_F(BadInputTest, EveryRefusalLeavesEveryTableAsItWas) {
    // A new party up to its PAN, its e-mail and its GSTIN (the area and bank lists are open, so
    // their fields are asked): addresses, creation date, address 4, rate factor, group, price
    // list, area, state, item discount, brief address, route serial, phone, billing term.
    const std::string partyToPan =
        "{Enter}{Enter}{Enter}ram and co{Enter}{Enter}{Enter}SHOP 2{Enter}{Enter}{Enter}"
        "{Enter}{Enter}{Enter}H{Enter}{Enter}M{Enter}{Enter}{Enter}{Enter}{Enter}";
    // One more Enter passes the PAN, which leaves the next question as the e-mail.
    const std::string partyToEmail = partyToPan + "{Enter}";
    // PAN, e-mail, contact person, bank.
    const std::string partyToGstin = partyToEmail + "{Enter}{Enter}{Enter}";
    // A new item up to its HSN code.
    std::string itemToHsn = "{Enter}{Enter}Tea{Enter}";
    // 39 Enters after the name "Tea" bring a new item to its HSN question. The trailing comment
    // lists what those answers cover.
    for (int i = 0; i < 39; ++i)
        itemToHsn += "{Enter}";  // descriptions, types, GST screen, units and prices, groups, VAT group
    std::string itemToCost = "{Enter}{Enter}Tea{Enter}";
    for (int i = 0; i < 18; ++i) itemToCost += "{Enter}";  // descriptions, GST screen, unit to decimals
    std::string itemToGst = "{Enter}{Enter}Tea{Enter}";
    for (int i = 0; i < 8; ++i) itemToGst += "{Enter}";  // descriptions, creation date, location and type
    std::string itemToReorder = "{Enter}{Enter}Tea{Enter}";
    for (int i = 0; i < 16; ++i) itemToReorder += "{Enter}";  // descriptions, GST screen, first unit
    // A new item up to its size group (descriptions, types, GST screen, units and prices, groups 0
    // to 2 and the bulk unit, the stock group).
    std::string itemToSizeGroup = "{Enter}{Enter}Tea{Enter}";
    for (int i = 0; i < 37; ++i) itemToSizeGroup += "{Enter}";
    // Item 00001 renamed and every other answer kept, up to the confirmation.
    std::string itemChanged = "00001{Enter}{Ctrl-Y}BROWN SUGAR{Enter}";
    // 60 Enters accept every remaining answer of item 00001 after the new name, and more than that
    // would be left unconsumed and fail keysLeft.
    for (int i = 0; i < 60; ++i) itemChanged += "{Enter}";
    // One row of the table: a label for failure output, the keys fed to the harness, the message
    // expected on rows 20 to 24, and the master program to run.
    struct Case {
        const char* what;
        std::string keys;
        const char* message;  // "" for Esc without a message
        // Captureless lambdas convert to this plain function pointer. Each case calls MAPRG1("Y"),
        // MCPRG1("Y") or AIPRG1().
        void (*run)();
    } cases[] = {
        {"account: empty name", "{Enter}{Enter}x{Esc}{Esc}", "Invalid name:", [] { kx::MAPRG1("Y"); }},
        {"account: group 1", "{Enter}new head{Enter}1x{Esc}{Esc}", "Invalid Group name", [] { kx::MAPRG1("Y"); }},
        {"account: unknown code", "Q0077{Enter}n{Esc}", "code Q0077 does not exist,press  <Y> to creat new",
         [] { kx::MAPRG1("Y"); }},
        {"account: Esc on the opening balance", "{Enter}new head{Enter}H{Enter}{Esc}{Esc}", "",
         [] { kx::MAPRG1("Y"); }},
        {"account: changed name, Esc at the confirmation", "H0001{Enter}{Ctrl-Y}RAM AND CO{Enter}{Enter}{Esc}{Esc}", "",
         [] { kx::MAPRG1("Y"); }},
        {"party: empty name", "{Enter}{Enter}{Enter}{Enter}x{Esc}{Esc}", "Invalid name", [] { kx::MCPRG1("Y"); }},
        {"party: wrong GSTIN", partyToGstin + "27AAPFU0939F1ZWx{Esc}Y{Esc}", "Invalid GSTIN check digit",
         [] { kx::MCPRG1("Y"); }},
        {"party: unknown search letters", "ZZZ{Enter}x{Esc}", "Such cusomer/vendor/distributor does not exist",
         [] { kx::MCPRG1("Y"); }},
        {"item: empty name", "{Enter}{Enter}{Enter}x{Esc}{Esc}", "Enter searching name of product upto 50 letters",
         [] { kx::AIPRG1(); }},
        {"item: negative cost price", itemToCost + "-5{Enter}x{Esc}Y{Esc}", "Invalid price", [] { kx::AIPRG1(); }},
        {"item: unknown HSN", itemToHsn + "%0009{Enter}x{Esc}Y{Esc}", "Such hsncode does not exist",
         [] { kx::AIPRG1(); }},
        {"item: unknown code", "00077x{Esc}", "Such Item does not exist", [] { kx::AIPRG1(); }},
        {"item: unknown location",
         "{Enter}{Enter}Tea{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}ZZ{Enter}x{Esc}Y{Esc}",
         "Such location does not exists", [] { kx::AIPRG1(); }},
        {"item: name of another item declined", "{Enter}{Enter}SUGAR{Enter}n{Esc}{Esc}",
         "Duplicate item name:Press <Y> to accept any-way", [] { kx::AIPRG1(); }},
        {"item: unknown goods head on the GST screen", itemToGst + "{Enter}{Enter}G0009x{Esc}Y{Esc}",
         "Such account not exists", [] { kx::AIPRG1(); }},
        {"item: a party's account as the sales head", itemToGst + "{Enter}{Enter}H0001x{Esc}Y{Esc}",
         "Only goods heads of sales are permissible", [] { kx::AIPRG1(); }},
        {"item: Esc on the GST screen", itemToGst + "{Enter}{Esc}Y{Esc}", "", [] { kx::AIPRG1(); }},
        {"item: negative re-order level", itemToReorder + "-1{Enter}x{Esc}Y{Esc}", "Invalid re-order level",
         [] { kx::AIPRG1(); }},
        {"item: cost decimals above 4", itemToReorder + "{Enter}9x{Esc}Y{Esc}", "Invalid decimal no.",
         [] { kx::AIPRG1(); }},
        {"item: position beyond the sizes of its size group", itemToSizeGroup + "L00014{Enter}x{Esc}Y{Esc}",
         "Invalid position no.", [] { kx::AIPRG1(); }},
        {"item: Esc on the second screen", itemToHsn + "%0001{Esc}Y{Esc}", "", [] { kx::AIPRG1(); }},
        {"item: changed name, Esc at the confirmation", itemChanged + "{Esc}Y{Esc}", "", [] { kx::AIPRG1(); }},
        {"party: TCS head outside the TCS group",
         partyToGstin + ".{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}H0001{Enter}x{Esc}{Esc}Y{Esc}",
         "Select tax heads of  TCS group only", [] { kx::MCPRG1("Y"); }},
        {"party: Esc on the second screen",
         partyToGstin + ".{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}Y{Esc}", "",
         [] { kx::MCPRG1("Y"); }},
        {"party: PAN of another form", partyToPan + "ABCDE12345{Enter}x{Esc}Y{Esc}",
         "Invalid PAN: five letters, four digits and a letter", [] { kx::MCPRG1("Y"); }},
        {"party: PAN that does not agree with the GSTIN",
         partyToPan + "AAPFU0939G{Enter}{Enter}{Enter}{Enter}27AAPFU0939F1ZVx{Esc}Y{Esc}",
         "PAN does not agree with the GSTIN", [] { kx::MCPRG1("Y"); }},
        {"party: e-mail without a dot after the @", partyToEmail + "ram@shop{Enter}x{Esc}Y{Esc}",
         "Invalid e-mail address", [] { kx::MCPRG1("Y"); }},
        {"party: Esc on the credit limit", partyToGstin + ".{Enter}{Esc}Y{Esc}", "", [] { kx::MCPRG1("Y"); }},
        {"party: Esc on the later questions of the second screen",
         partyToGstin + ".{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                        "{Enter}{Enter}{Esc}{Esc}Y{Esc}",
         "", [] { kx::MCPRG1("Y"); }},
        {"account: Esc on the additional group", "{Enter}new head{Enter}H{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}", "",
         [] { kx::MAPRG1("Y"); }},
    };
    // Taken once, before any case runs. A case that writes a record fails itself and every case
    // after it.
    const std::string before = tables();
    for (const Case& c : cases) {
        // Cleared so that shown() sees only this case's screens, not a message left over from an
        // earlier case.
        rec.shots.clear();
        // ASSERT stops the whole test at the first case the harness cannot finish, printing the
        // case label and the harness dump.
        ASSERT_TRUE(h.run(c.keys, c.run)) << c.what << "\n" << h.dump();
        // Zero keys left means the program read every key, so it stopped where the case's closing
        // Esc keys say and not earlier.
        EXPECT_EQ(h.keysLeft(), 0u) << c.what;
        // An empty message marks the Esc-only cases, which are checked only by the table
        // comparison below.
        if (*c.message) {
            EXPECT_TRUE(shown(c.message)) << c.what;
        }
        EXPECT_EQ(tables(), before) << c.what;
    }
}

}  // namespace
