// The tax forms still pending against parties: the rows of forms with no form number, listed in
// the built-in layout or copied into the work table wforms for the register (028) and statement
// (029) bodies of the tax forms.
#include <algorithm>
#include <string>
#include <vector>

#include "billing/saving.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/ask.h"
#include "reports/engine.h"
#include "reports/pending.h"
#include "reports/pending_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::pending {

namespace {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

// Lists the tax forms still awaiting a form number. taxForms asks for issues or receipts, the
// dates, the output and the parties; pendingForms then scans FORMS in record order for rows of
// that kind with an empty FFN inside the parties and dates, names each party from MASTER, and
// sorts the rows by name, party, date and bill. A built-in format goes to printPendingForms, which
// prints each party's rows under a Z05 head, one Y05 line a form and z05 totals, starting a new
// page once row passes 60. Any other format gets the rows' FORMS records copied into wforms by
// copyPendingForms and runs through A_PRINT3.
std::string amount(double v) { return MAKESTR(v, 13, 2); }

// Sets HDR to the layout key and prints it through PHEAD in font "A" at width 80, with row passed
// to PHEAD.
void heading(const char* key, double& row) {
    detail::putPublic("HDR", Value::str(key));
    std::string font = "A";
    bool abort = false;
    PHEAD(false, font, 80, row, abort);
}

// The name followed by "(CST No." + the central number + ")" and "(SST No." + the state number +
// ")", each only when the number is there.
std::string withNumbers(const std::string& name, const std::string& central, const std::string& state) {
    std::string t = name;
    // Numbers are trimmed before the check, e.g. "ABC" with central " 12 " and no state number
    // gives "ABC (CST No.12)".
    if (!xb::alltrim(central).empty()) t += " (CST No." + xb::alltrim(central) + ")";
    if (!xb::alltrim(state).empty()) t += " (SST No." + xb::alltrim(state) + ")";
    return t;
}

// The bill's number as printed: a sale's series and number, a purchase's series and number.
std::string printedNumber(bool purchase, const std::string& key) {
    // A sale's number comes from GETBNO; a purchase's is looked up in PBTEMP on the BBN order, and
    // a missing table or bill returns the key unchanged.
    if (!purchase) return xb::alltrim(GETBNO(key));
    OpenIfNeeded pb("PBTEMP", "pbbn1");
    Keep keep;
    if (!keep.select("PBTEMP")) return key;
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(key), 0)) return key;
    const std::string series = ftextTrim("BNK2");
    // E.g. series "A" and BNK 45 give "A-45"; an empty series gives "45".
    return (series.empty() ? std::string() : series + "-") + xb::alltrim(MAKESTR(fnum("BNK"), 10, 0));
}

}  // namespace

// FAN "1" marks issues and "0" receipts, and only rows with an empty FFN (no form number yet) are
// kept.
std::vector<PendingForm> pendingForms(const FormsQuery& q) {
    std::vector<PendingForm> out;
    OpenIfNeeded f("FORMS", "fan"), m("MASTER", "mce"), s("SYSFIRM", "sysfirm");
    Keep keep;
    if (!keep.select("FORMS")) return out;
    const std::string flag = q.issues ? "1" : "0";
    // Order 0 scans in record order; deleted rows are passed over.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftextTrim("FAN") != flag || !ftextTrim("FFN").empty()) continue;
        const std::string party = ftextTrim("FPC"), date = ftextTrim("FBD");
        // An empty party list takes every party.
        if (!q.parties.empty() && std::find(q.parties.begin(), q.parties.end(), party) == q.parties.end()) continue;
        // Dates are compared as "yyyymmdd" text; an empty bound sets no limit on that side.
        if ((!q.start.empty() && date < q.start) || (!q.last.empty() && date > q.last)) continue;
        PendingForm r;
        r.rec = xb::recNo();
        r.party = party;
        r.bill = ftextTrim("FBN");
        r.date = date;
        r.type = ftextTrim("FFT");
        r.amount = fnum("FBA");
        r.second = fnum("FBA1");
        const std::string master = seekText("MASTER", party, "MNE");
        // The MASTER name is preferred, falling back to the row's own PNAME.
        r.name = master.empty() ? ftextTrim("PNAME") : master;
        out.push_back(std::move(r));
    }
    std::stable_sort(out.begin(), out.end(), [](const PendingForm& a, const PendingForm& b) {
        return std::tie(a.name, a.party, a.date, a.bill) < std::tie(b.name, b.party, b.date, b.bill);
    });
    return out;
}

