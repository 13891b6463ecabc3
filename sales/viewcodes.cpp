// The browser's view codes of sales entry: the day's bills ("V").
#include "sales/viewcodes.h"

#include <string>

#include "core/dates_text.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The party's name, or the cash name of a cash bill that has one.
std::string partyName() {
    // The cash name wins only on a cash bill (BCE "1") whose CNAME is not blank; otherwise the
    // party code BSC is looked up.
    const std::string cashName = viewFieldTrim("CNAME");
    if (viewField("BCE") == "1" && !cashName.empty()) return cashName;
    const std::string code = viewField("BSC");
    areas::Keep keep;
    // When master is not open, the party code itself is shown.
    if (!xb::areaOf("master")) return code;
    xb::dbSelectArea(std::string_view("master"));
    // The record and index order are saved because the seek below moves master, and both are put
    // back once the name is read.
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    std::string name = code;
    // The found name is trimmed on the right; a code that is not found stays as the code.
    if (xb::dbSeek(Value::str(code), 0)) name = xb::rtrim(xb::fieldGet("MNE").s());
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return name;
}

std::string payment() {
    // A pending flag (BCE1 "1") takes precedence over cash or credit.
    if (viewField("BCE1") == "1") return "Pending";
    return viewField("BCE") == "1" ? "Cash" : "Credit";
}

// A bill of the day: its printed number, party or cash name, total and payment.
ViewLine billLine() {
    ViewLine l;
    Value number = Value::str("");
    // BILLN fills in the printed bill number; when it gives something other than text, the column
    // stays blank.
    BILLN(number);
    // The four texts start at columns 0, 12, 50 and 65, and DVIEW2 also records the separators in
    // l.seps.
    l.text = DVIEW2({{0, number.isStr() ? xb::alltrim(number.s()) : std::string()},
                     {12, partyName()},
                     {50, xb::alltrim(MAKESTR(viewFieldNum("BTOT"), 13, 2))},
                     {65, payment()}},
                    &l.seps);
    return l;
}

std::vector<std::string> billListKeys() {
    // The key help shown under the list of the day's bills.
    return {"<F3>=Print", "<F4>=View", "<Dels>=Delete/Cancel", "<TAB>=Search", "<ESC>=Exit"};
}

// Code "%": a work row whose CRAT points into the bill lines, 1,000,000 + the record of a sale
// line or 2,000,000 + the record of a purchase line; the line's bill, item, quantity, rate,
// discount and amount, and the bill's party as the message.
ViewLine pointedLine() {
    ViewLine l;
    // The link decides both side and record. Example: CRAT 1,000,005 is record 5 of bills, a sale
    // line, and 2,000,010 is record 10 of pbills, a purchase line.
    const double link = viewFieldNum("CRAT");
    const bool purchase = link >= 2000000;
    const auto rec = uint32_t(link - (purchase ? 2000000 : 1000000));
    const char* lines = purchase ? "pbills" : "bills";
    const char* heads = purchase ? "pbtemp" : "btemp";
    areas::Keep keep;
    // A link below 1,000,000, or a line table that cannot be selected, gives an empty line.
    if (link < 1000000 || !keep.select(lines)) return l;
    xb::dbGoTo(rec);
    // A record beyond the end of the table also gives an empty line.
    if (xb::eof()) return l;
    // These fields come from the line table, which is the area selected at this point.
    const std::string bbn = viewField("BBN"), item = viewField("BIC");
    const double qty = viewFieldNum("BQY"), rate = viewFieldNum("BPE"), disc = viewFieldNum("BSD"),
                 amount = viewFieldNum("BAT");
    std::string number = bbn, date, party;
    if (keep.select(heads)) {
        // The header table's index order is saved because SETORDER changes it, and it is restored
        // after the lookup.
        const int order = xb::indexOrd();
        SETORDER("BBN");
        if (xb::dbSeek(Value::str(bbn), 0)) {
            if (purchase) {
                // For a purchase, the number is the supplier's invoice series and number joined by
                // "-", such as "A-15", and the message gets the bill date.
                number = viewFieldTrim("BNK2") + "-" + xb::alltrim(MAKESTR(viewFieldNum("BNK"), 10, 0));
                date = "dated:" + xb::dtoc(xb::dateFromDtos(viewField("BDE")));
            } else {
                Value shown = Value::str("");
                BILLN(shown);
                // For a sale, the number is the printed bill number, or the work key BBN when
                // BILLN gives no text.
                number = shown.isStr() ? xb::alltrim(shown.s()) : bbn;
            }
            // partyName reads the header record just found, while that table is selected.
            party = partyName();
        }
        xb::dbSetOrder(order);
    }
    // The line's bill number, item name, quantity, rate, discount and amount, then "Purc" or
    // "Sale" at column 79.
    l.text = DVIEW2({{0, number},
                     {12, itemName(item)},
                     {38, MAKESTR(qty, 10, 3)},
                     {49, MAKESTR(rate, 10, 2)},
                     {60, MAKESTR(disc, 6, 2)},
                     {67, MAKESTR(amount, 11, 2)},
                     {79, purchase ? "Purc" : "Sale"}},
                    &l.seps);
    // The message is the party, followed by the date when there is one.
    l.msg = party + (date.empty() ? "" : " " + date);
    return l;
}

