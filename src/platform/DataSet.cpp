/*
 * Implements the part of TDataSet that deals with fields, opening and closing, the cursor,
 * observers and access to the current record. Records sit in slots, and `view` lists the slots
 * that are shown, in order; the cursor `cur` is a position in that list, with -1 for none. Fields
 * are declared while the set is closed, Open builds the view, and reads then go from the cursor
 * through the view to a slot. Changes to an existing record wait in an overlay, and observers and
 * event handlers are told as the state, the rows or the cursor change.
 */
#include "platform/DataSet.h"

#include <algorithm>

#include "platform/DataSetImpl.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {

const char* StateName(TDataSetState state) {
  switch (state) {
    case TDataSetState::Inactive:
      return "inactive";
    case TDataSetState::Browse:
      return "browse";
    case TDataSetState::Edit:
      return "edit";
    case TDataSetState::Insert:
      return "insert";
  }
  return "unknown";
}

namespace {
// CurrentValue returns a reference, so it needs a null that outlives the call for when there is no
// row to read.
const Variant kNull;
}

void TDataSet::Impl::NotifyState() {
  Notify([this](DataSetObserver& o) { o.StateChanged(self); });
}
void TDataSet::Impl::NotifyChanged() {
  Notify([this](DataSetObserver& o) { o.DataSetChanged(self); });
}
void TDataSet::Impl::NotifyScrolled() {
  Notify([this](DataSetObserver& o) { o.Scrolled(self); });
}
// Positions inside the set start at 0, while observers get record numbers that start at 1. The row
// notices below add the 1 in the same way.
void TDataSet::Impl::NotifyRowInserting(int position) {
  Notify([this, position](DataSetObserver& o) { o.RowInserting(self, position + 1); });
}
void TDataSet::Impl::NotifyRowInserted(int position) {
  Notify([this, position](DataSetObserver& o) { o.RowInserted(self, position + 1); });
}
void TDataSet::Impl::NotifyRowDeleting(int position) {
  Notify([this, position](DataSetObserver& o) { o.RowDeleting(self, position + 1); });
}
void TDataSet::Impl::NotifyRowDeleted(int position) {
  Notify([this, position](DataSetObserver& o) { o.RowDeleted(self, position + 1); });
}
void TDataSet::Impl::NotifyRowValuesChanged(int position) {
  Notify([this, position](DataSetObserver& o) { o.RowValuesChanged(self, position + 1); });
}
void TDataSet::Impl::NotifyRowsChanged() {
  Notify([this](DataSetObserver& o) { o.RowsChanged(self); });
}

// Methods call this before they read `view` or `cur`. The state is tested first, so a closed set
// raises before Sync does any work on the view.
void TDataSet::Impl::CheckActive() const {
  if (state == TDataSetState::Inactive)
    throw EDatabaseError(ErrorCode::InternalError,
                         self.Name() + ": Cannot perform this operation on a closed dataset");
  Sync();
}

// The flag is cleared before the work, so a check made during the rebuild does not find the view
// stale again. The cursor goes to the first row; the record it stood on before is not looked up.
void TDataSet::Impl::RebuildStaleView() {
  viewStale = false;
  RebuildView();
  ResetCursorToFirst();
}

// A position outside the view is brought to the nearest end: with 5 rows, 9 becomes 4 and -3
// becomes 0, and both flags are off. An empty view gives -1 with both flags on, and MoveBy relies
// on that.
void TDataSet::Impl::SetCursor(int position) {
  cur = view.empty() ? -1 : std::clamp(position, 0, static_cast<int>(view.size()) - 1);
  bof = eof = view.empty();
}

// Unlike SetCursor(0), this also reports the beginning, so a loop that runs backwards from here
// stops at once.
void TDataSet::Impl::ResetCursorToFirst() {
  cur = view.empty() ? -1 : 0;
  bof = true;
  eof = view.empty();
}

// Turns a list of names into field indexes in the order of the list. An unknown name raises
// through FieldByName.
std::vector<int> TDataSet::Impl::ResolveFields(std::string_view list) const {
  std::vector<int> result;
  for (const std::string& name : SplitList(list)) result.push_back(self.FieldByName(name).Index());
  return result;
}

// The function returned keeps `this`, so it must not be used after the set is gone. An unknown
// name gives an empty result, which leaves the reaction to the caller.
FilterExpression::FieldLookup TDataSet::Impl::Lookup() const {
  return [this](std::string_view name) -> std::optional<FilterExpression::FieldRef> {
    if (TField* f = self.FindField(name)) return FilterExpression::FieldRef{f->Index(), f->Def()};
    return std::nullopt;
  };
}

