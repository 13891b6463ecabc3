// The party master: the entry screens MCPRG1 and MCPRG1A and the saving of a party's account
// row and details row.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/accounts.h"
#include "masters/areas.h"
#include "masters/owntables.h"
#include "masters/party.h"
#include "masters/procs.h"
#include "masters/removal.h"
#include "masters/screenfields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The settings key of the party screen (captions and key behaviour of its fields).
constexpr const char* kPartyScreen = "jjd0A";

// Blank and "TZ006" both become "TZ001", so every later test for "no head" compares against
// "TZ001" alone.
std::string noneHead(std::string_view h) {
    std::string s = xb::alltrim(h);
    if (s.empty() || s == "TZ006") return "TZ001";
    return s;
}

// GSTHEAD of a tax account ("" when not a tax account on file).
std::string gstGroupOf(std::string_view code) {
    // The code is sought in MASTER order 1, padded to 5, before its first letter is tested. Either
    // a missing row or a code not starting with "T" gives "", which tcsTdsRefusal treats as the
    // wrong group.
    areas::Keep keep;
    if (!keep.select("MASTER")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0) || xb::left(code, 1) != "T") return {};
    return ftextRtrim("GSTHEAD");
}

// Seeks in whatever work area is selected, in order 1 with the code padded to 5; callers select
// MASTER first.
bool seekCode(std::string_view code) {
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
}

// Leaves CUSTOMER selected and, when found, positioned on the party's row. saveParty relies on
// this for the RECLOCK or ADDREC that follows.
bool customerRow(std::string_view code) {
    xb::dbSelectArea("CUSTOMER");
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
}

}  // namespace

// Only the first character counts, upper case, so a whole account code can be passed (searchParty
// and MCPRG1 pass MCE).
bool restrictedGroup(std::string_view letter) {
    const std::string l = xb::upper(xb::left(letter, 1));
    return l == "0" || l == "1" || l == "2" || l == "G" || l == "T" || l == "E";
}

// The checks run in order: TCS group, TDS group, then both set. So a TCS head whose GSTHEAD is not
// "A" is reported before anything is said about TDS. Blank heads pass because noneHead makes them
// "TZ001".
std::string tcsTdsRefusal(std::string_view tcsIn, std::string_view tdsIn) {
    const std::string tcs = noneHead(tcsIn), tds = noneHead(tdsIn);
    if (tcs != "TZ001" && gstGroupOf(tcs) != "A") return "Select tax heads of  TCS group only";
    if (tds != "TZ001" && gstGroupOf(tds) != "B") return "Select tax heads of  TDS group only";
    if (tcs != "TZ001" && tds != "TZ001") return "Either TDS or  TCS should be applicable";
    return {};
}

namespace {

// The master fields the conflict check of a save compares with what the screen read. SCHN, ACCN
// and MCB, which the save writes, are not among them.
const std::vector<std::string>& partyFields() {
    static const std::vector<std::string> f = {
        "MNE",   "BSC", "CUCODE", "MOB",  "DIST",     "PVAT",  "HOLD",   "TCSHEAD", "TDSHEAD", "BANK",
        "TRANS", "TCE", "CITY",   "PIN",  "DISTRICT", "CA7",   "GOD",    "VREF",    "LEDT",    "MTR",
        "PRIT",  "CA3", "CA2",    "MCE1", "GDISC",    "GTERM", "GSTNDT", "LIMIT",   "ODDAYS",  "ADLG",
        "SCH1",  "ECC", "RANG",   "DIVI", "COLL",     "SPLG",  "WDISC",  "WDISC1"};
    return f;
}
// The customer-row fields kept in seenDetails. CA7 and PIN are written to both rows and so appear
// in both lists.
const std::vector<std::string>& detailFields() {
    static const std::vector<std::string> f = {"CA1", "CA4", "CA5",  "CA6", "CPE", "CTX", "CGM",
                                               "CCT", "CDL", "CDL1", "MCE", "CA7", "PIN"};
    return f;
}

// Converts an entry into master field values. The name and user code are upper-cased and the tax
// heads normalised by noneHead.
FieldValues partyValues(const PartyEntry& p) {
    const std::string last4 = p.code.size() >= 5 ? p.code.substr(1, 4) : std::string();
    int n4 = 0;
    bool digits = !last4.empty();
    for (char c : last4) {
        if (c < '0' || c > '9')
            digits = false;
        else
            n4 = n4 * 10 + (c - '0');
    }
    // ACCN comes from code characters 2-5 when all four are digits. "A1234" gives 1234, "A0123"
    // gives 123, and "A1000" gives 1000 % 1000 = 0. A code with a letter there, or shorter than 5,
    // gives 0.
    const int accn = digits && n4 > 1000 ? n4 : digits ? n4 % 1000 : 0;
    // The order of this list is the order typedOver compares in, so a reordering changes nothing
    // as long as both sides come from this function.
    return {{"MNE", Value::str(xb::upper(p.name))},
            {"BSC", Value::str(p.prefix)},
            {"CUCODE", Value::str(xb::upper(p.userCode))},
            {"MOB", Value::numw(p.opening, 13, 2)},
            {"DIST", Value::str(p.state)},
            {"PVAT", Value::str(p.pvat)},
            {"HOLD", Value::str(p.hold ? "H" : " ")},
            {"TCSHEAD", Value::str(noneHead(p.tcs))},
            {"TDSHEAD", Value::str(noneHead(p.tds))},
            {"BANK", Value::str(p.bank)},
            {"TRANS", Value::str(p.transport)},
            {"TCE", Value::str(p.agent)},
            {"CITY", Value::str(p.city)},
            {"PIN", Value::str(p.pin)},
            {"DISTRICT", Value::str(p.district)},
            {"CA7", Value::str(p.dealerType)},
            {"GOD", Value::str(p.godown)},
            {"VREF", Value::str(p.vref)},
            {"LEDT", Value::str(p.created)},
            {"MTR", Value::numw(p.rateFactor, 12, 4)},
            {"PRIT", Value::str(p.priceList)},
            {"CA3", Value::str(p.area)},
            {"CA2", Value::str(p.brief)},
            {"MCE1", Value::numw(p.route, 5, 0)},
            {"GDISC", Value::str(p.itemDiscount ? "1" : "0")},
            {"GTERM", Value::str(p.term)},
            {"GSTNDT", Value::str(p.gstinDate)},
            {"LIMIT", Value::numw(p.creditLimit, 8, 0)},
            {"ODDAYS", Value::numw(p.overdueDays, 10, 0)},
            {"ADLG", Value::str(p.adlg)},
            {"SCH1", Value::str(p.sch1)},
            {"ECC", Value::str(p.ecc)},
            {"RANG", Value::str(p.range)},
            {"DIVI", Value::str(p.division)},
            {"COLL", Value::str(p.collectorate)},
            {"SPLG", Value::str(p.itemGroup)},
            {"WDISC", Value::numw(p.discount, 6, 2)},
            {"WDISC1", Value::numw(p.cashDiscount, 6, 2)},
            {"SCHN", Value::num(p.code.empty() ? 0 : double(static_cast<unsigned char>(p.code[0])) - 47)},
            {"ACCN", Value::num(accn)}};
}

// The agent goes to the customer row's MCE as well as to the master's TCE.
FieldValues detailValues(const PartyEntry& p) {
    return {{"CA1", Value::str(p.addr1)}, {"CA4", Value::str(p.addr2)},   {"CA5", Value::str(p.addr3)},
            {"CA6", Value::str(p.addr4)}, {"CPE", Value::str(p.phone)},   {"CTX", Value::str(p.pan)},
            {"CGM", Value::str(p.email)}, {"CCT", Value::str(p.contact)}, {"CDL", Value::str(p.gstin)},
            {"CDL1", Value::str(p.tin)},  {"MCE", Value::str(p.agent)},   {"CA7", Value::str(p.dealerType)},
            {"PIN", Value::str(p.pin)}};
}

// The godown of a party whose stock is kept by customer: the area1 "D" row named as the party, or
// a new one made under the table lock ("D" + the next number); "" when area1 is not open.
std::string partyGodown(const std::string& name) {
    // Returns "" when AREA1 cannot be selected, and saveParty then keeps the party without a
    // godown.
    areas::Keep keep;
    if (!keep.select("AREA1")) return {};
    xb::dbSetOrder(1);
    const std::string want = xb::upper(xb::alltrim(name));
    // The walk starts at the seek of "D" with flag 1 and stops at the first row whose ACE does not
    // begin with 'D'. Names are compared trimmed and upper-cased.
    for (xb::dbSeek(Value::str("D"), 1); !xb::eof() && ftext("ACE")[0] == 'D'; xb::dbSkip())
        if (xb::upper(xb::alltrim(ftext("ANE"))) == want) return ftextRtrim("ACE");
    // The table lock is taken before nextAreaCode, so the number read and the row added happen
    // without another node adding between them. The name is stored upper-cased.
    FILELOCK();
    const std::string code = nextAreaCode('D');
    ADDREC();
    xb::fieldPut("ACE", Value::str(code));
    xb::fieldPut("ANE", Value::str(want));
    xb::dbCommit();
    UN_LOCK();
    return code;
}

// The party's code goes into its godown's row (ANE2).
void markPartyGodown(const std::string& godown, const std::string& party) {
    // A godown code not found in AREA1 order 1 is passed over without a message.
    areas::Keep keep;
    if (!keep.select("AREA1")) return;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(godown, 5)), 0)) return;
    RECLOCK();
    xb::fieldPut("ANE2", Value::str(party));
    xb::dbCommit();
    UN_LOCK();
}

