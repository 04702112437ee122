/*
 * Pins the order of data set events and what editing, navigation and deletion do to records,
 * cursor and state. Two tables drive parameterised tests: one compares the events of an operation
 * with an exact list, the other makes a handler raise partway and checks that nothing moved. Both
 * load the shared five-record packet, bring the set into a starting state and only then attach the
 * log, so the preparation is not recorded. The remaining tests cover pending edits, disabled
 * controls, data source relays and reading other rows for display.
 */
#include <gtest/gtest.h>

#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

// One operation with the exact list of events it must raise. An empty list means the call must be
// silent, as for Edit on a set that is already editing.
struct EventCase {
  const char* name;
  Steps before;  // not recorded
  Steps action;
  std::vector<std::string> events;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) {
  *os << c.name;
}

// Pending work is settled before the operation's own events: a modified record is posted, an
// untouched insert is cancelled. Append during a modified edit therefore gives BeforePost and
// AfterPost, then the five insert events. Inside an insert BeforeScroll follows BeforeInsert, and
// AfterScroll comes last. A Locate that finds nothing raises BeforeScroll alone, so handlers
// cannot count on the pair being complete.
const EventCase kEventCases[] = {
    {"Insert",
     Nothing,
     [](TDataSet& s) { s.Insert(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"AppendPostsPendingEdit",
     EditCode,
     [](TDataSet& s) { s.Append(); },
     {"BeforePost", "AfterPost", "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
      "AfterScroll"}},
    {"Edit", Nothing, [](TDataSet& s) { s.Edit(); }, {"BeforeEdit", "AfterEdit"}},
    {"EditWhileEditing", [](TDataSet& s) { s.Edit(); }, [](TDataSet& s) { s.Edit(); }, {}},
    {"EditOnEmptyInserts",
     [](TDataSet& s) { s.EmptyDataSet(); },
     [](TDataSet& s) { s.Edit(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"Post", EditCode, [](TDataSet& s) { s.Post(); }, {"BeforePost", "AfterPost"}},
    {"Cancel", EditCode, [](TDataSet& s) { s.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
    {"CancelInBrowse", Nothing, [](TDataSet& s) { s.Cancel(); }, {}},
    {"Delete",
     Nothing,
     [](TDataSet& s) { s.Delete(); },
     {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
    {"DeleteWhileInsertingCancels",
     [](TDataSet& s) { s.Insert(); },
     [](TDataSet& s) { s.Delete(); },
     {"BeforeCancel", "AfterCancel"}},
    {"NextPostsModifiedEdit",
     EditCode,
     [](TDataSet& s) { s.Next(); },
     {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
    {"NextCancelsUntouchedInsert",
     [](TDataSet& s) { s.Insert(); },
     [](TDataSet& s) { s.Next(); },
     {"BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
    {"NextOnLastStillScrolls",
     [](TDataSet& s) { s.Last(); },
     [](TDataSet& s) { s.Next(); },
     {"BeforeScroll", "AfterScroll"}},
    {"LocateFound",
     Nothing,
     [](TDataSet& s) { s.Locate("CODE", "D"); },
     {"BeforeScroll", "AfterScroll"}},
    {"LocateNotFound", Nothing, [](TDataSet& s) { s.Locate("CODE", "Z"); }, {"BeforeScroll"}},
    {"GotoBookmark",
     Nothing,
     [](TDataSet& s) {
       // The bookmark is that of the current record, so the scroll pair is expected even though
       // the cursor ends where it was.
       const Bookmark b = s.GetBookmark();
       s.GotoBookmark(b);
     },
     {"BeforeScroll", "AfterScroll"}},
    {"CloseAndReopen",
     Nothing,
     [](TDataSet& s) {
       // Reopened this way the set holds no records, as OperationsNeedAnOpenSet shows, and neither
       // half raises a scroll event.
       s.Close();
       s.Open();
     },
     {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}},
    {"Refresh", Nothing, [](TDataSet& s) { s.Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
};

class EventOrder : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventOrder, FollowsThePlatformOrder) {
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
  GetParam().before(set);
  EventLog log;
  log.Attach(set);
  GetParam().action(set);
  EXPECT_EQ(log.names, GetParam().events);
}

// The case name becomes part of the test name, so it must be unique within its table and contain
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Operations, EventOrder, ::testing::ValuesIn(kEventCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A Before* handler that raises stops the operation: the exception reaches the caller,
// state, cursor and values stay as they were and no After* event runs.
struct ThrowCase {
  const char* name;
  // Pointer to the event member to replace, which lets one test body hook a different event for
  // each case.
  TDataSet::Event TDataSet::*handler;
  bool abort;  // EAbort rather than an ordinary error
  Steps before;
  Steps action;
  // The state expected after the exception: Edit where the preparation left a pending edit, Browse
  // elsewhere, even for an insert stopped halfway.
  TDataSetState state;
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
  *os << c.name;
}

// The raise can come late. OnNewRecord runs after BeforeInsert and BeforeScroll, so the insert has
// to be taken back and the count must still be 5. In BeforePostStopsNavigation, First has to post
// the pending edit before it can move, so the refused post also keeps the cursor on record 2.
const ThrowCase kThrowCases[] = {
    {"BeforeInsert", &TDataSet::BeforeInsert, true, Nothing, [](TDataSet& s) { s.Insert(); },
     TDataSetState::Browse},
    {"BeforeScrollOfInsert", &TDataSet::BeforeScroll, false, Nothing,
     [](TDataSet& s) { s.Append(); }, TDataSetState::Browse},
    {"OnNewRecord", &TDataSet::OnNewRecord, false, Nothing, [](TDataSet& s) { s.Insert(); },
     TDataSetState::Browse},
    {"BeforeEdit", &TDataSet::BeforeEdit, true, Nothing, [](TDataSet& s) { s.Edit(); },
     TDataSetState::Browse},
    {"BeforePost", &TDataSet::BeforePost, true, EditCode, [](TDataSet& s) { s.Post(); },
     TDataSetState::Edit},
    {"BeforePostStopsNavigation", &TDataSet::BeforePost, false, EditCode,
     [](TDataSet& s) { s.First(); }, TDataSetState::Edit},
    {"BeforeDelete", &TDataSet::BeforeDelete, true, Nothing, [](TDataSet& s) { s.Delete(); },
     TDataSetState::Browse},
    {"BeforeScrollOfNext", &TDataSet::BeforeScroll, true, Nothing, [](TDataSet& s) { s.Next(); },
     TDataSetState::Browse},
    {"BeforeScrollOfLocate", &TDataSet::BeforeScroll, false, Nothing,
     [](TDataSet& s) { s.Locate("CODE", "D"); }, TDataSetState::Browse},
    {"BeforeCancel", &TDataSet::BeforeCancel, false, EditCode, [](TDataSet& s) { s.Cancel(); },
     TDataSetState::Edit},
};

class ThrowingHandler : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(ThrowingHandler, LeavesTheSetAsItWas) {
  const ThrowCase& c = GetParam();
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
  set.Next();  // on the second record, so a move would show
  c.before(set);
  // Taken after the preparation, so in the EditCode cases the unposted value is part of what must
  // survive.
  const int recNo = set.RecNo(), count = set.RecordCount(), changes = set.ChangeCount();
  const std::string code = set.FieldByName("CODE").AsString();
  EventLog log;
  log.Attach(set);
  // Assigned after Attach because it takes the place of the log's own handler for this event; the
  // other way round the log would replace it. The entry "raise" marks the spot among the recorded
  // names.
  set.*c.handler = [&](TDataSet&) {
    log.names.push_back("raise");
    if (c.abort) Abort();
    throw EDatabaseError("refused");
  };
  if (c.abort)
    EXPECT_THROW(c.action(set), EAbort);
  else
    EXPECT_THROW(c.action(set), EDatabaseError);

  EXPECT_EQ(set.State(), c.state);
  EXPECT_EQ(set.RecNo(), recNo);
  EXPECT_EQ(set.RecordCount(), count);
  EXPECT_EQ(set.ChangeCount(), changes);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), code);
  // With position 0, rfind matches only at the start, so a result of 0 means the name begins with
  // "After". Before* events that ran ahead of the exception are allowed.
  for (const std::string& name : log.names) EXPECT_NE(name.rfind("After", 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Handlers, ThrowingHandler, ::testing::ValuesIn(kThrowCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class EditingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AddLayout(set);
    set.LoadFromPacket(FivePacket());
  }
  TClientDataSet set{"cds"};
};

TEST_F(EditingFixture, NavigationPostsAModifiedRecord) {
  set.Edit();
  set.FieldByName("QTY").SetAsFloat(9);
  set.Next();
  EXPECT_EQ(set.State(), TDataSetState::Browse);
  EXPECT_EQ(set.RecNo(), 2);
  // Next has posted the edit and gone to record 2, so the stored value is read by going back to
  // record 1.
  set.First();
  EXPECT_EQ(set.FieldByName("QTY").AsFloat(), 9);
  EXPECT_EQ(set.ChangeCount(), 1);
}

TEST_F(EditingFixture, InsertWithOnlyDefaultsVanishesOnNavigation) {
  // Values written in this handler do not count as a modification, so leaving the record drops it
  // and the count returns to 5. The write to CODE after the second Insert does count, so
  // navigation posts that record and the count becomes 6.
  set.OnNewRecord = [](TDataSet& s) { s.FieldByName("NAME").SetAsString("default"); };
  set.Insert();
  EXPECT_FALSE(set.Modified());
  EXPECT_EQ(set.FieldByName("NAME").AsString(), "default");
  set.Last();
  EXPECT_EQ(set.RecordCount(), 5);
  EXPECT_EQ(set.ChangeCount(), 0);

  set.Insert();
  set.FieldByName("CODE").SetAsString("F");
  set.First();
  EXPECT_EQ(set.RecordCount(), 6);
  EXPECT_EQ(set.ChangeCount(), 1);
}

TEST_F(EditingFixture, InsertedRecordSitsAtItsPositionUntilCancelled) {
  // The codes are C, A, E, B, D, so record 3 is E. The new record takes position 3 and pushes E to
  // 4; Cancel removes it and makes E current again.
  set.SetRecNo(3);
  set.Insert();
  EXPECT_EQ(set.RecNo(), 3);
  EXPECT_EQ(set.RecordCount(), 6);
  EXPECT_FALSE(set.IsEmpty());
  set.FieldByName("CODE").SetAsString("new");
  // Collecting the codes must not navigate: a move would post the modified insert and leave Cancel
  // nothing to undo.
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"C", "A", "new", "E", "B", "D"}));
  set.Cancel();
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"C", "A", "E", "B", "D"}));
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "E");

  set.Append();
  EXPECT_EQ(set.RecNo(), 6);
  set.FieldByName("CODE").SetAsString("last");
  set.Post();
  EXPECT_EQ(Codes(set).back(), "last");
}

TEST_F(EditingFixture, DeleteMakesTheNextRecordCurrentOrThePreviousAtTheEnd) {
  // Deleting A leaves C, E, B, D with E current. Deleting D at the end leaves C, E, B, and the
  // cursor falls back to B at position 3.
  set.SetRecNo(2);
  set.Delete();
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "E");
  set.Last();
  set.Delete();
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "B");
  EXPECT_EQ(set.RecNo(), 3);
  while (!set.IsEmpty()) set.Delete();
  // An empty set reports record number 0 with Bof and Eof both true, and a further Delete raises
  // instead of doing nothing.
  EXPECT_EQ(set.RecNo(), 0);
  EXPECT_TRUE(set.Bof() && set.Eof());
  EXPECT_THROW(set.Delete(), EDatabaseError);
}

TEST_F(EditingFixture, BofAndEofFollowThePlatform) {
  EXPECT_TRUE(set.Bof());
  EXPECT_FALSE(set.Eof());
  int visited = 0;
  // Eof does not turn true on arrival at the last record but when Next is called there, so the
  // loop body runs for the fifth record too.
  for (set.First(); !set.Eof(); set.Next()) ++visited;
  EXPECT_EQ(visited, 5);
  EXPECT_EQ(set.RecNo(), 5);  // Next on the last record stays there
  set.Prior();
  EXPECT_FALSE(set.Eof());
  // A move past the start stops at record 1 and sets Bof; it does not raise.
  set.MoveBy(-10);
  EXPECT_TRUE(set.Bof());
  EXPECT_EQ(set.RecNo(), 1);
}

TEST_F(EditingFixture, OperationsNeedAnOpenSet) {
  set.Close();
  EXPECT_EQ(set.FieldCount(), 6u);  // the layout stays
  EXPECT_THROW(set.First(), EDatabaseError);
  EXPECT_THROW(set.Edit(), EDatabaseError);
  EXPECT_THROW(set.FieldByName("CODE").AsString(), EDatabaseError);
  // Close drops the records but not the fields, so opening again gives an empty set with the same
  // layout.
  set.Open();
  EXPECT_TRUE(set.IsEmpty());
}

// Stands in for a visual control. Separate counters let a test tell one combined notice from a
// stream of single ones.
struct CountingObserver : DataSetObserver {
  int states = 0, changes = 0, scrolls = 0, records = 0;
  void StateChanged(TDataSet&) override { ++states; }
  void DataSetChanged(TDataSet&) override { ++changes; }
  void Scrolled(TDataSet&) override { ++scrolls; }
  void RecordChanged(TDataSet&, TField*) override { ++records; }
};

TEST_F(EditingFixture, DisabledControlsHearOneChangeAtTheOutermostEnable) {
  CountingObserver observer;
  set.AddObserver(&observer);
  int afterScrolls = 0;
  set.AfterScroll = [&](TDataSet&) { ++afterScrolls; };
  // Disabling is counted, so two calls need two enables. After the first enable all four counters
  // must still be 0, although a move, an edit and a write have taken place.
  set.DisableControls();
  set.DisableControls();
  set.Next();
  set.Edit();
  set.FieldByName("CODE").SetAsString("Q");
  set.EnableControls();
  EXPECT_TRUE(set.ControlsDisabled());
  EXPECT_EQ(observer.changes + observer.scrolls + observer.records + observer.states, 0);
  set.EnableControls();
  EXPECT_FALSE(set.ControlsDisabled());
  EXPECT_EQ(observer.changes, 1);
  EXPECT_EQ(observer.states, 1);  // browse when disabled, edit now
  EXPECT_EQ(afterScrolls, 1);     // events still ran meanwhile
  set.EnableControls();           // an unbalanced enable changes nothing
  EXPECT_EQ(observer.changes, 1);
  // The observer is a local and the set belongs to the fixture, which outlives it, so it must be
  // taken off before the test ends.
  set.RemoveObserver(&observer);
}

TEST_F(EditingFixture, DataSourceRelaysAndMovesWithItsSet) {
  TDataSource source("dts");
  CountingObserver grid;
  source.AddListener(&grid);
  std::vector<std::string> seen;
  source.OnStateChange = [&](TDataSource& s) { seen.push_back(StateName(s.State())); };
  source.OnDataChange = [&](TDataSource&, TField* f) {
    seen.push_back(f ? "data:" + f->FieldName() : "data");
  };
  // Attached after the handlers are set, so that attaching itself is seen. The expected list has
  // one entry per step: attach "data", Next "data", Edit "edit", and the write "data:NAME".
  source.SetDataSet(&set);
  set.Next();
  set.Edit();
  set.FieldByName("NAME").SetAsString("x");
  EXPECT_EQ(seen, (std::vector<std::string>{"data", "data", "edit", "data:NAME"}));
  EXPECT_EQ(grid.records, 1);

  TClientDataSet other("other");
  AddLayout(other);
  other.CreateDataSet();
  source.SetDataSet(&other);
  // The switch itself is reported, so the list is emptied after it; what follows shows that the
  // old set no longer comes through.
  seen.clear();
  set.Cancel();
  EXPECT_TRUE(seen.empty());
  other.Insert();
  EXPECT_EQ(seen.front(), "insert");

  // Earlier steps have already raised the counter, so only the difference is checked: detaching
  // adds one, and Cancel on the detached set adds none.
  const int changes = grid.changes;
  source.SetDataSet(nullptr);
  EXPECT_EQ(grid.changes, changes + 1) << "controls hear that they show no set";
  other.Cancel();
  EXPECT_EQ(grid.changes, changes + 1);
}

TEST(DataSource, ForgetsASetThatIsDestroyed) {
  TDataSource source;
  {
    TClientDataSet set;
    AddLayout(set);
    // The set dies at the end of the inner block while the source still refers to it; unless the
    // source is told, DataSet() would return a dangling pointer.
    source.SetDataSet(&set);
  }
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_EQ(source.State(), TDataSetState::Inactive);
}

TEST_F(EditingFixture, DisplayRowScopeReadsOtherRowsWithoutMovingOrEvents) {
  EventLog log;
  log.Attach(set);
  set.SetRecNo(2);
  // Drops what the move to record 2 logged, leaving only the events of Edit for the final
  // comparison.
  log.names.clear();
  set.Edit();
  set.FieldByName("CODE").SetAsString("edited");
  {
    // Record 4 is B. Scopes nest: the inner one reads row 2, and when it ends reads must return to
    // row 4, not to the real cursor.
    DisplayRowScope outer(set, 4);
    EXPECT_EQ(set.FieldByName("CODE").AsString(), "B");
    {
      DisplayRowScope inner(set, 2);
      EXPECT_EQ(set.FieldByName("CODE").AsString(), "edited");  // unposted value shows
    }
    EXPECT_EQ(set.FieldByName("CODE").AsString(), "B");
    // Writing is refused inside a scope even though the set is in Edit state, because the field
    // then shows a row other than the one being edited.
    EXPECT_THROW(set.FieldByName("CODE").SetAsString("no"), EDatabaseError);
  }
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "edited");
  EXPECT_EQ(log.names, (std::vector<std::string>{"BeforeEdit", "AfterEdit"}));
  // There are five records, so row 6 is out of range and the constructor raises.
  EXPECT_THROW(DisplayRowScope(set, 6), EDatabaseError);
}

}  // namespace
}  // namespace rg::test
