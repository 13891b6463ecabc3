// The GSTR-1 section files, the bill-wise list and the JSON document, from work rows.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "r1_fixture.h"
#include "returns/gstr1files.h"

namespace {

using kx::Gstr1Rows;
using kx::R1Bill;
using kx::R1Cell;
using kx::R1Line;

using r1test::firm;
using r1test::shippedLayout;

// Every line gets the HSN code "84713010"; cgst and sgst default to zero, so a call that passes
// only igst states IGST alone.
R1Line line(double taxable, double rate, double igst, double cgst = 0, double sgst = 0) {
    return r1test::line(taxable, rate, igst, cgst, sgst, "84713010", 2);
}

// Wraps the fixture's bill with key "0000001" and serial 1, then sets number "A-1" and series "A";
// a test that adds more than one bill overrides key, number and serial to keep the bills apart.
R1Bill bill(const char* section, std::vector<R1Line> lines, const char* gstin = "27AABCS1429B1ZU") {
    R1Bill b = r1test::bill("0000001", 1, section, gstin, std::move(lines));
    b.number = "A-1";
    b.series = "A";
    return b;
}

// Splits only at "\r\n", so a lone "\n" stays inside a piece. The text after the last separator is
// always pushed: a text with no separator gives one piece, and one ending in "\r\n" gives an empty
// last piece, which the line counts below would catch.
std::vector<std::string> splitCrLf(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t p; (p = s.find("\r\n", at)) != std::string::npos; at = p + 2) out.push_back(s.substr(at, p - at));
    out.push_back(s.substr(at));
    return out;
}

TEST(Gstr1Files, LinesJoinedByCrLfWithNoneBeforeOrAfter) {
    EXPECT_EQ(kx::joinLines({"a", "b", "c"}), "a\r\nb\r\nc");
    Gstr1Rows rows(firm());
    rows.add(bill("B2B", {line(1000, 18, 0, 90, 90)}));
    rows.finish();
    const std::string t = kx::sectionText(rows, shippedLayout(), "B2B", false);
    // The first and last characters are checked so that no separator comes before the first line
    // or after the last.
    EXPECT_NE(t.substr(0, 1), "\r");
    EXPECT_NE(t.substr(t.size() - 1), "\n");
    // The first "\n" sits right after the first "\r\n", so no bare line feed comes before the
    // first separator.
    EXPECT_EQ(t.find('\n'), t.find("\r\n") + 1);
}

TEST(Gstr1Files, CsvKeepsOnlyTheColumnTitlesAndExcelAllFourLines) {
    Gstr1Rows rows(firm());
    rows.add(bill("B2B", {line(1000, 18, 0, 90, 90), line(500, 5, 0, 12.5, 12.5)}));
    rows.finish();
    const auto layout = shippedLayout();
    const auto csv = splitCrLf(kx::sectionText(rows, layout, "B2B", false));
    // The CSV holds the column titles and one line per rate: the 18% and 5% lines of the one bill
    // give two detail lines.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0],
              "\"GSTIN/UIN of Recipient\",\"Receiver Name\",\"Invoice Number\",\"Invoice date\",\"Invoice Value\","
              "\"Place Of Supply\",\"Reverse Charge\",\"Applicable % of Tax Rate\",\"Invoice Type\","
              "\"E-Commerce GSTIN\",\"Rate\",\"Taxable Value\",\"Cess Amount\"");
    // The first detail line is the 5% one. Its invoice value 1705.00 is the whole bill's
    // (1000+90+90 plus 500+12.5+12.5), while its taxable value is that rate's own 500.
    EXPECT_EQ(csv[1],
              "27AABCS1429B1ZU,SHREE GANESH STORES PUNE,A-1,05-Apr-2024,1705.00,27-MAHARASHTRA,N,,Regular B2B,,"
              "5.00,500.00,0.00");
    const auto xl = splitCrLf(kx::sectionText(rows, layout, "B2B", true));
    // The workbook puts four heading lines before the two detail lines: a summary heading, the
    // summary titles, the summary values, then the same column titles as the CSV.
    ASSERT_EQ(xl.size(), 6u);
    EXPECT_EQ(xl[0].substr(0, 17), "\"Summary For B2B\"");
    // The summary values count one recipient and one invoice, give the bill's value once
    // (1705.00), and sum the taxable values of both rates, 1000+500.
    EXPECT_EQ(xl[2], "1,,1,,1705.00,,,,,,,1500.00,0.00");
    EXPECT_EQ(xl[3], csv[0]);
}

