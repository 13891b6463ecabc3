// The older pending-bill report: the bills of the parties by their bill-wise settlement (actual)
// or the party's balance spread over its bills from the latest back (FIFO), receivables, payables
// or both, with the monthly average of debits, and its dialog.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/firms.h"
#include "reports/ask.h"
#include "reports/pending.h"
#include "reports/pending_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::pending {

namespace {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

// Both tests against this floor are strict, so a balance of exactly 10 (or -10) still counts as
// under it.
constexpr double kFloor = 10;  // a balance within 10 either way is no reason to list a party

// An account counts as a party when its code is non-empty, is not ACASH, and starts with neither
// '0' nor '1'. For example, "2B010" passes and "1A001" does not. The same test screens bills in
// gatherOld and balance-only accounts later.
bool partyClass(const std::string& code) {
    return !code.empty() && code != "ACASH" && code[0] != '0' && code[0] != '1';
}

// The codes of every account of the open firm.
std::vector<std::string> allAccounts() {
    // The codes are read from the top of MASTER in its current order, trimmed. When MASTER cannot
    // be selected, the list comes back empty.
    std::vector<std::string> codes;
    OpenIfNeeded m("MASTER", "mce");
    Keep keep;
    if (keep.select("MASTER"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) codes.push_back(ftextTrim("MCE"));
    return codes;
}

// The new report's options for one side of the open firm from start to last.
Options sideOptions(const OldOptions& o, bool purchase, const std::string& start, const std::string& last) {
    // lastCr is set as far out as it goes, so credits of any date count against the bills. The due
    // date defaults to the last date. A Dalal-wise order with the specific format is handed on as
    // alphabetic, since agents then play no part in the layout. The purchase flag picks the
    // payable side.
    Options n;
    n.start = start;
    n.last = last;
    n.lastCr = "99999999";
    n.due = last;
    n.sequence = o.specificFormat && o.sequence == Sequence::DalalWise ? Sequence::Alphabetic : o.sequence;
    n.payables = purchase;
    n.firm = o.firm;
    n.consolidated = o.consolidated;
    n.today = o.today;
    return n;
}

// Whether a party with no bill listed is still taken for its balance (Cr positive): either way
// past 10 with the actual method from the year start or for both sides, on the side chosen past 10
// with FIFO.
bool takenForBalance(const OldOptions& o, double balance) {
    // Under FIFO, only the side chosen counts, with Cr positive. A payable balance of 25 is taken,
    // and a receivable balance of -25 becomes 25 and is taken. Under the actual method, either
    // sign past the floor counts, but only for both sides or a report starting at the year start.
    if (o.method == Method::Fifo) return (o.side == Side::Payables ? balance : -balance) > kFloor;
    return std::fabs(balance) > kFloor && (o.side == Side::Both || o.start == o.yearStart);
}

}  // namespace

// The bill's lines are looked up in PBILLS or BILLS by its key, padded to 7. Deleted lines and
// lines with no item are skipped. Each item's class is the first letter of its product's IVC plus
// "0000", and the quantities are summed per class. A linear search keeps the classes in first-seen
// order for schemeText.
void addSchemeQuantities(const Bill& bill, SchemeQuantities& into) {
    if (bill.key.empty()) return;
    const char* lines = bill.purchase ? "PBILLS" : "BILLS";
    OpenIfNeeded l(lines, bill.purchase ? "pbbn" : "bbn"), p("PRODUCT", detail::productIndex());
    Keep keep;
    if (!keep.select(lines)) return;
    // Seeking and the loop's key test both need BBN as the order, so that a bill's lines sit
    // together.
    SETORDER("BBN");
    const std::string key = xb::padr(bill.key, 7);
    // The loop stops at the first line with another key.
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string item = ftextTrim("BIC");
        if (item.empty()) continue;
        const std::string cls = xb::padr(seekText("PRODUCT", item, "IVC"), 1) + "0000";
        const double qty = fnum("BQY");
        auto at = std::find_if(into.begin(), into.end(), [&](const auto& c) { return c.first == cls; });
        if (at == into.end())
            into.emplace_back(cls, qty);
        else
            at->second += qty;
    }
}

