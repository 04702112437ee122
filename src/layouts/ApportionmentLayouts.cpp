// Record sets of screen PLA08002.
#include <algorithm>

#include "layouts/LayoutTable.h"

namespace rg {
namespace {

// Thousands are grouped and five decimals are shown even when they are zero: 1234.5 becomes
// 1,234.50000, before any local separators.
constexpr std::string_view kQty = "#,##0.00000";

// The 30 fields of a distribution row, in the order of the auxiliary set. Only the
// service, dish type, dish and the two quantities are shown in the grid; the auxiliary
// set also shows the apportionment mark.
std::vector<LayoutField> DistributionRow(bool auxiliary) {
  // `auxiliary` changes one thing, whether IDRATEIO is visible; names, types, sizes and order stay
  // the same. Entries that give no type are plain strings, the default of LayoutField. The last
  // four fields are blank-padded here, while the rows WithdrawalRow builds for apportionment have
  // the same 30 names in the same order with plain text in those places.
  return {
      Hidden("NRRETGERAL", kText, 10),
      Hidden("CDARVPROD", kText, 20),
      Hidden("NMPRODUTO", kText, 50),
      Hidden("SGUNIDADE", kText, 10),
      Hidden("CDTIPORETI", kText, 2),
      Hidden("NMTIPORETI", kText, 40),
      Hidden("CDPRODUTO", kText, 10),
      {.name = "QTPREVISRETI", .type = kNumber, .label = "Qtde. Prevista", .displayFormat = kQty},
      Hidden("QTEXTRARETI", kNumber),
      Hidden("QTDEVOLVRETI", kNumber),
      {.name = "QTRETIRADA", .type = kNumber, .label = "Qtde. Retirada", .displayFormat = kQty},
      Hidden("VRUNILANCTO", kNumber),
      Hidden("CDFILICPLA", kText, 4),
      Hidden("DTCONSPLAN", kDateTime),
      Hidden("NRCONSPLAN", kText, 10),
      Hidden("CDSERVCPLA", kText, 5),
      Hidden("NMSERVICO", kText, 40),
      Hidden("CDTIPOPRAT", kText, 2),
      {.name = "NMTIPOPRAT", .size = 15, .label = "Tipo de Prato"},
      Hidden("CDPRATO", kText, 10),
      {.name = "NMPRATO", .size = 40, .label = "Prato"},
      Hidden("CDFILAUXPRAT", kText, 4),
      {.name = "CDNMSERVICO", .size = 50, .label = "Serviço"},
      {.name = "IDRATEIO", .size = 1, .label = "Rateio", .visible = auxiliary},
      Hidden("QTPREVITOTAL", kNumber),
      Hidden("QTRETITOTAL", kNumber),
      Hidden("CDALMOXARIFE", kFixedText, 6),
      Hidden("CDLOCALESTOQ", kFixedText, 6),
      Hidden("NRLOTEESTQ", kFixedText, 20),
      Hidden("NRSUBLOTE", kFixedText, 4),
  };
}

// The grid's set declares the fields it shows first.
std::vector<LayoutField> GridOrder(std::vector<LayoutField> fields) {
  // Holds each name of DistributionRow once. A field added there should be placed here too, or it
  // lands at the end of the grid's set.
  constexpr std::string_view order[] = {
      "NRRETGERAL",   "CDARVPROD",   "CDNMSERVICO",  "NMTIPOPRAT",   "NMPRATO",    "QTPREVISRETI",
      "QTRETIRADA",   "IDRATEIO",    "NMPRODUTO",    "SGUNIDADE",    "CDTIPORETI", "NMTIPORETI",
      "CDPRODUTO",    "QTEXTRARETI", "QTDEVOLVRETI", "VRUNILANCTO",  "CDFILICPLA", "DTCONSPLAN",
      "NRCONSPLAN",   "CDSERVCPLA",  "NMSERVICO",    "CDTIPOPRAT",   "CDPRATO",    "CDFILAUXPRAT",
      "QTPREVITOTAL", "QTRETITOTAL", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"};
  // The position in `order` is the sort key: CDNMSERVICO moves from index 22 to 2 and QTPREVISRETI
  // from 7 to 5. A name that is not listed gets 30, the length of the array, and so sorts behind
  // the rest.
  const auto rank = [&](const LayoutField& f) {
    return std::find(std::begin(order), std::end(order), f.name) - std::begin(order);
  };
  // Stable, so that several unlisted fields, which share the key 30, would keep the order they
  // came in.
  std::stable_sort(fields.begin(), fields.end(),
                   [&](const LayoutField& a, const LayoutField& b) { return rank(a) < rank(b); });
  return fields;
}

// The third member of an entry is the field the set is kept sorted by: CDSERVCPLA for the grid's
// set and CDSERVFILI for cdsServico. The others leave it empty, and ApplyLayout then does not
// touch their order. The grid's set needs its screen prefix because FindLayout searches the
// withdrawal table first: under the bare name it would get the 32 fields declared there. The
// TDataSet must therefore carry the full prefixed name.
std::vector<Layout> MakeLayouts() {
  return {
      // The withdrawal screen has a set of the same name with its own layout.
      {"PLA08002.cdsRatRetGeral", GridOrder(DistributionRow(false)), "CDSERVCPLA"},
      {"cdsRatRetGeralAux", DistributionRow(true)},
      {"cdsServico",
       {{.name = "CDSERVFILI", .size = 5, .label = "Código"},
        {.name = "NMSERVICO", .size = 40, .label = "Nome", .displayWidth = 50},
        {.name = "IDUTRETIPRAT", .size = 1, .visible = false}},
       "CDSERVFILI"},
      {"cdsTipoPrat",
       {{.name = "CDTIPOPRAT", .size = 2, .label = "Código"},
        {.name = "NMTIPOPRAT", .size = 15, .label = "Nome"}}},
      {"cdsPrato",
       {{.name = "CDFILAUXPRAT", .size = 4, .visible = false},
        {.name = "CDPRATO", .size = 10, .label = "Código"},
        {.name = "NMPRATO", .size = 40, .label = "Nome"}}},
      {"cdsVdPratoPrato", {Text("IDBLOQALTPRA", 1)}},
      {"cdsNrRetGerMax", {Text("NRRETGERAL", 10)}},
      {"qryTipoPrat",
       {{.name = "CDTIPOPRAT", .size = 2, .label = "Código"},
        {.name = "NMTIPOPRAT", .size = 15, .label = "Nome", .displayWidth = 50}}},
      {"qryPrato",
       {{.name = "CDPRATO", .size = 10, .label = "Código", .displayWidth = 20, .required = true},
        {.name = "CDFILAUXPRAT", .size = 4, .visible = false, .required = true},
        {.name = "NMPRATO", .size = 40, .label = "Nome"}}},
      {"qryValidaPrato",
       {{.name = "CDPRATO", .size = 10, .required = true},
        {.name = "CDFILAUXPRAT", .size = 4, .visible = false, .required = true},
        {.name = "NMPRATO", .size = 40, .label = "Nome"}}},
  };
}

}  // namespace

// Built on the first call and kept until the program ends. FindLayout hands out pointers into this
// vector and LayoutNames views of its names, so it must not change once built.
const std::vector<Layout>& ApportionmentLayouts() {
  static const std::vector<Layout> layouts = MakeLayouts();
  return layouts;
}

}  // namespace rg
