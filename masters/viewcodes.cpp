// The browser's view codes of the masters: accounts, items, parties, areas and the code book,
// with their line layouts, the keys that act on their records and the procedures those keys call.
#include <algorithm>
#include <string>
#include <vector>

#include "core/conv.h"
#include "core/dates_text.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/taxheads.h"
#include "masters/procs.h"
#include "masters/walkin.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/ui_runstate.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The party's row of the customer table when that table is open; the caller's area is kept.
struct PartyRow {
    // Each field stays empty when the customer table is not open or the code is not found there,
    // so a line built from it shows blanks rather than failing.
    std::string phone, gstin, kind, agent;
};
// Seeks the code in the customer table's current order and copies its phone, GST number, kind and
// agent. Both the caller's selected area and the customer table's record position are restored, so
// a browse moving over another table is not disturbed.
PartyRow partyRow(const std::string& code) {
    PartyRow p;
    // An area number of 0 means the customer table is not open; it is not opened here, and the
    // blank row is returned.
    if (xb::areaOf("customer") == 0) return p;
    const int caller = xb::currentArea();
    xb::dbSelectArea(std::string_view("customer"));
    // The record number is kept before the seek because a seek moves the pointer whether or not it
    // finds the code; dbGoTo puts it back.
    const uint32_t rec = xb::recNo();
    if (xb::dbSeek(Value::str(code), 0)) {
        p.phone = viewFieldTrim("CPE");
        p.gstin = viewFieldTrim("CDL");
        p.kind = viewFieldTrim("PVAT");
        p.agent = viewFieldTrim("MCE");
    }
    xb::dbGoTo(rec);
    xb::dbSelectArea(caller);
    return p;
}

// Builds a line of the accounts browse from the current master record. MCE serves both as the
// customer-table key and, by its first character, as the group column. The status message gathers
// discount, GST number, phone, area, state, type and agent after the listed fields.
ViewLine accountLine() {
    ViewLine l;
    const std::string mce = viewField("MCE");
    const PartyRow p = partyRow(mce);
    std::string mobile;
    std::string phone = p.phone;
    // A phone field holding two numbers is split at the first comma or slash, with the rest going
    // to the mobile column. For example, "2345678, 9876543210" gives phone "2345678" and mobile
    // "9876543210", while "a/b/c" gives mobile "b/c".
    if (size_t cut = phone.find_first_of(",/"); cut != std::string::npos) {
        mobile = xb::alltrim(phone.substr(cut + 1));
        phone = xb::alltrim(phone.substr(0, cut));
    }
    l.text = DVIEW2({{0, viewFieldTrim("MNE")},
                     {36, xb::left(mce, 1)},
                     {40, viewFieldTrim("CUCODE")},
                     {51, phone},
                     {63, mobile},
                     {73, mce}},
                    &l.seps);
    // The discount and the GST number are shown only when present; the other parts always appear,
    // even with a blank value (such as "Ph:" alone).
    std::vector<std::string> parts;
    const double disc = viewFieldNum("WDISC");
    if (disc != 0) parts.push_back("P.Disc:" + xb::alltrim(MAKESTR(disc, 6, 2)));
    if (!p.gstin.empty()) parts.push_back("GST:" + p.gstin);
    parts.push_back("Ph:" + p.phone);
    parts.push_back("Ar:" + viewFieldTrim("CA3"));
    // The state is taken as the first two characters of the GST number, so a party without one
    // shows "St:".
    parts.push_back("St:" + xb::left(p.gstin, 2));
    // An empty kind is passed to dealerKind as a space.
    parts.push_back("Ty:" + dealerKind(p.kind.empty() ? ' ' : p.kind[0]));
    parts.push_back("Ag:" + p.agent);
    l.msg = listedFields();
    // The first part follows the listed fields directly; each later part is preceded by
    // messageSeparator().
    for (size_t i = 0; i < parts.size(); ++i) l.msg += (i == 0 ? "" : messageSeparator()) + parts[i];
    return l;
}

// The day an item's stock is shown on: today within the firm's year, else the year's last day.
std::string stockDay() {
    // Dates are compared as "yyyymmdd" text, which orders the same way as the dates. For example,
    // with a year of 20240401 to 20250331, a today of 20250510 gives 20250331. When DATE1 or DATE2
    // does not hold a date, today is used as it stands.
    const std::string today = xb::dateToDtos(xb::today());
    const Value first = rs::DATE1.value(), last = rs::DATE2.value();
    if (!first.isDate() || !last.isDate()) return today;
    const std::string from = xb::dateToDtos(first.j()), to = xb::dateToDtos(last.j());
    return today < from || today > to ? to : today;
}

