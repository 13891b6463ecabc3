// Pending bills of parties: the gathering over the bill headers and the bill-wise settlement, the
// work table unpaid, the built-in list and the bodies of formats 019 and 020.
#include "reports/pending.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "print/words.h"
#include "reports/pending_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/memory.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/picklist.h"

namespace kx::pending {

namespace {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

// A part of the intr_d text as a positive number; dflt when missing, zero or not a number.
double part(std::string_view text, size_t from, size_t len, double dflt) {
    if (text.size() <= from) return dflt;
    const std::string p = xb::alltrim(text.substr(from, std::min(len, text.size() - from)));
    if (p.empty()) return dflt;
    bool dot = false;
    for (char c : p) {
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return dflt;
    }
    const double v = std::atof(p.c_str());
    return v > 0 ? v : dflt;
}

// MAKESTR(v, width, dec): STR() at the width with the decimals, or without them when the number
// passes the nines of the width (one fewer for a negative number) with the point in its place.
// MAKESTR works that bound out from its text each time; here it is a constant.
std::string str(double v, int width, int dec, double positiveBound, double negativeBound) {
    return xb::strNum(v, width, std::fabs(v) > (v < 0 ? negativeBound : positiveBound) ? 0 : dec);
}
std::string num0(double v) { return xb::alltrim(xb::strNum(v, 12, 0)); }
std::string num2(double v) { return xb::alltrim(str(v, 13, 2, 9999999999.99, 999999999.99)); }
// A bill's amount in the list: 10 wide, without decimals past 9999999.
std::string amount10(double v) {
    return std::fabs(v) > 9999999 ? xb::strNum(v, 10, 0) : str(v, 10, 2, 9999999.99, 999999.99);
}

// The field of the row of key in the table under alias by the order whose key starts with
// orderKey; "" when not found. Area, order and record are put back.
std::string lookUp(const char* alias, const char* orderKey, const std::string& key, const char* field) {
    Keep keep;
    if (!keep.select(alias)) return {};
    const int order = xb::indexOrd();
    const uint32_t rec = xb::recNo();
    SETORDER(orderKey);
    std::string out;
    if (xb::upper(xb::indexKey()).starts_with(orderKey) && xb::dbSeek(Value::str(key), 0)) out = ftext(field);
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return out;
}

// A party's texts (shared by its rows), its balance and the name its rows show.
struct Party {
    std::shared_ptr<PartyTexts> texts = std::make_shared<PartyTexts>();
    double balance = 0;
    xb::SharedText line;  // held once, shared by the party's rows
};

Party partyOf(const std::string& code, const std::string& last) {
    Party party;
    PartyTexts& p = *party.texts;
    {
        Keep keep;
        if (keep.select("MASTER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(code), 0)) {
                p.name = ftextRtrim("MNE");
                p.city = ftextRtrim("CA2");
                p.area = ftextRtrim("CA3");
                p.opening = fnum("MOB");
                p.cucode = ftextRtrim("CUCODE");
            }
        }
    }
    {
        Keep keep;
        if (keep.select("CUSTOMER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(code), 0)) {
                p.address = {ftextRtrim("CA1"), ftextRtrim("CA4"), ftextRtrim("CA5"), ftextRtrim("CA6")};
                if (p.cucode.empty()) p.cucode = ftextRtrim("CUCODE");
            }
        }
    }
    if (!p.area.empty()) p.areaName = xb::rtrim(lookUp("AREA", "ACE", p.area, "ANE"));
    party.balance = BALS(code, last);
    return party;
}

// The party of code with the name its rows show: the firm of a consolidation, the name and the city.
Party partyOf(const std::string& code, const Options& o) {
    Party p = partyOf(code, o.last);
    p.line = xb::left((o.consolidated ? "(" + o.firm + ") " : std::string()) + p.texts->name + ":" + p.texts->city, 53);
    return p;
}

// The party's texts, balances and firm on a row of unpaid.
void fillParty(Bill& b, const Party& p, const Options& o) {
    b.firm = o.firm;
    b.name = p.line;
    b.of = p.texts;
    b.balance = p.balance;
}

// The sort key by the sequence chosen, of a party (name, code, area name and code) and an agent
// (name and code).
std::string sortKeyOf(Sequence sequence, const std::string& partyName, const std::string& party,
                      const std::string& agentName, const std::string& agent, const std::string& areaName,
                      const std::string& area) {
    switch (sequence) {
    case Sequence::DalalWise:
        return xb::padr(agentName, 5).substr(0, 5) + xb::padr(agent, 5) + xb::padr(partyName, 5).substr(0, 5) +
               xb::padr(party, 5);
    case Sequence::RootWise:
        return xb::padr(areaName, 5).substr(0, 5) + xb::padr(area, 5) + xb::padr(party, 5);
    case Sequence::Alphabetic:
        break;
    }
    return xb::padr(partyName, 10).substr(0, 10) + xb::padr(party, 5);
}

// The sort key of a row by the sequence chosen (its party and agent filled).
std::string sortKey(const Bill& b, Sequence sequence) {
    const PartyTexts& p = b.texts();
    return sortKeyOf(sequence, p.name, b.party, b.agentName, b.agent, p.areaName, p.area);
}

// Texts numbered in the order first met and found by hashing: a year's bill keys and settlement
// references without a string each. A text of up to 8 bytes is held in the 8 bytes of its number
// (a longer one in one buffer), and each slot of the table carries the text's length beside its
// number, so a probe of another text's slot reads at most those 8 bytes.
class TextIds {
public:
    static constexpr uint32_t npos = UINT32_MAX;
    void reserve(size_t n) {
        heads_.reserve(n);
        lens_.reserve(n);
        rehash(n);
    }
    // The number of the text, given it when it is new.
    uint32_t add(std::string_view text) {
        if ((size() + 1) * 4 > slots_.size() * 3) rehash(size() + 1);
        const uint64_t head = headOf(text);
        uint32_t& slot = slots_[slotOf(text, head)];
        if (slot == npos) {
            const uint32_t id = uint32_t(size());
            if (text.size() <= sizeof head) {
                heads_.push_back(head);
                lens_.push_back(uint8_t(text.size()));
            } else {
                heads_.push_back(uint64_t(longs_.size()) << 32 | text.size());
                lens_.push_back(kLong);
                longs_ += text;
            }
            slot = id | uint32_t(lens_.back() & 15) << kTagShift;
        }
        return slot & kIdMask;
    }
    // The number of the text; npos when it was never added. Texts met in the order they were
    // added (a table's rows by key) are found beside the last one found, without hashing.
    uint32_t find(std::string_view text) const {
        if (slots_.empty()) return npos;
        const uint64_t head = headOf(text);
        for (uint32_t near = near_; near < near_ + 3 && near < size(); ++near)
            if (same(near, text, head)) return near_ = near;
        const uint32_t slot = slots_[slotOf(text, head)];
        if (slot == npos) return npos;
        return near_ = slot & kIdMask;
    }
    std::string_view text(uint32_t id) const {
        if (lens_[id] != kLong) return std::string_view(reinterpret_cast<const char*>(&heads_[id]), lens_[id]);
        return std::string_view(longs_).substr(heads_[id] >> 32, heads_[id] & 0xFFFFFFFF);
    }
    size_t size() const { return lens_.size(); }

private:
    static constexpr uint8_t kLong = 255;  // lens_ of a text past 8 bytes
    static constexpr int kTagShift = 28;   // a slot: the number, and above it the length (15 long)
    static constexpr uint32_t kIdMask = (1u << kTagShift) - 1;
    std::vector<uint64_t> heads_;  // a short text's bytes, zero padded; a long one's place and length
    std::vector<uint8_t> lens_;
    std::string longs_;
    std::vector<uint32_t> slots_;  // the tagged numbers by hash, npos where free (at most 3/4 used)
    mutable uint32_t near_ = 0;    // the last number found

