// View codes added to the browser from outside it: a code registered with its line layout,
// headings, key help and edit procedure is listed and acted on by its row alone.
#include <string>
#include <vector>

#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/procs.h"
#include "ui/viewcode.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

kx::ViewLine tariffLine() {
    kx::ViewLine l;
    l.text = "TARIFF " + kx::viewFieldTrim("ANE");
    l.msg = "Tariff of " + kx::viewFieldTrim("ACE");
    return l;
}
std::vector<std::string> tariffKeys() { return {"<F2>=Change tariff", "<Dels>=Drop tariff"}; }
std::string tariffTable(const std::string&) { return "area"; }

// What the code's edit procedure was called with.
std::vector<std::string>& edits() {
    static std::vector<std::string> calls;
    return calls;
}
void tariffEdit(const std::string& addProc, const Value& key, const std::string& act) {
    edits().push_back(addProc + "|" + (key.isStr() ? key.s() : "?") + "|" + act);
}

// A code a new subsystem might bring.
const kx::ViewCode kTariffCodes[] = {
    {.codes = "Z",
     .line = tariffLine,
     .heads = {{{44, "Tariff"}}},
     .keys = tariffKeys,
     .flags = kx::kViewEditable | kx::kViewCodeKeys | kx::kViewFirstData,
     .table = tariffTable,
     .keyField = "ACE",
     .clearedKey = "-",
     .edit = tariffEdit},
};

class ViewCodeRegistryTest : public kxtest::UiTest {
protected:
    ViewCodeRegistryTest() {
        xb::registerProcs(kx::kBrowseProcs);
        useDataFolder();
        makeTable("area");
        for (const char* name : {"NIGHT", "PEAK"})  // in the order of the ACE index
            addRow({{"ACE", Value::str(std::string("T") + name[0])}, {"ANE", Value::str(name)}});
        xb::dbGoTop();
        edits().clear();
    }
    kx::ViewCall call() {
        kx::ViewCall c;
        c.fl = "Z";
        c.mes1 = "<Select tariff>";
        c.mes2 = "<New tariff>";
        c.prg = "TARIFF";
        return c;
    }
    static std::string var(const char* name) {
        Value* v = xb::findMemvar(name);
        return v && v->isStr() ? v->s() : std::string("?");
    }
};

TEST_F(ViewCodeRegistryTest, ARegisteredCodeLaysOutItsLinesAndHeadings) {
    kx::registerViewCodes(kTariffCodes);
    ASSERT_NE(kx::findViewCode("Z"), nullptr);
    const kx::ViewLine l = kx::HVIEW1("Z");
    EXPECT_EQ(l.text, "TARIFF NIGHT");
    EXPECT_EQ(l.msg, "Tariff of TN");
    EXPECT_EQ(kx::HVIEW("Z"), std::string(44, ' ') + "Tariff");
}

TEST_F(ViewCodeRegistryTest, TheBrowserListsAndEditsByTheRegisteredRow) {
    kx::registerViewCodes(kTariffCodes);
    kx::ViewCall c = call();
    ASSERT_TRUE(h.run("{Down}{F2}", [&] { kx::VIEW(c); }));
    ASSERT_FALSE(rec.shots.empty());
    const kxtest::Shot& first = rec.shots.front();
    EXPECT_TRUE(first.has(6, "TARIFF NIGHT"));
    EXPECT_TRUE(first.has(7, "TARIFF PEAK"));
    EXPECT_TRUE(first.has(5, "Tariff"));
    EXPECT_TRUE(first.has(24, "<F2>=Change tariff"));
    // The bar starts on the first record (the code's flag): Down takes the second.
    EXPECT_TRUE(first.has(23, "Tariff of TN"));
    EXPECT_EQ(edits(), (std::vector<std::string>{"TARIFF|TP   |2"}));

    kx::ViewCall del = call();
    xb::dbGoTop();
    ASSERT_TRUE(h.run("{Del}", [&] { kx::VIEW(del); }));
    EXPECT_EQ(edits().back(), "TARIFF|TN   |D");
    EXPECT_EQ(var("MVAR"), "-");
}

}  // namespace
