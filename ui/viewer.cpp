// The paged report viewer SVIEW: the rows of a report's work table, eighteen lines a page under the
// heading of a one-byte report code; PgDn and PgUp page, Enter makes the chosen line the top of the
// page (for the trial balance it first opens the account's ledger).
#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/picklist.h"
#include "ui/picklist_internal.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

constexpr int kPage = 18;
const char* const kHelp = "              PGUP=Pre. page         PGDN=Next page        ESC=Exit          ";

std::string amt12(double v) { return MAKESTR(v, 12, 2); }

double numViewer(const xb::Var& v) { return v.exists() ? v.number() : 0.0; }

// The totals of the codes that have them, on row 22 (row 24 for the trial balance).
void listingTotals() {
    const double dr = numViewer(rs::DRTOT), cr = numViewer(rs::CRTOT), bal = dr - cr;
    xb::dispOutAt(22, 0,
                  xb::padr("Total Dr: " + amt12(dr) + "  Total Cr: " + amt12(cr) + "  " + amt12(std::abs(bal)) +
                               (bal >= 0 ? "Dr" : "Cr"),
                           79));
}
void outstandingTotals() {
    std::string t = xb::padl(amt12(numViewer(rs::TCB)), 60);
    if (rs::PCH1.number() == 3) t += " " + amt12(numViewer(rs::TCB1));
    xb::dispOutAt(22, 0, xb::padr(t, 79));
}
void trialTotals() {
    const std::string v_ = rs::V_.text();
    xb::dispOutAt(
        24, 0,
        xb::padr(amt12(numViewer(rs::TMMOB1)) + v_ + amt12(numViewer(rs::TMMOB2)) + v_ + xb::padr("T O T A L", 24) +
                     v_ + amt12(numViewer(rs::TMMCB1)) + v_ + amt12(numViewer(rs::TMMCB2)),
                 80));
}
void taxTotals() {
    xb::dispOutAt(22, 0, std::string(79, '\xDF'));
    xb::dispOutAt(22, 41, amt12(numViewer(rs::GBAT)));
    xb::dispOutAt(22, 54, amt12(numViewer(rs::GGSTBASE)));
    xb::dispOutAt(22, 67, amt12(numViewer(rs::GTAX)));
}
// A labelled total row: each label followed by its run-state total.
void labelled(std::initializer_list<std::pair<const char*, const xb::Var*>> parts) {
    std::string t;
    for (const auto& [label, var] : parts) t += (t.empty() ? "" : " ") + std::string(label) + amt12(numViewer(*var));
    xb::dispOutAt(22, 0, xb::padr(t, 79));
}
void groupTotals() { labelled({{"TOTALS:", &rs::TCB}, {" ", &rs::TCB1}}); }
void stockTotals() { labelled({{"T o t a l   S t o c k Rs:", &rs::TCB}}); }
void stockLedgerTotals() {
    labelled({{"Total :", &rs::TCB}, {"Avg PR:", &rs::TCB1}, {"Avg SR:", &rs::DRTOT}, {"Batta:", &rs::CRTOT}});
}
void fuelTotals() { labelled({{"Total ltr:", &rs::TCB}, {"Avg Rate::", &rs::TCB1}}); }
void amountTotals() { labelled({{"T o t a l   Amount Rs:", &rs::TCB}}); }
void pieceTotals() { labelled({{"Diff(pcs):", &rs::TCB}}); }

// The column headings that depend on the run state or the year text.
std::vector<std::string> outstandingHeads(std::string_view) {
    std::vector<std::string> h{"Code", "Customer Name", "Oldest bill",
                               rs::PCH1.number() == 2 ? "Balances-Cr" : "Balances-Dr"};
    if (rs::PCH1.number() == 3) h.push_back("Balances-Cr");
    return h;
}
std::vector<std::string> yearHeads(std::string_view yr) {
    std::vector<std::string> h{"Code", std::string(yr), rs::PCH1.number() == 2 ? "Balances-Cr" : "Balances-Dr"};
    if (rs::PCH1.number() == 3) h.push_back("Balances-Cr");
    return h;
}
std::vector<std::string> summaryHeads(std::string_view) {
    if (rs::PCH.number() == 2) return {"Particulars^^*", "Credit Pur.", "Cash Pur.", "Total Pur."};
    return {"Particulars^^*", "Credit sale", "Cash sale", "Total sale"};
}

