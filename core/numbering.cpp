// Bill and voucher numbering.
#include "core/numbering.h"
#include "core/fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/libstate.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

// Only ASCII letters count; a label that does not start with one gets a leading apostrophe.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool editionA() { return rs::MVL.text() == "A"; }

// "yyyymmdd" of a date value or a stored date text.
std::string dateText(const xb::Value& v) {
    if (v.isDate()) return xb::dateToDtos(v.j());
    return v.s();
}

// The text of a bill number: a number without leading blanks, a text trimmed.
std::string numberText(const xb::Value& v) {
    // A number keeps its own width when it has one, else 10, before the blanks are trimmed.
    if (v.isNum()) return xb::alltrim(xb::strNum(v.n(), v.rawWidth() ? v.width() : 10, v.dec()));
    return xb::alltrim(v.s());
}

// The index-key part of a number: the number plus 10,000,000 in eight digits.
std::string numberKey(double n) { return xb::strNum(n + 10000000.0, 8, 0); }

// Where each kind of document is numbered.
struct KindInfo {
    std::string alias;
    int order;
    const char* numField;
    const char* seriesField;
    const char* dateField;
};

// Kind 'o' numbers in the table named by MFILE: order 5 in edition A, else 7 for a check and 6 for
// a new number. Any kind not listed is numbered in GODOWN.
KindInfo kindInfo(char kind, bool forCheck) {
    switch (kind) {
    case '8':
        return {"BTEMP", 5, "BNK", "BTI", "BDE"};
    case 'j':
        return {"PBTEMP", 6, "VNO", "VTYPE", "BDE"};
    case 'k':
        return {"TRANS", 6, "VNO", "VTYPE", "TDE"};
    case 'y':
        return {"MACHINE", 3, "VNO", "VTYPE", "BDE"};
    case 'o':
        return {xb::alltrim(rs::MFILE.text()), editionA() ? 5 : (forCheck ? 7 : 6), "VNO", "VTYPE", "OOD"};
    default:
        return {"GODOWN", 4, "VNO", "VTYPE", "GDE"};
    }
}

// The caller's work area, and the order, filter and record of the table worked on, put back when
// the work is done.
class KeepTable {
public:
    // ok is false when the alias is empty or not open. The filter is cleared so seeks see every
    // record; order, filter and record come back in the destructor, and the caller's area is
    // selected again even when ok is false.
    explicit KeepTable(std::string_view alias) : caller_(xb::currentArea()) {
        ok_ = !alias.empty() && xb::areaOf(alias) > 0 && xb::dbSelectArea(alias);
        if (!ok_) return;
        order_ = xb::indexOrd();
        filter_ = xb::dbFilter();
        rec_ = xb::recNo();
        if (!filter_.empty()) xb::dbClearFilter();
    }
    ~KeepTable() {
        if (ok_) {
            xb::dbSetOrder(order_);
            if (!filter_.empty()) xb::dbSetFilter(filter_);
            xb::dbGoTo(rec_);
        }
        xb::dbSelectArea(caller_);
    }
    KeepTable(const KeepTable&) = delete;
    KeepTable& operator=(const KeepTable&) = delete;
    bool ok() const { return ok_; }

private:
    int caller_;
    bool ok_ = false;
    int order_ = 0;
    std::string filter_;
    uint32_t rec_ = 0;
};

// Whether a document date falls in the numbering period of the given date.
struct Period {
    // Dates are "yyyymmdd" text, so text order is date order. Kind '0' holds dates from first to
    // last inclusive, '1' those of the same year and month, '2' those of the same day; any other
    // kind holds every date.
    char kind = '0';
    std::string first, last, prefix;
    bool holds(const std::string& d) const {
        switch (kind) {
        case '0':
            return d >= first && d <= last;
        case '1':
        case '2':
            return d.compare(0, prefix.size(), prefix) == 0;
        default:
            return true;
        }
    }
};

// For kind '1' the date 20240315 gives prefix "202403"; for '0' the bounds come from
// financialYear.
Period periodOf(char kind, std::string_view date) {
    Period p;
    p.kind = kind;
    std::string d(date.substr(0, 8));
    if (kind == '0')
        financialYear(d, p.first, p.last);
    else if (kind == '1')
        p.prefix = d.substr(0, 6);
    else if (kind == '2')
        p.prefix = d;
    return p;
}

