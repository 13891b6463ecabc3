// The section printer.
#include "print/section.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "core/folders.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/pdf.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

// One stored row of a section.
struct Row {
    // Sort key read from SEQ; rowsOf orders a section's rows by it numerically.
    double seq = 0;
    // Lines down from the line before; 0 joins this row to the line started by the row before it.
    int nr = 0;
    // Column code: -1 centres the line, -2 right-aligns it, and -10 in a detail block adds a dash
    // line above it. In positioned output it is written to COL as it stands.
    double nc = 0;
    // nd1 is the expression printed and nzero1 its condition. fill is NSIZE copies of CHAR's first
    // character, e.g. "-" and 5 give "-----". fvx2 is matched against MFVX2 in detail blocks.
    std::string nd1, nzero1, fill, fvx2;
    std::string pfn, pfst;  // positioned output: font code and style
    int pfs = 0;            // and size
    // chforms record number, which PHEAD00's group filter compares against.
    uint32_t rec = 0;
    std::string total, totalOf;  // final accounts: the running total "T" + name and the name added
};

// One variable of a section as cached.
struct VarDef {
    // An empty expr makes PHEAD000 take the variable's current value, or "" when there is none.
    std::string name, expr;
    // False only when FVT is "N"; a text value is still formatted as text.
    bool character = true;
    // A size above 0 pads to that width, below 0 trims, and 0 gives empty text for a character
    // variable.
    int size = 0, dec = 0;
};

struct Pitch {
    // Columns per unit of MFWD for each printer type; 10 stays when the stored value is not
    // positive.
    double dotMatrix = 10, laser = 10;
};

// What was read for one format: its sections' rows and variables, and the pitch variables.
std::map<std::string, std::vector<Row>> gRows;
// The caches are filled lazily, keyed by section key, and kept until forgetSections clears them.
std::map<std::string, std::vector<VarDef>> gVars;
std::map<std::string, Pitch> gPitches;
// Tells "not read yet" apart from "read and found none", so an empty cvftemp is not scanned again.
bool gPitchesRead = false;
// PHEAD000 falls back to this section when it is called without an argument.
std::string gCurrent;  // the section printing now

// A field that is not text gives "".
std::string fieldTextSection(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}
double fieldNum(const char* name) { return xb::fieldGet(name).n(); }

// The rows of the section in numeric SEQ order (the stored key overflows at SEQ 9000).
const std::vector<Row>& rowsOf(const std::string& key) {
    // A cache hit returns the vector stored in the map; references into a std::map stay valid when
    // later keys are inserted.
    auto it = gRows.find(key);
    if (it != gRows.end()) return it->second;
    std::vector<Row> rows;
    // Only report codes 021, 022 and 023 read UVAR into running totals.
    const bool totals = keepsRunningTotals(key.substr(0, std::min<size_t>(3, key.size())));
    areas::Keep keep;
    if (keep.select("chforms")) {
        xb::dbSetOrder(1);
        // Order 1 groups rows by NN, so the walk stops at the first row of another section.
        xb::dbSeek(xb::Value::str(key), 0);
        for (; !xb::eof() && fieldTextSection("NN") == key; xb::dbSkip()) {
            Row r;
            r.seq = fieldNum("SEQ");
            r.nr = int(fieldNum("NR"));
            r.nc = fieldNum("NC");
            r.nd1 = xb::alltrim(fieldTextSection("ND1"));
            r.nzero1 = xb::alltrim(fieldTextSection("NZERO1"));
            const long n = long(fieldNum("NSIZE"));
            // textFits bounds NSIZE before replicate builds the fill.
            if (n > 0 && xb::textFits(double(n))) r.fill = xb::replicate(xb::left(fieldTextSection("CHAR"), 1), n);
            r.fvx2 = xb::alltrim(fieldTextSection("FVX2"));
            r.pfn = xb::alltrim(fieldTextSection("PFN"));
            r.pfst = xb::alltrim(fieldTextSection("PFST"));
            r.pfs = int(fieldNum("PFS"));
            r.rec = xb::recNo();
            if (totals) {
                // UVAR "amt" gives total "TAMT", and totalOf "AMT" is the name whose value is
                // added.
                r.total = runningTotalOf(fieldTextSection("UVAR"));
                if (!r.total.empty()) r.totalOf = r.total.substr(1);
            }
            rows.push_back(std::move(r));
        }
    }
    // A stable sort keeps rows with equal SEQ in table order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.seq < b.seq; });
    return gRows.emplace(key, std::move(rows)).first->second;
}

