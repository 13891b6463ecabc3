// Circular letters: the body file of a general letter read into lbody, the letter body "050"
// printed once for each chosen account, and the letters of stored letter-head texts.
#include "backoffice/circulars.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx {

using body::setVar;

namespace {

constexpr size_t kLetterWidth = 140;

// The printer modes of a letter-head line by its marker.
struct Mode {
    const char* marker;
    const char* before;
    const char* after;
};
constexpr Mode kModes[] = {
    {"a>>", "\x1bW\x01", "\x1bW0"},
    {"b>>", "\x1bM", "\x1bP"},
    {"c>>", "\x1bG", "\x1bH"},
    {"d>>", "\x0f", "\x12"},
};

}  // namespace

std::vector<std::string> letterHeadLines(const std::string& text, int indent) {
    std::vector<std::string> out;
    const std::string t = xb::rtrim(text);
    const std::string pad(size_t(std::max(0, indent)), ' ');
    for (size_t at = 0; at < t.size(); at += kLetterWidth) {
        std::string line = t.substr(at, kLetterWidth);
        const Mode* mode = nullptr;
        for (const Mode& m : kModes)
            if (line.compare(0, 3, m.marker) == 0) mode = &m;
        if (mode)
            out.push_back(pad + mode->before + line.substr(3) + mode->after);
        else
            out.push_back(pad + "\x12" + line);
    }
    return out;
}

void LHEAD(const std::string& code, std::string& text, double& row, int indent) {
    {
        areas::OpenIfNeeded open("area1", "ace1");
        text = xb::rtrim(seekText("area1", xb::padr(code, 5), "ANE1"));
    }
    const double pageBreak = rs::PGBREAK.number();
    for (const std::string& line : letterHeadLines(text, indent)) {
        xb::printerPos(int(row), 0);
        xb::printerOut(line);
        row += 1;
        if (pageBreak > 0 && row > pageBreak) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(80, '-'));
            xb::printerPos(int(row) + 1, 0);
            xb::printerOut(std::string(60, ' ') + "Contd.on next page");
            xb::eject();
            xb::printerPos(0, 0);
            xb::printerOut(std::string(60, ' ') + "Contd.from prev. page");
            xb::printerPos(1, 0);
            xb::printerOut(std::string(80, '-'));
            row = 4;
        }
    }
}

bool loadLetterBody(const std::string& dosFile, std::string* why) {
    auto fail = [why](const std::string& message) {
        if (why) *why = message;
        return false;
    };
    const std::string name = xb::alltrim(dosFile);
    if (name.empty()) return fail("Letter body file not given");
    const std::filesystem::path host = xb::hostPath(name);
    std::error_code ec;
    if (host.empty() || !xb::insideDataTree(host))
        return fail("Letter body file must lie in the data folders: " + name);
    if (!std::filesystem::is_regular_file(host, ec)) return fail("Letter body file not found: " + name);
    std::ifstream in(host, std::ios::binary);
    if (!in) return fail("Letter body file not found: " + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(0, kLetterWidth));
    }
    if (const int open = xb::areaOf("LBODY")) {
        const int here = xb::currentArea();
        xb::dbSelectArea(open);
        xb::dbCloseArea();
        xb::dbSelectArea(here);
    }
    const std::string file = folders::ydi() + "\\lbody";
    if (!xb::dbCreate(file, {{"LL", 'C', int(kLetterWidth), 0}})) return fail("Cannot make the work table lbody");
    const int here = xb::currentArea();
    if (!xb::dbUseArea(true, file, "lbody", 0)) {
        xb::dbSelectArea(here);
        return fail("Cannot open the work table lbody");
    }
    for (const std::string& line : lines) {
        xb::dbAppend();
        xb::fieldPut("LL", xb::Value::str(line));
    }
    xb::dbCommit();
    xb::dbGoTop();
    xb::dbSelectArea(here);
    return true;
}

namespace {

const xb::Var MLREF{"MLREF"}, MLDATE{"MLDATE"}, MLBODY{"MLBODY"};

// The text lines of lbody.
std::vector<std::string> bodyLines() {
    std::vector<std::string> lines;
    areas::Keep keep;
    if (!keep.select("lbody")) return lines;
    keep.keep(xb::currentArea());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) lines.push_back(ftextRtrim("LL"));
    return lines;
}

// The codes of the accounts master shows (its filter applied), in its order.
std::vector<std::string> chosenAccounts() {
    std::vector<std::string> codes;
    areas::Keep keep;
    if (!keep.select("master")) return codes;
    keep.keep(xb::currentArea());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) codes.push_back(ftextTrim("MCE"));
    return codes;
}

}  // namespace

void REPO050() {
    body::Frame frame("H015");
    const std::vector<std::string> lines = bodyLines();
    const std::vector<std::string> accounts = chosenAccounts();
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H012", xb::alltrim(MLREF.text()));
    setVar("H013", body::slashedDate(body::memText("MLDATE")));
    setVar("H014", xb::alltrim(MLBODY.text()));
    areas::OpenIfNeeded customer("customer", "ccc");
    for (const std::string& code : accounts) {
        prs::PG.set(xb::Value::num(1));
        frame.showPage();
        const std::string key = xb::padr(code, 5);
        setVar("H003", code);
        setVar("H004", seekText("master", key, "MNE"));
        const char* address[] = {"CA1", "CA4", "CA5", "CA6"};
        for (int i = 0; i < 4; ++i) setVar("H00" + std::to_string(5 + i), seekText("customer", key, address[i]));
        setVar("H009", seekText("master", key, "CA2"));
        setVar("H010", seekText("customer", key, "CCT"));
        setVar("H011", seekText("customer", key, "CPE"));
        const std::string dist = seekText("master", key, "DIST");
        setVar("H016", dist.empty() ? std::string() : body::codeBookName("x" + dist));
        setVar("H017", seekText("master", key, "BSC"));
        frame.header();
        for (const std::string& line : lines) {
            frame.breakIfFull();
            setVar("C001", line);
            frame.detail();
        }
        frame.footer();
        xb::eject();
    }
}

namespace {

const xb::ProcDef kProcs[] = {
    {"REPO050", xb::adapt<REPO050>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCircularProcs = kProcs;

}  // namespace kx