using S = ViewShow;
// Each of these arrays holds up to eight entries. Only the listed ones are filled and the rest
// keep their default values; several codes below share them.
constexpr std::array<ViewColumn, 8> kBillHeadColumns = {
    {{0, "BNK", S::Amount, 7, 0}, {9, "BDE", S::Date}, {20, "BSC", S::Account}, {56, "BTOT", S::Amount, 13, 2}}};
constexpr std::array<ViewHead, 8> kBillHeadHeads = {{{0, "Bill No."}, {9, "Date"}, {20, "Party"}, {60, "Amount"}}};
constexpr std::array<ViewColumn, 8> kBillLineColumns = {{{0, "BIC", S::Item},
                                                         {36, "BQY", S::Amount, 12, 3},
                                                         {49, "BQY1", S::Amount, 12, 3},
                                                         {62, "BPE", S::Amount, 14, 2}}};
constexpr std::array<ViewHead, 8> kOrderHeads = {
    {{0, "Item name"}, {36, "Quantity"}, {49, "Executed"}, {62, "Action"}}};
constexpr std::array<ViewColumn, 8> kOrderColumns = {
    {{0, "OPC", S::Item}, {36, "OQY", S::Amount, 12, 3}, {49, "OEX", S::Amount, 12, 3}, {62, "FLG"}}};
constexpr std::array<ViewColumn, 8> kTaxFormColumns = {{{0, "FFD", S::Date},
                                                        {11, "FFT"},
                                                        {20, "FBN"},
                                                        {29, "FBD", S::Date},
                                                        {40, "FBA", S::Amount, 13, 2},
                                                        {54, "FOA", S::Amount, 13, 2},
                                                        {68, "FFN"}}};

