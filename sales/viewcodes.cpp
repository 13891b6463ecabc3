// The browser's view codes of sales entry: the day's bills ("V").
#include "sales/viewcodes.h"

#include <string>

#include "core/dates_text.h"
#include "core/numbering.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The party's name, or the cash name of a cash bill that has one.
std::string partyName() {
    const std::string cashName = viewFieldTrim("CNAME");
    if (viewField("BCE") == "1" && !cashName.empty()) return cashName;
    const std::string code = viewField("BSC");
    areas::Keep keep;
    if (!xb::areaOf("master")) return code;
    xb::dbSelectArea(std::string_view("master"));
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    std::string name = code;
    if (xb::dbSeek(Value::str(code), 0)) name = xb::rtrim(xb::fieldGet("MNE").s());
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return name;
}

std::string payment() {
    if (viewField("BCE1") == "1") return "Pending";
    return viewField("BCE") == "1" ? "Cash" : "Credit";
}

// A bill of the day: its printed number, party or cash name, total and payment.
ViewLine billLine() {
    ViewLine l;
    Value number = Value::str("");
    BILLN(number);
    l.text = DVIEW2({{0, number.isStr() ? xb::alltrim(number.s()) : std::string()},
                     {12, partyName()},
                     {50, xb::alltrim(MAKESTR(viewFieldNum("BTOT"), 13, 2))},
                     {65, payment()}},
                    &l.seps);
    return l;
}

std::vector<std::string> billListKeys() {
    return {"<F3>=Print", "<F4>=View", "<Dels>=Delete/Cancel", "<TAB>=Search", "<ESC>=Exit"};
}

const ViewCode kCodes[] = {
    {.codes = "V",
     .line = billLine,
     .heads = {{{0, "Bill No."}, {12, "Party"}, {56, "Amount"}, {65, "Payment"}}},
     .keys = billListKeys},
};

}  // namespace

const ViewCodeTable kSalesViewCodes = kCodes;

}  // namespace kx
