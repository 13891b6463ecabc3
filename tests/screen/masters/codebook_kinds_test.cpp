// Kinds added to the code book from outside it: a kind registered with its texts and flags is
// entered on the generic screen, a kind with its own screen is handed to it, and the table a
// kind lives in follows its row.
#include <string>
#include <vector>

#include "masters/codebook.h"
#include "masters/procs.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// What the stand-in screen of a kind was called with.
std::vector<std::string>& screenCalls() {
    static std::vector<std::string> calls;
    return calls;
}
void ownScreen(std::string_view kind, std::string_view code, std::string_view mode) {
    screenCalls().push_back(std::string(kind) + "|" + std::string(code) + "|" + std::string(mode));
}

// Two kinds a new subsystem might bring: a priced code on the generic screen and a kind with a
// screen of its own kept in sysmain.
const kx::CodeBookKind kNewKinds[] = {
    {.kind = 'Z',
     .codePrompt = "Enter alphabet code for the tariff",
     .namePrompt = "Enter Name of the tariff",
     .width = 12,
     .flags = kx::kKindFactor},
    {.kind = 'Y', .flags = kx::kKindSysmain, .screen = ownScreen},
};

class CodeBookKindsTest : public kxtest::UiTest {
protected:
    CodeBookKindsTest() {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kCodeBookProcs);
        useDataFolder();
        makeTable("sysfirm");
        screenCalls().clear();
    }
    bool gro(const std::string& keys, const std::string& kind, const std::string& code = "",
             const std::string& mode = "N") {
        return h.run(keys, [&] { kx::GRO(kind, code, mode); });
    }
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text)) return true;
        return false;
    }
};

TEST_F(CodeBookKindsTest, ARegisteredKindIsEnteredByItsRowAlone) {
    // Unknown until registered.
    EXPECT_EQ(kx::findCodeBookKind('Z'), nullptr);
    ASSERT_TRUE(gro("{Enter}", "Z"));
    EXPECT_TRUE(warned("Entry of this kind of code is not available here"));

    kx::registerCodeBookKinds(kNewKinds);
    ASSERT_TRUE(gro("TPEAK HOURS{Enter}1.5{Enter}", "Z"));
    EXPECT_TRUE(warned("Enter alphabet code for the tariff"));
    EXPECT_TRUE(warned("Enter Name of the tariff"));
    xb::dbSelectArea("sysfirm");
    ASSERT_TRUE(xb::dbSeek(Value::str("ZT"), 0));
    EXPECT_EQ(xb::rtrim(xb::fieldGet("VV").s()), "PEAK HOURS");
    // The factor its flag asks for, stored as the currency kind stores it.
    EXPECT_EQ(xb::fieldGet("VV1").s().substr(0, 10), "   1.50000");
    EXPECT_EQ(kx::codeBookTableOf("Z"), "sysfirm");
}

TEST_F(CodeBookKindsTest, AKindWithItsOwnScreenIsHandedToItWithTheCallersArguments) {
    kx::registerCodeBookKinds(kNewKinds);
    ASSERT_TRUE(gro("", "Y", "B", "2"));
    EXPECT_EQ(screenCalls(), (std::vector<std::string>{"Y|B|2"}));
    EXPECT_EQ(kx::codeBookTableOf("Y"), "sysmain");
    // The masters' own kinds keep their tables.
    EXPECT_EQ(kx::codeBookTableOf("q"), "sysmain");
    EXPECT_EQ(kx::codeBookTableOf("a"), "sysfirm");
}

}  // namespace
