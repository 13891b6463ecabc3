// Voucher posting on the demo firm: numbering, balances, totals, the cash side, narrations, bank
// vouchers, pending-bill headers, edits, cost-centre shares, the bill status and bad lines.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "accounts/procs.h"
#include "core/narration.h"
#include "core/runstate_firm.h"
#include "core/split.h"
#include "runtime/err/error.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "vouchers_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

class Vouchers : public kxtest::VoucherSet {};

TEST_F(Vouchers, WorkedExampleOfABankAndACashVoucher) {
    const double s0001 = balance("S0001"), a0001 = balance("A0001");
    line("", "001", "S0001", 11800.00, "RECEIVED BY CHEQUE");
    line("", "002", "A0001", -11800.00, "RECEIVED BY CHEQUE");
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000001");
    emptyBuffer();
    line("", "001", "S0001", 5000.00, "RECEIVED IN CASH");
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000002");

    const auto v1 = where("trans", "TVR", "T0000001"), v2 = where("trans", "TVR", "T0000002");
    ASSERT_EQ(v1.size(), 2u);
    ASSERT_EQ(v2.size(), 1u) << "no trans row for the cash side";
    for (const Seen& r : v1) {
        EXPECT_EQ(r.num("VNO"), 1);
        EXPECT_EQ(r.text("VTYPE"), "A");
        EXPECT_EQ(r.text("TTE1"), "2");
        EXPECT_EQ(r.text("BANKCODE"), "A0001");
        EXPECT_EQ(r.text("TDE"), day);
    }
    EXPECT_EQ(v1[0].text("ENT") + v1[0].text("TCE"), "001S0001");
    EXPECT_EQ(v1[1].text("ENT") + v1[1].text("TCE"), "002A0001");
    EXPECT_EQ(v2[0].num("VNO"), 2);
    EXPECT_EQ(v2[0].text("TTE1"), "1");
    EXPECT_EQ(xb::rtrim(v2[0].text("BANKCODE")), "");
    EXPECT_EQ(all("trans").size(), 3u) << "each reservation row became the voucher's first line";

    const auto cashDay = totals("cash1", "0ACASH"), cashMonth = totals("cash2", "0ACASH");
    ASSERT_EQ(cashDay.size(), 1u) << "the bank voucher touches no cash total";
    ASSERT_EQ(cashMonth.size(), 1u);
    EXPECT_EQ(cashDay[0].num("DRAT"), 5000.00);
    EXPECT_EQ(cashDay[0].num("CRAT"), 0);
    EXPECT_EQ(cashMonth[0].num("DRAT"), 5000.00);

    EXPECT_DOUBLE_EQ(balance("S0001") - s0001, 16800.00);
    EXPECT_DOUBLE_EQ(balance("A0001") - a0001, -11800.00);
    const auto sDay = totals("cash1", "0S0001"), aDay = totals("cash1", "0A0001");
    ASSERT_EQ(sDay.size(), 1u);
    ASSERT_EQ(aDay.size(), 1u);
    EXPECT_EQ(sDay[0].num("CRAT"), 16800.00);
    EXPECT_EQ(aDay[0].num("DRAT"), 11800.00);
    EXPECT_EQ(where("master", "MCE", "S0001")[0].text("LTDT"), day);

    EXPECT_EQ(xb::rtrim(kx::readNarration("T0000001", "001")), "RECEIVED BY CHEQUE");
    EXPECT_EQ(xb::rtrim(kx::readNarration("T0000001", "002")), "RECEIVED BY CHEQUE");
    EXPECT_EQ(xb::rtrim(kx::readNarration("T0000002", "001")), "RECEIVED IN CASH");
    // The buffer rows carry the key they were posted under.
    EXPECT_EQ(where("trans2", "TVR", "T0000002").size(), 1u);
}

