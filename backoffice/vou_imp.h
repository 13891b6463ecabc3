// The voucher import: a bank or ledger statement, one voucher per statement line, against one
// chosen ledger or bank account, through an import format of the code book and its mapping
// (backoffice/imports.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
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
    size_t before = 0;               // rows of the file imported before (by an earlier or an interrupted run)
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

// "Imported n of m rows", and "; k rows of this file were imported before" when some were.
std::string importSummary(const VoucherImport& r);

// The import log of the firm (table implog): one row a line of a file imported (FILEID the file's
// identity, ROWNO its line, MARK the mark its voucher lines carry in TVR1, STATE "P" being posted,
// "D" imported, "R" refused, TVR the voucher, BBN a bill saved for the row), and one row of line 0
// a file whose record lock an import holds while it runs (claim): one file is imported by one node
// at a time, and a line left "P" by an import no longer running is told from one being posted.
class ImportLog {
public:
    ImportLog();
    ~ImportLog();
    ImportLog(const ImportLog&) = delete;
    ImportLog& operator=(const ImportLog&) = delete;
    bool ok() const { return area_ != 0; }
    // Claims the file for this import until the log goes; false with why when a live import at
    // another node holds it ("The file is being imported at another node").
    bool claim(const std::string& id, std::string& why);
    struct Entry {
        std::string state, bill;
    };
    // The lines of the file logged, by line (only line `line` when it is given). A line left "P" by
    // an import that was killed is settled first: "D" when a voucher line of trans carries its
    // mark, else "R" (it comes again).
    std::map<size_t, Entry> rowsOf(const std::string& id, size_t line = 0);
    // Takes the line for posting ("P", savedBill kept with it) and gives the mark of its voucher;
    // the log record, or 0 with why when the log is full. The file must be claimed.
    uint32_t begin(const std::string& id, size_t line, const std::string& hostFile, const std::string& savedBill,
                   std::string& mark, std::string& why);
    // The line posted as voucher (and bill), or refused (a bill saved for it kept).
    void done(uint32_t rec, const std::string& voucher, const std::string& bill);
    void refused(uint32_t rec, const std::string& bill);

private:
    void finish(uint32_t rec, const char* state, const std::string& voucher, const std::string& bill);
    void lockRow(uint32_t rec);  // a row's lock beside the claim
    int area_ = 0;
    bool opened_ = false;
    uint32_t header_ = 0;  // the claimed file's row
};

// Imports the statement hostFile (a host path) through format f and its mapping m against
// account in voucher series series: each main row, in file order, becomes a voucher posted by
// TTRANS (key and number taken under the lock of trans): line "001" on account with the row's
// amount, line "002" on the counter account with minus the amount (a single cash line for
// "ACASH"). A row of bill type "S" or "P" (cell 014) naming an item (cell 015) also saves a
// one-line sales or purchase bill of the counter account (importBillLine) through the bill save,
// under its locks, before its voucher; a bill the save refuses refuses its row, and nothing of it
// is written. A row whose date is no date of the firm's year, whose amount is 0 or wider than a
// voucher line holds, whose counter account does not exist, whose line held a character the
// tables' code page lacks or whose cells fail is refused and the others go on. Each row goes
// through LoggedImport: a line of the file imported before, by a run that finished or one that
// was killed, is not posted again (counted in before).
// afterRow, when given, is told each main row's end (0 first), posted or not.
VoucherImport importVouchers(const ImportFormat& f, const ImportMapping& m, const std::string& hostFile,
                             const std::string& account, const std::string& series,
                             const std::function<void(size_t row)>& afterRow = {});

// The posting of the main rows of one load (loadImport) through the cells of a mapping and the
// import log: the cells compiled once, the account, voucher and bill tables and the log open, and
// the loaded file claimed in the log (one node imports a file at a time), for the life of the
// object. Both the import run (importVouchers) and QOPT_16B post their rows through it.
class LoggedImport {
public:
    LoggedImport(const ImportMapping& m, const ImportRows& rows);
    ~LoggedImport();
    LoggedImport(const LoggedImport&) = delete;
    LoggedImport& operator=(const LoggedImport&) = delete;
    // Why no row can be posted ("" when the file is claimed): the log cannot be opened, or the
    // file is being imported at another node.
    const std::string& refusal() const;
    // Main row i (its identity the file's identity and its line) against account in voucher
    // series series, counted into out: passed over when the log has it imported; otherwise taken
    // in the log, its voucher posted with the log row's mark (a bill that an interrupted run saved
    // for it is not saved again) and logged imported, or refused. "" when posted now, else why not
    // ("Line n of this file was imported before" for a row passed over).
    std::string post(size_t i, const std::string& account, const std::string& series, VoucherImport& out);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// QOPT_16B: the main row in hand of the load in hand (loadImportByKey) posted through
// LoggedImport, as importVouchers posts a row, then the next row in hand; done when no row is left
// after it, or when the import log cannot be had (nothing posted, the row stays in hand). "" when
// posted now, else why not. The last row shows the load's summary (importSummary) on the message
// line.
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