TEST(Gstr1Files, DatesInTheFilesHaveTwoDigitDays) {
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"5-Apr-2026", "05-Apr-2026"}, {"25-Dec-2025", "25-Dec-2025"},
        {"5-Abc-2026", "5-Abc-2026"},  {"K/5", "K/5"},
        {"20260405", "20260405"},      {"", ""},
    };
    // A one-digit day gains a leading zero only when the text is a day, a known month and a year.
    // Any other text, the empty one included, is written as stored.
    for (const auto& c : cases) EXPECT_EQ(kx::r1FileDate(c.stored), c.written) << c.stored;
}

// A receiver and a description holding a comma or a quote stay one cell; a credit note's amounts
// are written without sign, the kind in Note Type.
TEST(Gstr1Files, CellsWithCommasAndQuotesAndNotesWithoutSign) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("B2B", {line(1000, 18, 0, 90, 90)});
    b.name = "SHAH, SONS & CO";
    rows.add(b);
    // The note's line has negative amounts; the CDNR line expected below shows them without sign.
    R1Line back = line(-100, 18, 0, -9, -9);
    back.hsnText = "INPUT UNITS (KEYBOARDS, MICE) 12\"";
    R1Bill note = bill("CDNR", {back});
    note.key = "0000002";
    note.number = "C-1";
    note.docType = "1";
    rows.add(note);
    rows.finish();
    const auto layout = shippedLayout();
    // The receiver cell joins the bill's name with " PUNE". Because that cell holds a comma, the
    // whole cell is quoted, while the GSTIN and the number stay bare.
    EXPECT_EQ(splitCrLf(kx::sectionText(rows, layout, "B2B", false))[1].substr(0, 54),
              "27AABCS1429B1ZU,\"SHAH, SONS & CO PUNE\",A-1,05-Apr-2024");
    const auto cdnr = splitCrLf(kx::sectionText(rows, layout, "CDNR", false));
    ASSERT_EQ(cdnr.size(), 2u);
    // From -100 taxable and -9 each of CGST and SGST, the note value is 118.00 and the taxable
    // value 100.00, both unsigned, with note type C.
    EXPECT_EQ(cdnr[1],
              "27AABCS1429B1ZU,SHREE GANESH STORES PUNE,C-1,05-Apr-2024,C,27-MAHARASHTRA,N,Regular B2B,"
              "118.00,,18.00,100.00,0.00");
    const auto hsn = splitCrLf(kx::sectionText(rows, layout, "HSN", false));
    // The description holds commas and a quote, so it is quoted and its own quote doubled, as CSV
    // requires.
    EXPECT_NE(hsn[1].find(",\"INPUT UNITS (KEYBOARDS, MICE) 12\"\"\","), std::string::npos) << hsn[1];
}

