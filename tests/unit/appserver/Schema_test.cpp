// A database made by an earlier version is brought to the present schema when the server
// opens it.
#include "appserver/storage/Schema.h"
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

class SchemaTest : public ServerTest {};
RETGERAL_BOTH_DATABASES(SchemaTest);

// Every row stored pays for an index, so those no lookup uses go; creating one again
// without IF NOT EXISTS succeeds only if it is gone.
TEST_P(SchemaTest, IndexesNoLookupUsesAreDropped) {
  const char* indexes[] = {
      "MOVESTOQ_RETIRADA ON MOVESTOQ (CDFILIAL, DTLANCMOVI, NRRETGERAL)",
      "TMPRETGERAL_PRODUTO ON TMPRETGERAL (CDFILIAL, DTRETIRADA, CDPRODUTO)",
      "TMPRATGERAL_PRODUTO ON TMPRATGERAL (CDFILIAL, DTRETIRADA, CDPRODUTO)",
      "RETGERAL_SERVICO ON RETGERAL (CDFILIAL, DTRETIRADA, CDSERVCPLA)",
  };
  for (const char* index : indexes) Db().ExecuteScript(std::string("CREATE INDEX ") + index);
  EnsureSchema(Db());
  for (const char* index : indexes)
    EXPECT_NO_THROW(Db().ExecuteScript(std::string("CREATE INDEX ") + index)) << index;
}

}  // namespace
}  // namespace rg::app
