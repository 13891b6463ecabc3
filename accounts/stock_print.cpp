// Printing stock vouchers: the checklist of a period and one voucher, through the user formats.
#include "accounts/stock_print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "accounts/fifo.h"
#include "accounts/stock.h"
#include "accounts/stock_row.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The item fields the sort keys read, one look-up an item.
struct ItemKeys {
    std::string name, userCode, group1, group2, group3;
};

// Each item is looked up once. An unknown item is stored with blank keys, so it is not sought
// again. References into a std::map stay valid across later emplace calls.
const ItemKeys& itemKeys(std::map<std::string, ItemKeys>& memo, const std::string& item) {
    auto it = memo.find(item);
    if (it != memo.end()) return it->second;
    ItemKeys k;
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", "xiic");
    if (keep.select("PRODUCT")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(xb::padr(item, 5)), 0))
            k = {ftext("IIN"), ftext("PDCODE"), ftext("IGP1"), ftext("IGP2"), ftext("IGP3")};
    }
    return memo.emplace(item, k).first->second;
}

// The part of the sort key of one key for the current godown row.
std::string keyPart(ChecklistKey key, const ItemKeys& item) {
    switch (key) {
    case ChecklistKey::Alphabetic:
        return xb::padr(item.name, 50);
    case ChecklistKey::NumericCode: {
        char n[32];
        std::snprintf(n, sizeof n, "%020.0f", std::fabs(std::atof(xb::alltrim(item.userCode).c_str())));
        return n;
    }
    case ChecklistKey::UserCode:
        return xb::padr(item.userCode, 20);
    case ChecklistKey::Group1:
        return xb::padr(item.group1, 1);
    case ChecklistKey::Group2:
        return xb::padr(item.group2, 1);
    case ChecklistKey::Group3:
        return xb::padr(item.group3, 5);
    case ChecklistKey::StockHead:
        return xb::padr(ftext("GSH"), 5);
    case ChecklistKey::Godown:
        return xb::padr(ftext("GOD"), 5);
    case ChecklistKey::Account:
        return xb::padr(ftext("GSC"), 5);
    }
    return {};
}

// The description is the first 30 characters of GNN; the sort key follows it.
constexpr int kDescription = 30, kSortKey = 100;

struct Share {
    std::string centre;
    double qty = 0;
};

// The cost-centre shares of a document line: owner is "I" + a voucher key's last 7 characters, or
// "P" + a purchase bill key.
std::vector<Share> sharesOf(const std::string& owner, const std::string& ent) {
    std::vector<Share> out;
    areas::Keep keep;
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2");
    if (!keep.select("BPAID")) return out;
    xb::dbSetOrder(1);
    const std::string k = xb::padr(owner, 8) + xb::padr(ent, 3);
    for (xb::dbSeek(Value::str(k), 0); !xb::eof() && ftext("TVR") + ftext("ENT") == k; xb::dbSkip(1))
        if (!xb::deleted()) out.push_back({ftext("BBN0"), std::fabs(fnum("TAT"))});
    return out;
}

// Each centre is looked up once in AREA by its code padded to 5. An unknown code is stored as "".
std::string centreName(std::map<std::string, std::string>& memo, const std::string& code) {
    auto it = memo.find(code);
    if (it != memo.end()) return it->second;
    std::string name;
    areas::Keep keep;
    areas::OpenIfNeeded a("AREA", "ace");
    if (keep.select("AREA")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) name = ftext("ANE");
    }
    return memo.emplace(code, name).first->second;
}

}  // namespace

// Scans the CHFORMS rows whose NN starts with the 4-character key. It is true when any uppercased
// ND1 line contains one of names, so names must be given in upper case.
bool formatUses(const std::string& key, const std::vector<const char*>& names) {
    areas::Keep keep;
    areas::OpenIfNeeded ch("CHFORMS", "chforms");
    if (!keep.select("CHFORMS")) return false;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && xb::left(ftext("NN"), 4) == key; xb::dbSkip(1)) {
        const std::string line = xb::upper(ftext("ND1"));
        for (const char* n : names)
            if (line.find(n) != std::string::npos) return true;
    }
    return false;
}

// The format of the report code chosen by the operator (by registered name): its key, "" when
// none was chosen or the chooser is not there.
std::string chooseFormat(const std::string& code) {
    // Without RFORMAT the operator is warned and no format is chosen.
    if (xb::findProc("RFORMAT") == nullptr) {
        BWARN(23, "Incomplete Module :RFORMAT");
        return {};
    }
    Value key = Value::str(code);
    xb::ArgList args;
    args.addRef(key);
    args.add(Value::logic(false));
    xb::Args a = args.args();
    xb::callProc("RFORMAT", a);
    const std::string chosen = key.isStr() ? xb::alltrim(key.s()) : std::string();
    // Only a 4-character key counts as chosen, so a code left unchanged, such as "065", means
    // none.
    return chosen.size() == 4 ? chosen : std::string();
}

