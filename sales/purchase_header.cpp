// The purchase header and line entry and the checks of their fields.
#include <cmath>
#include <string>
#include <vector>

#include "accounts/packing.h"
#include "billing/charges.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/driver.h"
#include "sales/header.h"
#include "sales/linefields.h"
#include "sales/lines.h"
#include "sales/purchase.h"
#include "sales/purchase_kit.h"
#include "sales/units.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Supplies the memory-variable helpers that both purchase files share, the checks that return a
// refusal text (empty when the value is accepted), and the question chains for the bill header and
// for one line. purchaseHeader asks date, document type, payment, series and number before the
// supplier and invoice fields. Choosing a series loads its stock and accounts settings and its
// screen options and numbers the entry; the supplier sets the supply place and TDS head that later
// questions read. purchaseLine loads a work line into the line variables, asks item, purchase
// account, quantities, rate and discount, and then calculates and stores the line. The stored line
// is then passed to the lot and cost-centre steps. During the rate read, the backslash key sets a
// file-level flag that turns the read into a tax-paid rate.
std::string pad5PurchaseHeader(std::string_view code) { return xb::padr(xb::alltrim(std::string(code)), 5); }

bool noTdsHead(std::string_view head) {
    const std::string h = xb::alltrim(std::string(head));
    // A blank head and the codes "TZ001" and "TZ006" all count as having no TDS head.
    return h.empty() || h == "TZ001" || h == "TZ006";
}

}  // namespace

// --- helpers of the purchase entry's files ----------------------------------------------------------

namespace pkit {

std::string vtext(const char* name) {
    const Value* v = xb::findMemvar(name);
    // A missing variable, or one that is not a string, reads as an empty string rather than
    // failing.
    return v && v->isStr() ? v->s() : std::string();
}
double vnum(const char* name) {
    const Value* v = xb::findMemvar(name);
    // A missing variable, or one that is not numeric, reads as 0.
    return v && v->isNum() ? v->n() : 0;
}
void put(const char* name, Value v) { xb::Var{name}.setPublic(std::move(v)); }

kit::Step refused(const std::string& why) {
    // An empty reason means accepted. Any other reason is shown with rs::GM appended, and kAgain
    // asks the same question again.
    if (why.empty()) return kit::kNext;
    BWARN(23, why + rs::GM.text());
    return kit::kAgain;
}

// Only an answer that uppercases to "Y" counts as yes. Any other key is no.
bool yes(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

kit::Step askDate(int row, const char* label, const char* help, const char* var, bool first) {
    // A date that does not parse falls back to the bill date, and then to today, so the question
    // always opens with a valid date.
    std::string day = xb::alltrim(vtext(var));
    if (xb::dateFromDtos(day) == 0) day = billDate();
    if (xb::dateFromDtos(day) == 0) day = xb::dateToDtos(xb::today());
    bool back = false;
    // With `first` set, Esc leaves the whole chain, because there is no earlier question to go
    // back to.
    if (!kit::askDate(row, label, help, day, back)) return first ? kit::kLeave : kit::kBack;
    put(var, Value::str(day));
    return kit::kNext;
}

}  // namespace pkit

using namespace pkit;

// --- checks of the fields --------------------------------------------------------------------------

std::string purchaseSeriesRefusal(std::string_view series, std::string_view docType) {
    const std::string s = xb::alltrim(std::string(series));
    const std::string allowed = xb::alltrim(rs::Z_PUR.text());
    // The series must be one character and, when Z_PUR is not blank, one of its characters. With
    // Z_PUR "AB", series "C" is refused.
    if (s.size() != 1 || (!allowed.empty() && allowed.find(s) == std::string::npos))
        return "Invoice series not allowed";
    areas::Keep keep;
    if (!keep.select("sysfirm")) return "Invoice series not allowed";
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("j" + s), 0)) return "Invoice series not allowed";
    std::string type = ftextTrim("DOCTYPE"), doc = xb::alltrim(std::string(docType));
    // A blank DOCTYPE and a blank document type both count as "0", so they match each other.
    if (type.empty()) type = "0";
    if (doc.empty()) doc = "0";
    return type == doc ? std::string() : "Invoice series not allowed";
}