TEST_F(Vouchers, OneBufferOfSeveralVouchersAndABalancedJournal) {
    line("1", "001", "E0001", -250.00);
    line("1", "002", "C0001", 250.00);
    line("2", "001", "E0001", -100.00);
    kx::TTRANS();
    const auto v1 = where("trans", "TVR", "T0000001"), v2 = where("trans", "TVR", "T0000002");
    ASSERT_EQ(v1.size(), 2u);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_EQ(v1[0].text("TTE1"), "0") << "lines summing to zero: a journal";
    EXPECT_EQ(v2[0].text("TTE1"), "1");
    EXPECT_EQ(v1[0].num("VNO"), 1);
    EXPECT_EQ(v2[0].num("VNO"), 2);
    const auto cash = totals("cash1", "0ACASH");
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(cash[0].num("CRAT"), 100.00) << "a payment of 100 credits the cash account";
    EXPECT_EQ(kx::rs::STVR.text(), "T0000002");
}

TEST_F(Vouchers, GoodsAndTaxAccountsPostASecondTimeUnderTheVoucherKind) {
    voucher("n", day, "A", "1");
    line("", "001", "S0001", -1180.00);
    line("", "002", "G0002", 1000.00);
    line("", "003", "T0002", 90.00);
    line("", "004", "T0003", 90.00);
    kx::TTRANS();
    for (const char* code : {"G0002", "T0002", "T0003"}) {
        const auto k1 = totals("cash1", std::string("1") + code), k0 = totals("cash1", std::string("0") + code);
        ASSERT_EQ(k1.size(), 1u) << code;
        ASSERT_EQ(k0.size(), 1u) << code;
        EXPECT_EQ(k1[0].num("CRAT"), k0[0].num("CRAT")) << code;
        EXPECT_EQ(totals("cash2", std::string("1") + code).size(), 1u) << code;
    }
    EXPECT_TRUE(totals("cash1", "1S0001").empty()) << "a party is posted once";
    EXPECT_EQ(where("trans", "TVR", "T0000001")[0].text("TTE"), "1");
}

// The numbering looks once after the table lock: a trans whose rows were all freed (more than
// five records) gives the first key at once, and keys in use are skipped.
TEST_F(Vouchers, NumberingOnATableOfFreedRowsAndOverKeysInUse) {
    for (int i = 0; i < 8; ++i) add("trans", {{"TVR", Value::str("00000000")}, {"ENT", Value::str("000")}}, true);
    line("", "001", "E0001", -10.00);
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000001");
    EXPECT_EQ(all("trans").size(), 9u) << "the reservation row is a new record; the line goes into it";

    // A key numbered elsewhere at the end: the next one follows it; a bill posting's key of
    // another letter does not count.
    add("trans", {{"TVR", Value::str("T0000041")}, {"ENT", Value::str("001")}, {"VTYPE", Value::str("B")}});
    add("trans", {{"TVR", Value::str("X0000090")}, {"ENT", Value::str("001")}, {"VTYPE", Value::str("B")}});
    emptyBuffer();
    line("", "001", "E0001", -10.00);
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000042");
}

TEST_F(Vouchers, TheVoucherNumberSkipsNumbersTakenInTheSeries) {
    add("trans", {{"TVR", Value::str("T0000005")},
                  {"ENT", Value::str("001")},
                  {"VTYPE", Value::str("A")},
                  {"VNO", Value::num(3)},
                  {"TDE", Value::str(day)}});
    kx::rs::MVNO.set(Value::num(3));
    line("", "001", "E0001", -10.00);
    kx::TTRANS();
    const auto v = where("trans", "TVR", "T0000006");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].num("VNO"), 4);
    EXPECT_EQ(kx::rs::MVNO.number(), 4);
}

