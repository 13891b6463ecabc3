// DBF and DBT files: the header and field descriptors, records, the run of records an exclusive
// table keeps in memory, field values, and the memo blocks.
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"
#include "runtime/value/settings.h"

namespace xb::dbf {

void fail(int genCode, int subCode, std::string description, std::string file, std::string operation, int osCode) {
    Error e;
    e.genCode = genCode;
    e.subSystem = "DBFNTX";
    e.subCode = subCode;
    e.description = description.empty() ? genCodeDescription(genCode) : std::move(description);
    e.filename = std::move(file);
    e.operation = std::move(operation);
    e.osCode = osCode;
    e.canDefault = true;
    raise(e);
    throw Abort{};
}

// --- files ----------------------------------------------------------------------------------

namespace {

// The times this process was made by fork() from the one that started (counted in the child).
// A file's mappings are not handed to a child: a mapping holds its file open, and with it the
// file's open lock and every lock taken through the descriptor, after the child let the
// descriptor go; a table another node opened in the parent could not be opened again while the
// child ran. A child using a file its parent had mapped maps it again from its own descriptor.
unsigned gForks = 0;
void countFork() { ++gForks; }

unsigned forks() {
    static const bool counted = [] { return ::pthread_atfork(nullptr, nullptr, countFork) == 0; }();
    (void)counted;
    return gForks;
}

// A mapping of this process that no child of it takes.
uint8_t* mapUnforked(size_t len, int prot, int fd) {
    void* m = ::mmap(nullptr, len, prot, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) return nullptr;
    ::madvise(m, len, MADV_DONTFORK);
    return static_cast<uint8_t*>(m);
}

}  // namespace

File::~File() { close(); }

void File::forgetInheritedMaps() {
    const unsigned now = forks();
    if (mapsFork_ == now) return;
    // Made before the fork: not in this process, and their addresses may hold other mappings by
    // now, so they are forgotten, never unmapped.
    mapsFork_ = now;
    map_ = nullptr;
    view_ = nullptr;
    viewLen_ = viewSize_ = 0;
}

bool File::open(const std::string& path, bool write, bool create, int* err) {
    close();
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create) flags |= O_CREAT;
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0) {
        if (err) *err = errno;
        return false;
    }
    path_ = path;
    if (create) {
        // A file that someone has open is not overwritten under them.
        if (!lock(kOpenLockPos, 1, true, false) || ::ftruncate(fd_, 0) != 0) {
            if (err) *err = errno ? errno : EBUSY;
            close();
            return false;
        }
    }
    return true;
}

bool File::reopenToWrite() {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const int old = fd_;
    fd_ = fd;
    if (!lock(kOpenLockPos, 1, false, false)) {
        ::close(fd);
        fd_ = old;
        return false;
    }
    forgetInheritedMaps();
    if (map_) ::munmap(map_, 4096);
    map_ = nullptr;
    dropView();
    ::close(old);
    return true;
}

void File::close() {
    forgetInheritedMaps();
    if (map_) ::munmap(map_, 4096);
    map_ = nullptr;
    dropView();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void File::mapHead() {
    forgetInheritedMaps();
    if (map_ || size() < 64) return;
    map_ = mapUnforked(4096, PROT_READ | PROT_WRITE, fd_);
    mapWritable_ = map_ != nullptr;
    if (!map_) map_ = mapUnforked(4096, PROT_READ, fd_);
}

size_t File::readHead(void* buf, size_t n, uint64_t off) {
    mapHead();
    if (map_ && off + n <= 64) {
        std::memcpy(buf, map_ + off, n);
        return n;
    }
    return readAt(buf, n, off);
}

void File::writeHead(const void* buf, size_t n, uint64_t off) {
    mapHead();
    if (map_ && mapWritable_ && off + n <= 64) {
        std::memcpy(map_ + off, buf, n);
        return;
    }
    writeAt(buf, n, off);
}

void File::dropView() {
    forgetInheritedMaps();
    if (view_) ::munmap(view_, viewLen_);
    view_ = nullptr;
    viewLen_ = viewSize_ = 0;
}

const uint8_t* File::view(uint64_t off, size_t n) {
    forgetInheritedMaps();
    if (off + n > viewSize_) {
        // Past the size last seen: the file may have grown since.
        const uint64_t len = size();
        if (off + n > len) return nullptr;
        if (len > viewLen_) {
            // Mapped with room to grow, so that a growing file is seldom mapped anew; only bytes
            // within the file's size are ever read through it.
            dropView();
            const size_t mapLen = size_t(len) + kViewRoom;
            view_ = mapUnforked(mapLen, PROT_READ, fd_);
            if (!view_) return nullptr;
            viewLen_ = mapLen;
        }
        viewSize_ = size_t(len);
    }
    return view_ + off;
}

size_t File::readAt(void* buf, size_t n, uint64_t off) const {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done, off_t(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            fail(EG_READ, 1010, "Read error", path_, "READ", errno);
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return done;
}

void File::writeAt(const void* buf, size_t n, uint64_t off) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, off_t(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            fail(EG_WRITE, 1011, "Write error", path_, "WRITE", errno);
        }
        done += size_t(r);
    }
}

