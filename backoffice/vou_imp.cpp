// The voucher import: each statement row a voucher posted through TTRANS.
#include "backoffice/vou_imp.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "accounts/ventry.h"
#include "accounts/vouchers.h"
#include "billing/billset.h"
#include "billing/spotpay.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/owntables.h"
#include "masters/party.h"
#include "masters/walkin.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/lines.h"
#include "sales/purchase.h"
#include "sales/simplebill.h"
#include "select/ledger.h"

namespace kx {

using xb::Value;

namespace {

// The cells of the voucher import (0 first: cell "001" is 0).
enum Cell : size_t {
    kVoucherDate = 0,
    kValueDate = 1,
    kCheque = 2,
    kText = 3,
    kAmount = 4,
    kFirstAmount = 6,
    kSecondAmount = 7,
    kCounter = 8,
    kCounterCsv = 9,
    kNewName = 10,
    kNewGstin = 11,
    kNewState = 12,
    kBillType = 13,
    kItem = 14,
    kOneQty = 15,
    kNewCity = 16,
};

double r2VouImp(double v) { return std::round(v * 100) / 100; }

std::string dayOf(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : std::string(); }

// Whether the account is in master.
bool accountExists(const std::string& code) {
    areas::Keep keep;
    if (!keep.select("master")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0) && !xb::deleted();
}

// The state letter (DIST) of the code-book row "x" whose GST state code is the first two
// characters of gstCode; "" when no row has it.
std::string stateOfGstCode(const std::string& gstCode) {
    if (gstCode.size() < 2) return {};
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return {};
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string vn = xb::alltrim(ftext("VN"));
        if (!xb::deleted() && vn.size() == 2 && vn[0] == 'x' && xb::left(ftextRtrim("CHB"), 2) == gstCode.substr(0, 2))
            return vn.substr(1);
    }
    return {};
}

// A new counter account of the row: group "L" for a negative amount, "M" otherwise, its code the
// next free one of the group under the lock of master (saveParty); the district of the GSTIN's
// state, else of the state code cell, else "0"; the GSTIN kept only when VALIDGST accepts it, and
// the dealer class by it. "" and code set, or the refusal.
std::string newCounterAccount(const std::string& name, const std::string& gstin, const std::string& state,
                              const std::string& city, double amount, std::string& code) {
    {
        // The new row must reach every index of master.
        areas::Keep keep;
        if (!keep.select("MASTER") || xb::ordCount() < 6 || xb::areaOf("CUSTOMER") == 0)
            return "The account tables are not open for a new account";
    }
    PartyEntry p;
    p.group = amount < 0 ? "L" : "M";
    p.name = xb::upper(name);
    const std::string g = xb::upper(gstin);
    p.state = g.size() == 15 ? stateOfGstCode(g) : std::string();
    if (p.state.empty()) p.state = stateOfGstCode(state);
    if (p.state.empty()) p.state = "0";
    if (g.size() == 15 && VALIDGST(g, g.substr(0, 2), true)) p.gstin = g;
    // The dealer class follows the GSTIN kept: registered in the firm's state, in another state, or
    // not registered (a bare "1" would tax every new account as registered out of state).
    p.pvat = walkInDealerClass(!p.gstin.empty(), p.gstin, xb::alltrim(rs::CN3.text()));
    p.brief = city;
    std::string why;
    if (saveParty(p, &why) != SaveResult::Saved) return "New account " + p.name + " not saved: " + why;
    code = p.code;
    return {};
}

struct Line {
    std::string account, date, text, cheque, series;
    double amount = 0;
    bool cashAlone = false;
    std::string mark;  // TVR1: the import log row the voucher belongs to
};

void bufferLine(const Line& l, const char* ent) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbAppend();
    const std::pair<const char*, Value> values[] = {
        {"TVR", Value::str("")},         {"ENT", Value::str(ent)},
        {"TCE", Value::str(l.account)},  {"TAT", Value::num(r2VouImp(l.amount), 2)},
        {"TTE", Value::str("0")},        {"TTE1", Value::str(l.cashAlone ? "1" : "0")},
        {"TDE", Value::str(l.date)},     {"DES", Value::str(l.text)},
        {"BNKCH", Value::str(l.cheque)}, {"VTYPE", Value::str(l.series)},
        {"TVR1", Value::str(l.mark)},
    };
    for (const auto& [f, v] : values) xb::fieldPut(f, v);
    xb::dbCommit();
}

