// The pending-bill screens of a party: opening bills and opening hundi vouchers kept from the
// masters, pending bills seen from the ledger, and the open hundi a payment line settles.
#include <cmath>
#include <string>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/pend.h"
#include "accounts/rebuild.h"
#include "accounts/ventry_fields.h"
#include "core/billstatus.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::key5;
using books::selectOrder;
using xb::Value;

// Fixed text 12 wide with two decimals, so the list columns line up.
std::string amountText(double v) { return xb::strNum(v, 12, 2); }

// The name and brief address of an account.
std::string partyTitle(const std::string& party) {
    areas::Keep keep;
    // Falls back to the bare party code when the master table is not open or has no such account.
    if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(party), 0)) return party;
    return xb::rtrim(ftext("MNE")) + " " + xb::rtrim(ftext("CA2"));
}

// What the opening list is made of: the sale or purchase bills of the party, or its hundi vouchers.
struct OpeningList {
    // hundi takes precedence over sale: a hundi list reads TRANS whichever side is set.
    bool sale = true, hundi = false;
    const char* alias() const { return hundi ? "TRANS" : sale ? "BTEMP" : "PBTEMP"; }
    const char* partyKey() const { return hundi ? "TCE" : "BSC"; }
    // Opening rows have a key beginning with "*" and a date before the year start; hundi rows must
    // also have TTE "0", the value saveOpeningHundi writes.
    std::string filter() const {
        const std::string before = "\"" + yearStart() + "\"";
        return hundi ? "LEFT(TVR,1)==\"*\" .AND. TDE<" + before + " .AND. TTE==\"0\""
                     : "LEFT(BBN,1)==\"*\" .AND. BDE<" + before;
    }
    // What the row the table stands on counts towards the opening balance.
    double counted() const {
        // Hundi amounts are stored negative, hence the absolute value.
        if (hundi) return std::fabs(fnum("TAT"));
        const double open = fnum("BTOT1");
        // The open amount counts, but a fully paid bill counts in full: BTOT 500 with BTOT1 200
        // gives 200, and with BTOT1 0 gives 500.
        return areas::countsAsZero(open) ? fnum("BTOT") : open;
    }
};

// Selects the list's table on the party's rows (filter set); false when it is not open.
bool selectList(areas::Keep& keep, const OpeningList& l, const std::string& party) {
    // When this returns true the filter stays set, and the caller clears it once done with the
    // rows.
    if (!selectOrder(keep, l.alias(), l.partyKey())) return false;
    xb::dbSetFilter(l.filter());
    // The seek result is ignored because callers stop at the first row of another party, so a
    // missing party yields no rows.
    xb::dbSeek(Value::str(party), 0);
    return true;
}

double listTotal(const OpeningList& l, const std::string& party) {
    areas::Keep keep;
    double total = 0;
    if (!selectList(keep, l, party)) return total;
    for (; !xb::eof() && ftext(l.partyKey()) == party; xb::dbSkip(1)) total += l.counted();
    // The filter is cleared only on this path, since the early return never set one.
    xb::dbClearFilter();
    return areas::round(total, 2);
}

// Asks a number in the picture at row, col; false on Esc.
bool askNumber(double& n, int row, int col, const char* picture, int width, int decimals) {
    Value v = Value::numw(n, width, decimals);
    // On Esc, n keeps its former value.
    if (fieldEscaped(v, row, col, picture)) return false;
    n = v.n();
    return true;
}
bool askText(std::string& s, int row, int col, size_t width) {
    // Padded so the entry field is width characters long; the answer comes back trimmed.
    Value v = Value::str(xb::padr(s, width));
    if (fieldEscaped(v, row, col, "X")) return false;
    s = xb::alltrim(v.s());
    return true;
}
bool askDate(std::string& d, int row, int col) {
    Value v = Value::date(xb::dateFromDtos(d));
    if (fieldEscaped(v, row, col, "d")) return false;
    // An empty or zero date comes back as an empty string, which beforeYear then refuses.
    d = v.isDate() && v.j() ? xb::dateToDtos(v.j()) : std::string();
    return true;
}

