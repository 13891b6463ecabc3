// The GSTR-1 section files, the bill-wise list and the JSON document.
#include "returns/gstr1files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "core/csv.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "returns/gstr1amend.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"

namespace kx {

using xb::Value;

std::vector<R1Cell> readLayout(const std::string& report) {
    std::vector<R1Cell> out;
    const int area = xb::areaOf("gstr1h");
    if (area == 0) return out;
    const int keep = xb::currentArea();
    xb::dbSelectArea(area);
    const uint32_t rec = xb::recNo();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::alltrim(ftext("MREPORT")) != report) continue;
        R1Cell c;
        c.section = xb::alltrim(ftext("SREPORT"));
        c.subpart = xb::alltrim(ftext("SUBPART"));
        c.rowNo = int(xb::fieldGet("ROWNO").n());
        c.colSeq = int(xb::fieldGet("COLSEQ").n());
        c.colNo = int(xb::fieldGet("COLNO").n());
        c.size = int(xb::fieldGet("SIZE").n());
        c.dec = int(xb::fieldGet("DEC").n());
        c.valType = xb::alltrim(ftext("VALTYPE"));
        c.content = xb::alltrim(ftext("CONTENT"));
        c.excelOnly = xb::alltrim(ftext("HEAD")) == "E";
        out.push_back(std::move(c));
    }
    xb::dbGoTo(rec);
    xb::dbSelectArea(keep);
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::string r1FileDate(const std::string& text) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string t = xb::alltrim(text);
    const auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        return true;
    };
    // The bill-date form "d-Mmm-yyyy": the day gets its leading zero.
    if (t.size() != 10 || !digits(0, 1) || t[1] != '-' || t[5] != '-' || !digits(6, 4)) return text;
    const size_t month = months.find(t.substr(2, 3));
    if (month != std::string::npos && month % 3 == 0) return "0" + t;
    return text;
}

namespace {

// The sections of notes, whose amounts the files write without sign (the kind is in Note Type).
bool noteSection(const std::string& section) {
    return section == "CDNR" || section == "CDNRA" || section == "CDNUR" || section == "CDURA";
}

// A text added to out as csvCell() makes it a cell.
void appendCsvCell(std::string& out, std::string_view stored) {
    const std::string text = xb::outsideText(stored);
    if (text.find_first_of("\",") == std::string::npos)
        out += text;
    else
        out += csvCell(text);
}

// One cell of a line as the CSV carries it, added to out: a title in double quotes, stored text (a
// date with a two-digit day), or a number re-formatted.
void appendCell(std::string& out, const R1Cell* c, const R1Row* row, bool noSign = false) {
    if (!c) return;
    if (c->valType == "S") {
        out += '"';
        for (char ch : c->content) {
            if (ch == '"') out += '"';
            out += ch;
        }
        out += '"';
        return;
    }
    if (!row) return;
    if (c->valType == "X") {
        std::string made;
        std::string_view t;
        if (auto it = row->text.find(c->colNo); it != row->text.end()) {
            t = it->second;
        } else {
            made = row->txt(c->colNo);
            t = made;
        }
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        if (t.size() == 10)  // a date of the bill-date form is the only text r1FileDate changes
            appendCsvCell(out, r1FileDate(std::string(t)));
        else
            appendCsvCell(out, t);
        return;
    }
    const double v = row->n(c->colNo);
    r1numTo(out, noSign ? std::fabs(v) : v, c->dec);
}

std::string cellOfGstr1files(const R1Cell* c, const R1Row* row, bool noSign = false) {
    std::string out;
    appendCell(out, c, row, noSign);
    return out;
}

// The column of a note section's detail row that holds the note's value, which every rate row
// of the note repeats.
int noteValueColumn(const std::string& section) {
    return section == "CDNR" ? 9 : section == "CDNRA" ? 12 : section == "CDNUR" ? 8 : section == "CDURA" ? 10 : 0;
}

// A cell of the summary values (line 3 of the workbook) of a note section, as the offline tool
// computes it over the lines listed below it: a count (no decimals) is the number of different
// entries of the detail column in the same place (recipients, notes, invoices); an amount is the
// sum of that column as the lines carry it, without sign, the note's value once per note.
std::string noteSummaryCell(const R1Cell* c, const R1Cell* d, const std::vector<const R1Row*>& details,
                            const std::string& section) {
    if (c->dec == 0) {
        std::set<std::string> seen;
        for (const R1Row* r : details)
            if (const std::string t = xb::alltrim(cellOfGstr1files(d, r, true)); !t.empty()) seen.insert(t);
        return r1num(double(seen.size()), 0);
    }
    const bool perNote = d->colNo == noteValueColumn(section);
    std::set<std::string> notes;
    double sum = 0;
    for (const R1Row* r : details)
        if (!perNote || notes.insert(r->bill.empty() ? r->key : r->bill).second) sum += std::fabs(r->n(d->colNo));
    return r1num(sum, c->dec);
}

}  // namespace

