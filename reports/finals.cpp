// The trial balance of the Finals menu.
#include "reports/finals.h"

#include <algorithm>
#include <cmath>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/balances_work.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::trial {

namespace {

using xb::Value;

// Handles on the public variables HDR, TB_FROM and TB_TO, which the built-in print sets.
const xb::Var HDR{"HDR"}, TB_FROM{"TB_FROM"}, TB_TO{"TB_TO"};

// The type of the trial balance being printed, for the format's body.
Type g_type = Type::Detail;
// Set together with g_type by setPrintedType and read by REPO010, so both must be set before a
// format prints.
Sequence g_sequence = Sequence::GroupWise;

// Writes the variable where it is visible, else makes it public.
void put(const std::string& name, Value v) { xb::setPublic(name, std::move(v)); }

// Thirteen characters wide with two decimals; the debit and credit columns and their blank fillers
// all share this width.
std::string amount13(double v) { return MAKESTR(v, 13, 2); }

// A missing variable, or a value that is neither a date nor text, gives 0; text is read as a
// "yyyymmdd" date.
int32_t runDate(const xb::Var& v) {
    if (!v.exists()) return 0;
    const Value& d = v.get();
    if (d.isDate()) return d.j();
    return d.isStr() ? xb::dateFromDtos(xb::alltrim(d.s())) : 0;
}

// The group a row of mast belongs to in the print: its class, special or additional group.
std::string groupOfRow(Sequence s) {
    // Alphabetic order has no groups, so it returns an empty key and REPO010 never prints a group
    // footer for it.
    switch (s) {
    case Sequence::GroupWise:
        return ftext("MCE").substr(0, 1);
    case Sequence::SpecialGroup:
        return ftext("SCH1");
    case Sequence::AdditionalGroup:
        return ftext("ADLG");
    case Sequence::Alphabetic:
        break;
    }
    return {};
}

void putSplit(const char* dr, const char* cr, double signedAmount) {
    // The debit column is blank for a credit, the credit column blank for a debit; zero in both.
    put(dr, Value::str(signedAmount > 0 ? std::string(13, ' ') : amount13(std::abs(signedAmount))));
    put(cr, Value::str(signedAmount < 0 ? std::string(13, ' ') : amount13(signedAmount)));
}

// The line variables of a mast row.
void accountLine() {
    const std::string code = xb::rtrim(ftext("MCE")), city = xb::rtrim(ftext("CA2"));
    std::string name = xb::rtrim(ftext("MNE"));
    // Codes whose second letter is Z, and codes shorter than two characters, are handled
    // differently: a Z code's name stays without ":city", while every other code, including the
    // short ones, gets ":city" appended.
    if (code.size() < 2 || code[1] != 'Z') name += ":" + city;
    const double opening = fnum("MOB"), closing = fnum("MCB");
    put("C016", Value::str(code));
    put("C017", Value::str(code.substr(0, 1)));
    // The name is padded with 30 blanks, so a fixed-width field in the format never ends short.
    put("C001", Value::str(name + std::string(30, ' ')));
    put("C002", Value::str(city));
    put("C008", Value::str(amount13(opening)));
    put("C013", Value::str(amount13(closing)));
    putSplit("C009", "C010", opening);
    putSplit("C014", "C015", closing);
    put("C011", Value::str(amount13(fnum("CDEBIT"))));
    put("C012", Value::str(amount13(fnum("CCREDIT"))));
}

// The line variables of a group row of mast1 or the firm's row of mast2.
void summaryLine(const std::string& label) {
    // Reads a group row as putGroupFigures wrote it. C008 and C013 get the net opening and
    // closing, C009 and C010 the opening debit and credit, and C014 and C015 the two halves of
    // CA2.
    const std::string ca2 = ftext("CA2");
    put("C016", Value::str(xb::rtrim(ftext("MCE"))));
    put("C017", Value::str(ftext("MCE").substr(0, 1)));
    put("C001", Value::str(label));
    put("C002", Value::str(" "));
    put("C008", Value::str(amount13(fnum("POLDDPR"))));
    put("C013", Value::str(amount13(fnum("CURRDPR"))));
    put("C009", Value::str(amount13(fnum("MOB"))));
    put("C010", Value::str(amount13(fnum("MCB"))));
    put("C011", Value::str(amount13(fnum("CDEBIT"))));
    put("C012", Value::str(amount13(fnum("CCREDIT"))));
    put("C014", Value::str(" " + xb::left(ca2, 13)));
    // CA2 holds a 13-wide debit, two blanks and a 13-wide credit, so the credit starts at offset
    // 15; a shorter CA2 gives an empty credit.
    put("C015", Value::str(" " + (ca2.size() > 15 ? ca2.substr(15, 13) : std::string())));
}

void groupLabel() { summaryLine("(" + xb::rtrim(ftext("MCE")) + ") " + xb::rtrim(ftext("MNE"))); }

// Prints a section of the format at the printer's row.
void band(const xb::Var& key) {
    // The section named by the variable's text is printed at the printer's current row.
    double row = xb::prow();
    PHEAD0(key.text(), row);
}

// Past the page-break row: the page's foot, a new page and its head.
void pageBreak() {
    // A page-break row of zero or less turns paging off. Otherwise, past that row, the foot HDR5
    // prints, the page is ejected, H005 gets the new page number, and the head HDR1 prints again.
    if (prs::MFBR.number() <= 0 || xb::prow() <= prs::MFBR.number()) return;
    band(prs::HDR5);
    xb::eject();
    prs::PG.set(Value::num(prs::PG.number() + 1));
    put("H005", Value::str(MAKESTR(prs::PG.number(), 3)));
    band(prs::HDR1);
}

// mast1's row of the group, printed as a summary line between two foot bands.
void groupFooter(const std::string& key) {
    if (key.empty()) return;
    areas::Keep keep;
    if (!xb::dbSelectArea("mast1")) return;
    // In group-wise order the key is one letter and its mast1 row is that letter plus "0000"; in
    // the other orders the key is the mast1 code itself.
    const std::string mce = g_sequence == Sequence::GroupWise ? key + "0000" : key;
    xb::dbSetOrder(0);
    // A linear scan in natural order with trailing blanks ignored; when no row matches, no footer
    // prints at all.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::rtrim(ftext("MCE")) == xb::rtrim(mce)) break;
    if (xb::eof()) return;
    band(prs::HDR5);
    groupLabel();
    band(prs::HDR3);
    band(prs::HDR5);
}

// A mast1 or mast2 row's figures from a group's.
void putGroupFigures(const balances::Figures& f) {
    // mast1 and mast2 reuse the master's fields. MOB and MCB hold the opening debit and credit,
    // CA2 the closing pair as text, and POLDDPR and CURRDPR the net opening and closing.
    xb::fieldPut("MOB", Value::num(f.openDr, 2));
    xb::fieldPut("MCB", Value::num(f.openCr, 2));
    xb::fieldPut("CA2", Value::str(amount13(f.closeDr) + "  " + amount13(f.closeCr)));
    xb::fieldPut("CDEBIT", Value::num(f.periodDr, 2));
    xb::fieldPut("CCREDIT", Value::num(f.periodCr, 2));
    xb::fieldPut("POLDDPR", Value::num(f.opening, 2));
    xb::fieldPut("CURRDPR", Value::num(f.closing, 2));
}

// Only the summary type prints and shows group rows; every other type works on account rows.
bool showsGroups(Type t) { return t == Type::Summary; }

}  // namespace

