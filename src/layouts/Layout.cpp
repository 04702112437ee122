#include "layouts/Layout.h"

#include <string>

#include "platform/Errors.h"

namespace rg {

// Defined by each screen's table of layouts.
const std::vector<Layout>& WithdrawalLayouts();
const std::vector<Layout>& ApportionmentLayouts();

const Layout* FindLayout(std::string_view setName) {
  for (const auto* table : {&WithdrawalLayouts(), &ApportionmentLayouts()})
    for (const Layout& layout : *table)
      if (layout.name == setName) return &layout;
  return nullptr;
}

std::vector<std::string_view> LayoutNames() {
  std::vector<std::string_view> names;
  for (const auto* table : {&WithdrawalLayouts(), &ApportionmentLayouts()})
    for (const Layout& layout : *table) names.push_back(layout.name);
  return names;
}

void ApplyLayout(TDataSet& set, const Layout& layout) {
  for (const FieldSpec& spec : layout.fields) {
    TField& field = set.AddField(FieldDef{std::string(spec.name), spec.type, spec.size});
    field.DisplayLabel = std::string(spec.label);
    field.DisplayWidth = spec.displayWidth;
    field.Visible = spec.visible;
    field.DisplayFormat = std::string(spec.displayFormat);
    field.EditFormat = std::string(spec.editFormat);
    if (spec.maxValue != 0) field.MaxValue = spec.maxValue;
    field.ReadOnly = spec.readOnly;
    field.Required = spec.required;
  }
  if (!layout.indexFieldNames.empty()) set.SetIndexFieldNames(layout.indexFieldNames);
}

void ApplyLayout(TDataSet& set) {
  const Layout* layout = FindLayout(set.Name());
  if (!layout) throw EDatabaseError("No field layout for the record set " + set.Name());
  ApplyLayout(set, *layout);
}

std::vector<FieldDef> FieldDefsOf(const Layout& layout) {
  std::vector<FieldDef> defs;
  for (const FieldSpec& spec : layout.fields)
    defs.push_back(FieldDef{std::string(spec.name), spec.type, spec.size});
  return defs;
}

}  // namespace rg
