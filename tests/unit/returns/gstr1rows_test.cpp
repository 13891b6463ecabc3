// The GSTR-1 work rows of a period, built from bills as the return reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "r1_fixture.h"
#include "returns/gstr1rows.h"

namespace {

using kx::Gstr1Rows;
using kx::R1Bill;
using kx::R1Firm;
using kx::R1Line;

using r1test::firm;
using r1test::line;

// bill(key, serial, section, party, gstin, lines, doc)
R1Bill bill(const char* key, long serial, const char* section, const char* party, const char* gstin,
            std::vector<R1Line> lines, const char* doc = "0") {
    // Reorders the arguments for the fixture. The party code goes last, after the document type,
    // which defaults to "0".
    return r1test::bill(key, serial, section, gstin, std::move(lines), doc, party);
}

// kHome shares the leading "27" of the firm's GSTIN, so the tests below treat it as a party in the
// firm's state; kOther's "29" is another state.
const char* kHome = "27AABCS1429B1ZU";
const char* kOther = "29AAFCK5017M1Z7";

// Bills of a small period and what one section's rows hold after them.
struct RowsCase {
    const char* what;
    std::vector<R1Bill> bills;
    const char* section;
    size_t rows;                                     // detail rows of the section
    std::vector<std::pair<int, double>> head;        // summary cells
    std::vector<std::pair<int, std::string>> first;  // cells of the first detail row
};

// Every add must return an empty message, and finish runs before any section is read. The
// first-row cells are read only after the row count has passed, so a case with zero rows must
// leave first empty.
void check(const RowsCase& c) {
    SCOPED_TRACE(c.what);
    Gstr1Rows rows(firm());
    for (const R1Bill& b : c.bills) EXPECT_EQ(rows.add(b), "");
    rows.finish();
    const auto d = rows.details(c.section);
    ASSERT_EQ(d.size(), c.rows);
    for (auto [col, v] : c.head) {
        // A case that lists summary cells needs the section to have a summary at all.
        ASSERT_NE(rows.summary(c.section), nullptr);
        EXPECT_DOUBLE_EQ(rows.summary(c.section)->n(col), v) << "summary cell " << col;
    }
    for (auto [col, v] : c.first) EXPECT_EQ(d.front()->txt(col), v) << "cell " << col;
}

TEST(Gstr1Rows, SectionRowsOfSmallPeriods) {
    // A bill whose header total is zero even though its line has amounts.
    R1Bill zero = bill("0000002", 2, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)});
    zero.headerTotal = 0;
    // A credit note of document type "1" referring to bill "0000001" of 1 April. In its row,
    // column 9 reads 118.00 unsigned while the taxable value and taxes keep their minus; its
    // summary keeps every sign (-118, -100).
    R1Bill credit = bill("0000003", 3, "CDNR", "S0001", kHome, {line(-100, 18, 0, -9, -9)}, "1");
    credit.refKey = "0000001";
    credit.refDate = "20240401";
    // The same note under another key and reference, to the same party. With a B2B bill to that
    // party, the CDNR summary counts 0 recipients but 2 notes.
    R1Bill again = credit;
    again.key = "0000004";
    again.refKey = "0000009";
    // In the first case the 18% lines merge (100+50) and the 5% line stands apart. The summary
    // value 387 is 177+210 and the taxable total 350 is 150+200; the first row is the 5% one, with
    // 200. Row dates keep one-digit days ("5-Apr-2024"); r1FileDate pads them in the files. Later
    // cases: IGST of 18.01 to kHome halves to 9.005, written 9.01 in each cell, and CGST and SGST
    // of 9 each to kOther join as 18.00 IGST.
    const std::vector<RowsCase> cases = {
        {"two lines at one rate form one row, a third rate a second",
         {bill("0000001", 1, "B2B", "S0001", kHome,
               {line(100, 18, 0, 9, 9), line(50, 18, 0, 4.5, 4.5), line(200, 5, 0, 5, 5)})},
         "B2B",
         2,
         {{1, 1}, {3, 1}, {5, 387}, {12, 350}},
         {{1, kHome},
          {3, "1"},
          {4, "5-Apr-2024"},
          {5, "387.00"},
          {11, "5.00"},
          {12, "200.00"},
          {63, "0501"},
          {64, "05-04-2024"},
          {71, "1"}}},
        {"a bill with header total 0 counts only in DOCS", {zero}, "B2B", 0, {}, {}},
        {"a credit note's negative line is C, amounts below zero",
         {credit},
         "CDNR",
         1,
         {{1, 1}, {3, 1}, {5, 1}, {9, -118}, {12, -100}},
         {{7, "C"}, {9, "118.00"}, {12, "-100.00"}, {51, "0.00"}, {52, "-9.00"}, {53, "-9.00"}, {54, "0.00"}}},
        {"a party met first in B2B is not counted again in CDNR",
         {bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)}), credit, again},
         "CDNR",
         2,
         {{1, 0}, {3, 2}, {5, 2}},
         {}},
        {"IGST to a same-state GSTIN splits into halves",
         {bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 18.01)})},
         "B2B",
         1,
         {},
         {{51, "0.00"}, {52, "9.01"}, {53, "9.01"}}},
        {"CGST and SGST to another state's GSTIN join as IGST",
         {bill("0000001", 1, "B2B", "S0002", kOther, {line(100, 18, 0, 9, 9)})},
         "B2B",
         1,
         {},
         {{51, "18.00"}, {52, "0.00"}, {53, "0.00"}, {70, "1"}, {71, "0"}}},
    };
    for (const RowsCase& c : cases) check(c);
}

