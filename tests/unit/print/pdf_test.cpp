// The print file as a PDF, read back with pdftotext and pdfinfo: the lines without their control
// strings, the box-drawing bytes as box-drawing characters, a page for each form feed, a wide
// condensed line whole on its page; and pagrel's exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_tools.h"
#include "print/pdf.h"
#include "runtime/sys/paths.h"

namespace fs = std::filesystem;

namespace {

using printtest::run;
using printtest::sq;

// pdftotext's lines without the page's left margin (the blanks every line starts with) and
// without trailing blanks, form feeds and empty lines at the end.
std::string pageLines(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> lines;
    size_t margin = std::string::npos;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '\f') line.erase(0, 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
        if (!line.empty()) margin = std::min(margin, line.find_first_not_of(' '));
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const std::string& l : lines) out += (l.empty() ? l : l.substr(margin)) + "\n";
    return out;
}

class PdfRender : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kx_pdf_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    // The text at the pitch of 80 columns (10 characters per inch), each blank kept.
    std::string text(const fs::path& pdf) {
        return pageLines(run("pdftotext -fixed 7.2 " + sq(pdf.string()) + " - 2>/dev/null"));
    }
    // The text of pages set smaller (words and single blanks kept).
    std::string layout(const fs::path& pdf) { return run("pdftotext -layout " + sq(pdf.string()) + " - 2>/dev/null"); }
    int pages(const fs::path& pdf) {
        const std::string info = run("pdfinfo " + sq(pdf.string()) + " 2>/dev/null");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    fs::path dir;
};

TEST_F(PdfRender, LinesReadBackWithoutTheirControlStrings) {
    // Page length, condensed, 12 pitch, double width, underline, bold, the logo code and a
    // graphic code of the printer: none of them print as characters.
    const std::string file = std::string(
                                 "\x1b"
                                 "CH") +
                             "SALE BILL\r\n" +
                             "\x1bG"
                             "Bold"
                             "\x1bH"
                             " and " +
                             "\x0f"
                             "condensed"
                             "\x12"
                             " and " +
                             "\x1bM"
                             "elite"
                             "\x1bP"
                             "\r\n" +
                             "\x1bW\x01"
                             "WIDE" +
                             "\x1bW0"
                             " "
                             "\x1b-\x01"
                             "under"
                             "\x1b-0"
                             "\r\n" +
                             "\x1b\x1b`C:\\KX\\" + "After logo\r\n";
    const fs::path pdf = dir / "t.pdf";
    const kx::PdfResult r = kx::renderPrintFileToPdf(write("t.prn", file), pdf);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pages, 1);
    const std::string t = layout(pdf);  // pitches mixed on a line
    EXPECT_NE(t.find("SALE BILL"), std::string::npos) << t;
    EXPECT_NE(t.find("Bold and condensed and elite"), std::string::npos) << t;
    EXPECT_NE(t.find("WIDE"), std::string::npos) << t;
    EXPECT_NE(t.find("under"), std::string::npos) << t;
    EXPECT_NE(t.find("After logo"), std::string::npos) << t;
    EXPECT_EQ(t.find("KX"), std::string::npos) << t;
    EXPECT_EQ(t.find('\x1b'), std::string::npos);
}

TEST_F(PdfRender, BoxDrawingBytesComeBackAsBoxDrawingCharacters) {
    const std::string file =
        "\xda\xc4\xc4\xbf\r\n\xb3  \xb3\r\n\xc0\xc4\xc4\xd9\r\n"
        "\x1bQ\x1b\x1bX\x1b\r\n";
    const fs::path pdf = dir / "box.pdf";
    ASSERT_TRUE(kx::renderPrintFileToPdf(write("box.prn", file), pdf).ok);
    EXPECT_EQ(text(pdf), "┌──┐\n│  │\n└──┘\n│─\n");
}

TEST_F(PdfRender, AFormFeedOrThePageLengthEndsAPage) {
    const fs::path one = dir / "ff.pdf";
    ASSERT_TRUE(kx::renderPrintFileToPdf(write("ff.prn", "first\r\n\x0csecond\r\n\x0c\n\n"), one).ok);
    EXPECT_EQ(pages(one), 2);  // the closing form feed and tear-off feeds make no empty page
    std::string many;
    for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\r\n";
    const fs::path len = dir / "len.pdf";
    ASSERT_TRUE(kx::renderPrintFileToPdf(write("len.prn",
                                               "\x1b"
                                               "C\x0a" +
                                                   many),
                                         len)
                    .ok);
    EXPECT_EQ(pages(len), 3);  // 10 lines a page
}

TEST_F(PdfRender, AWideCondensedLineIsWholeOnItsPage) {
    std::string wide = "\x0f";
    for (int i = 0; i < 132; ++i) wide += char('A' + i % 26);
    std::string plain(136, 'x');
    plain[0] = 'S';
    plain[135] = 'E';
    const fs::path pdf = dir / "wide.pdf";
    ASSERT_TRUE(kx::renderPrintFileToPdf(write("wide.prn", wide + "\x12\r\n\x0c" + plain + "\r\n"), pdf).ok);
    const std::string t = layout(pdf);
    EXPECT_NE(t.find(wide.substr(1)), std::string::npos) << t;
    EXPECT_NE(t.find(plain), std::string::npos) << t;
}

