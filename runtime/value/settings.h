// The runtime's SET switches, read by every layer. SET(n [, value]) works on these.
#pragma once

#include <string>

namespace xb {

// The standard SET numbers.
enum SetId : int {
    // These values are the numbers SET(n) takes; slotOf maps each one to a field of Settings.
    SET_EXACT = 1,
    SET_FIXED = 2,
    SET_DECIMALS = 3,
    SET_DATEFORMAT = 4,
    SET_EPOCH = 5,
    SET_PATH = 6,
    SET_DEFAULT = 7,
    SET_EXCLUSIVE = 8,
    SET_SOFTSEEK = 9,
    SET_UNIQUE = 10,
    SET_DELETED = 11,
    SET_CANCEL = 12,
    SET_DEBUG = 13,
    SET_TYPEAHEAD = 14,
    SET_COLOR = 15,
    SET_CURSOR = 16,
    SET_CONSOLE = 17,
    SET_ALTERNATE = 18,
    SET_ALTFILE = 19,
    SET_DEVICE = 20,
    SET_EXTRA = 21,
    SET_EXTRAFILE = 22,
    SET_PRINTER = 23,
    SET_PRINTFILE = 24,
    SET_MARGIN = 25,
    SET_BELL = 26,
    SET_CONFIRM = 27,
    SET_ESCAPE = 28,
    SET_INSERT = 29,
    SET_EXIT = 30,
    SET_INTENSITY = 31,
    SET_SCOREBOARD = 32,
    SET_DELIMITERS = 33,
    SET_DELIMCHARS = 34,
    SET_WRAP = 35,
    SET_MESSAGE = 36,
    SET_MCENTER = 37,
    SET_SCROLLBREAK = 38,
    SET_EVENTMASK = 39,
};

// The defaults are the state before any SET; every layer reads and writes this one block through
// settings().
struct Settings {
    bool exact = false;
    // With fixed on, STR shows a number with SET DECIMALS decimals in place of its own.
    bool fixed = false;
    // The decimals given to quotients that are not whole, to powers and to MOD results; SET keeps
    // it within 0 to 30.
    int decimals = 2;
    // Two year letters, in keeping with century off below.
    std::string dateFormat = "mm/dd/yy";
    // With epoch 1900, a two-digit year reads as 19yy.
    int epoch = 1900;
    std::string path;
    std::string defaultDir;
    bool exclusive = true;
    bool softseek = false;
    bool unique = false;
    bool deleted = false;
    bool cancel = true;
    bool debug = false;
    int typeahead = 50;
    std::string color = "W/N,N/W,N,N,N/W";
    int cursor = 1;
    bool console = true;
    bool alternate = false;
    std::string altFile;
    std::string device = "SCREEN";
    bool extra = false;
    std::string extraFile;
    bool printer = false;
    std::string printFile;
    int margin = 0;
    bool bell = false;
    bool confirm = false;
    bool escape = true;
    bool insert = false;
    bool exitKeys = false;
    bool intensity = true;
    bool scoreboard = true;
    bool delimiters = false;
    std::string delimChars = "::";
    bool wrap = false;
    int message = 0;
    bool mcenter = false;
    bool scrollbreak = true;
    int eventMask = 128;   // keyboard events only
    bool century = false;  // SET CENTURY (no number of its own)
};

// The one settings block of the process.
Settings& settings();

}  // namespace xb
