// The stock-voucher checklist ("065"): the rows of the work table tgodown the checklist gathered,
// a detail line each with its value by the costing chosen (MCOST), its lots and the bills it
// settled; sub-totals per cost centre when the format shows them, the totals at the end. No firm
// table changes: a first-in first-out cost found is kept in the work table's row.
#include <cmath>
#include <vector>

#include "accounts/fifo.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using body::amount12;
using body::codeBookName;
using body::memText;
using body::setVar;
using body::slashedDate;

// One tgodown row copied out before printing. rec is its record number, used to return to the same
// row when a first-in first-out cost is written into GPE. The fields are filled by position in
// REPO065's initializer, so their order must match it.
struct CheckRow {
    uint32_t rec = 0;
    std::string key, ent, date, head, item, moved, activity, note, party, godown, series, centre;
    double qty = 0, rate = 0, number = 0;
};

// Prints the header, then one detail per gathered row with its lots and bills. A footer follows
// each cost centre when the format has C032, and a closing footer shows the row count and value
// total.
void REPO065() {
    body::Frame frame;
    const FormatNames& n = frame.names();
    // True when any listed name occurs anywhere in the format's text. The flags below let the body
    // skip lookups and writes for parts the format never prints.
    const auto named = [&](std::initializer_list<const char*> names) {
        for (const char* v : names)
            if (FormatNames::has(n.all, v)) return true;
        return false;
    };
    const bool value = named({"C016", "C017", "C030", "D018"});
    const bool centres = named({"C032"});
    const bool lots = named({"D002", "D003", "D004"});
    const bool bills = named({"D015", "D016", "D017"});
    // MRATE stands in when MCOST is blank. Basis "1" takes the product's IPE2, "2" the last
    // purchase rate up to MDATE2, and anything else the row's own GPE.
    std::string basis = memText("MCOST");
    if (basis.empty()) basis = memText("MRATE");
    const std::string to = memText("MDATE2");

    std::vector<CheckRow> rows;
    {
        // All live tgodown rows are copied in one pass before anything prints. The loop below
        // works from these copies and selects tgodown again only to write a cost back.
        areas::Keep keep;
        if (keep.select("tgodown")) {
            keep.keep(xb::currentArea());
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted())
                    rows.push_back({xb::recNo(), ftextTrim("GVR"), ftext("ENT"), ftextTrim("GDE"), ftextTrim("GSH"),
                                    ftextTrim("GPC"), ftextTrim("GAF"), ftextTrim("GOC"), ftextRtrim("GNN"),
                                    ftextTrim("GSC"), ftextTrim("GOD"), ftextTrim("VTYPE"), ftext("COSTC"), fnum("GQY"),
                                    fnum("GPE"), fnum("VNO")});
        }
    }
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", slashedDate(memText("MDATE1")));
    setVar("H005", slashedDate(to));
    setVar("H006", body::printDate());
    // The party of the first row heads the page. With no rows, H007 and H008 stay blank instead of
    // being looked up.
    setVar("H007", rows.empty() ? std::string() : seekText("master", rows[0].party, "MNE"));
    setVar("H008", rows.empty() ? std::string() : seekText("master", rows[0].party, "CA2"));
    frame.header();

    int count = 0, centreCount = 0, serial = 0;
    double total = 0, centreTotal = 0;
    std::string lastKey, lastCentre;
    bool first = true;
    // Unless MVL is "K", all five product descriptions D1 to D5 print. On "K" only the first does,
    // and C010 to C013 stay blank.
    const bool editionA = xb::upper(xb::alltrim(rs::MVL.text())) != "K";
    // Prints the centre's count and value through B001 and B002, the same variables the closing
    // footer uses. It then zeroes them for the next centre.
    const auto centreFooter = [&] {
        setVar("B001", std::to_string(centreCount));
        setVar("B002", amount12(centreTotal));
        frame.footer();
        centreCount = 0;
        centreTotal = 0;
    };
    for (CheckRow& r : rows) {
        // A footer closes a centre when the next row's centre differs, never before the first row.
        // Centres are not sorted here, so a centre that returns later in tgodown's order gets a
        // second group and footer.
        if (centres && !first && r.centre != lastCentre) centreFooter();
        first = false;
        lastCentre = r.centre;
        frame.breakIfFull();
        // The rate by the costing chosen; a first-in first-out cost is kept in the work row only.
        double rate = 0;
        if (value) {
            if (basis == "1") {
                rate = seekNumber("product", r.item, "IPE2");
            } else if (basis == "2") {
                rate = lastPurchaseRate(r.item, to);
            } else {
                rate = r.rate;
                // Only rows with GAF "1" try first-in first-out, and a zero result keeps the
                // stored rate. A found cost is written into that row's GPE with four decimals.
                if (r.moved == "1") {
                    if (const double f = fifoUnitCost(r.item, r.head, r.key, r.ent, r.qty); f != 0) {
                        rate = f;
                        areas::Keep keep;
                        if (keep.select("tgodown")) {
                            keep.keep(xb::currentArea());
                            xb::dbGoTo(r.rec);
                            xb::fieldPut("GPE", xb::Value::num(rate, 4));
                            xb::dbCommit();
                        }
                    }
                }
            }
        }
        // The value is rounded half away from zero to two places before it joins the totals. For
        // example, rate 1.25 times quantity 0.5 gives 0.625 and counts as 0.63.
        const double rowValue = xb::roundHalfAway(rate * r.qty, 2);
        // Consecutive rows with the same voucher key are numbered 1, 2, 3, and a new key restarts
        // at 1. C020 marks that first row with "Y".
        serial = r.key == lastKey ? serial + 1 : 1;
        const auto item = [&](const char* field) { return seekText("product", r.item, field); };
        setVar("C001", std::to_string(serial));
        setVar("C002", item("IIN"));
        setVar("C003", item("UNIT"));
        setVar("C004", r.item);
        setVar("C005", codeBookName("5" + r.activity));
        setVar("C006", seekText("master", r.head, "MNE"));
        setVar("C007", xb::strNum(r.qty, 10, 3));
        setVar("C008", xb::left(r.note, 30));
        const char* const items[] = {"C009", "C010", "C011", "C012", "C013"};
        const char* const fields[] = {"D1", "D2", "D3", "D4", "D5"};
        for (int i = 0; i < 5; ++i) setVar(items[i], i > 0 && !editionA ? std::string() : item(fields[i]));
        setVar("C014", seekText("area1", r.godown, "ANE"));
        const std::string partyName = seekText("master", r.party, "MNE");
        setVar("C015", partyName.empty() ? std::string() : partyName + ":" + seekText("master", r.party, "CA2"));
        setVar("C016", value ? xb::strNum(rate, 10, 2) : std::string());
        setVar("C017", value ? amount12(rowValue) : std::string());
        // Keys starting with "P" print the note's first 15 characters. Others look up the series
        // in the code book under "l" (keys starting "s") or "j". A name longer than two characters
        // is replaced by the series itself, so series "A" with number 45 then prints "A-45".
        if (r.key.rfind("P", 0) == 0) {
            setVar("C018", xb::left(r.note, 15));
        } else {
            const std::string text = codeBookName((r.key.rfind("s", 0) == 0 ? "l" : "j") + r.series);
            setVar("C018", (text.size() > 2 ? r.series : text) + "-" + xb::alltrim(xb::strNum(r.number, 10, 0)));
        }
        setVar("C019", slashedDate(r.date));
        setVar("C020", r.key != lastKey ? "Y" : " ");
        setVar("C021", xb::left(r.note, 30));
        setVar("C026", partyName);
        setVar("C027", seekText("master", r.party, "CA2"));
        setVar("C029", r.party);
        setVar("C031", xb::rtrim(xb::left(r.centre, 10)));
        lastKey = r.key;
        // The lots of the line.
        const std::string lotKind = item("LOTDTL");
        // Lots are read only when the format shows lot fields, the product's LOTDTL is "1" or "3"
        // and GAF is "0" or "1". The packing key is the voucher key padded to eight characters,
        // followed by ENT.
        const std::vector<body::Lot> found =
            lots && (lotKind == "1" || lotKind == "3") && (r.moved == "0" || r.moved == "1")
                ? body::lotsOf(xb::padr(r.key, 8) + r.ent)
                : std::vector<body::Lot>();
        setVar("C023", found.empty() ? " " : "Y");
        // D014 is "N" on the detail line. It becomes "C" only while settled bills print, then is
        // put back.
        setVar("D014", "N");
        frame.detail();
        ++count;
        ++centreCount;
        total += rowValue;
        centreTotal += rowValue;
        // With footerFrom 2, a lot footer prints only when the row has at least two lots.
        body::printLots(frame, found, 2);
        // The bills the movement settled.
        if (bills) {
            // The bpaid owner swaps the key's first character for "P" or "I". The seek matches the
            // first eight characters in TVR, and ENT is checked row by row.
            const std::string owner = (r.key.rfind("P", 0) == 0 ? "P" : "I") + r.key.substr(1) + r.ent;
            std::vector<std::pair<std::string, double>> paid;
            areas::Keep keep;
            if (keep.select("bpaid")) {
                keep.keep(xb::currentArea());
                SETORDER("TVR");
                for (xb::dbSeek(xb::Value::str(xb::left(owner, 8)), 1);
                     !xb::eof() && ftext("TVR") == xb::left(owner, 8); xb::dbSkip())
                    if (!xb::deleted() && ftext("ENT") == r.ent) paid.emplace_back(ftextTrim("BBN0"), fnum("TAT"));
            }
            int billSerial = 0;
            for (const auto& [area, qty] : paid) {
                frame.breakIfFull();
                setVar("D014", "C");
                setVar("D015", std::to_string(++billSerial));
                setVar("D016", seekText("area1", area, "ANE"));
                setVar("D017", xb::strNum(qty, 10, 3));
                // Each settled quantity is valued at the rate found for the detail, and amount12
                // does the rounding.
                setVar("D018", amount12(qty * rate));
                frame.subDetail();
            }
            setVar("D014", "N");
        }
    }
    // The last centre gets its footer here. With no rows none prints, but the closing footer still
    // does.
    if (centres && !rows.empty()) centreFooter();
    setVar("B001", std::to_string(count));
    setVar("B002", amount12(total));
    frame.footer();
}

const xb::ProcDef kStockChecklistProcDefs[] = {
    {"REPO065", xb::adapt<REPO065>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStockChecklistProcs = kStockChecklistProcDefs;

}  // namespace kx
