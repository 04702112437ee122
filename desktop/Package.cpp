#include "desktop/Package.h"

#include <dlfcn.h>

#include "platform/Errors.h"

namespace rg::desktop {
namespace {

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

}  // namespace

Package::Package(const std::string& path) : path_(path) {
  // Every symbol resolved now, so a package built against another host library fails
  // here with the missing name instead of in the middle of a screen.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw Exception("Cannot load the package " + path + ": " + LoaderError());
  entry_ = reinterpret_cast<Entry>(dlsym(handle_, "IniProc"));
  if (entry_ == nullptr) {
    const std::string error = LoaderError();
    dlclose(handle_);
    throw Exception("The package " + path + " has no IniProc: " + error);
  }
}

Package::~Package() {
  dlclose(handle_);
}

void Package::IniProc(const Variant& launch) const {
  entry_(launch);
}

}  // namespace rg::desktop
