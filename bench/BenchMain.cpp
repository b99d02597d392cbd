#include <benchmark/benchmark.h>

// The one entry point of zelvane_bench; benchmark files register themselves.
BENCHMARK_MAIN();
