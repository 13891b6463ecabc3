// The stock movements of items from the stock-voucher rows and the bill lines.
#include "reports/stock_moves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/stock.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::stock {

namespace {

using xb::Value;

// The PRODUCT index name for the edition: "kiic" in edition K, else "xiic".
const char* itemIndex() { return editionK() ? "kiic" : "xiic"; }

// A bill or voucher key that is empty, starts with '*' or starts with seven zeros marks a row both
// walks skip.
bool dead(const std::string& key) { return key.empty() || key[0] == '*' || key.compare(0, 7, "0000000") == 0; }

// Reads the item on the current PRODUCT row, taking edition K's field names where they differ.
// bagQty is set only in edition K when BAGWT is "1" (BWT times KGFU), and the sale head falls back
// to IGSTSALE when SGSTSALE is blank.
ItemFacts factsHere() {
    ItemFacts f;
    const bool k = editionK();
    f.found = true;
    f.code = ftext("IIC");
    f.name = ftextRtrim("IIN");
    f.userCode = ftextTrim("PDCODE");
    f.decimals = int(fnum("NODC"));
    f.unit1 = ftextTrim("UT1");
    f.unitBulk = ftextTrim(k ? "UNIT" : "BULK");
    f.unit2 = ftextTrim("UT2");
    f.bulk = fnum(k ? "IQU" : "IGP6");
    f.second = fnum(k ? "SUNIT" : "NT2");
    f.ipe1 = fnum("IPE1");
    f.ipe2 = fnum("IPE2");
    f.ipe3 = fnum("IPE3");
    f.ipe1a = k ? 0 : fnum("IPE1A");
    f.bagWeight = k ? fnum("SBAG") : 0;
    if (k && ftextTrim("BAGWT") == "1") f.bagQty = fnum("BWT") * fnum("KGFU");
    const char* const groups[3] = {k ? "IIG1" : "IGP3", k ? "IIG" : "IGP5", k ? "IIV" : "IVC"};
    for (int i = 0; i < 3; ++i) f.groupCode[i] = ftextTrim(groups[i]);
    f.lotKind = ftextTrim("LOTDTL");
    f.type = ftextTrim("PBASE");
    f.type1 = ftextTrim("PBASE1");
    const std::string sale = ftextTrim("SGSTSALE");
    f.saleHead = sale.empty() ? ftextTrim("IGSTSALE") : sale;
    return f;
}

// The walk of one table's rows of the items asked: by the item order when few items are asked and
// the table has it, else every row in table order.
template <class F>
void eachRowOf(const char* alias, const char* itemField, const char* orderKey, const std::set<std::string>& items,
               F row) {
    // Keep restores the caller's work area on return. The table's filter is lifted for the walk
    // and put back at the end, so rows it would hide are still read.
    areas::Keep keep;
    if (!keep.select(alias)) return;
    const std::string filter = xb::dbFilter();
    if (!filter.empty()) xb::dbClearFilter();
    bool seek = false;
    // Seeking needs a non-empty item set of at most kSeekItems items, and an active index whose
    // key starts with orderKey; otherwise every row is read in record order.
    if (!items.empty() && items.size() <= kSeekItems) {
        SETORDER(orderKey);
        seek = xb::upper(xb::alltrim(xb::indexKey(0))).rfind(orderKey, 0) == 0;
    }
    if (seek) {
        for (const std::string& item : items)
            for (xb::dbSeek(Value::str(item), 0); !xb::eof() && ftext(itemField) == item; xb::dbSkip(1))
                if (!xb::deleted()) row(item);
    } else {
        xb::dbSetOrder(0);
        const int itemPos = xb::fieldPos(itemField);  // found once for the whole walk
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            if (xb::deleted()) continue;
            // The item field's position is found once at 600 and read by position; an empty item
            // set passes every row.
            const std::string item = ftextAt(itemPos);
            if (items.empty() || items.count(item)) row(item);
        }
    }
    if (!filter.empty()) xb::dbSetFilter(filter);
}

