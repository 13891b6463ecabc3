// The print engine of the reports program on small formats of the demo firm: the format's row,
// lines and cached variables written by the test, the report bodies stand-ins that note what
// they found and print one word, the output a print file read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/format.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

// Reads a file back whole as bytes, so the checks compare exact contents with their line ends: a
// shown file ends "BODY\r\n", while the unshown voucher print is "BODY" alone.
std::string readAll(const fs::path& p) { return kxtest::readBytes(p); }

// What the body found when the engine called it.
struct Seen {
    // Raised once for each engine call of a body; the tests expect exactly one call per report
    // run.
    int calls = 0;
    // Starts at -1, so a run that never reached the body cannot pass the checks for PG 1 and R 0.
    double pg = -1, r = -1, mfbr = -1;
    std::string pcontrol;
    bool lmargin = false;
    // Sizes of the arrays W_F, W_E, W_H, W_D, W_C and W_B in that order, so index 2 is W_H and
    // index 3 is W_D; 99 marks a variable that is not an array.
    size_t lists[6] = {};
    std::string vars;  // "name=value;" of the variables the case asks about
};
// Global because a registered body is a plain function taking only its arguments; SetUp and each
// case reset it to Seen{}.
Seen seen;
// Names whose values fakeBody appends to seen.vars, in this order; SetUp clears it.
std::vector<std::string> watched;

// Looks a memory variable up by name and gives an empty Value when there is none, so the callers
// can test its kind without checking for null.
Value text(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v ? *v : Value();
}

// Registered under several body codes. It records the engine's variables as the body sees them,
// then prints one word so the run leaves bytes for the tests to compare.
Value fakeBody(xb::Args&) {
    ++seen.calls;
    seen.pg = text("PG").n();
    seen.r = text("R").n();
    seen.mfbr = text("MFBR").n();
    seen.pcontrol = rs::PCONTROL.text();
    // True only when LMARGIN exists as a logical and holds true; a missing or non-logical LMARGIN
    // reads false.
    seen.lmargin = text("LMARGIN").isLogic() && text("LMARGIN").l();
    const char* letters = "FEHDCB";
    for (int i = 0; i < 6; ++i) {
        // Builds the names W_F to W_B from the letters, one for each index of seen.lists.
        const Value v = text((std::string("W_") + letters[i]).c_str());
        seen.lists[i] = v.isArray() ? v.a().items.size() : 99;
    }
    for (const std::string& n : watched) {
        const Value v = text(n.c_str());
        // Strings are quoted, numbers cut to int and other kinds shown as "?", e.g.
        // "X001='a';X002='ab';", which the shared-variable test searches for.
        seen.vars += n + "=" + (v.isStr() ? "'" + v.s() + "'" : v.isNum() ? std::to_string(int(v.n())) : "?") + ";";
    }
    xb::printerOut("BODY");
    return Value();
}

// Braces fill the fields in declaration order (fco, fno, fna, ptr, fln, fbr, fcol), so {"018",
// "1", "DEALERS", "0", 0, 11, 3} gives a format with three forms across.
struct FormatRow {
    std::string fco, fno, fna = "REGISTER";
    std::string ptr = "1";
    double fln = 0, fbr = 11, fcol = 0;
};

// A body printing forms across: the detail section over the table "seven", MFCOL records a line.
Value acrossBody(xb::Args&) {
    // With MFCOL 3 over seven records, the loop calls PHEAD00 at records 1, 4 and 7. The expected
    // "1|2|3|\r\n4|5|6|\r\n7|\r\n" shows each call printing one line from the record where it
    // starts.
    ++seen.calls;
    xb::dbSelectArea("seven");
    xb::dbGoTop();
    // more starts from !eof, so PHEAD00 is not called over an empty table; after that, NEXTP read
    // after each call ends the loop.
    for (bool more = !xb::eof(); more;) {
        double row = xb::prow();
        kx::PHEAD00(kx::prs::HDR3.text(), row, "", "seven");
        more = xb::getMemvar("NEXTP").l();
        // seven is selected again before the skip, so the skip moves that table whatever area is
        // current when PHEAD00 returns.
        xb::dbSelectArea("seven");
        xb::dbSkip(long(xb::getMemvar("MFCOL").n()));
    }
    return Value();
}

