// The setup tool's work on a data tree: creating, restructuring and re-indexing tables, firm,
// user and printer rows, and the answer to the utilities flag file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/dorvu/dictionary.h"

namespace dorvu {

namespace fs = std::filesystem;

// The host folders of one installation.
struct Tree {
    fs::path root;     // data root: sysmain, chkopen, nodflag, sys5<ed>, work-table templates
    fs::path prog;     // program folder: sys2<ed>, sys3, templates
    fs::path machine;  // machine folder (c:\cntr_dir): the printer table
};

using Log = std::function<void(const std::string&)>;

// The DOS name the table layer is given for a host file.
std::string dosName(const fs::path& host);

// Creates the tables of a folder that are missing (with their indexes) and fills the tables of
// installation data (sys5, sys2, sys3) when they were created empty. Existing tables are kept.
void createTables(const Dictionary& d, Folder f, const fs::path& dir, const Log& log);
// Creates root, program and machine folders with every system table, and the admin row "u0" with
// the marker of a password not yet defined.
void initTree(const Dictionary& d, const Tree& t, const Log& log);

// Brings every table of a folder to the dictionary's layout: missing fields are added, narrower
// fields widened; records, deleted marks and values are kept; fields the dictionary does not name
// stay. Indexes of a changed table are rebuilt. Returns the number of tables changed.
int restructureFolder(const Dictionary& d, Folder f, const fs::path& dir, const Log& log);
// Rebuilds every index of the folder's tables from the dictionary.
void reindexFolder(const Dictionary& d, Folder f, const fs::path& dir, const Log& log);

struct FirmSpec {
    char letter = 'A';
    std::string name, address, folder;  // folder: six characters at most
    std::string from, to;               // "yyyymmdd"
    char previous = '0';
    std::string state = "27";  // two-digit GST state code of the firm
    std::string gstin, city = "MUMBAI", pan;
    std::string pin;  // the firm's PIN code (six digits), blank when not given
};
// Adds the firm row to sysmain and creates the firm folder with every firm and work table and
// their indexes, and the firm's starting code book.
void addFirm(const Dictionary& d, const Tree& t, const FirmSpec& f, const Log& log);
// Adds to the firm's code list area the GST unit quantity codes of uqc.csv that it lacks (kind
// "^": ACE "^" + 4 digits counting on, ANE the code, ANE1 its description) and rebuilds the
// list's indexes when any was added. A code is lacking when no live "^" row names it. Returns the
// number added.
int installUqc(const Dictionary& d, const fs::path& firmDir, const Log& log);
// Gives every party of the firm (a row of master of type GP1 "B" outside the groups the account
// master keeps) whose bill reference mode VREF is blank the default mode. Returns the number given.
int fillBillReferences(const fs::path& firmDir, const Log& log);
// The demo firm's stock head, which every demo goods head feeds.
inline constexpr const char* kDemoStockHead = "00001";
// A goods head's CA2 naming the stock head in characters 12 to 16 (the first 11 kept).
std::string withStockHead(std::string ca2, const std::string& head);
// The host folder of a firm (from its sysmain row); throws when the firm is unknown.
fs::path firmFolder(const Tree& t, char letter);
// Sets the clean-shutdown flag CH2 of a firm.
void setFirmFlag(const Tree& t, char letter, char flag);
// Sets a field of a firm's row of sysmain; returns the row's key ("cA"). Throws when the firm is
// unknown.
std::string setFirmField(const Tree& t, char letter, const std::string& field, const std::string& value);
// The key of a firm's row of sysmain ("cA"); throws when the firm is unknown.
std::string firmKey(const Tree& t, char letter);

struct UserSpec {
    char code = '1';
    std::string name;
    std::string password;
    // Firm letter and rights level ("0" every right unless a rights row says otherwise, "1" only
    // the options that have a rights row).
    std::vector<std::pair<char, char>> firms;
};
void setUser(const Tree& t, const UserSpec& u, const Log& log);
void setAdminPassword(const Tree& t, const std::string& password, const Log& log);
// Writes rights rows (every right) in the firm's area table for each sub-menu row of the menu
// table whose menu letter is in menuLetters; removes the user's other rights rows.
void setRights(const Dictionary& d, const Tree& t, char firm, char user, const std::string& menuLetters,
               const Log& log);
// Reads a user row back through CONV: name and password as stored (trimmed).
std::pair<std::string, std::string> readUser(const Tree& t, char code);

struct PrinterSpec {
    std::string codes = "1", thru = "0", font = "0", type = "0", name;
};
void setPrinter(const Tree& t, const PrinterSpec& p, const Log& log);

// Reads, erases and acts on the utilities flag file of the folder: rebuilds every index of the
// firm that the line names and sets its clean-shutdown flag back to "Y", or, given repair, hands
// the firm to it instead. Returns false when there is no flag file.
bool answerHandOver(const Dictionary& d, const Tree& t, const fs::path& flagDir, const Log& log,
                    const std::function<void(char)>& repair = {});

// The installation secret (hand-over hashing): $KX_SECRET_FILE, else $HOME/.config/kx/secret;
// created with mode 0600 holding 32 random bytes in hex when missing. Returns its path.
fs::path ensureSecret(const Log& log);

// The demo tree under a folder that stands for drive C:.
void makeDemo(const Dictionary& d, const fs::path& driveC, const Log& log);

}  // namespace dorvu
