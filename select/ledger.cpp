// Account ledgers built from the books: the vouchers of an account, its credit bills (the cash
// account: the cash bills), the opening from the posted month and day totals, and the summaries
// of the same totals by month and by day.
#include "select/ledger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "accounts/ventry.h"
#include "billing/billset.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/procs.h"

namespace kx::ledger {

namespace {

std::string code5(std::string_view code) { return xb::padr(xb::alltrim(code), 5); }

std::string dateText(const xb::Var& v) {
    if (!v.exists()) return {};
    const xb::Value& d = v.get();
    if (d.isDate()) return d.j() ? xb::dateToDtos(d.j()) : std::string();
    return d.isStr() ? xb::alltrim(d.s()) : std::string();
}

double r2(double x) { return areas::round(x, 2); }

// The tables an opening is read from: the accounts and their day and month totals.
struct TotalsTables {
    const char *master, *cash1, *cash2;
};
double openingIn(const TotalsTables& t, const std::vector<std::string>& accounts, std::string_view first);

// Entries of the current table whose index key (order on keyExpr) starts with prefix, or, when
// the table has no such order, every row passing match.
template <class Match, class Fn>
void scan(const char* keyExpr, const std::string& prefix, Match match, Fn fn) {
    const int ord = GETORDER(keyExpr, true);
    if (ord > 0) {
        xb::dbSetOrder(ord);
        for (xb::dbSeek(xb::Value::str(prefix), 1); !xb::eof(); xb::dbSkip()) {
            if (!match()) break;
            fn();
        }
        return;
    }
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (match()) fn();
}

bool entryKindShown() {
    const std::string kinds = xb::alltrim(rs::DENTRY.text());
    return kinds.empty() || kinds.find(xb::alltrim(ftext("EFLAG"))) != std::string::npos;
}

// Quantities per scheme letter, in letter order.
using SchemeQty = std::map<std::string, double>;

// "Scheme:" and "(" + letter + ":" + quantity + " ) " for each letter; "" for none.
std::string schemeText(const SchemeQty& q) {
    if (q.empty()) return {};
    std::string t = "Scheme:";
    for (const auto& [letter, qty] : q) t += "(" + letter + ":" + xb::alltrim(xb::strNum(qty, 12, 3)) + " ) ";
    return t;
}

// The item table's code order of the edition.
const char* itemOrder() {
    const std::string mvl = xb::alltrim(rs::MVL.text());
    return mvl == "K" || mvl == "T" ? "kiic" : "xiic";
}

struct Entry {
    std::string date, source, text, link, account, settlement, due;
    double amount = 0;
    bool textOnly = false;  // a line of text under the entry before it
    SchemeQty schemes;      // a sales bill's quantities per scheme letter
};

// The settlement of the bill header the table stands on, as its status field holds it.
std::string settlementHere() {
    const std::string bte = ftext("BTE");
    if (bte == "0") return "Paid";
    if (bte == "1") return "<PP>:" + xb::alltrim(xb::strNum(fnum("BTOT1"), 12, 2));
    return "<Unpaid>";
}

// The type word of the voucher row the posting table stands on, by its kind, settlement and side.
std::string typeWord(double amount) {
    const std::string tte = ftext("TTE"), tte1 = ftext("TTE1");
    if (tte == "1") return "Sales:";
    if (tte == "2") return "Pur:";
    if (tte != "0") return {};
    if (tte1 == "2") return "Bank:";
    if (tte1 == "1") return amount < 0 ? "Cpmt:" : "Crec:";
    return "Jrnl:";
}

void gatherVouchers(const std::string& acct, bool cash, const std::string& first, const std::string& last, Shown shown,
                    std::vector<Entry>& out, const char* trans = "TRANS", bool narrated = true) {
    if (!areas::select(trans)) return;
    auto take = [&] {
        const std::string d = xb::rtrim(ftext("TDE"));
        if (d < first || d > last || !entryKindShown()) return;
        const std::string tvr = ftext("TVR");
        if (tvr.empty() || tvr[0] != 'T') return;
        Entry e;
        e.date = d;
        e.source = tvr;
        e.account = cash ? "ACASH" : acct;
        e.amount = cash ? -fnum("TAT") : fnum("TAT");
        const std::string ent = ftext("ENT");
        const std::string cleared = xb::rtrim(ftext("TDE1"));
        std::string narr = narrated ? xb::alltrim(readNarration(tvr, ent)) : std::string();
        if (!cleared.empty() && cleared != d) {
            narr = xb::left(narr, 25) + ":" + shownDate(cleared);
            e.due = cleared;
        }
        std::string words;
        if (shown.type) words += typeWord(fnum("TAT"));
        if (shown.number)
            words += "Vno.:" + xb::alltrim(ftext("VTYPE")) + "-" +
                     std::to_string(static_cast<long long>(std::llround(fnum("VNO")))) + ":";
        e.text = shownDate(d) + ":" + words + xb::alltrim(tvr) + " " + narr;
        e.link = "Dt" + tvr.substr(1);
        areas::select(trans);
        out.push_back(std::move(e));
    };
    if (cash)
        scan(
            "TTE1+TDE", "1" + first, [&] { return ftext("TTE1") == "1" && xb::rtrim(ftext("TDE")) <= last; }, take);
    else
        scan(
            "TCE+TDE", acct + first, [&] { return ftext("TCE") == acct && xb::rtrim(ftext("TDE")) <= last; }, take);
}

// The quantities of a sales bill's lines summed per scheme letter, the item's group 0; items
// outside every group count nowhere. The lines' table is left where it was.
SchemeQty schemesOfBill(const std::string& bbn) {
    SchemeQty out;
    areas::Keep keep;
    if (!keep.select("BILLS")) return out;
    std::vector<std::pair<std::string, double>> lines;
    scan(
        "BBN+ENT", bbn, [&] { return ftext("BBN") == bbn; }, [&] { lines.emplace_back(ftext("BIC"), fnum("BQY")); });
    if (!keep.select("PRODUCT")) return out;
    for (const auto& [item, qty] : lines) {
        std::string letter;
        scan(
            "IIC", item, [&] { return letter.empty() && ftext("IIC") == item; },
            [&] { letter = xb::alltrim(ftext("IVC")); });
        if (!letter.empty()) out[letter] += qty;
    }
    return out;
}

// The bills of the account dated first to last; carried: the credit bills dated before first that
// are still open, each with what is left of it (BTOT1).
void gatherBills(const char* alias, bool purchase, const std::string& acct, bool cash, const std::string& first,
                 const std::string& last, std::vector<Entry>& out, bool schemes = false, bool carried = false) {
    if (!areas::select(alias)) return;
    auto take = [&] {
        const std::string d = xb::rtrim(ftext("BDE"));
        if ((carried ? d >= first : d < first || d > last) || !entryKindShown()) return;
        const std::string bbn = ftext("BBN");
        if (xb::left(bbn, 1) == "*" || ftext("BCE1") == "1" || ftext("ACTS") == "1") return;
        if (cash ? ftext("BCE") != "1" : (ftext("BSC") != acct || ftext("BCE") != "0")) return;
        const double total = fnum(carried ? "BTOT1" : "BTOT");
        if (carried && total <= 0) return;
        Entry e;
        e.date = d;
        e.source = bbn;
        e.account = acct;
        e.amount = purchase ? total : -total;
        e.settlement = settlementHere();
        e.due = xb::rtrim(ftext(purchase ? "Q8" : "D6"));
        if (purchase) {
            const bool note = total < 0;
            e.text = shownDate(d) + (cash ? ":To " : ":By ") + (note ? "DbNote:" : "Inv No: ") + billNumberHere();
            e.link = "Dx" + bbn;
        } else {
            const bool note = total < 0;
            e.text = shownDate(d) + (cash ? ": By " : ": To ") + (note ? "CrNote:" : "Bill no. ") + billNumberHere();
            e.link = "Ds" + bbn;
            if (schemes) e.schemes = schemesOfBill(bbn);
        }
        out.push_back(std::move(e));
    };
    if (cash)
        scan(
            "BDE", first, [&] { return xb::rtrim(ftext("BDE")) <= last; }, take);
    else if (purchase)
        scan(
            "BSC", acct, [&] { return ftext("BSC") == acct; }, take);
    else
        scan(
            "BSC+BCE1", acct, [&] { return ftext("BSC") == acct; }, take);
}

// The contra lines of the vouchers among the entries from the index given: under each voucher line of the account, a
// text line for every line of the voucher on the other side, "   " + amount + " " + account name
// (+ ":" + second address line, but for goods, tax and expense accounts).
void addContraLines(const std::string& acct, std::vector<Entry>& entries, size_t from) {
    struct Other {
        std::string code;
        double amount;
    };
    std::vector<Entry> added;
    for (size_t i = from; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.link.rfind("Dt", 0) != 0 || e.account != acct) continue;
        std::vector<Other> others;
        if (!areas::select("TRANS")) return;
        const std::string tvr = e.source;
        scan(
            "TVR+ENT", tvr, [&] { return ftext("TVR") == tvr; },
            [&] {
                const double tat = fnum("TAT");
                if (ftext("TCE") != acct && tat != 0 && (tat < 0) != (e.amount < 0))
                    others.push_back({ftext("TCE"), tat});
            });
        int n = 0;
        for (const Other& o : others) {
            std::string name = o.code;
            if (areas::select("MASTER")) {
                xb::dbSetOrder(1);
                if (xb::dbSeek(xb::Value::str(o.code), 0)) {
                    name = xb::alltrim(ftext("MNE"));
                    if (std::string("GTE").find(o.code[0]) == std::string::npos)
                        name += ":" + xb::alltrim(ftext("CA2"));
                }
            }
            Entry t;
            t.date = e.date;
            t.source = e.source + "c" + xb::strZero(++n, 3, 0);
            t.account = acct;
            t.textOnly = true;
            t.text = "   " + xb::strNum(std::fabs(o.amount), 11, 2) + " " + name;
            added.push_back(std::move(t));
        }
    }
    entries.insert(entries.end(), added.begin(), added.end());
}

// A bill of a date that posts to an account: its number, party and amount for the account.
struct DayBill {
    std::string number, party;
    double amount = 0;
    bool note = false;
};

// The bills of the date whose lines post to the account as goods account, tax account or second
// tax account, each with what its lines post there.
std::vector<DayBill> billsOfDay(bool purchase, const std::string& acct, const std::string& date) {
    const char* headers = purchase ? "PBTEMP" : "BTEMP";
    const char* lines = purchase ? "PBILLS" : "BILLS";
    std::vector<DayBill> out;
    std::vector<DayBill> found;
    std::vector<std::string> keys;
    if (!areas::select(headers)) return out;
    scan(
        "BDE", date, [&] { return xb::rtrim(ftext("BDE")) == date; },
        [&] {
            const std::string bbn = ftext("BBN");
            if (xb::left(bbn, 1) == "*" || ftext("BCE1") == "1") return;
            DayBill b;
            b.number = billNumberHere();
            b.party = xb::rtrim(ftext("BSC"));
            b.note = fnum("BTOT") < 0;
            found.push_back(b);
            keys.push_back(bbn);
        });
    if (!areas::select(lines)) return out;
    for (size_t i = 0; i < found.size(); ++i) {
        const std::string& bbn = keys[i];
        scan(
            "BBN+ENT", bbn, [&] { return ftext("BBN") == bbn; },
            [&] {
                if (ftext("BGC") == acct) found[i].amount += fnum("BAT");
                if (ftext("BTC") == acct) found[i].amount += fnum("BAX");
                if (ftext("BTC1") == acct) found[i].amount += fnum("BAX1");
            });
        if (r2(found[i].amount) != 0) out.push_back(found[i]);
    }
    return out;
}

// The party's short code and name for a bill-detail line.
std::string partyOfBill(const std::string& party) {
    if (!areas::select("MASTER")) return ":" + party;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(code5(party)), 0)) return ":" + party;
    return xb::alltrim(ftext("CUCODE")) + ":" + xb::left(xb::alltrim(ftext("MNE")), 25);
}

