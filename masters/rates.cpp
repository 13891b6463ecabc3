// Rate lists and interest rates: the routines of the price tables and the interest slabs.
#include "masters/rates.h"

#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using xb::Value;

// Trimmed, then padded to five characters: the width of a code inside the rate keys.
std::string pad5Rates(std::string_view s) { return xb::padr(xb::alltrim(s), 5); }

// Holds the table lock of the current table for its lifetime.
class RatesLock {
public:
    // Remembers the area that was current when it was built and unlocks that area on destruction,
    // so code in between may select other tables; whichever area is current at destruction is
    // current again afterwards.
    RatesLock() : area_(xb::currentArea()) { FILELOCK(); }
    ~RatesLock() {
        const int caller = xb::currentArea();
        xb::dbSelectArea(area_);
        UN_LOCK();
        xb::dbSelectArea(caller);
    }
    RatesLock(const RatesLock&) = delete;
    RatesLock& operator=(const RatesLock&) = delete;

private:
    int area_;
};

// The name a code has in the table of alias (its first index on the code); "" when not found.
std::string nameIn(const char* alias, const char* index, const std::string& code, const char* field) {
    areas::Keep keep;
    areas::OpenIfNeeded table(alias, index);
    if (!keep.select(alias)) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(code), 0) || xb::deleted()) return {};
    return ftextRtrim(field);
}

// The live drate rows of the table prefix (kind + owner part), in key order; the table is read in
// record order so that it serves whether or not its index is open.
std::vector<uint32_t> rateRows(const std::string& prefix) {
    std::vector<std::pair<std::string, uint32_t>> rows;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("ACT") + ftext("BSC") == prefix)
            rows.emplace_back(ftext("BIC") + ftext("BDE"), xb::recNo());
    std::stable_sort(rows.begin(), rows.end());
    std::vector<uint32_t> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
}

// Frees the drate rows of the table prefix, the table lock held.
void freeRateRows(const std::string& prefix) {
    for (uint32_t r : rateRows(prefix)) {
        xb::dbGoTo(r);
        xb::fieldPut("ACT", Value::str("0"));
        xb::fieldPut("BSC", Value::str("0000000000"));
        xb::dbDelete();
    }
    xb::dbCommit();
}

// A fresh drate row, the table lock held: a freed row reused, else a new one.
void freshRateRow() {
    // With an index open, order 1 is set and GHOST2 supplies the row. Without one, deleted rows
    // are made visible and the first freed row (ACT "0") is recalled; only when there is none is a
    // record added.
    if (xb::ordCount() > 0) {
        xb::dbSetOrder(1);
        GHOST2();
        return;
    }
    DeletedVisible show;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::deleted() && ftext("ACT") == "0") {
            xb::dbRecall();
            return;
        }
    ADDREC();
}

// The amount is held in hundredths, so 150000 gives "   1500.00", ten wide with two decimals,
// matching NRE1 of 1500 in the key.
std::string storedAmount(double rupees) { return xb::strNum(std::round(rupees) / 100.0, 10, 2); }

// Writes the values of a slab on the current irate row.
void putSlabValues(const RateSlab& s) {
    xb::fieldPut("NRE", Value::num(s.rate, 2));
    xb::fieldPut("NRE2", Value::num(s.yearDays));
    xb::fieldPut("XNRE", Value::num(s.grace));
    xb::fieldPut("NGC", Value::str(pad5Rates(s.account)));
    xb::fieldPut("ACCT", Value::str(s.ledger));
    xb::fieldPut("ANRE2", Value::str("Y"));
}

// Finds the slab of key or adds it with its key parts; the table lock held, irate selected.
void seekOrAddSlab(const RateSlab& s) {
    xb::dbSetOrder(1);
    if (xb::dbSeek(Value::str(slabKey(s)), 0) && !xb::deleted()) return;
    GHOST2();
    xb::fieldPut("BBN", Value::str(slabOwner(s.party)));
    xb::fieldPut("NDATE", Value::str(s.from));
    xb::fieldPut("NRE1", Value::num(std::round(s.amount) / 100.0, 2));
    xb::fieldPut("ANRE", Value::str(s.kind));
    xb::fieldPut("AFTDAY", Value::num(s.after));
}

}  // namespace

