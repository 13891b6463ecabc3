// The designer's writes to crforms, chforms and cvforms.
#include "backoffice/designer_store.h"

#include <algorithm>

#include "backoffice/designer.h"
#include "backoffice/designer_internal.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx::designer {

namespace {

using xb::Value;

// Keeps the print-format tables in step while a format is edited, copied, removed or replaced:
// crforms holds one row per format (FCO code plus FNO letter), chforms its lines keyed by NN, and
// cvforms its variables picked by FNO and FNO0. recordsOf finds records by key prefix, and
// formatRecord and letterVariables narrow its result. Each public routine selects its table
// through an areas::Keep, then writes under RECLOCK or FILELOCK and commits before UN_LOCK. A
// removed line is rekeyed "00000" and deleted rather than erased, and freshLine takes such a
// record back before appending. Copies are read whole into Rows before the first write.
std::string textDesignerStore(const char* name) { return fieldText(name); }

// Writes the fields of a row that the current table has.
void putRow(const Row& r) {
    // Fields the current table lacks are skipped, so a Row read from one table can be written into
    // another table with a different layout.
    for (const auto& [name, value] : r)
        if (xb::fieldPos(name)) xb::fieldPut(name, value);
}

// Replaces the value of the first field with that name; a name the Row lacks is appended, so the
// Row gains the field.
void setIn(Row& r, const std::string& name, const Value& v) {
    for (auto& [n, value] : r)
        if (n == name) {
            value = v;
            return;
        }
    r.emplace_back(name, v);
}

// Gives an empty string both for an absent field and for a non-text value.
std::string textOf(const Row& r, const std::string& name) {
    for (const auto& [n, value] : r)
        if (n == name) return value.isStr() ? value.s() : std::string();
    return {};
}

// The records whose key field begins with prefix: by the table's index (order 1) when it has one,
// else (a master table copied in without its index) in record order.
std::vector<uint32_t> recordsOf(const std::string& prefix, const char* keyField) {
    std::vector<uint32_t> recs;
    // Only the first prefix.size() characters are compared. A key shorter than the prefix never
    // matches, and an empty prefix matches every record.
    const auto matches = [&] { return textDesignerStore(keyField).compare(0, prefix.size(), prefix) == 0; };
    if (GETNTXFL().empty()) {
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (matches()) recs.push_back(xb::recNo());
        return recs;
    }
    xb::dbSetOrder(1);
    // The loop stops at the first record that no longer matches, so it relies on order 1 keeping
    // all keys with this prefix together.
    xb::dbSeek(Value::str(prefix), 0);
    for (; !xb::eof() && matches(); xb::dbSkip()) recs.push_back(xb::recNo());
    return recs;
}

// The record of the format key in a table of formats, 0 when none.
uint32_t formatRecord(const std::string& key) {
    // The 3-character report code finds the candidates, and the full key picks one. For example,
    // key "021B" matches the record with FCO "021" and FNO "B".
    for (uint32_t r : recordsOf(key.substr(0, 3), "FCO")) {
        xb::dbGoTo(r);
        if (textDesignerStore("FCO") + textDesignerStore("FNO") == key) return r;
    }
    return 0;
}

// Stands on a fresh line record: a removed one (key "00000") taken back, else a new one. The
// caller holds the table lock.
void freshLine() {
    // The test below needs the seek to be able to stand on a deleted record, and show is held for
    // that span.
    DeletedVisible show;
    xb::dbSetOrder(1);
    // All three tests must pass, so a live record or a neighbouring key is never reused; otherwise
    // a new record is added.
    if (xb::dbSeek(Value::str("00000"), 0) && xb::deleted() && textDesignerStore("NN") == "00000")
        xb::dbRecall();
    else
        ADDREC();
}

// Appends a line copied from a row under the section key (the caller holds the table lock).
void appendLineRow(const Row& r, const std::string& sectionKey) {
    freshLine();
    // The copied row's own NN is written here and then overwritten by the section key, so this
    // order matters.
    putRow(r);
    xb::fieldPut("NN", Value::str(sectionKey));
}

void appendVariableRow(const Row& r, const std::string& letter) {
    // Variables never reuse a deleted record. FNO0 is set after putRow so that the new letter
    // replaces the one in the copy.
    ADDREC();
    putRow(r);
    xb::fieldPut("FNO0", Value::str(letter));
}

// The variables of the report code that belong to one format letter.
std::vector<uint32_t> letterVariables(const std::string& code, const std::string& letter) {
    std::vector<uint32_t> recs;
    // Candidates are the records whose FNO begins with the report code; FNO0 then keeps only the
    // letter's own variables.
    for (uint32_t r : recordsOf(code, "FNO")) {
        xb::dbGoTo(r);
        if (textDesignerStore("FNO0") == letter) recs.push_back(r);
    }
    return recs;
}

// Positions on rec before taking the record lock, and commits before unlocking, so the deletion is
// written while the lock is still held.
void deleteUnderLock(uint32_t rec) {
    xb::dbGoTo(rec);
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
}

// Needs a lock held by the caller. Rekeying NN to "00000" takes the line out of its section's
// prefix range, where freshLine can find it again.
void removeLineHere() {
    xb::fieldPut("NN", Value::str("00000"));
    xb::fieldPut("SEQ", Value::num(0));
    xb::dbDelete();
}

}  // namespace

