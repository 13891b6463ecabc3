// Removing code-book and list rows that no record uses, and the rights the masters check before
// they delete, add or change.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/vars/memvar.h"

namespace kx {

// The lists whose rows can be removed: the code book (sysfirm, one-character codes after the
// kind) and the coded lists area and area1 (codes of the kind and four digits).
enum class CodeList { Book, Area, Area1 };

// A field that holds codes of a list kind: characters offset .. offset + width - 1 of field in
// table (a firm table) equal the code.
struct CodeHolder {
    CodeList list;
    char kind;
    const char* table;
    const char* field;
    int offset;
    int width;
};
// Every such field.
std::span<const CodeHolder> codeHolders();

// The first table holding code (the code-book character, or the list code of five) of the list
// and kind: "" when no live record does. Tables that are not open are opened for the moment.
std::string tableHoldingCode(CodeList list, char kind, std::string_view code);

// The refusal of removing the code ("" when it may go): in use, or a kind removed elsewhere.
std::string codeRemovalRefusal(CodeList list, char kind, std::string_view code);

// The delete key of a code-book or list row: "Are you sure for deletion <Y>", then the delete
// right, then the in-use check; the row is removed under its record lock. True when removed;
// false leaves every table as it was (answered other than Y: the caller opens the row).
// answered is set when the operator said Y (removed or refused).
bool removeCodeRow(CodeList list, char kind, std::string_view code, bool& answered);

// True when the right (Z_DEL, Z_ADD, Z_CHG ...: "Y" granted) of the menu row in use is granted.
// The log-in declares every right; a run without a log-in (the tools) has none to check.
bool hasRight(const xb::Var& right);
inline constexpr std::string_view kUnauthorised = "Un-authorised handling";

// A master reached from a bill or voucher screen through a look-up list (O_PRG "1" sales, "2",
// "5", "6", "7" purchases, "3" vouchers when vouchersToo) asks the master's right (Z_ACC, Z_DLR,
// Z_ITM) and today within the user's dates (Z_DATE1 to Z_DATE2, each blank for no limit). True
// when it may go on; other modes are not checked here.
bool entryAccessAllowed(const xb::Var& right, bool vouchersToo);

// True when the date (julian) lies within the user's dates of the menu row in use.
bool withinUserDates(int32_t day);

}  // namespace kx
