// The bill a note refers to, asked as the header calls it by name: the party's bill picked, or an
// old bill outside the system (a blank number refused, stored as "@" + number with its date,
// document type and state); Esc and "No " leave the header's references as they were.
#include <gtest/gtest.h>

#include <string>

#include "runtime/value/settings.h"
#include "runtime/vars/procs.h"
#include "sales/billnote.h"
#include "sales_fixture.h"

namespace {

using kxtest::SalesScreen;
using xb::Value;

class BillNoteScreen : public SalesScreen {
protected:
    std::string invoice;
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        // As the programs set them.
        xb::settings().dateFormat = "dd/mm/yy";
        xb::settings().epoch = 1976;
        invoice = saveBill("S0001", "0", {{"00004", 3, 450}});
        startBill("S0001", "0");
        for (const char* v : {"MREF_INV", "MREASON", "MREF_DT", "MPDOCTYPE", "MPSTATE"})
            xb::assignMemvar(v, Value::str(""));
        xb::assignMemvar("MDOCTYPE", Value::str("1"));
    }
    void note(const std::vector<kxtest::Answer>& script) {
        EXPECT_TRUE(h.run(script, [] { xb::callProc("BILLNOTE", {Value::str("C")}); })) << h.stoppedAt() << "\n"
                                                                                        << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    static std::string var(const char* name) { return xb::rtrim(xb::Var(name).text()); }
};

TEST_F(BillNoteScreen, ThePartysBillIsTaken) {
    note({{"list: the bill of the note date", "{Enter}"},
          {"reason: one letter, taken at once", "H"},
          {"confirm: Yes", "{Enter}"}});
    EXPECT_TRUE(shown("Select bill no for which db/cr note raised<ESC>= EXIT without updation"));
    EXPECT_EQ(var("MREF_INV"), invoice);
    EXPECT_EQ(var("MREF_DT"), day);
    EXPECT_EQ(var("MREASON"), "H");
}

TEST_F(BillNoteScreen, AnOldBillIsStoredWithAnAt) {
    note({{"list: the old bill", "{Up}{Enter}"},
          {"reason: one letter, taken at once", "H"},
          {"old bill no: blank", "{Enter}"},
          {"refusal", "{Enter}"},
          {"old bill no", "77{Enter}"},
          {"old bill date", "010326{Enter}"},
          {"document type: Sales", "{Enter}"},
          {"state: two letters, taken at once", "09"},
          {"confirm: Yes", "{Enter}"}});
    EXPECT_TRUE(shown("Invalid bill no:"));
    EXPECT_EQ(var("MREF_INV"), "@77");
    EXPECT_EQ(var("MREF_DT"), "20260301");
    EXPECT_EQ(var("MPDOCTYPE"), "0");
    EXPECT_EQ(var("MPSTATE"), "09");
}

TEST_F(BillNoteScreen, EscAndNoKeepTheReferences) {
    xb::assignMemvar("MREF_INV", Value::str("@OLD1"));
    note({{"list: left", "{Esc}"}});
    EXPECT_EQ(var("MREF_INV"), "@OLD1");
    note({{"list: the bill of the note date", "{Down}{Enter}"},
          {"reason: one letter, taken at once", "H"},
          {"confirm: No", "{Down}{Enter}"}});
    EXPECT_EQ(var("MREF_INV"), "@OLD1");
    EXPECT_EQ(var("MREASON"), "");
}

// The sales header asks the note's bill after the number: for a credit note, and for any bill of
// a return series (type "1"); not for an ordinary sale.
TEST_F(BillNoteScreen, TheHeaderAsksTheNotesBill) {
    xb::dbSelectArea("sysfirm");
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [f, v] : {std::pair{"VN", "8R"}, {"VV", "SALES RETURN"}, {"CH1", "1"}, {"DOCTYPE", "1"}})
        xb::fieldPut(f, Value::str(v));
    xb::dbCommit();
    xb::dbUnlock();
    // The return series skips the header's fields as series "A" does.
    xb::dbSelectArea("customer");
    std::vector<Value> options;
    for (xb::dbGoTop(); !xb::eof() && options.empty(); xb::dbSkip())
        if (xb::alltrim(kx::ftext("CCC")) == "jjs0a")
            for (int i = 1; i <= xb::fieldCount(); ++i) options.push_back(xb::fieldGet(i));
    ASSERT_FALSE(options.empty());
    ASSERT_TRUE(xb::dbAppend());
    for (size_t i = 0; i < options.size(); ++i) xb::fieldPut(int(i + 1), options[i]);
    xb::fieldPut("CCC", Value::str("jjs0r"));
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char* document;  // keys at the document type
        const char* series;
        bool asked;
    };
    for (const Case& c : {Case{"{Down}{Enter}", "R", true}, Case{"{Enter}", "{Enter}", false}}) {
        SCOPED_TRACE(c.series);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = {{"billing date", "{Enter}"}, {"list: a new bill", "{Home}{Enter}"},
                                         {"date", "{Enter}"},         {"document", c.document},
                                         {"party", "S0001"},          {"payment", "{Enter}"},
                                         {"series", c.series},        {"number", "{Enter}"}};
        if (c.asked) s.push_back({"note: the list left", "{Esc}"});
        s.insert(
            s.end(),
            {{"grid: leave", "{Esc}"}, {"exit without saving", "Y"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        EXPECT_EQ(shown("Select bill no for which db/cr note raised"), c.asked) << h.dump();
    }
}

// A bill of a return series (type "1") asks the bill it refers to whatever its document type; an
// ordinary sale does not.
TEST_F(BillNoteScreen, AReturnSeriesAsksTheBill) {
    xb::assignMemvar("MDOCTYPE", Value::str("0"));
    xb::assignMemvar("MSALER", Value::str("0"));
    note({});
    EXPECT_FALSE(shown("Select bill no for which db/cr note raised"));
    xb::assignMemvar("MSALER", Value::str("1"));
    note({{"list: the bill of the note date", "{Enter}"}});
    EXPECT_TRUE(shown("Select bill no for which db/cr note raised"));
    EXPECT_EQ(var("MREF_INV"), invoice);
}

// F1 on the reason lists the code book's reasons of debit and credit notes and F1 on the state its
// states, each opening at the code typed; the chosen row's code is taken into the field.
TEST_F(BillNoteScreen, TheReasonAndTheStateArePickedFromTheirLists) {
    xb::dbSelectArea("sysfirm");
    for (const auto& [vn, vv] : {std::pair{"\x9A"
                                           "D",
                                           "DISCOUNT AFTER SALE"},
                                 {"\x9A"
                                  "R",
                                  "RATE DIFFERENCE"},
                                 {"x~", "LAST STATE OF THE TEST"}}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("VN", Value::str(vn));
        xb::fieldPut("VV", Value::str(vv));
        xb::dbCommit();
        xb::dbUnlock();
    }
    note({{"list: the old bill", "{Up}{Enter}"},
          {"reason: the list, its second row", "{F1}{Down}{Enter}"},
          {"reason: taken", "{Enter}"},
          {"old bill no, date", "77{Enter}010326{Enter}"},
          {"document type: Sales", "{Enter}"},
          {"state: the list at the letter typed", "~{F1}{Enter}"},
          {"state: taken", "{Enter}"},
          {"confirm: Yes", "{Enter}"}});
    EXPECT_TRUE(shown("RATE DIFFERENCE")) << h.dump();
    EXPECT_TRUE(shown("LAST STATE OF THE TEST")) << h.dump();
    EXPECT_EQ(var("MREASON"), "R");
    EXPECT_EQ(var("MPSTATE"), "~");
    EXPECT_EQ(var("MREF_INV"), "@77");
}

// The list scrolls over every bill of the party up to the note, the oldest too.
TEST_F(BillNoteScreen, EveryBillOfThePartyIsOffered) {
    for (int i = 0; i < 18; ++i) saveBill("S0001", "0", {{"00004", 1, 450}});
    startBill("S0001", "0");
    xb::assignMemvar("MDOCTYPE", Value::str("1"));
    note({{"list: the first bill of the note date", "{Enter}"},
          {"reason: one letter, taken at once", "H"},
          {"confirm: Yes", "{Enter}"}});
    EXPECT_EQ(var("MREF_INV"), invoice);
    note({{"list: the last bill", "{End}{Enter}"},
          {"reason: one letter, taken at once", "H"},
          {"confirm: Yes", "{Enter}"}});
    EXPECT_NE(var("MREF_INV"), invoice);
    EXPECT_EQ(var("MREF_INV"), newestKey());
}

}  // namespace
