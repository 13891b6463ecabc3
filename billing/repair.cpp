// The repair of a stopped save or change: bills put back from their saved copies, half-saved new
// bills removed, the totals and running balances they moved recomputed.
#include "billing/saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "billing/bizfields.h"
#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/procs.h"
#include "billing/roundoff.h"
#include "billing/saving_internal.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/auditlog.h"
#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {
using xb::Value;
}  // namespace

namespace {

// Sets the running balance MCB of each account listed to its opening MOB plus what balances
// holds for it. Returns the number of balances changed.
int rewriteBalances(const std::map<std::string, double>& balances, const std::set<std::string>& accounts) {
    xb::DeferredSync sync;
    areas::Keep keep;
    int changed = 0;
    for (const std::string& code : accounts) {
        if (!seekKey("master", "MCE", xb::padr(code, 5))) continue;
        const auto it = balances.find(xb::padr(code, 5));
        const double want = round2(fnum("MOB") + (it == balances.end() ? 0 : it->second));
        if (std::abs(fnum("MCB") - want) < 0.005) continue;
        RECLOCK();
        xb::fieldPut("MCB", Value::num(want, 2));
        xb::dbCommit();
        UN_LOCK();
        ++changed;
    }
    return changed;
}

// The consignment voucher a stopped save of the sale key began (its header's LTVR a voucher key
// or the begun mark): the voucher is given up whether the header names it yet or not, and
// accounts gets the suppliers and goods accounts of the bill's lines, which the voucher may have
// moved before it wrote the line that shows it.
void removeBegunConsignment(const std::string& key, std::set<std::string>& accounts) {
    {
        areas::Keep keep;
        selectKeyed("bills", "BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
            for (const char* f : {"SUPL", "BGC"})
                if (!xb::alltrim(ftext(f)).empty()) accounts.insert(xb::padr(xb::alltrim(ftext(f)), 5));
    }
    cancelVouchersNaming(key, kConsignmentText);
}

// A kept copy read back: the bill's key ("" in a new bill's passing copy), the challans its
// change consumed, its rows (alias, record, fields) and the fields of the rows outside the bills
// that the change moves (the first field of each names its row).
struct KeptCopy {
    std::string key, cch;
    std::vector<std::string> challans;
    struct Row {
        std::string alias;
        uint32_t rec = 0;
        bool named = true;  // false: an order line kept before its rows were named
        std::vector<std::pair<std::string, std::string>> fields;
        std::string field(const std::string& name) const {
            for (const auto& [n, v] : fields)
                if (n == name) return v;
            return {};
        }
    };
    std::vector<Row> rows, outside;
};

// Reads the kept copy that begins at at of text (at left after its END line); false when it is
// not whole (its writing was stopped: no reversal began).
bool parseKeptCopy(const std::string& text, size_t& at, KeptCopy& out) {
    const size_t start = at;
    bool ended = false;
    while (at < text.size()) {
        const size_t line = at;
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::vector<std::string> f = splitTabs(text.substr(at, nl - at));
        at = nl + 1;
        if (f[0] == "KEPT" && f.size() == 3) {
            out.key = f[1];
            out.cch = f[2];
        } else if (f[0] == "C" && f.size() == 2) {
            out.challans.push_back(xb::padr(f[1], 7));
        } else if (((f[0] == "R" || f[0] == "F") && f.size() >= 3) || (f[0] == "O" && f.size() >= 2)) {
            const bool order = f[0] == "O";
            KeptCopy::Row r;
            r.alias = order ? "order" : f[1];
            r.named = !order;
            r.rec = uint32_t(std::strtoul(f[order ? 1 : 2].c_str(), nullptr, 10));
            for (size_t i = order ? 2 : 3; i < f.size(); ++i) {
                const size_t eq = f[i].find('=');
                if (eq != std::string::npos)
                    r.fields.emplace_back(f[i].substr(0, eq), unescapeKept(f[i].substr(eq + 1)));
            }
            (f[0] == "R" ? out.rows : out.outside).push_back(std::move(r));
        } else if (f[0] == "END") {
            // The length and hash of what came before (a copy of an older program has none).
            ended = f.size() < 3 || f[1] + "\t" + f[2] == keptCheck(std::string_view(text).substr(start, line - start));
            break;
        }
    }
    return ended && !out.cch.empty() && (out.key.size() == 7 || (out.key.empty() && !out.challans.empty()));
}
bool readKeptCopy(const std::string& file, KeptCopy& out) {
    size_t at = 0;
    return parseKeptCopy(xb::memoRead(file), at, out);
}
// The copies of a batch's slice in a journal ("BATCH", the copies, then its END line); none when
// the journal holds no batch or not the whole of it.
std::vector<KeptCopy> readBatchCopies(const std::string& text) {
    std::vector<KeptCopy> out;
    if (text.rfind("BATCH\n", 0) != 0) return out;
    size_t at = 6;
    while (at < text.size() && text.compare(at, 5, "KEPT\t") == 0) {
        KeptCopy copy;
        if (!parseKeptCopy(text, at, copy)) return {};
        out.push_back(std::move(copy));
    }
    const size_t nl = text.find('\n', at);
    const std::vector<std::string> f = splitTabs(text.substr(at, nl == std::string::npos ? nl : nl - at));
    if (f.size() < 3 || f[0] != "END" || f[1] + "\t" + f[2] != keptCheck(std::string_view(text).substr(0, at)))
        return {};
    return out;
}

// What the sale of key posts as its rows stand now: scope gets the totals rows, accounts the
// accounts of its vouchers.
void scopeOfSale(const std::string& key, const std::string& cch, TotalsScope& scope, std::set<std::string>& accounts) {
    areas::Keep keep;
    if (!seekKey(headerTable(cch), "BBN", key)) return;
    const uint32_t head = xb::recNo();
    if (purchaseCopy(cch)) {
        const std::string party = xb::padr(ftext("BSC"), 5);
        {
            PostingCapture countedSaving(true);
            postSavedPurchase(head, false);
            for (const auto& s : countedSaving.scope()) scope.insert(s);
        }
        accounts.insert(party);
        return;
    }
    const std::vector<std::string> vouchers = saleVouchers(key);
    std::vector<uint32_t> lines;
    selectKeyed("bills", "BBN+ENT");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) lines.push_back(xb::recNo());
    {
        PostingCapture countedSaving(true);
        postSavedSale(head, lines, true, false);
        for (const auto& s : countedSaving.scope()) scope.insert(s);
    }
    accounts.insert(xb::padr(ftext("BSC"), 5));
    for (const std::string& tvr : vouchers)
        for (uint32_t r : spanRecords({"trans", "TVR", tvr})) {
            xb::dbSelectArea(std::string_view("trans"));
            xb::dbGoTo(r);
            accounts.insert(xb::padr(ftext("TCE"), 5));
        }
}

// Writes back the fields a change moved on rows outside its bills, each into its record while
// the record still holds the row its first field names.
void putBackOutside(const KeptCopy& copy) {
    areas::Keep keep;
    for (const KeptCopy::Row& o : copy.outside) {
        if (o.fields.empty() || xb::areaOf(o.alias) == 0) continue;
        xb::dbSelectArea(std::string_view(o.alias));
        if (o.rec < 1 || o.rec > xb::lastRec()) continue;
        xb::dbGoTo(o.rec);
        if (o.named && (xb::deleted() || ftext(o.fields[0].first) != o.fields[0].second)) continue;
        RECLOCK();
        for (size_t i = o.named ? 1 : 0; i < o.fields.size(); ++i)
            if (const int pos = xb::fieldPos(o.fields[i].first))
                xb::fieldPut(pos, storedValue(xb::fieldInfo(pos), o.fields[i].second));
        xb::dbCommit();
        UN_LOCK();
    }
}

// The note letter of a side, which begins the key of a note's row on its invoice ("Y": a sale's
// credit note marks a sale, "X": a purchase's debit note a purchase), and the invoices the notes
// among bills name, in the copy and as the rows stand now.
const char* noteLetter(const std::string& cch) { return purchaseCopy(cch) ? "X" : "Y"; }
void noteInvoices(const KeptCopy& copy, const std::vector<std::string>& bills, std::set<std::string>& invoices) {
    const std::string letter = noteLetter(copy.cch);
    const char* const header = headerTable(copy.cch);
    auto add = [&](const std::string& inv) {
        if (!xb::alltrim(inv).empty()) invoices.insert(xb::padr(xb::alltrim(inv), 7));
    };
    for (const KeptCopy::Row& r : copy.rows) {
        if (r.alias == header) add(r.field("REF_INV"));
        if (r.alias == "bpaid" && r.field("TVR").rfind(letter, 0) == 0) add(r.field("BBN"));
    }
    areas::Keep keep;
    for (const std::string& b : bills) {
        if (seekKey(header, "BBN", b)) add(ftext("REF_INV"));
        for (uint32_t r : spanRecords({"bpaid", "TVR", letter + b})) {
            xb::dbSelectArea(std::string_view("bpaid"));
            xb::dbGoTo(r);
            add(ftext("BBN"));
        }
    }
}

// Removes the bill key of the header table alias whose save was stopped, as a deletion: the spot
// payment and the consignment voucher its save began go with it (accounts gets the accounts they
// may have moved without a voucher line to show it).
void removeMarkedBill(const char* alias, const std::string& key, std::set<std::string>& accounts) {
    rs::SBBN.set(Value::str(key));
    rs::FONCE.set(Value::num(0));
    if (std::string_view(alias) == "btemp") {
        if (seekKey("btemp", "BBN", key) && ftext("EPMTFLAG") == "1")
            for (const std::string& a : removeBegunSpotPayment(key, ftext("BSC"))) accounts.insert(a);
        if (seekKey("btemp", "BBN", key) && consignmentBusiness() && ftext("LTVR")[0] == 'T')
            removeBegunConsignment(key, accounts);
        rs::FBBN.set(Value::array({Value::str(key)}));
        rs::ITEMR.set(Value::array());
        ERBILL(true);
    } else if (xb::areaOf("pbills")) {
        PNRBILL(true);
    }
}

// Puts back the bills of a kept copy: the bill whose change was stopped while its header still
// carries a save mark, and the challans that change consumed. The rows the stopped change wrote
// are given up and the rows of the copy written back (into their own records where those are
// still the bill's or free, else into free ones), with what the change moved outside the bills;
// the invoices its notes mark counted again. A new bill whose save was stopped (its copy holds
// only the challans) is removed first, as a half-saved new bill is; a passing copy (no key was
// reserved) gives the challans back. scope and accounts get what the bills posted before and
// after, removed the bill removed. False when the copy was stale (the save it kept ended whole,
// or the bill was given up since).
bool restoreKeptBill(const KeptCopy& copy, TotalsScope& scope, std::set<std::string>& accounts,
                     std::vector<std::string>& removed, bool batch = false) {
    areas::Keep keep;
    const char* const header = headerTable(copy.cch);
    // Whether the copy holds the bill's own rows (a new bill's key may be one a challan gave up).
    bool own = false;
    const bool challanKey = std::find(copy.challans.begin(), copy.challans.end(), copy.key) != copy.challans.end();
    for (const KeptCopy::Row& r : copy.rows)
        if (!challanKey && r.alias == header && r.field("BBN") == copy.key) own = true;
    if (!batch && !copy.key.empty() && (!seekKey(header, "BBN", copy.key) || !isSaveMark(ftext("LN_OPN"))))
        return false;
    std::vector<std::string> bills = copy.challans;
    if (own) bills.insert(bills.begin(), copy.key);
    // The new bill a stopped save began, under the key named or one a challan gave up.
    std::vector<std::string> begun, named = bills;
    named.push_back(copy.key);
    for (const std::string& k : named)
        if (!own && !k.empty() && std::find(begun.begin(), begun.end(), k) == begun.end() &&
            seekKey(header, "BBN", k) && isSaveMark(ftext("LN_OPN")))
            begun.push_back(k);
    for (const std::string& b : bills) scopeOfSale(b, copy.cch, scope, accounts);
    std::set<std::string> invoices;
    std::vector<std::string> notes = bills;
    notes.insert(notes.end(), begun.begin(), begun.end());
    noteInvoices(copy, notes, invoices);
    for (const std::string& k : begun) {
        PostingCapture touched(false);
        seekKey(header, "BBN", k);
        WRITETXT(vtext(rs::DATELOG), Value::array({Value::str(auditLine("D"))}));
        const std::string savedKey = rs::SBBN.text();
        const double savedHead = rs::FONCE.number();
        removeMarkedBill(header, k, accounts);
        rs::SBBN.set(Value::str(savedKey));
        rs::FONCE.set(Value::num(savedHead));
        removed.push_back(k);
        for (const auto& t : touched.scope()) scope.insert(t);
    }
    std::vector<std::string> vouchers;
    for (const KeptCopy::Row& r : copy.rows)
        if (r.alias == "trans" && std::find(vouchers.begin(), vouchers.end(), r.field("TVR")) == vouchers.end())
            vouchers.push_back(r.field("TVR"));
    if (own && !purchaseCopy(copy.cch) && seekKey("btemp", "BBN", copy.key))
        for (const std::string& tvr : saleVouchers(copy.key))
            if (std::find(vouchers.begin(), vouchers.end(), tvr) == vouchers.end()) vouchers.push_back(tvr);
    std::vector<RowSpan> spans;
    for (size_t i = 0; i < bills.size(); ++i)
        for (const RowSpan& s : saleSpans(bills[i], copy.cch, i == 0 ? vouchers : std::vector<std::string>()))
            spans.push_back(s);
    auto kept = [&](const std::string& alias, uint32_t rec) {
        return std::any_of(copy.rows.begin(), copy.rows.end(),
                           [&](const KeptCopy::Row& r) { return r.alias == alias && r.rec == rec; });
    };
    // The rows the stopped change wrote that the copy does not hold.
    for (const RowSpan& s : spans)
        for (uint32_t r : spanRecords(s)) {
            if (kept(s.alias, r)) continue;
            selectKeyed(s.alias, s.field);
            xb::dbGoTo(r);
            if (s.alias == std::string_view("trans")) accounts.insert(xb::padr(ftext("TCE"), 5));
            giveUpRow(s.field, std::string(size_t(xb::fieldInfo(xb::fieldPos(s.field)).len), '0'),
                      s.lineField ? s.lineField : "");
        }
    // The copy's rows written back.
    for (const KeptCopy::Row& row : copy.rows) {
        const RowSpan* span = nullptr;
        for (const RowSpan& s : spans)
            if (row.alias == s.alias && row.field(s.field).rfind(s.prefix, 0) == 0) span = &s;
        if (!span || xb::areaOf(row.alias) == 0) continue;
        DeletedVisible show;
        selectKeyed(span->alias, span->field);
        bool mine = row.rec >= 1 && row.rec <= xb::lastRec();
        if (mine) {
            xb::dbGoTo(row.rec);
            const std::string now = ftext(span->field);
            const bool free = xb::deleted() && now.find_first_not_of("0 ") == std::string::npos;
            mine = free || (!xb::deleted() && now.rfind(span->prefix, 0) == 0);
        }
        if (mine) {
            RECLOCK();
            if (xb::deleted()) xb::dbRecall();
        } else {
            FILELOCK();
            GHOST2();
        }
        for (const auto& [name, value] : row.fields)
            if (const int pos = xb::fieldPos(name)) xb::fieldPut(pos, storedValue(xb::fieldInfo(pos), value));
        // The header is no one's: the claim or mark it had belonged to the stopped program.
        if (row.alias == header) xb::fieldPut("LN_OPN", Value::str(" "));
        if (row.alias == "trans") accounts.insert(xb::padr(row.field("TCE"), 5));
        xb::dbCommit();
        UN_LOCK();
    }
    putBackOutside(copy);
    // What the notes among the bills mark on their invoices, counted again from their rows.
    for (const std::string& inv : invoices) {
        selectKeyed(header, "BBN");
        GETDBCRAMT(noteLetter(copy.cch), inv, true);
    }
    for (const std::string& b : bills) scopeOfSale(b, copy.cch, scope, accounts);
    return true;
}

// Puts back every bill whose change was stopped with its saved copy kept (restoreKeptBill) and
// drops the kept copies; the keys of the bills put back (removed: of the new bills removed).
std::vector<std::string> restoreKeptBills(TotalsScope& scope, std::set<std::string>& accounts,
                                          std::vector<std::string>& removed) {
    std::vector<std::string> restored;
    const std::string folder = folders::xdi();
    for (const xb::DirEntry& e : xb::directory(folder + "\\*.kep")) {
        const std::string file = folder + "\\" + e.name;
        KeptCopy copy;
        bool whole = readKeptCopy(file, copy);
        // A new bill's copy named by its key once the key was reserved.
        const std::string name = e.name.size() > 5 ? e.name.substr(1, e.name.size() - 5) : std::string();
        if (whole && copy.key.empty() && name.size() == 7 && name[0] != '~') copy.key = name;
        // A copy of a side whose tables are not open waits for a repair that opens them.
        const bool purchase = whole && purchaseCopy(copy.cch);
        if (whole && (xb::areaOf(purchase ? "pbtemp" : "btemp") == 0 || xb::areaOf(purchase ? "pbills" : "bills") == 0))
            continue;
        if (whole && restoreKeptBill(copy, scope, accounts, removed)) {
            for (const KeptCopy::Row& r : copy.rows)
                if (r.alias == headerTable(copy.cch)) restored.push_back(r.field("BBN"));
        }
        xb::fErase(file);
    }
    // The nodes' journals: the copy of a change whose named copy a power cut lost. The named copies
    // go first, and the newest journal first: a journal whose bill they put back is stale by then.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> journals;
    for (const xb::DirEntry& e : xb::directory(folder + "\\*.kej")) {
        std::error_code ec;
        const auto when = std::filesystem::last_write_time(xb::hostPath(folder + "\\" + e.name), ec);
        journals.emplace_back(when, folder + "\\" + e.name);
    }
    std::sort(journals.rbegin(), journals.rend());
    // A batch's journal holds the copies of its slice as they were before the slice began: the
    // slice goes back whole, its last bill first (what a later bill moved outside it comes back
    // before the earlier bill's copy puts back what it found).
    for (const auto& [when, file] : journals) {
        const std::string text = xb::memoRead(file);
        std::vector<KeptCopy> copies = readBatchCopies(text);
        const bool batch = !copies.empty();
        std::reverse(copies.begin(), copies.end());
        if (!batch) {
            size_t at = 0;
            copies.emplace_back();
            if (!parseKeptCopy(text, at, copies.back())) copies.clear();
        }
        bool open = true;
        for (const KeptCopy& copy : copies) {
            const bool purchase = purchaseCopy(copy.cch);
            open = open && xb::areaOf(purchase ? "pbtemp" : "btemp") && xb::areaOf(purchase ? "pbills" : "bills");
        }
        if (!open) continue;
        for (const KeptCopy& copy : copies)
            if (restoreKeptBill(copy, scope, accounts, removed, batch))
                for (const KeptCopy::Row& r : copy.rows)
                    if (r.alias == headerTable(copy.cch)) restored.push_back(r.field("BBN"));
        xb::fErase(file);
    }
    // A copy whose writing was stopped: no reversal began after it.
    for (const xb::DirEntry& e : xb::directory(folder + "\\*.part"))
        if (xb::lower(e.name).find(".kep.part") != std::string::npos) xb::fErase(folder + "\\" + e.name);
    std::sort(restored.begin(), restored.end());
    restored.erase(std::unique(restored.begin(), restored.end()), restored.end());
    return restored;
}

// Removes the bills that carry a save mark (and the header rows appended without a key); their
// keys. accounts gets the accounts a spot payment or a consignment voucher begun by such a save
// may have moved without a voucher line to show it.
std::vector<std::string> removeMarkedBills(std::set<std::string>& accounts) {
    areas::Keep keep;
    std::vector<std::string> removed;
    Value lines = Value::array();
    const std::string savedKey = rs::SBBN.text();
    const double savedHead = rs::FONCE.number();
    for (const char* alias : {"btemp", "pbtemp"}) {
        if (xb::areaOf(alias) == 0) continue;
        std::vector<std::string> keys;
        std::vector<uint32_t> unnamed;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::alltrim(ftext("BBN")).empty()) {
                unnamed.push_back(xb::recNo());
            } else if (isSaveMark(ftext("LN_OPN")) && ftext("BBN") != kZeroKey) {
                keys.push_back(ftext("BBN"));
                lines.a().items.push_back(Value::str(auditLine("D")));
            }
        }
        // A header a save appended and was stopped before it wrote the key and the mark with it:
        // nothing else of that bill was written, and the row is given up.
        for (uint32_t r : unnamed) {
            xb::dbSelectArea(std::string_view(alias));
            xb::dbGoTo(r);
            giveUpRow("BBN", kZeroKey);
        }
        for (const std::string& key : keys) {
            removeMarkedBill(alias, key, accounts);
            removed.push_back(key);
        }
    }
    rs::SBBN.set(Value::str(savedKey));
    rs::FONCE.set(Value::num(savedHead));
    if (!removed.empty()) WRITETXT(vtext(rs::DATELOG), lines);
    return removed;
}

