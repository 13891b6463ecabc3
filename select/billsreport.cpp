// The bills report of a ledger.
#include "select/billsreport.h"

#include <cmath>

#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/pledger.h"
#include "ui/ui.h"

namespace kx::ledger {

using xb::Value;

namespace {

// HDR names the row that PHEAD prints next; MRP7 reads LACC, MDATE1, MDATE2, YN4 and YN0 as its
// accounts, period, report kind and output.
const xb::Var HDR{"HDR"}, LACC{"LACC"}, MDATE1{"MDATE1"}, MDATE2{"MDATE2"}, YN4{"YN4"}, YN0{"YN0"};
// The values the bills report's rows show.
const xb::Var B_HEAD1{"B_HEAD1"}, B_HEAD2{"B_HEAD2"}, B_BULKH{"B_BULKH"}, B_DATE{"B_DATE"}, B_NO{"B_NO"},
    B_TEXT{"B_TEXT"}, B_BAGS{"B_BAGS"}, B_BULK{"B_BULK"}, B_QTY{"B_QTY"}, B_RATE{"B_RATE"}, B_AMT{"B_AMT"},
    B_TAX{"B_TAX"}, B_LESS{"B_LESS"}, B_TOT{"B_TOT"};

// The text is trimmed and upper-cased first, so " k " also counts as edition K.
bool editionK() { return xb::upper(xb::alltrim(rs::MVL.text())) == "K"; }
// The bulk quantity is kept for the clients "k", "I" and "W".
bool bulkClient() {
    const std::string c = xb::alltrim(rs::X_CL.text());
    // Unlike editionK this test is case-sensitive, so "k" matches and "K" does not.
    return c == "k" || c == "I" || c == "W";
}

// The name of a master row (the code when none).
std::string nameOf(const char* alias, const std::string& code, const char* field) {
    areas::Keep keep;
    // An empty code, or a table that cannot be selected, falls back to the code itself, so the row
    // text is never left without a value.
    if (code.empty() || !keep.select(alias)) return code;
    xb::dbSetOrder(1);
    // The lookup is on order 1; a miss also returns the raw code, so item "A12" missing from
    // PRODUCT shows as "A12(...)".
    return xb::dbSeek(Value::str(code), 0) ? ftextTrim(field) : code;
}

// The item's bulk factor: IQU in edition K, else IGP6; zero counts as 1.
double bulkFactor(const std::string& item) {
    areas::Keep keep;
    if (item.empty() || !keep.select("PRODUCT")) return 1;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(item), 0)) return 1;
    // With IQU 50 in edition K the factor is 50; a stored 0 becomes 1, so bulk then equals the
    // quantity instead of dropping to zero.
    const double f = fnum(editionK() ? "IQU" : "IGP6");
    return f == 0 ? 1 : f;
}

// A zero prints as an empty string, so unused columns stay blank instead of showing 0.00.
std::string money(double n, int width, int dec = 2) { return n == 0 ? std::string() : xb::strNum(n, width, dec); }

}  // namespace

