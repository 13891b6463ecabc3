// The documents that travel with a sale bill ("002" to "008", body REPO002): the insurance
// declaration and the gate pass of the bill, the bills statements of an insurance policy and of a
// tax-form book, and the hundi, the advice to the bank and the cover note of the bills of one
// party sent under one lorry receipt. The run state names the report (QPORT0), the bill (SBBN),
// the copies (NCPY) and the policy or book (MPOL).
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "print/billrows.h"
#include "print/bodies.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using billrows::num;
using billrows::Row;
using billrows::Tables;
using billrows::text;
using body::setVar;

std::string amountText(double v) { return xb::strNum(v, 12, 2); }

// A field as it prints: a text trimmed, a number without decimals (blank when zero).
std::string trimmed(const Row& r, const char* f) {
    const auto it = r.find(f);
    if (it == r.end()) return {};
    // A zero number prints blank, so an unset numeric code gives empty text and placeName skips
    // its lookup.
    if (it->second.isNum()) return it->second.n() == 0 ? std::string() : billrows::trimNum(it->second.n(), 0);
    return it->second.isStr() ? xb::alltrim(it->second.s()) : std::string();
}

// The bill's number as printed: series letter, "-", number.
std::string billNumber(const Row& h) {
    // The series BTI prints upper-cased with "-" only when its first character is a letter or
    // digit. BTI "a" with BNK 12 gives "A-12", and a blank BTI gives "12".
    const std::string series = text(h, "BTI");
    return (std::isalnum(static_cast<unsigned char>(series.empty() ? ' ' : series[0])) ? xb::upper(series) + "-"
                                                                                       : std::string()) +
           billrows::trimNum(num(h, "BNK"), 0);
}

// An empty code returns empty without a seek. Otherwise the result is the area1 row's ANE,
// right-trimmed.
std::string placeName(const std::string& code) {
    return code.empty() ? std::string() : xb::rtrim(text(Tables::seek("area1", "ACE", code), "ANE"));
}

// Every sale header whose field holds the value, in bill order.
std::vector<Row> billsWhere(const char* field, const std::string& value) {
    // Scans all of btemp in BBN order, comparing the trimmed field. Returns nothing when btemp
    // cannot be selected.
    std::vector<Row> out;
    areas::Keep keep;
    if (!keep.select("btemp")) return out;
    SETORDER("BBN");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::alltrim(xb::fieldGet(field).s()) == value) out.push_back(billrows::currentRow());
    return out;
}

// A premium posted to an insurance policy: a posting whose DON is the policy, its amount TAT0.
struct Premium {
    std::string date;  // "yyyymmdd"
    double amount = 0;
};

// Scans all of trans for live postings whose trimmed DON is the policy, leaving out those with TVR
// "00000000". An empty policy returns none.
std::vector<Premium> premiumsOf(const std::string& policy) {
    std::vector<Premium> out;
    areas::Keep keep;
    if (policy.empty() || !keep.select("trans")) return out;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::alltrim(xb::fieldGet("DON").s()) == policy && xb::fieldGet("TVR").s() != "00000000")
            out.push_back({xb::fieldGet("TDE").s(), xb::fieldGet("TAT0").n()});
    return out;
}

// The premiums dated after `after` up to `upTo` (blank: no bound).
double premiumsBetween(const std::vector<Premium>& premiums, const std::string& after, const std::string& upTo) {
    double sum = 0;
    // Dates compare as "yyyymmdd" strings, so after is exclusive and upTo is inclusive. A premium
    // dated on the range's starting bill is therefore not counted a second time.
    for (const Premium& p : premiums)
        if ((after.empty() || p.date > after) && (upTo.empty() || p.date <= upTo)) sum += p.amount;
    return sum;
}

