// The body of the dealer list (report "015"): the accounts of the work table mast in its order,
// one form or several across, pages before the start page counted and thrown away.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "backoffice/pricelists.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

// --- page arithmetic -----------------------------------------------------------------------------

int dealerSerial(int page, int index, int column, int perColumn, int across) {
    // The serial of a form: each earlier page holds perColumn * across forms and each earlier
    // column perColumn. Example: perColumn 10, across 3, page 2, index 4, column 1 gives 30 + 4 +
    // 0 = 34.
    return perColumn * across * (page - 1) + index + perColumn * (column - 1);
}

int dealerRecordsPerColumn(int breakRow, int printerRow, int recordLines) {
    // Rows left from the current printer row down to the break row, both counted.
    const int room = breakRow - printerRow + 1;
    // Always at least 1, so printAcross always moves on. Example: break row 60, printer row 10, 5
    // lines a record gives room 51, so 10 records.
    return recordLines < 1 || room < 1 ? 1 : std::max(1, room / recordLines);
}

StartPage::StartPage(int first) : first_(first) {}

// Output is discarded only while a start page above 1 has not been reached; a start page of 0 or 1
// prints everything.
void StartPage::at(int page) const { xb::setPrinterDiscard(first_ > 1 && page < first_); }

// Leaves the printer printing for whatever runs after the list.
StartPage::~StartPage() { xb::setPrinterDiscard(false); }

void printAcross(body::Frame& frame, const StartPage& start, size_t count, int across,
                 const std::function<int()>& perColumn, const std::function<void(size_t, int, int, int)>& at,
                 const std::string& bodyProc, const std::string& alias) {
    size_t first = 0;
    while (first < count) {
        // The page is read before any line of it prints, so every form on the page gets serials
        // from the same page number.
        const int page = int(prs::PG.number());
        // Recomputed on each page because the header can leave the printer at a different row.
        const int column = perColumn();
        // REPO015A reads PGSKIP to step its serial from one form across to the next.
        xb::Var("PGSKIP").setPublic(xb::Value::num(column));
        for (int i = 0; i < column && first + size_t(i) < count; ++i) {
            // The caller sets the serial and moves the work table before the line's forms are
            // filled.
            at(first + size_t(i), page, i, column);
            double row = xb::prow();
            PHEAD00(prs::HDR3.text(), row, bodyProc, alias);
        }
        // One page takes perColumn records down and across columns side by side.
        first += size_t(column) * size_t(across);
        // A break only while records remain, so no blank page follows the last one.
        if (first < count) {
            frame.pageBreakSection();
            frame.newPage();
            // The new page's number decides whether it is discarded, before its header prints.
            start.at(int(prs::PG.number()));
            frame.header();
        }
    }
}

namespace {

using body::setVar;

std::string numPricelistsPrint(double v, int width, int dec) { return xb::strNum(v, width, dec); }

// The number of a public variable of the caller; fallback when it was never made.
double publicNumberPricelistsPrint(const char* name, double fallback) {
    const xb::Var v{name};
    // A variable that was never made gives the fallback, so a caller needn't declare every option.
    return v.exists() ? v.number() : fallback;
}

// The figures an account adds to the list's sums.
struct DealerSums {
    double opening = 0, balance = 0, credits = 0, debits = 0;
    void add(const DealerSums& o) {
        opening += o.opening, balance += o.balance, credits += o.credits, debits += o.debits;
    }
};

// The credits and debits of the account's month totals of kind "0".
DealerSums monthTotalsOf(const std::string& code) {
    // All four figures start at zero, so an account without month totals adds nothing.
    DealerSums s;
    areas::OpenIfNeeded totals("CASH2", "cde2");
    areas::Keep keep;
    // Without CASH2 the account has no credits or debits.
    if (!keep.select("CASH2")) return s;
    xb::dbSetOrder(1);
    // The code arrives padded to 5 by dealerCode, so the key matches the stored CTE + CDE exactly.
    const std::string key = "0" + code;
    // The loop stops at the first row of another kind or account.
    for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        double credit = 0, debit = 0;
        totalsRowNet(&credit, &debit);
        s.credits += credit, s.debits += debit;
    }
    return s;
}

// The account code of the current record of the work table.
std::string dealerCode() {
    areas::Keep keep;
    // Padded to 5 so seeks and key comparisons match the stored width; blank when mast can't be
    // selected.
    return keep.select("mast") ? xb::padr(ftextTrim("MCE"), 5) : std::string();
}

// The group of the current record of the work table: its sort key without the name (GRP, blank
// when the table has no such field).
std::string dealerGroup() {
    areas::Keep keep;
    return keep.select("mast") && xb::fieldPos("GRP") > 0 ? ftext("GRP") : std::string();
}