    static uint64_t headOf(std::string_view text) {
        uint64_t head = 0;
        if (!text.empty()) std::memcpy(&head, text.data(), std::min(text.size(), sizeof head));
        return head;
    }
    static uint32_t tagOf(std::string_view text) {
        return text.size() <= sizeof(uint64_t) ? uint32_t(text.size()) : 15;
    }
    static uint64_t hashOf(std::string_view text, uint64_t head) {
        uint64_t h = text.size() <= sizeof head ? head ^ text.size() : std::hash<std::string_view>{}(text);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        return h ^ (h >> 33);
    }
    // Whether number id is the text's.
    bool same(uint32_t id, std::string_view text, uint64_t head) const {
        if (text.size() > sizeof head) return lens_[id] == kLong && this->text(id) == text;
        return lens_[id] == text.size() && heads_[id] == head;
    }
    bool holds(uint32_t slot, std::string_view text, uint64_t head) const {
        if (slot >> kTagShift != tagOf(text)) return false;
        const uint32_t id = slot & kIdMask;
        return text.size() <= sizeof head ? heads_[id] == head : this->text(id) == text;
    }
    // The slot holding the text's number, or the free slot where it goes.
    size_t slotOf(std::string_view text, uint64_t head) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hashOf(text, head) & mask;; i = (i + 1) & mask)
            if (slots_[i] == npos || holds(slots_[i], text, head)) return i;
    }
    void rehash(size_t n) {
        size_t want = 16;
        while (want * 3 < n * 4) want *= 2;
        if (want <= slots_.size()) return;
        slots_.assign(want, npos);
        for (uint32_t id = 0; id < size(); ++id) {
            const std::string_view t = text(id);
            slots_[slotOf(t, headOf(t))] = id | tagOf(t) << kTagShift;
        }
    }
};

// A settlement row: the numbers of the bill key and the reference it names, and its amount.
struct Settlement {
    uint32_t key, reference;
    double amount;
};

// Whether a table is best read in one pass for wanted rows out of all: past one row in eight.
bool onePass(size_t wanted) { return wanted * 8 > size_t(xb::lastRec()); }

std::string_view rtrimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The settlement rows of bill kind code ("A" sales, "B" purchases) in the table's order, the bill
// keys and the references they name numbered in keys and refs.
std::vector<Settlement> settlementRows(const std::string& code, TextIds& keys, TextIds& refs) {
    std::vector<Settlement> out;
    Keep keep;
    if (!keep.select("BPAID")) return out;
    const xb::FieldSlice billCode = xb::fieldSlice("BILLCODE"), bbn = xb::fieldSlice("BBN"),
                         tvr = xb::fieldSlice("TVR"), tat = xb::fieldSlice("TAT");
    out.reserve(size_t(xb::lastRec()));  // taken, not touched: the rows are not copied as they come
    refs.reserve(size_t(xb::lastRec()));
    xb::scanRecords([&](uint32_t, std::string_view r) {
        if (billCode.in(r) == code && r[0] != '*')
            out.push_back({keys.add(bbn.in(r)), refs.add(tvr.in(r)), tat.num(r)});
        return true;
    });
    return out;
}

// Whether each reference (by its number) counts by last (the date it counts from, paymentDate,
// on or before last); the vouchers of many references are read in one pass over trans.
std::vector<char> referencesCounting(const TextIds& refs, const std::string& last) {
    std::vector<char> counts(refs.size());
    auto countsBy = [&last](std::string_view when) { return !when.empty() && when <= last; };
    std::vector<uint32_t> vouchers;
    for (uint32_t i = 0; i < refs.size(); ++i) {
        const std::string_view r = refs.text(i);
        const char kind = r.empty() ? ' ' : r[0];
        if (kind == 'X' || kind == 'Y' || kind == 'x' || kind == 'y')
            counts[i] = countsBy(paymentDate(std::string(r)));
        else if (!r.empty())
            vouchers.push_back(i);
    }
    Keep keep;
    if (vouchers.empty() || !keep.select("TRANS")) return counts;
    if (!onePass(vouchers.size())) {
        for (const uint32_t i : vouchers) counts[i] = countsBy(paymentDate(std::string(refs.text(i))));
        return counts;
    }
    // 1 a voucher's reference not yet dated, 2 dated (its first row with a date counts).
    std::vector<char> state(refs.size());
    for (const uint32_t i : vouchers) state[i] = 1;
    const xb::FieldSlice tvr = xb::fieldSlice("TVR"), tde = xb::fieldSlice("TDE");
    xb::scanRecords([&](uint32_t, std::string_view r) {
        const uint32_t at = refs.find(tvr.in(r));
        if (at == TextIds::npos || state[at] != 1 || r[0] == '*') return true;
        const std::string_view when = rtrimmed(tde.in(r));
        if (when.empty()) return true;
        state[at] = 2;
        counts[at] = countsBy(when);
        return true;
    });
    return counts;
}