// The sales (kind "4") and purchase (kind "3") day totals of the account as lines, with the bills
// behind each day as the options ask.
void gatherDayTotals(const std::string& acct, const std::string& first, const std::string& last, Shown shown,
                     std::vector<Entry>& out) {
    for (const char kind : {'4', '3'}) {
        const bool purchase = kind == '3';
        std::vector<std::pair<std::string, double>> days;
        if (!areas::select("CASH1")) return;
        xb::dbSetOrder(1);
        const std::string key = std::string(1, kind) + acct;
        for (xb::dbSeek(xb::Value::str(key + first), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key;
             xb::dbSkip()) {
            const std::string d = xb::rtrim(ftext("DTE"));
            if (d > last) break;
            days.emplace_back(d, totalsRowNet());
        }
        for (const auto& [d, amount] : days) {
            Entry e;
            e.date = d;
            e.source = purchase ? "m" : "n";
            e.account = acct;
            e.amount = amount;
            e.text = shownDate(d) + ":" + (purchase ? "Sundry purchase " : "Sundry collection ");
            e.link = "C" + acct + d;
            const std::vector<DayBill> bills =
                shown.billNos == '0' ? std::vector<DayBill>{} : billsOfDay(purchase, acct, d);
            if (shown.billNos == '2' && !bills.empty()) {
                e.text += purchase ? "Inv no: " : "Bill no: ";
                for (const DayBill& b : bills)
                    e.text += (b.note ? (purchase ? "DbNote:" : "CrNote:") : "") + b.number + " :";
                // A busy day's numbers are cut where a printed narration ends.
                if (e.text.size() > 190) e.text = e.text.substr(0, 190) + " ..etc.";
            }
            out.push_back(e);
            if (shown.billNos != '1') continue;
            int n = 0;
            for (const DayBill& b : bills) {
                Entry t;
                t.date = d;
                t.source = e.source + xb::strZero(++n, 4, 0);
                t.account = acct;
                t.textOnly = true;
                t.text = xb::strNum(std::fabs(b.amount), 11, 2) + ":" + partyOfBill(b.party) + ":" + b.number;
                out.push_back(t);
            }
        }
    }
}

std::string titleOf(const std::string& acct) {
    if (!areas::select("MASTER")) return acct;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(acct), 0)) return acct;
    std::string t = xb::alltrim(ftext("MNE"));
    const char c = acct.empty() ? ' ' : acct[0];
    const std::string ca2 = xb::alltrim(ftext("CA2"));
    if (std::string("02ZET").find(c) == std::string::npos && !ca2.empty()) t += ":" + ca2;
    return t;
}

