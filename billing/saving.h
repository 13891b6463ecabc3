// Bill saving and reversal: the sales bill held in the work tables (lines in tbill, bottom rows in
// nara3) and the header variables ("M" + header field) is written into the firm's bill tables,
// nara1, forms, the party's balance, the day and month totals and the stock totals in one fixed
// order (ETBILL), and undone the same way for an edit, a deletion or a cancellation (ERBILL).
// The sale table set (openSaleTables) must be open.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// ETBILL: saves the sales bill in hand. A new bill (FONCE 0) takes the next key and the series'
// next free number; an edited one keeps the header row FONCE, its key and its number. Leaves SBBN
// the key and FONCE the header record. False, with the reason on the message line and nothing
// written, when the bill is refused (no lines, a party, goods account or item not in the
// masters, a lot item). keptTotal: the total the bill keeps (a recalculation that keeps the stored
// total); its difference from the computed total is posted as the bill's round-off ("EZ100").
bool ETBILL(std::optional<double> keptTotal = std::nullopt);

// The lot owner keys ("q" + bill key + line) of the challan lines the sale in hand takes (the line
// records ITEMR lists of bills other than SBBN): their lot rows are given back by its save before
// its own lines draw on the lots again.
std::vector<std::string> challanLotOwners();

// ERBILL: reverses the bills listed in FBBN (keys), the lines ITEMR lists (records; all lines when
// empty). cancel: a deletion (the header goes when all its lines went); forced for keys other
// than SBBN. The reversed bill's consignment voucher key is left in voucher.
void ERBILL(bool cancel, std::string* voucher = nullptr);
// The stock a sale line of the selected table moves: its quantity (the gross one under MVL00 "G")
// with the free units of the scheme and of replacement.
double saleStockQuantity();

// PNTBILL: saves the purchase bill in hand (lines in tbill, bottom rows "2" and "6" in nara3,
// header variables; series MVTYPE, number MVNO). A new bill takes the next "z" key; an edited one
// (FONCE held) keeps its header row, key and number. The supplier is credited once with the
// total and its MCB raised by it. A challan (MBCE "2" or MBCE1 "1") is kept as a credit bill
// pending (BCE "0", BCE1 "1"): its stock comes in, the accounts and MCB are left alone. False,
// nothing written, when refused as ETBILL refuses. keptTotal as ETBILL's.
bool PNTBILL(std::optional<double> keptTotal = std::nullopt);
// PNRBILL: reverses the purchase bill SBBN: lines, bottom rows, forms rows, the supplier's credit
// and MCB. cancel (a deletion) gives up its header too; an edit keeps it for PNTBILL.
void PNRBILL(bool cancel = true);
// Whether FBBN lists purchase challans picked into the purchase in hand (keys other than SBBN).
bool purchaseTakesChallans();
// Consumes the purchase challans FBBN lists (SBBN left out), the lines ITEMR lists (all of a
// challan when it lists none of them): their stock goes back and their rows go, so that the bill
// that took them counts the stock once; a challan whose every line was taken goes whole, the
// others keep their other lines with their totals lowered by what was taken.
void consumePurchaseChallans();

// The refusal of the bill in hand ("" when it may be saved): the checks made before the key is
// taken, billFigureRefusal among them (purchase: the bill is a purchase). savedCopy: a sale about
// to be reversed and saved again (SBBN its key), what its saved copy draws on its lots being given
// back by the reversal before the save draws on them again.
std::string billRefusal(bool purchase = false, bool savedCopy = false);
// Why the sale's document type MDOCTYPE contradicts its series MBTI ("" when it does not): the
// series row of the code book (kind "8") must have that document type (blank: "0"), and a credit
// note ("1") needs a return series (type CH1 "1", whose lines come back in with negated
// quantities), so that a note never posts as a sale. Nothing is checked without the code book.
std::string seriesDocumentRefusal();
// Whether every figure the save computes from the bill in hand fits its field: each line's GST
// base, the total (and its whole-rupee round-off), quantity and forms amount of the header, the
// party's running balance after it. "" when they do, else the refusal naming the first field
// that does not ("Figure too large for BTOT: nothing saved"). Made before a reversal too, so that
// a bill is never reversed for a save that cannot be made.
std::string billFigureRefusal(bool purchase);