uint64_t File::size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return 0;
    return uint64_t(st.st_size);
}

void File::truncate(uint64_t n) {
    dropView();
    if (::ftruncate(fd_, off_t(n)) != 0) fail(EG_WRITE, 1011, "Write error", path_, "TRUNCATE", errno);
}

bool File::lock(uint64_t pos, uint64_t len, bool exclusive, bool wait) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(pos);
    fl.l_len = off_t(len);
    for (;;) {
        if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        return false;
    }
}

void File::unlock(uint64_t pos, uint64_t len) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(pos);
    fl.l_len = off_t(len);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

uint64_t File::conflictLen(uint64_t pos, uint64_t len) const {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(pos);
    fl.l_len = off_t(len);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
    return fl.l_len == 0 ? UINT64_MAX : uint64_t(fl.l_len);
}

// --- numbers ---------------------------------------------------------------------------------

namespace {
const double kPow10[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
}  // namespace

bool formatNumber(double d, int width, int dec, char* out) {
    if (width <= 0) return true;
    if (dec < 0) dec = 0;
    if (dec > 15) dec = 15;
    char buf[400];
    int n = 0;
    bool done = false;
    if (std::isfinite(d)) {
        double x = d * kPow10[dec];
        // Rounds half away from zero on the decimal digits (2.675 -> 2.68).
        double r = std::round(x * (1.0 + 4 * DBL_EPSILON));
        if (std::fabs(r) < 9e15) {
            long long v = (long long)r;
            bool neg = v < 0;
            unsigned long long u = neg ? (unsigned long long)(-v) : (unsigned long long)v;
            char tmp[48];
            int k = 0;
            for (int i = 0; i < dec; ++i) {
                tmp[k++] = char('0' + u % 10);
                u /= 10;
            }
            if (dec > 0) tmp[k++] = '.';
            do {
                tmp[k++] = char('0' + u % 10);
                u /= 10;
            } while (u);
            if (neg) tmp[k++] = '-';
            if (k > width) {
                n = width + 1;
            } else {
                std::memset(out, ' ', size_t(width - k));
                for (int i = 0; i < k; ++i) out[width - 1 - i] = tmp[i];
                return true;
            }
            done = true;
        } else if (std::fabs(r) < 1e300) {
            double v = r / kPow10[dec];
            n = std::snprintf(buf, sizeof buf, "%*.*f", width, dec, v);
            done = true;
        }
    }
    if (!done) n = width + 1;
    if (n < 0 || n > width) {
        std::memset(out, '*', size_t(width));
        return false;
    }
    std::memcpy(out, buf, size_t(width));
    return true;
}

double parseNumber(const char* p, int len) {
    int i = 0;
    while (i < len && p[i] == ' ') ++i;
    bool neg = false;
    if (i < len && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
    unsigned long long m = 0;
    int digits = 0, frac = 0;
    bool dot = false, plain = true;
    for (; i < len; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            if (digits < 18) {
                m = m * 10 + unsigned(c - '0');
                if (m) ++digits;
                if (dot) ++frac;
            } else {
                plain = false;
            }
        } else if (c == '.' && !dot) {
            dot = true;
        } else if (c == ' ' || c == '\0') {
            break;
        } else {
            plain = false;
            break;
        }
    }
    if (plain && frac <= 22) {
        double v = double(m) / kPow10[frac];
        return neg ? -v : v;
    }
    char buf[64];
    int j = 0;
    for (i = 0; i < len && j < 63; ++i)
        if (p[i] != ' ') buf[j++] = p[i];
    buf[j] = 0;
    return std::strtod(buf, nullptr);
}

void numberKey(double d, int width, int dec, char* out) {
    formatNumber(d, width, dec, out);
    int i = 0;
    while (i < width && out[i] == ' ') out[i++] = '0';
    if (i < width && out[i] == '-') {
        out[i] = '0';
        for (int k = 0; k < width; ++k)
            if (out[k] >= '0' && out[k] <= '9') out[k] = char('0' - (out[k] - '0') - 4);
    }
}

bool numberKeyFromText(const char* p, int len, int dec, char* out) {
    const int point = dec > 0 ? len - dec - 1 : len;
    int i = 0;
    while (i < len && p[i] == ' ') out[i++] = '0';
    const bool neg = i < len && p[i] == '-';
    const int s = neg ? i + 1 : i;
    // A digit before the point; past fifteen digits the value is rounded on its way through a
    // double.
    if (s >= point || len - s - (dec > 0 ? 1 : 0) > 15) return false;
    unsigned nonzero = 0;
    for (int k = s; k < len; ++k) {
        const char c = p[k];
        if (k == point) {
            if (c != '.') return false;
            out[k] = '.';
            continue;
        }
        const unsigned d = unsigned(c - '0');
        if (d > 9) return false;
        nonzero |= d;
        out[k] = c;
    }
    if (neg) {
        if (!nonzero) return false;  // minus zero is zero
        out[i] = '0';
        for (int k = 0; k < len; ++k)
            if (out[k] != '.') out[k] = char('0' - (out[k] - '0') - 4);
    }
    return true;
}

double numberFromKey(const char* p, int len) {
    char buf[300];
    if (len > 299) len = 299;
    if (len > 0 && p[0] == '0' - 4) {
        for (int k = 0; k < len; ++k) buf[k] = p[k] == '.' ? '.' : char('0' - (p[k] - '0' + 4));
        buf[0] = '-';
        return -std::fabs(parseNumber(buf, len));
    }
    return parseNumber(p, len);
}

// --- memo ------------------------------------------------------------------------------------

namespace {
constexpr size_t kMemoLimit = 64u << 20;  // the longest memo read or written
}  // namespace

// A memo ends at its end mark; one that has none before the end of the file, or runs past the
// longest memo, is damaged (it would take in the memos after it): false.
bool Memo::scan(uint32_t block, std::string& out) {
    out.clear();
    uint64_t off = uint64_t(block) * 512;
    uint64_t sz = file.size();
    // Nothing is stored past the next free block the header names.
    uint8_t hdr[4];
    if (file.readAt(hdr, 4, 0) == 4) {
        uint64_t next = uint64_t(Ntx::rd32(hdr)) * 512;
        if (next > off && next < sz) sz = next;
    }
    char buf[512];
    while (off < sz && out.size() <= kMemoLimit) {
        size_t n = file.readAt(buf, sizeof buf, off);
        if (n == 0) break;
        const void* end = std::memchr(buf, 0x1A, n);
        if (end) {
            out.append(buf, size_t(static_cast<const char*>(end) - buf));
            return true;
        }
        out.append(buf, n);
        off += n;
    }
    return false;
}

std::string Memo::read(uint32_t block) {
    std::string out;
    if (block == 0) return out;
    if (uint64_t(block) * 512 >= file.size())
        fail(EG_CORRUPTION, 1012, "Corruption detected: memo block outside the memo file", file.path(), "MEMO");
    if (!scan(block, out))
        fail(EG_CORRUPTION, 1012, "Corruption detected: memo without its end mark", file.path(), "MEMO");
    return out;
}

bool parseMemoBlock(const char* p, int len, uint32_t& block) {
    auto pad = [](char c) { return c == ' ' || c == '\0'; };
    int i = 0;
    while (i < len && pad(p[i])) ++i;
    uint64_t v = 0;
    for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i)
        if ((v = v * 10 + uint64_t(p[i] - '0')) > UINT32_MAX) return false;
    while (i < len && pad(p[i])) ++i;
    block = uint32_t(v);
    return i == len;
}

