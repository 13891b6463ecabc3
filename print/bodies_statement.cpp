// The account statement ("016"): one party a call, from the ledger's work tables voucher (its
// entries) and vcash (the opening line "O"); its pages run on from party to party in the one
// output the report driver keeps open.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using body::amount12;
using body::setVar;
using body::slashedDate;

using body::memText;

}  // namespace

// Rounds to cents and prints nothing for a zero balance. A negative balance is "Dr" and a positive
// one "Cr", swapped when MH013 is true or "Y". For example, -1234.5 gives "1234.50 Dr", and with
// MH013 "Y" it gives "1234.50 Cr".
std::string statementBalance(double balance) {
    const double b = xb::roundHalfAway(balance, 2);
    if (b == 0) return {};
    const xb::Value* reversed = xb::findMemvar("MH013");
    const bool flip = reversed && ((reversed->isLogic() && reversed->l()) ||
                                   (reversed->isStr() && xb::upper(xb::alltrim(reversed->s())) == "Y"));
    const bool debit = (b < 0) != flip;
    return xb::alltrim(xb::strNum(std::fabs(b), 12, 2)) + (debit ? " Dr" : " Cr");
}

namespace {

// One voucher row: date from TDE, source from TVR, kind from TTE, account from TCE, text from DES
// and the signed amount from TAT.
struct Entry {
    std::string date, source, kind, account, text;
    double amount = 0;
};

// The entry's kind letter: "S" a sale bill, "P" a purchase bill, "I" a stock voucher, else "V".
std::string entryKind(const Entry& e) {
    // The tests run in order, so kind "B" or a source starting "s" is a sale even if a later rule
    // would also match. A source starting "x" or "p" is a purchase.
    if (e.kind == "B" || e.source.rfind("s", 0) == 0) return "S";
    if (e.kind == "C" || e.source.rfind("x", 0) == 0 || e.source.rfind("p", 0) == 0) return "P";
    if (e.source.rfind("i", 0) == 0) return "I";
    return "V";
}

// The party fields of an account: name, city, district, code.
void partyFields(const std::string& account) {
    // C008 and C009 are not set here. REPO016 blanks them for each entry, and a voucher sets C009
    // itself.
    setVar("C006", seekText("master", account, "MNE"));
    setVar("C007", seekText("master", account, "CA2"));
    setVar("C010", seekText("master", account, "CUCODE"));
    setVar("C011", account);
}

// Every place that chooses between two sets of field names asks this: edition A unless MVL,
// trimmed and upper-cased, is "K".
bool editionA() { return xb::upper(xb::alltrim(rs::MVL.text())) != "K"; }

// Decimals are clamped to 0..3, so a product's NODC outside that range cannot widen or break the
// figure.
std::string qtyText(double q, int width, int decimals) { return xb::strNum(q, width, std::clamp(decimals, 0, 3)); }

// Adds q to the running total variable (a number; made when missing).
void addToRunning(const char* name, double q) {
    // A missing variable is declared public holding q. An existing non-numeric value counts as 0
    // and is replaced by q.
    xb::Value* v = xb::findMemvar(name);
    if (!v)
        xb::declarePublic(name, xb::Value::num(q, 3));
    else
        *v = xb::Value::num((v->isNum() ? v->n() : 0) + q, 3);
}

// The name of an item group: from area1 in edition A, else the code-book row prefix + code.
std::string groupName(const std::string& code, const char* bookPrefix) {
    // An empty code yields an empty name without a lookup.
    if (code.empty()) return {};
    return editionA() ? seekText("area1", code, "ANE") : body::codeBookName(bookPrefix + code);
}

// "(name:quantity) " a part, in the order first met.
std::string partsText(const std::vector<std::pair<std::string, double>>& parts) {
    std::string out;
    // For the parts ("Bolt", 2) and ("Nut", 3.5) this gives "(Bolt:2.000) (Nut:3.500) ", with a
    // trailing blank.
    for (const auto& [name, q] : parts) out += "(" + name + ":" + xb::alltrim(xb::strNum(q, 12, 3)) + ") ";
    return out;
}

// Parts with the same name are merged by a linear search, which keeps the order in which names
// first appear.
void addPart(std::vector<std::pair<std::string, double>>& parts, const std::string& name, double q) {
    for (auto& p : parts)
        if (p.first == name) {
            p.second += q;
            return;
        }
    parts.emplace_back(name, q);
}

}  // namespace

