// Writes the seed inputs of fuzz_tables into the folder given: small sound tables with memo
// files and indexes of each key the target may choose.
#include <cstdio>

#include "fuzz_common.h"
#include "runtime/dbf/dbf.h"

// Builds one seed per entry of kxfuzz::kKeys. Each seed's table has the same five fields and its
// index is on that key. Its flags are k % 4, so the four seeds pairs cover the shared and
// read-only bits together, while the write bit 4 stays clear. The seeds are written as seed0,
// seed1 and on into the folder given.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    // drive() makes the mapped C: folder and registers the table functions, so it has to run
    // before the first table call.
    const std::filesystem::path& d = kxfuzz::drive();
    xb::ErrorBlockScope quiet([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    // Record counts, indexed by k, so there is one entry per key in kKeys.
    const int sizes[] = {3, 60, 3, 70, 30, 45, 20};
    for (size_t k = 0; k < std::size(kxfuzz::kKeys); ++k) {
        // Closes the previous round's table before the table is created again under the same name.
        xb::dbCloseAll();
        if (!xb::dbCreate("C:\\T", {{"NAME", 'C', 10, 0},
                                    {"AMT", 'N', 10, 2},
                                    {"DT", 'D', 8, 0},
                                    {"OK", 'L', 1, 0},
                                    {"NOTE", 'M', 10, 0}}))
            return 1;
        if (!xb::dbUseArea(false, "C:\\T", "", 0)) return 1;
        // The multipliers and moduli mix the order of the values rather than letting them rise
        // with i. For i = 1: NAME "N37", AMT 1919 / 4.0 - 100 = 379.75, DT 2460013.
        for (int i = 0; i < sizes[k]; ++i) {
            xb::dbAppend();
            xb::fieldPut("NAME", xb::Value::str("N" + std::to_string(i * 37 % 101)));
            xb::fieldPut("AMT", xb::Value::num((i * 7919 % 2000) / 4.0 - 100));
            xb::fieldPut("DT", xb::Value::date(2460000 + i * 13 % 400));
            xb::fieldPut("OK", xb::Value::logic(i % 3 == 0));
            // Every eighth record gets a memo of 1 + i * 11 % 600 letters. For i = 8 that is 89
            // 'i's.
            if (i % 8 == 0)
                xb::fieldPut("NOTE", xb::Value::memo(std::string(size_t(1 + i * 11 % 600), char('a' + i % 26))));
            // Records 4, 13 and 22 are deleted, so only the larger tables hold deleted rows.
            if (i % 9 == 4) xb::dbDelete();
        }
        if (!xb::dbCreateIndex("C:\\T", kxfuzz::kKeys[k])) return 1;
        // Closes the table, memo and index before their files are read back into the seed.
        xb::dbCloseAll();
        std::string seed = kxfuzz::pack(uint8_t(k), uint8_t(k % 4), kxfuzz::readFile(d / "t.dbf"),
                                        kxfuzz::readFile(d / "t.dbt"), kxfuzz::readFile(d / "t.ntx"));
        kxfuzz::writeFile(std::filesystem::path(argv[1]) / ("seed" + std::to_string(k)), seed);
    }
    return 0;
}
