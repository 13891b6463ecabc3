// The voucher entry screen: a voucher of a date and series is added line by line, or an existing
// one is changed or cancelled; lines of parties are adjusted against their open bills.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "accounts/adjust.h"
#include "accounts/adjust_screen.h"
#include "accounts/books_util.h"
#include "accounts/pend.h"
#include "accounts/settlement_list.h"
#include "accounts/settlement_screen.h"
#include "accounts/stock_print.h"
#include "accounts/ventry.h"
#include "accounts/ventry_fields.h"
#include "accounts/ventry_list.h"
#include "accounts/voucher_summary.h"
#include "accounts/vouchers.h"
#include "billing/spotpay.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using books::put;
using books::selectOrder;
using xb::Value;

constexpr int kFirstLine = 8, kLastLine = 19;

// A firm table opened shared with its indexes when no area holds it; closed again at the end.
class FirmTable {
public:
    FirmTable(const char* alias, std::initializer_list<const char*> indexes) {
        if (xb::areaOf(alias) > 0) return;
        const int caller = xb::currentArea();
        const std::string x = folders::xdi();
        xb::dbSelectArea(0);
        if (xb::dbUseArea(true, x + "\\" + xb::lower(alias), alias, 1)) {
            for (const char* ix : indexes) xb::dbSetIndex(x + "\\" + ix);
            if (indexes.size()) xb::dbSetOrder(1);
            area_ = xb::currentArea();
        }
        xb::dbSelectArea(caller);
    }
    ~FirmTable() {
        if (!area_) return;
        const int caller = xb::currentArea();
        xb::dbSelectArea(area_);
        xb::dbCloseArea();
        xb::dbSelectArea(caller);
    }
    FirmTable(const FirmTable&) = delete;
    FirmTable& operator=(const FirmTable&) = delete;

private:
    int area_ = 0;
};

std::string dateTextVentryScreen(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

bool emptyBuffers() { return emptyVoucherBuffers(); }

struct Account {
    bool found = false;
    std::string name, vref, gp1, costc, gdisc, deductionHead, groupKind;
    bool bank = false;  // a bank account: GP1 "1" in a balance-sheet group (M_BS)
};
Account accountOf(const std::string& code) {
    areas::Keep keep;
    Account a;
    if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(books::key5(code)), 0)) return a;
    a = {true,
         xb::rtrim(ftext("MNE")),
         ftextTrim("VREF"),
         ftextTrim("GP1"),
         ftextTrim("COSTC"),
         ftextTrim("GDISC"),
         ftext("BANK"),
         ""};
    // The kind of the account's group: the code book's row "g" + its first letter.
    if (selectOrder(keep, "SYSFIRM", "VN") && xb::dbSeek(Value::str("g" + code.substr(0, 1)), 0))
        a.groupKind = ftextTrim("CH1").substr(0, 1);
    const std::string sheet = xb::alltrim(rs::M_BS.text());
    a.bank = a.gp1 == "1" && !code.empty() && sheet.find(code[0]) != std::string::npos;
    return a;
}

std::string moneyVentryScreen(double v) { return xb::strNum(std::fabs(v), 12, 2) + (v < 0 ? " Dr" : " Cr"); }

// The voucher's lines: their sum and the next line number.
struct Lines {
    double sum = 0, credit = 0, debit = 0;
    int count = 0, next = 1;
    std::string lastText;
};
Lines readLines() {
    areas::Keep keep;
    Lines l;
    if (!keep.select("TRANS2")) return l;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        const double amt = fnum("TAT");
        l.sum += amt;
        (amt < 0 ? l.debit : l.credit) += std::fabs(amt);
        ++l.count;
        l.next = std::max(l.next, std::atoi(ftext("ENT").c_str()) + 1);
        l.lastText = xb::rtrim(ftext("DES"));
    }
    l.sum = areas::round(l.sum, 2);
    return l;
}

// The voucher's kind as its lines make it: an edited voucher keeps its own; a new one with a line
// on a goods head is sales ("1") when that line's amount is positive, purchase ("2") otherwise,
// else miscellaneous ("0"). goods tells whether any line is on a goods head.
std::string presetKind(bool edit, bool& goods) {
    std::vector<std::pair<std::string, double>> lines;
    std::string kept;
    {
        areas::Keep keep;
        if (!keep.select("TRANS2")) return "0";
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            lines.emplace_back(ftext("TCE"), fnum("TAT"));
            if (kept.empty()) kept = ftextTrim("TTE");
        }
    }
    goods = false;
    std::string kind = "0";
    for (const auto& [account, amount] : lines)
        if (accountOf(account).groupKind == "0") {
            if (!goods) kind = amount > 0 ? "1" : "2";
            goods = true;
        }
    if (edit && !kept.empty() && kept[0] >= '0' && kept[0] <= '2') return kept.substr(0, 1);
    return kind;
}

// The kind picked at the end of a voucher ("Misc.", "Sales", "Purchase"): false to go back to the
// lines (Esc, or a kind its lines do not bear out).
bool pickKind(bool edit, std::string& kind) {
    bool goods = false;
    kind = presetKind(edit, goods);
    SpcCall c;
    c.options = {"Misc.   ", "Sales   ", "Purchase"};
    c.row = 19;
    c.col = 18;
    c.count = 3;
    c.choice = kind;
    const std::string under = xb::saveScreen(19, 0, 19, 17);
    xb::dispOutAt(19, 1, "Voucher type:");
    SPC(c);
    xb::restScreen(19, 0, 19, 17, under);
    if (c.esc) return false;
    kind = c.choice;
    if (kind != "0" && !goods)
        return xb::upper(BWARN(23, "Voucher may be wrong:Please check:Press <A> to accept anyway")) == "A";
    if (kind == "0" && goods) {
        BWARN(23, "Voucher may be wrong:Please check");
        return false;
    }
    return true;
}

