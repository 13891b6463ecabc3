// Users, log-in and rights against a data tree made by the setup tool.
#include <gtest/gtest.h>
#include <fstream>

#include <chrono>

#include "main_fixture.h"
#include "runtime/value/value.h"
#include "startup/login.h"

namespace {

using namespace maintest;

// Tests the kx log-in and rights procedures against a data tree filled by the dorvu setup code.
// SetUp adds user 3 with a ten-character password for firm A, closes all tables, reindexes the
// root folder and sets DATE1 and DATE2. login() queues keys on the test terminal and calls PASS2A,
// which fills the code, success flag, firm list and try count, and it records a QuitRequest as
// r.quit. PASS2B sets TRIGHT for a user and firm, and PASS2C reads rights rows into YES, the Z_
// memvars and the filter texts, so PASS2B must run first. rowFilters builds the filter texts on
// its own.
class Login : public MainTree {
protected:
    void SetUp() override {
        MainTree::SetUp();
        dorvu::UserSpec u;
        // Code '3' has a name and password of exactly ten characters for the case where the tenth
        // key ends the answer without Enter.
        u.code = '3';
        u.name = "TENCHARS";
        u.password = "abcdefghij";
        u.firms = {{'A', '0'}};
        // Progress messages are dropped; tables are closed before reindexing so the root indexes
        // are rebuilt over what setUser wrote.
        dorvu::setUser(tree, u, [](const std::string&) {});
        xb::dbCloseAll();
        dorvu::reindexFolder(*dict, dorvu::Folder::Root, home, [](const std::string&) {});
        plainState();
        xb::assignMemvar("DATE1", Value::date(xb::dateEncode(2022, 4, 1)));
        xb::assignMemvar("DATE2", Value::date(xb::dateEncode(2023, 3, 31)));
    }
    struct Result {
        bool ok = false;
        std::string code, firms;
        int tries = 0;
        bool quit = false;
    };
    // code goes in and comes back: a blank or empty code makes PASS2A ask for one, and r.code
    // holds the code it settled on.
    Result login(std::string code, std::string_view keys) {
        Result r;
        r.code = code;
        term->type(keys);
        try {
            kx::PASS2A(r.code, r.ok, r.firms, r.tries);
        } catch (const xb::QuitRequest&) {
            r.quit = true;
        }
        return r;
    }
    // Writes a field of the sysmain row key.
    void putSysmain(const std::string& key, const char* field, const std::string& value) {
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KX\\sysmain", "sm_set", 0));
        bool done = false;
        // Every row whose right-trimmed VN equals key gets the value, so duplicate rows all
        // change; done fails the test when none matched.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("VN").s()) == key) {
                xb::fieldPut(field, Value::str(value));
                done = true;
            }
        xb::dbCloseArea();
        ASSERT_TRUE(done);
    }
    std::string sysmainField(const std::string& key, const char* field) {
        std::string v;
        xb::dbSelectArea(0);
        EXPECT_TRUE(xb::dbUseArea(false, "C:\\KX\\sysmain", "sm_get", 1, true));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("VN").s()) == key) v = xb::rtrim(xb::fieldGet(field).s());
        xb::dbCloseArea();
        return v;
    }
};

