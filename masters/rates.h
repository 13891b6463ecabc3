// Rate lists and interest rates: the price tables of drate (a trade rate per item for one customer
// or godown, from a date, on one weekday or all days), kept by the rates screen FPPRG2 through the
// work table tdrate, and the interest slabs of irate kept by the slab screen CPRG6A.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// --- price tables --------------------------------------------------------------------------------

// One rate of a price table.
struct TradeRate {
    std::string item;  // item code
    double rate = 0;   // BPE
    std::string from;  // BDE "yyyymmdd"
    int weekday = 0;   // DDY: 0 all days, 1 Sunday .. 7 Saturday
};

// The owner part of a key: the first 5 characters of the name and the code, each padded to 5.
std::string ratePart(std::string_view name, std::string_view code);
// The current name of a price table's owner: kind "1" a customer (master), "2" a godown (area1 of
// kind "D"); "" when there is none.
std::string rateOwnerName(std::string_view kind, std::string_view code);

// The current name of an item (product); "" when there is none.
std::string rateItemName(std::string_view code);

// Rebuilds the name parts of every drate row (BSC from the owner's current name, BIC from the
// item's) under the table lock, the index following the writes.
void refreshRateNames();

// The rates of the price table of kind and owner, in key order.
std::vector<TradeRate> rateTable(std::string_view kind, std::string_view owner);
// Replaces the price table of kind and owner by rates under the table lock (its rows freed first,
// freed rows reused); an empty list removes the table.
void saveRateTable(std::string_view kind, std::string_view owner, const std::vector<TradeRate>& rates);

// --- interest slabs ------------------------------------------------------------------------------

// One slab of irate as the slab screen shows it (the start amount in whole rupees).
struct RateSlab {
    std::string party = "L0000";  // "L0000": all parties
    std::string from = "19000101";
    double amount = 0;  // rupees; stored in hundreds (NRE1)
    std::string kind = "0";
    int after = 0;
    double rate = 0;
    int yearDays = 365;
    int grace = 0;
    std::string account;
    std::string ledger = "0";
};

// The key field BBN of a party's slabs.
std::string slabOwner(std::string_view party);
// The index key of a slab (BBN + NDATE + NRE1 + ANRE + 1000 + AFTDAY).
std::string slabKey(const RateSlab& s);
// The refusal of a slab's values ("" when it may be stored): a day basis of 0 is refused with
// "Invalid no. of days".
std::string slabRefusal(const RateSlab& s);
// The slab of the current irate row.
RateSlab currentSlab();
// The slabs of a party's key ("L0000" for all parties), in key order.
std::vector<RateSlab> slabsOf(std::string_view party);
// Stores a slab under the table lock: found by its key or added, then its values written. When
// oldKey names another slab (its key parts were changed), that slab is removed. False (nothing
// written) when slabRefusal refuses it.
bool storeSlab(const RateSlab& s, const std::string& oldKey = {});
// Removes every slab of the party.
void removeSlabs(std::string_view party);
// Repeats a slab onto each party: the slab of the same start date, amount, kind and days of the
// party is found or added and takes its values.
void repeatSlab(const RateSlab& s, const std::vector<std::string>& parties);

// The screens.
void FPPRG2();
void CPRG6A(bool called = false, bool withParty = false);

extern const xb::ProcTable kRateProcs;

}  // namespace kx
