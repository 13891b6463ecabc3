// sarnop (stand-in): the spreadsheet viewer: shows a CSV file (the GST return files add "2"). Records the call
// in KX_STANDIN_LOG (default C:\cntr_dir\standin.log) and ends with 0; nothing is shown here.
#include "print/standin.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("sarnop", argc, argv);
    return 0;
}