// Each entry's codes text lists the view codes it serves. Entries with .line build each row
// through that function over .source; the others show .columns of .source under .heads.
const ViewCode kCodesViewcodes[] = {
    {.codes = "V",
     .line = billLine,
     .heads = {{{0, "Bill No."}, {12, "Party"}, {56, "Amount"}, {65, "Payment"}}},
     .source = "btemp",
     .keys = billListKeys},
    // Bill headers: lists, cancelled bills, bill numbers and the temporary lists.
    {.codes = "\xA4",
     .heads = {{{0, "Bill No."}, {9, "Date"}, {20, "Party"}, {54, "Amount"}, {68, "Bags"}}},
     .source = "btemp",
     .columns = {{{0, "BNK", S::Amount, 7, 0},
                  {9, "BDE", S::Date},
                  {20, "BSC", S::Account},
                  {54, "BTOT", S::Amount, 13, 2},
                  {68, "BAG", S::Amount, 6, 0}}}},
    {.codes = "d",
     .heads = {{{0, "Bill No."}, {9, "Date"}, {20, "Amount(Rs.)"}, {34, "Customer Name & Address"}}},
     .source = "btemp",
     .columns =
         {{{0, "BNK", S::Amount, 7, 0}, {9, "BDE", S::Date}, {20, "BTOT", S::Amount, 13, 2}, {34, "BSC", S::Account}}}},
    {.codes = "PNbn", .heads = kBillHeadHeads, .source = "btemp", .columns = kBillHeadColumns},
    {.codes = "v",
     .heads = {{{0, "FIrm"}, {36, "Terms"}, {46, "Due Date"}, {57, "B.No."}}},
     .source = "btemp",
     .columns = {{{0, "BSC", S::Account}, {36, "D7"}, {46, "D6", S::Date}, {57, "BNK", S::Amount, 7, 0}}}},
    {.codes = "(",
     .heads = {{{0, "Bill No."}, {9, "Party"}, {40, "Quantity"}, {53, "FNL"}, {57, "BLD"}, {61, "Date"}}},
     .source = "btemp",
     .columns = {{{0, "BNK", S::Amount, 7, 0},
                  {9, "BSC", S::Account},
                  {40, "QYTOT", S::Amount, 12, 3},
                  {53, "DON", S::YesNo},
                  {57, "PFLAG", S::YesNo},
                  {61, "BDE", S::Date}}}},
    // Bill lines being entered or observed, and the temporary line lists.
    {.codes = "G\xC9",
     .heads = {{{0, "Item"}, {36, "Qty-1"}, {49, "Qty-2"}, {62, "Rate-1"}}},
     .source = "bills",
     .columns = kBillLineColumns},
    {.codes = "\x9A",
     .heads = {{{0, "Item"}, {36, "Qty-1"}, {49, "Qty-2"}, {62, "Rate"}}},
     .source = "tbill",
     .columns = kBillLineColumns},
    {.codes = "\x9F",
     .heads = {{{0, "Item"}, {36, "Quantity"}, {49, "Amount"}}},
     .source = "temp",
     .columns = {{{0, "BIC", S::Item}, {36, "BQY", S::Amount, 12, 3}, {49, "BAT", S::Amount, 13, 2}}}},
    {.codes = "7",
     .heads = {{{0, "Item/Title"}, {36, "Quantity"}, {49, "Unit"}, {55, "Rate"}}},
     .source = "bills",
     .columns = {{{0, "BIC", S::Item}, {36, "BQY", S::Amount, 12, 3}, {49, "BGQ"}, {55, "BPE", S::Amount, 14, 2}}}},
    {.codes = "C",
     .heads = {{{0, "Item"}, {36, "Quantity"}, {49, "Tax"}}},
     .source = "bills",
     .columns = {{{0, "BIC", S::Item}, {36, "BQY", S::Amount, 12, 3}, {49, "TAXT"}}}},
    {.codes = "%",
     .line = pointedLine,
     .heads = {{{0, "Bill no."}, {12, "Item"}, {38, "Quantity"}, {49, "Rate"}, {60, "Disc"}, {67, "Amount"}}},
     .source = "vcash"},
    {.codes = "\x99",
     .heads = {{{0, "Responsible"}, {27, "Sales man"}, {54, "Party"}}},
     .source = "mktg",
     .columns = {{{0, "RESP", S::Account}, {27, "BSM", S::Account}, {54, "BSC1", S::Account}}}},
    {.codes = "\x96", .heads = {{{0, "Narration"}}}, .source = "nara1", .columns = {{{0, "DESC"}}}},
    // Tax forms.
    {.codes = "Jj",
     .heads = {{{0, "Form Dt."},
                {11, "FormType"},
                {20, "Bill no."},
                {29, "Bill Dt"},
                {40, "Bill Amt."},
                {54, "Form Amt."},
                {68, "Remark"}}},
     .source = "forms",
     .columns = kTaxFormColumns},
    // Orders and enquiries.
    {.codes = "m",
     .heads = {{{0, "Party name"}, {36, "Group"}, {42, "Type"}, {47, "Validity"}}},
     .source = "order",
     .columns = {{{0, "OBC", S::Account}, {36, "IGP3"}, {42, "OTYPE"}, {47, "OED2", S::Date}}}},
    {.codes = "T",
     .heads = {{{0, "Validity"}, {11, "Group"}, {17, "Total Qty"}}},
     .source = "order",
     .columns = {{{0, "OED2", S::Date}, {11, "IGP3"}, {17, "OQY", S::Amount, 12, 3}}}},
    {.codes = "U",
     .heads = {{{0, "Item name"}, {36, "Receipt"}, {49, "Issue"}, {62, "Sale"}}},
     .source = "order",
     .columns = {{{0, "OPC", S::Item},
                  {36, "POQTY", S::Amount, 12, 3},
                  {49, "COQTY", S::Amount, 12, 3},
                  {62, "SOQTY", S::Amount, 12, 3}}}},
    {.codes = "t\xC8",
     .heads = {{{0, "Order no."}, {8, "Item Name"}, {50, "Pendg.Qty"}}},
     .source = "order",
     .columns = {{{0, "VNO", S::Amount, 6, 0}, {8, "OPC", S::Item}, {50, "NOQTY", S::Amount, 12, 3}}}},
    {.codes = "0A", .heads = kOrderHeads, .source = "order", .columns = kOrderColumns},
    {.codes = "a",
     .heads = {{{0, "Party name"}, {36, "Order No."}, {48, "Enquiry No."}}},
     .source = "order",
     .columns = {{{0, "OBC", S::Account}, {36, "VNO", S::Amount, 6, 0}, {48, "OREC2"}}}},
};

}  // namespace

// The table of sales view codes, offered to the browser by name.
const ViewCodeTable kSalesViewCodes = kCodesViewcodes;

}  // namespace kx
