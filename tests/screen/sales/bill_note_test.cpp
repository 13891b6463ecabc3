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

}  // namespace
