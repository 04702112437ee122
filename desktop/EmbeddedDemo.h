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

// The demo operator's secret when none is given.
std::string DefaultDemoSecret();
// The demo operator gets `demoSecret`, and the desktop signs in with it by itself.
// Raises Exception when the copy cannot be made.
std::unique_ptr<EmbeddedDemo> StartEmbeddedDemo(const std::string& demoSecret);

}  // namespace rg::desktop
