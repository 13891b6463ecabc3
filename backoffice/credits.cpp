// Scheme credit notes per bill.
#include "backoffice/credits.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "accounts/vouchers.h"
#include "backoffice/schemes.h"
#include "billing/spotpay.h"
#include "billing/voucher_hook.h"
#include "core/billstatus.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/schemes.h"
#include "select/ledger.h"

namespace kx {

namespace {

using xb::Value;

const std::string kFreedNote = "0000000";

double r2(double v) { return std::round(v * 100) / 100; }

struct SoldLine {
    std::string item, date;
    double qty = 0, rate = 0, bat = 0, bulk = 1;
};

std::vector<SoldLine> linesOf(const std::string& bbn) {
    std::vector<SoldLine> out;
    areas::Keep keep;
    if (!keep.select("bills")) return out;
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const double f = seekNumber("product", ftextTrim("BIC"), "IGP6");
        out.push_back({ftextTrim("BIC"), ftextTrim("BDE"), fnum("BQY"), fnum("BPE"), fnum("BAT"), f == 0 ? 1 : f});
    }
    return out;
}

// The sale lines of every bill dated from to to (a row measured over a period).
std::vector<SoldLine> linesDated(const std::string& from, const std::string& to) {
    std::vector<SoldLine> out;
    areas::Keep keep;
    if (!keep.select("bills")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string d = ftextTrim("BDE");
        if (xb::deleted() || d < from || d > to) continue;
        const double f = seekNumber("product", ftextTrim("BIC"), "IGP6");
        out.push_back({ftextTrim("BIC"), d, fnum("BQY"), fnum("BPE"), fnum("BAT"), f == 0 ? 1 : f});
    }
    return out;
}

// The settlements of kind "A" of the bill: amount and date of each, in date order. A voucher's
// date is its posting date; a note or date row carries its own.
struct Payment {
    double amount = 0;
    std::string date, voucher, ent;
};
std::vector<Payment> paymentsOf(const std::string& bbn) {
    std::vector<Payment> out;
    const areas::OpenIfNeeded paid("bpaid", "bpaid2", "bpaid1");
    const areas::OpenIfNeeded posted("trans", "tvr");
    areas::Keep keep;
    if (!keep.select("bpaid")) return out;
    SETORDER("BILLCODE+BBN");
    for (xb::dbSeek(Value::str("A" + bbn), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == "A" + bbn;
         xb::dbSkip()) {
        if (xb::deleted()) continue;
        Payment p{fnum("TAT"), "", ftextTrim("TVR"), ftextTrim("ENT")};
        if (!p.voucher.empty() && (p.voucher[0] == 'x' || p.voucher[0] == 'y')) p.date = p.voucher.substr(1);
        out.push_back(p);
    }
    if (keep.select("trans")) {
        SETORDER("TVR+ENT");
        for (Payment& p : out)
            if (p.date.empty() && xb::dbSeek(Value::str(p.voucher), 0)) p.date = ftextTrim("TDE");
    }
    std::erase_if(out, [](const Payment& p) { return p.date.size() != 8; });
    std::stable_sort(out.begin(), out.end(), [](const Payment& a, const Payment& b) { return a.date < b.date; });
    return out;
}

double measured(const SchemeRow& r, const std::vector<SoldLine>& bill) {
    const std::vector<SoldLine> period = r.mincal == "1" ? linesDated(r.per1, r.per2) : std::vector<SoldLine>();
    double v = 0;
    for (const SoldLine& l : r.mincal == "1" ? period : bill) {
        if (!r.items.count(l.item)) continue;
        v += r.smv1 == "0" ? l.qty : r.smv1 == "1" ? r2(l.qty * l.rate) : l.qty * l.bulk;
    }
    return v;
}

CreditLine lineOf(const char* kind, const SchemeRow& r, double base, double amount, double qty, double bulk,
                  double value) {
    CreditLine l;
    l.kind = kind, l.name = r.iin, l.sst = r.sst, l.account = r.sah;
    l.rate = r.sre, l.base = base, l.amount = amount, l.qty = qty, l.bulk = bulk, l.measured = value;
    l.freeDays = r.spp, l.rowRate = r.sre, l.rowLess = r.lsre;
    return l;
}

// The header fields of the saved sale bill bbn (btemp in key order); "" when not found.
struct BillHead {
    std::string party, date, number;
    double total = 0;
};
BillHead headOf(const std::string& bbn) {
    areas::Keep keep;
    if (!keep.select("btemp")) return {};
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(bbn), 0)) return {};
    return {ftextTrim("BSC"), ftextTrim("BDE"), GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK")), fnum("BTOT")};
}

// The table locks of cbtemp and cbills, taken in that order and given back on leaving.
struct CreditTablesLock {
    CreditTablesLock() {
        for (const char* t : {"cbtemp", "cbills"}) {
            xb::dbSelectArea(std::string_view(t));
            FILELOCK();
        }
    }
    ~CreditTablesLock() {
        for (const char* t : {"cbtemp", "cbills"}) {
            xb::dbSelectArea(std::string_view(t));
            UN_LOCK();
        }
    }
    CreditTablesLock(const CreditTablesLock&) = delete;
    CreditTablesLock& operator=(const CreditTablesLock&) = delete;
};

}  // namespace

