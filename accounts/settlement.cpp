// Bill-wise settlement of one bill: the party's open documents and the bill's rows.
#include "accounts/settlement.h"

#include <algorithm>
#include <cmath>

#include "accounts/books_util.h"
#include "accounts/procs.h"
#include "accounts/vouchers.h"
#include "core/billstatus.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using books::key5;
using books::selectOrder;
using xb::Value;

// The sum of bpaid rows whose TVR (+ ENT) begins with prefix.
double paidBy(areas::Keep& keep, const std::string& prefix) {
    // Seeks the first bpaid row at prefix on TVR order and walks on while TVR followed by ENT
    // still begins with prefix. A posting-line prefix (8-character key + 3-character line)
    // therefore matches that line's rows only, while an "X"/"Y" + key prefix of 8 characters
    // matches every row of that bill or note, whatever its line. Rows whose BILLCODE is "P" are
    // left out of the sum, and the sum is 0 when the order can't be selected.
    if (!selectOrder(keep, "BPAID", "TVR")) return 0;
    double s = 0;
    for (xb::dbSeek(Value::str(prefix), 0); !xb::eof() && (ftext("TVR") + ftext("ENT")).rfind(prefix, 0) == 0;
         xb::dbSkip(1))
        if (ftext("BILLCODE") != "P") s += fnum("TAT");
    return areas::round(s, 2);
}

// The header tables' documents of the party for a bill of the kind.
void headerDocuments(areas::Keep& keep, bool sale, const std::string& party, bool forSaleBill,
                     std::vector<OpenDocument>& out) {
    const char* alias = sale ? "BTEMP" : "PBTEMP";
    if (!selectOrder(keep, alias, "BSC")) return;
    struct Head {
        std::string key, date, series;
        double number, total;
        bool credit;
    };
    // The headers are gathered before any sum is taken because paidBy selects BPAID and moves its
    // pointer, which would break a skip loop still running on the header table.
    std::vector<Head> heads;
    for (xb::dbSeek(Value::str(party), 0); !xb::eof() && ftext("BSC") == party; xb::dbSkip(1))
        heads.push_back({ftext("BBN"), ftext("BDE"), xb::rtrim(ftext(sale ? "BTI" : "BNK2")), fnum("BNK"), fnum("BTOT"),
                         ftextTrim("BCE") == "0"});
    for (const Head& h : heads) {
        // Sale side for a sale bill: its notes; purchase side for a sale bill: its purchase bills.
        const bool wanted = !h.credit || (sale == forSaleBill ? h.total < 0 : h.total > 0);
        if (!wanted) continue;
        const std::string tvr = std::string(sale ? "X" : "Y") + h.key;
        // Example: a note with BTOT -500 and bpaid rows of 200 under its "X" + key prefix has 300
        // open.
        const double open = areas::round(std::fabs(h.total) - paidBy(keep, tvr), 2);
        // Headers with nothing open, or an open amount that counts as zero, are not offered; the
        // ones kept carry line "000".
        if (open > 0 && !areas::countsAsZero(open))
            out.push_back({tvr, "000", h.date, party, h.series, h.number, open});
    }
}

}  // namespace

std::vector<OpenDocument> openDocuments(std::string_view partyArg, std::string_view kind) {
    // A kind other than "B" is taken as a sale bill.
    const std::string party = key5(partyArg);
    const bool saleBill = kind != "B";
    areas::OpenIfNeeded t("TRANS", "tce", "tvr"), b("BTEMP", "bbn1", "bsc"), p("PBTEMP", "pbsc", "pbbn1"),
        bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    std::vector<OpenDocument> out;
    if (selectOrder(keep, "TRANS", "TCE")) {
        std::vector<OpenDocument> lines;
        for (xb::dbSeek(Value::str(party), 0); !xb::eof() && ftext("TCE") == party; xb::dbSkip(1)) {
            const double amt = fnum("TAT");
            // A sale bill takes only the party's negative posting lines and a purchase bill only
            // its positive ones; zero lines are never offered.
            if (saleBill ? amt <= 0 : amt >= 0) continue;
            lines.push_back(
                {ftext("TVR"), ftext("ENT"), ftext("TDE"), party, ftext("VTYPE"), fnum("VNO"), std::fabs(amt)});
        }
        // As in headerDocuments, the lines are collected first because paidBy moves off the TRANS
        // scan. Example: TAT -1000 with 400 already paid leaves 600 open.
        for (OpenDocument& d : lines) {
            d.open = areas::round(d.open - paidBy(keep, d.tvr + d.ent), 2);
            if (d.open > 0 && !areas::countsAsZero(d.open)) out.push_back(d);
        }
    }
    headerDocuments(keep, true, party, saleBill, out);
    headerDocuments(keep, false, party, saleBill, out);
    // Dates are "yyyymmdd", so comparing date + tvr + ent as strings sorts by date first; the sort
    // is stable, so equal keys keep their collected order.
    std::stable_sort(out.begin(), out.end(), [](const OpenDocument& x, const OpenDocument& y) {
        return x.date + x.tvr + x.ent < y.date + y.tvr + y.ent;
    });
    return out;
}