// Prints the format through the report driver, by name; file (when not empty) is the disk file
// the output goes to and is shown afterwards.
void printFormat(const std::string& key, const std::string& file) {
    // MFNAME carries the output file, and SCN1 is true when there is one. SCN1 is reset to false
    // after printing.
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(!file.empty()));
    if (xb::findProc("A_PRINT1") == nullptr) {
        BWARN(23, "Incomplete Module :A_PRINT1");
        return;
    }
    xb::callProc("A_PRINT1", {Value::str(key)});
    rs::SCN1.set(Value::logic(false));
}

// The output of a report: printer (file ""), a disk file asked by name, or a view file. False
// when left.
bool chooseOutput(int row, std::string& file) {
    // The options are 1 Print, 2 Disk and 3 View, and 0 is Esc. For Print, file stays empty.
    const int out = chooseOption(row, 46, "Select output of the report", {"Print ", "Disk  ", "View"}, 1);
    file.clear();
    if (out == 0) return false;
    if (out == 3) {
        file = viewPrintFile();
        rs::PCONTROL.set(Value::str("0"));
        return true;
    }
    if (out == 2) {
        if (xb::findProc("DISKF") == nullptr) {
            BWARN(23, "Incomplete Module :DISKF");
            return false;
        }
        // DISKF fills the name, a disk flag, the printer control and a pdf name, all passed by
        // reference. The printer is set back to "" afterwards. A false flag means the operator
        // left. Otherwise the trimmed name and DISKF's control are kept.
        Value name = Value::str(""), disk = Value::logic(false), control = Value::str(rs::PCONTROL.text()),
              pdf = Value::str("");
        xb::ArgList args;
        args.addRef(name);
        args.addRef(disk);
        args.addRef(control);
        args.addRef(pdf);
        xb::Args a = args.args();
        xb::callProc("DISKF", a);
        xb::setPrinterTo("");
        if (!disk.isLogic() || !disk.l()) return false;
        file = name.isStr() ? xb::alltrim(name.s()) : std::string();
        rs::PCONTROL.set(control);
    }
    return true;
}

