// The summary's fixed layouts on the demo firm: the tax statement's totals, the date-wise and
// salesman-wise summaries, the fixed summaries menu and the product summary of chosen bills.
#include "reports/register_vars.h"
#include "summary_fixture.h"

namespace {

// The fixtures under names of their own: a suite keeps one fixture class.
class SummaryFixed : public Summary {};
class SummaryFixedDialog : public SummaryDialog {};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// By GST head a line shows its amount under each of its heads, yet the statement's "Total" counts
// it once: the month's sales 6349.50, its GST 926.91; each head's own total keeps its rows.
TEST_F(SummaryFixed, TaxStatementTotalsCountEachLineOnce) {
    kx::reg::RegisterTables sales(false);
    kx::reg::RegisterTables vouchers(std::vector<std::string>{"trans"});
    struct Case {
        int line;
        bool lineFirst;
        const char* file;
    };
    const Case cases[] = {{0, false, "C:\\TAXGST.TXT"}, {1, true, "C:\\TAXGSTM.TXT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        kx::tax::Options o;
        o.from = day(5, 1);
        o.to = day(5, 31);
        o.gstHeads = true;
        o.line = c.line;
        o.lineFirst = c.lineFirst;
        const std::vector<kx::tax::Row> rows = kx::tax::gather(o);
        rs::PCONTROL.set(Value::str("1"));
        kx::tax::print(o, rows, c.file);
        const std::string name = xb::lower(std::string(c.file).substr(3));
        const std::string file = readFile(root / name);
        EXPECT_EQ(file.find("9449.50"), std::string::npos);
        // The last "Total" line is the report's.
        size_t last = file.rfind("Total");
        ASSERT_NE(last, std::string::npos);
        const std::string total = file.substr(last, 400);
        EXPECT_NE(total.find("6349.50"), std::string::npos) << total;
        EXPECT_NE(total.find("926.91"), std::string::npos) << total;
    }
}

// The sales bills of the period: their totals on credit and in cash.
std::pair<double, double> billTotals(const std::string& from, const std::string& to) {
    double credit = 0, cash = 0;
    EXPECT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string d = xb::fieldGet("BDE").s();
        if (d < from || d > to || xb::fieldGet("BBN").s()[0] == '*') continue;
        (xb::fieldGet("BCE").s() == "1" ? cash : credit) += xb::fieldGet("BTOT").n();
    }
    return {credit, cash};
}

std::vector<std::string> texts(const std::vector<kx::sheet::Line>& lines) {
    std::vector<std::string> t;
    for (const auto& l : lines) t.push_back(l.part);
    return t;
}

// DATEWISE SALES: the goods heads' sales and tax heads' tax of each day with a sale before the
// day's line, the totals line last; with date consolidation only the date lines; a month without
// sales gives only the totals line.
TEST_F(SummaryFixed, DatewiseSales) {
    kx::reg::RegisterTables sales(false);
    kx::reg::RegisterTables totals(std::vector<std::string>{"cash1"});
    const std::string y = std::to_string(year);
    {
        const auto lines = kx::sheet::datewise(day(5, 1), day(5, 31), false, false);
        std::vector<std::string> dates;
        bool salesBefore = false;
        int taxLines = 0;
        for (const auto& l : lines) {
            if (l.part.rfind("  SALES: ", 0) == 0) salesBefore = true;
            if (l.part.rfind("  TAX  : ", 0) == 0) ++taxLines;
            if (l.part.rfind("Date: ", 0) == 0) {
                EXPECT_TRUE(salesBefore) << l.part;
                dates.push_back(l.part);
                salesBefore = false;
            }
        }
        EXPECT_GT(taxLines, 0);
        const std::vector<std::string> want = {"Date: 03/05/" + y, "Date: 08/05/" + y, "Date: 15/05/" + y};
        EXPECT_EQ(dates, want);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().part, "TOTALS:-" + kx::reg::slashed(day(5, 1)) + " to " + kx::reg::slashed(day(5, 31)));
        const auto [credit, cash] = billTotals(day(5, 1), day(5, 31));
        EXPECT_NEAR(lines.back().crat, credit, 0.005);
        EXPECT_NEAR(lines.back().drat, cash, 0.005);
        const std::vector<std::string> all = texts(lines);
        EXPECT_NE(std::find(all.begin(), all.end(), "  SALES: SALES LOCAL 18%==2500.00"), all.end());
    }
    {
        const auto lines = kx::sheet::datewise(day(5, 1), day(5, 31), true, false);
        const std::vector<std::string> want = {
            "Date: 03/05/" + y, "Date: 08/05/" + y, "Date: 15/05/" + y,
            "TOTALS:-" + kx::reg::slashed(day(5, 1)) + " to " + kx::reg::slashed(day(5, 31))};
        EXPECT_EQ(texts(lines), want);
    }
    {
        const auto lines = kx::sheet::datewise(day(6, 1), day(6, 30), false, false);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].part.rfind("TOTALS:-", 0), 0u);
        EXPECT_EQ(lines[0].crat + lines[0].drat, 0);
    }
}

