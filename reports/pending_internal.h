// What the pending-bill reports share: the run state put back however they end, the firms of a
// consolidation read one by one, the bill pick list and the built-in list's output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/vars/memvar.h"

namespace kx::pending::detail {

// The run state a report changes (XDI, YDI, the program mode, the screen), put back however it ends.
struct StateBack {
    StateBack();
    ~StateBack();
    StateBack(const StateBack&) = delete;
    StateBack& operator=(const StateBack&) = delete;

private:
    xb::Value xdi_, ydi_, mode_;
    std::string screen_;
};

// Reads the firms one by one: the open firm alone ("" firms), or each firm letter of a
// consolidation from its own folder, the open firm's tables closed meanwhile and opened again at
// the end. A firm whose folder holds no master.dbf is told and left out. read gets the letter
// and returns false to leave; false when it did, or when no firm was read.
bool eachFirm(const std::string& firms, const std::function<bool(char letter)>& read);

// The accounts picked in the account pick list (codes), all set when every one was chosen; none
// marked leaves codes empty and all unset; false after Esc.
bool pickAccounts(std::vector<std::string>& codes, bool& all);

// The bills of the open firm picked in the bill pick list (sales or purchases dated from start to
// last, "yyyymmdd"); recs empty when all are taken; false after Esc.
bool pickBills(bool purchase, const std::string& start, const std::string& last, std::vector<uint32_t>& recs);

// The built-in list to its output: output 2 the viewer, 1 the printer, 3 a disk file (asked,
// proposed "PENDING"); the head reads title + date (the last date of the pending bills, the start
// of a scheme statement). False when no file was given.
bool showLines(const std::vector<std::string>& lines, int output, const std::string& date,
               const std::string& title = "Pending Bills :upto:");

void putPublic(const char* name, xb::Value v);

// The product index of the edition.
const char* productIndex();

// The pending tax forms: the party pick list, the issue/receipt question, the dates and the list
// through the built-in layout or format 028 (list) or 029 (statement).
void taxForms(bool list);

}  // namespace kx::pending::detail
