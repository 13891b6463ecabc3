// The sales register on the demo firm: the three bills of the second month (the setup tool's
// register demo data, saved through the bill-saving routine) gathered into wbtemp and printed
// through the demo format "0111"; the values of each band watched as it prints, the print file
// read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/fifo.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/folders.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "masters/chargeheads.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/register.h"
#include "reports/register_charges.h"
#include "reports/register_fixed.h"
#include "reports/register_gst.h"
#include "reports/register_items.h"
#include "reports/register_marks.h"
#include "reports/register_values.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/simplebill.h"
#include "screen/screen_harness.h"
#include "support/demo_firm.h"
#include "tools/dorvu/registerdata.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string var(const std::string& name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string("?");
}

// The values of the named print variables.
template <class Names>
std::map<std::string, std::string> take(const Names& names) {
    std::map<std::string, std::string> m;
    for (const char* n : names) m[n] = var(n);
    return m;
}

// A field of the rows of a table whose field key holds the value set to text.
void setWhere(const char* alias, const char* keyField, const std::string& key, const char* field,
              const std::string& value) {
    ASSERT_TRUE(xb::dbSelectArea(std::string_view(alias)));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::alltrim(xb::fieldGet(keyField).s()) != key) continue;
        ASSERT_TRUE(xb::dbRLock(xb::recNo()));
        xb::fieldPut(field, Value::str(value));
        xb::dbCommit();
        xb::dbUnlock();
    }
}

// What each band saw: one map of values a print of the band.
struct Seen {
    std::vector<std::map<std::string, std::string>> bills, lines, totals;
    int pageFeet = 0;
};

