// The prints of orders through user formats by the back-office program's engine, on order rows
// written straight into the demo firm's order tables: the worked customer order through "058"
// (its GST heads on the discounted amount, an old-style head's tax on the tax), a quotation in
// quotation-serial order, and the registers by sequence with sub-totals and the pending columns
// of a line executed beyond its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/order_print.h"
#include "backoffice/orders.h"
#include "backoffice/procs.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "format_lines.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"

namespace {

using xb::Value;

// One line of an entry as the tests write it.
struct OrderPrintLine {
    std::string line, item;
    double qty, rate, disc = 0, executed = 0, quoteSerial = 0;
    std::string account = "G0002";
};

class OrderPrint : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"master", "customer", "product", "prodn", "area", "area1", "nara1", "order", "order2",
                              "rawfile", "crforms", "chforms", "cvforms"})
            open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
    }
    void TearDown() override {
        kxtest::endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    // Writes the lines of an entry into the table (open under its name).
    static void orderPrintEntry(const std::string& table, const std::string& oen, const std::string& party,
                                const std::string& date, double number, const std::vector<OrderPrintLine>& lines) {
        xb::dbSelectArea(table);
        for (const OrderPrintLine& l : lines) {
            ASSERT_TRUE(xb::dbAppend());
            const std::pair<const char*, std::string> texts[] = {
                {"OEN", oen},    {"OREC1", l.line},  {"OOD", date}, {"VTYPE", "A"}, {"OBC", party},
                {"OPC", l.item}, {"OGS", l.account}, {"DSE1", "0"}, {"FLG", "1"},
            };
            for (const auto& [name, v] : texts) xb::fieldPut(name, Value::str(v));
            xb::fieldPut("VNO", Value::num(number));
            xb::fieldPut("OQY", Value::num(l.qty));
            xb::fieldPut("OEX", Value::num(l.executed));
            xb::fieldPut("OPE", Value::num(l.rate));
            xb::fieldPut("DSE", Value::num(l.disc));
            xb::fieldPut("OSN1", Value::num(l.quoteSerial));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    // Adds a line to a section of the format key (code + letter + section letter).
    static void orderPrintFormatLine(const std::string& nn, double seq, const std::string& nd1, double nr = 1) {
        xb::dbSelectArea("chforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str(nn));
        xb::fieldPut("SEQ", Value::num(seq));
        xb::fieldPut("NR", Value::num(nr));
        xb::fieldPut("ND1", Value::str(nd1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Writes the format key with its header, detail and footer lines, each given in pieces that
    // the section joins into one printed line (a stored line holds 70 characters).
    static void orderPrintFormat(const std::string& key, const std::vector<std::string>& header,
                                 const std::vector<std::string>& detail, const std::vector<std::string>& footer) {
        designertest::writeFormat(key, header[0], detail[0], footer[0]);
        for (const auto& [section, parts] : {std::pair{'H', header}, {'D', detail}, {'B', footer}})
            for (size_t i = 1; i < parts.size(); ++i) orderPrintFormatLine(key + section, 5 + double(i), parts[i], 0);
    }
    // The worked customer order of S0001: 10 x 00003 at 1250.00 and 20 x 00004 at 449.90 less 5%.
    static void orderPrintWorkedOrder(const std::string& account) {
        orderPrintEntry("order", "a0000001", "S0001", "20261201", 1,
                        {{"001", "00003", 10, 1250, 0, 0, 0, account}, {"002", "00004", 20, 449.9, 5, 0, 0, account}});
    }
    std::vector<std::string> print(const std::string& key) {
        std::vector<std::string> out = designertest::printThroughEngine(root, key);
        for (std::string& l : out) l = xb::ltrim(l);
        return out;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

const std::vector<std::string> kOrderPrintLine = {
    "TRIM(C002)+'|'+ALLTRIM(C008)+'|'+ALLTRIM(C009)+'|'+ALLTRIM(C013)+'|'",
    "ALLTRIM(C016)+'|'+ALLTRIM(C011)+'|'+ALLTRIM(C020)+'|'", "ALLTRIM(C012)+'|'+ALLTRIM(C021)+'|'+ALLTRIM(C017)"};
const std::vector<std::string> kOrderPrintTotals = {"ALLTRIM(B001)+'|'+ALLTRIM(B002)+'|'+ALLTRIM(B004)+'|'",
                                                    "ALLTRIM(B005)+'|'+ALLTRIM(B003)+'|'+ALLTRIM(B006)+'|'",
                                                    "ALLTRIM(B007)"};

// The worked customer order through 058: GST heads each on the discounted amount, the totals
// rounded to rupees and in words.
TEST_F(OrderPrint, TheWorkedCustomerOrderThrough058) {
    orderPrintWorkedOrder("G0002");
    orderPrintFormat("058A", {"TRIM(H016)+'|'+H017+'|'+H031+'|'+H032"}, kOrderPrintLine, kOrderPrintTotals);
    orderPrintFormatLine("058AH", 10, "TRIM(H033)+'|'+TRIM(H006)+'|'+TRIM(B010)+'|'+TRIM(H039)");
    kx::writeLongText("a000000101", "PO/77 DT 28/11/2026");
    kx::writeLongText("a000000102", "We thank you for your order.");
    kx::writeLongText("a000000125", "DESPATCH BY ROAD");
    orderPrintFormatLine("058AB", 10, "TRIM(B008)");
    orderPrintFormatLine("058AB", 15, "TRIM(B009)");
    xb::assignMemvar("STVR", Value::str("a0000001"));
    const std::vector<std::string> want = {
        "SHREE GANESH STORES|S0001|A-1|01/12/2026",
        "PO/77 DT 28/11/2026|We thank you for your order.|We thank you for your order.|DESPATCH BY ROAD",
        "WIRELESS KEYBOARD|10|1250.00||12500.00|CG9|1125.00|SG9|1125.00|14750.00",
        "OPTICAL MOUSE|20|449.90|5.00 %|8998.00|CG9|769.33|SG9|769.33|10086.76",
        "30|21048.10|1894.33|1894.33|24836.76|24837.00|0.24",
        "TWENTY FOUR THOUSAND EIGHT HUNDRED THIRTY SEVEN ONLY",
        "TWENTY FOUR THOUSAND EIGHT HUNDRED THIRTY SIX AND PAISE SEVENTY SIX ONLY",
    };
    EXPECT_EQ(print("058A"), want) << term->dump();
}

// The figures of a line by the kind of its account's heads: GST heads (CGST and SGST) each on
// the discounted amount, IGST alone, an old-style head with its second head on the tax.
TEST_F(OrderPrint, LineTaxesByTheKindOfHeads) {
    // An old-style goods account: its tax head in CA2 and the second head in SURHEAD.
    xb::dbSelectArea("master");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("MCE", Value::str("G0099"));
    xb::fieldPut("MNE", Value::str("SALES OLD STYLE"));
    xb::fieldPut("TAXSYSTEM", Value::str("0"));
    xb::fieldPut("CA2", Value::str("T0002"));
    xb::fieldPut("SURHEAD", Value::str("T0003"));
    xb::dbCommit();
    xb::dbUnlock();
    // Ten items a case; a discount by its base ("0" percent, "1" net amount, "2" per quantity);
    // hire days multiply the amount.
    struct Case {
        const char* account;
        double rate, disc;
        const char* base;
        double days, amount, discounted, tax1, tax2, after;
    };
    const Case cases[] = {
        {"G0002", 1250, 0, "0", 0, 12500, 12500, 1125.00, 1125.00, 14750.00},
        {"G0002", 899.8, 5, "0", 0, 8998, 8548.10, 769.33, 769.33, 10086.76},
        {"G0002", 1000, 500, "1", 0, 10000, 9500, 855, 855, 11210},
        {"G0002", 1000, 20, "2", 0, 10000, 9800, 882, 882, 11564},
        {"G0002", 100, 0, "0", 3, 3000, 3000, 270, 270, 3540},
        {"G0001", 1250, 0, "0", 0, 12500, 12500, 2250.00, 0, 14750.00},
        {"G0099", 1250, 0, "0", 0, 12500, 12500, 1125.00, 101.25, 13726.25},
        {"G0099", 899.8, 5, "0", 0, 8998, 8548.10, 769.33, 69.24, 9386.67},
    };
    for (const Case& c : cases) {
        kx::OrderRow r;
        r.qty = 10;
        r.rate = c.rate;
        r.disc = c.disc;
        r.discBase = c.base;
        r.days = c.days;
        r.account = c.account;
        const kx::OrderLineFigures f = kx::orderLineFigures(r, c.days > 0);
        SCOPED_TRACE(std::string(c.account) + " " + std::to_string(c.rate) + " base " + c.base);
        EXPECT_DOUBLE_EQ(f.amount, c.amount);
        EXPECT_DOUBLE_EQ(f.discounted, c.discounted);
        EXPECT_DOUBLE_EQ(f.tax1, c.tax1);
        EXPECT_DOUBLE_EQ(f.tax2, c.tax2);
        EXPECT_DOUBLE_EQ(f.after, c.after);
    }
}

// The nara1 codes of the specification lines of the "@" variant: line 7's tenth is "A0".
TEST(OrderPrintCodes, SpecificationLinesByThePlaceOfTheLine) {
    struct Case {
        int i, position;
        const char* code;
    };
    const Case cases[] = {{1, 1, "31"}, {10, 1, "40"}, {1, 7, "91"}, {9, 7, "99"}, {10, 7, "A0"}};
    for (const Case& c : cases) EXPECT_EQ(kx::specificationCode(c.position, c.i), c.code) << c.i << " " << c.position;
}

// A quotation prints its lines in quotation-serial order, not in the order of entry.
TEST_F(OrderPrint, AQuotationInQuotationSerialOrder) {
    orderPrintEntry(
        "order2", "d0000001", "S0002", "20261201", 1,
        {{"001", "00001", 1, 42000, 0, 0, 3}, {"002", "00002", 2, 9800, 0, 0, 1}, {"003", "00003", 3, 1250, 0, 0, 2}});
    designertest::writeFormat("051A", "TRIM(H016)", "ALLTRIM(C070)+' '+TRIM(C002)", "ALLTRIM(B001)");
    xb::assignMemvar("STVR", Value::str("d0000001"));
    const std::vector<std::string> want = {"KAVERI DISTRIBUTORS", "1 LED MONITOR 24 INCH", "2 WIRELESS KEYBOARD",
                                           "3 LAPTOP 14 INCH", "6"};
    EXPECT_EQ(print("051A"), want) << term->dump();
}

// A detail line naming C411 is followed by the item's long description; a customer order's line
// by its raw-material rows through the sub detail (the despatch schedule rows left out).
TEST_F(OrderPrint, LongDescriptionAndRawMaterials) {
    orderPrintEntry("order", "a0000001", "S0001", "20261201", 1, {{"001", "00003", 2, 1250}});
    xb::dbSelectArea("prodn");
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("IIC", Value::str("00003"));
        xb::fieldPut("SEQ", Value::num(i));
        xb::fieldPut("D1", Value::str(i == 1 ? "2.4 GHZ WIRELESS" : "WITH NUMERIC PAD"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    struct Raw {
        const char *act, *item, *name;
        double comp, price;
    };
    for (const Raw& r : {Raw{"A", "00004", "MOUSE PART", 40, 120}, Raw{"B", "", "SCHEDULE", 0, 0},
                         Raw{"A", "00002", "PANEL", 60, 800}}) {
        xb::dbSelectArea("rawfile");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("OEN", Value::str("a0000001001"));
        xb::fieldPut("ACT", Value::str(r.act));
        xb::fieldPut("IIC", Value::str(r.item));
        xb::fieldPut("IIN", Value::str(r.name));
        xb::fieldPut("RAWC", Value::num(r.comp));
        xb::fieldPut("PPR", Value::num(r.price));
        xb::fieldPut("PPD", Value::str("20261115"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    designertest::writeFormat("058F", "'HEAD'", "IF(C411='Y','  '+TRIM(C412),TRIM(C002))", "'END'");
    orderPrintFormatLine("058FS", 5, "D002+' '+D001+' '+TRIM(D003)+' '+D004+' '");
    orderPrintFormatLine("058FS", 6, "ALLTRIM(D005)+' '+D007+' '+D008", 0);
    xb::dbSelectArea("crforms");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() == "058F") {
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("FHD4", Value::str("S"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    xb::assignMemvar("STVR", Value::str("a0000001"));
    const std::vector<std::string> want = {"HEAD",
                                           "WIRELESS KEYBOARD",
                                           "2.4 GHZ WIRELESS",
                                           "WITH NUMERIC PAD",
                                           "1 00004 MOUSE PART 40.00 120.00 N 15/11/2026",
                                           "2 00002 PANEL 60.00 800.00 Y 15/11/2026",
                                           "END"};
    EXPECT_EQ(print("058F"), want) << term->dump();
}

// A format of several columns prints the lines side by side, each filled by REPO052A, and the
// totals of them all.
TEST_F(OrderPrint, AFormatOfTwoColumnsPrintsTheLinesSideBySide) {
    orderPrintWorkedOrder("G0002");
    orderPrintEntry("order", "a0000001", "S0001", "20261201", 1, {{"003", "00001", 1, 100}});
    designertest::writeFormat("058B", "'HEAD'", "PADR(TRIM(C070)+' '+TRIM(C002),25)",
                              "ALLTRIM(B001)+' '+ALLTRIM(B002)");
    xb::dbSelectArea("crforms");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("FCO").s() == "058" && xb::fieldGet("FNO").s() == "B") {
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("FCOL", Value::num(2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    xb::assignMemvar("STVR", Value::str("a0000001"));
    const std::vector<std::string> want = {"HEAD", "1 WIRELESS KEYBOARD      2 OPTICAL MOUSE", "3 LAPTOP 14 INCH",
                                           "31 21148.10"};
    EXPECT_EQ(print("058B"), want) << term->dump();
}

// A full page ends with the page-break section and the heading starts the next; a closing
// section naming B033 goes to a new page when it would not fit, and one naming B032 is preceded
// by blank lines down to the foot of the page.
TEST_F(OrderPrint, ADocumentBreaksItsPages) {
    std::vector<OrderPrintLine> lines;
    for (int i = 1; i <= 10; ++i) lines.push_back({(i < 10 ? "00" : "0") + std::to_string(i), "00003", double(i), 10});
    orderPrintEntry("order", "a0000001", "S0001", "20261201", 1, lines);
    lines.resize(7);
    orderPrintEntry("order", "a0000002", "S0001", "20261201", 2, lines);
    auto format = [](const std::string& key, const std::string& footer) {
        designertest::writeFormat(key, "'HEAD'", "ALLTRIM(C008)", footer);
        orderPrintFormatLine(key + "P", 5, "'MORE'");
        orderPrintFormatLine(key + "B", 10, "'LAST'");
        xb::dbSelectArea("crforms");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() == key) {
                ASSERT_TRUE(xb::dbRLock());
                xb::fieldPut("FHD5", Value::str("P"));
                xb::fieldPut("FBR", Value::num(1));  // a break after row 6
                xb::dbCommit();
                xb::dbUnlock();
            }
    };
    format("058C", "'TOTAL '+ALLTRIM(B001)");
    format("058D", "'TOTAL '+ALLTRIM(B001)+IF(.F.,B033,'')");
    format("058E", "'TOTAL '+ALLTRIM(B001)+IF(.F.,B032,'')");
    // The first page is the same in each: the heading, six lines and the page-break section.
    const std::string first = "HEAD\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nMORE\f\r\nHEAD\r\n7\r\n";
    struct Case {
        const char *key, *entry, *rest;
    };
    const Case cases[] = {
        {"058C", "a0000001", "8\r\n9\r\n10\r\nTOTAL 55\r\nLAST\f"},
        {"058C", "a0000002", "TOTAL 28\r\nLAST\f"},
        // The closing section does not fit below line 10: a new page.
        {"058D", "a0000001", "8\r\n9\r\n10\r\nMORE\f\r\nHEAD\r\nTOTAL 55\r\nLAST\f"},
        {"058D", "a0000002", "TOTAL 28\r\nLAST\f"},
        // Blank lines down to the foot of the page.
        {"058E", "a0000002", "\r\n\r\nTOTAL 28\r\nLAST\f"},
    };
    for (const Case& c : cases) {
        xb::assignMemvar("STVR", Value::str(c.entry));
        print(c.key);
        const std::string bytes = kxtest::readBytes(root / ("tf" + xb::lower(c.key) + ".out"));
        const size_t head = bytes.find("HEAD");
        ASSERT_NE(head, std::string::npos) << c.key;
        EXPECT_EQ(bytes.substr(head), first + c.rest) << c.key << " " << c.entry;
    }
}

// The register of customer orders by party with sub-totals: the first rows of an entry and of a
// group marked, a party of one line without a sub-total, the pending columns of a line executed
// beyond its order blank and not counted, and the grand totals.
TEST_F(OrderPrint, TheRegisterByPartyWithSubTotals) {
    orderPrintWorkedOrder("G0002");
    orderPrintEntry("order", "a0000002", "S0002", "20261205", 2, {{"001", "00003", 5, 1250, 0, 7}});
    orderPrintEntry("order", "a0000003", "S0001", "20261210", 3, {{"001", "00004", 4, 450, 0, 1}});
    orderPrintFormat("059A", {"'FROM '+H006+' TO '+H007"},
                     {"C125+C126+C128+'|'+TRIM(C104)+'|'+TRIM(C115)+'|'+TRIM(C002)+'|'",
                      "ALLTRIM(C008)+'|'+ALLTRIM(C145)+'|'+ALLTRIM(C146)+'|'+ALLTRIM(C017)"},
                     {"'TOT|'+ALLTRIM(B010)+'|'+ALLTRIM(B011)+'|'+ALLTRIM(B012)+'|'",
                      "ALLTRIM(B002)+'|'+ALLTRIM(B006)+'|'+ALLTRIM(B007)"});
    xb::assignMemvar("MFILE", Value::str("order"));
    xb::assignMemvar("MSEQ", Value::str("1"));
    xb::assignMemvar("MSEQ1", Value::str("1"));
    xb::assignMemvar("MSEQ8", Value::str("0"));
    xb::assignMemvar("MDATE1", Value::str(""));
    xb::assignMemvar("MDATE2", Value::str(""));
    const std::vector<std::string> want = {
        "FROM 01/12/2026 TO 10/12/2026",
        // KAVERI DISTRIBUTORS sorts before SHREE GANESH STORES; its one line has no sub-total.
        "YYY|KAVERI DISTRIBUTORS|A-2|WIRELESS KEYBOARD|5|7||7375.00",
        "YYN|SHREE GANESH STORES|A-1|WIRELESS KEYBOARD|10|0|10|14750.00",
        "NNY|SHREE GANESH STORES|A-1|OPTICAL MOUSE|20|0|20|10086.76",
        "YNY|SHREE GANESH STORES|A-3|OPTICAL MOUSE|4|1|3|2124.00",
        "TOT|34|1|33|22848.10|26961.00|0.24",
        "TOT|39|8|33|29098.10|34336.00|0.24",
    };
    EXPECT_EQ(print("059A"), want) << term->dump();
    // With page eject a group of one line has its sub-total too, and the next group starts a page
    // under the heading.
    xb::assignMemvar("MSEQ8", Value::str("1"));
    const std::vector<std::string> ejected = {
        want[0], want[1], "TOT|5|7|0|6250.00|7375.00|0.00", want[0], want[2], want[3], want[4], want[5], want[6],
    };
    EXPECT_EQ(print("059A"), ejected) << term->dump();
    const std::string bytes = kxtest::readBytes(root / "tf059a.out");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 2) << bytes;
    xb::assignMemvar("MSEQ8", Value::str("0"));
    // Date-wise without sub-totals: the lines in date order and the grand totals alone.
    xb::assignMemvar("MSEQ", Value::str("0"));
    xb::assignMemvar("MSEQ1", Value::str("0"));
    const std::vector<std::string> byDate = print("059A");
    ASSERT_EQ(byDate.size(), 6u);
    EXPECT_EQ(byDate[1].substr(0, 27), "YYN|SHREE GANESH STORES|A-1");
    EXPECT_EQ(byDate[3].substr(0, 27), "YYY|KAVERI DISTRIBUTORS|A-2");
    EXPECT_EQ(byDate[5], "TOT|39|8|33|29098.10|34336.00|0.24");
}

// The register's sequences: by date, item, stock group, agent, entry number and destination,
// entries of one key in their key order; a purchase-order register reads order4 by default.
TEST_F(OrderPrint, TheRegisterInEachSequence) {
    open("order4");
    // Stock groups whose names sort against the items' names.
    for (const auto& [code, name] : {std::pair{"C0001", "ZZ MICE"}, {"C0002", "INPUT DEVICES"}}) {
        xb::dbSelectArea("area1");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea("product");
    for (const auto& [item, group] : {std::pair{"00004", "C0001"}, {"00003", "C0002"}}) {
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("IGP3", Value::str(group));
        xb::dbCommit();
        xb::dbUnlock();
    }
    orderPrintEntry("order", "a0000001", "S0001", "20261201", 5, {{"001", "00003", 1, 100}, {"002", "00004", 1, 100}});
    orderPrintEntry("order", "a0000002", "S0002", "20261205", 3, {{"001", "00003", 1, 100}});
    orderPrintEntry("order", "a0000003", "S0001", "20261210", 4, {{"001", "00004", 1, 100}});
    // Agents and destinations: a0000002 through DECCAN SUPPLIERS to MUMBAI, a0000001 to PUNE.
    xb::dbSelectArea("order");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string oen = xb::alltrim(xb::fieldGet("OEN").s());
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("AGENT", Value::str(oen == "a0000002" ? "C0001" : ""));
        xb::fieldPut("OTYPE", Value::str(oen == "a0000002" ? "2" : ""));
        xb::fieldPut("OPTERM", Value::str(oen == "a0000002" ? "1" : ""));
        xb::fieldPut("D7", Value::str(oen == "a0000002" ? "A0001" : oen == "a0000001" ? "A0002" : ""));
        xb::dbCommit();
        xb::dbUnlock();
    }
    designertest::writeFormat("059A", "'R'", "TRIM(C115)+' '+TRIM(C001)", "'T'");
    xb::assignMemvar("MFILE", Value::str("order"));
    xb::assignMemvar("MSEQ1", Value::str("0"));
    xb::assignMemvar("MSEQ8", Value::str("0"));
    xb::assignMemvar("MDATE1", Value::str(""));
    xb::assignMemvar("MDATE2", Value::str(""));
    struct Case {
        const char* seq;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"0", {"A-5 00003", "A-5 00004", "A-3 00003", "A-4 00004"}},
        {"2", {"A-5 00004", "A-4 00004", "A-5 00003", "A-3 00003"}},
        {"3", {"A-5 00003", "A-3 00003", "A-5 00004", "A-4 00004"}},
        {"4", {"A-5 00003", "A-5 00004", "A-4 00004", "A-3 00003"}},
        {"5", {"A-3 00003", "A-4 00004", "A-5 00003", "A-5 00004"}},
        {"6", {"A-4 00004", "A-3 00003", "A-5 00003", "A-5 00004"}},
    };
    for (const Case& c : cases) {
        xb::assignMemvar("MSEQ", Value::str(c.seq));
        std::vector<std::string> want = {"R"};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        want.push_back("T");
        EXPECT_EQ(print("059A"), want) << "sequence " << c.seq << term->dump();
    }
    // The terms of a customer order in the "@" variant.
    designertest::writeFormat("059B", "'R'", "TRIM(C115)+' '+TRIM(C129)+'/'+TRIM(C133)", "'T'");
    xb::assignMemvar("MSEQ", Value::str("5"));
    xb::assignMemvar("MVLX1", Value::str("@"));
    const std::vector<std::string> terms = {"R", "A-3 Through Agent/Letter of credit", "A-4 /", "A-5 /", "A-5 /", "T"};
    EXPECT_EQ(print("059B"), terms) << term->dump();
    xb::assignMemvar("MVLX1", Value::str(" "));
    orderPrintEntry("order4", "b0000001", "C0001", "20261203", 7, {{"001", "00001", 2, 36500, 0, 0, 0, "G0004"}});
    designertest::writeFormat("060A", "'R'", "TRIM(C104)+' '+TRIM(C115)+' '+ALLTRIM(C017)", "'T'");
    xb::assignMemvar("MFILE", Value::str(""));
    const std::vector<std::string> purchase = {"R", "DECCAN SUPPLIERS A-7 86140.00", "T"};
    EXPECT_EQ(print("060A"), purchase) << term->dump();
}

}  // namespace

namespace {

// A sale bill line executing an order line, with its header, in the tables open under bills and
// btemp.
void orderPrintBill(const char* bills, const char* btemp, const std::string& bbn, double number,
                    const std::string& date, const std::string& orderLine, double qty, double rate) {
    xb::dbSelectArea(std::string_view(bills));
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [name, v] : {std::pair<const char*, std::string>{"BBN", bbn},
                                  {"BIC", "00003"},
                                  {"BDE", date},
                                  {"OREC1", orderLine},
                                  {"BSD1", "0"}})
        xb::fieldPut(name, Value::str(v));
    xb::fieldPut("BQY", Value::num(qty));
    xb::fieldPut("BPE", Value::num(rate));
    xb::fieldPut("BAT", Value::num(qty * rate));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea(std::string_view(btemp));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("BBN", Value::str(bbn));
    xb::fieldPut("BTI", Value::str("A"));
    xb::fieldPut("BNK", Value::num(number));
    xb::fieldPut("BDE", Value::str(date));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace

// A register whose format has a sub detail prints under each line the bills that executed it
// (OVIEW in print mode): this year's, and for a line ordered before the year began first the
// previous year's when its folder is linked.
TEST_F(OrderPrint, TheRegisterPrintsTheDespatchHistoryOfEachLine) {
    open("bills");
    open("btemp");
    const std::string year = xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4);
    const std::string last = std::to_string(std::stoi(year) - 1);
    orderPrintEntry("order", "a0000001", "S0001", year + "0410", 1,
                    {{"001", "00003", 10, 1250}, {"002", "00004", 5, 450}});
    orderPrintEntry("order", "a0000002", "S0002", last + "0301", 2, {{"001", "00003", 8, 1200}});
    // The previous year's folder: copies of this year's bill tables (before
    // this year's bills below) holding one more bill.
    const std::filesystem::path prev = root / "PREV";
    std::filesystem::create_directories(prev);
    for (const char* t : {"BILLS.DBF", "BTEMP.DBF"})
        std::filesystem::copy_file(xb::hostPath(kx::folders::xdi() + "\\" + t), prev / t);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\PREV\\BILLS", "PBILLS0", 0));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\PREV\\BTEMP", "PBTEMP0", 0));
    orderPrintBill("PBILLS0", "PBTEMP0", "8000009", 99, last + "0320", "a0000002001", 5, 1200);
    for (const char* a : {"PBILLS0", "PBTEMP0"}) {
        xb::dbSelectArea(std::string_view(a));
        xb::dbCloseArea();
    }
    orderPrintBill("bills", "btemp", "9000001", 71, year + "0415", "a0000001001", 4, 1250);
    orderPrintBill("bills", "btemp", "9000002", 72, year + "0420", "a0000001001", 6, 1250);
    orderPrintBill("bills", "btemp", "9000003", 73, year + "0405", "a0000002001", 3, 1200);
    // The detail line also keeps the entry number in C199, a name the report does not list, which the
    // history lines print: the history keeps the run's values.
    designertest::writeFormat("059H", "'R'", "TRIM(C115)+' '+TRIM(C001)+LEFT(C199:=TRIM(C115),0)", "'T'");
    orderPrintFormatLine("059HS", 5, "'  '+TRIM(D001)+' '+TRIM(D002)+' '+ALLTRIM(D003)+' '+ALLTRIM(D006)+' '");
    orderPrintFormatLine("059HS", 6, "D007+D008+' '+D009+' '+C199", 0);
    xb::dbSelectArea("crforms");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() == "059H") {
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("FHD4", Value::str("S"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    for (const char* v : {"MDATE1", "MDATE2"}) xb::assignMemvar(v, Value::str(""));
    xb::assignMemvar("MFILE", Value::str("order"));
    xb::assignMemvar("MSEQ", Value::str("5"));
    xb::assignMemvar("MSEQ1", Value::str("0"));
    xb::assignMemvar("MSEQ8", Value::str("0"));
    const std::string d = "/" + year;
    struct Case {
        const char* odi;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Not linked: this year's bills alone.
        {" ",
         {"R", "A-1 00003", "A-71 WIRELESS KEYBOARD 4.000 5000.00 YN 15/04" + d + " A-1",
          "A-72 WIRELESS KEYBOARD 6.000 7500.00 NY 20/04" + d + " A-1", "A-1 00004", "A-2 00003",
          "A-73 WIRELESS KEYBOARD 3.000 3600.00 YY 05/04" + d + " A-2", "T"}},
        // Linked: the previous year's bill first for the line ordered before the year.
        {"C:\\PREV",
         {"R", "A-1 00003", "A-71 WIRELESS KEYBOARD 4.000 5000.00 YN 15/04" + d + " A-1",
          "A-72 WIRELESS KEYBOARD 6.000 7500.00 NY 20/04" + d + " A-1", "A-1 00004", "A-2 00003",
          "A-99 WIRELESS KEYBOARD 5.000 6000.00 YN 20/03/" + last + " A-2",
          "A-73 WIRELESS KEYBOARD 3.000 3600.00 NY 05/04" + d + " A-2", "T"}},
    };
    for (const Case& c : cases) {
        kx::rs::O_DI.setPublic(Value::str(c.odi));
        EXPECT_EQ(print("059H"), c.lines) << c.odi << term->dump();
    }
    kx::rs::O_DI.setPublic(Value::str(" "));
}
