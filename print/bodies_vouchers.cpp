// The voucher print ("014") and the stock voucher print ("054"): the postings or the stock rows of
// the voucher STVR, a detail line each with the page break, the footer with the totals.
#include <cmath>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using body::amount12;
using body::codeBookName;
using body::setVar;
using body::slashedDate;

// The voucher's number as printed: series "-" number.
std::string voucherNumber(const std::string& series, double number) {
    // Series and number are both trimmed, and the number is written with no decimals, so series "
    // A " and number 42 print as "A-42".
    return xb::alltrim(series) + "-" + xb::alltrim(xb::strNum(number, 10, 0));
}

// Gives up to width characters starting at at, or an empty string once at is past the end. A
// 90-character narration cut at 0, 40, 80 and 120 yields 40, 40, 10 and 0 characters.
std::string firstPieces(const std::string& text, size_t at, size_t width) {
    return at < text.size() ? text.substr(at, width) : std::string();
}

// Visits the rows of the table whose key field begins with key, in the order named by orderKey.
template <class Fn>
void eachRow(const char* alias, const char* orderKey, const char* keyField, const std::string& key, Fn&& fn) {
    areas::Keep keep;
    // An empty key gives no rows, so a voucher with STVR unset prints header and footer only.
    if (key.empty() || !keep.select(alias)) return;
    keep.keep(xb::currentArea());
    SETORDER(orderKey);
    // The walk ends at the first row whose key field no longer reads the key, or at the end of the
    // table. Deleted rows are passed over and do not end it.
    for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && ftext(keyField) == key; xb::dbSkip())
        if (!xb::deleted()) fn();
}

// The key of the voucher to print (STVR, set by the list that asked for it), 8 wide.
std::string voucherKey() {
    const xb::Value* v = xb::findMemvar("STVR");
    // A missing or non-text STVR becomes eight spaces. A set one is trimmed, then padded to eight
    // so it matches the key field.
    return xb::padr(v && v->isStr() ? xb::alltrim(v->s()) : std::string(), 8);
}

// The firm lines and the print date every header shows.
void firmHeader() {
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
}

// ---- voucher print -------------------------------------------------------------------------

struct Posting {
    std::string ent, date, account, kind, settle, series, bank, cheque, chequeDate;
    double amount = 0, number = 0, rdiff = 0, cdisc = 0;
};

// Sales or purchase on any row wins over how the voucher was settled. With one row of kind "1" and
// another settled "2", it reads "Sales Voucher". Within each pass the first matching row decides.
std::string voucherKind(const std::vector<Posting>& rows) {
    for (const Posting& p : rows) {
        if (p.kind == "1") return "Sales Voucher";
        if (p.kind == "2") return "Purchase Voucher";
    }
    for (const Posting& p : rows) {
        if (p.settle == "2") return "Bank Voucher";
        if (p.settle == "1") return "Cash Voucher";
    }
    return "Journal Voucher";
}

std::string postingKind(const std::string& kind) {
    if (kind == "1") return "Sales";
    if (kind == "2") return "Purc";
    return "Misc.";
}

// The bills a posting settled, as "number:amount" joined by ", ".
std::string settledBills(const std::string& tvr, const std::string& ent) {
    std::string out;
    // Only the bills of the same entry count. Each amount is trimmed from a 13-wide, 2-decimal
    // figure, giving for example "B12:150.00, B15:20.50".
    eachRow("bpaid", "TVR", "TVR", tvr, [&] {
        if (ftext("ENT") != ent) return;
        if (!out.empty()) out += ", ";
        out += xb::alltrim(ftext("BBN")) + ":" + xb::alltrim(xb::strNum(fnum("TAT"), 13, 2));
    });
    return out;
}

