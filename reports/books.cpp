// The account books day by day.
#include "reports/books.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "select/ledger.h"

namespace kx::books {

using xb::Value;

namespace {

std::string code5(std::string_view c) { return xb::padr(xb::alltrim(c), 5); }
double r2(double v) { return areas::round(v, 2); }
// The absolute value with 2 decimals, trimmed. The sign is dropped, so the side must be shown by
// the text around it.
std::string amountText(double v) { return xb::alltrim(xb::strNum(std::fabs(v), 13, 2)); }
// "20240229" gives "20240301".
std::string nextDay(const std::string& ymd) { return xb::dateToDtos(xb::dateFromDtos(ymd) + 1); }
using reg::slashed;

// The pseudo-accounts the books sum into.
struct Pseudo {
    const char* code;
    const char* text;
};
constexpr Pseudo kPseudo[] = {{"CCCCC", "SUNDRY CUSTOMERS"},
                              {"EEEEE", "SUNDRY SUPPLIERS"},
                              {"QQQQQ", "SUNDRY CASH TRANSANCTIONS"},
                              {"RRRRR", "SUNDRY CASH TRANSANCTIONS"},
                              {"MMMMM", "SUNDRY VOUCHERS"}};

// nullptr for any code not in kPseudo, which sends accountText on to the master's name.
const char* pseudoText(const std::string& code) {
    for (const Pseudo& p : kPseudo)
        if (code == p.code) return p.text;
    return nullptr;
}

// Selects alias and the order whose key is keyExpr; false when the table is not open or has no
// such order.
bool selectOrder(areas::Keep& keep, const char* alias, const char* keyExpr) {
    if (!keep.select(alias)) return false;
    // An order number of 0 means the table has no order on keyExpr.
    const int ord = GETORDER(keyExpr, true);
    if (ord == 0) return false;
    xb::dbSetOrder(ord);
    return true;
}

// The entry types the books show ("" all of them).
std::string shownEntryTypes() { return xb::alltrim(rs::DENTRY.text()); }

// Whether the entry-type filter kinds lets the current row of the walk f through.
bool entryTypeShown(const std::string& kinds, WalkFields& f) {
    // An empty filter shows every row. A row whose trimmed EFLAG is empty is also shown, since
    // std::string::find of an empty string matches at position 0.
    return kinds.empty() || kinds.find(f.trim("EFLAG")) != std::string::npos;
}

// Breaks a text into rows of at most width characters, at a blank where one is near.
std::vector<std::string> broken(const std::string& text, size_t width) {
    // The text is trimmed, then cut. A cut falls at the last blank at or before width, unless
    // there is none or it falls below half the width, in which case the text is cut hard at width.
    // With width 35 and the only early blank at 10, 10 < 17, so the first row takes 35 characters.
    std::vector<std::string> out;
    std::string rest = xb::alltrim(text);
    while (!rest.empty()) {
        if (rest.size() <= width) {
            out.push_back(rest);
            break;
        }
        size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut < width / 2) cut = width;
        out.push_back(xb::rtrim(rest.substr(0, cut)));
        rest = xb::alltrim(rest.substr(cut));
    }
    return out;
}

// The bill numbers joined by "," behind a label, in rows of about 40 characters.
std::vector<std::string> billRows(const std::string& label, const std::vector<std::string>& numbers) {
    // The first number always joins the label's line. A later number that would push the line past
    // 40 characters ends the line with "," and starts the next under the label, indented by the
    // label's width.
    std::vector<std::string> rows;
    std::string line = label;
    bool first = true;
    for (const std::string& n : numbers) {
        const std::string piece = (first ? std::string() : std::string(",")) + n;
        if (!first && line.size() + piece.size() > 40) {
            rows.push_back(line + ",");
            line = std::string(label.size(), ' ') + n;
        } else {
            line += piece;
        }
        first = false;
    }
    rows.push_back(line);
    return rows;
}

}  // namespace

struct Books::Entry {
    std::string account;  // account or pseudo-account code
    char side = 'C';      // 'C' credit, 'D' debit
    std::string ref;      // the voucher's key, or the summing letter of a bill entry
    double amount = 0;    // credit-positive
    double bank = 0;      // the part from bank vouchers
    std::vector<std::string> notes;
    std::vector<std::string> bills;  // numbers behind a summed bill entry
    bool sales = true;               // "Bill No.: " rather than "Inv No. : "
    std::string customer;            // the bill's customer name (a party entry of a bill)
    std::string name;                // the sort name
};

// A line of a bill as the books read it.
struct Books::BillLine {
    std::string head, taxHead, taxHead1, item, ptype;
    double amount, tax, tax1, qty, rate;
};

// The lines of every bill of a table, in the order of the lines' key BBN+ENT (then of their
// records) as a walk of that order meets them, each bill's lines side by side.
struct Books::LinesOfBills {
    bool ok = false;  // read in one pass; else the lines are walked bill by bill
    size_t keyLen = 0;
    std::vector<uint64_t> keys;  // the bill key of each line, its bytes from the highest
    std::vector<BillLine> lines;
};

