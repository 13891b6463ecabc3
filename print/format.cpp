// The format choice and the variable cache.
#include "print/format.h"

#include <algorithm>
#include <exception>
#include <set>
#include <vector>

#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

const xb::Var PH401{"PH401"}, PH403{"PH403"}, TRIGHT{"TRIGHT"};

// Yields the field's string value, or "" when the field holds any other kind of value.
std::string fieldText(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}

// Opens a firm table (or a work table of the node) in a free area unless one holds it already.
bool ensureOpen(const char* table, bool work = false) {
    // An area already holding the table is reused as it stands, whatever its order or position.
    if (xb::areaOf(table) != 0) return true;
    areas::Keep keep;
    const std::string dir = work ? folders::ydi() : folders::xdi();
    const std::string file = dir + "\\" + table;
    // The customer table opens with the index file ccc in the same folder; every other table opens
    // with an index of its own name.
    const std::string index = table == std::string("customer") ? dir + "\\ccc" : file;
    // A work table missing on disk gives false rather than being created here.
    if (work && !xb::fileExists(file + ".dbf")) return false;
    return openTable(0, file, table, {index}, !work);
}

// Administrator means the trimmed MUCODE or the trimmed TRIGHT is "0".
bool isAdministrator() { return xb::alltrim(rs::MUCODE.text()) == "0" || xb::alltrim(TRIGHT.text()) == "0"; }

// One line of the chooser; rec 0 marks the "DEFAULT" entry, which F2 skips.
struct Entry {
    std::string key;  // format key, or "DEFAULT"
    std::string text;
    bool active = true;
    uint32_t rec = 0;
};

// Walks crforms in order 1 from the first row whose FCO is code, for as long as FCO stays code.
// Example: FNA "Sales ", FNO "A", PTR "2", ACT "Y" gives key code+"A" and text "Sales:A:CSV:Y".
// When crforms can't be selected, only the default entry (if offered) comes back.
std::vector<Entry> formatsOf(const std::string& code, bool activeOnly, bool offerDefault) {
    std::vector<Entry> list;
    if (offerDefault) list.push_back({"DEFAULT", "**Default Format**", true, 0});
    areas::Keep keep;
    if (!keep.select("crforms")) return list;
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(code), 0);
    for (; !xb::eof() && fieldText("FCO") == code; xb::dbSkip()) {
        const bool active = fieldText("ACT") == "Y";
        if (activeOnly && !active) continue;
        list.push_back({code + fieldText("FNO"),
                        xb::alltrim(fieldText("FNA")) + ":" + fieldText("FNO") + ":" +
                            (fieldText("PTR") == "2" ? "CSV" : "TXT") + ":" + fieldText("ACT"),
                        active, xb::recNo()});
    }
    return list;
}

// Draws the list: up to 21 entries in one centred column, more in a full-screen box with a
// second column from the 22nd entry.
void drawList(const std::vector<Entry>& list, size_t at) {
    // Column width is the longest text, at least 20 and at most 36.
    size_t width = 20;
    for (const Entry& e : list) width = std::max(width, e.text.size());
    width = std::min<size_t>(width, 36);
    const bool twoColumns = list.size() > 21;
    const int rows = int(std::min<size_t>(list.size(), 21));
    // One column centres on row 12, e.g. 5 entries: top = max(1, 12-2-1) = 9; width 20 gives left
    // = 40-10-2 = 28 and right = 28+20+3 = 51.
    const int top = twoColumns ? 1 : std::max(1, 12 - rows / 2 - 1);
    const int left = twoColumns ? 0 : int(40 - width / 2 - 2);
    const int right = twoColumns ? xb::kCols - 1 : int(left + int(width) + 3);
    BOX(top, left, top + rows + 1, right);
    // Entries past the 42nd are not drawn; the highlighted entry shows in "N/W".
    for (size_t i = 0; i < list.size() && i < 42; ++i) {
        const int r = top + 1 + int(i % 21);
        const int c = (i < 21 ? left + 2 : 41);
        xb::dispOutAt(r, c, xb::padr(list[i].text, long(width)), i == at ? "N/W" : "");
    }
}

