// The audit log and its day file, and the text-file and folder helpers of the backup.
#include "core/auditlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/firm_internal.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

// The work area whose alias is alias (any case), 0 when none.
int areaOfAlias(std::string_view alias) {
    const std::string want = xb::upper(xb::alltrim(alias));
    if (want.empty()) return 0;
    for (int i = 1; i <= 250; ++i)
        if (xb::upper(xb::aliasName(i)) == want) return i;
    return 0;
}

// The DOS folder part of a file name ("" when it has none).
std::string folderOf(std::string_view file) {
    const size_t at = file.find_last_of("\\/");
    if (at == std::string_view::npos) return {};
    if (at == 2 && file.size() > 1 && file[1] == ':') return std::string(file.substr(0, 3));
    return std::string(file.substr(0, at));
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Holds the whole file for this open file: another node (or area) waits until it is closed.
bool lockWhole(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void emptyLogLines() {
    xb::Value* v = rs::LOGLINES.exists() ? &rs::LOGLINES.ref() : nullptr;
    if (v && v->isArray())
        v->a().items.clear();
    else
        rs::LOGLINES.set(xb::Value::array());
}

}  // namespace

std::string auditLine(std::string_view action) {
    std::string line = rs::O_PRG.text();
    line += "|" + xb::aliasName();
    line += "|" + xb::timeText();
    line += "|" + std::to_string(xb::recNo());
    line += "|" + std::string(action);
    const int n = xb::fieldCount();
    for (int i = 1; i <= n; ++i) {
        const xb::FieldDef f = xb::fieldInfo(i);
        const xb::Value v = xb::fieldGet(i);
        std::string text;
        switch (f.type) {
        case 'N':
            text = xb::ltrim(xb::strNum(v.n(), f.len, f.dec));
            break;
        case 'D':
            text = xb::dtoc(v.j());
            break;
        case 'L':
            text = v.l() ? "T" : "F";
            break;
        default:
            text = v.isStr() ? xb::alltrim(v.s()) : std::string();
            break;
        }
        line += "|" + text;
    }
    return line;
}

void GETLOGS(std::string_view alias, const std::vector<uint32_t>& records, xb::Value& lines, std::string_view action) {
    if (xb::alltrim(rs::DATELOG.text()).empty()) return;
    const int area = areaOfAlias(alias);
    if (area == 0) return;
    const int caller = xb::currentArea();
    xb::dbSelectArea(area);
    const uint32_t here = xb::recNo();
    if (!lines.isArray()) lines = xb::Value::array();
    for (uint32_t rec : records) {
        if (rec < 1 || rec > xb::lastRec()) continue;
        xb::dbGoTo(rec);
        lines.a().items.push_back(xb::Value::str(auditLine(action)));
    }
    xb::dbGoTo(here);
    xb::dbSelectArea(caller);
}

std::string WRITETXT(std::string_view fileArg, const xb::Value& lines) {
    const std::string file = xb::alltrim(fileArg);
    if (file.empty()) return std::string(fileArg);

    // 1. The day file, made when missing (and its folder, so that the first line of the day
    // is not lost for want of the backup folder).
    const std::string folder = folderOf(file);
    if (!folder.empty()) {
        const std::filesystem::path dir = xb::hostPath(folder);
        if (!dir.empty() && !std::filesystem::is_directory(dir)) xb::makeDir(folder);
    }
    const std::filesystem::path host = xb::hostPath(file, true);
    const int fd = host.empty() ? -1 : ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        xb::clearTypeahead();
        firm::box(23, "Unable to create file for transaction log " + file);
        return std::string(fileArg);
    }

    // 2. Exclusive access, waited for.
    bool told = false;
    while (!lockWhole(fd)) {
        if (!told) firm::message(23, "Waiting for unlocking " + file);
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // 3. Each line after a carriage return, except the first line of an empty file.
    struct stat st {};
    bool fresh = ::fstat(fd, &st) == 0 && st.st_size == 0;
    std::string data;
    auto addLine = [&](const xb::Value& v) {
        if (!v.isStr()) return;
        if (!fresh) data += '\r';
        data += v.s();
        fresh = false;
    };
    if (lines.isArray()) {
        for (const xb::Value& v : lines.a().items) addLine(v);
    } else {
        addLine(lines);
    }
    bool ok = ::lseek(fd, 0, SEEK_END) >= 0 && writeAll(fd, data);
    ok = ::fdatasync(fd) == 0 && ok;

    // 4. LOGLINES emptied, the file closed (which releases the lock).
    emptyLogLines();
    ::close(fd);
    if (!ok) firm::message(23, "Unable to write transaction log " + file);
    return std::string(fileArg);
}

bool CREATETXT(std::string_view file, const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return xb::memoWrit(xb::alltrim(file), text, false);
}

bool CREATEDIR(std::string_view folderArg) {
    const std::string folder = xb::rtrim(folderArg);
    if (folder.size() <= 2) return false;
    const std::filesystem::path host = xb::hostPath(folder);
    if (!host.empty() && std::filesystem::is_directory(host)) return false;
    if (xb::makeDir(folder)) return false;
    firm::box(23, "Unable to create " + folder + " folder to hold file");
    return true;
}

}  // namespace kx
