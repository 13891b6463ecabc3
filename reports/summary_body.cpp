// The summary's body through a user format of report code 057: one row band a summary row, in
// the order of the summary head or of the summary line, with sub-totals per group, the grand
// total, the charge slots and classes and the commission of each row (REPO057).
#include <algorithm>
#include <map>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/section.h"
#include "print/words.h"
#include "reports/register.h"
#include "reports/register_vars.h"
#include "reports/summary.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using reg::lookUp;
using reg::memText;
using reg::setVar;
using sum::Row;

// Formats the value to the given width and decimals, then trims the padding so the format's own
// field lays it out.
std::string numSummaryBody(double v, int width, int dec) { return xb::alltrim(xb::strNum(v, width, dec)); }
// The letter and a three-digit number, for example code('C', 51) gives "C051" and code('H', 139)
// gives "H139"; every C, B and H variable of the body is named this way.
std::string code(char letter, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%03d", letter, n);
    return name;
}
// The letters and a two-digit number, for example code2("CE", 7) gives "CE07", naming the slot and
// class columns CE01..CE60, CF01..CF72 and CH01..CH72.
std::string code2(const char* letters, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", letters, n);
    return name;
}

// The numbered values of a row the totals add up, and their decimals.
const std::vector<std::pair<int, int>>& summed() {
    // Built once, on the first call. Quantities get 3 decimals (2, 3, 11, 12, 20, 21, 29..31, 40,
    // 41, 47) and amounts get 2. The same list drives the row's C codes and the totals' B codes. A
    // number that values() does not fill is left unset in a row and prints as 0 in the totals.
    static const std::vector<std::pair<int, int>> s = [] {
        std::vector<std::pair<int, int>> v;
        for (int n = 2; n <= 31; ++n)
            v.emplace_back(
                n, n == 2 || n == 3 || n == 11 || n == 12 || n == 20 || n == 21 || (n >= 29 && n <= 31) ? 3 : 2);
        for (int n = 40; n <= 47; ++n) v.emplace_back(n, n == 40 || n == 41 || n == 47 ? 3 : 2);
        for (int n : {50,  61,  62,  63,  64,  65,  66,  76,  77,  78,  79,  80,  90,  91,  92,  93,
                      94,  95,  96,  102, 104, 105, 106, 107, 109, 110, 111, 112, 118, 120, 131, 132,
                      133, 134, 161, 162, 163, 164, 165, 166, 191, 192, 204, 205, 206, 207, 209, 210,
                      211, 212, 231, 232, 233, 234, 257, 261, 262, 263, 264, 290, 291, 292, 293, 294})
            v.emplace_back(n, 2);
        return v;
    }();
    return s;
}