// The workbook's summary values of a note section are what the offline tool totals over the
// notes listed below them: recipients and notes counted once each, the note values (once per
// note) and taxable values without sign; not the signed sums of the work rows, nor a party
// left out because it was met first in B2B.
TEST(Gstr1Files, NoteSummaryLinesTotalTheListedNotes) {
    Gstr1Rows rows(firm());
    rows.add(bill("B2B", {line(1000, 18, 0, 90, 90)}));
    R1Bill credit = bill("CDNR", {line(-100, 18, 0, -9, -9), line(-200, 5, 0, -5, -5)});
    credit.key = "0000002";
    credit.number = "C-1";
    credit.docType = "1";
    rows.add(credit);
    R1Bill debit = bill("CDNR", {line(50, 18, 0, 4.5, 4.5)});
    debit.key = "0000003";
    debit.number = "D-1";
    debit.docType = "4";
    rows.add(debit);
    rows.finish();
    const auto xl = splitCrLf(kx::sectionText(rows, shippedLayout(), "CDNR", true));
    // Seven lines: four headings, then one line per note and rate (C-1 at 18% and at 5%, D-1 at
    // 18%). The values give 350.00 as 100+200+50 without sign, and one recipient even though the
    // party came first in B2B; the work rows' own summary counts that party as none.
    ASSERT_EQ(xl.size(), 7u);
    // Each title sits in the column it totals: recipients in the first cell, notes in the third,
    // note value in the ninth, taxable value in the twelfth.
    EXPECT_EQ(xl[1],
              "\"No. of Recipients\",,\"No. of Notes/Vouchers\",,,,,,\"Total Note Value\",,,"
              "\"Total Taxable Value\",\"Total Cess\"");
    // C-1 (328.00 over two rates) and D-1 (59.00).
    EXPECT_EQ(xl[2], "1,,2,,,,,,387.00,,,350.00,0.00");
    // The CSV carries no summary lines.
    EXPECT_EQ(splitCrLf(kx::sectionText(rows, shippedLayout(), "CDNR", false)).size(), 4u);
}

// Each summary title of a note section stands over the column it totals or counts.
TEST(Gstr1Files, NoteSummaryTitlesStandOverTheirColumns) {
    // With no bills added, every section below writes only its headings.
    Gstr1Rows rows(firm());
    rows.finish();
    // Splits a line into cells at commas outside quotes and drops every quote character. A doubled
    // quote toggles the flag twice and vanishes, which is enough for comparing words of titles.
    const auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        std::string cell;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) {
                out.push_back(cell);
                cell.clear();
            } else if (c != '"') {
                cell += c;
            }
        }
        out.push_back(cell);
        return out;
    };
    // Each pair is a word to find in a summary title and a word that the column title under it
    // must hold. "Number" serves both the note count and the invoice count.
    const struct {
        const char* title;   // a word of the summary title
        const char* column;  // a word of the column title under it
    } over[] = {
        {"Value", "Value"}, {"Recipients", "GSTIN"}, {"Notes", "Number"}, {"Invoices", "Number"}, {"Cess", "Cess"}};
    for (const char* section : {"CDNR", "CDNRA", "CDNUR", "CDURA"}) {
        SCOPED_TRACE(section);
        const auto xl = splitCrLf(kx::sectionText(rows, shippedLayout(), section, true));
        // An empty workbook section is just its four heading lines, with the summary titles at
        // index 1 and the column titles at index 3.
        ASSERT_EQ(xl.size(), 4u);
        const auto titles = cells(xl[1]), columns = cells(xl[3]);
        // Equal cell counts line each summary title up, by index, with the column title under it.
        ASSERT_EQ(titles.size(), columns.size());
        int seen = 0;
        for (size_t i = 0; i < titles.size(); ++i)
            for (const auto& o : over)
                if (titles[i].find(o.title) != std::string::npos) {
                    ++seen;
                    EXPECT_NE(columns[i].find(o.column), std::string::npos) << titles[i] << " over " << columns[i];
                }
        // At least three titles must match in each section, so a section whose titles lost their
        // words cannot pass by matching nothing.
        EXPECT_GE(seen, 3);
    }
}

TEST(Gstr1Files, SectionWithoutRowsKeepsItsHeadings) {
    Gstr1Rows rows(firm());
    rows.finish();
    const auto layout = shippedLayout();
    // Every section, even with no rows, writes exactly one line: its quoted column titles.
    for (const std::string& s : kx::gstr1Sections()) {
        SCOPED_TRACE(s);
        const std::string t = kx::sectionText(rows, layout, s, false);
        EXPECT_EQ(splitCrLf(t).size(), 1u);
        EXPECT_EQ(t.substr(0, 1), "\"");
    }
    // The workbook form of an empty HSN section keeps all four heading lines.
    EXPECT_EQ(splitCrLf(kx::sectionText(rows, layout, "HSN", true)).size(), 4u);
}

