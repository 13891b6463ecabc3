// The bill-wise dialog of one bill (its settlement rows edited against the party's open
// documents) and the view of where a note was adjusted.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/settlement.h"
#include "accounts/settlement_list.h"
#include "accounts/settlement_screen.h"
#include "accounts/ventry_fields.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::selectOrder;
using xb::Value;

// Amounts are shown 12 wide with 2 decimals, so the columns of every list line up.
std::string moneySettlementScreen(double v) { return xb::strNum(v, 12, 2); }

std::string dayText(const std::string& dtos) {
    // A date that is not 8 characters shows as 8 spaces, keeping the columns aligned.
    return dtos.size() == 8 ? xb::dtoc(xb::dateFromDtos(dtos)) : std::string(8, ' ');
}

// A document's line: date, series-number, key and line, amount.
std::string documentLine(const OpenDocument& d, double amount) {
    return dayText(d.date) + " " +
           xb::padr(xb::alltrim(d.series) + "-" + xb::alltrim(xb::strNum(d.number, 10, 0)), 12) + " " + d.tvr + " " +
           d.ent + " " + moneySettlementScreen(amount);
}

// The bill a dialog works on: its side letter, key, party, total and text.
struct Bill {
    bool found = false;
    std::string kind, key, party, text;
    double total = 0;
};
// Only "B" selects the purchase table. When the bill is not found, found stays false but kind and
// key are still set, padded.
Bill billOf(std::string_view kindArg, std::string_view keyArg) {
    Bill b;
    b.kind = xb::left(kindArg, 1) == "B" ? "B" : "A";
    b.key = xb::padr(keyArg, 7);
    const bool sale = b.kind == "A";
    areas::Keep keep;
    if (!selectOrder(keep, sale ? "BTEMP" : "PBTEMP", "BBN") || !xb::dbSeek(Value::str(b.key), 0)) return b;
    b.found = true;
    b.party = ftext("BSC");
    b.total = fnum("BTOT");
    b.text = xb::alltrim(ftext(sale ? "BTI" : "BNK2")) + "-" + xb::alltrim(xb::strNum(fnum("BNK"), 10, 0));
    return b;
}

bool sameDocument(const OpenDocument& d, const SettlementRow& r) {
    // A bill or note used as the credit is one document whatever the line of its rows.
    if (!d.tvr.empty() && (d.tvr[0] == 'X' || d.tvr[0] == 'Y')) return d.tvr == r.tvr;
    return d.tvr == r.tvr && d.ent == r.ent;
}

// A removed row's amount goes back to its document (listed again when it had left the list).
void giveBack(std::vector<OpenDocument>& docs, const SettlementRow& r) {
    // Rows of lowercase "x"/"y", made without a voucher, have no document and are simply dropped.
    const char lead = r.tvr.empty() ? ' ' : r.tvr[0];
    if (lead != 'T' && lead != 'X' && lead != 'Y') return;
    for (OpenDocument& d : docs)
        if (sameDocument(d, r)) {
            d.open = areas::round(d.open + r.amount, 2);
            return;
        }
    // A document missing from the list is fetched and inserted in date + tvr + ent order, open
    // only by the amount given back. A document that can't be found is skipped.
    OpenDocument d = documentInfo(r.tvr, r.ent);
    if (d.tvr.empty()) return;
    d.open = r.amount;
    const auto at = std::find_if(docs.begin(), docs.end(), [&](const OpenDocument& o) {
        return o.date + o.tvr + o.ent > d.date + d.tvr + d.ent;
    });
    docs.insert(at, d);
}

// The tables the dialogs read, opened for the call when no area holds them.
struct SettlementTables {
    // Constructed first in each dialog, these members keep the tables available until the dialog
    // returns.
    areas::OpenIfNeeded b{"BTEMP", "bbn1", "bsc"}, p{"PBTEMP", "pbbn1", "pbsc"};
    areas::OpenIfNeeded bp{"BPAID", "bpaid1", "bpaid2"}, t{"TRANS", "tvr", "tce"};
};

}  // namespace

