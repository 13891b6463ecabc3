// Stock voucher entry: checks, automatic consumption, edits, claims, cancellation and production
// from a day's sales.
#include "accounts/stock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accounts/godown.h"
#include "accounts/lots.h"
#include "accounts/stock_row.h"
#include "billing/voucher_hook.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The claim kind of stock vouchers in the in-use register.
constexpr std::string_view kClaimKind = "s";

// Date values become their DTOS text and strings are trimmed; anything else yields an empty
// string, which callers treat as "no bound".
std::string dateText(const Value& v) {
    if (v.isDate()) return xb::dateToDtos(v.j());
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

std::string shown(std::string_view dtos) { return DTFORMAT(dtos); }

// Leaves the alias selected and its order changed, so callers wrap it in an areas::Keep. It is
// false when the alias cannot be selected.
bool seekIn(const char* alias, const char* keyField, const std::string& key) {
    if (!areas::select(alias)) return false;
    SETORDER(keyField);
    return xb::dbSeek(Value::str(key), 0);
}

void putStr(const char* f, const std::string& v) { xb::fieldPut(f, Value::str(v)); }

// Only an explicit "N" (after trim and upper-casing) withholds a right, so a blank right still
// permits.
bool allowed(const xb::Var& right) { return xb::upper(xb::alltrim(right.text())) != "N"; }

// Appends a buffer line of trans2 and returns its record.
uint32_t appendLine(const std::vector<std::pair<const char*, Value>>& fields) {
    // The Keep restores the caller's area afterwards. The returned record number is what
    // TPACKING's RECT, TBPAID2's BTOT1 and the SOLD update use to point back at this line.
    areas::Keep keep;
    keep.select("TRANS2");
    xb::dbAppend();
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
    xb::dbCommit();
    return xb::recNo();
}

// The live godown rows of a voucher key, in line order.
std::vector<StockRow> voucherRowsStock(const std::string& key) {
    // The key must be padded exactly like GVR (loadStockVoucher pads to 8), since the scan stops
    // at the first row whose GVR differs. Deleted rows are skipped.
    std::vector<StockRow> out;
    areas::Keep keep;
    if (!keep.select("GODOWN")) return out;
    SETORDER("GVR");
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("GVR") == key; xb::dbSkip(1))
        if (!xb::deleted()) out.push_back(readStockRow());
    return out;
}

// The packing rows of an owner key.
std::vector<StockRow> lotRowsOf(const std::string& owner) {
    // The owner is a voucher key followed by a line's ENT. PACKING is opened with its two indexes
    // when no area holds it.
    std::vector<StockRow> out;
    areas::Keep keep;
    areas::OpenIfNeeded pk("PACKING", "pack1", "pack2");
    if (!keep.select("PACKING")) return out;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(owner), 0); !xb::eof() && ftext("ROEN") == owner; xb::dbSkip(1))
        if (!xb::deleted()) out.push_back(readStockRow());
    return out;
}

// The quantity issued from a lot (its live issue rows).
double issuedFrom(const std::string& lotNo) {
    // Sums IQY over the live "I" rows of the lot through index 2. It yields 0 when PACKING cannot
    // be selected, since it does not open the table itself.
    areas::Keep keep;
    if (!keep.select("PACKING")) return 0;
    xb::dbSetOrder(2);
    double q = 0;
    for (xb::dbSeek(Value::str(lotNo), 0); !xb::eof() && ftext("LOTNO") == lotNo; xb::dbSkip(1))
        if (!xb::deleted() && ftext("ACT") == "I") q += fnum("IQY");
    return q;
}

// Calls line on each live line of the bills (keys) in the lines table alias (opened with its
// key index when no area holds it), standing on the line. False when the table is not there.
template <class Line>
bool forBillLines(const char* alias, const char* index, const std::vector<std::string>& bills, Line line) {
    // Each bill is padded to 7 to match BBN. A bill listed twice has its lines visited twice.
    areas::Keep keep;
    areas::OpenIfNeeded t(alias, index);
    if (!keep.select(alias)) return false;
    xb::dbSetOrder(1);
    for (const std::string& bill : bills) {
        const std::string k = xb::padr(bill, 7);
        for (xb::dbSeek(Value::str(k), 0); !xb::eof() && ftext("BBN") == k; xb::dbSkip(1))
            if (!xb::deleted()) line();
    }
    return true;
}