TEST(Gstr1Files, BillWiseListLayout) {
    Gstr1Rows rows(firm());
    // Two 18% lines on a bill with no GSTIN, filed as B2CS.
    R1Bill b = bill("B2CS", {line(1000, 18, 0, 90, 90), line(500, 18, 0, 45, 45)}, "");
    rows.add(b);
    rows.finish();
    // The bill-wise list takes no layout. Blank lines separate its header, each section's lines
    // and their totals.
    const auto l = splitCrLf(kx::billListText(rows));
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "Section,Date,billno,taxrate/hsn,Taxable,IGST,CGST,SGST,CESS,PartyName,BillQty");
    EXPECT_EQ(l[2], "");
    // The two 18% lines merge into one list line: 1500 taxable and 135.00 each of CGST and SGST
    // (90+45). Amount cells are right-aligned to a fixed width; the Total line carries the same
    // sums unpadded.
    EXPECT_EQ(l[3],
              "B2CS,05-Apr-2024,A-1,18.00,      1500.00,         0.00,       135.00,       135.00,         0.00,"
              "SHREE GANESH STORES PUNE,        4.00");
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], ",,,Total:,1500.00,0.00,135.00,135.00,0.00");
    EXPECT_EQ(l[6], "");
    // After the section's lines, the same bill comes again under HSN, with the HSN code in the
    // taxrate/hsn cell.
    EXPECT_EQ(l[7].substr(0, 27), "HSN,05-Apr-2024,A-1,8471301");
}

TEST(Gstr1Files, JsonWholeAmountsAreIntegersAndTextIsEscaped) {
    Gstr1Rows rows(firm());
    // 1800 taxable at 18% with 324 IGST and no CGST or SGST.
    R1Line l = line(1800, 18, 324);
    // A description with a quote and a backslash; both must be escaped for the document to parse.
    l.hsnText = "BOX \"A\" C:\\X";
    rows.add(bill("B2B", {l}, "29AAFCK5017M1Z7"));
    rows.finish();
    std::string refused;
    // The refused text stays empty when nothing is refused; "042024" is written as the fp member.
    const std::string text = kx::gstr1Json(rows, r1test::shippedTemplate(), "042024", refused);
    EXPECT_EQ(refused, "");
    // A whole amount is written as an integer, with no decimal part.
    EXPECT_NE(text.find("\"txval\":1800,"), std::string::npos) << text;
    const auto j = nlohmann::json::parse(text);  // throws on a broken document
    EXPECT_EQ(j["hsn"]["data"][0]["desc"], "BOX \"A\" C:\\X");
    // A zero tax is left out: the item has iamt but no camt member.
    EXPECT_EQ(j["b2b"][0]["inv"][0]["itms"][0]["itm_det"]["iamt"], 324);
    EXPECT_FALSE(j["b2b"][0]["inv"][0]["itms"][0]["itm_det"].contains("camt"));
}

TEST(Gstr1Files, JsonCarriesAmendedNotesAndNotesToUnregisteredParties) {
    Gstr1Rows rows(firm());
    R1Bill amended = bill("CDNRA", {line(-100, 18, 0, -9, -9)});
    amended.docType = "3";
    amended.refType = "1";
    amended.refNumber = "C5";
    // The reference date "20240403" is written as "03-04-2024" in ont_dt.
    amended.refDate = "20240403";
    rows.add(amended);
    // A note of -1000 with -180 IGST to a party without a GSTIN goes to cdnur as type B2CL, with
    // val 1180 unsigned.
    R1Bill note = bill("CDNUR", {line(-1000, 18, -180)}, "");
    note.key = "0000002";
    note.number = "A-2";
    note.docType = "1";
    note.partyType = "5";
    note.pos = "24";
    rows.add(note);
    rows.finish();
    std::string refused;
    const std::string text = kx::gstr1Json(rows, r1test::shippedTemplate(), "042024", refused);
    EXPECT_EQ(refused, "");
    const auto j = nlohmann::json::parse(text);
    // Values in both members are unsigned: 100+9+9 gives val 118.
    const auto expected = nlohmann::json::parse(R"({
        "cdnra": [{"ctin": "27AABCS1429B1ZU", "nt": [{"ntty": "C", "ont_num": "C5", "ont_dt": "03-04-2024",
            "nt_num": "A-1", "nt_dt": "05-04-2024", "val": 118, "pos": "27", "rchrg": "N", "inv_typ": "R",
            "itms": [{"num": 1801, "itm_det": {"rt": 18, "txval": 100, "camt": 9, "samt": 9}}]}]}],
        "cdnur": [{"typ": "B2CL", "ntty": "C", "nt_num": "A-2", "nt_dt": "05-04-2024", "val": 1180, "pos": "24",
            "itms": [{"num": 1, "itm_det": {"rt": 18, "txval": 1000, "iamt": 180}}]}]})");
    EXPECT_EQ(j["cdnra"], expected["cdnra"]);
    EXPECT_EQ(j["cdnur"], expected["cdnur"]);
}