// Undoes the selection of the caller's work area when a save returns.
struct BackToArea {
    // Records the area selected when the save starts; the destructor selects it again on every
    // return of saveParty, early ones included.
    int area = xb::currentArea();
    ~BackToArea() { xb::dbSelectArea(area); }
};

}  // namespace

// Runs in three stages: check everything, write the master row, then write the customer row. A
// refusal or a conflict found in the first two stages returns before the customer row is touched.
// After a save, p.code, seen and seenDetails describe the stored rows, so the same entry can be
// saved again.
SaveResult saveParty(PartyEntry& p, std::string* why) {
    BackToArea back;
    // Every value of both rows is checked before either row is written.
    {
        // A new party has no code yet, so it is checked as if its code were the group letter +
        // "0001"; this gives SCHN and ACCN values to fit.
        PartyEntry probe = p;
        if (probe.code.empty()) probe.code = probe.group + "0001";
        FieldValues mv = partyValues(probe);
        // For a new party the running balance MCB starts equal to the opening balance.
        mv.emplace_back("MCB", Value::numw(p.opening, 13, 2));
        // fitRefusal is called with MASTER selected for the master values and with CUSTOMER
        // selected for the details.
        xb::dbSelectArea("MASTER");
        std::string msg = fitRefusal(mv);
        xb::dbSelectArea("CUSTOMER");
        if (msg.empty()) msg = fitRefusal(detailValues(p));
        if (msg.empty()) msg = dealerClassRefusal(p.pvat);
        if (msg.empty()) msg = tcsTdsRefusal(p.tcs, p.tds);
        if (msg.empty()) msg = panRefusal(p.pan);
        if (msg.empty()) msg = panGstinRefusal(p.pan, p.gstin);
        if (msg.empty()) msg = emailRefusal(p.email);
        if (!msg.empty()) return saveEnds(why, msg, SaveResult::Refused);
    }
    // A godown is found or made only when stock is kept by customer and none is set yet; turning
    // the option off clears the code, which then writes GOD blank.
    if (p.stockByCustomer && p.godown.empty()) p.godown = partyGodown(p.name);
    if (!p.stockByCustomer) p.godown.clear();
    xb::dbSelectArea("MASTER");
    if (p.code.empty()) {
        // The table lock spans taking the new code, adding the row and committing, so the code
        // newAccountCode gives is in the file before another node can ask for one.
        FILELOCK();
        const std::string code = newAccountCode(p.group);
        ADDREC();
        p.code = code;
        // A creation date left blank becomes today in "yyyymmdd".
        if (xb::alltrim(p.created).empty()) p.created = xb::dateToDtos(xb::today());
        putFields({{"MCE", Value::str(code)},
                   {"GP", Value::str("A")},
                   {"GP1", Value::str("B")},
                   {"MCB", Value::numw(p.opening, 13, 2)}});
        putFields(partyValues(p));
        xb::dbCommit();
        UN_LOCK();
    } else {
        // A party no longer found is reported as changed elsewhere, which makes the screen read it
        // again.
        if (!seekCode(p.code)) return saveEnds(why, kChangedElsewhere, SaveResult::Changed);
        RECLOCK();  // reads the record again as it now stands
        // Leaves CUSTOMER selected; its row is locked only when it exists.
        const bool hasDetails = customerRow(p.code);
        if (hasDetails) RECLOCK();
        // A conflict is found when the details read earlier have changed or their row has gone. It
        // is also found when no details were read but a row has appeared since, provided the
        // master row was read. An entry with empty seen and seenDetails skips these checks.
        bool changed = !p.seenDetails.empty() && (!hasDetails || changedSince(p.seenDetails));
        changed = changed || (p.seenDetails.empty() && hasDetails && !p.seen.empty());
        xb::dbSelectArea("MASTER");
        changed = changed || (!p.seen.empty() && changedSince(p.seen));
        // The running balance as it now stands moves by the change of the opening balance.
        FieldValues mv = partyValues(p);
        // Example: MCB 500, stored MOB 200, new opening 300 gives MCB 500 + 100 = 600, so postings
        // already in MCB are kept.
        mv.emplace_back("MCB", Value::numw(xb::fieldGet("MCB").n() + (p.opening - xb::fieldGet("MOB").n()), 13, 2));
        const std::string msg = changed ? std::string() : fitRefusal(mv);
        // Both locks are released before returning: the master's, then the customer's, whether or
        // not a customer row was locked.
        if (changed || !msg.empty()) {
            UN_LOCK();
            xb::dbSelectArea("CUSTOMER");
            UN_LOCK();
            return changed ? saveEnds(why, kChangedElsewhere, SaveResult::Changed)
                           : saveEnds(why, msg, SaveResult::Refused);
        }
        putFields(mv);
        xb::dbCommit();
        UN_LOCK();
    }
    // A missing customer row is added with its key CCC set to the party code; an existing one is
    // locked before it is written.
    if (!customerRow(p.code)) {
        ADDREC();
        xb::fieldPut("CCC", Value::str(p.code));
    } else {
        RECLOCK();
    }
    putFields(detailValues(p));
    xb::dbCommit();
    UN_LOCK();
    // seenDetails is read again from the row just written, so a second save of the same entry is
    // not taken for a change made elsewhere.
    p.seenDetails = readFields(detailFields());
    if (!p.godown.empty()) markPartyGodown(p.godown, p.code);
    // Leaves MASTER on the saved party and reads seen from it. BackToArea then reselects the
    // caller's area, but MASTER's record pointer stays on the party.
    xb::dbSelectArea("MASTER");
    seekCode(p.code);
    p.seen = readFields(partyFields());
    return SaveResult::Saved;
}

