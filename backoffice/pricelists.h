// The printed lists of the trade: the fuel ready-reckoner (PRICE), and the figures of the item
// price list and of the dealer list's footer.
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace body {
class Frame;
}

// --- fuel ready-reckoner -------------------------------------------------------------------------

// Litres of one page of the ready-reckoner.
constexpr int kFuelLitresPerPage = 250;

// One body row: the first litre as printed ("0.1" for the tenths row) and the amounts of the ten
// quantities that row covers, each rounded to the paisa.
struct FuelRow {
    std::string litre;
    std::array<double, 10> amounts{};
    bool pageStart = false;  // the first row of a page after the first (the heading repeats)
};

// The rows of pages of the table at rate a litre: the tenths row (0.0 to 0.9 litre), then one row
// each ten litres from litre 0 up to pages x 250 litres. The printing makes them one at a time
// (fuelRow of index 0 to fuelRowCount - 1), so that many pages take no more memory than one.
std::vector<FuelRow> fuelRows(double rate, int pages);
FuelRow fuelRow(double rate, long index);
long fuelRowCount(int pages);

// Prints the rows of the sys3 heading key (font "A", 80 columns) from the printer row row; the
// row after them.
double listRows(const char* key, double row);

// Prints the table at rate from the date ("yyyymmdd") on the output already open: the heading rows
// "aa1" of sys3 on each page and one row "aa2" a body row.
void printFuelTable(double rate, int pages, const std::string& date);

// The menu procedure: pages, rate and date asked, then the table printed on the printer.
void PRICE();

// --- price list ----------------------------------------------------------------------------------

// The prices of an item and the list's percentage and tax rates.
struct PriceListItem {
    double ipe1 = 0, ipe1a = 0, ipe3 = 0, ipe2 = 0;  // the item's prices (IPE3 the list price)
    double percent = 0;                              // the list's conversion factor
    double rate1 = 0, rate2 = 0;                     // the goods account's tax account and that one's own
    bool gstHeads = false;                           // the goods account lists GST tax heads
};

// The raised prices and taxes of a line: C016-C019 the prices raised by the percentage, C023 and
// C024 the taxes on C018 (with GST tax heads both rates on the price, else the second on the
// first tax), C025 the price with its taxes; each rounded to the paisa.
struct PriceListFigures {
    double c016 = 0, c017 = 0, c018 = 0, c019 = 0, c023 = 0, c024 = 0, c025 = 0;
};
PriceListFigures priceListFigures(const PriceListItem& item);

// A price raised by percent: price x (1 + percent x 0.01), to the paisa.
double raisedPrice(double price, double percent);

// The quantity to order: the reorder level less the stock when positive; with a minimum order
// quantity a need not above it becomes the minimum, a larger one the next multiple of it.
double reorderNeed(double reorderLevel, double stock, double minimumOrder);

// The rows of a price list: which items, in which order, with what stock.
struct PriceListChoice {
    std::vector<std::string> items;    // the items picked (item selection)
    std::vector<std::string> groups;   // the special groups picked (area1 "W" codes)
    std::vector<int> sortKeys;         // the sort keys chosen in turn, 0-based in priceListSortNames()
    double percent = 0;                // the conversion factor of the prices
    std::string stockDate;             // "yyyymmdd": godown-wise stock up to it ("" every date)
    std::vector<std::string> godowns;  // the godowns chosen (area1 "D" codes; empty: all)
    // Godown-wise: the last sort key ("Godown wise  ") chosen.
    bool godownWise() const;
};
// One row of the list: the item, its godown and stock there (godown-wise), its special group
// and the sort key the list is ordered by.
struct PriceListRow {
    std::string item, godown, group, key;
    double stock = 0;
};
// The sort keys of a list picked in turn from names until Esc (0-based, each once), shown as they
// are picked; false when none was.
bool askListKeys(const std::vector<std::string>& names, std::vector<int>& keys);
// The sort keys offered by the edition.
std::vector<std::string> priceListSortNames();
// The rows of the list in their order: special groups give their member items keyed by group code
// + item name; godown-wise an item gives a row a godown chosen whose stock (credits less debits of
// the kind "7" day totals up to the stock date) is not 0.
std::vector<PriceListRow> priceListRows(const PriceListChoice& c);
// One supplier's last purchase of an item: the bill date ("yyyymmdd"), the supplier and the cost
// of the line (amount / quantity, to the paisa).
struct SupplierCost {
    std::string date, supplier;
    double cost = 0;
};
// The purchase history of an item: its purchase lines in item order (returns left out) whose
// cost is above 0, one
// entry a supplier in the order the suppliers first appear, each holding that supplier's last such
// line. Table pbills is opened when needed.
std::vector<SupplierCost> purchaseHistory(const std::string& item);
// Makes the node's work table iprod afresh holding the rows in order, left open under its name;
// false when it cannot be made.
bool writePriceListRows(const std::vector<PriceListRow>& rows);
// The body of report "018" over the rows of iprod, one form or several across; REPO018A fills one
// row's variables. What the heading shows comes from the screen (priceListHeading).
struct PriceListHeading {
    double percent = 0;
    std::string listDate;                     // "yyyymmdd"
    std::string godownNames = "All GODOWNS";  // H007
    std::string groupNames;                   // H011
    bool godownWise = false, groups = false;
};
void setPriceListHeading(const PriceListHeading& h);
void REPO018();
void REPO018A();
// The menu procedure (Products > "B.Print/View").
void AIPRG4();

