// EDPRG1 and NORD: the list of enquiries, quotations and orders from a date with its keys, the
// header of an entry, its item lines, and the save.
#include <algorithm>
#include <cmath>
#include <optional>

#include "backoffice/circulars.h"
#include "backoffice/designer_internal.h"
#include "backoffice/order_print.h"
#include "backoffice/orders.h"
#include "backoffice/procs.h"
#include "billing/voucher_hook.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/billutils.h"
#include "sales/lines.h"
#include "select/selection.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using designer::askField;
using designer::confirmed;
using designer::kNotAsked;
using xb::Value;

// Rows whose OEN equals kFreed are left out of the entry list, the previous-reference pick and the
// row pick, through the filters built in previousReferences, pickOrderRows and entryList.
constexpr const char* kFreed = "00000000";

// Gives a date as its 8-character DTOS text. A non-date or a zero date gives an empty string, so a
// blank date stays blank in the entry's text fields.
std::string stored(const Value& d) { return d.isDate() && d.j() ? xb::dateToDtos(d.j()) : std::string(); }
// The reverse of stored: only a text that is exactly 8 characters after trimming is parsed as a
// DTOS date; any other text is not parsed.
Value dateOf(const std::string& s) {
    return Value::date(xb::alltrim(s).size() == 8 ? xb::dateFromDtos(s) : xb::dateFromDtos(""));
}

// --- the lists ------------------------------------------------------------------------------------

ViewLine entryLineOrdersEntry() {
    // One row of the entry list, read from the order table's current record.
    ViewLine l;
    const std::string date = viewField("OOD");
    // OOD holds a DTOS text. Characters 7-8, 5-6 and 3-4 are shown as day/month/two-digit year,
    // and any other length shows blank. VNO is shown without decimals and trimmed after the entry
    // type. FLG "1" shows Pending and every other value shows Done.
    l.text = DVIEW2({{0, date.size() == 8 ? date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(2, 2) : ""},
                     {9, viewFieldTrim("VTYPE") + "-" + xb::alltrim(xb::strNum(viewFieldNum("VNO"), 6, 0))},
                     {19, accountName(viewField("OBC"))},
                     {41, itemName(viewField("OPC"))},
                     {61, MAKESTR(viewFieldNum("OQY"), 9, 2)},
                     {71, viewField("FLG") == "1" ? "Pending" : "Done"}},
                    &l.seps);
    return l;
}
// These are only the labels of the list's key row; entryList and listKeys act on the keys pressed.
std::vector<std::string> entryKeysOrdersEntry() {
    return {"<F3>=Print", "<Dels>=Delete", "<F4>=Status", "<F8>=History", "<F9>=Executed"};
}

// One row of the line list, read from trans_2. The quantity is shown to three decimals and the
// rate to two.
ViewLine workLine() {
    ViewLine l;
    l.text = DVIEW2({{0, viewField("TDE")},
                     {4, itemName(viewField("DIC"))},
                     {36, MAKESTR(viewFieldNum("DQY"), 12, 3)},
                     {49, MAKESTR(viewFieldNum("DPE"), 11, 2)},
                     {61, MAKESTR(viewFieldNum("DSE"), 7, 2)},
                     {69, viewField("DCC")}},
                    &l.seps);
    return l;
}
// The labels of the line list's keys; NORD registers the matching keys and handles them.
std::vector<std::string> workKeys() {
    return {"<F3>=Finish", "<Dels>=To Remove", "<F2>=Prev.Ref", "<F4>=List", "<F9>=Terms"};
}

// The entry list (an order table) and the lines of the entry being edited (trans_2).
const ViewCode kCodesOrdersEntry[] = {
    {.codes = "\xE1",
     .line = entryLineOrdersEntry,
     .heads = {{{0, "Date"}, {9, "Entry no."}, {19, "Party"}, {41, "Item"}, {61, "Quantity"}, {71, "Status"}}},
     .source = "order",
     .keys = entryKeysOrdersEntry},
    {.codes = "\xE2",
     .line = workLine,
     .heads = {{{0, "No."}, {4, "Item"}, {36, "Quantity"}, {49, "Rate"}, {61, "Disc."}, {69, "A/c"}}},
     .source = "trans_2",
     .keys = workKeys},
};

// trans_2 in the work folder: the lines of the entry, row n for line n, for the line list.
bool fillWorkLines(const std::vector<OrderEntryLine>& lines) {
    // Creates trans_2 in the work folder with these fields and an index on TAT. When it cannot be
    // created, NORD returns false, so the entry is left unsaved.
    if (!openWorkTable("trans_2",
                       {{"DIC", 'C', 5, 0},
                        {"DQY", 'N', 12, 3},
                        {"DGQ", 'N', 12, 3},
                        {"DPE", 'N', 10, 2},
                        {"DCC", 'C', 5, 0},
                        {"DSE", 'N', 6, 2},
                        {"DSE1", 'C', 1, 0},
                        {"TAT", 'N', 4, 0},
                        {"TDE", 'C', 3, 0}},
                       "tat", "TAT"))
        return false;
    // Rows are appended in line order, so record n holds e.lines[n-1]. NORD relies on this when it
    // maps the cursor's record back to a line index.
    for (const OrderEntryLine& l : lines) {
        xb::dbAppend();
        xb::fieldPut("TDE", Value::str(l.lineNo));
        // TAT takes the record number itself, so the TAT index lists the rows in the order of the
        // lines.
        xb::fieldPut("TAT", Value::num(double(xb::recNo())));
        xb::fieldPut("DIC", Value::str(l.item));
        xb::fieldPut("DQY", Value::num(l.qty));
        // DGQ carries the executed quantity into the work table, although workLine does not show
        // it.
        xb::fieldPut("DGQ", Value::num(l.executed));
        xb::fieldPut("DPE", Value::num(l.rate));
        xb::fieldPut("DCC", Value::str(l.account));
        xb::fieldPut("DSE", Value::num(l.discount));
        xb::fieldPut("DSE1", Value::str(l.discountBase));
    }
    // A single commit after all the appends.
    xb::dbCommit();
    return true;
}

void closeWorkLines() {
    // areaOf gives 0 when trans_2 is not open, so the close runs only when the table is in some
    // area.
    if (const int a = xb::areaOf("trans_2")) {
        areas::Keep keep;
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
}

// --- fields ---------------------------------------------------------------------------------------

// A code of master (kind "1" parties, "G" goods accounts) or of area (kind "2" salesmen) asked
// with its look-up; 1 taken, 0 back.
int askCode(int row, const std::string& caption, const std::string& help, std::string& code, const char* kind,
            bool blankOk, const std::string& missing, const char* alias = "master") {
    // The caption stands at column 2 and the input at column 48 of the same row.
    xb::dispOutAt(row, 2, caption);
    Value v = Value::str(xb::padr(code, 5));
    // The lookup is checked by ACE when the alias is "area", and by MCE for the master.
    const char* keyField = std::string_view(alias) == "area" ? "ACE" : "MCE";
    // The code is asked again until it is a known code, a blank that blankOk allows, or the field
    // is left with Esc or back.
    for (;;) {
        WARN(23, help);
        GetsField f;
        f.row = row;
        f.col = 48;
        f.lookup = "Y";
        f.kind = kind;
        f.blankOk = blankOk;
        {
            areas::Keep keep;
            // The look-up runs with the alias selected in its first order. The selection is held
            // only for the GETS call.
            if (keep.select(alias)) xb::dbSetOrder(1);
            GETS(v, f);
        }
        // Esc or back returns 0 and leaves code as it was.
        if (f.esc || f.back) return 0;
        const std::string c = xb::alltrim(v.s());
        // A blank entry is taken only when blankOk is set, and it clears code.
        if (c.empty() && blankOk) {
            code.clear();
            return 1;
        }
        // A non-blank code must exist when padded to 5 characters, and it is stored padded. For
        // example, "ab" is looked up and kept as "ab" followed by three spaces.
        if (!c.empty() && !seekText(alias, xb::padr(c, 5), keyField).empty()) {
            code = xb::padr(c, 5);
            return 1;
        }
        // Any other entry warns with rs::GM's text appended, and the loop asks again.
        BWARN(23, missing + rs::GM.text());
    }
}

// The date of entry within the firm's year.
bool outsideYear(const Value& d) {
    // Serves as the refusal test of the header date, so true refuses the date. A non-date or zero
    // date is always refused. Each bound (DATE1, DATE2) applies only when it is itself a set date,
    // so with DATE1 unset only the upper bound limits the date.
    if (!d.isDate() || d.j() == 0) return true;
    const Value& a = rs::DATE1.value();
    const Value& b = rs::DATE2.value();
    return (a.isDate() && a.j() && d.j() < a.j()) || (b.isDate() && b.j() && d.j() > b.j());
}

const char* referencePrompt(int pch1) {
    // Kinds 1 to 4 have their own prompts; 5 and any other value get the supplier-quotation
    // prompt.
    switch (pch1) {
    case 1:
        return "Enter Customer's reference  and date";
    case 2:
        return "Enter Our/Customer's reference  and date";
    case 3:
        return "Enter Customer's enquriy reference  and date";
    case 4:
        return "Enter Customer's order reference  and date";
    default:
        return "Enter Supplier quotation reference  and date";
    }
}

// --- one line -------------------------------------------------------------------------------------

// A changed positive rate on the first unit, for a price type below "4" outside the "@" variant,
// may become the item's master price of the party's price type (with the price rights).
void offerMasterRate(const OrderEntry& e, const OrderEntryLine& l) {
    // The party's price type from the master (PRIT), trimmed. It is compared as text below, so
    // types "4" and above skip the offer.
    const std::string type = xb::alltrim(seekText("master", e.party, "PRIT"));
    // The master rate is offered only for a positive rate on the first unit (rate base "0"),
    // outside the specification variant, and when the user may change master prices.
    if (l.rate <= 0 || xb::alltrim(l.rateBase) != "0" || type >= "4" || specificationVariant(e.pch1) ||
        !mayChangeMasterPrices())
        return;
    if (!confirmed("Press <Y> if you wish to change MASTER RATE of item")) return;
    // orderPriceField picks which product field holds the party's price type, and that field is
    // the one written.
    const std::string field = orderPriceField(e.party);
    areas::Keep keep;
    // Returns without writing when the product table is not open or the item is not found in order
    // 1.
    if (!keep.select("product")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(l.item), 0)) return;
    // The record is locked around the write. The rate stored is masterRateOf of the line's rate,
    // not the line rate itself.
    RECLOCK();
    xb::fieldPut(field, Value::num(masterRateOf(l.item, l.rate)));
    xb::dbCommit();
    UN_LOCK();
}

