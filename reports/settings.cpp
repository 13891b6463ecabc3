// Stored answers of the report dialogs and the filter of picked records.
#include "reports/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/folders.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

// The stored text is split over three fields of these widths.
constexpr size_t kPiece1 = 40, kPiece2 = 35, kPiece3 = 25, kStored = kPiece1 + kPiece2 + kPiece3;

// Turns one answer into stored text. A number becomes its strValue text with leading blanks cut,
// and an empty date (day number 0) becomes 8 blanks. Other dates become "yyyymmdd", a logic value
// becomes "T" or "F", and text stays as it is. Any other type gives "".
std::string encode(const xb::Value& v) {
    if (v.isNum()) return xb::ltrim(xb::strValue(v));
    if (v.isDate()) {
        if (v.j() == 0) return std::string(8, ' ');
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", xb::dateYear(v.j()), xb::dateMonth(v.j()), xb::dateDay(v.j()));
        return buf;
    }
    if (v.isLogic()) return v.l() ? "T" : "F";
    return v.isStr() ? v.s() : std::string();
}

// The piece read back in the type the answer has now.
void decode(const std::string& piece, xb::Value& answer) {
    // The answer's current type picks how the piece is parsed. A number keeps its own decimals
    // (answer.dec()), and a date needs exactly 8 trimmed characters, else it becomes empty (0). A
    // logic value is true only for "T". Text is padded with padr to its current length, or taken
    // whole when the current text is empty. Answers of any other type are left unchanged.
    if (answer.isNum()) {
        answer = xb::Value::num(xb::valText(piece).n(), answer.dec());
    } else if (answer.isDate()) {
        const std::string t = xb::alltrim(piece);
        // The "yyyymmdd" piece is rearranged into "dd/mm/yyyy" before ctodFormat parses it. A
        // piece of 7 or 9 characters gives the empty date rather than a partial one.
        answer =
            xb::Value::date(t.size() == 8 ? xb::ctodFormat(t.substr(6, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 4),
                                                           "dd/mm/yyyy", 1900)
                                          : 0);
    } else if (answer.isLogic()) {
        answer = xb::Value::logic(xb::alltrim(piece) == "T");
    } else if (answer.isStr()) {
        const size_t len = answer.s().size();
        answer = xb::Value::str(len == 0 ? piece : xb::padr(piece, len));
    }
}

// Returns the field's text when it holds a string, else "", so a non-text field reads as empty in
// the comparisons that use it.
std::string fieldTextSettings(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}

// Stands on the live row of the key; false when there is none.
bool seekRow(const std::string& ace) {
    xb::dbSetOrder(1);
    // The seek alone is not enough: the row found must also carry exactly ace in ACE, so a near or
    // partial match counts as no row.
    return xb::dbSeek(xb::Value::str(ace), 0) && fieldTextSettings("ACE") == ace;
}

}  // namespace

// Every piece after the first gets a "~" in front, and pieces are added while the running length
// stays within kStored (100). Example: "AB" and a true logic give "AB~T". With 98 characters
// already joined, a next piece "~XY" would make 101, so it and every later answer are dropped.
std::string encodeAnswers(const std::vector<xb::Value*>& answers) {
    std::string joined;
    for (size_t i = 0; i < answers.size(); ++i) {
        const std::string piece = (i ? "~" : "") + encode(*answers[i]);
        // An answer that would be cut is not stored: it and those after it keep their values
        // when the row is read.
        if (joined.size() + piece.size() > kStored) break;
        joined += piece;
    }
    return joined;
}

