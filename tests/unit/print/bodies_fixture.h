// The fixture of the report body tests: the demo firm with the print tables open, a format and
// its lines written, printed through the report driver into a disk file read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "format_rows.h"
#include "pdf_tools.h"
#include "print/bodies.h"
#include "print/output.h"
#include "print/procs.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"

namespace bodytest {

using printtest::readAll;
namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

class Bodies : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        kx::registerPrintProcs();
        kx::declarePrintRunState();
        for (const char* t : {"crforms", "chforms", "cvforms", "godown", "trans", "master", "product", "sysfirm",
                              "packing", "area1", "bpaid"})
            if (xb::areaOf(t) == 0) open(t);
        rs::PRNTYPE.set(Value::str("0"));
        rs::PCONTROL.set(Value::str("1"));
        rs::F_ASKPRN.set(Value::str("0"));
        rs::F_EDITOR.set(Value::str("0"));
        rs::O_PRG.set(Value::str("1"));
        rs::TEARDN.set(Value::num(0));
        rs::TEARLN.set(Value::num(0));
        xb::declarePublic("NOEJECT", Value::logic(true));
        rs::MPRINTER.set(Value::str("C:\\port.prn"));
        fs::create_directories(root / "out");
    }
    void TearDown() override {
        xb::closePrinterFiles();
        xb::setConsole(true);
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        term.reset();
        DemoFirm::TearDown();
    }

    static void append(const char* alias, const std::vector<std::pair<const char*, Value>>& fields) {
        xb::dbSelectArea(alias);
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : fields) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A format of the code with the sections H, B, C (detail), D (sub-detail), P (page break) and
    // F (sub-footer); fln and fbr in inches.
    static void format(const std::string& code, const std::string& letter, double fln, double fbr) {
        append("crforms", {{"FCO", Value::str(code)},
                           {"FNO", Value::str(letter)},
                           {"FNA", Value::str("TEST")},
                           {"ACT", Value::str("Y")},
                           {"PTR", Value::str("0")},
                           {"FWD", Value::num(8, 2)},
                           {"FLN", Value::num(fln, 2)},
                           {"FBR", Value::num(fbr, 2)},
                           {"FHD1", Value::str("H")},
                           {"FHD2", Value::str("B")},
                           {"FHD3", Value::str("C")},
                           {"FHD4", Value::str("D")},
                           {"FHD5", Value::str("P")},
                           {"WVL", Value::str("F")}});
    }
    static void line(const std::string& nn, const std::string& nd1) { printtest::formatLine(nn, nd1); }

    // Prints the format into a disk file and returns its lines (trailing blanks and empty lines
    // at the end dropped).
    std::vector<std::string> print(const std::string& key) {
        const std::string dos = "C:\\out\\body.txt";
        xb::setPrinterTo(dos);
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(dos));
        kx::A_PRINT1(key);
        kx::OPRINT("1");  // the print file is whole under its name once the print is closed
        xb::closePrinterFiles();
        std::vector<std::string> lines;
        std::string all = readAll(xb::hostPath(dos)), cur;
        for (char c : all) {
            if (c == '\n') {
                lines.push_back(xb::rtrim(cur));
                cur.clear();
            } else if (c != '\r' && c != '\f') {
                cur += c;
            }
        }
        if (!cur.empty()) lines.push_back(xb::rtrim(cur));
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    static std::vector<std::string> nonEmpty(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (!xb::alltrim(l).empty()) out.push_back(l);
        return out;
    }

    // A stock voucher of series A: a receipt of 10 WIRELESS KEYBOARD (00003) and an issue of 4
    // OPTICAL MOUSE (00004) in stock head 00001.
    static void stockVoucher(const std::string& key) {
        const std::pair<const char*, const char*> rows[] = {{"00003", "R"}, {"00004", "I"}};
        int ent = 0;
        for (const auto& [item, activity] : rows) {
            ++ent;
            append("godown", {{"GVR", Value::str(key)},
                              {"ENT", Value::str("00" + std::to_string(ent))},
                              {"GDE", Value::str("20250410")},
                              {"GSH", Value::str("00001")},
                              {"GPC", Value::str(item)},
                              {"GQY", Value::num(ent == 1 ? 10 : 4, 3)},
                              {"GAF", Value::str(ent == 1 ? "0" : "1")},
                              {"GOC", Value::str(activity)},
                              {"VTYPE", Value::str("A")},
                              {"VNO", Value::num(99)}});
        }
        kx::body::setVar("STVR", key);
    }

    std::unique_ptr<xb::HeadlessTerminal> term;
};

}  // namespace bodytest
