// Printed ledgers through the report driver, and the ledger index.
#include "select/ledgerprint.h"

#include <algorithm>
#include <utility>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx::ledger {

using xb::Value;

namespace {

// These are public variables the print headings read: HDR chooses the heading section, and LX_HEAD
// and LX_PAGE carry one index line.
const xb::Var HDRLedgerprint{"HDR"}, LX_HEAD{"LX_HEAD"}, LX_PAGE{"LX_PAGE"};

// Master codes are keyed five wide, so a code is trimmed and then padded: " 12" becomes "12   ".
std::string code5Ledgerprint(std::string_view code) { return xb::padr(xb::alltrim(code), 5); }

// The kind of a ledger line's source as the entry table keeps it: "B" sales bill, "C" purchase
// bill, a voucher's own kind otherwise.
std::string kindOf(const Line& ln) {
    // Bills are told apart by their link prefix. Every other line, vouchers included, is written
    // with kind "0".
    if (ln.link.rfind("Ds", 0) == 0) return "B";
    if (ln.link.rfind("Dx", 0) == 0) return "C";
    return "0";
}

void put(const char* field, const Value& v) { xb::fieldPut(field, v); }

// The master row of the account, current in MASTER; false when there is none.
bool onAccount(areas::Keep& keep, std::string_view account) {
    // Seeks on order 1 with the padded code. After a false result, the caller must not read or
    // write MASTER fields.
    if (!keep.select("MASTER")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(code5Ledgerprint(account)), 0);
}

}  // namespace

bool writeWorkTables(const Ledger& l, const std::string& party) {
    areas::Keep keep;
    if (!openWorkTable("voucher",
                       {{"TDE", 'C', 8, 0},
                        {"TCE", 'C', 5, 0},
                        {"TAT", 'N', 13, 2},
                        {"TVR", 'C', 8, 0},
                        {"TTE", 'C', 1, 0},
                        {"TDE1", 'C', 8, 0},
                        {"DES", 'C', 200, 0}},
                       "voucher", "TDE+TVR"))
        return false;
    for (const Line& ln : l.lines) {
        // Only lines that carry a source link ("D" and at least two more characters) go into
        // voucher, so the B/F and C/F lines are left out. vcash below takes every line in order.
        if (ln.link.size() < 3 || ln.link[0] != 'D') continue;
        xb::dbAppend();
        put("TDE", Value::str(ln.date));
        put("TCE", Value::str(ln.account));
        // TAT stores credit minus debit, so a debit of 250 is written as -250.00.
        put("TAT", Value::num(ln.credit - ln.debit, 2));
        put("TVR", Value::str(ln.source));
        put("TTE", Value::str(kindOf(ln)));
        put("TDE1", Value::str(ln.due));
        put("DES", Value::str(ln.text));
    }
    // The voucher rows are committed before vcash is opened. If vcash then fails, voucher stays
    // written and open.
    xb::dbCommit();
    if (!openWorkTable("vcash",
                       {{"PART", 'C', 100, 0},
                        {"CRAT", 'N', 14, 2},
                        {"DRAT", 'N', 14, 2},
                        {"VDE", 'C', 8, 0},
                        {"FLINK", 'C', 20, 0},
                        {"IIC", 'C', 5, 0},
                        {"VTR", 'C', 8, 0},
                        {"PART1", 'C', 200, 0},
                        {"PART2", 'C', 200, 0},
                        {"TDE1", 'C', 8, 0},
                        {"QU1", 'N', 12, 3},
                        {"QU2", 'N', 12, 3},
                        {"QU3", 'N', 13, 2}},
                       "vcash", "FLINK"))
        return false;
    for (const Line& ln : l.lines) {
        xb::dbAppend();
        put("PART", Value::str(ln.text));
        put("CRAT", Value::num(ln.credit, 2));
        put("DRAT", Value::num(ln.debit, 2));
        put("VDE", Value::str(ln.date));
        put("FLINK", Value::str(ln.link));
        // The opening and closing lines name the party of a ledger of one account.
        put("IIC", Value::str(ln.account.empty() && ln.link.size() == 1 ? party : ln.account));
        put("VTR", Value::str(ln.source));
        put("PART2", Value::str(ln.text));
        put("TDE1", Value::str(ln.due));
    }
    xb::dbCommit();
    return true;
}

int ledgerPage(std::string_view account) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    // Returns 0 when the account has no master row.
    return onAccount(keep, account) ? int(xb::fieldGet("PGNO").n()) : 0;
}

