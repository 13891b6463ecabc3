// The bill header screens of sales entry and the checks of their fields.
#include "sales/header.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "billing/charges.h"
#include "billing/reload.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "sales/lines.h"
#include "sales/payments.h"
#include "sales/pickup.h"
#include "sales/units.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace hdr {
// Header variables the screens set besides those of the bill's table set.
inline const xb::Var MMNE{"MMNE"}, MCNAME{"MCNAME"}, MCURRF{"MCURRF"}, MCURRN{"MCURRN"}, MSUPLTYPE{"MSUPLTYPE"},
    MPOS{"MPOS"}, MVEHTYPE{"MVEHTYPE"}, MVEHNO{"MVEHNO"}, MTARE{"MTARE"}, MGROSS{"MGROSS"}, MWITEM{"MWITEM"},
    MWRATE{"MWRATE"}, MWCHARGE{"MWCHARGE"}, MWGOODS{"MWGOODS"}, MBINSD{"MBINSD"}, MMEMBER{"MMEMBER"},
    MFROMCITY{"MFROMCITY"}, MTOCITY{"MTOCITY"}, MIDTYPE{"MIDTYPE"}, MIDNO{"MIDNO"}, MTYPESALE{"MTYPESALE"};
}  // namespace hdr

namespace {

// Party codes are seeked trimmed and padded to five characters: " AB " becomes "AB" followed by
// three spaces.
std::string pad5(std::string_view code) { return xb::padr(xb::alltrim(std::string(code)), 5); }

// A blank head, TZ001 or TZ006 counts as no TCS head. The threshold check and the head defaults in
// party() both use this rule.
bool noTcsHead(std::string_view head) {
    const std::string h = xb::alltrim(std::string(head));
    return h.empty() || h == "TZ001" || h == "TZ006";
}

// The date of the latest saved sale bill ("" when none).
std::string lastBillDate() {
    // Finds the newest BDE among saved bills, leaving out deleted ones and those whose key starts
    // with "*".
    areas::Keep keep;
    if (!keep.select("btemp")) return {};
    std::string last;
    if (xb::ordSetFocus("bde")) {
        // With the date order, it walks back from the bottom past deleted and "*" bills; the first
        // one left is the latest.
        xb::dbGoBottom();
        while (!xb::bof() && !xb::eof() && (xb::deleted() || xb::left(ftext("BBN"), 1) == "*")) xb::dbSkip(-1);
        if (!xb::bof() && !xb::eof()) last = ftextTrim("BDE");
        return last;
    }
    // Without that order it scans every record and keeps the greatest BDE.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::left(ftext("BBN"), 1) != "*" && ftextTrim("BDE") > last) last = ftextTrim("BDE");
    return last;
}

}  // namespace

// --- checks of the fields --------------------------------------------------------------------------

std::string yearRefusal(std::string_view date) {
    const int32_t day = xb::dateFromDtos(date);
    const Value &from = rs::DATE1.value(), &to = rs::DATE2.value();
    // A date that does not convert (day 0) is refused; each financial-year bound applies only when
    // DATE1 or DATE2 is a non-zero date.
    if (day == 0 || (from.isDate() && from.j() != 0 && day < from.j()) || (to.isDate() && to.j() != 0 && day > to.j()))
        return " Beyond the financial year";
    return {};
}

std::string workingDayRefusal(std::string_view date) {
    if (std::string why = yearRefusal(date); !why.empty()) return why;
    const int32_t day = xb::dateFromDtos(date);
    const std::string holiday = xb::alltrim(rs::CCH3.text());
    // CCH3 holds the weekly holiday as a day-of-week number, compared with dateDow as text; blank
    // or "0" means there is no holiday.
    if (!holiday.empty() && holiday != "0" && holiday == std::to_string(xb::dateDow(day))) return "Not a working day";
    return {};
}

std::string billDateRefusal(std::string_view date) {
    if (std::string why = workingDayRefusal(date); !why.empty()) return why;
    // When Z_ALLOW is "N", only the date of the latest saved bill is allowed, or today when no
    // bill exists yet.
    if (xb::alltrim(rs::Z_ALLOW.text()) == "N") {
        std::string allowed = lastBillDate();
        if (allowed.empty()) allowed = xb::dateToDtos(xb::today());
        if (std::string(date) != allowed) return "Working not allowed on entered date";
    }
    return {};
}

std::string partyRefusal(std::string_view party) {
    const std::string code = xb::alltrim(std::string(party));
    // ACASH is refused in any case, before the party lookup.
    if (xb::upper(code) == "ACASH") return "Cash in hand can't be a customer";
    const PartyFacts p = partyFacts(code);
    if (code.empty() || !p.found) return "Not a valid Customer code:" + code;
    // A party held with "H" cannot be billed.
    if (p.hold == "H") return "Party is excluded for sales billing";
    return {};
}

// Reads CH1 of the series record, "8" plus the letter in order 1; this value becomes MSALER, the
// series' sale type.
std::string seriesType(const std::string& series) {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str("8" + series), 0) ? ftextTrim("CH1") : std::string();
}

std::string seriesRefusal(std::string_view series, std::string_view docType) {
    const std::string s = xb::alltrim(std::string(series));
    const std::string allowed = xb::alltrim(rs::Z_BIL.text());
    // The series must be one character and, when Z_BIL lists series, one of them.
    if (s.size() != 1 || (!allowed.empty() && allowed.find(s) == std::string::npos)) return "Bill series not allowed";
    areas::Keep keep;
    if (!keep.select("sysfirm")) return "Bill series not allowed";
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("8" + s), 0)) return "Bill series not allowed";
    std::string type = ftextTrim("DOCTYPE");
    std::string doc = xb::alltrim(std::string(docType));
    // Blank document types on either side count as "0": a series with no DOCTYPE accepts only
    // sales bills (type "0"), and a series of type "2" refuses a type "0" bill.
    if (type.empty()) type = "0";
    if (doc.empty()) doc = "0";
    return type == doc ? std::string() : "Bill series not allowed";
}

std::string billNumberRefusal(std::string_view series, double number, std::string_view self) {
    // Negative or fractional numbers are refused.
    if (number <= -1 || number != double(long(number))) return " Invalid bill no.";
    uint32_t rec = 0;
    // CHKNUM gives the record of a bill already using the number; with none, the number is free.
    if (!CHKNUM(series, billDate(), "8", number, &rec) || rec == 0) return {};
    areas::Keep keep;
    if (!keep.select("btemp")) return {};
    xb::dbGoTo(rec);
    // The bill under change (self) may keep its own number.
    if (!self.empty() && xb::alltrim(ftext("BBN")) == xb::alltrim(std::string(self))) return {};
    return " Bill no. already specified on " + DTFORMAT(ftextTrim("BDE"));
}

std::string tcsRefusal(std::string_view party, std::string_view tcsHead) {
    if (!noTcsHead(tcsHead)) return {};
    double total = 0;
    TOTALSALE(pad5(party), total);
    // The threshold is 5000000 (50 lacs) of total sales, checked only when the party has no TCS
    // head.
    if (total < 5000000) return {};
    return "Total sales " + xb::alltrim(MAKESTR(total, 14, 2)) +
           " exceeds TCS threshhold limit 50 lacs,Define TCS-head";
}

bool conversionFigure(double entered, double& stored) {
    if (entered < 0) return false;
    // A zero figure is stored as 1 and a positive one as it is: 0 gives 1, and 82.5 stays 82.5.
    stored = entered == 0 ? 1 : entered;
    return true;
}

SupplyPlace supplyPlaceOf(std::string_view party) {
    const PartyFacts p = partyFacts(party);
    // A party that is not of an inter-state class gets supply type "0" and state "0".
    if (!interStateClass(p.pvat)) return {"0", "0"};
    std::string code;
    {
        areas::Keep keep;
        if (keep.select("customer")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(pad5(party)), 0)) code = xb::left(ftextTrim("CDL"), 2);
        }
    }
    // The state code comes from the first two characters of the customer's CDL when both are
    // digits; otherwise it is taken from the party's state, and is left blank when that gives
    // none.
    if (code.size() != 2 || !std::isdigit(static_cast<unsigned char>(code[0])) ||
        !std::isdigit(static_cast<unsigned char>(code[1])))
        if (!stateCode(p.state, code)) code.clear();
    return {"1", code};
}

bool listCode(const std::string& code, char kind, const char* table) {
    // The code's first character must be the list's kind letter.
    if (code.empty() || code[0] != kind) return false;
    areas::Keep keep;
    if (!keep.select(table)) return false;
    const int order = xb::indexOrd();
    SETORDER("ACE");
    const bool found = xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
    // The index order is restored after the seek; the record pointer stays where the seek left it.
    xb::dbSetOrder(order);
    return found;
}

bool askStoredDate(const char* var, int row, int col, std::string_view help) {
    const Value* was = xb::findMemvar(var);
    // The variable holds a "yyyymmdd" string; when it is missing or blank, an empty date is
    // offered.
    const std::string stored = was && was->isStr() ? xb::alltrim(was->s()) : std::string();
    Value v = Value::date(stored.empty() ? 0 : xb::dateFromDtos(stored));
    WARN(23, help);
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = "d";
    GETS(v, f);
    // Esc or going back leaves the variable untouched.
    if (f.esc || f.back) return false;
    // An empty date is stored as "".
    xb::Var{var}.setPublic(Value::str(v.isDate() && v.j() != 0 ? xb::dateToDtos(v.j()) : std::string()));
    return true;
}

bool truckIsCode() {
    const std::string business = xb::alltrim(rs::MFCODE.text());
    // Trucks are codes of the truck list only where MVL is "A" and MFCODE is "F" or "c".
    return rs::MVL.text() == "A" && (business == "F" || business == "c");
}

