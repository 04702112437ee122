// Scope guards: when each runs its clean-up.
#include "platform/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rg {
namespace {

// Leaves a scope holding both guards, normally or by an exception, and reports which ran.
struct Ran {
  bool exit = false, failure = false;
};
Ran LeaveScope(bool throwing) {
  Ran ran;
  try {
    ScopeExit exit([&] { ran.exit = true; });
    ScopeFailure failure([&] { ran.failure = true; });
    if (throwing) throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  return ran;
}

TEST(ScopeGuard, ExitRunsOnEveryWayOutAndFailureOnlyWhenAnExceptionLeaves) {
  const Ran normal = LeaveScope(false);
  EXPECT_TRUE(normal.exit);
  EXPECT_FALSE(normal.failure);
  const Ran thrown = LeaveScope(true);
  EXPECT_TRUE(thrown.exit);
  EXPECT_TRUE(thrown.failure);
}

// A destructor running during unwinding opens a scope of its own that ends normally.
struct CleansUpOnUnwind {
  bool& ran;
  ~CleansUpOnUnwind() {
    ScopeFailure failure([this] { ran = true; });
  }
};

TEST(ScopeGuard, AFailureGuardMadeWhileUnwindingIgnoresTheExceptionAlreadyInFlight) {
  bool ran = false;
  try {
    CleansUpOnUnwind cleanup{ran};
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace rg