void setPrintedType(Type type, Sequence sequence) {
    g_type = type;
    g_sequence = sequence;
}

std::string dateError(int32_t date, int32_t yearStart, int32_t yearEnd) {
    // Returns the message text, or an empty string when the date lies within the year, both ends
    // included.
    if (date < yearStart || date > yearEnd) return " Beyond the financial year";
    return {};
}

bool writeTrialTables(const Result& r) {
    std::vector<std::string> names;
    // The three tables share the firm master's layout. An empty layout means no table can be made,
    // and the function returns false.
    std::vector<WorkField> layout = balances::masterLayout(names);
    if (layout.empty()) return false;
    // The print flag has no field in the firm's master.
    if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return xb::upper(n) == "HDF1"; }))
        layout.push_back({"HDF1", 'C', 1, 0});
    const int here = xb::currentArea();
    // mast is indexed on BREIF, the sort key; mast1 and mast2 are indexed on MCE. Stopping at the
    // first failed open leaves the later tables unopened.
    bool ok = openWorkTable("mast", layout, "mast", "BREIF") && openWorkTable("mast1", layout, "mast1", "MCE") &&
              openWorkTable("mast2", layout, "mast2", "MCE");
    if (ok) {
        xb::dbSelectArea("mast");
        for (const Row& row : r.rows) {
            xb::dbAppend();
            xb::fieldPut("MCE", Value::str(row.code));
            xb::fieldPut("MNE", Value::str(row.name));
            xb::fieldPut("CA2", Value::str(row.city));
            xb::fieldPut("SCH1", Value::str(row.sch1));
            xb::fieldPut("ADLG", Value::str(row.adlg));
            // Account rows keep the signed opening and closing balances, which accountLine splits
            // into columns later.
            xb::fieldPut("MOB", Value::num(row.f.opening, 2));
            xb::fieldPut("MCB", Value::num(row.f.closing, 2));
            xb::fieldPut("CDEBIT", Value::num(row.f.periodDr, 2));
            xb::fieldPut("CCREDIT", Value::num(row.f.periodCr, 2));
            xb::fieldPut("BREIF", Value::str(row.sortKey));
            xb::fieldPut("HDF1", Value::str(std::string(1, row.flag)));
        }
        xb::dbCommit();
        xb::dbSelectArea("mast1");
        for (const Group& g : r.groups) {
            xb::dbAppend();
            xb::fieldPut("MCE", Value::str(g.key));
            xb::fieldPut("MNE", Value::str(g.name));
            putGroupFigures(g.f);
            xb::fieldPut("BREIF", Value::str(g.sortKey));
            xb::fieldPut("HDF1", Value::str(std::string(1, g.flag)));
            // Only a five-character group key whose tail is not "0000" is copied into SCH1.
            // "A1200" gets SCH1 "A1200"; "A0000" gets none.
            if (g.key.size() == 5 && g.key.substr(1) != "0000") xb::fieldPut("SCH1", Value::str(g.key));
        }
        xb::dbCommit();
        xb::dbSelectArea("mast2");
        // mast2 holds a single totals row with code "00000".
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str("00000"));
        putGroupFigures(r.totals);
        xb::dbCommit();
        // Group rows are read in the order they were written (the figures come sorted).
        xb::dbSelectArea("mast1");
        xb::dbSetOrder(0);
        // All three tables are put back on top, so the views and REPO010 start at their first
        // rows.
        for (const char* t : {"mast", "mast1", "mast2"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbGoTop();
        }
    }
    // The caller's work area is restored whether the opens succeeded or not.
    xb::dbSelectArea(here);
    return ok;
}

