// The stock and sales statement of the analysis: its gathering from the godown movements, the
// sales and the purchases, its printout and its dialog.
#include "reports/analysis_stock.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/output.h"
#include "reports/analysis_work.h"
#include "reports/balance_dialog.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/multipick.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::analysis {

using areas::Keep;
using areas::OpenIfNeeded;
using reg::setVar;
using reg::slashed;
using steps::Step;
using xb::Value;

namespace {

// The edition letter: the first letter of MVL, trimmed and upper-cased. "A" adds the free
// quantities to sales, and "K" picks the product index and the other-areas wording.
std::string edition() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)); }

// Row keys. An item row is kItemRow + item key. A party's sales row is area(5) + name5(5) +
// party(5) + item key. Sales to unpicked areas go to kOtherAreas + item key. With the "All" choice
// the item key is kAllItems.
const std::string kItemRow = "0000000000", kOtherAreas = "zzzzzzzzzz", kAllItems = "AAAAA";

// Trims, cuts to 5 and pads to 5, so "  AB " becomes "AB   " and "ABCDEFG" becomes "ABCDE". Codes
// from lists, tables and lines then compare equal.
std::string five(const std::string& s) { return xb::padr(xb::left(xb::alltrim(s), 5), 5); }

// The gathering: the rows by key, and what the items and parties give them, read once a code.
class Gatherer {
public:
    // Item rows are made up front, so an asked item or group is printed even with no movement.
    // With the All choice there is a single row for everything. A group row takes its text from
    // AREA1's ANE field, and an item row takes the item's name.
    explicit Gatherer(const StockRequest& r) : r_(r) {
        for (const std::string& a : r.areas) areas_.insert(five(a));
        for (const std::string& g : r.godowns) godowns_.insert(five(g));
        if (r.choice == StockChoice::All) {
            row(kItemRow + kAllItems).text = "All products";
            return;
        }
        for (const std::string& c : r.items) {
            asked_.insert(five(c));
            row(kItemRow + five(c)).text = r.choice == StockChoice::Group
                                               ? xb::alltrim(seekText("AREA1", five(c), "ANE"))
                                               : nameOf(CodeKind::Item, c);
        }
    }

    // The godown movements up to the last date: before the start (and every opening row) to the
    // opening with their sign, in the period to the receipts or the issues.
    void movements() {
        Keep keep;
        if (!keep.select("GODOWN")) return;
        // With an index (non-zero order) the records come in date order and the loop can stop
        // early. With order 0 every record must be read.
        const int order = GETORDER("GDE", true);
        xb::dbSetOrder(order);
        std::string shown;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string date = ftextRtrim("GDE"), gvr = xb::alltrim(ftext("GVR"));
            if (date > r_.to) {
                if (order) break;  // in date order nothing further is in the period
                continue;
            }
            // A GVR that is empty or all zeros is skipped, because find_first_not_of finds nothing
            // in either case.
            if (xb::deleted() || gvr.find_first_not_of('0') == std::string::npos) continue;
            if (!godownTaken(ftext("GOD"))) continue;
            const Item& it = item(ftext("GPC"));
            if (it.key.empty()) continue;
            // The warning is redrawn only when the date changes, not for every record.
            if (date != shown) WARN(23, "Processing stock data,Dated:" + slashed(shown = date));
            const std::string kind = ftext("GAF");
            // GAF "0" is a receipt (+1) and "1" an issue (-1). Any other kind gets sign 0 and adds
            // nothing anywhere. For example, an issue of GQY 10 with factor 2, dated before the
            // start, lowers the opening by 20.
            const double q = fnum("GQY") * it.factor, sign = kind == "0" ? 1 : kind == "1" ? -1 : 0;
            StockRow& s = row(kItemRow + it.key);
            // An opening record (GOC "N") counts in the opening even when it is dated inside the
            // period.
            if (date < r_.from || ftext("GOC") == "N")
                s.opening += sign * q;
            else if (kind == "0")
                s.receipts += q;
            else if (kind == "1")
                s.issues += q;
        }
    }

    // The sales lines: issues, before the start reducing the opening; in the period also the
    // row of the party's area, or of the other areas.
    void sales() {
        const bool freeToo = edition() == "A";
        const BillLines lines("BILLS");
        std::string shown;
        // The bills are read from the first up to the last date, because bills before the start
        // still move the opening.
        eachBill("BTEMP", "", r_.to, [&](const std::string& key) {
            const std::string date = ftextRtrim("BDE"), party = five(ftext("BSC"));
            if (date != shown) WARN(23, "Processing Sales data,Dated:" + slashed(shown = date));
            lines.each(key, [&] {
                if (!godownTaken(lineGodown())) return;
                const Item& it = item(ftext("BIC"));
                if (it.key.empty()) return;
                double qty = fnum("BQY");
                // In edition "A" the free quantities FREE and FREE1 count as issued stock.
                if (freeToo) qty += fnum("FREE") + fnum("FREE1");
                const double q = qty * it.factor;
                if (date < r_.from) {
                    row(kItemRow + it.key).opening -= q;
                    return;
                }
                row(kItemRow + it.key).issues += q;
                const Party& p = partyOf(party);
                // A party in a taken area gets its own row for this item. Otherwise the sale joins
                // the item's other-areas row. Both are in addition to the item row's issues above.
                StockRow& s = areaTaken(p.area) ? row(p.area + p.name5 + party + it.key) : row(kOtherAreas + it.key);
                s.issues += q;
                // The text is set on the row's first sale only. The other-areas row shares one
                // text for all its parties.
                if (s.text.empty())
                    s.text = areaTaken(p.area)  ? p.name
                             : edition() == "K" ? "Transfered  to other teritories"
                                                : "Misc. sale ";
            });
        });
    }

    // The purchase lines of stock (STOCK blank, or "0" as a saved bill keeps it; "1" is a line
    // without stock): receipts, before the start adding to the opening.
    void purchases() {
        const BillLines lines("PBILLS");
        std::string shown;
        eachBill("PBTEMP", "", r_.to, [&](const std::string& key) {
            const std::string date = ftextRtrim("BDE");
            if (date != shown) WARN(23, "Processing purchase data,Dated:" + slashed(shown = date));
            lines.each(key, [&] {
                const std::string stock = xb::alltrim(ftext("STOCK"));
                // Only a blank or "0" STOCK moves stock. Any other value leaves the line out.
                if (!stock.empty() && stock != "0") return;
                if (!godownTaken(lineGodown())) return;
                const Item& it = item(ftext("BIC"));
                if (it.key.empty()) return;
                const double q = fnum("BQY") * it.factor;
                StockRow& s = row(kItemRow + it.key);
                (date < r_.from ? s.opening : s.receipts) += q;
            });
        });
    }

    // The rows come out in key order, which printStock relies on. Each row gets its key stored
    // before it is copied.
    std::vector<StockRow> rows() {
        std::vector<StockRow> out;
        for (auto& [key, s] : rows_) {
            s.key = key;
            out.push_back(s);
        }
        return out;
    }