// Hire firms (MFCODE "h") give items for days.
bool hireFirmOrdersEntry() { return xb::alltrim(rs::MFCODE.text()) == "h"; }

// The agent's commission of a line of a customer order through an agent ("@" variant): rate, its
// base and the value it is on; 1 taken, 0 back.
int agentCommission(OrderEntryLine& l) {
    // The rate is edited in a Value and copied back only when its field is taken. The two option
    // fields write their choice straight into the line. runForm's result is turned into 1 or 0 for
    // the caller's form.
    Value rate = Value::num(l.commission);
    return designer::runForm(3,
                             [&](int field) {
                                 // Field 0 is the rate and refuses negatives. Field 1 is the base
                                 // ("0" percent, "1" per quantity). The last field is the value
                                 // the commission is on.
                                 if (field == 0) {
                                     const int r = askField(
                                         20, "Comm.   :", "Enter commission rate", rate, "'999999.99'",
                                         [](const Value& q) { return q.n() < 0; }, "Invalid rate:");
                                     if (r) l.commission = rate.n();
                                     return r;
                                 }
                                 if (field == 1)
                                     return designer::askOption(20, "Comm.on :", "Pickup option for base of commission",
                                                                {"Percent", "Per Qty"}, l.commissionBase);
                                 return designer::askOption(20, "Value   :", "Pickup option for value of commission",
                                                            {"Base value", "Amt with excise", "Amt with tax"},
                                                            l.commissionOn);
                             })
               ? 1
               : 0;
}