std::string purchaseNumberRefusal(std::string_view series, double number, std::string_view self) {
    // Only whole numbers above zero are accepted; 12.5 and 0 are refused.
    if (number <= 0 || number != double(long(number))) return " Invalid bill no.";
    uint32_t rec = 0;
    // No clash, or a clash that CHKNUM gives with record 0, accepts the number.
    if (!CHKNUM(series, billDate(), "j", number, &rec) || rec == 0) return {};
    areas::Keep keep;
    if (!keep.select("pbtemp")) return {};
    xb::dbGoTo(rec);
    // The clashing record is the bill being edited itself, so the number is kept.
    if (!self.empty() && xb::alltrim(ftext("BBN")) == xb::alltrim(std::string(self))) return {};
    return " Bill no. already specified on " + DTFORMAT(ftextTrim("BDE"));
}

std::string supplierRefusal(std::string_view party) {
    const std::string code = xb::upper(xb::alltrim(std::string(party)));
    // The cash account is refused before any lookup. The code is uppercased first, so "acash" is
    // refused too.
    if (code == "ACASH") return "Cash in hand can't be a customer";
    if (code.empty() || !partyFacts(code).found) return "Not a valid Supplier code:" + code;
    return {};
}

std::string tdsRefusal(std::string_view party, std::string_view tdsHead, double amount) {
    // Only suppliers without a TDS head are checked against the threshold.
    if (!noTdsHead(tdsHead)) return {};
    double total = 0;
    TOTALPURCH(pad5PurchaseHeader(party), total);
    total += amount;
    // The total includes this amount. For example, 4,990,000 already purchased plus 20,000 gives
    // 5,010,000, which is refused.
    if (total < 5000000) return {};
    return "Total purch " + xb::alltrim(MAKESTR(total, 14, 2)) +
           " exceeds TDS threshhold limit 50 lacs,Define TDS-head";
}

std::string duplicateInvoiceDate(std::string_view party, std::string_view series, double number,
                                 std::string_view self) {
    areas::Keep keep;
    if (!keep.select("pbtemp")) return {};
    const std::string p = pad5PurchaseHeader(party), s = xb::alltrim(std::string(series)),
                      me = xb::alltrim(std::string(self));
    SETORDER("BSC");
    // Walks the BSC order from the party's first bill and stops at the first record of another
    // party.
    for (xb::dbSeek(Value::str(p), 0); !xb::eof() && ftext("BSC") == p; xb::dbSkip()) {
        const std::string key = xb::alltrim(ftext("BBN"));
        // Only records whose BBN starts with "z" are compared, and the bill being edited is left
        // out.
        if (xb::deleted() || key.empty() || key[0] != 'z' || (!me.empty() && key == me)) continue;
        // Returns the BDE of the first earlier bill with the same supplier number and series, or
        // an empty string when there is none.
        if (fnum("BNK") == number && ftextTrim("BNK2") == s) return ftextTrim("BDE");
    }
    return {};
}

double purchaseLineQuantity(double entered, std::string_view ptype, std::string_view docType) {
    const double q = std::fabs(entered);
    // The quantity is negative for PTYPE "0" or document type "1", which is DbNote in the header's
    // options. For example, entered -5 with PTYPE "1" and document "0" gives 5.
    return ptype == "0" || docType == "1" ? -q : q;
}

std::string challanNumberRefusal(double number) { return number <= 0 ? "Invalid challan no." : std::string(); }

std::string grossQuantityRefusal(double gross, double net) {
    // A gross of 0 means no gross was given. Otherwise gross 8 against net 10 is refused, whatever
    // the signs.
    return gross != 0 && std::fabs(gross) < std::fabs(net) ? "Gross qty cannot be less than net qty" : std::string();
}

// --- the header -------------------------------------------------------------------------------------

