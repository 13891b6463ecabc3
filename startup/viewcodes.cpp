// The browser's view codes of the start-up: the firm list.
#include <string>

#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "startup/procs.h"
#include "ui/browse.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// Code "9": the firm list.
ViewLine firmLine() {
    ViewLine l;
    const std::string vn = viewField("VN");
    const std::string letter = vn.size() > 1 ? vn.substr(1, 1) : std::string(" ");
    std::string name = viewFieldTrim("VV"), year;
    const Value sd = xb::fieldPos("SD") ? xb::fieldGet("SD") : Value();
    const Value ed = xb::fieldPos("ED") ? xb::fieldGet("ED") : Value();
    if (sd.isDate() && ed.isDate() && sd.j() && ed.j())
        year = std::to_string(xb::dateYear(sd.j())) + "-" + xb::right(std::to_string(xb::dateYear(ed.j())), 2);
    if (viewField("CH4") == "0") {
        name = "********************";
        year = "*******";
    }
    l.text = DVIEW2({{0, letter + ":" + name}, {46, year}, {56, "(" + viewFieldTrim("DI") + ")"}}, &l.seps);
    return l;
}

// The firm list stops at the first row that is not a firm.
bool firmListEnds() { return xb::fieldPos("VN") && !(xb::fieldGet("VN").s() < std::string("ca")); }

const ViewCode kCodes[] = {
    {.codes = "9", .line = firmLine, .source = "sysmain", .flags = kViewFirstData, .ends = firmListEnds},
};

}  // namespace

const ViewCodeTable kStartupViewCodes = kCodes;

}  // namespace kx
