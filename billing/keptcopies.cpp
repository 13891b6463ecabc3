// The saved copies of the bills a change reverses to save again, kept until the new save is whole.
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

// The saved copy of a bill that is reversed to be saved again (an edit, a cancellation, a
// recalculation). Before the reversal writes anything, every row of the firm's tables that the
// bill owns, with the challans its save consumes and what the change moves on rows outside them,
// is written whole (the file "s" + key + ".kep" of the firm folder, and the node's journal, on
// the disk first) and only then does the header get the save mark; the save that ends whole
// clears the mark and drops the file. A program stopped in between leaves a marked header with its
// saved copy kept: the repair puts the bill back as it was (restoreKeptBills) instead of removing
// it as a half-saved new bill, and a marked header without a kept copy is a new bill, removed as
// before. A new bill that consumes challans keeps their copy under a passing name until its key
// is reserved; the challans come back unless the bill's save ended whole.

namespace saving {

// A kept copy's bill is a purchase when its nara1 prefix is the purchase's "x"; its header table.
bool purchaseCopy(const std::string& cch) { return cch == "x"; }
const char* headerTable(const std::string& cch) { return purchaseCopy(cch) ? "pbtemp" : "btemp"; }

// The rows of a sale: header, lines, bottom, challan and text rows, forms rows, lot rows,
// cost-centre shares, a credit note's mark on its invoice ("Y" + key), narrations (bags, the spot
// payment's note) and the vouchers the bill posted (its spot payment and consignment voucher)
// with their narrations and shares. Those of a purchase (cch "x"): header, lines, the lines'
// manufacturer's details, bottom rows, forms rows, lot rows, cost-centre shares, a debit note's mark ("X" + key) and
// bag narrations.
std::vector<RowSpan> saleSpans(const std::string& key, const std::string& cch,
                               const std::vector<std::string>& vouchers) {
    if (purchaseCopy(cch))
        return {{"pbtemp", "BBN", key},
                {"pbills", "BBN", key},
                {kMakerTable, "BBN", key},
                {"nara1", "BBN", "x" + key},
                {"forms", "FBN", key},
                {"packing", "ROEN", "p" + key},
                {"bpaid", "TVR", "P" + key, "ENT"},
                {"bpaid", "TVR", "X" + key, "ENT"},
                {"nara", "TVR", "x" + key}};
    std::vector<RowSpan> s = {{"btemp", "BBN", key},
                              {"bills", "BBN", key},
                              {"nara1", "BBN", cch + key},
                              {"forms", "FBN", key},
                              {"packing", "ROEN", "q" + key},
                              {"bpaid", "TVR", "S" + key, "ENT"},
                              {"bpaid", "TVR", "Y" + key, "ENT"},
                              {"nara", "TVR", "q" + key},
                              {"nara", "TVR", "m" + key}};
    for (const std::string& tvr : vouchers) {
        s.push_back({"trans", "TVR", tvr});
        s.push_back({"nara", "TVR", tvr});
        s.push_back({"bpaid", "TVR", "V" + tvr.substr(1), "ENT"});
    }
    return s;
}

// The vouchers the sale of the current btemp row posted besides its lines: the spot payment its
// note names and the consignment voucher its LTVR names.
std::vector<std::string> saleVouchers(const std::string& key) {
    std::vector<std::string> out;
    if (ftext("EPMTFLAG") == "1") {
        const std::string note = readNarration("m" + key, "000");
        const size_t comma = note.find(',');
        if (comma != std::string::npos) {
            const std::string tvr = xb::alltrim(note.substr(comma + 1, note.find(',', comma + 1) - comma - 1));
            if (!tvr.empty()) out.push_back(xb::padr(tvr, 8));
        }
    }
    const std::string ltvr = ftextRtrim("LTVR");
    if (consignmentBusiness() && !ltvr.empty() && ltvr[0] == 'T' && ltvr != kConsignmentBegun)
        out.push_back(xb::padr(ltvr, 8));
    return out;
}

// The live records of a span, in its order.
std::vector<uint32_t> spanRecords(const RowSpan& s) {
    std::vector<uint32_t> out;
    if (xb::areaOf(s.alias) == 0) return out;
    areas::Keep keep;
    selectKeyed(s.alias, s.field);
    if (xb::upper(xb::indexKey()).rfind(s.field, 0) != 0) return out;  // no order keyed on the field
    for (xb::dbSeek(Value::str(s.prefix), 0); !xb::eof() && ftext(s.field).rfind(s.prefix, 0) == 0; xb::dbSkip())
        out.push_back(xb::recNo());
    return out;
}

}  // namespace saving