// The order references of the sale bill key, NARA1 selected on its order BBN+BDC.
std::string refsOfSelected(const std::string& billKey) {
    const std::string key = xb::padr("s" + billKey, 8);
    std::string text;
    for (xb::dbSeek(Value::str(key + "98"), 0); !xb::eof() && ftext("BBN") == key && ftext("BDC") == "98"; xb::dbSkip())
        if (!xb::deleted()) text += ftext("BGC") + ftext("BOA");
    return xb::alltrim(text);
}

}  // namespace

Limits parseLimits(std::string_view text) {
    Limits l;
    l.l1 = int(part(text, 0, 3, 15));
    l.l2 = int(part(text, 3, 3, 30));
    l.l3 = int(part(text, 6, 3, 45));
    l.rate = part(text, 9, 5, 24);
    if (!(l.l1 < l.l2 && l.l2 < l.l3)) l.l1 = 15, l.l2 = 30, l.l3 = 45;
    return l;
}

Limits limitsInUse() {
    const char* e = std::getenv("intr_d");
    return parseLimits(e ? std::string_view(e) : std::string_view());
}

std::array<std::string, 4> bucketLabels(const Limits& l) {
    return {"0-" + std::to_string(l.l1) + ":", " " + std::to_string(l.l1 + 1) + "-" + std::to_string(l.l2) + ":",
            " " + std::to_string(l.l2 + 1) + "-" + std::to_string(l.l3) + ":", " " + std::to_string(l.l3 + 1) + ">:"};
}

int bucketOf(long days, const Limits& l) {
    if (days <= l.l1) return 0;
    if (days <= l.l2) return 1;
    return days <= l.l3 ? 2 : 3;
}

double interest(double amount, long days, double rate) {
    return areas::round(rate * amount * double(days) / 36500.0, 2);
}

std::string paymentDate(const std::string& reference) {
    if (reference.empty()) return {};
    const char kind = reference[0];
    const std::string rest = reference.substr(1);
    if (kind == 'X' || kind == 'Y') {
        OpenIfNeeded b(kind == 'X' ? "BTEMP" : "PBTEMP", kind == 'X' ? "bbn1" : "pbbn1");
        return xb::rtrim(lookUp(kind == 'X' ? "BTEMP" : "PBTEMP", "BBN", xb::left(rest, 7), "BDE"));
    }
    if (kind == 'x' || kind == 'y') return "2" + xb::right(xb::padr(rest, 7), 7);
    OpenIfNeeded t("TRANS", "tvr");
    return xb::rtrim(lookUp("TRANS", "TVR", reference, "TDE"));
}

std::string orderRefs(const std::string& billKey) {
    OpenIfNeeded n("NARA1", "nara1");
    Keep keep;
    if (!keep.select("NARA1")) return {};
    const std::string key = xb::padr("s" + billKey, 8);
    SETORDER("BBN+BDC");
    std::string text;
    for (xb::dbSeek(Value::str(key + "98"), 0); !xb::eof() && ftext("BBN") == key && ftext("BDC") == "98"; xb::dbSkip())
        if (!xb::deleted()) text += ftext("BGC") + ftext("BOA");
    return xb::alltrim(text);
}

