// Report headings from sys3.
#include "print/heading.h"

#include <map>
#include <vector>

#include "core/folders.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/term/format.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

// HDR holds the heading key looked up in sys3. AF1, when true, makes each item's row and column
// come from the expressions NR1 and NC1 instead of the numbers NR and NC.
const xb::Var HDRHeading{"HDR"}, AF1{"AF1"};

std::string fieldTextHeading(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}

struct Item {
    std::string text;  // the value as it prints
    double number = 0;
    bool isNumber = false;
    // row and col are offsets within the heading, and a negative col asks PHEAD to centre the
    // item; colNo is the cell that PHEADCSV places the value in.
    int row = 0, col = 0, colNo = 0;
    std::string picture, font;
};

// Selects sys3 of the program folder (opened when it is not); false when it cannot be opened.
bool selectHeadings() {
    if (xb::areaOf("sys3") == 0) {
        const std::string file = folders::czdi() + "\\sys3";
        // sys3 is opened with the index nn1 only when no work area holds it yet; order 1 is set
        // either way, so the seeks of this file go through the first index.
        if (!openTable(0, file, "sys3", {folders::czdi() + "\\nn1"})) return false;
    }
    areas::select("sys3");
    xb::dbSetOrder(1);
    return true;
}

// The rows of the heading HDR, evaluated (dates with the century while the heading prints).
std::vector<Item> headingItems() {
    std::vector<Item> items;
    const std::string key = xb::alltrim(HDRHeading.text());
    if (key.empty()) return items;
    areas::Keep keep;
    if (!selectHeadings()) return items;
    const bool century = xb::settings().century;
    xb::settings().century = true;
    const bool byExpr = AF1.isTrue();
    // The rows of one heading are read in index order: the loop starts at the first row whose NN
    // equals the key and stops at the first row that differs.
    for (xb::dbSeek(xb::Value::str(key), 0); !xb::eof() && xb::alltrim(fieldTextHeading("NN")) == key; xb::dbSkip()) {
        Item it;
        const std::string nd = xb::rtrim(fieldTextHeading("ND"));
        // NV "S" takes ND as literal text; any other NV compiles the trimmed ND as an expression
        // and evaluates it.
        xb::Value v = fieldTextHeading("NV") == "S" ? xb::Value::str(nd) : xb::compile(xb::alltrim(nd)).eval();
        it.picture = xb::alltrim(fieldTextHeading("NP"));
        it.font = xb::upper(xb::alltrim(fieldTextHeading("FONTS")));
        if (it.font.empty()) it.font = "A";
        // Only a picture starting with '9' on a numeric value marks the item as a number, which
        // lets PHEAD blank or dash zeros; any other value keeps its text unformatted.
        if (!it.picture.empty() && it.picture[0] == '9' && v.isNum()) {
            it.isNumber = true;
            it.number = v.n();
            it.text = xb::termfmt::transform(v, it.picture);
        } else {
            it.text = v.isStr() ? v.s() : xb::padText(v);
        }
        it.row = byExpr ? int(xb::compile(fieldTextHeading("NR1")).eval().n()) : int(xb::fieldGet("NR").n());
        it.col = byExpr ? int(xb::compile(fieldTextHeading("NC1")).eval().n()) : int(xb::fieldGet("NC").n());
        it.colNo = int(xb::fieldGet("COLNO").n());
        items.push_back(std::move(it));
    }
    xb::settings().century = century;
    return items;
}

}  // namespace

std::string fontOn(const std::string& code) {
    static const std::map<std::string, std::string> on = {
        {"A", ""},      {"B", "\x1bW\x01"},     {"C", "\x1bM"},          {"D", "\x0f"},
        {"E", "\x1bG"}, {"F", "\x1bW\x01\x0f"}, {"G", "\x1bM\x1bW\x01"}, {"U", "\x1bM\x1b-\x01"}};
    const auto it = on.find(code);
    return it == on.end() ? std::string() : it->second;
}

std::string fontOff(const std::string& code) {
    static const std::map<std::string, std::string> off = {
        {"A", "\x12"},  {"B", "\x1bW0"},     {"C", "\x1bP"},       {"D", "\x12"},
        {"E", "\x1bH"}, {"F", "\x12\x1bW0"}, {"G", "\x1bP\x1bW0"}, {"U", "\x1bP\x1b-0"}};
    const auto it = off.find(code);
    return it == off.end() ? std::string() : it->second;
}

