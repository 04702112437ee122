// What observers hear of rows entering, leaving and changing in the view.
#include <gtest/gtest.h>

#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

// Logs the notifications by name and keeps a copy of the view's codes built from them
// alone: a row told at the wrong place leaves the copy unlike the view.
struct RowMirror : DataSetObserver {
  // The log shows the order and number of calls, the codes show whether the positions were right;
  // either can be wrong while the other matches.
  std::vector<std::string> log;
  std::vector<std::string> codes;

  // The copy starts from the view as it is now, so the mirror has to be built after the preparing
  // steps and directly before it is attached.
  explicit RowMirror(TDataSet& set) : codes(Codes(set)) {}

  void DataSetChanged(TDataSet& set) override {
    log.push_back("whole");
    codes = Codes(set);
  }
  // Told before the change: the set must still show the old rows, which a screen may need to read.
  void RowInserting(TDataSet& set, int recNo) override {
    log.push_back("inserting " + std::to_string(recNo));
    EXPECT_EQ(Codes(set), codes) << "the view before the insert";
  }
  void RowInserted(TDataSet& set, int recNo) override {
    log.push_back("inserted " + std::to_string(recNo));
    // Positions count from 1, and one past the end is valid because an append enters there: 6 in a
    // view of five. Anything beyond would put the iterator outside the vector.
    ASSERT_LE(recNo, static_cast<int>(codes.size()) + 1);
    // The new row is read at the place that was told, which need not be where the cursor stands.
    DisplayRowScope row(set, recNo);
    codes.insert(codes.begin() + recNo - 1, set.FieldByName("CODE").AsString());
  }
  void RowDeleting(TDataSet& set, int recNo) override {
    log.push_back("deleting " + std::to_string(recNo));
    EXPECT_EQ(Codes(set), codes) << "the view before the removal";
  }
  // The row has left the view and cannot be read any more, so its position is all there is to go
  // by.
  void RowDeleted(TDataSet&, int recNo) override {
    log.push_back("deleted " + std::to_string(recNo));
    ASSERT_LE(recNo, static_cast<int>(codes.size()));
    codes.erase(codes.begin() + recNo - 1);
  }
  void RowValuesChanged(TDataSet& set, int recNo) override {
    log.push_back("values " + std::to_string(recNo));
    DisplayRowScope row(set, recNo);
    codes.at(recNo - 1) = set.FieldByName("CODE").AsString();
  }
  void RowsChanged(TDataSet& set) override {
    log.push_back("rows");
    // A cancelled edit brings no "values" call, so the code typed before is replaced by the stored
    // one here. RecNo is checked first because a view without a current row has nothing to read.
    if (set.RecNo() > 0) codes.at(set.RecNo() - 1) = set.FieldByName("CODE").AsString();
  }
  void StateChanged(TDataSet& set) override { log.push_back(StateName(set.State())); }
  void Scrolled(TDataSet& set) override { log.push_back("at " + std::to_string(set.RecNo())); }
};

