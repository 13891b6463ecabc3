// Adjusting a voucher line against the party's open bills, cost-centre shares, tax deduction and
// hundi due dates.
#include "accounts/adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "accounts/books_util.h"
#include "core/billstatus.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

using books::key5;
using books::selectOrder;
using xb::Value;

// Builds the work table tempbill that lists a party's open bills for one voucher line, runs the
// bill window over it, and holds hundi due dates in a buffer until posting. ADDTEMP fills tempbill
// from the sale and purchase bill tables, netting what other vouchers and notes already paid.
// ADDTEMP1 then applies this voucher's other lines from tbpaid and marks this line's own rows in
// RO. pickBills calls openTempbill, ADDTEMP and ADDTEMP1 in that order, keeps a snapshot of the
// line's rows and puts them back on Esc. Due dates go from duehundi into the tduehun buffer with
// loadDueDates, and back under the file lock with storeDueDates; the table below lists fields
// openTempbill adds when the bill layout lacks them.
constexpr const char* kTempbillExtra[][4] = {{"PFLAG", "C", "1", "0"},  {"ZDIFF", "N", "13", "2"},
                                             {"CASHR", "N", "13", "2"}, {"RO", "N", "13", "2"},
                                             {"VTYPE", "C", "1", "0"},  {"CNAME1", "C", "35", "0"}};

// What the rows of the bill under code + key paid that the voucher key did not.
struct Paid {
    double total = 0, byNotes = 0;
};
// Seeks code + key in bpaid under its BILLCODE order and walks while BILLCODE + BBN still match;
// with an empty skipKey nothing is taken off total. If the bpaid order cannot be selected, the
// settled total comes back unrounded and byNotes stays zero.
Paid paidByOthers(areas::Keep& keep, const std::string& code, const std::string& key, const std::string& skipKey) {
    Paid p;
    p.total = billSettled(code, key);
    if (!selectOrder(keep, "BPAID", "BILLCODE")) return p;
    const std::string codeKey = code + key;
    for (xb::dbSeek(Value::str(codeKey), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == codeKey; xb::dbSkip(1)) {
        const std::string tvr = ftext("TVR");
        // A row of the voucher being changed (mode "O") is removed from what was settled, so its
        // amount can be offered again; any other row only adds to byNotes, and only when TVR
        // starts with X, Y, x or y.
        if (!skipKey.empty() && tvr == skipKey)
            p.total -= fnum("TAT");
        else if (std::string_view("XYxy").find(tvr[0]) != std::string_view::npos)
            p.byNotes += fnum("TAT");
    }
    p.total = areas::round(p.total, 2);
    return p;
}

// Positions tempbill on the bill through order 1 (PFLAG + BBN), the kind padded to one character
// and the key to seven; TEMPBILL stays selected whether or not the bill is found.
bool tempbillOn(const std::string& kind, const std::string& key) {
    xb::dbSelectArea(std::string_view("TEMPBILL"));
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(kind, 1) + xb::padr(key, 7)), 0);
}

// The open amount and status of the tempbill row from its total and what is taken.
void showOpen(double taken) {
    // The open amount goes to BTOT1 and the status to BTE; a status of "0" is what ADDTEMP1 treats
    // as paid in full.
    const BillState st = billState(fnum("BTOT"), false, taken);
    xb::fieldPut("BTOT1", Value::num(st.open));
    xb::fieldPut("BTE", Value::str(st.status));
}

}  // namespace

