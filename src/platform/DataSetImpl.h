#pragma once
// Inside of TDataSet, shared by the files that implement it. Each record is a row of
// values, in a list by slot; the view is a list of slots, so moving the cursor never
// copies a record. Slots are never reused while the set holds its
// records, which makes a slot (offset by the load generation) a stable bookmark; a
// deleted record's values stay where they were until the next load.
#include <memory>
#include <string>
#include <vector>

#include "platform/DataSet.h"
#include "platform/DataSetSlotList.h"
#include "platform/FilterExpression.h"
#include "platform/RecordIndex.h"

namespace rg {

struct TDataSet::Impl {
  explicit Impl(TDataSet& owner) : self(owner) {}

  enum class Status : uint8_t { Pending, Live, Dead };
  enum class Change : uint8_t { None, Inserted, Modified, Deleted };
  struct Slot {
    int64_t seq;  // position in load/insertion order, with gaps for inserts
    Status status;
    Change change;
  };
  static constexpr int64_t kSeqGap = int64_t{1} << 20;

  TDataSet& self;

  // Layout: the fields, then packet fields the layout does not have.
  std::vector<std::unique_ptr<TField>> fields;
  bool persistent = false;
  std::vector<FieldDef> extras;
  size_t width = 0;

  // Records: the values of each slot, in field order. A packet handed over gives its
  // rows as they are.
  std::vector<rg::Row> records;
  std::vector<Slot> slots;
  Bookmark idBase = 0;
  SlotList natural;  // live slots in load/insertion order
  SlotList view;     // filtered, ordered; rebuilt by Sync when stale
  // A new filter only marks the view stale: switching a filter off, setting another
  // and switching it on again then costs the records found, not a copy of them all.
  bool viewStale = false;
  int cur = -1;
  bool bof = true, eof = true;

  TDataSetState state = TDataSetState::Inactive;
  // Edit writes into an overlay so the stored record stays the snapshot to compare
  // with; an insert writes straight into its pending slot.
  std::vector<Variant> overlay;
  std::vector<uint8_t> touched;
  std::vector<int> touchedList;
  uint32_t editSlot = 0;
  int64_t insertBefore = -1;  // slot the pending insert goes before, -1 at the end
  bool modified = false;

  std::string filterText;
  std::shared_ptr<const FilterExpression> filter;
  bool filtered = false;
  TFilterOptions filterOptions;
  std::string indexFieldNames;
  std::vector<int> orderFields;
  std::vector<std::unique_ptr<RecordIndex>> indexes;

  // Data is the packet handed out last, brought up to date: an unchanged set hands the
  // same packet again (the screens refresh their copies often), and while nobody else
  // holds it, a few changes are patched into it instead of building it anew.
  mutable std::shared_ptr<DataPacket> packet;
  mutable std::vector<uint32_t> packetSlots;  // slot of each row of the packet
  mutable std::vector<uint32_t> packetStale;  // slots whose values changed since
  mutable bool packetRowsMoved = false;       // records inserted or deleted since
  void ValuesChanged(uint32_t slot);
  void RecordsMoved() {
    if (packet) packetRowsMoved = true;
  }
  void ForgetPacket() const;
  void PatchPacket() const;

  int changeCount = 0;
  int disableCount = 0;
  TDataSetState stateWhenDisabled = TDataSetState::Inactive;
  std::vector<DataSetObserver*> observers;
  int64_t displaySlot = -1;

  Variant* Row(uint32_t slot) { return records[slot].data(); }
  const Variant* Row(uint32_t slot) const { return records[slot].data(); }
  bool Editing() const { return state == TDataSetState::Edit || state == TDataSetState::Insert; }
  const Variant& EffectiveValue(uint32_t slot, int field) const;

  void Fire(const Event& event) {
    if (event) event(self);
  }
  template <typename F>
  void Notify(F&& call);
  void NotifyState();
  void NotifyChanged();
  void NotifyScrolled();
  // Rows by their 0-based position in the view; see DataSetObserver for when.
  void NotifyRowInserting(int position);
  void NotifyRowInserted(int position);
  void NotifyRowDeleting(int position);
  void NotifyRowDeleted(int position);
  void NotifyRowValuesChanged(int position);
  void NotifyRowsChanged();

  void CheckActive() const;  // also brings a stale view up to date
  void Sync() const {
    if (viewStale) const_cast<Impl*>(this)->RebuildStaleView();
  }
  void RebuildStaleView();
  void SetCursor(int position);  // clears Bof/Eof
  void ResetCursorToFirst();

  // Layout helpers.
  std::vector<int> ResolveFields(std::string_view list) const;  // EDatabaseError
  // Screens locate by the same key list again and again: the last one is remembered.
  const std::vector<int>& LocateFields(std::string_view list);
  std::string lastLocateList;
  std::vector<int> lastLocateFields;
  FilterExpression::FieldLookup Lookup() const;
  void RecomputeWidth() { width = fields.size() + extras.size(); }

  // View maintenance (DataSetView.cpp).
  bool Less(uint32_t a, uint32_t b) const;
  bool Matches(uint32_t slot) const;
  void RebuildView();
  int ViewPosition(uint32_t slot) const;  // -1 when not in the view
  // Positions remembered per slot. An entry is trusted only after checking it against
  // the view, so a stale one costs a search, never a wrong answer; the table is rebuilt
  // once searches have been frequent enough to pay for it.
  mutable std::vector<uint32_t> positionOf;
  mutable size_t positionMisses = 0;
  // `changed`: the post changed the stored values (an edit) or made the record (an insert).
  void PlaceAfterPost(uint32_t slot, bool changed);
  void LeaveView(int position);
  std::vector<uint32_t> FilterCandidates() const;
  RecordIndex& IndexFor(const std::vector<int>& fields, bool caseInsensitive);
  void IndexAdd(uint32_t slot);
  void IndexRemove(uint32_t slot);

  // Records.
  size_t NaturalPosition(uint32_t slot) const;  // by its seq; natural.size() when absent
  uint32_t NewPendingSlot();
  void NaturalInsert(uint32_t slot, int64_t beforeSlot);
  void NaturalErase(uint32_t slot);
  void ClearRecords();
  void ClearEdit();
  void DiscardPendingInsert();
  bool CommitEdit();  // whether a stored value changed
  void CommitInsert();
  void CheckRequired() const;
  void LogChange(uint32_t slot, Change change);
};

template <typename F>
void TDataSet::Impl::Notify(F&& call) {
  if (disableCount > 0) return;
  const std::vector<DataSetObserver*> copy = observers;
  for (DataSetObserver* o : copy)
    if (std::find(observers.begin(), observers.end(), o) != observers.end()) call(*o);
}

}  // namespace rg