// The raw-material formula and the despatch schedule of a line of a quotation or customer order
// in the "@" variant, edited through RAWPRG on the work table trawfile; Esc in either keeps what
// the line had.
void rawMaterials(const OrderEntry& e, OrderEntryLine& l) {
    // The columns of trawfile as RAWPRG reads them. The table is opened afresh for each line and
    // closed at the end, so every line can use the same reference.
    static const std::vector<WorkField> fields = {
        {"OEN", 'C', 11, 0}, {"IIC", 'C', 5, 0},     {"RAWC", 'N', 6, 2},  {"IIN", 'C', 50, 0},
        {"PPR", 'N', 12, 4}, {"PPD", 'C', 8, 0},     {"NVAR", 'N', 10, 4}, {"CPR", 'N', 12, 4},
        {"CPD", 'C', 8, 0},  {"NETVAR", 'N', 13, 2}, {"ACT", 'C', 1, 0},
    };
    // The same reference serves every line, because trawfile only ever holds the line in hand.
    const std::string ref = "line";
    {
        areas::Keep keep;
        // The open runs inside its own selection scope. If trawfile cannot be created, the line
        // keeps its formula and schedule untouched.
        if (!openWorkTable("trawfile", fields, "trawfile", "OEN")) return;
    }
    // The formula goes in as part "A" and the schedule as part "B", both under the one reference.
    writeRawRows("trawfile", ref, "A", l.formula);
    writeRawRows("trawfile", ref, "B", l.schedule);
    // The entry's penalty flag is made public as MOPEND for RAWPRG to read.
    xb::Var("MOPEND").setPublic(Value::str(e.penalty));
    const std::string screen = xb::saveScreen();
    double variation = 0;
    // Each part is read back only when its RAWPRG call returns true, so leaving either one keeps
    // the line's earlier rows. The variation value is shared by both calls and is not stored.
    if (RAWPRG(ref, "trawfile", "A", l.qty, variation)) l.formula = rawRows("trawfile", ref, "A");
    if (RAWPRG(ref, "trawfile", "B", l.qty, variation)) l.schedule = rawRows("trawfile", ref, "B");
    // RAWPRG draws over the whole screen, so the whole screen is restored.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    // trawfile is closed here, so the next line recreates it empty.
    if (const int a = xb::areaOf("trawfile")) {
        areas::Keep keep;
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
}

// An option picker whose caption stands at row, col and whose options follow it; 1 taken, 0 back.
int askOptionAt(int row, int col, const std::string& caption, const std::string& help,
                const std::vector<std::string>& options, std::string& choice) {
    // The caption is drawn first, and the choices start one column after it. For example, col 22
    // with "Rate on:" (8 characters) puts the options at column 31.
    xb::dispOutAt(row, col, caption);
    SpcCall c;
    c.options = options;
    c.row = row;
    c.col = col + int(caption.size()) + 1;
    c.count = int(options.size());
    c.help = help;
    // An empty choice starts on the first option, "0". Choices are the option's index as a
    // one-digit string.
    c.choice = choice.empty() ? "0" : choice;
    SPC(c);
    // Esc leaves choice unchanged.
    if (c.esc) return 0;
    choice = c.choice;
    return 1;
}

// The bases of a line's rate: the item's first, second or third unit, and in the "@" variant the
// length and the pieces too.
std::vector<std::string> rateBases(bool variant) {
    // Bases are stored as their index digit: "0" is the first unit, and "3"/"4" exist only in the
    // variant.
    std::vector<std::string> bases = {"1st Unit", "2nd Unit", "3rd Unit"};
    if (variant) bases.insert(bases.end(), {"Length  ", "Pieces  "});
    return bases;
}

// The bases of a discount; client variants "k" and "I" and firms of MFCODE "2" also give it on the
// bulk unit.
std::vector<std::string> discountBases() {
    // Here too the stored base is the index digit, and "3" (Bulk Unit) is offered only under the
    // listed variants or MFCODE "2".
    std::vector<std::string> bases = {"Percent", "Net    ", "Per Qty"};
    const std::string variant = xb::alltrim(rs::MVLX.text());
    if (variant == "k" || variant == "I" || xb::alltrim(rs::MFCODE.text()) == "2") bases.push_back("Bulk Unit");
    return bases;
}

// A percent discount taken into the rate, to the rate's two decimals.
double rateLessDiscount(double rate, double discount) { return xb::roundHalfAway(rate - rate * discount * 0.01, 2); }

// The fields of a line; false when left with Esc from the first field.
bool editLine(const OrderEntry& e, OrderEntryLine& line, bool fresh) {
    // The fields are edited on a copy. The caller's line changes only after the final Confirm is
    // answered Y, so Esc or N leaves it as it was.
    OrderEntryLine l = line;
    BOX(11, 0, 22, 79);
    Value ok = Value::str("Y");
    // priced covers kinds 3 to 5 (quotations, customer and purchase orders), which ask rate and
    // discount. dated covers kinds 4 and 5, which ask start and last dates.
    const bool priced = e.pch1 >= 3;
    const bool dated = e.pch1 == 4 || e.pch1 == 5;
    const bool variant = specificationVariant(e.pch1);
    std::vector<Value> specs;
    // Specifications are edited as 60-character fields and trimmed back on the save of the line at
    // the end.
    for (const std::string& s : l.specs) specs.push_back(Value::str(xb::padr(s, 60)));
    // A blank discount base starts as "0" (percent).
    std::string discountBase = xb::alltrim(l.discountBase).empty() ? "0" : xb::alltrim(l.discountBase);
    // Twelve fields, asked in order. Each handler returns 1 when taken, 0 when left, or kNotAsked
    // when the field does not apply to this kind.
    const bool taken = designer::runForm(12, [&](int field) {
        switch (field) {
        case 0: {
            xb::dispOutAt(12, 2, "Item    :");
            Value code = Value::str(xb::padr(l.item, 5));
            bool found = false;
            WARN(23, "Enter item code or search letters");
            {
                areas::Keep keep;
                keep.select("product");
                xb::dbSetOrder(1);
                // The item is searched in the product table's first order.
                SITEM(13, 48, code, found);
            }
            // An item not found leaves the field with 0. On the first field this leaves the whole
            // line.
            if (!found) return 0;
            const std::string item = xb::padr(xb::alltrim(code.s()), 5);
            // A new line, or a change of item, reloads the rate, account and general discount from
            // the masters. Choosing the same item again on an existing line keeps its edited
            // values.
            if (item != l.item || fresh) {
                l.item = item;
                l.rate = orderLineRate(item, e.party);
                // Enquiries (kinds 1 and 2) carry no account.
                l.account = e.pch1 == 1 || e.pch1 == 2 ? std::string() : orderLineAccount(e.pch1, item, e.party);
                l.discount = seekNumber("product", item, "GDISC");
                // In the variant, the item's description fields D1 to D5 fill the first five
                // specification lines.
                if (variant)
                    for (int i = 0; i < 5; ++i)
                        specs[size_t(i)] =
                            Value::str(xb::padr(seekText("product", item, std::string("D") + char('1' + i)), 60));
            }
            // The item's name, cut to 23 characters, is shown after the field.
            xb::dispOutAt(12, 56, xb::left(itemName(item), 23));
            return 1;
        }
        case 1: {
            if (!variant) {
                Value v = Value::str(xb::padr(l.extra, 28));
                const int r = askField(13, "Extra   :", "Enter Extra detail of item", v, "'@S28'");
                if (r) l.extra = v.s();
                return r;
            }
            // The variant's dimensions: outer and inner diameter, width and unit length (DIM1-DIM4),
            // pieces and total length.
            std::string dims = xb::padr(l.extra, 28);
            const char* dimLabels[] = {"OD      :", "ID      :", "WD      :", "Unit len:"};
            const char* dimHelps[] = {"Enter outer diameter", "Enter inner diameter", "Enter width",
                                      "Enter unit length"};
            for (size_t i = 0; i < 4; ++i) {
                Value v = Value::str(dims.substr(i * 7, 7));
                // Leaving any dimension leaves the field and keeps the earlier extra text, pieces
                // and length, since they are assigned only after all are asked.
                if (!askField(13, dimLabels[i], dimHelps[i], v, "'@S7'")) return 0;
                dims.replace(i * 7, 7, xb::padr(v.s(), 7));
            }
            Value pcs = Value::num(l.pieces), len = Value::num(l.length);
            const auto negative = [](const Value& q) { return q.n() < 0; };
            if (!askField(13, "Pieces  :", "Enter pieces", pcs, "'99999999'", negative, "Invalid quantity:") ||
                !askField(13, "Length  :", "Enter total length", len, "'999999.99'", negative, "Invalid quantity:"))
                return 0;
            l.extra = dims;
            l.pieces = pcs.n();
            l.length = len.n();
            for (size_t i = 0; i < specs.size(); ++i) {
                if (i >= 8 && e.pch1 != 3 && e.pch1 != 4) break;
                Value v = specs[i];
                if (!askField(13, "Spec." + std::to_string(i + 1) + (i < 9 ? " :" : ":"),
                              "Enter specification line " + std::to_string(i + 1), v, "'@S30'"))
                    return 0;
                specs[i] = v;
            }
            return 1;
        }
        case 2: {
            Value v = Value::num(l.qty);
            const int r = askField(
                14, "Quantity:", orderQuantityPrompt(l.item), v, "'999999999.999'",
                [](const Value& q) { return q.n() < 0; }, "Invalid quantity:");
            if (!r) return r;
            l.qty = v.n();
            // Only hire firms go on to ask the days. If the days are left, the quantity already
            // taken stays in the copy.
            if (!hireFirmOrdersEntry()) return r;
            // Hire firms: the days the items are given.
            Value d = Value::num(l.days);
            const int h = askField(
                14, "Days    :", "Enter no. of days for which items given", d, "'999'",
                [](const Value& q) { return q.n() < 0; }, "Invalid days");
            if (h) l.days = d.n();
            return h;
        }
        case 3: {
            if (!priced) return kNotAsked;
            Value v = Value::num(l.rate);
            const int r = askField(
                15, "Rate    :", "Enter rate of item", v, "'9999999.99'", [](const Value& q) { return q.n() < 0; },
                "Invalid rate:");
            if (!r) return r;
            // changed is taken before the rate is overwritten. The master rate is offered only for
            // a rate the user altered.
            const bool changed = v.n() != l.rate;
            l.rate = v.n();
            // The base of the rate (RTY) before the master rate is offered: only a rate of the
            // first unit goes back to the item.
            const std::vector<std::string> bases = rateBases(variant);
            // A stored base outside the bases now offered starts at "0". For example, "4" (Pieces)
            // on a line shown outside the variant, which has three bases.
            if (l.rateBase.empty() || l.rateBase[0] < '0' || l.rateBase[0] >= char('0' + bases.size()))
                l.rateBase = "0";
            if (!askOptionAt(15, 22, "Rate on:", "Pickup option for base of rate", bases, l.rateBase)) return 0;
            // The offer comes after the base is chosen, because offerMasterRate writes only for
            // base "0".
            if (changed) offerMasterRate(e, l);
            return r;
        }
        case 4:
            if (e.pch1 == 1 || e.pch1 == 2) return kNotAsked;
            // Under client variant "L" a subscription item goes to a subscriber account.
            if (const char* group = lineAccountGroup(l.item); std::string_view(group) == "L")
                return askCode(16, "A/c     :", "Enter subscriber A/c code or search letters", l.account, group, false,
                               "Such account not exists");
            return askCode(16, "A/c     :", "Enter Sales/Purchase A/c code or search letters", l.account, "G", false,
                           "Such account not exists");
        case 5: {
            if (!priced) return kNotAsked;
            Value v = Value::num(l.discount);
            if (!askField(
                    17, "Discount:", "Enter Discount rate of Item", v, "'999.99'",
                    [](const Value& q) { return q.n() < 0; }, "Invalid discount:"))
                return 0;
            l.discount = v.n();
            // A zero discount skips the base, and the base is stored as "0" when the line is kept.
            if (l.discount == 0) return 1;
            const std::vector<std::string> bases = discountBases();
            // A base that is not offered now starts at "0". For example, "3" (Bulk Unit) when
            // discountBases has only three entries.
            if (discountBase.empty() || discountBase[0] >= char('0' + bases.size())) discountBase = "0";
            if (!askOptionAt(17, 22, "Disc.on:", "Pickup option for base of discount", bases, discountBase)) return 0;
            // A percent discount may go into the rate instead.
            if (priced && discountBase == "0" && designer::confirmed("Press <Y> to apply the discount in Rate")) {
                l.rate = rateLessDiscount(l.rate, l.discount);
                l.discount = 0;
                xb::dispOutAt(15, 48, xb::strNum(l.rate, 10, 2));
                xb::dispOutAt(17, 48, xb::strNum(0, 6, 2));
            }
            return 1;
        }
        case 6: {
            // The destination is asked only for customer orders outside the variant.
            if (e.pch1 != 4 || variant) return kNotAsked;
            Value v = Value::str(xb::padr(l.destination, 5));
            const int r = askField(
                18, "Dest.   :", "Enter the city of the destination place", v, "'@!'",
                [](const Value& c) {
                    const std::string code = xb::alltrim(c.s());
                    return !code.empty() && (code[0] != 'A' || seekText("area1", xb::padr(code, 5), "ACE").empty());
                },
                "Such city not exists");
            if (r) l.destination = xb::alltrim(v.s());
            return r;
        }
        case 7: {
            // The consignee defaults to the entry's party. Blank is accepted.
            if (l.consignee.empty()) l.consignee = e.party;
            const int r = askCode(19, "Consignee:", "Enter consignee code or search letters", l.consignee, "1", true,
                                  "Such account not exists");
            // Variant quotations and customer orders go on to the raw-material formula and
            // schedule once the consignee is taken.
            if (r && variant && (e.pch1 == 3 || e.pch1 == 4)) rawMaterials(e, l);
            return r;
        }
        case 8: {
            // Variant customer orders through an agent (contract "2") ask the agent's commission
            // here. Non-variant quotations ask the supplier. Every other case skips the field.
            if (e.pch1 == 4 && variant && e.contract == "2") return agentCommission(l);
            if (e.pch1 != 3 || variant) return kNotAsked;
            return askCode(20, "Supplier:", "Enter supplier or principal code or search letters", l.supplier, "1", true,
                           "Such account not exists");
        }
        case 9: {
            if (!dated) return kNotAsked;
            Value a = dateOf(l.start), b = dateOf(l.last);
            if (!askField(19, "Start dt:", "Enter start date of order", a, "d")) return 0;
            if (!askField(
                    20, "Last dt :", hireFirmOrdersEntry() ? "Enter event date of order" : "Enter last date of order",
                    b, "d",
                    [&a](const Value& d) { return d.isDate() && d.j() && a.isDate() && a.j() && d.j() < a.j(); },
                    "Start date can not exceeds the ending date"))
                return 0;
            // Both dates are stored as DTOS texts, and blank dates as empty strings.
            l.start = stored(a);
            l.last = stored(b);
            return 1;
        }
        case 10: {
            Value v = Value::str(xb::padr(l.serial, 5));
            if (!askField(21, "Serial  :", "Enter Customers/Supplier serial no.", v, "'@!'")) return 0;
            l.serial = xb::alltrim(v.s());
            // Only quotations go on to ask the quotation serial, on the same row.
            if (e.pch1 != 3) return 1;
            Value q = Value::num(l.quotationSerial);
            xb::dispOutAt(21, 1, std::string(78, ' '));  // the serial's row, asked again
            const int r = askField(21, "Quot.sr.:", "Enter Quotation serial no.", q, "'9999'");
            if (r) l.quotationSerial = q.n();
            return r;
        }
        default:
            // The last field accepts only Y or N. Its answer decides at the end whether the line
            // is kept.
            xb::dispOutAt(21, 1, std::string(78, ' '));  // the serials' row, asked again
            return askField(
                21, "Confirm :", "Confirm entries", ok, "'!'",
                [](const Value& v) { return v.s() != "Y" && v.s() != "N"; }, "Press <Y> or <N>");
        }
    });
    if (!taken || ok.s() != "Y") return false;
    // A zero discount always stores the base "0", whatever was chosen.
    l.discountBase = l.discount == 0 ? "0" : discountBase;
    for (size_t i = 0; i < specs.size(); ++i) l.specs[i] = xb::rtrim(specs[i].s());
    line = l;
    return true;
}

// The purchase requests (order4a) read for previous references: the firm table opened shared for
// reading with indexes of its own in the node's work folder (by date, by entry key and line), so
// that its entries list and load as those of the other kinds. Closed again at the end.
const OrderKind kPurchaseRequests = {6, "order4a", 'f', "", "Purchase requests", "", "6=Purchase requests"};

class RequestsOpen {
public:
    // If order4a is already open in some area, the object is ok but owns nothing (area_ stays 0),
    // so its destructor leaves that area open.
    RequestsOpen() {
        const int caller = xb::currentArea();
        if (xb::areaOf(kPurchaseRequests.table) != 0) {
            ok_ = true;
            return;
        }
        const std::string table = folders::xdi() + "\\order4a";
        // A missing order4a.dbf, or a failed open, leaves ok false and puts the caller's area
        // back.
        if (!xb::fileExists(table + ".dbf") || !openTable(0, table, kPurchaseRequests.table, {}, true)) {
            if (caller) xb::dbSelectArea(caller);
            return;
        }
        area_ = xb::currentArea();
        const std::string work = folders::ydi() + "\\";
        // Both indexes are rebuilt in the node's work folder on every open: the first by OOD, the
        // second by OEN+OREC1. ok needs both.
        ok_ = xb::dbCreateIndex(work + "req4a1", "OOD") && xb::dbCreateIndex(work + "req4a2", "OEN+OREC1");
        if (ok_) {
            // Clearing first makes these two indexes orders 1 and 2, the orders the list and the
            // load of entries use.
            xb::dbClearIndex();
            xb::dbSetIndex(work + "req4a1");
            xb::dbSetIndex(work + "req4a2");
        }
        // The caller's area is selected again on every path that opens the table.
        if (caller) xb::dbSelectArea(caller);
    }
    ~RequestsOpen() {
        // Only an area this object opened is closed.
        if (!area_) return;
        const int caller = xb::currentArea();
        xb::dbSelectArea(area_);
        xb::dbCloseArea();
        // The caller's area is selected again unless the caller was the closed area itself.
        if (caller && caller != area_) xb::dbSelectArea(caller);
    }
    bool ok() const { return ok_; }

private:
    int area_ = 0;
    bool ok_ = false;
};

// PREVREF: lines of earlier entries of another kind picked from the party's rows.
void previousReferences(OrderEntry& e) {
    // The menu's positions equal the kinds' numbers 1 to 6. The fifth label depends on MVL0 "8".
    std::vector<std::string> options = {
        "1=Customer Enquiries ",
        "2=Enquiry to Suppliers",
        "3=Quotations",
        "4=Customer orders",
        xb::alltrim(rs::MVL0.text()) == "8" ? "5=Publisher orders" : "5=Purchase orders",
        kPurchaseRequests.menu};
    // The kind in hand cannot be chosen.
    const int self = e.pch1;
    // The entry's own kind is blanked out in the menu, and the loop below also refuses it.
    options[size_t(self - 1)] = "xxxxxxxxxxxx";
    int choice = 0;
    for (;;) {
        choice = chooseOption(6, 40, "Pickup previous reference,To select= \x11\xd9 ", options, 1);
        // 0 means the pick was left, and nothing is added.
        if (choice == 0) return;
        if (choice != self) break;
    }
    // Choice 6 reads the purchase requests; 1 to 5 use the order kind's own tables.
    const OrderKind* source = choice == kPurchaseRequests.pch1 ? &kPurchaseRequests : orderKind(choice);
    // Only one of these is opened. Each closes what it opened when the function returns.
    std::optional<OrderTables> tables;
    std::optional<RequestsOpen> requests;
    if (source == &kPurchaseRequests) {
        requests.emplace();
        if (!requests->ok()) {
            BWARN(23, "No purchase requests");
            return;
        }
    } else {
        tables.emplace(*source);
        if (!tables->ok()) return;
    }
    // Without vcash2 no lines are picked.
    if (!openVcash2()) return;
    {
        areas::Keep keep;
        keep.select(source->table);
        keep.keep(xb::currentArea());
        // Only the entry party's rows are listed, in order 2, skipping rows keyed kFreed.
        xb::dbSetFilter("OBC==\"" + xb::padr(e.party, 5) + "\" .and. OEN<>\"" + kFreed + "\"");
        xb::dbSetOrder(2);
        xb::dbGoTop();
        ViewCall c;
        c.fl = "\xE1";
        c.mes1 = "Previous references";
        c.mes2 = "";
        ADDKEYS(std::vector<int>{});
        VIEW(c);
        // A row counts as chosen only when the list was not left with Esc or new and the cursor is
        // on a row.
        const bool chosen = c.prg != "E" && c.prg != "N" && !xb::eof();
        const std::string key = chosen ? ftext("OEN") : std::string();
        // The filter is cleared before loadOrderEntry reads the chosen entry.
        xb::dbClearFilter();
        if (key.empty()) return;
        OrderEntry from;
        if (!loadOrderEntry(*source, key, from)) return;
        // Each source line is copied. link records the source key and line number, and lineNo is
        // cleared because NORD renumbers all lines.
        for (OrderEntryLine l : from.lines) {
            l.link = key + l.lineNo;
            l.lineNo.clear();
            // The rate base is kept only from customer order to customer order. Every other copy
            // goes back to the first unit.
            if (e.pch1 != 4 || source->pch1 != 4) l.rateBase = "0";
            e.lines.push_back(l);
        }
        // A quotation takes the source's reference text "01". A customer order made from a
        // quotation takes its texts "02" to "10".
        if (e.pch1 == 3 && from.texts.count("01")) e.texts["01"] = from.texts["01"];
        if (e.pch1 == 4 && source->pch1 == 3)
            for (int c2 = 2; c2 <= 10; ++c2) {
                const std::string code = xb::padl(std::to_string(c2), 2, '0');
                if (from.texts.count(code)) e.texts[code] = from.texts[code];
            }
    }
}

// Rows of the order table (live, and passing the condition when one is given) picked with WIND
// "EA" over vcash2; all of them when the window's all was taken. False when it was left with Esc
// (or the pick could not open).
bool pickOrderRows(const char* table, const std::string& condition, std::vector<uint32_t>& picked) {
    if (!openVcash2()) return false;
    areas::Keep keep;
    if (!keep.select(table)) return false;
    keep.keep(xb::currentArea());
    // Only live rows are listed, and the caller's condition is joined with .and. when given.
    xb::dbSetFilter(std::string("OEN<>\"") + kFreed + "\"" + (condition.empty() ? "" : " .and. " + condition));
    xb::dbSetOrder(2);
    xb::dbGoTop();
    // The window lists the table MFILE names.
    const Value file = rs::MFILE.get();
    rs::MFILE.set(Value::str(table));
    WindCall w;
    w.fl = "EA";
    WIND(w);
    rs::MFILE.set(file);
    keep.select(table);
    // Esc clears the filter and returns false with picked untouched.
    if (w.k == xb::K_ESC) {
        xb::dbClearFilter();
        return false;
    }
    // With the window's all taken, every row passing the filter is picked by record number.
    if (w.alll)
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) picked.push_back(xb::recNo());
    xb::dbClearFilter();
    // Otherwise the record numbers come from vcash2's NU field. True may still come back with
    // picked empty.
    if (!w.alll && keep.select("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) picked.push_back(uint32_t(xb::fieldGet("NU").n()));
    return true;
}

// F6 of purchase orders (NORD2): the lines from the customer orders picked; Esc at the pick
// leaves no line.
void orderableLines(OrderEntry& e) {
    // Both dates default to the last day of the calendar year before today's.
    const std::string year = xb::dateToDtos(xb::today()).substr(0, 4);
    // For example, a today in year Y gives Y-1 with "1231" as both defaults.
    Value avoid = Value::date(xb::dateFromDtos(std::to_string(std::atoi(year.c_str()) - 1) + "1231"));
    Value stockOn = avoid;
    BOX(8, 10, 12, 70);
    // Leaving either date leaves the lines as they were.
    if (!askField(9, "Avoid orders before Date     :", "Avoid orders before Date", avoid, "d")) return;
    if (!askField(10, "Consider closing stock on Dtd:", "Consider closing stock on Dtd", stockOn, "d")) return;
    std::vector<uint32_t> picked;
    // Only pending customer orders (FLG "1") are offered. Esc at the pick clears both the lines
    // and the rows marked as taken.
    if (!pickOrderRows("order", "FLG==\"1\"", picked)) {
        e.lines.clear();
        e.takenOrderRows.clear();
        return;
    }
    // The lines are replaced, not added to. takenOrderRows is filled for the save.
    e.lines = orderableByDates(picked, stored(avoid), stored(stockOn), e.party, e.takenOrderRows);
}

// F5 of purchase orders (NORD2A): the lines of a stock group's customer orders; Esc at the group
// leaves the lines as they were.
void orderableGroupLines(OrderEntry& e) {
    Value group = Value::str(std::string(5, ' '));
    const std::string what = xb::alltrim(rs::MVL0.text()) == "8" ? "Publisher" : "Stock Group";
    BOX(8, 10, 10, 70);
    if (!askField(
            9, "Group   :", "Enter the " + what + " name", group, "'@!'",
            [](const Value& g) {
                const std::string c = xb::alltrim(g.s());
                return c.empty() || seekText("area1", xb::padr(c, 5), "ACE").empty();
            },
            "Such group not exists"))
        return;
    // The group's orderable lines replace the entry's lines.
    e.lines = orderableByGroup(xb::alltrim(group.s()), e.party, e.takenOrderRows);
}

// F4 (ITM_WIND with NORD1): items picked from the item list get one line each with common values.
void bulkPick(OrderEntry& e) {
    if (!openVcash2()) return;
    std::vector<std::string> items;
    {
        areas::Keep keep;
        if (!keep.select("product")) return;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        xb::dbGoTop();
        WindCall w;
        w.fl = "5";
        WIND(w);
        // Esc at the item window adds nothing.
        if (w.k == xb::K_ESC) return;
        keep.select("product");
        // Either every product or the products whose record numbers vcash2 holds in NU.
        if (w.alll) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) items.push_back(ftext("IIC"));
        } else if (keep.select("vcash2")) {
            std::vector<uint32_t> recs;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
            keep.select("product");
            for (uint32_t r : recs) {
                xb::dbGoTo(r);
                // A record number past the end of the product table is skipped.
                if (!xb::eof()) items.push_back(ftext("IIC"));
            }
        }
    }
    if (items.empty()) return;
    BulkValues v;
    v.stockDate = e.date;
    Value qty = Value::num(0), discount = Value::num(0), serial = Value::str(std::string(5, ' '));
    // Both validity dates default to the entry's date.
    Value quotation = Value::num(0), start = dateOf(e.date), last = dateOf(e.date);
    std::string base = "0", apply = "0", rule = "1";
    BOX(8, 0, 21, 79);
    const bool taken = designer::runForm(10, [&](int field) {
        switch (field) {
        case 0:
            // For purchase orders the common quantity is asked only under rule "1" (As selected).
            // The rule is field 6, so going back to field 0 after changing it skips the quantity.
            if (e.pch1 == 5 && rule != "1") return kNotAsked;
            return askField(
                9, "Quantity:", "Enter common quantity of items", qty, "'999999.9'",
                [](const Value& q) { return q.n() <= 0; }, "Invalid quantity:");
        case 1:
            // Enquiries have no account. Here the account may be left blank.
            if (e.pch1 == 1 || e.pch1 == 2) return kNotAsked;
            return askCode(10, "A/c     :", "Enter Sales/Purchase A/c code or search letters", v.account, "G", true,
                           "Such account not exists");
        case 2:
            if (e.pch1 < 3) return kNotAsked;
            return askField(
                11, "Discount:", "Enter Discount rate of Item,<-1>=To pick item's general discount", discount,
                "'999.99'", [](const Value& d) { return d.n() < -1; }, "Invalid discount:");
        case 3:
            if (discount.n() == 0 || e.pch1 < 3) return kNotAsked;
            return designer::askOption(12, "Disc.on :", "Pickup option for base of discount",
                                       {"Percent", "Net    ", "Per Qty"}, base);
        case 4:
            // The separate-or-in-rate choice applies only to a percent discount ("0").
            if (discount.n() == 0 || base != "0" || e.pch1 < 3) return kNotAsked;
            return designer::askOption(13, "Discount:", "Show the discount separately or apply it in the rate",
                                       {"Show Saperate", "Apply in Rate"}, apply);
        case 5:
            return askField(14, "Serial  :", "Enter Customers/Supplier serial no.", serial, "'@!'");
        case 6:
            if (e.pch1 != 5) return kNotAsked;
            return designer::askOption(15, "Order   :", "Pickup order quantity rule",
                                       {"Minimum level", "As selected", "Maximum level"}, rule);
        case 7:
            if (e.pch1 != 3) return kNotAsked;
            return askField(16, "Quot.sr.:", "Enter Quotation serial no.", quotation, "'9999'");
        case 8:
            return askField(17, "Valid frm:", "Enter Start date of validity", start, "d");
        default:
            return askField(
                18, "Valid to:", "Enter Ending date of validity", last, "d",
                [&start](const Value& d) { return d.isDate() && d.j() && start.isDate() && d.j() < start.j(); },
                "Start date can not exceeds the ending date");
        }
    });
    if (!taken) return;
    v.qty = qty.n();
    v.discount = discount.n();
    v.discountBase = base;
    // apply "1" is the second option, Apply in Rate.
    v.applyInRate = apply == "1";
    v.serial = xb::alltrim(serial.s());
    // rule stores the option index. An empty rule counts as '1'.
    v.rule = rule.empty() ? '1' : rule[0];
    v.quotationSerial = quotation.n();
    v.start = stored(start);
    v.last = stored(last);
    // A refusal text from bulkValuesRefusal is shown and adds no line.
    if (const std::string why = bulkValuesRefusal(v); !why.empty()) {
        BWARN(23, why);
        return;
    }
    // The new lines are built with numbering after the lines already there. In the variant, adding
    // stops once kVariantLines lines exist.
    for (OrderEntryLine& l : bulkLines(e.pch1, e.party, items, v, int(e.lines.size()))) {
        if (specificationVariant(e.pch1) && e.lines.size() >= size_t(kVariantLines)) {
            BWARN(23, "Beyond the item limit i.e. 7");
            break;
        }
        e.lines.push_back(l);
    }
}