// A ledger line counts when its link starts with "Ds" (sale) or "Dx" (purchase), and the rest of
// the link is the bill key. The header table gives the number and total, and the line table gives
// the items. A line whose tables cannot be selected, or whose key is not found, is dropped without
// notice.
std::vector<BillRow> billsOf(const Ledger& l) {
    std::vector<BillRow> out;
    areas::Keep keep;
    // The product index follows the edition: "kiic" in edition K, else "xiic".
    areas::OpenIfNeeded sh("BTEMP", "bbn1"), sl("BILLS", "bbn"), ph("PBTEMP", "pbbn1"), pl("PBILLS", "pbbn"),
        m("MASTER", "mce"), p("PRODUCT", editionK() ? "kiic" : "xiic");
    const bool bulk = bulkClient();
    for (const Line& ln : l.lines) {
        // rfind at position 0 tests only for the prefix.
        const bool sale = ln.link.rfind("Ds", 0) == 0, purchase = ln.link.rfind("Dx", 0) == 0;
        if (!sale && !purchase) continue;
        const std::string key = ln.link.substr(2);
        BillRow b;
        b.date = ln.date;
        if (!keep.select(sale ? "BTEMP" : "PBTEMP")) continue;
        SETORDER("BBN");
        if (!xb::dbSeek(Value::str(key), 0)) continue;
        // For a purchase, BNK 123 and BNK1 " 0304" give "123:0304".
        b.number =
            sale ? billNumberHere() : xb::alltrim(xb::strNum(fnum("BNK"), 10, 0)) + ":" + xb::alltrim(ftext("BNK1"));
        b.total = fnum("BTOT");
        if (!keep.select(sale ? "BILLS" : "PBILLS")) continue;
        SETORDER("BBN");
        // Codes are collected while walking the line table and turned into names in the second
        // loop below.
        std::vector<std::pair<std::string, std::string>> names;  // item, account of each line
        // The walk ends at the first row with another BBN or at end of file; deleted rows are
        // skipped but do not end it.
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            if (xb::deleted()) continue;
            BillLine bl;
            bl.qty = fnum("BQY");
            bl.rate = fnum("BPE");
            bl.amount = fnum("BAT");
            // Sales add BAX1 to BAX; purchases take BAX alone.
            bl.tax = fnum("BAX") + (sale ? fnum("BAX1") : 0);
            if (editionK()) b.bags += fnum("BED");
            names.emplace_back(ftextTrim("BIC"), ftextTrim("BGC"));
            b.lines.push_back(bl);
        }
        // The bill's bulk, quantity, amount and tax are summed here from its lines; its total was
        // taken from the header BTOT.
        for (size_t i = 0; i < b.lines.size(); ++i) {
            BillLine& bl = b.lines[i];
            const auto& [item, account] = names[i];
            bl.item = xb::left(nameOf("PRODUCT", item, "IIN") + "(" + nameOf("MASTER", account, "MNE") + ")", 59);
            // Outside the bulk clients bl.bulk stays 0, so the bill's bulk sum is 0 too.
            if (bulk) bl.bulk = bl.qty * bulkFactor(item);
            b.bulk += bl.bulk;
            b.qty += bl.qty;
            b.amount += bl.amount;
            b.tax += bl.tax;
        }
        out.push_back(std::move(b));
    }
    return out;
}

// Each printed row works by setting the B_ variables and then naming a row key in HDR for PHEAD.
// The keys are X/x (heading), Y/y (row) and Z/z (total), upper case for detail, followed by "08"
// in edition K or else "8A". Detail in edition K therefore prints "X08", "Y08" and "Z08".
bool printBills(const std::vector<BillRow>& bills, bool detail, const std::string& title, const std::string& first,
                const std::string& last) {
    const bool k = editionK();
    const std::string edition = k ? "08" : "8A";
    const std::string head = (detail ? "X" : "x") + edition, row = (detail ? "Y" : "y") + edition,
                      total = (detail ? "Z" : "z") + edition;
    B_HEAD1.setPublic(Value::str("BILLS DETAILS w.e.f. " + shownDate(first) + " to " + shownDate(last)));
    B_HEAD2.setPublic(Value::str("LEDGER HEAD: " + title));
    B_BULKH.setPublic(Value::str(k ? "Bags" : bulkClient() ? "Bulk Unit" : ""));
    // The page ends after row 60, or after row 50 when PRNTYPE is "1" or PCONTROL is "3".
    const int pageEnd =
        60 - (xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 10 : 0);
    // row_ starts at the printer's current row; it is handed to PHEAD with each print, and
    // pageBreak compares it with pageEnd.
    double row_ = xb::prow();
    auto print = [&](const std::string& key) {
        HDR.setPublic(Value::str(key));
        std::string font = "A";
        bool abort = false;
        PHEAD(false, font, 80, row_, abort);
    };
    auto values = [&](const std::string& date, const std::string& no, const std::string& text, double bags, double bulk,
                      double qty, double rate, double amount, double tax, double less, double tot) {
        B_DATE.setPublic(Value::str(date.empty() ? std::string() : shownDate(date)));
        B_NO.setPublic(Value::str(no));
        B_TEXT.setPublic(Value::str(text));
        B_BAGS.setPublic(Value::str(k ? money(bags, 8, 0) : ""));
        B_BULK.setPublic(Value::str(money(bulk, 10, 3)));
        B_QTY.setPublic(Value::str(money(qty, 8, 1)));
        B_RATE.setPublic(Value::str(money(rate, 7, 2)));
        B_AMT.setPublic(Value::str(money(amount, 9, 2)));
        B_TAX.setPublic(Value::str(money(tax, 9, 2)));
        B_LESS.setPublic(Value::str(money(less, 11, 2)));
        B_TOT.setPublic(Value::str(money(tot, 12, 2)));
    };
    // Past pageEnd this draws a rule of 80 dashes, puts "Contd." at column 70 on the next row,
    // ejects, counts up PG and reprints the heading.
    auto pageBreak = [&] {
        if (row_ <= pageEnd) return;
        xb::printerPos(int(row_), 0);
        xb::printerOut(std::string(80, '-'));
        xb::printerPos(int(row_) + 1, 70);
        xb::printerOut("Contd.");
        xb::eject();
        prs::PG.set(Value::num(prs::PG.number() + 1));
        row_ = 0;
        print(head);
    };
    prs::PG.set(Value::num(1));
    print(head);
    BillRow sum;
    for (const BillRow& b : bills) {
        // A stop request returns false before the next bill; closing the output is left to the
        // caller.
        if (printStopAsked()) return false;
        pageBreak();
        if (detail) {
            // The bill's row puts date and number in the text column with its bags and total; its
            // lines follow with bulk, quantity, rate, amount and tax.
            values("", "", shownDate(b.date) + " " + b.number, b.bags, 0, 0, 0, 0, 0, 0, b.total);
            print(row);
            for (const BillLine& bl : b.lines) {
                pageBreak();
                values("", "", bl.item, 0, bl.bulk, bl.qty, bl.rate, bl.amount, bl.tax, 0, 0);
                print(row);
            }
        } else {
            // The "less" column is total minus amount: a total of 1180 on an amount of 1000 shows
            // 180.
            values(b.date, b.number, "", b.bags, b.bulk, 0, 0, b.amount, 0, b.total - b.amount, b.total);
            print(row);
        }
        sum.bags += b.bags;
        sum.bulk += b.bulk;
        sum.qty += b.qty;
        sum.amount += b.amount;
        sum.tax += b.tax;
        sum.total += b.total;
    }
    // The grand total uses the same subtraction across all bills.
    values("", "", "Total:", sum.bags, sum.bulk, sum.qty, 0, sum.amount, sum.tax, sum.total - sum.amount, sum.total);
    print(total);
    if (!plainTextOutput()) xb::eject();
    return true;
}