namespace {

using kit::Step;

constexpr int kRowPurchaseHeader = 5;

Step option(int row, const char* label, const char* help, const std::vector<std::string>& opts, const char* var,
            const char* dflt = "0") {
    std::string c = xb::alltrim(vtext(var));
    // A stored choice outside the options falls back to the default. For example, "3" with two
    // options becomes "0".
    if (c.empty() || c[0] < '0' || size_t(c[0] - '0') >= opts.size()) c = dflt;
    bool back = false;
    if (!kit::askOption(row, label, help, opts, c, back)) return kit::kBack;
    put(var, Value::str(c));
    return kit::kNext;
}

// The series' settings the entry takes: the stock option (VN1 "1": no stock) and no accounts
// (third character of CH5 "1").
void takeSeries(const std::string& s) {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return;
    xb::dbSetOrder(1);
    // An unknown series leaves MSTOCK and P_ACTS as they were.
    if (!xb::dbSeek(Value::str("j" + s), 0)) return;
    put("MSTOCK", Value::str(ftextTrim("VN1") == "1" ? "1" : "0"));
    const std::string ch5 = xb::padr(ftext("CH5"), 3);
    // CH5 is padded to 3 characters, so its third character can be read even when the field is
    // shorter.
    rs::P_ACTS.setPublic(Value::str(ch5[2] == '1' ? "1" : " "));
}

// Gives the bill's own number only when XCW is "O". Otherwise it is empty, so no earlier bill is
// left out of the duplicate checks.
std::string self() { return vtext("XCW") == "O" ? rs::SBBN.text() : std::string(); }

}  // namespace