// Builds an item line: name, code, sale price, and the stock of the item code on stockDay(). The
// stock is shown with the item's own number of decimals.
ViewLine itemLine() {
    ViewLine l;
    // NODC is held to 0..3, so 5 shows three decimals and a negative value shows none.
    const int decimals = std::clamp(int(viewFieldNum("NODC")), 0, 3);
    l.text = DVIEW2({{0, viewFieldTrim("IIN")},
                     {44, viewFieldTrim("IIC")},
                     {51, MAKESTR(viewFieldNum("IPE1"), 12, 2)},
                     {64, MAKESTR(itemStock(viewField("IIC"), stockDay()), 13, decimals)}},
                    &l.seps);
    l.msg = listedFields();
    return l;
}

// Gives the label of a series row. Kind '8' is the sales side, and every other kind uses the
// purchase wording. An empty or blank doctype counts as '0'. For example, kind 'j' with doctype
// "2" gives "Advance". Any doctype character other than blank or 0 to 3 gives "DbNote" for sales
// and "TDS/TCS" otherwise.
std::string seriesType(char kind, const std::string& doctype) {
    const bool sales = kind == '8';
    const char d = doctype.empty() ? ' ' : doctype[0];
    switch (d) {
    case '0':
    case ' ':
        return sales ? "Sales" : "Purch";
    case '1':
        return sales ? "CrNote" : "DbNote";
    case '2':
        return sales ? "Refund" : "Advance";
    case '3':
        return "Amend";
    default:
        return sales ? "DbNote" : "TDS/TCS";
    }
}

// Code "3": code-book rows of sysfirm/sysmain and the user list of sysmain.
ViewLine codeBookLine() {
    // VN holds the kind in its first character and the code in its second. A VN shorter than two
    // characters shows the code as a space.
    ViewLine l;
    const std::string vn = viewField("VN");
    const char kind = vn.empty() ? ' ' : vn[0];
    const std::string code = vn.size() > 1 ? vn.substr(1, 1) : std::string(" ");
    // User rows show only the code and the first 10 characters of VV passed through unscramble
    // with kConvKeyName; no other columns are laid out.
    if (kind == 'u') {
        l.text = code + ":" + xb::rtrim(unscramble(xb::left(viewField("VV"), 10), kConvKeyName));
        return l;
    }
    std::string text = code + ":" + viewFieldTrim("VV");
    // Rows of kinds 2, 3 and w are marked Valid when the customer table holds the four-character
    // prefix followed by the code. The customer record and the caller's area are restored
    // afterwards. When the customer table is not open, the row shows "Undef".
    if (kind == '2' || kind == '3' || kind == 'w') {
        const std::string prefix = kind == '2' ? "bbbb" : kind == '3' ? "aaaa" : "cccc";
        bool valid = false;
        if (xb::areaOf("customer") > 0) {
            const int caller = xb::currentArea();
            xb::dbSelectArea(std::string_view("customer"));
            const uint32_t rec = xb::recNo();
            valid = xb::dbSeek(Value::str(prefix + code), 0);
            xb::dbGoTo(rec);
            xb::dbSelectArea(caller);
        }
        l.text = DVIEW2({{0, text},
                         {44, valid ? "Valid" : "Undef"},
                         {51, viewFieldTrim("CH1")},
                         {56, viewFieldTrim("CH2")},
                         {61, xb::alltrim(viewField("SEQ"))}},
                        &l.seps);
    } else if (kind == 'g') {
        // A CH1 of '0' to '3' indexes the four schedule names; any other character, including a
        // blank, shows "Fixed Assets".
        static const char* kSch[] = {"Trading Sch.", "P. & L. Sch.", "B.Sheet Sch.", "Debtors/Creditors"};
        const std::string ch1 = viewField("CH1");
        const char c = ch1.empty() ? ' ' : ch1[0];
        l.text = DVIEW2({{0, text}, {44, c >= '0' && c <= '3' ? kSch[c - '0'] : "Fixed Assets"}}, &l.seps);
    } else if (kind == '8' || kind == 'j' || kind == 'k') {
        // A blank CH1 shows as "0" after the series type, for example "Sales-0".
        std::string variant = viewFieldTrim("CH1");
        l.text =
            DVIEW2({{0, text}, {44, seriesType(kind, viewField("DOCTYPE")) + "-" + (variant.empty() ? "0" : variant)}},
                   &l.seps);
    } else {
        // Every other kind shows only code:value without columns.
        l.text = text;
    }
    return l;
}