// Only the options are stored. prepare must be called before the first call to next.
Books::Books(const Options& o) : o_(o) {}

Books::~Books() = default;

namespace {

// The bytes of a key of at most 8, the first the highest: keys of one length order as their texts.
uint64_t packed(std::string_view bytes) {
    // The key is padded with zero bytes on the right: "AB" packs as 0x4142 followed by six zero
    // bytes. Keys of different lengths can pack alike, which is why linesOfBill requires the width
    // of BBN.
    uint64_t k = 0;
    for (size_t i = 0; i < 8; ++i) k = k << 8 | (i < bytes.size() ? uint8_t(bytes[i]) : 0);
    return k;
}

}  // namespace

// One pass over the records of the lines' table (selected), in the order they are stored; nothing
// read (ok stays false) when a field the books read is of a type whose stored bytes are not what
// the field reads as, or the keys are longer than this reading orders: the walk of the key's order
// reads the lines then.
void Books::readLines(LinesOfBills& into) {
    // A field the table lacks reads with len 0 and passes the type checks below.
    const char* const texts[] = {"BBN", "ENT", "BGC", "BTC", "BTC1", "BIC", "PTYPE"};
    const char* const numbers[] = {"BAT", "BAX", "BAX1", "BQY", "FREE", "FREE1", "BPE"};
    xb::FieldSlice t[std::size(texts)], n[std::size(numbers)];
    for (size_t i = 0; i < std::size(texts); ++i) {
        t[i] = xb::fieldSlice(texts[i]);
        if (t[i].len && t[i].type != 'C') return;
    }
    for (size_t i = 0; i < std::size(numbers); ++i) {
        n[i] = xb::fieldSlice(numbers[i]);
        if (n[i].len && n[i].type != 'N') return;
    }
    // Only keys and entry numbers of up to 8 bytes pack without loss, so only those keep their
    // order as texts.
    if (t[0].len > 8 || t[1].len > 8) return;
    auto text = [](const xb::FieldSlice& f, std::string_view r) { return std::string(f.in(r)); };
    struct At {
        uint64_t key, entry;
    };
    std::vector<At> at;
    std::vector<BillLine> lines;
    xb::scanRecords([&](uint32_t, std::string_view r) {
        at.push_back({packed(t[0].in(r)), packed(t[1].in(r))});
        // The quantity adds BQY, FREE and FREE1, as the walk by key does below.
        lines.push_back({text(t[2], r), text(t[3], r), text(t[4], r), text(t[5], r), text(t[6], r), n[0].num(r),
                         n[1].num(r), n[2].num(r), n[3].num(r) + n[4].num(r) + n[5].num(r), n[6].num(r)});
        return true;
    });
    // Orders by bill key, then by entry number within the bill.
    auto before = [&](size_t a, size_t b) {
        return at[a].key != at[b].key ? at[a].key < at[b].key : at[a].entry < at[b].entry;
    };
    std::vector<size_t> order(at.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Lines stored in key order, as lines saved bill after bill are, need no sort; the records'
    // order is kept among lines of one key.
    if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
    // keyLen is recorded so that linesOfBill can refuse keys of another width.
    into.keyLen = t[0].len;
    into.keys.reserve(order.size());
    into.lines.reserve(order.size());
    for (size_t i : order) {
        into.keys.push_back(at[i].key);
        into.lines.push_back(std::move(lines[i]));
    }
    into.ok = true;
}

// Empty for a key whose length is not that of BBN. Otherwise the two binary searches over the
// sorted keys bound the bill's adjacent lines. The span points into all.lines and is valid only
// while all lives.
std::span<const Books::BillLine> Books::linesOfBill(const LinesOfBills& all, const std::string& key) {
    if (key.size() != all.keyLen) return {};
    const uint64_t k = packed(key);
    const auto first = std::lower_bound(all.keys.begin(), all.keys.end(), k);
    const auto last = std::upper_bound(first, all.keys.end(), k);
    return {all.lines.data() + (first - all.keys.begin()), size_t(last - first)};
}

std::string Books::title() const {
    switch (o_.book) {
    case Book::Cash:
        return "Cash book";
    case Book::Journal:
        return "Journal";
    case Book::Day:
        return "Day book";
    case Book::Bank:
        return "Bank book";
    case Book::Mandi:
        return "Mandi register";
    }
    return {};
}

std::string Books::seriesLabel(const std::string& series) const {
    // The printed form of the series, read once a run: the number "0" taken off a bill number.
    const auto known = series_.find(series);
    if (known != series_.end()) return known->second;
    // GETBILLNO for number 0 ends in "0". Dropping that last character leaves the series' printed
    // prefix, which is cached in series_ for later bills.
    const std::string zero = GETBILLNO(series, Value::num(0));
    return series_[series] = zero.substr(0, zero.size() - 1);
}

bool Books::isBank(const std::string& code) const {
    // A linear scan over the bank heads found by prepare.
    return std::any_of(banks_.begin(), banks_.end(), [&](const auto& b) { return b.first == code; });
}

// Pseudo codes are answered from kPseudo. Other codes are read from the master once and kept in
// names_.
std::string Books::accountText(const std::string& code) const {
    if (const char* p = pseudoText(code)) return p;
    const auto known = names_.find(code);
    if (known != names_.end()) return known->second;
    return names_[code] = readAccountText(code);
}

// Falls back to the code itself when MASTER cannot be selected or the code is not found. The city
// is appended as ", city" unless the code starts with one of 0, T, G, E or 2.
std::string Books::readAccountText(const std::string& code) const {
    areas::Keep keep;
    if (!keep.select("MASTER")) return code;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(code5(code)), 0)) return code;
    std::string text = xb::rtrim(ftext("MNE"));
    const std::string city = xb::alltrim(ftext("CA2"));
    if (!city.empty() && std::string("0TGE2").find(code.empty() ? ' ' : code[0]) == std::string::npos)
        text += ", " + city;
    return text;
}

