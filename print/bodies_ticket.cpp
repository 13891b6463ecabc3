// The kitchen order ticket ("062"): the lines of the bill being entered (tbill) that carry the
// current KOT number, one ticket, or one a stock group when the header names H013 (a new page
// between tickets with H014). A ticket's page break prints the page-break section and ejects
// without its header; its page number shows in H004 (H003 holds a firm line). The lines printed
// are marked PFLAG "A"; a line's group goes into its EXCH as far as the field holds it.
#include <algorithm>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/kot.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using body::codeBookName;
using body::memText;
using body::setVar;
using body::slashedDate;

struct TicketLine {
    uint32_t rec = 0;
    std::string item, waiter, group;
    double qty = 0;
};

void REPO062() {
    body::Frame frame("H004");
    const bool byGroup = FormatNames::has(frame.names().header, "H013");
    const bool pageEach = FormatNames::has(frame.names().header, "H014");
    const KotTicket ticket = currentKotLines();
    std::vector<TicketLine> lines;
    for (const KotLine& l : ticket.lines) lines.push_back({l.rec, l.item, l.waiter, {}, l.qty});
    {
        areas::Keep keep;
        if (keep.select("tbill")) {
            keep.keep(xb::currentArea());
            // One ticket a stock group: the group goes into the line's EXCH.
            for (TicketLine& l : lines) {
                l.group = seekText("product", l.item, "IGP3");
                if (!byGroup) continue;
                xb::dbGoTo(l.rec);
                RECLOCK();
                xb::fieldPut("EXCH", xb::Value::str(l.group));
                xb::dbCommit();
                xb::dbUnlock();
            }
        }
    }
    std::vector<std::string> groups;
    if (byGroup) {
        for (const TicketLine& l : lines)
            if (std::find(groups.begin(), groups.end(), l.group) == groups.end()) groups.push_back(l.group);
    }
    if (groups.empty()) groups.emplace_back();  // no line: the header and the footer
    const std::string party = memText("MBSC");
    const std::string cashName = memText("MCNAME");
    const bool cash = memText("MBCE") == "1";
    const std::string time = xb::timeText().substr(0, 5);
    bool firstTicket = true;
    for (const std::string& group : groups) {
        if (!firstTicket && pageEach) frame.newPage();
        firstTicket = false;
        setVar("H001", xb::alltrim(rs::CN.text()));
        setVar("H002", xb::alltrim(rs::CN1.text()));
        setVar("H003", xb::alltrim(rs::CN4.text()));
        setVar("H005", kotTicketNumber(ticket));
        setVar("H006", slashedDate(memText("MBDE")));
        setVar("H009", time);
        setVar("H007", (cash || party == "*") && !cashName.empty() ? cashName : seekText("master", party, "MNE"));
        setVar("H008", cash ? std::string() : seekText("master", party, "CA2"));
        std::string waiter;
        for (const TicketLine& l : lines)
            if (!byGroup || l.group == group) {
                waiter = l.waiter;
                break;
            }
        setVar("H010", xb::left(codeBookName("a" + (waiter.empty() ? std::string("0") : waiter.substr(0, 1))), 15));
        setVar("H012", byGroup ? seekText("area1", group, "ANE") : std::string());
        frame.header();
        xb::setPrc(11, 0);
        int serial = 0;
        for (const TicketLine& l : lines) {
            if (byGroup && l.group != group) continue;
            frame.breakIfFull(false);
            const int decimals = static_cast<int>(seekNumber("product", l.item, "NODC"));
            setVar("C001", std::to_string(++serial));
            setVar("C002", seekText("product", l.item, "IIN"));
            setVar("C003", xb::strNum(l.qty, 10, std::clamp(decimals, 0, 3)));
            setVar("C004", seekText("product", l.item, "UNIT"));
            frame.detail();
            markKotPrinted(l.rec);
        }
        setVar("B001", std::to_string(serial));
        frame.footer();
    }
}

const xb::ProcDef kTicketProcDefs[] = {
    {"REPO062", xb::adapt<REPO062>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kTicketProcs = kTicketProcDefs;

}  // namespace kx
