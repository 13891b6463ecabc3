// Finding a bill, a purchase or a voucher by its number.
#include "billing/search.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "billing/procs.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The number as an index key: STR(base + n, width). Empty when n is not a whole number the key
// can hold.
std::string numberKey(double n, double base, int width) {
    // Gives "" for a negative, NaN or fractional n, or when base + n needs more than width digits.
    // Example: n = 42, base 10000000, width 8 gives "10000042", while n = 90000000 overflows to
    // 10^8 and gives "".
    if (!(n >= 0) || n != std::floor(n) || base + n >= std::pow(10.0, width)) return {};
    char buf[24];
    // "%*.0f" right-justifies the whole number to width, so with base 0 and width 6 the number 42
    // becomes "    42". This matches the index keys built with STR(...).
    std::snprintf(buf, sizeof buf, "%*.0f", width, base + n);
    return buf;
}

// Makes current the order whose key expression is exactly key; false when the table has none.
bool orderOf(std::string_view key) {
    // The key expression is matched case-blind and trimmed. The result is whatever dbSetOrder
    // returns for the first order that matches.
    const std::string want = xb::upper(std::string(key));
    for (int i = 1; i <= xb::ordCount(); ++i)
        if (xb::upper(xb::alltrim(xb::indexKey(i))) == want) return xb::dbSetOrder(i);
    return false;
}

// A row counts as freed when it is deleted or its key field is blank or all zeros. Such rows still
// sit in the index but no longer hold a document.
bool freed(std::string_view keyField) {
    const std::string k = ftext(keyField);
    return xb::deleted() || k.empty() || k.find_first_not_of('0') == std::string::npos;
}

// The first live row of the current table at key, in the order whose expression is expr, that
// passes ok; same tells whether a row still holds the key. 0 when none.
template <class Same, class Ok>
uint32_t seekLive(std::string_view expr, const std::string& key, std::string_view keyField, Same same, Ok ok) {
    // With no order of that exact expression, nothing is sought and the result is 0.
    if (!orderOf(expr)) return 0;
    // Walks forward from the seek while same() still holds, so freed rows and rows that fail ok
    // are passed over, not taken as a miss.
    for (bool hit = xb::dbSeek(Value::str(key), 0); hit && !xb::eof() && same(); xb::dbSkip())
        if (!freed(keyField) && ok()) return xb::recNo();
    return 0;
}

// The row's series and number (fields) against the searched ones.
auto seriesAndNumber(const std::string& s, double number, const char* seriesField, const char* numberField) {
    // s and the field names are captured by value, so the lambda outlives the call that made it.
    return [=] { return xb::upper(ftext(seriesField)) == s && fnum(numberField) == number; };
}

}  // namespace

