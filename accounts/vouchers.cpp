// Voucher posting: the lines of the voucher buffer trans2 become rows of trans.
#include "accounts/vouchers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/procs.h"
#include "billing/posting.h"
#include "core/auditlog.h"
#include "core/billstatus.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/split.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::put;
using books::selectOrder;
using xb::Value;

// "yyyymmdd" of a date value, else the text itself.
std::string dateTextVouchers(const Value& v) {
    if (v.isDate()) return xb::dateToDtos(v.j());
    return v.isStr() ? v.s() : std::string();
}

// The voucher date as stored: XDT, else MTDE.
std::string voucherDate() {
    std::string d = xb::alltrim(rs::XDT.text());
    if (d.size() == 8) return d;
    return xb::padr(dateTextVouchers(rs::MTDE.value()), 8);
}

bool startsWithAny(const std::string& s, std::string_view letters) {
    return !s.empty() && letters.find(s[0]) != std::string_view::npos;
}

// A table the posting needs is not open: the error handler is told and nothing is written.
void noTableVouchers(std::string_view alias) {
    xb::raiseValue(xb::EG_NOALIAS, "Alias does not exist", "TTRANS", {Value::str(std::string(alias))});
}

// Whether the account is one of the firm's bank accounts (ABANK: a list, or codes parted by ",").
bool isBank(const std::string& account) {
    const std::string code = xb::alltrim(account);
    const Value& list = rs::ABANK.value();
    if (list.isArray()) {
        for (const Value& it : list.a().items)
            if (it.isStr() && xb::alltrim(it.s()) == code) return true;
        return false;
    }
    if (!list.isStr() || code.empty()) return false;
    for (const std::string& part : split(list.s(), ','))
        if (xb::alltrim(part) == code) return true;
    return false;
}

// The change stamp of the current record when the firm keeps one: date, time, user and node.
void stamp() {
    if (xb::alltrim(rs::F_UPDT.text()) != "1") return;
    xb::fieldPut("UPDT", Value::str(xb::dateToDtos(xb::today())));
    xb::fieldPut("UPTM", Value::str(xb::timeText()));
    xb::fieldPut("USER", Value::str(rs::MUCODE.text()));
    xb::fieldPut("UNODE", Value::str(rs::M_UNODE.text()));
}

// The audit lines of records of a table, gathered in LOGLINES.
void auditVouchers(std::string_view alias, const std::vector<uint32_t>& records, std::string_view action) {
    if (xb::alltrim(rs::DATELOG.text()).empty() || records.empty()) return;
    if (!rs::LOGLINES.value().isArray()) put(rs::LOGLINES, Value::array({}));
    GETLOGS(alias, records, rs::LOGLINES.ref(), action);
}

// One row of the voucher buffer: its record number and every field by name.
struct BufferRow {
    uint32_t rec = 0;
    std::vector<std::pair<std::string, Value>> fields;

    const Value& get(std::string_view name) const {
        static const Value none;
        for (const auto& [n, v] : fields)
            if (n == name) return v;
        return none;
    }
    std::string text(std::string_view name) const {
        const Value& v = get(name);
        return v.isStr() ? v.s() : std::string();
    }
    double num(std::string_view name) const {
        const Value& v = get(name);
        return v.isNum() ? v.n() : 0;
    }
    void set(std::string_view name, Value v) {
        for (auto& [n, x] : fields)
            if (n == name) x = std::move(v);
    }
};

// The current record of the selected table as a buffer row.
BufferRow readRow() {
    BufferRow row;
    row.rec = xb::recNo();
    const int n = xb::fieldCount();
    for (int i = 1; i <= n; ++i) row.fields.emplace_back(xb::fieldName(i), xb::fieldGet(i));
    return row;
}

// The rows of the selected table from its first record to its end, in record order.
std::vector<BufferRow> readAll() {
    std::vector<BufferRow> rows;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) rows.push_back(readRow());
    return rows;
}

// The first account of the buffer rows that master does not hold; "" when all are known.
std::optional<std::string> unknownAccount(areas::Keep& keep, const std::vector<BufferRow>& rows) {
    selectOrder(keep, "MASTER", "MCE");
    for (const BufferRow& r : rows) {
        const std::string code = xb::padr(r.text("TCE"), 5);
        if (xb::alltrim(code).empty() || !xb::dbSeek(Value::str(code), 0)) return code;
    }
    return std::nullopt;
}