// The form's name is VV of the SYSFIRM row keyed "6" followed by the type code.
std::string formName(const std::string& type) {
    OpenIfNeeded s("SYSFIRM", "sysfirm");
    return seekText("SYSFIRM", "6" + type, "VV");
}

// wforms takes FORMS's field layout and an index on PNAME+FPC; the caller's area is selected again
// on every return.
bool copyPendingForms(const std::vector<PendingForm>& rows) {
    std::vector<xb::FieldDef> defs;
    {
        OpenIfNeeded f("FORMS", "fan");
        Keep keep;
        if (!keep.select("FORMS")) return false;
        defs = xb::dbStruct();
    }
    std::vector<WorkField> fields;
    for (const xb::FieldDef& d : defs) fields.push_back({d.name.c_str(), d.type, d.len, d.dec});
    const int caller = xb::currentArea();
    if (!openWorkTable("wforms", fields, "wforms", "PNAME+FPC")) {
        if (caller) xb::dbSelectArea(caller);
        return false;
    }
    OpenIfNeeded f("FORMS", "fan");
    for (const PendingForm& r : rows) {
        xb::dbSelectArea("FORMS");
        xb::dbGoTo(r.rec);
        xb::dbSelectArea("wforms");
        // A failed append ends the copy; the rows copied so far are still committed and true is
        // returned.
        if (!xb::dbAppend()) break;
        copyFields("FORMS");
        // The register orders by the party's name as the master holds it.
        xb::fieldPut("PNAME", Value::str(r.name));
    }
    xb::dbSelectArea("wforms");
    xb::dbCommit();
    xb::dbGoTop();
    if (caller) xb::dbSelectArea(caller);
    return true;
}

// Rows arrive sorted by name and then party, so each party's forms are consecutive and print as
// one block; names chooses form names over type codes.
void printPendingForms(const std::vector<PendingForm>& rows, bool issues, bool names) {
    OpenIfNeeded cu("CUSTOMER", "ccc");
    const std::string firm = xb::alltrim(rs::CN.text());
    prs::PG.setPublic(Value::num(1));
    detail::putPublic("PF_KIND", Value::str(issues ? "ISSUES" : "RECEIPTS"));
    double row = 0;
    heading("X05", row);
    auto breakIfFull = [&] {
        // Past row 60 the page ejects, PG rises and the X05 head is repeated.
        if (row <= 60) return;
        xb::eject();
        prs::PG.set(Value::num(prs::PG.number() + 1));
        row = 0;
        heading("X05", row);
    };
    for (size_t i = 0; i < rows.size();) {
        const std::string party = rows[i].party;
        // The cash account and the classes "0" and "1" are no parties of forms.
        const bool skip = party == "ACASH" || (!party.empty() && (party[0] == '0' || party[0] == '1'));
        size_t end = i;
        while (end < rows.size() && rows[end].party == party) ++end;
        if (skip) {
            i = end;
            continue;
        }
        // The tax numbers: the GSTIN as the central number, the TIN as the state number; the party's
        // from its customer row, the firm's GSTIN (the firm keeps no TIN).
        const std::string partyText = withNumbers(rows[i].name, xb::left(seekText("CUSTOMER", party, "CDL"), 15),
                                                  seekText("CUSTOMER", party, "CDL1"));
        // The firm's GSTIN is its CN3 cut to 15 characters.
        const std::string firmText = withNumbers(firm, xb::left(xb::alltrim(rs::CN3.text()), 15), "");
        // Forms issued go from the firm, which bought, to the seller; forms received the reverse.
        detail::putPublic("PF_SELLER", Value::str(issues ? partyText : firmText));
        detail::putPublic("PF_BUYER", Value::str(issues ? firmText : partyText));
        // The page check comes before the party's Z05 head and again before every form line.
        breakIfFull();
        heading("Z05", row);
        double partyTotal = 0, partySecond = 0;
        for (; i < end; ++i) {
            const PendingForm& r = rows[i];
            breakIfFull();
            // The issues flag picks the purchase numbering, since forms issued belong to the
            // firm's purchases.
            detail::putPublic("P1", Value::str(printedNumber(issues, r.bill)));
            detail::putPublic("P2", Value::str(xb::dtoc(xb::dateFromDtos(r.date))));
            detail::putPublic("P3", Value::str(amount(r.amount)));
            detail::putPublic("P4", Value::str(names ? formName(r.type) : r.type));
            detail::putPublic("P5", Value::str(amount(r.second)));
            heading("Y05", row);
            partyTotal += r.amount;
            partySecond += r.second;
        }
        // The party's totals reuse P3 and P5 for the z05 line.
        detail::putPublic("P3", Value::str(amount(partyTotal)));
        detail::putPublic("P5", Value::str(amount(partySecond)));
        heading("z05", row);
    }
}