bool purchaseHeader() {
    xb::clearArea(kRowPurchaseHeader - 1, 0, 22, 79);
    // With business code "b", CHALLAN is not offered as a payment choice.
    const bool loading = xb::alltrim(rs::MFCODE.text()) == "b";
    const auto date = [&] {
        if (Step s = askDate(kRowPurchaseHeader, "Date", "Confirm Purchase entry date", "MBDE", true); s != kit::kNext)
            return s;
        if (Step s = refused(billDateRefusal(billDate())); s != kit::kNext) return s;
        // Bill dates after a fixed cutoff force F_GSTSYS to "1". Earlier dates keep its current
        // value.
        rs::F_GSTSYS.set(Value::str(billDate() > "20170630" ? "1" : rs::F_GSTSYS.text()));
        return kit::kNext;
    };
    const auto docType = [] {
        return option(kRowPurchaseHeader + 1, "DocType", "Select document type,To select= &e ",
                      {"Purchase", "DbNote", "Advance", "Amend", "TDS/TCS"}, "MDOCTYPE");
    };
    const auto reverse = [] {
        return option(kRowPurchaseHeader + 2, "Reverse-Charge:", "Purchase under reverse charge,To select= &e ",
                      {"No ", "Yes"}, "MREVERSE");
    };
    const auto payment = [&] {
        std::vector<std::string> opts = {"CREDIT ", "CASH   "};
        if (!loading) opts.push_back("CHALLAN");
        std::string c = xb::alltrim(vtext("MBCE"));
        // A bill flagged as a challan (MBCE1 "1") opens with choice 2 selected.
        if (vtext("MBCE1") == "1") c = "2";
        if (c.empty() || c[0] < '0' || size_t(c[0] - '0') >= opts.size()) c = "0";
        bool back = false;
        if (!kit::askOption(kRowPurchaseHeader + 3, "Payment",
                            "Pickup bill status for cash/credit/challan,To select= &e ", opts, c, back))
            return kit::kBack;
        // A challan is stored as a credit bill pending (BCE1 "1").
        put("MBCE", Value::str(c == "1" ? "1" : "0"));
        put("MBCE1", Value::str(c == "2" ? "1" : " "));
        return kit::kNext;
    };
    const auto series = [] {
        std::string s = xb::alltrim(vtext("MVTYPE"));
        // With no series yet, the first character of Z_PUR is offered, or "A" when Z_PUR is blank.
        if (s.empty()) s = xb::left(xb::alltrim(rs::Z_PUR.text()) + "A", 1);
        bool back = false;
        if (!kit::askText(kRowPurchaseHeader + 4, "Series", "Press <F1> for Invoice series list", s, 1, back))
            return kit::kBack;
        s = xb::upper(xb::alltrim(s));
        if (Step st = refused(purchaseSeriesRefusal(s, vtext("MDOCTYPE"))); st != kit::kNext) return st;
        const bool changed = s != xb::alltrim(vtext("MVTYPE"));
        put("MVTYPE", Value::str(s));
        rs::MBTI.setPublic(Value::str(s));
        takeSeries(s);
        // Loads the series' screen options, which the supplier step (option 59) and PUR1 read
        // later.
        loadScreenOptions(s, "jjp0");
        // A new entry number is drawn only when the series changed or no number is held, so
        // editing a bill keeps its number.
        if (changed || rs::MVNO.number() == 0) ADDNUM(s, billDate(), "j");
        return kit::kNext;
    };
    const auto number = [] {
        double n = rs::MVNO.number();
        bool back = false;
        if (!kit::askNumber(kRowPurchaseHeader + 5, "Entry no.", "Enter/confirm entry no.", n, "9999999", back))
            return kit::kBack;
        // Passing the bill's own number stops it clashing with itself while being edited.
        if (Step s = refused(purchaseNumberRefusal(vtext("MVTYPE"), n, self())); s != kit::kNext) return s;
        rs::MVNO.setPublic(Value::num(n, 0));
        return kit::kNext;
    };
    const auto supplier = [] {
        std::string code = xb::alltrim(rs::MBSC.text());
        if (Step s = kit::askCode(kRowPurchaseHeader + 6, "Supplier", "Enter Supplier code or search letters", "master",
                                  "B", code, 5);
            s != kit::kNext)
            return s;
        if (Step s = refused(supplierRefusal(code)); s != kit::kNext) return s;
        const PartyFacts p = partyFacts(code);
        if (screenOption(59) != 0)
            if (Step s = refused(tdsRefusal(code, p.tdsHead)); s != kit::kNext) return s;
        const bool other = code != xb::alltrim(rs::MBSC.text());
        rs::MBSC.setPublic(Value::str(code));
        xb::dispOutAt(kRowPurchaseHeader + 6, kit::kField + 7, xb::left(p.name, 30));
        xb::dispOutAt(
            kRowPurchaseHeader + 6, kit::kField + 38,
            "Bal B/F :" + xb::alltrim(MAKESTR(std::fabs(p.balance), 14, 2)) + (p.balance >= 0 ? " Cr" : " Dr"));
        // The supply place is reset from the supplier only for a new supplier, or when XCW is not
        // "O", so an edited bill keeps its own.
        if (other || vtext("XCW") != "O") {
            const SupplyPlace sp = supplyPlaceOf(code);
            // Only supply type "1" takes the supplier's state. Every other type stores "0".
            put("MPSTATE", Value::str(sp.type == "1" ? sp.state : "0"));
            put("MSUPLTYPE", Value::str(sp.type));
        }
        // Bill dates after a cutoff take the supplier's TDS head when it has one. In every other
        // case the head is "TZ001".
        rs::MTDSHEAD.setPublic(Value::str(billDate() > "20210630" && !noTdsHead(p.tdsHead) ? p.tdsHead : "TZ001"));
        return kit::kNext;
    };
    const auto cashName = [] {
        // The cash supplier's name is asked only for a cash bill (MBCE "1").
        if (vtext("MBCE") != "1") return kit::kSkip;
        std::string name = xb::rtrim(vtext("MCNAME"));
        bool back = false;
        if (!kit::askText(kRowPurchaseHeader + 7, "Cash name", "Enter Cash supplier name", name, 35, back))
            return kit::kBack;
        put("MCNAME", Value::str(xb::rtrim(name)));
        return kit::kNext;
    };
    const auto tdsOnInvoice = [] {
        if (noTdsHead(rs::MTDSHEAD.text())) {
            // With no TDS head, TDS on invoice is stored as "1" without asking.
            put("MTDSINV", Value::str("1"));
            return kit::kSkip;
        }
        std::string c = vtext("MTDSINV") == "0" ? "0" : "1";
        bool back = false;
        if (!kit::askOption(kRowPurchaseHeader + 8, "TDS on invoice", "TDS deducted on the invoice,To select= &e ",
                            {"No ", "Yes"}, c, back))
            return kit::kBack;
        put("MTDSINV", Value::str(c));
        return kit::kNext;
    };
    const auto note = [] {
        // The note details are asked by their own procedure where the firm has it.
        if (vtext("MDOCTYPE") != "1" || !xb::findProc("BILLNOTE")) return kit::kSkip;
        // The procedure is called with "D" and the chain then goes on, whatever it did.
        xb::callProc("BILLNOTE", {Value::str("D")});
        return kit::kNext;
    };
    const auto invoiceSeries = [] {
        std::string s = xb::alltrim(vtext("MBNK2"));
        // "%%" is shown as a blank series, and a blank answer is then stored as blank.
        if (s == "%%") s.clear();
        bool back = false;
        if (!kit::askText(kRowPurchaseHeader + 9, "Invoice series", "Enter Invoice/Slip Series.", s, 2, back))
            return kit::kBack;
        put("MBNK2", Value::str(xb::upper(xb::alltrim(s))));
        return kit::kNext;
    };
    const auto invoiceNumber = [] {
        double n = vnum("MBNK");
        bool back = false;
        const bool challan = vtext("MBCE1") == "1";
        if (!kit::askNumber(kRowPurchaseHeader + 10, challan ? "Challan no." : "Invoice no.",
                            challan ? "Enter challan no." : "Enter Invoice/Slip no.", n, "9999999999", back))
            return kit::kBack;
        // A supplier's number is above 0: its letters go in the invoice series ("DS-901" typed
        // here would be -901).
        if (Step s = refused(challan  ? challanNumberRefusal(n)
                             : n <= 0 ? "Invalid invoice no."
                                      : std::string());
            s != kit::kNext)
            return s;
        // An earlier bill from the same supplier with the same series and number asks for
        // confirmation, and declining asks the number again.
        if (n != 0)
            if (const std::string on = duplicateInvoiceDate(rs::MBSC.text(), vtext("MBNK2"), n, self()); !on.empty())
                if (!yes("Purchase bill no. already entered on " + DTFORMAT(on) + rs::V_1.text() +
                         "Press <Y> to proceed anyway"))
                    return kit::kAgain;
        put("MBNK", Value::num(n, 0));
        return kit::kNext;
    };
    const auto invoiceDate = [] {
        return askDate(kRowPurchaseHeader + 11, "Invoice date", "Enter Invoice/Slip Date", "MBNK1", false);
    };
    const auto dueDate = [] {
        // A blank due date is first stored as the bill date before the question opens.
        if (xb::alltrim(vtext("MQ8")).empty()) put("MQ8", Value::str(billDate()));
        return askDate(kRowPurchaseHeader + 12, "Due date", "Enter Due date ", "MQ8", false);
    };
    const auto state = [] {
        std::string s = xb::alltrim(vtext("MPSTATE"));
        // A blank state is shown, and later stored, as "0".
        if (s.empty()) s = "0";
        bool back = false;
        if (!kit::askText(kRowPurchaseHeader + 13, "State", "Press <F1> for State codes,<0> for home state", s, 2,
                          back))
            return kit::kBack;
        s = xb::alltrim(s);
        put("MPSTATE", Value::str(s.empty() ? "0" : s));
        return kit::kNext;
    };
    // These two are given "0" when blank, before any question runs, so later steps such as PUR1
    // read a defined type.
    for (const char* v : {"MPURTYPE", "MSECTION7"})
        if (xb::alltrim(vtext(v)).empty()) put(v, Value::str("0"));
    // The order matters: the series numbers the entry before the number is checked, and payment
    // decides the cash name and the challan wording. The supplier sets MTDSHEAD before
    // tdsOnInvoice reads it.
    return kit::runChain({date, docType, reverse, payment, series, number, supplier, cashName, tdsOnInvoice, note,
                          invoiceSeries, invoiceNumber, invoiceDate, dueDate, state}) == kit::kNext;
}