// Codes "e" and "f": area and other code lists.
ViewLine areaLine() {
    ViewLine l;
    // A blank UNDER shows as "Self".
    const std::string under = viewFieldTrim("UNDER");
    l.text =
        DVIEW2({{0, viewFieldTrim("ANE")}, {44, viewFieldTrim("ACE")}, {51, under.empty() ? "Self" : under}}, &l.seps);
    return l;
}

// The product's details after the first-line text of a batch pick or a challan receipt.
std::string productTail(std::string_view code) {
    // Reads the product table's current record as it stands, without seeking, and restores only
    // the caller's area. The separator is V_'s text, or a fixed character when that text is blank.
    // Only a code equal to the charge rows' view code gets the challan-receipt suffix; every other
    // code, such as "i", gets the batch suffix.
    if (xb::areaOf("product") == 0) return {};
    const int caller = xb::currentArea();
    xb::dbSelectArea(std::string_view("product"));
    const std::string sep = rs::V_.text();
    std::string add = sep.empty() ? std::string("\xBA") : sep;
    if (!viewFieldTrim("PDCODE").empty()) add += viewFieldTrim("PDCODE") + ":";
    if (!viewFieldTrim("SKU").empty()) add += viewFieldTrim("SKU") + ":";
    add += viewFieldTrim("IIN") + "-" + viewFieldTrim("IPG") + (code == "\x9D" ? " (Chln. Recpt)" : " (Batch/Lot)");
    xb::dbSelectArea(caller);
    return add;
}

// The key is ignored: each of these views always edits one fixed table.
std::string accountTable(const std::string&) { return "master"; }
std::string itemTable(const std::string&) { return "product"; }
std::string areaTable(const std::string&) { return "area"; }
std::string otherAreaTable(const std::string&) { return "area1"; }
std::string walkInTable(const std::string&) { return "jobcust"; }
// The user list and a few kinds live in sysmain, the other kinds in sysfirm.
std::string codeBookTable(const std::string& key) {
    // Keys starting with c, x or q go to sysmain; any other key, including an empty one, goes to
    // sysfirm.
    const char c = key.empty() ? ' ' : key[0];
    return c == 'c' || c == 'x' || c == 'q' ? "sysmain" : "sysfirm";
}

std::vector<std::string> codeBookKeys() {
    // The key legends shown under the code book; the series and group views below use their own
    // sets.
    return {"<F2>=Edit", "<Dels>=To cancel", "ESC=Exit", "PGUP=Pre. page", "PGDN=Next Pg"};
}
std::vector<std::string> seriesItemKeys() {
    return {"[<Dels>=To cancel", "  ESC=Exit", "  PGUP=Pre. page", "  PGDN=Next Pg"};
}
std::vector<std::string> groupItemKeys() {
    return {"<F3>=To print group items", "<Dels>=To cancel", "  ESC=Exit", "  PGUP=Pre. page"};
}

// The code book adds a row of the listed kind; without a key prefix there is no kind to add to
// (the user list).
void codeBookAdd(const std::string&, const ViewCall& c) {
    // The add runs only when mes2 is not "E", O_PRG is not "9" and the view has a prefix. It calls
    // GRO with the prefix's first character as the kind, a blank code and mode "N".
    if (c.mes2 != "E" && rs::O_PRG.text() != "9" && !c.v2.empty())
        xb::callProc("GRO", {Value::str(xb::left(c.v2, 1)), Value::str(""), Value::str("N")});
}
void codeBookEdit(const std::string&, const Value& key, const std::string& act) {
    // A key that is not a string is treated as an empty VN, so GRO then gets blank kind and code.
    const std::string vn = key.isStr() ? key.s() : std::string();
    xb::callProc("GRO", {Value::str(xb::left(vn, 1)), Value::str(xb::substr(vn, 2, 1, true)), Value::str(act)});
}
// The walk-in customers' look-up adds and edits through the customer screen; the code it leaves
// goes into MVAR.
void walkInAdd(const std::string&, const ViewCall&) {
    // The customer screen is opened in mode "N". MVAR is set only when a code comes back, so an
    // abandoned add leaves MVAR as it was.
    std::string code;
    CUSTOMER(code, "N");
    if (!code.empty()) rs::MVAR.set(Value::str(code));
}
void walkInEdit(const std::string&, const Value& key, const std::string& act) {
    // Unlike the add, MVAR is always set here, padded to five characters, which is five spaces
    // when the screen leaves no code.
    std::string code = key.isStr() ? xb::alltrim(key.s()) : std::string();
    CUSTOMER(code, act);
    rs::MVAR.set(Value::str(xb::padr(code, 5)));
}

