#pragma once
// The runtime package, loaded as the host loads it: dlopen on the file, IniProc found by
// its plain name. The package shares the host library with the desktop, so the session
// and the Ui installed here are the ones its screens see.
#include <string>

#include "platform/Variant.h"

namespace rg::desktop {

class Package {
 public:
  // Raises Exception with the loader's own message when the file will not load or has
  // no IniProc.
  explicit Package(const std::string& path);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::string& Path() const { return path_; }
  // Returns once the screen has closed; errors of the launch pass on.
  void IniProc(const Variant& launch) const;

 private:
  using Entry = void (*)(Variant);
  std::string path_;
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
};

}  // namespace rg::desktop
