// The demo firm with the bills of the analysis and broker reports' worked example: S0001 and
// S0004 in area 00001, S0002 in area 00002, broker H0001 on S0001's bills; on 5 April S0001 4 x
// 00003 at 1250.00 and 10 x 00004 at 450.00 (9500.00), on 12 May S0001 2 x 00003 (2500.00), on
// 20 May S0002 5 x 00004 at 449.90 (2249.50), on 8 June S0004 cash 1 x 00003 (1250.00).
#pragma once

#include <memory>
#include <string>

#include "billing/tablesets.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"

namespace kxtest {

class AnalysisFirm : public DemoFirm {
public:
    int year = 0;  // the year of the firm's first month (April)
    std::string date(int month, int day) const {
        // January to March belong to the firm year's second calendar year: with year Y, date(2,
        // 10) is 10 February of Y+1 and date(4, 5) is 5 April of Y.
        return xb::dateToDtos(xb::dateEncode(month < 4 ? year + 1 : year, month, day));
    }
    std::string april5, may12, may20, june8;  // the bill keys

protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the base setup returns from that setup only, so this stops here
        // instead of working on a firm that is not open.
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        kx::rs::F_GSTSYS.set(xb::Value::str("1"));
        kx::rs::XVN.set(xb::Value::str("cA"));
        std::string why;
        // The sale tables must be open before the bills below are saved.
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(xb::Value::str("A"));
        kx::rs::M_RO.set(xb::Value::str(" "));
        kx::declarePrintRunState();
        // These are the print switches startFormatPrinting and printToFile set, with printing
        // going to printer.out in the tree mapped as drive C:.
        kx::rs::F_ASKPRN.set(xb::Value::str("0"));
        kx::rs::PRNTYPE.set(xb::Value::str("0"));
        kx::rs::PCONTROL.set(xb::Value::str("1"));
        kx::rs::MPRINTER.set(xb::Value::str("C:\\printer.out"));
        int m = 0, d = 0;
        // A month before April means the current firm year began in the previous calendar year, so
        // the bills fall inside it.
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
        addAccount("H0001", "RAMESH DALAL");
        addAccount("S0004", "RAJU ELECTRONICS");
        addAccount("S0003", "NEW AGENCIES");
        // setMaster asserts that each code is found, so S0001 and S0002 must already be in the
        // demo tree's master and the three accounts added above must come first.
        setMaster("H0001", "CA2", "PUNE");
        setMaster("S0001", "CA3", "00001");
        setMaster("S0004", "CA3", "00001");
        setMaster("S0002", "CA3", "00002");
        setMaster("S0003", "CA3", "00002");
        xb::dbSelectArea("area");
        kx::ADDREC();
        xb::fieldPut("ACE", xb::Value::str("00002"));
        xb::fieldPut("ANE", xb::Value::str("PUNE CITY"));
        xb::dbCommit();
        kx::UN_LOCK();
        april5 = dorvu::saveSaleBill("S0001", date(4, 5), {{"00003", 4, 1250, "G0002"}, {"00004", 10, 450, "G0002"}});
        may12 = dorvu::saveSaleBill("S0001", date(5, 12), {{"00003", 2, 1250, "G0002"}});
        may20 = dorvu::saveSaleBill("S0002", date(5, 20), {{"00004", 5, 449.90, "G0002"}});
        june8 = dorvu::saveSaleBill("S0004", date(6, 8), {{"00003", 1, 1250, "G0002"}});
        ASSERT_FALSE(june8.empty());
        // setBill finds the saved bills by their keys, so it has to follow the saves.
        setBill(april5, "D14", "H0001");
        setBill(may12, "D14", "H0001");
        setBill(june8, "BCE", "1");
    }
    void TearDown() override {
        // The printer file is closed and output set back to the screen before the base closes the
        // tables and removes the tree.
        xb::closePrinterFiles();
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        xb::setConsole(true);
        term.reset();
        DemoFirm::TearDown();
    }
    static void setMaster(const std::string& code, const char* field, const std::string& value) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        // A code that the seek under order 1 does not find fails here, naming the code.
        ASSERT_TRUE(xb::dbSeek(xb::Value::str(code), 0)) << code;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut(field, xb::Value::str(value));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void setBill(const std::string& key, const char* field, const std::string& value) {
        xb::dbSelectArea("btemp");
        xb::dbSetOrder(0);
        // The bill is found by scanning every row from the top for a BBN equal to key, compared as
        // fieldGet returns it.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BBN").s() == key) break;
        ASSERT_FALSE(xb::eof()) << key;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut(field, xb::Value::str(value));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Made in SetUp and released in TearDown before the base's teardown.
    std::unique_ptr<xb::HeadlessTerminal> term;
};

}  // namespace kxtest
