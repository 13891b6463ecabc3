// The hand-over line: scrambler, flag files, reading at start-up and writing.
#include "startup/handover.h"

#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/procs.h"
#include "startup/procs.h"

namespace kx {

namespace {

constexpr const char* kFixedNames[] = {"exitno1.flg", "exitno2.flg", "utilyes.flg"};

bool isTrimmedLead(unsigned char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\v';
}
bool isTrimmedTail(unsigned char c) { return c == ' ' || c == '\r' || c == '\n'; }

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

}  // namespace

std::string joinTilde(const std::vector<std::string>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += '~';
        s += fields[i];
    }
    return s;
}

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
    return xb::upper(xb::left(xb::alltrim(edition), 1)) + kFixedNames[int(f)];
}

FlagFile flagFileOf(std::string_view px2) {
    const std::string c = xb::upper(xb::alltrim(px2));
    if (c == "B") return FlagFile::BackOffice;
    if (c == "Y") return FlagFile::Reports;
    return FlagFile::Utilities;
}

std::string readerOf(FlagFile f) {
    if (f == FlagFile::BackOffice) return "B";
    if (f == FlagFile::Reports) return "Y";
    return {};
}

HandOverLine readHandOver(std::string_view folder, std::string_view edition, const std::vector<FlagFile>& order,
                          std::string_view reader) {
    HandOverLine h;
    for (FlagFile f : order) {
        const std::string name = xb::rtrim(folder) + "\\" + flagFileName(edition, f);
        if (!xb::fileExists(name)) continue;
        std::string text = xb::memoRead(name);
        xb::fErase(name);
        size_t b = 0;
        while (b < text.size() && isTrimmedLead(static_cast<unsigned char>(text[b]))) ++b;
        size_t e = text.size();
        while (e > b && isTrimmedTail(static_cast<unsigned char>(text[e - 1]))) --e;
        text = text.substr(b, e - b);
        if (f != FlagFile::Utilities) text = DECRPSTR(text);
        h.found = true;
        h.file = f;
        h.line = text;
        h.fields = splitTilde(text);
        h.trusted = f != FlagFile::Utilities && checkSeal(h.fields, reader, 0);
        break;
    }
    return h;
}

std::string flagFileBytes(FlagFile f, std::string_view plainLine) {
    return "\r\n" + (f == FlagFile::Utilities ? std::string(plainLine) : ENCRPSTR(plainLine));
}

bool writeFlagFile(std::string_view folder, std::string_view edition, FlagFile f, std::string_view plainLine) {
    const std::string name = xb::rtrim(folder) + "\\" + flagFileName(edition, f);
    return xb::memoWrit(name, flagFileBytes(f, plainLine), false);
}

std::string plainLine(const std::vector<std::string>& fields) {
    std::vector<std::string> f = fields;
    for (size_t n : {5u, 7u, 9u, 10u})
        if (n <= f.size()) f[n - 1] = "0";
    return joinTilde(f);
}

namespace {

using xb::Args;
using xb::Value;

Value pENCRPSTR(Args& a) { return Value::str(ENCRPSTR(a.text(0), a.integer(1, kHandKey))); }
Value pDECRPSTR(Args& a) { return Value::str(DECRPSTR(a.text(0), a.integer(1, kHandKey))); }
Value pCONV0(Args& a) { return Value::str(CONV0(a.text(0), a.text(1), a.integer(2, kHandKey))); }

const xb::ProcDef kProcs[] = {
    {"ENCRPSTR", pENCRPSTR},
    {"DECRPSTR", pDECRPSTR},
    {"CONV0", pCONV0},
};

}  // namespace

const xb::ProcTable kHandOverProcs = kProcs;

}  // namespace kx
