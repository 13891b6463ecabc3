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

// Key a cancelled note and its scheme lines take just before deletion; postCreditVoucher and
// cancelCreditNote refuse a note that carries it, and the print skips it.
const std::string kFreedNote = "0000000";

// Rounds to cents by scaling, rounding half away from zero and scaling back: 12.3456 gives
// 1234.56, then 1235, then 12.35. Money values here pass through it before they are compared or
// stored.
double r2(double v) { return std::round(v * 100) / 100; }

// The header fields of the saved sale bill bbn (btemp in key order); "" when not found.
struct BillHead {
    std::string party, date, number;
    double total = 0;
};
// Seeks the bill on the BBN order of btemp inside a Keep, so the caller's area comes back
// afterwards. A missing table or bill gives an empty head, which callers detect by its blank
// party.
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
    // Both holders, addBillCredit and cancelCreditNote, take the locks in one order: cbtemp, then
    // cbills. They declare their Keep before this lock, so the locks are released first and the
    // saved areas are put back afterwards.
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
    // Copying is barred so one set of locks is never released twice.
    CreditTablesLock(const CreditTablesLock&) = delete;
    CreditTablesLock& operator=(const CreditTablesLock&) = delete;
};

}  // namespace

// Each table is opened only when no area holds its alias. The &= keeps trying the later opens
// after a failure and still reports it, and the Keep puts the caller's area back.
bool openCreditTables() {
    const std::string folder = folders::xdi() + "\\";
    areas::Keep keep;
    bool ok = openSchemeTables();
    if (xb::areaOf("cbtemp") == 0)
        ok &= openTable(0, folder + "cbtemp", "cbtemp", {folder + "cbde1", folder + "cbbn1"});
    if (xb::areaOf("cbills") == 0) ok &= openTable(0, folder + "cbills", "cbills", {folder + "cbbn"});
    return ok;
}

// Bills with no positive balance are skipped, and the loop stops once the credit is spent; credit
// beyond all balances is not returned. Example: balances 300, 0 and 500 with a credit of 650 give
// 300 on the first bill and 350 on the third.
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

std::vector<SchemeCredit> billCredits(const std::string& bbn) {
    const BillHead head = headOf(bbn);
    // A bill absent from btemp has no party and earns no lines.
    if (head.party.empty()) return {};
    return billSchemeCredits("0", head.party, head.date, bbn, head.total);
}