std::string trialRow(const std::string& v_);
std::string outstandingRow(const std::string& v_);
std::string stockLedgerRow(const std::string& v_);

// One report code: its title (the heading given, with a word added, or a fixed text), the column
// headings, the line (a routine, else the columns of the work table joined by V_, else the work
// table's fields in order) and the totals (null: the band of row 22).
struct ReportCode {
    enum class Title { Heading, Listing, Summary, Fixed };
    std::string_view codes;
    Title title = Title::Heading;
    const char* fixed = nullptr;
    std::array<const char*, 11> heads{};
    std::vector<std::string> (*headsOf)(std::string_view yr) = nullptr;
    std::array<ViewColumn, 8> columns{};
    std::string (*line)(const std::string& v_) = nullptr;
    void (*totals)() = nullptr;
};

using T = ReportCode::Title;
using S = ViewShow;
constexpr const char* kParticulars = "^^^^^^^P A R T I C U L A R S^^^^^^^";

const ReportCode kReportCodes[] = {
    {.codes = "1",
     .title = T::Listing,
     .heads = {"Code no", "Account Head", "Opening Balances", "Status"},
     .columns = {{{0, "MCE", S::Text, 5}, {0, "MNE", S::Text, 40}, {0, "MOB", S::DrCr, 15}, {0, "HOLD", S::Text, 1}}}},
    {.codes = "2",
     .title = T::Listing,
     .heads = {"Code no", "Name", "Phone no", "Opening Bal", "Status"},
     .columns = {{{0, "MCE", S::Text, 5},
                  {0, "MNE", S::Text, 30},
                  {0, "MCE", S::Phone, 15},
                  {0, "MOB", S::DrCr, 15},
                  {0, "HOLD", S::Text, 1}}}},
    {.codes = "A",
     .title = T::Listing,
     .heads = {"Code", "Account Name", "Balances"},
     .columns = {{{0, "MCE", S::Text, 5}, {0, "MNE", S::Text, 40}, {0, "MCB", S::DrCr, 15}}},
     .totals = listingTotals},
    {.codes = "6",
     .headsOf = outstandingHeads,
     .columns = {{{0, "MCE", S::Text, 5}, {0, "MNE", S::Text, 40}, {0, "MCB", S::DrCr, 15}}},
     .line = outstandingRow,
     .totals = outstandingTotals},
    {.codes = "0",
     .headsOf = yearHeads,
     .columns = {{{0, "MCE", S::Text, 5}, {0, "MNE", S::Text, 40}, {0, "MCB", S::DrCr, 15}}},
     .line = outstandingRow,
     .totals = outstandingTotals},
    {.codes = "78",
     .heads = {"Opng Debit", "Opg.Credit", "Account Head", "Clos Debit", "Clos Credit"},
     .line = trialRow,
     .totals = trialTotals},
    {.codes = "9",
     .heads = {"Debit Particulars", "Amount(Rs)", "Credit Particulars", "Amount(Rs)"},
     .columns = {{{0, "PART1", S::Text, 24},
                  {0, "AMT1", S::Amount, 13},
                  {0, "PART2", S::Text, 24},
                  {0, "AMT2", S::Amount, 13}}}},
    {.codes = "d", .headsOf = summaryHeads},
    {.codes = "e",
     .title = T::Fixed,
     .fixed = "interest statement",
     .heads = {"Clg.Date", "Balance(Dr/Cr)", "Days", "Balance*days"}},
    {.codes = "z",
     .title = T::Fixed,
     .fixed = "interest statement",
     .heads = {"Bill Particulars", "Amount (Rs.)", "Rebate Days", "Interest(Rs)"}},
    {.codes = "3", .title = T::Summary, .heads = {"Product name", "Dalal name", "Quantity", "Wt.in Qu.", "Amount"}},
    {.codes = "g", .heads = {"Particulars", "Wt.in Qu.", "Amount"}},
    {.codes = "f", .heads = {"Product name", "Production", "% Rate"}},
    {.codes = "4",
     .heads = {kParticulars, "Receipts/Debit", "Payment/Credit"},
     .columns = {{{0, "PART", S::Text, 46}, {0, "PART1", S::Text, 14}, {0, "PART2", S::Text, 14}}}},
    {.codes = "C", .heads = {"^^^Account Head^^*"}},
    {.codes = "a", .heads = {kParticulars, "Quantity", "Amount(Rs.)"}},
    {.codes = "b", .heads = {kParticulars, "Quantity", "Amount(Rs.)", "AvgRate", "TOTAL BAGS:"}},
    {.codes = "c", .heads = {"^^^Product^^*", "Qty", "Amount", "Wt in Qu."}, .totals = groupTotals},
    {.codes = "D", .heads = {"Challan", "Bill No.", "Date", "Amount(Rs.)", "Customer Name & Address"}},
    {.codes = "5", .heads = {kParticulars, "Receipts", "Issued"}},
    {.codes = "H", .heads = {"Code", "Item name", "Quantity sold", "Wt. in Qty."}},
    {.codes = "h", .heads = {"Code", "Stock a/c", "Closing Amount"}, .totals = stockTotals},
    {.codes = "B",
     .title = T::Fixed,
     .fixed = "stock ledger",
     .heads = {"Particulars", "Gross Pur", "Net Purch", "Batta", "Sales", "Net Recpt", "Receipts", "Issues", "Balance"},
     .line = stockLedgerRow,
     .totals = stockLedgerTotals},
    {.codes = "i", .heads = {"^^^^Description^^^^^^^", "Quantity"}, .totals = fuelTotals},
    {.codes = "l", .totals = amountTotals},
    {.codes = "nm", .heads = {"Bill no.", "Date", "Qty", "Rate"}},
    {.codes = "o", .heads = {"Bill no.", "Date", "Qty", "Rate", "Amount", "Sold By"}, .totals = pieceTotals},
    {.codes = "\x96",
     .title = T::Fixed,
     .fixed = "sales summary by series",
     .heads = {"Srs", "Credit Sales", "Cash Sales", "Pendings", "Total Sales", "Bil-T", "Itm-T", "Pax-T"}},
    {.codes = "\x97",
     .title = T::Fixed,
     .fixed = "item sales by waiter or salesman",
     .heads = {"IG", "Item name", "Waiter name", "Total qty in bulk", "Bags", "Qty", "Net Amount", "Bil-T", "Itm-T",
               "Pax-T", "Avg-Rate"}},
    {.codes = "\x98",
     .title = T::Fixed,
     .fixed = "voucher summary",
     .heads = {"Account name", "Voucher type", "Voucher series", "Total Credits", "Total Debits", "Difference"}},
    {.codes = "\x99",
     .title = T::Fixed,
     .fixed = "item sales",
     .heads = {"Item name", "Quantity", "Gross Rate", "Gross Amt", "Bil-T", "Itm-T", "Tot-Qty(bulk)"}},
    {.codes = "\x9F",
     .title = T::Fixed,
     .fixed = "tax summary",
     .heads = {"SummaryHead", "Type", "Net Amount", "TaxableValue", "TotalTax"},
     .totals = taxTotals},
};