namespace {

// The list is indexed by ChecklistKey. A pick k stands for ChecklistKey(k - 1), so this list must
// follow the enum's order.
const std::vector<std::string> kKeyNames = {"Alphabetic", "Numeric user code", "User code",   "Group 1", "Group 2",
                                            "Group 3",    "Stock head wise",   "Godown wise", "A/c wise"};

// The rows the checklist takes from the purchase lines of the period that carry no stock (STOCK
// "1"), dated by the bill or, when the firm keeps stock by challan date, by the challan: key "P" +
// the bill key, activity "p" going out, the supplier's invoice text and date as the description.
// A line charged to cost centres gives one row a share (its part of the quantity) when split, and
// none by cost centre without shares. Returns the rows written to the work table (selected).
int addPurchaseRows(const StockChecklist& c, std::map<std::string, ItemKeys>& items,
                    std::map<std::string, std::string>& centres) {
    // The work area is remembered so rows can be appended to it after PBILLS has been read. The
    // bill lines are gathered first, under PBILLS's own Keep.
    const int work = xb::currentArea();
    struct Line {
        StockRow row;
        std::string date;
    };
    std::vector<Line> lines;
    {
        areas::Keep keep;
        areas::OpenIfNeeded pb("PBILLS", "pbbn");
        if (!keep.select("PBILLS")) return 0;
        const std::string saved = xb::dbFilter();
        if (!saved.empty()) xb::dbClearFilter();
        xb::dbSetOrder(0);
        const bool byChallan = xb::alltrim(rs::F_STKDT.text()) == "1";
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            const std::string bill = ftext("BBN");
            // Skips deleted rows, lines that do not carry STOCK "1", blank bills, bills beginning
            // with '*' and bills beginning with "0000000".
            if (xb::deleted() || ftextTrim("STOCK") != "1" || bill.empty() || bill[0] == '*' ||
                bill.compare(0, 7, "0000000") == 0)
                continue;
            // The challan date is used only when F_STKDT is "1" and CHLD is not blank. The range
            // from..to is inclusive on the DTOS text.
            const std::string date = byChallan && !xb::alltrim(ftext("CHLD")).empty() ? ftext("CHLD") : ftext("BDE");
            if (date < c.from || date > c.to) continue;
            lines.push_back({readStockRow(), date});
        }
        if (!saved.empty()) xb::dbSetFilter(saved);
    }
    const bool byCentre = c.order == ChecklistOrder::CostCentre;
    int written = 0;
    for (const Line& l : lines) {
        const std::string bill = xb::padr(l.row.text("BBN"), 7), ent = xb::padr(l.row.text("ENT"), 3);
        const double qty = std::fabs(l.row.num("BQY"));
        std::vector<Share> shares;
        // Shares are read when splitting or when ordering by cost centre. They scale the line's
        // quantity by each share's part of their total. A quantity of 10 with shares 3 and 1 gives
        // 7.5 and 2.5. A zero total gives no shares.
        if (c.splitPurchases || byCentre) {
            const std::vector<Share> parts = sharesOf("P" + bill, ent);
            double total = 0;
            for (const Share& s : parts) total += s.qty;
            if (total > 0)
                for (const Share& s : parts) shares.push_back({s.centre, qty * s.qty / total});
        }
        // With no shares, a line is dropped only when the order is by cost centre and splitting is
        // on. Otherwise it gives one row of the whole quantity with no centre.
        if (shares.empty()) {
            if (byCentre && c.splitPurchases) continue;
            shares.push_back({"", qty});
        }
        const PurchaseInvoice inv = purchaseInvoice(bill);
        const std::string invDate = inv.date.empty() ? std::string() : xb::dtoc(xb::dateFromDtos(inv.date));
        // When BPE is 0, the rate is |BAT| over the quantity: 250 over 10 gives 25. A zero
        // quantity gives a rate of 0.
        const double rate =
            l.row.num("BPE") != 0 ? l.row.num("BPE") : (qty != 0 ? std::fabs(l.row.num("BAT")) / qty : 0);
        xb::dbSelectArea(work);
        for (const Share& s : shares) {
            xb::dbAppend();
            const std::pair<const char*, Value> f[] = {{"GVR", Value::str("P" + bill)},
                                                       {"ENT", Value::str(ent)},
                                                       {"GDE", Value::str(l.date)},
                                                       {"GPC", Value::str(l.row.text("BIC"))},
                                                       {"GSH", Value::str(l.row.text("BGC"))},
                                                       {"GSC", Value::str(l.row.text("BSC"))},
                                                       {"GOD", Value::str(l.row.text("GOD"))},
                                                       {"GQY", Value::num(s.qty)},
                                                       {"GPE", Value::num(rate)},
                                                       {"GOC", Value::str("p")},
                                                       {"GAF", Value::str("1")},
                                                       {"VTYPE", Value::str(l.row.text("VTYPE"))}};
            for (const auto& [n, v] : f) xb::fieldPut(n, v);
            std::string sortKey;
            // The sort key is built after the fields are put. This is because keyPart reads GSH,
            // GOD and GSC from the row just appended in the work area.
            if (c.order == ChecklistOrder::Specific) {
                const ItemKeys& ik = itemKeys(items, l.row.text("BIC"));
                for (ChecklistKey k : c.keys) sortKey += keyPart(k, ik);
            }
            // GNN holds the invoice text and date padded to 30, then up to 100 characters of sort
            // key.
            xb::fieldPut("GNN",
                         Value::str(xb::padr(inv.text + " " + invDate, kDescription) + xb::left(sortKey, kSortKey)));
            // COSTC is the centre's name padded to 10 plus its code padded to 5, which fills the
            // field's 15 characters.
            if (!s.centre.empty())
                xb::fieldPut("COSTC", Value::str(xb::padr(centreName(centres, s.centre), 10) + xb::padr(s.centre, 5)));
            ++written;
        }
    }
    return written;
}

}  // namespace

// Both dates must lie in the financial year, and the last must not come before the start. Equal
// dates pass, and DTOS text compares in date order.
std::string checklistPeriodRefusal(std::string_view from, std::string_view to) {
    if (std::string why = stockDateRefusal(from); !why.empty()) return why;
    if (std::string why = stockDateRefusal(to); !why.empty()) return why;
    if (to < from) return "Last date exceeds the start date";
    return {};
}

