// The sales summary on the demo firm with its saved bills: the three bills of the second month
// gathered by goods head, tax head, dealer and item into tsumm and printed through the demo format
// "0571"; the values of each band watched as it prints, the print file read back.
#include "summary_fixture.h"

namespace {

// The worked example: the second month by goods head, consolidated, head sequence, no
// sub-totals: four rows in head-name order and the grand total.
TEST_F(Summary, TheSecondMonthByGoodsHead) {
    Seen seen;
    const std::string file = print(salesOnly('0'), day(5, 1), day(5, 31), &seen);
    struct Want {
        const char *name, *value, *tax;
    };
    const Want want[] = {{"SALES EXEMPT", "1000.00", "0.00"},
                         {"SALES INTER-STATE 18%", "2249.50", "404.91"},
                         {"SALES LOCAL 12%", "600.00", "72.00"},
                         {"SALES LOCAL 18%", "2500.00", "450.00"}};
    ASSERT_EQ(seen.rows.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(seen.rows[i].at("C001"), want[i].name);
        for (const char* c : {"C004", "C005", "C008"}) EXPECT_EQ(seen.rows[i].at(c), want[i].value) << c;
        EXPECT_EQ(seen.rows[i].at("C009"), want[i].tax);
    }
    ASSERT_EQ(seen.totals.size(), 1u);
    EXPECT_EQ(seen.totals[0].at("B001"), "Grand Total:");
    EXPECT_EQ(seen.totals[0].at("B004"), "6349.50");
    EXPECT_EQ(seen.totals[0].at("B009"), "926.91");
    for (const char* text : {"SALES EXEMPT", "SALES INTER-STATE 18%", "SALES LOCAL 12%", "SALES LOCAL 18%",
                             "Grand Total:", "6349.50", "926.91", "Goods head summary"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
}

// The same month by dealer and by item: each row's value, tax and quantity.
TEST_F(Summary, TheSecondMonthByDealerAndByItem) {
    struct Case {
        char head;
        std::map<std::string, std::pair<const char*, const char*>> rows;  // name: value/quantity, tax
    };
    const Case cases[] = {
        {'2',
         {{"SHREE GANESH STORES", {"3100.00", "522.00"}},
          {"KAVERI DISTRIBUTORS", {"2249.50", "404.91"}},
          {"RAJU ELECTRONICS", {"1000.00", "0.00"}}}},
        {'3',
         {{"WIRELESS KEYBOARD", {"2.000", ""}},
          {"WRITING PAD A4", {"10.000", ""}},
          {"OPTICAL MOUSE", {"5.000", ""}},
          {"PRINTED USER GUIDE", {"4.000", ""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        Seen seen;
        print(salesOnly(c.head), day(5, 1), day(5, 31), &seen);
        ASSERT_EQ(seen.rows.size(), c.rows.size());
        for (const auto& [name, want] : c.rows) {
            const auto* r = rowNamed(seen, name);
            ASSERT_NE(r, nullptr) << name;
            if (c.head == '3') {
                EXPECT_EQ(r->at("C002"), want.first) << name;
            } else {
                EXPECT_EQ(r->at("C004"), want.first) << name;
                EXPECT_EQ(r->at("C009"), want.second) << name;
            }
        }
    }
}

// The line keys and names by date, the quarter labels of the rows and the charge shares.
TEST(SummaryLines, KeysLabelsAndShares) {
    struct Case {
        char line;
        const char *date, *key, *name;
    };
    const Case cases[] = {
        {'3', "20270215", "40000000", "IV-Qtr."},  {'3', "20260401", "10000000", "I-Qtr."},
        {'3', "20260930", "20000000", "II-Qtr."},  {'3', "20261001", "30000000", "III-Qtr."},
        {'1', "20260515", "20260500", "May'2026"}, {'0', "20260515", "20260515", "15/05/2026"},
        {'2', "20260515", "00000000", ""},
    };
    for (const Case& c : cases) {
        const sum::LineKey k = sum::dateLine(c.line, c.date);
        EXPECT_EQ(k.key, c.key) << c.line << " " << c.date;
        EXPECT_EQ(k.name, c.name) << c.line << " " << c.date;
    }
    const std::pair<int, const char*> quarters[] = {{4, "QTR-I"},    {5, "QTR-I"},  {6, "QTR-I"},  {7, "QTR-II"},
                                                    {12, "QTR-III"}, {1, "QTR-IV"}, {3, "QTR-IV"}, {0, ""}};
    for (const auto& [m, label] : quarters) EXPECT_EQ(sum::quarterLabel(m), label) << m;

    // A freight of 100.00 over three lines of equal value: the shares add up to the charge.
    const std::vector<double> shares = sum::spread(100, {500, 500, 500});
    ASSERT_EQ(shares.size(), 3u);
    double total = 0;
    for (double s : shares) total += s;
    EXPECT_EQ(total, 100.0);
    EXPECT_NEAR(shares[0], 100.0 / 3, 1e-9);
    // By quantity when no line has a value; in proportion otherwise.
    EXPECT_EQ(sum::spread(90, {0, 0}), (std::vector<double>{45, 45}));
    EXPECT_EQ(sum::spread(90, {1, 2}), (std::vector<double>{30, 60}));
}

// The bill numbers of H139..H143: 125 characters a piece; the cut shows at the end of the last.
TEST(SummaryLines, BillNumberPieces) {
    std::vector<std::string> numbers;
    for (int n = 1; n <= 4000; ++n) numbers.push_back("A" + std::to_string(n));
    const auto pieces = sum::billNumberPieces(numbers, true);
    EXPECT_EQ(pieces[0].size(), 125u);
    EXPECT_EQ(pieces[0].substr(0, 12), "A1,A2,A3,A4,");
    EXPECT_EQ(pieces[4].size(), 125u);
    EXPECT_EQ(pieces[4].substr(118), " ..etc.");
    const auto few = sum::billNumberPieces({"A1", "A2"}, false);
    EXPECT_EQ(few[0], "A1,A2");
    EXPECT_EQ(few[1], "");
    EXPECT_EQ((pieces[0] + pieces[1]).find("A1,A2,A3"), 0u);
}

// Purchases add their own lines' values to the item-group totals, sales theirs.
TEST_F(Summary, ItemGroupTotalsOfPurchases) {
    kx::reg::RegisterTables sales(false);
    kx::reg::RegisterTables purchases(true);
    double sold = 0, bought = 0, boughtQty = 0;
    for (const auto& [alias, sum] : {std::pair<const char*, double*>{"bills", &sold}, {"pbills", &bought}}) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view(alias)));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string d = xb::fieldGet("BDE").s();
            if (d < day(4, 1) || d > day(5, 31) || xb::fieldGet("BBN").s()[0] == '*') continue;
            *sum += xb::fieldGet("BAT").n();
            if (std::string(alias) == "pbills") boughtQty += xb::fieldGet("BQY").n();
        }
    }
    ASSERT_NE(bought, 0);
    sum::Options o;
    o.head = '4';
    o.stockGroups = true;
    o.wantVouchers = false;
    o.from = day(4, 1);
    o.to = day(5, 31);
    sum::gather(o);
    double groupSold = 0, groupBought = 0, groupQty = 0;
    for (const auto& [g, r] : sum::gathered().groups) {
        groupSold += r.at("BNET");
        groupBought += r.at("PBNET");
        groupQty += r.at("PUQY");
    }
    EXPECT_NEAR(groupSold, sold, 0.005);
    EXPECT_NEAR(groupBought, bought, 0.005);
    EXPECT_NEAR(groupQty, boughtQty, 0.0005);
}

// Tax heads: GST lines under "00000"; quarterly and monthly lines; selective bills and lines.
TEST_F(Summary, GatheringCases) {
    kx::reg::RegisterTables sales(false);
    {
        sum::Options o = salesOnly('1', '3');
        o.from = day(4, 1);
        o.to = day(5, 31);
        sum::gather(o);
        const auto& rows = sum::gathered().rows;
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows) {
            EXPECT_EQ(r.iic, "00000");
            EXPECT_EQ(r.idt, "10000000");
        }
    }
    {
        sum::Options o = salesOnly('0', '1');
        o.from = day(4, 1);
        o.to = day(6, 30);
        sum::gather(o);
        for (const auto& r : sum::gathered().rows)
            EXPECT_TRUE(r.idt == day(4, 1).substr(0, 6) + "00" || r.idt == day(5, 1).substr(0, 6) + "00") << r.idt;
    }
    // Selective: only the picked bill of the 8th.
    {
        std::string bbn;
        xb::dbSelectArea(std::string_view("btemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BDE").s() == day(5, 8)) bbn = xb::fieldGet("BBN").s();
        ASSERT_FALSE(bbn.empty());
        ASSERT_TRUE(kx::openArrfile());
        kx::ADDARR("31", bbn);
        kx::ADDARR("41", "**********");
        sum::Options o = salesOnly('2');
        o.from = day(5, 1);
        o.to = day(5, 31);
        o.sales = 1;
        sum::gather(o);
        const auto& rows = sum::gathered().rows;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, "KAVERI DISTRIBUTORS");
        EXPECT_DOUBLE_EQ(rows[0].at("BAMT"), 2249.50);
    }
}

// A freight of 100.00 on the bill of the 3rd (lines of 2500.00 and 600.00) spread over its lines
// in proportion, the shares adding up to the charge; kept to the lines of its class when the row
// says so (SITEM "1").
TEST_F(Summary, ChargesSpreadOverTheLines) {
    if (!xb::areaOf("nara1")) open("nara1");
    std::string bbn;
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BDE").s() == day(5, 3)) bbn = xb::fieldGet("BBN").s();
    ASSERT_FALSE(bbn.empty());
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("BBN", Value::str("s" + bbn));
    xb::fieldPut("BDC", Value::str("3F"));
    xb::fieldPut("BGC", Value::str("E0001"));
    xb::fieldPut("BOA", Value::str(std::string(10, ' ') + "00"));
    xb::fieldPut("BNET", Value::num(100, 2));
    const uint32_t freight = xb::recNo();
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char* sitem;
        double keyboard, pad;
    };
    const Case cases[] = {{"0", 100.0 * 2500 / 3100, 100.0 * 600 / 3100}, {"1", 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sitem);
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
        xb::dbGoTo(freight);
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("SITEM", Value::str(c.sitem));
        xb::dbCommit();
        xb::dbUnlock();
        // The pad's line is the one of class F.
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("bills")));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BBN").s() == bbn) {
                ASSERT_TRUE(xb::rLock());
                xb::fieldPut("BHEAD", Value::str(xb::fieldGet("BQY").n() == 10 ? "F" : ""));
                xb::dbCommit();
                xb::dbUnlock();
            }
        kx::reg::RegisterTables sales(false);
        sum::Options o = salesOnly('3');
        o.from = day(5, 3);
        o.to = day(5, 3);
        o.salesCharges = true;
        sum::gather(o);
        const auto& rows = sum::gathered().rows;
        ASSERT_EQ(rows.size(), 2u);
        double total = 0;
        for (const auto& r : rows) {
            const double want = r.name == "WRITING PAD A4" ? c.pad : c.keyboard;
            const auto b = r.charges.find("BF"), d = r.charges.find("DF");
            const double share = b == r.charges.end() ? 0 : b->second;
            EXPECT_NEAR(share, want, 1e-9) << r.name;
            EXPECT_EQ(d == r.charges.end() ? 0 : d->second, share) << r.name;
            total += share;
        }
        EXPECT_EQ(xb::strNum(total, 12, 2), "      100.00");
        EXPECT_NEAR(total, 100, 1e-9);
    }
}

