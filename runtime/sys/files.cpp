// Files by their DOS names: lookup, wildcards, whole-file reads and writes, the handle functions,
// file facts, disk space, md and copy.
#include "runtime/sys/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace fs = std::filesystem;

namespace xb {
namespace {

// The DOS error code of this thread's last file call, read by fError(); each public call clears it
// first.
thread_local int tError = 0;

void setError(int code) { tError = code; }
void setErrno(int err) { tError = dosErrorOf(err); }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Strips blanks and tabs.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool isSep(char c) { return c == '\\' || c == '/'; }

// A bare name has no folder and no drive part.
bool isBare(std::string_view name) { return name.find_first_of("\\/:") == std::string_view::npos; }

bool hasWild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Joins a DOS folder and a name with one backslash.
std::string joinDos(std::string_view dir, std::string_view name) {
    // "C:\KX" plus "A.DBF" gives "C:\KX\A.DBF", "C:" plus "A.DBF" gives "C:A.DBF", and an empty
    // folder leaves the name unchanged.
    std::string r(trim(dir));
    if (r.empty()) return std::string(name);
    if (!isSep(r.back()) && r.back() != ':') r += '\\';
    r += name;
    return r;
}

// The folders of SET PATH.
std::vector<std::string> pathFolders() {
    // Parts are split on ';' or ',' and empty parts are dropped, so "C:\A; ;D:\B" gives two
    // folders; the loop runs to size() so that the last part is taken.
    std::vector<std::string> out;
    const std::string& p = settings().path;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find_first_of(";,", i);
        if (j == std::string::npos) j = p.size();
        std::string_view part = trim(std::string_view(p).substr(i, j - i));
        if (!part.empty()) out.emplace_back(part);
        i = j + 1;
    }
    return out;
}

// lstat counts a dangling symbolic link as existing.
bool lexists(const fs::path& p) {
    struct stat sb;
    return ::lstat(p.c_str(), &sb) == 0;
}

// 2 when the folder of p exists, 3 when it does not.
int missingCode(const fs::path& p) {
    struct stat sb;
    fs::path parent = p.parent_path();
    if (parent.empty() || (::stat(parent.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode))) return DOSERR_NOFILE;
    return DOSERR_NOPATH;
}

// Read searches SET PATH for bare names; Existing and Create look only where the name points, and
// Create asks hostPath for a creatable path.
enum class Use { Read, Existing, Create };

// Where a DOS name lives for the given use (see files.h). Empty on a bad name (error set).
fs::path resolve(std::string_view dosName, Use use) {
    std::string_view name = trim(dosName);
    if (name.empty()) {
        setError(DOSERR_NOFILE);
        return {};
    }
    bool bare = isBare(name);
    std::string first = bare ? joinDos(settings().defaultDir, name) : std::string(name);
    // Bare names live under SET DEFAULT.
    fs::path p = hostPath(first, use == Use::Create);
    if (p.empty()) {
        setError(lastPathRefused() ? DOSERR_ACCESS : DOSERR_DRIVE);
        return {};
    }
    // If no SET PATH folder holds the file, the path under SET DEFAULT is still returned, so the
    // caller's open reports the file missing there.
    if (use != Use::Read || !bare || lexists(p)) return p;
    for (const std::string& dir : pathFolders()) {
        fs::path q = hostPath(joinDos(dir, name));
        if (!q.empty() && lexists(q)) return q;
    }
    return p;
}

// Splits "C:\KX\*.DBF" into the folder part ("C:\KX\") and the last part ("*.DBF").
void splitMask(std::string_view mask, std::string& folder, std::string& last) {
    // "C:*.DBF" splits into "C:" and "*.DBF"; "*.DBF" gives an empty folder part.
    size_t cut = mask.find_last_of("\\/");
    if (cut == std::string_view::npos && mask.size() >= 2 && mask[1] == ':') cut = 1;
    if (cut == std::string_view::npos) {
        folder.clear();
        last = std::string(mask);
    } else {
        folder = std::string(mask.substr(0, cut + 1));
        last = std::string(mask.substr(cut + 1));
    }
}

// The host folder of the folder part of a mask (SET DEFAULT or the current directory when empty).
fs::path hostFolder(const std::string& folder) {
    if (folder.empty()) {
        const std::string& def = settings().defaultDir;
        return hostPath(trim(def).empty() ? std::string_view(".") : std::string_view(def));
    }
    return hostPath(folder);
}

// '*' matches any run and '?' exactly one character; other letters match regardless of ASCII case.
// A mismatch backtracks to the last '*', which then swallows one more character. For "A*C" against
// "ABC", 'C' fails on 'B', the star takes 'B', and 'C' then matches.
bool wildMatchAt(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || lowerAscii(p[pi]) == lowerAscii(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Trailing stars match the empty rest.
    return pi == p.size();
}

std::string hhmmss(const struct tm& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

bool localTime(time_t secs, struct tm& out) { return ::localtime_r(&secs, &out) != nullptr; }

int32_t dayOf(const struct tm& t) { return dateEncode(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday); }

// Clears the passing files of target that a process stopped on the way left behind: one last
// written over a day ago, or over an hour ago by a process that runs here no more, unless a
// lock is held on it. (A process number may be another machine's on a shared folder: its
// writer touches its passing file as it writes, so an hour unwritten is long stopped.)
void clearStoppedPassingFiles(const fs::path& target) {
    // The prefix matches writeReplacing's temporary names ".~NAME.pid.count", compared regardless
    // of ASCII case.
    const std::string prefix = ".~" + target.filename().string() + ".";
    const time_t now = ::time(nullptr);
    auto number = [](std::string_view s) {
        return !s.empty() && s.size() < 10 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || !std::equal(prefix.begin(), prefix.end(), name.begin(),
                                                        [](char x, char y) { return lowerAscii(x) == lowerAscii(y); }))
            continue;
        // The process number, and "." with the count of its writes where there is one.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const size_t dot = rest.find('.');
        // Each number must be 1 to 9 digits, which keeps stol within range.
        if (!number(rest.substr(0, dot)) || (dot != std::string_view::npos && !number(rest.substr(dot + 1)))) continue;
        const pid_t pid = pid_t(std::stol(std::string(rest.substr(0, dot))));
        struct stat st;
        // This process's own passing files, and anything that is not a regular file, are left
        // alone.
        if (pid == ::getpid() || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const double unwritten = std::difftime(now, st.st_mtime);
        // Signal 0 only probes; EPERM means the process exists under another user, so it counts as
        // running.
        const bool running = pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
        // For example, a file unwritten for two hours is kept if its process runs and taken
        // otherwise, and one unwritten for 25 hours is taken in any case.
        if (unwritten < 24 * 3600 && (running || unwritten < 3600)) continue;
        const int held = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (held < 0) continue;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // F_GETLK reports a conflicting lock; a failing query also counts as locked, so the file
        // is kept.
        const bool locked = ::fcntl(held, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
        ::close(held);
        if (!locked) ::unlink(it->path().c_str());
    }
}

// Writes bytes to a new file beside target and renames it over target. mtime, when given, is
// set on the new file before the rename.
bool writeReplacing(const fs::path& target, std::string_view a, std::string_view b, const struct timespec* mtime) {
    static std::atomic<unsigned> counter{0};
    // The process number and the counter make each name unique here, and O_EXCL refuses one that
    // already exists.
    fs::path tmp = target.parent_path() / (".~" + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                           std::to_string(counter++));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENOENT here means the target's folder is missing, which missingCode turns into NOPATH.
        if (errno == ENOENT)
            setError(missingCode(target));
        else
            setErrno(errno);
        return false;
    }
    bool ok = true;
    // Two parts let memoWrit add its end byte without copying the text; short writes continue, and
    // EINTR retries.
    for (std::string_view part : {a, b}) {
        size_t done = 0;
        while (ok && done < part.size()) {
            ssize_t w = ::write(fd, part.data() + done, part.size() - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                setErrno(errno);
                ok = false;
            } else {
                done += size_t(w);
            }
        }
    }
    // Keep the old file's permissions when replacing one.
    struct stat old;
    if (ok && ::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    if (ok && mtime) {
        // Both the access and the modification time are set to mtime.
        struct timespec ts[2] = {*mtime, *mtime};
        ::futimens(fd, ts);
    }
    // The bytes are forced to disk before the rename, so the name shows either the whole old file
    // or the whole new one.
    if (ok && ::fsync(fd) != 0) {
        setErrno(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        setErrno(errno);
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        setErrno(errno);
        ok = false;
    }
    // On failure the temporary file is removed and the target is untouched.
    if (!ok) ::unlink(tmp.c_str());
    if (ok) clearStoppedPassingFiles(target);
    return ok;
}

// --- handles -------------------------------------------------------------------------------
std::mutex gHandleMutex;
// Only descriptors from fOpen and fCreate are known; the handle functions answer any other with
// DOSERR_HANDLE.
std::set<int> gHandles;

bool knownHandle(int h) {
    std::lock_guard<std::mutex> lk(gHandleMutex);
    return gHandles.count(h) != 0;
}

int adopt(int fd) {
    std::lock_guard<std::mutex> lk(gHandleMutex);
    gHandles.insert(fd);
    return fd;
}

}  // namespace

// Host errors not listed map to DOSERR_ACCESS.
int dosErrorOf(int err) {
    switch (err) {
    case 0:
        return DOSERR_NONE;
    case ENOENT:
        return DOSERR_NOFILE;
    case ENOTDIR:
        return DOSERR_NOPATH;
    case EMFILE:
    case ENFILE:
        return DOSERR_TOOMANY;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return DOSERR_ACCESS;
    case EBADF:
        return DOSERR_HANDLE;
    case ENOMEM:
        return DOSERR_MEMORY;
    case EXDEV:
        return DOSERR_DEVICE;
    case EROFS:
        return DOSERR_WRPROTECT;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
        return DOSERR_SEEK;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return DOSERR_WRITE;
    case EIO:
        return DOSERR_READ;
    case EWOULDBLOCK:
        return DOSERR_SHARE;
    case EEXIST:
        return DOSERR_EXISTS;
    case ENAMETOOLONG:
        return DOSERR_NOPATH;
    default:
        return DOSERR_ACCESS;
    }
}

int fError() { return tError; }

fs::path hostFileName(std::string_view dosName, bool forCreate) {
    return resolve(dosName, forCreate ? Use::Create : Use::Read);
}

bool wildMatch(std::string_view pattern, std::string_view name) {
    if (wildMatchAt(pattern, name)) return true;
    // "NAME.*" also matches "NAME" (DOS: an empty extension matches ".*").
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return wildMatchAt(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// Without wildcards the name is resolved directly, SET PATH included for bare names, and a folder
// does not count. With wildcards the mask's folder is scanned, plus the SET PATH folders when no
// folder was given. Entries storedTextMayReach refuses are skipped.
bool fileExists(std::string_view dosSpec) {
    setError(0);
    std::string_view mask = trim(dosSpec);
    if (mask.empty()) return false;
    std::string folder, last;
    splitMask(mask, folder, last);
    if (!hasWild(last)) {
        fs::path p = resolve(mask, Use::Read);
        struct stat sb;
        return !p.empty() && ::stat(p.c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode);
    }
    std::vector<fs::path> dirs;
    dirs.push_back(hostFolder(folder));
    if (folder.empty())
        for (const std::string& d : pathFolders()) dirs.push_back(hostPath(d));
    for (const fs::path& dir : dirs) {
        if (dir.empty()) continue;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string n = it->path().filename().string();
            if (!wildMatch(last, n) || !storedTextMayReach(it->path())) continue;
            struct stat sb;
            if (::stat(it->path().c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode)) return true;
        }
    }
    return false;
}

std::vector<DirEntry> directory(std::string_view dosSpec, std::string_view attributes) {
    setError(0);
    std::vector<DirEntry> out;
    std::string mask(trim(dosSpec));
    // An empty spec, a trailing separator or a bare drive such as "C:" lists "*.*".
    if (mask.empty() || isSep(mask.back()) || (mask.size() == 2 && mask[1] == ':')) mask += "*.*";
    std::string folder, last;
    splitMask(mask, folder, last);
    bool wantDirs = false, wantHidden = false;
    // Only D and H change the result, in either case; names starting with '.' count as hidden.
    for (char c : attributes) {
        char u = char(std::toupper(static_cast<unsigned char>(c)));
        if (u == 'D') wantDirs = true;
        if (u == 'H') wantHidden = true;
    }
    fs::path dir = hostFolder(folder);
    struct stat dsb;
    if (dir.empty() || ::stat(dir.c_str(), &dsb) != 0 || !S_ISDIR(dsb.st_mode)) {
        // A folder that maps but does not exist gives NOPATH; a refused name gives ACCESS and an
        // unknown drive gives DRIVE.
        setError(!dir.empty() ? DOSERR_NOPATH : lastPathRefused() ? DOSERR_ACCESS : DOSERR_DRIVE);
        return out;
    }
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (!wildMatch(last, n) || !storedTextMayReach(it->path())) continue;
        struct stat sb;
        if (::stat(it->path().c_str(), &sb) != 0) continue;  // a dangling link
        bool isDir = S_ISDIR(sb.st_mode);
        bool hidden = !n.empty() && n[0] == '.';
        if ((isDir && !wantDirs) || (hidden && !wantHidden)) continue;
        DirEntry e;
        e.name = n;
        e.size = isDir ? 0 : int64_t(sb.st_size);
        struct tm t;
        if (localTime(sb.st_mtime, t)) {
            e.date = dayOf(t);
            e.time = hhmmss(t);
        }
        // The letters come in the order R, H, then D or A, so a read-only dot file gives "RHA".
        if (!(sb.st_mode & S_IWUSR)) e.attributes += 'R';
        if (hidden) e.attributes += 'H';
        e.attributes += isDir ? 'D' : 'A';
        out.push_back(std::move(e));
    }
    // Entries are sorted by bytewise name.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

std::string memoRead(std::string_view dosName) {
    setError(0);
    fs::path p = resolve(dosName, Use::Read);
    if (p.empty()) return "";
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            setError(missingCode(p));
        else
            setErrno(errno);
        return "";
    }
    struct stat sb;
    if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
        ::close(fd);
        setError(DOSERR_ACCESS);
        return "";
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            setErrno(errno);
            ::close(fd);
            return "";
        }
        if (r == 0) break;
        out.append(buf, size_t(r));
    }
    ::close(fd);
    // One trailing 0x1A byte, the one memoWrit adds when writeEof is set, is dropped.
    if (!out.empty() && out.back() == '\x1A') out.pop_back();
    return out;
}

// Create use means no SET PATH search; the whole file is replaced through writeReplacing, and a
// folder by that name is refused.
bool memoWrit(std::string_view dosName, std::string_view text, bool writeEof) {
    setError(0);
    fs::path p = resolve(dosName, Use::Create);
    if (p.empty()) return false;
    struct stat sb;
    if (::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode)) {
        setError(DOSERR_ACCESS);
        return false;
    }
    return writeReplacing(p, text, writeEof ? std::string_view("\x1A", 1) : std::string_view(), nullptr);
}

// Takes a host path as it is, with no DOS name resolution.
bool writeHostFileWhole(const fs::path& host, std::string_view bytes) {
    setError(0);
    return !host.empty() && writeReplacing(host, bytes, {}, nullptr);
}

int fErase(std::string_view dosName) {
    setError(0);
    fs::path p = resolve(dosName, Use::Existing);
    if (p.empty()) return -1;
    struct stat sb;
    // lstat, so a symbolic link is removed itself rather than its target.
    if (::lstat(p.c_str(), &sb) != 0) {
        setError(errno == ENOENT ? missingCode(p) : dosErrorOf(errno));
        return -1;
    }
    if (S_ISDIR(sb.st_mode)) {
        setError(DOSERR_ACCESS);
        return -1;
    }
    if (::unlink(p.c_str()) != 0) {
        setErrno(errno);
        return -1;
    }
    return 0;
}

int fRename(std::string_view oldDosName, std::string_view newDosName) {
    setError(0);
    fs::path from = resolve(oldDosName, Use::Existing);
    if (from.empty()) return -1;
    struct stat sb;
    if (::lstat(from.c_str(), &sb) != 0) {
        setError(errno == ENOENT ? missingCode(from) : dosErrorOf(errno));
        return -1;
    }
    fs::path to = resolve(newDosName, Use::Create);
    if (to.empty()) return -1;
    if (to == from) return 0;  // the same name in another case
    // RENAME_NOREPLACE refuses an existing target in the same step; EEXIST becomes ACCESS below.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {  // a file system without RENAME_NOREPLACE
        if (lexists(to)) {
            setError(DOSERR_ACCESS);
            return -1;
        }
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
        err = errno;
    }
    // The source was checked already, so ENOENT points at a missing target folder.
    if (err == EEXIST)
        setError(DOSERR_ACCESS);
    else if (err == ENOENT)
        setError(DOSERR_NOPATH);
    else
        setErrno(err);
    return -1;
}