// The first figure of the buffer rows that its trans field or an account's running balance
// cannot hold; "" when all fit.
std::string figureRefusal(areas::Keep& keep, const std::vector<BufferRow>& rows) {
    std::map<std::string, double> moved;  // each account's lines
    double balance = 0;                   // what the voucher leaves to its balancing line
    for (const BufferRow& r : rows) {
        FieldValues figures;
        for (const auto& [name, v] : r.fields)
            if (v.isNum()) figures.emplace_back(name, v);
        if (std::string why = fitRefusal("TRANS", figures); !why.empty()) return why;
        moved[xb::padr(r.text("TCE"), 5)] += r.num("TAT");
        balance += r.num("TAT");
    }
    if (std::string why = fitRefusal("TRANS", {{"TAT", Value::num(areas::round(-balance, 2), 2)}}); !why.empty())
        return why;
    moved["ACASH"] -= balance;
    selectOrder(keep, "MASTER", "MCE");
    for (const auto& [code, amount] : moved) {
        if (!xb::dbSeek(Value::str(code), 0)) continue;
        const FieldValues after = {{"MCB", Value::num(areas::round(fnum("MCB") + amount, 2), 2)}};
        if (std::string why = fitRefusal(after); !why.empty()) return why;
    }
    return {};
}

// The serial of the last voucher key numbered here ("T" + 7 digits) in the selected trans
// (voucher-key order); 0 when there is none.
long lastSerial() {
    xb::dbSeek(Value::str("U"), 1);
    xb::dbSkip(-1);
    while (!xb::bof() && !xb::eof()) {
        const std::string k = ftext("TVR");
        if (k.empty() || k[0] < 'T') return 0;
        if (k[0] == 'T' && xb::isDigit(k.substr(1))) return std::atol(k.substr(1, 7).c_str());
        xb::dbSkip(-1);
    }
    return 0;
}

std::string voucherKey(long serial) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "T%07ld", serial);
    return buf;
}

// The voucher in hand.
struct Voucher {
    std::string key;     // TVR
    std::string series;  // VTYPE
    double number = 0;   // VNO
    std::string date;    // TDE
    std::string kind;    // TTE
    uint32_t reserved = 0;
    bool bank = false;
    std::string bankCode;
    double sum = 0;
    std::vector<uint32_t> rows;
};

// Takes the next voucher key and number under the table lock of trans and reserves them by a row
// holding TVR, VNO, VTYPE and the date (the number check of another node places a number in its
// period by the date, so a reserved number without it would be handed out twice). One look after
// the lock: no live key gives serial 1.
void takeKey(areas::Keep& keep, Voucher& v) {
    selectOrder(keep, "TRANS", "TVR");
    TableLock lock;
    long serial = lastSerial() + 1;
    while (xb::dbSeek(Value::str(voucherKey(serial)), 0)) ++serial;
    v.key = voucherKey(serial);

    double n = rs::MVNO.number();
    if (n <= 0) n = ADDNUM(v.series, v.date, "k");
    while (CHKNUM(v.series, v.date, "k", n)) n = std::max(ADDNUM(v.series, v.date, "k"), n + 1);
    v.number = n;
    put(rs::MVNO, Value::num(n));

    xb::dbSelectArea(std::string_view("TRANS"));
    ADDREC();
    xb::fieldPut("TVR", Value::str(v.key));
    xb::fieldPut("VNO", Value::num(v.number));
    xb::fieldPut("VTYPE", Value::str(v.series));
    xb::fieldPut("TDE", Value::str(v.date));
    // The caller's reference goes with the reservation, so that a caller whose posting was stopped
    // before its first line can find the row it left.
    if (!xb::alltrim(rs::MTVR1.text()).empty()) xb::fieldPut("TVR1", Value::str(rs::MTVR1.text()));
    v.reserved = xb::recNo();
    xb::dbCommit();
}

// Frees the bill header of a released pending-bill link: its key zeroed and the record deleted.
void freeHeader(areas::Keep& keep, std::string_view alias, const std::string& key) {
    if (!selectOrder(keep, alias, "BBN")) return;
    if (!xb::dbSeek(Value::str(key), 0)) return;
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    if (!xb::deleted() && ftext("BBN") == key) {
        xb::fieldPut("BBN", Value::str("0000000"));
        xb::dbDelete();
        xb::dbCommit();
    }
    UN_LOCK();
}

