// The print of an interest sheet (report "031"): the sheet of the current ihtemp row, a line a
// bill and a sub line an interest line.
#include <ctime>

#include "backoffice/interest.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using body::setVar;
using xb::Value;

std::string num(double v, int width, int dec) { return xb::strNum(v, width, dec); }

std::string timeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

}  // namespace

void REPO031() {
    std::string key;
    {
        areas::Keep keep;
        if (!keep.select("ihtemp") || xb::eof()) return;
        key = ftext("BBN1");
    }
    const std::optional<overdue::Sheet> found = overdue::loadSheet(key);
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
    setVar("H014", xb::alltrim(num(s.rate, 6, 2)));
    setVar("H015", num(s.yearDays, 3, 0));
    setVar("H016", s.credit == 0 ? std::string("Due date") : num(s.credit, 3, 0));
    frame.header();
    double totals = 0, balances = 0, interest = 0;
    int serial = 0;
    for (const overdue::SheetBill& b : s.bills) {
        frame.breakIfFull();
        setVar("C001", std::to_string(++serial));
        setVar("C002", body::slashedDate(b.billDate));
        setVar("C003", b.number);
        setVar("C004", num(b.total, 11, 2));
        setVar("C005", body::slashedDate(b.due));
        setVar("C006", num(b.balance, 11, 2));
        setVar("C007", num(b.interest, 11, 2));
        const int32_t billDay = xb::dateFromDtos(b.billDate), dueDay = xb::dateFromDtos(b.due);
        setVar("C008", num(billDay && dueDay ? double(billDay - dueDay) : 0, 3, 0));
        frame.detail();
        totals += b.total, balances += b.balance, interest += b.interest;
        for (size_t i = 0; i < b.lines.size(); ++i) {
            const overdue::Line& l = b.lines[i];
            frame.breakIfFull();
            setVar("D001", std::to_string(i + 1));
            setVar("D002", num(l.paid, 11, 2));
            setVar("D003", body::slashedDate(l.payDate));
            setVar("D004", num(l.days, 4, 0));
            setVar("D005", num(l.yearDays, 3, 0));
            setVar("D006", num(l.rate, 6, 2));
            setVar("D007", num(l.interest, 10, 2));
            setVar("D008", l.payment ? "Y" : "N");
            setVar("D009", i + 1 == b.lines.size() ? "Y" : "N");
            frame.subDetail();
        }
    }
    setVar("B004", num(totals, 12, 2));
    setVar("B006", num(balances, 12, 2));
    setVar("B007", num(interest, 12, 2));
    setVar("B008", num(balances + interest, 12, 2));
    frame.footer();
}

namespace {

Value repo031Proc(xb::Args&) {
    REPO031();
    return Value();
}

const xb::ProcDef kProcs[] = {
    {"REPO031", repo031Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSheetPrintProcs = kProcs;

}  // namespace kx