// BillDate always gives BDE, and a blank CHLD also falls back to BDE. EarlierChallan takes
// whichever text compares lower; any other rule takes the challan date.
std::string lineDate(ChallanRule rule, WalkFields& f) {
    std::string bill = f.text("BDE");
    if (rule == ChallanRule::BillDate) return bill;
    const std::string challan = f.trim("CHLD");
    if (challan.empty()) return bill;
    if (rule == ChallanRule::EarlierChallan) return challan < bill ? challan : bill;
    return challan;
}

// The headers' fields a line takes: party and series by bill key.
struct Header {
    // Trimmed series and party code of one bill header.
    std::string series, party;
};

// Up to this many items the bill headers are sought bill by bill.
constexpr size_t kFewItems = 20;

// The headers' fields the lines take, by bill key: read in one pass when many items are asked, else
// sought bill by bill (a busy item's ledger reads a few hundred of many thousand bills).
class Headers {
public:
    // Seek mode is kept only when the caller asks for it, the header table can be selected and it
    // has a BBN order. Otherwise every non-deleted header is read once into known_, and a repeated
    // key keeps the last row read. If the table cannot be selected, known_ stays empty and find
    // always returns nullptr.
    Headers(const char* alias, const char* seriesField, bool few)
        : alias_(alias), seriesField_(seriesField), seek_(few) {
        if (seek_) {
            areas::Keep keep;
            seek_ = keep.select(alias_) && GETORDER("BBN", true) > 0;
        }
        if (seek_) return;
        areas::Keep keep;
        if (!keep.select(alias_)) return;
        const std::string filter = xb::dbFilter();
        if (!filter.empty()) xb::dbClearFilter();
        xb::dbSetOrder(0);
        const int key = xb::fieldPos("BBN"), series = xb::fieldPos(seriesField_), party = xb::fieldPos("BSC");
        known_.reserve(xb::lastRec());
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted()) known_[ftextAt(key)] = {xb::alltrim(ftextAt(series)), xb::alltrim(ftextAt(party))};
        if (!filter.empty()) xb::dbSetFilter(filter);
    }
    // The header of a bill, nullptr when it has none.
    const Header* find(const std::string& key) {
        // Headers already read or found earlier are answered from the map. Pointers into an
        // unordered_map survive later inserts, so a returned header stays valid while this object
        // lives.
        auto it = known_.find(key);
        if (it != known_.end()) return &it->second;
        if (!seek_) return nullptr;
        std::optional<Header> found;
        {
            areas::Keep keep;
            keep.select(alias_);
            const std::string filter = xb::dbFilter();
            if (!filter.empty()) xb::dbClearFilter();
            xb::dbSetOrder(GETORDER("BBN", true));
            // Takes the first non-deleted header with this key. A miss is not cached, so each
            // later request for that key seeks again.
            for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip(1))
                if (!xb::deleted()) {
                    found = here();
                    break;
                }
            if (!filter.empty()) xb::dbSetFilter(filter);
        }
        if (!found) return nullptr;
        return &known_.emplace(key, std::move(*found)).first->second;
    }

private:
    Header here() const { return {ftextTrim(seriesField_), ftextTrim("BSC")}; }
    const char *alias_, *seriesField_;
    bool seek_;
    std::unordered_map<std::string, Header> known_;
};

// The costing's view of the line just read.
void costOf(const FifoEntry& e, Move& m) {
    // These cost fields are the ones costEntry turns back into a FIFO entry when the values are
    // matched.
    m.costReceipt = e.receipt;
    m.costQty = e.qty1;
    m.costRate = e.rate;
    m.costAmount = e.value;
    m.costText = e.docText;
}

bool earlier(const Move& a, const Move& b) {
    // Orders by date text, then puts receipts before issues on the same date. Every other pair
    // compares equal, so the stable sort keeps them in read order.
    if (a.date != b.date) return a.date < b.date;
    return a.receipt() && !b.receipt();
}

}  // namespace

