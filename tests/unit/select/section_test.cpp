// The GSTR-1 section of a sale bill and the marking of the bills of one section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include "sales_fixture.h"
#include "select/gstsection.h"
#include "select/selection.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using seltest::Line;
using xb::Value;

class Sections : public seltest::SalesFirm {
protected:
    void SetUp() override {
        SalesFirm::SetUp();
        party("R0000", "0", "20240101");  // registered
        party("R0LAT", "0", "20250101");  // registered later in the year
        party("R1LAT", "1", "20240601");  // type 1, registered from June
        party("U2HOM", "2", "");          // unregistered, home state
        party("U5OUT", "5", "");          // unregistered, other state
        party("O6SEA", "6", "");          // overseas
        party("L0000", "0", "20240101");  // the walk-in party
    }
    const std::vector<Line> taxed = {{"G0001", 180}};
};

TEST_F(Sections, EachBillFallsInItsSection) {
    struct Case {
        const char* bbn;
        const char* date;
        const char* party;
        const char* doc;
        double total;
        std::vector<Line> lines;
        const char* supply;
        const char* ref;
        const char* section;  // "" none
    };
    const std::vector<Line> t = taxed;
    const std::vector<Case> cases = {
        // On the GSTIN date, with an untaxed line of tax group "0".
        {"0000001", "20240101", "R0000", "0", 1000, {{"G0001", 0}}, "1", "", "B2B"},
        {"0000002", "20240301", "R0000", "3", 1000, t, "1", "0000001", "B2BA"},
        // The limit by the bill's date, both sides of both limits.
        {"0000003", "20240731", "U5OUT", "0", 250000.01, t, "1", "", "B2CL"},
        {"0000004", "20240801", "U5OUT", "0", 100000.01, t, "1", "", "B2CL"},
        {"0000005", "20240501", "R1LAT", "0", 300000, t, "1", "", "B2CL"},
        {"0000006", "20240731", "U5OUT", "0", 250000.00, t, "1", "", "B2CS"},
        {"0000007", "20240801", "U5OUT", "0", 100000.00, t, "1", "", "B2CS"},
        {"0000008", "20240801", "U2HOM", "0", 300000, t, "1", "", "B2CS"},
        {"0000009", "20240501", "R0LAT", "0", 900000, t, "1", "", "B2CS"},
        {"0000010", "20240710", "U5OUT", "3", 300000, t, "1", "0000005", "B2CLA"},
        {"0000011", "20240901", "U2HOM", "3", 1000, t, "1", "0000008", "B2CSA"},
        // A note dated on the GSTIN date.
        {"0000012", "20240101", "R0000", "1", -500, t, "1", "0000001", "CDNR"},
        {"0000013", "20240601", "R0000", "0", 0, {{"G0007", 0, "o0000"}}, "1", "", "CDNR"},
        {"0000014", "20240601", "R0000", "3", -400, t, "1", "0000012", "CDNRA"},
        {"0000015", "20240701", "U5OUT", "1", -1000, t, "1", "0000005", "CDNUR"},
        {"0000016", "20240701", "U5OUT", "4", 300000, t, "1", "0000005", "CDNUR"},
        {"0000017", "20240715", "U5OUT", "3", 2000, t, "1", "0000016", "CDURA"},
        // An export to an overseas party, a registered type with no GSTIN date.
        {"0000018", "20240601", "O6SEA", "0", 50000, t, "2", "", "EXP"},
        {"0000019", "20240610", "O6SEA", "3", 50000, t, "2", "0000018", "EXPA"},
        {"0000020", "20240601", "U5OUT", "0", 400000, t, "2", "", "EXP"},
        {"0000021", "20240601", "U2HOM", "3", 1000, {{"G0001", 180, "ADV01"}}, "1", "", "ATADJ"},
        {"0000022", "20240601", "R0000", "0", 1000, {{"G0007", 0}}, "1", "", "EXEMP"},
        // No rule takes these: an amendment of nothing, a party or referred bill that is missing.
        {"0000023", "20240601", "U2HOM", "3", 1000, t, "1", "", ""},
        {"0000024", "20240601", "ZZZZZ", "0", 1000, t, "1", "", ""},
        {"0000025", "20240601", "R0000", "3", 1000, t, "1", "0999999", ""},
    };
    std::map<std::string, uint32_t> recs;
    for (const Case& c : cases) recs[c.bbn] = bill(c.bbn, c.date, c.party, c.doc, c.total, c.lines, c.supply, c.ref);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bbn);
        sel("btemp");
        xb::dbGoTo(recs[c.bbn]);
        kx::SectionBill b;
        kx::readSectionBill(b);
        EXPECT_EQ(kx::sectionOf(b), c.section);
        // By name, as the return calls it.
        sel("btemp");
        xb::dbGoTo(recs[c.bbn]);
        Value found = Value::logic(false), section = Value::str(""), group = Value::str("");
        xb::ArgList args;
        args.addRef(found);
        args.addRef(section);
        args.add(Value::str(c.doc));
        args.add(Value());
        args.add(Value());
        args.addRef(group);
        xb::callProc("GETSECTION", std::move(args));
        EXPECT_EQ(found.l(), *c.section != 0);
        if (*c.section) {
            EXPECT_EQ(section.s(), std::string(c.section) + " ");
        }
    }
}