// Returns an empty string when ready, or the message to show when the books cannot be made.
std::string Books::prepare() {
    areas::OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    // Bank heads are needed when banks count as cash (CN10 starting "Y"), when bank balances are
    // asked for, for a journal without bank entries, and for the bank book.
    const bool needBanks = xb::left(xb::alltrim(rs::CN10.text()), 1) == "Y" || o_.banks != BankBalances::None ||
                           (o_.book == Book::Journal && !o_.bankEntries) || o_.book == Book::Bank;
    const std::string classes = xb::alltrim(rs::M_BS.text());
    {
        areas::Keep keep;
        if (keep.select("MASTER")) {
            xb::dbSetOrder(1);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string code = ftext("MCE");
                if (code.empty() || xb::alltrim(code).empty()) continue;
                // A bank head is one whose first character is among the M_BS classes and whose GP1
                // is "1". With M_BS blank, no head is a bank.
                if (!classes.empty() && classes.find(code[0]) != std::string::npos && ftext("GP1") == "1") {
                    std::string name = xb::alltrim(ftext("BREIF"));
                    if (name.empty()) name = xb::rtrim(xb::left(ftext("MNE"), 10));
                    banks_.emplace_back(code, name);
                }
                // A goods head with its stock head (characters 12-16 of CA2) after it.
                if (o_.book == Book::Mandi && code[0] == 'G')
                    commissionHeads_.push_back(code + xb::substr(ftext("CA2"), 12, 5, true));
            }
        }
    }
    // Without a bank head, the books that need one are refused.
    if (needBanks && banks_.empty())
        return "No account head has been defined as a BANK,Please modify in ACCOUNTS option";
    if (o_.book == Book::Mandi) {
        // The goods heads whose stock head is marked.
        std::vector<std::string> heads;
        // Each entry is a goods code followed by 5 characters of stock head. Only goods heads
        // whose stock head is not blank and is marked with GP1 "1" in the master remain, cut back
        // to their 5-character code.
        for (const std::string& g : commissionHeads_) {
            const std::string stockHead = g.substr(5);
            if (!xb::alltrim(stockHead).empty() && seekText("MASTER", code5(stockHead), "GP1") == "1")
                heads.push_back(g.substr(0, 5));
        }
        commissionHeads_ = heads;
    }
    // The opening cash, the day totals before the start taken day by day.
    cash_ = seekNumber("MASTER", "ACASH", "MOB");
    {
        areas::Keep keep;
        if (keep.select("CASH1")) {
            xb::dbSetOrder(1);
            const std::string key = "0ACASH";
            for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
                const std::string d = xb::rtrim(ftext("DTE"));
                if (d >= o_.from) break;
                // cash_ is credit-positive, so cash in hand is negative. A positive running value
                // means more cash went out than was held, and the books are refused at the first
                // such day.
                cash_ = r2(cash_ + totalsRowNet());
                if (cash_ > 0) return "Cash outflow exceeds cash balance before " + slashed(o_.from);
            }
        }
    }
    // The journal and the mandi register start from no cash. Their cash rows only show what the
    // day's entries leave over.
    if (o_.book == Book::Journal || o_.book == Book::Mandi) cash_ = 0;
    // Each bank's balance as on the first day opens that day's bank rows.
    for (const auto& [code, name] : banks_) bankOpen_[code] = r2(ledger::opening({code}, o_.from));
    at_ = o_.from;
    return {};
}

bool Books::holiday(const std::string& date) const {
    // CCH3 holds the week-day number of the holiday. 0, a negative value or a non-number means no
    // day is a holiday.
    const int h = int(std::lround(xb::valText(xb::alltrim(rs::CCH3.text())).n()));
    return h > 0 && xb::dateDow(xb::dateFromDtos(date)) == h;
}