// Gives up every row of the voucher key in trans (and the headers its released links held), so
// that the new lines reuse them.
void freeVoucher(areas::Keep& keep, const std::string& key) {
    if (xb::alltrim(key).empty()) return;
    for (;;) {
        if (!selectOrder(keep, "TRANS", "TVR") || !xb::dbSeek(Value::str(key), 0)) return;
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
        std::string link;
        if (!xb::deleted() && ftext("TVR") == key) {
            auditVouchers("TRANS", {r}, "D");
            link = ftext("TVR2");
            xb::fieldPut("TVR", Value::str("00000000"));
            xb::dbDelete();
            xb::dbCommit();
        }
        UN_LOCK();
        if (link.size() == 8 && (link[0] == 'C' || link[0] == 'D'))
            freeHeader(keep, link[0] == 'C' ? "BTEMP" : "PBTEMP", link.substr(1));
    }
}

struct VoucherAccount {
    std::string name;
    std::string area;
    bool costCentres = false;
};

// The pending bill of a line (TVR2 "A" sale side, "B" purchase side): the header found by its key,
// else a new one; then its party, date and total from the line. The buffer row's link names the
// header afterwards.
void pendingBill(areas::Keep& keep, BufferRow& line, const Voucher& v, const VoucherAccount& acct) {
    const std::string link = xb::padr(line.text("TVR2"), 8);
    const bool sale = link[0] == 'A';
    const char* alias = sale ? "BTEMP" : "PBTEMP";
    if (!selectOrder(keep, alias, "BBN")) return;
    std::string key = link.substr(1);
    if (!xb::dbSeek(Value::str(key), 0)) {
        {
            TableLock lock;
            key = newHeaderKey();
            ADDREC();
            xb::fieldPut("BBN", Value::str(key));
            xb::fieldPut("BNK", Value::num(v.number));
            xb::fieldPut(sale ? "BTI" : "BNK2", Value::str("*"));
            xb::fieldPut("DON", Value::str("0"));
            xb::dbCommit();
        }
        const std::string newLink = std::string(1, link[0]) + key;
        line.set("TVR2", Value::str(newLink));
        xb::dbSelectArea(std::string_view("TRANS2"));
        xb::dbGoTo(line.rec);
        xb::fieldPut("TVR2", Value::str(newLink));
        xb::dbCommit();
        xb::dbSelectArea(std::string_view(alias));
        xb::dbSeek(Value::str(key), 0);
    }
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    xb::fieldPut("CA3", Value::str(acct.area));
    xb::fieldPut("BDE", Value::str(v.date));
    xb::fieldPut("BTOT", Value::num(std::fabs(line.num("TAT"))));
    xb::fieldPut("BSC", Value::str(line.text("TCE")));
    xb::fieldPut("BTE", Value::str("2"));
    xb::fieldPut("BCE", Value::str("0"));
    xb::dbCommit();
    UN_LOCK();
    refreshBillStatus(sale ? "A" : "B", key);
}

// The account row of a line: its running balance and last posting date.
VoucherAccount postBalance(areas::Keep& keep, const BufferRow& line, const Voucher& v) {
    VoucherAccount a;
    if (!selectOrder(keep, "MASTER", "MCE")) return a;
    if (!xb::dbSeek(Value::str(xb::padr(line.text("TCE"), 5)), 0)) return a;
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    xb::fieldPut("MCB", Value::num(fnum("MCB") + line.num("TAT")));
    const std::string last = ftext("LTDT");
    if (xb::alltrim(last).empty() || last < v.date) xb::fieldPut("LTDT", Value::str(v.date));
    a.name = ftext("MNE");
    a.area = ftext("CA3");
    a.costCentres = ftextTrim("COSTC") == "1";
    xb::dbCommit();
    UN_LOCK();
    return a;
}

