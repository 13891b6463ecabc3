// The designer's sections: the section menu, the print lines of a section with the line form, and
// the variable list (DFORMAT1) the expression of a line names its variables from.
#include <algorithm>
#include <cstdio>

#include "backoffice/designer.h"
#include "backoffice/designer_internal.h"
#include "backoffice/designer_store.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx::designer {

namespace {

using xb::Value;

// Shorthand for fieldText: a non-character field reads as an empty string.
std::string text(const char* name) { return fieldText(name); }

// A menu entry: its caption and the crforms field that holds the section's letter for the format.
struct Section {
    const char* caption;
    const char* field;
};
// A section's menu position is its index plus one. "Dtl cr/dr" and "Fot cr/dr" both read FHD6, so
// they open the same section letter.
const Section kSections[] = {{"Header", "FHD1"},     {"Footer", "FHD2"},   {"Detail line", "FHD3"},
                             {"Sub detail", "FHD4"}, {"Page Brk", "FHD5"}, {"Sub Footer", "WVL"},
                             {"Dtl cr/dr", "FHD6"},  {"Fot cr/dr", "FHD6"}};

// The section letter of the format's row for a section.
std::string sectionLetter(const Format& f, const char* field) {
    // Finds the format row by key in crforms order 1. A missing row gives " ", and an empty field
    // also comes back as one blank character.
    areas::Keep keep;
    keep.select("crforms");
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(f.key), 0)) return " ";
    return xb::padr(text(field), 1);
}

// --- the variable list ---------------------------------------------------------------------------

// The next number of a user-made variable of the group: on from the last, above 500.
std::string nextVariableName(const std::string& group, char letter) {
    // Takes the highest number among the group's four-character names that start with the letter
    // in either case, starting from 500. With V501 and V507 present the next name is V508; with
    // none it is V501. The number is capped at 999, so once V999 exists that same name comes back.
    areas::Keep keep;
    keep.select("cvforms");
    xb::dbSetOrder(1);
    int last = 500;
    xb::dbSeek(Value::str(group), 0);
    for (; !xb::eof() && text("FNO") == group; xb::dbSkip()) {
        const std::string name = xb::alltrim(text("FVN"));
        if (name.size() == 4 && std::toupper(uint8_t(name[0])) == letter)
            last = std::max(last, std::atoi(name.c_str() + 1));
    }
    char out[16];
    std::snprintf(out, sizeof out, "%c%03d", letter, std::min(last + 1, 999));
    return out;
}

// The variable form: a new one (rec 0) or the one at rec. False after Esc.
bool variableForm(uint32_t rec, const std::string& group, const Format& f) {
    // Section groups have "1" in the fourth place, and their names start with the upper-cased
    // section letter. The groups "00001" and "00002" use V.
    const char letter = group.size() == 5 && group[3] == '1' ? char(std::toupper(uint8_t(group[4]))) : 'V';
    Value name, desc, type, size, dec, expr, ok = Value::str("Y");
    // A new variable starts as character, size 10, no decimals, with a blank description and
    // expression. An existing one is read from rec in the selected area, which the caller leaves
    // on cvforms.
    if (rec == 0) {
        name = Value::str(nextVariableName(group, letter));
        desc = Value::str(xb::space(20));
        type = Value::str("C");
        size = Value::num(10);
        dec = Value::num(0);
        expr = Value::str(xb::space(40));
    } else {
        xb::dbGoTo(rec);
        name = Value::str(text("FVN"));
        desc = xb::fieldGet("FVX1");
        type = xb::fieldGet("FVT");
        size = xb::fieldGet("FVS");
        dec = xb::fieldGet("FVD");
        expr = xb::fieldGet("FVX");
    }
    BOX(12, 0, 20, 79);
    xb::dispOutAt(13, 2, "Variable code: " + name.s());
    // Decimals are asked only for type N and are otherwise passed over. An accepted expression is
    // tried at once, so an error shows while editing.
    if (!runForm(6, [&](int field) {
            int r = kNotAsked;
            switch (field) {
            case 0:
                r = askField(14, "Variable desc:", "Enter variable description ", desc, "'@X'");
                break;
            case 1:
                r = askField(
                    15, "Variable type:", "Enter variable type,<C>=Character,<N>=Numeric", type, "'!'",
                    [](const Value& v) { return v.s() != "C" && v.s() != "N"; }, "Invalid entry");
                break;
            case 2:
                r = askField(16, "Variable size:", "Enter variable size,<-1> for actual trim size ", size, "'999'");
                break;
            case 3:
                if (type.s() == "N") r = askField(17, "Decimal size :", "Enter decimal size", dec, "'9'");
                break;
            case 4:
                r = askField(18, "Variable expr:", "Enter variable's expression value", expr, "'@S60'");
                if (r == 1) tryExpression(expr.s());
                break;
            default:
                r = askField(19, "If okay?   :", "Press <Y> if okay?", ok, "'!'");
                break;
            }
            return r;
        }))
        return false;
    if (ok.s() != "Y") return false;
    areas::Keep keep;
    keep.select("cvforms");
    // A new row takes the table lock and records the group, the name and the format's letter in
    // FNO0, so it belongs to this format alone; an edit locks only its own record. Decimals are
    // stored as 0 for a character variable.
    if (rec == 0) {
        FILELOCK();
        ADDREC();
        xb::fieldPut("FNO", Value::str(group));
        xb::fieldPut("FVN", name);
        xb::fieldPut("FNO0", Value::str(f.key.substr(3, 1)));
    } else {
        xb::dbGoTo(rec);
        RECLOCK();
    }
    xb::fieldPut("FVX1", desc);
    xb::fieldPut("FVT", type);
    xb::fieldPut("FVS", size);
    xb::fieldPut("FVD", type.s() == "N" ? dec : Value::num(0));
    xb::fieldPut("FVX", expr);
    xb::dbCommit();
    UN_LOCK();
    return true;
}

