// The registry of the system: every procedure is registered once, from its file's table, and the
// menu rows name procedures the program has (and none that it has is left behind a "*" row).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/vars/procs.h"
#include "system/system.h"
#include "tools/dorvu/dictionary.h"

namespace {

namespace fs = std::filesystem;

// --- the tables ------------------------------------------------------------------------------

TEST(Registry, EveryTableRowIsRegisteredUnderItsNameOnceAndAsItsTableSays) {
    kx::registerSystemProcs();
    std::map<std::string, int> seen;
    for (xb::ProcTable table : kx::systemProcTables())
        for (const xb::ProcDef& d : table) {
            const std::string name(d.name);
            EXPECT_EQ(++seen[name], 1) << name << " is in two tables";
            EXPECT_NE(d.fn, nullptr) << name;
            for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name << " is not upper case";
            const xb::ProcEntry* e = xb::procEntry(name);
            EXPECT_EQ(e->fn, d.fn) << name << " is registered with another function";
            EXPECT_EQ(e->flags, d.flags) << name << " is registered with other flags";
        }
    EXPECT_GT(seen.size(), 200u);
}

// Routines that write the books or files are never reachable from stored text (print formats,
// formulas, filters, macros), only from C++ and operator scripts.
TEST(Registry, RoutinesThatWriteTheBooksAreBarredFromStoredText) {
    kx::registerSystemProcs();
    for (const char* name : {"RP1", "TTRANS", "ADDCOST", "MENU", "WRITETXT", "CREATETXT"}) {
        const xb::ProcEntry* e = xb::procEntry(name);
        ASSERT_NE(e->fn, nullptr) << name << " is not registered";
        EXPECT_TRUE(e->flags & xb::PROC_NOT_FROM_TEXT) << name << " may be called from stored text";
    }
}

// What stored text may call: the functions that formulas, filters and print formats need, which
// read and compute and neither write files or books nor open a screen dialogue. Every other
// procedure of the system is barred from stored text, so a new one is barred unless it is put here.
const std::set<std::string>& mayBeCalledFromText() {
    static const std::set<std::string> names = {
        // dates, texts and numbers
        "DTC",
        "DTC0",
        "DTFORMAT",
        "SPLIT0",
        "SPLIT",
        "CHR_REPL",
        "CHR_REMOVE",
        "REMSPLCHR",
        "REMSPLCHRW",
        "GETALPHA",
        "GETNUMBER",
        "GETNAME",
        "STRCOMP",
        "STRJOIN",
        "MAKESTR",
        "ROUNDLOWER",
        "ENG",
        "INCH_DEC",
        "FT_DEC",
        "DEC_FT",
        "DEC_INCH",
        "TO_INCH",
        "FROM_INCH",
        "SIZETOCHRG",
        "NUMRIGHT",
        "INCR_NO",
        "CSV_ID",
        "SYSTEM_ID",
        "GETHEADS",
        "PICT_DEC",
        "PIC_AMT",
        "SPLCHAR",
        "ADDDRIVE",
        "GETCURPATH",
        "DEC_TIME",
        "TIME_DEC",
        // tables and files read
        "DBFTOP",
        "SETORDER",
        "GETALIASNO",
        "GETNTXFL",
        "MISMATCH",
        "GETFIELD",
        "READFILE",
        "AREADFILE",
        "FILESIZE",
        "FILEUPDT",
        "WINDOWXP",
        "CHKFILE",
        "PFND",
        "ASCHEDULE",
        "GETFILES",
        "GETLOGS",
        // numbers of bills, codes and records
        "ADDNUM",
        "CHKNUM",
        "BILLN",
        "GETBILLNO",
        "GETBNO",
        "JOIN_BNO",
        "PARSE_BNO",
        "GETLASTBBN",
        "LASTCODE",
        "LASTITEM",
        "ACCFIND",
        "LOW_SEQ",
        // taxes, formulas, balances and stock
        "GETTAXHEAD",
        "GETGSTHEAD",
        "GETTAXCODE",
        "GETTAXTYPE",
        "GETTAXRATE",
        "GETDIFRATE",
        "GETTAXALL",
        "EWAYTAX",
        "GETTAXSTR",
        "GETTAXAMT",
        "GETTAXAMT0",
        "CALCGSTTAX",
        "CALCGSTAMT",
        "GETIGSTHD",
        "GETGOODSHD",
        "GETGDSGRP",
        "GETTAXGRP",
        "GETHSNCODE",
        "GETUQC",
        "ITEMSALEHD",
        "ITEMPURHD",
        "VALIDGST",
        "GET_TCS",
        "GETDBCRAMT",
        "SETDBCRFLG",
        "ADD50FLAG",
        "TAXPAID0",
        "GETSALEPUR",
        "CALC_EXPR",
        "PROD_EXPR",
        "CALCEXPR",
        "BALS",
        "PENDBILL",
        "OPEND",
        "PENDCALC",
        "GETBILLBAL",
        "CASHRECP",
        "TOTALSALE",
        "TOTALPURCH",
        "CASHTRAN",
        "GETORDER",
        "INS_BAL",
        "PBOTT",
        "BFAMT",
        "FIFOCOST",
        "FIFOCALC",
        "LOTCHECK",
        "GETSECTION",
        // filters and selections
        "FLTR",
        "SETFILTER",
        "F_FILTER",
        "CHKVAL",
        "SELMARK",
        "CHKTRANS",
        "CHKITEM",
        "RFLAG",
        // print formats
        "CHKPIC",
        "WORD0",
        "CON_N",
        "STRBREAK",
        "GETHBCHAR",
        "LREMOVE",
        "GET_UPDT",
        "PGBRK",
        "INTT",
        // the bill print's groups of variables, named in stored bill formats
        "USPRG1",
        "USPRG2",
        "USPRG_C",
        "USPRG11",
        "USPRG12",
        "USPRG13",
        "USPRG14",
        "USPRG15",
        "USPRG_1",
    };
    return names;
}

TEST(Registry, StoredTextMayCallOnlyWhatItsListNames) {
    kx::registerSystemProcs();
    std::set<std::string> seen;
    for (xb::ProcTable table : kx::systemProcTables())
        for (const xb::ProcDef& d : table) {
            const std::string name(d.name);
            seen.insert(name);
            const bool barred = xb::procEntry(name)->flags & xb::PROC_NOT_FROM_TEXT;
            if (mayBeCalledFromText().count(name))
                EXPECT_FALSE(barred) << name << " is listed for stored text but barred";
            else
                EXPECT_TRUE(barred) << name << " may be called from stored text: bar it, or list it";
        }
    for (const std::string& name : mayBeCalledFromText())
        EXPECT_TRUE(seen.count(name)) << name << " is listed but is no procedure of the system";
}

// Through the expression engine: stored text that names a procedure writing files or the books,
// directly or through a macro, is refused with the engine's message and the procedure never runs.
TEST(Registry, StoredTextCannotRunTheReturnsNorTheMenuProcedures) {
    kx::registerSystemProcs();
    const char* texts[] = {
        R"(&('GSTR1("C:\KX\OUTG", "20260401", "20260430")'))",
        R"(GSTR1("C:\KX\OUTG", "20260401", "20260430"))",
        "AIPRG1()",
        "KRPRG5()",
        "MAPRG1()",
        "MCPRG1()",
        "MRPRG13()",
        "NRPRG1()",
        "NRPRG3()",
        "RPRG26()",
        "GSTR7()",
        R"(EVAL({|| GSTR1("C:\KX\OUTG", "20260401", "20260430")}))",
    };
    for (const char* text : texts) {
        std::vector<xb::Error> seen;
        {
            xb::ErrorBlockScope answer([&](xb::Error& e) {
                seen.push_back(e);
                return xb::ErrorAnswer::substitute(xb::Value());
            });
            xb::evalText(text);
        }
        ASSERT_EQ(seen.size(), 1u) << text;
        EXPECT_EQ(seen[0].genCode, xb::EG_NOFUNC) << text;
        EXPECT_EQ(seen[0].description, "Function not allowed in an expression") << text;
    }
}

// --- the menu rows ---------------------------------------------------------------------------

struct MenuRow {
    std::string where;  // file and line, for the message
    std::string dprg, px2, planPrg;
};

std::vector<MenuRow> menuRows(const std::string& file) {
    const dorvu::Csv csv = dorvu::readCsv(fs::path(KX_SOURCE_DIR) / "data" / file);
    std::vector<MenuRow> rows;
    int line = 1;
    for (const dorvu::Row& r : csv.rows) {
        ++line;
        const std::string where =
            file + ":" + std::to_string(line) + " (" + csv.at(r, "NN") + " " + csv.at(r, "ND") + ")";
        rows.push_back({where, csv.at(r, "DPRG"), csv.at(r, "PX2"), csv.at(r, "PLAN_PRG")});
    }
    return rows;
}

std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// What is wrong with the rows: a row that runs a procedure here names one that is not registered,
// or a row not built yet ("*") plans a procedure that is. Rows that open a sub menu (no
// procedure) or hand over to another program (PX2 "B", "Y" or "U") run nothing here.
std::vector<std::string> menuFaults(const std::vector<MenuRow>& rows) {
    std::vector<std::string> faults;
    for (const MenuRow& r : rows) {
        const std::string prg = trimmed(r.dprg), px2 = trimmed(r.px2), plan = trimmed(r.planPrg);
        if (prg == "*") {
            if (!plan.empty() && xb::findProc(plan))
                faults.push_back(r.where + ": " + plan + " is built but the row still shows \"*\"");
            continue;
        }
        if (prg.empty() || px2 == "B" || px2 == "Y" || px2 == "U") continue;
        if (!xb::findProc(prg)) faults.push_back(r.where + ": " + prg + " is not a procedure of the program");
    }
    return faults;
}

TEST(MenuRows, EveryRowNamesARegisteredProcedureAndNoBuiltOneWaitsBehindAStar) {
    kx::registerSystemProcs();
    for (const char* file : {"menu_sys2a.csv", "menu_sys2k.csv"}) {
        const std::vector<MenuRow> rows = menuRows(file);
        EXPECT_GT(rows.size(), 60u) << file;
        for (const std::string& f : menuFaults(rows)) ADD_FAILURE() << f;
    }
}

TEST(MenuRows, TheCheckFindsAMisspeltNameAndAnUnwiredProcedure) {
    kx::registerSystemProcs();
    struct Case {
        MenuRow row;
        bool fault;
    };
    const Case cases[] = {
        {{"built", "MAPRG1", "", "MAPRG1"}, false},
        {{"misspelt", "MAPGR1", "", "MAPRG1"}, true},
        {{"lower case", "maprg1", "", ""}, false},
        {{"unwired", "*", "", "MOPRG1"}, true},
        {{"planned, no such procedure yet", "*", "", "ZZPRG0"}, false},
        {{"no plan", "*", "", ""}, false},
        {{"sub menu", "", "", ""}, false},
        {{"handed over", "ZEB", "U", "ZEB"}, false},
        {{"to the reports program", "MRPRG13", "Y", "MRPRG13"}, false},
        {{"misspelt, not handed over", "ZEB", "", "ZEB"}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(menuFaults({c.row}).size(), c.fault ? 1u : 0u) << c.row.where;
}

}  // namespace

// --- procedures called by name from C++ ----------------------------------------------------------

// Every name the programs' own code calls or looks up by name (callProc, findProc, the hot keys,
// runByName, the bill screens' callLater) is a registered procedure, but the modules still to be built, whose callers
// look them up first and say "Incomplete Module :" or go on without them.
TEST(Registry, EveryProcedureCalledByNameExists) {
    kx::registerSystemProcs();
    // F6 "Bill from one item" has a key and no behaviour yet.
    const std::set<std::string> notBuilt = {"BILLD"};
    const std::regex call(R"re(\b(?:callProc|findProc|runHotProc|runByName|callLater)\("([A-Z][A-Z0-9_]*)")re");
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(KX_SOURCE_DIR)) {
        const std::string path = e.path().string();
        if (e.path().extension() != ".cpp" || path.find("/tests/") != std::string::npos ||
            path.find("/build") != std::string::npos || path.find("/fuzz/") != std::string::npos ||
            path.find("/bench/") != std::string::npos)
            continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) names.insert((*it)[1]);
    }
    EXPECT_TRUE(names.count("MRP5B") && names.count("GST_HSN") && names.count("FCHALL01")) << "the sources are read";
    for (const std::string& n : names) {
        if (notBuilt.count(n)) continue;
        const xb::ProcEntry* e = xb::procEntry(n);
        EXPECT_TRUE(e && e->fn) << n << " is called by name but not registered";
    }
    // A module built since leaves the list, so that its callers are checked again.
    for (const std::string& n : notBuilt) {
        const xb::ProcEntry* e = xb::procEntry(n);
        EXPECT_FALSE(e && e->fn) << n << " is built: take it off the list of modules still to be built";
    }
}