TEST_F(Sections, EveryRuleThatHoldsIsListed) {
    struct Case {
        const char* bbn;
        const char* date;
        const char* party;
        const char* doc;
        double total;
        std::vector<Line> lines;
        const char* ref;
        std::vector<std::string> sections;
    };
    const std::vector<Line> advance = {{"G0001", 180}, {"G0001", 18, "ADV01"}};
    const std::vector<Line> mixed = {{"G0001", 180}, {"G0007", 0}};
    const std::vector<Case> cases = {
        {"0000001", "20240601", "R0000", "0", 1000, advance, "", {"B2B", "ATADJ"}},
        {"0000002", "20240601", "U2HOM", "0", 1000, mixed, "", {"B2CS", "EXEMP"}},
        {"0000003", "20240601", "U5OUT", "0", 300000, advance, "", {"B2CL", "ATADJ"}},
        // An amendment of a known invoice amends the advance adjusted by it.
        {"0000004", "20240610", "R0000", "3", 1000, advance, "0000001", {"B2BA", "AADJA"}},
        // An invoice carrying the note item is both an invoice and a note.
        {"0000005", "20240601", "R0000", "0", 1000, {{"G0001", 180}, {"G0001", 18, "o0000"}}, "", {"B2B", "CDNR"}},
        // A note against a large invoice to an unregistered party stays out of the small-bill
        // summary.
        {"0000006", "20240701", "U5OUT", "1", -1000, advance, "0000003", {"CDNUR", "ATADJ"}},
        {"0000007", "20240601", "R0000", "0", 1000, {{"G0001", 180}}, "", {"B2B"}},
    };
    std::map<std::string, uint32_t> recs;
    for (const Case& c : cases) recs[c.bbn] = bill(c.bbn, c.date, c.party, c.doc, c.total, c.lines, "1", c.ref);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bbn);
        sel("btemp");
        xb::dbGoTo(recs[c.bbn]);
        kx::SectionBill b;
        kx::readSectionBill(b);
        EXPECT_EQ(kx::sectionsOf(b), c.sections);
        EXPECT_EQ(kx::sectionOf(b), c.sections.front()) << "the first of them for the callers that want one";
    }
    // The marking finds a bill in each of its sections.
    set("DR_1", "20240601");
    set("DR_2", "20240630");
    kx::GSTSECTION("ATADJ");
    EXPECT_TRUE(kx::hasMark("btemp", recs["0000001"], "GST_SEC"));
    EXPECT_TRUE(kx::hasMark("btemp", recs["0000003"], "GST_SEC"));
    EXPECT_FALSE(kx::hasMark("btemp", recs["0000004"], "GST_SEC"));
    EXPECT_FALSE(kx::hasMark("btemp", recs["0000007"], "GST_SEC"));
    kx::GSTSECTION("EXEMP");
    EXPECT_TRUE(kx::hasMark("btemp", recs["0000002"], "GST_SEC"));
    EXPECT_FALSE(kx::hasMark("btemp", recs["0000001"], "GST_SEC"));
}

