// The party ledger of the ledger tests set up for printing: the report headings of data/sys3.csv
// in the heading table, a headless terminal, the print run state, and a print into a disk file
// read back as text with its printer codes taken out for the columns.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/csv.h"
#include "core/runstate_firm.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/vars/memvar.h"
#include "unit/select/ledger_fixture.h"
#include "unit/select/ledger_print_fixture.h"

namespace ledgertest {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The printed text without its printer codes (ESC "C" n, other ESC pairs, SI, DC2), a line a row.
inline std::vector<std::string> plainLines(const std::string& out) {
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '\x1b') {
            i += i + 1 < out.size() && out[i + 1] == 'C' ? 2 : 1;
            continue;
        }
        if (c == '\x0f' || c == '\x12' || c == '\r') continue;
        text += c == '\f' ? '\n' : c;
    }
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
}

// The trimmed text of a line's columns from..from+width.
inline std::string cols(const std::string& line, size_t from, size_t width) {
    if (line.size() <= from) return {};
    std::string t = line.substr(from, width);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// The first line that starts with text ("" none).
inline std::string lineStarting(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.rfind(text, 0) == 0) return l;
    return {};
}

class PrintedLedger : public PartyLedger {
protected:
    void SetUp() override {
        PartyLedger::SetUp();
        term = std::make_unique<xb::HeadlessTerminal>();
        printRunState(dir_);
        set("C_ZDI", "C:\\FIRM");
        set("CN", "DEMO TRADERS");
        headings();
        xb::declarePublic("NOEJECT", Value::logic(false));
        xb::declarePublic("MPGL", Value::num(12));
        xb::declarePublic("MDATE1", Value::date(xb::dateEncode(2024, 4, 1)));
        xb::declarePublic("MDATE2", Value::date(xb::dateEncode(2024, 4, 30)));
    }
    void TearDown() override {
        ledgertest::endPrinting();
        term.reset();
        PartyLedger::TearDown();
    }
    // The heading rows of the system's data into the heading table.
    static void headings() {
        kxtest::createSystemTable("C:\\FIRM", "sys3");
        const auto rows = kx::readCsvText(readFile(std::filesystem::path(KX_SOURCE_DIR) / "data" / "sys3.csv"));
        sel("sys3");
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto& r = rows[i];
            if (r.size() < 10) continue;
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("NN", Value::str(r[0]));
            xb::fieldPut("ND", Value::str(r[1]));
            xb::fieldPut("NV", Value::str(r[2]));
            xb::fieldPut("NR", Value::num(std::stod(r[3].empty() ? "0" : r[3])));
            xb::fieldPut("NC", Value::num(std::stod(r[4].empty() ? "0" : r[4])));
            xb::fieldPut("NP", Value::str(r[7]));
            xb::fieldPut("FONTS", Value::str(r[8]));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    // What body prints into the disk file (PCONTROL control: "0" PRN, "1" TXT, "2" CSV).
    std::string print(const std::string& name, const std::string& control, const std::function<void()>& body) {
        namespace rs = kx::rs;
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\out\\" + name));
        rs::PCONTROL.set(Value::str(control));
        kx::OPRINT("0");
        body();
        kx::OPRINT("1");
        xb::setPrinterTo("");
        rs::SCN1.set(Value::logic(false));
        rs::PCONTROL.set(Value::str("0"));
        return readFile(xb::hostPath("C:\\out\\" + name));
    }

    std::unique_ptr<xb::HeadlessTerminal> term;
};

}  // namespace ledgertest