// Ten characters: the first five of the name, padded, then the code padded to five. E.g. name
// "STEEL RODS" and code "12" give "STEEL12   ".
std::string ratePart(std::string_view name, std::string_view code) {
    return xb::padr(xb::left(std::string(name), 5), 5) + pad5Rates(code);
}

std::string rateItemName(std::string_view code) { return nameIn("product", "xiic", pad5Rates(code), "IIN"); }

std::string rateOwnerName(std::string_view kind, std::string_view code) {
    // Kind "2" owners are area codes, upper-cased and named in area1; every other kind names an
    // account in master.
    if (kind == "2") return nameIn("area1", "ace1", pad5Rates(xb::upper(std::string(code))), "ANE");
    return nameIn("master", "mce", pad5Rates(code), "MNE");
}

// Rewrites the name part of each live kind-1 and kind-2 row from the current names, under the
// table lock, so rates stay findable after a rename. Codes are read from positions 6 to 10 of BSC
// and BIC. drate is reselected before each write because the name lookups select other tables.
void refreshRateNames() {
    areas::Keep keep;
    areas::OpenIfNeeded table("drate", "drate");
    if (!keep.select("drate")) return;
    RatesLock lock;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string kind = ftext("ACT");
        if (xb::deleted() || (kind != "1" && kind != "2")) continue;
        const std::string owner = ftext("BSC"), item = ftext("BIC");
        const std::string ownerCode = owner.size() >= 10 ? owner.substr(5, 5) : "";
        const std::string itemCode = item.size() >= 10 ? item.substr(5, 5) : "";
        const std::string newOwner = ratePart(rateOwnerName(kind, ownerCode), ownerCode);
        const std::string newItem = ratePart(rateItemName(itemCode), itemCode);
        xb::dbSelectArea(std::string_view("drate"));
        if (newOwner != owner) xb::fieldPut("BSC", Value::str(newOwner));
        if (newItem != item) xb::fieldPut("BIC", Value::str(newItem));
    }
    xb::dbCommit();
}

std::vector<TradeRate> rateTable(std::string_view kind, std::string_view owner) {
    std::vector<TradeRate> out;
    areas::Keep keep;
    areas::OpenIfNeeded table("drate", "drate");
    if (!keep.select("drate")) return out;
    // The prefix carries the owner's current name, so rows written under an older name are found
    // only after refreshRateNames has rewritten them.
    const std::string prefix = std::string(kind) + ratePart(rateOwnerName(kind, owner), owner);
    for (uint32_t r : rateRows(prefix)) {
        xb::dbGoTo(r);
        const std::string item = ftext("BIC");
        out.push_back(
            {item.size() >= 10 ? xb::alltrim(item.substr(5, 5)) : "", fnum("BPE"), ftextTrim("BDE"), int(fnum("DDY"))});
    }
    return out;
}

void saveRateTable(std::string_view kind, std::string_view owner, const std::vector<TradeRate>& rates) {
    std::vector<std::pair<std::string, TradeRate>> rows;
    // Item names are looked up before drate is selected and locked, since each lookup selects
    // product.
    for (const TradeRate& r : rates) rows.emplace_back(ratePart(rateItemName(r.item), r.item), r);
    const std::string bsc = ratePart(rateOwnerName(kind, owner), owner);
    areas::Keep keep;
    areas::OpenIfNeeded table("drate", "drate");
    if (!keep.select("drate")) return;
    RatesLock lock;
    // All old rows of the owner are freed first, then one row is written per rate, so the table
    // ends up holding exactly the list given.
    freeRateRows(std::string(kind) + bsc);
    for (const auto& [bic, r] : rows) {
        freshRateRow();
        xb::fieldPut("ACT", Value::str(std::string(kind)));
        xb::fieldPut("BSC", Value::str(bsc));
        xb::fieldPut("BIC", Value::str(bic));
        xb::fieldPut("BDE", Value::str(r.from));
        xb::fieldPut("BPE", Value::num(r.rate, 2));
        xb::fieldPut("DDY", Value::num(r.weekday));
        xb::dbCommit();
    }
}

