// The item issue sheet ("017"): the rows of tprod the issue sheet gathered, in row-head order, a
// detail line each; sub-footers after each column-head group (MSUBT1 "1") and each row-head group
// (MSUBT "1"); the footer from the grand totals of tprod1. The month-to-date and year-to-date
// quantities come from tprod2 when the header names C135 or C136.
//
// What the issue sheet's options leave in the run state: MSUMTYPE the summary type ("0"
// entry-wise, "1" date-wise, "2" month-wise, "3" consolidated), MHEAD1 the row head ("0" item,
// "1" groups, "2" stock account, "3" godown, "4" party, "5" cost centre) and MSORTKEY the field
// of tprod whose group sorts the rows (GRP1..GRP5, GSC, GSH or GOD; the item when blank).
#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using body::memText;
using body::setVar;

// Month abbreviations, indexed by month number minus one: month 3 gives index 2, "Mar", which the
// month-wise summary follows with an apostrophe and the first four characters of the entry date.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Quantities print 10 wide with 3 decimals, and percentages 5 wide with 2 decimals, through the
// runtime's number formatting.
std::string qty(double v) { return xb::strNum(v, 10, 3); }
std::string pct(double v) { return xb::strNum(v, 5, 2); }
// Builds a print variable name from a letter and a number zero-padded to three digits: var('C', 4)
// gives "C004" and var('B', 25) gives "B025". The callers here pass numbers up to 114.
std::string var(char letter, int n) {
    std::string d = std::to_string(n);
    return std::string(1, letter) + std::string(3 - d.size(), '0') + d;
}

// The quantity columns of a row of tprod or tprod1.
struct Sums {
    // QTP1..QTP24 and QBP1..QBP24 go into the 24-slot arrays, and QTS1..QTS4 and QBS1..QBS4 into
    // the four-slot ones. The empty braces start every slot at zero, so a default Sums is an empty
    // total.
    std::array<double, 24> qtp{}, qbp{};
    std::array<double, 4> qts{}, qbs{};
    double qtd = 0, qbd = 0, amt = 0;
    // Reads from the current record of whatever table is selected, so the caller must have tprod
    // or tprod1 selected and positioned.
    void read() {
        for (int i = 0; i < 24; ++i) {
            qtp[i] = fnum("QTP" + std::to_string(i + 1));
            qbp[i] = fnum("QBP" + std::to_string(i + 1));
        }
        for (int i = 0; i < 4; ++i) {
            qts[i] = fnum("QTS" + std::to_string(i + 1));
            qbs[i] = fnum("QBS" + std::to_string(i + 1));
        }
        qtd = fnum("QTD");
        qbd = fnum("QBD");
        amt = fnum("AMT");
    }
    // Adds slot by slot. The printing loop adds every detail row into the column-head and row-head
    // totals, and resets each one by assigning a fresh Sums().
    void add(const Sums& o) {
        for (int i = 0; i < 24; ++i) qtp[i] += o.qtp[i], qbp[i] += o.qbp[i];
        for (int i = 0; i < 4; ++i) qts[i] += o.qts[i], qbs[i] += o.qbs[i];
        qtd += o.qtd, qbd += o.qbd, amt += o.amt;
    }
};

// Each live tprod row is copied out once, so the printing loop can compare a row with its
// neighbours and look ahead to the rows after it.
struct IssueRow {
    std::string column;  // the column head as tprod holds it (5 characters, a blank one too)
    std::string iic, iic1, iin, iin1, unit, pd1, pd2, entNo, entDate, sortGroup;
    std::array<std::string, 8> names;  // GRP1, GRP2, GRP3, GSH, GSC, GOD, GRP4, GRP5
    std::array<std::string, 24> readings;
    // Slots 0..23 hold QTP1P..QTP24P and slots 24..27 hold QTS1P..QTS4P.
    std::array<double, 28> pcts{};
    Sums sums;
};