Row currentRow() {
    Row r;
    for (int i = 1; i <= xb::fieldCount(); ++i) r.emplace_back(xb::fieldName(i), xb::fieldGet(i));
    return r;
}

int nextLineSeq(const std::string& sectionKey) {
    areas::Keep keep;
    // An unselectable table gives 5, the same as an empty section.
    if (!keep.select("chforms")) return 5;
    const std::vector<uint32_t> recs = recordsOf(sectionKey, "NN");
    int last = 0;
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        last = std::max(last, int(xb::fieldGet("SEQ").n()));
    }
    // For example, a last SEQ of 8990 gives 8995, while 8995 would give 9000 and so leads to
    // renumbering.
    if (last + 5 <= kMaxSeq) return last + 5;
    FILELOCK();
    // Read again under the lock: another node may have added lines meanwhile.
    const std::vector<uint32_t> locked = recordsOf(sectionKey, "NN");
    int seq = 0;
    for (uint32_t r : locked) {
        xb::dbGoTo(r);
        seq += 5;
        xb::fieldPut("SEQ", Value::num(seq));
    }
    xb::dbCommit();
    UN_LOCK();
    return seq + 5;
}

uint32_t writeLine(uint32_t rec, const std::string& sectionKey, const LineFields& f, const Row& extra) {
    areas::Keep keep;
    if (!keep.select("chforms")) return 0;
    // A new line takes the whole table lock because freshLine may either recall a record or append
    // one. The defaults below are set only for new lines, so editing a line keeps what its record
    // holds.
    if (rec == 0) {
        FILELOCK();
        freshLine();
        xb::fieldPut("NN", Value::str(sectionKey));
        xb::fieldPut("KFILE", Value::str("0"));
        xb::fieldPut("PFST", Value::str("YNNNN"));
        xb::fieldPut("PFS", Value::num(8));
    } else {
        xb::dbGoTo(rec);
        RECLOCK();
    }
    // The clamp keeps SEQ within the four digits the index key allows.
    xb::fieldPut("SEQ", Value::num(std::clamp(f.seq, 0, kMaxSeq)));
    xb::fieldPut("NR", Value::num(f.rowPlus));
    xb::fieldPut("NC", Value::num(f.position));
    xb::fieldPut("ND1", Value::str(f.expression));
    xb::fieldPut("NZERO1", Value::str(f.condition));
    // Blank qr fields leave the stored values as they are. When keepsTotal is set, runningTotal is
    // written to UVAR after qrHeight and so replaces it.
    if (!f.qrWidth.empty()) xb::fieldPut("KVALUE", Value::str(f.qrWidth));
    if (!f.qrHeight.empty()) xb::fieldPut("UVAR", Value::str(f.qrHeight));
    if (f.keepsTotal) xb::fieldPut("UVAR", Value::str(f.runningTotal));
    // extra is written last, so its fields override any field set above.
    putRow(extra);
    const uint32_t written = xb::recNo();
    // A final-account line whose total names another line by its record number (a line copied
    // from another) keeps its total under its own number.
    if (f.keepsTotal) {
        // For example, a line copied from record 42 carries "00042", and written as record 57 it
        // gets "00057". A UVAR that is not five digits, such as a variable name, is left alone.
        const std::string named = xb::alltrim(xb::fieldGet("UVAR").s());
        const std::string own = xb::strZero(double(written), 5);
        if (named.size() == 5 && std::all_of(named.begin(), named.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            named != own)
            xb::fieldPut("UVAR", Value::str(own));
    }
    xb::dbCommit();
    UN_LOCK();
    return written;
}

void removeLine(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("chforms")) return;
    xb::dbGoTo(rec);
    RECLOCK();
    removeLineHere();
    xb::dbCommit();
    UN_LOCK();
}

