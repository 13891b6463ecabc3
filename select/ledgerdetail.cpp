// The lines of a bill or the rows of a voucher behind a ledger line, and a bill's charge rows.
#include "select/ledgerdetail.h"

#include <cmath>

#include "core/fields.h"
#include "core/narration.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "select/ledger.h"

namespace kx::ledger {

namespace {

// Seeks key in the selected table on the order of keyExpr, or finds it by reading every row when
// the table keeps no such order; false when no row holds it.
bool seekOn(const char* keyExpr, const char* field, const std::string& key) {
    // With an order on keyExpr the seek only reaches a row at or near key, so the prefix check on
    // the field tells whether that row really starts with key.
    if (const int ord = GETORDER(keyExpr, true); ord > 0) {
        xb::dbSetOrder(ord);
        return xb::dbSeek(xb::Value::str(key), 1) && xb::left(ftext(field), key.size()) == key;
    }
    // With no such order the table is read in record order from the top. The row is left on the
    // first match so that rowsOf can carry on from there.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::left(ftext(field), key.size()) == key) return true;
    return false;
}

// The records of the selected table whose field starts with key, in the order of keyExpr.
std::vector<uint32_t> rowsOf(const char* keyExpr, const char* field, const std::string& key) {
    std::vector<uint32_t> recs;
    if (!seekOn(keyExpr, field, key)) return recs;
    // In key order the matching rows sit together, so the first mismatch ends the walk. In record
    // order every remaining row must still be checked, because matches can be scattered.
    const bool ordered = xb::indexOrd() > 0;
    for (; !xb::eof(); xb::dbSkip()) {
        if (xb::left(ftext(field), key.size()) == key)
            recs.push_back(xb::recNo());
        else if (ordered)
            break;
    }
    return recs;
}

// Falls back to the trimmed code itself when the table cannot be selected or holds no row for the
// code, so a missing master row still gives a readable label.
std::string nameOfLedgerdetail(const char* alias, const char* order, const char* codeField, const char* nameField,
                               const std::string& code) {
    areas::Keep keep;
    if (!keep.select(alias) || !seekOn(order, codeField, code)) return xb::alltrim(code);
    return xb::alltrim(ftext(nameField));
}

// TTE '1' gives Sales, '2' Purc, and any other value but '0' gives Misc. For '0', TTE1 '2' is Bank
// and TTE1 '1' is cash, split by the amount's sign: for example, tat -500 gives Cpmt and 500 gives
// Crec. Anything else is Jrnl.
std::string voucherType(const std::string& tte, const std::string& tte1, double tat) {
    if (tte == "1") return "Sales";
    if (tte == "2") return "Purc";
    if (tte != "0") return "Misc.";
    if (tte1 == "2") return "Bank";
    if (tte1 == "1") return tat < 0 ? "Cpmt" : "Crec";
    return "Jrnl";
}

void billDetail(Detail& d, bool purchase) {
    areas::Keep keep;
    areas::OpenIfNeeded head(purchase ? "PBTEMP" : "BTEMP", purchase ? "pbbn1" : "bbn1"),
        lines(purchase ? "PBILLS" : "BILLS", purchase ? "pbbn" : "bbn"), items("PRODUCT", "xiic");
    // When the bill header is not found, the detail is left with no heading and no rows.
    if (!keep.select(purchase ? "PBTEMP" : "BTEMP") || !seekOn("BBN", "BBN", d.key)) return;
    const std::string walkIn = xb::alltrim(ftext("CNAME"));
    if (purchase)
        d.heading =
            "Supplier: " + walkIn + " (Inv:" + billNumberHere() + " Dtd:" + shownDate(xb::rtrim(ftext("BNK1"))) + ")";
    else
        d.heading = "(Bill no:" + billNumberHere() + ")" + (walkIn.empty() ? std::string() : ":" + walkIn);
    if (!keep.select(purchase ? "PBILLS" : "BILLS")) return;
    // Takes one detail row for each bill line, in BBN+ENT order.
    for (uint32_t r : rowsOf("BBN+ENT", "BBN", d.key)) {
        xb::dbGoTo(r);
        DetailRow row;
        row.qty = fnum("BQY");
        row.price = fnum("BPE");
        row.discount = purchase ? 0 : fnum("BSD");
        // Purchase rows carry a base of quantity times price rounded to cents, and their discount
        // is 0. For example, 3 × 4.125 = 12.375 becomes 1237.5, rounds to 1238 and gives 12.38.
        // Sales rows keep BSD as the discount and leave base at 0.
        row.base = purchase ? std::round(row.qty * row.price * 100) / 100 : 0;
        row.amount = fnum("BAT");
        row.tax = fnum("BAX");
        const std::string item = ftext("BIC"), text = xb::alltrim(ftext("BBH"));
        row.text = nameOfLedgerdetail("PRODUCT", "IIC", "IIC", "IIN", item) + ":" + text;
        // Goes back to row r after the product name lookup has worked in another table.
        xb::dbGoTo(r);
        d.rows.push_back(std::move(row));
    }
}

void voucherDetail(Detail& d) {
    areas::Keep keep;
    areas::OpenIfNeeded t("TRANS", "tvr"), m("MASTER", "mce");
    if (!keep.select("TRANS")) return;
    for (uint32_t r : rowsOf("TVR+ENT", "TVR", d.key)) {
        xb::dbGoTo(r);
        DetailRow row;
        row.amount = fnum("TAT");
        row.status = xb::alltrim(ftext("O_FLG"));
        // The amount keeps its sign here, because voucherType uses it to tell a cash payment from
        // a cash receipt.
        row.type = voucherType(ftext("TTE"), ftext("TTE1"), row.amount);
        const std::string acct = ftext("TCE"), ent = ftext("ENT");
        // The narration is looked up by voucher key and entry number and cut to 28 characters. The
        // account name is cut to 25 and falls back to the code.
        row.narration = xb::left(xb::alltrim(readNarration(d.key, ent)), 28);
        row.text = xb::left(nameOfLedgerdetail("MASTER", "MCE", "MCE", "MNE", acct), 25);
        d.rows.push_back(std::move(row));
    }
    d.heading = "Voucher: " + xb::alltrim(d.key);
}

}  // namespace

Detail details(std::string_view link) {
    Detail d;
    // Only links of at least three characters that start with 'D' name a source. Opening "O",
    // closing "F" and shorter links return kind ' ' with no rows.
    if (link.size() < 3 || link[0] != 'D') return d;
    const std::string rest = xb::rtrim(link.substr(2));
    switch (link[1]) {
    case 's':
        d.kind = 's', d.key = rest;
        billDetail(d, false);
        break;
    case 'x':
        d.kind = 'x', d.key = rest;
        billDetail(d, true);
        break;
    case 't':
        // Voucher keys are "T" plus the digits, padded to 8: for example, link "Dt123" gives "T123
        // ".
        d.kind = 't', d.key = xb::padr("T" + rest, 8);
        voucherDetail(d);
        break;
    default:
        break;
    }
    return d;
}

std::vector<ChargeRow> charges(char kind, std::string_view key) {
    std::vector<ChargeRow> out;
    // Only bills carry charge rows. The NARA1 key is the kind letter before the bill key padded to
    // 7, so a sales bill and a purchase bill with the same key stay apart.
    if (kind != 's' && kind != 'x') return out;
    const bool sales = kind == 's';
    areas::Keep keep;
    areas::OpenIfNeeded n1("NARA1", "nara1"), book("SYSFIRM", "sysfirm");
    if (!keep.select("NARA1")) return out;
    const std::string nkey = std::string(1, kind) + xb::padr(key, 7);
    for (uint32_t r : rowsOf("BBN+BDC", "BBN", nkey)) {
        xb::dbGoTo(r);
        const std::string bdc = ftext("BDC");
        // Charge rows only: not the text ("98"), challan ("99") or group rows.
        if (bdc.empty() || (bdc[0] != '2' && bdc[0] != '3' && bdc[0] != '6')) continue;
        ChargeRow c;
        // BOA is padded to 12 so that its fixed positions always exist. Characters 0 to 9 hold the
        // rate, 10 the tax position and 11 the unit. An unknown code leaves unit or status empty.
        const std::string boa = xb::padr(ftext("BOA"), 12);
        c.amount = fnum("BNET");
        c.rate = xb::alltrim(boa.substr(0, 10));
        switch (boa[11]) {
        case '0':
            c.unit = "Net    ";
            break;
        case '1':
            c.unit = "Percent";
            break;
        case '2':
            c.unit = "Per Bag";
            break;
        case '3':
            c.unit = "Per Unit";
            break;
        default:
            break;
        }
        switch (boa[10]) {
        case '1':
            c.status = sales ? "Sale-Incl" : "Before Tax";
            break;
        case '0':
            c.status = sales ? "Sale-Excl" : "Afetr Tax";
            break;
        case '3':
            c.status = "SURCHARGE ";
            break;
        case '2':
        case '4':
            c.status = "S.LEDGER ";
            break;
        default:
            break;
        }
        // The charge's name is looked up in SYSFIRM by its BDC code and cut to 15 characters.
        c.name = xb::left(nameOfLedgerdetail("SYSFIRM", "VN", "VN", "VV", bdc), 15);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace kx::ledger
