// The ANX-1 rows of bills as the return reads them: the section each bill goes to, the forms'
// sections, and the cells of the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "returns/anx1rows.h"

namespace {

using kx::Anx1Form;
using kx::Anx1Rows;
using kx::R1Bill;
using kx::R1Line;

// igst is taxable × rate / 100, so line(100, 18) carries 18; the HSN defaults to 8471 and the line
// is goods unless service is set.
R1Line line(double taxable, double rate, bool service = false, const char* hsn = "8471") {
    R1Line l;
    l.taxable = taxable;
    l.rate = rate;
    l.igst = taxable * rate / 100;
    l.taxGroup = "0";
    l.hsn = hsn;
    l.service = service;
    return l;
}

// A bill dated 2024-04-10 of a party of the type, whose GSTIN holds from gstinDate.
R1Bill bill(const char* key, const char* type, const char* gstinDate, std::vector<R1Line> lines,
            bool purchase = false) {
    R1Bill b;
    b.key = key;
    b.number = key;
    b.date = "20240410";
    b.docType = "0";
    b.partyType = type;
    b.gstinDate = gstinDate;
    // An empty gstinDate leaves the party with no GSTIN; otherwise the date is weighed against the
    // bill's 20240410, so 20240501 makes a registered party read as not yet registered and its
    // bill goes to B2C.
    b.gstin = *gstinDate ? "27AABCS1429B1ZU" : "";
    b.name = "PARTY";
    b.pos = "27";
    b.supplyType = "1";
    b.purchase = purchase;
    b.lines = std::move(lines);
    return b;
}

TEST(Anx1Rows, SectionOfEachBill) {
    struct Case {
        const char* what;
        R1Bill bill;
        std::vector<std::string> sections;
    };
    // These bills differ from the helper's defaults in one field each, so they are built before
    // the table, which cannot set that field inline.
    R1Bill exported = bill("e", "0", "20170701", {line(100, 18)});
    exported.supplyType = "2";
    R1Bill deemed = bill("d", "0", "20170701", {line(100, 18)});
    deemed.supplyType = "4";
    R1Bill ecom = bill("o", "5", "", {line(100, 18)});
    ecom.supplyType = "3";
    R1Bill reverse = bill("r", "1", "20170701", {line(100, 18)}, true);
    reverse.reverseCharge = true;
    R1Bill missing = bill("m", "0", "20170701", {line(100, 18)});
    // With the party not found, sectionsOf gives no section at all, as the table expects.
    missing.partyFound = false;
    // Some bills go to two sections: an e-commerce sale is both B2C and ECOM, and an import
    // holding a service line and a goods line is IMPS then IMPG; a purchase that is neither
    // reverse-charge, import nor from a SEZ unit goes nowhere.
    const Case cases[] = {
        {"registered on or after its GSTIN date", bill("a", "1", "20170701", {line(100, 18)}), {"B2B"}},
        {"composition dealer with a GSTIN is registered", bill("c", "3", "20170701", {line(100, 18)}), {"B2B"}},
        {"composition dealer of type A likewise", bill("c", "A", "20170701", {line(100, 18)}), {"B2B"}},
        {"registered before its GSTIN date", bill("b", "1", "20240501", {line(100, 18)}), {"B2C"}},
        {"blank type reads registered", bill("z", "", "20170701", {line(100, 18)}), {"B2B"}},
        {"unregistered", bill("u", "2", "", {line(100, 18)}), {"B2C"}},
        {"unregistered of another state", bill("u", "5", "", {line(100, 18)}), {"B2C"}},
        {"SEZ unit", bill("s", "7", "20170701", {line(100, 18)}), {"SEZ"}},
        {"SEZ developer", bill("s", "C", "20170701", {line(100, 18)}), {"SEZ"}},
        {"export", exported, {"EXP"}},
        {"deemed export", deemed, {"DE"}},
        {"through an e-commerce operator", ecom, {"B2C", "ECOM"}},
        {"party missing", missing, {}},
        {"reverse-charge purchase", reverse, {"REV"}},
        {"import of services", bill("i", "6", "", {line(100, 18, true)}, true), {"IMPS"}},
        {"import of goods", bill("g", "6", "", {line(100, 18)}, true), {"IMPG"}},
        {"import of both", bill("g", "6", "", {line(100, 18), line(50, 18, true)}, true), {"IMPS", "IMPG"}},
        {"purchase from a SEZ unit", bill("x", "7", "20170701", {line(100, 18)}, true), {"IMSEZ"}},
        {"ordinary purchase", bill("p", "1", "20170701", {line(100, 18)}, true), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Vector equality makes the order of the sections count as well as their content.
        EXPECT_EQ(Anx1Rows::sectionsOf(c.bill), c.sections);
    }
}

TEST(Anx1Rows, FormsWriteTheirSections) {
    using V = std::vector<std::string>;
    // Sahaj and Sugam each list a subset of Normal's ten sections, in Normal's order.
    EXPECT_EQ(kx::anx1Sections(Anx1Form::Normal),
              (V{"B2C", "B2B", "EXP", "SEZ", "DE", "ECOM", "REV", "IMPS", "IMPG", "IMSEZ"}));
    EXPECT_EQ(kx::anx1Sections(Anx1Form::Sahaj), (V{"B2C", "REV"}));
    EXPECT_EQ(kx::anx1Sections(Anx1Form::Sugam), (V{"B2C", "B2B", "REV"}));
    EXPECT_EQ(kx::anx1Word(Anx1Form::Normal), "NORML");
    EXPECT_EQ(kx::anx1Word(Anx1Form::Sahaj), "SAHAJ");
    EXPECT_EQ(kx::anx1Word(Anx1Form::Sugam), "SUGAM");
    EXPECT_EQ(kx::anx1DocumentKind("1"), "Credit Note");
    EXPECT_EQ(kx::anx1DocumentKind("4"), "Debit Note");
    EXPECT_EQ(kx::anx1DocumentKind("0"), "Invoice");
    // A blank party type reads Intra-State, as the blank type reads registered in
    // SectionOfEachBill.
    for (const char* t : {"0", "2", "3", "4", "7", "8", "9", ""}) EXPECT_EQ(kx::anx1Supply(t), "Intra-State") << t;
    for (const char* t : {"1", "5", "6", "A", "C"}) EXPECT_EQ(kx::anx1Supply(t), "Inter-State") << t;
}

TEST(Anx1Rows, RowsAddUpByTheirKeys) {
    Anx1Rows rows(kx::R1Firm{});
    // Two unregistered bills of one place and rate make one B2C row; a third rate another.
    rows.addSale(bill("0000001", "2", "", {line(1000, 18), line(500, 12)}));
    rows.addSale(bill("0000002", "2", "", {line(4000, 18)}));
    // A credit note of a registered party is a row of its own with its kind.
    R1Bill note = bill("0000003", "1", "20170701", {line(-200, 18)});
    note.docType = "1";
    rows.addSale(note);
    rows.addSale(bill("0000004", "1", "20170701", {line(300, 18)}));
    // Imports: services by place, rate and HSN; goods bill by bill.
    rows.addPurchase(bill("z000001", "6", "", {line(700, 18, true, "9983"), line(900, 18)}, true));

    const auto b2c = rows.rows().details("B2C");
    ASSERT_EQ(b2c.size(), 2u);
    double at18 = 0, at12 = 0;
    // Each row's taxable cell n(5) is added by its rate cell n(4), so the check holds whatever
    // order details() returns.
    for (const kx::R1Row* r : b2c) (r->n(4) == 18 ? at18 : at12) += r->n(5);
    EXPECT_DOUBLE_EQ(at18, 5000);
    EXPECT_DOUBLE_EQ(at12, 500);
    // The cell keeps its trailing space, "No " rather than "No".
    EXPECT_EQ(b2c[0]->txt(3), "No ");
    // Three list lines: two from bill 0000001 and one from bill 0000002, though they make only two
    // B2C rows.
    EXPECT_EQ(rows.rows().list().size(), 3u) << "the bill-wise list of B2C has a line a bill line";

    const auto b2b = rows.rows().details("B2B");
    ASSERT_EQ(b2b.size(), 2u);
    std::vector<std::string> kinds;
    // The credit note's −200 line is not netted against invoice 0000004's 300; each bill keeps its
    // own row, with its kind from anx1DocumentKind followed by its number, credit note first.
    for (const kx::R1Row* r : b2b) kinds.push_back(r->txt(3) + " " + r->txt(4));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Credit Note 0000003", "Invoice 0000004"}));

    // Purchase z000001 splits: its service line (700, HSN 9983) makes the IMPS row, and its goods
    // line makes an IMPG row carrying the bill number in txt(3) and 900 in n(8).
    const auto imps = rows.rows().details("IMPS");
    ASSERT_EQ(imps.size(), 1u);
    EXPECT_EQ(imps[0]->txt(2), "9983");
    EXPECT_DOUBLE_EQ(imps[0]->n(4), 700);
    const auto impg = rows.rows().details("IMPG");
    ASSERT_EQ(impg.size(), 1u);
    EXPECT_EQ(impg[0]->txt(3), "z000001");
    EXPECT_DOUBLE_EQ(impg[0]->n(8), 900);
}

}  // namespace
