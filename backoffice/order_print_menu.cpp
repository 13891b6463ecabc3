// EDPRG4 and EDPRG4R: an entry of enquiries, quotations or orders, or the register of the entries
// of a kind, through the user format of its report chosen by the operator and the print engine.
#include <string>
#include <vector>

#include "backoffice/order_print.h"
#include "backoffice/orders.h"
#include "backoffice/procs.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/format.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

const xb::Var PCH1{"PCH1"}, STVR{"STVR"}, ZPRG{"ZPRG"}, MSEQ{"MSEQ"}, MSEQ1{"MSEQ1"}, MSEQ8{"MSEQ8"};

const OrderKind* currentKind() { return orderKind(PCH1.exists() ? int(PCH1.number()) : 0); }

// A user format of the report code chosen; "" when left or when only the built-in one was
// offered (these documents print only through user formats).
std::string userFormat(const std::string& code) {
    std::string format = code;
    RFORMAT(format);
    format = xb::alltrim(format);
    if (format == "DEF" || format == "DEFAULT") {
        BWARN(23, "Print format " + code + " not found");
        return {};
    }
    return format;
}

// The output starts at the printer: no disk file.
void printerOutput() {
    rs::SCN1.set(Value::logic(false));
    rs::MFNAME.set(Value::str(""));
}

}  // namespace

std::string orderReportCode(int pch1, bool register_) {
    if (register_) return pch1 == 3 ? "061" : pch1 == 2 || pch1 == 5 ? "060" : "059";
    return pch1 == 3 ? "051" : pch1 == 2 || pch1 == 5 ? "052" : "058";
}

void EDPRG4() {
    const OrderKind* kind = currentKind();
    if (!kind) return;
    const std::string key = xb::alltrim(STVR.text());
    const std::string format = userFormat(orderReportCode(kind->pch1, false));
    if (format.empty()) return;
    rs::MFILE.set(Value::str(kind->table));
    ZPRG.setPublic(Value::str(kind->zprg));
    printerOutput();
    if (xb::upper(BWARN(23, "Press <Y> for disk file,Any key to print")) == "Y" && !diskFileOutput("order")) return;
    areas::Keep keep;
    if (!keep.select(kind->table)) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(2);
    xb::dbSeek(Value::str(key), 0);
    A_PRINT2(format);
}

bool orderRegisterOptions(int pch1) {
    std::vector<std::string> sequences = {"Date-wise",   "Party-wise", "Item-wise",
                                          "Stock-group", "Agent-wise", "Order No"};
    if (pch1 == 4) sequences.push_back("Destination");
    BOX(5, 20, 15, 70);
    xb::dispOutAt(6, 22, "Output    :");
    printerOutput();
    if (!chooseListOutput(6, 34, "orders")) return false;
    xb::dispOutAt(8, 22, "Sequence  :");
    const int seq = chooseOption(8, 34, "Pickup sequence of register,To select= \x11\xd9 ", sequences, 1);
    if (seq == 0) return false;
    xb::dispOutAt(9, 34, xb::padr(sequences[size_t(seq - 1)], 12));
    xb::dispOutAt(10, 22, "Sub Total ?");
    const int sub = chooseOption(10, 34, "Sub Total ?", {"No ", "Yes"}, seq == 2 ? 2 : 1);
    if (sub == 0) return false;
    int eject = 1;
    if (sub == 2) {
        xb::dispOutAt(12, 22, "Page Eject?");
        eject = chooseOption(12, 34, "Page Eject?", {"No ", "Yes"}, 1);
        if (eject == 0) return false;
    }
    MSEQ.setPublic(Value::str(std::to_string(seq - 1)));
    MSEQ1.setPublic(Value::str(sub == 2 ? "1" : "0"));
    MSEQ8.setPublic(Value::str(eject == 2 ? "1" : "0"));
    return true;
}

void EDPRG4R() {
    const OrderKind* kind = currentKind();
    if (!kind) return;
    if (!orderRegisterOptions(kind->pch1)) return;
    const std::string format = userFormat(orderReportCode(kind->pch1, true));
    if (format.empty()) return;
    rs::MFILE.set(Value::str(kind->table));
    ZPRG.setPublic(Value::str(kind->zprg));
    areas::Keep keep;
    if (!keep.select(kind->table)) return;
    keep.keep(xb::currentArea());
    // The whole table: no period is selected here; the period of another module is put back.
    const xb::Var from{"MDATE1"}, to{"MDATE2"};
    const bool had = from.exists() && to.exists();
    const Value was1 = had ? from.get() : Value(), was2 = had ? to.get() : Value();
    from.setPublic(Value::str(""));
    to.setPublic(Value::str(""));
    A_PRINT2(format);
    if (had) {
        from.set(was1);
        to.set(was2);
    }
}

namespace {

const xb::ProcDef kOrderMenuProcDefs[] = {
    {"EDPRG4", xb::adapt<EDPRG4>, xb::PROC_NOT_FROM_TEXT},
    {"EDPRG4R", xb::adapt<EDPRG4R>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kOrderMenuProcs = kOrderMenuProcDefs;

}  // namespace kx
