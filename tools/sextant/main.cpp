// sextant: joins the CSV files of a GST return into one workbook, a worksheet per file.
//   sextant "<folder>|<MM>|GSTR1"   the month's section files <SECTION>_<MM>.csv -> GSTR1_<MM>.xlsx
//   sextant <csv file>              one file -> the same name with .xlsx
//   sextant <folder> <MM> GSTR9     every <name>_<MM>.csv of the folder -> GSTR9_<MM>.xlsx
//   sextant <book.xlsx> <csv>...    the files named -> the workbook named, a sheet each (its stem)
// Folders and files are DOS paths of the data tree. The files are read as RFC 4180; numbers become
// numbers, other cells text; the GSTR-1 sheets are named as the offline tool names them.
// Records its call in KX_STANDIN_LOG; ends with 0 when the workbook is written, else 1.
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/csv.h"
#include "print/standin.h"
#include "runtime/sys/paths.h"
#include "runtime/value/codepage.h"

namespace fs = std::filesystem;

namespace {

const char* const kSections[] = {"B2B", "B2BA", "B2CL", "B2CLA", "B2CS",  "B2CSA", "CDNR",  "CDNRA", "CDNUR", "CDURA",
                                 "EXP", "EXPA", "AT",   "ATA",   "ATADJ", "AADJA", "EXEMP", "HSN",   "DOCS"};
// The section files of the annexure ANX-1, in the order of its sheets (the forms write some).
const char* const kAnx1Sections[] = {"B2C", "B2B", "EXP", "SEZ", "DE", "ECOM", "REV", "IMPS", "IMPG", "IMSEZ"};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool number(const std::string& s, double& v) {
    std::string t = s;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty() || t.size() > 20) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    bool digit = false, dot = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i])))
            digit = true;
        else if (t[i] == '.' && !dot)
            dot = true;
        else
            return false;
    }
    if (!digit) return false;
    // A code with leading zeros (an HSN, a port) stays text.
    if (t.size() > 1 && t[0] == '0' && t[1] != '.') return false;
    v = std::strtod(t.c_str(), nullptr);
    return true;
}

// A column title that names a code or a document number: its cells stay text however they read
// ("HSN", "Invoice Number", "Port Code", "Sr. No. From", "E-Commerce GSTIN"), so that "0701" or
// "17" keeps its form.
bool codeTitle(const std::string& title) {
    std::string t;
    for (char c : title) t += char(std::tolower(static_cast<unsigned char>(c)));
    if (t.rfind("total", 0) == 0 || t.rfind("no. of", 0) == 0) return false;
    for (const char* w : {"number", "hsn", "code", "gstin", "sr. no."})
        if (t.find(w) != std::string::npos) return true;
    return false;
}

// Adds one CSV file (RFC 4180) as a worksheet; false when it cannot be read. Numbers become
// numbers, other cells text; a cell of a column titled as a code stays text, and a code the CSV
// marks as text with an apostrophe ("'07019000") is written as the code itself.
bool addSheet(lxw_workbook* book, const fs::path& csv, const std::string& name) {
    std::ifstream in(csv, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.substr(0, 31).c_str());
    if (!sheet) return false;
    const std::vector<std::vector<std::string>> rows = kx::readCsvText(ss.str());
    std::vector<bool> textColumn;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            std::string cell = xb::outsideText(rows[r][c]);
            if (cell.empty()) continue;
            const auto rr = static_cast<lxw_row_t>(r);
            const auto cc = static_cast<lxw_col_t>(c);
            double v = 0;
            const bool text = c < textColumn.size() && textColumn[c];
            if (cell.size() > 1 && cell[0] == '\'' && cell.find_first_not_of("0123456789", 1) == std::string::npos)
                cell.erase(0, 1);
            else if (!text && number(cell, v)) {
                worksheet_write_number(sheet, rr, cc, v, nullptr);
                continue;
            }
            worksheet_write_string(sheet, rr, cc, cell.c_str(), nullptr);
        }
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (codeTitle(rows[r][c])) {
                if (textColumn.size() <= c) textColumn.resize(c + 1);
                textColumn[c] = true;
            }
    }
    return true;
}