// The quantities of a bill entry of the statement: the ttrans2 rows whose date + kind + account +
// key equal key; C017 the quantity, C018 in the second unit, C019 in bulk units, C020..C022 the
// quantity per item and per first and second item group. The three quantities are added into
// MC017..MC019; they are returned too.
StatementQty REPO016A(const std::string& key) {
    StatementQty q;
    int decimals = 0;
    std::vector<std::pair<std::string, double>> items, groups1, groups2;
    {
        areas::Keep keep;
        // An empty key or a missing ttrans2 leaves every quantity at zero, but the variables are
        // still set and the running totals still receive zero.
        if (!key.empty() && keep.select("ttrans2")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            const bool a = editionA();
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                // Compares the untrimmed TDE, TTE, TCE and TVR joined together, so the caller must
                // pad each part to its field width. REPO016 builds the date, "n" or "m", the
                // account padded to 5, then "s" or "p" and the bill key.
                if (xb::deleted() || ftext("TDE") + ftext("TTE") + ftext("TCE") + ftext("TVR") != key) continue;
                const std::string item = ftextTrim("DIC");
                const double qty = fnum("DQY");
                // C017 uses the largest NODC of any item met; C018 and C019 always use 3 decimals.
                decimals = std::max(decimals, static_cast<int>(seekNumber("product", item, "NODC")));
                q.qty += qty;
                // In edition A the second-unit quantity is qty × NT2; otherwise it equals the
                // plain quantity.
                q.second += qty * (a ? seekNumber("product", item, "NT2") : 1);
                q.bulk += qty * seekNumber("product", item, a ? "IGP6" : "IQU");
                addPart(items, seekText("product", item, "IIN"), qty);
                addPart(groups1, groupName(seekText("product", item, a ? "IGP3" : "IIG"), "1"), qty);
                addPart(groups2, groupName(seekText("product", item, a ? "IGP5" : "IIG1"), "7"), qty);
            }
        }
    }
    body::setVar("C017", qtyText(q.qty, 11, decimals));
    body::setVar("C018", qtyText(q.second, 11, 3));
    body::setVar("C019", qtyText(q.bulk, 11, 3));
    body::setVar("C020", partsText(items));
    body::setVar("C021", partsText(groups1));
    body::setVar("C022", partsText(groups2));
    // MC017..MC019 grow with each call and are never reset here.
    addToRunning("MC017", q.qty);
    addToRunning("MC018", q.second);
    addToRunning("MC019", q.bulk);
    return q;
}