// Every section of amendments and advances has its member, the original document named as the
// portal names it: its number and date, or its month.
TEST(Gstr1Files, JsonCarriesAmendmentAndAdvanceSections) {
    struct Case {
        const char* section;
        const char* member;
        const char* original;  // the JSON pointer of the original number or month
        const char* value;
    };
    // Each case names a section, its JSON member, a pointer into that member and the value
    // expected there. With refDate "20240310", a date comes out as "10-03-2024" and a month as
    // "032024".
    const Case cases[] = {
        {"B2BA", "b2ba", "/b2ba/0/inv/0/oinum", "A-9"},    {"B2BA", "b2ba", "/b2ba/0/inv/0/oidt", "10-03-2024"},
        {"B2CLA", "b2cla", "/b2cla/0/inv/0/oinum", "A-9"}, {"B2CSA", "b2csa", "/b2csa/0/omon", "032024"},
        {"CDURA", "cdnura", "/cdnura/0/ont_num", "A-9"},   {"EXPA", "expa", "/expa/0/inv/0/oidt", "10-03-2024"},
        {"ATADJ", "txpd", "/txpd/0/itms/0/ad_amt", "100"}, {"AADJA", "txpda", "/txpda/0/omon", "032024"},
    };
    // Each case runs on fresh rows, so one section's bill cannot feed another section's member.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        Gstr1Rows rows(firm());
        R1Line l = line(100, 18, 18);
        l.advance = true;
        // Only B2BA gets a GSTIN and party type "0"; every other case goes to a party of type "5"
        // with no GSTIN.
        const bool registered = std::string(c.section) == "B2BA";
        R1Bill b = bill(c.section, {l}, registered ? "29AAFCK5017M1Z7" : "");
        b.partyType = registered ? "0" : "5";
        // ATADJ takes document type "0" and the rest "3"; only CDURA gets refType "1".
        b.docType = std::string(c.section) == "ATADJ" ? "0" : "3";
        b.refType = std::string(c.section) == "CDURA" ? "1" : "0";
        b.refNumber = "A-9";
        b.refDate = "20240310";
        rows.add(b);
        rows.finish();
        std::string refused;
        const std::string text = kx::gstr1Json(rows, r1test::shippedTemplate(), "042024", refused);
        EXPECT_EQ(refused, "");
        const auto j = nlohmann::json::parse(text);
        ASSERT_TRUE(j.contains(c.member)) << text;
        const auto& v = j.at(nlohmann::json::json_pointer(c.original));
        // Strings are compared as they are and numbers through dump, so an ad_amt of 100 compares
        // as "100".
        EXPECT_EQ(v.is_string() ? v.get<std::string>() : v.dump(), c.value) << text;
    }
}