uint32_t memoBlock(const char* p, int len, const std::string& file) {
    uint32_t block = 0;
    if (!parseMemoBlock(p, len, block))
        fail(EG_CORRUPTION, 1012, "Corruption detected: bad memo block number", file, "MEMO");
    return block;
}

// The text of the memo at block. One that runs past its first block may not run into a block
// where another memo of the table begins: that is a memo whose end marks are gone, read on into
// the next one.
std::string Area::readMemo(uint32_t block) {
    std::string text = memo->read(block);
    const uint32_t last = uint32_t(block + text.size() / 512);  // the block of its end mark
    if (last > block && memoStartsIn(block, last, false) && memoStartsIn(block, last, true))
        fail(EG_CORRUPTION, 1012, "Corruption detected: memo runs into the next memo", memo->file.path(), "MEMO");
    return text;
}

// Whether a memo of the table begins in a block of (after, upTo]. The blocks where memos begin are
// read from the records once and kept while the table's count and the memo file's size stay as
// they were (a new memo lengthens the file); fresh reads them again whatever was kept.
bool Area::memoStartsIn(uint32_t after, uint32_t upTo, bool fresh) {
    const uint64_t size = memo->file.size();
    if (fresh || !memoStartsKept || memoStartsCount != recCount || memoStartsSize != size) {
        memoStarts.clear();
        std::vector<char> raw(recLen);
        auto note = [&](const char* r) {
            for (const auto& f : fields) {
                uint32_t b = 0;
                if (f.type == 'M' && parseMemoBlock(r + f.offset, f.len, b) && b) memoStarts.push_back(b);
            }
        };
        for (uint32_t r = 1; r <= recCount; ++r) {
            readRaw(r, raw.data());
            note(raw.data());
        }
        if (recValid && rec.size() == recLen) note(rec.data());  // the current record as changed here
        std::sort(memoStarts.begin(), memoStarts.end());
        memoStartsKept = true;
        memoStartsCount = recCount;
        memoStartsSize = size;
    }
    auto it = std::upper_bound(memoStarts.begin(), memoStarts.end(), after);
    return it != memoStarts.end() && *it <= upTo;
}

