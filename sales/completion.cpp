// Completion of a sales bill and its extra details.
#include "sales/completion.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

std::string text(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? v->s() : std::string();
}
void setText(const char* name, const std::string& s) {
    if (!xb::findMemvar(name)) xb::declarePublic(name, Value::str(s));
    xb::assignMemvar(name, Value::str(s));
}

// The live lines of the bill in hand.
std::vector<uint32_t> workLines() {
    std::vector<uint32_t> out;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("tbill"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) out.push_back(xb::recNo());
    return out;
}

// One choice of a short list read on row 23 by its first letter or digit; "" after Esc.
std::string choose(const std::string& prompt, const std::vector<std::string>& options, const std::string& current) {
    std::string shown = prompt;
    for (size_t i = 0; i < options.size(); ++i) shown += " " + std::to_string(i) + "=" + options[i];
    const std::string k = BWARN(23, shown);
    if (k.empty() || k[0] == 27) return {};
    if (k[0] == 13) return current;
    if (k[0] >= '0' && size_t(k[0] - '0') < options.size()) return k.substr(0, 1);
    return current;
}

// The bill's amount of lines and line taxes.
double linesAmount() {
    double total = 0;
    areas::Keep keep;
    for (uint32_t r : workLines()) {
        xb::dbSelectArea(std::string_view("tbill"));
        xb::dbGoTo(r);
        total += fnum("BAT") + fnum("BAX") + fnum("BAX1");
    }
    return total;
}

}  // namespace

std::string balanceAfterText(double balance) {
    return xb::alltrim(MAKESTR(std::fabs(balance), 14, 2)) + (balance >= 0 ? " Cr" : " Dr");
}

double INS_BAL(std::string_view code, std::string_view kind, std::string_view self, bool* limited) {
    areas::Keep keep;
    double amount = 0;
    if (xb::areaOf("area1")) {
        xb::dbSelectArea(std::string_view("area1"));
        SETORDER("ACE");
        if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) amount = fnum("IAMT");
    }
    if (limited) *limited = amount > 0;
    if (amount <= 0) return 0;
    const bool policy = kind == "M";
    const std::string c = xb::padr(code, 5), me = xb::padr(self, 7);
    // The bills carrying the policy or book, the bill in hand left out.
    xb::dbSelectArea(std::string_view("btemp"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (ftext("BBN") == "0000000" || ftext("BBN") == me) continue;
        if (policy && ftext("BINSP") == c) amount -= fnum("BTOT");
        if (!policy && ftext("B18C") == c) amount -= 1;
    }
    xb::dbSetOrder(order);
    if (policy && xb::areaOf("trans")) {
        xb::dbSelectArea(std::string_view("trans"));
        const int o = xb::indexOrd();
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("DON") == c && ftext("TVR") != "00000000") amount += fnum("TAT0");
        xb::dbSetOrder(o);
    }
    return amount;
}

namespace {

// The highest value of a numeric text or number field among the bills whose field by holds code.
long highestOf(const char* by, std::string_view code, const char* field) {
    areas::Keep keep;
    long best = 0;
    const std::string c = xb::padr(code, 5);
    xb::dbSelectArea(std::string_view("btemp"));
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (ftext("BBN") == "0000000" || ftext(by) != c) continue;
        const Value v = xb::fieldGet(field);
        const long n = v.isNum() ? long(v.n()) : std::atol(xb::alltrim(v.isStr() ? v.s() : "").c_str());
        best = std::max(best, n);
    }
    xb::dbSetOrder(order);
    return best;
}

}  // namespace

long nextInsuranceNumber(std::string_view policy) { return highestOf("BINSP", policy, "BINSU") + 1; }
long nextFormNumber(std::string_view book) { return highestOf("B18C", book, "B18N") + 1; }