// --- the screens --------------------------------------------------------------------------------

namespace {

// Indexed by dealer type 0-5, the same rows as the dealer-class table in party.cpp.
const char* const kTypes[] = {"Registered", "Un-Registered", "Composition", "E-Commerce", "SEZ-Dealer", "Others"};

}  // namespace

// Builds an entry from the current MASTER record and the customer row with the same code. Blank
// PVAT, PRIT and GTERM read as "0", and a non-blank GOD marks stock kept by customer.
PartyEntry partyFromRecord() {
    PartyEntry p;
    p.code = ftextRtrim("MCE");
    p.name = ftextRtrim("MNE");
    p.prefix = ftextRtrim("BSC");
    p.userCode = ftextRtrim("CUCODE");
    p.opening = xb::fieldGet("MOB").n();
    p.state = ftextRtrim("DIST");
    p.pvat = ftextRtrim("PVAT");
    if (p.pvat.empty()) p.pvat = "0";
    p.hold = ftextRtrim("HOLD") == "H";
    p.tcs = noneHead(ftextRtrim("TCSHEAD"));
    p.tds = noneHead(ftextRtrim("TDSHEAD"));
    p.bank = ftextRtrim("BANK");
    p.transport = ftextRtrim("TRANS");
    p.agent = ftextRtrim("TCE");
    p.city = ftextRtrim("CITY");
    p.pin = ftextRtrim("PIN");
    p.district = ftextRtrim("DISTRICT");
    p.dealerType = ftextRtrim("CA7");
    p.godown = ftextRtrim("GOD");
    p.stockByCustomer = !p.godown.empty();
    // A party stored without a mode (kept before the screen asked it) is shown with the default.
    p.vref = ftextRtrim("VREF");
    if (p.vref.empty()) p.vref = kDefaultBillReference;
    p.created = ftextRtrim("LEDT");
    p.rateFactor = xb::fieldGet("MTR").n();
    p.priceList = ftextRtrim("PRIT");
    if (p.priceList.empty()) p.priceList = "0";
    p.area = ftextRtrim("CA3");
    p.brief = ftextRtrim("CA2");
    p.route = int(xb::fieldGet("MCE1").n());
    p.itemDiscount = ftextRtrim("GDISC") == "1";
    p.term = ftextRtrim("GTERM");
    if (p.term.empty()) p.term = "0";
    p.gstinDate = ftextRtrim("GSTNDT");
    p.creditLimit = xb::fieldGet("LIMIT").n();
    p.overdueDays = xb::fieldGet("ODDAYS").n();
    p.adlg = ftextRtrim("ADLG");
    p.sch1 = ftextRtrim("SCH1");
    p.ecc = ftextRtrim("ECC");
    p.range = ftextRtrim("RANG");
    p.division = ftextRtrim("DIVI");
    p.collectorate = ftextRtrim("COLL");
    p.itemGroup = ftextRtrim("SPLG");
    p.discount = xb::fieldGet("WDISC").n();
    p.cashDiscount = xb::fieldGet("WDISC1").n();
    // The master record number is taken before the customer look-up and gone to again before seen
    // is read. When no customer row is found, the address fields stay blank and seenDetails stays
    // empty.
    const uint32_t rec = xb::recNo();
    {
        areas::Keep keep;
        if (keep.select("CUSTOMER") && customerRow(p.code)) {
            p.addr1 = ftextRtrim("CA1");
            p.addr2 = ftextRtrim("CA4");
            p.addr3 = ftextRtrim("CA5");
            p.addr4 = ftextRtrim("CA6");
            p.phone = ftextRtrim("CPE");
            p.pan = ftextRtrim("CTX");
            p.email = ftextRtrim("CGM");
            p.contact = ftextRtrim("CCT");
            p.gstin = ftextRtrim("CDL");
            p.tin = ftextRtrim("CDL1");
            p.seenDetails = readFields(detailFields());
        }
    }
    xb::dbGoTo(rec);
    p.seen = readFields(partyFields());
    return p;
}

bool stateCode(std::string_view state, std::string& gst) {
    // Looks up row "x" + state in SYSFIRM order 1. On failure gst is left as it was, so callers
    // pass an empty string to see "no code".
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("x" + std::string(state)), 0)) return false;
    gst = xb::left(ftextRtrim("CHB"), 2);
    return true;
}

namespace {

bool groupDefined(std::string_view letter) {
    // A group letter is defined when SYSFIRM has a row "g" + letter in order 1.
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str("g" + std::string(letter)), 0);
}

// Screen places: captions of the left column at column 3, of the right one at column 51; each
// field's entry just after its caption.
constexpr int kLeft = 3, kLeftWidth = 16, kRight = 51, kRightWidth = 13;

// The highest route serial among the parties of the area, plus 10.
int nextRouteSerial(const std::string& area, const std::string& self) {
    // Without MASTER the first serial proposed is 10. Example: the other parties of the area have
    // serials 10, 20 and 35, so 45 is proposed. The party itself (self) is not counted, so
    // re-entering its own area does not raise it.
    areas::Keep keep;
    if (!keep.select("MASTER")) return 10;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    // Through the area index when the table has it, else over the whole table.
    int byArea = 0;
    // Looks through index orders 1-10 for one whose key is exactly CA3, stopping at the first
    // empty key. byArea stays 0 when there is none, and order 0 then walks the table in record
    // order.
    for (int n = 1; n <= 10 && byArea == 0; ++n) {
        const std::string key = xb::upper(xb::alltrim(xb::indexKey(n)));
        if (key.empty()) break;
        if (key == "CA3") byArea = n;
    }
    xb::dbSetOrder(byArea);
    int top = 0;
    if (byArea)
        xb::dbSeek(Value::str(xb::padr(area, 5)), 0);
    else
        xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        const bool inArea = ftextRtrim("CA3") == area;
        // With the area index the matching rows are contiguous, so the first row of another area
        // ends the walk.
        if (byArea && !inArea) break;
        if (inArea && !xb::deleted() && ftextRtrim("MCE") != self) top = std::max(top, int(xb::fieldGet("MCE1").n()));
    }
    // The order and record in use before the search are restored, so the screen's later seeks in
    // MASTER are unaffected.
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return top + 10;
}

// The name of a row of area or area1 ("" when none).
std::string listName(const char* alias, const std::string& code) {
    areas::Keep keep;
    // Returns "" for a blank code, a table that cannot be selected, or a code not found in order
    // 1.
    if (code.empty() || !keep.select(alias)) return {};
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0) ? ftextRtrim("ANE") : std::string();
}

// The edition is the first letter of MVL, trimmed and upper-cased; "A" and "K" turn on the
// optional questions of both screens.
bool editionAPartyScreen() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "A"; }
bool editionK() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K"; }

const std::vector<std::string> kPriceLists = {"Rate List-1", "Rate List-2", "List Price ", "Cost Price  ",
                                              "Last price",  "MRP",         "FiFo-Cost"};

