// Bill printing on the demo firm: the issue's two bills saved by the bill-saving routine and
// printed through the demo's format "001A" and the Default system format, compared with print
// files written by hand; the bill variables, the feature switches, page breaks, copies and the
// print counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "pdf_tools.h"
#include "print/billprint.h"
#include "print/billrows.h"
#include "print/einvoice_irn.h"
#include "print/fixedbill.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/pdf.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "support/nodes.h"
#include "tools/dorvu/billforms.h"
#include "tools/dorvu/returnsdata.h"

namespace {

using xb::Value;

using Line = dorvu::BillLine;

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes without the page-length code (ESC "C" and its byte) and, with all, without the other
// printer codes (ESC and a letter, form feed, condensed on and off).
std::string withoutPrinterCodes(const std::string& bytes, bool all) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b' && i + 1 < bytes.size()) {
            const char next = bytes[i + 1];
            if (next == 'C') {
                i += 2;
                continue;
            }
            if (all && next >= '@' && next <= 'Z') {
                ++i;
                continue;
            }
        }
        if (all && (c == '\x0c' || c == '\x0f' || c == '\x12')) continue;
        out += c;
    }
    return out;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The print file's lines with the printer's control strings taken out and trailing blanks cut.
std::vector<std::string> stripped(const std::string& bytes) {
    std::vector<std::string> out = kxtest::printedLines(withoutPrinterCodes(bytes, true));
    while (!out.empty() && out.front().empty()) out.erase(out.begin());
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

class BillPrint : public kxtest::DemoFirm {
protected:
    std::string first, second;  // the keys of the two bills
    int year = 0;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        int m = 0, d = 0;
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
        first = save("S0001", day(5), {{"00001", 1, 42000, "G0002"}, {"00004", 3, 449.75, "G0002"}});
        second = save("S0002", day(10), {{"00002", 2, 9800, "G0001"}});
        // The format tables are the test's to write: printing opens them itself.
        for (const char* t : {"crforms", "chforms", "cvforms"})
            if (xb::dbSelectArea(std::string_view(t))) xb::dbCloseArea();
        kx::declareBillPrintRunState();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("0"));
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        ::setenv("KX_DRIVE_C", root.c_str(), 1);  // for the outside programs
    }
    void TearDown() override {
        xb::closePrinterFiles();
        xb::setConsole(true);
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        DemoFirm::TearDown();
    }
    std::string day(int n) const { return xb::dateToDtos(xb::dateEncode(year, 4, n)); }

    // A printed line with its runs of blanks made one.
    static std::string squeeze(const std::string& l) {
        std::string out;
        for (const char c : xb::alltrim(l))
            if (c != ' ' || out.empty() || out.back() != ' ') out += c;
        return out;
    }
    // Gives an account of master another name.
    void renameAccount(const std::string& code, const std::string& name) {
        if (!xb::dbSelectArea("master")) open("master");
        if (xb::ordCount() == 0) xb::dbSetIndex(firm + "\\mce");
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        kx::RECLOCK();
        xb::fieldPut("MNE", Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // What a built-in layout prints of the first bill on an output of its own.
    std::string builtInOfFirst(const std::function<bool()>& layout) {
        const std::filesystem::path out = root / "out.prn";
        std::filesystem::remove(out);
        kx::rs::SBBN.set(Value::str(first));
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str("C:\\out.prn"));
        kx::OPRINT("0");
        EXPECT_TRUE(layout());
        kx::OPRINT("1");
        return readFile(out);
    }

    // Saves a new bill through the bill-saving routine; its key.
    static std::string save(const std::string& party, const std::string& date, const std::vector<Line>& lines,
                            const std::string& doctype = "0", const std::string& series = "A") {
        const std::string key = dorvu::saveSaleBill(party, date, lines, doctype, series);
        EXPECT_FALSE(key.empty());
        return key;
    }

    // Prints the bill through the format key into a print file; the file's bytes.
    std::string print(const std::string& key, const std::string& format, bool printing = false) {
        const std::filesystem::path out = root / "out.prn";
        std::filesystem::remove(out);
        kx::rs::O_PRG.set(Value::str(format.compare(0, 3, "009") == 0 ? "2" : "1"));  // a purchase's formats
        kx::rs::SBBN.set(Value::str(key));
        kx::bps::YONC.set(Value::str("R"));
        kx::bps::QPORT0.set(Value::str(format));
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str("C:\\out.prn"));
        EXPECT_TRUE(kx::USPRG(printing));
        return readFile(out);
    }
    // A format of the test: its crforms row and its lines, section by section ("H" header, "L"
    // detail, "D" sub detail, "B" footer, "P" page break); fbr the page-break position in inches;
    // code "001" a sale's format, "009" a purchase's.
    struct FLine {
        char section;
        std::string nd1, fvx2 = "", kvalue = "", uvar = "";
        int nr = 1;  // 0: the line goes on with the one before
    };
    void format(const std::string& letter, const std::vector<FLine>& lines, double fbr = 12,
                const std::string& code = "001") {
        open("crforms", "tcr");
        xb::dbAppend();
        xb::fieldPut("FCO", Value::str(code));
        xb::fieldPut("FNO", Value::str(letter));
        xb::fieldPut("FNA", Value::str("TEST " + letter));
        xb::fieldPut("ACT", Value::str("N"));
        xb::fieldPut("PTR", Value::str("0"));
        xb::fieldPut("FWD", Value::num(8, 2));
        xb::fieldPut("FLN", Value::num(12, 2));
        xb::fieldPut("FBR", Value::num(fbr, 2));
        xb::fieldPut("FIX", Value::str("1"));
        for (const auto& [f, v] : {std::pair{"FHD1", "H"}, {"FHD2", "B"}, {"FHD3", "L"}, {"FHD4", "D"}, {"FHD5", "P"}})
            xb::fieldPut(f, Value::str(v));
        xb::dbCommit();
        xb::dbCloseArea();
        open("chforms", "tch");
        int seq = 0;
        for (const FLine& l : lines) {
            xb::dbAppend();
            xb::fieldPut("NN", Value::str(code + letter + l.section));
            xb::fieldPut("SEQ", Value::num(seq += 5));
            xb::fieldPut("NR", Value::num(l.nr));
            xb::fieldPut("ND1", Value::str(l.nd1));
            xb::fieldPut("FVX2", Value::str(l.fvx2));
            xb::fieldPut("KVALUE", Value::str(l.kvalue));
            xb::fieldPut("UVAR", Value::str(l.uvar));
        }
        xb::dbCommit();
        xb::dbCloseArea();
    }
    // The printed lines of the bill through a test format (codes stripped, blank lines dropped).
    std::vector<std::string> printed(const std::string& key, const std::string& letter, bool printing = false,
                                     const std::string& code = "001") {
        std::vector<std::string> out;
        for (const std::string& l : stripped(print(key, code + letter, printing)))
            if (!l.empty()) out.push_back(xb::alltrim(l));
        return out;
    }
    // A purchase bill written into pbtemp and pbills as its saving leaves it: header fields, lines.
    void purchaseBill(const std::vector<std::pair<const char*, Value>>& head,
                      const std::vector<std::vector<std::pair<const char*, Value>>>& lines) {
        if (!xb::dbSelectArea(std::string_view("pbtemp"))) open("pbtemp");
        xb::dbAppend();
        for (const auto& [f, v] : head) xb::fieldPut(f, v);
        xb::dbCommit();
        if (!xb::dbSelectArea(std::string_view("pbills"))) open("pbills");
        for (const auto& line : lines) {
            xb::dbAppend();
            for (const auto& [f, v] : line) xb::fieldPut(f, v);
        }
        xb::dbCommit();
    }

    static std::string var(const char* name) {
        const Value* v = xb::findMemvar(name);
        return v && v->isStr() ? v->s() : std::string("<none>");
    }
    std::string pflag(const std::string& key) {
        xb::dbSelectArea("btemp");
        if (xb::ordCount() == 0) xb::dbSetIndex(firm + "\\bbn1");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0) ? xb::fieldGet("PFLAG").s() : "<none>";
    }
};

TEST_F(BillPrint, TheTwoBillsPrintAsWrittenByHand) {
    for (const auto& [key, format, file] :
         {std::tuple{first, "001A", "bill_ganesh_001A.txt"}, std::tuple{second, "001A", "bill_kaveri_001A.txt"},
          std::tuple{first, "0018", "bill_ganesh_default.txt"}}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> got = stripped(print(key, format));
        // The bills are dated in the demo year: "YYYY" in the written file stands for it.
        const std::string written = readFile(std::filesystem::path(KX_SOURCE_DIR) / "tests/unit/print/expected" / file);
        const std::vector<std::string> want = stripped(replacedAll(written, "YYYY", std::to_string(year)));
        std::string joined;
        for (const std::string& l : got) joined += l + "\n";
        EXPECT_EQ(got, want) << joined;
    }
}

// The bill variables over the two bills, a credit note, a purchase bill and a firm not on GST.
TEST_F(BillPrint, BillVariables) {
    // A credit note is made in the return series, which takes the two back (quantity -2).
    dorvu::addReturnSeries();
    const std::string note = save("S0001", day(12), {{"00004", 2, 450, "G0002"}}, "1", "R");
    format("V", {{'H', "H007+'|'+H008+'|'+H009+'|'+H010+'|'+H017+'|'+HG02+'|'+HG03+'|'+HG08"},
                 {'L', "C001+'|'+C011+'|'+C013+'|'+C014+'|'+C018+'|'+C021"},
                 {'D', "D005+'|'+D007+'|'+D006", "D0000"},
                 {'B', "B004+'|'+BG01+'|'+BG02+'|'+BG03+'|'+BG04+'|'+BG06"},
                 {'B', "BG61+'|'+BG62+'|'+BG63+'|'+BG64"}});
    const std::string y = std::to_string(year);
    struct Case {
        std::string key;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {first,
         {"27AAAPD1234D1ZK|A-1|5-Apr-" + y + "|Credit Bill|27AABCS1429B1ZU|27AABCS1429B1ZU|Intra-State|GST Invoice",
          "1  |     1.000|  42000.00|  42000.00| 18.00|  42000.00",
          "2  |     3.000|    449.75|    449.75| 18.00|   1349.25", "CGST 9%| @ 9.00%    |   3901.43",
          "SGST 9%| @ 9.00%    |   3901.43", "Round Off|            |     -0.11",
          "51152.00|  43349.25|   3901.43|   3901.43|      0.00|   7802.86",
          "84713010   84716060|42000.00    1349.25|7560.00     242.86|0.00       0.00"}},
        {second,
         {"27AAAPD1234D1ZK|A-2|10-Apr-" + y + "|Credit Bill|29AAFCK5017M1Z7|29AAFCK5017M1Z7|Inter-State|GST Invoice",
          "1  |     2.000|   9800.00|   9800.00| 18.00|  19600.00", "IGST 18%| @ 18.00%   |   3528.00",
          "Round Off|            |      0.00", "23128.00|  19600.00|      0.00|      0.00|   3528.00|   3528.00",
          "85285200|19600.00|0.00|3528.00"}},
        {note,
         {"27AAAPD1234D1ZK|R-1|12-Apr-" + y + "|Credit Bill|27AABCS1429B1ZU|27AABCS1429B1ZU|Intra-State|Credit Note",
          "1  |    -2.000|    450.00|    450.00| 18.00|   -900.00", "CGST 9%| @ 9.00%    |    -81.00",
          "SGST 9%| @ 9.00%    |    -81.00", "Round Off|            |      0.00",
          "-1062.00|   -900.00|    -81.00|    -81.00|      0.00|   -162.00", "84716060|-900.00|-162.00|0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(printed(c.key, "V"), c.lines);
    }
    // The effective rate takes the line charges in; rates of more than two decimals show four.
    xb::dbSelectArea("bills");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(first + "002"), 0));
    kx::RECLOCK();
    xb::fieldPut("BPE", Value::num(449.7512, 6));
    xb::fieldPut("BAX", Value::num(3, 2));
    xb::dbCommit();
    kx::UN_LOCK();
    EXPECT_EQ(printed(first, "V")[2], "2  |     3.000|    450.75|  449.7512| 18.00|   1349.25");
    // A firm not on GST prints a VAT invoice; the run state's GST switch is restored.
    kx::rs::F_GSTSYS.set(Value::str("0"));
    printed(second, "V");
    EXPECT_EQ(var("HG08"), "VAT Invoice");
    EXPECT_EQ(kx::rs::F_GSTSYS.text(), "0");
}