// The list; F2 changes ACT of the highlighted format under a record lock. Returns the chosen
// entry's key, or "" after Esc.
std::string chooseFromList(const std::string& code, bool offerDefault) {
    // Starts with active formats only; an empty list falls back to all formats, and when that is
    // empty too the chooser returns "" at once. With offerDefault the list is never empty.
    bool activeOnly = true;
    std::vector<Entry> list = formatsOf(code, activeOnly, offerDefault);
    size_t at = 0;
    for (;;) {
        if (list.empty()) {
            activeOnly = false;
            list = formatsOf(code, false, offerDefault);
            if (list.empty()) return "";
        }
        // Keeps the highlight inside a list that a Tab or F2 reload may have shortened.
        at = std::min(at, list.size() - 1);
        drawList(list, at);
        WARN(23, "Select format");
        xb::dispOutAt(24, 0, xb::padr("<Tab>=Toggle Active/Non-Active   <F2>=Change-Active", xb::kCols));
        const int k = xb::inkeyWait(0);
        if (k == xb::K_ESC) return "";
        if (k == xb::K_ENTER) return list[at].key;
        if (k == xb::K_UP && at > 0) --at;
        if (k == xb::K_DOWN && at + 1 < list.size()) ++at;
        // Right and Left jump 21 entries, i.e. across to the same row of the other column.
        if (k == xb::K_RIGHT && at + 21 < list.size()) at += 21;
        if (k == xb::K_LEFT && at >= 21) at -= 21;
        if (k == xb::K_TAB) {
            activeOnly = !activeOnly;
            list = formatsOf(code, activeOnly, offerDefault);
            at = 0;
        }
        // The change happens only when the answer is exactly N (to deactivate) or Y (to activate);
        // any other answer leaves ACT as it was. The list is reloaded either way under the current
        // filter, so a format just deactivated drops out of an active-only list.
        if (k == xb::K_F2 && list[at].rec != 0) {
            const bool active = list[at].active;
            const std::string answer = xb::upper(BWARN(12, active ? "Press <N> to in-active this format in future"
                                                                  : "Press <Y> to active this format in future"));
            if (answer == (active ? "N" : "Y")) {
                areas::Keep keep;
                keep.select("crforms");
                xb::dbGoTo(list[at].rec);
                RECLOCK();
                xb::fieldPut("ACT", xb::Value::str(active ? "N" : "Y"));
                xb::dbCommit();
                UN_LOCK();
            }
            list = formatsOf(code, activeOnly, offerDefault);
        }
    }
}

// Takes the chosen row of crforms: HDR1, W_PTR and PCONTROL (unless PTR is blank, or asked not to).
void takeRow(bool setControl) {
    // HDR1 gets the format key followed by FHD1; headerQuestions later looks up chforms rows by
    // this text.
    const std::string key = fieldText("FCO") + fieldText("FNO");
    prs::HDR1.setPublic(xb::Value::str(key + fieldText("FHD1")));
    rs::W_PTR.set(xb::Value::str(fieldText("PTR")));
    // W_PTR always takes PTR, even blank; PCONTROL keeps its old value when PTR is blank or
    // setControl is false.
    if (setControl && !xb::alltrim(fieldText("PTR")).empty()) rs::PCONTROL.set(xb::Value::str(fieldText("PTR")));
}

// Leaves crforms selected, with no area restore; the compare refuses a found row whose FCO+FNO is
// not exactly key.
bool seekFormat(const std::string& key) {
    if (!areas::select("crforms")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(key), 0) && fieldText("FCO") + fieldText("FNO") == key;
}

// The administrator-only check: a refused format gives a blank key.
bool allowed() {
    // Only a row with ADMINFLG "1" is restricted; the message names the refusal, and the caller
    // blanks the key.
    if (fieldText("ADMINFLG") != "1" || isAdministrator()) return true;
    BWARN(12, "Only administrator has the right to view this report");
    return false;
}

