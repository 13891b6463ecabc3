// Walk-in customers: the entry screen CUSTOMER, the saving of a jobcust row and the ledger account
// kept in step with it.
#include "masters/walkin.h"

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/accounts.h"
#include "masters/areas_kit.h"
#include "masters/items_utils.h"
#include "masters/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {

using kit::Step;
using xb::Value;

// One-character prefix of every walk-in code; newWalkInCode and saveWalkIn hand it to LASTCODE,
// and newWalkInCode returns it + "0001" when jobcust cannot be selected.
const std::string kWalkInLetter(1, char(211));

// An empty code gives an empty name without touching area; otherwise the code is padded to the
// 5-character key and the row's ANE is returned.
std::string areaName(const std::string& code) {
    return code.empty() ? std::string() : seekText("area", xb::padr(code, 5), "ANE");
}
// The code's first character must equal kind, so one area table can hold towns ('A'), areas ('0')
// and regions ('D'). For example, "A12" of kind 'A' is looked up as "A12  "; an empty ACE from the
// seek means no such row.
bool areaExists(const std::string& code, char kind) {
    return !code.empty() && code[0] == kind && !seekText("area", xb::padr(code, 5), "ACE").empty();
}

// Writes into whichever area is selected, so callers select the table and lock the row first.
void put(const char* field, const std::string& v) { xb::fieldPut(field, Value::str(v)); }

void putCustomer(const WalkInCustomer& c) {
    put("MNE", c.name);
    put("FNE", c.father);
    put("ADD1", c.add1);
    put("ADD2", c.add2);
    put("ADD3", c.add3);
    put("CITY", c.city);
    put("CA3", c.area);
    put("REGION", c.region);
    put("DTCREATE", c.created);
    put("PHONE", c.phone);
    put("MOBILE", c.mobile);
    put("BIRTHDT", c.birth);
    put("MARIGDT", c.marriage);
    // PVAT is stored inverted ("0" registered, "1" not), and an unregistered customer's TIN is
    // blanked so an earlier number does not stay on the row.
    put("PVAT", c.registered ? "0" : "1");
    put("TIN", c.registered ? c.tin : std::string());
}

