// The print of an interest sheet (report "031"): the sheet of the current ihtemp row, a line a
// bill and a sub line an interest line.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "backoffice/interest.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using body::setVar;
using xb::Value;

// Formats v right-aligned in width characters with dec decimals.
std::string numInterestPrint(double v, int width, int dec) { return xb::strNum(v, width, dec); }

// localtime_r fills a local tm, so no shared static result is used. The text is "HH:MM:SS".
std::string timeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

}  // namespace

// The key is read inside its own scope so that the work area is restored before loadSheet selects
// tables again. A closed ihtemp or a position at end of file gives none.
std::optional<overdue::Sheet> currentSheet() {
    std::string key;
    {
        areas::Keep keep;
        if (!keep.select("ihtemp") || xb::eof()) return std::nullopt;
        key = ftext("BBN1");
    }
    return overdue::loadSheet(key);
}

// Header fields come first, including the address taken from CA1, CA4, CA5 and CA6 into H009 to
// H012. Then comes a detail per bill and a sub detail per interest line, with a page break checked
// before each. Credit 0 prints "Due date" in place of a day count.
void REPO031() {
    const std::optional<overdue::Sheet> found = currentSheet();
    if (!found) return;
    const overdue::Sheet& s = *found;
    body::Frame frame;
    const std::string party = xb::padr(s.party, 5);
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", timeNow());
    setVar("H006", seekText("master", party, "MNE"));
    setVar("H007", seekText("master", party, "CA2"));
    setVar("H008", seekText("master", party, "CUCODE"));
    const char* address[] = {"CA1", "CA4", "CA5", "CA6"};
    for (int i = 0; i < 4; ++i) setVar("H0" + std::to_string(9 + i), seekText("master", party, address[i]));
    setVar("H013", s.party);
    setVar("H014", xb::alltrim(numInterestPrint(s.rate, 6, 2)));
    setVar("H015", numInterestPrint(s.yearDays, 3, 0));
    setVar("H016", s.credit == 0 ? std::string("Due date") : numInterestPrint(s.credit, 3, 0));
    frame.header();
    double totals = 0, balances = 0, interest = 0;
    int serial = 0;
    for (const overdue::SheetBill& b : s.bills) {
        frame.breakIfFull();
        setVar("C001", std::to_string(++serial));
        setVar("C002", body::slashedDate(b.billDate));
        setVar("C003", b.number);
        setVar("C004", numInterestPrint(b.total, 11, 2));
        setVar("C005", body::slashedDate(b.due));
        setVar("C006", numInterestPrint(b.balance, 11, 2));
        setVar("C007", numInterestPrint(b.interest, 11, 2));
        const int32_t billDay = xb::dateFromDtos(b.billDate), dueDay = xb::dateFromDtos(b.due);
        // C008 is the bill day minus the due day, so it is negative when the due date is later. It
        // is zero when either date does not convert.
        setVar("C008", numInterestPrint(billDay && dueDay ? double(billDay - dueDay) : 0, 3, 0));
        frame.detail();
        totals += b.total, balances += b.balance, interest += b.interest;
        for (size_t i = 0; i < b.lines.size(); ++i) {
            const overdue::Line& l = b.lines[i];
            frame.breakIfFull();
            setVar("D001", std::to_string(i + 1));
            setVar("D002", numInterestPrint(l.paid, 11, 2));
            setVar("D003", body::slashedDate(l.payDate));
            setVar("D004", numInterestPrint(l.days, 4, 0));
            setVar("D005", numInterestPrint(l.yearDays, 3, 0));
            setVar("D006", numInterestPrint(l.rate, 6, 2));
            setVar("D007", numInterestPrint(l.interest, 10, 2));
            setVar("D008", l.payment ? "Y" : "N");
            // D009 marks the last interest line of a bill with "Y".
            setVar("D009", i + 1 == b.lines.size() ? "Y" : "N");
            frame.subDetail();
        }
    }
    setVar("B004", numInterestPrint(totals, 12, 2));
    setVar("B006", numInterestPrint(balances, 12, 2));
    setVar("B007", numInterestPrint(interest, 12, 2));
    // B008 is the total still to be received, balance plus interest. The bill amounts in B004 are
    // not part of it.
    setVar("B008", numInterestPrint(balances + interest, 12, 2));
    frame.footer();
}

// Each line is formatted into 160 characters; anything longer is cut off. Trailing spaces are
// trimmed. A credit of 30 prints "30 days", and 0 prints "Due date".
std::vector<std::string> sheetLines(const overdue::Sheet& s, const std::string& firm, const std::string& partyName) {
    std::vector<std::string> out;
    auto line = [&out](const char* fmt, auto... v) {
        char buf[160];
        std::snprintf(buf, sizeof buf, fmt, v...);
        out.emplace_back(xb::rtrim(buf));
    };
    const std::string credit = s.credit == 0 ? std::string("Due date") : std::to_string(s.credit) + " days";
    line("%s", firm.c_str());
    line("INTEREST SHEET  Date: %s", body::slashedDate(s.date).c_str());
    line("Buyer : %s (%s)", partyName.c_str(), s.party.c_str());
    line("Rate  : %.2f %% per %d days  Credit: %s", s.rate, s.yearDays, credit.c_str());
    out.emplace_back(std::string(80, '-'));
    line("%-3s %-10s %-12s %12s %-10s %12s %10s", "Sr", "Bill date", "Bill no.", "Bill amount", "Due date", "Balance",
         "Interest");
    line("    %12s %-10s %5s %5s %7s %10s %s", "Amount", "Date", "Days", "Basis", "Rate", "Interest", "Paid");
    out.emplace_back(std::string(80, '-'));
    double balances = 0, interest = 0;
    int serial = 0;
    for (const overdue::SheetBill& b : s.bills) {
        line("%-3d %-10s %-12s %12.2f %-10s %12.2f %10.2f", ++serial, body::slashedDate(b.billDate).c_str(),
             b.number.c_str(), b.total, body::slashedDate(b.due).c_str(), b.balance, b.interest);
        for (const overdue::Line& l : b.lines)
            line("    %12.2f %-10s %5d %5d %7.2f %10.2f %s", l.paid, body::slashedDate(l.payDate).c_str(), l.days,
                 l.yearDays, l.rate, l.interest, l.payment ? "Y" : "N");
        balances += b.balance;
        interest += b.interest;
    }
    out.emplace_back(std::string(80, '-'));
    line("Balance : %12.2f  Interest : %12.2f  Total : %12.2f", balances, interest, balances + interest);
    return out;
}

// After 60 lines, "contd." goes at column 70 of the next row, the page is ejected and rows start
// again at 0.
void printSheetBuiltIn(const overdue::Sheet& s) {
    const std::string party = xb::padr(s.party, 5);
    const std::vector<std::string> lines =
        sheetLines(s, xb::alltrim(rs::CN.text()), xb::alltrim(seekText("master", party, "MNE")));
    int row = 0;
    for (const std::string& l : lines) {
        if (row >= 60) {
            xb::printerPos(row, 70);
            xb::printerOut("contd.");
            xb::eject();
            row = 0;
        }
        xb::printerPos(row++, 0);
        xb::printerOut(l);
    }
}

namespace {

Value repo031Proc(xb::Args&) {
    REPO031();
    return Value();
}

// Registers REPO031 under that name with the flag PROC_NOT_FROM_TEXT.
const xb::ProcDef kSheetPrintProcDefs[] = {
    {"REPO031", repo031Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSheetPrintProcs = kSheetPrintProcDefs;

}  // namespace kx