bool openTempbill() {
    std::vector<WorkField> fields;
    // Static because each WorkField keeps a pointer into these strings, and the pointers must
    // still be valid when openWorkTable uses them; refilled on each call.
    static std::vector<std::string> names;  // WorkField keeps the name's pointer
    {
        areas::Keep keep;
        // The layout is copied from btemp when it can be selected; without it only the extra
        // fields exist and the check below refuses.
        if (keep.select("BTEMP")) {
            const auto defs = xb::dbStruct();
            names.clear();
            names.reserve(defs.size());
            for (const auto& f : defs) names.push_back(f.name);
            for (size_t i = 0; i < defs.size(); ++i)
                fields.push_back({names[i].c_str(), defs[i].type, defs[i].len, defs[i].dec});
        }
    }
    // An extra field is added only when btemp has no field of that name, so btemp's own definition
    // wins.
    for (const auto& e : kTempbillExtra)
        if (std::none_of(fields.begin(), fields.end(), [&](const WorkField& f) { return std::string(f.name) == e[0]; }))
            fields.push_back({e[0], e[1][0], std::atoi(e[2]), std::atoi(e[3])});
    // Each field that ADDTEMP and the window write must exist; a missing one ends with a message
    // before any table is opened.
    for (const char* need : {"BBN", "BDE", "BSC", "BTOT", "BTOT1", "BTE", "BTI", "BNK", "REF_INV", "REF_DT", "CNAME"})
        if (std::none_of(fields.begin(), fields.end(),
                         [&](const WorkField& f) { return std::string(f.name) == need; })) {
            WARN(23, "Unable to create tempbill");
            return false;
        }
    const int here = xb::currentArea();
    // Area 0 lets the work table take a free area; the caller's area is selected again at the end
    // whatever the outcome.
    xb::dbSelectArea(0);
    bool ok = openWorkTable("tempbill", fields, "tempbil1", "PFLAG+BBN");
    if (ok) {
        std::string base = folders::ydi();
        // A separator is added unless the folder already ends in a backslash or a drive colon; an
        // empty folder leaves the index name relative.
        if (!base.empty() && base.back() != '\\' && base.back() != ':') base += '\\';
        ok = xb::dbCreateIndex(base + "tempbil2", "BDE+PFLAG+BBN");
        // Clearing and re-adding both indexes fixes the orders: tempbil1 is order 1 (PFLAG + BBN)
        // for tempbillOn, tempbil2 is order 2 (BDE + PFLAG + BBN) for the bill window.
        xb::dbClearIndex();
        xb::dbSetIndex(base + "tempbil1");
        xb::dbSetIndex(base + "tempbil2");
    }
    xb::dbSelectArea(here);
    return ok;
}

int ADDTEMP(std::string_view account, std::string_view direction, std::string_view voucherKey, std::string_view mode,
            std::string_view) {
    const std::string party = key5(account);
    // Any direction other than "B" counts as a credit; only mode "O" skips the voucher's own
    // padded key in bpaid, otherwise skip stays empty.
    const bool credit = direction != "B";
    const std::string skip = mode == "O" ? xb::padr(voucherKey, 8) : std::string();
    areas::Keep keep;
    if (!keep.select("TEMPBILL")) return 0;
    // tempbill is emptied on each call, so it only ever holds the offers of one line.
    xb::dbZap();
    struct Offer {
        std::string side, key, date, series, ref, refDate, name;
        double number, total, notes;
        Paid paid;
    };
    std::vector<Offer> offers;
    // Bills are collected first and priced in a second pass because paidByOthers selects bpaid,
    // which would disturb the seek-and-skip walk over the bill table.
    for (const char* alias : {"BTEMP", "PBTEMP"}) {
        const bool sale = std::string_view(alias) == "BTEMP";
        if (!selectOrder(keep, alias, "BSC")) continue;
        std::vector<Offer> found;
        for (xb::dbSeek(Value::str(party), 0); !xb::eof() && ftext("BSC") == party; xb::dbSkip(1)) {
            // Only bills whose BCE is "0" are considered.
            if (ftextTrim("BCE") != "0") continue;
            const double total = fnum("BTOT");
            // The notes settled against the bill (DB_CRAMT, of the other sign) leave it less to pay, as
            // in the pending list.
            const double notes = xb::fieldPos("DB_CRAMT") > 0 ? fnum("DB_CRAMT") * (total < 0 ? 1 : -1) : 0;
            // A credit settles sale bills and negative purchase bills; a debit the other way.
            const bool wanted = credit == sale ? total > 0 : total < 0;
            if (!wanted) continue;
            // Sale bills keep their series in BTI; purchase bills keep VTYPE plus a reference
            // invoice and date, which stay empty for sales. The total is stored absolute, so a
            // purchase bill of -500 is offered as 500.
            found.push_back({sale ? "A" : "B",
                             ftext("BBN"),
                             ftext("BDE"),
                             sale ? ftext("BTI") : ftext("VTYPE"),
                             sale ? std::string() : ftext("REF_INV"),
                             sale ? std::string() : ftext("REF_DT"),
                             xb::fieldPos("CNAME") ? ftext("CNAME") : std::string(),
                             fnum("BNK"),
                             std::fabs(total),
                             notes,
                             {}});
        }
        for (Offer& o : found) {
            o.paid = paidByOthers(keep, o.side, o.key, skip);
            // Paid so far is the others' settlement plus the notes: on a bill of 1000 with
            // DB_CRAMT -150 and 400 settled, ZDIFF becomes 550 and 450 stays open.
            o.paid.total = areas::round(o.paid.total + o.notes, 2);
            o.paid.byNotes = areas::round(o.paid.byNotes + o.notes, 2);
            // A bill is offered only while more than a rounding amount remains open; fully settled
            // or overpaid bills are dropped.
            if (o.total > o.paid.total && !areas::countsAsZero(o.total - o.paid.total)) offers.push_back(o);
        }
    }
    // The bill loops left another table selected, so TEMPBILL is selected again before appending.
    keep.select("TEMPBILL");
    for (const Offer& o : offers) {
        xb::dbAppend();
        xb::fieldPut("PFLAG", Value::str(o.side));
        xb::fieldPut("BBN", Value::str(o.key));
        xb::fieldPut("BDE", Value::str(o.date));
        xb::fieldPut("BSC", Value::str(party));
        // The series goes back into the field it came from: BTI for sales, VTYPE for purchases.
        xb::fieldPut(o.side == "A" ? "BTI" : "VTYPE", Value::str(o.series));
        xb::fieldPut("BNK", Value::num(o.number));
        xb::fieldPut("REF_INV", Value::str(o.ref));
        xb::fieldPut("REF_DT", Value::str(o.refDate));
        xb::fieldPut("CNAME", Value::str(o.name));
        xb::fieldPut("BTOT", Value::num(o.total));
        xb::fieldPut("ZDIFF", Value::num(o.paid.total));
        xb::fieldPut("CASHR", Value::num(o.paid.byNotes));
        // RO, this line's own amount, starts at zero; ADDTEMP1 sets it from the line's tbpaid
        // rows.
        xb::fieldPut("RO", Value::num(0));
        showOpen(o.paid.total);
    }
    xb::dbCommit();
    // pickBills ends the picking when this count is zero.
    return int(offers.size());
}

