// The three table workloads of bench/scripts/, run through the C++ API and timed whole:
//   append  200,000 appends to a shared table with two indexes open, one record lock each;
//   read    on a shared table of 200,000 records with two indexes: 200,000 seeks, a walk in the
//           order of the second index summing a field, and a filtered scan in the first;
//   build   the two indexes built on 200,000 and on 1,000,000 records.
// Usage: bench_dbf_workloads [append|read|build|all] [--rows N] [--repeat R]
//        (build: the fastest of R builds; all: append and read R times, then builds on 200,000
//        and 1,000,000 records)
//        bench_dbf_workloads probe seek|skip COUNT   (for strace: COUNT shared seeks or skips,
//        once the index pages were read, after a line "PROBE BEGIN" on standard error; count the
//        calls after it).
// The tables live in a temporary folder mapped as drive C: (files in the page cache).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"

namespace {

using xb::Value;
using Clock = std::chrono::steady_clock;

std::string gDir;

void setUp() {
    xb::initRuntime();
    char tmpl[] = "/tmp/kx_dbf_work_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    gDir = tmpl;
    xb::setDriveMapping('C', gDir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gDir, ec);
    });
}

// A scattered key: the order of the keys differs from the order of the records.
std::string codeOf(uint32_t i) {
    uint32_t k = (i * 2654435761u) % 100000000u;
    char b[16];
    std::snprintf(b, sizeof b, "K%08u", k);
    return b;
}

double amtOf(uint32_t i) { return double(int(i % 20000) - 10000) / 10.0; }

void createTable(const char* name) {
    xb::dbCloseAll();
    xb::dbCreate(name, {{"CODE", 'C', 10, 0}, {"AMT", 'N', 12, 2}, {"DT", 'D', 8, 0}, {"NAME", 'C', 30, 0}});
}

struct Fields {
    xb::Field code{"CODE"}, amt{"AMT"}, dt{"DT"}, name{"NAME"};
    void put(uint32_t i) {
        code.put(Value::str(codeOf(i)));
        amt.put(Value::num(amtOf(i), 2));
        dt.put(Value::date(xb::dateEncode(2000 + int(i % 25), 1 + int(i % 12), 1 + int(i % 28))));
        name.put(Value::str("customer name"));
    }
};

// A table of rows records, filled exclusive without indexes.
void makeTable(const char* name, uint32_t rows) {
    createTable(name);
    xb::dbUseArea(true, name, "", 0);
    Fields f;
    for (uint32_t i = 1; i <= rows; ++i) {
        xb::dbAppend();
        f.put(i);
    }
    xb::dbCloseAll();
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The processor time of the whole process so far (user and system), in seconds.
double cpuNow() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void report(const char* what, double secs, const char* note = "", double cpu = -1) {
    if (cpu >= 0)
        std::printf("%-44s %9.3f s (cpu %.3f s) %s\n", what, secs, cpu, note);
    else
        std::printf("%-44s %9.3f s %s\n", what, secs, note);
    std::fflush(stdout);
}

void appendWorkload(uint32_t rows) {
    createTable("C:\\WAPP");
    xb::dbUseArea(true, "C:\\WAPP", "", 0);
    xb::dbCreateIndex("C:\\WAPPC", "CODE");
    xb::dbCreateIndex("C:\\WAPPA", "AMT");
    xb::dbCloseAll();
    xb::dbUseArea(true, "C:\\WAPP", "", 1);
    xb::dbSetIndex("C:\\WAPPC");
    xb::dbSetIndex("C:\\WAPPA");
    Fields f;
    auto t = Clock::now();
    double c0 = cpuNow();
    for (uint32_t i = 1; i <= rows; ++i) {
        if (!xb::dbAppend()) std::abort();
        f.put(i);
        xb::dbUnlock();
    }
    xb::dbCloseAll();
    char what[80];
    std::snprintf(what, sizeof what, "append %u shared, two indexes", rows);
    double cpu = cpuNow() - c0;
    report(what, since(t), "", cpu);
}

// The read table with its two indexes, built once.
void readTable(uint32_t rows) {
    static uint32_t made = 0;
    if (made == rows) return;
    makeTable("C:\\WRD", rows);
    xb::dbUseArea(true, "C:\\WRD", "", 0);
    xb::dbCreateIndex("C:\\WRDC", "CODE");
    xb::dbCreateIndex("C:\\WRDA", "AMT");
    xb::dbCloseAll();
    made = rows;
}

void openReadShared() {
    xb::dbCloseAll();
    xb::dbUseArea(true, "C:\\WRD", "", 1);
    xb::dbSetIndex("C:\\WRDC");
    xb::dbSetIndex("C:\\WRDA");
    xb::dbSetOrder(1);
}

void readWorkload(uint32_t rows) {
    readTable(rows);
    openReadShared();
    std::vector<Value> keys;
    std::mt19937 rng(3);
    for (uint32_t i = 0; i < rows; ++i) keys.push_back(Value::str(codeOf(uint32_t(1 + rng() % rows))));
    xb::Field amt("AMT");
    auto t0 = Clock::now();
    double c0 = cpuNow();
    uint32_t hits = 0;
    for (auto& k : keys) hits += xb::dbSeek(k, 0);
    double tSeek = since(t0);
    auto t1 = Clock::now();
    xb::dbSetOrder(2);
    double sum = 0;
    uint32_t n = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        sum += amt.num();
        ++n;
    }
    double tWalk = since(t1);
    auto t2 = Clock::now();
    xb::dbSetOrder(1);
    xb::dbSetFilter("AMT > 500");
    uint32_t passed = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++passed;
    xb::dbClearFilter();
    double tScan = since(t2);
    double cpu = cpuNow() - c0;
    xb::dbCloseAll();
    if (hits != rows || n != rows) {
        std::fprintf(stderr, "read workload lost records: %u seeks hit, %u walked\n", hits, n);
        std::exit(1);
    }
    char what[80], note[120];
    std::snprintf(what, sizeof what, "read %u shared (seeks+walk+scan)", rows);
    std::snprintf(note, sizeof note, "(seeks %.3f, walk %.3f, scan %.3f; sum %.2f, passed %u)", tSeek, tWalk, tScan,
                  sum, passed);
    report(what, tSeek + tWalk + tScan, note, cpu);
}