std::string monthLabel(const std::string& yyyymm) {
    const int m = std::atoi(yyyymm.substr(4, 2).c_str());
    return xb::left(xb::monthName(m), 3) + "'" + yyyymm.substr(0, 4);
}

// The B/F or C/F line of a balance, on the side of its sign.
Line balanceLine(const char* date, const char* text, const char* link, double bal) {
    Line ln;
    ln.date = date;
    ln.text = text;
    ln.link = link;
    (bal < 0 ? ln.debit : ln.credit) = std::fabs(bal);
    ln.balance = bal;
    return ln;
}

// The net profit kept in the first twelve characters of the account's second address line.
double storedNetProfit(std::string_view account) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return 0;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(code5(account)), 0)) return 0;
    return r2(std::atof(xb::left(ftext("CA2"), 12).c_str()));
}

std::string positions12to16(const std::string& text) {
    return text.size() > 11 ? xb::alltrim(text.substr(11, 5)) : std::string();
}

// The stock head a stock account values its goods by: the code in positions 12 to 16 of its second
// address line.
std::string stockHeadOf(std::string_view account) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(code5(account)), 0)) return {};
    return positions12to16(ftext("CA2"));
}

// The sum of the account's month totals of a kind, its credits and debits apart.
struct KindTotals {
    double credit = 0, debit = 0;
    double net() const { return r2(credit - debit); }
};
KindTotals kindTotals(char kind, const std::string& acct, const char* table, const std::string& from,
                      const std::string& to) {
    KindTotals t;
    if (!areas::select(table)) return t;
    xb::dbSetOrder(1);
    const std::string key = std::string(1, kind) + acct;
    for (xb::dbSeek(xb::Value::str(key + from), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        if (xb::rtrim(ftext("DTE")).substr(0, to.size()) > to) break;
        double cr = 0, dr = 0;
        totalsRowNet(&cr, &dr);
        t.credit += cr;
        t.debit += dr;
    }
    t.credit = r2(t.credit);
    t.debit = r2(t.debit);
    return t;
}

// Whether the stock account takes its head's closing stock: it has a positive total of its own, or
// no other stock account of the same head has any.
bool takesClosingStock(const std::string& acct, const std::string& head) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce"), c2("CASH2", "cde2");
    keep.keepAlias("MASTER");
    keep.keepAlias("CASH2");
    if (kindTotals('0', acct, "CASH2", "", "999999").net() > 0) return true;
    std::vector<std::string> others;
    if (!areas::select("MASTER")) return true;
    xb::dbSetOrder(1);
    for (xb::dbSeek(xb::Value::str("G"), 1); !xb::eof() && ftext("MCE").rfind('G', 0) == 0; xb::dbSkip())
        if (!xb::deleted() && ftext("MCE") != acct && positions12to16(ftext("CA2")) == head)
            others.push_back(ftext("MCE"));
    for (const std::string& o : others)
        if (kindTotals('0', o, "CASH2", "", "999999").net() != 0) return false;
    return true;
}

}  // namespace