std::vector<LineRow> ADDTEMP1(std::string_view lineArg) {
    // The line number is padded to three characters to match ENT in tbpaid.
    const std::string line = xb::padr(lineArg, 3);
    areas::Keep keep;
    keep.keepAlias("TEMPBILL");
    std::vector<LineRow> own;
    struct Row {
        std::string ent, kind, key, tvr;
        double amount;
    };
    std::vector<Row> rows;
    if (!keep.select("TBPAID")) return own;
    // tbpaid is read into memory first because tempbillOn switches to TEMPBILL, which would break
    // this walk; only BILLCODE "A" and "B" rows concern bills.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        const std::string kind = ftext("BILLCODE");
        if (kind == "A" || kind == "B") rows.push_back({ftext("ENT"), kind, ftext("BBN"), ftext("TVR"), fnum("TAT")});
    }
    for (const Row& r : rows) {
        // Other lines go first: their amounts are added into ZDIFF, and into CASHR for rows whose
        // TVR starts with X or Y (upper case only here), so the open amount reflects the whole
        // voucher. Rows whose bill is not in tempbill are skipped.
        if (r.ent == line || !tempbillOn(r.kind, r.key)) continue;
        xb::fieldPut("ZDIFF", Value::num(fnum("ZDIFF") + r.amount));
        if (!r.tvr.empty() && (r.tvr[0] == 'X' || r.tvr[0] == 'Y'))
            xb::fieldPut("CASHR", Value::num(fnum("CASHR") + r.amount));
        showOpen(fnum("ZDIFF"));
        if (ftext("BTE") == "0") xb::dbDelete();  // paid in full by the other lines
    }
    // This line's rows go second and stay out of ZDIFF: they are added on top of it for the open
    // amount and kept in RO. For example, ZDIFF 550 and an own row of 200 on a bill of 1000 show
    // 250 open. Each own row is returned even when its bill is not offered, so restoreLineRows can
    // put all of them back.
    for (const Row& r : rows) {
        if (r.ent != line) continue;
        own.push_back({r.kind, r.key, r.amount});
        if (!tempbillOn(r.kind, r.key)) continue;
        showOpen(fnum("ZDIFF") + r.amount);
        xb::fieldPut("RO", Value::num(r.amount));
    }
    xb::dbCommit();
    return own;
}

