// Item Ledger-1 (MRP8X): one item's stock on screen, drilled down from months to days to entries
// with running balances.
#include <cmath>
#include <map>
#include <set>

#include "accounts/fifo.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "reports/analysis_work.h"
#include "reports/stock_ledger.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx::stock {

namespace {

using xb::Value;

// The key name shown in the consolidation question's help line.
std::string enterText() { return "<Enter>"; }

// Empty when there is no party code or when MVL00 is "G"; otherwise the MASTER fields MNE and CA2
// of the party, joined by a comma.
std::string partyText(const std::string& code) {
    if (code.empty() || xb::alltrim(rs::MVL00.text()) == "G") return {};
    return xb::rtrim(seekText("MASTER", code, "MNE")) + "," + xb::rtrim(seekText("MASTER", code, "CA2"));
}

}  // namespace

// Stock vouchers ('V') show their narration, or "By " for a receipt and "To " for an issue,
// followed by the code-book name of "5" plus the activity. Purchases ('P') show the supplier's
// invoice, and every other kind shows the bill number.
std::string entryText(const Move& m) {
    if (m.kind == 'V') {
        if (!xb::alltrim(m.narration).empty()) return xb::alltrim(m.narration);
        return std::string(m.receipt() ? "By " : "To ") + body::codeBookName("5" + m.activity);
    }
    // The challan text goes into both bill forms and is empty unless the line was entered on its
    // challan date.
    const std::string chln = challanText(m);
    if (m.kind == 'P') {
        const PurchaseInvoice inv = purchaseInvoice(m.doc);
        return "Inv.No:" + inv.text +
               " Dt:" + (inv.date.empty() ? std::string() : xb::dtoc(xb::dateFromDtos(inv.date))) + chln + " " +
               partyText(m.party);
    }
    // The colon is written even when the challan text and the party are both empty.
    return "B.no.:" + GETBNO(m.doc) + " " + chln + ":" + partyText(m.party);
}