private:
    struct Item {
        std::string key;  // the item row's stock key; "" for an item the statement leaves out
        double factor = 1;
    };
    struct Party {
        std::string area, name, name5;
    };

    // Looking up a key creates an empty row the first time, so callers just add to it.
    StockRow& row(const std::string& key) { return rows_[key]; }

    // An empty set means no godown was picked and every godown is taken. The same rule holds for
    // areas below.
    bool godownTaken(const std::string& godown) const { return godowns_.empty() || godowns_.count(five(godown)); }
    bool areaTaken(const std::string& area) const { return areas_.empty() || areas_.count(area); }

    // Each product code is looked up in PRODUCT once and cached. A code missing from PRODUCT, or
    // one not asked for, is cached with an empty key, so its lines are skipped without another
    // seek.
    const Item& item(const std::string& code) {
        const std::string c = five(code);
        auto it = items_.find(c);
        if (it != items_.end()) return it->second;
        Item i;
        Keep keep;
        if (keep.select("PRODUCT") && xb::dbSeek(Value::str(c), 0)) {
            i.factor = packFactor();
            const std::string key = r_.choice == StockChoice::All     ? kAllItems
                                    : r_.choice == StockChoice::Group ? five(ftext("IGP3"))
                                                                      : c;
            // With the Group choice, asked_ holds group codes, so an item is kept when its IGP3
            // group was picked.
            if (r_.choice == StockChoice::All || asked_.count(key)) i.key = key;
        }
        return items_.emplace(c, i).first->second;
    }

    // Each party is read once and cached. name5, the first 5 letters of the name, sits in the row
    // key so a party's rows sort by name within an area.
    const Party& partyOf(const std::string& code) {
        auto it = parties_.find(code);
        if (it != parties_.end()) return it->second;
        Party p;
        p.area = five(seekText("MASTER", code, "CA3"));
        p.name = nameOf(CodeKind::Account, code);
        p.name5 = xb::padr(xb::left(p.name, 5), 5);
        return parties_.emplace(code, p).first->second;
    }

    // Held by reference, so the request must outlive the Gatherer.
    const StockRequest& r_;
    std::set<std::string> areas_, godowns_, asked_;
    std::map<std::string, StockRow> rows_;
    std::unordered_map<std::string, Item> items_;
    std::unordered_map<std::string, Party> parties_;
};

}  // namespace

