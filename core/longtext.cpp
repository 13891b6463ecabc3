// The long texts of a bill or entry in nara1: one text under a key (BBN 8 + BDC 2), kept in rows
// of 18 characters.
#include "core/longtext.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

using xb::Value;

namespace {

constexpr size_t kPiece = 18, kFirst = 6;

// nara1 on its key order for the life of the guard (opened when no area holds it).
struct Nara1 {
    areas::OpenIfNeeded open{"NARA1", "nara1"};
    areas::Keep keep;
    bool ok = false;
    Nara1() {
        ok = keep.select("NARA1");
        if (ok) SETORDER("BBN+BDC");
    }
};

std::vector<uint32_t> rowsOf(const std::string& key) {
    std::vector<uint32_t> rows;
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") + ftext("BDC") == key; xb::dbSkip())
        rows.push_back(xb::recNo());
    return rows;
}

}  // namespace

void writeLongText(const std::string& key10, const std::string& text) {
    Nara1 n;
    if (!n.ok) return;
    const std::string key = xb::padr(key10, 10);
    // One table lock over the removal and the new rows: another node reads the old text or the
    // new one, never half of each.
    FILELOCK();
    for (uint32_t r : rowsOf(key)) {
        xb::dbGoTo(r);
        xb::fieldPut("BBN", Value::str("00000000"));
        xb::fieldPut("BDC", Value::str("00"));
        xb::dbDelete();
    }
    xb::dbCommit();
    const std::string t = xb::rtrim(text);
    int row = 1;
    for (size_t at = 0; at < t.size(); at += kPiece, ++row) {
        const std::string piece = t.substr(at, kPiece);
        GHOST2();
        xb::fieldPut("BBN", Value::str(key.substr(0, 8)));
        xb::fieldPut("BDC", Value::str(key.substr(8, 2)));
        xb::fieldPut("SUBT", Value::str(std::string(1, static_cast<char>(48 + row))));
        xb::fieldPut("BGC", Value::str(piece.substr(0, std::min(kFirst, piece.size()))));
        xb::fieldPut("BOA", Value::str(piece.size() > kFirst ? piece.substr(kFirst) : std::string()));
    }
    xb::dbCommit();
    UN_LOCK();
}

std::string readLongText(const std::string& key10) {
    Nara1 n;
    if (!n.ok) return {};
    const std::string key = xb::padr(key10, 10);
    std::vector<std::pair<std::string, std::string>> parts;
    for (uint32_t r : rowsOf(key)) {
        xb::dbGoTo(r);
        parts.emplace_back(ftext("SUBT"), xb::padr(ftext("BGC"), kFirst) + xb::padr(ftext("BOA"), kPiece - kFirst));
    }
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& p : parts) out += p.second;
    return xb::rtrim(out);
}

}  // namespace kx
