// The logbook driven by key scripts: a daily entry of a machine with its meter, run hours and
// working time, whose duration differs from the time recorded and is accepted anyway; a code that
// is no machine is refused and leaves the logbook as it was.
#include <cstdio>
#include <string>
#include <vector>

#include "backoffice/logbook.h"
#include "core/libstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "unit/backoffice/logbook_rows.h"

namespace {

using xb::Value;

// Fixture over the demo firm: it adds the codes E0001, E0002 and F0001 to F0005 and fixes four
// activities on E0001, so each test starts from the same machine and items. Its helpers read the
// tables back as one string, so a test can compare everything at once.
class LogbookScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // Stops if the base setup failed fatally, so no rows are added to a firm that is not
        // there.
        if (HasFatalFailure()) return;
        // Opens only the tables that have no work area yet (areaOf returns 0), so a table the base
        // fixture already opened is not opened a second time.
        for (const char* t : {"machine", "activity", "bprod", "area", "impdays"})
            if (xb::areaOf(t) == 0) open(t);
        // E0001 and E0002 differ only in the third argument. The refusal tests type E0002 and
        // expect "Such machine does not exists", so a code added with an empty third argument is
        // not taken as a machine there.
        logtest::addArea("E0001", "CRUSHER-1", "      1");
        logtest::addArea("E0002", "STORE ROOM", "");
        // padr makes each name exactly 20 characters, so the suffix after it always starts at the
        // 21st; the suffixes are passed on as given.
        logtest::addArea("F0001", xb::padr("METER", 20) + "R082", "");
        logtest::addArea("F0002", xb::padr("RUN HOURS", 20) + "N052", "");
        logtest::addArea("F0003", xb::padr("WORK TIME", 20) + "T", "");
        logtest::addArea("F0004", xb::padr("OIL CHANGE", 20) + "R082", "");
        logtest::addArea("F0005", xb::padr("GREASING", 20) + "N052", "");
        // F0005 is left out so the activities test can add it, and F0002 is present so adding it
        // again is refused. The daily entry saves values only for F0001 to F0003, not for F0004,
        // which is set with type "1" and depends on F0001.
        logtest::addActivity("E0001", "F0001", "101", "0", "", 2);
        logtest::addActivity("E0001", "F0002", "102", "0", "", 2);
        logtest::addActivity("E0001", "F0003", "103", "0", "", 2);
        logtest::addActivity("E0001", "F0004", "201", "1", "F0001", 2);
    }
    // The key script of a daily entry of E0001 on today: 4.15 hours, meter 1450, run hours 3 and
    // work time 2.30.
    static std::vector<kxtest::Answer> logAddDaily() {
        // Twenty answers. The 18th, "Y", answers the duration question, which the first test
        // reaches by cutting the script to its first 17. "A" and "E0001" carry no Enter, since a
        // full field moves on by itself.
        return {{"menu: logbook entry", "{Enter}"},
                {"working date: today", "{Enter}"},
                {"type: daily", "{Enter}"},
                {"the list: add", "{Ins}"},
                {"series: a full field moves on", "A"},
                {"entry no.: the proposed one", "{Enter}"},
                {"machine: a full field moves on", "E0001"},
                {"reference: none", "{Enter}"},
                {"operators: none", "{Enter}{Enter}{Enter}"},
                {"time of entry", "4.15{Enter}"},
                {"site: none", "{Enter}"},
                {"shift A", "{Enter}"},
                {"the grid: the first activity", "{Enter}"},
                {"meter, then the next item", "1450{Enter}{Enter}"},
                {"run hours, then the next item", "3{Enter}{Enter}"},
                {"work time, the last item", "2.30{Enter}{Enter}"},
                {"the grid: leave", "{Esc}"},
                {"duration differs: accept", "Y"},
                {"the list: leave", "{Esc}"},
                {"menu: leave", "{Esc}"}};
    }
    // Lists every undeleted machine row as entry no., series with number, machine code and
    // duration, then every undeleted activity row as code=value; an empty string means nothing is
    // logged. Activity rows are not tied to their machine row, which is enough because each test
    // logs one entry.
    static std::string logged() {
        std::string out;
        // fieldGet reads the currently selected area, so the area is switched before each loop.
        xb::dbSelectArea(std::string_view("machine"));
        // Example: a row with BBN "0000001", VTYPE "A", VNO 1, BSC "E0001" and DUR "4.15" gives
        // "0000001 A1 E0001 4.15;". long() drops any fraction of VNO.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out += xb::alltrim(xb::fieldGet("BBN").s()) + " " + xb::alltrim(xb::fieldGet("VTYPE").s()) +
                       std::to_string(long(xb::fieldGet("VNO").n())) + " " + xb::alltrim(xb::fieldGet("BSC").s()) +
                       " " + xb::alltrim(xb::fieldGet("DUR").s()) + ";";
        xb::dbSelectArea(std::string_view("activity"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out += " " + xb::alltrim(xb::fieldGet("BIC").s()) + "=" + xb::alltrim(xb::fieldGet("BBH").s());
        return out;
    }
    // The activity rows of E0001: code, serial, type, depending activity, due value and active flag.
    static std::string activities() {
        // Goes through activitiesOfMachine rather than a table. Example: a qty of 3 times 100 is
        // 300, which strNum with width 8 and 2 decimals gives as "  300.00", the value the
        // activities test expects after typing 300.
        std::string out;
        for (const kx::LogActivity& a : kx::activitiesOfMachine("E0001"))
            out += a.code + " " + a.serial + " " + a.type + " " + a.depends + " " + xb::strNum(a.qty * 100, 8, 2) +
                   " " + (a.active ? "Y" : "N") + ";";
        return out;
    }
    // The maintenance rows of impdays: machine, job, old date and reading, days, due date, ACT.
    static std::string jobs() {
        std::string out;
        xb::dbSelectArea(std::string_view("impdays"));
        // Clears any filter on impdays first, so every undeleted row is listed whatever filter the
        // area had.
        xb::dbClearFilter();
        // alltrim cuts only the ends of a field, so inner spaces stay. The expected "0401   1200"
        // after the year is the one DNC field, holding the old date and the reading together.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out += xb::alltrim(xb::fieldGet("DPC").s()) + " " + xb::alltrim(xb::fieldGet("DTW").s()) + " " +
                       xb::alltrim(xb::fieldGet("DNC").s()) + " " + std::to_string(int(xb::fieldGet("NEXTDUE").n())) +
                       " " + xb::alltrim(xb::fieldGet("DUEDT").s()) + " " + xb::alltrim(xb::fieldGet("ACT").s()) + ";";
        return out;
    }
};

// The first run stops at the question; the second, on the same harness, answers it and saves.
TEST_F(LogbookScreens, ADailyEntryWithItsValuesIsSaved) {
    kxtest::ScreenHarness h;
    // The time of the entry (4.15) is not the work time recorded (2.30): asked before the save.
    std::vector<kxtest::Answer> upToTheQuestion = logAddDaily();
    // Keeps answers 1 to 17, up to the Esc that leaves the grid, so the script ends with the
    // duration question on screen and "Y" is never typed.
    upToTheQuestion.resize(17);
    // With the script ended at the question, the run is expected to report false, and its dump
    // holds the question's text.
    EXPECT_FALSE(h.run(upToTheQuestion, [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("Incomplete activities of duration 4.15 Y to accept anyway"), std::string::npos)
        << h.dump();
    // Nothing is written before the question is answered.
    EXPECT_EQ(logged(), "");
    // The entry number is still 0000001 because the cut run saved nothing.
    ASSERT_TRUE(h.run(logAddDaily(), [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Trace: series A and number 1 give "A1", and the time of entry 4.15 is the duration. The
    // values 1450, 3 and 2.30 come back with two decimals as 1450.00, 3.00 and 2.30.
    EXPECT_EQ(logged(), "0000001 A1 E0001 4.15; F0001=1450.00 F0002=3.00 F0003=2.30");
}

// Enter on an entry of the list asks it again with its values: a new meter reading replaces the
// old one under the same key and number, the other values kept.
TEST_F(LogbookScreens, AnEntryIsEditedUnderItsKey) {
    kxtest::ScreenHarness h;
    // Logs the entry first, so the list has a row below the add line.
    ASSERT_TRUE(h.run(logAddDaily(), [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    ASSERT_TRUE(h.run({{"menu: logbook entry", "{Enter}"},
                       {"working date: today", "{Enter}"},
                       {"type: daily", "{Enter}"},
                       {"the list: the entry below the add line", "{Down}{Enter}"},
                       {"confirm the date", "{Enter}"},
                       {"series: kept", "{Enter}"},
                       {"entry no.: kept", "{Enter}"},
                       {"machine: kept", "{Enter}"},
                       {"reference: kept", "{Enter}"},
                       {"operators: none", "{Enter}{Enter}{Enter}"},
                       {"time of entry: kept", "{Enter}"},
                       {"site: kept", "{Enter}"},
                       {"shift: kept", "{Enter}"},
                       {"the grid: the meter", "{Enter}"},
                       {"meter: a new reading, this item only", "1500{Enter}{Up}{Enter}"},
                       {"the grid: leave", "{Esc}"},
                       {"duration differs: accept", "Y"},
                       {"the list: leave", "{Esc}"},
                       {"menu: leave", "{Esc}"}},
                      [] { kx::AMPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Only F0001 changes, from 1450.00 to 1500.00. The key 0000001 A1 and the other values stay,
    // and no extra activity row appears.
    EXPECT_EQ(logged(), "0000001 A1 E0001 4.15; F0001=1500.00 F0002=3.00 F0003=2.30");
}

// A machine of nine activities: the grid goes on past the seventh, and the eighth and ninth are
// saved as typed, not as proposed.
TEST_F(LogbookScreens, EveryActivityOfTheGridIsAskedAndSaved) {
    // E0003 gets the same third argument as E0001, so it is accepted as a machine. Its activities
    // are added in the loop below, before the run.
    logtest::addArea("E0003", "MIXER", "      1");
    std::vector<kxtest::Answer> keys = {{"menu: logbook entry", "{Enter}"},
                                        {"working date: today", "{Enter}"},
                                        {"type: daily", "{Enter}"},
                                        {"the list: add", "{Ins}"},
                                        {"series: a full field moves on", "A"},
                                        {"entry no.: the proposed one", "{Enter}"},
                                        {"machine: a full field moves on", "E0003"},
                                        {"reference", "R1{Enter}"},
                                        {"operators: none", "{Enter}{Enter}{Enter}"},
                                        {"time of entry: none", "{Enter}"},
                                        {"site: none", "{Enter}"},
                                        {"shift A", "{Enter}"},
                                        {"the grid: the first activity", "{Enter}"}};
    // No time of entry is typed, so DUR trims to "" and the row ends "E0003 ;", with the space
    // before the semicolon.
    std::string want = "0000001 A1 E0003 ;";
    for (int i = 1; i <= 9; ++i) {
        // Codes F0011 to F0019, clear of the fixture's F0001 to F0005.
        const std::string code = "F001" + std::to_string(i);
        logtest::addArea(code, xb::padr("STEP " + std::to_string(i), 20) + "N052", "");
        logtest::addActivity("E0003", code, std::to_string(100 + i), "0", "", 0);
        keys.push_back(
            {"step " + std::to_string(i) + ", then the next item", std::to_string(11 * i) + "{Enter}{Enter}"});
        want += " " + code + "=" + std::to_string(11 * i) + ".00";
    }
    // Three Escs leave the grid, the list and the menu; no duration question is scripted for this
    // entry without a time.
    keys.push_back({"the grid: leave", "{Esc}"});
    keys.push_back({"the list: leave", "{Esc}"});
    keys.push_back({"menu: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(keys, [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(logged(), want);
    xb::dbSelectArea(std::string_view("machine"));
    xb::dbGoTop();
    // The reference typed as R1 is read from BSC0 of the first machine row, the only one logged.
    EXPECT_EQ(xb::alltrim(xb::fieldGet("BSC0").s()), "R1");
}

// A machine of 23 activities: the grid scrolls to the last, every value is saved, and an edit of
// the 22nd keeps the values of the 21st and 23rd.
TEST_F(LogbookScreens, AMachineOfMoreThanTwentyActivitiesKeepsThemAll) {
    logtest::addArea("E0003", "MIXER", "      1");
    // An empty machine code builds the edit script: Down and Enter pick the logged entry, two
    // Enters confirm its date and series, and Enter keeps the machine. A code builds the add
    // script with Ins, series A and that code.
    const auto start = [](const std::string& machine) {
        return std::vector<kxtest::Answer>{{"menu: logbook entry", "{Enter}"},
                                           {"working date: today", "{Enter}"},
                                           {"type: daily", "{Enter}"},
                                           {"the list", machine.empty() ? "{Down}{Enter}" : "{Ins}"},
                                           {"date or series", machine.empty() ? "{Enter}{Enter}" : "A"},
                                           {"entry no.", "{Enter}"},
                                           {"machine", machine.empty() ? "{Enter}" : machine},
                                           {"reference: none", "{Enter}"},
                                           {"operators: none", "{Enter}{Enter}{Enter}"},
                                           {"time of entry: none", "{Enter}"},
                                           {"site: none", "{Enter}"},
                                           {"shift A", "{Enter}"},
                                           {"the grid: the first activity", "{Enter}"}};
    };
    std::vector<kxtest::Answer> keys = start("E0003");
    std::string want = "0000001 A1 E0003 ;", edited = want;
    for (int i = 1; i <= 23; ++i) {
        // Five characters plus the terminator. i from 1 to 23 gives F0021 to F0043, which never
        // collide with F0001 to F0005.
        char code[6];
        std::snprintf(code, sizeof code, "F%04d", 20 + i);
        logtest::addArea(code, xb::padr("STEP " + std::to_string(i), 20) + "N052", "");
        logtest::addActivity("E0003", code, std::to_string(100 + i), "0", "", 0);
        keys.push_back(
            {"step " + std::to_string(i) + ", then the next item", std::to_string(i + 10) + "{Enter}{Enter}"});
        want += " " + std::string(code) + "=" + std::to_string(i + 10) + ".00";
        // edited is want with only F0042, the 22nd, set to 7.00.
        edited += " " + std::string(code) + "=" + (i == 22 ? std::string("7.00") : std::to_string(i + 10) + ".00");
    }
    for (const char* k : {"{Esc}", "{Esc}", "{Esc}"}) keys.push_back({"leave", k});
    kxtest::ScreenHarness h;
    // The same harness runs both scripts, the second on the entry the first saved.
    ASSERT_TRUE(h.run(keys, [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(logged(), want);

    keys = start("");
    // Drops the final Enter on the first activity, so the cursor can move first: End goes to the
    // 23rd and Up to the 22nd.
    keys.pop_back();
    keys.push_back({"the grid: the 22nd", "{End}{Up}"});
    keys.push_back({"the 22nd shows its value", "{Enter}"});
    keys.push_back({"a new value, this item only", "7{Enter}{Up}{Enter}"});
    for (const char* k : {"{Esc}", "{Esc}", "{Esc}"}) keys.push_back({"leave", k});
    ASSERT_TRUE(h.run(keys, [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // 7.00 for F0042 only, with F0041=31.00 and F0043=33.00 kept.
    EXPECT_EQ(logged(), edited);
}

// Typing E0002, added with an empty third argument, is refused with a message, and nothing reaches
// the logbook.
TEST_F(LogbookScreens, AnUnknownMachineIsRefused) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"menu: logbook entry", "{Enter}"},
                        {"working date: today", "{Enter}"},
                        {"type: daily", "{Enter}"},
                        {"the list: add", "{Ins}"},
                        {"series", "A"},
                        {"entry no.", "{Enter}"},
                        {"machine: a code of the kind not marked a machine", "E0002"}},
                       [] { kx::AMPRG1(); }));
    // The script ends at the message, so the run reports false and the dump shows its text.
    EXPECT_NE(h.dump().find("Such machine does not exists"), std::string::npos) << h.dump();
    EXPECT_EQ(logged(), "");
}

// Row 4 of the menu asks the reporting date and the output of the due report; Esc at the output
// goes back to the date, and from there to the menu, writing nothing.
TEST_F(LogbookScreens, TheDueReportAsksItsDateAndOutput) {
    kxtest::ScreenHarness h;
    // Three Downs from row 1 reach row 4. After Esc at the output the script ends back at the
    // date, so the run reports false.
    EXPECT_FALSE(h.run({{"menu: due report", "{Down}{Down}{Down}{Enter}"},
                        {"reporting date: today", "{Enter}"},
                        {"output: back", "{Esc}"}},
                       [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("Enter reporting date"), std::string::npos) << h.dump();
    // The dump must not hold the text "Incomplete Module".
    EXPECT_EQ(h.dump().find("Incomplete Module"), std::string::npos) << h.dump();
    // Esc at the date returns to the menu and Esc there ends the program, so this script runs out
    // completely.
    ASSERT_TRUE(h.run({{"menu: due report", "{Down}{Down}{Down}{Enter}"},
                       {"reporting date: leave", "{Esc}"},
                       {"menu: leave", "{Esc}"}},
                      [] { kx::AMPRG1(); }))
        << h.stoppedAt() << h.dump();
    // Neither run wrote to the logbook.
    EXPECT_EQ(logged(), "");
}

// Row 2 of the menu fixes the activities of a machine: a maintenance job added after 300 of the
// run hours; an activity the machine has already and an unknown one are refused and change
// nothing.
TEST_F(LogbookScreens, ActivitiesOfAMachineAreFixed) {
    // Taken before the add, so the expected string is the old rows plus one.
    const std::string before = activities();
    kxtest::ScreenHarness h;
    // One Down from row 1 reaches row 2.
    ASSERT_TRUE(h.run({{"menu: activities of a machine", "{Down}{Enter}"},
                       {"machine: a full field moves on", "E0001"},
                       {"the list: add", "{Ins}"},
                       {"activity: a full field moves on", "F0005"},
                       {"type: maintenance", "{Down}{Enter}"},
                       {"entry serial", "5{Enter}"},
                       {"depends on the run hours", "F0002"},
                       {"due after 300", "300{Enter}"},
                       {"active", "{Enter}"},
                       {"the list: leave", "{Esc}"},
                       {"menu: leave", "{Esc}"}},
                      [] { kx::AMPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Traced: serial 5 is typed and the row shows 205, beside F0004's 201, also of type 1. The due
    // value 300 shows as "  300.00" through strNum with width 8.
    EXPECT_EQ(activities(), before + "F0005 205 1 F0002   300.00 Y;");

    // Taken after the add, so both refusals are checked against the fixed rows plus F0005.
    const std::string added = activities();
    // The script ends at the refusal message, so the run reports false.
    EXPECT_FALSE(h.run({{"menu: activities of a machine", "{Down}{Enter}"},
                        {"machine", "E0001"},
                        {"the list: add", "{Ins}"},
                        {"activity: unknown", "F0099"}},
                       [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("Such activity does not exist"), std::string::npos) << h.dump();
    // F0002 is already fixed on E0001. The script answers through the active flag and expects the
    // refusal message in the dump.
    EXPECT_FALSE(h.run({{"menu: activities of a machine", "{Down}{Enter}"},
                        {"machine", "E0001"},
                        {"the list: add", "{Ins}"},
                        {"activity: one the machine has", "F0002"},
                        {"type: daily", "{Enter}"},
                        {"entry serial", "9{Enter}"},
                        {"active", "{Enter}"}},
                       [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("Activity already fixed for this machine"), std::string::npos) << h.dump();
    // Neither refusal changed E0001's rows.
    EXPECT_EQ(activities(), added);
    EXPECT_EQ(h.dump().find("Incomplete Module"), std::string::npos) << h.dump();
}

// Row 3 keeps date-based maintenance jobs in the important dates: a job of a machine with its old
// date, meter reading and days; the same machine and job again, with a key other than Y, modifies
// the row there; an unknown machine is refused.
TEST_F(LogbookScreens, DateBasedJobsAreKeptInTheImportantDates) {
    // The year comes from DATE1, so "0401" plus the year is April 1. The stored form, year first,
    // appears in the expected strings below.
    const std::string year = std::to_string(xb::dateYear(kx::rs::DATE1.value().j()));
    // Builds the add script for E0001 and F0004 with the given reading and days; more goes before
    // the two Escs that leave the list and the menu.
    auto add = [&](const char* reading, const char* days, std::vector<kxtest::Answer> more) {
        std::vector<kxtest::Answer> keys = {{"menu: date-based jobs", "{Down}{Down}{Enter}"},
                                            {"the list: add", "{Ins}"},
                                            {"machine: a full field moves on", "E0001"},
                                            {"job: a full field moves on", "F0004"},
                                            {"old date: a full field moves on", "0401" + year},
                                            {"meter reading", std::string(reading) + "{Enter}"},
                                            {"days to the next maintenance", std::string(days) + "{Enter}"}};
        keys.insert(keys.end(), more.begin(), more.end());
        keys.push_back({"the list: leave", "{Esc}"});
        keys.push_back({"menu: leave", "{Esc}"});
        return keys;
    };
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(add("1200", "30", {}), [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Traced: April 1 plus 30 days is May 1, stored as the year followed by 0501.
    EXPECT_EQ(jobs(), "E0001 F0004 " + year + "0401   1200 30 " + year + "0501 1;");
    // The same machine and job again meet the exists question, answered N.
    ASSERT_TRUE(h.run(add("1500", "45", {{"entry exists: modify", "N"}}), [] { kx::AMPRG1(); }))
        << h.stoppedAt() << h.dump();
    // Reading 1500 and days 45 replace the old ones in the one row. April 1 plus 45 days is May
    // 16, as April has 30 days.
    EXPECT_EQ(jobs(), "E0001 F0004 " + year + "0401   1500 45 " + year + "0516 1;");
    EXPECT_FALSE(h.run({{"menu: date-based jobs", "{Down}{Down}{Enter}"},
                        {"the list: add", "{Ins}"},
                        {"machine: not marked a machine", "E0002"}},
                       [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("Such machine does not exists"), std::string::npos) << h.dump();
    // The refused code left the row as it was.
    EXPECT_EQ(jobs(), "E0001 F0004 " + year + "0401   1500 45 " + year + "0516 1;");
}

// The list's keys: F4 shows an entry with its values; F3 asks the period of the print and refuses a
// last date before the first; F7 narrows the list to a date range that holds no entry.
TEST_F(LogbookScreens, TheListViewsPrintsAndNarrowsItsEntries) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(logAddDaily(), [] { kx::AMPRG1(); })) << h.stoppedAt() << h.dump();
    // The three answers that open the list of daily entries; with() appends each test's keys after
    // them.
    const std::vector<kxtest::Answer> list = {
        {"menu: logbook entry", "{Enter}"}, {"working date: today", "{Enter}"}, {"type: daily", "{Enter}"}};
    auto with = [&](std::vector<kxtest::Answer> more) {
        std::vector<kxtest::Answer> keys = list;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    // Down reaches the logged entry below the add line. The script ends with its values shown, so
    // the run reports false.
    EXPECT_FALSE(h.run(with({{"the list: F4 on the entry", "{Down}{F4}"}}), [] { kx::AMPRG1(); }));
    // Names fill 12 columns before the colon: METER plus seven spaces, WORK TIME plus three.
    EXPECT_NE(h.dump().find("METER       : 1450.00"), std::string::npos) << h.dump();
    EXPECT_NE(h.dump().find("WORK TIME   : 2.30"), std::string::npos) << h.dump();

    // April 1 of DATE1's year, typed as a full date field, so no Enter follows.
    const std::string yearStart = "0401" + std::to_string(xb::dateYear(kx::rs::DATE1.value().j()));
    EXPECT_FALSE(h.run(with({{"the list: F3", "{F3}"},
                             {"from date: today", "{Enter}"},
                             {"last date: the year's first day", yearStart}}),
                       [] { kx::AMPRG1(); }));
    // The from date is today and the last date typed is April 1, and the print stops with this
    // message.
    EXPECT_NE(h.dump().find("Last date exeeds the start date"), std::string::npos) << h.dump();
    // A second machine with the run hours under the meter's serial is named before the print.
    logtest::addArea("E0003", "MIXER-3", "      1");
    // Added only now, so the earlier runs of this test never see E0003.
    logtest::addActivity("E0003", "F0002", "101", "0", "", 0);
    EXPECT_FALSE(h.run(with({{"the list: F3", "{F3}"},
                             {"from date: today", "{Enter}"},
                             {"last date: today", "{Enter}"},
                             {"sequence: entry-wise", "{Enter}"},
                             {"machines: all", "{Enter}"},
                             {"output: printer", "{Enter}"}}),
                       [] { kx::AMPRG1(); }));
    // The machine is named in the message by its name MIXER-3, not its code.
    EXPECT_NE(h.dump().find("Serial of activities differs for MIXER-3"), std::string::npos) << h.dump();

    // The start and last dates are both April 1; the entry logged today falls outside that range.
    EXPECT_FALSE(h.run(with({{"the list: F7", "{F7}"},
                             {"criteria: date range", "{Enter}"},
                             {"start date", yearStart},
                             {"last date", yearStart},
                             {"criteria: leave", "{Esc}"}}),
                       [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("Pickup machine activity report"), std::string::npos) << h.dump();
    EXPECT_EQ(h.dump().find("CRUSHER-1"), std::string::npos) << h.dump();
    // An empty key string runs the list with no keys. CRUSHER-1 is back, so the narrowing of the
    // previous run is not kept.
    EXPECT_FALSE(h.run(with({{"the list: as it was", ""}}), [] { kx::AMPRG1(); }));
    EXPECT_NE(h.dump().find("CRUSHER-1"), std::string::npos) << h.dump();
    // Viewing, the refused prints and the narrowing left the entry as logged.
    EXPECT_EQ(logged(), "0000001 A1 E0001 4.15; F0001=1450.00 F0002=3.00 F0003=2.30");
}

}  // namespace