uint32_t Memo::write(const std::string& text, uint32_t oldBlock) {
    if (text.empty()) return 0;
    if (text.size() > kMemoLimit) fail(EG_DATAWIDTH, 1021, "Data width error: memo too long", file.path(), "MEMO");
    size_t need = (text.size() + 2 + 511) / 512;
    std::string data = text;
    data += "\x1A\x1A";
    data.resize(need * 512, '\0');
    std::string old;
    if (oldBlock && scan(oldBlock, old)) {
        // The blocks the old text surely has: its own and at least one end mark. A damaged old
        // memo is left where it is.
        size_t had = (old.size() + 1 + 511) / 512;
        if (had >= need) {
            file.writeAt(data.data(), data.size(), uint64_t(oldBlock) * 512);
            return oldBlock;
        }
    }
    if (shared) file.lock(kLockBase, 1, true, true);
    try {
        uint8_t hdr[4] = {0, 0, 0, 0};
        file.readAt(hdr, 4, 0);
        uint32_t next = Ntx::rd32(hdr);
        uint64_t sz = file.size();
        uint64_t end = (sz + 511) / 512;  // the first block past the file
        // The next free block is never past the end of the file: a header that says so is damaged.
        if (next > end)
            fail(EG_CORRUPTION, 1012, "Corruption detected: memo file header past the end of the file", file.path(),
                 "MEMO");
        if (next == 0 || next < end) next = uint32_t(end);
        if (next == 0) next = 1;
        if (uint64_t(next) + need > UINT32_MAX)
            fail(EG_WRITE, 1011, "Write error: memo file full", file.path(), "MEMO");
        file.writeAt(data.data(), data.size(), uint64_t(next) * 512);
        Ntx::wr32(hdr, uint32_t(next + need));
        file.writeAt(hdr, 4, 0);
        if (shared) file.unlock(kLockBase, 1);
        return next;
    } catch (...) {
        if (shared) file.unlock(kLockBase, 1);
        throw;
    }
}

// --- the table -------------------------------------------------------------------------------

Area::~Area() {
    try {
        closeAll();
    } catch (...) {
    }
}