// Edition K is the one whose trimmed MVL starts with "K" in either case.
bool editionK() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K"; }

// Unit 2 multiplies by the bulk factor and unit 3 divides by the second-unit factor; a factor of
// zero counts as 1. Example: bulk 12 gives 12, and second 4 gives 0.25.
double ItemFacts::factor(int unit) const {
    if (unit == 2) return bulk == 0 ? 1 : bulk;
    if (unit == 3) return second == 0 ? 1 : 1 / second;
    return 1;
}

bool MoveChoice::passes(const Move& m) const {
    // An empty chosen set passes every code; codes are trimmed before the lookup.
    auto in = [](const std::set<std::string>& chosen, const std::string& code) {
        return chosen.empty() || chosen.count(xb::alltrim(code)) > 0;
    };
    // Each kind is checked against its own series text: 'V' uses the stock series, 'P' the
    // purchase series and any other kind the sale series. A series text "AB" passes a move whose
    // series starts with A or B. Once a series is set, a move with no series fails.
    const std::string& series = m.kind == 'V' ? stockSeries : m.kind == 'P' ? purchaseSeries : saleSeries;
    return in(godowns, m.godown) && in(heads, m.head) && in(parties, m.party) && in(activities, m.activity) &&
           (series.empty() || (!m.series.empty() && series.find(m.series[0]) != std::string::npos));
}

ChallanRule firmChallanRule() {
    // Only F_STKDT "1" gives Challan; this never returns EarlierChallan.
    return xb::alltrim(rs::F_STKDT.text()) == "1" ? ChallanRule::Challan : ChallanRule::BillDate;
}

// g runs from 1 to 3. The result pairs a sort key with the group's name. The sort key is the
// name's first five characters, padded to five, followed by the code.
const std::pair<std::string, std::string>& ItemGroups::entry(const ItemFacts& f, int g) {
    std::string code = f.groupCode[size_t(g - 1)];
    const bool k = editionK();
    std::string book;
    // Outside edition K, group 3 is named from code book "0". In a ledger with MVLX "Y" it uses
    // book "b" and the code's first two letters instead, else its first letter.
    if (g == 3 && !k) {
        book = "0";
        if (ledger_) {
            const bool twoLetters = xb::alltrim(rs::MVLX.text()) == "Y";
            book = twoLetters ? "b" : "0";
            code = xb::left(xb::alltrim(code), twoLetters ? 2 : 1);
        }
    } else if (k && g < 3) {
        book = g == 1 ? "1" : "7";
    }
    auto it = known_.find({g, code});
    if (it == known_.end()) {
        std::string name;
        // Groups with no code book, which are edition K's group 3 and the other editions' groups 1
        // and 2, are named from AREA1's ANE.
        if (!book.empty()) {
            name = body::codeBookName(book + code);
        } else {
            areas::OpenIfNeeded a("AREA1", "ace1");
            name = xb::rtrim(seekText("AREA1", code, "ANE"));
        }
        it = known_.emplace(std::make_pair(g, code), std::make_pair(xb::padr(xb::left(name, 5), 5) + code, name)).first;
    }
    return it->second;
}

ItemFacts itemFacts(const std::string& item) {
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", itemIndex());
    if (!keep.select("PRODUCT")) return {};
    xb::dbSetOrder(1);
    // The item is padded to five characters for order 1. A missing or deleted item gives a default
    // ItemFacts, which has not gone through factsHere.
    if (!xb::dbSeek(Value::str(xb::padr(item, 5)), 0) || xb::deleted()) return {};
    return factsHere();
}

std::vector<ItemFacts> allItems() {
    std::vector<ItemFacts> out;
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", itemIndex());
    if (!keep.select("PRODUCT")) return out;
    xb::dbSetOrder(1);
    // Every non-deleted PRODUCT row with a non-blank IIC, in order 1.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && !xb::alltrim(ftext("IIC")).empty()) out.push_back(factsHere());
    return out;
}

