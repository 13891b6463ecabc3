// rar (stand-in): the archiver the backup runs. It writes a real archive in the POSIX ustar
// layout (any tar program lists and extracts it), under the command forms the system uses:
//
//   rar a [-ep] <archive> <file>...   adds files; a stored name already there is replaced.
//                                     -ep stores the bare file name, else the path without drive
//   rar l|lb <archive>                lists the stored names, one a line
//   rar e|x <archive> [<folder>]      extracts every file into the folder (default: current)
//
// Names are DOS paths, mapped to the host through KX_DRIVE_<letter>. Exit codes: 0 done, 2 bad
// archive, 6 a file could not be opened, 7 bad command line, 10 no file to add.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/sys/paths.h"

namespace {

namespace fs = std::filesystem;
// Every header, file body and trailer takes a whole number of these blocks: body() pads to it and
// parse() steps by it.
constexpr size_t kBlock = 512;

// One stored file: name is its archive name (at most 99 bytes, checked in add), data its whole
// contents held in memory, mtime the seconds taken from stat.
struct Entry {
    std::string name;
    std::string data;
    int64_t mtime = 0;
};

// Digits fill from the right and the rest stay '0', so octal(0644, 7) gives "0000644" and octal(8,
// 3) gives "010".
std::string octal(uint64_t v, size_t width) {
    // The value in width octal digits, zero-filled (the field's NUL follows it in the header).
    std::string s(width, '0');
    for (size_t i = width; i-- > 0 && v;) {
        s[i] = char('0' + (v & 7));
        v >>= 3;
    }
    return s;
}

// Name, mode 0644, owner ids 0, size and time are placed at their fixed offsets, with type '0' for
// a regular file and the magic "ustar" with version "00"; the checksum comes last because it
// covers all of these.
std::string header(const Entry& e) {
    std::string h(kBlock, '\0');
    auto put = [&](size_t at, const std::string& s) { std::memcpy(&h[at], s.data(), s.size()); };
    put(0, e.name);
    put(100, octal(0644, 7));
    put(108, octal(0, 7));
    put(116, octal(0, 7));
    put(124, octal(e.data.size(), 11));
    // The time field holds unsigned octal, so a negative mtime is stored as 0.
    put(136, octal(uint64_t(e.mtime < 0 ? 0 : e.mtime), 11));
    // The checksum bytes count as eight spaces while summing, the same rule parse() uses when it
    // checks them.
    put(148, std::string(8, ' '));
    h[156] = '0';
    put(257, std::string("ustar\0", 6));
    put(263, "00");
    // The sum is the total of all 512 bytes, at most 512 * 255 = 130560, which fits the six octal
    // digits (below 262144) written before the NUL and space.
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    put(148, octal(sum, 6));
    h[154] = '\0';
    h[155] = ' ';
    return h;
}

// Spaces are skipped; a NUL, any non-octal character or n bytes end the number, so "0000644"
// followed by a NUL reads as 420.
uint64_t readOctal(const char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n && p[i]; ++i) {
        if (p[i] == ' ') continue;
        if (p[i] < '0' || p[i] > '7') break;
        v = v * 8 + uint64_t(p[i] - '0');
    }
    return v;
}

