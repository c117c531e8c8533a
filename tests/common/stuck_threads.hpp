#pragma once

#include "support/thread_gate.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pebblewick::testing {

// How long a test waits, past its patience, for a thread a close found still at work.
inline constexpr std::chrono::seconds stuck_thread_bound{10};

// A close's report in a test, in place of the program's endless wait: when the threads still in
// their bodies have not left `bound` later either, the test process ends with a line naming them.
// Waiting on would hang the whole run, and returning would let the parts go under the threads.
[[nodiscard]] inline ThreadGate::OnSlow
end_test_when_stuck(std::chrono::milliseconds bound = stuck_thread_bound) {
    return [bound](ThreadGate::Stragglers& stragglers) {
        if (stragglers.wait_until_gone(bound)) {
            return;
        }
        std::fprintf(stderr,
                     "Thread %s has not ended, %lld ms past its owner's patience; ending the test process\n",
                     stragglers.names().c_str(), static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    };
}

} // namespace pebblewick::testing