VarDef readVar() {
    VarDef v;
    v.name = xb::alltrim(fieldTextSection("FVN"));
    v.expr = xb::alltrim(fieldTextSection("FVX"));
    v.character = xb::upper(fieldTextSection("FVT")) != "N";
    v.size = int(fieldNum("FVS"));
    v.dec = int(fieldNum("FVD"));
    return v;
}

// The variables of the section: those of the format letter, then those of all formats ("1").
const std::vector<VarDef>& varsOf(const std::string& key) {
    // Variables are cached per section key, like the rows.
    auto it = gVars.find(key);
    if (it != gVars.end()) return it->second;
    std::vector<VarDef> own, all;
    areas::Keep keep;
    if (key.size() == 5 && keep.select("cvftemp")) {
        // Key "021FD" searches group "0211D": report code, then "1", then the section letter.
        const std::string group = key.substr(0, 3) + "1" + key.substr(4, 1);
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(group), 0);
        for (; !xb::eof() && fieldTextSection("FNO") == group; xb::dbSkip()) {
            const std::string f0 = fieldTextSection("FNO0");
            // FNO0 equal to the format letter marks the format's own variable; "1" marks one
            // shared by all formats.
            if (f0 == key.substr(3, 1))
                own.push_back(readVar());
            else if (f0 == "1")
                all.push_back(readVar());
        }
    }
    // A shared variable is added only when the format has none of that name, so the format's own
    // definition wins.
    for (VarDef& v : all)
        if (std::none_of(own.begin(), own.end(), [&](const VarDef& o) { return o.name == v.name; }))
            own.push_back(std::move(v));
    return gVars.emplace(key, std::move(own)).first->second;
}

// The pitch variables are read once from the cvftemp rows with FNO "00002": FVX2 is the dot-matrix
// pitch and FVX3 the laser pitch.
const std::map<std::string, Pitch>& pitches() {
    if (gPitchesRead) return gPitches;
    gPitchesRead = true;
    areas::Keep keep;
    if (keep.select("cvftemp")) {
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str("00002"), 0);
        for (; !xb::eof() && fieldTextSection("FNO") == "00002"; xb::dbSkip()) {
            Pitch p;
            const double dm = std::atof(fieldTextSection("FVX2").c_str()),
                         la = std::atof(fieldTextSection("FVX3").c_str());
            if (dm > 0) p.dotMatrix = dm;
            if (la > 0) p.laser = la;
            // Keys are trimmed and upper-cased, matching the names linePitch looks up.
            gPitches[xb::upper(xb::alltrim(fieldTextSection("FVN")))] = p;
        }
    }
    return gPitches;
}

// True for the text of a number: blanks, digits, one sign and a decimal point.
bool isNumberText(const std::string& t) {
    // Only digits, '.' and '-' may appear after trimming, and at least one digit is required, so
    // "-" alone fails.
    const std::string a = xb::alltrim(t);
    return !a.empty() && a.find_first_not_of("0123456789.-") == std::string::npos &&
           a.find_first_of("0123456789") != std::string::npos;
}

void setVar(const std::string& name, xb::Value v) { xb::setPublic(name, std::move(v)); }

// The text a stored line gives: text as it is, numbers and dates as STR and DTOC would.
std::string asText(const xb::Value& v) {
    // Logicals and any other type give "".
    if (v.isStr()) return v.s();
    if (v.isNum() || v.isDate()) return xb::padText(v);
    return {};
}