// While a record is edited, its changed fields are read from the overlay and the rest from the
// stored row, which still has the old values. An inserted record has no overlay: its values are in
// the row itself.
const Variant& TDataSet::Impl::EffectiveValue(uint32_t slot, int field) const {
  if (state == TDataSetState::Edit && slot == editSlot && touched[field]) return overlay[field];
  return Row(slot)[field];
}

TDataSet::TDataSet(std::string name)
    : name_(std::move(name)), impl_(std::make_unique<Impl>(*this)) {}

TDataSet::~TDataSet() {
  // Works on a copy because an observer may call RemoveObserver from the callback and shift the
  // list under the loop. `impl_` still exists here, as members are destroyed only after this body.
  const std::vector<DataSetObserver*> copy = impl_->observers;
  for (DataSetObserver* o : copy) o->DataSetDestroying(*this);
}

// Layout.

TField& TDataSet::AddField(FieldDef def) {
  Impl& d = *impl_;
  if (d.state != TDataSetState::Inactive)
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Cannot add field '" + def.name + "' to an open dataset");
  // Only the first declared field gets here with `persistent` off. The packet's fields are
  // destroyed, so references to them end with this call.
  if (!d.persistent) d.fields.clear();  // fields taken from a packet give way to a layout
  if (FindField(def.name))
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Duplicate field name '" + def.name + "'");
  d.persistent = true;
  d.extras.clear();
  d.ForgetPacket();  // an inactive set's packet has the layout it was built with
  // Each field is allocated on its own, so the reference returned stays valid while later calls
  // make the vector grow.
  d.fields.push_back(
      std::make_unique<TField>(*this, std::move(def), static_cast<int>(d.fields.size())));
  d.RecomputeWidth();
  return *d.fields.back();
}

TField& TDataSet::AddStringField(const std::string& name, int size) {
  return AddField({name, FieldType::String, size});
}
TField& TDataSet::AddFixedStringField(const std::string& name, int size) {
  return AddField({name, FieldType::FixedString, size});
}
TField& TDataSet::AddFloatField(const std::string& name) {
  return AddField({name, FieldType::Float, 0});
}
TField& TDataSet::AddIntegerField(const std::string& name) {
  return AddField({name, FieldType::Integer, 0});
}
TField& TDataSet::AddBooleanField(const std::string& name) {
  return AddField({name, FieldType::Boolean, 0});
}
TField& TDataSet::AddDateTimeField(const std::string& name) {
  return AddField({name, FieldType::DateTime, 0});
}

size_t TDataSet::FieldCount() const {
  return impl_->fields.size();
}

TField& TDataSet::Fields(size_t index) const {
  if (index >= impl_->fields.size())
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Field index " + std::to_string(index) + " out of range");
  return *impl_->fields[index];
}

TField* TDataSet::FindField(std::string_view name) const {
  for (const auto& f : impl_->fields)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError(ErrorCode::InternalError,
                       name_ + ": Field '" + std::string(name) + "' not found");
}

std::vector<FieldDef> TDataSet::FieldDefs() const {
  std::vector<FieldDef> defs;
  for (const auto& f : impl_->fields) defs.push_back(f->Def());
  return defs;
}

// Life cycle.

void TDataSet::CreateDataSet() {
  // Tested before Close, so a set without fields raises here and its state is left alone. An open
  // set loses its records in Close and starts again empty.
  if (impl_->fields.empty())
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Cannot create a dataset without fields");
  Close();
  Open();
}

void TDataSet::Open() {
  Impl& d = *impl_;
  if (d.state != TDataSetState::Inactive) return;
  if (d.fields.empty())
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Cannot open a dataset without fields");
  // The set is still inactive here, so a handler may add fields. That is why the width is computed
  // afterwards.
  d.Fire(BeforeOpen);
  d.RecomputeWidth();
  // The state changes before the view is built and the observers are told, so whoever reacts to
  // the notices finds an open set with its cursor in place.
  d.state = TDataSetState::Browse;
  d.RebuildView();
  d.ResetCursorToFirst();
  d.NotifyState();
  d.NotifyChanged();
  d.Fire(AfterOpen);
}

void TDataSet::Close() {
  Impl& d = *impl_;
  if (d.state == TDataSetState::Inactive) return;
  // The handler still sees the records and a pending edit. After it the edit is dropped, not
  // stored, so a caller who wants to keep it must post before closing.
  d.Fire(BeforeClose);
  d.ClearEdit();
  d.ClearRecords();
  d.state = TDataSetState::Inactive;
  d.NotifyState();
  d.NotifyChanged();
  d.Fire(AfterClose);
}

bool TDataSet::Active() const {
  return impl_->state != TDataSetState::Inactive;
}

void TDataSet::SetActive(bool active) {
  active ? Open() : Close();
}

