// Bill reversal: a saved sale (ERBILL) or purchase (PNRBILL) undone for an edit, a deletion or a
// cancellation, and the purchase challans a purchase consumes.
#include "billing/saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "billing/bizfields.h"
#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/procs.h"
#include "billing/roundoff.h"
#include "billing/saving_internal.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {
using xb::Value;
}  // namespace

void ERBILL(bool cancel, std::string* voucher) {
    xb::DeferredSync sync;
    areas::Keep keep;
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const std::string current = xb::padr(rs::SBBN.text(), 7);
    const std::vector<std::string> keys = listedBillKeys();
    const std::vector<uint32_t> only = listedLineRecords();
    const std::string savedActs = rs::P_ACTS.text();

    if (!cancel) {
        // A bill reversed to be saved again, and the challans the save consumes (the other bills
        // listed, given up here), keep their saved copy until the new save is whole; a new bill's
        // copy holds the challans alone. A bill given up leaves no copy to put back.
        uint32_t own = 0;
        std::vector<std::string> challans;
        for (const std::string& key : keys) {
            if (!seekKey("btemp", "BBN", key)) continue;
            if (key != current) {
                challans.push_back(key);
                continue;
            }
            own = xb::recNo();
            selectKeyed("bills", "BBN+ENT");
            for (xb::dbSeek(Value::str(key), 0); own && !xb::eof() && ftext("BBN") == key; xb::dbSkip())
                if (!only.empty() && std::find(only.begin(), only.end(), xb::recNo()) == only.end()) own = 0;
        }
        if (own || !challans.empty()) keepSavedCopy(current, cch, own, challans);
    }

    for (const std::string& key : keys) {
        // Another bill than the one in hand is always given up whole.
        const bool cancelThis = cancel || key != current;
        if (!seekKey("btemp", "BBN", key)) continue;
        const uint32_t head = xb::recNo();
        const std::string party = ftext("BSC");
        const std::string poster = ftext("BCE") == "1" ? std::string("ACASH") : party;
        const double oldTotal = fnum("BTOT");
        const std::string doctype = ftext("DOCTYPE");
        const bool spot = ftext("EPMTFLAG") == "1";
        const std::string d10c = ftext("D10C"), d12 = ftext("D12"), refInv = ftext("REF_INV");
        const std::string consignment = consignmentBusiness() ? ftextRtrim("LTVR") : std::string();
        if (voucher) *voucher = consignment;
        rs::P_ACTS.setPublic(Value::str(ftext("ACTS")));

        std::vector<uint32_t> lines;
        int all = 0;
        selectKeyed("bills", "BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            ++all;
            if (only.empty() || std::find(only.begin(), only.end(), xb::recNo()) != only.end())
                lines.push_back(xb::recNo());
        }
        const bool whole = static_cast<int>(lines.size()) == all;
        if (cancelThis) dropSavedCopy(key, cch);
        // The postings go first, then the rows.
        const LinesPosted taken = postSavedSale(head, lines, whole, true);
        for (uint32_t r : lines) {
            selectKeyed("bills", "BBN+ENT");
            xb::dbGoTo(r);
            // The order gets back what the line executed.
            executeOrder(ftext("OREC1"), -fnum("BQY"));
            selectKeyed("bills", "BBN+ENT");
            xb::dbGoTo(r);
            const std::string goods = ftext("BGC"), ent = ftext("ENT"), stock = ftext("STOCK");
            const std::string letter = formLetter(ftext("BOD"), goods);
            if (stock == "0" || xb::rtrim(stock).empty())
                removeLots("q" + key + ent);
            else if (accountField(goods, "COSTC") == "1")
                REVCOST("S" + key + ent);
            if (whole && !letter.empty() && letter != "0" && letter != " ") {
                areas::Keep k2;
                if (seekKey("forms", "FBN", key + letter + "0")) giveUpRow("FBN", kZeroKey);
            }
            selectKeyed("bills", "BBN+ENT");
            xb::dbGoTo(r);
            giveUpRow("BBN", kZeroKey);
        }
        if (!whole) {
            // Part of the bill was taken: its other lines, bottom rows and header stay; the
            // header's totals lose what was taken.
            selectKeyed("btemp", "BBN");
            xb::dbGoTo(head);
            RECLOCK();
            xb::fieldPut("BTOT", Value::num(round2(fnum("BTOT") - taken.amount), 2));
            xb::fieldPut("QYTOT", Value::num(fnum("QYTOT") - taken.qty, 3));
            xb::dbCommit();
            UN_LOCK();
            moveBalance(poster, taken.amount, {});
            continue;
        }

        // Bottom rows, challan and text rows.
        const std::string nkey = cch + key;
        std::vector<uint32_t> rows;
        selectKeyed("nara1", "BBN+BDC");
        for (xb::dbSeek(Value::str(nkey), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip())
            rows.push_back(xb::recNo());
        for (uint32_t r : rows) {
            xb::dbGoTo(r);
            giveUpRow("BBN", "00000000");
        }
        if (spot) EPMTDEL(cancelThis, key);
        moveBalance(poster, oldTotal, {});
        // The consignment voucher goes with the bill's lines.
        if (!consignment.empty() && consignment[0] == 'T' && consignment != kConsignmentBegun)
            RTRANS(consignment, true);
        // The purchases this sale sold in transit may be sold in transit again.
        if (inTransit(d12)) markTransit(d10c, std::string(7, ' '), &key);
        if (cancelThis) {
            selectKeyed("btemp", "BBN");
            xb::dbGoTo(head);
            if (doctype == "1" && !xb::alltrim(refInv).empty()) {
                std::string invoice = refInv;
                SETDBCRFLG("C", invoice, true);
                billRowWritten();
                selectKeyed("btemp", "BBN");
                xb::dbGoTo(head);
            }
            giveUpRow("BBN", kZeroKey);
            if (key == current) rs::FONCE.set(Value::num(0));
        }
    }
    rs::P_ACTS.setPublic(Value::str(savedActs));
}

namespace {

// Gives up the purchase line rows of records lines (their lot or cost-centre rows and their
// manufacturer's details first).
void giveUpPurchaseLines(const std::string& key, const std::vector<uint32_t>& lines) {
    for (uint32_t r : lines) {
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        executeOrder(ftext("OREC1"), -fnum("BQY"), "order4");
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        if (const std::string stock = ftext("STOCK"); stock == "0" || xb::rtrim(stock).empty())
            removeLots("p" + key + ftext("ENT"));
        else if (accountField(ftext("BGC"), "COSTC") == "1")
            REVCOST("P" + key + ftext("ENT"));
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        const std::string ent = ftext("ENT");
        // The line's manufacturer's details go before the line.
        if (xb::areaOf(kMakerTable) != 0 && seekKey(kMakerTable, "BBN+ENT", key + ent)) giveUpRow("BBN", kZeroKey);
        selectKeyed("pbills", "BBN+ENT");
        xb::dbGoTo(r);
        giveUpRow("BBN", kZeroKey);
    }
}

// Reverses the saved purchase key: lines, bottom rows, forms rows, the supplier's credit and MCB;
// cancel gives up its header too. False when there is no such purchase.
bool reversePurchase(const std::string& key, bool cancel) {
    if (!seekKey("pbtemp", "BBN", key)) return false;
    const uint32_t head = xb::recNo();
    const std::string party = ftext("BSC");
    const double oldTotal = fnum("BTOT");
    const bool challan = ftext("BCE1") == "1";
    const std::string doctype = ftext("DOCTYPE"), refInv = ftext("REF_INV");
    const std::string savedActs = rs::P_ACTS.text();
    rs::P_ACTS.setPublic(Value::str(ftext("ACTS")));
    // A purchase reversed to be saved again keeps its saved copy until the new save is whole.
    if (cancel)
        dropSavedCopy(key, "x");
    else
        keepSavedCopy(key, "x", head);
    // The postings go first, then the rows.
    postSavedPurchase(head, true);
    std::vector<uint32_t> lines;
    selectKeyed("pbills", "BBN+ENT");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) lines.push_back(xb::recNo());
    giveUpPurchaseLines(key, lines);
    const std::string nkey = "x" + key;
    std::vector<uint32_t> rows;
    selectKeyed("nara1", "BBN+BDC");
    for (xb::dbSeek(Value::str(nkey), 0); !xb::eof() && ftext("BBN") == nkey; xb::dbSkip()) rows.push_back(xb::recNo());
    for (uint32_t r : rows) {
        xb::dbGoTo(r);
        giveUpRow("BBN", "00000000");
    }
    {
        selectKeyed("forms", "FBN");
        std::vector<uint32_t> forms;
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("FBN") == key; xb::dbSkip())
            if (ftext("FAN") == "1") forms.push_back(xb::recNo());
        for (uint32_t r : forms) {
            xb::dbGoTo(r);
            giveUpRow("FBN", kZeroKey);
        }
    }
    if (!challan) moveBalance(party, -oldTotal, {});
    selectKeyed("pbtemp", "BBN");
    xb::dbGoTo(head);
    if (doctype == "2" && !xb::alltrim(refInv).empty()) {
        std::string invoice = refInv;
        SETDBCRFLG("D", invoice, true);
        billRowWritten();
        selectKeyed("pbtemp", "BBN");
        xb::dbGoTo(head);
    }
    if (cancel) giveUpRow("BBN", kZeroKey);
    rs::P_ACTS.setPublic(Value::str(savedActs));
    return true;
}

}  // namespace

