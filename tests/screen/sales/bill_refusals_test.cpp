// Bad input typed into the sales module: each refusal shows its message, the operator leaves
// the bill, and every file of the firm's data is byte for byte as it was.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/inuse.h"
#include "runtime/sys/paths.h"
#include "sales/driver.h"
#include "sales_fixture.h"

namespace {

using xb::Value;
namespace fs = std::filesystem;

// The bytes of every file of the firm folder but the node's work tables.
std::map<std::string, std::string> firmFiles(const std::string& firm) {
    // The skipped stems are the node's work tables plus seven named scratch tables. Stems are
    // lower-cased before the lookup, so the case of a file's name on disk does not matter. The
    // lookup only matches if the listed names are lower-case too.
    std::vector<std::string> work = kx::nodeWorkTables();
    for (const char* t : {"tbill", "nara3", "stemp", "tpacking", "tbpaid2", "tbpaid", "temp1a"}) work.push_back(t);
    std::map<std::string, std::string> out;
    // directory_iterator does not descend, so only the files directly in the firm folder are
    // compared, and anything that is not a regular file is passed over.
    for (const auto& e : fs::directory_iterator(xb::hostPath(firm))) {
        if (!e.is_regular_file()) continue;
        std::string stem = e.path().stem().string();
        // The char goes through unsigned char because std::tolower is undefined for negative
        // values other than EOF.
        for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (std::find(work.begin(), work.end(), stem) != work.end()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Entries are keyed by the full file name, extension included. A table's data and index
        // files are separate entries, and both are skipped when their stem is a work table.
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

// setUp runs after the settings are reset and before the snapshot, so the changes it makes to
// settings or tables are not counted as the module's. script is the keys answered at each prompt,
// and message is the text that must appear among the captured screens.
struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<kxtest::Answer> script;
    const char* message;
};

// The keys of a new bill up to the grid's first line for S0001, then what is typed there.
std::vector<kxtest::Answer> toTheLine(std::vector<kxtest::Answer> tail) {
    // The tail must leave the cursor in the grid line. The three pushes after it answer the
    // leave-without-saving question with Y and then Esc out of the list and the billing date, so
    // the module returns with every key used.
    std::vector<kxtest::Answer> s = {{"billing date", "{Enter}"},
                                     {"list: a new bill", "{Home}{Enter}"},
                                     {"date, document", "{Enter}{Enter}"},
                                     {"party", "S0001"},
                                     {"payment, series, number", "{Enter}{Enter}{Enter}"},
                                     {"grid: a new item", "{Home}{Enter}"},
                                     {"item", "00003"}};
    s.insert(s.end(), tail.begin(), tail.end());
    s.push_back({"grid: leave without saving", "{Esc}Y"});
    s.push_back({"list", "{Esc}"});
    s.push_back({"billing date", "{Esc}"});
    return s;
}
// The keys of a new bill up to the header field, then what is typed there and Esc back out.
std::vector<kxtest::Answer> toTheHeader(std::vector<kxtest::Answer> tail) {
    // There is no grid here, so the tail itself must Esc back out of the header to the list before
    // the last two keys close the list and the date.
    std::vector<kxtest::Answer> s = {{"billing date", "{Enter}"}, {"list: a new bill", "{Home}{Enter}"}};
    s.insert(s.end(), tail.begin(), tail.end());
    s.push_back({"list", "{Esc}"});
    s.push_back({"billing date", "{Esc}"});
    return s;
}

// The keys of a new hotel bill for S0001 up to the stay's dates and times of a line of 00003
// (its quantity entered as a stay), then what is typed there.
std::vector<kxtest::Answer> toTheHotelStay(std::vector<kxtest::Answer> tail) {
    // The hotel header asks for series and number before the party and has extra fields after it,
    // so its key sequence differs from toTheLine. {Down 6} moves to the stay's dates and times.
    std::vector<kxtest::Answer> s = {
        {"billing date", "{Enter}"},
        {"list: a new bill", "{Home}{Enter}"},
        {"date, document, series, number", "{Enter}{Enter}{Enter}{Enter}"},
        {"party", "S0001"},
        {"payment, members", "{Enter}{Enter}"},
        {"booking, cities, departure, ID proof and its number", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
        {"grid: a new item", "{Home}{Enter}"},
        {"item", "00003"},
        {"goods head, Tab on the quantity", "{Enter}{Tab}"},
        {"the stay's dates and times", "{Down 6}{Enter}"}};
    s.insert(s.end(), tail.begin(), tail.end());
    s.push_back({"grid: leave without saving", "{Esc}Y"});
    s.push_back({"list", "{Esc}"});
    s.push_back({"billing date", "{Esc}"});
    return s;
}

// Sets the price (IPE1) of item, the rate a new line of it takes.
void setPrice(const char* item, double price) {
    // If the seek fails, ASSERT_TRUE returns from setPrice only and the test goes on. The record
    // is locked before fieldPut and unlocked after the commit.
    xb::dbSelectArea("product");
    kx::SETORDER("IIC");
    ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
    kx::RECLOCK();
    xb::fieldPut("IPE1", Value::num(price, 2));
    xb::dbCommit();
    xb::dbUnlock();
}
// Lines of a price, asked no rate: the figures come from the quantity and the item's price.
std::function<void()> pricedLines(double price) {
    // price is captured by value because the lambda runs later in the loop, after pricedLines has
    // returned. Z_RATE "N" means no rate is asked, so the line's figures come from the quantity
    // and IPE1.
    return [price] {
        kx::rs::Z_RATE.set(Value::str("N"));
        setPrice("00003", price);
        setPrice("00004", price);
    };
}
// At a price of 1250 the line's amount is 99999999.999 × 1250 = 124999999998.75, which is refused
// for BAT. At 99 the line's amount is 9899999999.90; that case's expected refusal comes at F4, for
// the invoice amount with its tax (P_AMT).
const char* const kHugeQuantity = "{Enter}99999999.999{Enter}";  // goods head, the largest quantity

class BillRefusals : public kxtest::SalesScreen {};

TEST_F(BillRefusals, EachRefusalShowsItsMessageAndLeavesEveryFileAsItWas) {
    // One bill of S0001 with a line of 00003 is saved first, so the files compared already hold a
    // bill that the module could touch.
    saveBill("S0001", "0", {{"00003", 1, 1000}});
    const Case cases[] = {
        {"a date outside the year",
         [] { kx::rs::DATE2.set(Value::date(xb::today() - 1)); },
         {{"billing date: today, after the year", "{Enter}"}, {"refusal", "x"}, {"leave", "{Esc}"}},
         " Beyond the financial year"},
        {"a weekly holiday",
         [] { kx::rs::CCH3.set(Value::str(std::to_string(xb::dateDow(xb::today())))); },
         {{"billing date: today, the holiday", "{Enter}"}, {"refusal", "x"}, {"leave", "{Esc}"}},
         "Not a working day"},
        {"a series outside the user's list", [] { kx::rs::Z_BIL.set(Value::str("B")); },
         toTheHeader({{"date, document", "{Enter}{Enter}"},
                      {"party", "S0001"},
                      {"payment, series A", "{Enter}{Enter}"},
                      {"refusal", "x"},
                      {"back out of the header", "{Esc}{Esc}{Esc}{Esc}{Esc}"}}),
         "Bill series not allowed"},
        {"an unknown party", [] {},
         toTheHeader({{"date, document", "{Enter}{Enter}"},
                      {"party", "Z9999"},
                      {"refusal", "x"},
                      {"back out of the header", "{Esc}{Esc}{Esc}"}}),
         "Not a valid Customer code:Z9999"},
        {"an unknown goods head", [] {},
         toTheLine({{"goods head", "G9999"}, {"refusal", "x"}, {"back to the item, out of the line", "{Esc}{Esc}"}}),
         "Not a valid account code:G9999"},
        {"an unknown godown", [] { kx::rs::I_GOD.set(Value::str("Y")); },
         toTheLine({{"godown", "D9999"}, {"refusal", "x"}, {"back to the item, out of the line", "{Esc}{Esc}"}}),
         "Such godown/shop/barnch name does not exists"},
        {"a negative quantity without the right", [] { kx::rs::Q_ALLOW.set(Value::str("N")); },
         toTheLine({{"goods head, quantity", "{Enter}-2{Enter}"},
                    {"refusal", "x"},
                    {"back to the item, out of the line", "{Esc}{Esc}{Esc}"}}),
         "negative qty not allowed"},
        {"a gross amount at rate 0",
         [] {
             // Setting IPE1 to 0 makes the line's rate 0, which is what makes the gross-amount
             // field refuse to derive a quantity. NT2 is set to 10 as well.
             xb::dbSelectArea("product");
             kx::SETORDER("IIC");
             ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
             kx::RECLOCK();
             xb::fieldPut("IPE1", Value::num(0, 2));
             xb::fieldPut("NT2", Value::num(10, 4));
             xb::dbCommit();
             xb::dbUnlock();
         },
         toTheLine({{"goods head, Tab on the quantity", "{Enter}{Tab}"},
                    {"the gross amount", "{Down}{Down}{Down}{Down}{Enter}"},
                    {"refusal", "x"},
                    {"back to the item, out of the line", "{Esc}{Esc}{Esc}"}}),
         "Rate of item is zero,gross amount can't give quantity"},
        {"a check-out date before the check-in", [] { kx::rs::MFCODE.set(Value::str("d")); },
         toTheHotelStay({{"check-in, a check-out the day before", "01/04/202612:0031/03/2026"},
                         {"refusal", "x"},
                         {"out of the stay, back to the item, out of the line", "{Esc}{Esc}{Esc}{Esc}"}}),
         "Invaild check-out date"},
        {"a check-out time past the day's hours", [] { kx::rs::MFCODE.set(Value::str("d")); },
         toTheHotelStay({{"check-in, check-out at 25:00", "01/04/202612:0003/04/202625:00"},
                         {"refusal", "x"},
                         {"out of the stay, back to the item, out of the line", "{Esc}{Esc}{Esc}{Esc}"}}),
         "Invalid time"},
        // Figures too large for a field: the line (or the bill) is refused, the bill stays open.
        {"a line whose amount is too large", pricedLines(1250),
         toTheLine({{"goods head, quantity", kHugeQuantity},
                    {"discount", "{Enter}"},
                    {"refusal", "x"},
                    {"back to the discount, out of the line", "{Esc}{Esc}{Esc}{Esc}"}}),
         "Figure too large for BAT: nothing saved"},
        {"a bill whose invoice amount with its tax is too large", [] { setPrice("00003", 99); },
         toTheLine({{"goods head, quantity", kHugeQuantity},
                    {"rate, left at the master's: no master-rate question", "{Enter}"},
                    {"grid: F4 finishes", "{F4}"},
                    {"refusal", "x"}}),
         "Figure too large for P_AMT: nothing saved"},
    };
    // The fixture's MFCODE and Z_RATE are read once and put back on each pass, because some cases
    // overwrite them.
    const Value demoBusiness = kx::rs::MFCODE.value();
    const Value demoRates = kx::rs::Z_RATE.value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the shots makes shown() look only at this case's screens, so an earlier case's
        // message cannot satisfy a later one.
        rec.shots.clear();
        // The baseline for each case: a year ending 300 days ahead puts today inside it, an empty
        // CCH3 names no holiday, no series limit, no godowns and negative quantities allowed. Each
        // case's setUp then changes only what it needs; for example, DATE2 = today − 1 puts today
        // after the year.
        kx::rs::DATE2.set(Value::date(xb::today() + 300));
        kx::rs::CCH3.set(Value::str(""));
        kx::rs::Z_BIL.set(Value::str(""));
        kx::rs::I_GOD.set(Value::str("N"));
        kx::rs::Q_ALLOW.set(Value::str("Y"));
        kx::rs::MFCODE.set(demoBusiness);
        kx::rs::Z_RATE.set(demoRates);
        c.setUp();
        // Without this close, setUp's buffered writes could reach the disk only after the snapshot
        // and be blamed on the module.
        xb::dbCloseAll();  // every buffer written: the module opens what it needs
        const auto before = firmFiles(firm);
        // keysLeft of 0 shows every scripted answer was used, so the refusal came at the prompt
        // the script expects and the exit keys ran.
        EXPECT_TRUE(h.run(c.script, [] { kx::ASPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(shown(c.message));
        xb::dbCloseAll();
        const auto after = firmFiles(firm);
        // A file added or removed shows up here. The assertion stops the test before after.at()
        // would throw for a missing name.
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
        // The tables were closed for the comparison, so they are reopened and indexed before the
        // next case's setUp and the module use them.
        kx::openSaleTables();
        kx::indexBillTables();
    }
}

}  // namespace
