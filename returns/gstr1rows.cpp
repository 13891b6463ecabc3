// The GSTR-1 work rows of a period.
#include "returns/gstr1rows.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "core/dates_text.h"
#include "runtime/value/strings.h"

namespace kx {

// Rounds half away from zero at dec places: it scales by ten to the dec, nudges the product by
// 1e-7 toward its sign, then rounds. The nudge makes values whose binary form falls just short of
// the half still round up. For example, r1round(2.675, 2) scales to 267.49999…, the nudge lifts
// that past 267.5, and the result is 2.68.
double r1round(double v, int dec) {
    // Counts 0 to 6 are read from this table, and other counts go through std::pow.
    static const double tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double f = dec >= 0 && dec <= 6 ? tens[dec] : std::pow(10.0, dec);
    return std::round(v * f + (v >= 0 ? 1e-7 : -1e-7)) / f;
}

// Appends v, rounded to dec places and written in fixed notation, to out. It is padded on the left
// with spaces to width. Text longer than width is appended whole and is not cut.
void r1numTo(std::string& out, double v, int dec, size_t width) {
    char buf[64];
    v = r1round(v, dec);
    if (v == 0) v = 0;  // no "-0.00"
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, dec);
    // If to_chars fails, for instance because the value does not fit the 64-character buffer, the
    // cell is written as "0".
    if (ec != std::errc()) {
        buf[0] = '0';
        end = buf + 1;
    }
    const size_t n = size_t(end - buf);
    if (n < width) out.append(width - n, ' ');
    out.append(buf, n);
}

// Gives r1numTo's text as a new string.
std::string r1num(double v, int dec, size_t width) {
    std::string text;
    r1numTo(text, v, dec, width);
    return text;
}

// Gives the stored text of a column first. Failing that, it gives the column's number written by
// r1num with its default places and width. When the column is in neither map, the result is empty.
std::string R1Row::txt(int col) const {
    auto it = text.find(col);
    if (it != text.end()) return it->second;
    auto jt = num.find(col);
    return jt == num.end() ? std::string() : r1num(jt->second);
}

// Gives the number of a column first. Failing that, it reads the column's text with atof, which
// gives 0 for text that does not start like a number. When the column is in neither map, the
// result is 0.
double R1Row::n(int col) const {
    auto it = num.find(col);
    if (it != num.end()) return it->second;
    auto jt = text.find(col);
    return jt == text.end() ? 0.0 : std::atof(jt->second.c_str());
}

// add walks the sections in this order, so a bill's section rows are made in this order whatever
// order the bill lists its sections in.
const std::vector<std::string>& gstr1Sections() {
    static const std::vector<std::string> s = {"B2B",   "B2BA",  "B2CL",  "B2CLA", "B2CS", "B2CSA", "CDNR",
                                               "CDNRA", "CDNUR", "CDURA", "EXP",   "EXPA", "AT",    "ATA",
                                               "ATADJ", "AADJA", "EXEMP", "HSN",   "DOCS"};
    return s;
}

// Document type "1" lowers the tax in sales and purchases alike, while type "2" lowers it only in
// sales.
bool lowersTax(const std::string& docType, bool purchase) { return docType == "1" || (!purchase && docType == "2"); }

namespace {

// The note document types are "1", "2" and "4".
bool isNote(const std::string& d) { return d == "1" || d == "2" || d == "4"; }
// The same rate to the bit: what is stated of one rate holds for the other.
bool sameRate(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// A single digit from '0' to '6' marks a taxed group.
bool taxedGroup(const std::string& g) { return g.size() == 1 && g[0] >= '0' && g[0] <= '6'; }
// A line counts as taxed when its four taxes add to at least 0.005 in absolute value, or when its
// tax group is a taxed one. So a zero-tax line of group "0" goes to the sections and not to EXEMP.
bool taxedLineGstr1rows(const R1Line& l) {
    return std::fabs(l.igst) + std::fabs(l.cgst) + std::fabs(l.sgst) + std::fabs(l.cess) >= 0.005 ||
           taxedGroup(l.taxGroup);
}

// "20240405" -> "05-04-2024".
std::string dashDateGstr1rows(const std::string& ymd) {
    // A date shorter than eight characters gives an empty result.
    if (ymd.size() < 8) return {};
    return ymd.substr(6, 2) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(0, 4);
}

// A rate as "%*.*f" writes it, cut to room characters as a buffer of room + 1 holds it.
std::string rateKey(double rate, int width, int dec, size_t room = 31) {
    // The buffer is large enough for a fixed-notation double at the places in use. snprintf is
    // used only if to_chars fails.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed, dec);
    if (ec != std::errc()) std::snprintf(buf, sizeof buf, "%*.*f", width, dec, rate);
    std::string text = ec != std::errc() ? std::string(buf) : std::string(buf, end);
    // The text is padded on the left to width. For example, rate 5 at width 5 with 2 places gives
    // " 5.00", and rate 18 gives "18.00".
    if (text.size() < size_t(width)) text.insert(0, size_t(width) - text.size(), ' ');
    // The text is cut to room characters, the length a room + 1 buffer would hold with its
    // terminator.
    if (text.size() > room) text.resize(room);
    return text;
}

// The item number of a rate: 18% gives "1801", 5% "0501".
std::string itemNumber(double rate) {
    // Adding 100 before taking the last two digits keeps a leading zero. For example, rate 5 gives
    // "105", which becomes "05" and then "0501", while rate 28 gives "128", which becomes "2801".
    const std::string n = std::to_string(100 + std::lround(rate));
    return n.substr(n.size() - 2) + "01";
}

std::string wholeRate(double rate) {
    char buf[16];
    // lround rounds halves away from zero, so rate 12.5 is written as "13".
    std::snprintf(buf, sizeof buf, "%ld", std::lround(rate));
    return buf;
}

// Adds v to a number cell and rounds the sum with r1round's default places. When only a text cell
// exists, that text is read as the starting value through n(). The column then also holds a
// number, and txt still returns the text.
void addToGstr1rows(R1Row& r, int col, double v) {
    if (auto it = r.num.find(col); it != r.num.end())
        it->second = r1round(it->second + v);
    else
        r.num[col] = r1round(r.n(col) + v);
}

}  // namespace

// Finds or makes the detail row of a section and key. The lookup uses string views, so no key
// strings are built when the row exists. Only a new row takes the date, so a row shared by several
// bills keeps the date of the first bill that reached it.
R1Row& Gstr1Rows::row(const std::string& section, const std::string& key, const std::string& date) {
    const std::pair<std::string_view, std::string_view> k(section, key);
    auto it = rows_.lower_bound(k);
    // lower_bound gives the first key not below k. The row is missing when that position is the
    // end or holds a greater key.
    if (it == rows_.end() || rows_.key_comp()(k, it->first)) {
        it = rows_.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(section, key),
                                std::forward_as_tuple());
        it->second.section = section;
        it->second.key = key;
        it->second.date = date;
    }
    return it->second;
}

