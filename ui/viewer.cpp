// The paged report viewer SVIEW: the rows of a report's work table, eighteen lines a page under the
// heading of a one-byte report code; PgDn and PgUp page, Enter makes the chosen line the top of the
// page (for the trial balance it first opens the account's ledger).
#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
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

namespace kx {

namespace {

constexpr int kPage = 18;
const char* const kHelp = "              PGUP=Pre. page         PGDN=Next page        ESC=Exit          ";

struct Layout {
    std::string title;
    std::vector<std::string> heads;
};

Layout layoutOf(std::string_view fle, std::string_view head, std::string_view yr) {
    const std::string h(head);
    const bool pur = rs::PCH.number() == 2;
    const std::string bal = rs::PCH1.number() == 2 ? "Balances-Cr" : "Balances-Dr";
    const std::string part = "^^^^^^^P A R T I C U L A R S^^^^^^^";
    const char c = fle.empty() ? ' ' : fle[0];
    switch (uint8_t(c)) {
    case '1':
        return {h + " listing", {"Code no", "Account Head", "Opening Balances", "Status"}};
    case '2':
        return {h + " listing", {"Code no", "Name", "Phone no", "Opening Bal", "Status"}};
    case 'A':
        return {h + " listing", {"Code", "Account Name", "Balances"}};
    case '6': {
        Layout l{h, {"Code", "Customer Name", "Oldest bill", bal}};
        if (rs::PCH1.number() == 3) l.heads.push_back("Balances-Cr");
        return l;
    }
    case '0': {
        Layout l{h, {"Code", std::string(yr), bal}};
        if (rs::PCH1.number() == 3) l.heads.push_back("Balances-Cr");
        return l;
    }
    case '7':
    case '8':
        return {h, {"Opng Debit", "Opg.Credit", "Account Head", "Clos Debit", "Clos Credit"}};
    case '9':
        return {h, {"Debit Particulars", "Amount(Rs)", "Credit Particulars", "Amount(Rs)"}};
    case 'd':
        return {h, pur ? std::vector<std::string>{"Particulars^^*", "Credit Pur.", "Cash Pur.", "Total Pur."}
                       : std::vector<std::string>{"Particulars^^*", "Credit sale", "Cash sale", "Total sale"}};
    case 'e':
        return {"interest statement", {"Clg.Date", "Balance(Dr/Cr)", "Days", "Balance*days"}};
    case 'z':
        return {"interest statement", {"Bill Particulars", "Amount (Rs.)", "Rebate Days", "Interest(Rs)"}};
    case '3':
        return {h + " Summary", {"Product name", "Dalal name", "Quantity", "Wt.in Qu.", "Amount"}};
    case 'g':
        return {h, {"Particulars", "Wt.in Qu.", "Amount"}};
    case 'f':
        return {h, {"Product name", "Production", "% Rate"}};
    case '4':
        return {h, {part, "Cash Sale:"}};
    case 'C':
        return {h, {"^^^Account Head^^*"}};
    case 'a':
        return {h, {part, "Quantity", "Amount(Rs.)"}};
    case 'b':
        return {h, {part, "Quantity", "Amount(Rs.)", "AvgRate"}};
    case 'c':
        return {h, {"^^^Product^^*", "Qty", "Amount", "Wt in Qu."}};
    case 'D':
        return {h, {"Challan", "Bill No.", "Date", "Amount(Rs.)", "Customer Name & Address"}};
    case '5':
        return {h, {part, "Receipts", "Issued"}};
    case 'H':
        return {h, {"Code", "Item name", "Quantity sold", "Wt. in Qty."}};
    case 'h':
        return {h, {"Code", "Stock a/c", "Closing Amount"}};
    case 'B':
        return {
            "stock ledger",
            {"Particulars", "Gross Pur", "Net Purch", "Batta", "Sales", "Net Recpt", "Receipts", "Issues", "Balance"}};
    case 'i':
        return {h, {"^^^^Description^^^^^^^", "Quantity"}};
    case 'l':
        return {h, {}};
    case 'n':
    case 'm':
        return {h, {"Bill no.", "Date", "Qty", "Rate"}};
    case 'o':
        return {h, {"Bill no.", "Date", "Qty", "Rate", "Amount", "Sold By"}};
    case 0x96:
        return {"sales summary by series",
                {"Srs", "Credit Sales", "Cash Sales", "Pendings", "Total Sales", "Bil-T", "Itm-T", "Pax-T"}};
    case 0x97:
        return {"item sales by waiter or salesman",
                {"IG", "Item name", "Waiter name", "Total qty in bulk", "Bags", "Qty", "Net Amount", "Bil-T", "Itm-T",
                 "Pax-T", "Avg-Rate"}};
    case 0x98:
        return {"voucher summary",
                {"Account name", "Voucher type", "Voucher series", "Total Credits", "Total Debits", "Difference"}};
    case 0x99:
        return {"item sales", {"Item name", "Quantity", "Gross Rate", "Gross Amt", "Bil-T", "Itm-T", "Tot-Qty(bulk)"}};
    case 0x9F:
        return {"tax summary", {"SummaryHead", "Type", "Net Amount", "TaxableValue", "TotalTax"}};
    default:
        return {h, {}};
    }
}

std::string amt12(double v) { return MAKESTR(v, 12, 2); }

void drawTotals(std::string_view fle) {
    const char c = fle.empty() ? ' ' : fle[0];
    const std::string v_ = rs::V_.text();
    if (c == 'A') {
        const double dr = rs::DRTOT.number(), cr = rs::CRTOT.number(), bal = dr - cr;
        xb::dispOutAt(22, 0,
                      xb::padr("Total Dr: " + amt12(dr) + "  Total Cr: " + amt12(cr) + "  " + amt12(std::abs(bal)) +
                                   (bal >= 0 ? "Dr" : "Cr"),
                               79));
    } else if (c == '6' || c == '0') {
        std::string t = xb::padl(amt12(rs::TCB.number()), 60);
        if (rs::PCH1.number() == 3) t += " " + amt12(rs::TCB1.number());
        xb::dispOutAt(22, 0, xb::padr(t, 79));
    } else if (uint8_t(c) == 0x9F) {
        xb::dispOutAt(22, 0, std::string(79, '\xDF'));
        xb::dispOutAt(22, 41, amt12(rs::GBAT.number()));
        xb::dispOutAt(22, 54, amt12(rs::GGSTBASE.number()));
        xb::dispOutAt(22, 67, amt12(rs::GTAX.number()));
    } else {
        xb::dispOutAt(22, 0, std::string(79, '\xDF'));
    }
    if (c == '8')
        xb::dispOutAt(
            24, 0,
            xb::padr(amt12(rs::TMMOB1.number()) + v_ + amt12(rs::TMMOB2.number()) + v_ + xb::padr("T O T A L", 24) +
                         v_ + amt12(rs::TMMCB1.number()) + v_ + amt12(rs::TMMCB2.number()),
                     80));
    else
        xb::dispOutAt(24, 0, kHelp);
}

// Goes n records from the current one; at the beginning of the file the first record.
void skipFrom(uint32_t rec, long n) {
    xb::dbGoTo(rec);
    xb::dbSkip(n);
    if (xb::bof()) xb::dbGoTop();
}

}  // namespace

// A trial balance row: opening debit and credit, the account head, closing debit and credit. An
// account row holds its signed opening and closing in MOB and MCB; a group row holds the opening
// split in MOB and MCB and the closing split as text in CA2.
std::string trialLine(const std::string& v_) {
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

std::string svLine(std::string_view fle) {
    // The work table's fields, in their order, as the report gathered them.
    const std::string v_ = rs::V_.text().empty() ? std::string("\xBA") : rs::V_.text();
    if (fle == "8" && xb::fieldPos("MOB") > 0) return xb::left(trialLine(v_), 78);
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

void POP3() {
    const int work = xb::currentArea();
    const uint32_t rec = xb::recNo();
    const std::string mce = ftextRtrim("MCE");
    if (xb::dbSelectArea("master") && xb::dbSeek(xb::Value::str(mce), 0)) {
        const std::string saved = xb::saveScreen(12, 0, 16, 79);
        xb::callProc("MRP5B", {xb::Value::str(mce)});
        xb::restScreen(12, 0, 16, 79, saved);
    } else {
        WARN(23, "Account " + mce + " not found");
    }
    xb::dbSelectArea(work);
    xb::dbGoTo(rec);
}

void SVIEW(std::string_view fle, std::string_view head, std::string_view yr) {
    const int area = xb::currentArea();
    const Layout lay = layoutOf(fle, head, yr);
    const std::string v_ = rs::V_.text().empty() ? std::string("\xBA") : rs::V_.text();
    const bool ledger = fle == "8" && rs::YN2.text() == "0";

    auto frame = [&] {
        xb::clearArea(1, 0, 24, 79);
        xb::dispOutAt(1, 0, xb::left((fle == "5" ? std::string() : xb::rtrim(rs::CN.text()) + "  ") + lay.title, 80));
        xb::dispOutAt(2, 0, std::string(79, '\xDC'));
        std::string heads;
        for (const std::string& h : lay.heads) heads += (heads.empty() ? std::string() : v_) + h;
        xb::dispOutAt(3, 0, xb::left(heads, 80));
        drawTotals(fle);
    };

    for (;;) {
        xb::dbSelectArea(area);
        frame();
        svPage() = ViewerPage{};
        const uint32_t top = xb::eof() ? 0 : xb::recNo();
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
        const int choice = MENUCH(prompts, 1, false);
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