void VPAIDCR(std::string_view kind, std::string_view key) {
    SettlementTables tables;
    const Bill note = billOf(kind, key);
    if (!note.found) return;
    // The note's rows carry the bill's code and key in tvr and ent, so billOf(r.tvr, r.ent) finds
    // each bill the note was adjusted in.
    const NoteUse use = noteUse(note.kind, note.key);
    const std::string saved = xb::saveScreen();
    xb::cls();
    xb::dispOutAt(1, 2, "Status of Cr/Dr note: " + note.text);
    xb::dispOutAt(2, 2, "      Aamount: " + moneySettlementScreen(use.amount));
    xb::dispOutAt(3, 2, "      Balance: " + moneySettlementScreen(use.balance));
    std::vector<std::string> lines;
    for (const SettlementRow& r : use.rows) {
        const Bill b = billOf(r.tvr, r.ent);
        lines.push_back(r.tvr + r.ent + " " + xb::padr(b.text, 14) + moneySettlementScreen(r.amount));
    }
    LineList l;
    l.title = "View bill nos. in which cr/dr note adjusted";
    l.first = "<Exit>";
    // The view stays up until Enter or Esc is pressed with the bar on <Exit>; leaving from a row
    // redraws the list.
    while (chooseLine(l, lines).index >= 0) {
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

void VPAID(std::string_view codeKey, std::string_view keyArg) {
    SettlementTables tables;
    const std::string kind = xb::left(codeKey, 1);
    const Bill bill =
        billOf(kind, keyArg.empty() ? std::string_view(codeKey).substr(std::min<size_t>(1, codeKey.size())) : keyArg);
    if (!bill.found) {
        BWARN(23, "Such bill does not exist");
        return;
    }
    // A negative total marks a note, which gets the read-only adjustment view instead of the
    // editor.
    if (bill.total < 0) {
        VPAIDCR(bill.kind, bill.key);
        return;
    }
    std::vector<SettlementRow> rows = billRows(bill.kind, bill.key);
    std::vector<OpenDocument> docs = openDocuments(bill.party, bill.kind);
    std::vector<OpenDocument> shown;  // the documents of the rows, for their lines
    for (const SettlementRow& r : rows) shown.push_back(documentInfo(r.tvr, r.ent));
    const std::string saved = xb::saveScreen();
    // The destructor restores the screen on every path out of the loop, including the early
    // returns.
    struct Back {
        const std::string& s;
        ~Back() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s); }
    } back{saved};
    auto adjusted = [&] {
        double s = 0;
        for (const SettlementRow& r : rows) s += r.amount;
        return areas::round(s, 2);
    };
    // -1 means "not chosen"; on the next pass it becomes the balance.
    double apply = -1;  // the amount the next pick applies (the balance until F2 says otherwise)
    int at = -1;
    for (;;) {
        const double balance = std::max(0.0, areas::round(bill.total - adjusted(), 2));
        // The amount to apply never exceeds the balance. Example: total 1000 with 700 adjusted
        // leaves a balance of 300, so an F2 amount of 500 is cut to 300.
        if (apply < 0 || apply > balance) apply = balance;
        xb::cls();
        xb::dispOutAt(1, 2, "Status of bill no: " + bill.text);
        xb::dispOutAt(2, 2, "      Bill amount: " + moneySettlementScreen(bill.total));
        xb::dispOutAt(3, 2, "     Bill balance: " + moneySettlementScreen(balance));
        std::vector<std::string> lines;
        for (size_t i = 0; i < rows.size(); ++i) {
            OpenDocument d = shown[i];
            if (d.tvr.empty()) d.tvr = rows[i].tvr, d.ent = rows[i].ent;
            lines.push_back(documentLine(d, rows[i].amount));
        }
        LineList l;
        l.top = 5;
        l.title = "Specify payment flags in the vouchers";
        l.first = "<Add payment>";
        l.footer = "<Del>=Remove <F2>=Paid amount <F3>=Update and proceed <F8>=Remove all";
        l.keys = {xb::K_DEL, xb::K_F2, xb::K_F3, xb::K_F8};
        const LineChoice c = chooseLine(l, lines, at);
        // The bar comes back on the same line on the next pass.
        at = c.index;
        if (c.key == xb::K_ESC) {
            // Esc leaves only after a yes; nothing is written, since the rows live in this dialog
            // until F3.
            if (answeredYes("Press <Y> to exit without updation")) return;
        } else if (c.key == xb::K_F3) {
            // F3 is the only path that writes the edited rows.
            saveBillRows(bill.kind, bill.key, rows);
            return;
        } else if (c.key == xb::K_F2) {
            Value amt = Value::numw(apply, 10, 2);
            WARN(23, "Enter amount adjusted ");
            // An escaped entry or a negative amount leaves apply as it was.
            if (!fieldEscaped(amt, 23, 40, "'9999999.99'") && amt.n() >= 0) apply = amt.n();
        } else if (c.key == xb::K_F8) {
            if (xb::upper(BWARN(23, "Press <A> to remove paid reference flag from all vouchers")) == "A") {
                // Every row's amount goes back to its document before the rows are cleared, so the
                // offered list stays true.
                for (const SettlementRow& r : rows) giveBack(docs, r);
                rows.clear();
                shown.clear();
                apply = -1;
            }
        } else if (c.key == xb::K_DEL && c.index >= 0) {
            giveBack(docs, rows[size_t(c.index)]);
            rows.erase(rows.begin() + c.index);
            shown.erase(shown.begin() + c.index);
            apply = -1;
        } else if (c.key == xb::K_ENTER && c.index < 0) {
            // A row can be added only while the balance is above zero.
            if (areas::countsAsZero(balance) || balance <= 0) {
                BWARN(23, "Total or more amount has been adjusted of  this bill");
                continue;
            }
            std::vector<std::string> offered;
            for (const OpenDocument& d : docs) offered.push_back(documentLine(d, d.open));
            LineList pick;
            pick.top = 7;
            pick.left = 6;
            pick.right = 73;
            pick.title = "Pickup voucher/debit/credit not refer to paid amount";
            pick.first = "<Without voucher>";
            const LineChoice p = chooseLine(pick, offered);
            if (p.key != xb::K_ENTER) continue;
            if (p.index < 0) {
                const std::string a =
                    BWARN(23, "Amount adjusted without voucher " + xb::strNum(apply, 10, 2) + " Press <X> to confirm");
                // The row is added only when the answer is "X" and there is a nonzero amount to
                // apply.
                if (xb::upper(a) != "X" || areas::countsAsZero(apply)) continue;
                const SettlementRow r = withoutVoucher(bill.kind, xb::dateToDtos(xb::today()), apply);
                // Only one without-voucher row per bill per day is allowed; a second on the same
                // day is ignored.
                if (std::any_of(rows.begin(), rows.end(),
                                [&](const SettlementRow& o) { return o.tvr == r.tvr && o.ent == r.ent; }))
                    continue;
                rows.push_back(r);
                shown.push_back({r.tvr, r.ent, xb::dateToDtos(xb::today()), bill.party, "", 0, 0});
            } else {
                OpenDocument& d = docs[size_t(p.index)];
                // Example: apply 300 against a document with 200 open takes 200; the document
                // leaves the list, and 100 remains for the next pick.
                const double take = areas::round(std::min(apply, d.open), 2);
                if (take <= 0) continue;
                rows.push_back({d.tvr, d.ent, take});
                shown.push_back(d);
                d.open = areas::round(d.open - take, 2);
                if (d.open <= 0 || areas::countsAsZero(d.open)) docs.erase(docs.begin() + p.index);
            }
            // Once apply is used up, it falls back to -1 and so resets to the new balance.
            apply = areas::round(apply - rows.back().amount, 2);
            if (apply <= 0) apply = -1;
            // The bar moves to the row just added.
            at = int(rows.size()) - 1;
        }
    }
}

