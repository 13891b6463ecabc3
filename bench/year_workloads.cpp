// What a user waits for on a year of a firm: the year of bench/year_firm.h (100,000 bill lines
// over 20,000 bills, 5,000 receipts, 200 parties, 500 items), each job run in a process of its
// own that opens the firm from the tables as kxeval --firm opens it on a LAN node, with the disk's
// syncs on, beside one plain pass over the tables the job reads (in the same process, before the
// job). Prints job, seconds, floor (the plain pass), ratio and the target, and what the job asked
// of the disk in its first run: the most opens of one table or index file (and which) and the disk
// syncs (fsync, fdatasync and syncfs), counted from outside the system's code by the shim
// bench/shim/file_counts.cpp that the program loads ahead of the C library (it starts itself
// again with LD_PRELOAD naming it). Below a job's row: every file it opened more than twice, and
// every sync by the file's name.
//
//   bench_year_workloads [folder] [job ...]
//
// folder keeps the year between runs (default: $TMPDIR/kx_year); without jobs every job runs.
// Targets: every report within 5 times its plain pass; the year's recalculation within 60 s; no
// table or index opened more than twice a job; no disk sync of a table by a report beyond the
// results it stores (a saving job syncs what it saves). With KX_YEAR_OUTPUTS set each job runs once and the reports'
// results are written into the tree's YEAROUT folder beside the files the jobs print there, for comparing two builds
// with cmp.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backoffice/bills_batch.h"
#include "bench/year_firm.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/books.h"
#include "reports/engine.h"
#include "reports/final_accounts.h"
#include "reports/pending.h"
#include "reports/register.h"
#include "reports/stock_statement.h"
#include "reports/trial.h"
#include "returns/gstr1.h"
#include "returns/gstr3b.h"
#include "returns/returntables.h"
#include "runtime/sys/files.h"
#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/value/strings.h"
#include "select/ledger.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
using Clock = std::chrono::steady_clock;

xb::HeadlessTerminal* gTerm = nullptr;  // the job's screen
double gSink = 0;                       // what the plain passes read, kept from the optimiser

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The opens and disk syncs counted so far by the shim, by file name ("syncfs" for a whole file
// system's); empty without the shim.
struct FileCount {
    unsigned long opens = 0, syncs = 0;
};
using FileCounts = std::map<std::string, FileCount>;

FileCounts fileCounts() {
    FileCounts out;
    using Read = size_t (*)(char*, size_t);
    const auto read = reinterpret_cast<Read>(::dlsym(RTLD_DEFAULT, "kx_file_counts"));
    if (!read) return out;
    std::string text(read(nullptr, 0) + 1, '\0');
    read(text.data(), text.size());
    char name[256];
    unsigned long opens = 0, syncs = 0;
    for (const char* p = text.c_str(); std::sscanf(p, "%lu %lu %255s", &opens, &syncs, name) == 3;) {
        out[name] = {opens, syncs};
        p = std::strchr(p, '\n');
        if (!p) break;
        ++p;
    }
    return out;
}

// What changed from before to after.
FileCounts countsSince(const FileCounts& before, const FileCounts& after) {
    FileCounts d;
    for (const auto& [name, c] : after) {
        const auto b = before.find(name);
        const FileCount was = b == before.end() ? FileCount{} : b->second;
        if (c.opens > was.opens || c.syncs > was.syncs) d[name] = {c.opens - was.opens, c.syncs - was.syncs};
    }
    return d;
}

// With the results asked for (KX_YEAR_OUTPUTS), a report's text written into the tree's YEAROUT
// folder.
bool gRecord = false;

// One pass over every record of the firm's tables, in natural order, each record's first field
// read: the floor a job reading those tables is set against.
double plainPass(const std::vector<const char*>& tables) {
    double sum = 0;
    const std::string x = xb::rtrim(kx::rs::XDI.text());
    for (const char* t : tables) {
        if (!xb::dbUseArea(true, x + "\\" + t, std::string("PLAIN_") + t, 1)) continue;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) sum += double(xb::fieldGet(1).s().size());
        xb::dbCloseArea();
    }
    return sum;
}