// The amendment, unregistered-note and advance sections, each from a small bill.
TEST(Gstr1Rows, AmendmentAndAdvanceSections) {
    // An amendment (or note) of the 8th referring to a document of the 2nd of April or of March.
    auto amend = [](const char* section, const char* party, const char* gstin, std::vector<R1Line> lines,
                    const char* doc = "3") {
        // Every amendment is dated 8 April and refers to A1 of 2 April at place 24; a bill without
        // a GSTIN gets party type "5".
        R1Bill b = bill("0000005", 5, section, party, gstin, std::move(lines), doc);
        b.date = "20240408";
        b.refKey = "0000001";
        b.refNumber = "A1";
        b.refDate = "20240402";
        b.refType = "0";
        b.refPos = "24";
        b.refPosText = "24-GUJARAT";
        if (!*gstin) b.partyType = "5";
        return b;
    };
    // 300000 with 54000 IGST gives an invoice value of 354000. The row shows the original number
    // and date and the amended date, 8-Apr-2024.
    R1Bill b2cla = amend("B2CLA", "S0003", "", {line(300000, 18, 54000)});
    b2cla.pos = "24";
    b2cla.posText = "24-GUJARAT";
    // With the reference moved to 10 March 2024, the row names financial year 2023-24 and MARCH.
    // Its place is the bill's 27-MAHARASHTRA, not the reference's 24-GUJARAT.
    R1Bill b2csa = amend("B2CSA", "S0004", "", {line(100, 18, 0, 9, 9)});
    b2csa.partyType = "2";
    b2csa.refDate = "20240310";
    // The amended note is C5 of 3 April, and the note it refers back to, A1 of 1 April, fills
    // cells 5 and 6. The row's 118.00 and 100.00 are unsigned while tax cell 52 keeps -9.00; the
    // summary is signed.
    R1Bill cdnra = amend("CDNRA", "S0001", kHome, {line(-100, 18, 0, -9, -9)});
    cdnra.refType = "1";
    cdnra.refNumber = "C5";
    cdnra.refDate = "20240403";
    cdnra.refRefNumber = "A1";
    cdnra.refRefDate = "20240401";
    // Unlike CDNR, this note's value and taxable cells keep their minus (-1180.00, -1000.00),
    // where 1180 is 1000+180.
    R1Bill cdnur = amend("CDNUR", "S0003", "", {line(-1000, 18, -180)}, "1");
    // Supply type "2" with export type "1" types the note EXPWOP instead of B2CL.
    R1Bill exported = amend("CDNUR", "S0003", "", {line(-1000, 18, -180)}, "1");
    exported.supplyType = "2";
    exported.exportType = "1";
    // The amended unregistered note writes 1180.00 and 1000.00 unsigned; A0 comes from
    // refRefNumber.
    R1Bill cdura = amend("CDURA", "S0003", "", {line(-1000, 18, -180)});
    cdura.refType = "1";
    cdura.refRefNumber = "A0";
    // 5000 at 0.1% with 5 IGST gives 5005. Export type "0" gives WPAY, and the shipping date
    // 20240407 is written 7-Apr-2024.
    R1Bill expa = amend("EXPA", "S0005", "", {line(5000, 0.1, 5)});
    expa.supplyType = "2";
    expa.exportType = "0";
    expa.shipNo = "SB77";
    expa.shipDate = "20240407";
    // Two invoices adjusting advances at one place and rate; the first also has a plain line.
    R1Line adv = line(1000, 18, 0, 90, 90);
    // An advance line of 1000 with 90 each of CGST and SGST, 1180 in all.
    adv.advance = true;
    R1Bill withAdvance = bill("0000001", 1, "B2B", "S0001", kHome, {line(500, 18, 0, 45, 45), adv});
    // The B2B bill is listed under ATADJ as well, where only its advance line goes.
    withAdvance.sections.push_back("ATADJ");
    R1Bill another = bill("0000002", 2, "ATADJ", "S0002", "", {adv});
    // A reference of 15 March makes the row name 2023-24 and MARCH.
    R1Bill aadja = amend("AADJA", "S0001", kHome, {adv});
    aadja.refDate = "20240315";
    // A purchase voucher of document type "2" feeds AT and is counted in no document series.
    R1Bill at = bill("0000007", 7, "AT", "P0001", "", {adv}, "2");
    at.purchase = true;
    // The reference date stays at 2 April, so the row names 2024-25 and APRIL.
    R1Bill ata = amend("ATA", "P0001", "", {adv});
    ata.refType = "2";
    ata.purchase = true;
    // ATADJ sums both advance lines, 1180+1180 = 2360, while B2B keeps the first bill's whole
    // 1500: 500 plus the advance line's 1000.
    const std::vector<RowsCase> cases = {
        {"an amended large invoice to an unregistered party",
         {b2cla},
         "B2CLA",
         1,
         {{1, 1}, {6, 354000}, {9, 300000}},
         {{1, "A1"},
          {2, "2-Apr-2024"},
          {3, "24-GUJARAT"},
          {5, "8-Apr-2024"},
          {6, "354000.00"},
          {8, "18.00"},
          {9, "300000.00"}}},
        {"an amended small bill names the month it amends",
         {b2csa},
         "B2CSA",
         1,
         {{7, 100}},
         {{1, "2023-24"}, {2, "MARCH"}, {3, "27-MAHARASHTRA"}, {4, "OE"}, {6, "18.00"}, {7, "100.00"}}},
        {"an amended credit note to a registered party",
         {cdnra},
         "CDNRA",
         1,
         {{1, 1}, {3, 1}, {5, 1}, {11, -118}, {14, -100}},
         {{3, "C5"},
          {5, "A1"},
          {6, "1-Apr-2024"},
          {9, "C"},
          {12, "118.00"},
          {14, "100.00"},
          {17, "27"},
          {18, "N"},
          {52, "-9.00"}}},
        {"a credit note against a large invoice to an unregistered party",
         {cdnur},
         "CDNUR",
         1,
         {{1, 1}, {2, 1}, {4, 1}, {8, -1180}, {11, -1000}},
         {{1, "B2CL"}, {2, "5"}, {4, "C"}, {5, "A1"}, {8, "-1180.00"}, {11, "-1000.00"}, {13, "N"}, {51, "-180.00"}}},
        {"a note on an export without payment", {exported}, "CDNUR", 1, {}, {{1, "EXPWOP"}}},
        {"an amended note to an unregistered party",
         {cdura},
         "CDURA",
         1,
         {{10, -1180}, {13, -1000}},
         {{1, "B2CL"}, {2, "A1"}, {4, "A0"}, {6, "5"}, {8, "C"}, {10, "1180.00"}, {13, "1000.00"}}},
        {"an amended export",
         {expa},
         "EXPA",
         1,
         {{6, 5005}, {12, 5000}},
         {{1, "WPAY"}, {2, "A1"}, {4, "5"}, {6, "5005.00"}, {8, "SB77"}, {9, "7-Apr-2024"}, {12, "5000.00"}}},
        {"advance lines of two bills sum in one row; the first bill is in B2B as well",
         {withAdvance, another},
         "ATADJ",
         1,
         {{4, 2360}, {5, 0}},
         {{1, "27-MAHARASHTRA"}, {3, "18.00"}, {4, "2360.00"}}},
        {"the bill with the advance keeps its whole invoice in B2B", {withAdvance}, "B2B", 1, {{12, 1500}}, {}},
        {"an amended adjustment names the month it amends",
         {aadja},
         "AADJA",
         1,
         {{6, 1180}},
         {{1, "2023-24"}, {2, "MARCH"}, {4, "0.00"}, {5, "18.00"}, {6, "1180.00"}}},
        {"an advance received on a purchase voucher", {at}, "AT", 1, {{4, 1180}}, {{3, "18.00"}, {4, "1180.00"}}},
        {"an amended advance received", {ata}, "ATA", 1, {{6, 1180}}, {{1, "2024-25"}, {2, "APRIL"}, {6, "1180.00"}}},
        {"a purchase voucher counts in no document series", {at}, "DOCS", 0, {}, {}},
    };
    for (const RowsCase& c : cases) check(c);
}