std::string shownDate(const std::string& d) {
    if (d.size() < 8) return d;
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

std::string billNumberHere() {
    const double n = fnum("BNK");
    const std::string series = xb::alltrim(ftext("BTI"));
    if (n <= 0) return xb::alltrim(ftext("BBN"));
    const std::string num = std::to_string(static_cast<long long>(std::llround(n)));
    return series.empty() ? num : series + "-" + num;
}

StockValue closingStock(std::string_view head, std::string_view date) {
    StockValue v;
    areas::Keep keep;
    areas::OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return v;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str("100000" + code5(head) + std::string(date)), 0)) return v;
    v.found = true;
    v.amount = -fnum("AMT");
    v.qty = fnum("QTY");
    v.bagQty = fnum("BQTY");
    return v;
}

std::string rflag(std::string_view kinds) {
    const std::string k = xb::alltrim(kinds);
    if (k.empty()) return "x";
    std::string flag;
    for (char c : std::string("012"))
        if (k.find(c) == std::string::npos) flag += c;
    return flag;
}

const char* side(double balance) { return balance < 0 ? "Dr" : "Cr"; }

double opening(const std::vector<std::string>& accounts, std::string_view first) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    return openingIn({"MASTER", "CASH1", "CASH2"}, accounts, first);
}

namespace {

double openingIn(const TotalsTables& t, const std::vector<std::string>& accounts, std::string_view first) {
    areas::Keep keep;
    keep.keepAlias(t.master);
    keep.keepAlias(t.cash1);
    keep.keepAlias(t.cash2);
    const std::string d = xb::alltrim(first);
    double bal = 0;
    for (const std::string& a : accounts) {
        const std::string acct = code5(a);
        if (areas::select(t.master)) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(xb::Value::str(acct), 0)) bal += fnum("MOB");
        }
        const std::string key = "0" + acct;
        if (areas::select(t.cash2)) {
            xb::dbSetOrder(1);
            for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
                if (xb::rtrim(ftext("DTE")) >= d.substr(0, 6)) break;
                bal += totalsRowNet();
            }
        }
        if (areas::select(t.cash1) && d.size() >= 8) {
            xb::dbSetOrder(1);
            for (xb::dbSeek(xb::Value::str(key + d.substr(0, 6) + "01"), 1);
                 !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
                if (xb::rtrim(ftext("DTE")) >= d) break;
                bal += totalsRowNet();
            }
        }
    }
    return r2(bal);
}

// The tables of an earlier year, opened from its folder under aliases of their own for the life of
// the guard.
class EarlierYear {
public:
    explicit EarlierYear(const std::string& folder) {
        const std::string base = folders::zdi() + "\\" + folder + "\\";
        for (const auto& [alias, file, index] : kTables) {
            if (!xb::fileExists(base + file + ".dbf")) continue;
            const int caller = xb::currentArea();
            if (xb::dbUseArea(true, base + file, alias, 1)) {
                if (xb::fileExists(base + index + ".ntx")) xb::dbSetIndex(base + index);
                areas_.push_back(xb::currentArea());
            }
            xb::dbSelectArea(caller);
        }
    }
    ~EarlierYear() {
        const int caller = xb::currentArea();
        for (int a : areas_) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(caller);
    }
    EarlierYear(const EarlierYear&) = delete;
    EarlierYear& operator=(const EarlierYear&) = delete;
    bool open() const { return areas_.size() == std::size(kTables); }

    static constexpr std::tuple<const char*, const char*, const char*> kTables[] = {
        {"YMASTER", "master", "mce"},  {"YTRANS", "trans", "tce"},  {"YBTEMP", "btemp", "bsc"},
        {"YPBTEMP", "pbtemp", "pbsc"}, {"YCASH1", "cash1", "cde1"}, {"YCASH2", "cash2", "cde2"}};

private:
    std::vector<int> areas_;
};

