// The voucher import: a bank or ledger statement, one voucher per statement line, against one
// chosen ledger or bank account, through an import format of the code book and its mapping
// (backoffice/imports.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/imports.h"

namespace kx {

// What one import did: the main rows read, the vouchers posted, the rows refused (the file's
// line and the reason), or the refusal of the whole import before any table changed.
struct VoucherImport {
    size_t rows = 0, imported = 0;
    std::vector<std::string> bills;  // the keys of the bills saved
    std::vector<std::pair<size_t, std::string>> refused;
    std::string refusal;
};

// The one line of a bill row: gross (the row's amount, tax included) at the goods head's GST rate
// taxRate. With oneQty: quantity 1 at the net. Otherwise at the item's rate (2000 when it has
// none) the net is raised to the next whole number of rates (a net that is a whole number of rates
// by one more rate) and the raise is taken off as a flat discount, so that the bill still comes to
// the gross; purchases the same.
struct ImportBillLine {
    double qty = 0, rate = 0, discount = 0;
};
ImportBillLine importBillLine(double gross, double taxRate, double itemRate, bool oneQty);

// "Imported n of m rows".
std::string importSummary(const VoucherImport& r);

// Imports the statement hostFile (a host path) through format f and its mapping m against
// account in voucher series series: each main row, in file order, becomes a voucher posted by
// TTRANS (key and number taken under the lock of trans): line "001" on account with the row's
// amount, line "002" on the counter account with minus the amount (a single cash line for
// "ACASH"). A row of bill type "S" or "P" (cell 014) naming an item (cell 015) also saves a
// one-line sales or purchase bill of the counter account (importBillLine) through the bill save,
// under its locks, before its voucher; a bill the save refuses refuses its row, and nothing of it
// is written. A row whose date is no date of the firm's year, whose amount is 0, whose counter
// account does not exist or whose cells fail is refused and the others go on.
VoucherImport importVouchers(const ImportFormat& f, const ImportMapping& m, const std::string& hostFile,
                             const std::string& account, const std::string& series);

// QOPT_16B's posting of the main rows of one load through the cells of a mapping: the cells
// compiled once, the account, voucher and bill tables open for the life of the poster.
class VoucherRowPoster {
public:
    explicit VoucherRowPoster(const ImportMapping& m);
    ~VoucherRowPoster();
    VoucherRowPoster(const VoucherRowPoster&) = delete;
    VoucherRowPoster& operator=(const VoucherRowPoster&) = delete;
    // Main row i of rows posted against account in voucher series series as importVouchers posts
    // each row: "" when posted, else why it is refused. billKey: the key of the bill the row saved.
    std::string post(const ImportRows& rows, size_t i, const std::string& account, const std::string& series,
                     std::string& billKey);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// QOPT_16B: the main row in hand of the load in hand (loadImportByKey) posted as importVouchers
// posts a row, then the next row in hand; done when no row is left after it. "" when posted, else
// why it is refused.
std::string postImportRowInHand(const std::string& account, const std::string& series, bool& done);

// The refused rows in a text file of the work folder (the summary first), its DOS name; "" when
// nothing was refused or the file cannot be written.
std::string writeRefusedRows(const VoucherImport& r);

// One cell of a mapping form: its place (0 is cell "001") and its label.
struct MappingCell {
    size_t cell;
    const char* label;
};
// The cells of a mapping form edited one a line, then saved under key (saveMapping; its refusal
// shown and the cells asked again); Esc leaves without saving. True when saved, m then the cells
// saved.
bool editMappingCells(const std::string& key, ImportMapping& m, const std::vector<MappingCell>& cells);
// The mapping of key edited by edit, key being that of option of an import format of the code
// book (else refused "No external data format of key " + key); the screen restored after.
bool editOptionMapping(const std::string& key, const std::string& option,
                       bool (*edit)(const std::string& key, ImportMapping& m));

// QOPT_16A: the cells of the voucher mapping of key (format letter + "16" + CH1 + CH2 of an import
// format) edited one a line and saved on leaving the last; Esc leaves without saving. True when
// saved; a key of no import format is refused.
bool editVoucherMapping(const std::string& key);

// VOU_IMP: "Import Ledger", the screen over importVouchers.
void VOU_IMP();

}  // namespace kx