void Area::readHeaderFields(bool initial) {
    uint8_t h[32];
    if (dbf.readAt(h, 32, 0) < 32) fail(EG_CORRUPTION, 1012, "Corruption detected: short file", hostPath, "OPEN");
    // The size is taken after the count: a writer extends the file before it counts a record.
    uint64_t fsize = dbf.size();
    version = h[0];
    recCount = Ntx::rd32(h + 4);
    hdrLen = Ntx::rd16(h + 8);
    recLen = Ntx::rd16(h + 10);
    if ((version & 0x07) != 3 && version != 0x30 && version != 0xF5)
        fail(EG_CORRUPTION, 1012, "Corruption detected: not a table", hostPath, "OPEN");
    if (h[1] || h[2] || h[3]) updated = dateEncode(1900 + h[1], h[2] ? h[2] : 1, h[3] ? h[3] : 1);
    if (!initial) return;
    if (hdrLen < 65 || recLen < 2 || fsize < hdrLen)
        fail(EG_CORRUPTION, 1012, "Corruption detected: bad header", hostPath, "OPEN");
    std::vector<uint8_t> desc(hdrLen - 32);
    dbf.readAt(desc.data(), desc.size(), 32);
    fields.clear();
    fieldIndex.clear();
    int offset = 1;
    size_t p = 0;
    for (; p + 32 <= desc.size() && desc[p] != 0x0D; p += 32) {
        const uint8_t* d = &desc[p];
        FieldInfo f;
        size_t nl = 0;
        while (nl < 11 && d[nl]) ++nl;
        f.name.assign(reinterpret_cast<const char*>(d), nl);
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        for (char& c : f.name) c = char(std::toupper(uint8_t(c)));
        f.type = char(std::toupper(d[11]));
        f.len = d[16];
        f.dec = d[17];
        if (f.type == 'C') {
            f.len = d[16] | d[17] << 8;
            f.dec = 0;
        }
        if (f.name.empty() || f.len == 0 || std::string_view("CNDLMF").find(f.type) == std::string_view::npos)
            fail(EG_CORRUPTION, 1012, "Corruption detected: bad field descriptor", hostPath, "OPEN");
        if (f.type == 'F') f.type = 'N';
        f.offset = offset;
        offset += f.len;
        fieldIndex.emplace(f.name, int(fields.size()));
        fields.push_back(std::move(f));
    }
    if (fields.empty() || offset != recLen)
        fail(EG_CORRUPTION, 1012, "Corruption detected: record length disagrees with the fields", hostPath, "OPEN");
    // The field list ends with its mark; the header ends there, or a byte later (some programs
    // write a 0 after the mark), or 263 bytes later in tables that keep a back link there.
    size_t extra = p < desc.size() && desc[p] == 0x0D ? desc.size() - p - 1 : SIZE_MAX;
    if (extra != 0 && extra != 1 && !((version == 0x30 || version == 0xF5) && (extra == 263 || extra == 264)))
        fail(EG_CORRUPTION, 1012, "Corruption detected: header length disagrees with the fields", hostPath, "OPEN");
    if (uint64_t(hdrLen) + uint64_t(recCount) * recLen > fsize)
        fail(EG_CORRUPTION, 1012, "Corruption detected: record count disagrees with the file size", hostPath, "OPEN");
}

namespace {
// Today's date, looked up again at most once a minute.
const std::tm& today() {
    static std::tm cached{};
    static std::time_t at = 0;
    std::time_t t = std::time(nullptr);
    if (at == 0 || t - at >= 60 || t < at) {
        localtime_r(&t, &cached);
        at = t;
    }
    return cached;
}
}  // namespace

void Area::writeHeader() {
    uint8_t h[12];
    h[0] = version;
    const std::tm& tmv = today();
    h[1] = uint8_t(tmv.tm_year);
    h[2] = uint8_t(tmv.tm_mon + 1);
    h[3] = uint8_t(tmv.tm_mday);
    updated = dateEncode(1900 + tmv.tm_year, tmv.tm_mon + 1, tmv.tm_mday);
    Ntx::wr32(h + 4, recCount);
    Ntx::wr16(h + 8, hdrLen);
    Ntx::wr16(h + 10, recLen);
    dbf.writeHead(h, sizeof h, 0);
    headerDirty = false;
}

