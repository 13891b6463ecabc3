// What the table targets share: one input holds a table, its memo file and an index, and the
// runtime works in a folder of its own mapped as drive C:.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"

namespace kxfuzz {

// An input: [key choice][flags][table length, 2 bytes][memo length, 2 bytes][table][memo][index].
struct Input {
    uint8_t key = 0, flags = 0;
    std::string_view dbf, dbt, ntx;
};

inline bool split(const uint8_t* data, size_t size, Input& in) {
    if (size < 6) return false;
    in.key = data[0];
    in.flags = data[1];
    size_t a = size_t(data[2] | data[3] << 8), b = size_t(data[4] | data[5] << 8);
    const char* p = reinterpret_cast<const char*>(data + 6);
    size_t rest = size - 6;
    if (a > rest) a = rest;
    if (b > rest - a) b = rest - a;
    in.dbf = std::string_view(p, a);
    in.dbt = std::string_view(p + a, b);
    in.ntx = std::string_view(p + a + b, rest - a - b);
    return true;
}

inline std::string pack(uint8_t key, uint8_t flags, const std::string& dbf, const std::string& dbt,
                        const std::string& ntx) {
    std::string out;
    out += char(key);
    out += char(flags);
    out += char(dbf.size() & 0xFF);
    out += char(dbf.size() >> 8);
    out += char(dbt.size() & 0xFF);
    out += char(dbt.size() >> 8);
    return out + dbf + dbt + ntx;
}

// The index keys an input may choose: the fuzzer changes the index's pages, never the text that
// is evaluated (stored text has rules of its own, tested elsewhere).
inline const char* const kKeys[] = {"NAME", "UPPER(NAME)", "AMT", "STR(AMT,10,2)", "DT", "DTOS(DT)+NAME", "OK"};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void writeFile(const std::filesystem::path& p, std::string_view b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(b.data(), std::streamsize(b.size()));
}

// A fresh folder mapped as C:, with the value and table functions registered (no file, program
// or terminal functions).
inline const std::filesystem::path& drive() {
    static const std::filesystem::path dir = [] {
        // In memory where there is such a folder: files rewritten thousands of times a second.
        std::string tmpl =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm/kx_fuzz_XXXXXX" : "/tmp/kx_fuzz_XXXXXX";
        const char* made = mkdtemp(tmpl.data());
        if (!made) std::abort();
        std::filesystem::path d = made;
        xb::registerValueFunctions();
        xb::registerDbfFunctions();
        xb::setDriveMapping('C', d.string());
        xb::changeDosDir("\\");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(drive(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace kxfuzz
