// The cross-tab analysis: its dialog, the reading of the bills into rows, columns and cells, and
// the printed table.
#include "reports/analysis_crosstab.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <unordered_map>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/firms.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/analysis_work.h"
#include "reports/ask.h"
#include "reports/balance_dialog.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::crosstab {

using reg::setVar;
using reg::slashed;
using steps::Step;
using xb::Value;

namespace {

// The edition is the first letter of MVL, trimmed and upper-cased.
std::string edition() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)); }
bool editionK() { return edition() == "K"; }

// These are the frame characters of the printed table: the vertical bar, the horizontal line, and
// the joints at the bottom and top.
const char kBar = '\xB3', kLine = '\xC4', kUp = '\xC1', kDown = '\xC2';
// Each band holds 12 slots of 8 characters after the 26-character name column. The dotted
// separator is 136 characters wide.
constexpr int kNameWidth = 26, kCellWidth = 8, kBand = 12, kWidth = 136;

// The text is trimmed, then cut or padded to exactly five characters, so "AB" becomes "AB   ".
std::string five(const std::string& s) { return xb::padr(xb::left(xb::alltrim(s), 5), 5); }
// Zeros fill the trimmed code to five places, so "1" gives "10000" and "123" gives "12300".
std::string group(const std::string& s) { return five(xb::alltrim(s) + "0000"); }

}  // namespace

std::string dimName(int dim) {
    static const char* const kK[] = {"Dealers   ",  "Areas      ", "District   ", "Dalals     ",
                                     "Items      ", "Group-2    ", "Days       ", "Months     ",
                                     "Godowns    ", "MKT-Persons", "Only Total ", "Response   "};
    static const char* const kOther[] = {"Dealers   ",  "Areas      ", "District   ", "Sales-Man  ",
                                         "Items      ", "Group-0    ", "Days       ", "Months     ",
                                         "Godowns    ", "Item-Group ", "Only Total ", "Other-Group"};
    // Dimensions outside 1 to 12 get an empty name.
    if (dim < 1 || dim > 12) return {};
    return (editionK() ? kK : kOther)[dim - 1];
}

// One character stands for the year, for example 2000 gives 'A' (55 + 10 = 65). Later years give
// higher characters, so Days and Months codes sort in date order.
std::string yearLetter(int year) { return std::string(1, char(55 + year - 1990)); }

void WIND3B(int dim, const std::string& from, const std::string& to, std::vector<PickMember>& list) {
    auto add = [&](const PickMember& m) {
        // A code is added only once, so the picked members are never duplicated.
        if (std::none_of(list.begin(), list.end(), [&](const PickMember& x) { return x.code == m.code; }))
            list.push_back(m);
    };
    // Only Total has the single member "00000". This matches what valueOf gives for that
    // dimension.
    if (dim == OnlyTotal) return add({"00000", "Total all", ""});
    if (dim != Days && dim != Months) return;
    const int32_t first = xb::dateFromDtos(from), last = xb::dateFromDtos(to);
    // The loop walks every day number from the first date to the last. It does not run when the
    // start date gives 0.
    for (int32_t j = first; j != 0 && j <= last; ++j) {
        int y = 0, m = 0, d = 0;
        xb::dateDecode(j, y, m, d);
        const std::string mm = xb::padl(std::to_string(m), 2, '0'), dd = xb::padl(std::to_string(d), 2, '0');
        if (dim == Days)
            add({yearLetter(y) + mm + dd, dd + "/" + mm + "/" + std::to_string(y), ""});
        else if (d == 1 || j == first)
            add({yearLetter(y) + mm + "00", xb::left(xb::monthName(m), 3) + "'" + std::to_string(y), ""});
    }
}

