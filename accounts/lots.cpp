// Lots, serials and packing: posting, removal and balances of lot rows.
#include "accounts/lots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "accounts/godown.h"
#include "accounts/stock_row.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using xb::Value;

// Owner key that REVPACK writes on every row it frees. receiptOf, issuedOf and refreshItemLots
// skip rows that carry it, and ADDPACK may recall a deleted receipt that carries it.
const std::string kFreedOwner = "00000000000";

// Lot numbers are eight zero-padded digits, e.g. 42 gives "00000042". Because of the padding,
// their text order under order 2 matches their numeric order, which lastLotNo relies on.
std::string lotText(long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08ld", n);
    return buf;
}

// The highest lot number of live packing rows (order 2 controlling); 0 when there is none.
long lastLotNo() {
    // The key sorts above every eight-digit number, so the soft seek lands just past the highest
    // numbered lot. From there the walk goes backward.
    xb::dbSetOrder(2);
    xb::dbSeek(Value::str("99999999~"), 1);
    // At end of file there is no row past the highest lot, so the last row is the starting point.
    // Otherwise one step back reaches the last row below the key.
    if (xb::eof())
        xb::dbGoBottom();
    else
        xb::dbSkip(-1);
    // The soft seek may stand past the end: look from the last row back to a live numbered one.
    for (; !xb::bof() && !xb::eof(); xb::dbSkip(-1)) {
        // Deleted rows are passed over, so only live rows decide the highest number.
        if (xb::deleted()) continue;
        const std::string n = xb::alltrim(ftext("LOTNO"));
        // A blank or non-digit LOTNO does not stop the walk. The next row back is tried, and 0
        // comes back only when no row qualifies.
        if (!n.empty() && xb::isDigit(n)) return std::atol(n.c_str());
    }
    return 0;
}

// Issued quantity and pieces of a lot: the live issue rows carrying its number, but for those of
// the owner given back (a document being changed, whose rows its save replaces).
struct Issued {
    // Sum of IQY over the counted issue rows.
    double qty = 0;
    // Sum of PCS over the same rows.
    double pcs = 0;
    // Set once at least one issue row is counted. CHKPACK turns it into "Y" or "N".
    bool any = false;
};

// The record and index order are saved and restored because refreshBalance and lotIssueRefusal
// call this while standing on the receipt row. They read that row's IQY and write its balances
// afterwards.
Issued issuedOf(const std::string& lotNo, const std::vector<std::string>& givenBack) {
    Issued out;
    const uint32_t here = xb::recNo();
    const int order = xb::indexOrd();
    xb::dbSetOrder(2);
    // Padded to eight characters so the key compares equal to LOTNO as the index holds it.
    const std::string key = xb::padr(lotNo, 8);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("LOTNO") == key; xb::dbSkip(1)) {
        // Receipt rows, deleted rows and rows freed by REVPACK add nothing to the issued totals.
        if (xb::deleted() || ftext("ACT") != "I" || ftext("ROEN") == kFreedOwner) continue;
        const std::string roen = ftext("ROEN");
        // Each given-back key is matched as a prefix of ROEN, so a document key drops the issue
        // rows of all its lines. Empty entries are skipped, because the single-key overload wraps
        // its empty default into the vector.
        if (std::any_of(givenBack.begin(), givenBack.end(),
                        [&](const std::string& g) { return !g.empty() && roen.compare(0, g.size(), g) == 0; }))
            continue;
        out.qty += fnum("IQY");
        out.pcs += fnum("PCS");
        out.any = true;
    }
    // Restoring order before the record matters: dbGoTo then leaves the caller on its own row
    // under its own order.
    xb::dbSetOrder(order);
    xb::dbGoTo(here);
    return out;
}
// One owner key given back. The empty default becomes an empty entry, which the lambda ignores, so
// nothing is given back.
Issued issuedOf(const std::string& lotNo, std::string_view givenBack = {}) {
    return issuedOf(lotNo, std::vector<std::string>{std::string(givenBack)});
}

// The live receipt row of a lot (record number, 0 when missing).
uint32_t receiptOf(const std::string& lotNo) {
    // Only the index order is restored. The record pointer stays where the scan stopped, so
    // callers dbGoTo the returned record themselves.
    const int order = xb::indexOrd();
    xb::dbSetOrder(2);
    const std::string key = xb::padr(lotNo, 8);
    uint32_t found = 0;
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("LOTNO") == key; xb::dbSkip(1))
        if (!xb::deleted() && ftext("ACT") == "R" && ftext("ROEN") != kFreedOwner) {
            found = xb::recNo();
            break;
        }
    xb::dbSetOrder(order);
    return found;
}

