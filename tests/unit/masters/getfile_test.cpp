/*
 * Checks RSTRING, which edits a line in place so that a separator inside a quoted part is removed
 * together with the quote marks, while separators outside quotes and a quote that is never closed
 * are handled as the cases show.
 */
#include <gtest/gtest.h>

#include <string>

#include "masters/getfile.h"

namespace {

struct RstringCase {
    std::string in, out;
};

TEST(Rstring, SeparatorsInsideQuotesAreDroppedAndTheQuotesWithThem) {
    const RstringCase cases[] = {
        {R"(PN-100,"1,250.00",,,940)", "PN-100,1250.00,,,940"},
        {R"("NEFT, INV 12","a,b,c",5)", "NEFT INV 12,abc,5"},
        {"plain,line", "plain,line"},
        {R"(open "quote, never closed)", "open quote never closed"},
        {"   ", "   "},
        {"", ""},
    };
    for (const RstringCase& c : cases) {
        std::string text = c.in;
        kx::RSTRING(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    // The quote and separator characters can be passed in; here single quotes guard semicolons, so
    // the quoted "b;c" loses both its quotes and its semicolon.
    std::string semi = "a;'b;c';d";
    kx::RSTRING(semi, '\'', ';');
    EXPECT_EQ(semi, "a;bc;d");
}

}  // namespace
