// Bills and lines for the GSTR-1 tests, as the return reads them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/screenkit.h"
#include "print/jsontemplate.h"
#include "returns/gstr1files.h"
#include "returns/gstr1rows.h"
#include "runtime/dbf/dbf.h"

namespace r1test {

// The shipped layout rows of a return.
inline std::vector<kx::R1Cell> shippedLayout(const std::string& report = "GSTR1") {
    // The layout is read from the source tree's data folder; if the file cannot be opened, every
    // getline fails and the result is empty.
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/gstr1h.csv");
    std::vector<kx::R1Cell> out;
    std::string line;
    // The first line is a header and is skipped.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        // Fields are split at every comma with no quote handling, and getline drops a trailing
        // empty field; the padding below restores such fields as blanks.
        for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
        while (f.size() < 11) f.emplace_back();
        // Only rows whose first column names the requested report are kept; the default is
        // "GSTR1".
        if (f[0] != report) continue;
        kx::R1Cell c;
        c.section = f[1];
        c.subpart = f[2];
        // std::stoi throws on an empty or non-numeric field, so the five numeric columns must be
        // filled for every row of the chosen report.
        c.rowNo = std::stoi(f[3]);
        c.colSeq = std::stoi(f[4]);
        c.colNo = std::stoi(f[5]);
        c.size = std::stoi(f[6]);
        c.dec = std::stoi(f[7]);
        c.valType = f[8];
        c.content = f[9];
        // Only an exact "E" in the eleventh column sets excelOnly; anything else, including a
        // blank, clears it.
        c.excelOnly = f[10] == "E";
        out.push_back(c);
    }
    return out;
}

// The shipped layout rows of a return appended to the layout table the current area holds.
inline void addShippedLayout(const std::string& report) {
    // Each layout cell becomes one appended record in whatever table the current area holds.
    for (const kx::R1Cell& c : shippedLayout(report)) {
        // A failed append returns at once, skipping the commit and unlock below.
        if (!xb::dbAppend()) return;
        // HEAD is written back as "E" or blank, the same form shippedLayout reads from the
        // eleventh column.
        for (const auto& [f, v] : {std::pair{"MREPORT", xb::Value::str(report)},
                                   {"SREPORT", xb::Value::str(c.section)},
                                   {"SUBPART", xb::Value::str(c.subpart)},
                                   {"ROWNO", xb::Value::num(c.rowNo)},
                                   {"COLSEQ", xb::Value::num(c.colSeq)},
                                   {"COLNO", xb::Value::num(c.colNo)},
                                   {"SIZE", xb::Value::num(c.size)},
                                   {"DEC", xb::Value::num(c.dec)},
                                   {"VALTYPE", xb::Value::str(c.valType)},
                                   {"CONTENT", xb::Value::str(c.content)},
                                   {"HEAD", xb::Value::str(c.excelOnly ? "E" : "")}})
            xb::fieldPut(f, v);
    }
    // The commit and unlock run once, after every cell has been appended.
    xb::dbCommit();
    xb::dbUnlock();
}

// The shipped JSON template rows of GSTR-1 of a version.
inline std::vector<kx::JsonTemplateRow> shippedTemplate(const std::string& version = "3") {
    // Binary mode passes the file's bytes, carriage returns included, to jsonTemplateFromCsv
    // unchanged.
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/jsondbf.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return kx::jsonTemplateFromCsv(ss.str(), "GSTR1", version);
}

// The same GSTIN and home state "27" for every test; only the HSN grouping varies.
inline kx::R1Firm firm(const std::string& grouping = "2") {
    kx::R1Firm f;
    f.gstin = "27AAAPD1234D1ZK";
    f.homeState = "27";
    f.hsnGrouping = grouping;
    return f;
}

// With the cgst and sgst defaults of 0, a line carries only IGST unless both halves are given.
inline kx::R1Line line(double taxable, double rate, double igst, double cgst = 0, double sgst = 0,
                       const char* hsn = "84713010", double qty = 1) {
    kx::R1Line l;
    l.taxable = taxable;
    l.rate = rate;
    l.igst = igst;
    l.cgst = cgst;
    l.sgst = sgst;
    l.taxGroup = "0";
    l.hsn = hsn;
    l.hsnText = "LAPTOP";
    l.uqc = "NOS";
    l.qty = qty;
    return l;
}

// A bill of the 5th of April to SHREE GANESH STORES; the header total is the lines' sum.
inline kx::R1Bill bill(const char* key, long serial, const char* section, const char* gstin,
                       std::vector<kx::R1Line> lines, const char* doc = "0", const char* party = "S0001") {
    kx::R1Bill b;
    b.key = key;
    b.serial = serial;
    // The bill number is the serial in decimal, so serial 12 gives "12".
    b.number = std::to_string(serial);
    b.date = "20240405";
    b.docType = doc;
    // An empty section string leaves sections empty.
    if (*section) b.sections = {section};
    b.partyCode = party;
    // A bill without a GSTIN gets party type "2"; any GSTIN gives "0".
    b.partyType = std::string(gstin).empty() ? "2" : "0";
    b.gstin = gstin;
    b.name = "SHREE GANESH STORES";
    b.ca2 = "PUNE";
    b.pos = "27";
    b.posText = "27-MAHARASHTRA";
    b.lines = std::move(lines);
    // Each line adds taxable plus its three taxes, so a line of 1000 with IGST 180 adds 1180.
    for (const kx::R1Line& l : b.lines) b.headerTotal += l.taxable + l.igst + l.cgst + l.sgst;
    return b;
}

// The boxes a run shows, each answered Y at once, installed for the life of the object.
struct RecordedBoxes : kx::ScreenKit {
    std::vector<std::string> said;
    // This initializer runs before the constructor body, so the previous kit is saved before this
    // object replaces it.
    kx::ScreenKit* before = kx::screenKit();
    RecordedBoxes() { kx::setScreenKit(this); }
    ~RecordedBoxes() override { kx::setScreenKit(before); }
    // Copying is deleted so that only one object restores the saved kit.
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;
    void message(int, std::string_view) override {}
    // Every box is recorded and answered "Y".
    std::string box(int, std::string_view text) override {
        said.emplace_back(text);
        return "Y";
    }
};

}  // namespace r1test
