// The e-invoice request of bills from their work rows through the shipped "IRN1" template rows:
// the demo bill of the 5th as a hand-written document, and every kind of bill valid against the
// portal's schema 1.1 (tests/unit/print/einvoice_schema.json).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "print/einvoice.h"
#include "print/jsontemplate.h"

namespace {

using Json = kx::JsonWriter::Json;
using Cells = std::map<std::string, std::string>;

// Reads the whole template CSV from the source tree and passes its text to the template parser
// with the selectors "IRN1" and "0". A file that cannot be opened gives empty text.
std::vector<kx::JsonTemplateRow> shippedIrnTemplate() {
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/jsondbf.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return kx::jsonTemplateFromCsv(ss.str(), "IRN1", "0");
}

// Builds one work row in the order kx::eInvoiceFields() gives, pushing exactly one value per
// field. MREPORT and SREPORT are fixed with a trailing blank, SUBPART comes from the caller, and
// every other field takes the cell of the same name, or "" when the map has no such cell.
void addRow(kx::JsonTable& t, const std::string& subpart, const Cells& cells) {
    std::vector<std::string> v;
    for (const std::string& f : kx::eInvoiceFields()) {
        if (f == "MREPORT")
            v.push_back("IRN1 ");
        else if (f == "SREPORT")
            v.push_back("MAIN ");
        else if (f == "SUBPART")
            v.push_back(subpart);
        else {
            auto it = cells.find(f);
            v.push_back(it == cells.end() ? "" : it->second);
        }
    }
    // The row is moved in, and its width always equals the field count of the table built in
    // requests().
    t.add(std::move(v));
}

// The demo firm as the firms' data gives it.
const kx::EInvoiceSeller kSeller = {
    "27AAAPD1234D1ZK", "DEMO TRADERS", "12 MARKET ROAD, MUMBAI", "MUMBAI", "400001", "27", "", "", ""};

// The bill columns of the demo bill of the 5th to SHREE GANESH STORES.
Cells ganeshBill() {
    // Only the bill-level columns are here, with amounts right-aligned behind blanks; the line
    // columns come from laptop() and mouse(). The amounts add up from the two lines: 42000 +
    // 1349.25 = 43349.25 in COL61, 3780 + 121.43 = 3901.43 in COL62 and COL63, and 43349.25 + 2 ×
    // 3901.43 − 0.11 = 51152.00 in COL70, with the −0.11 in COL69.
    return {{"BBN", "A0000001"},
            {"JCOL1", "B2B"},
            {"JCOL2", "N"},
            {"JCOL4", "N"},
            {"JCOL5", "INV"},
            {"COL6", "A-1"},
            {"COL7", "05/04/2026"},
            {"COL8", "27AABCS1429B1ZU"},
            {"COL9", "SHREE GANESH STORES"},
            {"COL10", "SHREE GANESH STORES"},
            {"JCOL16", "27"},
            {"COL12", "14 RANADE ROAD"},
            {"COL13", "DADAR"},
            {"COL14", "MUMBAI"},
            {"COL15", "400028"},
            {"COL17", "02224300000"},
            {"COL61", "     43349.25"},
            {"COL62", "      3901.43"},
            {"COL63", "      3901.43"},
            {"COL64", "         0.00"},
            {"COL65", "         0.00"},
            {"COL66", "         0.00"},
            {"COL67", "         0.00"},
            {"COL69", "        -0.11"},
            {"COL70", "     51152.00"}};
}

// Takes the bill by value, so the caller's cells stay untouched. Each pair overwrites or adds its
// column, and a later pair for the same key wins.
Cells line(Cells bill, const std::vector<std::pair<std::string, std::string>>& cells) {
    for (const auto& [k, v] : cells) bill[k] = v;
    return bill;
}

Cells laptop(const Cells& bill) {
    return line(bill, {{"COL33", "1"},
                       {"COL34", "LAPTOP 14 INCH"},
                       {"JCOL35", "N"},
                       {"JCOL36", "84713010"},
                       {"COL38", "1.000"},
                       {"COL40", "NOS"},
                       {"COL41", "42000.00"},
                       {"COL42", "     42000.00"},
                       {"COL43", "0.00"},
                       {"COL44", "0.00"},
                       {"COL45", "     42000.00"},
                       {"COL46", "18.00"},
                       {"COL47", "      3780.00"},
                       {"COL48", "      3780.00"},
                       {"COL49", "0.00"},
                       {"COL57", "     49560.00"}});
}

Cells mouse(const Cells& bill) {
    return line(bill, {{"COL33", "2"},
                       {"COL34", "OPTICAL MOUSE"},
                       {"JCOL35", "N"},
                       {"JCOL36", "84716060"},
                       {"COL38", "3.000"},
                       {"COL40", "NOS"},
                       {"COL41", "449.75"},
                       {"COL42", "      1349.25"},
                       {"COL43", "0.00"},
                       {"COL44", "0.00"},
                       {"COL45", "      1349.25"},
                       {"COL46", "18.00"},
                       {"COL47", "       121.43"},
                       {"COL48", "       121.43"},
                       {"COL49", "0.00"},
                       {"COL57", "      1592.11"}});
}

// The requests of the given bills' lines, the seller's row first.
Json requests(const std::vector<Cells>& lines) {
    // A fresh table per call, so no seller or line row carries over from an earlier request.
    kx::JsonTable t("gstr1d", kx::eInvoiceFields());
    std::vector<std::string> errors;
    kx::addEInvoiceSeller(t, kSeller, errors);
    // The streamed errors.front() is only evaluated when the expectation fails, that is when the
    // vector is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Every line is a DTL01 row. Lines sharing a BBN come out as one document, as the test of
    // blank members expects.
    for (const Cells& l : lines) addRow(t, "DTL01", l);
    // The result is an array with one request document per bill.
    return kx::eInvoiceJson(t, shippedIrnTemplate());
}

// Whether python3-jsonschema finds the document valid against the schema 1.1.
bool validates(const Json& doc, const std::string& name) {
    // The document goes to a file in the system temporary directory under the caller's name.
    // Repeated calls with one name reuse the same path, since each file is removed before the call
    // returns.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("kx_einv_" + name + ".json");
    // The temporary stream is flushed and closed at the end of this statement, before the
    // validator reads the file.
    std::ofstream(file) << doc.dump();
    // argv[1] is the schema and argv[2] the document. jsonschema.validate raises on an invalid
    // document, so Python exits non-zero. A missing interpreter or module also exits non-zero and
    // is read as invalid. Standard error is discarded.
    const std::string cmd =
        "/usr/bin/python3 -c \"import json,sys,jsonschema; "
        "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))\" " +
        std::string(KX_SOURCE_DIR) + "/tests/unit/print/einvoice_schema.json " + file.string() + " 2>/dev/null";
    // std::system returns 0 only when the shell command exits with 0.
    const bool ok = std::system(cmd.c_str()) == 0;
    std::filesystem::remove(file);
    return ok;
}

TEST(EInvoice, TheDemoBillOfTheFifthIsTheHandWrittenRequest) {
    const Cells bill = ganeshBill();
    const Json got = requests({laptop(bill), mouse(bill)});
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/unit/print/expected/einvoice_ganesh.json");
    const Json expected = Json::parse(in);
    // Both lines carry the bill key A0000001, so exactly one document must come out.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], expected) << got[0].dump(2);
    EXPECT_TRUE(validates(got[0], "ganesh"));
}

// Every case must still give exactly one document, and only its schema validity is compared. The
// last two cases build a document that the schema has to refuse.
TEST(EInvoice, EveryKindOfBillIsValidAndFaultsAreNot) {
    const Cells ganesh = ganeshBill();
    // The credit note takes its own key, number and date, and the document type CRN in place of
    // INV.
    Cells credit = line(ganesh, {{"BBN", "R0000001"}, {"JCOL5", "CRN"}, {"COL6", "R-1"}, {"COL7", "20/04/2026"}});
    // The export keeps the lines but names the buyer "URP" with state code 96, and blanks COL13,
    // COL15 and COL17.
    Cells exportBill = line(ganesh, {{"BBN", "A0000009"},
                                     {"JCOL1", "EXPWP"},
                                     {"COL6", "A-9"},
                                     {"COL8", "URP"},
                                     {"COL9", "GULF TRADING LLC"},
                                     {"COL10", "GULF TRADING LLC"},
                                     {"JCOL16", "96"},
                                     {"COL13", ""},
                                     {"COL15", ""},
                                     {"COL17", ""}});
    // The carried bill adds the transport columns COL78 to COL85 on top of the demo bill, under a
    // key of its own.
    Cells carried = line(ganesh, {{"BBN", "A0000002"},
                                  {"COL6", "A-2"},
                                  {"COL78", "27AAKCS4455P1ZK"},
                                  {"COL79", "SWIFT ROADLINES"},
                                  {"COL80", "1"},
                                  {"COL81", "   980"},
                                  {"COL82", "LR1001"},
                                  {"COL83", "10/04/2026"},
                                  {"COL84", "MH12AB1234"},
                                  {"COL85", "R"}});
    struct Case {
        const char* what;
        Cells bill;
        std::vector<std::pair<std::string, std::string>> lineCells;  // put over each line's own
        bool valid;
    };
    const Case cases[] = {
        {"a credit note", credit, {}, true},
        {"an export with payment to an unregistered buyer abroad", exportBill, {}, true},
        {"a bill with e-way details", carried, {}, true},
        {"an HSN code of letters", ganesh, {{"JCOL36", "84A1"}}, false},
        {"a number beginning with a dash", line(ganesh, {{"COL6", "-1"}}), {}, false},
    };
    for (const Case& c : cases) {
        // lineCells are put over laptop() and mouse() after they fill in their own columns. For
        // example, JCOL36 "84A1" replaces the HSN code of both lines.
        const Json got = requests({line(laptop(c.bill), c.lineCells), line(mouse(c.bill), c.lineCells)});
        // An ASSERT inside the loop ends the whole test at the first case that does not give one
        // document.
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(validates(got[0], "case"), c.valid) << c.what << "\n" << got[0].dump(2);
    }
}

// Three rows over two keys: the laptop of A0000001, the laptop of A0000002, then the mouse of
// A0000001. The first document must still hold 2 items, so rows are gathered by key and not by
// adjacency.
TEST(EInvoice, BlankOptionalMembersAreLeftOutAndEachBillIsOneDocument) {
    const Cells ganesh = ganeshBill();
    // Only COL80 and COL81 are set here, against all eight in the other test. The e-way member
    // must therefore hold just TransMode and Distance.
    Cells carried = line(ganesh, {{"BBN", "A0000002"}, {"COL6", "A-2"}, {"COL80", "1"}, {"COL81", "980"}});
    const Json got = requests({laptop(ganesh), laptop(carried), mouse(ganesh)});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["ItemList"].size(), 2u);
    // The demo seller's three trailing fields are empty, so Addr2 and Ph must be absent rather
    // than blank.
    EXPECT_FALSE(got[0].contains("EwbDtls"));
    EXPECT_FALSE(got[0]["SellerDtls"].contains("Addr2"));
    EXPECT_FALSE(got[0]["SellerDtls"].contains("Ph"));
    EXPECT_FALSE(got[0]["TranDtls"].contains("EcmGstin"));
    // This passes when TrdNm is absent or non-null, and fails only when it is present as null.
    EXPECT_FALSE(got[0]["BuyerDtls"].contains("TrdNm") && got[0]["BuyerDtls"]["TrdNm"].is_null());
    EXPECT_EQ(got[1]["DocDtls"]["No"], "A-2");
    // Distance comes out as the number 980, while TransMode stays the string "1".
    EXPECT_EQ(got[1]["EwbDtls"], Json::parse(R"({"TransMode":"1","Distance":980})"));
}

}  // namespace