// --- the line form -------------------------------------------------------------------------------

// The variables of the section's group that this format may name exist (blank text, or 0 for a
// numeric one) while its lines are tried, so that a trial tells a wrong expression, not a name the
// report's own procedure would fill.
void declareSectionVariables(const std::string& group, const Format& f) {
    // Only names not yet present, whose FNO0 is "1" or this format's letter, are made. A numeric
    // one starts at 0, any other as an empty string.
    areas::Keep keep;
    if (!keep.select("cvforms")) return;
    const std::string letter = f.key.substr(3, 1);
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str(group), 0);
    for (; !xb::eof() && text("FNO") == group; xb::dbSkip()) {
        const std::string name = xb::upper(xb::alltrim(text("FVN")));
        if (name.empty() || xb::findMemvar(name) || (text("FNO0") != "1" && text("FNO0") != letter)) continue;
        xb::declarePublic(name, text("FVT") == "N" ? Value::num(0) : Value::str(""));
    }
}

// The line whose expression is being edited: its format and its section's group of variables,
// for DFORMAT1 (none while no expression is edited).
struct LineInHand {
    const Format* format = nullptr;
    std::string group;
};
LineInHand inHand;

// The expression of the line with F2 (graphic letters, on the graphic setting), F3 (pitches) and F4
// (the section's variables) bound to F2A, which names the list, and DFORMAT1 adding a name from it.
// 1 taken, 0 back.
int askExpression(Value& expr, const std::string& group, const Format& f) {
    for (;;) {
        // ZNW starts at "N", and F2, F3 and F4 call F2A during the get. Their former bindings are
        // restored whatever the answer.
        rs::ZNW.setPublic(Value::str("N"));
        const Value f2 = xb::setKey(xb::K_F2, Value::str("F2A")), f3 = xb::setKey(xb::K_F3, Value::str("F2A")),
                    f4 = xb::setKey(xb::K_F4, Value::str("F2A"));
        const int r =
            askField(9, "Expression :", "Enter expression line,<F3>=Fonts/Pitches,<F4>=Variables", expr, "'@S70'");
        xb::setKey(xb::K_F2, f2);
        xb::setKey(xb::K_F3, f3);
        xb::setKey(xb::K_F4, f4);
        // F2A sets ZNW to a, b or c and pushes Enter to end the get, so a letter here means a list
        // was asked for rather than an answer given.
        const std::string act = rs::ZNW.text();
        if (act == "a" || act == "b" || act == "c") {
            inHand = {&f, group};
            const std::string chosen = DFORMAT1();
            inHand = {};
            rs::ZNW.setPublic(Value::str("N"));
            // The list may have added variables, so they are declared again before the next trial.
            declareSectionVariables(group, f);
            // A chosen name is joined with "+": "V501" and "D502" give "V501+D502". The text is
            // cut and padded to 70, and the get is asked again.
            if (!chosen.empty()) {
                std::string t = xb::alltrim(expr.s());
                t = t.empty() ? chosen : t + "+" + chosen;
                expr = Value::str(xb::padr(xb::left(t, 70), 70));
            }
            continue;
        }
        rs::ZNW.setPublic(Value::str("N"));
        if (r == 0) return 0;
        // A blank expression is refused; a taken one is tried once before the form moves on.
        if (xb::alltrim(expr.s()).empty()) {
            BWARN(23, "Invalid expression" + rs::GM.text());
            continue;
        }
        tryExpression(expr.s());
        return 1;
    }
}

