// The LAN in-use register: the node's work folder, the "u0" lists of nodes and firms in use, and
// the claims on single values kept in chkopen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// NUMRIGHT: the number formed by the digits at the end of text (0 when it ends in none).
long NUMRIGHT(std::string_view text);

// This node's entry in the nodes-in-use list: "1" on a single machine; on a LAN node the number
// at the end of the work folder's name ("NODE12" gives "12"), or the whole folder name in upper
// case when it ends in no digits.
std::string nodeNumber();
// True on a single machine and on LAN node 1 (the one that runs the backup service).
bool isFirstNode();

// The "u0" lists: entries "," + value. Entries are whole values: ",1" is not part of ",12".
std::vector<std::string> inUseEntries(std::string_view list);
bool inUseHas(std::string_view list, std::string_view entry);
// Adds entry unless it is there; false (list unchanged) when the list would not fit in width.
bool inUseAdd(std::string& list, std::string_view entry, size_t width);
// Removes every copy of entry; the other entries stay in order.
std::string inUseRemove(std::string_view list, std::string_view entry);

// Registers this node and the open firm (XVN) in the "u0" row of sysmain, which must be open in
// the current area with its index; under a record lock. An entry that does not fit is left out
// and told on the message line; returns false then.
bool registerInUse();
// Removes this node and the open firm from the "u0" row (opens and closes sysmain itself).
void releaseInUse();

// NODE0: provisions the node's work folder from the data root (LAN node only).
void NODE0();
// Provisions the work folder y with tables (names without extension) from the data root, as
// NODE0 does a node's folder: copied anew when y lacks nodflag.dbf or its date differs from the
// data root's, then the work indexes made and the passing tables emptied.
void provisionWorkFolder(const std::string& y, const std::vector<std::string>& tables);
// The work tables a node keeps in its own folder.
const std::vector<std::string>& nodeWorkTables();

// CHKOPEN: claim (claim true) a value of a kind for this node in the open firm: returns the work
// folder of the node that already holds it, or "" after claiming it. With claim false releases
// every claim of the kind that this node holds in the open firm and returns "". On a single
// machine it does nothing and returns "", unless this copy works in a folder of its own
// (takeWorkFolder): the copies of one machine claim as nodes do.
std::string CHKOPEN(std::string_view kind, std::string_view value, bool claim);
// While a ClaimRegisterHold lives, CHKOPEN keeps the claim register open between its calls (a batch
// that claims and lets go bill after bill); each claim is still taken under the register's lock
// and committed at once. The register is closed when the last hold goes.
class ClaimRegisterHold {
public:
    ClaimRegisterHold();
    ~ClaimRegisterHold();
    ClaimRegisterHold(const ClaimRegisterHold&) = delete;
    ClaimRegisterHold& operator=(const ClaimRegisterHold&) = delete;
};
// The work folder of the node that holds the claim on a value of a kind in the open firm, ""
// when none holds it (or this copy keeps no claims). Claims nothing.
std::string claimHolder(std::string_view kind, std::string_view value);
// Removes the claim on a value of a kind in the open firm, whichever node holds it (the
// administrator's clearing of a claim left by a node that stopped). Nothing on a single machine
// whose copy keeps no claims.
void removeClaim(std::string_view kind, std::string_view value);
// The administrator's removal of another node's claim ("X=To remove"): the claim goes only when
// the node that holds it is no longer running (workFolderRunning); else it stays and the
// holder's work folder is returned. "" when the claim was removed or none was held.
std::string removeStoppedClaim(std::string_view kind, std::string_view value);
// Whether this node still holds its claim on a value of a kind, read under the claim register's
// lock (a save checks it before it writes anything). True also when this copy keeps no claims;
// false, with the work folder of the node that holds it now in *holder ("" when none does), when
// the claim was taken away.
bool ownsClaim(std::string_view kind, std::string_view value, std::string* holder = nullptr);
// Releases every claim this node holds in the open firm, of any kind (the program's exit).
void releaseNodeClaims();

}  // namespace kx