// --- the line ---------------------------------------------------------------------------------------

std::string purchaseGoodsHeadFor(std::string_view item, std::string_view party) {
    const ItemFacts it = itemFacts(item);
    areas::Keep keep;
    if (!it.found || !keep.select("product")) return {};
    xb::dbGoTo(it.rec);
    const std::string state = xb::alltrim(vtext("MPSTATE"));
    // The purchase is inter-state when the supplier's class says so, or when a state other than
    // home is set. For example, MPSTATE "27" chooses IGSTPURCH.
    const bool inter = interStateClass(partyFacts(party).pvat) || (!state.empty() && state != "0");
    return ftextTrim(inter ? "IGSTPURCH" : "SGSTPURCH");
}

namespace {

// Line questions start at row 16, below the header's rows.
constexpr int kLineRowPurchaseHeader = 16;
constexpr int kTaxPaidKey = '\\';  // the key of a tax-paid rate

// The purchase defaults of an item: name, groups, the purchase account of the supplier's state,
// the rate by the supplier's price type, the tax heads of the account.
void purchaseItemDefaults() {
    const std::string item = line::MBIC.text(), party = rs::MBSC.text();
    const ItemFacts it = itemFacts(item);
    // An unknown item leaves every line field unchanged.
    if (!it.found) return;
    line::MBIN.setPublic(Value::str(it.name));
    line::MBOD1.setPublic(Value::str(it.groups));
    // The purchase account comes first, because the line's tax heads are read from it.
    const std::string goods = purchaseGoodsHeadFor(item, party);
    line::MBGC.setPublic(Value::str(goods));
    line::MBPE.setPublic(Value::num(itemRateFor(item, party, billDate()), 6));
    const LineTaxHeads t = lineTaxHeads(goods, areas::gstSystem());
    line::MBTC.setPublic(Value::str(t.head));
    line::MBTC1.setPublic(Value::str(t.second));
    line::MBOD.setPublic(Value::str(t.form));
    line::MBIL.setPublic(Value::num(t.formPct, 2));
    line::MMRP.setPublic(Value::num(it.mrp, 4));
}

// The item's price of the supplier's price type.
double masterPrice(const ItemFacts& it) {
    const std::string field = priceField(partyFacts(rs::MBSC.text()).priceType);
    areas::Keep keep;
    // Returns 0 when the product table cannot be selected. The rate step then sees a difference
    // for any positive rate.
    if (!keep.select("product")) return 0;
    xb::dbGoTo(it.rec);
    return fnum(field);
}

// The item's price field of the supplier's price type, written with rate.
void updatePurchasePrice(const std::string& item, double rate) {
    const std::string field = priceField(partyFacts(rs::MBSC.text()).priceType);
    areas::Keep keep;
    if (!keep.select("product")) return;
    // The item is found by its IIC seek. The record is locked only for the write and released
    // straight after.
    SETORDER("IIC");
    if (!xb::dbSeek(Value::str(pad5PurchaseHeader(item)), 0)) return;
    RECLOCK();
    // The master keeps 2 decimals, while the line rate keeps 6.
    xb::fieldPut(field, Value::num(rate, 2));
    xb::dbCommit();
    UN_LOCK();
}

// The tbill record of the bill's newest line (highest ENT); 0 when none.
uint32_t newestLine() {
    areas::Keep keep;
    if (!keep.select("tbill")) return 0;
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    uint32_t found = 0;
    std::string high;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key && ftext("ENT") >= high) {
            high = ftext("ENT");
            found = xb::recNo();
        }
    return found;
}

}  // namespace

