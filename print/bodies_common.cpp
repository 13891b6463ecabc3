// What the report bodies share: the names a format's sections use, the page frame and the text
// forms of the variables.
#include <set>
#include <stdexcept>

#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "print/billvars.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

// Collects the upper-cased ND1 and NZERO1 text of every chforms row whose NN starts with the
// format key, each followed by a newline, into all. It also adds that text to header, detail,
// sub-detail or footer when NN equals that section's key. A key shorter than four characters, or
// chforms not opening, gives empty names.
FormatNames scanFormatNames(const std::string& formatKey, const std::string& headerKey, const std::string& detailKey,
                            const std::string& subKey, const std::string& footerKey) {
    FormatNames n;
    areas::Keep keep;
    if (formatKey.size() < 4 || !keep.select("chforms")) return n;
    keep.keep(xb::currentArea());
    SETORDER("NN");
    xb::dbSeek(xb::Value::str(formatKey), 1);
    for (; !xb::eof() && xb::left(ftext("NN"), 4) == formatKey; xb::dbSkip()) {
        const std::string nn = ftext("NN");
        const std::string t = xb::upper(ftext("ND1")) + "\n" + xb::upper(ftext("NZERO1")) + "\n";
        n.all += t;
        if (nn == headerKey) n.header += t;
        if (nn == detailKey) n.detail += t;
        if (nn == subKey) n.subDetail += t;
        if (nn == footerKey) n.footer += t;
    }
    return n;
}

// A name is one of the given letters, then either three digits or G/M and two digits. It must not
// be preceded by a letter, digit, underscore or quote, and not followed by one of the first three
// or by "(". So "C016" and "CG12" count, while "C0160", "XC016" and "C016(" do not. Each name is
// returned once, in order of first use.
std::vector<std::string> variableNamesIn(const std::string& t, std::string_view letters) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i + 4 <= t.size(); ++i) {
        const char c = t[i];
        if (letters.find(c) == std::string_view::npos) continue;
        if (i > 0 && (alnum(t[i - 1]) || t[i - 1] == '_' || t[i - 1] == '\'' || t[i - 1] == '"')) continue;
        size_t j = i + 1;
        if (j < t.size() && (t[j] == 'G' || t[j] == 'M')) ++j;
        size_t d = j;
        while (d < t.size() && std::isdigit(static_cast<unsigned char>(t[d]))) ++d;
        if (d - j != (j == i + 1 ? 3u : 2u)) continue;
        if (d < t.size() && (alnum(t[d]) || t[d] == '_' || t[d] == '(')) continue;
        const std::string name = t.substr(i, d - i);
        if (seen.insert(name).second) out.push_back(name);
    }
    return out;
}

namespace body {

void setVar(const std::string& name, const std::string& text) { xb::setPublic(name, xb::Value::str(text)); }

// Rounds half away from zero to two places and prints twelve wide. With blankZero, a value that
// rounds to zero, such as 0.004, prints as twelve spaces.
std::string amount12(double v, bool blankZero) {
    if (blankZero && xb::roundHalfAway(v, 2) == 0) return xb::space(12);
    return xb::strNum(xb::roundHalfAway(v, 2), 12, 2);
}

// Turns "yyyymmdd" into "dd/mm/yyyy". Anything shorter than eight characters gives an empty
// string.
std::string slashedDate(std::string_view ymd) {
    if (ymd.size() < 8) return {};
    return std::string(ymd.substr(6, 2)) + "/" + std::string(ymd.substr(4, 2)) + "/" + std::string(ymd.substr(0, 4));
}

std::string printDate() { return slashedDate(xb::dateToDtos(xb::today())); }

// A missing variable, an empty date or another type gives empty text. Strings come back trimmed,
// dates as "yyyymmdd" and numbers without decimals.
std::string memText(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    if (!v) return {};
    if (v->isStr()) return xb::alltrim(v->s());
    if (v->isDate()) return v->j() ? xb::dateToDtos(v->j()) : std::string();
    if (v->isNum()) return xb::alltrim(xb::strNum(v->n(), 12, 0));
    return {};
}

std::string codeBookName(const std::string& vn) { return seekText("sysfirm", vn, "VV"); }

// The first four characters of HDR1 are the format key. HDR1, HDR3, HDR4 and HDR2 name the header,
// detail, sub-detail and footer sections. The page number is raised to 1 if below it and shown
// before unknown names are blanked.
Frame::Frame(const char* pageVar) : pageVar_(pageVar) {
    declarePrintRunState();
    const std::string h = prs::HDR1.text();
    names_ = scanFormatNames(h.substr(0, 4), h, prs::HDR3.text(), prs::HDR4.text(), prs::HDR2.text());
    if (prs::PG.number() < 1) prs::PG.set(xb::Value::num(1));
    showPage();
    blankUnknownNames();
}

// A name the format uses that neither the firm's variables of the report code nor the body's know
// is told once a run of the format; it prints blank and the other lines print.
void Frame::blankUnknownNames() {
    // Known names are the report variables of this three-character code, plus cvforms names whose
    // FNO starts with the code or is "00001" or "00002".
    const std::string code = prs::HDR1.text().substr(0, 3);
    std::set<std::string> known;
    try {
        for (const ReportVar& v : reportVariables())
            if (v.code == code) known.insert(v.var.name);
    } catch (const std::runtime_error&) {
        // Without the installation table the firm's own rows still count.
    }
    {
        areas::Keep keep;
        if (keep.select("cvforms")) {
            keep.keep(xb::currentArea());
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string fno = ftext("FNO");
                if (fno.compare(0, 3, code) == 0 || fno == "00001" || fno == "00002")
                    known.insert(xb::upper(xb::alltrim(ftext("FVN"))));
            }
        }
    }
    // This set is static, so it outlives the frame: each name is warned about once per
    // four-character format key for as long as the program runs.
    static std::set<std::string> told;
    for (const std::string& name : variableNamesIn(names_.all, "HCDBEF")) {
        // Every name the format uses exists while it prints, blank until the body fills it.
        if (!xb::findMemvar(name)) setVar(name, "");
        // Known names keep whatever is already set. Unknown names are blanked even when something
        // set them before.
        if (known.count(name)) continue;
        setVar(name, "");
        if (told.insert(prs::HDR1.text().substr(0, 4) + name).second)
            WARN(23, "Variable " + name + " is not defined in the format; its lines print blank");
    }
}

