// The party master: the entry screens MCPRG1 and MCPRG1A and the saving of a party's account
// row and details row.
#include <cmath>

#include "core/formulas_areas.h"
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

std::string noneHead(std::string_view h) {
    std::string s = xb::alltrim(h);
    if (s.empty() || s == "TZ006") return "TZ001";
    return s;
}

// GSTHEAD of a tax account ("" when not a tax account on file).
std::string gstGroupOf(std::string_view code) {
    areas::Keep keep;
    if (!keep.select("MASTER")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0) || xb::left(code, 1) != "T") return {};
    return ftextRtrim("GSTHEAD");
}

bool seekCode(std::string_view code) {
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
}

bool customerRow(std::string_view code) {
    xb::dbSelectArea("CUSTOMER");
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
}

}  // namespace

bool restrictedGroup(std::string_view letter) {
    const std::string l = xb::upper(xb::left(letter, 1));
    return l == "0" || l == "1" || l == "2" || l == "G" || l == "T" || l == "E";
}

std::string tcsTdsRefusal(std::string_view tcsIn, std::string_view tdsIn) {
    const std::string tcs = noneHead(tcsIn), tds = noneHead(tdsIn);
    if (tcs != "TZ001" && gstGroupOf(tcs) != "A") return "Select tax heads of  TCS group only";
    if (tds != "TZ001" && gstGroupOf(tds) != "B") return "Select tax heads of  TDS group only";
    if (tcs != "TZ001" && tds != "TZ001") return "Either TDS or  TCS should be applicable";
    return {};
}

namespace {

const std::vector<std::string>& partyFields() {
    static const std::vector<std::string> f = {"MNE",  "BSC",     "CUCODE",   "MOB",  "DIST",  "PVAT",
                                               "HOLD", "TCSHEAD", "TDSHEAD",  "BANK", "TRANS", "TCE",
                                               "CITY", "PIN",     "DISTRICT", "CA7",  "GOD",   "VREF"};
    return f;
}
const std::vector<std::string>& detailFields() {
    static const std::vector<std::string> f = {"CA1", "CA4", "CA5", "CPE", "CDL", "MCE", "CA7", "PIN"};
    return f;
}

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
    const int accn = digits && n4 > 1000 ? n4 : digits ? n4 % 1000 : 0;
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
            {"SCHN", Value::num(p.code.empty() ? 0 : double(static_cast<unsigned char>(p.code[0])) - 47)},
            {"ACCN", Value::num(accn)}};
}

FieldValues detailValues(const PartyEntry& p) {
    return {{"CA1", Value::str(p.addr1)},      {"CA4", Value::str(p.addr2)}, {"CA5", Value::str(p.addr3)},
            {"CPE", Value::str(p.phone)},      {"CDL", Value::str(p.gstin)}, {"MCE", Value::str(p.agent)},
            {"CA7", Value::str(p.dealerType)}, {"PIN", Value::str(p.pin)}};
}

// The godown of a party whose stock is kept by customer: the area1 "D" row named as the party, or
// a new one made under the table lock ("D" + the next number); "" when area1 is not open.
std::string partyGodown(const std::string& name) {
    areas::Keep keep;
    if (!keep.select("AREA1")) return {};
    xb::dbSetOrder(1);
    const std::string want = xb::upper(xb::alltrim(name));
    for (xb::dbSeek(Value::str("D"), 1); !xb::eof() && ftext("ACE")[0] == 'D'; xb::dbSkip())
        if (xb::upper(xb::alltrim(ftext("ANE"))) == want) return ftextRtrim("ACE");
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
    int area = xb::currentArea();
    ~BackToArea() { xb::dbSelectArea(area); }
};

}  // namespace