// F9: the letter text lines "02"-"15" of the entry (copied from an earlier entry when it was
// opened), kept with the entry until it is saved; Esc from the first line changes none.
void letterTexts(OrderEntry& e) {
    // Fourteen lines, coded "02" to "15". For example, c = 2 gives "02".
    constexpr int kFirst = 2, kLast = 15;
    std::vector<Value> lines;
    for (int c = kFirst; c <= kLast; ++c)
        lines.push_back(Value::str(xb::padr(e.texts[xb::padl(std::to_string(c), 2, '0')], 60)));
    const std::string screen = xb::saveScreen();
    // The box runs from row 4 to row 5 + 14 = 19, one row per line after the heading.
    BOX(4, 0, 5 + kLast - kFirst + 1, 79);
    xb::dispOutAt(4, 2, "Terms & conditions");
    for (size_t i = 0; i < lines.size(); ++i)
        xb::dispOutAt(5 + int(i), 2, "Line " + xb::padl(std::to_string(kFirst + int(i)), 2, '0') + ":");
    // One field per text line. Field n edits code n + 2 on row 5 + n.
    const bool taken = designer::runForm(int(lines.size()), [&](int field) {
        return askField(5 + field, "Line " + xb::padl(std::to_string(kFirst + field), 2, '0') + ":",
                        "Enter terms & conditions", lines[size_t(field)], "'@S60'");
    });
    // The screen is restored whether or not the form was taken.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (!taken) return;
    // The texts are written only when the form was taken, trimmed of trailing spaces.
    for (size_t i = 0; i < lines.size(); ++i)
        e.texts[xb::padl(std::to_string(kFirst + int(i)), 2, '0')] = xb::rtrim(lines[i].s());
}