class SalesRegister : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        rs::MVL.set(Value::str("A"));
        rs::M_RO.set(Value::str(" "));
        addUnregisteredParty();
        dorvu::saveRegisterDemoBills();
        int m = 0, d = 0;
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
        kx::declarePrintRunState();
        rs::F_ASKPRN.set(Value::str("0"));
        rs::PRNTYPE.set(Value::str("0"));
        rs::PCONTROL.set(Value::str("1"));
        rs::O_PRG.set(Value::str(" "));
        rs::MPRINTER.set(Value::str("C:\\printer.out"));
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
    }
    void TearDown() override {
        kx::reg::setBandWatcher({});
        kx::reg::closeWorkTable();
        xb::closePrinterFiles();
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        xb::setConsole(true);
        term.reset();
        DemoFirm::TearDown();
    }
    // RAJU ELECTRONICS (S0004), unregistered, of the home state, as the full demo tree has him.
    static void addUnregisteredParty() {
        xb::dbSelectArea(std::string_view("master"));
        ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
        const Value dist = xb::fieldGet("DIST");
        ASSERT_TRUE(xb::dbAppend());
        const std::pair<const char*, const char*> fields[] = {
            {"MCE", "S0004"}, {"MNE", "RAJU ELECTRONICS"}, {"GP", "A"}, {"GP1", "B"}, {"CA2", "THANE"}, {"PVAT", "2"}};
        for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("DIST", dist);
        xb::dbCommit();
        xb::dbUnlock();
        xb::dbSelectArea(std::string_view("customer"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CCC", Value::str("S0004"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A coded name of area1 (godowns, item groups).
    static void addArea1(const std::string& code, const std::string& name) {
        xb::dbSelectArea(std::string_view("area1"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The demo items' codes by name.
    static std::map<std::string, std::string> itemCodes() {
        std::map<std::string, std::string> codes;
        xb::dbSelectArea(std::string_view("product"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            codes[xb::alltrim(xb::fieldGet("IIN").s())] = xb::alltrim(xb::fieldGet("IIC").s());
        return codes;
    }
    std::string day(int month, int d) const {
        return xb::dateToDtos(xb::dateEncode(month >= 4 ? year : year + 1, month, d));
    }
    // Gathers the period date-wise and prints it through the key into a text file; the file.
    std::string print(const std::string& key, const std::string& from, const std::string& to, Seen* seen = nullptr,
                      const std::string& subTotal = "0", bool purchase = false, const std::string& eject = "0") {
        kx::reg::GatherOptions g;
        g.from = from;
        g.to = to;
        g.purchase = purchase;
        g.vouchers = withVouchers;
        g.items = withItems;
        EXPECT_TRUE(kx::reg::openWorkTable(purchase));
        kx::reg::gather(g);
        auto put = [](const char* n, Value v) {
            if (Value* s = xb::findMemvar(n))
                *s = v;
            else
                xb::declarePublic(n, v);
        };
        put("MSEQ", Value::num(0));
        put("MSEQ1", Value::str(subTotal));
        put("MSEQ2", Value::str(eject));
        put("MDATE1", Value::str(from));
        put("MDATE2", Value::str(to));
        if (seen)
            kx::reg::setBandWatcher([seen](const std::string& band) {
                static const char* const bill[] = {"C002", "C003", "C005", "C442", "CG02", "CG04", "CG06", "CG07",
                                                   "CG15", "CG18", "CG41", "CG42", "CG47", "CG48", "CG49", "C068",
                                                   "C082", "C083", "C094", "C095", "C206", "C388", "C391", "C394",
                                                   "C397", "STR2", "C074", "CG40", "CG43", "CG45", "C087", "C282"};
                static const char* const line[] = {"DG07", "DG08", "DG15", "DG16", "DG18", "D327", "D301",
                                                   "D331", "D332", "D333", "D334", "D335", "D336"};
                static const char* const total[] = {"B001", "BG01", "BG02", "BG03", "BG04", "BG05", "BG06",
                                                    "BG07", "BG08", "BG09", "BG10", "BG15", "BG18", "BG32",
                                                    "BG35", "BG47", "BG50", "B100", "B397"};
                if (band.size() == 5 && band[4] == 'C') seen->bills.push_back(take(bill));
                if (band.size() == 5 && band[4] == 'D') seen->lines.push_back(take(line));
                if (band.size() == 5 && band[4] == 'B') seen->totals.push_back(take(total));
                if (band.size() == 5 && band[4] == 'P') ++seen->pageFeet;
            });
        rs::PCONTROL.set(Value::str("1"));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\REGISTER.TXT"));
        kx::A_PRINT3(key);
        kx::reg::setBandWatcher({});
        return readAll(root / "register.txt");
    }
    // The fixed layout of the sales (purchase) register of the period in a text file, further
    // options as in o; the file.
    std::string fixedRegister(bool purchase, const std::string& from, const std::string& to,
                              kx::reg::FixedOptions o = {}) {
        o.purchase = purchase;
        o.from = from;
        o.to = to;
        o.file = "C:\\FIXED.TXT";
        rs::PCONTROL.set(Value::str("1"));
        kx::reg::printFixedRegister(o);
        return readAll(root / "fixed.txt");
    }
    // A line more at the end of a band of a format.
    void addFormLine(const std::string& band, const std::string& text) {
        if (!xb::areaOf("chforms")) open("chforms");
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("chforms")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str(band));
        xb::fieldPut("SEQ", Value::num(900));
        xb::fieldPut("NR", Value::num(1));
        xb::fieldPut("ND1", Value::str(text));
        xb::fieldPut("KFILE", Value::str("0"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A purchase of one line written straight into the purchase tables; the line's tax on each of
    // its goods head's tax heads (BAX on the first, BAX1 on the second).
    struct Purchase {
        std::string key, date, party, series;
        int number = 0;
        std::string reverse, stock, vp, item, goods;
        double qty = 0, rate = 0;
        std::string due;
    };
    double addPurchase(const std::string& key, const std::string& date, const std::string& party,
                       const std::string& series, int number, const std::string& reverse = "0",
                       const std::string& stock = " ", const std::string& vp = " ", const std::string& item = "",
                       const std::string& goods = "", double qty = 0, double rate = 0, const std::string& due = "") {
        return addPurchase(Purchase{key, date, party, series, number, reverse, stock, vp, item, goods, qty, rate, due});
    }
    double addPurchase(const Purchase& p) {
        std::string why;
        if (!xb::areaOf("pbtemp")) {
            EXPECT_TRUE(kx::openPurchaseTables(&why)) << why;
        }
        const std::vector<kx::TaxHead> heads = p.goods.empty() ? std::vector<kx::TaxHead>{} : kx::taxHeads(p.goods);
        const double amount = p.qty * p.rate;
        double taxes[2] = {0, 0};
        for (size_t i = 0; i < heads.size() && i < 2; ++i)
            taxes[i] = xb::roundHalfAway(amount * heads[i].rate / 100, 2);
        const double total = amount + taxes[0] + taxes[1];
        xb::dbSelectArea(std::string_view("pbtemp"));
        EXPECT_TRUE(xb::dbAppend());
        const std::pair<const char*, std::string> texts[] = {
            {"BBN", p.key},         {"BDE", p.date}, {"BSC", p.party}, {"BCE", "0"},  {"BNK2", p.series},
            {"REVERSE", p.reverse}, {"VP", p.vp},    {"VTYPE", "A"},   {"Q8", p.due}, {"BNK1", p.date}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("BNK", Value::num(p.number));
        xb::fieldPut("BTOT", Value::num(total, 2));
        xb::dbCommit();
        xb::dbUnlock();
        if (p.item.empty()) return total;
        xb::dbSelectArea(std::string_view("pbills"));
        EXPECT_TRUE(xb::dbAppend());
        const std::pair<const char*, std::string> lineTexts[] = {{"BBN", p.key},
                                                                 {"ENT", "001"},
                                                                 {"BIC", p.item},
                                                                 {"BGC", p.goods},
                                                                 {"BDE", p.date},
                                                                 {"BSC", p.party},
                                                                 {"STOCK", p.stock},
                                                                 {"BTC", heads.size() > 0 ? heads[0].code : ""},
                                                                 {"BTC1", heads.size() > 1 ? heads[1].code : ""}};
        for (const auto& [f, v] : lineTexts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("BQY", Value::num(p.qty, 3));
        xb::fieldPut("BPE", Value::num(p.rate, 6));
        xb::fieldPut("BAT", Value::num(amount, 2));
        xb::fieldPut("BAX", Value::num(taxes[0], 2));
        xb::fieldPut("BAX1", Value::num(taxes[1], 2));
        xb::dbCommit();
        xb::dbUnlock();
        return total;
    }
    // A voucher of the date settling amount of the bill (kind "A" sale, "B" purchase).
    void settle(const std::string& kind, const std::string& bbn, const std::string& voucher, const std::string& date,
                double amount) {
        if (!xb::areaOf("bpaid")) open("bpaid");
        if (!xb::areaOf("trans")) open("trans");
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("trans")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("TVR", Value::str(voucher));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("TDE", Value::str(date));
        xb::fieldPut("TAT", Value::num(amount, 2));
        xb::dbCommit();
        xb::dbUnlock();
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("bpaid")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BILLCODE", Value::str(kind));
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("TVR", Value::str(voucher));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("TAT", Value::num(amount, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A form voucher line of KAVERI DISTRIBUTORS (S0002) on the date: 500.00 on a base of
    // 5000.00 (the quantity of a purchase register's voucher row); its record number.
    uint32_t addFormVoucher(const std::string& tvr, const std::string& ent, const std::string& date,
                            const char* gp1 = "4") {
        if (!xb::areaOf("trans")) open("trans");
        EXPECT_TRUE(xb::dbSelectArea(std::string_view("trans")));
        EXPECT_TRUE(xb::dbAppend());
        const std::pair<const char*, std::string> texts[] = {
            {"TVR", tvr},   {"ENT", ent},  {"TDE", date},   {"TCE", "S0002"}, {"GP1", gp1},     {"EBSC", "S0002"},
            {"EFORM", "C"}, {"EACT", "1"}, {"EPART", "X1"}, {"EBDT", date},   {"ECC", "C-FORM"}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("TAT", Value::num(-500, 2));
        xb::fieldPut("ETAT", Value::num(5000, 2));
        xb::fieldPut("EAMT", Value::num(2, 3));
        xb::dbCommit();
        xb::dbUnlock();
        return xb::recNo();
    }
    // The key of the sale bill of that number.
    static std::string saleKey(int number) {
        xb::dbSelectArea(std::string_view("btemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BNK").n() == number) return xb::fieldGet("BBN").s();
        return {};
    }
    // A bill of the 20th of May to S0001 of 20 items of one each.
    void addBillOfTwentyItems() {
        xb::dbSelectArea(std::string_view("btemp"));
        ASSERT_TRUE(xb::dbAppend());
        const std::pair<const char*, std::string> head[] = {
            {"BBN", "0000901"}, {"BDE", day(5, 20)}, {"BSC", "S0001"}, {"BTI", "A"}, {"BCE", "0"}};
        for (const auto& [f, v] : head) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("BNK", Value::num(901));
        xb::dbCommit();
        xb::dbUnlock();
        xb::dbSelectArea(std::string_view("bills"));
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(xb::dbAppend());
            char item[8], ent[4];
            std::snprintf(item, sizeof item, "9%04d", i);
            std::snprintf(ent, sizeof ent, "%03d", i + 1);
            xb::fieldPut("BBN", Value::str("0000901"));
            xb::fieldPut("ENT", Value::str(ent));
            xb::fieldPut("BIC", Value::str(item));
            xb::fieldPut("BGC", Value::str("G0002"));
            xb::fieldPut("BQY", Value::num(1, 3));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
    int year = 0;
    bool withVouchers = false;  // the period's form vouchers gathered too
    bool withItems = false;     // the items gathered for the item columns (H067)
};

// The worked example of the second month: each bill's, line's and the grand total's GST values.
TEST_F(SalesRegister, TheSecondMonthThroughTheDemoFormat) {
    Seen seen;
    const std::string file = print("0111", day(5, 1), day(5, 31), &seen);
    ASSERT_EQ(seen.bills.size(), 3u);
    struct BillCase {
        std::map<std::string, std::string> want;
    };
    const std::vector<BillCase> bills = {
        {{{"C005", "SHREE GANESH STORES"},
          {"CG07", "3100.00"},
          {"CG06", "261.00"},
          {"CG04", "261.00"},
          {"CG18", "522.00"},
          {"CG15", "3622.00"},
          {"CG47", "0.00"},
          {"CG48", "HomeState-RD"},
          {"CG41", "Intra-State"},
          {"CG42", "27:MAHARASHTRA"}}},
        {{{"C005", "KAVERI DISTRIBUTORS"},
          {"CG02", "404.91"},
          {"CG15", "2654.41"},
          {"CG47", "-0.41"},
          {"CG48", "OutState-RD"},
          {"CG41", "InterState"},
          {"CG42", "29:KARNATAKA"}}},
        {{{"C005", "RAJU ELECTRONICS"},
          {"CG07", "1000.00"},
          {"CG18", "0.00"},
          {"CG48", "U.R.D."},
          {"C442", "00000000000"}}},
    };
    for (size_t i = 0; i < bills.size(); ++i)
        for (const auto& [name, want] : bills[i].want)
            EXPECT_EQ(seen.bills[i].at(name), want) << "bill " << i << " " << name;
    ASSERT_EQ(seen.lines.size(), 4u);
    const char* const rates[] = {"18.00", "12.00", "18.00", "0.00"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seen.lines[i].at("DG16"), rates[i]) << "line " << i;
    EXPECT_EQ(seen.lines[1].at("DG08"), "48201000");
    EXPECT_EQ(seen.lines[2].at("DG15"), "2654.41");

    ASSERT_EQ(seen.totals.size(), 1u);
    const std::map<std::string, std::string> grand = {
        {"B001", "Grand Total"},
        {"BG07", "6349.50"},
        {"BG02", "404.91"},
        {"BG08", "2249.50"},
        {"BG04", "261.00"},
        {"BG06", "261.00"},
        {"BG09", "3100.00"},
        {"BG10", "3100.00"},
        {"BG18", "926.91"},
        {"BG15", "7276.41"},
        {"BG50", "7276.00"},
        {"BG47", "-0.41"},
        {"BG01", "18.00"},
        {"BG03", "8.42"},
        {"BG05", "8.42"},
        // Goods heads as met: local 18 %, local 12 %, inter-state 18 %, exempt.
        {"BG35", "2500.00,450.00,600.00,72.00,2249.50,404.91,1000.00,0.00"},
        // Tax heads: CGST 9 %, SGST 9 %, CGST 6 %, SGST 6 %, IGST 18 %, GST EXEMPT.
        {"BG32", "2500.00,225.00,2500.00,225.00,600.00,36.00,600.00,36.00,2249.50,404.91,1000.00,0.00"},
    };
    for (const auto& [name, want] : grand) EXPECT_EQ(seen.totals[0].at(name), want) << name;

    // The file: the three bills and the grand total, no bill of the first month.
    for (const char* text : {"SHREE GANESH STORES", "KAVERI DISTRIBUTORS", "RAJU ELECTRONICS", "Grand Total", "6349.50",
                             "404.91", "926.91", "7276.41", "-0.41", "8.42", "HomeState-RD", "27:MAHARASHTRA"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    EXPECT_EQ(file.find("LAPTOP"), std::string::npos);
    EXPECT_EQ(file.find("NAVRANG"), std::string::npos);
}

// A period without inter-state bills has no effective IGST rate; sub-totals per date print
// for groups of two bills and an empty line for a group of one.
TEST_F(SalesRegister, AGroupWithoutIgstAndSubTotals) {
    Seen seen;
    print("0111", day(5, 1), day(5, 3), &seen);
    ASSERT_EQ(seen.totals.size(), 1u);
    EXPECT_EQ(seen.totals[0].at("BG01"), "0.00");
    EXPECT_EQ(seen.totals[0].at("BG05"), "8.42");

    Seen sub;
    print("0111", day(5, 1), day(5, 31), &sub, "1");
    // Three dates of one bill each: no sub-total band, then the grand total.
    ASSERT_EQ(sub.totals.size(), 1u);
    EXPECT_EQ(sub.totals[0].at("B001"), "Grand Total");
}

// Without "HG01" in the page head the block fills nothing.
TEST_F(SalesRegister, NoGstSwitchNoValues) {
    xb::dbSelectArea(std::string_view("chforms"));
    if (xb::aliasName(xb::currentArea()).empty()) open("chforms");
    xb::dbSelectArea(std::string_view("chforms"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("NN").s() == "0111H" && xb::fieldGet("ND1").s().find("HG01") != std::string::npos) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("ND1", Value::str("REPLICATE('-',80)"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    Seen seen;
    const std::string file = print("0111", day(5, 1), day(5, 31), &seen);
    ASSERT_EQ(seen.bills.size(), 3u);
    EXPECT_EQ(seen.bills[0].at("CG07"), "");
    EXPECT_EQ(seen.bills[0].at("CG48"), "");
    EXPECT_EQ(seen.bills[0].at("C005"), "SHREE GANESH STORES");
    for (const char* text : {"HomeState-RD", "6349.50", "3100.00", "48201000"})
        EXPECT_EQ(file.find(text), std::string::npos) << text;
}

// The fixed layout of the default format: summary, item details, missing numbers (none across a
// change of first digit), a damaged bill, and the page break after row 60.
TEST_F(SalesRegister, TheFixedLayout) {
    auto fixed = [&] {
        kx::reg::FixedOptions o;
        o.cancelled = true;
        o.itemDetails = true;
        return fixedRegister(false, day(5, 1), day(5, 31), o);
    };
    auto bill = [](int number, const char* field, Value v) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
        xb::ordSetFocus("bde");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BNK").n() == number) break;
        ASSERT_FALSE(xb::eof());
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut(field, v);
        xb::dbCommit();
        xb::dbUnlock();
    };
    std::string out = fixed();
    for (const char* text :
         {"SALES REGISTER w.e.f.:", "S U M M A R Y:-", "{WIRELESS KEYBOARD:qty:2} {WRITING PAD A4:qty:10}",
          "Total       6349.50    926.91     7276.00", "Credit Sale:     7276.00"})
        EXPECT_NE(out.find(text), std::string::npos) << text;
    for (const char* text : {"Cancelled", "damaged", "Contd."}) EXPECT_EQ(out.find(text), std::string::npos) << text;

    bill(2, "BNK", Value::num(5));  // numbers 1, 5, 3 by date
    out = fixed();
    for (const char* text : {"-000002 Cancelled", "-000003 Cancelled", "-000004 Cancelled"})
        EXPECT_NE(out.find(text), std::string::npos) << text;
    EXPECT_EQ(out.find("-000005 Cancelled"), std::string::npos);

    bill(5, "BNK", Value::num(1000005));  // another first digit: nothing missing in between
    out = fixed();
    EXPECT_EQ(out.find("Cancelled"), std::string::npos);

    bill(3, "BTOT", Value::num(1005, 2));
    out = fixed();
    EXPECT_NE(out.find("damaged please check(TBD:5.00)"), std::string::npos);

    // Forty bills without lines more: the page breaks with "Contd.".
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    for (int n = 0; n < 40; ++n) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("00009" + std::to_string(10 + n)));
        xb::fieldPut("BTI", Value::str("A"));
        xb::fieldPut("BNK", Value::num(20 + n));
        xb::fieldPut("BDE", Value::str(day(5, 20)));
        xb::fieldPut("BSC", Value::str("S0001"));
        xb::fieldPut("BTOT", Value::num(0.5, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    out = fixed();
    EXPECT_NE(out.find(std::string(74, ' ') + "Contd."), std::string::npos);
}

// Client type "Y": the fixed layout ends with the period's sums per item class + group and per
// the items' group 3. Variant "G": the purchase register lists the sales' lines of purchase type.
TEST_F(SalesRegister, TheFixedLayoutItemWiseAndSalesOfPurchaseType) {
    auto fixed = [&](bool purchase) { return fixedRegister(purchase, day(5, 1), day(5, 31)); };
    xb::dbSelectArea(std::string_view("product"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string name = xb::alltrim(xb::fieldGet("IIN").s());
        const bool keyboard = name == "WIRELESS KEYBOARD", pad = name == "WRITING PAD A4";
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("IVC", Value::str(keyboard ? "E" : pad ? "S" : ""));
        xb::fieldPut("IGP1", Value::str(keyboard ? "1" : pad ? "2" : ""));
        xb::fieldPut("IGP3", Value::str(keyboard ? "ZE001" : pad ? "ZS001" : ""));
        xb::dbCommit();
        xb::dbUnlock();
    }
    rs::MVLX.set(Value::str("N"));
    EXPECT_EQ(fixed(false).find("SUMMARY (Item-wise):-"), std::string::npos);
    rs::MVLX.set(Value::str("Y"));
    const std::string out = fixed(false);
    const size_t at = out.find("SUMMARY (Item-wise):-");
    ASSERT_NE(at, std::string::npos);
    for (const char* text : {"AAA         3249.50    404.91     3654.41", "E1AAA       2500.00    450.00     2950.00",
                             "S2AAA        600.00     72.00      672.00", "ZE001       2500.00    450.00     2950.00",
                             "ZS001        600.00     72.00      672.00"})
        EXPECT_NE(out.find(text, at), std::string::npos) << text;
    rs::MVLX.set(Value::str("N"));

    // The writing pad's line of the first bill is of purchase type.
    xb::dbSelectArea(std::string_view("bills"));
    const std::string first = saleKey(1);
    xb::dbSelectArea(std::string_view("bills"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BBN").s() == first && xb::fieldGet("BAT").n() == 600) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("PTYPE", Value::str("1"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    std::string why;
    ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
    rs::MVL0.set(Value::str(" "));
    const std::string plain = fixed(true);
    rs::MVL0.set(Value::str("G"));
    const std::string withSales = fixed(true);

    rs::MVL0.set(Value::str(" "));
    EXPECT_EQ(plain.find("SHREE GANESH"), std::string::npos);
    EXPECT_NE(withSales.find("SHREE GANESH"), std::string::npos);
    EXPECT_NE(withSales.find("   600.00     72.00      672.00"), std::string::npos);
    EXPECT_EQ(withSales.find("2500.00"), std::string::npos);  // the keyboard line is a sale
    EXPECT_NE(withSales.find("Total amount:"), std::string::npos);
    EXPECT_NE(withSales.find(xb::strNum(672, 12, 2)), std::string::npos);
}

// The purchase register's fixed layout on purchases saved through the purchase saving: the
// lines' tax from their goods heads, the bottom charges the bill's total holds, and the damaged
// mark only for a bill whose total truly differs from its lines, tax and charges.
TEST_F(SalesRegister, TheFixedPurchaseLayout) {
    std::string why;
    ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
    // Credit purchases from DECCAN SUPPLIERS of the optical mouse (CGST and SGST 9 % each).
    auto purchase = [&](int d, double qty, double rate) {
        kx::SimpleBill b;
        b.purchase = true;
        b.party = "C0001";
        b.date = day(4, d);
        b.invoiceSeries = "DS";
        b.invoiceNumber = d;
        b.lines = {{"00004", qty, rate, "G0004"}};
        const std::string key = kx::saveSimpleBill(b, why);
        EXPECT_FALSE(key.empty()) << why;
        return key;
    };
    auto total = [](const std::string& key, double v) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("pbtemp")));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof() && xb::fieldGet("BBN").s() != key;) xb::dbSkip();
        ASSERT_FALSE(xb::eof());
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("BTOT", Value::num(v, 2));
        xb::dbCommit();
        xb::dbUnlock();
    };
    // A bottom row of the purchase: class letter, account, total flag, amount.
    auto bottomRow = [](const std::string& key, char letter, const char* account, char flag, double amount) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("x" + key));
        xb::fieldPut("BDC", Value::str(std::string("2") + letter));
        xb::fieldPut("BGC", Value::str(account));
        xb::fieldPut("BOA", Value::str(std::string("     0.000") + flag + "1"));
        xb::fieldPut("BNET", Value::num(amount, 2));
        xb::fieldPut("CHARGX", Value::str("0"));
        xb::dbCommit();
        xb::dbUnlock();
    };
    auto fixed = [&] {
        kx::reg::RegisterTables tables(true);
        return fixedRegister(true, day(4, 1), day(4, 30));
    };
    const std::string first = purchase(12, 10, 310);  // 3100.00 + 558.00 = 3658.00
    const std::string second = purchase(18, 5, 200);  // 1000.00 + 180.00 = 1180.00
    // A freight of 100.00 in the second bill's total (flag "2"), and a row kept out of it.
    bottomRow(second, 'F', "EF001", '2', 100);
    bottomRow(second, 'G', "EF002", '0', 40);
    total(second, 1280);

    std::string out = fixed();
    for (const char* text : {"PURCHASE REGISTER w.e.f.:", "DECCAN SUPPLIERS", "S U M M A R Y:-",
                             "Total       4100.00    738.00     4938.00"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_NE(out.find(xb::padr(xb::strNum(0, 12, 2), 20) + xb::padr(xb::strNum(4938, 12, 2), 20)), std::string::npos)
        << out;
    EXPECT_EQ(out.find("damaged"), std::string::npos) << out;

    // A total 5.00 above its lines, tax and charges is damaged; 0.60 above is a round-off.
    total(first, 3663);
    total(second, 1280.6);
    out = fixed();
    EXPECT_NE(out.find("damaged please check(TBD:5.00)"), std::string::npos) << out;
    EXPECT_EQ(out.find("TBD:0.60"), std::string::npos) << out;
    EXPECT_NE(out.find("DECCAN SUPPLIERS"), std::string::npos) << out;
}

// The purchase register through the demo's purchase format: a local purchase (SGST and CGST on
// the line's two tax heads) and an inter-state one under reverse charge, not kept in stock.
TEST_F(SalesRegister, ThePurchaseRegisterThroughItsFormat) {
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 1000);
    addPurchase("z000102", day(5, 20), "S0002", "%%", 12, "1", "1", " ", "00004", "G0003", 2, 500);
    addPurchase("z000103", day(6, 2), "S0002", "B", 13, "0", " ", " ", "00004", "G0003", 1, 100);
    Seen seen;
    const std::string file = print("0121", day(5, 1), day(5, 31), &seen, "0", true);
    ASSERT_EQ(seen.bills.size(), 2u);
    const std::vector<std::map<std::string, std::string>> bills = {
        {{"C002", "A-77"},
         {"C005", "SHREE GANESH STORES"},
         {"CG07", "10000.00"},
         {"CG04", "900.00"},
         {"CG06", "900.00"},
         {"CG02", "0.00"},
         {"CG18", "1800.00"},
         {"CG15", "11800.00"},
         {"CG47", "0.00"},
         {"CG48", "HomeState-RD"},
         {"CG49", "N"}},
        {{"C002", "12"},
         {"C005", "KAVERI DISTRIBUTORS"},
         {"CG02", "180.00"},
         {"CG15", "1180.00"},
         {"CG48", "OutState-RD"},
         {"CG49", "Y"}},
    };
    for (size_t i = 0; i < bills.size(); ++i)
        for (const auto& [name, want] : bills[i])
            EXPECT_EQ(seen.bills[i].at(name), want) << "bill " << i << " " << name;
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0].at("D327"), "Y");
    EXPECT_EQ(seen.lines[1].at("D327"), "N");
    EXPECT_EQ(seen.lines[0].at("DG16"), "18.00");
    ASSERT_EQ(seen.totals.size(), 1u);
    const std::map<std::string, std::string> grand = {
        {"B001", "Grand Total"}, {"BG07", "11000.00"}, {"BG02", "180.00"},  {"BG08", "1000.00"},
        {"BG04", "900.00"},      {"BG06", "900.00"},   {"BG18", "1980.00"}, {"BG15", "12980.00"},
        {"BG50", "12980.00"},    {"BG47", "0.00"},     {"BG01", "18.00"},   {"BG05", "9.00"}};
    for (const auto& [name, want] : grand) EXPECT_EQ(seen.totals[0].at(name), want) << name;
    EXPECT_EQ(file.find("Incomplete Module"), std::string::npos);
    for (const char* text :
         {"GST PURCHASE REGISTER", "SHREE GANESH STORES", "KAVERI DISTRIBUTORS", "12980.00", "1980.00"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
}

// The cost centres of purchase lines out of stock: one centre gives its name, two their shares.
TEST_F(SalesRegister, PurchaseLinesShowTheirCostCentres) {
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", "1", " ", "00003", "G0004", 10, 100);
    addPurchase("z000102", day(5, 20), "S0002", "A", 78, "0", "1", " ", "00004", "G0003", 2, 500);
    addPurchase("z000103", day(5, 21), "S0002", "A", 79, "0", " ", " ", "00004", "G0003", 1, 500);
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("area")));
    for (const auto& [code, name] : {std::pair{"E0901", "ADMIN"}, std::pair{"E0902", "STORES"}}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::dbCommit();
        xb::dbUnlock();
    }
    if (!xb::areaOf("bpaid")) open("bpaid");
    const std::tuple<const char*, const char*, double> shares[] = {
        {"z000101", "E0901", 1000}, {"z000102", "E0901", 600}, {"z000102", "E0902", 400}, {"z000103", "E0902", 500}};
    for (const auto& [bill, centre, amount] : shares) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("bpaid")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BILLCODE", Value::str("P"));
        xb::fieldPut("TVR", Value::str(std::string("P") + bill));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BBN0", Value::str(centre));
        xb::fieldPut("TAT", Value::num(amount, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    rs::I_COSTC.set(Value::str("1"));
    addFormLine("0121D", "'CC:'+C342");
    std::vector<std::string> centres;
    kx::reg::setBandWatcher([&centres](const std::string& band) {
        if (band == "0121D") centres.push_back(var("C342"));
    });
    const std::string file = print("0121", day(5, 1), day(5, 31), nullptr, "0", true);
    EXPECT_EQ(centres, (std::vector<std::string>{"ADMIN", "{ADMIN:600.00}{STORES:400.00}", ""})) << file;
    EXPECT_NE(file.find("CC:{ADMIN:600.00}{STORES:400.00}"), std::string::npos) << file;
    EXPECT_EQ(kx::reg::centreText({}), "");
}

// The purchase register asks the scheme routine for each bill's scheme total (C294): the
// purchase side's credit-note rows of the supplier's table, an item row of 2 % on the line amount
// and a payment row of 1 % on the amount paid, and no "Incomplete Module" message.
TEST_F(SalesRegister, PurchaseSchemesThroughTheSchemeRoutine) {
    ASSERT_NE(xb::findProc("HIKE1E"), nullptr);
    if (!xb::areaOf("scheme")) open("scheme");
    struct SchemeRowText {
        const char *sigf, *sigc, *fbase;
        double sre;
    };
    for (const SchemeRowText& r : {SchemeRowText{"0", "00003", "0", 2}, SchemeRowText{"2", "P0001", "2", 1}}) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("scheme")));
        ASSERT_TRUE(xb::dbAppend());
        const std::pair<const char*, std::string> texts[] = {
            {"SSC", "1"}, {"SCC", "C0000"},   {"SIGF", r.sigf},   {"SIGC", r.sigc},      {"SST", "1"},
            {"SAN", "0"}, {"FBASE", r.fbase}, {"SVY", day(4, 1)}, {"SVY0", day(12, 31)}, {"IIN", "SCHEME"}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("SRE", Value::num(r.sre, 4));
        xb::dbCommit();
        xb::dbUnlock();
    }
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 1000);
    addPurchase("z000102", day(5, 20), "S0002", "A", 78, "0", " ", " ", "00004", "G0003", 2, 500);
    settle("B", "z000101", "T0000901", day(5, 15), 5000);
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("trans")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("TVR") == "T0000901") {
            ASSERT_TRUE(xb::dbRLock(xb::recNo()));
            xb::fieldPut("VTYPE", Value::str("B"));
            xb::fieldPut("VNO", Value::num(12));
            xb::dbCommit();
            xb::dbUnlock();
        }
    addFormLine("0121C", "'SCHEME:['+C294+']'");
    addFormLine("0121D", "'PAY:'+D002+D003+'/'+D007+D008+ALLTRIM(D005)+'/'+ALLTRIM(D011)");
    std::vector<std::string> told;
    kx::reg::setBandWatcher([&](const std::string& band) {
        if (band == "0121C") told.push_back(term->rowText(23));
    });
    const std::string file = print("0121", day(5, 1), day(5, 31), nullptr, "0", true);
    ASSERT_EQ(told.size(), 2u) << file;
    for (const std::string& t : told) EXPECT_EQ(t.find("Incomplete Module"), std::string::npos) << t;
    // 2 % of 10000.00 and 1 % of the 5000.00 paid; the second bill's item has no row.
    for (const char* text : {"SCHEME:[250.00]", "SCHEME:[0.00]", "A-77", "12980.00"})
        EXPECT_NE(file.find(text), std::string::npos) << text << file;
    // The payment row through the line band: row 1, voucher B-12 of 5000.00 after 10 days, the last,
    // 50.00; the bill without payments prints its line with the payment values blank.
    EXPECT_NE(file.find("PAY:1B-12/10Y5000.00/50.00"), std::string::npos) << file;
    EXPECT_NE(file.find("PAY://"), std::string::npos) << file;
}

// The purchase register's own values: two lots of a line as two summary rows and in the bill and
// line bands, a group-head row naming the first goods column, a freight row in the class totals
// list and in the totals by party type and class (wtemp), the second item-group list beside the
// lines.
TEST_F(SalesRegister, PurchaseLotsHeadingsAndTotalsLists) {
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 100);
    if (!xb::areaOf("packing")) open("packing");
    struct LotRow {
        const char *number, *text, *dates, *godown;
        double qty, pieces;
    };
    for (const LotRow& l : {LotRow{"00000011", "BATCH ONE", "2026010120270101", "D0901", 6, 2},
                            LotRow{"00000012", "BATCH TWO", "", "", 4, 1}}) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("packing")));
        ASSERT_TRUE(xb::dbAppend());
        const std::pair<const char*, const char*> texts[] = {
            {"ROEN", "pz000101001"}, {"LOTNO", l.number}, {"ACT", "R"},     {"IIC", "00003"},
            {"LOTDS", l.text},       {"LOTDS1", l.dates}, {"GOD", l.godown}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("IQY", Value::num(l.qty, 3));
        xb::fieldPut("PCS", Value::num(l.pieces));
        xb::dbCommit();
        xb::dbUnlock();
    }
    addArea1("D0901", "MAIN STORE");
    addArea1("ZA901", "ACCESSORIES");
    xb::dbSelectArea(std::string_view("product"));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("IIG1", Value::str("ZA901"));
    xb::dbCommit();
    xb::dbUnlock();
    // The group head "FABRICS" with head sequence 1.
    xb::dbSelectArea(std::string_view("sysfirm"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("VN", Value::str("vF"));
    xb::fieldPut("VV", Value::str("FABRICS"));
    xb::fieldPut("VV1", Value::str("1"));
    xb::dbCommit();
    xb::dbUnlock();
    // Freight of 200.00 on the bill; its party of type "1".
    kx::ChargeHead c;
    c.kind = '2';
    c.letter = 'F';
    c.name = "FREIGHT";
    std::string why;
    ASSERT_TRUE(kx::storeChargeHead(c, &why)) << why;
    if (!xb::areaOf("nara1")) open("nara1");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("BBN", Value::str("xz000101"));
    xb::fieldPut("BDC", Value::str("2F"));
    xb::fieldPut("BGC", Value::str("S0002"));
    xb::fieldPut("BOA", Value::str(std::string(10, ' ') + "00"));
    xb::fieldPut("BNET", Value::num(200, 2));
    xb::dbCommit();
    xb::dbUnlock();
    setWhere("customer", "CCC", "S0001", "CA7", "1");
    addFormLine("0121C", "C451+C452+C453+C454+C455+C215+C344+C367");
    addFormLine("0121D", "D395+D396+D397+D346+D347+D348+D349");
    addFormLine("0121F", "F001+F002+F003+F004+F005+F006+F007+F008");
    addFormLine("0121B", "B215");
    std::vector<std::pair<char, std::map<std::string, std::string>>> bands;
    std::string rawList;
    kx::reg::setBandWatcher([&](const std::string& band) {
        static const char* const names[] = {"C451", "C452", "C453", "C454", "C455", "C215", "D395", "D396", "D397",
                                            "D346", "D347", "D348", "D349", "F001", "F002", "F003", "F004", "F005",
                                            "F006", "F007", "F008", "F009", "B215", "H006", "H007"};
        if (band.size() == 5) bands.emplace_back(band[4], take(names));
        if (band == "0121B")
            if (const Value* v = xb::findMemvar("B215")) rawList = v->s();
    });
    const std::string file = print("0121", day(5, 1), day(5, 31), nullptr, "0", true);
    std::string order;
    for (const auto& [b, v] : bands) order += b;
    ASSERT_EQ(order, "HCDFFB") << file;
    const auto head = bands[0].second, bill = bands[1].second, line = bands[2].second;
    EXPECT_EQ(head.at("H006"), "FABRICS");
    EXPECT_NE(head.at("H007"), "FABRICS");
    const std::map<std::string, std::string> billWant = {{"C451", "00000011,00000012"},
                                                         {"C452", "10.000"},
                                                         {"C453", "3"},
                                                         {"C454", xb::alltrim(kx::DTFORMAT("20260101"))},
                                                         {"C455", xb::alltrim(kx::DTFORMAT("20270101"))},
                                                         {"C215", "{FREIGHT : 200.00}"}};
    for (const auto& [name, want] : billWant) EXPECT_EQ(bill.at(name), want) << name;
    const std::map<std::string, std::string> lineWant = {
        {"D395", "00000011,00000012"}, {"D396", "10.000"}, {"D397", "3"}, {"D346", "ACCESSORIES"}, {"D347", "10.000"},
        {"D348", "1000.00"},           {"D349", ""}};
    for (const auto& [name, want] : lineWant) EXPECT_EQ(line.at(name), want) << name;
    const auto lot1 = bands[3].second, lot2 = bands[4].second;
    EXPECT_EQ(lot1.at("F002"), "00000011");
    EXPECT_EQ(lot1.at("F003"), "BATCH ONE");
    EXPECT_EQ(lot1.at("F004"), "6.000");
    EXPECT_EQ(lot1.at("F005"), "2");
    EXPECT_EQ(lot1.at("F008"), "MAIN STORE");
    EXPECT_EQ(lot1.at("F009"), "");
    EXPECT_FALSE(lot1.at("F001").empty());
    EXPECT_EQ(lot2.at("F002"), "00000012");
    EXPECT_EQ(lot2.at("F004"), "4.000");
    EXPECT_EQ(lot2.at("F006"), "");
    EXPECT_EQ(bands[5].second.at("B215"), "{FREIGHT : 200.00}");
    EXPECT_NE(file.find("{FREIGHT : 200.00}"), std::string::npos) << file;
    EXPECT_EQ(rawList, "{FREIGHT : 200.00}  ");  // as the band gets it, its two closing spaces with it
    // The totals by party type and class.
    xb::dbSelectArea(0);
    ASSERT_TRUE(xb::dbUseArea(true, kx::folders::ydi() + "\\wtemp", "wtcheck", 0));
    std::map<std::string, double> totals;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) totals[xb::fieldGet("BBN").s()] += xb::fieldGet("BTOT").n();
    xb::dbCloseArea();
    EXPECT_EQ(totals, (std::map<std::string, double>{{"f1F    ", 200}}));
}

// With sub-totals and page eject on, each date's purchases end with their sub-total and the next
// date starts a page of its own; no grand total follows.
TEST_F(SalesRegister, PurchasePageEjectAfterEachGroup) {
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 100);
    addPurchase("z000102", day(5, 20), "S0002", "A", 78, "0", " ", " ", "00004", "G0003", 2, 500);
    Seen seen;
    const std::string file = print("0121", day(5, 1), day(5, 31), &seen, "1", true, "1");
    ASSERT_EQ(seen.totals.size(), 2u) << file;
    for (const auto& t : seen.totals) EXPECT_EQ(t.at("B001"), "**Sub Total**");
    EXPECT_EQ(seen.pageFeet, 1);
    // The second page's head stands between the first date's sub-total and the second date's bill.
    const size_t second = file.find("GST PURCHASE REGISTER", file.find("GST PURCHASE REGISTER") + 1);
    ASSERT_NE(second, std::string::npos) << file;
    EXPECT_LT(file.find("**Sub Total**"), second);
    EXPECT_LT(file.find("A-77"), second);
    EXPECT_GT(file.find("A-78"), second);
}

// The scheme routine is asked for only in edition "A" with the cash-discount schemes on: in
// edition "K", or with CASHD "0", the message stays away and the scheme values print blank.
TEST_F(SalesRegister, PurchaseSchemesOnlyWithCashDiscountSchemes) {
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 1000);
    addFormLine("0121C", "'SCHEME:['+C294+']'");
    struct Case {
        const char *edition, *cashd;
    };
    for (const Case& c : {Case{"K", ""}, Case{"A", "0"}}) {
        rs::MVL.set(Value::str(c.edition));
        if (Value* v = xb::findMemvar("CASHD"))
            *v = Value::str(c.cashd);
        else
            xb::declarePublic("CASHD", Value::str(c.cashd));
        std::vector<std::string> told;
        kx::reg::setBandWatcher([&](const std::string& band) {
            if (band == "0121C") told.push_back(term->rowText(23));
        });
        const std::string file = print("0121", day(5, 1), day(5, 31), nullptr, "0", true);
        ASSERT_EQ(told.size(), 1u) << file;
        EXPECT_EQ(told[0].find("Incomplete Module"), std::string::npos) << c.edition << told[0];
        EXPECT_NE(file.find("SCHEME:[]"), std::string::npos) << file;
    }
}

// Interest on a late purchase: the default slab of 18 % a year over the 40 days from the due date
// to the asked date; a bill paid on its due date has none.
TEST_F(SalesRegister, PurchaseInterestThroughTheFormat) {
    if (!xb::areaOf("irate")) open("irate");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("irate")));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("BBN", Value::str("iL0000i"));
    xb::fieldPut("ANRE", Value::str("2"));
    xb::fieldPut("NDATE", Value::str("19000101"));
    xb::fieldPut("NRE", Value::num(18, 2));
    xb::fieldPut("NRE2", Value::num(365));
    xb::dbCommit();
    xb::dbUnlock();
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 1000, day(5, 10));
    addPurchase("z000102", day(5, 20), "S0002", "A", 78, "0", " ", " ", "00004", "G0003", 2, 500);
    settle("B", "z000102", "T0000902", day(5, 20), 1180);
    addFormLine("0121H", "H072");
    addFormLine("0121C", "C397+STR2");
    addFormLine("0121B", "B397");
    if (Value* v = xb::findMemvar("MIDATE"))
        *v = Value::str(day(6, 19));
    else
        xb::declarePublic("MIDATE", Value::str(day(6, 19)));
    Seen seen;
    const std::string file = print("0121", day(5, 1), day(5, 31), &seen, "0", true);
    ASSERT_EQ(seen.bills.size(), 2u);
    // 18 x 11800.00 x 0.01 / 365 = 5.82 a day, 40 days from the 10th of May to the 19th of June.
    EXPECT_EQ(seen.bills[0].at("C388"), "5.82");
    EXPECT_EQ(seen.bills[0].at("C391"), "40");
    EXPECT_EQ(seen.bills[0].at("C397"), "232.80");
    EXPECT_EQ(seen.bills[0].at("STR2"), "i.e. Rs.232.80 for 40 days");
    EXPECT_EQ(seen.bills[1].at("C397"), "0.00");
    EXPECT_EQ(seen.totals[0].at("B397"), "232.80");
    EXPECT_NE(file.find("232.80"), std::string::npos);
}

// The sales register's payment days and party balances: a bill paid in two equal parts 10 and
// 30 days after its date; two bills of one party on one date, the first balance excluding the second.
TEST_F(SalesRegister, PaymentDaysAndBalances) {
    const std::string first = saleKey(1), second = saleKey(2);
    ASSERT_FALSE(first.empty());
    settle("A", first, "T0000901", day(5, 13), 1811);
    settle("A", first, "T0000902", day(6, 2), 1811);
    // KAVERI's bill moved to SHREE GANESH STORES on the 3rd.
    xb::dbSelectArea(std::string_view("btemp"));
    xb::ordSetFocus("bbn1");
    ASSERT_TRUE(xb::dbSeek(Value::str(second), 0));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("BSC", Value::str("S0001"));
    xb::fieldPut("BDE", Value::str(day(5, 3)));
    xb::dbCommit();
    xb::dbUnlock();
    addFormLine("0111C", "C094+C095+C082+C083");
    // A receipt of 100.00 from the party later in the month, in its day and month totals.
    for (const char* table : {"cash1", "cash2"}) {
        if (!xb::areaOf(table)) open(table);
        ASSERT_TRUE(xb::dbSelectArea(std::string_view(table)));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CTE", Value::str("0"));
        xb::fieldPut("CDE", Value::str("S0001"));
        xb::fieldPut("DTE", Value::str(std::string(table) == "cash1" ? day(5, 20) : day(5, 20).substr(0, 6)));
        xb::fieldPut("CRAT", Value::num(100, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    Seen seen;
    print("0111", day(5, 1), day(5, 31), &seen);
    // The dated look-ups leave the party's closing balance as it is for the whole year.
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("master")));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
    const double closing = xb::fieldGet("MCB").n();
    EXPECT_DOUBLE_EQ(closing, kx::BALS("S0001"));
    ASSERT_EQ(seen.bills.size(), 3u);
    EXPECT_EQ(seen.bills[0].at("C094"), "20.00");
    EXPECT_EQ(seen.bills[0].at("C095"), "0.00");
    EXPECT_EQ(seen.bills[1].at("C094"), "0.00");
    EXPECT_EQ(seen.bills[1].at("C095"), "2654.00");
    const double upTo = kx::BALS("S0001", day(5, 3));
    EXPECT_EQ(seen.bills[1].at("C082"), xb::alltrim(kx::reg::crDr(upTo + 2654)));
    EXPECT_EQ(seen.bills[1].at("C083"), xb::alltrim(kx::reg::crDr(upTo)));
    EXPECT_EQ(seen.bills[0].at("C082"), xb::alltrim(kx::reg::crDr(upTo + 2654 + 3622)));
    EXPECT_EQ(seen.bills[0].at("C083"), seen.bills[1].at("C082"));
}

// The purchase bills of each date linked into sales, at the date's sub-total.
TEST_F(SalesRegister, PurchaseNumbersOfTheDate) {
    int n = 0;
    for (int number : {1, 2, 3, 5, 6})
        addPurchase("z00020" + std::to_string(n++), day(5, 3), "S0001", "A", number, "0", " ", "1");
    addPurchase("z000210", day(5, 3), "S0001", "A", 4, "0", " ", " ");
    addPurchase("z000211", day(5, 8), "S0001", "B", 9, "0", " ", "1");
    addFormLine("0111B", "B100+B348");
    Seen seen;
    print("0111", day(5, 1), day(5, 31), &seen, "1");
    ASSERT_EQ(seen.totals.size(), 4u);
    EXPECT_EQ(seen.totals[0].at("B100"), "A-1 to A-3,A-5,A-6");
    EXPECT_EQ(seen.totals[1].at("B100"), "B-9");
    EXPECT_EQ(seen.totals[2].at("B100"), "");
    EXPECT_EQ(seen.totals[3].at("B001"), "Grand Total");
}

// Form vouchers of the period join the register as rows of their own; picked bills and picked
// vouchers both narrow it.
TEST_F(SalesRegister, FormVouchersJoinTheGathering) {
    addFormVoucher("T0000801", "001", day(5, 10));
    addFormVoucher("T0000801", "002", day(5, 10), "0");  // not a form line
    const uint32_t picked = addFormVoucher("T0000802", "001", day(5, 12));
    addFormVoucher("T0000803", "001", day(6, 12));  // after the period
    auto gathered = [&](bool pick) {
        kx::reg::GatherOptions g;
        g.from = day(5, 1);
        g.to = day(5, 31);
        g.vouchers = true;
        g.picked = g.pickedVouchers = pick;
        EXPECT_TRUE(kx::reg::openWorkTable());
        kx::reg::gather(g);
        std::vector<std::string> rows;
        xb::dbSelectArea(std::string_view("wbtemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) rows.push_back(xb::alltrim(xb::fieldGet("BBN").s()));
        return rows;
    };
    const std::vector<std::string> all = gathered(false);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3], "T000801");
    EXPECT_EQ(all[4], "T000802");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("wbtemp")));
    xb::dbGoTo(4);
    const std::map<std::string, std::string> row = {
        {"BSC", "S0002"}, {"BDE", day(5, 10)}, {"CNAME", "KAVERI DISTRIBUTORS"},
        {"HDF1", "C"},    {"HDF2", "1"},       {"Q12", "X1"},
        {"Q9", "C-FORM"}, {"EBDT", day(5, 10)}};
    for (const auto& [f, want] : row) EXPECT_EQ(xb::alltrim(xb::fieldGet(f).s()), want) << f;
    EXPECT_DOUBLE_EQ(xb::fieldGet("BTOT").n(), 500);
    EXPECT_DOUBLE_EQ(xb::fieldGet("ETAT").n(), 5000);
    const Value* tRec = xb::findMemvar("T_REC");
    ASSERT_TRUE(tRec && tRec->isArray());
    EXPECT_EQ(tRec->a().items.size(), 2u);

    // One bill and one voucher picked.
    xb::dbSelectArea(std::string_view("btemp"));
    xb::ordSetFocus("bbn1");
    ASSERT_TRUE(xb::dbSeek(Value::str(saleKey(1)), 0));
    auto put = [](const char* n, Value v) {
        if (Value* slot = xb::findMemvar(n))
            *slot = v;
        else
            xb::declarePublic(n, v);
    };
    put("MRP5X_REC", Value::array({Value::num(double(xb::recNo()))}));
    put("MRP5Z_REC", Value::array({Value::num(double(picked))}));
    EXPECT_EQ(gathered(true), (std::vector<std::string>{xb::alltrim(saleKey(1)), "T000802"}));
    put("MRP5X_REC", Value::array());
    put("MRP5Z_REC", Value::array());
}

// The bill band's switches: the goods heads of a bill beside its lines (five value columns), a
// page break (page foot, "C074" on the first bill of the new page), a sub-total for a one-bill
// group with "B348"; the place of supply and the e-commerce operator of a bill.
TEST_F(SalesRegister, BillBandSwitches) {
    addFormLine("0111C", "C201+C228");
    Seen side;
    print("0111", day(5, 1), day(5, 31), &side);
    ASSERT_EQ(side.lines.size(), 4u);
    const std::vector<std::map<std::string, std::string>> rows = {
        {{"D332", "2500.00"}, {"D333", "450.00"}, {"D334", "2500.00"}, {"D335", "2.000"}, {"D336", "2950.00"}},
        {{"D332", "600.00"}, {"D333", "72.00"}, {"D334", "600.00"}, {"D335", "10.000"}, {"D336", "672.00"}},
        {{"D332", "2249.50"}, {"D333", "404.91"}, {"D336", "2654.41"}},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        for (const auto& [name, want] : rows[i]) EXPECT_EQ(side.lines[i].at(name), want) << "line " << i << " " << name;
    EXPECT_NE(side.lines[0].at("D331"), side.lines[1].at("D331"));
    EXPECT_FALSE(side.lines[0].at("D331").empty());

    // A page of 12 rows: the third bill starts a new page.
    if (!xb::areaOf("crforms")) open("crforms");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("crforms")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("FCO").s() == "011" && xb::fieldGet("FNO").s() == "1") {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("FBR", Value::num(2, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    Seen paged;
    print("0111", day(5, 1), day(5, 31), &paged);
    ASSERT_EQ(paged.bills.size(), 3u);
    // A head of 7 rows, then 4 rows of the first bill and 3 of the second pass row 12.
    EXPECT_EQ(paged.bills[0].at("C074"), "N");
    EXPECT_EQ(paged.bills[1].at("C074"), "N");
    EXPECT_EQ(paged.bills[2].at("C074"), "Y");
    EXPECT_GE(paged.pageFeet, 1);

    // "B348": each one-bill date gets its sub-total.
    addFormLine("0111B", "B348");
    Seen sub;
    print("0111", day(5, 1), day(5, 31), &sub, "1");
    ASSERT_EQ(sub.totals.size(), 4u);
    EXPECT_EQ(sub.totals[0].at("B001"), "**Sub Total**");
    EXPECT_EQ(sub.totals[3].at("B001"), "Grand Total");

    // Supplied to Karnataka through an e-commerce operator.
    xb::dbSelectArea(std::string_view("btemp"));
    xb::ordSetFocus("bbn1");
    ASSERT_TRUE(xb::dbSeek(Value::str(saleKey(1)), 0));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("POS", Value::str("29"));
    xb::fieldPut("EC_OPR", Value::str("S0002"));
    xb::dbCommit();
    xb::dbUnlock();
    Seen placed;
    print("0111", day(5, 1), day(5, 31), &placed);
    ASSERT_EQ(placed.bills.size(), 3u);
    EXPECT_EQ(placed.bills[0].at("CG42"), "29:Karnataka");
    EXPECT_EQ(placed.bills[0].at("CG43"), "KAVERI DISTRIBUTORS");
    EXPECT_EQ(placed.bills[0].at("CG45"), placed.bills[1].at("CG40").empty() ? "" : placed.bills[1].at("CG40"));
    EXPECT_EQ(placed.bills[1].at("CG43"), "");
}

// The column lists of the gathering: at most 19 item and goods-head pairs and items, the items
// only when the format asks for them; erased bills left out.
TEST_F(SalesRegister, GatheringLists) {
    addBillOfTwentyItems();
    xb::dbSelectArea(std::string_view("btemp"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("BBN", Value::str("*000902"));
    xb::fieldPut("BDE", Value::str(day(5, 21)));
    xb::fieldPut("BSC", Value::str("S0001"));
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        bool items;
        size_t pairs, itemList;
    };
    for (const Case c : {Case{false, 19, 0}, Case{true, 19, 19}}) {
        kx::reg::GatherOptions g;
        g.from = day(5, 1);
        g.to = day(5, 31);
        g.items = c.items;
        ASSERT_TRUE(kx::reg::openWorkTable());
        EXPECT_EQ(kx::reg::gather(g), 4);  // the erased bill left out
        EXPECT_EQ(kx::reg::list("ABGC1I").size(), c.pairs);
        EXPECT_EQ(kx::reg::list("S_ITEM").size(), c.itemList);
        EXPECT_EQ(kx::reg::list("ABGC1").size(), 4u);
    }
}

// The item columns: H067 names the gathered items right-aligned in 13 characters each, C282 holds
// each bill's quantity of them in the same order; with 19 item pairs the columns give way to the
// message and C282 stays blank.
TEST_F(SalesRegister, ItemColumnsOfTheSalesRegister) {
    addFormLine("0111H", "H067");
    addFormLine("0111C", "C282");
    withItems = true;
    Seen seen;
    print("0111", day(5, 1), day(5, 31), &seen);
    const std::vector<std::string> items = kx::reg::list("S_ITEM");
    ASSERT_GE(items.size(), 2u);
    std::map<std::string, std::string> names;
    for (const auto& [name, code] : itemCodes()) names[code] = name;
    std::string heads;
    for (const std::string& code : items) heads += xb::padl(xb::left(names.at(code), 13), 13);
    const Value* h067 = xb::findMemvar("H067");
    ASSERT_TRUE(h067 && h067->isStr());
    EXPECT_EQ(h067->s(), heads);
    // The period's quantities of each item, bill by bill, as the lines hold them.
    std::map<std::string, double> want;
    std::set<std::string> inMay;
    xb::dbSelectArea(std::string_view("btemp"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BDE").s() >= day(5, 1) && xb::fieldGet("BDE").s() <= day(5, 31))
            inMay.insert(xb::fieldGet("BBN").s());
    xb::dbSelectArea(std::string_view("bills"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (inMay.count(xb::fieldGet("BBN").s()) && !xb::deleted())
            want[xb::alltrim(xb::fieldGet("BIC").s())] += xb::fieldGet("BQY").n();
    ASSERT_EQ(seen.bills.size(), 3u);
    std::vector<double> got(items.size(), 0);
    for (const auto& b : seen.bills) {
        std::istringstream cells(b.at("C282"));
        std::vector<double> q;
        for (double x; cells >> x;) q.push_back(x);
        ASSERT_EQ(q.size(), items.size()) << b.at("C282");
        for (size_t i = 0; i < q.size(); ++i) got[i] += q[i];
    }
    for (size_t i = 0; i < items.size(); ++i) EXPECT_DOUBLE_EQ(got[i], want[items[i]]) << items[i];

    // A bill of 20 items fills the 19 item pairs.
    addBillOfTwentyItems();
    Seen full;
    print("0111", day(5, 1), day(5, 31), &full);
    EXPECT_EQ(kx::reg::list("ABGC1I").size(), 19u);
    EXPECT_EQ(var("H067"), "To many items, can't be printed width wise ,see summary saperately");
    ASSERT_EQ(full.bills.size(), 4u);
    for (const auto& b : full.bills) EXPECT_EQ(b.at("C282"), "");
}

// The discounts of a bill's lines by their rate types, and a line not kept in stock counting no
// quantity.
TEST_F(SalesRegister, LineDiscountsAndStocklessLines) {
    const std::string key = saleKey(1);
    xb::dbSelectArea(std::string_view("bills"));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    // 2 x 1250.00 less 10 %; 10 x 60.00 less 1.50 a unit and not kept in stock.
    const std::vector<std::tuple<const char*, double, const char*>> lines = {{"0", 10, " "}, {"2", 1.5, "1"}};
    for (const auto& [type, rate, stock] : lines) {
        ASSERT_EQ(xb::fieldGet("BBN").s(), key);
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("BSD1", Value::str(type));
        xb::fieldPut("BSD", Value::num(rate, 2));
        xb::fieldPut("STOCK", Value::str(stock));
        xb::dbCommit();
        xb::dbUnlock();
        xb::dbSkip();
    }
    addFormLine("0111C", "C068+C201+C228");
    Seen seen;
    print("0111", day(5, 1), day(5, 31), &seen);
    ASSERT_EQ(seen.bills.size(), 3u);
    EXPECT_EQ(seen.bills[0].at("C068"), "265.00");
    EXPECT_EQ(seen.bills[1].at("C068"), "0.00");
    ASSERT_GE(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0].at("D335"), "2.000");
    EXPECT_EQ(seen.lines[1].at("D335"), "0.000");
}

// Three bottom charges on the first bill of the month: freight outside the lines (5% of its
// base, slot 2, 400.00 of it billed to the party before), packing included in the lines (slot 3)
// and a note kept out of the total.
TEST_F(SalesRegister, ChargeSlotsAndTheChargeSideList) {
    struct Head {
        char letter;
        const char* name;
        double rate;
        int column;
    };
    for (const Head& h : {Head{'F', "FREIGHT", 5, 2}, Head{'P', "PACKING", 0, 3}, Head{'N', "NOTE CHARGE", 0, 0}}) {
        kx::ChargeHead c;
        c.kind = '3';
        c.letter = h.letter;
        c.name = h.name;
        c.rate = h.rate;
        c.column = h.column;
        std::string why;
        ASSERT_TRUE(kx::storeChargeHead(c, &why)) << why;
    }
    if (!xb::areaOf("nara1")) open("nara1");
    const std::string key = saleKey(1);
    struct Row {
        const char *bdc, *account, *flag, *chargx;
        double net, base;
    };
    for (const Row& r :
         {Row{"3F", "S0002", "0", " ", 100, 0}, Row{"3P", "", "1", " ", 50, 1000}, Row{"3N", "", "0", "1", 20, 0}}) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("s" + key));
        xb::fieldPut("BDC", Value::str(r.bdc));
        xb::fieldPut("BGC", Value::str(r.account));
        xb::fieldPut("BOA", Value::str(std::string(10, ' ') + r.flag + "0"));
        xb::fieldPut("CHARGX", Value::str(r.chargx));
        xb::fieldPut("BNET", Value::num(r.net, 2));
        xb::fieldPut("WBOA", Value::num(r.base, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    if (!xb::areaOf("cash1")) open("cash1");
    for (const auto& [date, amount] : {std::pair{day(4, 10), 400.0}, std::pair{day(5, 3), 100.0}}) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("cash1")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CTE", Value::str("8"));
        xb::fieldPut("CDE", Value::str("S0001"));
        xb::fieldPut("DTE", Value::str("3F" + date.substr(2)));
        xb::fieldPut("CRAT", Value::num(amount, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    addFormLine("0111C", "C354+C236+C059+C060+C061+C215+C216+C217");
    addFormLine("0111C", "C218+C219+C220+CE02+CE12+CE22+CE03");
    addFormLine("0111F", "F354+F355+F356+F357");
    addFormLine("0111B", "B059+BE02");
    std::vector<std::map<std::string, std::string>> bills, lines, rows, totals;
    kx::reg::setBandWatcher([&](const std::string& band) {
        static const char* const bill[] = {"C059", "C060", "C061", "C215", "C216", "C217", "C218",
                                           "C219", "C220", "CE02", "CE12", "CE22", "CE03"};
        static const char* const line[] = {"D301", "D354", "D355", "D356", "D357", "D358", "D359"};
        static const char* const row[] = {"F354", "F355", "F356", "F357"};
        static const char* const total[] = {"B001", "B059", "BE02"};
        const char b = band.size() == 5 ? band[4] : ' ';
        if (b == 'C') bills.push_back(take(bill));
        if (b == 'D') lines.push_back(take(line));
        if (b == 'F') rows.push_back(take(row));
        if (b == 'B') totals.push_back(take(total));
    });
    print("0111", day(5, 1), day(5, 31));
    EXPECT_EQ(kx::reg::list("ABGC2A"), std::vector<std::string>{"P"});
    EXPECT_EQ(kx::reg::list("ABGC2B"), std::vector<std::string>{"F"});
    EXPECT_EQ(kx::reg::list("ABGC2C"), std::vector<std::string>{"N"});
    ASSERT_EQ(bills.size(), 3u);
    const std::map<std::string, std::string> first = {
        {"C059", "50.00"},   {"C060", "100.00"},  {"C061", "20.00"},   {"C215", "50.00"},       {"C216", "100.00"},
        {"C217", "20.00"},   {"C218", "PACKING"}, {"C219", "FREIGHT"}, {"C220", "NOTE CHARGE"}, {"CE02", "100.00"},
        {"CE12", "2000.00"}, {"CE22", "500.00"},  {"CE03", "50.00"}};
    for (const auto& [name, want] : first) EXPECT_EQ(bills[0].at(name), want) << name;
    EXPECT_EQ(bills[1].at("C060"), "0.00");
    EXPECT_EQ(bills[1].at("CE02"), "0.00");
    // Two lines and three charges: the list runs on one band beyond the lines.
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::map<std::string, std::string>> side = {
        {{"D301", "1"},
         {"D354", "F:FREIGHT(Excl)(KAVERI DISTRIBUTORS)"},
         {"D355", "100.00"},
         {"D356", "2000.00"},
         {"D357", "5.00"},
         {"D358", "500.00"},
         {"D359", "400.00"}},
        {{"D301", "2"}, {"D354", "N:NOTE CHARGE(Nchrg)"}, {"D355", "20.00"}, {"D356", "0.00"}},
        {{"D301", ""}, {"D354", "P:PACKING(Incl)"}, {"D355", "50.00"}, {"D356", "1000.00"}, {"D357", "5.00"}},
    };
    for (size_t i = 0; i < side.size(); ++i)
        for (const auto& [name, want] : side[i]) EXPECT_EQ(lines[i].at(name), want) << "line " << i << " " << name;
    EXPECT_EQ(lines[3].at("D354"), "");
    // The grand total's summary rows, one a class, and its sums.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("F354"), "F:FREIGHT");
    EXPECT_EQ(rows[0].at("F356"), "2000.00");
    EXPECT_EQ(rows[0].at("F357"), "500.00");
    EXPECT_EQ(rows[2].at("F355"), "50.00");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].at("B059"), "50.00");
    EXPECT_EQ(totals[0].at("BE02"), "100.00");

    // By the party class of the heads: freight kept under class "K", packing under none.
    xb::dbSelectArea(std::string_view("customer"));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("aaaaF"), 0));
    ASSERT_TRUE(xb::rLock());
    std::string ca5 = xb::padr(xb::fieldGet("CA5").s(), 40);
    ca5[33] = 'K';
    xb::fieldPut("CA5", Value::str(ca5));
    xb::dbCommit();
    xb::dbUnlock();
    kx::reg::GatherOptions g;
    g.from = day(5, 1);
    g.to = day(5, 31);
    g.partyClass = true;
    ASSERT_TRUE(kx::reg::openWorkTable());
    kx::reg::gather(g);
    EXPECT_EQ(kx::reg::list("ABGC2A"), std::vector<std::string>{"0"});
    EXPECT_EQ(kx::reg::list("ABGC2B"), std::vector<std::string>{"K"});
}

// The purchase bottom rows by class: flag "0" rows are taxable on purchases, the rows of the bill
// total or taxable also list under ABGC2D and, in a VAT format, the VAT heads under ABGC2E.
TEST_F(SalesRegister, PurchaseChargeClassLists) {
    addPurchase("z000201", day(5, 6), "S0001", "A", 78, "0", " ", " ", "00003", "G0004", 1, 100);
    if (!xb::areaOf("nara1")) open("nara1");
    struct Row {
        const char *bdc, *flag, *atax, *chargx, *fexcise, *account = "S0002";
    };
    for (const Row& r : {Row{"2F", "0", "0", " ", "0"}, Row{"2P", "1", "0", " ", "0"}, Row{"2K", "2", "0", " ", "0"},
                         Row{"2L", "4", "1", "0", "0"}, Row{"2V", "2", "0", " ", "3"}, Row{"2N", "4", "0", "1", "3"},
                         Row{"2Q", "3", "0", " ", "0"}, Row{"2W", "2", "0", " ", "3", "T0002"}}) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("xz000201"));
        xb::fieldPut("BDC", Value::str(r.bdc));
        xb::fieldPut("BGC", Value::str(r.account));
        xb::fieldPut("BOA", Value::str(std::string(10, ' ') + r.flag + "0"));
        xb::fieldPut("ATAX", Value::str(r.atax));
        xb::fieldPut("CHARGX", Value::str(r.chargx));
        xb::fieldPut("FEXCISE", Value::str(r.fexcise));
        xb::fieldPut("BNET", Value::num(10, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    using L = std::vector<std::string>;
    // Under GST the tax row W is left out; on a VAT bill it is the VAT (the last case leaves GST on).
    struct Case {
        bool vat;
        const char* gst;
        L a, b, c, d, e;
    };
    const Case cases[] = {
        {true, "0", {"F", "L", "P"}, {"K", "Q", "V", "W"}, {"N"}, {"K", "L", "V", "W"}, {"V", "W"}},
        {false, "1", {"F", "L", "P"}, {"K", "Q", "V"}, {"N"}, {"K", "L", "V"}, {}},
    };
    for (const Case& c : cases) {
        rs::F_GSTSYS.set(Value::str(c.gst));
        kx::reg::GatherOptions g;
        g.purchase = true;
        g.vatClasses = c.vat;
        g.from = day(5, 1);
        g.to = day(5, 31);
        ASSERT_TRUE(kx::reg::openWorkTable(true));
        kx::reg::gather(g);
        EXPECT_EQ(kx::reg::list("ABGC2A"), c.a) << c.vat;
        EXPECT_EQ(kx::reg::list("ABGC2B"), c.b) << c.vat;
        EXPECT_EQ(kx::reg::list("ABGC2C"), c.c) << c.vat;
        EXPECT_EQ(kx::reg::list("ABGC2D"), c.d) << c.vat;
        EXPECT_EQ(kx::reg::list("ABGC2E"), c.e) << c.vat;
    }
    // The bill's charge sums by taxability follow the same split.
    double sums[3] = {0, 0, 0};
    for (const kx::reg::BillCharge& ch : kx::reg::billCharges(true, "z000201", "S0001", day(5, 6), false, false))
        sums[ch.taxability - 'A'] += ch.net;
    EXPECT_EQ(sums[0], 30);
    EXPECT_EQ(sums[1], 30);
    EXPECT_EQ(sums[2], 10);
}

// The first bill's extra rows: its VAT summary by VAT group (the first row in the bill band), the
// FIFO cost of each item group and the margin tax of each line, against purchases of April.
TEST_F(SalesRegister, VatCostAndMarginRows) {
    std::map<std::string, std::string> codes;
    xb::dbSelectArea(std::string_view("product"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string name = xb::alltrim(xb::fieldGet("IIN").s());
        codes[name] = xb::alltrim(xb::fieldGet("IIC").s());
        const char* vat = name == "WIRELESS KEYBOARD" ? "V18" : name == "WRITING PAD A4" ? "V12" : "";
        const char* group = name == "WIRELESS KEYBOARD" ? "ZE001" : name == "WRITING PAD A4" ? "ZS001" : "";
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("VATG", Value::str(vat));
        xb::fieldPut("IGP3", Value::str(group));
        xb::dbCommit();
        xb::dbUnlock();
    }
    ASSERT_FALSE(codes["WIRELESS KEYBOARD"].empty());
    addPurchase("z000201", day(4, 2), "S0002", "A", 81, "0", " ", " ", codes["WIRELESS KEYBOARD"], "G0004", 5, 1000);
    addPurchase("z000202", day(4, 2), "S0002", "A", 82, "0", " ", " ", codes["WRITING PAD A4"], "G0012", 20, 40);
    kx::dropFifo();
    addFormLine("0111H", "H070");
    addFormLine("0111C", "C300+C292+C293+C294+C443+C444+C445");
    addFormLine("0111C", "CF01+CF02+CF03+CF04+CD58+CD59");
    addFormLine("0111B", "BD58");
    std::vector<std::map<std::string, std::string>> bills, totals;
    kx::reg::setBandWatcher([&](const std::string& band) {
        static const char* const bill[] = {"C005", "C292", "C293", "C294", "C443", "C444", "C445",
                                           "CF01", "CF02", "CF03", "CF04", "CD58", "CD59"};
        if (band.size() == 5 && band[4] == 'C') bills.push_back(take(bill));
        if (band.size() == 5 && band[4] == 'B') totals.push_back(take(std::array{"BD58"}));
    });
    print("0111", day(5, 1), day(5, 31));
    // Bill 1: the band, one more VAT row, two cost rows, two margin rows; then bills 2 and 3.
    ASSERT_GE(bills.size(), 6u);
    const std::vector<std::map<std::string, std::string>> want = {
        {{"C005", "SHREE GANESH STORES"},
         {"C292", "V18"},
         {"C293", "2500.00"},
         {"C294", "450.00"},
         {"C443", "2.000"},
         {"C444", "2.000"},
         {"C445", "2950.00"},
         {"CF01", ""},
         {"CD58", ""},
         {"CD59", "522.00"}},
        {{"C005", ""}, {"C292", "V12"}, {"C293", "600.00"}, {"C294", "72.00"}, {"C443", "10.000"}, {"CD59", ""}},
        {{"C292", ""}, {"CF01", "ZE001"}, {"CF02", "2500.00"}, {"CF03", "2000.00"}, {"CF04", "500.00"}},
        {{"CF01", "ZS001"}, {"CF02", "600.00"}, {"CF03", "400.00"}, {"CF04", "200.00"}},
        {{"CF01", ""},
         {"CD58",
          "WIRELESS KEYBOARD        2500.00      450.00     2000.00      360.00      450.00      500.00  25.00"}},
        {{"CD58",
          "WRITING PAD A4            600.00       72.00      400.00       48.00       72.00      200.00  50.00"}},
    };
    for (size_t i = 0; i < want.size(); ++i)
        for (const auto& [name, value] : want[i]) EXPECT_EQ(bills[i].at(name), value) << "row " << i << " " << name;
    ASSERT_EQ(bills.size(), 6u + 3 + 3);  // bill 2: its band, a cost row and a margin row; bill 3 the same
    EXPECT_EQ(bills[6].at("C005"), "KAVERI DISTRIBUTORS");
    EXPECT_EQ(bills[6].at("CD59"), "404.91");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].at("BD58"), "926.91");
}

TEST(RegisterValues, MarginTax) {
    struct Case {
        double taxable, saleTax, cost;
        std::vector<kx::reg::RateAbate> heads;
        double costTax, higher, margin, percent;
    };
    const Case cases[] = {
        {2500, 450, 2000, {{9, 0}, {9, 0}}, 360, 450, 500, 25},
        {1000, 50, 1200, {{5, 0}}, 60, 60, -200, -16.67},
        {1000, 0, 800, {{12.5, 40}}, 60, 60, 200, 25},
        {500, 0, 0, {}, 0, 0, 500, 0},
    };
    for (const Case& c : cases) {
        const kx::reg::MarginTax m = kx::reg::marginTax(c.taxable, c.saleTax, c.cost, c.heads);
        EXPECT_DOUBLE_EQ(m.costTax, c.costTax) << c.taxable;
        EXPECT_DOUBLE_EQ(m.higher, c.higher) << c.taxable;
        EXPECT_DOUBLE_EQ(m.margin, c.margin) << c.taxable;
        EXPECT_DOUBLE_EQ(m.percent, c.percent) << c.taxable;
    }
}

// Marking by option list: the item option marks the bills of the item in the period, and the
// register then holds only those; the options that set the memory set it; the period is emptied.
TEST_F(SalesRegister, MarkingByOptionList) {
    std::string keyboard;
    xb::dbSelectArea(std::string_view("product"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(xb::fieldGet("IIN").s()) == "WIRELESS KEYBOARD")
            keyboard = xb::alltrim(xb::fieldGet("IIC").s());
    ASSERT_FALSE(keyboard.empty());
    ASSERT_NE(xb::findProc("MRP5XXX"), nullptr);
    ASSERT_NE(xb::findProc("MRP5YYY"), nullptr);
    ASSERT_NE(xb::findProc("MRP5ZZZ"), nullptr);
    kx::reg::setVar("IW_1", keyboard);
    kx::reg::setVar("SR_1", " a ");
    kx::reg::setVar("DR_1", day(5, 1));
    kx::reg::setVar("DR_2", day(5, 31));
    EXPECT_EQ(kx::MRP5XXX({11, 33, 21}), 1);
    EXPECT_EQ(var("SR_1"), "*****A");
    EXPECT_EQ(var("COMP_G"), "Y");  // no bill of May differs from its lines by more than 1.00
    EXPECT_EQ(var("DR_1"), "");
    kx::reg::setVar("SR_1", "");
    kx::reg::setVar("COMP_G", "");
    Seen seen;
    print("0111", day(5, 1), day(5, 31), &seen);
    ASSERT_EQ(seen.bills.size(), 1u);
    EXPECT_EQ(seen.bills[0].at("C005"), "SHREE GANESH STORES");

    EXPECT_EQ(kx::MRP5ZZZ({6, 14}), 0);
    EXPECT_EQ(var("SM_1"), "Y");
    EXPECT_EQ(var("TR_C"), "Y");
}

TEST(RegisterCharges, LabelsAndTaxability) {
    struct Case {
        const char *flag, *chargx, *atax, *xvou, *account, *label;
        char list;
    };
    const Case cases[] = {
        {"0", " ", "1", " ", "", "F:FREIGHT(Taxb)", 'A'},
        {"0", " ", " ", " ", "FREIGHT OUTWARD", "F:FREIGHT(Excl)", 'B'},
        {"0", " ", " ", " ", "CARRIAGE", "F:FREIGHT(Excl)(CARRIAGE)", 'B'},
        {"1", "0", " ", " ", "", "F:FREIGHT(Incl)", 'A'},
        {"0", "1", " ", " ", "", "F:FREIGHT(Nchrg)", 'C'},
        {"0", " ", " ", "1", "", "F:FREIGHT(Evou)", 'B'},
    };
    for (const Case& c : cases) {
        kx::reg::BillCharge b;
        b.cls = 'F';
        b.name = "FREIGHT";
        b.flag = c.flag;
        b.chargx = c.chargx;
        b.atax = c.atax;
        b.xvou = c.xvou;
        EXPECT_EQ(kx::reg::chargeLabel(b, c.account), c.label) << c.label;
        EXPECT_EQ(kx::reg::chargeTaxability(c.chargx, c.flag, c.atax), c.list) << c.label;
    }
    EXPECT_FALSE(kx::reg::bottomRowCounted("3p", "X0001", " ", " ", false));
    EXPECT_FALSE(kx::reg::bottomRowCounted("3C", "T0002", "3", " ", false));
    EXPECT_TRUE(kx::reg::bottomRowCounted("3E", "T0002", "1", " ", false));
    EXPECT_TRUE(kx::reg::bottomRowCounted("3F", "E0001", "3", " ", false));
    EXPECT_FALSE(kx::reg::bottomRowCounted("3F", "E0001", " ", "1", true));
    EXPECT_TRUE(kx::reg::bottomRowCounted("3F", "E0001", " ", "1", false));
}

// A form voucher in the purchase register: a row of its own in date order, its quantity shown.
TEST_F(SalesRegister, PurchaseRegisterWithAFormVoucher) {
    addPurchase("z000101", day(5, 5), "S0001", "A", 77, "0", " ", " ", "00003", "G0004", 10, 1000);
    addPurchase("z000102", day(5, 20), "S0002", "A", 78, "0", " ", " ", "00004", "G0003", 2, 500);
    addFormVoucher("T0000811", "001", day(5, 10));
    withVouchers = true;
    Seen seen;
    print("0121", day(5, 1), day(5, 31), &seen, "0", true);
    ASSERT_EQ(seen.bills.size(), 3u);
    EXPECT_EQ(seen.bills[0].at("C002"), "A-77");
    EXPECT_EQ(seen.bills[1].at("C005"), "KAVERI DISTRIBUTORS");
    EXPECT_EQ(seen.bills[1].at("C087"), "5000.000");
    EXPECT_EQ(seen.bills[2].at("C002"), "A-78");
    EXPECT_EQ(seen.bills[0].at("C087"), "");
    EXPECT_EQ(seen.lines.size(), 2u);  // the voucher has no lines
}

TEST(RegisterValues, LineDiscountByRateType) {
    struct Case {
        const char* kind;
        double qty, price, rate, pack, want;
    };
    const Case cases[] = {{" ", 10, 60, 5, 1, 30},      {"0", 3, 33.33, 10, 1, 10}, {"1", 10, 60, 12.5, 1, 12.5},
                          {"2", 10, 60, 1.25, 1, 12.5}, {"3", 10, 60, 0.5, 12, 60}, {"", 2, 449.9, 7.5, 1, 67.49}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(kx::reg::lineDiscount(c.kind, c.qty, c.price, c.rate, c.pack), c.want) << "'" << c.kind << "'";
}

TEST(RegisterValues, PaymentDays) {
    using P = kx::reg::Payment;
    struct Case {
        std::vector<P> paid;
        double days, unpaid;
    };
    const Case cases[] = {
        {{{"20170711", 500}, {"20170731", 500}}, 20, 0},  // 10 and 30 days, equal parts
        {{{"20170621", 1000}}, 0, 0},                     // paid before the bill date
        {{{"20170801", 250}}, 7.75, 750},                 // a quarter 31 days late
        {{{"20170701", 1200}}, 0, 0},                     // paid more than the bill
        {{}, 0, 1000},
    };
    for (const Case& c : cases) {
        const kx::reg::PaymentDays p = kx::reg::paymentDays("20170701", 1000, c.paid);
        EXPECT_DOUBLE_EQ(p.days, c.days);
        EXPECT_DOUBLE_EQ(p.unpaid, c.unpaid);
    }
}

TEST(RegisterValues, NumberRuns) {
    using B = kx::reg::BillNumber;
    const std::pair<std::vector<B>, const char*> cases[] = {
        {{{"A", 1}, {"A", 2}, {"A", 3}, {"A", 5}, {"A", 6}}, "A-1 to A-3,A-5,A-6"},
        {{{"A", 7}, {"B", 8}, {"B", 9}, {"B", 10}, {"B", 11}}, "A-7,B-8 to B-11"},
        {{{"", 4}, {"", 5}}, "4,5"},
        {{}, ""},
    };
    for (const auto& [bills, want] : cases) EXPECT_EQ(kx::reg::numberRuns(bills), want);
}

TEST(RegisterValues, PurchaseInterest) {
    using S = kx::reg::InterestSlab;
    const S year18{"0", 0, "19000101", 0, 18, 365};
    struct Case {
        const char* name;
        double total;
        std::string q8, end;
        std::vector<S> slabs;
        double interest;
        std::vector<int> days;
    };
    const std::vector<Case> cases = {
        {"40 days at 18 %", 10000, "", "20170810", {year18}, 197.20, {40}},
        {"below the minimum", 10000, "", "20170810", {{"0", 150, "19000101", 0, 18, 365}}, 0, {}},
        {"debits only", 10000, "", "20170810", {{"1", 0, "19000101", 0, 18, 365}}, 0, {}},
        {"a slab from after the end", 10000, "", "20170810", {{"2", 0, "20170901", 0, 18, 365}}, 0, {}},
        {"two slabs: 30 days, then the rest",
         10000,
         "",
         "20170815",
         {year18, {"0", 0, "19000101", 30, 24, 365}},
         4.93 * 30 + 6.58 * 15,
         {30, 15}},
        {"paid before the slab's days", 10000, "", "20170720", {{"0", 0, "19000101", 30, 18, 365}}, 0, {}},
        {"from the due date", 10000, "20170711", "20170810", {year18}, 147.90, {30}},
    };
    for (const Case& c : cases) {
        const kx::reg::Interest in = kx::reg::purchaseInterest(c.total, "20170701", c.q8, c.end, c.slabs);
        EXPECT_NEAR(in.total, c.interest, 0.001) << c.name;
        ASSERT_EQ(in.parts.size(), c.days.size()) << c.name;
        for (size_t i = 0; i < c.days.size(); ++i) EXPECT_EQ(in.parts[i].days, c.days[i]) << c.name;
    }
    EXPECT_DOUBLE_EQ(kx::reg::purchaseInterest(10000, "20170701", "", "20170810", {year18}).parts[0].perDay, 4.93);
}

// The dialog through its keys: every way out leaves the user's filter, the GST switch and the
// firm's bills as they were and writes no register; the full run writes the month's register.
class SalesRegisterDialog : public SalesRegister {
protected:
    void SetUp() override {
        SalesRegister::SetUp();
        if (HasFatalFailure()) return;
        term.reset();  // the harness's terminal takes the keys
        xb::settings().century = true;
        xb::settings().dateFormat = "dd/mm/yyyy";
        xb::settings().eventMask = xb::INKEY_ALL;
        rs::SAL_F.set(Value::str(" bti $ 'A' "));
        rs::F_GSTSYS.set(Value::str("0"));
        rs::SCN1.set(Value::logic(false));
        xb::dbSelectArea(std::string_view("btemp"));
        bills = xb::lastRec();
    }
    bool dialog(const std::vector<kxtest::Answer>& answers) {
        return h.run(answers, [] { kx::NRPRG1(); });
    }
    void unchanged() {
        EXPECT_EQ(rs::SAL_F.text(), " bti $ 'A' ");
        EXPECT_EQ(rs::F_GSTSYS.text(), "0");
        EXPECT_EQ(xb::areaOf("wbtemp"), 0);
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
        EXPECT_EQ(xb::lastRec(), bills);
        EXPECT_EQ(written("regmay.txt"), fs::path());
    }
    // The file of that name anywhere in the tree ("" when none).
    fs::path written(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (xb::lower(e.path().filename().string()) == name) return e.path();
        return {};
    }
    std::string date(int month, int d) const {
        const std::string s = day(month, d);
        return s.substr(6, 2) + s.substr(4, 2) + s.substr(0, 4);
    }
    // The May register of the demo format to the output chosen by the keys (all bills processed).
    std::vector<kxtest::Answer> registerTo(const std::string& output, const std::string& keys) const {
        return {{"sequence", "{Enter}"},
                {"format: the demo's", "{Down}{Enter}"},
                {"start", "{Ctrl-Y}" + date(5, 1)},
                {"last", "{Ctrl-Y}" + date(5, 31)},
                {"output: " + output, keys},
                {"sub-total", "{Enter}"},
                {"store", "{Enter}"},
                {"sales", "{Enter}"}};
    }
    // The May register of the demo format to the disk file REGMAY, with the processing answers given.
    std::vector<kxtest::Answer> toDisk(const std::vector<kxtest::Answer>& processing) const {
        std::vector<kxtest::Answer> a = {{"sequence", "{Enter}"},
                                         {"format: the demo's", "{Down}{Enter}"},
                                         {"start", "{Ctrl-Y}" + date(5, 1)},
                                         {"last", "{Ctrl-Y}" + date(5, 31)},
                                         {"output: disk", "{Down}{Down}{Enter}"},
                                         {"sub-total", "{Enter}"},
                                         {"store", "{Enter}"}};
        a.insert(a.end(), processing.begin(), processing.end());
        a.insert(a.end(), {{"name", "{Ctrl-Y}REGMAY{Enter}"}, {"type: text", "{Down}{Enter}"}});
        return a;
    }
    kxtest::ScreenHarness h;
    uint32_t bills = 0;
};

TEST_F(SalesRegisterDialog, EveryWayOutLeavesAllAsItWas) {
    const std::vector<kxtest::Answer> toOutput = {{"sequence", "{Enter}"},
                                                  {"format: the demo's", "{Down}{Enter}"},
                                                  {"start", "{Ctrl-Y}" + date(5, 1)},
                                                  {"last", "{Ctrl-Y}" + date(5, 31)}};
    auto upTo = [&](size_t n, const std::vector<kxtest::Answer>& tail) {
        std::vector<kxtest::Answer> a(toOutput.begin(), toOutput.begin() + long(n));
        a.insert(a.end(), tail.begin(), tail.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> answers;
    };
    const std::vector<Case> cases = {
        {"Esc at the order", {{"sequence", "{Esc}"}}},
        {"Esc at the format list", upTo(1, {{"format", "{Esc}"}, {"sequence again", "{Esc}"}})},
        {"Esc at the start date", upTo(2, {{"start", "{Esc}"}, {"format again", "{Esc}"}, {"sequence", "{Esc}"}})},
        {"a start outside the year, then Esc", upTo(2, {{"start: outside", "{Ctrl-Y}01011990"},
                                                        {"last", "{Enter}"},
                                                        {"message", "{Enter}"},
                                                        {"start", "{Esc}"},
                                                        {"format again", "{Esc}"},
                                                        {"sequence", "{Esc}"}})},
        {"a last date before the start, then Esc", upTo(2, {{"start", "{Ctrl-Y}" + date(5, 31)},
                                                            {"last: before", "{Ctrl-Y}" + date(5, 1)},
                                                            {"message", "{Enter}"},
                                                            {"start", "{Esc}"},
                                                            {"format again", "{Esc}"},
                                                            {"sequence", "{Esc}"}})},
        {"Esc at the disk-file name", upTo(4, {{"output: disk", "{Down}{Down}{Enter}"},
                                               {"sub-total", "{Enter}"},
                                               {"store", "{Enter}"},
                                               {"sales", "{Enter}"},
                                               {"folder taken", ""},
                                               {"name", "{Esc}"},
                                               {"folder", "{Esc}"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog(c.answers);
        unchanged();
    }
}

TEST_F(SalesRegisterDialog, TheMonthToADiskFile) {
    ASSERT_TRUE(dialog(toDisk({{"sales", "{Enter}"}}))) << h.stoppedAt();
    EXPECT_EQ(rs::SAL_F.text(), " bti $ 'A' ");
    EXPECT_EQ(rs::F_GSTSYS.text(), "0");
    const std::string file = readAll(written("regmay.txt"));
    for (const char* text : {"SHREE GANESH STORES", "KAVERI DISTRIBUTORS", "RAJU ELECTRONICS", "7276.41", "-0.41"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
}

// The text file of the disk output carries no printer codes, and starts with the register.
TEST_F(SalesRegisterDialog, ATextFileCarriesNoPrinterCodes) {
    ASSERT_TRUE(dialog(toDisk({{"sales", "{Enter}"}}))) << h.stoppedAt();
    const std::string file = readAll(written("regmay.txt"));
    ASSERT_FALSE(file.empty());
    for (char code : {'\x1b', '\x0c', '\x0f', '\x12'}) EXPECT_EQ(file.find(code), std::string::npos) << int(code);
    EXPECT_NE(file.front(), '\r');
}

// VIEW: the register is written to pfile.prn of the work folder (not the root of C:) and shown in
// the in-system viewer, whatever the firm's viewer setting; the outside viewer is not run.
TEST_F(SalesRegisterDialog, TheMonthOnTheScreen) {
    rs::F_EDITOR.set(Value::str("0"));
    const std::vector<kxtest::Answer> answers = registerTo("view", "{Down}{Enter}");
    // The script ends while the viewer waits for a key.
    EXPECT_FALSE(dialog(answers));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(h.row(0).find("File View service"), std::string::npos) << h.dump();
    EXPECT_NE(h.row(1).find(kx::viewPrintFile()), std::string::npos) << h.dump();
    EXPECT_NE(h.dump().find("SHREE GANESH STORES"), std::string::npos) << h.dump();
    EXPECT_FALSE(fs::exists(root / "pfile.prn"));
    EXPECT_TRUE(fs::exists(xb::hostPath(kx::viewPrintFile())));
    EXPECT_EQ(readAll(root / "standin.log").find("tolvik"), std::string::npos);
}

// PRINTER: no printer port exists here; row 23 names the file the print went to.
TEST_F(SalesRegisterDialog, ThePrinterOutputSaysWhereItWent) {
    const std::vector<kxtest::Answer> answers = registerTo("printer", "{Enter}");
    ASSERT_TRUE(dialog(answers)) << h.stoppedAt();
    EXPECT_NE(h.row(23).find("No printer here: the print is in the file C:\\printer.out"), std::string::npos)
        << h.dump();
    EXPECT_NE(readAll(root / "printer.out").find("SHREE GANESH STORES"), std::string::npos);
}

// Bills picked one by one, then vouchers picked one by one: the voucher pick list empties the
// selection, yet the picked bill alone makes the register.
TEST_F(SalesRegisterDialog, PickedBillsWithPickedVouchers) {
    addFormLine("0111H", "H063");
    addFormVoucher("T0000801", "001", day(5, 10));
    ASSERT_TRUE(dialog(toDisk({{"sales: selective", "{Down}{Enter}"},
                               {"the first bill", "{Enter}G"},
                               {"vouchers: selective", "{Down}{Enter}"},
                               {"the voucher", "{Enter}G"}})))
        << h.stoppedAt();
    const std::string file = readAll(written("regmay.txt"));
    EXPECT_NE(file.find("SHREE GANESH STORES"), std::string::npos) << file;
    EXPECT_EQ(file.find("RAJU ELECTRONICS"), std::string::npos);
    EXPECT_EQ(file.find("2654"), std::string::npos);                 // KAVERI's bill left out
    EXPECT_NE(file.find("KAVERI DISTRIBUTORS"), std::string::npos);  // the picked voucher
}

// The item-wise order asks for an active format of the item-wise code: the demo's "0551" made
// inactive, there is none.
TEST_F(SalesRegisterDialog, ItemWiseAsksForAnItemWiseFormat) {
    if (!xb::areaOf("crforms")) open("crforms");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("crforms")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("FCO").s() == "055") {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("ACT", Value::str("N"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    EXPECT_FALSE(dialog({{"sequence: item-wise", "{Down}{Down}{Enter}"}}));
    EXPECT_NE(h.row(23).find("No active format available"), std::string::npos) << h.dump();
    unchanged();
}

TEST(RegisterGstLabels, PartyClassAndSupplyType) {
    const std::pair<const char*, const char*> classes[] = {
        {"0", "HomeState-RD"}, {"1", "OutState-RD"},  {"2", "U.R.D."},      {"3", "Composite-Dlr"},
        {"4", "Unique-ID"},    {"5", "OutState-URD"}, {" ", "OutState-URD"}};
    for (const auto& [pvat, label] : classes) EXPECT_EQ(kx::reg::partyClassLabel(pvat), label) << pvat;
    const std::pair<const char*, const char*> supply[] = {
        {"0", "Intra-State"}, {"1", "InterState"}, {"2", "Export"}, {"3", "E-Commerce"}};
    for (const auto& [code, label] : supply) EXPECT_EQ(kx::reg::supplyTypeLabel(code), label) << code;
}

TEST(RegisterPeriod, Refusals) {
    struct Case {
        const char *from, *to;
        bool purchase;
        const char* fault;
    };
    const Case cases[] = {
        {"20170401", "20180331", false, ""},
        {"20170401", "20180331", true, "Sale register must be prepared for VAT and GST separately"},
        {"20170701", "20180331", true, ""},
        {"20170301", "20170331", false, "Beyond the financial year:"},
        {"20170601", "20170501", false, "Last date exeeds the start date"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx::reg::periodFault(c.from, c.to, "20170401", "20180331", c.purchase), c.fault) << c.from << c.to;
}

TEST(RegisterOrder, IndexKeyBySequence) {
    const std::pair<int, const char*> keys[] = {{0, ""},
                                                {1, "LEFT(CNAME,10)+BSC"},
                                                {4, "LEFT(D10Q,10)+D7"},
                                                {5, "BDE+STR(1000000000+BNK,10,0)"},
                                                {7, "LEFT(D10Q,10)+B18C"},
                                                {8, "LEFT(D10Q,10)+LEFT(D13,5)"},
                                                {9, "LEFT(D10Q,10)+BINSP"}};
    for (const auto& [seq, key] : keys) EXPECT_EQ(kx::reg::sequenceKey(seq, false), key) << seq;
}

// The item-wise sales register through the format "0551": the second month's lines grouped by
// item with a sub-total each, every band's values watched as it prints.
class ItemRegisterTest : public SalesRegister {
protected:
    void SetUp() override {
        SalesRegister::SetUp();
        if (HasFatalFailure()) return;
        if (!xb::areaOf("crforms")) open("crforms");
        if (!xb::areaOf("chforms")) open("chforms");
        // "0551" is the demo firm's own; the purchase side gets the same layout as "0561".
        for (const char* code : {"056"}) {
            xb::dbSelectArea(std::string_view("crforms"));
            ASSERT_TRUE(xb::dbAppend());
            const std::pair<const char*, const char*> texts[] = {
                {"FCO", code}, {"FNO", "1"},  {"FNA", "ITEM-WISE REGISTER"},
                {"ACT", "Y"},  {"PTR", "0"},  {"FHD1", "H"},
                {"FHD2", "B"}, {"FHD3", "C"}, {"FHD4", "D"},
                {"FHD5", "P"}, {"WVL", "F"}};
            for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
            xb::fieldPut("FWD", Value::num(8, 2));
            xb::fieldPut("FLN", Value::num(12, 2));
            xb::fieldPut("FBR", Value::num(11, 2));
            xb::fieldPut("FCOL", Value::num(1));
            xb::dbCommit();
            xb::dbUnlock();
            const std::tuple<std::string, int, const char*> lines[] = {
                {"H", 1, "PADR(H001,40)+H004+' TO '+H005"},
                {"C", 1, "PADR(C019,11)+PADR(C018,10)+PADR(LEFT(C002,20),21)"},
                {"C", 0, "PADL(C005,8)+PADL(C006,9)+PADL(C007,10)"},
                {"C", 0, "PADL(C031,8)+PADL(C032,8)"},
                {"B", 1, "PADR(LEFT(F003,20),50)+PADL(B005,10)+PADL(B007,12)"},
            };
            int seq = 0;
            for (const auto& [band, nr, text] : lines) {
                xb::dbSelectArea(std::string_view("chforms"));
                ASSERT_TRUE(xb::dbAppend());
                xb::fieldPut("NN", Value::str(std::string(code) + "1" + band));
                xb::fieldPut("SEQ", Value::num(seq += 5));
                xb::fieldPut("NR", Value::num(nr));
                xb::fieldPut("ND1", Value::str(text));
                xb::fieldPut("KFILE", Value::str("0"));
                xb::dbCommit();
                xb::dbUnlock();
            }
        }
    }
    // The period item-wise (or godown-wise) with sub-totals through "0551"; the print file.
    std::string printItems(const std::string& from, const std::string& to, Seen* seen, int sequence = 2,
                           bool purchase = false, std::function<void(const std::string&)> also = {}) {
        kx::reg::GatherOptions g;
        g.from = from;
        g.to = to;
        g.sequence = sequence;
        g.purchase = purchase;
        EXPECT_TRUE(kx::reg::openWorkTable(purchase));
        kx::reg::gather(g);
        auto put = [](const char* n, Value v) {
            if (Value* s = xb::findMemvar(n))
                *s = v;
            else
                xb::declarePublic(n, v);
        };
        put("MSEQ", Value::num(sequence));
        put("MSEQ1", Value::str("1"));
        put("MSEQ2", Value::str("0"));
        put("MDATE1", Value::str(from));
        put("MDATE2", Value::str(to));
        kx::reg::setBandWatcher([seen, also](const std::string& band) {
            if (also) also(band);
            static const char* const line[] = {"C002", "C005", "C006", "C007", "C031", "C032", "C033",
                                               "C015", "C017", "C034", "C036", "C037", "C014", "C018"};
            static const char* const total[] = {"F003", "B005", "B007", "B026", "B027", "B028", "B029", "B030"};
            if (band.size() == 5 && band[4] == 'C') seen->lines.push_back(take(line));
            if (band.size() == 5 && band[4] == 'B') seen->totals.push_back(take(total));
        });
        rs::PCONTROL.set(Value::str("1"));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\ITEMS.TXT"));
        kx::A_PRINT3(purchase ? "0561" : "0551");
        kx::reg::setBandWatcher({});
        return readAll(root / "items.txt");
    }
};

TEST_F(ItemRegisterTest, TheSecondMonthItemWise) {
    Seen seen;
    const std::string file = printItems(day(5, 1), day(5, 31), &seen);
    struct LineCase {
        const char *item, *qty, *price, *value, *tax, *tax2, *before;
    };
    const LineCase lines[] = {
        {"OPTICAL MOUSE", "5.000", "449.90", "2249.50", "404.91", "0.00", "*****"},
        {"PRINTED USER GUIDE", "4.000", "250.00", "1000.00", "0.00", "0.00", "*****"},
        {"WIRELESS KEYBOARD", "2.000", "1250.00", "2500.00", "225.00", "225.00", "*****"},
        {"WRITING PAD A4", "10.000", "60.00", "600.00", "36.00", "36.00", "*****"},
    };
    ASSERT_EQ(seen.lines.size(), std::size(lines)) << file;
    for (size_t i = 0; i < std::size(lines); ++i) {
        const auto& got = seen.lines[i];
        const LineCase& c = lines[i];
        EXPECT_EQ(got.at("C002"), c.item) << i;
        EXPECT_EQ(got.at("C005"), c.qty) << i;
        EXPECT_EQ(got.at("C006"), c.price) << i;
        EXPECT_EQ(got.at("C007"), c.value) << i;
        EXPECT_EQ(got.at("C031"), c.tax) << i;
        EXPECT_EQ(got.at("C032"), c.tax2) << i;
        EXPECT_EQ(got.at("C015"), c.before) << i;
        EXPECT_EQ(got.at("C017"), c.before) << i;
        EXPECT_EQ(got.at("C033"), "Within State") << i;
    }
    // A sub-total a group, then the report's total.
    ASSERT_EQ(seen.totals.size(), 5u) << file;
    const char* const heads[] = {"OPTICAL MOUSE", "PRINTED USER GUIDE", "WIRELESS KEYBOARD", "WRITING PAD A4"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen.totals[i].at("F003"), heads[i]);
        EXPECT_EQ(seen.totals[i].at("B007"), lines[i].value);
    }
    const auto& total = seen.totals.back();
    EXPECT_EQ(total.at("F003"), "Total");
    EXPECT_EQ(total.at("B005"), "21.000");
    EXPECT_EQ(total.at("B007"), "6349.50");
    EXPECT_EQ(total.at("B026"), "2249.50");
    EXPECT_EQ(total.at("B027"), "1000.00");
    EXPECT_EQ(total.at("B028"), "2500.00");
    EXPECT_EQ(total.at("B029"), "600.00");
    EXPECT_EQ(total.at("B030"), "");
    EXPECT_NE(file.find("OPTICAL MOUSE"), std::string::npos) << file;
    EXPECT_NE(file.find("6349.50"), std::string::npos) << file;
}

TEST_F(ItemRegisterTest, GodownsPartyTypesAndPurchaseNumbers) {
    // Godown-wise: the keyboard and the mouse kept in one godown group under its name.
    addArea1("D0901", "MAIN STORE");
    std::map<std::string, std::string> codes = itemCodes();
    for (const char* name : {"WIRELESS KEYBOARD", "OPTICAL MOUSE"})
        setWhere("bills", "BIC", codes[name], "BED", "D0901");
    // KAVERI DISTRIBUTORS (S0002) of type "1": outside the state.
    setWhere("customer", "CCC", "S0002", "CA7", "1");
    Seen seen;
    const std::string file = printItems(day(5, 1), day(5, 31), &seen, 3);
    ASSERT_EQ(seen.lines.size(), 4u) << file;
    struct Case {
        const char *item, *godown, *state, *within, *outside, *outsideQty;
    };
    const Case cases[] = {
        {"PRINTED USER GUIDE", "", "Within State", "1000.00", "0.00", "0.000"},
        {"WRITING PAD A4", "", "Within State", "600.00", "0.00", "0.000"},
        {"WIRELESS KEYBOARD", "MAIN STORE", "Within State", "2500.00", "0.00", "0.000"},
        {"OPTICAL MOUSE", "MAIN STORE", "Outside state", "0.00", "2249.50", "5.000"},
    };
    std::set<std::string> first2, last2;
    for (size_t i = 0; i < 4; ++i) {
        const auto& got = seen.lines[i];
        (i < 2 ? first2 : last2).insert(got.at("C002"));
        EXPECT_EQ(got.at("C014"), i < 2 ? "" : "MAIN STORE") << i;
    }
    for (const Case& c : cases) {
        const auto it =
            std::find_if(seen.lines.begin(), seen.lines.end(), [&](const auto& l) { return l.at("C002") == c.item; });
        ASSERT_NE(it, seen.lines.end()) << c.item;
        EXPECT_EQ(it->at("C014"), c.godown) << c.item;
        EXPECT_EQ(it->at("C033"), c.state) << c.item;
        EXPECT_EQ(it->at("C034"), c.within) << c.item;
        EXPECT_EQ(it->at("C036"), c.outside) << c.item;
        EXPECT_EQ(it->at("C037"), c.outsideQty) << c.item;
    }
    EXPECT_EQ(last2, (std::set<std::string>{"WIRELESS KEYBOARD", "OPTICAL MOUSE"}));
    ASSERT_EQ(seen.totals.size(), 3u) << file;
    EXPECT_EQ(seen.totals[1].at("F003"), "MAIN STORE");
    EXPECT_EQ(seen.totals[1].at("B007"), "4749.50");
    EXPECT_EQ(seen.totals[2].at("B007"), "6349.50");
}

TEST_F(ItemRegisterTest, PurchaseNumbersWithAndWithoutSeries) {
    std::map<std::string, std::string> itemCodes;
    xb::dbSelectArea(std::string_view("product"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        itemCodes[xb::alltrim(xb::fieldGet("IIN").s())] = xb::fieldGet("IIC").s();
    xb::dbSelectArea(std::string_view("bills"));
    xb::dbGoTop();
    const std::string goods = xb::fieldGet("BGC").s();
    addPurchase("P000001", day(6, 2), "S0002", "B", 12, "0", " ", " ", itemCodes["OPTICAL MOUSE"], goods, 3, 400);
    addPurchase("P000002", day(6, 3), "S0002", "", 12, "0", " ", " ", itemCodes["WIRELESS KEYBOARD"], goods, 1, 1000);
    Seen seen;
    const std::string file = printItems(day(6, 1), day(6, 30), &seen, 2, true);
    ASSERT_EQ(seen.lines.size(), 2u) << file;
    EXPECT_EQ(seen.lines[0].at("C002"), "OPTICAL MOUSE");
    EXPECT_EQ(seen.lines[0].at("C018"), "B-12");
    EXPECT_EQ(seen.lines[1].at("C018"), "12");
    EXPECT_EQ(seen.lines[1].at("C007"), "1000.00");
    EXPECT_EQ(seen.totals.back().at("B007"), "2200.00");
}

// A purchase format turns the first item-group list on by C032 in its line band, the second by
// C039: "0561" prints C032 on its lines, so its summary rows list the groups without F032.
TEST_F(ItemRegisterTest, APurchaseLineBandTurnsTheListsOn) {
    std::map<std::string, std::string> codes = itemCodes();
    addArea1("ZE901", "ELECTRONICS");
    setWhere("product", "IIC", codes["OPTICAL MOUSE"], "IIG", "ZE901");
    xb::dbSelectArea(std::string_view("bills"));
    xb::dbGoTop();
    const std::string goods = xb::fieldGet("BGC").s();
    addPurchase("P000001", day(6, 2), "S0002", "B", 12, "0", " ", " ", codes["OPTICAL MOUSE"], goods, 3, 400);
    addFormLine("0561F", "PADR(F042,20)+PADL(F043,10)+PADR(F049,20)");
    std::vector<std::map<std::string, std::string>> rows;
    Seen seen;
    const std::string file = printItems(day(6, 1), day(6, 30), &seen, 2, true, [&](const std::string& band) {
        static const char* const names[] = {"F042", "F043", "F049"};
        if (band == "0561F") rows.push_back(take(names));
    });
    ASSERT_FALSE(rows.empty()) << file;
    EXPECT_EQ(rows.front().at("F042"), "ELECTRONICS") << file;
    EXPECT_EQ(rows.front().at("F043"), "3.000");
    EXPECT_EQ(rows.front().at("F049"), "");  // no C039 in the line band: the second list stays off
}

// The item-group lists beside the lines: the keyboard and the pad of the month's first bill fall
// in two groups, so the keyboard's line (the bill's first in item order) is followed by the pad's
// group as a line band of its own; the lists' rows at the report's end; the pad's fat in edition A.
TEST_F(ItemRegisterTest, SideListsTheirExtraRowsAndTheFat) {
    addArea1("ZE901", "ELECTRONICS");
    addArea1("ZS901", "STATIONERY");
    std::map<std::string, std::string> codes = itemCodes();
    for (const char* name : {"WIRELESS KEYBOARD", "OPTICAL MOUSE"})
        setWhere("product", "IIC", codes[name], "IIG", "ZE901");
    for (const char* name : {"WRITING PAD A4", "PRINTED USER GUIDE"})
        setWhere("product", "IIC", codes[name], "IIG", "ZS901");
    for (const auto& [name, code] : codes) setWhere("product", "IIC", code, "IIG1", "ZS901");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("bills")));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::alltrim(xb::fieldGet("BIC").s()) != codes["WRITING PAD A4"]) continue;
        ASSERT_TRUE(xb::dbRLock(xb::recNo()));
        xb::fieldPut("BQY1", Value::num(4.5, 3));
        xb::fieldPut("FATRATE", Value::num(300, 4));
        xb::fieldPut("FREE", Value::num(1, 1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    addFormLine("0551C", "C042+C043+C044+C047+C049+C068+C069+C025");
    addFormLine("0551D", "D042+D043+D044+D047+D049");
    addFormLine("0551F", "F042+F043+F047+F049+F050");
    addFormLine("0551B", "B048+B049+B050");
    std::vector<std::pair<char, std::map<std::string, std::string>>> bands;
    kx::reg::setBandWatcher([&](const std::string& band) {
        static const char* const names[] = {"C002", "C042", "C043", "C044", "C047", "C049", "C068", "C069",
                                            "C025", "D042", "D043", "D044", "D047", "D049", "F003", "F042",
                                            "F043", "F047", "F049", "F050", "B048", "B049", "B050"};
        if (band.size() == 5) bands.emplace_back(band[4], take(names));
    });
    Seen seen;
    kx::reg::GatherOptions g;
    g.from = day(5, 1);
    g.to = day(5, 31);
    g.sequence = 2;
    ASSERT_TRUE(kx::reg::openWorkTable(false));
    kx::reg::gather(g);
    for (const auto& [n, v] : {std::pair{"MSEQ1", "1"}, std::pair{"MSEQ2", "0"}})
        if (Value* slot = xb::findMemvar(n))
            *slot = Value::str(v);
        else
            xb::declarePublic(n, Value::str(v));
    if (Value* slot = xb::findMemvar("MSEQ"))
        *slot = Value::num(2);
    else
        xb::declarePublic("MSEQ", Value::num(2));
    for (const char* n : {"MDATE1", "MDATE2"})
        if (Value* slot = xb::findMemvar(n))
            *slot = Value::str(n[5] == '1' ? g.from : g.to);
        else
            xb::declarePublic(n, Value::str(n[5] == '1' ? g.from : g.to));
    rs::PCONTROL.set(Value::str("1"));
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\ITEMS.TXT"));
    kx::A_PRINT3("0551");
    kx::reg::setBandWatcher({});
    const std::string file = readAll(root / "items.txt");
    std::string order;
    for (const auto& [b, v] : bands) order += b;
    // Mouse, guide, keyboard with the pad's group after it, pad; each item's sub-total with its
    // group rows, then the report's two rows and total.
    EXPECT_EQ(order, "HCFBCFBCDFBCFBFFB") << file;
    auto bandAt = [&](size_t i) { return bands.at(i).second; };
    const auto keyboard = bandAt(7), extra = bandAt(8);
    EXPECT_EQ(keyboard.at("C002"), "WIRELESS KEYBOARD");
    EXPECT_EQ(keyboard.at("C042"), "ELECTRONICS");
    EXPECT_EQ(keyboard.at("C043"), "2.000");
    EXPECT_EQ(keyboard.at("C044"), "2.000");  // no pack factors: one quantity in every unit
    EXPECT_EQ(keyboard.at("C047"), "2500.00");
    EXPECT_EQ(keyboard.at("C049"), "STATIONERY");
    EXPECT_EQ(extra.at("D042"), "STATIONERY");
    EXPECT_EQ(extra.at("D043"), "10.000");
    EXPECT_EQ(extra.at("D044"), "10.000");
    EXPECT_EQ(extra.at("D047"), "600.00");
    EXPECT_EQ(extra.at("D049"), "");  // the bill's second list has one group only
    const auto pad = bandAt(11), padTotal = bandAt(13);
    EXPECT_EQ(pad.at("C002"), "WRITING PAD A4");
    EXPECT_EQ(pad.at("C068"), "4.500");
    EXPECT_EQ(pad.at("C069"), "300.00");
    EXPECT_EQ(pad.at("C025"), "1.0");
    EXPECT_EQ(padTotal.at("B048"), "4.500");
    EXPECT_EQ(padTotal.at("B049"), "1350.00");
    EXPECT_EQ(padTotal.at("B050"), "300.00");
    const auto rows1 = bandAt(14), rows2 = bandAt(15);
    EXPECT_EQ(rows1.at("F003"), "Total");
    EXPECT_EQ(rows1.at("F042"), "ELECTRONICS");
    EXPECT_EQ(rows1.at("F043"), "7.000");
    EXPECT_EQ(rows1.at("F047"), "4749.50");
    EXPECT_EQ(rows1.at("F049"), "STATIONERY");
    EXPECT_EQ(rows1.at("F050"), "21.000");
    EXPECT_EQ(rows2.at("F042"), "STATIONERY");
    EXPECT_EQ(rows2.at("F047"), "1600.00");
    EXPECT_EQ(rows2.at("F049"), "");
}

TEST(ItemRegisterValues, StateLabelsDiscountsAndTaxSlots) {
    const std::pair<const char*, const char*> states[] = {
        {"", "Within State"}, {"0", "Within State"}, {"1", "Outside state"}, {"2", ""}};
    for (const auto& [type, label] : states) EXPECT_EQ(kx::reg::stateLabel(type), label) << type;
    const std::pair<const char*, const char*> discounts[] = {
        {" ", "5.00 %"}, {"0", "5.00 %"}, {"1", "5.00 N"}, {"2", "5.00 Q"}, {"3", "5.00 B"}};
    for (const auto& [kind, text] : discounts) EXPECT_EQ(kx::reg::discountText(kind, 5), text) << kind;
    kx::reg::TaxSlots slots;
    for (int i = 1; i <= 7; ++i) slots.add("T000" + std::to_string(i), "HEAD " + std::to_string(i), 100, 10, 5);
    slots.add("T0001", "HEAD 1", 50, 5, 0);
    ASSERT_EQ(slots.slots.size(), 5u);
    EXPECT_EQ(slots.slots[0].amount, 150);
    EXPECT_EQ(slots.slots[3].name, "HEAD 4");
    EXPECT_EQ(slots.slots[4].name, "Others");
    EXPECT_EQ(slots.slots[4].amount, 300);
    EXPECT_EQ(slots.slots[4].tax, 30);
    EXPECT_EQ(kx::reg::itemLinesKey(2, false), "LEFT(BHEAD,5)+BIC");
    EXPECT_EQ(kx::reg::itemLinesKey(3, true), "SUBSTR(BHEAD,6,5)+LEFT(BED,5)+BBN");
}

}  // namespace
