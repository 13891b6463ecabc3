// The logbook of machines: durations, the cumulative value of a depending activity, and entries
// saved on the demo firm, by two nodes at once too.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backoffice/logbook.h"
#include "backoffice/procs.h"
#include "core/libstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "support/nodes.h"
#include "unit/backoffice/format_lines.h"
#include "unit/backoffice/logbook_rows.h"

namespace {

using xb::Value;

TEST(LogbookDurations, DecimalHoursAndHoursMinutes) {
    EXPECT_DOUBLE_EQ(kx::decTime(2.50), 2.30);
    EXPECT_DOUBLE_EQ(kx::decTime(0.25), 0.15);
    EXPECT_DOUBLE_EQ(kx::decTime(1.9999), 2.00);
    EXPECT_DOUBLE_EQ(kx::timeDec("2.30"), 2.50);
    EXPECT_DOUBLE_EQ(kx::timeDec("1.45"), 1.75);
    EXPECT_DOUBLE_EQ(kx::timeDec(""), 0);
    EXPECT_DOUBLE_EQ(kx::addTimes({"2.30", "1.45"}), 4.15);
    Value v = Value::num(2.5);
    kx::DEC_TIME(v);
    EXPECT_DOUBLE_EQ(v.n(), 2.30);
    Value t = Value::str("2.30");
    kx::TIME_DEC(t);
    EXPECT_DOUBLE_EQ(t.n(), 2.50);
}

TEST(LogbookDue, CumulativeValueSinceTheLastService) {
    struct Case {
        const char* what;
        char entry;
        std::vector<kx::LogReading> readings;
        std::string last;
        double cumulative;
    };
    const Case cases[] = {
        {"meter readings: the last less the one at the service",
         'R',
         {{"202704010000001", "1100"}, {"202704050000002", "1200"}, {"202704200000003", "1450"}},
         "202704050000002",
         250},
        {"run hours since the service",
         'N',
         {{"202704010000001", "7"}, {"202704050000002", "3"}, {"202704060000003", "4.5"}, {"202704070000004", "2"}},
         "202704050000001",
         9.5},
        {"times add as hours", 'T', {{"202704060000003", "2.30"}, {"202704070000004", "1.45"}}, "", 4.25},
        {"later than the reporting date left out", 'N', {{"202704060000003", "3"}, {"202705010000004", "2"}}, "", 3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(kx::cumulativeSince(c.entry, c.readings, c.last, "20270430"), c.cumulative) << c.what;
}

class Logbook : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        openLogTables();
        // A machine and its activities: meter reading, run hours, a time, and the service that
        // falls due after 2 x 100 of the meter.
        logtest::addArea("E0001", "CRUSHER-1", "");
        logtest::addArea("F0001", xb::padr("METER", 20) + "R082", "");
        logtest::addArea("F0002", xb::padr("RUN HOURS", 20) + "N052", "");
        logtest::addArea("F0003", xb::padr("WORK TIME", 20) + "T", "");
        logtest::addArea("F0004", xb::padr("OIL CHANGE", 20) + "R082", "");
        logtest::addArea("F0005", xb::padr("LOAD", 20) + "N052" + "10*2", "");
        logtest::addActivity("E0001", "F0001", "101", "0", "", 0);
        logtest::addActivity("E0001", "F0002", "102", "0", "", 0);
        logtest::addActivity("E0001", "F0003", "103", "0", "", 0);
        logtest::addActivity("E0001", "F0004", "201", "1", "F0001", 2);
        logtest::addActivity("E0001", "F0005", "104", "0", "", 0, "1");  // not active
    }
    void openLogTables() {
        for (const char* t : {"machine", "activity", "bprod", "area"})
            if (xb::areaOf(t) == 0) open(t);
        if (xb::areaOf("sysfirm") == 0) {
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\sysfirm", "sysfirm", 1));
            ASSERT_TRUE(xb::dbSetIndex(firm + "\\sysfirm"));
        }
    }
    static kx::LogEntry entry(const std::string& date, const std::string& type,
                              const std::map<std::string, std::string>& values) {
        kx::LogEntry e;
        e.series = "A";
        e.date = date;
        e.machine = "E0001";
        e.logType = type;
        for (const kx::LogActivity& a : kx::machineActivities("E0001", type == "0"))
            if (values.count(a.code))
                e.values.push_back({a, kx::storedActivityValue(a, Value::str(values.at(a.code)))});
        return e;
    }
    // E0001 marked as a machine; E0002, a second machine named before it, and E0003 not one.
    static void markMachines() {
        xb::dbSelectArea(std::string_view("area"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::alltrim(xb::fieldGet("ACE").s()) == "E0001") {
                ASSERT_TRUE(xb::dbRLock());
                xb::fieldPut("ANE1", Value::str("      1"));
                xb::dbCommit();
                xb::dbUnlock();
            }
        logtest::addArea("E0002", "BORER-2", "      1");
        logtest::addArea("E0003", "ANVIL", "");
    }
    static std::string day(const std::string& mmdd) {
        return std::to_string(xb::dateYear(kx::rs::DATE1.value().j())) + mmdd;
    }
    static std::vector<std::string> liveKeys(const char* alias) {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) out.push_back(xb::alltrim(xb::fieldGet("BBN").s()));
        return out;
    }
};

TEST_F(Logbook, ADailyEntryNeverListsMaintenanceActivities) {
    std::vector<std::string> daily, all;
    for (const kx::LogActivity& a : kx::machineActivities("E0001", true)) daily.push_back(a.code);
    for (const kx::LogActivity& a : kx::machineActivities("E0001", false)) all.push_back(a.code);
    EXPECT_EQ(daily, (std::vector<std::string>{"F0001", "F0002", "F0003"}));
    EXPECT_EQ(all, (std::vector<std::string>{"F0001", "F0002", "F0003", "F0004"}));
    const kx::LogActivity meter = kx::machineActivities("E0001", true).front();
    EXPECT_EQ(meter.entry, 'R');
    EXPECT_EQ(meter.size, 8);
    EXPECT_EQ(meter.dec, 2);
    EXPECT_EQ(kx::storedActivityValue(meter, Value::str("1450")), " 1450.00");
}

TEST_F(Logbook, AFormulaProposesAValueUnderTheRulesOfStoredText) {
    kx::LogActivity a;
    a.entry = 'N';
    a.size = 5;
    a.dec = 2;
    a.formula = "10*2";
    EXPECT_EQ(kx::activityProposal(a), "20.00");
    a.formula = "MEMOWRIT(\"x.txt\",\"y\")";  // a writing function is refused: no proposal
    EXPECT_EQ(kx::activityProposal(a), "");
    a.formula = "10*";
    EXPECT_EQ(kx::activityProposal(a), "");
}

TEST_F(Logbook, EntriesSavedAndTheServiceFallsDue) {
    kx::LogEntry first = entry(day("0605"), "0", {{"F0001", "1200"}, {"F0002", "3"}, {"F0003", "2.30"}});
    kx::LogSaved s = kx::saveLogEntry(first);
    ASSERT_TRUE(s.why.empty()) << s.why;
    EXPECT_EQ(s.key, "0000001");
    kx::LogEntry service = entry(day("0605"), "1", {{"F0004", "1200"}});
    ASSERT_TRUE(kx::saveLogEntry(service).why.empty());
    kx::LogEntry later = entry(day("0620"), "0", {{"F0001", "1450"}, {"F0002", "4.5"}});
    ASSERT_TRUE(kx::saveLogEntry(later).why.empty());
    EXPECT_EQ(later.key, "0000003");
    const std::vector<kx::DueJob> jobs = kx::dueJobs("E0001", day("0630"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].activity, "F0004");
    EXPECT_DOUBLE_EQ(jobs[0].lastExec, 1200);
    EXPECT_DOUBLE_EQ(jobs[0].cumulative, 250);
    EXPECT_DOUBLE_EQ(jobs[0].due, 200);
    EXPECT_TRUE(jobs[0].isDue);
    // Before the later reading nothing is due.
    EXPECT_FALSE(kx::dueJobs("E0001", day("0610"))[0].isDue);
    // The service value raised the job's last execution.
    EXPECT_DOUBLE_EQ(kx::machineActivities("E0001", false)[3].lastExec, 1200);

    // Editing keeps the key and replaces the values; cancelling frees the entry and its values.
    later.values.pop_back();
    ASSERT_TRUE(kx::saveLogEntry(later).why.empty());
    EXPECT_EQ(later.key, "0000003");
    int values = 0;
    for (const std::string& k : liveKeys("activity")) values += k == "0000003";
    EXPECT_EQ(values, 1);
    kx::removeLogEntry("0000003", true);
    EXPECT_EQ(liveKeys("machine"), (std::vector<std::string>{"0000001", "0000002"}));
    for (const std::string& k : liveKeys("activity")) EXPECT_NE(k, "0000003");
    // The next entry takes the key after the last in use.
    kx::LogEntry again = entry(day("0621"), "0", {{"F0002", "1"}});
    ASSERT_TRUE(kx::saveLogEntry(again).why.empty());
    EXPECT_EQ(again.key, "0000003");
}

TEST_F(Logbook, TwoNodesSavingAtOnceTakeKeysAndNumbersOnce) {
    constexpr int kNodes = 2, kEach = 8;
    xb::dbCloseAll();
    kxtest::runNodes(
        kNodes, [&](int) { openLogTables(); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                kx::LogEntry e = entry(day("0605"), "0", {{"F0002", std::to_string(n + 1)}});
                e.number = 1;  // both propose the same number
                const kx::LogSaved s = kx::saveLogEntry(e);
                EXPECT_TRUE(s.why.empty()) << s.why;
            }
        });
    openLogTables();
    const std::vector<std::string> keys = liveKeys("machine");
    EXPECT_EQ(keys.size(), size_t(kNodes * kEach));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    std::set<double> numbers;
    xb::dbSelectArea(std::string_view("machine"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) {
            EXPECT_TRUE(numbers.insert(xb::fieldGet("VNO").n()).second) << xb::fieldGet("VNO").n();
        }
    const std::vector<std::string> values = liveKeys("activity");
    EXPECT_EQ(std::set<std::string>(values.begin(), values.end()), std::set<std::string>(keys.begin(), keys.end()));
    EXPECT_EQ(values.size(), keys.size());
}

// The activities of a machine (AMPRG2): a row stored under the table lock of bprod, refused when
// it names no activity, repeats one, has a serial outside 1 to 99, a maintenance job without a
// depending activity or a negative due value; a changed row keeps its LAST_EXEC; the rows copied
// onto another machine replace its own.
TEST_F(Logbook, ActivitiesOfAMachineStoredRefusedAndCopied) {
    markMachines();
    logtest::addArea("F0006", xb::padr("GREASING", 20) + "N052", "");
    auto row = [](const char* code, const char* type, int serial, const char* depends, double due) {
        kx::LogActivity a;
        a.code = code;
        a.type = type;
        a.serial = kx::storedActivitySerial(type, serial);
        a.depends = depends;
        a.qty = due / 100;
        return a;
    };
    struct Case {
        const char* what;
        const char* machine;
        kx::LogActivity row;
        const char* refusal;
    };
    const Case cases[] = {
        {"no machine", "E0003", row("F0006", "0", 5, "", 0), " Such machine does not exists"},
        {"no activity", "E0001", row("F0099", "0", 5, "", 0), " Such activity does not exist"},
        {"an activity the machine has", "E0001", row("F0002", "0", 5, "", 0),
         "Activity already fixed for this machine"},
        {"serial 0", "E0001", row("F0006", "0", 0, "", 0), "Invalid no."},
        {"a job without its depending activity", "E0001", row("F0006", "1", 5, "", 300),
         " Such activity does not exist"},
        {"a job depending on itself", "E0001", row("F0006", "1", 5, "F0006", 300), " Such activity does not exist"},
        {"a negative due value", "E0001", row("F0006", "1", 5, "F0002", -1), "Negative value not allowed"},
        {"a job after 300 run hours", "E0001", row("F0006", "1", 5, "F0002", 300), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::storeMachineActivity(c.machine, c.row), c.refusal) << c.what;
    std::vector<kx::LogActivity> rows = kx::activitiesOfMachine("E0001");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5].code, "F0006");
    EXPECT_EQ(rows[5].serial, "205");
    EXPECT_DOUBLE_EQ(rows[5].qty * 100, 300);
    // A changed job keeps the last execution recorded.
    kx::LogActivity oil = rows[4];
    ASSERT_EQ(oil.code, "F0004");
    kx::LogEntry service = entry(day("0605"), "1", {{"F0004", "1200"}});
    ASSERT_TRUE(kx::saveLogEntry(service).why.empty());
    oil.qty = 5;
    oil.rec = rows[4].rec;
    EXPECT_EQ(kx::storeMachineActivity("E0001", oil), "");
    rows = kx::activitiesOfMachine("E0001");
    EXPECT_DOUBLE_EQ(rows[4].qty, 5);
    EXPECT_DOUBLE_EQ(rows[4].lastExec, 1200);
    // Removed: the machine no longer lists it.
    kx::removeMachineActivity(rows[5].rec);
    EXPECT_EQ(kx::activitiesOfMachine("E0001").size(), 5u);
    // Copied onto E0002 (which had a row of its own) and not onto E0003, which is no machine.
    ASSERT_EQ(kx::storeMachineActivity("E0002", row("F0006", "0", 1, "", 0)), "");
    EXPECT_EQ(kx::copyMachineActivities("E0001", {"E0002", "E0003", "E0001"}), 1);
    std::vector<std::string> copied;
    for (const kx::LogActivity& a : kx::activitiesOfMachine("E0002")) copied.push_back(a.code + a.serial);
    EXPECT_EQ(copied, (std::vector<std::string>{"F0001101", "F0002102", "F0003103", "F0005104", "F0004201"}));
    EXPECT_TRUE(kx::activitiesOfMachine("E0003").empty());
}

