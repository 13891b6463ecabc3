// The statutory tax forms: the forms received against sales and issued against purchases recorded
// on the tax-form rows of the bills (forms), the rows of old bills, the statement of one form and
// the registers of a form type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// MFPRG1: "FORMS MGMT.", a menu procedure.
void MFPRG1();
// MFPRG1A: a pending row for an old bill of the party (activity "0" sales, "1" purchase).
void MFPRG1A(const std::string& activity, const std::string& party);
// MFPRG1B: the statement of the form recorded on the current row of forms.
void MFPRG1B();
// MFPRG2: the registers of a form type, a menu procedure.
void MFPRG2();

namespace taxforms {

// A form as the entry records it.
struct FormEntry {
    std::string book, number, date;  // BOOKN, FFN, FFD ("yyyymmdd")
    double billAmount = 0, formAmount = 0;
    std::string remark;
};
// Records the form on the row at rec and on each of the other rows (the bills chosen with
// "Selective"), each under its record lock; every other bill also gets the nara1 row that keeps
// the form. Rows removed meanwhile, or of another party, form type or activity, are passed over.
void recordForm(uint32_t rec, const FormEntry& form, const std::vector<uint32_t>& others = {});
// Removes the form of the row at rec: form number, date and book cleared, the row pending again.
void clearForm(uint32_t rec);
// Appends a pending row for an old bill.
void addOldBill(const std::string& activity, const std::string& party, const std::string& type, const std::string& bill,
                const std::string& date, double amount);

// Prints the built-in statement of the form recorded on the current row of forms on the open
// output: the heading "X5a" with seller, buyer and form, every bill recorded under the form and the
// total in words; with withQuantity a second line a bill with its quantity (edition K asks it).
void printStatement(bool withQuantity = false);

// The choices of a register.
struct RegisterOptions {
    std::string from, to;  // "yyyymmdd"
    std::string type;      // form type
    bool purchase = false;
    int sequence = 0;  // 0 party, 1 bill date, 2 form number, 3 form date
    bool summary = false;
    bool byFormDate = false;
};
// The rows of the register (the picked ones when picked is given) copied into the node's work table
// wforms, indexed by the sequence; the count of rows.
int gatherRegister(const RegisterOptions& o, const std::vector<uint32_t>* picked = nullptr);
// Prints the default layout of the register from wforms on the open output.
void printRegister(const RegisterOptions& o);

}  // namespace taxforms

}  // namespace kx