TEST_F(Vouchers, ANewVoucherOnASingleMachineKeepsTheKeyEntryGaveIt) {
    kx::rs::L_NET.set(Value::logic(false));
    voucher("N", day);
    kx::rs::MVNO.set(Value::num(7));
    line("T0000031", "001", "E0001", -10.00);
    kx::TTRANS();
    const auto v = where("trans", "TVR", "T0000031");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].num("VNO"), 7);
    EXPECT_EQ(all("trans").size(), 1u);

    // A voucher that came without a key gets the next one.
    emptyBuffer();
    line("", "001", "E0001", -5.00);
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000032");
    EXPECT_EQ(where("trans", "TVR", "T0000032").size(), 1u);

    // The spot payment of a bill (kind "2") always takes a key of its own.
    emptyBuffer();
    line("T0000031", "001", "S0001", 10.00);
    kx::TTRANS("2");
    EXPECT_EQ(kx::rs::STVR.text(), "T0000033");
    EXPECT_EQ(where("trans", "TVR", "T0000033").size(), 1u);
    EXPECT_EQ(all("trans").size(), 3u);
}

// Edit mode "O" keeps the key, frees the old rows and reuses them; released bill links free their
// headers. Mode "m" takes a new key and frees the old one.
TEST_F(Vouchers, EditModesFreeAndReuseTheOldRows) {
    line("", "001", "S0001", 300.00, "FIRST");
    line("", "002", "E0001", -200.00, "FIRST");
    line("", "003", "E0001", -100.00, "FIRST");
    kx::TTRANS();
    ASSERT_EQ(kx::rs::STVR.text(), "T0000001");
    ASSERT_EQ(all("trans").size(), 3u);
    // Its first two lines once made pending bills that the reversal released.
    const uint32_t header = add("btemp", {{"BBN", Value::str("0000009")}, {"BSC", Value::str("S0001")}});
    const uint32_t purchase = add("pbtemp", {{"BBN", Value::str("0000004")}, {"BSC", Value::str("E0001")}});
    for (const auto& [ent, link] : {std::pair{"001", "C0000009"}, {"002", "D0000004"}}) {
        xb::dbSelectArea(std::string_view("trans"));
        xb::dbGoTo(where("trans", "ENT", ent)[0].rec);
        kx::RECLOCK();
        xb::fieldPut("TVR2", Value::str(link));
        xb::dbCommit();
        kx::UN_LOCK();
    }

    voucher("O", day);
    emptyBuffer();
    line("T0000001", "001", "S0001", 500.00, "SECOND");
    line("T0000001", "002", "E0001", -500.00, "SECOND");
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000001");
    auto rows = all("trans");
    EXPECT_EQ(rows.size(), 3u) << "the old records are reused";
    const auto live = where("trans", "TVR", "T0000001");
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].num("TAT") + live[1].num("TAT"), 0);
    int freed = 0;
    for (const Seen& r : rows)
        if (r.deleted) {
            ++freed;
            EXPECT_EQ(r.text("TVR"), "00000000");
        }
    EXPECT_EQ(freed, 1);
    const auto headers = all("btemp");
    ASSERT_GE(headers.size(), header);
    EXPECT_TRUE(headers[header - 1].deleted);
    EXPECT_EQ(headers[header - 1].text("BBN"), "0000000");
    const auto purchases = all("pbtemp");
    ASSERT_GE(purchases.size(), purchase);
    EXPECT_TRUE(purchases[purchase - 1].deleted);
    EXPECT_EQ(purchases[purchase - 1].text("BBN"), "0000000");

    voucher("m", day);
    emptyBuffer();
    line("T0000001", "001", "S0001", 50.00);
    kx::TTRANS();
    EXPECT_EQ(kx::rs::STVR.text(), "T0000002");
    EXPECT_TRUE(where("trans", "TVR", "T0000001").empty()) << "the old key is freed";
    ASSERT_EQ(where("trans", "TVR", "T0000002").size(), 1u);
    rows = all("trans");
    EXPECT_EQ(rows.size(), 4u) << "the new key's reservation row is the one new record";
    freed = 0;
    for (const Seen& r : rows) freed += r.deleted && r.text("TVR") == "00000000";
    EXPECT_EQ(freed, 3);
}