TEST_F(Sections, TheLimitFollowsTheBillsDate) {
    EXPECT_EQ(kx::b2clLimit("20240731"), 250000);
    EXPECT_EQ(kx::b2clLimit("20240801"), 100000);
    EXPECT_EQ(kx::b2clLimit("20250101"), 100000);
}

TEST_F(Sections, MarkingTheBillsOfASection) {
    const uint32_t big = bill("0000001", "20240731", "U5OUT", "0", 250000.01, taxed);
    const uint32_t small = bill("0000002", "20240731", "U5OUT", "0", 1000, taxed);
    const uint32_t walkIn = bill("0000003", "20240801", "L0000", "0", 300000, taxed);
    const uint32_t later = bill("0000004", "20241001", "U5OUT", "0", 300000, taxed);
    const uint32_t earlier = bill("0000005", "20240601", "U5OUT", "0", 300000, taxed);
    auto marked = [](uint32_t rec) { return kx::hasMark("btemp", rec, "GST_SEC"); };

    set("DR_1", "20240701");
    set("DR_2", "20240930");
    kx::setMark("btemp", earlier, "GST_SEC", false);
    kx::setMark("btemp", later, "GST_SEC", true);
    kx::setMark("btemp", walkIn, "GST_SEC", true);
    kx::GSTSECTION("B2CL");
    EXPECT_TRUE(marked(big));
    EXPECT_FALSE(marked(small));
    EXPECT_FALSE(marked(walkIn)) << "the walk-in party's bills are never marked";
    EXPECT_TRUE(marked(later)) << "bills outside the period keep their marks";
    EXPECT_FALSE(marked(earlier));

    // The filter on the mark (with the period) yields the marked bills of the period.
    set("GST_SEC", "Y");
    kx::MRP5XX();
    sel("btemp");
    std::vector<uint32_t> seen;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) seen.push_back(xb::recNo());
    EXPECT_EQ(seen, (std::vector<uint32_t>{big}));

    // No section: every bill of the period unmarked, so the filter yields none of them.
    kx::GSTSECTION("");
    EXPECT_FALSE(marked(big));
    EXPECT_TRUE(marked(later));
    kx::MRP5XX();
    sel("btemp");
    seen.clear();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) seen.push_back(xb::recNo());
    EXPECT_TRUE(seen.empty());

    // No period: the firm's year, and the period is empty again afterwards.
    set("DR_1", "");
    set("DR_2", "");
    kx::GSTSECTION("B2CL");
    EXPECT_TRUE(marked(big));
    EXPECT_TRUE(marked(later));
    EXPECT_TRUE(marked(earlier));
    EXPECT_EQ(xb::getMemvar("DR_1").s(), "");
    EXPECT_EQ(xb::getMemvar("DR_2").s(), "");
    sel("btemp");
    EXPECT_EQ(xb::dbFilter(), "") << "the sale headers are left without a filter";
    EXPECT_EQ(xb::indexOrd(), 1);
}

