// cormant (stand-in): the outside converter of the annual files ("<csv>", "<YMDATE2>" or
// "<folder>|<YMDATE2>"). Records its call in KX_STANDIN_LOG and ends with 0; writes nothing.
#include "print/standin.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("cormant", argc, argv);
    return 0;
}
