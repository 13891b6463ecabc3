// A print file as a PDF (libhpdf, DejaVu Sans Mono embedded through the UTF-8 encoder).
#include "print/pdf.h"

#include <hpdf.h>
#include <png.h>

#include <csetjmp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/codepage.h"
#include "runtime/value/cp437.h"

namespace kx {

namespace {

constexpr char ESC = 27;

// The look a run of text is printed in.
struct Style {
    bool condensed = false;  // SI .. DC2
    bool elite = false;      // ESC "M" .. ESC "P" (12 pitch)
    bool wide = false;       // ESC "W" 1 .. ESC "W" 0
    bool wideLine = false;   // SO: double width to the end of the line
    bool bold = false;       // ESC "G" / ESC "E"
    bool emphasis = false;
    bool underline = false;  // ESC "-" 1
    bool isBold() const { return bold || emphasis; }
    // The width of one character in inches.
    double cell() const {
        const double base = condensed ? 1.0 / 17.14 : elite ? 1.0 / 12.0 : 1.0 / 10.0;
        return (wide || wideLine) ? base * 2 : base;
    }
    bool sameLook(const Style& o) const {
        return cell() == o.cell() && isBold() == o.isBold() && underline == o.underline;
    }
};

struct Run {
    double x = 0;  // inches from the left edge of the text
    Style style;
    std::string text;  // UTF-8
    int count = 0;     // characters
    double width() const { return count * style.cell(); }
};

struct Line {
    std::vector<Run> runs;
};

// An image code: the picture's top left corner at the code's place.
struct ImageMark {
    int row = 0;
    double x = 0;      // inches from the left edge of the text
    std::string file;  // DOS path
};

struct Page {
    int length = 72;  // lines of 1/6 inch the page is laid out for
    std::vector<Line> lines;
    std::vector<ImageMark> images;
    bool empty() const {
        return images.empty() && std::all_of(lines.begin(), lines.end(), [](const Line& l) { return l.runs.empty(); });
    }
};

// The printer's defined graphic characters (ESC letter ESC) as the box-drawing byte they stand for.
int graphicByte(char letter) {
    static const char kLetters[] = "QRSTUVWXYZ[";
    static const int kBytes[] = {179, 180, 191, 192, 193, 194, 195, 196, 197, 217, 218};
    for (int i = 0; kLetters[i]; ++i)
        if (kLetters[i] == letter) return kBytes[i];
    return 0;
}

// Reads the print file into pages of lines of styled runs.
class PdfParser {
public:
    explicit PdfParser(const std::string& bytes) : b_(bytes) {}

    std::vector<Page> parse() {
        pages_.emplace_back();
        while (i_ < b_.size()) step();
        while (pages_.size() > 1 && pages_.back().empty()) pages_.pop_back();
        return std::move(pages_);
    }

private:
    const std::string& b_;
    size_t i_ = 0;
    std::vector<Page> pages_;
    int length_ = 72;
    int row_ = 0;
    double x_ = 0;
    Style style_;

    unsigned char at(size_t k) const { return k < b_.size() ? static_cast<unsigned char>(b_[k]) : 0; }

    void newPage() {
        pages_.emplace_back();
        pages_.back().length = length_;
        row_ = 0;
        x_ = 0;
    }

    void put(unsigned char c) {
        if (row_ >= pages_.back().length) newPage();
        Page& p = pages_.back();
        if (int(p.lines.size()) <= row_) p.lines.resize(size_t(row_) + 1);
        std::vector<Run>& runs = p.lines[size_t(row_)].runs;
        if (runs.empty() || !runs.back().style.sameLook(style_) || runs.back().x + runs.back().width() != x_) {
            runs.push_back(Run{x_, style_, {}, 0});
        }
        xb::appendUtf8(runs.back().text, unsigned(xb::kCp437[c]));
        ++runs.back().count;
        x_ += style_.cell();
    }

    void lineFeed() {
        ++row_;
        x_ = 0;
        style_.wideLine = false;
    }

