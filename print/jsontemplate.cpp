// The template JSON writer.
#include "print/jsontemplate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

// Upper-cases one byte at a time; the unsigned char cast keeps bytes above 127 valid input for
// toupper.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::string trim(const std::string& s) {
    size_t a = 0;
    while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
    return rtrim(s.substr(a));
}

// The form in which report and section codes are compared: trimmed, padded to five and
// upper-cased, so " gst" becomes "GST  ".
std::string pad5(const std::string& s) { return upper(xb::padr(trim(s), 5)); }

// The number at the front of a text, as VAL() reads it (0 when there is none).
double val(const std::string& s) {
    // Reads leading blanks, then an optional sign and a run of digits and dots: " 12.5kg" gives
    // 12.5, "-3" gives -3, and "abc" or a lone "-" gives 0.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    bool digits = false;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) {
        digits = true;
        ++j;
    }
    return digits ? std::strtod(s.substr(i, j - i).c_str(), nullptr) : 0.0;
}

double roundTo(double v, int dec) {
    // Rounds half away from zero. The 1e-9 nudge of the scaled value makes 2.675, which is stored
    // just under that value, round to 2.68 at two decimals.
    const double f = std::pow(10.0, dec);
    return std::round(v * f + (v >= 0 ? 1e-9 : -1e-9)) / f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Template rows

JsonTemplateRow jsonTemplateRow(const std::function<std::string(const char*)>& field) {
    // t trims each cell; yes treats a flag as set only for "Y" or "y".
    auto t = [&](const char* f) { return trim(field(f)); };
    auto yes = [&](const char* f) { return upper(t(f)) == "Y"; };
    JsonTemplateRow r;
    r.version = t("VERSION");
    r.report = pad5(field("MREPORT"));
    r.section = pad5(field("SREPORT"));
    r.group = upper(t("GRPNAME"));
    r.name = t("FLDNAME");
    r.parent = yes("PARENT");
    r.array = yes("SQRBRKT");
    r.multi = yes("MULTIREC");
    r.table = t("TABLE");
    r.value = t("FLDVALUE");
    r.type = upper(t("VALTYPE"));
    // A blank or non-numeric size or decimal count reads as 0.
    r.size = std::atoi(t("FLDSIZE").c_str());
    r.dec = std::atoi(t("FLDDEC").c_str());
    r.nullGroup = upper(t("NULLGROUP"));
    r.nullField = t("NULLFLD");
    r.seekKeys = t("SEEKKEYS");
    r.repeat = t("REPEATFLD");
    return r;
}

std::vector<JsonTemplateRow> readJsonTemplate(const std::string& report, const std::string& version) {
    std::vector<JsonTemplateRow> out;
    const int area = xb::areaOf("jsondbf");
    // Area 0 means jsondbf is not open, and then no rows are read.
    if (area == 0) return out;
    const int keep = xb::currentArea();
    xb::dbSelectArea(area);
    const uint32_t rec = xb::recNo();
    // A field the table lacks reads as "". A numeric field is written as its whole part, so a
    // VERSION of 2 compares as "2".
    auto field = [](const char* f) {
        if (xb::fieldPos(f) == 0) return std::string();
        const xb::Value v = xb::fieldGet(f);
        return v.isNum() ? std::to_string(static_cast<long long>(v.n())) : ftext(f);
    };
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        JsonTemplateRow r = jsonTemplateRow(field);
        if (r.report == pad5(report) && r.version == version) out.push_back(std::move(r));
    }
    // The record and the selected area are put back, so the scan leaves the caller where it was.
    xb::dbGoTo(rec);
    xb::dbSelectArea(keep);
    return out;
}

