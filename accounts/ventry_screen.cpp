// The voucher entry screen: a voucher of a date and series is added line by line, or an existing
// one is changed or cancelled; lines of parties are adjusted against their open bills.
#include <cmath>
#include <string>
#include <vector>

#include "accounts/adjust.h"
#include "accounts/books_util.h"
#include "accounts/ventry.h"
#include "accounts/ventry_fields.h"
#include "accounts/vouchers.h"
#include "billing/spotpay.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/ui.h"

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

std::string dateText(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// The buffers of one voucher, emptied.
bool emptyBuffers() {
    for (const char* t : {"trans2", "tbpaid", "tbpaid2"})
        if (!emptyBuffer(t)) {
            BWARN(23, std::string("Unable to open ") + t);
            return false;
        }
    // The window finds the line's rows by line, kind and bill: the index stays the controlling
    // order of the buffer after this returns.
    const int caller = xb::currentArea();
    if (!areas::select("TBPAID")) return false;
    xb::dbClearIndex();
    const bool made = xb::dbCreateIndex(folders::ydi() + "\\tbpaidk", "ENT+BILLCODE+BBN");
    xb::dbSelectArea(caller);
    return made;
}

struct Account {
    bool found = false;
    std::string name, vref;
};
Account accountOf(const std::string& code) {
    areas::Keep keep;
    Account a;
    if (!selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(books::key5(code)), 0)) return a;
    return {true, xb::rtrim(ftext("MNE")), ftextTrim("VREF")};
}

std::string money(double v) { return xb::strNum(std::fabs(v), 12, 2) + (v < 0 ? " Dr" : " Cr"); }

// The voucher's lines: their sum and the next line number.
struct Lines {
    double sum = 0;
    int count = 0, next = 1;
    std::string lastText;
};
Lines readLines() {
    areas::Keep keep;
    Lines l;
    if (!keep.select("TRANS2")) return l;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        l.sum += fnum("TAT");
        ++l.count;
        l.next = std::max(l.next, std::atoi(ftext("ENT").c_str()) + 1);
        l.lastText = xb::rtrim(ftext("DES"));
    }
    l.sum = areas::round(l.sum, 2);
    return l;
}

void showLines(double cash) {
    areas::Keep keep;
    for (int r = kFirstLine; r <= kLastLine; ++r) xb::dispOutAt(r, 0, std::string(80, ' '));
    if (!keep.select("TRANS2")) return;
    int r = kFirstLine;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof() && r <= kLastLine; xb::dbSkip(1), ++r) {
        const double amt = fnum("TAT");
        xb::dispOutAt(r, 1,
                      ftext("ENT") + " " + ftext("TCE") + " " + xb::padr(accountOf(ftext("TCE")).name, 22) + " " +
                          (amt < 0 ? "DEBIT " : "CREDIT") + xb::strNum(std::fabs(amt), 12, 2) + " " +
                          xb::padr(xb::rtrim(ftext("DES")), 24));
    }
    const Lines l = readLines();
    xb::dispOutAt(21, 1, xb::padr("Difference:" + money(l.sum) + "   Cash after voucher:" + money(cash + -l.sum), 78));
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

// The voucher of a series and number: its key and date ("" when there is none).
std::pair<std::string, std::string> findVoucher(const std::string& series, double number) {
    areas::Keep keep;
    if (!selectOrder(keep, "TRANS", "TDE")) return {};
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (ftext("VTYPE") == series && fnum("VNO") == number && ftext("TVR")[0] == 'T')
            return {ftext("TVR"), ftext("TDE")};
    return {};
}