using S = ViewShow;
// A charge row of a bill or a charge head: the head, its rate text, unit, status and net amount.
constexpr std::array<ViewHead, 8> kChargeHeads = {
    {{0, "Charge head"}, {30, "Amt/Rate"}, {43, "Unit"}, {48, "Status"}, {55, "Net Amt"}}};
// Each column sits at the position of its matching entry in kChargeHeads. The arrays hold 8 slots,
// so the slots not listed are value-initialised.
constexpr std::array<ViewColumn, 8> kChargeColumns = {
    {{0, "BGC", S::Account}, {30, "BOA"}, {43, "BVL"}, {48, "SUBT"}, {55, "BNET", S::Amount, 13, 2}}};

// The flag sets shared by views over records and views over codes; the code views are also always
// editable.
constexpr unsigned kRecords = kViewRecordKeys | kViewClearsPrompts | kViewCallerAdd;
constexpr unsigned kCodesViewcodes = kViewCodeKeys | kViewClearsPrompts | kViewCallerAdd | kViewEditable;
constexpr std::array<ViewHead, 8> kAccountHeads = {
    {{36, "Grp"}, {40, "PCode"}, {51, "Phone"}, {63, "Mobile"}, {73, "Code"}}};
constexpr std::array<ViewHead, 8> kItemHeads = {
    {{0, "Particulars"}, {44, "Item Code"}, {51, "S.Price"}, {64, "Stock"}}};
constexpr std::array<ViewHead, 8> kAreaHeads = {{{44, "Code"}, {51, "Owner"}}};
// The selective names used by the account views and the item views.
constexpr std::array<const char*, 2> kAccountSelective = {"MRP5C", "MRP5D"}, kItemSelective = {"MRP5E", "MRP5F"};