void restoreLineRows(std::string_view lineArg, const std::vector<LineRow>& rows) {
    const std::string line = xb::padr(lineArg, 3);
    areas::Keep keep;
    if (!keep.select("TBPAID")) return;
    // The line's bill rows are deleted and packed away before the snapshot is appended; only ENT,
    // BILLCODE, BBN and TAT are written back.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (ftext("ENT") == line && (ftext("BILLCODE") == "A" || ftext("BILLCODE") == "B")) xb::dbDelete();
    xb::dbPack();
    for (const LineRow& r : rows) {
        xb::dbAppend();
        xb::fieldPut("ENT", Value::str(line));
        xb::fieldPut("BILLCODE", Value::str(r.kind));
        xb::fieldPut("BBN", Value::str(r.key));
        xb::fieldPut("TAT", Value::num(r.amount));
    }
    xb::dbCommit();
}

namespace {

// The differences the window left on the bills this line adjusts.
BillDifferences differencesGiven() {
    BillDifferences d;
    areas::Keep keep;
    // Gives zeros unless tempbill has both RDIFF and CDISC; natural order visits every row, and
    // only undeleted rows with a positive RO, the bills this line adjusts, count.
    if (!keep.select("TEMPBILL") || xb::fieldPos("RDIFF") == 0 || xb::fieldPos("CDISC") == 0) return d;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && fnum("RO") > 0) {
            d.rate += fnum("RDIFF");
            d.discount += fnum("CDISC");
        }
    d.rate = areas::round(d.rate, 2);
    d.discount = areas::round(d.discount, 2);
    return d;
}

}  // namespace

bool pickBills(std::string_view account, std::string_view line, double amount, std::string_view voucherKey,
               std::string_view mode, BillDifferences* differences) {
    // A non-negative amount asks for credit bills ("A"), a negative amount for debit bills ("B").
    const std::string direction = amount >= 0 ? "A" : "B";
    // Each work table is opened only when it is not yet in an area; if either fails, the picking
    // ends.
    if ((xb::areaOf("VCASH2") == 0 && !openVcash2()) || (xb::areaOf("TEMPBILL") == 0 && !openTempbill())) return false;
    {
        areas::Keep keep;
        // vcash2 starts empty for every picking.
        if (keep.select("VCASH2")) xb::dbZap();
    }
    if (ADDTEMP(account, direction, voucherKey, mode, line) == 0) return false;
    // The line's tbpaid rows as they stood before the window; Esc restores this snapshot.
    const std::vector<LineRow> before = ADDTEMP1(line);
    const double want = std::fabs(amount);
    books::put(rs::WIND_ENT, Value::str(xb::padr(line, 3)));
    books::put(rs::WIND_AMT, Value::num(want, 2));
    // The window asks each bill's differences when the caller takes them.
    books::put(xb::Var("WIND_DIFF"), Value::logic(differences != nullptr));
    // The window draws over the whole entry screen: the screen comes back however it ends.
    struct ScreenBack {
        std::string saved = xb::saveScreen(0, 0, 24, 79);
        ~ScreenBack() { xb::restScreen(0, 0, 24, 79, saved); }
    } back;
    for (;;) {
        areas::Keep keep;
        keep.select("TEMPBILL");
        // Each pass opens the window over tempbill from the top, in date order (order 2).
        xb::dbSetOrder(2);
        xb::dbGoTop();
        WindCall c;
        c.fl = "!";
        c.flag = true;
        WIND(c);
        // Key 27 is Esc: the line's rows are put back as captured and the picking is refused.
        if (c.k == 27) {
            restoreLineRows(line, before);
            return false;
        }
        const double adjusted = rs::WIND_ADJ.number();
        const BillDifferences given = differencesGiven();
        // differences is written on every pass, so it ends with the last pass's values.
        if (differences) *differences = given;
        // The rate difference and discount are subtracted whether or not the caller takes them.
        // For example, a voucher of 1000 with bills paid 1050, rate difference 30 and discount 20
        // leaves off at 0, and the rows are accepted.
        const double off = areas::round(adjusted - want - given.rate - given.discount, 2);
        if (areas::countsAsZero(off)) return true;
        const std::string saved = xb::saveScreen(10, 20, 15, 60);
        BOX(10, 20, 15, 60);
        xb::dispOutAt(11, 22, "Bills paid amount:" + xb::strNum(adjusted, 12, 2));
        xb::dispOutAt(12, 22, "Voucher Amount   :" + xb::strNum(want, 12, 2));
        xb::dispOutAt(13, 22, "Difference       :" + xb::strNum(off, 12, 2));
        // Any answer other than X, in either case, loops back to the window with the rows as the
        // operator left them.
        const std::string answer = BWARN(23, "<Any key>=Reselect,<X>=To proceed any way");
        xb::restScreen(10, 20, 15, 60, saved);
        if (xb::upper(answer) == "X") return true;
    }
}