void SALES() {
    if (rs::ZNW0.text() == "4") return;
    // Type of supply, then its particulars.
    const std::string type =
        choose("Define type of supply,To select= &e ",
               {"Intra-State", "Inter-State", "Export", "E-Commerce", "Deemed Export", "Bonded W.House"},
               text("MSUPLTYPE").empty() ? "0" : text("MSUPLTYPE").substr(0, 1));
    if (type.empty()) return;
    setText("MSUPLTYPE", type);
    if (type != "1" && type != "4") {
        setText("MPOS", "0");
        setText("MSECTION7", "0");
    }
    if (type != "2") setText("MBINSP", type == "2" ? text("MBINSP") : std::string("0"));
    if (type != "3") setText("MEC_OPR", "");
    if (type == "2") {
        const std::string pay =
            choose("Wpay-if export is payment with tax-WOPay-Export without pay tax", {"WPay", "WOPay"},
                   xb::alltrim(text("MBINSP")).empty() ? "0" : text("MBINSP").substr(0, 1));
        if (pay.empty()) return;
        setText("MBINSP", pay);
    }
}

void BILLPR(bool& accepted, const std::string& gridScreen) {
    accepted = false;
    const std::vector<uint32_t> lines = workLines();
    if (lines.empty()) return;
    const bool all = rs::ZNW0.text() == "4";
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    // Line amounts, with the free goods at the rate.
    {
        areas::Keep keep;
        for (uint32_t r : lines) {
            xb::dbSelectArea(std::string_view("tbill"));
            xb::dbGoTo(r);
            const double qty = fnum("BQY"), rate = fnum("BPE"), disc = fnum("BSD");
            const char kind = ftext("BSD1").empty() ? ' ' : ftext("BSD1")[0];
            double amount = 0;
            if (rs::MVLX1.text() == "c") {
                const double net = lineAmount(1, rate, disc, kind, 0);
                amount = std::round(qty * net * 100) / 100;
                xb::fieldPut("BPE", Value::num(net, 2));
                xb::fieldPut("BSD", Value::num(0, 2));
            } else {
                amount = lineAmount(qty, rate, disc, kind, 0);
            }
            const double free = fnum("FREE") + fnum("FREE1");
            xb::fieldPut("BAT", Value::num(amount, 2));
            xb::fieldPut("EXTOTAL", Value::num(amount + (free != 0 ? lineAmount(free, rate, disc, kind, 0) : 0), 2));
            xb::dbCommit();
        }
    }
    // The party's balance after the bill.
    const double balance = BALS(rs::MBSC.text()) - linesAmount();
    WARN(22, "Balance: " + balanceAfterText(balance));
    // Bottom rows.
    if (rs::MFCODE.text() != "f") {
        if (all || rs::MVL0.text() == "A") {
            OTHR1B(key, "3");
            recalculateBill("s", key);
        } else {
            KOTHR1Y("s", key, "3", "A");
        }
    }
    ECALC1();
    recalculateBill("s", key);
    if (!all && rs::I_SALE.text() == "Y") SALES();
    if (!gridScreen.empty()) xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, gridScreen);
    accepted = true;
}

namespace {

Value billprProc(xb::Args& a) {
    bool accepted = false;
    BILLPR(accepted, a.count() > 1 && a[1].isStr() ? a[1].s() : std::string());
    if (a.count() > 0) a[0] = Value::logic(accepted);
    return Value::logic(accepted);
}
Value salesProc(xb::Args&) {
    SALES();
    return Value();
}
// INS_BAL(@amount, kind, code): the balance of the policy or book code.
Value insbalProc(xb::Args& a) {
    const double b = INS_BAL(a.text(2), a.text(1, "M"), rs::SBBN.text());
    if (a.count() > 0) a[0] = Value::num(b, 2);
    return Value::num(b, 2);
}

const xb::ProcDef kProcs[] = {{"BILLPR", billprProc, xb::PROC_NOT_FROM_TEXT},
                              {"SALES", salesProc, xb::PROC_NOT_FROM_TEXT},
                              {"INS_BAL", insbalProc}};

}  // namespace

const xb::ProcTable kCompletionProcs = kProcs;

}  // namespace kx