// The worksheet of a section as the offline tool names it.
std::string sheetName(const std::string& section) {
    if (section == "B2B") return "b2b, sez, de";
    if (section == "CDURA") return "cdnura";
    if (section == "AADJA") return "atadja";
    return lower(section);
}

int writeBook(const fs::path& out, const std::vector<std::pair<fs::path, std::string>>& sheets) {
    if (sheets.empty() || out.empty()) {
        std::cerr << "sextant: no CSV files to join\n";
        return 1;
    }
    // The workbook is made under a passing name and takes its own when whole: an earlier book
    // stays as it was when this one cannot be written.
    const bool written = kx::replaceWhole(out, [&](const fs::path& passing) {
        lxw_workbook* book = workbook_new(passing.string().c_str());
        if (!book) return false;
        bool ok = true;
        for (const auto& [file, name] : sheets) ok = addSheet(book, file, name) && ok;
        return workbook_close(book) == LXW_NO_ERROR && ok;
    });
    if (!written) {
        std::cerr << "sextant: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

// The month's files of a folder (a DOS path): the known sections in order, or every
// <name>_<MM>.csv but the bill-wise list.
std::vector<std::pair<fs::path, std::string>> monthFiles(const std::string& folder, const std::string& mm,
                                                         const std::string& form) {
    std::vector<std::pair<fs::path, std::string>> out;
    const std::string tail = "_" + mm + ".csv";
    std::error_code ec;
    if (form == "GSTR1") {
        for (const char* s : kSections) {
            const fs::path f = xb::hostPath(folder + "\\" + s + tail);
            if (!f.empty() && fs::exists(f, ec)) out.emplace_back(f, sheetName(s));
        }
        return out;
    }
    if (form == "NORML" || form == "SAHAJ" || form == "SUGAM") {
        for (const char* s : kAnx1Sections) {
            const fs::path f = xb::hostPath(folder + "\\" + s + tail);
            if (!f.empty() && fs::exists(f, ec)) out.emplace_back(f, lower(s));
        }
        return out;
    }
    const fs::path dir = xb::hostPath(folder);
    std::vector<fs::path> all;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.size() > tail.size() && lower(n.substr(n.size() - tail.size())) == lower(tail) &&
            lower(n).rfind("sectn", 0) != 0)
            all.push_back(e.path());
    }
    std::sort(all.begin(), all.end());
    for (const fs::path& f : all) {
        const std::string n = f.filename().string();
        out.emplace_back(f, lower(n.substr(0, n.size() - tail.size())));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    kx::recordStandInCall("sextant", argc, argv);
    if (argc == 2) {
        const std::vector<std::string> parts = split(argv[1], '|');
        if (parts.size() >= 3) {
            const std::string& mm = parts[1];
            if (mm.size() != 2) return 1;
            return writeBook(xb::hostPath(parts[0] + "\\" + parts[2] + "_" + mm + ".xlsx", true),
                             monthFiles(parts[0], mm, parts[2]));
        }
        const fs::path csv = xb::hostPath(argv[1]);
        if (csv.empty()) return 1;
        fs::path out = csv;
        out.replace_extension(".xlsx");
        return writeBook(out, {{csv, lower(csv.stem().string())}});
    }
    if (argc >= 3 && lower(fs::path(argv[1]).extension().string()) == ".xlsx") {
        std::vector<std::pair<fs::path, std::string>> sheets;
        for (int i = 2; i < argc; ++i) {
            const fs::path csv = xb::hostPath(argv[i]);
            if (csv.empty()) return 1;
            sheets.emplace_back(csv, lower(csv.stem().string()));
        }
        return writeBook(xb::hostPath(argv[1], true), sheets);
    }
    if (argc == 4) {
        const std::string mm = argv[2];
        if (mm.size() != 2) return 1;
        return writeBook(xb::hostPath(std::string(argv[1]) + "\\" + argv[3] + "_" + mm + ".xlsx", true),
                         monthFiles(argv[1], mm, ""));
    }
    std::cerr << "usage: sextant \"<folder>|<MM>|<GSTR1, NORML, SAHAJ or SUGAM>\" | <csv file> | <folder> <MM> GSTR9"
                 " | <book.xlsx> <csv file>...\n";
    return 1;
}