// NORD: the line list until F3 (finish: true) or Esc answered Y (false).
bool NORD(OrderEntry& e) {
    for (;;) {
        // Every pass renumbers the lines "001", "002" and so on, and rebuilds trans_2, so each
        // change shows in the next list.
        for (size_t n = 0; n < e.lines.size(); ++n) e.lines[n].lineNo = xb::padl(std::to_string(n + 1), 3, '0');
        if (!fillWorkLines(e.lines)) return false;
        xb::dbGoTop();
        ViewCall c;
        c.fl = "\xE2";
        // A purchase order's further keys are named on row 23: the key row holds the others.
        c.mes1 = e.pch1 == 5 ? "Item lines  <F5>=By Spl group  <F6>=Orderable:SO-PO-OPNG" : "Item lines";
        c.mes2 = "Add item line";
        c.mcl = 0;
        c.mbr = 10;
        std::vector<int> keys = {xb::K_F3, xb::K_DEL, xb::K_F4, xb::K_F9};
        // F2, previous references, is offered from kind 2 onward.
        if (e.pch1 >= 2) keys.push_back(xb::K_F2);
        if (e.pch1 == 5) {
            keys.push_back(xb::K_F5);
            keys.push_back(xb::K_F6);
        }
        ADDKEYS(keys);
        VIEW(c);
        xb::dbSelectArea(std::string_view("trans_2"));
        // The cursor's record n is line n-1. At end of file no line is under the cursor, and at
        // equals the line count.
        const size_t at = xb::eof() ? e.lines.size() : size_t(xb::recNo() - 1);
        // Esc leaves without saving only when confirmed; otherwise the list comes back.
        if (c.prg == "E") {
            if (confirmed("Press <Y> to exit without saving")) return false;
            continue;
        }
        if (c.prg == "N") {
            // Variant entries refuse a new line once kVariantLines lines exist.
            if (specificationVariant(e.pch1) && e.lines.size() >= size_t(kVariantLines)) {
                BWARN(23, "Beyond the item limit i.e. 7");
                continue;
            }
            OrderEntryLine l;
            if (editLine(e, l, true)) e.lines.push_back(l);
            continue;
        }
        // Any other result than "O" edits the line under the cursor, if there is one.
        if (c.prg != "O") {
            if (at < e.lines.size()) editLine(e, e.lines[at], false);
            continue;
        }
        // "O" means one of the registered keys; PROCKEY tells which.
        switch (int(rs::PROCKEY.number())) {
        case xb::K_F3:
            // Finishing is refused over the variant's limit or with no lines. Otherwise NORD
            // returns true for the save.
            if (specificationVariant(e.pch1) && e.lines.size() > size_t(kVariantLines))
                BWARN(23, "Beyond the item limit i.e. 7");
            else if (e.lines.empty())
                BWARN(23, "No item line entered");
            else
                return true;
            break;
        case xb::K_DEL:
            // The line under the cursor is removed. The next pass renumbers the rest.
            if (at < e.lines.size()) e.lines.erase(e.lines.begin() + long(at));
            break;
        case xb::K_F2:
            previousReferences(e);
            break;
        case xb::K_F4:
            bulkPick(e);
            break;
        case xb::K_F5:
            orderableGroupLines(e);
            break;
        case xb::K_F6:
            orderableLines(e);
            break;
        case xb::K_F9:
            letterTexts(e);
            break;
        default:
            break;
        }
    }
}