// Drops from scope the item rows of the items that stock vouchers move too (live rows of the
// firm's godown table): their totals are not the saved bills' alone, and the repair leaves them
// as the reversal left them. All item rows go when the godown table exists but cannot be read.
void keepToBillItems(TotalsScope& scope) {
    std::set<std::string> moved;
    bool readable = true;
    {
        const areas::OpenIfNeeded godown("GODOWN", "gpc");
        areas::Keep keep;
        if (keep.select("GODOWN")) {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) moved.insert(xb::padr(ftext("GPC"), 5));
        } else {
            readable = !xb::fileExists(folders::xdi() + "\\godown.dbf");
        }
    }
    for (auto it = scope.begin(); it != scope.end();) {
        const auto& [alias, kind, code] = *it;
        const bool item = alias == "STOCK1" || alias == "STOCK2";
        if (item && (!readable || moved.count(code.substr(0, 5))))
            it = scope.erase(it);
        else
            ++it;
    }
}

}  // namespace

HalfSavedRemoval removeHalfSavedBills() {
    HalfSavedRemoval out;
    // The sales are read under their own letter whatever bill this process held last (a purchase
    // entry leaves "x"); put back at the end.
    const Value heldCch = rs::CCH.value();
    rs::CCH.setPublic(Value::str("s"));
    struct PutBack {
        const Value& v;
        ~PutBack() { rs::CCH.setPublic(v); }
    } putBack{heldCch};
    TotalsScope scope, restoredScope;
    std::set<std::string> moved;
    // Bills whose change was stopped go back to their saved copies first: they are no longer
    // marked, and only the new bills a stopped save began are removed.
    out.restored = restoreKeptBills(restoredScope, moved, out.keys);
    {
        PostingCapture touched(false);
        for (const std::string& key : removeMarkedBills(moved)) out.keys.push_back(key);
        scope = touched.scope();
    }
    scope.insert(restoredScope.begin(), restoredScope.end());
    // A voucher posts every account under kind "0", and goods and tax accounts under its own
    // kind too: a consignment voucher's is "2".
    for (const std::string& code : moved)
        for (const char* alias : {"CASH1", "CASH2"}) {
            scope.emplace(alias, "0", code);
            if (code[0] == 'G' || code[0] == 'T') scope.emplace(alias, "2", code);
        }
    keepToBillItems(scope);
    if (scope.empty()) return out;
    TotalsMap saved;
    std::map<std::string, double> moves;
    {
        PostingCapture replay(true);
        replaySavedBooks(moves);
        saved = std::move(replay.rows);
    }
    std::set<std::string> accounts;
    for (const auto& [alias, kind, code] : scope)
        if (alias == "CASH1" || alias == "CASH2") accounts.insert(code);
    out.totalsRows = rewriteTotals(saved, scope);
    out.balances = rewriteBalances(moves, accounts);
    return out;
}

}  // namespace kx
