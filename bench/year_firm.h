// A year of a firm for the benchmarks, made by the system's own saving routines: the demo tree
// (made by the setup tool) with 200 parties and 500 items added, 16,000 credit sales bills and
// 4,000 credit purchases of 5 lines each (100,000 bill lines) dated over the firm's year, and
// 5,000 receipts by the bank settling sales bills. The tree lives in a folder of the caller's
// (kept between runs: made once, its mark file "year.made" says it is whole), never in the
// repository.
//
// What the year holds, as the entry would have saved it:
// - 160 customers S1001 to S1160 of the home state (copies of the demo's S0001): every other one
//   from S1001 registered (dealer class "0", each with a GSTIN of its own: "27", a PAN, "1Z" and
//   the check character), the others unregistered (class "2", no GSTIN); the busiest (S1001, one
//   sale in ten) is registered. 40 suppliers C1001 to C1040, copies of C0001.
// - 16,000 sales of series "A", document type "0" (Sales, as the series carries), numbered
//   A-1 to A-16000 in date order as the entry takes the series' next number; supply within the
//   state. The registered customers' 8,000 bills fall in B2B, the others' 8,000 in B2CS.
// - 4,000 purchases of series "A" numbered 1 to 4000, 5,000 receipts on the bank A0001.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/no_disk_sync.h"
#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/purchase.h"
#include "startup/firm_script.h"
#include "system/system.h"
#include "tools/dorvu/dictionary.h"
#include "tools/dorvu/registerdata.h"
#include "tools/dorvu/tree.h"

namespace kxyear {

namespace fs = std::filesystem;
using xb::Value;

constexpr int kSales = 16000, kPurchases = 4000, kLines = 5, kReceipts = 5000;
constexpr int kCustomers = 160, kSuppliers = 40, kItems = 500;

inline std::string code(char kind, int n) {
    char c[8];
    std::snprintf(c, sizeof c, "%c%04d", kind, n);
    return c;
}
inline std::string customer(int n) { return code('S', 1001 + n); }
inline std::string supplier(int n) { return code('C', 1001 + n); }
inline std::string item(int n) { return code('1', n + 1); }
// The party of sale n: one in ten to the busiest, the rest spread over all.
inline int customerOf(int n) { return n % 10 == 0 ? 0 : n % kCustomers; }
inline std::string busiestParty() { return customer(0); }
// Customers of even n are registered dealers with a GSTIN of their own, the others unregistered.
inline bool registered(int n) { return n % 2 == 0; }
// The GSTIN of registered customer n: distinct for each, of the home state "27", with its check
// character.
inline std::string customerGstin(int n) {
    char first14[16];
    std::snprintf(first14, sizeof first14, "27AABCY%04dR1Z", n);
    return first14 + std::string(1, kx::gstinCheckChar(first14));
}

// The firm's year as julian days (the demo's: April to March).
inline int32_t yearStart() {
    const Value& d = kx::rs::DATE1.value();
    return d.isDate() && d.j() ? d.j() : xb::dateFromDtos(xb::dateToDtos(xb::today()).substr(0, 4) + "0401");
}
inline int32_t yearEnd() {
    const Value& d = kx::rs::DATE2.value();
    return d.isDate() && d.j() ? d.j() : yearStart() + 364;
}
// The day of document n of count, spread evenly over the year.
inline std::string dayOf(int n, int count) {
    const int32_t days = yearEnd() - yearStart() + 1;
    return xb::dateToDtos(yearStart() + int32_t(int64_t(n) * days / count));
}

// Opens firm A of the tree as kxeval --firm opens it on a LAN node (tables shared, every lock
// taken). For a process of its own: the firm stays open until the process ends.
inline bool openFirm(const fs::path& base, std::string& why) {
    const fs::path tree = base / "demo";
    ::setenv("KX_SECRET_FILE", (base / "secret").c_str(), 1);
    kx::registerSystemProcs();
    ::setenv("KX_DRIVE_C", tree.c_str(), 1);
    xb::setDriveMapping('C', tree);
    xb::changeDosDir("C:\\KX");
    ::setenv("m_vl", "A", 1);
    ::setenv("l_n", "Y", 1);
    ::setenv("d_t", "Y", 1);
    ::setenv("ydi", "C:\\KX\\NODE1", 1);
    return kx::openFirmForScript('A', why);
}

namespace detail {

// Appends to the open table alias a copy of the row whose first index holds key, with the fields
// given changed.
inline bool copyRow(const char* alias, const std::string& key,
                    std::initializer_list<std::pair<const char*, Value>> changes) {
    if (!xb::dbSelectArea(std::string_view(alias))) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(key), 0)) return false;
    std::vector<Value> row;
    for (int i = 1; i <= xb::fieldCount(); ++i) row.push_back(xb::fieldGet(i));
    if (!xb::dbAppend()) return false;
    for (int i = 1; i <= xb::fieldCount(); ++i) xb::fieldPut(i, row[size_t(i - 1)]);
    for (const auto& [name, v] : changes) xb::fieldPut(name, v);
    xb::dbCommit();
    xb::dbUnlock();
    return true;
}