const ReportCode& reportCode(std::string_view fle) {
    static const ReportCode plain{};
    const char c = fle.empty() ? ' ' : fle[0];
    for (const ReportCode& r : kReportCodes)
        if (r.codes.find(c) != std::string_view::npos) return r;
    return plain;
}

std::string titleOf(const ReportCode& r, std::string_view head) {
    switch (r.title) {
    case T::Listing:
        return std::string(head) + " listing";
    case T::Summary:
        return std::string(head) + " Summary";
    case T::Fixed:
        return r.fixed;
    case T::Heading:
        break;
    }
    return std::string(head);
}

std::vector<std::string> headsOf(const ReportCode& r, std::string_view yr) {
    if (r.headsOf) return r.headsOf(yr);
    std::vector<std::string> h;
    for (const char* t : r.heads)
        if (t) h.emplace_back(t);
    return h;
}

void drawTotals(const ReportCode& r) {
    xb::dispOutAt(22, 0, std::string(79, '\xDF'));
    if (r.totals) r.totals();
    // The trial balance puts its totals on the key row.
    if (r.totals != trialTotals) xb::dispOutAt(24, 0, kHelp);
}

// Goes n records from the current one; at the beginning of the file the first record.
void skipFrom(uint32_t rec, long n) {
    xb::dbGoTo(rec);
    xb::dbSkip(n);
    if (xb::bof()) xb::dbGoTop();
}

