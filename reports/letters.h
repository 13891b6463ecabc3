// Letters to parties (a reminder of unpaid bills, of the outstanding balance, a request to confirm
// the balance, each with the party's statement when asked) laid out by the report headings of
// sys3, and address labels in a grid.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"
#include "select/ledger.h"

namespace kx {
extern const xb::ProcTable kLetterProcs;  // letters.cpp: MRPRG11, MRPRG12
}  // namespace kx

namespace kx::letters {

enum class Kind { Bills, TaxForms, Balances, Confirmation };

// Whether an account gets letters and labels: not the cash account, not of the classes "0", "1",
// "2", "G", "T", "E".
bool takesParty(const std::string& code);

struct Run {
    Kind kind = Kind::Bills;
    std::string start, last;  // "yyyymmdd"
    bool statement = false;   // the statement of account after a balance letter
    bool printer = false;     // a printer run begins with ESC "P" and an eject
    // The "Specific" format: the letter head printed before the letter's rows and the letter body
    // after them (area1 codes, LHEAD); both empty for the default format.
    std::string headCode, bodyCode;
};

// Prints the letters of the parties (codes) into the open output; returns the number of letters.
int printLetters(const Run& run, const std::vector<std::string>& parties);

// The text of a statement row under a balance letter: a credit sale bill "To Bill no. " + number
// (edition "A": + " Thr:" + its order references), a credit purchase bill "To Invoice no. " +
// number + " Dtd. " + date (the series + "-" before the number in editions "E", "N", "O", "A", "S",
// "M", "W"), a day's sales or purchase total "Sundry collection as per sales sheet" or "Sundry
// purchase as per purchase sheet"; any other row keeps its ledger text.
std::string statementText(const ledger::Line& line);

// The amount in words split for the letter's foot: "RUPEES" + words cut after 80 characters, a "-"
// where a word is cut.
std::vector<std::string> wordsLines(double amount);

// The label grid: labels across (1 to 4), the distance between their left edges and between their
// top edges in inches, labels down per page.
struct Grid {
    int across = 2, down = 8;
    double width = 3.7, height = 1.5;
};
// The refusal of a grid's figure ("" when it is right).
std::string gridError(const Grid& g);
// Prints the labels of the parties into the open output.
void printLabels(const Grid& g, const std::vector<std::string>& parties);

void MRPRG11();
void MRPRG12();

}  // namespace kx::letters