void PNRBILL(bool cancel) {
    xb::DeferredSync sync;
    areas::Keep keep;
    if (reversePurchase(xb::padr(rs::SBBN.text(), 7), cancel) && cancel) rs::FONCE.set(Value::num(0));
}

namespace {

// The purchase challans the purchase in hand consumes are kept with its saved copy before they
// go: an edited purchase's copy (written by its reversal, its own rows as they were) takes them
// in, and a new purchase's copy holds them alone under a passing name until its key is reserved.
void keepConsumedChallans(const std::string& current) {
    std::vector<std::string> challans;
    for (const std::string& key : listedBillKeys())
        if (key != current && seekKey("pbtemp", "BBN", key) && ftext("BCE1") == "1") challans.push_back(key);
    if (challans.empty()) return;
    const std::string file = keptFile("x", current);
    if (rs::FONCE.number() == 0 || !xb::fileExists(file)) {
        keepSavedCopy(current, "x", 0, challans);
        return;
    }
    // The copy as its reversal wrote it, its END line left off, and the challans' part after it.
    const std::string kept = xb::memoRead(file);
    const size_t end = kept.rfind("END\t");
    if (end == std::string::npos) return;
    const std::string part = copyText({}, "x", 0, challans, false);
    writeKeptFile(file, endKept(kept.substr(0, end) + part.substr(part.find('\n') + 1)));
}

}  // namespace

