// The first sheet of a workbook read as delimited lines; hostile packages (a column past XFD, a
// member stating 4 GB, a zip bomb, a row past an import line) refused before memory is taken.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/xlsx.h"

namespace {

std::filesystem::path xlsxTestDir() {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / ("kx_xlsx_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

TEST(Xlsx, FirstSheetReadAsLines) {
    const std::filesystem::path book = xlsxTestDir() / "stmt.xlsx";
    lxw_workbook* wb = workbook_new(book.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Statement");
    workbook_add_worksheet(wb, "Other");  // never read
    lxw_format* dmy = workbook_add_format(wb);
    format_set_num_format(dmy, "dd/mm/yyyy");
    lxw_format* builtIn = workbook_add_format(wb);
    format_set_num_format_index(builtIn, 14);
    worksheet_write_string(ws, 0, 0, "Date", nullptr);
    worksheet_write_string(ws, 0, 1, "Narration", nullptr);
    worksheet_write_string(ws, 0, 2, "Amount", nullptr);
    lxw_datetime jan11 = {2027, 1, 11, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 0, &jan11, dmy);
    worksheet_write_string(ws, 1, 1, "NEFT SHREE GANESH, INV 12", nullptr);
    worksheet_write_number(ws, 1, 2, 5000, nullptr);
    worksheet_write_number(ws, 1, 4, 0.0000125, nullptr);  // column D left out
    lxw_datetime feb29 = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 0, &feb29, builtIn);
    worksheet_write_string(ws, 2, 1, "SAY \"HI\"", nullptr);
    worksheet_write_formula_num(ws, 2, 2, "=C2*2", nullptr, 10000);
    worksheet_write_number(ws, 3, 2, 123456789012.5, nullptr);
    lxw_datetime feb28 = {1900, 2, 28, 0, 0, 0};
    worksheet_write_datetime(ws, 3, 0, &feb28, dmy);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    std::string text, error;
    ASSERT_TRUE(kx::xlsxSheetText(book, ',', text, error)) << error;
    EXPECT_EQ(text,
              "Date,Narration,Amount\n"
              "11/01/2027,\"NEFT SHREE GANESH, INV 12\",5000,,0.0000125\n"
              "29/02/2024,\"SAY \"\"HI\"\"\",10000\n"
              "28/02/1900,,123456789012.5\n");
    ASSERT_TRUE(kx::xlsxSheetText(book, ';', text, error)) << error;
    const size_t second = text.find('\n') + 1;
    EXPECT_EQ(text.substr(second, text.find('\n', second) - second),
              "11/01/2027;NEFT SHREE GANESH, INV 12;5000;;0.0000125");
}

TEST(Xlsx, NoWorkbookIsTold) {
    const std::filesystem::path bad = xlsxTestDir() / "plain.xlsx";
    {
        FILE* f = std::fopen(bad.c_str(), "w");
        std::fputs("a,b\n", f);
        std::fclose(f);
    }
    std::string text, error;
    EXPECT_FALSE(kx::xlsxSheetText(bad, ',', text, error));
    EXPECT_EQ(error, "Not a workbook: plain.xlsx");
    EXPECT_FALSE(kx::xlsxSheetText(xlsxTestDir() / "missing.xlsx", ',', text, error));
}

// A package of the members given (name, XML), each deflated unless stored is set.
std::filesystem::path package(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members,
                              bool stored = false) {
    const std::filesystem::path p = xlsxTestDir() / file;
    std::filesystem::remove(p);
    int err = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, xml] : members) {
        zip_source_t* src = zip_source_buffer(z, xml.data(), xml.size(), 0);
        const zip_int64_t at = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        EXPECT_GE(at, 0);
        zip_set_file_compression(z, zip_uint64_t(at), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    EXPECT_EQ(zip_close(z), 0);
    return p;
}

std::string sheetXml(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a 32-bit little-endian value at pos.
void put32(std::string& b, size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[pos + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// The package with the sizes its first member states (local header and central directory) set to
// stated: a member that claims more, or less, than it holds.
std::filesystem::path lyingSizes(const std::filesystem::path& from, const std::string& file, uint32_t stated) {
    std::string b = bytesOf(from);
    for (size_t at = 0; (at = b.find("PK\x03\x04", at)) != std::string::npos; at += 4) put32(b, at + 22, stated);
    for (size_t at = 0; (at = b.find("PK\x01\x02", at)) != std::string::npos; at += 4) put32(b, at + 24, stated);
    const std::filesystem::path p = xlsxTestDir() / file;
    std::ofstream(p, std::ios::binary) << b;
    return p;
}

// A line break in a cell stays inside its cell: one row, one value.
TEST(XlsxHostile, ALineBreakInACellKeepsItsRow) {
    const std::filesystem::path book =
        package("breaks.xlsx",
                {{"xl/worksheets/sheet1.xml",
                  sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>NEFT\nSHREE&#13;\nGANESH</t></is></c>"
                           "<c r=\"B1\"><v>5000</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>CHQ 12</t></is></c></row>")}});
    std::string text, error;
    ASSERT_TRUE(kx::xlsxSheetText(book, ',', text, error)) << error;
    EXPECT_EQ(text, "NEFT SHREE  GANESH,5000\nCHQ 12\n");
}

// Each hostile package is refused with its reason before its memory is taken.
TEST(XlsxHostile, HostilePackagesAreRefused) {
    std::string zeros(size_t(8) << 20, '0');
    const std::string bombXml =
        sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + zeros + "</t></is></c></row>");
    const std::filesystem::path bomb = package("bomb.xlsx", {{"xl/worksheets/sheet1.xml", bombXml}});
    zeros.clear();
    const std::filesystem::path small =
        package("small.xlsx", {{"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}});
    std::string wide;
    for (int c = 0; c < 1000; ++c) wide += "<c t=\"inlineStr\"><is><t>ABC</t></is></c>";
    const struct {
        const char* name;
        std::filesystem::path book;
        const char* reason;
    } cases[] = {
        {"a column past XFD",
         package("zzz.xlsx",
                 {{"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"ZZZZZZZ1\"><v>1</v></c></row>")}}),
         "Cell ZZZZZZZ1 of row 1 lies beyond column XFD"},
        {"column XFE",
         package("xfe.xlsx", {{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"XFE1\"><v>1</v></c></row>")}}),
         "Cell XFE1 of row 1 lies beyond column XFD"},
        {"a member stating 0xFFFFFFF0 bytes", lyingSizes(small, "huge.xlsx", 0xFFFFFFF0u), "states 4294967280 bytes"},
        {"a zip bomb", bomb, "compressed: no sheet packs so tight"},
        {"a bomb stating less than it holds", lyingSizes(bomb, "liar.xlsx", 1u << 20), ""},
        {"a row wider than a line",
         package("wide.xlsx", {{"xl/worksheets/sheet1.xml", sheetXml("<row>" + wide + "</row>")}}),
         "Row 1 of the sheet is longer than 1270 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text, error;
        EXPECT_FALSE(kx::xlsxSheetText(c.book, ',', text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(text, "");
    }
    // XFD itself is a column, but its row's delimiters alone pass an import line.
    std::string text, error;
    EXPECT_FALSE(kx::xlsxSheetText(
        package("xfd.xlsx", {{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"XFD1\"><v>7</v></c></row>")}}), ',',
        text, error));
    EXPECT_NE(error.find("Row 1 of the sheet is longer than 1270 characters"), std::string::npos) << error;
    ASSERT_TRUE(kx::xlsxSheetText(
        package("ax.xlsx", {{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"AX1\"><v>7</v></c></row>")}}), ',', text,
        error))
        << error;
    EXPECT_EQ(text, std::string(49, ',') + "7\n");
}

// Reading the hostile packages takes less than 100 MB at its peak (a child process reads them; its
// largest resident size is the measure).
TEST(XlsxHostile, PeakMemoryStaysUnder100MB) {
    // The tests' own code compiles alike in the sanitizer build: whether the address sanitizer is
    // linked in is asked of the program itself.
    if (::dlsym(RTLD_DEFAULT, "__asan_init") != nullptr) GTEST_SKIP() << "the sanitizer's shadow memory is no measure";
    std::string zeros(size_t(8) << 20, '0');
    const std::filesystem::path bomb = package(
        "bomb2.xlsx", {{"xl/worksheets/sheet1.xml",
                        sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + zeros + "</t></is></c></row>")}});
    zeros.clear();
    zeros.shrink_to_fit();
    // A sheet of many rows, each naming one long shared text many times over.
    std::string rows;
    for (int r = 1; r <= 2000; ++r) {
        rows += "<row>";
        for (int c = 0; c < 3; ++c) rows += "<c t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    const std::filesystem::path many =
        package("many.xlsx", {{"xl/sharedStrings.xml", "<sst><si><t>" + std::string(400, 'X') + "</t></si></sst>"},
                              {"xl/worksheets/sheet1.xml", sheetXml(rows)}});
    const std::filesystem::path liar = lyingSizes(bomb, "liar2.xlsx", 1u << 20);
    const std::filesystem::path zzz = package(
        "zzz2.xlsx", {{"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"ZZZZZZZ1\"><v>1</v></c></row>")}});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const auto& b : {bomb, many, liar, zzz}) {
            std::string text, error;
            kx::xlsxSheetText(b, ',', text, error);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    rusage use{};
    ::getrusage(RUSAGE_CHILDREN, &use);
    EXPECT_LT(use.ru_maxrss, 100L * 1024) << "peak " << use.ru_maxrss << " KB";
}

}  // namespace