namespace {

// portalNumber drops the blanks of the printed number, and eInvoiceNumberOk judges the result. The
// cases refuse a leading "0", "-" or "/", and a length of 17. "ABCDEFGHIJ-12345" has 16 characters
// and passes.
TEST(EInvoice, TheNumberOfABillAsThePortalTakesIt) {
    struct Case {
        const char* printed;
        const char* number;
        bool ok;
    };
    const Case cases[] = {
        {"A-1", "A-1", true},
        {"AB C-12", "ABC-12", true},  // blanks of a series name dropped
        {"2026/7", "2026/7", true},
        {"0-15", "0-15", false},  // the registration portal takes no number beginning with "0"
        {"-2", "-2", false},
        {"/2", "/2", false},
        {"ABCDEFGHIJ-12345", "ABCDEFGHIJ-12345", true},
        {"ABCDEFGHIJ-123456", "ABCDEFGHIJ-123456", false},  // 17 characters
    };
    // The number column is both the expected output of portalNumber and the input of
    // eInvoiceNumberOk.
    for (const Case& c : cases) {
        EXPECT_EQ(kx::portalNumber(c.printed), c.number) << c.printed;
        EXPECT_EQ(kx::eInvoiceNumberOk(c.number), c.ok) << c.number;
    }
}

// The cases map a supply to its type. A 15-character GSTIN under supply "0" or "1" gives B2B, and
// an empty or 14-character one gives "". Supply "2" gives EXPWP or EXPWOP from export type "0" or
// "1", else from the trailing flag. Party "7" or "C" gives SEZWP or SEZWOP the same way, and
// supply "4" gives DEXP.
TEST(EInvoice, TheKindOfSupplyOfABill) {
    const std::string registered = "27AABCS1429B1ZU";
    struct Case {
        kx::EInvoiceSupply bill;
        const char* supTyp;
    };
    const Case cases[] = {
        {{"0", "", "1", registered}, "B2B"},
        {{"1", "", "1", registered}, "B2B"},
        {{"0", "", "1", ""}, ""},                // unregistered within the country: no e-invoice
        {{"0", "", "1", "27AABCS1429B1Z"}, ""},  // a GSTIN of 14 characters is no registration
        {{"2", "0", "1", ""}, "EXPWP"},          // export with tax paid, buyer abroad
        {{"2", "1", "1", ""}, "EXPWOP"},
        {{"2", "", "6", "", true}, "EXPWP"},  // no type stated: the IGST on the bill decides, as in GSTR-1
        {{"2", "", "6", "", false}, "EXPWOP"},
        {{"2", "1", "6", "", true}, "EXPWOP"},  // a stated type holds
        {{"0", "", "7", registered, true}, "SEZWP"},
        {{"0", "", "7", registered, false}, "SEZWOP"},
        {{"0", "0", "7", registered}, "SEZWP"},
        {{"0", "1", "C", registered}, "SEZWOP"},
        {{"4", "", "1", registered}, "DEXP"},
    };
    // The failure message joins the four string fields of the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(kx::eInvoiceSupplyType(c.bill), c.supTyp)
            << c.bill.supplyType << "/" << c.bill.exportType << "/" << c.bill.partyType << "/" << c.bill.gstin;
    // The trailing blanks of the party name are trimmed before it goes into the message.
    EXPECT_EQ(kx::unregisteredPartyText("CASH SALE   "), "E-invoice not applicable to unregistered party CASH SALE");
    // The type a bill states: its EXPTYPE, else for an export the one the entry keeps in BINSP.
    EXPECT_EQ(kx::statedExportType("1", "0", "2"), "1");
    // A blank EXPTYPE counts as unstated, so for supply type "2" the second argument is returned.
    EXPECT_EQ(kx::statedExportType(" ", "0", "2"), "0");
    // For a supply type other than "2", an unstated EXPTYPE gives "" whatever the second argument
    // holds.
    EXPECT_EQ(kx::statedExportType(" ", "0", "1"), "");
    EXPECT_EQ(kx::statedExportType("", "", "2"), "");
}

}  // namespace

