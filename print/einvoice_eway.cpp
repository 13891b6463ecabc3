// The e-way details form and the e-way bill number form of a sale bill.
#include "print/einvoice_eway.h"

#include <cstdio>
#include <functional>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/split.h"
#include "core/workareas.h"
#include "print/gststates.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

std::vector<std::string> ewayRow(const std::string& key) {
    // The e-way row of a bill is stored as the "|"-joined narration of owner "n" + key. A blank
    // narration gives an empty vector, so callers see size 0.
    const std::string text = readNarration("n" + xb::rtrim(key), "000");
    if (xb::alltrim(text).empty()) return {};
    std::vector<std::string> out = split(text, '|');
    for (std::string& f : out) f = xb::alltrim(f);
    return out;
}

void storeEwayRow(const std::string& key, std::vector<std::string> fields) {
    const std::string owner = "n" + xb::rtrim(key);
    // The old narration is always deleted first. An empty field list therefore clears the bill's
    // e-way row and writes nothing.
    deleteNarration(owner, "000");
    if (fields.empty()) return;
    // Short rows are padded with empty fields up to kEwayFields so every field keeps its position.
    // Each field is trimmed and joined with "|".
    if (fields.size() < kEwayFields) fields.resize(kEwayFields);
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) text += (i ? "|" : "") + xb::alltrim(fields[i]);
    writeNarration(owner, "000", text);
}

bool setEwayFlag(const std::string& key, bool on) {
    areas::Keep keep;
    if (!keep.select("btemp")) return false;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    SETORDER("BBN");
    // The key is padded to seven characters like BBN.
    const bool found = xb::dbSeek(Value::str(xb::padr(xb::alltrim(key), 7)), 0);
    if (found) {
        // The row is locked only for the write and committed before it is unlocked.
        RECLOCK();
        xb::fieldPut("EWAYBILL", Value::str(on ? "1" : "0"));
        xb::dbCommit();
        UN_LOCK();
    }
    // Order and record are restored whether or not the bill was found.
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return found;
}

void storeEwayNumber(const std::string& key, const std::string& number) {
    // The stored row is read and padded, so setting the number keeps the other fields. A bill
    // without details gets empty fields plus the number in field 15.
    std::vector<std::string> row = ewayRow(key);
    if (row.size() < kEwayFields) row.resize(kEwayFields);
    row[15] = xb::alltrim(number);
    storeEwayRow(key, row);
}

int repeatEway(const std::string& fromDate, const std::string& skipKey, const std::vector<std::string>& row,
               const std::string* number) {
    std::vector<std::string> keys;
    {
        areas::Keep keep;
        if (!keep.select("btemp")) return 0;
        const uint32_t rec = xb::recNo();
        const int order = xb::indexOrd();
        SETORDER("BDE");
        // A soft seek on BDE visits every bill dated on or after fromDate, to the end of the
        // table. Keys are gathered first, and btemp is restored before writing, because
        // setEwayFlag seeks btemp itself.
        for (xb::dbSeek(Value::str(fromDate), 1); !xb::eof(); xb::dbSkip()) {
            const std::string key = ftext("BBN");
            // Skips deleted headers, keys starting with "*", and the bill that was just entered.
            if (xb::deleted() || xb::left(key, 1) == "*" || key == xb::padr(xb::alltrim(skipKey), 7)) continue;
            keys.push_back(key);
        }
        xb::dbSetOrder(order);
        xb::dbGoTo(rec);
    }
    for (const std::string& key : keys) {
        // With a number, only field 15 changes. Otherwise the whole row and the flag are written,
        // and an empty row clears the details and turns the flag off.
        if (number) {
            storeEwayNumber(key, *number);
        } else {
            storeEwayRow(key, row);
            setEwayFlag(key, !row.empty());
        }
    }
    // Returns the number of bills written, not counting the skipped one.
    return int(keys.size());
}