// The names H400, H401 and H403 in the header section's lines: the heading editor, the copies
// box and PH403.
void headerQuestions(const std::string& headerKey) {
    // Joins the upper-cased ND1 lines of every chforms row whose NN is headerKey, so the H4xx
    // names are found in any case.
    std::string text;
    {
        areas::Keep keep;
        if (!keep.select("chforms")) return;
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(headerKey), 0);
        for (; !xb::eof() && fieldText("NN") == headerKey; xb::dbSkip()) text += xb::upper(fieldText("ND1")) + "\n";
    }
    if (text.find("H403") != std::string::npos) PH403.setPublic(xb::Value::logic(true));
    // The copies box is skipped when SCN1 is true; Esc there still sets PH401, to 1 copy.
    if (text.find("H401") != std::string::npos && !rs::SCN1.isTrue()) {
        bool esc = false;
        const int copies = askCount("No. of copies:", "'99'", 1, esc);
        PH401.setPublic(xb::Value::num(esc ? 1 : copies));
    }
    // The heading is 140 characters kept in CA1, CA4, CA5 and CA6 (35 each) of the customer row
    // whose trimmed CCC is headerKey; a missing row starts as blanks.
    if (text.find("H400") != std::string::npos) {
        if (!ensureOpen("customer")) return;
        areas::Keep keep;
        keep.select("customer");
        xb::dbSetOrder(1);
        const bool there = xb::dbSeek(xb::Value::str(headerKey), 0) && xb::alltrim(fieldText("CCC")) == headerKey;
        std::string heading = there ? xb::padr(fieldText("CA1"), 35) + xb::padr(fieldText("CA4"), 35) +
                                          xb::padr(fieldText("CA5"), 35) + xb::padr(fieldText("CA6"), 35)
                                    : xb::space(140);
        BOX(10, 0, 14, xb::kCols - 1);
        xb::dispOutAt(11, 2, "Enter specific heading of report:");
        xb::Value v = xb::Value::str(heading);
        GetsField f;
        f.row = 12;
        f.col = 2;
        f.mode = "'@S76'";
        GETS(v, f);
        // Esc leaves the stored heading untouched and writes nothing.
        if (f.esc) return;
        // Padding to 140 keeps every substr below inside the string, even when the edit returns
        // less.
        heading = xb::padr(v.s(), 140);
        // A new row is added under the file lock, an existing one changed under its record lock.
        if (!there) {
            FILELOCK();
            // Another node may have added the row meanwhile: look again under the table lock.
            if (!(xb::dbSeek(xb::Value::str(headerKey), 0) && xb::alltrim(fieldText("CCC")) == headerKey)) {
                ADDREC();
                xb::fieldPut("CCC", xb::Value::str(headerKey));
            }
        } else {
            RECLOCK();
        }
        xb::fieldPut("CA1", xb::Value::str(heading.substr(0, 35)));
        xb::fieldPut("CA4", xb::Value::str(heading.substr(35, 35)));
        xb::fieldPut("CA5", xb::Value::str(heading.substr(70, 35)));
        xb::fieldPut("CA6", xb::Value::str(heading.substr(105, 35)));
        xb::dbCommit();
        UN_LOCK();
    }
}

}  // namespace

// The input column is 48 or just past the prompt, whichever is further right; "No. of copies:" (14
// characters) gives max(48, 45) = 48 and a box edge of max(52, 53) = 53. The result is at least 1,
// and esc is reported beside it, not in place of it.
int askCount(const std::string& prompt, const std::string& picture, int count, bool& esc) {
    const int col = std::max(48, 31 + int(prompt.size()));
    BOX(11, 28, 13, std::max(52, col + 5));
    xb::dispOutAt(12, 30, prompt);
    xb::Value n = xb::Value::num(count);
    GetsField f;
    f.row = 12;
    f.col = col;
    f.mode = picture;
    GETS(n, f);
    esc = f.esc;
    return std::max(1, int(n.n()));
}