SaveResult saveParty(PartyEntry& p, std::string* why) {
    BackToArea back;
    // Every value of both rows is checked before either row is written.
    {
        PartyEntry probe = p;
        if (probe.code.empty()) probe.code = probe.group + "0001";
        FieldValues mv = partyValues(probe);
        mv.emplace_back("MCB", Value::numw(p.opening, 13, 2));
        xb::dbSelectArea("MASTER");
        std::string msg = fitRefusal(mv);
        xb::dbSelectArea("CUSTOMER");
        if (msg.empty()) msg = fitRefusal(detailValues(p));
        if (msg.empty()) msg = dealerClassRefusal(p.pvat);
        if (msg.empty()) msg = tcsTdsRefusal(p.tcs, p.tds);
        if (!msg.empty()) return saveEnds(why, msg, SaveResult::Refused);
    }
    if (p.stockByCustomer && p.godown.empty()) p.godown = partyGodown(p.name);
    if (!p.stockByCustomer) p.godown.clear();
    xb::dbSelectArea("MASTER");
    if (p.code.empty()) {
        FILELOCK();
        const std::string code = newAccountCode(p.group);
        ADDREC();
        p.code = code;
        putFields({{"MCE", Value::str(code)},
                   {"GP", Value::str("A")},
                   {"GP1", Value::str("B")},
                   {"LEDT", Value::str(xb::dateToDtos(xb::today()))},
                   {"MCB", Value::numw(p.opening, 13, 2)}});
        putFields(partyValues(p));
        xb::dbCommit();
        UN_LOCK();
    } else {
        if (!seekCode(p.code)) return saveEnds(why, kChangedElsewhere, SaveResult::Changed);
        RECLOCK();  // reads the record again as it now stands
        const bool hasDetails = customerRow(p.code);
        if (hasDetails) RECLOCK();
        bool changed = !p.seenDetails.empty() && (!hasDetails || changedSince(p.seenDetails));
        changed = changed || (p.seenDetails.empty() && hasDetails && !p.seen.empty());
        xb::dbSelectArea("MASTER");
        changed = changed || (!p.seen.empty() && changedSince(p.seen));
        // The running balance as it now stands moves by the change of the opening balance.
        FieldValues mv = partyValues(p);
        mv.emplace_back("MCB", Value::numw(xb::fieldGet("MCB").n() + (p.opening - xb::fieldGet("MOB").n()), 13, 2));
        const std::string msg = changed ? std::string() : fitRefusal(mv);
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
    if (!customerRow(p.code)) {
        ADDREC();
        xb::fieldPut("CCC", Value::str(p.code));
    } else {
        RECLOCK();
    }
    putFields(detailValues(p));
    xb::dbCommit();
    UN_LOCK();
    p.seenDetails = readFields(detailFields());
    if (!p.godown.empty()) markPartyGodown(p.godown, p.code);
    xb::dbSelectArea("MASTER");
    seekCode(p.code);
    p.seen = readFields(partyFields());
    return SaveResult::Saved;
}

// --- the screens --------------------------------------------------------------------------------

namespace {

const char* const kTypes[] = {"Registered", "Un-Registered", "Composition", "E-Commerce", "SEZ-Dealer", "Others"};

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
    const uint32_t rec = xb::recNo();
    {
        areas::Keep keep;
        if (keep.select("CUSTOMER") && customerRow(p.code)) {
            p.addr1 = ftextRtrim("CA1");
            p.addr2 = ftextRtrim("CA4");
            p.addr3 = ftextRtrim("CA5");
            p.phone = ftextRtrim("CPE");
            p.gstin = ftextRtrim("CDL");
            p.seenDetails = readFields(detailFields());
        }
    }
    xb::dbGoTo(rec);
    p.seen = readFields(partyFields());
    return p;
}

}  // namespace

bool stateCode(std::string_view state, std::string& gst) {
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("x" + std::string(state)), 0)) return false;
    gst = xb::left(ftextRtrim("CHB"), 2);
    return true;
}

namespace {

bool groupDefined(std::string_view letter) {
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str("g" + std::string(letter)), 0);
}

// A text field with its caption at row, col and the entry just after it (at column 24 for a caption
// of the left column); 0 taken, 1 back, 2 Esc.
int textField(int row, const std::string& caption, std::string& text, int width, int col = 3) {
    xb::dispOutAt(row, col, caption);
    GetsField f;
    f.row = row;
    f.col = col == 3 ? 24 : col + int(caption.size()) + 1;
    Value v = Value::str(xb::padr(text, width));
    GETS(v, f);
    if (f.esc) return 2;
    if (f.back) return 1;
    text = xb::alltrim(v.s());
    return 0;
}

