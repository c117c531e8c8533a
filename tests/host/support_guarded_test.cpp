/*
 * Tests Guarded, whose locks report ok() as false once the guard is poisoned. Poisoning comes from
 * a holder leaving its scope because of a new exception. It does not come from an ordinary
 * release, or from an exception that was already in flight when the lock was taken. try_lock on a
 * held guard returns an ok result with no value instead of waiting.
 */
#include "support/guarded.hpp"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace pebblewick {
namespace {

TEST(Guarded, HolderLeavingByExceptionPoisonsEveryLaterLock) {
    Guarded<std::vector<int>> guarded;
    try {
        auto lock = guarded.lock();
        ASSERT_TRUE(lock.ok());
        lock.value()->push_back(1);
        // The lock is destroyed while this throw unwinds the scope, and that is what poisons the
        // guard for every later lock and try_lock.
        throw std::runtime_error("half-way through an update");
    } catch (const std::runtime_error&) {
    }

    EXPECT_TRUE(guarded.is_poisoned());
    EXPECT_FALSE(guarded.lock().ok());
    EXPECT_FALSE(guarded.try_lock().ok());
}

TEST(Guarded, OrdinaryReleaseKeepsTheData) {
    Guarded<int> guarded(1);
    {
        auto lock = guarded.lock();
        ASSERT_TRUE(lock.ok());
        *lock.value() += 1;
    }
    auto again = guarded.lock();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again.value(), 2);
    EXPECT_FALSE(guarded.is_poisoned());
}

TEST(Guarded, TryLockNeverWaitsForAHolder) {
    Guarded<int> guarded(0);
    auto held = guarded.lock();
    ASSERT_TRUE(held.ok());

    // This runs on another thread because the test thread still holds the lock. Success means an
    // ok result that carries no value.
    auto attempt = std::async(std::launch::async, [&] {
        auto lock = guarded.try_lock();
        return lock.ok() && !lock.value().has_value();
    });
    EXPECT_TRUE(attempt.get());
}

// An exception that was already in flight when the lock was taken (a lock taken inside a
// destructor during unwinding) is not this holder's failure.
TEST(Guarded, LockTakenDuringUnwindingDoesNotPoison) {
    Guarded<int> guarded(0);
    struct LocksOnUnwind {
        Guarded<int>& guarded;
        ~LocksOnUnwind() { static_cast<void>(guarded.lock()); }
    };
    try {
        LocksOnUnwind locker{guarded};
        throw std::runtime_error("unrelated");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(guarded.is_poisoned());
}

} // namespace
} // namespace pebblewick