std::string sectionText(const Gstr1Rows& rows, const std::vector<R1Cell>& layout, const std::string& section,
                        bool excel) {
    std::map<std::pair<int, int>, const R1Cell*> head;
    std::map<int, const R1Cell*> detail;
    int width = 0;
    for (const R1Cell& c : layout) {
        if (c.section != section || (c.excelOnly && !excel)) continue;
        if (c.subpart == "DLINE") {
            detail[c.colSeq] = &c;
            ++width;
        } else if (c.subpart == "HEADE") {
            head[{c.rowNo, c.colSeq}] = &c;
        }
    }
    std::vector<std::string> lines;
    const R1Row* summary = rows.summary(section);
    const bool notes = noteSection(section);
    for (int line = excel ? 1 : 4; line <= 4; ++line) {
        std::string text;
        for (int pos = 1; pos <= width; ++pos) {
            if (pos > 1) text += ",";
            auto it = head.find({line, pos});
            const R1Cell* c = it == head.end() ? nullptr : it->second;
            auto below = detail.find(pos);
            // The notes' summary values are those of the lines as listed (amounts without sign),
            // not the signed sums of the work rows.
            if (notes && line == 3 && c && c->valType != "S" && c->valType != "X" && below != detail.end() &&
                below->second->valType != "S")
                text += noteSummaryCell(c, below->second, rows.details(section), section);
            else
                text += cellOfGstr1files(c, summary);
        }
        lines.push_back(std::move(text));
    }
    // The detail lines follow the headings, each cell as cellOf() makes it.
    std::vector<const R1Cell*> cells(size_t(width) + 1);
    for (const auto& [pos, c] : detail)
        if (pos >= 1 && pos <= width && c->valType != "S") cells[size_t(pos)] = c;
    const std::vector<const R1Row*> details = rows.details(section);
    std::string out = joinLines(lines);
    out.reserve(out.size() + details.size() * (size_t(width) * 12 + 2));
    for (const R1Row* r : details) {
        out += "\r\n";
        for (int pos = 1; pos <= width; ++pos) {
            if (pos > 1) out += ',';
            appendCell(out, cells[size_t(pos)], r, notes);
        }
    }
    return out;
}

const Gstr1Rows::GroupedList& billList(const Gstr1Rows& rows) { return rows.grouped(); }

