// The JSON parser against the library parser it replaced: for any bytes, both give the
// same events and the same verdict. The one difference allowed is the library's: it took
// a NUL outside a string for the end of the text, so it is then compared with our parse
// of the text up to that NUL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/JsonEvents.h"
#include "tests/unit/support/LibraryJsonEvents.h"

namespace {

struct EventLog final : rg::JsonEvents {
  std::string log;

  void Put(char kind, const void* data = nullptr, size_t size = 0) {
    log += kind;
    log.append(static_cast<const char*>(data), size);
    log += '\x01';
  }
  void Null() override { Put('n'); }
  void Boolean(bool value) override { Put(value ? 't' : 'f'); }
  void Integer(int64_t value) override { Put('i', &value, sizeof value); }
  void Unsigned(uint64_t value) override { Put('u', &value, sizeof value); }
  void Float(double value) override { Put('d', &value, sizeof value); }
  void String(std::string_view value) override { Put('s', value.data(), value.size()); }
  void StartObject() override { Put('{'); }
  void Key(std::string_view key) override { Put('k', key.data(), key.size()); }
  void EndObject() override { Put('}'); }
  void StartArray() override { Put('['); }
  void EndArray() override { Put(']'); }
};

std::string Ours(std::string_view text) {
  EventLog log;
  log.Put(rg::ReadJsonEvents(text, log) ? 'Y' : 'N');
  return log.log;
}

std::string Library(std::string_view text) {
  EventLog log;
  log.Put(rg::test::LibraryReadJsonEvents(text, log) ? 'Y' : 'N');
  return log.log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string ours = Ours(text);
  const std::string library = Library(text);
  if (ours == library) return 0;
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos && ours.ends_with("N\x01") &&
      Ours(text.substr(0, nul)) == library)
    return 0;
  std::fprintf(stderr, "JSON parser fuzz finding: the events differ from the library's\n");
  std::abort();
}