// Gives the single summary row of a section. It is made on the first call and marked as a summary
// with key "03". Later calls return the same row untouched.
R1Row& Gstr1Rows::head(const std::string& section) {
    auto [it, made] = heads_.try_emplace(section);
    if (made) {
        it->second.section = section;
        it->second.summary = true;
        it->second.key = "03";
    }
    return it->second;
}

// Collects the section's rows in key order, then sorts them by date compared as text. stable_sort
// keeps rows of one date in key order.
std::vector<const R1Row*> Gstr1Rows::details(const std::string& section) const {
    std::vector<const R1Row*> out;
    for (auto it = rows_.lower_bound({section, std::string()}); it != rows_.end() && it->first.first == section; ++it)
        out.push_back(&it->second);
    std::stable_sort(out.begin(), out.end(), [](const R1Row* a, const R1Row* b) { return a->date < b->date; });
    return out;
}

// Returns null when no line of the section ever reached head().
const R1Row* Gstr1Rows::summary(const std::string& section) const {
    auto it = heads_.find(section);
    return it == heads_.end() ? nullptr : &it->second;
}

void Gstr1Rows::listLine(const std::string& section, const R1Bill& b, const std::string& rate, const R1Line& l,
                         const std::string& party) {
    // Each list entry keeps only indices into the interned sections, bills and rates, with its own
    // amounts.
    ListEntry x;
    // A line mostly comes in the section and the bill of the line before: its date, number and
    // party are kept once for the bill's lines.
    x.section = entries_.empty() ? 0 : entries_.back().section;
    // The section list is searched only when the section differs from the previous entry's
    // section. A new section is appended.
    if (entries_.empty() || listSections_[x.section] != section) {
        auto it = std::find(listSections_.begin(), listSections_.end(), section);
        if (it == listSections_.end()) it = listSections_.insert(it, section);
        x.section = uint32_t(it - listSections_.begin());
    }
    // A bill record is shared only with the immediately preceding bill record. A bill that returns
    // after another bill gets a fresh record.
    if (listBills_.empty() || listBills_.back().date != b.date || listBills_.back().number != b.number ||
        listBills_.back().party != party)
        listBills_.push_back({b.date, b.number, party});
    x.bill = uint32_t(listBills_.size() - 1);
    x.rate = entries_.empty() ? 0 : entries_.back().rate;
    // Rates are interned through rateAt_, so each distinct rate text is stored once in listRates_.
    if (entries_.empty() || listRates_[x.rate] != rate) {
        auto [it, made] = rateAt_.try_emplace(rate, uint32_t(listRates_.size()));
        if (made) listRates_.push_back(rate);
        x.rate = it->second;
    }
    x.taxable = l.taxable;
    x.igst = l.igst;
    x.cgst = l.cgst;
    x.sgst = l.sgst;
    x.cess = l.cess;
    x.qty = l.qty;
    entries_.push_back(x);
    // Both cached views are dropped, so the next list() or grouped() call rebuilds them with this
    // entry.
    list_.reset();
    grouped_.reset();
}

const std::deque<R1ListLine>& Gstr1Rows::list() const {
    // The expanded list is built on the first call after any listLine and kept until the next
    // listLine.
    if (list_) return *list_;
    std::deque<R1ListLine>& out = list_.emplace();
    for (const ListEntry& e : entries_) {
        const ListBill& b = listBills_[e.bill];
        out.push_back({listSections_[e.section], b.date, b.number, listRates_[e.rate], b.party, e.taxable, e.igst,
                       e.cgst, e.sgst, e.cess, e.qty});
    }
    return out;
}

// Groups the list by section name padded to five characters. Within a section, one line is kept
// per date, bill number and rate, and the amounts of the lines sharing that key are added
// together. The result is cached until the next listLine.
const Gstr1Rows::GroupedList& Gstr1Rows::grouped() const {
    if (grouped_) return *grouped_;
    GroupedList& bySection = grouped_.emplace();
    // The text padded or cut to n characters, added to the key.
    auto padded = [](std::string& key, const std::string& text, size_t n) {
        // Text longer than n is cut and shorter text is padded, so the parts of every key line up.
        key.append(text, 0, n);
        if (text.size() < n) key.append(n - text.size(), ' ');
    };
    std::string key;
    const ListEntry* before = nullptr;  // the line before, the lines of its section and its sum
    std::map<std::string, R1ListLine>* lines = nullptr;
    R1ListLine* sum = nullptr;
    for (const ListEntry& e : entries_) {
        // A line of the bill, section and rate of the line before has its key.
        if (!before || e.section != before->section || e.bill != before->bill || e.rate != before->rate) {
            const std::string& section = listSections_[e.section];
            // The section map is switched only on a new section. bySection's operator[] makes the
            // map on first use.
            if (!before || e.section != before->section) lines = &bySection[xb::padr(section, 5)];
            const ListBill& b = listBills_[e.bill];
            // For example, date "20240405", number "A12" and rate " 5.00" give the key "20240405",
            // then "A12" plus seven spaces, then " 5.00" plus three spaces.
            key = b.date;
            padded(key, b.number, 10);
            padded(key, listRates_[e.rate], 8);
            before = &e;
            // The lines come mostly in date order: a key past the last one goes in at the end.
            auto it = lines->end();
            bool made = true;
            // A key greater than the last key goes in at the end through a hint. Any other key
            // takes a normal lookup, which may find an existing sum.
            if (lines->empty() || lines->rbegin()->first < key)
                it = lines->emplace_hint(it, key, R1ListLine());
            else
                std::tie(it, made) = lines->try_emplace(key);
            sum = &it->second;
            // A new key takes the entry's values as its sum and skips the adding below. An
            // existing key falls through and has the entry added to it.
            if (made) {
                *sum = {section, b.date, b.number, listRates_[e.rate], b.party, e.taxable, e.igst, e.cgst,
                        e.sgst,  e.cess, e.qty};
                continue;
            }
        }
        before = &e;
        sum->taxable += e.taxable;
        sum->igst += e.igst;
        sum->cgst += e.cgst;
        sum->sgst += e.sgst;
        sum->cess += e.cess;
        sum->qty += e.qty;
    }
    return bySection;
}

// What every section reads of one bill once its amounts are stated.
struct Gstr1Rows::Prepared {
    R1Bill b;
    // The value is the bill's line amounts and taxes added after the state split in add. It is
    // rounded to paise or to whole rupees.
    double value = 0;  // the bill value
    // Both flags are false when the GSTIN is not 15 characters long.
    bool sameState = false, otherState = false;
    std::string receiver, date;
};