int64_t fileSize(std::string_view dosName) {
    setError(0);
    fs::path p = resolve(dosName, Use::Read);
    if (p.empty()) return -1;
    struct stat sb;
    if (::stat(p.c_str(), &sb) != 0) {
        setError(errno == ENOENT ? missingCode(p) : dosErrorOf(errno));
        return -1;
    }
    // A folder reports size 0, as in directory().
    return S_ISDIR(sb.st_mode) ? 0 : int64_t(sb.st_size);
}

int32_t fileDate(std::string_view dosName) {
    setError(0);
    fs::path p = resolve(dosName, Use::Read);
    struct stat sb;
    struct tm t;
    if (p.empty()) return 0;
    if (::stat(p.c_str(), &sb) != 0) {
        setError(errno == ENOENT ? missingCode(p) : dosErrorOf(errno));
        return 0;
    }
    return localTime(sb.st_mtime, t) ? dayOf(t) : 0;
}

std::string fileTime(std::string_view dosName) {
    setError(0);
    fs::path p = resolve(dosName, Use::Read);
    struct stat sb;
    struct tm t;
    if (p.empty()) return "";
    if (::stat(p.c_str(), &sb) != 0) {
        setError(errno == ENOENT ? missingCode(p) : dosErrorOf(errno));
        return "";
    }
    return localTime(sb.st_mtime, t) ? hhmmss(t) : "";
}