// Ties each string of view codes to its layout. Entries with a line function build their own text,
// and the others print columns under their heads. Among the item entries, "8" adds its own key
// legends, "^" also drops kViewFirstData, and "sK" is neither editable nor given a table. Only "f"
// also has kViewFirstDataAlways.
const ViewCode kCodes_[] = {
    {.codes = "1BE",
     .line = accountLine,
     .heads = kAccountHeads,
     .source = "master",
     .flags = kRecords | kViewEditable | kViewFirstData,
     .table = accountTable,
     .keyField = "MCE",
     .selective = kAccountSelective},
    {.codes = "24I",
     .line = itemLine,
     .heads = kItemHeads,
     .source = "product",
     .flags = kRecords | kViewEditable | kViewFirstData,
     .table = itemTable,
     .keyField = "IIC",
     .selective = kItemSelective},
    {.codes = "8",
     .line = itemLine,
     .heads = kItemHeads,
     .source = "product",
     .keys = seriesItemKeys,
     .flags = kRecords | kViewEditable | kViewFirstData,
     .table = itemTable,
     .keyField = "IIC",
     .selective = kItemSelective},
    {.codes = "i",
     .line = itemLine,
     .heads = kItemHeads,
     .source = "product",
     .flags = kRecords | kViewEditable | kViewFirstData,
     .table = itemTable,
     .keyField = "IIC",
     .selective = kItemSelective,
     .lineOneTail = productTail,
     .leftEdge = batchPickWide},
    {.codes = "^",
     .line = itemLine,
     .heads = kItemHeads,
     .source = "product",
     .keys = groupItemKeys,
     .flags = kRecords | kViewEditable,
     .table = itemTable,
     .keyField = "IIC",
     .selective = kItemSelective},
    {.codes = "sK",
     .line = itemLine,
     .heads = kItemHeads,
     .source = "product",
     .flags = kRecords,
     .keyField = "IIC",
     .selective = kItemSelective},
    {.codes = "\x9D", .heads = kChargeHeads, .source = "nara1", .columns = kChargeColumns, .lineOneTail = productTail},
    {.codes = "e",
     .line = areaLine,
     .heads = kAreaHeads,
     .source = "area",
     .flags = kCodesViewcodes | kViewFirstData,
     .table = areaTable},
    {.codes = "f",
     .line = areaLine,
     .heads = kAreaHeads,
     .source = "area1",
     .flags = kCodesViewcodes | kViewFirstData | kViewFirstDataAlways,
     .table = otherAreaTable},
    {.codes = "3",
     .line = codeBookLine,
     .source = "sysfirm",
     .keys = codeBookKeys,
     .flags = kViewCodeKeys | kViewEditable | kViewFirstData | kViewLetterJump,
     .table = codeBookTable,
     .keyField = "VN",
     .clearedKey = " ",
     .add = codeBookAdd,
     .edit = codeBookEdit},
    {.codes = "\xD2",
     .heads = {{{0, "Customer name"}, {36, "Brief Address"}}},
     .source = "jobcust",
     .columns = {{{0, "MNE"}, {36, "ADD1"}}},
     .flags = kViewCodeKeys | kViewEditable | kViewFirstData,
     .table = walkInTable,
     .keyField = "MCE",
     .add = walkInAdd,
     .edit = walkInEdit},
    // Price tables, schemes and fixed charges.
    {.codes = "M",
     .heads = {{{0, "Godown name"}, {36, "Product"}}},
     .source = "drate",
     .columns = {{{0, "BSC", S::Account}, {36, "BIC", S::Item}}}},
    {.codes = "c",
     .heads = {{{0, "Product name"}, {36, "Rate"}, {47, "Date"}, {58, "Day"}}},
     .source = "drate",
     .columns = {{{0, "BIC", S::Item}, {36, "BPE", S::Amount, 9, 2}, {47, "BDE", S::Date}, {58, "DDY"}}}},
    {.codes = "\x9C",
     .heads = {{{0, "Sch/Disc head"}, {20, "MMV"}, {28, "S.Date"}, {39, "E.Date"}}},
     .source = "temp",
     .columns = {{{0, "SCN"}, {20, "SMV", S::Amount, 6, 0}, {28, "PER1", S::Date}, {39, "PER2", S::Date}}}},
    {.codes = "\x9B",
     .heads = {{{0, "Customer name/AreaName"}, {36, "Scheme/Disc Name"}, {48, "Rate"}, {59, "Mmv"}}},
     .source = "scheme",
     .columns = {{{0, "SCC", S::Account}, {36, "SCN"}, {48, "SRE", S::Amount, 9, 4}, {59, "SMV", S::Amount, 6, 0}}}},
    {.codes = "\xD4",
     .heads = {{{0, "Srs"}, {4, "DlrGrp"}, {15, "ItmGrp"}, {26, "GdsGrp"}, {37, "ChrgCodes"}}},
     .source = "fixchrg",
     .columns = {{{0, "SRSCODE"}, {4, "PTYCODE"}, {15, "ITMCODE"}, {26, "GDSCODE"}, {37, "CHRGCODE"}}}},
    {.codes = "\xD5",
     .heads = {{{0, "Item"}, {12, "Sales man"}, {24, "Rate"}, {34, "Method"}}},
     .source = "fixcomm",
     .columns = {{{0, "ITMCODE"}, {12, "WTRCODE"}, {24, "RATE", S::Amount, 8, 3}, {34, "METHOD"}}}},
    {.codes = "\xC1",
     .heads = {{{0, "IRate"}, {8, "Start Dt"}, {19, "Min.Amount"}, {31, "YrD"}}},
     .source = "irate",
     .columns = {{{0, "NRE", S::Amount, 6, 2},
                  {8, "NDATE", S::Date},
                  {19, "NRE1", S::Amount, 10, 2},
                  {31, "NRE2", S::Amount, 3, 0}}}},
    // Charge heads and form types of the code book of charges.
    {.codes = "H", .heads = kChargeHeads, .source = "nara1", .columns = kChargeColumns},
    {.codes = "R", .heads = kChargeHeads, .source = "nara3", .columns = kChargeColumns},
    {.codes = "g",
     .heads = {{{0, "Form"}, {4, "Description"}, {36, "Type"}}},
     .source = "nara3",
     .columns = {{{0, "BDC"}, {4, "DESC"}, {36, "AFORM"}}}},
    // Production heads, raw material rates, lots and packing.
    {.codes = "\x98\xB4\xB5\x9E\xB3",
     .heads = {{{0, "Item"}, {40, "Quantity"}, {53, "Head"}}},
     .source = "bprod",
     .columns = {{{0, "IIC1", S::Item}, {40, "QTY", S::Amount, 12, 3}, {53, "GCC", S::Account}}}},
    {.codes = "\xA8",
     .heads = {{{0, "Raw material"}, {36, "Compo.%"}, {44, "Ord.Rate"}, {57, "Cur.Rate"}, {70, "Var.Rate"}}},
     .source = "trawfile",
     .columns = {{{0, "IIN"},
                  {36, "RAWC", S::Amount, 6, 2},
                  {44, "PPR", S::Amount, 12, 4},
                  {57, "CPR", S::Amount, 12, 4},
                  {70, "NVAR", S::Amount, 8, 2}}}},
    {.codes = "\xA9",
     .heads = {{{0, "Lot No."}, {10, "Gross wt"}, {22, "Tare wt"}, {34, "Net Qty"}}},
     .source = "packing",
     .columns = {{{0, "LOTNO"},
                  {10, "RDG1", S::Amount, 10, 3},
                  {22, "RDG2", S::Amount, 10, 3},
                  {34, "IQY", S::Amount, 12, 3}}}},
    {.codes = "\xD3",
     .heads = {{{0, "Lot No."}, {10, "Product"}, {45, "Balance"}}},
     .source = "packing",
     .columns = {{{0, "LOTNO"}, {10, "IIC", S::Item}, {45, "IBAL", S::Amount, 12, 3}}}},
    {.codes = "u", .heads = {{{0, "Subject"}, {44, "Code"}}}, .source = "area", .columns = {{{0, "ANE"}, {44, "ACE"}}}},
    // The machine log, machines and their activities, targets and maintenance dates.
    {.codes = "S",
     .heads = {{{0, "Date"}, {11, "M.No."}, {17, "Product"}, {23, "Operator"}}},
     .source = "machine",
     .columns = {{{0, "BDE", S::Date}, {11, "BSC0"}, {17, "BSC"}, {23, "BSM", S::Account}}}},
    {.codes = "p\xCC\xCD",
     .heads = {{{0, "Entry N"}, {4, "Machine Name"}, {25, "Under"}, {27, "Value"}}},
     .source = "tactvty",
     .columns = {{{0, "ENT"}, {4, "BBH"}, {25, "ETYPE"}, {27, "ESIZE", S::Amount, 2, 0}}}},
    {.codes = "o",
     .heads = {{{0, "Particulars"}, {50, "Target"}}},
     .source = "tcash1",
     .columns = {{{0, "TEXT"}, {50, "AMT", S::Amount, 13, 2}}}},
    {.codes = "\xC3",
     .heads = {{{0, "Maintenance activity"}, {31, "Old Date"}, {42, "Readings"}, {53, "Days"}}},
     .source = "impdays",
     .columns = {{{0, "DNC"}, {31, "OLDEXECDT", S::Date}, {42, "DTW_NM"}, {53, "NEXTDUE", S::Amount, 4, 0}}}},
    // Employees and the kinds of leave.
    {.codes = "\xCA",
     .heads = {{{0, "Employee name"}, {28, "Fathers name"}, {56, "Designtn."}, {68, "Deptt."}}},
     .source = "empmast",
     .columns = {{{0, "ENAME"}, {28, "FNE"}, {56, "DESIGN"}, {68, "DEPTT"}}}},
    {.codes = "\xCB",
     .heads = {{{0, "Leave"}, {26, "Method to allow"}, {47, "Day/Days"}}},
     .source = "tleave",
     .columns = {{{0, "LNAME"}, {26, "METHOD"}, {47, "DAYS", S::Amount, 8, 1}}}},
    // The files of a folder offered for a pick ("Pickup file to select"): the work table tx.
    {.codes = "\xBA", .heads = {{{0, "File"}}}, .source = "tx", .columns = {{{0, "LL"}}}},
};

}  // namespace

// The only name outside the anonymous namespace, and so the way other files reach these entries.
const ViewCodeTable kMastersViewCodes = kCodes_;

}  // namespace kx