// Rewrites the amount-in-words marker: "X060+B109" (or "X060+LEFT(B109, ...") becomes the words of
// B109's value as a text literal.
std::string rewriteWords(std::string text) {
    // Each pass erases one "X060+", so the loop ends even when the name after it is not rewritten.
    // The upper-cased copy is rebuilt because text changes on each pass.
    for (size_t at; (at = xb::upper(text).find("X060+")) != std::string::npos;) {
        size_t name = at + 5;
        const std::string up = xb::upper(text);
        // A LEFT(, RIGHT( or SUBS( after the marker is stepped over and kept, so
        // "X060+LEFT(B109,20)" rewrites only B109.
        for (const char* fn : {"LEFT(", "RIGHT(", "SUBS("})
            if (up.compare(name, std::char_traits<char>::length(fn), fn) == 0)
                name += std::char_traits<char>::length(fn);
        text.erase(at, 5);
        // The marker was erased before the name, so the name's position moves back by its five
        // characters.
        name -= 5;
        // The name must be four characters starting with C, B, L, R or S; otherwise the marker is
        // dropped and the text is left as it is.
        if (name + 4 > text.size() ||
            std::string("CBLRS").find(char(std::toupper(static_cast<unsigned char>(text[name])))) == std::string::npos)
            continue;
        const xb::Value* v = xb::findMemvar(text.substr(name, 4));
        std::string words;
        if (v && v->isNum()) WORD0(words, v->n());
        // A variable the printer filled holds the amount as text.
        if (v && v->isStr() && !xb::alltrim(v->s()).empty()) WORD0(words, std::atof(xb::alltrim(v->s()).c_str()));
        // With B109 missing or blank, words stays empty and "[]" is put in its place.
        text.replace(name, 4, "[" + words + "]");
    }
    return text;
}

// PRNTYPE "0" selects the dot-matrix pitch; any other value selects the laser pitch.
bool isPrinterType0() { return rs::PRNTYPE.text() == "0"; }

// The pitch a line's expression starts with ("X" and three characters naming a pitch variable):
// its control string and width in columns; false when the line starts with none.
bool linePitch(const Row& first, const std::string& text, std::string& control, double& width) {
    // The pitch is named by the first row's nd1, e.g. "X123"; a row shorter than four characters
    // has none.
    if (first.nd1.size() < 4 || std::toupper(static_cast<unsigned char>(first.nd1[0])) != 'X') return false;
    const std::string name = xb::upper(first.nd1.substr(0, 4));
    const auto& p = pitches();
    const auto it = p.find(name);
    if (it == p.end()) return false;
    // The control string is the variable's value, kept only when the line's text really starts
    // with it.
    const xb::Value* v = xb::findMemvar(name);
    control = v && v->isStr() ? v->s() : std::string();
    if (text.compare(0, control.size(), control) != 0) control.clear();
    // For example, a pitch of 12 and an MFWD of 8 give 96 columns.
    width = (isPrinterType0() ? it->second.dotMatrix : it->second.laser) * prs::MFWD.number();
    return true;
}

// A line that shows an image keeps the lines the image takes blank under it.
void writeLine(const std::string& text) {
    std::string line;
    // HM99 is prepended only when the header asked for a margin (LMARGIN).
    if (prs::LMARGIN.isTrue()) line += asText(prs::HM99.value());
    if (prs::LDSTRIKE.isTrue()) line += "\x1bG";
    line += text;
    // The column is reset to 0 on the current row before qout writes the line.
    xb::setPrc(xb::prow(), 0);
    xb::qout(line);
    // An image line taking n lines is followed by n-1 blank lines.
    for (int n = printImageLines(line, printPageLength()); n > 1; --n) xb::qout("");
}

// Centred (or, in a detail block, right-aligned) in the page width or the width of the line's pitch.
std::string placed(const Row& first, const std::string& text, bool right) {
    std::string control;
    // Without a pitch the width is MFWD times 10, e.g. 8 gives 80.
    double width = prs::MFWD.number() * 10;
    const bool pitched = linePitch(first, text, control, width);
    const std::string rest = xb::alltrim(std::string_view(text).substr(control.size()));
    if (!pitched) {
        const long w = long(width);
        // Unpitched centring leads with (width - length)/2 spaces: 20 characters in 80 columns get
        // 30.
        return right ? xb::padl(rest, std::max<long>(w, long(rest.size())))
                     : xb::space(std::max<long>(0, (w - long(rest.size())) / 2)) + rest;
    }
    const long full = long(control.size() + rest.size());
    if (right) return control + xb::space(std::max<long>(0, long(width) - long(rest.size()))) + rest;
    // This equals (width + control + 1 - rest)/2: width 96, a 2-character control and 20
    // characters of text give 39 spaces after the control.
    const long lead = std::max<long>(0, (long(width) + 2 * long(control.size()) + 1 - full) / 2);
    return control + xb::space(lead) + rest;
}

const xb::Var PG_WIN{"PG_WIN"}, LN_WIN{"LN_WIN"};