// The row's numbered values.
std::map<int, double> values(const Row& r, double chargeRows) {
    // Maps each numbered code to a row amount. Codes 2..10 take the nine sales fields, 11..19
    // their "1" fields and 20..28 their "2" fields, so BAMT fills 4, 13 and 22. r.at() aborts on a
    // field name rowFields() lacks.
    std::map<int, double> v;
    const char* const sales[] = {"UQY", "BQY", "BAMT", "BNET", "SALV", "OTX", "BTAX", "TAX", "SUR"};
    for (int i = 0; i < 9; ++i) {
        v[2 + i] = r.at(sales[i]);
        const std::string one = std::string(sales[i]) + "1", two = std::string(sales[i]) + "2";
        v[11 + i] = r.at(one.c_str());
        v[20 + i] = r.at(two.c_str());
    }
    v[29] = r.at("BAG");
    v[30] = r.at("BAG1");
    v[31] = r.at("BAG2");
    const char* const purchases[] = {"PUQY", "PBQY", "PBAMT", "PBNET", "PTAX", "PSUR"};
    for (int i = 0; i < 6; ++i) v[40 + i] = r.at(purchases[i]);
    // Code 46 is derived: the purchase tax plus the purchase surcharge.
    v[46] = r.at("PTAX") + r.at("PSUR");
    v[47] = r.at("PBAG");
    v[50] = r.at("P_VATB");
    // The charge classes: amount and base of each in the codes' order.
    const int purchaseCodes[] = {61, 62, 63, 64, 65, 66, 104, 105, 106, 107, 131, 132, 133, 134};
    const char purchaseClasses[] = {'A', 'T', 'S', 'U', 'V', 'X', 'W'};
    for (int i = 0; i < 7; ++i) {
        v[purchaseCodes[2 * i]] = r.at(("AMT_" + std::string(1, purchaseClasses[i])).c_str());
        v[purchaseCodes[2 * i + 1]] = r.at(("BASE_" + std::string(1, purchaseClasses[i])).c_str());
    }
    // Sales pairs: A is 161/162, B is 191/192, T is 163/164, S is 165/166, U is 204/205, V is
    // 206/207, X is 231/232 and W is 233/234.
    const int salesCodes[] = {161, 162, 191, 192, 163, 164, 165, 166, 204, 205, 206, 207, 231, 232, 233, 234};
    const char salesClasses[] = {'A', 'B', 'T', 'S', 'U', 'V', 'X', 'W'};
    for (int i = 0; i < 8; ++i) {
        v[salesCodes[2 * i]] = r.at(("S_AMT_" + std::string(1, salesClasses[i])).c_str());
        v[salesCodes[2 * i + 1]] = r.at(("S_BASE_" + std::string(1, salesClasses[i])).c_str());
    }
    // Group g+1 takes amount then base. Purchase groups are 109/110, 111/112 and 261/262; sales
    // groups are 209/210, 211/212 and 263/264.
    const int purchaseGroups[] = {109, 110, 111, 112, 261, 262}, salesGroups[] = {209, 210, 211, 212, 263, 264};
    for (int g = 0; g < 3; ++g) {
        const std::string n = std::to_string(g + 1);
        v[purchaseGroups[2 * g]] = r.at(("AMT_GRP" + n).c_str());
        v[purchaseGroups[2 * g + 1]] = r.at(("BAS_GRP" + n).c_str());
        v[salesGroups[2 * g]] = r.at(("S_AMT_GRP" + n).c_str());
        v[salesGroups[2 * g + 1]] = r.at(("S_BAS_GRP" + n).c_str());
    }
    v[76] = r.at("PURV");
    v[77] = r.at("BNET") + r.at("SALV");
    v[78] = r.at("PURV") + r.at("PBNET");
    v[79] = r.at("UQY2_S");
    v[80] = r.at("UQY2_P");
    v[94] = r.at("COST_BTM");
    // The purchase amount plus the row's spread charge total, which row() passes as 0 for the
    // dealer head.
    v[95] = r.at("PBAMT") + chargeRows;
    v[96] = r.at("BAMT");
    v[102] = r.at("COST_BTM");
    v[118] = r.at("FC118");
    v[120] = r.at("FC120");
    v[257] = r.at("COMM_AMT");
    v[290] = r.at("CASHRECD");
    v[291] = r.at("CASHPMT") + r.at("PUR_CS");
    v[292] = r.at("SALE_CS");
    v[293] = r.at("SALE_CR");
    v[294] = r.at("CASHRECD") + r.at("SALE_CS");
    return v;
}

// Group or report totals.
struct Totals {
    // Keyed by code number. add() sums the numbered values, and the row's slots, classes and
    // charge rows element by element, creating charge keys on first sight.
    std::map<int, double> values;
    std::array<double, 60> slots{};
    std::array<double, 144> classes{};
    std::map<std::string, double> charges;
    void add(const Row& r, const std::map<int, double>& v) {
        for (const auto& [n, x] : v) values[n] += x;
        for (size_t i = 0; i < slots.size(); ++i) slots[i] += r.slots[i];
        for (size_t i = 0; i < classes.size(); ++i) classes[i] += r.classes[i];
        for (const auto& [k, x] : r.charges) charges[k] += x;
    }
};

// Indexed by head '0'..'4'; head '5' also takes the last title and any other head gets an empty
// title.
const char* const kHeadTitles[] = {"Goods head summary", "Tax head summary", "Dealer summary", "Item-wise summary",
                                   "Group-2 summary"};