// The first steps run before the mirror listens; heard is the full list of calls the action must
// cause, in order.
struct RowCase {
  const char* name;
  Steps before;  // not recorded
  Steps action;
  std::vector<std::string> heard;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

void SetCode(TDataSet& s, const char* code) {
  s.FieldByName("CODE").SetAsString(code);
}
// The text is set while filtering is off and tells nothing by itself. Used as the action on an
// unfiltered set it therefore gives one "whole", not two.
void Filter(TDataSet& s, const char* text) {
  s.SetFilter(text);
  s.SetFiltered(true);
}

// Load order C A E B D; the cursor starts on the first row.
const RowCase kRowCases[] = {
    {"Append",
     Nothing,
     [](TDataSet& s) { s.Append(); },
     {"inserting 6", "inserted 6", "insert", "rows"}},
    {"InsertInTheMiddle",
     [](TDataSet& s) { s.SetRecNo(3); },
     [](TDataSet& s) { s.Insert(); },
     {"inserting 3", "inserted 3", "insert", "rows"}},
    {"PostOfAnInsertInLoadOrderStays",
     [](TDataSet& s) {
       // Without an index the new row already stands where load order wants it, so the post
       // reports changed values and no move.
       s.SetRecNo(3);
       s.Insert();
       SetCode(s, "X");
     },
     [](TDataSet& s) { s.Post(); },
     {"values 3", "browse", "rows"}},
    {"Delete",
     [](TDataSet& s) { s.SetRecNo(2); },
     [](TDataSet& s) { s.Delete(); },
     {"deleting 2", "deleted 2", "rows"}},
    {"DeleteOfTheLast",
     [](TDataSet& s) { s.Last(); },
     [](TDataSet& s) { s.Delete(); },
     {"deleting 5", "deleted 5", "rows"}},
    {"DeleteWhileEditing",
     EditCode,
     [](TDataSet& s) { s.Delete(); },
     {"deleting 1", "deleted 1", "browse", "rows"}},
    {"CancelOfAnInsert",
     [](TDataSet& s) {
       // An insert occupies a row in the view from the start, so giving it up has to be told as a
       // removal.
       s.SetRecNo(2);
       s.Insert();
       SetCode(s, "X");
     },
     [](TDataSet& s) { s.Cancel(); },
     {"deleting 2", "deleted 2", "browse", "rows"}},
    {"MovingOffAnUntouchedInsert",
     [](TDataSet& s) { s.Append(); },
     [](TDataSet& s) { s.First(); },
     {"deleting 6", "deleted 6", "browse", "rows", "at 1"}},
    {"CancelOfAnEdit", EditCode, [](TDataSet& s) { s.Cancel(); }, {"browse", "rows"}},
    {"PostOfAnEdit",
     [](TDataSet& s) {
       s.SetRecNo(2);
       s.Edit();
       SetCode(s, "X");
     },
     [](TDataSet& s) { s.Post(); },
     {"values 2", "browse", "rows"}},
    {"PostOfAnEditThatChangedNothing",
     [](TDataSet& s) {
       // The first record is C already. Nothing differs at the post, so no "values" is told, but
       // the state still changes.
       s.Edit();
       SetCode(s, "C");
     },
     [](TDataSet& s) { s.Post(); },
     {"browse", "rows"}},
    {"PostedRowLeavesTheFilter",
     [](TDataSet& s) {
       Filter(s, "QTY > 1");  // C A D
       s.SetRecNo(2);
       s.Edit();
       // A goes from 1.5 to 0 and no longer passes. The row is removed, and since it enters
       // nowhere else no insert follows.
       s.FieldByName("QTY").SetAsFloat(0);
     },
     [](TDataSet& s) { s.Post(); },
     {"deleting 2", "deleted 2", "browse", "rows"}},
    {"PostedInsertTheFilterRefuses",
     [](TDataSet& s) {
       // The new row has no QTY, yet it stays visible at 2 while it is being typed; the filter
       // judges it at the post.
       Filter(s, "QTY > 1");
       s.SetRecNo(2);
       s.Insert();
       SetCode(s, "X");
     },
     [](TDataSet& s) { s.Post(); },
     {"deleting 2", "deleted 2", "browse", "rows"}},
    {"PostedRowMovesInTheOrder",
     [](TDataSet& s) {
       // A move is a removal followed by an insert, and the second position counts without the
       // removed row: A C D E remain, so DD enters at 4, behind D.
       s.SetIndexFieldNames("CODE");  // A B C D E
       s.SetRecNo(2);
       s.Edit();
       SetCode(s, "DD");
     },
     [](TDataSet& s) { s.Post(); },
     {"deleting 2", "deleted 2", "inserting 4", "inserted 4", "browse", "rows"}},
    {"PostedInsertMovesInTheOrder",
     [](TDataSet& s) {
       // The unposted row sits at 1. Once it is taken out, A B C D E are left and CC enters at 4,
       // between C and D.
       s.SetIndexFieldNames("CODE");
       s.First();
       s.Insert();
       SetCode(s, "CC");
     },
     [](TDataSet& s) { s.Post(); },
     {"deleting 1", "deleted 1", "inserting 4", "inserted 4", "browse", "rows"}},
    {"PostedRowMovesInAFilteredOrder",
     [](TDataSet& s) {
       // Positions count visible rows only. D leaves place 3, A and C remain, and under its new
       // code B it enters at 2, although the hidden record B exists as well.
       s.SetIndexFieldNames("CODE");
       Filter(s, "QTY > 1");  // A C D
       s.Last();
       s.Edit();
       SetCode(s, "B");
     },
     [](TDataSet& s) { s.Post(); },
     {"deleting 3", "deleted 3", "inserting 2", "inserted 2", "browse", "rows"}},
    {"FilterIsAWholeChange", Nothing, [](TDataSet& s) { Filter(s, "QTY > 1"); }, {"whole"}},
    {"OrderIsAWholeChange", Nothing, [](TDataSet& s) { s.SetIndexFieldNames("CODE"); }, {"whole"}},
    {"LoadIsAWholeChange", Nothing, [](TDataSet& s) { s.LoadFromPacket(FivePacket()); }, {"whole"}},
    {"CloseAndOpenAreWholeChanges",
     Nothing,
     [](TDataSet& s) {
       // Each step tells the new state first and the whole change after it.
       s.Close();
       s.Open();
     },
     {"inactive", "whole", "browse", "whole"}},
};

class RowNotifications : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowNotifications, TellEachRowAtItsPlaceInTheView) {
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
  // Run before the mirror exists, so the notifications of the preparation stay out of the log.
  GetParam().before(set);
  RowMirror mirror(set);
  set.AddObserver(&mirror);
  GetParam().action(set);
  set.RemoveObserver(&mirror);
  // The final codes alone would also match if a move were told as a whole change, so the calls are
  // compared too.
  EXPECT_EQ(mirror.log, GetParam().heard);
  EXPECT_EQ(mirror.codes, Codes(set));
}

