// The answers a report dialog leaves in the firm's customer table for its next run: one row a
// report, its fields read when the dialog opens and written back once it is complete.
#pragma once

#include <string>
#include <vector>

namespace kx::answers {

// The fields of the row key (CCC), in the order asked; "" for a row that is not there.
std::vector<std::string> read(const std::string& key, const std::vector<std::string>& fields);
// Writes the fields of the row key: the row is made under the table lock when missing, then
// written under its record lock. False when the customer table cannot be had.
bool write(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values);

// A stored "yyyymmdd" date, or fallback when it is blank, not a date or outside first..last.
std::string dateOr(const std::string& stored, const std::string& fallback, const std::string& first,
                   const std::string& last);
// The digit at position (0-based) of a stored text when it is a digit from '0' to max, else fallback.
int digitOr(const std::string& stored, size_t position, int max, int fallback);

}  // namespace kx::answers
