/*
 * Builds the tables a test works on from the installation data dictionary and takes snapshots of
 * their contents. dictionary() loads the data once, and findTable looks a name up across the
 * folders. tableFields and tableIndexes turn the entry into a layout and an index list, and
 * createTable makes the file, its indexes and an open area from them. liveRows reads whatever area
 * the alias names, so the table must already be open under that alias.
 */
#include "tables.h"

#include <gtest/gtest.h>

#include <set>

#include "runtime/value/strings.h"

namespace kxtest {

namespace {

const dorvu::TableDef* findTable(const std::string& name) {
    const auto& d = dictionary();
    // The folders are tried in this fixed order and the first hit wins, so a name defined in two
    // folders takes the earlier folder's layout.
    for (dorvu::Folder f :
         {dorvu::Folder::Firm, dorvu::Folder::Work, dorvu::Folder::Root, dorvu::Folder::Prog, dorvu::Folder::Machine})
        if (const dorvu::TableDef* t = d.table(f, name)) return t;
    return nullptr;
}

}  // namespace

const dorvu::Dictionary& dictionary() {
    static const dorvu::Dictionary d(std::string(KX_SOURCE_DIR) + "/data", 'A');
    return d;
}

std::vector<xb::FieldDef> tableFields(const std::string& name) {
    const dorvu::TableDef* t = findTable(name);
    EXPECT_NE(t, nullptr) << name << " is no table of the data dictionary";
    return t ? t->fields : std::vector<xb::FieldDef>{};
}

IndexList tableIndexes(const std::string& name) {
    IndexList out;
    std::set<int> orders;
    for (const dorvu::IndexDef& ix : dictionary().indexes(name))
        if (orders.insert(ix.order).second) out.emplace_back(ix.file, ix.key);
    return out;
}

void createTable(const std::string& folder, const std::string& name, const std::vector<xb::FieldDef>& fields,
                 const IndexList& indexes) {
    const std::string base = folder + "\\" + name;
    ASSERT_TRUE(xb::dbCreate(base, fields)) << base;
    ASSERT_TRUE(xb::dbUseArea(true, base, name, 1)) << base;
    for (const auto& [file, key] : indexes) ASSERT_TRUE(xb::dbCreateIndex(folder + "\\" + file, key)) << file;
    xb::dbClearIndex();
    for (const auto& ix : indexes) ASSERT_TRUE(xb::dbSetIndex(folder + "\\" + ix.first)) << ix.first;
    if (!indexes.empty()) xb::dbSetOrder(1);
}

void createSystemTable(const std::string& folder, const std::string& name) {
    const auto fields = tableFields(name);
    ASSERT_FALSE(fields.empty()) << name;
    createTable(folder, name, fields, tableIndexes(name));
}

std::multiset<std::string> liveRows(const char* alias) {
    std::multiset<std::string> out;
    xb::dbSelectArea(std::string_view(alias));
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        std::string s;
        for (int i = 1; i <= xb::fieldCount(); ++i) {
            const std::string f = xb::fieldName(i);
            if (f == "UPDT" || f == "UPTM" || f == "LTDT") continue;
            const xb::Value v = xb::fieldGet(i);
            s += f + "=" + (v.isStr() ? xb::rtrim(v.s()) : v.isNum() ? std::to_string(v.n()) : "") + ";";
        }
        out.insert(s);
    }
    return out;
}

}  // namespace kxtest