// The commission rule: this item and this waiter, this item and any waiter, any item and this
// waiter, any and any; method "0" quantity x rate, else amount x rate %.
TEST_F(Summary, CommissionRules) {
    kx::reg::RegisterTables sales(false);
    addWaiter();
    if (!xb::areaOf("fixcomm")) open("fixcomm");
    auto rule = [](const char* item, const char* waiter, double rate, const char* method) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("fixcomm")));
        ASSERT_TRUE(xb::dbAppend());
        const std::string i = item, w = waiter;
        xb::fieldPut("ITMFIX", Value::str(i == "*" ? "1" : "0"));
        xb::fieldPut("ITMCODE", Value::str(i == "*" ? std::string(10, '*') : i));
        xb::fieldPut("WTRFIX", Value::str(w == "*" ? "1" : "0"));
        xb::fieldPut("WTRCODE", Value::str(w == "*" ? std::string(10, '*') : w));
        xb::fieldPut("RATE", Value::num(rate, 3));
        xb::fieldPut("METHOD", Value::str(method));
        xb::dbCommit();
        xb::dbUnlock();
    };
    rule("*", "RAMESH  a1", 2, "1");           // any item sold by RAMESH: 2 %
    rule("WIREL00003", "*", 5, "0");           // the keyboard by any waiter: 5.00 a unit
    rule("*", "*", 3, "1");                    // anything: 3 %
    rule("OPTIC00004", "RAMESH  a1", 1, "0");  // the mouse by RAMESH: 1.00 a unit
    struct Case {
        const char *item, *waiter;
        double qty, amount;
        const char* method;
        double rate, commission;
    };
    const Case cases[] = {
        {"00003", "1", 2, 2500, "0", 5, 10},   // the item's rule beats the waiter's
        {"00004", "1", 5, 2249.5, "0", 1, 5},  // both named
        {"00002", "1", 1, 9800, "1", 2, 196},  // the waiter's rule
        {"00002", "2", 1, 9800, "1", 3, 294},  // any and any
        {"00003", "2", 2, 2500, "0", 5, 10},   // the item's rule for another waiter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + "/" + c.waiter);
        double rate = -1, commission = -1;
        std::string method;
        kx::COMMCALC(c.item, c.waiter, c.qty, c.amount, rate, method, commission);
        EXPECT_EQ(method, c.method);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        EXPECT_DOUBLE_EQ(commission, c.commission);
    }
}

