// The print of the scheme credit notes: the dialogue (PIPRG6) and the body of report "068".
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "backoffice/credit_screen.h"
#include "backoffice/credits.h"
#include "backoffice/designer_internal.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/diskf.h"
#include "print/format.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using body::setVar;
using xb::Value;

// What PIPRG6 chose for the body: the notes in print order with their group keys, the groups'
// sub-totals and page ejects.
CreditPrintChoice& creditPrint() {
    // One choice is shared: PIPRG6 sets it before printing and resets it after, and REPO068 reads
    // it. As a function-local static, it is built on first use.
    static CreditPrintChoice p;
    return p;
}

// num keeps the padding of the fixed width for columns; trimmed drops it for the footer totals.
std::string num(double v, int width, int dec) { return xb::strNum(v, width, dec); }
std::string trimmed(double v, int width, int dec) { return xb::alltrim(xb::strNum(v, width, dec)); }

// The notes of the period in print order: by party name and code, or by processing date.
std::vector<uint32_t> notesOf(const std::string& from, const std::string& to, bool partyWise) {
    struct Row {
        std::string key;
        uint32_t rec;
    };
    std::vector<Row> rows;
    areas::Keep keep;
    if (!keep.select("cbtemp")) return {};
    // Order 0 walks the records in natural order, so every note is visited, and notes with equal
    // sort keys keep their record order under the stable sort.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string d = ftextTrim("BDE1");
        // Deleted and freed notes are skipped. A blank from prints every note; otherwise,
        // processing dates outside from..to are dropped.
        if (xb::deleted() || ftext("BBN") == "0000000" || (!from.empty() && (d < from || d > to))) continue;
        const std::string party = ftext("BSC");
        // Party-wise keys are the party name padded to 40, then the code, then the date. So two
        // parties with the same name stay apart, and each party's notes run by date. Date-wise
        // keys are the date, then the party code.
        rows.push_back({partyWise ? xb::padr(seekText("master", xb::rtrim(party), "MNE"), 40) + party + d : d + party,
                        xb::recNo()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    std::vector<uint32_t> out;
    for (const Row& r : rows) out.push_back(r.rec);
    return out;
}

// One cbills scheme line; freeDays holds its SMV.
struct Line {
    std::string payDate, name, account, voucher, kind;
    double base = 0, days = 0, rate = 0, amount = 0, qty = 0, bulk = 0, freeDays = 0;
};

// A scheme line's variables: payment date, base, days, rate, amount, description, quantity, bulk.
void lineVars(const Line& l, const std::array<const char*, 8>& names) {
    const std::string texts[] = {body::slashedDate(l.payDate),
                                 num(l.base, 12, 2),
                                 num(l.days, 4, 0),
                                 num(l.rate, 9, 4),
                                 num(l.amount, 12, 2),
                                 l.name,
                                 num(l.qty, 12, 3),
                                 num(l.bulk, 12, 3)};
    // The eight names are filled in the order of texts, so callers pass the C or D names in that
    // same order.
    for (size_t i = 0; i < names.size(); ++i) setVar(names[i], texts[i]);
}

// The sums a group and the whole report keep.
struct Sums {
    // Per-note sums are built in REPO068 and added into the group and grand totals. baseDays holds
    // base times days, so that days() is a mean weighted by base.
    double base = 0, qty = 0, bulk = 0, notes = 0, billQty = 0, billBulk = 0, bills = 0, baseDays = 0, measure = 0,
           amount = 0;
    void add(const Sums& o) {
        base += o.base, qty += o.qty, bulk += o.bulk, notes += o.notes, billQty += o.billQty, billBulk += o.billBulk;
        bills += o.bills, baseDays += o.baseDays, measure += o.measure, amount += o.amount;
    }
    // Example: a base of 1000 at 30 days and a base of 500 at 60 days give 60000 / 1500 = 40 days.
    // A zero base gives 0.
    double days() const { return base == 0 ? 0 : baseDays / base; }
    // measure is the sum of each line's base, quantity or bulk, chosen by its kind, so rate is the
    // amount per that measure. A zero measure gives 0.
    double rate() const { return measure == 0 ? 0 : amount / measure; }
};

void footerVars(const Sums& s, const std::string& label) {
    setVar("B006", label);
    // B007, B008, B009 and B012 are trimmed; the other totals keep their fixed width.
    setVar("B007", trimmed(s.base, 11, 2));
    setVar("B008", trimmed(s.qty, 11, 2));
    setVar("B009", trimmed(s.bulk, 11, 2));
    setVar("B012", trimmed(s.notes, 11, 2));
    setVar("B018", num(s.billQty, 11, 2));
    setVar("B019", num(s.billBulk, 11, 2));
    setVar("B020", num(s.bills, 11, 2));
    setVar("B028", num(s.base, 11, 2));
    setVar("B029", num(s.qty, 11, 2));
    setVar("B021", num(s.days(), 5, 0));
    setVar("B022", num(s.rate(), 9, 2));
}

// The settling voucher of a scheme line: its series name, series-number and amount.
struct Voucher {
    std::string seriesName, number;
    double amount = 0;
};
Voucher voucherOf(const std::string& tvr, const std::string& ent) {
    Voucher v;
    // Only keys starting with 'T' are looked up; any other key leaves the voucher blank.
    if (tvr.empty() || tvr[0] != 'T') return v;
    const areas::OpenIfNeeded posted("trans", "tvr");
    areas::Keep keep;
    if (!keep.select("trans")) return v;
    SETORDER("TVR+ENT");
    // Seeks the exact entry (the key padded to 8, plus ent). When that fails, it falls back to the
    // first row found for the key alone.
    if (!xb::dbSeek(Value::str(xb::padr(tvr, 8) + ent), 0) && !xb::dbSeek(Value::str(tvr), 0)) return v;
    const std::string series = ftextTrim("VTYPE");
    v.seriesName = body::codeBookName("k" + series);
    // The number is the series, a dash and VNO without padding; the amount is the absolute value
    // of TAT.
    v.number = series + "-" + xb::alltrim(xb::strNum(fnum("VNO"), 10, 0));
    v.amount = std::abs(fnum("TAT"));
    return v;
}

}  // namespace

void PIPRG6() {
    // The start defaults to DATE1, or to today when DATE1 is not a date; the end defaults to
    // today.
    Value from = rs::DATE1.value(), to = Value::date(xb::today());
    if (!from.isDate()) from = Value::date(xb::today());
    std::string order = "0", subs = "0", eject = "1", output = "0";
    xb::clearArea(4, 0, 22, xb::kCols - 1);
    // A bound that is not a date, or is zero, sets no limit, so with neither bound set, any
    // nonzero date is accepted.
    const auto inYear = [](const Value& v) {
        const Value &a = rs::DATE1.value(), &b = rs::DATE2.value();
        return v.isDate() && v.j() != 0 && (!a.isDate() || a.j() == 0 || v.j() >= a.j()) &&
               (!b.isDate() || b.j() == 0 || v.j() <= b.j());
    };
    if (!designer::runForm(6, [&](int field) {
            switch (field) {
            case 0:
                return designer::askField(
                    5, "Start date :", "Enter start date", from, "d", [&](const Value& v) { return !inYear(v); },
                    " Beyond the financial year");
            case 1:
                return designer::askField(
                    6, "Last date  :", "Enter last date", to, "d",
                    [&](const Value& v) { return !inYear(v) || v.j() < from.j(); }, "Last date exceeds the start date");
            case 2:
                // Option answers are kept as the index of the choice, "0" for the first. Page
                // eject starts at "1", which is No.
                return designer::askOption(7, "Order :", "Print the notes party wise or date wise",
                                           {"Party wise", "Date wise "}, order);
            case 3:
                return designer::askOption(8, "Sub-totals :", "Print sub-totals of each group", {"Yes", "No "}, subs);
            case 4:
                return designer::askOption(9, "Page eject :", "Eject the page after each group", {"Yes", "No "}, eject);
            default:
                return designer::askOption(10, "Output :", "Print or disk file", {"Printer  ", "Disk file"}, output);
            }
        }))
        return;
    std::string key = "068";
    // RFORMAT picks the user format for report 068; a blank or default key prints nothing.
    RFORMAT(key, false);
    if (key.empty() || key == "DEF" || key == "DEFAULT") return;
    // SCN1 stays false for the printer. A disk file sets it true and puts the file name in MFNAME;
    // if the file dialog fails or gives no name, the print ends.
    rs::SCN1.set(Value::logic(false));
    if (output == "1") {
        bool opened = true;
        std::string file, control = xb::alltrim(rs::PCONTROL.text()), pdf;
        DISKF(file, opened, control, pdf);
        if (!opened || file.empty()) return;
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(file));
    }
    // Index "0" means the first option of each question: party wise, sub-totals yes, page eject
    // yes.
    chooseCreditPrint({xb::dateToDtos(from.j()), xb::dateToDtos(to.j()), order == "0", subs == "0", eject == "0"});
    A_PRINT2(key);
    // Reset afterwards, so REPO068 run later without PIPRG6 prints every note party-wise, with
    // sub-totals and no ejects.
    chooseCreditPrint({});
}

