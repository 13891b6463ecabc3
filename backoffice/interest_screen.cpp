// The interest sheets of the menu (AIPRG7) and HIKE1D on the current bill.
#include <algorithm>

#include "backoffice/interest.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/format.h"
#include "print/output.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "select/ledger.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx {

// Shows the label and the help line, then asks a 5-wide code right after the label with the master
// table selected in order 1 and the field's lookup switched on. On Esc or back it returns false
// and leaves code as it was; otherwise code gets the typed text, trimmed.
bool accountField(int row, int col, const std::string& label, const std::string& message, std::string& code) {
    xb::Value v = xb::Value::str(xb::padr(code, 5));
    xb::dispOutAt(row, col, label);
    WARN(23, message);
    GetsField f;
    f.row = row;
    f.col = col + int(label.size()) + 1;
    f.lookup = "Y";
    f.kind = "1";
    areas::Keep keep;
    keep.select("master");
    xb::dbSetOrder(1);
    GETS(v, f);
    if (f.esc || f.back) return false;
    code = xb::alltrim(v.s());
    return true;
}

namespace {

using steps::Step;
using xb::Value;
namespace od = overdue;

// Published by HIKE1D: MIHEAD gets the slab's account and MACCT its ledger.
const xb::Var MIHEAD{"MIHEAD"}, MACCT{"MACCT"};

// A YYYYMMDD text to a day number; dateRefusal treats 0 as no date at all.
int32_t day(const std::string& ymd) { return xb::dateFromDtos(ymd); }
// Back to YYYYMMDD text: a blank date or a value that is neither date nor text gives an empty
// string.
std::string ymd(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}
// Formats an amount with two decimals, trimmed: 1234.5 gives "1234.50".
std::string amountInterestScreen(double v) { return xb::alltrim(xb::strNum(v, 13, 2)); }
// Only a Y answer confirms, in either case; any other answer is a no.
bool confirmedY(const std::string& q) { return xb::upper(BWARN(23, q)) == "Y"; }

// A field with its label at (row, col), the answer at answerCol in the picture (blank: as typed);
// false on Esc or back.
bool plainField(int row, int col, int answerCol, const std::string& label, const std::string& help, Value& v,
                const std::string& picture = {}) {
    xb::dispOutAt(row, col, label);
    WARN(23, help);
    GetsField f;
    f.row = row;
    f.col = answerCol;
    // With no picture the field's own default mode is kept.
    if (!picture.empty()) f.mode = picture;
    GETS(v, f);
    return !f.esc && !f.back;
}

// The refusal of a sheet date: outside the year, or the weekly off day.
std::string dateRefusal(const std::string& date) {
    // Each year bound applies only when it is a nonzero date, so an unset bound leaves that side
    // open. An empty or unreadable date gives day 0 and is refused as beyond the year.
    const int32_t d = day(date);
    const Value &from = rs::DATE1.value(), &to = rs::DATE2.value();
    if (d == 0 || (from.isDate() && from.j() != 0 && d < from.j()) || (to.isDate() && to.j() != 0 && d > to.j()))
        return " Beyond the financial year";
    // CCH3 holds the off day as a day-of-week number; blank or "0" means no off day. For example,
    // with CCH3 "1", a date whose dateDow is 1 is refused.
    const std::string holiday = xb::alltrim(rs::CCH3.text());
    if (!holiday.empty() && holiday != "0" && holiday == std::to_string(xb::dateDow(d))) return "Not a working day";
    return {};
}

// Proposes the given date, or today when it is empty, and asks again until the date passes
// dateRefusal. The caller's date changes only when a date is accepted; leaving the field returns
// false.
bool askDate(int row, const std::string& question, std::string& date) {
    Value v = Value::date(day(date) ? day(date) : xb::today());
    for (;;) {
        xb::dispOutAt(row, 2, "Date :");
        WARN(23, question);
        if (steps::dateField(row, 9, v)) return false;
        const std::string d = ymd(v);
        if (const std::string why = dateRefusal(d); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            continue;
        }
        date = d;
        return true;
    }
}

// A work table of the node in the layout of like (made in the work folder when missing), open,
// and emptied unless keep.
bool workTable(const char* name, const char* like, bool keepRows = false) {
    // A table already open in some area is reused as it is. Otherwise its .dbf is made in the ydi
    // folder with the structure of like, then opened under the table's own name.
    if (xb::areaOf(name) == 0) {
        const std::string file = folders::ydi() + "\\" + name;
        if (!xb::fileExists(file + ".dbf")) {
            areas::Keep keep;
            if (!keep.select(like)) return false;
            xb::dbCreate(file, xb::dbStruct());
        }
        const int caller = xb::currentArea();
        // Area 0 asks for a free area for the new table; the caller's area is selected again
        // afterwards.
        xb::dbSelectArea(0);
        const bool ok = xb::dbUseArea(true, file, name, 0);
        xb::dbSelectArea(caller);
        if (!ok) return false;
    }
    // HIKE1D keeps the rows so its lines add up across calls; every other caller starts from an
    // empty table.
    if (keepRows) return true;
    areas::Keep keep;
    xb::dbSelectArea(std::string_view(name));
    return xb::dbZap();
}

// The sheet's bills into ibtemp0 (one row a bill, in order).
void fillBills(const od::Sheet& s) {
    // The table is emptied first, so row n always stands for s.bills[n-1]; sheetBills and AIPRG7
    // map recNo()-1 back to the bill on that basis. BTOT takes the balance and BAMT the bill
    // total.
    workTable("ibtemp0", "ibtemp");
    xb::dbSelectArea(std::string_view("ibtemp0"));
    for (const od::SheetBill& b : s.bills) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(b.bbn));
        xb::fieldPut("BNO", Value::str(b.number));
        xb::fieldPut("BDE", Value::str(b.billDate));
        xb::fieldPut("BTOT", Value::num(b.balance, 2));
        xb::fieldPut("BAMT", Value::num(b.total, 2));
        xb::fieldPut("ITOT", Value::num(b.interest, 2));
        xb::fieldPut("DUEDT", Value::str(b.due));
    }
    xb::dbCommit();
    xb::dbGoTop();
}