std::string ymd(int32_t j) { return xb::dateToDtos(j); }
std::string yearFrom() { return ymd(kxyear::yearStart()); }
std::string yearTo() { return ymd(kxyear::yearEnd()); }
// The second month of the year.
std::string monthFrom() { return ymd(kxyear::yearStart() + 30); }
std::string monthTo() { return ymd(kxyear::yearStart() + 60); }

// The run state the returns menu leaves for the returns.
void returnsOptions() {
    for (const auto& [name, v] :
         std::initializer_list<std::pair<const char*, Value>>{{"FGSTIN", Value::str("27AAAPD1234D1ZK")},
                                                              {"HOMSTATE", Value::str("R")},
                                                              {"MHEAD", Value::str("1")},  // the section CSV files
                                                              {"MVERSION", Value::str("3")},
                                                              {"HSUMM", Value::str("2")},
                                                              {"MUPLOAD", Value::str("N")},
                                                              {"MCHARS", Value::str("&,.+*%!'()\\/-:\"")},
                                                              {"MHSNSIZE", Value::num(8)},
                                                              {"SRSFLAG", Value::logic(false)}})
        xb::Var(name).setPublic(v);
}

// The tables the GST returns menu holds open for a return: the firm's, and the return's work
// tables of the node's work folder (emptied and indexed) with the layout of the program folder.
struct ReturnsOpen {
    kx::ReturnTables firm{{{"customer", {"ccc"}},
                           {"master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"}},
                           {"product", {"xiic"}},
                           {"area", {"ace"}},
                           {"btemp", {"bde", "bbn1", "bsc"}},
                           {"bills", {"bbn", "bic"}},
                           {"pbills", {"pbbn", "pbic"}},
                           {"pbtemp", {"pbde", "pbbn1", "pbsc"}},
                           {"nara1", {}}}};
    ReturnsOpen() {
        const std::string y = kx::folders::ydi();
        struct Ix {
            const char *table, *file, *key;
        };
        static const Ix kIndexes[] = {
            {"gstr1d", "tgstr1d", "MREPORT+SREPORT+SUBPART+SUMMHEAD"},
            {"gstr1d", "tgstr1dd", "MREPORT+SREPORT+SUBPART+RDATE"},
            {"gstr1t", "tgstr1t", "SUMMHEAD"},
            {"gstr1e", "tgstr1e", "MREPORT+SREPORT+BILLDT+BILLNO+TAXRATE"},
            {"gstr1h", "tgstr1h", "MREPORT+SREPORT+SUBPART+STR(ROWNO+10,2)+STR(COLSEQ+10,2)"}};
        for (const char* t : {"gstr1h", "gstr1d", "gstr1t", "gstr1e", "jsondbf"}) {
            const bool layout = std::string(t) == "gstr1h" || std::string(t) == "jsondbf";
            const std::string file = (layout ? kx::folders::czdi() : y) + "\\" + t;
            if (!xb::fileExists(file + ".dbf") || !xb::dbUseArea(true, file, t, layout ? 1 : 0)) continue;
            if (!layout) xb::dbZap();
            std::vector<std::string> made;  // last to first, as the menu makes them: the first made stays open
            for (auto ix = std::rbegin(kIndexes); ix != std::rend(kIndexes); ++ix)
                if (std::string(ix->table) == t && xb::dbCreateIndex(y + "\\" + ix->file, ix->key))
                    made.insert(made.begin(), ix->file);
            for (size_t i = 1; i < made.size(); ++i) xb::dbSetIndex(y + "\\" + made[i]);
            xb::dbSetOrder(made.empty() ? 0 : 1);
        }
    }
    ~ReturnsOpen() {
        for (const char* t : {"gstr1h", "gstr1d", "gstr1t", "gstr1e", "jsondbf"})
            if (const int a = xb::areaOf(t)) {
                xb::dbSelectArea(a);
                xb::dbCloseArea();
            }
    }
    ReturnsOpen(const ReturnsOpen&) = delete;
    ReturnsOpen& operator=(const ReturnsOpen&) = delete;
};