void chooseCreditPrint(const CreditPrintChoice& choice) { creditPrint() = choice; }

void REPO068() {
    body::Frame frame;
    // Copied once so the whole body works on one choice.
    const CreditPrintChoice p = creditPrint();
    const std::vector<uint32_t> notes = notesOf(p.from, p.to, p.partyWise);
    // When the detail line shows C011, the first scheme line prints on the note's own line, and
    // the sub-detail rows start from the second line.
    const bool firstOnLine = FormatNames::has(frame.names().detail, "C011");
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    frame.header();
    Sums group, grand;
    std::string lastGroup, groupLabel;
    int serial = 0, running = 0;
    // A group's footer, and with page ejects a new page when more is printed after it.
    auto closeGroup = [&](bool more) {
        // Nothing is closed before the first group. With sub-totals off, no footer or page eject
        // is printed, but the group sums are still reset.
        if (lastGroup.empty()) return;
        if (p.subTotals) {
            footerVars(group, groupLabel);
            frame.footer();
            if (p.eject && more) {
                frame.newPage();
                frame.header();
            }
        }
        group = Sums();
    };
    for (uint32_t rec : notes) {
        std::string bbn, party, processed, tvr;
        double noteTotal = 0;
        {
            areas::Keep keep;
            // Without cbtemp no note can be read, so the body stops; a note deleted since the
            // listing is skipped.
            if (!keep.select("cbtemp")) break;
            xb::dbGoTo(rec);
            if (xb::eof() || xb::deleted()) continue;
            bbn = ftext("BBN"), party = ftextTrim("BSC"), processed = ftextTrim("BDE1"), tvr = ftextTrim("TVR");
            noteTotal = fnum("BTOT");
        }
        std::string billDate, number, name, address, userCode;
        double billTotal = 0, firstRate = 0, qty = 0, bulk = 0;
        {
            areas::Keep keep;
            if (keep.select("btemp")) {
                SETORDER("BBN");
                if (xb::dbSeek(Value::str(bbn), 0)) {
                    billDate = ftextTrim("BDE"), billTotal = fnum("BTOT");
                    number = GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK"));
                }
            }
            if (keep.select("bills")) {
                SETORDER("BBN");
                for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
                    if (xb::deleted()) continue;
                    // BPE is taken from the bill's lines until a quantity has been counted, which
                    // is normally on the first line.
                    if (qty == 0 && bulk == 0) firstRate = fnum("BPE");
                    // IGP6 of the product is the bulk factor, with 0 counting as 1. Example: 10
                    // units with a factor of 12 add 10 to qty and 120 to bulk.
                    const double f = seekNumber("product", ftextTrim("BIC"), "IGP6");
                    qty += fnum("BQY"), bulk += fnum("BQY") * (f == 0 ? 1 : f);
                }
            }
            name = seekText("master", party, "MNE"), address = seekText("master", party, "CA2");
            userCode = seekText("master", party, "CUCODE");
        }
        std::vector<Line> lines;
        {
            areas::Keep keep;
            if (keep.select("cbills")) {
                SETORDER("BBN");
                for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
                    if (xb::deleted()) continue;
                    lines.push_back({ftextTrim("DPAY"), ftextTrim("SCHN"), ftextTrim("SCHH"), ftextTrim("TVR"),
                                     ftextTrim("SCHM"), fnum("SCHB"), fnum("PDY"), fnum("SCHR"), fnum("SCHA"),
                                     fnum("SCHQ"), fnum("BULK"), fnum("SMV")});
                }
            }
        }
        const std::string groupKey = p.partyWise ? party : processed;
        // A new group closes the previous one with its footer, restarts the serial, and adds one
        // to running, which C024 prints.
        if (groupKey != lastGroup) {
            closeGroup(true);
            lastGroup = groupKey;
            groupLabel = p.partyWise ? address : body::slashedDate(processed);
            serial = 0;
            ++running;
        }
        Sums s;
        s.notes = noteTotal, s.billQty = qty, s.billBulk = bulk, s.bills = billTotal;
        for (const Line& l : lines) {
            s.base += l.base, s.qty += l.qty, s.bulk += l.bulk, s.baseDays += l.base * l.days, s.amount += l.amount;
            // A kind "1" line is measured by its base, a kind "0" line by its quantity, and any
            // other kind by its bulk.
            s.measure += l.kind == "1" ? l.base : l.kind == "0" ? l.qty : l.bulk;
        }
        group.add(s);
        grand.add(s);
        frame.breakIfFull();
        setVar("C001", std::to_string(++serial));
        setVar("C002", number);
        // Bill keys starting with "*" are labelled Vou; all others are labelled Sale.
        setVar("C021", bbn.starts_with("*") ? "Vou" : "Sale");
        setVar("C003", body::slashedDate(billDate));
        const double freeDays = lines.empty() ? 0 : lines[0].freeDays;
        const int32_t due = xb::dateFromDtos(billDate);
        // The bill date plus the first line's free days; blank when the bill date is unknown.
        setVar("C030", due ? xb::dtocFormat(due + int32_t(freeDays), "dd/mm/yy") : std::string());
        setVar("C004", name);
        setVar("C005", address);
        setVar("C006", userCode.empty() ? party : userCode);
        setVar("C020", num(billTotal, 10, 2));
        setVar("C022", num(firstRate, 9, 2));
        setVar("C018", num(qty, 10, 2));
        setVar("C019", num(bulk, 10, 2));
        setVar("C012", num(noteTotal, 12, 2));
        setVar("C013", body::slashedDate(processed));
        // Entry 001 of the note's voucher is the party's entry, as posted by postCreditVoucher.
        setVar("C014", voucherOf(tvr, "001").number);
        setVar("C024", std::to_string(running));
        setVar("C025", num(s.days(), 5, 0));
        setVar("C026", num(s.rate(), 9, 2));
        setVar("C027", num(freeDays, 3, 0));
        setVar("C028", num(s.base, 12, 2));
        setVar("C029", num(s.qty, 12, 3));
        const Line none;
        // A note without lines prints the first-line variables from an empty Line, that is, zeros
        // and blanks.
        const Line& first = lines.empty() ? none : lines[0];
        lineVars(first, {"C007", "C008", "C009", "C010", "C011", "C015", "C016", "C017"});
        frame.detail();
        for (size_t i = firstOnLine ? 1 : 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            frame.breakIfFull();
            // Each line shows its own voucher, found from its TVR; D014 gives the voucher's amount
            // only when a number was found.
            const Voucher v = voucherOf(l.voucher, "");
            lineVars(l, {"D001", "D002", "D003", "D004", "D005", "D006", "D008", "D009"});
            setVar("D007", num(l.base, 12, 2));
            setVar("D010", seekText("master", l.account, "MNE"));
            setVar("D011", v.seriesName);
            setVar("D012", v.number);
            setVar("D014", v.number.empty() ? std::string() : num(v.amount, 12, 2));
            setVar("D013", num(l.freeDays, 3, 0));
            // D015 is "Y" on the note's last scheme line and "N" on the others.
            setVar("D015", i + 1 == lines.size() ? "Y" : "N");
            frame.subDetail();
        }
    }
    // The grand footer: always without page ejects between groups, with them only over more than
    // one group.
    const bool grandFooter = !p.eject || running > 1;
    // Without ejects, Total: always follows the last group, even when there are no notes. With
    // ejects and one group, only that group's footer ends the report, and without sub-totals no
    // footer prints at all. With ejects, sub-totals and three groups, a new page follows the last
    // group's footer, and Total: prints on it.
    closeGroup(grandFooter);
    if (grandFooter) {
        footerVars(grand, "Total:");
        frame.footer();
    }
}

}  // namespace kx