// The cover a policy leaves for the bill: its amount and premiums less the totals of its other
// bills; nothing for a policy without an amount (not limited).
std::optional<double> coverLeft(const std::string& policy, const std::string& bbn) {
    // Example: IAMT 100000 plus premiums of 5000, with two other bills of 30000 and 20000 on the
    // policy, leaves 55000. The bill itself is skipped by its BBN.
    const double amount = num(Tables::seek("area1", "ACE", policy), "IAMT");
    if (policy.empty() || amount <= 0) return std::nullopt;
    double cover = amount + premiumsBetween(premiumsOf(policy), {}, {});
    for (const Row& b : billsWhere("BINSP", policy))
        if (text(b, "BBN") != bbn) cover -= num(b, "BTOT");
    return cover;
}

// "002" and "003": the bill's details, once a copy, each copy its own page.
void declaration(body::Frame& frame, const Row& h, int copies) {
    const Row party = Tables::seek("master", "MCE", text(h, "BSC"));
    setVar("H001", placeName(trimmed(h, "BINSU")));
    setVar("H002", DTFORMAT(text(h, "BINSD")));
    setVar("H003", placeName(trimmed(h, "BINSP")));
    setVar("H004", billNumber(h));
    setVar("H005", DTFORMAT(text(h, "BDE")));
    setVar("H006", trimmed(h, "D2"));
    setVar("H007", DTFORMAT(text(h, "D3")));
    setVar("H008", trimmed(h, "D13"));
    setVar("H009", trimmed(h, "D4"));
    double qty = 0;
    {
        areas::Keep keep;
        if (keep.select("bills")) {
            SETORDER("BBN");
            const std::string bbn = text(h, "BBN");
            for (xb::dbSeek(xb::Value::str(bbn), 1); !xb::eof() && xb::fieldGet("BBN").s() == bbn; xb::dbSkip()) {
                // On MVL "K" each line's BQY is multiplied by the product's IQU, so 10 at IQU 2.5
                // adds 25. Otherwise quantities add as they stand.
                const double unit = xb::alltrim(rs::MVL.text()) == "K"
                                        ? num(Tables::seek("product", "IIC", xb::fieldGet("BIC").s()), "IQU")
                                        : 1;
                qty += xb::fieldGet("BQY").n() * unit;
            }
        }
    }
    setVar("H010", billrows::trimNum(qty, 3));
    setVar("H011", trimmed(h, "BPART"));
    setVar("H012", xb::alltrim(rs::CN.text()));
    setVar("H013", xb::alltrim(rs::CN1.text()));
    setVar("H014", xb::rtrim(text(party, "MNE")));
    setVar("H015", xb::rtrim(text(party, "CA2")));
    setVar("H016", placeName(trimmed(h, "D7")));
    setVar("H017", placeName(trimmed(h, "D11")));
    // H018 is the bill total rounded to a whole amount. H019 is the cover left before this bill
    // and H020 the cover after it; both are blank for an unlimited policy.
    setVar("H018", amountText(std::round(num(h, "BTOT"))));
    const std::optional<double> cover = coverLeft(trimmed(h, "BINSP"), text(h, "BBN"));
    setVar("H019", cover ? amountText(*cover) : std::string());
    setVar("H020", cover ? amountText(*cover - num(h, "BTOT")) : std::string());
    setVar("H021", trimmed(h, "GATEP"));
    setVar("H022", trimmed(h, "ROADP"));
    // A bill on the built-in layout has its own page of the document in sys3.
    const bool builtIn = text(h, "TACT") == "N";
    // Each copy after the first starts a new page. On the built-in layout, HDR picks V03 when MVLX
    // is "g" and V02 otherwise, and PHEAD prints it at width 80. The printer then moves to the row
    // PHEAD returns, and the format's header and footer are skipped for that copy.
    for (int c = 0; c < copies; ++c) {
        if (c > 0) frame.newPage();
        if (builtIn) {
            const xb::Var hdr{"HDR"};
            hdr.setPublic(xb::Value::str(xb::alltrim(rs::MVLX.text()) == "g" ? "V03" : "V02"));
            std::string font = "A";
            double row = 0;
            bool abort = false;
            PHEAD(false, font, 80, row, abort);
            xb::printerPos(int(row), 0);
            continue;
        }
        frame.header();
        frame.footer();
    }
}

