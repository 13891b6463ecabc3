// The stock-voucher screens: the first menu, the date, the day's voucher list, the voucher's
// series, number and lines, finishing, cancellation and production from the day's sales.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/lots.h"
#include "accounts/packing.h"
#include "accounts/stock.h"
#include "accounts/stock_print.h"
#include "accounts/stock_row.h"
#include "billing/voucher_hook.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

// Shows the prompt on row 23, then edits v in place at row and col under the picture given by
// mode. back reports that the operator stepped back to the previous field. Returns false only when
// the edit was left with Esc, so callers test the result first and back second.
bool askStockField(int row, int col, std::string_view prompt, xb::Value& v, bool& back, std::string_view mode) {
    WARN(23, prompt);
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = std::string(mode);
    GETS(v, f);
    back = f.back;
    return !f.esc;
}

namespace {

using xb::Value;

}  // namespace

// True when MVL, trimmed and upper-cased, is "K". The constructor uses it to choose the item index
// "kiic" instead of "xiic".
bool StockTables::editionK() { return xb::upper(xb::alltrim(rs::MVL.text())) == "K"; }

// caller_ records the area selected on entry so that the constructor and the destructor can both
// return to it. Firm tables come from folder x. Node work tables come from folder y, which falls
// back to x when it is empty.
StockTables::StockTables() : caller_(xb::currentArea()) {
    const std::string x = folders::xdi();
    std::string y = folders::ydi();
    if (y.empty()) y = x;
    // The items first, in work area 3 when it is free, where the stored formulas read them.
    const std::pair<const char*, std::vector<const char*>> firm[] = {
        {"PRODUCT", {StockTables::editionK() ? "kiic" : "xiic"}},
        {"GODOWN", {"gde", "gvr", "gpc", "gvno"}},
        {"MASTER", {"mce"}},
        {"STOCK1", {"cde3", "cde3a"}},
        {"STOCK2", {"cde4"}},
        {"PACKING", {"pack1", "pack2"}},
        {"SYSFIRM", {"sysfirm"}},
        {"AREA1", {"ace1"}},
        {"BPROD", {"bprod"}},
        {"BPAID", {"bpaid1", "bpaid2"}},
        {"NARA", {"nara"}},
        {"BILLS", {"bbn"}},
        {"BTEMP", {"bde", "bbn1"}},
        {"PBTEMP", {"pbsc", "pbde", "pbbn1"}},
        {"PBILLS", {"pbbn"}},
        {"NARA1", {"nara1"}},
    };
    // A table already open under its alias is skipped. It is then never added to opened_, so the
    // destructor closes only what this constructor opened. A table that fails to open is also
    // skipped without a message. Each table that does open gets its listed index files from x and
    // order 1.
    for (const auto& [alias, indexes] : firm) {
        if (xb::areaOf(alias) > 0) continue;
        // PRODUCT takes kItemArea only when that area is unused. Every other table, and PRODUCT
        // when that area is taken, goes to area 0 and is opened with the new-area flag.
        xb::dbSelectArea(kItemArea);
        const bool inItemArea = std::string_view(alias) == "PRODUCT" && !xb::used();
        if (!inItemArea) xb::dbSelectArea(0);
        if (!xb::dbUseArea(!inItemArea, x + "\\" + xb::lower(alias), alias, 1)) continue;
        for (const char* i : indexes) xb::dbSetIndex(x + "\\" + i);
        xb::dbSetOrder(1);
        opened_.push_back(xb::currentArea());
    }
    // The work tables of the node: the buffer, the lot rows and the cost-centre shares.
    for (const auto& [alias, from] : {std::pair{"TRANS2", ""}, {"TPACKING", "PACKING"}, {"TBPAID2", "BPAID"}}) {
        // A work table missing on disk is built from the open firm table named beside it. The
        // structure is copied, and TPACKING gains RECT, P_REC1 and HDF4 while TBPAID2 gains BTOT1.
        // TRANS2 names no source, so it is never built here. When its file is absent, the open
        // fails and it is skipped.
        if (xb::areaOf(alias) > 0) continue;
        const std::string file = y + "\\" + xb::lower(alias);
        if (!std::string_view(from).empty() && !xb::fileExists(file + ".dbf") && xb::areaOf(from) > 0) {
            xb::dbSelectArea(std::string_view(from));
            auto fields = xb::dbStruct();
            if (std::string_view(alias) == "TPACKING")
                fields.insert(fields.end(), {{"RECT", 'N', 8, 0}, {"P_REC1", 'N', 8, 0}, {"HDF4", 'C', 1, 0}});
            if (std::string_view(alias) == "TBPAID2") fields.push_back({"BTOT1", 'N', 8, 0});
            xb::dbCreate(file, fields);
        }
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, file, alias, 0)) continue;
        opened_.push_back(xb::currentArea());
    }
    // Every table above selects its own area, so the caller's area is selected again at the end.
    xb::dbSelectArea(caller_);
}

// Closes, in opening order, only the areas this object opened, then reselects the area that was
// current when it was built.
StockTables::~StockTables() {
    for (int a : opened_) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    xb::dbSelectArea(caller_);
}