namespace {

// The optional work of a statement, from what the format names.
struct StatementSwitches {
    bool qtycal = false, isumm = false, stkqty = false, sub = false;
    bool accounts = false, charges = false, total = false, lines = false;
};

StatementSwitches switchesOf(const FormatNames& n) {
    const auto any = [](const std::string& section, std::initializer_list<const char*> names) {
        for (const char* v : names)
            if (FormatNames::has(section, v)) return true;
        return false;
    };
    StatementSwitches s;
    // Bill quantities are worked out only if the detail or footer section prints one of these
    // figures.
    s.qtycal = any(n.detail, {"C017", "C018", "C019", "C020", "C021", "C022", "C058"}) ||
               any(n.footer, {"B012", "B013", "B014"});
    s.isumm = any(n.detail, {"C060", "C061", "C067"}) || any(n.footer, {"B059"});
    const xb::Value* stk = xb::findMemvar("STKQTY");
    // Unlike the other switches, STKQTY comes from a run-state variable, true or "Y", not from the
    // format.
    s.stkqty = stk && ((stk->isLogic() && stk->l()) || (stk->isStr() && xb::upper(xb::alltrim(stk->s())) == "Y"));
    // Sub-detail lines print only when the fifth character of HDR4 is non-blank and the format has
    // a sub-detail section.
    s.sub = prs::HDR4.text().size() >= 5 && prs::HDR4.text()[4] != ' ' && !n.subDetail.empty();
    s.accounts = any(n.subDetail, {"D017"});
    s.charges = any(n.subDetail, {"D011"});
    s.total = any(n.subDetail, {"D014"});
    s.lines = any(n.subDetail, {"D002", "D003"});
    return s;
}

// A line of a bill (sale or purchase) as the statement reads it.
struct BillLine {
    std::string ent, item, bbh, bbh1, account, stock;
    double qty = 0, rate = 0, amount = 0, qty1 = 0, qty2 = 0, extra = 0, tax = 0;
};

// Reads the rows from the seek position onward while BBN still equals bbn, so it relies on the BBN
// order that SETORDER sets. An empty bill number or a missing table returns no lines.
std::vector<BillLine> billLines(bool sale, const std::string& bbn) {
    std::vector<BillLine> out;
    areas::Keep keep;
    if (bbn.empty() || !keep.select(sale ? "bills" : "pbills")) return out;
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    for (xb::dbSeek(xb::Value::str(bbn), 1); !xb::eof() && ftextTrim("BBN") == bbn; xb::dbSkip())
        if (!xb::deleted())
            out.push_back({ftext("ENT"), ftextTrim("BIC"), ftextRtrim("BBH"), ftextRtrim("BBH1"), ftextTrim("BGC"),
                           ftextTrim("STOCK"), fnum("BQY"), fnum("BPE"), fnum("BAT"), fnum("BQY1"), fnum("BQY2"),
                           fnum("EXQT"), fnum("IGST") + fnum("SGST") + fnum("CGST")});
    return out;
}

// The bill's bottom rows that print: head name and amount.
std::vector<std::pair<std::string, double>> billCharges(bool sale, const std::string& bbn) {
    // Charge rows in nara1 are keyed by "s" or "x" plus the bill number. BDC must start with "3"
    // for a sale or "2" for a purchase. Rows flagged CHARGX or FPRINT "1" are skipped. A sale BDC
    // of "34" is named from code-book entry "34".
    std::vector<std::pair<std::string, double>> out;
    areas::Keep keep;
    if (bbn.empty() || !keep.select("nara1")) return out;
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    const std::string k = (sale ? "s" : "x") + bbn;
    const std::string side = sale ? "3" : "2";
    for (xb::dbSeek(xb::Value::str(k), 1); !xb::eof() && ftextTrim("BBN") == k; xb::dbSkip()) {
        const std::string bdc = ftextTrim("BDC");
        if (xb::deleted() || bdc.size() < 2 || bdc.substr(0, 1) != side) continue;
        if (ftextTrim("CHARGX") == "1" || ftextTrim("FPRINT") == "1") continue;
        out.emplace_back(body::codeBookName(side + bdc.substr(1, 1)), fnum("BNET"));
    }
    return out;
}

// The lot names of a bill line, joined by " , ".
std::string lotNames(bool sale, const std::string& bbn, const std::string& ent) {
    std::string out;
    // The lots come from the key "s" or "p" plus the bill number and the line's ENT.
    for (const body::Lot& l : body::lotsOf((sale ? "s" : "p") + bbn + ent)) out += (out.empty() ? "" : " , ") + l.name;
    return out;
}

// The stock summary of the party (ISUMM): an item a row, its quantities before and in the period.
struct StockRow {
    std::string item;
    double opening = 0, purchased = 0, received = 0, sold = 0, issued = 0;
};

// The running quantities per product group (STKQTY), in the order first met.
struct GroupQty {
    // running carries across the whole statement; q1..q3 are reset for each entry.
    std::string group;
    double running = 0, q1 = 0, q2 = 0, q3 = 0;
};

// Returns a reference into the vector. Adding a new group may move the elements, so a reference is
// used only until the next call.
GroupQty& groupOf(std::vector<GroupQty>& groups, const std::string& g) {
    for (GroupQty& x : groups)
        if (x.group == g) return x;
    groups.push_back({g});
    return groups.back();
}

// The member pointer picks which of the four quantities to print: one 12-wide figure plus two
// blanks per group, in group order.
std::string groupColumns(const std::vector<GroupQty>& groups, double GroupQty::*field) {
    std::string out;
    for (const GroupQty& g : groups) out += xb::strNum(g.*field, 12, 3) + "  ";
    return out;
}

// The party's movements of stock up to the last date: sale and purchase lines of its bills that
// are not cancelled (payment "0") and godown rows of the party, each with its date.
struct Movement {
    std::string date, item, kind, goc;  // kind "S" sale, "P" purchase, "R" receipt, "I" issue
    double qty = 0;
    bool stock = true;
};

// Dates are compared as text, so upTo must share the stored layout; an empty upTo sets no limit.
// Only bills with BCE "0" are taken, and only godown rows with GAF "0" (receipt) or "1" (issue).
std::vector<Movement> partyMovements(const std::string& party, const std::string& upTo) {
    std::vector<Movement> out;
    for (const bool sale : {true, false}) {
        std::vector<std::pair<std::string, std::string>> bills;  // key, date
        {
            areas::Keep keep;
            if (!keep.select(sale ? "btemp" : "pbtemp")) continue;
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftextTrim("BSC") == party && ftextTrim("BCE") == "0" &&
                    (upTo.empty() || ftextTrim("BDE") <= upTo))
                    bills.emplace_back(ftextTrim("BBN"), ftextTrim("BDE"));
        }
        // The bill list is gathered first and its lines read after that scope ends, because
        // billLines selects another table.
        for (const auto& [bbn, date] : bills)
            for (const BillLine& l : billLines(sale, bbn))
                out.push_back({date, l.item, sale ? "S" : "P", "", l.qty, l.stock == "1"});
    }
    areas::Keep keep;
    if (keep.select("godown")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftextTrim("GSC") == party && (upTo.empty() || ftextTrim("GDE") <= upTo) &&
                (ftextTrim("GAF") == "0" || ftextTrim("GAF") == "1"))
                out.push_back({ftextTrim("GDE"), ftextTrim("GPC"), ftextTrim("GAF") == "1" ? "I" : "R",
                               ftextTrim("GOC"), fnum("GQY"), true});
    }
    return out;
}