INSTANTIATE_TEST_SUITE_P(Operations, RowNotifications, ::testing::ValuesIn(kRowCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Observers that do not follow rows hear one whole change when the operation has ended,
// through the data source as well, where the screen's handler hears of it once.
TEST(RowNotifications, ReachPlainObserversAsOneWholeChange) {
  // Overrides none of the row calls, as an observer does that redraws everything on each change.
  struct Plain : DataSetObserver {
    std::vector<std::string> log;
    void StateChanged(TDataSet& set) override { log.push_back(StateName(set.State())); }
    void DataSetChanged(TDataSet&) override { log.push_back("whole"); }
  };
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
  TDataSource source("dts");
  source.SetDataSet(&set);
  Plain plain;
  source.AddListener(&plain);
  int dataChanges = 0;
  source.OnDataChange = [&](TDataSource&, TField*) { ++dataChanges; };
  set.SetIndexFieldNames("CODE");
  set.Edit();
  // C becomes Z and moves from third place to last. The removal and insert behind that move reach
  // this observer as a single "whole" after "browse".
  SetCode(set, "Z");
  set.Post();
  set.Delete();
  EXPECT_EQ(plain.log, (std::vector<std::string>{"whole", "edit", "browse", "whole", "whole"}));
  // Entering edit state is not counted; typing the code is, though it adds no "whole" to the log
  // above.
  EXPECT_EQ(dataChanges, 4);  // the order, the typed code, the post and the delete
}

// A long walk under suspended display tells nothing row by row; the end of the
// suspension is one whole change.
TEST(RowNotifications, AreSilentWhileDisplayIsSuspended) {
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
  RowMirror mirror(set);
  set.AddObserver(&mirror);
  {
    // Holds back the state changes and scrolls of the steps below along with the row calls. The
    // inner block ends while the mirror is still attached, so the one closing call reaches it and
    // refills the codes.
    const ControlsDisabledScope suspended(set);
    set.Append();
    SetCode(set, "X");
    set.Post();
    set.First();
    set.Delete();
  }
  set.RemoveObserver(&mirror);
  EXPECT_EQ(mirror.log, std::vector<std::string>{"whole"});
  EXPECT_EQ(mirror.codes, Codes(set));
}

}  // namespace
}  // namespace rg::test