namespace {

using Fields = std::vector<std::pair<std::string, Value>>;

// Clears the buffer, the lot rows and the cost-centre shares of the node between vouchers, when
// they are open. It also resets AD_BAG to an empty array. All edits of a voucher go through these
// tables, so each abandon, finish or exit calls this function.
void emptyWork() {
    areas::Keep keep;
    for (const char* t : {"TRANS2", "TPACKING", "TBPAID2"})
        if (keep.select(t)) xb::dbZap();
    xb::assignMemvar("AD_BAG", Value::array());
}

// Any answer other than "Y" or "y" counts as no, including Esc.
bool yes(std::string_view question) { return xb::upper(BWARN(23, question)) == "Y"; }

// A non-date value, such as an emptied date field, gives "" rather than a date key.
std::string dtosStockScreen(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : std::string(); }

struct VoucherLine {
    std::string key, text;
};

// The user's filter of stock vouchers (STK_F, stored text over the godown rows): invalid when
// blank; bad is set when it does not compile.
xb::Expr userStockFilter(bool& bad) {
    // A blank filter returns a default expression whose valid() is false, with bad left false.
    // Callers read that as "no filter". Only text that fails to compile sets bad.
    bad = false;
    const std::string text = xb::alltrim(rs::STK_F.text());
    if (text.empty()) return {};
    xb::Expr e = xb::tryCompile(text);
    bad = !e.valid();
    return e;
}

// The vouchers of a date: one line each; rows outside the user's filter are not listed (none at
// all when the filter is bad).
std::vector<VoucherLine> vouchersOf(const std::string& date) {
    // When the filter does not compile, the day shows no vouchers at all. stockVouchers warns
    // about this once, after the date is asked.
    std::vector<VoucherLine> out;
    bool bad = false;
    const xb::Expr filter = userStockFilter(bad);
    if (bad) return out;
    areas::Keep keep;
    if (!keep.select("GODOWN")) return out;
    SETORDER("GDE");
    std::map<std::string, size_t> seen;
    // Walks GODOWN in GDE order from the first row of the date while GDE still equals it, skipping
    // deleted rows and rows the filter rejects.
    for (xb::dbSeek(Value::str(date), 0); !xb::eof() && ftext("GDE") == date; xb::dbSkip(1)) {
        if (xb::deleted()) continue;
        if (filter.valid() && !filter.test()) continue;
        const std::string k = ftext("GVR");
        // seen maps each GVR key to its line in out, so lines stay in order of first appearance
        // and later rows of the same voucher join that line. For example, VTYPE "A", VNO 12 and
        // key k give the head "A-12      k ". The number is left-justified in 7 places, and each
        // row then appends "GOC GPC 5.000; ".
        auto [it, fresh] = seen.emplace(k, out.size());
        if (fresh) {
            char num[32];
            std::snprintf(num, sizeof num, "%s-%-7.0f", ftextTrim("VTYPE").c_str(), fnum("VNO"));
            out.push_back({k, std::string(num) + " " + k + " "});
        }
        char part[64];
        std::snprintf(part, sizeof part, "%s %s %.3f; ", ftextTrim("GOC").c_str(), ftextTrim("GPC").c_str(),
                      fnum("GQY"));
        out[it->second].text += part;
    }
    return out;
}

// The lines of the buffer: record and text.
std::vector<std::pair<uint32_t, std::string>> bufferLines() {
    // Rows are read in record order (order 0), and deleted rows are skipped. Each text keeps its
    // record number, so a choice in the list maps back to the TRANS2 row even after earlier rows
    // were deleted.
    std::vector<std::pair<uint32_t, std::string>> out;
    areas::Keep keep;
    if (!keep.select("TRANS2")) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (xb::deleted()) continue;
        char t[128];
        std::snprintf(t, sizeof t, "%-1s %-5s %-5s %-5s %12.3f %10.2f %s", ftextTrim("TTE").c_str(),
                      ftextTrim("DIC").c_str(), ftextTrim("TCE").c_str(), ftextTrim("DET").c_str(), fnum("DQY"),
                      fnum("GPE"), ftextTrim("DES").c_str());
        out.emplace_back(xb::recNo(), t);
    }
    return out;
}

bool itemKeepsLots(const std::string& item) {
    // False when PRODUCT is not open or the item, padded to 5 for the seek, is not found.
    // Otherwise isLotKept decides from the item's LOTDTL.
    areas::Keep keep;
    if (!keep.select("PRODUCT")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(item, 5)), 0) && isLotKept(ftext("LOTDTL"));
}

// The lots of a stock-voucher line in the lot dialog (PACKING), proposed from the quantity typed:
// a voucher being changed gives back what its saved rows drew; the line's quantity becomes the
// sum of its lot rows.
bool voucherLineLot(uint32_t line, const std::string& movement, const std::string& item, double qty,
                    const std::string& head, const std::string& godown, const std::string& party,
                    const std::string& order, const std::string& sizeRule) {
    // Movement "0" asks the dialog for kind "R" and every other movement for kind "I". givenBack
    // is set only when XCW is "O", which voucherEntry sets while an existing voucher is being
    // replaced. It carries STVR padded to 8.
    PackingCall c;
    c.line = line;
    c.item = item;
    c.kind = movement == "0" ? "R" : "I";
    c.order = order;
    c.party = party;
    c.godown = godown;
    c.stockHead = head;
    c.sizeRule = sizeRule;
    c.date = xb::alltrim(rs::XDT.text());
    if (xb::upper(xb::alltrim(rs::XCW.text())) == "O") c.givenBack = xb::padr(xb::alltrim(rs::STVR.text()), 8);
    const double typed = qty;
    c.quantity = typed;
    // PACKING may return a quantity that differs from the one typed. The new figure is written to
    // DQY of the buffer row at record line, so the saved line agrees with its lot rows.
    if (!PACKING(c, qty)) return false;
    if (qty != typed) {
        areas::Keep keep;
        keep.select("TRANS2");
        xb::dbGoTo(line);
        xb::fieldPut("DQY", Value::num(qty));
        xb::dbCommit();
    }
    return true;
}

// Whether the voucher's series is one of new vehicles (business "g", the series' CH1 "0").
bool seriesOfNewVehicles() {
    // Only business "g" can have such a series. The series row of SYSFIRM is sought by "l"
    // followed by the first letter of MVTYPE, and it qualifies when its CH1 trims to "0".
    if (xb::alltrim(rs::MFCODE.text()) != "g") return false;
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str("l" + xb::left(xb::alltrim(rs::MVTYPE.text()), 1)), 0) && ftextTrim("CH1") == "0";
}

// The account involved: blank (none) or an account of master ("Such account not exists ").
std::string accountRefusal(const std::string& code) {
    // Also gives "" when MASTER is not open, so the account is then accepted unchecked.
    if (xb::alltrim(code).empty()) return {};
    areas::Keep keep;
    if (!keep.select("MASTER")) return {};
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(xb::alltrim(code), 5)), 0) ? std::string()
                                                                     : "Such account not exists " + xb::alltrim(code);
}