void showLines(double cash) {
    areas::Keep keep;
    for (int r = kFirstLine; r <= kLastLine; ++r) xb::dispOutAt(r, 0, std::string(80, ' '));
    if (!keep.select("TRANS2")) return;
    int r = kFirstLine;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof() && r <= kLastLine; xb::dbSkip(1), ++r) xb::dispOutAt(r, 1, HVIEW1("D").text);
    const Lines l = readLines();
    xb::dispOutAt(
        20, 1,
        xb::padr("Credit total:" + xb::strNum(l.credit, 13, 2) + "   Debit total:" + xb::strNum(l.debit, 13, 2), 78));
    xb::dispOutAt(
        21, 1,
        xb::padr("Difference:" + moneyVentryScreen(l.sum) + "   Cash after voucher:" + moneyVentryScreen(cash + -l.sum),
                 78));
}

// Loads the voucher's rows into the buffers.
void loadVoucher(const std::string& key) {
    std::vector<std::vector<std::pair<std::string, Value>>> rows;
    std::vector<std::vector<std::pair<std::string, Value>>> paid;
    {
        areas::Keep keep;
        if (selectOrder(keep, "TRANS", "TVR"))
            for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVR") == key; xb::dbSkip(1)) {
                std::vector<std::pair<std::string, Value>> f;
                for (int i = 1; i <= xb::fieldCount(); ++i) f.emplace_back(xb::fieldName(i), xb::fieldGet(i));
                f.emplace_back("DES", Value::str(readNarration(key, ftext("ENT"))));
                rows.push_back(std::move(f));
            }
        if (selectOrder(keep, "BPAID", "TVR"))
            for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVR") == key; xb::dbSkip(1)) {
                const std::string code = ftext("BILLCODE");
                if (code != "A" && code != "B") continue;
                paid.push_back({{"ENT", xb::fieldGet("ENT")},
                                {"BILLCODE", xb::fieldGet("BILLCODE")},
                                {"BBN", xb::fieldGet("BBN")},
                                {"TAT", xb::fieldGet("TAT")},
                                {"TVR", xb::fieldGet("TVR")},
                                {"BTE", xb::fieldGet("BTE")}});
            }
    }
    loadDueDates(key);
    areas::Keep keep;
    for (auto [alias, list] : {std::pair{"TRANS2", &rows}, {"TBPAID", &paid}}) {
        keep.select(alias);
        for (const auto& f : *list) {
            xb::dbAppend();
            for (const auto& [n, v] : f)
                if (xb::fieldPos(n) > 0) xb::fieldPut(n, v);
        }
        xb::dbCommit();
    }
}

// The lines of the buffer for the line list: record number and text.
std::vector<std::pair<uint32_t, std::string>> bufferLinesVentryScreen() {
    areas::Keep keep;
    std::vector<std::pair<uint32_t, std::string>> out;
    if (!keep.select("TRANS2")) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        const double amt = fnum("TAT");
        out.emplace_back(xb::recNo(),
                         ftext("ENT") + " " + ftext("TCE") + " " + xb::padr(accountOf(ftext("TCE")).name, 22) + " " +
                             (amt < 0 ? "DEBIT " : "CREDIT") + xb::strNum(std::fabs(amt), 12, 2) + " " + ftext("HID"));
    }
    return out;
}

// Removes the buffer line at rec with its settlement rows, cost-centre shares and the lines made
// from it.
void removeLine(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("TRANS2")) return;
    xb::dbGoTo(rec);
    const std::string ent = ftext("ENT"), hid = ftext("HID");
    dropLineDueDates(int(fnum("IRATE")));
    if (hid == "X" || hid == "T" || hid == "H") {
        for (const char* f : {"RDIFF", "CDISC", "ETAT0"}) xb::fieldPut(f, Value::num(0));
        xb::fieldPut("TVR1", Value::str(" "));
        refreshGeneratedLines(rec, discountHeads(), accountOf(ftext("TCE")).deductionHead);
        keep.select("TRANS2");
        xb::dbGoTo(rec);
    }
    xb::dbDelete();
    xb::dbCommit();
    restoreLineRows(ent, {});
    if (keep.select("TBPAID2")) {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (fnum("BTOT1") == double(rec)) xb::dbDelete();
        xb::dbCommit();
    }
}

// A field of the buffer line at rec (blank for a new line).
Value lineField(uint32_t rec, const char* name, Value blank) {
    if (!rec) return blank;
    areas::Keep keep;
    keep.select("TRANS2");
    xb::dbGoTo(rec);
    return xb::fieldGet(name);
}

// The serial of the buffer line at rec (its IRATE), or the one a new line (0) is saved with: its
// record number.
int lineSerial(uint32_t rec) {
    if (rec) return int(lineField(rec, "IRATE", Value::num(0)).n());
    areas::Keep keep;
    return keep.select("TRANS2") ? int(xb::lastRec()) + 1 : 0;
}

// The hundi kind of the voucher series (its code-book row "k" + letter, CH1; blank is "0").
std::string seriesKind(const std::string& series) {
    areas::Keep keep;
    std::string kind;
    if (selectOrder(keep, "SYSFIRM", "VN") && xb::dbSeek(Value::str("k" + series), 0)) kind = ftextTrim("CH1");
    return kind.empty() ? "0" : kind.substr(0, 1);
}

