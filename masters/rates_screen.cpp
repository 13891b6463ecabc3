// The rates screen (FPPRG2) and the interest slab screen (CPRG6A).
#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/rates.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/multipick.h"
#include "ui/steps.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The entry type and party a caller of the slab screen sets.
const xb::Var OPT2{"OPT2"}, MBSC{"MBSC"}, YMDATE2{"YMDATE2"};

// Turns a date or its stored text into "yyyymmdd". An empty date and any value that is neither a
// date nor a string give "", which askRate reads as no year-end cap.
std::string ymd(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// The view codes that VIEW is handed in c.fl. kCodes ties each one to its line maker, source table
// and key legend.
const char* const kSlabCode = "\xEA";
const char* const kTableCode = "\xEB";
const char* const kRateCode = "\xEC";

// Text that does not parse as a date is shown unchanged rather than blanked.
std::string shownDate(const std::string& ymd) {
    const int32_t j = xb::dateFromDtos(ymd);
    return j ? xb::dtoc(j) : ymd;
}

std::string title(const std::string& what) { return "kovra:" + xb::alltrim(rs::CN.text()) + what; }

// The answer is upper-cased first, so "y" confirms too.
bool confirmedY(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

// A field read by GETS at row, col with its row-23 message; Back or Next.
steps::Step ask(int row, int col, const std::string& label, const std::string& message, Value& v,
                const std::string& mode) {
    // The label is drawn first and the input starts right after it, so the label's length sets the
    // input column.
    xb::dispOutAt(row, col, label);
    WARN(23, message);
    GetsField f;
    f.row = row;
    f.col = col + int(label.size());
    f.mode = mode;
    GETS(v, f);
    // Esc and a step back both count as Back, so steps::run handles them alike.
    return f.esc || f.back ? steps::Step::Back : steps::Step::Next;
}

// An account code through the look-up of GETS on master; Back, or Next with code set.
steps::Step askAccount(int row, int col, const std::string& label, const std::string& message, std::string& code,
                       const std::string& refusal) {
    // Loops until a code names an account in master or the operator leaves. A refused code is
    // warned about and asked again.
    for (;;) {
        Value v = Value::str(xb::padr(code, 5));
        xb::dispOutAt(row, col, label);
        WARN(23, message);
        GetsField f;
        f.row = row;
        f.col = col + int(label.size());
        f.lookup = "Y";
        f.kind = "1";
        // Keep selects master in index order 1 for the look-up of GETS. The caller's area is
        // restored when keep ends at the close of each round.
        areas::Keep keep;
        keep.select("master");
        xb::dbSetOrder(1);
        GETS(v, f);
        if (f.esc || f.back) return steps::Step::Back;
        const std::string c = xb::alltrim(v.s());
        // A blank code is refused like an unknown one, because rateOwnerName of an empty code has
        // no name.
        if (!c.empty() && !rateOwnerName("1", c).empty()) {
            code = c;
            return steps::Step::Next;
        }
        BWARN(23, refusal + c + rs::GM.text());
    }
}

// --- interest slabs ------------------------------------------------------------------------------

ViewLine slabLine() {
    ViewLine l;
    const std::string bbn = viewField("BBN");
    // BBN holds the party between marker characters, as the "i" + party + "i" filter of CPRG6A
    // shows. A BBN shorter than 6 characters gives no party, and accountName then gets an empty
    // code.
    const std::string party = bbn.size() >= 6 ? bbn.substr(1, 5) : "";
    const std::string kinds[] = {"CREDITS", "DEBITS ", "BOTH   "};
    const std::string kind = viewField("ANRE");
    // NRE1 keeps the start amount in hundreds and is shown multiplied back. For example, a stored
    // 12.5 shows as 1250.
    l.text = DVIEW2({{0, party == "L0000" ? std::string("All Parties") : accountName(party)},
                     {22, shownDate(xb::alltrim(viewField("NDATE")))},
                     {33, xb::strNum(std::round(viewFieldNum("NRE1") * 100), 10, 0)},
                     {44, kind >= "0" && kind <= "2" ? kinds[kind[0] - '0'] : kind},
                     {52, xb::strNum(viewFieldNum("AFTDAY"), 4, 0)},
                     {57, xb::strNum(viewFieldNum("NRE"), 7, 2)},
                     {65, xb::strNum(viewFieldNum("NRE2"), 4, 0)},
                     {70, viewField("NGC")}},
                    &l.seps);
    return l;
}
std::vector<std::string> slabKeys() { return {"<Dels>=To cancel", "<F8>=To repeat"}; }
std::vector<std::string> slabKeysCalled() { return {"<ESC>=To Proceed"}; }

ViewLine tableLine() {
    ViewLine l;
    const std::string bsc = viewField("BSC");
    // BSC is ratePart's name part (first 5 characters) followed by the code (next 5). The code
    // goes in column 0 and the name in column 8.
    l.text = DVIEW2({{0, xb::alltrim(bsc.size() >= 10 ? bsc.substr(5, 5) : bsc)}, {8, xb::left(bsc, 5)}}, &l.seps);
    return l;
}
std::vector<std::string> tableKeys() { return {"<Dels>=Cancel"}; }

ViewLine rateLine() {
    ViewLine l;
    const std::string bic = viewField("BIC");
    // BIC has the same name-then-code layout as BSC, but only the code is kept. The item name is
    // looked up fresh through itemName.
    const std::string item = bic.size() >= 10 ? xb::alltrim(bic.substr(5, 5)) : xb::alltrim(bic);
    l.text = DVIEW2({{0, item},
                     {8, itemName(item)},
                     {40, xb::strNum(viewFieldNum("BPE"), 10, 2)},
                     {52, shownDate(xb::alltrim(viewField("BDE")))},
                     {63, xb::strNum(viewFieldNum("DDY"), 1, 0)}},
                    &l.seps);
    return l;
}
std::vector<std::string> rateKeys() { return {"<F3>=To finish", "<Dels>=To remove"}; }

const ViewCode kCodes[] = {
    {.codes = kSlabCode, .line = slabLine, .source = "irate", .keys = slabKeys},
    {.codes = "\xED", .line = slabLine, .source = "irate", .keys = slabKeysCalled},
    {.codes = kTableCode, .line = tableLine, .source = "drate", .keys = tableKeys},
    {.codes = kRateCode, .line = rateLine, .source = "tdrate", .keys = rateKeys},
};

void registerRateCodes() {
    // The static is set up only once, so registerViewCodes runs only on the first call of either
    // screen.
    static const bool registered = (registerViewCodes(kCodes), true);
    (void)registered;
}

// The slab's fields with their labels.
void showSlab(const RateSlab& s) {
    const std::string kinds[] = {"CREDITS", "DEBITS ", "BOTH   "};
    // An out-of-range kind is clamped, not refused. "7" shows as BOTH and an empty kind as
    // CREDITS.
    const int k = std::clamp(s.kind.empty() ? 0 : s.kind[0] - '0', 0, 2);
    xb::dispOutAt(8, 4, "Interest Rate  :" + xb::strNum(s.rate, 6, 2));
    xb::dispOutAt(9, 4, "Start Date     :" + shownDate(s.from));
    xb::dispOutAt(10, 4, "Start Amount   :" + xb::strNum(s.amount, 9, 0));
    xb::dispOutAt(11, 4, "If paid after  :" + xb::strNum(s.after, 3, 0));
    xb::dispOutAt(12, 4, "No.of Days     :" + xb::strNum(s.yearDays, 3, 0));
    xb::dispOutAt(13, 4, "Entries of interest:" + kinds[k]);
    xb::dispOutAt(14, 4, "Interest A/c   :" + xb::padr(s.account, 5));
    xb::dispOutAt(15, 4, "Interest entry to party A/c:" + std::string(s.ledger == "1" ? "Yes" : "No "));
    xb::dispOutAt(16, 4, "Grace period   :" + xb::strNum(s.grace, 3, 0));
}

// The questions of a slab; false after Esc on the first. A caller that set the entry type (the
// called mode) has it not asked.
bool askSlab(RateSlab& s, bool kindSet = false) {
    // Works on local copies of the values. Only the last step copies them into s, so leaving
    // partway leaves s's figures as they were. The account is the exception: askAccount writes it
    // into s.account as soon as it is accepted.
    BOX(7, 2, 17, 60);
    showSlab(s);
    Value rate = Value::num(s.rate, 2), from = Value::date(xb::dateFromDtos(s.from)), amount = Value::num(s.amount),
          after = Value::num(s.after), days = Value::num(s.yearDays), grace = Value::num(s.grace);
    int kind = std::clamp(s.kind.empty() ? 0 : s.kind[0] - '0', 0, 2), ledger = s.ledger == "1" ? 1 : 0;
    return steps::run({
        [&] {
            return ask(8, 4, "Interest Rate  :", "Enter yearly interest rate of customer/supplier", rate, "'999.99'");
        },
        [&] { return steps::dateField(9, 20, from) ? steps::Step::Back : steps::Step::Next; },
        [&] {
            return ask(10, 4, "Start Amount   :", "Enter starting balance from which interest rate applicable", amount,
                       "'999999999'");
        },
        [&] {
            return ask(11, 4,
                       "If paid after  :", "No. of days after duedate/bill date,the above interest rate is applicable",
                       after, "'999'");
        },
        [&] {
            // The day basis is asked again until slabRefusal accepts it.
            for (;;) {
                const steps::Step st =
                    ask(12, 4, "No.of Days     :", "Enter no. of days considered in a interest year", days, "'999'");
                if (st != steps::Step::Next) return st;
                // The probe is a default slab that differs only in yearDays, so only the day basis
                // decides whether it is refused. Entering 0 brings "Invalid no. of days".
                RateSlab probe;
                probe.yearDays = int(days.n());
                const std::string why = slabRefusal(probe);
                if (why.empty()) return st;
                BWARN(23, why + rs::GM.text());
            }
        },
        [&] {
            // In called mode the caller has set the entry type, so the step is skipped.
            if (kindSet) return steps::Step::Skip;
            return steps::choose(13, 4, 24, "Entries of interest:",
                                 "Pickup entry types on which discount is applicable,To select= \x11\xd9 ",
                                 {"CREDITS", "DEBITS ", "BOTH   "}, kind);
        },
        [&] {
            return askAccount(14, 4, "Interest A/c   :", "Enter Interest a/c or search letters", s.account,
                              "Not a valid account code:");
        },
        [&] {
            // The choice index maps to the stored ledger flag: index 0 ("No ") stores "0" and
            // index 1 ("Yes") stores "1".
            return steps::choose(15, 4, 32, "Interest entry to party A/c:",
                                 "Pickup option to have billwise interest entry in party legder,To select= \x11\xd9 ",
                                 {"No ", "Yes"}, ledger);
        },
        [&] {
            const steps::Step st =
                ask(16, 4, "Grace period   :", "Enter no. of days allowed as grace period,<0> as per due dates", grace,
                    "'999'");
            if (st == steps::Step::Next) {
                s.rate = rate.n();
                // An empty date falls back to "19000101", the same start a default RateSlab has.
                s.from = from.isDate() && from.j() ? xb::dateToDtos(from.j()) : "19000101";
                // A negative start amount is stored as 0.
                s.amount = std::max(0.0, amount.n());
                s.after = int(after.n());
                s.yearDays = int(days.n());
                s.kind = std::to_string(kind);
                s.ledger = ledger == 1 ? "1" : "0";
                s.grace = int(grace.n());
            }
            return st;
        },
    });
}

// A new slab: its party ("Party wise") or all parties; false when left.
bool newSlabParty(std::string& party) {
    // A Back from the party code returns to the first question instead of leaving. Only a Back
    // there gives false.
    int choice = 0;
    for (;;) {
        if (steps::choose(5, 2, 20, "Interest rate for :", "Select option", {"Party wise", "All Parties (Remaining)"},
                          choice) != steps::Step::Next)
            return false;
        // Choice 1 (all parties) uses the reserved key "L0000", which slabLine shows as "All
        // Parties".
        if (choice == 1) {
            party = "L0000";
            return true;
        }
        std::string code;
        if (askAccount(6, 2, "Party :", "Enter Customer/Supplier code or search letters", code,
                       " Customer code does not exist") == steps::Step::Next) {
            party = code;
            return true;
        }
    }
}

// Repeats the current slab onto the parties picked.
void repeatCurrent() {
    // The slab is read before the pick window moves the pointer of master.
    const RateSlab s = currentSlab();
    std::vector<PickMember> picked;
    {
        areas::Keep keep;
        keep.select("master");
        // If nothing is picked, or the window is left, nothing is repeated.
        if (!WIND3(picked, "1", "")) return;
    }
    std::vector<std::string> parties;
    // The slab's own party is left out, so it is not repeated onto itself.
    for (const PickMember& m : picked)
        if (xb::alltrim(m.code) != s.party) parties.push_back(xb::alltrim(m.code));
    repeatSlab(s, parties);
}

// --- price tables --------------------------------------------------------------------------------

// The owner of a new price table of kind; false when left.
bool newTableOwner(const std::string& kind, std::string& owner) {
    // Loops until a valid owner is given or the operator leaves. Godowns are checked here;
    // customers are checked by askAccount.
    for (;;) {
        if (kind == "2") {
            Value v = Value::str(xb::space(5));
            if (ask(6, 2, "Godown :", "Enter Godown/Shop/Branch name", v, "x") != steps::Step::Next) return false;
            // The godown code is upper-cased before the 'D' test, so "d01" is taken as "D01".
            const std::string c = xb::upper(xb::alltrim(v.s()));
            if (c.empty()) {
                BWARN(23, " Invalid name" + rs::GM.text());
                continue;
            }
            // A godown code must start with 'D', the kind under which rateOwnerName looks godowns
            // up in area1. A code with a name under another kind is still refused.
            if (c[0] != 'D' || rateOwnerName("2", c).empty()) {
                BWARN(23, "Such godown/shop/barnch name does not exists" + rs::GM.text());
                continue;
            }
            owner = c;
            return true;
        }
        std::string code;
        if (askAccount(6, 2, "Customer :", "Enter Customer code or search letters", code,
                       "Not a valid customer code:") != steps::Step::Next)
            return false;
        owner = code;
        return true;
    }
}

// The questions of one rate; false when left.
bool askRate(TradeRate& r) {
    BOX(8, 2, 15, 70);
    // rs::DATE2 acts as the year end. The date offered for a new rate is today, capped at that
    // year end.
    const std::string yearEnd = ymd(rs::DATE2.value());
    std::string today = xb::dateToDtos(xb::today());
    // Both dates are "yyyymmdd", so comparing the strings orders them as dates.
    if (!yearEnd.empty() && today > yearEnd) today = yearEnd;
    Value item = Value::str(xb::padr(r.item, 5)), rate = Value::num(r.rate, 2),
          from = Value::date(xb::dateFromDtos(r.from.empty() ? today : r.from)), day = Value::num(r.weekday),
          ok = Value::str("Y");
    return steps::run({
        [&] {
            // The item look-up runs on product in order 1 with kind "2". Keep restores the
            // caller's area before the code is checked.
            for (;;) {
                const steps::Step st = [&] {
                    areas::Keep keep;
                    keep.select("product");
                    xb::dbSetOrder(1);
                    xb::dispOutAt(9, 4, "Item :");
                    WARN(23, "Enter product code  or search letters");
                    GetsField f;
                    f.row = 9;
                    f.col = 11;
                    f.lookup = "Y";
                    f.kind = "2";
                    GETS(item, f);
                    return f.esc || f.back ? steps::Step::Back : steps::Step::Next;
                }();
                if (st != steps::Step::Next) return st;
                const std::string c = xb::alltrim(item.s());
                // An item is valid only if rateItemName finds a name for it. Otherwise it is
                // warned about and asked again.
                if (!c.empty() && !rateItemName(c).empty()) return st;
                BWARN(23, "Not a valid Item code:" + c + rs::GM.text());
            }
        },
        [&] { return ask(10, 4, "Rate :", "Enter TRADE RATE of item ", rate, "'999999.99'"); },
        [&] {
            WARN(23, "Confirm date of TRADE RATE of item ");
            xb::dispOutAt(11, 4, "Date :");
            return steps::dateField(11, 10, from) ? steps::Step::Back : steps::Step::Next;
        },
        [&] {
            for (;;) {
                const steps::Step st = ask(
                    12, 4, "Day  :", "Enter day of week,0=All,1=Sun,2=Mon,3=Tue,4=Wed,5=Thu,6=Fri,7=Sat", day, "'9'");
                // The picture allows a single digit, so only 8 and 9 are refused here.
                if (st != steps::Step::Next || (day.n() >= 0 && day.n() <= 7)) return st;
                BWARN(23, "Invalid day no." + rs::GM.text());
            }
        },
        [&] {
            const steps::Step st = ask(13, 4, "Confirm entry :", "Confirm entry", ok, "x");
            if (st != steps::Step::Next) return st;
            // An answer other than Y returns Back and writes nothing into r.
            if (xb::upper(xb::alltrim(ok.s())) != "Y") return steps::Step::Back;
            r.item = xb::alltrim(item.s());
            r.rate = rate.n();
            // An emptied date falls back to the offered date (today, or the year end).
            r.from = from.isDate() && from.j() ? xb::dateToDtos(from.j()) : today;
            r.weekday = int(day.n());
            return steps::Step::Next;
        },
    });
}

// Fills tdrate with the rates.
void fillWork(const std::vector<TradeRate>& rates) {
    // tdrate is emptied and refilled in list order, so record n holds rates[n-1]. editTable relies
    // on this mapping.
    xb::dbSelectArea(std::string_view("tdrate"));
    xb::dbZap();
    for (const TradeRate& r : rates) {
        xb::dbAppend();
        xb::fieldPut("ACT", Value::str("1"));
        // The item part is built with the item's current name, so the names shown follow renames.
        xb::fieldPut("BIC", Value::str(ratePart(rateItemName(r.item), r.item)));
        xb::fieldPut("BDE", Value::str(r.from));
        xb::fieldPut("BPE", Value::num(r.rate, 2));
        xb::fieldPut("DDY", Value::num(r.weekday));
    }
    xb::dbCommit();
}

// The rates of one table until F3 stores them or Esc leaves them.
void editTable(const std::string& kind, const std::string& owner) {
    // Edits live in the rates vector. tdrate is rebuilt from it on every round, and only F3 writes
    // the vector through saveRateTable. Esc drops the edits.
    std::vector<TradeRate> rates = rateTable(kind, owner);
    for (;;) {
        fillWork(rates);
        xb::dbSelectArea(std::string_view("tdrate"));
        // Natural order keeps record numbers in list order for the recNo lookup below.
        xb::dbSetOrder(0);
        xb::dbGoTop();
        ViewCall c;
        c.fl = kRateCode;
        c.mes1 = "Select Entry to change trade price or add New";
        c.mes2 = "<Add rate>";
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F3});
        VIEW(c);
        xb::dbSelectArea(std::string_view("tdrate"));
        if (c.prg == "E") return;
        if (c.prg == "N") {
            TradeRate r;
            if (askRate(r)) rates.push_back(r);
            continue;
        }
        // prg "O" means one of the added keys ended VIEW, read from rs::PROCKEY. Any other non-E,
        // non-N result is treated as Enter on the highlighted row.
        const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : xb::K_ENTER;
        if (key == xb::K_F3) {
            saveRateTable(kind, owner, rates);
            return;
        }
        if (xb::eof()) continue;
        // Record numbers start at 1, so record 3 is rates[2].
        const size_t at = size_t(xb::recNo() - 1);
        // A record number outside the list is passed over instead of indexed.
        if (at >= rates.size()) continue;
        if (key == xb::K_ENTER) askRate(rates[at]);
        if (key == xb::K_DEL && confirmedY("Press <Y> to confirm deletion of item rate"))
            rates.erase(rates.begin() + long(at));
    }
}

}  // namespace