TEST(Gstr1Rows, AmendedAndAdvanceLinesAreInTheBillWiseList) {
    Gstr1Rows rows(firm());
    R1Line adv = line(1000, 18, 0, 90, 90);
    adv.advance = true;
    R1Bill b = bill("0000001", 1, "B2CS", "S0004", "", {line(100, 18, 0, 9, 9), adv});
    b.sections.push_back("ATADJ");
    // The list is read without finish. The advance line appears under both B2CS and ATADJ, so B2CS
    // totals 100+1000 and ATADJ 1000.
    rows.add(b);
    std::map<std::string, double> taxable;
    for (const kx::R1ListLine& l : rows.list()) taxable[l.section] += l.taxable;
    EXPECT_DOUBLE_EQ(taxable["B2CS"], 1100);
    EXPECT_DOUBLE_EQ(taxable["ATADJ"], 1000);
}

// The grouped bill-wise list adds the lines of one bill, rate and section, and is grouped again
// once a further bill brings lines.
TEST(Gstr1Rows, TheGroupedListFollowsTheLinesAdded) {
    Gstr1Rows rows(firm());
    rows.add(bill("0000001", 1, "B2CS", "S0004", "", {line(100, 18, 0, 9, 9), line(50, 18, 0, 4.5, 4.5)}));
    // The grouped list's section keys are padded to five characters, as in "B2CS " and "HSN  ".
    const Gstr1Rows::GroupedList* first = &rows.grouped();
    ASSERT_EQ(first->count("B2CS "), 1u);
    ASSERT_EQ(first->at("B2CS ").size(), 1u);
    // Lines of one bill at one rate add up into one entry: 100+50 taxable and 9+4.5 CGST.
    EXPECT_DOUBLE_EQ(first->at("B2CS ").begin()->second.taxable, 150);
    EXPECT_DOUBLE_EQ(first->at("B2CS ").begin()->second.cgst, 13.5);
    // With no line added since, grouped returns the same object.
    EXPECT_EQ(&rows.grouped(), first) << "grouped once while no line comes";
    // The new bill's 5% and 18% lines get entries of their own, apart from the first bill's 18%
    // entry: three entries totalling 150+10+20 = 180.
    rows.add(bill("0000002", 2, "B2CS", "S0004", "", {line(10, 5, 0, 0.25, 0.25), line(20, 18, 0, 1.8, 1.8)}));
    const Gstr1Rows::GroupedList& again = rows.grouped();
    ASSERT_EQ(again.at("B2CS ").size(), 3u);
    double taxable = 0;
    for (const auto& [k, l] : again.at("B2CS ")) taxable += l.taxable;
    EXPECT_DOUBLE_EQ(taxable, 180);
    // Both bills share one HSN code, so HSN holds one entry per bill.
    EXPECT_EQ(again.at("HSN  ").size(), 2u) << "a line per bill and HSN";
}