// Writes the receipt row's balances from the lot's issue rows (the current row is the receipt).
Issued refreshBalance() {
    // Balance is received less issued. For example, IQY 100 with live issue rows of 30 and 25
    // writes IBAL 45, and pieces are worked out the same way from PCS. No owner is given back
    // here, so every live issue row counts.
    const Issued is = issuedOf(ftext("LOTNO"));
    xb::fieldPut("IBAL", Value::num(fnum("IQY") - is.qty));
    xb::fieldPut("IPCS", Value::num(fnum("PCS") - is.pcs));
    return is;
}

// The fields a lot row takes from its tpacking row as they stand.
const char* const kCopied[] = {"IIC",   "LOTDS",   "LOTDS1",  "IQY",     "PCS",     "PLEN",     "RDG1",
                               "RDG2",  "PDI",     "KEYNO",   "COUPEN",  "COLOUR1", "FACTTOWN", "MANFYEAR",
                               "VEHID", "BATMAKE", "TYRENO1", "TYRENO2", "FREIGHT", "WSN"};

using WorkLot = StockRow;

// The tpacking rows of a line (every row when line is 0), in record order.
std::vector<WorkLot> workLots(double line) {
    // Natural order (order 0) returns the rows in the order they were appended. If the work table
    // cannot be selected, the list is empty.
    std::vector<WorkLot> out;
    areas::Keep keep;
    if (!keep.select("TPACKING")) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (xb::deleted()) continue;
        // A line of 0 takes the rows of every line. Otherwise RECT must equal the line number
        // exactly.
        if (line > 0 && fnum("RECT") != line) continue;
        out.push_back(readStockRow());
    }
    return out;
}

// Writes a text value into field f of the current row.
void putText(const char* f, std::string_view v) { xb::fieldPut(f, Value::str(std::string(v))); }

}  // namespace

// A lock is taken only when the caller does not hold one, PACKING can be selected and the file is
// not already locked. taken_ records that this object took it, so an inner scope never releases an
// outer scope's lock.
LotTableLock::LotTableLock(bool held) {
    areas::Keep keep;
    if (held || !keep.select("PACKING") || xb::fileLocked()) return;
    FILELOCK();
    taken_ = true;
}

// Releases only the lock this object took, reselecting PACKING to do so.
LotTableLock::~LotTableLock() {
    areas::Keep keep;
    if (taken_ && keep.select("PACKING")) UN_LOCK();
}

// The code is trimmed first, so " 3" keeps lots and "2" does not.
bool isLotKept(std::string_view lotdtl) {
    const std::string l = xb::alltrim(lotdtl);
    return l == "1" || l == "3";
}

