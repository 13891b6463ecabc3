/*
 * Evaluates text line by line and prints each result. evalLoop skips blank and // lines, evaluates
 * the rest as stored text or, with script set, as compiled script, and writes either the value as
 * shownValue renders it or an ERROR line. evaluatorMain reads the arguments, maps drive C to the
 * current folder when stored text has no mapping, and passes a file or standard input to evalLoop.
 * The exit status is 0 at end of input, 1 at the first failure in script mode, the code a quit
 * request carries, or 2 for bad arguments or an unreadable file.
 */
#include "runtime/expr/eval_loop.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/expr_internal.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"

namespace xb {

namespace {

// Arrays nested deeper than this (an array holding itself has no end) show as {...}.
constexpr int kShownDepth = 8;

// Builds the printed form of a value by recursing into arrays, with depth counting how far down
// the nesting is. Strings come out without quotes, so an array holding "A" and .T. prints as {A,
// .T.}.
std::string shown(const Value& v, int depth) {
    switch (v.type()) {
    case Type::Nil:
        return "NIL";
    case Type::Char:
    case Type::Memo:
        return v.s();
    case Type::Num:
        return strValue(v);
    case Type::Date:
        return dtoc(v.j());
    case Type::Logic:
        return v.l() ? ".T." : ".F.";
    case Type::Array: {
        // The outer array has depth 0, so the ninth level of nesting is the first to print as
        // {...}.
        if (depth >= kShownDepth) return "{...}";
        std::string out = "{";
        const auto& items = v.a().items;
        // A separator goes before every item except the first.
        for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + shown(items[i], depth + 1);
        return out + "}";
    }
    case Type::Block:
        return "{||...}";
    }
    // Reached only for a type that no case above handles.
    return "";
}

}  // namespace

// Starts rendering at depth 0.
std::string shownValue(const Value& v) { return shown(v, 0); }

namespace {

// Blank lines and lines whose first non-blank characters are // hold nothing to run.
bool nothingToRun(const std::string& line) {
    size_t b = line.find_first_not_of(" \t");
    // A line of only spaces and tabs gives npos. Comparing two characters at the first non-blank
    // one accepts "  // note" but not a single trailing "/".
    return b == std::string::npos || line.compare(b, 2, "//") == 0;
}

}  // namespace

int evalLoop(std::istream& in, std::ostream& out, bool script) {
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return so that CRLF input gives the same lines as LF input.
        // Files are opened in binary mode, so the CR reaches this point.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (nothingToRun(line)) continue;
        try {
            // Script mode compiles the line and then evaluates it. The default mode goes through
            // evalText, the stored-text path.
            out << shownValue(script ? detail::compileScript(line).eval() : evalText(line)) << '\n';
        } catch (const RuntimeError& e) {
            // In the default mode the error is printed and the loop moves on to the next line.
            // Script mode flushes and ends with status 1.
            out << "ERROR " << e.error().genCode << ' ' << e.error().description << '\n';
            if (script) {
                out.flush();
                return 1;
            }
        } catch (const Break&) {
            out << "ERROR 0 BREAK\n";
            if (script) {
                out.flush();
                return 1;
            }
        } catch (const QuitRequest& q) {
            out.flush();
            return q.code;
        }
        // Flushing after every line keeps output in step with interactive input.
        out.flush();
    }
    return 0;
}

// Arguments are handled left to right. --help prints usage and returns 0 as soon as it is seen, so
// any argument after it goes unchecked, while an error before it returns 2 first.
int evaluatorMain(int argc, char** argv, const char* tool, const char* about, const char* extraOptions) {
    bool script = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::cout << "Usage: " << tool << " [--script] [FILE]\n"
                      << "       " << tool << " --help\n"
                      << about << "\n"
                      << "Reads lines from FILE, or from standard input when no FILE is given (or FILE is -),\n"
                         "and prints each line's value as the ? command shows it, or\n"
                         "\"ERROR <code> <description>\" for a line that fails. Lines whose first non-blank\n"
                         "characters are // are comments.\n"
                         "\n"
                         "Modes:\n"
                         "  (default)  every line is stored text, as a formula, filter or index key is: functions\n"
                         "             that create, write, pack or erase files or run programs are refused with\n"
                         "             \"Function not allowed in an expression\"; a failing line is reported and\n"
                         "             the session goes on.\n"
                         "  --script   the lines are the operator's own script: every function is callable as\n"
                         "             the program's code calls it (DBCREATE, DBCREATEINDEX, DBZAP, FERASE...);\n"
                         "             the first failing line ends the run with exit status 1. A line is one\n"
                         "             expression; a loop is AEVAL(ARRAY(n), {|x, i| ...}) or DBEVAL({|| ...}).\n"
                         "             Text run through & is still stored text.\n"
                      << extraOptions
                      << "\n"
                         "Tables: names are DOS paths; drive C: is the host folder in KX_DRIVE_C, other letters\n"
                         "likewise. Without KX_DRIVE_C the current folder is C:\\ in the default mode: the tree\n"
                         "formulas are tried in, under the rules of stored text (nothing outside it is reached);\n"
                         "with --script it is the host root. A name without a folder is taken in the current\n"
                         "folder. Open a table and read it (either mode):\n"
                         "  DBUSEAREA(.T., , \"C:\\KX\\DATA\\A1\\ACCOUNT\", \"ACC\", .T.)\n"
                         "  DBSETINDEX(\"C:\\KX\\DATA\\A1\\ACCOUNT1\")\n"
                         "  ACC->(DBSEEK(\"A001\")), ACC->NAME\n"
                         "Create, fill and index one (--script only):\n"
                         "  DBCREATE(\"T\", {{\"CODE\", \"C\", 8, 0}, {\"AMT\", \"N\", 12, 2}})\n"
                         "  DBUSEAREA(.T., , \"T\", \"T\", .F.)\n"
                         "  AEVAL(ARRAY(1000), {|x, i| DBAPPEND(), FIELDPUT(1, STR(i, 8)), FIELDPUT(2, i / 4)})\n"
                         "  DBCREATEINDEX(\"T1\", \"CODE\")\n";
            return 0;
        }
        if (std::strcmp(a, "--script") == 0) {
            script = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::cerr << tool << ": unknown option " << a << " (try --help)\n";
            return 2;
        } else if (file) {
            std::cerr << tool << ": one FILE only (try --help)\n";
            return 2;
        } else {
            file = a;
        }
    }
    // Stored text reaches only mapped drives: with none mapped, the current folder is the tree.
    if (const char* c = std::getenv("KX_DRIVE_C"); !script && (!c || !*c)) {
        // The error_code overload leaves drive C unmapped if the current folder cannot be read,
        // instead of throwing.
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        if (!ec) setDriveMapping('C', here);
    }
    if (!file || std::strcmp(file, "-") == 0) return evalLoop(std::cin, std::cout, script);
    // Binary mode keeps carriage returns, which evalLoop strips itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << tool << ": cannot read " << file << '\n';
        return 2;
    }
    return evalLoop(in, std::cout, script);
}

}  // namespace xb
