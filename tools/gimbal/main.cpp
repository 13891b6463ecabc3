// gimbal (stand-in): the outside converter of the e-invoice files ("<file>|"). Records its call in
// KX_STANDIN_LOG and ends with 0; writes nothing.
#include "print/standin.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("gimbal", argc, argv);
    return 0;
}