int64_t diskSpace(int drive) {
    // 0 or less means the current drive; 1 is A through 26 for Z, so 3 asks for 'C'.
    if (drive <= 0) return diskSpace(currentDrive()[0]);
    if (drive > 26) {
        setError(DOSERR_DRIVE);
        return -1;
    }
    return diskSpace(char('A' + drive - 1));
}

int64_t diskSpace(char driveLetter) {
    setError(0);
    fs::path root = driveRoot(driveLetter);
    if (root.empty()) {
        setError(DOSERR_DRIVE);
        return -1;
    }
    struct statvfs sv;
    if (::statvfs(root.c_str(), &sv) != 0) {
        setError(errno == ENOENT ? DOSERR_DRIVE : dosErrorOf(errno));
        return -1;
    }
    // Counts the blocks free to unprivileged users, times the fragment size.
    return int64_t(sv.f_bavail) * int64_t(sv.f_frsize);
}

bool makeDir(std::string_view dosDir) {
    setError(0);
    std::string_view name = trim(dosDir);
    if (name.empty()) {
        setError(DOSERR_NOPATH);
        return false;
    }
    fs::path p = hostPath(name, true);
    if (p.empty()) {
        setError(lastPathRefused() ? DOSERR_ACCESS : DOSERR_DRIVE);
        return false;
    }
    std::error_code ec;
    // Missing parent folders are created too; success means a folder exists afterwards, including
    // one that already did.
    fs::create_directories(p, ec);
    if (fs::is_directory(p)) return true;
    setError(ec ? dosErrorOf(ec.value()) : DOSERR_ACCESS);
    // A file already holding the name (EXISTS), or no error at all, is reported as ACCESS.
    if (tError == DOSERR_NONE || tError == DOSERR_EXISTS) setError(DOSERR_ACCESS);
    return false;
}

