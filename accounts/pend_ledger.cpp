// The table set the ledger's pending-bill views need, a party's open-bill total, and the discount
// heads asked by name.
#include <string>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/pend.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/tables.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

// Opens each table of the set that no area holds yet, under its upper-cased name, with index files
// from the xdi folder. The product table follows. The area that was current on entry is selected
// again at the end, so the opens leave the caller where it was.
void LEDOPEN() {
    struct Set {
        const char* table;
        std::vector<std::string> indexes;
    };
    const Set sets[] = {{"master", {"mce", "mne"}},
                        {"cash1", {"cde1"}},
                        {"cash2", {"cde2"}},
                        {"stock1", {"cde3"}},
                        {"stock2", {"cde4"}},
                        {"nara1", {"nara1"}},
                        {"customer", {"ccc"}},
                        {"sysfirm", {"sysfirm"}},
                        {"area", {"ace"}},
                        {"trans", {"tde1", "tvr", "tce"}},
                        {"btemp", {"bbn1", "bsc", "bte1"}},
                        {"pbtemp", {"pbbn1", "pbsc", "pbte1"}},
                        {"bills", {"bbn"}},
                        {"pbills", {"pbbn"}},
                        {"nara", {"nara"}},
                        {"bpaid", {"bpaid1", "bpaid2"}}};
    const int caller = xb::currentArea();
    const std::string x = folders::xdi();
    for (const Set& s : sets) {
        const std::string alias = xb::upper(s.table);
        // A table that is already open keeps the indexes it was opened with.
        if (xb::areaOf(alias) > 0) continue;
        std::vector<std::string> files;
        for (const std::string& ix : s.indexes) files.push_back(x + "\\" + ix);
        openTable(0, x + "\\" + s.table, alias, files);
    }
    // The product list's index is the edition's.
    if (xb::areaOf("PRODUCT") == 0) {
        // The edition text is trimmed and upper-cased, so " t" picks kiic just as "T" does; any
        // other value, empty included, picks xiic.
        const std::string ed = xb::upper(xb::alltrim(rs::MVL.text()));
        openTable(0, x + "\\product", "PRODUCT", {x + "\\" + (ed == "K" || ed == "T" ? "kiic" : "xiic")});
    }
    xb::dbSelectArea(caller);
}

double UBALS(std::string_view accountArg, double total) {
    // Any edition other than "T" gets back the total passed in, unrounded.
    if (xb::upper(xb::alltrim(rs::MVL.text())) != "T") return total;
    const std::string account = books::key5(accountArg);
    areas::OpenIfNeeded b("BTEMP", "bte1"), p("PBTEMP", "pbte1");
    areas::Keep keep;
    for (const char* alias : {"BTEMP", "PBTEMP"}) {
        if (!books::selectOrder(keep, alias, "BSC+BTE")) continue;
        // From the first part-paid bill on: part-paid and unpaid bills.
        if (!xb::dbSeek(xb::Value::str(account + "1"), 0)) xb::dbSeek(xb::Value::str(account + "2"), 0);
        // Each later row of the party in BSC+BTE order is added: a total of 100 with bills of 40
        // and 25.5 gives 165.5.
        for (; !xb::eof() && ftext("BSC") == account; xb::dbSkip(1)) total += fnum("BTOT");
    }
    return areas::round(total, 2);
}

}  // namespace kx