// "004" and "005": the bills of a policy or of a book with the balance left after each.
void statement(body::Frame& frame, bool policy, const std::string& code) {
    // Book statements count forms: the balance starts at IAMT, drops by one per bill and prints
    // without decimals, so IAMT 50 with three bills shows 49, 48, 47. Policy statements subtract
    // each bill's BTOT instead.
    const Row book = Tables::seek("area1", "ACE", code);
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H003", xb::rtrim(text(book, "ANE")));
    const std::vector<Row> bills = billsWhere(policy ? "BINSP" : "B18C", code);
    // A policy's cover grows by the premiums posted to it: those up to the first bill's date open
    // it, each later one joins before the first bill dated on or after it.
    const std::vector<Premium> premiums = policy ? premiumsOf(code) : std::vector<Premium>{};
    // With no bills, last is empty and every premium of the policy counts in the opening balance.
    std::string last = bills.empty() ? std::string() : text(bills.front(), "BDE");
    double balance = num(book, "IAMT") + premiumsBetween(premiums, {}, last);
    setVar("H004", amountText(balance));
    frame.showPage();
    frame.header();
    int serial = 0;
    for (const Row& h : bills) {
        frame.breakIfFull();
        const Row party = Tables::seek("master", "MCE", text(h, "BSC"));
        // Example: IAMT 100000, with a premium of 10000 dated between the first and second bill.
        // The first bill of 40000 leaves 60000; the premium joins before the second bill of 30000,
        // leaving 40000. Premiums dated after the last bill never join.
        if (policy && text(h, "BDE") > last) {
            balance += premiumsBetween(premiums, last, text(h, "BDE"));
            last = text(h, "BDE");
        }
        balance -= policy ? num(h, "BTOT") : 1;
        setVar("C001", std::to_string(++serial));
        setVar("C002", policy ? trimmed(h, "BINSU") : trimmed(h, "B18N"));
        setVar("C003", billNumber(h));
        setVar("C004", DTFORMAT(text(h, "BDE")));
        setVar("C005", xb::rtrim(text(party, "MNE")));
        setVar("C006", xb::rtrim(text(party, "CA2")));
        setVar("C007", trimmed(h, "D13"));
        setVar("C008", placeName(trimmed(h, "D1")));
        setVar("C009", amountText(num(h, "BTOT")));
        setVar("C010", policy ? amountText(balance) : billrows::trimNum(balance, 0));
        frame.detail();
    }
    // B001 is the balance after the last bill, and B002 the number of bills.
    setVar("B001", policy ? amountText(balance) : billrows::trimNum(balance, 0));
    setVar("B002", std::to_string(serial));
    frame.footer();
}