// Sets key to "DEF" when the tables can't open or no active format exists, to "" after a refusal
// or Esc, to "DEFAULT" for the default choice (PCONTROL "0"), else to the 3-character code plus
// the format letter.
void RFORMAT(std::string& key, bool offerDefault, const std::string& letter) {
    declarePrintRunState();
    const std::string code = key.substr(0, std::min<size_t>(3, key.size()));
    if (!ensureOpen("crforms") || !ensureOpen("chforms")) {
        key = "DEF";
        return;
    }
    areas::Keep keep;
    keep.keepAlias("crforms");
    struct Restore {  // not while an error leaves: the screen then shows where it stopped
        std::string saved = xb::saveScreen();
        ~Restore() {
            if (std::uncaught_exceptions() == 0) xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
        }
    } restore;
    const std::string l = xb::alltrim(letter);
    // A letter other than blank, "*" or "0" picks that format directly by its first character,
    // active or not. Key "SAL" with letter "B" gives "SALB". A letter with no such format falls
    // through to the list.
    if (!l.empty() && l != "*" && l != "0" && seekFormat(code + l.substr(0, 1))) {
        if (!allowed()) {
            key.clear();
            return;
        }
        takeRow(true);
        key = code + l.substr(0, 1);
        return;
    }
    const std::vector<Entry> active = formatsOf(code, true, false);
    // The chooser appears only for two or more active formats, or for one when the default is
    // offered too.
    if (!(active.size() > 1 || (offerDefault && !active.empty()))) {
        if (active.empty()) {
            key = "DEF";
            return;
        }
        // A single active format is taken without asking; takeRow(false) leaves PCONTROL
        // unchanged.
        seekFormat(active.front().key);
        if (!allowed()) {
            key.clear();
            return;
        }
        takeRow(false);
        key = active.front().key;
        return;
    }
    const std::string chosen = chooseFromList(code, offerDefault);
    if (chosen.empty()) {
        key.clear();
        return;
    }
    if (chosen == "DEFAULT") {
        rs::PCONTROL.set(xb::Value::str("0"));
        key = chosen;
        return;
    }
    seekFormat(chosen);
    if (!allowed()) {
        key.clear();
        return;
    }
    takeRow(true);
    key = chosen;
    // Header questions are asked only after a choice made from the list.
    headerQuestions(prs::HDR1.text());
    // On return crforms is again the selected area, positioned on the chosen row.
    seekFormat(chosen);
}

// ready is false when the key came back blank or the last key was Esc; the cvftemp cache is then
// closed and W_PTR set to "0".
void BRFORMAT(std::string& key, const std::string& letter, bool& ready) {
    RFORMAT(key, false, letter);
    ready = !key.empty() && xb::lastKey() != xb::K_ESC;
    if (!ready) {
        if (xb::areaOf("cvftemp") != 0) {
            areas::Keep keep;
            keep.select("cvftemp");
            xb::dbCloseArea();
        }
        rs::W_PTR.set(xb::Value::str("0"));
        return;
    }
    // "DEF" has no crforms row, so only other keys are sought again.
    if (key != "DEF") seekFormat(key);
}

