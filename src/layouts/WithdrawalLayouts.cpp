// Record sets of screen PLA08000.
#include "layouts/LayoutTable.h"

namespace rg {
namespace {

// The display form: thousands grouped, and five decimals even when they are zero.
constexpr std::string_view kQty = "#,##0.00000";
// The form used while typing has the same five decimals but no grouping, so the user does not edit
// around separators: 1234.5 is offered as 1234.50000.
constexpr std::string_view kQtyEdit = "##0.00000";

// A visible number column with a label. Most callers accept the defaults, which are the ungrouped
// edit form and no upper limit. QTDEVOLVRETI passes 999999999.99999, nine digits before the point
// and five after, while VRUNILANCTO and VRSALDOEST pass kQty and so keep the grouping in their
// edit form as well.
LayoutField Quantity(std::string_view name, std::string_view label,
                     std::string_view edit = kQtyEdit, double maxValue = 0) {
  return {.name = name,
          .type = kNumber,
          .label = label,
          .displayFormat = kQty,
          .editFormat = edit,
          .maxValue = maxValue};
}

// Detail, apportionment and hand-over rows share most fields; `extra` are the fields
// only the latter two have, `movement` those only the hand-over has, and the location
// fields are fixed-length in the detail rows alone.
std::vector<LayoutField> WithdrawalRow(bool apportionment, bool movement) {
  // These 22 fields open each variant, so their positions 0 to 21 are the same in all three. With
  // the additions below, detail rows come to 26 fields, apportionment rows to 30 and hand-over
  // rows to 32.
  std::vector<LayoutField> fields = {
      Hidden("NRRETGERAL", kText, 10), Text("CDARVPROD", 20),  Text("NMPRODUTO", 50),
      Text("SGUNIDADE", 10),           Text("CDTIPORETI", 2),  Text("NMTIPORETI", 40),
      Text("CDPRODUTO", 10),           Number("QTPREVISRETI"), Number("QTEXTRARETI"),
      Number("QTDEVOLVRETI"),          Number("QTRETIRADA"),   Number("VRUNILANCTO"),
      Text("CDFILICPLA", 4),           Date("DTCONSPLAN"),     Text("NRCONSPLAN", 10),
      Text("CDSERVCPLA", 5),           Text("NMSERVICO", 40),  Text("CDTIPOPRAT", 2),
      Text("NMTIPOPRAT", 15),          Text("CDPRATO", 10),    Text("NMPRATO", 40),
      Text("CDFILAUXPRAT", 4),
  };
  // These take positions 22 to 25. The 30 names that result match those of DistributionRow in the
  // other screen's table, in the same order, so a change here usually needs one there.
  if (apportionment) {
    fields.push_back(Text("CDNMSERVICO", 50));
    fields.push_back(Text("IDRATEIO", 1));
    fields.push_back(Number("QTPREVITOTAL"));
    fields.push_back(Number("QTRETITOTAL"));
  }
  // Passed as true only together with `apportionment`. The two fields take positions 26 and 27,
  // which moves the location fields from 26 to 28; code that goes by position must not assume one
  // place for both kinds of row.
  if (movement) {
    fields.push_back(Text("CDFILIMOVI", 4));
    fields.push_back(Date("DTLANCMOVI"));
  }
  // A fixed-length value is blank-padded to its size, so a two-letter code in a field of 6 carries
  // four blanks, and a plain text field holds just the two letters. Comparing location codes
  // between detail and apportionment rows has to allow for that.
  const FieldType location = apportionment ? kText : kFixedText;
  // Written out because Text always gives the plain type, while here the type depends on the kind
  // of row. The sizes 6, 6, 20 and 4 are the same in both cases.
  fields.push_back({.name = "CDALMOXARIFE", .type = location, .size = 6});
  fields.push_back({.name = "CDLOCALESTOQ", .type = location, .size = 6});
  fields.push_back({.name = "NRLOTEESTQ", .type = location, .size = 20});
  fields.push_back({.name = "NRSUBLOTE", .type = location, .size = 4});
  return fields;
}

// Each entry has a name, its fields and, optionally, the field it is sorted by. Only the two
// grouped sets name one, CDARVPROD; the others keep whatever order their rows have. Fields made
// with Text, Number or Date are visible but carry no label, width or format, and Hidden ones are
// there for the code alone.
std::vector<Layout> MakeLayouts() {
  // The two grouped sets are close but not equal. The auxiliary one has 16 fields and lacks
  // VRSALDOEST, and it puts CDPRODUTO at position 4 and NMTIPORETI at 5, where the first has them
  // the other way round. Move values between them by field name, not by position. A name must also
  // be unique within this table, since FindLayout stops at the first match.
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
           Hidden("CDALMOXARIFE", kText, 6),
           Hidden("CDLOCALESTOQ", kText, 6),
           Hidden("NRLOTEESTQ", kText, 20),
           Hidden("NRSUBLOTE", kText, 4),
           Hidden("NRLINHA", kNumber),
           Quantity("VRSALDOEST", "Saldo Estoq", kQty),
       },
       "CDARVPROD"},
      {"cdsRetGeralAgrupAux",
       {Text("CDARVPROD", 20), Text("NMPRODUTO", 50), Text("SGUNIDADE", 10), Text("CDTIPORETI", 2),
        Text("CDPRODUTO", 10), Text("NMTIPORETI", 40), Number("QTPREVISRETI"),
        Number("QTEXTRARETI"), Number("QTDEVOLVRETI"), Number("QTRETIRADA"), Number("VRUNILANCTO"),
        Text("CDALMOXARIFE", 6), Text("CDLOCALESTOQ", 6), Text("NRLOTEESTQ", 20),
        Text("NRSUBLOTE", 4), Number("NRLINHA")},
       "CDARVPROD"},
      {"cdsRetGeral", WithdrawalRow(false, false)},
      {"cdsRateioGeral", WithdrawalRow(true, false)},
      // The hand-over rows for screen PLA08002 also carry the stock movement.
      {"cdsRatRetGeral", WithdrawalRow(true, true)},
      {"cdsTipoReti",
       {{.name = "CDTIPORETI", .size = 2, .label = "Código"},
        {.name = "NMTIPORETI", .size = 40, .label = "Descrição"}}},
      {"cdsParametro",
       {Text("IDUTREQUPRAT", 1),
        Text("CDTPRCONSFIX", 2),
        Text("CDPRACONSFIX", 10),
        Text("CDTPRCONSPER", 2),
        Text("CDPRACONSPER", 10),
        {.name = "CDFILIAL", .size = 4, .displayWidth = 6},
        Text("CDPARPLANEJA", 1),
        Text("IDORDEREQU", 1),
        Text("NRNIVEREQU", 1),
        Text("CDTPRETIPADR", 2),
        Text("IDVISUAQTEST", 1)}},
      {"cdsParamEstoque",
       {Text("IDORDEREQU", 1),
        Text("NRNIVEREQU", 1),
        Text("IDUTREQUPRAT", 1),
        Text("IDUTCODBARRA", 1),
        Text("IDESTONLINE", 1),
        Text("IDPERMESTNEG", 1),
        Text("IDCTRLESTQ", 1),
        Text("IDLANCDTMEN", 1),
        Text("IDLANCDTMAI", 1),
        {.name = "CDFILIAL", .size = 4, .displayWidth = 6},
        Text("IDCONAUTIRRG", 1),
        Date("DTPROCESSA"),
        Number("NRDIASSAID"),
        Number("NRDIASSAIDPD"),
        Hidden("IDUTCODBARFI", kText, 1),
        Text("IDCARDIFRETI", 1),
        Text("CDTPRETIPADR", 2),
        Text("IDVISUAQTEST", 1),
        Text("CDTIPCUSTEST", 2),
        Text("IDPERMVISPOSEST", 1)}},
      {"cdsParamPlaneja",
       {Text("CDFILIPADRAO", 4), Text("IDEXIBESALDOESTRETI", 1), Text("IDEXIBESALDOESTPADR", 1),
        Text("IDRATEIORETGER", 1)}},
      {"cdsPosEstDia",
       {Text("CDPRODUTO", 10), Text("NMPRODUTO", 50), Text("SGUNIDADE", 10), Number("VRFATOCONV"),
        Number("QTESTOQDIA"), Text("IDCNTRESTOQ", 1), Text("CDPRODESTO", 10),
        Number("VRCUSTPROD")}},
      {"cdsVdRetDia", {Text("CDSERVFILI", 5), Text("NMSERVICO", 40)}},
      {"cdsServIrreg", {Text("CDSERVFILI", 50)}},
      {"cdsVdPratoPratoGeral", {{.name = "QTIDBLOQALTPRA", .size = 8, .readOnly = true}}},
      {"cdsVdQntReti", {Number("QNTMOVI")}},
      {"cdsAuxLocalizacao",
       {Text("CDFILIMOVI", 4), Date("DTLANCMOVI"), Text("CDPRODUTO", 10), Text("CDARVPROD", 20),
        Text("NMPRODUTO", 50), Text("CDALMOXARIFE", 6), Text("CDLOCALESTOQ", 6),
        Text("NRLOTEESTQ", 20), Text("NRSUBLOTE", 4)}},
      {"qryPesqProduto",
       {{.name = "CDARVPROD", .size = 20, .label = "Código"},
        {.name = "CDPRODUTO",
         .size = 10,
         .label = "Código",
         .displayWidth = 15,
         .visible = false,
         .required = true},
        Hidden("CDPRODESTO", kText, 10),
        {.name = "NMPRODUTO", .size = 50, .label = "Nome", .required = true},
        Hidden("SGUNIDADE", kText, 10),
        Hidden("VRFATOCONV", kNumber),
        {.name = "CDNVPRODUTO", .size = 1, .visible = false, .required = true}}},
  };
}

}  // namespace

// The table is made on the first call and then shared, so a TDataSet can be laid out during
// start-up without depending on the order in which globals are initialised. The names are views of
// string literals, which last as long as the program does.
const std::vector<Layout>& WithdrawalLayouts() {
  static const std::vector<Layout> layouts = MakeLayouts();
  return layouts;
}

}  // namespace rg