// An optional code of a list or of the accounts at row, col: a blank moves on, a code of the
// kind is taken, letters open the look-up list of the table under alias at them (lookKind "f"
// area1, "e" area, "1" accounts; group the kind letter or the account group). 0 taken, 1 back,
// 2 Esc.
int codeField(int row, int col, const std::string& caption, const char* alias, const char* lookKind,
              const std::string& group, std::string& code) {
    xb::dispOutAt(row, col, caption);
    areas::Keep keep;
    if (!keep.select(alias)) return 0;
    for (;;) {
        GetsField f;
        f.row = row;
        f.col = col + int(caption.size()) + 1;
        f.lookup = "Y";
        f.kind = lookKind;
        f.group = group;
        f.blankOk = true;
        Value v = Value::str(xb::padr(code, 10));
        // The look-up list that letters open is drawn over the screen: what it covered comes back
        // once it closes.
        const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
        GETS(v, f);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
        xb::dispOutAt(row, f.col, xb::padr(code, 10));
        if (f.esc) return 2;
        if (f.back) return 1;
        const std::string c = xb::alltrim(v.s());
        if (!c.empty() && c.compare(0, group.size(), group) != 0) continue;  // not of the kind: asked again
        if (!c.empty()) {
            xb::dbSetOrder(1);
            if (!xb::dbSeek(Value::str(xb::padr(c, 5)), 0)) continue;
        }
        code = c;
        xb::dispOutAt(row, f.col, xb::padr(code, 10));
        return 0;
    }
}

enum Step {
    kUser,
    kPrefix,
    kName,
    kType,
    kAddr1,
    kAddr2,
    kAddr3,
    kGroup,
    kState,
    kPhone,
    kBank,
    kGstin,
    kOpening,
    kSide,
    kAgent,
    kTransport,
    kSecond,
    kConfirm,
    kEnd
};

enum class Outcome { Left, Saved, Prev, Next, Reload };