// Gives the product's IPE2 cost, or 0 when the item is missing or PRODUCT cannot be selected.
double productCost(const std::string& item) {
    areas::Keep keep;
    if (!keep.select("PRODUCT")) return 0;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(item, 5)), 0) ? fnum("IPE2") : 0;
}

// Example: 2.5 × 0.3333 = 0.83325 becomes 833.25, rounds to 833, and gives 0.833.
double round3(double v) { return std::round(v * 1000) / 1000; }

}  // namespace

// Returns the field untrimmed, and empty when PRODUCT is missing or the item is not found.
std::string productField(const std::string& item, const char* field) {
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", "xiic");
    if (!keep.select("PRODUCT")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(item, 5)), 0)) return {};
    return ftext(field);
}

// The key is the kind character plus the item padded to 5, compared with ACT0+IIC. RAW_EXPR is
// read only when the table has that field.
std::vector<RecipeRow> recipeOf(const std::string& item, char kind) {
    std::vector<RecipeRow> out;
    areas::Keep keep;
    areas::OpenIfNeeded b("BPROD", "bprod");
    if (!keep.select("BPROD")) return out;
    const std::string key = std::string(1, kind) + xb::padr(item, 5);
    const bool hasExpr = xb::fieldPos("RAW_EXPR") > 0;
    // The sales program keeps the table open without its index: the rows are then read in turn.
    const bool indexed = xb::ordCount() > 0;
    // Indexed, the seek lands on the first matching row and the loop below stops at the first
    // non-match. Unindexed, every row from the top is checked and the matches are kept wherever
    // they lie.
    if (indexed) {
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(key), 0);
    } else {
        xb::dbGoTop();
    }
    for (; !xb::eof(); xb::dbSkip(1)) {
        const bool match = ftext("ACT0") + ftext("IIC") == key;
        if (!match && indexed) break;
        if (match && !xb::deleted())
            out.push_back({ftext("IIC1"), fnum("QTY"), ftextTrim("ACT"), hasExpr ? ftextTrim("RAW_EXPR") : ""});
    }
    return out;
}

// Any action other than Add or Change is checked against the delete right.
std::string stockRightsRefusal(StockAction action, std::string_view dateArg, std::string_view series) {
    const xb::Var& right = action == StockAction::Add      ? rs::Z_ADD
                           : action == StockAction::Change ? rs::Z_CHG
                                                           : rs::Z_DEL;
    const std::string date = xb::alltrim(dateArg);
    const std::string from = dateText(rs::Z_DATE1.value()), to = dateText(rs::Z_DATE2.value());
    // The bounds are DTOS texts, so plain string comparison orders them by date. An empty bound is
    // not enforced.
    if (!allowed(right) || (!from.empty() && date < from) || (!to.empty() && date > to))
        return "Un-authorised handling";
    const std::string svou = xb::alltrim(rs::Z_SVOU.text());
    const std::string s = xb::alltrim(series);
    // Z_SVOU lists the permitted first characters of a series. With "AB", series "B1" passes and
    // "C2" is refused. A blank series is refused whenever the list is not empty.
    if (!svou.empty() && (s.empty() || svou.find(s[0]) == std::string::npos)) return "Voucher series not allowed";
    return {};
}

std::string stockDateRefusal(std::string_view dateArg) {
    const std::string date = xb::alltrim(dateArg);
    const std::string first = dateText(rs::DATE1.value()), last = dateText(rs::DATE2.value());
    // A date not exactly eight characters long is refused whatever the bounds.
    if (date.size() != 8 || (!first.empty() && date < first) || (!last.empty() && date > last)) return "Invalid date ";
    return {};
}

std::string stockNumberRefusal(std::string_view series, std::string_view date, double number) {
    if (number <= 0) return "Invalid voucher no.:";
    uint32_t rec = 0;
    // CHKNUM returning false means the number is free, so there is no refusal. Otherwise rec
    // points at the GODOWN row that holds it.
    if (!CHKNUM(series, date, "l", number, &rec)) return {};
    std::string on;
    {
        areas::Keep keep;
        // When rec is 0 or GODOWN cannot be selected, the message carries an empty date.
        if (keep.select("GODOWN") && rec > 0) {
            xb::dbGoTo(rec);
            on = ftext("GDE");
        }
    }
    return " Bill no. already specified on " + shown(on);
}

