// The run-time error handler.
#include "core/errhandler.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/copies.h"
#include "core/exit.h"
#include "core/firm.h"
#include "core/firm_internal.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace kx {

using firm::box;
using firm::message;

namespace {

// Output to the screen only: printing off, the device on the screen, the console on.
void outputToScreen() {
    xb::setPrint(false);
    xb::setDevice("SCREEN");
    xb::setConsole(true);
}

bool oneOf(int code, std::initializer_list<int> codes) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

// True when a create error is the printer's: the printer could not be opened. Other create
// errors are not quietly let pass because the printer happens to be a port.
bool concernsPrinter(const xb::Error& e) {
    if (xb::upper(e.operation).rfind("SET PRINTER", 0) == 0) return true;
    auto isPort = [](std::string s) {
        s = xb::upper(xb::alltrim(s));
        return s.rfind("LPT", 0) == 0 || s.rfind("PRN", 0) == 0;
    };
    if (isPort(e.filename)) return true;
    for (const auto& a : e.args)
        if (a.isStr() && isPort(a.s())) return true;
    return false;
}

// Abort after a printer error: the firm was not left half-way, so this copy's entry work ends and
// the clean-shutdown flag goes back to "Y" before the program ends.
[[noreturn]] void abortAfterPrinterError() {
    xb::dbCloseAll();
    // As after any module: "Y" unless another copy is at work in the firm or died there.
    markEntryWork(false);
    QUIT0("1");
    xb::quit();  // QUIT0 with "1" does not come back
}

[[noreturn]] void endProgram() {
    QUIT0("1");
    xb::quit();
}

}  // namespace

std::vector<std::string> errorReportLines(const xb::Error& e) {
    std::vector<std::string> out;
    out.push_back("Error");
    out.push_back("");
    if (!e.subSystem.empty()) {
        out.push_back(" " + e.subSystem + "/" + std::to_string(e.subCode));
        if (xb::upper(e.subSystem) == "DBFNTX" && (e.subCode == 1021 || e.subCode == 1026)) {
            const std::string folder = folders::onLan() ? folders::ydi() : folders::xdi();
            out.push_back("   In File " + folder + "\\" + xb::aliasName() + "  at Record No. " +
                          std::to_string(xb::recNo()));
        }
    }
    if (!e.description.empty()) out.push_back("  " + e.description);
    if (!e.operation.empty()) out.push_back(": " + e.operation);
    if (!e.filename.empty()) out.push_back(": " + e.filename);
    if (oneOf(e.genCode, {19, 21, 23, 24, 25, 27, 29, 30, 31}))
        out.push_back("  (DOS error " + std::to_string(e.osCode) + ")");
    for (int level = 0;; ++level) {
        const std::string name = xb::procName(level);
        if (name.empty()) break;
        out.push_back("Called from" + name + "(" + std::to_string(xb::procLine(level)) + ")  ");
    }
    return out;
}

