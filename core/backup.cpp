// The archive backup (AUTOBACK) and the registration of the audit-log procedures.
#include "core/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/auditlog.h"
#include "core/firm.h"
#include "core/firm_internal.h"
#include "core/locking.h"
#include "core/procs.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/sys/process.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

namespace fs = std::filesystem;

// The upload program is looked for in the czdi folder and run only when the third setting is "1".
constexpr const char* kUploadProgram = "ruddock.exe";
constexpr const char* kCloudFolder = "KovraBackupFolder";
// Appended after the empty part of the upload parameter, as given.
constexpr const char* kServiceFiles = "|c:\\cntr_dir\\servicelogfile.txt|C:\\cntr_dir\\ServiceTemp.txt";

// The table names of a comma-separated list, trimmed and in upper case.
std::vector<std::string> tableNames(const std::string& list) {
    // Parts that are blank after trimming are dropped, so " stock1, ,Btemp" gives STOCK1 and
    // BTEMP.
    std::vector<std::string> out;
    for (const std::string& n : split(list, ',')) {
        const std::string t = xb::upper(xb::alltrim(n));
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

// Builds the array value that DD_OPN takes as a list of names.
xb::Value textArray(const std::vector<std::string>& items) {
    std::vector<xb::Value> v;
    for (const auto& s : items) v.push_back(xb::Value::str(s));
    return xb::Value::array(std::move(v));
}

// The work area whose alias is the table's name, 0 when the table is not open in this program.
int areaHolding(const std::string& name) {
    // The name must already be in upper case, because only the alias side is raised before the
    // comparison.
    for (int i = 1; i <= 250; ++i)
        if (xb::upper(xb::aliasName(i)) == name) return i;
    return 0;
}

bool isFile(const std::string& dos) {
    // A DOS name with no host path counts as no file.
    const fs::path host = xb::hostPath(dos);
    std::error_code ec;
    return !host.empty() && fs::is_regular_file(host, ec);
}

// Writes text into a file that only its owner can read (made under a temporary name, renamed
// into place).
bool writeOwnerOnly(const std::string& dosName, const std::string& text) {
    // The temporary name is put into place by rename. A reader of the final name therefore sees
    // either the old content or the whole new text.
    const fs::path host = xb::hostPath(dosName, true);
    if (host.empty()) return false;
    const fs::path tmp = host.parent_path() / (host.filename().string() + ".tmp");
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // Sets the mode to exactly 0600 whatever the umask did to the open's mode.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    // The data is flushed to disk before the rename, and every failure removes the temporary file.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), host.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// A table closed for the backup and how it stood.
struct Closed {
    int area = 0;
    std::string filter;
    int order = 0;
    uint32_t rec = 0;
    std::vector<std::string> ntx;
};

// The table is closed while the archiver reads its files, so this program does not hold them open.
// GETNTXFL is asked for its index files while the table is still selected.
Closed closeForBackup(const std::string& name) {
    Closed c;
    c.area = areaHolding(name);
    if (c.area == 0) return c;
    xb::dbSelectArea(c.area);
    c.filter = xb::dbFilter();
    c.order = xb::indexOrd();
    c.rec = xb::recNo();
    c.ntx = GETNTXFL();
    xb::dbCloseArea();
    return c;
}

// Reopens through DD_OPN in the same area with the same index list. If the table did not open, the
// old position is not restored. The filter is set before the order and the record are restored.
void reopenAfterBackup(const std::string& name, const Closed& c, xb::Value& firmList, xb::Value& sysList) {
    if (c.area == 0) return;
    xb::Value table = xb::Value::str(name);
    xb::Value area = xb::Value::num(c.area);
    xb::Value ntx = textArray(c.ntx);
    DD_OPN(table, area, ntx, firmList, sysList);
    if (!xb::used()) return;
    if (!c.filter.empty()) xb::dbSetFilter(c.filter);
    xb::dbSetOrder(c.order);
    xb::dbGoTo(c.rec);
}

// --- the procedures by name ---------------------------------------------------------------------

std::vector<uint32_t> recordList(const xb::Value& v) {
    // Takes a single number or an array of them. Non-numbers and values below 1 are dropped, and
    // fractions are cut by the cast, so 3.7 becomes record 3.
    std::vector<uint32_t> out;
    auto add = [&](const xb::Value& x) {
        if (x.isNum() && x.n() >= 1) out.push_back(uint32_t(x.n()));
    };
    if (v.isArray()) {
        for (const xb::Value& x : v.a().items) add(x);
    } else {
        add(v);
    }
    return out;
}

xb::Value procGETLOGS(xb::Args& a) {
    // a[2] is passed by reference, so the audit lines land in the caller's own variable.
    GETLOGS(a.text(0), recordList(a[1]), a[2], a.text(3));
    return xb::Value();
}

xb::Value procWRITETXT(xb::Args& a) { return xb::Value::str(WRITETXT(a.text(0), a[1])); }

// A single string becomes one line. In an array, items that are not strings are skipped.
xb::Value procCREATETXT(xb::Args& a) {
    std::vector<std::string> lines;
    if (a[1].isArray()) {
        for (const xb::Value& v : a[1].a().items)
            if (v.isStr()) lines.push_back(v.s());
    } else if (a[1].isStr()) {
        lines.push_back(a[1].s());
    }
    return xb::Value::logic(CREATETXT(a.text(0), lines));
}

}  // namespace

// Uses local time. Letter "A" gives folder\A_yyyymmdd_hhmmss.rar, so two backups in the same
// second name the same archive.
std::string archiveName(const std::string& folder, const std::string& letter, long long epochSeconds) {
    const std::time_t t = std::time_t(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return folder + "\\" + letter + "_" + stamp + ".rar";
}

std::string AUTOBACK() {
    // 1. The settings.
    const auto p = split(rs::P_BACKUP.text(), '|');
    // The settings are "|"-separated. Part 0 is the firm letter, 1 keeps the account file when
    // "1", 2 asks for the upload when "1", 4 is the folder, 5 and 6 are the account parts, and 7
    // and 8 are the firm and system table lists.
    if (p.size() < 9) {
        firm::box(23, "Backup parameters should be defined in dorvu64-->firmmgmt->Define business unit");
        return {};
    }
    const int caller = xb::currentArea();
    std::string folder = xb::alltrim(p[4]);
    if (folder.empty()) folder = folders::zdi() + "\\back_";

    // 2. The backup folder; no archiver, no backup.
    if (CREATEDIR(folder)) return {};
    if (xb::findProgram(kArchiverProgram).empty()) {
        firm::box(23, std::string("The archiver ") + kArchiverProgram + " is missing: no backup was made");
        return {};
    }
    // Every table is added to this one archive by a separate archiver run.
    const std::string archive = archiveName(folder, xb::alltrim(p[0]), (long long)std::time(nullptr));
    const std::string ydi = folders::ydi();
    xb::RunOptions quiet;
    // The archiver's output and errors go to the file "mes", in the ydi folder when there is one,
    // so they do not reach the screen.
    quiet.stdoutFile = ydi.empty() ? std::string("mes") : ydi + "\\mes";
    quiet.stderrToStdout = true;

    const std::vector<std::string> firmTables = tableNames(p[7]);
    const std::vector<std::string> sysTables = tableNames(p[8]);
    xb::Value firmList = textArray(firmTables);
    xb::Value sysList = textArray(sysTables);
    std::vector<std::string> failed;
    bool packed = false;

    // 3, 4. Each table closed while it is packed, then reopened as it stood.
    auto pack = [&](const std::string& name, const std::string& dir, bool firmTable) {
        const std::string file = dir + "\\" + name + ".dbf";
        const Closed closed = closeForBackup(name);
        firm::message(23, firmTable ? "Copying... " + file + " to " + folder : "Copying... " + file);
        if (isFile(file)) {
            // "a" adds to the archive, and "-ep" stores the files without their folders.
            std::vector<std::string> args{"a", "-ep", archive, file};
            // A table's memo file is part of the table.
            const std::string memo = dir + "\\" + name + ".dbt";
            if (isFile(memo)) args.push_back(memo);
            const xb::RunResult r = xb::runProgram(kArchiverProgram, args, quiet);
            // One table archived is enough for a backup. Missing or failed tables are collected
            // for the closing box.
            if (r.ok())
                packed = true;
            else
                failed.push_back(name);
        } else {
            failed.push_back(name);
        }
        // Runs in every case, including a missing file, so each table that was open is reopened.
        reopenAfterBackup(name, closed, firmList, sysList);
    };
    // Firm tables are read from the xdi folder, system tables from the zdi folder.
    for (const std::string& t : firmTables) pack(t, folders::xdi(), true);
    for (const std::string& t : sysTables) pack(t, folders::zdi(), false);

    // 5. The upload. The account goes to the program on its standard input, from the
    // owner-only account file; its command line carries the account parts blank.
    std::string uploadFault;
    // Nothing is uploaded when no table was archived.
    if (xb::alltrim(p[2]) == "1" && packed) {
        firm::message(23, "Uploading File... " + archive + " on Google-Cloud");
        const std::string program = folders::czdi() + "\\" + kUploadProgram;
        const std::string account = backupAccountFile();
        if (xb::findProgram(program).empty()) {
            uploadFault = std::string(kUploadProgram) + " is not installed";
        } else if (!writeOwnerOnly(account, xb::alltrim(p[5]) + "|" + xb::alltrim(p[6]) + "\n")) {
            uploadFault = "the account file " + account + " could not be written";
        } else {
            xb::RunOptions o = quiet;
            o.appendStdout = true;
            o.stdinFile = account;
            const std::string param = archive + "|" + kCloudFolder + "||" + kServiceFiles;
            const xb::RunResult r = xb::runProgram(program, {param}, o);
            // started separates a program that could not be launched, reported by its error, from
            // one that ran and failed.
            if (!r.ok()) uploadFault = r.started ? "the upload program failed" : r.error;
            // The background service reads the account file; without it, the file goes.
            if (xb::alltrim(p[1]) != "1") ::unlink(xb::hostPath(account).c_str());
        }
    }

    // 6.
    xb::clearArea(23, 0, 23, xb::kCols - 1);
    // Puts back the area selected on entry, since packing selected each table's area in turn.
    xb::dbSelectArea(caller);
    if (!packed) {
        firm::box(23, "No backup was made: the tables could not be archived into " + archive);
        return {};
    }
    // A partial backup still returns the archive's name after listing the tables left out.
    if (!failed.empty()) {
        std::string names;
        for (const auto& n : failed) names += (names.empty() ? "" : ",") + n;
        firm::box(23, "Backup incomplete, not archived: " + names);
    }
    if (!uploadFault.empty()) firm::box(23, "Archive not uploaded: " + uploadFault);
    return archive;
}

namespace {

// GETLOGS is the only entry registered without PROC_NOT_FROM_TEXT.
const xb::ProcDef kBackupProcDefs[] = {
    {"AUTOBACK", xb::adapt<AUTOBACK>, xb::PROC_NOT_FROM_TEXT},   {"GETLOGS", procGETLOGS},
    {"WRITETXT", procWRITETXT, xb::PROC_NOT_FROM_TEXT},          {"CREATETXT", procCREATETXT, xb::PROC_NOT_FROM_TEXT},
    {"CREATEDIR", xb::adapt<CREATEDIR>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kBackupProcs = kBackupProcDefs;

}  // namespace kx