namespace {

// "Press <Y> to repeat these entries to more bills": the bill selection (by its registered names)
// on the sale headers, then the repeat over the bills it takes; the selection memory reset after.
void offerRepeat(const std::string& billDate, const std::string& key, const std::vector<std::string>& row,
                 const std::string* number) {
    // Only a Y, in either case, goes on to the selection.
    if (xb::upper(BWARN(23, "Press <Y> to repeat these entries to more bills")) != "Y") return;
    // Both procedures must exist before either is called.
    if (!xb::findProc("MRP5X") || !xb::findProc("MRP5XX")) {
        BWARN(23, "Incomplete Module :MRP5X");
        return;
    }
    xb::callProc("MRP5X");
    xb::callProc("MRP5XX");
    // The repeat runs after both selection procedures, on btemp as they leave it.
    repeatEway(billDate, key, row, number);
    // The selection's filters go (the caller's area selected again).
    const int here = xb::currentArea();
    // Filters are cleared on btemp and bills wherever they are open, then the area that was
    // current before is selected again.
    for (const char* alias : {"btemp", "bills"})
        if (const int a = xb::areaOf(alias)) {
            xb::dbSelectArea(a);
            xb::dbClearFilter();
        }
    xb::dbSelectArea(here);
    if (xb::findProc("VR00")) xb::callProc("VR00");
}

const std::vector<std::string> kSubTypes = {
    "Supply",       "Import", "Export",  "Job Work",   "For Own Use",         "Job work Returns",
    "Sales Return", "Others", "SKD/CKD", "Line Sales", "Recipient Not Known", "Exhibition or Fairs"};
const std::vector<std::string> kDocTypes = {"Tax Invoice", "Bill of Supply", "Bill of Entry", "Delivery Challan",
                                            "Others"};
const std::vector<std::string> kModes = {"Road", "Rail", "Air", "Ship"};
const std::vector<std::string> kTransactions = {"Regular", "Bill To-Ship To", "Bill From-Dispatch From",
                                                "Combination of 2 and 3"};
const std::vector<std::string> kVehicles = {"Regular", "ODC"};

enum class Step { kNext, kBack, kEsc };

// The name of an option code ("" when out of range).
std::string optionName(const std::vector<std::string>& options, const std::string& code) {
    char* end = nullptr;
    // For example, "2" with kModes gives "Ship". A blank or non-numeric code gives "" because
    // strtol parses nothing.
    const long n = std::strtol(code.c_str(), &end, 10);
    return end != code.c_str() && n >= 0 && size_t(n) < options.size() ? options[size_t(n)] : std::string();
}

// One choice among options, drawn below the field and cleared again; code the option's number.
Step choose(int row, int col, const std::string& prompt, const std::vector<std::string>& options, std::string& code) {
    const std::string saved = xb::saveScreen();
    int first = 1;
    char* end = nullptr;
    // The highlighted option is 1-based and taken from the stored code, so code "3" highlights 4.
    // A blank code highlights 1.
    if (const long n = std::strtol(code.c_str(), &end, 10); end != code.c_str() && n >= 0) first = int(n) + 1;
    int got = 0;
    // Lists longer than seven are split. The twelve sub types become six options plus "More..",
    // followed by the remaining six.
    if (options.size() > 7) {
        // The long list in two: the first six and "More..", then the rest.
        std::vector<std::string> head(options.begin(), options.begin() + 6), tail(options.begin() + 6, options.end());
        head.push_back("More..");
        const int a = chooseOption(row, col, prompt, head, first <= 6 ? first : 7);
        if (a == 7) {
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
            const int b = chooseOption(row, col, prompt, tail, first > 6 ? first - 6 : 1);
            // The second list's choice is shifted by six. Choosing b = 2 gives got 8 and code "7"
            // ("Others"). Esc there counts as going back.
            got = b == 0 ? 0 : b + 6;
        } else {
            got = a;
        }
    } else {
        got = chooseOption(row, col, prompt, options, first);
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    // chooseOption gives 0 on Esc. Any other choice is stored as a zero-based code.
    if (got == 0) return Step::kBack;
    code = std::to_string(got - 1);
    return Step::kNext;
}

}  // namespace

bool askEntry(int row, int col, const std::string& prompt, Value& value, const std::string& mode) {
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = mode;
    WARN(23, prompt);
    GETS(value, f);
    // False when the entry ended with Esc.
    return !f.esc;
}

namespace {

// One text field; mode as GETS takes it.
Step text(int row, int col, const std::string& prompt, int width, std::string& value, const std::string& mode = "x") {
    Value v = Value::str(xb::padr(value, width));
    if (!askEntry(row, col, prompt, v, mode)) return Step::kBack;
    // A value that comes back as non-text leaves the field unchanged.
    value = v.isStr() ? xb::alltrim(v.s()) : value;
    return Step::kNext;
}

Step number(int row, int col, const std::string& prompt, const char* picture, int dec, std::string& value) {
    Value v = Value::num(std::atof(value.c_str()));
    if (!askEntry(row, col, prompt, v, picture)) return Step::kBack;
    char buf[32];
    // The number is formatted with dec decimals, so 12.6 with dec 0 gives "13". A non-number gives
    // "0" at the requested decimals.
    std::snprintf(buf, sizeof buf, "%.*f", dec, v.isNum() ? v.n() : 0.0);
    value = buf;
    return Step::kNext;
}

Step date(int row, int col, const std::string& prompt, std::string& ymd) {
    Value v = Value::date(xb::dateFromDtos(ymd));
    if (!askEntry(row, col, prompt, v, "d")) return Step::kBack;
    // The date is stored back as yyyymmdd text only when the entry is a date.
    if (v.isDate()) ymd = xb::dateToDtos(v.j());
    return Step::kNext;
}

// The state code of the code-book letter of a party ("" when none).
std::string stateOfLetter(const std::string& letter) {
    areas::Keep keep;
    if (xb::alltrim(letter).empty() || !keep.select("sysfirm")) return {};
    SETORDER("VN");
    if (!xb::dbSeek(Value::str("x" + xb::alltrim(letter)), 0)) return {};
    return xb::left(xb::alltrim(ftext("CHB")), 2);
}

// Whether the code book has the dispatch place (kind "r") of code.
bool placeKnown(const std::string& code) {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return false;
    SETORDER("VN");
    // The dispatch place is looked up under the key "r" + code, with the code as typed.
    return xb::dbSeek(Value::str("r" + code), 0);
}

// The e-way details form over row (fields as stored); false after Esc at its first question.
bool askDetails(std::vector<std::string>& row, const std::string& billDate) {
    const auto label = [](int r, int c, const std::string& l, const std::string& v) {
        xb::dispOutAt(r, c, l);
        xb::dispOutAt(r, c + 10, v);
    };
    // Every label is drawn first with its stored value. The row's positions are fixed: 0 mode, 1
    // distance, 7 doc type, 8 sub type, 9 vehicle type, 14 transaction type, and so on.
    label(15, 3, "SubType :", optionName(kSubTypes, row[8]));
    label(15, 40, "DocType :", optionName(kDocTypes, row[7]));
    label(16, 3, "Mode    :", optionName(kModes, row[0]));
    label(16, 40, "Distance:", row[1]);
    label(17, 3, "Transptr:", row[2]);
    label(17, 40, "Trans.Id:", row[3]);
    label(18, 3, "Doc.No  :", row[4]);
    label(18, 40, "Doc.Date:", DTFORMAT(row[5]));
    label(19, 3, "Vehicle :", row[6]);
    label(19, 40, "Tr.Type :", optionName(kTransactions, row[14]));
    label(20, 3, "Dispatch:", row[10]);
    label(20, 40, "Ship-to :", row[11]);
    label(14, 40, "Veh.Type:", optionName(kVehicles, row[9]));
    label(21, 3, "Cess NA :", row[12]);
    label(21, 40, "Others  :", row[13]);
    const std::vector<std::function<Step()>> steps = {
        [&] { return choose(15, 13, "Select sub supply type", kSubTypes, row[8]); },
        [&] { return choose(15, 50, "Select document type", kDocTypes, row[7]); },
        [&] { return choose(16, 13, "Select transport mode", kModes, row[0]); },
        [&] { return number(16, 50, "Enter distance level", "'99999'", 0, row[1]); },
        [&] { return text(17, 13, "Enter trans name / type of vehicle", 23, row[2]); },
        [&] { return text(17, 50, "Enter Transport id ", 15, row[3], "X"); },
        [&] { return text(18, 13, "Enter transport document no.", 15, row[4]); },
        [&] {
            // A blank document date defaults to the bill date.
            if (row[5].empty()) row[5] = billDate;
            return date(18, 50, "Enter Transport document date ", row[5]);
        },
        [&] { return text(19, 13, "Enter transport vehicle no.", 15, row[6], "X"); },
        [&] { return choose(19, 50, "Select transaction type", kTransactions, row[14]); },
        [&] {
            // A dispatch place of the code book (kind "r"); blank for the firm's own premises.
            for (;;) {
                const Step s = text(20, 13, "Enter dispatch place code (blank: own premises)", 5, row[10]);
                // Asks again until the entry is blank, is a known place, or ends with Esc.
                if (s != Step::kNext || row[10].empty() || placeKnown(row[10])) return s;
                BWARN(23, "Not a dispatch place of the code book: " + row[10]);
            }
        },
        [&] {
            for (;;) {
                const Step s = text(20, 50, "Enter ship-to state code (two digits)", 2, row[11]);
                // Asks again until gstStateName knows the code or the entry ends with Esc.
                if (s != Step::kNext || !gstStateName(row[11]).empty()) return s;
                BWARN(23, "Invalid state code: " + row[11]);
            }
        },
        [&] { return choose(14, 50, "Select vehicle type", kVehicles, row[9]); },
        [&] { return number(21, 13, "Enter CESS Non Advol Amount ", "'9999999.99'", 2, row[12]); },
        [&] { return number(21, 50, "Enter Eway Others Amount ", "'9999999.99'", 2, row[13]); },
    };
    // Esc goes back one question, and Esc at the first question abandons the form. Finishing the
    // last question returns true.
    for (size_t i = 0; i < steps.size();) {
        const Step s = steps[i]();
        if (s == Step::kBack) {
            if (i == 0) return false;
            --i;
        } else {
            ++i;
        }
    }
    return true;
}

// The bill the sale headers stand on: its key, date and party's state letter; false when none.
bool currentBill(std::string& key, std::string& date, std::string& partyState) {
    areas::Keep keep;
    // A btemp at end of file has no current bill.
    if (!keep.select("btemp") || xb::eof()) return false;
    key = ftext("BBN");
    date = xb::alltrim(ftext("BDE"));
    const std::string party = ftext("BSC");
    if (keep.select("master")) {
        xb::dbSetOrder(1);
        // partyState keeps its incoming value when master lacks the party.
        if (xb::dbSeek(Value::str(party), 0)) partyState = ftext("DIST");
    }
    return true;
}

}  // namespace

void EWAYBILL() {
    std::string key, billDate, partyState;
    if (!currentBill(key, billDate, partyState)) return;
    std::vector<std::string> row = ewayRow(key);
    // An existing row counts as details only with more than eight fields.
    const bool had = row.size() > 8;
    if (row.size() < kEwayFields) row.resize(kEwayFields);
    if (!had) {
        // A new row: Road, Regular, the party's state as the ship-to state.
        row[0] = row[7] = row[8] = row[9] = row[14] = "0";
        row[11] = stateOfLetter(partyState);
    }
    const std::string saved = xb::saveScreen();
    BOX(13, 1, 22, 78, "N", "Y");
    xb::dispOutAt(14, 3, "E-WayBill:");
    std::string yes = had ? "1" : "0";
    for (;;) {
        const std::string keepScreen = xb::saveScreen();
        // The highlight starts on Yes when the bill already has details.
        const int got = chooseOption(14, 14, "Bill has E-WayBill details", {"No", "Yes"}, yes == "1" ? 2 : 1);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, keepScreen);
        // Esc on this question leaves without storing anything.
        if (got == 0) break;
        yes = got == 2 ? "1" : "0";
        xb::dispOutAt(14, 14, yes == "1" ? "Yes" : "No ");
        // Esc inside the details form, or declining the confirmation, returns to the Yes/No
        // question.
        if (yes == "1" && !askDetails(row, billDate)) continue;
        if (xb::upper(BWARN(23, "Press <Y> to confirm")) != "Y") continue;
        // Choosing No stores an empty row, which deletes the narration and turns the flag off.
        const std::vector<std::string> stored = yes == "1" ? row : std::vector<std::string>{};
        storeEwayRow(key, stored);
        setEwayFlag(key, yes == "1");
        offerRepeat(billDate, key, stored, nullptr);
        break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

void EWAYNOS() {
    std::string key, billDate, partyState;
    if (!currentBill(key, billDate, partyState)) return;
    std::vector<std::string> row = ewayRow(key);
    // The stored number is read from field 15 only when the row has its full length.
    std::string number = row.size() >= kEwayFields ? row[15] : std::string();
    const std::string saved = xb::saveScreen();
    BOX(14, 20, 17, 60, "N", "Y");
    xb::dispOutAt(15, 22, "E-WayBill No:");
    xb::dispOutAt(16, 22, "Confirm:");
    for (;;) {
        if (text(15, 36, "Enter E-WayBill number", 13, number) != Step::kNext) break;
        // A blank number is rejected and asked for again.
        if (number.empty()) {
            BWARN(23, "Invalid eway no:");
            continue;
        }
        const std::string keepScreen = xb::saveScreen();
        const int ok = chooseOption(16, 36, "Confirm", {"Yes", "No"}, 1);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, keepScreen);
        // Esc on the confirmation returns to the number entry. No (2) leaves without storing.
        if (ok == 0) continue;
        if (ok == 1) {
            storeEwayNumber(key, number);
            // The repeat carries only the number, so the empty row passed with it is not written.
            offerRepeat(billDate, key, {}, &number);
        }
        break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

const xb::ProcDef kEInvoiceEwayProcDefs[] = {
    {"EWAYBILL", xb::adapt<EWAYBILL>, xb::PROC_NOT_FROM_TEXT},
    {"EWAYNOS", xb::adapt<EWAYNOS>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kEInvoiceEwayProcs = kEInvoiceEwayProcDefs;

}  // namespace kx
