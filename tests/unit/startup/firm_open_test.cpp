// Firm opening: the firm list, the firm letter, the derived switches, the refusals, the year
// chains, the printer table and the backup service's parameters.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <tuple>

#include "core/inuse.h"
#include "runtime/sys/files.h"
#include "startup/firm_open.h"
#include "startup/procs.h"
#include "unit/core/firm/firm_fixture.h"

namespace {

using firmtest::Kit;
using firmtest::Tree;
using xb::Value;
namespace fs = std::filesystem;

// The keys that choose the n-th line of the firm list (from line 1, "<Exit>"); 0: Esc.
std::string pick(size_t n) { return n ? "{Home}{Down " + std::to_string(n) + "}{Enter}" : "{Esc}"; }

// Fixture for firm opening: SetUp arranges three firms A, B and C, where B names A and C names B
// as the letter of the previous year, and installs the "fenwick" probe. The year-chain test walks
// those links.
class FirmOpen : public Tree {
public:
    void SetUp() override {
        Tree::SetUp();
        kx::registerViewCodes(kx::kStartupViewCodes);
        // The firm tree is arranged under the key "FirmOpen". setEnv then runs after it on every
        // test, so XVN and CW start at "0" even when the arranged tree is reused.
        arrangeOnce("FirmOpen", [this] {
            addFirm('A', "a2223", "20220401", "20230331");
            addFirm('B', "b2324", "20230401", "20240331", 'A');
            addFirm('C', "c2425", "20240401", "20250331", 'B');
            install("fenwick");
        });
        setEnv();
    }
    static void setEnv() {
        xb::assignMemvar("XVN", Value::str("0"));
        xb::assignMemvar("CW", Value::str("0"));
    }
    // MOPRG1 run to its end or to the program's end; the exit code, -1 when it went on.
    int open(const std::string& letter, std::string_view arg = "N") {
        set("XVN", letter);
        // quitCode turns the program's end into its exit code. Tests pass a single letter, "0" to
        // get the list, or a full code such as "cA". The argument "Y" is the hand-over run, which
        // skips the PDF printer question.
        return quitCode([&] { kx::MOPRG1(arg); });
    }
};

// Each TFIRMS filter is checked against the rows it leaves in the list. "AC" shows cA and cC, an
// empty filter shows all three, and the lower-case "b" still shows cB.
TEST_F(FirmOpen, FirmListShowsOnlyTheUsersFirmsAndTakesTheChosenOne) {
    struct Case {
        const char* tfirms;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{"AC", {"cA", "cC"}}, Case{"", {"cA", "cB", "cC"}}, Case{"b", {"cB"}}}) {
        set("TFIRMS", c.tfirms);
        set("XVN", "0");
        // pick(n) moves n lines down from "<Exit>", so it stands on the last firm shown. For "AC"
        // that is {Down 2} onto cC. If the filter let an extra firm through, Enter would take a
        // different row and the checks below would fail.
        term->type(pick(c.shown.size()));  // the last line: another when the filter is wrong
        // chooseFirm is called with the user row "u0" current, as the program calls it.
        ASSERT_TRUE(onRow("u0"));
        EXPECT_TRUE(kx::chooseFirm()) << c.tfirms;
        // No key may be left over, so the list took exactly the keys typed and asked nothing more.
        EXPECT_EQ(term->keysLeft(), 0u);
        EXPECT_EQ(text("XVN"), c.shown.back());
        EXPECT_EQ(xb::fieldGet("VN").s(), c.shown.back());
        EXPECT_EQ(xb::dbFilter(), "") << "the list's filter is left behind";
    }
    // Leaving the list without a choice ends the program.
    set("TFIRMS", "");
    // Esc on the list makes MOPRG1 end the program with code 0 and no message box.
    term->type(pick(0));
    EXPECT_EQ(open("0"), 0);
    EXPECT_TRUE(Kit::get().boxes.empty());
}