std::string costShareRefusal(double amount, double shared, bool stock) {
    // Signs are dropped on both sides, so an amount of -1000 is fully shared by shares summing to
    // 1000.
    if (areas::countsAsZero(std::fabs(amount) - std::fabs(shared))) return {};
    return std::string(stock ? "Quantity" : "Amount ") + " must be fully shared";
}

void signShares(double record, double amount) {
    areas::Keep keep;
    if (!keep.select("TBPAID2")) return;
    // A zero or positive amount makes each share positive; a negative amount makes each share
    // negative.
    const double sign = amount < 0 ? -1 : 1;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (fnum("BTOT1") == record) xb::fieldPut("TAT", Value::num(sign * std::fabs(fnum("TAT"))));
    xb::dbCommit();
}

// For example, a base of 25000 at 2 per cent gives 500.00.
double deduction(double base, double rate) { return areas::round(base * rate / 100, 2); }

double deductionBase(std::string_view account, std::string_view party) {
    // trans is opened with its tce index when needed; the account's rows are walked under TCE, and
    // only those whose EBSC is the party add their ETAT. If the order cannot be selected, the
    // result is 0.
    areas::OpenIfNeeded t("TRANS", "tce");
    areas::Keep keep;
    const std::string a = key5(account), p = key5(party);
    if (!selectOrder(keep, "TRANS", "TCE")) return 0;
    double s = 0;
    for (xb::dbSeek(Value::str(a), 0); !xb::eof() && ftext("TCE") == a; xb::dbSkip(1))
        if (ftext("EBSC") == p) s += fnum("ETAT");
    return areas::round(s, 2);
}

bool deductionBypassAsked(double deducted, double cumulative, double threshold) {
    // For example, a threshold of 30000, a cumulative of 32000 and nothing deducted ask for
    // confirmation; a threshold of 0 never does.
    return areas::countsAsZero(deducted) && threshold > 0 && cumulative >= threshold;
}