// The entries of the accounts in the earlier years a period starting before this year reaches back
// into, following the year chain (each year's folder, first and last date, this year first) while
// the first date lies before the later year's start: each year's vouchers and credit bills from the
// first date. Gives the opening on the first date in the earliest year gathered; none when the
// period reaches no earlier year.
std::optional<double> gatherEarlierYears(const std::vector<std::string>& accounts, const std::string& first,
                                         std::vector<Entry>& entries) {
    if (!rs::N_XVN.exists() || !rs::N_XVN.value().isArray()) return std::nullopt;
    const std::vector<xb::Value> chain = rs::N_XVN.value().a().items;
    std::optional<double> opening;
    for (size_t i = 1; i < chain.size(); ++i) {
        const std::string later = chain[i - 1].isStr() ? chain[i - 1].s() : std::string();
        const std::string here = chain[i].isStr() ? chain[i].s() : std::string();
        if (later.size() < 14 || here.size() < 22 || !(first < later.substr(6, 8))) break;
        const std::string folder = xb::alltrim(here.substr(0, 6)), sd = here.substr(6, 8), ed = here.substr(14, 8);
        EarlierYear year(folder);
        if (!year.open()) break;
        const std::string from = std::max(first, sd);
        areas::Keep keep;
        for (const std::string& a : accounts) {
            const std::string acct = code5(a);
            const bool cash = acct == "ACASH";
            gatherVouchers(acct, cash, from, ed, Shown{}, entries, "YTRANS", false);
            gatherBills("YBTEMP", false, acct, cash, from, ed, entries);
            gatherBills("YPBTEMP", true, acct, cash, from, ed, entries);
        }
        opening = openingIn({"YMASTER", "YCASH1", "YCASH2"}, accounts, from);
    }
    return opening;
}

// The ledger line of an entry: its date, text, link, account, source, settlement and due date,
// its amount on the side of its sign.
Line lineOf(const Entry& e) {
    Line ln;
    ln.date = e.date;
    ln.text = e.text;
    ln.link = e.link;
    ln.account = e.account;
    ln.source = e.source;
    ln.settlement = e.settlement;
    ln.due = e.due;
    const double amt = r2(e.amount);
    (amt < 0 ? ln.debit : ln.credit) = std::fabs(amt);
    return ln;
}

}  // namespace

std::vector<Line> carriedOverBills(std::string_view account) {
    const std::string acct = code5(std::string(account)), yearStart = dateText(rs::DATE1);
    std::vector<Line> out;
    if (acct == "ACASH" || yearStart.size() != 8) return out;
    std::vector<Entry> entries;
    {
        areas::Keep keep;
        areas::OpenIfNeeded b("BTEMP", "bsc"), p("PBTEMP", "pbsc");
        gatherBills("BTEMP", false, acct, false, yearStart, yearStart, entries, false, true);
        gatherBills("PBTEMP", true, acct, false, yearStart, yearStart, entries, false, true);
    }
    for (const Entry& e : entries) out.push_back(lineOf(e));
    return out;
}

