// The LAN in-use register: the node's work folder, the "u0" lists of nodes and firms in use, and
// the claims on single values kept in chkopen.
#include "core/inuse.h"
#include "core/copies.h"
#include "core/formulas_areas.h"
#include "core/runstate_firm.h"

#include <cctype>

#include "core/firm_internal.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

// Claims are kept by LAN nodes and by the copies of a single machine that work in folders of
// their own: each is told apart by its work folder.
bool keepsClaims() { return folders::onLan() || hasOwnWorkFolder(); }

// The last component of a DOS folder name.
std::string folderName(std::string_view path) {
    std::string p = xb::alltrim(path);
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    size_t at = p.find_last_of("\\/:");
    return at == std::string::npos ? p : p.substr(at + 1);
}

int fieldWidth(std::string_view field) {
    int pos = xb::fieldPos(field);
    return pos ? xb::fieldInfo(pos).len : 0;
}

}  // namespace

long NUMRIGHT(std::string_view text) {
    size_t end = text.size();
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    long n = 0;
    for (size_t i = start; i < end; ++i) {
        if (n > 99999999) break;  // a folder name never carries a longer number
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

std::string nodeNumber() {
    if (!folders::onLan()) return "1";
    const std::string name = folderName(folders::ydi());
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) return std::to_string(NUMRIGHT(name));
    return xb::upper(name);
}

bool isFirstNode() { return !folders::onLan() || NUMRIGHT(folderName(folders::ydi())) == 1; }

std::vector<std::string> inUseEntries(std::string_view list) {
    std::vector<std::string> out;
    const std::string t = xb::alltrim(list);
    for (auto& part : split(t, ',')) {
        std::string e = xb::alltrim(part);
        if (!e.empty()) out.push_back(e);
    }
    return out;
}

bool inUseHas(std::string_view list, std::string_view entry) {
    const std::string want = xb::alltrim(entry);
    for (const auto& e : inUseEntries(list))
        if (e == want) return true;
    return false;
}

bool inUseAdd(std::string& list, std::string_view entry, size_t width) {
    if (inUseHas(list, entry)) return true;
    std::string grown = xb::rtrim(list) + "," + xb::alltrim(entry);
    if (grown.size() > width) return false;
    list = grown;
    return true;
}

std::string inUseRemove(std::string_view list, std::string_view entry) {
    const std::string want = xb::alltrim(entry);
    std::string out;
    for (const auto& e : inUseEntries(list))
        if (e != want) out += "," + e;
    return out;
}

bool registerInUse() {
    if (!xb::dbSeek(xb::Value::str("u0"), 0)) return true;
    const std::string node = nodeNumber();
    const std::string xvn = xb::alltrim(rs::XVN.text());
    RECLOCK();
    std::string nodes = ftext("MCN2"), firms = ftext("MCN3");
    const bool firmFits = inUseAdd(firms, xvn, size_t(fieldWidth("MCN3")));
    const bool nodeFits = inUseAdd(nodes, node, size_t(fieldWidth("MCN2")));
    if (firmFits) xb::fieldPut("MCN3", xb::Value::str(firms));
    if (nodeFits) xb::fieldPut("MCN2", xb::Value::str(nodes));
    xb::dbCommit();
    UN_LOCK();
    if (!nodeFits) firm::message(23, "In-use register full: node " + node + " is not listed");
    if (!firmFits) firm::message(23, "In-use register full: firm " + xvn + " is not listed");
    return firmFits && nodeFits;
}

void releaseInUse() {
    areas::Keep keep;
    if (!openSysmain(0)) return;
    if (xb::dbSeek(xb::Value::str("u0"), 0)) {
        RECLOCK();
        xb::fieldPut("MCN2", xb::Value::str(inUseRemove(ftext("MCN2"), nodeNumber())));
        xb::fieldPut("MCN3", xb::Value::str(inUseRemove(ftext("MCN3"), xb::alltrim(rs::XVN.text()))));
        xb::dbCommit();
        UN_LOCK();
    }
    xb::dbCloseArea();
}

const std::vector<std::string>& nodeWorkTables() {
    static const std::vector<std::string> names = {
        "vcash2",   "trans2",   "trans2o", "tbill",  "vcash",    "tx",       "txx1",     "vcash1",   "vcash5",
        "vcash0",   "tprod",    "iprod",   "dvfile", "csumm",    "dsumm",    "arrfile",  "tstock",   "tsumm",
        "tsumm0",   "bsumm",    "tcontra", "tcash1", "csv_main", "csv_mix",  "csv_sub1", "csv_sub2", "csv_sub3",
        "csv_sub4", "csv_sub5", "tilink",  "ntemp",  "cvftemp",  "cntrdump", "expofile", "unpaid",   "tlotfile",
        "tmachine", "tledger",  "gstr1d",  "gstr1t", "gstr1e",   "tgstr2a"};
    return names;
}

namespace {

bool copyTable(const std::string& from, const std::string& to, const std::string& name) {
    const std::string src = from + "\\" + name;
    if (!xb::fileExists(src)) return false;
    if (xb::copyFiles(src, to + "\\" + name) < 0) fileError(xb::EG_CREATE, "COPY", to + "\\" + name);
    return true;
}

// Opens a table of the work folder exclusively in a free area.
bool openWork(const std::string& y, const std::string& table) {
    if (!xb::fileExists(y + "\\" + table + ".dbf")) return false;
    xb::dbSelectArea(0);
    return xb::dbUseArea(false, y + "\\" + table, {}, 0) && xb::used();
}

}  // namespace

void NODE0() {
    if (!folders::onLan()) return;
    provisionWorkFolder(folders::ydi(), nodeWorkTables());
}

void provisionWorkFolder(const std::string& y, const std::vector<std::string>& tables) {
    areas::Keep keep;
    const std::string z = folders::zdi();
    if (y.empty()) return;
    if (!xb::makeDir(y)) fileError(xb::EG_CREATE, "MD", y);

    bool refresh = false;
    const std::string mine = y + "\\nodflag.dbf", root = z + "\\nodflag.dbf";
    if (!xb::fileExists(mine)) {
        copyTable(z, y, "nodflag.dbf");
        refresh = true;
    } else if (xb::fileDate(mine) != xb::fileDate(root) || xb::fileTime(mine) != xb::fileTime(root)) {
        refresh = true;
    }
    if (refresh) {
        for (const auto& t : tables) {
            if (copyTable(z, y, t + ".dbf")) copyTable(z, y, t + ".dbt");
        }
    }

    struct Ix {
        const char* table;
        const char* file;
        const char* key;
    };
    static const Ix indexes[] = {
        {"vcash2", "nu", "NU"}, {"tbill", "tbill", "BIC+BED"}, {"trans2", "tr2", "TCE"}, {"trans2", "tr1", "DIC+DET"}};
    for (const auto& ix : indexes) {
        if (!openWork(y, ix.table)) continue;
        xb::dbCreateIndex(y + "\\" + ix.file, ix.key);
        xb::dbCloseArea();
    }
    for (const char* t : {"cvftemp", "cntrdump", "expofile", "unpaid", "tlotfile", "tledger", "tmachine", "txx1"}) {
        if (!openWork(y, t)) continue;
        xb::dbZap();
        xb::dbCloseArea();
    }
}

namespace {

// Opens chkopen of the data root in a free area with both its orders, creating the table (in
// the layout of the program folder's chkopen) and its indexes when they are missing.
bool openClaims() {
    const std::string z = folders::zdi();
    const std::string table = z + "\\chkopen";
    if (!xb::fileExists(table + ".dbf")) {
        const std::string tpl = folders::czdi() + "\\chkopen";
        if (!openTable(0, tpl, "chkopen_t", {}, true)) {
            fileError(xb::EG_OPEN, "USE", tpl + ".dbf");
            return false;
        }
        auto layout = xb::dbStruct();
        xb::dbCloseArea();
        if (!xb::dbCreate(table, layout)) {
            fileError(xb::EG_CREATE, "CREATE", table + ".dbf");
            return false;
        }
    }
    if (!openTable(0, table, "chkopen")) return false;
    const std::string ix1 = z + "\\chkopen", ix2 = z + "\\chkopen1";
    if (!xb::fileExists(ix1 + ".ntx") || !xb::fileExists(ix2 + ".ntx")) {
        FILELOCK();
        if (!xb::fileExists(ix1 + ".ntx")) xb::dbCreateIndex(ix1, "FIRMC+FTYPE+FVALUE");
        if (!xb::fileExists(ix2 + ".ntx")) xb::dbCreateIndex(ix2, "FIRMC+FTYPE+FNODE");
        UN_LOCK();
    }
    xb::dbClearIndex();
    if (!xb::dbSetIndex(ix1) || !xb::dbSetIndex(ix2)) {
        xb::dbCloseArea();
        return false;
    }
    xb::dbSetOrder(1);
    return true;
}

// Zeroes and deletes the current claim, its value too, so that the record's key is all zeros and
// GHOST2 reuses it.
void giveUpClaim() {
    RECLOCK();
    xb::fieldPut("FNODE", xb::Value::str("000000"));
    xb::fieldPut("FTYPE", xb::Value::str("0"));
    xb::fieldPut("FIRMC", xb::Value::str("00"));
    xb::fieldPut("FVALUE", xb::Value::str(std::string(size_t(fieldWidth("FVALUE")), '0')));
    xb::dbDelete();
    UN_LOCK();
}

}  // namespace

namespace {

int gClaimHolds = 0;  // the ClaimRegisterHold objects alive
int gHeldArea = 0;    // the area CHKOPEN left the register open in while held

// Selects the register a hold kept open; false when none is (or its area was closed meanwhile).
bool selectHeldClaims() {
    if (gClaimHolds == 0 || gHeldArea == 0) return false;
    if (xb::upper(xb::aliasName(gHeldArea)) != "CHKOPEN") {
        gHeldArea = 0;
        return false;
    }
    xb::dbSelectArea(gHeldArea);
    xb::dbSetOrder(1);
    return true;
}

}  // namespace

ClaimRegisterHold::ClaimRegisterHold() { ++gClaimHolds; }

ClaimRegisterHold::~ClaimRegisterHold() {
    if (--gClaimHolds > 0) return;
    if (gHeldArea != 0 && xb::upper(xb::aliasName(gHeldArea)) == "CHKOPEN") {
        areas::Keep keep;
        xb::dbSelectArea(gHeldArea);
        xb::dbCloseArea();
    }
    gHeldArea = 0;
}

namespace {

// The register selected with its key order: the one a hold keeps open, else opened.
bool useClaims() { return selectHeldClaims() || openClaims(); }
// Done with the selected register: kept open while held, else closed.
void doneWithClaims() {
    if (gClaimHolds > 0)
        gHeldArea = xb::currentArea();
    else
        xb::dbCloseArea();
}

}  // namespace

std::string CHKOPEN(std::string_view kind, std::string_view value, bool claim) {
    if (!keepsClaims()) return "";
    areas::Keep keep;
    if (!useClaims()) return "";
    const std::string firmKey = xb::padr(xb::alltrim(rs::XVN.text()), 2);
    const std::string kindKey = xb::padr(kind, 1);
    const int nodeWidth = fieldWidth("FNODE");
    const std::string node = xb::padr(xb::upper(folders::ydi()), nodeWidth);
    std::string result;
    if (claim) {
        const xb::Value key = xb::Value::str(firmKey + kindKey + xb::padr(value, fieldWidth("FVALUE")));
        if (xb::dbSeek(key, 0)) {
            result = xb::rtrim(ftext("FNODE"));
        } else {
            FILELOCK();
            // Another node may have claimed the value between the look and the lock.
            if (xb::dbSeek(key, 0)) {
                result = xb::rtrim(ftext("FNODE"));
            } else {
                GHOST2();
                xb::fieldPut("FNODE", xb::Value::str(node));
                xb::fieldPut("FTYPE", xb::Value::str(kindKey));
                xb::fieldPut("FVALUE", xb::Value::str(std::string(value)));
                xb::fieldPut("FIRMC", xb::Value::str(firmKey));
            }
            UN_LOCK();
            xb::dbCommit();
        }
    } else {
        xb::dbSetOrder(2);
        // The whole folder name is the key: a node never releases another node's claims.
        const xb::Value key = xb::Value::str(firmKey + kindKey + node);
        while (xb::dbSeek(key, 0)) giveUpClaim();
        xb::dbCommit();
    }
    doneWithClaims();
    return result;
}

std::string claimHolder(std::string_view kind, std::string_view value) {
    if (!keepsClaims()) return "";
    areas::Keep keep;
    if (!useClaims()) return "";
    const std::string key =
        xb::padr(xb::alltrim(rs::XVN.text()), 2) + xb::padr(kind, 1) + xb::padr(value, fieldWidth("FVALUE"));
    std::string holder;
    if (xb::dbSeek(xb::Value::str(key), 0)) holder = xb::rtrim(ftext("FNODE"));
    doneWithClaims();
    return holder;
}

void removeClaim(std::string_view kind, std::string_view value) {
    if (!keepsClaims()) return;
    areas::Keep keep;
    if (!useClaims()) return;
    const std::string key =
        xb::padr(xb::alltrim(rs::XVN.text()), 2) + xb::padr(kind, 1) + xb::padr(value, fieldWidth("FVALUE"));
    while (xb::dbSeek(xb::Value::str(key), 0)) giveUpClaim();
    xb::dbCommit();
    doneWithClaims();
}

std::string removeStoppedClaim(std::string_view kind, std::string_view value) {
    const std::string holder = claimHolder(kind, value);
    if (holder.empty()) return {};
    // The node at work keeps its claim: its change would be lost under another node's.
    if (workFolderRunning(holder)) return holder;
    removeClaim(kind, value);
    return {};
}

bool ownsClaim(std::string_view kind, std::string_view value, std::string* holder) {
    if (holder) holder->clear();
    if (!keepsClaims()) return true;
    areas::Keep keep;
    if (!useClaims()) return true;  // no register: no claims are kept
    const std::string key =
        xb::padr(xb::alltrim(rs::XVN.text()), 2) + xb::padr(kind, 1) + xb::padr(value, fieldWidth("FVALUE"));
    const std::string node = xb::padr(xb::upper(folders::ydi()), fieldWidth("FNODE"));
    // Read under the register's lock: no claim is given up or taken while it is read.
    FILELOCK();
    std::string now;
    if (xb::dbSeek(xb::Value::str(key), 0)) now = ftext("FNODE");
    UN_LOCK();
    doneWithClaims();
    if (now == node) return true;
    if (holder) *holder = xb::rtrim(now);
    return false;
}

void releaseNodeClaims() {
    if (!keepsClaims() || folders::ydi().empty()) return;
    areas::Keep keep;
    if (!useClaims()) return;
    const std::string firm = xb::padr(xb::alltrim(rs::XVN.text()), 2);
    const std::string node = xb::padr(xb::upper(folders::ydi()), fieldWidth("FNODE"));
    std::vector<uint32_t> mine;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("FIRMC") == firm && ftext("FNODE") == node) mine.push_back(xb::recNo());
    for (uint32_t r : mine) {
        xb::dbGoTo(r);
        giveUpClaim();
    }
    xb::dbCommit();
    doneWithClaims();
}

}  // namespace kx