// The receipt number a new line proposes: one more than the last one keyed in this voucher, else
// 0 (none).
double nextReceipt() {
    areas::Keep keep;
    double last = 0;
    if (!keep.select("TRANS2")) return 0;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (fnum("RNO") > 0) last = fnum("RNO");
    return last > 0 ? last + 1 : 0;
}

// The refusal of a receipt number for the buffer line at rec (0 new): a number already on
// another voucher gives its date, one on another line of this voucher says so.
std::string receiptRefusal(double number, uint32_t rec) {
    areas::Keep keep;
    const std::string shown = "R.no." + xb::strNum(number, 6, 0) + " already entered:";
    if (keep.select("TRANS2")) {
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (xb::recNo() != rec && fnum("RNO") == number) return shown + " in this voucher";
    }
    const std::string own = rec ? lineField(rec, "TVR", Value::str("")).s() : std::string();
    if (selectOrder(keep, "TRANS", "STR(RNO"))
        for (xb::dbSeek(Value::str(xb::strNum(number, 6, 0)), 0); !xb::eof() && fnum("RNO") == number; xb::dbSkip(1))
            if (xb::alltrim(own).empty() || ftext("TVR") != own)
                return shown + " on dated:" + xb::dtoc(xb::dateFromDtos(ftext("TDE"))) + ": ";
    return {};
}

// Asks the receipt number (-1 a blank cheque); a positive number changed from the former one must
// be new. False when left with Esc.
bool askReceipt(Value& receipt, double former, uint32_t rec) {
    for (;;) {
        WARN(23, "Enter Receipt no. if entry is receipt voucher");
        xb::dispOutAt(22, 1, "Receipt no.:");
        const bool esc = fieldEscaped(receipt, 22, 14, "'999999'");
        xb::dispOutAt(22, 0, std::string(80, ' '));
        if (esc) return false;
        const double n = receipt.n();
        if (n > 0 && n != former)
            if (const std::string why = receiptRefusal(n, rec); !why.empty()) {
                BWARN(23, why);
                continue;
            }
        return true;
    }
}

// The narration with "BY RECEIPT NO.: " and the number, in place of an earlier such phrase.
std::string receiptNarration(const std::string& text, double number) {
    static const std::string phrase = "BY RECEIPT NO.: ";
    std::string out = xb::rtrim(text);
    if (const size_t at = out.find(phrase); at != std::string::npos) {
        size_t end = at + phrase.size();
        while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == '-')) ++end;
        out.erase(at, end - at);
        out = xb::rtrim(out);
    }
    return (out.empty() ? "" : out + " ") + phrase + xb::alltrim(xb::strNum(number, 6, 0));
}

// The policy of an insurance line, a code of the coded list area1 in group "M", and its budget
// (not negative); false when left with Esc.
bool askPolicy(Value& policy, Value& budget) {
    const std::string saved = xb::saveScreen(10, 20, 13, 60);
    BOX(10, 20, 13, 60);
    xb::dispOutAt(11, 22, "Policy no.:");
    xb::dispOutAt(12, 22, "Budget    :");
    bool done = false;
    for (;;) {
        WARN(23, "Enter policy no.");
        if (fieldEscaped(policy, 11, 34, "X")) break;
        const std::string code = xb::upper(xb::alltrim(policy.s()));
        policy = Value::str(xb::padr(code, 5));
        if (code.size() != 5 || code[0] != 'M') {
            BWARN(23, " Invalid policy no.");
            continue;
        }
        {
            areas::Keep keep;
            if (!selectOrder(keep, "AREA1", "ACE") || !xb::dbSeek(Value::str(code), 0)) {
                BWARN(23, "Such policy does not exists");
                continue;
            }
        }
        WARN(23, "Enter budget amount");
        if (fieldEscaped(budget, 12, 34, "'9999999.99'", "mvar < 0", "Invalid amount ")) continue;
        done = true;
        break;
    }
    xb::restScreen(10, 20, 13, 60, saved);
    return done;
}

// The bills a line paid through the unpaid-bills list: what it paid and the differences.
struct Differences {
    double paid = 0, rate = 0, discount = 0;
};

// The unpaid bills of the account listed for the line (sale bills for a credit, purchase bills
// for a debit), each paid with its rate difference and cash discount; what the line's rows come
// to and the differences summed over the bills they name.
Differences unpaidBills(const std::string& account, const std::string& ent, const std::string& key, bool credit) {
    const std::string direction = credit ? "A" : "B", alias = credit ? "BTEMP" : "PBTEMP";
    put(xb::Var("MENT"), Value::str(ent));
    put(rs::STVR, Value::str(key));
    put(xb::Var("WENT"), Value::str(direction));
    put(xb::Var("KF2"), Value::logic(true));
    BILLPAID(account, alias, 0);
    Differences d;
    std::vector<std::string> bills;
    {
        areas::Keep keep;
        if (!keep.select("TBPAID")) return d;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (ftext("ENT") == ent && ftext("BILLCODE") == direction) {
                d.paid += fnum("TAT");
                bills.push_back(ftext("BBN"));
            }
    }
    areas::Keep keep;
    if (selectOrder(keep, alias, "BBN"))
        for (const std::string& b : bills)
            if (xb::dbSeek(Value::str(b), 0)) {
                d.rate += fnum("RDIFF");
                d.discount += fnum("CDISC");
            }
    d.paid = areas::round(d.paid, 2);
    d.rate = areas::round(d.rate, 2);
    d.discount = areas::round(d.discount, 2);
    return d;
}