// Positioned output: the line becomes a row of the work table printwin (nothing is printed).
void positioned(const Row& first, const std::string& text, char letter) {
    if (!PG_WIN.exists()) PG_WIN.setPublic(xb::Value::num(1));
    if (!LN_WIN.exists()) LN_WIN.setPublic(xb::Value::num(0));
    double line = LN_WIN.number() + first.nr;
    // A line past MFBR (when MFBR is set) starts the next page at row nr. With LN_WIN 60, nr 2 and
    // MFBR 60, the page goes up by one and the line becomes 2.
    if (line > prs::MFBR.number() && prs::MFBR.number() > 0) {
        PG_WIN.set(xb::Value::num(PG_WIN.number() + 1));
        line = first.nr;
    }
    LN_WIN.set(xb::Value::num(line));
    areas::Keep keep;
    std::string font;
    // The font name comes from the table "area" by PFN; a code that is not found leaves it empty.
    if (!first.pfn.empty() && keep.select("area")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(first.pfn), 0)) font = xb::alltrim(fieldTextSection("ANE"));
    }
    // When printwin cannot be opened, the line is dropped without a row.
    if (xb::areaOf("printwin") == 0 && !openTable(0, folders::ydi() + "\\printwin", "printwin", {}, false)) return;
    keep.select("printwin");
    const int size = first.pfs > 0 ? first.pfs : 8;
    const std::string t = xb::left(text, 250);
    xb::dbAppend();
    xb::fieldPut("FONT", xb::Value::str(font));
    xb::fieldPut("FSIZE", xb::Value::num(size));
    xb::fieldPut("FSTYLE", xb::Value::str(first.pfst.empty() ? std::string("YNNNN") : first.pfst));
    xb::fieldPut("PAGE", xb::Value::num(PG_WIN.number()));
    xb::fieldPut("TEXT", xb::Value::str(t));
    xb::fieldPut("TLEN", xb::Value::num(double(t.size())));
    xb::fieldPut("LINE", xb::Value::num(line));
    xb::fieldPut("COL", xb::Value::num(first.nc, 4));
    // Width scales with length and size: 10 characters at size 8 give 25.4.
    xb::fieldPut("WIDTH", xb::Value::num(double(t.size()) * 2.54 * size / 8, 2));
    xb::fieldPut("NR", xb::Value::num(first.nr));
    xb::fieldPut("SECTION", xb::Value::str(std::string(1, letter)));
}

// For these report codes the D section prints as ordinary lines instead of a selector-matched,
// right-aligned detail block.
const char* const kRegisterCodes[] = {"011", "012", "018", "013", "014", "065", "056", "058", "066", "025",
                                      "027", "068", "059", "031", "016", "020", "019", "028", "029", "032"};

// Declared ahead because padFooter prints detail sections through it.
void printSection(const std::string& key, const std::string& mode);

// A line that keeps a running total adds the value of the variable it names (a number, or the
// amount a text shows, its commas left out) into the total as it prints: a variable of the report,
// else a field of the selected table; a name that is neither adds nothing.
void addRunningTotal(const Row& r) {
    if (r.total.empty()) return;
    xb::Value v;
    if (const xb::Value* m = xb::findMemvar(r.totalOf))
        v = *m;
    else if (xb::fieldPos(r.totalOf) != 0)
        v = xb::fieldGet(r.totalOf);
    double add = 0;
    if (v.isNum()) {
        add = v.n();
    } else if (v.isStr()) {
        std::string t = v.s();
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        add = xb::valText(t).n();
    }
    const xb::Var total{r.total};
    const double before = total.exists() && total.get().isNum() ? total.number() : 0.0;
    // The total is stored with 2 decimals; a text "1,250.50" adds 1250.5, and a total that is
    // missing or not a number starts from 0.
    total.setPublic(xb::Value::num(before + add, 2));
}

// A fixed footer starts at the page-break row: blank lines, or in mode "Y" detail sections.
void padFooter(const std::string& mode) {
    const double br = prs::MFBR.number();
    // An MFBR of 72 or more means no fixed footer, so nothing is padded.
    if (br >= 72) return;
    while (xb::prow() < br) {
        const int before = xb::prow();
        if (mode == "Y" && !prs::HDR3.text().empty()) printSection(prs::HDR3.text(), "");
        // A blank line is written whenever the detail section printed nothing, so prow always
        // advances and the loop ends.
        if (xb::prow() == before) writeLine("");
    }
}