// Prints the gathered rows grouped and sorted as the MSEQ settings ask. Each row goes through
// row() into band HDR3, and each sub-total or grand total goes through totals() into band HDR2.
class Body {
public:
    void run();

private:
    void row(const Row& r, bool add);
    void totals(const Totals& t, const char* title);
    void chargeRows(const std::map<std::string, double>& charges, char letter);
    void words(const Totals& t);

    // Bound when the Body is made, so the body prints whatever the last gather left.
    const sum::Gathered& g_ = sum::gathered();
    reg::RegisterPages pages_;
    // group_ is cleared at each group and report_ runs over the whole report; both are added to
    // only on a row's first pass.
    Totals group_, report_;
    std::vector<std::string> missing_;  // the line names of the period no row printed
    // headFirst_ comes from MSEQ2, blankRepeats_ is false when the row band uses C128, and
    // classColumns_ is true when the head band uses H072. firstInGroup_ is set before each row.
    bool headFirst_ = true, classColumns_ = false, blankRepeats_ = true, firstInGroup_ = true;
    // Cumulative over all rows across groups and never reset, so C129 and C130 print running
    // amounts of charge group 2.
    double running129_ = 0, running130_ = 0;
};

// For each letter, joins every met key of that letter in met order. The heading is its sysfirm
// name ("3" + class for sales, "2" + class for purchases), trimmed and fitted to 12 characters.
// The value is 12 wide with 2 decimals, and a key this row lacks prints 0 so columns line up
// across rows. Sales letter i goes to H(7+i) and C(51+i), so D goes to H010/C054; purchase letter
// i goes to H(11+i) and C(55+i), so F goes to H015/C059.
void Body::chargeRows(const std::map<std::string, double>& charges, char letter) {
    // Sales letters A-D print under H007..H010, C051..C054; purchase A, B, D, E, F under H011..H015.
    const bool purchase = letter == 'p';
    const std::vector<std::string>& keys = purchase ? g_.purchaseCharges : g_.salesCharges;
    const std::string letters = purchase ? "ABDEF" : "ABCD";
    for (size_t i = 0; i < letters.size(); ++i) {
        std::string heading, value;
        for (const std::string& k : keys) {
            if (k[0] != letters[i]) continue;
            std::string name = lookUp("sysfirm", (purchase ? "2" : "3") + k.substr(1, 1), "VV");
            heading += xb::padl(xb::left(xb::alltrim(name), 12), 12);
            const auto it = charges.find(k);
            value += xb::strNum(it == charges.end() ? 0 : it->second, 12, 2);
        }
        const int n = int(i) + (purchase ? 11 : 7);
        setVar(code('H', n), heading);
        setVar(code('C', n + 44), value);
    }
}