// With the firm's audit log on, an edit copies the rows it gives up, and the rows and narrations
// it writes, into the day file; a new voucher adds nothing.
TEST_F(Vouchers, EditsGoToTheAuditLog) {
    const std::string file = firm + "\\back\\dtaudit.txt";
    kx::rs::DATELOG.set(Value::str(file));
    line("", "001", "S0001", 300.00, "FIRST");
    line("", "002", "E0001", -300.00, "FIRST");
    kx::TTRANS();
    EXPECT_FALSE(std::filesystem::exists(xb::hostPath(file)));

    voucher("O", day);
    kx::rs::STVR.set(Value::str("T0000001"));
    emptyBuffer();
    line("T0000001", "001", "S0001", 200.00, "SECOND");
    line("T0000001", "002", "E0001", -200.00, "SECOND");
    kx::TTRANS();
    std::ifstream in(xb::hostPath(file), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::map<std::string, int> count;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t cr = text.find('\r', start);
        const std::string l = text.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        const auto parts = kx::split(l, '|');
        ASSERT_GT(parts.size(), 6u) << l;
        ++count[parts[1] + "/" + parts[4]];
        if (parts[1] == "TRANS" && parts[4] == "N") {
            EXPECT_NE(l.find("|T0000001|"), std::string::npos) << l;
        }
        if (parts[1] == "NARA") {
            EXPECT_NE(l.find("SECOND"), std::string::npos) << l;
        }
        if (cr == std::string::npos) break;
        start = cr + 1;
    }
    EXPECT_EQ(count["TRANS/D"], 2);
    EXPECT_EQ(count["TRANS/N"], 2);
    EXPECT_EQ(count["NARA/N"], 2);
    EXPECT_FALSE(kx::rs::LOGLINES.value().isArray() && !kx::rs::LOGLINES.value().a().items.empty())
        << "the lines are written and the list emptied";
}

TEST_F(Vouchers, CostCentreSharesOfALineBecomeRowsOfKindP) {
    // Direct: the shares of buffer line 2 only.
    add("tbpaid2", {{"BTOT1", Value::num(2)},
                    {"TAT", Value::num(60)},
                    {"BBN", Value::str("0000001")},
                    {"BBN0", Value::str("CC001")},
                    {"BTE", Value::str("1")}});
    add("tbpaid2", {{"BTOT1", Value::num(2)},
                    {"TAT", Value::num(40)},
                    {"BBN", Value::str("0000002")},
                    {"BBN0", Value::str("CC002")},
                    {"BTE", Value::str("1")}});
    add("tbpaid2", {{"BTOT1", Value::num(3)}, {"TAT", Value::num(99)}, {"BBN0", Value::str("CC009")}});
    kx::ADDCOST("V0000001002", 2);
    auto p = where("bpaid", "BILLCODE", "P");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].text("TVR") + p[0].text("ENT"), "V0000001002");
    EXPECT_EQ(p[0].num("TAT"), 60);
    EXPECT_EQ(p[0].text("BBN") + p[0].text("BBN0") + p[0].text("BTE"), "0000001CC0011");
    EXPECT_EQ(p[1].text("BBN0"), "CC002");

    // Through the posting, for an account that keeps cost centres.
    {
        xb::dbSelectArea(std::string_view("master"));
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str("E0001"), 0));
        kx::RECLOCK();
        xb::fieldPut("COSTC", Value::str("1"));
        kx::UN_LOCK();
    }
    const uint32_t rec = line("", "001", "E0001", -100.00);
    add("tbpaid2", {{"BTOT1", Value::num(rec)}, {"TAT", Value::num(100)}, {"BBN0", Value::str("CC003")}});
    kx::TTRANS();
    p = where("bpaid", "BBN0", "CC003");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text("TVR") + p[0].text("ENT"), "V0000001001");
}