void printSection(const std::string& key, const std::string& mode) {
    // Keys are report code, format letter and section letter, e.g. "021FB"; shorter keys print
    // nothing.
    if (key.size() < 5) return;
    gCurrent = key;
    const char letter = key[4];
    // Only a footer (B) with W_FIX "0", outside positioned output, is pushed down to the
    // page-break row.
    if (letter == 'B' && prs::W_FIX.text() == "0" && rs::W_PTR.text() != "A") padFooter(mode);
    // The section's variables are set before its rows are evaluated, because the rows' expressions
    // read them.
    PHEAD000(key);
    const std::string code = key.substr(0, 3);
    const bool detailBlock = letter == 'D' && std::none_of(std::begin(kRegisterCodes), std::end(kRegisterCodes),
                                                           [&](const char* c) { return code == c; });
    const bool words = letter == 'B' || letter == 'C';
    // In a detail block, only lines whose FVX2 equals this trimmed selector print.
    const std::string selector = xb::alltrim(asText(prs::MFVX2.value()));
    const std::vector<Row>& rows = rowsOf(key);  // stays: the map keeps its entries while printing
    bool printed = false;
    for (size_t i = 0; i < rows.size();) {
        const Row& first = rows[i];
        size_t end = i + 1;
        while (end < rows.size() && rows[end].nr == 0) ++end;
        bool use = true;
        if (detailBlock)
            use = xb::alltrim(first.fvx2) == selector;
        else if (!first.nzero1.empty())
            use = xb::compile(first.nzero1).test();
        if (!use) {
            // P_COND is raised while the skipped lines come before any printed one.
            if (!printed && !detailBlock) prs::P_COND.set(xb::Value::logic(true));
            i = end;
            continue;
        }
        std::string text;
        for (size_t k = i; k < end; ++k) {
            const Row& r = rows[k];
            // Outside a detail block each continuation row has its own condition, and a failing
            // row is left out of the line.
            if (k > i && !detailBlock && !r.nzero1.empty() && !xb::compile(r.nzero1).test()) continue;
            if (!r.nd1.empty()) text += asText(xb::compile(words ? rewriteWords(r.nd1) : r.nd1).eval());
            text += r.fill;
            addRunningTotal(r);
        }
        // W_PTR "A" sends the line to printwin instead of the printer.
        if (rs::W_PTR.text() == "A") {
            positioned(first, text, letter);
        } else if (detailBlock) {
            // NR 3 writes two blank lines, then the line.
            for (int n = 1; n < first.nr; ++n) writeLine("");
            const std::string line = placed(first, text, true);
            if (first.nc == -10) {
                std::string control;
                double width = 0;
                linePitch(first, text, control, width);
                // The dashes are as long as the trimmed text after the pitch control.
                const std::string dashes(xb::alltrim(std::string_view(text).substr(control.size())).size(), '-');
                writeLine(placed(first, control + dashes, true));
            }
            writeLine(line);
        } else {
            for (int n = 1; n < first.nr; ++n) writeLine("");
            writeLine(first.nc == -1 ? placed(first, text, false) : first.nc == -2 ? placed(first, text, true) : text);
        }
        printed = true;
        // P_COND is lowered again by each line that prints.
        prs::P_COND.set(xb::Value::logic(false));
        i = end;
        // Mode "S" prints only the first line whose condition holds.
        if (mode == "S") break;
    }
    // H_FIX records the row where the header ended.
    if (letter == 'H') prs::H_FIX.set(xb::Value::num(xb::prow()));
}

}  // namespace

void declarePrintRunState() {
    // Only variables that do not exist are created, so values already set are kept.
    for (const xb::Var* v : {&prs::HDR1, &prs::HDR2, &prs::HDR3, &prs::HDR4, &prs::HDR5, &prs::HDR6, &prs::W_FIX,
                             &prs::MFVX2, &prs::H028, &prs::H027})
        if (!v->exists()) v->setPublic(xb::Value::str(""));
    for (const xb::Var* v : {&prs::MFWD, &prs::MFBR, &prs::PG, &prs::H_FIX, &prs::H003})
        if (!v->exists()) v->setPublic(xb::Value::num(0));
    for (const xb::Var* v : {&prs::P_COND, &prs::LMARGIN, &prs::LDSTRIKE})
        if (!v->exists()) v->setPublic(xb::Value::logic(false));
}