// Vouchers on goods heads: the sales kind adds to SALV, the purchase kind negated to PURV.
TEST_F(Summary, VouchersByKind) {
    kx::reg::RegisterTables sales(false);
    kx::reg::RegisterTables vouchers(std::vector<std::string>{"trans"});
    const std::pair<const char*, double> lines[] = {{"1", 500}, {"2", -300}, {"0", 70}};
    int n = 0;
    for (const auto& [kind, amount] : lines) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("trans")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("TVR", Value::str("T99999" + std::to_string(++n)));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("TDE", Value::str(day(5, 10)));
        xb::fieldPut("TCE", Value::str("G0002"));
        xb::fieldPut("TTE", Value::str(kind));
        xb::fieldPut("TAT", Value::num(amount, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    sum::Options o;
    o.head = '0';
    o.from = day(5, 1);
    o.to = day(5, 31);
    o.wantPurchases = false;
    sum::gather(o);
    const sum::Row* row = nullptr;
    for (const auto& r : sum::gathered().rows)
        if (r.iic == "G0002") row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->at("SALV"), 500);
    EXPECT_DOUBLE_EQ(row->at("PURV"), 300);
    EXPECT_DOUBLE_EQ(row->at("BNET"), 2500);
    // Not gathered when the summary is not asked for vouchers.
    o.vouchers = 2;
    sum::gather(o);
    for (const auto& r : sum::gathered().rows) EXPECT_EQ(r.at("SALV"), 0) << r.name;
}

// A waiter summary: each row's commission by its rule, "PerQty" for method "0", else "PerCent".
TEST_F(Summary, WaiterCommissionPrinted) {
    mayByTheWaiter();
    if (!xb::areaOf("fixcomm")) open("fixcomm");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("fixcomm")));
    ASSERT_TRUE(xb::dbAppend());
    const uint32_t rule = xb::recNo();
    xb::fieldPut("ITMFIX", Value::str("1"));
    xb::fieldPut("ITMCODE", Value::str(std::string(10, '*')));
    xb::fieldPut("WTRFIX", Value::str("0"));
    xb::fieldPut("WTRCODE", Value::str("RAMESH  a1"));
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char* method;
        double rate;
        const char *label, *amount;
    };
    const Case cases[] = {{"0", 1, "PerQty", "21.00"}, {"1", 2, "PerCent", "126.99"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("fixcomm")));
        xb::dbGoTo(rule);
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("METHOD", Value::str(c.method));
        xb::fieldPut("RATE", Value::num(c.rate, 3));
        xb::dbCommit();
        xb::dbUnlock();
        Seen seen;
        print(salesOnly('A'), day(5, 1), day(5, 31), &seen);
        ASSERT_EQ(seen.rows.size(), 1u);
        EXPECT_EQ(seen.rows[0].at("C001"), "RAMESH");
        EXPECT_EQ(seen.rows[0].at("C256"), c.label);
        EXPECT_EQ(seen.rows[0].at("C257"), c.amount);
    }
}