Activity activityOf(std::string_view codeArg) {
    Activity a;
    // Only the first character counts; the appended space turns an empty code into " ". Both "a"
    // and blank return an Activity with an empty code, which callers read as invalid.
    const std::string code = xb::left(std::string(codeArg) + " ", 1);
    if (code == "a" || code == " ") return a;
    areas::Keep keep;
    // Activities are SYSFIRM rows whose VN is "5" followed by the code. The name keeps at most 8
    // characters and the movement 1.
    if (!seekIn("SYSFIRM", "VN", "5" + code)) return a;
    a.code = code;
    a.name = xb::left(ftextRtrim("VV"), 8);
    a.movement = xb::left(ftext("VV1") + " ", 1);
    return a;
}

// The checks run in this order and the first failure is the one returned.
std::string stockLineRefusal(const StockLineInput& in, std::string_view voucherDate) {
    const Activity act = activityOf(in.activity);
    if (act.code.empty()) return "Invalid activity code:" + xb::alltrim(in.activity);
    // An opening-quantity line must carry the first date of the period, when DATE1 is set.
    if (act.code == "N") {
        const std::string first = dateText(rs::DATE1.value());
        if (!first.empty() && xb::alltrim(voucherDate) != first)
            return "Opening quantity should be entered on " + shown(first);
    }
    {
        areas::Keep keep;
        areas::OpenIfNeeded p("PRODUCT", "xiic");
        if (xb::alltrim(in.item).empty() || !seekIn("PRODUCT", "IIC", xb::padr(in.item, 5)))
            return "Such product not exists";
    }
    const std::string head = xb::alltrim(in.stockHead);
    // Stock heads start with '0', and the head must also exist in MASTER.
    if (head.empty() || head[0] != '0') return "Only Stock a/c code permissible";
    {
        areas::Keep keep;
        areas::OpenIfNeeded m("MASTER", "mce");
        if (!seekIn("MASTER", "MCE", xb::padr(head, 5))) return "Not a valid stock code:" + head;
    }
    // The godown is checked only when I_GOD is "Y".
    if (rs::I_GOD.text() == "Y")
        if (std::string why = godownRefusal(in.godown); !why.empty()) return why;
    // Written as a negation so that a NaN quantity is refused too.
    if (!(in.qty > 0)) return "Invalid quantity:";
    if (in.cost < 0) return "Invalid cost price ";
    // An opening line at zero cost is accepted only when MVL0 is "8".
    if (act.code == "N" && in.cost == 0 && xb::alltrim(rs::MVL0.text()) != "8") return "Invalid cost price ";
    return {};
}

std::string godownRefusal(std::string_view code) {
    const std::string god = xb::alltrim(code);
    // Godown codes start with 'D'. A deleted AREA1 row counts as not found.
    if (god.empty() || god[0] != 'D') return " Invalid name";
    areas::Keep keep;
    areas::OpenIfNeeded a("AREA1", "ace1");
    if (!seekIn("AREA1", "ACE", xb::padr(god, 5)) || xb::deleted())
        return "Such godown/shop/barnch name does not exists";
    return {};
}

namespace {

// The transfer mark of trans2 rows.
constexpr const char* kTransferMark = "TVR1";

// Movement "0" (receipt) and "1" (issue) are opposites; any other pair is not.
bool opposite(const std::string& a, const std::string& b) { return (a == "0" && b == "1") || (a == "1" && b == "0"); }

}  // namespace

// The first pass scans every row in natural order, deleted ones included, for the highest numeric
// mark. Non-numeric marks count as 0 through atol.
bool pairTransferLines(uint32_t source, uint32_t copy) {
    areas::Keep keep;
    if (!keep.select("TRANS2")) return false;
    xb::dbSetOrder(0);
    long last = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) last = std::max(last, std::atol(ftextTrim(kTransferMark).c_str()));
    xb::dbGoTo(source);
    const std::string from = ftextTrim("DDT");
    const bool free = ftextTrim(kTransferMark).empty();
    // The copy's mark is cleared even when no pairing follows.
    xb::dbGoTo(copy);
    putStr(kTransferMark, "");
    xb::dbCommit();
    // Pairing needs an unmarked source and opposite movements. Otherwise the result is false and
    // only the copy was changed.
    if (!free || !opposite(from, ftextTrim("DDT"))) return false;
    // Both rows get the next mark. With marks 3 and 7 present, they become "8".
    const std::string mark = std::to_string(last + 1);
    for (const uint32_t r : {source, copy}) {
        xb::dbGoTo(r);
        putStr(kTransferMark, mark);
    }
    xb::dbCommit();
    return true;
}