// Seven characters, "i" + code + "i", the same width as the "0000000" that marks a freed row.
std::string slabOwner(std::string_view party) { return "i" + pad5Rates(party) + "i"; }

std::string slabKey(const RateSlab& s) {
    // The days are offset by 1000 to fill four digits: after 30 gives "1030", so keys sort by
    // their days as text.
    return slabOwner(s.party) + xb::padr(s.from, 8) + storedAmount(s.amount) + xb::padr(s.kind, 1) +
           xb::strNum(1000 + s.after, 4, 0);
}

std::string slabRefusal(const RateSlab& s) {
    if (s.yearDays <= 0) return "Invalid no. of days";
    return {};
}

RateSlab currentSlab() {
    RateSlab s;
    const std::string bbn = ftext("BBN");
    // The party code sits between the two "i" marks, at positions 2 to 6 of BBN.
    s.party = bbn.size() >= 6 ? bbn.substr(1, 5) : "";
    s.from = ftextTrim("NDATE");
    s.amount = std::round(fnum("NRE1") * 100);
    s.kind = ftext("ANRE");
    s.after = int(fnum("AFTDAY"));
    s.rate = fnum("NRE");
    // A stored day count of zero or less reads as 365.
    s.yearDays = fnum("NRE2") > 0 ? int(fnum("NRE2")) : 365;
    s.grace = int(fnum("XNRE"));
    s.account = ftextTrim("NGC");
    s.ledger = ftext("ACCT");
    return s;
}

std::vector<RateSlab> slabsOf(std::string_view party) {
    std::vector<RateSlab> out;
    areas::Keep keep;
    areas::OpenIfNeeded table("irate", "bbn2b");
    if (!keep.select("irate")) return out;
    const std::string key = slabOwner(party);
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
        if (!xb::deleted()) out.push_back(currentSlab());
    return out;
}

// A refused slab returns false with nothing written. When the key has changed, the row under the
// old key is freed before the new key is sought or added; with the same key the row is updated in
// place.
bool storeSlab(const RateSlab& s, const std::string& oldKey) {
    if (!slabRefusal(s).empty()) return false;
    areas::Keep keep;
    areas::OpenIfNeeded table("irate", "bbn2b");
    if (!keep.select("irate")) return false;
    RatesLock lock;
    const std::string key = slabKey(s);
    if (!oldKey.empty() && oldKey != key) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(oldKey), 0) && !xb::deleted()) {
            xb::fieldPut("BBN", Value::str("0000000"));
            xb::dbDelete();
            xb::dbCommit();
        }
    }
    seekOrAddSlab(s);
    putSlabValues(s);
    xb::dbCommit();
    return true;
}

// Records are collected first and freed afterwards, because changing BBN moves rows within the bbn
// order being walked.
void removeSlabs(std::string_view party) {
    areas::Keep keep;
    areas::OpenIfNeeded table("irate", "bbn2b");
    if (!keep.select("irate")) return;
    RatesLock lock;
    const std::string key = slabOwner(party);
    std::vector<uint32_t> recs;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
        if (!xb::deleted()) recs.push_back(xb::recNo());
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        xb::fieldPut("BBN", Value::str("0000000"));
        xb::dbDelete();
    }
    xb::dbCommit();
}

// Each party gets its own copy through storeSlab with no old key, so an existing slab with the
// same key is overwritten; results are not checked.
void repeatSlab(const RateSlab& s, const std::vector<std::string>& parties) {
    for (const std::string& p : parties) {
        RateSlab copy = s;
        copy.party = p;
        storeSlab(copy);
    }
}

}  // namespace kx
