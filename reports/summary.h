// The sales, purchase and voucher summary: the dialog (MRPRG2), the period's sales lines,
// purchase lines, bottom charges and vouchers added up into the summary rows of tsumm by summary
// head and summary line, and the rows printed through a user format of report code 057 (REPO057).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// MRPRG2: the menu procedure of the summary.
void MRPRG2();
// REPO057: the summary gathered into tsumm through the format A_PRINT3 prepared.
void REPO057();
// COMMCALC: the commission of a sales line of the item sold by the waiter (a code-book "a"
// letter): the rule's rate and method, and the amount for the quantity and amount.
void COMMCALC(const std::string& item, const std::string& waiter, double qty, double amount, double& rate,
              std::string& method, double& commission);

namespace sum {

// What the summary gathers and how it splits the rows.
struct Options {
    char head = '0';       // '0' goods head, '1' tax head, '2' dealer, '3' item, '4'/'5' item group 3/5,
                           // '6' cost centre, 'A' waiter, 'B' series
    char line = '2';       // '0' date, '1' month, '2' consolidated, '3' quarter, '4' goods head, '5' rate,
                           // '6' godown, '7'/'8' goods-head groups, '9'/'A' item groups 3/5, 'D' waiter
    std::string from, to;  // "yyyymmdd"
    // Per kind: 0 process all, 1 only the picked bills and lines (pick-list rows "31"/"41",
    // "32"/"42", "33"), 2 not at all; a kind the format does not ask for is not gathered.
    int sales = 0, purchases = 0, vouchers = 0;
    bool wantSales = true, wantPurchases = true, wantVouchers = true;
    bool salesCharges = false, purchaseCharges = false;  // H007..H010; H011..H015, H033, H034
    bool negativeDropped = false;                        // C103: picked lines of negative quantity left out
    bool billNumbers = false;                            // H139
    bool classList = false;                              // H071: a head's class is its list's first code
    bool slots = false;     // the bottom rows' slots, classes and cumulative amounts are printed
    bool vatSlots = false;  // H037
    bool stockGroups = false, otherGroups = false;  // H025, H026: rows carry their item group
    bool cash = false;                              // C290, H290
    // H031, H030, H029: the contra rows of the sales lines, purchase lines and vouchers (tcontra).
    bool contraSales = false, contraPurchases = false, contraVouchers = false;
    bool tdsDetails = false;  // C117
};

// The numeric fields of a summary row, in the order of tsumm.
const std::vector<std::string>& rowFields();
// The position of a numeric field in rowFields() (aborts on an unknown name: a fault of the code).
size_t field(const char* name);

// One summary row.
struct Row {
    std::string iic, ish, idt;  // summary key (5 + 5) and line key
    std::string name, head, line, group, unit1, unit2, bulk;
    std::string commissionMethod;
    std::vector<double> v;                  // by rowFields()
    std::array<double, 60> slots{};         // CE01..CE60: sales amount, base, cumulative; purchase the same
    std::array<double, 144> classes{};      // CF01..CF72 sales amounts then bases; CH01..CH72 purchases
    std::map<std::string, double> charges;  // letter + class: the spread charge rows
    double& operator[](const char* f) { return v[field(f)]; }
    double at(const char* f) const { return v[field(f)]; }
};

// What a run gathered: the rows in the order they were made (tsumm's record order), the item
// group totals (tsumm1), the bill numbers (A_BILLNO) and the charge keys met (A_SAL, A_PUR).
struct Gathered {
    Options options;
    std::vector<Row> rows;
    std::map<std::string, Row> groups;
    std::vector<std::string> billNumbers;
    bool billNumbersCut = false;
    std::vector<std::string> salesCharges, purchaseCharges;  // letter + class, in order met
    std::array<std::string, 3> groupHeads;                   // GRPHEAD: the charge groups' codes
    std::map<std::string, double> contra;                    // tcontra: "s"/"p" + account, the amounts on it
};
const Gathered& gathered();

// A_BILLNO holds at most this many bill numbers.
constexpr size_t kMostBillNumbers = 4000;
// The bill numbers joined with "," in the five pieces of 125 characters H139..H143; when numbers
// were left out (cut), the last piece ends with " ..etc.".
std::array<std::string, 5> billNumberPieces(const std::vector<std::string>& numbers, bool cut);

// The line key and line name of a date for the line kinds that depend on the date alone (date,
// month, consolidated, quarter).
struct LineKey {
    std::string key, name;
};
LineKey dateLine(char line, const std::string& ymd);
// The quarter label of a row's month ("QTR-I" for April to June ... "QTR-IV" for January to
// March), "" for a month outside 1..12.
std::string quarterLabel(int month);
// The shares of amount over the weights in proportion (the quantities when every weight is 0),
// unrounded, the last share taking whatever the others leave so that they add up to amount.
std::vector<double> spread(double amount, const std::vector<double>& weights);

// Adds up the period into tsumm (made afresh in the work folder) and the run's other work rows;
// the rows made. The firm's bill, voucher and master tables must be open.
size_t gather(const Options& o);
// Closes the summary's work tables.
void closeWorkTables();

// The "yyyymmdd" of a date value or stored date text ("" for an empty date).
std::string ymd(const xb::Value& v);
// Sets a variable of the run, made public when no routine holds it.
void put(const std::string& name, xb::Value v);
// The disk file of a summary: its name asked, the printer's redirection cleared; false when the file name was left.
bool askDiskFile(std::string& file);

// The refusal of a summary's period ("" when it is good).
std::string periodFault(const std::string& from, const std::string& to, const std::string& yearStart,
                        const std::string& yearEnd);

}  // namespace sum

extern const xb::ProcTable kSummaryProcs;  // summary.cpp

}  // namespace kx
