// The voucher summary of a period.
#include "accounts/voucher_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "accounts/books_util.h"
#include "accounts/settlement_list.h"
#include "accounts/ventry_fields.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::ReportHeadings;
using books::selectOrder;
using xb::Value;

// Every money column is 13 wide with 2 decimals, so the three figures line up under the "Debit",
// "Credit" and "Cr - Dr" heading that follows the 34-character particulars.
std::string moneyVoucherSummary(double v) { return xb::strNum(v, 13, 2); }

// The printed name of an account: its code and name, and for a party its brief address.
std::string accountNameVoucherSummary(const std::string& code) {
    areas::Keep keep;
    // When master cannot be selected or does not hold the code, the bare code is the name.
    if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(code), 0)) return code;
    std::string name = code + " " + xb::rtrim(ftext("MNE"));
    // The brief address from CA2 is added unless the code starts with G, E, T, 0 or 2. An empty
    // code also gets none, because searching for an empty text is found at position 0.
    if (std::string("GET02").find(code.substr(0, 1)) == std::string::npos && !xb::alltrim(ftext("CA2")).empty())
        name += ":" + xb::rtrim(ftext("CA2"));
    return name;
}

// The kind group of a posting row and its printed name.
std::pair<std::string, std::string> kindGroup(const std::string& kind, const std::string& settlement, double amount) {
    // The voucher kind TTE decides first. Only other kinds fall to the settlement TTE1, where a
    // positive (credit) cash amount counts as a receipt and a negative one as a payment.
    if (kind == "1") return {"Sales", "Sales"};
    if (kind == "2") return {"Purc", "Purchase"};
    if (settlement == "1") return amount > 0 ? std::pair{"Crec", "Cash receipt"} : std::pair{"Cpmt", "Cash payment"};
    if (settlement == "2") return {"Bank", "Bank"};
    return {"Jrnl", "Journal"};
}

}  // namespace

std::vector<SummaryRow> voucherSummary(std::string_view fromArg, std::string_view toArg, char by) {
    const std::string from(fromArg), to(toArg);
    areas::OpenIfNeeded t("TRANS", "tde1"), m("MASTER", "mce");
    std::map<std::string, SummaryRow> groups;
    {
        areas::Keep keep;
        if (!selectOrder(keep, "TRANS", "TDE")) return {};
        // The search lands at the first row not before from. The loop stops at the first date
        // after to, so an empty to (a blank date) reads no dated rows.
        for (xb::dbSeek(Value::str(from), 1); !xb::eof() && ftext("TDE") <= to; xb::dbSkip(1)) {
            if (ftext("TDE") < from) continue;
            const double amount = fnum("TAT");
            std::pair<std::string, std::string> g;
            // Series grouping keys on the series letter plus "0000": series "A" becomes group
            // "A0000", named "Srs:-A". Account grouping leaves the name empty until the totals are
            // formed.
            if (by == 'S')
                g = {ftext("VTYPE") + "0000", "Srs:-" + ftext("VTYPE")};
            else if (by == 'A')
                g = {ftext("TCE"), ""};
            else
                g = kindGroup(ftextTrim("TTE"), ftextTrim("TTE1"), amount);
            // The map creates a group on its first row and keeps the groups sorted by key, which
            // fixes the output order. Rows of -40 and 25 in one group give debit 40 and credit 25.
            SummaryRow& row = groups[g.first];
            row.group = g.first;
            row.name = g.second;
            (amount < 0 ? row.debit : row.credit) += std::fabs(amount);
        }
    }
    std::vector<SummaryRow> out;
    for (auto& [key, row] : groups) {
        // Account names are looked up once per group, after the scan, and not once per posting.
        if (by == 'A') row.name = accountNameVoucherSummary(key);
        // Rounding to 2 decimals happens after summing, so small floating residues from many
        // additions are dropped from the shown and printed totals.
        row.debit = areas::round(row.debit, 2);
        row.credit = areas::round(row.credit, 2);
        out.push_back(row);
    }
    return out;
}