std::string billListText(const Gstr1Rows& rows, bool partyAndQty) {
    const auto& bySection = billList(rows);
    // The lines joined as joinLines() joins them, each cell as csvRow() writes it.
    std::string out;
    bool first = true;
    auto newLine = [&] {
        if (!first) out += "\r\n";
        first = false;
    };
    size_t lines = 0;
    for (const auto& [section, list] : bySection) lines += list.size() + 3;
    out.reserve(256 + 160 * lines);
    auto cell = [&](std::string_view text, bool lead = false) {
        if (!lead) out += ',';
        appendCsvCell(out, text);
    };
    // A number has nothing to quote.
    auto number = [&](double v, size_t width) {
        out += ',';
        r1numTo(out, v, 2, width);
    };
    auto w13 = [&](double v) { number(v, 13); };
    const std::string heading = "Section,Date,billno,taxrate/hsn,Taxable,IGST,CGST,SGST,CESS";
    for (const std::string& l :
         {std::string(), partyAndQty ? heading + ",PartyName,BillQty" : heading, std::string()}) {
        newLine();
        out += l;
    }
    std::string date, dateText;  // the date of the line before and its text
    for (const auto& [section, list] : bySection) {
        double t[5] = {0, 0, 0, 0, 0};
        const std::string name = xb::alltrim(section);
        for (const auto& [k, l] : list) {
            if (l.date != date || dateText.empty()) {
                date = l.date;
                dateText = r1FileDate(DTFORMAT(l.date));
            }
            newLine();
            cell(name, true);
            cell(dateText);
            cell(l.number);
            cell(l.rate);
            w13(l.taxable);
            w13(l.igst);
            w13(l.cgst);
            w13(l.sgst);
            w13(l.cess);
            if (partyAndQty) {
                cell(l.party);
                number(l.qty, 12);
            }
            t[0] += l.taxable;
            t[1] += l.igst;
            t[2] += l.cgst;
            t[3] += l.sgst;
            t[4] += l.cess;
        }
        newLine();
        newLine();
        out += ",,,Total:";
        for (double v : t) number(v, 0);
        newLine();
    }
    return out;
}

namespace {

// The fields of the work table a work row fills.
const std::vector<std::string>& workFields() {
    static const std::vector<std::string> f = [] {
        std::vector<std::string> v = {"MREPORT", "SREPORT", "SUBPART", "SUMMHEAD", "RDATE", "BBN", "BGSTIN", "BBH"};
        for (int col = 1; col <= 73; ++col) v.push_back("COL" + std::to_string(col));
        return v;
    }();
    return f;
}
constexpr size_t kFirstCell = 8;  // COL1's place among the fields

// A work row as the work table keeps it, in the order of workFields() ("" for a field it leaves
// alone): keys, then every cell (numbers as 13-wide text with 2 decimals).
std::vector<std::string> workRecord(const R1Row& r, const std::string& report) {
    std::vector<std::string> f(workFields().size());
    const bool party = r.section == "B2B" || r.section == "B2BA" || r.section == "CDNR" || r.section == "CDNRA";
    f[0] = report;
    f[1] = xb::padr(r.section, 5);
    f[2] = r.summary ? "HEADE" : "DLINE";
    f[3] = r.key;
    f[4] = r.date;
    f[5] = !r.bill.empty() ? r.bill : r.key.substr(0, std::min<size_t>(r.key.size(), 10));
    f[6] = party ? r.txt(1) : std::string("000000000000000");
    if (r.section == "HSN") f[7] = r.txt(2);
    for (const auto& [col, v] : r.num)
        if (col >= 1 && col <= 73) f[kFirstCell + size_t(col) - 1] = r1num(v, 2, 13);
    for (const auto& [col, t] : r.text)
        if (col >= 1 && col <= 73) f[kFirstCell + size_t(col) - 1] = t;
    return f;
}

}  // namespace