namespace detail {

// list picks format "028", else "029"; an empty key after RFORMAT goes to VR00, and "DEFAULT" or
// "DEF" selects the built-in layout.
void taxForms(bool list) {
    std::string key = list ? "028" : "029";
    RFORMAT(key, true);
    if (key.empty()) {
        VR00();
        return;
    }
    const bool builtIn = key == "DEFAULT" || key == "DEF";
    const std::string answer = BWARN(23, "Press <Y> to Pending forms issues,Any key to Pending forms receipts");
    // Esc on the question leaves; any other answer but Y means receipts.
    if (xb::lastKey() == xb::K_ESC) return;
    const bool issues = xb::upper(answer) == "Y";
    const int32_t yearStart = ask::runDate(rs::DATE1), yearEnd = ask::runDate(rs::DATE2);
    Value start = Value::date(yearStart - 730),
          last = Value::date(std::min(xb::today(), yearEnd ? yearEnd : xb::today()));
    BOX(5, 8, 10, 72);
    int output = 2, field = 0;
    // Three fields with the dialog's stepping: Esc steps back, and Esc on the start date leaves.
    while (field < 3) {
        bool ok = true;
        if (field == 0) {
            xb::dispOutAt(6, 10, "Start Date:");
            ok = ask::date(start, 6, 30, false);
        } else if (field == 1) {
            xb::dispOutAt(7, 10, "Last Date:");
            ok = ask::date(last, 7, 30, false);
            if (ok && last.j() < start.j()) {
                BWARN(23, "Last date exceeds than start date");
                continue;
            }
        } else {
            xb::dispOutAt(8, 10, "Output to:");
            const int got = ask::across(8, 30, {"PRINTER", "VIEW   ", "DISK   "}, output);
            ok = got != 0;
            if (ok) output = got;
        }
        if (!ok) {
            if (field == 0) return;
            --field;
            continue;
        }
        ++field;
    }
    // The parties picked (every party when all are chosen or none marked).
    std::vector<std::string> parties;
    bool all = false;
    if (!pickAccounts(parties, all)) return;
    // Every party chosen, or none marked, leaves the list empty, which pendingForms treats as
    // every party.
    if (all) parties.clear();
    FormsQuery q;
    q.issues = issues;
    q.start = xb::dateToDtos(start.j());
    q.last = xb::dateToDtos(last.j());
    q.parties = parties;
    WARN(23, "Processing ");
    const std::vector<PendingForm> rows = pendingForms(q);
    std::string file;
    if (output == 3) {
        bool disk = false;
        std::string control, pdf;
        DISKF(file, disk, control, pdf, "FORMS");
        if (!disk) return;
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(true));
    } else if (output == 2) {
        file = xb::rtrim(rs::YDI.text()) + "\\FORMS.TXT";
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(true));
    } else {
        rs::SCN1.set(Value::logic(false));
    }
    // A format other than the built-in one gets wforms filled and runs with the output already set
    // in MFNAME and SCN1.
    if (!builtIn) {
        if (!copyPendingForms(rows)) return;
        A_PRINT3(key);
        return;
    }
    OPRINT("0");
    // The list format (list true) prints form names, the statement prints type codes.
    printPendingForms(rows, issues, list);
    OPRINT("1");
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

}  // namespace detail

}  // namespace kx::pending
