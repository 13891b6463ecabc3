// The table layer's xBase functions, registered by name for stored text and callProc.
#include <algorithm>
#include <cctype>

#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/runtime.h"
#include "runtime/vars/procs.h"

namespace xb {

namespace dbf {
// Declared here for registerDbfFunctions, which calls it before it registers any function.
void installHook();
}

namespace {

// Short builders of the logical, numeric and text results that the wrappers below return.
Value L(bool b) { return Value::logic(b); }
Value N(double d) { return Value::num(d); }
Value S(std::string s) { return Value::str(std::move(s)); }

// Argument readers. A slot of any other type gives the default: 0 or def for argInt, def for
// argBool, and empty text for argStr. argInt truncates toward zero, so 2.9 reads as 2 and -2.9 as
// -2.
int argInt(const Args& a, size_t i, int def = 0) { return a[i].isNum() ? int(a[i].n()) : def; }
bool argBool(const Args& a, size_t i, bool def) { return a[i].isLogic() ? a[i].l() : def; }
std::string argStr(const Args& a, size_t i) { return a[i].isStr() ? a[i].s() : std::string(); }

// The text of a condition given as text or as a code block "{|| cond }".
std::string condText(const Value& v) {
    // A block's text is cut after its second '|' and before the closing brace. For "{|| A }" the
    // second bar is at 2, so substr(3, 7 - 2 - 2) gives " A ", blanks kept. Anything else gives
    // empty text.
    if (v.isStr()) return v.s();
    if (v.isBlock() && v.blk()) {
        std::string t = v.blk()->text();
        size_t a = t.find('|');
        size_t b = a == std::string::npos ? a : t.find('|', a + 1);
        if (b != std::string::npos && !t.empty() && t.back() == '}') return t.substr(b + 1, t.size() - b - 2);
    }
    return {};
}

// Only the text items of an array are kept; other items are skipped. A value that is not an array
// gives an empty list.
std::vector<std::string> nameList(const Value& v) {
    std::vector<std::string> r;
    if (v.isArray())
        for (auto& x : v.a().items)
            if (x.isStr()) r.push_back(x.s());
    return r;
}

// A missing block counts as true, so an omitted FOR or WHILE condition accepts every record. The
// block is called with no arguments and its result is read as a logical.
bool evalLogic(const Value& blk) {
    if (!blk.isBlock() || !blk.blk()) return true;
    std::vector<Value> none;
    return blk.blk()->call(std::span<Value>(none)).l();
}

Value fDbCreate(Args& a) {
    std::vector<FieldDef> defs;
    if (a[1].isArray())
        for (auto& row : a[1].a().items) {
            // Rows with fewer than two items are skipped. Missing length and decimals default to
            // 0.
            if (!row.isArray() || row.a().items.size() < 2) continue;
            auto& it = row.a().items;
            FieldDef f;
            f.name = it[0].s();
            // Empty type text becomes a blank, the letter that FIELDTYPE reports as "U".
            f.type = it[1].s().empty() ? ' ' : it[1].s()[0];
            f.len = it.size() > 2 ? int(it[2].n()) : 0;
            f.dec = it.size() > 3 ? int(it[3].n()) : 0;
            defs.push_back(f);
        }
    return L(dbCreate(argStr(a, 0), defs));
}

Value fDbStruct(Args&) {
    std::vector<Value> rows;
    // Each row is {name, type letter, len, dec}, the shape fDbCreate reads back.
    for (auto& f : dbStruct()) rows.push_back(Value::array({S(f.name), S(std::string(1, f.type)), N(f.len), N(f.dec)}));
    return Value::array(std::move(rows));
}

Value fDbUseArea(Args& a) {
    // Tri-state: a logical in slot 4 gives 1 or 0, and anything else gives -1, leaving the choice
    // to dbUseArea. Slot 1 is not read.
    int shared = a[4].isLogic() ? (a[4].l() ? 1 : 0) : -1;
    return L(dbUseArea(argBool(a, 0, false), argStr(a, 2), argStr(a, 3), shared, argBool(a, 5, false)));
}

Value fDbSelectArea(Args& a) {
    if (a[0].isNum())
        dbSelectArea(int(a[0].n()));
    else if (a[0].isStr())
        dbSelectArea(std::string_view(a[0].s()));
    return Value();
}

Value fSelect(Args& a) {
    // Text gives the area number of that alias. Any other argument, a number included, gives the
    // current area.
    if (a[0].isStr()) return N(areaOf(a[0].s()));
    return N(currentArea());
}

Value fAlias(Args& a) { return S(aliasName(argInt(a, 0))); }
Value fUsed(Args&) { return L(used()); }
Value fCloseArea(Args&) {
    dbCloseArea();
    return Value();
}
Value fCloseAll(Args&) {
    dbCloseAll();
    return Value();
}
Value fGoTop(Args&) {
    dbGoTop();
    return Value();
}
Value fGoBottom(Args&) {
    dbGoBottom();
    return Value();
}
Value fGoTo(Args& a) {
    // Negative record numbers become 0 before the unsigned conversion, so DBGOTO(-5) goes to
    // record 0.
    dbGoTo(uint32_t(std::max(0, argInt(a, 0))));
    return Value();
}
Value fSkip(Args& a) {
    // With no numeric count, DBSKIP moves one record forward.
    dbSkip(a[0].isNum() ? long(a[0].n()) : 1);
    return Value();
}
Value fBof(Args&) { return L(bof()); }
Value fEof(Args&) { return L(eof()); }
Value fFound(Args&) { return L(found()); }
Value fRecNo(Args&) { return N(recNo()); }
Value fLastRec(Args&) { return N(lastRec()); }
Value fDeleted(Args&) { return L(deleted()); }
Value fDelete(Args&) {
    dbDelete();
    return Value();
}
Value fRecall(Args&) {
    dbRecall();
    return Value();
}
Value fSeek(Args& a) {
    // Same tri-state as fDbUseArea: -1 when slot 1 is not a logical.
    int soft = a[1].isLogic() ? (a[1].l() ? 1 : 0) : -1;
    return L(dbSeek(a[0], soft, argBool(a, 2, false)));
}
// DBAPPEND's flag defaults to true when no logical is given.
Value fAppend(Args& a) { return L(dbAppend(argBool(a, 0, true))); }
Value fCommit(Args&) {
    dbCommit();
    return Value();
}
Value fCommitAll(Args&) {
    dbCommitAll();
    return Value();
}
Value fRLock(Args&) { return L(rLock()); }
// Negative record numbers become 0 here too, as in fGoTo.
Value fDbRLock(Args& a) { return L(dbRLock(uint32_t(std::max(0, argInt(a, 0))))); }
Value fDbRUnlock(Args& a) {
    dbRUnlock(uint32_t(std::max(0, argInt(a, 0))));
    return Value();
}
Value fFLock(Args&) { return L(fLock()); }
Value fUnlock(Args&) {
    dbUnlock();
    return Value();
}
Value fUnlockAll(Args&) {
    dbUnlockAll();
    return Value();
}
Value fNetErr(Args& a) {
    // The flag is read before it is set, so NETERR returns the value from before the call. It
    // changes the flag only when given a logical.
    bool old = netErr();
    if (a[0].isLogic()) setNetErr(a[0].l());
    return L(old);
}
Value fRLockList(Args&) {
    std::vector<Value> r;
    // With no area selected the result is an empty array. Otherwise it lists the record numbers in
    // the area's locks, in their stored order.
    if (dbf::Area* a = dbf::current())
        for (uint32_t n : a->locks) r.push_back(N(n));
    return Value::array(std::move(r));
}

Value fSetFilter(Args& a) {
    // Filter text in slot 1 wins. Only when it is empty is the block in slot 0 turned back into
    // text.
    std::string t = argStr(a, 1);
    if (t.empty()) t = condText(a[0]);
    dbSetFilter(t);
    return Value();
}
Value fClearFilter(Args&) {
    dbClearFilter();
    return Value();
}
Value fFilter(Args&) { return S(dbFilter()); }

Value fCreateIndex(Args& a) {
    std::string key = argStr(a, 1);
    // Key text in slot 1 wins over the block in slot 2. Slots 3 and 4 are passed as the two flags.
    if (key.empty()) key = condText(a[2]);
    return L(dbCreateIndex(argStr(a, 0), key, argBool(a, 3, false), argBool(a, 4, false)));
}
// ORDCREATE(cFile, cTag, cKey, bKey, lUnique)
Value fOrdCreate(Args& a) {
    std::string key = argStr(a, 2);
    if (key.empty()) key = condText(a[3]);
    // The tag in slot 1 is not read. The last flag is always false.
    return L(dbCreateIndex(argStr(a, 0), key, argBool(a, 4, false), false));
}
Value fSetIndex(Args& a) {
    std::string list = argStr(a, 0);
    bool ok = true;
    size_t p = 0;
    // Splits the list on commas. Using <= lets the piece after the last comma be handled: "A,B"
    // yields "A" (p 0, q 1) and then "B" (p 2, q 3), and p 4 ends the loop. An empty list makes
    // one blank pass and returns true.
    while (p <= list.size()) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        std::string one = list.substr(p, q - p);
        // Pieces of only blanks are skipped. dbSetIndex is called before the && so every file is
        // tried after a failure, and ok ends false if any one failed.
        if (one.find_first_not_of(' ') != std::string::npos) ok = dbSetIndex(one) && ok;
        p = q + 1;
    }
    return L(ok);
}
Value fClearIndex(Args&) {
    dbClearIndex();
    return Value();
}
Value fReindex(Args&) { return L(dbReindex()); }
Value fSetOrder(Args& a) {
    dbSetOrder(argInt(a, 0));
    return Value();
}
Value fOrdSetFocus(Args& a) {
    // Read before the change, so the result is the name from before the call.
    std::string old = ordName(0);
    if (a[0].isNum())
        dbSetOrder(int(a[0].n()));
    else if (a[0].isStr())
        ordSetFocus(a[0].s());
    return S(old);
}
Value fIndexKey(Args& a) { return S(indexKey(argInt(a, 0))); }
Value fIndexOrd(Args&) { return N(indexOrd()); }
Value fOrdKey(Args& a) {
    if (a[0].isStr()) {
        // The name is compared in upper case with each ordName(i) from 1 to ordCount(). No match
        // gives empty text.
        for (int i = 1; i <= ordCount(); ++i) {
            std::string n = a[0].s();
            for (char& c : n) c = char(std::toupper(uint8_t(c)));
            if (ordName(i) == n) return S(indexKey(i));
        }
        return S("");
    }
    return S(indexKey(argInt(a, 0)));
}
Value fOrdName(Args& a) { return S(ordName(argInt(a, 0))); }
Value fOrdCount(Args&) { return N(ordCount()); }
Value fOrdBagName(Args& a) { return S(ordBagName(argInt(a, 0))); }
// __DBLOCATE(bFor | cFor, , , , lRest) and __DBCONTINUE()
Value fLocate(Args& a) { return L(dbLocate(condText(a[0]), argBool(a, 4, false))); }
Value fContinue(Args&) { return L(dbContinue()); }

Value fFieldPos(Args& a) { return N(fieldPos(argStr(a, 0))); }
Value fFieldName(Args& a) { return S(fieldName(argInt(a, 0))); }
Value fFieldType(Args& a) {
    FieldDef f = fieldInfo(argInt(a, 0));
    // A blank type letter is reported as "U".
    return S(f.type == ' ' ? "U" : std::string(1, f.type));
}
Value fFieldLen(Args& a) { return N(fieldInfo(argInt(a, 0)).len); }
Value fFieldDec(Args& a) { return N(fieldInfo(argInt(a, 0)).dec); }
Value fFCount(Args&) { return N(fieldCount()); }
Value fFieldGet(Args& a) { return fieldGet(argInt(a, 0)); }
Value fFieldPut(Args& a) {
    // FIELDPUT returns the value it stored, or NIL when fieldPut refuses it.
    if (fieldPut(argInt(a, 0), a[1])) return a[1];
    return Value();
}
Value fZap(Args&) { return L(dbZap()); }
Value fPack(Args&) { return L(dbPack()); }
// Field names come from the array in slot 1 and the condition from slot 2, as text or block. A
// missing list means an empty list.
Value fCopy(Args& a) { return L(dbCopyTo(argStr(a, 0), nameList(a[1]), condText(a[2]))); }
Value fApp(Args& a) { return L(dbAppendFrom(argStr(a, 0), nameList(a[1]), condText(a[2]))); }

// DBEVAL(bBlock, [bFor], [bWhile], [nNext], [nRecord], [lRest])
Value fDbEval(Args& a) {
    // Without a block or an open table, DBEVAL does nothing and returns NIL.
    if (!a[0].isBlock() || !used()) return Value();
    std::vector<Value> none;
    auto run = [&] { a[0].blk()->call(std::span<Value>(none)); };
    // A record number in slot 4 evaluates that one record, and only when it is not at end of file
    // and passes FOR.
    if (a[4].isNum()) {
        dbGoTo(uint32_t(a[4].n()));
        if (!eof() && evalLogic(a[1])) run();
        return Value();
    }
    bool rest = argBool(a, 5, false);
    // A count of -1 means no limit; the loop test next != 0 never stops it.
    long next = a[3].isNum() ? long(a[3].n()) : -1;
    // The walk starts at the top only when neither rest, a count nor a WHILE block is given.
    // Otherwise it starts at the current record.
    if (!rest && next < 0 && !a[2].isBlock()) dbGoTop();
    // Stops at end of file, when the count reaches 0, or at the first record WHILE rejects.
    // Records FOR rejects still use up the count, so with a count of 3 at most three records are
    // visited.
    while (!eof() && next != 0) {
        if (a[2].isBlock() && !evalLogic(a[2])) break;
        if (evalLogic(a[1])) run();
        dbSkip(1);
        if (next > 0) --next;
    }
    return Value();
}

Value fHeader(Args&) { return N(headerSize()); }
Value fRecSize(Args&) { return N(recSize()); }
// The last-update value is returned as a date value.
Value fLUpdate(Args&) { return Value::date(lastUpdate()); }

}  // namespace

