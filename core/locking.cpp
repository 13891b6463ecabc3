// Record and table locking, append and record reuse.
#include "core/locking.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/corelib.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

// A short pause between lock tries, so that a waiting node does not spin.
void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// The key of the current record in the controlling order.
std::string currentKey() {
    // indexKey(0) is the controlling order's key expression, evaluated on the current record. With
    // no controlling order, or a key that is not text, the result is empty; an empty key begins
    // with no zero key, so reuseFree then appends at once.
    std::string k = xb::indexKey(0);
    if (k.empty()) return {};
    xb::Value v = xb::evalText(k);
    return v.isStr() ? v.s() : std::string();
}

// substr stops at the end of s, so a key shorter than p never matches: "00000" does not begin with
// "0000000".
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// GHOST and GHOST00: the first deleted record under the zero key, taken under its record lock
// and made live before the lock goes, so that no other node can take it too.
void reuseFree(std::string_view zero) {
    // Only deleted records are taken, so they must stay visible while the zero keys are walked;
    // the setting is put back when show goes, also on the early return.
    DeletedVisible show;
    for (;;) {
        bool again = false;
        xb::dbSeek(xb::Value::str(std::string(zero)), 0);
        while (!xb::eof() && startsWith(currentKey(), zero)) {
            if (!xb::deleted()) {  // live: taken by another node, its key not yet written
                xb::dbSkip(1);
                continue;
            }
            // The record number is kept before the lock because the lock is waited for with no
            // limit, as long as another node holds that record.
            uint32_t r = xb::recNo();
            while (!xb::dbRLock(r)) pause();
            xb::dbGoTo(r);  // read it again under the lock
            // Between the unlocked read and the lock another node may have revived the record or
            // written a key into it, so both tests are made again on the fresh copy.
            if (xb::deleted() && startsWith(currentKey(), zero)) {
                // Recalled and committed before the lock goes, so a node that locks the record
                // next reads it live and passes it by.
                xb::dbRecall();
                xb::dbCommit();
                xb::dbRUnlock(r);
                xb::dbGoTo(r);
                return;
            }
            xb::dbRUnlock(r);
            again = true;  // someone took it first: look again from the top
            break;
        }
        // The walk ran out of zero keys without finding a free record, so a new one is appended.
        if (!again) break;
    }
    ADDREC();
}

}  // namespace

// At end of file there is no record to lock; otherwise the lock is retried with no limit.
void RECLOCK() {
    if (xb::eof()) return;
    while (!xb::rLock()) pause();
}

void FILELOCK() {
    while (!xb::fLock()) pause();
}

void UN_LOCK() { xb::dbUnlock(); }

