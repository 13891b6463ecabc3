// A print file as a PDF: the dot-matrix print file the section printer and the reports write
// (code page 437 text with the printer's control strings) set on A4 pages.
#pragma once

#include <filesystem>
#include <string>

namespace kx {

struct PdfResult {
    bool ok = false;
    int pages = 0;
    std::string error;  // why it failed ("" when ok)
};

// Renders the print file `in` to the PDF `out` (replaced). 80 columns print at 10 characters per
// inch; a page whose widest line does not fit is set smaller. A page ends at a form feed or
// after the page length (72 lines, or the length an ESC "C" sets). Condensed, 12 pitch, double
// width, underline and bold (double strike or emphasis) change the look; every other control
// string is dropped. The font is DejaVu Sans Mono from `fontDir` (default: the Debian folder,
// or KX_PDF_FONT_DIR when set).
PdfResult renderPrintFileToPdf(const std::filesystem::path& in, const std::filesystem::path& out,
                               const std::filesystem::path& fontDir = {});

}  // namespace kx