TEST_F(Sections, TwoNodesMarkingAtOnceEachGetTheirOwnBills) {
    std::vector<std::string> b2cl, b2cs;
    for (int i = 0; i < 20; ++i) {
        char bbn[8];
        std::snprintf(bbn, sizeof bbn, "%07d", i + 1);
        const bool large = i % 2 == 0;
        bill(bbn, "20240710", "U5OUT", "0", large ? 300000 : 1000, taxed);
        (large ? b2cl : b2cs).push_back(bbn);
    }
    xb::dbCloseAll();
    auto open = [](const std::string& name) {
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\" + name, name, 1)) << name;
        for (const auto& ix : kxtest::tableIndexes(name)) ASSERT_TRUE(xb::dbSetIndex("C:\\FIRM\\" + ix.first));
        xb::dbSetOrder(1);
    };
    kxtest::runNodes(
        2,
        [&](int) {
            for (const char* t : {"master", "product", "btemp", "bills"}) open(t);
        },
        [&](int n) {
            const std::vector<std::string>& mine = n == 0 ? b2cl : b2cs;
            set("DR_1", "20240701");
            set("DR_2", "20240731");
            set("GST_SEC", "Y");
            for (int round = 0; round < 10; ++round) {
                kx::GSTSECTION(n == 0 ? "B2CL" : "B2CS");
                ::usleep(2000);
                kx::MRP5XX();
                xb::dbSelectArea(std::string_view("btemp"));
                std::vector<std::string> seen;
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) seen.push_back(xb::fieldGet("BBN").s());
                if (seen != mine) throw std::runtime_error("node " + std::to_string(n) + " saw another node's bills");
            }
        });
}

}  // namespace

// One walk over many bills (fields found once, masters read once) reads each bill as a read of
// that bill alone does, in any order and twice over; the line callback stands on each line of
// the bill in turn and may leave another area selected.
TEST_F(Sections, AWalkReadsEachBillAsASingleReadDoes) {
    const std::vector<Line> advance = {{"G0001", 180}, {"G0001", 18, "ADV01"}};
    const std::vector<Line> mixed = {{"G0001", 180, "I0001"}, {"G0007", 0, "I0002"}, {"G0001", 9, "I0003"}};
    struct Case {
        const char* bbn;
        const char* date;
        const char* party;
        const char* doc;
        double total;
        std::vector<Line> lines;
        const char* ref;
    };
    const std::vector<Case> cases = {
        {"0000001", "20240601", "R0000", "0", 1000, advance, ""},
        {"0000002", "20240601", "U2HOM", "0", 1000, mixed, ""},
        {"0000003", "20240601", "U5OUT", "0", 300000, advance, ""},
        {"0000004", "20240610", "R0000", "3", 1000, advance, "0000001"},
        {"0000005", "20240701", "U5OUT", "1", -1000, mixed, "0000003"},
        {"0000006", "20240601", "ZZZZZ", "0", 1000, {}, ""},  // no party, no lines
    };
    std::vector<uint32_t> recs;
    for (const Case& c : cases) recs.push_back(bill(c.bbn, c.date, c.party, c.doc, c.total, c.lines, "1", c.ref));
    kx::SectionWalk walk;
    for (int round = 0; round < 2; ++round)
        for (size_t n = cases.size(); n-- > 0;) {
            const Case& c = cases[n];
            SCOPED_TRACE(c.bbn);
            sel("btemp");
            xb::dbGoTo(recs[n]);
            kx::SectionBill alone;
            const bool foundAlone = kx::readSectionBill(alone);
            sel("btemp");
            xb::dbGoTo(recs[n]);
            kx::SectionBill walked;
            std::vector<std::string> items;
            const bool foundWalked = kx::readSectionBill(walked, "btemp", "bills", &walk, [&] {
                items.push_back(kx::ftextTrim("BIC"));
                sel("master");  // the walk selects the lines again
            });
            EXPECT_EQ(foundWalked, foundAlone);
            EXPECT_EQ(kx::sectionsOf(walked), kx::sectionsOf(alone));
            EXPECT_EQ(walked.refFound, alone.refFound);
            EXPECT_EQ(walked.refDate, alone.refDate);
            EXPECT_EQ(walked.partyType, alone.partyType);
            ASSERT_EQ(walked.lines.size(), c.lines.size());
            std::vector<std::string> wanted;
            for (size_t i = 0; i < c.lines.size(); ++i) {
                wanted.push_back(c.lines[i].item);
                EXPECT_EQ(walked.lines[i].advance, alone.lines[i].advance);
                EXPECT_DOUBLE_EQ(walked.lines[i].tax, c.lines[i].tax);
            }
            EXPECT_EQ(items, wanted) << "the callback stands on each line in turn";
            EXPECT_EQ(xb::recNo(), recs[n]) << "the headers stand where they stood";
        }
}