// The node's voucher work tables, as the firm's opening leaves them in its work folder.
inline void voucherWorkTables() {
    for (const char* t : {"trans2.dbf", "tbpaid.dbf", "tbpaid2.dbf"}) {
        const fs::path to = fs::path(xb::hostPath(kx::folders::ydi(), true)) / t;
        const fs::path from = fs::path(xb::hostPath(kx::folders::xdi(), true)) / t;
        if (!fs::exists(to) && fs::exists(from)) fs::copy_file(from, to);
    }
}

inline void emptyEntryTables() {
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
}

// Sales bill n in hand: 5 lines of the year's items at a rate on G0002, worked out as the entry
// works them out (amounts, taxes, the GST rows from the goods head's tax heads). The header as the
// entry leaves it for a party of the home state: series "A" with its next number (the sales are
// saved in date order within one financial year, so sale n is number n + 1), document type "0".
inline void fillSale(int n) {
    kx::declareBillVariables(true);
    const std::string work = "0000000";
    kx::rs::SBBN.set(Value::str(work));
    kx::rs::FONCE.set(Value::num(0));
    kx::rs::CCH.set(Value::str("s"));
    xb::assignMemvar("XCW", Value::str("N"));
    xb::assignMemvar("MBDE", Value::str(dayOf(n % kSales, kSales)));
    xb::assignMemvar("MBTI", Value::str("A"));
    xb::assignMemvar("MBNK", Value::num(n + 1));
    xb::assignMemvar("MBSC", Value::str(customer(customerOf(n))));
    for (const char* v : {"MDOCTYPE", "MSTOCK", "MSECTION7", "MSUPLTYPE", "MPOS"}) xb::assignMemvar(v, Value::str("0"));
    xb::assignMemvar("MBCE", Value::str("0"));
    xb::assignMemvar("MBTE", Value::str("2"));
    xb::assignMemvar("MEPMTFLAG", Value::str(" "));
    emptyEntryTables();
    xb::dbSelectArea(std::string_view("tbill"));
    for (int l = 0; l < kLines; ++l) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(work));
        xb::fieldPut("ENT", Value::str(std::string("00") + char('1' + l)));
        xb::fieldPut("BIC", Value::str(item((n * 7 + l * 101) % kItems)));
        xb::fieldPut("BQY", Value::num(1 + l, 3));
        xb::fieldPut("BPE", Value::num(100.0 * (l + 1) + n % 7, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
    }
    xb::dbCommit();
    kx::OTHR1B(work, "3");
    kx::recalculateBill("s", work);
}

// Purchase n in hand: 5 lines of the year's items at a rate on G0004, worked out as the entry
// works them out.
inline bool fillPurchase(int n, std::string& why) {
    kx::declareBillVariables(true);
    kx::rs::SBBN.set(Value::str("z000000"));
    kx::rs::FONCE.set(Value::num(0));
    xb::assignMemvar("XCW", Value::str("N"));
    xb::assignMemvar("MBDE", Value::str(dayOf(n, kPurchases)));
    xb::assignMemvar("MVTYPE", Value::str("A"));
    xb::assignMemvar("MVNO", Value::num(0));
    xb::assignMemvar("MBSC", Value::str(supplier(n % kSuppliers)));
    xb::assignMemvar("MBCE", Value::str("0"));
    xb::assignMemvar("MBNK", Value::num(n + 1));
    emptyEntryTables();
    xb::dbSelectArea(std::string_view("tbill"));
    for (int l = 0; l < kLines; ++l) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("z000000"));
        xb::fieldPut("ENT", Value::str(std::string("00") + char('1' + l)));
        xb::fieldPut("BIC", Value::str(item((n * 11 + l * 97) % kItems)));
        xb::fieldPut("BQY", Value::num(4 * (1 + l), 3));
        xb::fieldPut("BPE", Value::num(80.0 * (l + 1) + n % 5, 2));
        xb::fieldPut("BGC", Value::str("G0004"));
    }
    xb::dbCommit();
    return kx::workOutPurchase(true, why);
}