std::vector<StockRow> gatherStock(const StockRequest& r) {
    const bool k = edition() == "K";
    // Opens each table the gathering reads, with its index, unless it is already open. Edition "K"
    // uses its own product index.
    OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", k ? "kiic" : "xiic"), a1("AREA1", "ace1"), g("GODOWN", "gde"),
        h("BTEMP", "bde"), l("BILLS", "bbn"), ph("PBTEMP", "pbde"), pl("PBILLS", "pbbn");
    Gatherer gather(r);
    gather.movements();
    gather.sales();
    gather.purchases();
    std::vector<StockRow> rows = gather.rows();
    Keep keep;
    // If the work table cannot be opened, the rows are still returned for printing.
    if (!openVcash("PART1")) return rows;
    for (const StockRow& s : rows) {
        vcashRow({{"PART", Value::str(s.text)},
                  {"PART1", Value::str(s.key)},
                  {"QU", Value::num(s.opening, 3)},
                  {"CRAT", Value::num(s.receipts, 2)},
                  {"DRAT", Value::num(s.issues, 3)}});
    }
    xb::dbCommit();
    return rows;
}

namespace {

// The product word comes from the edition ("A" is lubricants) or else MVLX1 ("V" is pesticides).
std::string title(bool godownArea) {
    const std::string word = edition() == "A" ? "lubricants" : rs::MVLX1.text() == "V" ? "Pesticides" : "Fertilizers";
    return (godownArea ? "Godown/Area statement of " : "Stock/Sales statement of ") + word;
}

// One printed line: its layout and its five values.
struct Line {
    // layout names the printed line form: "006" an item, "007" an area heading or a party, "008"
    // the total. figures shows the issues, and stock shows the opening, receipts and closing.
    std::string layout, text;
    double opening = 0, receipts = 0, issues = 0;
    bool figures = true, stock = true;
};

std::string qty(double v) { return MAKESTR(v, 12, 2); }

}  // namespace

void printStock(const StockRequest& r, const std::vector<StockRow>& rows, const std::string& file) {
    std::vector<Line> lines;
    double opening = 0, receipts = 0, issues = 0;
    // An item row, then (with the customer list) its sales by area and party and to the other areas.
    for (const StockRow& s : rows) {
        // Only item rows drive the printout, and only they add to the total. The item's key is
        // what follows the ten-character prefix.
        if (s.key.rfind(kItemRow, 0) != 0) continue;
        const std::string item = s.key.substr(kItemRow.size());
        lines.push_back({"006", s.text, s.opening, s.receipts, s.issues});
        opening += s.opening;
        receipts += s.receipts;
        issues += s.issues;
        if (!r.customers) continue;
        // The "\x01" start differs from any area code, so the first area met always prints its
        // heading.
        std::string area = "\x01";
        for (const StockRow& t : rows) {
            // A party row belongs to this item when its last 5 characters are the item key.
            // Because rows are in key order, one area's parties come together and each heading
            // prints once.
            if (t.key.rfind(kItemRow, 0) == 0 || t.key.substr(t.key.size() - 5) != item) continue;
            // An other-areas row counts as an empty area, so it prints no heading and appears as a
            // plain line.
            const std::string a = t.key.rfind(kOtherAreas, 0) == 0 ? std::string() : t.key.substr(0, 5);
            if (a != area && !xb::alltrim(a).empty())  // parties without an area under no heading
                lines.push_back({"007", "Area: " + nameOf(CodeKind::Area, a), 0, 0, 0, false, false});
            area = a;
            // A party line shows only its issues. Its stock columns stay blank.
            lines.push_back({"007", t.text, 0, 0, t.issues, true, false});
        }
    }
    lines.push_back({"008", "Total", opening, receipts, issues});
    std::string hd2;
    if (r.choice == StockChoice::All)
        hd2 = "All products";
    else
        for (const StockRow& s : rows)
            if (s.key.rfind(kItemRow, 0) == 0) hd2 += (hd2.empty() ? "" : ",") + s.text;
    setVar("HD1", title(!r.godowns.empty()) + " w.e.f." + slashed(r.from) + " to " + slashed(r.to));
    // The heading joins the item texts with commas, cut to 80 characters.
    setVar("HD2", xb::left(hd2, 80));
    Printout out{"005", "", "", "Contd."};
    // Each line is printed in its own layout.
    out.layoutOf = [&](size_t i) { return lines[i].layout; };
    printPages(
        file, out, lines.size(),
        [&](size_t i) {
            const Line& l = lines[i];
            setVar("P1", l.text);
            setVar("P2", l.stock ? qty(l.opening) : std::string());
            setVar("P3", l.stock ? qty(l.receipts) : std::string());
            setVar("P4", l.figures ? qty(l.issues) : std::string());
            // The closing is opening + receipts - issues; for example 100 + 40 - 30 = 110.
            setVar("P5", l.stock ? qty(l.opening + l.receipts - l.issues) : std::string());
        },
        nullptr);
}

