// Bill-wise settlement: the documents of a party still open for a bill, a bill's settlement rows
// replaced in one pass, and a note's adjustments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// A document of a party that can pay a bill: a posting line ("T" key + line), or a bill or note of
// the party used as the credit ("X" + sale-side key or "Y" + purchase-side key, line "000").
struct OpenDocument {
    std::string tvr, ent, date, account, series;
    double number = 0;
    double open = 0;    // what is still free to adjust
    double amount = 0;  // the document's whole amount (documentInfo)
};

// The party's documents with an open amount for a bill of the kind ("A" sale side: credits and
// the party's notes; "B" purchase side: debits), in date order.
std::vector<OpenDocument> openDocuments(std::string_view party, std::string_view kind);

// What is still free of one document (its amount less every bpaid row it pays); a missing
// document has nothing free.
double documentOpen(std::string_view tvr, std::string_view ent);

// The date, account, number, series and amount of one document ("T" line, or "X"/"Y" + bill key);
// open is left 0. tvr is blank when there is no such document.
OpenDocument documentInfo(std::string_view tvr, std::string_view ent);

// One settlement row of a bill as the bill-wise dialog keeps it.
struct SettlementRow {
    std::string tvr, ent;
    double amount = 0;
};
// The rows of a bill (kind "A" or "B" + key) as stored.
std::vector<SettlementRow> billRows(std::string_view kind, std::string_view key);
// Replaces the bill's rows by rows in one pass (old rows freed, the new ones written under the
// table lock) and sets its status by the one rule; the header is held under its record lock
// meanwhile. False when the bill is not found.
bool saveBillRows(std::string_view kind, std::string_view key, const std::vector<SettlementRow>& rows);

// What a note (kind "A" sale side, "B" purchase side; negative total) has adjusted, and its
// balance (absolute total less that, not below 0).
struct NoteUse {
    std::vector<SettlementRow> rows;  // tvr/ent of each row are the bill's code and key
    double amount = 0, balance = 0;
};
NoteUse noteUse(std::string_view kind, std::string_view key);

// The date-keyed row of a paid part without a document: "x" (sale) or "y" (purchase) + the last
// 7 characters of the date, line "001".
SettlementRow withoutVoucher(std::string_view kind, std::string_view date, double amount);

}  // namespace kx
