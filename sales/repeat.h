// Repeat billing: the sales bill on the current row of btemp issued again as new bills of one
// bill book, a number of copies for its own customer or one copy for each chosen customer, each
// saved as an ordinary sales bill (key and the book's next number taken by the save under the
// table lock) and printed at once when asked. The repeated bill itself is only read.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The most customers one repeat takes.
constexpr size_t kMaxRepeatCustomers = 1024;

// The refusal of a selection of count customers ("" when it may be taken).
std::string customerCountRefusal(size_t count);

// The refusal of a repeat of a bill dated date (yyyymmdd) in the book series ("" when allowed):
// the user's add right and dates, then the user's bill series.
std::string repeatRefusal(const std::string& date, const std::string& series);

// The customers of a selective repeat in bill order: the picked account codes that begin with a
// letter of schedules (any when blank), are not on hold and are not the cash account; sequence
// 'A' by name, 'R' by area name, area code and place in the area, 'S' as picked.
std::vector<std::string> repeatCustomers(const std::vector<std::string>& picked, const std::string& schedules,
                                         char sequence);

struct RepeatDone {
    std::vector<std::string> keys;     // the new bills' keys, in order
    std::vector<std::string> skipped;  // the customers for whom an item had no sales head
};
// Makes a bill for each customer (the same code again for copies) from the bill loaded by the
// reload: the book's series, the repeated bill's date, credit terms, the lines' sales heads as
// the sales entry gives that customer (none: the customer is skipped), the bottom charges
// computed again, saved as a new bill.
RepeatDone repeatBills(const std::string& book, const std::vector<std::string>& customers);

// REPEAT: the repeat box over the bill on the current row of btemp (the sale table set open).
void REPEAT();

extern const xb::ProcTable kRepeatProcs;  // repeat.cpp

}  // namespace kx