void FPPRG2() {
    registerRateCodes();
    areas::OpenIfNeeded drate("drate", "drate"), master("master", "mce"), product("product", "xiic"),
        area1("area1", "ace1");
    // tdrate is opened from the ydi folder only when it is not already open. The caller's area is
    // selected again afterwards.
    if (xb::areaOf("tdrate") == 0) {
        const int caller = xb::currentArea();
        const std::string ydi = folders::ydi();
        xb::dbUseArea(true, (ydi.empty() ? std::string() : ydi + "\\") + "tdrate", "tdrate", 0);
        xb::dbSelectArea(caller);
    }
    // The screen is left when drate or tdrate could not be opened.
    if (xb::areaOf("drate") == 0 || xb::areaOf("tdrate") == 0) return;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    WARN(1, title("Rates mgmt. "));
    int kindChoice = 0;
    for (;;) {
        if (steps::choose(3, 2, 14, "Rates for :", "Select option", {"Customer wise", "Godown  wise"}, kindChoice) !=
            steps::Step::Next)
            return;
        const std::string kind = kindChoice == 1 ? "2" : "1";
        // Names are rebuilt before each listing, so the BSC shown matches the owners' current
        // names.
        refreshRateNames();
        for (;;) {
            xb::dbSelectArea(std::string_view("drate"));
            xb::dbSetOrder(1);
            // The pointer starts at the first row keyed by the chosen kind.
            xb::dbSeek(Value::str(kind), 1);
            ViewCall c;
            c.fl = kTableCode;
            c.mes1 = "Select Entry to load price price table for customer/godown";
            c.mes2 = "<Add price table>";
            c.v2 = kind;
            c.co = "ACT";
            ADDKEYS(std::vector<int>{xb::K_DEL});
            VIEW(c);
            xb::dbSelectArea(std::string_view("drate"));
            if (c.prg == "E") break;
            std::string owner;
            if (c.prg == "N") {
                if (!newTableOwner(kind, owner)) continue;
            } else {
                if (xb::eof()) continue;
                const std::string bsc = ftext("BSC");
                // The owner code is read from characters 5–9 of BSC. A BSC shorter than 10
                // characters gives an empty owner.
                owner = bsc.size() >= 10 ? xb::alltrim(bsc.substr(5, 5)) : "";
                if (c.prg == "O") {
                    if (int(rs::PROCKEY.number()) == xb::K_DEL &&
                        confirmedY("Press <Y> to confirm deletion of price table "))
                        saveRateTable(kind, owner, {});
                    continue;
                }
            }
            // A new owner and Enter on a listed table both lead to the rate editor.
            editTable(kind, owner);
        }
        xb::clearArea(3, 0, 22, xb::kCols - 1);
    }
}