// A stored series text as its field holds it: padded to the width of BNK3 in the selected table.
std::string asStored(const std::string& series) {
    // The text is padded to the width of BNK3 in the selected table but never cut; with no BNK3
    // field it is only trimmed.
    std::string s = xb::alltrim(series);
    int pos = xb::fieldPos("BNK3");
    if (pos > 0) s.resize(size_t(std::max<int>(xb::fieldInfo(pos).len, int(s.size()))), ' ');
    return s;
}

bool noTable(const std::string& alias, const char* op) {
    // The error is raised, then true comes back, so the form t.ok() || !noTable(...) skips the
    // caller's block when the table is missing.
    xb::raiseValue(xb::EG_NOALIAS, "Alias does not exist", op, {xb::Value::str(alias)});
    return true;
}

// The last number of the series letter within the period, 0 when none: lands just after the
// letter's last key and steps back over documents of other periods.
double lastInPeriod(const KindInfo& k, char letter, const Period& p) {
    // Keys start with the letter followed by digits, which sort before "a", so the letter's
    // highest number is the first key met going back.
    xb::dbSeek(xb::Value::str(std::string(1, letter) + "a"), 1);
    xb::dbSkip(-1);
    while (!xb::bof() && !xb::eof()) {
        std::string s = ftextTrim(k.seriesField);
        // Reaching another letter means no document of this letter lies in the period. Numbers are
        // met from the highest down, so the first in the period is the largest.
        if (s != std::string(1, letter)) return 0;
        if (p.holds(dateText(xb::fieldGet(k.dateField)))) return xb::fieldGet(k.numField).n();
        xb::dbSkip(-1);
    }
    return 0;
}

}  // namespace

namespace {
// Runs nest through outer_, so known and keep work on the newest; with no run alive nothing is
// cached.
SeriesRun* gRun = nullptr;  // the innermost run alive
}  // namespace

SeriesRun::SeriesRun() : outer_(gRun) { gRun = this; }
SeriesRun::~SeriesRun() { gRun = outer_; }

const SeriesInfo* SeriesRun::known(char kind, std::string_view letter) {
    if (!gRun) return nullptr;
    // The cache key is the kind and the series' first letter, a blank for an empty series.
    char key[2] = {kind, letter.empty() ? ' ' : letter[0]};
    auto it = gRun->rows_.find(std::string_view(key, 2));
    return it == gRun->rows_.end() ? nullptr : &it->second;
}

void SeriesRun::keep(char kind, std::string_view letter, const SeriesInfo& si) {
    if (gRun) gRun->rows_[std::string{kind, letter.empty() ? ' ' : letter[0]}] = si;
}

SeriesInfo seriesInfo(char kind, std::string_view series) {
    std::string letter = series.empty() ? std::string(" ") : std::string(series.substr(0, 1));
    // A cached answer, also one for a series not found, comes back before SYSFIRM is read.
    if (const SeriesInfo* k = SeriesRun::known(kind, letter)) return *k;
    SeriesInfo si;
    {
        KeepTable t("SYSFIRM");
        if (t.ok() && xb::dbSeek(xb::Value::str(std::string(1, kind) + letter), 0)) {
            si.found = true;
            // The period kind is the second character of CH5, '0' when CH5 is shorter. The shared
            // letters are VV1's characters 1 to 10 without blanks: VV1 " B C" for series "A" ends
            // as "ABC".
            std::string ch5 = xb::fieldGet("CH5").s();
            si.period = ch5.size() >= 2 ? ch5[1] : '0';
            std::string vv1 = xb::fieldGet("VV1").s();
            for (char c : vv1.size() > 1 ? vv1.substr(1, 10) : std::string())
                if (c != ' ') si.shared += c;
            si.text = xb::fieldGet("VV").s();
        }
    }
    // The series always counts with its own documents, listed or not.
    if (si.shared.find(letter[0]) == std::string::npos) si.shared.insert(0, letter);
    SeriesRun::keep(kind, letter, si);
    return si;
}

void financialYear(std::string_view date, std::string& first, std::string& last) {
    std::string d1 = dateText(rs::DATE1.value()), d2 = dateText(rs::DATE2.value());
    // A bound that is not eight characters or starts with a blank falls back to 0401 or 0331.
    std::string mmdd1 = d1.size() == 8 && d1[0] != ' ' ? d1.substr(4) : "0401";
    std::string mmdd2 = d2.size() == 8 && d2[0] != ' ' ? d2.substr(4) : "0331";
    std::string d(date.substr(0, 8));
    int year = std::atoi(d.substr(0, 4).c_str());
    int month = std::atoi(d.substr(4, 2).c_str());
    int lastMonth = std::atoi(mmdd2.substr(0, 2).c_str());
    char buf[16];
    auto at = [&](int y, const std::string& mmdd) {
        std::snprintf(buf, sizeof buf, "%04d", y);
        return buf + mmdd;
    };
    // Only the month is tested against the end month: with the defaults 20240215 gives 20230401 to
    // 20240331, and 20240615 gives 20240401 to 20250331.
    if (month <= lastMonth) {
        last = at(year, mmdd2);
        first = at(year - 1, mmdd1);
    } else {
        first = at(year, mmdd1);
        last = at(year + 1, mmdd2);
    }
}

