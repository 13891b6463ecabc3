// The firm list of the firm opening through the real browser: firm rows of sysmain under the
// user's filter, a Down key typed ahead, view code "9" with "<Exit>" as line 1 and a box as high as
// the list.
#include <string>

#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "startup/firm_open.h"
#include "startup/procs.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class FirmList : public kxtest::UiTest {
protected:
    FirmList() {
        xb::registerProcs(kx::kBrowseProcs);
        kx::registerViewCodes(kx::kStartupViewCodes);
        useDataFolder();
        makeTable("sysmain");
        addFirm("cA", "ALPHA TRADERS", "", "a2425");
        addFirm("cB", "BETA STORES", "0", "b2425");
        addFirm("cb", "A CODE-BOOK ROW", "", "");
        addRow({{"VN", Value::str("u1")}, {"VV", Value::str("USER")}});
        xb::assignMemvar("TFIRMS", Value::str(""));
    }
    void addFirm(const char* vn, const char* name, const char* ch4, const char* di) {
        addRow({{"VN", Value::str(vn)},
                {"VV", Value::str(name)},
                {"CH4", Value::str(ch4)},
                {"SD", Value::date(xb::ctodFormat("01/04/2024", "dd/mm/yyyy", 1950))},
                {"ED", Value::date(xb::ctodFormat("31/03/2025", "dd/mm/yyyy", 1950))},
                {"DI", Value::str(di)}});
    }
    // The firm opening's choice from the list; the chosen firm's key, "" when none.
    std::string choose(const std::string& keys) {
        kx::rs::XVN.set(Value::str("0"));
        bool chosen = false;
        EXPECT_TRUE(h.run(keys, [&] { chosen = kx::chooseFirm(); }));
        EXPECT_EQ(xb::dbFilter(), "") << "the list's filter is left behind";
        return chosen ? kx::rs::XVN.text() : std::string();
    }
};

TEST_F(FirmList, ListsFirmRowsAndTakesTheChosenOne) {
    EXPECT_EQ(choose("{Home}{Down}{Enter}"), "cA");
    const kxtest::Shot& s = rec.shots.front();
    EXPECT_EQ(s.text(6, 1, 63), xb::padr("A:ALPHA TRADERS", 45) + "\xBA" + "2024-25  \xBA(a2425)");
    EXPECT_EQ(s.text(7, 1, 63), xb::padr("B:********************", 45) + "\xBA" + "*******  \xBA(b2425)");
    EXPECT_EQ(xb::rtrim(s.text(8, 1, 40)), "");  // the list stops at the first key not below "ca"
    EXPECT_EQ(s.text(5, 1, 6), "<Exit>");
    EXPECT_EQ(s.ch(9, 1), 0xDC);  // the box ends on row count + 6
    EXPECT_TRUE(s.has(23, "Select Business Unit"));

    // The typed-ahead Down moves on from the first data line where the list starts.
    EXPECT_EQ(choose("{Enter}"), "cB");
    // Line 1 ("<Exit>") and Esc choose nothing.
    EXPECT_EQ(choose("{Home}{Enter}"), "");
    EXPECT_EQ(choose("{Esc}"), "");
}

}  // namespace
