#pragma once
// The application server linked into the desktop, over a fresh copy of its demo
// database in a temporary folder; the host's own lookups read the same database.
#include <memory>
#include <string>

namespace rg {
class Database;
class RpcHandler;
}  // namespace rg

namespace rg::desktop {

class EmbeddedDemo {
 public:
  virtual ~EmbeddedDemo() = default;
  virtual RpcHandler& Handler() = 0;
  virtual Database& HostDatabase() = 0;
  // Where the copy lives, for the launcher to show.
  virtual std::string Description() const = 0;
};

// Whether this build carries the application server.
bool EmbeddedDemoAvailable();
// The demo operator's secret when none is given; empty without the application server.
std::string DefaultDemoSecret();
// The demo operator gets `demoSecret`, and the desktop signs in with it by itself.
// Raises Exception when the build has no application server or the copy cannot be made.
std::unique_ptr<EmbeddedDemo> StartEmbeddedDemo(const std::string& demoSecret);

}  // namespace rg::desktop