// Under client variant "@" a line of an item kept by lot ("1") takes the party's sale order
// (order: OEN + OREC1): the order pick registered for bills when there is one, else the party's
// outstanding order lines of the item. None: the operator may go on without. False to ask the
// account again.
bool saleOrderOfLine(const std::string& item, const std::string& party, const std::string& date, std::string& order) {
    // Returns true at once, leaving order unchanged, unless client variant is "@" and the item's
    // LOTDTL trims to "1".
    if (xb::alltrim(rs::X_CL.text()) != "@" || xb::alltrim(productField(item, "LOTDTL")) != "1") return true;
    const std::vector<SaleOrderLine> orders = pendingSaleOrders(party, item, date);
    // When the party has no pending order of the item, Y accepts the line with order cleared. Any
    // other answer returns false, which makes lineEntry ask the account again.
    if (orders.empty()) {
        if (!yes("Sale order not found for this stock voucher,<Y> to accept any way")) return false;
        order.clear();
        return true;
    }
    // The registered pick gets the item, order by reference, the party and the date. A logical
    // false result means it was left. Otherwise order takes whatever string the pick left in the
    // reference, and any other value clears it.
    if (xb::findProc("ORDER2") != nullptr) {
        // The order pick of bill lines, for this party and date; the line takes only the order.
        Value ref = Value::str(order);
        xb::ArgList args;
        args.add(Value::str(item));
        args.addRef(ref);
        args.add(Value::str(party));
        args.add(Value::str(date));
        xb::Args a = args.args();
        const Value picked = xb::callProc("ORDER2", a);
        if (picked.isLogic() && !picked.l()) return false;
        order = ref.isStr() ? ref.s() : std::string();
        return true;
    }
    std::vector<std::string> texts;
    int cur = 0;
    // The list opens on the order the line already carries, when it is among the pending ones.
    // Otherwise it opens on the first order.
    for (size_t i = 0; i < orders.size(); ++i) {
        texts.push_back(orders[i].text);
        if (orders[i].ref == order) cur = int(i);
    }
    if (listBox("Select sales order for this bill", texts, {}, cur) == xb::K_ESC) return false;
    order = orders[size_t(cur)].ref;
    return true;
}

// Whether a line of the item asks its gross and less-others quantities: the second edition letter
// "G", or business type "9" for items of the first second type (milk, by fats and CLR).
bool grossAsked(const std::string& item) {
    // MVL0 "G" asks gross and less-others for every item. Under business "9" only items whose
    // PBASE1 trims to "0" are asked.
    if (xb::alltrim(rs::MVL0.text()) == "G") return true;
    return xb::alltrim(rs::MFCODE.text()) == "9" && xb::alltrim(productField(item, "PBASE1")) == "0";
}

