// Small helpers shared by the firm-opening, error-handler, in-use and exit files.
#include <filesystem>

#include "core/firm_internal.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/sys/process.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx::firm {

void message(int row, std::string_view text) {
    if (xb::findProc("WARN")) {
        xb::callProc("WARN", {xb::Value::num(row), xb::Value::str(text)});
        return;
    }
    xb::clearArea(row, 0, row, xb::kCols - 1);
    xb::dispOutAt(row, 0, xb::left(text, xb::kCols));
}

std::string box(int row, std::string_view text) {
    if (xb::findProc("BWARN")) {
        // BWARN hands the key back through its third argument.
        xb::Value answer = xb::Value::str("");
        xb::ArgList a;
        a.add(xb::Value::num(row));
        a.add(xb::Value::str(text));
        a.addRef(answer);
        const xb::Value r = xb::callProc("BWARN", std::move(a));
        if (answer.isStr() && !answer.s().empty()) return answer.s();
        return r.isStr() ? r.s() : std::string();
    }
    message(row, text);
    for (;;) {
        int k = xb::inkey(0);
        if (k >= 1 && k <= 254) return std::string(1, char(k));
    }
}

void fileError(int genCode, const std::string& op, const std::string& file) {
    xb::Error e;
    e.genCode = genCode;
    e.subCode = genCode == xb::EG_CREATE ? 1004 : 1001;
    e.operation = op;
    e.filename = file;
    e.osCode = xb::fError();
    e.canDefault = true;
    xb::raise(e);
}

bool onLan() { return rs::L_NET.isTrue(); }
std::string zdi() { return xb::rtrim(rs::ZDI.text()); }
std::string xdi() { return xb::rtrim(rs::XDI.text()); }
std::string ydi() { return xb::rtrim(rs::YDI.text()); }
std::string czdi() { return xb::rtrim(rs::C_ZDI.text()); }

bool openTable(int area, std::string_view dosFile, std::string_view alias,
               const std::vector<std::string>& indexes, bool shared) {
    xb::dbSelectArea(area);
    if (xb::used()) xb::dbCloseArea();
    if (!xb::dbUseArea(false, dosFile, alias, shared ? 1 : 0)) return false;
    if (!xb::used()) return false;
    for (const auto& ix : indexes)
        if (!xb::dbSetIndex(ix)) {
            xb::dbCloseArea();
            return false;
        }
    if (!indexes.empty()) xb::dbSetOrder(1);
    return true;
}

bool openSysmain(int area) {
    return openTable(area, zdi() + "\\sysmain", "sysmain", {zdi() + "\\sysmain"});
}

bool runOutside(std::string_view program, const std::vector<std::string>& args, std::string* why) {
    std::string file;
    const std::string prog = czdi();
    if (!prog.empty() && !xb::findProgram(prog + "\\" + std::string(program)).empty())
        file = prog + "\\" + std::string(program);
    else if (!xb::findProgram(program).empty())
        file = std::string(program);
    if (file.empty()) {
        if (why) *why = std::string(program) + " is not installed";
        return false;
    }
    xb::RunResult r = xb::runProgram(file, args);
    if (!r.started) {
        if (why) *why = r.error.empty() ? std::string(program) + " could not be started" : r.error;
        return false;
    }
    return true;
}

std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

void quitPlain() {
    xb::dbCloseAll();
    xb::quit();
}

}  // namespace kx::firm