void forgetSections() {
    // Rows, variables and pitches stay cached until this is called, so a format's changes show
    // only after it.
    gRows.clear();
    gVars.clear();
    gPitches.clear();
    gPitchesRead = false;
}

void PHEAD000(const std::string& sectionKey) {
    for (const VarDef& v : varsOf(sectionKey)) {
        // Without an expression, the variable keeps its current value, or "" when it is not
        // defined.
        xb::Value val = v.expr.empty() ? (xb::findMemvar(v.name) ? *xb::findMemvar(v.name) : xb::Value::str(""))
                                       : xb::compile(v.expr).eval();
        std::string out;
        const bool asChar = v.character || val.isStr();
        if (asChar) {
            const std::string t = val.isStr() ? val.s() : xb::padText(val);
            out = v.size < 0 ? xb::alltrim(t) : v.size > 0 ? xb::padr(t, v.size) : std::string();
            // An amount the printing procedure made wider than the print size is never cut.
            if (v.expr.empty() && v.size > 0 && t.size() > size_t(v.size) && isNumberText(t)) out = t;
        } else if (v.size > 0) {
            // Zero prints as blanks; 12.5 with size 8 and dec 2 gives "   12.50".
            out = val.n() == 0 ? xb::space(v.size) : xb::strNum(val.n(), v.size, v.dec);
        } else if (v.size < 0) {
            // A negative size formats in 20 columns, then trims.
            out = xb::alltrim(xb::strNum(val.n(), 20, v.dec));
        }
        setVar(v.name, xb::Value::str(out));
    }
}

int printPageLength() {
    const xb::Var MFLN{"MFLN"};
    const double n = MFLN.exists() && MFLN.get().isNum() ? MFLN.number() : 0;
    // An MFLN that is missing, not a number or not positive gives 72.
    return n > 0 ? int(n) : 72;
}

int sectionLines(const std::string& sectionKey) {
    // A row with NR 0 goes on the line before it; a line is NR lines down from the one before.
    int lines = 0;
    const std::vector<Row>& rows = rowsOf(sectionKey);
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].nr != 0) lines += std::max(1, rows[i].nr);
    return lines;
}

std::string runningTotalOf(const std::string& uvar) {
    const std::string name = xb::upper(xb::alltrim(uvar));
    // Only letters, digits and '_' qualify: "amt" gives "TAMT", while "A+B" or blank give "".
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    return plain ? "T" + name : std::string();
}

bool keepsRunningTotals(const std::string& reportCode) {
    return reportCode == "021" || reportCode == "022" || reportCode == "023";
}

void PHEAD0(const std::string& sectionKey, double& row, const std::string& mode) {
    declarePrintRunState();
    // The mode is upper-cased, so "s" and "y" work like "S" and "Y".
    printSection(sectionKey, xb::upper(mode));
    row = xb::prow();
}

void PHEAD00(const std::string& sectionKey, double& row, const std::string& bodyProc, const std::string& alias,
             const std::vector<uint32_t>* group) {
    declarePrintRunState();
    const xb::Var NEXTP{"NEXTP"}, MFCOL{"MFCOL"}, PGSKIP{"PGSKIP"};
    // MFCOL records print side by side on one line; without MFCOL there is one.
    const int across = MFCOL.exists() ? std::max(1, int(MFCOL.number())) : 1;
    // PGSKIP sets the records stepped between forms; values below 1 step by 1.
    const int step = PGSKIP.exists() && PGSKIP.number() >= 1 ? int(PGSKIP.number()) : 1;
    const bool words = sectionKey.size() == 5 && (sectionKey[4] == 'B' || sectionKey[4] == 'C');
    areas::Keep keep;
    keep.keepAlias("chforms");
    bool more = false;
    if (keep.select(alias)) {
        std::string text;
        for (int n = 0; n < across && !xb::eof(); ++n) {
            // The body procedure runs once per record, before that record's variables are set.
            if (!bodyProc.empty()) xb::callProc(bodyProc);
            gCurrent = sectionKey;
            PHEAD000(sectionKey);
            for (const Row& r : rowsOf(sectionKey)) {
                // With a group, only rows whose chforms record is listed print.
                if (group && std::find(group->begin(), group->end(), r.rec) == group->end()) continue;
                if (!r.nzero1.empty() && !xb::compile(r.nzero1).test()) continue;
                if (!r.nd1.empty()) text += asText(xb::compile(words ? rewriteWords(r.nd1) : r.nd1).eval());
                text += r.fill;
            }
            // The alias is selected again, so the skip moves its table whatever the body or the
            // expressions selected.
            xb::dbSelectArea(alias);
            xb::dbSkip(step);
        }
        // NEXTP tells the caller whether records remain after this line; it is false when the
        // alias cannot be selected.
        more = !xb::eof();
        writeLine(text);  // the table goes back to its first record when keep ends
    }
    NEXTP.setPublic(xb::Value::logic(more));
    row = xb::prow();
}

