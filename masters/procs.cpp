#include "masters/procs.h"

namespace kx {

void registerMastersProcs() {
    for (xb::ProcTable t : {kCodeBookProcs, kAreaProcs, kAccountProcs, kPartyProcs, kItemProcs}) xb::registerProcs(t);
}

}  // namespace kx