bool beforeYear(const std::string& date) {
    const std::string d1 = yearStart();
    // A full 8-character date is required; with no year start, any full date passes.
    return date.size() == 8 && (d1.empty() || date < d1);
}

// The box of one opening bill; the bill as saved, or nothing kept on Esc or a refusal.
void editBill(const std::string& party, bool sale, bool fresh) {
    // An existing bill's fields are read from the row the list table stands on, so the caller must
    // leave it on the chosen bill.
    OpeningBill b;
    if (fresh) {
        b.series = sale ? "1" : "";
        b.date = dayBeforeYear();
    } else {
        b.key = ftext("BBN");
        b.series = ftextTrim(sale ? "BTI" : "VTYPE");
        b.supplierSeries = ftextTrim("BNK2");
        b.number = fnum("BNK");
        b.date = ftextTrim("BDE");
        b.amount = fnum("BTOT");
        b.balance = fnum("BTOT1");
    }
    const std::string saved = xb::saveScreen(8, 20, 17, 62);
    BOX(8, 20, 17, 62);
    int r = 9;
    xb::dispOutAt(r, 22, "Bill series:");
    if (!sale) xb::dispOutAt(r + 1, 22, "Supp.series:");
    // Purchase bills show a supplier series row, which pushes the later rows down by one.
    const int numberRow = sale ? r + 1 : r + 2;
    xb::dispOutAt(numberRow, 22, "Bill No.   :");
    xb::dispOutAt(numberRow + 1, 22, "Bill Date  :");
    xb::dispOutAt(numberRow + 2, 22, "Bill Amount:");
    xb::dispOutAt(numberRow + 3, 22, "Balance Amt:");
    // Its destructor restores the screen under the box on every return below, Esc and refusals
    // included.
    struct Back {
        std::string s;
        ~Back() { xb::restScreen(8, 20, 17, 62, s); }
    } back{saved};
    WARN(23, sale ? "<Select Bill book code>" : "<Purchase series>");
    if (!askText(b.series, r, 35, 1)) return;
    if (!sale && !askText(b.supplierSeries, r + 1, 35, 2)) return;
    if (!askNumber(b.number, numberRow, 35, sale ? "'999999'" : "'99999999'", sale ? 6 : 8, 0)) return;
    if (!askDate(b.date, numberRow + 1, 35)) return;
    if (!beforeYear(b.date)) {
        BWARN(23, "Opening bill must be dated before the financial year");
        return;
    }
    // Kept so the balance step can tell whether the bill was open in full before the edit.
    const double former = b.amount;
    if (!askNumber(b.amount, numberRow + 2, 35, "'9999999999.99'", 13, 2)) return;
    if (b.amount < 0) {
        BWARN(23, "Invalid amount");
        return;
    }
    if (areas::countsAsZero(b.amount)) {
        // A zero amount on an existing bill makes saveOpeningBill drop the bill and its rows; a
        // new bill of zero is simply not saved.
        if (!fresh) saveOpeningBill(party, sale ? "A" : "B", b);
        return;
    }
    // A new bill, or one whose amount changed with nothing paid, is open in full.
    if (fresh || areas::countsAsZero(b.balance - former)) b.balance = b.amount;
    if (!askNumber(b.balance, numberRow + 3, 35, "'9999999999.99'", 13, 2)) return;
    // The 0.005 slack lets a balance typed equal to the amount pass despite rounding.
    if (b.balance < 0 || b.balance > b.amount + 0.005) {
        BWARN(23, "Invalid amount");
        return;
    }
    saveOpeningBill(party, sale ? "A" : "B", b);
}