// How a movement moves the running quantity of its group: sales subtract, purchases and receipts
// add, issues subtract; with IH017 only stock lines count and purchases subtract as sales do.
double groupMove(const Movement& m, bool ih017) {
    // A sale of 5 moves -5 and a purchase of 5 moves +5. With IH017, the purchase moves -5 and
    // non-stock bill lines move 0.
    if (ih017 && (m.kind == "S" || m.kind == "P") && !m.stock) return 0;
    if (m.kind == "S" || m.kind == "I") return -m.qty;
    if (m.kind == "P") return ih017 ? -m.qty : m.qty;
    return m.qty;
}

// The sub-detail lines of a bill entry: its items (from the ledger's bill details for an entry
// under a day total, else from the bill's lines when the format names D002 or D003), its sales
// accounts (D017), its charges (D011) and its total (D014); the format's conditions pick them by
// D010.
void printBillDetail(body::Frame& frame, const StatementSwitches& sw, const Entry& e, bool sale, const std::string& key,
                     const std::vector<BillLine>& lines, double billTotal, double* totals) {
    // Clears every D variable except D010, which each kind of line sets itself.
    const auto blankLine = [] {
        for (const char* n : {"D001", "D002", "D003", "D004", "D005", "D006", "D007", "D008", "D009", "D011", "D012",
                              "D013", "D014", "D015", "D016", "D017", "D018", "D019", "D020"})
            setVar(n, "");
    };
    const auto itemLine = [&](int serial, const std::string& item, double qty, double rate, double amount,
                              const std::string& bbh, const std::string& bbh1, const std::string& lot) {
        frame.breakIfFull();
        blankLine();
        // D006 prints the stored amount, while D007 prints quantity × rate worked out here.
        const int dec = std::clamp(static_cast<int>(seekNumber("product", item, "NODC")), 0, 3);
        setVar("D010", "N");
        setVar("D001", std::to_string(serial));
        setVar("D002", item);
        setVar("D003", seekText("product", item, "IIN"));
        setVar("D004", qtyText(qty, 12, dec));
        setVar("D005", xb::strNum(rate, 12, 2));
        setVar("D006", amount12(amount));
        setVar("D007", amount12(qty * rate));
        setVar("D008", bbh);
        setVar("D009", sale ? bbh1 : std::string());
        setVar("D020", lot);
    };
    int serial = 0;
    // Entries of kind "m" or "n" take their items from ttrans2 rows keyed by date, kind, the
    // account padded to 5 and the source. Here TVR is trimmed before comparing.
    if (e.kind == "m" || e.kind == "n") {
        areas::Keep keep;
        if (keep.select("ttrans2")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            const std::string k = e.date + e.kind + xb::padr(e.account, 5) + e.source;
            std::vector<std::tuple<std::string, double, double, double>> rows;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftext("TDE") + ftext("TTE") + ftext("TCE") + ftextTrim("TVR") == k)
                    rows.emplace_back(ftextTrim("DIC"), fnum("DQY"), fnum("GPE"), fnum("TAT"));
            for (const auto& [item, qty, rate, amount] : rows) {
                itemLine(++serial, item, qty, rate, amount, "", "", "");
                frame.subDetail();
            }
        }
    } else if (sw.lines) {
        for (const BillLine& l : lines) {
            itemLine(++serial, l.item, l.qty, l.rate, l.amount, l.bbh, l.bbh1, lotNames(sale, key, l.ent));
            // D015 is set after itemLine because blankLine inside itemLine has just cleared it.
            if (editionA()) setVar("D015", l.extra == 0 ? std::string() : xb::strNum(l.extra, 12, 3));
            // Each printed line's quantity also goes into the first of the three totals passed in.
            totals[0] += l.qty;
            frame.subDetail();
        }
    }
    if (sw.accounts) {
        // Lines are grouped by their BGC account in first-met order, summing amount and tax per
        // account.
        std::vector<std::tuple<std::string, double, double>> accounts;
        for (const BillLine& l : lines) {
            auto it = std::find_if(accounts.begin(), accounts.end(),
                                   [&](const auto& x) { return std::get<0>(x) == l.account; });
            if (it == accounts.end()) it = accounts.insert(accounts.end(), {l.account, 0.0, 0.0});
            std::get<1>(*it) += l.amount;
            std::get<2>(*it) += l.tax;
        }
        for (const auto& [account, amount, tax] : accounts) {
            frame.breakIfFull();
            blankLine();
            setVar("D010", "S");
            setVar("D017", seekText("master", account, "MNE"));
            setVar("D018", amount12(amount));
            setVar("D019", amount12(tax));
            frame.subDetail();
        }
    }
    if (sw.charges)
        for (const auto& [name, amount] : billCharges(sale, key)) {
            frame.breakIfFull();
            blankLine();
            setVar("D010", "Y");
            setVar("D011", name);
            setVar("D012", xb::strNum(amount, 11, 2));
            frame.subDetail();
        }
    if (sw.total) {
        frame.breakIfFull();
        blankLine();
        setVar("D010", "T");
        setVar("D013", "Y");
        setVar("D014", amount12(billTotal));
        frame.subDetail();
    }
    // Cleared so that no line printed later still carries the last marker.
    setVar("D010", "");
}