// Moves the work table to the record.
void dealerAt(uint32_t rec) {
    areas::Keep keep;
    // When mast can't be selected the work table stays where it was.
    if (areas::select("mast")) xb::dbGoTo(rec);
}

// The variables of one account (the current record of mast); its sums and footer counts.
DealerSums fillDealer(int serial, DealerCount* count) {
    const std::string code = dealerCode();
    auto m = [&](const char* f) { return seekText("master", code, f); };
    auto c = [&](const char* f) { return seekText("customer", code, f); };
    const std::string dist = m("DIST"), type = m("CA7"), area = m("CA3"), terms = m("GTERM");
    // On a blank code substr gives a blank, so the lookup is for "g" alone.
    setVar("C001", body::codeBookName("g" + code.substr(0, 1)));
    setVar("C002", m("MNE"));
    setVar("C003", m("CUCODE"));
    const char* address[] = {"CA1", "CA4", "CA5", "CA6"};
    for (int i = 0; i < 4; ++i) setVar("C00" + std::to_string(4 + i), c(address[i]));
    const std::string areaName = seekText("area", area, "ANE");
    setVar("C008", areaName);
    setVar("C009", m("CA2"));
    setVar("C010", c("CPE"));
    setVar("C011", c("CTX"));
    setVar("C012", c("CCT"));
    setVar("C013", c("CGM"));
    // These variables are kept empty.
    for (const char* blank : {"C014", "C018", "C029", "C031"}) setVar(blank, "");
    setVar("C015", c("CDL"));
    setVar("C016", m("CDL1"));
    setVar("C017", numPricelistsPrint(seekNumber("customer", code, "CTT"), 10, 2));
    // Credits and debits come from the month totals; opening and closing balance from the master.
    DealerSums s = monthTotalsOf(code);
    s.opening = seekNumber("master", code, "MOB");
    s.balance = seekNumber("master", code, "MCB");
    setVar("C019", numPricelistsPrint(s.opening, 12, 2));
    setVar("C020", type.empty() ? std::string() : body::codeBookName("f" + type));
    setVar("C021", seekText("area1", m("DISTRICT"), "ANE"));
    // Terms "0" print Credit, "1" Cash, any other value Pending.
    setVar("C022", terms == "0" ? "Credit" : terms == "1" ? "Cash  " : "Pending");
    setVar("C023", std::to_string(serial));
    setVar("C024", numPricelistsPrint(s.balance, 12, 2));
    setVar("C025", numPricelistsPrint(s.credits, 12, 2));
    setVar("C026", numPricelistsPrint(s.debits, 12, 2));
    setVar("C027", seekText("master", m("BANK"), "MNE"));
    setVar("C028", seekText("area1", m("TRANS"), "ANE"));
    setVar("C030", xb::alltrim(code));
    const std::string other = m("TCE");
    setVar("C032",
           other.empty() ? std::string() : seekText("master", other, "MNE") + ":" + seekText("master", other, "CA2"));
    const std::string hold = m("HOLD");
    setVar("C033", hold == "H" || hold == "h" ? "Y" : "N");
    setVar("C034", m("ECC"));
    const std::string state = dist.empty() ? std::string() : body::codeBookName("x" + dist);
    setVar("C035", state);
    setVar("C036", seekText("area", m("RANG"), "ANE"));
    setVar("C037", seekText("area", m("DIVI"), "ANE"));
    setVar("C038", seekText("area", m("COLL"), "ANE"));
    double cash = 0;
    CASHRECP(code, cash);
    setVar("C039", numPricelistsPrint(cash, 12, 2));
    setVar("C040", c("CDL"));
    setVar("C041", c("CTX"));
    setVar("C042", CSV_ID(code));
    // REPO015A passes null, since the across path counts accounts in a pass of its own.
    if (count) *count = {dist, state, type, areaName};
    return s;
}

void sumVars(const DealerSums& s, char letter) {
    // The letter picks the set: D for a group footer, B for the list's footer.
    setVar(std::string(1, letter) + "019", numPricelistsPrint(s.opening, 12, 2));
    setVar(std::string(1, letter) + "024", numPricelistsPrint(s.balance, 12, 2));
    setVar(std::string(1, letter) + "025", numPricelistsPrint(s.credits, 12, 2));
    setVar(std::string(1, letter) + "026", numPricelistsPrint(s.debits, 12, 2));
}

// The serial REPO015A gives the record it fills next (forms across: set line by line).
int& acrossSerial() {
    // Shared by REPO015, which sets it for each line, and REPO015A, which steps it for each form.
    static int s = 0;
    return s;
}

}  // namespace

