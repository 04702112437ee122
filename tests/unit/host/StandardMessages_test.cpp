#include "host/StandardMessages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/PadraoSortGrid.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

class StandardMessages : public testing::ScriptedHost {};

// The standard keys in use: the screens' cancel question and the base screen's own. The
// fixture starts from a fresh session, as the desktop does: the screen must show the
// sentence, never the key.
TEST_F(StandardMessages, EveryKeyInUseReadsAsItsSentence) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"Canc", "Confirma o cancelamento?"},
      {"Conf_Exclusao", "Confirma a exclusão do registro?"},
      {"Sem_Registros", "Não há registros para pesquisar."},
  };
  auto screen = CreateForm<TfrmPadraoSortGrid>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(StandardMessage(c.key), c.text);
    EXPECT_EQ(screen->msgMensagensPadroes.Msg(c.key), c.text);
    EXPECT_EQ(screen->StandardText(c.key), c.text);
  }
}

// The keys the screens look up, read from their sources, so a new lookup of a key the
// host does not hold fails here rather than in front of a user.
std::set<std::string> KeysTheScreensLookUp(const std::filesystem::path& root) {
  static const std::regex lookup(
      R"re(msgMensagensPadroes\s*\.\s*(?:ShowMsg|Msg)\s*\(\s*"([^"]+)")re");
  std::set<std::string> keys;
  for (const char* folder : {"src/withdrawal", "src/apportionment"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator it(source.begin(), source.end(), lookup), end; it != end; ++it)
        keys.insert((*it)[1].str());
    }
  }
  return keys;
}

TEST(StandardMessageKeys, EveryKeyTheScreensLookUpIsInTheCatalogue) {
  const char* root = std::getenv("RETGERAL_SOURCE_DIR");
  if (root == nullptr) GTEST_SKIP() << "RETGERAL_SOURCE_DIR is not set (ctest sets it)";
  const std::set<std::string> keys = KeysTheScreensLookUp(root);
  EXPECT_THAT(keys, ::testing::Contains("Canc"));
  for (const std::string& key : keys) EXPECT_NE(StandardMessage(key), key) << key;
}

// A host may hand the screens a catalogue of its own; its lines win, and the base
// screen's keys it leaves out still read as sentences.
TEST_F(StandardMessages, AHostCatalogueWinsAndTheBaseScreenFallsBackOnItsOwnTexts) {
  Host().StandardMessages = {"canc|Descartar o que foi digitado?"};
  auto screen = CreateForm<TfrmPadraoSortGrid>();
  EXPECT_EQ(screen->msgMensagensPadroes.Msg("Canc"), "Descartar o que foi digitado?");
  EXPECT_EQ(screen->StandardText("Canc"), "Descartar o que foi digitado?");
  EXPECT_EQ(screen->StandardText("Conf_Exclusao"), "Confirma a exclusão do registro?");
}

}  // namespace
}  // namespace rg
