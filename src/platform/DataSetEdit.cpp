// Editing of TDataSet: the states, their events and the change log.
#include <algorithm>

#include "platform/DataSet.h"
#include "platform/DataSetImpl.h"
#include "platform/Errors.h"

namespace rg {

using Status = TDataSet::Impl::Status;
using Change = TDataSet::Impl::Change;

// The slot number doubles as the index into `records`, so both lists grow together. The 0 is only
// a placeholder: the real seq comes from NaturalInsert when the insert is committed, and until
// then the slot is not in `natural`.
uint32_t TDataSet::Impl::NewPendingSlot() {
  const auto slot = static_cast<uint32_t>(slots.size());
  slots.push_back({0, Status::Pending, Change::None});
  records.emplace_back(width);
  return slot;
}

// A binary search that relies on `natural` being in ascending seq. The slot found is compared with
// the one asked for, because a pending slot's placeholder seq can match another record's.
size_t TDataSet::Impl::NaturalPosition(uint32_t slot) const {
  const int64_t seq = slots[slot].seq;
  const size_t at = natural.LowerBound([this, seq](uint32_t a) { return slots[a].seq < seq; });
  return at < natural.size() && natural[at] == slot ? at : natural.size();
}

void TDataSet::Impl::NaturalInsert(uint32_t slot, int64_t beforeSlot) {
  // The negative test must come first, as it guards the array access. A record that was deleted
  // while the insert was pending can no longer anchor it, so the new one goes to the end.
  if (beforeSlot < 0 || slots[beforeSlot].status != Status::Live || natural.empty()) {
    slots[slot].seq = natural.empty() ? 0 : slots[natural.Back()].seq + kSeqGap;
    natural.PushBack(slot);
    return;
  }
  const size_t at = NaturalPosition(static_cast<uint32_t>(beforeSlot));
  const int64_t next = slots[beforeSlot].seq;
  // At the front a neighbour two gaps lower is assumed, so the new record lands exactly one gap
  // before the first. Between seqs 0 and 1048576 it gets 524288.
  const int64_t prev = at == 0 ? next - 2 * kSeqGap : slots[natural[at - 1]].seq;
  if (next - prev < 2) {
    // No room left between the two: renumber once, which keeps later inserts cheap.
    int64_t seq = 0;
    natural.ForEach([&](uint32_t s) { slots[s].seq = seq, seq += kSeqGap; });
    // The order of the list has not changed and every gap is now kSeqGap, so this second call
    // finds room and goes no deeper.
    NaturalInsert(slot, beforeSlot);
    return;
  }
  slots[slot].seq = prev + (next - prev) / 2;
  natural.Insert(at, slot);
}

void TDataSet::Impl::NaturalErase(uint32_t slot) {
  const size_t at = NaturalPosition(slot);
  if (at < natural.size()) natural.Erase(at);
}

void TDataSet::Impl::ClearRecords() {
  ForgetPacket();
  // Has to read the slot count before `slots` is cleared. With 5 slots held the base rises by 5,
  // so bookmarks of the old records do not match new ones.
  idBase += static_cast<Bookmark>(slots.size());
  records.clear();
  slots.clear();
  natural.Clear();
  view.Clear();
  viewStale = false;
  for (auto& index : indexes) index->Clear();
  changeCount = 0;
  cur = -1;
  bof = eof = true;
}

void TDataSet::Impl::ClearEdit() {
  // Depends on `state` still being Insert. Post switches to Browse beforehand, which is how a
  // committed record escapes being discarded.
  if (state == TDataSetState::Insert) DiscardPendingInsert();
  for (int i : touchedList) {
    touched[i] = 0;
    overlay[i] = Variant();
  }
  touchedList.clear();
  modified = false;
  if (Editing()) state = TDataSetState::Browse;
}

void TDataSet::Impl::DiscardPendingInsert() {
  const int position = cur;
  if (position >= 0 && position < static_cast<int>(view.size()) && view[position] == editSlot)
    LeaveView(position);
  else
    SetCursor(position);
  // The slot is retired, not removed, since later slot numbers must keep their meaning. Its values
  // are nulled.
  slots[editSlot].status = Status::Dead;
  std::fill_n(Row(editSlot), width, Variant());
}

void TDataSet::Impl::CheckRequired() const {
  const uint32_t slot = editSlot;
  for (const auto& f : fields)
    if (f->Required && EffectiveValue(slot, f->Index()).IsNull())
      throw EDatabaseError(ErrorText(ErrorCode::MustBeFilled, {f->Caption()}),
                           self.Name() + ": Field '" + f->FieldName() + "' must have a value");
}

// `changeCount` is the number of slots whose change is not None. Inserting and then deleting a
// record goes 0, 1, 0; editing a stored record and then deleting it counts once, as Deleted. An
// edit of an inserted record leaves it Inserted.
void TDataSet::Impl::LogChange(uint32_t slot, Change change) {
  Slot& s = slots[slot];
  const bool counted = s.change != Change::None;
  if (change == Change::Deleted && s.change == Change::Inserted) {
    s.change = Change::None;  // never reached the baseline: nothing to report
    --changeCount;
    return;
  }
  if (!self.LogChanges) return;
  if (change == Change::Modified && counted) return;
  if (!counted) ++changeCount;
  s.change = change;
}

bool TDataSet::Impl::CommitEdit() {
  Variant* row = Row(editSlot);
  bool changed = false;
  for (int i : touchedList) changed = changed || !(overlay[i] == row[i]);
  if (!changed) return false;  // snapshot and compare: writing the same values changes nothing
  bool reindex = false;
  for (const auto& index : indexes)
    for (int i : touchedList) reindex = reindex || index->UsesField(i);
  // The index entry must go while the row still holds the old values and return once the new ones
  // are in, otherwise it would stay filed under the old key.
  if (reindex) IndexRemove(editSlot);
  for (int i : touchedList) row[i] = std::move(overlay[i]);
  if (reindex) IndexAdd(editSlot);
  LogChange(editSlot, Change::Modified);
  ValuesChanged(editSlot);
  return true;
}

// The record has to be Live and have its seq before the rest of the set takes it up.
// `insertBefore` was fixed when the insert began.
void TDataSet::Impl::CommitInsert() {
  slots[editSlot].status = Status::Live;
  NaturalInsert(editSlot, insertBefore);
  IndexAdd(editSlot);
  LogChange(editSlot, Change::Inserted);
  RecordsMoved();
}

void TDataSet::Edit() {
  Impl& d = *impl_;
  d.CheckActive();
  if (d.Editing()) return;
  if (d.view.empty()) return Insert();
  d.Fire(BeforeEdit);
  // Read after BeforeEdit, so a handler that moved the cursor decides which record is edited.
  d.editSlot = d.view[d.cur];
  d.overlay.resize(d.width);
  d.touched.assign(d.width, 0);
  d.touchedList.clear();
  d.modified = false;
  d.state = TDataSetState::Edit;
  d.NotifyState();
  d.Fire(AfterEdit);
}

namespace {

void BeginInsert(TDataSet& set, TDataSet::Impl& d, bool append) {
  d.CheckActive();
  set.CheckBrowseMode();
  d.Fire(set.BeforeInsert);
  d.Fire(set.BeforeScroll);
  const int oldCur = d.cur;
  const bool oldBof = d.bof, oldEof = d.eof;
  const int position = append || d.cur < 0 ? static_cast<int>(d.view.size()) : d.cur;
  // Remembers a slot, not a position, because positions shift while slots stay fixed. In an empty
  // view `cur` is -1, and the record goes to position 0 and to the end of the load order.
  d.insertBefore = append || d.cur < 0 ? int64_t{-1} : int64_t{d.view[d.cur]};
  d.editSlot = d.NewPendingSlot();
  d.NotifyRowInserting(position);
  d.view.Insert(static_cast<size_t>(position), d.editSlot);
  d.cur = position;
  d.bof = d.eof = false;
  d.state = TDataSetState::Insert;
  d.modified = false;
  d.NotifyRowInserted(position);
  d.NotifyState();
  try {
    d.Fire(set.OnNewRecord);
  } catch (...) {
    // ClearEdit takes the blank row out of the view first; only then do the saved cursor and
    // Bof/Eof values fit the view again.
    d.ClearEdit();
    d.cur = oldCur, d.bof = oldBof, d.eof = oldEof;
    d.NotifyState();
    throw;
  }
  // Defaults set by OnNewRecord are not the user's changes: an insert nobody touched
  // afterwards still vanishes when the cursor moves on.
  d.modified = false;
  d.NotifyRowsChanged();
  d.Fire(set.AfterInsert);
  d.Fire(set.AfterScroll);
}

}  // namespace

void TDataSet::Insert() {
  BeginInsert(*this, *impl_, false);
}
void TDataSet::Append() {
  BeginInsert(*this, *impl_, true);
}

void TDataSet::Post() {
  Impl& d = *impl_;
  d.CheckActive();
  if (!d.Editing())
    throw EDatabaseError(ErrorCode::InternalError, name_ + ": Dataset not in edit or insert mode");
  // Runs before BeforePost, so a handler there cannot supply a missing required value. A throw
  // here or in the handler leaves the edit open with its values.
  d.CheckRequired();
  d.Fire(BeforePost);
  // Kept in a local for PlaceAfterPost, which runs when the edit has already been closed.
  const uint32_t slot = d.editSlot;
  bool changed = true;
  if (d.state == TDataSetState::Insert)
    d.CommitInsert();
  else
    changed = d.CommitEdit();
  d.state = TDataSetState::Browse;  // before ClearEdit, so the posted insert is kept
  d.ClearEdit();
  d.PlaceAfterPost(slot, changed);
  d.NotifyState();
  d.NotifyRowsChanged();
  d.Fire(AfterPost);
}

void TDataSet::Cancel() {
  Impl& d = *impl_;
  // Does nothing outside an edit, even on a closed set, where most other operations check that the
  // set is active first.
  if (!d.Editing()) return;
  d.Fire(BeforeCancel);
  d.ClearEdit();
  d.NotifyState();
  d.NotifyRowsChanged();
  d.Fire(AfterCancel);
}

void TDataSet::Delete() {
  Impl& d = *impl_;
  d.CheckActive();
  // An unposted record was never stored, so dropping it runs the cancel events and not the delete
  // ones.
  if (d.state == TDataSetState::Insert) return Cancel();
  if (d.view.empty())
    throw EDatabaseError(ErrorCode::InternalError,
                         name_ + ": Cannot perform this operation on an empty dataset");
  d.Fire(BeforeDelete);
  d.Fire(BeforeScroll);
  const bool wasEditing = d.Editing();
  // Taken after both events, since their handlers may have moved the cursor.
  const int position = d.cur;
  const uint32_t slot = d.view[position];
  d.NotifyRowDeleting(position);
  // Needs the stored values, which an open edit has not touched because its changes sit in the
  // overlay.
  d.IndexRemove(slot);
  d.NaturalErase(slot);
  d.LogChange(slot, Change::Deleted);
  d.slots[slot].status = Status::Dead;
  d.RecordsMoved();
  d.view.Erase(static_cast<size_t>(position));
  d.SetCursor(position);
  d.ClearEdit();  // an edit's unposted values go with the row
  d.NotifyRowDeleted(position);
  if (wasEditing) d.NotifyState();
  d.NotifyRowsChanged();
  d.Fire(AfterDelete);
  d.Fire(AfterScroll);
}

bool TDataSet::Modified() const {
  return impl_->modified;
}

// An exception from Post or Cancel passes through, so the caller's move or insert does not happen
// and the edit can continue.
void TDataSet::CheckBrowseMode() {
  Impl& d = *impl_;
  d.CheckActive();
  if (!d.Editing()) return;
  if (d.modified)
    Post();
  else
    Cancel();
}

void TDataSet::Refresh() {
  Impl& d = *impl_;
  d.CheckActive();
  CheckBrowseMode();
  d.Fire(BeforeRefresh);
  d.NotifyChanged();
  d.Fire(AfterRefresh);
}

int TDataSet::ChangeCount() const {
  return impl_->changeCount;
}

void TDataSet::MergeChangeLog() {
  Impl& d = *impl_;
  // The present content becomes the baseline: a record inserted before the merge and deleted after
  // it now counts as one change, not none.
  for (auto& s : d.slots) s.change = Change::None;
  d.changeCount = 0;
}

}  // namespace rg