// The row of trans for one line: the reserved record for the voucher's first line when the key
// was taken here, else a freed row or a new one, under the table lock.
uint32_t writeLine(areas::Keep& keep, const BufferRow& line, Voucher& v, bool first) {
    selectOrder(keep, "TRANS", "TVR");
    TableLock lock;
    if (first && v.reserved)
        xb::dbGoTo(v.reserved);
    else
        GHOST2();
    const uint32_t rec = xb::recNo();
    for (const auto& [name, value] : line.fields)
        if (xb::fieldPos(name) > 0) xb::fieldPut(name, value);
    xb::fieldPut("TVR", Value::str(v.key));
    xb::fieldPut("TDE", Value::str(v.date));
    xb::fieldPut("TTE", Value::str(v.kind));
    xb::fieldPut("VTYPE", Value::str(v.series));
    xb::fieldPut("VNO", Value::num(v.number));
    xb::fieldPut("TDE1", Value::str(line.text("DDT")));
    if (xb::alltrim(line.text("TVR1")).empty()) xb::fieldPut("TVR1", Value::str(rs::MTVR1.text()));
    if (!rs::DEFLAG.text().empty()) xb::fieldPut("EFLAG", Value::str(rs::DEFLAG.text()));
    xb::fieldPut("TTE1", Value::str(" "));
    xb::fieldPut("BANKCODE", Value::str(" "));
    xb::fieldPut("LN_OPN", Value::str(" "));
    stamp();
    xb::dbCommit();
    return rec;
}

// The tax-form row of a line whose EFORM asks for one.
void formRow(const BufferRow& line, const Voucher& v, const VoucherAccount& acct) {
    const bool wasOpen = xb::areaOf("FORMS") > 0;
    areas::OpenIfNeeded open("FORMS", "fbn", "fan");
    areas::Keep keep;
    if (!keep.select("FORMS")) return;
    if (!wasOpen) xb::dbSetIndex(folders::xdi() + "\\fen");
    SETORDER("FBN");
    const std::string fbn = "t" + v.key.substr(2, 6);
    const std::string fft = xb::padr(line.text("EFORM"), 1), fan = xb::padr(line.text("EACT"), 1);
    if (xb::dbSeek(Value::str(fbn + fft + fan), 0)) {
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
    } else {
        GHOST();
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
    }
    const double base = line.num("ETAT");
    xb::fieldPut("FPC", Value::str(line.text("TCE")));
    xb::fieldPut("FBN", Value::str(fbn));
    xb::fieldPut("FFT", Value::str(fft));
    xb::fieldPut("FAN", Value::str(fan));
    xb::fieldPut("FBA", Value::num(base));
    xb::fieldPut("FOA", Value::num(base));
    xb::fieldPut("FBA1", Value::num(base));
    xb::fieldPut("FBD", Value::str(v.date));
    xb::fieldPut("FMD", Value::str("1"));
    xb::fieldPut("PNAME", Value::str(acct.name));
    xb::dbCommit();
    UN_LOCK();
}

// The settlement rows of a line in tbpaid take the voucher key (cheque issue).
void keySettlements(areas::Keep& keep, const BufferRow& line, const std::string& key) {
    if (!keep.select("TBPAID")) return;
    const std::string ent = line.text("ENT");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (ftext("ENT") == ent) xb::fieldPut("TVR", Value::str(key));
    xb::dbCommit();
}

// The hundi line MDUEDT names gets the link.
void linkHundi(areas::Keep& keep) {
    const std::string link = rs::MDUEDT.text();
    if (xb::alltrim(link).empty()) return;
    if (!selectOrder(keep, "TRANS", "TVR")) return;
    const std::string key = xb::padr(link, 11).substr(0, 8);
    const double serial = std::atof(xb::padr(link, 11).substr(8, 3).c_str());
    if (!xb::dbSeek(Value::str(key), 0)) return;
    for (; !xb::eof() && ftext("TVR") == key; xb::dbSkip(1)) {
        if (fnum("IRATE") != serial) continue;
        const uint32_t r = xb::recNo();
        RECLOCK();
        xb::dbGoTo(r);
        xb::fieldPut("DUEDT", Value::str(link));
        xb::dbCommit();
        UN_LOCK();
        return;
    }
}

// The narration of a line, and its audit lines in edit mode.
void storeNarration(const BufferRow& line, const std::string& key, bool edit) {
    const std::string ent = line.text("ENT");
    writeNarration(key, ent, line.text("DES"));
    if (!edit) return;
    areas::Keep keep;
    if (!keep.select("NARA")) return;
    std::vector<uint32_t> recs;
    const std::string k = xb::padr(key, 8) + xb::padr(ent, 3);
    if (xb::dbSeek(Value::str(k), 0))
        for (; !xb::eof() && ftext("TVR") + ftext("ENT") == k; xb::dbSkip(1)) recs.push_back(xb::recNo());
    auditVouchers("NARA", recs, "N");
}