// One line of the voucher: new (line 0) or the buffer row line. False when left.
bool lineEntry(uint32_t line, bool newVoucher, const std::string& date) {
    // Each value is padded to the width of its field, because the get edits in place at that
    // width. An existing line reloads them from its buffer row. oldQty is kept to restore the
    // quantity when a change is refused.
    Value act = Value::str(" "), item = Value::str("     "), head = Value::str("     "), god = Value::str("     ");
    Value qty = Value::numw(0, 12, 3), cost = Value::numw(0, 12, 2), text = Value::str(std::string(30, ' '));
    Value gross = Value::numw(0, 12, 3), less = Value::numw(0, 12, 3);
    Value party = Value::str("     "), sizeRule = Value::str(" ");
    std::string order;
    double oldQty = 0;
    if (line > 0) {
        areas::Keep keep;
        keep.select("TRANS2");
        xb::dbGoTo(line);
        act = Value::str(xb::padr(ftext("TTE"), 1));
        item = Value::str(xb::padr(ftext("DIC"), 5));
        head = Value::str(xb::padr(ftext("TCE"), 5));
        god = Value::str(xb::padr(ftext("DET"), 5));
        oldQty = fnum("DQY");
        qty = Value::numw(oldQty, 12, 3);
        cost = Value::numw(fnum("GPE"), 12, 2);
        text = Value::str(xb::padr(ftext("DES"), 30));
        gross = Value::numw(fnum("BQY1"), 12, 3);
        less = Value::numw(fnum("BQY2"), 12, 3);
        party = Value::str(xb::padr(ftext("GSC"), 5));
        sizeRule = Value::str(xb::padr(ftext("SIZERULE"), 1));
        order = ftext("OEN");
    }
    xb::clearArea(3, 0, 22, 79);
    BOX(4, 0, 15, 79);
    const char* labels[] = {"Activity", "Item", "Stock head", "Godown", "Quantity", "Cost price", "Description"};
    for (int i = 0; i < 7; ++i) xb::dispOutAt(5 + i, 2, labels[i]);
    const bool godowns = rs::I_GOD.text() == "Y";
    const bool manufacturer = xb::alltrim(rs::PMANF.text()) == "0";
    // The account row, label and step 3 appear only when accountAsked() says so.
    const bool askAccount = accountAsked();
    if (askAccount) xb::dispOutAt(12, 2, "Account");
    Activity a;
    // The buffer row of the line as it is kept.
    const auto keptFields = [&] {
        return Fields{
            {"TTE", Value::str(a.code)},     {"DDT", Value::str(a.movement)},       {"DIC", Value::str(item.s())},
            {"TCE", Value::str(head.s())},   {"DET", Value::str(god.s())},          {"DQY", Value::num(qty.n())},
            {"GPE", Value::num(cost.n())},   {"DES", Value::str(text.s())},         {"TDE", Value::str(date)},
            {"BQY1", Value::num(gross.n())}, {"BQY2", Value::num(less.n())},        {"GSC", Value::str(party.s())},
            {"OEN", Value::str(order)},      {"SIZERULE", Value::str(sizeRule.s())}};
    };
    // Steps 0 to 8 run as a small state machine. Esc in any field returns false with nothing
    // written. back moves one step down, with 0 as the floor. A refusal uses continue without
    // moving, which asks the same step again. Steps that do not apply break at once and pass
    // forward.
    int step = 0;
    while (step < 9) {
        bool back = false;
        bool ok = true;
        switch (step) {
        case 0:
            ok = askStockField(5, 16, "Enter Activity code or F1 for activity list", act, back);
            if (ok && !back) {
                // An unknown code gives an empty Activity. Activity "N" (opening quantity) is
                // accepted only on the date held in DATE1 when DATE1 is a date, and on any date
                // when it is not.
                a = activityOf(act.s());
                if (a.code.empty()) {
                    BWARN(23, "Invalid activity code:" + xb::alltrim(act.s()));
                    continue;
                }
                if (a.code == "N") {
                    const std::string first = rs::DATE1.value().isDate() ? xb::dateToDtos(rs::DATE1.value().j()) : "";
                    if (!first.empty() && date != first) {
                        BWARN(23, "Opening quantity should be entered on " + xb::dtoc(rs::DATE1.value().j()));
                        continue;
                    }
                }
                xb::dispOutAt(5, 20, a.name);
            }
            break;
        case 1:
            ok = askStockField(6, 16, "Enter item code", item, back);
            if (ok && !back) {
                // stockLineRefusal is called here with the head given as "00001", a quantity of 1
                // and a cost of 0. Only its product refusal is acted on, and head and godown
                // refusals wait for their own steps.
                StockLineInput in{a.code, item.s(), "00001", "", 1, 0};
                if (const std::string why = stockLineRefusal(in, date); why == "Such product not exists") {
                    BWARN(23, why);
                    continue;
                }
                // A vehicle dealer's series of new vehicles takes only items of type "0".
                if (seriesOfNewVehicles() && xb::alltrim(productField(item.s(), "ITYPE")) != "0") {
                    BWARN(23, "Such product not exists");
                    continue;
                }
                // A size rule is asked when the item needs one, and leaving that dialog asks the
                // item again. A blank stock head takes the item's default. With I_STK "0" the
                // item's stock is shown and may propose a godown.
                if (sizeRuleAsked(item.s()) && !GSIZERUL(sizeRule, 6, 60)) continue;
                if (xb::alltrim(head.s()).empty()) head = Value::str(xb::padr(defaultStockHead(item.s()), 5));
                if (xb::alltrim(rs::I_STK.text()) == "0") {
                    std::string g = god.s();
                    GSTOCK(16, 2, item.s(), true, g, date);
                    if (g != god.s()) god = Value::str(xb::padr(g, 5));
                }
            }
            break;
        case 2: {
            ok = askStockField(7, 16, "Enter stock a/c code", head, back);
            if (ok && !back) {
                const std::string h = xb::alltrim(head.s());
                StockLineInput in{a.code, item.s(), h, "", 1, 0};
                const std::string why = stockLineRefusal(in, date);
                // Only the two stock-head refusals stop this step, matched by exact text or by the
                // "Not a valid stock code:" prefix.
                if (why == "Only Stock a/c code permissible" || why.rfind("Not a valid stock code:", 0) == 0) {
                    BWARN(23, why);
                    continue;
                }
            }
            break;
        }
        case 3:
            if (!askAccount) break;
            ok = askStockField(12, 16, "Enter account name involve in stock operation or search letters", party, back);
            if (ok && !back) {
                // Typed letters are searched in MASTER. Leaving the search asks again, and a found
                // code replaces the text and is shown. A blank account skips the search and the
                // check, but still passes through the sale-order step.
                if (std::string typed = xb::upper(xb::alltrim(party.s())); !typed.empty()) {
                    if (lookUpIn("MASTER", "E", typed, 5) == LookUp::Left) continue;
                    party = Value::str(xb::padr(typed, 5));
                    xb::dispOutAt(12, 16, party.s());
                }
                if (const std::string why = accountRefusal(party.s()); !why.empty()) {
                    BWARN(23, why);
                    continue;
                }
                if (!saleOrderOfLine(item.s(), party.s(), date, order)) continue;
            }
            break;
        case 4:
            if (!godowns) break;
            ok = askStockField(8, 16, "Enter godown code", god, back);
            if (ok && !back) {
                StockLineInput in{a.code, item.s(), head.s(), god.s(), 1, 1};
                const std::string why = stockLineRefusal(in, date);
                // Only the two godown refusals are acted on here, matched by their exact texts.
                if (why == " Invalid name" || why == "Such godown/shop/barnch name does not exists") {
                    BWARN(23, why);
                    continue;
                }
            }
            break;
        case 5: {
            const bool both = grossAsked(item.s());
            if (both) {
                // Gross and less-others quantities (fats and CLR of milk); with the second edition
                // letter "G" the net quantity is proposed from them.
                const bool milk = xb::alltrim(rs::MVL0.text()) != "G";
                // Under business "9" the two fields hold fat units and the lactometer reading.
                // Under MVL0 "G" they hold gross and less-others quantities.
                ok = askStockField(9, 16, milk ? "Enter fat units" : "Enter gross quantity", gross, back,
                                   "'99999999.999'");
                if (!ok || back) break;
                ok = askStockField(9, 32,
                                   milk ? "Enter Corrected Lactometer Reading (CLR)" : "Enter less-others quantity",
                                   less, back, "'99999999.999'");
                if (!ok) break;
                // Stepping back from the second field re-enters step 5, so the first field is
                // asked again rather than step 4.
                if (back) {
                    back = false;
                    continue;
                }
                if (gross.n() < 0 || less.n() < 0) {
                    BWARN(23, "Invalid quantity:");
                    continue;
                }
                // Under "G" the net is proposed as gross minus less-others. For example, 100.000
                // and 2.500 give 97.500, which the operator can still edit below.
                if (xb::alltrim(rs::MVL0.text()) == "G") qty = Value::numw(gross.n() - less.n(), 12, 3);
            }
            // A dairy's production line proposes what the day's milk gives.
            if (a.code == "B" && newVoucher && line == 0 && qty.n() == 0)
                if (const double q = proposedProduction(item.s()); q > 0) qty = Value::numw(q, 12, 3);
            // When gross and less are asked, the net field moves to column 48 beside them. The
            // test !(qty > 0) refuses zero and negative quantities alike.
            ok = askStockField(9, both ? 48 : 16, "Enter net quantity ", qty, back, "'99999999.999'");
            if (ok && !back) {
                if (!(qty.n() > 0)) {
                    BWARN(23, "Invalid quantity:");
                    continue;
                }
                if (line > 0) {
                    // For a saved line the change is checked by quantityChangeRefusal. On refusal
                    // the old quantity is put back before the field is asked again.
                    if (const std::string why = quantityChangeRefusal(line, qty.n()); !why.empty()) {
                        BWARN(23, why);
                        qty = Value::numw(oldQty, 12, 3);
                        continue;
                    }
                }
            }
            break;
        }
        case 6:
            // The cost price is asked only for opening quantities ("N") or when PMANF marks the
            // firm a manufacturer. Otherwise the loaded or zero cost is kept.
            if (!(a.code == "N" || manufacturer)) break;
            ok = askStockField(10, 16, "Enter initial cost price of product", cost, back, "'999999999.99'");
            if (ok && !back) {
                StockLineInput in{a.code, item.s(), head.s(), god.s(), qty.n(), cost.n()};
                if (const std::string why = stockLineRefusal(in, date); why == "Invalid cost price ") {
                    BWARN(23, why);
                    continue;
                }
            }
            break;
        case 7:
            ok = askStockField(11, 16, "Enter Brief description of entry", text, back);
            break;
        case 8: {
            const std::string answer = xb::upper(BWARN(23, "Confirm entries,<R>=To repeat"));
            // "R" restarts at step 0 and keeps every value typed. Any answer other than "R" or "Y"
            // returns false, so a new line writes nothing and an edited line keeps its saved row.
            if (answer == "R") {
                step = 0;
                continue;
            }
            if (answer != "Y") return false;
            // A figure the line's row cannot hold is refused and the quantity asked again.
            if (const std::string why = fitRefusal("TRANS2", keptFields()); !why.empty()) {
                BWARN(23, why);
                step = 5;
                continue;
            }
            break;
        }
        }
        if (!ok) return false;
        if (back) {
            step = std::max(0, step - 1);
            continue;
        }
        ++step;
    }
    // The line is kept.
    uint32_t rec = line;
    {
        areas::Keep keep;
        keep.select("TRANS2");
        if (rec == 0) {
            xb::dbAppend();
            rec = xb::recNo();
        } else {
            xb::dbGoTo(rec);
        }
        for (const auto& [n, v] : keptFields()) xb::fieldPut(n, v);
        xb::dbCommit();
    }
    // The lot dialog runs after the row is written, because it refers to the row by record. When
    // it is left, a new line's row is deleted and packed so it leaves no trace in the buffer.
    if ((a.movement == "0" || a.movement == "1") && itemKeepsLots(item.s()) &&
        !voucherLineLot(rec, a.movement, item.s(), qty.n(), head.s(), god.s(), party.s(), order, sizeRule.s())) {
        if (line > 0) return false;  // the line keeps the lot it had
        areas::Keep keep;
        keep.select("TRANS2");
        xb::dbGoTo(rec);
        xb::dbDelete();
        xb::dbPack();
        return false;
    }
    // Automatic consumption is offered only for a new production line ("B") of a new voucher by a
    // manufacturer outside client variant "@". Under business "9" it is offered only when this is
    // the voucher's first buffer line.
    if (a.code == "B" && newVoucher && line == 0 && manufacturer && xb::alltrim(rs::X_CL.text()) != "@" &&
        (xb::alltrim(rs::MFCODE.text()) != "9" || bufferLines().size() == 1) &&
        yes("Press <Y> to make auto consumption entries by raw material"))
        addConsumptionLines(rec);
    return true;
}