// A bill handed over to the rows (moved) makes the rows a copy of it makes.
TEST(Gstr1Rows, AMovedBillMakesTheRowsOfACopy) {
    R1Bill credit = bill("0000003", 3, "CDNR", "S0001", kHome, {line(-100, 18, 0, -9, -9)}, "1");
    credit.refKey = "0000001";
    credit.refDate = "20240401";
    // An export with no stated type, IGST on its 18% line, and a zero-rate line.
    R1Bill exportBill = bill("0000004", 4, "EXP", "S0009", "", {line(500, 18, 90), line(40, 0, 0)});
    exportBill.exportType = "";
    const std::vector<R1Bill> bills = {
        bill("0000001", 1, "B2B", "S0001", kOther, {line(100, 18, 18), line(10, 5, 0.5)}),
        bill("0000002", 2, "B2CS", "S0004", "", {line(100, 18, 0, 9, 9)}), credit, exportBill};
    // The same bills go to one rows object by reference and to the other as temporaries, so each
    // add overload is used.
    Gstr1Rows copied(firm()), moved(firm());
    for (const R1Bill& b : bills) {
        EXPECT_EQ(copied.add(b), "");
        EXPECT_EQ(moved.add(R1Bill(b)), "");
    }
    copied.finish();
    moved.finish();
    // Every section must match in detail rows (key, text and number cells) and in summaries
    // (presence and numbers).
    for (const std::string& s : kx::gstr1Sections()) {
        SCOPED_TRACE(s);
        const auto a = copied.details(s), b = moved.details(s);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i]->key, b[i]->key);
            EXPECT_EQ(a[i]->text, b[i]->text);
            EXPECT_EQ(a[i]->num, b[i]->num);
        }
        ASSERT_EQ(copied.summary(s) == nullptr, moved.summary(s) == nullptr);
        if (copied.summary(s)) {
            EXPECT_EQ(copied.summary(s)->num, moved.summary(s)->num);
        }
    }
    EXPECT_EQ(copied.list().size(), moved.list().size());
    // These checks make sure the comparison did not pass over empty sections.
    EXPECT_FALSE(copied.details("EXP").empty());
    EXPECT_FALSE(copied.details("HSN").empty());
}