void ADDPACK(std::string_view owner, double line, std::string_view party, std::string_view orderEntry,
             std::string_view godown, std::string_view stockHead, std::string_view date, double valuePerUnit,
             std::string_view group, double importValue, bool lockHeld) {
    // The work rows are read before PACKING is opened or locked. A line without lot rows posts
    // nothing and takes no lock.
    const std::vector<WorkLot> lots = workLots(line);
    if (lots.empty()) return;
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    if (!keep.select("PACKING")) return;
    LotTableLock lock(lockHeld);
    DeletedVisible show;
    // last is raised in memory for each new lot, so one call numbers its receipts one after
    // another. For example, last 41 gives "00000042" and then "00000043".
    long last = lastLotNo();
    // Padded to eleven characters to match ROEN, the key that REVPACK and LOTDISP seek on.
    const std::string ownerKey = xb::padr(owner, 11);
    const std::string head = stockHeadOf(stockHead);  // a bill line names its goods head
    // A slab dealer counting plates (business "e", client variant "x") keeps every row as a lot
    // of its own: a new number, its balance its own quantity, no draw on another lot.
    const bool plates = xb::alltrim(rs::MFCODE.text()) == "e" && xb::alltrim(rs::X_CL.text()) == "x";
    for (const WorkLot& w : lots) {
        // Any ACT other than "I" is treated as a receipt, a blank one included.
        const bool receipt = xb::alltrim(w.text("ACT")) != "I";
        uint32_t receiptRec = 0;
        std::string lotNo = w.text("LOTNO");
        // An issue needs its lot's live receipt row. Under plates each row is a lot of its own and
        // draws on none, so no lookup is done.
        if (!receipt && !plates) {
            receiptRec = receiptOf(lotNo);
            if (receiptRec == 0) continue;  // the lot went: nothing to draw on
        }
        // P_REC1 is the packing record a receipt was loaded from. Issue rows and plate rows never
        // take back a record.
        const uint32_t loaded = receipt && !plates ? uint32_t(w.num("P_REC1")) : 0;
        // The receipt it was loaded from is taken back only while it is still this owner's or lies
        // freed with the same lot (a row retyped in the lot list has none): another node may have
        // reused a freed row since.
        bool reuse = false;
        // A record number of 0 or beyond the last record falls through to a new row.
        if (loaded > 0 && loaded <= xb::lastRec()) {
            xb::dbGoTo(loaded);
            const std::string roen = ftext("ROEN");
            reuse = (roen == ownerKey || (xb::deleted() && roen == kFreedOwner)) &&
                    (xb::alltrim(lotNo).empty() || xb::alltrim(ftext("LOTNO")) == xb::alltrim(lotNo)) &&
                    ftext("ACT") == "R";
        }
        // The recalled or still-live receipt keeps its own lot number, which overrides the one on
        // the tpacking row.
        if (reuse) {
            if (xb::deleted()) xb::dbRecall();
            lotNo = ftext("LOTNO");
        } else {
            // A new row is made. An issue keeps the lot number of its tpacking row, and receipts
            // and plates take the next number.
            xb::dbSetOrder(1);
            GHOST2();
            if (receipt || plates) lotNo = lotText(++last);
        }
        // Only the listed fields that the packing table actually has are copied. Each value is
        // found by name among the work row's fields.
        for (const char* f : kCopied)
            if (xb::fieldPos(f) > 0) {
                for (const auto& [n, v] : w.fields)
                    if (n == f) xb::fieldPut(f, v);
            }
        // The owner, lot, kind and document fields are written after the copied ones, so they
        // always come from this call.
        putText("ROEN", ownerKey);
        putText("LOTNO", lotNo);
        putText("ACT", receipt ? "R" : "I");
        putText("GSC", party);
        putText("OOEN", orderEntry);
        putText("GOD", godown);
        putText("GSH", head);
        putText("EDT", date);
        // Receipts draw on no lot, so P_REC is 0. They carry the valuation fields that issues do
        // not.
        if (receipt || plates) {
            xb::fieldPut("P_REC", Value::num(0));
            xb::fieldPut("EPRATE", Value::num(valuePerUnit));
            putText("BOD", group);
            xb::fieldPut("IMPORT1", Value::num(importValue));
            if (plates) {
                // A plate lot's balance is just its own quantity, because plate issues are posted
                // as lots of their own and draw on none.
                xb::fieldPut("IBAL", Value::num(fnum("IQY")));
                xb::fieldPut("IPCS", Value::num(fnum("PCS")));
            } else {
                // A reused receipt may already have issue rows from other documents, so its
                // balance is counted from them rather than set to IQY.
                refreshBalance();
            }
        } else {
            // The issue row links to its lot's receipt by record number and carries no balance of
            // its own.
            xb::fieldPut("P_REC", Value::num(double(receiptRec)));
            xb::fieldPut("IBAL", Value::num(0));
            xb::fieldPut("IPCS", Value::num(0));
            // The issue row is committed before moving to the receipt. The receipt's balance is
            // then recounted with this row among its issues.
            xb::dbCommit();
            xb::dbGoTo(receiptRec);
            refreshBalance();
        }
        xb::dbCommit();
    }
}

void REVPACK(std::string_view owner, bool lockHeld) {
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    if (!keep.select("PACKING")) return;
    LotTableLock lock(lockHeld);
    const std::string key = xb::padr(owner, 11);
    std::vector<uint32_t> rows;
    std::vector<std::string> drawnLots;
    // Record numbers are gathered before any change, because overwriting ROEN moves a row out of
    // the order-1 key range being walked.
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("ROEN") == key; xb::dbSkip(1)) {
        rows.push_back(xb::recNo());
        // Only lots that this owner drew on need a recount. A receipt freed here simply stops
        // being found.
        if (ftext("ACT") == "I") drawnLots.push_back(ftext("LOTNO"));
    }
    for (uint32_t r : rows) {
        xb::dbGoTo(r);
        // ROEN is overwritten before the delete, so lookups that test ROEN skip the row even where
        // deleted rows are visible.
        putText("ROEN", kFreedOwner);
        xb::dbDelete();
        xb::dbCommit();
    }
    // Recounts come after every row is freed, so a lot is recounted without any of this owner's
    // issue rows. A lot drawn by two lines is recounted twice, with the same result.
    for (const std::string& lot : drawnLots) {
        // A lot whose receipt was freed by this same owner has no receipt left to refresh.
        if (const uint32_t r = receiptOf(lot)) {
            xb::dbGoTo(r);
            refreshBalance();
            xb::dbCommit();
        }
    }
}