// Moves the source file over the destination by rename after syncing the source, giving it the old
// destination's permissions and then clearing stale passing files beside it.
int fReplace(std::string_view dosSrc, std::string_view dosDst) {
    setError(0);
    const fs::path from = resolve(dosSrc, Use::Existing);
    if (from.empty()) return -1;
    const fs::path to = resolve(dosDst, Use::Create);
    if (to.empty()) return -1;
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(errno == ENOENT ? missingCode(from) : dosErrorOf(errno));
        return -1;
    }
    // The earlier file's permissions pass to the new one, as a whole-file write keeps them.
    struct stat old;
    if (::stat(to.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    const bool synced = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!synced) {
        setErrno(err);
        return -1;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setErrno(errno);
        return -1;
    }
    clearStoppedPassingFiles(to);
    return 0;
}

// Returns the count copied, 0 with NOFILE or NOPATH when a wildcard matches nothing, or -1 on the
// first failure; files copied before the failure stay.
int copyFiles(std::string_view dosSrc, std::string_view dosDst) {
    setError(0);
    std::string src(trim(dosSrc));
    std::string folder, last;
    splitMask(src, folder, last);
    std::vector<fs::path> files;
    // Wildcards look only in the mask's folder, with no SET PATH search. Names starting with '.'
    // and anything but regular files are skipped, and the matches are sorted.
    if (hasWild(last)) {
        fs::path dir = hostFolder(folder);
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            struct stat sb;
            std::string n = it->path().filename().string();
            if (n[0] != '.' && wildMatch(last, n) && storedTextMayReach(it->path()) &&
                ::stat(it->path().c_str(), &sb) == 0 && S_ISREG(sb.st_mode))
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            setError(ec || dir.empty() ? DOSERR_NOPATH : DOSERR_NOFILE);
            return 0;
        }
    } else {
        fs::path p = resolve(src, Use::Existing);
        if (p.empty()) return -1;
        struct stat sb;
        if (::stat(p.c_str(), &sb) != 0) {
            setError(errno == ENOENT ? missingCode(p) : dosErrorOf(errno));
            return -1;
        }
        if (!S_ISREG(sb.st_mode)) {
            setError(DOSERR_ACCESS);
            return -1;
        }
        files.push_back(p);
    }

    fs::path dst = resolve(dosDst, Use::Create);
    if (dst.empty()) return -1;
    struct stat dsb;
    bool dstIsDir = ::stat(dst.c_str(), &dsb) == 0 && S_ISDIR(dsb.st_mode);
    // Several sources need a folder as the destination.
    if (!dstIsDir && files.size() > 1) {
        setError(DOSERR_NOPATH);
        return -1;
    }
    int copied = 0;
    for (const fs::path& from : files) {
        fs::path to = dstIsDir ? dst / from.filename() : dst;
        std::error_code ec;
        if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) {
            setError(DOSERR_ACCESS);  // a file cannot be copied onto itself
            return -1;
        }
        int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            setErrno(errno);
            return -1;
        }
        struct stat sb;
        std::string bytes;
        bool ok = ::fstat(fd, &sb) == 0;
        char buf[65536];
        while (ok) {
            ssize_t r = ::read(fd, buf, sizeof buf);
            if (r < 0) {
                if (errno == EINTR) continue;
                setErrno(errno);
                ok = false;
            } else if (r == 0) {
                break;
            } else {
                bytes.append(buf, size_t(r));
            }
        }
        ::close(fd);
        // The whole source is read into memory and written with the source's modification time.
        if (!ok || !writeReplacing(to, bytes, {}, &sb.st_mtim)) return -1;
        ++copied;
    }
    return copied;
}

