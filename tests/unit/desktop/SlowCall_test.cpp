// A remote call that takes long, as the person at the window meets it: the window keeps
// painting and tells the seconds waited, nothing typed or clicked meanwhile reaches the
// screen, and a call that times out says which operation did not finish.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop/FormDialog.h"
#include "desktop/GridView.h"
#include "desktop/HostSetup.h"
#include "desktop/QtUi.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "rpc/RpcHandler.h"
#include "rpc/SessionProtocol.h"
#include "tests/unit/desktop/DayGrid.h"
#include "tests/unit/support/RawHttp.h"

namespace rg::desktop {
namespace {

using namespace std::chrono_literals;

// Refreshing (F5) asks the server how many lines to add, over the host's own connection.
class RefreshingScreen : public testing::DayGridScreen {
 public:
  RefreshingScreen() {
    netDia.ServerName = "PLA08000.rdmRetGeral";
    netDia.Host = WebURL();
    netDia.Port = WebPort();
  }
  void sbtVerificarClick() override {
    ++refreshes;
    netDia.Open();
    BusyScope busy(this, 1, "Atualizando as linhas");
    const int64_t lines = netDia.AppServer().Call("GetRetGeral", {Variant(1)}).ToInt();
    for (int64_t i = 0; i < lines; ++i) AddLine("N" + std::to_string(i), 1, 1, 1);
  }

  TNetConnection netDia{"netDia"};
  int refreshes = 0;
};

// Answers two lines once the test lets it go (at the latest after five seconds); lets
// the connection sign in at once.
class HeldServer : public RpcHandler {
 public:
  RemoteReply Handle(const std::string&, const std::string& serverName, const std::string&,
                     const std::vector<RemoteArg>&) override {
    if (serverName == kSessionModule) return {Variant("held-session"), {}};
    std::unique_lock lock(mutex_);
    thread_ = std::this_thread::get_id();
    released_.wait_for(lock, 5s, [this] { return open_; });
    return {Variant(2), {}};
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  std::thread::id Thread() {
    const std::lock_guard lock(mutex_);
    return thread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  std::thread::id thread_;
};

class SlowCallTest : public ::testing::Test {
 protected:
  void Install(const DesktopSettings& settings, RpcHandler* inProcess) {
    InstallHost(settings, ServerTarget{inProcess, {}}, ui, nullptr);
    screen = CreateForm<RefreshingScreen>();
    // Every message box is noted and given up on, so a test that shows one goes on.
    QObject::connect(&boxes, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      messages << box->text();
      details << box->detailedText();
      QAbstractButton* answer = box->escapeButton();
      (answer != nullptr ? answer : box->buttons().front())->click();
    });
    boxes.start(20);
  }
  void TearDown() override { RemoveHost(); }

  // Shows the screen as the host does and runs `act` once it is up and activated; the
  // window is closed after it.
  void WhileShown(const std::function<void(FormDialog&)>& act) {
    ui.OnDialogBuilt = [act](FormDialog& dialog) {
      // The activation queued by the first show runs before the act.
      QTimer::singleShot(0, &dialog, [&dialog, act] {
        QTimer::singleShot(0, &dialog, [&dialog, act] {
          act(dialog);
          dialog.done(0);
        });
      });
    };
    ui.RunModal(*screen);
  }

  // Calls `during` on the window's thread every few milliseconds while the refresh
  // waits for the server (its busy text is showing), and presses Verificar.
  void RefreshWhile(FormDialog& dialog, const std::function<void(const QString& status)>& during) {
    QTimer tick;
    const auto* status = dialog.findChild<QLabel*>("busy");
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (!status->text().isEmpty()) during(status->text());
    });
    tick.start(20);
    dialog.ActionFor("sbtVerificar")->trigger();
  }

  QtUi ui{"Retirada Geral"};
  std::unique_ptr<RefreshingScreen> screen;
  QTimer boxes;
  QStringList messages, details;
};

TEST_F(SlowCallTest, TheWindowKeepsPaintingAndCountsTheSecondsWhileTheServerWorks) {
  HeldServer server;
  Install(DesktopSettings{}, &server);
  QStringList seen;
  WhileShown([&](FormDialog& dialog) {
    RefreshWhile(dialog, [&](const QString& status) {
      if (seen.isEmpty() || seen.back() != status) seen << status;
      if (status.contains("há 1 s")) server.Release();
    });
    EXPECT_TRUE(dialog.findChild<QLabel*>("busy")->text().isEmpty());
  });
  EXPECT_TRUE(seen.contains("Atualizando as linhas — aguardando o servidor há 1 s"))
      << seen.join(" | ").toStdString();
  EXPECT_NE(server.Thread(), std::this_thread::get_id()) << "the call ran on the window's thread";
  EXPECT_EQ(screen->cds.RecordCount(), testing::DayGridScreen::kRows + 2) << "the answer was lost";
}

TEST_F(SlowCallTest, NothingTypedOrClickedDuringTheCallReachesTheScreen) {
  HeldServer server;
  Install(DesktopSettings{}, &server);
  bool tried = false;
  WhileShown([&](FormDialog& dialog) {
    GridView* view = dialog.ViewFor(screen->dbgPadrao);
    auto* toolbar = dialog.findChild<QToolBar*>();
    RefreshWhile(dialog, [&](const QString&) {
      if (tried) return;
      tried = true;
      QTest::keyClicks(view, "9");                            // would put the line into edit
      QTest::keyClick(view, Qt::Key_F5);                      // Verificar's shortcut
      QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);  // Incluir's
      QTest::mouseClick(toolbar->widgetForAction(dialog.ActionFor("sbtIncluir")), Qt::LeftButton);
      dialog.close();  // the close box
      server.Release();
    });
    EXPECT_TRUE(tried);
    EXPECT_TRUE(messages.isEmpty())
        << "the screen was entered during the call: " << messages.join(" | ").toStdString();
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_EQ(screen->cds.State(), TDataSetState::Browse);
    EXPECT_EQ(screen->cds.RecordCount(), testing::DayGridScreen::kRows + 2);
    EXPECT_FALSE(screen->IsClosed());
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(view, "9");
    EXPECT_EQ(screen->cds.State(), TDataSetState::Edit) << "typing is still dropped after the call";
  });
}

TEST_F(SlowCallTest, ATimedOutCallNamesTheOperationAndTheGridKeepsItsLines) {
  test::CannedHttpServer server(
      [](const std::string& path, const std::string& body) -> std::optional<std::string> {
        if (path == "/health") return test::HttpResponse(200, "ok");
        // The connection's sign-in is its first call.
        if (body.find(kSignInMethod) != std::string::npos)
          return test::HttpResponse(200, R"({"jsonrpc":"2.0","id":1,"result":"canned-session"})");
        return std::nullopt;  // takes the call and never answers
      });
  DesktopSettings settings;
  settings.serverPort = server.Port();
  settings.callTimeoutMs = 300;
  Install(settings, nullptr);
  WhileShown([&](FormDialog& dialog) {
    dialog.ActionFor("sbtVerificar")->trigger();
    EXPECT_EQ(dialog.ViewFor(screen->dbgPadrao)->model()->rowCount(),
              testing::DayGridScreen::kRows);
  });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Atualização da retirada do dia não terminou a tempo"))
      << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains("GetRetGeral")) << "the method belongs in the details";
  EXPECT_TRUE(details[0].contains("GetRetGeral (PLA08000.rdmRetGeral)"))
      << details[0].toStdString();
  EXPECT_EQ(screen->cds.RecordCount(), testing::DayGridScreen::kRows);
}

}  // namespace
}  // namespace rg::desktop