Ledger build(const std::vector<std::string>& accounts, std::string_view first, std::string_view last, char consolidate,
             Shown shown) {
    Ledger l;
    const NarrationsOpen narrations;  // read for each voucher row, opened once
    const std::string d1 = xb::alltrim(first), d2 = xb::alltrim(last);
    l.opening = opening(accounts, d1);
    // A stock account closing its books values its goods at the head's closing stock: the stock of
    // the year's eve joins the opening, that of the last date closes the ledger.
    const char closing = shown.closing && accounts.size() == 1 ? closingKind(accounts.front()) : ' ';
    const bool stockClosing = closing == 'T' && xb::alltrim(accounts.front()).rfind('G', 0) == 0;
    StockValue stockOpen, stockClose;
    if (stockClosing) {
        const std::string acct = code5(accounts.front()), head = stockHeadOf(acct);
        if (!head.empty() && takesClosingStock(acct, head)) {
            stockOpen = closingStock(head, xb::dateToDtos(xb::dateFromDtos(dateText(rs::DATE1)) - 1));
            stockClose = closingStock(head, d2);
        }
        l.opening = r2(l.opening + stockOpen.amount);
    }
    std::vector<Entry> entries;
    // A period from before this year (interest) takes the earlier years' entries from their own
    // books and their opening; this year's books give this year's entries alone, so each entry
    // counts once.
    const std::string yearStart = dateText(rs::DATE1);
    std::string from = d1;
    if (yearStart.size() == 8 && d1 < yearStart) {
        if (const std::optional<double> earlier = gatherEarlierYears(accounts, d1, entries)) l.opening = *earlier;
        from = yearStart;
    }
    {
        areas::Keep keep;
        areas::OpenIfNeeded m("MASTER", "mce"), t("TRANS", "tce"), b("BTEMP", "bsc"), p("PBTEMP", "pbsc");
        areas::OpenIfNeeded c1("CASH1", "cde1");
        // The bills' lines only when the bills behind a day are asked for.
        std::optional<areas::OpenIfNeeded> bl, pbl, items;
        if (shown.billNos != '0' || shown.schemes) bl.emplace("BILLS", "bbn");
        if (shown.billNos != '0') pbl.emplace("PBILLS", "pbbn");
        if (shown.schemes) items.emplace("PRODUCT", itemOrder());
        for (const char* a : {"MASTER", "TRANS", "BTEMP", "PBTEMP", "CASH1", "BILLS", "PBILLS", "PRODUCT"})
            keep.keepAlias(a);
        for (const std::string& a : accounts) {
            const std::string acct = code5(a);
            const bool cash = acct == "ACASH";
            const size_t before = entries.size();
            gatherVouchers(acct, cash, from, d2, shown, entries);
            if (shown.contra && !cash) addContraLines(acct, entries, before);
            gatherBills("BTEMP", false, acct, cash, from, d2, entries, shown.schemes);
            gatherBills("PBTEMP", true, acct, cash, from, d2, entries);
            gatherDayTotals(acct, from, d2, shown, entries);
            const std::string name = titleOf(acct);
            l.title += (l.title.empty() ? "" : ",") + name;
        }
    }
    // Date order and, within a date, key order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.date != b.date ? a.date < b.date : a.source < b.source;
    });
    if (consolidate == 'D' || consolidate == 'M') {
        std::vector<Entry> summed;
        for (const Entry& e : entries) {
            const std::string key = consolidate == 'D' ? e.date : e.date.substr(0, 6);
            if (summed.empty() || summed.back().source != key) {
                Entry s;
                s.date = e.date;
                s.source = key;
                s.text = consolidate == 'D' ? shownDate(e.date) : monthLabel(key);
                s.link = "O";
                summed.push_back(s);
            }
            summed.back().amount += e.amount;
            for (const auto& [letter, qty] : e.schemes) summed.back().schemes[letter] += qty;
        }
        entries = std::move(summed);
    }
    double bal = l.opening;
    SchemeQty schemes;  // over every bill of the ledger, for the closing line
    const std::string bfQty = stockClosing ? "( Qty:" + xb::alltrim(xb::strNum(stockOpen.qty, 12, 3)) + ")" : "";
    l.lines.push_back(balanceLine("^^^^", "BALANCE B/F", "O", bal));
    l.lines.back().text += bfQty;
    for (const Entry& e : entries) {
        const double amt = r2(e.amount);
        if (amt == 0 && !e.textOnly) continue;
        Line ln = lineOf(e);
        if (accounts.size() != 1) ln.account.clear();
        if (!e.schemes.empty()) {
            ln.schemes = schemeText(e.schemes);
            for (const auto& [letter, qty] : e.schemes) schemes[letter] += qty;
        }
        bal = r2(bal + amt);
        ln.balance = bal;
        l.lines.push_back(ln);
    }
    // Closing entries: a profit-and-loss account is cleared to the profit and loss account and
    // carries nothing forward; a capital account takes the net profit kept with it.
    const char kind = closing;
    if (stockClosing) {
        // The trading figures of the period: sales and purchases with their returns, the stocks, and
        // the gross profit or loss carried to the trading account; nothing is carried forward.
        areas::Keep keep;
        areas::OpenIfNeeded c1("CASH1", "cde1");
        keep.keepAlias("CASH1");
        const std::string acct = code5(accounts.front());
        const KindTotals sales = kindTotals('4', acct, "CASH1", d1, d2),
                         purchases = kindTotals('3', acct, "CASH1", d1, d2);
        const double netPur = r2(purchases.debit - purchases.credit), netSale = r2(sales.credit - sales.debit);
        const double openStock = std::fabs(stockOpen.amount), closeStock = std::fabs(stockClose.amount);
        const double gross = r2(netSale + closeStock - openStock - netPur);
        auto money = [](double n) { return xb::alltrim(xb::strNum(n, 14, 2)); };
        auto text = [&](const std::string& t) {
            Line ln;
            ln.date = d2;
            ln.text = "^^*" + t;
            ln.balance = bal;
            l.lines.push_back(ln);
        };
        const std::string cfQty = "( Qty:" + xb::alltrim(xb::strNum(stockClose.qty, 12, 3)) + ")";
        text("BALANCE B/F " + bfQty + "  (Rs.) " + money(openStock));
        text("Net Pur  = Total purchase - Pur.Ret = " + money(purchases.debit) + " - " + money(purchases.credit) +
             " = " + money(netPur));
        text("Net Sale = Total sale -Sale.Ret= " + money(sales.credit) + " - " + money(sales.debit) + " = " +
             money(netSale));
        text("BALANCE C/F " + cfQty + "  (Rs.) " + money(closeStock));
        text(std::string(gross >= 0 ? "Gross Profit: Transfer to trading a/c : "
                                    : "Gross Loss : Transfer to trading a/c : ") +
             money(gross));
        l.closing = bal;
        return l;
    }
    if (kind == 'L' && bal != 0) {
        Line ln = balanceLine(d2.c_str(), ": Transfer to P. &  L. a/c : ", "", -bal);
        ln.balance = bal = 0;
        l.lines.push_back(ln);
        l.closing = 0;
        return l;
    }
    if (kind == 'C' && bal != 0) {
        const double profit = storedNetProfit(accounts.front());
        if (profit != 0) {
            Line ln = balanceLine(d2.c_str(), ": Add net profit ", "", profit);
            bal = r2(bal + profit);
            ln.balance = bal;
            l.lines.push_back(ln);
        }
    }
    l.closing = bal;
    l.lines.push_back(balanceLine("zzzzzzzz", "BALANCE C/F", "F", bal));
    l.lines.back().schemes = schemeText(schemes);
    return l;
}

bool hasDayTotals(std::string_view account) {
    areas::Keep keep;
    areas::OpenIfNeeded c2("CASH2", "cde2");
    if (!keep.select("CASH2")) return false;
    xb::dbSetOrder(1);
    for (const char* kind : {"4", "3"}) {
        const std::string key = kind + code5(account);
        xb::dbSeek(xb::Value::str(key), 1);
        if (!xb::eof() && ftext("CTE") + ftext("CDE") == key) return true;
    }
    return false;
}