bool purchaseTakesChallans() {
    const std::string current = xb::padr(rs::SBBN.text(), 7);
    for (const std::string& key : listedBillKeys())
        if (key != current) return true;
    return false;
}

void consumePurchaseChallans() {
    xb::DeferredSync sync;
    areas::Keep keep;
    const std::string current = xb::padr(rs::SBBN.text(), 7);
    const std::vector<uint32_t> only = listedLineRecords();
    keepConsumedChallans(current);
    for (const std::string& key : listedBillKeys()) {
        if (key == current || !seekKey("pbtemp", "BBN", key) || ftext("BCE1") != "1") continue;
        const uint32_t head = xb::recNo();
        std::vector<uint32_t> lines;
        int all = 0;
        selectKeyed("pbills", "BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            ++all;
            if (only.empty() || std::find(only.begin(), only.end(), xb::recNo()) != only.end())
                lines.push_back(xb::recNo());
        }
        if (lines.empty()) continue;
        if (static_cast<int>(lines.size()) == all) {
            // Every line was taken: the challan goes.
            reversePurchase(key, true);
            continue;
        }
        // Part of the challan was taken: its stock goes back, its other lines and header stay and
        // the header's totals lose what was taken.
        postSavedPurchase(head, true, &lines);
        double amount = 0, qty = 0;
        for (uint32_t r : lines) {
            selectKeyed("pbills", "BBN+ENT");
            xb::dbGoTo(r);
            amount += fnum("BAT");
            qty += fnum("BQY");
        }
        giveUpPurchaseLines(key, lines);
        selectKeyed("pbtemp", "BBN");
        xb::dbGoTo(head);
        RECLOCK();
        xb::fieldPut("BTOT", Value::num(round2(fnum("BTOT") - amount), 2));
        xb::fieldPut("QYTOT", Value::num(fnum("QYTOT") - qty, 3));
        xb::dbCommit();
        UN_LOCK();
    }
}

}  // namespace kx