void Area::refreshCount() {
    if (!shared) return;
    uint8_t b[4];
    if (dbf.readHead(b, 4, 4) == 4) {
        uint32_t n = Ntx::rd32(b);
        if (n != recCount && uint64_t(hdrLen) + uint64_t(n) * recLen <= dbf.size()) recCount = n;
    }
}

void Area::flushChunk() {
    if (!chunkDirty || chunkCount == 0) return;
    size_t n = size_t(chunkCount) * recLen;
    if (chunkFirst + chunkCount - 1 == recCount) {
        if (chunk.size() < n + 1) chunk.resize(n + 1);
        chunk[n] = 0x1A;
        dbf.writeAt(chunk.data(), n + 1, recOffset(chunkFirst));
    } else {
        dbf.writeAt(chunk.data(), n, recOffset(chunkFirst));
    }
    chunkDirty = false;
    // The count follows the data, so a writer stopped at any moment leaves a table that opens.
    if (headerDirty) {
        uint32_t onDisk = uint32_t((dbf.size() - hdrLen) / recLen);
        if (onDisk >= recCount) {
            writeHeader();
        } else {
            uint32_t keep = recCount;
            recCount = onDisk;
            writeHeader();
            recCount = keep;
            headerDirty = true;
        }
    }
}

void Area::readRaw(uint32_t r, char* out) {
    if (shared) {
        // Another process cannot cut a table this one holds open shared: its records are read
        // through the file's mapping.
        if (const uint8_t* p = dbf.view(recOffset(r), recLen)) {
            std::memcpy(out, p, recLen);
            return;
        }
        if (dbf.readAt(out, recLen, recOffset(r)) < recLen)
            fail(EG_CORRUPTION, 1012, "Corruption detected: record past the end of the file", hostPath, "READ");
        return;
    }
    if (chunkCount && r >= chunkFirst && r < chunkFirst + chunkCount) {
        std::memcpy(out, &chunk[size_t(r - chunkFirst) * recLen], recLen);
        lastRead = r;
        return;
    }
    flushChunk();
    uint32_t cap = std::max<uint32_t>(1, 65536 / recLen);
    uint32_t first = r, count = 1;
    if (lastRead && r > lastRead && r - lastRead <= cap) {
        // Reading on through the table, record by record or skipping a few (a filtered pass
        // going to its records in order): the records ahead come in one read.
        count = std::min<uint32_t>(cap, recCount - r + 1);
    } else if (lastRead && r + 1 == lastRead) {
        count = std::min<uint32_t>(cap, r);
        first = r - count + 1;
    }
    if (chunk.size() < size_t(cap + 1) * recLen) chunk.resize(size_t(cap + 1) * recLen);
    size_t want = size_t(count) * recLen;
    if (dbf.readAt(chunk.data(), want, recOffset(first)) < want)
        fail(EG_CORRUPTION, 1012, "Corruption detected: record past the end of the file", hostPath, "READ");
    chunkFirst = first;
    chunkCount = count;
    lastRead = r;
    std::memcpy(out, &chunk[size_t(r - first) * recLen], recLen);
}

void Area::writeRaw(uint32_t r, const char* in) {
    if (shared) {
        dbf.writeAt(in, recLen, recOffset(r));
        return;
    }
    uint32_t cap = std::max<uint32_t>(1, 65536 / recLen);
    if (chunkCount && r >= chunkFirst && r < chunkFirst + chunkCount) {
        std::memcpy(&chunk[size_t(r - chunkFirst) * recLen], in, recLen);
        chunkDirty = true;
        return;
    }
    if (chunkCount && r == chunkFirst + chunkCount && chunkCount < cap) {
        std::memcpy(&chunk[size_t(chunkCount) * recLen], in, recLen);
        ++chunkCount;
        chunkDirty = true;
        return;
    }
    flushChunk();
    if (chunk.size() < size_t(cap + 1) * recLen) chunk.resize(size_t(cap + 1) * recLen);
    chunkFirst = r;
    chunkCount = 1;
    std::memcpy(chunk.data(), in, recLen);
    chunkDirty = true;
}

void Area::loadRecord() {
    if (recValid) return;
    if (rec.size() != recLen) rec.assign(recLen, ' ');
    if (recno == 0 || recno > recCount) {
        std::memset(rec.data(), ' ', recLen);
    } else {
        readRaw(recno, rec.data());
    }
    recValid = true;
}

