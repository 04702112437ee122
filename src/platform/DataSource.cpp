/*
 * Stands between one data set and whatever shows it: the source observes the set and passes its
 * notifications on. A notification first calls OnStateChange or OnDataChange, for the events that
 * have a handler, and then goes to the listeners in the order they were added. SetDataSet moves
 * the registration from one set to the next, and the destructor withdraws it. Both use dataSet_,
 * which therefore has to point to a living set or be null.
 */
#include <algorithm>

#include "platform/DataSet.h"

namespace rg {

TDataSource::TDataSource(std::string name) : name_(std::move(name)) {}

TDataSource::~TDataSource() {
  // Without this the set would go on notifying a destroyed source. After DataSetDestroying the
  // pointer is null and there is nothing to withdraw from.
  if (dataSet_) dataSet_->RemoveObserver(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  // Setting the same set again neither registers twice nor tells the listeners of a change.
  if (dataSet == dataSet_) return;
  TDataSet* previous = dataSet_;
  if (previous) previous->RemoveObserver(this);
  // The pointer changes before anyone is told, so a handler that calls State() gets the state of
  // the new set, or Inactive when there is none.
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  // Controls bound here show the new set from now on, or none: they are told with the
  // set they showed until now.
  if (TDataSet* told = dataSet_ ? dataSet_ : previous) DataSetChanged(*told);
}

TDataSetState TDataSource::State() const {
  return dataSet_ ? dataSet_->State() : TDataSetState::Inactive;
}

void TDataSource::AddListener(DataSetObserver* listener) {
  // With null and duplicates kept out, Relay can dereference each entry unchecked, a listener
  // hears an event once, and one RemoveListener undoes repeated adds.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TDataSource::RemoveListener(DataSetObserver* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

namespace {

template <typename F>
void Relay(const std::vector<DataSetObserver*>& listeners, F&& call) {
  // A listener may add or remove listeners while it is called, which would invalidate an iteration
  // over listeners_ itself. The round goes to those registered when it began.
  const std::vector<DataSetObserver*> copy = listeners;
  for (DataSetObserver* l : copy) call(*l);
}

}  // namespace

void TDataSource::StateChanged(TDataSet& set) {
  if (OnStateChange) OnStateChange(*this);
  Relay(listeners_, [&](DataSetObserver& l) { l.StateChanged(set); });
}

void TDataSource::DataSetChanged(TDataSet& set) {
  // The null field says that the change is not confined to one field; RecordChanged passes on the
  // field it was given.
  if (OnDataChange) OnDataChange(*this, nullptr);
  Relay(listeners_, [&](DataSetObserver& l) { l.DataSetChanged(set); });
}

// The events of a single row go to the listeners alone, without a call of OnDataChange.
void TDataSource::RowInserting(TDataSet& set, int recNo) {
  Relay(listeners_, [&](DataSetObserver& l) { l.RowInserting(set, recNo); });
}

void TDataSource::RowInserted(TDataSet& set, int recNo) {
  Relay(listeners_, [&](DataSetObserver& l) { l.RowInserted(set, recNo); });
}

void TDataSource::RowDeleting(TDataSet& set, int recNo) {
  Relay(listeners_, [&](DataSetObserver& l) { l.RowDeleting(set, recNo); });
}

void TDataSource::RowDeleted(TDataSet& set, int recNo) {
  Relay(listeners_, [&](DataSetObserver& l) { l.RowDeleted(set, recNo); });
}

void TDataSource::RowValuesChanged(TDataSet& set, int recNo) {
  Relay(listeners_, [&](DataSetObserver& l) { l.RowValuesChanged(set, recNo); });
}

// The screen's handler hears of the operation once, when it has ended, as it hears of a
// change of the whole view.
void TDataSource::RowsChanged(TDataSet& set) {
  if (OnDataChange) OnDataChange(*this, nullptr);
  Relay(listeners_, [&](DataSetObserver& l) { l.RowsChanged(set); });
}

void TDataSource::Scrolled(TDataSet& set) {
  if (OnDataChange) OnDataChange(*this, nullptr);
  Relay(listeners_, [&](DataSetObserver& l) { l.Scrolled(set); });
}

void TDataSource::RecordChanged(TDataSet& set, TField* field) {
  if (OnDataChange) OnDataChange(*this, field);
  Relay(listeners_, [&](DataSetObserver& l) { l.RecordChanged(set, field); });
}

void TDataSource::DataSetDestroying(TDataSet& set) {
  Relay(listeners_, [&](DataSetObserver& l) { l.DataSetDestroying(set); });
  // Cleared after the relay, so that listeners can still reach the set through this source while
  // they let go of it. From then on State() answers Inactive and the destructor leaves the set
  // alone.
  dataSet_ = nullptr;
}

}  // namespace rg