bool addSeriesTable(const MovementMap& m) {
    // mast3 is created only if it is not open yet. Later calls add to its rows, so the same
    // movements passed twice are counted twice.
    if (xb::areaOf("mast3") == 0) {
        std::vector<std::string> names;
        const std::vector<WorkField> layout = balances::masterLayout(names);
        if (layout.empty() || !openWorkTable("mast3", layout, "mast3", "MCE")) return false;
    }
    areas::Keep keep;
    xb::dbSelectArea("mast3");
    xb::dbSetOrder(1);
    for (const auto& [code, mv] : m) {
        // An existing row of the code is locked and added to; a new code gets a fresh row.
        if (xb::dbSeek(Value::str(code), 0)) {
            xb::dbRLock();
        } else {
            xb::dbAppend();
            xb::fieldPut("MCE", Value::str(code));
        }
        // MOB takes the credits before the start date and MCB the debits before it, each added to
        // what the row already holds.
        xb::fieldPut("MOB", Value::num(fnum("MOB") + mv.crBefore, 2));
        xb::fieldPut("MCB", Value::num(fnum("MCB") + mv.drBefore, 2));
        xb::fieldPut("CDEBIT", Value::num(fnum("CDEBIT") + mv.dr, 2));
        xb::fieldPut("CCREDIT", Value::num(fnum("CCREDIT") + mv.cr, 2));
    }
    xb::dbCommit();
    xb::dbUnlock();
    return true;
}