// Fills cvftemp with the cvforms definitions the format's lines use. Its first record is a deleted
// marker whose FNO is the format key, and a marker matching formatKey keeps the cache as it is.
void CHKVAR(const std::string& formatKey) {
    declarePrintRunState();
    forgetSections();
    areas::Keep keep;
    if (xb::areaOf("cvftemp") == 0) {
        const std::string file = folders::ydi() + "\\cvftemp";
        if (!openTable(0, file, "cvftemp", {}, false)) return;
        xb::dbSetWorkTable();  // the node's own cache: its commits wait for no disk
        xb::dbCreateIndex(file, "FNO+FVN+FNO0");
    }
    if (!ensureOpen("chforms") || !ensureOpen("cvforms")) return;
    keep.select("cvftemp");
    bool keepCache = false;
    // The marker row is deleted, so deleted rows must be visible to reach it.
    if (xb::lastRec() > 0) {
        DeletedVisible visible;
        xb::dbGoTo(1);
        keepCache = xb::alltrim(fieldText("FNO")) == formatKey;
    }
    // Rebuild: empty the cache, then write the deleted marker row first so it becomes record 1.
    if (!keepCache) {
        xb::dbZap();
        xb::dbReindex();
        xb::dbAppend();
        xb::fieldPut("FNO", xb::Value::str(formatKey));
        xb::dbDelete();
        xb::dbCommit();

        // Every name the format's lines use.
        std::string used;
        keep.select("chforms");
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(formatKey), 0);
        // Takes every chforms row whose NN begins with formatKey; both ND1 and NZERO1 count as
        // use.
        for (; !xb::eof() && fieldText("NN").compare(0, formatKey.size(), formatKey) == 0; xb::dbSkip())
            used += xb::upper(fieldText("ND1")) + "\n" + xb::upper(fieldText("NZERO1")) + "\n";

        const std::string code = formatKey.substr(0, 3), letter = formatKey.substr(3, 1);
        std::set<std::string> cached;
        // Copies the current cvforms row into cvftemp field by field by name, skipping fields
        // cvftemp lacks. It reselects cvforms so walk's skip continues from the same row.
        auto copyRow = [&]() {
            std::vector<xb::Value> vals;
            for (int i = 1; i <= xb::fieldCount(); ++i) vals.push_back(xb::fieldGet(i));
            const std::vector<xb::FieldDef> names = xb::dbStruct();
            keep.select("cvftemp");
            xb::dbAppend();
            for (size_t i = 0; i < names.size(); ++i)
                if (xb::fieldPos(names[i].name)) xb::fieldPut(names[i].name, vals[i]);
            keep.select("cvforms");
        };
        // Rows with FNO0 "1" serve every letter, others only the format's letter. The first
        // definition of a name wins, so group order sets precedence; take decides by substring
        // search in the joined text.
        auto walk = [&](const std::string& group, const auto& take) {
            keep.select("cvforms");
            xb::dbSetOrder(1);
            xb::dbSeek(xb::Value::str(group), 0);
            for (; !xb::eof() && fieldText("FNO").compare(0, group.size(), group) == 0; xb::dbSkip()) {
                const std::string f0 = fieldText("FNO0");
                if (f0 != "1" && f0 != letter) continue;
                const std::string name = xb::upper(xb::alltrim(fieldText("FVN")));
                if (name.empty() || cached.count(name)) continue;
                if (take(name)) {
                    cached.insert(name);
                    copyRow();
                }
            }
        };
        // Shared groups 00001 and 00002 come before the format's own code.
        for (const std::string& group : {std::string("00001"), std::string("00002"), code})
            walk(group, [&](const std::string& name) { return used.find(name) != std::string::npos; });
        // User variables (a digit second, numbered above 500) and the names their expressions use.
        std::string userText;
        keep.select("cvforms");
        xb::dbSeek(xb::Value::str(code), 0);
        for (; !xb::eof() && fieldText("FNO").compare(0, 3, code) == 0; xb::dbSkip()) {
            const std::string name = xb::upper(xb::alltrim(fieldText("FVN")));
            const std::string f0 = fieldText("FNO0");
            // Example: "U501" has a digit second and atoi("501") = 501 > 500, so it counts; "U500"
            // and "HM99" do not.
            if ((f0 == "1" || f0 == letter) && name.size() == 4 && std::isdigit(static_cast<unsigned char>(name[1])) &&
                std::atoi(name.c_str() + 1) > 500)
                userText += name + "\n" + xb::upper(fieldText("FVX")) + "\n";
        }
        // A second pass over the code group adds names the user expressions mention; names only
        // those added rows use are not followed further.
        walk(code, [&](const std::string& name) { return userText.find(name) != std::string::npos; });
        keep.select("cvftemp");
        xb::dbCommit();
    }
    keep.select("cvftemp");
    bool margin = false, strike = false;
    // Runs whether the cache was reused or rebuilt, so LMARGIN and LDSTRIKE always match the
    // cached names HM99 and HM98.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string name = xb::upper(xb::alltrim(fieldText("FVN")));
        margin = margin || name == "HM99";
        strike = strike || name == "HM98";
    }
    prs::LMARGIN.set(xb::Value::logic(margin));
    prs::LDSTRIKE.set(xb::Value::logic(strike));
}

namespace {

// The key goes back both through argument 0 and as the result; the letter defaults to " ".
xb::Value pRFORMAT(xb::Args& a) {
    std::string key = a.text(0);
    RFORMAT(key, a.logic(1), a.text(2, " "));
    a[0] = xb::Value::str(key);
    return xb::Value::str(key);
}

// Argument 2 receives ready as well as the result.
xb::Value pBRFORMAT(xb::Args& a) {
    std::string key = a.text(0);
    bool ready = false;
    BRFORMAT(key, a.text(1, " "), ready);
    a[0] = xb::Value::str(key);
    a[2] = xb::Value::logic(ready);
    return xb::Value::logic(ready);
}

const xb::ProcDef kFormatProcDefs[] = {
    {"RFORMAT", pRFORMAT, xb::PROC_NOT_FROM_TEXT},
    {"BRFORMAT", pBRFORMAT, xb::PROC_NOT_FROM_TEXT},
    {"CHKVAR", xb::adapt<CHKVAR>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kFormatProcs = kFormatProcDefs;

}  // namespace kx
