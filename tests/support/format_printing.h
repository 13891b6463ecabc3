// What a test of printing through user formats sets up and puts back: the print run state of a
// plain dot-matrix printer with no questions, the output back on the screen afterwards, and the
// bytes of the files it wrote.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "support/demo_firm.h"

namespace kxtest {

// The bytes of a host file ("" when it is missing).
inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of printed bytes: line feeds end them, carriage returns and trailing blanks go.
inline std::vector<std::string> printedLines(const std::string& bytes) {
    std::vector<std::string> out;
    std::string line;
    for (char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n') {
            out.push_back(xb::rtrim(line));
            line.clear();
        } else {
            line += c;
        }
    }
    out.push_back(xb::rtrim(line));
    return out;
}

// A format printed to the printer file of the tree (MPRINTER "C:\" + name): its text lines, form
// feeds, printer codes and empty lines left out.
inline std::vector<std::string> printToFile(const std::filesystem::path& root, const std::string& name,
                                            const std::function<void()>& print) {
    kx::rs::PCONTROL.set(xb::Value::str("1"));
    kx::rs::SCN1.set(xb::Value::logic(false));
    kx::rs::MPRINTER.set(xb::Value::str("C:\\" + name));
    print();
    xb::closePrinterFiles();
    std::vector<std::string> out;
    for (std::string l : printedLines(readBytes(root / name))) {
        std::erase(l, '\f');
        if (!l.empty() && l[0] != '\x1b') out.push_back(l);
    }
    return out;
}

// The format tables being open: the print run state made, no printer question, no editor, a
// dot-matrix printer, no format designer running.
inline void startFormatPrinting() {
    namespace rs = kx::rs;
    kx::declarePrintRunState();
    rs::F_ASKPRN.set(xb::Value::str("0"));
    rs::F_EDITOR.set(xb::Value::str("0"));
    rs::PRNTYPE.set(xb::Value::str("0"));
    rs::O_PRG.set(xb::Value::str(" "));
}

// The printer files closed and the output back on the screen.
inline void endFormatPrinting() {
    xb::closePrinterFiles();
    xb::setPrint(false);
    xb::setDevice("SCREEN");
    xb::setConsole(true);
}

// The demo firm with its format tables open, a headless terminal, drive C: the tree (for the
// outside programs too) and their stand-ins logging into standin.log of the tree.
class FormatPrinting : public DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        term = std::make_unique<xb::HeadlessTerminal>();
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        open("crforms");
        open("chforms");
        open("cvforms");
        startFormatPrinting();
    }
    void TearDown() override {
        endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

}  // namespace kxtest