void deleteVariable(uint32_t rec) {
    areas::Keep keep;
    // Nothing is done when cvforms cannot be selected.
    if (keep.select("cvforms")) deleteUnderLock(rec);
}

char insertFormat(const std::string& fromKey, const std::string& name, bool repeat) {
    // "021B" splits into the code "021" and the letter "B".
    const std::string code = fromKey.substr(0, 3), from = fromKey.substr(3, 1);
    Row row;
    std::vector<Row> lines, variables;
    {
        areas::Keep keep;
        if (!keep.select("crforms")) return 0;
        // The source row, lines and variables are all read before anything is written.
        const uint32_t r = formatRecord(fromKey);
        if (r == 0) return 0;
        xb::dbGoTo(r);
        row = currentRow();
    }
    if (repeat) {
        const FormatCopy copy = readFormat(fromKey, "crforms", "chforms", "cvforms");
        lines = copy.lines;
        variables = copy.variables;
    }
    char letter = 0;
    {
        areas::Keep keep;
        keep.select("crforms");
        // The letter is chosen and the row added under one table lock, so two nodes cannot take
        // the same letter.
        FILELOCK();
        letter = freeFormatLetter(code);
        if (letter != 0) {
            ADDREC();
            putRow(row);
            // putRow copies the source's FNO and FNA, which are then replaced.
            xb::fieldPut("FNO", Value::str(std::string(1, letter)));
            xb::fieldPut("FNA", Value::str(name));
            xb::dbCommit();
        }
        UN_LOCK();
    }
    if (letter == 0 || !repeat) return letter;
    const std::string key = code + letter;
    {
        areas::Keep keep;
        keep.select("chforms");
        FILELOCK();
        // The new NN is the new key plus the fifth character of the old NN. For example, "021B2"
        // becomes "021C2" for letter C.
        for (const Row& l : lines) appendLineRow(l, key + textOf(l, "NN").substr(4, 1));
        xb::dbCommit();
        UN_LOCK();
    }
    // Only the letter's own variables: those of letter "1" serve every format of the report.
    if (from > "1") {
        areas::Keep keep;
        keep.select("cvforms");
        FILELOCK();
        for (const Row& v : variables) appendVariableRow(v, std::string(1, letter));
        xb::dbCommit();
        UN_LOCK();
    }
    return letter;
}

