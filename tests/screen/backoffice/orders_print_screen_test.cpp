// The customer order printed from the list: F3 on a line of the demo firm's saved order, a disk
// file of kind TXT, through the demo's format "0581"; the file holds the party, the entry number
// and date, the line and the totals.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "accounts/shots.h"
#include "backoffice/orders.h"
#include "backoffice/procs.h"
#include "core/runstate.h"
#include "orders_seed.h"
#include "print/section.h"
#include "runtime/sys/files.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

class OrderListPrint : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::declarePrintRunState();
        kx::registerBackofficeProcs();
        today = xb::dateToDtos(xb::today());
    }
    // The demo's customer order: S0001, 10 x 00003 at 1250.00 on the goods account G0002.
    void orderListPrintSeed() { ASSERT_EQ(orderstest::seedCustomerOrder(today, {{"00003", 10, 1250}}), ""); }
    // The lines of a file of the tree (a DOS name), right-trimmed; none when it is missing.
    static std::vector<std::string> orderListPrintLines(const std::string& dosName) {
        std::ifstream in(xb::hostFileName(dosName), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\f')) l.pop_back();
            if (!l.empty()) lines.push_back(l);
        }
        return lines;
    }
    std::string today;
};

TEST_F(OrderListPrint, F3OnTheListPrintsTheOrderThroughTheDemoFormat) {
    orderListPrintSeed();
    if (HasFatalFailure()) return;
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"kind: D=Customer orders.", "{Enter}"},
                       {"date: today", "{Enter}"},
                       {"the list: F3 on the order's line", "{Down}{F3}"},
                       {"disk file", "Y"},
                       {"file name: order", "{Enter}"},
                       {"file type: TXT", "{Right}{Enter}"},
                       {"the list: leave", "{Esc}"},
                       {"kind: leave", "{Esc}"}},
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::string file = xb::alltrim(kx::rs::MFNAME.text());
    ASSERT_EQ(xb::upper(file.substr(file.size() > 9 ? file.size() - 9 : 0)), "ORDER.TXT") << file;
    const std::string date = today.substr(6, 2) + "/" + today.substr(4, 2) + "/" + today.substr(0, 4);
    // 10 x 1250.00 = 12500.00, CGST and SGST 9% each: 14750.00.
    const std::vector<std::string> want = {
        "DEMO TRADERS",
        "CUSTOMER ORDER",
        "Party : SHREE GANESH STORES",
        "Order : A-1  Date : " + date,
        std::string(80, '-'),
        xb::padr("WIRELESS KEYBOARD", 25) + xb::padl("10", 10) + xb::padl("1250.00", 11) + std::string(8, ' ') +
            xb::padl("12500.00", 13) + xb::padl("14750.00", 13),
        std::string(80, '-'),
        xb::padr("Amount", 25) + xb::padl("12500.00", 13),
        xb::padr("Tax", 25) + xb::padl("1125.00", 13) + xb::padl("1125.00", 13),
        xb::padr("Total", 25) + xb::padl("14750.00", 13),
    };
    EXPECT_EQ(orderListPrintLines(file), want) << h.dump();
}

// F3 on the first line of the list (no entry chosen) prints the register (EDPRG4R): output,
// sequence ("Destination" only for customer orders), "Sub Total ?" (Yes offered for party-wise),
// "Page Eject?" only after Yes; the demo has no register format, which is told.
TEST_F(OrderListPrint, F3OnTheFirstLineAsksTheRegistersOptions) {
    const struct {
        const char* kind;  // keys on the kind menu
        bool destination;
    } lists[] = {{"{Enter}", true}, {"{Up}{Enter}", false}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.kind);
        kxtest::ScreenHarness h;
        // The script ends at the sequence menu, which waits.
        EXPECT_FALSE(h.run({{"kind", l.kind},
                            {"date: today", "{Enter}"},
                            {"the list: F3 on its first line", "{F3}"},
                            {"output: printer", "{Enter}"}},
                           [] { kx::EDPRG1(); }));
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_NE(h.dump().find("Order No"), std::string::npos) << h.dump();
        EXPECT_EQ(h.dump().find("Destination") != std::string::npos, l.destination) << h.dump();
    }
    const struct {
        const char* keys;  // sequence, sub-total and page eject
        const char* seq;
        const char* sub;
        const char* eject;
    } options[] = {
        {"{Down}{Enter}{Enter}{Down}{Enter}", "1", "1", "1"},  // party-wise: sub-totals offered, page eject
        {"{Enter}{Enter}", "0", "0", "0"},                     // date-wise: none offered, no eject asked
        {"{Down 6}{Enter}{Down}{Enter}{Enter}", "6", "1", "0"},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.keys);
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        ASSERT_TRUE(h.run({{"kind: D=Customer orders.", "{Enter}"},
                           {"date: today", "{Enter}"},
                           {"the list: F3 on its first line", "{F3}"},
                           {"output: printer", "{Enter}"},
                           {"the options", o.keys},
                           {"no format 059", "{Enter}"},
                           {"the list: leave", "{Esc}"},
                           {"kind: leave", "{Esc}"}},
                          [] { kx::EDPRG1(); }))
            << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(xb::getMemvar("MSEQ").s(), o.seq);
        EXPECT_EQ(xb::getMemvar("MSEQ1").s(), o.sub);
        EXPECT_EQ(xb::getMemvar("MSEQ8").s(), o.eject);
        EXPECT_TRUE(kxtest::shownAtAKey(rec, "Print format 059 not found")) << h.dump();
    }
}

}  // namespace