// A trial balance row: opening debit and credit, the account head, closing debit and credit. An
// account row holds its signed opening and closing in MOB and MCB; a group row holds the opening
// split in MOB and MCB and the closing split as text in CA2.
std::string trialRow(const std::string& v_) {
    if (xb::fieldPos("MOB") == 0) return {};
    const bool group = xb::upper(xb::aliasName()) != "MAST";
    double od = 0, oc = 0, cd = 0, cc = 0;
    if (group) {
        od = xb::fieldGet("MOB").n();
        oc = xb::fieldGet("MCB").n();
        const std::string ca2 = ftext("CA2");
        cd = std::atof(xb::left(ca2, 13).c_str());
        cc = ca2.size() > 15 ? std::atof(ca2.substr(15, 13).c_str()) : 0;
    } else {
        const double opening = xb::fieldGet("MOB").n(), closing = xb::fieldGet("MCB").n();
        (opening < 0 ? od : oc) = std::abs(opening);
        (closing < 0 ? cd : cc) = std::abs(closing);
    }
    const std::string head = group ? "(" + ftextRtrim("MCE") + ") " + ftextRtrim("MNE") : ftextRtrim("MNE");
    return amt12(od) + v_ + amt12(oc) + v_ + xb::padr(xb::left(head, 24), 24) + v_ + amt12(cd) + v_ + amt12(cc);
}

// An outstanding row with debit and credit balances asked for both (PCH1 3): the debit and the
// credit in two columns; otherwise the code's columns.
std::string outstandingRow(const std::string& v_) {
    if (rs::PCH1.number() != 3 || xb::fieldPos("MCB") == 0) return {};
    const double bal = xb::fieldGet("MCB").n();
    return xb::padr(ftextRtrim("MCE"), 5) + v_ + xb::padr(xb::left(ftextRtrim("MNE"), 40), 40) + v_ +
           (bal < 0 ? amt12(-bal) : std::string(12, ' ')) + v_ + (bal > 0 ? amt12(bal) : std::string(12, ' '));
}

// The stock ledger (code B) keeps a running balance as it lists its lines: the page's first line
// starts from the balance of the lines before it (stockBalanceBefore), each line adds its own
// movement and shows the balance after it.
double stockBalance = 0;

bool isStockLedgerTable() { return xb::fieldPos("PART") != 0 && xb::fieldPos("CRAT") != 0; }

double fieldOrZero(const char* name) { return xb::fieldPos(name) != 0 ? xb::fieldGet(name).n() : 0.0; }

std::string memvarText(const char* name) {
    const xb::Var v{name};
    return v.exists() && v.get().isStr() ? xb::alltrim(v.get().s()) : std::string();
}

// What a line adds to the stock balance: nothing for a balance line (its particulars hold
// "BALANCE"); else its credit (its debit in variant "G"), less its batta (QU2) when the ledger is
// by days or months (YQ one of "DdMm") or X6 is "1" or "2".
double stockMovement() {
    if (xb::upper(ftext("PART")).find("BALANCE") != std::string::npos) return 0;
    double m = fieldOrZero(xb::alltrim(rs::MVL00.text()) == "G" ? "DRAT" : "CRAT");
    const std::string yq = memvarText("YQ"), x6 = memvarText("X6");
    if ((yq.size() == 1 && std::string_view("DdMm").find(yq[0]) != std::string_view::npos) || x6 == "1" || x6 == "2")
        m -= fieldOrZero("QU2");
    return m;
}

// The balance before the record top: MCASH and the movement of every line before it.
double stockBalanceBefore(uint32_t top) {
    const xb::Var opening{"MCASH"};
    double bal = opening.exists() ? opening.number() : 0.0;
    if (!isStockLedgerTable()) return bal;
    for (xb::dbGoTop(); !xb::eof() && xb::recNo() != top; xb::dbSkip(1)) bal += stockMovement();
    return bal;
}