TEST_F(Vouchers, TaxFormRowHundiLinkAndChangeStamp) {
    kx::rs::F_UPDT.set(Value::str("1"));
    kx::rs::MUCODE.set(Value::str("7"));
    // A hundi line (serial 3 on line 002) of an earlier voucher.
    add("trans", {{"TVR", Value::str("T0000010")}, {"ENT", Value::str("001")}, {"IRATE", Value::num(1)}});
    add("trans", {{"TVR", Value::str("T0000010")}, {"ENT", Value::str("002")}, {"IRATE", Value::num(3)}});
    kx::rs::MDUEDT.setPublic(Value::str("T0000010003"));
    line("", "001", "S0001", 1000.00, "",
         {{"EFORM", Value::str("2")}, {"EACT", Value::str("1")}, {"ETAT", Value::num(1000)}});
    kx::TTRANS();
    const auto v = where("trans", "TVR", "T0000011");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].text("UPDT"), day);
    EXPECT_EQ(v[0].text("USER"), "7");
    const auto hundi = where("trans", "TVR", "T0000010");
    ASSERT_EQ(hundi.size(), 2u);
    EXPECT_EQ(xb::rtrim(hundi[0].text("DUEDT")), "");
    EXPECT_EQ(hundi[1].text("DUEDT"), "T0000010003");

    EXPECT_EQ(xb::areaOf("FORMS"), 0) << "forms is closed again";
    open("forms");
    const auto f = where("forms", "FBN", "t000011");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text("FPC") + f[0].text("FFT") + f[0].text("FAN") + f[0].text("FMD"),
              "S000121"
              "1");
    EXPECT_EQ(f[0].num("FBA"), 1000);
    EXPECT_EQ(f[0].text("FBD"), day);
    EXPECT_EQ(xb::rtrim(f[0].text("PNAME")), "SHREE GANESH STORES");
}

// A pending bill made for a line: a new "*" header when its key is unknown, else the header found
// by its key in whatever order the caller's set attaches the key index.
TEST_F(Vouchers, PendingBillHeadersOfLines) {
    line("", "001", "S0001", -2500.00, "", {{"TVR2", Value::str("A0000777")}});
    kx::TTRANS();
    auto h = where("btemp", "BBN", "*000001");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].text("BTI"), "*");
    EXPECT_EQ(h[0].text("DON"), "0");
    EXPECT_EQ(h[0].text("BTE"), "2");
    EXPECT_EQ(h[0].num("BTOT"), 2500.00);
    EXPECT_EQ(h[0].num("BTOT1"), 2500.00);
    EXPECT_EQ(h[0].num("BNK"), 1);
    EXPECT_EQ(h[0].text("BSC") + h[0].text("BCE") + h[0].text("BDE"), "S00010" + day);
    EXPECT_EQ(where("trans2", "TVR2", "A*000001").size(), 1u) << "the buffer names the new header";
    EXPECT_EQ(where("trans", "TVR2", "A*000001").size(), 1u);

    // A purchase-side line makes its header in pbtemp.
    emptyBuffer();
    line("", "001", "C0001", 800.00, "", {{"TVR2", Value::str("B")}});
    kx::TTRANS();
    h = where("pbtemp", "BBN", "*000001");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(xb::rtrim(h[0].text("BNK2")), "*");

    // An existing header, with btemp opened in the orders of the sale set and of the voucher set.
    const kxtest::IndexList sets[] = {
        {{"bde", "BDE"}, {"bbn1", "BBN"}, {"bsc", "BSC+BCE1"}},
        {{"bsc", "BSC+BCE1"}, {"bte1", "BSC+BTE"}, {"bbn1", "BBN"}},
    };
    int n = 0;
    for (const auto& set : sets) {
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbCloseArea();
        ASSERT_TRUE(xb::dbUseArea(true, firm + "\\btemp", "btemp", 1));
        for (const auto& ix : set) ASSERT_TRUE(xb::dbSetIndex(firm + "\\" + ix.first));
        xb::dbSetOrder(1);
        const std::string key = "000010" + std::to_string(++n);
        add("btemp", {{"BBN", Value::str(key)}, {"BSC", Value::str("S0001")}, {"BTOT", Value::num(1)}});
        const size_t before = all("btemp").size();
        emptyBuffer();
        line("", "001", "S0001", -900.00, "", {{"TVR2", Value::str("A" + key)}});
        kx::TTRANS();
        EXPECT_EQ(all("btemp").size(), before) << set[1].first << ": no new header";
        h = where("btemp", "BBN", key);
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].num("BTOT"), 900.00) << set[1].first;
        EXPECT_EQ(h[0].text("BTE"), "2");
        EXPECT_EQ(where("trans2", "TVR2", "A" + key).size(), 1u);
    }
}