// The one-line bill of a row of bill type "S" or "P": the item and goods head decoded from their
// CSV codes (the goods head, when the row gives none, the item's head for the party), the line by
// importBillLine. The refusal ("" when the bill is in hand, its figures worked out and checked).
std::string holdRowBill(bool purchase, const std::string& itemCell, const std::string& goodsCell,
                        const std::string& oneQty, const std::string& party, const std::string& date, double amount) {
    if (party == "ACASH") return "A bill row needs a party account";
    SimpleBillLine line;
    line.item = xb::upper(xb::alltrim(SYSTEM_ID(itemCell)));
    const ItemFacts it = itemFacts(line.item);
    if (!it.found) return "Not a valid item code:" + line.item;
    line.goods = xb::upper(xb::alltrim(SYSTEM_ID(goodsCell)));
    if (line.goods.empty())
        line.goods = purchase ? purchaseGoodsHeadFor(line.item, party) : goodsHeadFor(line.item, party);
    if (line.goods.empty()) return "No goods head for item " + line.item;
    const ImportBillLine figures = importBillLine(std::fabs(amount), GETTAXRATE(line.goods),
                                                  itemRateFor(line.item, party, date), xb::upper(oneQty) == "Y");
    line.qty = figures.qty;
    line.rate = figures.rate;
    line.discount = figures.discount;
    SimpleBill b;
    b.purchase = purchase;
    b.party = party;
    b.date = date;
    b.series = lastBillSeries(purchase);
    b.lines = {line};
    return holdSimpleBill(b);
}

// The bill table set of the side of the row in hand: the purchase set keeps only the orders a
// purchase saves through on the sales headers, so a sale is saved with the sale set open, which
// keeps every order of its tables (the date and series-number orders among them) up to date.
class RowBillSet {
public:
    bool open(bool purchase) {
        if (!set_ || purchase_ != purchase) {
            set_.reset();
            set_.emplace(purchase);
            purchase_ = purchase;
        }
        return set_->ok();
    }

private:
    std::optional<BillSetOpen> set_;
    bool purchase_ = false;
};

// What one row is posted with and what it gave: the mark its voucher lines carry (TVR1), the bill
// saved for it before (a re-run after a kill between the bill and its voucher saves none again),
// and the keys of its bill and voucher.
struct RowPost {
    std::string mark, savedBill;
    std::string billKey, voucherKey;
};

// The largest amount both lines of a voucher hold, the one with its minus sign (TAT, 13 places with
// 2 decimals).
constexpr double kMaxAmount = 999999999.99;

