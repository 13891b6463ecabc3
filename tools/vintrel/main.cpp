// vintrel: the QR image maker. Its one argument is "text|file|width|height": the QR code of the
// text is written as a PNG image to the file (a DOS path through the drive mapping). The image is
// square, with a quiet zone of four modules round the code and each module a square of whole
// pixels, at least four: the side is the first multiple of the modules that reaches the larger
// of the width and the height asked (pixels; 72 when not a number). Its physical size (the PNG's
// pixel density) makes it print that many points wide, and never less than 40 mm, so that a
// reader decodes it from paper and from a PDF page. The text may itself hold "|": the last three
// fields are the file, the width and the height. Every call is recorded in KX_STANDIN_LOG
// (default C:\cntr_dir\standin.log). Ends with 1 when the code or the image cannot be made, 2 on a
// wrong call.
#include <png.h>
#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "print/standin.h"
#include "runtime/sys/paths.h"

namespace {

int sizeOf(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || v <= 0) return 72;
    return int(std::min(v, 4096L));
}

// The quiet zone round the code and the least pixels a module, as readers need them.
constexpr int kQuietModules = 4, kLeastPixels = 4;
// The least printed width of the image (40 mm) in inches.
constexpr double kLeastInches = 40.0 / 25.4;

// Writes the code as a square grey-scale PNG of whole-pixel modules, side pixels asked at least,
// with its quiet zone and the pixel density that prints it side points (or 40 mm) wide.
bool writePng(const QRcode& code, const std::filesystem::path& out, int side) {
    const int modules = code.width + 2 * kQuietModules;
    const int pixels = std::max(kLeastPixels, (side + modules - 1) / modules);
    const int width = modules * pixels;
    const double inches = std::max(kLeastInches, side / 72.0);
    // Pixels a metre, rounded down: the image prints at least as wide as worked out.
    const auto density = png_uint_32(width / (inches * 0.0254));
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(width), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(png, info, density, density, PNG_RESOLUTION_METER);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(width), 255);
        for (int y = 0; y < width; ++y) {
            const int my = y / pixels - kQuietModules;
            for (int x = 0; x < width; ++x) {
                const int mx = x / pixels - kQuietModules;
                const bool dark = mx >= 0 && my >= 0 && mx < code.width && my < code.width &&
                                  (code.data[size_t(my) * size_t(code.width) + size_t(mx)] & 1);
                row[size_t(x)] = dark ? 0 : 255;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::filesystem::remove(out);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    kx::recordStandInCall("vintrel", argc, argv);
    if (argc != 2) {
        std::cerr << "usage: vintrel \"text|file|width|height\"\n";
        return 2;
    }
    std::string arg = argv[1];
    std::vector<std::string> tail;  // height, width, file (from the right)
    for (int i = 0; i < 3; ++i) {
        const size_t bar = arg.rfind('|');
        if (bar == std::string::npos) {
            std::cerr << "vintrel: the argument is text|file|width|height\n";
            return 2;
        }
        tail.push_back(arg.substr(bar + 1));
        arg.erase(bar);
    }
    const std::filesystem::path out = xb::hostPath(tail[2], true);
    if (out.empty()) {
        std::cerr << "vintrel: no image file " << tail[2] << '\n';
        return 1;
    }
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(arg.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code) {
        std::cerr << "vintrel: the text does not fit a QR code\n";
        return 1;
    }
    if (!writePng(*code, out, std::max(sizeOf(tail[1]), sizeOf(tail[0])))) {
        std::cerr << "vintrel: cannot write " << out << '\n';
        return 1;
    }
    return 0;
}