// Keys one line of the account on screen row row: a new one numbered ent (rec 0) or the buffer
// line at rec. False when it was left with Esc (the line as it was).
bool keyLineFields(const std::string& key, const std::string& series, bool edit, const std::string& ent, uint32_t rec,
                   int row, const std::string& account, const std::string& lastText) {
    const Account acct = accountOf(account);
    xb::dispOutAt(row, 11, xb::padr(acct.name, 22));
    const double former = lineField(rec, "TAT", Value::num(0)).n();
    SpcCall side;
    side.options = {"CREDIT", "DEBIT "};
    side.row = row;
    side.col = 34;
    side.count = 2;
    side.choice = former < 0 ? "1" : "0";
    SPC(side);
    if (side.esc) return false;
    const bool credit = side.choice == "0";
    // A line of a hundi-issue series on a party keeps the hundi's due dates (under the serial the
    // line is saved with; the voucher key comes at posting).
    if (seriesKind(series) == "1" && acct.gp1 != "1" && (acct.groupKind == "2" || acct.groupKind == "3"))
        PRATIO3(dueDateLineKey(lineSerial(rec)), dateTextVentryScreen(rs::XDT.value()), kDueDateBuffer);
    // A line of a hundi-payment series settles an open hundi of the account, linked at posting,
    // and carries the interest of the account's last interest voucher.
    std::string interestKey;
    if (seriesKind(series) == "2") {
        bool linked = false;
        std::string link;
        double interest = 0;
        PENDC(account, credit, linked, link, interest, interestKey);
        if (linked)
            put(rs::MDUEDT, Value::str(link));
        else
            interestKey.clear();
    }
    const std::vector<LineRow> rowsBefore = [&] {
        std::vector<LineRow> out;
        areas::Keep keep;
        if (!keep.select("TBPAID")) return out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (ftext("ENT") == ent) out.push_back({ftext("BILLCODE"), ftext("BBN"), fnum("TAT")});
        return out;
    }();
    Value amount = Value::numw(std::fabs(former), 10, 2);
    // A new line proposes the amount that balances the voucher (the interest series excepted).
    if (!rec && series != "I") {
        const Lines l = readLines();
        if (const double balancing = areas::round(credit ? l.debit - l.credit : l.credit - l.debit, 2); balancing > 0)
            amount = Value::numw(balancing, 10, 2);
    }
    // Bills are settled in the plain series and those of kind "3", not by hundi issues or payments.
    const std::string kind = seriesKind(series);
    const bool billWise = kind == "0" || kind == "3";
    // F2 as the first key at the amount of a party kept bill-wise with differences: the unpaid
    // bills, paid with rate difference and cash discount; the line takes what they come to.
    Differences picks;
    if (billWise && acct.vref == "2") {
        // The amount is shown where it is keyed while the first key is awaited.
        xb::dispOutAt(row, 41, xb::strNum(amount.n(), 10, 2));
        WARN(23, "<F2>=Unpaid bills");
        if (const int first = xb::inkey(0); first != xb::K_F2) {
            xb::keyPut(first);
        } else if (!discountHeads().defined()) {
            BWARN(23, "You should define discount & rate diff heads at least once");
        } else {
            picks = unpaidBills(account, ent, key, credit);
            if (picks.paid > 0) {
                amount = Value::numw(picks.paid, 10, 2);
                xb::dispOutAt(row, 41, xb::strNum(picks.paid, 10, 2));
            }
        }
    }
    // An amount of 0 or less is refused and asked again; only Esc leaves the line.
    while (picks.paid <= 0) {
        if (!billWise || acct.vref != "2") WARN(23, "Enter amount");
        if (fieldEscaped(amount, row, 41, "'9999999.99'", "mvar <= 0", "Invalid amount ")) {
            restoreLineRows(ent, rowsBefore);
            return false;
        }
        if (amount.n() > 0) break;
    }
    double signedAmount = credit ? amount.n() : -amount.n();
    bool picked = picks.paid > 0;
    if (!picked && billWise && (acct.vref == "0" || acct.vref == "2")) {
        BillDifferences given;
        // A party kept with differences gives each bill's rate difference and cash discount.
        picked = pickBills(account, ent, signedAmount, key, edit ? "O" : "N", acct.vref == "2" ? &given : nullptr);
        // The rate difference and discount given on the bills are settled by the party too: the
        // line takes the money and them, and their heads the differences.
        if (picked && (given.rate > 0 || given.discount > 0)) {
            picks.rate = given.rate;
            picks.discount = given.discount;
            const double gross = areas::round(amount.n() + given.rate + given.discount, 2);
            signedAmount = credit ? gross : -gross;
            xb::dispOutAt(row, 41, xb::strNum(gross, 10, 2));
        }
    }
    std::string defaultText =
        rec ? xb::rtrim(lineField(rec, "DES", Value::str("")).s()) : (lastText.empty() ? "" : INCR_NO(lastText));
    // The receipt number of a credit on a bank account in a plain series.
    const double formerReceipt = lineField(rec, "RNO", Value::num(0)).n();
    Value receipt = Value::numw(formerReceipt, 6, 0);
    const bool receipted = credit && acct.bank && seriesKind(series) == "0";
    if (receipted) {
        if (!rec) receipt = Value::numw(nextReceipt(), 6, 0);
        if (!askReceipt(receipt, formerReceipt, rec)) {
            restoreLineRows(ent, rowsBefore);
            return false;
        }
        if (receipt.n() > 0) defaultText = receiptNarration(defaultText, receipt.n());
    }
    Value text = Value::str(xb::padr(defaultText, 40));
    WARN(23, "Enter narration");
    if (fieldEscaped(text, row, 53, "X")) {
        restoreLineRows(ent, rowsBefore);
        return false;
    }
    // The policy of an insurance expense (edition K, second letter "C").
    Value policy = lineField(rec, "DCC", Value::str("     "));
    Value budget = Value::numw(lineField(rec, "TAT0", Value::num(0)).n(), 10, 2);
    const bool insured = xb::upper(xb::alltrim(rs::MVL.text())) == "K" &&
                         xb::upper(xb::alltrim(rs::MVL0.text())) == "C" && account[0] == 'E' &&
                         xb::upper(acct.name).find("INSUR") != std::string::npos;
    if (insured && !askPolicy(policy, budget)) {
        restoreLineRows(ent, rowsBefore);
        return false;
    }
    // The pending mark of a line not taken against bills.
    std::string link = xb::rtrim(lineField(rec, "TVR2", Value::str("")).s());
    if (!picked && pendingAsked(account, acct.vref, !credit)) {
        SpcCall mark;
        mark.options = {"No. ", "Yes "};
        mark.row = 22;
        mark.col = 18;
        mark.count = 2;
        mark.choice = !link.empty() && (link[0] == 'A' || link[0] == 'B') ? "1" : "0";
        xb::dispOutAt(22, 1, "Mark as pending:");
        SPC(mark);
        xb::dispOutAt(22, 0, std::string(80, ' '));
        const std::string formerBill = link.size() > 1 ? link.substr(1) : std::string();
        if (!mark.esc) link = pendingLink(!credit, mark.choice == "1", formerBill);
    }
    // The tax deduction of an expense line kept for deduction, or of a line of a deduction party.
    Deduction cut;
    bool deducted = false;
    const bool deductible = !credit && acct.groupKind == "1" && acct.gdisc == "1";
    if (deductible || (credit && acct.gp1 == "3")) deducted = VOU1(account, signedAmount, true, cut);

    // The line's figures must fit its buffer row (the amount with the bills' differences given).
    const FieldValues figures = {{"TAT", Value::num(signedAmount, 2)}, {"TAT0", Value::num(budget.n(), 2)},
                                 {"RDIFF", Value::num(picks.rate, 2)}, {"CDISC", Value::num(picks.discount, 2)},
                                 {"ETAT", Value::num(cut.base, 2)},    {"ETAT0", Value::num(cut.deducted, 2)}};
    if (const std::string why = fitRefusal("TRANS2", figures); !why.empty()) {
        BWARN(23, why);
        restoreLineRows(ent, rowsBefore);
        return false;
    }
    areas::Keep keep;
    keep.select("TRANS2");
    xb::dbSetOrder(0);
    if (rec) {
        xb::dbGoTo(rec);
    } else {
        xb::dbAppend();
        xb::fieldPut("TVR", Value::str(key));
        xb::fieldPut("ENT", Value::str(ent));
    }
    const uint32_t at = xb::recNo();
    if (!rec && at < 999) xb::fieldPut("IRATE", Value::num(at));
    xb::fieldPut("TCE", Value::str(account));
    xb::fieldPut("TAT", Value::num(signedAmount, 2));
    xb::fieldPut("DES", Value::str(xb::rtrim(text.s())));
    xb::fieldPut("TVR2", Value::str(link));
    xb::fieldPut("HID", Value::str(picked ? "X" : deducted && deductible ? "T" : !interestKey.empty() ? "H" : " "));
    if (seriesKind(series) == "2")
        xb::fieldPut("TVR1", Value::str(interestKey.empty() ? std::string(" ") : interestKey));
    if (insured) {
        xb::fieldPut("DCC", policy);
        xb::fieldPut("TAT0", Value::num(budget.n(), 2));
    }
    if (receipted) xb::fieldPut("RNO", Value::num(receipt.n()));
    xb::fieldPut("RDIFF", Value::num(picks.rate, 2));
    xb::fieldPut("CDISC", Value::num(picks.discount, 2));
    if (deducted) {
        xb::fieldPut("EBSC", Value::str(cut.party));
        xb::fieldPut("BNK2", Value::str(cut.series));
        xb::fieldPut("BNK", Value::num(cut.number));
        xb::fieldPut("EBDT", Value::str(cut.billDate));
        xb::fieldPut("ETAT", Value::num(cut.base, 2));
        xb::fieldPut("EAMT", Value::num(cut.rate, 3));
        xb::fieldPut("ETAT0", Value::num(cut.deducted, 2));
    }
    xb::dbCommit();
    // The shares of a line kept by cost centre; leaving them unshared drops a new line.
    if (acct.costc == "1" && !VCOST(at, signedAmount, "6")) {
        if (!rec) removeLine(at);
        return false;
    }
    refreshGeneratedLines(at, discountHeads(), acct.deductionHead);
    return true;
}