// The interest lines of a bill, viewed.
void viewLines(const od::SheetBill& b) {
    // Emptied each time, so the view shows only this bill's lines.
    workTable("ibills0", "ibills");
    xb::dbSelectArea(std::string_view("ibills0"));
    for (const od::Line& l : b.lines) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(b.bbn));
        xb::fieldPut("PAID", Value::num(l.paid, 2));
        xb::fieldPut("DPAY", Value::str(l.payDate));
        xb::fieldPut("PDY", Value::num(l.days));
        xb::fieldPut("YDAYS", Value::num(l.yearDays));
        xb::fieldPut("IRATE", Value::num(l.rate, 2));
        xb::fieldPut("ITOT", Value::num(l.interest, 2));
    }
    xb::dbCommit();
    xb::dbGoTop();
    ViewCall c;
    c.fl = "\xAE";
    c.mes1 = "View payment entries of the bill";
    // The bill total is shown in the view's second message.
    c.mes2 = "Bill Amt:" + amountInterestScreen(b.total);
    VIEW(c);
}

// The slab line of the buyer: "I.Rate :" rate "/" day basis "/" credit days.
void showRate(const std::string& party) {
    // A buyer with no slabs of its own falls back to the slabs of "L0000", and only the first slab
    // is shown. For example, rate 18, 365 year days and 30 grace days give "I.Rate :18.00/365/30".
    // Padding to 38 wipes any longer text left from an earlier buyer.
    std::vector<RateSlab> slabs = slabsOf(party);
    if (slabs.empty()) slabs = slabsOf("L0000");
    std::string text = "I.Rate :";
    if (!slabs.empty())
        text += xb::alltrim(xb::strNum(slabs[0].rate, 6, 2)) + "/" + std::to_string(slabs[0].yearDays) + "/" +
                std::to_string(slabs[0].grace);
    xb::dispOutAt(6, 40, xb::padr(text, 38));
}

