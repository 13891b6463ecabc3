// What the files of the bill save share: the save (saving.cpp), the reversal (reversal.cpp), the
// saved copies kept while a bill is changed (keptcopies.cpp) and the repair of a stopped save or
// change (repair.cpp) read and post bills through the routines of saving_shared.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "billing/posting.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx::saving {

using xb::Value;

// The key a given-up bill row holds.
inline constexpr const char* kZeroKey = "0000000";

// A run-state variable as text ("yyyymmdd" for a date); "" when it is missing or of another type.
std::string vtext(const xb::Var& var);
// The numbered header variables (cheque rows), whose names are made at run time.
std::string vtext(const std::string& name);
double vnum(const std::string& name);

double round2(double x);

// Tells the bill row observer that a row of the selected table reached it.
void billRowWritten();

void selectKeyed(const char* alias, const char* key);
bool seekKey(const char* alias, const char* order, const std::string& key);

// A bill line's order (OEN + OREC1; blank or "f" for none) executes qty more (less when negative):
// the order line's executed quantity OEX under its record lock, its flag FLG "0" when nothing is left
// to execute, else "1". A sale's orders are the customers' (order), a purchase's ours (order4).
void executeOrder(const std::string& ref, double qty, const char* orders = "order");

// A field of an account's master row ("" when there is none).
std::string accountField(const std::string& code, const char* field);
// Moves an account's running balance MCB by amount and raises LTDT to date.
void moveBalance(const std::string& code, double amount, const std::string& date);

// Account postings of a bill, forward when saving and backward when reversing.
struct Poster {
    bool back = false;
    std::string date;
    bool books = true;  // false: the accounts are left alone (a purchase challan moves stock only)
    void account(std::string_view kind, const std::string& code, double amount, const std::string& on = {}) const {
        if (!books || amount == 0 || code.empty()) return;
        RP1(back ? "1" : "", kind, code, on.empty() ? date : on, amount, 0, "A");
    }
    // The trade pair of a goods or head account: kind "0" and the trade kind.
    void trade(std::string_view kind, const std::string& code, double amount) const {
        account("0", code, amount);
        account(kind, code, amount);
    }
    void item(const std::string& item, const std::string& goods, const std::string& on, double qty, double value,
              double extra) const;
};

// The trade kind of a sales line: "3" for a line of type "1" or a goods account of group "2".
std::string lineKind(const std::string& ptype, const std::string& goods);
// A sales line's posting on its goods account (edition "K" posts a firm's own use apart).
void postSaleGoods(const Poster& post, const std::string& kind, const std::string& goods, double bat,
                   const std::string& party);
// The trade kind of the bottom heads: "3" for a note of document type "4" with reason "H".
std::string headKind(const std::string& doctype, const std::string& reason);
// The head-keyed date slot of a GST-type head's party total ("" when the head keeps none).
std::string gstSlot(const std::string& bdc, const std::string& date);
// The account of a bottom row's charge head.
std::string headAccount(const std::string& bdc);
// A bottom row counts in the total: flag "0" in the 11th place of BOA and not shown only.
bool countedSaving(const std::string& boa, const std::string& chargx, char flag = '0');
// The form letter of a line: "Z" for a goods account in the firm's list MPAL.
std::string formLetter(const std::string& bod, const std::string& goods);

// The purchase bills a sale in transit sold (D10C) get ESALE = mark when it is from (any: null).
void markTransit(const std::string& d10c, const std::string& mark, const std::string* from);
bool inTransit(const std::string& d12);
// Whether a series of type "2" sells on consignment (a workshop's makes job cards).
bool consignmentBusiness();
// The text the lines of a consignment voucher begin with.
inline const std::string kConsignmentText = "By Consignment bill No.:";
// What a sale's LTVR holds while its consignment voucher is being posted (no voucher key): the
// removal of a bill whose save stopped then gives up the voucher the save began.
inline const std::string kConsignmentBegun = "T*";

// What the lines of a saved sale posted: amount (with their taxes) and quantity.
struct LinesPosted {
    double amount = 0, qty = 0;
};
// Posts the saved sale of header record head as its saving posted it, forward, or reversed with
// back: the lines listed (records of bills); when they are all its lines (whole), its bottom rows
// and its round-off too; then the party's side.
LinesPosted postSavedSale(uint32_t head, const std::vector<uint32_t>& lines, bool whole, bool back);
// The trade kind of a purchase line: "4" only for line type "0", else "3".
std::string purchaseKind(const std::string& ptype);
// Posts the saved purchase of header record head as its saving posted it, forward, or reversed
// with back. only: just these line records (a challan's lines taken into a bill), without the
// bottom rows and the supplier.
void postSavedPurchase(uint32_t head, bool back, const std::vector<uint32_t>* only = nullptr);