namespace {
// A stored date is eight characters ("yyyymmdd", blanks when empty); a shorter text cannot be
// placed in a period: an argument error of op.
bool badDate(std::string_view date, const char* op) {
    // The date is cut to eight characters later, so a longer text is accepted.
    if (date.size() >= 8) return false;
    xb::raiseValue(xb::EG_ARG, "Argument error", op, {xb::Value::str(date)});
    return true;
}
}  // namespace

double ADDNUM(std::string_view series, std::string_view date, std::string_view kindText) {
    if (badDate(date, "ADDNUM")) return 0;
    char kind = kindText.empty() ? ' ' : kindText[0];
    std::string ser = series.empty() ? std::string(" ") : std::string(series);
    double result = 1;
    // This branch ignores periods and shared letters: one past the last bill on order 5 whose BNK3
    // text equals the series, else 1.
    if (kind == '8' && !editionA() && rs::F_BNO.text() == "5") {
        // Bills numbered by their stored series text, without the code book.
        KeepTable t("BTEMP");
        if (t.ok() || !noTable("BTEMP", "ADDNUM")) {
            xb::dbSetOrder(5);
            xb::dbSeek(xb::Value::str(asStored(ser) + "A"), 1);
            xb::dbSkip(-1);
            if (!xb::bof() && !xb::eof() && xb::alltrim(xb::fieldGet("BNK3").s()) == xb::alltrim(ser))
                result = xb::fieldGet("BNK").n() + 1;
        }
    } else {
        // One past the highest number in the period over every shared letter: series "A" sharing
        // "AB", with A at 41 and B at 57, gives 58.
        SeriesInfo si = seriesInfo(kind, ser);
        Period p = periodOf(si.found ? si.period : '0', date);
        KindInfo k = kindInfo(kind, false);
        double best = 0;
        {
            KeepTable t(k.alias);
            if (t.ok() || !noTable(k.alias, "ADDNUM")) {
                xb::dbSetOrder(k.order);
                for (char letter : si.shared) best = std::max(best, lastInPeriod(k, letter, p) + 1);
            }
        }
        // Challan numbers are taken without the period test: one past the last CHLN of each shared
        // letter in CBTI.
        if (kind == '8' && editionA() && rs::MBCE1.text() == "1") {
            // A challan: the challan numbers of the bill lines count too.
            KeepTable lines("BILLS");
            if (lines.ok()) {
                xb::dbSetOrder(5);
                for (char letter : si.shared) {
                    xb::dbSeek(xb::Value::str(std::string(1, letter) + "a"), 1);
                    xb::dbSkip(-1);
                    double c = 1;
                    if (!xb::bof() && !xb::eof() && ftextTrim("CBTI") == std::string(1, letter))
                        c = xb::fieldGet("CHLN").n() + 1;
                    best = std::max(best, c);
                }
            }
        }
        // Never below 1, also when the table was missing.
        result = std::max(best, 1.0);
    }
    (kind == '8' ? rs::MBNK : rs::MVNO).set(xb::Value::num(result));
    return result;
}