// "006" to "008": the bills of the party sent under the bill's lorry receipt.
void hundi(body::Frame& frame, const Row& h) {
    // Lists every btemp bill of the same party whose D2 equals this bill's, including the bill
    // itself. When D2 is blank, all of the party's bills without a lorry receipt number are
    // listed.
    const Row party = Tables::seek("master", "MCE", text(h, "BSC"));
    const Row bank = Tables::seek("area1", "ACE", trimmed(h, "BANK"));
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H003", placeName(trimmed(h, "D1")));
    setVar("H004", xb::rtrim(text(bank, "ANE")));
    setVar("H005", xb::rtrim(text(bank, "ANE2")));
    setVar("H006", xb::rtrim(text(party, "MNE")));
    setVar("H007", xb::rtrim(text(party, "CA2")));
    setVar("H008", trimmed(h, "D2"));
    setVar("H009", DTFORMAT(text(h, "D3")));
    frame.showPage();
    frame.header();
    double total = 0, rebates = 0;
    const std::string lr = trimmed(h, "D2");
    for (const Row& b : billsWhere("BSC", xb::alltrim(text(h, "BSC")))) {
        if (trimmed(b, "D2") != lr) continue;
        frame.breakIfFull();
        const double billTotal = num(b, "BTOT");
        const double figure = num(b, "CASHR");
        // When CASHR1 is 1, CASHR is a percentage of the bill total, rounded to two places;
        // otherwise it is a net amount. A total of 20000 at 2 % gives a rebate of 400 and a net of
        // 19600.
        const double rebate = std::lround(num(b, "CASHR1")) == 1 ? billrows::round2(billTotal * figure / 100) : figure;
        setVar("C001", billNumber(b));
        setVar("C002", DTFORMAT(text(b, "BDE")));
        setVar("C003", amountText(billTotal));
        setVar("C004", rebate == 0 ? std::string() : amountText(rebate));
        setVar("C005", amountText(billTotal - rebate));
        frame.detail();
        total += billTotal;
        rebates += rebate;
    }
    setVar("B001", amountText(total));
    setVar("B002", amountText(rebates));
    setVar("B003", amountText(total - rebates));
    frame.footer();
}

// Every table must open with its index, or nothing prints. The frame shows the page number through
// H005.
void REPO002() {
    Tables t;
    for (const auto& [alias, index] : {std::pair{"btemp", "bbn1"},
                                       {"bills", "bbn"},
                                       {"master", "mce"},
                                       {"product", "xiic"},
                                       {"area1", "ace1"},
                                       {"trans", "tde1"}})
        if (!t.need(alias, index)) return;
    body::Frame frame("H005");
    // Only the first three characters of QPORT0 choose the document. 004 and 005 need no bill; the
    // others stop when SBBN names no btemp bill. Any code other than 002 to 005 prints the hundi
    // group.
    const std::string code = xb::left(xb::alltrim(body::memText("QPORT0")), 3);
    const Row h = Tables::seek("btemp", "BBN", xb::alltrim(rs::SBBN.text()));
    const xb::Value* copies = xb::findMemvar("NCPY");
    // A missing, non-numeric or below-1 NCPY gives one copy.
    const int n = copies && copies->isNum() ? std::max(1, int(copies->n())) : 1;
    if (code == "004" || code == "005") {
        statement(frame, code == "004", xb::alltrim(body::memText("MPOL")));
        return;
    }
    if (h.empty()) return;
    if (code == "002" || code == "003")
        declaration(frame, h, n);
    else
        hundi(frame, h);
}