// The box of one opening hundi voucher.
void editHundi(const std::string& party, bool fresh) {
    OpeningHundi h;
    if (fresh) {
        h.series = "H";
        h.date = dayBeforeYear();
    } else {
        h.key = ftext("TVR");
        h.series = ftextTrim("VTYPE");
        h.number = fnum("VNO");
        h.date = ftextTrim("TDE");
        // Shown positive; saveOpeningHundi stores it negated.
        h.amount = std::fabs(fnum("TAT"));
    }
    const std::string saved = xb::saveScreen(8, 20, 15, 62);
    BOX(8, 20, 15, 62);
    xb::dispOutAt(9, 22, "Voucher Srs:");
    xb::dispOutAt(10, 22, "Voucher No.:");
    xb::dispOutAt(11, 22, "Voucher Dt.:");
    xb::dispOutAt(12, 22, "Voucher Amt:");
    struct Back {
        std::string s;
        ~Back() { xb::restScreen(8, 20, 15, 62, s); }
    } back{saved};
    WARN(23, "<Select voucher series>");
    if (!askText(h.series, 9, 35, 1)) return;
    if (!askNumber(h.number, 10, 35, "'9999999'", 7, 0)) return;
    if (!askDate(h.date, 11, 35)) return;
    if (!beforeYear(h.date)) {
        BWARN(23, "Opening bill must be dated before the financial year");
        return;
    }
    if (!askNumber(h.amount, 12, 35, "'9999999999.99'", 13, 2)) return;
    if (h.amount < 0) {
        BWARN(23, "Invalid amount");
        return;
    }
    // An existing voucher set to zero is deleted by saveOpeningHundi; a new one of zero is not
    // saved.
    if (areas::countsAsZero(h.amount) && fresh) return;
    saveOpeningHundi(party, h);
}

// The party's opening bills on the other side are dropped when a bills list is left.
void dropOtherSide(const std::string& party, bool sale) {
    const OpeningList other{!sale, false};
    std::vector<std::string> keys;
    {
        areas::Keep keep;
        if (!selectList(keep, other, party)) return;
        for (; !xb::eof() && ftext("BSC") == party; xb::dbSkip(1)) keys.push_back(ftext("BBN"));
        xb::dbClearFilter();
    }
    for (const std::string& k : keys) {
        OpeningBill gone;
        gone.key = k;
        // A bill carrying only its key, with zero amount, makes saveOpeningBill remove the header
        // and free its rows.
        saveOpeningBill(party, other.sale ? "A" : "B", gone);
    }
}

// The browser call of a list of the rows whose key expression begins with prefix.
ViewCall listCall(const char* code, const char* title, const char* first, const std::string& prefix,
                  const char* keyExpr) {
    ViewCall c;
    c.fl = code;
    c.mes1 = title;
    c.mes2 = first;
    c.v1 = Value::str(prefix);
    c.v2 = prefix;
    c.co = keyExpr;
    return c;
}

// A bill header's or a hundi voucher's line in the lists.
ViewLine headerLine() {
    ViewLine l;
    // Bill tables have BBN and TRANS rows do not. A bill table without a VTYPE field is taken as
    // the sale table and shows BTI as its series; the other shows BNK2.
    if (xb::fieldPos("BBN") > 0) {
        const bool sale = xb::fieldPos("VTYPE") == 0;
        const std::string series = sale ? viewFieldTrim("BTI") : viewFieldTrim("BNK2");
        // The columns start at 0, 14, 26, 40 and 54; the first four are the offsets of the kCodes
        // heads.
        l.text = DVIEW2({{0, series + "-" + xb::strNum(viewFieldNum("BNK"), 10, 0)},
                         {14, xb::dtoc(xb::dateFromDtos(viewField("BDE")))},
                         {26, amountText(viewFieldNum("BTOT"))},
                         {40, amountText(viewFieldNum("BTOT1"))},
                         {54, viewField("BTE")}},
                        &l.seps);
    } else {
        l.text = DVIEW2({{0, viewFieldTrim("VTYPE") + "-" + xb::strNum(viewFieldNum("VNO"), 7, 0)},
                         {14, xb::dtoc(xb::dateFromDtos(viewField("TDE")))},
                         {26, amountText(std::fabs(viewFieldNum("TAT")))},
                         {40, viewField("TVR")}},
                        &l.seps);
    }
    return l;
}

}  // namespace