// The account and party row of the customer's code (master and customer selected in turn).
void keepLedger(const WalkInCustomer& c) {
    // master and customer are keyed by the same 5-character padded code as jobcust.
    const std::string code = xb::padr(c.code, 5);
    const std::string town = xb::alltrim(areaName(c.city));
    const std::string tin = c.registered ? c.tin : std::string();
    areas::Keep keep;
    if (!keep.select("master")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    const bool has = xb::dbSeek(Value::str(code), 0);
    // With no account and no registration nothing is written, neither the account nor the party
    // row.
    if (!has && !c.registered) return;
    if (has) {
        RECLOCK();
    } else {
        // A new account is appended under the file lock and its key set before the other fields.
        FILELOCK();
        ADDREC();
        put("MCE", code);
    }
    put("MNE", xb::upper(c.name));
    put("LEDT", c.created);
    put("CA2", town);
    put("CDL1", tin);
    // The firm's own GSTIN (CN3) decides whether a registered customer is in-state ("0") or not
    // ("1").
    put("PVAT", walkInDealerClass(c.registered, c.tin, xb::alltrim(rs::CN3.text())));
    put("CA3", c.area);
    xb::dbCommit();
    // The master lock is released before customer is selected, so the two tables are never locked
    // together.
    UN_LOCK();
    if (!keep.select("customer")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // A party row is created even when the account already existed without one.
    if (xb::dbSeek(Value::str(code), 0)) {
        RECLOCK();
    } else {
        FILELOCK();
        ADDREC();
        put("CCC", code);
    }
    put("CDL1", tin);
    put("CA1", c.add1);
    put("CA4", c.add2);
    put("CA5", c.add3);
    // For town "PUNE" and region name "WEST" this gives "PUNE,WEST"; an empty region still leaves
    // "PUNE,".
    put("CA6", town + "," + xb::alltrim(areaName(c.region)));
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace

std::string newWalkInCode() {
    areas::Keep keep;
    if (!keep.select("jobcust")) return kWalkInLetter + "0001";
    keep.keep(xb::currentArea());
    return LASTCODE(kWalkInLetter);
}

bool readWalkIn(const std::string& code, WalkInCustomer& c) {
    areas::Keep keep;
    if (!keep.select("jobcust")) return false;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // A code not in jobcust returns false before any field of c is changed.
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) return false;
    c.code = ftextRtrim("MCE");
    c.name = ftextRtrim("MNE");
    c.father = ftextRtrim("FNE");
    c.add1 = ftextRtrim("ADD1");
    c.add2 = ftextRtrim("ADD2");
    c.add3 = ftextRtrim("ADD3");
    c.city = ftextTrim("CITY");
    c.area = ftextTrim("CA3");
    c.region = ftextTrim("REGION");
    c.created = ftextTrim("DTCREATE");
    c.phone = ftextRtrim("PHONE");
    c.mobile = ftextTrim("MOBILE");
    c.birth = ftextTrim("BIRTHDT");
    c.marriage = ftextTrim("MARIGDT");
    // Reads PVAT back with the same inversion that putCustomer writes.
    c.registered = ftext("PVAT") == "0";
    c.tin = ftextTrim("TIN");
    return true;
}

// The checks run in order (name, town, area, region) and the first failure is returned. Empty
// codes pass, because the town, area and region are optional.
std::string walkInRefusal(const WalkInCustomer& c) {
    if (xb::alltrim(c.name).empty()) return "Empty name";
    if (!c.city.empty() && !areaExists(c.city, 'A')) return " Such town/city does not exist";
    if (!c.area.empty() && !areaExists(c.area, '0')) return " Such Area does not exist";
    if (!c.region.empty() && !areaExists(c.region, 'D')) return " Such region does not exist";
    return {};
}

// If the firm's GSTIN is "27…" and the TIN is "29…", the prefixes "27" and "29" differ and the
// result is "1". A TIN starting "27" gives "0". If either side has fewer than two characters, the
// result is also "0".
std::string walkInDealerClass(bool registered, const std::string& tin, const std::string& firmGstin) {
    if (!registered) return "2";
    const std::string own = xb::left(xb::alltrim(firmGstin), 2), theirs = xb::left(xb::alltrim(tin), 2);
    return own.size() == 2 && theirs.size() == 2 && own != theirs ? "1" : "0";
}

bool saveWalkIn(WalkInCustomer& c, std::string* why) {
    const std::string refusal = walkInRefusal(c);
    if (!refusal.empty()) {
        if (why) *why = refusal;
        return false;
    }
    {
        areas::Keep keep;
        if (!keep.select("jobcust")) {
            if (why) *why = "Walk-in customers not found";
            return false;
        }
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        // A code already on file is updated in place under its record lock.
        if (!c.code.empty() && xb::dbSeek(Value::str(xb::padr(c.code, 5)), 0)) {
            RECLOCK();
        } else {
            // A new customer: the code is taken under the table lock, again when another node
            // took the one shown.
            FILELOCK();
            // Under the file lock the code is re-checked. If it is empty, or another node stored
            // it meanwhile, a fresh one is taken and written back into c.
            if (c.code.empty() || xb::dbSeek(Value::str(xb::padr(c.code, 5)), 0)) c.code = LASTCODE(kWalkInLetter);
            ADDREC();
            put("MCE", xb::padr(c.code, 5));
        }
        putCustomer(c);
        xb::dbCommit();
        UN_LOCK();
    }
    // The ledger is written after the jobcust lock is released. Its outcome does not change the
    // true result.
    keepLedger(c);
    return true;
}

// --- the screen ----------------------------------------------------------------------------------

namespace {

Step textStep(int row, const char* help, std::string& text, int width) {
    bool back = false;
    // The step goes on only when askText accepts; any other exit steps back.
    return kit::askText(row, "", help, text, width, back) ? kit::kNext : kit::kBack;
}

Step dateStep(int row, const char* help, std::string& dtos) {
    bool back = false;
    return kit::askDate(row, "", help, dtos, back) ? kit::kNext : kit::kBack;
}

// The prompt loops until the code is accepted. kAgain re-asks; any other non-next step passes
// through. An accepted code is empty or of the right kind, and its name is shown 7 columns right
// of the field. A refused entry is re-asked from the last accepted code.
Step areaStep(int row, const char* help, const char* refusal, char kind, std::string& code) {
    for (;;) {
        std::string c = code;
        const Step s = kit::askCode(row, "", help, "area", "e", c, 5, "X", true, std::string(1, kind));
        if (s == kit::kAgain) continue;
        if (s != kit::kNext) return s;
        if (c.empty() || areaExists(c, kind)) {
            code = c;
            xb::dispOutAt(row, kit::kField + 7, xb::padr(areaName(c), 30));
            return kit::kNext;
        }
        kit::refuse(refusal);
    }
}

}  // namespace

void CUSTOMER(std::string& code, const std::string& mode) {
    WholeTable jobcust("jobcust", {"cust1", "cust2", "vehno"});
    WholeTable master("master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"});
    WholeTable customer("customer", {"ccc"});
    WholeTable area("area", {"ace", "ane", "ane1a", "under"});
    WalkInCustomer c;
    // Modes "2" and "D" edit; any other mode starts a new customer.
    const bool edit = mode == "2" || mode == "D";
    // An edit whose code is not found falls back to a new customer with a fresh code and today's
    // date.
    if (!(edit && readWalkIn(xb::alltrim(code), c))) {
        c = WalkInCustomer{};
        c.code = newWalkInCode();
        c.created = xb::dateToDtos(xb::today());
    }
    // The saved screen is restored on every exit from the chain.
    const std::string saved = xb::saveScreen();
    xb::clearArea(3, 0, 22, 79);
    BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
    const char* const labels[] = {
        "Customer's name", "Father's name :", "Address-1     :", "Address-2     :", "Address-3     :",
        "Town/Vilage   :", "Area          :", "Region        :", "DateOfCreation:", "Phones        :",
        "MobileNo      :", "DateOfBirth   :", "MarriageDate  :", "VATParty      :", "Confirm       :"};
    const int top = kit::kTop + 1;
    for (int i = 0; i < 15; ++i) xb::dispOutAt(top + i, kit::kLabel, labels[i]);
    xb::dispOutAt(kit::kTop, kit::kLeft + 2, "Code: " + xb::padr(c.code, 5));
    // The option text mirrors PVAT ("0" Yes, "1" No). Confirm defaults to "Y".
    std::string registered = c.registered ? "0" : "1", answer = "Y";
    bool back = false;
    const Step s = kit::runChain({
        [&] {
            for (;;) {
                const Step r = textStep(top, "Enter name of customer", c.name, 35);
                // Backing out of the name leaves the whole chain, so nothing is saved. An empty
                // name is refused and asked again.
                if (r != kit::kNext || !xb::alltrim(c.name).empty()) return r == kit::kBack ? kit::kLeave : r;
                kit::refuse("Empty name");
            }
        },
        [&] { return textStep(top + 1, "Enter Father's name of customer", c.father, 35); },
        [&] { return textStep(top + 2, "Enter Address1 ", c.add1, 35); },
        [&] { return textStep(top + 3, "Enter Address2 ", c.add2, 35); },
        [&] { return textStep(top + 4, "Enter Address3 ", c.add3, 35); },
        [&] {
            return areaStep(top + 5, "Enter Town/Village code or search letters", " Such town/city does not exist", 'A',
                            c.city);
        },
        [&] {
            return areaStep(top + 6, "Enter Area code or search letters", " Such Area does not exist", '0', c.area);
        },
        [&] {
            return areaStep(top + 7, "Enter Region code or search letters", " Such region does not exist", 'D',
                            c.region);
        },
        [&] { return dateStep(top + 8, "Enter date of customer creation", c.created); },
        [&] { return textStep(top + 9, "Enter phone nos.", c.phone, 35); },
        [&] { return textStep(top + 10, "Enter registering mobile no for SMS.", c.mobile, 10); },
        [&] { return dateStep(top + 11, "Enter date of Birth of customer", c.birth); },
        [&] { return dateStep(top + 12, "Enter date of marriage anniversary", c.marriage); },
        [&] {
            if (!kit::askOption(top + 13, "VATParty      :", "Pickup option ,To select= " + rs::E.text() + " ",
                                {"Yes", "No "}, registered, back))
                return kit::kBack;
            // Only "0" (Yes) asks for a TIN. Backing out of the TIN returns kAgain, which repeats
            // this step.
            if (registered != "0") return kit::kNext;
            return textStep(top + 13, "Enter TIN ", c.tin, 15) == kit::kNext ? kit::kNext : kit::kAgain;
        },
        [&] { return textStep(top + 14, "Confirm information ?", answer, 1); },
    });
    // Saving needs the whole chain completed and a confirm of "Y" or "y".
    if (s == kit::kNext && xb::upper(answer) == "Y") {
        // The option is copied into c only here, so an abandoned screen changes nothing.
        c.registered = registered == "0";
        std::string why;
        // The caller's code is updated only on a successful save; otherwise the refusal is shown.
        if (saveWalkIn(c, &why))
            code = c.code;
        else
            kit::refuse(why);
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

Value customerProc(xb::Args& a) {
    // Argument 0 is the code and argument 1 the mode, both trimmed; missing arguments become
    // empty.
    std::string code = a.count() > 0 ? xb::alltrim(a.text(0)) : std::string();
    CUSTOMER(code, a.count() > 1 ? xb::alltrim(a.text(1)) : std::string());
    // The code is passed back through the first argument only when one was given.
    if (a.count() > 0) a[0] = Value::str(code);
    return Value();
}

const xb::ProcDef kWalkInProcDefs[] = {
    {"CUSTOMER", customerProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kWalkInProcs = kWalkInProcDefs;

}  // namespace kx