void REPO014() {
    body::Frame frame;
    const std::string key = voucherKey();
    std::vector<Posting> rows;
    auto take = [&] {
        rows.push_back({ftext("ENT"), ftext("TDE"), ftextTrim("TCE"), ftext("TTE"), ftext("TTE1"), ftext("VTYPE"),
                        ftextTrim("BANKCODE"), ftextTrim("BNKCH"), ftextTrim("TDE1"), fnum("TAT"), fnum("VNO"),
                        fnum("RDIFF"), fnum("CDISC")});
    };
    // When temp_0 is open its rows are printed and the key is not used to pick them. The key still
    // drives the narration and the settled bills below.
    if (const int work = xb::areaOf("TEMP_0")) {
        // The back-office prints put the postings to print in the work table temp_0: one line of
        // a cheque, or every posting of a note or voucher form.
        areas::Keep keep;
        keep.keep(work);
        xb::dbSelectArea(work);
        // Every undeleted row of temp_0 is taken from the top, whatever voucher it belongs to.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) take();
    } else {
        eachRow("trans", "TVR", "TVR", key, take);
    }
    firmHeader();
    setVar("H004", body::printDate());
    // With no posting, H005 to H008 keep whatever they held before.
    if (!rows.empty()) {
        setVar("H005", codeBookName("k" + rows[0].series));
        setVar("H006", voucherKind(rows));
        setVar("H007", voucherNumber(rows[0].series, rows[0].number));
        setVar("H008", slashedDate(rows[0].date));
    }
    frame.header();
    // A detail section naming C040 forces the cheque and bill fields for every posting.
    const bool cheques = FormatNames::has(frame.names().detail, "C040");
    double debit = 0, credit = 0;
    int serial = 0;
    for (const Posting& p : rows) {
        frame.breakIfFull();
        ++serial;
        // A negative amount is a debit. For example, -150.004 rounds to -150, adds 150 to debit,
        // prints "Dr ", and fills C054 with C055 blank.
        const double a = xb::roundHalfAway(p.amount, 2);
        (a < 0 ? debit : credit) += std::fabs(a);
        setVar("C053", std::to_string(serial));
        setVar("C001", voucherNumber(p.series, p.number));
        setVar("C002", slashedDate(p.date));
        setVar("C003", seekText("master", p.account, "MNE"));
        setVar("C004", seekText("master", p.account, "CA2"));
        setVar("C005", p.account);
        setVar("C007", amount12(std::fabs(a)));
        setVar("C008", a < 0 ? "Dr " : "Cr ");
        setVar("C054", a < 0 ? amount12(-a) : std::string(12, ' '));
        setVar("C055", a > 0 ? amount12(a) : std::string(12, ' '));
        setVar("C012", postingKind(p.kind));
        setVar("C035", amount12(p.rdiff, true));
        setVar("C036", amount12(p.cdisc, true));
        // The net is the absolute amount less both deductions, so 150 with RDIFF 5 and CDISC 2
        // prints 143.
        setVar("C037", amount12(std::fabs(a) - p.rdiff - p.cdisc));
        const std::string narration = xb::alltrim(readNarration(key, p.ent));
        setVar("C010", narration);
        // The narration is split into four 40-character pieces in C015 to C018. Text past 160
        // characters shows only in C010.
        for (int i = 0; i < 4; ++i) setVar("C01" + std::to_string(5 + i), firstPieces(narration, size_t(i) * 40, 40));
        std::string words;
        WORD0(words, a);
        setVar("C014", xb::alltrim(words));
        // Only the first posting gets "Y", so a format can print something on the first line
        // alone.
        setVar("C013", serial == 1 ? "Y" : " ");
        // A bank account, a bank voucher or a format asking for them: the cheque and the bills.
        const std::string group = seekText("master", p.account, "GP1");
        // An account whose master group is "3" or "4", or a posting settled "2", carries its
        // cheque and bills.
        if (cheques || p.settle == "2" || group == "3" || group == "4") {
            setVar("C019", p.cheque);
            setVar("C020", slashedDate(p.chequeDate));
            setVar("C021", seekText("master", p.bank, "MNE"));
            setVar("C022", p.bank);
            setVar("C023", settledBills(key, p.ent));
        } else {
            // Blanking these keeps an earlier posting's cheque from printing on this line.
            for (const char* n : {"C019", "C020", "C021", "C022", "C023"}) setVar(n, "");
        }
        frame.detail();
    }
    // Both totals add the rounded amounts of every posting. B003 writes the debit total in words.
    setVar("B001", amount12(debit));
    setVar("B002", amount12(credit));
    std::string words;
    WORD0(words, debit);
    setVar("B003", xb::alltrim(words));
    frame.footer();
}

// ---- stock voucher print -----------------------------------------------------------------

struct VoucherStockRow {
    std::string ent, date, head, item, moved, activity, note, party, godown, series;
    double qty = 0, rate = 0, number = 0;
};

// A quantity as 10 wide, without decimals when whole, else with 2.
std::string stockQuantity(double q) {
    // It rounds before testing, so 2.999 becomes 3 and prints with no decimals, while 2.5 prints
    // as 2.50.
    const double r = xb::roundHalfAway(q, 2);
    return xb::strNum(r, 10, r == std::floor(r) ? 0 : 2);
}

