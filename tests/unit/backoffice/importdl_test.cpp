// The party details import: the rows from the start row written into the accounts their CSV or
// user code names, an empty cell leaving its field, the dealer type mapped, a GSTIN kept (cut to
// 16) only when its first 15 characters make one, unknown codes listed, and the refusals that
// leave every table as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/importdl.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

// The fields the import writes, of one account.
struct ImportDlFields {
    std::string cpe, cdl, cgm, pvat, pan;
    bool operator==(const ImportDlFields&) const = default;
};
std::ostream& operator<<(std::ostream& o, const ImportDlFields& f) {
    return o << "{" << f.cpe << "|" << f.cdl << "|" << f.cgm << "|" << f.pvat << "|" << f.pan << "}";
}

class PartyImport : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        open("master");
        open("customer");
        // Known values to see what the import changes.
        for (const char* code : {"S0001", "C0001", "A0001"})
            set(code, {"OLD PHONE", "OLD GSTIN", "old@mail.in", "5", "OLDPAN"});
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str("C0001"), 0));
        kx::RECLOCK();
        xb::fieldPut("CUCODE", Value::str("GANESH1"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static void put(const char* table, const std::string& code,
                    const std::vector<std::pair<const char*, std::string>>& f) {
        xb::dbSelectArea(table);
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) {
            kx::ADDREC();
            xb::fieldPut(std::string(table) == "master" ? "MCE" : "CCC", Value::str(code));
        } else {
            kx::RECLOCK();
        }
        for (const auto& [name, v] : f) xb::fieldPut(name, Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static void set(const std::string& code, const ImportDlFields& f) {
        put("master", code, {{"PVAT", f.pvat}, {"PAN", f.pan}});
        put("customer", code, {{"CPE", f.cpe}, {"CDL", f.cdl}, {"CGM", f.cgm}, {"CTX", "OLD CTX"}});
    }
    static ImportDlFields fields(const std::string& code) {
        ImportDlFields f;
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(code), 0)) {
            f.pvat = kx::ftextTrim("PVAT");
            f.pan = kx::ftextTrim("PAN");
        }
        xb::dbSelectArea("customer");
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(code), 0)) {
            f.cpe = kx::ftextTrim("CPE");
            f.cdl = kx::ftextTrim("CDL");
            f.cgm = kx::ftextTrim("CGM");
        }
        return f;
    }
    // Writes the lines as the file C:\PARTY.CSV; its DOS name.
    std::string write(const std::vector<std::string>& lines) const {
        std::ofstream out(root / "party.csv", std::ios::binary);
        for (const std::string& l : lines) out << l << "\r\n";
        return "C:\\PARTY.CSV";
    }
    // The request of the file with the columns: CSV code 1, phones 2, GSTIN 3, e-mail 4, dealer
    // type 5, PAN 6.
    kx::PartyImportRequest request(const std::string& file) const {
        kx::PartyImportRequest r;
        r.file = file;
        r.csvCode = 1;
        r.phones = 2;
        r.gstin = 3;
        r.email = 4;
        r.dealerType = 5;
        r.pan = 6;
        return r;
    }
};

// From the fourth row under three header lines; each cell as the table says.
TEST_F(PartyImport, RowsFromTheStartRowIntoTheAccountsTheyName) {
    const std::string file = write({
        "PARTY DETAILS",
        "AS ON 01/04",
        "CODE,PHONES,GSTIN,EMAIL,TYPE,PAN",
        // S0001: every cell; the phones keep their quoted comma; a valid GSTIN with more after it.
        "A083048001,\"98200 11111, 98200 22222\",27aapfs1234a1z5xyz,shree@mail.in,Regular,AAPFS1234A",
        // C0001: empty cells leave their fields; an invalid GSTIN is not written; "N..." is "0".
        "A067048001,,27AAPF,,Non-registered,",
        // A0001: an empty dealer type leaves it.
        "A065048001,022 2222,,a@b.in,,",
        // Unknown code and a blank one.
        "A090090999,1,,,,",
        ",1,,,,",
    });
    const kx::PartyImportResult r = kx::importPartyDetails(request(file));
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.unknown, std::vector<std::string>{"A090090999"});
    struct Case {
        const char* code;
        ImportDlFields want;
    };
    const Case cases[] = {
        {"S0001", {"98200 11111, 98200 22222", "27AAPFS1234A1Z5X", "shree@mail.in", "1", "AAPFS1234A"}},
        {"C0001", {"OLD PHONE", "OLD GSTIN", "old@mail.in", "0", "OLDPAN"}},
        {"A0001", {"022 2222", "OLD GSTIN", "a@b.in", "5", "OLDPAN"}},
    };
    for (const Case& c : cases) EXPECT_EQ(fields(c.code), c.want) << c.code;
    // The e-mail is the mail's field, CGM: CTX (printed as the PAN on bills) keeps what it held.
    xb::dbSelectArea("customer");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
    EXPECT_EQ(kx::ftextTrim("CTX"), "OLD CTX");
}