// The row key is "!" plus the first four characters of key, e.g. key "SALES" gives "!SALE"; a
// shorter key is used whole. Keep puts back the caller's work area on every return. A mode other
// than "0", "1" or "2" does nothing.
void SETTINGS(const std::string& mode, const std::string& key, const std::vector<xb::Value*>& answers) {
    areas::Keep keep;
    keep.keep(xb::currentArea());
    areas::OpenIfNeeded area("area", "ace", "ane");
    if (!areas::select("area")) return;
    const std::string ace = "!" + key.substr(0, std::min<size_t>(4, key.size()));
    if (mode == "0") {
        if (!seekRow(ace)) return;
        // The three fields are joined back in their write order (ANE, ANE1, ANE2) and the trailing
        // pad blanks are cut, so the last answer does not gain them.
        const std::string stored =
            xb::rtrim(fieldTextSettings("ANE") + fieldTextSettings("ANE1") + fieldTextSettings("ANE2"));
        size_t from = 0;
        // Each answer takes the text up to the next "~". With stored "A~B" and three answers, the
        // first two get "A" and "B"; from then becomes 4, past the length 3, so the third keeps
        // its value. An empty stored text still decodes the first answer from "".
        for (xb::Value* answer : answers) {
            if (from > stored.size()) break;
            const size_t end = std::min(stored.find('~', from), stored.size());
            decode(stored.substr(from, end - from), *answer);
            from = end + 1;
        }
    } else if (mode == "1") {
        // The text is padded to exactly 100 so the three substr calls below always get their full
        // 40, 35 and 25 characters.
        const std::string text = xb::padr(encodeAnswers(answers), kStored);
        // The file lock is taken before the seek so that the check for an existing row and the
        // write after it happen under one lock.
        FILELOCK();
        if (!seekRow(ace)) GHOST2();
        xb::fieldPut("ACE", xb::Value::str(ace));
        xb::fieldPut("ANE", xb::Value::str(text.substr(0, kPiece1)));
        xb::fieldPut("ANE1", xb::Value::str(text.substr(kPiece1, kPiece2)));
        xb::fieldPut("ANE2", xb::Value::str(text.substr(kPiece1 + kPiece2, kPiece3)));
        xb::dbCommit();
        UN_LOCK();
    } else if (mode == "2") {
        if (!seekRow(ace)) return;
        RECLOCK();
        // ACE is overwritten with "00000" before the delete, so the deleted row no longer matches
        // any "!" key on later seeks.
        xb::fieldPut("ACE", xb::Value::str("00000"));
        xb::dbDelete();
        xb::dbCommit();
        UN_LOCK();
    }
}

// Only the first three characters of the trimmed key count, and all three must be letters or
// digits. "ab1x" gives f_ab1.txt (lower case) in the xdi folder, while "A-1" or a two-character
// key gives "", which makes GETFILT do nothing.
std::string filterFileName(const std::string& key) {
    const std::string code = xb::alltrim(key).substr(0, 3);
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c); }))
        return {};
    return folders::xdi() + "\\f_" + xb::lower(code) + ".txt";
}

// The file holds one line of "~"-separated fields: the options joined by "!", the record numbers
// joined by "!", then one field per answer. Mode "1" writes it, "2" erases it and "0" reads it
// back into options, records and answers.
void GETFILT(const std::string& mode, const std::string& key, std::vector<double>& options,
             std::vector<double>& records, const std::vector<xb::Value*>& answers) {
    const std::string file = filterFileName(key);
    if (file.empty()) return;
    if (mode == "2") {
        if (xb::fileExists(file)) xb::fErase(file);
        return;
    }
    if (mode == "1") {
        std::string line;
        // Options are written 3 wide and record numbers 8 wide, each through strNum with no
        // decimals.
        for (size_t i = 0; i < options.size(); ++i) line += (i ? "!" : "") + xb::strNum(options[i], 3, 0);
        line += "~";
        for (size_t i = 0; i < records.size(); ++i) line += (i ? "!" : "") + xb::strNum(records[i], 8, 0);
        // At most 50 answers are written. Text answers are trimmed here and again when read, so
        // their padding is not kept, unlike in SETTINGS.
        for (size_t i = 0; i < answers.size() && i < 50; ++i) {
            const xb::Value& v = *answers[i];
            line += "~" + (v.isStr() ? xb::alltrim(v.s()) : encode(v));
        }
        xb::memoWrit(file, line, false);
        return;
    }
    if (mode != "0" || !xb::fileExists(file)) return;
    const std::string text = xb::memoRead(file);
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
        const size_t end = text.find('~', from);
        fields.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    // Splits a field on "!" and keeps only values above zero, so blanks, zeros and unparsable
    // pieces drop out; an empty field yields an empty list.
    auto numbers = [](const std::string& field) {
        std::vector<double> out;
        for (size_t from = 0; from <= field.size();) {
            const size_t end = std::min(field.find('!', from), field.size());
            const double n = xb::valText(field.substr(from, end - from)).n();
            if (n > 0) out.push_back(n);
            from = end + 1;
        }
        return out;
    };
    // fields always has at least one element because the split pushes before it checks for the
    // end, so fields[0] exists even for an empty file.
    options = numbers(fields[0]);
    records = fields.size() > 1 ? numbers(fields[1]) : std::vector<double>{};
    // An answer with no field in the file keeps its value.
    for (size_t i = 0; i < answers.size() && i + 2 < fields.size(); ++i) {
        xb::Value& answer = *answers[i];
        if (answer.isStr())
            answer = xb::Value::str(xb::alltrim(fields[i + 2]));
        else
            decode(fields[i + 2], answer);
    }
}

