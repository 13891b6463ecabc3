// The audit log and its day file, the folder and text helpers, and the archive backup with the
// archiver and upload stand-ins.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <string_view>

#include "core/auditlog.h"
#include "core/backup.h"
#include "core/procs.h"
#include "core/screenkit.h"
#include "runtime/sys/files.h"
#include "runtime/sys/process.h"
#include "runtime/value/dates.h"
#include "unit/core/firm/firm_fixture.h"

namespace {

using firmtest::Kit;
using firmtest::readFile;
using xb::Value;
namespace fs = std::filesystem;

const char* const kXdi = "C:\\KX\\A2223";

// True only when s holds n characters from index at and every one is an ASCII digit. The bound
// check comes first, so a short string gives false instead of reading past its end: on "1|AUDT|12"
// (size 9), at 7 with n 2 passes, but at 8 with n 2 fails because 10 > 9.
bool digitsAt(const std::string& s, size_t at, size_t n) {
    if (at + n > s.size()) return false;
    for (size_t i = at; i < at + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

class Backup : public firmtest::Tree {
public:
    fs::path firmDir, rarHost;

    void SetUp() override {
        Tree::SetUp();
        // Registering the procedures lets callProc reach GETLOGS by name, as the entry modules do.
        xb::registerProcs(kx::kBackupProcs);
        // LOGLINES starts as an empty array in every test. GETLOGS appends to it and WRITETXT
        // empties it, so tests never see lines left over from another test.
        xb::declarePublic("LOGLINES", Value::array());  // the main program's run state
        rarHost = machine / "rar.exe";
        arrangeOnce("Backup", [this] {
            addFirm('A', "a2223", "20220401", "20230331");
            fs::copy_file(fs::path(KX_BINARY_DIR) / "tools" / "rar", rarHost, fs::copy_options::overwrite_existing);
            install("ruddock");
        });
        firmDir = dorvu::firmFolder(tree, 'A');
        set("XVN", "cA");
        set("XDI", kXdi);
        set("O_PRG", "1");
        ::unsetenv("KX_RUDDOCK_FAIL");
        // The dd/mm/yy format makes ctod("05/04/23") read as day 5 of month 4. Audit lines then
        // print dates in that same form.
        xb::settings().dateFormat = "dd/mm/yy";
    }

    // P_BACKUP as firm opening builds it from the firm row's BACKUP.
    void backupFrom(const std::string& setting) {
        // Writes the BACKUP field of firm row cA and positions on that row. backupSettings(true)
        // then derives P_BACKUP from it, and closing every table afterwards leaves the test with
        // no open areas.
        putRow("cA", {{"BACKUP", Value::str(setting)}});
        ASSERT_TRUE(onRow("cA"));
        kx::backupSettings(true);
        xb::dbCloseAll();
    }

    // The audit test table: one field of each kind, indexed on its code.
    void makeAudt() {
        // One field of each kind (character, numeric with decimals, signed numeric, date, logical,
        // and a note with leading blanks), so the audit line shows how each kind is rendered.
        ASSERT_TRUE(xb::dbCreate(std::string(kXdi) + "\\audt", {{"CODE", 'C', 6, 0},
                                                                {"AMT", 'N', 10, 2},
                                                                {"QTY", 'N', 5, 0},
                                                                {"BDATE", 'D', 8, 0},
                                                                {"PAID", 'L', 1, 0},
                                                                {"NOTE", 'C', 12, 0}}));
        ASSERT_TRUE(xb::dbUseArea(true, std::string(kXdi) + "\\audt", "AUDT", 1));
        ASSERT_TRUE(xb::dbCreateIndex(std::string(kXdi) + "\\audt", "CODE"));
        // The rows are appended out of code order, so record numbers and index order differ:
        // record 2 is A1, record 3 is B2 and record 4 is D4. The audit and reopen tests rely on
        // that.
        for (const char* c : {"C3", "A1", "B2", "D4"}) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("CODE", Value::str(c));
            xb::fieldPut("AMT", Value::num(12.5, 2));
            xb::fieldPut("QTY", Value::num(-3));
            xb::fieldPut("BDATE", Value::date(xb::ctod("05/04/23")));
            xb::fieldPut("PAID", Value::logic(true));
            xb::fieldPut("NOTE", Value::str("  two words"));
        }
        // Committing before closing means openAudt reopens the rows and the index from disk.
        xb::dbCommit();
        xb::dbCloseArea();
    }
    // Opens audt shared under its name in area n with its index.
    static void openAudt(int n) {
        // Selecting area n first decides where the table lands; tests later check that exact area
        // number.
        xb::dbSelectArea(n);
        ASSERT_TRUE(xb::dbUseArea(false, std::string(kXdi) + "\\audt", "AUDT", 1));
        ASSERT_TRUE(xb::dbSetIndex(std::string(kXdi) + "\\audt"));
    }

    // The names the archiver stand-in lists in an archive.
    std::set<std::string> listed(const std::string& archive) {
        xb::RunOptions o;
        o.stdoutFile = "C:\\list.txt";
        const xb::RunResult r = xb::runProgram(rarHost.string(), {"lb", archive}, o);
        EXPECT_TRUE(r.ok()) << r.error;
        std::set<std::string> out;
        std::istringstream in(readFile(dir / "list.txt"));
        for (std::string l; std::getline(in, l);) out.insert(l);
        return out;
    }

    // Returns a copy, so tests read it again after each GETLOGS or WRITETXT call, since both
    // change the memvar.
    static Value logLines() { return *xb::findMemvar("LOGLINES"); }
    static std::string dayFile() {
        const int32_t t = xb::today();
        char d[16];
        // Builds ddmmyy with each part zero-padded to two digits, taking the year mod 100. The
        // result is the Dt<ddmmyy>.txt name under C:\KX\back_.
        std::snprintf(d, sizeof d, "%02d%02d%02d", xb::dateDay(t), xb::dateMonth(t), xb::dateYear(t) % 100);
        return std::string("C:\\KX\\back_\\Dt") + d + ".txt";
    }
};

// --- the audit log ---------------------------------------------------------------------------

TEST_F(Backup, AuditLogRecordsTheOldAndNewVersionOfAChangedRecordInTheDayFile) {
    makeAudt();
    set("DATELOG", dayFile());
    // The table sits in area 5 on record 3 while area 1 is selected. GETLOGS must then work by
    // alias from another area, and the checks below confirm it restores both the area and the
    // record.
    openAudt(5);
    xb::dbGoTo(3);  // B2
    xb::dbSelectArea(1);

    // The old version, through the procedure by name as the entry modules call it.
    Value& lines = *xb::findMemvar("LOGLINES");
    // Arguments as the entry modules pass them: a lower-case alias, an array of record numbers,
    // LOGLINES by reference so lines are appended into the memvar itself, and the action letter.
    xb::ArgList a;
    a.add(Value::str("audt"));
    a.add(Value::array({Value::num(2)}));
    a.addRef(lines);
    a.add(Value::str("O"));
    xb::callProc("GETLOGS", std::move(a));
    EXPECT_EQ(xb::currentArea(), 1) << "the caller's area stays selected";
    xb::dbSelectArea(5);
    EXPECT_EQ(xb::recNo(), 3u) << "the table stays on its record";

    // The record changed, then its new version.
    xb::dbGoTo(2);
    // Record 2 is locked before its fields change and unlocked before its new version is logged
    // with action N.
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("AMT", Value::num(7, 2));
    xb::fieldPut("BDATE", Value::date(xb::ctod("31/12/22")));
    xb::fieldPut("PAID", Value::logic(false));
    xb::dbUnlock();
    kx::GETLOGS("AUDT", {2}, *xb::findMemvar("LOGLINES"), "N");

    // Only record 2 was asked for, once with O and once with N, so exactly two lines are expected.
    ASSERT_EQ(logLines().a().items.size(), 2u);
    std::vector<std::string> tails;
    for (const Value& v : logLines().a().items) {
        // O_PRG, alias, time, record number, then the action and the fields.
        const std::string& l = v.s();
        // Checking the length first keeps the fixed-offset checks below inside the string.
        ASSERT_GT(l.size(), 19u) << l;
        // "1" comes from O_PRG set in SetUp. The alias is upper case even when it was passed in
        // lower case.
        EXPECT_EQ(l.substr(0, 7), "1|AUDT|") << l;
        EXPECT_TRUE(digitsAt(l, 7, 2) && l[9] == ':' && digitsAt(l, 10, 2) && l[12] == ':' && digitsAt(l, 13, 2)) << l;
        // Offsets 7 to 14 hold HH:MM:SS; record number 2 sits between bars at 15 to 17.
        EXPECT_EQ(l.substr(15, 3), "|2|") << l;
        tails.push_back(l.substr(18));
    }
    // The rendering shown: numbers keep their decimals (12.50, 7.00), -3 keeps its sign, dates are
    // dd/mm/yy, logicals are T or F, and the note's leading blanks are trimmed.
    EXPECT_EQ(tails,
              (std::vector<std::string>{"O|A1|12.50|-3|05/04/23|T|two words", "N|A1|7.00|-3|31/12/22|F|two words"}));

    // Both lines go to the day file together, parted by one CR; the backup folder is made.
    const std::vector<std::string> expectLines = {logLines().a().items[0].s(), logLines().a().items[1].s()};
    // WRITETXT returns the file name on success. The lines are copied beforehand because the call
    // empties LOGLINES.
    EXPECT_EQ(kx::WRITETXT(dayFile(), logLines()), dayFile());
    EXPECT_TRUE(logLines().a().items.empty()) << "LOGLINES is emptied";
    const fs::path host = xb::hostPath(dayFile());
    ASSERT_FALSE(host.empty());
    // Lines are parted by a single CR, with nothing after the last one.
    EXPECT_EQ(readFile(host), expectLines[0] + "\r" + expectLines[1]);

    // A later write adds a CR and its line, with no line break at the end.
    kx::GETLOGS("audt", {4}, *xb::findMemvar("LOGLINES"), "D");
    // Index 0 is the only line, since the earlier WRITETXT emptied LOGLINES.
    const std::string third = logLines().a().items[0].s();
    kx::WRITETXT(dayFile(), logLines());
    EXPECT_EQ(readFile(host), expectLines[0] + "\r" + expectLines[1] + "\r" + third);
}

TEST_F(Backup, AuditOffOrTableClosedRecordsNothing) {
    makeAudt();
    openAudt(2);
    struct Case {
        const char* datelog;
        const char* alias;
    };
    // Three cases log nothing: an empty DATELOG, a DATELOG of only blanks, and an alias that is
    // not open.
    for (const Case& c : {Case{"", "AUDT"}, Case{"   ", "AUDT"}, Case{"C:\\KX\\back_\\Dt010123.txt", "NOTOPEN"}}) {
        set("DATELOG", c.datelog);
        kx::GETLOGS(c.alias, {1, 2}, *xb::findMemvar("LOGLINES"), "N");
        EXPECT_TRUE(logLines().a().items.empty()) << c.datelog << " " << c.alias;
    }
    // A blank file name writes nothing and leaves the lines.
    xb::findMemvar("LOGLINES")->a().items.push_back(Value::str("kept"));
    // A blank name returns an empty string and keeps the pending lines for a later write.
    EXPECT_EQ(kx::WRITETXT("", logLines()), "");
    EXPECT_EQ(logLines().a().items.size(), 1u);
    EXPECT_FALSE(fs::exists(home / "back_"));
}

// The waiting writer tells the other node through a pipe when it says it waits, so the other node
// lets go only then, however slow the machine.
class WaitSignal : public kx::ScreenKit {
public:
    // Wraps the active screen kit and passes every call through. On the wait message it also
    // writes one byte to the pipe, which releases the child process.
    WaitSignal(kx::ScreenKit* inner, int fd) : inner_(inner), fd_(fd) {}
    void message(int row, std::string_view text) override {
        inner_->message(row, text);
        // A failed pipe write is recorded as a test failure instead of being ignored.
        if (text.starts_with("Waiting for unlocking") && ::write(fd_, "w", 1) != 1) ADD_FAILURE() << "pipe";
    }
    std::string box(int row, std::string_view text) override { return inner_->box(row, text); }

private:
    kx::ScreenKit* inner_;
    int fd_;
};

TEST_F(Backup, DayFileWriteWaitsForAnotherNodesLock) {
    const fs::path host = xb::hostPath(dayFile(), true);
    fs::create_directories(host.parent_path());
    { std::ofstream(host, std::ios::binary) << "first"; }
    // ready carries child to parent once the lock is held; waiting carries parent to child once
    // the writer reports that it waits.
    int ready[2], waiting[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(waiting), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another node: holds the day file until the writer waits for it (at most 30 s), then
        // writes its own line.
        const int fd = ::open(host.c_str(), O_RDWR);
        // A zeroed flock with SEEK_SET covers the whole file. F_OFD_SETLK does not block, so if
        // the lock cannot be taken the child exits with 1 at once.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &fl) != 0) ::_exit(1);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        struct pollfd p {
            waiting[0], POLLIN, 0
        };
        // The child waits at most 30000 ms for the wait signal. A timeout exits with 2, which the
        // parent reports as the writer never having waited.
        if (::poll(&p, 1, 30000) != 1) ::_exit(2);
        ::lseek(fd, 0, SEEK_END);
        // The child appends its own line while still holding the lock. _exit then releases the
        // lock and skips the test framework's exit handlers in the child.
        if (::write(fd, "\rnode2", 6) != 6) ::_exit(1);
        ::_exit(0);
    }
    char c;
    // Blocking here until the child holds the lock guarantees that WRITETXT finds the day file
    // locked.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    kx::ScreenKit* const kit = kx::screenKit();
    WaitSignal signal(kit, waiting[1]);
    // The wrapper is installed only around the write; the original kit is put back right after.
    kx::setScreenKit(&signal);
    kx::WRITETXT(dayFile(), Value::array({Value::str("node1")}));
    kx::setScreenKit(kit);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the writer never waited";
    for (int fd : {ready[0], ready[1], waiting[0], waiting[1]}) ::close(fd);
    // node2 comes before node1 because the writer waited for the lock and then appended after the
    // child's line.
    EXPECT_EQ(readFile(host), "first\rnode2\rnode1") << "the two nodes' lines are not interleaved";
    ASSERT_FALSE(Kit::get().warns.empty());
    EXPECT_EQ(Kit::get().warns.front(), "Waiting for unlocking " + dayFile());
}

TEST_F(Backup, TextFileAndFolderHelpers) {
    EXPECT_TRUE(kx::CREATETXT("C:\\t.txt", {"one", "two", "three"}));
    // CREATETXT joins lines with CR LF and adds nothing after the last line, unlike WRITETXT's
    // single CR.
    EXPECT_EQ(readFile(dir / "t.txt"), "one\r\ntwo\r\nthree");

    { std::ofstream(dir / "plain") << "x"; }
    struct Case {
        const char* folder;
        bool fails;
        bool made;
    };
    // Cases: a bare drive, which needs nothing made; a folder that already exists; a nested new
    // folder; and a path under a plain file, which cannot be made. CREATEDIR returns true on
    // failure.
    for (const Case& c : {Case{"C:", false, false}, Case{"C:\\KX", false, true}, Case{"C:\\new\\deep", false, true},
                          Case{"C:\\plain\\sub", true, false}}) {
        Kit::get().boxes.clear();
        EXPECT_EQ(kx::CREATEDIR(c.folder), c.fails) << c.folder;
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(xb::hostPath(c.folder))) << c.folder;
        }
        if (c.fails) {
            ASSERT_EQ(Kit::get().boxes.size(), 1u);
            EXPECT_EQ(Kit::get().boxes[0], std::string("Unable to create ") + c.folder + " folder to hold file");
        } else {
            EXPECT_TRUE(Kit::get().boxes.empty()) << c.folder;
        }
    }
    // A day file that cannot be made says so and leaves the lines.
    Kit::get().boxes.clear();
    xb::findMemvar("LOGLINES")->a().items.push_back(Value::str("kept"));
    // The folder part names the plain file made above, so the day file cannot be created.
    kx::WRITETXT("C:\\plain\\Dt010123.txt", logLines());
    ASSERT_EQ(Kit::get().boxes.size(), 1u);
    EXPECT_EQ(Kit::get().boxes[0], "Unable to create file for transaction log C:\\plain\\Dt010123.txt");
    EXPECT_EQ(logLines().a().items.size(), 1u);
}