// The line form for a new line (rec 0) or the line at rec.
void lineForm(uint32_t rec, const std::string& sectionKey, const std::string& group, const std::string& caption,
              const Format& f) {
    // A new line takes the section's next sequence, row plus 1 and QR sizes of 150. A stored line
    // reads its fields, and a QR size that is not positive shows as 150. Both the QR height and
    // the running total are read from UVAR.
    LineFields lf;
    Value seq, rowPlus, expr, cond, qrW, qrH, total = Value::str(xb::space(5)), ok = Value::str("Y");
    double position = 0;
    Value offset = Value::num(0, 4);
    if (rec == 0) {
        lf.seq = nextLineSeq(sectionKey);
        seq = Value::num(lf.seq);
        rowPlus = Value::num(1);
        expr = Value::str(xb::space(70));
        cond = Value::str(xb::space(30));
        qrW = Value::num(150);
        qrH = Value::num(150);
    } else {
        xb::dbSelectArea(std::string_view("chforms"));
        xb::dbGoTo(rec);
        seq = xb::fieldGet("SEQ");
        rowPlus = xb::fieldGet("NR");
        position = xb::fieldGet("NC").n();
        expr = xb::fieldGet("ND1");
        cond = xb::fieldGet("NZERO1");
        const int w = std::atoi(text("KVALUE").c_str()), h = std::atoi(text("UVAR").c_str());
        qrW = Value::num(w > 0 ? w : 150);
        qrH = Value::num(h > 0 ? h : 150);
        total = Value::str(xb::padr(text("UVAR"), 5));
    }
    declareSectionVariables(group, f);
    const std::string code = f.key.substr(0, 3);
    const bool subDetail001 = code == "001" && caption == "Sub detail";
    // A positioned format places the line at a distance from the left edge in millimetres.
    const bool positioned = f.ptr == "A";
    // A positioned format shows a negative position as 0 mm. Otherwise -1 maps to "1" (centered),
    // -2 to "2" (from right) and anything else to "0" (from left). On the sub detail of report
    // 001, -10 maps to "0" (print partial), -8 to "2" (print full) and anything else to "1" (do
    // not print).
    if (positioned) offset = Value::num(position < 0 ? 0 : position, 4);
    std::string where = position == -1 ? "1" : position == -2 ? "2" : "0";
    if (subDetail001) where = position == -10 ? "0" : position == -8 ? "2" : "1";
    BOX(4, 0, 14, 79);
    xb::dispOutAt(5, 2, caption + " of " + f.name);
    // The QR size is asked only on report 001 when the upper-cased expression contains "H291". The
    // running total is asked only for codes that keepsRunningTotals accepts.
    auto asksQr = [&] { return code == "001" && xb::upper(expr.s()).find("H291") != std::string::npos; };
    const bool asksTotal = keepsRunningTotals(code);
    if (!runForm(8, [&](int field) {
            int r = kNotAsked;
            switch (field) {
            case 0:
                r = askField(
                    6, "Seq No     :", "Enter sequence no of row expression", seq, "'9999'",
                    [](const Value& v) { return v.n() < 0 || v.n() > kMaxSeq; }, "Invalid sequence no.");
                break;
            case 1:
                r = askField(
                    7, "Row plus   :", "Enter row nos. to increase ( 1 inch=6 rows) ", rowPlus, "'99'",
                    [](const Value& v) { return v.n() < 0; }, "Invalid row no.");
                break;
            case 2:
                // Millimetres for positioned formats, the three choices for the sub detail of
                // report 001, and left, centre or right only for kinds 0, 1, 2 or blank when the
                // line moves exactly one row. Every other case passes over the field.
                if (positioned)
                    r = askField(
                        8, "Position  :", "Enter horizontal increment from left of page in mm. (10 mm=1cm,25.4mm=1\")",
                        offset, "'999.9999'", [](const Value& v) { return v.n() < 0; }, "Invalid position");
                else if (subDetail001)
                    r = askOption(8, "Position  :", "Select print position",
                                  {"Print partial ---- above", "Do not print ---- above", "Print full ---- above"},
                                  where);
                else if ((f.ptr == "0" || f.ptr == "1" || f.ptr == "2" || f.ptr == " " || f.ptr.empty()) &&
                         int(rowPlus.n()) == 1)
                    r = askOption(8, "Position  :", "Select print position", {"From Left", "Centered", "From right"},
                                  where);
                break;
            case 3:
                r = askExpression(expr, sectionKey.empty() ? group : group, f);
                break;
            case 4:
                r = askField(10, "Condition  :", "Enter conditional expression for printing,leave blank normally", cond,
                             "'@S30'");
                if (r == 1) tryExpression(cond.s());
                break;
            case 5:
                if (asksQr()) r = askField(11, "QRCode Width:", "Enter QRCode Width in pixels", qrW, "'9999'");
                // When both apply, the running total is asked after the QR width, and its answer
                // is the field's result. A non-blank name must be one runningTotalOf knows.
                if (asksTotal)
                    r = askField(
                        11, "Running total:", "Enter variable to total into T+variable,leave blank normally", total,
                        "'@!'",
                        [](const Value& v) { return !xb::alltrim(v.s()).empty() && runningTotalOf(v.s()).empty(); },
                        "Invalid variable name");
                break;
            case 6:
                if (asksQr()) r = askField(12, "QRCode Height:", "Enter QRCode Height in pixels", qrH, "'9999'");
                break;
            default:
                r = askField(13, "Confirm entries", "Confirm entries", ok, "'!'");
                break;
            }
            return r;
        }))
        return;
    if (ok.s() != "Y") return;
    lf.seq = int(seq.n());
    lf.rowPlus = int(rowPlus.n());
    lf.position = position;
    // Choices turn back into stored codes. On the sub detail, "0" stores -10, "2" stores -8 and
    // "1" stores 0. For other kinds with row plus 1, "1" stores -1, "2" stores -2 and "0" stores
    // 0. With any other row plus, the stored position is kept.
    if (positioned)
        lf.position = offset.n();
    else if (subDetail001)
        lf.position = where == "0" ? -10 : where == "2" ? -8 : 0;
    else if ((f.ptr != "A") && lf.rowPlus == 1)
        lf.position = where == "1" ? -1 : where == "2" ? -2 : 0;
    lf.expression = expr.s();
    lf.condition = cond.s();
    if (asksQr()) {
        char w[8], h[8];
        // QR sizes are stored as four digits held within 0 to 9999, so 150 becomes "0150".
        std::snprintf(w, sizeof w, "%04d", std::clamp(int(qrW.n()), 0, 9999));
        std::snprintf(h, sizeof h, "%04d", std::clamp(int(qrH.n()), 0, 9999));
        lf.qrWidth = w;
        lf.qrHeight = h;
    }
    if (asksTotal) {
        lf.keepsTotal = true;
        lf.runningTotal = xb::upper(xb::alltrim(total.s()));
    }
    Row extra;
    if (code == "001") {
        // A line of the bill format keeps the line selector of the detail variables it names.
        const std::string upper = xb::upper(expr.s());
        areas::Keep keep;
        keep.select("cvforms");
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(group), 0);
        // Matching is by substring on the upper-cased expression, and only the first D variable
        // with a non-blank FVX2 is carried.
        for (; !xb::eof() && text("FNO") == group; xb::dbSkip()) {
            const std::string name = xb::upper(xb::alltrim(text("FVN")));
            if (!name.empty() && name[0] == 'D' && upper.find(name) != std::string::npos &&
                !xb::alltrim(text("FVX2")).empty()) {
                extra.emplace_back("FVX2", xb::fieldGet("FVX2"));
                break;
            }
        }
    }
    writeLine(rec, sectionKey, lf, extra);
}