void MRPRG13A() {
    // A variable that is missing or not text counts as an empty list or date.
    auto text = [](const char* name) {
        const xb::Var v(name);
        return v.exists() && v.get().isStr() ? xb::alltrim(v.get().s()) : std::string();
    };
    // The opening-stock series list is left empty here.
    SeriesLists lists{text("MSALES"), text("MPURCH"), text("MVOUCH"), {}};
    addSeriesTable(seriesMovements(text("YSDATE"), text("YMDATE"), lists));
}

void printBuiltIn(const Result& r, Type type) {
    TB_FROM.setPublic(Value::str(r.from));
    TB_TO.setPublic(Value::str(r.date));
    const bool csv = xb::alltrim(rs::PCONTROL.text()) == "2";
    // Pages break after row 55 when PRNTYPE is "1" or PCONTROL is "3", and after row 60 otherwise.
    const int breakAt = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 55 : 60;
    std::string font = "A";
    double row = 0;
    bool abort = false;
    auto heading = [&](const char* key) {
        HDR.setPublic(Value::str(key));
        PHEAD(false, font, 80, row, abort);
        return !abort;
    };
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    auto line = [&](const std::string& head, const balances::Figures& f) {
        std::string name = head;
        // Commas in the head are turned into blanks before it is cut to 40 characters.
        std::replace(name.begin(), name.end(), ',', ' ');
        put("MMNE", Value::str(xb::left(name, 40)));
        put("MMOB1", Value::num(f.openDr, 2));
        put("MMOB2", Value::num(f.openCr, 2));
        put("MMCB1", Value::num(f.closeDr, 2));
        put("MMCB2", Value::num(f.closeCr, 2));
        t1 += f.openDr;
        t2 += f.openCr;
        t3 += f.closeDr;
        t4 += f.closeCr;
        // The running totals are published before each P31 row prints, so the foot P32 finds the
        // totals of every line printed.
        rs::TMMOB1.setPublic(Value::num(t1, 2));
        rs::TMMOB2.setPublic(Value::num(t2, 2));
        rs::TMMCB1.setPublic(Value::num(t3, 2));
        rs::TMMCB2.setPublic(Value::num(t4, 2));
        if (!heading("P31")) return false;
        // On paper, a row past the break gets a rule and "contd.", the page is ejected and the
        // page number goes up, and the head P30 prints again; CSV output never breaks.
        if (!csv && row > breakAt) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(136, '-'));
            xb::printerPos(int(row) + 1, 70);
            xb::printerOut("contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = 0;
            return heading("P30");
        }
        return true;
    };
    if (!heading("P30")) return;
    if (showsGroups(type)) {
        for (const Group& g : r.groups)
            if (!line("(" + g.key + ") " + g.name, g.f)) return;
    } else {
        for (const Row& x : r.rows) {
            // The pre-defined type leaves out rows whose flag is '@'.
            if (type == Type::PreDefined && x.flag == '@') continue;
            std::string head = x.code + ":" + x.name;
            const char c = x.code.empty() ? ' ' : x.code[0];
            // Codes starting with 0, 2, 1, E, G or T print without ":city"; an empty code counts
            // as a blank and gets the city.
            if (std::string("021EGT").find(c) == std::string::npos) head += ":" + x.city;
            if (!line(head, x.f)) return;
        }
    }
    heading("P32");
}

