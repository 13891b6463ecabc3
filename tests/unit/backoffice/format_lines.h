// The lines of a print-format section as the designer's tests compare them, and a user format of
// one header, detail and footer line printed through the back-office engine.
#pragma once

#include <string>
#include <vector>

#include <filesystem>

#include <gtest/gtest.h>

#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/format_printing.h"

namespace designertest {

// The lines of the section key in chforms (open under its name) as "SEQ:ND1", in index order.
inline std::vector<std::string> sectionLines(const std::string& nn) {
    std::vector<std::string> out;
    xb::dbSelectArea("chforms");
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(nn), 0);
    for (; !xb::eof() && xb::fieldGet("NN").s() == nn; xb::dbSkip())
        out.push_back(std::to_string(int(xb::fieldGet("SEQ").n())) + ":" + xb::alltrim(xb::fieldGet("ND1").s()));
    return out;
}

// Writes the active format key (code + letter) with a header, a detail and a footer line into
// crforms and chforms (open under their names).
inline void writeFormat(const std::string& key, const std::string& header, const std::string& detail,
                        const std::string& footer) {
    using xb::Value;
    xb::dbSelectArea("crforms");
    ASSERT_TRUE(xb::dbAppend());
    const std::pair<const char*, std::string> fields[] = {{"FCO", key.substr(0, 3)},
                                                          {"FNO", key.substr(3, 1)},
                                                          {"FNA", "TEST"},
                                                          {"ACT", "Y"},
                                                          {"PTR", "0"},
                                                          {"FHD1", "H"},
                                                          {"FHD2", "B"},
                                                          {"FHD3", "D"}};
    for (const auto& [name, v] : fields) xb::fieldPut(name, Value::str(v));
    xb::fieldPut("FWD", Value::num(8, 2));
    xb::fieldPut("FLN", Value::num(11, 2));
    xb::fieldPut("FBR", Value::num(11, 2));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea("chforms");
    for (const auto& [section, nd1] : {std::pair{'H', header}, {'D', detail}, {'B', footer}}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str(key + section));
        xb::fieldPut("SEQ", Value::num(5));
        xb::fieldPut("NR", Value::num(1));
        xb::fieldPut("ND1", Value::str(nd1));
        xb::dbCommit();
        xb::dbUnlock();
    }
}

// Gives the format key (written by writeFormat) a sub detail section of one line.
inline void addSubDetail(const std::string& key, const std::string& line) {
    using xb::Value;
    xb::dbSelectArea("crforms");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() != key) continue;
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("FHD4", Value::str("S"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea("chforms");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("NN", Value::str(key + "S"));
    xb::fieldPut("SEQ", Value::num(5));
    xb::fieldPut("NR", Value::num(1));
    xb::fieldPut("ND1", Value::str(line));
    xb::dbCommit();
    xb::dbUnlock();
}

// Prints the format key through the engine into a file of the tree at root; its text lines.
inline std::vector<std::string> printThroughEngine(const std::filesystem::path& root, const std::string& key) {
    using xb::Value;
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::SCN1.set(Value::logic(false));
    const std::string file = "tf" + xb::lower(key) + ".out";
    std::filesystem::remove(root / file);
    kx::rs::MPRINTER.set(Value::str("C:\\" + file));
    kx::A_PRINT2(key);
    xb::closePrinterFiles();
    std::vector<std::string> out;
    for (std::string l : kxtest::printedLines(kxtest::readBytes(root / file))) {
        std::erase(l, '\f');
        if (!l.empty() && l[0] != '\x1b') out.push_back(l);
    }
    return out;
}

}  // namespace designertest
