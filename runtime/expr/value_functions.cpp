// The text, number, date, array and settings functions, reachable by name from stored
// expressions and callProc.
#include <cmath>
#include <vector>

#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/value/arrays.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/ops.h"
#include "runtime/value/setfn.h"
#include "runtime/value/strings.h"
#include "runtime/value/transform.h"
#include "runtime/vars/procs.h"

namespace xb {

namespace {

// Copies every argument, in order, into a plain vector so that the raised error can carry the full
// call as it was made; reserving first means one allocation for the whole copy.
std::vector<Value> argList(Args& a) {
    std::vector<Value> v;
    v.reserve(a.count());
    for (size_t i = 0; i < a.count(); ++i) v.push_back(a[i]);
    return v;
}

// Raises the argument error of function fn; the result is the error block's substitute.
Value argErr(Args& a, const char* fn, int subCode = 0) {
    // A sub-code of 0 is used by callers that pass none, such as STUFF, PADR, PADL, PADC, STOD,
    // ARRAY and AFILL.
    return raiseValue(EG_ARG, "Argument error", fn, argList(a), "BASE", subCode);
}

inline bool num(Args& a, size_t i) { return a[i].isNum(); }
inline bool txt(Args& a, size_t i) { return a[i].isStr(); }
// True only for an argument that was passed and is not NIL, so an explicit NIL takes the default
// just as a left-out argument does.
inline bool given(Args& a, size_t i) { return i < a.count() && !a[i].isNil(); }
// Clamps to plus or minus 2e9 before the conversion so that the cast to long cannot overflow;
// inside the range the value is truncated toward zero. For example, 3.7 gives 3, -3.7 gives -3 and
// 5e12 gives 2000000000. NaN fails the first test and gives -2000000000.
inline long lng(Args& a, size_t i) {
    double d = a[i].n();
    if (!(d > -2e9)) return -2000000000L;
    if (!(d < 2e9)) return 2000000000L;
    return long(d);
}
inline Value S(std::string s) { return Value::str(std::move(s)); }
inline Value N(double d, int dec = 0) { return Value::num(d, dec); }
inline Value L(bool b) { return Value::logic(b); }
inline Value D(int32_t j) { return Value::date(j); }

// The String overflow error of fn: a text longer than the runtime builds was asked for.
Value tooLong(Args& a, const char* fn, int subCode = 0) {
    return raiseValue(EG_STROVERFLOW, "String overflow", fn, argList(a), "BASE", subCode);
}

// The fill character of PADR/PADL/PADC.
char padFill(Args& a) { return txt(a, 2) && !a[2].s().empty() ? a[2].s()[0] : ' '; }

// --- numbers ---------------------------------------------------------------------------------

Value fnStr(Args& a) {
    // Every given argument must be a number. With one argument strValue formats the value by
    // itself. With a width but no decimal count, the decimals are 0, so STR(3.14159, 6) asks
    // strWidth for width 6 and 0 decimals. A huge width reaches strWidth clamped by lng.
    if (!num(a, 0) || (a.count() > 1 && !num(a, 1)) || (a.count() > 2 && !num(a, 2))) return argErr(a, "STR", 1099);
    if (a.count() == 1) return S(strValue(a[0]));
    return S(strWidth(a[0].n(), int(lng(a, 1)), a.count() > 2 ? int(lng(a, 2)) : 0));
}

Value fnStrZero(Args& a) {
    // Has the same argument shape and defaults as STR; only the formatter and the sub-code differ.
    if (!num(a, 0) || (a.count() > 1 && !num(a, 1)) || (a.count() > 2 && !num(a, 2))) return argErr(a, "STRZERO", 6003);
    if (a.count() == 1) return S(strZero(a[0]));
    return S(strZero(a[0].n(), int(lng(a, 1)), a.count() > 2 ? int(lng(a, 2)) : 0));
}

Value fnVal(Args& a) {
    if (!txt(a, 0)) return argErr(a, "VAL", 1098);
    return valText(a[0].s());
}

Value fnRound(Args& a) {
    // Both the value and the decimal count must be numbers. The count goes through lng, so an
    // out-of-range count is clamped rather than overflowing.
    if (!num(a, 0) || !num(a, 1)) return argErr(a, "ROUND", 1094);
    return roundValue(a[0], int(lng(a, 1)));
}

Value fnInt(Args& a) {
    if (!num(a, 0)) return argErr(a, "INT", 1090);
    return intValue(a[0]);
}

Value fnAbs(Args& a) {
    if (!num(a, 0)) return argErr(a, "ABS", 1089);
    return absValue(a[0]);
}

// No type check is made here; both arguments go to modValue exactly as passed.
Value fnMod(Args& a) { return modValue(a[0], a[1]); }

Value fnMax(Args& a) {
    // Numbers compare by value and dates by day number. On a tie the first argument is returned
    // whole because the test is >=. Mixed types, such as a number and a date, fall through to
    // argument error 1093.
    if (num(a, 0) && num(a, 1)) return a[0].n() >= a[1].n() ? a[0] : a[1];
    if (a[0].isDate() && a[1].isDate()) return a[0].j() >= a[1].j() ? a[0] : a[1];
    return argErr(a, "MAX", 1093);
}

Value fnMin(Args& a) {
    // Mirrors MAX with <=, so on a tie the first argument is also the one returned.
    if (num(a, 0) && num(a, 1)) return a[0].n() <= a[1].n() ? a[0] : a[1];
    if (a[0].isDate() && a[1].isDate()) return a[0].j() <= a[1].j() ? a[0] : a[1];
    return argErr(a, "MIN", 1092);
}

Value fnSqrt(Args& a) {
    if (!num(a, 0)) return argErr(a, "SQRT", 1097);
    double d = a[0].n();
    // A zero or negative input gives 0 instead of NaN; SQRT(-4) yields 0. The result takes the
    // decimal count currently set.
    return N(d > 0 ? std::sqrt(d) : 0.0, settings().decimals);
}

Value fnExp(Args& a) {
    if (!num(a, 0)) return argErr(a, "EXP", 1096);
    return N(std::exp(a[0].n()), settings().decimals);
}

Value fnLog(Args& a) {
    if (!num(a, 0)) return argErr(a, "LOG", 1095);
    double d = a[0].n();
    // Zero and negative inputs give negative infinity instead of the NaN that std::log returns for
    // a negative number.
    if (d <= 0) return Value::numw(-HUGE_VAL, 0, settings().decimals);
    return N(std::log(d), settings().decimals);
}

Value fnTransform(Args& a) {
    const Value& v = a[0];
    // Only text, number, date and logical values can be formatted, and the picture must be text or
    // NIL.
    if (!(v.isStr() || v.isNum() || v.isDate() || v.isLogic()) || !(a[1].isNil() || txt(a, 1)))
        return argErr(a, "TRANSFORM", 1122);
    return S(transform(v, a[1].s()));
}

// --- text ------------------------------------------------------------------------------------

Value fnSubstr(Args& a) {
    // The length is optional. When it is absent, -1 is passed together with a false flag, which
    // marks the length as not given.
    if (!txt(a, 0) || !num(a, 1) || (given(a, 2) && !num(a, 2))) return argErr(a, "SUBSTR", 1110);
    return S(substr(a[0].s(), lng(a, 1), given(a, 2) ? lng(a, 2) : -1, given(a, 2)));
}

Value fnLeft(Args& a) {
    if (!txt(a, 0) || !num(a, 1)) return argErr(a, "LEFT", 1124);
    return S(left(a[0].s(), lng(a, 1)));
}

Value fnRight(Args& a) {
    if (!txt(a, 0) || !num(a, 1)) return argErr(a, "RIGHT", 1124);
    return S(right(a[0].s(), lng(a, 1)));
}

Value fnAt(Args& a) {
    if (!txt(a, 0) || !txt(a, 1)) return argErr(a, "AT", 1108);
    return N(double(at(a[0].s(), a[1].s())));
}

Value fnRat(Args& a) {
    if (!txt(a, 0) || !txt(a, 1)) return argErr(a, "RAT", 1108);
    return N(double(rat(a[0].s(), a[1].s())));
}

Value fnStrtran(Args& a) {
    if (!txt(a, 0) || !txt(a, 1) || (given(a, 2) && !txt(a, 2)) || (given(a, 3) && !num(a, 3)) ||
        (given(a, 4) && !num(a, 4)))
        return argErr(a, "STRTRAN", 1126);
    // strtran sets this flag when the result would be too long; the call then raises String
    // overflow instead of returning text. The start defaults to 1 and the count to -1.
    bool over = false;
    std::string r =
        strtran(a[0].s(), a[1].s(), a[2].s(), given(a, 3) ? lng(a, 3) : 1, given(a, 4) ? lng(a, 4) : -1, &over);
    if (over) return tooLong(a, "STRTRAN");
    return S(std::move(r));
}

Value fnStuff(Args& a) {
    if (!txt(a, 0) || !num(a, 1) || !num(a, 2) || !(txt(a, 3) || a[3].isNil())) return argErr(a, "STUFF");
    // The sum of the source and insertion lengths is computed in double so that it cannot wrap.
    // The deleted count is not subtracted, so this is an upper bound on the result length.
    if (!textFits(double(a[0].s().size()) + double(a[3].s().size()))) return tooLong(a, "STUFF");
    return S(stuff(a[0].s(), lng(a, 1), lng(a, 2), a[3].s()));
}

Value fnUpper(Args& a) {
    if (!txt(a, 0)) return argErr(a, "UPPER", 1102);
    return S(upper(a[0].s()));
}

Value fnLower(Args& a) {
    if (!txt(a, 0)) return argErr(a, "LOWER", 1103);
    return S(lower(a[0].s()));
}

Value fnPadr(Args& a) {
    // Only the width is type-checked; the first argument is turned into text by padText. The width
    // is tested by textFits before lng clamps it. The fill is the first character of a non-empty
    // text third argument, otherwise a space, so PADR("ab", 5, "*x") pads with '*'.
    if (!num(a, 1)) return argErr(a, "PADR");
    if (!textFits(a[1].n())) return tooLong(a, "PADR");
    return S(padr(padText(a[0]), lng(a, 1), padFill(a)));
}

Value fnPadl(Args& a) {
    if (!num(a, 1)) return argErr(a, "PADL");
    if (!textFits(a[1].n())) return tooLong(a, "PADL");
    return S(padl(padText(a[0]), lng(a, 1), padFill(a)));
}

Value fnPadc(Args& a) {
    if (!num(a, 1)) return argErr(a, "PADC");
    if (!textFits(a[1].n())) return tooLong(a, "PADC");
    return S(padc(padText(a[0]), lng(a, 1), padFill(a)));
}

Value fnAlltrim(Args& a) {
    if (!txt(a, 0)) return argErr(a, "ALLTRIM", 2022);
    return S(alltrim(a[0].s()));
}

Value fnLtrim(Args& a) {
    if (!txt(a, 0)) return argErr(a, "LTRIM", 1101);
    return S(ltrim(a[0].s()));
}

Value fnRtrim(Args& a) {
    if (!txt(a, 0)) return argErr(a, "RTRIM", 1100);
    return S(rtrim(a[0].s()));
}

Value fnTrim(Args& a) {
    // Does exactly what RTRIM does and shares its sub-code 1100.
    if (!txt(a, 0)) return argErr(a, "TRIM", 1100);
    return S(rtrim(a[0].s()));
}

Value fnReplicate(Args& a) {
    if (!txt(a, 0) || !num(a, 1)) return argErr(a, "REPLICATE", 1106);
    // The product is formed in double so that a huge count cannot wrap. For example, "ab" with a
    // count of 3e9 is tested as 6e9 before lng would clamp the count.
    if (!textFits(double(a[0].s().size()) * a[1].n())) return tooLong(a, "REPLICATE", 1234);
    return S(replicate(a[0].s(), lng(a, 1)));
}

Value fnSpace(Args& a) {
    if (!num(a, 0)) return argErr(a, "SPACE", 1105);
    // The raw width is tested before lng clamps it, and a failure raises overflow sub-code 1233.
    if (!textFits(a[0].n())) return tooLong(a, "SPACE", 1233);
    return S(space(lng(a, 0)));
}

Value fnChr(Args& a) {
    if (!num(a, 0)) return argErr(a, "CHR", 1104);
    return S(chr(lng(a, 0)));
}

Value fnAsc(Args& a) {
    if (!txt(a, 0)) return argErr(a, "ASC", 1107);
    return N(asc(a[0].s()));
}

Value fnLen(Args& a) {
    // A text's length is its byte count; an array's length is the number of its top-level items
    // only.
    if (txt(a, 0)) return N(double(a[0].s().size()));
    if (a[0].isArray()) return N(double(a[0].a().items.size()));
    return argErr(a, "LEN", 1111);
}

Value fnEmpty(Args& a) { return L(isEmpty(a[0])); }
// Each IS* function returns .F. for a non-text argument instead of raising an error.
Value fnIsAlpha(Args& a) { return L(txt(a, 0) && isAlpha(a[0].s())); }
Value fnIsDigit(Args& a) { return L(txt(a, 0) && isDigit(a[0].s())); }
Value fnIsUpper(Args& a) { return L(txt(a, 0) && isUpper(a[0].s())); }
Value fnIsLower(Args& a) { return L(txt(a, 0) && isLower(a[0].s())); }

Value fnHardcr(Args& a) {
    // A non-text argument yields an empty string, not an error.
    if (!txt(a, 0)) return S("");
    return S(hardcr(a[0].s()));
}

Value fnMemoline(Args& a) {
    if (!txt(a, 0)) return S("");
    long len = given(a, 1) && num(a, 1) ? lng(a, 1) : 79;
    long line = given(a, 2) && num(a, 2) ? lng(a, 2) : 1;
    long tab = given(a, 3) && num(a, 3) ? lng(a, 3) : 4;
    bool wrap = given(a, 4) && a[4].isLogic() ? a[4].l() : true;
    return S(memoline(a[0].s(), len, line, tab, wrap));
}

Value fnMlcount(Args& a) {
    // A non-text argument gives 0. There is no line-number argument, so the tab and wrap options
    // sit one position earlier than in MEMOLINE.
    if (!txt(a, 0)) return N(0);
    long len = given(a, 1) && num(a, 1) ? lng(a, 1) : 79;
    long tab = given(a, 2) && num(a, 2) ? lng(a, 2) : 4;
    bool wrap = given(a, 3) && a[3].isLogic() ? a[3].l() : true;
    return N(double(mlcount(a[0].s(), len, tab, wrap)));
}

// --- dates -----------------------------------------------------------------------------------

Value fnDate(Args&) { return D(today()); }

Value fnDtos(Args& a) {
    if (!a[0].isDate()) return argErr(a, "DTOS", 1120);
    return S(dateToDtos(a[0].j()));
}

Value fnStod(Args& a) {
    // A NIL argument is accepted alongside text.
    if (!(txt(a, 0) || a[0].isNil())) return argErr(a, "STOD");
    return D(dateFromDtos(a[0].s()));
}

Value fnCtod(Args& a) {
    if (!txt(a, 0)) return argErr(a, "CTOD", 1119);
    return D(ctod(a[0].s()));
}

Value fnDtoc(Args& a) {
    if (!a[0].isDate()) return argErr(a, "DTOC", 1118);
    return S(dtoc(a[0].j()));
}

Value fnDay(Args& a) {
    if (!a[0].isDate()) return argErr(a, "DAY", 1114);
    // DAY, MONTH and DOW return a fixed width of 3 with 0 decimals; YEAR uses width 5.
    return Value::numw(dateDay(a[0].j()), 3, 0);
}

Value fnMonth(Args& a) {
    if (!a[0].isDate()) return argErr(a, "MONTH", 1113);
    return Value::numw(dateMonth(a[0].j()), 3, 0);
}

Value fnYear(Args& a) {
    if (!a[0].isDate()) return argErr(a, "YEAR", 1112);
    return Value::numw(dateYear(a[0].j()), 5, 0);
}

Value fnDow(Args& a) {
    if (!a[0].isDate()) return argErr(a, "DOW", 1115);
    return Value::numw(dateDow(a[0].j()), 3, 0);
}

Value fnCdow(Args& a) {
    if (!a[0].isDate()) return argErr(a, "CDOW", 1117);
    return S(cdow(a[0].j()));
}

Value fnCmonth(Args& a) {
    if (!a[0].isDate()) return argErr(a, "CMONTH", 1116);
    return S(cmonth(a[0].j()));
}

Value fnTime(Args&) { return S(timeText()); }
// Returns the seconds of the day with 2 decimals.
Value fnSeconds(Args&) { return Value::num(secondsOfDay(), 2); }

// --- arrays ----------------------------------------------------------------------------------

Value fnArray(Args& a) {
    // The cell count is the product of the dimensions, with any dimension below 1 counted as 1.
    // ARRAY(1000, 1000) checks 1e6 cells against kMaxArrayCells. The bound is tested before the
    // empty check, so ARRAY() reaches the argument error because its product is 1.
    std::vector<long> dims;
    double cells = 1;
    for (size_t i = 0; i < a.count(); ++i) {
        if (!num(a, i) || a[i].n() < 0) return argErr(a, "ARRAY");
        dims.push_back(lng(a, i));
        cells *= a[i].n() > 1 ? a[i].n() : 1;
    }
    if (cells > kMaxArrayCells) return raiseValue(EG_BOUND, "Bound error", "ARRAY", argList(a), "BASE", 1131);
    if (dims.empty()) return argErr(a, "ARRAY");
    return arrayNew(dims);
}

Value fnAadd(Args& a) {
    if (!a[0].isArray()) return argErr(a, "AADD", 1123);
    return aadd(a[0], a[1]);
}

Value fnAsize(Args& a) {
    // The requested size is compared as a raw double before lng clamps it, so an oversize request
    // raises Bound error 1131.
    if (!a[0].isArray() || !num(a, 1)) return argErr(a, "ASIZE", 2023);
    if (a[1].n() > kMaxArrayCells) return raiseValue(EG_BOUND, "Bound error", "ASIZE", argList(a), "BASE", 1131);
    return asize(a[0], lng(a, 1));
}

Value fnAdel(Args& a) {
    // ADEL, AINS, ASORT, ACOPY and ACLONE return NIL for a non-array, whereas AADD, ASIZE, AEVAL
    // and AFILL raise an argument error.
    if (!a[0].isArray()) return Value();
    return adel(a[0], given(a, 1) ? lng(a, 1) : 1);
}

Value fnAins(Args& a) {
    if (!a[0].isArray()) return Value();
    return ains(a[0], given(a, 1) ? lng(a, 1) : 1);
}

Value fnAscan(Args& a) {
    // A non-array gives 0. The start defaults to 1 and the count to -1.
    if (!a[0].isArray()) return N(0);
    return N(double(ascan(a[0], a[1], given(a, 2) ? lng(a, 2) : 1, given(a, 3) ? lng(a, 3) : -1)));
}

Value fnAeval(Args& a) {
    // The second argument must be a block; the start defaults to 1 and the count to -1.
    if (!a[0].isArray() || !a[1].isBlock()) return argErr(a, "AEVAL", 2017);
    return aeval(a[0], a[1], given(a, 2) ? lng(a, 2) : 1, given(a, 3) ? lng(a, 3) : -1);
}

Value fnAsort(Args& a) {
    if (!a[0].isArray()) return Value();
    // The fourth argument is passed on as given, NIL included.
    return asort(a[0], given(a, 1) ? lng(a, 1) : 1, given(a, 2) ? lng(a, 2) : -1, a[3]);
}

Value fnAcopy(Args& a) {
    if (!a[0].isArray() || !a[1].isArray()) return Value();
    // The source start defaults to 1, the count to -1 and the target position to 1.
    return acopy(a[0], a[1], given(a, 2) ? lng(a, 2) : 1, given(a, 3) ? lng(a, 3) : -1, given(a, 4) ? lng(a, 4) : 1);
}

Value fnAclone(Args& a) {
    if (!a[0].isArray()) return Value();
    return aclone(a[0]);
}

Value fnAfill(Args& a) {
    if (!a[0].isArray()) return argErr(a, "AFILL");
    // Writes straight into the first argument's items and returns that same array value. A start
    // below 1 is raised to 1, and the count defaults to the item count. The loop stops at the
    // array's end or after count items, so a count of 0 or less fills nothing. With 5 items, start
    // 4 and count 10, only items 4 and 5 are filled.
    auto& it = a[0].a().items;
    long start = given(a, 2) ? lng(a, 2) : 1;
    if (start < 1) start = 1;
    long count = given(a, 3) ? lng(a, 3) : long(it.size());
    for (long i = start - 1, k = 0; i < long(it.size()) && k < count; ++i, ++k) it[size_t(i)] = a[1];
    return a[0];
}

Value fnAtail(Args& a) {
    // Returns NIL for a non-array or an empty array.
    if (!a[0].isArray() || a[0].a().items.empty()) return Value();
    return a[0].a().items.back();
}

// --- values and settings ---------------------------------------------------------------------

Value fnValtype(Args& a) { return S(std::string(1, a[0].typeLetter())); }

Value fnSet(Args& a) {
    // A non-numeric id returns NIL. With only the id the setting is read. Otherwise the second
    // argument is the new value, and the third goes to setPut as given.
    if (!num(a, 0)) return Value();
    int id = int(lng(a, 0));
    if (a.count() < 2) return setGet(id);
    return setPut(id, a[1], a[2]);
}

Value fnSetCentury(Args& a) {
    // Returns the setting as it was before the call. A logical value, or the text "ON" or "OFF",
    // changes it; any other argument only reports it.
    bool old = settings().century;
    if (a[0].isLogic())
        setCentury(a[0].l());
    else if (txt(a, 0)) {
        // Case and surrounding spaces are ignored, so " on " becomes "ON".
        std::string t = upper(alltrim(a[0].s()));
        if (t == "ON")
            setCentury(true);
        else if (t == "OFF")
            setCentury(false);
    }
    return L(old);
}

}  // namespace

void registerValueFunctions() {
    struct Entry {
        const char* name;
        ProcFn fn;
    };
    // The names are upper case, and PAD is a second name for fnPadr. __SETCENTURY is reachable
    // only by that exact name.
    static const Entry entries[] = {
        {"STR", fnStr},
        {"STRZERO", fnStrZero},
        {"VAL", fnVal},
        {"ROUND", fnRound},
        {"INT", fnInt},
        {"ABS", fnAbs},
        {"MOD", fnMod},
        {"MAX", fnMax},
        {"MIN", fnMin},
        {"SQRT", fnSqrt},
        {"EXP", fnExp},
        {"LOG", fnLog},
        {"TRANSFORM", fnTransform},
        {"SUBSTR", fnSubstr},
        {"LEFT", fnLeft},
        {"RIGHT", fnRight},
        {"AT", fnAt},
        {"RAT", fnRat},
        {"STRTRAN", fnStrtran},
        {"STUFF", fnStuff},
        {"UPPER", fnUpper},
        {"LOWER", fnLower},
        {"PADR", fnPadr},
        {"PAD", fnPadr},
        {"PADL", fnPadl},
        {"PADC", fnPadc},
        {"ALLTRIM", fnAlltrim},
        {"LTRIM", fnLtrim},
        {"RTRIM", fnRtrim},
        {"TRIM", fnTrim},
        {"REPLICATE", fnReplicate},
        {"SPACE", fnSpace},
        {"CHR", fnChr},
        {"ASC", fnAsc},
        {"LEN", fnLen},
        {"EMPTY", fnEmpty},
        {"ISALPHA", fnIsAlpha},
        {"ISDIGIT", fnIsDigit},
        {"ISUPPER", fnIsUpper},
        {"ISLOWER", fnIsLower},
        {"HARDCR", fnHardcr},
        {"MEMOLINE", fnMemoline},
        {"MLCOUNT", fnMlcount},
        {"DATE", fnDate},
        {"DTOS", fnDtos},
        {"STOD", fnStod},
        {"CTOD", fnCtod},
        {"DTOC", fnDtoc},
        {"DAY", fnDay},
        {"MONTH", fnMonth},
        {"YEAR", fnYear},
        {"DOW", fnDow},
        {"CDOW", fnCdow},
        {"CMONTH", fnCmonth},
        {"TIME", fnTime},
        {"SECONDS", fnSeconds},
        {"ARRAY", fnArray},
        {"AADD", fnAadd},
        {"ASIZE", fnAsize},
        {"ADEL", fnAdel},
        {"AINS", fnAins},
        {"ASCAN", fnAscan},
        {"AEVAL", fnAeval},
        {"ASORT", fnAsort},
        {"ACOPY", fnAcopy},
        {"ACLONE", fnAclone},
        {"AFILL", fnAfill},
        {"ATAIL", fnAtail},
        {"VALTYPE", fnValtype},
        {"SET", fnSet},
        {"__SETCENTURY", fnSetCentury},
    };
    // Each entry goes to registerProc once per call; a second call registers the same names again.
    for (const auto& e : entries) registerProc(e.name, e.fn);
}

}  // namespace xb