// A stock ledger line: particulars, gross and net purchase (QU, QU1), batta (QU2), sales (QU3),
// the net receipt (the line's movement), the movement as a receipt or an issue, and the running
// balance. A work table without particulars and credits shows its fields in order.
std::string stockLedgerRow(const std::string& v_) {
    if (!isStockLedgerTable()) return {};
    const double move = stockMovement();
    stockBalance += move;
    const auto qty = [](double v) { return v != 0 ? MAKESTR(v, 7, 1) : std::string(7, ' '); };
    return xb::padr(xb::left(ftextRtrim("PART"), 11), 11) + v_ + qty(fieldOrZero("QU")) + v_ + qty(fieldOrZero("QU1")) +
           v_ + qty(fieldOrZero("QU2")) + v_ + qty(fieldOrZero("QU3")) + v_ + qty(move) + v_ +
           qty(move > 0 ? move : 0) + v_ + qty(move < 0 ? -move : 0) + v_ + MAKESTR(stockBalance, 9, 2);
}

}  // namespace

std::string svLine(std::string_view fle) {
    const std::string v_ = rs::V_.text().empty() ? std::string("\xBA") : rs::V_.text();
    const ReportCode& r = reportCode(fle);
    if (r.line)
        if (const std::string t = r.line(v_); !t.empty()) return xb::left(t, 78);
    if (r.columns[0].field) {
        std::string line;
        for (const ViewColumn& c : r.columns) {
            if (!c.field) break;
            line += (line.empty() ? std::string() : v_) + xb::padr(viewValue(c), size_t(c.width));
        }
        return xb::left(line, 78);
    }
    // A code whose work table the viewer has no columns for: the table's fields in order.
    std::string line;
    const int n = xb::fieldCount();
    for (int i = 1; i <= n; ++i) {
        const xb::FieldDef f = xb::fieldInfo(i);
        const xb::Value v = xb::fieldGet(i);
        std::string t;
        if (f.type == 'N')
            t = MAKESTR(v.n(), f.len, f.dec);
        else if (v.isStr())
            t = f.type == 'M' ? std::string() : v.s();
        else if (v.isLogic())
            t = v.l() ? "T" : "F";
        else if (v.isDate())
            t = xb::dtoc(v.j());
        if (f.type == 'M') continue;
        line += (line.empty() ? std::string() : v_) + t;
    }
    return xb::left(line, 78);
}

ViewerPage& svPage() {
    static ViewerPage page;
    return page;
}

void POP2(const std::string& text, bool selectable) {
    ViewerPage& p = svPage();
    const int row = 4 + int(p.recs.size());
    p.recs.push_back(xb::eof() ? 0 : xb::recNo());
    if (selectable) {
        if (!p.prompts.isArray()) p.prompts = xb::Value::array();
        p.prompts.a().items.push_back(
            xb::Value::str(std::to_string(row) + "|0|" + xb::padr(text, 78) + "|" + rs::U11.text()));
        p.lineOf.push_back(p.recs.size() - 1);
    } else {
        xb::dispOutAt(row, 0, xb::left(text, 78));
    }
}

// The last day of a ledger opened from the view: MDATE (a date or "yyyymmdd"), else today within
// the year.
std::string ledgerEnd() {
    const xb::Var mdate{"MDATE"};
    if (mdate.exists()) {
        const xb::Value& d = mdate.get();
        if (d.isDate() && d.j() != 0) return xb::dateToDtos(d.j());
        if (d.isStr() && xb::dateFromDtos(xb::alltrim(d.s())) != 0) return xb::alltrim(d.s());
    }
    const int32_t today = xb::today();
    const xb::Value last = rs::DATE2.value();
    return xb::dateToDtos(last.isDate() && last.j() != 0 ? std::min(today, last.j()) : today);
}