void REPO015A() {
    fillDealer(acrossSerial(), nullptr);
    // Steps by the number of records a column holds (PGSKIP, 1 when unset). Example: 10 a column
    // gives serials 1, 11, 21 across one line.
    acrossSerial() += int(publicNumberPricelistsPrint("PGSKIP", 1));
}

void REPO015() {
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc"), area("area", "ace"),
        area1("area1", "ace1");
    body::Frame frame;
    // The cash received (C039) reads the party's bills and vouchers.
    std::optional<areas::OpenIfNeeded> bills, vouchers;
    // The extra tables are opened only when the format prints the cash received.
    if (FormatNames::has(frame.names().all, "C039")) {
        bills.emplace("BTEMP", "bsc");
        vouchers.emplace("TRANS", "tce");
    }
    const StartPage start(int(publicNumberPricelistsPrint("SPAGE", 1)));
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", "");
    setVar("H006", "");
    std::vector<uint32_t> records;
    {
        areas::Keep keep;
        // Record numbers are gathered first, so moving the table later for lookups doesn't disturb
        // the walk; deleted records are left out.
        if (keep.select("mast"))
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) records.push_back(xb::recNo());
    }
    if (!records.empty()) dealerAt(records.front());
    // The area heading is taken from the first account; blank for an empty list.
    setVar("H007", records.empty() ? std::string() : seekText("area", seekText("master", dealerCode(), "CA3"), "ANE"));
    // Applied before the first header, so a discarded first page discards its header too.
    start.at(int(prs::PG.number()));
    frame.header();
    std::vector<DealerCount> counts;
    DealerSums grand;
    const int across = int(publicNumberPricelistsPrint("MFCOL", 1));
    if (across > 1) {
        // The records of each page run down the first column, then the next.
        const int lines =
            std::max(1, int(std::count(frame.names().detail.begin(), frame.names().detail.end(), '\n') / 2));
        printAcross(
            frame, start, records.size(), across,
            [&] { return dealerRecordsPerColumn(int(prs::MFBR.number()), xb::prow(), lines); },
            [&](size_t record, int page, int index, int perColumn) {
                // Serial of the line's first form; REPO015A adds the column step for each form
                // after it.
                acrossSerial() = dealerSerial(page, index + 1, 1, perColumn, across);
                dealerAt(records[record]);
            },
            "REPO015A", "mast");
        // A second pass over every account only for the footer's sums and counts; it leaves the
        // last account's variables set.
        for (const uint32_t rec : records) {
            dealerAt(rec);
            DealerCount c;
            grand.add(fillDealer(0, &c));
            counts.push_back(c);
        }
    } else {
        // A sort key other than the name alone groups the accounts: a group footer after each.
        std::vector<std::string> groups;
        // Every group is read up front so the next record's group is known after each detail.
        for (const uint32_t rec : records) {
            dealerAt(rec);
            groups.push_back(dealerGroup());
        }
        // Any non-blank group turns on the group footers.
        const bool grouped =
            std::any_of(groups.begin(), groups.end(), [](const std::string& g) { return !xb::alltrim(g).empty(); });
        auto breakPage = [&] {
            const double page = prs::PG.number();
            frame.breakIfFull(false);
            // A header is printed only when breakIfFull actually started a page, and then that
            // page's discard is set first.
            if (prs::PG.number() != page) {
                start.at(int(prs::PG.number()));
                frame.header();
            }
        };
        DealerSums group;
        int serial = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            breakPage();
            dealerAt(records[i]);
            DealerCount c;
            const DealerSums s = fillDealer(++serial, &c);
            grand.add(s);
            group.add(s);
            counts.push_back(c);
            frame.detail();
            // A footer after the last record or where the next group differs. Example: groups A,
            // A, B give footers after the second and third records.
            if (grouped && (i + 1 == records.size() || groups[i + 1] != groups[i])) {
                sumVars(group, 'D');
                breakPage();
                frame.subDetail();
                // Emptied so the next group sums start from zero.
                group = DealerSums();
            }
        }
    }
    sumVars(grand, 'B');
    const std::array<std::string, 8> texts = dealerCountTexts(counts);
    const char* names[] = {"B031", "B032", "B033", "B034", "B035", "B036", "B037", "B038"};
    // The eight count texts go to B031 through B038 in order.
    for (size_t i = 0; i < texts.size(); ++i) setVar(names[i], texts[i]);
    frame.footer();
}

namespace {

// Neither procedure may be called from stored text.
const xb::ProcDef kDealerListProcDefs[] = {
    {"REPO015", xb::adapt<REPO015>, xb::PROC_NOT_FROM_TEXT},
    {"REPO015A", xb::adapt<REPO015A>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kDealerListProcs = kDealerListProcDefs;

}  // namespace kx