TEST_F(Login, OutcomesOfThePrompts) {
    struct Case {
        const char* what;
        const char* code;
        const char* keys;
        bool ok;
        const char* firms;
        const char* box;
        int tries;
    };
    // Braced names stand for special keys, and a blank code makes PASS2A prompt for one; tries is
    // 1 once a password was checked and 0 when Esc, the list or an unknown code stops earlier.
    const Case cases[] = {
        {"administrator", " ", "0adm{Enter}", true, "", nullptr, 1},
        {"operator of firm A", " ", "1op1{Enter}", true, "A", nullptr, 1},
        {"code given by the caller", "2", "cl2{Enter}", true, "A", nullptr, 1},
        {"ten characters end without Enter", "3", "abcdefghij", true, "A", nullptr, 1},
        {"wrong password", " ", "1op2{Enter}", false, "A", "Invalid password:Press any key to acknowledge", 1},
        {"unknown user", " ", "9", false, "", "Invalid user code:", 0},
        {"Esc at the code", " ", "{Esc}", false, "", nullptr, 0},
        {"Esc at the password", " ", "1{Esc}", false, "A", nullptr, 0},
        {"backspace corrects the answer", " ", "1opx{BS}1{Enter}", true, "A", nullptr, 1},
        {"blank code picks from the list", " ", "{Enter}{Down}{Enter}cl2{Enter}", true, "A", nullptr, 1},
        {"list left without a choice", " ", "{Enter}{Esc}", false, "", nullptr, 0},
    };
    for (const Case& c : cases) {
        // Boxes are cleared and the bell count taken per case, so only that case's output is
        // judged; only the wrong password rings, and every box sits on row 23.
        Kit::get().boxes.clear();
        const int bells = term->bells();
        const Result r = login(c.code, c.keys);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_FALSE(r.quit) << c.what;
        EXPECT_EQ(r.firms, c.firms) << c.what;
        EXPECT_EQ(r.tries, c.tries) << c.what;
        // No keys may be left, so each case used exactly its keys; clearTypeahead drops anything
        // still buffered.
        EXPECT_EQ(term->keysLeft(), 0u) << c.what;
        if (c.box) {
            ASSERT_EQ(boxTexts().size(), 1u) << c.what;
            EXPECT_EQ(boxTexts()[0], c.box) << c.what;
            EXPECT_EQ(Kit::get().boxes[0].row, 23) << c.what;
        } else {
            EXPECT_TRUE(boxTexts().empty()) << c.what;
        }
        EXPECT_EQ(term->bells() > bells, std::string(c.what) == "wrong password") << c.what;
        xb::clearTypeahead();
    }
    // Every log-in that got past the code marks the administrator row.
    EXPECT_EQ(sysmainField("u0", "MCN12"), "1");
}

TEST_F(Login, SysmainIndexIsMadeAfreshOnlyWhenNoOtherCopyHasTheTableOpen) {
    // A rebuilt index starts its change counter (bytes 2-3 of the header) afresh; one left
    // alone keeps the high value set here. (Its time stamp tells nothing: every writer that
    // opens an index marks its header.)
    const fs::path ntx = home / "sysmain.ntx";
    // 0x7000 is written little-endian at bytes 2 and 3, and counter reads it back the same way, so
    // a result at or above it means the index was not rebuilt.
    constexpr unsigned kMarked = 0x7000;
    auto counter = [&] {
        std::ifstream f(ntx, std::ios::binary);
        unsigned char b[4] = {};
        f.read(reinterpret_cast<char*>(b), 4);
        return unsigned(b[2]) | unsigned(b[3]) << 8;
    };
    // With held, area 60 keeps sysmain and its index open during log-in, so PASS2A must leave the
    // index alone; alone, the rebuild restarts the counter below the mark.
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "another copy has sysmain open" : "alone");
        {
            std::fstream f(ntx, std::ios::binary | std::ios::in | std::ios::out);
            const unsigned char b[2] = {kMarked & 0xFF, kMarked >> 8};
            f.seekp(2);
            f.write(reinterpret_cast<const char*>(b), 2);
        }
        if (held) {
            // Another open of the table and its index (a description of its own, as another
            // process has).
            xb::dbSelectArea(60);
            ASSERT_TRUE(xb::dbUseArea(false, "C:\\KX\\sysmain", "other", 1));
            ASSERT_TRUE(xb::dbSetIndex("C:\\KX\\sysmain"));
        }
        // An empty code with the keys "0adm" settles on code "0".
        const Result r = login("", "0adm{Enter}");
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.quit);
        EXPECT_EQ(r.code, "0");
        EXPECT_EQ(counter() >= kMarked, held) << counter();
        // Closing everything lets the second pass start with no other open copy.
        xb::dbCloseAll();
    }
}

TEST_F(Login, PromptShowsTheBoxAndTheUsersName) {
    // Only the code is typed; PASS2A then waits for the password, the terminal raises
    // KeysExhausted, and the screen is left at the password prompt.
    term->type("1");
    std::string code = " ", firms;
    bool ok = false;
    int tries = 0;
    try {
        kx::PASS2A(code, ok, firms, tries);
    } catch (const xb::KeysExhausted&) {
    }
    ASSERT_GE(rec->shots.size(), 1u);
    const Shot& first = rec->shots[0];
    // The labels sit at rows 11 and 12 from column 24; after the code, the user's name appears
    // right of the label at column 35.
    EXPECT_EQ(first.rows[11].substr(24, 11), "User-code: ");
    EXPECT_EQ(first.rows[12].substr(24, 11), "Pass-word: ");
    EXPECT_TRUE(first.has("Enter user code"));
    EXPECT_EQ(xb::screen().rowText(11).substr(35, 8), "OPERATOR");
    EXPECT_NE(xb::screen().rowText(23).find("Enter user's pass-word"), std::string::npos);
}