namespace {

// The day, month and entry tables of an item's movements; false when one cannot be had.
bool writeLevels(const std::string& item, const std::vector<Move>& moves, const std::string& head, double& opening) {
    // tstock1 and tstock2 hold one row per day or month, and CDE and CDE1 both get the item code.
    // DTE holds "yyyymmdd" here, and the month copy cuts it to "yyyymm".
    const std::vector<WorkField> totals = {{"CDE", 'C', 5, 0},   {"CDE1", 'C', 5, 0},  {"DTE", 'C', 8, 0},
                                           {"CRAT", 'N', 12, 3}, {"DRAT", 'N', 12, 3}, {"CRAT1", 'N', 12, 3}};
    std::vector<WorkField> months = totals;
    months[2].len = 6;
    // If any of the three tables cannot be opened, the function returns false before any row is
    // written.
    if (!openWorkTable("tstock1", totals, "tstock1", "CDE+DTE") ||
        !openWorkTable("tstock2", months, "tstock2", "CDE+DTE") ||
        !openWorkTable("tstock3",
                       {{"VDE", 'C', 8, 0},
                        {"VTR", 'C', 15, 0},
                        {"PART", 'C', 80, 0},
                        {"IIC", 'C', 5, 0},
                        {"CRAT", 'N', 12, 3},
                        {"DRAT", 'N', 12, 3},
                        {"QU", 'N', 12, 3}},
                       "tstock3", "VDE+VTR"))
        return false;
    opening = 0;
    struct Sum {
        double in = 0, out = 0, balance = 0;
    };
    std::map<std::string, Sum> days, monthRows;
    double balance = 0;
    // The opening is the sum of the opening movements of the chosen head, or of every head when
    // head is empty. For example, opening movements of 10 and -2 give 8.
    for (const Move& m : moves)
        if (m.opening && (head.empty() || m.head == head)) balance += m.qty;
    opening = balance;
    long serial = 0;
    xb::dbSelectArea("tstock3");
    // Opening movements and other heads' movements are skipped. The running balance then follows
    // the vector's order, so the moves must arrive already in date order.
    for (const Move& m : moves) {
        if (m.opening || (!head.empty() && m.head != head)) continue;
        // A negative quantity counts as an issue: -5 gives in 0 and out 5.
        const double in = m.qty > 0 ? m.qty : 0, out = m.qty < 0 ? -m.qty : 0;
        balance += in - out;
        // Each movement adds to its day and its month, and the level's balance is overwritten each
        // time. A day with +5 then -3 from 8 therefore ends with in 5, out 3 and balance 10.
        for (auto* level : {&days[m.date], &monthRows[m.date.substr(0, 6)]}) {
            level->in += in;
            level->out += out;
            level->balance = balance;
        }
        // Owner is the voucher number for a stock voucher, "p" plus the document for a purchase,
        // and "x" plus the document otherwise.
        const std::string owner = m.kind == 'V' ? xb::rtrim(m.doc) : std::string(m.kind == 'P' ? "p" : "x") + m.doc;
        xb::dbAppend();
        xb::fieldPut("VDE", Value::str(m.date));
        // VTR is the first 8 characters of the owner followed by a 7-digit serial (the first entry
        // gets "1000001"). Entries sharing a date and owner keep distinct keys, in movement order,
        // under the VDE+VTR key.
        xb::fieldPut("VTR", Value::str(xb::left(owner, 8) + std::to_string(1000000 + ++serial).substr(0, 7)));
        xb::fieldPut("PART", Value::str(entryText(m)));
        xb::fieldPut("IIC", Value::str(item));
        xb::fieldPut("CRAT", Value::num(in, 3));
        xb::fieldPut("DRAT", Value::num(out, 3));
        xb::fieldPut("QU", Value::num(balance, 3));
    }
    // The maps iterate in key order, so day and month rows are appended in date order. Each table
    // is committed after its rows are written.
    for (auto [alias, rows] : {std::pair{"tstock1", &days}, std::pair{"tstock2", &monthRows}}) {
        xb::dbSelectArea(std::string_view(alias));
        for (const auto& [date, s] : *rows) {
            xb::dbAppend();
            xb::fieldPut("CDE", Value::str(item));
            xb::fieldPut("CDE1", Value::str(item));
            xb::fieldPut("DTE", Value::str(date));
            xb::fieldPut("CRAT", Value::num(s.in, 3));
            xb::fieldPut("DRAT", Value::num(s.out, 3));
            xb::fieldPut("CRAT1", Value::num(s.balance, 3));
        }
        xb::dbCommit();
    }
    return true;
}

// The frame of a level: heading, balances brought and carried forward, the level's totals.
void frame(const std::string& heading, double opening, double in, double out, int dec) {
    xb::scroll(0, 0, 24, 79);
    xb::dispOutAt(1, 0, xb::padc(xb::left(heading, 80), 80));
    xb::dispOutAt(2, 2, "Balance B/F " + MAKESTR(opening, 12, dec));
    // The carried-forward balance is derived rather than read: 8 brought forward, 5 received and 3
    // issued show 10.
    xb::dispOutAt(2, 44, "Balance C/F " + MAKESTR(opening + in - out, 12, dec));
    xb::dispOutAt(3, 2, "Total receivd qty:" + MAKESTR(in, 12, dec));
    xb::dispOutAt(3, 44, "Total issue qty:" + MAKESTR(out, 12, dec));
    xb::dispOutAt(4, 0, std::string(80, '-'));
    xb::dispOutAt(22, 0, std::string(80, '-'));
    xb::dispOutAt(24, 0, xb::padr("PGUP=Pre. page   PGDN=Next page   ESC=Exit", 80));
}

// The totals of the rows of alias whose key begins with prefix.
void levelTotals(const char* alias, const std::string& prefix, const char* keyField, double& in, double& out) {
    in = out = 0;
    areas::Keep keep;
    // If the alias cannot be selected, both totals stay 0.
    if (!keep.select(alias)) return;
    // For the day and month tables the key is CDE+DTE, so the prefix item+"yyyymm" matches just
    // that month's days. For tstock3 the key is VDE, the entry's date.
    const bool totalsTable = std::string(keyField) == "CDE";
    auto key = [totalsTable, keyField] { return totalsTable ? ftext("CDE") + ftext("DTE") : ftext(keyField); };
    // Rows are summed from the seek position for as long as their key still begins with the
    // prefix.
    for (xb::dbSeek(Value::str(prefix), 1); !xb::eof() && xb::left(key(), prefix.size()) == prefix; xb::dbSkip()) {
        in += fnum("CRAT");
        out += fnum("DRAT");
    }
}

// FILEVIEW: one level in the browser; false after Esc, else the chosen row is current.
bool fileView(const char* code, const char* alias, double opening, const std::string& prefix, const char* keyField,
              const std::string& heading, const char* message, int dec) {
    double in = 0, out = 0;
    levelTotals(alias, prefix, keyField, in, out);
    frame(heading, opening, in, out, dec);
    xb::dbSelectArea(std::string_view(alias));
    xb::dbSeek(Value::str(prefix), 1);
    ViewCall c;
    c.fl = code;
    c.mes1 = message;
    c.v2 = prefix;
    // The browse key matches the table's own index: VDE for entries, CDE+DTE for days and months.
    c.co = std::string(keyField) == "VDE" ? "VDE" : "CDE+DTE";
    c.mbr = 21;
    c.gch = 2;
    c.v1 = Value::str(ftext(keyField));
    VIEW(c);
    // An "E", "O" or "N" result, or a cursor left at end of file, counts as leaving the level.
    return !(c.prg == "E" || c.prg == "O" || c.prg == "N" || xb::eof());
}

// The drill-down of an item's month rows.
void drillDown(const std::string& item, double opening, const std::string& heading, int dec) {
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    for (;;) {
        if (!fileView("Z", "tstock2", opening, item, "CDE", heading, "Select month for further details", dec)) break;
        const std::string month = ftextTrim("DTE");
        // A month's opening is rebuilt backwards from its closing balance: 10 closing with 5
        // received and 3 issued gives 8.
        const double monthOpening = fnum("CRAT1") + fnum("DRAT") - fnum("CRAT");
        for (;;) {
            if (!fileView("z", "tstock1", monthOpening, item + month, "CDE", heading, "Select date for further details",
                          dec))
                break;
            const std::string day = ftextTrim("DTE");
            const double dayOpening = fnum("CRAT1") + fnum("DRAT") - fnum("CRAT");
            // The entry level's result is ignored; after leaving it, the day list is shown again.
            fileView("Y", "tstock3", dayOpening, day, "VDE", xb::dtoc(xb::dateFromDtos(day)) + ":" + heading,
                     "Select entry for further details", dec);
        }
    }
    xb::restScreen(0, 0, 24, 79, screen);
}

// "Item Name     :": an item of the master (code or search letters), not one of type "3"; false
// on Esc.
bool askItem(std::string& item) {
    xb::dispOutAt(8, 12, "Item Name     :");
    std::string code = xb::alltrim(item);
    // The check rejects an item of type "3" with "Non stockable item". An item that is not found
    // passes this check with an empty message.
    if (!analysis::askCode(analysis::CodeKind::Item, 8, 28, "Enter product code  or search letters",
                           "Not a valid Item code:", code, [](const std::string& c) {
                               const ItemFacts f = itemFacts(c);
                               return f.found && f.type == "3" ? std::string("Non stockable item") : std::string();
                           }))
        return false;
    // The code is kept padded to 5 characters, the width of item codes in the tables.
    item = xb::padr(code, 5);
    xb::dispOutAt(8, 28, xb::padr(xb::left(itemFacts(item).name, 40), 40));
    return true;
}

// The stock head of the ledger ("" all heads together); false on Esc.
bool askHead(const std::set<std::string>& heads, std::string& head) {
    // With zero or one stock head there is nothing to choose, and the single head, if any, is
    // taken without a question.
    if (heads.size() <= 1) {
        head = heads.empty() ? std::string() : *heads.begin();
        return true;
    }
    for (;;) {
        xb::dispOutAt(9, 12, "Avoid Stk head:");
        SpcCall c;
        c.options = {"No ", "Yes"};
        c.row = 9;
        c.col = 28;
        c.count = 2;
        c.help = "Wish you consolidate the various stock heads of item,To select= " + enterText();
        c.choice = "0";
        WARN(23, c.help);
        SPC(c);
        if (c.esc) return false;
        // Choice "1" consolidates, and the cleared head means all heads are used together.
        if (c.choice == "1") {
            head.clear();
            return true;
        }
        for (;;) {
            xb::dispOutAt(10, 12, "Stock heads   :");
            WARN(23, "Enter Stock a/c code  or  search letters");
            Value code = Value::str(xb::padr(head, 5));
            GetsField g;
            g.row = 10;
            g.col = 28;
            GETS(code, g);
            // Esc or going back from the code returns to the consolidation question rather than
            // leaving.
            if (g.esc || g.back) break;
            const std::string typed = xb::padr(xb::alltrim(code.isStr() ? code.s() : std::string()), 5);
            // A code must begin with '0' and must also be one of the heads this item actually
            // moved in.
            if (typed[0] != '0') {
                BWARN(23, "Only Stock a/c code permissible:Press any key to acknowledge");
                continue;
            }
            if (!heads.count(typed)) {
                BWARN(23, "Not a valid goods code:" + xb::alltrim(typed));
                continue;
            }
            head = typed;
            return true;
        }
    }
}

}  // namespace