// Reload means the save found the rows changed elsewhere and the screen must be built again from
// the file. Prev and Next ask for the neighbouring party.
enum class PartyOutcome { Left, Saved, Prev, Next, Reload };

// Works on its own copy of p; nothing reaches the files except through saveParty at the
// confirmation. Each question returns 0 when its entry is taken and 3 after each refusal warning;
// runQuestions moves through them by these codes.
PartyOutcome editParty(PartyEntry p, bool menu) {
    const bool isNew = p.code.empty();
    // The values as they stood on entry. An unchanged name is not searched for duplicates again,
    // and an unchanged area does not propose a new route serial.
    const std::string oldName = p.name, oldUser = p.userCode, oldArea = p.area;
    if (isNew && p.created.empty()) p.created = xb::dateToDtos(xb::today());
    int type = 0, loc = 0;
    dealerClassPositions(p.pvat, type, loc);
    // The stored opening is signed, and the screen asks an amount and a side instead. Example:
    // opening -250 shows amount 250 on side "1" (Debit). At the confirmation, side "1" makes it
    // negative again; any other side, "Others" included, stores it positive.
    std::string side = p.opening < 0 ? "1" : "0";
    double amount = std::fabs(p.opening);
    // The firm's captions and key behaviour of the fields (field numbers of the party screen).
    const ScreenFields fields(kPartyScreen);
    // Each label arms the firm's settings for its field number before the caption is built; left
    // captions take width 16, right ones 13.
    const auto L = [&fields](int nr, const char* caption) {
        fields.arm(nr);
        return fields.label(nr, caption, kLeftWidth);
    };
    const auto R = [&fields](int nr, const char* caption) {
        fields.arm(nr);
        return fields.label(nr, caption, kRightWidth);
    };
    BOX(2, 1, 22, 78, "R");
    xb::dispOutAt(1, kRight, "Code: " + (isNew ? std::string("(new)") : p.code));
    const bool edA = editionAPartyScreen();
    std::vector<Question> qs;
    // Questions are asked in the order they are added; shown, when given, is the condition under
    // which a question takes part.
    auto add = [&qs](std::function<int()> run, std::function<bool()> shown = {}) {
        qs.push_back({std::move(shown), std::move(run)});
    };
    add([&] {
        std::string uc = p.userCode;
        const int r = textField(3, L(1, "User code"), uc, 10);
        if (r != 0) return r;
        // userCodeRefusal gets the party's code and the user code it had on entry, along with the
        // typed one.
        const std::string msg = userCodeRefusal(uc, p.code, oldUser);
        if (!msg.empty()) {
            BWARN(23, msg);
            return 3;
        }
        p.userCode = uc;
        return 0;
    });
    add([&] { return textField(3, R(2, "Prefix"), p.prefix, 5, kRight); });
    add([&] {
        std::string name = p.name;
        const int r = textField(4, L(3, "Name"), name, 40);
        if (r != 0) return r;
        if (name.empty()) {
            BWARN(23, "Invalid name");
            return 3;
        }
        if (name != oldName) {
            // The duplicate search uses index order 2 of the selected table with the name padded
            // to 40, then returns to order 1. A hit on the party itself is not a duplicate, and
            // any other hit can be accepted with Y.
            xb::dbSetOrder(2);
            const bool dup = xb::dbSeek(Value::str(xb::padr(name, 40)), 0) && ftextRtrim("MCE") != p.code;
            xb::dbSetOrder(1);
            if (dup && xb::upper(BWARN(23, "Duplicate account name:Press <Y> to accept any-way")) != "Y") return 3;
        }
        p.name = name;
        return 0;
    });
    add([&] {
        // The class is picked in two steps: dealer type, then location. Esc on the type picker
        // returns 1, and Esc on the location picker returns 3.
        const std::string caption = L(4, "Dealer type");
        xb::dispOutAt(5, kLeft, caption);
        SpcCall t;
        for (const char* o : kTypes) t.options.push_back(o);
        t.count = 6;
        t.row = 5;
        t.col = kLeft + int(caption.size()) + 1;
        t.choice = std::to_string(type);
        t.help = "Pickup type of dealer,To select= " + expandMacros("&e");
        SPC(t);
        if (t.esc) return 1;
        // The choice is a single digit, since the type picker has six options, and so is the
        // location choice below.
        const int nt = t.choice[0] - '0';
        SpcCall l;
        if (nt == 5)
            l.options = {"ISD-HomeSt", "ISD-OutSt", "UID-HomeSt", "UID-OutSt", "Overseas"};
        else
            l.options = {"HomeState", "OutState"};
        l.count = int(l.options.size());
        l.row = 5;
        l.col = 37;
        // The earlier location is proposed only when the type is unchanged and the location exists
        // in the new list. Example: type 0, location 1 changed to type 5 proposes 0, which gives
        // class "8".
        l.choice = std::to_string(nt == type && loc < l.count ? loc : 0);
        SPC(l);
        if (l.esc) return 3;
        type = nt;
        loc = l.choice[0] - '0';
        p.pvat = dealerClass(type, loc);
        return 0;
    });
    add([&] { return textField(6, L(5, "Address"), p.addr1, 35); });
    add([&] { return textField(7, L(6, ""), p.addr2, 35); });
    add([&] { return textField(8, L(7, ""), p.addr3, 35); });
    add([&] { return dateField(10, kLeft, L(8, "Creation date"), p.created); });
    add([&] { return textField(9, L(9, "Address 4"), p.addr4, 35); });
    add([&] {
        WARN(23, "Enter Rate Conversion factor from master rate list");
        double f = p.rateFactor;
        const int r = numberField(11, kLeft, L(10, "Rate conv.factor"), f, 8, 4);
        if (r != 0) return r;
        // A negative rate factor is refused; zero is accepted.
        if (f < 0) {
            BWARN(23, "Invalid rate");
            return 3;
        }
        p.rateFactor = f;
        return 0;
    });
    add(
        [&] {
            // Asked only for a new party. The letter must not be a restricted group, must have a
            // "g" row in SYSFIRM, and, when M_BS is not blank, must be one of its letters.
            // Example: M_BS "ABC" refuses "D".
            std::string g = p.group;
            const int r = textField(10, R(11, "Group"), g, 1, kRight);
            if (r != 0) return r;
            const std::string bs = xb::alltrim(rs::M_BS.text());
            if (restrictedGroup(g)) {
                BWARN(23, "Restricted group:Select Accounts mgmt.");
                return 3;
            }
            if (g.empty() || !groupDefined(g) || (!bs.empty() && bs.find(g) == std::string::npos)) {
                BWARN(23, "Invalid Group name");
                return 3;
            }
            p.group = g;
            return 0;
        },
        [&] { return isNew; });
    add([&] { return choiceField(11, kRight, R(12, "Price list"), kPriceLists, p.priceList); }, [&] { return edA; });
    add([&] {
        WARN(23, "Enter Area code or search letters");
        std::string a = p.area;
        // When the area typed differs from both the area on entry and the area before this
        // question, the route serial and the brief address are proposed and shown. Typing the
        // stored area again keeps the stored values.
        const int r = codeField(12, kLeft, L(13, "Area"), "AREA", "e", "0", a);
        if (r != 0) return r;
        // A changed area proposes the next route serial of the area and its name as brief address.
        if (!a.empty() && a != p.area && a != oldArea) {
            p.route = nextRouteSerial(a, p.code);
            p.brief = listName("AREA", a);
            xb::dispOutAt(13, kLeft + kLeftWidth + 2, xb::padr(p.brief, 35));
            xb::dispOutAt(14, kLeft + kLeftWidth + 2, xb::padr(std::to_string(p.route), 5));
        }
        p.area = a;
        return 0;
    });
    add([&] {
        const std::string caption = R(14, "State");
        xb::dispOutAt(12, kRight, caption);
        GetsField f;
        f.row = 12;
        f.col = kRight + int(caption.size()) + 1;
        std::string s = p.state;
        const BookRead got = bookLetter(f, "x", "<Select State>", s);
        // The outcome of the state book is mapped onto the question codes: Again stays (3), Left
        // gives 2, Back gives 1.
        if (got == BookRead::Again) return 3;
        if (got == BookRead::Left) return 2;
        if (got == BookRead::Back) return 1;
        p.state = s;
        return 0;
    });
    add(
        [&] {
            std::string c = p.itemDiscount ? "1" : "0";
            const int r = choiceField(14, kRight, R(15, "Item discount"), {"No ", "Yes"}, c);
            if (r == 0) p.itemDiscount = c == "1";
            return r;
        },
        [&] { return edA; });
    add([&] {
        // When setting digit 5 is on for field 16, a blank brief address is refused.
        const int r = textField(13, L(16, "Brief address"), p.brief, 35);
        // A firm that shows the brief address in its look-up lists (setting digit 5) has one for
        // every party.
        if (r == 0 && p.brief.empty() && fields.digit(16) == 5) {
            BWARN(23, "Empty breif name");
            return 3;
        }
        return r;
    });
    add([&] {
        double r0 = p.route;
        const int r = numberField(14, kLeft, L(17, "Route serial"), r0, 5, 0);
        if (r == 0) p.route = int(r0);
        return r;
    });
    add([&] { return textField(15, L(18, "Phone"), p.phone, 30); });
    add([&] {
        std::vector<std::string> terms = {"Credit ", "Cash   "};
        // "Pending" is offered as a third billing term only in edition A.
        if (edA) terms.push_back("Pending");
        return choiceField(15, kRight, R(19, "Billing term"), terms, p.term);
    });
    add([&] {
        std::string pan = p.pan;
        const int r = textField(16, L(20, "PAN"), pan, 20);
        if (r != 0) return r;
        // The PAN is upper-cased before the check, and it is stored upper-case.
        pan = xb::upper(pan);
        const std::string msg = panRefusal(pan);
        if (!msg.empty()) {
            BWARN(23, msg);
            return 3;
        }
        p.pan = pan;
        return 0;
    });
    add([&] {
        std::string e = p.email;
        const int r = textField(17, L(21, "E-mail/Fax"), e, 25);
        if (r != 0) return r;
        const std::string msg = emailRefusal(e);
        if (!msg.empty()) {
            BWARN(23, msg);
            return 3;
        }
        p.email = e;
        return 0;
    });
    add([&] { return textField(18, L(22, "Contact person"), p.contact, 30); });
    add([&] { return codeField(16, kRight, R(23, "Bank"), "AREA1", "f", "O", p.bank); });
    add([&] {
        WARN(23, "Enter Party's GSTIN No.upto 15 letters or <.> to bypass");
        std::string g = p.gstin;
        const int r = textField(19, L(24, "GSTIN"), g, 15);
        if (r != 0) return r;
        // The GSTIN is upper-cased before the checks and stored that way.
        g = xb::upper(g);
        // Every type but unregistered needs a GSTIN, or "." to give it later.
        if (type != 1) {
            std::string gst, why;
            // When the state has no code book row, gst stays empty and VALIDGST gets an empty
            // state code.
            stateCode(p.state, gst);
            if (!partyGstinOk(g, gst, &why)) {
                BWARN(23, why);
                return 3;
            }
        }
        // The PAN agreement is checked for every dealer type, unregistered included.
        const std::string msg = panGstinRefusal(p.pan, g);
        if (!msg.empty()) {
            BWARN(23, msg);
            return 3;
        }
        p.gstin = g;
        if (g.empty() || g == ".") p.gstinDate.clear();  // no GSTIN, no date it takes effect from
        return 0;
    });
    // The "GSTIN from" date is asked only when a real GSTIN is entered, not blank or ".".
    add([&] { return dateField(19, kRight, R(25, "GSTIN from"), p.gstinDate); },
        [&] { return !p.gstin.empty() && p.gstin != "."; });
    add([&] {
        double v = p.creditLimit;
        const int r = numberField(17, kRight, R(26, "Credit limit"), v, 8, 0);
        // Negative entries are taken as their size: -5000 becomes a limit of 5000. The overdue
        // days below are treated the same way.
        if (r == 0) p.creditLimit = std::fabs(v);
        return r;
    });
    add([&] { return textField(20, L(27, "TIN"), p.tin, 25); });
    add([&] {
        double v = p.overdueDays;
        const int r = numberField(18, kRight, R(28, "Over-due days"), v, 4, 0);
        if (r == 0) p.overdueDays = std::fabs(v);
        return r;
    });
    // The position of the opening-balance question. Resuming at openingAt + 1 returns to the side
    // picker just after it, past the amount.
    const size_t openingAt = qs.size();
    // The entries as the screen showed them: Esc throws typed entries away only when told to.
    const PartyEntry shownFirst = p;
    const double amountFirst = amount;
    const std::string sideFirst = side;
    // True when any value the save would write, or the amount or side, differs from the state at
    // the start of the questions. Only then does leaving ask leaveUnsaved.
    const auto typedOver = [&] {
        const auto same = [](const FieldValues& a, const FieldValues& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
                return x.first == y.first && sameValue(x.second, y.second);
            });
        };
        return !same(partyValues(p), partyValues(shownFirst)) || !same(detailValues(p), detailValues(shownFirst)) ||
               amount != amountFirst || side != sideFirst;
    };
    add([&] {
        double v = amount;
        const int r = numberField(21, kLeft, L(29, "Opening balance"), v, 13, 2);
        if (r != 0) return r;
        // The amount is never negative; the side carries the sign.
        if (v < 0) {
            BWARN(23, "Opening balance can't be negative");
            return 3;
        }
        amount = v;
        return 0;
    });
    add([&] {
        SpcCall c;
        c.options = {"Credit", "Debit ", "Others    "};
        c.count = 3;
        c.row = 21;
        c.col = 37;
        c.choice = side;
        SPC(c);
        if (c.esc) return 1;
        side = c.choice;
        // The opening balance of a party may be spread over its opening bills (a new party has no
        // code to hold them before it is saved).
        if (!isNew && amount >= 0.005 && !restrictedGroup(p.code) && xb::alltrim(rs::I_VREF.text()) != "1" &&
            xb::upper(BWARN(23, "Press any key to define pending invoice nos. against opening bals,<Y>=To ignore")) !=
                "Y")
            openingBillsDialog(p.code, side == "1", amount, "N");
        return 0;
    });
    add(
        [&] {
            // Asked only when MVL0 is not "A". The agent is upper-cased before any check.
            std::string a = p.agent;
            const std::string caption = R(30, "Agent");
            const int r = textField(20, caption, a, 10, kRight);
            if (r != 0) return r;
            a = xb::upper(a);
            // A code of an agent, or of an account on file, is checked as it stands; other letters
            // (a user code, a name) are looked up in the list of accounts.
            const auto onFile = [](const std::string& c) {
                areas::Keep keep;
                return keep.select("MASTER") && seekCode(c) && !xb::deleted();
            };
            // Text is taken as a typed code only when it looks like one and either starts with "H"
            // or is an undeleted MASTER row. Other text goes to lookUpIn, and leaving that list
            // stays on the question.
            const bool typedCode = looksLikeCode(a) && (a[0] == 'H' || onFile(a));
            if (!a.empty() && !typedCode && lookUpIn("MASTER", "1", a, 10) == LookUp::Left) return 3;
            if (const std::string why = agentRefusal(a); !why.empty()) {
                BWARN(23, why);
                return 3;
            }
            p.agent = a;
            // The agent is shown again after its caption, padded to 10, since a look-up may have
            // replaced the text typed.
            xb::dispOutAt(20, kRight + int(caption.size()) + 1, xb::padr(a, 10));
            return 0;
        },
        [] { return xb::upper(xb::alltrim(rs::MVL0.text())) != "A"; });
    add([&] { return codeField(21, kRight, R(31, "Transport"), "AREA1", "f", "B", p.transport); });
    // The second screen is the last question; leaving it returns 1.
    add([&] { return MCPRG1A(p) ? 0 : 1; });

    size_t at = 0;
    for (;;) {
        // Leaving the questions ends the screen when nothing was typed over, or when the user
        // agrees to lose the entries. Otherwise the loop goes on from the question at which it was
        // left.
        if (!runQuestions(qs, at)) {
            if (!typedOver() || leaveUnsaved()) return PartyOutcome::Left;
            continue;  // the entries stay, on the question left
        }
        // The signed opening is set before the confirmation, so a save and typedOver both see it.
        p.opening = side == "1" ? -amount : amount;
        std::string q = "Confirm Informations<Y>  <H>=to exclude for billing";
        if (menu) q += "  <U>=Prev.A/c  <D>=Next A/c";
        const std::string ans = xb::upper(BWARN(23, q));
        // Esc at the confirmation returns to the side picker unless the screen is left.
        if (ans == "\x1B") {
            if (!typedOver() || leaveUnsaved()) return PartyOutcome::Left;
            at = openingAt + 1;
            continue;
        }
        // Prev and Next are offered only from the menu and only for a party on file.
        if (menu && !isNew && ans == "U") return PartyOutcome::Prev;
        if (menu && !isNew && ans == "D") return PartyOutcome::Next;
        // H saves the party with hold set; any answer other than Y and H returns to the side
        // picker.
        if (ans == "H")
            p.hold = true;
        else if (ans != "Y") {
            at = openingAt + 1;
            continue;
        }
        std::string why;
        const SaveResult saved = saveParty(p, &why);
        // A conflict ends this screen with Reload, so the caller shows the stored rows. A refusal
        // keeps the entries and returns to the side picker.
        if (saved == SaveResult::Changed) {
            BWARN(23, why);
            return PartyOutcome::Reload;
        }
        if (saved == SaveResult::Refused) {
            BWARN(23, why);
            at = openingAt + 1;
            continue;
        }
        // The subjects of a new party can be kept once it has its code.
        if (isNew && xb::upper(xb::alltrim(rs::X_CL.text())) == "L") OTHR3(p.code);
        return PartyOutcome::Saved;
    }
}