void REPO054() {
    body::Frame frame;
    const std::string key = voucherKey();
    std::vector<VoucherStockRow> rows;
    eachRow("godown", "GVR", "GVR", key, [&] {
        rows.push_back({ftext("ENT"), ftext("GDE"), ftextTrim("GSH"), ftextTrim("GPC"), ftext("GAF"), ftext("GOC"),
                        ftextRtrim("GNN"), ftextTrim("GSC"), ftextTrim("GOD"), ftext("VTYPE"), fnum("GQY"), fnum("GPE"),
                        fnum("VNO")});
    });
    // Edition "K" blanks C012 and C013, takes C023 from UNIT and not BULK, and takes C024 from IQU
    // and not IGP6.
    const bool editionK = xb::upper(xb::alltrim(rs::MVL.text())) == "K";
    firmHeader();
    std::string party, partyCity;
    if (!rows.empty()) {
        const VoucherStockRow& f = rows[0];
        // The voucher name comes from the code book entry "l" plus the series, then a dash and the
        // whole number.
        setVar("H004", codeBookName("l" + f.series) + "-" + xb::alltrim(xb::strNum(f.number, 10, 0)));
        setVar("H005", slashedDate(f.date));
        setVar("H006", xb::alltrim(f.series));
        party = seekText("master", f.party, "MNE");
        partyCity = seekText("master", f.party, "CA2");
    }
    setVar("H007", party);
    setVar("H008", partyCity);
    frame.header();
    // The stamp step runs if any section names a field containing "C41".
    const bool stamps = frame.names().all.find("C41") != std::string::npos;
    int serial = 0;
    for (const VoucherStockRow& r : rows) {
        frame.breakIfFull();
        ++serial;
        const auto item = [&](const char* field) { return seekText("product", r.item, field); };
        setVar("C001", std::to_string(serial));
        // Setting MVLX to "E" prints the item's IIN1 name in place of IIN.
        setVar("C002", item(xb::upper(xb::alltrim(rs::MVLX.text())) == "E" ? "IIN1" : "IIN"));
        setVar("C003", item("UNIT"));
        setVar("C004", r.item);
        setVar("C005", codeBookName("5" + r.activity));
        setVar("C006", seekText("master", r.head, "MNE"));
        setVar("C007", stockQuantity(r.qty));
        setVar("C008", r.note);
        const char* const items[] = {"C009", "C010", "C011", "C012", "C013"};
        const char* const fields[] = {"D1", "D2", "D3", "D4", "D5"};
        // The five description fields map D1 to D5 onto C009 to C013 in order.
        for (int i = 0; i < 5; ++i) setVar(items[i], editionK && i >= 3 ? std::string() : item(fields[i]));
        const std::string godown = seekText("area1", r.godown, "ANE");
        setVar("C014", godown);
        const std::string rowParty = seekText("master", r.party, "MNE");
        // An unknown party leaves C015 blank, with no lone dash. A known one reads "name-city".
        setVar("C015", rowParty.empty() ? std::string() : rowParty + "-" + seekText("master", r.party, "CA2"));
        setVar("C016", xb::strNum(r.rate, 9, 2));
        // The value is rate times quantity, rounded to 2 places. A rate of 12.5 with quantity 3
        // gives 37.50.
        setVar("C017", xb::strNum(xb::roundHalfAway(r.rate * r.qty, 2), 10, 2));
        setVar("C018", xb::left(r.note, 30));
        setVar("C023", editionK ? item("UNIT") : item("BULK"));
        setVar("C024", xb::alltrim(xb::strNum(seekNumber("product", r.item, editionK ? "IQU" : "IGP6"), 10, 4)));
        if (stamps) {
            areas::Keep keep;
            if (keep.select("godown")) {
                keep.keep(xb::currentArea());
                SETORDER("GVR");
                // The row is found again by voucher key plus entry, with exact match, and GET_UPDT
                // runs only when the seek finds it.
                if (xb::dbSeek(xb::Value::str(key + r.ent), 0)) GET_UPDT();
            }
        }
        frame.detail();
        const std::string lotKind = item("LOTDTL");
        // Lots follow the detail line only when the item's LOTDTL is "1" or "3" and the row's GAF
        // is "0" or "1".
        if ((lotKind == "1" || lotKind == "3") && (r.moved == "0" || r.moved == "1"))
            body::printLots(frame, body::lotsOf(key + r.ent), 1);
    }
    setVar("B001", std::to_string(serial));
    const double br = prs::MFBR.number();
    // A set MFBR from 1 to 71 feeds lines until the printer row passes it. With MFBR 50 and the
    // row at 30, the footer starts at row 51. It is skipped on an empty voucher.
    if (br > 0 && br < 72 && !rows.empty())
        while (xb::prow() <= br) xb::printerPos(xb::prow() + 1, 0);
    frame.footer();
}

// Both prints are registered under their report names with PROC_NOT_FROM_TEXT.
const xb::ProcDef kBodyProcDefs[] = {
    {"REPO014", xb::adapt<REPO014>, xb::PROC_NOT_FROM_TEXT},
    {"REPO054", xb::adapt<REPO054>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table of the two voucher prints is exposed for the print dispatch.
const xb::ProcTable kBodyProcs = kBodyProcDefs;

}  // namespace kx