bool CHKNUM(std::string_view series, std::string_view date, std::string_view kindText, double number, uint32_t* recno) {
    if (badDate(date, "CHKNUM")) return false;
    char kind = kindText.empty() ? ' ' : kindText[0];
    std::string ser = series.empty() ? std::string(" ") : std::string(series);
    // The same BNK3 numbering as in ADDNUM, on order 5 of the current table, with no period test.
    if (kind == '8' && !editionA() && rs::F_BNO.text() == "5") {
        // Order 5 of the current table, keyed on the stored series text.
        int r = 0;
        {
            KeepTable t(xb::aliasName());
            xb::dbSetOrder(5);
            if (xb::dbSeek(xb::Value::str(asStored(ser) + numberKey(number)), 0)) r = int(xb::recNo());
        }
        if (r && recno) *recno = uint32_t(r);
        return r != 0;
    }
    SeriesInfo si = seriesInfo(kind, ser);
    Period p = periodOf(si.found ? si.period : '0', date);
    KindInfo k = kindInfo(kind, true);
    KeepTable t(k.alias);
    if (!t.ok()) {
        noTable(k.alias, "CHKNUM");
        return false;
    }
    xb::dbSetOrder(k.order);
    for (char letter : si.shared) {
        // numberKey adds 10,000,000 in eight digits, so 42 is sought as the letter + "10000042";
        // documents with that number are walked until one lies in the period, and recno is set
        // only then.
        if (!xb::dbSeek(xb::Value::str(std::string(1, letter) + numberKey(number)), 0)) continue;
        while (!xb::eof() && ftextTrim(k.seriesField) == std::string(1, letter) &&
               xb::fieldGet(k.numField).n() == number) {
            if (p.holds(dateText(xb::fieldGet(k.dateField)))) {
                if (recno) *recno = xb::recNo();
                return true;
            }
            xb::dbSkip(1);
        }
    }
    return false;
}

// Styles 1 and 3 count books of 50, 2 and 4 books of 100; 1 and 2 show book/leaf, 3 and 4
// book/number. Style 1 with 120 gives "3/20"; with 100 leaf 0 becomes 50 and the result "2/50".
std::string bookStyle(std::string_view style, long n) {
    long size = (style == "1" || style == "3") ? 50 : (style == "2" || style == "4") ? 100 : 0;
    if (size == 0) return {};
    long leaf = n % size;
    if (leaf == 0) leaf = size;
    long book = (n - leaf) / size + 1;
    if (style == "1" || style == "2") return std::to_string(book) + "/" + std::to_string(leaf);
    return std::to_string(book) + "/" + std::to_string(n);
}

void BILLN(xb::Value& keyOrNumber, bool csv, bool seriesText) {
    std::string result;
    int caller = xb::currentArea();
    // The selected table decides the kind of bill; the caller's area is selected again at the end
    // either way.
    if (xb::upper(xb::aliasName()) == "PBTEMP") {
        // A purchase bill: the supplier's series and number, sought in the key order whichever
        // place the open set gives it.
        KeepTable t("PBTEMP");
        // With O_PRG "3" the order stays as it is; the key or number is sought as the caller gave
        // it.
        if (rs::O_PRG.text() != "3") SETORDER("BBN");
        if (xb::dbSeek(keyOrNumber, 0)) {
            std::string bnk2 = xb::alltrim(xb::fieldGet("BNK2").s());
            std::string bnk = numberText(xb::fieldGet("BNK"));
            result = (!bnk2.empty() && bnk2 != "%%") ? bnk2 + "-" + bnk : bnk;
        }
    } else {
        // A sale bill: the current btemp record, or the bill in hand (MBTI, MBNK) for "m".
        std::string series, bde, bnk3;
        xb::Value num;
        // A text starting with "m" means the bill in hand, read from run-state variables instead
        // of btemp.
        bool inHand = keyOrNumber.isStr() && !keyOrNumber.s().empty() && keyOrNumber.s()[0] == 'm';
        if (inHand) {
            series = xb::alltrim(rs::MBTI.text());
            num = rs::MBNK.value();
            bde = dateText(rs::MBDE.value());
            bnk3 = rs::MBNK3.text();
        } else {
            KeepTable t("BTEMP");
            series = xb::alltrim(xb::fieldGet("BTI").s());
            num = xb::fieldGet("BNK");
            bde = dateText(xb::fieldGet("BDE"));
            bnk3 = xb::fieldGet("BNK3").s();
        }
        SeriesInfo si = seriesInfo('8', series);
        std::string vv = xb::alltrim(si.text);
        std::string letter = series.empty() ? std::string(" ") : series.substr(0, 1);
        std::string text;
        // With seriesText the whole series text is shown; otherwise that text only when it has one
        // or two characters, else the letter.
        if (series == "*")
            text = "*";
        else if (seriesText && !vv.empty())
            text = vv;
        else
            text = (vv.size() > 2 || vv.empty()) ? letter : vv;
        std::string numText = numberText(num);
        result = text + "-" + numText;
        std::string style = rs::F_BNO.text();
        long n = long(std::llround(num.n()));
        // Book styles replace the whole label with no series part; style 5 uses the stored BNK3
        // text.
        if (style == "1" || style == "2" || style == "3" || style == "4")
            result = bookStyle(style, n);
        else if (style == "5")
            result = xb::alltrim(bnk3) + "-" + numText;
        // This form overrides all the above: letter, two-digit years of the bill date and of 365
        // days later, five-digit number. Letter A, 20240515 and 7 give "A2425-00007"; a date read
        // as 0 gives "A0000-00007".
        if (rs::MVLX1.text() == "$" && rs::O_PRG.text() == "gst") {
            int32_t j = xb::dateFromDtos(bde);
            int y1 = 0, y2 = 0, m, d;
            if (j) {
                xb::dateDecode(j, y1, m, d);
                xb::dateDecode(j + 365, y2, m, d);
            }
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%02d%02d-%05ld", letter.c_str(), y1 % 100, y2 % 100, n);
            result = buf;
        }
    }
    xb::dbSelectArea(caller);
    // For csv a label not starting with a letter gets an apostrophe: "3/20" becomes "'3/20".
    if (csv && (result.empty() || !isLetter(result[0]))) result.insert(0, "'");
    keyOrNumber = xb::Value::str(result);
}