    static bool on(unsigned char n) { return n == 1 || n == '1'; }

    // An ESC sequence starting at i_ (the ESC itself).
    void escape() {
        const unsigned char c = at(i_ + 1);
        if (c == ESC) {  // the printer's own codes: image, logo folder, ESC ESC "b"/"c"
            if (at(i_ + 2) == 'I') {
                size_t end = i_ + 3;
                while (end < b_.size() && at(end) != '\r' && at(end) != '\n') ++end;
                std::string name = b_.substr(i_ + 3, end - i_ - 3);
                while (!name.empty() && name.back() == ' ') name.pop_back();
                if (row_ >= pages_.back().length) newPage();
                pages_.back().images.push_back({row_, x_, name});
                i_ = end;
                return;
            }
            if (at(i_ + 2) == '`') {
                size_t end = i_ + 3, last = std::string::npos;
                while (end < b_.size() && at(end) > ' ') {
                    if (at(end) == '\\') last = end;
                    ++end;
                }
                i_ = last == std::string::npos ? end : last + 1;
            } else {
                i_ += 3;
            }
            return;
        }
        if (const int g = graphicByte(char(c)); g && at(i_ + 2) == ESC) {
            put(static_cast<unsigned char>(g));
            i_ += 3;
            return;
        }
        switch (c) {
        case 'C':  // page length: lines, or 0 and inches
            if (at(i_ + 2) == 0) {
                if (at(i_ + 3) > 0) length_ = at(i_ + 3) * 6;
                i_ += 4;
            } else {
                if (at(i_ + 2) > 0) length_ = at(i_ + 2);
                i_ += 3;
            }
            if (row_ == 0 && pages_.back().empty()) pages_.back().length = length_;
            return;
        case 'W':
            style_.wide = on(at(i_ + 2));
            i_ += 3;
            return;
        case '-':
            style_.underline = on(at(i_ + 2));
            i_ += 3;
            return;
        case 'M':
            style_.elite = true;
            i_ += 2;
            return;
        case 'P':
            style_.elite = false;
            i_ += 2;
            return;
        case 'G':
            style_.bold = true;
            i_ += 2;
            return;
        case 'H':
            style_.bold = false;
            i_ += 2;
            return;
        case 'E':
            style_.emphasis = true;
            i_ += 2;
            return;
        case 'F':
            style_.emphasis = false;
            i_ += 2;
            return;
        case 15:
            style_.condensed = true;
            i_ += 2;
            return;
        case '@':
            style_ = Style{};
            i_ += 2;
            return;
        case 'j':
        case 'J':
        case 'x':
        case 'k':
        case 'l':
        case 'Q':
        case 'S':
        case 'w':
        case 'a':
        case 't':
        case 'R':
        case 'N':
        case '3':
        case 'A':
        case 'U':
        case 'p':
        case '!':
        case 'r':
            i_ += 3;
            return;
        case '$':
        case '\\':
            i_ += 4;
            return;
        default:
            i_ += 2;
            return;
        }
    }