namespace {

// The financial year ("2024-25") and the month name ("APRIL") of a date "yyyymmdd".
std::pair<std::string, std::string> yearAndMonth(const std::string& ymd) {
    // The financial year runs from April, so January to March belong to the year that began in the
    // previous calendar year.
    static const char* months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    if (ymd.size() < 8) return {};
    const int y = std::atoi(ymd.substr(0, 4).c_str());
    const int m = std::atoi(ymd.substr(4, 2).c_str());
    // A month outside 1 to 12 gives empty year and month texts.
    if (m < 1 || m > 12) return {};
    // For example, "20250215" has month 2, so the first year is 2024 and the result is "2024-25"
    // with "FEBRUARY". The year's second part is taken modulo 100.
    const int first = m >= 4 ? y : y - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", first, (first + 1) % 100);
    return {buf, months[m - 1]};
}

// The month of a date "yyyymmdd" as the portal names a return period: "mmyyyy".
std::string periodOf(const std::string& ymd) {
    // For example, "20240405" gives "042024". A date shorter than eight characters gives an empty
    // text.
    return ymd.size() < 8 ? std::string() : ymd.substr(4, 2) + ymd.substr(0, 4);
}

}  // namespace

// The bill is copied, and the copy is handed to the moving overload.
std::string Gstr1Rows::add(const R1Bill& bill) { return add(R1Bill(bill)); }

// Adds one bill to the rows, documents, exempt supplies, HSN summary and bill list. It returns an
// empty text, or a message when a sale to party type "2" or "5" carries a 15-character GSTIN. Such
// a bill is refused before anything is stored.
std::string Gstr1Rows::add(R1Bill&& in) {
    const bool gstin15 = in.gstin.size() == 15;
    if (!in.purchase && gstin15 && (in.partyType == "2" || in.partyType == "5"))
        return in.name + "," + in.ca2 + " Unregistered with GSTIN";

    // The line amounts as the return states them: the tax split or joined by the GSTIN's state.
    Prepared p;
    p.b = std::move(in);
    // The first two characters of the GSTIN are compared with the firm's home state.
    p.sameState = gstin15 && p.b.gstin.substr(0, 2) == firm_.homeState;
    p.otherState = gstin15 && !p.sameState;
    for (R1Line& l : p.b.lines) {
        // A same-state line carrying only IGST is split into equal halves. For example, IGST 36
        // becomes CGST 18 and SGST 18. An other-state line carrying only CGST or SGST is joined
        // into IGST.
        if (p.sameState && std::fabs(l.igst) >= 0.005 && std::fabs(l.cgst) < 0.005) {
            l.cgst = l.sgst = r1round(l.igst / 2);
            l.igst = 0;
        } else if (p.otherState && std::fabs(l.igst) < 0.005 &&
                   (std::fabs(l.cgst) >= 0.005 || std::fabs(l.sgst) >= 0.005)) {
            l.igst = r1round(l.cgst + l.sgst);
            l.cgst = l.sgst = 0;
        }
        p.value += l.taxable + l.igst + l.cgst + l.sgst + l.cess;
    }
    // Purchases, and firms with paiseValues set, keep paise. Other sales are rounded to whole
    // rupees, for example 1180.40 to 1180, with halves rounded away from zero.
    p.value = firm_.paiseValues || p.b.purchase ? r1round(p.value) : std::round(p.value);
    // An export whose type was not stated is with payment of tax when a line carries IGST.
    if (p.b.exportType != "0" && p.b.exportType != "1")
        p.b.exportType =
            std::any_of(p.b.lines.begin(), p.b.lines.end(), [](const R1Line& l) { return std::fabs(l.igst) >= 0.005; })
                ? "0"
                : "1";
    // Each number that portalNumberOk rejects is recorded once, in the order it was first met.
    if (!portalNumberOk(p.b.number) &&
        std::find(numbersRefused_.begin(), numbersRefused_.end(), p.b.number) == numbersRefused_.end())
        numbersRefused_.push_back(p.b.number);

    // The document row is counted before the zero-total check, so a sale of zero total still
    // counts, as a cancelled document.
    if (!p.b.purchase) docsRow(p.b);
    // A bill whose header total is below 0.005 stops here. It gets no section, exempt or HSN rows.
    if (std::fabs(p.b.headerTotal) < 0.005) return {};

    p.receiver = p.b.name + " " + p.b.ca2;
    p.date = DTFORMAT(p.b.date);
    for (const std::string& s : gstr1Sections())
        if (std::find(p.b.sections.begin(), p.b.sections.end(), s) != p.b.sections.end()) addSection(s, p);
    if (!p.b.purchase) exemptRows(p.b);
    // HSN rows are made for sales, and for purchases only when they are under reverse charge with
    // document type "0".
    if (!p.b.purchase || (p.b.reverseCharge && p.b.docType == "0")) hsnRows(p.b);
    return {};
}