// Binds each xBase name to its wrapper. Several names share one function, such as RECN and RECNO,
// or ORDLISTADD and DBSETINDEX. installHook runs before any name is registered.
void registerDbfFunctions() {
    dbf::installHook();
    struct {
        const char* name;
        ProcFn fn;
    } const table[] = {
        {"DBCREATE", fDbCreate},
        {"DBSTRUCT", fDbStruct},
        {"DBUSEAREA", fDbUseArea},
        {"DBSELECTAREA", fDbSelectArea},
        {"SELECT", fSelect},
        {"ALIAS", fAlias},
        {"USED", fUsed},
        {"DBCLOSEAREA", fCloseArea},
        {"DBCLOSEALL", fCloseAll},
        {"DBGOTOP", fGoTop},
        {"DBGOBOTTOM", fGoBottom},
        {"DBGOTO", fGoTo},
        {"DBSKIP", fSkip},
        {"BOF", fBof},
        {"EOF", fEof},
        {"FOUND", fFound},
        {"RECNO", fRecNo},
        {"RECN", fRecNo},  // the four-letter form stored filters use
        {"RECCOUNT", fLastRec},
        {"LASTREC", fLastRec},
        {"DELETED", fDeleted},
        {"DBDELETE", fDelete},
        {"DBRECALL", fRecall},
        {"DBSEEK", fSeek},
        {"DBAPPEND", fAppend},
        {"DBCOMMIT", fCommit},
        {"DBCOMMITALL", fCommitAll},
        {"RLOCK", fRLock},
        {"DBRLOCK", fDbRLock},
        {"DBRUNLOCK", fDbRUnlock},
        {"FLOCK", fFLock},
        {"DBUNLOCK", fUnlock},
        {"DBUNLOCKALL", fUnlockAll},
        {"NETERR", fNetErr},
        {"DBRLOCKLIST", fRLockList},
        {"DBSETFILTER", fSetFilter},
        {"DBCLEARFILTER", fClearFilter},
        {"DBFILTER", fFilter},
        {"DBCREATEINDEX", fCreateIndex},
        {"ORDCREATE", fOrdCreate},
        {"DBSETINDEX", fSetIndex},
        {"ORDLISTADD", fSetIndex},
        {"DBCLEARINDEX", fClearIndex},
        {"ORDLISTCLEAR", fClearIndex},
        {"DBREINDEX", fReindex},
        {"ORDLISTREBUILD", fReindex},
        {"DBSETORDER", fSetOrder},
        {"ORDSETFOCUS", fOrdSetFocus},
        {"INDEXKEY", fIndexKey},
        {"INDEXORD", fIndexOrd},
        {"ORDKEY", fOrdKey},
        {"ORDNAME", fOrdName},
        {"ORDCOUNT", fOrdCount},
        {"FIELDPOS", fFieldPos},
        {"FIELDNAME", fFieldName},
        {"FIELD", fFieldName},
        {"FIELDTYPE", fFieldType},
        {"FIELDLEN", fFieldLen},
        {"FIELDDEC", fFieldDec},
        {"FCOUNT", fFCount},
        {"FIELDGET", fFieldGet},
        {"FIELDPUT", fFieldPut},
        {"DBZAP", fZap},
        {"__DBZAP", fZap},
        {"DBPACK", fPack},
        {"__DBPACK", fPack},
        {"__DBCOPY", fCopy},
        {"__DBAPP", fApp},
        {"DBEVAL", fDbEval},
        {"HEADER", fHeader},
        {"RECSIZE", fRecSize},
        {"LUPDATE", fLUpdate},
        {"ORDBAGNAME", fOrdBagName},
        {"__DBLOCATE", fLocate},
        {"__DBCONTINUE", fContinue},
    };
    // Each pair is passed to registerProc in table order.
    for (auto& t : table) registerProc(t.name, t.fn);
}

}  // namespace xb