void BILLPAID(std::string_view accountArg, std::string_view billAlias, double voucherAmount) {
    SettlementTables tables;
    const std::string account = books::key5(accountArg);
    const std::string alias = xb::upper(billAlias) == "PBTEMP" ? "PBTEMP" : "BTEMP";
    auto state = [](const char* name) {
        const xb::Var v{name};
        return v.exists() ? v.get() : Value();
    };
    // These memory variables describe the voucher line being posted; a missing one, or one of the
    // wrong type, falls back to blank, "A" or false.
    const Value ment = state("MENT"), stvr = state("STVR"), went = state("WENT"), kf2 = state("KF2");
    const std::string line = xb::padr(ment.isStr() ? ment.s() : std::string(), 3);
    const std::string key = stvr.isStr() ? stvr.s() : std::string();
    const std::string direction = went.isStr() && xb::alltrim(went.s()) == "B" ? "B" : "A";
    const bool picked = kf2.isLogic() && kf2.l();
    const double whole = std::fabs(voucherAmount);
    // When MVLX1 is "@", the rate-difference and cash-discount prompts are skipped and both stay
    // 0.
    const bool plainBox = xb::alltrim(rs::MVLX1.text()) == "@";

    struct Paid {
        uint32_t rec;
        std::string bill;
        double amount;
    };
    // TBPAID is rescanned from the top on every pass, so appended and deleted rows show at once;
    // only rows of this line and direction are taken.
    auto linePaid = [&] {
        std::vector<Paid> out;
        areas::Keep keep;
        if (!keep.select("TBPAID")) return out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (ftext("ENT") == line && ftext("BILLCODE") == direction)
                out.push_back({xb::recNo(), ftext("BBN"), fnum("TAT")});
        return out;
    };
    const std::string saved = xb::saveScreen();
    struct Back {
        const std::string& s;
        ~Back() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s); }
    } back{saved};
    for (;;) {
        const std::vector<Paid> rows = linePaid();
        double paid = 0;
        std::vector<std::string> lines;
        for (const Paid& r : rows) {
            paid += r.amount;
            lines.push_back(r.bill + " " + moneySettlementScreen(r.amount));
        }
        paid = areas::round(paid, 2);
        LineList l;
        l.left = 10;
        l.right = 70;
        l.title = "Specify payment flags <ESC>= EXIT without updation";
        l.first = "<Add bill>";
        // The voucher amount is shown, and caps what is paid, only when KF2 is not set.
        l.footer = (picked ? std::string() : "Vouch amt:" + moneySettlementScreen(whole) + "  ") +
                   "Paid :" + moneySettlementScreen(paid);
        l.keys = {xb::K_DEL, xb::K_F3};
        const LineChoice c = chooseLine(l, lines);
        if (c.key == xb::K_ESC || c.key == xb::K_F3) return;
        if (c.key == xb::K_DEL && c.index >= 0) {
            areas::Keep keep;
            keep.select("TBPAID");
            // Del removes the TBPAID record itself at once; leaving the dialog does not bring it
            // back.
            xb::dbGoTo(rows[size_t(c.index)].rec);
            xb::dbDelete();
            xb::dbCommit();
            continue;
        }
        if (c.key != xb::K_ENTER || c.index >= 0) continue;
        // The account's credit bills not yet in this line.
        struct Offer {
            uint32_t rec;
            std::string key, date;
            double total, open;
            std::string status;
        };
        std::vector<Offer> offers;
        std::vector<std::string> texts;
        {
            areas::Keep keep;
            if (!selectOrder(keep, alias, "BSC")) return;
            for (xb::dbSeek(Value::str(account), 0); !xb::eof() && ftext("BSC") == account; xb::dbSkip(1)) {
                // Only BCE "0" bills of the account are offered, and bills already paid in this
                // line are left out.
                if (ftextTrim("BCE") != "0") continue;
                const std::string bill = ftext("BBN");
                if (std::any_of(rows.begin(), rows.end(), [&](const Paid& r) { return r.bill == bill; })) continue;
                offers.push_back({xb::recNo(), bill, ftext("BDE"), fnum("BTOT"), fnum("BTOT1"), ftextTrim("BTE")});
                texts.push_back(bill + " " + dayText(ftext("BDE")) + moneySettlementScreen(fnum("BTOT")) +
                                moneySettlementScreen(fnum("BTOT1")));
            }
        }
        LineList pick;
        pick.top = 7;
        pick.left = 12;
        pick.right = 68;
        pick.title = "Pickup pending bill";
        pick.first = "<Exit>";
        const LineChoice p = chooseLine(pick, texts);
        if (p.key != xb::K_ENTER || p.index < 0) continue;
        const Offer& o = offers[size_t(p.index)];
        // A bill is accepted when its open amount is below its total or its BTE is "1" or "2".
        if (!(o.open < o.total || o.status == "1" || o.status == "2")) {
            BWARN(23, "Not a pending bill ");
            continue;
        }
        BOX(8, 14, 19, 66);
        xb::dispOutAt(9, 16, "BNo: " + o.key + "   Dt.: " + dayText(o.date));
        xb::dispOutAt(10, 16, "Amt.:" + moneySettlementScreen(o.total) + "  Bals:" + moneySettlementScreen(o.open));
        double proposal = areas::countsAsZero(o.open) ? o.total : o.open;
        // Example: voucher 1000, already paid 600, bill open 700 proposes 400. An open amount that
        // counts as zero proposes the whole total instead.
        if (!picked) proposal = std::min(proposal, std::max(0.0, areas::round(whole - paid, 2)));
        xb::dispOutAt(11, 16, "Paid:");
        Value amount = Value::numw(proposal, 10, 2);
        if (fieldEscaped(amount, 11, 22, "'9999999.99'")) continue;
        if (amount.n() <= 0) {
            BWARN(23, "Invalid amount");
            continue;
        }
        // The 0.005 margin lets a paid total that equals the voucher amount after rounding
        // through.
        if (!picked && areas::round(paid + amount.n(), 2) > whole + 0.005) {
            BWARN(23, "Invalid amount ");
            continue;
        }
        Value rate = Value::numw(0, 10, 2), discount = Value::numw(0, 10, 2);
        if (!plainBox) {
            xb::dispOutAt(12, 16, "Rate Diff:");
            xb::dispOutAt(13, 16, "Cash Discount:");
            if (fieldEscaped(rate, 12, 31, "'9999999.99'") || rate.n() < 0) continue;
            double share = 0;
            {
                areas::Keep keep;
                if (selectOrder(keep, "MASTER", "MCE") && xb::dbSeek(Value::str(account), 0)) share = fnum("WDISC1");
            }
            // The discount proposed is the party's WDISC1 percent of amount less rate difference.
            // Example: (1000 - 100) × 2 / 100 gives 18.00; an account not found in MASTER gives 0.
            discount = Value::numw(areas::round((amount.n() - rate.n()) * share / 100, 2), 10, 2);
            if (fieldEscaped(discount, 13, 31, "'9999999.99'") || discount.n() < 0) continue;
        }
        xb::dispOutAt(14, 16, "Desc:");
        WARN(23, "Enter descrption of balance amount");
        Value desc = Value::str(std::string(40, ' '));
        if (fieldEscaped(desc, 15, 16, "X")) continue;
        {
            // The row is appended with BTE and BTE0 "0". The bill header's description, cash
            // discount and rate difference are then overwritten under its record lock, so the last
            // pick of a bill wins.
            areas::Keep keep;
            keep.select("TBPAID");
            xb::dbAppend();
            xb::fieldPut("TVR", Value::str(key));
            xb::fieldPut("BBN", Value::str(o.key));
            xb::fieldPut("ENT", Value::str(line));
            xb::fieldPut("BILLCODE", Value::str(direction));
            xb::fieldPut("BTE0", Value::str("0"));
            xb::fieldPut("BTE", Value::str("0"));
            xb::fieldPut("TAT", Value::num(areas::round(amount.n(), 2)));
            xb::dbCommit();
            // The bill keeps the description of its balance and the differences.
            keep.select(alias);
            xb::dbGoTo(o.rec);
            RECLOCK();
            xb::dbGoTo(o.rec);
            xb::fieldPut("D10C", Value::str(xb::rtrim(desc.s())));
            xb::fieldPut("CDISC", Value::num(discount.n(), 2));
            xb::fieldPut("RDIFF", Value::num(rate.n(), 2));
            xb::dbCommit();
            UN_LOCK();
        }
    }
}