Outcome editParty(PartyEntry p, bool menu) {
    const bool isNew = p.code.empty();
    const std::string oldName = p.name, oldUser = p.userCode;
    int type = 0, loc = 0;
    dealerClassPositions(p.pvat, type, loc);
    std::string side = p.opening < 0 ? "1" : "0";
    double amount = std::fabs(p.opening);
    // The firm's captions and key behaviour of the fields (field numbers of the party screen).
    const ScreenFields fields(kPartyScreen);
    const auto ask = [&fields](int nr, const char* caption, int width = 18) {
        fields.arm(nr);
        return fields.label(nr, caption, width);
    };
    BOX(2, 1, 21, 78, "R");
    xb::dispOutAt(3, 3, "Code              : " + (isNew ? std::string("(new)") : p.code));
    int step = kUser;
    while (step != kEnd) {
        if (step < kUser) return Outcome::Left;
        int r = 0;
        switch (step) {
        case kUser: {
            std::string uc = p.userCode;
            r = textField(4, ask(1, "User code"), uc, 10);
            if (r == 0) {
                std::string msg = userCodeRefusal(uc, p.code, oldUser);
                if (!msg.empty()) {
                    BWARN(23, msg);
                    continue;
                }
                p.userCode = uc;
            }
            break;
        }
        case kPrefix:
            r = textField(5, ask(2, "Prefix"), p.prefix, 5);
            break;
        case kName: {
            std::string name = p.name;
            r = textField(6, ask(3, "Name"), name, 40);
            if (r == 0) {
                if (name.empty()) {
                    BWARN(23, "Invalid name");
                    continue;
                }
                if (name != oldName) {
                    xb::dbSetOrder(2);
                    bool dup = xb::dbSeek(Value::str(xb::padr(name, 40)), 0) && ftextRtrim("MCE") != p.code;
                    xb::dbSetOrder(1);
                    if (dup && xb::upper(BWARN(23, "Duplicate account name:Press <Y> to accept any-way")) != "Y")
                        continue;
                }
                p.name = name;
            }
            break;
        }
        case kType: {
            xb::dispOutAt(7, 3, ask(4, "Dealer type"));
            SpcCall t;
            for (const char* o : kTypes) t.options.push_back(o);
            t.count = 6;
            t.row = 7;
            t.col = 24;
            t.choice = std::to_string(type);
            t.help = "Pickup type of dealer,To select= " + expandMacros("&e");
            SPC(t);
            if (t.esc) {
                r = 1;
                break;
            }
            int nt = t.choice[0] - '0';
            SpcCall l;
            if (nt == 5)
                l.options = {"ISD-HomeSt", "ISD-OutSt", "UID-HomeSt", "UID-OutSt", "Overseas"};
            else
                l.options = {"HomeState", "OutState"};
            l.count = int(l.options.size());
            l.row = 7;
            l.col = 40;
            l.choice = std::to_string(nt == type && loc < l.count ? loc : 0);
            SPC(l);
            if (l.esc) continue;
            type = nt;
            loc = l.choice[0] - '0';
            p.pvat = dealerClass(type, loc);
            break;
        }
        case kAddr1:
            r = textField(8, ask(5, "Address"), p.addr1, 35);
            break;
        case kAddr2:
            r = textField(9, ask(6, ""), p.addr2, 35);
            break;
        case kAddr3:
            r = textField(10, ask(7, ""), p.addr3, 35);
            break;
        case kGroup: {
            if (!isNew) break;
            std::string g = p.group;
            r = textField(11, ask(11, "Group"), g, 1);
            if (r == 0) {
                const std::string bs = xb::alltrim(rs::M_BS.text());
                if (restrictedGroup(g)) {
                    BWARN(23, "Restricted group:Select Accounts mgmt.");
                    continue;
                }
                if (g.empty() || !groupDefined(g) || (!bs.empty() && bs.find(g) == std::string::npos)) {
                    BWARN(23, "Invalid Group name");
                    continue;
                }
                p.group = g;
            }
            break;
        }
        case kState: {
            // A state letter of the code book; other letters, or F1, open the list of the states.
            xb::dispOutAt(12, 3, ask(14, "State"));
            GetsField f;
            f.row = 12;
            f.col = 24;
            std::string s = p.state;
            const BookRead got = bookLetter(f, "x", "<Select State>", s);
            if (got == BookRead::Again) continue;
            r = got == BookRead::Left ? 2 : got == BookRead::Back ? 1 : 0;
            if (r == 0) p.state = s;
            break;
        }
        case kPhone:
            r = textField(13, ask(18, "Phone"), p.phone, 30);
            break;
        case kGstin: {
            WARN(23, "Enter Party's GSTIN No.upto 15 letters or <.> to bypass");
            std::string g = p.gstin;
            r = textField(14, ask(24, "GSTIN"), g, 15);
            if (r == 0 && type != 1 && !g.empty()) {
                std::string gst, why;
                stateCode(p.state, gst);
                if (!partyGstinOk(g, gst, &why)) {
                    BWARN(23, why);
                    continue;
                }
            }
            if (r == 0) p.gstin = xb::upper(g);  // a GSTIN is kept in capitals however it was typed
            break;
        }
        case kOpening: {
            xb::dispOutAt(15, 3, ask(29, "Opening balance"));
            GetsField f;
            f.row = 15;
            f.col = 24;
            f.mode = "'9999999999.99'";
            Value v = Value::numw(amount, 13, 2);
            GETS(v, f);
            r = f.esc ? 2 : f.back ? 1 : 0;
            if (r == 0) {
                if (v.n() < 0) {
                    BWARN(23, "Opening balance can't be negative");
                    continue;
                }
                amount = v.n();
            }
            break;
        }
        case kSide: {
            SpcCall c;
            c.options = {"Credit", "Debit ", "Others    "};
            c.count = 3;
            c.row = 15;
            c.col = 40;
            c.choice = side;
            SPC(c);
            if (c.esc) {
                r = 1;
                break;
            }
            side = c.choice;
            // The opening balance of a party may be spread over its opening bills (a new party
            // has no code to hold them before it is saved).
            if (!isNew && amount >= 0.005 && !restrictedGroup(p.code) && xb::alltrim(rs::I_VREF.text()) != "1" &&
                xb::upper(BWARN(
                    23, "Press any key to define pending invoice nos. against opening bals,<Y>=To ignore")) != "Y")
                openingBillsDialog(p.code, side == "1", amount, "N");
            break;
        }
        case kBank:
            r = codeField(13, 45, ask(23, "Bank", 10), "AREA1", "f", "O", p.bank);
            break;
        case kAgent: {
            std::string a = p.agent;
            r = codeField(16, 3, ask(30, "Agent"), "MASTER", "1", "", a);
            if (r == 0 && !a.empty() && a[0] != 'H') {
                BWARN(23, "Only AGENT codes are permissible");
                continue;
            }
            if (r == 0) p.agent = a;
            break;
        }
        case kTransport:
            r = codeField(16, 45, ask(31, "Transport", 10), "AREA1", "f", "B", p.transport);
            break;
        case kSecond:
            if (!MCPRG1A(p)) r = 1;
            break;
        case kConfirm: {
            p.opening = side == "1" ? -amount : amount;
            std::string q = "Confirm Informations<Y>  <H>=to exclude for billing";
            if (menu) q += "  <U>=Prev.A/c  <D>=Next A/c";
            std::string ans = xb::upper(BWARN(23, q));
            if (ans == "\x1B") return Outcome::Left;
            if (menu && !isNew && ans == "U") return Outcome::Prev;
            if (menu && !isNew && ans == "D") return Outcome::Next;
            if (ans == "H")
                p.hold = true;
            else if (ans != "Y") {
                step = kSide;
                continue;
            }
            std::string why;
            const SaveResult saved = saveParty(p, &why);
            if (saved == SaveResult::Changed) {
                BWARN(23, why);
                return Outcome::Reload;
            }
            if (saved == SaveResult::Refused) {
                BWARN(23, why);
                step = kSide;
                continue;
            }
            return Outcome::Saved;
        }
        default:
            break;
        }
        if (r == 2) return Outcome::Left;
        if (r == 1) {
            --step;
            if (step == kGroup && !isNew) --step;
            continue;
        }
        ++step;
    }
    return Outcome::Left;
}