// The table is made once; the builds are timed repeat times and the fastest run reported.
void buildWorkload(uint32_t rows, int repeat) {
    makeTable("C:\\WBLD", rows);
    xb::dbUseArea(true, "C:\\WBLD", "", 0);
    double best = 1e9, bc = 0, ba = 0, bestCpu = 1e9;
    for (int r = 0; r < repeat; ++r) {
        double c0 = cpuNow();
        auto t = Clock::now();
        xb::dbCreateIndex("C:\\WBLDC", "CODE");
        double tc = since(t);
        auto t2 = Clock::now();
        xb::dbCreateIndex("C:\\WBLDA", "AMT");
        double ta = since(t2);
        if (tc + ta < best) best = tc + ta, bc = tc, ba = ta;
        bestCpu = std::min(bestCpu, cpuNow() - c0);
    }
    xb::dbCloseAll();
    char what[80], note[80];
    std::snprintf(what, sizeof what, "build two indexes on %u", rows);
    std::snprintf(note, sizeof note, "(CODE %.3f, AMT %.3f; best of %d)", bc, ba, repeat);
    report(what, best, note, bestCpu);
}

int probe(const char* what, long count) {
    readTable(200000);
    openReadShared();
    std::vector<Value> keys;
    for (long i = 0; i < count; ++i) keys.push_back(Value::str(codeOf(uint32_t(1 + i * 7919 % 200000))));
    // Every index page read once, as in a long session.
    for (auto& k : keys) xb::dbSeek(k, 0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
    }
    xb::dbGoTop();
    std::fprintf(stderr, "PROBE BEGIN\n");
    if (std::strcmp(what, "seek") == 0)
        for (auto& k : keys) xb::dbSeek(k, 0);
    else
        for (long i = 0; i < count; ++i) xb::dbSkip(1);
    std::fprintf(stderr, "PROBE END\n");
    xb::dbCloseAll();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string which = argc > 1 ? argv[1] : "all";
    uint32_t rows = 200000;
    int repeat = 1;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0) rows = uint32_t(std::atol(argv[i + 1]));
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    setUp();
    if (which == "probe") return probe(argc > 2 ? argv[2] : "seek", argc > 3 ? std::atol(argv[3]) : 1000);
    if (which == "build") {
        buildWorkload(rows, repeat);
        return 0;
    }
    for (int r = 0; r < repeat; ++r) {
        if (which == "append" || which == "all") appendWorkload(rows);
        if (which == "read" || which == "all") readWorkload(rows);
    }
    if (which == "all") {
        buildWorkload(rows, 5);
        buildWorkload(1000000, 3);
    }
    return 0;
}
