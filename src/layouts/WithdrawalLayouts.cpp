// Record sets of screen PLA08000.
#include "layouts/Layout.h"

namespace rg {
namespace {

constexpr FieldType S = FieldType::String;
constexpr FieldType X = FieldType::FixedString;
constexpr FieldType F = FieldType::Float;
constexpr FieldType D = FieldType::DateTime;
constexpr std::string_view kQty = "#,##0.00000";
constexpr std::string_view kQtyEdit = "##0.00000";

LayoutField Quantity(std::string_view name, std::string_view label, std::string_view edit = kQtyEdit,
                   double maxValue = 0) {
  return {.name = name, .type = F, .label = label, .displayFormat = kQty, .editFormat = edit,
          .maxValue = maxValue};
}

LayoutField Hidden(std::string_view name, FieldType type, int size = 0) {
  return {.name = name, .type = type, .size = size, .visible = false};
}

// Detail, apportionment and hand-over rows share most fields; `extra` are the fields
// only the latter two have, `movement` those only the hand-over has, and the location
// fields are fixed-length in the detail rows alone.
std::vector<LayoutField> WithdrawalRow(bool apportionment, bool movement) {
  std::vector<LayoutField> f = {
      Hidden("NRRETGERAL", S, 10),   {.name = "CDARVPROD", .size = 20},
      {.name = "NMPRODUTO", .size = 50}, {.name = "SGUNIDADE", .size = 10},
      {.name = "CDTIPORETI", .size = 2}, {.name = "NMTIPORETI", .size = 40},
      {.name = "CDPRODUTO", .size = 10}, {.name = "QTPREVISRETI", .type = F},
      {.name = "QTEXTRARETI", .type = F}, {.name = "QTDEVOLVRETI", .type = F},
      {.name = "QTRETIRADA", .type = F}, {.name = "VRUNILANCTO", .type = F},
      {.name = "CDFILICPLA", .size = 4}, {.name = "DTCONSPLAN", .type = D},
      {.name = "NRCONSPLAN", .size = 10}, {.name = "CDSERVCPLA", .size = 5},
      {.name = "NMSERVICO", .size = 40}, {.name = "CDTIPOPRAT", .size = 2},
      {.name = "NMTIPOPRAT", .size = 15}, {.name = "CDPRATO", .size = 10},
      {.name = "NMPRATO", .size = 40},   {.name = "CDFILAUXPRAT", .size = 4},
  };
  if (apportionment) {
    f.push_back({.name = "CDNMSERVICO", .size = 50});
    f.push_back({.name = "IDRATEIO", .size = 1});
    f.push_back({.name = "QTPREVITOTAL", .type = F});
    f.push_back({.name = "QTRETITOTAL", .type = F});
  }
  if (movement) {
    f.push_back({.name = "CDFILIMOVI", .size = 4});
    f.push_back({.name = "DTLANCMOVI", .type = D});
  }
  const FieldType location = apportionment ? S : X;
  f.push_back({.name = "CDALMOXARIFE", .type = location, .size = 6});
  f.push_back({.name = "CDLOCALESTOQ", .type = location, .size = 6});
  f.push_back({.name = "NRLOTEESTQ", .type = location, .size = 20});
  f.push_back({.name = "NRSUBLOTE", .type = location, .size = 4});
  return f;
}

std::vector<Layout> MakeLayouts() {
  return {
      {"cdsRetGeralAgrup",
       {
           {.name = "CDARVPROD", .size = 20, .label = "Código", .displayWidth = 20},
           {.name = "NMPRODUTO", .size = 50, .label = "Nome", .displayWidth = 48},
           {.name = "SGUNIDADE", .size = 10, .label = "UN", .displayWidth = 10},
           {.name = "CDTIPORETI", .size = 2, .label = "Tipo", .displayWidth = 2, .visible = false},
           {.name = "NMTIPORETI", .size = 40, .label = "Tipo", .displayWidth = 16},
           {.name = "CDPRODUTO", .size = 10, .label = "Código", .visible = false},
           Quantity("QTPREVISRETI", "Prevista"),
           Quantity("QTEXTRARETI", "Extra"),
           Quantity("QTDEVOLVRETI", "Devolvida", kQtyEdit, 999999999.99999),
           Quantity("QTRETIRADA", "Consumida"),
           Quantity("VRUNILANCTO", "Valor Unit.", kQty),
           Hidden("CDALMOXARIFE", S, 6),
           Hidden("CDLOCALESTOQ", S, 6),
           Hidden("NRLOTEESTQ", S, 20),
           Hidden("NRSUBLOTE", S, 4),
           Hidden("NRLINHA", F),
           Quantity("VRSALDOEST", "Saldo Estoq", kQty),
       },
       "CDARVPROD"},
      {"cdsRetGeralAgrupAux",
       {{.name = "CDARVPROD", .size = 20},   {.name = "NMPRODUTO", .size = 50},
        {.name = "SGUNIDADE", .size = 10},   {.name = "CDTIPORETI", .size = 2},
        {.name = "CDPRODUTO", .size = 10},   {.name = "NMTIPORETI", .size = 40},
        {.name = "QTPREVISRETI", .type = F}, {.name = "QTEXTRARETI", .type = F},
        {.name = "QTDEVOLVRETI", .type = F}, {.name = "QTRETIRADA", .type = F},
        {.name = "VRUNILANCTO", .type = F},  {.name = "CDALMOXARIFE", .size = 6},
        {.name = "CDLOCALESTOQ", .size = 6}, {.name = "NRLOTEESTQ", .size = 20},
        {.name = "NRSUBLOTE", .size = 4},    {.name = "NRLINHA", .type = F}},
       "CDARVPROD"},
      {"cdsRetGeral", WithdrawalRow(false, false)},
      {"cdsRateioGeral", WithdrawalRow(true, false)},
      // The hand-over rows for screen PLA08002 also carry the stock movement.
      {"cdsRatRetGeral", WithdrawalRow(true, true)},
      {"cdsTipoReti",
       {{.name = "CDTIPORETI", .size = 2, .label = "Código"},
        {.name = "NMTIPORETI", .size = 40, .label = "Descrição"}}},
      {"cdsParametro",
       {{.name = "IDUTREQUPRAT", .size = 1},
        {.name = "CDTPRCONSFIX", .size = 2},
        {.name = "CDPRACONSFIX", .size = 10},
        {.name = "CDTPRCONSPER", .size = 2},
        {.name = "CDPRACONSPER", .size = 10},
        {.name = "CDFILIAL", .size = 4, .displayWidth = 6},
        {.name = "CDPARPLANEJA", .size = 1},
        {.name = "IDORDEREQU", .size = 1},
        {.name = "NRNIVEREQU", .size = 1},
        {.name = "CDTPRETIPADR", .size = 2},
        {.name = "IDVISUAQTEST", .size = 1}}},
      {"cdsParamEstoque",
       {{.name = "IDORDEREQU", .size = 1},   {.name = "NRNIVEREQU", .size = 1},
        {.name = "IDUTREQUPRAT", .size = 1}, {.name = "IDUTCODBARRA", .size = 1},
        {.name = "IDESTONLINE", .size = 1},  {.name = "IDPERMESTNEG", .size = 1},
        {.name = "IDCTRLESTQ", .size = 1},   {.name = "IDLANCDTMEN", .size = 1},
        {.name = "IDLANCDTMAI", .size = 1},  {.name = "CDFILIAL", .size = 4, .displayWidth = 6},
        {.name = "IDCONAUTIRRG", .size = 1}, {.name = "DTPROCESSA", .type = D},
        {.name = "NRDIASSAID", .type = F},   {.name = "NRDIASSAIDPD", .type = F},
        Hidden("IDUTCODBARFI", S, 1),         {.name = "IDCARDIFRETI", .size = 1},
        {.name = "CDTPRETIPADR", .size = 2}, {.name = "IDVISUAQTEST", .size = 1},
        {.name = "CDTIPCUSTEST", .size = 2}, {.name = "IDPERMVISPOSEST", .size = 1}}},
      {"cdsParamPlaneja",
       {{.name = "CDFILIPADRAO", .size = 4},
        {.name = "IDEXIBESALDOESTRETI", .size = 1},
        {.name = "IDEXIBESALDOESTPADR", .size = 1},
        {.name = "IDRATEIORETGER", .size = 1}}},
      {"cdsPosEstDia",
       {{.name = "CDPRODUTO", .size = 10},
        {.name = "NMPRODUTO", .size = 50},
        {.name = "SGUNIDADE", .size = 10},
        {.name = "VRFATOCONV", .type = F},
        {.name = "QTESTOQDIA", .type = F},
        {.name = "IDCNTRESTOQ", .size = 1},
        {.name = "CDPRODESTO", .size = 10},
        {.name = "VRCUSTPROD", .type = F}}},
      {"cdsVdRetDia", {{.name = "CDSERVFILI", .size = 5}, {.name = "NMSERVICO", .size = 40}}},
      {"cdsServIrreg", {{.name = "CDSERVFILI", .size = 50}}},
      {"cdsVdPratoPratoGeral", {{.name = "QTIDBLOQALTPRA", .size = 8, .readOnly = true}}},
      {"cdsVdQntReti", {{.name = "QNTMOVI", .type = F}}},
      {"cdsAuxLocalizacao",
       {{.name = "CDFILIMOVI", .size = 4},
        {.name = "DTLANCMOVI", .type = D},
        {.name = "CDPRODUTO", .size = 10},
        {.name = "CDARVPROD", .size = 20},
        {.name = "NMPRODUTO", .size = 50},
        {.name = "CDALMOXARIFE", .size = 6},
        {.name = "CDLOCALESTOQ", .size = 6},
        {.name = "NRLOTEESTQ", .size = 20},
        {.name = "NRSUBLOTE", .size = 4}}},
      {"qryPesqProduto",
       {{.name = "CDARVPROD", .size = 20, .label = "Código"},
        {.name = "CDPRODUTO", .size = 10, .label = "Código", .displayWidth = 15, .visible = false,
         .required = true},
        Hidden("CDPRODESTO", S, 10),
        {.name = "NMPRODUTO", .size = 50, .label = "Nome", .required = true},
        Hidden("SGUNIDADE", S, 10),
        Hidden("VRFATOCONV", F),
        {.name = "CDNVPRODUTO", .size = 1, .visible = false, .required = true}}},
  };
}

}  // namespace

const std::vector<Layout>& WithdrawalLayouts() {
  static const std::vector<Layout> layouts = MakeLayouts();
  return layouts;
}

}  // namespace rg