namespace {

// The records a store appends to the selected table, each made as an image of the record and
// added whole: the fields are found once by name, a text or a number written in place as fieldPut
// stores it. A value the image cannot take (a field of another type, a number too wide) is put
// with fieldPut once the record is in, which tells of it as any write does.
class RecordImages {
public:
    explicit RecordImages(const std::vector<std::string>& names) : image_(size_t(std::max(0, xb::recSize())), ' ') {
        for (const std::string& n : names) {
            places_.push_back(xb::fieldPos(n));
            slices_.push_back(xb::fieldSlice(n));
        }
    }
    // The text of the field named i-th; an empty text leaves the field blank.
    void text(size_t i, std::string_view v) {
        if (places_[i] <= 0 || v.empty()) return;
        if (slices_[i].putText(image_, v))
            written_.push_back(i);
        else
            later_.emplace_back(places_[i], Value::str(std::string(v)));
    }
    void num(size_t i, double v, int dec) {
        if (places_[i] <= 0) return;
        if (slices_[i].putNum(image_, v))
            written_.push_back(i);
        else
            later_.emplace_back(places_[i], Value::num(v, dec));
    }
    // Adds the record; the image is blank again after.
    void append() {
        if (xb::dbAppendRecord(image_))
            for (const auto& [place, v] : later_) xb::fieldPut(place, v);
        for (size_t i : written_) {
            const xb::FieldSlice& f = slices_[i];
            std::memset(image_.data() + f.off, ' ', f.len);
        }
        written_.clear();
        later_.clear();
    }

private:
    std::string image_;
    std::vector<int> places_;
    std::vector<xb::FieldSlice> slices_;
    std::vector<size_t> written_;
    std::vector<std::pair<int, Value>> later_;
};

// The selected work table's indexes made again once over all its rows, the same order in control,
// on the record it was on. A small table the node holds for itself (as the returns menu opens it)
// keeps its indexes open while its rows go in and has them made again in place, as a fresh build
// lays them out: no file opened again. Otherwise the indexes are let go while the rows go in (one
// pass an index in place of an insert a row) and made again last to first: the first made stays
// open and only the others are opened again.
class IndexesAfterRows {
public:
    explicit IndexesAfterRows(bool small) : order_(xb::indexOrd()), inPlace_(small && !xb::isShared()) {
        if (inPlace_) return;
        for (int n = 1; n <= xb::ordCount(); ++n) indexes_.push_back({xb::ordBagName(n), xb::indexKey(n)});
        xb::dbClearIndex();
    }
    void remake() const {
        const uint32_t rec = xb::recNo();
        if (inPlace_) {
            if (xb::ordCount() == 0) return;
            xb::dbReindex();
            xb::dbSetOrder(order_);
            xb::dbGoTo(rec);
            return;
        }
        if (indexes_.empty()) return;
        const std::string folder = folders::ydi() + "\\";
        std::vector<std::string> made;
        for (auto ix = indexes_.rbegin(); ix != indexes_.rend(); ++ix)
            if (xb::dbCreateIndex(folder + ix->first, ix->second)) made.insert(made.begin(), ix->first);
        if (!made.empty() && xb::ordCount() == 0) xb::dbSetIndex(folder + made.front());  // one not made closed it
        for (size_t i = 1; i < made.size(); ++i) xb::dbSetIndex(folder + made[i]);
        xb::dbSetOrder(made.empty() ? 0 : std::min(order_, int(made.size())));
        xb::dbGoTo(rec);
    }

private:
    int order_;
    bool inPlace_;
    std::vector<std::pair<std::string, std::string>> indexes_;  // file and key of each index let go
};

}  // namespace