// A negative purchase bill ("009" variables from pbtemp and pbills) is a debit note.
TEST_F(BillPrint, ANegativePurchaseIsADebitNote) {
    purchaseBill({{"BBN", Value::str("z000001")},
                  {"VTYPE", Value::str("A")},
                  {"BDE", Value::str("20260405")},
                  {"BSC", Value::str("C0001")},
                  {"DOCTYPE", Value::str("1")},
                  {"VNO", Value::num(7)},
                  {"BTOT", Value::num(-590, 2)}},
                 {{{"BBN", Value::str("z000001")},
                   {"ENT", Value::str("001")},
                   {"BIC", Value::str("00004")},
                   {"BGC", Value::str("G0004")},
                   {"BQY", Value::num(-2, 3)},
                   {"BPE", Value::num(250, 2)},
                   {"BAT", Value::num(-500, 2)}}});
    format("A", {{'H', "H008+'|'+H011+'|'+HG08"}}, 12, "009");
    EXPECT_EQ(printed("z000001", "A", false, "009"), std::vector<std::string>{"A-7|DECCAN SUPPLIERS|Debit Note"});
}

// A purchase prints its transport details from its own fields and its GST by the groups of the
// lines' tax heads (its lines hold no tax by kind).
TEST_F(BillPrint, APurchasePrintsItsTransportAndItsGstByHead) {
    purchaseBill({{"BBN", Value::str("z000002")},
                  {"VTYPE", Value::str("A")},
                  {"BDE", Value::str(day(6))},
                  {"BSC", Value::str("C0001")},
                  {"VNO", Value::num(8)},
                  {"BTOT", Value::num(1770, 2)},
                  {"Q3", Value::str("GR-77")},
                  {"Q4", Value::str(day(6))},
                  {"Q7", Value::str("5 BOXES")},
                  {"Q8", Value::str(day(20))}},
                 {{{"BBN", Value::str("z000002")},
                   {"ENT", Value::str("001")},
                   {"BIC", Value::str("00004")},
                   {"BGC", Value::str("G0004")},
                   {"BQY", Value::num(2, 3)},
                   {"BPE", Value::num(250, 2)},
                   {"BAT", Value::num(500, 2)},
                   {"BTC", Value::str("T0002")},
                   {"BAX", Value::num(45, 2)},
                   {"BTC1", Value::str("T0003")},
                   {"BAX1", Value::num(45, 2)}},
                  {{"BBN", Value::str("z000002")},
                   {"ENT", Value::str("002")},
                   {"BIC", Value::str("00002")},
                   {"BGC", Value::str("G0003")},
                   {"BQY", Value::num(1, 3)},
                   {"BPE", Value::num(1000, 2)},
                   {"BAT", Value::num(1000, 2)},
                   {"BTC", Value::str("T0001")},
                   {"BAX", Value::num(180, 2)}}});
    format("G",
           {{'H', "H008+'|'+H032+'|'+H033+'|'+H034+'|'+H035+'|'+H036"},
            {'L', "C001+'|'+CG04+'|'+CG05+'|'+CG06+'|'+CG07"},
            {'B', "BG02+'|'+BG03+'|'+BG04+'|'+BG06"}},
           12, "009");
    const std::string y = std::to_string(year);
    EXPECT_EQ(printed("z000002", "G", false, "009"),
              (std::vector<std::string>{
                  "A-8|GR-77|6-Apr-" + y + "|5 BOXES||20-Apr-" + y, "1  |          |     45.00|     45.00|",
                  "2  |    180.00|          |          |", "45.00|     45.00|    180.00|    270.00"}));
}

// Walk-in parties print the typed name; amounts above 9,999,999 take 12 places; a missing party
// row prints blanks without an error.
TEST_F(BillPrint, WalkInNamesBigAmountsAndAMissingParty) {
    const std::string big = save("S0001", day(15), {{"00001", 300, 42000, "G0002"}});
    format("W", {{'H', "'<'+H011+'|'+H013+'|'+H017+'>'"}, {'L', "'<'+C021+'>'"}, {'B', "'<'+B004+'>'"}});
    EXPECT_EQ(printed(big, "W"), (std::vector<std::string>{"<SHREE GANESH STORES|14 RANADE ROAD|27AABCS1429B1ZU>",
                                                           "< 12600000.00>", "< 14868000.00>"}));
    open("master", "wm");
    xb::dbAppend();
    xb::fieldPut("MCE", Value::str("S0009"));
    xb::fieldPut("MNE", Value::str("*CAS"));
    xb::dbCommit();
    xb::dbCloseArea();
    for (const std::string& party : {std::string("S0009"), std::string("S0404")}) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(second), 0));
        kx::RECLOCK();
        xb::fieldPut("BSC", Value::str(party));
        xb::fieldPut("CNAME", Value::str("RAMESH KUMAR"));
        xb::dbCommit();
        kx::UN_LOCK();
        EXPECT_EQ(printed(second, "W")[0],
                  party == "S0009" ? "<RAMESH KUMAR||               >" : "<||               >");
    }
}

// The feature switches a format turns on by naming their variables.
TEST_F(BillPrint, FeatureSwitches) {
    const std::string mice = save("S0001", day(20),
                                  {{"00004", 2, 450, "G0002"},
                                   {"00004", 3, 450, "G0002"},
                                   {"00001", 1, 42000, "G0002"},
                                   {"00004", 4, 450, "G0002"}});
    struct Case {
        std::string name, letter;
        std::vector<FLine> lines;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"no switch: one detail line a bill line",
         "N",
         {{'L', "C002+C011+C021"}},
         {"OPTICAL MOUSE              2.000    900.00", "OPTICAL MOUSE              3.000   1350.00",
          "LAPTOP 14 INCH             1.000  42000.00", "OPTICAL MOUSE              4.000   1800.00"}},
        {"C114: consecutive lines of an item and rate as one",
         "S",
         {{'L', "C002+C011+C021+C114"}},
         {"OPTICAL MOUSE              5.000   2250.00", "LAPTOP 14 INCH             1.000  42000.00",
          "OPTICAL MOUSE              4.000   1800.00"}},
        {"C172: merged by item, rate and bag size",
         "M",
         {{'L', "C002+C011+C021+C172"}},
         {"OPTICAL MOUSE              9.000   4050.00", "LAPTOP 14 INCH             1.000  42000.00"}},
        {"C106 on the last line only", "Y", {{'L', "C001+C106"}}, {"1  N", "2  N", "3  N", "4  Y"}},
        {"D021, D022, D031 change the tax texts",
         "T",
         {{'D', "D005+D007+D021+D022+D031", "D0000"}},
         {"CGST", "SGST", "R/O"}},
        {"D021 alone: the short name",
         "U",
         {{'D', "D005+D007+D021", "D0000"}},
         {"CGST @ 9.00%", "SGST @ 9.00%", "R/O"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        format(c.letter, c.lines);
        EXPECT_EQ(printed(mice, c.letter), c.want);
    }
}

}  // namespace

namespace {

// The bill of n lines of one mouse each at 100.00 + line number.
std::vector<Line> manyLines(int n) {
    std::vector<Line> lines;
    for (int i = 1; i <= n; ++i) lines.push_back({"00004", 1, 100.0 + i, "G0002"});
    return lines;
}

// The pages of a print file (split at form feeds), each its non-blank lines trimmed.
std::vector<std::vector<std::string>> pages(const std::string& bytes) {
    std::vector<std::vector<std::string>> out(1);
    std::string line;
    auto flush = [&] {
        const std::string t = xb::alltrim(line);
        if (!t.empty()) out.back().push_back(t);
        line.clear();
    };
    for (char c : withoutPrinterCodes(bytes, false)) {
        if (c == '\f') {
            flush();
            out.emplace_back();
        } else if (c == '\n') {
            flush();
        } else if (c != '\r') {
            line += c;
        }
    }
    flush();
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

}  // namespace

// A bill longer than a page: every page ends with the page-break lines showing the running
// total of the amounts printed so far and the next starts with the header; H095 is "Y" on a
// page's first line only; the page number prints whole from page 10 on; MFBR 72 never breaks.
TEST_F(BillPrint, PageBreaks) {
    const std::string forty = save("S0001", day(21), manyLines(40));
    format("G", {{'H', "'PAGE '+H047"}, {'L', "'L|'+H095+'|'+C021"}, {'P', "'CF|'+E001"}, {'B', "'TOTAL|'+B008"}},
           2.67);  // 16 lines: room for the header and 15 bill lines
    const auto got = pages(print(forty, "001G"));
    ASSERT_EQ(got.size(), 3u);
    double running = 0;
    int line = 0;
    for (size_t p = 0; p < got.size(); ++p) {
        SCOPED_TRACE(p);
        const std::vector<std::string>& page = got[p];
        EXPECT_EQ(page.front(), "PAGE " + std::to_string(p + 1));
        const size_t details = p + 1 < got.size() ? page.size() - 2 : page.size() - 2;
        EXPECT_EQ(details, p + 1 < got.size() ? 15u : 10u);
        for (size_t i = 1; i <= details; ++i) {
            running += 100.0 + ++line;
            EXPECT_EQ(page[i], "L|" + std::string(i == 1 ? "Y" : "N") + "|" + xb::strNum(100.0 + line, 10, 2));
        }
        if (p + 1 < got.size())
            EXPECT_EQ(page.back(), "CF|" + xb::strNum(running, 10, 2));
        else
            EXPECT_EQ(page.back(), "TOTAL|" + xb::strNum(running, 10, 2));
    }
    // 150 lines: page 10 prints "10".
    const std::string long150 = save("S0001", day(22), manyLines(150));
    const auto many = pages(print(long150, "001G"));
    ASSERT_GE(many.size(), 10u);
    EXPECT_EQ(many[9].front(), "PAGE 10");
    // A page-break position of 72 lines or more never breaks.
    format("K", {{'H', "'PAGE '+H047"}, {'L', "'L|'+H095+'|'+C021"}, {'P', "'CF|'+E001"}}, 12);
    EXPECT_EQ(pages(print(forty, "001K")).size(), 1u);
}

// Copies print header, lines and footer each time; the counter advances one letter a copy
// printed to the printer, and not for a view; in the counter edition the header takes the time
// and a KOT bill becomes a bill.
TEST_F(BillPrint, CopiesAndThePrintCounter) {
    format("C", {{'H', "'HEAD '+H008"}, {'L', "'LINE '+C001"}, {'B', "'FOOT '+B004"}});
    kx::bps::PH401.set(Value::num(2));
    const std::vector<std::string> once = {"HEAD A-2", "LINE 1", "FOOT   23128.00"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(printed(second, "C", true), twice);
    EXPECT_EQ(pflag(second), "B");
    kx::bps::PH401.set(Value::num(1));
    EXPECT_EQ(printed(first, "C", false).size(), 4u);
    EXPECT_EQ(pflag(first), " ");  // a view is not a print
    xb::dbSelectArea("btemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(first), 0));
    kx::RECLOCK();
    xb::fieldPut("BCS", Value::str("2"));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::rs::MVL0.set(Value::str("A"));
    printed(first, "C", true);
    xb::dbSelectArea("btemp");
    ASSERT_TRUE(xb::dbSeek(Value::str(first), 0));
    EXPECT_EQ(xb::fieldGet("PFLAG").s(), "A");
    EXPECT_EQ(xb::fieldGet("BCS").s(), "1");
    {
        const std::string t = xb::fieldGet("TIME2").s();
        EXPECT_TRUE(t.size() == 5 && t[0] >= '0' && t[0] <= '2' && std::isdigit(static_cast<unsigned char>(t[1])) &&
                    t[2] == ':' && t[3] >= '0' && t[3] <= '5' && std::isdigit(static_cast<unsigned char>(t[4])))
            << t;
    }
}

// Lots of a line joined with "+" up to the count in H232's description; one extra detail line a
// special detail; B158 stops the padding before the footer.
TEST_F(BillPrint, LotsSpecialDetailsAndFooterPadding) {
    std::string lots;
    for (int i = 1; i <= 20; ++i) lots += (i > 1 ? "," : "") + std::string("L") + std::to_string(i);
    kx::writeNarration("q" + first, "001", lots);
    format("O", {{'H', "H232"}, {'L', "C095+'|'+C351"}});
    EXPECT_EQ(printed(first, "O"),
              (std::vector<std::string>{"L1+L2+L3+L4+L5+L6+L7+L8+L9+L10+L11+L12+L13+L14+L15+L16|20", "|"}));

    xb::dbSelectArea("bills");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(first + "001"), 0));
    kx::RECLOCK();
    xb::fieldPut("BBH1", Value::str("SR 1001|BLACK~SR 1002|GREY"));
    xb::dbCommit();
    kx::UN_LOCK();
    format("X", {{'L', "C002+'|'+C342+'|'+C343"}});
    EXPECT_EQ(printed(first, "X"), (std::vector<std::string>{"LAPTOP 14 INCH        ||", "|SR 1001|BLACK",
                                                             "|SR 1002|GREY", "OPTICAL MOUSE         ||"}));

    // The footer of a fixed page starts at the page-break row unless the format names B158.
    format("F", {{'H', "'H'"}, {'B', "'FOOT'"}}, 6);
    format("E", {{'H', "'H'"}, {'B', "'FOOT'+B158"}}, 6);
    const auto row = [&](const std::string& letter) {
        const std::string bytes = print(first, "001" + letter);
        const std::vector<std::string> all = stripped(bytes);
        return std::find(all.begin(), all.end(), "FOOT") - all.begin();
    };
    EXPECT_EQ(row("F"), 35);
    EXPECT_EQ(row("E"), 1);
}

// The QR image: none without H291; with it one call of vintrel with the bill's QR text, the
// image file and the size of the line that names it; the image reads back as the text; an IRN
// typed with quotes and semicolons passes unchanged as one argument; a missing vintrel is a
// message and the bill still prints.
TEST_F(BillPrint, QrImage) {
    const std::filesystem::path log = root / "standin.log";
    format("N", {{'H', "'NO QR '+H008"}});
    printed(first, "N");
    EXPECT_FALSE(std::filesystem::exists(log));

    const std::string irn = "AB\"12;rm -rf x;'$(id)'";
    kx::writeNarration("p" + first, "000", irn + "|2026-04-05 10:00:00|X|Y");
    format("Q", {{'H', "H291", "", "120", "90"}, {'H', "H289+'|'+H290"}});
    EXPECT_EQ(printed(first, "Q")[1], irn + "|2026-04-05 10:00:00");
    const std::string image = kx::folders::ydi() + "\\BillPng.PNG";
    const std::string text = "SupplGSTIN:27AAAPD1234D1ZK CustGSTIN:27AABCS1429B1ZU InvNo:A-1 InvDt:5-Apr-" +
                             std::to_string(year) + " InvAmt:51152.00 ItemLines:2 MainHSN:84713010 IRN:" + irn;
    EXPECT_EQ(readFile(log), "vintrel\t" + text + "|" + image + "|120|90\n");
    const std::filesystem::path png = xb::hostPath(image);
    ASSERT_TRUE(std::filesystem::exists(png));
    const std::string cmd = "zbarimg -q --raw '" + png.string() + "' 2>/dev/null";
    std::string decoded;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) decoded.append(buf, n);
        ::pclose(p);
    }
    while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
    EXPECT_EQ(decoded, text);
    // The PDF of the print file shows the image where the print line names it.
    const std::filesystem::path pdf = root / "qr.pdf";
    ASSERT_TRUE(kx::renderPrintFileToPdf(root / "out.prn", pdf).ok);
    const std::string list = printtest::run("pdfimages -list " + printtest::sq(pdf.string()));
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;  // two heading lines and the image
    EXPECT_EQ(printtest::run("pdftotext " + printtest::sq(pdf.string()) + " -").find("BillPng"), std::string::npos);

    std::filesystem::remove(xb::hostPath(kx::folders::czdi() + "\\vintrel.exe"));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/usr/bin:/bin", 1);
    const std::vector<std::string> got = printed(first, "Q");
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(got, (std::vector<std::string>{irn + "|2026-04-05 10:00:00"}));
}

