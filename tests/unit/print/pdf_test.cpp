// The print file as a PDF, read back with pdftotext and pdfinfo: the lines without their control
// strings, the box-drawing bytes as box-drawing characters, a page for each form feed, a wide
// condensed line whole on its page; and pagrel's exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_tools.h"
#include "print/pdf.h"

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
// print file ends it with 1; every call is recorded with its one argument as it came.
TEST_F(PdfRender, PagrelRendersModeTwoAndFailsOnAMissingFile) {
    const std::string pagrel = std::string(KX_BINARY_DIR) + "/tools/pagrel";
    fs::create_directories(dir / "my dir;x&y");
    write("my dir;x&y/it's.prn", "hello\r\n");
    const std::string env = "KX_DRIVE_C=" + sq(dir.string()) + " KX_STANDIN_LOG=" + sq((dir / "log").string()) + " ";
    const std::string arg = "C:\\my dir;x&y\\it's.prn|2|PDF Driver|0";
    EXPECT_EQ(std::system((env + pagrel + " " + sq(arg)).c_str()), 0);
    EXPECT_NE(text(dir / "my dir;x&y" / "it's.pdf").find("hello"), std::string::npos);
    EXPECT_NE(std::system((env + pagrel + " 'C:\\nothing.prn|2|PDF|0' 2>/dev/null").c_str()), 0);
    std::ifstream log(dir / "log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "pagrel\t" + arg + "\npagrel\tC:\\nothing.prn|2|PDF|0\n");
}

}  // namespace