// Sets one row's C variables and prints band HDR3. With add false (the second pass of a
// twice-printed group), it prints without touching the totals or the missing line names.
void Body::row(const Row& r, bool add) {
    double chargeTotal = 0;
    const bool charges = g_.options.salesCharges || g_.options.purchaseCharges;
    // Skipped for the dealer head, so there code 95 is the purchase amount alone.
    if (charges && g_.options.head != '2')
        for (const auto& [k, x] : r.charges) chargeTotal += x;
    const std::map<int, double> v = values(r, chargeTotal);
    // Only codes values() fills are set; the rest keep their last value.
    for (const auto& [n, dec] : summed()) {
        const auto it = v.find(n);
        if (it != v.end()) setVar(code('C', n), numSummaryBody(it->second, 14, dec));
    }
    setVar("C001", r.name);
    // Without rows printed twice, a group's head (head sequence) or line (line sequence) shows on
    // its first row only.
    if (!blankRepeats_ || !headFirst_ || firstInGroup_) setVar("C089", r.head);
    // run() blanks C089 or C032 after each row, so leaving the value unset here prints it empty
    // rather than stale.
    if (!blankRepeats_ || headFirst_ || firstInGroup_) setVar("C032", r.line);
    setVar("C081", r.group.empty() ? std::string() : lookUp("area1", r.group, "ANE"));
    setVar("C082", r.unit1);
    setVar("C083", r.unit2);
    setVar("C084", r.bulk);
    setVar("C085", numSummaryBody(r.at("SALE_CS"), 14, 2));
    setVar("C086", numSummaryBody(r.at("SALE_CR"), 14, 2));
    setVar("C087", numSummaryBody(r.at("PUR_CS"), 14, 2));
    setVar("C088", numSummaryBody(r.at("PUR_CR"), 14, 2));
    setVar("C079", numSummaryBody(r.at("UQY2_S"), 14, 2));
    setVar("C080", numSummaryBody(r.at("UQY2_P"), 14, 2));
    const char line = g_.options.line;
    // Only the date and month line kinds carry a month, read from idt's fifth and sixth
    // characters, so "20240715" gives 7. Any other line kind gives 0, an empty quarter label and
    // empty TDS text.
    const int month = (line == '0' || line == '1') && r.idt.size() >= 6 ? std::atoi(r.idt.substr(4, 2).c_str()) : 0;
    setVar("C127", sum::quarterLabel(month));
    // The month's NO<month> text, for example NO7, also split into four 10-character pieces
    // C251..C254 taken from 1-based positions 1, 11, 21 and 31.
    const std::string tds = month ? memText(("NO" + std::to_string(month)).c_str()) : std::string();
    setVar("C075", tds);
    for (int i = 0; i < 4; ++i) setVar(code('C', 251 + i), xb::substr(tds, size_t(i * 10 + 1), 10, true));
    for (int i = 0; i < 4; ++i) setVar(code('C', 121 + i), memText(("NO" + std::to_string(13 + i)).c_str()));
    setVar("C091", headFirst_ ? "Y" : "");
    const double pq = r.at("PUQY"), sq = r.at("UQY");
    // Average rate per quantity, for example PBAMT 500 over PUQY 4 gives "125.00"; it is empty
    // when the quantity is 0, so no division by zero occurs.
    setVar("C092", pq != 0 ? numSummaryBody(r.at("PBAMT") / pq, 10, 2) : std::string());
    setVar("C093", sq != 0 ? numSummaryBody(r.at("BAMT") / sq, 10, 2) : std::string());
    setVar("C255", numSummaryBody(r.at("COMM_RT"), 10, 3));
    // Method "0" prints per quantity and any other non-empty method prints per cent.
    setVar("C256", r.commissionMethod.empty() ? std::string() : r.commissionMethod == "0" ? "PerQty" : "PerCent");
    setVar("C257", numSummaryBody(r.at("COMM_AMT"), 10, 2));
    if (add) {
        running129_ += r.at("AMT_GRP2");
        running130_ += r.at("BAS_GRP2");
    }
    setVar("C129", numSummaryBody(running129_, 14, 2));
    setVar("C130", numSummaryBody(running130_, 14, 2));
    // For the dealer head, iic is the customer code: address and tax fields go to C067..C073, and
    // the master name and codes follow.
    if (g_.options.head == '2') {
        const char* const fields[] = {"CA1", "CA4", "CA5", "CA6", "CTX", "CDL1", "CDL"};
        for (int i = 0; i < 7; ++i) setVar(code('C', 67 + i), lookUp("customer", r.iic, fields[i]));
        setVar("C074", lookUp("master", r.iic, "MNE"));
        setVar("C235", lookUp("customer", r.iic, "CDL1"));
        setVar("C236", xb::alltrim(r.iic));
    }
    for (int i = 0; i < 60; ++i) setVar(code2("CE", i + 1), numSummaryBody(r.slots[size_t(i)], 14, 2));
    if (classColumns_)
        for (int i = 0; i < 72; ++i) {
            setVar(code2("CF", i + 1), numSummaryBody(r.classes[size_t(i)], 14, 2));
            setVar(code2("CH", i + 1), numSummaryBody(r.classes[size_t(72 + i)], 14, 2));
        }
    if (charges) {
        chargeRows(r.charges, 's');
        chargeRows(r.charges, 'p');
    }
    // The page break is checked before the band, so a row never splits across pages.
    pages_.breakIfDue();
    pages_.band(prs::HDR3.text());
    if (add) {
        group_.add(r, v);
        report_.add(r, v);
        const std::string name = xb::left(r.line, 20);
        // missing_ holds names cut to 20 characters, so the row's line name is cut the same way
        // before removal.
        missing_.erase(std::remove(missing_.begin(), missing_.end(), name), missing_.end());
    }
}

