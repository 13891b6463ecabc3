// The prints of enquiries, quotations and orders through user formats: one document (reports
// "051" quotation, "052" enquiry to suppliers and purchase order, "058" customer enquiry and
// customer order) and the registers of the entries of a table ("059" customer enquiries and
// orders, "060" enquiries to suppliers and purchase orders, "061" quotations). A_PRINT2 calls the
// bodies by name once the format and the output are ready.
//
// What the bodies read of the run state: a document prints the entry STVR (the entry key; its
// first letter tells the order table); a register prints the table MFILE (an order table's name;
// blank: "order" for 059, "order4" for 060, "order2" for 061) over the period MDATE1..MDATE2 (both
// blank: every entry), in the sequence MSEQ ("0" date, "1" party, "2" item, "3" stock group, "4"
// agent, "5" entry number, "6" destination), with sub-totals when MSEQ1 is "1" and a page eject
// after each group when MSEQ8 is "1".
//
// Header variables of a document: H001/H002 firm, H003 page, H004 print date, H006-H014 the
// letter lines "02"-"10" (also B010-B018), H015 line "11", H016 party name, H017 party code,
// H018-H021 its address lines, H022 phone, H023 contact, H024 GSTIN, H025 consignee name,
// H026-H029 its address lines, H030 its GSTIN, H031 entry number (series-number), H032 entry date,
// H033 reference line "01", H034/H035 and H036/H037 the two reference numbers of line "13" with
// their dates, H038 salesman (quotations), H039-H042 status lines "25"-"28", H043-H046 lines
// "12"-"15", B019-B031 lines "11"-"23" of the "@" variant. A register writes with each line C104
// party name, C105 code, C106-C109 address, C110 phone, C111 contact, C112 GSTIN, C113 consignee,
// C114 its GSTIN, C115 entry number, C116 date, C117 reference, C118-C121 status lines, C122
// salesman, C123 agent, C124 destination; C125/C126/C128 first of entry, first of group, last of
// entry; C143/C144 days since the entry date and the last date; C145/C146 executed and pending
// quantities, C147/C148 the same in second-unit packs (pending blank when executed beyond the
// order); C129-C133 the contract, price, inspection, penalty and payment texts of a customer
// order in the "@" variant; B010-B021 the ordered, executed and pending quantities and their
// packs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// One tax head of a goods account: its rate and the text a document shows for it.
struct HeadFacts {
    bool found = false;
    double rate = 0;
    std::string text;
};
// The tax heads of a goods account: its GST list (TAXSYSTEM "1") or its old-style head and
// second head.
struct GoodsTaxes {
    bool gst = false;
    HeadFacts first, second;
    std::string formType;
};
GoodsTaxes goodsTaxes(const std::string& goods);
HeadFacts headFacts(const std::string& code);

// One row of an order table (an item line of an entry; the header fields repeated).
struct OrderRow {
    std::string oen, line, date, series, party, agent, item, account, discBase, start, last, serial, consignee,
        destination, salesman, supplier, rateBase, flag;
    std::string contract, priceType, inspection, penalty, payment;  // OTYPE, ORATE, OINSP, OPEND, OPTERM
    double number = 0, qty = 0, executed = 0, rate = 0, disc = 0, quoteSerial = 0, days = 0;
    double opening = 0, ordered = 0, salesOrdered = 0, customerOrdered = 0;  // NOQTY, POQTY, SOQTY, COQTY
    int position = 0;  // the line's place in its entry (1 upward, in line order)
    uint32_t rec = 0;  // its record in the order table
};
// The row the selected area stands on.
OrderRow readOrderRow();

// The order table of an entry key by its first letter ("a" order, "b" order4, "c" order1, "d"
// order2, "e" order3); "" for another letter.
std::string orderTableOfKey(std::string_view key);

// The figures of one line: amount = quantity x rate (x days for a hire firm's customer order),
// discounted by the discount's base, and the two taxes of its account. A goods account with a GST
// tax-head list has each head (CGST and SGST, or IGST alone) on the discounted amount; an
// old-style account has its tax head on the discounted amount and its second head on that tax.
struct OrderLineFigures {
    double qty = 0, amount = 0, discounted = 0, tax1 = 0, tax2 = 0, after = 0;
    std::string head1, head2;  // the heads' brief texts, or their rates + " %"
    double rate1 = 0, rate2 = 0;
};
OrderLineFigures orderLineFigures(const OrderRow& r, bool hireDays = false);

// The running totals of the lines REPO052A filled.
struct OrderTotals {
    double qty = 0, amount = 0, after = 0, tax1 = 0, tax2 = 0, roundedLines = 0, lineRoundOffs = 0;
    int qtyDec = 0;
    OrderTotals& operator+=(const OrderTotals& o);
};
// Fills the line variables of a row (C001 ... C070) and adds it to totals; lineNo is C070.
void fillOrderLine(const OrderRow& r, int lineNo, OrderTotals& totals);
// Writes B001-B009 from totals (B006/B007 as a document rounds them).
void fillOrderTotals(const OrderTotals& totals, bool registerTotals);

// The bodies.
void REPO051();
void REPO052();
void REPO058();
void REPO059();
void REPO060();
void REPO061();
// The line variables of the row the selected area stands on, added to the running totals.
void REPO052A();
// The long description (prodn rows) of the item of the row the selected area stands on: C412 each
// row's text, C411 "Y" while they print, through the detail section.
void USPRG14A();

// The report code of a kind's document ("051" quotations, "052" enquiries to suppliers and
// purchase orders, "058" the others) or register ("061", "060", "059").
std::string orderReportCode(int pch1, bool register_);
// EDPRG4: the entry STVR of the kind PCH1 through a user format of its document's report, to the
// printer or a disk file ("Press <Y> for disk file,Any key to print").
void EDPRG4();
// The register's questions: output (printer, view, disk file), sequence (MSEQ "0"-"6"; destination
// for customer orders), "Sub Total ?" (MSEQ1; Yes by default party-wise) and then "Page Eject?"
// (MSEQ8). False when left.
bool orderRegisterOptions(int pch1);
// EDPRG4R: the register of every entry of the kind PCH1 through a user format of its report.
void EDPRG4R();

namespace orderprint {

// The document or register header variables of the entry of row r: the party, consignee, entry
// number and date, and the texts of nara1 (the "@" lines when atVariant). prefix "H" writes the
// document's names; "C" writes the register's (from C104 on).
void fillEntryHeader(const OrderRow& r, bool register_, bool atVariant);
// The live rows of the order table (opened when no area holds it) whose entry key is key, in
// quotation-serial order (lines of one serial in their line order).
std::vector<OrderRow> entryRows(const std::string& table, const std::string& key);
// Every live row of the table.
std::vector<OrderRow> tableRows(const std::string& table);
// The index name of an order table's entry-key order ("oen" + the table's suffix).
std::string entryIndexOf(const std::string& table);
// A quantity written with dec decimals (12 places).
std::string qtyText(double q, int dec);

}  // namespace orderprint

}  // namespace kx