// One row: its voucher posted (and its bill saved), or the reason it is refused.
std::string postRow(const std::vector<CellExpr>& cells, const std::vector<std::string>& cellErrors,
                    const ImportRows& rows, size_t i, const std::string& account, const std::string& series,
                    const std::string& first, const std::string& last, RowBillSet& billSet, RowPost& post) {
    std::string& billKey = post.billKey;
    if (rows.lacking.count(i)) return "A character of the row is not in the tables' code page";
    auto text = [&](size_t c, std::string& out) {
        Value v;
        std::string error;
        if (!cellErrors[c].empty()) return "Invalid expression in cell " + xb::strZero(double(c + 1), 3);
        if (!cells[c].value(rows, i, false, v, error)) return "Cell " + xb::strZero(double(c + 1), 3) + ": " + error;
        out = xb::alltrim(v.s());
        return std::string();
    };
    auto number = [&](size_t c, double& out) {
        Value v;
        std::string error;
        if (!cellErrors[c].empty()) return "Invalid expression in cell " + xb::strZero(double(c + 1), 3);
        if (!cells[c].value(rows, i, true, v, error)) return "Cell " + xb::strZero(double(c + 1), 3) + ": " + error;
        out = v.n();
        return std::string();
    };
    std::string why, billType, item;
    if (!(why = text(kBillType, billType)).empty() || !(why = text(kItem, item)).empty()) return why;
    double amount = 0, firstAmount = 0, secondAmount = 0;
    if (!(why = number(kAmount, amount)).empty() || !(why = number(kFirstAmount, firstAmount)).empty() ||
        !(why = number(kSecondAmount, secondAmount)).empty())
        return why;
    billType = xb::upper(billType);
    bool bill = false;
    std::string goodsCell, oneQty = "Y";
    if (!billType.empty() && !item.empty()) {
        if (billType == "T" && r2VouImp(secondAmount) != 0) return "Skipped: bill type T with a second amount";
        bill = billType == "S" || billType == "P";
        if (bill) {
            if (!(why = text(kAmount, goodsCell)).empty() || !(why = text(kOneQty, oneQty)).empty()) return why;
            if (r2VouImp(std::atof(goodsCell.c_str())) != 0 || xb::alltrim(goodsCell) == "0") goodsCell.clear();
            if (oneQty.empty() && cells[kOneQty].empty()) oneQty = "Y";
        }
    }
    for (const double a : {amount, firstAmount, secondAmount})
        if (!(r2VouImp(std::fabs(a)) <= kMaxAmount))
            return "Amount too large for a voucher line (more than 9 digits before the point)";
    if (r2VouImp(amount) == 0) amount = firstAmount;
    if (r2VouImp(amount) == 0) amount = -secondAmount;
    if (r2VouImp(amount) == 0) return "No amount";
    std::string date, cheque, narration, counter, counterCsv;
    if (!(why = text(kValueDate, date)).empty()) return why;
    if (date.empty() && !(why = text(kVoucherDate, date)).empty()) return why;
    if (xb::dateFromDtos(date) == 0) return "Not a date: " + date;
    if (date < first || date > last) return "Date outside the year: " + date;
    if (!(why = text(kCheque, cheque)).empty() || !(why = text(kText, narration)).empty()) return why;
    if (cheque.size() > 10) return "Cheque number longer than 10: " + cheque;
    if (!(why = text(kCounter, counter)).empty() || !(why = text(kCounterCsv, counterCsv)).empty()) return why;
    if (!counterCsv.empty()) counter = xb::alltrim(SYSTEM_ID(counterCsv));
    counter = xb::upper(counter);
    std::string newName;
    if (!(why = text(kNewName, newName)).empty()) return why;
    if (!newName.empty() && counter != "ACASH" && (counter.empty() || !accountExists(counter))) {
        std::string gstin, state, city;
        if (!(why = text(kNewGstin, gstin)).empty() || !(why = text(kNewState, state)).empty() ||
            !(why = text(kNewCity, city)).empty())
            return why;
        if (!(why = newCounterAccount(newName, gstin, state, city, amount, counter)).empty()) return why;
    }
    if (counter.empty()) counter = "V0000";
    const bool cash = counter == "ACASH";
    if (!cash && (counter.size() > 5 || !accountExists(counter))) return "No such account: " + counter;

    // The bill first: refused, nothing of the row is written.
    if (bill && !post.savedBill.empty()) {
        billKey = post.savedBill;
    } else if (bill) {
        const bool purchase = billType == "P";
        if (!billSet.open(purchase)) return "The bill tables cannot be opened";
        if (!(why = holdRowBill(purchase, item, goodsCell, oneQty, counter, date, amount)).empty())
            return "Bill not saved: " + why;
        billKey = saveHeldBill(purchase, why);
        if (billKey.empty()) return "Bill not saved: " + why;
    }
    const std::string saved = billKey.empty() ? std::string() : "Bill " + billKey + " saved; ";
    if (!emptyBuffer("trans2") || !emptyBuffer("tbpaid")) return saved + "The voucher buffer cannot be had";
    Line l{account, date, narration, cheque, series, amount, cash, post.mark};
    bufferLine(l, "001");
    if (!cash) {
        l.account = counter;
        l.amount = -amount;
        bufferLine(l, "002");
    }
    why = voucherFigureRefusal();
    if (!why.empty()) return saved + why;
    // The row's mark goes with the voucher's key from its reservation on.
    const std::string callerRef = rs::MTVR1.text();
    rs::MTVR1.set(Value::str(post.mark));
    const std::string key = postNewVoucher(date, series);
    rs::MTVR1.set(Value::str(callerRef));
    emptyBuffer("trans2");
    if (xb::alltrim(key).empty()) return saved + "Not posted";
    post.voucherKey = xb::alltrim(key);
    return {};
}

}  // namespace