double documentOpen(std::string_view tvrArg, std::string_view entArg) {
    // Padding to 8 and 3 characters matches the stored key widths, so short arguments still seek
    // correctly.
    const std::string tvr = xb::padr(tvrArg, 8), ent = xb::padr(entArg, 3);
    areas::OpenIfNeeded t("TRANS", "tvr"), b("BTEMP", "bbn1"), p("PBTEMP", "pbbn1"), bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    double amount = 0;
    std::string prefix = tvr + ent;
    // For a bill or note, characters 2 to 8 are its header key, and the prefix drops the line so
    // that rows of every line are subtracted.
    if (tvr[0] == 'X' || tvr[0] == 'Y') {
        // A bill or note used as the credit: its rows count whatever their line.
        if (!selectOrder(keep, tvr[0] == 'X' ? "BTEMP" : "PBTEMP", "BBN") ||
            !xb::dbSeek(Value::str(tvr.substr(1, 7)), 0))
            return 0;
        amount = std::fabs(fnum("BTOT"));
        prefix = tvr;
    } else {
        if (!selectOrder(keep, "TRANS", "TVR") || !xb::dbSeek(Value::str(prefix), 0)) return 0;
        amount = std::fabs(fnum("TAT"));
    }
    // An overpaid document gives 0, never a negative amount.
    return std::max(0.0, areas::round(amount - paidBy(keep, prefix), 2));
}

OpenDocument documentInfo(std::string_view tvrArg, std::string_view entArg) {
    const std::string tvr = xb::padr(tvrArg, 8), ent = xb::padr(entArg, 3);
    areas::OpenIfNeeded t("TRANS", "tvr"), b("BTEMP", "bbn1"), p("PBTEMP", "pbbn1");
    areas::Keep keep;
    // The seventh field, open, is left 0; the eighth carries the absolute total or TAT. When
    // nothing is found, the default value with an empty tvr is returned.
    if (tvr[0] == 'X' || tvr[0] == 'Y') {
        const bool sale = tvr[0] == 'X';
        if (!selectOrder(keep, sale ? "BTEMP" : "PBTEMP", "BBN") || !xb::dbSeek(Value::str(tvr.substr(1, 7)), 0))
            return {};
        return {tvr,         ent, ftext("BDE"),           ftext("BSC"), xb::rtrim(ftext(sale ? "BTI" : "BNK2")),
                fnum("BNK"), 0,   std::fabs(fnum("BTOT"))};
    }
    if (!selectOrder(keep, "TRANS", "TVR") || !xb::dbSeek(Value::str(tvr + ent), 0)) return {};
    return {tvr, ent, ftext("TDE"), ftext("TCE"), ftext("VTYPE"), fnum("VNO"), 0, std::fabs(fnum("TAT"))};
}