// A bill with the portal's signed QR code prints that code in its QR image (kept over several
// narration keys when it is long).
TEST_F(BillPrint, SignedQrCode) {
    std::string signedCode =
        "eyJhbGciOiJSUzI1NiIsImtpZCI6IkVEQzU3REUxMzU4QjMwMEJBOUY3OTM0MEE2Njk2ODMxRjNDODUwNDciLCJ0eXAiOiJKV1QifQ.";
    while (signedCode.size() < 700) signedCode += "eyJkYXRhIjoie1wiU2VsbGVyR3N0aW5cIjpcIjI3QUFBUEQxMjM0RDFaS1wifSJ9";
    kx::storeSignedQr(first, signedCode);
    ASSERT_EQ(kx::signedQr(first), signedCode);
    format("Q", {{'H', "H291", "", "200", "200"}});
    printed(first, "Q");
    const std::string image = kx::folders::ydi() + "\\BillPng.PNG";
    EXPECT_EQ(readFile(root / "standin.log"), "vintrel\t" + signedCode + "|" + image + "|200|200\n");
    const std::string cmd = "zbarimg -q --raw '" + xb::hostPath(image).string() + "' 2>/dev/null";
    std::string decoded;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) decoded.append(buf, n);
        ::pclose(p);
    }
    while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
    EXPECT_EQ(decoded, signedCode);
}

// A format naming a variable nobody defines is told once; its other lines print.
TEST_F(BillPrint, AnUnknownVariableIsToldOnce) {
    format("B", {{'H', "'A '+H008"}, {'H', "'B '+H999"}, {'L', "'C '+C001+H999"}});
    EXPECT_EQ(printed(first, "B"), (std::vector<std::string>{"A A-1", "B", "C 1", "C 2"}));
}

// Two nodes printing the same bill at once: every print advances the counter under the
// header's record lock, none is lost.
TEST_F(BillPrint, TwoNodesPrintingOneBillAtOnceBothCount) {
    constexpr int kNodes = 2, kEach = 10;
    format("C", {{'H', "'HEAD '+H008"}, {'L', "'LINE '+C001"}, {'B', "'FOOT '+B004"}});
    xb::dbCloseAll();
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) {
        const std::filesystem::path host = xb::hostPath(workOf(n), true);
        std::filesystem::create_directories(host);
        for (const char* t : {"trans2.dbf", "tbpaid.dbf", "cvftemp.dbf"})
            std::filesystem::copy_file(std::filesystem::path(xb::hostPath(firm, true)) / t, host / t,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    kxtest::runNodes(
        kNodes,
        [&](int n) {
            kx::rs::YDI.set(Value::str(workOf(n)));
            std::string why;
            ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                kx::rs::O_PRG.set(Value::str("1"));
                kx::rs::SBBN.set(Value::str(second));
                kx::bps::YONC.set(Value::str("R"));
                kx::bps::QPORT0.set(Value::str("001C"));
                kx::rs::SCN1.set(Value::logic(true));
                kx::rs::MFNAME.set(Value::str("C:\\out" + std::to_string(n) + ".prn"));
                EXPECT_TRUE(kx::USPRG(true));
            }
        });
    std::string why;
    ASSERT_TRUE(kx::openSaleTables(&why)) << why;
    EXPECT_EQ(pflag(second), std::string(1, char('A' + kNodes * kEach - 1)));
}

// The setup tool adds the bill variables and formats a firm lacks and leaves the firm's own
// rows as they are.
TEST_F(BillPrint, TheSetupToolAddsOnlyWhatIsMissing) {
    const std::filesystem::path dir = xb::hostPath(firm);
    EXPECT_EQ(dorvu::installBillFormats(dir, true), 0);
    open("cvforms", "cv");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string name = xb::alltrim(xb::fieldGet("FVN").s());
        if (xb::fieldGet("FNO").s() != "0011H" || (name != "H001" && name != "H002")) continue;
        ASSERT_TRUE(xb::dbRLock());
        if (name == "H001")
            xb::fieldPut("FVX1", Value::str("OUR NAME"));
        else
            xb::dbDelete();
        xb::dbUnlock();
    }
    xb::dbCommit();
    xb::dbCloseArea();
    EXPECT_EQ(dorvu::installBillFormats(dir, true), 1);
    open("cvforms", "cv");
    xb::dbSetOrder(0);  // the rows as stored: the caller rebuilds the indexes
    std::map<std::string, std::string> seen;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("FNO").s() == "0011H")
            seen[xb::alltrim(xb::fieldGet("FVN").s())] = xb::rtrim(xb::fieldGet("FVX1").s());
    xb::dbCloseArea();
    EXPECT_EQ(seen["H001"], "OUR NAME");
    EXPECT_EQ(seen["H002"], "Firm name line 2");
}

namespace {

// The table each field source of the variable table reads (the fields are named as in a sale bill;
// a purchase's tables lack some of them, which print blank there).
const std::map<char, std::string> kSourceTables = {
    {'h', "btemp"}, {'l', "bills"}, {'p', "customer"}, {'m', "master"}, {'i', "product"},
};

}  // namespace

// The installation table of the bill variables and the bill printer agree: every field a
// variable is read from exists in its table, and every variable the printer fills while it
// prints the two bills through the feature switches is one of the table's.
TEST_F(BillPrint, TheVariableTableAndThePrinterAgree) {
    const std::vector<kx::BillVar>& vars = kx::billVariables();
    std::set<std::string> names;
    for (const kx::BillVar& v : vars) names.insert(v.name);
    EXPECT_GT(names.size(), 700u);
    for (const kx::BillVar& v : vars) {
        const size_t colon = v.source.find(':');
        if (colon == std::string::npos || !v.blankGroup().empty()) continue;
        for (const bool sale : {true, false}) {
            // A purchase's own source is checked where one is given.
            const std::string src = v.sourceFor(sale);
            if (!sale && src == v.source) continue;
            const size_t at = src.find(':');
            ASSERT_TRUE(at != std::string::npos && kSourceTables.count(src[0])) << v.name << " " << v.source;
            std::string table = kSourceTables.at(src[0]);
            if (!sale) table = table == "btemp" ? "pbtemp" : table == "bills" ? "pbills" : table;
            open(table, "src_" + table);
            EXPECT_GT(xb::fieldPos(src.substr(at + 1)), 0) << v.name << " reads " << src << " of " << table;
            xb::dbCloseArea();
        }
    }
    // A format naming the variables that turn the printer's features on, printed for both bills.
    format("W", {{'H', "H008+H232+H291"},
                 {'L', "C001+C114+C172+C106+C095+C342"},
                 {'D', "D005+D021+D022+D031", "D0000"},
                 {'B', "B004+B158+BG61"},
                 {'P', "E001"}});
    for (const std::string& key : {first, second}) {
        SCOPED_TRACE(key);
        print(key, "001W");
        // Every name of a print variable's shape that the printer left behind is in the table.
        for (const char* prefix : {"H", "C", "D", "E", "B", "HG", "CG", "CM", "BG", "BM"}) {
            const int digits = std::strlen(prefix) == 1 ? 3 : 2;
            for (int n = 0; n < (digits == 3 ? 1000 : 100); ++n) {
                char name[8];
                std::snprintf(name, sizeof name, digits == 3 ? "%s%03d" : "%s%02d", prefix, n);
                if (xb::findMemvar(name)) {
                    EXPECT_TRUE(names.count(name)) << name << " is filled but not in the table";
                }
            }
        }
    }
}

// The built-in layout of edition "A": the bill of the 5th on the 12-inch page as written by hand;
// the GST heads print as the group's tax lines from the lines' stored tax, not as charges, and
// the print counter advances.
TEST_F(BillPrint, TheBuiltInLayoutPrintsTheBillAsWrittenByHand) {
    const std::string bytes = print(first, "DEF", true);
    EXPECT_NE(bytes.find("\x1b"
                         "C"
                         "\x48"),
              std::string::npos);  // 72 lines
    const std::vector<std::string> got = stripped(bytes);
    const std::string written =
        readFile(std::filesystem::path(KX_SOURCE_DIR) / "tests/unit/print/expected/bill_ganesh_builtin.txt");
    const std::vector<std::string> want = stripped(replacedAll(written, "YYYY", std::to_string(year)));
    std::string joined;
    for (const std::string& l : got) joined += l + "\n";
    EXPECT_EQ(got, want) << joined;
    EXPECT_EQ(pflag(first), "A");
}