ImportBillLine importBillLine(double gross, double taxRate, double itemRate, bool oneQty) {
    ImportBillLine l;
    const double net = r2VouImp(gross * 100 / (100 + taxRate));
    if (oneQty) {
        l.qty = 1;
        l.rate = net;
        return l;
    }
    if (r2VouImp(itemRate) <= 0) itemRate = 2000;
    // In paise, so that a net of whole rates is seen as one.
    const long long netP = std::llround(net * 100), rateP = std::llround(itemRate * 100);
    const long long raise = rateP - netP % rateP;
    l.rate = r2VouImp(itemRate);
    l.qty = double((netP + raise) / rateP);
    l.discount = double(raise) / 100;
    return l;
}

std::string importSummary(const VoucherImport& r) {
    std::string text = "Imported " + std::to_string(r.imported) + " of " + std::to_string(r.rows) + " rows";
    if (r.before > 0) text += "; " + std::to_string(r.before) + " rows of this file were imported before";
    return text;
}

struct LoggedImport::State {
    explicit State(const ImportRows& r) : rows(r) {}
    const ImportRows& rows;
    std::vector<CellExpr> cells = std::vector<CellExpr>(kImportCells);
    std::vector<std::string> cellErrors = std::vector<std::string>(kImportCells);
    std::string first = dayOf(rs::DATE1.value()), last = dayOf(rs::DATE2.value());
    OwnTables own;
    std::optional<ledger::BooksOpen> books;
    RowBillSet billSet;  // opened at the first bill row
    std::optional<ImportLog> log;
    std::string refusal;
};

LoggedImport::LoggedImport(const ImportMapping& m, const ImportRows& rows) : s_(std::make_unique<State>(rows)) {
    for (size_t c = 0; c < size_t(kImportCells); ++c)
        if (m.cells[c].find(',') != std::string::npos || !s_->cells[c].compile(m.cells[c], s_->cellErrors[c]))
            s_->cellErrors[c] = s_->cellErrors[c].empty() ? "comma" : s_->cellErrors[c];
    openAccountTables(s_->own);
    s_->own.need(0, "sysfirm", {"sysfirm"});  // the code book's states, for new accounts
    s_->books.emplace(true);
    s_->log.emplace();
    if (rows.fileId.empty())
        s_->refusal = "The rows loaded name no file: nothing imported";
    else if (!s_->log->ok())
        s_->refusal = "The import log " + folders::xdi() +
                      "\\implog cannot be opened (dorvu restructure makes it): nothing imported";
    else
        s_->log->claim(rows.fileId, s_->refusal);
}

LoggedImport::~LoggedImport() = default;

const std::string& LoggedImport::refusal() const { return s_->refusal; }

