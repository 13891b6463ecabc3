// The printing set-up of the ledger print tests: the print run state of a plain printer with the
// disk file shown through the stand-in viewer, and the account statement's format "016A".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/vars/memvar.h"

namespace ledgertest {

inline void printRunState(const std::filesystem::path& root) {
    using xb::Value;
    namespace rs = kx::rs;
    ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
    kx::declarePrintRunState();
    rs::PRNTYPE.set(Value::str("0"));
    rs::PCONTROL.set(Value::str("0"));
    rs::F_ASKPRN.set(Value::str("0"));
    rs::F_EDITOR.set(Value::str("0"));
    rs::SCN1.set(Value::logic(false));
    rs::TEARDN.set(Value::num(0));
    rs::TEARLN.set(Value::num(0));
    rs::MPRINTER.set(Value::str("C:\\port.prn"));
    std::filesystem::create_directories(root / "out");
}

// The printer files closed and the output back on the screen, as a test found them.
inline void endPrinting() {
    xb::closePrinterFiles();
    xb::setConsole(true);
    xb::setPrint(false);
    xb::setDevice("SCREEN");
}

inline void statementFormat() {
    using xb::Value;
    kx::areas::OpenIfNeeded f("crforms", "crforms");
    ASSERT_TRUE(xb::dbSelectArea("crforms"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("FCO", Value::str("016"));
    xb::fieldPut("FNO", Value::str("A"));
    xb::fieldPut("FNA", Value::str("STATEMENT"));
    xb::fieldPut("ACT", Value::str("Y"));
    xb::fieldPut("PTR", Value::str("0"));
    xb::fieldPut("FWD", Value::num(8, 2));
    xb::fieldPut("FLN", Value::num(11, 2));
    xb::fieldPut("FBR", Value::num(10, 2));
    for (const char* h : {"FHD1:H", "FHD2:B", "FHD3:D", "FHD4:C", "FHD5:E"})
        xb::fieldPut(std::string(h, 4), Value::str(std::string(h + 5)));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace ledgertest