// ok tells only whether the file opened; the contents read are returned either way, possibly
// empty.
std::string readAll(const fs::path& p, bool& ok) {
    std::ifstream f(p, std::ios::binary);
    ok = bool(f);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The entries of an archive; nullopt when the file is not a sound archive. end is the offset
// of the end-of-archive blocks.
std::optional<std::vector<Entry>> parse(const std::string& raw, size_t& end) {
    std::vector<Entry> out;
    size_t at = 0;
    // A trailing piece shorter than a block is never read as a header and leads to the rejection
    // at the end.
    while (at + kBlock <= raw.size()) {
        const char* h = raw.data() + at;
        // An all-zero block ends the archive; its offset goes to end so that add() can write new
        // entries over it.
        bool zero = true;
        for (size_t i = 0; i < kBlock; ++i)
            if (h[i]) {
                zero = false;
                break;
            }
        if (zero) {
            end = at;
            return out;
        }
        if (std::memcmp(h + 257, "ustar", 5) != 0) return std::nullopt;
        // The header must carry the magic and a checksum recomputed with bytes 148 to 155 taken as
        // spaces, matching header().
        unsigned sum = 0;
        for (size_t i = 0; i < kBlock; ++i)
            sum += (i >= 148 && i < 156) ? unsigned(' ') : unsigned((unsigned char)h[i]);
        if (sum != readOctal(h + 148, 8)) return std::nullopt;
        Entry e;
        e.name.assign(h, strnlen(h, 100));
        const uint64_t size = readOctal(h + 124, 12);
        e.mtime = int64_t(readOctal(h + 136, 12));
        at += kBlock;
        // A size running past the data makes the whole archive unsound rather than cutting the
        // entry short.
        if (at + size > raw.size()) return std::nullopt;
        e.data = raw.substr(at, size);
        // The data is padded to whole blocks: a 1000-byte file takes 1024 bytes, so the next
        // header starts 1024 bytes on.
        at += (size + kBlock - 1) / kBlock * kBlock;
        // Entries of other types are stepped over but not returned, so only regular files are
        // listed or extracted.
        if (h[156] == '0' || h[156] == '\0') out.push_back(std::move(e));
    }
    // Reached only when no zero block was found: an empty file counts as an empty archive,
    // anything else is rejected.
    if (at == 0 && raw.empty()) {
        end = 0;
        return out;
    }
    return std::nullopt;
}

// An empty file gives just its 512-byte header; otherwise the data is NUL-padded to the next block
// boundary.
std::string body(const Entry& e) {
    std::string s = header(e) + e.data;
    s.resize((s.size() + kBlock - 1) / kBlock * kBlock, '\0');
    return s;
}

int usage() {
    std::cerr << "usage: rar a [-ep] <archive> <file>... | rar l <archive> | rar e <archive> [<folder>]\n";
    return 7;
}

// Every file is checked and read before the archive is touched, so a missing or unreadable file
// ends the call with the archive unchanged.
int add(const std::string& archiveDos, const std::vector<std::string>& files, bool bare) {
    const fs::path archive = xb::hostPath(archiveDos, true);
    if (archive.empty()) return 7;
    std::vector<Entry> adds;
    for (const std::string& f : files) {
        const fs::path host = xb::hostPath(f);
        struct stat st {};
        // A folder or other non-regular path is refused as if it were missing.
        if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::cout << "WARNING: No files " << f << "\n";
            return 10;
        }
        bool ok = false;
        Entry e;
        e.data = readAll(host, ok);
        if (!ok) {
            std::cout << "Cannot open " << f << "\n";
            return 6;
        }
        e.mtime = st.st_mtime;
        if (bare) {
            e.name = host.filename().string();
        } else {
            // Without -ep the drive and leading slashes are dropped and backslashes become
            // slashes: "C:\DATA\A.DBF" is stored as "DATA/A.DBF".
            std::string n = f;
            if (n.size() > 1 && n[1] == ':') n = n.substr(2);
            while (!n.empty() && (n[0] == '\\' || n[0] == '/')) n.erase(0, 1);
            for (char& c : n)
                if (c == '\\') c = '/';
            e.name = n;
        }
        // The header's name field is 100 bytes and parse() reads it up to its first NUL, so a
        // stored name keeps at most 99.
        if (e.name.empty() || e.name.size() > 99) {
            std::cout << "Name too long: " << f << "\n";
            return 7;
        }
        adds.push_back(std::move(e));
    }
    if (adds.empty()) return 10;

    std::vector<Entry> have;
    size_t end = 0;
    bool exists = fs::exists(archive);
    // An existing file that does not parse is left as it is, with exit code 2.
    if (exists) {
        bool ok = false;
        const std::string raw = readAll(archive, ok);
        auto parsed = ok ? parse(raw, end) : std::nullopt;
        if (!parsed) {
            std::cout << archiveDos << " is not an archive\n";
            return 2;
        }
        have = std::move(*parsed);
    }
    // Any clash with a stored name calls for a full rewrite, since the append path cannot drop an
    // old entry.
    bool replaces = false;
    for (const Entry& a : adds)
        for (const Entry& h : have)
            if (h.name == a.name) replaces = true;

    // Two zero blocks close the archive; parse() stops at the first.
    const std::string tail(2 * kBlock, '\0');
    if (exists && !replaces) {
        // Appends over the end-of-archive blocks.
        std::fstream f(archive, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff(end));
        for (const Entry& a : adds) {
            f << body(a);
            std::cout << "Adding    " << a.name << "    OK\n";
        }
        f << tail;
        f.flush();
        if (!f) return 6;
    } else {
        // Kept entries keep their order, replaced ones are dropped and the added ones go last;
        // writing to "<archive>.tmp" and renaming means a failed write leaves the earlier archive
        // in place.
        std::vector<Entry> all;
        for (Entry& h : have) {
            bool gone = false;
            for (const Entry& a : adds) gone = gone || a.name == h.name;
            if (!gone) all.push_back(std::move(h));
        }
        for (const Entry& a : adds) all.push_back(a);
        const fs::path tmp = archive.string() + ".tmp";
        std::error_code mk;
        fs::create_directories(archive.parent_path(), mk);
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            for (const Entry& e : all) f << body(e);
            f << tail;
            f.flush();
            if (!f) {
                std::error_code ec;
                fs::remove(tmp, ec);
                return 6;
            }
        }
        std::error_code ec;
        fs::rename(tmp, archive, ec);
        if (ec) return 6;
        // The lines are printed only once the rename has succeeded.
        for (const Entry& a : adds) std::cout << "Adding    " << a.name << "    OK\n";
    }
    std::cout << "Done\n";
    return 0;
}