// States one bill in one section. It writes the cells of the rows the bill's taxed lines reach and
// adds their amounts. It then adds the bill's totals to the section's summary row, and for some
// sections it feeds the bill-wise list.
void Gstr1Rows::addSection(const std::string& s, const Prepared& p) {
    const R1Bill& b = p.b;
    const double value = p.value;
    const std::string& receiver = p.receiver;
    const std::string& date = p.date;
    const bool amendment = b.docType == "3";
    // A sale note, or an amendment of one, states its amounts with a sign: credit below zero. (A
    // purchase voucher of type "2" is an advance received, no note.)
    const bool note = !b.purchase && (isNote(b.docType) || (amendment && isNote(b.refType)));
    // An amendment takes its note kind from the type of the document it amends.
    const std::string& noteType = amendment ? b.refType : b.docType;
    auto credit = [&](const R1Line& l) {
        // In CDURA, a line credits when the bill's value is below zero. Elsewhere it credits when
        // the note type lowers the tax or the line's taxable amount is below zero.
        if (s == "CDURA") return value < 0;
        return lowersTax(noteType, false) || l.taxable < 0;
    };
    auto sign = [&](const R1Line& l) { return note && credit(l) ? -1.0 : 1.0; };
    // The period of the amended document, which the amended small and advance rows state.
    const bool refPeriodStated = s == "B2CSA" || s == "ATA" || s == "AADJA";
    // An amendment without a referred date takes the firm's current date.
    const std::string& refDate = b.refDate.empty() ? firm_.today : b.refDate;
    const auto [refYear, refMonth] = refPeriodStated ? yearAndMonth(refDate) : std::pair<std::string, std::string>();
    const std::string refPeriod = refPeriodStated ? periodOf(refDate) : std::string();
    // The place of supply followed by "0" is part of the keys of the small-supply and advance
    // rows.
    const std::string place = b.pos + "0";
    // Dates are compared as "yyyymmdd" texts. A referred document after 30 June 2017 is not
    // pre-GST.
    const std::string preGst = b.refDate > "20170630" ? "N" : "Y";
    // Unregistered notes are typed "EXPWP" or "EXPWOP" for supply type "2", by export type, and
    // "B2CL" otherwise.
    const std::string urType = b.supplyType == "2" ? (b.exportType == "0" ? "EXPWP" : "EXPWOP") : "B2CL";

    // These totals gather the signed amounts of the lines this section takes. After the loop, they
    // go into the section's summary row.
    double gross = 0, taxable = 0, cess = 0;
    // The line's taxes added to the row, and the bill's date.
    auto amounts = [&](R1Row& r, const R1Line& l, double k) {
        // In a note, each amount takes k's sign on its absolute value. Amounts of other documents
        // are added as they stand.
        auto v = [&](double x) { return note ? k * std::fabs(x) : x; };
        addToGstr1rows(r, 51, v(l.igst));
        addToGstr1rows(r, 52, v(l.cgst));
        addToGstr1rows(r, 53, v(l.sgst));
        // Cess goes to column 54 only for notes.
        if (note) addToGstr1rows(r, 54, v(l.cess));
    };
    auto common = [&](R1Row& r, const R1Line& l, double k) {
        amounts(r, l, k);
        r.text[64] = dashDateGstr1rows(b.date);
    };
    auto stateCells = [&](R1Row& r, const R1Line& l) {
        r.text[61] = b.pos;
        r.text[62] = "R";
        r.text[63] = itemNumber(l.rate);
        // Columns 70 and 71 mark an other-state and a same-state GSTIN. Both are "0" when the
        // GSTIN is not 15 characters long.
        r.text[70] = p.otherState ? "1" : "0";
        r.text[71] = p.sameState ? "1" : "0";
    };
    // The taxed lines (advance lines only for the advance sections), each added to its row.
    const bool advanceSection = s == "AT" || s == "ATA" || s == "ATADJ" || s == "AADJA";
    // For example, a credit-note line with taxable 100 and IGST 18 has k = -1. It lowers gross by
    // 118 and taxable by 100.
    auto eachLine = [&](auto&& fill) {
        for (const R1Line& l : b.lines) {
            if (!taxedLineGstr1rows(l) || (advanceSection && !l.advance)) continue;
            const double k = sign(l);
            fill(l, k);
            gross += k * std::fabs(l.taxable + l.igst + l.cgst + l.sgst + l.cess);
            taxable += note ? k * std::fabs(l.taxable) : l.taxable;
            cess += note ? k * std::fabs(l.cess) : l.cess;
        }
    };
    // The summary row of most sections is touched only when the bill added some taxable amount or
    // cess.
    auto contributed = [&] { return std::fabs(taxable) >= 0.005 || std::fabs(cess) >= 0.005; };
    auto billRow = [&](const R1Line& l) -> R1Row& {
        // The key is the bill's key followed by the rate as "%5.2f", so each rate of a bill has
        // its own row. For example, rate 18 adds "18.00".
        R1Row& r = row(s, b.key + rateKey(l.rate, 5, 2), b.date);
        r.bill = b.key;
        return r;
    };
    // The row a line reaches through rowOf; fresh when the bill's cells of that row are to be
    // stated. They depend on the bill and the line's rate alone, and a rate reaches one row: they
    // are stated again only when a line of another rate than the row's last one reaches it.
    std::vector<std::pair<R1Row*, double>> stated;  // each row the bill reached, its rate stated
    auto reach = [&](const R1Line& l, auto&& rowOf, bool& fresh) -> R1Row& {
        // Rates are matched bit for bit. A rate already met returns its row without calling rowOf
        // again.
        auto at = std::find_if(stated.begin(), stated.end(), [&](const auto& x) { return sameRate(x.second, l.rate); });
        fresh = at == stated.end();
        if (!fresh) return *at->first;
        R1Row& r = rowOf(l);
        // When rowOf gives a row already recorded under another rate, that entry takes the new
        // rate instead of a second entry being added.
        at = std::find_if(stated.begin(), stated.end(), [&](const auto& x) { return x.first == &r; });
        if (at == stated.end())
            stated.emplace_back(&r, l.rate);
        else
            at->second = l.rate;
        return r;
    };
    auto noteRow = [&](const R1Line& l, const std::string& dc) -> R1Row& {
        // The key adds "%4.1f" of the rate and "C" or "D", so the credit and debit lines of one
        // rate stay in separate rows. For example, a credit line at 18 adds "18.0C".
        R1Row& r = row(s, b.key + rateKey(l.rate, 4, 1) + dc, b.date);
        r.bill = b.key;
        return r;
    };
    auto smallRow = [&](const R1Line& l) -> R1Row& {
        // Supply type "3" keys the row by the first five characters of the operator's GSTIN. Any
        // other supply type uses "00000".
        const std::string op = b.supplyType == "3" ? b.ecomGstin.substr(0, 5) : std::string("00000");
        // An amendment keeps the rows of each amended month apart.
        return row(s, op + place + rateKey(l.rate, 5, 2) + (s == "B2CSA" ? refPeriod : std::string()), b.date);
    };
    // The advance rows sum the gross of their lines.
    auto advanceRow = [&](const R1Line& l, double k, int valueCol, int cessCol) -> R1Row& {
        const bool amend = s == "ATA" || s == "AADJA";
        // The key holds no bill, so the advances of one place and rate add up in one row.
        R1Row& r = row(s, place + rateKey(l.rate, 5, 2) + (amend ? refPeriod : std::string()), b.date);
        // The value column takes the line's taxable amount with all its taxes. The cess column
        // takes the cess alone.
        addToGstr1rows(r, valueCol, l.taxable + l.igst + l.cgst + l.sgst + l.cess);
        addToGstr1rows(r, cessCol, l.cess);
        addToGstr1rows(r, 69, l.taxable);  // the advance without its tax, as the JSON states it
        common(r, l, k);
        r.text[61] = b.pos;
        if (amend) r.text[72] = refPeriod;
        return r;
    };

    if (s == "B2B" || s == "B2BA") {
        const bool amend = s == "B2BA";
        // An amendment's two columns of the amended number and date move every later column along
        // by two.
        const int o = amend ? 2 : 0;
        eachLine([&](const R1Line& l, double k) {
            bool fresh = false;
            R1Row& r = reach(l, billRow, fresh);
            if (fresh) {
                // Under reverse charge, the row states the firm's own GSTIN in place of the
                // party's.
                r.text[1] = b.reverseCharge ? firm_.gstin : b.gstin;
                r.text[2] = receiver;
                if (amend) {
                    r.text[3] = b.refNumber;
                    r.text[4] = DTFORMAT(b.refDate);
                    r.text[65] = dashDateGstr1rows(b.refDate);
                }
                r.text[3 + o] = b.number;
                r.text[4 + o] = date;
                // The bill value is set, not added, so each rate row of the bill states the whole
                // bill value.
                r.num[5 + o] = value;
                r.text[6 + o] = b.posText;
                r.text[7 + o] = b.reverseCharge ? "Y" : "N";
                r.text[8 + o] = "";
                r.text[9 + o] = b.reverseCharge || amend ? "Regular" : "Regular B2B";
                r.text[10 + o] = b.ecomGstin;
                r.num[11 + o] = l.rate;
                r.text[64] = dashDateGstr1rows(b.date);
                stateCells(r, l);
            }
            // Only the taxable amount, the cess and the taxes add up across lines of the same
            // rate.
            addToGstr1rows(r, 12 + o, l.taxable);
            addToGstr1rows(r, 13 + o, l.cess);
            amounts(r, l, k);
        });
        if (contributed()) {
            R1Row& h = head(s);
            // Column 1 counts the party only when firstTime holds for its code. Column 3 counts
            // every bill that contributed.
            if (firstTime(b.partyCode)) addToGstr1rows(h, 1, 1);
            addToGstr1rows(h, 3, 1);
            addToGstr1rows(h, 5 + o, value);
            addToGstr1rows(h, 12 + o, taxable);
            addToGstr1rows(h, 13 + o, cess);
        }
    } else if (s == "B2CL") {
        eachLine([&](const R1Line& l, double k) {
            R1Row& r = billRow(l);
            // Every line restates the bill's cells, and only the amounts add up.
            r.text[1] = b.number;
            r.text[2] = date;
            r.num[3] = value;
            r.text[4] = b.posText;
            r.text[5] = "";
            r.num[6] = l.rate;
            addToGstr1rows(r, 7, l.taxable);
            addToGstr1rows(r, 8, l.cess);
            r.text[9] = b.ecomGstin;
            // Supply type "5" is flagged "Y".
            r.text[10] = b.supplyType == "5" ? "Y" : "N";
            r.text[61] = b.pos;
            common(r, l, k);
        });
        if (contributed()) {
            R1Row& h = head(s);
            addToGstr1rows(h, 1, 1);
            addToGstr1rows(h, 3, value);
            addToGstr1rows(h, 7, taxable);
            addToGstr1rows(h, 8, cess);
        }
    } else if (s == "B2CLA") {
        eachLine([&](const R1Line& l, double k) {
            R1Row& r = billRow(l);
            r.text[1] = b.refNumber;
            r.text[2] = DTFORMAT(b.refDate);
            r.text[3] = b.refPosText;
            r.text[4] = b.number;
            r.text[5] = date;
            r.num[6] = value;
            r.text[7] = "";
            r.num[8] = l.rate;
            addToGstr1rows(r, 9, l.taxable);
            addToGstr1rows(r, 10, l.cess);
            r.text[11] = b.ecomGstin;
            r.text[61] = b.pos;
            r.text[65] = dashDateGstr1rows(b.refDate);
            // The referred place of supply falls back to the bill's place when the bill has none.
            r.text[73] = b.refPos.empty() ? b.pos : b.refPos;
            common(r, l, k);
        });
        if (contributed()) {
            R1Row& h = head(s);
            addToGstr1rows(h, 1, 1);
            addToGstr1rows(h, 6, value);
            addToGstr1rows(h, 9, taxable);
            addToGstr1rows(h, 10, cess);
        }
    } else if (s == "B2CS" || s == "B2CSA") {
        // Supply type "3" marks an e-commerce supply, giving "E", and others give "OE".
        const bool ecom = b.supplyType == "3";
        const bool amend = s == "B2CSA";
        eachLine([&](const R1Line& l, double k) {
            bool fresh = false;
            R1Row& r = reach(l, smallRow, fresh);
            // The cells of an amendment name the year and month of the amended document instead of
            // the supply-type pair.
            if (fresh && amend) {
                r.text[1] = refYear;
                r.text[2] = refMonth;
                r.text[3] = b.posText;
                r.text[4] = ecom ? "E" : "OE";
                r.text[5] = "";
                r.num[6] = l.rate;
                r.text[9] = b.ecomGstin;
                r.text[72] = refPeriod;
            } else if (fresh) {
                r.text[1] = ecom ? "E" : "OE";
                r.text[2] = b.posText;
                r.text[3] = "";
                r.num[4] = l.rate;
                r.text[7] = b.ecomGstin;
                r.text[20] = ecom ? "ECOMM" : "INTRA";
                stateCells(r, l);
            }
            // The place cells are written once per row and rate, so a shared row keeps the values
            // of the first bill that reached it.
            if (fresh) {
                r.text[22] = b.pos;
                r.text[61] = b.pos;
                r.text[64] = dashDateGstr1rows(b.date);
            }
            addToGstr1rows(r, amend ? 7 : 5, l.taxable);
            addToGstr1rows(r, amend ? 8 : 6, l.cess);
            amounts(r, l, k);
            // Each taxed line also goes to the bill-wise list, under its "%5.2f" rate and the
            // receiver's name.
            listLine(s, b, rateKey(l.rate, 5, 2), l, receiver);
        });
        if (contributed()) {
            R1Row& h = head(s);
            addToGstr1rows(h, amend ? 7 : 5, taxable);
            addToGstr1rows(h, amend ? 8 : 6, cess);
        }
    } else if ((s == "CDNR" || s == "CDNRA") && note) {
        const bool amend = s == "CDNRA";
        const int o = amend ? 2 : 0;
        eachLine([&](const R1Line& l, double k) {
            // The row takes "C" when the line's sign is negative and "D" otherwise.
            const std::string dc = k < 0 ? "C" : "D";
            R1Row& r = noteRow(l, dc);
            r.text[1] = b.gstin;
            r.text[2] = receiver;
            r.text[3] = b.refNumber;
            r.text[4] = DTFORMAT(b.refDate);
            if (amend) {
                r.text[5] = b.refRefNumber;
                r.text[6] = DTFORMAT(b.refRefDate);
                r.text[65] = dashDateGstr1rows(b.refDate);
            }
            r.text[5 + o] = b.number;
            r.text[6 + o] = date;
            r.text[7 + o] = dc;
            r.text[8 + o] = b.posText;
            if (amend) {
                // The amounts of an amended note are positive, its kind in the note type.
                r.num[12] = std::fabs(value);
                r.num[13] = l.rate;
                addToGstr1rows(r, 14, std::fabs(l.taxable));
                addToGstr1rows(r, 15, std::fabs(l.cess));
                r.text[16] = preGst;
                r.text[17] = b.pos;
                r.text[18] = "N";
                r.text[19] = "Regular B2B";
            } else {
                // The note value is stated without sign, and only the taxable amount and cess
                // carry the sign.
                r.num[9] = std::fabs(value);
                r.text[10] = "";
                r.num[11] = l.rate;
                addToGstr1rows(r, 12, k * std::fabs(l.taxable));
                addToGstr1rows(r, 13, k * std::fabs(l.cess));
                r.text[14] = preGst;
                r.text[15] = "N";
                r.text[16] = "Regular B2B";
            }
            common(r, l, k);
            stateCells(r, l);
        });
        // The note sections test the signed gross, so a note with taxes only still reaches the
        // summary row.
        if (std::fabs(gross) >= 0.005) {
            R1Row& h = head(s);
            if (amend) {
                addToGstr1rows(h, 11, gross);
                addToGstr1rows(h, 14, taxable);
                addToGstr1rows(h, 15, cess);
            } else {
                if (firstTime(b.partyCode)) addToGstr1rows(h, 1, 1);
                // Prefixing "r_" keeps referred-document keys apart from party codes in
                // firstTime's record. Each referred document is counted once, and column 5 counts
                // every note.
                if (!b.refKey.empty() && firstTime("r_" + b.refKey)) addToGstr1rows(h, 3, 1);
                addToGstr1rows(h, 5, 1);
                addToGstr1rows(h, 9, gross);
                addToGstr1rows(h, 12, taxable);
                addToGstr1rows(h, 13, cess);
            }
        }
    } else if ((s == "CDNUR" || s == "CDURA") && note) {
        const bool amend = s == "CDURA";
        const int o = amend ? 2 : 0;
        eachLine([&](const R1Line& l, double k) {
            const std::string dc = k < 0 ? "C" : "D";
            R1Row& r = noteRow(l, dc);
            r.text[1] = urType;
            if (amend) {
                r.text[2] = b.refNumber;
                r.text[3] = DTFORMAT(b.refDate);
                r.text[65] = dashDateGstr1rows(b.refDate);
                r.text[4] = b.refRefNumber;
                r.text[5] = DTFORMAT(b.refRefDate);
                r.text[6] = b.number;
                r.text[7] = date;
                r.text[8] = dc;
            } else {
                r.text[2] = b.number;
                r.text[3] = date;
                r.text[4] = dc;
                r.text[5] = b.refNumber;
                r.text[6] = DTFORMAT(b.refDate);
            }
            // The amounts of an amended note are positive, its kind in the note type.
            const double kv = amend ? 1.0 : k;
            r.text[7 + o] = b.posText;
            // Outside amendments, the value takes the line's sign. For example, a credit note
            // worth 1180 states -1180.
            r.num[8 + o] = kv * std::fabs(value);
            r.text[9 + o] = "";
            r.num[10 + o] = l.rate;
            addToGstr1rows(r, 11 + o, kv * std::fabs(l.taxable));
            addToGstr1rows(r, 12 + o, kv * std::fabs(l.cess));
            r.text[13 + o] = preGst;
            r.text[61] = b.pos;
            common(r, l, k);
        });
        if (std::fabs(gross) >= 0.005) {
            R1Row& h = head(s);
            if (firstTime(b.partyCode)) addToGstr1rows(h, 1, 1);
            addToGstr1rows(h, 2, 1);
            if (!b.refKey.empty() && firstTime("r_" + b.refKey)) addToGstr1rows(h, 4, 1);
            addToGstr1rows(h, 8 + o, gross);
            addToGstr1rows(h, 11 + o, taxable);
            addToGstr1rows(h, 12 + o, cess);
        }
    } else if (s == "EXP" || s == "EXPA") {
        const int o = s == "EXPA" ? 2 : 0;
        eachLine([&](const R1Line& l, double k) {
            R1Row& r = billRow(l);
            // Export type "0", which means with payment of tax, gives "WPAY".
            r.text[1] = b.exportType == "0" ? "WPAY" : "WOPAY";
            if (o) {
                r.text[2] = b.refNumber;
                r.text[3] = DTFORMAT(b.refDate);
                r.text[65] = dashDateGstr1rows(b.refDate);
            }
            // Column 69 holds the shipping date in dashed form.
            r.text[69] = dashDateGstr1rows(b.shipDate);
            r.text[2 + o] = b.number;
            r.text[3 + o] = date;
            r.num[4 + o] = value;
            r.text[5 + o] = b.port;
            r.text[6 + o] = b.shipNo;
            r.text[7 + o] = DTFORMAT(b.shipDate);
            r.text[8 + o] = "";
            r.num[9 + o] = l.rate;
            addToGstr1rows(r, 10 + o, l.taxable);
            addToGstr1rows(r, 11 + o, l.cess);
            common(r, l, k);
            // Export lines go to the bill-wise list without a party.
            listLine(s, b, rateKey(l.rate, 5, 2), l);
        });
        if (contributed()) {
            R1Row& h = head(s);
            addToGstr1rows(h, 4 + o, value);
            addToGstr1rows(h, 10 + o, taxable);
            addToGstr1rows(h, 11 + o, cess);
        }
    } else if (s == "AT" || s == "ATADJ") {
        eachLine([&](const R1Line& l, double k) {
            R1Row& r = advanceRow(l, k, 4, 5);
            r.text[1] = b.posText;
            r.text[2] = "";
            r.num[3] = l.rate;
            // Only the adjustment section feeds the bill-wise list. Plain advances do not.
            if (s == "ATADJ") listLine(s, b, rateKey(l.rate, 5, 2), l);
        });
        // Advance summaries also take bills whose lines add only gross amounts.
        if (std::fabs(gross) >= 0.005 || contributed()) {
            R1Row& h = head(s);
            addToGstr1rows(h, 4, gross);
            addToGstr1rows(h, 5, cess);
        }
    } else if (s == "ATA" || s == "AADJA") {
        eachLine([&](const R1Line& l, double k) {
            R1Row& r = advanceRow(l, k, 6, 7);
            r.text[1] = refYear;
            r.text[2] = refMonth;
            r.text[3] = b.posText;
            // The adjustment amendment states "0.00" in column 4, and the advance amendment leaves
            // it blank.
            r.text[4] = s == "AADJA" ? "0.00" : "";
            r.num[5] = l.rate;
            if (s == "AADJA") listLine(s, b, rateKey(l.rate, 5, 2), l);
        });
        if (std::fabs(gross) >= 0.005 || contributed()) {
            R1Row& h = head(s);
            addToGstr1rows(h, 6, gross);
            addToGstr1rows(h, 7, cess);
        }
    }
}

