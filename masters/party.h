// The party master: GSTIN and dealer-class rules, the TCS/TDS check, saving a party and its entry
// screens MCPRG1 and MCPRG1A.
#pragma once

#include <string>
#include <string_view>

#include "masters/accounts.h"

namespace kx {

// The check character of a GSTIN from its first 14 characters (0-9, A-Z, any case); 0 when a
// character is outside that set or fewer than 14 are given.
char gstinCheckChar(std::string_view gstin);
// True when the 15th character of the GSTIN is its check character.
bool gstinChecksumOk(std::string_view gstin);
// The party's GSTIN against its state's GST code: the layout checks of VALIDGST and the check
// character. "." (defined later) and "URP" pass. why gets the refusal text.
bool partyGstinOk(std::string_view gstin, std::string_view stateCode, std::string* why = nullptr);

// The state's GST code: the first 2 characters of CHB of code-book row "x" + state letter.
bool stateCode(std::string_view state, std::string& gst);

// The GST dealer class PVAT of a dealer type (0 Registered, 1 Un-Registered, 2 Composition,
// 3 E-Commerce, 4 SEZ-Dealer, 5 Others) and location (0 home state, 1 out of state; for Others
// 0..4: ISD home, ISD out, UID home, UID out, overseas). "" when out of range.
std::string dealerClass(int type, int location);
// The picker positions of a stored class (blank reads as "0"); false for an unknown class.
bool dealerClassPositions(std::string_view pvat, int& type, int& location);
// The class of a party known only as registered or not (walk-in customers, party imports): by
// its state against the firm's state ("0"/"1" registered home/out, "2"/"5" unregistered home/
// out); a blank party state counts as the firm's.
std::string registeredDealerClass(bool registered, std::string_view partyState, std::string_view firmState);
// The dealer-kind text of a stored class as the browse lines show it (blank reads as "0").
std::string dealerClassText(std::string_view pvat);
// "" when pvat may be stored (blank or a class of the dealer table), else the refusal.
std::string dealerClassRefusal(std::string_view pvat);

}  // namespace kx

namespace kx {

// True for the group letters kept by the account master ("0", "1", "2", "G", "T", "E").
bool restrictedGroup(std::string_view letter);
// The refusal text of a TCS and a TDS head of a party ("" when they may stand). Reads the tax
// accounts' GSTHEAD in master; blank and "TZ001" (and "TZ006") mean none.
std::string tcsTdsRefusal(std::string_view tcs, std::string_view tds);

// The bill reference mode VREF a party takes when none is given: "0" multiple ticking (the others:
// "1" none, "2" one by one).
inline constexpr const char* kDefaultBillReference = "0";
// The bill reference modes in the order the party screen offers them.
inline constexpr const char* kBillReferenceModes[] = {"Multy ticking", "No ", "One-by-One"};

// "" when pan may stand as the party's PAN (blank, or five letters, four digits and a letter,
// which may be followed by other numbers after a blank or a separator), else the refusal.
std::string panRefusal(std::string_view pan);
// "" when the PAN agrees with characters 3-12 of the GSTIN (or either is not given, or the GSTIN
// is "." or "URP"), else "PAN does not agree with the GSTIN".
std::string panGstinRefusal(std::string_view pan, std::string_view gstin);
// "" when text may stand in the e-mail or fax field: a text holding an "@" is an e-mail address
// with one "@", something before it and a dot after it with something on either side; no text
// holds "|", a line end or another control character (the mail sender splits its lines on them).
std::string emailRefusal(std::string_view text);

// A party's agent: "" when code is blank or an "H" account on file, else "Only AGENT codes are
// permissible" (another group) or "Not a valid AGENT code:" (no such account).
std::string agentRefusal(std::string_view code);
// Whether a typed entry is an account code rather than search letters: five characters, a group
// letter followed by at least one digit.
bool looksLikeCode(std::string_view text);

// One party as the entry screens edit it.
struct PartyEntry {
    std::string code;  // "" for a new party
    std::string group;
    std::string prefix = "M/S.", name, userCode;
    std::string addr1, addr2, addr3, addr4, phone, gstin, state, pvat = "0";
    std::string created;                                        // LEDT "yyyymmdd" (a new party proposes today)
    double rateFactor = 0;                                      // MTR: rate conversion factor from the master rate list
    std::string priceList = "0";                                // PRIT
    std::string area, brief;                                    // CA3 and the brief address CA2
    int route = 0;                                              // MCE1: route serial within the area
    bool itemDiscount = false;                                  // GDISC "1": automatic item discount in sales
    std::string term = "0";                                     // GTERM: usual billing term
    std::string pan, email, contact;                            // customer CTX, CGM, CCT
    std::string gstinDate;                                      // GSTNDT "yyyymmdd"
    double creditLimit = 0;                                     // LIMIT
    std::string tin;                                            // customer CDL1
    double overdueDays = 0;                                     // ODDAYS
    std::string adlg, sch1;                                     // additional and special group
    std::string ecc, range, division, collectorate, itemGroup;  // ECC, RANG, DIVI, COLL, SPLG
    double discount = 0, cashDiscount = 0;                      // WDISC, WDISC1
    std::string tcs = "TZ001", tds = "TZ001";
    std::string bank, transport, agent, city, pin, district, dealerType;  // BANK, TRANS, TCE, CITY, PIN, DISTRICT, CA7
    std::string vref = kDefaultBillReference;                             // VREF: how its bills are settled
    double opening = 0;                                                   // credit positive
    bool hold = false;
    bool stockByCustomer = false;   // edition K: the party's stock is kept in a godown of its own
    std::string godown;             // GOD: that godown (area1 "D" code), found or made by the save
    FieldValues seen, seenDetails;  // the master and customer rows as the screen read them
};
// Saves the party: master row (a new one takes its code under a table lock) and its customer
// row (created when absent), both checked before either is written; a changed party is read again
// under the locks of both rows and not written when a field the screen shows was changed
// elsewhere. Master and customer are the tables of aliases MASTER and CUSTOMER.
SaveResult saveParty(PartyEntry& p, std::string* why = nullptr);
// The party of the current master record (and its customer row), with what was seen of both.
PartyEntry partyFromRecord();

// The claim a copy holds on a party it has opened for change (kind "M" of the claim register), so
// that two copies never edit one party at once. claimParty: "" when this copy holds the party now
// (or keeps no claims), else the number of the node that holds it. releasePartyClaims lets go of
// this copy's claims on parties.
inline constexpr std::string_view kPartyClaim = "M";
std::string claimParty(std::string_view code);
void releasePartyClaims();
// The refusal of a party another node holds: "Party is being modified at another node no. : " with
// its number; the administrator (user "0") is offered "X=To remove", which clears the claim only
// when that node is no longer running.
void refuseClaimedParty(std::string_view code, std::string_view holder);

// MCPRG1: the party entry screen; mode "Y" from the menu, "N" from a look-up (action "2"/"E"
// edits the current account of master, "D" offers its deletion).
void MCPRG1(std::string_view mode = "Y", std::string_view action = {});
// MCPRG1A: the second screen (TCS and TDS heads, city and PIN, additional and special group,
// dealer type, district, in edition A the excise details, regular item group and discounts, in
// edition K the stock by customer, the bill reference mode, for client letter "L" the subjects
// of a party on file); true when completed.
bool MCPRG1A(PartyEntry& p);
// OTHR3: the subjects of the party (area rows ACE = party, ANE = an area1 code of kind "C"):
// listed, a code typed is added when not listed, and a listed one deleted on <D>.
void OTHR3(std::string_view party);

}  // namespace kx
