// A print file as a PDF: the dot-matrix print file the section printer and the reports write
// (code page 437 text with the printer's control strings) set on A4 pages.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

struct PdfResult {
    bool ok = false;
    int pages = 0;
    std::string error;                  // why it failed ("" when ok)
    std::vector<std::string> warnings;  // what was left out of a PDF that was still made
};

// The printer's own code that makes the rest of its print line an image: ESC ESC "I" and the DOS
// path of a PNG file. Only a line the print format marks so is an image; a printed line that
// merely reads like a file name stays text.
std::string printImageCode(const std::string& dosPath);
// The print lines, from its own down, that the image a print line names takes on a PDF page laid
// out for pageLength lines (0 when the line names none or the image cannot be read). An image
// prints at the size its pixel density gives (a point a pixel when it gives none), so that the
// printer can keep the lines under it blank.
int printImageLines(const std::string& line, int pageLength);

// Renders the print file `in` to the PDF `out` (replaced). 80 columns print at 10 characters per
// inch; a page whose widest line does not fit is set smaller. A page ends at a form feed or
// after the page length (72 lines, or the length an ESC "C" sets). Condensed, 12 pitch, double
// width, underline and bold (double strike or emphasis) change the look; every other control
// string is dropped. An image code shows the PNG it names at its place (its top left corner at the
// top of the code's line, moved in as far as the image needs to lie whole inside the page's
// margins); an image that is missing or damaged leaves its place blank and is told in the
// warnings. The font is DejaVu Sans Mono from `fontDir` (default: the Debian folder, or
// KX_PDF_FONT_DIR when set).
PdfResult renderPrintFileToPdf(const std::filesystem::path& in, const std::filesystem::path& out,
                               const std::filesystem::path& fontDir = {});

}  // namespace kx