void PHEAD0A(const std::string& sectionKey) {
    areas::Keep keep;
    if (sectionKey.size() >= 3 && keep.select("cvftemp")) {
        const std::string code = sectionKey.substr(0, 3);
        // Character variables of the report code are blanked, whatever their format letter.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (fieldTextSection("FNO").compare(0, 3, code) == 0 && xb::upper(fieldTextSection("FVT")) == "C")
                setVar(xb::alltrim(fieldTextSection("FVN")), xb::Value::str(""));
    }
    setVar("LC181", xb::Value::num(0));
    setVar("LC302", xb::Value::num(15));
    setVar("C011", xb::Value::str(" "));
}

void PGBRK() {
    declarePrintRunState();
    // Nothing happens without a page break (MFBR 72 or more) or while the row has not passed it.
    if (prs::MFBR.number() >= 72 || xb::prow() <= prs::MFBR.number()) return;
    areas::Keep keep;
    keep.keepAlias("chforms");
    printSection(prs::HDR5.text(), "");
    xb::eject();
    prs::PG.set(xb::Value::num(prs::PG.number() + 1));
    // H028 is "Y" only while the header of the new page prints; H003 holds the new page number.
    prs::H028.set(xb::Value::str("Y"));
    prs::H003.set(xb::Value::num(prs::PG.number()));
    printSection(prs::HDR1.text(), "");
    prs::H028.set(xb::Value::str("N"));
    prs::H027.set(xb::Value::str("N"));
}

namespace {

xb::Value pPHEAD0(xb::Args& a) {
    double row = a.num(1);
    PHEAD0(a.text(0), row, a.text(2));
    // The row is written back to the caller's argument passed by reference.
    a[1] = xb::Value::num(row);
    return xb::Value();
}

// PHEAD00(section, @row, body, alias [, group]): the group is an array of chforms record numbers.
xb::Value pPHEAD00(xb::Args& a) {
    double row = a.num(1);
    std::vector<uint32_t> group;
    // Only an array fifth argument filters; numbers in it are taken as record numbers and other
    // values are ignored.
    const bool grouped = a.has(4) && a[4].isArray();
    if (grouped)
        for (const xb::Value& v : a[4].a().items)
            if (v.isNum()) group.push_back(uint32_t(v.n()));
    PHEAD00(a.text(0), row, xb::alltrim(a.text(2)), xb::alltrim(a.text(3)), grouped ? &group : nullptr);
    a[1] = xb::Value::num(row);
    return xb::Value();
}

xb::Value pPHEAD000(xb::Args& a) {
    // Without an argument, the section printSection or PHEAD00 last started is used.
    PHEAD000(a.has(0) ? a.text(0) : gCurrent);
    return xb::Value();
}

// PGBRK is the only entry here without PROC_NOT_FROM_TEXT.
const xb::ProcDef kSectionProcDefs[] = {
    {"PHEAD0", pPHEAD0, xb::PROC_NOT_FROM_TEXT},
    {"PHEAD00", pPHEAD00, xb::PROC_NOT_FROM_TEXT},
    {"PHEAD000", pPHEAD000, xb::PROC_NOT_FROM_TEXT},
    {"PHEAD0A", xb::adapt<PHEAD0A>, xb::PROC_NOT_FROM_TEXT},
    {"PGBRK", xb::adapt<PGBRK>},
};

}  // namespace

const xb::ProcTable kSectionProcs = kSectionProcDefs;

}  // namespace kx
