// The hand-over line: scrambler, flag files, reading at start-up and writing.
#include "startup/handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/folders.h"
#include "core/runstate.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/procs.h"
#include "startup/procs.h"

namespace kx {

namespace {

// flagFileName indexes this array by the FlagFile value, so entry i is the fixed name for value i.
constexpr const char* kFixedNames[] = {"exitno1.flg", "exitno2.flg", "utilyes.flg"};

bool isTrimmedLead(unsigned char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\v';
}
// The leading trim drops all six white-space kinds, the trailing one only blank, CR and LF, so a
// tab or form feed at the end stays part of the line.
bool isTrimmedTail(unsigned char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Every "~" starts a new field and empty fields are kept: "a~~b" gives "a", "" and "b", while ""
// gives one empty field. joinTilde puts the fields back the same way.
std::vector<std::string> splitTilde(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find('~', start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// The host path every flag file of a folder starts with, in one of two families: the edition
// letter and "exitno" (the files of the two subroutine programs) or "utilyes". Looked up as the
// program's own code, not bounded as the stored text being checked.
std::filesystem::path flagStem(const std::string& folder, const char* family) {
    // An empty folder gives an empty path, and writeFlagFileAt refuses an empty path.
    if (xb::alltrim(folder).empty()) return {};
    xb::ProcFrame own("FLAGFILES");
    return xb::hostPath(xb::rtrim(folder) + "\\" + xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) + family, true);
}

// Stored text never reads a flag file, nor one being written (its new file starts with its name):
// in the work folder and in the program folder, where a single machine keeps them.
[[maybe_unused]] const bool g_flagFilesHidden =
    (xb::hideFromStoredText([] { return flagStem(folders::ydi(), "exitno"); }),
     xb::hideFromStoredText([] { return flagStem(folders::ydi(), "utilyes"); }),
     xb::hideFromStoredText([] { return flagStem(folders::czdi(), "exitno"); }),
     xb::hideFromStoredText([] { return flagStem(folders::czdi(), "utilyes"); }), true);

// Writes the bytes owner-only into a new file beside target and renames it over target, so that
// neither another user nor a reader in between sees a part of it.
bool writeOwnerOnly(const std::filesystem::path& target, const std::string& bytes) {
    const std::filesystem::path tmp = target.string() + ".new" + std::to_string(::getpid());
    // O_NOFOLLOW refuses a symbolic link at the temporary name, and O_TRUNC empties a file left
    // there by this process id.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only when the file is created, and even then less any umask
    // bits; fchmod sets owner-only on a reused file as well.
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
        // cannot spin.
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += size_t(w);
    }
    // The data reaches the disk before the rename makes it visible under the target's name. On any
    // failure the temporary file is removed and the target is left as it was.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::string joinTilde(const std::vector<std::string>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += '~';
        s += fields[i];
    }
    return s;
}

// Only the first 10 bytes are used. Byte i is shifted by (i+1)*kHandStep + key, subtracted when
// mode starts with "1" and added otherwise. The double modulo keeps negative results within 0 to
// 255, so CONV0("1", CONV0("0", b, k), k) gives b back.
std::string CONV0(std::string_view mode, std::string_view block, int key) {
    const bool un = !mode.empty() && mode[0] == '1';
    std::string out(block.substr(0, 10));
    for (size_t i = 0; i < out.size(); ++i) {
        const int shift = int(i + 1) * kHandStep + key;
        const int c = static_cast<unsigned char>(out[i]);
        out[i] = char(((un ? c - shift : c + shift) % 256 + 256) % 256);
    }
    return out;
}

std::string ENCRPSTR(std::string_view text, int key) {
    std::string out;
    out.reserve(text.size());
    // The text goes in 10-byte blocks, the last one possibly shorter, and the shift restarts at
    // each block; the length is kept.
    for (size_t at = 0; at < text.size(); at += 10) out += CONV0("0", text.substr(at, 10), key);
    return out;
}

std::string DECRPSTR(std::string_view text, int key) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); at += 10) out += CONV0("1", text.substr(at, 10), key);
    return out;
}