void Books::vouchers(const std::string& date, std::vector<Entry>& out, int& found) {
    struct Line {
        std::string tvr, ent, account, kind, series;
        double amount = 0, vno = 0;
    };
    // Lines are grouped by voucher (TVR), in the order each voucher is first met on the date.
    std::vector<std::vector<Line>> list;
    {
        areas::Keep keep;
        if (!selectOrder(keep, "TRANS", "TDE")) return;
        std::map<std::string, size_t> at;
        const std::string kinds = shownEntryTypes();
        WalkFields f;
        for (xb::dbSeek(Value::str(date), 1); !xb::eof() && f.rtrim("TDE") == date; xb::dbSkip()) {
            std::string tvr = f.text("TVR");
            // Vouchers whose TVR starts with "*" are skipped, as are entry types the filter hides.
            if (xb::left(tvr, 1) == "*" || !entryTypeShown(kinds, f)) continue;
            auto [it, fresh] = at.emplace(tvr, list.size());
            if (fresh) list.emplace_back();
            list[it->second].push_back({std::move(tvr), f.text("ENT"), f.text("TCE"), f.trim("TTE1"), f.trim("VTYPE"),
                                        f.num("TAT"), f.num("VNO")});
        }
    }
    const bool bankIsCash = xb::left(xb::alltrim(rs::CN10.text()), 1) == "Y";
    std::map<std::string, size_t> summed;  // series + side + account of the summed voucher rows
    for (const std::vector<Line>& v : list) {
        double sum = 0;
        bool bank = false, commission = false;
        for (const Line& l : v) {
            sum += l.amount;
            bank = bank || isBank(l.account);
            commission = commission || std::find(commissionHeads_.begin(), commissionHeads_.end(), l.account) !=
                                           commissionHeads_.end();
        }
        // A voucher whose lines do not net to zero is taken as a cash voucher, its difference
        // being the cash side.
        const bool unbalanced = r2(sum) != 0;
        bool take = false;
        switch (o_.book) {
        case Book::Cash:
            // The cash book takes cash vouchers, and also bank vouchers when banks count as cash.
            take = unbalanced || (bank && bankIsCash);
            break;
        case Book::Bank:
            take = bank;
            break;
        case Book::Journal:
            // The journal takes balanced vouchers, leaving out bank vouchers when banks count as
            // cash or when bank entries are not asked for.
            take = !unbalanced && !(bank && (bankIsCash || !o_.bankEntries));
            break;
        case Book::Day:
            take = true;
            break;
        case Book::Mandi:
            take = commission;
            break;
        }
        if (!take) continue;
        // found counts the vouchers taken, for the holiday check and the day's entry count.
        ++found;
        for (const Line& l : v) {
            Entry e;
            e.account = l.account;
            e.side = l.amount < 0 ? 'D' : 'C';
            e.ref = l.tvr;
            e.amount = l.amount;
            // Lines of kind "2" carry their amount as the bank part.
            if (l.kind == "2") e.bank = l.amount;
            if (o_.voucherSummary && !l.series.empty() && l.series >= "A") {
                // Alphabetic series are summed a series at a time: the credits into one row, the
                // debits an account each.
                const bool credit = l.amount > 0;
                // Credits of a series share one key, while debits get one key per account. For
                // example, in series "B" the credits to X and to Y sum into a single MMMMM row,
                // while the debits to X and to Y stay two rows.
                const std::string key = l.series + (credit ? "C" : "D" + l.account);
                auto [it, fresh] = summed.emplace(key, out.size());
                if (fresh) {
                    Entry s;
                    s.account = credit ? "MMMMM" : l.account;
                    s.side = credit ? 'C' : 'D';
                    // "u" and "v" are the reference letters these rows sort by.
                    s.ref = credit ? "u" : "v";
                    s.sales = true;
                    // bills holds the series only until the texts are made below.
                    s.bills = {l.series};
                    out.push_back(s);
                }
                Entry& s = out[it->second];
                s.amount = r2(s.amount + l.amount);
                s.bank = r2(s.bank + e.bank);
                continue;
            }
            std::string prefix;
            if (o_.voucherNo) prefix += "(" + l.series + "-" + xb::alltrim(xb::strNum(l.vno, 7, 0)) + ")";
            // Kind "1" reads "(Crec)" only when the voucher is unbalanced with a positive sum, and
            // "(Cpmt)" otherwise. Kind "2" reads "(Bank)". Other kinds read "(Crec)" or "(Cpmt)"
            // by the sign of the sum when unbalanced, and "(Jrnl)" when balanced.
            if (o_.voucherType)
                prefix += l.kind == "1"   ? (unbalanced && sum > 0 ? "(Crec)" : "(Cpmt)")
                          : l.kind == "2" ? "(Bank)"
                          : unbalanced    ? (sum > 0 ? "(Crec)" : "(Cpmt)")
                                          : "(Jrnl)";
            const std::string text = prefix + xb::alltrim(readNarration(l.tvr, l.ent));
            e.notes = broken(text, 35);
            out.push_back(e);
        }
    }
    // The summed rows' texts.
    for (auto& [key, at] : summed) {
        Entry& s = out[at];
        const std::string series = s.bills.empty() ? std::string() : s.bills.front();
        s.bills.clear();
        s.notes = {"  " + amountText(s.amount) +
                   (s.side == 'C' ? " Amt.Recd. as per sheet:-" : " Amt.Adj. as per sheet:-") + "(" + series + ")"};
    }
}

