// The claim a node holds on a sales bill it has opened for change, cancel or delete, so that two
// nodes of a LAN never change or reverse one bill at once. On a single machine there are none.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// Claims the bill key for this node: "" when claimed here (or on a single machine), else the
// number of the node that holds it.
// kind: the register's kind of claim, "B" for sales bills (purchases keep a kind of their own).
std::string claimBill(std::string_view key, std::string_view kind = "B");
// Claims a bill picked into the bill in hand (a challan, or a bill of the other side copied) under
// its side's kind, as claimBill; a claim taken is let go with the bill in hand's own claims
// (releaseBillClaims of any kind), whichever side the picked bill is on.
std::string claimPickedBill(std::string_view key, std::string_view kind);
// Releases every bill claim of this node of kind (save, abandon, leaving the list), and the
// claims on bills picked into it.
void releaseBillClaims(std::string_view kind = "B");
// The refusal of a bill another node holds: "Bill is being modified/viewed at another node no. : "
// with its number; the administrator (user "0") is offered "X=To remove", which clears the claim
// only when that node is no longer running (else "Node n is still working on this bill"). The
// bill is not opened either way.
void refuseClaimedBill(std::string_view key, std::string_view holder, std::string_view kind = "B");
// Checked by a save of a bill this node opened for change, before anything is written: "" when
// the node still holds its claim on the bill, else why nothing is saved (another node took the
// bill over, or its claim was removed).
std::string claimLostRefusal(std::string_view key, std::string_view kind = "B");

}  // namespace kx