std::vector<SettlementRow> billRows(std::string_view kind, std::string_view key) {
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    std::vector<SettlementRow> out;
    // kind is padded to 1 character and key to 7, matching BILLCODE + BBN on the BILLCODE order,
    // so the loop stops at the first row of another bill.
    const std::string codeKey = xb::padr(kind, 1) + xb::padr(key, 7);
    if (!selectOrder(keep, "BPAID", "BILLCODE")) return out;
    for (xb::dbSeek(Value::str(codeKey), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == codeKey; xb::dbSkip(1))
        out.push_back({ftext("TVR"), ftext("ENT"), fnum("TAT")});
    return out;
}

bool saveBillRows(std::string_view kindArg, std::string_view keyArg, const std::vector<SettlementRow>& rows) {
    // Any kind other than "B" is treated as the sale side "A".
    const std::string kind = kindArg == "B" ? "B" : "A", key = xb::padr(keyArg, 7);
    const char* alias = kind == "A" ? "BTEMP" : "PBTEMP";
    areas::OpenIfNeeded b("BTEMP", "bbn1"), p("PBTEMP", "pbbn1"), bp("BPAID", "bpaid1", "bpaid2"), t("TRANS", "tvr");
    areas::Keep keep;
    if (!selectOrder(keep, alias, "BBN") || !xb::dbSeek(Value::str(key), 0)) return false;
    // The header's record number is kept so that the record can be found again after other tables
    // are selected, and the total and BCE are read from it once it is locked.
    const uint32_t header = xb::recNo();
    RECLOCK();
    xb::dbGoTo(header);
    const double total = fnum("BTOT");
    const bool cash = cashBill(ftext("BCE"));

    // The old rows freed one by one, the new ones written under the table lock.
    std::vector<uint32_t> written;
    // When BPAID can't be selected, no rows are replaced, yet the status below is still recomputed
    // and written.
    if (selectOrder(keep, "BPAID", "BILLCODE")) {
        books::freeBillRows(keep, kind + key);
        selectOrder(keep, "BPAID", "TVR");
        FILELOCK();
        for (const SettlementRow& r : rows) {
            // Zero rows are not written, so giving a document 0 drops it from the bill.
            if (areas::countsAsZero(r.amount)) continue;
            GHOST2();
            // The new record numbers are kept because their BTE can only be set once the status is
            // known, after the commit.
            written.push_back(xb::recNo());
            xb::fieldPut("BILLCODE", Value::str(kind));
            xb::fieldPut("BBN", Value::str(key));
            xb::fieldPut("TVR", Value::str(r.tvr));
            xb::fieldPut("ENT", Value::str(r.ent));
            xb::fieldPut("TAT", Value::num(areas::round(r.amount, 2)));
            xb::fieldPut("BTE0", Value::str("0"));
        }
        xb::dbCommit();
        UN_LOCK();
    }
    // The status is taken only after the new rows are committed, from the bill's total, its cash
    // flag and billSettled for this kind and key.
    const BillState st = billState(total, cash, billSettled(kind, key));
    if (keep.select("BPAID")) {
        FILELOCK();
        for (uint32_t r : written) {
            xb::dbGoTo(r);
            xb::fieldPut("BTE", Value::str(st.status));
        }
        xb::dbCommit();
        UN_LOCK();
    }
    // The header receives the same status and its open amount in BTOT1, and the last UN_LOCK ends
    // the hold taken by RECLOCK above.
    keep.select(alias);
    xb::dbGoTo(header);
    xb::fieldPut("BTE", Value::str(st.status));
    xb::fieldPut("BTOT1", Value::num(st.open));
    xb::dbCommit();
    UN_LOCK();
    return true;
}

NoteUse noteUse(std::string_view kind, std::string_view keyArg) {
    NoteUse use;
    const std::string key = xb::padr(keyArg, 7);
    // The note's rows are the bpaid rows whose TVR is exactly "Y" (purchase) or "X" (sale) + key;
    // their BILLCODE and BBN name the bills it paid.
    const std::string tvr = std::string(kind == "B" ? "Y" : "X") + key;
    areas::OpenIfNeeded b("BTEMP", "bbn1"), p("PBTEMP", "pbbn1"), bp("BPAID", "bpaid1", "bpaid2");
    areas::Keep keep;
    if (selectOrder(keep, kind == "B" ? "PBTEMP" : "BTEMP", "BBN") && xb::dbSeek(Value::str(key), 0))
        use.amount = std::fabs(fnum("BTOT"));
    double adjusted = 0;
    if (selectOrder(keep, "BPAID", "TVR"))
        for (xb::dbSeek(Value::str(tvr), 0); !xb::eof() && ftext("TVR") == tvr; xb::dbSkip(1)) {
            use.rows.push_back({ftext("BILLCODE"), ftext("BBN"), fnum("TAT")});
            adjusted += fnum("TAT");
        }
    // Example: a note of BTOT -500 with rows of 200 and 150 has a balance of 150. A note that is
    // not found keeps amount 0 and balance 0, but its rows are still listed.
    use.balance = std::max(0.0, areas::round(use.amount - adjusted, 2));
    return use;
}

SettlementRow withoutVoucher(std::string_view kind, std::string_view date, double amount) {
    const std::string d = xb::padr(date, 8);
    // The date is padded to 8 characters and its characters 2 to 8 follow the letter, so rows of
    // the same bill and day get the same tvr and ent.
    return {std::string(kind == "B" ? "y" : "x") + d.substr(1, 7), "001", amount};
}

}  // namespace kx