TEST_F(FirmOpen, FirmLetterOfEitherCaseFindsUpperCaseRowFirst) {
    // A lower-case row "cb" beside "cB", and a firm that has only a lower-case row.
    ASSERT_TRUE(onRow("u0"));
    // Two rows are appended next to the firm rows: "cb" beside the existing "cB", and "cd", which
    // has no upper-case twin.
    for (const char* vn : {"cb", "cd"}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("VN", Value::str(vn));
        xb::fieldPut("DI", Value::str("X"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    struct Case {
        const char* given;
        const char* found;
    };
    // The given letter is matched in either case. The upper-case row wins when both exist, so "b",
    // "B" and even "cb" find cB. "d" and "D" fall back to the only row, cd.
    for (const Case& c : {Case{"b", "cB"}, Case{"B", "cB"}, Case{"d", "cd"}, Case{"D", "cd"}, Case{"cb", "cB"}}) {
        set("XVN", c.given);
        ASSERT_TRUE(onRow("u0"));
        EXPECT_TRUE(kx::chooseFirm()) << c.given;
        EXPECT_EQ(text("XVN"), c.found) << c.given;
        EXPECT_EQ(xb::fieldGet("VN").s(), c.found) << c.given;
    }
    set("XVN", "Z");
    // A letter with no firm row at all makes chooseFirm report false.
    EXPECT_FALSE(kx::chooseFirm());
}

TEST_F(FirmOpen, DerivedSwitchesFollowTheFirmRow) {
    struct Case {
        const char* edition;  // MVL
        const char* envPass;  // IPASS from the environment
        const char* mvl00;    // MVL00 before
        std::vector<std::pair<const char*, const char*>> fields;
        const char* var;
        const char* want;
    };
    // Each case holds an edition, IPASS, a prior MVL00 and the row fields, then the variable to
    // check and its wanted value. For example, FSTK "1" turns a blank MVL00 into "G" but keeps
    // "M", while "2" blanks it. FI_LPT " ", "1" and "2" give lpt1, lpt2 and lpt3. "7" gives lpt1
    // while F_LPT keeps "7".
    const std::vector<Case> cases = {
        {"A", "N", " ", {{"FIPASS", "0"}}, "IPASS", "0"},
        {"A", "2", " ", {{"FIPASS", "0"}}, "IPASS", "2"},
        {"A", "2", " ", {{"FIPASS", "3"}}, "IPASS", "3"},
        {"A", "N", " ", {{"FSTK", " "}}, "MVL00", " "},
        {"A", "N", "M", {{"FSTK", "1"}}, "MVL00", "M"},
        {"A", "N", " ", {{"FSTK", "1"}}, "MVL00", "G"},
        {"A", "N", "X", {{"FSTK", "2"}}, "MVL00", " "},
        {"A", "N", " ", {{"FIPURP", "0"}}, "IPURP", "N"},
        {"A", "N", " ", {{"FIPURP", "1"}}, "IPURP", "Y"},
        {"A", "N", " ", {{"FI_GOD", " "}, {"CLIENT", "V"}}, "I_GOD", "Y"},
        {"A", "N", " ", {{"FI_GOD", " "}, {"XCLI", "c"}}, "I_GOD", "Y"},
        {"A", "N", " ", {{"FI_GOD", "0"}}, "I_GOD", "N"},
        {"A", "N", " ", {{"FI_STK", "0"}}, "I_STK", "0"},
        {"A", "N", " ", {{"FI_STK", "2"}}, "I_STK", "2"},
        {"A", "N", " ", {{"FI_VREF", " "}}, "I_VREF", "0"},
        {"A", "N", " ", {{"FI_PBPS", "1"}}, "I_PUR", "1"},
        {"A", "N", " ", {{"FI_SDTL", "1"}}, "I_SDTL", "0"},
        {"A", "N", " ", {{"FI_SLDT", " "}}, "I_SPV", "1"},
        {"K", "N", " ", {{"FI_SLDT", " "}}, "I_SPV", "0"},
        {"K", "N", " ", {{"FI_SLDT", "2"}}, "I_SPV", "2"},
        {"A", "N", " ", {{"EXPY", " "}}, "F_EXPY", "0"},
        {"A", "N", " ", {{"STK_DT", "1"}}, "F_STKDT", "1"},
        {"A", "N", " ", {{"FI_UNIT", " "}}, "F_UNIT", "YNNNN"},
        {"A", "N", " ", {{"FI_UNIT", "NYNNN"}}, "F_UNIT", "NYNNN"},
        {"A", "N", " ", {{"FI_BARD", "0"}}, "B_PIC", "99999999"},
        {"A", "N", " ", {{"FI_BARD", "0"}}, "B_PIC0", "'99999'"},
        {"A", "N", " ", {{"FI_BARD", "1"}}, "B_PIC", "99999.99"},
        {"A", "N", " ", {{"FI_BARD", "1"}}, "B_PIC0", "'99999.99'"},
        {"A", "N", " ", {{"FI_LPT", " "}}, "P_LPT", "lpt1"},
        {"A", "N", " ", {{"FI_LPT", "1"}}, "P_LPT", "lpt2"},
        {"A", "N", " ", {{"FI_LPT", "2"}}, "P_LPT", "lpt3"},
        {"A", "N", " ", {{"FI_LPT", "7"}}, "P_LPT", "lpt1"},
        {"A", "N", " ", {{"FI_LPT", " "}}, "F_LPT", "0"},
        {"A", "N", " ", {{"FI_LPT", "7"}}, "F_LPT", "7"},
        {"A", "N", " ", {{"FI_BNO", "0"}}, "F_BNO", "0"},
        {"A", "N", " ", {{"FI_BNO", "3"}}, "F_BNO", "3"},
        {"A", "N", " ", {{"GSTSYSTEM", " "}}, "F_GSTSYS", "0"},
        {"A", "N", " ", {{"HSNSYSTEM", "1"}}, "F_HSN", "1"},
        {"A", "N", " ", {{"EDITOR", " "}}, "F_EDITOR", "0"},
        {"A", "N", " ", {{"COMPFIRM", "1"}}, "F_COMP", "1"},
        {"A", "N", " ", {{"COMPFIRM", " "}}, "F_COMP", "0"},
        {"A", "N", " ", {{"MANF", "0"}}, "I_PROD", "Y"},
        {"A", "N", " ", {{"MANF", "1"}}, "I_PROD", "N"},
        {"A", "N", " ", {{"BWT", " "}}, "XBWT", "0"},
        {"A", "N", " ", {{"FTYPE", "1"}}, "MF_TYPE", " "},
        {"K", "N", " ", {{"FTYPE", "1"}}, "MF_TYPE", "1"},
        {"A", "N", " ", {{"XCITY", " "}}, "TH1", "MUMBAI"},
    };
    for (const Case& c : cases) {
        set("MVL", c.edition);
        set("IPASS", c.envPass);
        set("MVL00", c.mvl00);
        set("ZQTYFLG", "");
        // The row starts from the setup tool's firm row, with every switch blank.
        std::vector<std::pair<std::string, Value>> reset;
        // Every switch field is blanked first, so a field set by one case cannot carry into the
        // next case's result.
        for (const char* f : {"FIPASS",    "FSTK",   "FIPURP", "FI_GOD",  "FI_STK",  "FI_VREF", "FI_PBPS", "FI_SDTL",
                              "FI_SLDT",   "EXPY",   "STK_DT", "FI_UNIT", "FI_BARD", "FI_LPT",  "FI_BNO",  "GSTSYSTEM",
                              "HSNSYSTEM", "EDITOR", "MANF",   "BWT",     "FTYPE",   "XCITY",   "CLIENT",  "XCLI"})
            reset.emplace_back(f, Value::str(""));
        // The case's own fields are added after the blanks, so they are the values written into
        // row cA.
        for (const auto& [f, v] : c.fields) reset.emplace_back(f, Value::str(v));
        putRow("cA", reset);
        // copyFirmRow loads the row into the run state, and only then can deriveFirmSwitches
        // compute the switches from it.
        kx::copyFirmRow();
        kx::deriveFirmSwitches();
        std::string fields;
        // The fields are joined as text only for the failure message, so a failing case names its
        // inputs.
        for (const auto& [f, v] : c.fields) fields += std::string(f) + "='" + v + "' ";
        EXPECT_EQ(text(c.var), c.want) << fields << "edition " << c.edition << " -> " << c.var;
    }
    // Numbers, logicals and the edition K quantity mode.
    putRow("cA", {{"FI_BEEP", Value::str(" 3")},
                  {"XCITY", Value::str("BHARAT")},
                  {"TRLN", Value::num(5)},
                  {"TRDN", Value::num(0)}});
    kx::copyFirmRow();
    kx::deriveFirmSwitches();
    // FI_BEEP " 3" gives the number 3, TRLN 5 gives TEARDN 5, and TRDN 0 gives B_DEC 0. INS and
    // F_IRN are true for this row.
    EXPECT_EQ(xb::findMemvar("F_BEEP")->n(), 3);
    EXPECT_TRUE(xb::findMemvar("INS")->l());
    EXPECT_TRUE(xb::findMemvar("F_IRN")->l());
    EXPECT_EQ(xb::findMemvar("TEARDN")->n(), 5);
    EXPECT_EQ(xb::findMemvar("B_DEC")->n(), 0);
    // The cash-receipt limit: the firm's own, else 200,000.
    for (const auto& [limit, want] : {std::pair{0.0, 200000.0}, {75000.0, 75000.0}}) {
        // Only copyFirmRow runs here, so MFI_CASHL is set while the row is copied. A zero limit
        // becomes 200000, and 75000 is kept as it is.
        putRow("cA", {{"FI_CASHL", Value::num(limit, 2)}});
        kx::copyFirmRow();
        EXPECT_EQ(xb::findMemvar("MFI_CASHL")->n(), want);
    }
    set("MVL", "K");
    set("ZQTYFLG", "noqty");
    putRow("cA", {{"XCLI", Value::str("a")}});
    // With edition K and ZQTYFLG "noqty", MVLX1 becomes "q". XDI is firm A's folder, upper-cased
    // from the "a2223" given to addFirm.
    kx::copyFirmRow();
    EXPECT_EQ(text("MVLX1"), "q");
    EXPECT_EQ(text("XDI"), "C:\\KX\\A2223");
}

TEST_F(FirmOpen, OpeningAFirmFillsTheRunStateAndRegistersIt) {
    putRow("cB", {{"AUDIT", Value::str("1")}, {"SETMOUSE", Value::str("1|0|1")}});
    // -1 means the opening went on instead of ending the program. If it ended, the last box text
    // is shown in the failure message.
    ASSERT_EQ(open("B"), -1) << (Kit::get().boxes.empty() ? "" : Kit::get().boxes.back());
    EXPECT_EQ(text("XVN"), "cB");
    EXPECT_EQ(text("U_XVN"), "cB");
    EXPECT_EQ(text("XDI"), "C:\\KX\\B2324");
    EXPECT_EQ(text("YDI"), "C:\\KX\\copies\\W1") << "a copy on a single machine works in a folder of its own";
    // O_DI is the folder of the previous year's firm: A2223 for B.
    EXPECT_EQ(text("O_DI"), "C:\\KX\\A2223");
    EXPECT_EQ(xb::rtrim(text("CN")), "FIRM B");
    EXPECT_EQ(text("PRNCODE"), "w1");
    EXPECT_EQ(text("MPRINTER"), "C:\\KX\\PRINTER.PRN");
    EXPECT_EQ(xb::findMemvar("PGBREAK")->n(), 60);
    EXPECT_EQ(text("PDFDRIVER"), "PDF Printer");
    EXPECT_EQ(text("YER"), "2023-24");
    EXPECT_EQ(text("M_DISABLE"), "1");
    // DATELOG lies under the back_ folder. P_BACKUP starts with the firm letter and its backup
    // options, lists BTEMP among the tables, and ends with "|SYSMAIN".
    EXPECT_EQ(text("DATELOG").substr(0, 14), "C:\\KX\\back_\\Dt");
    EXPECT_EQ(text("P_BACKUP").substr(0, 11), "B|0|0|0||||");
    EXPECT_NE(text("P_BACKUP").find(",BTEMP,"), std::string::npos) << text("P_BACKUP");
    EXPECT_EQ(text("P_BACKUP").substr(text("P_BACKUP").size() - 8), "|SYSMAIN");
    // The setup tool's code book: groups A, C, S, T (kind 3), E (1), G (0).
    EXPECT_EQ(text("MTRADE"), "G");
    EXPECT_EQ(text("MPAL"), "E");
    EXPECT_EQ(text("M_BS"), "ACS");
    EXPECT_EQ(text("M_HEADS"), "EG");
    EXPECT_EQ(text("ASRS"), "Existing = (Sales:A) (Purch:A) (Vou:A) (Stk Vou:A)");
    // The probe's file is the copy's own, and gone once read.
    const std::string probe = "C:\\KX\\fenwick" + std::to_string(::getpid()) + ".txt";
    EXPECT_NE(standinLog().find("fenwick\t" + probe), std::string::npos) << standinLog();
    EXPECT_FALSE(xb::fileExists(probe));
    EXPECT_TRUE(xb::fileExists("C:\\KX\\copies\\W1\\pathfile.dbf"));
    // The node and the firm are in use.
    ASSERT_TRUE(onRow("u0"));
    // The node number and the firm code are each stored with a leading comma in the in-use
    // register.
    EXPECT_EQ(field("MCN2"), ",1");
    EXPECT_EQ(field("MCN3"), ",cB");
    // Opening it again does not list it twice.
    xb::dbCloseAll();
    set("YDI", "C:\\KX");
    ASSERT_EQ(open("B"), -1);
    ASSERT_TRUE(onRow("u0"));
    EXPECT_EQ(field("MCN2"), ",1");
    EXPECT_EQ(field("MCN3"), ",cB");
}

TEST_F(FirmOpen, YearChainsFollowThePreviousYearLetters) {
    // A firm of the same dates as B, unrelated to the chain.
    addFirm('D', "d2324", "20230401", "20240331");
    struct Case {
        const char* firm;
        std::vector<std::string> back, ahead;
        double same;
        const char* odi;
    };
    // The back list starts with the firm itself and goes to older years, each entry as "FOLDER
    // startend". The ahead list holds the later years. For B, "same" is 2 (B and D), and O_DI is
    // the previous year's folder, or " " for A, which has none.
    const std::vector<Case> cases = {
        {"B", {"B2324 2023040120240331", "A2223 2022040120230331"}, {"C2425 2024040120250331"}, 2, "C:\\KX\\A2223"},
        {"A", {"A2223 2022040120230331"}, {"B2324 2023040120240331", "C2425 2024040120250331"}, 1, " "},
        {"C", {"C2425 2024040120250331", "B2324 2023040120240331", "A2223 2022040120230331"}, {}, 1, "C:\\KX\\B2324"},
    };
    for (const Case& c : cases) {
        xb::dbCloseAll();
        set("YDI", "C:\\KX");
        ASSERT_EQ(open(c.firm), -1) << c.firm;
        auto list = [](const char* name) {
            std::vector<std::string> out;
            for (const auto& v : xb::findMemvar(name)->a().items) out.push_back(v.s());
            return out;
        };
        EXPECT_EQ(list("N_XVN"), c.back) << c.firm;
        EXPECT_EQ(list("F_XVN"), c.ahead) << c.firm;
        EXPECT_EQ(xb::findMemvar("QDBL")->n(), c.same) << c.firm;
        EXPECT_EQ(text("O_DI"), c.odi) << c.firm;
        ASSERT_TRUE(onRow(std::string("c") + c.firm));
        // I__REC must hold the record number of the firm's own row.
        EXPECT_EQ(xb::findMemvar("I__REC")->n(), double(xb::recNo()));
    }
}

TEST_F(FirmOpen, RefusalsShowTheirTextAndEnd) {
    struct Case {
        const char* name;
        std::function<void(FirmOpen&)> arrange;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no printer",
         [](FirmOpen& t) {
             // Blanking PRNTHRU in the machine's printer table leaves no printer defined.
             ASSERT_TRUE(xb::dbUseArea(true, "C:\\CNTR_DIR\\cntr_qzt.dat", "p", 1));
             ASSERT_TRUE(xb::rLock());
             xb::fieldPut("PRNTHRU", Value::str(""));
             xb::dbCommit();
             xb::dbCloseArea();
             (void)t;
         },
         "Printer(s) not defined,plz define first in Dorvu->Define Printers"},
        {"no .NET", [](FirmOpen&) { ::setenv("KX_FENWICK_NET", "", 1); },
         ".NET FRAMEWORK 3.5 or above IS NOT FOUND,Plz install it first before running KovraMorvex"},
        {"probe missing", [](FirmOpen& t) { fs::remove(t.home / "fenwick.exe"); },
         "Machine probe failed: fenwick.exe is not installed"},
        {"no backup options",
         [](FirmOpen& t) {
             // An empty BACKUP field on firm A's row means it has no backup options.
             t.putRow("cA", {{"BACKUP", Value::str("")}});
         },
         "Plz define Backup Options in ZEB64->Firms Mgmts.->Define BusinessUnit"},
        {"old area layout",
         [](FirmOpen& t) {
             // area.dbf is recreated with only ACE and ANE, which is the older layout the opening
             // refuses.
             const fs::path area = t.home / "a2223" / "area.dbf";
             fs::remove(area);
             ASSERT_TRUE(xb::dbCreate("C:\\KX\\A2223\\area", {{"ACE", 'C', 5, 0}, {"ANE", 'C', 40, 0}}));
         },
         "Execute restructure from dorvu.exe for this firm"},
        {"damaged bill",
         [](FirmOpen&) {
             // The header gets only a number and the date 20230401, the day after firm A's year
             // ends. The message names record 1.
             ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\A2223\\btemp", "b", 1));
             ASSERT_TRUE(xb::dbSetIndex("C:\\KX\\A2223\\bde"));
             ASSERT_TRUE(xb::dbAppend());
             xb::fieldPut("BBN", Value::str("0000001"));
             xb::fieldPut("BDE", Value::str("20230401"));
             xb::dbCommit();
             xb::dbCloseArea();
         },
         "Damaged record in C:\\KX\\A2223\\btemp at record no.: 1<Y>=To remove recs"},
        {"damaged voucher",
         [](FirmOpen&) {
             ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\A2223\\trans", "t", 1));
             ASSERT_TRUE(xb::dbSetIndex("C:\\KX\\A2223\\tde1"));
             // The second voucher, dated 20240101 and outside firm A's year, is the one the
             // message names, as record 2.
             for (const char* d : {"20220501", "20240101"}) {
                 ASSERT_TRUE(xb::dbAppend());
                 xb::fieldPut("TDE", Value::str(d));
             }
             xb::dbCommit();
             xb::dbCloseArea();
         },
         "Damaged record in C:\\KX\\A2223\\trans at record no.: 2<Y>=To remove recs"},
    };
    for (const Case& c : cases) {
        // TearDown and SetUp run again so each case starts from the fixture's SetUp state and not
        // from the previous case's arrangement.
        TearDown();
        SetUp();
        c.arrange(*this);
        // The areas opened while arranging are closed, so the opening opens its tables itself.
        xb::dbCloseAll();
        EXPECT_EQ(open("A"), 0) << c.name;
        ASSERT_FALSE(Kit::get().boxes.empty()) << c.name;
        EXPECT_EQ(Kit::get().boxes.back(), c.text) << c.name;
        EXPECT_EQ(xb::currentArea() >= 0, true);
        ASSERT_TRUE(onRow("u0"));
        EXPECT_EQ(field("MCN3"), "") << c.name << ": a refused firm is not left in use";
    }
    // A firm row that is missing ends the program without a word.
    TearDown();
    SetUp();
    EXPECT_EQ(open("Q"), 0);
    EXPECT_TRUE(Kit::get().boxes.empty());
}

// A probe that can write nothing (its writes fail as on a full disk: a file-size limit of 0, the
// signal ignored) leaves an empty answer: the firm opening says the disk is full and where, not
// that the runtime is missing.
TEST_F(FirmOpen, AProbeThatCannotWriteItsAnswerSaysTheDiskIsFull) {
    // The real probe is moved aside and a script takes its name. The script ignores SIGXFSZ and
    // sets a file-size limit of 0, then runs the real probe, so every write it makes fails.
    fs::rename(home / "fenwick.exe", home / "fenwick.real");
    {
        std::ofstream script(home / "fenwick.exe");
        script << "#!/bin/sh\ntrap '' XFSZ\nulimit -f 0\nexec '" << (home / "fenwick.real").string() << "' \"$@\"\n";
    }
    // The script needs the execute bit to be run as the probe.
    fs::permissions(home / "fenwick.exe", fs::perms::owner_all);
    EXPECT_EQ(open("A"), 0);
    ASSERT_FALSE(Kit::get().boxes.empty());
    const std::string said = Kit::get().boxes.back();
    // rfind with position 0 checks a prefix: the message must begin with the disk-full text naming
    // C:\KX.
    EXPECT_EQ(said.rfind("Disk full: nothing can be written in C:\\KX (free room ", 0), 0u) << said;
    EXPECT_EQ(said.find(".NET"), std::string::npos) << said;
    // The real probe is put back so later tests find it.
    fs::remove(home / "fenwick.exe");
    fs::rename(home / "fenwick.real", home / "fenwick.exe");
}

TEST_F(FirmOpen, MachineWithoutPdfPrinterAsksBeforeGoingOn) {
    ::setenv("KX_FENWICK_PDF", "", 1);
    term->type("n");
    EXPECT_EQ(open("A"), 0);
    EXPECT_NE(term->dump().find("I M P O R T A N T !"), std::string::npos);
    xb::dbCloseAll();
    term->type("Y");
    EXPECT_EQ(open("A"), -1);
    EXPECT_EQ(text("PDFDRIVER"), "");
    // A hand-over run does not ask.
    xb::dbCloseAll();
    EXPECT_EQ(open("A", "Y"), -1);
    EXPECT_EQ(term->keysLeft(), 0u);
}

TEST_F(FirmOpen, BackupServiceNeverSeesTheAccountParametersInTheClear) {
    install("corvel");
    // BACKUP holds options followed by an account and a password, separated by "|".
    putRow("cA", {{"BACKUP", Value::str("1|1|0||backup@example.in|Pa55w0rd")}});
    ASSERT_EQ(open("A"), -1) << (Kit::get().boxes.empty() ? "" : Kit::get().boxes.back());
    const std::string params = firmtest::readFile(machine / "qztservice.txt");
    EXPECT_EQ(params.rfind("iBackup=NextExecuteTime|LastExecuteTime|C:\\KX|C:\\KX|C:\\KX\\A2223|A|", 0), 0u) << params;
    // The options reach the service file with the account fields emptied, as "|A|1|1|0||||".
    EXPECT_NE(params.find("|A|1|1|0||||"), std::string::npos) << params;
    EXPECT_EQ(params.find("Pa55w0rd"), std::string::npos);
    EXPECT_EQ(params.find("backup@example.in"), std::string::npos);
    EXPECT_NE(text("P_BACKUP").find("Pa55w0rd"), std::string::npos) << "the run state keeps them for the backup";
    const fs::path account = machine / "qztaccount.txt";
    // The account file is readable by its owner only (mode 0600) and holds just "account|password"
    // with a newline.
    struct stat st {};
    ASSERT_EQ(::stat(account.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(firmtest::readFile(account), "backup@example.in|Pa55w0rd\n");
    const std::string log = standinLog();
    // The service is started with "params=yes" and "account=owner-only" in the log, and the
    // password never appears in the log.
    EXPECT_NE(
        log.find(
            "corvel\tstartservice\tC:\\KX\tqztservice\tC:\\cntr_dir\\QztLogfile.txt\tparams=yes\taccount=owner-only"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("Pa55w0rd"), std::string::npos);

    // Change of firm from the menu: the service is stopped and the firm list comes.
    set("CW", "9");
    term->type(pick(2));
    ASSERT_EQ(open("cA"), -1);
    EXPECT_EQ(text("XVN"), "cB");
    EXPECT_NE(standinLog().find("corvel\tstopservice\t \tqztservice"), std::string::npos) << standinLog();
    ASSERT_TRUE(onRow("u0"));
    EXPECT_EQ(field("MCN3"), ",cB") << "the old firm left the register";
}

TEST_F(FirmOpen, PrinterTableIsMadeFromItsTemplateAndRebuiltWithoutPrinterType) {
    // With the machine's printer table gone, CNTR_CHK makes it again with one row and the
    // template's field names, in order.
    fs::remove(machine / "cntr_qzt.dat");
    kx::CNTR_CHK();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\CNTR_DIR\\cntr_qzt.dat", "p", 1));
    EXPECT_EQ(xb::lastRec(), 1u);
    const auto made = xb::dbStruct();
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\cntr_dir.dat", "t", 1));
    const auto tpl = xb::dbStruct();
    const uint32_t tplRows = xb::lastRec();
    xb::dbCloseArea();
    ASSERT_EQ(made.size(), tpl.size());
    for (size_t i = 0; i < tpl.size(); ++i) EXPECT_EQ(made[i].name, tpl[i].name);

    // An old table without FPRNTYPE, its port kept as a number.
    fs::remove(machine / "cntr_qzt.dat");
    // An older table with no FPRNTYPE and a numeric PRNTHRU, holding two rows.
    ASSERT_TRUE(xb::dbCreate("C:\\CNTR_DIR\\cntr_qzt.dat",
                             {{"PRNCODES", 'C', 10, 0}, {"PRNTHRU", 'N', 3, 0}, {"PRNTNAME", 'C', 40, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\CNTR_DIR\\cntr_qzt.dat", "p", 0));
    for (auto [codes, port, name] : {std::tuple{"12", 2.0, "OFFICE"}, std::tuple{"3", 0.0, "SHOP"}}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("PRNCODES", Value::str(codes));
        xb::fieldPut("PRNTHRU", Value::num(port));
        xb::fieldPut("PRNTNAME", Value::str(name));
    }
    xb::dbCommit();
    xb::dbCloseArea();
    // CNTR_CHK rebuilds this table: FPRNTYPE is added, and both rows keep their codes, ports and
    // names.
    kx::CNTR_CHK();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\CNTR_DIR\\cntr_qzt.dat", "p", 1));
    EXPECT_GT(xb::fieldPos("FPRNTYPE"), 0);
    ASSERT_EQ(xb::lastRec(), 2u);
    xb::dbGoTo(1);
    EXPECT_EQ(field("PRNCODES"), "12");
    EXPECT_EQ(field("PRNTHRU"), "2");
    EXPECT_EQ(field("PRNTNAME"), "OFFICE");
    xb::dbGoTo(2);
    EXPECT_EQ(field("PRNTHRU"), "0");
    EXPECT_EQ(field("PRNTNAME"), "SHOP");
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\cntr_dir.dat", "t", 1));
    // The template in the program folder keeps its row count, and no cntr_new.dat is left behind.
    EXPECT_EQ(xb::lastRec(), tplRows) << "the program folder's template is only read";
    xb::dbCloseArea();
    EXPECT_FALSE(fs::exists(machine / "cntr_new.dat"));

    // A table that has FPRNTYPE is left alone.
    const auto before = fs::last_write_time(machine / "cntr_qzt.dat");
    kx::CNTR_CHK();
    EXPECT_EQ(fs::last_write_time(machine / "cntr_qzt.dat"), before);
}

TEST_F(FirmOpen, GetfilesListsTheFirmsDataTablesOnce) {
    // GETFILES("Y") returns a comma list that starts with MASTER, leaves out SYSMAIN, and names no
    // table twice.
    const std::string files = kx::GETFILES("Y");
    EXPECT_EQ(files.substr(0, 7), "MASTER,");
    EXPECT_EQ(files.find("SYSMAIN"), std::string::npos);
    std::set<std::string> seen;
    size_t start = 0;
    for (;;) {
        // The list is split on commas, and the piece after the last comma is the final name.
        const size_t at = files.find(',', start);
        const std::string n = files.substr(start, at == std::string::npos ? std::string::npos : at - start);
        EXPECT_TRUE(seen.insert(n).second) << n;
        if (at == std::string::npos) break;
        start = at + 1;
    }
}

}  // namespace