// The entry screen over p, shown again from the stored rows each time another node changed them
// meanwhile. A party on file is held for this copy while it is open; one another copy holds is
// refused.
PartyOutcome editStoredPartyScreen(PartyEntry p, bool menu) {
    // A party on file is claimed before its screen opens. A claim held by another node is refused,
    // and the function returns before the release below is set up.
    if (!p.code.empty()) {
        if (const std::string holder = claimParty(p.code); !holder.empty()) {
            refuseClaimedParty(p.code, holder);
            return PartyOutcome::Left;
        }
    }
    // Its destructor lets go of this copy's party claims on every return of the loop below.
    struct Release {
        ~Release() { releasePartyClaims(); }
    } release;
    for (;;) {
        const PartyOutcome o = editParty(p, menu);
        if (o != PartyOutcome::Reload) return o;
        xb::dbSelectArea("MASTER");
        // Before each reload the party is sought again; a party that has gone or was deleted ends
        // the screen with a warning.
        if (!seekCode(p.code) || xb::deleted()) {
            BWARN(23, "Such head does not exist");
            return PartyOutcome::Left;
        }
        p = partyFromRecord();
    }
}

// The search field: true with a party to edit (blank code for a new one).
bool searchParty(PartyEntry& p, bool& leave) {
    // The last row inside the menu's frame; when the search comes back over the entry box, the
    // row (the GSTIN's) is cleared to the box's border.
    constexpr int kRow = 19;
    // The caption is padded to 75 columns so the row is cleared as far as the box's border.
    xb::dispOutAt(kRow, 3, xb::padr("Search            :", 75));
    GetsField f;
    f.row = kRow;
    f.col = 24;
    WARN(23, "Search alphabets for new/modify dealers");
    Value v = Value::str(std::string(10, ' '));
    GETS(v, f);
    if (f.esc || f.back) {
        leave = true;
        return false;
    }
    const std::string s = xb::alltrim(v.s());
    // p is reset, so a blank search or a new code starts from the defaults of PartyEntry.
    p = PartyEntry{};
    if (s.empty()) return true;
    bool hit = seekCode(s);
    // An unknown five-character text holding a digit is taken as a new code. Only its first letter
    // is kept, as the group; the code itself is taken at the save.
    if (!hit && s.size() == 5 && s.find_first_of("0123456789") != std::string::npos) {
        if (xb::upper(BWARN(23, "code " + s + " does not exist,press  <Y> to creat new")) != "Y") return false;
        p.group = s.substr(0, 1);
        return true;
    }
    if (!hit) {
        // A user code names its party; other letters open the list of parties at them.
        std::string code = s;
        const LookUp found = LOOKUP(code, "B", "", 10);
        if (found == LookUp::Left) return false;
        // A party is found only when the look-up returns Taken and its code is then found in order
        // 1.
        hit = found == LookUp::Taken && seekCode(code);
    }
    if (!hit) {
        BWARN(23, "Such cusomer/vendor/distributor does not exist");
        return false;
    }
    // Accounts of restricted groups are refused here, like the accounts the look-up list returns.
    if (restrictedGroup(ftextRtrim("MCE"))) {
        BWARN(23, "Restricted group accounts:To modify select Accounts mgmt.");
        return false;
    }
    p = partyFromRecord();
    return true;
}

}  // namespace