// The records marked in the last pick list (vcash2), in the order marked.
std::vector<uint32_t> markedRecords() {
    // The pick list leaves each marked record number in NU of VCASH2. Rows read in record order
    // give them in the order they were marked, and rows with NU 0 are skipped.
    std::vector<uint32_t> out;
    areas::Keep keep;
    if (!keep.select("VCASH2")) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && fnum("NU") > 0) out.push_back(uint32_t(fnum("NU")));
    return out;
}

// Bills picked in the list of the criterion (31 the sale bills "XX", 32 the purchase bills "YY",
// under the bill filters of the selection), the sale bills of date only: their keys. all tells
// that the operator took every bill. False when the list was left.
bool pickBills(int criterion, const std::string& date, std::vector<std::string>& keys, bool& all) {
    // The list reads its date range from YMDATE1 and YMDATE2. Both are set to date for the pick
    // and then put back, as "" when they did not exist. The purchase pick is called with date "".
    keys.clear();
    all = false;
    const bool sales = criterion == 31;
    const xb::Var from{"YMDATE1"}, to{"YMDATE2"};
    const Value oldFrom = from.exists() ? from.get() : Value::str(""), oldTo = to.exists() ? to.get() : Value::str("");
    from.setPublic(Value::str(date));
    to.setPublic(Value::str(date));
    std::vector<uint32_t> marked;
    int count = 0;
    if (openArrfile()) WIND4(criterion, count, "", &marked);
    from.setPublic(oldFrom);
    to.setPublic(oldTo);
    // A count of 0 means the list offered or returned nothing, which is treated as left. An empty
    // marked set with a non-zero count means every bill was taken.
    if (count == 0) return false;
    all = marked.empty();
    areas::Keep keep;
    if (!keep.select(sales ? "BTEMP" : "PBTEMP")) return false;
    if (!all) {
        for (uint32_t r : marked) {
            xb::dbGoTo(r);
            if (!xb::eof() && !xb::deleted()) keys.push_back(ftext("BBN"));
        }
        return true;
    }
    // Every bill the list offered: the keys it left in arrfile.
    const std::string no = std::to_string(criterion);
    std::vector<std::string> picked;
    if (keep.select("ARRFILE")) {
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str(no), 0); !xb::eof() && ftext("ARRNO") == no; xb::dbSkip(1))
            if (!xb::deleted()) picked.push_back(xb::rtrim(ftext("ARRKEY")));
    }
    keep.select(sales ? "BTEMP" : "PBTEMP");
    SETORDER("BBN");
    for (const std::string& k : picked) {
        if (k == "**********") {
            // No filter narrowed the list: the day's bills.
            if (!sales) continue;
            SETORDER("BDE");
            for (xb::dbSeek(Value::str(date), 0); !xb::eof() && ftext("BDE") == date; xb::dbSkip(1))
                if (!xb::deleted()) keys.push_back(ftext("BBN"));
            return true;
        }
        keys.push_back(xb::padr(k, 7));
    }
    return true;
}

// F4 on a line: the chosen line copied with a new activity and godown.
void transfer(uint32_t line, const std::string& date) {
    // Needs the cursor on an existing line. Activity "N" is refused here because an opening
    // quantity cannot be transferred.
    if (line == 0) {
        BWARN(23, "You should have minimum one entry and CURSER-BAR on it");
        return;
    }
    Value act = Value::str(" "), god = Value::str("     ");
    bool back = false;
    Activity a;
    for (;;) {
        if (!askStockField(21, 30, "Enter Activity code or F1 for activity list", act, back) || back) return;
        a = activityOf(act.s());
        if (a.code.empty() || a.code == "N") {
            BWARN(23, "Invalid activity code:" + xb::alltrim(act.s()));
            continue;
        }
        break;
    }
    for (;;) {
        if (!askStockField(21, 30, "Enter godown code", god, back) || back) return;
        const std::string why = godownRefusal(god.s());
        if (why.empty()) break;
        BWARN(23, why);
    }
    // "P" copies lines from picked purchase bills instead of this voucher. Taking all purchase
    // bills is refused, and addPurchaseLines makes the lines with the new activity and godown.
    if (xb::upper(BWARN(23, "Press <P> by purchase sheet ,Any key from this stock voucher sheet")) == "P") {
        std::vector<std::string> bills;
        bool all = false;
        if (!pickBills(32, "", bills, all)) return;
        if (all) {
            BWARN(23, "All option not supported:");
            return;
        }
        addPurchaseLines(bills, a, god.s(), date);
        return;
    }
    // The lines of this voucher picked in the list, each copied with the new activity and godown.
    std::vector<uint32_t> chosen;
    {
        areas::Keep keep;
        keep.select("TRANS2");
        xb::dbSetOrder(0);
        // last is taken before the pick opens, so "all" covers only the rows that existed before
        // any copies are appended.
        const uint32_t last = xb::lastRec();
        if (!openVcash2()) return;
        keep.select("TRANS2");
        xb::dbGoTop();
        WindCall w;
        w.fl = "sA";
        WIND(w);
        if (w.k == xb::K_ESC) return;
        if (w.alll) {
            keep.select("TRANS2");
            for (uint32_t r = 1; r <= last; ++r) {
                xb::dbGoTo(r);
                if (!xb::deleted()) chosen.push_back(r);
            }
        } else {
            chosen = markedRecords();
        }
    }
    // Copies are made in ascending record order. The loop runs over this fixed vector, so the rows
    // it appends are never copied again.
    std::sort(chosen.begin(), chosen.end());
    areas::Keep keep;
    keep.select("TRANS2");
    for (uint32_t r : chosen) {
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        const StockRow src = readStockRow();
        xb::dbAppend();
        for (const auto& [n, v] : src.fields) xb::fieldPut(n, v);
        // ENT, TVR and SOLD are cleared so the copy counts as a fresh line. pairTransferLines then
        // links it to its source record for the posting.
        xb::fieldPut("ENT", Value::str("   "));
        xb::fieldPut("TVR", Value::str("        "));
        xb::fieldPut("SOLD", Value::num(0));
        xb::fieldPut("TTE", Value::str(a.code));
        xb::fieldPut("DDT", Value::str(a.movement));
        xb::fieldPut("DET", Value::str(god.s()));
        xb::fieldPut("TDE", Value::str(date));
        xb::dbCommit();
        pairTransferLines(r, xb::recNo());
    }
}