// Amounts in words for the totals' codes 120, 63, 65 and 111, into B121, B067, B068 and B113;
// empty when the total is absent or 0.
void Body::words(const Totals& t) {
    const std::pair<int, const char*> pairs[] = {{120, "B121"}, {63, "B067"}, {65, "B068"}, {111, "B113"}};
    for (const auto& [n, name] : pairs) {
        const auto it = t.values.find(n);
        std::string w;
        if (it != t.values.end() && it->second != 0) WORD0(w, it->second);
        setVar(name, xb::alltrim(w));
    }
}

// Zeroes B002..B047 first, so codes not in summed() print 0. Code 257 keeps width 10 to match the
// row's C257.
void Body::totals(const Totals& t, const char* title) {
    for (int n = 2; n <= 47; ++n) setVar(code('B', n), numSummaryBody(0, 14, 2));
    for (const auto& [n, dec] : summed()) {
        const auto it = t.values.find(n);
        const double x = it == t.values.end() ? 0 : it->second;
        setVar(code('B', n),
               n >= 32 && n <= 39 ? numSummaryBody(0, 14, dec) : numSummaryBody(x, n == 257 ? 10 : 14, dec));
    }
    setVar("B001", title);
    setVar("B103", "N");
    words(t);
    for (int i = 0; i < 60; ++i) setVar(code2("BE", i + 1), numSummaryBody(t.slots[size_t(i)], 14, 2));
    if (classColumns_)
        for (int i = 0; i < 72; ++i) {
            setVar(code2("BF", i + 1), numSummaryBody(t.classes[size_t(i)], 14, 2));
            setVar(code2("BH", i + 1), numSummaryBody(t.classes[size_t(72 + i)], 14, 2));
        }
    if (g_.options.salesCharges || g_.options.purchaseCharges) {
        chargeRows(t.charges, 's');
        chargeRows(t.charges, 'p');
        // This must follow chargeRows(), which has just filled C051..C059 from the totals'
        // charges; the copy then turns them into the B columns.
        for (int n = 51; n <= 59; ++n) setVar(code('B', n), memText(code('C', n).c_str()));
    }
    pages_.band(prs::HDR2.text());
}

