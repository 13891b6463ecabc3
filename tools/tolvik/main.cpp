// tolvik (stand-in): the text viewer: shows a text report. Records the call
// in KX_STANDIN_LOG (default C:\cntr_dir\standin.log) and ends with 0; nothing is shown here.
#include "print/standin.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("tolvik", argc, argv);
    return 0;
}