// Called only for sales. Each untaxed line is added to the row of its party type, and an empty
// type is treated as "0".
void Gstr1Rows::exemptRows(const R1Bill& b) {
    const std::string& t = b.partyType;
    for (const R1Line& l : b.lines) {
        if (taxedLineGstr1rows(l)) continue;
        R1Row& r = row("EXEMP", t.empty() ? std::string("0") : t, b.date);
        r.text[1] = t == "0"               ? "Intra-State supplies to registered persons"
                    : t == "1" || t == "4" ? "Inter-State supplies to registered persons"
                    : t == "5"             ? "Inter-State supplies to unregistered persons"
                                           : "Intra-State supplies to unregistered persons";
        // Tax group "7" goes to column 2, group "8" to column 3, and any other group to column 4.
        const int col = l.taxGroup == "7" ? 2 : l.taxGroup == "8" ? 3 : 4;
        // All three columns are added, so each exists as a number even when it stays zero.
        for (int c : {2, 3, 4}) addToGstr1rows(r, c, c == col ? l.taxable : 0);
        r.text[61] = t == "0" || t == "1" ? "INTRAB2B" : "INTRAB2C";
        // The summary row adds the same amount in the same column.
        addToGstr1rows(head("EXEMP"), col, l.taxable);
        // Exempt lines go to the bill-wise list with an empty rate.
        listLine("EXEMP", b, "", l);
    }
}

