// The sales and purchase registers: the dialog (NRPRG1, NRPRG3), the copy of the period's bills
// into the work tables of the node's work folder in the chosen order, and the sales register's
// body through a user format (REPO011).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// NRPRG1, NRPRG3: the menu procedures of the sales and purchase registers.
void NRPRG1();
void NRPRG3();
// REPO011: the sales register through the format A_PRINT3 prepared, from wbtemp.
void REPO011();
// REPO012: the purchase register the same way, from the purchase bills in wbtemp.
void REPO012();

namespace reg {

// Puts back the user's sale filter, the GST switch, the selection and the screen on every way out
// of a report's dialog (an error inside a body included), after closing (the report's work
// tables) has run.
class ReportGuard {
public:
    explicit ReportGuard(std::function<void()> closing = {});
    ~ReportGuard();
    ReportGuard(const ReportGuard&) = delete;
    ReportGuard& operator=(const ReportGuard&) = delete;
    bool keepMessage = false;  // the report was printed: the message line keeps where it went

private:
    std::function<void()> closing_;
    xb::Value salF_, gst_;
    std::string screen_, message_, help_;
};

// What the gathering copies.
struct GatherOptions {
    bool purchase = false;
    int sequence = 0;             // 0 date-wise, 1 party-wise, 4 destination, 5 date+number, 7-9 driver...
    std::string from, to;         // "yyyymmdd"
    bool items = false;           // S_ITEM wanted (H067 in the page head of a sales format)
    bool partyClass = false;      // H065: bottom-row classes by the party class of the charge head
    bool skipNoCharge = false;    // H066: bottom rows marked "1" in CHARGX left out
    bool vatClasses = false;      // purchase VAT format (H067, H073, H074): ABGC2E built
    bool picked = false;          // only the bills picked into MRP5X_REC / MRP5Y_REC
    bool vouchers = false;        // the period's form vouchers appended (H063; purchase also H062, H072)
    bool pickedVouchers = false;  // only the vouchers picked into MRP5Z_REC
};

// The tables the registers read, opened (shared, with their indexes) when no area holds them;
// the guard closes what it opened.
class RegisterTables {
public:
    explicit RegisterTables(bool purchase);
    // The tables a body reads besides those: "bpaid", "trans", "irate", "pbtemp" (others ignored).
    explicit RegisterTables(const std::vector<std::string>& aliases);
    ~RegisterTables();
    RegisterTables(const RegisterTables&) = delete;
    RegisterTables& operator=(const RegisterTables&) = delete;
    bool ok() const { return ok_; }
    struct Opening;  // a table to open: alias, file and indexes

private:
    void open(const std::vector<Opening>& tables);
    std::vector<int> opened_;
    bool ok_ = true;
};

// The work table wbtemp of the work folder made empty with the structure of the bill headers
// (the purchase headers for the purchase register, which must be open) and opened exclusively
// under its alias; false when it cannot be made.
bool openWorkTable(bool purchase = false);
void closeWorkTable();

// Copies the bills of the period into wbtemp (erased bills left out, CNAME filled), builds the
// column lists ABGC1, ABGC1I, S_ITEM, ABTC and the bottom-row class lists, and indexes wbtemp by
// the sequence. The bills copied.
int gather(const GatherOptions& o);
// The index key of wbtemp for a sequence ("" keeps the copy's date order).
std::string sequenceKey(int sequence, bool purchase);

// Called with the band key each time the sales register body prints a band (tests watch the
// values through it); none by default.
void setBandWatcher(std::function<void(const std::string& band)> watcher);
// Tells the watcher that a band prints.
void watchBand(const std::string& band);
// The bill number of the bill header the current area stands on: a purchase shows the supplier's
// series + "-" + number, a sale its own number through GETBILLNO.
std::string billNumberHere(bool purchase);

// The page frame of a register body: its bands printed (the watcher told), the page head with its
// page number, and the new pages.
class RegisterPages {
public:
    void band(const std::string& key);
    void head();
    // The page foot, an eject, the next page number and the page head.
    void newPage();
    // A new page when the printed row passed the break row on a printer or in a text file; true
    // when one was begun.
    bool breakIfDue();

private:
    double row_ = -1;
};

// The upper-case text of every line (and condition) of a band of the format, for the codes a body
// looks for.
std::string bandText(const std::string& key);

// The refusal of a register's period ("" when it is good).
std::string periodFault(const std::string& from, const std::string& to, const std::string& yearStart,
                        const std::string& yearEnd, bool purchase);

}  // namespace reg

extern const xb::ProcTable kRegisterProcs;  // register.cpp

}  // namespace kx