// If TRANS2 cannot be selected, nothing is checked and there is no refusal.
std::string transferBalanceRefusal() {
    // Per transfer, per item: receipts less issues.
    std::map<std::pair<std::string, std::string>, double> net;
    {
        areas::Keep keep;
        if (!keep.select("TRANS2")) return {};
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            const std::string mark = ftextTrim(kTransferMark);
            if (xb::deleted() || mark.empty()) continue;
            const std::string movement = ftextTrim("DDT");
            // Movements other than "0" or "1" add nothing to a transfer's balance.
            const double sign = movement == "0" ? 1 : movement == "1" ? -1 : 0;
            net[{mark, xb::alltrim(ftext("DIC"))}] += sign * fnum("DQY");
        }
    }
    // The map is ordered by mark text, so the first unbalanced pair in that order is the one
    // reported. Example: a receipt of 10 and an issue of 9.5 under one mark leave 0.5, which is
    // refused.
    for (const auto& [key, qty] : net)
        if (std::fabs(qty) >= 0.0005)
            return "Godown transfer of item " + key.second + " does not balance: nothing saved";
    return {};
}

// Only products whose SGSTSALE starts with 'G' get a default head.
std::string defaultStockHead(std::string_view item) {
    const std::string goods = productField(std::string(item), "SGSTSALE");
    if (goods.empty() || goods[0] != 'G') return {};
    const std::string head = stockHeadOf(goods);
    // When stockHeadOf hands back the goods code itself padded to 5, no head is used.
    return head == xb::padr(goods, 5) ? std::string() : head;
}

// Item, quantity and date come from the given TRANS2 line. It returns 0 when TRANS2 cannot be
// selected or the item has no recipe.
int addConsumptionLines(uint32_t line) {
    std::string item, date;
    double qty = 0;
    {
        areas::Keep keep;
        if (!keep.select("TRANS2")) return 0;
        xb::dbGoTo(line);
        item = ftext("DIC");
        qty = fnum("DQY");
        date = ftext("TDE");
    }
    int added = 0;
    for (const RecipeRow& c : recipeOf(item)) {
        // Recipe rows with act "2" add no line. Act "0" is consumed (an issue, TTE "C"); any other
        // act is produced (a receipt, TTE "B").
        if (c.act == "2") continue;
        const bool consumed = c.act == "0";
        const std::string goods = productField(c.item, "IGC");
        std::string head = stockHeadOf(goods);
        // Falls back to the product's default head when IGC has no stock head starting with '0'.
        if (head.empty() || head[0] != '0') head = defaultStockHead(c.item);
        appendLine({{"TTE", Value::str(consumed ? "C" : "B")},
                    {"DDT", Value::str(consumed ? "1" : "0")},
                    {"DIC", Value::str(c.item)},
                    {"TCE", Value::str(head)},
                    {"TDE", Value::str(date)},
                    {"DQY", Value::num(round3(qty * c.qty))},
                    {"GPE", Value::num(productCost(c.item))},
                    {"GPD", Value::str("C")},
                    {"DES", Value::str(consumed ? "By consumption" : "By production")}});
        ++added;
    }
    return added;
}

// Purchase lines with a blank item are skipped. Quantities are taken as absolute values and the
// activity's movement gives the direction. The lines are gathered during the PBILLS scan and
// appended only after it ends.
int addPurchaseLines(const std::vector<std::string>& bills, const Activity& a, std::string_view godown,
                     std::string_view date) {
    std::vector<std::vector<std::pair<const char*, Value>>> lines;
    forBillLines("PBILLS", "pbbn", bills, [&] {
        if (xb::alltrim(ftext("BIC")).empty()) return;
        std::string head = stockHeadOf(ftext("BGC"));
        if (head.empty() || head[0] != '0') head = defaultStockHead(ftext("BIC"));
        lines.push_back({{"TTE", Value::str(a.code)},
                         {"DDT", Value::str(a.movement)},
                         {"DIC", Value::str(ftext("BIC"))},
                         {"TCE", Value::str(head)},
                         {"DET", Value::str(std::string(godown))},
                         {"TDE", Value::str(std::string(date))},
                         {"DQY", Value::num(std::fabs(fnum("BQY")))},
                         {"GPE", Value::num(fnum("BPE"))}});
    });
    for (const auto& f : lines) appendLine(f);
    return int(lines.size());
}