std::string flagFileName(std::string_view edition, FlagFile f) {
    // The name is the edition's first letter in upper case before the fixed name; e.g. edition "k"
    // with the entry "exitno1.flg" gives "Kexitno1.flg".
    return xb::upper(xb::left(xb::alltrim(edition), 1)) + kFixedNames[int(f)];
}

FlagFile flagFileOf(std::string_view px2) {
    // Anything other than "B" or "Y", including an empty text, selects the utilities file.
    const std::string c = xb::upper(xb::alltrim(px2));
    if (c == "B") return FlagFile::BackOffice;
    if (c == "Y") return FlagFile::Reports;
    return FlagFile::Utilities;
}

std::string readerOf(FlagFile f) {
    if (f == FlagFile::BackOffice) return "B";
    if (f == FlagFile::Reports) return "Y";
    return "U";
}

HandOverLine readHandOver(std::string_view folder, std::string_view edition, const std::vector<FlagFile>& order,
                          std::string_view reader) {
    HandOverLine h;
    for (FlagFile f : order) {
        const std::string name = xb::rtrim(folder) + "\\" + flagFileName(edition, f);
        // The first file found in the given order wins, and the files after it are left alone.
        if (!xb::fileExists(name)) continue;
        std::string text = xb::memoRead(name);
        // The file is erased once read, so each line is handed over only once.
        xb::fErase(name);
        size_t b = 0;
        while (b < text.size() && isTrimmedLead(static_cast<unsigned char>(text[b]))) ++b;
        size_t e = text.size();
        while (e > b && isTrimmedTail(static_cast<unsigned char>(text[e - 1]))) --e;
        text = text.substr(b, e - b);
        // The lead trim removes the "\r\n" that flagFileBytes writes before descrambling starts;
        // only the utilities file is stored plain.
        if (f != FlagFile::Utilities) text = DECRPSTR(text);
        h.found = true;
        h.file = f;
        h.line = text;
        h.fields = splitTilde(text);
        // The line is returned whether or not checkSeal accepts the fields for this reader;
        // trusted alone tells the two apart.
        h.trusted = checkSeal(h.fields, reader, 0);
        break;
    }
    return h;
}

std::string flagFileBytes(FlagFile f, std::string_view plainLine) {
    // The leading CR LF is removed again by the lead trim in readHandOver.
    return "\r\n" + (f == FlagFile::Utilities ? std::string(plainLine) : ENCRPSTR(plainLine));
}

bool writeFlagFile(std::string_view folder, std::string_view edition, FlagFile f, std::string_view plainLine) {
    return writeFlagFileAt(xb::hostPath(xb::rtrim(folder) + "\\" + flagFileName(edition, f), true), f, plainLine);
}

bool writeFlagFileAt(const std::filesystem::path& host, FlagFile f, std::string_view plainLine) {
    return !host.empty() && writeOwnerOnly(host, flagFileBytes(f, plainLine));
}

std::string plainLine(const std::vector<std::string>& fields) {
    std::vector<std::string> f = fields;
    // Fields 5, 7, 9 and 10, counted from 1, become "0" when present; e.g. a line of six fields
    // has only its fifth changed.
    for (size_t n : {5u, 7u, 9u, 10u})
        if (n <= f.size()) f[n - 1] = "0";
    return joinTilde(f);
}

namespace {

using xb::Args;
using xb::Value;

// Without a second argument, the key is kHandKey.
Value pENCRPSTR(Args& a) { return Value::str(ENCRPSTR(a.text(0), a.integer(1, kHandKey))); }
Value pDECRPSTR(Args& a) { return Value::str(DECRPSTR(a.text(0), a.integer(1, kHandKey))); }
Value pCONV0(Args& a) { return Value::str(CONV0(a.text(0), a.text(1), a.integer(2, kHandKey))); }

const xb::ProcDef kHandOverProcDefs[] = {
    {"ENCRPSTR", pENCRPSTR, xb::PROC_NOT_FROM_TEXT},
    {"DECRPSTR", pDECRPSTR, xb::PROC_NOT_FROM_TEXT},
    {"CONV0", pCONV0, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kHandOverProcs = kHandOverProcDefs;

}  // namespace kx
