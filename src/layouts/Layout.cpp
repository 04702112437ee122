/*
 * Finds layouts by name in the tables of both screens and turns them into the fields of a
 * TDataSet. A set normally passes its own name to FindLayout, and the entry found is applied field
 * by field, followed by the sort order and the filter options. The tables stay unchanged, so many
 * sets can be built from one entry. FieldDefsOf gives the bare definitions, without display
 * attributes, to code that needs no set.
 */
#include "layouts/Layout.h"

#include <string>

#include "platform/Errors.h"

namespace rg {

// Defined by each screen's table of layouts.
const std::vector<Layout>& WithdrawalLayouts();
const std::vector<Layout>& ApportionmentLayouts();

const Layout* FindLayout(std::string_view setName) {
  // The withdrawal table comes first, so it wins if both tables hold a name. The comparison is
  // exact, letter case included.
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
  for (const LayoutField& entry : layout.fields) {
    // AddField raises on an open set and on a duplicate name, so the set must be closed. Fields
    // are numbered in the order of the layout.
    TField& field = set.AddField(FieldDef{std::string(entry.name), entry.type, entry.size});
    field.DisplayLabel = std::string(entry.label);
    field.DisplayWidth = entry.displayWidth;
    field.Visible = entry.visible;
    field.DisplayFormat = std::string(entry.displayFormat);
    field.EditFormat = std::string(entry.editFormat);
    // Zero stands for no limit and must not be stored as one, or the field would be given a
    // maximum of 0.
    if (entry.maxValue != 0) field.MaxValue = entry.maxValue;
    field.ReadOnly = entry.readOnly;
    field.Required = entry.required;
  }
  if (!layout.indexFieldNames.empty()) set.SetIndexFieldNames(layout.indexFieldNames);
  // The screens filter on codes, and a code may end in '*': it is a code, not a prefix.
  set.SetFilterOptions({.noPartialCompare = true});
}

void ApplyLayout(TDataSet& set) {
  const Layout* layout = FindLayout(set.Name());
  // Without this a misspelt set name would leave a set with no fields, and the failure would show
  // only later, when it is opened.
  if (!layout) throw EDatabaseError(ErrorText(ErrorCode::NoFieldLayout, {set.Name()}));
  ApplyLayout(set, *layout);
}

std::vector<FieldDef> FieldDefsOf(const Layout& layout) {
  std::vector<FieldDef> defs;
  for (const LayoutField& entry : layout.fields)
    defs.push_back(FieldDef{std::string(entry.name), entry.type, entry.size});
  return defs;
}

}  // namespace rg