// The buyer: a party other than cash.
Step askBuyer(std::string& party) {
    // Asks until a valid buyer is given or the field is left, which means Back. "ACASH" is refused
    // in any case. The code must also equal the trimmed MCE text that seekText returns for the
    // padded code in master, so an empty code is refused too.
    for (;;) {
        std::string c = party;
        if (!accountField(6, 2, "Buyer :", "Enter buyer code or search letters", c)) return Step::Back;
        if (xb::upper(c) == "ACASH") {
            BWARN(23, "Cash in hand can't be a buyer" + rs::GM.text());
            continue;
        }
        if (c.empty() || xb::alltrim(seekText("master", xb::padr(c, 5), "MCE")) != c) {
            BWARN(23, "Not a valid customer code:" + c + rs::GM.text());
            continue;
        }
        party = c;
        showRate(party);
        return Step::Next;
    }
}

// The series of the sheet (code-book kind "k", within the user's series).
Step askSeries(std::string& series) {
    for (;;) {
        bool esc = false, back = false;
        std::string code = series;
        xb::dispOutAt(5, 2, "Series :");
        // Picks from the code book of kind "k"; Esc or back in the picker means Back.
        F10(5, 11, "Voucher series", "", "k", code, esc, back);
        if (esc || back) return Step::Back;
        const std::string allowed = xb::alltrim(rs::Z_VOU.text());
        // Z_VOU lists the user's allowed series, and blank allows any. The test is a substring
        // search, so a code passes when its text appears anywhere in the list.
        if (!allowed.empty() && allowed.find(code) == std::string::npos) {
            BWARN(23, "Voucher series not allowed" + rs::GM.text());
            continue;
        }
        series = code;
        return Step::Next;
    }
}

// The number of the sheet's voucher: the series' next number for a new sheet or a changed series;
// a number another voucher of the series holds in its period is asked about. The save moves a
// number taken meanwhile (or accepted here) to the next free one.
Step askVoucherNumber(od::Sheet& s, bool drawNew) {
    // ADDNUM draws the series' next number for the sheet date.
    if (drawNew || s.number <= 0) s.number = ADDNUM(s.series, s.date, "k");
    for (;;) {
        Value v = Value::num(s.number);
        // Any number above zero is taken; zero or less is refused.
        if (!plainField(5, 20, 25, "No.:", "Enter voucher no.", v, "'9999999'")) return Step::Back;
        if (v.n() <= 0) {
            BWARN(23, "Invalid voucher no.:" + rs::GM.text());
            continue;
        }
        uint32_t rec = 0;
        // CHKNUM reports the number as used in the series and period and returns the record of the
        // voucher holding it in trans. That voucher's date and TVR are read there.
        if (CHKNUM(s.series, s.date, "k", v.n(), &rec)) {
            std::string on, tvr;
            {
                areas::Keep keep;
                if (keep.select("trans")) {
                    xb::dbGoTo(rec);
                    on = ftextTrim("TDE");
                    tvr = ftextTrim("TVR");
                }
            }
            // The voucher of the sheet being edited holds its own number.
            const bool own = !s.key.empty() && tvr.size() > 1 && tvr.substr(1) == s.key;
            // A number held by another voucher is kept only when the user answers Y; any other
            // answer asks for the number again.
            if (!own && !confirmedY(" voucher no. already specified on " + body::slashedDate(on) +
                                    ":Press <Y> to accept anyway"))
                continue;
        }
        s.number = v.n();
        return Step::Next;
    }
}