namespace {

// BILLPAID(account, bill table alias, voucher amount)
Value billpaidProc(xb::Args& a) {
    // Without a second argument, the bill table is BTEMP.
    BILLPAID(a.text(0), a.text(1, "BTEMP"), a.num(2));
    return Value();
}

// VPAID("A"/"B" + key, key) and VPAIDCR: called with the bill from the ledger; a bill list calls
// it without arguments on the bill its table stands on.
Value vpaidProc(xb::Args& a) {
    std::string code = a.text(0);
    // With no code given, the bill the current area stands on is used, but only when that area is
    // BTEMP or PBTEMP.
    if (code.empty() && xb::used() && !xb::eof()) {
        const std::string alias = xb::upper(xb::aliasName());
        if (alias == "BTEMP" || alias == "PBTEMP") code = (alias == "BTEMP" ? "A" : "B") + ftext("BBN");
    }
    VPAID(code, a.text(1));
    return Value();
}
Value vpaidcrProc(xb::Args& a) {
    const std::string code = a.text(0);
    // Without a second argument, the key is what follows the first character of the first one.
    VPAIDCR(xb::left(code, 1), a.has(1) ? a.text(1) : code.substr(std::min<size_t>(1, code.size())));
    return Value();
}

const xb::ProcDef kSettlementProcDefs[] = {
    {"VPAID", vpaidProc, xb::PROC_NOT_FROM_TEXT},
    {"VPAIDCR", vpaidcrProc, xb::PROC_NOT_FROM_TEXT},
    {"BILLPAID", billpaidProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSettlementProcs = kSettlementProcDefs;

}  // namespace kx
