// The template JSON writer on small templates: groups, arrays, numbers, text, nulls, and the
// faults of a template (a field that is not there, a loop, a function templates may not call).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "print/jsontemplate.h"
#include "r1_fixture.h"
#include "returns/gstr1files.h"

namespace {

using kx::JsonTable;
using kx::JsonWriter;

// Tests the template JSON writer. jsonTemplateFromCsv reads template rows, under the column header
// below, for one report and version. A JsonWriter is given data tables with addTable and variables
// with setVar. document(report, table) then builds the JSON or throws JsonTemplateError. Each case
// passes a few template rows through write and compares either the dump or the start of the error.
// Each case pins one rule of grouping, numbering, number format, text escaping, nulls, or a faulty
// template. The shipped GSTR-1 templates of eight versions must differ only in their version label
// and the HSN rate.
const char* const kHead =
    "VERSION,MREPORT,SREPORT,GRPNAME,FLDNAME,PARENT,SQRBRKT,TABLE,FLDVALUE,VALTYPE,"
    "FLDSIZE,FLDDEC,NULLGROUP,NULLFLD,SEEKKEYS,MULTIREC,REPEATFLD\n";

// Three data rows of two parties: a text with a quote, a backslash, a control byte and a code page
// 437 letter; amounts whole, with decimals and zero.
JsonTable data() {
    // KEY is "K" on every row, so seeking by KEY takes all three rows, while PARTY splits them
    // into P1, P1 and P2.
    JsonTable t("rows", {"KEY", "PARTY", "BILL", "AMOUNT", "NAME", "NOTE"});
    t.add({"K", "P1", "B1", "      1800.00", "A\"B\\C\x01\x82", ""});
    t.add({"K", "P1", "B2", "     43349.25", "X", "x"});
    t.add({"K", "P2", "B3", "         0.00", "", ""});
    return t;
}

// The document of template lines (version 1, report DOC, section MAIN, without those three
// columns) over the data rows, or "error: " and the writer's message.
std::string write(const std::vector<std::string>& lines) {
    // Each template line gets the prefix for version 1, report DOC and section MAIN, so the cases
    // give only the columns from GRPNAME on.
    std::string csv = kHead;
    for (const std::string& l : lines) csv += "1,DOC,MAIN," + l + "\n";
    csv += "2,DOC,MAIN,START,other,,,*,KEY,X,,,,,,,\n";  // another version's row: not read
    const JsonTable t = data();
    JsonWriter w(kx::jsonTemplateFromCsv(csv, "DOC", "1"));
    w.addTable(t);
    // The error is turned into text, so a case expects either a document or a message in one
    // string.
    try {
        return w.document("DOC", "rows").dump();
    } catch (const kx::JsonTemplateError& e) {
        return std::string("error: ") + e.what();
    }
}

struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* expected;  // the document, or the start of the error
};