// The movement tables and index names the walks use, opened together. forEachMove holds one
// instance for the whole of both walks.
MoveTables::MoveTables()
    : godown_("GODOWN", "gpc"),
      pbills_("PBILLS", "pbbn", "pbic"),
      pbtemp_("PBTEMP", "pbbn1"),
      bills_("BILLS", "bbn", "bic"),
      btemp_("BTEMP", "bbn1"),
      product_("PRODUCT", itemIndex()) {}

void forEachMove(const MoveQuery& q, const MoveSink& sink) {
    // Each item's facts and its number (in the order the items are first read), found once a row.
    // Rows come item by item as often as not: the last item is kept at hand.
    std::unordered_map<std::string, std::pair<ItemFacts, size_t>> facts;
    const std::pair<const std::string, std::pair<ItemFacts, size_t>>* lastFacts = nullptr;
    // An item's number is the map's size when it is first read, so the first item is 0 and the
    // next new one 1. The lastFacts pointer stays valid after later inserts because unordered_map
    // nodes do not move.
    auto itemOf = [&facts, &lastFacts](const std::string& item) -> const std::pair<ItemFacts, size_t>& {
        if (lastFacts && lastFacts->first == item) return lastFacts->second;
        auto it = facts.find(item);
        if (it == facts.end()) it = facts.emplace(item, std::make_pair(itemFacts(item), facts.size())).first;
        lastFacts = &*it;
        return it->second;
    };
    auto factsOf = [&itemOf](const std::string& item) -> const ItemFacts& { return itemOf(item).first; };
    std::map<std::string, std::string> heads;
    auto headOf = [&heads](const std::string& goods) -> const std::string& {
        auto it = heads.find(goods);
        // Each goods code's stock head is looked up once and padded to five characters.
        if (it == heads.end()) it = heads.emplace(goods, xb::padr(stockHeadOf(goods), 5)).first;
        return it->second;
    };
    std::map<std::string, bool> exempt;
    auto exemptHead = [&exempt](const std::string& goods) {
        auto it = exempt.find(goods);
        // A goods code counts as exempt when its MASTER GP1 starts with "5"; the answer is cached
        // per code.
        if (it == exempt.end()) it = exempt.emplace(goods, xb::left(seekText("MASTER", goods, "GP1"), 1) == "5").first;
        return it->second;
    };
    const bool k = editionK();
    // Only the Challan rule costs lines by challan, so EarlierChallan costs them like BillDate.
    const bool byChallan = q.challan == ChallanRule::Challan;
    const bool secondStock = xb::alltrim(rs::MVL00.text()) == "G";
    // A dairy's formula-priced items carry fat and solids-not-fat units: from the quantity, the fat
    // reading (BQY1) and the CLR (BQY2) through the item's formula.
    const bool dairy = q.details && xb::alltrim(rs::MFCODE.text()) == "9";
    // Called last for a row: the formula may move off the row.
    auto milk = [&](const std::string& item, Move& v, double qty, double fatReading, double clr) {
        // Skipped unless the firm is a dairy, details are asked, the item's PBASE1 is "0" and the
        // move has a quantity. The units come from the absolute quantity and take the move's sign.
        if (!dairy || factsOf(item).type1 != "0" || v.qty == 0) return;
        const MilkUnits u = milkUnits(item, std::fabs(qty), fatReading, clr);
        const double sign = v.qty < 0 ? -1 : 1;
        v.fat = sign * u.fats;
        v.snf = sign * u.snfs;
    };

    const MoveTables open;

    // The costing reads its fields in an order of its own: each reader finds its next field first.
    WalkFields vouchers, voucherCosts;
    eachRowOf("GODOWN", "GPC", "GPC", q.items, [&](const std::string& item) {
        WalkFields& f = vouchers;
        const std::string key = f.text("GVR"), m = f.trim("GAF");
        // GAF "0" is a receipt and "1" an issue; any other value drops the row. There is a
        // last-date bound here but no start-date bound.
        if (dead(key) || (m != "0" && m != "1")) return;
        Move v;
        v.kind = 'V';
        v.date = f.text("GDE");
        if (!q.last.empty() && v.date > q.last) return;
        if (q.texts) v.billDate = v.date;
        v.head = v.goods = f.text("GSH");
        if (q.texts) {
            v.doc = key;
            v.line = f.text("ENT");
            v.narration = f.rtrim("GNN");
        }
        v.activity = f.trim("GOC");
        // Activity "N" marks an opening-stock row.
        v.opening = v.activity == "N";
        if (q.parties) {
            v.party = f.trim("GSC");
            v.series = f.trim("VTYPE");
        }
        // Outside edition K the godown is BED. In either edition a blank value falls back to GOD.
        v.godown = f.trim(k ? "GOD" : "BED");
        if (v.godown.empty()) v.godown = f.trim("GOD");
        const double sign = m == "1" ? -1 : 1;
        // A stock kept by the second quantity (MVL00 "G") counts BQY1; the voucher's own quantity is
        // then the net quantity.
        // Edition K's bag-weight items add each bag's weight to the quantity.
        const double bagQty = k && !secondStock ? factsOf(item).bagQty : 0;
        const double bags = q.details || bagQty != 0 ? f.num(k ? "BAGS" : "EXQT") : 0;
        // Example: edition K, bagQty 0.5, GQY 100, 4 bags and GAF "1" give qty -(100 + 0.5 × 4) =
        // -102.
        v.qty = sign * (secondStock ? f.num("BQY1") : f.num("GQY") + bagQty * bags);
        if (secondStock) v.net = sign * f.num("GQY");
        if (q.details) v.qty2 = sign * f.num("BQY1");
        if (q.details) v.bags = sign * bags;
        v.rate = f.num("GPE");
        v.number = f.num("VNO");
        const double fatReading = dairy ? f.num("BQY1") : 0, clr = dairy ? f.num("BQY2") : 0;
        // The record number is taken before the costing and the dairy formula, which may move off
        // the row.
        v.rec = xb::recNo();
        // The costing uses its own reader, voucherCosts, so its order of field reads stays
        // separate from the walk's reader.
        if (q.values) costOf(voucherCostEntry(factsOf(item).ipe2, q.valueTexts, &voucherCosts), v);
        if (dairy) milk(item, v, v.qty, fatReading, clr);
        sink(item, itemOf(item).second, v);
    });

    // Purchase lines are receipts, sale lines issues (a negative quantity turns either round).
    auto billLines = [&](const char* lines, const char* headerAlias, const char* seriesField, bool sale) {
        std::optional<Headers> billHeads;
        // Bill headers are needed only for party and series, and are sought bill by bill when at
        // most kFewItems items are asked.
        if (q.parties) billHeads.emplace(headerAlias, seriesField, !q.items.empty() && q.items.size() <= kFewItems);
        WalkFields f, costs;
        eachRowOf(lines, "BIC", "BIC", q.items, [&](const std::string& item) {
            const std::string key = f.text("BBN"), stock = f.trim("STOCK");
            // Lines with STOCK "1" are skipped altogether.
            if (dead(key) || stock == "1") return;
            Move v;
            v.kind = sale ? 'S' : 'P';
            v.date = lineDate(q.challan, f);
            if (!q.last.empty() && v.date > q.last) return;
            v.goods = f.text("BGC");
            v.head = headOf(v.goods);
            if (q.texts) {
                v.billDate = f.text("BDE");
                v.doc = key;
                v.line = f.text("ENT");
            }
            v.activity.assign(1, sale ? 's' : 'p');
            if (billHeads) {
                const Header* h = billHeads->find(key);
                if (h) v.series = h->series;
                v.party = f.trim("BSC");
                if (v.party.empty() && h) v.party = h->party;
            }
            // The godown of a line: BED (edition K keeps its bag count there), else GOD.
            v.godown = f.trim(k ? "GOD" : "BED");
            if (v.godown.empty()) v.godown = f.trim("GOD");
            // A line counts toward quantities only when STOCK is blank or "0" and the item's
            // LOTDTL is not "2". Non-counting lines are still passed on, with quantity 0.
            const bool counts = (stock.empty() || stock == "0") && factsOf(item).lotKind != "2";
            double qty = f.num("BQY");
            // Outside edition K a sale's free quantities (FREE, FREE1) add to its issue.
            if (sale && !k) qty += f.num("FREE") + f.num("FREE1");
            // Edition K keeps a line's bags in BED; a bag-weight item adds their weight.
            const double bagQty = k && !secondStock ? factsOf(item).bagQty : 0;
            // Edition K keeps the bag count as text in BED.
            const double bags = k && (q.details || bagQty != 0) ? std::atof(f.trim("BED").c_str()) : 0;
            qty += bagQty * bags;
            // A stock kept by the second quantity (MVL00 "G"): BQY1, a purchase line of type "0"
            // (sales) and a sale line of type "1" (purchases) turned round; BQY the net quantity.
            double turn = sale ? -1 : 1;
            if (secondStock) {
                // Example: on a purchase line with PTYPE "0", turn becomes -1, so its BQY1 is
                // issued; a sale line with PTYPE "1" is received.
                if (f.trim("PTYPE") == (sale ? "1" : "0")) turn = -turn;
                v.net = counts ? turn * qty : 0;
                qty = f.num("BQY1");
            }
            v.qty = counts ? turn * qty : 0;
            v.amount = f.num("BAT");
            const double fatReading = dairy ? f.num("BQY1") : 0, clr = dairy ? f.num("BQY2") : 0;
            // A line with a zero rate (BPE) is a free line.
            v.free = f.num("BPE") == 0;
            const double sign = sale ? -1 : 1;
            if (counts && q.details)
                v.freeQty = v.free ? v.qty : sale && !k ? sign * (f.num("FREE") + f.num("FREE1")) : 0;
            if (q.details) v.bags = sign * (k ? bags : f.num("EXQT"));
            if (!k && q.details) {
                v.exValue = f.num("EVALUE");
                v.exDuty = f.num("EXAMT");
                // The other excise figures of a line that bears excise.
                if (v.exValue != 0 || v.exDuty != 0) {
                    v.exCess = f.num("EDCESS");
                    v.exHigherCess = f.num("HEDCESS");
                    v.exAddDuty = f.num("ADDUTY");
                    v.exRate = f.num("EXRATE");
                }
                v.exempt = sale && exemptHead(v.goods);
            }
            if (sale && q.details) {
                const double base = f.num("GSTBASE");
                // With no GSTBASE the base is the amount plus TAXB.
                v.gstBase = base != 0 ? base : v.amount + f.num("TAXB");
                v.cgst = f.num("CGST");
                v.igst = f.num("IGST");
            }
            v.rec = xb::recNo();
            if (q.values) {
                costOf(sale ? saleCostEntry(byChallan, &costs) : purchaseCostEntry(byChallan, &costs), v);
                // A purchase takes its invoice's cost text only when value texts are asked.
                if (!sale && q.valueTexts) v.costText = purchaseInvoice(key).text;
            }
            if (dairy) milk(item, v, qty, fatReading, clr);
            sink(item, itemOf(item).second, v);
        });
    };
    // Purchases are walked before sales, so after the vouchers the sink sees each item's purchase
    // lines before its sale lines. The stable sort and the FIFO matching depend on this read
    // order.
    billLines("PBILLS", "PBTEMP", "VTYPE", false);
    billLines("BILLS", "BTEMP", "BTI", true);
}