// Only the first letter of kind counts, lower-cased, so "Xsales" works as "x". The list is the
// memvar MRP5X_REC (or the Y, Z or N one). When it is missing, not an array or empty, the filter
// is left untouched.
void F_FILTER(const std::string& kind) {
    const std::string k = xb::lower(kind.substr(0, std::min<size_t>(1, kind.size())));
    if (k != "x" && k != "y" && k != "z" && k != "n") return;
    const xb::Value* list = xb::findMemvar("MRP5" + xb::upper(k) + "_REC");
    if (!list || !list->isArray() || list->a().items.empty()) return;
    const std::string condition = " ascan(mrp5" + k + "_rec,recn()) > 0.00 ";
    std::string text = xb::dbFilter();
    // The filter is kept trimmed: look for the condition without its outer blanks.
    if (text.find(xb::alltrim(condition)) == std::string::npos)
        text = xb::alltrim(text).empty() ? condition : text + " .and.  " + condition;
    // The condition is added only once, so a second call with the same kind leaves the filter as
    // the first call left it. An existing filter "DEL=.F." becomes "DEL=.F. .and.
    // ascan(mrp5x_rec,recn()) > 0.00" after the trim. The pointer then goes to the first record
    // that passes.
    xb::dbSetFilter(xb::alltrim(text));
    xb::dbGoTop();
}

namespace {

// SETTINGS(mode, key, answer1 .. answer20): the answers by reference.
xb::Value pSETTINGS(xb::Args& a) {
    std::vector<xb::Value*> answers;
    // Arguments 3 to 22 are passed as pointers into the argument list, so mode "0" changes the
    // caller's variables in place.
    for (size_t i = 2; i < a.count() && i < 22; ++i) answers.push_back(&a[i]);
    SETTINGS(a.text(0), a.text(1), answers);
    return xb::Value();
}

xb::Value pF_FILTER(xb::Args& a) {
    F_FILTER(a.text(0));
    return xb::Value();
}

// GETFILT(mode, key, options, records, answer1 .. answer50): arrays and answers by reference.
xb::Value pGETFILT(xb::Args& a) {
    // A non-numeric element becomes 0, which the read side later drops.
    auto numbers = [](const xb::Value& v) {
        std::vector<double> out;
        if (v.isArray())
            for (const xb::Value& x : v.a().items) out.push_back(x.isNum() ? x.n() : 0);
        return out;
    };
    auto array = [](const std::vector<double>& ns) {
        std::vector<xb::Value> items;
        for (double n : ns) items.push_back(xb::Value::num(n));
        return xb::Value::array(std::move(items));
    };
    std::vector<double> options = numbers(a[2]), records = numbers(a[3]);
    std::vector<xb::Value*> answers;
    for (size_t i = 4; i < a.count() && i < 54; ++i) answers.push_back(&a[i]);
    GETFILT(a.text(0), a.text(1), options, records, answers);
    // The arrays are written back only after a read; after a write or an erase the caller's arrays
    // are not replaced.
    if (a.text(0) == "0") {
        a[2] = array(options);
        a[3] = array(records);
    }
    return xb::Value();
}

// SETTINGS and GETFILT carry PROC_NOT_FROM_TEXT; F_FILTER has no flag.
const xb::ProcDef kSettingsProcDefs[] = {
    {"SETTINGS", pSETTINGS, xb::PROC_NOT_FROM_TEXT},
    {"GETFILT", pGETFILT, xb::PROC_NOT_FROM_TEXT},
    {"F_FILTER", pF_FILTER},
};

}  // namespace

const xb::ProcTable kSettingsProcs = kSettingsProcDefs;

}  // namespace kx