// --- low-level handles -----------------------------------------------------------------------

int fOpen(std::string_view dosName, int mode) {
    setError(0);
    // Only the two low bits of mode choose the access; FO_READ may find the file through SET PATH,
    // and the write modes may not.
    int access = mode & 3;
    fs::path p = resolve(dosName, access == FO_READ ? Use::Read : Use::Existing);
    if (p.empty()) return -1;
    int flags = (access == FO_WRITE ? O_WRONLY : access == FO_READWRITE ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd = ::open(p.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT)
            setError(missingCode(p));
        else
            setErrno(errno);
        return -1;
    }
    struct stat sb;
    if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
        ::close(fd);
        setError(DOSERR_ACCESS);
        return -1;
    }
    return adopt(fd);
}

int fCreate(std::string_view dosName, int attribute) {
    setError(0);
    fs::path p = resolve(dosName, Use::Create);
    if (p.empty()) return -1;
    // Attribute bit 1 makes the new file read-only; an existing file is truncated.
    mode_t perm = (attribute & 1) ? 0444 : 0666;
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, perm);
    if (fd < 0) {
        if (errno == ENOENT)
            setError(missingCode(p));
        else
            setErrno(errno);
        return -1;
    }
    return adopt(fd);
}

bool fClose(int handle) {
    setError(0);
    {
        std::lock_guard<std::mutex> lk(gHandleMutex);
        // The handle is dropped from the set under the lock before closing, so an unknown number
        // is never closed.
        if (!gHandles.erase(handle)) {
            setError(DOSERR_HANDLE);
            return false;
        }
    }
    if (::close(handle) != 0) {
        setErrno(errno);
        return false;
    }
    return true;
}