std::string outFolder() {
    const std::string f = xb::rtrim(kx::rs::YDI.text()) + "\\YEAROUT";
    fs::create_directories(xb::hostPath(f, true));
    return f;
}

void record(const char* file, const std::function<void(std::ostream&)>& write) {
    if (!gRecord) return;
    std::ofstream out(xb::hostPath(outFolder() + "\\" + file, true), std::ios::binary);
    out.setf(std::ios::fixed);
    out.precision(2);
    write(out);
}

void recordFigures(std::ostream& o, const kx::balances::Figures& f) {
    o << ' ' << f.opening << ' ' << f.closing << ' ' << f.openDr << ' ' << f.openCr << ' ' << f.periodDr << ' '
      << f.periodCr << ' ' << f.closeDr << ' ' << f.closeCr << ' ' << f.pdebit << ' ' << f.pcredit << ' ' << f.polddpr
      << '\n';
}

void recordColumns(const char* file, const kx::finals::TwoColumns& t) {
    record(file, [&](std::ostream& o) {
        for (const auto* side : {&t.left, &t.right}) {
            for (const kx::finals::Entry& e : *side)
                o << e.text << ' ' << e.amount << ' ' << e.member << e.blank << '\n';
            o << "--\n";
        }
        o << t.leftTotal << ' ' << t.rightTotal << '\n';
    });
}

// What a job needs in hand before its clock starts: nothing, the bill entry's tables with a
// bill filled, or those tables and the year's sales.
enum class Setup { None, Bill, Sales };

struct Job {
    const char* name;
    std::vector<const char*> reads;  // the tables of its plain pass (none: no floor)
    double target;                   // times the floor, or seconds when there is no floor
    std::function<bool(std::string& why)> run;
    Setup setup = Setup::None;
    int repeat = 5;  // runs in the job's process; the best is shown
    // The files a report stores its results in ("syncfs": a valuation's one sync of what it
    // stores): their syncs are the job's own output.
    std::vector<std::string> stores = {};
};

// Whether a sync of the file is the job's own: any of a job that saves, of a report only its
// stored results'.
bool ownSync(const Job& j, const std::string& file) {
    return j.setup != Setup::None || std::find(j.stores.begin(), j.stores.end(), file) != j.stores.end();
}

bool gstr1(std::string& why) {
    returnsOptions();
    ReturnsOpen open;
    const std::string said = kx::GSTR1(outFolder(), yearFrom(), yearTo());
    if (said.find("prepared") == std::string::npos) return why = said, false;
    return true;
}

bool gstr3b(std::string& why) {
    returnsOptions();
    ReturnsOpen open;
    const std::string said = kx::GSTR3B(outFolder(), monthFrom(), monthTo());
    if (said.find("prepared") == std::string::npos) return why = said, false;
    return true;
}

bool trialBalance(std::string& why) {
    kx::trial::Options o;
    o.yearStart = o.start = yearFrom();
    o.end = yearTo();
    const kx::trial::Result r = kx::trial::build(o);
    if (r.rows.empty()) why = "no rows";
    record("trial.txt", [&](std::ostream& out) {
        for (const kx::trial::Row& row : r.rows) {
            out << row.code << ' ' << row.name << ' ' << row.group << ' ' << row.sortKey << ' ' << row.flag;
            recordFigures(out, row.f);
        }
        for (const kx::trial::Group& g : r.groups) {
            out << g.key << ' ' << g.name << ' ' << g.sortKey << ' ' << g.flag;
            recordFigures(out, g.f);
        }
        recordFigures(out, r.totals);
    });
    return !r.rows.empty();
}

kx::finals::TradingChoice trading() {
    kx::finals::TradingChoice c;
    c.start = yearFrom();
    c.end = yearTo();
    c.method = '0';  // first in first out
    return c;
}

bool tradingAccount(std::string& why) {
    const kx::finals::TradingChoice c = trading();
    if (!kx::finals::valueStock(c)) return why = "the closing stock was not valued", false;
    const kx::finals::TwoColumns t = kx::finals::buildTrading(c);
    recordColumns("trading.txt", t);
    return !t.left.empty();
}

