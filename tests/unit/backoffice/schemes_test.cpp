// Scheme structures stored by scope on the demo firm: a scope replaced as a whole, its rows
// numbered and their minimum items kept in scheme0, freed rows and items reused, RIPRG, and
// several nodes saving scopes at once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backoffice/procs.h"
#include "backoffice/schemes.h"
#include "core/fields.h"
#include "format_lines.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;

kx::SchemeRow row(const std::string& iin, double sre, double smv, std::set<std::string> items) {
    kx::SchemeRow r;
    r.sigf = "0";
    r.sigc = "00004";
    r.sst = "1";
    r.san = "1";
    r.fbase = "0";
    r.iin = iin;
    r.sre = sre;
    r.smv = smv;
    r.svy = "20260401";
    r.svy0 = "20270331";
    r.items = std::move(items);
    return r;
}

class SchemeStore : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(kx::openSchemeTables());
    }
    // The live rows of a table, and every record (live or freed).
    static int live(const char* alias) {
        xb::dbSelectArea(std::string_view(alias));
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) n += !xb::deleted();
        return n;
    }
    static uint32_t records(const char* alias) {
        xb::dbSelectArea(std::string_view(alias));
        return xb::lastRec();
    }
    // The minimum items of the live scheme0 rows by entry.
    static std::map<double, std::set<std::string>> items() {
        std::map<double, std::set<std::string>> out;
        xb::dbSelectArea(std::string_view("scheme0"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) out[kx::fnum("ENT")].insert(kx::ftextTrim("SITC"));
        return out;
    }
};

TEST_F(SchemeStore, AScopeIsReplacedAsAWhole) {
    kx::saveSchemeScope("0", "C0000", "ALL", {row("TEN", 5, 10, {"00004", "00003"}), row("NONE", 2, 0, {"00004"})});
    kx::saveSchemeScope("0", "S0001", "SHREE", {row("OWN", 3, 0, {})});
    std::vector<kx::SchemeRow> got = kx::storedScope("0", "C0000");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].iin, "NONE");  // list order: by description
    EXPECT_TRUE(got[0].items.empty()) << "a row without a minimum keeps no items";
    EXPECT_EQ(got[1].items, (std::set<std::string>{"00003", "00004"}));
    EXPECT_NE(got[0].ent, got[1].ent);
    EXPECT_EQ(kx::seekText("scheme", "0C0000", "SCN"), "ALL");
    const uint32_t rows = records("scheme"), itemRows = records("scheme0");

    kx::saveSchemeScope("0", "C0000", "ALL", {row("TWENTY", 8, 20, {"00004"})});
    got = kx::storedScope("0", "C0000");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].iin, "TWENTY");
    EXPECT_EQ(live("scheme"), 2);
    // The old rows' items are freed with them: only the new row's item is live.
    EXPECT_EQ(items(), (std::map<double, std::set<std::string>>{{got[0].ent, {"00004"}}}));
    // Freed rows and items are taken again before the tables grow.
    EXPECT_EQ(records("scheme"), rows);
    EXPECT_EQ(records("scheme0"), itemRows);
    EXPECT_EQ(kx::storedScope("0", "S0001").size(), 1u);
}

TEST_F(SchemeStore, RiprgRemovesTheScopeAndItsItems) {
    kx::saveSchemeScope("0", "C0000", "ALL", {row("TEN", 5, 10, {"00004"})});
    kx::saveSchemeScope("1", "C0000", "ALL", {row("BUY", 1, 10, {"00003"})});
    xb::assignMemvar("MSSC", Value::str("0"));
    xb::assignMemvar("MSCC", Value::str("C0000"));
    kx::RIPRG();
    EXPECT_TRUE(kx::storedScope("0", "C0000").empty());
    const std::vector<kx::SchemeRow> kept = kx::storedScope("1", "C0000");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(items(), (std::map<double, std::set<std::string>>{{kept[0].ent, {"00003"}}}));
}

// Nodes replace their own scopes again and again at once: every scope ends with its last rows,
// every entry number is its own and no minimum item is lost or left behind.
TEST_F(SchemeStore, NodesSavingScopesAtOnceKeepEveryScopeWhole) {
    constexpr int kNodes = 4, kRounds = 15;
    xb::dbCloseAll();
    auto scope = [](int n) { return "S000" + std::to_string(n + 1); };
    kxtest::runNodes(
        kNodes, [](int) { ASSERT_TRUE(kx::openSchemeTables()); },
        [&](int n) {
            for (int r = 1; r <= kRounds; ++r) {
                std::vector<kx::SchemeRow> rows;
                for (int i = 0; i < 1 + r % 3; ++i) rows.push_back(row("R" + std::to_string(i), r, 10, {"00004"}));
                kx::saveSchemeScope("0", scope(n), "NODE", rows);
            }
        });
    ASSERT_TRUE(kx::openSchemeTables());
    std::set<double> ents;
    for (int n = 0; n < kNodes; ++n) {
        const std::vector<kx::SchemeRow> got = kx::storedScope("0", scope(n));
        EXPECT_EQ(got.size(), size_t(1 + kRounds % 3)) << scope(n);
        for (const kx::SchemeRow& r : got) {
            EXPECT_DOUBLE_EQ(r.sre, kRounds);
            EXPECT_EQ(r.items, (std::set<std::string>{"00004"}));
            EXPECT_TRUE(ents.insert(r.ent).second) << "entry " << r.ent << " twice";
        }
    }
    EXPECT_EQ(items().size(), ents.size());
}

class SchemeList : public SchemeStore {
protected:
    void SetUp() override {
        SchemeStore::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"master", "area", "crforms", "chforms", "cvforms"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
    }
    void TearDown() override {
        kxtest::endFormatPrinting();
        term.reset();
        SchemeStore::TearDown();
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// The structure list of every scope: scope by scope, rows in the order of their descriptions, the
// first row of a scope marked, the texts of the codes.
TEST_F(SchemeList, EveryScopeThroughAUserFormat) {
    kx::SchemeRow free = row("FREE GOODS", 0.1, 0, {});
    free.sst = "2";
    free.sah = "E0002";
    kx::saveSchemeScope("0", "C0000", "ALL", {row("TEN", 5, 10, {"00004"}), free});
    kx::saveSchemeScope("0", "S0001", "SHREE", {row("OWN", 3, 0, {})});
    designertest::writeFormat("030A", "'SCHEMES'",
                              "C017+ALLTRIM(C018)+' '+C003+' '+TRIM(C006)+' '+C007+C009+' '+C011+C013", "'END'");
    xb::assignMemvar("XPARTY", Value::str("ALL"));
    const std::vector<std::string> want = {
        "SCHEMES",
        "Y1 C0000 FREE GOODS Free item      0.1000 01/04/2026     0",
        "N1 C0000 TEN Disc percent   5.0000 01/04/2026    10",
        "Y2 S0001 OWN Disc percent   3.0000 01/04/2026     0",
        "END",
    };
    // The section printer places the line; the list's own text is compared.
    auto printed = [&] {
        std::vector<std::string> out = designertest::printThroughEngine(root, "030A");
        for (std::string& l : out) l = xb::ltrim(l);
        return out;
    };
    EXPECT_EQ(printed(), want) << term->dump();
    xb::assignMemvar("XPARTY", Value::str("0S0001"));
    const std::vector<std::string> one = printed();
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[1], "Y1 S0001 OWN Disc percent   3.0000 01/04/2026     0");
}

}  // namespace