bool openCreditTables() {
    const std::string folder = folders::xdi() + "\\";
    areas::Keep keep;
    bool ok = openSchemeTables();
    if (xb::areaOf("cbtemp") == 0)
        ok &= openTable(0, folder + "cbtemp", "cbtemp", {folder + "cbde1", folder + "cbbn1"});
    if (xb::areaOf("cbills") == 0) ok &= openTable(0, folder + "cbills", "cbills", {folder + "cbbn"});
    return ok;
}

double paymentRate(const SchemeRow& row, int days) {
    return std::max(0.0, row.sre - row.lsre * (days - (row.smv1 == "4" ? row.smv : 0)));
}

std::vector<Settled> settleCredit(const std::vector<Settled>& open, double credit) {
    std::vector<Settled> out;
    double left = r2(credit);
    for (const Settled& b : open) {
        if (left <= 0) break;
        if (b.amount <= 0) continue;
        const double take = r2(std::min(b.amount, left));
        out.push_back({b.bill, take});
        left = r2(left - take);
    }
    return out;
}

std::vector<CreditLine> billCredits(const std::string& bbn) {
    std::vector<CreditLine> out;
    const BillHead head = headOf(bbn);
    const std::string &party = head.party, &date = head.date;
    const double total = head.total;
    const std::string scope = schemeScope("0", party);
    if (scope.empty()) return out;
    const std::vector<SchemeRow> rows = schemeRows("0", scope, date, "0");
    const std::vector<SoldLine> lines = linesOf(bbn);
    for (const SoldLine& l : lines) {
        if (l.rate == 0) continue;
        const std::string levels[] = {"0" + l.item, "1" + seekText("product", l.item, "IGP3"),
                                      "4" + seekText("product", l.item, "IGP5"),
                                      "3" + seekText("product", l.item, "IVC")};
        std::vector<const SchemeRow*> level;
        for (const std::string& key : levels) {
            if (key.size() < 2) continue;
            for (const SchemeRow& r : rows)
                if (r.sigf + r.sigc == key && (((r.fbase == "0" || r.fbase == "1") && r.sst == "1") ||
                                               ((r.sst == "0" || r.sst == "3") && r.fbase == "0")))
                    level.push_back(&r);
            if (!level.empty()) break;
        }
        const double a = r2(l.qty * l.rate), bulk = l.qty * l.bulk;
        for (const SchemeRow* r : level) {
            const double v = r->smv > 0 ? measured(*r, lines) : 0;
            if (r->smv > 0 && v < r->smv) continue;
            const double base = r->sst == "0" ? l.qty : r->sst == "1" ? (r->fbase == "0" ? a : l.bat) : bulk;
            out.push_back(lineOf("A", *r, base, r2(base * r->sre * (r->sst == "1" ? 0.01 : 1)), l.qty, bulk, v));
            break;
        }
    }
    if (total > 0) {
        double q = 0, b = 0;
        for (const SoldLine& l : lines) q += l.qty, b += l.qty * l.bulk;
        std::vector<const SchemeRow*> paymentRows;
        for (const SchemeRow& r : rows)
            if (r.sigf == "2" &&
                ((r.fbase == "2" && r.sst == "1") || ((r.sst == "0" || r.sst == "3") && r.fbase == "1")))
                paymentRows.push_back(&r);
        for (const Payment& p : paymentsOf(bbn)) {
            const int days = std::max(0, int(xb::dateFromDtos(p.date) - xb::dateFromDtos(date)));
            for (const SchemeRow* r : paymentRows) {
                const double v = r->smv1 == "3" ? p.amount : r->smv1 == "4" ? days : 0;
                if (r->smv > 0 && v < r->smv) continue;
                const double rate = paymentRate(*r, days);
                const double qShare = p.amount * q / total, bShare = p.amount * b / total;
                const double amount =
                    r2(r->sst == "1" ? p.amount * rate * 0.01 : (r->sst == "0" ? qShare : bShare) * rate);
                CreditLine l = lineOf("P", *r, p.amount, amount, qShare, bShare, v);
                l.rate = rate, l.days = days, l.payDate = p.date, l.voucher = p.voucher, l.ent = p.ent;
                out.push_back(l);
                break;
            }
        }
    }
    for (const SchemeRow& r : rows) {
        if (r.fbase != "3" || r.sst != "1" || r.sigf != "3") continue;
        if (r.smv > 0 && total < r.smv) continue;
        out.push_back(lineOf("C", r, total, r2(total * r.sre * 0.01), 0, 0, total));
        break;
    }
    return out;
}