// Lets other views draw pending rows in the same layout.
ViewLine pendingLine() { return headerLine(); }

// Lists the party's opening bills (side "1" for sale, any other value for purchase), or its
// opening hundi vouchers when hundiArg is "Y". The user adds or changes rows, and on Esc the list
// total is checked against the absolute balance passed in.
void PENDB(std::string_view partyArg, std::string_view side, double balance, std::string_view hundiArg,
           std::string_view skip) {
    const std::string party = key5(partyArg);
    areas::OpenIfNeeded m("MASTER", "mce"), b("BTEMP", "bbn1", "bsc"), p("PBTEMP", "pbbn1", "pbsc");
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2"), t("TRANS", "tvr", "tce");
    const OpeningList list{side == "1", xb::upper(hundiArg) == "Y"};
    balance = std::fabs(balance);
    // With skip "Y" nothing is shown when the list already adds up to the balance.
    if (xb::upper(skip) == "Y" && areas::countsAsZero(listTotal(list, party) - balance)) return;
    const std::string title = partyTitle(party);
    for (;;) {
        // The total and the filtered selection are redone on each pass, because an edit changes
        // rows and the filter is cleared after it.
        const double total = listTotal(list, party);
        areas::Keep keep;
        if (!selectList(keep, list, party)) return;
        ViewCall c =
            listCall("w", "Select bill/voucher to change,<ESC>= EXIT ", "<Add bill/voucher>", party, list.partyKey());
        c.heading = xb::padr(title, 50) + " Total:" + amountText(total) + " <ESC=EXIT>";
        VIEW(c);
        // "N" asks for a new row and "E" is Esc; any other result with a row under the bar picks
        // that row.
        const bool fresh = c.prg == "N";
        const bool chosen = !fresh && c.prg != "E" && !xb::eof();
        if (c.prg == "E") {
            xb::dbClearFilter();
            // A balance of 1000 against bills of 950 warns of a difference of 50.00.
            if (!areas::countsAsZero(balance - total)) {
                const std::string sep = messageSeparator();
                const std::string a = xb::upper(BWARN(23, "Opng. balance differs from bills total by " +
                                                              xb::alltrim(amountText(balance - total)) + sep +
                                                              "<Y> to accept anyway" + sep + "Q=Quit"));
                // Only Y or Q leaves the list; any other answer shows it again.
                if (a != "Y" && a != "Q") continue;
            }
            // Leaving a bill list removes the party's opening bills on the other side, so they
            // stand on one side only.
            if (!list.hundi) dropOtherSide(party, list.sale);
            return;
        }
        if (!fresh && !chosen) {
            xb::dbClearFilter();
            continue;
        }
        if (list.hundi)
            editHundi(party, fresh);
        else
            editBill(party, list.sale, fresh);
        // The edit may leave another area selected, so the list table is selected again and its
        // own filter is the one cleared.
        areas::select(list.alias());
        xb::dbClearFilter();
    }
}