    void step() {
        const unsigned char c = at(i_);
        switch (c) {
        case ESC:
            escape();
            return;
        case '\r':
            if (at(i_ + 1) == '\n') {
                lineFeed();
                i_ += 2;
            } else {
                x_ = 0;
                ++i_;
            }
            return;
        case '\n':
            lineFeed();
            ++i_;
            return;
        case '\f':
            newPage();
            ++i_;
            return;
        case 15:
            style_.condensed = true;
            ++i_;
            return;
        case 18:
            style_.condensed = false;
            ++i_;
            return;
        case 14:
            style_.wideLine = true;
            ++i_;
            return;
        case 20:
            style_.wideLine = false;
            ++i_;
            return;
        case '\b':
            x_ = std::max(0.0, x_ - style_.cell());
            ++i_;
            return;
        case '\t': {
            const double tab = 8 * style_.cell();
            x_ = (int(x_ / tab + 1e-9) + 1) * tab;
            ++i_;
            return;
        }
        default:
            if (c >= 32) put(c);
            ++i_;
            return;
        }
    }
};

void onHpdfError(HPDF_STATUS, HPDF_STATUS, void* data) { *static_cast<bool*>(data) = true; }

// --- PNG images ---------------------------------------------------------------------------------

// The size an image prints at, in points.
struct ImageSize {
    double width = 0, height = 0;
};

// A PNG file read whole by libpng before the PDF library sees it: libpng's own handler ends the
// process on a damaged file, so errors come back here as a message instead.
struct PngRead {
    const std::string* bytes = nullptr;
    size_t at = 0;
    char why[200] = {};
    // The image's size in pixels and its pixel density (pixels a metre; 0 when it gives none).
    png_uint_32 width = 0, height = 0, xDensity = 0, yDensity = 0;
};

void pngFailed(png_structp png, png_const_charp msg) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(r->why, sizeof r->why, "%s", msg ? msg : "damaged image");
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

void pngBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (n > r->bytes->size() - r->at) png_error(png, "the file is cut short");
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

// The largest image side taken, in pixels (a QR code is a few hundred).
constexpr png_uint_32 kMaxImageSide = 10000;

// Decodes every row of r's bytes and the chunks after them; false (and r.why) when the image is
// not whole. libpng's errors jump back to the setjmp: nothing here has a destructor to skip, and
// what changes after it is volatile or lives in r.
bool decodePng(PngRead& r) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngFailed, pngWarned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(r.why, sizeof r.why, "out of memory");
        return false;
    }
    png_bytep volatile row = nullptr;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
        png_set_read_fn(png, &r, pngBytes);
        png_read_info(png, info);
        r.width = png_get_image_width(png, info);
        r.height = png_get_image_height(png, info);
        png_uint_32 dx = 0, dy = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &dx, &dy, &unit) && unit == PNG_RESOLUTION_METER) {
            r.xDensity = dx;
            r.yDensity = dy;
        }
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
        const png_uint_32 height = png_get_image_height(png, info);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, nullptr);
        png_read_end(png, nullptr);
    }
    if (row) png_free(png, row);
    png_destroy_read_struct(&png, &info, nullptr);
    return r.why[0] == 0;
}

// "" when the bytes are a whole PNG image, else what is wrong with them; size: its printed size.
std::string pngFault(const std::string& bytes, ImageSize& size) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return "not a PNG image";
    PngRead r;
    r.bytes = &bytes;
    if (!decodePng(r)) return r.why;
    // An image that gives its pixel density prints at that size, any other a point a pixel.
    constexpr double kPointsAMetre = 72 / 0.0254;
    size.width = r.xDensity > 0 ? r.width * kPointsAMetre / r.xDensity : r.width;
    size.height = r.yDensity > 0 ? r.height * kPointsAMetre / r.yDensity : r.height;
    return {};
}

// The bytes of a whole PNG image and its printed size, or why it cannot be shown.
bool readImage(const std::string& dosPath, std::string& bytes, ImageSize& size, std::string& why) {
    const std::filesystem::path host = xb::hostPath(dosPath);
    std::error_code ec;
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) {
        why = "no such file";
        return false;
    }
    std::ifstream f(host, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (!f && !f.eof()) {
        why = "cannot be read";
        return false;
    }
    why = pngFault(bytes, size);
    return why.empty();
}

constexpr double kPageW = 595.0, kPageH = 842.0;   // A4 in points
constexpr double kMarginX = 7.2, kMarginY = 18.0;  // the left margin one column of 10 cpi
constexpr double kAdvance = 1233.0 / 2048.0;       // the font's advance width per unit of size

// The height of a print line on a page laid out for length lines: a sixth of an inch, less when
// the page's lines would not fit on A4.
double lineHeight(int length) { return std::min(12.0, (kPageH - 2 * kMarginY) / std::max(length, 1)); }

}  // namespace

