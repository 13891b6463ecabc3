// The voucher list of the entry and the GST payment type of a posted line.
#include "accounts/ventry_list.h"

#include <cmath>
#include <string>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/settlement_list.h"
#include "billing/search.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The name of the account (blank when master does not hold it).
std::string masterAccountName(const std::string& code) {
    areas::Keep keep;
    // The code is brought to its master key form with books::key5 before the seek; when master
    // cannot be selected or the seek misses, the name is blank.
    if (!books::selectOrder(keep, "MASTER", "MCE") || !xb::dbSeek(Value::str(books::key5(code)), 0)) return {};
    return xb::rtrim(ftext("MNE"));
}

// Declared ahead because voucherList, defined before it, loops over it.
VoucherPick listFrom(const std::string& date, uint32_t at);

// A voucher line of the list (view codes X and 0xC2).
ViewLine voucherListLine() {
    // The amount is shown without sign: a negative TAT is a debit, anything else a credit, so
    // -1500 shows as 1500.00 Dr and 1500 as 1500.00 Cr.
    const double amt = viewFieldNum("TAT");
    const std::string account = viewField("TCE");
    ViewLine l;
    l.text = xb::dtoc(xb::dateFromDtos(viewField("TDE"))) + " " + xb::padr(viewField("VTYPE"), 1) +
             xb::strNum(viewFieldNum("VNO"), 7, 0) + " " + xb::padr(masterAccountName(account), 25) + " " +
             xb::padr(account, 5) + xb::strNum(std::fabs(amt), 13, 2) + (amt < 0 ? " Dr" : " Cr");
    return l;
}

// A line of one voucher (view code D); the narration of a posted line is read from the narration
// store, the buffer's from its own text.
ViewLine voucherEntryLine() {
    const double amt = viewFieldNum("TAT");
    // A DES field in the table the view reads marks the buffer. Without it, the narration is
    // looked up by the line's voucher key and line number.
    const std::string text =
        xb::rtrim(xb::fieldPos("DES") > 0 ? viewField("DES") : readNarration(viewField("TVR"), viewField("ENT")));
    ViewLine l;
    l.text = viewField("ENT") + " " + viewField("TCE") + " " + xb::padr(masterAccountName(viewField("TCE")), 22) + " " +
             (amt < 0 ? "DEBIT " : "CREDIT") + xb::strNum(std::fabs(amt), 12, 2) + " " + xb::padr(text, 24);
    // The line shows the narration cut to 24 characters; msg carries it whole.
    l.msg = text;
    return l;
}

const ViewCode kCodesVentryList[] = {
    {.codes = "X\xC2",
     .line = voucherListLine,
     .heads = {{{0, "Date"}, {11, "Srs   No."}, {21, "A/c head"}, {47, "Code"}, {59, "Amount"}}},
     .source = "trans"},
    {.codes = "D",
     .line = voucherEntryLine,
     .heads = {{{0, "Ent"}, {4, "Code"}, {10, "Name"}, {33, "Cr/Dr"}, {46, "Amount"}, {53, "Narration"}}},
     .source = "trans"},
};

}  // namespace

const ViewCodeTable kVoucherViewCodes = kCodesVentryList;

VoucherPick voucherList(const std::string& dateArg, uint32_t at) {
    std::string date = dateArg;
    for (;;) {
        VoucherPick p = listFrom(date, at);
        // Only Tab keeps the loop going. Any other key, Esc included, leaves with the pick as
        // chooseLine gave it.
        if (p.key != xb::K_TAB) return p;
        // The voucher found is listed from its date with the bar on it.
        areas::Keep keep;
        // When the search finds nothing, at and date stay as they were, so the same list comes
        // back with the bar where it was.
        if (keep.select("TRANS") && ESEARCH()) {
            at = xb::recNo();
            date = ftext("TDE");
        }
    }
}

namespace {

VoucherPick listFrom(const std::string& date, uint32_t at) {
    std::vector<VoucherPick> rows;
    std::vector<std::string> texts;
    {
        areas::Keep keep;
        if (books::selectOrder(keep, "TRANS", "TDE")) {
            // Seeking with the second argument 1 starts at the first line dated on or after date,
            // even when no line has that exact date.
            xb::dbSeek(Value::str(date), 1);
            for (; !xb::eof(); xb::dbSkip(1)) {
                const std::string tvr = ftext("TVR");
                // Rows whose key does not begin with "T" are skipped, so rows and texts stay index
                // for index.
                if (tvr.empty() || tvr[0] != 'T') continue;
                VoucherPick p{0, xb::recNo(), tvr, ftext("TDE"), ftextTrim("VTYPE"), ftext("O_FLG"), fnum("VNO")};
                // HVIEW1("X") formats the current trans record through voucherListLine, so
                // texts[i] is the text of rows[i].
                texts.push_back(HVIEW1("X").text);
                rows.push_back(std::move(p));
            }
        }
    }
    const LineList l{.top = 6,
                     .left = 0,
                     .bottom = 20,
                     .right = 79,
                     .title = "Add new voucher or select for correction",
                     .first = "<Add Voucher>",
                     .heading = HVIEW("X"),
                     .footer =
                         "<Del>=Cancel <F1>=GST type <F3>=Print <F6>=Series <F7>=Selective <F9>=Summary "
                         "<F10>=Final <Tab>=Search",
                     .keys = {xb::K_DEL, xb::K_F1, xb::K_F3, xb::K_F6, xb::K_F7, xb::K_F9, xb::K_F10, xb::K_TAB}};
    // start stays -1 when no row has record at (always so for at 0), which leaves the bar on "<Add
    // Voucher>".
    int start = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rec == at) start = int(i);
    const LineChoice c = chooseLine(l, texts, start);
    // A negative index ("<Add Voucher>" or nothing chosen) gives an empty pick carrying only the
    // key.
    VoucherPick out = c.index >= 0 ? rows[size_t(c.index)] : VoucherPick{};
    out.key = c.key;
    return out;
}

}  // namespace

std::string pickGstPaymentType() {
    SpcCall gst;
    gst.options = {"IGST    ", "CGST    ", "SGST    ", "CESS    ", "Interest",
                   "LateFee ", "Penalty ", "Others  ", "N.A.    "};
    gst.row = 10;
    gst.col = 60;
    gst.count = 9;
    SPC(gst);
    // The choice is a zero-based index. The first option ("0", IGST) gives "1", and the ninth
    // ("8", N.A.) gives "9".
    return gst.esc ? std::string() : std::to_string(std::atoi(gst.choice.c_str()) + 1);
}

void storeGstPaymentType(uint32_t rec, const std::string& type) {
    areas::Keep keep;
    // An empty type (the picker left with Esc) or record 0 writes nothing and takes no lock.
    if (type.empty() || rec == 0 || !keep.select("TRANS")) return;
    xb::dbGoTo(rec);
    RECLOCK();
    // The record is gone to again after the lock, as storeDiscountHeads does, so that the field is
    // written into rec.
    xb::dbGoTo(rec);
    xb::fieldPut("GSTPMT", Value::str(type));
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace kx