// Body cases: a single group prints no grand total; rows printed twice count once; the months
// without a row; the per-quantity values; sub-totals.
TEST_F(Summary, BodyCases) {
    {
        Seen seen;
        print(salesOnly('0'), day(5, 15), day(5, 15), &seen);
        ASSERT_EQ(seen.rows.size(), 1u);
        EXPECT_TRUE(seen.totals.empty());
    }
    {
        // Line sequence, consolidated: one group of four rows, printed twice, its sub-total once.
        addFormLine("0571C", "C128");
        Seen seen;
        print(salesOnly('0'), day(5, 1), day(5, 31), &seen, "1", "0");
        ASSERT_EQ(seen.rows.size(), 8u);
        EXPECT_EQ(seen.rows[0].at("C128"), "1");
        EXPECT_EQ(seen.rows[4].at("C128"), "2");
        ASSERT_EQ(seen.totals.size(), 1u);
        EXPECT_EQ(seen.totals[0].at("B001"), "Sub Total:");
        EXPECT_EQ(seen.totals[0].at("B004"), "6349.50");
    }
    {
        // Monthly lines over the first quarter: June has no row.
        Seen seen;
        print(salesOnly('0', '1'), day(4, 1), day(6, 30), &seen);
        ASSERT_FALSE(seen.totals.empty());
        EXPECT_EQ(seen.totals.back().at("B001"), "Grand Total:");
        EXPECT_EQ(seen.totals.back().at("B060"), "Jun'" + std::to_string(year));
        for (const auto& r : seen.rows) EXPECT_EQ(r.at("C127"), "QTR-I");
    }
    {
        // Page eject: each of the four groups on a page of its own, its sub-total, no grand total.
        eject = true;
        Seen seen;
        print(salesOnly('0'), day(5, 1), day(5, 31), &seen, "0", "0");
        eject = false;
        EXPECT_EQ(seen.heads, 4);
        ASSERT_EQ(seen.totals.size(), 4u);
        for (const auto& t : seen.totals) EXPECT_EQ(t.at("B001"), "Sub Total:");
        EXPECT_EQ(seen.totals[3].at("B004"), "2500.00");
    }
    {
        Seen seen;
        print(salesOnly('3'), day(5, 1), day(5, 31), &seen);
        const auto* pad = rowNamed(seen, "WRITING PAD A4");
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->at("C093"), "60.00");
        EXPECT_EQ(pad->at("C092"), "");
    }
}