Bill partyOnly(const std::string& code, const Options& o) {
    OpenIfNeeded m("MASTER", "mce"), cu("CUSTOMER", "ccc"), ar("AREA", "ace"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    Bill b;
    b.party = code;
    b.purchase = o.payables;
    fillParty(b, partyOf(code, o), o);
    b.seq = sortKey(b, o.sequence);
    b.fbal = b.balance;
    return b;
}

std::vector<Bill> gather(const Options& o) {
    std::vector<Bill> out;
    const bool purchase = o.payables;
    const char* table = purchase ? "PBTEMP" : "BTEMP";
    OpenIfNeeded bt(table, purchase ? "pbde" : "bde", purchase ? "pbbn1" : "bbn1");
    // The balances of the parties (BALS) read the totals tables: open for the whole gathering.
    OpenIfNeeded bp("BPAID", "bpaid2"), tr("TRANS", "tvr"), m("MASTER", "mce"), cu("CUSTOMER", "ccc"),
        ar("AREA", "ace"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    // Each party's balance is stored in its account as it is worked out (MCB): the writes of the
    // whole gathering go to the disk at its end, not a sync a party.
    xb::DeferredSync sync;
    const bool editionK = xb::upper(xb::left(rs::MVL.text(), 1)) == "K";
    // What the settlement rows pay of each bill key by the last credit date: the rows read in one
    // pass, their vouchers in one pass over trans (or sought, when few).
    TextIds keys;
    std::vector<double> paid;
    {
        TextIds refs;
        const std::vector<Settlement> rows = settlementRows(purchase ? "B" : "A", keys, refs);
        const std::vector<char> counts = referencesCounting(refs, o.lastCr);
        paid.assign(keys.size(), 0);
        for (const Settlement& r : rows)
            if (counts[r.reference]) paid[r.key] += r.amount;
        for (double& p : paid) p = areas::round(p, 2);
    }

    // The bills of the period, read in the table's order in one pass (the table holds one year);
    // a bill not paid in full (with paidToo every bill) made a row. A key met again (never in one
    // year) counts no payment: they went to the first bill of the key.
    {
        Keep keep;
        if (!keep.select(table)) return out;
        xb::reserveLarge(out, size_t(xb::lastRec()));
        std::vector<char> taken(keys.size());
        std::unordered_set<uint32_t> picked;
        if (o.picked) picked.insert(o.picked->begin(), o.picked->end());
        // The fields by their places, found once (a field the table lacks reads empty).
        const xb::FieldSlice bbn = xb::fieldSlice("BBN"), bde = xb::fieldSlice("BDE"), bce = xb::fieldSlice("BCE"),
                             acts = xb::fieldSlice("ACTS"), d6f = xb::fieldSlice("D6"), btot = xb::fieldSlice("BTOT"),
                             dbcr = xb::fieldSlice("DB_CRAMT"), agentf = xb::fieldSlice(editionK ? "BSC1" : "D14"),
                             bsc = xb::fieldSlice("BSC"), bnk2 = xb::fieldSlice("BNK2"), bti = xb::fieldSlice("BTI"),
                             bag = xb::fieldSlice("BAG"), qytot = xb::fieldSlice("QYTOT"), bnk = xb::fieldSlice("BNK");
        xb::scanRecords([&](uint32_t rec, std::string_view r) {
            const std::string_view key = bbn.in(r), date = bde.in(r);
            if (key.empty() || key[0] == '*' || key == "0000000" || r[0] == '*') return true;
            if (date < o.start || date > o.last) return true;
            if (bce.in(r) != "0" || acts.in(r) == "1") return true;
            const std::string_view d6 = rtrimmed(d6f.in(r));
            if (o.due != o.last && (d6.empty() ? date : d6) > o.due) return true;
            if (o.picked && !picked.count(rec)) return true;
            const double due = areas::round(btot.num(r) + dbcr.num(r), 2);
            double payments = 0;
            if (const uint32_t k = keys.find(key); k != TextIds::npos && !taken[k]) {
                taken[k] = 1;
                payments = paid[k];
            }
            const bool settled = payments >= due;
            if (settled && !o.paidToo) return true;
            Bill& b = out.emplace_back();
            b.key = key;
            b.party = rtrimmed(bsc.in(r));
            b.date = date;
            b.agent = rtrimmed(agentf.in(r));
            b.due = d6;
            b.series = rtrimmed(bnk2.in(r));
            if (!purchase) b.bti = rtrimmed(bti.in(r));
            b.total = btot.num(r);
            b.notes = dbcr.num(r);
            b.bags = bag.num(r);
            b.quantity = qytot.num(r);
            b.number = long(bnk.num(r));
            b.status = settled ? "0" : payments == 0 ? "2" : "1";
            b.pending = settled ? 0 : areas::round(due - payments, 2);
            b.purchase = purchase;
            b.refDate = o.dueDateAge && !b.due.empty() ? b.due : b.date;
            b.days = long(o.today - xb::dateFromDtos(b.refDate));
            return true;
        });
    }

    // The order references of the sale bills listed: many read in one pass over nara1, a few
    // sought each on its order BBN+BDC.
    std::unordered_map<std::string, std::string> orders;
    if (!purchase) {
        OpenIfNeeded n1("NARA1", "nara1");
        Keep nara;
        if (nara.select("NARA1")) {
            const int order = xb::indexOrd();
            if (onePass(out.size())) {
                // Every row read as its stored bytes, in the table's order.
                xb::dbSetOrder(0);
                const xb::FieldSlice bdc = xb::fieldSlice("BDC"), bbnf = xb::fieldSlice("BBN"),
                                     bgc = xb::fieldSlice("BGC"), boa = xb::fieldSlice("BOA");
                xb::scanRecords([&](uint32_t, std::string_view r) {
                    if (r.empty() || r[0] == '*' || bdc.in(r) != "98") return true;
                    const std::string_view bbn = bbnf.in(r);
                    if (!bbn.empty() && bbn[0] == 's') orders[std::string(bbn)].append(bgc.in(r)).append(boa.in(r));
                    return true;
                });
            } else {
                SETORDER("BBN+BDC");
                for (const Bill& b : out) orders[xb::padr("s" + b.key, 8)] = refsOfSelected(b.key);
            }
            xb::dbSetOrder(order);
        }
    }

    // Each bill's party, agent's name, printed number and sort key, worked out once a party and
    // agent; the bills then sorted by sort key, party, date and key (ties in the table's order).
    struct Group {
        const std::string* code;  // the party's
        const Party* party;
        const xb::SharedText* agentName;
        xb::SharedText seq;
        double* pending;    // the party's pending total
        uint32_t rank = 0;  // the place of its sort key and party among all
    };
    std::unordered_map<std::string, Party> parties;
    std::unordered_map<std::string, xb::SharedText> agentNames;
    TextIds groupOf;  // the groups numbered by party + "|" + agent, in the order first met
    std::string groupKey;
    std::vector<Group> groups;
    std::vector<uint32_t> groupOfRow(out.size());
    std::unordered_map<std::string, double> pendingOf;
    const xb::SharedText noAgent;
    // The series part of the printed number (leading blanks off), read once a series.
    std::string lastBti = "\x01", label;
    for (size_t i = 0; i < out.size(); ++i) {
        Bill& b = out[i];
        groupKey.assign(b.party.view());
        groupKey += '|';
        groupKey += b.agent.view();
        const uint32_t g = groupOf.add(groupKey);
        if (g == groups.size()) {
            auto it = parties.find(b.party);
            if (it == parties.end()) it = parties.emplace(b.party, partyOf(b.party, o)).first;
            const xb::SharedText* agentName = &noAgent;
            if (!b.agent.empty()) {
                auto a = agentNames.find(b.agent);
                if (a == agentNames.end()) {
                    const Party ap = partyOf(b.agent, o.last);
                    a = agentNames.emplace(b.agent, xb::SharedText(ap.texts->name + ":" + ap.texts->city)).first;
                }
                agentName = &a->second;
            }
            const PartyTexts& p = *it->second.texts;
            groups.push_back({&it->first, &it->second, agentName,
                              sortKeyOf(o.sequence, p.name, b.party, *agentName, b.agent, p.areaName, p.area),
                              &pendingOf[b.party]});
        }
        const Group& group = groups[g];
        groupOfRow[i] = g;
        fillParty(b, *group.party, o);
        b.agentName = *group.agentName;
        b.seq = group.seq;
        if (!orders.empty())
            if (const auto text = orders.find(xb::padr("s" + b.key, 8)); text != orders.end())
                b.orders = xb::alltrim(text->second);
        char digits[24];
        const std::string_view number(digits,
                                      size_t(std::to_chars(digits, digits + sizeof digits, b.number).ptr - digits));
        if (purchase) {
            b.invno = (b.series.empty() ? std::string() : b.series + "-") + std::string(number);
        } else {
            if (b.bti != lastBti) {
                lastBti = b.bti;
                const std::string whole = GETBILLNO(lastBti, Value::num(0, 0));
                label = xb::ltrim(whole.substr(0, whole.rfind('-') + 1));
            }
            // The label and the number, at most 15 characters.
            char text[40];
            const size_t n = std::min(label.size(), sizeof text - number.size());
            std::memcpy(text, label.data(), n);
            std::memcpy(text + n, number.data(), number.size());
            b.invno = std::string_view(text, std::min<size_t>(n + number.size(), 15));
        }
        *group.pending += b.pending;
    }
    // Every row of a party carries its balance plus its pending total.
    for (size_t i = 0; i < out.size(); ++i)
        out[i].fbal = areas::round(out[i].balance + *groups[groupOfRow[i]].pending, 2);

    // The groups ranked by sort key and party; the rows by rank, date and key (up to 8 characters
    // a number, the texts compared where those agree), then by their place in the table.
    {
        std::vector<uint32_t> byKey(groups.size());
        for (uint32_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
        auto rankKey = [&groups](uint32_t g) { return std::tie(groups[g].seq, *groups[g].code); };
        std::sort(byKey.begin(), byKey.end(), [&](uint32_t x, uint32_t y) { return rankKey(x) < rankKey(y); });
        for (uint32_t r = 0; r < byKey.size(); ++r) {
            const bool same = r > 0 && rankKey(byKey[r]) == rankKey(byKey[r - 1]);
            groups[byKey[r]].rank = same ? groups[byKey[r - 1]].rank : r;
        }
    }
    auto packed = [](std::string_view s) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < s.size() ? uint8_t(s[i]) : 0);
        return v;
    };
    struct SortRow {
        uint32_t rank, pos;
        uint64_t date, key;
    };
    std::vector<SortRow> order(out.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = {groups[groupOfRow[i]].rank, i, packed(out[i].date), packed(out[i].key)};
    std::sort(order.begin(), order.end(), [&out](const SortRow& x, const SortRow& y) {
        if (x.rank != y.rank) return x.rank < y.rank;
        if (x.date != y.date) return x.date < y.date;
        if (int c = out[x.pos].date.compare(out[y.pos].date); c != 0) return c < 0;
        if (x.key != y.key) return x.key < y.key;
        if (int c = out[x.pos].key.compare(out[y.pos].key); c != 0) return c < 0;
        return x.pos < y.pos;
    });
    // The rows moved into place along each cycle of the permutation: row i takes row at[i].
    std::vector<uint32_t> at(out.size());
    for (uint32_t i = 0; i < at.size(); ++i) at[i] = order[i].pos;
    std::vector<SortRow>().swap(order);
    for (uint32_t i = 0; i < at.size(); ++i) {
        if (at[i] == i) continue;
        Bill held = std::move(out[i]);
        uint32_t j = i;
        while (at[j] != i) {
            const uint32_t next = at[j];
            out[j] = std::move(out[next]);
            at[j] = j;
            j = next;
        }
        out[j] = std::move(held);
        at[j] = j;
    }
    return out;
}

const PartyTexts& Bill::texts() const {
    static const PartyTexts none;
    return of ? *of : none;
}

const char* detail::productIndex() { return xb::upper(xb::left(rs::MVL.text(), 1)) == "K" ? "kiic" : "xiic"; }

namespace {

const std::vector<WorkField>& unpaidLayout() {
    static const std::vector<WorkField> fields = {
        {"BSC", 'C', 5, 0},    {"BBN", 'C', 7, 0},       {"BDE", 'C', 8, 0},    {"BTE", 'C', 1, 0},
        {"BTOT", 'N', 13, 2},  {"DB_CRAMT", 'N', 13, 2}, {"BTOT1", 'N', 13, 2}, {"BAG", 'N', 6, 0},
        {"BSC1", 'C', 5, 0},   {"D6", 'C', 8, 0},        {"QYTOT", 'N', 12, 3}, {"BPART", 'C', 35, 0},
        {"BNAME", 'C', 53, 0}, {"EFLAG", 'C', 1, 0},     {"BNK", 'N', 10, 0},   {"BNK2", 'C', 2, 0},
        {"BCE", 'C', 1, 0},    {"PUR_AMT", 'N', 13, 2},  {"SEQ", 'C', 30, 0},   {"INVNO", 'C', 15, 0},
        {"CA2", 'C', 35, 0},   {"ADD1", 'C', 35, 0},     {"ADD2", 'C', 35, 0},  {"ADD3", 'C', 35, 0},
        {"ADD4", 'C', 35, 0},  {"ACE", 'C', 5, 0},       {"ANE", 'C', 40, 0},   {"DNAME", 'C', 40, 0},
        {"OBAL", 'N', 13, 2},  {"CBAL", 'N', 13, 2},     {"FBAL", 'N', 13, 2},  {"NDAYS", 'N', 5, 0},
        {"DUEDT", 'C', 8, 0},  {"CUCODE", 'C', 10, 0},   {"ORDNO", 'C', 60, 0}};
    return fields;
}

}  // namespace

bool writeUnpaid(const std::vector<Bill>& bills, bool keep) {
    const int here = xb::currentArea();
    // The rows come first and the index after them, made once over them all; the rows of an
    // earlier firm of a consolidation are kept and indexed again with the new ones.
    static const char* const kIndex = "unpaid";
    static const char* const kKey = "SEQ+BDE+BBN";
    if (!keep || xb::areaOf("unpaid") == 0) {
        if (!openWorkTable("unpaid", unpaidLayout(), kIndex, kKey, true)) return false;
    }
    xb::dbSelectArea("unpaid");
    xb::dbClearIndex();
    // Each row is made as the bytes of a record, its fields put by their places (found once; a
    // field the table lacks is not written), and added whole.
    struct Place {
        xb::FieldSlice at;
        int pos;
        double held = 0;  // the number the image holds in a number field
        bool holds = false;
    };
    const auto place = [](const char* name) { return Place{xb::fieldSlice(name), xb::fieldPos(name)}; };
    Place bsc = place("BSC"), bbn = place("BBN"), bde = place("BDE"), bte = place("BTE"), btot = place("BTOT"),
          dbcr = place("DB_CRAMT"), btot1 = place("BTOT1"), bag = place("BAG"), bsc1 = place("BSC1"), d6 = place("D6"),
          qytot = place("QYTOT"), bname = place("BNAME"), eflag = place("EFLAG"), bnk = place("BNK"),
          bnk2 = place("BNK2"), seq = place("SEQ"), invno = place("INVNO"), ca2 = place("CA2"), add1 = place("ADD1"),
          add2 = place("ADD2"), add3 = place("ADD3"), add4 = place("ADD4"), ace = place("ACE"), ane = place("ANE"),
          dname = place("DNAME"), obal = place("OBAL"), cbal = place("CBAL"), fbal = place("FBAL"),
          ndays = place("NDAYS"), duedt = place("DUEDT"), cucode = place("CUCODE"), bce = place("BCE"),
          ordno = place("ORDNO");
    // One image for every row: each row writes every field it fills (the others stay blank).
    std::string row(size_t(xb::recSize()), ' ');
    // A value the bytes cannot take (a number too wide for its field, a field of another type in
    // a table left by an older layout) is left blank and put with fieldPut once the row is in,
    // which tells of it as any write of the table does.
    std::vector<std::pair<int, Value>> later;
    // A number the image holds from the row before is not written again (the rows of a party
    // follow one another, and many figures are the party's or 0); nor are the party's texts.
    const PartyTexts* textsHeld = nullptr;
    for (const Bill& b : bills) {
        if (b.key.empty()) continue;  // a party listed for its balance alone holds no bill
        later.clear();
        bool putAll = true;
        auto text = [&](const Place& f, std::string_view v) {
            if (f.pos > 0 && !f.at.putText(row, v) && !v.empty()) {
                later.emplace_back(f.pos, Value::str(v));
                putAll = false;
            }
        };
        auto num = [&](Place& f, double v) {
            if (f.pos <= 0 || (f.holds && f.held == v)) return;
            f.holds = f.at.putNum(row, v);
            f.held = v;
            if (!f.holds) {
                if (f.at.len && f.at.off + f.at.len <= row.size()) row.replace(f.at.off, f.at.len, f.at.len, ' ');
                later.emplace_back(f.pos, Value::num(v, int(f.at.dec)));
            }
        };
        text(bsc, b.party.view());
        text(bbn, b.key.view());
        text(bde, b.date.view());
        text(bte, b.status.view());
        num(btot, b.total);
        num(dbcr, b.notes);
        num(btot1, b.pending);
        num(bag, b.bags);
        text(bsc1, b.agent.view());
        text(d6, b.due.view());
        num(qytot, b.quantity);
        text(bname, b.name.view());
        text(eflag, b.purchase ? "P" : "S");
        num(bnk, double(b.number));
        text(bnk2, b.series.view());
        text(seq, b.seq.view());
        text(invno, b.invno.view());
        const PartyTexts& p = b.texts();
        if (&p != textsHeld) {
            text(ca2, p.city);
            text(add1, p.address[0]);
            text(add2, p.address[1]);
            text(add3, p.address[2]);
            text(add4, p.address[3]);
            text(ace, p.area);
            text(ane, p.areaName);
            text(cucode, p.cucode);
            textsHeld = putAll ? &p : nullptr;
        }
        text(dname, b.agentName.view());
        num(obal, p.opening);
        num(cbal, b.balance);
        num(fbal, b.fbal);
        num(ndays, double(b.days));
        text(duedt, b.refDate.view());
        text(bce, b.firm.view());
        text(ordno, b.orders.view());
        if (!xb::dbAppendRecord(row)) return false;
        for (const auto& [pos, v] : later) xb::fieldPut(pos, v);
    }
    const bool indexed = indexWorkTable("unpaid", kIndex, kKey);
    xb::dbCommit();
    xb::dbSelectArea(here);
    return indexed;
}

double pendingTotal(const std::vector<Bill>& bills) {
    double total = 0;
    for (const Bill& b : bills) total += b.purchase ? -b.pending : b.pending;
    return areas::round(total, 2);
}

std::vector<std::string> builtInLines(const std::vector<Bill>& bills, const Limits& l, const ListStyle& style) {
    std::vector<std::string> lines;
    lines.reserve(bills.size() + bills.size() / 4 + 8);  // a line a bill, and a few a party
    const auto labels = bucketLabels(l);
    std::string agent;
    // The dates as the list shows them, worked out once a day.
    std::unordered_map<int32_t, std::string> shownDates;
    auto shown = [&shownDates](const Bill::Short& date) -> const std::string& {
        const int32_t day = xb::dateFromDtos(date.view());
        auto it = shownDates.find(day);
        if (it == shownDates.end()) it = shownDates.emplace(day, xb::dtoc(day)).first;
        return it->second;
    };
    for (size_t i = 0; i < bills.size();) {
        const std::string party = bills[i].party, name = bills[i].name;
        const double balance = bills[i].balance;
        lines.push_back(std::string(55, '='));
        lines.push_back(xb::padr(name, 53, '-') + num2(std::fabs(balance)) + (balance > 0 ? " Cr" : " Dr"));
        if (style.dalal && bills[i].agent != agent) {
            agent = bills[i].agent;
            lines.push_back("Agent: " + bills[i].agentName);
        }
        double total = 0;
        std::array<double, 4> bucket{};
        for (; i < bills.size() && bills[i].party == party && bills[i].name == name; ++i) {
            const Bill& b = bills[i];
            if (b.key.empty()) continue;  // the party's balance alone
            const bool cr = b.purchase, old = style.oldTexts;
            // Number (10), date, amount and status, made in one text.
            std::string& line = lines.emplace_back();
            line.reserve(72);
            const std::string_view invno = b.invno.view().substr(0, std::min<size_t>(b.invno.size(), 10));
            line.append(invno).append(10 - invno.size(), ' ').append(1, ' ');
            line.append(shown(b.date)).append(1, ' ').append(amount10(b.pending)).append(1, ' ');
            if (b.status == "1")
                line.append(cr ? (old ? "CrPP:" : "CP:") : "PP:").append(num2(b.total));
            else if (b.status == "2")
                line.append(cr ? (old ? "Cr-Unpaid" : "Cr-Unpd") : "Unpaid");
            else
                line.append(cr ? (old ? "Cr-Paid" : "CrPd") : "Paid");
            if (b.notes != 0) line.append("(GT:").append(num2(b.total + b.notes)).append(1, ')');
            if (style.ageWise) line.append(1, ' ').append(std::to_string(b.days)).append(" Days");
            total += cr ? -b.pending : b.pending;
            bucket[size_t(bucketOf(b.days, l))] += b.pending;
        }
        total = areas::round(total, 2);
        const double diff = areas::round(std::fabs(total) - std::fabs(balance), 2);
        const auto suffix = style.totalSuffix.find(party);
        lines.push_back((diff != 0 ? "Diff:" + num2(diff) : std::string(14, '*')) + " TOTAL:-" +
                        num2(std::fabs(total)) + (total < 0 ? " Cr" : " Dr") +
                        (suffix == style.totalSuffix.end() ? std::string() : suffix->second));
        if (const auto after = style.afterTotal.find(bills[i - 1].firm + party); after != style.afterTotal.end())
            lines.push_back(after->second);
        if (style.ageWise) {
            std::string b;
            for (size_t k = 0; k < 4; ++k) b += labels[k] + num0(bucket[k]);
            lines.push_back(b);
        }
    }
    return lines;
}

namespace {

using body::Frame;

std::string slashed(const std::string& ymd) { return body::slashedDate(ymd); }

std::string runDateText(const char* name) {
    const xb::Var v(name);
    if (!v.exists()) return {};
    const Value& x = v.get();
    if (x.isDate()) return x.j() ? xb::dtocFormat(x.j(), "dd/mm/yyyy") : std::string();
    return x.isStr() ? x.s() : std::string();
}

std::string drCr(double balance) {
    if (areas::countsAsZero(balance)) return std::string(15, ' ');
    return num2(std::fabs(balance)) + (balance > 0 ? " Cr" : " Dr");
}

void pageNumber() { body::setVar("H003", MAKESTR(prs::PG.number(), 2)); }

void heads019(const Limits& l) {
    body::setVar("H001", xb::rtrim(rs::CN.text()));
    body::setVar("H002", xb::rtrim(rs::CN1.text()));
    pageNumber();
    body::setVar("H004", body::printDate());
    body::setVar("H005", runDateText("KP_START"));
    body::setVar("H006", runDateText("KP_LAST"));
    body::setVar("H012", runDateText("KP_LASTCR"));
    body::setVar("H013", xb::timeText());
    body::setVar("H007", "0-" + std::to_string(l.l1));
    body::setVar("H008", std::to_string(l.l1) + "-" + std::to_string(l.l2));
    body::setVar("H009", std::to_string(l.l2) + "-" + std::to_string(l.l3));
    body::setVar("H010", "> " + std::to_string(l.l3));
}

struct PartyTotals {
    double pending = 0, interest = 0, total = 0, received = 0;
    long count = 0;
    std::array<double, 4> bucket{};
    void add(const PartyTotals& o) {
        pending += o.pending;
        interest += o.interest;
        total += o.total;
        received += o.received;
        count += o.count;
        for (size_t i = 0; i < 4; ++i) bucket[i] += o.bucket[i];
    }
};

void totalsVars(const PartyTotals& t) {
    body::setVar("B001", num2(t.pending));
    body::setVar("B002", num2(t.interest));
    body::setVar("B004", std::to_string(t.count));
    body::setVar("B005", num2(t.received));
    for (size_t i = 0; i < 4; ++i) body::setVar("B00" + std::to_string(6 + i), num0(t.bucket[i]));
    std::string words;
    WORD0(words, t.pending);
    body::setVar("B003", xb::alltrim(words));
}

// The rows of unpaid in sort-key order, read once.
std::vector<Bill> readUnpaid() {
    std::vector<Bill> out;
    Keep keep;
    if (!keep.select("unpaid")) return out;
    xb::dbSetOrder(1);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        Bill b;
        b.party = ftextRtrim("BSC");
        b.key = ftextRtrim("BBN");
        b.date = ftextRtrim("BDE");
        b.status = ftextRtrim("BTE");
        b.total = fnum("BTOT");
        b.notes = fnum("DB_CRAMT");
        b.pending = fnum("BTOT1");
        b.agent = ftextRtrim("BSC1");
        b.name = ftextRtrim("BNAME");
        b.seq = ftext("SEQ");
        b.invno = ftextRtrim("INVNO");
        auto p = std::make_shared<PartyTexts>();
        p->city = ftextRtrim("CA2");
        p->address = {ftextRtrim("ADD1"), ftextRtrim("ADD2"), ftextRtrim("ADD3"), ftextRtrim("ADD4")};
        p->area = ftextRtrim("ACE");
        p->areaName = ftextRtrim("ANE");
        b.agentName = ftextRtrim("DNAME");
        p->opening = fnum("OBAL");
        b.balance = fnum("CBAL");
        b.fbal = fnum("FBAL");
        b.days = long(fnum("NDAYS"));
        b.refDate = ftextRtrim("DUEDT");
        p->cucode = ftextRtrim("CUCODE");
        b.orders = ftextRtrim("ORDNO");
        b.purchase = ftext("EFLAG") == "P";
        b.firm = ftextRtrim("BCE");
        b.number = long(fnum("BNK"));
        b.series = ftextRtrim("BNK2");
        b.of = std::move(p);
        out.push_back(std::move(b));
    }
    return out;
}

// The party's name as unpaid holds it, without the ":" + city that BNAME ends with.
std::string nameOnly(const Bill& b) {
    const std::string tail = ":" + b.texts().city;
    return b.name.ends_with(tail) ? b.name.substr(0, b.name.size() - tail.size()) : b.name.str();
}

std::string statusWord(const std::string& s) { return s == "2" ? "Unpaid" : s == "1" ? "P.Paid" : "Paid"; }

}  // namespace

void REPO019() {
    const Limits l = limitsInUse();
    Frame frame("H003");
    heads019(l);
    frame.header();
    const bool subTotals = FormatNames::has(frame.names().header, "H014");
    const std::vector<Bill> rows = readUnpaid();
    const bool alphabetic = xb::Var("KP_SEQ").exists() && xb::Var("KP_SEQ").text() == "1";
    PartyTotals grand, sub;
    std::string group;
    auto printSub = [&](const PartyTotals& t) {
        totalsVars(t);
        frame.footer();
    };
    for (size_t i = 0; i < rows.size();) {
        const std::string party = rows[i].party, name = rows[i].name;
        size_t end = i;
        PartyTotals t;
        while (end < rows.size() && rows[end].party == party && rows[end].name == name) {
            const Bill& b = rows[end];
            t.pending += b.pending;
            t.interest += interest(b.pending, b.days, l.rate);
            t.total += b.total + b.notes;
            t.bucket[size_t(bucketOf(b.days, l))] += b.pending;
            ++t.count;
            ++end;
        }
        t.received = t.total - t.pending;
        const Bill& f = rows[i];
        const std::string g = f.seq.substr(0, std::min<size_t>(f.seq.size(), alphabetic ? 15 : 10));
        const bool changed = i == 0 || g != group;
        if (subTotals && changed && i != 0) printSub(sub), sub = {};
        group = g;
        body::setVar("C001", nameOnly(f));
        const PartyTexts& p = f.texts();
        body::setVar("C002", p.city);
        body::setVar("C003", p.cucode.empty() ? f.party.str() : p.cucode);
        body::setVar("C004", drCr(f.balance));
        for (size_t k = 0; k < 4; ++k) body::setVar("C00" + std::to_string(5 + k), p.address[k]);
        body::setVar("C009", num2(p.opening));
        body::setVar("C010", num2(std::fabs(f.balance) - p.opening));
        body::setVar("C011", num2(t.pending));
        body::setVar("C012", num2(t.interest));
        body::setVar("C013", std::to_string(t.count));
        body::setVar("C014", num2(t.received));
        body::setVar("C015", num2(0));
        body::setVar("C016", f.agentName);
        body::setVar("C018", p.areaName);
        body::setVar("C019", f.agent.empty() ? p.areaName : f.agentName.str());
        body::setVar("C017", changed ? "Y" : "N");
        frame.breakIfFull();
        frame.detail();
        for (size_t k = i; k < end; ++k) {
            const Bill& b = rows[k];
            body::setVar("D001", b.invno);
            body::setVar("D002", slashed(b.date));
            body::setVar("D003", num2(b.total));
            body::setVar("D004", num2(b.pending));
            body::setVar("D009", num2(b.total + b.notes - b.pending));
            body::setVar("D005", statusWord(b.status));
            body::setVar("D006", std::to_string(b.days));
            body::setVar("D007", num2(interest(b.pending, b.days, l.rate)));
            body::setVar("D008", slashed(b.refDate));
            body::setVar("D016", b.orders);
            body::setVar("D018", b.agentName);
            const int bk = bucketOf(b.days, l);
            for (int k2 = 0; k2 < 4; ++k2) body::setVar("D01" + std::to_string(k2), k2 == bk ? num2(b.pending) : "");
            frame.breakIfFull();
            frame.subDetail();
        }
        for (int k = 1; k <= 14; ++k) {
            const std::string c = (k < 10 ? "C00" : "C0") + std::to_string(k);
            const Value* v = xb::findMemvar(c);
            body::setVar((k < 10 ? "F00" : "F0") + std::to_string(k), v && v->isStr() ? v->s() : std::string());
        }
        for (size_t k = 0; k < 4; ++k) body::setVar("F01" + std::to_string(5 + k), num0(t.bucket[k]));
        frame.subFooter();
        sub.add(t);
        grand.add(t);
        i = end;
    }
    if (subTotals && !rows.empty()) printSub(sub);
    totalsVars(grand);
    frame.footer();
}

void REPO020() {
    const Limits l = limitsInUse();
    Frame frame("H003");
    std::vector<Bill> rows = readUnpaid();
    std::stable_sort(rows.begin(), rows.end(), [](const Bill& a, const Bill& b) {
        return std::tie(a.name, a.party, a.date, a.key) < std::tie(b.name, b.party, b.date, b.key);
    });
    const bool disk = rs::SCN1.isTrue();
    // The first row of each party.
    std::vector<size_t> parties;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].party != rows[i - 1].party || rows[i].name != rows[i - 1].name) parties.push_back(i);
    size_t printed = 0;
    // One party's page: its head, a line a bill with the bill's lines from bills (when there are
    // tables to read them from) and its totals.
    auto printParty = [&](size_t at, bool withLines) {
        const Bill& f = rows[at];
        body::setVar("H001", xb::rtrim(rs::CN.text()));
        body::setVar("H002", xb::rtrim(rs::CN1.text()));
        pageNumber();
        body::setVar("H004", runDateText("KP_START"));
        body::setVar("H005", runDateText("KP_LAST"));
        body::setVar("H006", body::printDate());
        body::setVar("H007", nameOnly(f));
        const PartyTexts& p = f.texts();
        body::setVar("H008", p.city);
        body::setVar("H009", p.cucode.empty() ? f.party.str() : p.cucode);
        body::setVar("H010", drCr(f.balance));
        body::setVar("H016", drCr(f.fbal));
        for (size_t k = 0; k < 4; ++k) body::setVar("H01" + std::to_string(1 + k), p.address[k]);
        body::setVar("H015", "");
        frame.header();
        PartyTotals t;
        for (size_t i = at; i < rows.size() && rows[i].party == f.party && rows[i].name == f.name; ++i) {
            const Bill& b = rows[i];
            const double in = interest(b.pending, b.days, l.rate);
            body::setVar("C001", b.invno);
            body::setVar("C002", slashed(b.date));
            body::setVar("C003", num2(b.total));
            body::setVar("C004", num2(b.pending));
            body::setVar("C005", statusWord(b.status));
            body::setVar("C006", std::to_string(b.days));
            body::setVar("C007", num2(in));
            body::setVar("C008", slashed(b.refDate));
            frame.breakIfFull();
            frame.detail();
            t.pending += b.pending;
            t.interest += in;
            ++t.count;
            Keep keep;
            if (withLines && keep.select("BILLS")) {
                SETORDER("BBN");
                int serial = 0;
                for (xb::dbSeek(Value::str(b.key.view()), 1); !xb::eof() && ftext("BBN") == b.key; xb::dbSkip()) {
                    const std::string item = ftextRtrim("BIC");
                    const double qty = fnum("BQY"), rate = fnum("BPE");
                    body::setVar("D001", std::to_string(++serial));
                    body::setVar("D002", xb::rtrim(seekText("PRODUCT", item, "IIN")));
                    body::setVar("D003", xb::rtrim(seekText("PRODUCT", item, "PDCODE")));
                    body::setVar("D004", num2(qty));
                    body::setVar("D005", xb::rtrim(seekText("PRODUCT", item, "UT1")));
                    body::setVar("D006", num2(rate));
                    body::setVar("D007", num2(areas::round(qty * rate, 2)));
                    frame.breakIfFull();
                    frame.subDetail();
                }
            }
        }
        totalsVars(t);
        frame.footer();
        if (!disk && ++printed < parties.size()) frame.newPage();
    };
    // The firms of the rows: a consolidation reads each firm's bill lines from its own folder.
    const std::string open = xb::left(xb::alltrim(rs::XVN.text()), 1);
    std::string firms;
    for (const Bill& b : rows)
        if (b.firm.size() == 1 && firms.find(b.firm) == std::string::npos) firms += b.firm;
    if (firms.empty() || firms == open) {
        OpenIfNeeded bl("BILLS", "bbn"), pr("PRODUCT", detail::productIndex());
        for (const size_t at : parties) printParty(at, true);
        return;
    }
    std::vector<bool> done(parties.size());
    detail::eachFirm(firms, [&](char letter) {
        OpenIfNeeded bl("BILLS", "bbn"), pr("PRODUCT", detail::productIndex());
        for (size_t p = 0; p < parties.size(); ++p)
            if (!done[p] && rows[parties[p]].firm == std::string(1, letter)) {
                printParty(parties[p], true);
                done[p] = true;
            }
        return true;
    });
    // A firm whose folder is gone: its parties without bill lines.
    for (size_t p = 0; p < parties.size(); ++p)
        if (!done[p]) printParty(parties[p], false);
}

namespace {

const xb::ProcDef kPendingProcDefs[] = {
    {"KRPRG10", xb::adapt<KRPRG10>, xb::PROC_NOT_FROM_TEXT},
    {"REPO019", xb::adapt<REPO019>, xb::PROC_NOT_FROM_TEXT},
    {"REPO020", xb::adapt<REPO020>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::pending

namespace kx {
const xb::ProcTable kPendingProcs = pending::kPendingProcDefs;
}  // namespace kx