int64_t fRead(int handle, std::string& buffer, int64_t count) {
    setError(0);
    buffer.clear();
    if (!knownHandle(handle)) {
        setError(DOSERR_HANDLE);
        return 0;
    }
    // Read in pieces so that a huge count does not reserve memory the file cannot fill.
    while (count > int64_t(buffer.size())) {
        size_t want = size_t(std::min<int64_t>(count - int64_t(buffer.size()), 1 << 20));
        size_t at = buffer.size();
        buffer.resize(at + want);
        ssize_t r = ::read(handle, buffer.data() + at, want);
        if (r < 0) {
            if (errno == EINTR) {
                buffer.resize(at);
                continue;
            }
            setErrno(errno);
            buffer.resize(at);
            break;
        }
        buffer.resize(at + size_t(r));
        if (r == 0) break;
    }
    return int64_t(buffer.size());
}

std::string fReadStr(int handle, int64_t count) {
    std::string s;
    int64_t n = fRead(handle, s, count);
    size_t nul = s.find('\0');
    if (nul != std::string::npos) {
        ::lseek(handle, off_t(int64_t(nul) - n), SEEK_CUR);
        s.resize(nul);
    }
    return s;
}

int64_t fWrite(int handle, std::string_view data, int64_t count) {
    setError(0);
    if (!knownHandle(handle)) {
        setError(DOSERR_HANDLE);
        return 0;
    }
    // A negative count writes all of data; a count beyond data's size writes only data.
    if (count >= 0 && count < int64_t(data.size())) data = data.substr(0, size_t(count));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t w = ::write(handle, data.data() + done, data.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            setErrno(errno);
            break;
        }
        done += size_t(w);
    }
    return int64_t(done);
}

int64_t fSeek(int handle, int64_t offset, int origin) {
    setError(0);
    if (!knownHandle(handle)) {
        setError(DOSERR_HANDLE);
        return -1;
    }
    // Any other origin counts from the start.
    int whence = origin == FS_RELATIVE ? SEEK_CUR : origin == FS_END ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle, off_t(offset), whence);
    if (r < 0) {
        setErrno(errno);
        return -1;
    }
    return int64_t(r);
}

// Close errors are ignored and fError() is left as it was.
void fCloseAll() {
    std::lock_guard<std::mutex> lk(gHandleMutex);
    for (int h : gHandles) ::close(h);
    gHandles.clear();
}

}  // namespace xb
