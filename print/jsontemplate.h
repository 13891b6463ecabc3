// The template JSON writer: a JSON document whose shape is described row by row in the template
// table (jsondbf), walked over data rows held in memory.
//
// A template row is one member of an object: its group is "START" for the top object, else the
// name of its parent member. A parent member's value is built from its own group's rows over the
// data rows its key expression picks (every one, or the first; distinct by an expression when one
// is given), as an object or, when marked, an array of objects. Other members take a field of the
// data row, the value of an expression, or a literal.
//
// Template text (field names, key and value expressions) is stored data: it is read by a small
// evaluator of its own that knows only the data rows' fields, the writer's variables, "+" and "-",
// and LEFT, RIGHT, SUBSTR, TRIM, RTRIM, LTRIM, ALLTRIM, UPPER, LOWER, PADR, VAL and ABS; it reaches
// no other function. JSONROW is the serial (from 1) of the data row among the rows of its member.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

// A fault of the template or of its text: a missing field, a loop, bad expression text.
struct JsonTemplateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row of the template table.
struct JsonTemplateRow {
    std::string version;    // VERSION
    std::string report;     // MREPORT, upper case, padded to 5
    std::string section;    // SREPORT, upper case, padded to 5
    std::string group;      // GRPNAME, upper case, trimmed
    std::string name;       // FLDNAME, trimmed
    bool parent = false;    // PARENT "Y": built from the rows of the group named after the member
    bool array = false;     // SQRBRKT "Y"/"y": written as an array
    bool multi = false;     // MULTIREC "Y": every data row of the key, else the first
    std::string table;      // TABLE: data table, or "*" for an expression
    std::string value;      // FLDVALUE: field name, expression or literal ("**" none)
    std::string type;       // VALTYPE: "X" text or null, "N" number, "S" literal text
    int size = 0, dec = 0;  // FLDSIZE, FLDDEC
    std::string nullGroup;  // NULLGROUP, upper case: "Y" null, "R" left out, "Z" empty text
    std::string nullField;  // NULLFLD
    std::string seekKeys;   // SEEKKEYS: key expression of a parent member's data rows
    std::string repeat;     // REPEATFLD: expression whose value must be new for a row to be taken
};

// A template row from its fields by name (field(name) gives the text of the field).
JsonTemplateRow jsonTemplateRow(const std::function<std::string(const char*)>& field);
// The rows of the open template table (alias jsondbf) of one document and version, in order.
std::vector<JsonTemplateRow> readJsonTemplate(const std::string& report, const std::string& version);
// The rows of template CSV text (a heading line of field names, then one line a row).
std::vector<JsonTemplateRow> jsonTemplateFromCsv(const std::string& csv, const std::string& report,
                                                 const std::string& version);

// Data rows held in memory: text fields by name, kept in the order they are added or given.
class JsonTable {
public:
    JsonTable(std::string name, const std::vector<std::string>& fields);
    const std::string& name() const { return name_; }
    size_t size() const { return rows_.size(); }
    // Adds a row; values in the order of the fields, missing ones blank.
    void add(std::vector<std::string> values);
    // The position of a field (upper-case name), -1 when there is none.
    int field(std::string_view upperName) const;
    const std::string& at(size_t row, int field) const;
    // Sets one value (nothing for a row or field that is not there).
    void set(size_t row, int field, std::string value);

private:
    friend class JsonWriter;
    std::string name_;
    std::unordered_map<std::string, int> fields_;
    std::vector<std::vector<std::string>> rows_;
    std::string blank_;
};

// Text of the tables (code page 437) as UTF-8.
std::string jsonUtf8(std::string_view cp437);

class JsonWriter {
public:
    using Json = nlohmann::ordered_json;
    explicit JsonWriter(std::vector<JsonTemplateRow> rows);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // A data table the template may name (kept by reference: it must outlive the writer).
    void addTable(const JsonTable& table);
    // A value template expressions may name (text).
    void setVar(const std::string& name, const std::string& text);
    // Members of the top group that stand for sections of the data rows: sectionOf gives the
    // section a member stands for ("" none). Such a member is left out when its table has no row
    // of report and section (fields MREPORT and SREPORT); otherwise its rows are looked up under
    // that section, and its key is taken from the section's first row.
    void setSections(std::function<std::string(const JsonTemplateRow&)> sectionOf);
    // The null test of NULLGROUP "Y"/"R": by default a member is nulled (or left out) when its
    // NULLFLD text is filled or its number is zero (the return files mark what they leave out);
    // with blankIsNull, when the text is blank or the number zero (the e-invoice request).
    void setNullWhenBlank(bool blankIsNull) { nullWhenBlank_ = blankIsNull; }

    // The members of one group for the data rows of table whose key expression equals key (the
    // first only unless multi; distinct by repeat when given): one object a row. prefix is the
    // report and section (10 characters) of the group's template rows. The top group is always
    // written, over a blank row when no data row matches.
    Json build(const std::string& group, const std::string& key, const std::string& prefix, bool multi,
               const std::string& keyExpr, const std::string& table, const std::string& repeat = "");
    // The document: the group "START" of report + "MAIN ", over the first row of table whose
    // key expression (that of the START row) holds the report.
    Json document(const std::string& report, const std::string& table);
    // The template's top members that stand for sections (by sectionOf).
    std::vector<std::string> sections() const;

    struct Expr;  // a compiled template expression (private to the writer)

private:
    Json objects(const std::vector<const JsonTemplateRow*>& members, const std::vector<size_t>& rows,
                 const JsonTable* table, const std::string& prefix, bool top);
    Json member(const JsonTemplateRow& m, const JsonTable* table, const std::string& prefix, bool top, bool& omit);
    Json children(const JsonTemplateRow& m, const JsonTable* table, const std::string& prefix, bool top, bool& omit);
    Json fieldValue(const JsonTemplateRow& m, const JsonTable* table);
    std::vector<size_t> rowsOf(const JsonTable& t, const std::string& keyExpr, const std::string& key, bool multi,
                               const std::string& repeat);
    const std::vector<const JsonTemplateRow*>& membersOf(const std::string& prefix, const std::string& group) const;
    const JsonTable* tableOf(const std::string& name, const JsonTable* current) const;
    const Expr& compiled(const std::string& text);
    std::string evalText(const std::string& text, const JsonTable* table);
    bool nulled(const JsonTemplateRow& m, const JsonTable* table);

    std::vector<JsonTemplateRow> rows_;
    std::map<std::pair<std::string, std::string>, std::vector<const JsonTemplateRow*>> groups_;
    std::map<std::string, const JsonTable*> tables_;
    std::map<const JsonTable*, size_t> current_;
    std::map<std::string, std::string> vars_;
    std::function<std::string(const JsonTemplateRow&)> sectionOf_;
    std::map<std::string, std::unique_ptr<Expr>> exprs_;
    // Rows of a table by the value of a key expression, built once per table and expression.
    std::map<const JsonTable*, std::unordered_map<std::string, std::vector<std::pair<std::string, size_t>>>> indexes_;
    std::vector<std::string> open_;  // groups being built (prefix + group), to refuse a loop
    size_t serial_ = 0;              // JSONROW
    bool nullWhenBlank_ = false;
};

}  // namespace kx