// The bills a stopped save left half written (a save mark on the header, sales and purchase):
// each is reversed and given up as a deletion, an audit line names it, and the spot payment and
// the consignment voucher its save began go with it, whole or half posted (removeBegunSpotPayment;
// a sale's header is marked before its consignment voucher is posted); a header row appended
// without its key is given up. The reversal takes back what a whole bill posted, which a stopped
// save may not have posted: the day and month totals and the running balances of the accounts
// and items it moved (with the party and paying account of a spot payment, the suppliers and
// goods accounts of a consignment voucher) are then recomputed from every saved bill and voucher. The sale or purchase
// table set must be open (pbtemp and pbills for purchases).
// A bill that was being changed (a sale or purchase reversed to be saved again: an edit, a
// cancellation, a recalculation) keeps its saved copy (the firm folder's file "s" or "x" + key +
// ".kep", on the disk before the reversal writes anything) until the new save is whole: such a
// bill is put back as it was saved before (its rows written back, what its stopped change wrote
// given up, its totals recomputed) and is never removed. What the change moved outside the bill
// goes back with it: the transit marks of the purchases a sale sold, the last transaction dates of
// its items and accounts (and a purchase's purchase accounts filled on its items), the executed
// quantities of the sales or purchase orders its lines execute, and a note's mark on its invoice
// (the invoice's noted amount counted again). The challans a sale's or a purchase's save consumes
// are kept in the same copy (a new bill's under a passing name of the node until its key is
// reserved): after the repair the bill is whole with the challans consumed, or the challans are
// back with their postings and the new bill is removed. A save refused after the reversal of its saved copy, or
// after the challans were consumed, asks for the rebuild.
struct HalfSavedRemoval {
    std::vector<std::string> restored;  // the bills put back as they were saved before
    std::vector<std::string> keys;      // the bills removed
    int totalsRows = 0;                 // rows of the day and month totals recomputed
    int balances = 0;                   // running balances recomputed
};
HalfSavedRemoval removeHalfSavedBills();

// A batch that changes many bills one after another (reversed and saved again) keeps the saved
// copies of the bills of each slice in the node's journal, on the disk before the slice's first
// reversal (one disk sync a slice instead of one a bill; heads: the header records of the sales,
// or of the purchases when purchase), and ends with endBatchCopies once its last slice is on the
// disk. After a stop, or a power cut, in a slice the repair puts the slice's bills back as they
// were before the slice began. Without the journal each bill's copy is synced on its own.
void keepBatchCopies(const std::vector<uint32_t>& heads, bool purchase);
void endBatchCopies();

// Which saved documents a replay posts: asked on the head row of a sale ("btemp") or a purchase
// ("pbtemp") and on the first row of a voucher ("trans"), the table selected on that row.
using SavedDocumentFilter = std::function<bool(std::string_view alias)>;
// Posts again, forward, every saved sale and purchase (not those with a save mark) and every
// voucher of the open set that take accepts (all when it is empty), as their saving posted them,
// into the posting capture the caller holds; balances gets what they moved each account's running
// balance by.
void replaySavedBooks(std::map<std::string, double>& balances, const SavedDocumentFilter& take = {});

// The save mark of this node: what LN_OPN holds on a header while its bill is being saved
// ("#" on a single machine, a lower-case letter by node number on a LAN). Never an edit mark.
std::string saveMark();
// True when an LN_OPN value is a save mark (of any node).
bool isSaveMark(std::string_view lnOpn);

// Told after each row of a bill's tables that a save or a reversal writes or gives up reaches its
// table, and after each row outside them it moves (an order's executed quantity, a purchase's
// transit mark, an item's last transaction date, a note's mark on its invoice), with the table's
// alias: tests stop a process there to leave the tables as a process killed at that moment leaves
// them; nullptr (the default) tells no one.
using BillRowObserver = void (*)(const char* alias);
void setBillRowObserver(BillRowObserver observer);

// Gives up the current record as bill and voucher rows are given up, for reuse: its key field
// (and, when named, its line field "000") zeroed, deleted and committed under its record lock.
void giveUpRow(std::string_view keyField, std::string_view zero, std::string_view lineField = {});

// Puts the key orders on the bill tables the sale set opens bare (btemp, bills, cash1, cash2,
// stock2, nara): saving, the reload and the lists seek in them.
void indexBillTables();
// Copies every field of the current record of alias from into the current record of the
// selected table where a field of the same name exists.
void copyFields(const char* from);

// P_UPDT: stamps the current record (date, time, user, node) when the firm keeps stamps.
void P_UPDT();
// REVCOST: removes the cost-centre rows (bpaid) whose TVR + ENT is key.
void REVCOST(std::string_view key);

}  // namespace kx