std::string nextDueDate(std::string_view last) {
    const int32_t j = xb::dateFromDtos(xb::padr(last, 8));
    // A date that cannot be read comes back unchanged, padded to eight.
    if (!j) return xb::padr(last, 8);
    // Two months on; months 11 and 12 wrap to 1 and 2 of the next year.
    int y = xb::dateYear(j), m = xb::dateMonth(j) + 2, d = xb::dateDay(j);
    if (m > 12) {
        m -= 12;
        ++y;
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The day is cut to the target month's length using the Gregorian leap rule, so a last date of
    // 31 December gives the last day of February: 29 in a leap year, otherwise 28.
    d = std::min(d, days[m - 1] + (m == 2 && leap ? 1 : 0));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

namespace {

// Frees the duehundi rows whose TVRN begins with prefix: key zeroed and the record deleted; the
// caller holds the table lock.
void freeDueRows(const std::string& prefix) {
    for (;;) {
        // Each pass seeks the first row still in the prefix range; the prefix check stops the loop
        // when the seek lands past it.
        if (!xb::dbSeek(Value::str(prefix), 0) || ftext("TVRN").compare(0, prefix.size(), prefix) != 0) return;
        // Zeroing TVRN moves the row out of the prefix range, so the next seek cannot find it
        // again even while deleted rows remain in the index.
        xb::fieldPut("TVRN", Value::str(std::string(11, '0')));
        xb::dbDelete();
    }
}

}  // namespace

bool openDueDateBuffer() {
    // Static because WorkField holds pointers to the names; TVRN is 11 wide: eight for the voucher
    // key and three for the line serial.
    static const std::vector<WorkField> fields = {{"TVRN", 'C', 11, 0}, {"DUEDT", 'C', 8, 0}, {"IRATE", 'N', 6, 2}};
    areas::Keep keep;
    xb::dbSelectArea(0);
    return openWorkTable("tduehun", fields, "tduehun", "TVRN");
}

std::string dueDateLineKey(int serial) {
    char buf[16];
    // Serials outside 0..999 are clamped: 7 gives eight blanks and "007", and 1234 gives eight
    // blanks and "999".
    std::snprintf(buf, sizeof buf, "%03d", std::clamp(serial, 0, 999));
    return std::string(8, ' ') + buf;
}

void loadDueDates(std::string_view voucherKey) {
    const std::string key = xb::padr(voucherKey, 8);
    std::vector<std::pair<std::string, Value>> rows;
    {
        areas::OpenIfNeeded dh("DUEHUNDI", "tvrn");
        areas::Keep keep;
        if (!selectOrder(keep, "DUEHUNDI", "TVRN")) return;
        // The duehundi rows are gathered before the buffer is touched. The voucher part of each
        // key becomes eight blanks, so the first 11 characters of text match dueDateLineKey and
        // the rest is DUEDT.
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVRN").compare(0, 8, key) == 0; xb::dbSkip(1))
            rows.emplace_back(std::string(8, ' ') + ftext("TVRN").substr(8) + ftext("DUEDT"), xb::fieldGet("IRATE"));
    }
    areas::Keep keep;
    // Rows are appended to whatever the buffer already holds; nothing here empties it.
    if (!keep.select(kDueDateBuffer)) return;
    for (const auto& [text, rate] : rows) {
        xb::dbAppend();
        xb::fieldPut("TVRN", Value::str(text.substr(0, 11)));
        xb::fieldPut("DUEDT", Value::str(text.substr(11)));
        xb::fieldPut("IRATE", rate);
    }
    xb::dbCommit();
}

void dropLineDueDates(int serial) {
    areas::Keep keep;
    if (!keep.select(kDueDateBuffer)) return;
    const std::string key = dueDateLineKey(serial);
    // Each match is zeroed before it is deleted, so the repeated seek moves on to the serial's
    // next row and the loop ends.
    while (xb::dbSeek(Value::str(key), 0)) {
        xb::fieldPut("TVRN", Value::str(std::string(11, '0')));
        xb::dbDelete();
    }
    xb::dbCommit();
}

void storeDueDates(std::string_view voucherKey) {
    const std::string key = xb::padr(voucherKey, 8);
    // A blank voucher key stores nothing, so blank-keyed buffer rows never reach duehundi.
    if (xb::alltrim(key).empty()) return;
    std::vector<std::pair<std::string, Value>> rows;
    {
        areas::Keep keep;
        if (!keep.select(kDueDateBuffer)) return;
        // Natural order visits every buffer row and skips deleted ones, such as rows dropped by
        // dropLineDueDates; only the serial part of TVRN is kept.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted()) rows.emplace_back(ftext("TVRN").substr(8, 3) + ftext("DUEDT"), xb::fieldGet("IRATE"));
    }
    areas::OpenIfNeeded dh("DUEHUNDI", "tvrn");
    areas::Keep keep;
    if (!selectOrder(keep, "DUEHUNDI", "TVRN")) return;
    // Under the file lock the voucher's former due dates are freed before the buffer's are
    // written, so the voucher's rows are replaced rather than added to.
    FILELOCK();
    freeDueRows(key);
    for (const auto& [text, rate] : rows) {
        GHOST2();
        // Each key is the voucher key followed by the line's three-character serial.
        xb::fieldPut("TVRN", Value::str(key + text.substr(0, 3)));
        xb::fieldPut("DUEDT", Value::str(text.substr(3)));
        xb::fieldPut("IRATE", rate);
    }
    xb::dbCommit();
    UN_LOCK();
}

void dropDueDates(std::string_view voucherKey) {
    const std::string key = xb::padr(voucherKey, 8);
    if (xb::alltrim(key).empty()) return;
    areas::OpenIfNeeded dh("DUEHUNDI", "tvrn");
    areas::Keep keep;
    if (!selectOrder(keep, "DUEHUNDI", "TVRN")) return;
    // Under the file lock, every duehundi row whose key begins with the voucher key is freed.
    FILELOCK();
    freeDueRows(key);
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace kx