void refreshItemLots(std::string_view item) {
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    if (!keep.select("PACKING")) return;
    // Padded to five characters to match IIC.
    const std::string code = xb::padr(item, 5);
    std::vector<uint32_t> receipts;
    // Receipts are listed first because CHKPACK moves the record pointer and writes rows.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && ftext("ACT") == "R" && ftext("IIC") == code && ftext("ROEN") != kFreedOwner)
            receipts.push_back(xb::recNo());
    for (uint32_t r : receipts) {
        xb::dbGoTo(r);
        Value sold;
        // The Y/N answer is not used here. The call is made for the balance it writes.
        CHKPACK(ftext("LOTNO"), sold);
    }
}

void CHKPACK(std::string_view lotNo, Value& sold) {
    (void)lotNo;  // the current row names its lot
    // Only a receipt row has a balance to recount.
    if (ftext("ACT") != "R") return;
    const uint32_t r = xb::recNo();
    // After RECLOCK and again after the unlock, the code returns to r, so the caller is left
    // standing on the receipt.
    RECLOCK();
    xb::dbGoTo(r);
    const Issued is = refreshBalance();
    xb::dbCommit();
    UN_LOCK();
    xb::dbGoTo(r);
    // "Y" when at least one live issue row draws on the lot.
    sold = Value::str(is.any ? "Y" : "N");
}

std::string lotIssueRefusal(double line, std::string_view givenBack) {
    // One owner key given back, wrapped as a single entry.
    return lotIssueRefusal(line, std::vector<std::string>{std::string(givenBack)});
}

// Draws are summed per lot over the line's issue rows, so two rows on one lot are checked
// together. For example, rows of 6 and 5 against a balance of 10 are refused.
std::string lotIssueRefusal(double line, const std::vector<std::string>& givenBack) {
    std::map<std::string, double> drawn;
    for (const WorkLot& w : workLots(line))
        if (xb::alltrim(w.text("ACT")) == "I") drawn[w.text("LOTNO")] += w.num("IQY");
    if (drawn.empty()) return {};
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    // With no packing table the draws cannot be checked, and the answer is no refusal.
    if (!keep.select("PACKING")) return {};
    for (const auto& [lot, qty] : drawn) {
        const uint32_t r = receiptOf(lot);
        double balance = 0;
        if (r) {
            xb::dbGoTo(r);
            // The balance is counted afresh from the lot's rows rather than read from IBAL, with
            // the given-back owners left out. A lot without a live receipt keeps a balance of 0,
            // so any draw on it is refused.
            balance = fnum("IQY") - issuedOf(lot, givenBack).qty;
        }
        // The 0.0005 margin absorbs rounding at three decimals, e.g. 10.0004 against 10 passes.
        // Lots are checked in map order, so the first refused lot in that order is named.
        if (qty > balance + 0.0005) return "Issue qty exceeds " + xb::alltrim(lot);
    }
    return {};
}

double lotAvailable(const std::string& lotNo, std::string_view date, double exceptLine, std::string_view givenBack) {
    // The lot is normalised to eight zero-padded digits, e.g. " 42" becomes "00000042", to match
    // LOTNO.
    const std::string lot = xb::padl(xb::alltrim(lotNo), 8, '0');
    double drawn = 0;
    // The document's issue rows on every line draw on the lot, except those of exceptLine.
    for (const WorkLot& w : workLots(0))
        if (xb::alltrim(w.text("ACT")) == "I" && w.text("LOTNO") == lot && w.num("RECT") != exceptLine)
            drawn += w.num("IQY");
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    if (!keep.select("PACKING")) return 0;
    const uint32_t r = receiptOf(lot);
    if (r == 0) return 0;
    xb::dbGoTo(r);
    // A lot received after the document's date has nothing to give on that date.
    if (!xb::alltrim(date).empty() && xb::alltrim(ftext("EDT")) > xb::alltrim(date)) return 0;
    // Rounded to three decimals. For example, 100 received, 30 issued and 12.3456 drawn gives
    // 57.654.
    return std::round((fnum("IQY") - issuedOf(lot, givenBack).qty - drawn) * 1000) / 1000;
}