void Frame::showPage() { setVar(pageVar_, xb::alltrim(xb::strNum(prs::PG.number(), 10, 0))); }

// A section prints only when its variable is a string of at least five characters whose fifth is
// not a space. Otherwise the call does nothing.
void Frame::print(const char* hdr) {
    const xb::Value* key = xb::findMemvar(hdr);
    if (!key || !key->isStr() || key->s().size() < 5 || key->s()[4] == ' ') return;
    const std::string k = key->s();
    PHEAD0(k, row_);
}

void Frame::header() { print("HDR1"); }
void Frame::footer() { print("HDR2"); }
void Frame::detail() { print("HDR3"); }
void Frame::subDetail() { print("HDR4"); }
void Frame::pageBreakSection() { print("HDR5"); }
void Frame::subFooter() { print("HDR6"); }

// MFBR is the last row before a break, and zero or less or 72 and above turns breaking off. Past
// that row, the HDR5 section prints, the page ejects, the page number goes up, and the header
// repeats unless repeatHeader is false.
void Frame::breakIfFull(bool repeatHeader) {
    const double br = prs::MFBR.number();
    if (br <= 0 || br >= 72 || xb::prow() <= br) return;
    pageBreakSection();
    newPage();
    if (repeatHeader) header();
}

void Frame::newPage() {
    xb::eject();
    prs::PG.set(xb::Value::num(prs::PG.number() + 1));
    showPage();
}

// Returns the live packing rows whose ROEN equals the owner, in index order. An empty owner
// returns none without opening packing.
std::vector<Lot> lotsOf(const std::string& owner) {
    std::vector<Lot> lots;
    areas::Keep keep;
    if (owner.empty() || !keep.select("packing")) return lots;
    keep.keep(xb::currentArea());
    SETORDER("ROEN");
    for (xb::dbSeek(xb::Value::str(owner), 1); !xb::eof() && ftext("ROEN") == owner; xb::dbSkip())
        if (!xb::deleted())
            lots.push_back({ftextTrim("LOTDS"), ftextTrim("LOTDS1"), fnum("PCS"), fnum("PLEN"), fnum("RDG1"),
                            fnum("RDG2"), fnum("IQY"), fnum("IBAL"), ftextTrim("LOTNO"), ftextTrim("IIC"),
                            ftextTrim("GOD")});
    return lots;
}

// Lots are numbered from 1 on each call. The footer sums pieces, length, quantity, first reading
// and second reading into F001 to F005, in that order. It prints only when there is at least one
// lot and at least footerFrom lots.
void printLots(Frame& frame, const std::vector<Lot>& lots, size_t footerFrom) {
    double sums[5] = {0, 0, 0, 0, 0};
    int serial = 0;
    for (const Lot& l : lots) {
        frame.breakIfFull();
        setVar("D001", std::to_string(++serial));
        setVar("D002", l.name);
        setVar("D003", xb::strNum(l.pieces, 7, 0));
        setVar("D004", xb::strNum(l.length, 10, 2));
        setVar("D005", xb::strNum(l.r1, 10, 3));
        setVar("D006", xb::strNum(l.r2, 10, 3));
        setVar("D007", xb::strNum(l.qty, 10, 3));
        setVar("D008", xb::strNum(l.balance, 10, 3));
        setVar("D009", l.dates);
        frame.subDetail();
        const double add[5] = {l.pieces, l.length, l.qty, l.r1, l.r2};
        for (int i = 0; i < 5; ++i) sums[i] += add[i];
    }
    if (lots.empty() || lots.size() < footerFrom) return;
    setVar("F001", xb::strNum(sums[0], 7, 0));
    setVar("F002", xb::strNum(sums[1], 10, 2));
    setVar("F003", xb::strNum(sums[2], 10, 3));
    setVar("F004", xb::strNum(sums[3], 10, 3));
    setVar("F005", xb::strNum(sums[4], 10, 3));
    frame.subFooter();
}

}  // namespace body

}  // namespace kx