TEST_F(Login, UndefinedAdministratorPasswordEndsTheProgram) {
    // Storing this scrambled value in the administrator row's MCN7 counts as no password defined,
    // so PASS2A shows the box and raises QuitRequest.
    putSysmain("u0", "MCN7", kx::scramble("+*-/+*-/", kx::kConvKeyPassword));
    const Result r = login(" ", "1");
    EXPECT_TRUE(r.quit);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Define administrator pass-word at first in USERS MGMT. of DORVU.EXE");
}

TEST_F(Login, EditionKTakesTheBangSuffixAsTheQuantityLessMode) {
    struct Case {
        const char* edition;
        const char* keys;
        bool ok;
        const char* mode;
    };
    // In edition K a "!" before or after the password selects the quantity-less mode and sets
    // ZQTYFLG; in edition A the "!" stays part of the answer and the password fails.
    for (const Case& c : {Case{"K", "op1!{Enter}", true, "noqty"}, Case{"K", "!op1{Enter}", true, "noqty"},
                          Case{"K", "op1{Enter}", true, ""}, Case{"A", "op1!{Enter}", false, ""}}) {
        set("MVL", c.edition);
        set("ZQTYFLG", "");
        const Result r = login("1", c.keys);
        EXPECT_EQ(r.ok, c.ok) << c.edition << c.keys;
        EXPECT_EQ(text("ZQTYFLG"), c.mode) << c.edition << c.keys;
    }
}

TEST_F(Login, OnlyATrustedHandOverLineSkipsThePassword) {
    set("C_LINE", "cA~u1~s01C~ ~x~~x~f_salimp~x~x");
    kx::setHandOverTrusted(true);
    Result r = login("1", "");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.tries, 1);
    // In the quantity-less mode the stored password with "!" is the answer.
    set("MVL", "K");
    set("ZQTYFLG", "noqty");
    r = login("1", "");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(text("ZQTYFLG"), "noqty");
    // An untrusted line: the user is named, the password is asked.
    set("MVL", "A");
    kx::setHandOverTrusted(false);
    // Without the flag an empty answer fails, and only the real password logs in.
    r = login("1", "{Enter}");
    EXPECT_FALSE(r.ok);
    r = login("1", "op1{Enter}");
    EXPECT_TRUE(r.ok);
}

TEST_F(Login, FirmRightsLevelOfEachUser) {
    struct Case {
        const char* user;
        const char* firm;
        const char* tright;
    };
    // TRIGHT is preset to "?" to show PASS2B always writes it; user 1 with no entry for firm B
    // gets a blank.
    for (const Case& c : {Case{"0", "A", "0"}, Case{"1", "A", "1"}, Case{"2", "A", "0"}, Case{"1", "B", " "}}) {
        set("TRIGHT", "?");
        kx::PASS2B(c.user, c.firm);
        EXPECT_EQ(text("TRIGHT"), c.tright) << c.user << c.firm;
    }
}

TEST_F(Login, OptionCheckByRightsLevel) {
    // User 2 (level 0) is refused adding in Despatch A by a rights row; user 1 (level 1) has rows
    // for the statements menu only.
    addRights('2', 'd', 'A', {"NYYYYYYYYY", "        YY", "        YY", "          ", "          ", "     YYYY "});
    struct Case {
        const char* what;
        const char* user;
        const char* menu;
        const char* row;
        bool yes;
        const char* zadd;
    };
    const Case cases[] = {
        {"administrator, no rows read", "0", "f", "A", true, "Y"}, {"level 0 without a row", "2", "f", "A", true, "Y"},
        {"level 0 with a row", "2", "d", "A", true, "N"},          {"level 1 with a row", "1", "s", "B", true, "Y"},
        {"level 1 without a row", "1", "f", "A", false, "Y"},
    };
    for (const Case& c : cases) {
        // YES is cleared and Z_ADD set to Y before each call, so each result comes from that
        // PASS2C call alone.
        kx::PASS2B(c.user, "A");
        xb::assignMemvar("YES", Value::logic(false));
        set("Z_ADD", "Y");
        kx::PASS2C(c.user, c.menu, c.row, "0");
        EXPECT_EQ(xb::findMemvar("YES")->l(), c.yes) << c.what;
        EXPECT_EQ(text("Z_ADD"), c.zadd) << c.what;
    }
    // A rights level that is neither leaves the caller's refusal.
    set("TRIGHT", "5");
    xb::assignMemvar("YES", Value::logic(false));
    kx::PASS2C("1", "s", "B", "0");
    EXPECT_FALSE(xb::findMemvar("YES")->l());
}