std::string lotBalanceRefusal(double wanted, double available) {
    // The same 0.0005 margin as the issue checks, so 5.0003 wanted against 5 left passes.
    if (wanted <= available + 0.0005) return {};
    return "Lot balance is only " + quantityText(available);
}

std::string quantityText(double q) {
    char buf[48];
    // Negatives show as 0.
    std::snprintf(buf, sizeof buf, "%.3f", std::max(0.0, q));
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

double slabQuantity(std::string_view system, double lengthInches, double widthInches, double pieces) {
    const std::string s = xb::alltrim(system);
    double q = lengthInches * widthInches;
    // A blank system or one starting "0" to "3" turns square inches into square feet. For example,
    // 72 by 48 gives 3456 / 144 = 24.
    if (s.empty() || (s[0] >= '0' && s[0] <= '3')) q /= 144;
    // Times the pieces when there are any, e.g. 24 square feet by 3 pieces gives 72.
    if (pieces > 0) q *= pieces;
    return std::round(q * 1000) / 1000;
}

double chargeableSize(double inches, std::string_view rule) {
    double best = 0;
    bool found = false;
    size_t at = 0;
    const std::string r(rule);
    // Running while at equals the size covers the last part after the final comma. An empty rule
    // runs once with an empty part and so keeps the side as measured.
    while (at <= r.size()) {
        size_t comma = r.find(',', at);
        if (comma == std::string::npos) comma = r.size();
        const std::string part = xb::alltrim(r.substr(at, comma - at));
        char* end = nullptr;
        const double size = part.empty() ? 0 : std::strtod(part.c_str(), &end);
        // A part counts only if it parses fully as a positive number not below the side, with a
        // tiny margin so equal sizes qualify. The smallest such part wins: with rule "24,36,48", a
        // side of 30 gives 36, and a side of 50 gives 50.
        if (!part.empty() && end && *end == '\0' && size > 0 && size >= inches - 0.0000005 && (!found || size < best)) {
            best = size;
            found = true;
        }
        at = comma + 1;
    }
    return found ? best : inches;
}

std::string sizeRuleText(std::string_view code) {
    if (xb::alltrim(code).empty()) return {};
    areas::Keep keep;
    areas::OpenIfNeeded f("SYSFIRM", "sysfirm");
    if (!keep.select("SYSFIRM")) return {};
    xb::dbSetOrder(1);
    // The key is a fixed code-book prefix followed by the first character of the trimmed code.
    // Only that one character is used.
    const std::string key = std::string(1, char(0x97)) + xb::left(xb::alltrim(code), 1);
    if (!xb::dbSeek(Value::str(key), 0) || xb::deleted()) return {};
    // VV is padded to forty characters before VV1 is added, so a rule that runs on into the second
    // field joins as one text.
    return xb::alltrim(xb::padr(ftext("VV"), 40) + ftext("VV1"));
}

std::string tareRefusal(double gross, double tare) {
    // The net must be above a tiny margin, so gross 10 with tare 10 is refused.
    return gross - tare > 0.0000005 ? std::string() : "Invalid tare wt ";
}

std::string lotPickRefusal(const LotPick& p) {
    // The checks run in this order and the first one that fails is returned. The godown is
    // compared only when godowns are kept, and the stock head is always compared.
    if (p.oneLotOnly && p.lotsOnLine >= 1) return "Only one lot is permissible ";
    if (p.godownsKept && xb::alltrim(p.lotGodown) != xb::alltrim(p.lineGodown))
        return "Lot exists in other godown " + xb::alltrim(p.lotGodown);
    if (xb::alltrim(p.lotStockHead) != xb::alltrim(p.lineStockHead))
        return "Lot exists in other stock head:" + xb::alltrim(p.lotStockHead) + " Bl:" + xb::alltrim(p.lineStockHead);
    return {};
}

std::string issueQtyRefusal(double wanted, double balance, double before) {
    // before is added back so an edited row can keep what it drew. For example, balance 5 with 10
    // drawn before lets 15 through.
    return wanted > balance + before + 0.0005 ? "Issue qty exceeds" : std::string();
}

std::vector<std::string> makerFigureLines(std::string_view keyEnt, bool fromSale) {
    std::map<std::string, Value> f;
    {
        // A tree made before the details table has none to show.
        if (xb::areaOf(kMakerTable) == 0 && !xb::fileExists(folders::xdi() + "\\" + kMakerTable + ".dbf")) return {};
        areas::Keep keep;
        const areas::OpenIfNeeded details(kMakerTable, "pbmfr");
        if (!keep.select(kMakerTable)) return {};
        // Sought by bill key and line on the details table. A missing or deleted row gives no
        // lines.
        SETORDER("BBN+ENT");
        if (!xb::dbSeek(Value::str(std::string(keyEnt)), 0) || xb::deleted()) return {};
        // The values are copied out inside this block, so the details table need not stay selected
        // while PBILLS and MASTER are searched below.
        for (const char* name : kMakerFields) f[name] = xb::fieldGet(name);
    }
    // A field missing from the map reads as a non-string and shows as blank.
    const auto text = [&f](const char* name) { return xb::alltrim(f[name].isStr() ? f[name].s() : std::string()); };
    // A non-number shows as 0 at the given decimals.
    const auto num = [&f](const char* name, int dec) {
        char b[48];
        std::snprintf(b, sizeof b, "%.*f", dec, f[name].isNum() ? f[name].n() : 0.0);
        return std::string(b);
    };
    if (fromSale) {
        // The producer is the supplier himself: his figures are the supplier's.
        std::string party, partyName;
        {
            areas::Keep keep;
            if (keep.select("PBILLS")) {
                SETORDER("BBN+ENT");
                if (xb::dbSeek(Value::str(std::string(keyEnt)), 0)) party = ftextTrim("BSC");
            }
            if (!party.empty() && keep.select("MASTER")) {
                SETORDER("MCE");
                if (xb::dbSeek(Value::str(xb::padr(party, 5)), 0)) partyName = ftextTrim("MNE");
            }
        }
        const std::string maker = xb::upper(text("MFRNAME"));
        // Compared in upper case against both the party code and its name. A zero quantity also
        // shows nothing.
        if (f["MFRQTY"].n() == 0 || maker.empty() || maker == xb::upper(party) || maker == xb::upper(partyName))
            return {};
    }
    std::string date = text("MFRDATE");
    // An eight-character yyyymmdd date is shown as dd/mm/yyyy. Any other length is shown as
    // stored.
    if (date.size() == 8) date = date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4);
    return {
        "Manufacturer: " + text("MFRNAME") + "  Inv: " + text("MFRINV") + " " + date + " " + text("MFRTIME"),
        "Id. mark: " + text("IDMARK") + "  Excise sub-head: " + text("EXSUBHD"),
        "Mfr qty: " + num("MFRQTY", 3) + "  Assessable value: " + num("MFRASSV", 2) +
            "  Excise duty: " + num("MFRDUTY", 2),
        "ED cess: " + num("MFRCESS", 2) + "  H.ED cess: " + num("MFRHCESS", 2) + "  Addl.duty: " + num("MFRADDL", 2)};
}

