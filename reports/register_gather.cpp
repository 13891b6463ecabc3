// The registers' work tables: the bills of the period copied into wbtemp in the chosen order and
// the column lists built from their lines and bottom rows.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "reports/register.h"
#include "reports/register_charges.h"
#include "reports/register_items.h"
#include "reports/register_vars.h"
#include "reports/settings.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/ui.h"

namespace kx::reg {

// An alias to open a table under, its file name and the index file names; open() joins the file
// and each index name to the data folder.
struct RegisterTables::Opening {
    const char* alias;
    const char* file;
    std::vector<const char*> indexes;
};

namespace {

using TableOpening = RegisterTables::Opening;

// The bill tables of the register, then the masters both registers read.
std::vector<TableOpening> tablesOf(bool purchase) {
    // The register's own bill tables come first, so that they are opened before the master tables
    // that both registers share.
    std::vector<TableOpening> t;
    if (purchase)
        t = {{"pbtemp", "pbtemp", {"pbde", "pbbn1", "pbsc"}}, {"pbills", "pbills", {"pbbn", "pbic"}}};
    else
        t = {{"btemp", "btemp", {"bde", "bbn1", "bsc"}}, {"bills", "bills", {"bbn", "bic"}}};
    t.insert(t.end(), {{"nara1", "nara1", {"nara1"}},
                       {"master", "master", {"mce", "mne"}},
                       {"customer", "customer", {"ccc"}},
                       {"product", "product", {"xiic"}},
                       {"sysfirm", "sysfirm", {"sysfirm"}},
                       {"area", "area", {"ace"}},
                       {"area1", "area1", {"ace1"}}});
    return t;
}

void selectAlias(const char* alias) { xb::dbSelectArea(std::string_view(alias)); }

// The tables a body reads besides the bill tables and masters, by alias.
const TableOpening* extraTable(const std::string& alias) {
    // Only the aliases listed here can be opened through the alias constructor; a name is matched
    // exactly, and an unknown alias gives nullptr and is dropped.
    static const TableOpening kExtra[] = {{"bpaid", "bpaid", {"bpaid1", "bpaid2"}},
                                          {"trans", "trans", {"tde1", "tvr"}},
                                          {"irate", "irate", {"bbn2b"}},
                                          {"pbtemp", "pbtemp", {"pbde", "pbbn1", "pbsc"}},
                                          {"cash1", "cash1", {"cde1"}},
                                          {"packing", "packing", {"pack1", "pack2", "pack3"}}};
    for (const TableOpening& t : kExtra)
        if (alias == t.alias) return &t;
    return nullptr;
}

}  // namespace

// Opens each table not already open and records the area it landed in. A table that is already
// open is skipped and is not recorded, so the destructor never closes it. A failed open clears ok_
// and moves on to the next table. The caller's area is selected again at the end, but only when it
// was nonzero.
void RegisterTables::open(const std::vector<Opening>& tables) {
    const int caller = xb::currentArea();
    const std::string x = folders::xdi();
    for (const TableOpening& t : tables) {
        if (xb::areaOf(t.alias) != 0) continue;
        std::vector<std::string> idx;
        for (const char* i : t.indexes) idx.push_back(x + "\\" + i);
        // The items in their own work area, where the tax-head routines read them.
        const int area = std::string(t.alias) == "product" && xb::aliasName(3).empty() ? 3 : 0;
        xb::dbSelectArea(area);
        if (!openTable(area, x + "\\" + t.file, t.alias, idx)) {
            ok_ = false;
            continue;
        }
        // The area is read back after the open because area 0 does not say which area was used.
        opened_.push_back(xb::currentArea());
    }
    if (caller) xb::dbSelectArea(caller);
}

RegisterTables::RegisterTables(bool purchase) { open(tablesOf(purchase)); }

RegisterTables::RegisterTables(const std::vector<std::string>& aliases) {
    std::vector<TableOpening> wanted;
    for (const std::string& a : aliases)
        if (const TableOpening* t = extraTable(a)) wanted.push_back(*t);
    open(wanted);
}

// Closes only the areas this object opened. The caller's area is selected again only if it was not
// one of those areas, because selecting a closed area would leave no table current.
RegisterTables::~RegisterTables() {
    const int caller = xb::currentArea();
    for (int a : opened_) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    if (caller && std::find(opened_.begin(), opened_.end(), caller) == opened_.end()) xb::dbSelectArea(caller);
}

bool openWorkTable(bool purchase) {
    // Any earlier wbtemp and the item lines are closed first, so that the file can be created
    // anew.
    closeWorkTable();
    const int caller = xb::currentArea();
    // The structure of the bill headers, with the fields of the voucher rows and of the orders
    // that the headers lack.
    if (!xb::dbSelectArea(std::string_view(purchase ? "pbtemp" : "btemp")) ||
        xb::aliasName(xb::currentArea()).empty()) {
        if (caller) xb::dbSelectArea(caller);
        return false;
    }
    std::vector<xb::FieldDef> fields = xb::dbStruct();
    static const xb::FieldDef kExtra[] = {
        {"CNAME", 'C', 35, 0}, {"D7", 'C', 5, 0},     {"D10Q", 'C', 70, 0},   {"D13", 'C', 15, 0},
        {"B18C", 'C', 5, 0},   {"BINSP", 'C', 5, 0},  {"BINSU", 'C', 60, 0},  {"SUPLTYPE", 'C', 1, 0},
        {"POS", 'C', 2, 0},    {"EC_OPR", 'C', 5, 0}, {"TCSAMT", 'N', 13, 2}, {"TDSAMT", 'N', 13, 2},
        {"ETAT", 'N', 13, 2},  {"EAMT", 'N', 7, 3},   {"EBDT", 'C', 8, 0},    {"Q9", 'C', 10, 0},
        {"Q12", 'C', 35, 0},   {"DOCT", 'C', 1, 0},   {"QYTOT", 'N', 12, 3},  {"BNK1", 'C', 10, 0}};
    // Header names are upper-cased before they are compared, so a header field of the same name
    // keeps its own width and type. For example, a header "Cname" of width 40 is kept, and the
    // 35-wide CNAME is not added.
    for (const xb::FieldDef& f : kExtra)
        if (std::none_of(fields.begin(), fields.end(),
                         [&](const xb::FieldDef& h) { return xb::upper(h.name) == f.name; }))
            fields.push_back(f);
    const std::string file = folders::ydi() + "\\wbtemp";
    bool ok = xb::dbCreate(file, fields);
    if (ok) {
        xb::dbSelectArea(0);
        ok = xb::dbUseArea(true, file, "wbtemp", 0) && xb::used();
        if (ok) xb::dbSetWorkTable();  // the node's own: its commits wait for no disk
    }
    if (caller) xb::dbSelectArea(caller);
    return ok;
}

// Closes the item lines too, and then selects the caller's area again unless the caller was wbtemp
// itself.
void closeWorkTable() {
    closeItemLines();
    if (const int a = xb::areaOf("wbtemp")) {
        const int caller = xb::currentArea();
        xb::dbSelectArea(a);
        xb::dbCloseArea();
        if (caller != a) xb::dbSelectArea(caller);
    }
}

// Gives the index expression for wbtemp, where an empty string means the rows stay in append
// order. Purchase registers index only sequence 1. For sequence 5 the bill number is padded
// through STR(1000000000+BNK,10,0) so that text order follows number order; for example, BNK 42
// becomes "1000000042" and sorts before BNK 130, which becomes "1000000130".
std::string sequenceKey(int sequence, bool purchase) {
    if (purchase) return sequence == 1 ? "LEFT(CNAME,10)+BSC" : "";
    switch (sequence) {
    case 1:
        return "LEFT(CNAME,10)+BSC";
    case 4:
        return "LEFT(D10Q,10)+D7";
    case 5:
        return "BDE+STR(1000000000+BNK,10,0)";
    case 7:
        return "LEFT(D10Q,10)+B18C";
    case 8:
        return "LEFT(D10Q,10)+LEFT(D13,5)";
    case 9:
        return "LEFT(D10Q,10)+BINSP";
    default:
        return "";
    }
}

// Dates are compared as strings, which orders them correctly only in year-month-day digit form.
// The first fault found is returned, and an empty string means the period is accepted.
std::string periodFault(const std::string& from, const std::string& to, const std::string& yearStart,
                        const std::string& yearEnd, bool purchase) {
    if (from < yearStart || from > yearEnd || to < yearStart || to > yearEnd) return "Beyond the financial year:";
    if (to < from) return "Last date exeeds the start date";
    // A purchase period that starts before the switch-over date written here and ends after it is
    // refused, so that the two tax regimes are never mixed in one register.
    if (purchase && from < "20170701" && to > "20170630")
        return "Sale register must be prepared for VAT and GST separately";
    return {};
}

namespace {

// A name looked up in a table by code: the trimmed field of the row ("" when none).

// The column lists built while the bills are copied.
struct Lists {
    std::vector<std::string> goods, goodsItems, items, taxHeads, classA, classB, classC, classD, classE;
    // Empty and repeated values are ignored. A nonzero most caps the list, so with most 19 the
    // twentieth distinct value is dropped.
    void addOnce(std::vector<std::string>& l, const std::string& v, size_t most = 0) {
        if (v.empty() || std::find(l.begin(), l.end(), v) != l.end()) return;
        if (most && l.size() >= most) return;
        l.push_back(v);
    }
};

}  // namespace

namespace {

// The class of a charge head by the party class it is kept under (character 34 of its settings
// row's CA5; blank and "0" give "0").
std::string partyClassOf(bool purchase, const std::string& letter) {
    // Looks up the customer row keyed "bbbb" (purchase) or "aaaa" (sale) followed by the letter.
    // areas::Keep restores the selection when the block ends.
    std::string ca5;
    {
        areas::Keep keep;
        if (keep.select("customer")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            if (xb::dbSeek(xb::Value::str((purchase ? "bbbb" : "aaaa") + letter), 0)) ca5 = ftext("CA5");
        }
    }
    // A CA5 of fewer than 34 characters is treated as blank and gives "0".
    const char c = ca5.size() > 33 ? ca5[33] : ' ';
    return c == ' ' || c == '0' ? "0" : std::string(1, c);
}

// The form vouchers of the period (the user's voucher filter, the picked ones when picking) into
// T_REC, then appended to wbtemp as rows of their own; the rows appended.
int appendVouchers(const GatherOptions& o) {
    std::vector<xb::Value> recs;
    {
        areas::Keep keep;
        if (!keep.select("trans")) {
            // With no trans table open, T_REC is set empty and no voucher rows are added.
            setList("T_REC", {});
            return 0;
        }
        keep.keep(xb::currentArea());
        // Only vouchers whose TVR starts with T and whose GP1 is '4' qualify, narrowed further by
        // the user's posting filter when one is set.
        std::string filter = "LEFT(TVR,1) == 'T' .and. GP1 == '4'";
        const std::string user = xb::alltrim(buildPostingFilter().header);
        if (!user.empty()) addClause(filter, user);
        xb::dbSetFilter(filter);
        if (o.pickedVouchers) F_FILTER("Z");
        xb::ordSetFocus("tde1");
        // A soft seek to the first date on or after o.from, then a walk in tde1 order until a date
        // passes o.to.
        xb::dbSeek(xb::Value::str(o.from), 1);
        for (; !xb::eof() && ftext("TDE") <= o.to; xb::dbSkip()) recs.push_back(xb::Value::num(double(xb::recNo())));
        // The filter is cleared before the rows are copied, so the copy loop reaches each record
        // directly by its number from recs.
        xb::dbClearFilter();
    }
    // T_REC is overwritten if it already exists and is declared public otherwise, so later code
    // can read the chosen record numbers.
    if (xb::Value* slot = xb::findMemvar("T_REC"))
        *slot = xb::Value::array(recs);
    else
        xb::declarePublic("T_REC", xb::Value::array(recs));
    int added = 0;
    std::map<std::string, std::string> names, classes;
    // Caches master lookups by code, so each party name and ledger MODV is fetched once for the
    // whole voucher run.
    auto once = [](std::map<std::string, std::string>& cache, const std::string& code, const char* field) {
        auto it = cache.find(code);
        if (it == cache.end()) it = cache.emplace(code, lookUp("master", code, field)).first;
        return it->second;
    };
    for (const xb::Value& r : recs) {
        selectAlias("trans");
        xb::dbGoTo(uint32_t(r.n()));
        const std::string party = xb::alltrim(ftext("EBSC")), ledger = xb::alltrim(ftext("TCE"));
        const std::string tvr = ftext("TVR");
        std::string modv = once(classes, ledger, "MODV");
        // A MODV of "0" is stored as blank in HDF3.
        if (modv == "0") modv.clear();
        std::vector<std::pair<const char*, xb::Value>> put = {{"BSC", xb::Value::str(party)},
                                                              {"BDE", xb::fieldGet("TDE")},
                                                              {"BNK", xb::fieldGet("BNK")},
                                                              {"BNK2", xb::fieldGet("BNK2")},
                                                              {"BBN", xb::Value::str("T" + xb::right(tvr, 6))},
                                                              {"CNAME", xb::Value::str(once(names, party, "MNE"))},
                                                              {"BTOT", xb::Value::num(std::fabs(fnum("TAT")), 2)},
                                                              {"HDF1", xb::fieldGet("EFORM")},
                                                              {"HDF2", xb::fieldGet("EACT")},
                                                              {"HDF3", xb::Value::str(modv)},
                                                              {"Q12", xb::fieldGet("EPART")}};
        // The same voucher fields land in different wbtemp columns for purchase and sale, because
        // the two registers read them from different places.
        if (o.purchase) {
            put.push_back({"QYTOT", xb::Value::num(fnum("ETAT"), 3)});
            put.push_back({"Q9", xb::Value::str(xb::strNum(fnum("EAMT"), 10, 3))});
            put.push_back({"BNK1", xb::fieldGet("EBDT")});
            put.push_back({"DOCT", xb::fieldGet("ECC")});
        } else {
            put.push_back({"ETAT", xb::fieldGet("ETAT")});
            put.push_back({"EAMT", xb::fieldGet("EAMT")});
            put.push_back({"EBDT", xb::fieldGet("EBDT")});
            put.push_back({"Q9", xb::Value::str(xb::left(ftext("ECC"), 10))});
        }
        selectAlias("wbtemp");
        // An append that fails ends the run, and added counts only the rows actually written.
        if (!xb::dbAppend()) break;
        for (const auto& [field, value] : put)
            if (xb::fieldPos(field)) xb::fieldPut(field, value);
        ++added;
    }
    return added;
}

}  // namespace

int gather(const GatherOptions& o) {
    const char* head = o.purchase ? "pbtemp" : "btemp";
    const char* lines = o.purchase ? "pbills" : "bills";
    // Opens wbtemp when no area holds it, and returns 0 copied if it cannot be made.
    if (!xb::areaOf("wbtemp") && !openWorkTable(o.purchase)) return 0;
    areas::Keep keep;
    keep.keepAlias(head);
    keep.keepAlias(lines);

    // The copy: every field of the header that wbtemp has, by position.
    selectAlias(head);
    std::vector<std::string> names;
    for (int i = 1; i <= xb::fieldCount(); ++i) names.push_back(xb::fieldName(i));
    selectAlias("wbtemp");
    std::vector<std::pair<int, int>> fields;
    // Each pair holds a header field position and the wbtemp position of the field with the same
    // name; header fields wbtemp lacks are left out.
    for (size_t i = 0; i < names.size(); ++i)
        if (const int p = xb::fieldPos(names[i])) fields.emplace_back(int(i + 1), p);
    // Character and number fields of one type in both tables go into a record image appended
    // whole; a field of another type, or a number too wide for its field, takes the copy field by
    // field.
    std::vector<xb::FieldSlice> into;
    for (const auto& [from, to] : fields) into.push_back(xb::fieldSlice(xb::fieldName(to)));
    const size_t recordSize = size_t(xb::recSize());
    selectAlias(head);
    bool whole = true;
    // A single field pair of a type other than C or N, or of different types in the two tables,
    // turns off record images for every bill.
    for (size_t i = 0; i < fields.size() && whole; ++i) {
        const char type = xb::fieldInfo(fields[i].first).type;
        whole = (type == 'C' || type == 'N') && type == into[i].type;
    }
    std::string image;

    // The filter: no erased bills, the user's selection, the picked bills.
    std::string filter = "BBN # '*'";
    const std::string user = xb::alltrim((o.purchase ? buildPurchaseFilter() : buildSalesFilter()).header);
    if (!user.empty()) addClause(filter, user);
    xb::dbSetFilter(filter);
    if (o.picked) F_FILTER(o.purchase ? "Y" : "X");
    xb::ordSetFocus(o.purchase ? "pbde" : "bde");
    // A soft seek to the first bill dated on or after o.from, in date order; the loop stops at the
    // first bill after o.to.
    xb::dbSeek(xb::Value::str(o.from), 1);

    Lists l;
    const bool gstBills = !o.purchase || areas::gstSystem();  // as the register's charges read them
    std::map<std::string, std::string> partyNames;
    int copied = 0;
    std::vector<xb::Value> row(fields.size());
    const uint32_t count = xb::lastRec();
    // Each table's fields by the positions its walk found.
    WalkFields heads, copies, lineFields, bottoms;
    for (; !xb::eof() && heads.text("BDE") <= o.to; xb::dbSkip()) {
        const std::string bbn = heads.text("BBN");
        if (!bbn.empty() && bbn[0] == '*') continue;
        // Progress is shown before the first bill and then after every 500 bills copied.
        if (copied % 500 == 0)
            WARN(23, "Filtering record no." + std::to_string(xb::recNo()) + " / " + std::to_string(count));
        bool imaged = whole;
        if (imaged) {
            image.assign(recordSize, ' ');
            // putText and putNum report a value that does not fit its slice; that bill alone then
            // falls back to a field-by-field copy.
            for (size_t i = 0; i < fields.size() && imaged; ++i)
                imaged = into[i].type == 'C' ? into[i].putText(image, xb::fieldView(fields[i].first))
                                             : into[i].putNum(image, xb::fieldNumber(fields[i].first));
        }
        if (!imaged)
            for (size_t i = 0; i < fields.size(); ++i) row[i] = xb::fieldGet(fields[i].first);
        const std::string party = heads.trim("BSC");
        selectAlias("wbtemp");
        if (imaged) {
            if (!xb::dbAppendRecord(image)) break;
        } else {
            if (!xb::dbAppend()) break;
            for (size_t i = 0; i < fields.size(); ++i) xb::fieldPut(fields[i].second, row[i]);
        }
        // copies reads the row just appended to wbtemp.
        const std::string cname = copies.trim("CNAME");
        auto known = partyNames.find(party);
        if (known == partyNames.end()) known = partyNames.emplace(party, lookUp("master", party, "MNE")).first;
        const std::string& partyName = known->second;
        // A sale bill with no CNAME gets the party name padded to 10 characters, then the party
        // code; for example, "ACME" and "C01" give "ACME      C01", which the LEFT(CNAME,10)+BSC
        // key sorts by name. A purchase bill takes the bare name when CNAME is blank or BCE is
        // "0".
        if (o.purchase && (cname.empty() || copies.text("BCE") == "0"))
            xb::fieldPut("CNAME", xb::Value::str(partyName));
        else if (cname.empty())
            xb::fieldPut("CNAME", xb::Value::str(xb::padr(partyName, 10) + party));
        // Sequences 4, 7, 8 and 9 fill D10Q with a 10-character name, which their index keys sort
        // on first.
        if (o.sequence == 4) {
            std::string dest = copies.trim("D7");
            // A bill with no destination takes the party's CA3 from master and stores it in D7, so
            // the key's D7 part is filled too.
            if (dest.empty()) xb::fieldPut("D7", xb::Value::str(dest = lookUp("master", party, "CA3")));
            xb::fieldPut("D10Q", xb::Value::str(xb::left(lookUp("area1", dest, "ANE"), 10)));
        } else if (o.sequence == 7) {
            xb::fieldPut("D10Q", xb::Value::str(xb::left(lookUp("master", copies.trim("B18C"), "MNE"), 10)));
        } else if (o.sequence == 8) {
            xb::fieldPut("D10Q", xb::Value::str(xb::left(lookUp("area", xb::left(copies.text("D13"), 5), "ANE"), 10)));
        } else if (o.sequence == 9) {
            xb::fieldPut("D10Q", xb::Value::str(xb::left(lookUp("master", copies.trim("BINSP"), "MNE"), 10)));
        }
        ++copied;

        // The lines: goods heads, item pairs, items and tax heads met.
        selectAlias(lines);
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(bbn), 1);
        // Lines are sought by bill number in order 1 and walked while BBN still matches.
        for (; !xb::eof() && lineFields.text("BBN") == bbn; xb::dbSkip()) {
            const std::string goods = lineFields.trim("BGC"), item = lineFields.trim("BIC");
            // fresh is tested before addOnce adds the goods head, so the tax heads of each goods
            // head are read only the first time that head is met.
            const bool fresh = std::find(l.goods.begin(), l.goods.end(), goods) == l.goods.end();
            l.addOnce(l.goods, goods);
            // The item-plus-goods pairs and the items are each capped at 19 distinct entries;
            // items are gathered only when o.items is set.
            l.addOnce(l.goodsItems, item + goods, 19);
            if (o.items) l.addOnce(l.items, item, 19);
            if (fresh)
                for (const TaxHead& h : taxHeads(goods)) l.addOnce(l.taxHeads, h.code);
        }
        // The bottom rows of the bill by taxability.
        if (xb::areaOf("nara1")) {
            selectAlias("nara1");
            xb::dbSetOrder(1);
            // For a sale bill "A10" the key is "sA103", and for a purchase bill it is "xA102";
            // rows are walked while the first characters of BBN+BDC equal the key.
            const std::string key = (o.purchase ? "x" : "s") + bbn + (o.purchase ? "2" : "3");
            xb::dbSeek(xb::Value::str(key), 1);
            WalkFields& f = bottoms;
            for (; !xb::eof() && xb::left(f.text("BBN") + f.text("BDC"), key.size()) == key; xb::dbSkip()) {
                const std::string bdc = f.text("BDC"), chargx = f.text("CHARGX"), boa = f.text("BOA");
                if (xb::deleted() ||
                    !bottomRowCounted(bdc, f.text("BGC"), f.text("FEXCISE"), chargx, o.skipNoCharge, gstBills))
                    continue;
                // The class is the party class from the settings when o.partyClass is set, else
                // the second character of BDC, else a blank.
                const std::string cls = o.partyClass     ? partyClassOf(o.purchase, xb::right(bdc, 1))
                                        : bdc.size() > 1 ? bdc.substr(1, 1)
                                                         : " ";
                // The flag is the eleventh character of BOA, or a blank when BOA is shorter.
                const std::string flag = boa.size() > 10 ? boa.substr(10, 1) : " ";
                const std::string atax = f.text("ATAX");
                const char list = chargeTaxability(chargx, flag, atax, o.purchase);
                l.addOnce(list == 'A' ? l.classA : list == 'B' ? l.classB : l.classC, cls);
                // Lists D and E are filled only for purchase charges of taxability A or B.
                if (o.purchase && list != 'C') {
                    if (purchaseTotalCharge(flag, atax)) l.addOnce(l.classD, cls);
                    if (purchaseVatCharge(f.text("FEXCISE"), o.vatClasses)) l.addOnce(l.classE, cls);
                }
            }
        }
        // The header is selected again so that dbSkip advances to the next bill and not to a line
        // or bottom row.
        selectAlias(head);
    }
    xb::dbClearFilter();
    setList("ABGC1", l.goods);
    setList("ABGC1I", l.goodsItems);
    setList("S_ITEM", l.items);
    setList("ABTC", l.taxHeads);
    setList("ABGC2A", l.classA);
    setList("ABGC2B", l.classB);
    setList("ABGC2C", l.classC);
    setList("ABGC2D", l.classD);
    setList("ABGC2E", l.classE);

    // Voucher rows are appended after the lists are published, so their fields add nothing to the
    // column lists; they are counted in the result.
    if (o.vouchers) copied += appendVouchers(o);

    selectAlias("wbtemp");
    xb::dbCommit();
    std::string key = sequenceKey(o.sequence, o.purchase);
    // A purchase register with vouchers but no sequence key is ordered by BDE, so the voucher rows
    // fall among the bills by date.
    if (key.empty() && o.purchase && o.vouchers) key = "BDE";
    // Old index orders are dropped before the new index is built, and order 1 is set only when a
    // key exists.
    xb::dbClearIndex();
    if (!key.empty()) {
        xb::dbCreateIndex(folders::ydi() + "\\wbtemp", key);
        xb::dbSetOrder(1);
    }
    xb::dbGoTop();
    // Sequences 2 and 3 go on to build the item lines from wbtemp, once it is committed and at its
    // top.
    if (o.sequence == 2 || o.sequence == 3) gatherItemLines(o.purchase, o.sequence);
    return copied;
}

}  // namespace kx::reg