// The key is padded to 8. A voucher with no live rows returns 0 and leaves the buffers untouched.
int loadStockVoucher(std::string_view keyArg) {
    const std::string key = xb::padr(keyArg, 8);
    const std::vector<StockRow> rows = voucherRowsStock(key);
    if (rows.empty()) return 0;
    {
        areas::Keep keep;
        // Zapping all three buffers keeps rows of a previously loaded voucher from mixing with
        // this one.
        for (const char* t : {"TRANS2", "TPACKING", "TBPAID2"})
            if (keep.select(t)) xb::dbZap();
    }
    const StockRow& first = rows.front();
    // The voucher's date, type and number come from its first row.
    rs::XDT.setPublic(Value::str(first.text("GDE")));
    rs::MVTYPE.setPublic(Value::str(first.text("VTYPE")));
    rs::MVNO.set(Value::num(first.num("VNO")));
    std::vector<Value> bags;
    for (const StockRow& r : rows) {
        const std::string ent = r.text("ENT");
        // Godown field names are mapped onto the buffer's. For example, GSH goes to TCE, GFLAG to
        // TDE1 and GOODS to DCC.
        const uint32_t line = appendLine({{"TVR", Value::str(key)},
                                          {"ENT", Value::str(ent)},
                                          {"TDE", Value::str(r.text("GDE"))},
                                          {"TCE", Value::str(r.text("GSH"))},
                                          {"DQY", Value::num(r.num("GQY"))},
                                          {"DES", Value::str(r.text("GNN"))},
                                          {"DIC", Value::str(r.text("GPC"))},
                                          {"TTE", Value::str(r.text("GOC"))},
                                          {"DDT", Value::str(r.text("GAF"))},
                                          {"DET", Value::str(r.text("GOD"))},
                                          {"BQY1", Value::num(r.num("BQY1"))},
                                          {"BQY2", Value::num(r.num("BQY2"))},
                                          {"GSC", Value::str(r.text("GSC"))},
                                          {"GPE", Value::num(r.num("GPE"))},
                                          {"OEN", Value::str(r.text("OEN"))},
                                          {"EXQT", Value::num(r.num("EXQT"))},
                                          {"SIZERULE", Value::str(r.text("SIZERULE"))},
                                          {"GPD", Value::str(r.text("GPD"))},
                                          {"GBASE", Value::str(r.text("GBASE"))},
                                          {"GDL", Value::str(r.text("GDL"))},
                                          {"RATIO", Value::num(r.num("RATIO"))},
                                          {"BAGS", Value::num(r.num("BAGS"))},
                                          {"MRATIO", Value::num(r.num("MRATIO"))},
                                          {"YRATIO", Value::num(r.num("YRATIO"))},
                                          {"TDE1", Value::str(r.text("GFLAG"))},
                                          {"DCC", Value::str(r.text("GOODS"))}});
        // The line's lots: receipts keep their record; an issued receipt is marked.
        double sold = 0;
        // Issues rows are copied too, but only receipts look up what was issued from their lot.
        for (const StockRow& lot : lotRowsOf(key + ent)) {
            const bool receipt = lot.text("ACT") == "R";
            const double issued = receipt ? issuedFrom(lot.text("LOTNO")) : 0;
            sold += issued;
            areas::Keep keep;
            keep.select("TPACKING");
            xb::dbAppend();
            // Only the fields TPACKING has are copied. RECT then ties the lot to its buffer line.
            for (const auto& [n, v] : lot.fields)
                if (xb::fieldPos(n) > 0) xb::fieldPut(n, v);
            xb::fieldPut("RECT", Value::num(line));
            // A receipt keeps its PACKING record number in P_REC1, an issue keeps 0. HDF4 marks a
            // receipt something was issued from.
            xb::fieldPut("P_REC1", Value::num(receipt ? double(lot.rec) : 0));
            putStr("HDF4", issued > 0 ? "Y" : " ");
            xb::dbCommit();
        }
        // SOLD is what lineRemovalRefusal and quantityChangeRefusal later test.
        if (sold > 0) {
            areas::Keep keep;
            keep.select("TRANS2");
            xb::dbGoTo(line);
            xb::fieldPut("SOLD", Value::num(sold));
            xb::dbCommit();
        }
        // Its cost-centre shares.
        {
            areas::Keep keep;
            areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2");
            std::vector<StockRow> shares;
            if (keep.select("BPAID")) {
                xb::dbSetOrder(1);
                // Share keys replace the voucher key's first character with "I", then add the
                // line's ENT.
                const std::string sk = "I" + key.substr(1, 7) + ent;
                for (xb::dbSeek(Value::str(sk), 0); !xb::eof() && ftext("TVR") + ftext("ENT") == sk; xb::dbSkip(1))
                    if (!xb::deleted()) shares.push_back(readStockRow());
            }
            if (keep.select("TBPAID2"))
                for (const StockRow& s : shares) {
                    xb::dbAppend();
                    for (const char* f : {"TAT", "BBN", "BBN0", "BTE"}) xb::fieldPut(f, s.get(f));
                    // BTOT1 ties each share to its buffer line.
                    xb::fieldPut("BTOT1", Value::num(line));
                    xb::dbCommit();
                }
        }
        // One narration per row, in row order, so AD_BAG's elements line up with the TRANS2 lines.
        bags.push_back(Value::str(readNarration(key, ent)));
    }
    xb::assignMemvar("AD_BAG", Value::array(std::move(bags)));
    return int(rows.size());
}