// Shows the party's pending bills on one side and reports the choice. exit is "E" for Esc or no
// row, "4" for F4 (link is the side code plus the bill key), "8" for F8 (link is "0" or "1" plus
// the party), and "O" for a chosen bill.
void BILLPEND(std::string_view partyDate, std::string& exit, std::string& link) {
    // The party is the first five characters of the argument.
    const std::string party = key5(xb::left(partyDate, 5));
    areas::OpenIfNeeded m("MASTER", "mce"), b("BTEMP", "bte1", "bbn1"), p("PBTEMP", "pbte1", "pbbn1");
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2"), t("TRANS", "tvr", "tce");
    double running = 0;
    {
        areas::Keep keep;
        if (selectOrder(keep, "MASTER", "MCE") && xb::dbSeek(Value::str(party), 0)) running = fnum("MCB");
    }
    // A master balance of zero or below, or a missing account, chooses the sale table.
    const bool sale = running <= 0;
    const std::string title = partyTitle(party);
    areas::Keep keep;
    if (!selectOrder(keep, sale ? "BTEMP" : "PBTEMP", "BSC+BTE")) {
        exit = "E";
        return;
    }
    // The opening and closing balances and pending amounts of the side's bills.
    double closing = 0, opening = 0, openPend = 0, closePend = 0;
    PENDCALC(party, closing, opening, openPend, closePend);
    // PENDCALC runs in between, so the table and its order are set again before the filter goes
    // on.
    selectOrder(keep, sale ? "BTEMP" : "PBTEMP", "BSC+BTE");
    xb::dbSetFilter("BCE==\"0\"");
    // The view starts on status "1" rows, or on "2" when the party has none.
    if (!xb::dbSeek(Value::str(party + "1"), 0)) xb::dbSeek(Value::str(party + "2"), 0);
    xb::cls();
    xb::dispOutAt(0, 1, rs::MFNAME.exists() ? rs::MFNAME.text() : std::string());
    xb::dispOutAt(1, 1, title);
    xb::dispOutAt(2, 1,
                  "OBals:" + amountText(opening) + " CBals:" + amountText(closing) + " OPndg:" + amountText(openPend) +
                      " CPndg:" + amountText(closePend));
    // Registers F4 and F8 for the view; the empty list at the end takes them off again.
    ADDKEYS(std::vector<int>{xb::K_F4, xb::K_F8});
    ViewCall c = listCall("!", "Select to observe sales bills detalils",
                          "<F4>=To check payments <F8>=Adjust Bills By FIFO", party, "BSC");
    VIEW(c);
    // Read before the filter is cleared; empty when the view leaves the table at end.
    const std::string key = xb::eof() ? std::string() : ftext("BBN");
    xb::dbClearFilter();
    link.clear();
    if (c.prg == "E") {
        exit = "E";
    } else if (c.prg == "O" && int(rs::PROCKEY.number()) == int(xb::K_F4)) {
        exit = "4";
        if (!key.empty()) link = std::string(sale ? "A" : "B") + key;
    } else if (c.prg == "O" && int(rs::PROCKEY.number()) == int(xb::K_F8)) {
        exit = "8";
        link = std::string(sale ? "0" : "1") + party;
    } else if (!key.empty()) {
        exit = "O";
        link = std::string(sale ? "A" : "B") + key;
    } else {
        exit = "E";
    }
    ADDKEYS(std::vector<int>{});
}

// Totals the account's "I" vouchers on the chosen side, then lets the user link the line to one of
// its hundi rows with an empty DUEDT. link becomes TVR plus the rate in three digits: TVR
// "H0000012" with IRATE 1 gives "H0000012001".
void PENDC(std::string_view accountArg, bool credit, bool& linked, std::string& link, double& interest,
           std::string& interestKey) {
    const std::string account = key5(accountArg);
    areas::OpenIfNeeded t("TRANS", "tde0", "tvr");
    interest = 0;
    interestKey.clear();
    areas::Keep keep;
    if (!selectOrder(keep, "TRANS", "VTYPE+TCE")) return;
    for (xb::dbSeek(Value::str("I" + account), 0); !xb::eof() && ftext("VTYPE") + ftext("TCE") == "I" + account;
         xb::dbSkip(1)) {
        const double amt = fnum("TAT");
        // Credit keeps positive amounts and debit keeps negative ones; interestKey ends as the TVR
        // of the last "I" row, whether it counted or not.
        if (credit ? amt > 0 : amt < 0) interest += amt;
        interestKey = ftext("TVR");
    }
    interest = areas::round(interest, 2);
    xb::dbSetFilter("EMPTY(DUEDT)");
    // With no such hundi row, the filter is cleared and no view is shown.
    if (!xb::dbSeek(Value::str("H" + account), 0)) {
        xb::dbClearFilter();
        return;
    }
    ViewCall c = listCall("w", "Select hundi to link voucher,<ESC>= EXIT ", "<New entry>", "H" + account, "VTYPE+TCE");
    c.heading = "Total interest: " + amountText(interest);
    // The bar starts on the hundi the line is linked to.
    const std::string current = xb::padr(link, 11);
    int n = 2;
    // Counting runs from 2 and stops before 16, so at most the first 14 hundi rows are compared.
    for (; !xb::eof() && ftext("VTYPE") + ftext("TCE") == "H" + account && n < 16; xb::dbSkip(1), ++n)
        if (ftext("TVR") + xb::strZero(fnum("IRATE"), 3, 0) == current) {
            c.gch = n;
            break;
        }
    // Goes back to the first hundi row, because the scan moved the table.
    xb::dbSeek(Value::str("H" + account), 0);
    VIEW(c);
    // "N" and Esc link nothing, and linked keeps the value passed in.
    const bool chosen = c.prg != "E" && c.prg != "N" && !xb::eof();
    if (chosen) {
        link = ftext("TVR") + xb::strZero(fnum("IRATE"), 3, 0);
        linked = true;
    }
    xb::dbClearFilter();
}

