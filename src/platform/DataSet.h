#pragma once
// The in-memory record set the screens keep everything in: typed fields in layout
// order, a current record, states browse/edit/insert with every before/after event,
// parsed filters, indexes, locate, a change log and packets in and out.
//
// Contracts the screens rely on:
// - moving the cursor while editing posts first (or cancels an untouched insert);
// - `Edit` on an empty set starts an insert;
// - an exception in a Before* handler leaves state and values as they were;
// - filters are parsed into an expression tree, a quoted literal is compared by the
//   field's type, and a refused filter leaves the set as it was;
// - an index keeps the view ordered; equality filters and locates on indexed or
//   previously searched fields cost in proportion to the rows found;
// - deleting a record costs O(log N) at any size, inserting one O(log N) amortised, and
//   `Data` after a few changes patches the packet it handed out last unless someone
//   still holds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/FilterExpression.h"
#include "platform/Variant.h"

namespace rg {

class TDataSet;

enum class TDataSetState { Inactive, Browse, Edit, Insert };
const char* StateName(TDataSetState state);  // "inactive", "browse", "edit", "insert"

class TField {
 public:
  TField(TDataSet& owner, FieldDef def, int index);

  const std::string& FieldName() const { return def_.name; }
  FieldType DataType() const { return def_.type; }
  int Size() const { return def_.size; }
  const FieldDef& Def() const { return def_; }
  int Index() const { return index_; }  // position in the layout
  TDataSet& DataSet() const { return owner_; }

  // Display attributes, read by grids and lookup dialogs.
  std::string DisplayLabel;  // empty: the field name is shown
  std::string DisplayFormat;
  std::string EditFormat;
  int DisplayWidth = 0;  // 0: the size (strings) or 10
  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;
  std::optional<double> MaxValue;
  std::string EditMask;

  // Runs after a value has been written into the current record.
  std::function<void(TField&)> OnChange;

  const std::string& Caption() const { return DisplayLabel.empty() ? def_.name : DisplayLabel; }

  // Values of the current record. Writing needs edit or insert state (EDatabaseError
  // otherwise), a read-only field refuses writes, a text longer than the size is cut
  // and a fixed-length text is padded with blanks to its size.
  Variant Value() const;
  void SetValue(const Variant& value);
  bool IsNull() const;
  void Clear();

  // A null reads as "" / 0 / false / day 0.
  std::string AsString() const;
  double AsFloat() const;
  int64_t AsInteger() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  void SetAsString(std::string_view text);  // converted to the field's type (EConvertError)
  void SetAsFloat(double value);
  void SetAsInteger(int64_t value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(TDateTime value);

  // Text as the grid shows it (DisplayFormat) and as the cell editor starts (EditFormat).
  std::string DisplayText() const;
  std::string EditText() const;
  // Text the user typed: "" clears, numbers read with the regional decimal separator.
  // Raises EConvertError ("'abc' is not a valid floating point value") and leaves the
  // value unchanged.
  void SetText(std::string_view text);

 private:
  TDataSet& owner_;
  FieldDef def_;
  int index_;
};

// Told of changes by the set; the data source and the grid's adapters listen.
// Rows are told by their position in the view (1-based, as RecNo), with the filter and
// the order applied. A row entering or leaving the view is told twice, just before and
// just after, with no event of the set's in between; the view is the old one during
// the first call and the new one, cursor included, during the second.
class DataSetObserver {
 public:
  virtual ~DataSetObserver() = default;
  virtual void StateChanged(TDataSet&) {}
  // The view changed as a whole: open, close, load, empty, filter, order, refresh, and
  // the end of suspended display updates.
  virtual void DataSetChanged(TDataSet&) {}
  // A record being inserted enters the view at `recNo`, a posted record moves there in
  // the order.
  virtual void RowInserting(TDataSet&, int /*recNo*/) {}
  virtual void RowInserted(TDataSet&, int /*recNo*/) {}
  // A record leaves the view: deleted, cancelled while being inserted, posted with
  // values the filter refuses, or on its way to another place in the order.
  virtual void RowDeleting(TDataSet&, int /*recNo*/) {}
  virtual void RowDeleted(TDataSet&, int /*recNo*/) {}
  // A post changed the stored values of the record at `recNo` and left it there.
  virtual void RowValuesChanged(TDataSet&, int /*recNo*/) {}
  // An insert, post, cancel or delete has ended, after its rows were told one by one.
  // The current row redraws here (a cancelled edit shows its stored values again); an
  // observer that does not follow rows redraws the whole view.
  virtual void RowsChanged(TDataSet& set) { DataSetChanged(set); }
  // The cursor moved to another record.
  virtual void Scrolled(TDataSet&) {}
  // A value of the current record changed; `field` is null for the whole record.
  virtual void RecordChanged(TDataSet&, TField*) {}
  // The set is being destroyed; it forgets its observers right after this.
  virtual void DataSetDestroying(TDataSet&) {}
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

using Bookmark = int64_t;  // stable identity of a record while the set holds it

class TDataSet {
 public:
  using Event = std::function<void(TDataSet&)>;

