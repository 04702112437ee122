#pragma once
// Clean-up that runs when a scope ends, written where the state it restores is changed:
// ScopeExit on every way out, ScopeFailure only when an exception (an abort included)
// leaves the scope. The actions must not throw: they may run while another exception
// unwinds.
#include <exception>
#include <utility>

namespace rg {

template <typename Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

template <typename Action>
class [[nodiscard]] ScopeFailure {
 public:
  explicit ScopeFailure(Action action)
      : action_(std::move(action)), exceptionsBefore_(std::uncaught_exceptions()) {}
  // Counting the exceptions in flight, rather than asking whether there is one, keeps a
  // guard made inside a destructor that runs during unwinding from firing on a scope that
  // itself ends normally.
  ~ScopeFailure() {
    if (std::uncaught_exceptions() > exceptionsBefore_) action_();
  }
  ScopeFailure(const ScopeFailure&) = delete;
  ScopeFailure& operator=(const ScopeFailure&) = delete;

 private:
  Action action_;
  int exceptionsBefore_;
};

}  // namespace rg