void setLedgerPage(std::string_view account, int page) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!onAccount(keep, account)) return;
    // The page is clamped to 0 to 9999 and written under the record lock, and it is committed
    // before the lock is released.
    RECLOCK();
    xb::fieldPut("PGNO", Value::num(std::clamp(page, 0, 9999)));
    xb::dbCommit();
    UN_LOCK();
}

namespace {

// Ends a statement run: the output the statements left open is closed, a disk file shown, and the
// work tables closed.
void endStatements(bool open, bool disk, bool shown = true) {
    // OPRINT("1"), clearing the printer target and closing the format cache end the output. A disk
    // file is shown only when SCN1 still marks a disk run.
    if (open) {
        OPRINT("1");
        xb::setPrinterTo("");
        closeFormatCache();
        if (disk && shown && rs::SCN1.isTrue()) DVIEW(xb::alltrim(rs::MFNAME.text()));
    }
    // SCN1 is reset and any open voucher or vcash area is closed even when no output was open, so
    // a failed run leaves no work tables behind.
    rs::SCN1.set(Value::logic(false));
    for (const char* t : {"voucher", "vcash"})
        if (const int a = xb::areaOf(t); a != 0) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
}

}  // namespace

std::string printLedger(const std::string& account, std::string_view first, std::string_view last,
                        const PrintRun& run) {
    return printLedgers({account}, first, last, run);
}

std::string printLedgers(const std::vector<std::string>& accounts, std::string_view first, std::string_view last,
                         const PrintRun& run) {
    // The first three characters of the format are the report code, and its body procedure is
    // looked up before each ledger prints.
    const std::string code = run.format.substr(0, 3);
    const std::string body = reportBodyName(code);
    const bool disk = !run.file.empty();
    // The ledgers, each alone or all as one.
    std::vector<std::vector<std::string>> ledgers;
    if (run.consolidate)
        ledgers.push_back(accounts);
    else
        for (const std::string& a : accounts) ledgers.push_back({a});
    // A disk file, or a printer without page eject, takes every ledger in one output.
    const bool oneOutput = disk || !run.eject;
    bool open = false;
    for (const std::vector<std::string>& set : ledgers) {
        const Ledger l = build(set, first, last);
        // An account without entries or opening is left out.
        if (l.lines.size() <= 2 && l.opening == 0 && l.closing == 0) continue;
        if (!open) {
            rs::SCN1.set(Value::logic(disk));
            if (disk) rs::MFNAME.set(Value::str(run.file));
        }
        // This check runs only once a ledger has something to print. A_PRINT1 is called for the
        // message only if no output is open yet, and any open output is closed before returning.
        if (body.empty() || !xb::findProc(body)) {
            if (!open) A_PRINT1(run.format);  // tells which body is missing and leaves no file behind
            endStatements(open, disk, !run.mail);
            return "Incomplete Module :" + (body.empty() ? run.format : body);
        }
        if (!writeWorkTables(l, set.size() == 1 ? set.front() : std::string())) {
            endStatements(open, disk, !run.mail);
            return "Unable to create vcash";
        }
        // With eject, each ledger advances PG. Without it, PG advances only while it is 0 or
        // below, so PG 0 becomes 1 and later ledgers continue the caller's count.
        if (run.eject || prs::PG.number() <= 0) prs::PG.set(Value::num(prs::PG.number() + 1));
        // The start page is stored only for a ledger of a single account.
        if (run.pageNumbers && set.size() == 1) setLedgerPage(set.front(), int(prs::PG.number()));
        A_PRINT1(run.format, 1, open);
        // The statement leaves its output open for the next ledger; another report closed its own.
        open = code == "016";
        if (open && !oneOutput) {
            endStatements(true, disk, !run.mail);
            open = false;
        }
    }
    endStatements(open, disk, !run.mail);
    return {};
}