// Splits the text into lines of cells first, then reads the first line as the header that names
// the columns.
std::vector<JsonTemplateRow> jsonTemplateFromCsv(const std::string& csv, const std::string& report,
                                                 const std::string& version) {
    // Lines of cells; a quoted cell may hold commas and doubled quotes.
    std::vector<std::vector<std::string>> lines(1);
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote, and commas and line ends stay
            // in the cell. A quote anywhere outside starts quoting, even in the middle of a cell.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            lines.back().push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            lines.back().push_back(std::move(cell));
            cell.clear();
            lines.emplace_back();
        } else if (c != '\r') {
            cell += c;
        }
    }
    // The last cell is added unless the text ended with a line end; that case leaves an empty last
    // line, which the loop below passes over.
    if (!cell.empty() || !lines.back().empty()) lines.back().push_back(std::move(cell));
    std::vector<JsonTemplateRow> out;
    if (lines.empty()) return out;
    const std::vector<std::string>& head = lines.front();
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string>& l = lines[n];
        if (l.empty() || (l.size() == 1 && l[0].empty())) continue;
        JsonTemplateRow r = jsonTemplateRow([&](const char* f) {
            for (size_t i = 0; i < head.size(); ++i)
                if (upper(trim(head[i])) == f) return i < l.size() ? l[i] : std::string();
            return std::string();
        });
        if (r.report == pad5(report) && r.version == version) out.push_back(std::move(r));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Data rows

JsonTable::JsonTable(std::string name, const std::vector<std::string>& fields) : name_(std::move(name)) {
    // Names are upper-cased for field(); when a name appears twice, only its first position is
    // kept.
    for (size_t i = 0; i < fields.size(); ++i) fields_.emplace(upper(fields[i]), static_cast<int>(i));
}

void JsonTable::add(std::vector<std::string> values) {
    // Each row is padded or cut to the count of distinct names, so a short row reads "" in its
    // missing fields.
    values.resize(fields_.size());
    rows_.push_back(std::move(values));
}

int JsonTable::field(std::string_view upperName) const {
    auto it = fields_.find(std::string(upperName));
    return it == fields_.end() ? -1 : it->second;
}

const std::string& JsonTable::at(size_t row, int field) const {
    // A row past the end, or a field of -1, gives the shared empty text; this is how kBlankRow
    // reads blank in every field.
    if (row >= rows_.size() || field < 0) return blank_;
    return rows_[row][static_cast<size_t>(field)];
}

void JsonTable::set(size_t row, int field, std::string value) {
    // A write outside the table is ignored.
    if (row < rows_.size() && field >= 0 && static_cast<size_t>(field) < rows_[row].size())
        rows_[row][static_cast<size_t>(field)] = std::move(value);
}

std::string jsonUtf8(std::string_view s) { return xb::cp437ToUtf8(s); }

// ---------------------------------------------------------------------------------------------
// Template expressions