// Each quantity is rounded to 3 places, and its trailing zeros and any trailing dot are dropped.
// For example, 12.500 becomes "12.5" and 3.000 becomes "3". Stripping only happens while a dot is
// present, so 30 stays "30". Two classes give text like "Sch:(A0000:12.5 ) (B0000:3 ) ".
std::string schemeText(const SchemeQuantities& q) {
    if (q.empty()) return {};
    std::string text = "Sch:";
    for (const auto& [cls, qty] : q) {
        std::string n = xb::alltrim(MAKESTR(areas::round(qty, 3), 14, 3));
        while (n.find('.') != std::string::npos && (n.back() == '0' || n.back() == '.')) n.pop_back();
        text += "(" + cls + ":" + n + " ) ";
    }
    return text;
}

// The party's debits (DRAT) in CASH1 are summed up to the last date. The period counts from the
// year start when the party has a non-zero opening balance (MOB), or else from its first debit.
// For example, 9000 debited over 90 days gives 9000*30/90 = 3000 a month. With no debit and no
// opening balance, or with no days elapsed, the result is 0.
long monthlyAverage(const std::string& party, const std::string& yearStart, const std::string& last) {
    OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1");
    const bool opening = !areas::countsAsZero(seekNumber("MASTER", party, "MOB"));
    Keep keep;
    if (!keep.select("CASH1")) return 0;
    xb::dbSetOrder(1);
    // Cash entries are keyed by CTE then CDE, so the key is "0" followed by the party code padded
    // to 5.
    const std::string key = "0" + xb::padr(party, 5);
    double debits = 0;
    std::string first = opening ? yearStart : std::string();
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        const std::string d = xb::rtrim(ftext("DTE"));
        // Dates are DTOS text, so string comparison orders them. The scan ends at the first entry
        // dated after the last date.
        if (d > last) break;
        const double dr = fnum("DRAT");
        // Entries with no debit neither add to the sum nor set the first date.
        if (dr == 0) continue;
        if (first.empty()) first = d;
        debits += dr;
    }
    if (first.empty()) return 0;
    const long days = long(xb::dateFromDtos(last) - xb::dateFromDtos(first));
    if (days <= 0) return 0;
    return long(areas::round(debits * 30 / double(days), 0));
}