// The bills collected in AA_BBN (kind letter + key, comma-separated).
std::vector<std::string> collectedBills() {
    std::vector<std::string> out;
    for (const std::string& part : split(rs::AA_BBN.text(), ',')) {
        const std::string item = xb::alltrim(part);
        if (item.size() == 8 && std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    }
    return out;
}

// The settlement rows of tbpaid written into bpaid under the key of the last voucher posted (their
// own key in the cheque-issue mode, or when no voucher was posted), and the bills they touch
// collected.
void writeSettlements(areas::Keep& keep, const std::string& lastKey) {
    if (!keep.select("TBPAID")) return;
    xb::dbClearFilter();
    std::vector<BufferRow> rows;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) rows.push_back(readRow());
    if (rows.empty()) return;
    if (!selectOrder(keep, "BPAID", "TVR")) return;
    const bool ownKeys = rs::O_PRG.text() == "b";
    std::vector<std::string> bills = collectedBills();
    {
        TableLock lock;
        for (const BufferRow& r : rows) {
            GHOST2();
            for (const auto& [name, value] : r.fields)
                if (xb::fieldPos(name) > 0) xb::fieldPut(name, value);
            xb::fieldPut("TVR", Value::str(ownKeys || lastKey.empty() ? r.text("TVR") : lastKey));
            const std::string bill = xb::padr(r.text("BILLCODE"), 1) + xb::padr(r.text("BBN"), 7);
            if (std::find(bills.begin(), bills.end(), bill) == bills.end()) bills.push_back(bill);
        }
        xb::dbCommit();
    }
    std::string list;
    for (const std::string& b : bills) list += b + ",";
    put(rs::AA_BBN, Value::str(list));
}

}  // namespace

// The key of a new pending-bill header: "*" + 6 digits from the serial of the last key in
// bill-key order plus one, skipping keys in use. The table lock is held by the caller.
std::string newHeaderKey() {
    long serial = 1;
    xb::dbGoBottom();
    if (!xb::eof()) {
        const std::string last = ftext("BBN");
        const std::string digits = last.size() >= 6 ? last.substr(last.size() - 6) : last;
        if (xb::isDigit(digits)) serial = std::atol(digits.c_str()) + 1;
    }
    for (;; ++serial) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "*%06ld", serial % 1000000);
        if (!xb::dbSeek(Value::str(buf), 0)) return buf;
    }
}

void refreshBillStatus(std::string_view billCode, std::string_view keyArg) {
    areas::Keep keep;
    const std::string code = billCode == "A" ? "A" : xb::padr(billCode, 1);
    const std::string key = xb::padr(keyArg, 7);
    const char* alias = code == "A" ? "BTEMP" : "PBTEMP";
    if (!selectOrder(keep, alias, "BBN") || !xb::dbSeek(Value::str(key), 0)) return;
    const uint32_t header = xb::recNo();
    // The header is held while the rows are read, so that of two nodes settling the bill at once
    // the later one writes the status of every row.
    RECLOCK();
    const double settled = billSettled(code, key);
    xb::dbSelectArea(std::string_view(alias));
    xb::dbGoTo(header);
    const BillState state = billState(fnum("BTOT"), cashBill(ftextTrim("BCE")), settled);
    xb::fieldPut("BTE", Value::str(state.status));
    xb::fieldPut("BTOT1", Value::num(state.open));
    xb::dbCommit();
    UN_LOCK();
}

void ADDCOST(std::string_view keyArg, uint32_t line) {
    areas::Keep keep;
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2");
    if (!keep.select("TBPAID2")) return;
    std::vector<BufferRow> shares;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (fnum("BTOT1") == double(line)) shares.push_back(readRow());
    if (shares.empty() || !selectOrder(keep, "BPAID", "TVR")) return;
    const std::string key = xb::padr(keyArg, 11);
    for (const BufferRow& s : shares) {
        TableLock lock;
        GHOST2();
        xb::fieldPut("TVR", Value::str(key.substr(0, 8)));
        xb::fieldPut("ENT", Value::str(key.substr(8, 3)));
        xb::fieldPut("BILLCODE", Value::str("P"));
        xb::fieldPut("TAT", s.get("TAT"));
        xb::fieldPut("BBN", s.get("BBN"));
        xb::fieldPut("BBN0", s.get("BBN0"));
        xb::fieldPut("BTE", s.get("BTE"));
        xb::fieldPut("BTE0", Value::str(" "));
        xb::dbCommit();
    }
}

