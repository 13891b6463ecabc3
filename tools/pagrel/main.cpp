// pagrel: the outside print program. Its arguments are the file, the mode, the printer or driver
// and the font, each its own argument (a folder name may hold any character); the older single
// argument "file|mode|printer|font" is still taken, its last three "|" separating the parts.
//   mode "2"      renders the print file (a DOS path through the drive mapping) to the same name
//                 with the extension ".pdf"; ends with 1 when the file is missing or unreadable
//                 or the PDF cannot be written; an image that cannot be shown is told on standard
//                 error and its place left blank;
//   mode "1", "3" print on a desktop printer: no printers exist here, so the call is only recorded.
// Every call is recorded in KX_STANDIN_LOG (default C:\cntr_dir\standin.log).
#include <iostream>
#include <string>
#include <vector>

#include "print/pdf.h"
#include "print/standin.h"
#include "runtime/sys/paths.h"

namespace {

// The parts of the single argument: the file keeps every "|" before the last three.
std::vector<std::string> joinedParts(const std::string& arg) {
    std::vector<std::string> tail;
    size_t end = arg.size();
    while (tail.size() < 3) {
        const size_t bar = end == 0 ? std::string::npos : arg.rfind('|', end - 1);
        if (bar == std::string::npos) break;
        tail.insert(tail.begin(), arg.substr(bar + 1, end - bar - 1));
        end = bar;
    }
    tail.insert(tail.begin(), arg.substr(0, end));
    return tail;
}

}  // namespace

int main(int argc, char** argv) {
    kx::recordStandInCall("pagrel", argc, argv);
    std::vector<std::string> f;
    if (argc == 2)
        f = joinedParts(argv[1]);
    else if (argc == 5)
        f.assign(argv + 1, argv + 5);
    if (f.size() < 2) {
        std::cerr << "usage: pagrel file mode printer font\n";
        return 2;
    }
    if (f[1] != "2") return 0;
    const std::filesystem::path in = xb::hostPath(f[0], true);
    if (in.empty() || !std::filesystem::is_regular_file(in)) {
        std::cerr << "pagrel: no print file " << f[0] << '\n';
        return 1;
    }
    std::filesystem::path out = in;
    out.replace_extension(".pdf");
    const kx::PdfResult r = kx::renderPrintFileToPdf(in, out);
    for (const std::string& w : r.warnings) std::cerr << "pagrel: " << w << '\n';
    if (!r.ok) {
        std::cerr << "pagrel: " << r.error << '\n';
        return 1;
    }
    return 0;
}
