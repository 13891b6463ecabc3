// The narration store.
#include "core/narration.h"

#include "core/libstate.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

// Rows hold 50 characters and a text keeps at most 10 rows, so only its first 500 characters,
// after trailing blanks are cut, are stored.
constexpr size_t kPieceNarration = 50;
constexpr int kMaxPieces = 10;

std::string fit(std::string_view s, size_t n) {
    std::string out(s.substr(0, n));
    out.resize(n, ' ');
    return out;
}

std::string rtrimNarration(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

// Selects nara (opening it when needed) for the life of the guard, then the caller's area again.
class NaraArea {
public:
    NaraArea() { xb::dbSelectArea(xb::areaOf("NARA")); }  // a free area when it cannot be opened
    ~NaraArea() { xb::dbSelectArea(caller_); }
    NaraArea(const NaraArea&) = delete;
    NaraArea& operator=(const NaraArea&) = delete;

private:
    // Declared before nara_, so the caller's area is read before nara_ is built; the destructor
    // body selects it again before nara_ goes.
    int caller_ = xb::currentArea();
    areas::OpenIfNeeded nara_{"NARA", "nara"};
};

// Gives up every row of the key: each is locked, checked again under the lock (another node may
// have given it up and reused it meanwhile), zeroed and deleted.
void releaseRows(const std::string& key) {
    // Each pass seeks the key from the top: a row given up no longer carries the key, so the loop
    // ends when none is found. A row another node changed meanwhile fails the test under the lock
    // and is only unlocked.
    while (xb::dbSeek(xb::Value::str(key), 0)) {
        uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
        if (!xb::deleted() && (xb::fieldGet("TVR").s() + xb::fieldGet("ENT").s()) == key) {
            xb::fieldPut("TVR", xb::Value::str("00000000"));
            xb::fieldPut("ENT", xb::Value::str("000"));
            xb::fieldPut("SEQ", xb::Value::str("0"));
            xb::dbDelete();
            xb::dbCommit();
        }
        UN_LOCK();
    }
}

}  // namespace

NarrationsOpen::NarrationsOpen() : nara_("NARA", "nara") {}

void NARA0(std::string_view mode, xb::Value& text, std::string_view tvr, std::string_view ent) {
    // The key is the reference cut or padded to 8 and the entry to 3, 11 characters in all.
    std::string t8 = fit(tvr, 8), e3 = fit(ent, 3);
    std::string key = t8 + e3;
    NaraArea nara;
    if (mode == "1") {
        std::string out;
        if (xb::dbSeek(xb::Value::str(key), 0)) {
            while (!xb::eof() && (xb::fieldGet("TVR").s() + xb::fieldGet("ENT").s()) == key) {
                // Rows are joined in index order, each padded to 50, so the text comes back with
                // trailing blanks.
                out += fit(xb::fieldGet("N1").s(), kPieceNarration);
                xb::dbSkip(1);
            }
        }
        text = xb::Value::str(out);
        return;
    }
    // Any other mode does nothing; modes 0 and 2 both give up the old rows first.
    if (mode != "0" && mode != "2") return;
    releaseRows(key);
    if (mode == "2") return;
    std::string body = rtrimNarration(text.s());
    for (int n = 0; n < kMaxPieces; ++n) {
        size_t pos = size_t(n) * kPieceNarration;
        if (body.size() <= pos) break;
        // Each row takes the table lock around GHOST2 and its writes. A 120-character text gives
        // SEQ "0", "1" and "2", the last holding 20 characters and 30 blanks.
        FILELOCK();
        GHOST2();
        xb::fieldPut("TVR", xb::Value::str(t8));
        xb::fieldPut("ENT", xb::Value::str(e3));
        xb::fieldPut("SEQ", xb::Value::str(std::string(1, char('0' + n))));
        xb::fieldPut("N1", xb::Value::str(fit(body.substr(pos, kPieceNarration), kPieceNarration)));
        xb::dbCommit();
        UN_LOCK();
    }
}

std::string readNarration(std::string_view tvr, std::string_view ent) {
    xb::Value v;
    NARA0("1", v, tvr, ent);
    return v.s();
}

void writeNarration(std::string_view tvr, std::string_view ent, std::string_view text) {
    xb::Value v = xb::Value::str(std::string(text));
    NARA0("0", v, tvr, ent);
}

void deleteNarration(std::string_view tvr, std::string_view ent) {
    xb::Value v;
    NARA0("2", v, tvr, ent);
}

}  // namespace kx