// Choice 1: the lorry receipt, rebate, interest, tax-form and bank-purchase details of the bill,
// asked one after another in a box; Esc leaves the bill as it was, the last answer writes them all
// under the record lock.
void editDetails(const std::string& bbn) {
    // Nothing is asked when btemp cannot be selected or the bill is not found by BBN.
    areas::Keep keep;
    if (!keep.select("btemp")) return;
    SETORDER("BBN");
    if (!xb::dbSeek(xb::Value::str(bbn), 0)) return;
    struct Ask {
        const char* field;
        const char* prompt;
        const char* mode;  // "k" the kind NET / %
    };
    // Questions are asked in this order, and each answer is pushed in the same order. So values[i]
    // belongs to asks[i] when they are written.
    static const Ask asks[] = {
        {"D2", "Enter L/R  no.", "x"},
        {"D3", "Enter L/R date.", "d"},
        {"CASHR", "Enter cash rebate figure", "'999999.99'"},
        {"CASHR1", "", "k"},
        {"CASHD", "Enter no. of days after L/R date to allow cash rebate.", "'99'"},
        {"INTR", "Enter interest chargeable figure", "'999999.99'"},
        {"INTR1", "", "k"},
        {"INTRD", "Enter no. of days after L/R date to charge interest.", "'99'"},
        {"D4", "Enter No. of packages", "x"},
        {"CFAMT", "Enter C-form amount", "'9999999999.99'"},
        {"CFAMT1", "Enter liability if C-form not received", "'99.99'"},
        {"PUR_AMT", "Enter bill purchase amount by bank", "'9999999999.99'"},
        {"D10C", "Enter description of bill balance", "x"},
    };
    const std::string screen = xb::saveScreen();
    BOX(7, 1, 21, 78);
    std::vector<xb::Value> values;
    int row = 8;
    for (const Ask& a : asks) {
        xb::Value v = xb::fieldGet(a.field);
        const std::string mode = a.mode;
        if (mode == "k") {
            // NET is stored as 0 and % as 1, and the choice opens on % when the field already
            // holds 1. A return of 0 leaves without writing.
            const int kind = chooseOption(row - 1, 62, "", {"NET", " % "}, v.n() == 1 ? 2 : 1);
            if (kind == 0) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            values.push_back(xb::Value::num(kind - 1, 2));
            continue;
        }
        // Dates are edited as dates and stored back as "yyyymmdd" text, empty for a blank date.
        // Day counts are edited as numbers and stored as whole-number text.
        if (mode == "d") v = xb::Value::date(xb::alltrim(v.s()).empty() ? 0 : xb::dateFromDtos(xb::alltrim(v.s())));
        const bool days = mode == "'99'";
        if (days) v = xb::Value::num(std::atof(v.s().c_str()), 0);
        xb::dispOutAt(row, 3, a.prompt);
        GetsField f;
        f.row = row;
        // D10C is the only answer taken on its own line, below its prompt at column 3. The rest
        // sit at column 58 beside their prompts.
        f.col = mode == "x" && std::string(a.field) == "D10C" ? 3 : 58;
        if (f.col == 3) f.row = ++row;
        f.mode = mode;
        GETS(v, f);
        if (f.esc) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (mode == "d") v = xb::Value::str(v.isDate() && v.j() != 0 ? xb::dateToDtos(v.j()) : std::string());
        if (days) v = xb::Value::str(billrows::trimNum(v.n(), 0));
        values.push_back(v);
        ++row;
    }
    // Answers are written only after the last one, then committed between RECLOCK and UN_LOCK.
    RECLOCK();
    for (size_t i = 0; i < values.size(); ++i) xb::fieldPut(asks[i].field, values[i]);
    xb::dbCommit();
    UN_LOCK();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

}  // namespace