StatementLayout statementLayout(const std::string& format) {
    StatementLayout f;
    std::string head, body;
    {
        areas::Keep keep;
        areas::OpenIfNeeded crforms("crforms", "crforms");
        keep.keepAlias("crforms");
        // standOnPrintFormat positions crforms on the format's first four characters. FCO plus
        // FNO, followed by FHD1 or FHD3, gives the chforms keys of the heading and body sections.
        // With no format both keys stay empty and every flag stays false.
        if (standOnPrintFormat(xb::alltrim(format).substr(0, 4))) {
            const std::string k = ftext("FCO") + ftext("FNO");
            head = k + ftext("FHD1");
            body = k + ftext("FHD3");
        }
    }
    // The upper-case text of a section's rows.
    auto rows = [](const std::string& key) {
        std::string all;
        areas::Keep keep;
        areas::OpenIfNeeded chforms("chforms", "chforms");
        if (key.empty() || !keep.select("chforms")) return all;
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(key), 0);
        // Rows are read from the seek for as long as NN equals the key, passing over deleted rows.
        // The text is upper-cased so the codes match whatever their case.
        for (; !xb::eof() && ftext("NN") == key; xb::dbSkip())
            if (!xb::deleted()) all += xb::upper(ftext("ND1")) + "\n";
        return all;
    };
    const std::string h = rows(head), b = rows(body);
    auto has = [](const std::string& text, const char* code) { return text.find(code) != std::string::npos; };
    f.entryNumbers = has(b, "C024");
    f.reversed = has(h, "H013");
    f.stock = has(h, "H015") || has(h, "H016") || has(h, "H031") || has(h, "H036");
    f.h017 = has(h, "H017");
    f.h018 = has(h, "H018");
    f.h041 = has(h, "H041");
    // Each flag is also published as a public variable for the report body to read.
    for (const auto& [name, on] : {std::pair{"FC024", f.entryNumbers},
                                   {"MH013", f.reversed},
                                   {"STKQTY", f.stock},
                                   {"IH017", f.h017},
                                   {"IH018", f.h018},
                                   {"IH041", f.h041}})
        xb::Var(name).setPublic(Value::logic(on));
    return f;
}

std::vector<IndexLine> indexLines(const std::string& schedule, bool storedPages) {
    std::vector<IndexLine> out;
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return out;
    xb::dbSetOrder(1);
    xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string code = ftextTrim("MCE");
        // A non-empty schedule keeps only the codes it prefixes, in the code order of order 1.
        // Blank codes are always dropped.
        if (code.empty() || (!schedule.empty() && code.rfind(schedule, 0) != 0)) continue;
        IndexLine ln;
        ln.code = code;
        ln.text = code + ":" + ftextTrim("MNE") + " " + ftextTrim("CA2");
        ln.page = storedPages ? xb::strNum(xb::fieldGet("PGNO").n(), 5, 0) : "-----";
        out.push_back(ln);
    }
    // Only the full index is sorted again, by the upper-cased text after "code:", which is name
    // then address line. The stable sort keeps code order among equal texts.
    if (schedule.empty())
        std::stable_sort(out.begin(), out.end(), [](const IndexLine& a, const IndexLine& b) {
            return xb::upper(a.text.substr(a.code.size() + 1)) < xb::upper(b.text.substr(b.code.size() + 1));
        });
    return out;
}

bool printIndex(const std::vector<IndexLine>& lines) {
    const bool shortPage = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3";
    // For example, PGBREAK 0 gives 60, or 50 for printer type "1" or control "3".
    const int pageBreak = int(rs::PGBREAK.number() > 0 ? rs::PGBREAK.number() : 60) - (shortPage ? 10 : 0);
    std::string font = "A";
    double row = 0;
    bool abort = false;
    auto heading = [&](const char* key) {
        HDRLedgerprint.setPublic(Value::str(key));
        PHEAD(false, font, 80, row, abort);
        return !abort;
    };
    prs::PG.set(Value::num(1));
    if (!heading("h05")) return false;
    for (const IndexLine& ln : lines) {
        // The break is tested before each account. A page ends with an 85-dash rule, "Contd." on
        // the next row, an eject and a new "h05" heading with PG one higher.
        if (row > pageBreak) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(85, '-'));
            xb::printerPos(int(row) + 1, 74);
            xb::printerOut("Contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = 0;
            if (!heading("h05")) return false;
        }
        // Each account's text is cut to 66 characters and printed through the "d05" heading. A
        // stop by the user during any heading returns false.
        LX_HEAD.setPublic(Value::str(xb::left(ln.text, 66)));
        LX_PAGE.setPublic(Value::str(ln.page));
        if (!heading("d05")) return false;
    }
    // The index ends with an 80-dash rule and a final eject.
    xb::printerPos(int(row), 0);
    xb::printerOut(std::string(80, '-'));
    xb::eject();
    return true;
}

}  // namespace kx::ledger