std::string LoggedImport::post(size_t i, const std::string& account, const std::string& series, VoucherImport& out) {
    if (!s_->refusal.empty()) return s_->refusal;
    const ImportRows& rows = s_->rows;
    ImportLog& log = *s_->log;
    const std::string& id = rows.fileId;
    const size_t line = rows.mainLines[i];
    // A row of the file that went in before (by any run, finished or interrupted) is not posted
    // again; a bill an interrupted run saved for it is kept, its voucher yet to be posted.
    std::string savedBill;
    const std::map<size_t, ImportLog::Entry> logged = log.rowsOf(id, line);
    if (const auto it = logged.find(line); it != logged.end()) {
        if (it->second.state == "D") {
            ++out.before;
            return "Line " + std::to_string(line) + " of this file was imported before";
        }
        savedBill = it->second.bill;
    }
    // One disk sync for the row: its log row taken, its bill and voucher, its log row done. Each
    // commit still reaches the system at once, so a kill loses nothing of it; the log tells a
    // row's voucher by its mark as before.
    xb::DeferredSync sync;
    std::string mark, why;
    const uint32_t rec = log.begin(id, line, rows.mainFile, savedBill, mark, why);
    if (rec == 0) {
        out.refused.emplace_back(line, why);
        return why;
    }
    RowPost p;
    p.mark = mark;
    p.savedBill = savedBill;
    why =
        postRow(s_->cells, s_->cellErrors, rows, i, xb::padr(account, 5), series, s_->first, s_->last, s_->billSet, p);
    if (!p.billKey.empty() && p.billKey != savedBill) out.bills.push_back(p.billKey);
    if (why.empty()) {
        log.done(rec, p.voucherKey, p.billKey);
        ++out.imported;
    } else {
        // Refused: the row may come again; a bill saved for it is kept with it.
        log.refused(rec, p.billKey);
        out.refused.emplace_back(line, why);
    }
    return why;
}

VoucherImport importVouchers(const ImportFormat& f, const ImportMapping& m, const std::string& hostFile,
                             const std::string& account, const std::string& series,
                             const std::function<void(size_t row)>& afterRow) {
    VoucherImport out;
    out.refusal = formatRefusal(f);
    if (!out.refusal.empty()) return out;
    if (!f.posting) {
        out.refusal = "Only a multiple (posting) format imports vouchers";
        return out;
    }
    ImportRows rows;
    out.refusal = loadImport(f, m, hostFile, rows);
    if (!out.refusal.empty()) return out;
    out.rows = rows.tables[0].size();
    LoggedImport run(m, rows);
    out.refusal = run.refusal();
    if (!out.refusal.empty()) return out;
    for (size_t i = 0; i < out.rows; ++i) {
        run.post(i, account, series, out);
        if (afterRow) afterRow(i);
    }
    return out;
}

// --- the import log ------------------------------------------------------------------------------

ImportLog::ImportLog() {
    area_ = xb::areaOf("implog");
    if (area_ == 0) {
        const int caller = xb::currentArea();
        const std::string file = folders::xdi() + "\\implog";
        if (openTable(0, file, "implog", {file})) {
            area_ = xb::currentArea();
            opened_ = true;
        }
        xb::dbSelectArea(caller);
    }
}

ImportLog::~ImportLog() {
    if (area_ == 0) return;
    const int caller = xb::currentArea();
    xb::dbSelectArea(area_);
    if (header_) xb::dbRUnlock(header_);
    if (opened_) xb::dbCloseArea();
    xb::dbSelectArea(caller == area_ && opened_ ? 0 : caller);
}

namespace {

// The key of the log's index: the file's identity and the line as STR(ROWNO, 7).
std::string logKey(const std::string& id, size_t line) { return xb::padr(id, 16) + xb::strNum(double(line), 7, 0); }

}  // namespace

