// gimbal: the first worksheet of a workbook (.xlsx) as a CSV file of the same name with the
// extension "csv" beside it, every field quoted (RFC 4180, quotes doubled), one line a row, empty
// cells kept by their column. Its one argument is the workbook's DOS name, optionally followed by
// "|". Shared strings, inline strings and numbers are read; dates stay the numbers the sheet holds.
// Records its call in KX_STANDIN_LOG; ends with 0 when the CSV is written, 1 when the workbook
// cannot be read or the CSV written, 2 on a wrong call.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "print/standin.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"

namespace {

// A member of the workbook's zip; false when it is missing.
bool member(zip_t* z, const char* name, std::string& out) {
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0) return false;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return false;
    out.assign(size_t(st.size), '\0');
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size);
}

xmlDocPtr parse(const std::string& text) {
    return xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
}

bool named(xmlNodePtr n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The text of every <t> below n, joined (a rich-text string has several).
std::string texts(xmlNodePtr n) {
    std::string out;
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (named(c, "t")) {
            xmlChar* t = xmlNodeGetContent(c);
            if (t) out += reinterpret_cast<const char*>(t);
            xmlFree(t);
        } else if (c->type == XML_ELEMENT_NODE) {
            out += texts(c);
        }
    }
    return out;
}

std::string attr(xmlNodePtr n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

// The column number (0 first) of a cell reference "AB12".
size_t columnOf(const std::string& ref) {
    size_t col = 0;
    for (char c : ref) {
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + size_t(c - 'A' + 1);
    }
    return col == 0 ? 0 : col - 1;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    kx::recordStandInCall("gimbal", argc, argv);
    if (argc != 2) {
        std::cerr << "usage: gimbal \"<workbook>|\"\n";
        return 2;
    }
    std::string name = argv[1];
    while (!name.empty() && (name.back() == '|' || name.back() == ' ' || name.back() == '"')) name.pop_back();
    const std::filesystem::path book = xb::hostPath(name);
    if (book.empty() || !std::filesystem::exists(book)) {
        std::cerr << "gimbal: no workbook " << name << '\n';
        return 1;
    }
    int err = 0;
    zip_t* z = zip_open(book.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        std::cerr << "gimbal: not a workbook: " << name << '\n';
        return 1;
    }
    std::vector<std::string> shared;
    std::string text;
    if (member(z, "xl/sharedStrings.xml", text)) {
        if (xmlDocPtr d = parse(text)) {
            for (xmlNodePtr si = xmlDocGetRootElement(d)->children; si; si = si->next)
                if (named(si, "si")) shared.push_back(texts(si));
            xmlFreeDoc(d);
        }
    }
    const bool sheet = member(z, "xl/worksheets/sheet1.xml", text);
    zip_close(z);
    xmlDocPtr d = sheet ? parse(text) : nullptr;
    if (!d) {
        std::cerr << "gimbal: the workbook has no first sheet: " << name << '\n';
        return 1;
    }
    std::string csv;
    xmlNodePtr root = xmlDocGetRootElement(d);
    for (xmlNodePtr part = root->children; part; part = part->next) {
        if (!named(part, "sheetData")) continue;
        for (xmlNodePtr row = part->children; row; row = row->next) {
            if (!named(row, "row")) continue;
            std::map<size_t, std::string> cells;
            size_t next = 0;
            for (xmlNodePtr c = row->children; c; c = c->next) {
                if (!named(c, "c")) continue;
                const std::string ref = attr(c, "r"), type = attr(c, "t");
                const size_t col = ref.empty() ? next : columnOf(ref);
                next = col + 1;
                std::string value;
                for (xmlNodePtr v = c->children; v; v = v->next) {
                    if (named(v, "is")) value = texts(v);
                    if (!named(v, "v")) continue;
                    xmlChar* t = xmlNodeGetContent(v);
                    value = t ? reinterpret_cast<const char*>(t) : "";
                    xmlFree(t);
                    if (type == "s") {
                        const size_t i = size_t(std::strtoul(value.c_str(), nullptr, 10));
                        value = i < shared.size() ? shared[i] : std::string();
                    }
                }
                cells[col] = value;
            }
            const size_t width = cells.empty() ? 0 : cells.rbegin()->first + 1;
            for (size_t i = 0; i < width; ++i) csv += (i ? "," : "") + quoted(cells.count(i) ? cells[i] : "");
            csv += "\r\n";
        }
    }
    xmlFreeDoc(d);
    std::filesystem::path out = book;
    out.replace_extension(".csv");
    return xb::writeHostFileWhole(out, csv) ? 0 : 1;
}