// Asks the voucher's lines; true when the voucher was saved.
bool enterLines(const std::string& date, const std::string& series, const std::string& key, bool edit) {
    const double cash = BALS("ACASH", date);
    xb::dispOutAt(5, 1, xb::padr("Cash balance:" + money(cash), 40));
    const double formerCash = -readLines().sum;
    for (;;) {
        showLines(cash);
        Lines l = readLines();
        const int row = std::min(kLastLine, kFirstLine + l.count);
        char ent[8];
        std::snprintf(ent, sizeof ent, "%03d", l.next % 1000);
        WARN(23, "Enter account code, <Enter> on a blank code to finish");
        Value code = Value::str("     ");
        xb::dispOutAt(row, 1, std::string(ent) + std::string(76, ' '));
        if (fieldEscaped(code, row, 5, "X")) {
            if (answeredYes("Press <Y> if you really wish to exit without save")) return false;
            continue;
        }
        const std::string account = books::key5(code.s());
        if (xb::alltrim(account).empty()) {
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
            put(rs::XDT, Value::str(date));
            put(rs::MTDE, Value::date(xb::dateFromDtos(date)));
            put(rs::MVTYPE, Value::str(series));
            put(rs::MTTE, Value::str("0"));
            put(rs::STVR, Value::str(key));
            if (!edit) put(rs::MVNO, Value::num(0));
            saveVoucher(edit);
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
        xb::dispOutAt(row, 11, xb::padr(acct.name, 22));
        SpcCall side;
        side.options = {"CREDIT", "DEBIT "};
        side.row = row;
        side.col = 34;
        side.count = 2;
        SPC(side);
        if (side.esc) continue;
        const bool credit = side.choice == "0";
        Value amount = Value::numw(0, 10, 2);
        if (fieldEscaped(amount, row, 41, "'9999999.99'", "mvar <= 0", "Invalid amount ") || amount.n() <= 0) continue;
        const double signedAmount = credit ? amount.n() : -amount.n();
        if (acct.vref == "0" || acct.vref == "2") pickBills(account, ent, signedAmount, key, edit ? "O" : "N");
        Value text = Value::str(xb::padr(l.lastText.empty() ? std::string() : INCR_NO(l.lastText), 40));
        if (fieldEscaped(text, row, 53, "X")) {
            restoreLineRows(ent, {});
            continue;
        }
        areas::Keep keep;
        keep.select("TRANS2");
        xb::dbAppend();
        xb::fieldPut("TVR", Value::str(key));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("TCE", Value::str(account));
        xb::fieldPut("TAT", Value::num(signedAmount, 2));
        xb::fieldPut("DES", Value::str(xb::rtrim(text.s())));
        xb::dbCommit();
    }
}

}  // namespace

void KTPRG1() {
    FirmTable trans("TRANS", {"tde1", "tvr", "tce", "tde0", "tte1", "tvno", "rno"});
    FirmTable master("MASTER", {"mce", "mne"});
    FirmTable cash1("CASH1", {"cde1"}), cash2("CASH2", {"cde2"}), nara("NARA", {"nara"});
    FirmTable bpaid("BPAID", {"bpaid1", "bpaid2"});
    FirmTable btemp("BTEMP", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"});
    FirmTable pbtemp("PBTEMP", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"});
    if (!emptyBuffers()) return;
    const std::string d1 = dateText(rs::DATE1.value()), d2 = dateText(rs::DATE2.value());
    for (;;) {
        xb::cls();
        xb::dispOutAt(1, 1, "Cash, bank and journal vouchers");
        xb::dispOutAt(3, 1, "Voucher date:");
        xb::dispOutAt(4, 1, "Series      :");
        xb::dispOutAt(4, 20, "Voucher no. :");
        xb::dispOutAt(7, 1, "Ent Code  Name                   Cr/Dr        Amount Narration");
        WARN(23, "Enter voucher date, <Esc> to leave");
        Value date = Value::date(xb::today());
        if (fieldEscaped(date, 3, 15, "d")) break;
        const std::string day = dateText(date);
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
        WARN(23, "Enter voucher no. to change or cancel, 0 for a new voucher");
        Value number = Value::numw(0, 7, 0);
        if (fieldEscaped(number, 4, 34, "'9999999'")) continue;
        if (!emptyBuffers()) return;
        if (number.n() <= 0) {
            if (const std::string why = voucherRefusal('A', day); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            enterLines(day, s, "", false);
        } else {
            const auto [key, vdate] = findVoucher(s, number.n());
            if (key.empty()) {
                BWARN(23, "Invalid voucher no.:");
                continue;
            }
            std::string lock;
            {
                areas::Keep keep;
                if (selectOrder(keep, "TRANS", "TVR") && xb::dbSeek(Value::str(key), 0)) lock = ftext("O_FLG");
            }
            loadVoucher(key);
            showLines(0);
            const std::string act = xb::upper(BWARN(23, "<E>=Edit,<D>=Cancel voucher,<Esc>=Back"));
            if (act == "D") {
                if (const std::string why = voucherRefusal('D', vdate, lock); !why.empty())
                    BWARN(23, why);
                else if (answeredYes("Are you sure for cancellation of voucher press <Y>"))
                    cancelVoucher(key);
            } else if (act == "E") {
                if (const std::string why = voucherRefusal('C', vdate, lock); !why.empty()) {
                    BWARN(23, why);
                } else {
                    put(rs::MVNO, Value::num(number.n()));
                    enterLines(vdate, s, key, true);
                }
            }
        }
        if (!emptyBuffers()) return;
    }
}

}  // namespace kx
