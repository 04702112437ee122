#pragma once
// Waits for a remote call without freezing the desktop. The exchange with the server
// runs on a thread of its own while this thread keeps the windows painted and tells how
// long the server has taken. What the person types or clicks meanwhile is dropped: the
// screen is still inside the handler that made the call, and must not be entered again.
// Only the exchange leaves this thread; the screens, their record sets and Qt stay here.
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include "host/NetConnection.h"

class QEventLoop;

namespace rg::desktop {

class CallWaiter : public QObject {
 public:
  // Told the whole seconds waited once a call outlasts the grace period, again as each
  // second passes, and told nothing (no seconds) when it has ended.
  using Progress = std::function<void(const CallInProgress& call, std::optional<int> seconds)>;

  // An answer back within this time was waited for with input left queued, as before:
  // keys typed ahead of quick answers still reach the screen.
  static constexpr std::chrono::milliseconds kGrace{150};

  explicit CallWaiter(Progress progress);

  // Answers what `exchange` answered, or raises what it raised; a time-out in the
  // person's words (which operation), the method and the transport's text in its detail.
  RemoteReply Wait(const CallInProgress& call, const std::function<RemoteReply()>& exchange);
  bool Waiting() const { return waiting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Clock = std::chrono::steady_clock;

  RemoteReply RunElsewhere(const CallInProgress& call,
                           const std::function<RemoteReply()>& exchange);
  void KeepPainting(const CallInProgress& call, QEventLoop& loop, const bool& ended);
  int SecondsWaited() const;

  Progress progress_;
  bool waiting_ = false;
  Clock::time_point start_;
};

}  // namespace rg::desktop
