// The ANX-1 JSON document.
#include "returns/anx1json.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/csv.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using Record = std::vector<std::string>;

// A record is blank when every cell trims to nothing; a record with no cells is blank too.
bool blank(const Record& r) {
    return std::all_of(r.begin(), r.end(), [](const std::string& c) { return xb::alltrim(c).empty(); });
}

// Text of the files (UTF-8, or the tables' code page when written without conversion) as UTF-8.
std::string utf8(const std::string& text) { return xb::cp437ToUtf8(xb::utf8ToCp437(text)); }

// Layout cells are numbered from 1: row 4 text cells of the HEADE subpart give the expected titles
// by column, and each DLINE cell marks its column as a number unless its type is "S" or "X".
nlohmann::ordered_json sectionRows(const std::string& text, const std::vector<R1Cell>& layout,
                                   const std::string& section) {
    std::map<int, std::string> titles;
    std::map<int, bool> number;
    for (const R1Cell& c : layout) {
        if (c.section != section) continue;
        if (c.subpart == "HEADE" && c.rowNo == 4 && c.valType == "S") titles[c.colSeq] = c.content;
        if (c.subpart == "DLINE") number[c.colSeq] = c.valType != "S" && c.valType != "X";
    }
    const std::vector<Record> records = readCsvText(text);
    // The heading line is the one of the layout's titles (the workbook's files have three lines
    // above it), else the first line.
    size_t head = 0;
    // Takes the first record that matches every title at its column; with three lines above the
    // titles the heading is record 3. With no titles, or no match, the first record is the
    // heading.
    for (size_t i = 0; i < records.size() && !titles.empty(); ++i) {
        const Record& r = records[i];
        bool same = true;
        for (const auto& [pos, title] : titles)
            if (size_t(pos) > r.size() || xb::alltrim(r[size_t(pos) - 1]) != xb::alltrim(title)) same = false;
        if (same) {
            head = i;
            break;
        }
    }
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    if (records.empty()) return rows;
    const Record& heading = records[head];
    // Each non-blank line after the heading becomes one object. A missing cell on a short line is
    // "" for text, or 0 for a number column, since atof of an empty or non-numeric text is 0.
    for (size_t i = head + 1; i < records.size(); ++i) {
        const Record& r = records[i];
        if (blank(r)) continue;
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (size_t c = 0; c < heading.size(); ++c) {
            const std::string key = utf8(xb::alltrim(heading[c]));
            // Columns with a blank heading are left out of the object.
            if (key.empty()) continue;
            const std::string cell = c < r.size() ? r[c] : std::string();
            auto n = number.find(int(c) + 1);
            if (n != number.end() && n->second)
                row[key] = std::atof(xb::alltrim(cell).c_str());
            else
                row[key] = utf8(cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

Anx1Json anx1Json(const std::map<std::string, std::string>& files, const std::vector<R1Cell>& layout,
                  const std::string& gstin, const std::string& period) {
    Anx1Json out;
    if (files.empty()) {
        out.why = "no section files of the month";
        return out;
    }
    auto complete = [&](Anx1Form f) {
        const std::vector<std::string> need = anx1Sections(f);
        return std::all_of(need.begin(), need.end(), [&](const std::string& s) { return files.count(s) > 0; });
    };
    bool found = false;
    // Tried from widest to narrowest; the found flag keeps the first complete form.
    for (Anx1Form f : {Anx1Form::Normal, Anx1Form::Sugam, Anx1Form::Sahaj})
        if (!found && complete(f)) {
            out.form = f;
            found = true;
        }
    if (!found) {
        // Every form has the files of Sahaj: those are the ones missing.
        std::string missing;
        // Every form needs B2C and REV, so any failure lacks at least one of them, e.g. "missing
        // section file REV".
        for (const std::string& s : anx1Sections(Anx1Form::Sahaj))
            if (!files.count(s)) missing += (missing.empty() ? "" : ", ") + s;
        out.why = "missing section file " + missing;
        return out;
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["gstin"] = utf8(gstin);
    doc["rtnprd"] = period;
    doc["form"] = anx1Word(out.form);
    for (const std::string& s : anx1Sections(out.form))
        doc[xb::lower(xb::alltrim(s))] = sectionRows(files.at(s), layout, s);
    // One space per indent level.
    out.json = doc.dump(1);
    out.ok = true;
    return out;
}

}  // namespace kx