void Gstr1Rows::hsnRows(const R1Bill& b) {
    const bool note = isNote(b.docType);
    // How the rows are keyed and described: by the grouping, and by the rate and unit whatever the
    // grouping in a version that carries the rate of each row (an HSN sold at two rates gives a
    // row for each).
    const std::string& g = firm_.hsnGrouping;
    const bool g0 = g == "0", g1 = g == "1", g2 = g == "2", g3 = g == "3";
    const bool version0 = firm_.version == "0", version1 = firm_.version == "1";
    // textRate and textUnit decide whether the description carries the whole rate and the unit.
    const bool textRate = g0 || (g1 && !version1), textUnit = g0 || g3;
    // A bill without lines leaves the HSN rows and the cached last row untouched.
    if (b.lines.empty()) return;
    std::string suffix;
    HsnLast& last = hsnLast_;
    // The cached row pointer belongs to one object. An object other than its owner starts from an
    // empty cache, so it never follows a pointer into another object's rows.
    if (last.owner != this) {
        last = HsnLast();
        last.owner = this;
    }
    R1Row& h = head("HSN");
    for (const R1Line& l : b.lines) {
        // Credit and refund notes count negative. Debit notes count negative only on lines whose
        // taxable amount is below zero.
        const double k = note && (b.docType != "4" || l.taxable < 0) ? -1.0 : 1.0;
        auto amt = [&](double v) { return note ? k * std::fabs(v) : v; };
        const double gross = amt(l.taxable + l.igst + l.cgst + l.sgst + l.cess);
        // The row is looked up again only when the code, text, unit or rate differs from the
        // previous line handled, even across bills. Otherwise the cached row takes the amounts.
        if (!last.row || l.hsn != last.code || l.hsnText != last.text || l.uqc != last.uqc ||
            !sameRate(l.rate, last.rate)) {
            std::string& hsn = last.hsn;
            hsn = l.hsn;
            // The code is cut or padded to hsnSize, held between 0 and 8, and trailing spaces are
            // then dropped. For example, with hsnSize 4, "85171290" becomes "8517".
            hsn.resize(size_t(std::max(0, std::min(8, firm_.hsnSize))), ' ');
            while (!hsn.empty() && hsn.back() == ' ') hsn.pop_back();
            const std::string& rate = rateText(l.rate);
            std::string unit = l.uqc;
            unit.resize(3, ' ');
            // Each suffix is seven characters long. It is the "%4.1f" rate and the three-character
            // unit, or those padded with spaces, or seven zeros when neither applies.
            if (!version0 || g0)
                suffix = rate + unit;
            else if (g1 || (g2 && version1))
                suffix = rate + "   ";
            else if (g3)
                suffix = unit + "    ";
            else
                suffix = "0000000";
            R1Row& r = row("HSN", hsn + suffix, b.date);
            // A code starting with '0' gets an apostrophe in front in column 1. Column 62 keeps
            // the bare code.
            r.text[1] = (!hsn.empty() && hsn[0] == '0' ? "'" : "") + hsn;
            std::string text = l.hsnText;
            if (textRate) text += "-" + wholeRate(l.rate);
            if (textUnit) text += "-" + l.uqc;
            r.text[2] = std::move(text);
            r.text[3] = l.uqc;
            r.num[11] = l.rate;
            r.text[62] = hsn;
            std::string_view desc = std::string_view(l.hsnText).substr(0, 30);  // the JSON's desc
            while (!desc.empty() && desc.back() == ' ') desc.remove_suffix(1);
            r.text[69] = desc;
            // Each code is counted once in the summary's column 1, through firstTime with an "h_"
            // prefix.
            if (firstTime("h_" + hsn)) addToGstr1rows(h, 1, 1);
            last.row = &r;
            last.code = l.hsn;
            last.text = l.hsnText;
            last.uqc = l.uqc;
            last.rate = l.rate;
        }
        R1Row& r = *last.row;
        const std::string& hsn = last.hsn;
        addToGstr1rows(r, 4, amt(l.qty));
        addToGstr1rows(r, 5, gross);
        addToGstr1rows(r, 6, amt(l.taxable));
        addToGstr1rows(r, 7, amt(l.igst));
        addToGstr1rows(r, 8, amt(l.cgst));
        addToGstr1rows(r, 9, amt(l.sgst));
        addToGstr1rows(r, 10, amt(l.cess));
        addToGstr1rows(h, 5, gross);
        addToGstr1rows(h, 6, amt(l.taxable));
        addToGstr1rows(h, 7, amt(l.igst));
        addToGstr1rows(h, 8, amt(l.cgst));
        addToGstr1rows(h, 9, amt(l.sgst));
        addToGstr1rows(h, 10, amt(l.cess));
        // The bill-wise list takes the signed amounts, so notes lower the list's sums.
        R1Line signedLine;  // the amounts the list reads
        signedLine.taxable = amt(l.taxable);
        signedLine.igst = amt(l.igst);
        signedLine.cgst = amt(l.cgst);
        signedLine.sgst = amt(l.sgst);
        signedLine.cess = amt(l.cess);
        signedLine.qty = amt(l.qty);
        listLine("HSN", b, hsn, signedLine);
    }
}