// --- the header -----------------------------------------------------------------------------------

// More suppliers of an enquiry: codes until a blank one.
void moreSuppliers(OrderEntry& e) {
    // Any answer but Y keeps the single supplier.
    if (!confirmed("Press <Y> to select more supplier names for enquiry,Any key to single one")) return;
    for (;;) {
        std::string code;
        // Esc, back or a blank code ends the list.
        if (!askCode(7, "Supplier:", "Enter Party code or search letters", code, "1", true, "Such party not exists") ||
            code.empty())
            return;
        // The entry's own party and codes already listed are skipped without a message.
        if (code == e.party || std::count(e.moreSuppliers.begin(), e.moreSuppliers.end(), code)) continue;
        e.moreSuppliers.push_back(code);
        // The running count of extra suppliers is shown on row 8.
        xb::dispOutAt(8, 48, xb::left(std::to_string(e.moreSuppliers.size()) + " more supplier(s)", 30));
    }
}

// The terms of a customer order of the "@" variant: contract, agent, inspection, payment, penalty
// with its ceiling and formula, price type; 1 taken, 0 back.
int orderTerms(OrderEntry& e) {
    BOX(12, 0, 21, 79);
    // The due days and ceiling are edited in Values and copied back only when their fields are
    // taken.
    Value days = Value::num(e.dueDays), ceiling = Value::num(e.penaltyCeiling);
    // The penalty formula is kept as the entry's text "24".
    Value formula = Value::str(xb::padr(e.texts["24"], 60));
    return designer::runForm(10, [&](int field) {
        switch (field) {
        case 0:
            // Options store their index digit, so contract "2" is Through Agent, which alone asks
            // the agent.
            return designer::askOption(13, "Contract:", "Type of contract",
                                       {"Direct", "Through Tender", "Through Agent", "Bulk Unit"}, e.contract);
        case 1:
            if (e.contract != "2") return kNotAsked;
            return askCode(14, "Agent   :", "Enter agent code or search letters", e.agent, "1", false,
                           "Such account not exists");
        case 2:
            return designer::askOption(15, "Inspect.:", "Inspection",
                                       {"Internal", "Customer", "Third party", "Bulk Unit"}, e.inspection);
        case 3:
            // An inspector is asked only for inspection "2", Third party.
            if (e.inspection != "2") return kNotAsked;
            return askCode(16, "Inspectr:", "Enter inspector's code or search letters", e.inspector, "1", false,
                           "Such account not exists");
        case 4:
            return designer::askOption(
                17, "Payment :", "Payment terms",
                {"Direct", "Letter of credit", "Through Bank", "Against advance", "Profarma invoice"}, e.payment);
        case 5: {
            // Due days are asked only for payment "0", Direct.
            if (e.payment != "0") return kNotAsked;
            const int r = askField(
                18, "Due days:", "Enter days to due date", days, "'999'", [](const Value& v) { return v.n() < 0; },
                "Invalid days");
            if (r) e.dueDays = days.n();
            return r;
        }
        case 6:
            return designer::askOption(19, "Penalty :", "Penalty", {"No ", "Yes"}, e.penalty);
        case 7: {
            // Ceiling and formula are asked only when the penalty is "1", Yes.
            if (e.penalty != "1") return kNotAsked;
            const int r = askField(
                20, "Ceiling%:", "Enter ceiling %  of penalty,0.00 for none", ceiling, "'99.99'",
                [](const Value& v) { return v.n() < 0; }, "Invalid ceiling");
            if (r) e.penaltyCeiling = ceiling.n();
            return r;
        }
        case 8: {
            if (e.penalty != "1") return kNotAsked;
            const int r = askField(
                20, "Formula :", "Enter penalty formula over w01 to w10", formula, "'@S30'",
                [](const Value& v) { return !penaltyFormulaRefusal(v.s()).empty(); }, "Invalid penalty formula");
            if (r) e.texts["24"] = xb::rtrim(formula.s());
            return r;
        }
        default:
            return designer::askOption(21, "Price   :", "Price type",
                                       {"Fixed price", "Conversion", "Variable price", "Bulk Unit"}, e.priceType);
        }
    });
}

