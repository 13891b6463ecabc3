// Killing a bill's save at one of its moments, in a process of its own, and what the kill tests
// compare after the repair. Each row a save or a reversal writes or gives up (of a bill table, of
// a row outside the bill it moves, of the account totals) is a moment; the process raises SIGKILL
// at the one asked for.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <filesystem>

#include "billing/posting.h"
#include "billing/purreload.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "sales/claims.h"
#include "sales/purchase.h"

namespace kxtest {

struct KillMoments {
    static inline long counted = 0, killAt = 0;
    static void moment() {
        if (++counted == killAt) ::raise(SIGKILL);
    }
    // Counts the moments from here on, the process killed at moment at (0: never); off: no
    // longer told of them.
    static void arm(long at) {
        counted = 0;
        killAt = at;
        kx::setAccountRowObserver([](const std::string&, const std::string&, const std::string&) { moment(); });
        kx::setBillRowObserver([](const char*) { moment(); });
    }
    static void off() {
        kx::setAccountRowObserver(nullptr);
        kx::setBillRowObserver(nullptr);
    }
};

// Runs work in a process of its own (this one's tables closed first: the child opens its own);
// work's number (the moments its save counted, -1 when it was refused) comes back. killed: the
// child was killed.
inline long inAProcess(const std::function<long()>& work, bool& killed) {
    int up[2];
    EXPECT_EQ(::pipe(up), 0);
    xb::dbCloseAll();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        const std::string n = std::to_string(work());
        (void)!::write(up[1], n.data(), n.size());
        ::_exit(0);
    }
    ::close(up[1]);
    std::string n;
    char buf[32];
    for (ssize_t r; (r = ::read(up[0], buf, sizeof buf)) > 0;) n.append(buf, size_t(r));
    ::close(up[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return n.empty() ? 0 : std::atol(n.c_str());
}

// This process as the LAN node of work folder name in firm (the firm folder), its sale set open
// (with the purchase set when purchases), indexed as saving needs.
inline void openAsNode(const std::string& firm, const std::string& name, bool purchases) {
    const std::string work = firm + "\\" + name;
    std::filesystem::create_directories(xb::hostPath(work, true));
    kx::rs::YDI.set(xb::Value::str(work));
    kx::rs::F_GSTSYS.set(xb::Value::str("1"));
    kx::rs::XVN.set(xb::Value::str("cA"));
    std::string why;
    ASSERT_TRUE(purchases ? kx::openPurchaseTables(&why) : kx::openSaleTables(&why)) << why;
    kx::indexBillTables();
    kx::rs::MVL.set(xb::Value::str("A"));
    kx::rs::M_RO.set(xb::Value::str(" "));
}

// The sale of key claimed and loaded for change as the sales entry loads it.
inline void loadSaleForChange(const std::string& key) {
    kx::claimBill(key);
    xb::dbSelectArea("btemp");
    kx::SETORDER("BBN");
    xb::dbSeek(xb::Value::str(key), 0);
    kx::declareBillVariables(false);
    kx::MODBILL();
}
// The purchase of key claimed and loaded for change as the purchase entry loads it.
inline void loadPurchaseForChange(const std::string& key) {
    kx::claimPurchase(key);
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    xb::dbSeek(xb::Value::str(key), 0);
    const uint32_t head = xb::recNo();
    kx::declareBillVariables(true);
    kx::PURADD();
    kx::rs::XCW.set(xb::Value::str("O"));
    kx::rs::SBBN.set(xb::Value::str(key));
    kx::rs::FONCE.set(xb::Value::num(head));
}
// Sets field of the first line of the bill in hand.
inline void setFirstWorkLine(const char* field, const xb::Value& value) {
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    xb::fieldPut(field, value);
    xb::dbCommit();
}

// Every live sale (purchase when purchases) as its rows stand: header, lines and bottom rows
// (record numbers and stamps left out), by key.
inline std::map<std::string, std::string> salesNow(bool purchases = false) {
    using kx::fnum;
    using kx::ftext;
    std::map<std::string, std::vector<std::string>> parts;
    char b[200];
    xb::dbSelectArea(purchases ? "pbills" : "bills");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        std::snprintf(b, sizeof b, "L%s|%s|%s|%.3f|%.2f|%.2f|%.2f|%s", ftext("ENT").c_str(), ftext("BIC").c_str(),
                      ftext("BGC").c_str(), fnum("BQY"), fnum("BAT"), fnum("BAX"), fnum("BAX1"), ftext("BCE1").c_str());
        parts[ftext("BBN")].push_back(b);
    }
    xb::dbSelectArea("nara1");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted() || ftext("BBN")[0] != (purchases ? 'x' : 's')) continue;
        std::snprintf(b, sizeof b, "N%s|%s|%.2f", ftext("BDC").c_str(), ftext("BOA").c_str(), fnum("BNET"));
        parts[ftext("BBN").substr(1)].push_back(b);
    }
    std::map<std::string, std::string> out;
    xb::dbSelectArea(purchases ? "pbtemp" : "btemp");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        const std::string key = ftext("BBN");
        if (xb::deleted() || key == "0000000" || xb::alltrim(key).empty()) continue;
        std::snprintf(b, sizeof b, "H%s|%s|%s|%.2f|%s|[%s]", ftext("BSC").c_str(), ftext("BDE").c_str(),
                      ftext(purchases ? "VTYPE" : "BTI").c_str(), fnum("BTOT"), ftext("BCE1").c_str(),
                      ftext("LN_OPN").c_str());
        std::vector<std::string>& p = parts[key];
        std::sort(p.begin(), p.end());
        std::string s = b;
        for (const std::string& x : p) s += ";" + x;
        out[key] = s;
    }
    return out;
}