// The menu choice becomes the code, so 6 gives "006". Copies are asked only for choices 2 and 3,
// as one digit, and asked again until at least 1; Esc cancels.
void printBillDocument(int choice, const std::string& bbn) {
    const std::string code = "00" + std::to_string(choice);
    int copies = 1;
    if (choice == 2 || choice == 3) {
        for (;;) {
            BOX(11, 28, 13, 52);
            xb::dispOutAt(12, 30, "No. of copies");
            xb::Value n = xb::Value::num(1);
            GetsField f;
            f.row = 12;
            f.col = 46;
            f.mode = "'9'";
            GETS(n, f);
            if (f.esc) return;
            copies = int(n.n());
            if (copies >= 1) break;
            BWARN(23, " Invalid copies");
        }
    }
    std::string policy;
    if (choice == 4 || choice == 5) {
        WARN(23, choice == 4 ? "Enter Insurance Policy no for bills stmt." : "Enter Form-18 book no for bills stmt.");
        BOX(11, 20, 13, 60);
        xb::dispOutAt(12, 22, choice == 4 ? "Policy :" : "18 book No.:");
        // A code of the policies ("M") or books ("N") of area1, or their list at the letters typed.
        xb::Value v = xb::Value::str(std::string(5, ' '));
        GetsField f;
        f.row = 12;
        f.col = 36;
        f.mode = "X";
        f.lookup = "Y";
        f.kind = "f";
        f.group = choice == 4 ? "M" : "N";
        {
            areas::Keep keep;
            keep.select("area1");
            GETS(v, f);
        }
        // Esc, going back or a blank code cancels the statement.
        if (f.esc || f.back || xb::alltrim(v.s()).empty()) return;
        policy = xb::alltrim(v.s());
    }
    // Y sends the output to pfile.prn in the ydi folder with SCN1 on; any other key prints.
    const bool view = xb::upper(BWARN(23, "Press <Y> to view ,Any key to print")) == "Y";
    // QPORT0, MPOL, SBBN and NCPY are the values REPO002 reads.
    body::setVar("QPORT0", code);
    body::setVar("MPOL", policy);
    rs::SBBN.set(xb::Value::str(bbn));
    xb::declarePublic("NCPY", xb::Value::num(copies));
    *xb::findMemvar("NCPY") = xb::Value::num(copies);
    xb::declarePublic("PCH0", xb::Value::num(choice));
    *xb::findMemvar("PCH0") = xb::Value::num(choice);
    std::string key = code;
    bool ready = false;
    // BRFORMAT settles the format key; when it is not ready nothing prints.
    BRFORMAT(key, " ", ready);
    if (!ready) return;
    rs::SCN1.set(xb::Value::logic(view));
    rs::MFNAME.set(xb::Value::str(view ? folders::ydi() + "\\pfile.prn" : std::string()));
    A_PRINT1(key);
    // SCN1 is turned off again once printing ends.
    rs::SCN1.set(xb::Value::logic(false));
}

namespace {

// HUNDI: the documents menu of the sale bill btemp stands on.
void HUNDI() {
    // Works on the btemp record current on entry and returns at once at end of file. Each menu
    // line is "row|column|text|help", at rows 8 to 15 and column 16.
    Tables t;
    for (const auto& [alias, index] : {std::pair{"btemp", "bbn1"}, {"master", "mce"}, {"area1", "ace1"}})
        if (!t.need(alias, index)) return;
    Row h;
    {
        areas::Keep keep;
        keep.select("btemp");
        if (xb::eof()) return;
        h = billrows::currentRow();
    }
    const std::string bbn = xb::alltrim(text(h, "BBN"));
    const Row party = Tables::seek("master", "MCE", text(h, "BSC"));
    const std::string screen = xb::saveScreen();
    BOX(4, 14, 16, 66);
    xb::dispOutAt(5, 16, "Bill no.: " + billNumber(h));
    xb::dispOutAt(6, 16,
                  xb::left("Customer: " + xb::rtrim(text(party, "MNE")) + " : " + xb::rtrim(text(party, "CA2")), 49));
    const char* const texts[] = {
        "Define LR/BP/Desc(Bals) etc.", "Insurance declaration", "Print Gate pass",   "Policy wise bills stmt",
        "Form-18 wise bills stmt",      "Print Hundi      ",     "Advice to bank   ", "Cover note       "};
    const char* const helps[] = {"",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "If the payment will be collected through the bank",
                                 "If payment has been received from the party directly",
                                 ""};
    std::vector<xb::Value> prompts;
    for (int i = 0; i < 8; ++i)
        prompts.push_back(xb::Value::str(std::to_string(8 + i) + "|16|" + texts[i] + "|" + helps[i]));
    int choice = 1;
    // The last choice is highlighted again after each action. Choice 0 leaves the loop, and the
    // saved screen is restored.
    for (;;) {
        choice = MENUCH(xb::Value::array(prompts), choice, false);
        if (choice == 0) break;
        if (choice == 1)
            editDetails(bbn);
        else
            printBillDocument(choice, bbn);
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

const xb::ProcDef kHundiProcDefs[] = {{"REPO002", xb::adapt<REPO002>, xb::PROC_NOT_FROM_TEXT},
                                      {"HUNDI", xb::adapt<HUNDI>, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kHundiProcs = kHundiProcDefs;

}  // namespace kx
