// The list of scheme credit notes and what its keys do: bills added, vouchers made, notes and
// vouchers cancelled, the scheme lines of a note shown.
#include "backoffice/credit_screen.h"

#include <algorithm>

#include "accounts/ventry.h"
#include "backoffice/credits.h"
#include "backoffice/designer_internal.h"
#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/header.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The view code of the list of notes.
constexpr const char* kNotesCode = "\xE7";

ViewLine noteLine() {
    ViewLine l;
    const std::string voucher = viewFieldTrim("TVR");
    l.text = DVIEW2({{0, viewField("BBN")},
                     {8, body::slashedDate(viewFieldTrim("BDE"))},
                     {19, viewFieldTrim("BSC")},
                     {25, viewFieldTrim("BSN")},
                     {36, MAKESTR(viewFieldNum("BTOT"), 12, 2)},
                     {49, body::slashedDate(viewFieldTrim("BDE1"))},
                     {60, voucher.empty() ? "Pending" : voucher}},
                    &l.seps);
    return l;
}
std::vector<std::string> noteKeys() {
    return {"<Ins>=Add bills", "<Dels>=Cancel", "<F3>=Print", "<F7>=Selective", "<F8>=Vouchers", "<Enter>=Details"};
}

const ViewCode kCodes[] = {
    {.codes = kNotesCode,
     .line = noteLine,
     .heads = {{{0, "Bill"}, {8, "Bill date"}, {19, "Party"}, {36, "Credit"}, {49, "Processed"}, {60, "Voucher"}}},
     .source = "cbtemp",
     .keys = noteKeys},
};

void registerCreditViewCodes() {
    static const bool registered = (registerViewCodes(kCodes), true);
    (void)registered;
}

// The records picked in a window of code over the selected table under filter: every record
// the filter lets through when the user chose all; none after Esc.
std::vector<uint32_t> pickRecords(const char* alias, const std::string& code, const std::string& filter) {
    std::vector<uint32_t> recs;
    if (!openVcash2()) return recs;
    areas::Keep keep;
    if (!keep.select(alias)) return recs;
    // The list's selection (F7) narrows the window too and stands after it.
    const std::string selection = xb::dbFilter();
    if (selection.empty() || filter.empty())
        xb::dbSetFilter(selection.empty() ? filter : selection);
    else
        xb::dbSetFilter("(" + selection + ") .and. (" + filter + ")");
    WindCall w;
    w.fl = code;
    WIND(w);
    keep.select(alias);
    if (w.k != xb::K_ESC) {
        if (w.alll) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(xb::recNo());
        } else if (keep.select("vcash2")) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
        }
    }
    keep.select(alias);
    if (selection.empty())
        xb::dbClearFilter();
    else
        xb::dbSetFilter(selection);
    return recs;
}

// Add: the sale bills picked (none of the pending-bill headers "*", dated from the year's start to
// today), each with a positive total given its credit note of the processing date.
void addBills(const std::string& date) {
    const Value& start = rs::DATE1.value();
    const std::string from = start.isDate() && start.j() ? xb::dateToDtos(start.j()) : std::string("00000000");
    const std::vector<uint32_t> recs = pickRecords(
        "btemp", "XX",
        "LEFT(BBN,1)<>\"*\" .and. BDE>=\"" + from + "\" .and. BDE<=\"" + xb::dateToDtos(xb::today()) + "\"");
    for (uint32_t rec : recs) {
        std::string bbn;
        {
            areas::Keep keep;
            if (!keep.select("btemp")) return;
            xb::dbGoTo(rec);
            if (xb::eof() || xb::deleted() || fnum("BTOT") <= 0) continue;
            bbn = ftext("BBN");
        }
        WARN(23, "Processing bill " + bbn);
        std::string told;
        addBillCredit(bbn, date, &told);
        if (!told.empty()) BWARN(23, told + rs::GM.text());
    }
}

// Enter on a note: its scheme lines until a key.
void showLines(uint32_t rec) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTo(rec);
    const std::string bbn = ftext("BBN");
    BOX(5, 0, 21, 79);
    xb::dispOutAt(6, 2, "See the details of bill credits");
    xb::dispOutAt(7, 2, "Kind Description              Base         Rate       Amount  Days  Paid on");
    int row = 8;
    keep.select("cbills");
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn && row < 21; xb::dbSkip()) {
        if (xb::deleted()) continue;
        xb::dispOutAt(row++, 2,
                      xb::padr(ftextTrim("SCHT"), 5) + xb::padr(ftextTrim("SCHN"), 20) + MAKESTR(fnum("SCHB"), 13, 2) +
                          MAKESTR(fnum("SCHR"), 9, 4) + MAKESTR(fnum("SCHA"), 13, 2) + MAKESTR(fnum("PDY"), 6, 0) +
                          "  " + body::slashedDate(ftextTrim("DPAY")));
    }
    WARN(23, "Press any key to continue");
    WAIT0();
}

}  // namespace

std::string creditDateRefusal(const std::string& date) { return workingDayRefusal(date); }