// The month-to-date or year-to-date quantity of a row from tprod2.
double toDate(const IssueRow& r, char kind) {
    areas::Keep keep;
    // Without a tprod2 table the to-date figure is 0.
    if (!keep.select("tprod2")) return 0;
    keep.keep(xb::currentArea());
    // Order 0 plus the full scan below means every record is visited, whatever index the table
    // has.
    xb::dbSetOrder(0);
    // An 11-character key: IIC padded to 5, the 5-character column head, then 'M' or 'Y'. It is
    // matched against the first 11 characters of IIC followed by IIC1, and the QTD of every live
    // match is summed.
    const std::string key = xb::padr(r.iic, 5) + r.column + std::string(1, kind);
    double q = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::left(ftext("IIC") + ftext("IIC1"), 11) == key) q += fnum("QTD");
    return q;
}

// Shared by the column-head and row-head sub-footers. It sets only the bulk total, the amount and
// the label, then prints the frame's sub-footer section.
void subFooter(body::Frame& frame, const Sums& s, const std::string& name) {
    setVar("B029", qty(s.qbd));
    setVar("B122", xb::strNum(s.amt, 12, 2));
    setVar("B130", name);
    frame.subFooter();
}

void REPO017() {
    body::Frame frame;
    const FormatNames& n = frame.names();
    // The tprod2 scans for month-to-date and year-to-date run only when the header section names
    // C135 or C136.
    const bool mtd = FormatNames::has(n.header, "C135"), ytd = FormatNames::has(n.header, "C136");
    const std::string summary = memText("MSUMTYPE"), head = memText("MHEAD1"), sortKey = memText("MSORTKEY");
    const bool subByColumn = memText("MSUBT1") == "1", subByRow = memText("MSUBT") == "1";
    std::vector<IssueRow> rows;
    {
        areas::Keep keep;
        if (keep.select("tprod")) {
            keep.keep(xb::currentArea());
            // Rows are kept in the table's own order. The grouping below only compares neighbours,
            // so rows of one IIC must already sit together.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                if (xb::deleted()) continue;
                IssueRow r;
                r.iic = ftextTrim("IIC");
                r.iic1 = ftextTrim("IIC1");
                // The first five characters of the raw IIC1, padded to five, so a short or blank
                // IIC1 still yields the width that toDate's key expects.
                r.column = xb::padr(xb::left(ftext("IIC1"), 5), 5);
                r.iin = ftextTrim("IIN");
                r.iin1 = ftextTrim("IIN1");
                r.unit = ftextTrim("UT1");
                r.pd1 = ftextTrim("PDCODE1");
                r.pd2 = ftextTrim("PDCODE2");
                r.entNo = ftextTrim("ENTNO");
                r.entDate = ftextTrim("ENTDT");
                const char* const fields[] = {"GRP1", "GRP2", "GRP3", "GSH", "GSC", "GOD", "GRP4", "GRP5"};
                for (int i = 0; i < 8; ++i) r.names[static_cast<size_t>(i)] = ftextTrim(fields[i]);
                // The value of the field named by MSORTKEY, or the item code when MSORTKEY is
                // blank.
                r.sortGroup = sortKey.empty() ? r.iic : ftextTrim(sortKey);
                for (int i = 0; i < 24; ++i) {
                    r.readings[static_cast<size_t>(i)] = ftextTrim("BGRP" + std::to_string(i + 1));
                    r.pcts[static_cast<size_t>(i)] = fnum("QTP" + std::to_string(i + 1) + "P");
                }
                for (int i = 0; i < 4; ++i)
                    r.pcts[static_cast<size_t>(24 + i)] = fnum("QTS" + std::to_string(i + 1) + "P");
                r.sums.read();
                rows.push_back(std::move(r));
            }
        }
    }
    // The grand totals, for the footer and the share of each row.
    Sums total;
    {
        areas::Keep keep;
        if (keep.select("tprod1")) {
            keep.keep(xb::currentArea());
            xb::dbGoTop();
            // The grand totals come from the first record of tprod1 only. An empty table leaves
            // them at zero, which also zeroes every share in C084.
            if (!xb::eof()) total.read();
        }
    }
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", body::slashedDate(memText("MDATE1")));
    setVar("H006", body::slashedDate(memText("MDATE2")));
    frame.header();
    Sums columnSums, rowSums;
    // columnSerial counts the column heads within a row head, and rowSerial counts the rows within
    // a column head.
    int columnSerial = 0, rowSerial = 0;
    // Starts at a value no sort group is expected to hold, so the first row gets "Y" in C142.
    std::string lastSort = "\x01";
    for (size_t i = 0; i < rows.size(); ++i) {
        const IssueRow& r = rows[i];
        // For IIC values A,A,A,B with columns x,x,y,x, columnSerial runs 1,1,2,1 and rowSerial
        // runs 1,2,1,1. A new row head always starts a new column.
        const bool newRowHead = i == 0 || rows[i - 1].iic != r.iic;
        const bool newColumn = newRowHead || rows[i - 1].column != r.column;
        columnSerial = newRowHead ? 1 : newColumn ? columnSerial + 1 : columnSerial;
        rowSerial = newColumn ? 1 : rowSerial + 1;
        frame.breakIfFull();
        setVar("C001", std::to_string(columnSerial));
        setVar("C002", r.iin);
        setVar("C120", r.pd1);
        setVar("C138", r.pd2);
        // The average rate amount/QTD is printed only for the item head, the cost-centre head or a
        // blank head. A zero QTD leaves it blank instead of dividing.
        const bool averaged = head.empty() || head == "0" || head == "5";
        setVar("C121", averaged && r.sums.qtd != 0 ? xb::strNum(r.sums.amt / r.sums.qtd, 10, 2) : std::string());
        setVar("C122", xb::strNum(r.sums.amt, 12, 2));
        setVar("C129", std::to_string(rowSerial));
        setVar("C130", r.sortGroup);
        // "Y" marks a change of sort group from the previous printed row, whatever the row head.
        setVar("C142", r.sortGroup != lastSort ? "Y" : " ");
        lastSort = r.sortGroup;
        setVar("C003", r.unit);
        const char* const nameVars[] = {"C123", "C124", "C125", "C126", "C127", "C128", "C140", "C141"};
        for (int k = 0; k < 8; ++k) setVar(nameVars[k], r.names[static_cast<size_t>(k)]);
        if (summary == "0") {
            setVar("C131", r.entNo);
            setVar("C133", body::slashedDate(r.entDate));
            setVar("C134", "Entry-wise");
        } else if (summary == "1") {
            setVar("C131", body::slashedDate(r.entDate));
            setVar("C133", body::slashedDate(r.entDate));
            setVar("C134", "Date wise");
        } else if (summary == "2") {
            // The month is read from characters 5-6 of the entry date and the year from characters
            // 1-4. A date shorter than six characters, or a month outside 1..12, prints empty.
            const int month = r.entDate.size() >= 6 ? std::atoi(r.entDate.substr(4, 2).c_str()) : 0;
            const std::string text =
                month >= 1 && month <= 12 ? std::string(kMonths[month - 1]) + "'" + r.entDate.substr(0, 4) : "";
            setVar("C131", text);
            setVar("C133", text);
            setVar("C134", "Month Wise");
        } else {
            // Any other summary type, the consolidated "3" included, prints "Total:".
            setVar("C131", "Total:");
            setVar("C133", "");
            setVar("C134", "");
        }
        setVar("C132", r.iin1);
        // The 24 columns map to C004..C027 for QTP, C031..C054 for QBP, C058..C081 for the
        // percentages and C085..C108 for the BGRP readings.
        for (int k = 0; k < 24; ++k) {
            setVar(var('C', 4 + k), qty(r.sums.qtp[static_cast<size_t>(k)]));
            setVar(var('C', 31 + k), qty(r.sums.qbp[static_cast<size_t>(k)]));
            setVar(var('C', 58 + k), pct(r.pcts[static_cast<size_t>(k)]));
            setVar(var('C', 85 + k), r.readings[static_cast<size_t>(k)]);
        }
        // The four QTS columns go to C028, C029, C111 and C112. The matching QBS and percentage
        // slots follow the same pattern in their own ranges.
        const int shiftQty[] = {28, 29, 111, 112}, shiftBulk[] = {55, 56, 113, 114}, shiftPct[] = {82, 83, 109, 110};
        for (int k = 0; k < 4; ++k) {
            setVar(var('C', shiftQty[k]), qty(r.sums.qts[static_cast<size_t>(k)]));
            setVar(var('C', shiftBulk[k]), qty(r.sums.qbs[static_cast<size_t>(k)]));
            setVar(var('C', shiftPct[k]), pct(r.pcts[static_cast<size_t>(24 + k)]));
        }
        setVar("C030", qty(r.sums.qtd));
        setVar("C057", qty(r.sums.qbd));
        // The row's share of the grand QTD: a QTD of 25 out of 200 prints 12.50, and a zero total
        // prints 0.
        setVar("C084", pct(total.qtd == 0 ? 0 : r.sums.qtd / total.qtd * 100));
        // Month-to-date and year-to-date, less the following rows of the same heads.
        for (const auto& [on, kind, name] : {std::tuple{mtd, 'M', "C135"}, std::tuple{ytd, 'Y', "C136"}}) {
            if (!on) continue;
            double q = toDate(r, kind);
            // Except in the consolidated summary, the QTD of later rows with the same IIC and
            // column is taken off. For example, 100 from tprod2 with later rows of 10 and 15
            // prints 75. The inner loop stops at the first different IIC.
            if (summary != "3")
                for (size_t j = i + 1; j < rows.size() && rows[j].iic == r.iic; ++j)
                    if (rows[j].column == r.column) q -= rows[j].sums.qtd;
            setVar(name, qty(q));
        }
        // The detail line prints before the row joins the running totals, so the sub-footers below
        // include it.
        frame.detail();
        columnSums.add(r.sums);
        rowSums.add(r.sums);
        // A change of row head also ends the column group, so the column sub-footer always prints
        // before the row-head one.
        const bool lastOfColumn = i + 1 == rows.size() || rows[i + 1].iic != r.iic || rows[i + 1].column != r.column;
        const bool lastOfRow = i + 1 == rows.size() || rows[i + 1].iic != r.iic;
        if (lastOfColumn) {
            if (subByColumn) subFooter(frame, columnSums, r.iin1);
            columnSums = Sums();
        }
        if (lastOfRow) {
            if (subByRow) subFooter(frame, rowSums, r.iin);
            rowSums = Sums();
        }
    }
    // In the footer, C001 is reused for the number of distinct row heads, counted as IIC changes
    // between neighbours.
    int heads = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i - 1].iic != rows[i].iic) ++heads;
    setVar("C001", std::to_string(heads));
    // B001..B024 and B025..B028 take the bulk totals from tprod1.
    for (int k = 0; k < 24; ++k) setVar(var('B', 1 + k), qty(total.qbp[static_cast<size_t>(k)]));
    for (int k = 0; k < 4; ++k) setVar(var('B', 25 + k), qty(total.qbs[static_cast<size_t>(k)]));
    setVar("B029", qty(total.qbd));
    setVar("B122", xb::strNum(total.amt, 12, 2));
    frame.footer();
    areas::Keep keep;
    // After the footer, the three work tables are closed wherever they are open.
    for (const char* t : {"tprod", "tprod1", "tprod2"})
        if (areas::select(t)) xb::dbCloseArea();
}

// Registers REPO017 under its name in the runtime's procedure table.
const xb::ProcDef kIssueSheetProcDefs[] = {
    {"REPO017", xb::adapt<REPO017>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kIssueSheetProcs = kIssueSheetProcDefs;

}  // namespace kx