bool headingExists(const std::string& key) {
    const std::string k = xb::alltrim(key);
    areas::Keep keep;
    return !k.empty() && selectHeadings() && xb::dbSeek(xb::Value::str(k), 0) &&
           xb::alltrim(fieldTextHeading("NN")) == k;
}

void PHEAD(bool toScreen, std::string& font, int, double& row, bool& abort) {
    abort = false;
    if (xb::alltrim(rs::PCONTROL.text()) == "2") {
        PHEADCSV();
        return;
    }
    const int width = 80;  // the headings are laid out for 80 columns
    // Control codes go only to the printer, and only when PCONTROL is not "1". The font name is
    // tracked either way, so the caller's font stays true.
    const bool codes = xb::alltrim(rs::PCONTROL.text()) != "1" && !toScreen;
    const int top = int(row);
    int last = top, col = 0, lastRow = -1;
    if (font.empty()) font = "A";
    for (const Item& it : headingItems()) {
        if (it.row != lastRow) lastRow = it.row;  // the interruption test: a started heading prints
        std::string text = it.text;
        // A zero number prints as "--" when HPN1 is true and as nothing otherwise.
        if (it.isNumber && it.number == 0) text = rs::HPN1.isTrue() ? "--" : "";
        std::string out;
        if (it.font != font) {
            if (codes) out = fontOff(font) + fontOn(it.font);
            font = it.font;
        }
        col = it.col;
        // A negative column centres the text in its font's span. For example, 20 characters in
        // font A (span 80) start at (80 - 20) / 2 = 30, and text wider than the span starts at 0.
        if (it.col < 0) {
            const double len = double(text.size());
            const std::map<std::string, double> span = {{"A", width},
                                                        {"B", width / 2.0},
                                                        {"C", width * 6.0 / 5.0},
                                                        {"D", width * 1.7},
                                                        {"G", width * 3.0 / 5.0}};
            const auto s = span.find(it.font);
            if (s != span.end()) col = std::max(0, int((s->second - len) / 2));
        } else if (it.isNumber && it.number == 0) {
            col = it.col + 4;
        }
        const int r = top + it.row;
        last = std::max(last, r);
        if (toScreen) {
            xb::dispOutAt(r, col, text);
        } else {
            if (!out.empty()) xb::printerOut(out);
            xb::printerPos(r, col);
            xb::printerOut(text);
        }
    }
    // A print that ends in another font is switched off at the end; font is reset to "A" in every
    // case.
    if (codes && font != "A") xb::printerOut(fontOff(font));
    font = "A";
    // row becomes the row after the lowest one printed: from row 5 with items at offsets 0 to 2 it
    // becomes 8, and with no items it becomes 6.
    row = last + 1;
}

void PHEADCSV() {
    std::string line;
    int lastRow = 0, col = 0;
    bool any = false;
    auto flush = [&] {
        if (any) xb::qout(line);
        line.clear();
        col = 0;
        any = false;
    };
    for (const Item& it : headingItems()) {
        if (any && it.row != lastRow) flush();
        lastRow = it.row;
        std::string value = it.isNumber ? xb::alltrim(it.text) : xb::alltrim(it.text);
        // A cell number ahead of the line pads it with commas: from the start, colNo 3 adds 2
        // commas and puts the value in the third cell. A colNo at or behind the current cell just
        // takes the next cell.
        if (it.colNo > col) {
            line += std::string(size_t(it.colNo - std::max(col, 1)), ',');
            col = it.colNo;
        } else {
            if (any) line += ",";
            ++col;
        }
        line += value;
        any = true;
    }
    flush();
}

namespace {

// Arguments are 0 the screen flag, 1 the font (default "A"), 2 the width (default 80) and 3 the
// row; the font, row and abort flag are written back into arguments 1, 3 and 4.
xb::Value pPHEAD(xb::Args& a) {
    std::string font = a.text(1, "A");
    double row = a.num(3);
    bool abort = false;
    PHEAD(a.logic(0), font, a.integer(2, 80), row, abort);
    a[1] = xb::Value::str(font);
    a[3] = xb::Value::num(row);
    a[4] = xb::Value::logic(abort);
    return xb::Value();
}

const xb::ProcDef kHeadingProcDefs[] = {
    {"PHEAD", pPHEAD, xb::PROC_NOT_FROM_TEXT},
    {"PHEADCSV", xb::adapt<PHEADCSV>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kHeadingProcs = kHeadingProcDefs;

}  // namespace kx