// The one bill-status routine, table of cases.
TEST_F(Vouchers, BillStatusFromItsSettlements) {
    struct Settle {
        const char* tvr;
        const char* ent;
        double amount;
    };
    struct Case {
        const char* name;
        const char* code;  // "A" sale side, "B" purchase side
        double total;
        const char* payment;  // BCE
        std::vector<Settle> rows;
        const char* status;
        double open;
    };
    const Case cases[] = {
        {"part paid", "A", 500, "0", {{"T0000001", "001", 200}}, "1", 300},
        {"paid in full", "A", 500, "0", {{"T0000001", "001", 200}, {"T0000002", "001", 300}}, "0", 0},
        {"paid more", "A", 500, "0", {{"T0000001", "001", 700}}, "0", 0},
        {"none", "A", 500, "0", {}, "2", 500},
        {"only freed lines", "A", 500, "0", {{"T0000001", "004", 200}}, "2", 500},
        {"cash bill", "A", 500, "1", {}, "0", 0},
        {"cash bill part settled", "A", 500, "1", {{"T0000001", "001", 200}}, "0", 0},
        {"credit bill of 0", "A", 0, "0", {{"T0000001", "001", 200}}, "0", 0},
        {"note", "A", -300, "0", {}, "0", 0},
        {"paid part without voucher", "A", 500, "0", {{"x0250601", "001", 150}}, "1", 350},
        {"credit of another bill", "A", 500, "0", {{"X0000031", "000", 500}}, "0", 0},
        {"purchase side", "B", 800, "0", {{"y0250601", "001", 100}, {"Y0000032", "000", 100}}, "1", 600},
        {"purchase side, freed line", "B", 800, "0", {{"T0000001", "009", 100}}, "2", 800},
    };
    // The voucher lines that still exist; T0000001/004 and /009 were freed.
    add("trans", {{"TVR", Value::str("T0000001")}, {"ENT", Value::str("001")}});
    add("trans", {{"TVR", Value::str("T0000002")}, {"ENT", Value::str("001")}});
    int n = 0;
    for (const Case& c : cases) {
        char key[16];
        std::snprintf(key, sizeof key, "%07d", ++n);
        const char* table = std::string(c.code) == "A" ? "btemp" : "pbtemp";
        add(table, {{"BBN", Value::str(key)},
                    {"BTOT", Value::num(c.total)},
                    {"BCE", Value::str(c.payment)},
                    {"BTE", Value::str("9")},
                    {"BTOT1", Value::num(-1)}});
        for (const Settle& s : c.rows) {
            add("bpaid", {{"BILLCODE", Value::str(c.code)},
                          {"BBN", Value::str(key)},
                          {"TVR", Value::str(s.tvr)},
                          {"ENT", Value::str(s.ent)},
                          {"TAT", Value::num(s.amount)}});
        }
        kx::refreshBillStatus(c.code, key);
        const auto h = where(table, "BBN", key);
        ASSERT_EQ(h.size(), 1u) << c.name;
        EXPECT_EQ(h[0].text("BTE"), c.status) << c.name;
        EXPECT_EQ(h[0].num("BTOT1"), c.open) << c.name;
    }
    // A bill that does not exist is left alone.
    EXPECT_NO_THROW(kx::refreshBillStatus("A", "0999999"));
}