// A missing, unmapped, unopened or unsound archive all give the same message, and the caller ends
// with 2.
bool load(const std::string& archiveDos, std::vector<Entry>& out) {
    const fs::path archive = xb::hostPath(archiveDos);
    bool ok = false;
    const std::string raw = archive.empty() ? std::string() : readAll(archive, ok);
    size_t end = 0;
    auto parsed = ok ? parse(raw, end) : std::nullopt;
    if (!parsed) {
        std::cerr << archiveDos << " is not an archive\n";
        return false;
    }
    out = std::move(*parsed);
    return true;
}

}  // namespace

// The command word is case-insensitive; -ep sets bare names, -y and -idq are taken and ignored,
// any other switch is a usage error, and after "--" words beginning with '-' count as names.
int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string cmd = argv[1];
    for (char& c : cmd) c = char(std::tolower((unsigned char)c));
    bool bare = false;
    std::vector<std::string> rest;
    bool switches = true;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (switches && a == "--") {
            switches = false;
            continue;
        }
        if (switches && a.size() > 1 && a[0] == '-') {
            std::string s = a.substr(1);
            for (char& c : s) c = char(std::tolower((unsigned char)c));
            if (s == "ep")
                bare = true;
            else if (s != "y" && s != "idq")
                return usage();
            continue;
        }
        rest.push_back(a);
    }
    if (rest.empty()) return usage();
    // The first word that is not a switch is the archive; the rest are the files to add or, for
    // extraction, the folder.
    const std::string archive = rest[0];
    rest.erase(rest.begin());

    if (cmd == "a") return add(archive, rest, bare);
    if (cmd == "l" || cmd == "lb") {
        std::vector<Entry> all;
        if (!load(archive, all)) return 2;
        for (const Entry& e : all) std::cout << e.name << "\n";
        return 0;
    }
    if (cmd == "e" || cmd == "x") {
        std::vector<Entry> all;
        if (!load(archive, all)) return 2;
        // Only the first word after the archive is used as the folder.
        const fs::path dir = rest.empty() ? fs::current_path() : xb::hostPath(rest[0], true);
        if (dir.empty()) return 7;
        std::error_code ec;
        fs::create_directories(dir, ec);
        for (const Entry& e : all) {
            // Only plain names and relative paths that stay inside the folder.
            const fs::path rel = fs::path(e.name).lexically_normal();
            // "a/../../x" normalises to "../x" and stops extraction with code 2; entries before it
            // have already been written.
            if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") return 2;
            const fs::path out = dir / rel;
            fs::create_directories(out.parent_path(), ec);
            // An existing file of the same name is overwritten; a failed write stops extraction
            // with code 6.
            std::ofstream f(out, std::ios::binary | std::ios::trunc);
            f << e.data;
            if (!f) return 6;
        }
        return 0;
    }
    return usage();
}
