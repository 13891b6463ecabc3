// Finding bills, purchases and vouchers by number on the demo firm: a table of searches over
// headers written beside look-alikes (another series, a freed row, the same supplier invoice
// number of another supplier series, a challan taken into a purchase).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "billing/search.h"
#include "billing/tablesets.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/value.h"
#include "support/demo_firm.h"

namespace {

using kx::BillSearch;
using xb::Value;

// Appends a row to alias with the fields given; returns its record.
uint32_t put(const char* alias, const std::vector<std::pair<const char*, Value>>& fields) {
    // Selects the alias's area first, so that the appended row and each fieldPos lookup below
    // belong to that table.
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    for (const auto& [f, v] : fields) xb::fieldPut(xb::fieldPos(f), v);
    xb::dbCommit();
    // The record number is read after the commit. It is the number of the row just appended, and
    // the cases compare search results against it.
    return xb::recNo();
}

class Search : public kxtest::DemoFirm {};

// One search and what it should find. A non-empty expect must be a key of the rec map, because
// check looks it up with at, which throws on a missing tag.
struct Case {
    const char* name;
    BillSearch kind;
    const char* series;
    double number;
    const char* expect;  // the tag of the row found, "" for none
};

TEST_F(Search, FindsByEachNumber) {
    std::string why;
    ASSERT_TRUE(kx::openSaleTables(&why)) << why;
    std::map<std::string, uint32_t> rec;
    // rec maps each tag to the record number of a row some case should find. Rows written without
    // a tag are look-alikes that no case may return.
    rec["sale A5"] = put("btemp", {{"BBN", Value::str("0900001")}, {"BTI", Value::str("A")}, {"BNK", Value::num(5)}});
    rec["sale B5"] = put("btemp", {{"BBN", Value::str("0900002")}, {"BTI", Value::str("B")}, {"BNK", Value::num(5)}});
    // A sale row whose BBN is all zeros. The "freed sale row" case asks for A 7 and expects no
    // match.
    put("btemp", {{"BBN", Value::str("0000000")}, {"BTI", Value::str("A")}, {"BNK", Value::num(7)}});
    rec["voucher T9"] = put("trans", {{"TVR", Value::str("T0900001")}, {"ENT", Value::str("001")},
                                      {"VTYPE", Value::str("T")}, {"VNO", Value::num(9)}});
    // The voucher counterpart of the row above, searched as T 10 and expected to give no match.
    put("trans", {{"TVR", Value::str("00000000")}, {"VTYPE", Value::str("T")}, {"VNO", Value::num(10)}});
    // The "b" case expects a lower-case series to find the row stored as B.
    const std::vector<Case> saleCases = {
        {"sale by series and number", BillSearch::Sale, "A", 5, "sale A5"},
        {"sale of the other series", BillSearch::Sale, "b", 5, "sale B5"},
        {"sale number not given", BillSearch::Sale, "A", 6, ""},
        {"sale of a series without it", BillSearch::Sale, "C", 5, ""},
        {"freed sale row", BillSearch::Sale, "A", 7, ""},
        {"sale number out of range", BillSearch::Sale, "A", 123456789, ""},
        {"voucher by series and number", BillSearch::Voucher, "T", 9, "voucher T9"},
        {"freed voucher row", BillSearch::Voucher, "T", 10, ""},
    };
    auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // An empty expect means the search should return 0. For example, "sale A5" wants the
            // record put returned for that row.
            const uint32_t want = *c.expect ? rec.at(c.expect) : 0;
            EXPECT_EQ(kx::findBill(c.kind, c.series, c.number), want);
        }
    };
    check(saleCases);
    // The sale cases run before this point, while only the sale tables are open. The purchase rows
    // below go into the tables this call opens.
    ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
    // The invoice cases match on BNK2 and BNK, here IN and 1234. The cases searching by our number
    // match on VTYPE and VNO, here A and 3.
    rec["purchase A3"] = put("pbtemp", {{"BBN", Value::str("z900001")}, {"VTYPE", Value::str("A")},
                                        {"VNO", Value::num(3)}, {"BNK2", Value::str("IN")}, {"BNK", Value::num(1234)}});
    rec["purchase B3"] = put("pbtemp", {{"BBN", Value::str("z900002")}, {"VTYPE", Value::str("B")},
                                        {"VNO", Value::num(3)}, {"BNK2", Value::str("KA")}, {"BNK", Value::num(1234)}});
    // Challan C 42 points at z900002, the BBN of purchase B3. Challan 43 points at a BBN with no
    // pbtemp row, so its case expects no match.
    put("pbills", {{"BBN", Value::str("z900002")}, {"ENT", Value::str("001")}, {"CREF", Value::str("C")},
                   {"CHLN", Value::num(42)}});
    put("pbills", {{"BBN", Value::str("z999999")}, {"ENT", Value::str("001")}, {"CREF", Value::str("C")},
                   {"CHLN", Value::num(43)}});
    const std::vector<Case> purchaseCases = {
        {"purchase by our number", BillSearch::Purchase, "A", 3, "purchase A3"},
        {"purchase of our other series", BillSearch::Purchase, "B", 3, "purchase B3"},
        {"our number not given", BillSearch::Purchase, "A", 4, ""},
        {"supplier invoice", BillSearch::PurchaseInvoice, "IN", 1234, "purchase A3"},
        {"same invoice number of another supplier series", BillSearch::PurchaseInvoice, "KA", 1234, "purchase B3"},
        {"invoice series not given", BillSearch::PurchaseInvoice, "MH", 1234, ""},
        {"invoice number taken for our number", BillSearch::PurchaseInvoice, "IN", 3, ""},
        {"converted challan", BillSearch::PurchaseChallan, "C", 42, "purchase B3"},
        {"challan without its series", BillSearch::PurchaseChallan, "", 42, "purchase B3"},
        {"challan of another series", BillSearch::PurchaseChallan, "D", 42, ""},
        {"challan whose purchase is gone", BillSearch::PurchaseChallan, "C", 43, ""},
    };
    check(purchaseCases);
}

}  // namespace