bool balanceSheet(std::string&) {
    double net = 0;
    recordColumns("profit.txt", kx::finals::buildProfitAndLoss(yearTo(), 0, &net));
    const kx::finals::TwoColumns b = kx::finals::buildBalanceSheet(yearTo(), net);
    recordColumns("balance.txt", b);
    return !b.left.empty() || !b.right.empty();
}

bool stockStatement(std::string& why) {
    kx::stock::StatementOptions o;
    o.start = yearFrom();
    o.last = yearTo();
    o.values = true;
    const std::vector<kx::stock::StatementRow> rows = kx::stock::buildStatement(o);
    record("stock.txt", [&](std::ostream& out) {
        for (const kx::stock::StatementRow& r : rows)
            out << r.item << ' ' << r.head << ' ' << r.date << ' ' << r.opening << ' ' << r.purchases << ' ' << r.sales
                << ' ' << r.purchaseValue << ' ' << r.saleValue << ' ' << r.openingValue << '\n';
    });
    if (rows.size() < size_t(kxyear::kItems)) why = "rows: " + std::to_string(rows.size());
    return rows.size() >= size_t(kxyear::kItems);
}

// Stmts > J as typed: BILLS (New format), List, the dialog's defaults, the built-in list viewed,
// every bill ("A"), the view left.
bool pendingAll(std::string& why) {
    xb::HeadlessTerminal& term = *gTerm;
    term.type("{Enter}{Enter}");                       // the report, the list
    term.type("{Enter}{Enter}{Enter}{Enter}");         // the four dates
    term.type("{Enter}{Enter}{Enter}{Enter}{Enter}");  // VIEW, receivables, ..., no consolidation
    term.type("N");                                    // not age-wise
    term.type("A");                                    // every bill
    term.type("{Esc}");                                // the view left
    kx::pending::KRPRG10();
    record("pending.txt", [&](std::ostream& out) { out << term.dump(); });
    if (term.keysLeft()) why = "the report left keys:\n" + term.dump();
    return term.keysLeft() == 0;
}

bool busiestLedger(std::string& why) {
    const kx::ledger::Ledger l = kx::ledger::build({kxyear::busiestParty()}, yearFrom(), yearTo());
    record("ledger.txt", [&](std::ostream& out) {
        out << l.title << ' ' << l.opening << ' ' << l.closing << '\n';
        for (const kx::ledger::Line& x : l.lines)
            out << x.date << ' ' << x.text << ' ' << x.credit << ' ' << x.debit << ' ' << x.balance << ' ' << x.link
                << ' ' << x.account << ' ' << x.source << ' ' << x.settlement << ' ' << x.due << '\n';
    });
    if (l.lines.size() < 1000) why = "lines: " + std::to_string(l.lines.size());
    return l.lines.size() >= 1000;
}

bool dayBook(std::string& why) {
    kx::books::Options o;
    o.from = yearFrom();
    o.to = yearTo();
    o.book = kx::books::Book::Day;
    kx::books::Books b(o);
    if (const std::string w = b.prepare(); !w.empty()) return why = w, false;
    const fs::path file = xb::hostPath(outFolder() + "\\daybook.txt", true);
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return why = "no day-book file", false;
    kx::books::Day d;
    long rows = 0;
    while (b.next(d))
        for (const kx::books::Row& r : d.rows) {
            std::fprintf(f, "%-50.50s %13.2f\n", r.text.c_str(), r.amount);
            ++rows;
        }
    std::fclose(f);
    if (rows == 0) why = "no rows";
    return rows > 0;
}

bool salesRegister(std::string& why) {
    kx::reg::RegisterTables tables(false);
    kx::reg::openWorkTable();
    kx::reg::GatherOptions g;
    g.from = monthFrom();
    g.to = monthTo();
    const int copied = kx::reg::gather(g);
    for (const char* n : {"MSEQ1", "MSEQ2"}) xb::declarePublic(n, Value::str("0"));
    xb::declarePublic("MSEQ", Value::num(0));
    xb::declarePublic("MDATE1", Value::str(g.from));
    xb::declarePublic("MDATE2", Value::str(g.to));
    kx::rs::F_ASKPRN.set(Value::str("0"));
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::O_PRG.set(Value::str(" "));
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::SCN1.set(Value::logic(true));
    kx::rs::MFNAME.set(Value::str(outFolder() + "\\register.txt"));
    kx::A_PRINT3("0111");
    kx::reg::closeWorkTable();
    if (copied == 0) why = "no bills";
    return copied > 0;
}