// The rate as "%4.1f" writes it, made once for each rate met.
const std::string& Gstr1Rows::rateText(double rate) {
    // Rates are matched bit for bit. Each new rate is written once as "%4.1f", cut to 15
    // characters, and kept.
    for (const auto& [r, text] : rateTexts_)
        if (std::memcmp(&r, &rate, sizeof rate) == 0) return text;
    return rateTexts_.emplace_back(rate, rateKey(rate, 4, 1, 15)).second;
}

void Gstr1Rows::docsRow(const R1Bill& b) {
    static const std::map<std::string, std::string> nature = {{"0", "Invoices for outward supply"},
                                                              {"1", "Credit Note"},
                                                              {"2", "Refund Note"},
                                                              {"3", "Revised Invoice"},
                                                              {"4", "Debit Note"}};
    // One row is kept per document type and series. For example, type "0" in series "A" has the
    // key "S0A".
    R1Row& r = row("DOCS", "S" + b.docType + b.series, b.date);
    auto it = nature.find(b.docType);
    r.text[1] = it == nature.end() ? std::string() : it->second;
    // The first document of a row sets both ends of the serial range.
    const bool first = !r.num.count(7);
    addToGstr1rows(r, 7, 1);
    // A document whose header total is below 0.005 counts as cancelled.
    addToGstr1rows(r, 8, std::fabs(b.headerTotal) < 0.005 ? 1 : 0);
    r.text[10] = b.series;
    // Columns 11 and 12 hold the lowest and highest serials, with their numbers in columns 2 and
    // 3. For example, serials 5, 3 and 9 give the range 3 to 9.
    if (first || static_cast<double>(b.serial) < r.n(11)) {
        r.num[11] = static_cast<double>(b.serial);
        r.text[2] = b.number;
    }
    if (first || static_cast<double>(b.serial) > r.n(12)) {
        r.num[12] = static_cast<double>(b.serial);
        r.text[3] = b.number;
    }
}

