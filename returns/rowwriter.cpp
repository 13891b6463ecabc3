// The sheet of a row-coded return.
#include "returns/rowwriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/csv.h"
#include "core/screenkit.h"
#include "print/output.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

// A text always in double quotes, its quotes doubled.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

}  // namespace

// The map's operator[] makes a default row for a new pair. An empty code marks the row as new, so
// code and key are filled only then, and an existing row keeps its cells.
RcRow& RcRows::row(const std::string& code, const std::string& key) {
    RcRow& r = rows_[{code, key}];
    if (r.code.empty()) {
        r.code = code;
        r.key = key;
    }
    return r;
}

void RcRows::ensure(const std::string& code) {
    // A lower_bound with the empty key finds the code's first row, since the empty string sorts
    // before any key. An empty-key row is made only when that entry is missing or belongs to
    // another code.
    auto it = rows_.lower_bound({code, std::string()});
    if (it == rows_.end() || it->first.first != code) row(code);
}

std::vector<const RcRow*> RcRows::of(const std::string& code) const {
    std::vector<const RcRow*> out;
    for (auto it = rows_.lower_bound({code, std::string()}); it != rows_.end() && it->first.first == code; ++it)
        out.push_back(&it->second);
    return out;
}

const RcRow* RcRows::find(const std::string& code, const std::string& key) const {
    auto it = rows_.find({code, key});
    return it == rows_.end() ? nullptr : &it->second;
}

std::string rowCode(int n) {
    char buf[16];
    // Below 100 the number gets two digits and from 100 it gets three, so 9 gives HDR09 and 100
    // gives HD100. Up to 999 every code is five characters.
    std::snprintf(buf, sizeof buf, n < 100 ? "HDR%02d" : "HD%03d", n);
    return buf;
}

std::vector<std::string> rowCodes(int from, int to) {
    std::vector<std::string> out;
    // Gives no codes when from is greater than to.
    for (int n = from; n <= to; ++n) out.push_back(rowCode(n));
    return out;
}

std::string rowCodedSheet(const RcRows& rows, const std::vector<R1Cell>& layout, const std::string& section,
                          const std::vector<std::string>& order) {
    std::map<std::string, std::vector<const R1Cell*>> cellsOf;
    for (const R1Cell& c : layout)
        if (c.section == section) cellsOf[c.subpart].push_back(&c);
    std::vector<std::string> lines;
    for (const std::string& code : order) {
        // A code with no layout cells gets an empty list here, so width and first stay 0 and each
        // of its rows becomes an empty line.
        std::vector<const R1Cell*>& cells = cellsOf[code];
        int width = 0, first = 0;
        // The width is the largest COLSEQ or COLNO, so a COLNO beyond every COLSEQ still adds
        // empty cells to the line.
        for (const R1Cell* c : cells) width = std::max({width, c->colSeq, c->colNo});
        const R1Cell* lead = nullptr;  // the code's first layout row: the lowest position
        for (const R1Cell* c : cells)
            if (!lead || c->colSeq < lead->colSeq) lead = c;
        if (lead) first = lead->rowNo;
        // A lead cell on ROWNO 3 puts two "," lines before the code's rows.
        for (int i = 1; i < first; ++i) lines.emplace_back(",");
        std::vector<const R1Cell*> at(size_t(width) + 1, nullptr);
        for (const R1Cell* c : cells)
            if (c->colSeq > 0 && !at[size_t(c->colSeq)]) at[size_t(c->colSeq)] = c;
        const std::vector<const RcRow*> of = rows.of(code);
        if (of.empty()) lines.emplace_back();
        for (const RcRow* r : of) {
            std::vector<std::string> out;
            for (int p = 1; p <= width; ++p) {
                const R1Cell* c = at[size_t(p)];
                std::string cell;
                if (!c) {
                } else if (c->valType == "S") {
                    cell = quoted(c->content);
                } else if (c->valType == "X") {
                    auto t = r->text.find(p);
                    if (t != r->text.end()) cell = csvCell(xb::outsideText(t->second));
                } else {
                    auto n = r->num.find(p);
                    // For numeric types other than Y, a position the row holds no number for stays
                    // empty. Y writes 0 with DEC decimals instead.
                    if (n != r->num.end() || c->valType == "Y") cell = r1num(n != r->num.end() ? n->second : 0, c->dec);
                }
                out.push_back(std::move(cell));
            }
            std::string line;
            for (size_t i = 0; i < out.size(); ++i) line += (i ? "," : "") + out[i];
            lines.push_back(std::move(line));
        }
    }
    return joinLines(lines);
}

bool writeReturnFile(const std::string& dosName, const std::string& text) { return writeOutsideFile(dosName, text); }

bool writeReturnText(const std::string& dosName, const std::string& cp437Text) {
    return writeReturnFile(dosName, xb::cp437ToUtf8(cp437Text));
}

bool eraseReturnFile(const std::string& dosName) {
    const std::filesystem::path host = xb::hostFileName(dosName);
    std::error_code ec;
    // The error_code overload makes a failure return false without throwing. An empty host name
    // counts as a failure.
    return !host.empty() && std::filesystem::remove(host, ec);
}

bool returnFileThere(const std::string& dosName) {
    const std::filesystem::path host = xb::hostFileName(dosName);
    std::error_code ec;
    return !host.empty() && std::filesystem::exists(host, ec);
}

void returnBox(const std::vector<std::string>& lines) {
    const std::string saved = xb::saveScreen();
    // The question's own box takes the row above and below it: a blank row keeps the lines clear.
    BOX(8, 2, 10 + int(lines.size()), 77, "N", "Y");
    int r = 9;
    for (size_t i = 0; i + 1 < lines.size(); ++i) xb::dispOutAt(r++, 4, xb::left(lines[i], 72));
    const std::string last = lines.empty() ? std::string() : lines.back();
    if (ScreenKit* k = screenKit())
        k->box(r + 1, last);
    else
        BWARN(r + 1, last);
    // Puts back the whole screen as it was before the box.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

std::string writeRowCodedReturn(const std::string& folder, const std::string& to, const std::string& stem,
                                const std::string& report, const std::string& title, const RcRows& rows,
                                const std::vector<std::string>& order) {
    // The month is characters 5 and 6 of "yyyymmdd"; a shorter "to" gives "00".
    const std::string mm = to.size() >= 6 ? to.substr(4, 2) : std::string("00");
    const std::string file = folder + "\\" + stem + "_" + mm + ".csv";
    std::vector<std::string> box = {"Important !", title + " is prepared in the path & name " + file,
                                    "Press <Y> to accept message"};
    // On a failed write, the middle line of the box becomes the error, and that line is also the
    // message returned.
    if (!writeReturnText(file, rowCodedSheet(rows, readLayout(report), "MAIN", order))) box[1] = "Cannot write " + file;
    returnBox(box);
    return box[1];
}

}  // namespace kx