// Two nodes fixing the same activities for one machine at once: each activity is stored once (the
// check that the machine has it already is made under the table lock), and the copies onto the
// other machine leave it the rows of one copy.
TEST_F(Logbook, TwoNodesFixingActivitiesAtOnceStoreEachOnce) {
    markMachines();
    logtest::addArea("F0006", xb::padr("GREASING", 20) + "N052", "");
    logtest::addArea("F0007", xb::padr("CLEANING", 20) + "N052", "");
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [&](int) { openLogTables(); },
        [&](int) {
            for (const char* code : {"F0006", "F0007"}) {
                kx::LogActivity a;
                a.code = code;
                a.serial = kx::storedActivitySerial("0", code[4] - '0');
                const std::string why = kx::storeMachineActivity("E0001", a);
                EXPECT_TRUE(why.empty() || why == "Activity already fixed for this machine") << why;
            }
            EXPECT_EQ(kx::copyMachineActivities("E0001", {"E0002"}), 1);
        });
    openLogTables();
    std::vector<std::string> codes, copied;
    for (const kx::LogActivity& a : kx::activitiesOfMachine("E0001")) codes.push_back(a.code);
    for (const kx::LogActivity& a : kx::activitiesOfMachine("E0002")) copied.push_back(a.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"F0001", "F0002", "F0003", "F0005", "F0006", "F0007", "F0004"}));
    EXPECT_EQ(copied, codes);
}