// Adds the bills picked from the buyer's unpaid ones.
void addBillsInterestScreen(od::Sheet& s, const std::string& exceptKey) {
    // Lists the buyer's btemp rows with BTE not '0' and BTOT above zero in the pick window, then
    // puts the caller's filter back. vcash2 is emptied beforehand so only this pick's marks count;
    // its NU field holds the btemp record of each picked row.
    std::vector<uint32_t> picked;
    {
        areas::Keep keep;
        if (!keep.select("btemp")) return;
        const std::string saved = xb::dbFilter();
        xb::dbSetFilter("BSC='" + xb::padr(s.party, 5) + "' .AND. BTE<>'0' .AND. BTOT>0");
        xb::dbGoTop();
        if (xb::areaOf("vcash2") != 0) {
            areas::Keep k2;
            xb::dbSelectArea(std::string_view("vcash2"));
            xb::dbZap();
        }
        WindCall w;
        w.fl = "XX";
        WIND(w);
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbSetFilter(saved);
        // Esc in the window, or no vcash2 table, adds nothing.
        if (w.k == xb::K_ESC || xb::areaOf("vcash2") == 0) return;
        xb::dbSelectArea(std::string_view("vcash2"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && fnum("NU") > 0) picked.push_back(uint32_t(fnum("NU")));
    }
    for (uint32_t rec : picked) {
        std::string bbn;
        {
            areas::Keep keep;
            keep.select("btemp");
            xb::dbGoTo(rec);
            bbn = ftext("BBN");
        }
        // A bill already on the sheet is skipped, matched by BBN.
        if (std::any_of(s.bills.begin(), s.bills.end(), [&](const od::SheetBill& b) { return b.bbn == bbn; })) continue;
        od::SheetBill b;
        // billForSheet works the bill on the sheet date, leaving out exceptKey; a non-empty
        // refusal is shown and the bill is skipped.
        if (const std::string why = od::billForSheet(bbn, s.date, b, exceptKey); !why.empty()) {
            BWARN(23, why + rs::GM.text());
            continue;
        }
        // A bill with neither balance nor interest left adds nothing, so it is dropped.
        if (b.balance != 0 || b.interest != 0) s.bills.push_back(b);
    }
}

// How the sheet is paid; false when not confirmed.
bool VOUCHER(od::Sheet& s) {
    // The amount due is the sum of balance plus interest over all bills, rounded to cents. It is
    // stored in s.chequeAmount before anything is asked, even when the payment is not confirmed.
    double total = 0;
    for (const od::SheetBill& b : s.bills) total += b.balance + b.interest;
    s.chequeAmount = xb::roundHalfAway(total, 2);
    BOX(14, 10, 20, 70);
    // The mode comes from the first character of s.mode and is clamped to 0..2, matching the three
    // choices; an empty mode gives 0 (Cash), and "7" gives 2 (Pending).
    int mode = std::clamp(s.mode.empty() ? 0 : s.mode[0] - '0', 0, 2);
    Value cheque = Value::str(xb::padr(s.cheque, 10)), chequeAmount = Value::num(s.chequeAmount, 2),
          ok = Value::str("Y");
    std::string bank = s.bank;
    const bool done = steps::run({
        [&] {
            return steps::choose(15, 12, 30, "Payment mode :", "Select payment mode", {"Cash  ", "Chq/DD", "Pending"},
                                 mode);
        },
        [&] {
            // The cheque number, bank and amount steps apply only to Chq/DD (mode 1).
            if (mode != 1) return Step::Skip;
            return plainField(16, 12, 25, "Chq/DD No. :", "Enter cheque/DD no.", cheque) ? Step::Next : Step::Back;
        },
        [&] {
            if (mode != 1) return Step::Skip;
            for (;;) {
                std::string c = bank;
                if (!accountField(17, 12, "Bank :", "Enter bank a/c or search letters", c)) return Step::Back;
                const std::string letters = xb::alltrim(rs::M_BS.text());
                // A bank must be a master account whose GP1 is "1". When M_BS is set, the code's
                // first letter must also be one of its letters.
                if (!c.empty() && seekText("master", xb::padr(c, 5), "GP1") == "1" &&
                    (letters.empty() || letters.find(c[0]) != std::string::npos)) {
                    bank = c;
                    return Step::Next;
                }
                BWARN(23, "Not a valid bank a/c:" + c + rs::GM.text());
            }
        },
        [&] {
            if (mode != 1) return Step::Skip;
            return plainField(18, 12, 21, "Amount :", "Enter cheque/DD amount", chequeAmount, "'99999999.99'")
                       ? Step::Next
                       : Step::Back;
        },
        [&] {
            return plainField(19, 12, 35, "Confirm informations :", "Confirm informations", ok) ? Step::Next
                                                                                                : Step::Back;
        },
    });
    // Leaving any step, or an answer other than Y, keeps the old mode, cheque and bank.
    if (!done || xb::upper(xb::alltrim(ok.s())) != "Y") return false;
    s.mode = std::to_string(mode);
    s.cheque = xb::alltrim(cheque.s());
    s.bank = bank;
    // Only Chq/DD keeps the typed amount; Cash and Pending keep the computed total.
    if (mode == 1) s.chequeAmount = chequeAmount.n();
    return true;
}

// The bills of the sheet until F3 stores it or Esc leaves it; true when stored.
bool sheetBills(od::Sheet& s, const std::string& exceptKey) {
    // Each pass rebuilds ibtemp0 from s.bills and shows it. "E" leaves, "N" adds bills, "O" means
    // the key in PROCKEY, and anything else counts as Enter.
    for (;;) {
        fillBills(s);
        ViewCall c;
        c.fl = "\xAD";
        c.mes1 = "Specify bills for interest receipt voucher";
        c.mes2 = "<Add bills>";
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F3, xb::K_F4});
        VIEW(c);
        xb::dbSelectArea(std::string_view("ibtemp0"));
        if (c.prg == "E") return false;
        if (c.prg == "N") {
            addBillsInterestScreen(s, exceptKey);
            continue;
        }
        // At end of file no bill is under the cursor, so at equals the bill count and the bill
        // keys below do nothing.
        const size_t at = xb::eof() ? s.bills.size() : size_t(xb::recNo() - 1);
        const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : xb::K_ENTER;
        if (key == xb::K_F4) {
            // F4 runs CPRG6A, then shows the buyer's rate line again in case the slabs changed.
            CPRG6A(false, false);
            showRate(s.party);
            continue;
        }
        if (key == xb::K_F3) {
            // F3 with no bills, or with the payment not confirmed, returns to the list.
            if (s.bills.empty()) continue;
            if (!VOUCHER(s)) continue;
            // saveSheet may move the number, so the number asked for is kept to compare
            // afterwards.
            const double asked = s.number;
            if (const std::string why = od::saveSheet(s, exceptKey); !why.empty()) {
                BWARN(23, why + rs::GM.text());
                continue;
            }
            // A number another node took meanwhile (or one accepted though used) moved on.
            if (s.mode != "2" && s.number != asked)
                BWARN(23, "Voucher saved as no. " + s.series + "-" + xb::alltrim(xb::strNum(s.number, 10, 0)));
            return true;
        }
        if (at >= s.bills.size()) continue;
        if (key == xb::K_DEL) {
            if (confirmedY("Press <Y> to remove bill from interest sheet")) s.bills.erase(s.bills.begin() + long(at));
            continue;
        }
        viewLines(s.bills[at]);
    }
}