xb::ErrorAnswer MY_ERR(xb::Error& e) {
    outputToScreen();

    // 1. Create error: an output file still open, or a printer port that is not there.
    if (e.genCode == xb::EG_CREATE) {
        const std::string file = xb::alltrim(rs::MFNAME.text());
        const std::string printer = xb::upper(xb::alltrim(rs::MPRINTER.text()));
        if (rs::SCN1.isTrue() && !file.empty()) {
            const std::string a =
                box(23, "Output filename " + file + " is already open plz close it first,<A>=To ABORT");
            if (a == "A" || a == "a") {
                xb::cls();
                xb::dbCloseAll();
                endProgram();
            }
            if (e.canRetry) return xb::ErrorAnswer::retry();
        } else if ((printer == "LPT1" || printer == "LPT2") && concernsPrinter(e)) {
            rs::MPRINTER.set(xb::Value::str(""));
            return xb::ErrorAnswer::byDefault();
        }
    }

    // 2. A stored expression under trial: told once, then it counts as true.
    if (xb::alltrim(rs::O_PRG.text()) == "F") {
        if (e.genCode > 0 && !rs::ABT1.isTrue()) {
            box(23, "Invalid expression,variable,press any key acknowledge");
            rs::ABT1.set(xb::Value::logic(true));
        }
        if (e.canRetry) {
            message(23, "Invalid expression,variable,Load program again");
            xb::dbCloseAll();
            endProgram();
        }
        return xb::ErrorAnswer::retry();
    }

    // 3. Printer error.
    if (e.genCode == xb::EG_PRINT) {
        const std::string a = xb::upper(box(23, "PRINTER ERROR <RETRY>= (R), <CANCEL> =(C), <ABORT>= (A) "));
        if (a == "A") abortAfterPrinterError();
        if (a == "C") {
            // The rest of the job goes to a scratch file in the current folder.
            xb::setPrinterTo("wq__");
            xb::setPrint(false);
            xb::setDevice("SCREEN");
            xb::setConsole(false);
            rs::ABT.set(xb::Value::logic(true));
            return xb::ErrorAnswer::retry();
        }
        if (a == "R") {
            message(23, "Printing in progress!");
            xb::setPrint(true);
            xb::setDevice("PRINTER");
            xb::setConsole(false);
        }
        return xb::ErrorAnswer::retry();
    }

    // 4. Network error.
    if (xb::netErr()) {
        const std::string a = xb::upper(box(23, "NETWARE ERROR <RETRY>= (R), <CANCEL> =(C) "));
        if (a == "C") {
            xb::dbCloseAll();
            endProgram();
        }
        return xb::ErrorAnswer::retry();
    }

    // 5. Errors the caller handles itself.
    if (e.genCode == xb::EG_OPEN && xb::netErr() && e.canDefault) return xb::ErrorAnswer::byDefault();
    if (oneOf(e.genCode, {19, xb::EG_READ, xb::EG_PRINT, 27})) return xb::ErrorAnswer::byDefault();

    // 6. The report.
    const std::vector<std::string> lines = errorReportLines(e);
    for (const auto& l : lines) xb::qout(l);
    xb::setErrorLevel(1);
    for (int i = 0; i < 5; ++i) xb::qout("");
    box(23, "Please Note this error and contact to software vendor");
    endProgram();
}

void ERRORSYS() { xb::setErrorBlock(MY_ERR); }

xb::Error errorOf(const std::exception& ex) {
    if (auto* re = dynamic_cast<const xb::RuntimeError*>(&ex)) return re->error();
    xb::Error e;
    if (auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&ex)) {
        const std::errc c = std::errc(fe->code().value());
        if (c == std::errc::no_such_file_or_directory || c == std::errc::not_a_directory)
            e.genCode = xb::EG_OPEN;
        else if (c == std::errc::permission_denied || c == std::errc::file_exists ||
                 c == std::errc::read_only_file_system)
            e.genCode = xb::EG_CREATE;
        else if (c == std::errc::no_space_on_device || c == std::errc::io_error)
            e.genCode = xb::EG_WRITE;
        else
            e.genCode = xb::EG_OPEN;
        e.osCode = xb::dosErrorOf(fe->code().value());
        const std::string dos = fe->path1().empty() ? std::string() : xb::dosPath(fe->path1());
        e.filename = dos.empty() ? fe->path1().string() : dos;
        e.operation = fe->code().message();
    } else if (auto* se = dynamic_cast<const std::system_error*>(&ex)) {
        e.genCode = xb::EG_OPEN;
        e.osCode = xb::dosErrorOf(se->code().value());
        e.operation = se->code().message();
    } else if (dynamic_cast<const std::bad_alloc*>(&ex)) {
        e.genCode = xb::EG_MEM;
    } else if (dynamic_cast<const std::out_of_range*>(&ex)) {
        e.genCode = xb::EG_BOUND;
        e.operation = ex.what();
    } else {
        e.genCode = xb::EG_ARG;
        e.operation = ex.what();
    }
    e.description = xb::genCodeDescription(e.genCode);
    e.subCode = 1000 + e.genCode;
    return e;
}

bool runGuarded(const std::function<void()>& fn) {
    xb::Error e;
    try {
        fn();
        return true;
    } catch (const xb::Break&) {
        throw;
    } catch (const xb::QuitRequest&) {
        throw;
    } catch (const xb::KeysExhausted&) {
        throw;
    } catch (const std::exception& ex) {
        e = errorOf(ex);
    }
    // The operation has already been left: it can be neither retried nor defaulted.
    e.canRetry = false;
    e.canDefault = false;
    e.canSubstitute = false;
    ++e.tries;
    const xb::ErrorBlock& block = xb::errorBlock();
    if (block) {
        xb::ErrorBlock b = block;
        b(e);
    } else {
        MY_ERR(e);
    }
    return false;
}

}  // namespace kx