// The year written into the open firm (in this process): masters, then the documents in date
// order, purchases among the sales; a receipt follows the sale it settles.
inline bool writeYear(std::string& why) {
    // The registers' demo formats ("0111" the GST sales register), as the register benchmark has them.
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    dorvu::installRegisterFormats(xb::hostPath(x, true), true);
    for (const char* f : {"crforms", "chforms", "cvforms"}) {
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + f, std::string("Y") + f, 0)) return why = std::string("no ") + f, false;
        xb::dbSetIndex(x + "\\" + f);
        xb::dbReindex();
        xb::dbCloseArea();
    }
    kx::rs::F_GSTSYS.set(Value::str("1"));
    if (!kx::openPurchaseTables(&why)) return false;
    kx::indexBillTables();
    voucherWorkTables();
    // The disk's sync is left to the end: the figures are taken on the tables, not while making them.
    kxbench::NoDiskSync noSync;
    for (int p = 0; p < kCustomers; ++p) {
        if (!copyRow("master", "S0001",
                     {{"MCE", Value::str(customer(p))},
                      {"MNE", Value::str("YEAR CUSTOMER " + customer(p))},
                      {"PVAT", Value::str(registered(p) ? "0" : "2")},
                      {"MOB", Value::num(0, 2)},
                      {"MCB", Value::num(0, 2)}}))
            return why = "party S0001 of the demo is missing", false;
        const std::string gstin = registered(p) ? customerGstin(p) : std::string();
        if (!copyRow("customer", "S0001",
                     {{"CCC", Value::str(customer(p))},
                      {"CDL", Value::str(gstin)},
                      {"CTX", Value::str(gstin.empty() ? std::string() : gstin.substr(2, 10))},
                      {"CGM", Value::str("")}}))
            return why = "the details of party S0001 of the demo are missing", false;
    }
    for (int p = 0; p < kSuppliers; ++p)
        if (!copyRow("master", "C0001",
                     {{"MCE", Value::str(supplier(p))},
                      {"MNE", Value::str("YEAR SUPPLIER " + supplier(p))},
                      {"MOB", Value::num(0, 2)},
                      {"MCB", Value::num(0, 2)}}))
            return why = "party C0001 of the demo is missing", false;
    for (int i = 0; i < kItems; ++i)
        if (!copyRow("product", "00004", {{"IIC", Value::str(item(i))}, {"IIN", Value::str("YEAR ITEM " + item(i))}}))
            return why = "item 00004 of the demo is missing", false;
    int sales = 0, purchases = 0, receipts = 0;
    while (sales < kSales || purchases < kPurchases) {
        // Four sales to a purchase, in date order.
        const bool sale = purchases >= kPurchases || (sales < kSales && sales < 4 * (purchases + 1));
        if (sale) {
            fillSale(sales);
            if (!kx::ETBILL()) return why = "sale " + std::to_string(sales) + " was refused", false;
            // Five in sixteen are received by the bank on their day.
            if (sales % 16 < 5 && receipts < kReceipts) {
                xb::dbSelectArea(std::string_view("btemp"));
                xb::dbGoTo(uint32_t(kx::rs::FONCE.number()));
                kx::EPMTADD("A0001", "N");
                if (xb::alltrim(kx::rs::STVR.text()).empty())
                    return why = "the receipt of sale " + std::to_string(sales) + " was not posted", false;
                ++receipts;
            }
            ++sales;
        } else {
            if (!fillPurchase(purchases, why)) return why = "purchase " + std::to_string(purchases) + ": " + why, false;
            if (!kx::PNTBILL()) return why = "purchase " + std::to_string(purchases) + " was refused", false;
            ++purchases;
        }
    }
    xb::dbCommitAll();
    xb::dbUnlockAll();
    // The bills went in through the purchase entry's set, which holds the sale headers with the
    // indexes it reads alone: every index of the firm's tables is built again, as the setup
    // tool builds them.
    xb::dbCloseAll();
    const dorvu::Dictionary d(fs::path(KX_SOURCE_DIR) / "data");
    dorvu::reindexFolder(d, dorvu::Folder::Firm, xb::hostPath(x, true), [](const std::string&) {});
    return true;
}

}  // namespace detail

// Makes the year under base (the demo tree in base/demo) unless it is there already; the work
// is done in a process of its own. False with the reason in why.
inline bool makeYear(const fs::path& base, std::string& why) {
    if (fs::exists(base / "year.made")) return true;
    fs::remove_all(base / "demo");
    fs::create_directories(base);
    ::setenv("KX_SECRET_FILE", (base / "secret").c_str(), 1);
    const std::string cmd = "'" + std::string(KX_BINARY_DIR) + "/tools/dorvu' demo '" + (base / "demo").string() +
                            "' --data '" + (fs::path(KX_SOURCE_DIR) / "data").string() +
                            "' --without-bills >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    if (!(WIFEXITED(st) && WEXITSTATUS(st) == 0)) return why = "the demo tree was not made", false;
    const fs::path failure = base / "year.failed";
    fs::remove(failure);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::string reason;
        const bool ok = openFirm(base, reason) && detail::writeYear(reason);
        if (!ok) std::ofstream(failure) << reason;
        kx::closeFirmForScript();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    if (child < 0 || ::waitpid(child, &st, 0) != child || !WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        std::ifstream in(failure);
        std::getline(in, why);
        if (why.empty()) why = "the year was not made";
        return false;
    }
    ::sync();
    std::ofstream(base / "year.made") << "made\n";
    return true;
}

}  // namespace kxyear