// The lines of a voucher until it is finished (true) or left.
bool voucherLines(bool newVoucher, const std::string& date) {
    int cur = 0;
    for (;;) {
        const auto lines = bufferLines();
        std::vector<std::string> texts = {"New Entry"};
        for (const auto& [r, t] : lines) texts.push_back(t);
        const int key = listBox("Select stock voucher entry for correction or add new/finish", texts,
                                {xb::K_F3, xb::K_DEL, xb::K_F4}, cur);
        const uint32_t line = cur > 0 ? lines[size_t(cur - 1)].first : 0;
        if (key == xb::K_ESC) {
            // With no lines Esc returns at once. Otherwise the operator must confirm that the
            // voucher's entries are abandoned.
            if (lines.empty() || yes("Press <Y> to abandon the entries of this voucher")) return false;
        } else if (key == xb::K_F3) {
            if (lines.empty()) {
                BWARN(23, "No entry in the voucher");
                continue;
            }
            // F3 finishes only when the buffer has lines and transferBalanceRefusal finds nothing
            // to refuse.
            if (const std::string why = transferBalanceRefusal(); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            return true;
        } else if (key == xb::K_DEL) {
            if (line == 0) continue;
            if (const std::string why = lineRemovalRefusal(line); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            if (!yes("Press  <Y> to remove entry")) continue;
            areas::Keep keep;
            // A removed line first loses its lot rows (TPACKING rows whose RECT is the line). Then
            // its buffer row is marked deleted, and bufferLines already skips deleted rows.
            keep.select("TPACKING");
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
                if (fnum("RECT") == line) xb::dbDelete();
            keep.select("TRANS2");
            xb::dbGoTo(line);
            xb::dbDelete();
        } else if (key == xb::K_F4) {
            transfer(line, date);
        } else {
            lineEntry(line, newVoucher, date);
        }
    }
}

// A new voucher (key "") or an edit of key: series, number and lines, then posting.
void voucherEntry(const std::string& key, const std::string& date) {
    const bool fresh = key.empty();
    // A new voucher proposes MVTYPE, or "A" when that is blank. An edit starts from MVTYPE as it
    // stands.
    std::string series = fresh ? (xb::alltrim(rs::MVTYPE.text()).empty() ? "A" : rs::MVTYPE.text()) : rs::MVTYPE.text();
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        xb::dispOutAt(5, 2, "Series");
        xb::dispOutAt(6, 2, "Number");
        Value s = Value::str(xb::padr(series, 1));
        bool back = false;
        if (!askStockField(5, 16, "<Select Stock Voucher series>", s, back) || back) break;
        // The series must exist among the series of kind 'l', and the operator needs the right to
        // add or change vouchers of that series on the date.
        const SeriesInfo si = seriesInfo('l', xb::alltrim(s.s()));
        if (!si.found) {
            BWARN(23, "Invalid series");
            continue;
        }
        if (const std::string why = stockRightsRefusal(fresh ? StockAction::Add : StockAction::Change, date, s.s());
            !why.empty()) {
            BWARN(23, why);
            continue;
        }
        const bool changed = xb::alltrim(s.s()) != xb::alltrim(series);
        series = xb::alltrim(s.s());
        rs::MVTYPE.setPublic(Value::str(series));
        double number = rs::MVNO.number();
        // A new voucher, or an edit moved to another series, gets the next number from ADDNUM. An
        // unchanged edit keeps MVNO.
        if (fresh || changed) number = ADDNUM(series, date, "l");
        Value n = Value::numw(number, 7, 0);
        bool left = false, toSeries = false;
        for (;;) {
            if (!askStockField(6, 16, "Enter voucher number", n, back, "'9999999'")) {
                left = true;
                break;
            }
            if (back) {
                toSeries = true;
                break;
            }
            // The number is checked only when it could clash: for a new voucher, a changed number
            // or a changed series.
            if (fresh || n.n() != number || changed) {
                if (const std::string why = stockNumberRefusal(series, date, n.n()); !why.empty()) {
                    BWARN(23, why);
                    continue;
                }
            }
            break;
        }
        if (left) break;
        if (toSeries) continue;
        rs::MVNO.set(Value::num(n.n()));
        // When the lines are abandoned the buffer is emptied. An edit then returns to the list,
        // while a new voucher asks for a series again.
        if (!voucherLines(fresh, date)) {
            emptyWork();
            if (!fresh) return;
            continue;
        }
        // Finishing: a new voucher takes its key and number now; an edit replaces its rows.
        rs::XDT.setPublic(Value::str(date));
        std::string why;
        if (fresh) {
            rs::XCW.setPublic(Value::str("N"));
            const double asked = n.n();
            // TGOD posts a new voucher and may store it under a different number from the one
            // asked. It reports that number through MVNO, so the operator is told when it differs.
            why = TGOD();
            if (why.empty() && rs::MVNO.number() != asked) {
                char msg[64];
                std::snprintf(msg, sizeof msg, "Voucher saved as number %.0f", rs::MVNO.number());
                BWARN(23, msg);
            }
        } else {
            // XCW "O" and STVR tell the posting and the lot dialog which saved voucher is being
            // replaced.
            rs::XCW.setPublic(Value::str("O"));
            rs::STVR.setPublic(Value::str(key));
            why = replaceStockVoucher();
        }
        if (!why.empty()) continue;  // the refusal was shown; the buffer stays
        emptyWork();
        // After a new voucher is saved the loop goes on to the next one. An edit ends here.
        if (!fresh) return;
    }
    emptyWork();
}

void stockVouchers() {
    // The tables stay open for the whole session and are closed when this function returns,
    // including through each early return.
    StockTables tables;
    emptyWork();
    // The date.
    std::string date = xb::dateToDtos(xb::today());
    // With I_SPV "0" the date proposed is that of the last GODOWN row in date order instead of
    // today, when that row has a date.
    if (xb::alltrim(rs::I_SPV.text()) == "0") {
        areas::Keep keep;
        if (keep.select("GODOWN")) {
            SETORDER("GDE");
            xb::dbGoBottom();
            if (!xb::eof() && !xb::alltrim(ftext("GDE")).empty()) date = ftext("GDE");
        }
    }
    xb::clearArea(3, 0, 22, 79);
    xb::dispOutAt(5, 2, "Date");
    for (;;) {
        Value d = Value::date(xb::dateFromDtos(date));
        bool back = false;
        if (!askStockField(5, 16, "Enter date of the stock voucher entry", d, back, "d") || back) return;
        const std::string typed = dtosStockScreen(d);
        if (const std::string why = stockDateRefusal(typed); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        date = typed;
        break;
    }
    // The filter is compiled once here only to warn. vouchersOf compiles it again each time the
    // list is rebuilt.
    if (bool bad = false; userStockFilter(bad), bad)
        BWARN(23, "Invalid stock voucher filter of the user:" + xb::alltrim(rs::STK_F.text()));
    int cur = 0;
    for (;;) {
        const std::vector<VoucherLine> list = vouchersOf(date);
        std::vector<std::string> texts = {"<New voucher>"};
        for (const VoucherLine& v : list) texts.push_back(v.text);
        const int key = listBox("Select Stock voucher for correction,<Dels>=To cancel", texts,
                                {xb::K_DEL, xb::K_F8, xb::K_F3, xb::K_TAB}, cur);
        if (key == xb::K_ESC) break;
        // Row 0 is "<New voucher>", so chosen is "" there and the key of the picked voucher
        // elsewhere.
        const std::string chosen = cur > 0 ? list[size_t(cur - 1)].key : std::string();
        if (key == xb::K_TAB) {
            // The search by item: the list moves to the item's first voucher on or after the date.
            Value item = Value::str("     ");
            bool back = false;
            if (!askStockField(21, 30, "Enter item code", item, back) || back) continue;
            // The list moves to the found row's date. The cursor is set to that voucher's
            // position, plus one for the first row, and stays at 0 when the key is not listed, for
            // example because the filter hides it.
            const StockRowFound f = firstStockRowOfItem(item.s(), date);
            if (!f.why.empty()) {
                BWARN(23, f.why);
                continue;
            }
            date = f.date;
            const std::vector<VoucherLine> day = vouchersOf(date);
            cur = 0;
            for (size_t i = 0; i < day.size(); ++i)
                if (day[i].key == f.key) cur = int(i + 1);
        } else if (key == xb::K_F3) {
            // F3 on the first row prints the checklist of a period, and on a voucher prints that
            // voucher.
            if (chosen.empty())
                STKPRN();
            else
                printStockVoucher(chosen);
        } else if (key == xb::K_F8) {
            // Production from the day's sales is offered only when I_PROD is "Y". Bill keys that
            // are empty or start with '*' are left out.
            if (rs::I_PROD.text() != "Y") continue;
            std::vector<std::string> bills, live;
            bool all = false;
            if (!pickBills(31, date, bills, all)) continue;
            for (const std::string& b : bills)
                if (!b.empty() && b[0] != '*') live.push_back(b);
            if (yes("Press <Y> to make production vouchers by this sheet")) productionFromSales(live, date);
        } else if (key == xb::K_DEL) {
            if (chosen.empty()) continue;
            // Cancellation needs the delete right and a claim on the voucher. When the claim
            // fails, refuseClaimedStockVoucher deals with the operator and nothing is released.
            // Otherwise the voucher is released on every path after the check.
            std::string why = stockRightsRefusal(StockAction::Delete, date, "");
            if (why.empty() && !(why = claimStockVoucher(chosen)).empty()) {
                refuseClaimedStockVoucher(chosen, why);
                continue;
            }
            if (why.empty()) why = cancellationRefusal(chosen);
            if (!why.empty()) {
                BWARN(23, why);
                releaseStockVouchers();
                continue;
            }
            if (yes("Are you sure for cancellation of voucher press <Y>")) RGOD(chosen);
            releaseStockVouchers();
        } else if (chosen.empty()) {
            if (const std::string why = stockRightsRefusal(StockAction::Add, date, ""); !why.empty()) {
                BWARN(23, why);
                continue;
            }
            voucherEntry("", date);
        } else {
            // An edit claims the voucher first and loads it into the work tables before
            // voucherEntry runs. The claim is released when the edit ends, however it ends.
            std::string why = stockRightsRefusal(StockAction::Change, date, "");
            if (why.empty() && !(why = claimStockVoucher(chosen)).empty()) {
                refuseClaimedStockVoucher(chosen, why);
                continue;
            }
            if (!why.empty()) {
                BWARN(23, why);
                releaseStockVouchers();
                continue;
            }
            loadStockVoucher(chosen);
            voucherEntry(chosen, date);
            releaseStockVouchers();
        }
    }
    emptyWork();
}

}  // namespace

void STOCKTBL(std::string_view accountArg, bool& done) {
    done = false;
    // The account is padded to 5 because the list key joins CTE, IIC and ISH at fixed widths. Only
    // rows whose joined text equals "100000" followed by the account are listed.
    const std::string account = xb::padr(accountArg, 5);
    areas::Keep keep;
    areas::OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return;
    const Value d1 = rs::DATE1.value();
    // eve is the day before the year's start, shown in the prompt as the opening-stock date.
    // yearStart is its dtos form, for comparing entered dates.
    const std::string eve = d1.isDate() ? xb::dtoc(d1.j() - 1) : std::string();
    const std::string yearStart = d1.isDate() ? xb::dateToDtos(d1.j()) : std::string();
    int cur = 0;
    for (;;) {
        std::vector<uint32_t> recs;
        std::vector<std::string> texts = {"<New entry>"};
        keep.select("CSTOCK");
        xb::dbSetOrder(1);
        const std::string key = "100000" + account;
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("CTE") + ftext("IIC") + ftext("ISH") == key;
             xb::dbSkip(1)) {
            if (xb::deleted()) continue;
            char t[128];
            std::snprintf(t, sizeof t, "%-1s %s %12.3f %12.4f %13.2f", ftext("VTYPE").c_str(),
                          xb::dtoc(xb::dateFromDtos(ftext("DTE"))).c_str(), fnum("QTY"), fnum("RATE"), fnum("AMT"));
            recs.push_back(xb::recNo());
            texts.push_back(t);
        }
        const int k = listBox("Select entry to change,<ESC>= Back", texts, {xb::K_F3, xb::K_DEL}, cur);
        // Esc returns with done false, and F3 returns with done true.
        if (k == xb::K_ESC) return;
        if (k == xb::K_F3) {
            done = true;
            return;
        }
        const uint32_t rec = cur > 0 ? recs[size_t(cur - 1)] : 0;
        if (k == xb::K_DEL) {
            if (rec == 0 || !yes("Press <Y> to confirm deletion ")) continue;
            keep.select("CSTOCK");
            xb::dbGoTo(rec);
            // The row is locked and positioned again before it is deleted and committed, then
            // unlocked.
            RECLOCK();
            xb::dbGoTo(rec);
            xb::dbDelete();
            xb::dbCommit();
            UN_LOCK();
            continue;
        }
        StockValue v;
        // A new entry proposes series "A" and the eve of the year, or today when DATE1 is not a
        // date. An existing one reloads its fields.
        Value series = Value::str("A"), date = Value::date(d1.isDate() ? d1.j() - 1 : xb::today());
        Value qty = Value::numw(0, 12, 3), rate = Value::numw(0, 12, 4), bulk = Value::numw(0, 12, 3);
        Value amount = Value::numw(0, 13, 2);
        if (rec > 0) {
            keep.select("CSTOCK");
            xb::dbGoTo(rec);
            series = Value::str(xb::padr(ftext("VTYPE"), 1));
            date = Value::date(xb::dateFromDtos(ftext("DTE")));
            qty = Value::numw(fnum("QTY"), 12, 3);
            rate = Value::numw(fnum("RATE"), 12, 4);
            bulk = Value::numw(fnum("BQTY"), 12, 3);
            amount = Value::numw(fnum("AMT"), 13, 2);
        }
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 0, 12, 79);
        const char* labels[] = {"Series", "Date", "Quantity", "Rate", "Bulk qty", "Amount"};
        for (int i = 0; i < 6; ++i) xb::dispOutAt(5 + i, 2, labels[i]);
        bool back = false;
        if (!askStockField(5, 16, "<Select Stock Voucher series>", series, back) || back) continue;
        std::string why;
        for (;;) {
            if (!askStockField(6, 16, "Enter date of closing stock, " + eve + " for opening stock", date, back, "d") ||
                back)
                break;
            v.date = dtosStockScreen(date);
            v.series = xb::alltrim(series.s());
            why = stockValueDateRefusal(v.date);
            if (!why.empty()) {
                BWARN(23, why);
                continue;
            }
            break;
        }
        // Stepping back at the date returns to the list without saving.
        if (back || !why.empty()) continue;
        // A date before the year's start is labelled opening stock. For example, a year starting
        // 20240401 makes 20240331 opening and 20240401 closing.
        const std::string which = v.date < yearStart ? "opening" : "closing";
        if (!askStockField(7, 16, "Enter " + which + " stock quantity", qty, back, "'99999999.999'") || back) continue;
        if (!askStockField(8, 16, "Enter rate of stock", rate, back, "'9999999.9999'") || back) continue;
        if (!askStockField(9, 16, "Enter bulk quantity", bulk, back, "'99999999.999'") || back) continue;
        // The amount is proposed only when quantity and rate are both non-zero, rounded to cents.
        // For example, 12.5 at 8.2 gives 102.50, and the operator may overwrite it.
        if (qty.n() != 0 && rate.n() != 0) amount = Value::numw(std::round(qty.n() * rate.n() * 100) / 100, 13, 2);
        if (!askStockField(10, 16, "Enter total stock amount", amount, back, "'9999999999.99'") || back) continue;
        v.qty = qty.n();
        v.rate = rate.n();
        v.bulkQty = bulk.n();
        v.amount = amount.n();
        // Back at any later field returns to the list without saving. A refusal from
        // saveStockValue is shown, and the list is rebuilt either way.
        if (const std::string w = saveStockValue(account, v); !w.empty()) BWARN(23, w);
    }
}