TEST(Gstr1Rows, ZeroTotalBillIsCancelledInDocs) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)});
    b.headerTotal = 0;
    rows.add(b);
    rows.finish();
    // A zero header total keeps the bill out of B2B and HSN; DOCS still counts it, in column 5.
    EXPECT_EQ(rows.summary("B2B"), nullptr);
    EXPECT_TRUE(rows.details("HSN").empty());
    ASSERT_EQ(rows.details("DOCS").size(), 1u);
    EXPECT_EQ(rows.details("DOCS")[0]->n(5), 1);
}

// Documents are counted by nature: a credit note sharing the invoices' series is no cancelled
// invoice, a missing number is no cancelled document; a bill kept without amount is cancelled.
TEST(Gstr1Rows, DocsCountTheDocumentsOfEachNature) {
    Gstr1Rows rows(firm());
    // Bills 1 to 10 of series A, skipping 4 and 7, with bill 9 given a zero header total.
    for (long n = 1; n <= 10; ++n) {
        if (n == 4 || n == 7) continue;
        // Eight characters hold seven digits and the terminating zero.
        char key[8];
        std::snprintf(key, sizeof key, "%07ld", n);
        R1Bill b = bill(key, n, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)});
        b.series = "A";
        b.number = "A-" + std::to_string(n);
        if (n == 9) b.headerTotal = 0;  // cancelled
        rows.add(b);
    }
    // The note takes number A-4 and serial 4 in series A; it fills the gap in number only.
    R1Bill note = bill("0000011", 4, "CDNR", "S0001", kHome, {line(100, 18, 0, 9, 9)}, "1");
    note.series = "A";
    note.number = "A-4";
    rows.add(note);
    rows.finish();
    const auto d = rows.details("DOCS");
    ASSERT_EQ(d.size(), 2u);
    // The two DOCS rows may come in either order, so each is picked by its nature text.
    const kx::R1Row* inv = d[0]->text.at(1) == "Invoices for outward supply" ? d[0] : d[1];
    const kx::R1Row* cn = inv == d[0] ? d[1] : d[0];
    // Eight invoices run from A-1 to A-10 with one cancelled (A-9), so 7 is 8 less 1. The missing
    // 4 and 7 count as nothing, and the note stays in its own row.
    EXPECT_EQ(inv->n(4), 8);
    EXPECT_EQ(inv->n(5), 1);
    EXPECT_EQ(inv->n(63), 7);
    EXPECT_EQ(inv->txt(2), "A-1");
    EXPECT_EQ(inv->txt(3), "A-10");
    EXPECT_EQ(cn->txt(1), "Credit Note");
    EXPECT_EQ(cn->n(4), 1);
    EXPECT_EQ(cn->n(5), 0);
    EXPECT_EQ(cn->txt(2), "A-4");
    EXPECT_EQ(cn->txt(3), "A-4");
    // The summary adds both natures: 8+1 documents, 1 of them cancelled.
    EXPECT_EQ(rows.summary("DOCS")->n(4), 9);
    EXPECT_EQ(rows.summary("DOCS")->n(5), 1);
}

// A number goes out as the bill prints it with "/" and "-" kept; what still breaks the portal's
// rule is listed once.
TEST(Gstr1Rows, DocumentNumbersAsThePortalTakesThem) {
    struct Case {
        const char *printed, *number;
        bool ok;
    } cases[] = {
        {"A-1", "A-1", true},
        {"INV/24-25/0001", "INV/24-25/0001", true},
        {"' -7", "-7", false},
        {"'1-7", "1-7", true},
        {"SHOP #2 A.B-15", "SHOP2AB-15", true},
        {"/A-1", "/A-1", false},
        {"ABCDEFGHIJ-123456", "ABCDEFGHIJ-123456", false},  // 17 characters
        {"ABCDEFGHIJ-12345", "ABCDEFGHIJ-12345", true},
        {"", "", false},
    };
    // Cleaning drops a leading apostrophe and spaces, and also "#" and ".", but keeps "/" and "-".
    // In these cases a number of 17 characters is refused and one of 16 accepted, as is any number
    // starting with "-" or "/" refused, and an empty one.
    for (const Case& c : cases) {
        EXPECT_EQ(kx::portalNumber(c.printed), c.number) << c.printed;
        EXPECT_EQ(kx::portalNumberOk(c.number), c.ok) << c.number;
    }
    Gstr1Rows rows(firm());
    // Refused numbers are collected at add time, each once, in the order first met; "-2" added
    // twice gives one entry.
    for (const char* n : {"A-1", "-2", "A-3", "-2", "/4"}) {
        R1Bill b = bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)});
        b.number = n;
        rows.add(b);
    }
    EXPECT_EQ(rows.numbersRefused(), (std::vector<std::string>{"-2", "/4"}));
    EXPECT_EQ(kx::refusedNumberText("-2"), "Invoice number not accepted by the portal: -2");
}