// Growth is judged by lastRec before and after the append: a count that did not rise means the
// append did not take, even with netErr clear. On a LAN the append is retried every half second
// until it takes; on a single machine the error loop below is reached at once.
void ADDREC() {
    uint32_t before = xb::lastRec();
    xb::dbAppend();
    uint32_t after = xb::lastRec();
    if (folders::onLan()) {
        while (xb::netErr() || after <= before) {
            xb::dbAppend();
            after = xb::lastRec();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    // A table that did not grow leaves the caller on some other record: its writes must not land
    // there, so this is an error the caller cannot go past (it may be retried).
    while (xb::netErr() || after <= before) {
        xb::Error e;
        e.genCode = xb::EG_APPENDLOCK;
        e.description = "No record added at " + std::to_string(after);
        e.operation = "ADDREC";
        e.filename = xb::aliasName();
        e.canRetry = true;
        xb::ErrorAnswer a = xb::raise(e);
        // Any answer but Retry throws the error, so the caller never writes into the record it
        // stood on.
        if (a.kind != xb::ErrorAnswer::Retry) throw xb::RuntimeError(e);
        // The count is taken afresh before each retry, so each retry is judged against the table
        // as it stands then.
        before = xb::lastRec();
        xb::dbAppend();
        after = xb::lastRec();
    }
}

void GHOST() { reuseFree("0000000"); }

void GHOST00() { reuseFree("00000"); }

// AREA is keyed with five zeros, every other table with seven. No record lock is taken: only the
// record the seek finds is looked at, and a live one there means an append.
void GHOST2() {
    std::string zero = xb::upper(xb::aliasName()) == "AREA" ? "00000" : "0000000";
    DeletedVisible show;
    if (xb::dbSeek(xb::Value::str(zero), 0) && xb::deleted())
        xb::dbRecall();
    else
        ADDREC();
}

bool DBFTOP() {
    if (xb::used()) xb::dbGoTop();
    return true;
}

// Only the first ten orders are tried and the first prefix match wins: "BBN" picks an order keyed
// "BBN+BDC". With no match the order stays; an empty key matches order 1.
void SETORDER(std::string_view key) {
    std::string want = xb::upper(xb::alltrim(key));
    int n = std::min(xb::ordCount(), 10);
    for (int i = 1; i <= n; ++i) {
        if (startsWith(xb::upper(xb::indexKey(i)), want)) {
            xb::dbSetOrder(i);
            return;
        }
    }
}

std::string GETALIASNO(std::string_view alias) {
    std::string want = xb::upper(xb::alltrim(alias));
    int saved = xb::currentArea();
    for (int i = 1; i <= 60; ++i) {
        xb::dbSelectArea(i);
        if (xb::used() && xb::upper(xb::aliasName()) == want) return std::to_string(i);
    }
    xb::dbSelectArea(saved);
    return "0";
}

std::vector<std::string> GETNTXFL() {
    std::vector<std::string> out;
    int n = std::min(xb::ordCount(), 10);
    for (int i = 1; i <= n; ++i) out.push_back(xb::ordName(i));
    return out;
}

void DD_OPN(xb::Value& name, xb::Value& area, xb::Value& ntx, xb::Value& firmTables, xb::Value& sysTables) {
    std::string table = xb::upper(xb::alltrim(name.s()));
    auto listed = [&](const xb::Value& list) {
        if (!list.isArray()) return false;
        for (const auto& it : list.a().items)
            if (xb::upper(xb::alltrim(it.s())) == table) return true;
        return false;
    };
    // Names are compared trimmed and in upper case; a table in both lists is taken from XDI, one
    // in neither from YDI.
    std::string folder;
    if (listed(firmTables))
        folder = rs::XDI.text();
    else if (listed(sysTables))
        folder = rs::ZDI.text();
    else
        folder = rs::YDI.text();
    std::string base = folder.empty() ? std::string() : folder + "\\";

    bool blank = area.isNil() || (area.isStr() && xb::alltrim(area.s()).empty()) || (area.isNum() && area.n() == 0);
    if (blank) {
        xb::dbSelectArea(0);
    } else {
        // A text area is first taken as an alias; when no area holds it the text is read as a
        // number, so "7" selects area 7 and unknown text gives 0.
        int n = area.isNum() ? int(area.n()) : xb::areaOf(xb::alltrim(area.s()));
        if (n == 0) n = std::atoi(xb::alltrim(area.s()).c_str());
        xb::dbSelectArea(n);
    }
    if (xb::used()) xb::dbCloseArea();
    xb::dbUseArea(false, base + table, table, 1);
    int used = xb::currentArea();
    // The area is written back in the caller's type: a blank text area comes back as, say, "3"
    // when area 3 was used.
    area = area.isStr() ? xb::Value::str(std::to_string(used)) : xb::Value::num(used);

    if (ntx.isArray()) {
        std::string work = rs::YDI.text();
        for (const auto& it : ntx.a().items) {
            std::string file = xb::alltrim(it.s());
            if (file.empty()) continue;
            std::string here = base + file;
            std::string dosName = here;
            // Only the existence test adds ".ntx" to a name without extension; dbSetIndex gets the
            // name as listed, and an index missing from the table's folder is taken from YDI.
            if (dosName.find('.') == std::string::npos) dosName += ".ntx";
            if (std::filesystem::exists(xb::hostPath(dosName)))
                xb::dbSetIndex(here);
            else
                xb::dbSetIndex((work.empty() ? std::string() : work + "\\") + file);
        }
    }
}

// Only the first ten orders are searched for a key that is exactly BBN when trimmed; the order 2
// key in the message stays empty when PBTEMP is not open.
void INDKEY(std::string_view procName) {
    int saved = xb::currentArea();
    std::string key;
    if (xb::dbSelectArea(std::string_view("PBTEMP")) && xb::used()) {
        // The key order may be attached anywhere in the list: it is found by its key and made
        // the controlling one.
        for (int i = 1; i <= std::min(xb::ordCount(), 10); ++i)
            if (xb::upper(xb::alltrim(xb::indexKey(i))) == "BBN") {
                xb::dbSetOrder(i);
                xb::dbSelectArea(saved);
                return;
            }
        key = xb::indexKey(2);
    }
    xb::dbSelectArea(saved);
    libMessage("Defective indexkey after " + std::string(procName) + "  " + key, 23);
    xb::dbCloseAll();
    throw xb::QuitRequest{1};
}

bool indexesSound() {
    struct Check {
        const char* table;
        const char* index;
        const char* field;
    };
    const bool editionA = rs::MVL.text() == "A";
    const Check checks[] = {
        {"master", "mce", "MCE"},
        {"customer", "ccc", "CCC"},
        {"area", "ace", "ACE"},
        {"area1", "ace1", "ACE"},
        {"btemp", "bbn1", "BBN"},
        {"pbtemp", "pbbn1", "BBN"},
        {"product", editionA ? "xiic" : "kiic", "IIC"},
    };
    std::string xdi = rs::XDI.text();
    std::string base = xdi.empty() ? std::string() : xdi + "\\";
    bool sound = true;
    for (const auto& c : checks) {
        // Each table is opened in area 1, closing whatever the caller had there, and area 1 is
        // left closed at the end; a table that cannot be opened is skipped.
        xb::dbSelectArea(1);
        if (xb::used()) xb::dbCloseArea();
        if (!xb::dbUseArea(false, base + c.table, c.table, 1)) continue;
        xb::dbSetIndex(base + c.index);
        uint32_t last = xb::lastRec();
        if (last == 0) break;  // an empty table ends the whole check
        // At most the last 51 records are tried, from the end: with 120 records the check runs 120
        // down to 70, with 30 it runs 30 down to 1. first is never below 1, so the unsigned loop
        // cannot wrap.
        uint32_t first = last > 50 ? last - 50 : 1;
        for (uint32_t r = last; r >= first && sound; --r) {
            xb::dbGoTo(r);
            if (xb::deleted()) continue;
            xb::Value key = xb::fieldGet(c.field);
            if (key.isStr() && xb::alltrim(key.s()).empty()) continue;
            // A key passes only when the seek finds it and lands on this very record; of two live
            // records sharing a key, the one the seek does not land on fails.
            if (!xb::dbSeek(key, 0) || xb::recNo() != r) sound = false;
        }
        if (!sound) break;
    }
    xb::dbSelectArea(1);
    if (xb::used()) xb::dbCloseArea();
    return sound;
}

void CHK_IND() {
    if (indexesSound()) return;
    libMessage("Corrupted Indexes!", 21);
    libMessage("Executing RE-INDEXING option of ZEB.EXE ,Press any key to proceed", 22);
    xb::dbCloseAll();
    throw xb::QuitRequest{1};
}

bool MISMATCH(std::string_view alias) {
    // Fields are matched by name, and a field the other table lacks is passed over; this area is
    // selected again after each read from the other. Without an open alias there is no mismatch.
    int here = xb::currentArea();
    int there = xb::areaOf(alias);
    if (there == 0) return false;
    auto fields = xb::dbStruct();
    for (size_t i = 0; i < fields.size(); ++i) {
        xb::Value mine = xb::fieldGet(int(i) + 1);
        xb::dbSelectArea(there);
        int pos = xb::fieldPos(fields[i].name);
        xb::Value theirs = pos ? xb::fieldGet(pos) : xb::Value();
        xb::dbSelectArea(here);
        if (!pos) continue;
        // Values of different types differ; for other types, such as memo, equal types count as
        // the same.
        bool same = mine.type() == theirs.type();
        if (same) {
            if (mine.isStr())
                same = mine.s() == theirs.s();
            else if (mine.isNum())
                same = mine.n() == theirs.n();
            else if (mine.isDate())
                same = mine.j() == theirs.j();
            else if (mine.isLogic())
                same = mine.l() == theirs.l();
        }
        if (!same) return true;
    }
    return false;
}

// The default form keeps the area number, the alias form the alias; the destructor finds the table
// again by the one it kept, releases all its locks through UN_LOCK and selects the caller's area.
TableLock::TableLock() : area_(xb::currentArea()) { FILELOCK(); }

TableLock::TableLock(std::string_view alias) : alias_(alias) {
    const int here = xb::currentArea();
    xb::dbSelectArea(alias_);
    FILELOCK();
    xb::dbSelectArea(here);
}

TableLock::~TableLock() {
    const int here = xb::currentArea();
    if (alias_.empty())
        xb::dbSelectArea(area_);
    else
        xb::dbSelectArea(std::string_view(alias_));
    UN_LOCK();
    xb::dbSelectArea(here);
}

}  // namespace kx