uint32_t findBill(BillSearch kind, std::string_view series, double number) {
    areas::Keep keep;
    // The series is compared upper-cased and right-trimmed, so "a " finds series "A".
    const std::string s = xb::upper(xb::rtrim(std::string(series)));
    auto always = [] { return true; };
    switch (kind) {
    case BillSearch::Sale: {
        const std::string n = numberKey(number, 10000000, 8);
        // Sale, purchase and voucher series are a single letter; the key is that letter followed
        // by the 8-digit number, e.g. "A10000042".
        if (n.empty() || s.size() != 1 || !keep.select("btemp")) return 0;
        return seekLive("BTI+STR(10000000+BNK,8)", s + n, "BBN", seriesAndNumber(s, number, "BTI", "BNK"), always);
    }
    case BillSearch::Purchase: {
        const std::string n = numberKey(number, 10000000, 8);
        if (n.empty() || s.size() != 1 || !keep.select("pbtemp")) return 0;
        return seekLive("VTYPE+STR(10000000+VNO,8)", s + n, "BBN", seriesAndNumber(s, number, "VTYPE", "VNO"), always);
    }
    case BillSearch::PurchaseInvoice: {
        // The invoice key is the number alone. The series is checked row by row against BNK2,
        // where an empty series matches only a blank BNK2.
        const std::string n = numberKey(number, 1000000000, 10);
        if (n.empty() || !keep.select("pbtemp")) return 0;
        return seekLive(
            "STR(1000000000+BNK,10)", n, "BBN", [&] { return fnum("BNK") == number; },
            [&] { return xb::upper(xb::rtrim(ftext("BNK2"))) == s; });
    }
    case BillSearch::PurchaseChallan: {
        // Challan numbers are unbiased 6-wide keys; number 0 is refused.
        const std::string n = numberKey(number, 0, 6);
        if (n.empty() || number == 0 || !keep.select("pbills")) return 0;
        keep.keepAlias("pbtemp");
        uint32_t found = 0;
        // The return value is ignored: the result is the header record that the ok check stores in
        // found.
        seekLive(
            "STR(CHLN,6)", n, "BBN", [&] { return fnum("CHLN") == number; },
            [&] {
                // An empty series accepts a line of any CREF.
                if (!s.empty() && xb::upper(xb::rtrim(ftext("CREF"))) != s) return false;
                const std::string bbn = ftext("BBN");
                const int lines = xb::currentArea();
                xb::dbSelectArea(std::string_view("pbtemp"));
                // The line's header must be live in pbtemp. If it is not, the outer walk goes on
                // to the next line with the same challan number.
                found = seekLive(
                    "BBN", bbn, "BBN", [&] { return ftext("BBN") == bbn; }, always);
                // Going back to the lines area lets the outer loop's skip keep walking pbills.
                xb::dbSelectArea(lines);
                return found != 0;
            });
        return found;
    }
    case BillSearch::Voucher: {
        const std::string n = numberKey(number, 10000000, 8);
        if (n.empty() || s.size() != 1 || !keep.select("trans")) return 0;
        return seekLive("VTYPE+STR(10000000+VNO,8)", s + n, "TVR", seriesAndNumber(s, number, "VTYPE", "VNO"), always);
    }
    }
    return 0;
}

bool ESEARCH() {
    const std::string alias = xb::lower(xb::aliasName(xb::currentArea()));
    BillSearch kind;
    const char* table = "pbtemp";
    if (alias == "btemp") {
        kind = BillSearch::Sale;
        table = "btemp";
    } else if (alias == "trans") {
        kind = BillSearch::Voucher;
        table = "trans";
    } else if (alias == "pbtemp") {
        // The picker starts on index "0", our own number.
        std::string by = "0";
        bool back = false;
        if (!kit::askOption(22, "Search by", "Select the number to search by",
                            {"Our no.", "Supplier invoice no.", "Challan no."}, by, back))
            return false;
        // The picker's choice is the option's index from "0".
        kind = by == "1" ? BillSearch::PurchaseInvoice : by == "2" ? BillSearch::PurchaseChallan : BillSearch::Purchase;
    } else {
        return false;
    }
    std::string series;
    double number = 0;
    bool back = false;
    // Supplier invoice series (BNK2) take two characters; every other series takes one.
    const int width = kind == BillSearch::PurchaseInvoice ? 2 : 1;
    if (!kit::askText(22, "Series", "Enter series", series, width, back, "!")) return false;
    if (!kit::askNumber(22, "Bill no.", "Enter bill no.", number, "'9999999999'", back)) return false;
    const uint32_t rec = findBill(kind, series, number);
    if (rec == 0) {
        BWARN(22, "Required bill no. not found ");
        return false;
    }
    // For every kind the record found belongs to table, the challan case included, since it yields
    // the pbtemp header.
    xb::dbSelectArea(std::string_view(table));
    xb::dbGoTo(rec);
    const Value z = Value::num(rec);
    // Z_REC is made public only when it does not exist yet, then set to the record found.
    if (!xb::findMemvar("Z_REC")) xb::declarePublic("Z_REC", z);
    xb::assignMemvar("Z_REC", z);
    return true;
}

namespace {

Value esearchProc(xb::Args&) { return Value::logic(ESEARCH()); }

const xb::ProcDef kSearchProcDefs[] = {{"ESEARCH", esearchProc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kSearchProcs = kSearchProcDefs;

}  // namespace kx