namespace {

// What a firm's master and product rows give the dimensions, read once a code.
struct Party {
    std::string area, dist;
};
struct Item {
    std::string group, group3, group5;
    // The factor stays 1 when the item is not found.
    double factor = 1;
};

// The tables of one firm, opened read-only from its folder and closed at the end.
class FirmTables {
public:
    FirmTables(const std::string& folder, Source source) {
        const bool k = editionK();
        // The headers and lines of the source, each with its order on date and on key + line.
        static const char* const kTables[][4] = {
            {"btemp", "bde", "bills", "bbn"}, {"pbtemp", "pbde", "pbills", "pbbn"}, {"mktg", "mkde", "mktg1", "mkbbn"}};
        // The table rows are indexed by the Source value: sales, then purchase, then marketing.
        const char* const* t = kTables[int(source)];
        // The && stops at the first table that fails to open, and ok_ then stays false.
        ok_ = open(folder + "\\" + t[0], "XTHEAD", folder + "\\" + t[1]) &&
              open(folder + "\\" + t[2], "XTLINE", folder + "\\" + t[3]) &&
              open(folder + "\\master", "XTMAST", folder + "\\mce") &&
              open(folder + "\\product", "XTPROD", folder + (k ? "\\kiic" : "\\xiic"));
    }
    ~FirmTables() {
        // Every alias that is open is closed, including when the constructor stopped partway.
        for (const char* a : {"XTHEAD", "XTLINE", "XTMAST", "XTPROD"})
            if (const int n = xb::areaOf(a)) {
                xb::dbSelectArea(n);
                xb::dbCloseArea();
            }
    }
    FirmTables(const FirmTables&) = delete;
    FirmTables& operator=(const FirmTables&) = delete;
    bool ok() const { return ok_; }