// In the number case, 43349.25 at 0 decimals writes 43349, and ABS(43349.25 - 2000) at 1 decimal
// writes 41349.3. In the null case, the row whose NOTE is "x" loses gone and has nul null. The
// third row loses amt, because R on AMOUNT removes the member when the amount is zero.
TEST(JsonTemplate, WritesTheShapeTheRowsDescribe) {
    // After the prefix, the columns are group, name, parent, brackets, table, value, type, size,
    // decimals, null group, null field, seek keys, multirec and repeat field. In the first case,
    // parties is a bracketed parent over rows keyed by KEY, one element for each distinct PARTY.
    // Its bills are sought by KEY+PARTY.
    const Case cases[] = {
        {"groups nested: parties by a distinct field, each with its bills",
         {"START,parties,Y,Y,rows,**,X,,,,,KEY,Y,PARTY", "parties,party,,,rows,PARTY,X,,,,,,,",
          "parties,bills,Y,Y,rows,**,X,,,,,KEY+PARTY,Y,", "bills,no,,,rows,BILL,X,,,,,,,",
          "bills,amt,,,rows,AMOUNT,N,13,2,,,,,"},
         R"({"parties":[{"party":"P1","bills":[{"no":"B1","amt":1800},{"no":"B2","amt":43349.25}]},)"
         R"({"party":"P2","bills":[{"no":"B3","amt":0}]}]})"},
        {"a parent without brackets over one row is an object",
         {"START,first,Y,,rows,**,X,,,,,KEY,,", "first,no,,,rows,BILL,X,,,,,,,"},
         R"({"first":{"no":"B1"}})"},
        {"an array over every row of a key, numbered by JSONROW",
         {"START,rows,Y,Y,rows,**,X,,,,,KEY,Y,", "rows,num,,,*,JSONROW,N,5,0,,,,,",
          "rows,no,,,*,\"BILL+\"\"/\"\"+PARTY\",X,,,,,,,"},
         R"({"rows":[{"num":1,"no":"B1/P1"},{"num":2,"no":"B2/P1"},{"num":3,"no":"B3/P2"}]})"},
        {"numbers: whole ones without decimals, others rounded to their decimals",
         {"START,n,Y,Y,rows,**,X,,,,,KEY,Y,", "n,two,,,rows,AMOUNT,N,13,2,,,,,", "n,none,,,rows,AMOUNT,N,13,0,,,,,",
          "n,abs,,,*,ABS(VAL(AMOUNT)-2000),N,13,1,,,,,"},
         R"({"n":[{"two":1800,"none":1800,"abs":200},{"two":43349.25,"none":43349,"abs":41349.3},)"
         R"({"two":0,"none":0,"abs":2000}]})"},
        {"text escaped and turned to UTF-8; literals as they stand",
         {"START,name,,,rows,NAME,X,,,,,KEY,,", "START,kind,,,,\"B2B \"\"X\"\"\",S,,,,,,,"},
         "{\"name\":\"A\\\"B\\\\C\\u0001\xC3\xA9\",\"kind\":\"B2B \\\"X\\\"\"}"},
        {"nulls: empty text null or \"\" with Z; R leaves out and Y nulls when the field is filled, "
         "a number when it is zero",
         {"START,r,Y,Y,rows,**,X,,,,,KEY,Y,", "r,nz,,,rows,NOTE,X,,,Z,,,,", "r,nn,,,rows,NOTE,X,,,,,,,",
          "r,gone,,,rows,BILL,X,,,R,NOTE,,,", "r,nul,,,rows,BILL,X,,,Y,NOTE,,,",
          "r,amt,,,rows,AMOUNT,N,13,2,R,AMOUNT,,,"},
         R"({"r":[{"nz":"","nn":null,"gone":"B1","nul":"B1","amt":1800},)"
         R"({"nz":"x","nn":"x","nul":null,"amt":43349.25},{"nz":"","nn":null,"gone":"B3","nul":"B3"}]})"},
        {"a parent member left out whole with R",
         {"START,p,Y,Y,rows,**,X,,,R,NAME,KEY,Y,", "START,q,,,rows,BILL,X,,,,,,,", "p,no,,,rows,BILL,X,,,,,,,"},
         R"({"q":"B1"})"},
        {"a numeric key finds the rows of the same number",
         {"START,same,Y,Y,rows,**,X,,,,,VAL(AMOUNT),Y,", "same,no,,,rows,BILL,X,,,,,,,"},
         R"({"same":[{"no":"B1"}]})"},
        {"a key expression naming a field that is not there",
         {"START,p,Y,Y,rows,**,X,,,,,KEY+NOSUCH,Y,", "p,no,,,rows,BILL,X,,,,,,,"},
         "error: template expression \"KEY+NOSUCH\": \"NOSUCH\" is no field of rows"},
        {"a value naming a field that is not there",
         {"START,no,,,rows,NOSUCH,X,,,,,,,"},
         "error: the template member \"no\" names \"NOSUCH\", which is no field of rows"},
        {"a null test naming a field that is not there",
         {"START,no,,,rows,BILL,X,,,R,NOSUCH,,,"},
         "error: the template member \"no\" tests \"NOSUCH\""},
        {"a data table that is not there",
         {"START,no,,,other,BILL,X,,,,,,,"},
         "error: the template names the data table \"other\""},
        {"a member that is its own child",
         {"START,a,Y,Y,rows,**,X,,,,,KEY,Y,", "a,a,Y,Y,rows,**,X,,,,,KEY,Y,"},
         "error: the template member \"a\" of DOC MAIN contains itself"},
        {"a loop through another group",
         {"START,a,Y,,rows,**,X,,,,,KEY,,", "a,b,Y,,rows,**,X,,,,,KEY,,", "b,a,Y,,rows,**,X,,,,,KEY,,"},
         "error: the template member \"a\" of DOC MAIN contains itself"},
        {"a function templates may not call",
         {"START,f,,,*,\"MEMOREAD(\"\"/etc/passwd\"\")\",X,,,,,,,"},
         "error: template expression \"MEMOREAD(\"/etc/passwd\")\": the function MEMOREAD is not available"},
        {"a macro", {"START,f,,,*,&NAME,X,,,,,,,"}, "error: template expression \"&NAME\": unexpected \"&\""},
        {"an alias",
         {"START,f,,,*,rows->NAME,X,,,,,,,"},
         "error: template expression \"rows->NAME\": unexpected \">\""},
        {"several rows for a member that is no array",
         {"START,p,Y,,rows,**,X,,,,,KEY,Y,", "p,no,,,rows,BILL,X,,,,,,,"},
         "error: the template member \"p\" takes several rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = write(c.lines);
        const std::string expected = c.expected;
        // rfind from position 0 tests only for the prefix, so an error case checks just the start
        // of the message.
        if (expected.rfind("error: ", 0) == 0)
            EXPECT_EQ(got.substr(0, expected.size()), expected) << got;
        else
            EXPECT_EQ(got, expected);
    }
}

TEST(JsonTemplate, DocumentWithoutDataRowsHasItsTopMembers) {
    JsonTable empty("rows", {"KEY", "BILL"});
    // With no data rows, id still comes from the variable and the bracketed list comes out as [].
    JsonWriter w(kx::jsonTemplateFromCsv(std::string(kHead) +
                                             "1,DOC,MAIN,START,id,,,*,\"LEFT(FGSTIN, 2)\",X,,,,,KEY,,\n"
                                             "1,DOC,MAIN,START,list,Y,Y,rows,**,X,,,,,KEY,Y,\n",
                                         "DOC", "1"));
    w.addTable(empty);
    // Template expressions read the variables set here: LEFT(FGSTIN, 2) gives "27".
    w.setVar("FGSTIN", "27AAAPD1234D1ZK");
    EXPECT_EQ(w.document("DOC", "rows").dump(), R"({"id":"27","list":[]})");
}

TEST(JsonTemplate, TemplateOfADifferentDocumentIsRefused) {
    JsonTable t = data();
    JsonWriter w(
        kx::jsonTemplateFromCsv(std::string(kHead) + "1,DOC,MAIN,START,no,,,rows,BILL,X,,,,,,,\n", "DOC", "1"));
    w.addTable(t);
    // The template was read for report DOC, so asking for EWAY throws instead of writing.
    EXPECT_THROW(w.document("EWAY", "rows"), kx::JsonTemplateError);
}

// The shipped GSTR-1 rows of every version write the same document under the version's label.
TEST(JsonTemplate, ShippedGstr1RowsOfEveryVersion) {
    // The index into the labels is the version number passed as text, 0 to 7.
    const char* labels[] = {"GST3.0.3", "GST3.0.4", "GST3.1.2", "GST3.1.4",
                            "GST3.1.5", "GST3.1.6", "GST3.1.7", "GST3.1.8"};
    kx::Gstr1Rows rows(r1test::firm());
    rows.add(r1test::bill("0000001", 1, "B2B", "29AAFCK5017M1Z7", {r1test::line(1800, 18, 324)}));
    rows.finish();
    std::string first;
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        std::string refused;
        // ordered_json keeps member order, so the dumps of different versions compare as text.
        auto j = nlohmann::ordered_json::parse(
            kx::gstr1Json(rows, r1test::shippedTemplate(std::to_string(v)), "042024", refused));
        EXPECT_EQ(j["version"], labels[v]);
        // The one B2B line of 1800 at 18 % carries 324 of tax, which iamt must show in every
        // version.
        EXPECT_EQ(j["b2b"][0]["inv"][0]["itms"][0]["itm_det"]["iamt"], 324);
        j.erase("version");
        // The version for an HSN summary without rate writes no rate; the others are alike.
        EXPECT_EQ(j["hsn"]["data"][0].contains("rt"), v != 0);
        j["hsn"]["data"][0].erase("rt");
        // Version 0 runs first and stores the reference; each later dump, without version and
        // rate, must equal it.
        if (v == 0) first = j.dump();
        EXPECT_EQ(j.dump(), first);
    }
}

}  // namespace
