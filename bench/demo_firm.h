// The demo tree for benchmarks: made once by the setup tool in a temporary folder mapped as drive
// C: (removed at exit), with firm A opened as kxeval --firm opens it on a LAN node (tables
// shared, every lock taken).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/sys/paths.h"
#include "startup/firm_script.h"
#include "system/system.h"

namespace kxbench {

// True when the demo firm is open; else false with the reason in why. Made on the first call.
inline bool demoFirm(std::string& why) {
    namespace fs = std::filesystem;
    static int state = 0;  // 0 not tried, 1 open, 2 failed
    static std::string failure;
    if (state == 0) {
        state = 2;
        static const fs::path base = fs::temp_directory_path() / ("kx_bench_" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        std::atexit([] { fs::remove_all(base); });  // the whole tree, the firm's in-use entries with it
        ::setenv("KX_SECRET_FILE", (base / "secret").c_str(), 1);
        const fs::path tree = base / "demo";
        const std::string cmd = "'" + std::string(KX_BINARY_DIR) + "/tools/dorvu' demo '" + tree.string() +
                                "' --data '" + (fs::path(KX_SOURCE_DIR) / "data").string() +
                                "' --without-bills >/dev/null 2>&1";
        const int st = std::system(cmd.c_str());
        if (!(WIFEXITED(st) && WEXITSTATUS(st) == 0)) {
            failure = "the demo tree was not made";
        } else {
            kx::registerSystemProcs();
            ::setenv("KX_DRIVE_C", tree.c_str(), 1);  // for the outside programs the opening runs
            xb::setDriveMapping('C', tree);
            xb::changeDosDir("C:\\KX");
            ::setenv("m_vl", "A", 1);
            ::setenv("l_n", "Y", 1);
            ::setenv("d_t", "Y", 1);
            ::setenv("ydi", "C:\\KX\\NODE1", 1);
            if (kx::openFirmForScript('A', failure)) state = 1;
        }
    }
    why = failure;
    return state == 1;
}

}  // namespace kxbench