// A new sheet, or the stored one of key edited.
void editSheet(const std::string& date, const std::string& key) {
    // With a key, the stored sheet is loaded, and nothing is shown when it cannot be loaded. A new
    // sheet starts on the date of the list.
    od::Sheet s;
    if (!key.empty()) {
        const std::optional<od::Sheet> stored = od::loadSheet(key);
        if (!stored) return;
        s = *stored;
    } else {
        s.date = date;
    }
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    const bool editing = !key.empty();
    // An edited sheet already has its number, so it is drawn again only if the series changes.
    bool drawn = editing;
    std::string drawnFor = s.series;
    steps::run({
        [&] {
            // Only an edited sheet asks its date again; a new sheet keeps the calculation date.
            if (!editing) return Step::Skip;
            return askDate(4, "Confirm interest voucher date", s.date) ? Step::Next : Step::Back;
        },
        [&] { return askSeries(s.series); },
        [&] {
            // A number is drawn for a new sheet and again when the series changed.
            const bool draw = !drawn || s.series != drawnFor;
            drawn = true;
            drawnFor = s.series;
            return askVoucherNumber(s, draw);
        },
        [&] { return askBuyer(s.party); },
        [&] {
            if (editing) {
                // The bills are worked again on the date confirmed.
                for (od::SheetBill& b : s.bills) {
                    od::SheetBill again;
                    // A bill is replaced only when it works without refusal and comes back with a
                    // BBN; otherwise the stored figures stay.
                    if (od::billForSheet(b.bbn, s.date, again, key).empty() && !again.bbn.empty()) b = again;
                }
            }
            od::takeSlabValues(s);
            // Storing ends the steps; Esc in the bill list goes back to the buyer.
            return sheetBills(s, key) ? Step::End : Step::Back;
        },
    });
    xb::clearArea(3, 0, 22, xb::kCols - 1);
}

