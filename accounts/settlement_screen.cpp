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
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::selectOrder;
using xb::Value;

std::string money(double v) { return xb::strNum(v, 12, 2); }

std::string dayText(const std::string& dtos) {
    return dtos.size() == 8 ? xb::dtoc(xb::dateFromDtos(dtos)) : std::string(8, ' ');
}

// A document's line: date, series-number, key and line, amount.
std::string documentLine(const OpenDocument& d, double amount) {
    return dayText(d.date) + " " +
           xb::padr(xb::alltrim(d.series) + "-" + xb::alltrim(xb::strNum(d.number, 10, 0)), 12) + " " + d.tvr + " " +
           d.ent + " " + money(amount);
}

// The bill a dialog works on: its side letter, key, party, total and text.
struct Bill {
    bool found = false;
    std::string kind, key, party, text;
    double total = 0;
};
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
    const char lead = r.tvr.empty() ? ' ' : r.tvr[0];
    if (lead != 'T' && lead != 'X' && lead != 'Y') return;
    for (OpenDocument& d : docs)
        if (sameDocument(d, r)) {
            d.open = areas::round(d.open + r.amount, 2);
            return;
        }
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
    areas::OpenIfNeeded b{"BTEMP", "bbn1", "bsc"}, p{"PBTEMP", "pbbn1", "pbsc"};
    areas::OpenIfNeeded bp{"BPAID", "bpaid1", "bpaid2"}, t{"TRANS", "tvr", "tce"};
};

}  // namespace

void VPAIDCR(std::string_view kind, std::string_view key) {
    SettlementTables tables;
    const Bill note = billOf(kind, key);
    if (!note.found) return;
    const NoteUse use = noteUse(note.kind, note.key);
    const std::string saved = xb::saveScreen();
    xb::cls();
    xb::dispOutAt(1, 2, "Status of Cr/Dr note: " + note.text);
    xb::dispOutAt(2, 2, "      Aamount: " + money(use.amount));
    xb::dispOutAt(3, 2, "      Balance: " + money(use.balance));
    std::vector<std::string> lines;
    for (const SettlementRow& r : use.rows) {
        const Bill b = billOf(r.tvr, r.ent);
        lines.push_back(r.tvr + r.ent + " " + xb::padr(b.text, 14) + money(r.amount));
    }
    LineList l;
    l.title = "View bill nos. in which cr/dr note adjusted";
    l.first = "<Exit>";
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
    if (bill.total < 0) {
        VPAIDCR(bill.kind, bill.key);
        return;
    }
    std::vector<SettlementRow> rows = billRows(bill.kind, bill.key);
    std::vector<OpenDocument> docs = openDocuments(bill.party, bill.kind);
    std::vector<OpenDocument> shown;  // the documents of the rows, for their lines
    for (const SettlementRow& r : rows) shown.push_back(documentInfo(r.tvr, r.ent));
    const std::string saved = xb::saveScreen();
    struct Back {
        const std::string& s;
        ~Back() { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s); }
    } back{saved};
    auto adjusted = [&] {
        double s = 0;
        for (const SettlementRow& r : rows) s += r.amount;
        return areas::round(s, 2);
    };
    double apply = -1;  // the amount the next pick applies (the balance until F2 says otherwise)
    int at = -1;
    for (;;) {
        const double balance = std::max(0.0, areas::round(bill.total - adjusted(), 2));
        if (apply < 0 || apply > balance) apply = balance;
        xb::cls();
        xb::dispOutAt(1, 2, "Status of bill no: " + bill.text);
        xb::dispOutAt(2, 2, "      Bill amount: " + money(bill.total));
        xb::dispOutAt(3, 2, "     Bill balance: " + money(balance));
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
        at = c.index;
        if (c.key == xb::K_ESC) {
            if (answeredYes("Press <Y> to exit without updation")) return;
        } else if (c.key == xb::K_F3) {
            saveBillRows(bill.kind, bill.key, rows);
            return;
        } else if (c.key == xb::K_F2) {
            Value amt = Value::numw(apply, 10, 2);
            WARN(23, "Enter amount adjusted ");
            if (!fieldEscaped(amt, 23, 40, "'9999999.99'") && amt.n() >= 0) apply = amt.n();
        } else if (c.key == xb::K_F8) {
            if (xb::upper(BWARN(23, "Press <A> to remove paid reference flag from all vouchers")) == "A") {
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
                if (xb::upper(a) != "X" || areas::countsAsZero(apply)) continue;
                const SettlementRow r = withoutVoucher(bill.kind, xb::dateToDtos(xb::today()), apply);
                if (std::any_of(rows.begin(), rows.end(),
                                [&](const SettlementRow& o) { return o.tvr == r.tvr && o.ent == r.ent; }))
                    continue;
                rows.push_back(r);
                shown.push_back({r.tvr, r.ent, xb::dateToDtos(xb::today()), bill.party, "", 0, 0});
            } else {
                OpenDocument& d = docs[size_t(p.index)];
                const double take = areas::round(std::min(apply, d.open), 2);
                if (take <= 0) continue;
                rows.push_back({d.tvr, d.ent, take});
                shown.push_back(d);
                d.open = areas::round(d.open - take, 2);
                if (d.open <= 0 || areas::countsAsZero(d.open)) docs.erase(docs.begin() + p.index);
            }
            apply = areas::round(apply - rows.back().amount, 2);
            if (apply <= 0) apply = -1;
            at = int(rows.size()) - 1;
        }
    }
}

namespace {

// VPAID("A"/"B" + key, key) and VPAIDCR: called with the bill from the ledger; a bill list calls
// it without arguments on the bill its table stands on.
Value vpaidProc(xb::Args& a) {
    std::string code = a.text(0);
    if (code.empty() && xb::used() && !xb::eof()) {
        const std::string alias = xb::upper(xb::aliasName());
        if (alias == "BTEMP" || alias == "PBTEMP") code = (alias == "BTEMP" ? "A" : "B") + ftext("BBN");
    }
    VPAID(code, a.text(1));
    return Value();
}
Value vpaidcrProc(xb::Args& a) {
    const std::string code = a.text(0);
    VPAIDCR(xb::left(code, 1), a.has(1) ? a.text(1) : code.substr(std::min<size_t>(1, code.size())));
    return Value();
}

const xb::ProcDef kProcs[] = {
    {"VPAID", vpaidProc, xb::PROC_NOT_FROM_TEXT},
    {"VPAIDCR", vpaidcrProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSettlementProcs = kProcs;

}  // namespace kx