void MRP8X() {
    // The entries name their bills by number (GETBNO reads the sale headers in their key order,
    // the second of the list) and their parties by name.
    areas::OpenIfNeeded bills("BTEMP", "bde", "bbn1"), parties("MASTER", "mce");
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    std::string item;
    for (;;) {
        BOX(7, 10, 11, 70);
        if (!askItem(item)) break;
        MoveQuery q;
        q.items = {item};
        // F_STKDT "1" dates a billed movement by its earlier challan; otherwise it takes the bill
        // date.
        q.challan = xb::alltrim(rs::F_STKDT.text()) == "1" ? ChallanRule::EarlierChallan : ChallanRule::BillDate;
        WARN(23, "Processing item stock,please do not interrupt");
        const std::map<std::string, std::vector<Move>> moves = gatherMoves(q);
        // The static empty vector keeps the reference valid for an item with no movements.
        static const std::vector<Move> none;
        const std::vector<Move>& mine = moves.count(item) ? moves.at(item) : none;
        std::set<std::string> heads;
        for (const Move& m : mine) heads.insert(m.head);
        std::string head;
        // Esc at the head question goes back to the item question, not out of the report.
        if (!askHead(heads, head)) continue;
        double opening = 0;
        // The head filters the movements only when there are several heads; a single head is
        // passed as "", which takes the same moves. If the tables fail, the report ends.
        if (!writeLevels(item, mine, heads.size() > 1 ? head : std::string(), opening)) break;
        const ItemFacts f = itemFacts(item);
        // A single automatically chosen head is still named in the heading.
        const std::string headName = head.empty() ? std::string() : xb::rtrim(seekText("MASTER", head, "MNE"));
        const std::string heading = xb::left(xb::alltrim(rs::XVN.text()), 1) + ": Item:" + f.name + "  " + headName;
        drillDown(item, opening, heading, f.decimals);
        // The three work tables are closed after each item, before the next item's tables are
        // written.
        for (const char* t : {"tstock1", "tstock2", "tstock3"})
            if (xb::dbSelectArea(std::string_view(t))) xb::dbCloseArea();
    }
    xb::restScreen(0, 0, 24, 79, screen);
}

namespace {

// MRP8X is registered with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kItemLedgerOneProcDefs[] = {
    {"MRP8X", xb::adapt<MRP8X>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kItemLedgerOneProcs = kItemLedgerOneProcDefs;

}  // namespace kx::stock