char closingKind(std::string_view account) {
    const std::string a = xb::alltrim(account);
    if (a.empty()) return ' ';
    auto among = [&](const xb::Var& letters) {
        const std::string l = letters.exists() ? xb::alltrim(letters.text()) : std::string();
        return l.find(a[0]) != std::string::npos;
    };
    if (among(rs::MTRADE)) return 'T';
    if (among(rs::MPAL)) return 'L';
    return a[0] == '2' ? 'C' : ' ';
}

BooksOpen::BooksOpen(bool posting) {
    static const std::pair<const char*, std::vector<std::string>> kTables[] = {
        {"TRANS", {"tde1", "tvr", "tce", "tde0", "tte1", "tvno", "rno"}},
        {"MASTER", {"mce"}},
        {"BPAID", {"bpaid1", "bpaid2"}},
        {"CASH1", {"cde1"}},
        {"CASH2", {"cde2"}},
    };
    // What a new voucher's posting reads besides.
    static const std::pair<const char*, std::vector<std::string>> kPosting[] = {
        {"NARA", {"nara"}},
        {"BTEMP", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"}},
        {"PBTEMP", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"}},
    };
    const int caller = xb::currentArea();
    const std::string x = folders::xdi().empty() ? std::string() : folders::xdi() + "\\";
    auto open = [&](const char* alias, const std::vector<std::string>& indexes) {
        if (xb::areaOf(alias) > 0) return;
        std::vector<std::string> files;
        for (const std::string& ix : indexes) files.push_back(x + ix);
        if (openTable(0, x + xb::lower(alias), alias, files)) opened_.push_back(xb::currentArea());
    };
    for (const auto& [alias, indexes] : kTables) open(alias, indexes);
    if (posting)
        for (const auto& [alias, indexes] : kPosting) open(alias, indexes);
    xb::dbSelectArea(caller);
}

BooksOpen::~BooksOpen() {
    const int caller = xb::currentArea();
    for (int a : opened_) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    xb::dbSelectArea(caller);
}

namespace {

// The claim kind of a bill taken for a change or a removal on a LAN.
constexpr std::string_view kBillClaim = "B";

// Takes a sales ('s') or purchase ('x') bill out of the books as bill entry deletes it, under this
// node's claim on the bill.
std::string removeBill(char kind, const std::string& key) {
    const char* const cannot = "Entry cannot be removed";
    const bool purchase = kind == 'x';
    BillSetOpen set(purchase);
    if (!set.ok() || !areas::select(purchase ? "pbtemp" : "btemp")) return cannot;
    xb::dbSetOrder(0);
    uint32_t head = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") == key) {
            head = xb::recNo();
            break;
        }
    if (head == 0) return cannot;
    if (isSaveMark(xb::alltrim(ftext("LN_OPN"))))
        return "Bill was left half saved; the next start of the program mends it";
    if (const std::string why = voucherRefusal('D', xb::rtrim(ftext("BDE")), ftext("O_FLG")); !why.empty()) return why;
    if (const std::string holder = CHKOPEN(kBillClaim, key, true); !holder.empty()) {
        const long n = NUMRIGHT(holder);
        return "Bill is being modified/viewed at another node no. : " + (n != 0 ? std::to_string(n) : holder);
    }
    rs::SBBN.set(xb::Value::str(key));
    rs::FONCE.set(xb::Value::num(head));
    rs::FBBN.set(xb::Value::array({xb::Value::str(key)}));
    rs::ITEMR.set(xb::Value::array());
    if (purchase)
        PNRBILL(true);
    else
        ERBILL(true);
    removeClaim(kBillClaim, key);
    return {};
}

}  // namespace

std::string removeEntry(const Line& line) {
    const char* const cannot = "Entry cannot be removed";
    if (line.link.size() >= 3 && (line.link.compare(0, 2, "Ds") == 0 || line.link.compare(0, 2, "Dx") == 0))
        return removeBill(line.link[1], xb::padr(line.link.substr(2), 7));
    if (line.link.size() < 3 || line.link.compare(0, 2, "Dt") != 0) return cannot;
    const std::string key = xb::padr("T" + line.link.substr(2), 8);
    areas::Keep keep;
    for (const char* a : {"TRANS", "MASTER", "BPAID", "CASH1", "CASH2"}) keep.keepAlias(a);
    BooksOpen books;
    if (!areas::select("TRANS")) return cannot;
    const int ord = GETORDER("TVR+ENT", true);
    if (ord == 0) return cannot;
    xb::dbSetOrder(ord);
    if (!xb::dbSeek(xb::Value::str(key), 1) || ftext("TVR") != key) return cannot;
    if (const std::string why = voucherRefusal('D', xb::rtrim(ftext("TDE")), ftext("O_FLG")); !why.empty()) return why;
    cancelVoucher(key);
    return {};
}

std::string ledgerRunTo(std::string_view account) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return {};
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(code5(account)), 0) ? xb::alltrim(ftext("LEDGERDT")) : std::string();
}

void setLedgerRunTo(std::string_view account, std::string_view date) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(code5(account)), 0)) return;
    RECLOCK();
    xb::fieldPut("LEDGERDT", xb::Value::str(std::string(xb::alltrim(date))));
    xb::dbCommit();
    UN_LOCK();
}