namespace {

std::string escapeKept(std::string_view t) {
    std::string out;
    for (char c : t) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}
}  // namespace

namespace saving {

std::string unescapeKept(std::string_view t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\\' || i + 1 == t.size()) {
            out += t[i];
            continue;
        }
        const char c = t[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

}  // namespace saving

namespace {

// A field of the current record as stored text, and back.
std::string storedText(const xb::FieldDef& f, const Value& v) {
    switch (f.type) {
    case 'N': {
        char b[64];
        std::snprintf(b, sizeof b, "%.*f", f.dec, v.n());
        return b;
    }
    case 'D':
        return v.isDate() ? xb::dateToDtos(v.j()) : std::string();
    case 'L':
        return v.l() ? "T" : "F";
    default:
        return v.isStr() ? v.s() : std::string();
    }
}
}  // namespace

namespace saving {

Value storedValue(const xb::FieldDef& f, const std::string& t) {
    switch (f.type) {
    case 'N':
        return Value::num(std::atof(t.c_str()), f.dec);
    case 'D':
        return Value::date(xb::dateFromDtos(t));
    case 'L':
        return Value::logic(t == "T");
    default:
        return Value::str(t);
    }
}

}  // namespace saving

namespace {

// The current record of the selected table as a line of the kept copy: "R", alias, record and
// each field as name=value.
std::string keptRow(const char* alias) {
    std::string line = std::string("R\t") + alias + "\t" + std::to_string(xb::recNo());
    const std::vector<xb::FieldDef> fields = xb::dbStruct();
    for (size_t i = 0; i < fields.size(); ++i) {
        const xb::FieldDef& f = fields[i];
        const int pos = int(i) + 1;
        line += "\t" + f.name + "=";
        if (f.type == 'C') {
            line += escapeKept(xb::fieldView(pos));  // the stored bytes, read in place
        } else if (f.type == 'N') {
            char b[64];
            std::snprintf(b, sizeof b, "%.*f", f.dec, xb::fieldNumber(pos));
            line += b;
        } else {
            line += escapeKept(storedText(f, xb::fieldGet(pos)));
        }
    }
    return line + "\n";
}

// Syncs the folder that holds host (its names: a file made or renamed there) to the disk.
bool syncFolderOf(const std::filesystem::path& host) {
    const int fd = ::open(host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

namespace saving {

// The check of a kept copy's text: its length and a hash of its bytes, written on its END line,
// so that a copy torn by a power cut, or ending in what an older copy left, is never taken whole.
std::string keptCheck(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char b[64];
    std::snprintf(b, sizeof b, "%zu\t%016llx", text.size(), static_cast<unsigned long long>(h));
    return b;
}
// The text of a kept copy ended with its END line.
std::string endKept(const std::string& text) { return text + "END\t" + keptCheck(text) + "\n"; }

}  // namespace saving

namespace {

bool writeAllAt(int fd, std::string_view text, off_t at) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::pwrite(fd, text.data() + done, text.size() - done, at + off_t(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

// This node's copy journal in the firm folder ("~" + the node's save mark, "0" on a single
// machine, + ".kej"): the kept copy of the change the node is making, written over the last one.
std::string journalFile() {
    std::string mark = saveMark();
    if (mark == "#") mark = "0";
    return folders::xdi() + "\\~" + mark + ".kej";
}

// Puts the kept copy text into the node's journal and waits for the disk: the journal is
// written over in place, in room given to it once (its size and folder entry synced then), so
// that the sync of each copy writes its bytes alone, with no name or size to commit.
bool journalKept(const std::string& text) {
    const std::filesystem::path host = xb::hostPath(journalFile(), true);
    if (host.empty()) return false;
    const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size < off_t(text.size())) {
        constexpr off_t kRoom = 256 * 1024;
        const off_t room = (off_t(text.size()) / kRoom + 1) * kRoom;
        ok = (::posix_fallocate(fd, 0, room) == 0 || ::ftruncate(fd, room) == 0) && ::fsync(fd) == 0 &&
             syncFolderOf(host);
    }
    ok = ok && writeAllAt(fd, text, 0) && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// While a batch changes bills one after another, the node's journal holds the copies of the
// bills of its slice, written before the slice's first reversal: each bill's own copy then goes
// under its name alone.
bool gBatchCopies = false;

// Marks the node's journal as holding no change (not waited for: a journal whose change ended
// whole is told by its bill's header, which no longer carries the save mark).
void clearJournal() {
    if (gBatchCopies) return;
    const std::filesystem::path host = xb::hostPath(journalFile());
    if (host.empty()) return;
    const int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    (void)writeAllAt(fd, "NONE\n", 0);
    ::close(fd);
}

}  // namespace

namespace saving {

// Writes a kept copy whole: into the node's journal, on the disk before this returns (so that no
// write of the reversal, which comes after it, reaches the disk before the copy it is undone by:
// a power cut leaves the copy whenever it leaves anything of the reversal), and under its name (a
// passing name renamed over it: a program killed while writing it leaves the copy it had or
// none), which the repair reads first.
bool writeKeptFile(const std::string& dosFile, const std::string& text) {
    const std::filesystem::path host = xb::hostPath(dosFile, true);
    if (host.empty() || (!gBatchCopies && !journalKept(text))) return false;
    const std::string part = host.string() + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool ok = writeAllAt(fd, text, 0);
    if (::close(fd) != 0 || !ok || std::rename(part.c_str(), host.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

std::string keptFile(const std::string& cch, const std::string& key) {
    return folders::xdi() + "\\" + cch + xb::rtrim(key) + ".kep";
}

}  // namespace saving

namespace {

// The passing name of the kept copy of a new bill that consumes challans, until its key is
// reserved: "~" + this node's save mark ("0" on a single machine) + the first free number.
std::string gPassingCopy;  // the passing copy this node's consumption wrote ("" none)
std::string gPassingText;  // its text, without its END line
std::string freePassingName(const std::string& cch) {
    std::string mark = saveMark();
    if (mark == "#") mark = "0";
    for (int n = 1;; ++n) {
        const std::string name = "~" + mark + std::to_string(n);
        if (!xb::fileExists(keptFile(cch, name))) return name;
    }
}

// The fields of the current record of the selected table (the first one names the row: it must
// still hold its value when the fields are written back) as a line of the kept copy: "F", alias,
// record, then each field as name=value.
std::string keptFields(const char* alias, const std::vector<const char*>& fields) {
    std::string line = std::string("F\t") + alias + "\t" + std::to_string(xb::recNo());
    for (const char* f : fields) {
        const int pos = xb::fieldPos(f);
        if (pos == 0) continue;
        line += std::string("\t") + f + "=" + escapeKept(storedText(xb::fieldInfo(pos), xb::fieldGet(pos)));
    }
    return line + "\n";
}

// What a change moves on rows outside its bills, gathered from the bills kept and the bill in
// hand: the items' last transaction date (with a purchase's purchase accounts, filled when
// blank), the accounts' last transaction date (the party, cash, the spot payment's account, the
// accounts of the vouchers the bills posted), the executed quantities of the orders their lines
// execute and the transit marks of the purchases a sale in transit sold. A credit or debit
// note's mark on its invoice is a row of the bill's own (bpaid) and the invoice's DB_CRAMT is
// counted again from those rows by the repair.
struct OutsideRows {
    std::set<std::string> items, accounts, orders, purchases;
    void line() {  // the current record of a line table (bills, pbills or tbill)
        if (!xb::alltrim(ftext("BIC")).empty()) items.insert(xb::padr(ftext("BIC"), 5));
        if (!xb::alltrim(ftext("OREC1")).empty()) orders.insert(xb::padr(xb::rtrim(ftext("OREC1")), 11));
        for (const char* f : {"SUPL", "BGC"})
            if (xb::fieldPos(f) && !xb::alltrim(ftext(f)).empty()) accounts.insert(xb::padr(ftext(f), 5));
    }
    void account(const std::string& code) {
        if (!xb::alltrim(code).empty()) accounts.insert(xb::padr(xb::alltrim(code), 5));
    }
    void transit(const std::string& d10c) {
        for (size_t at = 0; at + 7 <= d10c.size(); at += 7)
            if (!xb::alltrim(d10c.substr(at, 7)).empty()) purchases.insert(d10c.substr(at, 7));
    }
    // The bill in hand: its work lines and header variables.
    void inHand(bool purchase) {
        if (xb::areaOf("tbill")) {
            areas::Keep keep;
            xb::dbSelectArea(std::string_view("tbill"));
            const int order = xb::indexOrd();
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) line();
            xb::dbSetOrder(order);
        }
        account(vtext(rs::MBSC));
        if (purchase) return;
        account("ACASH");
        account(vtext(rs::EPMT_AC));
        if (rs::MCNAME1.exists()) transit(vtext(rs::MCNAME1));
    }
    // The lines of the copy: each row found, its fields as they stand.
    std::string text(bool purchase) const {
        std::string out;
        areas::Keep keep;
        auto each = [&](const char* alias, const char* order, const std::set<std::string>& keys,
                        const std::vector<const char*>& fields) {
            if (xb::areaOf(alias) == 0) return;
            for (const std::string& k : keys) {
                if (!seekKey(alias, order, k) || xb::deleted()) continue;
                out += keptFields(alias, fields);
            }
        };
        if (purchase)
            each("product", "IIC", items, {"IIC", "LTDT", "SGSTPURCH", "IGSTPURCH"});
        else
            each("product", "IIC", items, {"IIC", "LTDT"});
        each("master", "MCE", accounts, {"MCE", "LTDT"});
        each(purchase ? "order4" : "order", "OEN+OREC1", orders, {"OEN", "OEX", "FLG"});
        if (!purchase) each("pbtemp", "BBN", purchases, {"BBN", "ESALE"});
        return out;
    }
};

}  // namespace

namespace saving {

// Writes the kept copy of the bill key (header record head; 0: a new bill, whose key is not
// reserved yet and whose copy takes a passing name) with the challans it consumes, then marks
// the header: false, with nothing marked, when the copy could not be written whole. The copy
// holds every row of the firm's tables that those bills own, and what the change moves outside
// them (OutsideRows).
// The text of the kept copy of the bill key (header record head, 0: none yet) and the challans
// it consumes, without its END line; inHand: with what the bill in hand will move.
std::string copyText(const std::string& key, const std::string& cch, uint32_t head,
                     const std::vector<std::string>& challans, bool inHand) {
    areas::Keep keep;
    const bool purchase = purchaseCopy(cch);
    std::string text = "KEPT\t" + (head ? key : std::string()) + "\t" + cch + "\n";
    for (const std::string& c : challans) text += "C\t" + c + "\n";
    OutsideRows outside;
    std::vector<std::pair<std::string, uint32_t>> bills;
    if (head) bills.emplace_back(key, head);
    for (const std::string& c : challans)
        if (seekKey(headerTable(cch), "BBN", c)) bills.emplace_back(c, xb::recNo());
    for (const auto& [bill, rec] : bills) {
        selectKeyed(headerTable(cch), "BBN");
        xb::dbGoTo(rec);
        const std::vector<std::string> vouchers = purchase ? std::vector<std::string>() : saleVouchers(bill);
        outside.account(ftext("BSC"));
        if (!purchase) outside.transit(ftext("D10C"));
        for (const RowSpan& s : saleSpans(bill, cch, vouchers))
            for (uint32_t r : spanRecords(s)) {
                xb::dbSelectArea(std::string_view(s.alias));
                xb::dbGoTo(r);
                text += keptRow(s.alias);
                const std::string_view alias = s.alias;
                if (alias == "bills" || alias == "pbills") outside.line();
                if (alias == "trans") outside.account(ftext("TCE"));
            }
    }
    if (inHand) outside.inHand(purchase);
    return text + outside.text(purchase);
}

bool keepSavedCopy(const std::string& key, const std::string& cch, uint32_t head,
                   const std::vector<std::string>& challans) {
    const std::string text = copyText(key, cch, head, challans, true);
    const std::string name = head ? key : freePassingName(cch);
    if (!writeKeptFile(keptFile(cch, name), endKept(text))) return false;
    if (!head) {
        gPassingCopy = name;
        gPassingText = text;
        return true;
    }
    areas::Keep keep;
    selectKeyed(headerTable(cch), "BBN");
    xb::dbGoTo(head);
    RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(saveMark()));
    xb::dbCommit();
    UN_LOCK();
    billRowWritten();
    return true;
}

// The passing copy of a new bill whose key is now reserved takes the key's name: from here its
// repair gives the challans back only while the bill's header still carries its save mark.
void nameKeptCopy(const std::string& key, const std::string& cch) {
    if (gPassingCopy.empty()) return;
    const std::filesystem::path from = xb::hostPath(keptFile(cch, gPassingCopy));
    const std::filesystem::path to = xb::hostPath(keptFile(cch, key), true);
    if (!from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0) {
        // The journal names the key too before the save goes on.
        const size_t eol = gPassingText.find('\n');
        if (eol != std::string::npos)
            journalKept(endKept("KEPT\t" + xb::padr(key, 7) + "\t" + cch + "\n" + gPassingText.substr(eol + 1)));
        gPassingCopy.clear();
    }
}

void dropSavedCopy(const std::string& key, const std::string& cch) {
    const std::filesystem::path host = xb::hostPath(keptFile(cch, key));
    if (!host.empty()) ::unlink(host.c_str());
}
// The save of a change ended whole: the passing copy of its consumption, left when its renaming
// failed, goes, and the node's journal holds no change.
void endOfChange(const std::string& cch) {
    if (!gPassingCopy.empty()) dropSavedCopy(gPassingCopy, cch);
    gPassingCopy.clear();
    clearJournal();
}

// A bill reversed for the save keeps its saved copy and its mark: the next start asks for the
// rebuild, which puts it back as it was. So does a new bill whose challans were consumed: the
// rebuild gives them back.
void refusedAfterChange(const std::string& cch) {
    if ((rs::FONCE.number() > 0 && xb::fileExists(keptFile(cch, xb::padr(rs::SBBN.text(), 7)))) ||
        !gPassingCopy.empty()) {
        gPassingCopy.clear();
        markRebuildNeeded();
    }
}

}  // namespace saving

void keepBatchCopies(const std::vector<uint32_t>& heads, bool purchase) {
    gBatchCopies = false;
    const std::string cch = purchase ? std::string("x") : (rs::CCH.text().empty() ? std::string("s") : rs::CCH.text());
    std::string text = "BATCH\n";
    {
        areas::Keep keep;
        for (uint32_t head : heads) {
            selectKeyed(headerTable(cch), "BBN");
            xb::dbGoTo(head);
            if (xb::eof() || xb::deleted()) continue;
            text += endKept(copyText(ftext("BBN"), cch, head, {}, false));
        }
    }
    // Without the journal each bill's copy is synced on its own, as a single change's is.
    gBatchCopies = journalKept(endKept(text));
}

void endBatchCopies() {
    gBatchCopies = false;
    clearJournal();
}

}  // namespace kx