namespace {

// A row number no table reaches, so an object built on it reads "" from every field.
constexpr size_t kBlankRow = static_cast<size_t>(-1);

struct Val {
    bool num = false;
    double n = 0;
    std::string s;
    static Val text(std::string t) { return Val{false, 0, std::move(t)}; }
    static Val number(double v) { return Val{true, v, {}}; }
};

struct Node {
    // Lit holds lit. Name and Call hold the upper-cased name, and Call also holds its arguments.
    // Add and Sub hold two operands, and Neg holds one.
    enum Kind { Lit, Name, Call, Add, Sub, Neg } kind = Lit;
    Val lit;
    std::string name;  // upper case: a name or a function
    std::vector<std::unique_ptr<Node>> args;
};

const char* const kFunctions[] = {"LEFT",    "RIGHT", "SUBSTR", "TRIM", "RTRIM", "LTRIM",
                                  "ALLTRIM", "UPPER", "LOWER",  "PADR", "VAL",   "ABS"};

// A recursive descent parser. sum is unary terms joined by + and - from the left, so "A-B-C" is
// (A-B)-C. unary is a chain of minus signs before a primary, and primary is a bracket, a quoted
// text, a number, or a name or call.
class Parser {
public:
    // The parser keeps only a reference to the text, which must outlive it; compiled() parses the
    // copy it owns.
    explicit Parser(const std::string& text) : t_(text) {}
    std::unique_ptr<Node> all() {
        auto n = sum();
        space();
        // Anything left after the sum is refused: "A B" fails at "B".
        if (at_ != t_.size()) fail("unexpected \"" + t_.substr(at_, 1) + "\"");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw JsonTemplateError("template expression \"" + t_ + "\": " + why);
    }
    void space() {
        while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t')) ++at_;
    }
    bool eat(char c) {
        space();
        if (at_ < t_.size() && t_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::unique_ptr<Node> sum() {
        auto l = unary();
        for (;;) {
            Node::Kind k;
            if (eat('+'))
                k = Node::Add;
            else if (eat('-'))
                k = Node::Sub;
            else
                return l;
            auto n = std::make_unique<Node>();
            n->kind = k;
            n->args.push_back(std::move(l));
            n->args.push_back(unary());
            l = std::move(n);
        }
    }
    std::unique_ptr<Node> unary() {
        if (eat('-')) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Neg;
            n->args.push_back(unary());
            return n;
        }
        return primary();
    }
    std::unique_ptr<Node> primary() {
        space();
        if (at_ >= t_.size()) fail("ends too soon");
        const char c = t_[at_];
        auto n = std::make_unique<Node>();
        if (c == '(') {
            ++at_;
            n = sum();
            if (!eat(')')) fail("a \")\" is missing");
            return n;
        }
        if (c == '"' || c == '\'') {
            // A text runs to the next quote of the same kind and has no escapes, so a double quote
            // between single quotes is a one-character text.
            const size_t end = t_.find(c, at_ + 1);
            if (end == std::string::npos) fail("a text is not closed");
            n->lit = Val::text(t_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
            return n;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t e = at_;
            while (e < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[e])) || t_[e] == '.')) ++e;
            n->lit = Val::number(std::strtod(t_.substr(at_, e - at_).c_str(), nullptr));
            at_ = e;
            return n;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t e = at_;
            while (e < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[e])) || t_[e] == '_')) ++e;
            // Names are upper-cased, so fields, values and functions are matched without regard to
            // case.
            n->name = upper(t_.substr(at_, e - at_));
            at_ = e;
            if (!eat('(')) {
                n->kind = Node::Name;
                return n;
            }
            // Only the functions listed in kFunctions may be called. An empty argument list still
            // parses, and the argument count is checked at evaluation.
            if (std::find_if(std::begin(kFunctions), std::end(kFunctions),
                             [&](const char* f) { return n->name == f; }) == std::end(kFunctions))
                fail("the function " + n->name + " is not available to templates");
            n->kind = Node::Call;
            if (!eat(')')) {
                do n->args.push_back(sum());
                while (eat(','));
                if (!eat(')')) fail("a \")\" is missing");
            }
            return n;
        }
        fail("unexpected \"" + std::string(1, c) + "\"");
    }

    const std::string& t_;
    size_t at_ = 0;
};

}  // namespace

struct JsonWriter::Expr {
    std::string text;
    std::unique_ptr<Node> root;
};

namespace {

// Holds the state of one evaluation: the table and row that names read from (table may be null),
// the writer's values, and serial, the 1-based position that JSONROW yields.
struct EvalCtx {
    const std::string& text;
    const JsonTable* table;
    size_t row;
    const std::map<std::string, std::string>& vars;
    size_t serial;

