// The item list (MIPRG4): the heading "AD1" of sys3 and a line an item of the current item
// selection (the product table as its filter leaves it) with the item's group and goods head
// named; "contd." ends a full page before the heading is repeated. It prints into the output the
// caller opened.
#include <string>

#include "core/fields.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/heading.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

constexpr double kLastRow = 60;

void heading(double& row) {
    xb::declarePublic("HDR");
    xb::assignMemvar("HDR", xb::Value::str("AD1"));
    std::string font = "A";
    bool abort = false;
    PHEAD(false, font, 80, row, abort);
}

}  // namespace

void MIPRG4() {
    WARN(23, "Printing in progress press <P> to stop print");
    declarePrintRunState();
    if (prs::PG.number() < 1) prs::PG.set(xb::Value::num(1));
    double row = xb::prow();
    heading(row);
    areas::Keep keep;
    if (!keep.select("product")) return;
    keep.keep(xb::currentArea());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        if (row >= kLastRow) {
            xb::printerPos(static_cast<int>(row), 70);
            xb::printerOut("contd.");
            xb::eject();
            prs::PG.set(xb::Value::num(prs::PG.number() + 1));
            row = 0;
            heading(row);
        }
        const std::string group = body::codeBookName("0" + ftextTrim("IVC"));
        const std::string head = seekText("master", ftextTrim("SGSTSALE"), "MNE");
        xb::printerPos(static_cast<int>(row++), 0);
        xb::printerOut(xb::padr(ftextTrim("IIC"), 5) + " " + xb::padr(ftextTrim("IIN"), 40) + " " +
                       xb::padr(group, 15) + " " + xb::left(head, 17));
    }
}

namespace {

const xb::ProcDef kItemListProcDefs[] = {
    {"MIPRG4", xb::adapt<MIPRG4>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kItemListProcs = kItemListProcDefs;

}  // namespace kx