// Adds to d what the books hold: each item's stock (credits less debits of its kind "0" rows) and
// the party's running balance; then drops the differences that are nil.
inline void stockAndBalance(std::map<std::string, double>& d, const std::string& party) {
    using kx::fnum;
    using kx::ftext;
    xb::dbSelectArea("stock1");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0") d["stock " + ftext("CDE") + ftext("CDE1")] += fnum("CRAT") - fnum("DRAT");
    xb::dbSelectArea("master");
    kx::SETORDER("MCE");
    if (xb::dbSeek(xb::Value::str(party), 0)) d["balance"] += fnum("MCB");
    for (auto it = d.begin(); it != d.end();) it = std::abs(it->second) < 0.005 ? d.erase(it) : std::next(it);
}

// What the books say against the sales, each a difference that no whole save or reversal moves:
// by date and month the party's totals less its bills (a pending bill posts nothing), its
// running balance plus its bills (pending ones too), the ledger's credits less its debits, each
// item's stock plus what the bill lines took.
inline std::map<std::string, double> booksLessSales(const std::string& party) {
    using kx::fnum;
    using kx::ftext;
    std::map<std::string, double> d;
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BSC") == party && ftext("BBN") != "0000000") {
            const std::string date = xb::rtrim(ftext("BDE"));
            if (ftext("BCE1") != "1") {
                d["day " + date] -= fnum("BTOT");
                d["month " + date.substr(0, 6)] -= fnum("BTOT");
            }
            d["balance"] += fnum("BTOT");
        }
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") != "0000000") d["stock " + ftext("BIC") + ftext("BGC")] += fnum("BQY");
    for (const char* alias : {"cash1", "cash2"}) {
        xb::dbSelectArea(std::string_view(alias));
        const bool month = std::string_view(alias) == "cash2";
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (ftext("CTE") != "0") continue;
            if (!month) d["ledger"] += fnum("CRAT") - fnum("DRAT");
            if (ftext("CDE") == party)
                d[(month ? "month " : "day ") + xb::rtrim(ftext("DTE"))] += fnum("DRAT") - fnum("CRAT");
        }
    }
    stockAndBalance(d, party);
    return d;
}

// The same for a supplier's purchases: its running balance less its bills (challans move none),
// the ledger's credits less its debits, each item's stock less what the purchase lines brought in
// and plus what the sales took.
inline std::map<std::string, double> booksLessPurchases(const std::string& party) {
    using kx::fnum;
    using kx::ftext;
    std::map<std::string, double> d;
    xb::dbSelectArea("pbtemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BSC") == party && ftext("BBN") != "0000000" && ftext("BCE1") != "1") d["balance"] -= fnum("BTOT");
    xb::dbSelectArea("pbills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") != "0000000") d["stock " + ftext("BIC") + ftext("BGC")] -= fnum("BQY") + fnum("FREE");
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") != "0000000") d["stock " + ftext("BIC") + ftext("BGC")] += fnum("BQY");
    xb::dbSelectArea("cash1");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0") d["ledger"] += fnum("CRAT") - fnum("DRAT");
    stockAndBalance(d, party);
    return d;
}

}  // namespace kxtest