void REPO010() {
    put("H001", Value::str(xb::rtrim(rs::CN.text())));
    put("H002", Value::str(xb::rtrim(rs::CN1.text())));
    put("H003", Value::str(xb::Var("XMDATE").exists() ? xb::Var("XMDATE").text() : std::string()));
    put("H004", Value::str(xb::dtoc(xb::today())));
    put("H005", Value::str(MAKESTR(prs::PG.number(), 3)));
    // The heading variables must be set before HDR1 prints, since the head section reads them.
    band(prs::HDR1);
    const bool summary = showsGroups(g_type);
    areas::Keep keep;
    if (summary) {
        if (xb::dbSelectArea("mast1")) {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                pageBreak();
                groupLabel();
                band(prs::HDR3);
            }
        }
    } else if (xb::dbSelectArea("mast")) {
        // Order 1 walks mast by its sort key, which keeps each group's accounts together.
        xb::dbSetOrder(1);
        const bool grouped = g_sequence != Sequence::Alphabetic;
        std::string group;
        bool first = true;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string here = groupOfRow(g_sequence);
            // When the group changes, the previous group's footer prints. groupFooter uses mast1,
            // so mast is selected again and put back on the same record.
            if (grouped && !first && here != group) {
                const uint32_t rec = xb::recNo();
                groupFooter(group);
                xb::dbSelectArea("mast");
                xb::dbGoTo(rec);
            }
            first = false;
            group = here;
            // The group is tracked before the '@' skip, so a hidden row still starts or continues
            // its group.
            if (g_type == Type::PreDefined && ftext("HDF1") == "@") continue;
            pageBreak();
            accountLine();
            band(prs::HDR3);
        }
        // Closes the last group, provided at least one row was read.
        if (grouped && !first) groupFooter(group);
    }
    // The totals come from the single row of mast2 and print between two HDR5 bands, followed by
    // the report foot HDR2.
    if (xb::dbSelectArea("mast2")) {
        xb::dbGoTop();
        band(prs::HDR5);
        summaryLine("Totals:");
        band(prs::HDR3);
        band(prs::HDR5);
        band(prs::HDR2);
    }
}

