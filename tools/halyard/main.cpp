// halyard (stand-in): the outside converter of the statement files ("2", "<YMDATE2>|<csv>|<FGSTIN>" or
// "0|<YMDATE2>|<folder>|<FGSTIN>"). Records its call in KX_STANDIN_LOG and ends with 0; writes nothing.
#include "print/standin.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("halyard", argc, argv);
    return 0;
}