// Refuses when any receipt lot of any live line has had something issued from it.
std::string cancellationRefusal(std::string_view keyArg) {
    const std::string key = xb::padr(keyArg, 8);
    for (const StockRow& r : voucherRowsStock(key))
        for (const StockRow& lot : lotRowsOf(key + r.text("ENT")))
            if (lot.text("ACT") == "R" && issuedFrom(lot.text("LOTNO")) > 0)
                return "Items of stock voucher already sold ,cancellation dis-allowed";
    return {};
}

std::string lineRemovalRefusal(uint32_t line) {
    areas::Keep keep;
    // Relies on SOLD having been filled by loadStockVoucher. When TRANS2 cannot be selected,
    // nothing is refused.
    if (!keep.select("TRANS2")) return {};
    xb::dbGoTo(line);
    if (fnum("SOLD") > 0) return "Item " + xb::alltrim(ftext("DIC")) + " already sold ,cancellation dis-allowed";
    return {};
}

std::string quantityChangeRefusal(uint32_t line, double qty) {
    areas::Keep keep;
    if (!keep.select("TRANS2")) return {};
    xb::dbGoTo(line);
    // An unsold line may change freely. A sold one may keep only its quantity, within 0.0000005.
    if (fnum("SOLD") > 0 && std::fabs(fnum("DQY") - qty) > 0.0000005) return "Some qty of item lots has been sold";
    return {};
}

std::string claimStockVoucher(std::string_view key) {
    // CHKOPEN gives the node holding the claim. The claim counts as ours when no node is named or
    // when it matches this node's folder, compared without regard to case.
    const std::string node = CHKOPEN(kClaimKind, key, true);
    if (node.empty() || xb::upper(node) == xb::upper(xb::rtrim(folders::ydi()))) return {};
    return "stock voucher is being modified/viewed at another node :" + node;
}

void releaseStockVouchers() { CHKOPEN(kClaimKind, "", false); }

// Dates are compared as DTOS text. The earliest row on or after the date wins, and among rows of
// the same date the first one found is kept.
StockRowFound firstStockRowOfItem(std::string_view itemArg, std::string_view dateArg) {
    const std::string item = xb::padr(itemArg, 5), date = xb::alltrim(dateArg);
    StockRowFound found;
    {
        areas::Keep keep;
        if (keep.select("GODOWN")) {
            SETORDER("GPC");
            for (xb::dbSeek(Value::str(item), 0); !xb::eof() && ftext("GPC") == item; xb::dbSkip(1)) {
                if (xb::deleted()) continue;
                const std::string d = ftext("GDE");
                if (d < date || (!found.date.empty() && d >= found.date)) continue;
                found.date = d;
                found.key = ftext("GVR");
            }
        }
    }
    if (!found.date.empty()) return found;
    // Without a row, the message names the item by its IIN from PRODUCT, or by the trimmed
    // argument when the item is missing.
    std::string name = xb::alltrim(itemArg);
    areas::Keep keep;
    if (keep.select("PRODUCT")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(item), 0)) name = xb::alltrim(ftext("IIN"));
    }
    found.why = "Item " + name + " not found";
    return found;
}

