// Small routines the voucher, settlement and rebuild files share.
#pragma once

#include <string>
#include <string_view>

#include "core/workareas.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx::books {

// Assigns a run-state variable, making it public when no one has made it yet.
void put(const xb::Var& v, xb::Value x);

// An account code as stored: trimmed and padded to 5.
std::string key5(std::string_view code);

// Selects the table under alias (remembered by keep) with the index whose key begins with key
// controlling; false when the table is not open or has no such index.
bool selectOrder(areas::Keep& keep, std::string_view alias, std::string_view key);

// Frees the bpaid rows of the bill (kind letter + key; with dated, only its date-keyed row of that
// letter and line "001"): key and kind zeroed, the record deleted, one by one under record locks.
void freeBillRows(areas::Keep& keep, const std::string& codeKey, char dated = 0);

// The report headings of sys3 printed one after another through PHEAD (by registered name), the
// font, line and stop flag carried from one to the next; the heading's code is left in HDR.
struct ReportHeadings {
    xb::Value font = xb::Value::str("A"), row = xb::Value::num(0), abort = xb::Value::logic(false);
    void operator()(const char* hdr);
};

// Runs a procedure of a higher folder by its registered name; one not yet built is told as
// "Incomplete Module :" + its name and nothing changes. True when it ran.
bool runNamed(std::string_view proc, xb::ArgList args = {});

}  // namespace kx::books