void Books::bills(const std::string& date, bool purchase, std::vector<Entry>& out, int& found) {
    const char* headAlias = purchase ? "PBTEMP" : "BTEMP";
    const char* lineAlias = purchase ? "PBILLS" : "BILLS";
    // letter prefixes the key of a bill's references and its NARA1 rows: "x" for purchases, CCH1
    // for sales.
    const std::string letter = purchase ? std::string("x") : xb::alltrim(xb::Var("CCH1").text());
    struct Bill {
        std::string key, party, number, date, customer;
        double total = 0;
        bool cash = false;
    };
    std::vector<Bill> list;
    {
        areas::Keep keep;
        if (!selectOrder(keep, headAlias, "BDE")) return;
        const std::string kinds = shownEntryTypes();
        WalkFields f;
        for (xb::dbSeek(Value::str(date), 1); !xb::eof() && f.rtrim("BDE") == date; xb::dbSkip()) {
            std::string key = f.text("BBN");
            // Bills whose key starts with "*" are skipped, as are bills with BCE1 or ACTS set to
            // "1" and entry types the filter hides.
            if (xb::left(key, 1) == "*" || f.text("BCE1") == "1" || f.text("ACTS") == "1" || !entryTypeShown(kinds, f))
                continue;
            Bill b;
            b.key = std::move(key);
            b.party = f.text("BSC");
            b.total = f.num("BTOT");
            b.cash = f.text("BCE") == "1";
            b.customer = f.trim("CNAME");
            b.date = date;
            // A purchase shows the supplier's number BNK1, or BNK when BNK1 is blank. A sale shows
            // the series prefix followed by BNK.
            if (purchase) {
                b.number = f.trim("BNK1");
                if (b.number.empty()) b.number = xb::alltrim(xb::strNum(f.num("BNK"), 10, 0));
            } else {
                b.number = seriesLabel(f.trim("BTI")) + xb::alltrim(xb::strNum(f.num("BNK"), 10, 0));
            }
            list.push_back(b);
        }
    }
    std::map<std::string, size_t> sums;  // head + side + letter
    // Amounts that round to zero are dropped. Amounts of one 5-character head, side and letter sum
    // into one entry. For example, two credit lines of bill "12" on head S0001 make one entry
    // listing "12" once.
    auto add = [&](const std::string& head, double amount, char letterKey, const std::string& number) {
        if (r2(amount) == 0) return;
        const char side = amount < 0 ? 'D' : 'C';
        const std::string key = code5(head) + side + letterKey;
        auto [it, fresh] = sums.emplace(key, out.size());
        if (fresh) {
            Entry e;
            e.account = code5(head);
            e.side = side;
            e.ref = std::string(1, letterKey);
            e.sales = !purchase;
            out.push_back(e);
        }
        Entry& e = out[it->second];
        e.amount = r2(e.amount + amount);
        // A bill's lines come together: a number is new unless it is the last one listed.
        if (e.bills.empty() || e.bills.back() != number) e.bills.push_back(number);
    };
    // Heads of purchase bills are debited and heads of sales bills credited, by this sign.
    const double sign = purchase ? -1 : 1;
    double credit = 0, roundOff = 0;
    using Line = BillLine;
    // The lines of every bill read in one pass, or those of the day's bills walked in key order
    // (bills saved one after another need no seek).
    const LinesOfBills* all = nullptr;
    std::map<std::string, std::vector<Line>> linesOf;
    {
        areas::Keep keep;
        // Without an order on BBN+ENT, or in the bank book, no lines are read, and the bank book
        // stops before any bill further down.
        const int order = keep.select(lineAlias) ? GETORDER("BBN+ENT", true) : 0;
        // The lines are read once per run for each table: slot 0 for sales, slot 1 for purchases.
        // Later days reuse them.
        std::unique_ptr<LinesOfBills>& read = lines_[purchase ? 1 : 0];
        if (order > 0 && o_.book != Book::Bank && !read) {
            read = std::make_unique<LinesOfBills>();
            readLines(*read);
        }
        if (order > 0 && o_.book != Book::Bank && read->ok) {
            all = read.get();
        } else if (order > 0 && o_.book != Book::Bank) {
            xb::dbSetOrder(order);
            // Inserting the day's keys first lets the walk meet them in key order. A seek is made
            // only when the record is not already on the next key.
            for (const Bill& b : list) linesOf[b.key];
            bool positioned = false;
            WalkFields f;
            for (auto& [key, lines] : linesOf) {
                if (!positioned || xb::eof() || f.text("BBN") != key) xb::dbSeek(Value::str(key), 1);
                positioned = true;
                for (; !xb::eof() && f.text("BBN") == key; xb::dbSkip())
                    lines.push_back({f.text("BGC"), f.text("BTC"), f.text("BTC1"), f.text("BIC"), f.text("PTYPE"),
                                     f.num("BAT"), f.num("BAX"), f.num("BAX1"),
                                     f.num("BQY") + f.num("FREE") + f.num("FREE1"), f.num("BPE")});
            }
        }
    }
    WalkFields charges;  // the bills' bottom rows in NARA1
    for (const Bill& b : list) {
        if (o_.book == Book::Bank) break;
        // The cash book shows only cash bills, and the journal only credit bills.
        if ((o_.book == Book::Cash && !b.cash) || (o_.book == Book::Journal && b.cash)) continue;
        const std::span<const Line> lines = all ? linesOfBill(*all, b.key) : std::span<const Line>(linesOf[b.key]);
        // The mandi register skips bills with no line on a commission head.
        if (o_.book == Book::Mandi && std::none_of(lines.begin(), lines.end(), [&](const Line& x) {
                return std::find(commissionHeads_.begin(), commissionHeads_.end(), code5(x.head)) !=
                       commissionHeads_.end();
            }))
            continue;
        ++found;
        double parts = 0;
        for (const Line& x : lines) {
            // A sales line with PTYPE "1" is a purchase within the sale. It is debited under 'm'
            // and is taken off the bill's parts.
            const bool purchaseLine = !purchase && x.ptype == "1";
            const double amount = purchaseLine ? -x.amount : sign * x.amount;
            add(x.head, amount, amount < 0 ? 'm' : 'n', b.number);
            add(x.taxHead, sign * x.tax, purchase ? 'm' : 'n', b.number);
            add(x.taxHead1, sign * x.tax1, purchase ? 'm' : 'n', b.number);
            parts += (purchaseLine ? -x.amount : x.amount) + x.tax + x.tax1;
        }
        {
            areas::Keep keep;
            if (keep.select("NARA1")) {
                xb::dbSetOrder(1);
                // The key is letter + trimmed bill key, padded to 8 characters, then "2" for
                // purchases or "3" for sales. It is compared with the first 9 characters of
                // BBN+BDC.
                const std::string key = xb::padr(letter + xb::rtrim(b.key), 8) + (purchase ? "2" : "3");
                for (xb::dbSeek(Value::str(key), 1);
                     !xb::eof() && xb::left(charges.text("BBN") + charges.text("BDC"), 9) == key; xb::dbSkip()) {
                    const char boa = xb::substr(charges.text("BOA"), 11, 1, true)[0];
                    if (purchase ? (boa != '2' && boa != '4') : boa != '0') continue;
                    // With CHARGX "1", the charge counts as 0 and posts nothing.
                    const double net = charges.text("CHARGX") == "1" ? 0 : charges.num("BNET");
                    const std::string head = xb::left(charges.text("BGC"), 5);
                    parts += net;
                    // Charges on ACASH go to the sundry cash pseudo-accounts instead.
                    if (code5(head) == "ACASH")
                        add(purchase ? "RRRRR" : "QQQQQ", sign * net, purchase ? 'r' : 'q', b.number);
                    else
                        add(head, sign * net, purchase ? 'l' : 'k', b.number);
                }
            }
        }
        // Whatever the bill's total has beyond its lines, taxes and charges is round-off. For
        // example, a sale of 1000 from parts of 999.60 credits 0.40.
        roundOff = r2(roundOff + sign * (b.total - parts));
        // credit holds the credit bills not shown party by party. A party entry takes its bill
        // back out below, so CCCCC or EEEEE carries only the rest.
        if (!b.cash) credit = r2(credit + b.total);
        const bool partywise = purchase ? o_.partyCreditPurchases : o_.partyCreditSales;
        // Party entries are made for credit bills when the party option is on, and for every bill
        // in the mandi register.
        if ((!b.cash && partywise) || o_.book == Book::Mandi) {
            Entry e;
            e.account = b.party;
            e.side = purchase ? 'C' : 'D';
            e.ref = letter + b.key;
            e.amount = -sign * b.total;
            e.sales = !purchase;
            e.notes = {
                amountText(b.total) + " " +
                (purchase ? "By Inv.No.   " + b.number + " Dtd." + slashed(b.date) : "To Bill No.   " + b.number)};
            if (o_.book == Book::Mandi)
                for (const Line& x : lines)
                    e.notes.push_back(amountText(x.amount) + ":" + xb::rtrim(seekText("PRODUCT", x.item, "IIN")) +
                                      " Qty:" + xb::alltrim(xb::strNum(x.qty, 12, 3)) +
                                      " Rate:" + xb::alltrim(xb::strNum(x.rate, 12, 2)));
            out.push_back(e);
            if (!b.cash) credit = r2(credit - b.total);
        }
    }
    // The credit bills not shown party by party are entered as one sundry customers or sundry
    // suppliers entry.
    if (r2(credit) != 0) {
        Entry e;
        e.account = purchase ? "EEEEE" : "CCCCC";
        e.side = purchase ? 'C' : 'D';
        e.ref = purchase ? "x" : letter;
        e.amount = -sign * credit;
        out.push_back(e);
    }
    if (r2(roundOff) != 0) {
        Entry e;
        // The day's round-off is entered on head EZ100.
        e.account = "EZ100";
        e.side = roundOff < 0 ? 'D' : 'C';
        e.ref = "p";
        e.amount = roundOff;
        out.push_back(e);
    }
}