std::string voucherFigureRefusal() {
    areas::Keep keep;
    if (!selectOrder(keep, "TRANS2", "") || xb::areaOf("TRANS") == 0) return {};
    const std::vector<BufferRow> rows = readAll();
    return figureRefusal(keep, rows);
}

std::string postNewVoucher(const std::string& date, const std::string& series, double number) {
    rs::XCW.setPublic(Value::str("n"));
    rs::XDT.setPublic(Value::str(date));
    rs::MTDE.setPublic(Value::date(xb::dateFromDtos(date)));
    rs::MVTYPE.setPublic(Value::str(series));
    rs::MTTE.setPublic(Value::str("0"));
    rs::MVNO.setPublic(Value::num(number));
    rs::STVR.setPublic(Value::str(""));
    TTRANS();
    return xb::rtrim(rs::STVR.text());
}

void TTRANS(std::string_view kind) {
    areas::Keep keep;
    const bool spot = kind == "2";
    // The caller's set holds the buffer, trans by voucher key and master by code.
    for (const auto& [alias, key] : {std::pair{"TRANS", "TVR"}, {"MASTER", "MCE"}, {"TRANS2", ""}}) {
        if (!selectOrder(keep, alias, key)) {
            noTableVouchers(alias);
            return;
        }
    }
    // An empty buffer still writes its settlement rows (a spot payment of a bill of total 0).
    std::vector<BufferRow> rows = readAll();

    // Every line's account must be in master, and every figure fit its field, before anything
    // is written.
    if (const auto bad = unknownAccount(keep, rows)) {
        WARN(23, "Such account not exists " + xb::alltrim(*bad));
        return;
    }
    if (const std::string why = figureRefusal(keep, rows); !why.empty()) {
        WARN(23, why);
        return;
    }

    // Commits inside only write (other nodes see the rows); the tables reach the disk by one sync
    // when the posting ends.
    xb::DeferredSync deferred;
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2");
    const std::string mode = xb::alltrim(rs::XCW.text());
    const bool edit = mode == "O" || mode == "m";
    // A spot payment always takes a fresh key; the bill's reversal removed its old one.
    const bool numbered = spot || (mode == "N" && folders::onLan()) || mode == "n" || mode == "m";
    const std::string kindOfVoucher = xb::alltrim(rs::MTTE.text());
    const std::string entryFlag = rs::DEFLAG.text();
    std::string lastKey;
    // The voucher edited (STVR, else the key in the buffer): its rows are freed before the first
    // one is posted anew.
    std::string oldKey = edit && !spot ? xb::padr(rs::STVR.text(), 8) : std::string();
    if (!spot && !rows.empty() && mode == "O" && xb::alltrim(oldKey).empty()) oldKey = xb::padr(rows[0].text("TVR"), 8);
    if (xb::alltrim(oldKey).empty()) oldKey.clear();

    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end].text("TVR") == rows[i].text("TVR")) ++end;

        Voucher v;
        v.date = voucherDate();
        v.series = xb::padr(rs::MVTYPE.text(), 1);
        v.kind = kindOfVoucher.empty() ? xb::padr(rows[i].text("TTE"), 1) : kindOfVoucher.substr(0, 1);
        if (!numbered) {
            v.key = xb::padr(rows[i].text("TVR"), 8);
            if (xb::alltrim(v.key).empty()) v.key = oldKey;
            v.number = rs::MVNO.number();
        }
        // A voucher that came without a key gets one here rather than rows under a blank key.
        const bool taken = numbered || xb::alltrim(v.key).empty();
        if (taken) takeKey(keep, v);
        if (!oldKey.empty()) freeVoucher(keep, oldKey);
        oldKey.clear();

        std::string prevText;
        bool havePrev = false;
        std::string prevRefs[3];
        for (size_t j = i; j < end; ++j) {
            BufferRow& line = rows[j];
            if (taken) {
                xb::dbSelectArea(std::string_view("TRANS2"));
                xb::dbGoTo(line.rec);
                xb::fieldPut("TVR", Value::str(v.key));
                xb::fieldPut("VTYPE", Value::str(v.series));
                xb::fieldPut("VNO", Value::num(v.number));
                xb::dbCommit();
                line.set("TVR", Value::str(v.key));
                line.set("VTYPE", Value::str(v.series));
                line.set("VNO", Value::num(v.number));
            }
            const double amount = line.num("TAT");
            const std::string account = xb::padr(line.text("TCE"), 5);
            v.sum += amount;
            const VoucherAccount acct = postBalance(keep, line, v);

            RP1("0", "0", account, v.date, amount, 0, "A", "0", entryFlag);
            if (v.kind > "0" && (account[0] == 'G' || account[0] == 'T'))
                RP1("0", v.kind, account, v.date, amount, 0, "A", "0", entryFlag);

            // A text repeated from the line before shares its narration references.
            const std::string text = xb::rtrim(line.text("DES"));
            if (havePrev && text == prevText && xb::alltrim(rs::X_CL.text()) != "O") {
                line.set("TRN", Value::str(prevRefs[0]));
                line.set("TPN", Value::str(prevRefs[1]));
                line.set("TLN", Value::str(prevRefs[2]));
            }
            storeNarration(line, v.key, edit);
            prevText = text;
            havePrev = true;
            prevRefs[0] = line.text("TRN");
            prevRefs[1] = line.text("TPN");
            prevRefs[2] = line.text("TLN");

            const std::string link = line.text("TVR2");
            if (startsWithAny(link, "AB")) pendingBill(keep, line, v, acct);

            const uint32_t rec = writeLine(keep, line, v, j == i);
            v.rows.push_back(rec);
            if (!v.bank && isBank(account)) {
                v.bank = true;
                v.bankCode = account;
            }
            if (rs::O_PRG.text() == "b" && mode == "N") keySettlements(keep, line, v.key);
            if (line.text("EFORM") > "0") formRow(line, v, acct);
            if (edit) auditVouchers("TRANS", {rec}, "N");
            if (acct.costCentres) ADDCOST("V" + v.key.substr(1, 7) + xb::padr(line.text("ENT"), 3), line.rec);
        }
        if (v.series != "I") linkHundi(keep);

        // The cash side of an unbalanced voucher goes to the day and month totals of ACASH only.
        std::string settlement = v.bank ? "2" : "0";
        if (!areas::countsAsZero(v.sum)) {
            RP1("0", "0", "ACASH", v.date, -v.sum, 0, "A", "0", entryFlag);
            settlement = "1";
        }
        if (selectOrder(keep, "TRANS", "TVR")) {
            FILELOCK();
            for (uint32_t r : v.rows) {
                xb::dbGoTo(r);
                xb::fieldPut("TTE1", Value::str(settlement));
                xb::fieldPut("BANKCODE", Value::str(v.bank ? v.bankCode : std::string(" ")));
            }
            xb::dbCommit();
            UN_LOCK();
        }
        lastKey = v.key;
        put(rs::STVR, Value::str(v.key));
        i = end;
    }

    // The settlements of the vouchers, and the status of every bill they touch.
    writeSettlements(keep, lastKey);
    for (const std::string& bill : collectedBills()) refreshBillStatus(bill.substr(0, 1), bill.substr(1));
    put(rs::AA_BBN, Value::str(" "));

    for (const char* alias : {"CASH1", "CASH2", "TRANS2", "MASTER", "NARA", "TRANS"})
        if (areas::select(alias)) UN_LOCK();
    for (const char* alias : {"TRANS", "BPAID"})
        if (areas::select(alias)) xb::dbCommit();
    const Value& lines = rs::LOGLINES.value();
    if (lines.isArray() && !lines.a().items.empty()) WRITETXT(rs::DATELOG.text(), lines);
}

namespace {

// The kind as text ("2") or as a number (2).
Value ttransProc(xb::Args& a) {
    TTRANS(a[0].isNum() ? std::to_string(a.integer(0)) : a.text(0));
    return Value();
}

Value addcostProc(xb::Args& a) {
    ADDCOST(a.text(0), uint32_t(std::max(0, a.integer(1))));
    return Value();
}

// Both write the books: stored text may not call them.
const xb::ProcDef kVoucherProcDefs[] = {
    {"TTRANS", ttransProc, xb::PROC_NOT_FROM_TEXT},
    {"ADDCOST", addcostProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kVoucherProcs = kVoucherProcDefs;

}  // namespace kx