namespace {

// Each case changes one field of the demo seller and expects exactly the listed messages, spacing
// included, such as the two blanks after "PIN".
TEST(EInvoice, TheSellersFaultsAreToldEachWithItsMessage) {
    struct Case {
        const char* what;
        kx::EInvoiceSeller seller;
        std::vector<std::string> errors;
    };
    // The generic lambda copies kSeller and applies the change, so kSeller itself never changes.
    const auto seller = [](auto change) {
        kx::EInvoiceSeller s = kSeller;
        change(s);
        return s;
    };
    // " , " as PIN and " ,. " as address count as undefined, so blanks and punctuation are removed
    // before the emptiness test. A state code that disagrees with the GSTIN is reported against
    // the GSTIN, not the state.
    const Case cases[] = {
        {"the demo firm", kSeller, {}},
        {"without PIN", seller([](auto& s) { s.pin = " , "; }), {"PIN  must be defined of seller in firms-mgmt"}},
        {"without GSTIN", seller([](auto& s) { s.gstin = ""; }), {"GSTIN  must be defined of seller in firms-mgmt"}},
        {"without address",
         seller([](auto& s) { s.address = " ,. "; }),
         {"address  must be defined of seller in firms-mgmt"}},
        {"without state",
         seller([](auto& s) { s.stateCode = ""; }),
         {"Statecode must be defined of seller in firms-mgmt"}},
        {"a state code of letters",
         seller([](auto& s) { s.stateCode = "MH"; }),
         {"Invalid statecode of DEMO TRADERS "}},
        {"a GSTIN of another state", seller([](auto& s) { s.stateCode = "29"; }), {"Invalid gstin of DEMO TRADERS"}},
        {"a GSTIN with a wrong check character",
         seller([](auto& s) { s.gstin = "27AAAPD1234D1ZA"; }),
         {"Invalid gstin of DEMO TRADERS"}},
    };
    for (const Case& c : cases) {
        // A fresh table and error list per case keep one case's messages out of the next.
        kx::JsonTable t("gstr1d", kx::eInvoiceFields());
        std::vector<std::string> errors;
        kx::addEInvoiceSeller(t, c.seller, errors);
        EXPECT_EQ(errors, c.errors) << c.what;
    }
    // eInvoiceText removes punctuation but keeps blanks. "M/S." becomes "MS", "&" leaves two
    // blanks between A and B, "(P)" becomes "P", "1-2:" becomes "12" and "5%" becomes "5".
    EXPECT_EQ(kx::eInvoiceText("M/S. A & B (P) LTD, \"X\" 1-2: 5%"), "MS A  B P LTD X 12 5");
}

}  // namespace

