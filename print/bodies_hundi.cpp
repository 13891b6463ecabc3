// The documents that travel with a sale bill ("002" to "008", body REPO002): the insurance
// declaration and the gate pass of the bill, the bills statements of an insurance policy and of a
// tax-form book, and the hundi, the advice to the bank and the cover note of the bills of one
// party sent under one lorry receipt. The run state names the report (QPORT0), the bill (SBBN),
// the copies (NCPY) and the policy or book (MPOL).
#include <cmath>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "print/billrows.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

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
    if (it->second.isNum()) return it->second.n() == 0 ? std::string() : billrows::trimNum(it->second.n(), 0);
    return it->second.isStr() ? xb::alltrim(it->second.s()) : std::string();
}

// The bill's number as printed: series letter, "-", number.
std::string billNumber(const Row& h) {
    const std::string series = text(h, "BTI");
    return (std::isalnum(static_cast<unsigned char>(series.empty() ? ' ' : series[0])) ? xb::upper(series) + "-"
                                                                                       : std::string()) +
           billrows::trimNum(num(h, "BNK"), 0);
}

std::string placeName(const std::string& code) {
    return code.empty() ? std::string() : xb::rtrim(text(Tables::seek("area1", "ACE", code), "ANE"));
}

// Every sale header whose field holds the value, in bill order.
std::vector<Row> billsWhere(const char* field, const std::string& value) {
    std::vector<Row> out;
    areas::Keep keep;
    if (!keep.select("btemp")) return out;
    SETORDER("BBN");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::alltrim(xb::fieldGet(field).s()) == value) out.push_back(billrows::currentRow());
    return out;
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
    setVar("H018", amountText(std::round(num(h, "BTOT"))));
    setVar("H019", "");
    setVar("H020", "");
    setVar("H021", trimmed(h, "GATEP"));
    setVar("H022", trimmed(h, "ROADP"));
    for (int c = 0; c < copies; ++c) {
        if (c > 0) frame.newPage();
        frame.header();
        frame.footer();
    }
}

// "004" and "005": the bills of a policy or of a book with the balance left after each.
void statement(body::Frame& frame, bool policy, const std::string& code) {
    const Row book = Tables::seek("area1", "ACE", code);
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H003", xb::rtrim(text(book, "ANE")));
    double balance = num(book, "IAMT");
    setVar("H004", amountText(balance));
    frame.showPage();
    frame.header();
    int serial = 0;
    for (const Row& h : billsWhere(policy ? "BINSP" : "B18C", code)) {
        frame.breakIfFull();
        const Row party = Tables::seek("master", "MCE", text(h, "BSC"));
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
    setVar("B001", policy ? amountText(balance) : billrows::trimNum(balance, 0));
    setVar("B002", std::to_string(serial));
    frame.footer();
}

// "006" to "008": the bills of the party sent under the bill's lorry receipt.
void hundi(body::Frame& frame, const Row& h) {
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

void REPO002() {
    Tables t;
    for (const auto& [alias, index] :
         {std::pair{"btemp", "bbn1"}, {"bills", "bbn"}, {"master", "mce"}, {"product", "xiic"}, {"area1", "ace1"}})
        if (!t.need(alias, index)) return;
    body::Frame frame("H005");
    const std::string code = xb::left(xb::alltrim(body::memText("QPORT0")), 3);
    const Row h = Tables::seek("btemp", "BBN", xb::alltrim(rs::SBBN.text()));
    const xb::Value* copies = xb::findMemvar("NCPY");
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

const xb::ProcDef kProcs[] = {{"REPO002", xb::adapt<REPO002>, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kHundiProcs = kProcs;

}  // namespace kx