void REPO016() {
    body::Frame frame;
    const StatementSwitches sw = switchesOf(frame.names());
    std::vector<Entry> entries;
    double openCredit = 0, openDebit = 0;
    std::string party;
    {
        areas::Keep keep;
        // Every vcash row whose FLINK starts with "O" adds to the opening credit and debit. The
        // party is the IIC of the first such row.
        if (keep.select("vcash")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (xb::left(ftext("FLINK"), 1) == "O") {
                    openCredit += fnum("CRAT");
                    openDebit += fnum("DRAT");
                    if (party.empty()) party = ftextTrim("IIC");
                }
        }
        if (keep.select("voucher")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                entries.push_back({ftextTrim("TDE"), ftextTrim("TVR"), ftextTrim("TTE"), ftextTrim("TCE"),
                                   ftextRtrim("DES"), fnum("TAT")});
        }
    }
    // Without an opening line, the party falls back to the account of the first voucher entry.
    if (party.empty() && !entries.empty()) party = entries.front().account;
    const std::string from = memText("MDATE1"), to = memText("MDATE2");
    const bool a = editionA();
    const xb::Value* ih = xb::findMemvar("IH017");
    const bool ih017 = ih && ((ih->isLogic() && ih->l()) || (ih->isStr() && xb::upper(xb::alltrim(ih->s())) == "Y"));

    // The party's stock: the summary by item and the opening by product group.
    std::vector<Movement> moves;
    // Party movements are read only if the stock summary or the group quantities need them, and
    // only up to the statement's last date.
    if (sw.isumm || sw.stkqty) moves = partyMovements(party, to);
    std::vector<StockRow> stock;
    std::vector<GroupQty> groups;
    for (const Movement& m : moves) {
        if (sw.isumm) {
            auto it = std::find_if(stock.begin(), stock.end(), [&](const StockRow& r) { return r.item == m.item; });
            if (it == stock.end()) it = stock.insert(stock.end(), StockRow{m.item});
            // Movements before the first date fold into the opening: a sale of 4 there makes
            // opening -4, while the same sale in the period adds 4 to sold.
            const bool before = !from.empty() && m.date < from;
            if (m.kind == "S") (before ? it->opening : it->sold) += before ? -m.qty : m.qty;
            if (m.kind == "P") (before ? it->opening : it->purchased) += m.qty;
            if (m.kind == "R") (before ? it->opening : it->received) += m.qty;
            if (m.kind == "I") (before ? it->opening : it->issued) += before ? -m.qty : m.qty;
        }
        if (sw.stkqty) {
            GroupQty& g = groupOf(groups, seekText("product", m.item, "IGP3"));
            // A movement counts toward a group's opening if it falls before the first date, or if
            // it is a godown receipt or issue with GOC "N", whatever its date.
            const bool opening =
                (!from.empty() && m.date < from) || ((m.kind == "R" || m.kind == "I") && xb::upper(m.goc) == "N");
            if (opening) g.running += groupMove(m, ih017);
        }
    }
    // The summary lists items by code.
    std::sort(stock.begin(), stock.end(), [](const StockRow& x, const StockRow& y) { return x.item < y.item; });

    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", slashedDate(from));
    setVar("H006", slashedDate(to));
    setVar("H007", seekText("master", party, "MNE"));
    setVar("H008", seekText("master", party, "CUCODE"));
    setVar("H011", seekText("master", party, "CA2"));
    setVar("H042", seekText("customer", party, "CTX"));
    setVar("H009", amount12(openDebit, true));
    setVar("H010", amount12(openCredit, true));
    {
        std::string names;
        // H015 and H016 hold every group side by side; H031..H035 and H036..H040 hold the names
        // and running quantities of the first five groups.
        for (const GroupQty& g : groups) names += xb::padl(groupName(g.group, "1"), 12) + "  ";
        setVar("H015", names);
        setVar("H016", groupColumns(groups, &GroupQty::running));
        for (size_t i = 0; i < 5; ++i) {
            const bool has = i < groups.size();
            setVar("H0" + std::to_string(31 + i), has ? groupName(groups[i].group, "1") : std::string());
            setVar("H0" + std::to_string(36 + i), has ? xb::strNum(groups[i].running, 12, 3) : std::string());
        }
    }
    // A positive balance means credit, which statementBalance prints as "Cr" unless MH013 swaps
    // it.
    double balance = xb::roundHalfAway(openCredit - openDebit, 2);
    setVar("H012", statementBalance(balance));
    // H041 is "N" for the ledger pages and "Y" for the later stock summary, so the header can tell
    // the two apart.
    setVar("H041", "N");
    frame.header();
    double debit = 0, credit = 0;
    // Three slots each: quantity, second unit and bulk, printed as B004..B006 for sales and
    // B007..B009 for purchases.
    double saleQty[3] = {0, 0, 0}, purchaseQty[3] = {0, 0, 0};
    struct D7Group {
        std::string code;
        double qty = 0, amount = 0;
    };
    std::vector<D7Group> destinations;
    xb::Value* run = xb::findMemvar("MC024");
    // The serial continues from MC024 and is written back only when MC024 exists as a number;
    // otherwise numbering starts at 0 and is not kept.
    double number = run && run->isNum() ? run->n() : 0;
    for (const Entry& e : entries) {
        frame.breakIfFull();
        const std::string kind = entryKind(e);
        setVar("C001", slashedDate(e.date));
        setVar("C002", kind);
        setVar("C024", xb::alltrim(xb::strNum(number, 10, 0)));
        number += 1;
        // These are cleared for each entry so the previous entry's party or voucher fields do not
        // carry over.
        for (const char* n : {"C006", "C007", "C008", "C009", "C010", "C011", "C012", "C023", "C030", "C033"})
            setVar(n, "");
        for (GroupQty& g : groups) g.q1 = g.q2 = g.q3 = 0;
        const bool bill = kind == "S" || kind == "P";
        const bool sale = kind == "S";
        // A source longer than seven characters loses its first letter, so "s1234567" becomes
        // "1234567"; shorter sources are used as they are.
        const std::string key = e.source.size() > 7 ? e.source.substr(1) : e.source;
        std::vector<BillLine> lines;
        double billTotal = 0;
        if (bill) {
            areas::Keep keep;
            if (keep.select(sale ? "btemp" : "pbtemp")) {
                keep.keep(xb::currentArea());
                SETORDER("BBN");
                if (xb::dbSeek(xb::Value::str(key), 0)) {
                    setVar("C003", sale ? "Sales" : "Pur");
                    billTotal = fnum("BTOT");
                    std::string number2;
                    if (sale) {
                        number2 = ftextTrim("BNK");
                        setVar("C004", GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK")));
                        setVar("C005", slashedDate(ftextTrim("BDE")));
                        const std::string d7 = ftextTrim("D7"), d13 = ftextTrim("D13");
                        setVar("C052", a ? seekText("area1", d7, "ANE") : std::string());
                        // In edition A, a D13 starting "E0" is looked up in area; otherwise it
                        // prints as stored.
                        setVar("C051", a && d13.rfind("E0", 0) == 0 ? seekText("area", d13, "ANE") : d13);
                        setVar("C070", ftextRtrim("D10"));
                        setVar("C053", seekText("area1", ftextTrim("D11"), "ANE"));
                        setVar("C054", seekText("area1", d7, "ANE"));
                        setVar("C057", seekText("area1", ftextTrim("D1"), "ANE"));
                        setVar("C055", ftextTrim("D2"));
                        setVar("C056", slashedDate(ftextTrim("D3")));
                    } else {
                        const std::string series = ftextTrim("BNK2");
                        // A purchase number prints as "series-number", or as the number alone when
                        // the series is blank.
                        setVar("C004", (series.empty() ? std::string() : series + "-") +
                                           xb::alltrim(xb::strNum(fnum("BNK"), 10, 0)));
                        setVar("C005", slashedDate(ftextTrim("BNK1")));
                        const std::string q15 = ftextTrim("Q15");
                        setVar("C051", a && q15.rfind("E0", 0) == 0 ? seekText("area", q15, "ANE") : q15);
                        setVar("C071", ftextRtrim("Q12"));
                    }
                    const std::string billParty = ftextTrim("BSC");
                    partyFields(billParty);
                }
            }
            if (sw.qtycal) {
                const StatementQty q =
                    REPO016A(e.date + (sale ? "n" : "m") + xb::padr(e.account, 5) + (sale ? "s" : "p") + key);
                double* into = sale ? saleQty : purchaseQty;
                into[0] += q.qty;
                into[1] += q.second;
                into[2] += q.bulk;
            }
            // Bill lines are read only when stock quantities, sub-detail or the sale destinations
            // need them.
            if (sw.stkqty || sw.sub || (sale && sw.qtycal)) lines = billLines(sale, key);
            // Sales are grouped by their btemp D7 code: the bill total goes into the amount and
            // the sum of line quantities into the quantity, printed in the footer as B012..B014.
            if (sale && sw.qtycal) {
                const std::string d7 = seekText("btemp", key, "D7");
                auto it = std::find_if(destinations.begin(), destinations.end(),
                                       [&](const D7Group& g) { return g.code == d7; });
                if (it == destinations.end()) it = destinations.insert(destinations.end(), D7Group{d7});
                it->amount += billTotal;
                for (const BillLine& l : lines) it->qty += l.qty;
            }
        } else if (kind == "V") {
            setVar("C003", "Vou");
            areas::Keep keep;
            if (keep.select("trans")) {
                keep.keep(xb::currentArea());
                SETORDER("TVR");
                // The seek is confirmed by an exact TVR match before the voucher's fields are
                // used.
                if (xb::dbSeek(xb::Value::str(e.source), 1) && ftextTrim("TVR") == e.source) {
                    setVar("C004", ftextTrim("VTYPE") + "-" + xb::alltrim(xb::strNum(fnum("VNO"), 10, 0)));
                    const std::string ebsc = ftextTrim("EBSC");
                    if (!ebsc.empty()) partyFields(ebsc);
                    setVar("C009", ftextTrim("ECC"));
                }
            }
            setVar("C005", slashedDate(e.date));
            setVar("C023", seekText("master", e.account, "MNE"));
            setVar("C012", xb::alltrim(e.text));
        } else {
            setVar("C003", "Stk");
            setVar("C004", e.source);
            setVar("C005", slashedDate(e.date));
        }
        // The entry's quantities by product group and the running quantities.
        if (sw.stkqty) {
            std::string lots;
            std::vector<Movement> entryMoves;
            if (bill) {
                for (const BillLine& l : lines) {
                    entryMoves.push_back({e.date, l.item, sale ? "S" : "P", "", l.qty, l.stock == "1"});
                    GroupQty& g = groupOf(groups, seekText("product", l.item, "IGP3"));
                    // q1..q3 are filled only in edition A; otherwise they stay at zero.
                    g.q1 += a ? l.qty1 : 0;
                    g.q2 += a ? l.qty : 0;
                    g.q3 += a ? l.qty2 : 0;
                    if (a) {
                        const std::string names = lotNames(sale, key, l.ent);
                        if (!names.empty()) lots += (lots.empty() ? "" : " , ") + names;
                    }
                }
            } else if (kind == "I") {
                areas::Keep keep;
                if (keep.select("godown")) {
                    keep.keep(xb::currentArea());
                    SETORDER("GVR");
                    for (xb::dbSeek(xb::Value::str(e.source), 1); !xb::eof() && ftextTrim("GVR") == e.source;
                         xb::dbSkip()) {
                        if (xb::deleted() || ftextTrim("GSC") != party) continue;
                        const Movement m{e.date,           ftextTrim("GPC"), ftextTrim("GAF") == "1" ? "I" : "R",
                                         ftextTrim("GOC"), fnum("GQY"),      true};
                        entryMoves.push_back(m);
                        GroupQty& g = groupOf(groups, seekText("product", m.item, "IGP3"));
                        g.q1 += a ? fnum("BQY1") : 0;
                        g.q2 += a ? m.qty : 0;
                        g.q3 += a ? fnum("BQY2") : 0;
                    }
                }
            }
            // Running quantities move after this entry's q1..q3 have been gathered, using the same
            // rules as the opening.
            for (const Movement& m : entryMoves)
                groupOf(groups, seekText("product", m.item, "IGP3")).running += groupMove(m, ih017);
            setVar("C030", lots);
            setVar("C026", groupColumns(groups, &GroupQty::q1));
            setVar("C027", groupColumns(groups, &GroupQty::q2));
            setVar("C029", groupColumns(groups, &GroupQty::q3));
            setVar("C028", groupColumns(groups, &GroupQty::running));
            for (size_t i = 0; i < 5; ++i) {
                const bool has = i < groups.size();
                // C036..C040, C041..C045 and C046..C050 cover the first five groups, blank where
                // there are fewer.
                setVar("C0" + std::to_string(36 + i), has ? xb::strNum(groups[i].q1, 12, 3) : std::string());
                setVar("C0" + std::to_string(41 + i), has ? xb::strNum(groups[i].q2, 12, 3) : std::string());
                setVar("C0" + std::to_string(46 + i), has ? xb::strNum(groups[i].running, 12, 3) : std::string());
            }
        }
        const double amt = xb::roundHalfAway(e.amount, 2);
        // A negative amount is a debit and prints in C013; a positive one is a credit in C014. The
        // other column gets 12 blanks.
        setVar("C013", amt < 0 ? amount12(-amt) : std::string(12, ' '));
        setVar("C014", amt > 0 ? amount12(amt) : std::string(12, ' '));
        (amt < 0 ? debit : credit) += std::fabs(amt);
        // With an opening of 100 credit, an entry of -150 adds 150 to debits and leaves -50,
        // printed "50.00 Dr".
        balance = xb::roundHalfAway(balance + amt, 2);
        setVar("C019", amount12(std::fabs(balance)));
        const std::string shown = statementBalance(balance);
        setVar("C015", shown);
        // C016 holds only the "Dr" or "Cr" suffix, and is empty when the balance is zero.
        setVar("C016", shown.size() > 3 ? shown.substr(shown.size() - 2) : std::string());
        // H012 is refreshed so that a header printed at the next page break shows the balance
        // carried.
        setVar("H012", shown);
        frame.detail();
        // The bill's sub-detail lines follow its detail line, adding to the sale or purchase
        // totals.
        if (bill && sw.sub) printBillDetail(frame, sw, e, sale, key, lines, billTotal, sale ? saleQty : purchaseQty);
    }
    if (run && run->isNum()) *run = xb::Value::num(number);
    setVar("B001", amount12(debit));
    setVar("B002", amount12(credit));
    setVar("B003", statementBalance(balance));
    for (int i = 0; i < 3; ++i) {
        setVar("B00" + std::to_string(4 + i), xb::strNum(saleQty[i], 12, 3));
        setVar("B00" + std::to_string(7 + i), xb::strNum(purchaseQty[i], 12, 3));
    }
    {
        // Destination names, quantities and amounts print 13 wide each, side by side in first-met
        // order.
        std::string names, qtys, amounts;
        for (const D7Group& g : destinations) {
            names += xb::padl(seekText("area1", g.code, "ANE"), 13) + "  ";
            qtys += xb::strNum(g.qty, 13, 2) + "  ";
            amounts += xb::strNum(g.amount, 13, 2) + "  ";
        }
        setVar("B012", names);
        setVar("B013", qtys);
        setVar("B014", amounts);
        setVar("B011", groupColumns(groups, &GroupQty::running));
    }
    frame.footer();
    // Without a stock summary in the format, the statement ends with its footer.
    if (!sw.isumm) return;
    // The party's stock summary: the header again and an item a line.
    setVar("H041", "Y");
    frame.header();
    double value = 0;
    int serial = 0;
    for (const StockRow& r : stock) {
        frame.breakIfFull();
        const int dec = std::clamp(static_cast<int>(seekNumber("product", r.item, "NODC")), 0, 3);
        // For example, opening 10, purchased 5, received 0, sold 3 and issued 2 give a closing of
        // 10.
        const double closing = r.opening + r.purchased + r.received - r.sold - r.issued;
        const double rate = seekNumber("product", r.item, "IPE3");
        // Each row is valued at the product's IPE3 and rounded to cents before adding, so B069 is
        // the sum of the rounded row values.
        const double rowValue = xb::roundHalfAway(closing * rate, 2);
        value += rowValue;
        setVar("C059", std::to_string(++serial));
        setVar("C060", seekText("product", r.item, "IIN"));
        setVar("C061", r.item);
        setVar("C062", qtyText(r.opening, 12, dec));
        setVar("C063", qtyText(r.purchased, 12, dec));
        setVar("C064", qtyText(r.received, 12, dec));
        setVar("C065", qtyText(r.sold, 12, dec));
        setVar("C066", qtyText(r.issued, 12, dec));
        setVar("C067", qtyText(closing, 12, dec));
        setVar("C068", xb::strNum(rate, 12, 2));
        setVar("C069", amount12(rowValue));
        frame.detail();
    }
    setVar("B069", amount12(value));
    frame.footer();
}

// REPO016A(key): the key by reference, as the ledger's callers pass it.
xb::Value repo016a(xb::Args& args) {
    // Only the side effects matter to callers: the C017..C022 variables and the MC017..MC019
    // running totals. The quantities returned are discarded.
    REPO016A(args.text(0));
    return {};
}

// Registers both procedures under their names in the runtime's procedure table.
const xb::ProcDef kStatementProcDefs[] = {
    {"REPO016", xb::adapt<REPO016>, xb::PROC_NOT_FROM_TEXT},
    {"REPO016A", repo016a, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStatementProcs = kStatementProcDefs;

}  // namespace kx