void TDataSet::EmptyDataSet() {
  Impl& d = *impl_;
  d.CheckActive();
  // Ends a pending edit while its record still exists; afterwards the edit would point at a slot
  // that has been cleared.
  Cancel();
  d.ClearRecords();
  d.ResetCursorToFirst();
  d.NotifyChanged();
}

TDataSetState TDataSet::State() const {
  return impl_->state;
}

// Cursor.

void TDataSet::First() {
  Impl& d = *impl_;
  d.CheckActive();
  CheckBrowseMode();
  d.Fire(BeforeScroll);
  // Read after the browse check and the BeforeScroll handler, since either may move the cursor.
  // Observers hear of a scroll only if the row really changed, but the two scroll events fire in
  // both cases.
  const int before = d.cur;
  d.ResetCursorToFirst();
  if (d.cur != before) d.NotifyScrolled();
  d.Fire(AfterScroll);
}

void TDataSet::Last() {
  Impl& d = *impl_;
  d.CheckActive();
  CheckBrowseMode();
  d.Fire(BeforeScroll);
  const int before = d.cur;
  // With no rows this gives -1, the mark for no record. The end flag is set at once here, whereas
  // Next sets it only when it tries to go past the last row.
  d.cur = static_cast<int>(d.view.size()) - 1;
  d.bof = d.view.empty();
  d.eof = true;
  if (d.cur != before) d.NotifyScrolled();
  d.Fire(AfterScroll);
}

void TDataSet::Next() {
  MoveBy(1);
}
void TDataSet::Prior() {
  MoveBy(-1);
}

void TDataSet::MoveBy(int distance) {
  Impl& d = *impl_;
  d.CheckActive();
  CheckBrowseMode();
  d.Fire(BeforeScroll);
  const int before = d.cur;
  // With 3 rows and the cursor on the last, position 2, Next aims at 3: the cursor stays at 2 and
  // the end flag goes on. A loop that runs until Eof therefore handles the last row before it
  // stops. In an empty view both flags are on, so the block is skipped and clamp never gets an
  // upper bound of -1.
  if ((distance > 0 && !d.eof) || (distance < 0 && !d.bof)) {
    const int last = static_cast<int>(d.view.size()) - 1;
    const int target = d.cur + distance;
    d.bof = d.eof = false;
    if (target > last) d.eof = true;
    if (target < 0) d.bof = true;
    d.cur = std::clamp(target, 0, last);
  }
  if (d.cur != before) d.NotifyScrolled();
  d.Fire(AfterScroll);
}

bool TDataSet::Bof() const {
  impl_->Sync();
  return impl_->bof;
}

bool TDataSet::Eof() const {
  impl_->Sync();
  return impl_->eof;
}

int TDataSet::RecNo() const {
  impl_->Sync();
  // An open but empty set also gives 0, because its cursor is -1.
  return impl_->state == TDataSetState::Inactive ? 0 : impl_->cur + 1;
}

void TDataSet::SetRecNo(int recNo) {
  Impl& d = *impl_;
  d.CheckActive();
  CheckBrowseMode();
  d.Fire(BeforeScroll);
  const int before = d.cur;
  // A number outside the view does not raise: 0 goes to the first row, and anything too large goes
  // to the last.
  d.SetCursor(recNo - 1);
  if (d.cur != before) d.NotifyScrolled();
  d.Fire(AfterScroll);
}

int TDataSet::RecordCount() const {
  impl_->Sync();
  return static_cast<int>(impl_->view.size());
}

bool TDataSet::IsEmpty() const {
  return RecordCount() == 0;
}

Bookmark TDataSet::GetBookmark() const {
  const Impl& d = *impl_;
  d.Sync();
  if (d.cur < 0) return -1;
  // The bookmark names the slot and not the position, so it still finds the record after the view
  // is sorted anew. With an `idBase` of 100 and slot 7 it is 107, and BookmarkValid subtracts the
  // base to get 7 back.
  return d.idBase + d.view[d.cur];
}

bool TDataSet::BookmarkValid(Bookmark bookmark) const {
  const Impl& d = *impl_;
  const Bookmark slot = bookmark - d.idBase;
  // The range is tested before the slot is looked at, so -1 from an empty set and numbers from
  // elsewhere are simply not valid. A record that a filter hides can still be live here.
  return slot >= 0 && slot < static_cast<Bookmark>(d.slots.size()) &&
         d.slots[slot].status == Impl::Status::Live;
}