bool setClearance(const Line& line, std::string_view date) {
    if (line.link.size() < 3 || line.link.compare(0, 2, "Dt") != 0) return false;
    const std::string key = xb::padr("T" + line.link.substr(2), 8);
    const std::string acct = code5(line.account), when = xb::alltrim(date);
    areas::Keep keep;
    areas::OpenIfNeeded t("TRANS", "tvr");
    if (!keep.select("TRANS")) return false;
    std::vector<uint32_t> rows;
    scan(
        "TVR+ENT", key, [&] { return ftext("TVR") == key; },
        [&] {
            if (acct == "ACASH" || ftext("TCE") == acct) rows.push_back(xb::recNo());
        });
    for (uint32_t r : rows) {
        xb::dbGoTo(r);
        RECLOCK();
        xb::fieldPut("TDE1", xb::Value::str(when));
        xb::dbCommit();
        UN_LOCK();
    }
    return !rows.empty();
}

std::vector<SideRow> twoSided(const Ledger& l) {
    std::vector<SideRow> rows;
    size_t crRow = 0, drRow = 0;
    auto put = [&](bool credit, const std::string& text, double amt, const std::string& link) {
        size_t& r = credit ? crRow : drRow;
        if (rows.size() <= r) rows.resize(r + 1);
        SideRow& row = rows[r++];
        if (credit) {
            row.crText = text, row.cr = amt, row.crLink = link, row.crAmount = true;
        } else {
            row.drText = text, row.dr = amt, row.drLink = link, row.drAmount = true;
        }
    };
    const bool openCredit = l.opening > 0 || (l.opening == 0 && l.closing == 0);
    double crs = 0, drs = 0;
    put(openCredit, "BALANCE B/F", std::fabs(l.opening), "O");
    for (size_t i = 1; i + 1 < l.lines.size(); ++i) {
        const Line& ln = l.lines[i];
        if (ln.credit > 0) {
            crs += ln.credit;
            put(true, ln.text, ln.credit, ln.link);
        } else {
            drs += ln.debit;
            put(false, ln.text, ln.debit, ln.link);
        }
    }
    size_t end = std::max(crRow, drRow) + 2;
    crRow = drRow = end;
    put(true, "^ Credit totals without opng.^", r2(crs), "");
    put(false, "^ Debit totals without opng.^", r2(drs), "");
    const bool closeCredit = l.closing > 0 || (l.closing == 0 && l.opening > 0);
    put(closeCredit, "BALANCE C/F", std::fabs(l.closing), "F");
    return rows;
}

namespace {

// The rows of kind "0" + account in the selected totals table from prefix on while keep says so.
template <class Keep>
void totalsRows(const std::string& key, const std::string& from, Keep keepGoing, Summary& s) {
    double bal = s.opening;
    xb::dbSetOrder(1);
    for (xb::dbSeek(xb::Value::str(key + from), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        const std::string d = xb::rtrim(ftext("DTE"));
        if (!keepGoing(d)) break;
        double cr = 0, dr = 0;
        const double net = totalsRowNet(&cr, &dr);
        if (cr == 0 && dr == 0) continue;
        bal = r2(bal + net);
        s.debits = r2(s.debits + dr);
        s.credits = r2(s.credits + cr);
        s.rows.push_back({d.size() == 6 ? monthLabel(d) : shownDate(d), d, dr, cr, bal});
    }
    s.closing = bal;
}

}  // namespace

Summary months(std::string_view account) {
    Summary s;
    const std::string acct = code5(account);
    const std::string d1 = dateText(rs::DATE1), d2 = dateText(rs::DATE2);
    s.opening = opening({acct}, d1.empty() ? std::string("00000101") : d1.substr(0, 6) + "01");
    areas::Keep keep;
    areas::OpenIfNeeded c2("CASH2", "cde2");
    if (!keep.select("CASH2")) return s;
    const std::string lastMonth = d2.size() >= 6 ? d2.substr(0, 6) : std::string("999999");
    totalsRows(
        "0" + acct, d1.substr(0, std::min<size_t>(6, d1.size())), [&](const std::string& d) { return d <= lastMonth; },
        s);
    return s;
}

Summary days(std::string_view account, std::string_view month) {
    Summary s;
    const std::string acct = code5(account), m = xb::alltrim(month);
    s.opening = opening({acct}, m + "01");
    areas::Keep keep;
    areas::OpenIfNeeded c1("CASH1", "cde1");
    if (!keep.select("CASH1")) return s;
    totalsRows(
        "0" + acct, m, [&](const std::string& d) { return d.substr(0, 6) == m; }, s);
    return s;
}

}  // namespace kx::ledger

namespace kx {

namespace {

// RFLAG with no arguments sets the run state's REFLAG from DENTRY; with arguments (kinds, flag by
// reference) it gives the flag of the kinds.
xb::Value rflagProc(xb::Args& a) {
    if (a.count() >= 2) {
        a[1] = xb::Value::str(ledger::rflag(a.text(0)));
        return a[1];
    }
    const std::string f = ledger::rflag(rs::DENTRY.text());
    xb::Var("REFLAG").setPublic(xb::Value::str(f));
    return xb::Value::str(f);
}

const xb::ProcDef kLedgerProcDefs[] = {
    {"RFLAG", rflagProc},
};

}  // namespace

const xb::ProcTable kLedgerProcs = kLedgerProcDefs;

}  // namespace kx