// The due report printed through a user format of report "033": the machines in name order, each
// job with its due and cumulative values; a code-list row not marked as a machine is left out.
class LogbookDuePrint : public Logbook {
protected:
    void SetUp() override {
        Logbook::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"crforms", "chforms", "cvforms"})
            if (xb::areaOf(t) == 0) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
        markMachines();
        logtest::addActivity("E0002", "F0004", "201", "1", "F0002", 0.05);
        logtest::addActivity("E0003", "F0004", "201", "1", "F0002", 0.05);
    }
    void TearDown() override {
        kx::chooseDuePrint({});
        kxtest::endFormatPrinting();
        term.reset();
        Logbook::TearDown();
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(LogbookDuePrint, JobsPrintByMachineWithTheirDueValues) {
    kx::LogEntry first = entry(day("0605"), "0", {{"F0001", "1200"}, {"F0002", "3"}});
    ASSERT_TRUE(kx::saveLogEntry(first).why.empty());
    kx::LogEntry service = entry(day("0605"), "1", {{"F0004", "1200"}});
    ASSERT_TRUE(kx::saveLogEntry(service).why.empty());
    kx::LogEntry later = entry(day("0620"), "0", {{"F0001", "1450"}});
    ASSERT_TRUE(kx::saveLogEntry(later).why.empty());
    designertest::writeFormat("033A", "'DUE '+H006",
                              "C001+C003+' '+C002+' '+C005+' '+C004+' '+C006+C007+C008+' '+C009+C010", "'END'");
    kx::chooseDuePrint(day("0630"));
    std::vector<std::string> printed = designertest::printThroughEngine(root, "033A");
    for (std::string& l : printed) l = xb::alltrim(l);
    const std::string y = day("").substr(0, 4);
    // BORER-2 has no service yet: nothing since, 5.00 due. CRUSHER-1: 1450 - 1200 of the meter
    // since the service at 1200, 200.00 due.
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "DUE 30/06/" + y, "Y1 BORER-2 1 OIL CHANGE RUN HOURS      5.00      0.00 No      0.00",
                           "Y2 CRUSHER-1 1 OIL CHANGE METER    200.00    250.00 Yes   1200.00", "END"}))
        << term->dump();
}