// The bill in hand is filled before the clock starts (see main): the save alone is timed.
bool saveBill(std::string& why) {
    if (!kx::ETBILL()) return why = "the bill was refused", false;
    return true;
}

// How many of the year's sales the recalculations take: KX_YEAR_RECALC_BILLS for a shorter run
// (its time is then also shown scaled to the year), else all.
size_t recalcLimit() {
    const char* n = std::getenv("KX_YEAR_RECALC_BILLS");
    return n && std::atol(n) > 0 ? size_t(std::atol(n)) : 0;
}

// Operation 3 of the sales bills' batch ("C.Recalc Sale Bills.", "RoundOff") over every sale of
// the year.
std::vector<uint32_t> yearSales() {
    std::vector<uint32_t> recs;
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BBN").s().front() != '*') recs.push_back(xb::recNo());
    if (recalcLimit() && recs.size() > recalcLimit()) recs.resize(recalcLimit());
    return recs;
}

std::vector<uint32_t> gRecalc;

bool recalculation(std::string& why) {
    kx::BillBatchRequest r;
    r.op = kx::BillBatchOp::Recalc;
    r.roundOff = true;
    const kx::BillBatchOutcome o = kx::runBillBatch(r, gRecalc);
    if (o.done != long(gRecalc.size()))
        why = std::to_string(o.done) + " of " + std::to_string(gRecalc.size()) + " bills recalculated" +
              (o.refused.empty() ? std::string() : "; " + o.refused.front().first + ": " + o.refused.front().second);
    return o.done == long(gRecalc.size());
}

const std::vector<Job>& jobs() {
    static const std::vector<Job> all = {
        {"GSTR-1 of the year", {"btemp", "bills", "nara1", "pbtemp", "pbills", "master", "customer"}, 5, gstr1},
        {"GSTR-3B of a month", {"btemp", "bills", "nara1", "pbtemp", "pbills", "master", "customer"}, 5, gstr3b},
        {"trial balance", {"master", "cash1", "cash2", "stock1", "stock2", "area"}, 5, trialBalance},
        {"trading account",
         {"master", "cash1", "cash2", "product", "bills", "pbills", "godown", "cstock", "stock1", "stock2"},
         5,
         tradingAccount,
         Setup::None,
         5,
         {"sysmain.dbf", "sysmain.ntx", "syncfs"}},  // the gross result; the closing stock valued
        {"balance sheet",
         {"master", "cash1", "cash2", "stock1", "stock2", "cstock"},
         5,
         balanceSheet,
         Setup::None,
         5,
         {"sysmain.dbf", "sysmain.ntx"}},  // the net result
        {"stock statement with values",
         {"bills", "pbills", "godown", "nara1", "product", "master", "cstock"},
         5,
         stockStatement},
        {"pending bills \"A\"",
         {"btemp", "nara1", "bpaid", "trans"},
         3,
         pendingAll,
         Setup::None,
         5,
         {"master.dbf", "mce.ntx", "syncfs"}},  // the parties' balances stored in their accounts
        {"busiest party's ledger", {"master", "trans", "btemp", "pbtemp", "cash1", "cash2"}, 5, busiestLedger},
        {"day book",
         {"trans", "btemp", "pbtemp", "bills", "pbills", "nara1", "nara", "master", "cash1", "cash2"},
         5,
         dayBook},
        {"sales register of a month", {"btemp", "bills", "nara1", "master"}, 5, salesRegister},
        {"saving a bill", {}, 0.1, saveBill, Setup::Bill},
        {"recalculation of the year", {}, 60, recalculation, Setup::Sales, 1},
    };
    return all;
}