bool addBillCredit(const std::string& bbn, const std::string& date, std::string* told) {
    areas::Keep keep;
    keep.keepAlias("cbtemp");
    keep.keepAlias("cbills");
    const CreditTablesLock lock;
    xb::dbSelectArea(std::string_view("cbtemp"));
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        if (told)
            *told = "Scheme already given on bill no:" + headOf(bbn).number + " on date " +
                    body::slashedDate(ftextTrim("BDE1"));
        return false;
    }
    const std::vector<CreditLine> lines = billCredits(bbn);
    double total = 0;
    for (const CreditLine& l : lines) total += l.amount;
    if (lines.empty() || r2(total) == 0) return false;
    xb::dbSelectArea(std::string_view("cbills"));
    for (const CreditLine& l : lines) {
        SETORDER("BBN");
        GHOST2();
        const std::pair<const char*, std::string> texts[] = {
            {"BBN", bbn},        {"SCHT", l.kind},    {"SCHN", l.name},   {"SCHM", l.sst},
            {"SCHH", l.account}, {"DPAY", l.payDate}, {"TVR", l.voucher}, {"ENT", l.ent}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        const std::pair<const char*, double> nums[] = {
            {"SCHR", l.rate},     {"SCHB", l.base},    {"SCHA", l.amount}, {"SCHQ", l.qty},    {"BULK", l.bulk},
            {"TVAL", l.measured}, {"SMV", l.freeDays}, {"PDY", l.days},    {"SRE", l.rowRate}, {"LSRE", l.rowLess}};
        for (const auto& [f, v] : nums) xb::fieldPut(f, Value::num(v, 4));
        xb::dbCommit();
    }
    const BillHead head = headOf(bbn);
    xb::dbSelectArea(std::string_view("cbtemp"));
    SETORDER("BBN");
    GHOST2();
    const std::pair<const char*, std::string> texts[] = {{"BBN", bbn},
                                                         {"BSC", head.party},
                                                         {"BSN", seekText("master", head.party, "MNE").substr(0, 10)},
                                                         {"BDE", head.date},
                                                         {"BDE1", date}};
    for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
    xb::fieldPut("BTOT", Value::num(r2(total), 2));
    xb::dbCommit();
    return true;
}

namespace {

// The party's bills from the note's bill on (the note's bill first, then its later bills by date)
// with their unpaid balances.
std::vector<Settled> openBillsFrom(const std::string& bbn, const std::string& party) {
    std::vector<Settled> out;
    areas::Keep keep;
    if (!keep.select("btemp")) return out;
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(bbn), 0)) return out;
    const std::string from = ftextTrim("BDE") + bbn;
    struct Bill {
        std::string order, key;
        double total;
        bool cash;
    };
    std::vector<Bill> bills;
    SETORDER("BSC+BCE1");
    for (xb::dbSeek(Value::str(xb::padr(party, 5)), 0); !xb::eof() && ftextTrim("BSC") == party; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string key = ftext("BBN"), order = ftextTrim("BDE") + key;
        if (key == bbn || order >= from)
            bills.push_back({key == bbn ? std::string() : order, key, fnum("BTOT"), cashBill(ftext("BCE"))});
    }
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.order < b.order; });
    for (const Bill& b : bills) out.push_back({b.key, billState(b.total, b.cash, billSettled("A", b.key)).open});
    return out;
}

// A row of a voucher buffer, committed at once.
void bufferRow(const char* alias, const std::vector<std::pair<const char*, Value>>& values) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    for (const auto& [f, v] : values) xb::fieldPut(f, v);
    xb::dbCommit();
}

struct NoteLock {
    explicit NoteLock(uint32_t rec) {
        xb::dbSelectArea(std::string_view("cbtemp"));
        xb::dbGoTo(rec);
        RECLOCK();
    }
    ~NoteLock() {
        xb::dbSelectArea(std::string_view("cbtemp"));
        UN_LOCK();
    }
};

}  // namespace