void Books::dayEntries(const std::string& date, std::vector<Entry>& out, int& found) {
    vouchers(date, out, found);
    // Vouchers come first, then sales bills and purchase bills. As entered, the rows keep this
    // order.
    const bool withBills = o_.registers || o_.book == Book::Cash || o_.book == Book::Bank || o_.book == Book::Mandi;
    if (withBills) {
        bills(date, false, out, found);
        bills(date, true, out, found);
    }
}

std::string Books::bankRows(const std::string& date, Day& day) {
    // Always returns an empty string. When no bank rows are shown, the bank balances are not
    // carried on.
    if (o_.banks == BankBalances::None && o_.book != Book::Bank) return {};
    std::map<std::string, double> closing;
    double open = 0, close = 0;
    for (const auto& [code, name] : banks_) {
        // A bank's closing for the day is its opening as on the next day.
        closing[code] = r2(ledger::opening({code}, nextDay(date)));
        open += bankOpen_[code];
        close += closing[code];
    }
    // Positive reads Cr, and zero or negative reads Dr.
    auto drcr = [](double v) { return amountText(v) + (v > 0 ? " Cr" : " Dr"); };
    if (o_.banks == BankBalances::Consolidated || (o_.book == Book::Bank && o_.banks == BankBalances::None)) {
        day.rows.push_back(
            {Row::Kind::Bank, "Day's bals of banks (Op: " + drcr(r2(open)) + ")  (Cl: " + drcr(r2(close)) + ")"});
    } else if (o_.banks == BankBalances::Individual) {
        day.rows.push_back(
            {Row::Kind::Bank, xb::padr("Bank's bals:", 24) + xb::padl("Opening", 16) + xb::padl("Closing", 16)});
        for (const auto& [code, name] : banks_)
            day.rows.push_back({Row::Kind::Bank, xb::padr(name, 24) + xb::padl(drcr(bankOpen_[code]), 16) +
                                                     xb::padl(drcr(closing[code]), 16)});
    }
    // The day's closings become the next day's openings.
    bankOpen_ = closing;
    return {};
}