// Must run after every add. It writes the cells that depend on all the bills: the document counts
// and numbering, the distinct counts of CDNRA, the HSN serials, and then the cells the JSON reads.
void Gstr1Rows::finish() {
    // DOCS, by the nature of the document (a credit note sharing the invoices' series is counted
    // with the notes): the documents of the range, the cancelled ones (kept with their number and
    // no amount), the serials of the document types.
    std::string lastType;
    int typeSerial = 0, inType = 0;
    double total = 0, cancelled = 0;
    // rows_ is ordered by section and then key, so the DOCS rows come grouped by document type.
    for (auto& [k, r] : rows_) {
        if (k.first != "DOCS") continue;
        const double count = r.n(7);
        r.num[4] = count;
        r.num[5] = r.n(8);
        // Column 63 holds the documents net of cancellations. For example, 10 issued with 2
        // cancelled gives 8.
        r.num[63] = count - r.n(8);
        // The first two characters of the key are "S" and the document type. For example, keys
        // S0A, S0B and S1A get type serials 1, 1, 2 and in-type serials 1, 2, 1.
        const std::string type = k.second.substr(0, 2);
        if (type != lastType) {
            ++typeSerial;
            inType = 0;
            lastType = type;
        }
        r.text[61] = std::to_string(typeSerial);
        r.text[62] = std::to_string(++inType);
        total += count;
        cancelled += r.num[5];
    }
    // The DOCS summary row is made only when some document was counted.
    if (total > 0) {
        R1Row& h = head("DOCS");
        h.num[4] = total;
        h.num[5] = cancelled;
    }
    // CDNRA: the distinct parties, referred documents and their references of the detail rows.
    if (R1Row* h = heads_.count("CDNRA") ? &heads_["CDNRA"] : nullptr) {
        std::set<std::string> distinct[3];
        for (auto& [k, r] : rows_)
            if (k.first == "CDNRA")
                for (int i = 0; i < 3; ++i)
                    if (!r.txt(1 + 2 * i).empty()) distinct[i].insert(r.txt(1 + 2 * i));
        for (int i = 0; i < 3; ++i) h->num[1 + 2 * i] = static_cast<double>(distinct[i].size());
    }
    // HSN: the serial of each row in key order.
    int serial = 0;
    for (auto& [k, r] : rows_)
        if (k.first == "HSN") {
            const std::string n = std::to_string(++serial);
            // The serial is padded to two characters. For example, 1 gives " 1" and 12 gives "12".
            r.text[60] = n.size() < 2 ? " " + n : n;
        }
    // Runs last, so it reads the cells completed above.
    jsonCells();
}

void Gstr1Rows::jsonCells() {
    // "N" in a cell the JSON reads as "leave the member out": no e-commerce operator, no
    // shipping bill port, number or date, no place of supply of a note to an unregistered party
    // other than a large invoice's.
    auto absent = [](R1Row& r, int flag, int col) {
        if (xb::alltrim(r.txt(col)).empty()) r.text[flag] = "N";
    };
    // The exempt supplies of each kind of the portal, summed over the party types it takes.
    auto kindOf = [](const std::string& partyType) {
        return partyType == "0"                       ? "INTRAB2B"
               : partyType == "1" || partyType == "4" ? "INTRB2B"
               : partyType == "5"                     ? "INTRB2C"
                                                      : "INTRAB2C";
    };
    std::map<std::string, double> kindSums[3];
    // The first pass sums each kind over all EXEMP rows. The second pass then writes those totals
    // into every row of that kind.
    for (auto& [k, r] : rows_)
        if (k.first == "EXEMP")
            for (int i = 0; i < 3; ++i) kindSums[i][kindOf(k.second)] += r.n(2 + i);
    for (auto& [k, r] : rows_) {
        const std::string& s = k.first;
        if (s == "B2B") absent(r, 66, 10);
        if (s == "B2CL") absent(r, 66, 9);
        if (s == "B2CS") {
            absent(r, 66, 7);
            // A small-supply row is "INTRA" when its place of supply, in column 22, is the firm's
            // home state, and "INTER" otherwise.
            r.text[65] = xb::alltrim(r.txt(22)) == firm_.homeState ? "INTRA" : "INTER";
        }
        if (s == "B2BA") absent(r, 66, 12);
        if (s == "B2CLA") absent(r, 66, 11);
        if (s == "B2CSA") absent(r, 66, 9);
        // The supply type of the rows kept by place of supply: within the firm's state or not.
        if (s == "B2CSA" || s == "AT" || s == "ATA" || s == "ATADJ" || s == "AADJA")
            r.text[65] = xb::alltrim(r.txt(61)) == firm_.homeState ? "INTRA" : "INTER";
        // Unregistered notes not typed "B2CL" get "N" in column 66, whatever their place of
        // supply.
        if ((s == "CDNUR" || s == "CDURA") && xb::alltrim(r.txt(1)) != "B2CL") r.text[66] = "N";
        if (s == "EXP" || s == "EXPA")
            for (int i = 0; i < 3; ++i) absent(r, 66 + i, (s == "EXP" ? 5 : 7) + i);
        if (s == "EXEMP") {
            const std::string kind = kindOf(k.second);
            r.text[65] = kind;
            for (int i = 0; i < 3; ++i) r.num[66 + i] = kindSums[i][kind];
        }
        if (s == "DOCS") {
            // The portal's fixed number of the document nature.
            const std::string type = k.second.substr(1, 1);
            // Type "4" gives "4", "1" gives "5", "2" gives "8", "3" gives "3", and any other type
            // gives "1".
            r.text[65] = type == "4" ? "4" : type == "1" ? "5" : type == "2" ? "8" : type == "3" ? "3" : "1";
        }
    }
}

}  // namespace kx