// The built-in layout on small bills, each printed on the 12-inch page and read with its runs of
// blanks squeezed to one: tax-account groups, free lines, the discount kinds, the round-off and
// the words, the tax texts, the delivery challan, the page break and the 6-inch page.
TEST_F(BillPrint, TheBuiltInLayoutCases) {
    const auto setLine = [](const std::string& key, int n, const std::vector<std::pair<const char*, Value>>& f) {
        xb::dbSelectArea("bills");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key + xb::padl(std::to_string(n), 3, '0')), 0));
        kx::RECLOCK();
        for (const auto& [name, v] : f) xb::fieldPut(name, v);
        xb::dbCommit();
        kx::UN_LOCK();
    };
    struct Case {
        const char* name;
        std::function<std::string()> bill;  // the bill's key, its lines and settings made
        std::vector<std::string> shown, notShown;
    };
    const std::vector<Case> cases = {
        {"two tax accounts of two lines each",
         [&] {
             return save("S0001", day(6),
                         {{"00001", 1, 100, "G0001"},
                          {"00002", 1, 200, "G0001"},
                          {"00003", 1, 300, "G0002"},
                          {"00004", 1, 400, "G0002"}});
         },
         {"Sub Total:- 300.00", "IGST 18% 54.00", "**Total:** 354.00", "Sub Total:- 700.00", "CGST 9% 63.00",
          "SGST 9% 63.00", "**Total:** 826.00", "NET TOTAL (**) MARKED FIGURES :- 1180.00"},
         {}},
        {"a free line keeps the serial",
         [&] {
             return save("S0001", day(6),
                         {{"00001", 1, 100, "G0002"}, {"00002", 1, 0, "G0002"}, {"00003", 1, 50, "G0002"}});
         },
         {"1 LAPTOP 14 INCH 1 NOS 100.00 100.00", "( LED MONITOR 24 INCH 1 NOS 0.00 0.00",
          "2 WIRELESS KEYBOARD 1 NOS 50.00 50.00"},
         {"3 WIRELESS KEYBOARD"}},
        {"discount kind 0: a percentage of the group",
         [&] {
             const std::string k = save("S0001", day(6), {{"00001", 1, 1000, "G0002"}});
             setLine(k, 1, {{"BSD", Value::num(5, 2)}, {"BSD1", Value::str("0")}});
             return k;
         },
         {"Discount on Rs.1000.00 @ 5.00% -50.00", "Sub Total:- 950.00"},
         {}},
        {"discount kinds 1, 2 and 3",
         [&] {
             const std::string k = save(
                 "S0001", day(6), {{"00001", 2, 500, "G0002"}, {"00002", 2, 500, "G0002"}, {"00003", 2, 500, "G0002"}});
             setLine(k, 1, {{"BSD", Value::num(5, 2)}, {"BSD1", Value::str("1")}});
             setLine(k, 2, {{"BSD", Value::num(6, 2)}, {"BSD1", Value::str("2")}});
             setLine(k, 3, {{"BSD", Value::num(7, 2)}, {"BSD1", Value::str("3")}});
             return k;
         },
         {"Discount (Net) -5.00", "Sub Total:- 995.00", "Discount @ 6.00 Per unit -12.00", "Sub Total:- 988.00",
          "Scheme @ 7.00 Per Ltr -14.00", "Sub Total:- 986.00"},
         {}},
        {"a net of 1234.56 rounds to whole rupees",
         [&] {
             const std::string k = save("S0001", day(6), {{"00001", 1, 1234.56, "G0002"}});
             kx::rs::F_GSTSYS.set(Value::str("0"));
             kx::rs::M_RO.set(Value::str("0"));
             return k;
         },
         {"SALES LOCAL 18%", "**Total:** 1234.56", "ROUND OFF:- 0.44",
          "RUPEES ONE THOUSAND TWO HUNDRED THIRTY FIVE ONLY"},
         {"Tax:"}},
        {"a tax text of NOT APPL prints no tax line",
         [&] {
             const std::string k = save("S0001", day(6), {{"00001", 1, 100, "G0002"}});
             kx::rs::F_GSTSYS.set(Value::str("0"));
             renameAccount("G0002", "SALES TAX NOT APPL");
             return k;
         },
         {"**Total:** 100.00"},
         {"SALES TAX NOT APPL"}},
        {"the delivery challan has no amounts",
         [&] {
             const std::string k = save("S0001", day(6), {{"00001", 1, 42000, "G0002"}});
             kx::billrows::put("Y_N1", "C");
             return k;
         },
         {"1 LAPTOP 14 INCH 1 NOS"},
         {"42000.00", "Sub Total:-", "**Total:**", "RUPEES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = c.bill();
        std::vector<std::string> got;
        for (const std::string& l : stripped(print(key, "DEF"))) got.push_back(squeeze(l));
        std::string joined;
        for (const std::string& l : got) joined += l + "\n";
        for (const std::string& s : c.shown)
            EXPECT_NE(std::find(got.begin(), got.end(), s), got.end()) << s << "\n" << joined;
        for (const std::string& s : c.notShown) EXPECT_EQ(joined.find(s), std::string::npos) << s << "\n" << joined;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::M_RO.set(Value::str(" "));
        kx::billrows::put("Y_N1", "");
    }

    // A long bill breaks with a rule and "Contd." and repeats the heading on the next page.
    std::vector<Line> many(60, Line{"00004", 1, 10, "G0002"});
    const std::string long_ = save("S0001", day(7), many);
    const std::string bytes = print(long_, "DEF");
    const std::vector<std::string> all = stripped(bytes);
    std::string longJoined;
    for (const std::string& l : all) longJoined += l + "\n";
    EXPECT_EQ(std::count(all.begin(), all.end(), "Contd."), 1) << longJoined;
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.find("Bill No: ") != std::string::npos; }),
              2);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x0c'), 2);

    // The 6-inch page (the bill on demand in edition "A") sends its page length and heading.
    const std::string small = builtInOfFirst([] { return kx::ASPRG(false, true); });
    EXPECT_EQ(small.find("\x1b"
                         "C"
                         "\x48"),
              std::string::npos);
    EXPECT_EQ(small.rfind("\x1b"
                          "C$",
                          0),
              0u);
    const std::vector<std::string> smallLines = stripped(small);
    ASSERT_GT(smallLines.size(), 9u);
    EXPECT_EQ(xb::alltrim(smallLines[2]),
              "Credit Bill                   Bill No: A-1                    Date: " + xb::alltrim(var("H3")));
    EXPECT_EQ(std::count(small.begin(), small.end(), '\x0c'), 1);
}

namespace {

// Edition "K"'s built-in layout: groups close with "Total:-", the net amount is not rounded to
// whole rupees, a tax text of "NOT APPL" prints "RST PAID" and one of "NONE" nothing, there is no
// scheme discount; the sale bill keeps the page length already set, kinds "1" and "4" the 6-inch
// page, each kind its own heading.
TEST_F(BillPrint, EditionKsBuiltInLayout) {
    kx::rs::MVL.set(Value::str("K"));
    kx::rs::F_GSTSYS.set(Value::str("0"));
    kx::rs::M_RO.set(Value::str("0"));
    struct Case {
        const char* name;
        std::function<std::string()> bill;
        std::vector<std::string> shown, notShown;
    };
    const std::vector<Case> cases = {
        {"a net of 1234.56 stays as it is",
         [&] {
             return save("S0001", day(6), {{"00001", 1, 1234.56, "G0002"}});
         },
         {"SALES LOCAL 18%", "Total:- 1234.56", "Net Amount :- 1234.56",
          "RUPEES ONE THOUSAND TWO HUNDRED THIRTY FOUR AND PAISE FIFTY SIX ONLY"},
         {"ROUND OFF:-", "**Total:**"}},
        {"NOT APPL prints RST PAID",
         [&] {
             renameAccount("G0002", "SALES TAX NOT APPL");
             return save("S0001", day(6), {{"00001", 1, 100, "G0002"}});
         },
         {"RST PAID", "Total:- 100.00"},
         {"SALES TAX NOT APPL"}},
        {"NONE prints nothing",
         [&] {
             renameAccount("G0002", "SALES TAX NONE");
             return save("S0001", day(6), {{"00001", 1, 100, "G0002"}});
         },
         {"Total:- 100.00"},
         {"SALES TAX NONE", "RST PAID"}},
        {"a discount of kind 3 is a percentage",
         [&] {
             renameAccount("G0002", "SALES LOCAL 18%");
             const std::string k = save("S0001", day(6), {{"00001", 2, 500, "G0002"}});
             xb::dbSelectArea("bills");
             kx::SETORDER("BBN");
             EXPECT_TRUE(xb::dbSeek(Value::str(k + "001"), 0));
             kx::RECLOCK();
             xb::fieldPut("BSD", Value::num(7, 2));
             xb::fieldPut("BSD1", Value::str("3"));
             xb::dbCommit();
             kx::UN_LOCK();
             return k;
         },
         {"Discount on Rs.1000.00 @ 7.00% -70.00", "Sub Total:- 930.00"},
         {"Scheme @"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = c.bill();
        const std::string bytes = print(key, "DEF");
        EXPECT_NE(bytes.rfind("\x1b"
                              "C",
                              0),
                  0u)
            << "the sale bill keeps the page length set";
        std::vector<std::string> got;
        std::string joined;
        for (const std::string& l : stripped(bytes)) {
            got.push_back(squeeze(l));
            joined += got.back() + "\n";
        }
        for (const std::string& s : c.shown)
            EXPECT_NE(std::find(got.begin(), got.end(), s), got.end()) << s << "\n" << joined;
        for (const std::string& s : c.notShown) EXPECT_EQ(joined.find(s), std::string::npos) << s << "\n" << joined;
    }
    // Kinds "1" and "4" on the 6-inch page, each with its heading.
    for (const char* kind : {"1", "4"}) {
        SCOPED_TRACE(kind);
        const std::string small = builtInOfFirst([kind] { return kx::KSPRG(kind, false); });
        EXPECT_EQ(small.rfind("\x1b"
                              "C$",
                              0),
                  0u);
        EXPECT_NE(small.find("Bill No: A-1"), std::string::npos);
    }
    // The rate column is headed "Rate Agr", in variant "g" plain "Rate".
    for (const char* variant : {" ", "g"}) {
        SCOPED_TRACE(std::string("variant ") + variant);
        kx::rs::MVLX1.set(Value::str(variant));
        const std::string bill = builtInOfFirst([] { return kx::KSPRG("2", false); });
        const bool agreed = std::string(variant) != "g";
        EXPECT_EQ(bill.find("Rate Agr") != std::string::npos, agreed);
        EXPECT_NE(bill.find(agreed ? "Qty Unit      Rate Agr       Amount" : "Qty Unit          Rate       Amount"),
                  std::string::npos)
            << bill;
    }
    kx::rs::MVLX1.set(Value::str(" "));
}

// Adds to the installation's sys3 a heading key of one text line on its row 0.
void addHeading(const std::string& key, const std::string& text) {
    kx::areas::Keep keep;
    if (xb::areaOf("sys3") == 0) {
        ASSERT_TRUE(kx::openTable(0, kx::folders::czdi() + "\\sys3", "sys3", {kx::folders::czdi() + "\\nn1"}));
    }
    xb::dbSelectArea(std::string_view("sys3"));
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [f, v] :
         {std::pair{"NN", key}, {"ND", text}, {"NV", std::string("S")}, {"FONTS", std::string("A")}})
        xb::fieldPut(f, Value::str(v));
    xb::fieldPut("NR", Value::num(0));
    xb::fieldPut("NC", Value::num(0));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbCloseArea();
}

// Appends a bottom or text row to nara1.
void addNara1(const std::vector<std::pair<const char*, Value>>& fields) {
    xb::dbSelectArea("nara1");
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
    xb::dbCommit();
    xb::dbUnlock();
}

// Sets fields of the row whose key is key in a bill table (under its lock).
void setFields(const std::string& table, const std::string& order, const std::string& key,
               const std::vector<std::pair<const char*, Value>>& fields) {
    ASSERT_TRUE(xb::dbSelectArea(std::string_view(table)));
    kx::SETORDER(order);
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0)) << table << " " << key;
    kx::RECLOCK();
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
    xb::dbCommit();
    kx::UN_LOCK();
}

// A manual challan of the sale bill key: its number and date (a nara1 row "99").
void billChallan(const std::string& key, int number, const std::string& date) {
    xb::dbSelectArea("nara1");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("s" + key));
    xb::fieldPut("BDC", Value::str("99"));
    xb::fieldPut("SUBT", Value::str("1"));
    xb::fieldPut("BGC", Value::str(date.substr(2)));
    xb::fieldPut("BGC0", Value::str(date.substr(0, 2)));
    xb::fieldPut("BOA", Value::str(std::to_string(1000000 + number)));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace

namespace {

// A variant whose heading rows the installation's sys3 holds prints them; one without prints the
// default heading "H7C".
TEST_F(BillPrint, AVariantsHeadingWhenSys3HasIt) {
    addHeading("H7L", "VARIANT L HEADING");
    ASSERT_TRUE(kx::headingExists("H7L"));
    EXPECT_FALSE(kx::headingExists("H7m"));
    for (const auto& [variant, heading, defaultShown] :
         {std::tuple{"L", "VARIANT L HEADING", false}, {"m", "GSTIN:", true}, {" ", "GSTIN:", true}}) {
        SCOPED_TRACE(variant);
        kx::rs::MVLX.set(Value::str(variant));
        const std::string bytes = print(first, "DEF");
        EXPECT_NE(bytes.find(heading), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("Sr. Description") != std::string::npos, defaultShown) << bytes;
        EXPECT_NE(bytes.find("Terms & Conditions:"), std::string::npos) << "the default footer";
    }
}

}  // namespace
namespace {

// The heading and footer keys of each variant, taken when sys3 holds them: edition "A"'s variant
// "S" ("S08"/"h08"), the printer class "Q" ("K04"/"K05"), variants "Y" and "e" from MZFORM, the
// counter variant's 6-inch keys by the bill (a credit bill "H7a", the footer in capitals where
// MVL00 is "A"); edition "K"'s "F7t" (edition "T"), "F7V" and "H7s"/"F7s".
TEST_F(BillPrint, EachVariantPrintsItsOwnHeadingAndFooter) {
    for (const char* key : {"S08", "h08", "K04", "K05", "Q01", "Q02", "H7a", "F8A", "F8a", "F7t", "F7V", "H7s", "F7s"})
        addHeading(key, std::string("SYS3 ") + key);
    struct Case {
        const char *mvl, *mvlx, *xcl, *mzform, *mvl0, *mvl00;
        bool sixInch;
        const char *head, *foot;  // "" the default's
    };
    const std::vector<Case> cases = {
        {"A", "S", "", "", "", "", false, "S08", "h08"},
        {"A", "S", "Q", "", "", "", true, "K04", "K05"},
        {"A", "Y", "", "Q01Q02Q03", "", "", false, "Q01", "Q02"},
        {"A", "e", "", "Q01XXX", "", "", false, "Q01", ""},
        {"A", "", "", "", "A", "A", true, "H7a", "F8A"},
        {"A", "", "", "", "A", "", true, "H7a", "F8a"},
        {"A", "", "", "", "", "", true, "", ""},
        {"T", "", "", "", "", "", false, "", "F7t"},
        {"K", "V", "", "", "", "", false, "", "F7V"},
        {"K", "s", "", "", "", "", false, "H7s", "F7s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mvl) + "/" + c.mvlx + "/" + c.xcl + "/" + c.mvl0 + "/" + c.mvl00);
        kx::rs::MVL.set(Value::str(c.mvl));
        kx::rs::MVLX.set(Value::str(c.mvlx));
        kx::rs::X_CL.set(Value::str(c.xcl));
        kx::rs::MZFORM.set(Value::str(c.mzform));
        kx::rs::MVL0.set(Value::str(c.mvl0));
        kx::rs::MVL00.set(Value::str(c.mvl00));
        kx::rs::O_PRG.set(Value::str("1"));
        const bool k = std::string(c.mvl) != "A";
        const std::string bytes =
            builtInOfFirst([&] { return k ? kx::KSPRG("2", false) : kx::ASPRG(false, c.sixInch); });
        std::string found;
        for (const std::string& l : stripped(bytes))
            if (l.rfind("SYS3 ", 0) == 0) found += l.substr(5) + " ";
        const std::string want =
            std::string(c.head) + (*c.head ? " " : "") + std::string(c.foot) + (*c.foot ? " " : "");
        EXPECT_EQ(found, want) << bytes;
        // The default rows stand in for the keys the variant lacks.
        if (!*c.head) {
            EXPECT_NE(bytes.find("Bill No: A-1"), std::string::npos);
        }
        if (!*c.foot) {
            EXPECT_NE(bytes.find("For "), std::string::npos);
        }
    }
    kx::rs::MVL.set(Value::str("A"));
    for (const xb::Var* v : {&kx::rs::MVLX, &kx::rs::X_CL, &kx::rs::MZFORM, &kx::rs::MVL0, &kx::rs::MVL00})
        v->set(Value::str(""));
}

// Edition "K"'s sale bill: lines in bags marked by their weight with their bags, and the
// heading's due date, broker, orders, note and freight; a purchase bill on "H7R"/"F7r" with its
// charges from its "x" rows.
TEST_F(BillPrint, EditionKsBagsHeadingAndPurchaseBills) {
    kx::rs::MVL.set(Value::str("K"));
    kx::rs::F_GSTSYS.set(Value::str("0"));
    kx::rs::O_PRG.set(Value::str("1"));
    setFields("btemp", "BBN", first,
              {{"D6", Value::str(day(20))},
               {"D14", Value::str("S0002")},
               {"D10", Value::str("DELIVER BEFORE NOON")},
               {"D8", Value::num(1500, 2)},
               {"D9", Value::num(500, 2)}});
    setFields("bills", "BBN", first + "001", {{"BED", Value::str("5")}, {"BGQ", Value::str("1")}});
    setFields("bills", "BBN", first + "002", {{"BED", Value::str("2")}, {"BGQ", Value::str("")}});
    addNara1({{"BBN", Value::str("s" + first)},
              {"BDC", Value::str("98")},
              {"SUBT", Value::str("2")},
              {"BGC", Value::str("PO-778")},
              {"BOA", Value::str("/B")}});
    const std::string sale = builtInOfFirst([] { return kx::KSPRG("2", false); });
    std::vector<std::string> got;
    std::string joined;
    for (const std::string& l : stripped(sale)) {
        got.push_back(squeeze(l));
        joined += got.back() + "\n";
    }
    for (const std::string& want :
         {std::string("1 LAPTOP 14 INCH Gs 1 NOS 42000.00 42000.00"), std::string("BAGS: 5"),
          std::string("2 OPTICAL MOUSE Nt 3 NOS 449.75 1349.25"), std::string("BAGS: 2"),
          std::string("Order No:PO-778/B"), std::string("Note: DELIVER BEFORE NOON"),
          std::string("Freight :1500.00 Frt.Adv:500.00 Net payable :1000.00 is to be paid by you,while"),
          std::string("taking delivery")})
        EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want << "\n" << joined;
    EXPECT_NE(joined.find("Due on "), std::string::npos) << joined;
    EXPECT_NE(joined.find("Dalal :KAVERI"), std::string::npos) << joined;

    purchaseBill({{"BBN", Value::str("z000003")},
                  {"VTYPE", Value::str("A")},
                  {"BDE", Value::str(day(6))},
                  {"BSC", Value::str("C0001")},
                  {"BNK", Value::num(4711)},
                  {"BTOT", Value::num(700, 2)}},
                 {{{"BBN", Value::str("z000003")},
                   {"ENT", Value::str("001")},
                   {"BIC", Value::str("00004")},
                   {"BGC", Value::str("G0004")},
                   {"BQY", Value::num(2, 3)},
                   {"BPE", Value::num(250, 2)},
                   {"BAT", Value::num(500, 2)}}});
    addNara1({{"BBN", Value::str("xz000003")},
              {"BDC", Value::str("2F")},
              {"BOA", Value::str("    200.0000")},
              {"BNET", Value::num(200, 2)}});
    // A sale's bottom row of the same key is not the purchase's.
    addNara1({{"BBN", Value::str("sz000003")},
              {"BDC", Value::str("3F")},
              {"BOA", Value::str("     77.7700")},
              {"BNET", Value::num(77.77, 2)}});
    const std::filesystem::path out = root / "out.prn";
    std::filesystem::remove(out);
    kx::rs::O_PRG.set(Value::str("2"));
    kx::rs::SBBN.set(Value::str("z000003"));
    kx::rs::SCN1.set(Value::logic(true));
    kx::rs::MFNAME.set(Value::str("C:\\out.prn"));
    kx::OPRINT("0");
    EXPECT_TRUE(kx::KSPRG("2", false));
    kx::OPRINT("1");
    got.clear();
    joined.clear();
    for (const std::string& l : stripped(readFile(out))) {
        got.push_back(squeeze(l));
        joined += got.back() + "\n";
    }
    for (const char* want : {"1 OPTICAL MOUSE 2 NOS 250.00 500.00", "FREIGHT 200.00"})
        EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want << "\n" << joined;
    for (const char* want : {"M/s. DECCAN SUPPLIERS", "Bill No: 4711", "E. & O. E."})
        EXPECT_NE(joined.find(want), std::string::npos) << want << "\n" << joined;
    EXPECT_EQ(joined.find("77.77"), std::string::npos) << joined;
    EXPECT_EQ(joined.find("Goods once sold"), std::string::npos) << "the purchase's own footer";
    kx::rs::O_PRG.set(Value::str("1"));
    kx::rs::MVL.set(Value::str("A"));
}

}  // namespace
// A format naming one variable of every group the bill tables hold data for: printed for the
// first demo bill with its header details, a challan, a discounted line and ten lots filled in,
// none of them prints blank, and each shows what its source holds.
TEST_F(BillPrint, EveryGroupWithDataPrintsItsValue) {
    kx::rs::CN1.set(Value::str("SECOND LINE"));
    kx::rs::CN2.set(Value::str("ADDRESS TWO"));
    kx::rs::CN4.set(Value::str("REG 42"));
    setFields("btemp", "BBN", first,
              {{"D6", Value::str(day(20))},
               {"D8", Value::num(12.5, 2)},
               {"D9", Value::num(3.25, 3)},
               {"D12", Value::str("1")},
               {"D13", Value::str("TEXT 13")},
               {"GATEP", Value::num(77, 0)},
               {"BAG", Value::num(4, 0)}});
    setFields("bills", "BBN", first + "002",
              {{"BSD", Value::num(10, 2)},
               {"BSD1", Value::str("0")},
               {"BAT", Value::num(1214.33, 2)},
               {"CBTI", Value::str("C")},
               {"CHLN", Value::num(17, 0)},
               {"CHLD", Value::str(day(3))},
               {"CHREF", Value::str("1A")}});
    // A manual challan of the bill and twenty lots on its second line (16 print in C095).
    billChallan(first, 31, day(4));
    std::string lots;
    for (int i = 1; i <= 20; ++i) lots += (i > 1 ? "," : "") + std::string("L") + std::to_string(i);
    kx::writeNarration("q" + first, "002", lots);
    format("G", {{'H', "H002+'|'+H004+'|'+H006+'|'+H040+'|'+H041+'|'+H044+'|'+H045+'|'+H086"},
                 {'H', "H058+'|'+H059+'|'+H074+'|'+H049+'|'+H050"},
                 {'H', "H052+'|'+H136+'|'+H272+'|'+H273"},
                 {'L', "C001+'|'+C012+'|'+C015+'|'+C016+'|'+C017+'|'+C027"},
                 {'L', "C028+'|'+C029+'|'+C040+'|'+C041+'|'+C042+'|'+C043"},
                 {'L', "C096"},
                 {'B', "B022+'|'+B023+'|'+B102+'|'+B103+'|'+B104"}});
    const std::vector<std::string> got = printed(first, "G");
    const std::string y = std::to_string(year), yy = y.substr(2) + std::to_string(year + 1).substr(2);
    std::string joined;
    for (const std::string& l : got) joined += l + "\n";
    const std::vector<std::string> want = {
        "SECOND LINE|ADDRESS TWO|REG 42|12.50|3.25|Yes|TEXT 13|77",
        // The party owed 15,000.00 before the bill (its opening) and the bill's 51,152.00 more after.
        "66152.00 Dr|15000.00 Dr|APRIL|31|4-Apr-" + y,
        "No.: 31 Dtd:4-Apr-" + y + "|15|A" + yy + "|000001",
        // The header names H049 and H050: a detail row for the bill's challan before the lines.
        "|||||",
        "|||||",
        "1  |||||",
        "||42000.00|42000.00||",
        // 3 x 449.75 = 1349.25 less the line's 1214.33: a discount of 134.92 at 10 %.
        "2  ||10.00|%|134.92|C-17",
        "3-Apr-" + y + "|1A|1349.25|1214.33||",
        "L17+L18+L19+L20",
        "4|4.000|51152|00|FIFTY ONE THOUSAND ONE HUNDRED FIFTY TWO ONLY",
    };
    EXPECT_EQ(got, want) << joined;
}

namespace {

// A bottom row of the sale bill key: its code letter, amount, option text (rate in the first ten
// characters, the status in the eleventh), base and GST group.
void billVarsChargeRow(const std::string& key, const char* letter, double amount, const std::string& option,
                       double base, const char* group) {
    xb::dbSelectArea("nara1");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("s" + key));
    xb::fieldPut("BDC", Value::str(std::string("3") + letter));
    xb::fieldPut("BNET", Value::num(amount, 2));
    xb::fieldPut("BOA", Value::str(option));
    xb::fieldPut("WBOA", Value::num(base, 2));
    xb::fieldPut("GSTGROUP", Value::str(group));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace

// The variables the printing names with a meaning and whose data the bill holds: the IRN's
// acknowledgement date, the place of supply, section 7, an export's shipping bill and port, the
// consignee; a line's GST rates by kind, total GST, value with GST, HSN description and unit
// code; a tax row's pieces; surcharges and other charges apart from the taxes; the cess by HSN.
TEST_F(BillPrint, TheNamedVariablesPrintTheirValues) {
    setFields("btemp", "BBN", first,
              {{"POS", Value::str("29")}, {"SECTION7", Value::str("1")}, {"CONSIG", Value::str("S0002")}});
    setFields("btemp", "BBN", second,
              {{"SUPLTYPE", Value::str("2")},
               {"BON", Value::str("SB123")},
               {"BMD", Value::str(day(11))},
               {"ROADP", Value::str("INBOM4")}});
    kx::writeNarration("p" + first, "000", "IRN1|" + day(5) + "|ACK1|" + day(6));
    setFields("bills", "BBN", first + "002", {{"CESS", Value::num(13.49, 2)}});
    // A surcharge of 1 % on 5,000.00 and a freight kept in its own ledger.
    billVarsChargeRow(first, "Y", 50, "      1.003", 5000, "C");
    billVarsChargeRow(first, "Z", 120, "      0.002", 0, "");
    format("N", {{'H', "H303+'|'+HG12+'|'+HG13+'|'+HG14+'|'+HG15+'|'+HG16+'|'+HG17"},
                 {'L', "CG08+'|'+CG09+'|'+CG10+'|'+CG15+'|'+CG16"},
                 {'L', "CG17+'|'+CG18+'|'+CG19+'|'+CG20"},
                 {'D', "D005+'|'+D009+'|'+D010+'|'+D011+'|'+D012", "D0000"},
                 {'B', "B010+'|'+B011+'|'+B012+'|'+BG64+'|'+BG67"}});
    const std::string y = std::to_string(year);
    struct Case {
        std::string key;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {first,
         {"6-Apr-" + y + "|29:Karnataka|Yes||||KAVERI DISTRIBUTORS",
          // A line within the state: CGST and SGST rates; its GST, value with GST, HSN, unit.
          "|  9.00|  9.00|      |", "7560.00|  49560.00|PORTABLE COMPUTERS|NOS", "|  9.00|  9.00|      |",
          // 242.86 of CGST and SGST with 13.49 of cess.
          "256.35|   1605.60|INPUT UNITS (KEYBOARDS, MICE)|NOS",
          "CGST 9%|on Rs.43349.25|  9.00|  43349.25|CGST 9% @ 9.00% on Rs.43349.25",
          "SGST 9%|on Rs.43349.25|  9.00|  43349.25|SGST 9% @ 9.00% on Rs.43349.25",
          "|on Rs.5000.00|  1.00|   5000.00|@ 1.00% on Rs.5000.00", "Round Off||      |          |Round Off",
          // The taxes without the surcharge; the freight apart; the cess by HSN.
          "7802.86|     50.00|    120.00|0.00       0.00|0.00      13.49"}},
        // An export: its shipping bill and port; no place of supply stored: the party's state.
        {second,
         {"|29:Karnataka|No|SB123|11-Apr-" + y + "|INBOM4|", "18.00|      |      |      |",
          "3528.00|  23128.00|MONITORS|NOS",
          "IGST 18%|on Rs.19600.00| 18.00|  19600.00|IGST 18% @ 18.00% on Rs.19600.00",
          "Round Off||      |          |Round Off", "3528.00|      0.00|      0.00|3528.00|0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<std::string> got = printed(c.key, "N");
        std::string joined;
        for (const std::string& l : got) joined += l + "\n";
        EXPECT_EQ(got, c.lines) << joined;
    }
}

// A note's referred bill and the text of its reason, a code of the code book's note reasons.
TEST_F(BillPrint, ANotesReasonPrintsItsTextFromTheCodeBook) {
    setFields("btemp", "BBN", first,
              {{"DOCTYPE", Value::str("1")}, {"REF_INV", Value::str("@OLD9")}, {"REASON", Value::str("1")}});
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("sysfirm")));
    kx::FILELOCK();
    xb::dbAppend();
    xb::fieldPut("VN", Value::str("\x9A"
                                  "1"));
    xb::fieldPut("VV", Value::str("SALES RETURN"));
    xb::dbCommit();
    kx::UN_LOCK();
    format("N", {{'H', "HG09+'|'+HG11"}});
    EXPECT_EQ(printed(first, "N"), std::vector<std::string>{"OLD9|SALES RETURN"});
}

namespace {

class BillPrintExtraRows : public BillPrint {
protected:
    // The long description rows of item and the raw-material rows of the order line ref, written
    // into the firm's prodn and rawfile under their indexes (the test's own areas stay open).
    void extraRows(const std::string& item, const std::string& ref) {
        open("prodn");
        xb::dbSetIndex(firm + "\\prodn");
        int seq = 0;
        for (const char* text : {"14 INCH FULL HD SCREEN", "16 GB MEMORY, 512 GB DISK"}) {
            xb::dbAppend();
            xb::fieldPut("IIC", Value::str(item));
            xb::fieldPut("SEQ", Value::num(++seq, 0));
            xb::fieldPut("D1", Value::str(text));
        }
        xb::dbCommit();
        open("rawfile");
        xb::dbSetIndex(firm + "\\oen5");
        for (const auto& [code, name, comp, ordered, current, variation, kind] :
             {std::tuple{"00003", "COPPER", 60.0, 100.0, 110.0, 6.0, "A"},
              {"00004", "PLASTIC", 40.0, 50.0, 45.0, -2.0, "A"},
              {"", "DESPATCH", 0.0, 0.0, 0.0, 0.0, "B"}}) {
            xb::dbAppend();
            xb::fieldPut("OEN", Value::str(ref));
            xb::fieldPut("IIC", Value::str(code));
            xb::fieldPut("IIN", Value::str(name));
            xb::fieldPut("RAWC", Value::num(comp, 2));
            xb::fieldPut("PPR", Value::num(ordered, 2));
            xb::fieldPut("CPR", Value::num(current, 2));
            xb::fieldPut("NETVAR", Value::num(variation, 2));
            xb::fieldPut("ACT", Value::str(kind));
        }
        xb::dbCommit();
    }
};

}  // namespace

// A format whose detail names the long description (C411, C412) prints the item's prodn rows
// after its line, and one naming the raw-material variables (C401..C407) the formula rows of the
// line's order; the schedule row and lines without rows print none.
TEST_F(BillPrintExtraRows, TheLongDescriptionAndTheRawMaterialsPrintAfterTheirLine) {
    extraRows("00001", "O0000001001");
    setFields("bills", "BBN", first + "001", {{"OREC1", Value::str("O0000001001")}});
    format(
        "X",
        {{'L', "C001+'|'+C411+'|'+C412"}, {'L', "C401+'|'+C402+'|'+C403+'|'+C404"}, {'L', "C405+'|'+C406+'|'+C407"}});
    const std::vector<std::string> got = printed(first, "X");
    std::string joined;
    for (const std::string& l : got) joined += l + "\n";
    // Every detail line prints the three lines of the section; the blank raw-material figures
    // keep their width inside the line.
    const std::vector<std::string> plain = {"|||", "|          |"};
    std::vector<std::string> want = {"1  |N|"};
    want.insert(want.end(), plain.begin(), plain.end());
    for (const char* row : {"14 INCH FULL HD SCREEN", "16 GB MEMORY, 512 GB DISK"}) {
        want.push_back(std::string("1  |Y|") + row);
        want.insert(want.end(), plain.begin(), plain.end());
    }
    for (const char* l : {"1  |N|", "00003|1|COPPER| 60.00", "100.00|    110.00|      6.00", "1  |N|",
                          "00004|2|PLASTIC| 40.00", "50.00|     45.00|     -2.00", "2  |N|"})
        want.push_back(l);
    want.insert(want.end(), plain.begin(), plain.end());
    EXPECT_EQ(got, want) << joined;
}

// USPRG13 and USPRG14 named in a format fill their groups from the first row of the line being
// printed; outside a print they give .F..
TEST_F(BillPrintExtraRows, TheRawMaterialAndLongDescriptionGroupsFillFromTheLine) {
    extraRows("00002", "O0000001001");
    setFields("bills", "BBN", second + "001", {{"OREC1", Value::str("O0000001001")}});
    format("Y", {{'L', "C001+'|'+IIF(USPRG13(),'Y','N')+'|'+IIF(USPRG14(),'Y','N')"}});
    EXPECT_EQ(printed(second, "Y"), (std::vector<std::string>{"1  |Y|Y"}));
    for (const auto& [name, value] : {std::pair{"C401", "00003"},
                                      {"C402", "1"},
                                      {"C403", "COPPER"},
                                      {"C404", " 60.00"},
                                      {"C405", "    100.00"},
                                      {"C406", "    110.00"},
                                      {"C407", "      6.00"},
                                      {"C411", "Y"},
                                      {"C412", "14 INCH FULL HD SCREEN"}})
        EXPECT_EQ(var(name), value) << name;
    for (const char* proc : {"USPRG13", "USPRG14"}) {
        xb::Args none;
        EXPECT_FALSE(xb::callProc(proc, none).l()) << proc;
    }
}

// The switches of the line loop and of the header, one format each: the same-item summary sums
// consecutive lines of one item at any rate; C164 and C323 work rates back to four decimals; a
// business "g" line prints a line a packing row under C232; a business "f" format naming H199
// prints its header alone; a format naming none of them prints as before.
TEST_F(BillPrint, TheSwitchesOfTheLineLoopAndTheHeader) {
    const std::string runs =
        save("S0001", day(23), {{"00001", 2, 100, "G0002"}, {"00001", 3, 110, "G0002"}, {"00004", 1, 450, "G0002"}});
    const std::string third = save("S0001", day(24), {{"00004", 3, 33.3333, "G0002"}});
    // Two packing rows of the first line of the first bill, and one of another bill's line.
    xb::dbSelectArea("packing");
    for (const auto& [owner, lot, lot2, key, coupon, colour] :
         {std::tuple{"q" + first + "001", "CH1001", "EN2001", "K-77", "", "RED"},
          {"q" + first + "001", "CH1002", "", "", "C-9", ""},
          {"q" + runs + "001", "CH9999", "", "", "", ""}}) {
        xb::dbAppend();
        xb::fieldPut("ROEN", Value::str(owner));
        xb::fieldPut("ACT", Value::str("I"));
        xb::fieldPut("IIC", Value::str("00001"));
        xb::fieldPut("LOTDS", Value::str(lot));
        xb::fieldPut("LOTDS1", Value::str(lot2));
        xb::fieldPut("KEYNO", Value::str(key));
        xb::fieldPut("COUPEN", Value::str(coupon));
        xb::fieldPut("COLOUR1", Value::str(colour));
    }
    xb::dbCommit();
    struct Case {
        std::string name, business, letter;
        std::vector<FLine> lines;
        std::string bill;
        std::vector<std::string> want;
    };
    // The line in two stored pieces, the second going on with the first.
    const std::vector<FLine> summary = {{'L', "ALLTRIM(C002)+'|'+ALLTRIM(C011)+'|'+ALLTRIM(C021)+'|'+C053"},
                                        {'L', "'|'+ALLTRIM(C054)+'|'+ALLTRIM(C055)+'|'", "", "", "", 0},
                                        {'L', "ALLTRIM(C056)+'|'+C069+'|'+C070", "", "", "", 0}};
    const std::vector<FLine> headerOnly = {
        {'H', "'HEAD '+H008+'|'+H200+H199"}, {'L', "'LINE '+C001"}, {'B', "'FOOT '+ALLTRIM(B004)"}};
    const std::vector<Case> cases = {
        {"same-item summary: one line a run of an item, at any rate",
         "",
         "J",
         summary,
         runs,
         {"LAPTOP 14 INCH|5.000|530.00|2|5.000|530.00|106.00|1|2",
          "OPTICAL MOUSE|1.000|450.00|1|1.000|450.00|450.00|3|3"}},
        {"C056 in four decimals under C323", "", "L", {{'L', "ALLTRIM(C056)+C323"}}, runs, {"106.0000", "450.0000"}},
        {"C013 in two decimals", "", "M", {{'L', "ALLTRIM(C013)"}}, third, {"33.33"}},
        {"C013 in four decimals under C164", "", "N", {{'L', "ALLTRIM(C013)+C164"}}, third, {"33.3333"}},
        {"business g: a line a packing row of the line",
         "g",
         "P",
         {{'L', "ALLTRIM(C002)+'|'+ALLTRIM(C232)"}},
         first,
         {"LAPTOP 14 INCH|", "|CH1001 EN2001 Key:K-77 Colour:RED", "|CH1002 Coupon:C-9", "OPTICAL MOUSE|"}},
        {"C232 outside business g: no packing lines",
         "",
         "P",
         {{'L', "ALLTRIM(C002)+'|'+ALLTRIM(C232)"}},
         first,
         {"LAPTOP 14 INCH|", "OPTICAL MOUSE|"}},
        {"business f under H199: the header alone", "f", "Q", headerOnly, first, {"HEAD A-1|H"}},
        {"H199 outside business f: the whole bill",
         "",
         "Q",
         headerOnly,
         first,
         {"HEAD A-1|", "LINE 1", "LINE 2", "FOOT 51152.00"}},
        {"no switch: a line a bill line as before",
         "",
         "R",
         {{'L', "ALLTRIM(C002)+'|'+ALLTRIM(C011)+'|'+ALLTRIM(C014)"},
          {'L', "'|'+ALLTRIM(C021)+'|'+ALLTRIM(C013)", "", "", "", 0}},
         runs,
         {"LAPTOP 14 INCH|2.000|100.00|200.00|100.00", "LAPTOP 14 INCH|3.000|110.00|330.00|110.00",
          "OPTICAL MOUSE|1.000|450.00|450.00|450.00"}},
    };
    const std::string business = kx::rs::MFCODE.text();
    std::set<std::string> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::rs::MFCODE.set(Value::str(c.business));
        if (made.insert(c.letter).second) format(c.letter, c.lines);
        const std::vector<std::string> got = printed(c.bill, c.letter, true);
        std::string joined;
        for (const std::string& l : got) joined += l + "\n";
        EXPECT_EQ(got, c.want) << joined;
    }
    kx::rs::MFCODE.set(Value::str(business));
    // Each of the four prints of the first bill counted, the header-only one too.
    EXPECT_EQ(pflag(first), "D");
}

namespace {

// An image of the PDF as pdfimages writes it (PGM grey, or PPM colour read by its first channel).
struct Pnm {
    int width = 0, height = 0, channels = 1;
    std::string pixels;
    bool dark(int x, int y) const {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
        return static_cast<unsigned char>(pixels[at]) < 128;
    }
};
Pnm readPnm(const std::filesystem::path& file) {
    Pnm p;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if ((magic != "P5" && magic != "P6") || maxval != 255 || p.width <= 0 || p.height <= 0) return {};
    p.channels = magic == "P6" ? 3 : 1;
    p.pixels.resize(size_t(p.width) * size_t(p.height) * size_t(p.channels));
    in.read(p.pixels.data(), std::streamsize(p.pixels.size()));
    return in ? p : Pnm{};
}

// A box of pdftohtml's XML (points from the top left of the page).
struct Box {
    double top = 0, left = 0, width = 0, height = 0;
    std::string text;
};
double attribute(const std::string& tag, const std::string& name) {
    const size_t at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? -1 : std::atof(tag.c_str() + at + name.size() + 3);
}
// The page, image and text boxes of pdftohtml -xml's output.
std::vector<Box> boxesOf(const std::string& xml, const std::string& element) {
    std::vector<Box> out;
    for (size_t at = xml.find("<" + element + " "); at != std::string::npos;
         at = xml.find("<" + element + " ", at + 1)) {
        const size_t close = xml.find('>', at);
        const std::string tag = xml.substr(at, close - at);
        Box b{attribute(tag, "top"), attribute(tag, "left"), attribute(tag, "width"), attribute(tag, "height"), {}};
        if (element == "text") {
            const size_t end = xml.find("</text>", close);
            for (size_t i = close + 1; i < end; ++i) {
                if (xml[i] == '<') {
                    i = xml.find('>', i);
                    continue;
                }
                b.text += xml[i];
            }
        }
        out.push_back(b);
    }
    return out;
}

}  // namespace

// The portal's signed QR code printed to PDF with the QR in the header and again in the footer:
// the page rendered at 200 dpi gives the stored code back through zbarimg; the image has its
// quiet zone of four modules, four pixels a module at least, prints at least 40 mm wide and lies
// whole inside the page; every text line of the print file is in the PDF's text, and none lies
// under the image.
TEST_F(BillPrint, TheSignedQrScansFromThePrintedPdf) {
    std::string signedCode =
        "eyJhbGciOiJSUzI1NiIsImtpZCI6IkVEQzU3REUxMzU4QjMwMEJBOUY3OTM0MEE2Njk2ODMxRjNDODUwNDciLCJ0eXAiOiJKV1QifQ.";
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (unsigned seed = 7; signedCode.size() < 940;) {
        seed = seed * 1103515245u + 12345u;
        signedCode += letters[(seed >> 16) % letters.size()];
    }
    kx::storeSignedQr(first, signedCode);
    kx::rs::PCONTROL.set(Value::str("3"));
    const std::vector<FLine> head = {{'H', "'TAX INVOICE'"},
                                     {'H', "'BILL '+H008+' DATED '+H009"},
                                     {'H', "'PARTY '+H011"},
                                     {'H', "'GSTIN '+H017"},
                                     {'H', "'ITEM       QTY   AMOUNT'"}};
    const std::vector<FLine> foot = {{'B', "'TOTAL '+B004"}, {'B', "'AMOUNT IN WORDS '+B109"}, {'B', "'FOR THE FIRM'"}};
    const FLine qr{'H', "'SCAN TO VERIFY '+H291", "", "72", "72"};
    struct Place {
        std::string name, letter;
        size_t at;  // the QR line's place among the section's lines
        bool footer;
    };
    for (const Place& place : {Place{"header", "Q", 2, false}, Place{"footer", "R", 1, true}}) {
        SCOPED_TRACE(place.name);
        std::vector<FLine> lines = head;
        std::vector<FLine> bottom = foot;
        FLine code = qr;
        code.section = place.footer ? 'B' : 'H';
        (place.footer ? bottom : lines).insert((place.footer ? bottom : lines).begin() + long(place.at), code);
        lines.push_back({'L', "C002+C011+C021"});
        lines.insert(lines.end(), bottom.begin(), bottom.end());
        format(place.letter, lines);
        const std::string bytes = print(first, "001" + place.letter);
        std::string why;
        ASSERT_TRUE(kx::runPagrel("C:\\out.prn", "2", "", "0", &why)) << why;
        const std::string pdf = printtest::sq((root / "out.pdf").string());
        const std::filesystem::path dir = root / ("render_" + place.name);
        std::filesystem::create_directories(dir);
        const std::string at = printtest::sq(dir.string());

        // The page rendered at 200 dpi reads back as the stored code.
        printtest::run("pdftoppm -r 200 -png " + pdf + " " + at + "/page");
        ASSERT_TRUE(std::filesystem::exists(dir / "page-1.png"));
        EXPECT_FALSE(std::filesystem::exists(dir / "page-2.png"));
        EXPECT_EQ(printtest::run("zbarimg -q --raw " + printtest::sq((dir / "page-1.png").string()) + " 2>/dev/null"),
                  signedCode + "\n");

        // The image: a quiet zone of four modules, modules of four pixels or more, 40 mm wide.
        const std::string list = printtest::run("pdfimages -list " + pdf + " | tail -n 1");
        std::istringstream fields(list);
        std::vector<std::string> col{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        ASSERT_GE(col.size(), 14u) << list;
        EXPECT_GE(std::atof(col[3].c_str()) / std::atof(col[12].c_str()) * 25.4, 40.0) << list;
        printtest::run("pdfimages " + pdf + " " + at + "/image");
        const std::filesystem::path grey = dir / "image-000.pgm", colour = dir / "image-000.ppm";
        const Pnm image = readPnm(std::filesystem::exists(grey) ? grey : colour);
        ASSERT_GT(image.width, 0) << printtest::run("ls " + at);
        EXPECT_EQ(image.width, image.height);
        int quiet = 0;  // the blank columns before the top left finder pattern
        while (quiet < image.width && !image.dark(quiet, quiet)) ++quiet;
        int finder = 0;  // its top row: seven modules dark
        while (quiet + finder < image.width && image.dark(quiet + finder, quiet)) ++finder;
        ASSERT_EQ(finder % 7, 0);
        const int module = finder / 7;
        EXPECT_GE(module, 4);
        EXPECT_EQ(quiet, 4 * module);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (x < quiet || y < quiet || x >= image.width - quiet || y >= image.height - quiet) {
                    ASSERT_FALSE(image.dark(x, y)) << "quiet zone at " << x << "," << y;
                }
            }
        }

        // The image lies inside the page; no text lies under it; every text line is there.
        const std::string xml =
            printtest::run("cd " + at + " && pdftohtml -xml -zoom 1 -stdout -q " + pdf + " 2>/dev/null");
        const std::vector<Box> pages = boxesOf(xml, "page"), images = boxesOf(xml, "image"),
                               texts = boxesOf(xml, "text");
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(images.size(), 1u) << xml;
        const Box& img = images[0];
        EXPECT_GE(img.left, 0);
        EXPECT_GE(img.top, 0);
        EXPECT_LE(img.left + img.width, pages[0].width);
        EXPECT_LE(img.top + img.height, pages[0].height);
        for (const Box& t : texts) {
            const double middle = t.top + t.height / 2;
            const bool across = t.left < img.left + img.width && t.left + t.width > img.left;
            EXPECT_FALSE(across && middle > img.top && middle < img.top + img.height) << "under the image: " << t.text;
        }
        const std::string shown = printtest::run("pdftotext -layout " + pdf + " - 2>/dev/null | tr -s ' '");
        std::string plain = bytes;
        for (size_t mark = plain.find("\x1b\x1bI"); mark != std::string::npos; mark = plain.find("\x1b\x1bI")) {
            const size_t end = plain.find('\r', mark);
            plain.erase(mark, end == std::string::npos ? std::string::npos : end - mark);
        }
        int count = 0;
        for (const std::string& l : stripped(plain)) {
            if (xb::alltrim(l).empty()) continue;
            ++count;
            EXPECT_NE(shown.find(squeeze(l)), std::string::npos) << l;
        }
        EXPECT_GE(count, 10);
    }
}