namespace {

// The demo bill of the 5th to SHREE GANESH STORES as the bill holds it.
kx::EInvoiceBill ganeshDemoBill() {
    // The same demo bill as typed fields, compared below with the same expected file as the
    // cell-built one. The phone number here carries a dash, while the cells hold digits only.
    kx::EInvoiceBill b;
    b.key = "A0000001";
    b.number = "A-1";
    b.date = "05/04/2026";
    // docType "0" here stands where the cells give "INV", and the credit-note case uses "1".
    b.docType = "0";
    // This is the B2B row of the supply table: supply "0", no export type, party "1" and a
    // 15-character GSTIN.
    b.supply = {"0", "", "1", "27AABCS1429B1ZU"};
    b.partyName = "SHREE GANESH STORES";
    b.address1 = "14 RANADE ROAD";
    b.address2 = "DADAR";
    b.city = "MUMBAI";
    b.pin = "400028";
    b.stateCode = "27";
    b.phone = "022-24300000";
    b.roundOff = -0.11;
    b.total = 51152;
    // The positional values mirror laptop(): qty 1, gross and taxable 42000, rate 18 and the two
    // 3780 tax amounts.
    kx::EInvoiceLine laptop{
        "LAPTOP 14 INCH", "84713010", "NOS", "1", 1, 42000, 0, 0, 42000, 18, 3780, 3780, 0, 0, 0, 0};
    kx::EInvoiceLine mouse{"OPTICAL MOUSE", "84716060", "NOS",  "1",    3, 1349.25, 0, 0,
                           1349.25,         18,         121.43, 121.43, 0, 0,       0, 0};
    b.lines = {laptop, mouse};
    return b;
}

// The request of a bill, or its faults.
Json billRequest(const kx::EInvoiceBill& bill, std::vector<std::string>& errors, int hsnSize = 8) {
    kx::JsonTable t("gstr1d", kx::eInvoiceFields());
    kx::addEInvoiceSeller(t, kSeller, errors);
    // On failure a null Json comes back, which the fault cases check with is_null().
    if (!kx::addEInvoiceBill(t, bill, hsnSize, errors)) return Json();
    return kx::eInvoiceJson(t, shippedIrnTemplate());
}

TEST(EInvoice, TheDemoBillOfTheFifthFromTheBill) {
    std::vector<std::string> errors;
    const Json got = billRequest(ganeshDemoBill(), errors);
    // front() is only evaluated when the assertion fails, that is when errors is not empty.
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/unit/print/expected/einvoice_ganesh.json");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Json::parse(in)) << got[0].dump(2);
}

// Each case checks the exact fault list. A case with no faults must give one schema-valid document
// whose named member equals the given value.
TEST(EInvoice, BillsOfEveryKindAndTheFaultsOfBills) {
    // The lambda copies the demo bill and applies the change, so each case starts from the same
    // bill.
    const auto bill = [](auto change) {
        kx::EInvoiceBill b = ganeshDemoBill();
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        kx::EInvoiceBill bill;
        std::vector<std::string> errors;  // none: a request valid against the schema
        const char* check = "";           // a member of the request and its value, "path=value"
        // The cutting case passes 0 and expects the second item's code "84716060" to come out as
        // "8471".
        int hsnSize = 8;                  // the firm's HSN size
    };
    const Case cases[] = {
        {"a credit note held negative",
         bill([](auto& b) {
             // The credit note flips the sign of quantities, amounts, total and round-off, yet
             // TotInvVal is expected as +51152.
             b.docType = "1";
             b.number = "R-1";
             b.total = -51152;
             b.roundOff = 0.11;
             // Each line's five amounts are negated in place through pointers to the fields.
             for (auto& l : b.lines)
                 for (double* v : {&l.qty, &l.gross, &l.taxable, &l.sgst, &l.cgst}) *v = -*v;
         }),
         {},
         "/ValDtls/TotInvVal=51152"},
        {"an export with tax paid",
         bill([](auto& b) {
             // Supply "2" with export type "0" is EXPWP in the supply table, and the empty PIN
             // must not be reported for this buyer.
             b.supply = {"2", "0", "1", ""};
             b.pin = "";
         }),
         {},
         "/BuyerDtls/Gstin=\"URP\""},
        {"HSN codes cut to the firm's size", ganeshDemoBill(), {}, "/ItemList/1/HsnCd=\"8471\"", 0},
        {"a party name with a quote and a backslash",
         bill([](auto& b) { b.partyName = "SHREE \"GANESH\" \\ STORES"; }),
         {},
         "/BuyerDtls/LglNm=\"SHREE GANESH  STORES\""},
        {"a party PIN of five digits",
         bill([](auto& b) { b.pin = "12345"; }),
         {"Invalid pin of SHREE GANESH STORES MUMBAI"}},
        {"an HSN code with a letter", bill([](auto& b) { b.lines[1].hsn = "84A1"; }), {"Invalid HSN of OPTICAL MOUSE"}},
        {"a bill with an IRN",
         bill([](auto& b) { b.irn = std::string(64, 'a'); }),
         {"IRN already entered A-1 05/04/2026to remove press * in Outward"}},
        {"an unregistered party",
         bill([](auto& b) { b.supply.gstin = "27AABCS1429B1Z"; }),
         {"E-invoice not applicable to unregistered party SHREE GANESH STORES"}},
        {"a number the portal refuses",
         bill([](auto& b) { b.number = "0-1"; }),
         {"Invoice number not accepted by the portal: 0-1"}},
        {"a buyer named only with commas and quotes",
         bill([](auto& b) { b.partyName = "\",\""; }),
         {"Name of the buyer is empty after removing special characters: A-1"}},
        {"a buyer's name of two characters left",
         bill([](auto& b) { b.partyName = "A.B."; }),
         {"Name of the buyer is shorter than 3 characters after removing special characters: A-1"}},
        {"a buyer without a city",
         bill([](auto& b) { b.city = ""; }),
         {"City of SHREE GANESH STORES must have 3 characters at least"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const Json got = billRequest(c.bill, errors, c.hsnSize);
        EXPECT_EQ(errors, c.errors) << c.what;
        // A faulty bill must give a null Json, and nothing more is checked for it.
        if (!c.errors.empty()) {
            EXPECT_TRUE(got.is_null()) << c.what;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_TRUE(validates(got[0], "bill")) << c.what << "\n" << got[0].dump(2);
        const std::string check = c.check;
        // The check is split at the first '='. The left part is a JSON pointer, and the right part
        // is parsed as JSON, so "\"8471\"" compares as a string and 51152 as a number.
        const size_t eq = check.find('=');
        // at() throws when the pointer names no member, which fails the case.
        EXPECT_EQ(got[0].at(Json::json_pointer(check.substr(0, eq))), Json::parse(check.substr(eq + 1))) << c.what;
    }
}

}  // namespace