// A new line (rec 0) that is left drops the due dates keyed for it.
bool keyLine(const std::string& key, const std::string& series, bool edit, const std::string& ent, uint32_t rec,
             int row, const std::string& account, const std::string& lastText) {
    const int serial = lineSerial(rec);
    const bool kept = keyLineFields(key, series, edit, ent, rec, row, account, lastText);
    if (!kept && !rec) dropLineDueDates(serial);
    return kept;
}

// The line list (Up at the account): Enter changes a line, Del removes it, F4 keeps its note
// number, F1 its GST payment type.
void lineList(const std::string& key, const std::string& series, bool edit) {
    for (;;) {
        const auto lines = bufferLinesVentryScreen();
        if (lines.empty()) return;
        std::vector<std::string> texts;
        for (const auto& l : lines) texts.push_back(l.second);
        LineList l;
        l.top = kFirstLine - 1;
        l.bottom = kLastLine + 1;
        l.left = 0;
        l.right = 79;
        l.title = "<Enter>=Change <Del>=Remove <F4>=Note no. <F1>=GST payment type <Esc>=Back";
        l.first = "<Back to new line>";
        l.keys = {xb::K_DEL, xb::K_F4, xb::K_F1};
        const LineChoice c = chooseLine(l, texts, 0);
        if (c.key == xb::K_ESC || c.index < 0) return;
        const uint32_t rec = lines[size_t(c.index)].first;
        const std::string hid = lineField(rec, "HID", Value::str("")).s();
        if (hid == "Y" || hid == "S" || hid == "I") {
            BWARN(23, "Entry can't be changed here");
            continue;
        }
        const std::string ent = lineField(rec, "ENT", Value::str("")).s();
        areas::Keep keep;
        if (c.key == xb::K_DEL) {
            if (answeredYes("Press <Y> to confirm deletion")) removeLine(rec);
        } else if (c.key == xb::K_F4) {
            WARN(23, "Enter or confirm mannual credit/debit note no.");
            Value den = lineField(rec, "DEN", Value::str(""));
            den = Value::str(xb::padr(den.isStr() ? den.s() : "", 8));
            if (!fieldEscaped(den, 22, 50, "X")) {
                keep.select("TRANS2");
                xb::dbGoTo(rec);
                xb::fieldPut("DEN", den);
                xb::dbCommit();
            }
        } else if (c.key == xb::K_F1) {
            if (const std::string type = pickGstPaymentType(); !type.empty()) {
                keep.select("TRANS2");
                xb::dbGoTo(rec);
                xb::fieldPut("GSTPMT", Value::str(type));
                xb::dbCommit();
            }
        } else {
            const std::string account = lineField(rec, "TCE", Value::str("")).s();
            const int row = std::min(kLastLine, kFirstLine + c.index);
            xb::dispOutAt(row, 1, ent + " " + account + std::string(70, ' '));
            keyLine(key, series, edit, ent, rec, row, account, {});
        }
    }
}