// A line whose e-mail the party screen refuses ("|", a line end, no dot after "@"), whose value is
// wider than its field, or which holds a character the tables' code page lacks is refused whole
// and named; the file is read as UTF-8, stored in the code page.
TEST_F(PartyImport, LinesWithValuesRefusedAreWrittenNowhere) {
    const std::string file = write({
        "A083048001,NEW PHONE,,\"e@v.il|C:\\KX\\SYSMAIN.DBF\",,",
        "A067048001,NEW PHONE,,\"a@b.in\nbcc@evil.in\",,",
        "A065048001,NEW PHONE,,someone@nodot,,",
        "A083048001,NEW PHONE,,a.very.long.address@example.com,,",
        "A083048001,\xE2\x82\xAC 5,,,,",
        "A067048001,CAF\xC3\x89 PHONE,,,,",
    });
    kx::PartyImportRequest r = request(file);
    r.startRow = 1;
    const kx::PartyImportResult done = kx::importPartyDetails(r);
    ASSERT_EQ(done.refusal, "");
    EXPECT_EQ(done.updated, 1);
    const std::vector<size_t> refusedLines = {1, 2, 3, 4, 5};
    ASSERT_EQ(done.refused.size(), refusedLines.size());
    for (size_t i = 0; i < refusedLines.size(); ++i) EXPECT_EQ(done.refused[i].first, refusedLines[i]);
    EXPECT_EQ(done.refused[2].second, "Invalid e-mail address: A0001");
    EXPECT_EQ(done.refused[3].second, "E-mail address longer than 25 characters: S0001");
    EXPECT_EQ(fields("S0001").cpe, "OLD PHONE");
    EXPECT_EQ(fields("S0001").cgm, "old@mail.in");
    EXPECT_EQ(fields("A0001").cgm, "old@mail.in");
    EXPECT_EQ(fields("C0001").cpe, "CAF\x90 PHONE");
}

// The user-code column names the account whose user code it is (a byte-order mark before the first
// line is no part of its code).
TEST_F(PartyImport, ByUserCode) {
    kx::PartyImportRequest r = request(write({"\xEF\xBB\xBFGANESH1,044 1234,,,,", "NOBODY,1,,,,"}));
    r.csvCode = 0;
    r.userCode = 1;
    r.startRow = 1;
    const kx::PartyImportResult done = kx::importPartyDetails(r);
    ASSERT_EQ(done.refusal, "");
    EXPECT_EQ(done.updated, 1);
    EXPECT_EQ(done.unknown, std::vector<std::string>{"NOBODY"});
    EXPECT_EQ(fields("C0001").cpe, "044 1234");
}

// Both code columns, none, or a missing file: refused with nothing written.
TEST_F(PartyImport, RefusalsLeaveTheAccounts) {
    const std::string file = write({"A083048001,NEW PHONE,,,,"});
    struct Case {
        int csv, user;
        std::string file, refusal;
    };
    const Case cases[] = {
        {1, 2, file, "Only one dealer code field need to be defined"},
        {0, 0, file, "Atleast one dealer code field need to be defined"},
        {1, 0, "C:\\NONE.CSV", "File C:\\NONE.CSV not found "},
    };
    for (const Case& c : cases) {
        kx::PartyImportRequest r = request(c.file);
        r.csvCode = c.csv;
        r.userCode = c.user;
        r.startRow = 1;
        EXPECT_EQ(kx::importPartyDetails(r).refusal, c.refusal);
        EXPECT_EQ(fields("S0001").cpe, "OLD PHONE");
    }
}

}  // namespace