// This produces the bills of one firm for the old report, by the actual or FIFO method, plus
// parties shown by balance alone. The bills are sorted by sequence, party, date and key, and each
// gets fbal, the party's balance with its listed pending amounts added back.
std::vector<Bill> gatherOld(const OldOptions& o, const std::vector<std::string>& parties) {
    const std::set<std::string> chosen(parties.begin(), parties.end());
    const std::set<std::string> agents(o.agents.begin(), o.agents.end());
    // A bill is kept when its party passes partyClass and is among those chosen (none chosen means
    // all), and its agent is among those chosen (none chosen means any).
    auto wanted = [&](const Bill& b) {
        if (!partyClass(b.party) || (!chosen.empty() && !chosen.count(b.party))) return false;
        return agents.empty() || agents.count(b.agent) > 0;
    };
    // The parties' balances read the account and its totals, and each is stored in the account
    // (MCB): the tables held open for the whole gathering, its writes synced once at its end.
    OpenIfNeeded m("MASTER", "mce"), cu("CUSTOMER", "ccc"), ar("AREA", "ace"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    xb::DeferredSync sync;
    std::vector<Bill> out;
    // Both sides make both flags true. Receivables alone clear purchases, and payables alone clear
    // sales.
    const bool sales = o.side != Side::Payables, purchases = o.side != Side::Receivables;
    if (o.method == Method::Actual) {
        for (const bool purchase : {false, true}) {
            if (purchase ? !purchases : !sales) continue;
            Options n = sideOptions(o, purchase, o.start, o.last);
            // A due date asked in the dialog replaces the default, which is the last date.
            if (!o.due.empty()) n.due = o.due;
            // The scheme statement also wants bills that are already paid, so paidToo is set.
            n.paidToo = o.schemes;
            for (Bill& b : gather(n))
                if (wanted(b)) out.push_back(std::move(b));
        }
    } else {
        // The balance is spread from the latest bill back over every bill of the party; only the
        // bills of the period with a total are listed.
        // The scheme statement lists the bills the balance does not reach as paid.
        const bool purchase = o.side == Side::Payables;
        std::map<std::string, std::vector<Bill>> byParty;
        // Every bill of every date is gathered, because the balance must be spread over bills from
        // before the period as well. The period itself is applied bill by bill below.
        Options n = sideOptions(o, purchase, "00000000", "99999999");
        n.paidToo = o.schemes;
        for (Bill& b : gather(n))
            if (wanted(b)) byParty[b.party].push_back(std::move(b));
        for (auto& [party, bills] : byParty) {
            // The party's balance is read from its first bill.
            const double balance = bills.front().balance;
            // Payables keep Cr positive, while receivables are negated. A receivable balance of
            // -500 gives 500 to spread.
            double left = purchase ? balance : -balance;
            // Without the scheme statement, a party under the floor is dropped. With it, the
            // party's bills are still listed, each with nothing taken.
            if (left <= kFloor) {
                if (!o.schemes) continue;
                left = 0;
            }
            // The spread runs newest first, ordered by date and then key, both descending.
            std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) {
                return std::tie(a.date, a.key) > std::tie(b.date, b.key);
            });
            for (Bill& b : bills) {
                if (left <= 0 && !o.schemes) break;
                // For example, with 500 to spread over pending amounts of 300, 400 and 100 (newest
                // first), the takes are 300, then 200, then 0. Rounding to 2 places keeps the
                // remainder from drifting.
                const double take = left > 0 ? std::min(b.pending, areas::round(left, 2)) : 0;
                left = areas::round(left - take, 2);
                // The take is subtracted before the period and total tests, so a bill outside the
                // period still uses up its share of the balance.
                if (b.date < o.start || b.date > o.last || b.total == 0 || (take <= 0 && !o.schemes)) continue;
                // A bill with no due date is tested by its bill date.
                if (!o.due.empty() && (b.due.empty() ? b.date : b.due) > o.due) continue;
                b.pending = take;
                // The status is "0" when nothing is taken and "1" when less than the total plus
                // notes is taken; otherwise it is "2". For example, a total of 400 with no notes
                // and 200 taken gives "1".
                b.status = take <= 0 ? "0" : take < areas::round(b.total + b.notes, 2) ? "1" : "2";
                out.push_back(std::move(b));
            }
        }
    }
    // Agent-wise, a sale bill of a series digit shows the series' name from the code book.
    if (o.sequence == Sequence::DalalWise && !o.specificFormat)
        for (Bill& b : out)
            if (!b.purchase && b.bti.size() == 1 && std::isdigit(static_cast<unsigned char>(b.bti[0])))
                b.invno = xb::alltrim(GETBILLNO(b.bti, Value::num(double(b.number), 0), true));
    // A party with a balance and no bill listed shows its balance alone (with agents chosen only
    // the parties of their bills are taken); the scheme statement takes the parties of its bills.
    if (agents.empty() && !o.schemes) {
        // Parties already listed are skipped. They are also recorded as they are tried, so a code
        // repeated in the chosen list is handled once.
        std::set<std::string> listed;
        for (const Bill& b : out) listed.insert(b.party);
        const std::vector<std::string> codes = chosen.empty() ? allAccounts() : parties;
        // For both sides, the receivable options are used.
        const Options n = sideOptions(o, o.side == Side::Payables, o.start, o.last);
        for (const std::string& code : codes) {
            if (!partyClass(code) || listed.count(code)) continue;
            Bill b = partyOnly(code, n);
            // An account with no name is not shown.
            if (!b.texts().name.empty() && takenForBalance(o, b.balance)) out.push_back(std::move(b));
            listed.insert(code);
        }
    }
    // The sort is stable, so bills that tie on every key keep their gathered order.
    std::stable_sort(out.begin(), out.end(), [](const Bill& a, const Bill& b) {
        return std::tie(a.seq, a.party, a.date, a.key) < std::tie(b.seq, b.party, b.date, b.key);
    });
    // Sale bills add their pending amount and purchase bills subtract it. For example, a balance
    // of -500 with sale bills pending 300 and 200 gives 0 for each of that party's bills.
    std::map<std::string, double> pendingOf;
    for (const Bill& b : out) pendingOf[b.party] += b.purchase ? -b.pending : b.pending;
    for (Bill& b : out) b.fbal = areas::round(b.balance + pendingOf[b.party], 2);
    return out;
}