// F3 on a voucher: printed through the user format of kind "014" the operator chooses, to the
// output chosen; Esc at either choice prints nothing.
void printVoucher(const std::string& key) {
    const std::string format = chooseFormat("014");
    if (format.empty()) return;
    std::string file;
    if (!chooseOutput(20, file)) return;
    put(rs::STVR, Value::str(key));
    printFormat(format, file);
}

// The run state the posting reads: the voucher's date, series, kind and key.
void postingState(const std::string& date, const std::string& series, const std::string& key) {
    put(rs::XDT, Value::str(date));
    put(rs::MTDE, Value::date(xb::dateFromDtos(date)));
    put(rs::MVTYPE, Value::str(series));
    put(rs::MTTE, Value::str("0"));
    put(rs::STVR, Value::str(key));
}

// F6: each line keyed so far is saved as a voucher of its own against the bank head picked
// (cheque issues, pay-in slip); an edited voucher gives way to them. True when they were saved.
bool chequeIssue(const std::string& date, const std::string& series, const std::string& key, bool edit,
                 std::string& savedAs) {
    if (areas::countsAsZero(readLines().sum)) {
        BWARN(23, "Journal voucher : no room for bank name");
        return false;
    }
    const auto heads = chequeHeads();
    if (heads.empty()) {
        BWARN(23, "No account head has been defined as a BANK,Please modify in ACCOUNTS option");
        return false;
    }
    std::vector<std::string> texts;
    for (const auto& [code, name] : heads) texts.push_back(code + "  " + name);
    const LineList l{.top = 6,
                     .left = 20,
                     .bottom = 20,
                     .right = 70,
                     .title = "Select bank head for cheque issue/pay-in slip,<ESC>= EXIT ",
                     .first = "<Exit>",
                     .heading = {},
                     .footer = {},
                     .keys = {}};
    const LineChoice c = chooseLine(l, texts, 0);
    if (c.key == xb::K_ESC || c.index < 0) return false;
    if (edit) cancelVoucher(key);
    postingState(date, series, "");
    const std::vector<std::string> keys = postCheques(heads[size_t(c.index)].first);
    if (keys.empty()) return false;
    areas::Keep keep;
    std::string numbers;
    if (selectOrder(keep, "TRANS", "TVR"))
        for (const std::string& k : keys)
            if (xb::dbSeek(Value::str(k), 0))
                numbers += (numbers.empty() ? "" : ",") + xb::alltrim(xb::strNum(fnum("VNO"), 7, 0));
    savedAs = "Vouchers saved as no. " + series + "-" + numbers;
    return true;
}