void refuseClaimedStockVoucher(std::string_view key, const std::string& why) {
    // Only user code "0" is offered "X" to remove the claim; other users just see the warning.
    const bool admin = xb::alltrim(rs::MUCODE.text()) == "0";
    const std::string answer = xb::upper(BWARN(23, admin ? why + rs::V_1.text() + "X=To remove" : why));
    if (admin && answer == "X") removeClaim(kClaimKind, key);
}

int productionFromSales(const std::vector<std::string>& bills, std::string_view dateArg) {
    const std::string date = xb::alltrim(dateArg);
    // When MVL is "A", BILLS lines with PTYPE "1" are left out of the day's totals.
    const bool editionA = xb::upper(xb::alltrim(rs::MVL.text())) == "A";
    // The day's sales per item.
    std::map<std::string, double> sold;
    // If the BILLS table is not there, it returns 0 before anything changes.
    if (!forBillLines("BILLS", "bbn", bills, [&] {
            if (!(editionA && ftextTrim("PTYPE") == "1")) sold[ftext("BIC")] += fnum("BQY");
        }))
        return 0;
    // The day's earlier automatic vouchers go first.
    {
        std::vector<std::string> earlier;
        areas::Keep keep;
        if (!keep.select("GODOWN")) return 0;
        SETORDER("GVR");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            // Only the date's rows flagged P_FLG "Y" with activity "B" or "C" qualify.
            if (xb::deleted() || ftextTrim("P_FLG") != "Y" || ftext("GDE") != date) continue;
            const std::string g = ftextTrim("GOC");
            // In GVR order a voucher's rows are adjacent, so comparing with the last key collects
            // each voucher once.
            if ((g == "B" || g == "C") && (earlier.empty() || earlier.back() != ftext("GVR")))
                earlier.push_back(ftext("GVR"));
        }
        // The earlier vouchers are passed to RGOD before any new ones are built.
        for (const std::string& k : earlier) RGOD(k);
    }
    int made = 0;
    for (const auto& [item, qty] : sold) {
        const std::vector<RecipeRow> recipe = recipeOf(item);
        // Items without a recipe, or whose net quantity is not positive, make no voucher.
        if (recipe.empty() || qty <= 0) continue;
        {
            areas::Keep keep;
            for (const char* t : {"TRANS2", "TPACKING", "TBPAID2"})
                if (keep.select(t)) xb::dbZap();
        }
        // The item's own receipt takes its head from SGSTSALE and its components from SGSTPURCH,
        // with no default-head fallback.
        const std::string head = stockHeadOf(productField(item, "SGSTSALE"));
        appendLine({{"TTE", Value::str("B")},
                    {"DDT", Value::str("0")},
                    {"DIC", Value::str(item)},
                    {"TCE", Value::str(head)},
                    {"TDE", Value::str(date)},
                    {"DQY", Value::num(qty)},
                    {"GPE", Value::num(productCost(item))},
                    {"GPD", Value::str("P")},
                    {"DES", Value::str("By production")}});
        for (const RecipeRow& c : recipe) {
            if (c.act == "2") continue;
            const bool consumed = c.act == "0";
            appendLine({{"TTE", Value::str(consumed ? "C" : "B")},
                        {"DDT", Value::str(consumed ? "1" : "0")},
                        {"DIC", Value::str(c.item)},
                        {"TCE", Value::str(stockHeadOf(productField(c.item, "SGSTPURCH")))},
                        {"TDE", Value::str(date)},
                        {"DQY", Value::num(round3(qty * c.qty))},
                        {"GPE", Value::num(productCost(c.item))},
                        {"GPD", Value::str(consumed ? "C" : "P")},
                        {"DES", Value::str(consumed ? "By consumption" : "By production")}});
        }
        // TGOD reads these globals. MVNO 0 goes with each new voucher.
        rs::XCW.setPublic(Value::str("N"));
        rs::XDT.setPublic(Value::str(date));
        rs::MVNO.set(Value::num(0));
        // A voucher counts as made only when TGOD returns no message.
        if (TGOD(false, true).empty()) ++made;
    }
    {
        // The buffers are emptied at the end so the last item's lines do not linger.
        areas::Keep keep;
        for (const char* t : {"TRANS2", "TPACKING", "TBPAID2"})
            if (keep.select(t)) xb::dbZap();
    }
    return made;
}

}  // namespace kx
