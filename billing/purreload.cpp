// Reopening a saved purchase bill into the work tables and the header variables.
#include "billing/purreload.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "billing/charges.h"
#include "billing/procs.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Value;

// The records of the current table from key on, in the order whose key begins with order, while
// the field holds key (and pass ok).
template <class Ok>
std::vector<uint32_t> rowsOf(const char* alias, const char* order, const char* field, const std::string& key, Ok ok) {
    std::vector<uint32_t> rows;
    xb::dbSelectArea(std::string_view(alias));
    SETORDER(order);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext(field) == key; xb::dbSkip())
        if (ok()) rows.push_back(xb::recNo());
    return rows;
}

// Appends to the work table alias a copy of record rec of from; the new record.
uint32_t copyRow(const char* alias, const char* from, uint32_t rec) {
    xb::dbSelectArea(std::string_view(from));
    xb::dbGoTo(rec);
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    copyFields(from);
    xb::dbCommit();
    return xb::recNo();
}

}  // namespace

void PURADD() {
    areas::Keep keep;
    if (!xb::dbSelectArea("pbtemp")) return;
    const uint32_t head = xb::recNo();
    const std::string key = ftext("BBN");

    for (const xb::FieldDef& f : xb::dbStruct()) xb::Var("M" + f.name).setPublic(xb::fieldGet(f.name));
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(head));
    xb::Var("Z_REC").setPublic(Value::num(head));
    rs::XCW.set(Value::str("O"));
    rs::DEFLAG.setPublic(Value::str(ftext("EFLAG")));
    rs::OBSC.setPublic(Value::str(ftext("BSC")));

    for (const char* t : {"tbill", "nara3", "tpacking", "tbpaid2"}) {
        if (!xb::areaOf(t)) continue;
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
    Value itemr = Value::array(), oldGst = Value::array();
    double ent = 0;
    for (uint32_t r : rowsOf("pbills", "BBN+ENT", "BBN", key, [] { return true; })) {
        itemr.a().items.push_back(Value::num(r));
        xb::dbSelectArea(std::string_view("pbills"));
        xb::dbGoTo(r);
        const std::string line = ftext("ENT"), goods = ftext("BGC");
        ent = std::max(ent, std::atof(line.c_str()));
        const uint32_t w = copyRow("tbill", "pbills", r);
        loadMakerDetails(key + line, w);
        MODPACK("p" + key + line, w);
        MODCOST("P" + key + line, w);
        GETOLDGST(oldGst, goods);
    }
    rs::FBBN.set(Value::array({Value::str(key)}));
    rs::ITEMR.set(itemr);
    rs::A_OLDGST.setPublic(oldGst);
    rs::B_ENT.setPublic(Value::num(ent));

    // The bottom rows the save writes: "2" (charges and taxes) and "6" (tax forms).
    const std::string nkey = "x" + key;
    for (uint32_t r : rowsOf("nara1", "BBN+BDC", "BBN", nkey, [] {
             const char side = ftext("BDC")[0];
             return side == '2' || side == '6';
         }))
        copyRow("nara3", "nara1", r);

    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTo(head);
}

void loadMakerDetails(const std::string& keyEnt, uint32_t w) {
    if (xb::areaOf(kMakerTable) == 0 || xb::areaOf("tbill") == 0) return;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view(kMakerTable));
    SETORDER("BBN+ENT");
    if (!xb::dbSeek(Value::str(keyEnt), 0) || xb::deleted()) return;
    std::vector<std::pair<const char*, Value>> details;
    for (const char* f : kMakerFields) details.emplace_back(f, xb::fieldGet(f));
    // The work line keeps its own key and line (a challan's line takes the bill's).
    xb::dbSelectArea(std::string_view("tbill"));
    xb::dbGoTo(w);
    for (const auto& [f, v] : details)
        if (xb::fieldPos(f) > 0) xb::fieldPut(f, v);
    xb::dbCommit();
}

namespace {

Value puraddProc(xb::Args&) {
    PURADD();
    return Value();
}

// The reload fills the work tables and the bill's state: stored text may not call it.
const xb::ProcDef kPurReloadProcDefs[] = {{"PURADD", puraddProc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kPurReloadProcs = kPurReloadProcDefs;

}  // namespace kx
