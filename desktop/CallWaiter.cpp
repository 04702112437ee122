#include "desktop/CallWaiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <future>
#include <string>
#include <thread>

#include "desktop/UserActions.h"
#include "host/HostTexts.h"
#include "platform/Errors.h"
#include "platform/ScopeGuard.h"
#include "server/MethodTexts.h"

namespace rg::desktop {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// A window's close box would ask its screen to close, from inside the screen's call.
bool ClosesAWindow(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  return widget != nullptr && widget->isWindow() &&
         (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
}

}  // namespace

CallWaiter::CallWaiter(Progress progress) : progress_(std::move(progress)) {}

RemoteReply CallWaiter::Wait(const CallInProgress& call,
                             const std::function<RemoteReply()>& exchange) {
  // Two exchanges at once would share a transport that takes one call at a time.
  if (waiting_) {
    RaiseInternalError("a call to " + call.method + " was made while another was waiting");
  }
  waiting_ = true;
  const ScopeExit done([this] { waiting_ = false; });
  start_ = Clock::now();
  try {
    return RunElsewhere(call, exchange);
  } catch (const ETransportTimeout& timeout) {
    const srv::MethodText& text = srv::TextOfMethod(call.method);
    std::string detail = call.method + " (" + call.serverName + "): " + timeout.Message();
    if (!timeout.Detail().empty()) detail += "\n" + timeout.Detail();
    throw ETransportTimeout(
        host_text::CallTimedOut(text.operation, std::max(1, SecondsWaited()), text.writes), detail);
  }
}

RemoteReply CallWaiter::RunElsewhere(const CallInProgress& call,
                                     const std::function<RemoteReply()>& exchange) {
  // Declared first, so it goes last: with it go the end-of-call notices nobody waited for.
  QObject relay;
  QEventLoop loop;
  bool ended = false;
  std::packaged_task<RemoteReply()> task([&exchange] { return exchange(); });
  std::future<RemoteReply> answer = task.get_future();
  std::thread worker([&] {
    task();
    QMetaObject::invokeMethod(
        &relay,
        [&] {
          ended = true;
          loop.quit();
        },
        Qt::QueuedConnection);
  });
  const ScopeExit join([&worker] { worker.join(); });
  if (answer.wait_for(kGrace) != std::future_status::ready) KeepPainting(call, loop, ended);
  return answer.get();
}

void CallWaiter::KeepPainting(const CallInProgress& call, QEventLoop& loop, const bool& ended) {
  // The window that comes back to the front meanwhile is not the screen's activation.
  const UserActionScope acting;
  QCoreApplication::instance()->installEventFilter(this);
  int shown = -1;
  const auto tell = [&] {
    const int seconds = SecondsWaited();
    if (seconds == shown) return;
    shown = seconds;
    progress_(call, seconds);
  };
  QTimer clock;
  clock.setInterval(200);
  QObject::connect(&clock, &QTimer::timeout, tell);
  const ScopeExit restore([this, &call] {
    QCoreApplication::instance()->removeEventFilter(this);
    progress_(call, std::nullopt);
  });
  tell();
  clock.start();
  if (!ended) loop.exec();
}

int CallWaiter::SecondsWaited() const {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count());
}

bool CallWaiter::eventFilter(QObject* watched, QEvent* event) {
  if (IsUserInput(event->type()) || ClosesAWindow(watched, event)) {
    // An accepted override tells Qt the key is taken, so no shortcut fires for it; the
    // key press that follows is dropped here too.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
    } else {
      event->ignore();
    }
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace rg::desktop
