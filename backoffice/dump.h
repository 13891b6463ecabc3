// The data export dump: records of the firm written as text chunks into a DBF of the cntrdump
// layout for another installation, each followed by every master record its fields point to
// (through the data dictionary) and by the structure of every table involved. The menu modules
// EXMAST (accounts), EXPROD (items) and EXORDER (orders) choose the records; EXMAST1, EXPROD1,
// EXORDER1, EXSALE1, EXPURCH1, EXSTOCK1 and EXVOUCH1 export one record with its companions into
// the dump being written.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/dbf/dbf.h"

namespace kx {

namespace dump {

// One field of the data dictionary (sys5 + edition letter).
struct DictField {
    std::string name;
    char type = 'C';
    int len = 0, dec = 0;
    std::string master;   // FNAME1: the master table it points to (upper case), "" for none
    std::string expr;     // FLD_EXPR: stored expression giving the master code, "" for the value
    int keySize = 0;      // KEYSIZE of the master's key
    std::string keyName;  // KEYNAME: the master's key field (upper case)
    std::string viewCode;
};
// Table name (upper case) -> its fields in dictionary order.
using Dictionary = std::map<std::string, std::vector<DictField>>;

// The dictionary of the data root (sys5 + the edition letter); empty when it cannot be read.
Dictionary loadDictionary();

// A value as the record text carries it: text trimmed, a number in the field's width and decimals
// left-trimmed, a date as "yyyymmdd", a logical "T"/"F"; a "~" inside is doubled.
std::string fieldText(const xb::Value& v, const DictField& f);

// A master record a written record points to.
struct Link {
    std::string table, code;
    int keySize = 0;
    std::string keyName, viewCode;
};

// A dump being written. The file is made under a temporary name in the target's folder and put
// in place by finish() only when whole; a dump dropped unfinished leaves the target as it was.
// While one is open it is the current dump, which the exporters called by name write into.
class Writer {
public:
    explicit Writer(Dictionary dict);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Makes the temporary dump for target (a DOS name "folder\lot.dbf"); false with why.
    bool open(const std::string& target, std::string* why);
    // Closes the dump and puts it in place of target (an older file replaced); false with why.
    bool finish(std::string* why);

    // DUMP_REC: the current record of the table open under its name, as type "D" or "M"; its
    // links are collected unless noLinks. tables gathers the names of the tables involved.
    void record(const std::string& table, char type, std::vector<std::string>& tables, bool noLinks = false);
    // EXPOMAST: the masters the written records point to (and those theirs point to), each once,
    // then the structures of the tables.
    void masters(std::vector<std::string>& tables);
    // STRU_REC: one "H" record per table: name "," type "," length "," decimals, joined by "~".
    void structures(const std::vector<std::string>& tables);

    // The record text of the table's current record (the dictionary's fields joined by "~").
    std::string recordText(const std::string& table) const;
    // Appends one record text as 100-character chunks "001" upward under the next serial.
    void writeChunks(const std::string& table, char type, const std::string& text);
    int lastSerial() const { return serial_; }
    const std::vector<Link>& pendingLinks() const { return pending_; }

    // The dump being written, nullptr when none.
    static Writer* current();

private:
    void collectLinks(const std::string& table, std::vector<std::string>& tables);
    bool seekMaster(const Link& l);

    Dictionary dict_;
    std::string target_, temp_;
    int area_ = 0;
    int serial_ = 0;
    std::vector<Link> pending_;
    std::set<std::pair<std::string, std::string>> pendingKeys_, exported_;
    std::vector<int> opened_;  // areas of master tables opened here
    Writer* previous_ = nullptr;
};

// A lot name may hold digits, "_" and the capitals A to Z.
bool lotNameOk(const std::string& lot);

}  // namespace dump

// The exporters: one record with its companions into the current dump; false when there is no
// dump open or the record is not found. tables gathers the tables involved.
bool EXMAST1(const std::string& code, std::vector<std::string>& tables);
bool EXPROD1(const std::string& item, std::vector<std::string>& tables);
bool EXORDER1(const std::string& orderTable, const std::string& entryKey, std::vector<std::string>& tables);
bool EXSALE1(const std::string& billKey, std::vector<std::string>& tables);
bool EXPURCH1(const std::string& billKey, std::vector<std::string>& tables);
bool EXSTOCK1(const std::string& voucherKey, std::vector<std::string>& tables);
bool EXVOUCH1(const std::string& voucherKey, std::vector<std::string>& tables);

// The menu modules: choose the records, the folder and the lot, and write the dump.
void EXMAST();
void EXPROD();
void EXORDER();

}  // namespace kx