void setLineVar(std::string_view name, const std::string& text) {
    // Names longer than eight characters are set through body::setVar on each call.
    if (name.size() > 8) return body::setVar(std::string(name), text);
    static std::unordered_map<uint64_t, xb::Var> known;
    // A name of up to eight bytes is packed into a zero-filled 64-bit key, so "QTY" becomes its
    // three bytes followed by zeros. Each name's Var is built once and kept.
    uint64_t key = 0;
    std::memcpy(&key, name.data(), name.size());
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, xb::Var(name)).first;
    it->second.setPublic(xb::Value::str(text));
}

size_t rowsToRead() {
    areas::Keep keep;
    size_t rows = 0;
    // Sums lastRec of whichever of the three movement tables can be selected.
    for (const char* alias : {"GODOWN", "PBILLS", "BILLS"})
        if (keep.select(alias)) rows += xb::lastRec();
    return rows;
}

FifoEntry costEntry(const Move& m) {
    FifoEntry e;
    // Vouchers become 's' entries, purchases 'y' and sales 'x'. Both quantity fields start from
    // the costed quantity.
    e.kind = m.kind == 'V' ? 's' : m.kind == 'P' ? 'y' : 'x';
    e.receipt = m.costReceipt;
    e.date = m.date;
    e.qty1 = e.qty = m.costQty;
    e.rate = m.costRate;
    e.value = m.costAmount;
    e.docText = m.costText;
    return e;
}