// The lines of one section until Esc.
void sectionLines(const Format& f, const std::string& caption, const std::string& letter) {
    // Lines are keyed by the format key plus the section letter. The section's variables are keyed
    // by report code, "1" and the letter, so formats of one report share a group and FNO0 tells
    // them apart.
    const std::string sectionKey = f.key + letter;
    const std::string group = f.key.substr(0, 3) + "1" + letter;
    for (;;) {
        xb::dbSelectArea(std::string_view("chforms"));
        xb::dbSetOrder(1);
        // With no lines for the key, the pointer goes past the last record, so the browse opens
        // empty instead of on another section.
        if (!xb::dbSeek(Value::str(sectionKey), 0)) xb::dbGoBottom(), xb::dbSkip();
        ViewCall c;
        c.fl = "\xF2";
        c.mes1 = "Select " + caption + " description for change,<Dels>=To remove";
        c.mes2 = "Add print line";
        c.v2 = sectionKey;
        c.co = "NN";
        ADDKEYS(std::vector<int>{xb::K_DEL});
        VIEW(c);
        xb::dbSelectArea(std::string_view("chforms"));
        // Browse result: "E" ends and "N" adds a line. "O" with Del removes the line after a Y.
        // Anything else on a record opens that line's form.
        if (c.prg == "E") return;
        if (c.prg == "N") {
            lineForm(0, sectionKey, group, caption, f);
            continue;
        }
        if (xb::eof()) continue;
        const uint32_t rec = xb::recNo();
        if (c.prg == "O") {
            if (int(rs::PROCKEY.number()) == xb::K_DEL && confirmed("Press <Y> to remove print line")) removeLine(rec);
            continue;
        }
        lineForm(rec, sectionKey, group, caption, f);
    }
}

}  // namespace