// The settlement rows of the buffer are written under the posted key, and every bill they touch
// (with those the caller collected) is refreshed; a bill paid on the spot ends paid.
TEST_F(Vouchers, SettlementRowsAndTheBillsTheyTouch) {
    add("btemp", {{"BBN", Value::str("0000005")}, {"BTOT", Value::num(1000)}, {"BCE", Value::str("0")}});
    add("btemp", {{"BBN", Value::str("0000006")},
                  {"BTOT", Value::num(400)},
                  {"BCE", Value::str("0")},
                  {"BTE", Value::str("0")}});
    kx::rs::AA_BBN.set(Value::str("A0000006,"));  // collected by the caller: nothing settles it now
    add("tbpaid", {{"BILLCODE", Value::str("A")},
                   {"BBN", Value::str("0000005")},
                   {"ENT", Value::str("001")},
                   {"TAT", Value::num(1000)},
                   {"BTE", Value::str("0")}});
    line("", "001", "S0001", 1000.00);
    kx::TTRANS("2");
    const auto b = where("bpaid", "BBN", "0000005");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text("TVR") + b[0].text("ENT"), "T0000001001");
    EXPECT_EQ(b[0].num("TAT"), 1000);
    auto h = where("btemp", "BBN", "0000005");
    EXPECT_EQ(h[0].text("BTE"), "0");
    EXPECT_EQ(h[0].num("BTOT1"), 0);
    h = where("btemp", "BBN", "0000006");
    EXPECT_EQ(h[0].text("BTE"), "2");
    EXPECT_EQ(h[0].num("BTOT1"), 400);
}

// The spot payment of a bill saved in edit mode takes a fresh key and frees no voucher; a bill of
// total 0 posts no lines but still writes its settlement row under the key it carries.
TEST_F(Vouchers, SpotPaymentsOfBillsSavedInEditMode) {
    line("", "001", "E0001", -10.00);
    kx::TTRANS();
    ASSERT_EQ(kx::rs::STVR.text(), "T0000001");

    voucher("O", day);  // the bill is being edited; STVR still names another voucher
    emptyBuffer();
    line("T0000001", "001", "S0001", 500.00);
    line("T0000001", "002", "ACASH", -500.00);
    kx::TTRANS("2");
    EXPECT_EQ(kx::rs::STVR.text(), "T0000002");
    EXPECT_EQ(where("trans", "TVR", "T0000001").size(), 1u) << "the other voucher stays";
    EXPECT_EQ(where("trans", "TVR", "T0000002").size(), 2u);

    add("btemp", {{"BBN", Value::str("0000008")}, {"BTOT", Value::num(0)}, {"BTE", Value::str("2")}});
    emptyBuffer();
    add("tbpaid", {{"TVR", Value::str("T0000003")},
                   {"ENT", Value::str("001")},
                   {"BILLCODE", Value::str("A")},
                   {"BBN", Value::str("0000008")},
                   {"BTE", Value::str("0")}});
    kx::TTRANS("2");
    const auto b = where("bpaid", "BBN", "0000008");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text("TVR"), "T0000003");
    EXPECT_EQ(where("btemp", "BBN", "0000008")[0].text("BTE"), "0");
    EXPECT_EQ(all("trans").size(), 3u);
}

// An append that does not take raises through the error handler; the posting writes nothing and
// lets the table lock of trans go, so that other nodes go on.
TEST_F(Vouchers, AFailedAppendRaisesAndLeavesTransUnlocked) {
    kx::rs::L_NET.set(Value::logic(false));  // a LAN node retries the append every half second
    xb::dbSelectArea(xb::areaOf("trans"));
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, firm + "\\trans", "trans", 1, true));  // read-only: no append
    for (const auto& ix : kxtest::tableIndexes("trans")) ASSERT_TRUE(xb::dbSetIndex(firm + "\\" + ix.first));
    const double s0001 = balance("S0001");
    line("", "001", "S0001", 100.00, "TEXT");
    std::vector<int> raised;
    {
        xb::ErrorBlockScope answer([&](xb::Error& e) {
            raised.push_back(e.genCode);
            return xb::ErrorAnswer::byDefault();
        });
        EXPECT_ANY_THROW(kx::TTRANS());
    }
    EXPECT_FALSE(raised.empty());
    EXPECT_TRUE(all("trans").empty());
    EXPECT_EQ(balance("S0001"), s0001);
    EXPECT_TRUE(totals("cash1", "0S0001").empty());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Another node: its own open of the table (closing the areas inherited from this process
        // would let go of this process's locks, which share their open files).
        const bool opened = xb::dbUseArea(true, firm + "\\trans", "other", 1);
        ::_exit(opened && xb::fLock() ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the table lock of the append is still held";
}

// A line on an account master does not hold: the message names it and no table changes.
// The bytes of the books a voucher posts into (and of every index) in the firm folder.
std::map<std::string, std::string> booksBytes(const std::string& firm) {
    const std::vector<std::string> tables = {"trans", "master", "cash1", "cash2", "bpaid", "nara"};
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(xb::hostPath(firm))) {
        const std::string name = e.path().filename().string();
        for (const std::string& t : tables)
            if (name == t + ".dbf" || (name.size() > 4 && name.substr(name.size() - 4) == ".ntx")) {
                std::ifstream in(e.path(), std::ios::binary);
                out[name] = std::string(std::istreambuf_iterator<char>(in), {});
            }
    }
    return out;
}