// --- dealer list ---------------------------------------------------------------------------------

// One account of the dealer list as its footer counts it.
struct DealerCount {
    std::string dist, stateName;  // DIST and the name of its code-book row
    std::string type;             // CA7
    std::string areaName;         // the name of CA3
};

// The footer texts of the counts: by DIST in B031 and B032, by dealer type in B033, by area in
// B034 to B038, each text cut into pieces of 136 characters. Values in their sorted order.
std::array<std::string, 8> dealerCountTexts(const std::vector<DealerCount>& accounts);

// The serial of a record printed forms across: index (from 1) down column (from 1) of page (from
// 1), perColumn records a column and across columns a page; the serials run down each column.
int dealerSerial(int page, int index, int column, int perColumn, int across);
// Records a column: the room left on the page (breakRow - printerRow + 1) over the lines one
// record takes, at least 1.
int dealerRecordsPerColumn(int breakRow, int printerRow, int recordLines);

// The codes of table alias (opened on index when not open) that pass the filter text of the
// selection memory, read in the code field; every code passes a blank filter (false, codes empty).
bool codesPassing(const char* alias, const char* index, const char* codeField, const std::string& filter,
                  std::set<std::string>& codes);

// Makes the node's work table alias afresh in the work folder and leaves it open under its name
// (upper case); false when it cannot be made. closeListTable closes it.
bool makeListTable(const std::string& alias, const std::vector<xb::FieldDef>& fields);
void closeListTable(const std::string& alias);

// One account of the dealer list: its code, the sort key and the group the key makes (the key
// without the name; blank when the name is the only key).
struct DealerListRow {
    std::string code, key, group;
};
// The sort keys offered: name, area, district (state), user code, schedule (first letter).
std::vector<std::string> dealerSortNames();
// The accounts (unknown codes left out) in the order of the keys, 0-based in dealerSortNames().
std::vector<DealerListRow> dealerListRows(const std::vector<std::string>& accounts, const std::vector<int>& keys);
// Makes the work table mast (MCE, GRP, KEYF) holding the rows in order; false when it cannot.
bool writeDealerListRows(const std::vector<DealerListRow>& rows);
// The built-in list: kind 0 the picked accounts by schedule, 1 every account by name, 2 the
// accounts of the picked areas by area; names from the starting letters on. Codes in list order.
std::vector<std::string> builtInDealers(int kind, const std::vector<std::string>& picked, const std::string& from);
// Its title: "Dealer's List:Schedule wise:", "Dealer's List", "Dealers List :AREA: ".
std::string dealerListTitle(int kind);
// Prints the accounts on the output already open: the heading rows "AC1" of sys3 on each page
// (DLTITLE the title, PG the page) and a row "AC2" an account (DLSERIAL, DLNAME, DLADDR, DLPHONE,
// DLAREA).
void printBuiltInDealers(int kind, const std::vector<std::string>& accounts);
// The menu procedure (Accounts > "C.View/Print").
void MCPRG4();

// The start page of a list: the pages before it are counted and thrown away in memory; at and
// after it the output goes where it was going. The output is whole again when it ends.
class StartPage {
public:
    explicit StartPage(int first);
    ~StartPage();
    StartPage(const StartPage&) = delete;
    StartPage& operator=(const StartPage&) = delete;
    // Called as each page begins (page 1 included).
    void at(int page) const;

private:
    int first_;
};

// Prints count records forms across, across columns a line: a page's records run down the first
// column, then the next. perColumn gives the records a column at the top of each page (set as
// PGSKIP); at(record, page, index, perColumn) puts the table on the record that heads the line
// index of the column; PHEAD00 prints that line through bodyProc over the table alias. Pages
// after the first get the page-break section, the start page's check and the header.
void printAcross(body::Frame& frame, const StartPage& start, size_t count, int across,
                 const std::function<int()>& perColumn, const std::function<void(size_t, int, int, int)>& at,
                 const std::string& bodyProc, const std::string& alias);

// The body of report "015" over the accounts of the work table mast (its order the list's sort
// key); REPO015A fills one account's variables (forms across, from PHEAD00). The caller's SPAGE
// is the start page, MFCOL the forms across.
void REPO015();
void REPO015A();

}  // namespace kx
