// Record sets of screen PLA08002.
#include <algorithm>

#include "layouts/Layout.h"

namespace rg {
namespace {

constexpr FieldType S = FieldType::String;
constexpr FieldType X = FieldType::FixedString;
constexpr FieldType F = FieldType::Float;
constexpr FieldType D = FieldType::DateTime;
constexpr std::string_view kQty = "#,##0.00000";

// The 30 fields of a distribution row, in the order of the auxiliary set. Only the
// service, dish type, dish and the two quantities are shown in the grid; the auxiliary
// set also shows the apportionment mark.
std::vector<LayoutField> DistributionRow(bool auxiliary) {
  const auto hidden = [](std::string_view name, FieldType type, int size = 0) {
    return LayoutField{.name = name, .type = type, .size = size, .visible = false};
  };
  return {
      hidden("NRRETGERAL", S, 10),
      hidden("CDARVPROD", S, 20),
      hidden("NMPRODUTO", S, 50),
      hidden("SGUNIDADE", S, 10),
      hidden("CDTIPORETI", S, 2),
      hidden("NMTIPORETI", S, 40),
      hidden("CDPRODUTO", S, 10),
      {.name = "QTPREVISRETI", .type = F, .label = "Qtde. Prevista", .displayFormat = kQty},
      hidden("QTEXTRARETI", F),
      hidden("QTDEVOLVRETI", F),
      {.name = "QTRETIRADA", .type = F, .label = "Qtde. Retirada", .displayFormat = kQty},
      hidden("VRUNILANCTO", F),
      hidden("CDFILICPLA", S, 4),
      hidden("DTCONSPLAN", D),
      hidden("NRCONSPLAN", S, 10),
      hidden("CDSERVCPLA", S, 5),
      hidden("NMSERVICO", S, 40),
      hidden("CDTIPOPRAT", S, 2),
      {.name = "NMTIPOPRAT", .size = 15, .label = "Tipo de Prato"},
      hidden("CDPRATO", S, 10),
      {.name = "NMPRATO", .size = 40, .label = "Prato"},
      hidden("CDFILAUXPRAT", S, 4),
      {.name = "CDNMSERVICO", .size = 50, .label = "Serviço"},
      {.name = "IDRATEIO", .size = 1, .label = "Rateio", .visible = auxiliary},
      hidden("QTPREVITOTAL", F),
      hidden("QTRETITOTAL", F),
      hidden("CDALMOXARIFE", X, 6),
      hidden("CDLOCALESTOQ", X, 6),
      hidden("NRLOTEESTQ", X, 20),
      hidden("NRSUBLOTE", X, 4),
  };
}

// The grid's set declares the fields it shows first.
std::vector<LayoutField> GridOrder(std::vector<LayoutField> fields) {
  constexpr std::string_view order[] = {
      "NRRETGERAL",   "CDARVPROD",   "CDNMSERVICO",  "NMTIPOPRAT",   "NMPRATO",    "QTPREVISRETI",
      "QTRETIRADA",   "IDRATEIO",    "NMPRODUTO",    "SGUNIDADE",    "CDTIPORETI", "NMTIPORETI",
      "CDPRODUTO",    "QTEXTRARETI", "QTDEVOLVRETI", "VRUNILANCTO",  "CDFILICPLA", "DTCONSPLAN",
      "NRCONSPLAN",   "CDSERVCPLA",  "NMSERVICO",    "CDTIPOPRAT",   "CDPRATO",    "CDFILAUXPRAT",
      "QTPREVITOTAL", "QTRETITOTAL", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"};
  const auto rank = [&](const LayoutField& f) {
    return std::find(std::begin(order), std::end(order), f.name) - std::begin(order);
  };
  std::stable_sort(fields.begin(), fields.end(),
                   [&](const LayoutField& a, const LayoutField& b) { return rank(a) < rank(b); });
  return fields;
}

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
      {"cdsVdPratoPrato", {{.name = "IDBLOQALTPRA", .size = 1}}},
      {"cdsNrRetGerMax", {{.name = "NRRETGERAL", .size = 10}}},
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

const std::vector<Layout>& ApportionmentLayouts() {
  static const std::vector<Layout> layouts = MakeLayouts();
  return layouts;
}

}  // namespace rg