// Asks the voucher's lines; true when the voucher was saved.
// A new voucher saved leaves its number in savedAs.
bool enterLines(const std::string& date, const std::string& series, const std::string& key, bool edit,
                std::string& savedAs) {
    const double cash = BALS("ACASH", date);
    xb::dispOutAt(5, 1, xb::padr("Cash balance:" + moneyVentryScreen(cash), 40));
    put(rs::MDUEDT, Value::str(" "));  // the hundi a line of this voucher settles
    put(rs::XDT, Value::str(date));    // the date the line dialogs propose
    const double formerCash = -readLines().sum;
    for (;;) {
        showLines(cash);
        Lines l = readLines();
        const int row = std::min(kLastLine, kFirstLine + l.count);
        char ent[8];
        std::snprintf(ent, sizeof ent, "%03d", l.next % 1000);
        WARN(23, "Enter account code, <Enter>/<F3>=Finish, <Up>=Lines, <F6>=Cheques, <F9>=Discount heads");
        Value code = Value::str("     ");
        xb::dispOutAt(row, 1, std::string(ent) + std::string(76, ' '));
        // The keys of the lines act on the first key at the account; any other starts the code.
        int pressed = xb::inkey(0);
        const bool lineKey = pressed == xb::K_F3 || pressed == xb::K_F9 || pressed == xb::K_UP || pressed == xb::K_F6;
        if (!lineKey) xb::keyPut(pressed);
        // The account as a code, a user code or the letters of its name (the list opens at the
        // first name they begin); F1 opens the list from the start.
        bool left = false, listAsked = false;
        if (!lineKey) {
            GetsField f;
            f.row = row;
            f.col = 5;
            f.mode = "X";
            listAsked = getsWithList(code, f);
            left = f.esc;
        }
        if (left) {
            if (answeredYes("Press <Y> if you really wish to exit without save")) return false;
            continue;
        }
        if (pressed == xb::K_F9) {
            DISCHEAD();
            continue;
        }
        if (pressed == xb::K_UP) {
            lineList(key, series, edit);
            continue;
        }
        if (pressed == xb::K_F6) {
            if (l.count == 0) continue;
            if (chequeIssue(date, series, key, edit, savedAs)) return true;
            continue;
        }
        std::string account = books::key5(code.s());
        if (listAsked || (!xb::alltrim(account).empty() && pressed != xb::K_F3 && !accountOf(account).found)) {
            std::string typed = listAsked ? std::string() : xb::alltrim(code.s());
            const LookUp found = lookUpIn("MASTER", "E", typed, 5);
            if (found == LookUp::Left) continue;
            if (found == LookUp::Taken) account = books::key5(typed);
        }
        if (xb::alltrim(account).empty() || pressed == xb::K_F3) {
            if (l.count == 0) continue;
            // Finishing.
            if (!areas::countsAsZero(l.sum)) {
                SpcCall yn;
                yn.options = {"YES", "NO "};
                yn.row = 22;
                yn.col = 60;
                yn.count = 2;
                xb::dispOutAt(22, 1, "Diff:" + xb::strNum(l.sum, 12, 2) + " If Cash Voucher pickup <Yes> ");
                SPC(yn);
                xb::dispOutAt(22, 0, std::string(80, ' '));
                if (yn.esc || yn.choice != "0") continue;
                const double paidOut = l.sum < 0 ? -l.sum - std::max(0.0, formerCash) : 0;
                if (paidOut > 0 && paidOut > -cash && !areas::countsAsZero(paidOut + cash)) {
                    BWARN(23, "Transactions exceed cash balance");
                    continue;
                }
            }
            std::string kind;
            if (!pickKind(edit, kind)) continue;
            // A voucher whose figures cannot be stored stays open; a saved one is not reversed.
            if (const std::string why = voucherFigureRefusal(); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            postingState(date, series, key);
            put(rs::MTTE, Value::str(kind));
            if (!edit) put(rs::MVNO, Value::num(0));
            saveVoucher(edit);
            if (!edit) {
                // The number the voucher was saved under (it moves on when another took it).
                areas::Keep keep;
                if (selectOrder(keep, "TRANS", "TVR") && xb::dbSeek(Value::str(rs::STVR.text()), 0))
                    savedAs = "Voucher saved as no. " + series + "-" + xb::alltrim(xb::strNum(fnum("VNO"), 7, 0));
            }
            return true;
        }
        const Account acct = accountOf(account);
        if (!acct.found) {
            BWARN(23, "Such account not exists");
            continue;
        }
        if (account == "ACASH") {
            BWARN(23, "Cash head need not to be specified");
            continue;
        }
        if (account[0] == '0') {
            BWARN(23, "Stock head transactions not allowed,select goods head");
            continue;
        }
        keyLine(key, series, edit, ent, 0, row, account, l.lastText);
    }
}

}  // namespace

void DISCHEAD() {
    DiscountHeads h = discountHeads();
    const std::string saved = xb::saveScreen(9, 10, 15, 70);
    BOX(9, 10, 15, 70);
    const std::pair<const char*, std::string*> asks[] = {{"Enter rate difference head for sales", &h.rateReceipts},
                                                         {"Enter cash discount head for sales", &h.discReceipts},
                                                         {"Enter rate difference head for purchase", &h.ratePayments},
                                                         {"Enter cash discount head for purchase", &h.discPayments}};
    int row = 10;
    for (const auto& [prompt, head] : asks) {
        xb::dispOutAt(row, 12, prompt);
        for (;;) {
            Value code = Value::str(xb::padr(*head, 5));
            if (fieldEscaped(code, row, 60, "X")) {
                xb::restScreen(9, 10, 15, 70, saved);
                return;
            }
            if (!accountOf(code.s()).found) {
                BWARN(23, "Such account not exists");
                continue;
            }
            *head = books::key5(code.s());
            break;
        }
        ++row;
    }
    storeDiscountHeads(h);
    xb::restScreen(9, 10, 15, 70, saved);
}