namespace {
// cut 0 keeps the whole series text; GETBILLNO cuts it to 10. Without seriesText the series is
// shown whole.
std::string seriesLabel(std::string_view series, bool seriesText, size_t cut) {
    std::string letter = series.empty() ? std::string(" ") : std::string(series);
    SeriesInfo si = seriesInfo('8', letter);
    std::string text = letter;
    std::string vv = xb::alltrim(si.text);
    if (seriesText && !vv.empty()) text = cut ? vv.substr(0, cut) : vv;
    if (text.empty() || !isLetter(text[0])) text.insert(0, "'");
    return text;
}
}  // namespace

std::string GETBILLNO(std::string_view series, const xb::Value& number, bool seriesText) {
    return seriesLabel(series, seriesText, 10) + "-" + numberText(number);
}

std::string GETBNO(std::string_view key, bool seriesText) {
    // A key starting with "@" already is the label: up to nine characters after it come back
    // unchanged.
    if (!key.empty() && key[0] == '@') return std::string(key.substr(1, 9));
    std::string series;
    xb::Value num;
    bool found = false;
    {
        KeepTable t("BTEMP");
        if (!t.ok()) {
            noTable("BTEMP", "GETBNO");
            return {};
        }
        // Bills are sought on order 2; a key not found gives an empty text.
        xb::dbSetOrder(2);
        if (xb::dbSeek(xb::Value::str(std::string(key)), 0)) {
            found = true;
            series = xb::alltrim(xb::fieldGet("BTI").s());
            num = xb::fieldGet("BNK");
        }
    }
    if (!found) return {};
    return seriesLabel(series, seriesText, 0) + "-" + numberText(num);
}

double SIZETOCHRG(double size, std::string_view key) {
    std::string list;
    {
        KeepTable t("SYSFIRM");
        if (!t.ok() || !xb::dbSeek(xb::Value::str(std::string(key)), 0)) return size;
        std::string vv = xb::fieldGet("VV").s();
        // The list is VV's first 40 characters then VV1, comma separated; the first value at or
        // above size wins, in list order: "10,20,50" with 15 gives 20, with 60 gives 60. Blank
        // pieces are skipped.
        list = vv.substr(0, 40) + xb::fieldGet("VV1").s();
    }
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string piece =
            xb::alltrim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty()) {
            double v = std::strtod(piece.c_str(), nullptr);
            if (v >= size) return v;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return size;
}

double JOIN_BNO(std::string_view series, double number) {
    std::string s = xb::upper(series);
    if (xb::alltrim(s).empty()) return number;
    s.resize(2, ' ');
    int c1 = static_cast<unsigned char>(s.front()), c2 = static_cast<unsigned char>(s.back());
    // The two upper-case series characters, padded with a blank, go above the last six digits of
    // the rounded number: "A" and 123 give 65×1e8 + 32×1e6 + 123 = 6,532,000,123.
    return double(c1) * 1e8 + double(c2) * 1e6 + std::fmod(std::fabs(std::round(number)), 1e6);
}

void PARSE_BNO(double joined, double& number, std::string& series) {
    // Any value above 999,999 is taken as joined: 6,532,000,123 gives 123 and series "A ". Smaller
    // values are a bare number with a blank series.
    if (joined > 999999) {
        long long n = std::llround(joined);
        number = double(n % 1000000);
        int c2 = int((n / 1000000) % 100);
        int c1 = int(n / 100000000);
        series = std::string(1, char(c1)) + char(c2);
    } else {
        number = joined;
        series = "  ";
    }
}

}  // namespace kx
