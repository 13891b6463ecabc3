/*
 * Tests that registerSysFunctions makes the reading system functions reachable through callProc by
 * name in any case, with the expected result types, and that no function which writes, erases,
 * renames or runs is registered. The fixture builds on TempDrive, so C: is a fresh temporary
 * folder, and adds a five-byte master.dbf and a notes.txt ending in byte 0x1A.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/runtime.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/procs.h"
#include "sys_test_util.h"

namespace {

class SysFunctions : public xbtest::TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        // Registration must happen before any call by name below.
        xb::registerSysFunctions();
        put("kx/data/a1/master.dbf", "12345");
        put("kx/data/a1/notes.txt", std::string("memo\x1A", 5));
    }
    // callProc looks a function up by name, the way stored expressions reach it.
    xb::Value call(const char* name, xb::ArgList args = {}) { return xb::callProc(name, std::move(args)); }
};

TEST_F(SysFunctions, ReadersAreReachableByName) {
    EXPECT_TRUE(call("FILE", {xb::Value::str("C:\\KX\\DATA\\A1\\*.DBF")}).l());
    EXPECT_FALSE(call("file", {xb::Value::str("C:\\KX\\DATA\\A1\\*.NTX")}).l());
    // A non-string argument gives .F. rather than a match.
    EXPECT_FALSE(call("FILE", {xb::Value::num(1)}).l());  // not a name
    // The trailing 0x1A byte is left off, so five bytes read as "memo".
    EXPECT_EQ(call("MEMOREAD", {xb::Value::str("C:\\KX\\DATA\\A1\\NOTES.TXT")}).s(), "memo");
    EXPECT_EQ(call("FILESIZE", {xb::Value::str("C:\\KX\\DATA\\A1\\MASTER.DBF")}).n(), 5);
    EXPECT_EQ(call("FILESIZE", {xb::Value::str("C:\\KX\\NONE")}).n(), -1);
    EXPECT_TRUE(call("FILEDATE", {xb::Value::str("C:\\KX\\DATA\\A1\\MASTER.DBF")}).isDate());
    EXPECT_EQ(call("FILEDATE", {xb::Value::str("C:\\KX\\NONE")}).j(), 0);
    EXPECT_EQ(call("FILETIME", {xb::Value::str("C:\\KX\\DATA\\A1\\MASTER.DBF")}).s().size(), 8u);
    EXPECT_GT(call("DISKSPACE").n(), 0);
    EXPECT_GT(call("DISKSPACE", {xb::Value::num(3)}).n(), 0);
    // DISKSPACE of an unmapped drive letter gives 0.
    EXPECT_EQ(call("DISKSPACE", {xb::Value::str("Q")}).n(), 0);

    ::setenv("KXT_FN_VAR", "x1", 1);
    EXPECT_EQ(call("GETENV", {xb::Value::str("kxt_fn_var")}).s(), "x1");
    ::unsetenv("KXT_FN_VAR");

    xb::Value dir = call("DIRECTORY", {xb::Value::str("C:\\KX\\DATA\\A1\\*.*")});
    ASSERT_TRUE(dir.isArray());
    // Both files are listed; row 0 must be master.dbf, holding name, size, date, an 8-character
    // time and attributes.
    ASSERT_EQ(dir.a().items.size(), 2u);
    const auto& row = dir.a().items[0].a().items;
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].s(), "master.dbf");
    EXPECT_EQ(row[1].n(), 5);
    EXPECT_TRUE(row[2].isDate());
    EXPECT_EQ(row[3].s().size(), 8u);
    EXPECT_EQ(row[4].s(), "A");

    // CURDIR: no drive, no leading backslash; "" at the root.
    EXPECT_EQ(call("CURDIR").s(), "");
    ASSERT_TRUE(xb::changeDosDir("C:\\kx\\data"));
    // The folder was given in lower case but CURDIR reports it in upper case.
    EXPECT_EQ(call("CURDIR").s(), "KX\\DATA");
    EXPECT_EQ(call("CURDIR", {xb::Value::str("c:")}).s(), "KX\\DATA");
    EXPECT_EQ(call("CURDIR", {xb::Value::str("Q")}).s(), "");  // a drive never changed: its root
    EXPECT_EQ(call("CURDRIVE").s(), "C");
}

// Stored expressions are data: nothing that writes, erases, renames or runs is reachable.
TEST_F(SysFunctions, WritersAreNotReachableByName) {
    // Each of these names must be absent from the registry, so findProc returns null.
    for (const char* name : {"MEMOWRIT", "FERASE", "FRENAME", "FCREATE", "FOPEN", "FWRITE", "FCLOSE", "FREAD", "FSEEK",
                             "RUN", "MAKEDIR", "DIRMAKE", "COPYFILE", "DIRCHANGE"})
        EXPECT_EQ(xb::findProc(name), nullptr) << name;
}

}  // namespace