// --- the archive backup ------------------------------------------------------------------------

TEST_F(Backup, ArchiveHoldsEveryTableOfTheFirmAndSysmainUnderLetterDateAndTime) {
    // With this setting P_BACKUP splits into nine bar-separated parts; p[7] holds the comma list
    // of tables used below.
    backupFrom("0|0|0|||");
    const std::string tables = firmtest::Tree::text("P_BACKUP");
    std::vector<std::string> p;
    {
        std::istringstream in(tables);
        for (std::string part; std::getline(in, part, '|');) p.push_back(part);
    }
    ASSERT_EQ(p.size(), 9u);
    // Times taken before and after AUTOBACK bracket the call, so the name may come from any second
    // that ticks during it.
    const std::time_t before = std::time(nullptr);
    const std::string archive = kx::AUTOBACK();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(Kit::get().boxes.empty()) << Kit::get().boxes.front();

    // A blank folder means ZDI\back_; the name is letter, date and time.
    std::set<std::string> names;
    for (std::time_t t = before; t <= after; ++t) names.insert(kx::archiveName("C:\\KX\\back_", "A", t));
    EXPECT_EQ(names.count(archive), 1u) << archive;
    // 33 characters: the 14-character prefix, 8 date digits, an underscore, 6 time digits and
    // ".rar".
    ASSERT_EQ(archive.size(), 33u) << archive;
    EXPECT_EQ(archive.substr(0, 14), "C:\\KX\\back_\\A_") << archive;
    EXPECT_TRUE(digitsAt(archive, 14, 8) && archive[22] == '_' && digitsAt(archive, 23, 6)) << archive;
    EXPECT_EQ(archive.substr(29), ".rar");

    // Every table file of the firm folder named in the settings, and sysmain; no index files.
    std::set<std::string> want;
    // Both the list and the base name are wrapped in commas, so only whole names match. BILLS is
    // found in ",PBILLS,BILLS," through ",BILLS," and not inside PBILLS; at returns 0 when there
    // is no match.
    for (const auto& e : fs::directory_iterator(firmDir)) {
        const std::string n = e.path().filename().string();
        if (xb::lower(e.path().extension().string()) == ".dbf" &&
            xb::at("," + xb::upper(n.substr(0, n.size() - 4)) + ",", "," + p[7] + ",") > 0)
            want.insert(n);
    }
    // More than five tables keeps the comparison from passing on a near-empty firm.
    ASSERT_GT(want.size(), 5u);
    want.insert("sysmain.dbf");
    const std::set<std::string> got = listed(archive);
    EXPECT_EQ(got, want);

    // The archive holds the tables as they are.
    const xb::RunResult r = xb::runProgram(rarHost.string(), {"e", archive, "C:\\restore"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readFile(dir / "restore" / "sysmain.dbf"), readFile(home / "sysmain.dbf"));
    for (const auto& n : want) EXPECT_TRUE(fs::exists(dir / "restore" / n)) << n;
}

TEST_F(Backup, TablesOpenInTheProgramAreReopenedFilteredOrderedAndPositioned) {
    makeAudt();
    set("P_BACKUP", "A|0|0|0|C:\\SAVE|||AUDT|SYSMAIN");
    set("YDI", "C:\\KX");
    // This is the state AUTOBACK must bring back: area 7, a filter, the CODE order and the record
    // found by seeking C3.
    openAudt(7);
    ASSERT_TRUE(xb::dbSetFilter("CODE <> 'A1'"));
    ASSERT_TRUE(xb::dbSeek(Value::str("C3"), 0));
    const uint32_t rec = xb::recNo();
    ASSERT_TRUE(firmtest::Tree::onRow("cA"));  // sysmain open in area 36, on the firm row
    const uint32_t firmRec = xb::recNo();
    // Area 3 is selected so the test can confirm AUTOBACK selects the caller's area again.
    xb::dbSelectArea(3);

    const std::string archive = kx::AUTOBACK();
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(archive.substr(0, 10), "C:\\SAVE\\A_");
    EXPECT_EQ(listed(archive), (std::set<std::string>{"audt.dbf", "sysmain.dbf"}));
    EXPECT_EQ(xb::currentArea(), 3) << "the caller's area is selected again";

    xb::dbSelectArea(7);
    ASSERT_TRUE(xb::used());
    EXPECT_EQ(xb::aliasName(), "AUDT");
    EXPECT_EQ(xb::dbFilter(), "CODE <> 'A1'");
    EXPECT_EQ(xb::indexOrd(), 1);
    EXPECT_EQ(xb::recNo(), rec);
    xb::dbGoTop();
    // Under the filter A1 is hidden, so the top in code order is B2, blank-padded to the field's
    // width of 6.
    EXPECT_EQ(xb::fieldGet("CODE").s(), "B2    ") << "index order and filter work";
    xb::dbSelectArea(36);
    ASSERT_TRUE(xb::used());
    EXPECT_EQ(xb::recNo(), firmRec);
    // The seek can succeed only if sysmain's index was reopened with the table.
    EXPECT_TRUE(xb::dbSeek(Value::str("cA"), 0)) << "sysmain's index is back";
}

TEST_F(Backup, NoArchiverOrNoSettingsIsAClearMessageAndNoBackup) {
    makeAudt();
    set("P_BACKUP", "A|0|0|0||||AUDT|SYSMAIN");
    openAudt(4);
    xb::dbGoTo(2);
    struct Case {
        std::function<void()> prepare;
        std::string message;
    };
    const std::string missing = "The archiver c:\\cntr_dir\\rar.exe is missing: no backup was made";
    // Cases: the archiver deleted, the archiver an empty file, and settings with no table list.
    const Case cases[] = {
        {[&] { fs::remove(rarHost); }, missing},
        // The empty placeholder of a bare installation is no archiver either.
        {[&] { std::ofstream(rarHost).flush(); }, missing},
        {[&] { set("P_BACKUP", "A|0|0|0|||"); },
         "Backup parameters should be defined in dorvu64-->firmmgmt->Define business unit"},
    };
    for (const Case& c : cases) {
        Kit::get().boxes.clear();
        c.prepare();
        EXPECT_EQ(kx::AUTOBACK(), "");
        ASSERT_EQ(Kit::get().boxes.size(), 1u) << c.message;
        EXPECT_EQ(Kit::get().boxes[0], c.message);
        // No archive is left: the back_ folder is either absent or empty.
        EXPECT_TRUE(!fs::exists(home / "back_") || fs::is_empty(home / "back_")) << c.message;
        xb::dbSelectArea(4);
        EXPECT_TRUE(xb::used() && xb::recNo() == 2) << "the open table is untouched";
    }
}

TEST_F(Backup, CloudUploadGetsTheAccountOnlyThroughItsOwnerOnlyInput) {
    const std::string user = "acct-user-77", pass = "s3cr3t-pass-99";
    // The account name and password are distinctive strings, so their absence can be searched for
    // in every output below.
    backupFrom("0|1|0|C:\\BK|" + user + "|" + pass);
    const std::string archive = kx::AUTOBACK();
    ASSERT_FALSE(archive.empty());
    EXPECT_TRUE(Kit::get().boxes.empty()) << Kit::get().boxes.front();

    const std::string log = standinLog();
    const std::string expect = "ruddock\t" + archive +
                               "|KovraBackupFolder|||c:\\cntr_dir\\servicelogfile.txt|C:\\cntr_dir\\ServiceTemp.txt"
                               "\tarchive=yes\taccount=given\tinput=owner-only\trc=0\n";
    EXPECT_NE(log.find(expect), std::string::npos) << log;
    EXPECT_EQ(log.find(user), std::string::npos);
    EXPECT_EQ(log.find(pass), std::string::npos);
    EXPECT_EQ(readFile(home / "mes").find(pass), std::string::npos);
    EXPECT_FALSE(fs::exists(xb::hostPath(kx::backupAccountFile())))
        << "without the background service the account file does not stay";
    const auto& warns = Kit::get().warns;
    EXPECT_NE(std::find(warns.begin(), warns.end(), "Uploading File... " + archive + " on Google-Cloud"), warns.end());

    // With the service on, the account file stays, readable by its owner only.
    backupFrom("1|1|0|C:\\BK|" + user + "|" + pass);
    ASSERT_FALSE(kx::AUTOBACK().empty());
    struct stat st {};
    ASSERT_EQ(::stat(xb::hostPath(kx::backupAccountFile()).c_str(), &st), 0);
    // Masking with 077 leaves no permission bits for group or others.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A failing or missing upload program is said, not passed over.
    struct Case {
        std::function<void()> prepare;
        std::string message;
    };
    const Case cases[] = {
        {[] { ::setenv("KX_RUDDOCK_FAIL", "1", 1); }, "Archive not uploaded: the upload program failed"},
        {[&] { fs::remove(home / "ruddock.exe"); }, "Archive not uploaded: ruddock.exe is not installed"},
    };
    for (const Case& c : cases) {
        Kit::get().boxes.clear();
        c.prepare();
        // Even when the upload fails, the archive is still made and named.
        EXPECT_FALSE(kx::AUTOBACK().empty()) << "the archive itself is made";
        ASSERT_EQ(Kit::get().boxes.size(), 1u) << c.message;
        EXPECT_EQ(Kit::get().boxes[0], c.message);
    }
    ::unsetenv("KX_RUDDOCK_FAIL");
}

TEST_F(Backup, MemoFilesGoWithTheirTablesAndAMissingTableIsSaid) {
    makeAudt();
    // The memo field gives memt a .dbt file beside its table, and the archive must carry that file
    // too.
    ASSERT_TRUE(xb::dbCreate(std::string(kXdi) + "\\memt", {{"CODE", 'C', 4, 0}, {"TEXT", 'M', 10, 0}}));
    set("P_BACKUP", "A|0|0|0|C:\\SAVE|||AUDT,MEMT,GONE|SYSMAIN");
    const std::string archive = kx::AUTOBACK();
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(listed(archive), (std::set<std::string>{"audt.dbf", "memt.dbf", "memt.dbt", "sysmain.dbf"}));
    ASSERT_EQ(Kit::get().boxes.size(), 1u);
    // GONE has no table, so it is reported by name while the other tables are still archived.
    EXPECT_EQ(Kit::get().boxes[0], "Backup incomplete, not archived: GONE");
}

}  // namespace
