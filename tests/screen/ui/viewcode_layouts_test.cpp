// The whole table of view codes as the programs register it: every code that the data dictionary
// names for a master, that a caller of the browser names and that the layouts of the system list
// has a line layout and headings, and every field a layout reads is a field of the table it lists
// (made from the dictionary), so a layout naming a missing field fails here.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "system/system.h"
#include "tools/dorvu/dictionary.h"
#include "ui/viewcode.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

// The codes of the system's lists: one byte each.
const std::string kListed =
    "1BE248Ii^sK39efl\x40"
    "5G\xC9%V\xA4QX\xC2"
    "D6\xCE"
    "F\xC0\xBF(w!\xB1\xB0\xAF\xB2\xC4\xDC\xDD\xE6\xA0\xAA\xAB\xAD\xAE\xC1\xA5Jj"
    "CgH\x9DR\x96vdPNbn\x9A\x9F\x99\x9C\x9B\xD4\xD5Mckqxh"
    "L\xA6ZzY\xA7\xA9\xD3\x98\xB4\xB5\x9E\xB3\xA8Sp\xCC\xCDomTUt0Aa\xC8"
    "7u\xD2\xCA\xCB\xC3\xA1\xA2\xA3\xAC\xBA";

std::string shown(char c) {
    const auto b = uint8_t(c);
    if (b >= 0x20 && b < 0x7F) return std::string(1, c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// The first byte of a C++ string literal's text ("\xC2" is one byte).
char firstByte(const std::string& lit) {
    if (lit.size() >= 4 && lit[0] == '\\' && lit[1] == 'x') return char(std::stoi(lit.substr(2, 2), nullptr, 16));
    return lit.empty() ? '\0' : lit[0];
}

// The codes the browser's callers name: "<call>.fl = "...";" for every variable declared as a
// ViewCall in the sources of the programs.
std::set<char> callerCodes() {
    std::set<char> codes;
    const std::regex decl(R"(ViewCall\s+(\w+))");
    for (const auto& e : fs::recursive_directory_iterator(KX_SOURCE_DIR)) {
        const std::string path = e.path().string();
        if (e.path().extension() != ".cpp" || path.find("/tests/") != std::string::npos ||
            path.find("/build") != std::string::npos || path.find("/.") != std::string::npos)
            continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        std::set<std::string> names;
        for (std::sregex_iterator it(text.begin(), text.end(), decl), end; it != end; ++it) names.insert((*it)[1]);
        for (const std::string& n : names) {
            const std::regex assign("\\b" + n + R"(\.fl\s*=\s*"((?:\\x[0-9A-Fa-f]{2}|[^"\\])+)\")");
            for (std::sregex_iterator it(text.begin(), text.end(), assign), end; it != end; ++it)
                codes.insert(firstByte((*it)[1]));
        }
    }
    return codes;
}

// The codes the data files name: the browser code of the master a field points to (VIEWCODE of
// the dictionary).
std::set<char> dataCodes() {
    std::set<char> codes;
    for (const auto& e : fs::directory_iterator(fs::path(KX_SOURCE_DIR) / "data")) {
        if (e.path().extension() != ".csv") continue;
        const dorvu::Csv csv = dorvu::readCsv(e.path());
        if (csv.col("VIEWCODE") < 0) continue;
        for (const auto& r : csv.rows)
            if (const std::string& code = csv.at(r, "VIEWCODE"); !code.empty()) codes.insert(code[0]);
    }
    return codes;
}

class ViewCodeLayouts : public kxtest::UiTest {
protected:
    ViewCodeLayouts() {
        kx::registerSystemProcs();
        useDataFolder();
    }
};

TEST_F(ViewCodeLayouts, EveryCodeNamedHasALineLayoutAndHeadings) {
    std::set<char> named(kListed.begin(), kListed.end());
    const std::set<char> callers = callerCodes();
    EXPECT_TRUE(callers.count('V') && callers.count('\xCE') && callers.count('3')) << "the callers are read";
    for (char c : callers) named.insert(c);
    const std::set<char> data = dataCodes();
    EXPECT_TRUE(data.count('1') && data.count('2')) << "the dictionary names the codes of its masters";
    for (char c : data) named.insert(c);
    EXPECT_GT(named.size(), 100u);
    for (char c : named) {
        const kx::ViewCode* v = kx::findViewCode(std::string(1, c));
        if (!v) {
            ADD_FAILURE() << "code " << shown(c) << " is registered by no folder";
            continue;
        }
        EXPECT_TRUE(v->line || v->columns[0].field) << "code " << shown(c) << " has no line layout";
        EXPECT_TRUE(v->source) << "code " << shown(c) << " names no table";
        if (v->columns[0].field) {
            EXPECT_TRUE(v->heads[0].text) << "code " << shown(c) << " has no headings";
        }
    }
}

TEST_F(ViewCodeLayouts, EveryFieldALayoutReadsIsAFieldOfItsTable) {
    kx::declareRunState();
    std::map<std::string, int> opened;
    // The tables lines look names up in, open as the programs have them.
    for (const char* t : {"nara", "master", "product", "customer"}) {
        makeTable(t);
        addRow({});
        opened[t] = xb::currentArea();
    }
    for (char c : kListed) {
        const kx::ViewCode* v = kx::findViewCode(std::string(1, c));
        if (!v || !v->source) continue;
        const std::string table = v->source;
        if (!opened.count(table)) {
            makeTable(table);
            addRow({});
            opened[table] = xb::currentArea();
        }
        xb::dbSelectArea(opened[table]);
        xb::dbGoTop();
        kx::takeMissingViewFields();
        kx::ViewLine l;
        try {
            l = kx::HVIEW1(std::string(1, c));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "code " << shown(c) << ": " << e.what();
        }
        const std::vector<std::string> missing = kx::takeMissingViewFields();
        std::string names;
        for (const std::string& m : missing) names += m + " ";
        EXPECT_TRUE(missing.empty()) << "code " << shown(c) << " reads fields " << table << " lacks: " << names;
        EXPECT_LE(l.text.size(), 200u);
    }
}

// A layout naming a field its table lacks is caught.
TEST_F(ViewCodeLayouts, AMissingFieldIsCaught) {
    static const kx::ViewCode kBad[] = {
        {.codes = "\xFE", .source = "area", .columns = {{{0, "ANE"}, {40, "NOSUCH"}}}},
    };
    kx::registerViewCodes(kBad);
    makeTable("area");
    addRow({});
    kx::takeMissingViewFields();
    kx::HVIEW1("\xFE");
    EXPECT_EQ(kx::takeMissingViewFields(), (std::vector<std::string>{"NOSUCH"}));
}

}  // namespace