std::string truckRefusal(std::string_view truck) {
    const std::string code = xb::upper(xb::alltrim(std::string(truck)));
    // A blank truck, or any free-text truck, passes; a truck code must be an 'E' code in area.
    if (code.empty() || !truckIsCode() || listCode(code, 'E', "area")) return {};
    return "Such truck no. does not exist";
}

bool storedTime(std::string_view typed, std::string& stored) {
    const std::string t = xb::alltrim(std::string(typed));
    // A blank time or a bare ":" clears the stored time.
    if (t.empty() || t == ":") {
        stored.clear();
        return true;
    }
    const int m = minutesOf(t);
    if (m < 0) return false;
    char b[16];
    // Minutes are stored as "hh:mm": 545 minutes gives "09:05".
    std::snprintf(b, sizeof b, "%02d:%02d", m / 60, m % 60);
    stored = b;
    return true;
}

// Gross 1500 with tare 320.5 gives "1179.500 Kgs.".
std::string netWeightText(double gross, double tare) { return xb::alltrim(MAKESTR(gross - tare, 12, 3)) + " Kgs."; }

ChallanUse challanUse(double number, std::string_view self) {
    ChallanUse use;
    // A zero or negative number is never looked up, and the default ChallanUse is returned.
    if (number <= 0) return use;
    std::vector<std::pair<std::string, uint32_t>> rows;
    {
        areas::Keep keep;
        if (!keep.select("nara1") || !xb::ordSetFocus("nara2")) return use;
        // The challan key is "99" followed by the number plus 1000000, so 42 gives "991000042".
        const std::string key = "99" + std::to_string(static_cast<long>(1000000 + number));
        xb::dbSeek(Value::str(key), 1);
        for (; !xb::eof() && xb::left(ftext("BDC") + ftext("BOA"), key.size()) == key; xb::dbSkip())
            if (!xb::deleted() && ftext("BBN").starts_with("s")) rows.emplace_back(ftext("BBN").substr(1), xb::recNo());
    }
    const std::string me = xb::alltrim(std::string(self));
    for (const auto& [bill, rec] : rows) {
        // The bill under change does not count as using its own challan.
        if (!me.empty() && xb::alltrim(bill) == me) continue;
        bool exists = false;
        {
            areas::Keep keep;
            if (keep.select("btemp") && xb::ordSetFocus("bbn1"))
                exists = xb::dbSeek(Value::str(bill), 0) && !xb::deleted();
        }
        // The first row whose bill still exists decides the answer: Billed, with that bill's
        // number and the row's record.
        if (exists) return {ChallanUse::Billed, xb::alltrim(GETBNO(bill)), rec};
        // A row whose bill is gone marks the challan Cancelled; when there are several, the last
        // one's record is kept.
        use = {ChallanUse::Cancelled, {}, rec};
    }
    return use;
}

bool uncancelChallan(uint32_t rec) {
    areas::Keep keep;
    // Fails when no record is given or nara1 cannot be selected.
    if (rec == 0 || !keep.select("nara1")) return false;
    xb::dbGoTo(rec);
    if (xb::eof()) return false;
    RECLOCK();
    // Deletes, under the record lock, the row that tied the challan to a bill that no longer
    // exists, so challanUse stops reporting it.
    xb::dbDelete();
    xb::dbCommit();
    xb::dbUnlock();
    return true;
}

namespace {

// The sale bills of the date other than self (deleted keys "*" left out), each given to take with
// the table standing on it; true as soon as take does.
template <class Take>
bool anyBillOfDate(std::string_view date, std::string_view self, Take take) {
    areas::Keep keep;
    if (!keep.select("btemp")) return false;
    // The caller's index order and record are saved here and restored before returning.
    const int order = xb::indexOrd();
    const uint32_t rec = xb::recNo();
    SETORDER("BDE");
    const std::string d = xb::padr(std::string(date), 8);
    // The date order may not be in effect; in that case the loop scans the whole table from the
    // top and filters by date.
    const bool byDate = xb::upper(xb::indexKey()).starts_with("BDE");
    bool found = false;
    if (byDate)
        xb::dbSeek(Value::str(d), 1);
    else
        xb::dbGoTop();
    for (; !found && !xb::eof() && (!byDate || ftext("BDE") == d); xb::dbSkip()) {
        if (xb::deleted() || ftext("BDE") != d) continue;
        const std::string key = ftext("BBN");
        // Bills with blank keys, "*" keys or the key of the bill under change are passed over.
        if (key.empty() || key[0] == '*' || (!self.empty() && xb::alltrim(key) == xb::alltrim(self))) continue;
        found = take();
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return found;
}

}  // namespace

bool billedPreviously(std::string_view party, std::string_view date, std::string_view self) {
    const std::string p = pad5(party);
    // Compares the bill's BSC with the party padded to five characters.
    return anyBillOfDate(date, self, [&] { return ftext("BSC") == p; });
}

std::string occupiedTableRefusal(std::string_view table, std::string_view date, std::string_view self) {
    const std::string t = xb::upper(xb::alltrim(std::string(table)));
    if (t.empty()) return {};
    const bool occupied = anyBillOfDate(
        date, self, [&] { return xb::upper(xb::alltrim(ftext("CNAME"))) == t && xb::alltrim(ftext("BCS")) != "0"; });
    return occupied ? "Table no. " + xb::alltrim(std::string(table)) + " has been already occupied " : std::string();
}

bool tableBilledPreviously(std::string_view table, std::string_view date, std::string_view self) {
    const std::string t = xb::upper(xb::alltrim(std::string(table)));
    // Any bill of the date at the table counts here, whatever its BCS; a blank table never does.
    return !t.empty() && anyBillOfDate(date, self, [&] { return xb::upper(xb::alltrim(ftext("CNAME"))) == t; });
}

std::string loadingRefusal(std::string_view code) {
    const std::string c = xb::alltrim(std::string(code));
    if (c.empty()) return {};
    // A blank loading party is allowed, and any other code must be a known party.
    return partyFacts(c).found ? std::string() : "Not a valid loadng:" + c;
}

std::string creditLimitWarning(std::string_view party) {
    const PartyFacts p = partyFacts(party);
    // The balance is negated before the comparison: balance -12000 against limit 10000 warns,
    // because 12000 exceeds 10000. A limit of 0 or less means no limit.
    if (!p.found || p.limit <= 0 || -p.balance <= p.limit) return {};
    return "Outstanding exceeds the credit limit,<Y>=To proceed";
}

std::string overdueWarning(std::string_view party, std::string_view date) {
    const PartyFacts p = partyFacts(party);
    if (!p.found) return {};
    // Negative credit days mean 90, and zero days turns the check off.
    const int days = p.creditDays < 0 ? 90 : int(p.creditDays);
    if (days == 0) return {};
    // Bills dated before the bill date less the credit days count as overdue.
    const std::string before = xb::dateToDtos(xb::dateFromDtos(date) - days);
    areas::Keep keep;
    if (!keep.select("btemp") || !xb::ordSetFocus("bte1")) return {};
    for (const char* state : {"1", "2"}) {
        const std::string key = pad5(party) + state;
        // The bte1 key is the padded party followed by BTE; state "1" is tried first and "2" only
        // when the party has no bills in "1".
        if (!xb::dbSeek(Value::str(key), 0)) continue;
        for (; !xb::eof() && ftext("BSC") + ftext("BTE") == key; xb::dbSkip())
            if (!xb::deleted() && ftextTrim("BDE") < before) {
                char n[8];
                std::snprintf(n, sizeof n, "%3d", days);
                return std::string("Bills remaining unpaid for more than ") + n + "  days,<Y>=To proceed";
            }
        break;  // the part-paid bills, when the party has any, stand for all
    }
    return {};
}

bool QWARN(std::string& answer, std::string_view party, std::string_view date) {
    // With no warnings the answer stays "Y".
    answer = "Y";
    for (const std::string& w : {creditLimitWarning(party), overdueWarning(party, date)}) {
        if (w.empty()) continue;
        answer = xb::upper(BWARN(23, w));
        // Any key other than Y stops the checks; answer then holds that key.
        if (answer != "Y") return false;
    }
    return true;
}

std::string salesPhraseCode(std::string_view codeOrLetters) {
    const std::string typed = xb::upper(xb::alltrim(std::string(codeOrLetters)));
    if (typed.empty()) return {};
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    std::string code;
    // A single letter that is a phrase code is taken as it is; any other text, including a single
    // letter that is not a code, is used as search letters.
    if (typed.size() == 1 && xb::dbSeek(Value::str("7" + typed), 0) && xb::rtrim(ftext("VN")) == "7" + typed) {
        code = typed;
    } else if (xb::dbSeek(Value::str("7"), 1)) {
        // Search letters: the first phrase of sales, in code order, that begins with them.
        for (; !xb::eof() && xb::left(ftext("VN"), 1) == "7"; xb::dbSkip())
            if (!xb::deleted() && xb::upper(xb::alltrim(ftext("VV"))).starts_with(typed)) {
                // The code is the second character of VN, the one after the "7".
                code = ftext("VN").substr(1, 1);
                break;
            }
    }
    // Restores the sysfirm order the caller had.
    xb::dbSetOrder(order);
    return code;
}

std::string salesPhrase(std::string_view codeOrLetters) {
    const std::string code = salesPhraseCode(codeOrLetters);
    if (code.empty()) return {};
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    // The phrase is VV, right-trimmed; blank when the code is not found.
    const std::string phrase = xb::dbSeek(Value::str("7" + code), 0) ? xb::rtrim(ftext("VV")) : std::string();
    xb::dbSetOrder(order);
    return phrase;
}

bool QPHRASE(std::string& line) {
    for (;;) {
        std::string typed;
        bool back = false;
        // Row 22 is cleared before and after the question, so the prompt does not stay on the
        // job-line screen.
        xb::dispOutAt(22, kit::kLabel, std::string(kit::kField - kit::kLabel + 20, ' '));
        const bool ok = kit::askText(22, "Phrase", "Enter Phrase code or search letters", typed, 20, back);
        xb::dispOutAt(22, kit::kLabel, std::string(kit::kField - kit::kLabel + 20, ' '));
        if (!ok) return false;
        typed = xb::alltrim(typed);
        // Esc or a blank answer leaves line unchanged.
        if (typed.empty()) return false;
        std::string code = salesPhraseCode(typed);
        if (code.empty()) {
            BWARN(23, "Phrase does not exist:" + typed);
            continue;
        }
        // An exact code skips the list; search letters open it, and the operator may pick another
        // phrase there.
        if (code != xb::upper(typed)) {
            // Letters open the list of the phrases at the first that begins with them.
            const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
            bool esc = false, listBack = false;
            const std::string first = code;
            F1("<Select Phrase>", "<ESC>=Exit", "7", code, esc, listBack, first);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            // Esc in the list asks for the code again.
            if (esc) continue;
        }
        line = salesPhrase(code);
        return true;
    }
}

// --- the screens ----------------------------------------------------------------------------------

namespace {

using kit::Step;

constexpr int kRow = 5;  // first row of the header fields

void put(const xb::Var& v, Value x) { v.setPublic(std::move(x)); }

// Turns a refusal message into a warning and a repeat of the step; an empty message moves on.
Step refused(const std::string& why) {
    if (why.empty()) return kit::kNext;
    BWARN(23, why);
    return kit::kAgain;
}

// An accepted answer moves on, going back steps back, and any other exit leaves the chain.
Step fromBack(bool ok, bool back) { return ok ? kit::kNext : back ? kit::kBack : kit::kLeave; }

// A numbered header variable (MBCN1 ...) as a number, 0 when missing.
double memvarNum(const std::string& name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isNum() ? v->n() : 0;
}

// A field whose screen option is 1 or 2 is accepted as it stands without being asked.
bool standsAsIs(int option) {
    const double o = screenOption(option);
    return o == 1 || o == 2;
}

// The questions of the skeleton, shared by the five screens; each screen lists them in its order.
struct Header {
    std::string payHelp = "Pickup bill status for cash/credit/E-PMT,To select= &e ";