namespace {

// A module of a higher folder, run by its registered name; told as incomplete until it is built.
void runByName(std::string_view proc, std::string_view caption) {
    // When the name is not registered, the operator sees "Incomplete Module :" with the caption
    // and nothing runs.
    if (xb::findProc(proc) == nullptr) {
        BWARN(23, "Incomplete Module :" + std::string(caption));
        return;
    }
    xb::callProc(proc);
}

}  // namespace

void AGPRG1() {
    // MPVAT is set to "1" before the menu is shown, whichever choice follows.
    rs::MPVAT.setPublic(Value::str("1"));
    const int choice = MENUCH(Value::array({Value::str("1|STOCK VOUCHERS"), Value::str("2|ACTIVITY LIST")}), 1, true);
    if (choice == 1)
        stockVouchers();
    else if (choice == 2)
        runByName("ISHEET", "ACTIVITY LIST");
}

namespace {

// The adapter that lets AGPRG1 be called by its registered name. It ignores its arguments and
// returns an empty value.
Value agprg1Proc(xb::Args&) {
    AGPRG1();
    return Value();
}

// The first argument is read as an array of bill keys, ignoring any entry that is not text. A
// first argument that is not an array gives no bills. The second argument is the date, and the
// count from productionFromSales is returned as a number.
Value prodsaleProc(xb::Args& a) {
    std::vector<std::string> bills;
    if (a[0].isArray())
        for (const Value& v : a[0].a().items)
            if (v.isStr()) bills.push_back(v.s());
    return Value::num(productionFromSales(bills, a.text(1)));
}

// The names under which these procedures can be called, each registered with the
// PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kStockProcDefs[] = {
    {"AGPRG1", agprg1Proc, xb::PROC_NOT_FROM_TEXT},
    {"PRODSALE", prodsaleProc, xb::PROC_NOT_FROM_TEXT},
    {"STKPRN", xb::adapt<STKPRN>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table through which the definitions above are registered.
const xb::ProcTable kStockProcs = kStockProcDefs;

}  // namespace kx
