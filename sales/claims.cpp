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

std::string claimBill(std::string_view key, std::string_view kind) {
    const std::string holder = CHKOPEN(kind, key, true);
    if (holder.empty()) return {};
    // A node sees its own claim (a bill it left without releasing): it is still this node's.
    if (xb::upper(holder) == xb::upper(xb::rtrim(folders::ydi()))) return {};
    const long n = NUMRIGHT(holder);
    return n != 0 ? std::to_string(n) : holder;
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
    if (admin && answer == "X") removeClaim(kind, key);
}

}  // namespace kx