// MRP5W: the selection of the list of sheets by date range, series or party, or none; false when
// left.
bool MRP5W(std::string& filter) {
    // chooseOption gives 0 when left, else 1 to 4. Choice 4 passes all-empty values to
    // sheetFilter. The date range starts from empty dates, so both questions propose today.
    const int choice = chooseOption(
        5, 40, "Select option", {"Date-Range      ", "Series-wise     ", "Party-wise      ", "Cancel selections"}, 1);
    if (choice == 0) return false;
    std::string from, to, series;
    std::vector<std::string> parties;
    BOX(8, 20, 12, 70);
    if (choice == 1) {
        if (!askDate(9, "Enter starting date", from) || !askDate(10, "Enter ending date", to)) return false;
    } else if (choice == 2) {
        Value v = Value::str(xb::space(10));
        if (!plainField(9, 22, 31, "Series :", "Enter series letters", v)) return false;
        series = xb::alltrim(v.s());
    } else if (choice == 3) {
        std::string party;
        if (!accountField(9, 22, "Party :", "Enter party code or search letters", party)) return false;
        parties.push_back(party);
    }
    // The text sheetFilter builds is kept by the caller and applied to ihtemp on the next pass.
    filter = od::sheetFilter(from, to, series, parties);
    return true;
}

// The sheet of the current ihtemp row printed through the format of report "031".
void printSheet() {
    // RFORMAT may rewrite the key with the format chosen for report "031".
    std::string key = "031";
    RFORMAT(key, true);
    key = xb::alltrim(key);
    if (key == "DEFAULT" || key == "DEF") {
        // The built-in layout, for a firm without a format of its own.
        const std::optional<od::Sheet> s = currentSheet();
        if (!s) return;
        // SCN1 is set to false before the built-in layout is printed between OPRINT("0") and
        // OPRINT("1").
        rs::SCN1.set(Value::logic(false));
        OPRINT("0");
        printSheetBuiltIn(*s);
        OPRINT("1");
        return;
    }
    // A key shorter than four characters prints nothing.
    if (key.size() < 4) return;
    A_PRINT2(key);
}

}  // namespace

// Works the interest of the current btemp row (its BTOT and D6) against the party's slab for the
// bill's date and total. Without a slab, neither output changes. The sheet date is MTDE, or today
// when MTDE is blank. The worked lines are appended to ibills0 without emptying it. interest adds
// to the value passed in, rounded to cents. balance is replaced only by a positive worked balance.
// The due date, slab account and ledger are published for the caller.
void HIKE1D(const std::string& party, const std::string& billDate, const std::string& bbn, double& balance,
            double& interest) {
    double total = 0;
    std::string ownDue;
    {
        areas::Keep keep;
        if (!keep.select("btemp")) return;
        total = fnum("BTOT");
        ownDue = ftextTrim("D6");
    }
    const std::optional<RateSlab> slab = od::slabFor(party, billDate, total);
    if (!slab) return;
    const std::string sheetDate = ymd(rs::MTDE.value()).empty() ? xb::dateToDtos(xb::today()) : ymd(rs::MTDE.value());
    const od::Worked w = od::work(*slab, billDate, ownDue, total, od::paymentsOf(bbn), sheetDate);
    if (workTable("ibills0", "ibills", true)) {
        areas::Keep keep;
        xb::dbSelectArea(std::string_view("ibills0"));
        for (const od::Line& l : w.lines) {
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str(bbn));
            xb::fieldPut("CHGT", Value::str("I"));
            xb::fieldPut("IRATE", Value::num(l.rate, 2));
            xb::fieldPut("PAID", Value::num(l.paid, 2));
            xb::fieldPut("BTOT1", Value::num(l.balanceFrom, 2));
            xb::fieldPut("DUEDT", Value::str(l.due));
            xb::fieldPut("PDY", Value::num(l.days));
            xb::fieldPut("IHEAD", Value::str(l.head));
            xb::fieldPut("DPAY", Value::str(l.payDate));
            xb::fieldPut("YDAYS", Value::num(l.yearDays));
            xb::fieldPut("PMTFLG", Value::str(l.payment ? "Y" : "N"));
            xb::fieldPut("ITOT", Value::num(l.interest, 2));
        }
        xb::dbCommit();
    }
    interest = xb::roundHalfAway(interest + w.interest, 2);
    if (w.balance > 0) balance = w.balance;
    rs::MDUEDT.setPublic(Value::str(w.due));
    MIHEAD.setPublic(Value::str(slab->account));
    MACCT.setPublic(Value::str(slab->ledger));
}

