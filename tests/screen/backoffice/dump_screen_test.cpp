// The export of accounts and the party details import driven by key scripts: the dump written to
// the folder and lot asked (the folder made), an existing dump replaced only after Y, a lot name
// with other than capitals, digits and "_" refused; the import's columns asked and its refusals
// leaving the accounts.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/dump.h"
#include "backoffice/importdl.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/selection.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class ExportScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"master", "customer", "area", "area1", "product"}) open(t);
        kx::registerBackofficeProcs();
    }
    // The "D" records of the dump by table (first rows only).
    static int exportedRecords(const std::string& dosFile, const std::string& table) {
        int n = 0;
        const int caller = xb::currentArea();
        if (!xb::dbUseArea(true, dosFile, "DUMPSEEN", 1, true)) return -1;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext("RECTYPE") == "D" && kx::ftextTrim("FNAME") == table && kx::ftext("SEQ") == "001") ++n;
        xb::dbCloseArea();
        xb::dbSelectArea(caller);
        return n;
    }
    // The codes (first field of the record text) of the "D" records of the dump for table.
    static std::vector<std::string> exportedCodes(const std::string& dosFile, const std::string& table) {
        std::vector<std::string> codes;
        const int caller = xb::currentArea();
        if (!xb::dbUseArea(true, dosFile, "DUMPSEEN", 1, true)) return codes;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext("RECTYPE") == "D" && kx::ftextTrim("FNAME") == table && kx::ftext("SEQ") == "001") {
                const std::string text = kx::ftext("DUMP");
                codes.push_back(text.substr(0, text.find('~')));
            }
        xb::dbCloseArea();
        xb::dbSelectArea(caller);
        return codes;
    }
    // The phones of an account.
    static std::string phonesOf(const std::string& code) {
        xb::dbSelectArea("customer");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(code), 0) ? kx::ftextTrim("CPE") : std::string();
    }
};

TEST_F(ExportScreens, AccountsToADumpReplacedOnlyAfterY) {
    ASSERT_FALSE(std::filesystem::exists(root / "exp"));
    int accounts = 0;
    {
        xb::dbSelectArea("master");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++accounts;
    }
    kxtest::ScreenHarness h;
    bool ran = h.run({{"starting letters: none", "{Enter}"},
                      {"folder", "{Ctrl-Y}C:\\EXP{Enter}"},
                      {"lot", "{Ctrl-Y}N1{Enter}"},
                      {"confirm entries", "{Enter}"},
                      {"the accounts: all", "A"},
                      {"exported", " "}},
                     [] { kx::EXMAST(); });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(std::filesystem::exists(root / "exp" / "n1.dbf")) << h.dump();
    EXPECT_EQ(exportedRecords("C:\\EXP\\N1.DBF", "MASTER"), accounts);

    // Again to the same lot (the folder and lot proposed from last time): N keeps the old dump and
    // asks the lot again; "A-1" is refused; Y replaces it with the one account marked.
    kxtest::ScreenHarness h2;
    ran = h2.run({{"starting letters", "{Enter}"},
                  {"folder: last one", "{Enter}"},
                  {"lot: last one", "{Enter}"},
                  {"exists: keep it", "N"},
                  {"lot again: a bad name", "{Ctrl-Y}A-1{Enter}"},
                  {"refused", " "},
                  {"lot again", "{Ctrl-Y}N1{Enter}"},
                  {"exists: overwrite", "Y"},
                  {"confirm entries", "{Enter}"},
                  {"the accounts: the first marked", "{Enter}G"},
                  {"exported", " "}},
                 [] { kx::EXMAST(); });
    ASSERT_TRUE(ran) << h2.stoppedAt() << h2.dump();
    EXPECT_EQ(h2.keysLeft(), 0u) << h2.stoppedAt();
    EXPECT_EQ(exportedRecords("C:\\EXP\\N1.DBF", "MASTER"), 1);
}

TEST_F(ExportScreens, PartyDetailsImport) {
    std::ofstream(root / "party.csv", std::ios::binary) << "A083048001,022 4444\r\n";
    const std::vector<kxtest::Answer> head = {
        {"file", "{Ctrl-Y}C:\\PARTY.CSV{Enter}"},
        {"start row", "{Ctrl-Y}1{Enter}"},
    };
    auto script = [&](const std::string& userCodeColumn, const std::string& last) {
        std::vector<kxtest::Answer> s = head;
        s.push_back({"CSV code column", "{Ctrl-Y}1{Enter}"});
        s.push_back({"user code column", "{Ctrl-Y}" + userCodeColumn + "{Enter}"});
        s.push_back({"phones column", "{Ctrl-Y}2{Enter}"});
        for (const char* c : {"GSTIN", "e-mail", "dealer type", "PAN"})
            s.push_back({std::string(c) + ": none", "{Enter}"});
        s.push_back({"confirm", "{Enter}"});
        s.push_back({"the end", last});
        return s;
    };
    // Both code columns: refused, nothing written.
    kxtest::ScreenHarness h;
    bool ran = h.run(script("1", " "), [] { kx::IMPORTDL(); });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(phonesOf("S0001"), "022 4444");
    // The CSV code alone: the account's phones written.
    kxtest::ScreenHarness h2;
    ran = h2.run(script("0", " "), [] { kx::IMPORTDL(); });
    ASSERT_TRUE(ran) << h2.stoppedAt() << h2.dump();
    EXPECT_EQ(h2.keysLeft(), 0u) << h2.stoppedAt();
    EXPECT_EQ(phonesOf("S0001"), "022 4444");
}

