// The letter heads and letter bodies kept as texts of area1 rows, as printer lines.
#include "print/letterhead.h"

#include <algorithm>

#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/out/printer.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

// A letter-head text is cut into lines of this many characters.
constexpr size_t kLetterWidth = 140;  // a line of a letter-head text

// The printer modes of a letter-head line by its marker.
struct Mode {
    const char* marker;
    const char* before;
    const char* after;
};
// A line that starts with one of these three-character markers has the marker dropped and is
// wrapped in that marker's before and after bytes.
constexpr Mode kModesLetterhead[] = {
    {"a>>", "\x1bW\x01", "\x1bW0"},
    {"b>>", "\x1bM", "\x1bP"},
    {"c>>", "\x1bG", "\x1bH"},
    {"d>>", "\x0f", "\x12"},
};

}  // namespace

// Trailing blanks are trimmed first, so a blank text gives no lines; a 300-character text gives
// lines of 140, 140 and 20. A negative indent pads nothing, and a line without a marker is
// prefixed with "\x12".
std::vector<std::string> letterHeadLines(const std::string& text, int indent) {
    std::vector<std::string> out;
    const std::string t = xb::rtrim(text);
    const std::string pad(size_t(std::max(0, indent)), ' ');
    for (size_t at = 0; at < t.size(); at += kLetterWidth) {
        std::string line = t.substr(at, kLetterWidth);
        const Mode* mode = nullptr;
        for (const Mode& m : kModesLetterhead)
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
        // The area is only needed for this lookup, so the scope ends before printing.
        text = xb::rtrim(seekText("area1", xb::padr(code, 5), "ANE1"));
    }
    const double pageBreak = rs::PGBREAK.number();
    for (const std::string& line : letterHeadLines(text, indent)) {
        xb::printerPos(int(row), 0);
        xb::printerOut(line);
        row += 1;
        // Once row passes a positive PGBREAK (e.g. 60, row 61), a rule and "Contd." note end the
        // page, the next page starts with a note and a rule, and printing resumes at row 4.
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

namespace {

// Argument 0 is the code, 1 receives the text, 2 is the row in and out, 3 the indent.
xb::Value lheadProc(xb::Args& a) {
    std::string text;
    double row = a.num(2);
    LHEAD(a.text(0), text, row, a.integer(3));
    a[1] = xb::Value::str(text);
    a[2] = xb::Value::num(row);
    return xb::Value();
}

const xb::ProcDef kLetterHeadProcDefs[] = {
    {"LHEAD", lheadProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLetterHeadProcs = kLetterHeadProcDefs;

}  // namespace kx