namespace {

// The two screen positions passed to every step of the dialog.
constexpr int kLAnalysisStock = 22, kAAnalysisStock = 40;

// Whether the list holds every area of the list of areas (kind "0").
bool everyArea(size_t picked) {
    // Counts the live AREA records whose ACE starts with "0". The count is 0 when AREA cannot be
    // selected, which gives false.
    Keep keep;
    if (!keep.select("AREA")) return false;
    size_t n = 0;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str("0"), 1); !xb::eof() && ftext("ACE").rfind('0', 0) == 0; xb::dbSkip())
        if (!xb::deleted()) ++n;
    return picked >= n;
}

std::vector<std::string> codes(const std::vector<PickMember>& list) {
    std::vector<std::string> out;
    for (const PickMember& m : list) out.push_back(m.code);
    return out;
}

// The pick lists: areas, the godowns of the godown statement, the items or groups. False when
// the statement ends.
bool pickLists(StockRequest& r, bool godownArea) {
    const bool k = edition() == "K";
    OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", k ? "kiic" : "xiic"), a("AREA", "ace"), a1("AREA1", "ace1");
    std::vector<PickMember> areas, godowns, items;
    if (!WIND3(areas, "9", "0")) return false;
    // Picking every area leaves r.areas empty. The gatherer then takes any area, including a blank
    // one or one missing from the list.
    if (!everyArea(areas.size())) r.areas = codes(areas);
    if (godownArea) {
        // The godown statement needs at least one godown picked.
        if (!WIND3(godowns, "9", "D") || godowns.empty()) return false;
        r.godowns = codes(godowns);
    }
    if (r.choice == StockChoice::All) return true;
    // Group-wise picks groups from the "9"/"C" list. Individual picks items from the "5" list.
    if (!WIND3(items, r.choice == StockChoice::Group ? "9" : "5", r.choice == StockChoice::Group ? "C" : ""))
        return false;
    if (items.empty()) return false;
    // More than 5 items are allowed only with the customer list.
    if (items.size() > 5 && !r.customers) {
        BWARN(23, "Do not select more than 5 items in one time" + rs::GM.text());
        return false;
    }
    r.items = codes(items);
    return true;
}

}  // namespace

void stockStatement(bool godownArea) {
    StockRequest r;
    Value from = rs::DATE1.value(), to = rs::DATE2.value();
    int output = 0, customers = 0, choice = 0;
    const bool business2 = rs::MFCODE.text() == "2";
    BOX(8, 20, 15, 75);
    const std::string sel = "To select= " + rs::E.text();
    std::vector<std::function<Step()>> s;
    s.push_back([&] {
        return askPeriod(9, kLAnalysisStock, kAAnalysisStock,
                         {"Start Date", "Last Date", "Enter starting date of REPORT", "Enter ending date of REPORT",
                          "Starting date exceeds ending date:"},
                         true, from, to);
    });
    s.push_back([&] {
        return steps::choose(11, kLAnalysisStock, kAAnalysisStock, "Output?:", "Pickup output," + sel,
                             {"PRINTER", "DISK   "}, output);
    });
    s.push_back([&] {
        return steps::choose(12, kLAnalysisStock, kAAnalysisStock, "Customer List:", sel, {"YES", "NO "}, customers);
    });
    s.push_back([&] {
        // Outside business 2 the product step is skipped, and choice stays at 0.
        if (!business2) return Step::Skip;
        return steps::choose(13, kLAnalysisStock, kAAnalysisStock, "Products:", sel,
                             {"Individual", "Group-wise", "All       "}, choice);
    });
    if (!steps::run(s)) return;
    r.from = balance_dialog::ymdOf(from);
    r.to = balance_dialog::ymdOf(to);
    // The first option, YES, asks for the customer list.
    r.customers = customers == 0;
    // The chosen option's index is taken as the StockChoice.
    r.choice = StockChoice(choice);
    if (!pickLists(r, godownArea)) return;
    std::string file;
    // DISK (option 1) asks for a file. PRINTER leaves file empty, and printing goes to the
    // printer.
    if (output == 1 && !askFile(file, "STOCKSAL")) return;
    const std::vector<StockRow> rows = gatherStock(r);
    WARN(23, file.empty() ? "Printing in progress press <P> to stop print" : "Processing ");
    printStock(r, rows, file);
    // A disk file is shown once it is written.
    if (!file.empty()) DVIEW(file);
}

}  // namespace kx::analysis