std::map<size_t, ImportLog::Entry> ImportLog::rowsOf(const std::string& id, size_t line) {
    std::map<size_t, Entry> out;
    std::map<std::string, uint32_t> pending;  // mark -> record of rows left half-way
    std::set<std::string> cancelling;         // marks whose half-posted voucher was being removed
    {
        areas::Keep keep;
        xb::dbSelectArea(area_);
        xb::dbSetOrder(1);
        const std::string key = line == 0 ? xb::padr(id, 16) : logKey(id, line);
        auto inKey = [&] { return logKey(ftext("FILEID"), size_t(fnum("ROWNO"))).compare(0, key.size(), key) == 0; };
        for (xb::dbSeek(Value::str(key), 1); !xb::eof() && inKey(); xb::dbSkip()) {
            if (xb::deleted()) continue;
            const size_t row = size_t(fnum("ROWNO"));
            if (row == 0) continue;  // the file's own row (claim)
            Entry e;
            e.state = ftextTrim("STATE");
            e.bill = ftextTrim("BBN");
            if (e.state == "P" || e.state == "C") pending.emplace(ftextTrim("MARK"), xb::recNo());
            if (e.state == "C") cancelling.insert(ftextTrim("MARK"));
            out[row] = e;
        }
    }
    if (pending.empty()) return out;
    // A row left being posted (its import ended by a kill): posted when a voucher line carries its
    // mark, else it comes again.
    std::map<std::string, std::string> found;
    std::map<std::string, std::string> half;  // vouchers whose posting ended before its last step -> mark
    std::vector<uint32_t> bare;               // keys reserved for a row's voucher, no line written
    {
        areas::Keep keep;
        if (keep.select("trans")) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                if (xb::deleted()) continue;
                const std::string mark = ftextTrim("TVR1");
                if (mark.empty() || mark[0] != 'I' || !pending.count(mark)) continue;
                // The key reserved for the row's voucher, stopped before its first line: the
                // reservation alone is given up (nothing was posted on it); the row comes again.
                if (ftextTrim("ENT").empty() && ftextTrim("TCE").empty()) {
                    bare.push_back(xb::recNo());
                    continue;
                }
                found.emplace(mark, ftextTrim("TVR"));
                // The posting settles its lines (TTE1) last: a line still blank there was left
                // half-posted; so is every line left of a voucher whose removal was stopped (its
                // settled lines may be all that is left of it).
                if (ftextTrim("TTE1").empty() || cancelling.count(mark)) half.emplace(ftextTrim("TVR"), mark);
            }
        }
    }
    if (!bare.empty()) {
        areas::Keep keep;
        xb::dbSelectArea(std::string_view("trans"));
        for (uint32_t rec : bare) {
            xb::dbGoTo(rec);
            RECLOCK();
            xb::fieldPut("TVR", Value::str("00000000"));
            xb::dbDelete();
            xb::dbCommit();
            UN_LOCK();
        }
    }
    // A half-posted voucher is reversed and removed; its row comes again. Its log row says so first,
    // so that a removal stopped in its turn is finished by the next run.
    for (const auto& [key, mark] : half) {
        {
            areas::Keep keep;
            xb::dbSelectArea(area_);
            const uint32_t rec = pending.at(mark);
            lockRow(rec);
            xb::fieldPut("STATE", Value::str("C"));
            xb::dbCommit();
            xb::dbRUnlock(rec);
        }
        cancelVoucher(key);
        for (auto it = found.begin(); it != found.end();) it = it->second == key ? found.erase(it) : std::next(it);
    }
    for (const auto& [mark, rec] : pending) {
        const auto f = found.find(mark);
        areas::Keep keep;
        xb::dbSelectArea(area_);
        xb::dbGoTo(rec);
        const size_t row = size_t(fnum("ROWNO"));
        lockRow(rec);
        if (f != found.end()) {
            xb::fieldPut("STATE", Value::str("D"));
            xb::fieldPut("TVR", Value::str(f->second));
            out[row].state = "D";
        } else {
            xb::fieldPut("STATE", Value::str("R"));
            out[row].state = "R";
        }
        xb::dbCommit();
        xb::dbRUnlock(rec);
    }
    return out;
}

