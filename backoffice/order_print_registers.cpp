// The registers of enquiries, quotations and orders (reports "059", "060", "061"): every line of
// the order table in the chosen sequence, the entry's header texts with each line, the executed
// and pending quantities, sub-totals by group and grand totals.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "backoffice/order_print.h"
#include "backoffice/orders.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx {

using body::amount12;
using body::setVar;

namespace {

// The register's options as orderRegisterOptions leaves them; MSEQ8 is read only when MSEQ1 asks
// for sub-totals.
const xb::Var MFILE{"MFILE"}, MSEQOrderPrintRegisters{"MSEQ"}, MSEQ1OrderPrintRegisters{"MSEQ1"},
    MSEQ8OrderPrintRegisters{"MSEQ8"};

std::string pad5OrderPrintRegisters(const std::string& code) { return xb::padr(code, 5); }

// Returns "" for an empty code without opening the table; otherwise opens the alias with the index
// when no area holds it and reads the field of the row whose padded 5-character code matches.
std::string nameOf(const char* alias, const char* index, const std::string& code, const char* field) {
    if (code.empty()) return {};
    areas::OpenIfNeeded open(alias, index);
    return seekText(alias, pad5OrderPrintRegisters(code), field);
}

// The sequence key of a row: date; party, item, stock group, agent or destination name (5) +
// code; series + number.
std::string sequenceKeyOrderPrintRegisters(const OrderRow& r, const std::string& seq) {
    // The first 5 letters of the name, then the 5-character code, so parties whose names share
    // those letters still sort apart by code: name "Sharma Traders", code "A12" gives "SharmA12
    // ".
    auto named = [](const std::string& name, const std::string& code) {
        return xb::padr(name, 5) + pad5OrderPrintRegisters(code);
    };
    if (seq == "1") return named(nameOf("master", "mce", r.party, "MNE"), r.party);
    if (seq == "2") return named(nameOf("product", "xiic", r.item, "IIN"), r.item);
    if (seq == "3") {
        // A stock group is the item's IGP3 code, and its name is read from area1.
        const std::string group = nameOf("product", "xiic", r.item, "IGP3");
        return named(nameOf("area1", "ace1", group, "ANE"), group);
    }
    if (seq == "4") return named(nameOf("master", "mce", r.agent, "MNE"), r.agent);
    // The number is offset by 10000000 and written in 8 places so it sorts as text: series "Q",
    // number 42 gives "Q10000042".
    if (seq == "5") return xb::padr(r.series, 1) + xb::strNum(10000000 + r.number, 8, 0);
    if (seq == "6") return named(nameOf("area1", "ace1", r.destination, "ANE"), r.destination);
    // Sequence "0" and any other value sort by the date text.
    return r.date;
}

// The pack factors of an item (NT2, HPFR, IGP6).
struct Packs {
    // The NT2, HPFR and IGP6 factors; a factor of zero or less means the pack is not used.
    double f[3] = {0, 0, 0};
    int dec = 0;
};
// An item that is not found keeps every factor at zero and 0 decimals, so its pack columns stay
// blank or zero.
Packs packsOf(const std::string& item) {
    Packs p;
    areas::OpenIfNeeded open("product", "xiic");
    areas::Keep keep;
    if (!keep.select("product")) return p;
    SETORDER("IIC");
    if (!xb::dbSeek(xb::Value::str(pad5OrderPrintRegisters(item)), 0)) return p;
    p.f[0] = fnum("NT2");
    p.f[1] = fnum("HPFR");
    p.f[2] = fnum("IGP6");
    p.dec = std::clamp(int(fnum("NODC")), 0, 3);
    return p;
}

// A factor of zero or less gives 0 instead of a division.
double packOf(double qty, double factor) { return factor > 0 ? qty / factor : 0; }

// The quantity columns of a group: ordered, executed and pending, each in the unit and in the
// three packs.
struct QtyColumns {
    // Row i holds ordered, executed or pending; column 0 is the quantity and columns 1-3 are the
    // three packs.
    double q[3][4] = {};
    int dec = 0;
    void add(double ordered, double executed, double pending, const Packs& p) {
        const double v[3] = {ordered, executed, pending};
        for (int i = 0; i < 3; ++i) {
            q[i][0] += v[i];
            for (int k = 0; k < 3; ++k) q[i][k + 1] += packOf(v[i], p.f[k]);
        }
        // The group prints with the most decimals of any item added to it.
        dec = std::max(dec, p.dec);
    }
    // B010-B012 the quantities, B013-B021 the packs (ordered, executed, pending by pack).
    void write() const {
        for (int i = 0; i < 3; ++i) setVar("B0" + std::to_string(10 + i), orderprint::qtyText(q[i][0], dec));
        // The variable number is 13 + i*3 + k, so pending (i=2) in the third pack (k=2) goes to
        // B021.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                setVar("B0" + std::to_string(13 + i * 3 + k), xb::strNum(xb::roundHalfAway(q[i][k + 1], 2), 12, 2));
    }
};

int daysSince(const std::string& ymd) {
    // A blank or short date, or one that does not parse, gives 0 days.
    if (ymd.size() < 8) return 0;
    const int32_t d = xb::dateFromDtos(ymd);
    return d ? int(xb::today() - d) : 0;
}

// The text of an option code ("0" the first); "" for a code beyond the list.
std::string optionText(const std::string& code, std::initializer_list<const char*> texts) {
    // Only a single character counts; an empty code or one beyond the list gives "".
    const size_t i = code.size() == 1 && code[0] >= '0' ? size_t(code[0] - '0') : texts.size();
    return i < texts.size() ? *(texts.begin() + i) : std::string();
}

// The terms of a customer order in the "@" variant: contract, price, inspection, penalty and
// payment (C129-C133).
void fillTerms(const OrderRow& r, bool variant) {
    // The terms are cleared when they are not shown, so the texts of an earlier entry never print
    // with the lines of another.
    const bool shown = variant && !r.oen.empty() && r.oen[0] == 'a';
    auto put = [shown](const char* name, const std::string& text) { setVar(name, shown ? text : std::string()); };
    put("C129", optionText(r.contract, {"Direct", "Through Tender", "Through Agent", "Bulk Unit"}));
    put("C130", optionText(r.priceType, {"Fixed price", "Conversion", "Variable price", "Bulk Unit"}));
    put("C131", optionText(r.inspection, {"Internal", "Customer", "Third party", "Bulk Unit"}));
    put("C132", optionText(r.penalty, {"No ", "Yes"}));
    put("C133",
        optionText(r.payment, {"Direct", "Letter of credit", "Through Bank", "Against advance", "Profarma invoice"}));
}

// The sequence key is built once per row, before sorting, because building it may seek names in
// other tables.
struct Listed {
    std::string key;
    OrderRow row;
};

void printRegister(const char* code) {
    body::Frame frame;
    std::string table = xb::alltrim(MFILE.text());
    if (table.empty()) table = std::string(code) == "060" ? "order4" : std::string(code) == "061" ? "order2" : "order";
    const std::string seq = xb::alltrim(MSEQOrderPrintRegisters.text());
    const bool subTotals = xb::alltrim(MSEQ1OrderPrintRegisters.text()) == "1";
    const bool eject = subTotals && xb::alltrim(MSEQ8OrderPrintRegisters.text()) == "1";
    const std::string from = body::memText("MDATE1"), to = body::memText("MDATE2");
    std::vector<Listed> rows;
    for (OrderRow& r : orderprint::tableRows(table)) {
        // Dates are compared as text; a blank bound leaves that side of the period open.
        if ((!from.empty() && r.date < from) || (!to.empty() && r.date > to)) continue;
        rows.push_back({sequenceKeyOrderPrintRegisters(r, seq), std::move(r)});
    }
    // Rows with the same key keep each entry's lines together, in line order.
    std::stable_sort(rows.begin(), rows.end(), [](const Listed& a, const Listed& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.row.oen != b.row.oen) return a.row.oen < b.row.oen;
        return a.row.line < b.row.line;
    });
    // A blank bound is replaced by the earliest or latest date of the rows for H006/H007; with no
    // rows it stays blank.
    std::string first = from, last = to;
    for (const Listed& l : rows) {
        if (from.empty() && (first.empty() || l.row.date < first)) first = l.row.date;
        if (to.empty() && l.row.date > last) last = l.row.date;
    }
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H006", body::slashedDate(first));
    setVar("H007", body::slashedDate(last));
    const bool variant = xb::alltrim(rs::MVLX1.text()) == "@";
    // Line histories print only when the format has a sub-detail section, and never in the
    // quotation register.
    const bool history = std::string(code) != "061" && !frame.names().subDetail.empty();
    frame.header();
    OrderTotals all, group;
    QtyColumns allQty, groupQty;
    int groupLines = 0, lineNo = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const OrderRow& r = rows[i].row;
        const bool firstOfGroup = i == 0 || rows[i - 1].key != rows[i].key;
        const bool lastOfGroup = i + 1 == rows.size() || rows[i + 1].key != rows[i].key;
        // The page break is checked before this line's variables are filled.
        frame.breakIfFull();
        // The header texts are read again only when the entry changes.
        if (i == 0 || rows[i - 1].row.oen != r.oen) {
            orderprint::fillEntryHeader(r, true, variant);
            fillTerms(r, variant);
        }
        setVar("C125", i == 0 || rows[i - 1].row.oen != r.oen ? "Y" : "N");
        setVar("C126", firstOfGroup ? "Y" : "N");
        setVar("C128", i + 1 == rows.size() || rows[i + 1].row.oen != r.oen ? "Y" : "N");
        setVar("C143", std::to_string(daysSince(r.date)));
        setVar("C144", r.last.empty() ? std::string() : std::to_string(daysSince(r.last)));
        const Packs p = packsOf(r.item);
        // Pending is negative when more was executed than ordered: C146 and C148 are then left
        // blank.
        const double pending = r.qty - r.executed;
        setVar("C145", orderprint::qtyText(r.executed, p.dec));
        setVar("C146", pending < 0 ? std::string() : orderprint::qtyText(pending, p.dec));
        setVar("C147", p.f[0] > 0 ? xb::strNum(packOf(r.executed, p.f[0]), 12, 2) : std::string());
        setVar("C148", pending < 0 || p.f[0] <= 0 ? std::string() : xb::strNum(packOf(pending, p.f[0]), 12, 2));
        OrderTotals line;
        fillOrderLine(r, ++lineNo, line);
        group += line;
        all += line;
        // A negative pending adds 0 to the pending totals: ordered 100, executed 120 adds 100, 120
        // and 0.
        const double counted = std::max(0.0, pending);
        groupQty.add(r.qty, r.executed, counted, p);
        allQty.add(r.qty, r.executed, counted, p);
        ++groupLines;
        frame.detail();
        // The history key is the entry key padded to 8 followed by the line padded to 3.
        if (history) printLineHistory(xb::padr(r.oen, 8) + xb::padr(r.line, 3), frame);
        if (!lastOfGroup) continue;
        // A group with a single line gets a sub-total only when page eject is on.
        if (subTotals && (groupLines > 1 || eject)) {
            fillOrderTotals(group, true);
            groupQty.write();
            frame.footer();
            // No page is ejected after the last group, so the grand totals follow on the same
            // page.
            if (eject && i + 1 < rows.size()) {
                frame.newPage();
                frame.header();
            }
        }
        // The group's totals and line count start again from zero for the next group.
        group = {};
        groupQty = {};
        groupLines = 0;
    }
    // The grand totals always print, as zeros when no row falls in the period.
    fillOrderTotals(all, true);
    allQty.write();
    frame.footer();
}

}  // namespace

// The three registers differ only by report code, which decides the default table and whether line
// histories print.
void REPO059() { printRegister("059"); }
void REPO060() { printRegister("060"); }
void REPO061() { printRegister("061"); }

namespace {

// The registers' bodies under the names by which A_PRINT2 calls them.
const xb::ProcDef kOrderRegisterProcDefs[] = {
    {"REPO059", xb::adapt<REPO059>, xb::PROC_NOT_FROM_TEXT},
    {"REPO060", xb::adapt<REPO060>, xb::PROC_NOT_FROM_TEXT},
    {"REPO061", xb::adapt<REPO061>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kOrderRegisterProcs = kOrderRegisterProcDefs;

}  // namespace kx