    Step date() {
        // Proposes the bill's date, or today when it has none.
        int32_t day = xb::dateFromDtos(billDate());
        if (day == 0) day = xb::today();
        Value v = Value::date(day);
        xb::dispOutAt(kRow, kit::kLabel, "Date");
        WARN(23, "Confirm Billing date");
        GetsField f;
        f.row = kRow;
        f.col = kit::kField;
        f.mode = "d";
        GETS(v, f);
        if (f.esc || f.back) return kit::kLeave;  // Esc from the first field leaves
        const std::string d = v.isDate() ? xb::dateToDtos(v.j()) : std::string();
        if (Step s = refused(billDateRefusal(d)); s != kit::kNext) return s;
        // MBDE is stored as "yyyymmdd".
        put(rs::MBDE, Value::str(d));
        return kit::kNext;
    }
    Step docType() {
        // The options are stored as their index: "0" Sales up to "4" DbNote.
        std::string c = rs::MDOCTYPE.text().empty() ? "0" : rs::MDOCTYPE.text();
        bool back = false;
        const bool ok = kit::askOption(kRow + 1, "Document", "Select document type,To select= &e ",
                                       {"Sales", "CrNote", "Refund", "Amend", "DbNote"}, c, back);
        if (ok) put(rs::MDOCTYPE, Value::str(c));
        // Leaving from the document type counts as going back to the date, so only the date step
        // leaves the chain.
        return fromBack(ok, back) == kit::kLeave ? kit::kBack : fromBack(ok, back);
    }
    Step party() {
        std::string code = xb::alltrim(rs::MBSC.text());
        if (Step s = kit::askCode(kRow + 2, "Party", "Enter Customer code or search letters", "master", "B", code, 5);
            s != kit::kNext)
            return s;
        if (Step s = refused(partyRefusal(code)); s != kit::kNext) return s;
        std::string answer;
        // A refused credit or overdue warning asks for the party again.
        if (!QWARN(answer, code, billDate())) return kit::kAgain;
        // A party whose cash dealings reach the limit without a PAN gives it now, or is taken
        // only when the operator accepts it blank.
        double cash = 0;
        // CASHRECP gives the party's cash dealings, and CASHTRAN may refuse the party by clearing
        // proceed.
        CASHRECP(pad5(code), cash);
        bool proceed = true;
        CASHTRAN(pad5(code), cash, proceed);
        if (!proceed) return kit::kAgain;
        const PartyFacts p = partyFacts(code);
        if (Step s = refused(tcsOption() ? tcsRefusal(code, p.tcsHead) : std::string()); s != kit::kNext) return s;
        // At the counter a party billed already on the date is billed again only on "Y"; a walk-in
        // party is told by its table instead.
        if (counter() && xb::left(p.name, 1) != "*" && billedPreviously(code, billDate(), selfKey()) &&
            xb::upper(BWARN(23, "Customer has billed previously ,Press <Y> to make new bill")) != "Y")
            return kit::kAgain;
        put(rs::MBSC, Value::str(code));
        // The shown name is the party's name and city padded to 35 characters, followed by a
        // price-type mark.
        std::string name = xb::padr(p.name + " " + cityOf(code), 35);
        if (p.priceType == "1") name += "(P-II)";
        if (p.priceType == "2") name += "(LP)";
        if (p.priceType == "3") name += "(CP)";
        put(hdr::MMNE, Value::str(name));
        xb::dispOutAt(kRow + 2, kit::kField + 7, xb::left(name, 40));
        // When XCW is "O" (a bill opened for change), its terms and place of supply are kept.
        if (rs::XCW.text() != "O") {
            // A walk-in party is cash ("1"); any other party gets its own terms, or credit ("0")
            // when it has none.
            put(rs::MBCE, Value::str(xb::left(p.name, 1) == "*" ? "1" : p.terms.empty() ? "0" : p.terms));
            const SupplyPlace sp = supplyPlaceOf(code);
            put(hdr::MSUPLTYPE, Value::str(sp.type));
            put(hdr::MPOS, Value::str(sp.state));
        }
        const std::string date = billDate();
        // After the cut-off dates in the code, the party's own TCS or TDS head is used when it has
        // one; otherwise, or before those dates, TZ001.
        put(rs::MTCSHEAD, Value::str(date > "20200930" && !noTcsHead(p.tcsHead) ? p.tcsHead : "TZ001"));
        put(rs::MTDSHEAD, Value::str(date > "20210630" && !noTcsHead(p.tdsHead) ? p.tdsHead : "TZ001"));
        return kit::kNext;
    }
    Step payment() {
        std::vector<std::string> opts = {"CREDIT ", "CASH   ", "PENDING"};
        const std::string v0 = xb::alltrim(rs::MVL0.text());
        // At the counter (MVL0 "A") and in production ("G"), PENDING is not offered.
        if (v0 == "A" || v0 == "G") opts.pop_back();
        // A bill paid on the spot keeps its choice even where the series no longer offers it.
        const bool spot = xb::alltrim(rs::MEPMTFLAG.text()) == "1";
        if (option(77) == 1 || spot) opts.push_back("E-PMT");
        std::string c = rs::MBCE.text().empty() ? "0" : rs::MBCE.text().substr(0, 1);
        if (rs::MBCE1.text() == "1") c = "2";
        // A bill already paid on the spot proposes E-PMT, the last option.
        if (spot) c = std::to_string(opts.size() - 1);
        bool back = false;
        if (!kit::askOption(kRow + 3, "Payment", payHelp, opts, c, back)) return kit::kBack;
        // The choice is an index into opts, so with PENDING dropped E-PMT is index 2: choosing "2"
        // there gives E-PMT, with MBCE "0" and the flag "1".
        const std::string chosen = xb::alltrim(opts[size_t(c[0] - '0')]);
        // E-PMT needs an account, and without one the payment is asked again.
        if (chosen == "E-PMT" && !spotPayAccount()) return kit::kAgain;
        put(rs::MEPMTFLAG, Value::str(chosen == "E-PMT" ? "1" : ""));
        put(rs::MBCE, Value::str(chosen == "E-PMT" ? "0" : c));
        put(rs::MBCE1, Value::str(chosen == "PENDING" ? "1" : ""));
        // A new pending bill may take the party's other pending challans.
        if (chosen == "PENDING" && rs::XCW.text() != "O") FCHALLAN(true);
        return kit::kNext;
    }
    // The account an E-PMT bill is received in, one of the spot-payment accounts other than
    // cash; false when there is none or the operator went back.
    bool spotPayAccount() {
        // The first listed account is not offered here, so at least two accounts are needed.
        if (spotPayAccounts().size() <= 1) {
            BWARN(23, "Atleast one bank or e-pmt service provider must be defined in acconts bank type");
            return false;
        }
        std::string code = xb::alltrim(rs::EPMT_AC.text());
        // Proposes the stored E-PMT account, otherwise the second account in the list.
        if (code.empty()) code = spotPayAccounts()[1];
        for (;;) {
            WARN(23, "Enter e-pmt account to be debited");
            Value v = Value::str(xb::padr(code, 5));
            GetsField f;
            f.row = kRow + 3;
            f.col = kit::kField + 12;
            f.mode = "X";
            GETS(v, f);
            if (f.esc || f.back) return false;
            code = xb::upper(xb::alltrim(v.s()));
            if (const std::string why = spotPayAccountRefusal(code); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            // The account is kept both as the E-PMT default and as the bill's own code.
            put(rs::EPMT_AC, Value::str(code));
            put(rs::MEPMTCODE, Value::str(code));
            return true;
        }
    }
    Step cashName() {
        // Only cash bills (MBCE "1") ask for a cash name.
        if (rs::MBCE.text() != "1") return kit::kSkip;
        std::string name = rs::MCNAME1.text(), first = hdr::MCNAME.text();
        bool back = false;
        // At the counter the cash name is the table: one with an unpaid bill of the date is
        // occupied, one billed already is billed again only on "Y".
        const bool table = counter();
        if (!kit::askText(kRow + 4, table ? "Table" : "Cash name",
                          table ? "Enter Cash Table name" : "Enter Cash Customer name", first, 35, back))
            return kit::kBack;
        if (table) {
            // An occupied table is refused outright; one billed already on the date needs "Y".
            if (Step s = refused(occupiedTableRefusal(first, billDate(), selfKey())); s != kit::kNext) return s;
            if (tableBilledPreviously(first, billDate(), selfKey()) &&
                xb::upper(BWARN(23, "Customer has billed previously ,Press <Y> to make new bill")) != "Y")
                return kit::kAgain;
        }
        put(hdr::MCNAME, Value::str(xb::rtrim(first)));
        return kit::kNext;
    }
    // The members at the table (the counter, which has no manual challans on their rows), kept
    // where the bill keeps its members.
    Step members() {
        if (!counter()) return kit::kSkip;
        static const xb::Var MB18N{"MB18N"};
        // MB18N is the bill's member count; a missing or non-numeric value starts at 0.
        double n = MB18N.exists() && MB18N.value().isNum() ? MB18N.number() : 0;
        bool back = false;
        if (!kit::askNumber(kRow + 14, "Members", "Enter no. of members on the table", n, "999", back))
            return kit::kBack;
        if (n < 0) return refused("Invalid no. of members");
        MB18N.setPublic(Value::num(n, 0));
        return kit::kNext;
    }
    // The loading party: a party code, or blank.
    Step loading() {
        static const xb::Var MLOADING{"MLOADING"};
        // Skipped when the loading option accepts the stored value as it stands.
        if (standsAsIs(kOptLoading)) return kit::kSkip;
        std::string code = MLOADING.exists() ? xb::alltrim(MLOADING.text()) : std::string();
        if (Step s = kit::askCode(kRow + 17, "Loading", "Enter Loading party code or search letters", "master", "B",
                                  code, 5, "X", true);
            s != kit::kNext)
            return s;
        code = xb::upper(xb::alltrim(code));
        if (Step s = refused(loadingRefusal(code)); s != kit::kNext) return s;
        MLOADING.setPublic(Value::str(code));
        return kit::kNext;
    }
    static bool counter() { return xb::alltrim(rs::MVL0.text()) == "A"; }
    // When a bill is opened for change (XCW "O"), its own key SBBN is left out of the duplicate
    // checks.
    static std::string selfKey() { return rs::XCW.text() == "O" ? rs::SBBN.text() : std::string(); }
    Step series(std::string_view help = "Press <F1> for Bill/challan book code list") {
        // The driver proposes the last bill's series; without one, the user's first series.
        std::string s = xb::alltrim(rs::MBTI.text());
        // With no proposed series, it takes the first letter of Z_BIL, or "A" when Z_BIL is empty.
        if (s.empty()) s = xb::left(xb::alltrim(rs::Z_BIL.text()) + "A", 1);
        bool back = false;
        if (!kit::askText(kRow + 5, "Series", help, s, 1, back)) return kit::kBack;
        s = xb::upper(xb::alltrim(s));
        if (Step st = refused(seriesRefusal(s, rs::MDOCTYPE.text())); st != kit::kNext) return st;
        const std::string proposed = xb::alltrim(rs::MBTI.text());
        const bool changed = s != proposed;
        put(rs::MBTI, Value::str(s));
        // MSALER takes the series' sale type, which SALEAUTO later reads to pick its fields.
        put(rs::MSALER, Value::str(seriesType(s)));
        // The proposed series' options were read with the header; another series brings its own.
        if (changed && !proposed.empty()) loadScreenOptions(s);
        // A new number is proposed by ADDNUM when the series changed or no number is set yet.
        if (changed || rs::MBNK.number() == 0) ADDNUM(s, billDate(), "8");
        return kit::kNext;
    }
    Step number() {
        double n = rs::MBNK.number();
        bool back = false;
        if (!kit::askNumber(kRow + 6, "Bill no.", "Enter bill no.", n, "9999999", back)) return kit::kBack;
        const std::string self = rs::XCW.text() == "O" ? rs::SBBN.text() : std::string();
        if (Step s = refused(billNumberRefusal(rs::MBTI.text(), n, self)); s != kit::kNext) return s;
        put(rs::MBNK, Value::num(n, 0));
        // A return series or a note asks the bill it refers to (Esc there keeps what it held).
        const std::string doc = xb::alltrim(rs::MDOCTYPE.text());
        // Return series (MSALER "1") and document types "1" to "4" ask for the referred bill
        // through BILLNOTE: "D" for a debit note, and "C" otherwise.
        if (rs::MSALER.text() == "1" || (doc.size() == 1 && doc >= "1" && doc <= "4"))
            xb::callProc("BILLNOTE", {Value::str(doc == "4" ? "D" : "C")});
        return kit::kNext;
    }
    Step currency() {
        if (!foreignSeries()) {
            // Home-currency series store a factor of 1 and skip the question.
            put(hdr::MCURRF, Value::num(1, 4));
            return kit::kSkip;
        }
        std::string code = hdr::MCURRN.text();
        bool back = false;
        if (!kit::askText(kRow + 7, "Currency", "Press <F1> for currency code list", code, 1, back)) return kit::kBack;
        double f = hdr::MCURRF.number();
        for (;;) {
            // Going back from the factor repeats the whole step, so the currency code is asked
            // again.
            if (!kit::askNumber(kRow + 7, "Conversion", "Enter conversion figure", f, "99999.9999", back))
                return kit::kAgain;
            double stored = 1;
            if (conversionFigure(f, stored)) {
                put(hdr::MCURRN, Value::str(code));
                put(hdr::MCURRF, Value::num(stored, 4));
                return kit::kNext;
            }
            BWARN(23, "Invalid conversion figure");
        }
    }

    // A bill of an export series is an export: it asks whether tax is paid on it ("0" with, "1"
    // without), kept in the header's export field and offered as stored.
    Step exportType() {
        static const xb::Var MBINSP{"MBINSP"};
        if (!foreignSeries()) return kit::kSkip;
        // The stored choice is offered: "1" without tax, and anything else as "0" with tax.
        std::string c = xb::alltrim(MBINSP.text()) == "1" ? "1" : "0";
        bool back = false;
        if (!kit::askOption(kRow + 7, "Export", "Wpay-if export is payment with tax-WOPay-Export without pay tax",
                            {"WPay", "WOPay"}, c, back))
            return kit::kBack;
        MBINSP.setPublic(Value::str(c));
        // An export is stored as supply type "2" with place of supply "0".
        put(hdr::MSUPLTYPE, Value::str("2"));
        put(hdr::MPOS, Value::str("0"));
        return kit::kNext;
    }

    static double option(int n) { return screenOption(n); }

    // The general-trade fields, each taking its screen option as its auto key.
    Step consignee() {
        static const xb::Var MCONSIG{"MCONSIG"};
        if (standsAsIs(kOptConsignee)) return kit::kSkip;
        std::string code = xb::alltrim(MCONSIG.text());
        if (Step s = kit::askCode(kRow + 8, "Consignee", "Enter Consignee code or search letters", "master", "B", code,
                                  5, "X", true);
            s != kit::kNext)
            return s;
        // Only a consignee other than the party is checked as a customer.
        if (!code.empty() && code != xb::alltrim(rs::MBSC.text()))
            if (Step s = refused(partyRefusal(code)); s != kit::kNext) return s;
        // A consignee equal to the party is stored blank.
        MCONSIG.setPublic(Value::str(code == xb::alltrim(rs::MBSC.text()) ? std::string() : code));
        return kit::kNext;
    }
    Step dueDate() {
        if (standsAsIs(kOptDueDate)) return kit::kSkip;
        xb::dispOutAt(kRow + 9, kit::kLabel, "Due date");
        return askStoredDate("MD6", kRow + 9, kit::kField, "Enter Due Date") ? kit::kNext : kit::kBack;
    }
    // The truck: a code of the truck list where the business keeps one, else free text.
    Step truck() {
        static const xb::Var MD13{"MD13"};
        if (standsAsIs(kOptTruck)) return kit::kSkip;
        const bool code = truckIsCode();
        // A truck code is trimmed and free text only right-trimmed, so leading spaces in free text
        // stay.
        std::string t = code ? xb::alltrim(MD13.text()) : xb::rtrim(MD13.text());
        bool back = false;
        // Truck codes take 5 characters; free text takes 100 where MVL is "K" and 15 otherwise.
        if (!kit::askText(kRow + 11, "Truck no.", code ? "Enter Truck no." : "Enter Truck no./Wagon no.", t,
                          code                    ? 5
                          : rs::MVL.text() == "K" ? 100
                                                  : 15,
                          back))
            return kit::kBack;
        t = code ? xb::upper(xb::alltrim(t)) : xb::rtrim(t);
        if (Step s = refused(truckRefusal(t)); s != kit::kNext) return s;
        MD13.setPublic(Value::str(t));
        return kit::kNext;
    }
    // The arrival date and time of the goods.
    Step arrival(int row) {
        static const xb::Var MARRTIME{"MARRTIME"};
        if (standsAsIs(kOptArrival)) return kit::kSkip;
        xb::dispOutAt(row, kit::kLabel, "Arrival");
        // The arrival date is stored in MARRDT as "yyyymmdd".
        if (!askStoredDate("MARRDT", row, kit::kField, "Enter arrival date")) return kit::kBack;
        for (;;) {
            Value v = Value::str(xb::padr(xb::alltrim(MARRTIME.text()), 5));
            WARN(23, "Enter arrival time");
            GetsField f;
            f.row = row;
            f.col = kit::kField + 12;
            f.mode = "X";
            GETS(v, f);
            // Going back from the time repeats the step, so the date is asked again.
            if (f.esc || f.back) return kit::kAgain;
            std::string stored;
            if (storedTime(v.s(), stored)) {
                MARRTIME.setPublic(Value::str(stored));
                return kit::kNext;
            }
            BWARN(23, "Invalid time");
        }
    }
    Step billText() {
        if (standsAsIs(kOptText)) return kit::kSkip;
        std::string text = xb::rtrim(rs::MBON.text());
        bool back = false;
        if (!askBillText(kRow + 10, "Text", "Enter bill text", text, 60, back)) return kit::kBack;
        put(rs::MBON, Value::str(xb::rtrim(text)));
        return kit::kNext;
    }
    Step grNumber() {
        static const xb::Var MD2{"MD2"};
        if (standsAsIs(kOptGr)) return kit::kSkip;
        std::string gr = xb::rtrim(MD2.text());
        bool back = false;
        if (!kit::askText(kRow + 13, "G.R. no.", "Enter G.R. no.", gr, 15, back)) return kit::kBack;
        MD2.setPublic(Value::str(xb::rtrim(gr)));
        return kit::kNext;
    }
    // Manual challan n (1 to 3): the number and, when given, its date. A challan on another bill
    // is taken only when the operator accepts it; one whose bill is gone may be freed again.
    Step challan(int n) {
        const std::string v0 = xb::alltrim(rs::MVL0.text());
        // Challans are not asked at the counter, on pending bills or where MFCODE is "b".
        if (v0 == "A" || rs::MBCE1.text() == "1" || xb::alltrim(rs::MFCODE.text()) == "b") return kit::kSkip;
        // Challan 2 is asked only after a non-zero challan 1, and challan 3 only after a non-zero
        // challan 2.
        if (n > 1 && memvarNum("MBCN" + std::to_string(n - 1)) == 0) return kit::kSkip;
        if (standsAsIs(kOptChallans)) return kit::kSkip;
        const std::string name = "MBCN" + std::to_string(n);
        double number = memvarNum(name);
        bool back = false;
        if (!kit::askNumber(kRow + 13 + n, "Challan no.", "Enter challan no:-" + std::to_string(n), number, "999999",
                            back))
            return kit::kBack;
        if (number < 0) return refused("Invalid challan no.");
        const std::string self = rs::XCW.text() == "O" ? rs::SBBN.text() : std::string();
        const ChallanUse use = challanUse(number, self);
        if (use.kind == ChallanUse::Billed) {
            const std::string text =
                n == 1 ? "Challan billed in bill no. " + use.billNo + " ,<Y>=To accept,Any key=New challan"
                       : "Challan already billed for bill no. " + use.billNo + " ,<Y>=To accept,Any key=New challan";
            if (xb::upper(BWARN(23, text)) != "Y") return kit::kAgain;
        } else if (use.kind == ChallanUse::Cancelled) {
            if (xb::upper(BWARN(23, "Challan no. has been specified as cancelled,<Y> to uncancelled")) != "Y")
                return kit::kAgain;
            // Frees the challan from its vanished bill before taking it.
            uncancelChallan(use.rec);
        }
        xb::assignMemvar(name, Value::num(number, 0));
        // A zero challan is stored, and no date is asked for it.
        if (number == 0) return kit::kNext;
        const std::string dateName = "MBCH" + std::to_string(n);
        Value d =
            xb::findMemvar(dateName) && xb::findMemvar(dateName)->isStr() && !xb::findMemvar(dateName)->s().empty()
                ? Value::date(xb::dateFromDtos(xb::findMemvar(dateName)->s()))
                : Value::date(xb::dateFromDtos(billDate()));
        GetsField f;
        f.row = kRow + 13 + n;
        f.col = kit::kField + 10;
        f.mode = "d";
        WARN(23, "Enter challan date");
        GETS(d, f);
        if (f.esc || f.back) return kit::kAgain;
        // A non-date answer stores the bill date.
        xb::assignMemvar(dateName, Value::str(d.isDate() ? xb::dateToDtos(d.j()) : billDate()));
        return kit::kNext;
    }
    static bool tcsOption() { return option(76) != 0; }
    static bool foreignSeries() {
        areas::Keep keep;
        if (!keep.select("sysfirm")) return false;
        xb::dbSetOrder(1);
        // A series is foreign when the first character of its CH5 is "1".
        return xb::dbSeek(Value::str("8" + rs::MBTI.text()), 0) && xb::left(ftext("CH5"), 1) == "1";
    }
    static std::string cityOf(std::string_view party) {
        areas::Keep keep;
        if (!keep.select("master")) return {};
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(pad5(party)), 0) ? ftextTrim("CA2") : std::string();
    }
};

bool run(const std::vector<kit::Question>& qs) {
    // Clears rows 4 to 22 so that no field of another screen stays shown.
    xb::clearArea(kRow - 1, 0, 22, 79);
    // The header is accepted only when the chain ends by moving past its last question.
    return kit::runChain(qs) == kit::kNext;
}

}  // namespace

bool SALEHEAD() {
    Header h;
    // The general screen asks date, type, party, payment, cash name and series, then number,
    // currency, export and the optional trade fields, ending with up to three challans.
    return run({[&] { return h.date(); },       [&] { return h.docType(); },
                [&] { return h.party(); },      [&] { return h.payment(); },
                [&] { return h.cashName(); },   [&] { return h.series(); },
                [&] { return h.number(); },     [&] { return h.currency(); },
                [&] { return h.exportType(); }, [&] { return h.consignee(); },
                [&] { return h.dueDate(); },    [&] { return h.loading(); },
                [&] { return h.members(); },    [&] { return h.billText(); },
                [&] { return h.truck(); },      [&] { return h.arrival(kRow + 12); },
                [&] { return h.grNumber(); },   [&] { return h.challan(1); },
                [&] { return h.challan(2); },   [&] { return h.challan(3); }});
}

bool WEIGHING() {
    Header h;
    h.payHelp = "Pickup bill status for cash/credit,To select= &e ";
    const auto text = [](int row, const char* label, const char* help, const xb::Var& v, int width) {
        std::string s = v.text();
        bool back = false;
        if (!kit::askText(row, label, help, s, width, back)) return kit::kBack;
        put(v, Value::str(xb::rtrim(s)));
        return kit::kNext;
    };
    const auto tare = [] {
        double w = hdr::MTARE.number();
        bool back = false;
        if (!kit::askNumber(kRow + 9, "Tare wt", "Enter TARE weight in Kgs", w, "9999999.999", back)) return kit::kBack;
        // A negative tare is refused, and the gross step below refuses a gross under the tare, so
        // the net weight is never negative.
        if (w < 0) return refused("Invalid weight");
        put(hdr::MTARE, Value::num(w, 3));
        return kit::kNext;
    };
    const auto gross = [] {
        double w = hdr::MGROSS.number();
        bool back = false;
        if (!kit::askNumber(kRow + 10, "Gross wt", "Enter GROSS weight in Kgs", w, "9999999.999", back))
            return kit::kBack;
        if (w < hdr::MTARE.number()) return refused("Inwalid gross wt");
        put(hdr::MGROSS, Value::num(w, 3));
        xb::dispOutAt(kRow + 11, kit::kLabel, "Net wt");
        xb::dispOutAt(kRow + 11, kit::kField, netWeightText(w, hdr::MTARE.number()));
        return kit::kNext;
    };
    const auto goods = [] {
        std::string item = hdr::MWITEM.text();
        bool back = false;
        if (!kit::askText(kRow + 12, "Goods type", "Enter goods type", item, 5, back)) return kit::kBack;
        item = xb::upper(xb::alltrim(item));
        const ItemFacts it = itemFacts(item);
        if (!it.found) return refused("Not a valid item code:" + item);
        put(hdr::MWITEM, Value::str(item));
        // The weighing rate is the item's first price.
        put(hdr::MWRATE, Value::num(it.prices[0], 4));
        // The goods head depends on both the item and the bill's party.
        put(hdr::MWGOODS, Value::str(goodsHeadFor(item, rs::MBSC.text())));
        xb::dispOutAt(kRow + 12, kit::kField + 7, it.name);
        return kit::kNext;
    };
    const auto charge = [] {
        double c = hdr::MWCHARGE.number();
        bool back = false;
        if (!kit::askNumber(kRow + 13, "Charges", "Enter weighing charges", c, "9999999.99", back)) return kit::kBack;
        if (c < 0) return refused(" Invalid amount");
        put(hdr::MWCHARGE, Value::num(c, 2));
        return kit::kNext;
    };
    const auto confirm = [] {
        std::string c = "1";
        bool back = false;
        if (!kit::askOption(kRow + 14, "", "Confirm", {"No ", "Yes"}, c, back)) return kit::kBack;
        // Answering No goes back to the charges instead of leaving.
        return c == "1" ? kit::kNext : kit::kBack;
    };
    return run({[&] { return h.date(); }, [&] { return h.docType(); }, [&] { return h.party(); },
                [&] { return text(kRow + 7, "Vehicle type", "Enter Vehicle type", hdr::MVEHTYPE, 15); },
                [&] { return text(kRow + 8, "Vehicle no.", "Enter vehicle no.:", hdr::MVEHNO, 15); },
                [&] { return h.payment(); }, [&] { return h.series(); }, [&] { return h.number(); }, tare, gross, goods,
                charge, confirm});
}

namespace {

// A field of the two-column automobile screen: the label at col, the value 13 columns after it.
bool askAt(int row, int col, const char* label, std::string_view help, Value& v, const char* mode) {
    xb::dispOutAt(row, col, label);
    WARN(23, help);
    GetsField f;
    f.row = row;
    f.col = col + 13;
    f.mode = mode;
    GETS(v, f);
    // Esc and going back both count as not answered.
    return !(f.esc || f.back);
}

std::string memvarText(const std::string& name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? v->s() : std::string();
}

// The fields of a workshop job card, in the order they are asked, with the variable each is
// kept in (the save writes the header field of the same name without the "M").
struct JobField {
    const char* var;
    const char* label;
    const char* help;
    // kind picks how a field is asked in the job card.
    char kind;  // 'X' text, 'D' date, 'T' time "hh:mm", 'N' a whole number
    int width;
};
// The first ten fields fill the left column and the rest the right; each variable name less its
// "M" is the header field saved.
constexpr JobField kJobFields[] = {
    {"MBILTY", "Mechanic", "Press <F1> for mechanic names", 'X', 5},
    {"MARRDT", "Shop date", "Enter workshop date", 'D', 8},
    {"MTIMEIN", "Time-in", "Enter time-in", 'T', 5},
    {"MLTVR", "Job card no.", "Enter manual job-card no.", 'X', 8},
    {"MVEHNO", "Vehicle no.", "Enter vehicle registration no.", 'X', 15},
    {"MD12", "Job type", "Press <F1> for valid job types", 'X', 1},
    {"MLOADING", "Insurance co", "Enter insurance company", 'X', 5},
    {"MENGINE", "Engine no.", "Enter engine no.", 'X', 25},
    {"MCHASSIS", "Chassis no.", "Enter chassis no.", 'X', 25},
    {"MDELIVERY", "Battery make", "Enter battery make", 'X', 5},
    {"MD13", "Battery no.", "Enter battery no.", 'X', 15},
    {"MBINSD", "Battery date", "Enter battery date", 'D', 8},
    {"MTIME1", "Key no.", "Enter key no.", 'X', 5},
    {"MSENDER", "Tyre make", "Enter tyre make", 'X', 5},
    {"MBINSP", "Colour", "Press <F1> for list of colours", 'X', 5},
    {"MRDT", "Date of sale", "Enter date of sale", 'D', 8},
    {"MBINSU", "Warranty bk.", "Enter warranty book no.", 'X', 25},
    {"MKMREAD", "Km reading", "Enter kilometre reading", 'N', 7},
    {"MTIMEOUT", "Time-out", "Enter time-out", 'T', 5},
};
// Up to five job lines, each 70 characters wide.
constexpr int kJobLines = 5, kJobWidth = 70;

// Engine (D2 20 characters, D1 5 more) and chassis (D4 10, D5 10, D7 5) as the card keeps them.
struct Split {
    const char* whole;
    std::vector<std::pair<const char*, size_t>> parts;
};
// The engine number is kept as 20 characters in MD2 plus 5 in MD1, and the chassis number as 10 +
// 10 + 5 in MD4, MD5 and MD7.
const Split kSplits[] = {{"MENGINE", {{"MD2", 20}, {"MD1", 5}}}, {"MCHASSIS", {{"MD4", 10}, {"MD5", 10}, {"MD7", 5}}}};
// The job lines joined by "~" are kept across these header fields, each cut to its width.
const std::pair<const char*, size_t> kJobLineFields[] = {{"MD10", 80},  {"MCNAME1", 70}, {"MBON", 70},
                                                         {"MD10E", 35}, {"MCNAME", 35},  {"MBPART", 35}};

// Set by F2 on a job line: the line's reading ends and the phrase window opens.
bool& phraseAsked() {
    // Shared by the F2 key procedure, which sets it, and the job-line step, which reads it after
    // each line.
    static bool asked = false;
    return asked;
}

// A new bill starts with blank screen variables that no header field holds (a bill opened for
// change has them from its fields, or blank).
void clearForNewBill(std::initializer_list<const char*> texts, std::initializer_list<const char*> numbers = {}) {
    // A bill opened for change (XCW "O") keeps the values it has.
    if (rs::XCW.text() == "O") return;
    for (const char* v : texts) xb::Var{v}.setPublic(Value::str(""));
    for (const char* v : numbers) xb::Var{v}.setPublic(Value::num(0));
}

void joinSplits() {
    for (const Split& sp : kSplits) {
        std::string whole;
        // Each part is padded to its width before the next is appended: MD2 "ABC" and MD1 "12"
        // give "ABC", 17 spaces, then "12".
        for (const auto& [var, width] : sp.parts) whole += xb::padr(memvarText(var), width);
        xb::Var{sp.whole}.setPublic(Value::str(xb::rtrim(whole)));
    }
}
void cutSplits() {
    for (const Split& sp : kSplits) {
        std::string whole = memvarText(sp.whole);
        for (const auto& [var, width] : sp.parts) {
            // Cuts the whole value back into its parts; a 30-character engine number fills MD2
            // with 20 and MD1 with 5, and the last 5 are dropped.
            const std::string part = whole.substr(0, std::min(width, whole.size()));
            whole.erase(0, part.size());
            xb::Var{var}.setPublic(Value::str(xb::rtrim(part)));
        }
    }
}

}  // namespace

std::string joinedJobLines(const std::vector<std::string>& lines) {
    size_t n = lines.size();
    while (n > 0 && xb::rtrim(lines[n - 1]).empty()) --n;
    std::string joined;
    // Lines are joined right-trimmed: {"A", "", "B", ""} gives "A~~B".
    for (size_t i = 0; i < n; ++i) joined += (i ? "~" : "") + xb::rtrim(lines[i]);
    return joined;
}

void keepJobLines(const std::vector<std::string>& lines) {
    std::string rest = joinedJobLines(lines);
    for (const auto& [var, width] : kJobLineFields) {
        // The joined text is cut across the fields in order: a 100-character join fills MD10 with
        // 80 and MCNAME1 with 20, and leaves the rest "".
        const std::string part = rest.substr(0, std::min(width, rest.size()));
        rest.erase(0, part.size());
        xb::Var{var}.setPublic(Value::str(part));
    }
}

bool SALEAUTO() {
    Header h;
    h.payHelp = "Pickup bill status for cash/credit/demo/estimate/jobs,To select= &e ";
    constexpr int kFirst = kRow + 7;  // the first row of the sale type's fields
    // The sale type is MSALER, set by the series step; blank counts as "0", and "2" means a job
    // card.
    const auto saleType = [] {
        const std::string t = xb::alltrim(rs::MSALER.text());
        return t.empty() ? std::string("0") : t;
    };
    // Credit, cash, and by the sale type demo, estimate or under repair, which is kept unposted as
    // a pending bill is; never pending by name.
    const auto payment = [&] {
        const std::string type = saleType();
        const std::string third = type == "0" ? "Demo" : type == "1" ? "Estimate" : "UnderRepair";
        // Proposes the third option for bills kept pending (MBCE1 "1"), otherwise cash or credit
        // from MBCE.
        std::string c = rs::MBCE1.text() == "1" ? "2" : rs::MBCE.text() == "1" ? "1" : "0";
        bool back = false;
        if (!kit::askOption(kRow + 3, "Payment", h.payHelp, {"Credit", "Cash", third}, c, back)) return kit::kBack;
        put(rs::MBCE, Value::str(c));
        // The third option is stored as MBCE "2" with MBCE1 "1", so it is handled as a pending
        // bill; E-PMT is always cleared.
        put(rs::MBCE1, Value::str(c == "2" ? "1" : ""));
        put(rs::MEPMTFLAG, Value::str(""));
        return kit::kNext;
    };
    // Vehicle sale: the kind of sale, the financer, the amount debited to him, the receipt and the
    // two foot notes.
    const auto vehicleSale = [&]() -> std::vector<kit::Question> {
        const auto kind = [] {
            std::string c = xb::alltrim(hdr::MTYPESALE.text());
            if (c.empty()) c = "0";
            bool back = false;
            if (!kit::askOption(kFirst, "Sales type", "Pickup entry to specify Sales Type,To select= &e ",
                                {"RETAIL    ", "BULK      ", "SUB DEALER", "INDU.FIN. "}, c, back))
                return kit::kBack;
            put(hdr::MTYPESALE, Value::str(c));
            // The sale kind is also written to MD12, the field the job card uses for its job type.
            xb::Var{"MD12"}.setPublic(Value::str(c));
            return kit::kNext;
        };
        const auto financer = [] {
            Value v = Value::str(xb::padr(xb::alltrim(memvarText("MFINANCER")), 5));
            if (!askAt(kFirst + 1, 1, "Financer", "Enter Financer's search letters or code", v, "X")) return kit::kBack;
            std::string code = xb::upper(xb::alltrim(v.s()));
            // The code may be picked from the master list; leaving that list asks again.
            if (!code.empty() && lookUpIn("master", "B", code, 5) == LookUp::Left) return kit::kAgain;
            xb::dispOutAt(kFirst + 1, 14, xb::padr(code, 5));
            if (!code.empty() && !partyFacts(code).found) return refused("Not a valid Financer code:" + code);
            xb::Var{"MFINANCER"}.setPublic(Value::str(code));
            return kit::kNext;
        };
        const auto amount = [] {
            const Value* was = xb::findMemvar("MFINAMT");
            Value v = Value::num(was && was->isNum() ? was->n() : 0);
            if (!askAt(kFirst + 2, 1, "Finance amt", "Enter amount debited to financer", v, "'9999999999.99'"))
                return kit::kBack;
            if (v.n() < 0) return refused(" Invalid amount");
            xb::Var{"MFINAMT"}.setPublic(Value::num(v.n(), 2));
            return kit::kNext;
        };
        const auto receipt = [] {
            Value v = Value::str(xb::padr(memvarText("MRECNO"), 10));
            if (!askAt(kFirst + 3, 1, "Receipt no.", "Enter receipt no.", v, "X")) return kit::kBack;
            xb::Var{"MRECNO"}.setPublic(Value::str(xb::rtrim(v.s())));
            xb::dispOutAt(kFirst + 3, 41, "Dated");
            // Going back from the receipt date repeats the receipt number.
            return askStoredDate("MRECDT", kFirst + 3, 54, "Enter receipt date") ? kit::kNext : kit::kAgain;
        };
        const auto note = [](int n) {
            return [n] {
                // Note 1 is kept in MCNAME1 and note 2 in MBON, on the rows after the receipt.
                const char* var = n == 1 ? "MCNAME1" : "MBON";
                Value v = Value::str(xb::padr(memvarText(var), 70));
                xb::dispOutAt(kFirst + 3 + n, 1, "Note " + std::to_string(n));
                WARN(23, "Enter foot note " + std::to_string(n));
                GetsField f;
                f.row = kFirst + 3 + n;
                f.col = 8;
                f.mode = "X";
                GETS(v, f);
                if (f.esc || f.back) return kit::kBack;
                xb::Var{var}.setPublic(Value::str(xb::rtrim(v.s())));
                return kit::kNext;
            };
        };
        return {kind, financer, amount, receipt, note(1), note(2)};
    };
    // Job card: the vehicle's particulars in two columns, then up to five job lines, F2 filling
    // one from the phrases.
    const auto jobCard = [&]() -> std::vector<kit::Question> {
        std::vector<kit::Question> qs;
        constexpr int kRowsPerColumn = 10;
        for (size_t i = 0; i < std::size(kJobFields); ++i) {
            qs.push_back([i] {
                const JobField& jf = kJobFields[i];
                // Fields go down ten rows and then across: the twelfth field (MBINSD) stands on
                // row kFirst + 1 at column 41, with its value at column 54.
                const int row = kFirst + int(i) % kRowsPerColumn, col = i < kRowsPerColumn ? 1 : 41;
                if (jf.kind == 'D') {
                    xb::dispOutAt(row, col, jf.label);
                    return askStoredDate(jf.var, row, col + 13, jf.help) ? kit::kNext : kit::kBack;
                }
                if (jf.kind == 'N') {
                    const Value* was = xb::findMemvar(jf.var);
                    Value v = Value::num(was && was->isNum() ? was->n() : 0);
                    if (!askAt(row, col, jf.label, jf.help, v, "'9999999'")) return kit::kBack;
                    if (v.n() < 0) return refused("Invalid reading");
                    xb::Var{jf.var}.setPublic(Value::num(v.n(), 0));
                    return kit::kNext;
                }
                Value v = Value::str(xb::padr(xb::alltrim(memvarText(jf.var)), size_t(jf.width)));
                if (!askAt(row, col, jf.label, jf.help, v, "X")) return kit::kBack;
                std::string typed = xb::rtrim(v.s());
                if (jf.kind == 'T') {
                    // A time is stored and shown again as "hh:mm"; an invalid time is refused.
                    if (!storedTime(typed, typed)) return refused("Invalid time");
                    xb::dispOutAt(row, col + 13, xb::padr(typed, 5));
                }
                xb::Var{jf.var}.setPublic(Value::str(typed));
                return kit::kNext;
            });
        }
        for (int n = 1; n <= kJobLines; ++n) {
            qs.push_back([n] {
                if (n == 1) {
                    // The first job line clears the particulars, so the job lines use the same
                    // rows.
                    xb::clearArea(kFirst, 0, 22, 79);
                    xb::dispOutAt(kFirst, 1, "Job description");
                }
                const std::string var = "AN" + std::to_string(n);
                // The lines end at the first one left blank.
                if (n > 1 && xb::rtrim(memvarText("AN" + std::to_string(n - 1))).empty()) return kit::kSkip;
                std::string line = xb::rtrim(memvarText(var));
                for (;;) {
                    // F2 ends the line's reading through its key procedure, which marks the ask.
                    phraseAsked() = false;
                    // F2 is bound only while the line is read, and the previous binding is
                    // restored right after the read.
                    const Value f2 = xb::setKey(xb::K_F2, Value::str("JOBPHRASEKEY"));
                    Value v = Value::str(xb::padr(line, kJobWidth));
                    xb::dispOutAt(kFirst + n, 1, std::to_string(n) + ".");
                    WARN(23, "Enter description of job  <F2>=Phrase window");
                    GetsField f;
                    f.row = kFirst + n;
                    f.col = 4;
                    f.mode = "X";
                    GETS(v, f);
                    xb::setKey(xb::K_F2, f2);
                    if (f.esc || f.back) return kit::kBack;
                    line = xb::rtrim(v.s());
                    if (phraseAsked()) {
                        // The chosen phrase replaces the line, which is then offered again for
                        // editing.
                        QPHRASE(line);
                        continue;
                    }
                    // Lines are kept padded to 70 characters; keepJobLines right-trims them again
                    // when joining.
                    xb::Var{var}.setPublic(Value::str(xb::padr(line, kJobWidth)));
                    return kit::kNext;
                }
            });
        }
        return qs;
    };
    // A new bill starts with blank job lines and particulars that no header field fills.
    clearForNewBill({"AN1", "AN2", "AN3", "AN4", "AN5", "MTIMEIN", "MTIMEOUT", "MLTVR", "MVEHNO", "MFINANCER", "MRECNO",
                     "MRECDT", "MTYPESALE"},
                    {"MKMREAD", "MFINAMT"});
    // Engine and chassis are joined before asking, so the whole numbers are shown.
    joinSplits();
    std::vector<kit::Question> qs = {[&] { return h.date(); },
                                     [&] { return h.docType(); },
                                     [&] { return h.series("Press <F1> for Bill/Job book code list"); },
                                     [&] { return h.number(); },
                                     [&] { return h.party(); },
                                     payment};
    // The sale type follows the series chosen: the fields of the other type are passed over.
    for (const bool card : {false, true})
        for (kit::Question& q : card ? jobCard() : vehicleSale())
            qs.push_back([q, card, &saleType] { return (saleType() == "2") == card ? q() : kit::kSkip; });
    if (!run(qs)) return false;
    // Only a job card writes the split fields and the job-line fields back.
    if (saleType() == "2") {
        cutSplits();
        std::vector<std::string> lines;
        for (int n = 1; n <= kJobLines; ++n) lines.push_back(memvarText("AN" + std::to_string(n)));
        keepJobLines(lines);
    }
    return true;
}

namespace {

// Steps of the contractor's and the hotel's fields, each on its row.
Step textVar(const char* var, int row, const char* label, const char* help, int width) {
    std::string t = xb::rtrim(memvarText(var));
    bool back = false;
    if (!kit::askText(row, label, help, t, width, back)) return kit::kBack;
    xb::Var{var}.setPublic(Value::str(xb::rtrim(t)));
    return kit::kNext;
}
double memvarNumber(const char* var) {
    const Value* v = xb::findMemvar(var);
    return v && v->isNum() ? v->n() : 0;
}
Step numberVar(const char* var, int row, const char* label, const char* help, const char* picture) {
    double n = memvarNumber(var);
    bool back = false;
    if (!kit::askNumber(row, label, help, n, picture, back)) return kit::kBack;
    // Negative numbers are refused; others are stored as typed, without rounding.
    if (n < 0) return refused(" Invalid amount");
    xb::Var{var}.setPublic(Value::num(n));
    return kit::kNext;
}
// A code of a list (its first letter the kind), or blank: invalid when of another kind, missing
// when not in the list.
Step codeVar(const char* var, int row, const char* label, const char* help, char kind, const char* table,
             const char* invalid, const char* missing) {
    std::string code = xb::alltrim(memvarText(var));
    bool back = false;
    if (!kit::askText(row, label, help, code, 5, back)) return kit::kBack;
    code = xb::upper(xb::alltrim(code));
    // A code of another kind is refused before the list is searched.
    if (!code.empty() && code[0] != kind) return refused(invalid);
    if (!code.empty() && !listCode(code, kind, table)) return refused(missing);
    xb::Var{var}.setPublic(Value::str(code));
    return kit::kNext;
}
Step cityVar(const char* var, int row, const char* label, const char* help) {
    // Cities are 'A' codes of the area1 list.
    return codeVar(var, row, label, help, 'A', "area1", " Invalid city name", "Such city name does not exists");
}

}  // namespace

namespace {

// The key of a route: the two city codes in sorted order, so that a trip either way finds it.
std::string routeKey(const std::string& a, const std::string& b) {
    const std::string x = xb::padr(xb::upper(a), 5), y = xb::padr(xb::upper(b), 5);
    // Sorted so that a trip either way finds the same row: "DEL" and "AGR" both give "AGR  DEL  ".
    return x <= y ? x + y : y + x;
}

}  // namespace

double routeDistance(std::string_view from, std::string_view to) {
    const std::string a = xb::alltrim(std::string(from)), b = xb::alltrim(std::string(to));
    if (a.empty() || b.empty()) return 0;
    areas::Keep keep;
    const areas::OpenIfNeeded table("route", "route");
    if (!keep.select("route")) return 0;
    SETORDER("CITY1+CITY2");
    // A missing or deleted route has no distance (0).
    return xb::dbSeek(Value::str(routeKey(a, b)), 0) && !xb::deleted() ? fnum("KMS") : 0;
}

bool storeRouteDistance(std::string_view from, std::string_view to, double km) {
    const std::string a = xb::alltrim(std::string(from)), b = xb::alltrim(std::string(to));
    // Blank cities and distances of zero or less are not stored.
    if (a.empty() || b.empty() || km <= 0) return false;
    areas::Keep keep;
    const areas::OpenIfNeeded table("route", "route");
    if (!keep.select("route")) return false;
    SETORDER("CITY1+CITY2");
    const std::string key = routeKey(a, b);
    // Under the table's lock: two nodes storing one new route make one row.
    const TableLock lock;
    // A route that is missing, or found only as a deleted row, gets a new row with the sorted city
    // pair.
    if (!xb::dbSeek(Value::str(key), 0) || xb::deleted()) {
        ADDREC();
        xb::fieldPut("CITY1", Value::str(key.substr(0, 5)));
        xb::fieldPut("CITY2", Value::str(key.substr(5)));
    }
    // The distance is stored as a whole number, replacing any earlier one.
    xb::fieldPut("KMS", Value::num(km, 0));
    xb::dbCommit();
    return true;
}

bool SALECONT() {
    Header h;
    h.payHelp = "Pickup bill status for cash/credit,To select= &e ";
    constexpr int r = kRow + 4;
    const auto truck = [] {
        std::string t = xb::alltrim(memvarText("MD13"));
        bool back = false;
        if (!kit::askText(r, "Truck no.", truckIsCode() ? "Enter Truck no." : "Enter Truck no./Wagon no.", t,
                          truckIsCode() ? 5 : 15, back))
            return kit::kBack;
        t = truckIsCode() ? xb::upper(xb::alltrim(t)) : xb::rtrim(t);
        if (Step st = refused(truckRefusal(t)); st != kit::kNext) return st;
        xb::Var{"MD13"}.setPublic(Value::str(t));
        return kit::kNext;
    };
    // Only the distance is cleared for a new bill; the other trip fields keep what they held.
    clearForNewBill({}, {"MKMS"});
    // The route's stored distance is offered; a first trip stores its own, another distance only
    // when the operator accepts it.
    const auto distance = [] {
        const std::string from = xb::alltrim(memvarText("MD11")), to = xb::alltrim(memvarText("MD7"));
        const double stored = routeDistance(from, to);
        // Offers the stored route distance, otherwise the bill's own distance.
        double km = stored > 0 ? stored : memvarNumber("MKMS");
        bool back = false;
        if (!kit::askNumber(r + 7, "Kilometers", "Enter no. of kilometers", km, "99999", back)) return kit::kBack;
        if (km <= 0) return refused("Invalid distance");
        // A distance other than the stored one needs "Y": stored 120 and typed 135 warns, and "Y"
        // stores 135.
        if (stored > 0 && km != stored &&
            xb::upper(BWARN(
                23, "Previous distance " + xb::alltrim(MAKESTR(stored, 5, 0)) + " differs,<Y>=to accept new")) != "Y")
            return kit::kAgain;
        // A first trip, or an accepted change, stores the route; an unchanged distance writes
        // nothing.
        if (km != stored) storeRouteDistance(from, to, km);
        xb::Var{"MKMS"}.setPublic(Value::num(km, 0));
        return kit::kNext;
    };
    return run(
        {[&] { return h.date(); }, [&] { return h.docType(); },
         [&] { return h.series("Press <F1> for Bill book code list"); }, [&] { return h.number(); },
         [&] { return h.party(); }, [&] { return h.payment(); }, truck,
         [] { return numberVar("MB18N", r + 1, "Challan no.", "Enter Challan no. of the trip", "99999999"); },
         [] { return numberVar("MBWT", r + 2, "Gross wt", "Enter gross wt ", "9999.999"); },
         [] { return numberVar("MD9", r + 3, "Diesel", "Enter diesel issued for the trip", "99999.999"); },
         [] { return cityVar("MD11", r + 4, "Booking city", "Enter the city of Booking place"); },
         [] { return cityVar("MD7", r + 5, "Destination", "Enter the city of the destination place"); }, distance,
         [] { return textVar("MB18C", r + 8, "Driver", "Enter driver's name", 5); },
         [] { return textVar("MBINSP", r + 9, "Khalasi", "Enter khalasi's name", 5); },
         [] { return numberVar("MGATEP", r + 10, "Slip no.", "Enter Slip no. of the trip", "99999999"); },
         [] {
             std::string code = xb::alltrim(memvarText("MD14"));
             bool back = false;
             if (!kit::askText(r + 11, "Advance from", "Enter account head from which advance given", code, 5, back))
                 return kit::kBack;
             code = xb::upper(xb::alltrim(code));
             // A blank account is allowed, and any other code must be a known party.
             if (!code.empty() && !partyFacts(code).found) return refused("Not a valid account code:" + code);
             xb::Var{"MD14"}.setPublic(Value::str(code));
             return kit::kNext;
         },
         [] { return numberVar("MDWT", r + 12, "Advance", "Enter advance amount given to driver", "9999999.99"); },
         [] { return numberVar("MPUR_AMT", r + 13, "Trips", "Enter no. of trips", "9999"); }});
}

bool SALEHOTL() {
    Header h;
    h.payHelp = "Pickup bill status for cash/credit,To select= &e ";
    clearForNewBill({"MIDTYPE", "MIDNO", "MFROMCITY", "MTOCITY"}, {"MMEMBER"});
    const auto phones = [] {
        // Phone numbers are asked only on cash bills and kept in MCNAME1.
        if (rs::MBCE.text() != "1") return kit::kSkip;
        return textVar("MCNAME1", kRow + 4, "Phone nos.", "Enter customer's phone nos.", 35);
    };
    const auto members = [] {
        double n = memvarNumber("MB18N");  // the members as the bill keeps them
        bool back = false;
        if (!kit::askNumber(kRow + 8, "Members", "Enter no. of members", n, "999", back)) return kit::kBack;
        put(hdr::MMEMBER, Value::num(n, 0));
        // The member count is kept both as MMEMBER and where the bill keeps its members.
        xb::Var{"MB18N"}.setPublic(Value::num(n, 0));
        return kit::kNext;
    };
    // The booking reference and its date make the bill text; the reference alone is kept too.
    const auto booking = [] {
        std::string text = xb::rtrim(rs::MBON.text());
        bool back = false;
        if (!askBillText(kRow + 9, "Booking ref.", "Enter Customer's booking reference no. and date", text, 60, back))
            return kit::kBack;
        put(rs::MBON, Value::str(xb::rtrim(text)));
        // The first 20 characters of the booking text are kept in MROADP as the reference.
        xb::Var{"MROADP"}.setPublic(Value::str(xb::rtrim(xb::left(text, 20))));
        return kit::kNext;
    };
    const auto city = [](const char* var, const char* shown, int row, const char* label, const char* help) {
        return [=] {
            const Step st = cityVar(var, row, label, help);
            // After a valid city, its code is copied to the variable the hotel screen shows.
            if (st == kit::kNext) xb::Var{shown}.setPublic(Value::str(memvarText(var)));
            return st;
        };
    };
    const auto departure = [] {
        xb::dispOutAt(kRow + 13, kit::kLabel, "Departure");
        return askStoredDate("MBINSD", kRow + 13, kit::kField, "Enter Departure date of customer") ? kit::kNext
                                                                                                   : kit::kBack;
    };
    return run({[&] { return h.date(); }, [&] { return h.docType(); }, [&] { return h.series(); },
                [&] { return h.number(); }, [&] { return h.party(); }, [&] { return h.cashName(); }, phones,
                [&] { return h.payment(); }, members, booking,
                city("MD11", "MFROMCITY", kRow + 10, "Coming from", "Enter the station comming from"),
                city("MD7", "MTOCITY", kRow + 11, "Going to", "Enter the city going to"),
                [&] { return h.arrival(kRow + 12); }, departure,
                [] {
                    // ID proof types are codes of the area list whose first letter is '9'.
                    const Step st = codeVar("MIDTYPE", kRow + 14, "ID proof", "Enter the ID proof type", '9', "area",
                                            " Invalid Id proof type", "Such id name does not exist");
                    return st;
                },
                [] { return textVar("MIDNO", kRow + 15, "ID proof no.", "Enter ID proof no.", 20); }});
}

bool billHeader() {
    // The current series' screen options are loaded before any screen is chosen.
    loadScreenOptions(rs::MBTI.text());
    const std::string code = rs::MFCODE.text();
    // The first character of MFCODE picks the screen: f weighing, g automobile, i contractor, d
    // hotel, and any other (or blank) the general one.
    switch (code.empty() ? ' ' : code[0]) {
    case 'f':
        return WEIGHING();
    case 'g':
        return SALEAUTO();
    case 'i':
        return SALECONT();
    case 'd':
        return SALEHOTL();
    default:
        return SALEHEAD();
    }
}

namespace {

Value saleheadProc(xb::Args&) { return Value::logic(SALEHEAD()); }
Value weighingProc(xb::Args&) { return Value::logic(WEIGHING()); }
Value saleautoProc(xb::Args&) { return Value::logic(SALEAUTO()); }
Value salecontProc(xb::Args&) { return Value::logic(SALECONT()); }
Value salehotlProc(xb::Args&) { return Value::logic(SALEHOTL()); }
// F2 on a job line: asks for the phrase window and ends the line as Enter does.
Value jobPhraseKeyProc(xb::Args&) {
    phraseAsked() = true;
    // The Enter key put in the queue ends the line's reading as Enter would, and the step then
    // sees the flag and opens the phrase window.
    xb::keyPut(xb::K_ENTER);
    return Value();
}

const xb::ProcDef kHeaderProcDefs[] = {
    {"SALEHEAD", saleheadProc, xb::PROC_NOT_FROM_TEXT}, {"WEIGHING", weighingProc, xb::PROC_NOT_FROM_TEXT},
    {"SALEAUTO", saleautoProc, xb::PROC_NOT_FROM_TEXT}, {"SALECONT", salecontProc, xb::PROC_NOT_FROM_TEXT},
    {"SALEHOTL", salehotlProc, xb::PROC_NOT_FROM_TEXT}, {"JOBPHRASEKEY", jobPhraseKeyProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kHeaderProcs = kHeaderProcDefs;

}  // namespace kx
