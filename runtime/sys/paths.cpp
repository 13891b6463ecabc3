// DOS-style paths on the host: drive mapping, case-insensitive resolution, the current DOS
// drive and directory.
#include "runtime/sys/paths.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "runtime/vars/procs.h"

namespace fs = std::filesystem;

namespace xb {
namespace {

char upperAsciiPaths(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lowerAsciiPaths(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowerName(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lowerAsciiPaths(c);
    return r;
}

bool isSepPaths(char c) { return c == '\\' || c == '/'; }

struct DosState {
    bool loaded = false;
    std::array<std::optional<fs::path>, 26> roots;  // host folder of each mapped drive
    std::array<std::string, 26> curDir;             // "\" or "\KX\DATA" per drive
    int curDrive = 'C' - 'A';
};

std::mutex gMutex;
DosState gState;

fs::path normalHost(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    if (ec) a = p;
    a = a.lexically_normal();
    // "/tmp/x/" normalises to "/tmp/x/"; drop the trailing separator (but keep "/").
    std::string s = a.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}

// The host folder of a drive (index 0..25), or nullopt when the drive is not mapped.
std::optional<fs::path> rootOf(const DosState& st, int d) {
    if (st.roots[d]) return st.roots[d];
    if (d == 'C' - 'A') return fs::path("/");
    return std::nullopt;
}

std::string dosFormLocked(const DosState& st, const fs::path& host, int* driveOut);

void loadLocked(DosState& st) {
    if (st.loaded) return;
    st.loaded = true;
    for (int d = 0; d < 26; ++d) {
        st.curDir[d] = "\\";
        std::string var = "KX_DRIVE_";
        var += char('A' + d);
        const char* v = std::getenv(var.c_str());
        if (v && *v) st.roots[d] = normalHost(v);
    }
    // Start in the DOS form of the process's current directory when it lies under a mapped
    // drive; otherwise in C:\.
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // The folder as the shell reached it (through a link, say) when it is the working folder.
    struct stat here, shell;
    const char* pwd = std::getenv("PWD");
    if (!ec && pwd && *pwd == '/' && ::stat(cwd.c_str(), &here) == 0 && ::stat(pwd, &shell) == 0 &&
        here.st_dev == shell.st_dev && here.st_ino == shell.st_ino && !dosFormLocked(st, pwd, nullptr).empty())
        cwd = pwd;
    if (!ec) {
        int drive = -1;
        std::string dos = dosFormLocked(st, cwd, &drive);
        if (!dos.empty() && drive >= 0) {
            st.curDrive = drive;
            st.curDir[drive] = dos.substr(2);
        }
    }
}

DosState& state() {
    loadLocked(gState);
    return gState;
}

// The real place of a host path: symbolic links resolved, the parts that do not exist yet kept
// as written ("" when it cannot be worked out).
std::string realHost(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    if (ec) return "";
    std::string s = r.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The rest of hs below the folder rs ("/" for the folder itself), or nullopt when hs is not
// under it.
std::optional<std::string> restUnder(const std::string& hs, const std::string& rs) {
    if (rs == "/") return hs;
    if (hs == rs) return std::string("/");
    if (hs.size() > rs.size() && hs.compare(0, rs.size(), rs) == 0 && hs[rs.size()] == '/') return hs.substr(rs.size());
    return std::nullopt;
}

std::string dosFormLocked(const DosState& st, const fs::path& host, int* driveOut) {
    fs::path h = normalHost(host);
    const std::string hs = h.string();
    int best = -1;
    size_t bestLen = 0;
    std::string bestRest;
    // The most specific mapping wins (C:=/ covers everything).
    auto consider = [&](int d, const std::string& hostForm, const std::string& rootForm) {
        std::optional<std::string> rest = restUnder(hostForm, rootForm);
        if (rest && (best < 0 || rootForm.size() > bestLen)) {
            best = d;
            bestLen = rootForm.size();
            bestRest = *rest;
        }
    };
    for (int d = 0; d < 26; ++d)
        if (auto root = rootOf(st, d)) consider(d, hs, root->string());
    // A folder reached through a symbolic link: the drive's folder and the path are both taken
    // to their real places (the process's working folder is always the real one, while a
    // mapping names the folder as the user reached it, or the reverse).
    if (bestLen <= 1) {
        const std::string real = realHost(h);
        if (!real.empty())
            for (int d = 0; d < 26; ++d)
                if (st.roots[d] && st.roots[d]->string() != "/") {
                    const std::string rootReal = realHost(*st.roots[d]);
                    if (!rootReal.empty() && rootReal != "/") consider(d, real, rootReal);
                }
    }
    if (best < 0) return "";
    if (driveOut) *driveOut = best;
    std::string out;
    out += char('A' + best);
    out += ':';
    for (char c : bestRest) out += c == '/' ? '\\' : upperAsciiPaths(c);
    if (out.size() < 3) out += '\\';
    return out;
}

bool entryExists(const fs::path& p) {
    struct stat sb;
    return ::lstat(p.c_str(), &sb) == 0;
}

bool hasUpper(const char* n) {
    for (; *n; ++n)
        if (*n >= 'A' && *n <= 'Z') return true;
    return false;
}

// The names of a folder that hold an upper-case letter, as last listed, each under its
// lower-case spelling (the byte-wise smallest of those that differ only in case): a name spelt
// all in lower case is found without them. They are kept while the folder is unchanged:
// - on a local file system the folder is watched (inotify), and a name with an upper-case letter
//   made, removed or renamed in it, by this process or another, sends for a fresh listing at the
//   next look; names spelt in lower case (all the system makes) leave the listing as it is;
// - elsewhere (a network share, or no watch to be had) a name made, removed or renamed changes
//   the folder's modification time, and the folder is read again. A listing read within a moment
//   of the folder's last change is not trusted (the file system's clock may give a change just
//   after it the same time).
struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool trusted = false;
    int watch = -1;      // the folder's watch (-1: none, the modification time tells)
    bool stale = false;  // a watched change since it was read
    std::unordered_map<std::string, std::string> names;
};

std::unordered_map<std::string, Listing>& listings() {  // under gMutex
    static std::unordered_map<std::string, Listing> l;
    return l;
}

// The watches of this process (under gMutex). A child made by fork() has its parent's queue of
// changes: it takes a queue of its own and forgets what its parent had read.
struct Watches {
    int fd = -1;
    bool forked = false;
    bool atForkSet = false;
};
Watches gWatches;

void forgetAfterFork() { gWatches.forked = true; }

void resetAfterFork() {
    if (!gWatches.forked) return;
    gWatches.forked = false;
    if (gWatches.fd >= 0) ::close(gWatches.fd);
    gWatches.fd = -1;
    listings().clear();
}

bool localFileSystem(const fs::path& dir) {
    struct statfs f;
    if (::statfs(dir.c_str(), &f) != 0) return false;
    switch (static_cast<unsigned long>(f.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0xF2F52010UL:  // f2fs
    case 0x794C7630UL:  // overlay
        return true;
    default:
        return false;
    }
}

// A watch on dir's names (-1 when none can be had).
int watchFolder(const fs::path& dir) {
    if (!gWatches.atForkSet) {
        gWatches.atForkSet = true;
        ::pthread_atfork(nullptr, nullptr, forgetAfterFork);
    }
    if (!localFileSystem(dir)) return -1;
    if (gWatches.fd < 0) gWatches.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (gWatches.fd < 0) return -1;
    return ::inotify_add_watch(
        gWatches.fd, dir.c_str(),
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}

// Takes in the watched changes since the last look.
void readChanges() {
    if (gWatches.fd < 0) return;
    alignas(inotify_event) char buf[16384];
    auto& all = listings();
    for (;;) {
        const ssize_t n = ::read(gWatches.fd, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // EAGAIN: nothing more. Anything else: the queue cannot be read, so no listing is
            // trusted by its watch any longer.
            if (n == 0 || errno != EAGAIN)
                for (auto& [dir, l] : all) l.stale = true;
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            const bool all_ = e->mask & IN_Q_OVERFLOW;
            const bool folder = e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT);
            if (!all_ && !folder && !(e->len && hasUpper(e->name))) continue;  // a lower-case name
            for (auto& [dir, l] : all)
                if (all_ || l.watch == e->wd) l.stale = true;
        }
    }
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether a listing read at 'read' may stand for a folder last changed at 'changed'.
bool settledBefore(const timespec& changed, const timespec& read) {
    constexpr long long kMarginNs = 100'000'000;  // well over a tick of the file system's clock
    const long long gap = (read.tv_sec - changed.tv_sec) * 1'000'000'000LL + (read.tv_nsec - changed.tv_nsec);
    return gap > kMarginNs;
}

// The listing of dir, read again when the folder changed since (or always, with fresh); nullptr
// when it cannot be read.
const Listing* listingOf(const fs::path& dir, bool fresh) {
    resetAfterFork();
    struct stat sb;
    if (::stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) return nullptr;
    readChanges();
    auto& all = listings();
    auto found = all.find(dir.string());
    // The same folder (not another one now under its name, a folder above it renamed, say).
    if (!fresh && found != all.end() && found->second.dev == sb.st_dev && found->second.ino == sb.st_ino) {
        const Listing& l = found->second;
        if (l.watch >= 0 ? !l.stale : l.trusted && sameTime(l.mtime, sb.st_mtim)) return &l;
    }
    timespec read{};
    ::clock_gettime(CLOCK_REALTIME, &read);
    Listing l;
    l.dev = sb.st_dev;
    l.ino = sb.st_ino;
    l.mtime = sb.st_mtim;
    // Watched before it is read: a change made while it is read sends for another reading.
    l.watch = watchFolder(dir);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return nullptr;
    errno = 0;
    for (const dirent* e; (e = ::readdir(d)) != nullptr; errno = 0) {
        if (!hasUpper(e->d_name)) continue;
        std::string n = e->d_name;
        auto [at, added] = l.names.emplace(lowerName(n), n);
        if (!added && n < at->second) at->second = std::move(n);
    }
    const bool whole = errno == 0;
    ::closedir(d);
    if (!whole) return nullptr;
    // Changed while it was read: kept, but read again at the next use.
    struct stat after;
    l.trusted =
        settledBefore(sb.st_mtim, read) && ::stat(dir.c_str(), &after) == 0 && sameTime(after.st_mtim, sb.st_mtim);
    if (all.size() >= 512) {
        for (auto& [folder, old] : all)
            if (old.watch >= 0 && gWatches.fd >= 0) ::inotify_rm_watch(gWatches.fd, old.watch);
        all.clear();
        l.watch = watchFolder(dir);
    }
    return &(all[dir.string()] = std::move(l));
}

// The name of the entry of dir that matches name case-insensitively: the exact spelling when
// it exists, else the all-lower-case spelling, else the byte-wise smallest of the names that
// differ only in case. Empty when nothing matches.
std::string matchEntry(const fs::path& dir, const std::string& name) {
    if (entryExists(dir / name)) return name;
    std::string low = lowerName(name);
    if (low != name && entryExists(dir / low)) return low;
    // A name the kept listing holds that is gone since (removed or renamed within a tick of the
    // folder's time) sends for a fresh listing.
    for (bool fresh : {false, true}) {
        const Listing* l = listingOf(dir, fresh);
        if (!l) return "";
        auto it = l->names.find(low);
        if (it == l->names.end()) return "";
        if (entryExists(dir / it->second)) return it->second;
    }
    return "";
}

struct Parsed {
    int drive = -1;                  // 0..25
    std::vector<std::string> parts;  // components below the drive root
    bool ok = false;
};

// Splits a DOS path into drive and components, relative ones taken from the drive's current
// directory. ".." above the root stays at the root, as DOS does.
Parsed parseLocked(const DosState& st, std::string_view dos) {
    Parsed p;
    size_t b = 0, e = dos.size();
    while (b < e && (dos[b] == ' ' || dos[b] == '\t')) ++b;
    while (e > b && (dos[e - 1] == ' ' || dos[e - 1] == '\t')) --e;
    dos = dos.substr(b, e - b);
    if (dos.find('\0') != std::string_view::npos) return p;
    std::string_view rest = dos;
    if (dos.size() >= 2 && dos[1] == ':') {
        char L = upperAsciiPaths(dos[0]);
        if (L < 'A' || L > 'Z') return p;
        p.drive = L - 'A';
        rest = dos.substr(2);
    } else {
        p.drive = st.curDrive;
    }
    auto push = [&](std::string_view comp) {
        if (comp.empty() || comp == ".") return;
        if (comp == "..") {
            if (!p.parts.empty()) p.parts.pop_back();
            return;
        }
        p.parts.emplace_back(comp);
    };
    auto split = [&](std::string_view s) {
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = i;
            while (j < s.size() && !isSepPaths(s[j])) ++j;
            push(s.substr(i, j - i));
            i = j + 1;
        }
    };
    if (rest.empty() || !isSepPaths(rest[0])) split(st.curDir[p.drive]);
    split(rest);
    p.ok = true;
    return p;
}

fs::path resolveLocked(const DosState& st, const Parsed& p, bool forCreate) {
    auto root = rootOf(st, p.drive);
    if (!root) return {};
    fs::path cur = *root;
    bool exists = true;
    for (const std::string& comp : p.parts) {
        if (exists) {
            std::string m = matchEntry(cur, comp);
            if (!m.empty()) {
                cur /= m;
                continue;
            }
            exists = false;
        }
        cur /= forCreate ? lowerName(comp) : comp;
    }
    return cur;
}

// --- the bounds of stored text ------------------------------------------------------------------

// Held in a function so that a registration made while the program's statics start up finds it.
struct Hidden {
    std::mutex mutex;
    std::vector<HiddenPathFn> fns;
};
Hidden& hidden() {
    static Hidden h;
    return h;
}
thread_local bool tRefused = false;
std::atomic<StoredTextWritableFn> gWritable{nullptr};

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// s is the folder root or lies under it.
bool under(const std::string& s, const std::string& root) {
    if (root == "/") return true;
    return s == root || (startsWith(s, root) && s[root.size()] == '/');
}

// The real place of p: symbolic links resolved, the parts that do not exist yet kept as written.
std::string realPlace(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? std::string() : r.lexically_normal().string();
}

bool hiddenPlace(const std::string& real, const fs::path& target) {
    std::vector<HiddenPathFn> fns;
    {
        std::lock_guard<std::mutex> lk(hidden().mutex);
        fns = hidden().fns;
    }
    struct stat tsb;
    bool targetExists = ::stat(target.c_str(), &tsb) == 0;
    for (HiddenPathFn fn : fns) {
        fs::path h = fn();
        if (h.empty()) continue;
        // The name as given (its folder resolved) and the place it leads to.
        std::string named = realPlace(h.parent_path().empty() ? fs::path(".") : h.parent_path());
        if (named.empty()) return true;
        named = (fs::path(named) / h.filename()).string();
        std::string leads = realPlace(h);
        if (startsWith(real, named) || (!leads.empty() && startsWith(real, leads))) return true;
        struct stat hsb;
        if (targetExists && ::stat(h.c_str(), &hsb) == 0 && hsb.st_dev == tsb.st_dev && hsb.st_ino == tsb.st_ino)
            return true;
    }
    return false;
}

bool mayReach(const fs::path& host, const std::array<std::optional<fs::path>, 26>& roots) {
    std::string real = realPlace(host);
    if (real.empty()) return false;
    bool inside = false;
    for (const auto& root : roots) {
        if (!root) continue;
        std::string r = realPlace(*root);
        if (!r.empty() && under(real, r)) {
            inside = true;
            break;
        }
    }
    return inside && !hiddenPlace(real, host);
}

}  // namespace

fs::path hostPath(std::string_view dos, bool forCreate) {
    tRefused = false;
    const bool bounded = calledFromStoredText();
    fs::path out;
    std::array<std::optional<fs::path>, 26> roots;
    {
        std::lock_guard<std::mutex> lk(gMutex);
        const DosState& st = state();
        Parsed p = parseLocked(st, dos);
        if (!p.ok) return {};
        out = resolveLocked(st, p, forCreate);
        if (bounded) roots = st.roots;
    }
    if (bounded && !out.empty() && !mayReach(out, roots)) {
        tRefused = true;
        return {};
    }
    return out;
}

void hideFromStoredText(HiddenPathFn fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lk(hidden().mutex);
    hidden().fns.push_back(fn);
}

void setStoredTextWritable(StoredTextWritableFn fn) { gWritable.store(fn); }

bool storedTextMayWrite(const fs::path& host) {
    const StoredTextWritableFn fn = gWritable.load();
    return !fn || (!host.empty() && insideDataTree(host) && fn(host));
}

bool insideDataTree(const fs::path& host) {
    std::array<std::optional<fs::path>, 26> roots;
    {
        std::lock_guard<std::mutex> lk(gMutex);
        roots = state().roots;
    }
    return !host.empty() && mayReach(host, roots);
}

bool storedTextMayReach(const fs::path& host) { return !calledFromStoredText() || insideDataTree(host); }

bool lastPathRefused() { return tRefused; }

std::string dosPath(const fs::path& host) {
    std::lock_guard<std::mutex> lk(gMutex);
    return dosFormLocked(state(), host, nullptr);
}

std::string fullDosPath(std::string_view dos) {
    std::lock_guard<std::mutex> lk(gMutex);
    const DosState& st = state();
    Parsed p = parseLocked(st, dos);
    if (!p.ok) return "";
    std::string out;
    out += char('A' + p.drive);
    out += ':';
    if (p.parts.empty()) out += '\\';
    for (const auto& c : p.parts) {
        out += '\\';
        for (char ch : c) out += upperAsciiPaths(ch);
    }
    return out;
}

std::string currentDrive() {
    std::lock_guard<std::mutex> lk(gMutex);
    return std::string(1, char('A' + state().curDrive));
}

std::string currentDosDir() {
    std::lock_guard<std::mutex> lk(gMutex);
    const DosState& st = state();
    return st.curDir[st.curDrive];
}

std::string currentDosFolder() {
    std::lock_guard<std::mutex> lk(gMutex);
    const DosState& st = state();
    return std::string(1, char('A' + st.curDrive)) + ":" + st.curDir[st.curDrive];
}

std::string currentDosDir(char drive) {
    char L = upperAsciiPaths(drive);
    if (L < 'A' || L > 'Z') return "";
    std::lock_guard<std::mutex> lk(gMutex);
    return state().curDir[L - 'A'];
}

bool changeDosDir(std::string_view dosDir) {
    std::lock_guard<std::mutex> lk(gMutex);
    DosState& st = state();
    Parsed p = parseLocked(st, dosDir);
    if (!p.ok) return false;
    fs::path h = resolveLocked(st, p, false);
    std::error_code ec;
    if (h.empty() || !fs::is_directory(h, ec)) return false;
    std::string d;
    for (const auto& c : p.parts) {
        d += '\\';
        for (char ch : c) d += upperAsciiPaths(ch);
    }
    if (d.empty()) d = "\\";
    st.curDir[p.drive] = d;
    st.curDrive = p.drive;
    return true;
}

bool changeDrive(char drive) {
    char L = upperAsciiPaths(drive);
    if (L < 'A' || L > 'Z') return false;
    std::lock_guard<std::mutex> lk(gMutex);
    DosState& st = state();
    if (!rootOf(st, L - 'A')) return false;
    st.curDrive = L - 'A';
    return true;
}

bool driveMapped(char drive) {
    char L = upperAsciiPaths(drive);
    if (L < 'A' || L > 'Z') return false;
    std::lock_guard<std::mutex> lk(gMutex);
    return rootOf(state(), L - 'A').has_value();
}

fs::path driveRoot(char drive) {
    char L = upperAsciiPaths(drive);
    if (L < 'A' || L > 'Z') return {};
    std::lock_guard<std::mutex> lk(gMutex);
    auto r = rootOf(state(), L - 'A');
    return r ? *r : fs::path();
}

void reloadDosState() {
    std::lock_guard<std::mutex> lk(gMutex);
    gState = DosState{};
    loadLocked(gState);
}

void setDriveMapping(char drive, const fs::path& hostFolder) {
    char L = upperAsciiPaths(drive);
    if (L < 'A' || L > 'Z') return;
    std::lock_guard<std::mutex> lk(gMutex);
    DosState& st = state();
    int d = L - 'A';
    if (hostFolder.empty())
        st.roots[d].reset();
    else
        st.roots[d] = normalHost(hostFolder);
    st.curDir[d] = "\\";
}

}  // namespace xb