namespace {

Value pendbProc(xb::Args& a) {
    // A missing side defaults to "1" (sale); hundi and skip default to "N".
    PENDB(a.text(0), a.text(1, "1"), a.num(2), a.text(3, "N"), a.text(4, "N"));
    return Value();
}
// BILLPEND(code, party + date, @exit, @link)
Value billpendProc(xb::Args& a) {
    std::string exit, link;
    // The ledger passes the party and the date apart.
    std::string partyDate = a.text(1);
    // When the second argument is all digits and the first is not blank, the first is taken as the
    // party and date.
    if (xb::isDigit(xb::alltrim(partyDate)) && !xb::alltrim(a.text(0)).empty()) partyDate = a.text(0);
    BILLPEND(partyDate, exit, link);
    a[2] = Value::str(exit);
    a[3] = Value::str(link);
    return Value();
}
// PENDC(account, @linked, @link, @amount, @interest voucher): the amount's sign gives the side.
Value pendcProc(xb::Args& a) {
    bool linked = a.logic(1);
    std::string link = a.text(2);
    double interest = 0;
    std::string key;
    // A zero or positive amount selects the credit side; only linked, link and the interest
    // voucher key are written back.
    PENDC(a.text(0), a.num(3) >= 0, linked, link, interest, key);
    a[1] = Value::logic(linked);
    a[2] = Value::str(link);
    a[4] = Value::str(key);
    return Value();
}

Value ledopenProc(xb::Args&) {
    LEDOPEN();
    return Value();
}
// UBALS(account, @total)
Value ubalsProc(xb::Args& a) {
    // The total comes back in the second argument, rounded to two decimals.
    a[1] = Value::num(UBALS(a.text(0), a.num(1)), 2);
    return Value();
}

// Each writes bills or runs a dialog: stored text may not call them.
const xb::ProcDef kPendProcDefs[] = {
    {"LEDOPEN", ledopenProc, xb::PROC_NOT_FROM_TEXT}, {"UBALS", ubalsProc, xb::PROC_NOT_FROM_TEXT},
    {"PENDB", pendbProc, xb::PROC_NOT_FROM_TEXT},     {"BILLPEND", billpendProc, xb::PROC_NOT_FROM_TEXT},
    {"PENDC", pendcProc, xb::PROC_NOT_FROM_TEXT},
};

// View codes "w" and "!" draw each row with headerLine under these heads.
const ViewCode kCodes[] = {
    {.codes = "w!",
     .line = headerLine,
     .heads = {{{0, "Bill/Vou.No."}, {14, "Date"}, {26, "Amount"}, {40, "Balance/Key"}}},
     .source = "btemp"},
};

}  // namespace

const xb::ProcTable kPendProcs = kPendProcDefs;
const ViewCodeTable kPendViewCodes = kCodes;

}  // namespace kx
