// Fuzzes the table layer's readers: a table, its memo file and an index made of the input's bytes
// are opened, walked both ways through the index, sought, read field by field (memos too) and
// written to. Any error is fine (damaged files raise); a crash, a sanitizer report or a hang is a
// finding.
#include "fuzz_common.h"
#include "runtime/dbf/dbf.h"

namespace {

void useTable(const kxfuzz::Input& in) {
    const bool shared = in.flags & 1, readOnly = in.flags & 2, writes = in.flags & 4;
    if (!xb::dbUseArea(false, "C:\\T", "", shared, readOnly)) return;
    for (int f = 1; f <= xb::fieldCount(); ++f) (void)xb::fieldGet(f);
    if (!xb::dbSetIndex("C:\\T")) return;
    int n = 0;
    for (xb::dbGoTop(); !xb::eof() && n < 400; xb::dbSkip(1), ++n)
        if (n < 40)
            for (int f = 1; f <= xb::fieldCount(); ++f) (void)xb::fieldGet(f);
    n = 0;
    for (xb::dbGoBottom(); !xb::bof() && n < 400; xb::dbSkip(-1), ++n) (void)xb::recNo();
    xb::dbSeek(xb::Value::str("N5"), 1);
    xb::dbSeek(xb::Value::num(12.5), 1);
    xb::dbSeek(xb::Value::date(2460005), 0, true);
    if (writes && !readOnly) {
        xb::dbGoTo(1 + in.flags % 5);
        if (xb::rLock()) {
            xb::fieldPut("NAME", xb::Value::str("A" + std::to_string(in.flags)));
            xb::fieldPut("AMT", xb::Value::num(in.key));
            xb::fieldPut("NOTE", xb::Value::memo(std::string(size_t(in.flags) * 9, 'm')));
        }
        if (xb::dbAppend()) {
            xb::fieldPut("NAME", xb::Value::str("Z"));
            xb::fieldPut("NOTE", xb::Value::memo("new memo"));
        }
        xb::dbUnlock();  // writes the record and its keys (a commit would also sync the disk)
        if (in.flags & 8) xb::dbReindex();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& d = kxfuzz::drive();
    kxfuzz::Input in;
    if (!kxfuzz::split(data, size, in)) return 0;
    std::string ntx(in.ntx);
    if (ntx.size() >= 278) {
        const char* key = kxfuzz::kKeys[in.key % std::size(kxfuzz::kKeys)];
        std::fill(ntx.begin() + 22, ntx.begin() + 278, '\0');
        std::copy(key, key + std::strlen(key), ntx.begin() + 22);
    }
    kxfuzz::writeFile(d / "t.dbf", in.dbf);
    kxfuzz::writeFile(d / "t.dbt", in.dbt);
    kxfuzz::writeFile(d / "t.ntx", ntx);
    // Errors take the default: the table functions return their neutral results.
    xb::ErrorBlockScope quiet([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    try {
        useTable(in);
    } catch (const xb::RuntimeError&) {
    }
    xb::dbCloseAll();
    return 0;
}