// CHKOPEN is asked to take the claim for this code. An empty holder, or one equal to this copy's
// folder ydi in any case, means this copy holds it. Otherwise the holder is reported as its
// NUMRIGHT number when that is not zero, and as it stands when it is.
std::string claimParty(std::string_view code) {
    const std::string holder = CHKOPEN(kPartyClaim, code, true);
    // A copy sees its own claim (a party it left without letting go): it is still this copy's.
    if (holder.empty() || xb::upper(holder) == xb::upper(folders::ydi())) return {};
    const long n = NUMRIGHT(holder);
    return n != 0 ? std::to_string(n) : holder;
}

// CHKOPEN with an empty code and false drops every claim of kind "M" this copy holds.
void releasePartyClaims() { CHKOPEN(kPartyClaim, "", false); }

void refuseClaimedParty(std::string_view code, std::string_view holder) {
    // Only user "0" is offered the removal, and only the answer X calls removeStoppedClaim. A
    // non-empty result is the node still holding the party, and it is reported.
    const bool admin = xb::alltrim(rs::MUCODE.text()) == "0";
    std::string text = "Party is being modified at another node no. : " + std::string(holder);
    if (admin) text += rs::V_1.text() + "X=To remove";
    const std::string answer = xb::upper(BWARN(23, text));
    if (admin && answer == "X")
        if (const std::string still = removeStoppedClaim(kPartyClaim, code); !still.empty())
            BWARN(23, "Node " + std::to_string(NUMRIGHT(still)) + " is still working on this party" + rs::GM.text());
}