// The entry screen over p, shown again from the stored rows each time another node changed them
// meanwhile.
Outcome editStored(PartyEntry p, bool menu) {
    for (;;) {
        const Outcome o = editParty(p, menu);
        if (o != Outcome::Reload) return o;
        xb::dbSelectArea("MASTER");
        if (!seekCode(p.code) || xb::deleted()) {
            BWARN(23, "Such head does not exist");
            return Outcome::Left;
        }
        p = partyFromRecord();
    }
}

// The search field: true with a party to edit (blank code for a new one).
bool searchParty(PartyEntry& p, bool& leave) {
    xb::dispOutAt(1, 3, "Search            :");
    GetsField f;
    f.row = 1;
    f.col = 24;
    WARN(23, "Search alphabets for new/modify dealers");
    Value v = Value::str(std::string(10, ' '));
    GETS(v, f);
    if (f.esc || f.back) {
        leave = true;
        return false;
    }
    const std::string s = xb::alltrim(v.s());
    p = PartyEntry{};
    if (s.empty()) return true;
    bool hit = seekCode(s);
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
        hit = found == LookUp::Taken && seekCode(code);
    }
    if (!hit) {
        BWARN(23, "Such cusomer/vendor/distributor does not exist");
        return false;
    }
    if (restrictedGroup(ftextRtrim("MCE"))) {
        BWARN(23, "Restricted group accounts:To modify select Accounts mgmt.");
        return false;
    }
    p = partyFromRecord();
    return true;
}

}  // namespace

