#include "desktop/Package.h"

#include <dlfcn.h>

#include "platform/Errors.h"

namespace rg::desktop {
namespace {

// A package file that is missing, damaged or of another build: what the person can check
// is the file named in the settings.
constexpr const char* kPackageNotLoaded =
    "O pacote da tela não pôde ser carregado. Verifique o arquivo do pacote nas "
    "configurações; se o erro se repetir, informe o suporte com os detalhes desta mensagem.";

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown loader error";
}

}  // namespace

Package::Package(const std::string& path) : path_(path) {
  // Every symbol resolved now, so a package built against another host library fails
  // here with the missing name instead of in the middle of a screen.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    throw Exception(kPackageNotLoaded, "Cannot load the package " + path + ": " + LoaderError());
  }
  entry_ = reinterpret_cast<Entry>(dlsym(handle_, "IniProc"));
  if (entry_ == nullptr) {
    const std::string error = LoaderError();
    dlclose(handle_);
    throw Exception(kPackageNotLoaded, "The package " + path + " has no IniProc: " + error);
  }
}

Package::~Package() {
  dlclose(handle_);
}

void Package::IniProc(const Variant& launch) const {
  entry_(launch);
}

}  // namespace rg::desktop
