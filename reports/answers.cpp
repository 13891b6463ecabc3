// Stored answers of the report dialogs in the customer table.
#include "reports/answers.h"

#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace kx::answers {

namespace {

// The key is padded to 5 characters, so the seek on order 1 of the customer table matches a CCC
// written from a shorter key.
std::string key5(const std::string& key) { return xb::padr(key, 5); }

}  // namespace

// The result always has one entry per field asked. Every entry is "" when the customer table
// cannot be selected or has no row for the key. The texts come from ftext as the field holds them.
std::vector<std::string> read(const std::string& key, const std::vector<std::string>& fields) {
    std::vector<std::string> out(fields.size());
    areas::OpenIfNeeded c("CUSTOMER", "ccc");
    areas::Keep keep;
    if (!keep.select("CUSTOMER")) return out;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5(key)), 0)) return out;
    for (size_t i = 0; i < fields.size(); ++i) out[i] = ftext(fields[i]);
    return out;
}

bool write(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
    areas::OpenIfNeeded c("CUSTOMER", "ccc");
    areas::Keep keep;
    if (!keep.select("CUSTOMER")) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5(key)), 0)) {
        // Made under the table lock, so that two nodes never add the row twice.
        FILELOCK();
        // A second seek under the lock covers a row that another node added between the first seek
        // and the lock.
        if (!xb::dbSeek(xb::Value::str(key5(key)), 0)) {
            ADDREC();
            xb::fieldPut("CCC", xb::Value::str(key));
            xb::dbCommit();
        }
        UN_LOCK();
    }
    // The record lock is taken on the row just found or just added, whichever it is.
    RECLOCK();
    for (const auto& [field, text] : values) xb::fieldPut(field, xb::Value::str(text));
    xb::dbCommit();
    UN_LOCK();
    return true;
}

std::string dateOr(const std::string& stored, const std::string& fallback, const std::string& first,
                   const std::string& last) {
    const std::string d = xb::alltrim(stored);
    // The stored text must trim to exactly 8 characters, parse as a nonzero date, and fall within
    // first..last compared as text. Anything else gives the fallback.
    if (d.size() != 8 || xb::dateFromDtos(d) == 0 || d < first || d > last) return fallback;
    return d;
}

int digitOr(const std::string& stored, size_t position, int max, int fallback) {
    if (position >= stored.size()) return fallback;
    // For example, stored "12" at position 1 with max 1 gives 2, which is above max, so the
    // fallback is returned.
    const int d = stored[position] - '0';
    return d >= 0 && d <= max ? d : fallback;
}

}  // namespace kx::answers