// Edits a copy q; p is replaced only when every question is completed. The screen is saved first
// and restored whichever way it ends. The subjects question writes to AREA at once, so its changes
// stay even when the screen is left.
bool MCPRG1A(PartyEntry& p) {
    const std::string saved = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    PartyEntry q = p;  // taken over only when the screen is completed
    const bool edA = editionAPartyScreen(), edK = editionK();
    bool stock = p.stockByCustomer;
    const ScreenFields fields(kPartyScreen);
    const auto L = [&fields](int nr, const char* caption) {
        fields.arm(nr);
        return fields.label(nr, caption, 18);
    };
    const auto R = [&fields](int nr, const char* caption) {
        fields.arm(nr);
        return fields.label(nr, caption, 17);
    };
    constexpr int kCol2 = 42;
    BOX(2, 1, 22, 78, "R");
    xb::dispOutAt(3, 3, (q.code.empty() ? std::string("(new)") : q.code) + "  " + xb::upper(q.name));
    std::vector<Question> qs;
    auto add = [&qs](std::function<int()> run, std::function<bool()> shown = {}) {
        qs.push_back({std::move(shown), std::move(run)});
    };
    add([&] {
        // The TCS head is checked as if no TDS head were set. The rule that only one may be set is
        // enforced when the TDS head is taken.
        const int r = textField(5, L(32, "TCS head"), q.tcs, 5);
        if (r != 0) return r;
        q.tcs = noneHead(q.tcs);
        const std::string msg = tcsTdsRefusal(q.tcs, "TZ001");
        if (!msg.empty()) {
            BWARN(23, msg);
            return 3;
        }
        return 0;
    });
    add([&] {
        const int r = textField(5, R(33, "TDS head"), q.tds, 5, kCol2);
        if (r != 0) return r;
        q.tds = noneHead(q.tds);
        const std::string msg = tcsTdsRefusal(q.tcs, q.tds);
        if (!msg.empty()) {
            BWARN(23, msg);
            return 3;
        }
        return 0;
    });
    add([&] { return codeField(6, 3, L(34, "City"), "AREA1", "f", "A", q.city); });
    add([&] { return textField(6, R(35, "PIN"), q.pin, 6, kCol2); });
    add([&] { return codeField(7, 3, L(36, "Additional group"), "AREA", "e", "Y", q.adlg); });
    add([&] { return codeField(7, kCol2, R(37, "Special group"), "AREA", "e", "P", q.sch1); });
    add([&] {
        bool esc = false, back = false;
        // A blank dealer type is offered as one blank to F10 and stored trimmed. Esc returns 2,
        // and going back returns 1.
        std::string dt = q.dealerType.empty() ? std::string(" ") : q.dealerType;
        const std::string caption = L(38, "Dealer type");
        xb::dispOutAt(8, 3, caption);
        F10(8, 3 + int(caption.size()) + 1, caption, "<Select dealer type>", "f", dt, esc, back);
        if (esc) return 2;
        if (back) return 1;
        q.dealerType = xb::alltrim(dt);
        return 0;
    });
    add([&] { return codeField(8, kCol2, R(39, "District"), "AREA1", "f", "V", q.district); });
    add([&] { return textField(9, L(40, "ECC"), q.ecc, 15); }, [&] { return edA; });
    add([&] { return codeField(9, kCol2, R(41, "Excise range"), "AREA", "e", "8", q.range); }, [&] { return edA; });
    add([&] { return codeField(10, 3, L(42, "Division"), "AREA", "e", "8", q.division); }, [&] { return edA; });
    add([&] { return codeField(10, kCol2, R(43, "Collectorate"), "AREA", "e", "8", q.collectorate); },
        [&] { return edA; });
    add([&] { return codeField(11, 3, L(44, "Regular item grp"), "AREA1", "f", "W", q.itemGroup); },
        [&] { return edA; });
    add(
        [&] {
            double v = q.discount;
            const int r = numberField(11, kCol2, R(45, "General disc.%"), v, 6, 2);
            if (r == 0) q.discount = std::fabs(v);
            return r;
        },
        [&] { return edA; });
    add(
        [&] {
            double v = q.cashDiscount;
            const int r = numberField(12, 3, L(46, "Cash discount %"), v, 6, 2);
            if (r == 0) q.cashDiscount = std::fabs(v);
            return r;
        },
        [&] { return edA; });
    // Edition K: the party's stock may be kept in a godown of its own.
    add(
        [&] {
            std::string c = stock ? "1" : "0";
            const int r = choiceField(12, kCol2, R(47, "Stock By Customer"), {"No.", "Yes"}, c);
            if (r == 0) stock = c == "1";
            return r;
        },
        [&] { return edK; });
    // How the party's bills are settled in vouchers.
    add([&] {
        std::vector<std::string> modes(std::begin(kBillReferenceModes), std::end(kBillReferenceModes));
        // A blank mode is shown and kept as the default "0" (multiple ticking).
        if (q.vref.empty()) q.vref = kDefaultBillReference;
        return choiceField(13, 3, L(48, "Bill reference"), modes, q.vref);
    });
    // The subjects of a party on file (a new one has its subjects kept once saved).
    add(
        [&] {
            OTHR3(q.code);
            return 0;
        },
        [&] { return !q.code.empty() && xb::upper(xb::alltrim(rs::X_CL.text())) == "L"; });
    size_t at = 0;
    const bool done = runQuestions(qs, at);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    if (!done) return false;
    // The stock-by-customer choice is taken over only in edition K, where it was asked.
    if (edK) q.stockByCustomer = stock;
    p = q;
    return true;
}