// An export states its type; one that does not is with payment of tax when it carries IGST.
TEST(Gstr1Rows, ExportTypeStatedOrByTheTax) {
    struct Case {
        const char* stated;
        double igst;
        const char* type;
    } cases[] = {{"", 18, "WPAY"}, {"", 0, "WOPAY"}, {"1", 18, "WOPAY"}, {"0", 0, "WPAY"}};
    // A stated type decides the export type whatever the tax. Only an empty one falls back on
    // IGST: WPAY with tax, WOPAY without.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stated) + "/" + std::to_string(c.igst));
        Gstr1Rows rows(firm());
        R1Line l = line(100, 18, c.igst);
        l.taxGroup = "0";
        R1Bill b = bill("0000001", 1, "EXP", "S0001", "", {l});
        b.supplyType = "2";
        b.exportType = c.stated;
        rows.add(b);
        rows.finish();
        ASSERT_EQ(rows.details("EXP").size(), 1u);
        EXPECT_EQ(rows.details("EXP")[0]->txt(1), c.type);
    }
}

TEST(Gstr1Rows, UnregisteredPartyWithGstinStopsTheRun) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("0000001", 1, "B2CL", "S0003", kOther, {line(100, 18, 18)});
    b.partyType = "5";
    b.name = "NAVRANG TRADING CO";
    b.ca2 = "AHMEDABAD";
    // Party type "5" with a GSTIN makes add return the name and ca2, joined by a comma, followed
    // by the reason; the bill leaves no DOCS row.
    EXPECT_EQ(rows.add(b), "NAVRANG TRADING CO,AHMEDABAD Unregistered with GSTIN");
    EXPECT_TRUE(rows.details("DOCS").empty());
}

TEST(Gstr1Rows, HsnRowsByGrouping) {
    struct Case {
        const char* grouping;
        size_t rows;
        const char* text;  // description of the 18% row
    };
    // All three lines share one HSN code. Grouping "0" keys rows by rate and unit (three rows),
    // "1" by rate (two), "2" by code alone (one), "3" by unit (two). The 18% row's description
    // names the parts it is keyed by.
    const std::vector<Case> cases = {
        {"0", 3, "LAPTOP-18-NOS"}, {"1", 2, "LAPTOP-18"}, {"2", 1, "LAPTOP"}, {"3", 2, "LAPTOP-NOS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        R1Firm f = firm(c.grouping);
        f.version = "0";  // the version without rate groups as the grouping says
        Gstr1Rows rows(f);
        R1Line pcs = line(100, 18, 18);
        pcs.uqc = "PCS";
        rows.add(bill("0000001", 1, "B2B", "S0001", kOther, {line(100, 18, 18), line(100, 5, 5), pcs}));
        rows.finish();
        const auto d = rows.details("HSN");
        ASSERT_EQ(d.size(), c.rows);
        bool found = false;
        for (const kx::R1Row* r : d) found = found || r->txt(2) == c.text;
        EXPECT_TRUE(found);
        // Whatever the grouping, the summary's column 1 reads 1 and the taxable total 300.
        EXPECT_EQ(rows.summary("HSN")->n(1), 1);
        EXPECT_DOUBLE_EQ(rows.summary("HSN")->n(6), 300);
    }
}

// A version that carries the rate keys the rows by HSN, unit and rate whatever the grouping; the
// JSON's description is the HSN's own, at most 30 characters.
TEST(Gstr1Rows, HsnRowsOfAVersionWithRate) {
    for (const char* grouping : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(grouping);
        Gstr1Rows rows(firm(grouping));
        R1Line pcs = line(100, 18, 18);
        pcs.uqc = "PCS";
        R1Line longText = line(100, 5, 5);
        longText.hsnText = "INPUT UNITS (KEYBOARDS, MICE) AND PARTS THEREOF";
        // Three rows, one per rate and unit; the two 18% NOS lines add to 150. The 5% text, cut to
        // 30 characters, ends in a space, which is dropped, leaving 29.
        rows.add(bill("0000001", 1, "B2B", "S0001", kOther, {line(100, 18, 18), longText, pcs, line(50, 18, 9)}));
        rows.finish();
        const auto d = rows.details("HSN");
        ASSERT_EQ(d.size(), 3u);
        std::map<std::string, std::string> taxable, desc;  // by rate and unit
        for (const kx::R1Row* r : d) {
            taxable[r->txt(11) + r->txt(3)] = r->txt(6);
            desc[r->txt(11) + r->txt(3)] = r->txt(69);
        }
        EXPECT_EQ(taxable["18.00NOS"], "150.00");
        EXPECT_EQ(taxable["5.00NOS"], "100.00");
        EXPECT_EQ(taxable["18.00PCS"], "100.00");
        EXPECT_EQ(desc["5.00NOS"], "INPUT UNITS (KEYBOARDS, MICE)");
        EXPECT_EQ(desc["18.00NOS"], "LAPTOP");
    }
}

TEST(Gstr1Rows, HsnCutToSizeWithApostropheAndCreditSubtracts) {
    R1Firm f = firm();
    // An HSN size of 4 cuts "07133100" to "0713". Cell 1 gets a leading apostrophe; cell 62 keeps
    // the code bare.
    f.hsnSize = 4;
    Gstr1Rows rows(f);
    rows.add(bill("0000001", 1, "B2B", "S0001", kHome, {line(1000, 18, 0, 90, 90, "07133100")}));
    // The note's line is positive, yet document type "1" makes it subtract: 1000-400 = 600 taxable
    // and 90-36 = 54 in cell 8.
    R1Bill note = bill("0000002", 2, "CDNR", "S0001", kHome, {line(400, 18, 0, 36, 36, "07133100")}, "1");
    rows.add(note);
    rows.finish();
    const auto d = rows.details("HSN");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->txt(1), "'0713");
    EXPECT_EQ(d[0]->txt(62), "0713");
    EXPECT_EQ(d[0]->txt(6), "600.00");
    EXPECT_EQ(d[0]->txt(8), "54.00");
}