// Each entry is tagged with its input position before being split into receipts and issues. After
// matchFifo, each result is written back at that position as an absolute value with its text. An
// empty input gives an empty output.
std::vector<std::pair<double, std::string>> valueEntries(std::vector<FifoEntry> entries, int decimals, bool texts) {
    FifoList list;
    const size_t receipts =
        size_t(std::count_if(entries.begin(), entries.end(), [](const FifoEntry& e) { return e.receipt; }));
    list.receipts.reserve(receipts);
    list.issues.reserve(entries.size() - receipts);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].tag = i;
        (entries[i].receipt ? list.receipts : list.issues).push_back(std::move(entries[i]));
    }
    matchFifo(list, decimals, texts);
    std::vector<std::pair<double, std::string>> out(entries.size());
    for (std::vector<FifoEntry>* part : {&list.receipts, &list.issues})
        for (FifoEntry& e : *part) out[e.tag] = {std::fabs(e.value), std::move(e.text)};
    return out;
}

std::map<std::string, std::vector<Move>> gatherMoves(const MoveQuery& q) {
    // Read into lists that never move their movements (a movement is large to move about), then
    // each moved once into its place in the item's list.
    std::map<std::string, std::deque<Move>> read;
    // A deque never moves its elements as it grows, so the Move pointers taken at 998 stay valid.
    forEachMove(q, [&read](const std::string& item, size_t, Move& m) { read[item].push_back(std::move(m)); });
    std::map<std::string, std::vector<Move>> out;
    for (auto& [item, moves] : read) {
        if (q.values) {
            // One list an item and stock head, its movements as read.
            std::map<std::string, std::vector<Move*>> byHead;
            // FIFO values are matched per item and stock head, with the movements in read order
            // before any sorting.
            for (Move& m : moves) byHead[m.head].push_back(&m);
            // Each item's decimals come from a fresh itemFacts seek.
            const int decimals = itemFacts(item).decimals;
            for (auto& [head, list] : byHead) {
                std::vector<FifoEntry> entries;
                entries.reserve(list.size());
                for (const Move* m : list) entries.push_back(costEntry(*m));
                auto values = valueEntries(std::move(entries), decimals, q.valueTexts);
                for (size_t i = 0; i < list.size(); ++i) {
                    list[i]->value = values[i].first;
                    list[i]->valueText = std::move(values[i].second);
                }
            }
        }
        std::vector<size_t> order(moves.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Only an index permutation is sorted, so each movement is moved once into its place in
        // the output.
        if (q.ordered)
            std::stable_sort(order.begin(), order.end(),
                             [&moves](size_t a, size_t b) { return earlier(moves[a], moves[b]); });
        std::vector<Move>& list = out[item];
        list.reserve(moves.size());
        for (size_t i : order) list.push_back(std::move(moves[i]));
        // The read list is emptied once its movements have been moved out.
        moves.clear();
    }
    return out;
}

}  // namespace kx::stock