namespace {

using namespace detail;

// The index fields start at the defaults shown: view, list, actual, receivables, alphabetic,
// default format, and no for the rest.
struct OldDialog {
    Value start, last, due;
    bool dueAsked = false;  // client types R and V, second edition letter C
    // The options chosen, 0 for the first.
    int output = 1, option = 1, method = 0, side = 0, sequence = 0, format = 0, consolidation = 0, ageWise = 0,
        average = 0;
    Limits limits;
};

// The three age limits, each above the one before; false when the report is to be left (Esc
// answered "Y").
bool askSlabs(int row, Limits& limits) {
    // The slabs default to 15, 30 and 45. A slab must be positive and above the one before, so 15
    // then 10 is refused and the same slab is asked again. Esc or back does not step back a slab;
    // it only offers to leave.
    Value slab[3] = {Value::num(15), Value::num(30), Value::num(45)};
    for (int s = 0; s < 3;) {
        xb::dispOutAt(row, 44 + s * 10, std::string("Slab") + char('1' + s) + ":");
        GetsField f;
        f.row = row;
        f.col = 50 + s * 10;
        f.mode = "'999'";
        GETS(slab[s], f);
        if (f.esc || f.back) {
            if (xb::upper(BWARN(23, "Press <Y> to ignore report")) == "Y") return false;
            continue;
        }
        if (slab[s].n() <= 0 || (s > 0 && slab[s].n() <= slab[s - 1].n())) {
            BWARN(23, " Invalid no.:Press any key to acknowledge");
            continue;
        }
        ++s;
    }
    limits.l1 = int(slab[0].n());
    limits.l2 = int(slab[1].n());
    limits.l3 = int(slab[2].n());
    return true;
}

// The questions, Esc going back one field; false when the dialog was left.
bool askOld(OldDialog& d) {
    using steps::Step;
    // The start defaults to 730 days before the year start. The last date is today, capped at the
    // year end when one is set.
    const int32_t yearStart = ask::runDate(rs::DATE1), yearEnd = ask::runDate(rs::DATE2);
    d.start = Value::date(yearStart - 730);
    d.last = Value::date(std::min(xb::today(), yearEnd ? yearEnd : xb::today()));
    d.due = d.last;
    const std::string client = xb::alltrim(rs::MVLX1.text());
    d.dueAsked = client == "R" || client == "V" || xb::upper(xb::substr(rs::MVL.text(), 2, 1)) == "C";
    BOX(4, 8, 19, 72);
    // The step captures the value by reference and is run later by steps::run. The last-date step
    // keeps asking until the last date is on or after the start.
    auto date = [&](int row, const char* prompt, Value& v, bool last) {
        return [&d, &v, row, prompt, last]() -> Step {
            for (;;) {
                xb::dispOutAt(row, 10, prompt);
                if (steps::dateField(row, 34, v)) return Step::Back;
                if (!last || d.last.j() >= d.start.j()) return Step::Next;
                BWARN(23, "Last date exceeds than start date");
            }
        };
    };
    // The options are copied into the step, since the list passed here is a temporary gone before
    // the step runs.
    auto choice = [](int row, const char* prompt, std::vector<std::string> options, int& chosen) {
        return [row, prompt, options, &chosen]() -> Step {
            return steps::choose(row, 10, 34, prompt, "", options, chosen);
        };
    };
    const std::vector<std::string> noYes = {"No ", "Yes"};
    bool left = false;
    const bool done = steps::run({
        date(5, "Start Date", d.start, false),
        date(6, "Last Date", d.last, true),
        choice(7, "Printer/View/Diskfile?", {"PRINTER", "VIEW   ", "DISK   "}, d.output),
        choice(8, "OPTION:", {"STATEMENT", "LIST     "}, d.option),
        choice(9, "Method:", {"ACTUAL", "FIFO  "}, d.method),
        [&]() -> Step {
            // Both sides only with the actual method.
            std::vector<std::string> sides = {"RECEIVABLES", "PAYABLES    "};
            // Going back to FIFO after choosing BOTH would leave an index past the list, so the
            // side is reset to receivables.
            if (d.method == 0) sides.push_back("BOTH        ");
            if (d.side >= int(sides.size())) d.side = 0;
            return steps::choose(10, 10, 34, "Status:", "", sides, d.side);
        },
        choice(11, "Sequence:", {"Alphabetic", "Dalal-wise", "Root-wise "}, d.sequence),
        [&]() -> Step {
            // When skipped, format stays at its default, 0.
            if (xb::upper(xb::left(rs::MVL.text(), 1)) != "K") return Step::Skip;
            return steps::choose(12, 10, 34, "Format:", "", {"Default", "Specific"}, d.format);
        },
        [&]() -> Step {
            if (!d.dueAsked) return Step::Skip;
            for (;;) {
                xb::dispOutAt(13, 10, "Due Date");
                if (steps::dateField(13, 34, d.due)) return Step::Back;
                // A year end of 0 leaves no upper bound on the due date.
                if (d.due.j() >= yearStart && (!yearEnd || d.due.j() <= yearEnd)) return Step::Next;
                BWARN(23, " Beyond the financial year:Press any key to acknowledge");
            }
        },
        choice(14, "Consolidation:", noYes, d.consolidation),
        [&]() -> Step {
            // The slabs are only asked on a Yes that moves forward. Refusing them at Esc ends the
            // whole dialog, and left makes askOld report false.
            const Step s = steps::choose(15, 10, 34, "Age-wise:", "", noYes, d.ageWise);
            if (s != Step::Next || d.ageWise == 0) return s;
            if (askSlabs(15, d.limits)) return Step::Next;
            left = true;
            return Step::End;
        },
        choice(16, "Monthly Avg:", noYes, d.average),
    });
    return done && !left;
}

}  // namespace