// The party of a quotation: a code or search letters, or F6 to find the party by item among the
// quotations (ORDER4), offered again in the field; 1 taken, 0 back.
int quotationParty(std::string& party) {
    for (;;) {
        std::string code = party;
        // ZNW is reset before the field. A "6" afterwards means F6 was pressed in it.
        rs::ZNW.set(Value::str("N"));
        const Value bound = xb::getKey(xb::K_F6);
        // F6 is bound to "F6_" only for this field, and its earlier binding is put back right
        // after.
        xb::setKey(xb::K_F6, Value::str("F6_"));
        const int r = askCode(7, "Party   :", "Enter Party code or search letters,<F6>=Search by items", code, "1",
                              true, "Such party not exists");
        xb::setKey(xb::K_F6, bound);
        const bool byItem = rs::ZNW.text() == "6";
        rs::ZNW.set(Value::str("N"));
        if (!r) return 0;
        // F6 runs the item search. A party found there becomes the field's value, and the field is
        // asked again.
        if (byItem) {
            std::string found;
            const std::string screen = xb::saveScreen();
            if (ORDER4(found)) party = found;
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            continue;
        }
        // askCode allows a blank here so that F6 can leave the field, but a blank party is
        // refused.
        if (code.empty()) {
            BWARN(23, "Such party not exists" + rs::GM.text());
            continue;
        }
        party = code;
        return 1;
    }
}

// The header of an entry; false when left.
bool editHeader(OrderEntry& e, bool existing) {
    const OrderKind& kind = *orderKind(e.pch1);
    xb::clearArea(3, 0, 22, 79);
    BOX(3, 0, 11, 79);
    Value date = dateOf(e.date), number = Value::num(e.number);
    std::string series = e.series;
    Value ref = Value::str(xb::padr(e.texts["01"], 60));
    bool lettersCopied = false;
    // Seven fields in order: date, series, number, party, salesman, reference, and the variant's
    // terms.
    return designer::runForm(7, [&](int field) {
        switch (field) {
        case 0: {
            const int r = askField(4, "Date    :", existing ? "confirm date of entry " : "Enter date of entry", date,
                                   "d", outsideYear, "Invalid date ");
            if (r) e.date = stored(date);
            return r;
        }
        case 1: {
            xb::dispOutAt(5, 2, "Series  :");
            std::string code = series;
            bool esc = false, back = false;
            // The series is picked with F10. Esc or back leaves the field.
            F10(5, 48, "<Select entry series>", "<New Srs>", "o", code, esc, back);
            if (esc || back) return 0;
            // A new entry draws a fresh number whenever the series changes or it has none, and the
            // number counts as not typed. An existing entry only proposes a number for the next
            // field when its series changes.
            if (!existing && (code != e.series || e.number == 0)) {
                // ADDNUM numbers within the table MFILE names.
                rs::MFILE.set(Value::str(kind.table));
                e.number = ADDNUM(code, e.date, "o");
                e.numberTyped = false;
                number = Value::num(e.number);
            } else if (code != e.series) {
                rs::MFILE.set(Value::str(kind.table));
                number = Value::num(ADDNUM(code, e.date, "o"));
            }
            series = code;
            e.series = code;
            return 1;
        }
        case 2: {
            for (;;) {
                Value v = number;
                const int r = askField(
                    6, "Entry no:", "Enter entry no.", v, "'999999'",
                    [](const Value& n) { return !entryNumberRefusal(n.n()).empty(); }, "Invalid voucher no.:");
                if (!r) return 0;
                // The date of another entry with this series and number, if any. An existing
                // entry's own key is not counted.
                const std::string on = entryNumberUsedOn(kind, e.series, v.n(), e.date, existing ? e.key : "");
                // The warning is skipped only for a new entry's own proposed number that was never
                // typed. Otherwise a used number needs Y, or the number is asked again.
                if (!on.empty() && (existing || v.n() != e.number || e.numberTyped) &&
                    !confirmed("Entry no. already entered on dated:" + DTFORMAT(on) + " <Y> to accept any way"))
                    continue;
                // A number differing from the proposed one counts as typed from then on.
                if (v.n() != e.number) e.numberTyped = true;
                e.number = v.n();
                number = v;
                return 1;
            }
        }
        case 3: {
            const int r = e.pch1 == 3 ? quotationParty(e.party)
                                      : askCode(7, "Party   :", "Enter Party code or search letters", e.party, "1",
                                                false, "Such party not exists");
            if (!r) return 0;
            xb::dispOutAt(7, 56, xb::left(accountName(e.party), 23));
            // The agent is taken from the party's TCE field each time the party is chosen.
            e.agent = seekText("master", e.party, "TCE");
            // A new entry takes the letter texts of the first party chosen.
            if (!existing && !lettersCopied) copyLetterTexts(e);
            lettersCopied = true;
            // A new enquiry to suppliers may name further suppliers.
            if (!existing && e.pch1 == 2) moreSuppliers(e);
            return 1;
        }
        case 4:
            if (e.pch1 != 3) return kNotAsked;
            // The salesman is checked against the area table with kind "2", and blank is allowed.
            return askCode(8, "Salesman:", "Enter salesman code or search letters", e.salesman, "2", true,
                           " Such Sales man does not exists", "area");
        case 5: {
            const int r = askField(9, "Ref.    :", referencePrompt(e.pch1), ref, "'@S30'");
            // The reference is kept as text "01".
            if (r) e.texts["01"] = xb::rtrim(ref.s());
            return r;
        }
        default:
            // The terms are asked only for customer orders of the variant.
            if (e.pch1 != 4 || !specificationVariant(e.pch1)) return kNotAsked;
            return orderTerms(e);
        }
    });
}

// One entry from the header to the save; existing: key of the entry to edit.
void editEntryOrdersEntry(int pch1, const Value& listDate, const std::string& existingKey) {
    const OrderKind& kind = *orderKind(pch1);
    OrderEntry e;
    e.pch1 = pch1;
    const bool existing = !existingKey.empty();
    if (existing) {
        // An entry that cannot be loaded opens nothing.
        if (!loadOrderEntry(kind, existingKey, e)) return;
    } else {
        // Provisional: the key and number the save takes under the table's lock may move on.
        e.key = nextEntryKey(kind);
        // A new entry starts on the list's date.
        e.date = stored(listDate);
        rs::MFILE.set(Value::str(kind.table));
        e.number = ADDNUM(e.series, e.date, "o");
        // A publisher's purchase order starts at the publisher of the first line still to order.
        if (pch1 == 5 && xb::alltrim(rs::MVL0.text()) == "8" && rs::MVL.text() == "A") e.party = publisherParty();
    }
    // Leaving the header or the line list saves nothing.
    if (!editHeader(e, existing) || !NORD(e)) return;
    const OrderSaved saved = saveOrderEntry(e, existing);
    // A refusal from the save is shown. Otherwise, when the save moved the number, the number
    // actually used is shown.
    if (!saved.why.empty())
        BWARN(23, saved.why);
    else if (saved.numberMoved)
        BWARN(23, "Entry saved as no. " + xb::alltrim(e.series) + "-" + xb::alltrim(xb::strNum(e.number, 6, 0)));
}