void Body::run() {
    // MSEQ2 "1" orders by summary line; any other value orders by summary head.
    headFirst_ = memText("MSEQ2") != "1";
    const bool subTotals = memText("MSEQ7") == "0";
    const bool eject = memText("MSEQ8") == "1";
    const std::string bandText = reg::bandText(prs::HDR3.text());
    // When the row band uses C128, each group prints twice with the pass number in C128. Only the
    // first pass adds to the totals, and repeated heads are not blanked.
    const bool twice = bandText.find("C128") != std::string::npos;
    blankRepeats_ = !twice;
    classColumns_ = reg::bandText(prs::HDR1.text()).find("H072") != std::string::npos;
    const std::string from = memText("MDATE1"), to = memText("MDATE2");

    // The rows in the chosen order.
    std::vector<const Row*> rows;
    for (const Row& r : g_.rows) rows.push_back(&r);
    // Head order groups by the head (first 20 characters, padded) plus iic and ish; line order
    // groups by idt alone.
    auto groupKey = [&](const Row& r) {
        return headFirst_ ? xb::padr(xb::left(r.head, 20), 20) + r.iic + r.ish : r.idt;
    };
    // The stable sort keeps the gathered order among equal keys. Head order sorts head then line;
    // line order sorts line then head.
    auto sortKey = [&](const Row& r) {
        const std::string head = xb::padr(xb::left(r.head, 20), 20) + r.iic + r.ish;
        return headFirst_ ? head + r.idt : r.idt + head;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) { return sortKey(*a) < sortKey(*b); });

    // The page head.
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", reg::slashed(from));
    setVar("H005", reg::slashed(to));
    const char head = g_.options.head;
    setVar("H006", head >= '0' && head <= '4' ? kHeadTitles[head - '0'] : head == '5' ? kHeadTitles[4] : "");
    setVar("H028", reg::slashed(xb::dateToDtos(xb::today())));
    for (const char* n : {"H022", "H023", "H024", "H025", "H026", "H029", "H030", "H031"}) setVar(n, "");
    const std::array<std::string, 5> pieces = sum::billNumberPieces(g_.billNumbers, g_.billNumbersCut);
    for (int i = 0; i < 5; ++i) setVar(code('H', 139 + i), pieces[size_t(i)]);
    // The line names of the period.
    missing_.clear();
    // Only the date-only line kinds ('0'..'3') with full dates are covered. Every day of the
    // period is mapped to its line name, kept once in first-seen order, so a month line over
    // January to March gives three names. Printed rows remove theirs, and the rest goes to B060.
    if (g_.options.line <= '3' && from.size() == 8 && to.size() == 8) {
        for (int32_t d = xb::dateFromDtos(from), e = xb::dateFromDtos(to); d <= e; ++d) {
            const std::string name = xb::left(sum::dateLine(g_.options.line, xb::dateToDtos(d)).name, 20);
            if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) missing_.push_back(name);
        }
    }
    for (const char* n : {"C015", "C017"}) setVar(n, "*****");
    pages_.head();

    int groups = 0;
    // After sorting, a group is the contiguous run of rows with an equal groupKey.
    for (size_t i = 0; i < rows.size();) {
        const std::string key = groupKey(*rows[i]);
        size_t end = i;
        while (end < rows.size() && groupKey(*rows[end]) == key) ++end;
        // With MSEQ8 "1", each group after the first starts a new page.
        if (groups > 0 && eject) pages_.newPage();
        ++groups;
        group_ = Totals{};
        for (const char* n : {"C015", "C017"}) setVar(n, "*****");
        // The group's number goes to C048 (head order) or C049 (line order) and is cleared after
        // its first row unless printed twice.
        setVar(headFirst_ ? "C048" : "C049", std::to_string(groups));
        for (int pass = 1; pass <= (twice ? 2 : 1); ++pass) {
            if (twice) setVar("C128", std::to_string(pass));
            for (size_t k = i; k < end; ++k) {
                firstInGroup_ = k == i;
                row(*rows[k], pass == 1);
                if (!twice) {
                    setVar(headFirst_ ? "C048" : "C049", "");
                    setVar(headFirst_ ? "C089" : "C032", "");
                }
            }
        }
        if (subTotals) totals(group_, "Sub Total:");
        i = end;
    }
    // The grand total prints only with more than one group and no page per group.
    if (groups > 1 && !eject) {
        std::string left;
        for (const std::string& m : missing_)
            if (!xb::alltrim(m).empty()) left += (left.empty() ? "" : ",") + xb::alltrim(m);
        setVar("B060", left);
        totals(report_, "Grand Total:");
    }
}

}  // namespace

namespace sum {

// The numbers are joined with "," and cut into five 125-character pieces through 1-based substr;
// text past 625 characters is dropped. For example, 300 characters fill two pieces and the third
// holds the last 50. When cut, the fifth piece is trimmed to 118 characters so that " ..etc."
// brings it back to 125.
std::array<std::string, 5> billNumberPieces(const std::vector<std::string>& numbers, bool cut) {
    std::string all;
    for (const std::string& b : numbers) all += (all.empty() ? "" : ",") + b;
    std::array<std::string, 5> pieces;
    for (size_t i = 0; i < pieces.size(); ++i) pieces[i] = xb::substr(all, i * 125 + 1, 125, true);
    if (cut) pieces[4] = xb::left(pieces[4], 118) + " ..etc.";
    return pieces;
}

}  // namespace sum

// Prints the rows the last gather left in gathered(), through the format already prepared.
void REPO057() {
    Body b;
    b.run();
}

}  // namespace kx