// The rows the further switches add, a format a case: a row a challan of the bill before the
// lines (H049, H050); a dairy row after each milk line of business "9" (HM01 in the header or
// C093 in the detail) with its figures, and the dairy totals and averages in the footer; the
// goods heads three to a row after the lines (C224); a discount row worded by how it is worked;
// after each line a row of its item's quantities this month and this year (C135, C136), one of
// its price-table rates and values (C159, C160; the totals B159..B162 in the footer), one of its
// excise value, bags' weight and detail (C132, C127, C353), one of the stock held before the
// bill at first-in first-out cost (C113); and a format naming none of them
// printing a line a bill line, as before.
TEST_F(BillPrint, TheFurtherSwitchRowsAndTheDairyFigures) {
    // Two milk lines: 10 at 30.00 with fat 4, CLR 28; 30 at 35.00 with fat 6, CLR 30; fat at 6.50
    // and CLR at 0.50 a unit.
    const std::string milk = save("S0001", day(15), {{"00001", 10, 30, "G0002"}, {"00004", 30, 35, "G0002"}});
    for (const auto& [ent, fat, clr] : {std::tuple{"001", 4.0, 28.0}, {"002", 6.0, 30.0}})
        setFields("bills", "BBN", milk + ent,
                  {{"BQY1", Value::num(fat, 3)},
                   {"BQY2", Value::num(clr, 3)},
                   {"FATRATE", Value::num(6.5, 4)},
                   {"CLRRATE", Value::num(0.5, 4)}});
    billChallan(milk, 31, day(4));
    billChallan(milk, 32, day(6));
    // A bill of 20 May: 5 of item 00004 at 100.00 and 2 of 00001 at 50.00; 7 more of 00004 on 3
    // May and 100 on 25 May (after the bill: not counted). The year starts on 1 April.
    const auto may = [&](int n) { return xb::dateToDtos(xb::dateEncode(year, 5, n)); };
    const std::string later = save("S0002", may(20), {{"00004", 5, 100, "G0002"}, {"00001", 2, 50, "G0002"}});
    save("S0002", may(3), {{"00004", 7, 100, "G0002"}});
    save("S0002", may(25), {{"00004", 100, 100, "G0002"}});
    kx::rs::DATE1.set(Value::date(xb::dateEncode(year, 4, 1)));
    // The first line bears an excise value of 123.45 (edition A) and 4 bags (edition K, in BED) of
    // 25 each (the item's SBAG).
    setFields("bills", "BBN", later + "001", {{"EVALUE", Value::num(123.45, 2)}, {"BED", Value::str("4")}});
    setFields("product", "IIC", "00004", {{"SBAG", Value::num(25, 3)}});
    // Price tables of item 00004: 80.00 on 10 May, 90.00 on 20 May, 95.00 on 25 May (after the
    // bill); of item 00001: 40.00 on 30 April.
    open("cstock");
    for (const auto& [item, date, rate] : {std::tuple{"00004", may(10), 80.0},
                                           {"00004", may(20), 90.0},
                                           {"00004", may(25), 95.0},
                                           {"00001", xb::dateToDtos(xb::dateEncode(year, 4, 30)), 40.0}}) {
        xb::dbAppend();
        xb::fieldPut("CTE", Value::str("0"));
        xb::fieldPut("IIC", Value::str(item));
        xb::fieldPut("ISH", Value::str("00001"));
        xb::fieldPut("DTE", Value::str(date));
        xb::fieldPut("RATE", Value::num(rate, 4));
    }
    xb::dbCommit();
    xb::dbCloseArea();
    // Item 00001 bought: 10 at 40.00 on 2 April, 10 at 45.00 on 3 April.
    for (const auto& [key, n, rate] : {std::tuple{"z000091", 2, 40.0}, {"z000092", 3, 45.0}})
        purchaseBill({{"BBN", Value::str(key)},
                      {"VTYPE", Value::str("A")},
                      {"BDE", Value::str(day(n))},
                      {"BSC", Value::str("C0001")},
                      {"DOCTYPE", Value::str("0")},
                      {"BTOT", Value::num(10 * rate, 2)}},
                     {{{"BBN", Value::str(key)},
                       {"ENT", Value::str("001")},
                       {"BIC", Value::str("00001")},
                       {"BGC", Value::str("G0002")},
                       {"BDE", Value::str(day(n))},
                       {"BQY", Value::num(10, 3)},
                       {"BPE", Value::num(rate, 2)},
                       {"BAT", Value::num(10 * rate, 2)}}});
    // The item's detail: its name, the line's quantity, its unit and the line's amount.
    const auto detail = [](const std::string& code, const std::string& q, const std::string& amount) {
        const kx::billrows::Row r = kx::billrows::Tables::seek("product", "IIC", code);
        return squeeze(xb::alltrim(kx::billrows::text(r, "IIN")) + " " + q + " " +
                       xb::alltrim(kx::billrows::text(r, "UT1")) + " " + amount);
    };
    // A bill of two goods heads, and one with three discount rows: a percentage, a net figure and
    // a rate a unit (the twelfth character of the option text).
    const std::string heads = save("S0002", day(16), {{"00002", 1, 500, "G0001"}, {"00004", 2, 100, "G0002"}});
    const std::string discounts = save("S0001", day(17), {{"00004", 4, 250, "G0002"}});
    for (const auto& [letter, amount, option, base] : {std::tuple{"P", -50.0, "      5.00 1", 1000.0},
                                                       {"Q", -30.0, "     30.00 0", 0.0},
                                                       {"R", -8.0, "      2.00 2", 4.0}})
        billVarsChargeRow(discounts, letter, amount, option, base, "");
    const std::string y = std::to_string(year);
    // Each stored piece of a line holds 70 characters: the pieces after the first go on with it.
    const auto pieces = [](char section, const std::vector<std::string>& texts) {
        std::vector<FLine> out;
        for (const std::string& t : texts) {
            EXPECT_LE(t.size(), 70u) << t;
            out.push_back({section, t, "", "", "", out.empty() ? 1 : 0});
        }
        return out;
    };
    const auto with = [](std::vector<FLine> a, const std::vector<FLine>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> figures = {"'|'+ALLTRIM(CM01)+'|'+ALLTRIM(CM02)+'|'+ALLTRIM(CM03)",
                                              "'|'+ALLTRIM(CM04)+'|'+ALLTRIM(CM05)+'|'+ALLTRIM(CM06)",
                                              "'|'+ALLTRIM(CM07)+'|'+ALLTRIM(CM08)+'|'+ALLTRIM(CM09)"};
    const auto dairyLine = [&](const std::string& lead) {
        std::vector<std::string> t = {lead};
        t.insert(t.end(), figures.begin(), figures.end());
        return pieces('L', t);
    };
    const std::vector<FLine> plainDairy = dairyLine("IIF(EMPTY(C001),'ROW','LINE '+ALLTRIM(C001))"),
                             textDairy = dairyLine("IIF(EMPTY(C001),'ROW '+ALLTRIM(C093),'LINE '+ALLTRIM(C001))"),
                             totals = pieces('B', {"ALLTRIM(BM01)+'|'+ALLTRIM(BM02)+'|'+ALLTRIM(BM03)",
                                                   "'|'+ALLTRIM(BM04)+'|'+ALLTRIM(BM08)+'|'+ALLTRIM(BM09)"});
    // The milk lines' figures worked by hand: fat value = fat x 6.50, CLR value = CLR x 0.50.
    const std::string figures1 = "|4.000|28.000|6.50|0.50|26.00|14.00|10.000|30.00|40.00",
                      figures2 = "|6.000|30.000|6.50|0.50|39.00|15.00|30.000|35.00|54.00";
    // 40 in all; fat (10 x 4 + 30 x 6) / 40, CLR (10 x 28 + 30 x 30) / 40, amount 1,350.00 / 40.
    const std::string dairyTotals = "40.000|5.500|29.500|33.75|65.00|29.00";
    struct Case {
        std::string name, business, letter;
        std::vector<FLine> lines;
        std::string bill;
        std::vector<std::string> want;
        std::string edition = "A";
    };
    const std::vector<Case> cases = {
        {"H049 in the header: a row a challan before the lines",
         "",
         "D",
         {{'H', "'HEAD '+H049+' '+H050"}, {'L', "IIF(EMPTY(C001),'ROW '+H049+' '+H050,'LINE '+C001)"}},
         milk,
         {"HEAD 31 4-Apr-" + y, "ROW 31 4-Apr-" + y, "ROW 32 6-Apr-" + y, "LINE 1", "LINE 2"}},
        {"HM01 in business 9: a dairy row after each milk line, the totals in the footer",
         "9",
         "E",
         with(with({{'H', "'HEAD'+HM01"}}, plainDairy), totals),
         milk,
         {"HEAD", "LINE 1" + figures1, "ROW" + figures1, "LINE 2" + figures2, "ROW" + figures2, dairyTotals}},
        {"C093 in the detail: the same rows with the line's fats, CLR and quantity",
         "9",
         "F",
         with(with({{'H', "'HEAD'"}}, textDairy), totals),
         milk,
         {"HEAD", "LINE 1" + figures1, "ROW Fats:4.000 CLR:28.000 Qty:10.000" + figures1, "LINE 2" + figures2,
          "ROW Fats:6.000 CLR:30.000 Qty:30.000" + figures2, dairyTotals}},
        {"HM01 outside business 9: no dairy rows, no dairy figures",
         "",
         "E",
         {},
         milk,
         {"HEAD", "LINE 1|||||||||", "LINE 2|||||||||", "|||||"}},
        {"no switch in business 9: a line a bill line, with its dairy figures",
         "9",
         "G",
         with(with({{'H', "'HEAD'"}}, plainDairy), totals),
         milk,
         {"HEAD", "LINE 1" + figures1, "LINE 2" + figures2, dairyTotals}},
        {"C224: the goods heads three to a row after the lines",
         "",
         "H",
         {{'L', "IIF(EMPTY(C001),'ROW '+C224,'LINE '+C001)"}},
         heads,
         // Each head's name in 20 characters, then the amount of its lines.
         {"LINE 1", "LINE 2", "ROW SALES INTER-STATE 18 500.00 SALES LOCAL 18% 200.00"}},
        {"discount rows by how they are worked",
         "",
         "I",
         {{'D', "ALLTRIM(D003)+'|'+ALLTRIM(D004)", "A0000"}},
         discounts,
         {"Discount on Rs.1000.00 @ 5.00%|-50.00", "Discount (Net)|-30.00", "Discount @ 2.00 Per unit|-8.00"}},
        // 00004: 7 + 5 in May to the 20th; 3 + 30 + 2 + 4 in April as well. 00001: 2; 1 + 10.
        {"C135 or C136: the item's quantities this month and this year to the bill's date",
         "",
         "J",
         {{'L', "IIF(EMPTY(C001),'ROW '+ALLTRIM(C135)+'|'+ALLTRIM(C136),'LINE '+C001)"}},
         later,
         {"LINE 1", "ROW 12.000|51.000", "LINE 2", "ROW 2.000|13.000"}},
        // 00004: 80.00 before the bill's date, 90.00 on it; 00001 40.00 on both. Quantity 7,
        // amount 600.00: 530.00 / 7 and 600.00 / 7.
        {"C159 or C160: the price-table rates and values, their totals in the footer",
         "",
         "K",
         with(pieces('L', {"IIF(EMPTY(C001),'ROW '+ALLTRIM(C158)+'|'+ALLTRIM(C159),'LINE '+C001)",
                           "IIF(EMPTY(C001),'|'+ALLTRIM(C160)+'|'+ALLTRIM(C161),'')"}),
              pieces('B', {"ALLTRIM(B159)+'|'+ALLTRIM(B160)", "'|'+ALLTRIM(B161)+'|'+ALLTRIM(B162)"})),
         later,
         {"LINE 1", "ROW 80.00|400.00|90.00|450.00", "LINE 2", "ROW 40.00|80.00|40.00|80.00",
          "480.00|75.7143|530.00|85.7143"}},
        {"C132, C127 or C353 in edition A: the excise value and the item's detail",
         "",
         "L",
         pieces('L', {"IIF(EMPTY(C001),'ROW '+ALLTRIM(C132)+'|'+ALLTRIM(C127),'LINE '+C001)",
                      "IIF(EMPTY(C001),'|'+ALLTRIM(C353),'')"}),
         later,
         {"LINE 1", "ROW 123.45||" + detail("00004", "5.000", "500.00"), "LINE 2",
          "ROW 0.00||" + detail("00001", "2.000", "100.00")}},
        // 4 bags of 25.
        {"the same in edition K: the bags' weight, no excise",
         "",
         "L",
         {},
         later,
         {"LINE 1", "ROW |100.000|" + detail("00004", "5.000", "500.00"), "LINE 2",
          "ROW |0.000|" + detail("00001", "2.000", "100.00")},
         "K"},
        // Before 20 May item 00001 went out 1 (5 April) and 10 (15 April): the first purchase and
        // 1 of the second, 9 at 45.00 held; 00004 went out more than came in.
        {"C113: the stock held before the bill's date at first-in first-out cost",
         "",
         "M",
         pieces('L', {"IIF(EMPTY(C001),'ROW '+ALLTRIM(C111)+'|'+ALLTRIM(C112),'LINE '+C001)",
                      "IIF(EMPTY(C001),'|'+ALLTRIM(C113),'')"}),
         later,
         {"LINE 1", "ROW 0.000||0.00", "LINE 2", "ROW 9.000|45.00|405.00"}},
    };
    const std::string business = kx::rs::MFCODE.text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::rs::MFCODE.set(Value::str(c.business));
        kx::rs::MVL.set(Value::str(c.edition));
        if (!c.lines.empty()) format(c.letter, c.lines);
        std::vector<std::string> got;
        for (const std::string& l : printed(c.bill, c.letter)) got.push_back(squeeze(l));
        std::string joined;
        for (const std::string& l : got) joined += l + "\n";
        EXPECT_EQ(got, c.want) << joined;
    }
    kx::rs::MFCODE.set(Value::str(business));
    kx::rs::MVL.set(Value::str("A"));
}
