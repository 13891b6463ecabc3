// The bottom charges of the registers by class and reporting slot.
#include "reports/register_charges.h"

#include <cmath>

#include "billing/charges.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx::reg {

// The checks run in order. A BDC shorter than two characters always passes the letter test, and
// the tax-row exclusion applies only when gstBill is true.
bool bottomRowCounted(const std::string& bdc, const std::string& bgc, const std::string& fexcise,
                      const std::string& chargx, bool skipNoCharge, bool gstBill) {
    if (bdc.size() > 1 && bdc[1] == 'p') return false;
    if (skipNoCharge && chargx == "1") return false;
    return !(gstBill && fexcise == "3" && xb::left(bgc, 1) == "T");
}

char chargeTaxability(const std::string& chargx, const std::string& flag, const std::string& atax, bool purchase) {
    // An empty, single-space or "0" CHARGX falls through to the A/B choice. Any other value, e.g.
    // "1" or "2", gives 'C' before the flags are looked at.
    if (!(chargx.empty() || chargx == " " || chargx == "0")) return 'C';
    // Flag "0" with ATAX "0" gives 'B' on a sale but 'A' on a purchase. A flag of " " (short BOA)
    // gives 'A' only through ATAX "1".
    return flag == "1" || atax == "1" || (purchase && flag == "0") ? 'A' : 'B';
}

bool purchaseTotalCharge(const std::string& flag, const std::string& atax) {
    return flag == "2" || flag == "4" || atax == "1";
}

bool purchaseVatCharge(const std::string& fexcise, bool vatFormat) { return vatFormat && fexcise == "3"; }

std::string chargeLabel(const BillCharge& c, const std::string& accountName) {
    std::string label = std::string(1, c.cls) + ":" + c.name;
    if (c.chargx == "1") return label + "(Nchrg)";
    if (c.xvou == "1") return label + "(Evou)";
    if (c.flag == "0") {
        label += c.atax == "1" ? "(Taxb)" : "(Excl)";
        if (!accountName.empty() && xb::left(accountName, 6) != xb::left(c.name, 6)) label += "(" + accountName + ")";
        return label;
    }
    return label + "(Incl)";
}

void ChargeSums::add(const BillCharge& c) {
    // operator[] creates a zero Sum the first time a class is seen, so classes holds only the
    // classes that were added.
    Sum& s = classes[c.cls];
    s.net += c.net;
    s.base += c.base;
    s.cumulative += c.cumulative;
    // Slot 0 (none) adds to the class sums only; slot n fills slots[n-1], e.g. slot 10 fills
    // slots[9].
    if (c.slot >= 1 && c.slot <= 10) {
        Sum& t = slots[size_t(c.slot - 1)];
        t.net += c.net;
        t.base += c.base;
        t.cumulative += c.cumulative;
    }
    // billCharges sets taxability through chargeTaxability, which returns only 'A', 'B' or 'C',
    // giving indices 0 to 2.
    byTaxability[c.taxability - 'A'] += c.net;
}

std::vector<BillCharge> billCharges(bool purchase, const std::string& bbn, const std::string& party,
                                    const std::string& date, bool skipNoCharge, bool byList) {
    std::vector<BillCharge> out;
    struct Row {
        std::string bdc, bgc, boa, chargx, atax, xvou, fexcise;
        double net = 0, wboa = 0;
    };
    std::vector<Row> rows;
    // A purchase register runs over one system's bills (a period across the switch is refused);
    // the sales side keeps leaving out every tax row.
    const bool gstBills = !purchase || areas::gstSystem();
    {
        // The rows are gathered first inside this block, which closes keep before the per-row head
        // lookups below.
        areas::Keep keep;
        // Without the nara1 area the bill has no charges and the result is empty.
        if (!keep.select("nara1")) return out;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        // A purchase bill "B7" seeks "xB72". The loop ends at the first record whose BBN followed
        // by BDC no longer begins with the key.
        const std::string key = (purchase ? "x" : "s") + bbn + (purchase ? "2" : "3");
        xb::dbSeek(xb::Value::str(key), 1);
        for (; !xb::eof() && xb::left(ftext("BBN") + ftext("BDC"), key.size()) == key; xb::dbSkip()) {
            // Deleted rows are skipped but do not end the scan.
            if (xb::deleted()) continue;
            Row r{ftext("BDC"),  ftext("BGC"),  ftext("BOA"),    ftext("CHARGX"),
                  ftext("ATAX"), ftext("XVOU"), ftext("FEXCISE")};
            r.net = fnum("BNET");
            r.wboa = fnum("WBOA");
            if (bottomRowCounted(r.bdc, r.bgc, r.fexcise, r.chargx, skipNoCharge, gstBills)) rows.push_back(r);
        }
    }
    const char side = purchase ? '2' : '3';
    for (const Row& r : rows) {
        // The second character of BDC is the charge letter; a one-character BDC gives the letter '
        // '.
        const char letter = r.bdc.size() > 1 ? r.bdc[1] : ' ';
        const ChargeHead h = readChargeHead(side, letter);
        BillCharge c;
        // With byList and a non-empty expense-group list, the class is that list's first code
        // instead of the letter.
        c.cls = byList && !h.expenseGroups.empty() ? h.expenseGroups[0] : letter;
        c.head = xb::alltrim(xb::left(r.bgc, 5));
        c.name = h.name;
        c.flag = r.boa.size() > 10 ? r.boa.substr(10, 1) : " ";
        c.chargx = r.chargx;
        c.atax = r.atax;
        c.xvou = r.xvou;
        c.net = r.net;
        c.base = r.wboa;
        // With no stored base (WBOA 0), the base is worked back from the head's rate and rounded
        // to 2 decimals: net 18 at rate 18 gives 18*100/18 = 100.00. A rate of 0 leaves the base
        // at 0.
        if (c.base == 0 && h.rate != 0) c.base = std::round(r.net * 100 / h.rate * 100) / 100;
        // Columns outside 1..10 become slot 0, which ChargeSums::add leaves out of the slot sums.
        c.slot = h.column >= 1 && h.column <= 10 ? int(h.column) : 0;
        c.vatGroup = h.vatGroup;
        c.group = h.groupType;
        // The head code passed is the side digit plus the letter, e.g. "2a", with the head's
        // trimmed show date as the start.
        c.cumulative = partyHeadTotal(side, party, std::string(1, side) + letter, xb::alltrim(h.showDate), date);
        c.taxability = chargeTaxability(r.chargx, c.flag, r.atax, purchase);
        out.push_back(c);
    }
    return out;
}

}  // namespace kx::reg