Value Area::getField(int i) {
    loadRecord();
    const FieldInfo& f = fields[size_t(i)];
    const char* p = rec.data() + f.offset;
    switch (f.type) {
    case 'C':
        return Value::str(std::string(p, size_t(f.len)));
    case 'N':
        return Value::numw(parseNumber(p, f.len), f.len, f.dec);
    case 'D':
        return Value::date(dateFromDtos(std::string_view(p, size_t(f.len >= 8 ? 8 : f.len))));
    case 'L':
        return Value::logic(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'M': {
        uint32_t block = memoBlock(p, f.len, hostPath);
        if (!memo || block == 0) return Value::memo(std::string());
        return Value::memo(readMemo(block));
    }
    }
    return Value();
}

void Area::checkWritable() {
    if (readOnly) fail(EG_READONLY, 1025, "Table is read-only", hostPath, "WRITE");
    if (shared && !fileLocked && !isNew) {
        bool have = false;
        for (uint32_t r : locks)
            if (r == recno) have = true;
        if (!have) fail(EG_UNLOCKED, 1022, "Lock required", hostPath, "WRITE");
    }
}

void Area::makeHot() {
    if (hot) return;
    loadRecord();
    if (!isNew) {
        oldKeys.resize(orders.size());
        for (size_t k = 0; k < orders.size(); ++k) oldKeys[k] = keyOf(*orders[k]);
    }
    hot = true;
}

void Area::putField(int i, const Value& v) {
    if (recno == 0 || recno > recCount) return;  // the phantom record takes no writes
    checkWritable();
    const FieldInfo& f = fields[size_t(i)];
    static thread_local std::string space;
    if (space.size() < size_t(f.len) + 32) space.resize(size_t(f.len) + 32);
    char* buf = space.data();
    std::string memoText;
    bool isMemo = false;
    switch (f.type) {
    case 'C':
        if (!v.isStr()) fail(EG_DATATYPE, 1020, "Data type error", hostPath, f.name);
        {
            size_t n = std::min(v.s().size(), size_t(f.len));
            std::memcpy(buf, v.s().data(), n);
            std::memset(buf + n, ' ', size_t(f.len) - n);
        }
        break;
    case 'N':
        if (!v.isNum()) fail(EG_DATATYPE, 1020, "Data type error", hostPath, f.name);
        if (!formatNumber(v.n(), f.len, f.dec, buf)) fail(EG_DATAWIDTH, 1021, "Data width error", hostPath, f.name);
        break;
    case 'D':
        if (!v.isDate()) fail(EG_DATATYPE, 1020, "Data type error", hostPath, f.name);
        {
            std::string s = dateToDtos(v.j());
            std::memset(buf, ' ', size_t(f.len));
            std::memcpy(buf, s.data(), std::min<size_t>(8, size_t(f.len)));
        }
        break;
    case 'L':
        if (!v.isLogic()) fail(EG_DATATYPE, 1020, "Data type error", hostPath, f.name);
        buf[0] = v.l() ? 'T' : 'F';
        break;
    case 'M':
        if (!v.isStr()) fail(EG_DATATYPE, 1020, "Data type error", hostPath, f.name);
        isMemo = true;
        memoText = v.s();
        break;
    default:
        return;
    }
    // A field written with the bytes it holds changes nothing: the record stays as it was read,
    // not written back (nor its keys looked at) for a write that would leave the file the same.
    if (!hot && !isMemo) {
        loadRecord();
        if (std::memcmp(rec.data() + f.offset, buf, size_t(f.len)) == 0) return;
    }
    makeHot();
    if (isMemo) {
        if (!memo) fail(EG_OPEN, 1001, "Memo file missing", hostPath, f.name);
        uint32_t old = memoBlock(rec.data() + f.offset, f.len, hostPath);
        uint32_t block = memo->write(memoText, old);
        memoStartsKept = false;
        if (block == 0) {
            std::memset(buf, ' ', size_t(f.len));
        } else {
            std::snprintf(buf, space.size(), "%*u", f.len, unsigned(block));
        }
    }
    std::memcpy(rec.data() + f.offset, buf, size_t(f.len));
}

}  // namespace xb::dbf