void POP3() {
    const int work = xb::currentArea();
    const uint32_t rec = xb::recNo();
    const std::string mce = ftext("MCE");
    {
        // The accounts may not be open where the view was called from: opened here for the look.
        areas::OpenIfNeeded accounts("MASTER", "mce");
        areas::Keep keep;
        const bool found = keep.select("MASTER") && (xb::dbSetOrder(1), xb::dbSeek(xb::Value::str(mce), 0));
        if (!found) {
            BWARN(23, " Account code does not exist");
        } else if (xb::findProc("MRP5B")) {
            const std::string name = xb::alltrim(ftext("MNE")) + ":" + xb::alltrim(ftext("CA2"));
            const std::string saved = xb::saveScreen(12, 0, 16, 79);
            BOX(12, 1, 16, 78);
            xb::dispOutAt(13, 3, "Ledger Head");
            xb::dispOutAt(13, 15, xb::rtrim(mce) + "  " + xb::left(name, 55));
            const xb::Value first = rs::DATE1.value();
            xb::callProc("MRP5B", {xb::Value::str(mce),
                                   xb::Value::str(first.isDate() ? xb::dateToDtos(first.j()) : std::string()),
                                   xb::Value::str(ledgerEnd()), xb::Value::str("")});
            xb::restScreen(12, 0, 16, 79, saved);
        }
    }
    xb::dbSelectArea(work);
    xb::dbGoTo(rec);
}

void SVIEW(std::string_view fle, std::string_view head, std::string_view yr) {
    const int area = xb::currentArea();
    const ReportCode& code = reportCode(fle);
    const std::string title = titleOf(code, head);
    const std::vector<std::string> heads = headsOf(code, yr);
    const std::string v_ = rs::V_.text().empty() ? std::string("\xBA") : rs::V_.text();
    const bool ledger = fle == "8" && rs::YN2.text() == "0";

    auto frame = [&] {
        xb::clearArea(1, 0, 24, 79);
        xb::dispOutAt(1, 0, xb::left((fle == "5" ? std::string() : xb::rtrim(rs::CN.text()) + "  ") + title, 80));
        xb::dispOutAt(2, 0, std::string(79, '\xDC'));
        std::string line;
        for (const std::string& h : heads) line += (line.empty() ? std::string() : v_) + h;
        xb::dispOutAt(3, 0, xb::left(line, 80));
        drawTotals(code);
    };

    for (;;) {
        xb::dbSelectArea(area);
        frame();
        svPage() = ViewerPage{};
        const uint32_t top = xb::eof() ? 0 : xb::recNo();
        if (code.line == stockLedgerRow && top != 0) {
            stockBalance = stockBalanceBefore(top);
            xb::dbGoTo(top);
        }
        while (!xb::eof() && 4 + int(svPage().recs.size()) < 22) {
            POP2(svLine(fle), true);
            xb::dbSkip(1);
        }
        const std::vector<uint32_t> recs = svPage().recs;
        const std::vector<size_t> lineOf = svPage().lineOf;
        xb::Value prompts = svPage().prompts;
        if (recs.empty() || lineOf.empty()) {
            // An empty table: the frame and headings until Esc.
            for (;;) {
                const int k = xb::inkey(0);
                if (k == xb::K_ESC) break;
            }
            xb::clearArea(1, 0, 24, 79);
            return;
        }
        // The stock ledger's messages go on the key row.
        const int choice = MENUCH(prompts, 1, false, fle == "B" ? 24 : 23);
        xb::dbSelectArea(area);
        if (choice == 0) {
            xb::dbGoTo(top);
            xb::clearArea(1, 0, 24, 79);
            return;
        }
        const int key = xb::lastKey();
        const uint32_t second = recs.size() > 1 ? recs[1] : recs[0];
        if (key == xb::K_PGUP) {
            skipFrom(second, -(kPage - 2));
        } else if (key == xb::K_PGDN) {
            skipFrom(second, kPage - 2);
            if (xb::eof()) {
                xb::dbGoBottom();
                xb::dbSkip(-(kPage - 3));
                if (xb::bof()) xb::dbGoTop();
            }
        } else {
            const uint32_t r = recs[lineOf[size_t(choice - 1)]];
            xb::dbGoTo(r);
            if (ledger) POP3();
            xb::dbSelectArea(area);
            xb::dbGoTo(r);
        }
    }
}

}  // namespace kx