void VOUSUMM() {
    const std::string saved = xb::saveScreen();
    // The destructor puts back the saved screen on every return, including escape from a prompt
    // and a refused print.
    struct Back {
        const std::string& s;
        ~Back() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s); }
    } back{saved};
    BOX(8, 15, 13, 65);
    xb::dispOutAt(9, 17, "From date :");
    xb::dispOutAt(10, 17, "To date   :");
    xb::dispOutAt(11, 17, "Group by <S>eries,<A>ccount,any other letter by kind:");
    Value from = Value::date(xb::today()), to = Value::date(xb::today());
    // Escape on either date abandons the summary.
    if (fieldEscaped(from, 9, 30, "d") || fieldEscaped(to, 10, 30, "d")) return;
    Value letter = Value::str("S");
    if (fieldEscaped(letter, 12, 30, "X")) return;
    // A blank date becomes empty text. An empty from starts at the first row, and an empty to
    // reads no dated rows.
    const std::string d1 = from.j() ? xb::dateToDtos(from.j()) : std::string(),
                      d2 = to.j() ? xb::dateToDtos(to.j()) : std::string();
    // Only the first letter counts, upper-cased. An empty answer pads to a space and so groups by
    // kind.
    const char by = char(std::toupper(uint8_t(xb::padr(letter.s(), 1)[0])));
    const std::vector<SummaryRow> rows = voucherSummary(d1, d2, by);
    double dr = 0, cr = 0;
    std::vector<std::string> lines;
    int n = 0;
    for (const SummaryRow& r : rows) {
        dr += r.debit;
        cr += r.credit;
        lines.push_back(xb::padl(std::to_string(++n), 3) + " " + xb::padr(r.name, 30) + moneyVoucherSummary(r.debit) +
                        moneyVoucherSummary(r.credit) + moneyVoucherSummary(r.credit - r.debit));
    }
    const std::string title = "Voucher figures w.e.f. " + xb::dtoc(from.j()) + " to " + xb::dtoc(to.j());
    xb::cls();
    LineList l;
    l.top = 3;
    l.bottom = 21;
    l.left = 0;
    l.right = 79;
    l.heading = title;
    l.title = title;
    l.first = xb::padr("    Particulars", 34) + "        Debit       Credit    Cr - Dr";
    l.footer =
        xb::padr("    Total", 34) + moneyVoucherSummary(dr) + moneyVoucherSummary(cr) + moneyVoucherSummary(cr - dr);
    // The list stays up until Esc. Other keys only move within it.
    while (chooseLine(l, lines).key != xb::K_ESC) {
    }
    if (xb::upper(BWARN(23, "Press <Y> to print summary,Any key to procced")) != "Y") return;
    // Printing needs both the OPRINT and PHEAD procedures; without either, nothing is printed.
    if (!xb::findProc("OPRINT") || !xb::findProc("PHEAD")) {
        BWARN(23, "Incomplete Module :OPRINT");
        return;
    }
    printVoucherSummary(title, rows);
}

void printVoucherSummary(const std::string& title, const std::vector<SummaryRow>& rows) {
    // The headings read the period and each row from these; each row sets them anew.
    auto put = [](const char* name, Value v) { books::put(xb::Var(name), std::move(v)); };
    put("VS_HEAD", Value::str(title));
    // OPRINT with "0" before the headings and "1" after them bracket the print.
    xb::callProc("OPRINT", {Value::str("0")});
    ReportHeadings heading;
    // s02 is printed once, d02 once per row with that row's values just set, and z20 at the end,
    // after VS_DR, VS_CR and VS_NET are overwritten with the totals.
    heading("s02");
    double dr = 0, cr = 0;
    for (const SummaryRow& r : rows) {
        put("VS_NAME", Value::str(r.name));
        put("VS_DR", Value::num(r.debit, 2));
        put("VS_CR", Value::num(r.credit, 2));
        put("VS_NET", Value::num(r.credit - r.debit, 2));
        heading("d02");
        dr += r.debit;
        cr += r.credit;
    }
    put("VS_DR", Value::num(dr, 2));
    put("VS_CR", Value::num(cr, 2));
    put("VS_NET", Value::num(cr - dr, 2));
    heading("z20");
    xb::callProc("OPRINT", {Value::str("1")});
}

namespace {

Value vousummProc(xb::Args&) {
    VOUSUMM();
    return Value();
}

// The flag keeps stored text from calling the summary.
const xb::ProcDef kVoucherSummaryProcDefs[] = {
    {"VOUSUMM", vousummProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kVoucherSummaryProcs = kVoucherSummaryProcDefs;

}  // namespace kx