namespace {

// A list of one-letter codes typed in a field of the dialog: blanks dropped.
std::string letters(const Value& v) {
    std::string out;
    // Blanks and commas are dropped: "A, B" becomes "AB". A value that is not text gives an empty
    // list.
    for (char c : v.isStr() ? v.s() : std::string())
        if (c != ' ' && c != ',') out += c;
    return out;
}

// The dialog; false when it was left.
bool askChoice(Choice& c) {
    const int32_t yearStart = runDate(rs::DATE1), yearEnd = runDate(rs::DATE2);
    // The dates default to the year start and to today, or to the year end when today is past it.
    Value from = Value::date(yearStart), to = Value::date(std::min(xb::today(), yearEnd));
    Value series[4] = {Value::str(std::string(10, ' ')), Value::str(std::string(10, ' ')),
                       Value::str(std::string(10, ' ')), Value::str(std::string(10, ' '))};
    int output = 2, sequence = 1, type = 1, entries = 1;
    // Wide enough for the four sequences laid one blank apart from the answers' column.
    constexpr int kRight = 78;
    BOX(5, 8, 17, kRight);
    const char* const prompts[] = {
        "Enter start date     :", "Enter ending date    :", "Output to            :", "Sequence             :",
        "Type                 :", "Entries              :", "Sale series   :",        "Purchase series   :",
        "Voucher series   :",     "Opng stock series:"};
    // The Type field exists only when the sequence is not the second one, Alphabetic.
    auto hasType = [&] { return sequence != 2; };
    auto showField = [&](int i) {
        xb::dispOutAt(6 + i, 10, prompts[i]);
        xb::dispOutAt(6 + i, 33, std::string(kRight - 33, ' '));
    };
    int field = 0;
    const int last = 9;
    while (field <= last) {
        // Field 4 is skipped when there is no Type field, and the direction follows Esc. The
        // series fields 6 to 9 are asked only for seriewise entries; without them the dialog ends
        // on reaching field 6.
        if ((field == 4 && !hasType()) || (field >= 6 && entries != 2)) {
            if (field >= 6) break;
            field = xb::lastKey() == xb::K_ESC ? field - 1 : field + 1;
            continue;
        }
        showField(field);
        bool esc = false;
        if (field <= 1) {
            Value& v = field == 0 ? from : to;
            GetsField f;
            f.row = 6 + field;
            f.col = 33;
            GETS(v, f);
            esc = f.esc;
            if (!esc) {
                // An out-of-year date shows the message and asks the same field again.
                if (const std::string e = dateError(v.j(), yearStart, yearEnd); !e.empty()) {
                    BWARN(23, e + ":Press any key to acknowledge");
                    continue;
                }
                if (field == 1 && to.j() < from.j()) {
                    BWARN(23, "Last date exceeds than start date");
                    continue;
                }
            }
        } else if (field <= 5) {
            std::vector<std::string> opts;
            int* pick = nullptr;
            if (field == 2) {
                opts = {"PRINTER", "VIEW   ", "DISK   "};
                pick = &output;
            } else if (field == 3) {
                opts = {"Group-wise", "Alphabetic", "Spl. Group", "Addl. Group"};
                pick = &sequence;
            } else if (field == 4) {
                opts = {"Detail", "Summary"};
                // "Pre-defined" is offered only for the Spl. Group and Addl. Group sequences; a
                // type left past the offered options falls back to Detail.
                if (sequence >= 3) opts.push_back("Pre-defined");
                pick = &type;
                if (*pick > int(opts.size())) *pick = 1;
            } else {
                opts = {"All", "Seriewise"};
                pick = &entries;
            }
            Value prompts2 = Value::array();
            // Two blanks between the choices, one where two would run past the box's border.
            int width = 0;
            for (const std::string& o : opts) width += int(o.size()) + 2;
            // The Output choices take 3×7+6 = 27 columns, and 33+25 < 78 gives gaps of 2. The
            // Sequence choices take 10+10+10+11+8 = 49 columns, and 33+47 reaches 78, so the gap
            // is 1.
            const int gap = 33 + width - 2 < kRight ? 2 : 1;
            int col = 33;
            for (const std::string& o : opts) {
                prompts2.a().items.push_back(
                    Value::str(std::to_string(6 + field) + "|" + std::to_string(col) + "|" + o + "|"));
                col += int(o.size()) + gap;
            }
            const int got = MENUCH(prompts2, *pick, false);
            // MENUCH gives 0 on Esc and the 1-based choice otherwise.
            esc = got == 0;
            if (!esc) *pick = got;
        } else {
            GetsField f;
            f.row = 6 + field;
            f.col = 33;
            GETS(series[field - 6], f);
            esc = f.esc;
        }
        if (esc) {
            // Esc steps back over fields that are not shown; Esc at the start date leaves the
            // dialog.
            if (field == 0) return false;
            --field;
            while (field > 0 && ((field == 4 && !hasType()) || (field >= 6 && entries != 2))) --field;
            continue;
        }
        ++field;
    }
    Options& o = c.options;
    o.yearStart = xb::dateToDtos(yearStart);
    o.start = xb::dateToDtos(from.j());
    o.end = xb::dateToDtos(to.j());
    // The 1-based choices become the 0-based Sequence and Type; without a Type field the type is
    // Detail.
    o.sequence = Sequence(sequence - 1);
    o.type = hasType() ? Type(type - 1) : Type::Detail;
    c.output = Choice::Output(output);
    c.seriewise = entries == 2;
    c.lists = {letters(series[0]), letters(series[1]), letters(series[2]), letters(series[3])};
    return true;
}

// Shows the tables in the paged viewer: accounts (groups for a summary), the four totals below.
void view(const Result& r, Type type, const std::string& end) {
    areas::Keep keep;
    // The ledger opened from a line runs to the date of the balances.
    xb::Var("MDATE").setPublic(Value::date(xb::dateFromDtos(end)));
    rs::TMMOB1.setPublic(Value::num(r.totals.openDr, 2));
    rs::TMMOB2.setPublic(Value::num(r.totals.openCr, 2));
    rs::TMMCB1.setPublic(Value::num(r.totals.closeDr, 2));
    rs::TMMCB2.setPublic(Value::num(r.totals.closeCr, 2));
    const bool groups = showsGroups(type);
    // YN2 is "1" when group rows are shown, "0" for account rows, and the matching table is
    // selected for the viewer.
    rs::YN2.setPublic(Value::str(groups ? "1" : "0"));
    xb::dbSelectArea(groups ? "mast1" : "mast");
    xb::dbGoTop();
    SVIEW("8", "Trial Balance:" + r.date, "");
}

}  // namespace