std::string postCreditVoucher(uint32_t rec, const std::string& series) {
    areas::Keep keep;
    keep.keepAlias("cbtemp");
    ledger::BooksOpen books(true);
    // The note stays locked from the check of its voucher to the writing of the new one, so that
    // two nodes never make two vouchers of one note.
    const NoteLock lock(rec);
    xb::dbSelectArea(std::string_view("cbtemp"));
    if (xb::deleted() || ftext("BBN") == kFreedNote || !ftextTrim("TVR").empty()) return {};
    const std::string bbn = ftext("BBN"), party = ftextTrim("BSC"), date = ftextTrim("BDE1");
    const double total = r2(fnum("BTOT"));
    if (total == 0) return {};
    std::map<std::string, double> byAccount;
    std::vector<std::string> accounts;
    {
        areas::Keep k2;
        xb::dbSelectArea(std::string_view("cbills"));
        SETORDER("BBN");
        for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
            if (xb::deleted()) continue;
            const std::string a = ftextTrim("SCHH");
            if (!byAccount.count(a)) accounts.push_back(a);
            byAccount[a] += fnum("SCHA");
        }
    }
    if (!emptyBuffer("trans2") || !emptyBuffer("tbpaid")) return {};
    const std::string text = "Scheme discount on bill no.:" + headOf(bbn).number;
    int ent = 0;
    auto row = [&](const std::string& account, double tat) {
        const std::string e = xb::strZero(++ent, 3);
        bufferRow("trans2", {{"TVR", Value::str("")},
                             {"ENT", Value::str(e)},
                             {"TCE", Value::str(xb::padr(account, 5))},
                             {"TAT", Value::num(r2(tat), 2)},
                             {"TTE", Value::str("0")},
                             {"TTE1", Value::str("0")},
                             {"TDE", Value::str(date)},
                             {"DES", Value::str(text)},
                             {"VTYPE", Value::str(series)}});
    };
    row(party, total);
    for (const std::string& a : accounts) row(a, -byAccount[a]);
    for (const Settled& s : settleCredit(openBillsFrom(bbn, party), total))
        bufferRow("tbpaid", {{"TVR", Value::str("")},
                             {"ENT", Value::str("001")},
                             {"BILLCODE", Value::str("A")},
                             {"BBN", Value::str(s.bill)},
                             {"BTE", Value::str("0")},
                             {"TAT", Value::num(s.amount, 2)},
                             {"BTE0", Value::str("0")}});
    rs::XCW.setPublic(Value::str("n"));
    rs::XDT.setPublic(Value::str(date));
    rs::MTDE.setPublic(Value::date(xb::dateFromDtos(date)));
    rs::MVTYPE.setPublic(Value::str(series));
    rs::MTTE.setPublic(Value::str("0"));
    rs::MVNO.setPublic(Value::num(0));
    rs::STVR.setPublic(Value::str(""));
    TTRANS();
    const std::string tvr = xb::rtrim(rs::STVR.text());
    emptyBuffer("trans2");
    emptyBuffer("tbpaid");
    if (tvr.empty()) return {};
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTo(rec);
    xb::fieldPut("TVR", Value::str(tvr));
    xb::dbCommit();
    return tvr;
}

void cancelCreditNote(uint32_t rec, bool withNote) {
    areas::Keep keep;
    keep.keepAlias("cbtemp");
    keep.keepAlias("cbills");
    ledger::BooksOpen books(true);
    // The whole cancellation under the table locks of both, as the note was written: no node
    // posts its voucher or reads half its lines meanwhile.
    const CreditTablesLock lock;
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted() || ftext("BBN") == kFreedNote) return;
    const std::string bbn = ftext("BBN");
    if (const std::string tvr = ftextTrim("TVR"); !tvr.empty()) {
        RTRANS(tvr, true);
        xb::dbSelectArea(std::string_view("cbtemp"));
        xb::dbGoTo(rec);
        xb::fieldPut("TVR", Value::str(""));
        xb::dbCommit();
    }
    if (!withNote) return;
    xb::dbSelectArea(std::string_view("cbills"));
    SETORDER("BBN");
    std::vector<uint32_t> lines;
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip())
        if (!xb::deleted()) lines.push_back(xb::recNo());
    for (uint32_t r : lines) {
        xb::dbGoTo(r);
        xb::fieldPut("BBN", Value::str(kFreedNote));
        xb::dbDelete();
    }
    xb::dbCommit();
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTo(rec);
    xb::fieldPut("BBN", Value::str(kFreedNote));
    xb::dbDelete();
    xb::dbCommit();
}

}  // namespace kx
