// The summary's test fixtures: the demo firm with its saved bills, its sale tables open, the
// print run state set for text files; a summary gathered and printed through a format with the
// values of each band watched as it prints; the dialog run on key scripts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/register.h"
#include "reports/summary.h"
#include "reports/summary_fixed.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen/screen_harness.h"
#include "screen/ui_fixture.h"
#include "support/demo_firm.h"
#include "ui/picklist.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;
namespace sum = kx::sum;

// Gives the trimmed text of a memory variable, or "?" when it is missing or not a string, so a
// watched band records an absent or numeric variable as "?" instead of failing.
std::string var(const std::string& name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string("?");
}

// Overwrites an existing memory variable in place and declares a public one only when none exists,
// so a test that prints twice never declares the same name twice.
void put(const char* n, Value v) {
    if (Value* s = xb::findMemvar(n))
        *s = std::move(v);
    else
        xb::declarePublic(n, std::move(v));
}

// What the bands printed: the row bands' and the totals bands' values.
struct Seen {
    // One map per printed band, in print order, from each watched variable name to its text as
    // var() gives it.
    std::vector<std::map<std::string, std::string>> rows, totals;
    int heads = 0;  // page heads printed
};

class Summary : public kxtest::DemoFirm {
protected:
    // withSavedBills must be set before DemoFirm::SetUp builds the firm; on a fatal failure SetUp
    // stops, so nothing runs against a half-built firm.
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        int m = 0, d = 0;
        // year becomes the first year of the financial year: a month before April belongs to the
        // year before, so a run in February 2025 sets year to 2024.
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
        kx::declarePrintRunState();
        // The print run state is set for plain text output with no printer question, and printer
        // output goes to the file named in MPRINTER.
        rs::F_ASKPRN.set(Value::str("0"));
        rs::PRNTYPE.set(Value::str("0"));
        rs::PCONTROL.set(Value::str("1"));
        rs::O_PRG.set(Value::str(" "));
        rs::MPRINTER.set(Value::str("C:\\printer.out"));
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
    }
    // The band watcher is cleared first so no callback is left holding a pointer to a finished
    // Seen; the terminal is dropped only after device and console are back on the screen.
    void TearDown() override {
        kx::reg::setBandWatcher({});
        sum::closeWorkTables();
        xb::closePrinterFiles();
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        xb::setConsole(true);
        term.reset();
        DemoFirm::TearDown();
    }
    // Gives the date as yyyymmdd, with April to December in year and January to March in year + 1:
    // with year 2024, day(5, 3) is "20240503" and day(2, 10) is "20250210".
    std::string day(int month, int d) const {
        return xb::dateToDtos(xb::dateEncode(month >= 4 ? year : year + 1, month, d));
    }
    // The sales of the period gathered with the options (head, line...), printed through the key
    // into a text file; the file.
    std::string print(sum::Options o, const std::string& from, const std::string& to, Seen* seen,
                      const std::string& sequence = "0", const std::string& subTotal = "1",
                      const std::string& key = "0571") {
        // The period passed in replaces any dates already in the options.
        o.from = from;
        o.to = to;
        // The register tables are locals, so they last through gathering and printing and end when
        // print returns.
        kx::reg::RegisterTables sales(false);
        kx::reg::RegisterTables purchases(true);
        kx::reg::RegisterTables vouchers(std::vector<std::string>{"trans"});
        sum::gather(o);
        // The head and line options go in as one-character strings, the page eject as "1" or "0".
        put("MSEQ", Value::str(std::string(1, o.head)));
        put("MSEQ1", Value::str(std::string(1, o.line)));
        put("MSEQ2", Value::str(sequence));
        put("MSEQ7", Value::str(subTotal));
        put("MSEQ8", Value::str(eject ? "1" : "0"));
        put("MDATE1", Value::str(from));
        put("MDATE2", Value::str(to));
        // Only five-character band names are watched, by their fifth letter: 'C' records the row
        // variables, 'B' the totals variables, 'H' counts a page head; any other band is ignored.
        kx::reg::setBandWatcher([seen](const std::string& band) {
            static const char* const row[] = {"C001", "C004", "C005", "C008", "C009", "C002", "C127", "C128",
                                              "C092", "C093", "C048", "C089", "C032", "C256", "C257"};
            static const char* const total[] = {"B001", "B002", "B004", "B005", "B008", "B009", "B060"};
            std::map<std::string, std::string> m;
            if (band.size() == 5 && band[4] == 'C') {
                for (const char* n : row) m[n] = var(n);
                seen->rows.push_back(m);
            }
            if (band.size() == 5 && band[4] == 'H') ++seen->heads;
            if (band.size() == 5 && band[4] == 'B') {
                for (const char* n : total) m[n] = var(n);
                seen->totals.push_back(m);
            }
        });
        rs::PCONTROL.set(Value::str("1"));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\SUMMARY.TXT"));
        // The watcher is cleared right after printing, so a later print does not add to this Seen;
        // the output is then read from summary.txt under root.
        kx::A_PRINT3(key);
        kx::reg::setBandWatcher({});
        std::ifstream in(root / "summary.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Purchases and vouchers are switched off, and the line defaults to '2'.
    static sum::Options salesOnly(char head, char line = '2') {
        sum::Options o;
        o.head = head;
        o.line = line;
        o.wantPurchases = o.wantVouchers = false;
        return o;
    }
    // A line more at the end of a band of the demo format.
    void addFormLine(const std::string& band, const std::string& text) {
        // chforms is opened only when no area holds it; the new line has sequence 900, one row and
        // KFILE "0".
        if (!xb::areaOf("chforms")) open("chforms");
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("chforms")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str(band));
        xb::fieldPut("SEQ", Value::num(900));
        xb::fieldPut("NR", Value::num(1));
        xb::fieldPut("ND1", Value::str(text));
        xb::fieldPut("KFILE", Value::str("0"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The waiter "1" RAMESH (code-book row "a1").
    void addWaiter() {
        // Appends the code-book row with VN "a1" and VV "RAMESH" to sysfirm, opening sysfirm if
        // needed.
        if (!xb::areaOf("sysfirm")) open("sysfirm");
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("sysfirm")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("VN", Value::str("a1"));
        xb::fieldPut("VV", Value::str("RAMESH"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // May's bill lines sold by the waiter "1" RAMESH.
    void mayByTheWaiter() {
        // Every bills record dated within May gets BGQ "1"; comparing the yyyymmdd strings orders
        // them as dates, and each record is locked before it is written.
        addWaiter();
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("bills")));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BDE").s() >= day(5, 1) && xb::fieldGet("BDE").s() <= day(5, 31)) {
                ASSERT_TRUE(xb::rLock());
                xb::fieldPut("BGQ", Value::str("1"));
                xb::dbCommit();
                xb::dbUnlock();
            }
    }
    // The row of that name among the printed rows.
    static const std::map<std::string, std::string>* rowNamed(const Seen& s, const std::string& name) {
        for (const auto& r : s.rows)
            if (r.at("C001") == name) return &r;
        return nullptr;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
    // Set in SetUp from today's date and used by day() for every date a test builds.
    int year = 0;
    bool eject = false;  // a new page for each group
};

// The dialog: the questions of the format's kinds only, the pickers' entries by edition, the
// refusals, Esc one field back, the stored answers proposed on the next run.
class SummaryDialog : public Summary {
protected:
    // The base terminal is released because the harness's terminal takes the keys; century and
    // dd/mm/yyyy make a typed date the eight digits date() builds.
    void SetUp() override {
        Summary::SetUp();
        if (HasFatalFailure()) return;
        term.reset();  // the harness's terminal takes the keys
        xb::settings().century = true;
        xb::settings().dateFormat = "dd/mm/yyyy";
        xb::settings().eventMask = xb::INKEY_ALL;
        rs::SAL_F.set(Value::str(" bti $ 'A' "));
        rs::F_GSTSYS.set(Value::str("0"));
        rs::SCN1.set(Value::logic(false));
        rs::MVL.set(Value::str("A"));
        rs::MVL0.set(Value::str(" "));
        xb::dbSelectArea(std::string_view("btemp"));
        // The btemp record count before the dialog, which unchanged() compares against.
        bills = xb::lastRec();
    }
    // Runs MRPRG2 under the harness with the scripted answers and returns what h.run reports.
    bool dialog(const std::vector<kxtest::Answer>& answers) {
        return h.run(answers, [] { kx::MRPRG2(); });
    }
    // True when any recorded screen shot shows the text on any of its rows.
    bool seen(const std::string& text) const {
        for (const auto& sh : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (sh.has(r, text)) return true;
        return false;
    }
    // Checks that the sale filter and GST setting are still those from SetUp, that no tsumm area
    // is open, that btemp has as many records as before, and that no summay.txt exists under root.
    void unchanged() {
        EXPECT_EQ(rs::SAL_F.text(), " bti $ 'A' ");
        EXPECT_EQ(rs::F_GSTSYS.text(), "0");
        EXPECT_EQ(xb::areaOf("tsumm"), 0);
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
        EXPECT_EQ(xb::lastRec(), bills);
        EXPECT_EQ(written("summay.txt"), fs::path());
    }
    // Matches file names under root in lower case, so "SUMMAY.TXT" is found as "summay.txt"; gives
    // the first match or an empty path.
    fs::path written(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (xb::lower(e.path().filename().string()) == name) return e.path();
        return {};
    }
    // Reorders day() into ddmmyyyy for typing: "20240503" becomes "03" + "05" + "2024",
    // "03052024".
    std::string date(int month, int d) const {
        const std::string s = day(month, d);
        return s.substr(6, 2) + s.substr(4, 2) + s.substr(0, 4);
    }
    // May through the demo format up to the summary head.
    std::vector<kxtest::Answer> upToHead(const std::string& output) const {
        return {{"format: the demo's", "{Down}{Enter}"},
                {"start", "{Ctrl-Y}" + date(5, 1)},
                {"last", "{Ctrl-Y}" + date(5, 31)},
                {"output", output}};
    }
    // The name SUMMAY is the file unchanged() looks for, so a run that must leave no output is
    // checked against the same name.
    std::vector<kxtest::Answer> toDisk(const std::string& head, const std::string& line,
                                       const std::string& store = "{Enter}",
                                       const std::string& output = "{Down}{Enter}") const {
        std::vector<kxtest::Answer> a = upToHead(output);
        a.insert(a.end(), {{"head", head},
                           {"line", line},
                           {"sequence: head", "{Enter}"},
                           {"sub-total: No", "{Enter}"},
                           {"sales: all", "{Enter}"},
                           {"page eject: No", "{Enter}"},
                           {"store", store},
                           {"name", "{Ctrl-Y}SUMMAY{Enter}"},
                           {"type: text", "{Down}{Enter}"}});
        return a;
    }
    kxtest::ScreenHarness h;
    // rec is built from h.term(), so h must stay declared before rec for the harness to exist when
    // rec is constructed.
    kxtest::KeyRecorder rec{h.term()};
    uint32_t bills = 0;
};

}  // namespace