void MRPRG13() {
    const Value savedMode = rs::O_PRG.get();
    // ModeBack puts O_PRG back on every return; while the trial balance runs, O_PRG is "t".
    struct ModeBack {
        Value saved;
        ~ModeBack() { rs::O_PRG.set(saved); }
    } back{savedMode};
    rs::O_PRG.setPublic(Value::str("t"));
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    Choice c;
    if (!askChoice(c)) {
        xb::restScreen(0, 0, 24, 79, screen);
        return;
    }
    std::string key;
    if (c.output != Choice::Output::View) {
        key = "010";
        RFORMAT(key, true);
        if (key.empty()) {
            xb::restScreen(0, 0, 24, 79, screen);
            return;
        }
    }
    std::string file;
    if (c.output == Choice::Output::Disk) {
        bool disk = false;
        std::string control, pdf;
        // DISKF sets disk to false when no file was chosen, and the entry then ends with the
        // screen restored.
        DISKF(file, disk, control, pdf, "TRIAL");
        if (!disk) {
            xb::restScreen(0, 0, 24, 79, screen);
            return;
        }
        // MFNAME and SCN1 tell the output, and DVIEW afterwards, which file was written.
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(true));
    } else {
        rs::SCN1.set(Value::logic(false));
    }

    WARN(23, "Processing ");
    MovementMap movements;
    if (c.seriewise) {
        movements = seriesMovements(c.options.start, c.options.end, c.lists);
        // The movements live in this function's scope, and options keeps a pointer to them, so
        // they must outlive build.
        addSeriesTable(movements);
        c.options.series = &movements;
        c.options.anyList = c.lists.any();
    }
    const Result r = build(c.options, [](const std::string& w) { BWARN(23, w); });
    // The tables, XMDATE and the printed type are all set before any output, because the viewer
    // and the format's body REPO010 read them.
    writeTrialTables(r);
    xb::Var("XMDATE").setPublic(Value::str(r.date));
    setPrintedType(c.options.type, c.options.sequence);

    if (c.output == Choice::Output::View) {
        view(r, c.options.type, c.options.end);
    } else if (key == "DEFAULT" || key == "DEF") {
        if (c.output == Choice::Output::Printer) WARN(23, "Printing in progress press <P> to stop print");
        OPRINT("0");
        printBuiltIn(r, c.options.type);
        OPRINT("1");
        if (rs::SCN1.isTrue()) DVIEW(file);
        rs::SCN1.set(Value::logic(false));
    } else {
        if (c.output == Choice::Output::Printer) WARN(23, "Printing in progress press <P> to stop print");
        A_PRINT3(key);
    }
    xb::restScreen(0, 0, 24, 79, screen);
}

namespace {

const xb::ProcDef kFinalsProcDefs[] = {
    {"MRPRG13", xb::adapt<MRPRG13>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG13A", xb::adapt<MRPRG13A>, xb::PROC_NOT_FROM_TEXT},
    {"REPO010", xb::adapt<REPO010>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::trial

namespace kx {
const xb::ProcTable kFinalsProcs = trial::kFinalsProcDefs;
}  // namespace kx
