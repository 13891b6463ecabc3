#include "system/system.h"

#include "core/backup.h"
#include "core/conv.h"
#include "core/corelib.h"
#include "core/firm.h"
#include "core/mainprog.h"
#include "core/taxheads.h"
#include "masters/accounts.h"
#include "masters/codebook.h"
#include "masters/items.h"
#include "runtime/runtime.h"
#include "ui/browse.h"
#include "ui/picklist.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

void registerSystemProcs() {
    static bool done = false;
    if (done) return;
    done = true;
    xb::initRuntime();
    registerUiKitProcs();
    registerBrowseProcs();
    registerPickListProcs();
    registerPickerProcs();
    registerCoreLibProcs();
    registerFirmProcs();
    registerConvProcs();
    registerMainProcs();
    registerTaxProcs();
    registerBackupProcs();
    registerCodeBookProcs();
    registerAccountProcs();
    registerItemProcs();
}

}  // namespace kx