// SALESMAN-WISE: the salesman's sales by class with their shares, "------do-------" after his
// first line, his total and its share; printed through the fixed layout to a file.
TEST_F(SummaryFixed, SalesmanWiseSales) {
    kx::reg::RegisterTables sales(false);
    mayByTheWaiter();
    // The pad in a class of its own.
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("product")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(xb::fieldGet("IIN").s()) == "WRITING PAD A4") {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("IVC", Value::str("Z"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    const auto lines = kx::sheet::salesmen(day(5, 1), day(5, 31), false);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].part.rfind("RAMESH          : ", 0), 0u) << lines[0].part;
    EXPECT_NE(lines[0].part.find(" :SR:100.00 %"), std::string::npos) << lines[0].part;
    EXPECT_EQ(lines[1].part.rfind("------do------- : ", 0), 0u) << lines[1].part;
    const auto& total = lines[lines.size() - 2];
    EXPECT_EQ(total.part, "TOTAL SALE OF:RAMESH");
    EXPECT_EQ(xb::strNum(total.crat, 12, 2), "     6349.50");
    EXPECT_EQ(xb::strNum(total.drat, 12, 2), "      100.00");
    bool pad = false;
    for (const auto& l : lines)
        if (l.part.find(" : Z") != std::string::npos) {
            pad = true;
            EXPECT_NE(l.part.find("    600.00 :SR:100.00 %"), std::string::npos) << l.part;
        }
    EXPECT_TRUE(pad);
    EXPECT_EQ(lines.back().part.rfind("TOTALS:-", 0), 0u);

    ASSERT_TRUE(kx::sheet::write(lines));
    put("MDATE1", Value::str(day(5, 1)));
    put("MDATE2", Value::str(day(5, 31)));
    rs::PCONTROL.set(Value::str("1"));
    rs::MFNAME.set(Value::str("C:\\SALESMAN.TXT"));
    kx::PRPRG2(1, 3, false);
    const std::string file = readFile(root / "salesman.txt");
    for (const char* text : {"Salesman Summary: w.e.f. ", "Total Sales", "% Ratio", "------do-------",
                             "TOTAL SALE OF:RAMESH", "6349.50", "TOTALS:-"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    kx::sheet::closeTables();
    EXPECT_EQ(xb::areaOf("vcash"), 0);
}

// The default format's date-wise sales to a disk file, date consolidated: the dialog's way.
TEST_F(SummaryFixedDialog, DatewiseSalesToADiskFile) {
    const std::vector<kxtest::Answer> a = {
        {"format: default", "{Enter}"},     {"SELECT CHOICE: DATEWISE SALES", "{Down}{Down}{Enter}"},
        {"start", "{Ctrl-Y}" + date(5, 1)}, {"end", "{Ctrl-Y}" + date(5, 31)},
        {"output: FILE", "{Down}{Enter}"},  {"sales: all", "{Enter}"},
        {"date consolidation", "Y"},        {"name", "{Ctrl-Y}DATEWS{Enter}"},
        {"type: text", "{Down}{Enter}"}};
    ASSERT_TRUE(dialog(a)) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::string file = readFile(written("datews.txt"));
    for (const char* text : {"Datewise Summary: w.e.f. ", "Credit Sale", "Cash Sale", "Date: 03/05/", "TOTALS:-"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    EXPECT_EQ(file.find("  SALES: "), std::string::npos);
    EXPECT_FALSE(seen("Incomplete Module"));
    EXPECT_EQ(rs::SAL_F.text(), " bti $ 'A' ");
    EXPECT_EQ(rs::F_GSTSYS.text(), "0");
    EXPECT_EQ(xb::areaOf("vcash"), 0);
}

// The fixed summaries menu's sheets of May's sales: by goods head, by item with its goods head,
// within and outside the state, the picked products only.
TEST_F(SummaryFixed, ProductSheetsOfTheFixedMenu) {
    kx::reg::RegisterTables sales(false);
    const std::string from = day(5, 1), to = day(5, 31);
    auto figures = [](const std::vector<kx::sheet::Line>& lines, const std::string& part) {
        for (const auto& l : lines)
            if (l.part == part)
                return xb::alltrim(xb::strNum(l.crat, 12, 3)) + "/" + xb::alltrim(xb::strNum(l.drat, 12, 2));
        return std::string("none");
    };
    {
        const auto lines = kx::sheet::products(false, 1, from, to, false);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0].part, "SALES EXEMPT");
        EXPECT_EQ(figures(lines, "SALES INTER-STATE 18%"), "5.000/2249.50");
        EXPECT_EQ(figures(lines, "               TOTALS:-"), "21.000/6349.50");
    }
    {
        const auto lines = kx::sheet::products(false, 0, from, to, false);
        EXPECT_EQ(figures(lines, "WIRELESS KEYBOARD(SALES LOCAL 18%)"), "2.000/2500.00");
        EXPECT_EQ(figures(lines, "WRITING PAD A4(SALES LOCAL 12%)"), "10.000/600.00");
    }
    {
        const auto lines = kx::sheet::products(false, 6, from, to, false);
        double within = 0, outside = 0;
        bool total = false;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].part == " Total Sale") {
                total = true;
                within = lines[i + 1].drat;
                outside = lines[i + 2].drat;
                EXPECT_EQ(lines[i + 1].part, "  Within State");
                EXPECT_EQ(lines[i + 2].part, "      Outside");
            }
        EXPECT_TRUE(total);
        EXPECT_NEAR(within + outside, 6349.50, 0.005);
    }
    {
        std::string mouse;
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("product")));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::alltrim(xb::fieldGet("IIN").s()) == "OPTICAL MOUSE") mouse = xb::alltrim(xb::fieldGet("IIC").s());
        ASSERT_FALSE(mouse.empty());
        ASSERT_TRUE(kx::openArrfile());
        kx::ADDARR("05", mouse);
        const auto lines = kx::sheet::products(false, 5, from, to, false);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].part.rfind("OPTICAL MOUSE(", 0), 0u);
        EXPECT_EQ(figures(lines, "               TOTALS:-"), "5.000/2249.50");
    }
}

