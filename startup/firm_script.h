// A firm opened for a script run (kxeval --firm): no screen, no questions.
#pragma once

#include <string>

namespace kx {

// Opens firm `letter` as the main program opens it for a hand-over line: the edition, network
// and work folder from the environment (m_vl, l_n, ydi, d_t), the current folder as program
// folder and data root, the node's work folder on a LAN, user "0", tables shared and deleted
// rows hidden, the firm registered in use. False when the opening refuses, with the text it
// showed (or the error it raised) in refusal; nothing is left open then.
bool openFirmForScript(char letter, std::string& refusal);

// Ends a script run's firm: closes every table and releases the firm's and the node's in-use
// entries and this copy's entry in the register of running copies.
void closeFirmForScript();

}  // namespace kx