void KTPRG1() {
    FirmTable trans("TRANS", {"tde1", "tvr", "tce", "tde0", "tte1", "tvno", "rno"});
    FirmTable master("MASTER", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"});
    FirmTable cash1("CASH1", {"cde1"}), cash2("CASH2", {"cde2"}), nara("NARA", {"nara"});
    FirmTable bpaid("BPAID", {"bpaid1", "bpaid2"});
    FirmTable btemp("BTEMP", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"});
    FirmTable pbtemp("PBTEMP", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"});
    FirmTable customer("CUSTOMER", {"ccc"}), sysfirm("SYSFIRM", {"sysfirm"}), area("AREA", {"ace"});
    FirmTable area1("AREA1", {"ace1"}), duehundi("DUEHUNDI", {"tvrn"});
    if (!emptyBuffers()) return;
    const std::string d1 = dateTextVentryScreen(rs::DATE1.value()), d2 = dateTextVentryScreen(rs::DATE2.value());
    std::string savedAs;  // the number of the voucher saved last, shown over the next one
    for (;;) {
        xb::cls();
        xb::dispOutAt(1, 1, "Cash, bank and journal vouchers");
        xb::dispOutAt(1, 40, savedAs);
        savedAs.clear();
        xb::dispOutAt(3, 1, "Voucher date:");
        xb::dispOutAt(4, 1, "Series      :");
        xb::dispOutAt(4, 20, "Voucher no. :");
        xb::dispOutAt(7, 1, HVIEW("D"));
        WARN(23, "Enter voucher date, <Esc> to leave, <F9>=Voucher summary");
        // F9 as the first key gives the summary of the vouchers.
        if (const int first = xb::inkey(0); first == xb::K_F9) {
            VOUSUMM();
            continue;
        } else {
            xb::keyPut(first);
        }
        Value date = Value::date(xb::today());
        if (fieldEscaped(date, 3, 15, "d")) {
            // The selection F7 made is forgotten with the list.
            if (xb::findProc("VR00")) xb::callProc("VR00");
            areas::Keep keep;
            if (keep.select("TRANS")) xb::dbClearFilter();
            break;
        }
        const std::string day = dateTextVentryScreen(date);
        if ((!d1.empty() && day < d1) || (!d2.empty() && day > d2)) {
            BWARN(23, " Beyond the financial year");
            continue;
        }
        Value series = Value::str("A");
        if (fieldEscaped(series, 4, 15, "X")) continue;
        const std::string s = xb::alltrim(series.s());
        if (const std::string why = seriesRefusal(s); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        const VoucherPick p = voucherList(day);
        if (!emptyBuffers()) return;
        // The entry's own screen back over the list.
        for (int r = 5; r <= 22; ++r) xb::dispOutAt(r, 0, std::string(80, ' '));
        xb::dispOutAt(7, 1, HVIEW("D"));
        const bool onVoucher = !p.tvr.empty();
        if (p.key == xb::K_ESC) continue;
        if (p.key == xb::K_F9) {
            VOUSUMM();
        } else if (p.key == xb::K_F10) {
            // The finalisation works on the table selected: the vouchers.
            xb::dbSelectArea(std::string_view("TRANS"));
            books::runNamed("FINAL");
        } else if (p.key == xb::K_F7) {
            if (books::runNamed("MRP5Z")) books::runNamed("MRP5ZZ");
        } else if (p.key == xb::K_F6) {
            Value to = Value::str(s);
            WARN(23, "Enter series to change to");
            if (!fieldEscaped(to, 4, 15, "X")) {
                if (const std::string why = seriesRefusal(xb::alltrim(to.s())); !why.empty())
                    BWARN(23, why);
                else if (xb::dbSelectArea(std::string_view("TRANS")))
                    books::runNamed("FINAL", {Value::str(xb::alltrim(to.s()))});
            }
        } else if (p.key == xb::K_F3) {
            if (onVoucher) printVoucher(p.tvr);
        } else if (p.key == xb::K_F1) {
            if (onVoucher) storeGstPaymentType(p.rec, pickGstPaymentType());
        } else if (!onVoucher) {
            if (p.key != xb::K_DEL) {
                if (const std::string why = voucherRefusal('A', day); !why.empty())
                    BWARN(23, why);
                else
                    enterLines(day, s, "", false, savedAs);
            }
        } else if (const std::string refused = seriesRefusal(p.series); !refused.empty()) {
            BWARN(23, refused);
        } else {
            loadVoucher(p.tvr);
            showLines(0);
            const std::string act =
                p.key == xb::K_DEL ? "D"
                                   : xb::upper(BWARN(23, "Observe voucher: <E>=Edit,<D>=Cancel voucher,<Esc>=Back"));
            if (act == "D") {
                if (const std::string why = voucherRefusal('D', p.date, p.lock); !why.empty())
                    BWARN(23, why);
                else if (answeredYes("Are you sure for cancellation of voucher press <Y>"))
                    cancelVoucher(p.tvr);
            } else if (act == "E") {
                if (const std::string why = voucherRefusal('C', p.date, p.lock); !why.empty()) {
                    BWARN(23, why);
                } else {
                    put(rs::MVNO, Value::num(p.number));
                    enterLines(p.date, p.series, p.tvr, true, savedAs);
                }
            }
        }
        if (!emptyBuffers()) return;
    }
}

}  // namespace kx