// Runs job in a process of its own; its seconds, floor and the files its first run opened and
// synced come back through a pipe.
bool runJob(const fs::path& base, const Job& job, double& seconds, double& floor, FileCounts& counts,
            std::string& why) {
    int fds[2];
    if (::pipe(fds) != 0) return why = "no pipe", false;
    std::fflush(nullptr);  // the child must not print what this process holds to print
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string reason;
        double s = -1, f = 0;
        FileCounts first;
        // The screen of the job's process: a question no job answers is left with Esc.
        xb::HeadlessTerminal term({xb::HeadlessTerminal::OnEmpty::ReturnKey, xb::K_ESC, 100, 1000});
        gTerm = &term;
        if (kxyear::openFirm(base, reason)) {
            kx::declarePrintRunState();
            if (job.setup != Setup::None) {
                kx::rs::F_GSTSYS.set(Value::str("1"));
                if (!kx::openSaleTables(&reason)) reason = "the sale tables: " + reason;
                kx::indexBillTables();
                if (job.setup == Setup::Bill)
                    kxyear::detail::fillSale(kxyear::kSales);
                else
                    gRecalc = yearSales();
            }
            // Taken turn about, the best of each: the machine's load falls on both alike.
            const int repeat = gRecord ? 1 : job.repeat;
            for (int i = 0; i < repeat && reason.empty(); ++i) {
                if (!job.reads.empty()) {
                    const auto t = Clock::now();
                    gSink += plainPass(job.reads);
                    f = i == 0 ? since(t) : std::min(f, since(t));
                }
                try {
                    if (job.setup == Setup::Bill && i > 0) kxyear::detail::fillSale(kxyear::kSales + i);
                    const FileCounts before = fileCounts();
                    const auto t = Clock::now();
                    if (!job.run(reason)) break;
                    s = s < 0 ? since(t) : std::min(s, since(t));
                    if (i == 0) first = countsSince(before, fileCounts());
                } catch (const std::exception& e) {
                    reason = std::string("stopped: ") + e.what() + "\n" + term.dump();
                }
            }
            if (!reason.empty()) s = -1;
        } else {
            reason = "the firm did not open: " + reason;
        }
        try {
            kx::closeFirmForScript();
        } catch (const std::exception&) {
        }
        std::string out = std::to_string(s) + " " + std::to_string(f) + "\n";
        for (const auto& [name, c] : first)
            out += std::to_string(c.opens) + " " + std::to_string(c.syncs) + " " + name + "\n";
        out += "\x1e" + reason;
        (void)!::write(fds[1], out.data(), out.size());
        ::close(fds[1]);
        std::fflush(nullptr);
        ::_exit(s >= 0 ? 0 : 1);
    }
    ::close(fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    ::close(fds[0]);
    int st = 0;
    ::waitpid(child, &st, 0);
    const size_t end = got.find('\x1e');
    if (end == std::string::npos || std::sscanf(got.c_str(), "%lf %lf", &seconds, &floor) < 2) {
        why = "the job's process ended without a figure";
        return false;
    }
    counts.clear();
    char name[256];
    unsigned long opens = 0, syncs = 0;
    for (size_t at = got.find('\n') + 1; at < end; at = got.find('\n', at) + 1)
        if (std::sscanf(got.c_str() + at, "%lu %lu %255s", &opens, &syncs, name) == 3) counts[name] = {opens, syncs};
    why = got.substr(end + 1);
    return seconds >= 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(KX_FILE_COUNTS_LIB) && !defined(__SANITIZE_ADDRESS__)
    // The counting shim loaded ahead of the C library: the program starts itself again with it (not
    // under the address sanitizer, whose runtime must come first).
    if (!::dlsym(RTLD_DEFAULT, "kx_file_counts") && !std::getenv("KX_YEAR_NO_COUNTS") &&
        fs::exists(KX_FILE_COUNTS_LIB)) {
        ::setenv("KX_YEAR_NO_COUNTS", "1", 1);  // once: a shim that does not load is not asked for again
        const char* pre = std::getenv("LD_PRELOAD");
        ::setenv("LD_PRELOAD", (std::string(KX_FILE_COUNTS_LIB) + (pre && *pre ? std::string(":") + pre : "")).c_str(),
                 1);
        ::execv("/proc/self/exe", argv);
    }
#endif
    gRecord = std::getenv("KX_YEAR_OUTPUTS") != nullptr;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp") / "kx_year";
    std::vector<std::string> only(argv + (argc > 1 ? 2 : 1), argv + argc);
    std::string why;
    std::printf("The year in %s: ", base.c_str());
    std::fflush(stdout);
    const auto made = Clock::now();
    if (!kxyear::makeYear(fs::absolute(base), why)) {
        std::printf("not made: %s\n", why.c_str());
        return 1;
    }
    std::printf("ready (%.1f s)\n\n", since(made));
    const bool counted = ::dlsym(RTLD_DEFAULT, "kx_file_counts") != nullptr;
    if (!counted) std::printf("(the opens and syncs are not counted: the shim did not load)\n");
    std::printf("%-30s %8s %8s %7s %9s  %-18s %5s\n", "job", "seconds", "floor", "ratio", "target", "most opens",
                "syncs");
    bool met = true;
    for (const Job& j : jobs()) {
        if (!only.empty() && std::find(only.begin(), only.end(), j.name) == only.end()) continue;
        double seconds = 0, floor = 0;
        FileCounts counts;
        if (!runJob(fs::absolute(base), j, seconds, floor, counts, why)) {
            std::printf("%-30s failed: %s\n", j.name, why.c_str());
            met = false;
            continue;
        }
        const bool hasFloor = !j.reads.empty();
        const double ratio = hasFloor && floor > 0 ? seconds / floor : 0;
        // A shorter recalculation is judged by its time scaled to the year.
        const bool scaled = j.setup == Setup::Sales && recalcLimit() && recalcLimit() < size_t(kxyear::kSales);
        const double judged = scaled ? seconds * kxyear::kSales / double(recalcLimit()) : seconds;
        // The disk: no file opened more than twice; a report syncs no table (nor a file system).
        unsigned long most = 0, syncs = 0, tableSyncs = 0;
        std::string mostName = "-", often, synced;
        for (const auto& [name, c] : counts) {
            if (c.opens > most) most = c.opens, mostName = name;
            if (c.opens > 2) often += " " + name + " " + std::to_string(c.opens);
            if (c.syncs) synced += " " + name + " " + std::to_string(c.syncs);
            syncs += c.syncs;
            const bool table = name == "syncfs" || (name.size() > 4 && (name.compare(name.size() - 4, 4, ".dbf") == 0 ||
                                                                        name.compare(name.size() - 4, 4, ".ntx") == 0));
            if (table && !ownSync(j, name)) tableSyncs += c.syncs;
        }
        const bool diskOk = !counted || (most <= 2 && tableSyncs == 0);
        const bool ok = (hasFloor ? ratio <= j.target : judged <= j.target) && diskOk;
        met = met && ok;
        char target[32], floorText[32] = "-", ratioText[32] = "-", opensText[64] = "-", syncText[32] = "-";
        std::snprintf(target, sizeof target, hasFloor ? "<= %.0fx" : "<= %.1f s", j.target);
        if (hasFloor) {
            std::snprintf(floorText, sizeof floorText, "%.3f", floor);
            std::snprintf(ratioText, sizeof ratioText, "%.1fx", ratio);
        }
        if (counted) {
            std::snprintf(opensText, sizeof opensText, "%lu %s", most, mostName.c_str());
            std::snprintf(syncText, sizeof syncText, "%lu", syncs);
        }
        std::printf("%-30s %8.3f %8s %7s %9s  %-18s %5s%s\n", j.name, seconds, floorText, ratioText, target, opensText,
                    syncText, ok ? "" : "  MISSED");
        if (!often.empty()) std::printf("%-30s opened more than twice:%s\n", "", often.c_str());
        if (!synced.empty()) std::printf("%-30s synced:%s\n", "", synced.c_str());
        if (scaled)
            std::printf("%-30s %8.3f  (%zu bills timed, scaled to the year's %d)\n", "", judged, recalcLimit(),
                        kxyear::kSales);
        std::fflush(stdout);
    }
    return met ? 0 : 2;
}