TEST_F(PdfRender, AMissingFileFailsAndWritesNothing) {
    const kx::PdfResult r = kx::renderPrintFileToPdf(dir / "none.prn", dir / "none.pdf");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(fs::exists(dir / "none.pdf"));
}

// pagrel as a program: mode "2" renders through the drive mapping and ends with 0; a missing
// print file ends it with 1; every call is recorded with its arguments as they came. The parts come
// as four arguments, so a folder may hold "|"; the single joined argument is still taken.
TEST_F(PdfRender, PagrelRendersModeTwoAndFailsOnAMissingFile) {
    const std::string pagrel = std::string(KX_BINARY_DIR) + "/tools/pagrel";
    fs::create_directories(dir / "my dir;x&y|z");
    write("my dir;x&y|z/it's.prn", "hello\r\n");
    write("my dir;x&y|z/two.prn", "joined\r\n");
    const std::string env = "KX_DRIVE_C=" + sq(dir.string()) + " KX_STANDIN_LOG=" + sq((dir / "log").string()) + " ";
    const std::string file = "C:\\my dir;x&y|z\\it's.prn";
    EXPECT_EQ(std::system((env + pagrel + " " + sq(file) + " 2 'PDF Driver' 0").c_str()), 0);
    EXPECT_NE(text(dir / "my dir;x&y|z" / "it's.pdf").find("hello"), std::string::npos);
    const std::string joined = "C:\\my dir;x&y|z\\two.prn|2|PDF|0";
    EXPECT_EQ(std::system((env + pagrel + " " + sq(joined)).c_str()), 0);
    EXPECT_NE(text(dir / "my dir;x&y|z" / "two.pdf").find("joined"), std::string::npos);
    EXPECT_NE(std::system((env + pagrel + " 'C:\\nothing.prn' 2 PDF 0 2>/dev/null").c_str()), 0);
    std::ifstream log(dir / "log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all,
              "pagrel\t" + file + "\t2\tPDF Driver\t0\npagrel\t" + joined + "\npagrel\tC:\\nothing.prn\t2\tPDF\t0\n");
}

// Images: only the image code of a print line shows a PNG. A whole image is drawn at its place;
// one cut short, one whose chunk length is out of range, a text file, an empty file and a missing
// file each leave their place blank with a warning, and the PDF is made with the lines around
// them. A line that merely reads like the name of an image stays text.
TEST_F(PdfRender, OnlyTheImageCodeShowsAnImageAndADamagedOneLeavesItsPlaceBlank) {
    const std::string whole(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
        "\x08\x00\x00\x00\x00\x8c\x9a\xc1\xa2\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\x60\xf8\x0f\x84\xa8"
        "\x04\x00\x4b\xc8\x07\xf9\x6b\xde\x2f\x7c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        71);
    std::string outOfRange = whole;
    outOfRange[33] = '\xff';  // the IDAT chunk's length above 2^31 - 1
    struct Case {
        const char* name;
        std::string bytes;
        bool exists, shown;  // exists false: no file at all
    };
    const Case cases[] = {
        {"whole", whole, true, true},
        {"cut short", whole.substr(0, 45), true, false},
        {"length out of range", outOfRange, true, false},
        {"a text file", "C:\\KX\\BILLPNG.PNG\r\n", true, false},
        {"empty", "", true, false},
        {"missing", "", false, false},
    };
    xb::setDriveMapping('C', dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "qr.png");
        if (c.exists) write("qr.png", c.bytes);
        const fs::path pdf = dir / "img.pdf";
        const kx::PdfResult r = kx::renderPrintFileToPdf(
            write("img.prn", "BEFORE\r\n" + kx::printImageCode("C:\\QR.PNG") + "\r\nAFTER\r\n"), pdf);
        ASSERT_TRUE(r.ok) << r.error;
        const std::string list = run("pdfimages -list " + sq(pdf.string()));
        EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), c.shown ? 3 : 2) << list;
        ASSERT_EQ(r.warnings.size(), c.shown ? 0u : 1u);
        if (!c.shown) {
            EXPECT_EQ(r.warnings[0].rfind("image C:\\QR.PNG left out: ", 0), 0u) << r.warnings[0];
        }
        EXPECT_EQ(text(pdf), "BEFORE\n\nAFTER\n");
        // A whole image of four pixels (a point each) takes its own line; none takes none.
        EXPECT_EQ(kx::printImageLines("QR " + kx::printImageCode("C:\\QR.PNG"), 72), c.shown ? 1 : 0);
    }
    EXPECT_EQ(kx::printImageLines("BEFORE", 72), 0);
    // The name of a whole image printed as a line of text is text.
    write("qr.png", whole);
    const fs::path pdf = dir / "name.pdf";
    const kx::PdfResult r = kx::renderPrintFileToPdf(write("name.prn", "C:\\QR.PNG\r\n"), pdf);
    xb::setDriveMapping('C', {});
    ASSERT_TRUE(r.ok) << r.error;
    const std::string list = run("pdfimages -list " + sq(pdf.string()));
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
    EXPECT_EQ(text(pdf), "C:\\QR.PNG\n");
}

}  // namespace
