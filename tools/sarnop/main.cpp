// sarnop: the spreadsheet viewer. Shows a CSV file (the GST return files add "2") on the console as
// aligned columns, paged until Esc; a missing file is told and ends with 1. Records the call in
// KX_STANDIN_LOG (default C:\cntr_dir\standin.log); with no terminal on standard input nothing is
// shown.
#include "print/standin.h"
#include "print/viewer.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("sarnop", argc, argv);
    return kx::viewOnConsole(argc > 1 ? argv[1] : "", true);
}