std::string printImageCode(const std::string& dosPath) { return std::string("\x1b\x1bI") + dosPath; }

int printImageLines(const std::string& line, int pageLength) {
    const std::string code = printImageCode("");
    const size_t at = line.find(code);
    if (at == std::string::npos) return 0;
    std::string name = line.substr(at + code.size());
    name.erase(std::min(name.size(), name.find_first_of("\r\n")));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::string bytes, why;
    ImageSize size;
    if (!readImage(name, bytes, size, why)) return 0;
    return std::max(1, int(std::ceil(size.height / lineHeight(pageLength) - 1e-9)));
}

PdfResult renderPrintFileToPdf(const std::filesystem::path& in, const std::filesystem::path& out,
                               const std::filesystem::path& fontDir) {
    PdfResult r;
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        r.error = "cannot read " + in.string();
        return r;
    }
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (f.bad()) {
        r.error = "cannot read " + in.string();
        return r;
    }
    const std::vector<Page> pages = PdfParser(bytes).parse();

    std::filesystem::path dir = fontDir;
    if (dir.empty()) {
        const char* env = std::getenv("KX_PDF_FONT_DIR");
        dir = env && *env ? env : "/usr/share/fonts/truetype/dejavu";
    }
    const std::string regular = (dir / "DejaVuSansMono.ttf").string();
    const std::string boldFile = (dir / "DejaVuSansMono-Bold.ttf").string();
    for (const std::string& file : {regular, boldFile}) {
        if (!std::filesystem::exists(file)) {
            r.error = "font missing: " + file;
            return r;
        }
    }

    bool failed = false;
    HPDF_Doc pdf = HPDF_New(onHpdfError, &failed);
    if (!pdf) {
        r.error = "PDF library failed to start";
        return r;
    }
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(pdf);
    HPDF_SetCurrentEncoder(pdf, "UTF-8");
    const char* regName = HPDF_LoadTTFontFromFile(pdf, regular.c_str(), HPDF_TRUE);
    const char* boldName = HPDF_LoadTTFontFromFile(pdf, boldFile.c_str(), HPDF_TRUE);
    HPDF_Font font = regName ? HPDF_GetFont(pdf, regName, "UTF-8") : nullptr;
    HPDF_Font bold = boldName ? HPDF_GetFont(pdf, boldName, "UTF-8") : nullptr;
    if (failed || !font || !bold) {
        HPDF_Free(pdf);
        r.error = "cannot load the font";
        return r;
    }

    for (const Page& pg : pages) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, HPDF_REAL(kPageW));
        HPDF_Page_SetHeight(page, HPDF_REAL(kPageH));
        double widest = 0;
        for (const Line& l : pg.lines)
            for (const Run& run : l.runs) widest = std::max(widest, run.x + run.width());
        const double avail = kPageW - 2 * kMarginX;
        const double scale = widest * 72 > avail ? avail / (widest * 72) : 1.0;
        const int length = std::max(pg.length, int(pg.lines.size()));
        const double lineH = lineHeight(length);
        struct Rule {
            double x, y, w;
        };
        std::vector<Rule> rules;
        HPDF_Page_BeginText(page);
        // The text state is set only where it changes: each number written costs the library
        // far more than the text itself.
        HPDF_Font curFont = nullptr;
        double curSize = 0, curStretch = 0, lineX = 0, lineY = 0, atX = -1, atY = -1;
        for (size_t row = 0; row < pg.lines.size(); ++row) {
            const double baseline = kPageH - kMarginY - lineH * double(row + 1) + lineH * 0.2;
            for (const Run& run : pg.lines[row].runs) {
                const double cellPt = run.style.cell() * 72 * scale;
                const double size = std::min(cellPt / kAdvance, lineH);
                const double stretch = cellPt / (size * kAdvance);
                const double x = kMarginX + run.x * 72 * scale;
                HPDF_Font face = run.style.isBold() ? bold : font;
                if (face != curFont || size != curSize) {
                    HPDF_Page_SetFontAndSize(page, face, HPDF_REAL(size));
                    curFont = face;
                    curSize = size;
                }
                if (stretch != curStretch) {
                    HPDF_Page_SetTextMatrix(page, HPDF_REAL(stretch), 0, 0, 1, HPDF_REAL(x), HPDF_REAL(baseline));
                    curStretch = stretch;
                    lineX = x;
                    lineY = baseline;
                } else if (std::abs(x - atX) > 1e-3 || std::abs(baseline - atY) > 1e-3) {
                    HPDF_Page_MoveTextPos(page, HPDF_REAL((x - lineX) / stretch), HPDF_REAL(baseline - lineY));
                    lineX = x;
                    lineY = baseline;
                }
                HPDF_Page_ShowText(page, run.text.c_str());
                atX = x + run.count * cellPt;
                atY = baseline;
                if (run.style.underline) rules.push_back({x, baseline - lineH * 0.12, run.count * cellPt});
            }
        }
        HPDF_Page_EndText(page);
        // A missing or damaged image leaves its place blank; the PDF is still made.
        for (const ImageMark& im : pg.images) {
            std::string png, why;
            ImageSize size;
            HPDF_Image img = nullptr;
            if (readImage(im.file, png, size, why)) {
                img = HPDF_LoadPngImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(png.data()),
                                               HPDF_UINT(png.size()));
                if (!img) {
                    why = "not a PNG image the PDF can hold";
                    failed = false;
                    HPDF_ResetError(pdf);
                }
            }
            if (!img) {
                r.warnings.push_back("image " + im.file + " left out: " + why);
                continue;
            }
            // The image hangs from the top of its line, kept whole inside the page's margins.
            const double w = size.width, h = size.height;
            double x = kMarginX + im.x * 72 * scale, top = kPageH - kMarginY - lineH * double(im.row);
            x = std::max(kMarginX, std::min(x, kPageW - kMarginX - w));
            top = std::min(kPageH - kMarginY, std::max(top, kMarginY + h));
            HPDF_Page_DrawImage(page, img, HPDF_REAL(x), HPDF_REAL(top - h), HPDF_REAL(w), HPDF_REAL(h));
        }
        if (!rules.empty()) {
            HPDF_Page_SetLineWidth(page, 0.5);
            for (const Rule& u : rules) {
                HPDF_Page_MoveTo(page, HPDF_REAL(u.x), HPDF_REAL(u.y));
                HPDF_Page_LineTo(page, HPDF_REAL(u.x + u.w), HPDF_REAL(u.y));
            }
            HPDF_Page_Stroke(page);
        }
        if (failed) break;
    }
    // The document is made in memory and written under a passing name beside out, synced and
    // renamed over it: a run stopped on the way or a full disk leaves the earlier PDF as it was.
    std::string doc;
    if (!failed) failed = HPDF_SaveToStream(pdf) != HPDF_OK;
    if (!failed) failed = HPDF_ResetStream(pdf) != HPDF_OK;
    if (!failed) {
        doc.resize(HPDF_GetStreamSize(pdf));
        size_t got = 0;
        while (!failed && got < doc.size()) {
            HPDF_UINT32 n = HPDF_UINT32(doc.size() - got);
            const HPDF_STATUS st = HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(doc.data() + got), &n);
            got += n;
            if (n == 0 || (st != HPDF_OK && got < doc.size())) failed = true;
        }
    }
    HPDF_Free(pdf);
    if (failed) {
        r.error = "PDF library failed to make " + out.string();
        return r;
    }
    errno = 0;
    if (!xb::writeHostFileWhole(out, doc)) {
        const int why = errno;
        r.error = "cannot write " + out.string() + (why != 0 ? std::string(" (") + std::strerror(why) + ")" : "") +
                  ", the earlier file stays";
        return r;
    }
    r.ok = true;
    r.pages = int(pages.size());
    return r;
}

}  // namespace kx
