// What lies behind a ledger line: the lines of a sales or purchase bill or the rows of a voucher
// (level D), and the charge rows at the foot of a bill (level E).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx::ledger {

struct DetailRow {
    std::string text;  // bill line: item name + ":" + the line's text; voucher row: account name
    double qty = 0, price = 0, discount = 0, base = 0, amount = 0, tax = 0;
    std::string status, type, narration;  // voucher rows
};
struct Detail {
    std::string heading;
    char kind = ' ';  // 's' sales bill, 'x' purchase bill, 't' voucher; ' ' nothing behind the link
    std::string key;  // the bill or voucher key
    std::vector<DetailRow> rows;
};
// The rows behind a ledger link ("Ds" + sales bill, "Dx" + purchase bill, "Dt" + voucher digits).
Detail details(std::string_view link);

struct ChargeRow {
    std::string name, rate, unit, status;
    double amount = 0;
};
// The charge rows of the bill of a level D (sales 's' or purchase 'x' with its key).
std::vector<ChargeRow> charges(char kind, std::string_view key);

}  // namespace kx::ledger