void Books::rowsOf(const std::string& date, std::vector<Entry>& entries, Day& day) {
    for (Entry& e : entries) {
        e.name = accountText(e.account);
        // In the mandi register a cash party's bill names its customer.
        if (o_.book == Book::Mandi && o_.sequence == Sequence::AsEntered && xb::left(e.name, 1) == "*" &&
            !e.customer.empty())
            e.name = "*Cash(" + e.customer + ")";
    }
    // Outside the as-entered sequence, rows sort by name, then account, then side ('C' before
    // 'D'), then the first letter of the reference. The stable sort keeps the entry order among
    // equals.
    if (o_.sequence != Sequence::AsEntered)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.name != b.name) return a.name < b.name;
            if (a.account != b.account) return a.account < b.account;
            if (a.side != b.side) return a.side < b.side;
            return xb::left(a.ref, 1) < xb::left(b.ref, 1);
        });
    const bool withCash = o_.book != Book::Journal && o_.book != Book::Mandi;
    day.openCash = cash_;
    // cash_ is credit-positive, so the brought-forward row shows cash in hand as a positive
    // amount.
    if (withCash) day.rows.push_back({Row::Kind::Balance, "Cash Balance B/F", -cash_});
    double debits = 0, credits = 0;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        Row row{Row::Kind::Account, entries[i].name};
        // Adjacent entries of one account and side merge into one row. After the sort, these are
        // all of them.
        while (j < entries.size() && entries[j].account == entries[i].account && entries[j].side == entries[i].side) {
            row.amount = r2(row.amount + entries[j].amount);
            row.bank = r2(row.bank + entries[j].bank);
            ++j;
        }
        // A row that nets to zero with no bank part is dropped together with its notes.
        if (r2(row.amount) == 0 && row.bank == 0) {
            i = j;
            continue;
        }
        day.rows.push_back(row);
        (row.amount < 0 ? debits : credits) += std::fabs(row.amount);
        // For example, with cash_ at -5000 (5000 in hand), a credit row of 200 leaves -5200.
        cash_ = r2(cash_ - row.amount);
        for (; i < j; ++i) {
            for (const std::string& n : entries[i].notes) day.rows.push_back({Row::Kind::Text, "  " + n});
            if (!entries[i].bills.empty())
                for (const std::string& r : billRows(entries[i].sales ? "Bill No.: " : "Inv No. : ", entries[i].bills))
                    day.rows.push_back({Row::Kind::Text, "  " + r});
        }
    }
    // An unbalanced journal day shows the difference as a row pointing to the cash book, and takes
    // it out of cash_ so that cash_ returns to what it was before the rows.
    if (o_.book == Book::Journal && r2(debits - credits) != 0) {
        const double diff = r2(debits - credits);
        day.rows.push_back({Row::Kind::Account, "See in Cash Book", diff});
        cash_ = r2(cash_ - diff);
    }
    // The mandi register shows no carried-forward cash row.
    if (o_.book != Book::Mandi) day.rows.push_back({Row::Kind::Balance, "Cash Balance C/F", cash_});
    day.closeCash = cash_;
    bankRows(date, day);
    // The Mahajani form is built from the finished rows, bank rows included.
    if (o_.sequence == Sequence::Mahajani) mahajani(day);
}