// The logbook print (report "032") date-wise: readings and numbers added, times added as
// hours.minutes, one row a date; the footer totals the five columns of the machine's activities in
// B021-B025 and leaves B026-B040 blank; a machine whose serials differ is named.
TEST_F(LogbookDuePrint, TheLogbookPrintsDateWiseWithItsColumnTotals) {
    logtest::addArea("F0006", xb::padr("FUEL", 20) + "N062", "");
    logtest::addActivity("E0001", "F0006", "105", "0", "", 0);
    logtest::addActivity("E0002", "F0001", "102", "0", "", 0);
    for (const auto& [d, values] : std::vector<std::pair<std::string, std::map<std::string, std::string>>>{
             {"0605", {{"F0001", "1200"}, {"F0002", "3"}, {"F0003", "2.30"}}},
             {"0605", {{"F0002", "4.5"}, {"F0003", "1.45"}}},
             {"0620", {{"F0001", "1450"}, {"F0002", "2"}}}}) {
        kx::LogEntry e = entry(day(d), "0", values);
        ASSERT_TRUE(kx::saveLogEntry(e).why.empty());
    }
    kx::LogPrintChoice c{day("0601"), day("0630"), 1, {"E0001"}};
    EXPECT_EQ(kx::logPrintRows({day("0601"), day("0630"), 1, {"E0001", "E0002"}}).differing,
              (std::vector<std::string>{"E0002"}));
    const kx::LogPrint rows = kx::logPrintRows(c);
    ASSERT_EQ(rows.columns.size(), 5u);
    EXPECT_EQ(rows.columns[3].code, "F0006");
    designertest::writeFormat("032A", "'LOG '+H006+'-'+H007+' '+H008+H014",
                              "C001+C003+C004+' '+C008+'|'+C021+'|'+C022+'|'+C023",
                              "'T'+B021+'|'+B022+'|'+B023+'|'+B024+'|'+B025+'|'+B026+'|'+B040+'|'");
    kx::chooseLogPrint(c);
    std::vector<std::string> printed = designertest::printThroughEngine(root, "032A");
    kx::chooseLogPrint({});
    // The widths are the format's business (its variables' sizes): compared without blanks.
    for (std::string& l : printed) std::erase(l, ' ');
    const std::string y = day("").substr(0, 4);
    auto n = [](double v, int) { return xb::alltrim(xb::strNum(v, 12, 2)); };
    EXPECT_EQ(printed,
              (std::vector<std::string>{
                  "LOG01/06/" + y + "-30/06/" + y + "METERFUEL",
                  "Y1105/06/" + y + "|" + n(1200, 8) + "|" + n(7.5, 5) + "|" + n(4.15, 5),
                  "N1220/06/" + y + "|" + n(1450, 8) + "|" + n(2, 5) + "|" + n(0, 5),
                  "T" + n(2650, 10) + "|" + n(9.5, 7) + "|" + n(4.15, 6) + "|" + n(0, 8) + "|" + n(0, 10) + "|||"}))
        << term->dump();
}

TEST(LogbookFilter, SelectionsJoinedWithAnd) {
    struct Case {
        const char* what;
        kx::LogSelection s;
        std::string filter;
    };
    const Case cases[] = {
        {"nothing chosen", {}, ""},
        {"dates", {"20260601", "20260630", "", {}, {}}, "BDE>=\"20260601\" .and. BDE<=\"20260630\""},
        {"series letters", {"", "", "ab", {}, {}}, "VTYPE$\"AB\""},
        {"machines", {"", "", "", {"E0001", "E0002"}, {}}, "(BSC==\"E0001\" .or. BSC==\"E0002\")"},
        {"an operator in any of the three places",
         {"", "", "", {}, {"S0001"}},
         "((BSM==\"S0001\") .or. (BSM1==\"S0001\") .or. (BSM2==\"S0001\"))"},
        {"a code with a quote stays a literal", {"", "", "", {"E\"001"}, {}}, "(BSC=='E\"001')"},
        {"a code with both quotes is dropped", {"x", "", "", {"E\"0'1"}, {}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::logFilter(c.s), c.filter) << c.what;
}

}  // namespace
