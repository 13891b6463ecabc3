// A procedure name that stored text binds to a key keeps the rules of stored text when the key
// fires in a wait state later: a name denied to text is refused then, as a call to it would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace {

std::vector<std::string> g_ran;

xb::Value record(xb::Args&) {
    g_ran.push_back(xb::procName(0));
    return xb::Value::logic(true);
}

// Stands in for procedures that write or empty files while a test runs, then puts back the
// real ones.
class StandIns {
public:
    StandIns(std::initializer_list<std::pair<const char*, unsigned>> names) {
        for (auto& [name, flags] : names) {
            xb::ProcEntry* e = xb::procEntry(name);
            saved_.push_back({e, e->fn, e->flags});
            xb::registerProc(name, record, flags);
        }
    }
    ~StandIns() {
        for (auto& s : saved_) {
            s.entry->fn = s.fn;
            s.entry->flags = s.flags;
        }
    }

private:
    struct Saved {
        xb::ProcEntry* entry;
        xb::ProcFn fn;
        unsigned flags;
    };
    std::vector<Saved> saved_;
};

struct KeyBindingBounds : ::testing::Test {
    ~KeyBindingBounds() override {
        xb::restoreKeyBindings(keys);
        xb::clearTypeahead();
        xb::clearMemvars();
        xb::settings() = saved;
    }
    bool ready = (xb::initRuntime(), true);  // before the stand-ins replace what it registers
    xb::Settings saved = xb::settings();
    xb::HeadlessTerminal term;
    xb::KeyBindings keys = xb::saveKeyBindings();
    // as the system registers them: the table functions denied by name, its own writers by flag
    StandIns standIns{{"DBZAP", 0u},
                      {"DBPACK", 0u},
                      {"__DBCOPY", 0u},
                      {"CREATETXT", xb::PROC_NOT_FROM_TEXT},
                      {"CREATEDIR", xb::PROC_NOT_FROM_TEXT},
                      {"T_HOT", 0u}};
};

TEST_F(KeyBindingBounds, ANameBoundByStoredTextIsCheckedWhenItsKeyFires) {
    const char* bindings[] = {
        R"(SETKEY(28, "DBZAP"))",          R"(SETKEY(28, "dbzap  "))",          R"(SETKEY(28, "__DbCopy"))",
        R"(SETKEY(28, "DBPACK"))",         R"(SETKEY(28, "CreateTxt"))",        R"(SETKEY(28, "CREATEDIR"))",
        R"(k := "DBZAP", SETKEY(28, @k))", R"(EVAL({|| SETKEY(28, "DBZAP")}))", R"(SETKEY(28, {|| DBZAP()}))",
    };
    std::vector<int> refused;
    xb::ErrorBlockScope answer([&](xb::Error& e) {
        refused.push_back(e.genCode);
        return xb::ErrorAnswer::byDefault();
    });
    for (const char* text : bindings) {
        SCOPED_TRACE(text);
        g_ran.clear();
        refused.clear();
        xb::evalText(std::string(text) + R"(, __KEYBOARD(CHR(28) + "z"))");
        EXPECT_TRUE(refused.empty());
        EXPECT_EQ(xb::inkeyWait(0), 'z');  // the wait state runs the binding, then reads on
        EXPECT_TRUE(g_ran.empty());
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0], xb::EG_NOFUNC);
        // kept through the save and restore that screens make around their own keys
        xb::KeyBindings mine = xb::saveKeyBindings();
        xb::setKey(28, xb::Value());
        xb::restoreKeyBindings(mine);
        xb::keyboard("\x1Cz");
        EXPECT_EQ(xb::inkeyWait(0), 'z');
        EXPECT_TRUE(g_ran.empty());
        xb::setKey(28, xb::Value());
    }
}

TEST_F(KeyBindingBounds, OtherBindingsStillRun) {
    std::vector<int> refused;
    xb::ErrorBlockScope answer([&](xb::Error& e) {
        refused.push_back(e.genCode);
        return xb::ErrorAnswer::byDefault();
    });
    // stored text binds a name it may call
    xb::evalText(R"(SETKEY(28, "T_HOT"))");
    EXPECT_EQ(xb::getKey(28).s(), "T_HOT");
    xb::keyboard("\x1Cz");
    EXPECT_EQ(xb::inkeyWait(0), 'z');
    EXPECT_EQ(g_ran, std::vector<std::string>{"T_HOT"});
    // the program binds its own procedures, whatever stored text may call
    g_ran.clear();
    xb::setKey(28, xb::Value::str("CREATETXT"));
    xb::callProc("SETKEY", {xb::Value::num(29), xb::Value::str("DBZAP")});
    xb::keyboard("\x1C\x1Dz");
    EXPECT_EQ(xb::inkeyWait(0), 'z');
    EXPECT_EQ(g_ran, (std::vector<std::string>{"CREATETXT", "DBZAP"}));
    EXPECT_TRUE(refused.empty());
    xb::setKey(29, xb::Value());
}

}  // namespace
