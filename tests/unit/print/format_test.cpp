// The format choice and the variable cache on the demo firm.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "format_rows.h"
#include "print/format.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;
namespace rs = kx::rs;

// The aggregate order is fco, fno, act, ptr, admin; the brace lists in the cases fill fields in
// that order. ptr defaults to "0" and admin to empty.
struct Format {
    std::string fco, fno, act, ptr = "0", admin = "";
};

// Each test gets the demo firm with a headless terminal and the three format tables open. The
// print run state is declared once those tables are open.
class FormatChoice : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        term = std::make_unique<xb::HeadlessTerminal>();
        open("crforms");
        open("chforms");
        open("cvforms");
        kx::declarePrintRunState();
    }
    void TearDown() override {
        // The terminal is released before the firm is torn down, the reverse of SetUp.
        term.reset();
        DemoFirm::TearDown();
    }
    // All rows are appended first and committed once. Every row gets header section "H" and a name
    // built from its letter.
    void formats(const std::vector<Format>& fs) {
        xb::dbSelectArea("crforms");
        for (const Format& f : fs) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("FCO", Value::str(f.fco));
            xb::fieldPut("FNO", Value::str(f.fno));
            xb::fieldPut("FNA", Value::str("FORMAT " + f.fno));
            xb::fieldPut("ACT", Value::str(f.act));
            xb::fieldPut("PTR", Value::str(f.ptr));
            xb::fieldPut("FHD1", Value::str("H"));
            xb::fieldPut("ADMINFLG", Value::str(f.admin));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    void line(const std::string& nn, const std::string& nd1) { printtest::formatLine(nn, nd1); }
    void variable(const std::string& fno, const std::string& fvn, const std::string& fvx,
                  const std::string& fno0 = "1") {
        printtest::formatVariable(fno, fvn, fvx, fno0);
    }
    std::vector<std::string> cached() {
        std::vector<std::string> names;
        xb::dbSelectArea("cvftemp");
        // Cached names are trimmed and sorted, so the order in which rows were cached does not
        // matter to the comparisons.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) names.push_back(xb::alltrim(xb::fieldGet("FVN").s()));
        std::sort(names.begin(), names.end());
        return names;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// Each case starts from an empty crforms and calls RFORMAT with "011". The result key is code plus
// letter, "DEF", or "" when the operator gives up. PCONTROL takes the chosen format's output kind
// only in the direct-letter case.
TEST_F(FormatChoice, ChoicesThatShowNoList) {
    struct Case {
        const char* name;
        std::vector<Format> formats;
        std::string letter;
        std::string user;
        std::string keys;
        std::string key;
        std::string pcontrol;
    };
    const std::vector<Case> cases = {
        {"no active format and no default", {{"011", "A", "N"}}, " ", "0", "", "DEF", "1"},
        {"one active format is taken silently", {{"011", "A", "N"}, {"011", "B", "Y", "2"}}, " ", "0", "", "011B", "1"},
        {"a direct letter that does not exist falls back", {{"011", "B", "Y", "2"}}, "Q", "0", "", "011B", "1"},
        {"a direct letter that exists is taken with its output kind",
         {{"011", "B", "N", "2"}},
         "B",
         "0",
         "",
         "011B",
         "2"},
        {"an administrator-only format for an operator", {{"011", "B", "Y", "0", "1"}}, " ", "1", "{Enter}", "", "1"},
        {"an administrator-only format for the administrator",
         {{"011", "B", "Y", "0", "1"}},
         " ",
         "0",
         "",
         "011B",
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xb::dbSelectArea("crforms");
        // The file lock is taken before every row is deleted, so an earlier case's formats cannot
        // be chosen.
        ASSERT_TRUE(xb::fLock());
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::dbDelete();
        xb::dbUnlock();
        formats(c.formats);
        rs::MUCODE.set(Value::str(c.user));
        xb::declarePublic("TRIGHT", Value::str("1"));
        rs::PCONTROL.set(Value::str("1"));
        // The keys are typed in advance, and keysLeft() of 0 proves every key was consumed. The
        // operator case presses Enter and gets "".
        term->type(c.keys);
        const std::string before = term->dump();
        std::string key = "011";
        kx::RFORMAT(key, false, c.letter);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(rs::PCONTROL.text(), c.pcontrol);
        EXPECT_EQ(term->keysLeft(), 0u);
        EXPECT_EQ(term->dump(), before);  // the screen is put back
    }
}

// CHKVAR caches the variables named in the format's lines, such as H001+H002, D001 and HM99
// through 011AF. It also caches every D5xx user variable and what each names. H003 of format B,
// the unnamed H004 and the pitch X001 are left out.
TEST_F(FormatChoice, TheCacheIsKeptForTheSameFormatAndRebuiltForAnother) {
    line("011AH", "H001+H002");
    line("011AD", "D001");
    line("011BH", "H003");
    variable("0111H", "H001", "'ONE'");
    variable("0111H", "H002", "'TWO'", "A");
    variable("0111H", "H003", "'THREE'");
    variable("0111H", "H004", "'UNUSED'");
    variable("0111D", "D001", "'DETAIL'");
    variable("0111D", "D501", "D502+'X'");  // a user variable named in no line, and what it names
    variable("0111D", "D502", "'Y'");
    variable("00001", "X001", "CHR(15)");  // a pitch named in no line
    variable("0111H", "HM99", "'  '");
    line("011AF", "HM99");

    kx::CHKVAR("011A");
    EXPECT_EQ(cached(), (std::vector<std::string>{"D001", "D501", "D502", "H001", "H002", "HM99"}));
    EXPECT_TRUE(kx::prs::LMARGIN.isTrue());
    EXPECT_FALSE(kx::prs::LDSTRIKE.isTrue());

    // The same format again: the cache stays (a row put in by hand survives).
    xb::dbSelectArea("cvftemp");
    // A row added by hand survives the second CHKVAR on "011A", which shows the cache was not
    // rebuilt.
    xb::dbAppend();
    xb::fieldPut("FVN", Value::str("ZZZZ"));
    kx::CHKVAR("011A");
    EXPECT_EQ(cached().back(), "ZZZZ");

    // Another format: rebuilt.
    kx::CHKVAR("011B");
    EXPECT_EQ(cached(), (std::vector<std::string>{"D501", "D502", "H003"}));
    EXPECT_FALSE(kx::prs::LMARGIN.isTrue());
}

}  // namespace

namespace {

// Two nodes accept the heading of one format at once: the customer row is appended once (under
// the table lock, looked for again there) and holds one of the two headings.
TEST_F(FormatChoice, TwoNodesEditingTheHeadingMakeOneRow) {
    formats({{"011", "A", "Y"}, {"011", "B", "Y"}});
    line("011AH", "H400");
    // Closing every area lets each node open its own tables.
    xb::dbCloseAll();
    kxtest::runNodes(
        2,
        [&](int n) {
            // Each node opens its tables, then types Enter, a heading "NODE<n>" and Enter for the
            // heading prompt.
            for (const char* t : {"crforms", "chforms", "customer"}) open(t);
            term = std::make_unique<xb::HeadlessTerminal>();
            term->type("{Enter}NODE" + std::to_string(n) + "{Enter}");
            rs::SCN1.set(Value::logic(true));  // a disk file: no copies asked
            rs::MUCODE.set(Value::str("0"));
        },
        [&](int) {
            // Both nodes run RFORMAT at once and each must end with "011A".
            std::string key = "011";
            kx::RFORMAT(key);
            EXPECT_EQ(key, "011A");
        });
    // Afterwards exactly one customer row with CCC "011AH" may exist, holding either node's
    // heading in CA1.
    open("customer");
    int rows = 0;
    std::string heading;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(xb::fieldGet("CCC").s()) == "011AH") {
            ++rows;
            heading = xb::alltrim(xb::fieldGet("CA1").s());
        }
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(heading == "NODE0" || heading == "NODE1") << heading;
}

}  // namespace