// Returns -1 when GODOWN cannot be selected or the work table cannot be created, opened or
// indexed. Otherwise it returns the number of rows written.
int buildStockChecklist(const StockChecklist& c) {
    areas::Keep keep;
    areas::OpenIfNeeded g("GODOWN", "gde", "gvr");
    if (!keep.select("GODOWN")) return -1;
    std::vector<xb::FieldDef> fields = xb::dbStruct();
    for (xb::FieldDef& f : fields)
        if (xb::upper(f.name) == "GNN") f.len = kDescription + kSortKey;
    fields.push_back({"COSTC", 'C', 15, 0});
    // An open TGODOWN is closed first so its file can be created again.
    if (const int open = xb::areaOf("TGODOWN")) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::string file = folders::ydi() + "\\tgodown";
    if (!xb::dbCreate(file, fields)) return -1;
    // Area 0 selects a free area, as in xBase, so TGODOWN does not replace another open table.
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, file, "TGODOWN", 0)) return -1;
    const int work = xb::currentArea();

    std::map<std::string, ItemKeys> items;
    std::map<std::string, std::string> centres;
    int written = 0;
    keep.select("GODOWN");
    SETORDER("GDE");
    // Seeks the start date (the second argument is 1) in GDE order and walks until GDE passes the
    // last date. Rows of voucher "00000000" are skipped.
    for (xb::dbSeek(Value::str(c.from), 1); !xb::eof() && ftext("GDE") <= c.to; xb::dbSkip(1)) {
        if (xb::deleted() || ftext("GVR") == "00000000") continue;
        std::vector<std::pair<std::string, Value>> row;
        // The whole row is captured before the work area is selected. The work table has the same
        // fields plus COSTC.
        for (const xb::FieldDef& f : xb::dbStruct()) row.emplace_back(f.name, xb::fieldGet(f.name));
        std::string sortKey;
        if (c.order == ChecklistOrder::Specific) {
            const ItemKeys& ik = itemKeys(items, ftext("GPC"));
            for (ChecklistKey k : c.keys) sortKey += keyPart(k, ik);
        }
        const std::string gnn = xb::padr(ftext("GNN"), kDescription) + xb::left(sortKey, kSortKey);
        std::vector<Share> shares;
        if (c.order == ChecklistOrder::CostCentre) {
            // The owner is "I" plus characters 2 to 8 of GVR. Ordering by cost centre leaves out
            // any row without shares.
            shares = sharesOf("I" + ftext("GVR").substr(1, 7), ftext("ENT"));
            if (shares.empty()) continue;
        } else {
            // The single share carries the row's own quantity. GQY is not rewritten outside the
            // cost-centre order, so COSTC stays blank there.
            shares.push_back({"", fnum("GQY")});
        }
        xb::dbSelectArea(work);
        for (const Share& s : shares) {
            xb::dbAppend();
            for (const auto& [n, v] : row) xb::fieldPut(n, v);
            xb::fieldPut("GNN", Value::str(gnn));
            if (c.order == ChecklistOrder::CostCentre) {
                xb::fieldPut("COSTC", Value::str(xb::padr(centreName(centres, s.centre), 10) + xb::padr(s.centre, 5)));
                xb::fieldPut("GQY", Value::num(s.qty));
            }
            ++written;
        }
        // GODOWN is selected again so that dbSkip moves its cursor and not the work table's.
        keep.select("GODOWN");
    }
    xb::dbSelectArea(work);
    if (c.purchases) written += addPurchaseRows(c, items, centres);
    xb::dbSelectArea(work);
    // The index is built only after all rows, purchases included, are written. Specific sorts by
    // the key part, then date, voucher and entry. Cost-centre sorts by COSTC then date. Entry-wise
    // sorts by date, voucher and entry.
    const char* index = c.order == ChecklistOrder::Specific     ? "SUBSTR(GNN,31)+GDE+GVR+ENT"
                        : c.order == ChecklistOrder::CostCentre ? "COSTC+GDE"
                                                                : "GDE+GVR+ENT";
    if (!xb::dbCreateIndex(folders::ydi() + "\\tgodown", index)) return -1;
    xb::dbGoTop();
    return written;
}