  explicit TDataSet(std::string name = {});
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  const std::string& Name() const { return name_; }

  // Layout. Persistent fields are added before the set is opened and kept in this order;
  // a packet loaded later must carry each of them.
  TField& AddField(FieldDef def);
  TField& AddStringField(const std::string& name, int size);
  TField& AddFixedStringField(const std::string& name, int size);
  TField& AddFloatField(const std::string& name);
  TField& AddIntegerField(const std::string& name);
  TField& AddBooleanField(const std::string& name);
  TField& AddDateTimeField(const std::string& name);
  size_t FieldCount() const;
  TField& Fields(size_t index) const;
  TField& FieldByName(std::string_view name) const;  // EDatabaseError "Field 'X' not found"
  TField* FindField(std::string_view name) const;
  std::vector<FieldDef> FieldDefs() const;

  // Life cycle.
  void CreateDataSet();  // an empty, open set of the layout
  void Open();
  void Close();
  bool Active() const;
  void SetActive(bool active);
  void EmptyDataSet();  // removes every record and clears the change log
  TDataSetState State() const;

  // Cursor over the current view (filter and order applied).
  void First();
  void Last();
  void Next();
  void Prior();
  void MoveBy(int distance);
  bool Bof() const;
  bool Eof() const;
  // Moves run CheckBrowseMode first, then BeforeScroll, the move and AfterScroll (also
  // when the cursor cannot move further). Next on the last record sets Eof and stays.
  // A record being inserted is part of the view at its insert position until it is
  // posted (then it moves to its place in the order) or cancelled (then it vanishes),
  // so RecNo and RecordCount count it.
  int RecNo() const;         // 1-based position in the view, 0 when empty
  void SetRecNo(int recNo);  // clamped to the view
  int RecordCount() const;   // records in the view
  bool IsEmpty() const;
  Bookmark GetBookmark() const;
  bool BookmarkValid(Bookmark bookmark) const;
  void GotoBookmark(Bookmark bookmark);  // EDatabaseError when it is gone

  // Editing.
  void Edit();
  void Insert();  // a blank record at the cursor
  void Append();  // a blank record at the end
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const;
  void CheckBrowseMode();  // posts a modified edit, cancels an untouched one
  void Refresh();          // BeforeRefresh, AfterRefresh; the data stays as it is

  // Filter: "F = 'x' AND (G > 1 OR NOT H <= 2)". Raises EFilterError naming the
  // column of the fault and leaves the set as it was.
  const std::string& Filter() const;
  void SetFilter(std::string_view text);
  bool Filtered() const;
  void SetFiltered(bool filtered);
  // Letter case and the trailing '*' of text literals; a change applies at once.
  const TFilterOptions& FilterOptions() const;
  void SetFilterOptions(TFilterOptions options);

  // "F1;F2": the view kept in ascending order of those fields; "" restores load order.
  const std::string& IndexFieldNames() const;
  void SetIndexFieldNames(std::string_view fields);

  // `keyValues` is one value for one field or a variant array for several, each read as
  // its field's type. Searches the current view; on a match moves there (a scroll) and
  // answers true; otherwise answers false with the cursor where it was (BeforeScroll
  // has run, AfterScroll does not).
  bool Locate(std::string_view keyFields, const Variant& keyValues, LocateOptions options = {});

  // Change log.
  int ChangeCount() const;
  void MergeChangeLog();
  bool LogChanges = true;