// The product summary of two chosen bills: their items into tchallan, the bills counted, and the
// sheet printed.
TEST_F(SummaryFixed, ProductSummaryOfChosenBills) {
    kx::reg::RegisterTables sales(false);
    ASSERT_TRUE(kx::openArrfile());
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    double total = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BDE").s() == day(5, 3) || xb::fieldGet("BDE").s() == day(5, 8)) {
            kx::ADDARR("31", xb::fieldGet("BBN").s());
            total += xb::fieldGet("BTOT").n();
        }
    const kx::sheet::ChosenBills c = kx::sheet::chosenBills(day(5, 1), day(5, 31));
    EXPECT_EQ(c.bills, 2);
    EXPECT_NEAR(c.cash + c.credit, total, 0.005);
    std::map<std::string, double> qty;
    for (const auto& i : c.items) qty[i.name] = i.qty;
    const std::map<std::string, double> want = {{"WIRELESS KEYBOARD", 2}, {"WRITING PAD A4", 10}, {"OPTICAL MOUSE", 5}};
    EXPECT_EQ(qty, want);
    put("MDATE1", Value::str(day(5, 1)));
    put("MDATE2", Value::str(day(5, 31)));
    put("MOUTPUT", Value::str("0"));
    rs::PCONTROL.set(Value::str("1"));
    kx::RPR2();
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("tchallan")));
    EXPECT_EQ(xb::lastRec(), 3u);
    const std::string file = readFile(root / "printer.out");
    for (const char* text : {"PRODUCT SUMMARY->", "S.No", "Total Quantity", "Wt in Qu.", "No.of bills= 2",
                             "CASH SALE:", "CREDIT SALE:", "Total sale in above specified bills Rs."})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    kx::sheet::closeTables();
    EXPECT_EQ(xb::areaOf("tchallan"), 0);
}