// Members the portal takes only when filled are left out when empty; exempt supplies of party
// types of one kind are summed; document natures come in the portal's order.
TEST(Gstr1Files, JsonOptionalMembersExemptKindsAndDocumentNatures) {
    Gstr1Rows rows(firm());
    R1Bill viaOperator = bill("B2B", {line(100, 18, 0, 9, 9)});
    // Only this bill names an operator GSTIN, so only its invoice carries etin.
    viaOperator.ecomGstin = "27ECOMM1234E1Z5";
    rows.add(viaOperator);
    R1Bill direct = bill("B2B", {line(200, 18, 0, 18, 18)});
    direct.key = "0000002";
    direct.number = "A-2";
    direct.serial = 2;
    rows.add(direct);
    // A zero-rate export of 300 with a shipping bill number but no port code or shipping date, so
    // sbpcode and sbdt are left out.
    R1Bill exported = bill("EXP", {line(300, 0, 0)}, "");
    exported.key = "0000003";
    exported.number = "A-3";
    exported.serial = 3;
    exported.partyType = "6";
    exported.supplyType = "2";
    exported.exportType = "1";
    exported.shipNo = "SB1";
    rows.add(exported);
    // A note with the same supply and export types; its cdnur entry is typed EXPWOP and carries no
    // pos.
    R1Bill note = bill("CDNUR", {line(-300, 0, 0)}, "");
    note.key = "0000004";
    note.number = "C-1";
    note.series = "C";
    note.docType = "1";
    note.partyType = "6";
    note.supplyType = "2";
    note.exportType = "1";
    rows.add(note);
    R1Bill debit = bill("", {line(50, 18, 0, 4.5, 4.5)});
    debit.key = "0000005";
    debit.number = "D-1";
    debit.series = "D";
    debit.docType = "4";
    rows.add(debit);
    // Two bills of 100 each, with tax group "7", to party types "1" and "4". The nil member sums
    // them into one INTRB2B entry of 200.
    for (const char* type : {"1", "4"}) {
        R1Line nil = line(100, 0, 0);
        nil.taxGroup = "7";
        R1Bill b = bill("", {nil}, "29AAFCK5017M1Z7");
        // The keys become "0000011" and "0000014", and each serial comes from the type.
        b.key = std::string("000001") + type;
        b.number = std::string("E-") + type;
        b.series = "E";
        b.serial = std::atol(type);
        b.partyType = type;
        // A header total of 0 would mark the bill cancelled, as the rows tests show; 100 matches
        // its one line.
        b.headerTotal = 100;
        rows.add(b);
    }
    rows.finish();
    std::string refused;
    const auto j = nlohmann::json::parse(kx::gstr1Json(rows, r1test::shippedTemplate(), "042024", refused));
    ASSERT_EQ(refused, "");
    const auto& inv = j["b2b"][0]["inv"];
    ASSERT_EQ(inv.size(), 2u);
    EXPECT_EQ(inv[0]["etin"], "27ECOMM1234E1Z5");
    EXPECT_FALSE(inv[1].contains("etin"));
    const auto& exp = j["exp"][0]["inv"][0];
    EXPECT_EQ(exp["sbnum"], "SB1");
    EXPECT_FALSE(exp.contains("sbpcode"));
    EXPECT_FALSE(exp.contains("sbdt"));
    EXPECT_EQ(j["cdnur"][0]["typ"], "EXPWOP");
    EXPECT_FALSE(j["cdnur"][0].contains("pos"));
    EXPECT_EQ(j["nil"], nlohmann::json::parse(
                            R"({"inv": [{"sply_ty": "INTRB2B", "nil_amt": 200, "expt_amt": 0, "ngsup_amt": 0}]})"));
    std::vector<int> natures;
    for (const auto& d : j["doc_issue"]["doc_det"]) natures.push_back(d["doc_num"].get<int>());
    // The document natures come in the order 1, 4, 5.
    EXPECT_EQ(natures, (std::vector<int>{1, 4, 5}));
}

TEST(Gstr1Files, EmptyPeriodGivesTheHeaderAlone) {
    Gstr1Rows rows(firm());
    rows.finish();
    std::string refused;
    const auto j = nlohmann::json::parse(kx::gstr1Json(rows, r1test::shippedTemplate(), "042024", refused));
    // With no bills, only the header members remain: the firm's GSTIN, the period, the version and
    // the hash.
    EXPECT_EQ(j,
              nlohmann::json::parse(R"({"gstin":"27AAAPD1234D1ZK","fp":"042024","version":"GST3.1.4","hash":"hash"})"));
}

}  // namespace