bool MCPRG1A(PartyEntry& p) {
    const std::string saved = xb::saveScreen(16, 1, 20, 78);
    int step = 0;
    std::string tcs = p.tcs, tds = p.tds, city = p.city, pin = p.pin, district = p.district, dealerType = p.dealerType,
                vref = p.vref;
    const bool editionK = xb::upper(xb::alltrim(rs::MVL.text())) == "K";
    bool stock = p.stockByCustomer;
    const ScreenFields fields(kPartyScreen);
    const auto ask = [&fields](int nr, const char* caption, int width = 18) {
        fields.arm(nr);
        return fields.label(nr, caption, width);
    };
    bool done = false;
    while (step >= 0 && !done) {
        int r;
        if (step == 0) {
            r = textField(17, ask(32, "TCS head"), tcs, 5);
            if (r == 0) {
                tcs = noneHead(tcs);
                std::string msg = tcsTdsRefusal(tcs, "TZ001");
                if (!msg.empty()) {
                    BWARN(23, msg);
                    continue;
                }
            }
        } else if (step == 1) {
            r = textField(18, ask(33, "TDS head"), tds, 5);
            if (r == 0) {
                tds = noneHead(tds);
                std::string msg = tcsTdsRefusal(tcs, tds);
                if (!msg.empty()) {
                    BWARN(23, msg);
                    continue;
                }
            }
        } else if (step == 2) {
            r = codeField(19, 3, ask(34, "City"), "AREA1", "f", "A", city);
        } else if (step == 3) {
            // The PIN beside the city, in the right-hand column.
            r = textField(19, ask(35, "PIN", 11), pin, 6, 40);
        } else if (step == 4) {
            r = codeField(20, 3, ask(39, "District"), "AREA1", "f", "V", district);
        } else if (step == 5) {
            bool esc = false, back = false;
            std::string dt = dealerType.empty() ? std::string(" ") : dealerType;
            const std::string caption = ask(38, "Dealer type", 11);
            xb::dispOutAt(20, 40, caption);
            F10(20, 53, caption, "<Select dealer type>", "f", dt, esc, back);
            r = esc ? 2 : back ? 1 : 0;
            if (r == 0) {
                dealerType = xb::alltrim(dt);
                if (!editionK) ++step;  // no stock by customer: the bill reference mode next
            }
        } else if (step == 6) {
            // Edition K: the party's stock may be kept in a godown of its own.
            SpcCall c;
            c.options = {"No.", "Yes"};
            c.count = 2;
            c.row = 18;
            c.col = 60;
            c.choice = stock ? "1" : "0";
            xb::dispOutAt(18, 40, ask(47, "Stock By Customer", 17));
            SPC(c);
            r = c.esc ? 1 : 0;
            if (r == 0) stock = c.choice == "1";
        } else {
            // How the party's bills are settled in vouchers.
            SpcCall c;
            for (const char* o : kBillReferenceModes) c.options.push_back(o);
            c.count = 3;
            c.row = 17;
            c.col = 60;
            c.choice = vref.empty() ? kDefaultBillReference : vref;
            xb::dispOutAt(17, 40, ask(48, "Bill reference", 17));
            SPC(c);
            r = c.esc ? 1 : 0;
            if (r == 0) {
                vref = c.choice;
                done = true;
            }
            if (r == 1 && !editionK) --step;  // back to the dealer type
        }
        if (r == 2) break;
        step += r == 1 ? -1 : 1;
    }
    xb::restScreen(16, 1, 20, 78, saved);
    if (!done) return false;
    p.tcs = tcs;
    p.tds = tds;
    p.city = city;
    p.pin = pin;
    p.district = district;
    p.dealerType = dealerType;
    p.vref = vref;
    if (editionK) p.stockByCustomer = stock;
    return true;
}

void MCPRG1(std::string_view mode, std::string_view action) {
    const bool menu = xb::upper(mode) == "Y";
    const std::string act = xb::upper(action);
    OwnTables own;
    if (menu) openAccountTables(own);
    areas::Keep keep;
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
    if (!menu && (act == "2" || act == "D" || act == "E")) {
        if (!xb::eof() && !xb::deleted()) {
            if (restrictedGroup(ftextRtrim("MCE"))) {
                BWARN(23, "Restricted group accounts:To modify select Accounts mgmt.");
            } else if (act == "D") {
                xb::dbSetOrder(1);
                deleteCurrentAccount();
            } else {
                xb::dbSetOrder(1);
                editStored(partyFromRecord(), false);
            }
        }
    } else {
        for (;;) {
            PartyEntry p;
            bool leave = false;
            xb::dbSelectArea("MASTER");
            xb::dbSetOrder(1);
            if (!searchParty(p, leave)) {
                if (leave) break;
                continue;
            }
            Outcome o = editStored(p, menu);
            // <U>/<D>: the neighbouring party in name order (accounts of restricted groups passed
            // over), until one is saved or left.
            while (o == Outcome::Prev || o == Outcome::Next) {
                seekCode(p.code);
                xb::dbSetOrder(2);
                do xb::dbSkip(o == Outcome::Prev ? -1 : 1);
                while (!xb::bof() && !xb::eof() && restrictedGroup(ftextRtrim("MCE")));
                if (!xb::bof() && !xb::eof()) p = partyFromRecord();
                xb::dbSetOrder(1);
                seekCode(p.code);
                o = editStored(p, menu);
            }
            if (!menu) break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {
Value pMCPRG1(xb::Args& a) {
    MCPRG1(a.has(0) ? a.text(0) : "Y", a.text(1));
    return Value();
}

const xb::ProcDef kProcs[] = {
    {"MCPRG1", pMCPRG1, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPartyProcs = kProcs;

}  // namespace kx