// The bill keys FBBN lists (an array of keys, or one key) and the line records ITEMR lists.
std::vector<std::string> listedBillKeys();
std::vector<uint32_t> listedLineRecords();

// The lot rows of a bill line and the cost-centre shares of a work line, kept by the lot and
// voucher procedures (registered by name).
void postLots(const std::string& owner, uint32_t line, const std::string& party, const std::string& order,
              const std::string& godown, const std::string& goods, const std::string& date);
void postCostShares(const std::string& key, uint32_t line);
void removeLots(const std::string& owner);

// The saved copies (keptcopies.cpp).
// Where the rows a bill owns lie: the table, the field its order begins with (keyed on it), the
// field's first characters, and the line field zeroed with the key when a row is given up.
struct RowSpan {
    const char* alias;
    const char* field;
    std::string prefix;
    const char* lineField = nullptr;
};
// A kept copy's bill is a purchase when its nara1 prefix is the purchase's "x"; its header table.
bool purchaseCopy(const std::string& cch);
const char* headerTable(const std::string& cch);
// The rows of a sale (or a purchase, cch "x") with the vouchers it posted.
std::vector<RowSpan> saleSpans(const std::string& key, const std::string& cch,
                               const std::vector<std::string>& vouchers);
// The vouchers the sale of the current btemp row posted besides its lines.
std::vector<std::string> saleVouchers(const std::string& key);
// The live records of a span, in its order.
std::vector<uint32_t> spanRecords(const RowSpan& s);
std::string unescapeKept(std::string_view t);
std::vector<std::string> splitTabs(const std::string& line);
Value storedValue(const xb::FieldDef& f, const std::string& t);
// The check of a kept copy's text (its length and hash) and the text ended with its END line.
std::string keptCheck(std::string_view text);
std::string endKept(const std::string& text);
// Writes a kept copy whole, into the node's journal and under its name.
bool writeKeptFile(const std::string& dosFile, const std::string& text);
std::string keptFile(const std::string& cch, const std::string& key);
// The text of the kept copy of the bill key (header record head, 0: none yet) and the challans
// it consumes, without its END line; inHand: with what the bill in hand will move.
std::string copyText(const std::string& key, const std::string& cch, uint32_t head,
                     const std::vector<std::string>& challans, bool inHand);
// Writes the kept copy of the bill key (head 0: a new bill, under a passing name) with the
// challans it consumes, then marks the header; false, nothing marked, when it could not be written.
bool keepSavedCopy(const std::string& key, const std::string& cch, uint32_t head,
                   const std::vector<std::string>& challans = {});
// The passing copy of a new bill whose key is now reserved takes the key's name.
void nameKeptCopy(const std::string& key, const std::string& cch);
void dropSavedCopy(const std::string& key, const std::string& cch);
// The save of a change ended whole: its passing copy goes, the node's journal holds no change.
void endOfChange(const std::string& cch);
// A save refused after the reversal of the saved copy of the bill in hand (SBBN, FONCE held), or
// after a new bill's challans were consumed, asks for the rebuild, which puts them back.
void refusedAfterChange(const std::string& cch);

}  // namespace kx::saving

namespace kx {
using saving::accountField;
using saving::billRowWritten;
using saving::consignmentBusiness;
using saving::copyText;
using saving::countedSaving;
using saving::dropSavedCopy;
using saving::endKept;
using saving::endOfChange;
using saving::executeOrder;
using saving::formLetter;
using saving::gstSlot;
using saving::headAccount;
using saving::headerTable;
using saving::headKind;
using saving::inTransit;
using saving::kConsignmentBegun;
using saving::kConsignmentText;
using saving::keepSavedCopy;
using saving::keptCheck;
using saving::keptFile;
using saving::kZeroKey;
using saving::lineKind;
using saving::LinesPosted;
using saving::listedBillKeys;
using saving::listedLineRecords;
using saving::markTransit;
using saving::moveBalance;
using saving::nameKeptCopy;
using saving::postCostShares;
using saving::Poster;
using saving::postLots;
using saving::postSaleGoods;
using saving::postSavedPurchase;
using saving::postSavedSale;
using saving::purchaseCopy;
using saving::purchaseKind;
using saving::refusedAfterChange;
using saving::removeLots;
using saving::round2;
using saving::RowSpan;
using saving::saleSpans;
using saving::saleVouchers;
using saving::seekKey;
using saving::selectKeyed;
using saving::spanRecords;
using saving::splitTabs;
using saving::storedValue;
using saving::unescapeKept;
using saving::vnum;
using saving::vtext;
using saving::writeKeptFile;
}  // namespace kx
