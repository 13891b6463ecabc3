// Bill and voucher numbering: the next number of a series within its numbering period, the check
// for a number already used, and the printed form of a bill number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace kx {

// The numbering of one series as the code book gives it.
struct SeriesInfo {
    bool found = false;
    char period = '0';   // '0' financial year, '1' month, '2' day, other: never restarts
    std::string shared;  // the series letters of the shared counter (at least the series)
    std::string text;    // VV as stored
};
// Reads the code-book row kind + series (table sysfirm, open under that alias).
SeriesInfo seriesInfo(char kind, std::string_view series);

// One run over many documents (a return's walk over the bills of a period): while it is alive,
// seriesInfo reads each code-book row once and gives the run what it read then. Held only for
// the run (another node may change the code book between runs); runs nest, the innermost serves.
class SeriesRun {
public:
    SeriesRun();
    ~SeriesRun();
    SeriesRun(const SeriesRun&) = delete;
    SeriesRun& operator=(const SeriesRun&) = delete;
    // The row read once this run, nullptr when it is not read yet; and the row as read.
    static const SeriesInfo* known(char kind, std::string_view letter);
    static void keep(char kind, std::string_view letter, const SeriesInfo& si);

private:
    SeriesRun* outer_;
    std::map<std::string, SeriesInfo, std::less<>> rows_;
};

// The first and last date ("yyyymmdd") of the financial year that holds date, by the firm's
// DATE1 and DATE2.
void financialYear(std::string_view date, std::string& first, std::string& last);

// The next number of the series for a document of the given date and kind; left in MBNK (sale
// bills, kind "8") or MVNO (other kinds) and returned.
double ADDNUM(std::string_view series, std::string_view date, std::string_view kind);
// True (and the record number) when number is used by any series of the shared counter within
// the numbering period of date.
bool CHKNUM(std::string_view series, std::string_view date, std::string_view kind, double number,
            uint32_t* recno = nullptr);
// The printed number of the current sale bill (or purchase bill when pbtemp is selected); the
// value is replaced by the result.
void BILLN(xb::Value& keyOrNumber, bool csv = false, bool seriesText = false);
// Series + "-" + number.
std::string GETBILLNO(std::string_view series, const xb::Value& number, bool seriesText = false);
// The printed number of the sale bill with the given key ("@" keys: characters 2 to 10).
std::string GETBNO(std::string_view key, bool seriesText = false);
// Series (two characters) and number joined into one number, and back.
double JOIN_BNO(std::string_view series, double number);
void PARSE_BNO(double joined, double& number, std::string& series);

// The first size of the code-book row key's size list that is at least size; size when none is.
double SIZETOCHRG(double size, std::string_view key);

// The book-and-leaf styles of F_BNO ("1" to "4") applied to a number; other styles give "".
std::string bookStyle(std::string_view style, long number);

}  // namespace kx
