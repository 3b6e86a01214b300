// One libFuzzer target; VESK_FUZZ_TARGET names the entry it feeds.

#include <cstdio>
#include <cstdlib>

#include "fuzz/entries/fuzz_entries.h"

// The entry is looked up once, on the first input, and kept for the rest. It returns a description
// of what went wrong, empty when all held; aborting makes libFuzzer report the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::TFuzzTarget* target = fuzz::FindFuzzTarget(VESK_FUZZ_TARGET);
    if (target == nullptr) {
        std::fprintf(stderr, "no fuzz entry named %s\n", VESK_FUZZ_TARGET);
        std::abort();
    }
    const std::string problem = target->Entry({data, size});
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", VESK_FUZZ_TARGET, problem.c_str());
        std::abort();
    }
    return 0;
}