bool askReportPeriod(int col, std::string& from, std::string& to) {
    // The start defaults to DATE1, or today when DATE1 is not a date. The last date is today, or
    // DATE2 when that is earlier.
    Value d1 = rs::DATE1.value().isDate() ? rs::DATE1.value() : Value::date(xb::today());
    Value d2 = Value::date(xb::today());
    if (rs::DATE2.value().isDate() && rs::DATE2.value().j() < d2.j()) d2 = rs::DATE2.value();
    for (;;) {
        bool back = false;
        // Esc or going back on the start date leaves with false. Going back on the last date asks
        // the start again. A refused period is warned and the whole period is asked again.
        if (!askStockField(5, col, "Enter start date of the report", d1, back, "d") || back) return false;
        if (!askStockField(6, col, "Enter last date of the report", d2, back, "d") || back) continue;
        from = d1.isDate() ? xb::dateToDtos(d1.j()) : "";
        to = d2.isDate() ? xb::dateToDtos(d2.j()) : "";
        if (const std::string why = checklistPeriodRefusal(from, to); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        return true;
    }
}

void STKPRN() {
    const std::string key = chooseFormat("065");
    if (key.empty()) return;
    xb::clearArea(3, 0, 22, 79);
    BOX(4, 20, 16, 79);
    xb::dispOutAt(5, 22, "Start Date:");
    xb::dispOutAt(6, 22, "Last Date :");
    xb::dispOutAt(7, 22, "Indexing  :");
    StockChecklist c;
    if (!askReportPeriod(34, c.from, c.to)) return;
    // A firm with MFCODE "e" is offered Cost-Centre first; any other firm is offered Entry-wise
    // first.
    const int byDefault = xb::alltrim(rs::MFCODE.text()) == "e" ? 3 : 1;
    const int order = chooseOption(7, 34, "Select indexing of the report",
                                   {"Entry-wise", "Specific-Index", "Cost-Centre"}, byDefault);
    if (order == 0) return;
    // Picks map as follows: 2 is Specific, 3 is CostCentre and 1 is Entry.
    c.order = order == 2 ? ChecklistOrder::Specific : order == 3 ? ChecklistOrder::CostCentre : ChecklistOrder::Entry;
    if (c.order == ChecklistOrder::Specific) {
        // The keys, in the order picked; Esc ends the choice.
        for (;;) {
            std::string picked;
            for (ChecklistKey k : c.keys) picked += (picked.empty() ? "" : "+") + kKeyNames[size_t(k)];
            xb::dispOutAt(8, 22, xb::padr("Keys      :" + picked, 57));
            const int k = chooseOption(9, 46, "Pick the keys of the index in order,<Esc>=End", kKeyNames, 1);
            if (k == 0) break;
            const ChecklistKey chosen = ChecklistKey(k - 1);
            // A key already picked is not added twice. Leaving with no key picked ends the report.
            if (std::find(c.keys.begin(), c.keys.end(), chosen) == c.keys.end()) c.keys.push_back(chosen);
        }
        if (c.keys.empty()) return;
    }
    const xb::Var costing{"MCOST"};
    // MCOST is "0" unless the format uses a costed field. Then Fifo gives "0", Item-Master "1" and
    // Last purchase "2".
    costing.setPublic(Value::str("0"));
    if (formatUses(key, {"C121", "C030", "C016", "C017", "D018"})) {
        xb::dispOutAt(12, 22, "Costing   :");
        const int cost =
            chooseOption(12, 34, "Select costing of the items", {"Fifo", "Item-Master", "Last purhase"}, 1);
        if (cost == 0) return;
        costing.setPublic(Value::str(std::to_string(cost - 1)));
    }
    // Purchase rows are added when the format uses H009. They are split among cost centres unless
    // it uses D015, D016 or D017.
    c.purchases = formatUses(key, {"H009"});
    c.splitPurchases = !formatUses(key, {"D015", "D016", "D017"});
    xb::dispOutAt(14, 22, "Output    :");
    std::string file;
    if (!chooseOutput(14, file)) return;
    WARN(23, "Processing ");
    if (buildStockChecklist(c) < 0) {
        BWARN(23, "Work table tgodown cannot be made");
        return;
    }
    // The period reaches the format as DTOS text in MDATE1 and MDATE2.
    xb::Var("MDATE1").setPublic(Value::str(c.from));
    xb::Var("MDATE2").setPublic(Value::str(c.to));
    printFormat(key, file);
    // After printing TGODOWN is closed, and the previous area is selected again unless it was
    // TGODOWN itself.
    if (const int a = xb::areaOf("TGODOWN")) {
        const int here = xb::currentArea();
        xb::dbSelectArea(a);
        xb::dbCloseArea();
        if (here != a) xb::dbSelectArea(here);
    }
}

void printStockVoucher(std::string_view voucher) {
    const std::string key = chooseFormat("054");
    if (key.empty()) return;
    std::string file;
    // Only "Y" sends the voucher to a view file with PCONTROL "0". Any other answer leaves file
    // empty, which prints.
    if (xb::upper(BWARN(23, "Press <Y> for stock voucher view")) == "Y") {
        file = viewPrintFile();
        rs::PCONTROL.set(Value::str("0"));
    }
    // The format finds the voucher through STVR, its key padded to 8.
    rs::STVR.setPublic(Value::str(xb::padr(voucher, 8)));
    printFormat(key, file);
}

}  // namespace kx
