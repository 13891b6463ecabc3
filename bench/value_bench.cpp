// STR, TRANSFORM and date conversion in a loop, as report lines use them.
#include <benchmark/benchmark.h>

#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/ops.h"
#include "runtime/value/transform.h"

namespace {

void BM_StrField(benchmark::State& st) {
    xb::Value v = xb::Value::numw(0, 12, 2);
    double n = 0;
    for (auto _ : st) {
        // Adding 1.37 each pass gives every iteration a new value to format; after three passes n
        // is 4.11.
        v = xb::Value::numw(n += 1.37, 12, 2);
        benchmark::DoNotOptimize(xb::strValue(v));
    }
}
BENCHMARK(BM_StrField);

void BM_StrWidth(benchmark::State& st) {
    double n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(xb::strWidth(n += 3.333, 10, 2));
}
BENCHMARK(BM_StrWidth);

void BM_Round(benchmark::State& st) {
    double n = 0;
    // Stepping by 0.001 makes the rounded digit vary from pass to pass, for example about 0.005 on
    // the fifth pass.
    for (auto _ : st) benchmark::DoNotOptimize(xb::roundHalfAway(n += 0.001, 2));
}
BENCHMARK(BM_Round);

void BM_TransformAmount(benchmark::State& st) {
    double n = -5000;
    for (auto _ : st) {
        // Starting at -5000, the first amount is -4982.75, and the amounts become positive on the
        // 290th pass (2.5), so the template formats both signs.
        xb::Value v = xb::Value::num(n += 17.25, 2);
        benchmark::DoNotOptimize(xb::transform(v, "@Z 99,99,999.99"));
    }
}
BENCHMARK(BM_TransformAmount);

void BM_TransformText(benchmark::State& st) {
    xb::Value v = xb::Value::str("27AAACB1234C1Z5");
    // The value stays the same, so only the template work changes the time.
    for (auto _ : st) benchmark::DoNotOptimize(xb::transform(v, "@R! 99-XXXXXXXXXX-XXX"));
}
BENCHMARK(BM_TransformText);

void BM_DateConversions(benchmark::State& st) {
    int32_t j = xb::dateEncode(2024, 4, 1);
    for (auto _ : st) {
        std::string dt = xb::dtoc(j);
        int32_t back = xb::ctod(dt);
        std::string s = xb::dateToDtos(back);
        benchmark::DoNotOptimize(xb::dateFromDtos(s));
        // The day wraps back to 2024-04-01 once it passes 2030-01-01, which keeps every conversion
        // within those years.
        if (++j > xb::dateEncode(2030, 1, 1)) j = xb::dateEncode(2024, 4, 1);
    }
}
BENCHMARK(BM_DateConversions);

void BM_AddMul(benchmark::State& st) {
    xb::Value a = xb::Value::numw(125.50, 10, 2), b = xb::Value::numw(3, 10, 3);
    // a and b are built outside the loop, so only mul and add are timed.
    for (auto _ : st) benchmark::DoNotOptimize(xb::add(xb::mul(a, b), a));
}
BENCHMARK(BM_AddMul);

}  // namespace