TEST_F(Vouchers, ALineOnAnUnknownAccountWritesNothing) {
    line("", "001", "S0001", 100.00, "SOME TEXT");
    line("", "002", "E0009", -100.00, "SOME TEXT");
    add("tbpaid", {{"BILLCODE", Value::str("A")}, {"BBN", Value::str("0000005")}, {"TAT", Value::num(100)}});
    auto bytes = [&] { return booksBytes(firm); };
    const auto before = bytes();
    ASSERT_EQ(before.count("trans.dbf"), 1u);
    kx::TTRANS();
    EXPECT_EQ(bytes(), before);
    const std::string msg = xb::screen().rowText(23);
    EXPECT_NE(msg.find("Such account not exists"), std::string::npos) << msg;
    EXPECT_NE(msg.find("E0009"), std::string::npos) << msg;
    EXPECT_EQ(xb::rtrim(kx::rs::STVR.text()), "");
}

// A voucher whose figures its tables cannot hold is refused before anything is written: an
// account's running balance taken past its field, a cash voucher whose balancing amount is too
// large. Entry asks the same before it reverses a saved voucher.
TEST_F(Vouchers, AFigureTooLargeForItsFieldWritesNothing) {
    const struct {
        const char* name;
        double s1, s2, balanceOfS1;
        const char* field;
    } cases[] = {{"a running balance past its field", 100000, -100000, 9999999000.00, "MCB"},
                 {"a balancing cash amount past its field", 6000000000.00, 6000000000.00, 0, "TAT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"trans2", "tbpaid"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
        kx::RECLOCK();
        xb::fieldPut("MCB", Value::num(c.balanceOfS1, 2));
        xb::dbCommit();
        kx::UN_LOCK();
        line("", "001", "S0001", c.s1, "SOME TEXT");
        line("", "002", "S0002", c.s2, "SOME TEXT");
        const std::string why = std::string("Figure too large for ") + c.field + ": nothing saved";
        EXPECT_EQ(kx::voucherFigureRefusal(), why);
        const auto before = booksBytes(firm);
        kx::TTRANS();
        EXPECT_EQ(booksBytes(firm), before);
        EXPECT_NE(xb::screen().rowText(23).find(why), std::string::npos) << xb::screen().rowText(23);
        EXPECT_EQ(xb::rtrim(kx::rs::STVR.text()), "");
    }
}

}  // namespace

namespace {

// The posting routines write the books: registered under their names for the programs and
// operator scripts, never callable from stored text.
TEST(VoucherProcs, RegisteredAndBarredFromStoredText) {
    kx::registerAccountsProcs();
    for (const char* name : {"TTRANS", "ADDCOST"}) {
        const xb::ProcEntry* e = xb::procEntry(name);
        ASSERT_TRUE(e && e->fn) << name << " is not registered";
        EXPECT_TRUE(e->flags & xb::PROC_NOT_FROM_TEXT) << name << " may be called from stored text";
    }
}

}  // namespace