    [[noreturn]] void fail(const std::string& why) const {
        throw JsonTemplateError("template expression \"" + text + "\": " + why);
    }
    std::string str(const Node& n) const {
        Val v = eval(n);
        if (v.num) fail("a number where a text is wanted");
        return v.s;
    }
    double num(const Node& n) const {
        Val v = eval(n);
        if (!v.num) fail("a text where a number is wanted");
        return v.n;
    }
    int count(const Node& n) const { return static_cast<int>(num(n)); }
    Val eval(const Node& n) const {
        switch (n.kind) {
        case Node::Lit:
            return n.lit;
        case Node::Name: {
            // Names resolve in this order: a field of the table, then JSONROW, then a value set
            // with setVar, so a field named JSONROW hides the serial.
            if (table)
                if (const int f = table->field(n.name); f >= 0) return Val::text(table->at(row, f));
            if (n.name == "JSONROW") return Val::number(static_cast<double>(serial));
            if (auto it = vars.find(n.name); it != vars.end()) return Val::text(it->second);
            fail("\"" + n.name + "\" is no field of " + (table ? table->name() : std::string("the data")) +
                 " and no known value");
        }
        case Node::Neg:
            return Val::number(-num(*n.args[0]));
        case Node::Add:
        case Node::Sub: {
            const Val a = eval(*n.args[0]), b = eval(*n.args[1]);
            // There is no conversion between text and number: "A" + 1 fails, text + text joins the
            // two texts, and text - text fails.
            if (a.num != b.num) fail("text and number mixed");
            if (a.num) return Val::number(n.kind == Node::Add ? a.n + b.n : a.n - b.n);
            if (n.kind == Node::Sub) fail("a text cannot be taken away");
            return Val::text(a.s + b.s);
        }
        case Node::Call:
            return call(n);
        }
        return {};
    }
    // Appends a text joined by "+" from fields, values and texts to out, without the copies of
    // eval(); false (out spoilt) when the expression is of another form.
    bool append(const Node& n, std::string& out) const {
        // Numbers, JSONROW and calls are not handled here; they return false, and asText falls
        // back to eval.
        switch (n.kind) {
        case Node::Lit:
            if (n.lit.num) return false;
            out += n.lit.s;
            return true;
        case Node::Name:
            if (table)
                if (const int f = table->field(n.name); f >= 0) {
                    out += table->at(row, f);
                    return true;
                }
            if (auto it = vars.find(n.name); it != vars.end()) {
                out += it->second;
                return true;
            }
            return false;
        case Node::Add:
            return append(*n.args[0], out) && append(*n.args[1], out);
        default:
            return false;
        }
    }
    // The value as text (numbers with 2 decimals).
    std::string asText(const Node& root) const {
        std::string out;
        // The joining path is tried first. When it fails, its partial output is dropped and eval
        // computes the value afresh.
        if (append(root, out)) return out;
        const Val v = eval(root);
        if (!v.num) return v.s;
        char b[48];
        // A number becomes text with two decimals: 3 gives "3.00" and -0.5 gives "-0.50".
        std::snprintf(b, sizeof b, "%.2f", v.n);
        return b;
    }
    Val call(const Node& n) const {
        const auto& a = n.args;
        auto need = [&](size_t lo, size_t hi) {
            if (a.size() < lo || a.size() > hi) fail(n.name + " takes " + std::to_string(lo) + " argument(s)");
        };
        const std::string& f = n.name;
        if (f == "VAL") {
            need(1, 1);
            return Val::number(val(str(*a[0])));
        }
        if (f == "ABS") {
            need(1, 1);
            return Val::number(std::fabs(num(*a[0])));
        }
        if (f == "LEFT" || f == "RIGHT" || f == "PADR") {
            need(2, 2);
            std::string s = str(*a[0]);
            // A negative count acts as 0. LEFT("ABCDE", 2) gives "AB" and RIGHT gives "DE"; a
            // count past the length returns the whole text for both. PADR("AB", 4) gives "AB  ",
            // and PADR cuts a longer text.
            const size_t k = static_cast<size_t>(std::max(0, count(*a[1])));
            if (f == "PADR") {
                s.resize(k, ' ');
                return Val::text(s);
            }
            if (k >= s.size()) return Val::text(s);
            return Val::text(f == "LEFT" ? s.substr(0, k) : s.substr(s.size() - k));
        }
        if (f == "SUBSTR") {
            need(2, 3);
            const std::string s = str(*a[0]);
            // SUBSTR counts from 1 and reads a start below 1 as 1. SUBSTR("ABCDE", 2, 3) gives
            // "BCD", a start past the end gives "", and with no length it takes the rest.
            const int from = std::max(1, count(*a[1]));
            if (static_cast<size_t>(from) > s.size()) return Val::text("");
            const size_t len = a.size() > 2 ? static_cast<size_t>(std::max(0, count(*a[2]))) : std::string::npos;
            return Val::text(s.substr(static_cast<size_t>(from - 1), len));
        }
        // Every other function takes one text argument.
        need(1, 1);
        std::string s = str(*a[0]);
        if (f == "UPPER") return Val::text(upper(s));
        if (f == "LOWER") {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return Val::text(s);
        }
        // LTRIM strips blanks only; an all-blank text gives "".
        if (f == "LTRIM") return Val::text(s.substr(std::min(s.size(), s.find_first_not_of(' '))));
        if (f == "ALLTRIM") return Val::text(trim(s));
        return Val::text(rtrim(s));  // TRIM, RTRIM
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The writer

JsonWriter::JsonWriter(std::vector<JsonTemplateRow> rows) : rows_(std::move(rows)) {
    // Members are grouped by report plus section (ten characters) and by group name. The pointers
    // point into rows_, which nothing here changes after construction.
    for (const JsonTemplateRow& r : rows_) groups_[{r.report + r.section, r.group}].push_back(&r);
}

JsonWriter::~JsonWriter() = default;

void JsonWriter::addTable(const JsonTable& table) {
    std::string name = table.name();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Tables are found by their lower-cased name and held by pointer, so each added table must
    // stay alive while the writer uses it.
    tables_[name] = &table;
}

// Value names are upper-cased to match the names the parser produces.
void JsonWriter::setVar(const std::string& name, const std::string& text) { vars_[upper(name)] = text; }

void JsonWriter::setSections(std::function<std::string(const JsonTemplateRow&)> sectionOf) {
    sectionOf_ = std::move(sectionOf);
}

const JsonWriter::Expr& JsonWriter::compiled(const std::string& text) {
    auto it = exprs_.find(text);
    // Each expression text is parsed once and kept. A text that fails to parse throws each time it
    // is used and is never stored.
    if (it != exprs_.end()) return *it->second;
    auto e = std::make_unique<Expr>();
    e->text = text;
    // Parsed from e->text, the owned copy, because the parser holds only a reference.
    e->root = Parser(e->text).all();
    return *exprs_.emplace(text, std::move(e)).first->second;
}

std::string JsonWriter::evalText(const std::string& text, const JsonTable* table) {
    const Expr& e = compiled(text);
    // When there is no table, or the table has no current row, row 0 is read.
    const size_t row = table && current_.count(table) ? current_[table] : 0;
    return EvalCtx{e.text, table, row, vars_, serial_}.asText(*e.root);
}

const JsonTable* JsonWriter::tableOf(const std::string& name, const JsonTable* current) const {
    // An empty name or "*" means the table of the enclosing member, and the top level has none.
    if (name.empty() || name == "*") {
        if (!current) throw JsonTemplateError("a template member names no data table");
        return current;
    }
    std::string n = name;
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = tables_.find(n);
    if (it == tables_.end())
        throw JsonTemplateError("the template names the data table \"" + name + "\", which is not there");
    return it->second;
}

const std::vector<const JsonTemplateRow*>& JsonWriter::membersOf(const std::string& prefix,
                                                                 const std::string& group) const {
    static const std::vector<const JsonTemplateRow*> none;
    auto it = groups_.find({upper(prefix), upper(group)});
    return it == groups_.end() ? none : it->second;
}

std::vector<size_t> JsonWriter::rowsOf(const JsonTable& t, const std::string& keyExpr, const std::string& key,
                                       bool multi, const std::string& repeat) {
    std::vector<size_t> found;
    // Without a key expression, every row matches, in table order.
    if (keyExpr.empty()) {
        for (size_t r = 0; r < t.size(); ++r) found.push_back(r);
    } else {
        // The index for a table and key expression is built on first use. Each row's key is
        // evaluated, right-trimmed and sorted stably, so equal keys keep table order; later setVar
        // calls do not rebuild it.
        auto& index = indexes_[&t][keyExpr];
        if (index.empty() && t.size() > 0) {
            const Expr& e = compiled(keyExpr);
            index.reserve(t.size());
            for (size_t r = 0; r < t.size(); ++r) {
                index.emplace_back(rtrim(EvalCtx{e.text, &t, r, vars_, serial_}.asText(*e.root)), r);
            }
            std::stable_sort(index.begin(), index.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        const std::string k = rtrim(key);
        // Keys "A", "B", "A" give the index (A,0), (A,2), (B,1); the key "A  " trims to "A" and
        // finds rows 0 and 2.
        auto lo = std::lower_bound(index.begin(), index.end(), k,
                                   [](const auto& e, const std::string& v) { return e.first < v; });
        for (auto it = lo; it != index.end() && it->first == k; ++it) found.push_back(it->second);
    }
    // A repeat expression keeps only the first row for each of its distinct values, in the order
    // found.
    if (!repeat.empty()) {
        const Expr& e = compiled(repeat);
        std::set<std::string> seen;
        std::vector<size_t> distinct;
        for (size_t r : found) {
            if (seen.insert(EvalCtx{e.text, &t, r, vars_, serial_}.asText(*e.root)).second) distinct.push_back(r);
        }
        found = std::move(distinct);
    }
    // A member that is not multi-row takes only the first row.
    if (!multi && found.size() > 1) found.resize(1);
    return found;
}

bool JsonWriter::nulled(const JsonTemplateRow& m, const JsonTable* table) {
    // Only null groups R and Y are tested, and only when the null field name is longer than three
    // characters; every other member is never nulled.
    if ((m.nullGroup != "R" && m.nullGroup != "Y") || m.nullField.size() <= 3) return false;
    const JsonTable* t = tableOf(m.table, table);
    const int f = t->field(upper(m.nullField));
    if (f < 0)
        throw JsonTemplateError("the template member \"" + m.name + "\" tests \"" + m.nullField +
                                "\", which is no field of " + t->name());
    const std::string& v = t->at(current_.count(t) ? current_[t] : 0, f);
    // For a numeric member, a zero value nulls it. Otherwise a blank value nulls it when
    // nullWhenBlank_ is set, and a filled value nulls it when the flag is not set.
    if (m.type == "N") return val(v) == 0;
    return trim(v).empty() == nullWhenBlank_;
}

JsonWriter::Json JsonWriter::fieldValue(const JsonTemplateRow& m, const JsonTable* table) {
    // Type S writes the template's value itself as text.
    if (m.type == "S") return Json(jsonUtf8(m.value));
    if (m.type != "X" && m.type != "N")
        throw JsonTemplateError("the template member \"" + m.name + "\" has the value type \"" + m.type +
                                "\" (X, N or S)");
    std::string text;
    // With table "*", the value is an expression on the enclosing table. Otherwise it names a
    // field of the member's table, read at that table's current row.
    if (m.table == "*") {
        text = trim(evalText(m.value, table));
    } else {
        const JsonTable* t = tableOf(m.table, table);
        const int f = t->field(upper(m.value));
        if (f < 0)
            throw JsonTemplateError("the template member \"" + m.name + "\" names \"" + m.value +
                                    "\", which is no field of " + t->name());
        text = trim(t->at(current_.count(t) ? current_[t] : 0, f));
    }
    if (m.type == "X") {
        // A blank X value is null, or "" for null group Z.
        if (text.empty()) return m.nullGroup == "Z" ? Json("") : Json(nullptr);
        return Json(jsonUtf8(text));
    }
    // A number with its decimals; whole numbers are written without them.
    const double v = roundTo(val(text), std::max(0, m.dec));
    if (std::fabs(v) < 1e15 && roundTo(v, 2) == std::round(v)) return Json(static_cast<long long>(std::llround(v)));
    return Json(v);
}

JsonWriter::Json JsonWriter::children(const JsonTemplateRow& m, const JsonTable* table, const std::string& prefix,
                                      bool top, bool& omit) {
    const JsonTable* t = tableOf(m.table, table);
    // The children's prefix is the first five characters of the parent's prefix (the report)
    // followed by the member's section.
    std::string childPrefix = prefix.substr(0, 5) + m.section;
    const size_t keepRow = current_.count(t) ? current_[t] : 0;
    std::string key;
    // Only top-level members ask sectionOf_; a non-empty section name makes the member stand for
    // that section.
    const std::string section = top && sectionOf_ ? sectionOf_(m) : std::string();
    if (!section.empty()) {
        // A member standing for a section: its key comes from the section's first row.
        childPrefix = prefix.substr(0, 5) + pad5(section);
        // The section's first row is the first table row whose MREPORT+SREPORT equals the prefix;
        // a section with no rows leaves the member out.
        const std::vector<size_t> first = rowsOf(*t, "MREPORT+SREPORT", childPrefix, false, "");
        if (first.empty()) {
            omit = true;
            return {};
        }
        current_[t] = first.front();
        key = m.seekKeys.empty() ? std::string() : evalText(m.seekKeys, t);
    } else if (!m.seekKeys.empty()) {
        // The key is evaluated at the parent's current row and matched against the same expression
        // evaluated on each row of the child table.
        key = evalText(m.seekKeys, table);
    }
    const size_t keepSerial = serial_;
    const std::string open = upper(childPrefix) + "|" + upper(m.name);
    // open_ holds the prefix and name of every member being built. Meeting one again would recurse
    // without end, so it throws instead.
    if (std::find(open_.begin(), open_.end(), open) != open_.end())
        throw JsonTemplateError("the template member \"" + m.name + "\" of " + trim(childPrefix.substr(0, 5)) + " " +
                                trim(childPrefix.substr(5)) + " contains itself");
    open_.push_back(open);
    const std::vector<size_t> rows = rowsOf(*t, m.seekKeys, key, m.multi, m.repeat);
    Json list = objects(membersOf(childPrefix, m.name), rows, t, childPrefix, false);
    open_.pop_back();
    // The child table's row and the serial are put back, so later members of the parent read the
    // parent's row and JSONROW.
    current_[t] = keepRow;
    serial_ = keepSerial;
    // An array member returns the list as it is. Otherwise no rows give null, one row gives its
    // object, and more than one row is an error.
    if (m.array) return list;
    if (list.empty()) return Json(nullptr);
    if (list.size() > 1)
        throw JsonTemplateError("the template member \"" + m.name + "\" takes several rows and is not an array");
    return list[0];
}

JsonWriter::Json JsonWriter::member(const JsonTemplateRow& m, const JsonTable* table, const std::string& prefix,
                                    bool top, bool& omit) {
    if (nulled(m, table)) {
        // A nulled member is dropped for null group R and written as null for Y.
        if (m.nullGroup == "R") omit = true;
        return Json(nullptr);
    }
    if (m.parent) return children(m, table, prefix, top, omit);
    return fieldValue(m, table);
}

JsonWriter::Json JsonWriter::objects(const std::vector<const JsonTemplateRow*>& members,
                                     const std::vector<size_t>& rows, const JsonTable* table, const std::string& prefix,
                                     bool top) {
    Json list = Json::array();
    for (size_t i = 0; i < rows.size(); ++i) {
        Json obj = Json::object();
        for (const JsonTemplateRow* m : members) {
            // The row and serial are set again before each member, because a previous member may
            // have moved them; the serial is the 1-based row position that JSONROW reads.
            current_[table] = rows[i];
            serial_ = i + 1;
            bool omit = false;
            Json v = member(*m, table, prefix, top, omit);
            // An omitted member leaves no key in the object.
            if (!omit) obj[m->name] = std::move(v);
        }
        list.push_back(std::move(obj));
    }
    return list;
}

JsonWriter::Json JsonWriter::build(const std::string& group, const std::string& key, const std::string& prefix,
                                   bool multi, const std::string& keyExpr, const std::string& table,
                                   const std::string& repeat) {
    const JsonTable* t = tableOf(table, nullptr);
    const bool top = upper(group) == "START";
    std::vector<size_t> rows = rowsOf(*t, keyExpr, key, multi, repeat);
    // When the START group has no matching rows, it still makes one object on kBlankRow, so its
    // fields read blank.
    if (top && rows.empty()) rows.push_back(kBlankRow);
    const std::string open = upper(prefix) + "|" + upper(group);
    // The group is marked as being built for the whole of objects(), like the members in
    // children().
    open_.push_back(open);
    Json list = objects(membersOf(prefix, group), rows, t, prefix, top);
    open_.pop_back();
    return list;
}

JsonWriter::Json JsonWriter::document(const std::string& report, const std::string& table) {
    // The top group's prefix is the report followed by the section "MAIN "; the key expression is
    // the SEEKKEYS of the first START member that has one.
    const std::string prefix = pad5(report) + "MAIN ";
    const std::vector<const JsonTemplateRow*>& start = membersOf(prefix, "START");
    if (start.empty()) throw JsonTemplateError("the JSON template has no rows of " + trim(report) + " (group START)");
    std::string keyExpr;
    for (const JsonTemplateRow* r : start)
        if (!r->seekKeys.empty()) {
            keyExpr = r->seekKeys;
            break;
        }
    const JsonTable* t = tableOf(table, nullptr);
    // The key of the first row of the report.
    std::string key;
    const int mreport = t->field("MREPORT");
    // The key is taken from the first table row of this report, or from the first row when the
    // table has no MREPORT field; if no such row exists, the key stays "".
    for (size_t r = 0; r < t->size(); ++r)
        if (mreport < 0 || pad5(t->at(r, mreport)) == pad5(report)) {
            current_[t] = r;
            if (!keyExpr.empty()) key = evalText(keyExpr, t);
            break;
        }
    Json list = build("START", key, prefix, false, keyExpr, table);
    return list.empty() ? Json::object() : list[0];
}

std::vector<std::string> JsonWriter::sections() const {
    std::vector<std::string> out;
    if (!sectionOf_) return out;
    // The section names come from the parent members of START in MAIN, in template order, with
    // empty names left out.
    for (const JsonTemplateRow& r : rows_)
        if (r.group == "START" && r.section == "MAIN " && r.parent)
            if (std::string s = sectionOf_(r); !s.empty()) out.push_back(s);
    return out;
}

}  // namespace kx