void removeFormat(const std::string& key) {
    const std::string code = key.substr(0, 3), letter = key.substr(3, 1);
    // Keys without a letter, and system-supplied letters, are left untouched.
    if (letter.empty() || systemFormatLetter(letter[0])) return;
    areas::Keep keep;
    if (keep.select("crforms"))
        if (const uint32_t r = formatRecord(key)) deleteUnderLock(r);
    if (keep.select("chforms"))
        for (uint32_t r : recordsOf(key, "NN")) removeLine(r);
    if (keep.select("cvforms"))
        for (uint32_t r : letterVariables(code, letter)) deleteUnderLock(r);
}

FormatCopy readFormat(const std::string& key, const std::string& formats, const std::string& lines,
                      const std::string& variables) {
    FormatCopy copy;
    const std::string code = key.substr(0, 3), letter = key.substr(3, 1);
    areas::Keep keep;
    // A table whose alias cannot be selected is skipped. The row stays empty when there is no
    // format row, and RPLFORM tests for that.
    if (keep.select(formats))
        if (const uint32_t r = formatRecord(key)) {
            xb::dbGoTo(r);
            copy.row = currentRow();
        }
    if (keep.select(lines))
        for (uint32_t r : recordsOf(key, "NN")) {
            xb::dbGoTo(r);
            copy.lines.push_back(currentRow());
        }
    if (keep.select(variables))
        for (uint32_t r : letterVariables(code, letter)) {
            xb::dbGoTo(r);
            copy.variables.push_back(currentRow());
        }
    return copy;
}

void replaceFormat(const std::string& key, const FormatCopy& copy) {
    const std::string code = key.substr(0, 3), letter = key.substr(3, 1);
    areas::Keep keep;
    if (keep.select("crforms")) {
        if (const uint32_t r = formatRecord(key)) {
            xb::dbGoTo(r);
            Row row = copy.row;
            // The copy takes the target's code and letter, and keeps the target's own PTR, which
            // is read while positioned on the target's record.
            setIn(row, "FCO", Value::str(code));
            setIn(row, "FNO", Value::str(letter));
            setIn(row, "PTR", xb::fieldGet("PTR"));
            RECLOCK();
            putRow(row);
            xb::dbCommit();
            UN_LOCK();
        }
    }
    if (keep.select("chforms")) {
        // The old lines are rekeyed and deleted first, so freshLine can take their records back
        // for the new lines.
        FILELOCK();
        for (uint32_t r : recordsOf(key, "NN")) {
            xb::dbGoTo(r);
            removeLineHere();
        }
        // Padding to five characters makes sure the fifth character exists, so a four-character NN
        // gives a blank section character.
        for (const Row& l : copy.lines) appendLineRow(l, key + xb::padr(textOf(l, "NN"), 5).substr(4, 1));
        xb::dbCommit();
        UN_LOCK();
    }
    // Variables of letter "1" serve every format and stay unchanged.
    if (letter > "1" && keep.select("cvforms")) {
        FILELOCK();
        for (uint32_t r : letterVariables(code, letter)) {
            xb::dbGoTo(r);
            // Old variables are only deleted, because appendVariableRow always appends new
            // records.
            xb::dbDelete();
        }
        for (const Row& v : copy.variables) appendVariableRow(v, letter);
        xb::dbCommit();
        UN_LOCK();
    }
}

bool RPLFORM(const std::string& sourceKey, const std::string& targetKey, const std::string& formats,
             const std::string& lines, const std::string& variables) {
    // Both keys must be exactly four characters long.
    if (sourceKey.size() != 4 || targetKey.size() != 4 || systemFormatLetter(targetKey.back())) return false;
    {
        areas::Keep keep;
        // The target format must already exist; no row is created.
        if (!keep.select("crforms") || formatRecord(targetKey) == 0) return false;
    }
    const FormatCopy copy = readFormat(sourceKey, formats, lines, variables);
    if (copy.row.empty()) return false;
    replaceFormat(targetKey, copy);
    return true;
}

}  // namespace kx::designer