void storeWorkRows(const Gstr1Rows& rows, const std::string& report) {
    const int keep = xb::currentArea();
    if (const int area = xb::areaOf("gstr1d")) {
        xb::dbSelectArea(area);
        xb::dbSetWorkTable();  // the node's own: its commit waits for no disk
        IndexesAfterRows indexes(true);
        RecordImages at(workFields());
        std::string cell;
        // Each row's fields written straight from its cells, as workRecord() lays them out: a text
        // cell stands for its column (a blank one leaves the field alone), else the number.
        auto store = [&](const R1Row& r) {
            const bool party = r.section == "B2B" || r.section == "B2BA" || r.section == "CDNR" || r.section == "CDNRA";
            at.text(0, report);
            cell.assign(r.section, 0, 5);
            cell.resize(5, ' ');
            at.text(1, cell);
            at.text(2, r.summary ? "HEADE" : "DLINE");
            at.text(3, r.key);
            at.text(4, r.date);
            at.text(5, !r.bill.empty() ? std::string_view(r.bill) : std::string_view(r.key).substr(0, 10));
            if (!party)
                at.text(6, "000000000000000");
            else if (auto t = r.text.find(1); t != r.text.end())
                at.text(6, t->second);
            else
                at.text(6, r.txt(1));
            if (r.section == "HSN") at.text(7, r.txt(2));
            auto stated = r.text.begin();  // the text cells, met in column order
            for (const auto& [col, v] : r.num) {
                while (stated != r.text.end() && stated->first < col) ++stated;
                if (col < 1 || col > 73 || (stated != r.text.end() && stated->first == col)) continue;
                cell.clear();
                r1numTo(cell, v, 2, 13);
                at.text(kFirstCell + size_t(col) - 1, cell);
            }
            for (const auto& [col, t] : r.text)
                if (col >= 1 && col <= 73) at.text(kFirstCell + size_t(col) - 1, t);
            at.append();
        };
        for (const std::string& s : gstr1Sections()) {
            for (const R1Row* r : rows.details(s)) store(*r);
            if (const R1Row* h = rows.summary(s)) store(*h);
        }
        xb::dbCommit();
        xb::dbUnlock();
        indexes.remake();
    }
    if (const int area = xb::areaOf("gstr1e")) {
        xb::dbSelectArea(area);
        xb::dbSetWorkTable();
        IndexesAfterRows indexes(false);
        RecordImages at({"MREPORT", "SREPORT", "BILLDT", "BILLNO", "TAXRATE", "PARTY", "TAXABLE", "IGST", "CGST",
                         "SGST", "CESS", "BILLQTY"});
        for (const auto& [section, list] : billList(rows))
            for (const auto& [k, l] : list) {
                const std::string* texts[] = {&report, &section, &l.date, &l.number, &l.rate, &l.party};
                for (size_t i = 0; i < 6; ++i) at.text(i, *texts[i]);
                const double amounts[] = {l.taxable, l.igst, l.cgst, l.sgst, l.cess, l.qty};
                for (size_t i = 0; i < 6; ++i) at.num(6 + i, r1round(amounts[i], 3), 3);
                at.append();
            }
        xb::dbCommit();
        xb::dbUnlock();
        indexes.remake();
    }
    if (const int area = xb::areaOf("gstr1t")) {
        xb::dbSelectArea(area);
        xb::dbSetWorkTable();
        IndexesAfterRows indexes(true);
        RecordImages at({"SUMMHEAD"});
        for (const std::string& k : rows.seen()) {
            at.text(0, k);
            at.append();
        }
        xb::dbCommit();
        xb::dbUnlock();
        indexes.remake();
    }
    xb::dbSelectArea(keep);
}

JsonTable jsonWorkRows(const Gstr1Rows& rows, const std::string& report) {
    JsonTable table("gstr1dd", workFields());
    auto add = [&](const R1Row& r) { table.add(workRecord(r, report)); };
    for (const std::string& s : gstr1Sections()) {
        std::vector<const R1Row*> d = rows.details(s);
        // The JSON lists HSN codes in key order and documents by the portal's nature number.
        if (s == "HSN" || s == "DOCS")
            std::stable_sort(d.begin(), d.end(), [](const R1Row* a, const R1Row* b) {
                return std::make_pair(a->txt(65), a->key) < std::make_pair(b->txt(65), b->key);
            });
        for (const R1Row* r : d) add(*r);
    }
    return table;
}

namespace {

// The section a top member of the GSTR-1 document stands for.
std::string sectionOfMember(const JsonTemplateRow& m) {
    std::string name = xb::alltrim(m.name);
    if (name == "doc_issue") return "DOCS";
    if (name == "nil") return "EXEMP";
    if (std::string s = amendSectionOfMember(name); !s.empty()) return s;
    name = name.substr(0, 5);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::string gstr1Json(const Gstr1Rows& rows, const std::vector<JsonTemplateRow>& templateRows,
                      const std::string& period, std::string& refused) {
    refused.clear();
    JsonWriter writer(templateRows);
    writer.setSections(sectionOfMember);
    const std::vector<std::string> carried = writer.sections();
    for (const std::string& s : gstr1Sections())
        if (!rows.details(s).empty() && std::find(carried.begin(), carried.end(), s) == carried.end()) {
            refused = s;
            return {};
        }
    const JsonTable table = jsonWorkRows(rows);
    writer.addTable(table);
    writer.setVar("FGSTIN", rows.firm().gstin);
    writer.setVar("HOMSTATE", rows.firm().homeState);
    writer.setVar("FPERIOD", period);
    return writer.document("GSTR1", "gstr1dd").dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace kx