TEST_F(Login, RightsRowFillsTheRightsAndTheRowFilters) {
    // Rows 4 and 5 split at column 6: "AB   PQ   " gives Z_BIL "AB" and Z_PUR "PQ", trimmed; row 6
    // keeps its first five as Z_HIDE untrimmed ("H1   "), and its last digits give Z_ALLOW 1 and
    // Q_ALLOW 2.
    addRights('1', 'd', 'A', {"YNYNYNYNYN", "20220501YN", "20230228NY", "AB   PQ   ", "C    S    ", "H1   NN12 "});
    addRights('1', 'd', 'B', {"YYYYYYYYYY", "20220401YY", "        YY", "A         ", "          ", "     YYYY "});
    kx::PASS2B("1", "A");
    kx::PASS2C("1", "d", "A", "0");
    EXPECT_TRUE(xb::findMemvar("YES")->l());
    const std::pair<const char*, const char*> want[] = {
        {"Z_ADD", "Y"},
        {"Z_DEL", "N"},
        {"Z_ITM", "N"},
        {"Z_DLR", "Y"},
        {"Z_CHG", "N"},
        {"Z_PROF", "N"},
        {"Z_COST", "Y"},
        {"Z_DATE1", "20220501"},
        {"Z_DATE2", "20230228"},
        {"Z_BIL", "AB"},
        {"Z_PUR", "PQ"},
        {"Z_VOU", "C"},
        {"Z_SVOU", "S"},
        {"Z_HIDE", "H1   "},
        {"Z_DIS", "N"},
        {"Z_PAID", "N"},
        {"Z_ALLOW", "1"},
        {"Q_ALLOW", "2"},
        {"SAL_F", "bti $ z_bil .and. bde >= z_date1 .and. bde <= z_date2"},
        {"PUR_F", "vtype $ z_pur .and. bde >= z_date1 .and. bde <= z_date2"},
        {"VOU_F", "vtype $ z_vou .and. tde >= z_date1 .and. tde <= z_date2"},
        {"STK_F", "vtype $ z_svou .and. gde >= z_date1 .and. gde <= z_date2"},
        {"ORD_F", "tde>= z_date1 .and. tde <= z_date2"},
        {"COL_F", "odt>= z_date1 .and. odt <= z_date2"},
    };
    for (const auto& [name, value] : want) EXPECT_EQ(text(name), value) << name;

    // The firm's first date as the limit is no limit; one series letter gives no series part.
    kx::PASS2C("1", "d", "B", "0");
    EXPECT_EQ(text("Z_DATE1"), "");
    EXPECT_EQ(text("Z_DATE2"), "");
    EXPECT_EQ(text("Z_BIL"), "A");
    EXPECT_EQ(text("SAL_F"), "");
    EXPECT_EQ(text("Z_DIS"), "Y");
}

TEST(RowFilters, PartsAndTheirJoins) {
    struct Case {
        const char *bil, *pur, *vou, *svou, *d1, *d2;
        kx::RowFilters want;
    };
    // A bil of one letter adds no series part, while one letter for pur, vou or svou does, and a
    // pur of blanks adds none; only the given date bound appears, written "tde>=" and "odt>="
    // without a space in ord and col, which never take a series part.
    const Case cases[] = {
        {"", "", "", "", "", "", {}},
        {"A",
         "",
         "",
         "",
         "",
         "20230101",
         {"bde<= z_date2", "bde<= z_date2", "tde<= z_date2", "gde<= z_date2", "tde<= z_date2", "odt<= z_date2"}},
        {"AB",
         "P",
         "",
         "",
         "20220501",
         "",
         {"bti $ z_bil .and. bde >= z_date1", "vtype $ z_pur .and. bde >= z_date1", "tde>= z_date1", "gde>= z_date1",
          "tde>= z_date1", "odt>= z_date1"}},
        {"AB", "  ", "V", "S", "", "", {"bti $ z_bil", "", "vtype $ z_vou", "vtype $ z_svou", "", ""}},
    };
    for (const Case& c : cases) {
        const kx::RowFilters f = kx::rowFilters(c.bil, c.pur, c.vou, c.svou, c.d1, c.d2);
        EXPECT_EQ(f.sal, c.want.sal);
        EXPECT_EQ(f.pur, c.want.pur);
        EXPECT_EQ(f.vou, c.want.vou);
        EXPECT_EQ(f.stk, c.want.stk);
        EXPECT_EQ(f.ord, c.want.ord);
        EXPECT_EQ(f.col, c.want.col);
    }
}

}  // namespace