namespace {

Value addpackProc(xb::Args& a) {
    // lockHeld is left at its default, so a call through the procedure always takes the packing
    // lock itself.
    ADDPACK(a.text(0), a.num(1), a.text(2), a.text(3), a.text(4), a.text(5), a.text(6), a.num(7), a.text(8), a.num(9));
    return Value();
}

Value revpackProc(xb::Args& a) {
    REVPACK(a.text(0));
    return Value();
}

Value chkpackProc(xb::Args& a) {
    // The second argument is copied in and written back, so the caller's variable receives "Y" or
    // "N".
    Value sold = a[1];
    CHKPACK(a.text(0), sold);
    a[1] = sold;
    return Value();
}

// LOTCHECK(line, owners): owners, an array of owner keys whose issue rows count as given back.
Value lotcheckProc(xb::Args& a) {
    // Anything other than an array, and any non-string entry in it, gives back no owner.
    std::vector<std::string> givenBack;
    if (a.has(1) && a[1].isArray())
        for (const Value& v : a[1].a().items)
            if (v.isStr()) givenBack.push_back(v.s());
    return Value::str(lotIssueRefusal(a.num(0), givenBack));
}

// They write the lot rows: stored text may not call them.
const xb::ProcDef kLotProcDefs[] = {
    {"ADDPACK", addpackProc, xb::PROC_NOT_FROM_TEXT},
    {"REVPACK", revpackProc, xb::PROC_NOT_FROM_TEXT},
    {"CHKPACK", chkpackProc, xb::PROC_NOT_FROM_TEXT},
    {"LOTCHECK", lotcheckProc, xb::PROC_NONE},
};

}  // namespace

// Table of the procedures above, for registration by the caller.
const xb::ProcTable kLotProcs = kLotProcDefs;

}  // namespace kx