// The tax statement of the second month: by GST head each line's tax only under the head of its
// kind; by goods head the month's totals; printed through the fixed headings to a file.
TEST_F(Summary, TheTaxStatement) {
    kx::reg::RegisterTables sales(false);
    kx::reg::RegisterTables vouchers(std::vector<std::string>{"trans"});
    kx::tax::Options o;
    o.from = day(5, 1);
    o.to = day(5, 31);
    o.gstHeads = true;
    std::multiset<std::pair<char, std::string>> taxes;
    for (const kx::tax::Row& r : kx::tax::gather(o)) {
        EXPECT_EQ(r.type, 'S');
        const std::pair<char, double> parts[] = {{'0', r.igst}, {'1', r.sgst}, {'2', r.cgst}};
        for (const auto& [kind, v] : parts) {
            if (v == 0) continue;
            EXPECT_EQ(r.kind, kind) << r.hname;
            taxes.insert({kind, xb::alltrim(xb::strNum(v, 12, 2))});
        }
    }
    const std::multiset<std::pair<char, std::string>> want = {
        {'0', "404.91"}, {'1', "225.00"}, {'2', "225.00"}, {'1', "36.00"}, {'2', "36.00"}};
    EXPECT_EQ(taxes, want);

    o.gstHeads = false;
    const std::vector<kx::tax::Row> rows = kx::tax::gather(o);
    kx::tax::Row total;
    for (const kx::tax::Row& r : rows) {
        total.amount += r.amount;
        total.igst += r.igst;
        total.cgst += r.cgst;
        total.sgst += r.sgst;
    }
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(xb::strNum(total.amount, 12, 2), "     6349.50");
    EXPECT_EQ(xb::strNum(total.igst, 12, 2), "      404.91");
    EXPECT_EQ(xb::strNum(total.cgst, 12, 2), "      261.00");
    EXPECT_EQ(xb::strNum(total.sgst, 12, 2), "      261.00");
    rs::PCONTROL.set(Value::str("1"));
    kx::tax::print(o, rows, "C:\\TAXMAY.TXT");
    std::ifstream in(root / "taxmay.txt", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* text : {"Sales Tax Statement (Goods head):w.e.f. ", "Particurlas", "SALES LOCAL 18%", "Total",
                             "6349.50", "404.91", "261.00", "926.91"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
}

TEST_F(SummaryDialog, TheMonthByGoodsHeadToADiskFile) {
    ASSERT_TRUE(dialog(toDisk("{Enter}", "{Down}{Down}{Enter}"))) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(rs::SAL_F.text(), " bti $ 'A' ");
    EXPECT_EQ(rs::F_GSTSYS.text(), "0");
    std::ifstream in(written("summay.txt"), std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* text : {"SALES EXEMPT", "SALES INTER-STATE 18%", "SALES LOCAL 12%", "SALES LOCAL 18%",
                             "Grand Total:", "6349.50", "926.91"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    // Sales only: the format names no purchases or vouchers.
    EXPECT_FALSE(seen("Purchase:"));
    EXPECT_FALSE(seen("Voucher:"));
    EXPECT_TRUE(seen("Sales:"));
}

TEST_F(SummaryDialog, EveryWayOutLeavesAllAsItWas) {
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> answers;
    };
    const std::vector<Case> cases = {
        {"Esc at the format list", {{"format", "{Esc}"}}},
        {"Esc at the start date", {{"format", "{Down}{Enter}"}, {"start", "{Esc}"}, {"format again", "{Esc}"}}},
        {"a start outside the year",
         {{"format", "{Down}{Enter}"},
          {"start: outside", "{Ctrl-Y}01011990"},
          {"last", "{Enter}"},
          {"message", "{Enter}"},
          {"start", "{Esc}"},
          {"format again", "{Esc}"}}},
        {"a last date before the start",
         {{"format", "{Down}{Enter}"},
          {"start", "{Ctrl-Y}" + date(5, 31)},
          {"last: before", "{Ctrl-Y}" + date(5, 1)},
          {"message", "{Enter}"},
          {"start", "{Esc}"},
          {"format again", "{Esc}"}}},
        {"Esc at the head goes back to the output",
         [&] {
             std::vector<kxtest::Answer> a = upToHead("{Enter}");
             a.insert(a.end(), {{"head", "{Esc}"}, {"output", "{Esc}"}, {"start", "{Esc}"}, {"format", "{Esc}"}});
             return a;
         }()},
        {"Esc at the file name",
         [&] {
             std::vector<kxtest::Answer> a = toDisk("{Enter}", "{Down}{Down}{Enter}");
             a.resize(a.size() - 2);
             a.insert(a.end(), {{"folder taken", ""}, {"name", "{Esc}"}, {"folder", "{Esc}"}});
             return a;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog(c.answers);
        unchanged();
    }
    EXPECT_TRUE(seen("Last date exeeds the start date"));
}

// "Waiters" and "SeriesWise" only for edition A with MVL0 "A" and no cost centres; "More......"
// opens the second picker of lines.
TEST_F(SummaryDialog, HeadsByEditionAndTheSecondLinePicker) {
    struct Case {
        const char *mvl0, *costCentres;
        bool waiters;
    };
    const Case cases[] = {{" ", "0", false}, {"A", "0", true}, {"A", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mvl0) + c.costCentres);
        rs::MVL0.set(Value::str(c.mvl0));
        rs::I_COSTC.set(Value::str(c.costCentres));
        rec.shots.clear();
        std::vector<kxtest::Answer> a = upToHead("{Enter}");
        a.insert(a.end(), {{"head: dealer", "{Down}{Down}{Enter}"},
                           {"line: More......", "{Down}{Down}{Down}{Down}{Down}{Enter}"},
                           {"second picker", "{Esc}"},
                           {"line again", "{Esc}"},
                           {"head", "{Esc}"},
                           {"output", "{Esc}"},
                           {"start", "{Esc}"},
                           {"format", "{Esc}"}});
        dialog(a);
        EXPECT_EQ(seen("Waiters"), c.waiters);
        EXPECT_EQ(seen("SeriesWise"), c.waiters);
        EXPECT_TRUE(seen("More......"));
        EXPECT_TRUE(seen("Rate base"));
        EXPECT_TRUE(seen("Other group"));
        EXPECT_EQ(seen("Account Heads"), std::string(c.mvl0) == "A");
        unchanged();
    }
}

// The default format: the fixed summaries; a period across 01/07/2017 is refused, Esc leaves.
TEST_F(SummaryDialog, TheDefaultFormatRefusesAPeriodAcrossGst) {
    rs::DATE1.set(Value::date(xb::dateFromDtos("20170401")));
    rs::DATE2.set(Value::date(xb::dateFromDtos("20180331")));
    const std::vector<kxtest::Answer> a = {{"format: default", "{Enter}"},
                                           {"SELECT CHOICE: SALES", "{Enter}"},
                                           {"basis: GST head", "{Down}{Enter}"},
                                           {"start", "{Ctrl-Y}01062017"},
                                           {"end", "{Ctrl-Y}31072017"},
                                           {"message", "{Enter}"},
                                           {"start", "{Esc}"},
                                           {"basis", "{Esc}"},
                                           {"choice", "{Esc}"}};
    dialog(a);
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Summary must be prepared for VAT and GST separately"));
    EXPECT_TRUE(seen("A=GOODS HEAD WISE"));
    unchanged();
}

// Stored answers: the dealer head and the monthly line stored, then proposed on the next run.
TEST_F(SummaryDialog, StoredAnswersProposedNextTime) {
    ASSERT_TRUE(dialog(toDisk("{Down}{Down}{Enter}", "{Down}{Enter}", "{Down}{Enter}"))) << h.stoppedAt();
    fs::remove(written("summay.txt"));
    // The next run: Enter keeps the stored head and line.
    ASSERT_TRUE(dialog(toDisk("{Enter}", "{Enter}", "{Enter}", "{Enter}"))) << h.stoppedAt();
    std::ifstream in(written("summay.txt"), std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(file.find("Dealer summary"), std::string::npos);
    EXPECT_NE(file.find("KAVERI DISTRIBUTORS"), std::string::npos);
}

}  // namespace
