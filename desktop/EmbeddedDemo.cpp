#include "desktop/EmbeddedDemo.h"

#include <QDir>
#include <QTemporaryDir>

#include "appserver/DemoSeed.h"
#include "db/SqliteDatabase.h"
#include "platform/Errors.h"

namespace rg::desktop {

namespace {

// Each run starts from the demo day as seeded, so what one run withdrew is not missing
// from the next; the folder goes with the process.
class LinkedDemo : public EmbeddedDemo {
 public:
  explicit LinkedDemo(const std::string& demoSecret) {
    if (!folder_.isValid()) {
      throw Exception(
          "A pasta temporária do banco de demonstração não pôde ser criada. Verifique o espaço "
          "livre e as permissões da pasta temporária.",
          "Cannot create a folder for the demo database: " + folder_.errorString().toStdString());
    }
    path_ = QDir(folder_.path()).filePath("demo.sqlite").toStdString();
    database_ = std::make_unique<SqliteDatabase>(path_);
    server_ = app::StartDemoServer(*database_, demoSecret);
  }
  ~LinkedDemo() override {
    server_.reset();
    database_.reset();
  }

  RpcHandler& Handler() override { return *server_; }
  Database& HostDatabase() override { return *database_; }
  std::string Description() const override { return "sqlite:" + path_; }

 private:
  QTemporaryDir folder_;
  std::string path_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<RpcHandler> server_;
};

}  // namespace

std::string DefaultDemoSecret() {
  return std::string(app::kDefaultDemoSecret);
}

std::unique_ptr<EmbeddedDemo> StartEmbeddedDemo(const std::string& demoSecret) {
  return std::make_unique<LinkedDemo>(demoSecret);
}

}  // namespace rg::desktop
