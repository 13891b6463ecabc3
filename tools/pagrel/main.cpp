// pagrel: the outside print program. Its one argument is "file|mode|printer-or-driver|font":
//   mode "2"      renders the print file (a DOS path through the drive mapping) to the same name
//                 with the extension ".pdf"; ends with 1 when the file is missing or unreadable
//                 or the PDF cannot be written;
//   mode "1", "3" print on a desktop printer: no printers exist here, so the call is only recorded.
// Every call is recorded in KX_STANDIN_LOG (default C:\cntr_dir\standin.log).
#include <iostream>
#include <string>
#include <vector>

#include "print/pdf.h"
#include "print/standin.h"
#include "runtime/sys/paths.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("pagrel", argc, argv);
    if (argc != 2) {
        std::cerr << "usage: pagrel \"file|mode|printer|font\"\n";
        return 2;
    }
    std::vector<std::string> f;
    std::string arg = argv[1];
    size_t from = 0;
    for (size_t bar; (bar = arg.find('|', from)) != std::string::npos; from = bar + 1)
        f.push_back(arg.substr(from, bar - from));
    f.push_back(arg.substr(from));
    if (f.size() < 2) {
        std::cerr << "pagrel: no mode given\n";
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
    if (!r.ok) {
        std::cerr << "pagrel: " << r.error << '\n';
        return 1;
    }
    return 0;
}