void AIPRG7() {
    // The books a sheet's voucher writes, each with every index it keeps, for the whole screen.
    ledger::BooksOpen books(true);
    if (!od::openInterestTables()) return;
    // vcash2 must be open for the bill pick window of addBillsInterestScreen.
    if (xb::areaOf("vcash2") == 0) openVcash2();
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    WARN(1, "Interest on bills");
    std::string date = xb::dateToDtos(xb::today());
    // The calculation date is asked once and used for every new sheet made from this screen.
    if (!askDate(3, "Enter interest calculation date", date)) return;
    std::string filter;
    for (;;) {
        xb::dbSelectArea(std::string_view("ihtemp"));
        // The selection filter holds only while the list is shown; it is cleared after VIEW so the
        // row reads below and other code see all of ihtemp.
        xb::dbSetFilter(filter);
        xb::dbSetOrder(1);
        xb::dbGoTop();
        ViewCall c;
        c.fl = "\xAB";
        c.mes1 = "Specify interest receipt voucher";
        c.mes2 = "<Add interest sheet>";
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F3, xb::K_F4, xb::K_F7});
        VIEW(c);
        xb::dbSelectArea(std::string_view("ihtemp"));
        xb::dbSetFilter("");
        if (c.prg == "E") return;
        if (c.prg == "O" && int(rs::PROCKEY.number()) == xb::K_F7) {
            MRP5W(filter);
            continue;
        }
        if (c.prg == "N") {
            editSheet(date, "");
            continue;
        }
        // The remaining keys need a sheet under the cursor; BBN1 is its key.
        if (xb::eof()) continue;
        const std::string key = ftext("BBN1");
        const int k = c.prg == "O" ? int(rs::PROCKEY.number()) : xb::K_ENTER;
        if (k == xb::K_DEL) {
            // removeSheet runs only after a Y answer.
            if (confirmedY("Press <Y> to delete debit note with voucher")) od::removeSheet(key);
            continue;
        }
        if (k == xb::K_F3) {
            printSheet();
            continue;
        }
        if (k == xb::K_F4) {
            if (const std::optional<od::Sheet> s = od::loadSheet(key)) {
                // F4 shows a copy of the stored bills for reading; Enter on a row opens that
                // bill's lines once the row number is checked against the bill count.
                od::Sheet copy = *s;
                fillBills(copy);
                ViewCall v;
                v.fl = "\xAD";
                v.mes1 = "Bills of interest sheet";
                VIEW(v);
                xb::dbSelectArea(std::string_view("ibtemp0"));
                if (v.prg != "E" && v.prg != "N" && !xb::eof() && size_t(xb::recNo()) <= copy.bills.size())
                    viewLines(copy.bills[size_t(xb::recNo() - 1)]);
            }
            continue;
        }
        // Enter, or any other key, edits the sheet under the cursor.
        editSheet(date, key);
    }
}

namespace {

Value hike1dProc(xb::Args& a) {
    // Arguments 0 to 2 are the party, bill date and BBN; 3 and 4 are the balance and interest,
    // written back with two decimals.
    double balance = a.num(3), interest = a.num(4);
    HIKE1D(a.text(0), a.text(1), a.text(2), balance, interest);
    a[3] = Value::num(balance, 2);
    a[4] = Value::num(interest, 2);
    return Value();
}
Value aiprg7Proc(xb::Args&) {
    AIPRG7();
    return Value();
}

// Both procedures are flagged PROC_NOT_FROM_TEXT.
const xb::ProcDef kInterestProcDefs[] = {
    {"HIKE1D", hike1dProc, xb::PROC_NOT_FROM_TEXT},
    {"AIPRG7", aiprg7Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kInterestProcs = kInterestProcDefs;

}  // namespace kx