// Lists, adds and deletes the "C" subject rows of a party in AREA, whose ACE holds the party code
// and ANE the subject. Each pass reads the rows again, so changes made by other nodes show on the
// next pass. A blank entry, Esc or going back ends the loop and restores the screen.
void OTHR3(std::string_view partyIn) {
    const std::string party = xb::upper(xb::alltrim(partyIn));
    if (party.empty()) return;
    areas::Keep keep;
    // AREA must be selectable and AREA1 open; otherwise the warning is shown and nothing is
    // changed.
    if (!keep.select("AREA") || xb::areaOf("AREA1") == 0) {
        BWARN(23, "Coded lists are not open");
        return;
    }
    const std::string saved = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    for (;;) {
        // The party's subjects, in code order.
        xb::dbSelectArea("AREA");
        xb::dbSetOrder(1);
        std::vector<std::pair<uint32_t, std::string>> listed;
        for (xb::dbSeek(Value::str(xb::padr(party, 5)), 0); !xb::eof() && ftextRtrim("ACE") == party; xb::dbSkip())
            if (!xb::deleted()) listed.emplace_back(xb::recNo(), ftextRtrim("ANE"));
        BOX(5, 20, 20, 70, "R");
        xb::dispOutAt(5, 22, " Subjects of " + party + " ");
        int row = 6;
        for (const auto& [rec, subject] : listed) {
            // Rows 6-17 show at most 12 subjects. Later ones are not shown, but they are still in
            // listed, so typing one still finds it for deletion.
            if (row > 17) break;
            xb::dispOutAt(row++, 22, xb::padr(subject, 5) + " " + xb::left(listName("AREA1", subject), 40));
        }
        xb::dispOutAt(19, 22, "Subject code:");
        GetsField f;
        f.row = 19;
        f.col = 36;
        Value v = Value::str(std::string(10, ' '));
        GETS(v, f);
        const std::string code = xb::upper(xb::alltrim(v.s()));
        if (f.esc || f.back || code.empty()) break;
        // Only codes of the "C" kind of AREA1 are taken as subjects, and the code must exist there
        // in order 1.
        if (code[0] != 'C') {
            BWARN(23, " Invalid subject group ");
            continue;
        }
        {
            areas::Keep list;
            list.select("AREA1");
            xb::dbSetOrder(1);
            if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) {
                BWARN(23, "Such stock group does not exists");
                continue;
            }
        }
        xb::dbSelectArea("AREA");
        uint32_t at = 0;
        // A subject already listed is offered for deletion instead of being added again.
        for (const auto& [rec, subject] : listed)
            if (subject == code) at = rec;
        if (at) {
            if (xb::upper(BWARN(23, "Press <D> to delete the subject")) != "D") continue;
            xb::dbGoTo(at);
            RECLOCK();
            // The row is checked again after the lock. It is deleted only when it still belongs to
            // this party and subject and has not been deleted meanwhile.
            if (!xb::deleted() && ftextRtrim("ACE") == party && ftextRtrim("ANE") == code) xb::dbDelete();
            xb::dbCommit();
            UN_LOCK();
            continue;
        }
        // Added under the table lock, once: another node may have added it meanwhile.
        FILELOCK();
        bool there = false;
        for (xb::dbSeek(Value::str(xb::padr(party, 5)), 0); !there && !xb::eof() && ftextRtrim("ACE") == party;
             xb::dbSkip())
            there = !xb::deleted() && ftextRtrim("ANE") == code;
        if (!there) {
            ADDREC();
            xb::fieldPut("ACE", Value::str(party));
            xb::fieldPut("ANE", Value::str(code));
            xb::dbCommit();
        }
        UN_LOCK();
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

void MCPRG1(std::string_view mode, std::string_view action) {
    // Only mode "Y" (any case) counts as the menu; every other mode, "N" included, runs as from a
    // look-up.
    const bool menu = xb::upper(mode) == "Y";
    const std::string act = xb::upper(action);
    // Tables opened for the menu run are closed again when own is destroyed at return.
    OwnTables own;
    if (menu) openAccountTables(own);
    areas::Keep keep;
    // MASTER must be selectable and CUSTOMER open, whether the tables were opened here or by the
    // caller.
    if (!keep.select("MASTER") || xb::areaOf("CUSTOMER") == 0) {
        BWARN(23, "Party tables are not open");
        return;
    }
    // From a bill screen the dealers right and the user's dates come first.
    if (!menu && !entryAccessAllowed(rs::Z_DLR, false)) {
        BWARN(23, kUnauthorised);
        return;
    }
    // From a look-up list: adding needs the add right, changing the change right.
    if (!menu && act != "D" && !hasRight(act == "2" || act == "E" ? rs::Z_CHG : rs::Z_ADD)) {
        BWARN(23, kUnauthorised);
        return;
    }
    const std::string saved = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    // Actions "2", "E" and "D" work on MASTER's current record. At end of file or on a deleted
    // record nothing happens, without a message.
    if (!menu && (act == "2" || act == "D" || act == "E")) {
        if (!xb::eof() && !xb::deleted()) {
            if (restrictedGroup(ftextRtrim("MCE"))) {
                BWARN(23, "Restricted group accounts:To modify select Accounts mgmt.");
            } else if (act == "D") {
                // Deletion and editing are done in code order 1, which seekCode and the save
                // expect.
                xb::dbSetOrder(1);
                deleteCurrentAccount();
            } else {
                xb::dbSetOrder(1);
                editStoredPartyScreen(partyFromRecord(), false);
            }
        }
    } else {
        // From the menu the search repeats until it is left; from a look-up one search and edit
        // are made.
        for (;;) {
            PartyEntry p;
            bool leave = false;
            xb::dbSelectArea("MASTER");
            xb::dbSetOrder(1);
            if (!searchParty(p, leave)) {
                if (leave) break;
                continue;
            }
            PartyOutcome o = editStoredPartyScreen(p, menu);
            // <U>/<D>: the neighbouring party in name order (accounts of restricted groups passed
            // over), until one is saved or left.
            while (o == PartyOutcome::Prev || o == PartyOutcome::Next) {
                // The current party is sought again, then MASTER is stepped in name order (order
                // 2), passing over restricted accounts. At either end of the file p stays the same
                // party, and its screen opens again.
                seekCode(p.code);
                xb::dbSetOrder(2);
                do xb::dbSkip(o == PartyOutcome::Prev ? -1 : 1);
                while (!xb::bof() && !xb::eof() && restrictedGroup(ftextRtrim("MCE")));
                if (!xb::bof() && !xb::eof()) p = partyFromRecord();
                // Back in code order with the record on the party whose screen opens next.
                xb::dbSetOrder(1);
                seekCode(p.code);
                o = editStoredPartyScreen(p, menu);
            }
            if (!menu) break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {
Value pMCPRG1(xb::Args& a) {
    // Without a first argument the menu mode "Y" is used; a missing second argument gives no
    // action.
    MCPRG1(a.has(0) ? a.text(0) : "Y", a.text(1));
    return Value();
}

// MCPRG1A by name (party code, @completed): the second screen of a party on file, saved as the
// party entry saves it, completed set when it was taken and saved. Without a party on file (the
// mode word the look-up's Ins passes) a new party is entered, the second screen being its last
// part.
Value pMCPRG1A(xb::Args& a) {
    bool done = false;
    const std::string code = xb::upper(xb::alltrim(a.text(0)));
    areas::Keep keep;
    keep.keep(xb::currentArea());
    // Only a five-character code of an undeleted party outside the restricted groups gets the
    // second screen alone; any other text enters a new party through MCPRG1 in mode "N".
    if (code.size() == 5 && keep.select("MASTER") && seekCode(code) && !xb::deleted() && !restrictedGroup(code)) {
        PartyEntry p = partyFromRecord();
        if (MCPRG1A(p)) {
            std::string why;
            // The second screen's entries are saved at once. A refusal or conflict is shown, and
            // completed stays false.
            done = saveParty(p, &why) == SaveResult::Saved;
            if (!done) BWARN(23, why);
        }
    } else {
        MCPRG1("N");
    }
    // The outcome is written to the second argument and also returned.
    a[1] = Value::logic(done);
    return Value::logic(done);
}

Value pOTHR3(xb::Args& a) {
    OTHR3(a.text(0));
    return Value();
}

// The procedures this file makes callable by name, each with the handler that unpacks its
// arguments.
const xb::ProcDef kPartyProcDefs[] = {
    {"MCPRG1", pMCPRG1, xb::PROC_NOT_FROM_TEXT},
    {"MCPRG1A", pMCPRG1A, xb::PROC_NOT_FROM_TEXT},
    {"OTHR3", pOTHR3, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPartyProcs = kPartyProcDefs;

}  // namespace kx