class ReportsEngine : public kxtest::FormatPrinting {
protected:
    // Each test starts with PCONTROL "1", SCN1 true and the printer output named C:\printer.out,
    // which the tests read back as root/printer.out.
    void SetUp() override {
        FormatPrinting::SetUp();
        rs::PCONTROL.set(Value::str("1"));
        rs::SCN1.set(Value::logic(true));
        rs::MPRINTER.set(Value::str("C:\\printer.out"));
        // The bodies already registered are saved before registerProc replaces them, in kBodies
        // order, because TearDown restores them by the same index.
        for (const char* body : kBodies) saved.push_back(xb::findProc(body));
        xb::registerProc("REPO011", fakeBody);
        xb::registerProc("REPO027", fakeBody);
        // A null body is how a case gets the "Incomplete Module" message on row 23 and no output
        // file.
        xb::registerProc("REPO063", nullptr);  // a body not built
        xb::registerProc("REPO013", fakeBody);
        xb::registerProc("REPO014", fakeBody);
        xb::registerProc("REPO015", nullptr);  // a body not built
        xb::registerProc("REPO018", acrossBody);
        seen = Seen{};
        watched.clear();
    }
    void TearDown() override {
        for (size_t i = 0; i < saved.size(); ++i) xb::registerProc(kBodies[i], saved[i]);
        FormatPrinting::TearDown();
    }
    // Appends one active format row. The heads, the width 8 and the active flag are fixed; the
    // rest comes from the FormatRow. An ASSERT that fails here ends only this helper, not the
    // calling test.
    void format(const FormatRow& f) {
        xb::dbSelectArea("crforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FCO", Value::str(f.fco));
        xb::fieldPut("FNO", Value::str(f.fno));
        xb::fieldPut("FNA", Value::str(f.fna));
        xb::fieldPut("ACT", Value::str("Y"));
        xb::fieldPut("PTR", Value::str(f.ptr));
        xb::fieldPut("FHD1", Value::str("H"));
        xb::fieldPut("FHD3", Value::str("D"));
        xb::fieldPut("FWD", Value::num(8, 2));
        xb::fieldPut("FLN", Value::num(f.fln, 2));
        xb::fieldPut("FBR", Value::num(f.fbr, 2));
        xb::fieldPut("FCOL", Value::num(f.fcol));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // NN is the format code, the number and the section letter, e.g. "0111H" for the head of
    // format 011 number 1; ND1 is the line's expression.
    void line(const std::string& nn, const std::string& nd1) {
        xb::dbSelectArea("chforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str(nn));
        xb::fieldPut("SEQ", Value::num(5));
        xb::fieldPut("NR", Value::num(1));
        xb::fieldPut("ND1", Value::str(nd1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The cache of the key built, then these rows added in this order.
    struct CacheRow {
        // Braces fill fno, fvn, fvx, fno0 and fvs in that order; fvs stays -1 unless a row gives a
        // width, as D375 does with 6.
        std::string fno, fvn, fvx, fno0 = "1";
        int fvs = -1;
    };
    // CHKVAR builds the cache for the key first, so the rows appended after it are the ones the
    // run reads; a single commit follows all the appends.
    void cache(const std::string& key, const std::vector<CacheRow>& rows) {
        kx::CHKVAR(key);
        xb::dbSelectArea("cvftemp");
        for (const CacheRow& c : rows) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("FNO", Value::str(c.fno));
            xb::fieldPut("FVN", Value::str(c.fvn));
            xb::fieldPut("FVT", Value::str("C"));
            xb::fieldPut("FVS", Value::num(c.fvs));
            xb::fieldPut("FVX", Value::str(c.fvx));
            xb::fieldPut("FNO0", Value::str(c.fno0));
        }
        xb::dbCommit();
    }
    // The log of files shown to the user; the tests treat an empty log as output that was not
    // shown.
    std::string log() { return readAll(root / "standin.log"); }
    std::vector<xb::ProcFn> saved;
    static constexpr const char* kBodies[] = {"REPO011", "REPO027", "REPO063", "REPO013",
                                              "REPO014", "REPO015", "REPO018"};
};

TEST_F(ReportsEngine, VariablesListsAndPageGeometry) {
    struct Case {
        const char* name;
        std::string key, prntype, pcontrol;
        double fbr;
        std::string headLine;
        size_t dList, hList;
        double mfbr;
        bool lmargin;
    };
    // The expected list sizes follow the cache rows whose FNO0 is the key's last character: two D
    // rows and one H row for 0112, one D row for 0113, none for 0111 and 0114.
    const std::vector<Case> cases = {
        {"variant 2 builds its section lists", "0112", "0", "1", 11, "H001", 2, 1, 66, false},
        {"variant 1 builds none", "0111", "0", "1", 11, "H001", 0, 0, 66, false},
        {"a laser printer breaks ten lines higher", "0113", "1", "1", 11, "H001", 1, 0, 56, false},
        {"a head asking for the margin", "0114", "0", "1", 11, "hm99 H001", 0, 0, 66, true},
    };
    // Format rows and cache state carry over from one case to the next; each case uses its own key
    // and its own output file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The format number is the key's last character, e.g. "2" from "0112".
        format({"011", c.key.substr(3), "REGISTER", "1", 0, c.fbr});
        line("011" + c.key.substr(3) + "H", c.headLine);
        cache(c.key, {{"0111D", "D001", "", "2"},
                      {"0111D", "D002", "", "2"},
                      {"0111H", "H009", "", "2"},
                      {"0111D", "D003", "", "3"}});
        rs::PRNTYPE.set(Value::str(c.prntype));
        rs::PCONTROL.set(Value::str(c.pcontrol));
        rs::SCN1.set(Value::logic(true));
        // The check reads r<key>.txt under root, so the output lands under the lower-cased name.
        rs::MFNAME.set(Value::str("C:\\R" + c.key + ".txt"));
        seen = Seen{};
        kx::A_PRINT3(c.key);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.lists[3], c.dList);  // W_D
        EXPECT_EQ(seen.lists[2], c.hList);  // W_H
        // MFBR is 66 in every case except printer type "1", which gives 56 with the same FBR of
        // 11.
        EXPECT_EQ(seen.mfbr, c.mfbr);
        EXPECT_EQ(seen.lmargin, c.lmargin);
        EXPECT_EQ(seen.pg, 1);
        EXPECT_EQ(seen.r, 0);
        EXPECT_EQ(readAll(root / ("r" + c.key + ".txt")), "BODY\r\n");  // shown: cleaned by line
    }
}

TEST_F(ReportsEngine, SharedVariablesInOrderAndReportVariablesBlanked) {
    format({"011", "1"});
    line("0111H", "H001");
    // The three X names are shared variables; H001 and D375 are report variables of format 0111.
    watched = {"X001", "X002", "X003", "H001", "D375"};
    cache("0111", {
                      {"00002", "X003", "'c'"},
                      {"00002", "X002", "X001 + 'b'"},
                      {"00001", "X001", "'a'"},
                      {"0111H", "H001", "'formula'"},
                      {"0111D", "D375", "", "1", 6},
                  });
    rs::MFNAME.set(Value::str("C:\\vars.txt"));
    kx::A_PRINT3("0111");
    // The "00001" rows first, though X001 is the last row: X002 reads it.
    EXPECT_NE(seen.vars.find("X001='a';X002='ab';"), std::string::npos) << seen.vars;
    // H001 has no width and comes back as one space despite its formula 'formula'; D375 comes back
    // as six spaces from its FVS of 6.
    EXPECT_NE(seen.vars.find("H001=' ';D375='      ';"), std::string::npos) << seen.vars;
}

TEST_F(ReportsEngine, OutputFileNamesAndKinds) {
    struct Case {
        const char* name;
        std::string fna, ptr, pcontrol, mfname, file;  // file: the host file expected ("" none)
        bool printer;                                  // the output went to the printer
    };
    // The extension follows the case: a CSV name or PTR "2" gives .csv, otherwise PCONTROL "0"
    // gives .prn and "1" gives .txt, and the name is lower-cased.
    const std::vector<Case> cases = {
        {"a CSV-named format writes CSV", "SALES CSV", "1", "1", "C:\\x.txt", "x.csv", false},
        {"a CSV output kind writes CSV", "SALES", "2", "0", "C:\\y.prn", "y.csv", false},
        {"a name without extension keeps its letters", "SALES", "1", "0", "C:\\REGISTER", "register.prn", false},
        {"an extension is replaced", "SALES", "1", "1", "C:\\REGI.x", "regi.txt", false},
        {"a name of four characters is no file", "SALES", "1", "1", "ABCD", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every format row is deleted first, because format() appends and the run must find only
        // this case's name and printer kind.
        xb::dbSelectArea("crforms");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::dbRLock()) xb::dbDelete();
        xb::dbUnlock();
        format({"011", "1", c.fna, c.ptr});
        // Removed so that the printer check at the end sees only this case's output.
        fs::remove(root / "printer.out");
        rs::PCONTROL.set(Value::str(c.pcontrol));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(c.mfname));
        kx::A_PRINT3("0111");
        // While the body runs, PCONTROL reads "2" when the format name contains CSV or PTR is "2"
        // (e.g. "SALES" with PTR "2"); otherwise it reads the value set before the run.
        EXPECT_EQ(seen.pcontrol, c.fna.find("CSV") != std::string::npos || c.ptr == "2" ? "2" : c.pcontrol);
        EXPECT_EQ(rs::PCONTROL.text(), c.pcontrol);  // back for the next report
        if (!c.file.empty()) {
            EXPECT_EQ(readAll(root / c.file), "BODY\r\n");
        }
        // The four-character name ABCD goes to the printer, and no file of that name is made.
        EXPECT_FALSE(fs::exists(root / "abcd"));
        EXPECT_EQ(readAll(root / "printer.out").find("BODY") != std::string::npos, c.printer);
        // SCN1 is false after each case's run.
        EXPECT_FALSE(rs::SCN1.isTrue());
    }
}

// The page length goes to a print file (PRN), not from the format designer, and never into a
// text file (a disk file of kind TXT carries no printer codes).
TEST_F(ReportsEngine, PageLengthCode) {
    // FLN and FBR of 11 on the one format that all three cases share.
    format({"011", "1", "SALES", "1", 11, 11});
    struct Case {
        const char* oprg;
        const char* pcontrol;
        const char* file;
        std::string text;
    };
    // Only a PRN file with O_PRG blank gets the page-length code before the body's output; O_PRG
    // "f" and a TXT file get the bare text.
    const Case cases[] = {{" ", "0", "len.prn",
                           "\x1b"
                           "CBBODY\r\n"},
                          {"f", "0", "len.prn", "BODY\r\n"},
                          {" ", "1", "len.txt", "BODY\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oprg) + c.pcontrol);
        rs::O_PRG.set(Value::str(c.oprg));
        rs::PCONTROL.set(Value::str(c.pcontrol));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(std::string("C:\\") + c.file));
        kx::A_PRINT3("0111");
        EXPECT_EQ(readAll(root / c.file), c.text);
    }
}

TEST_F(ReportsEngine, BodiesByCode) {
    format({"027", "1"});
    format({"063", "1"});
    format({"099", "1"});
    // The item ledger's file stays open and is not shown.
    rs::MFNAME.set(Value::str("C:\\items.txt"));
    // SCN1 stays true after this run, so the file remains open for more output.
    kx::A_PRINT3("0271");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(rs::SCN1.isTrue());
    // Output printed while the file is still open goes into the same file, giving "BODY+MORE".
    xb::setPrint(true);
    xb::printerOut("+MORE");
    xb::setPrint(false);
    // Closed as the item ledger closes it: the file is whole under its name then, its lines
    // ended as a text file's.
    kx::OPRINT("1");
    EXPECT_EQ(readAll(root / "items.txt"), "BODY+MORE\r\n");
    EXPECT_EQ(log(), "");

    // A body not built: the message, and no file.
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\out63.txt"));
    // REPO063 is registered as null: the run shows the message on row 23, makes no file and leaves
    // SCN1 false.
    kx::A_PRINT3("0631");
    EXPECT_NE(term->rowText(23).find("Incomplete Module :REPO063"), std::string::npos) << term->dump();
    EXPECT_FALSE(fs::exists(root / "out63.txt"));
    EXPECT_FALSE(rs::SCN1.isTrue());

    // A code of no body: an empty file, shown.
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\out99.txt"));
    // 099 has no body, yet the file is still created empty and shown; the log line holds its name
    // as given in MFNAME, after a tab.
    kx::A_PRINT3("0991");
    EXPECT_TRUE(fs::exists(root / "out99.txt"));
    EXPECT_EQ(readAll(root / "out99.txt"), "");
    EXPECT_EQ(log(), "tolvik\tC:\\out99.txt\n");
}

// The back-office program's run of the engine (A_PRINT2) and the forms across of PHEAD00.
TEST_F(ReportsEngine, BackOfficeRuns) {
    // Seven records named "1" to "7" for acrossBody to read.
    kxtest::createTable("C:\\", "seven", {{"NAME", 'C', 4, 0}}, {});
    for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NAME", Value::str(std::to_string(i)));
    }
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char* name;
        FormatRow format;
        std::string oprg, mfname;
        std::string file, text;  // the host file expected and its bytes ("" none: no file)
        bool shown;
        std::string message;  // on row 23 ("" not checked)
    };
    const std::string escC = std::string("\x1b") + "CB";  // page length 66 lines
    // Files shown are cleaned line by line (the viewer's copy); a file not shown is as printed.
    const std::vector<Case> cases = {
        {"a CSV-named format writes CSV whatever its printer kind",
         {"013", "1", "LIST CSV", "0"},
         " ",
         "C:\\list.prn",
         "list.csv",
         "BODY\r\n",
         true,
         ""},
        {"the page length unless the designer runs",
         {"013", "2", "LIST", "0", 11},
         " ",
         "C:\\len.prn",
         "len.prn",
         escC + "BODY\r\n",
         true,
         ""},
        {"no page length while designing",
         {"013", "3", "LIST", "0", 11},
         "f",
         "C:\\des.prn",
         "des.prn",
         "BODY\r\n",
         true,
         ""},
        {"the voucher print is not shown",
         {"014", "2", "VOUCHER", "0"},
         " ",
         "C:\\v14.prn",
         "v14.prn",
         "BODY",
         false,
         ""},
        {"nor the item ledger, whose body this program does not run",
         {"027", "1", "ITEMS", "0"},
         " ",
         "C:\\i27.prn",
         "i27.prn",
         "",
         false,
         ""},
        {"a code of the table without a body leaves no file",
         {"015", "1", "PRICES", "0"},
         " ",
         "C:\\p15.prn",
         "",
         "",
         false,
         "Incomplete Module :REPO015"},
        {"three forms across over seven records: lines of 3, 3 and 1",
         {"018", "1", "DEALERS", "0", 0, 11, 3},
         " ",
         "C:\\d18.prn",
         "d18.prn",
         "1|2|3|\r\n4|5|6|\r\n7|\r\n",
         true,
         ""},
    };
    // The detail line of format 018 number 1, used by the across case: each record prints its
    // trimmed name and a bar.
    line("0181D", "ALLTRIM(NAME)+'|'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case appends its own format row; the rows of earlier cases remain.
        format(c.format);
        // Removed so that the shown check reads only this case's log.
        fs::remove(root / "standin.log");
        rs::O_PRG.set(Value::str(c.oprg));
        rs::PCONTROL.set(Value::str("0"));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(c.mfname));
        // The key is the format code followed by the number, e.g. "013" + "2" = "0132".
        kx::A_PRINT2(c.format.fco + c.format.fno);
        // Drops the three-character drive prefix and the four-character extension: "C:\list.prn"
        // gives "list".
        const std::string stem = c.mfname.substr(3, c.mfname.size() - 7);
        // None of the three extensions may exist for the stem except the expected file; for p15,
        // whose file is "", none may exist.
        for (const char* ext : {".prn", ".csv", ".txt"})
            if (c.file != stem + ext) {
                EXPECT_FALSE(fs::exists(root / (stem + ext))) << ext;
            }
        if (!c.file.empty()) {
            EXPECT_EQ(readAll(root / c.file), c.text);
        }
        // The log is non-empty exactly when the case expects the output to be shown; v14 and i27
        // stay unshown.
        EXPECT_EQ(!log().empty(), c.shown) << log();
        if (!c.message.empty()) {
            EXPECT_NE(term->rowText(23).find(c.message), std::string::npos) << term->dump();
        }
        EXPECT_FALSE(rs::SCN1.isTrue());
    }
}

TEST(ReportsBodyNames, Tables) {
    struct Case {
        const char* key;
        bool wide;
        const char* body;
    };
    // A key maps to a body only in the mode given: "0161" has REPO016 only when wide, "0111" has
    // none when wide, and "0221" and "0231" share REPO021.
    const Case cases[] = {
        {"0112", false, "REPO011"}, {"0221", false, "REPO021"}, {"0231", true, "REPO021"},
        {"0161", false, ""},        {"0161", true, "REPO016"},  {"0111", true, ""},
        {"0551", true, "REPO055"},  {"0991", false, ""},        {"", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::reportsBodyName(c.key, c.wide), c.body) << c.key << c.wide;
    // The back-office program's table.
    const std::pair<const char*, const char*> backOffice[] = {
        {"0131", "REPO013"}, {"0282", "REPO028"}, {"0331", "REPO033"}, {"0681", "REPO068"},
        {"0111", ""},        {"0271", ""},        {"0491", ""},        {"", ""},
    };
    // The back-office table gives no body for 0271, and BackOfficeRuns' item ledger case leaves an
    // empty i27.prn.
    for (const auto& [key, body] : backOffice) EXPECT_EQ(kx::backOfficeBodyName(key), body) << key;
}

}  // namespace