void editSections(const Format& f) {
    if (!f.key.empty() && systemFormatLetter(f.key.back())) {
        BWARN(23, std::string(kSystemFormat) + rs::GM.text());
        return;
    }
    int choice = 1;
    for (;;) {
        Value prompts = Value::array();
        // Each prompt is "row|column|caption|help" on row 4, with each caption one column past the
        // end of the last: Header at 1, Footer at 8, Detail line at 15, Sub detail at 27.
        int col = 1;
        for (const Section& s : kSections) {
            prompts.a().items.push_back(
                Value::str("4|" + std::to_string(col) + "|" + s.caption + "|" + "Select section of format"));
            col += int(std::string(s.caption).size()) + 1;
        }
        xb::clearArea(4, 0, 22, xb::kCols - 1);
        // choice is kept so the menu reopens on the section last edited; a result of 0 or less
        // leaves.
        choice = MENUCH(prompts, choice, false);
        if (choice <= 0) return;
        const Section& s = kSections[choice - 1];
        sectionLines(f, s.caption, sectionLetter(f, s.field));
    }
}

std::string variableList(const std::string& group, const Format& f) {
    const std::string letter = f.key.substr(3, 1);
    areas::Keep keep;
    keep.keepAlias("cvforms");
    const std::string savedScreen = xb::saveScreen();
    std::string chosen;
    for (;;) {
        xb::dbSelectArea(std::string_view("cvforms"));
        xb::dbSetOrder(1);
        // Only variables of letter "1" or this format's letter are listed. The filter is cleared
        // right after each browse, so the forms and removal see the whole table.
        xb::dbSetFilter("FNO0=='1' .or. FNO0=='" + letter + "'");
        if (!xb::dbSeek(Value::str(group), 0)) xb::dbGoBottom(), xb::dbSkip();
        ViewCall c;
        c.fl = "\xF3";
        c.mes1 = group == "00001" ? "Graphic letters" : group == "00002" ? "Character pitches" : "Variables";
        c.mes2 = "Add entry";
        c.v2 = group;
        c.co = "FNO";
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F5});
        VIEW(c);
        xb::dbSelectArea(std::string_view("cvforms"));
        xb::dbClearFilter();
        if (c.prg == "E") break;
        if (c.prg == "N") {
            variableForm(0, group, f);
            continue;
        }
        if (xb::eof()) continue;
        const uint32_t rec = xb::recNo();
        // F5 edits, and Del removes a variable of this format only after a Y. "N" adds a variable,
        // and Enter on a row returns its trimmed name.
        if (c.prg == "O") {
            const int key = int(rs::PROCKEY.number());
            if (key == xb::K_F5) {
                variableForm(rec, group, f);
            } else if (key == xb::K_DEL) {
                // A variable of letter "1" serves every format of the report: it stays.
                if (text("FNO0") == "1")
                    BWARN(23, "Variable common to all formats,can't be removed" + rs::GM.text());
                else if (confirmed("Press <Y> to remove ,It is a very serious step,may cause errors in old formats"))
                    deleteVariable(rec);
            }
            continue;
        }
        chosen = xb::alltrim(text("FVN"));
        break;
    }
    // The whole screen saved on entry is put back, whatever the list left on it.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, savedScreen);
    return chosen;
}

void F2A() {
    const int key = xb::lastKey();
    // F2 gives "a", F3 gives "b" and any other key gives "c". The pushed Enter ends the running
    // get so that askExpression reads ZNW.
    rs::ZNW.set(Value::str(key == xb::K_F2 ? "a" : key == xb::K_F3 ? "b" : "c"));
    xb::keyboard("\r");
}

std::string DFORMAT1() {
    // "a" opens group "00001", "b" opens "00002", and anything else opens the section group of the
    // line in hand.
    if (!inHand.format) return {};
    const std::string kind = rs::ZNW.text();
    return variableList(kind == "a" ? "00001" : kind == "b" ? "00002" : inHand.group, *inHand.format);
}

}  // namespace kx::designer