bool addBillCredit(const std::string& bbn, const std::string& date, std::string* told) {
    areas::Keep keep;
    keep.keepAlias("cbtemp");
    keep.keepAlias("cbills");
    // Held through the check and both writes, so a second node cannot pass the check for the same
    // bill before this note is written.
    const CreditTablesLock lock;
    xb::dbSelectArea(std::string_view("cbtemp"));
    SETORDER("BBN");
    // Any live note on the bill refuses it and nothing is written; told gets the bill's number and
    // the processing date of the note already there.
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        if (told)
            *told = "Scheme already given on bill no:" + headOf(bbn).number + " on date " +
                    body::slashedDate(ftextTrim("BDE1"));
        return false;
    }
    const std::vector<SchemeCredit> lines = billCredits(bbn);
    double total = 0;
    for (const SchemeCredit& l : lines) total += l.amount;
    // A bill earning nothing (no lines, or lines summing to 0.00) writes neither lines nor note
    // and leaves told untouched.
    if (lines.empty() || r2(total) == 0) return false;
    xb::dbSelectArea(std::string_view("cbills"));
    // One cbills row per scheme line, each committed as soon as it is filled.
    for (const SchemeCredit& l : lines) {
        SETORDER("BBN");
        GHOST2();
        putSchemeCredit(bbn, l);
        xb::dbCommit();
    }
    const BillHead head = headOf(bbn);
    xb::dbSelectArea(std::string_view("cbtemp"));
    SETORDER("BBN");
    GHOST2();
    // BSN keeps the first 10 characters of the party's MNE from master. BTOT is the rounded sum of
    // the lines, which the voucher later splits back by account.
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
    // Date plus key orders the bills, so a bill dated the same day as the note's bill is taken
    // only when its key sorts after it.
    const std::string from = ftextTrim("BDE") + bbn;
    struct Bill {
        std::string order, key;
        double total;
        bool cash;
    };
    std::vector<Bill> bills;
    SETORDER("BSC+BCE1");
    // The party code is padded to 5 characters to seek on BSC+BCE1, and the scan stops at the
    // first row of another party.
    for (xb::dbSeek(Value::str(xb::padr(party, 5)), 0); !xb::eof() && ftextTrim("BSC") == party; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string key = ftext("BBN"), order = ftextTrim("BDE") + key;
        // The note's own bill gets an empty sort key, so the stable sort puts it first, ahead of
        // the later bills ordered by date and key.
        if (key == bbn || order >= from)
            bills.push_back({key == bbn ? std::string() : order, key, fnum("BTOT"), cashBill(ftext("BCE"))});
    }
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.order < b.order; });
    // The open balance comes from billState over the bill's total, its cash flag and its
    // settlements under code "A".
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
    // Leaves cbtemp positioned on rec, which postCreditVoucher then reads without moving again.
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
    // A deleted or freed note, or one that already has a voucher, posts nothing.
    if (xb::deleted() || ftext("BBN") == kFreedNote || !ftextTrim("TVR").empty()) return {};
    const std::string bbn = ftext("BBN"), party = ftextTrim("BSC"), date = ftextTrim("BDE1");
    const double total = r2(fnum("BTOT"));
    if (total == 0) return {};
    // Sums SCHA per SCHH account. The accounts list keeps the order each account was first seen,
    // so the voucher entries follow the order of the note's lines.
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
    // Nothing is built unless emptyBuffer succeeds for both trans2 and tbpaid. The same calls are
    // made again after posting, whether or not the posting succeeded.
    if (!emptyBuffer("trans2") || !emptyBuffer("tbpaid")) return {};
    const std::string text = "Scheme discount on bill no.:" + headOf(bbn).number;
    int ent = 0;
    // Entries are numbered 001 upward. Example: a note of 150 with lines of 100 on account X and
    // 50 on account Y gives 001 the party +150, 002 X -100 and 003 Y -50.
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
    // Every settlement row names entry 001, which is the party's entry, and bill code "A". The
    // credit settles the note's bill first, then the party's later bills.
    for (const Settled& s : settleCredit(openBillsFrom(bbn, party), total))
        bufferRow("tbpaid", {{"TVR", Value::str("")},
                             {"ENT", Value::str("001")},
                             {"BILLCODE", Value::str("A")},
                             {"BBN", Value::str(s.bill)},
                             {"BTE", Value::str("0")},
                             {"TAT", Value::num(s.amount, 2)},
                             {"BTE0", Value::str("0")}});
    const std::string tvr = postNewVoucher(date, series);
    emptyBuffer("trans2");
    emptyBuffer("tbpaid");
    // When posting yields no key, the note keeps a blank TVR and stays pickable by VIPRG6.
    if (tvr.empty()) return {};
    // Reselects cbtemp and returns to rec, so that TVR is written on the note whatever area and
    // record the posting calls left current.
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
    // A record past the end, or one already deleted or freed, is left alone.
    if (xb::eof() || xb::deleted() || ftext("BBN") == kFreedNote) return;
    const std::string bbn = ftext("BBN");
    // The voucher is reversed and TVR is cleared and committed before the lines are touched. So
    // with withNote false, the note is again without a voucher and can be posted anew.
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
    // Record numbers are gathered first because rewriting BBN moves each line out of the BBN order
    // that the scan walks.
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
    // The note also takes the freed key before its deletion, so no later seek on its bill finds
    // it.
    xb::fieldPut("BBN", Value::str(kFreedNote));
    xb::dbDelete();
    xb::dbCommit();
}

}  // namespace kx