void purchaseLineDefaults() { purchaseItemDefaults(); }

// "\\" in the rate of a purchase line: the rate is taken as tax paid (TAXPAID) once the read ends.
namespace {
// Set only by PTAXPAID_ while the rate is being read. The rate step clears it before and after.
bool g_taxPaidAsked = false;
}  // namespace

void PTAXPAID_() {
    g_taxPaidAsked = true;
    // Pushes Enter, so the rate read ends as if accepted and the rate step then sees the flag.
    xb::keyboard("\r");
}

bool purchaseLine(uint32_t rec) {
    // Record 0 starts a new line, and it has no stored PTYPE.
    loadLine(rec);
    std::string ptype;
    if (rec != 0) {
        areas::Keep keep;
        if (keep.select("tbill")) {
            xb::dbGoTo(rec);
            ptype = ftext("PTYPE");
        }
    }
    const std::string oldItem = line::MBIC.text();
    bool cancelled = false;
    const auto item = [&] {
        std::string code = line::MBIC.text();
        if (Step s = kit::askCode(kLineRowPurchaseHeader, "Item", "Enter Item code or search letters", "product", "I",
                                  code, 5);
            s != kit::kNext)
            return s == kit::kBack ? kit::kLeave : s;
        const ItemFacts it = itemFacts(code);
        if (!it.found) {
            kit::refuse("Not a valid item code:" + code);
            return kit::kAgain;
        }
        line::MBIC.setPublic(Value::str(code));
        xb::dispOutAt(kLineRowPurchaseHeader, kit::kField + 7, xb::padr(it.name, 30));
        // The same item keeps the line's edited values. Only a different item resets the order and
        // takes new defaults.
        if (code != oldItem) {
            // Another item leaves the order of the one before.
            line::MOREC1.setPublic(Value::str(""));
            purchaseItemDefaults();
        }
        return kit::kNext;
    };
    const auto sizeRule = [] { return linefield::sizeRule(); };
    // The item's stock at the bill date in the line's godown or stock head, shown; nothing asked.
    const auto stock = [&] {
        const double q = lineStock(line::MBIC.text(), line::MBED.text(), line::MBGC.text());
        xb::dispOutAt(kLineRowPurchaseHeader + 2, kit::kField + 22,
                      xb::padr("Stock:" + xb::alltrim(MAKESTR(q, 14, 3)), 20));
        return kit::kSkip;
    };
    const auto order = [] { return linefield::order(true); };
    const auto goods = [&] {
        std::string code = line::MBGC.text();
        if (Step s = kit::askCode(kLineRowPurchaseHeader + 1, "Purchase a/c", "Enter purchase a/c  or  search letters",
                                  "master", "1", code, 5);
            s != kit::kNext)
            return s;
        const PartyFacts head = partyFacts(code);
        // A purchase account must be an existing master code starting with "G".
        if (!head.found || code.empty() || code[0] != 'G') {
            kit::refuse("Not a valid account code:" + code);
            return kit::kAgain;
        }
        std::string checked = code;
        // GST_HSN may replace the code. Tax heads are refreshed only when the code it returns
        // differs from the line's current account.
        if (!GST_HSN(itemFacts(line::MBIC.text()).hsn, checked, "2")) return kit::kAgain;
        if (checked != line::MBGC.text()) {
            const LineTaxHeads t = lineTaxHeads(checked, areas::gstSystem());
            line::MBTC.setPublic(Value::str(t.head));
            line::MBTC1.setPublic(Value::str(t.second));
            line::MBOD.setPublic(Value::str(t.form));
            line::MBIL.setPublic(Value::num(t.formPct, 2));
        }
        line::MBGC.setPublic(Value::str(checked));
        return kit::kNext;
    };
    const auto godown = [&] { return lineGodown(false, rec == 0); };
    const auto gross = [&] {
        // Gross quantity is asked only when MVL0 is "G".
        if (xb::alltrim(rs::MVL0.text()) != "G") return kit::kSkip;
        const ItemFacts it = itemFacts(line::MBIC.text());
        double g = std::fabs(line::MBQY1.number());
        bool back = false;
        if (!kit::askNumber(kLineRowPurchaseHeader + 2, "Gross qty", "Enter gross quantity in " + xb::alltrim(it.unit),
                            g, "99999999.999", back))
            return kit::kBack;
        line::MBQY1.setPublic(Value::num(g, 3));
        return kit::kNext;
    };
    const auto quantity = [&] {
        const ItemFacts it = itemFacts(line::MBIC.text());
        double q = std::fabs(line::MBQY.number());
        bool back = false;
        if (!kit::askNumber(kLineRowPurchaseHeader + 2, "Quantity",
                            "Enter quantity in " + xb::alltrim(it.unit) + rs::V_1.text() + "<Tab>=Qty in other unit", q,
                            "99999999.999", back))
            return kit::kBack;
        if (xb::lastKey() == xb::K_TAB) {
            std::string details;
            // Tab converts the quantity through UNIT5, which sets q and the unit details stored in
            // MBBH.
            if (!UNIT5(q, details, kLineRowPurchaseHeader + 2, kit::kField)) return kit::kAgain;
            line::MBBH.setPublic(Value::str(details));
        }
        if (q < 0) {
            kit::refuse("Invalid quantity ");
            return kit::kAgain;
        }
        if (q == 0) {
            // A zero quantity offers to cancel the line. Accepting leaves the chain with
            // `cancelled` set.
            if (yes("<Y>= to cancel item entry")) {
                cancelled = true;
                return kit::kLeave;
            }
            return kit::kAgain;
        }
        if (Step s = refused(grossQuantityRefusal(line::MBQY1.number(), q)); s != kit::kNext) return s;
        // The new quantity may not fall below what has been sold from the line's lots.
        if (Step s = refused(soldLotLineRefusal(rec, q)); s != kit::kNext) return s;
        // Stored with the sign the bill needs, whatever sign was entered.
        line::MBQY.setPublic(Value::num(purchaseLineQuantity(q, ptype, vtext("MDOCTYPE")), 3));
        return kit::kNext;
    };
    const auto rate = [&] {
        double r = line::MBPE.number();
        bool back = false;
        const ItemFacts it = itemFacts(line::MBIC.text());
        // Tab ends the read as itself: the rate per another unit; "\\" ends it for a tax-paid rate.
        const Value tabFlag = rs::TABFLAG.exists() ? rs::TABFLAG.get() : Value::logic(false);
        rs::TABFLAG.setPublic(Value::logic(true));
        const Value oldBackslash = xb::setKey(kTaxPaidKey, Value::str("PTAXPAID_"));
        g_taxPaidAsked = false;
        const bool read = kit::askNumber(kLineRowPurchaseHeader + 3, "Rate",
                                         "Enter Rate in Rs. per " + xb::alltrim(it.unit) + rs::V_1.text() +
                                             "<Tab>=Rate in other unit" + rs::V_1.text() + "<\\>=Tax paid rate",
                                         r, "99999999.99", back);
        xb::setKey(kTaxPaidKey, oldBackslash);
        rs::TABFLAG.setPublic(tabFlag);
        if (!read) return kit::kBack;
        if (g_taxPaidAsked) {
            g_taxPaidAsked = false;
            // TAXPAID works out the rate from a tax-paid price using the line's tax head, quantity
            // and MRP. A refusal asks the rate again.
            if (!TAXPAID(r, line::MBTC.text(), std::fabs(line::MBQY.number()), line::MMRP.number())) return kit::kAgain;
        } else if (xb::lastKey() == xb::K_TAB &&
                   !UNIT3(r, line::MBIC.text(), kLineRowPurchaseHeader + 3, kit::kField)) {
            return kit::kAgain;
        }
        if (r <= 0 && !yes(" Zero price or negative price,Press <Y> to accept any way")) return kit::kAgain;
        line::MBPE.setPublic(Value::num(r, 6));
        // The master update is offered only for a positive rate that differs from the supplier's
        // price type and only when master prices may be changed.
        if (r > 0 && r != masterPrice(it) && mayChangeMasterPrices() &&
            yes("Purchase price have been changed:<Y>=if you wish to update master"))
            updatePurchasePrice(line::MBIC.text(), r);
        return kit::kNext;
    };
    const auto discount = [&] {
        double d = line::MBSD.number();
        bool back = false;
        if (!kit::askNumber(kLineRowPurchaseHeader + 4, "Discount", "Enter Discount Rate in percent", d, "999999.99",
                            back))
            return kit::kBack;
        line::MBSD.setPublic(Value::num(d, 2));
        // A zero discount clears the discount type, so no type is kept without a rate.
        if (d == 0) {
            line::MBSD1.setPublic(Value::str(""));
            return kit::kNext;
        }
        std::string kind = line::MBSD1.text().empty() ? "0" : line::MBSD1.text();
        if (!kit::askOption(kLineRowPurchaseHeader + 4, "Discount", "Pickup discount type,To select= &e ",
                            {"Percent", "Net    ", "Per Qty", "Bulk Unit"}, kind, back))
            return kit::kAgain;
        line::MBSD1.setPublic(Value::str(kind));
        return kit::kNext;
    };
    const auto mrp = [&] { return lineMrp(kLineRowPurchaseHeader + 5); };
    const auto fits = [&] { return lineFits(rec); };
    const auto netAmount = [] { return linefield::netAmount("Enter net amount of item purchased"); };
    const Step done = kit::runChain({item, sizeRule, stock, order, godown, goods, gross, quantity, rate, discount,
                                     netAmount, linefield::extraUnit, mrp, fits});
    if (cancelled) {
        // A cancelled line and its lot and payment rows are deleted only while none of its lots
        // has been sold. Otherwise it stays as stored.
        if (soldOfLine(rec) == 0) {
            dropLineRows(rec);
            dropLine(rec);
        }
        return false;
    }
    if (done != kit::kNext) return false;
    // Amounts are recalculated from the answers before storing.
    AITEMCALC();
    storeLine(rec);
    // A new line has no record number until it is stored, so the newest line of the bill is taken
    // as its record.
    const uint32_t stored = rec != 0 ? rec : newestLine();
    purchaseLineLot(stored);
    purchaseLineCosts(stored);
    return true;
}

}  // namespace kx