  // Packets. `Data` is the whole content (every record, whatever the filter); setting it
  // replaces the content, matching fields by name. A packet that lacks a persistent
  // field raises EDatabaseError naming it and leaves the set as it was; further fields
  // of the packet are kept and travel along in `Data`. Setting Data opens the set.
  Variant Data() const;
  void SetData(const Variant& packet);
  // The same; a packet nobody else holds is taken apart into the set instead of copied,
  // so a large answer is not held twice.
  void SetData(Variant&& packet);
  // The same as SetData(source.Data()), copied record by record without building a
  // packet: the screens copy a set into another after every post, when no packet of
  // the source is at hand.
  void AssignData(const TDataSet& source);
  DataPacket ToPacket() const;
  void LoadFromPacket(const DataPacket& packet);
  void LoadFromPacket(DataPacket&& packet);  // the packet is freed as it loads

  // Display updates, counted: observers hear nothing until the outermost Enable.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const;

  void AddObserver(DataSetObserver* observer);
  void RemoveObserver(DataSetObserver* observer);

  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, OnNewRecord;
  Event BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel;
  Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;

  // For TField: values of the current record (or of the row a DisplayRowScope shows).
  // The write stores a value already converted to the field's type, then runs the
  // field's OnChange and tells the observers.
  const Variant& CurrentValue(int fieldIndex) const;
  void WriteCurrentValue(int fieldIndex, Variant value);

  // The inside, known only to the files that implement the set.
  struct Impl;

 private:
  friend class DisplayRowScope;
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

// While one lives, every field of the set reads the values of the row at `recNo` of the
// view (1-based) instead of the current record, without moving the cursor or running
// any event: a grid draws each row through the screen's drawing handler this way. The
// row being edited or inserted shows its unposted values; writes raise EDatabaseError.
// Scopes nest; each restores the row shown before it.
class DisplayRowScope {
 public:
  DisplayRowScope(TDataSet& set, int recNo);
  ~DisplayRowScope();
  DisplayRowScope(const DisplayRowScope&) = delete;
  DisplayRowScope& operator=(const DisplayRowScope&) = delete;

 private:
  TDataSet& set_;
  int64_t previous_;
};

// Keeps a set's display updates suspended for a scope (DisableControls and the matching
// EnableControls on every way out), so a walk over many records redraws nothing.
class ControlsDisabledScope {
 public:
  explicit ControlsDisabledScope(TDataSet& set) : set_(set) { set_.DisableControls(); }
  ~ControlsDisabledScope() { set_.EnableControls(); }
  ControlsDisabledScope(const ControlsDisabledScope&) = delete;
  ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

 private:
  TDataSet& set_;
};

// The platform's client data set: the record set above, under the name the screens use.
class TClientDataSet : public TDataSet {
 public:
  using TDataSet::TDataSet;
};

// Relays a set's notifications to the controls bound to it.
class TDataSource : public DataSetObserver {
 public:
  explicit TDataSource(std::string name = {});
  ~TDataSource() override;

  const std::string& Name() const { return name_; }
  TDataSet* DataSet() const { return dataSet_; }
  // Listeners hear a whole change: of the new set, or of the old one when unbound.
  void SetDataSet(TDataSet* dataSet);
  TDataSetState State() const;

  std::function<void(TDataSource&)> OnStateChange;
  // `field` is null when more than one value (or the cursor) changed.
  std::function<void(TDataSource&, TField*)> OnDataChange;

  // Controls (grids, edit boxes) listen here rather than on the set, so rebinding the
  // source to another set keeps them attached.
  void AddListener(DataSetObserver* listener);
  void RemoveListener(DataSetObserver* listener);

  void StateChanged(TDataSet& set) override;
  void DataSetChanged(TDataSet& set) override;
  void RowInserting(TDataSet& set, int recNo) override;
  void RowInserted(TDataSet& set, int recNo) override;
  void RowDeleting(TDataSet& set, int recNo) override;
  void RowDeleted(TDataSet& set, int recNo) override;
  void RowValuesChanged(TDataSet& set, int recNo) override;
  void RowsChanged(TDataSet& set) override;
  void Scrolled(TDataSet& set) override;
  void RecordChanged(TDataSet& set, TField* field) override;
  void DataSetDestroying(TDataSet& set) override;

 private:
  std::string name_;
  TDataSet* dataSet_ = nullptr;
  std::vector<DataSetObserver*> listeners_;
};

}  // namespace rg