// The fixed summaries menu by name: the product summary of chosen bills refuses disk output and
// asks again; Esc leaves all as it was.
TEST_F(SummaryFixedDialog, FixedMenuRefusesDiskOutputOfChosenBills) {
    const std::vector<kxtest::Answer> a = {{"SELECT CHOICE: BILLS", "{Down}{Down}{Enter}"},
                                           {"start", "{Ctrl-Y}" + date(5, 1)},
                                           {"end", "{Ctrl-Y}" + date(5, 31)},
                                           {"output: FILE", "{Down}{Enter}"},
                                           {"message", "{Enter}"},
                                           {"output again", "{Esc}"},
                                           {"start", "{Esc}"},
                                           {"choice", "{Esc}"}};
    h.run(a, [] { kx::RPRG2O(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Option not supported"));
    EXPECT_TRUE(seen("BILLS"));
    unchanged();
    EXPECT_EQ(xb::areaOf("tchallan"), 0);
}

// The fixed summaries menu by name: May's sales by goods head to a disk file.
TEST_F(SummaryFixedDialog, FixedMenuGoodsHeadsToADiskFile) {
    const std::vector<kxtest::Answer> a = {{"SELECT CHOICE: SALES", "{Enter}"}, {"basis: A=GOODS HEAD WISE", "{Enter}"},
                                           {"start", "{Ctrl-Y}" + date(5, 1)},  {"end", "{Ctrl-Y}" + date(5, 31)},
                                           {"output: FILE", "{Down}{Enter}"},   {"sales: all", "{Enter}"},
                                           {"name", "{Ctrl-Y}GOODSHD{Enter}"},  {"type: text", "{Down}{Enter}"}};
    ASSERT_TRUE(h.run(a, [] { kx::RPRG2O(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::string file = readFile(written("goodshd.txt"));
    for (const char* text : {"Sales   : w.e.f. ", "Quantity", "Amount", "SALES EXEMPT", "SALES INTER-STATE 18%",
                             "SALES LOCAL 12%", "SALES LOCAL 18%", "TOTALS:-", "6349.50"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    EXPECT_TRUE(seen("G=GST HEAD WISE"));
    EXPECT_EQ(rs::SAL_F.text(), " bti $ 'A' ");
    EXPECT_EQ(rs::F_GSTSYS.text(), "0");
    EXPECT_EQ(xb::areaOf("vcash"), 0);
}

// The date-wise sales in the viewer: the goods heads' lines, the dates and the totals on screen.
TEST_F(SummaryFixedDialog, DatewiseSalesInTheViewer) {
    const std::vector<kxtest::Answer> a = {{"format: default", "{Enter}"},
                                           {"SELECT CHOICE: DATEWISE SALES", "{Down}{Down}{Enter}"},
                                           {"start", "{Ctrl-Y}" + date(5, 1)},
                                           {"end", "{Ctrl-Y}" + date(5, 31)},
                                           {"output: VIEW", "{Down}{Down}{Enter}"},
                                           {"sales: all", "{Enter}"},
                                           {"heads-wise", "N"},
                                           {"viewer", "{Esc}"}};
    dialog(a);
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    for (const char* text :
         {"Datewise Summary: w.e.f.", "  SALES: SALES LOCAL 18%==2500.00", "Date: 03/05/", "TOTALS:-"})
        EXPECT_TRUE(seen(text)) << text;
    EXPECT_EQ(xb::areaOf("vcash"), 0);
    unchanged();
}

}  // namespace