// Others > "M.Export orders": the customer orders from the year's start, all picked, exported with
// their lines; an entry dated before the start is not listed.
TEST_F(ExportScreens, CustomerOrdersFromADate) {
    open("order");
    // Two lines of an entry on the year's first day, one of an entry the day before.
    const int32_t first = kx::rs::DATE1.value().j();
    const struct {
        const char *entry, *line;
        int32_t day;
    } rows[] = {{"a0000007", "001", first}, {"a0000007", "002", first}, {"a0000006", "001", first - 1}};
    for (const auto& r : rows) {
        xb::dbSelectArea("order");
        kx::ADDREC();
        const std::pair<const char*, std::string> f[] = {
            {"OEN", r.entry}, {"OREC1", r.line}, {"OOD", xb::dateToDtos(r.day)},
            {"VTYPE", "A"},   {"OBC", "S0001"},  {"OPC", "00003"}};
        for (const auto& [name, v] : f) xb::fieldPut(name, Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    kxtest::ScreenHarness h;
    const bool ran = h.run({{"kind: D=Customer orders.", "{Down 3}{Enter}"},
                            {"starting date: the year's first day", "{Enter}"},
                            {"folder", "{Ctrl-Y}C:\\EXP{Enter}"},
                            {"lot", "{Ctrl-Y}ORD_1{Enter}"},
                            {"confirm entries", "{Enter}"},
                            {"the orders: all", "A"},
                            {"exported", " "}},
                           [] { kx::EXORDER(); });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(exportedRecords("C:\\EXP\\ORD_1.DBF", "ORDER"), 2) << h.dump();
}

// Products > "F.Export items": the starting letters open the item list at the first name that
// begins with them, so the first item marked there is the one exported.
TEST_F(ExportScreens, ItemListOpensAtTheStartingLetters) {
    kxtest::ScreenHarness h;
    const bool ran = h.run({{"starting letters", "{Ctrl-Y}OPT{Enter}"},
                            {"folder", "{Ctrl-Y}C:\\EXP{Enter}"},
                            {"lot", "{Ctrl-Y}ITEMS{Enter}"},
                            {"confirm entries", "{Enter}"},
                            {"the items: the first marked", "{Enter}G"},
                            {"exported", " "}},
                           [] { kx::EXPROD(); });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(exportedCodes("C:\\EXP\\ITEMS.DBF", "PRODUCT"), std::vector<std::string>{"00004"}) << h.dump();
}

// Others > "M.Export orders" under a kept order selection (the parties chosen in the selection
// memory): only the entries that pass it are listed and exported.
TEST_F(ExportScreens, OrdersPassTheKeptSelection) {
    open("order");
    const int32_t first = kx::rs::DATE1.value().j();
    const struct { const char *entry, *party; } rows[] = {{"a0000011", "S0001"}, {"a0000012", "S0002"}};
    for (const auto& r : rows) {
        xb::dbSelectArea("order");
        kx::ADDREC();
        const std::pair<const char*, std::string> f[] = {
            {"OEN", r.entry}, {"OREC1", "001"}, {"OOD", xb::dateToDtos(first)},
            {"VTYPE", "A"},   {"OBC", r.party}, {"OPC", "00003"}};
        for (const auto& [name, v] : f) xb::fieldPut(name, Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    kx::VR00();
    xb::assignMemvar("CS_1", Value::str("S0002"));
    kxtest::ScreenHarness h;
    const bool ran = h.run({{"kind: D=Customer orders.", "{Down 3}{Enter}"},
                            {"starting date: the year's first day", "{Enter}"},
                            {"folder", "{Ctrl-Y}C:\\EXP{Enter}"},
                            {"lot", "{Ctrl-Y}ORD_2{Enter}"},
                            {"confirm entries", "{Enter}"},
                            {"the orders: all", "A"},
                            {"exported", " "}},
                           [] { kx::EXORDER(); });
    kx::VR00();
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(exportedCodes("C:\\EXP\\ORD_2.DBF", "ORDER"), std::vector<std::string>{"a0000012"}) << h.dump();
}

// Bad input to the party import: a mask without a folder is refused and the name asked again; Esc
// at any later field ends with no account changed.
TEST_F(ExportScreens, PartyImportBadInputChangesNothing) {
    std::ofstream(root / "party.csv", std::ios::binary) << "A083048001,022 4444\r\n";
    const std::string before = phonesOf("S0001");
    for (int escAt = 0; escAt < 4; ++escAt) {
        std::vector<kxtest::Answer> s = {{"file: a mask without a folder", "{Ctrl-Y}*.CSV{Enter}"},
                                         {"refused: Invalid folder name of extension", " "},
                                         {"file again", "{Ctrl-Y}C:\\PARTY.CSV{Enter}"},
                                         {"start row", "{Ctrl-Y}1{Enter}"},
                                         {"CSV code column", "{Ctrl-Y}1{Enter}"},
                                         {"user code column", "{Enter}"},
                                         {"phones column", "{Ctrl-Y}2{Enter}"}};
        s.resize(size_t(3 + escAt));
        s.push_back({"Esc", "{Esc}"});
        // Esc goes back one field; the form ends after Esc on the first.
        for (int back = 0; back <= escAt; ++back) s.push_back({"Esc again", "{Esc}"});
        kxtest::ScreenHarness h;
        const bool ran = h.run(s, [] { kx::IMPORTDL(); });
        ASSERT_TRUE(ran) << escAt << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << escAt << h.stoppedAt();
        EXPECT_EQ(phonesOf("S0001"), before) << escAt;
    }
}

}  // namespace