TEST(Gstr1Rows, ReverseChargePurchaseCarriesTheFirmsGstin) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("0000001", 1, "B2B", "P0001", kHome, {line(100, 18, 0, 9, 9)});
    // With reverse charge, the B2B row's first cell holds the firm's own GSTIN, with Y and Regular
    // in cells 7 and 9.
    b.reverseCharge = true;
    rows.add(b);
    rows.finish();
    const auto d = rows.details("B2B");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->txt(1), "27AAAPD1234D1ZK");
    EXPECT_EQ(d[0]->txt(7), "Y");
    EXPECT_EQ(d[0]->txt(9), "Regular");
}

TEST(Gstr1Rows, ExemptLinesByKind) {
    Gstr1Rows rows(firm());
    R1Line nil = line(300, 0, 0);
    // Tax group "7" goes to cell 2 and "8" to cell 3 of one row for same-state registered parties.
    nil.taxGroup = "7";
    R1Line ex = line(200, 0, 0);
    ex.taxGroup = "8";
    R1Bill b = bill("0000001", 1, "EXEMP", "S0001", kHome, {nil, ex});
    // The header total matches 300+200.
    b.headerTotal = 500;
    rows.add(b);
    rows.finish();
    const auto d = rows.details("EXEMP");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->txt(1), "Intra-State supplies to registered persons");
    EXPECT_EQ(d[0]->txt(2), "300.00");
    EXPECT_EQ(d[0]->txt(3), "200.00");
    EXPECT_EQ(d[0]->txt(61), "INTRAB2B");
}

}  // namespace

