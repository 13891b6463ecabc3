// The register of running copies and the clean-shutdown flag of a firm.
#include "core/copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "core/fields.h"
#include "core/firm.h"
#include "core/firm_internal.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"

namespace kx {

namespace fs = std::filesystem;

namespace {

constexpr int kSysmainArea = 36;
constexpr const char* kFolder = "copies";
constexpr const char* kSuffix = ".run";

// This copy's entry.
struct Own {
    int fd = -1;
    fs::path root;  // host folder of the data root it was made for
    fs::path file;
    bool inside = false;
    std::string firm;
};
Own g_own;

// A write lock over the whole file: taken by the copy that owns it, tested by the others. Locks
// of the open file (not of the process), so that a test in one process sees its own copies apart.
bool lockFile(int fd, bool test) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (test) {
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: taken for live
        return fl.l_type != F_UNLCK;
    }
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// This copy's work folder on a single machine, held by a lock on its file "copy.lck".
struct Slot {
    int fd = -1;
    fs::path root;
    std::string dos;
};
Slot g_slot;

// The work folder this copy works in (upper case): its own folder of the register, else the
// node's (the firm folder of a single machine that keeps none).
std::string ownWorkFolder() { return xb::upper(xb::rtrim(g_slot.fd >= 0 ? g_slot.dos : folders::ydi())); }

constexpr const char* kWorkTag = " work ";

// The file's text: "A" or "Y" (inside entry work or not), the firm key in two characters, the
// process for a reader's eyes, then the work folder whose claims are this copy's.
void writeOwn() {
    if (g_own.fd < 0) return;
    std::string text = std::string(g_own.inside ? "A" : "Y") + xb::padr(g_own.firm, 2) + " pid " +
                       std::to_string(::getpid()) + kWorkTag + ownWorkFolder() + "\n";
    if (::pwrite(g_own.fd, text.data(), text.size(), 0) == ssize_t(text.size()))
        (void)::ftruncate(g_own.fd, off_t(text.size()));
}

fs::path rootFolder() { return xb::hostPath(folders::zdi()); }

std::string uniqueName() {
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld_%08x%08x", long(::getpid()), rd(), rd());
    return buf;
}

void closeOwn(bool remove) {
    if (g_own.fd < 0) return;
    if (remove) {
        std::error_code ec;
        fs::remove(g_own.file, ec);
    }
    ::close(g_own.fd);
    g_own = Own{};
}

void releaseSlot() {
    if (g_slot.fd >= 0) ::close(g_slot.fd);
    g_slot = Slot{};
}

// The work tables of the data root: the templates that the firm folder holds too (the data root
// also keeps the system tables and, in one folder with the program, the program's tables).
std::vector<std::string> workTemplates() {
    std::vector<std::string> out;
    const fs::path root = rootFolder(), firm = xb::hostPath(folders::xdi());
    if (root.empty() || firm.empty()) return out;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (xb::lower(p.extension().string()) != ".dbf") continue;
        const std::string name = xb::lower(p.stem().string());
        if (name == "nodflag" || !xb::fileExists(folders::xdi() + "\\" + name + ".dbf")) continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void removeDeadFiles(const std::vector<CopyEntry>& others) {
    for (const CopyEntry& c : others) {
        if (c.live) continue;
        std::error_code ec;
        fs::remove(c.file, ec);
    }
}

}  // namespace

// Runs fn on the open firm's row of sysmain (area 36, opened when it is not), under its record
// lock; nothing when the row is not found.
void onFirmRow(const std::function<void()>& fn) {
    const int area = xb::currentArea();
    // The area that holds sysmain already, else its own.
    const int held = xb::areaOf("sysmain");
    xb::dbSelectArea(held ? held : kSysmainArea);
    if (!xb::used() && !openSysmain(kSysmainArea)) {
        xb::dbSelectArea(area);
        return;
    }
    // The row the firm opening remembered, else the row of the firm key.
    const uint32_t rec = uint32_t(rs::I__REC.number());
    bool found = rec > 0;
    if (found) {
        xb::dbGoTo(rec);
    } else {
        xb::Value key = xb::Value::str(xb::alltrim(rs::XVN.text()));
        PFND(found, key);
    }
    if (found) {
        RECLOCK();
        fn();
        UN_LOCK();
    }
    xb::dbSelectArea(area);
}

bool registerCopy() {
    const fs::path root = rootFolder();
    if (root.empty()) return false;
    if (g_own.fd >= 0 && g_own.root == root) {
        g_own.inside = false;
        g_own.firm.clear();
        writeOwn();
        return true;
    }
    closeOwn(!g_own.inside);
    std::error_code ec;
    const fs::path dir = xb::hostPath(folders::zdi() + "\\" + kFolder, true);
    fs::create_directories(dir, ec);
    // Made under a passing name and put in place with its lock held: the others never see the
    // file of a live copy unlocked.
    const std::string name = uniqueName();
    const fs::path tmp = dir / (name + ".new");
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    if (!lockFile(fd, false)) {
        ::close(fd);
        fs::remove(tmp, ec);
        return false;
    }
    g_own.fd = fd;
    g_own.root = root;
    g_own.file = dir / (name + kSuffix);
    writeOwn();
    if (::rename(tmp.c_str(), g_own.file.c_str()) != 0) {
        fs::remove(tmp, ec);
        ::close(fd);
        g_own = Own{};
        return false;
    }
    return true;
}

std::string takeWorkFolder() {
    const fs::path root = rootFolder();
    if (root.empty() || !xb::fileExists(folders::zdi() + "\\nodflag.dbf")) {
        releaseSlot();
        return {};
    }
    if (g_slot.fd < 0 || g_slot.root != root) {
        releaseSlot();
        constexpr int kMostCopies = 99;
        for (int n = 1; n <= kMostCopies && g_slot.fd < 0; ++n) {
            const std::string dos = folders::zdi() + "\\" + kFolder + "\\W" + std::to_string(n);
            const fs::path dir = xb::hostPath(dos, true);
            if (dir.empty()) return {};
            std::error_code ec;
            fs::create_directories(dir, ec);
            const int fd = ::open((dir / "copy.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0) return {};
            if (!lockFile(fd, false)) {
                ::close(fd);  // another running copy's folder
                continue;
            }
            g_slot = Slot{fd, root, dos};
        }
        if (g_slot.fd < 0) return {};
    }
    provisionWorkFolder(g_slot.dos, workTemplates());
    writeOwn();
    return g_slot.dos;
}

bool hasOwnWorkFolder() { return g_slot.fd >= 0; }

void setCopyFirm(std::string_view xvn) {
    g_own.firm = xb::alltrim(xvn);
    writeOwn();
}

void endCopy() {
    closeOwn(!g_own.inside);
    releaseSlot();
}

std::vector<CopyEntry> otherCopies() {
    std::vector<CopyEntry> out;
    const fs::path root = rootFolder();
    if (root.empty()) return out;
    const fs::path dir = xb::hostPath(folders::zdi() + "\\" + kFolder);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p.extension() != kSuffix || p == g_own.file) continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        CopyEntry c;
        c.file = p.string();
        c.live = lockFile(fd, true);
        char text[512];
        const ssize_t n = ::pread(fd, text, sizeof text, 0);
        ::close(fd);
        const std::string head = n > 0 ? std::string(text, size_t(n)) : std::string();
        c.inside = !head.empty() && head[0] == 'A';
        c.firm = head.size() >= 3 ? xb::alltrim(head.substr(1, 2)) : std::string();
        if (const size_t at = head.find(kWorkTag); at != std::string::npos)
            c.work =
                xb::rtrim(head.substr(at + std::strlen(kWorkTag), head.find('\n', at) - at - std::strlen(kWorkTag)));
        out.push_back(c);
    }
    return out;
}

bool workFolderRunning(std::string_view dosFolder) {
    const std::string want = xb::upper(xb::rtrim(dosFolder));
    if (want.empty()) return false;
    if (g_own.fd >= 0 && want == ownWorkFolder()) return true;
    // A copy's own folder of the register is held by its lock while the copy runs.
    const fs::path lock = xb::hostPath(want + "\\copy.lck");
    if (!lock.empty()) {
        const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            const bool held = lockFile(fd, true);
            ::close(fd);
            if (held) return true;
        }
    }
    for (const CopyEntry& c : otherCopies())
        if (c.live && xb::upper(c.work) == want) return true;
    return false;
}

FlagMeaning flagMeaning(std::string_view flag, std::string_view xvn, const std::vector<CopyEntry>& others) {
    const std::string f = xb::alltrim(flag);
    if (f == "Y") return FlagMeaning::Clean;
    const std::string firmKey = xb::alltrim(xvn);
    bool liveInside = false, deadInside = false, anyLive = false;
    for (const CopyEntry& c : others) {
        anyLive = anyLive || c.live;
        if (!c.inside || c.firm != firmKey) continue;
        (c.live ? liveInside : deadInside) = true;
    }
    if (f == "A" && liveInside && !deadInside) return FlagMeaning::LiveWork;
    return anyLive ? FlagMeaning::CrashBusy : FlagMeaning::Crash;
}

void markEntryWork(bool inside) {
    const bool lan = folders::onLan();
    onFirmRow([&] {
        const std::string firmKey = xb::alltrim(rs::XVN.text());
        if (inside) {
            // On a LAN node the flag is not set: the row is only locked and released.
            g_own.inside = !lan;
            writeOwn();
            if (!lan) {
                xb::fieldPut("CH2", xb::Value::str("A"));
                xb::dbCommit();
            }
            return;
        }
        g_own.inside = false;
        writeOwn();
        if (xb::alltrim(ftext("CH2")) != "A") return;  // clean already, or a rebuild asked for
        for (const CopyEntry& c : otherCopies())
            if (c.inside && c.firm == firmKey) return;  // another copy's work, or its crash
        xb::fieldPut("CH2", xb::Value::str("Y"));
        xb::dbCommit();
    });
}

void markRebuildNeeded() {
    onFirmRow([] {
        xb::fieldPut("CH2", xb::Value::str("N"));
        xb::dbCommit();
    });
}

FlagMeaning checkCleanShutdown() {
    FlagMeaning m = FlagMeaning::Crash;
    bool read = false;
    onFirmRow([&] {
        const std::vector<CopyEntry> others = otherCopies();
        m = flagMeaning(ftext("CH2"), rs::XVN.text(), others);
        read = true;
        // With the flag clean, a dead copy's file tells of a crash that was rebuilt since.
        if (m == FlagMeaning::Clean) removeDeadFiles(others);
    });
    if (!read) m = flagMeaning(rs::CCH2.text(), rs::XVN.text(), otherCopies());
    return m;
}

}  // namespace kx