// LACC holds codes in 5-character slots, so "A001 B002 " gives A001 and B002; blank slots are
// skipped and a short tail is ignored. The output opens on the first ledger that has bills, so
// every account prints into the same output.
void MRP7() {
    std::vector<std::string> accounts;
    const std::string all = LACC.exists() ? LACC.text() : std::string();
    for (size_t at = 0; at + 5 <= all.size(); at += 5)
        if (const std::string a = xb::alltrim(all.substr(at, 5)); !a.empty()) accounts.push_back(a);
    if (accounts.empty()) return;
    // An unset or non-date variable gives an empty date.
    auto dtos = [](const xb::Var& v) {
        return v.exists() && v.get().isDate() ? xb::dateToDtos(v.get().j()) : std::string();
    };
    const std::string first = dtos(MDATE1), last = dtos(MDATE2);
    const bool detail = xb::alltrim(YN4.text()) == "P";
    // When YN0 is missing the default is "1", the printer.
    const std::string out = YN0.exists() ? xb::alltrim(YN0.text()) : "1";
    bool open = false;
    std::string file;
    for (const std::string& account : accounts) {
        const Ledger l = build({account}, first, last);
        const std::vector<BillRow> bills = billsOf(l);
        if (bills.empty()) continue;  // a ledger without bills prints nothing
        if (!open) {
            // "2" asks DISKF for a file named after "BIL" plus the account and gives up without
            // opening when no disk file results. "0" writes qq.prn in the ydi folder with PCONTROL
            // "0". Anything else prints with a stop message.
            if (out == "2") {
                bool disk = false;
                std::string control, pdf;
                DISKF(file, disk, control, pdf, "BIL" + account);
                if (!disk || file.empty()) return;
            } else if (out == "0") {
                file = folders::ydi() + "\\qq.prn";
                rs::PCONTROL.set(Value::str("0"));
            } else {
                WARN(23, "Printing in progress press <P> to stop print");
            }
            // SCN1 and MFNAME tell OPRINT to write to the file rather than the printer.
            rs::SCN1.set(Value::logic(out != "1"));
            if (out != "1") rs::MFNAME.set(Value::str(file));
            OPRINT("0");
            open = true;
        }
        // A stop ends the loop, but the output is still closed below.
        if (!printBills(bills, detail, l.title, first, last)) break;
    }
    if (!open) return;
    OPRINT("1");
    xb::setPrinterTo("");
    // Only file output is shown to the user afterwards; SCN1 is then cleared for later runs.
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

}  // namespace kx::ledger