void TDataSet::GotoBookmark(Bookmark bookmark) {
  Impl& d = *impl_;
  d.CheckActive();
  CheckBrowseMode();
  const int position =
      BookmarkValid(bookmark) ? d.ViewPosition(static_cast<uint32_t>(bookmark - d.idBase)) : -1;
  // Raised for a dead bookmark and also for a live record without a place in the view. It happens
  // before BeforeScroll, so a failed jump fires no scroll event.
  if (position < 0)
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Record not found (the bookmark is no longer valid)");
  d.Fire(BeforeScroll);
  const int before = d.cur;
  d.SetCursor(position);
  d.bof = d.eof = false;
  if (d.cur != before) d.NotifyScrolled();
  d.Fire(AfterScroll);
}

// Observers and display updates.

void TDataSet::DisableControls() {
  Impl& d = *impl_;
  // Calls may be nested. Only the outermost one notes the state, which EnableControls later
  // compares with.
  if (d.disableCount++ == 0) d.stateWhenDisabled = d.state;
}

void TDataSet::EnableControls() {
  Impl& d = *impl_;
  // A call without a matching DisableControls does nothing, and inner calls only count down. The
  // last one sends a single change notice for everything that happened meanwhile, preceded by a
  // state notice if the state is now different.
  if (d.disableCount == 0 || --d.disableCount > 0) return;
  if (d.state != d.stateWhenDisabled) d.NotifyState();
  d.NotifyChanged();
}

bool TDataSet::ControlsDisabled() const {
  return impl_->disableCount > 0;
}

void TDataSet::AddObserver(DataSetObserver* observer) {
  auto& list = impl_->observers;
  // Null and an observer already listed are ignored, so each observer is told once and one
  // RemoveObserver is enough.
  if (observer && std::find(list.begin(), list.end(), observer) == list.end())
    list.push_back(observer);
}

void TDataSet::RemoveObserver(DataSetObserver* observer) {
  auto& list = impl_->observers;
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// Field access.

const Variant& TDataSet::CurrentValue(int fieldIndex) const {
  const Impl& d = *impl_;
  d.Sync();
  // While a DisplayRowScope is alive, reads go to its row and not to the cursor's, so a grid can
  // draw other rows without moving the cursor. If the slot no longer exists, the value is null.
  if (d.displaySlot >= 0) {
    if (d.displaySlot >= static_cast<int64_t>(d.slots.size())) return kNull;
    return d.EffectiveValue(static_cast<uint32_t>(d.displaySlot), fieldIndex);
  }
  d.CheckActive();
  if (d.cur < 0) return kNull;
  return d.EffectiveValue(d.view[d.cur], fieldIndex);
}

// Stores a value for the record being edited or inserted. A write during drawing is refused,
// because reads then refer to another row than the one under edit.
void TDataSet::WriteCurrentValue(int fieldIndex, Variant value) {
  Impl& d = *impl_;
  TField& field = Fields(static_cast<size_t>(fieldIndex));
  if (d.displaySlot >= 0)
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Field '" + field.FieldName() +
                             "' cannot be modified while a grid row is being drawn");
  if (!d.Editing())
    throw EDatabaseError(ErrorCode::InternalError, name_ + ": Dataset not in edit or insert mode");
  // A new record is written directly. For an existing one the value goes to the overlay, so the
  // stored row keeps its old values for a cancel.
  if (d.state == TDataSetState::Insert) {
    d.Row(d.editSlot)[fieldIndex] = std::move(value);
  } else {
    d.overlay[fieldIndex] = std::move(value);
    // The list gets each changed field once, however often it is written, so it can be walked
    // without meeting duplicates.
    if (!d.touched[fieldIndex]) {
      d.touched[fieldIndex] = 1;
      d.touchedList.push_back(fieldIndex);
    }
  }
  // Set even if the new value equals the old one. The field's own handler runs before the
  // observers, so they see what it may have changed further.
  d.modified = true;
  if (field.OnChange) field.OnChange(field);
  d.Notify([&](DataSetObserver& o) { o.RecordChanged(*this, &field); });
}

DisplayRowScope::DisplayRowScope(TDataSet& set, int recNo) : set_(set) {
  TDataSet::Impl& d = *set.impl_;
  d.CheckActive();
  // Row numbers start at 1 here, so 0 and anything above the row count raise before the set is
  // redirected.
  if (recNo < 1 || recNo > static_cast<int>(d.view.size()))
    throw EDatabaseError(ErrorCode::InternalError, set.Name() + ": Row " + std::to_string(recNo) +
                                                       " is outside the view (1.." +
                                                       std::to_string(d.view.size()) + ")");
  previous_ = d.displaySlot;
  d.displaySlot = d.view[recNo - 1];
}

DisplayRowScope::~DisplayRowScope() {
  // Puts back the earlier redirection and not simply none, so scopes can be nested as long as the
  // inner one ends first.
  set_.impl_->displaySlot = previous_;
}

}  // namespace rg
