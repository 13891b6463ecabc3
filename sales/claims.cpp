// Claims on sales bills through the LAN claim register.
#include "sales/claims.h"

#include <set>
#include <string>

#include "core/folders.h"
#include "core/inuse.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {
// A node as a message names it: the number its work folder ends in, else the folder.
std::string nodeOf(const std::string& folder) {
    const long n = NUMRIGHT(folder);
    return n != 0 ? std::to_string(n) : folder;
}
}  // namespace

std::string claimBill(std::string_view key, std::string_view kind) {
    const std::string holder = CHKOPEN(kind, key, true);
    if (holder.empty()) return {};
    // A node sees its own claim (a bill it left without releasing): it is still this node's.
    if (xb::upper(holder) == xb::upper(xb::rtrim(folders::ydi()))) return {};
    return nodeOf(holder);
}

namespace {
// The kinds of the claims this process took on picked bills and has not let go.
std::set<std::string>& pickedKinds() {
    static std::set<std::string> kinds;
    return kinds;
}
}  // namespace

std::string claimPickedBill(std::string_view key, std::string_view kind) {
    std::string holder = claimBill(key, kind);
    if (holder.empty()) pickedKinds().insert(std::string(kind));
    return holder;
}

void releaseBillClaims(std::string_view kind) {
    CHKOPEN(kind, "", false);
    std::set<std::string> picked;
    picked.swap(pickedKinds());
    for (const std::string& k : picked)
        if (k != kind) CHKOPEN(k, "", false);
}

void refuseClaimedBill(std::string_view key, std::string_view holder, std::string_view kind) {
    const bool admin = xb::alltrim(rs::MUCODE.text()) == "0";
    std::string text = "Bill is being modified/viewed at another node no. : " + std::string(holder);
    if (admin) text += rs::V_1.text() + "X=To remove";
    const std::string answer = xb::upper(BWARN(23, text));
    if (admin && answer == "X")
        if (const std::string still = removeStoppedClaim(kind, key); !still.empty())
            BWARN(23, "Node " + nodeOf(still) + " is still working on this bill" + rs::GM.text());
}

std::string claimLostRefusal(std::string_view key, std::string_view kind) {
    std::string holder;
    if (ownsClaim(kind, key, &holder)) return {};
    if (holder.empty()) return "The claim on this bill was removed while it was open here: nothing saved";
    return "Bill was taken over by node no. : " + nodeOf(holder) + " while it was open here: nothing saved";
}

}  // namespace kx
