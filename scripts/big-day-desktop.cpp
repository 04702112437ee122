// Preloaded into the desktop by scripts/big-day-desktop: fills the launcher, launches, times.
//
// It runs inside the desktop's own event loop, so a turn of the loop that comes late is
// a moment the window did not paint. Set by the environment:
//   BIG_DAY_SECRET      the operator's secret (the launcher asks for it and keeps none)
//   BIG_DAY_DAY         the launch day and processing date, ISO (2027-03-01)
//   BIG_DAY_TIMEOUT_MS  the launcher's call time-out
// It prints one line per figure on standard error and ends the process after F5 (or
// after the first message box, which is how a time-out shows), printing VmHWM last.
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QElapsedTimer sinceStart;
qint64 lastTurn = -1;
qint64 longestTurn = 0;

enum class Step { Opening, Settling, Keys, Refreshing, Refreshed };
Step step = Step::Opening;
qint64 stepStart = 0;
qint64 launchAt = 0;

void Say(const QString& text) {
  std::fprintf(stderr, "big-day-desktop %7lld ms  %s\n",
               static_cast<long long>(sinceStart.elapsed()), qPrintable(text));
}

QString Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? QString::fromLocal8Bit(value) : QString::fromLatin1(fallback);
}

QString StatusLine(const char* key) {
  QFile file("/proc/self/status");
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(key)) return QString::fromLatin1(line.simplified());
  return {};
}

[[noreturn]] void End() {
  Say(QString("longest turn of the event loop %1 ms").arg(longestTurn));
  Say(StatusLine("VmHWM"));
  std::fflush(stderr);
  _exit(0);
}

QWidget* Shown(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    for (QWidget* child : window->findChildren<QWidget*>(name))
      if (child->isVisible()) return child;
  }
  return nullptr;
}

// The screen's grid: the largest table on show.
QTableView* DayGrid() {
  QTableView* largest = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    for (QTableView* table : window->findChildren<QTableView*>())
      if (table->isVisible() &&
          (largest == nullptr || table->model()->rowCount() > largest->model()->rowCount()))
        largest = table;
  }
  return largest;
}

QString Busy() {
  const auto* busy = qobject_cast<QLabel*>(Shown("busy"));
  return busy != nullptr ? busy->text() : QString();
}

qint64 Timed(const std::function<void()>& action) {
  QElapsedTimer timer;
  timer.start();
  action();
  // What the keystroke left queued (the widening of number columns) and the paint.
  QCoreApplication::sendPostedEvents();
  if (QTableView* grid = DayGrid()) grid->repaint();
  return timer.elapsed();
}

void PressKeys(QTableView& grid) {
  if (const auto* figures = qobject_cast<QLabel*>(Shown("figures")))
    Say("status line: " + figures->text());
  grid.setFocus();
  qint64 slowest = 0;
  for (int i = 0; i < 20; ++i)
    slowest = std::max(slowest, Timed([&] { QTest::keyClick(&grid, Qt::Key_Down); }));
  Say(QString("Down, slowest of 20: %1 ms").arg(slowest));
  const qint64 toEnd = Timed([&] { QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier); });
  Say(QString("Ctrl+End: %1 ms, now on line %2 of %3")
          .arg(toEnd)
          .arg(grid.currentIndex().row() + 1)
          .arg(grid.model()->rowCount()));
  const qint64 up = Timed([&] { QTest::keyClick(&grid, Qt::Key_Up); });
  Say(QString("Up at the end: %1 ms").arg(up));
  const qint64 scroll = Timed([&] {
    grid.verticalScrollBar()->setValue(0);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  });
  Say(QString("scroll bar to the top and back to the end: %1 ms").arg(scroll));
  Say(StatusLine("VmHWM") + " before F5");
}

void Watch() {
  const qint64 now = sinceStart.elapsed();
  if (lastTurn >= 0) longestTurn = std::max(longestTurn, now - lastTurn);
  if (lastTurn >= 0 && now - lastTurn > 300)
    Say(QString("window did not paint for %1 ms").arg(now - lastTurn));
  lastTurn = now;
  static QString busyShown;
  if (const QString busy = Busy(); busy != busyShown) {
    busyShown = busy;
    Say("busy text: \"" + busy + "\"");
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
      Say("message: " + box->text());
      Say("detail: " + box->detailedText());
      End();
    }
  }
  QTableView* grid = DayGrid();
  const int lines = grid != nullptr ? grid->model()->rowCount() : 0;
  switch (step) {
    case Step::Opening:
      if (lines > 0 && Busy().isEmpty()) {
        grid->repaint();
        Say(QString("grid shows %1 lines, %2 ms after Iniciar").arg(lines).arg(now - launchAt));
        step = Step::Settling;
        stepStart = now;
      }
      break;
    case Step::Settling:
      // The screen's activation and the first paints are over.
      if (now - stepStart < 1000) break;
      PressKeys(*grid);
      // The keys' own timing held the loop; that was no wait of the window's.
      lastTurn = sinceStart.elapsed();
      step = Step::Keys;
      QTimer::singleShot(0, [grid] {
        stepStart = sinceStart.elapsed();
        Say("F5");
        step = Step::Refreshing;
        QTest::keyClick(grid, Qt::Key_F5);
        Say(QString("F5 done, grid shows %1 lines, %2 ms after the key")
                .arg(grid->model()->rowCount())
                .arg(sinceStart.elapsed() - stepStart));
        step = Step::Refreshed;
      });
      break;
    case Step::Refreshed:
      End();
    default:
      break;
  }
}

// Runs inside QApplication's constructor, before the launcher reads its settings.
void Start() {
  sinceStart.start();
  QSettings settings("RetGeral", "retgeral-desktop");
  const QString day = Setting("BIG_DAY_DAY", "2027-03-01");
  settings.setValue("login/processingDate", day);
  settings.setValue("launch/day", day);
  settings.setValue("server/callTimeoutMs", Setting("BIG_DAY_TIMEOUT_MS", "600000").toInt());
  settings.sync();
  QTimer::singleShot(0, [] {
    auto* launch = qobject_cast<QPushButton*>(Shown("launch"));
    if (launch == nullptr) {
      Say("no launcher on show");
      End();
    }
    for (QLineEdit* box : launch->window()->findChildren<QLineEdit*>())
      if (box->echoMode() == QLineEdit::Password) box->setText(Setting("BIG_DAY_SECRET", ""));
    auto* watch = new QTimer;
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, Watch);
    watch->start();
    QTimer::singleShot(0, [launch] {
      launchAt = sinceStart.elapsed();
      Say("Iniciar");
      launch->click();
      Say("the screen closed");
      End();
    });
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