void Books::mahajani(Day& day) const {
    // Credits on the left, debits on the right, each column counting its own rows from row 3; narrations
    // follow the entry above them; the opening cash on the side of its sign.
    std::vector<std::pair<std::string, std::pair<bool, double>>> left, right;
    bool lastLeft = true;
    double leftTotal = 0, rightTotal = 0;
    for (const Row& r : day.rows) {
        if (r.kind == Row::Kind::Bank) continue;
        if (r.kind == Row::Kind::Balance && r.text == "Cash Balance C/F") continue;
        if (r.kind == Row::Kind::Text) {
            (lastLeft ? left : right).push_back({r.text, {false, 0}});
            continue;
        }
        // A text row follows the side of the last amount row above it.
        lastLeft = r.amount >= 0;
        (lastLeft ? left : right).push_back({r.text, {true, std::fabs(r.amount)}});
        // Only account rows count toward the totals, so the cash brought forward is left out.
        if (r.kind == Row::Kind::Account) (lastLeft ? leftTotal : rightTotal) += std::fabs(r.amount);
    }
    left.push_back({"^ Credit totals without opng.^", {true, r2(leftTotal)}});
    right.push_back({"^ Debit totals without opng.^", {true, r2(rightTotal)}});
    (day.closeCash >= 0 ? left : right).push_back({"Cash Balance C/F", {true, std::fabs(day.closeCash)}});
    // Each column counts its rows from row 3: the first two rows of the form stay empty.
    day.columns.assign(2, TwoColumns{});
    const size_t n = std::max(left.size(), right.size());
    for (size_t i = 0; i < n; ++i) {
        TwoColumns c;
        if (i < left.size())
            c.left = left[i].first, c.leftHas = left[i].second.first, c.leftAmount = left[i].second.second;
        if (i < right.size())
            c.right = right[i].first, c.rightHas = right[i].second.first, c.rightAmount = right[i].second.second;
        day.columns.push_back(c);
    }
}

// Returns false once the days run past the last date or no day is set. Otherwise day holds the
// next day to print.
bool Books::next(Day& day) {
    // The tables stay open from the first day to the last, the masters too: a day's rows read the
    // accounts' names after its entries.
    if (held_.empty()) {
        const std::pair<const char*, const char*> tables[] = {{"TRANS", "tde1"},  {"NARA", "nara"},  {"MASTER", "mce"},
                                                              {"BTEMP", "bde"},   {"BILLS", "bbn"},  {"NARA1", "nara1"},
                                                              {"PBTEMP", "pbde"}, {"PBILLS", "pbbn"}};
        for (const auto& [alias, index] : tables) held_.push_back(std::make_unique<areas::OpenIfNeeded>(alias, index));
    }
    while (!at_.empty() && at_ <= o_.to) {
        const std::string date = at_;
        // at_ moves on before the day is read, so a holiday that is skipped is not met again.
        at_ = nextDay(at_);
        std::vector<Entry> entries;
        int found = 0;
        dayEntries(date, entries, found);
        // A weekly holiday is stepped over only when nothing is dated on it.
        if (found == 0 && holiday(date)) continue;
        // Clears what the previous day left in day before it is filled again.
        day = Day{};
        day.date = date;
        day.entries = found;
        rowsOf(date, entries, day);
        return true;
    }
    return false;
}

Layouts layoutsOf(const Options& o) {
    // The Mahajani form has its own layouts. Otherwise the extra-columns option chooses the set,
    // and the cash book and the journal use a footer of their own.
    if (o.sequence == Sequence::Mahajani) return {"H4M", "h4m", "D4M", "F4M"};
    const bool cashOrJournal = o.book == Book::Cash || o.book == Book::Journal;
    if (o.extraColumns) return {"H04", "M04", "D04", cashOrJournal ? "F04" : "F4F"};
    return {"h04", "M4M", "d04", cashOrJournal ? "f04" : "f4f"};
}

}  // namespace kx::books