    // A code missing from the master is cached with an empty area and district, so it is sought
    // only once.
    const Party& party(const std::string& code) {
        auto it = parties_.find(code);
        if (it != parties_.end()) return it->second;
        Party p;
        areas::Keep keep;
        // The area is cut or padded to five characters. The district is zero-filled to a
        // five-character group code.
        if (keep.select("XTMAST") && xb::dbSeek(Value::str(code), 0)) p = {five(ftext("CA3")), group(ftext("DIST"))};
        return parties_.emplace(code, p).first->second;
    }
    const Item& item(const std::string& code) {
        auto it = items_.find(code);
        if (it != items_.end()) return it->second;
        Item i;
        areas::Keep keep;
        if (keep.select("XTPROD") && xb::dbSeek(Value::str(code), 0)) {
            const bool k = editionK();
            // The item group comes from IIG in edition K and from IVC otherwise, zero-filled to
            // five characters.
            i.group = group(ftext(k ? "IIG" : "IVC"));
            i.group3 = five(ftext("IGP3"));
            i.group5 = five(ftext("IGP5"));
            i.factor = analysis::packFactor();
        }
        return items_.emplace(code, i).first->second;
    }

private:
    static bool open(const std::string& file, const char* alias, const std::string& index) {
        // A missing .dbf file fails before any open is tried. The index is set, and its first
        // order gives the seeks and the date walk.
        if (!std::filesystem::exists(xb::hostPath(file + ".dbf"))) return false;
        if (!xb::dbUseArea(true, file, alias, 1, true)) return false;
        xb::dbSetIndex(index);
        xb::dbSetOrder(1);
        return true;
    }
    bool ok_ = false;
    std::unordered_map<std::string, Party> parties_;
    std::unordered_map<std::string, Item> items_;
};

// One line of a bill with the values of its three dimensions.
struct Values {
    std::string row, col, scope;
};

// The value of a dimension for the current line (area XTLINE) of the bill.
struct BillHead {
    std::string key, date, party, broker, seller, response;
};

// This gives the code of the line's member on one dimension. Each code is five characters wide, so
// a row code plus a column code always makes a ten-character cell key.
std::string valueOf(int dim, const BillHead& h, FirmTables& t, const std::string& item, const std::string& line,
                    const std::string& godown, bool sales) {
    switch (dim) {
    case Dealers:
        return five(h.party);
    case Areas:
        return t.party(five(h.party)).area;
    case District:
        return t.party(five(h.party)).dist;
    case Dalals:
        if (editionK()) return five(h.broker);
        // Outside edition K this dimension groups the first character of BGQ, for example "3"
        // gives "30000". On non-sales sources the value is empty.
        return sales ? group(xb::left(line, 1)) : std::string();
    case Items:
        return five(item);
    case Group:
        return t.item(five(item)).group;
    case Days:
        return yearLetter(std::stoi(h.date.substr(0, 4))) + h.date.substr(4, 4);
    case Months:
        return yearLetter(std::stoi(h.date.substr(0, 4))) + h.date.substr(4, 2) + "00";
    case Godowns:
        return five(godown);
    case ItemGroup:
        return editionK() ? five(h.seller) : t.item(five(item)).group3;
    case OnlyTotal:
        return "00000";
    case OtherGroup:
        break;
    }
    // Other-Group is the response in edition K, and otherwise the item's IGP5.
    return editionK() ? five(h.response) : t.item(five(item)).group5;
}

// The members of a list by code, for the look-up of a value.
struct Members {
    std::vector<Member> list;
    std::unordered_map<std::string, size_t> at;
    bool open = false;  // an empty list: every value met becomes a member
    explicit Members(const std::vector<PickMember>& picked) {
        open = picked.empty();
        // Picked codes are normalised with five, the same way valueOf normalises the codes it
        // meets.
        for (const PickMember& p : picked) add(five(p.code), p.name, p.name2);
    }
    Member* find(const std::string& code) {
        auto it = at.find(code);
        if (it != at.end()) return &list[it->second];
        // In a picked list an unknown code gives null, and build then drops the line.
        if (!open) return nullptr;
        // A member met in an open list is named by its own code.
        return &add(code, code, "");
    }
    Member& add(const std::string& code, const std::string& name, const std::string& name2) {
        // The index is the position the new member takes in list.
        at.emplace(code, list.size());
        list.push_back({code, name, name2});
        return list.back();
    }
};

void addTo(Member& m, double amount, double qty, double bulk) {
    // data marks a member that received at least one line. The Entries filter reads it.
    m.data = true;
    m.amount += amount;
    m.qty += qty;
    m.bulk += bulk;
    m.lines += 1;
}

// The folders of the firms of the request.
std::vector<std::pair<std::string, std::string>> folders(const Request& r) {
    std::vector<std::pair<std::string, std::string>> out;
    // Without a list of firms, only the current firm is read: the first letter of XVN and the
    // folder in XDI.
    if (r.firms.empty()) {
        out.push_back({xb::left(xb::alltrim(rs::XVN.text()), 1), xb::rtrim(rs::XDI.text())});
        return out;
    }
    for (const char letter : r.firms) out.push_back({std::string(1, letter), firmFolder(letter)});
    return out;
}

// Amount+Qty orders by amount, the same as Amount.
double measureOf(const Request& r, const Member& m) {
    switch (r.measure) {
    case Measure::Qty:
        return m.qty;
    case Measure::Bulk:
        return m.bulk;
    case Measure::AmountQty:
    case Measure::Amount:
        break;
    }
    return m.amount;
}

void order(const Request& r, std::vector<Member>& list, bool rows) {
    switch (r.order) {
    case Order::Descending:
        // A stable sort keeps the current order among equal measures.
        std::stable_sort(list.begin(), list.end(),
                         [&](const Member& a, const Member& b) { return measureOf(r, a) > measureOf(r, b); });
        break;
    case Order::Ascending:
        std::stable_sort(list.begin(), list.end(),
                         [&](const Member& a, const Member& b) { return measureOf(r, a) < measureOf(r, b); });
        break;
    case Order::Alphabetic:
        std::stable_sort(list.begin(), list.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
        break;
    case Order::AreaWise:
        // Area-wise order applies only to rows, and MRPRG25 offers it only when the rows are
        // dealers. Columns keep their order.
        if (!rows) break;
        // Dealer rows by their area's name and code, then by name; the first dealer of each area
        // names it.
        {
            areas::OpenIfNeeded masters("MASTER", "mce"), areaList("AREA", "ace");
            std::unordered_map<std::string, std::string> key;
            for (Member& x : list) {
                const std::string area = xb::alltrim(seekText("MASTER", x.code, "CA3"));
                key[x.code] =
                    xb::padr(xb::alltrim(seekText("AREA", xb::padr(area, 5), "ANE")), 40) + five(area) + x.name;
                x.name2 = area;
            }
            std::stable_sort(list.begin(), list.end(),
                             [&](const Member& a, const Member& b) { return key[a.code] < key[b.code]; });
            // The start value differs from every trimmed area code met here, so the first dealer
            // always carries its area.
            std::string last = "\x01";
            for (Member& x : list) {
                if (x.name2 != last) x.name += " (" + x.name2 + ")";
                last = x.name2;
            }
        }
        break;
    }
}

}  // namespace

Table build(const Request& r) {
    Members rows(r.rows), cols(r.cols), scope(r.scope);
    // A scope of Only Total means every line is in scope, so no scope list is consulted.
    const bool allScope = r.scopeDim == OnlyTotal;
    std::map<std::string, Cell> cells;
    const bool sales = r.source == Source::Sales;
    // Only edition A's sales count the free quantities.
    const bool freeToo = edition() == "A" && sales;
    // Edition K counts responses: a bill is one working line of amount 1 when a dimension is the
    // response.
    const bool responses =
        editionK() && (r.rowDim == OtherGroup || r.colDim == OtherGroup || (!allScope && r.scopeDim == OtherGroup));
    for (const auto& [letter, folder] : folders(r)) {
        FirmTables t(folder, r.source);
        // A firm whose folder is empty or whose tables do not all open is reported and skipped.
        // The other firms are still read.
        if (folder.empty() || !t.ok()) {
            BWARN(23, "Business unit " + letter + " not found" + rs::GM.text());
            continue;
        }
        long read = 0;
        const analysis::BillLines billLines("XTLINE");
        analysis::eachBill("XTHEAD", r.from, r.to, [&](const std::string& key) {
            const std::string resp = ftext("RESP");
            const BillHead h{key,          ftextRtrim("BDE"),
                             ftext("BSC"), r.source == Source::Marketing ? resp : ftext("BSC1"),
                             ftext("BSM"), resp};
            // Progress is shown for the first bill and then every 64th bill, since read counts 0,
            // 64, 128 and so on.
            if (read++ % 64 == 0) WARN(23, "Processing entry:" + key + " Date: " + slashed(h.date));
            // One working line: its dimensions' values decide the row, column and scope it adds to.
            auto add = [&](const std::string& item, const std::string& bgq, const std::string& godown, double qty,
                           double amount) {
                // The line must find its row, then its column, then its scope member. A line that
                // fails any of these checks adds nothing.
                Member* row = rows.find(valueOf(r.rowDim, h, t, item, bgq, godown, sales));
                if (!row) return;
                Member* col = cols.find(valueOf(r.colDim, h, t, item, bgq, godown, sales));
                if (!col) return;
                if (!allScope && !scope.find(valueOf(r.scopeDim, h, t, item, bgq, godown, sales))) return;
                // The bulk quantity is the quantity times the item's pack factor. A line without
                // an item adds no bulk.
                const double bulk = item.empty() ? 0 : qty * t.item(five(item)).factor;
                addTo(*row, amount, qty, bulk);
                addTo(*col, amount, qty, bulk);
                // The cell key is the row code followed by the column code, ten characters in all.
                Cell& c = cells[row->code + col->code];
                c.amount += amount;
                c.qty += qty;
                c.bulk += bulk;
                c.lines += 1;
            };
            // When counting responses, each bill adds one line with amount 1, quantity 0 and no
            // item or godown.
            if (responses) return add({}, {}, {}, 0, 1);
            billLines.each(key, [&] {
                double qty = fnum("BQY");
                if (freeToo) qty += fnum("FREE") + fnum("FREE1");
                add(ftext("BIC"), ftext("BGQ"), analysis::lineGodown(), qty, fnum("BAT"));
            });
        });
    }
    Table t;
    for (Member& m : rows.list) {
        // With All every row is kept. NonZero keeps only rows that received a line. Zero keeps
        // only rows that received none, such as picked members never met.
        const bool keep = r.entries == Entries::All || (r.entries == Entries::NonZero ? m.data : !m.data);
        if (keep) t.rows.push_back(m);
    }
    t.cols = cols.list;
    order(r, t.rows, r.rowDim == Dealers);
    // Days, Months and Godowns columns keep the order they were built in, so the dates stay in
    // date order.
    if (r.colDim != Days && r.colDim != Months && r.colDim != Godowns) order(r, t.cols, false);
    t.cells = std::move(cells);
    {
        areas::Keep keep;
        if (analysis::openVcash("LEFT(PART,10)")) {
            for (const auto& [key, c] : t.cells) {
                // Here CRAT holds the amount and DRAT the quantity. QU counts the lines and QU1
                // holds the bulk quantity, all keyed on the ten-character cell code.
                analysis::vcashRow({{"PART", Value::str(key)},
                                    {"CRAT", Value::num(c.amount, 2)},
                                    {"DRAT", Value::num(c.qty, 3)},
                                    {"QU", Value::num(c.lines, 0)},
                                    {"QU1", Value::num(c.bulk, 3)}});
            }
            xb::dbCommit();
        }
    }
    return t;
}

namespace {

std::string cellText(double v, int dec) { return MAKESTR(v, kCellWidth, dec); }

// The measures a row prints: a line each.
std::vector<Measure> measuresOf(Measure m) {
    // Amount+Qty prints two lines per row, first the quantity and then the amount.
    if (m == Measure::AmountQty) return {Measure::Qty, Measure::Amount};
    return {m};
}

double pick(Measure m, const Cell& c) {
    return m == Measure::Qty ? c.qty : m == Measure::Bulk ? c.bulk : m == Measure::Amount ? c.amount : c.lines;
}

}  // namespace

std::vector<std::string> lines(const Request& r, const Table& t) {
    std::vector<std::string> out;
    const size_t n = t.cols.size();
    const size_t slots = n + 2;  // the columns, then the total and the average
    // The slots are split into bands of 12. For 15 columns, the 17 slots make two bands: columns 1
    // to 12, then columns 13 to 15 with Total and Avg. Each band repeats every row.
    const size_t bands = (slots + kBand - 1) / kBand;
    const std::string dotted(kWidth, '.');
    for (size_t b = 0; b < bands; ++b) {
        const size_t first = b * kBand, last = std::min(slots, first + kBand);
        std::string top(kNameWidth, kLine),
            head = xb::padr("Desc. of " + xb::alltrim(dimName(r.rowDim)) + "  (1)", size_t(kNameWidth)),
            bottom(kNameWidth, kLine);
        for (size_t s = first; s < last; ++s) {
            top += std::string(1, kDown) + std::string(kCellWidth, kLine);
            bottom += std::string(1, kUp) + std::string(kCellWidth, kLine);
            const std::string name = s < n ? t.cols[s].name : s == n ? std::string("  Total") : std::string("   Avg.");
            head += std::string(1, kBar) + xb::padr(xb::left(name, kCellWidth), kCellWidth);
        }
        out.push_back(top);
        out.push_back(head + kBar);
        out.push_back(bottom);
        for (const Member& row : t.rows) {
            bool firstLine = true;
            for (const Measure m : measuresOf(r.measure)) {
                const int dec = m == Measure::Bulk ? 2 : 0;
                // Only a row's first measure line carries its name. The second line leaves the
                // name column blank.
                std::string l = xb::padr(firstLine ? xb::left(row.name, kNameWidth) : std::string(), kNameWidth);
                firstLine = false;
                double total = 0;
                // The total covers all columns, not just the band's columns, so it is the same in
                // whichever band shows it.
                for (size_t c = 0; c < n; ++c) {
                    auto it = t.cells.find(row.code + t.cols[c].code);
                    if (it != t.cells.end()) total += pick(m, it->second);
                }
                for (size_t s = first; s < last; ++s) {
                    std::string text;
                    if (s < n) {
                        auto it = t.cells.find(row.code + t.cols[s].code);
                        // A row and column that never met prints an eight-character dash instead
                        // of a zero.
                        text = it == t.cells.end() ? std::string("   --   ") : cellText(pick(m, it->second), dec);
                    } else {
                        // The average divides by the number of columns, counting the empty ones.
                        // With no columns it prints 0.
                        text = cellText(s == n ? total : (n ? total / double(n) : 0), dec);
                    }
                    l += std::string(1, kBar) + text;
                }
                out.push_back(l + kBar);
            }
            // A dotted line separates the rows.
            out.push_back(dotted);
        }
    }
    return out;
}

namespace {

// The window code and start key of a dimension's pick list; no code: no list (every value met).
std::pair<std::string, std::string> windowOf(int dim) {
    switch (dim) {
    case Dealers:
        return {"2", ""};
    case Areas:
        return {"9", "0"};
    case Dalals:
        // Outside edition K this dimension has no list and takes every group met.
        return editionK() ? std::pair<std::string, std::string>{"2", "H"} : std::pair<std::string, std::string>{};
    case Items:
        return {"5", ""};
    case Godowns:
        return {"9", "D"};
    default:
        break;
    }
    return {};
}

// These dimensions get their members from WIND3B once the dates are known, not from a pick list.
bool period(int dim) { return dim == Days || dim == Months || dim == OnlyTotal; }

// The pick list of a dimension's members; false after Esc.
bool members(int dim, std::vector<PickMember>& list) {
    const auto [code, start] = windowOf(dim);
    if (code.empty()) return true;
    // These are the tables the pick windows read, opened for the time of the pick.
    areas::OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", editionK() ? "kiic" : "xiic"), a("AREA", "ace"),
        a1("AREA1", "ace1");
    return WIND3(list, code, start);
}

// A list of dimensions in a box at the right; the dimension chosen, 0 after Esc.
int chooseDim(const std::string& title, const std::string& help, const std::vector<int>& dims) {
    const std::string screen = xb::saveScreen();
    Value menu = Value::array();
    for (size_t i = 0; i < dims.size(); ++i) {
        // Only Total shows as "ALL" in the scope box, and as "Only-Total" in the columns box
        // outside edition K.
        const std::string label = dims[i] == OnlyTotal && title == "Scope" ? std::string("ALL        ")
                                  : dims[i] == OnlyTotal && title == "Columns" && !editionK()
                                      ? std::string("Only-Total ")
                                      : dimName(dims[i]);
        menu.a().items.push_back(Value::str(std::to_string(4 + i) + "|62|" + label + "|" + help));
    }
    BOX(3, 60, 5 + int(dims.size()), 76);
    xb::dispOutAt(3, 62, title);
    WARN(23, help);
    const int c = MENUCH(menu, 1, false);
    // The box is removed before returning. The menu position is mapped back to the dimension in
    // that position.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return c == 0 ? 0 : dims[size_t(c - 1)];
}

std::vector<int> allowed(std::initializer_list<int> excluded, bool noParty) {
    std::vector<int> out;
    for (int d = 1; d <= 12; ++d) {
        if (std::find(excluded.begin(), excluded.end(), d) != excluded.end()) continue;
        // Dimensions 1 to 3 are Dealers, Areas and District. Once a chosen axis is one of them,
        // the later boxes offer none of them.
        if (noParty && d <= District) continue;
        out.push_back(d);
    }
    return out;
}

constexpr int kL = 3, kA = 18;

struct Dialog {
    Value from, to;
    int source = 0, entries = 0, order = 0, measure = 0, output = 0;
};

bool askDims(Request& r) {
    // Rows are chosen first, then columns, then scope. Each later box leaves out the dimensions
    // already taken.
    r.rowDim = chooseDim("Lines", "Select contents of lines/rows of report", allowed({}, false));
    if (r.rowDim == 0) return false;
    xb::dispOutAt(2, kL, "Lines    : " + dimName(r.rowDim));
    if (!period(r.rowDim) && !members(r.rowDim, r.rows)) return false;
    const bool rowParty = r.rowDim <= District;
    r.colDim = chooseDim("Columns", "Select contents of columns of report", allowed({r.rowDim}, rowParty));
    if (r.colDim == 0) return false;
    xb::dispOutAt(3, kL, "Columns  : " + dimName(r.colDim));
    if (!period(r.colDim) && !members(r.colDim, r.cols)) return false;
    const bool party = rowParty || r.colDim <= District;
    r.scopeDim = chooseDim("Scope", "Select contents of scope of report",
                           allowed({r.rowDim, r.colDim, Days, Months, Godowns}, party));
    if (r.scopeDim == 0) return false;
    xb::dispOutAt(4, kL, "Scope    : " + (r.scopeDim == OnlyTotal ? std::string("ALL") : dimName(r.scopeDim)));
    if (r.scopeDim != OnlyTotal) {
        if (!members(r.scopeDim, r.scope)) return false;
    }
    return true;
}

bool askRest(Request& r, Dialog& d) {
    d.from = rs::DATE1.value();
    d.to = rs::DATE2.value();
    // Edition K starts with Marketing selected, the third choice.
    d.source = editionK() ? 2 : 0;
    std::vector<std::function<Step()>> s;
    s.push_back([&] {
        namespace bd = balance_dialog;
        for (;;) {
            xb::dispOutAt(6, kL, "Start Date");
            xb::dispOutAt(7, kL, "Last Date:");
            WARN(23, "Enter starting date for the report generation");
            // Leaving the start date goes back out of the dialog. Leaving the end date asks for
            // the start date again.
            if (steps::dateField(6, kA, d.from)) return Step::Back;
            WARN(23, "Enter ending date for the report generation");
            if (steps::dateField(7, kA, d.to)) continue;
            if (bd::ymdOf(d.to) < bd::ymdOf(d.from)) {
                BWARN(23, "Starting date exceeds ending date:" + rs::GM.text());
                continue;
            }
            // An end date past the date run from DATE2 is refused.
            if (d.to.j() > ask::runDate(rs::DATE2)) {
                BWARN(23, " Beyond the financial year" + rs::GM.text());
                continue;
            }
            return Step::Next;
        }
    });
    const std::string sel = "To select= " + rs::E.text();
    s.push_back([&] {
        return steps::choose(8, kL, kA, "Options  :", sel, {"SALES    ", "PURCHASE ", "MARKETING"}, d.source);
    });
    s.push_back([&] {
        return steps::choose(9, kL, kA, "Entries  :", sel, {"All entries  ", "Only non zero", "Only zero    "},
                             d.entries);
    });
    s.push_back([&] {
        std::vector<std::string> orders = {"Descending ", "Alphabetic", "Ascending   "};
        // Area-wise is offered only for dealer rows, as the fourth choice.
        if (r.rowDim == Dealers) orders.push_back("Area-wise   ");
        return steps::choose(10, kL, kA, "Order    :", sel, orders, d.order);
    });
    s.push_back([&] {
        return steps::choose(11, kL, kA, "Contents :", sel,
                             {"Amount+Qty  ", "Only Amount ", "Only Qty    ", "Bulk Qty     "}, d.measure);
    });
    s.push_back([&] {
        return steps::choose(12, kL, kA, "Output   :", sel, {"PRINTER  ", "DISK-FILE", "View      "}, d.output);
    });
    if (!steps::run(s)) return false;
    r.from = balance_dialog::ymdOf(d.from);
    r.to = balance_dialog::ymdOf(d.to);
    // The casts rely on each menu's order matching the order of its enum.
    r.source = Source(d.source);
    r.entries = Entries(d.entries);
    r.order = Order(d.order);
    r.measure = Measure(d.measure);
    return true;
}

void printTable(const Request& r, const std::vector<std::string>& ls, const std::string& scopeNames,
                const std::string& file) {
    setVar("HD1", " ANALYSYS REPORT (" + xb::alltrim(dimName(r.rowDim)) + "/" + xb::alltrim(dimName(r.colDim)) +
                      ")  w.e.f.:" + slashed(r.from) + " to " + slashed(r.to));
    setVar("HD2", "Scope:" + (scopeNames.empty() ? std::string(" All") : scopeNames));
    // The layouts "009" and "010" are used, with no footer layout. Each printed line is the
    // prepared text in P1.
    analysis::printPages(
        file, {"009", "010", "", "Contd.", kWidth - 6}, ls.size(), [&](size_t i) { setVar("P1", ls[i]); }, nullptr);
}

}  // namespace

void MRPRG25() {
    const std::string screen = xb::saveScreen();
    BOX(1, 0, 21, 79);
    Request r;
    Dialog d;
    // Esc at any question restores the screen and ends the analysis.
    if (!askDims(r) || !askRest(r, d)) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    // A period starting before the run date from DATE1 asks for the firms to combine. Giving none
    // ends the analysis; otherwise only the current firm is read.
    if (d.from.j() < ask::runDate(rs::DATE1)) {
        std::string firms;
        if (!XCONS1(firms) || firms.empty()) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        r.firms = firms;
    }
    // The period members are made only now, from the dates the dialog accepted.
    if (period(r.rowDim)) WIND3B(r.rowDim, r.from, r.to, r.rows);
    if (period(r.colDim)) WIND3B(r.colDim, r.from, r.to, r.cols);
    std::string file;
    if (d.output == 1) {
        if (!analysis::askFile(file, "CROSSTAB")) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    } else if (d.output == 2) {
        // View output is written to CROSSTAB.TXT in the YDI folder and shown by DVIEW below.
        file = xb::rtrim(rs::YDI.text()) + "\\CROSSTAB.TXT";
    }
    const Table t = build(r);
    if (t.rows.empty()) {
        BWARN(23, "Nil entries of rows found" + rs::GM.text());
        return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    }
    std::string scopeNames;
    // The picked scope names are joined with commas. No pick prints " All" in HD2.
    for (const PickMember& m : r.scope) scopeNames += (scopeNames.empty() ? "" : ",") + m.name;
    WARN(23, file.empty() ? "Printing in progress press <P> to stop print" : "Processing ");
    printTable(r, lines(r, t), scopeNames, file);
    if (!file.empty()) DVIEW(file);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {
// MRPRG25 is the only procedure in this table.
const xb::ProcDef kCrossTabProcDefs[] = {
    {"MRPRG25", xb::adapt<MRPRG25>, xb::PROC_NOT_FROM_TEXT},
};
}  // namespace

const xb::ProcTable kCrossTabProcs = kCrossTabProcDefs;

}  // namespace kx::crosstab