void CPRG6A(bool called, bool withParty) {
    registerRateCodes();
    areas::OpenIfNeeded irate("irate", "bbn2b"), master("master", "mce");
    if (xb::areaOf("irate") == 0) return;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    WARN(1, title("Interest rates table "));
    std::string filter;
    // Only the first character of OPT2 is taken as the entry type.
    const std::string kind = called ? xb::left(xb::alltrim(OPT2.text()), 1) : std::string();
    if (called) {
        // The marked slabs of the caller's entry type: of its party, else those begun by its end date.
        filter = "ANRE2='Y' .AND. ANRE='" + kind + "'";
        if (withParty) {
            // MBSC is padded to 5 so the filter matches BBN's fixed "i" + party + "i" form.
            filter += " .AND. BBN='i" + xb::padr(xb::alltrim(MBSC.text()), 5) + "i'";
        } else if (YMDATE2.exists()) {
            const Value& to = YMDATE2.get();
            const std::string ymd = to.isDate() ? (to.j() ? xb::dateToDtos(to.j()) : std::string())
                                                : (to.isStr() ? xb::alltrim(to.s()) : std::string());
            // Only a full 8-digit "yyyymmdd" is put into the filter text. Any other value leaves
            // out the date limit.
            if (ymd.size() == 8 && ymd.find_first_not_of("0123456789") == std::string::npos)
                filter += " .AND. NDATE<='" + ymd + "'";
        }
    }
    std::string storedKey;  // the list comes back on the slab stored last
    for (;;) {
        xb::dbSelectArea(std::string_view("irate"));
        // The table's own filter is saved and restored right after VIEW, so the screen's filter
        // does not outlast the listing.
        const std::string saved = xb::dbFilter();
        if (!filter.empty()) xb::dbSetFilter(filter);
        xb::dbSetOrder(1);
        ViewCall c;
        // After a store, the list reopens on the stored slab when its key is found.
        if (!storedKey.empty() && xb::dbSeek(Value::str(storedKey), 0)) {
            c.gch = 2;
        } else if (!xb::dbSeek(Value::str("i"), 1)) {
            xb::dbGoBottom(), xb::dbSkip();
        }
        // The stored key is cleared once used, so later rounds start from the first "i" row again.
        storedKey.clear();
        c.fl = called ? "\xED" : kSlabCode;
        c.mes1 = "Specify interest rates for customers/supplies,<dels>=To cancel";
        c.mes2 = "<Add/Modify Interest rates>";
        c.v2 = "i";
        c.co = "BBN";
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F8});
        VIEW(c);
        xb::dbSelectArea(std::string_view("irate"));
        xb::dbSetFilter(saved);
        if (c.prg == "E") return;
        if (c.prg == "N") {
            RateSlab s;
            // In called mode a new slab takes the caller's entry type. An empty type falls back to
            // "0".
            if (called) s.kind = kind.empty() ? "0" : kind;
            if (!newSlabParty(s.party)) continue;
            // storedKey is set only when both the questions and storeSlab succeed.
            if (askSlab(s, called) && storeSlab(s)) storedKey = slabKey(s);
            continue;
        }
        if (xb::eof()) continue;
        if (c.prg == "O") {
            const int key = int(rs::PROCKEY.number());
            if (key == xb::K_DEL && confirmedY("Press <Y> to confirm deletion of interest rate"))
                removeSlabs(currentSlab().party);
            if (key == xb::K_F8) repeatCurrent();
            continue;
        }
        RateSlab s = currentSlab();
        // The key as it was before editing is kept. If the edit changes a key part, storeSlab
        // removes the old slab.
        const std::string oldKey = slabKey(s);
        if (askSlab(s, called) && storeSlab(s, oldKey)) storedKey = slabKey(s);
    }
}

namespace {

Value fpprg2Proc(xb::Args&) {
    FPPRG2();
    return Value();
}
Value cprg6aProc(xb::Args& a) {
    // A non-nil first argument selects called mode, and a non-nil second argument also limits the
    // list to MBSC's party.
    CPRG6A(a.count() > 0 && !a[0].isNil(), a.count() > 1 && !a[1].isNil());
    return Value();
}

const xb::ProcDef kRateProcDefs[] = {
    {"FPPRG2", fpprg2Proc, xb::PROC_NOT_FROM_TEXT},
    {"CPRG6A", cprg6aProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table points at the two procedures listed above.
const xb::ProcTable kRateProcs = kRateProcDefs;

}  // namespace kx