void AIPRG6() {
    registerCreditViewCodes();
    const taxforms::FirmTables tables({{"btemp", {"bbn1", "bsc", "bde"}},
                                       {"bills", {"bbn"}},
                                       {"master", {"mce"}},
                                       {"area", {"ace"}},
                                       {"sysfirm", {"sysfirm"}}});
    const taxforms::FirmTables items({{"product", {xb::alltrim(rs::MVL.text()) == "K" ? "kiic" : "xiic"}}});
    if (!tables.ok() || !openCreditTables()) return;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    WARN(1, "CREDITS ON SALES");
    Value day = Value::date(xb::today());
    std::string why;
    if (designer::askField(
            5, "Date :", "Enter scheme processing date", day, "d",
            [&](const Value& v) {
                why = creditDateRefusal(v.isDate() && v.j() ? xb::dateToDtos(v.j()) : std::string());
                return !why.empty();
            },
            why) == 0)
        return;
    const std::string date = xb::dateToDtos(day.j());
    // The selection (F7) narrows the list while it is open and goes when the list is left (not
    // under areas::Keep, which would put the filter back).
    struct Selection {
        ~Selection() {
            const int caller = xb::currentArea();
            if (areas::select("cbtemp")) xb::dbClearFilter();
            xb::dbSelectArea(caller);
        }
    } selection;
    for (;;) {
        xb::dbSelectArea(std::string_view("cbtemp"));
        SETORDER("BDE1");
        xb::dbSeek(Value::str(date), 1);
        ViewCall c;
        c.fl = kNotesCode;
        c.mes1 = "Specify bill wise scheme/discount Cr/Dr notes";
        c.mes2 = "Add bills for scheme credit";
        ADDKEYS(std::vector<int>{xb::K_INS, xb::K_DEL, xb::K_F3, xb::K_F7, xb::K_F8});
        VIEW(c);
        xb::dbSelectArea(std::string_view("cbtemp"));
        if (c.prg == "E") return;
        // Add: the list's first line, or Ins anywhere.
        if (c.prg == "N" || (c.prg == "O" && int(rs::PROCKEY.number()) == xb::K_INS)) {
            addBills(date);
            continue;
        }
        const uint32_t rec = xb::eof() ? 0 : xb::recNo();
        if (c.prg != "O") {
            if (rec) showLines(rec);
            continue;
        }
        switch (int(rs::PROCKEY.number())) {
        case xb::K_DEL:
            AIPRG6D(rec);
            break;
        case xb::K_F3:
            PIPRG6();
            break;
        case xb::K_F7:
            // Selective: the criteria of processed bills, then the list narrowed by them.
            MRP5V();
            MRP5VV();
            break;
        case xb::K_F8:
            VIPRG6();
            break;
        default:
            break;
        }
    }
}

void VIPRG6() {
    const std::vector<uint32_t> recs = pickRecords("cbtemp", "HX", "EMPTY(TVR)");
    if (recs.empty()) return;
    xb::clearArea(4, 0, 22, xb::kCols - 1);
    std::string series;
    xb::dispOutAt(6, 2, "Voucher series :");
    // A letter not in the book, or one the user may not post under, is told and asked again.
    for (;;) {
        bool esc = false, back = false;
        F10(6, 20, "<Select voucher series>", "", "k", series, esc, back);
        if (esc) return;
        const std::string why = seriesRefusal(series);
        if (why.empty()) break;
        BWARN(23, why + rs::GM.text());
    }
    Value ok = Value::str("Y");
    if (designer::askField(8, "Confirm ?", "Confirm ?", ok, "'!'") == 0 || ok.s() != "Y") return;
    for (uint32_t rec : recs) {
        WARN(23, "Posting scheme credit notes ! Please wait");
        postCreditVoucher(rec, xb::left(series, 1));
    }
}

void AIPRG6D(uint32_t rec) {
    std::vector<uint32_t> recs;
    if (rec == 0 || xb::upper(BWARN(23, "Press <M> for multiple deletion of credit notes")) == "M")
        recs = pickRecords("cbtemp", "HX", "");
    else
        recs.push_back(rec);
    if (recs.empty()) return;
    const std::string answer =
        xb::upper(BWARN(23, "Press <Y> to delete credit note with voucher,<D> to remove voucher entry only"));
    if (answer != "Y" && answer != "D") return;
    for (uint32_t r : recs) cancelCreditNote(r, answer == "Y");
}

namespace {

const xb::ProcDef kCreditProcDefs[] = {
    {"AIPRG6", xb::adapt<AIPRG6>, xb::PROC_NOT_FROM_TEXT},
    {"VIPRG6", xb::adapt<VIPRG6>, xb::PROC_NOT_FROM_TEXT},
    {"PIPRG6", xb::adapt<PIPRG6>, xb::PROC_NOT_FROM_TEXT},
    {"REPO068", xb::adapt<REPO068>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCreditProcs = kCreditProcDefs;

}  // namespace kx