// --- keys of the list -----------------------------------------------------------------------------

// F4 (TERMD00): the four status lines of the entry; written back unless left with Esc.
void statusLines(const std::string& key) {
    std::vector<Value> lines;
    // The four status lines are long texts keyed by the entry key followed by "25" to "28".
    for (int c = 25; c <= 28; ++c) lines.push_back(Value::str(xb::padr(readLongText(key + std::to_string(c)), 60)));
    BOX(14, 0, 20, 79);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!askField(15 + int(i), "Status " + std::to_string(i + 1) + ":", "Enter status line", lines[i], "'@S30'"))
            return;
    // The lines are written back trimmed, each under its own code.
    for (size_t i = 0; i < lines.size(); ++i) writeLongText(key + std::to_string(25 + i), xb::rtrim(lines[i].s()));
}

// Del and F10 on the list without an entry chosen pick the entries' rows with WIND (Del then asks
// whether the picked lines or their whole entries go); F3 prints the register.
void listKeys(const OrderKind& kind, int key) {
    if (key == xb::K_F3) {
        EDPRG4R();
        return;
    }
    if (key != xb::K_DEL && key != xb::K_F10) return;
    std::vector<uint32_t> picked;
    // Nothing happens when the pick is left or picks no row.
    if (!pickOrderRows(kind.table, {}, picked) || picked.empty()) return;
    if (key == xb::K_F10) {
        // F10 only clears the taken marks of the picked rows.
        clearTakenMarks(kind, picked);
        return;
    }
    const std::string a =
        xb::upper(BWARN(23, "Press <Y> to delete selected entries only,<X>=Complete " + xb::alltrim(kind.title)));
    // Y removes only the picked rows, and X their whole entries. Any other answer removes nothing.
    if (a == "Y" || a == "X") removeOrderRows(kind, picked, a == "X");
}

// The list of the kind from date until Esc.
void entryList(int pch1, const Value& date) {
    const OrderKind& kind = *orderKind(pch1);
    for (;;) {
        // Every pass reselects the table, filters out freed rows and seeks the list's date in
        // order 1 before the list is shown.
        xb::clearArea(3, 0, 22, 79);
        xb::dbSelectArea(std::string_view(kind.table));
        xb::dbSetFilter(std::string("OEN<>\"") + kFreed + "\"");
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(stored(date)), 1);
        ViewCall c;
        c.fl = "\xE1";
        c.mes1 = kind.title;
        c.mes2 = "Add new entry";
        std::vector<int> keys = {xb::K_F3, xb::K_DEL, xb::K_F4, xb::K_F8, xb::K_F9};
        // F10 is offered only on customer orders when MVL0 is "8".
        if (pch1 == 4 && xb::alltrim(rs::MVL0.text()) == "8") keys.push_back(xb::K_F10);
        ADDKEYS(keys);
        VIEW(c);
        xb::dbSelectArea(std::string_view(kind.table));
        // The row's state is read before the filter is cleared. A deleted row counts as no row.
        const bool onRow = !xb::eof() && !xb::deleted();
        const uint32_t rec = onRow ? xb::recNo() : 0;
        const std::string key = onRow ? ftext("OEN") : std::string();
        // lineKey joins the entry key and the line's OREC1 for the history view.
        const std::string lineKey = key + (onRow ? ftext("OREC1") : std::string());
        const std::string flag = onRow ? ftext("FLG") : std::string();
        xb::dbClearFilter();
        if (c.prg == "E") return;
        if (c.prg == "N") {
            editEntryOrdersEntry(pch1, date, {});
            continue;
        }
        // Without a row, only the registered keys act, through listKeys.
        if (!onRow) {
            // Keys on the list without an entry chosen: the register, or entries picked.
            if (c.prg == "O") listKeys(kind, int(rs::PROCKEY.number()));
            continue;
        }
        // Any other result than "O" on a row edits that entry.
        if (c.prg != "O") {
            editEntryOrdersEntry(pch1, date, key);
            continue;
        }
        switch (int(rs::PROCKEY.number())) {
        case xb::K_F3:
            // The print reads the entry key from the public STVR.
            rs::STVR.setPublic(Value::str(key));
            EDPRG4();
            break;
        case xb::K_DEL: {
            const std::string a = xb::upper(
                BWARN(23, "Press <Y> to delete selected entries only,<X>=Complete " + xb::alltrim(kind.title)));
            // The record under the cursor alone goes, or its whole entry with X.
            if (a == "Y" || a == "X") removeOrderRows(kind, {rec}, a == "X");
            break;
        }
        case xb::K_F4:
            statusLines(key);
            break;
        case xb::K_F10:
            if (confirmed("Press <Y> to remove SO flag of this line")) clearTakenMarks(kind, {rec});
            break;
        case xb::K_F8:
            // History is shown only for customer and purchase orders.
            if (pch1 == 4 || pch1 == 5) OVIEW(lineKey, false);
            break;
        case xb::K_F9:
            if (pch1 != 4) break;
            // FLG "0" marks an executed customer order, and F9 asks to toggle it either way.
            if (flag == "0") {
                if (confirmed("Order already executed ,press <Y> to remove execution flag"))
                    setExecuted(kind, key, false);
            } else if (confirmed("Press <Y> if order is to be treated as executed finally")) {
                setExecuted(kind, key, true);
            }
            break;
        default:
            break;
        }
    }
}

}  // namespace

void registerOrderViewCodes() {
    // The static's one-time initialisation registers the view codes only once, however often this
    // is called.
    static const bool registered = (registerViewCodes(kCodesOrdersEntry), true);
    (void)registered;
}

void EDPRG1() {
    registerOrderViewCodes();
    const bool publisher = xb::alltrim(rs::MVL0.text()) == "8";
    std::vector<std::string> menu;
    // The first five menu options are the order kinds' own labels. In the publisher variant the
    // fifth is renamed.
    for (int k = 1; k <= 5; ++k) menu.push_back(orderKind(k)->menu);
    if (publisher) menu[4] = "E=Publisher orders.";
    menu.push_back("F=Circulars.");
    // The menu starts on option 4, and afterwards on the last one chosen.
    int choice = 4;
    for (;;) {
        xb::clearArea(1, 0, 22, 79);
        WARN(1, "PRE-TRADE MGMT.");
        choice = chooseOption(4, 20, "Pickup option,To select= \x11\xd9 ", menu, choice);
        if (choice == 0) return;
        // Option 6 writes letters: MAIL_X when unitVariant holds, generalLetters otherwise.
        if (choice == 6) {
            // Client variant "L" writes its letters from letter-head texts.
            if (unitVariant())
                MAIL_X();
            else
                generalLetters();
            continue;
        }
        const OrderKind& kind = *orderKind(choice);
        // The chosen kind is made public as PCH1.
        rs::PCH1.setPublic(Value::num(choice));
        // The kind's tables and the area table are held for this pass of the loop.
        OrderTables tables(kind);
        areas::OpenIfNeeded area("area", "ace");
        if (!tables.ok()) {
            BWARN(23, std::string("Order table ") + kind.table + " cannot be opened");
            continue;
        }
        rs::MFILE.setPublic(Value::str(kind.table));
        xb::clearArea(3, 0, 22, 79);
        Value date = Value::date(xb::today());
        // Leaving the date leaves EDPRG1 altogether, after closing trans_2 and running VR00,
        // rather than going back to the menu.
        if (!askField(5, "Date    :", "Enter date of entry of option selected", date, "d")) {
            closeWorkLines();
            VR00();
            return;
        }
        entryList(choice, date);
        // trans_2 is closed after each list, so the next kind rebuilds it.
        closeWorkLines();
    }
}

namespace {

// EDPRG1 is the only procedure this table registers.
const xb::ProcDef kOrderProcDefs[] = {
    {"EDPRG1", xb::adapt<EDPRG1>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kOrderProcs = kOrderProcDefs;

}  // namespace kx