// A sequence of menus leads to the run. First, an optional bills or schemes menu. Then the dialog,
// the agents when Dalal-wise, the parties, and the firms when consolidating. The bills of each
// firm are gathered with their optional averages and scheme texts, then written, laid out,
// totalled and shown. Leaving at any question returns with nothing shown.
void KRPRG10B() {
    StateBack back;
    rs::O_PRG.setPublic(Value::str("U"));
    // Client type "u" chooses between the bills and the scheme statement first.
    bool schemes = false;
    if (xb::alltrim(rs::MVLX1.text()) == "u") {
        Value menu = Value::array();
        menu.a().items.push_back(Value::str("8|30|BILLS  |"));
        menu.a().items.push_back(Value::str("9|30|SCHEMES|"));
        BOX(7, 28, 10, 50);
        const int kind = MENUCH(menu, 1, false);
        // A menu choice of 0 (Esc) leaves the report, and the second item picks the scheme
        // statement.
        if (kind == 0) return;
        schemes = kind == 2;
    }
    OldDialog d;
    if (!askOld(d)) return;
    OldOptions o;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    o.method = d.method == 1 ? Method::Fifo : Method::Actual;
    // The choice index is cast straight to Side and Sequence, so the order of the lists asked must
    // match the order of those enums.
    o.side = Side(d.side);
    o.sequence = Sequence(d.sequence);
    o.today = xb::today();
    o.yearStart = xb::dateToDtos(ask::runDate(rs::DATE1));
    if (d.dueAsked) o.due = xb::dateToDtos(d.due.j());
    o.specificFormat = d.format == 1;
    o.schemes = schemes;
    if (o.sequence == Sequence::DalalWise) {
        WARN(23, "Select the agents");
        std::vector<std::string> picked;
        bool all = false;
        if (!pickAccounts(picked, all)) return;
        if (all) picked = allAccounts();
        for (const std::string& c : picked)
            if (!c.empty() && c[0] == 'H') o.agents.push_back(c);
        if (o.agents.empty()) {
            BWARN(23, "No agents selected");
            return;
        }
    }
    std::vector<std::string> parties;
    bool all = false;
    if (!pickAccounts(parties, all)) return;
    // All parties picked means an empty list, which gatherOld treats as no filter.
    if (all) parties.clear();
    std::string firms;
    if (d.consolidation == 1 && (!XCONS1(firms) || firms.empty())) return;
    // One firm letter is handled the same as no consolidation.
    o.consolidated = firms.size() > 1;
    std::vector<Bill> bills;
    ListStyle style;
    style.ageWise = d.ageWise == 1;
    style.dalal = o.sequence == Sequence::DalalWise && !o.specificFormat;
    style.oldTexts = true;
    const bool read = eachFirm(firms, [&](char letter) {
        // A blank or zero letter stands for the open firm and is passed on as an empty firm.
        o.firm = letter == ' ' || letter == 0 ? std::string() : std::string(1, letter);
        WARN(23, "Processing ");
        std::vector<Bill> some = gatherOld(o, parties);
        // The average is worked out once per party code, so under consolidation the first firm's
        // figure is kept.
        if (d.average == 1)
            for (const Bill& b : some)
                if (!style.totalSuffix.count(b.party))
                    style.totalSuffix[b.party] =
                        " (M.Avg:" + std::to_string(monthlyAverage(b.party, o.yearStart, o.last)) + ")";
        if (schemes) {
            std::map<std::string, SchemeQuantities> quantities;
            // The firm is part of the key, so the same party code in two firms sums separately.
            for (const Bill& b : some) addSchemeQuantities(b, quantities[b.firm + b.party]);
            for (const auto& [party, q] : quantities)
                if (const std::string text = schemeText(q); !text.empty()) style.afterTotal[party] = text;
        }
        bills.insert(bills.end(), some.begin(), some.end());
        return true;
    });
    if (!read) return;
    // Sorting by seq alone, stably, keeps each firm's own party and date order within a sequence.
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.seq < b.seq; });
    if (!writeUnpaid(bills)) return;
    // Without age-wise, empty limits are passed.
    std::vector<std::string> lines = builtInLines(bills, d.ageWise == 1 ? d.limits : Limits{}, style);
    const double total = pendingTotal(bills);
    lines.push_back("Total pending bills :" + xb::alltrim(MAKESTR(total, 14, 2)));
    rs::TCB.setPublic(Value::num(total, 2));  // the viewer's totals band
    if (schemes)
        showLines(lines, d.output + 1, xb::dtoc(d.start.j()), "scheme stmt. w.e.f.:");
    else
        showLines(lines, d.output + 1, xb::dtoc(d.last.j()));
}

}  // namespace kx::pending