namespace {

// The documents that lower the tax they state, as GSTR-1 and the row-coded returns sign them.
TEST(Gstr1Rows, DocumentsThatLowerTheTax) {
    struct Case {
        const char* doc;
        bool purchase, lowers;
    };
    // On sales, document types "1" and "2" lower the tax; on purchases only "1" does. An empty
    // type lowers nothing.
    const Case cases[] = {{"0", false, false}, {"1", false, true}, {"2", false, true}, {"3", false, false},
                          {"4", false, false}, {"0", true, false}, {"1", true, true},  {"2", true, false},
                          {"4", true, false},  {"", false, false}, {"", true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(kx::lowersTax(c.doc, c.purchase), c.lowers) << c.doc << (c.purchase ? " purchase" : " sale");
}

// A bill's row of a rate and an HSN row state what the last line to reach them states: lines of
// rates that key one row but differ in their last bits, and items of one HSN code described
// apart.
TEST(Gstr1Rows, RowsStateWhatTheirLastLineStates) {
    // The next double above 18 lands in the 18% row but differs in its last bit, so memcmp shows
    // which line's rate the row kept.
    const double nearly18 = std::nextafter(18.0, 19.0);
    R1Line a = line(100, 18, 0, 9, 9), b = line(50, nearly18, 0, 4.5, 4.5), c = line(10, 18, 0, 0.9, 0.9);
    a.hsnText = "LAPTOP";
    b.hsnText = "LAPTOP 14 INCH";
    c.hsnText = "LAPTOP";
    struct Case {
        const char* what;
        std::vector<R1Line> lines;
        double rate;       // the B2B row's rate cell
        const char* text;  // the HSN row's description
    };
    const std::vector<Case> cases = {
        {"the last line of the first rate", {a, b, c}, 18, "LAPTOP"},
        {"the last line of the nearly equal rate", {a, c, b}, nearly18, "LAPTOP 14 INCH"},
        {"one line", {b}, nearly18, "LAPTOP 14 INCH"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Gstr1Rows rows(firm());
        EXPECT_EQ(rows.add(bill("0000001", 1, "B2B", "S0001", kHome, k.lines)), "");
        // A second bill with another HSN code adds a second B2B row and a second HSN row; the
        // first bill's rows are picked out by bill key and HSN code.
        EXPECT_EQ(rows.add(bill("0000002", 2, "B2B", "S0002", kHome, {line(100, 18, 0, 9, 9, "85285200")})), "");
        rows.finish();
        const auto d = rows.details("B2B");
        ASSERT_EQ(d.size(), 2u);
        // The rate cell's exact bits are compared, because EXPECT_DOUBLE_EQ would accept either
        // value.
        EXPECT_EQ(std::memcmp(&d[0]->num.at(11), &k.rate, sizeof k.rate), 0);
        double taxable = 0;
        for (const R1Line& l : k.lines) taxable += l.taxable;
        EXPECT_DOUBLE_EQ(d[0]->n(12), taxable);
        EXPECT_EQ(d[0]->bill, "0000001");
        EXPECT_EQ(d[1]->bill, "0000002");
        const kx::R1Row* hsn = nullptr;
        for (const kx::R1Row* r : rows.details("HSN"))
            if (r->txt(62) == "84713010") hsn = r;
        ASSERT_NE(hsn, nullptr);
        EXPECT_EQ(hsn->txt(2), k.text);
        EXPECT_DOUBLE_EQ(hsn->n(6), taxable);
        EXPECT_EQ(rows.details("HSN").size(), 2u);
    }
}

// The cells of a row are kept in column order whatever the order they are stated in.
TEST(Gstr1Rows, CellsKeepColumnOrder) {
    // R1Cells keeps its cells ordered by column. operator[] creates an empty cell that += appends
    // to, so column 5, stated twice, holds "55".
    kx::R1Cells<std::string> cells;
    for (int col : {5, 1, 73, 3, 5, 64}) cells[col] += std::to_string(col);
    std::vector<int> order;
    for (const auto& [col, t] : cells) order.push_back(col);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 64, 73}));
    EXPECT_EQ(cells.at(5), "55");
    EXPECT_EQ(cells.count(2), 0u);
    EXPECT_EQ(cells.find(2), cells.end());
    // at on a missing column throws std::out_of_range, matching count and find, which report it
    // absent.
    EXPECT_THROW((void)cells.at(2), std::out_of_range);
    // erase returns the number of cells removed: 1 the first time, then 0.
    EXPECT_EQ(cells.erase(3), 1u);
    EXPECT_EQ(cells.erase(3), 0u);
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells.find(64)->second, "64");
}

// A B2CS row of a place and rate, which the bills share, states what the last line to reach it
// states: the last bill's date, the rate of its last line.
TEST(Gstr1Rows, SmallRowsStateWhatTheirLastLineStates) {
    const double nearly18 = std::nextafter(18.0, 19.0);
    const R1Line a = line(100, 18, 0, 9, 9), b = line(50, nearly18, 0, 4.5, 4.5);
    // In each case the row keeps the rate of the second bill's last line: a, then b, then a.
    const struct {
        std::vector<R1Line> first, second;
        double rate;
    } cases[] = {{{a, b}, {b, a}, 18}, {{a, b}, {a, b, a, b}, nearly18}, {{b}, {a}, 18}};
    for (const auto& c : cases) {
        Gstr1Rows rows(firm());
        // Two bills to different parties without a GSTIN share one row, since they share place and
        // rate.
        R1Bill one = bill("0000001", 1, "B2CS", "S0004", "", c.first);
        R1Bill two = bill("0000002", 2, "B2CS", "S0005", "", c.second);
        // The second bill's date, 9 April, is the date the row keeps.
        two.date = "20240409";
        EXPECT_EQ(rows.add(one), "");
        EXPECT_EQ(rows.add(two), "");
        rows.finish();
        const auto d = rows.details("B2CS");
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(std::memcmp(&d[0]->num.at(4), &c.rate, sizeof c.rate), 0);
        EXPECT_EQ(d[0]->txt(64), "09-04-2024");
        double taxable = 0;
        for (const auto* lines : {&c.first, &c.second})
            for (const R1Line& l : *lines) taxable += l.taxable;
        EXPECT_DOUBLE_EQ(d[0]->n(5), taxable);
        // The list holds two entries per line, against the single B2CS row.
        EXPECT_EQ(rows.list().size(), c.first.size() + c.second.size() + c.first.size() + c.second.size());
    }
}

}  // namespace