void ImportLog::lockRow(uint32_t rec) {
    xb::dbGoTo(rec);
    while (!xb::dbRLock(rec)) std::this_thread::yield();
}

bool ImportLog::claim(const std::string& id, std::string& why) {
    why.clear();
    areas::Keep keep;
    xb::dbSelectArea(area_);
    xb::dbSetOrder(1);
    {
        xb::DeferredSync sync;  // the file's row and its index synced at once
        TableLock lock;
        if (xb::dbSeek(Value::str(logKey(id, 0)), 0)) {
            header_ = xb::recNo();
        } else {
            ADDREC();
            header_ = xb::recNo();
            xb::fieldPut("FILEID", Value::str(id));
            xb::fieldPut("ROWNO", Value::num(0));
            xb::fieldPut("STATE", Value::str("F"));
            xb::dbCommit();
        }
    }
    // Held for the whole import: a live import of the file keeps every other one out, so that a
    // row it has taken is never taken for one left by a kill.
    // A table lock held by another node for a moment (its own claim or append) also refuses the
    // lock: that one is waited for; the claim of another import of the file is not.
    while (!xb::dbRLock(header_)) {
        if (xb::recordLockedElsewhere(header_)) {
            header_ = 0;
            why = "The file is being imported at another node";
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

uint32_t ImportLog::begin(const std::string& id, size_t line, const std::string& hostFile, const std::string& savedBill,
                          std::string& mark, std::string& why) {
    why.clear();
    areas::Keep keep;
    xb::dbSelectArea(area_);
    // The file's claim is held: no other node takes its lines. The new row is locked as it is
    // added, the claim kept.
    while (!xb::dbAppend(false)) std::this_thread::yield();
    const uint32_t rec = xb::recNo();
    if (rec > 9999999) {
        xb::dbDelete();
        xb::dbCommit();
        xb::dbRUnlock(rec);
        why = "The import log is full";
        return 0;
    }
    mark = "I" + xb::strZero(double(rec), 7);
    xb::fieldPut("FILEID", Value::str(id));
    xb::fieldPut("ROWNO", Value::num(double(line)));
    xb::fieldPut("FNAME", Value::str(xb::left(std::filesystem::path(hostFile).filename().string(), 40)));
    xb::fieldPut("MARK", Value::str(mark));
    xb::fieldPut("STATE", Value::str("P"));
    xb::fieldPut("BBN", Value::str(savedBill));
    xb::dbCommit();
    xb::dbRUnlock(rec);
    return rec;
}

void ImportLog::finish(uint32_t rec, const char* state, const std::string& voucher, const std::string& bill) {
    areas::Keep keep;
    xb::dbSelectArea(area_);
    lockRow(rec);
    xb::fieldPut("STATE", Value::str(state));
    xb::fieldPut("TVR", Value::str(voucher));
    if (!bill.empty()) xb::fieldPut("BBN", Value::str(bill));
    xb::dbCommit();
    xb::dbRUnlock(rec);
}

void ImportLog::done(uint32_t rec, const std::string& voucher, const std::string& bill) {
    finish(rec, "D", voucher, bill);
}

void ImportLog::refused(uint32_t rec, const std::string& bill) { finish(rec, "R", "", bill); }

std::string writeRefusedRows(const VoucherImport& r) {
    if (r.refused.empty()) return {};
    std::string text = importSummary(r) + "\r\n\r\n";
    for (const auto& [line, why] : r.refused) text += "Line " + std::to_string(line) + ": " + why + "\r\n";
    std::string folder = folders::ydi();
    if (folder.empty()) folder = folders::xdi();
    const std::string file = folder + "\\vou_imp.txt";
    return xb::memoWrit(file, text, false) ? file : std::string();
}

}  // namespace kx
