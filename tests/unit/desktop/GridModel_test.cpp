/*
 * Checks that a GridModel over a TDBSortGrid shows the records as they stand and announces each
 * change with the Qt signal a view needs. Records are changed through the data set, and the model
 * is then compared with three listeners: Qt's own model tester, a row count kept from signals, and
 * a log of structural signals. One test walks through a long run of operations, and a table of
 * cases then pins the exact signals of each operation alone. The remaining tests cover rebinding
 * the grid, the current cell with its editor, and the pictures and headers.
 */
#include "desktop/GridModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include "host/Session.h"
#include "testsupport/ScriptedUi.h"

namespace rg::desktop {
namespace {

// Collects what QAbstractItemModelTester complains about, so a broken notification
// fails the test instead of only printing a line.
class TesterWarnings {
 public:
  // Create this before the QAbstractItemModelTester, which already checks the model in its
  // constructor. The earlier handler is kept and put back by the destructor.
  TesterWarnings() {
    messages().clear();
    previous_ = qInstallMessageHandler(&Collect);
  }
  ~TesterWarnings() { qInstallMessageHandler(previous_); }
  // Hands over the texts and leaves the list empty, so a second call returns only what came in
  // between.
  QStringList Take() { return std::exchange(messages(), {}); }

 private:
  // The list is static because Qt takes a plain function as message handler, which cannot carry an
  // object. Objects of this class therefore share it, and a new one clears it.
  static QStringList& messages() {
    static QStringList list;
    return list;
  }
  static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug and info output is dropped; warnings and anything graver count as complaints.
    if (type != QtDebugMsg && type != QtInfoMsg) messages() << text;
  }
  QtMessageHandler previous_ = nullptr;
};

// The row count a view would believe, built only from the model's signals: a change
// the model makes without telling leaves it behind.
class SignalledRowCount {
 public:
  // The model is asked for its count at the start and after a reset; in between only the signals
  // count. A signal for rows 3 to 3 adds 3 - 3 + 1 = 1. The lambdas hold this and the connections
  // have no context object, so this object must be there for as long as the model sends signals.
  explicit SignalledRowCount(const QAbstractItemModel& model) : rows_(model.rowCount()) {
    QObject::connect(&model, &QAbstractItemModel::modelReset,
                     [this, &model] { rows_ = model.rowCount(); });
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted,
        [this](const QModelIndex&, int first, int last) { rows_ += last - first + 1; });
    QObject::connect(
        &model, &QAbstractItemModel::rowsRemoved,
        [this](const QModelIndex&, int first, int last) { rows_ -= last - first + 1; });
  }
  int Rows() const { return rows_; }

 private:
  int rows_;
};

class GridModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host().ui = &ui;
    cds.AddStringField("CODE", 5);
    cds.AddFloatField("QTY");
    cds.CreateDataSet();
    // Three posted records; the cursor then goes back to A, the state the case table starts from.
    for (auto [code, qty] : {std::pair{"A", 1.5}, {"B", 2.0}, {"C", 3.25}}) Add(code, qty);
    cds.First();
    source.SetDataSet(&cds);
    grid.SetDataSource(&source);
    grid.Columns().Add("CODE");
    grid.Columns().Add("QTY");
    grid.SetSelectedIndex(0);
    // Gives the shown texts their two decimals: 1.5 appears as "1,50".
    cds.FieldByName("QTY").DisplayFormat = "#,##0.00";
  }
  void TearDown() override { Host() = HostSession{}; }

  // Posts the record and leaves the set on it, so a test that needs another record must move
  // afterwards.
  void Add(const char* code, double qty) {
    cds.Append();
    cds.FieldByName("CODE").SetAsString(code);
    cds.FieldByName("QTY").SetAsFloat(qty);
    cds.Post();
  }
  // What the model shows, row by row: "A|1,50".
  QStringList Shown(const GridModel& model) const {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      rows << model.index(row, 0).data().toString() + "|" + model.index(row, 1).data().toString();
    }
    return rows;
  }

  ScriptedUi ui;
  TClientDataSet cds{"cdsTeste"};
  TDataSource source{"dtsTeste"};
  TDBSortGrid grid{nullptr, "dbgTeste"};
};

TEST_F(GridModelTest, FollowsTheRecordSetThroughInsertEditDeleteAndReload) {
  TesterWarnings warnings;
  GridModel model(grid);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  const SignalledRowCount view(model);
  // Each look at the rows also compares the signalled count with the real one, so a silent change
  // is caught at the step that made it.
  const auto shown = [&] {
    EXPECT_EQ(view.Rows(), model.rowCount()) << "rows changed without a signal";
    return Shown(model);
  };
  EXPECT_EQ(shown(), QStringList({"A|1,50", "B|2,00", "C|3,25"}));

  Add("D", 1234.5);
  EXPECT_EQ(shown().last(), "D|1.234,50");

  cds.First();
  cds.Edit();
  cds.FieldByName("QTY").SetAsFloat(9);
  EXPECT_EQ(shown().first(), "A|9,00") << "an unposted value shows as it is typed";
  cds.Post();

  // Record numbers start at 1 and model rows at 0: record 2 is B, in row 1.
  cds.SetRecNo(2);
  cds.Delete();
  EXPECT_EQ(shown(), QStringList({"A|9,00", "C|3,25", "D|1.234,50"}));

  // A has 9 by now and D 1234.5; C with 3.25 fails the test and disappears from the rows.
  cds.SetFilter("QTY > 5");
  cds.SetFiltered(true);
  EXPECT_EQ(shown(), QStringList({"A|9,00", "D|1.234,50"}));
  cds.SetFiltered(false);

  cds.Append();
  EXPECT_EQ(shown().size(), 4) << "a record being inserted is a row of the view";
  cds.Cancel();
  EXPECT_EQ(shown().size(), 3);

  // The packet is taken with three posted records and no filter, so loading it after the set was
  // emptied must bring three rows back.
  const Variant packet = cds.Data();
  cds.EmptyDataSet();
  EXPECT_EQ(shown(), QStringList());
  cds.SetData(packet);
  EXPECT_EQ(shown().size(), 3);

  source.SetDataSet(nullptr);
  EXPECT_EQ(shown(), QStringList()) << "a source bound to no set shows no rows";

  EXPECT_EQ(warnings.Take(), QStringList());
}

// The structural signals a view hears, in order: "inserted 3", "removed 0", "reset".
class StructureLog {
 public:
  // The log is created after the steps that should not be heard, since it records from its
  // construction on.
  explicit StructureLog(const QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                     [this](const QModelIndex&, int first, int last) {
                       heard_ << QStringLiteral("inserted %1").arg(first);
                       // Each signal must cover a single row, so noting the first row is enough to
                       // describe it.
                       EXPECT_EQ(first, last);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                     [this](const QModelIndex&, int first, int last) {
                       heard_ << QStringLiteral("removed %1").arg(first);
                       EXPECT_EQ(first, last);
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context_,
                     [this] { heard_ << "reset"; });
  }
  const QStringList& Heard() const { return heard_; }

 private:
  QObject context_;  // the connections end with the log
  QStringList heard_;
};

using SetSteps = std::function<void(TClientDataSet&)>;

// One operation on the set. before brings the set into position, action is the step under test,
// heard is the exact list of structural signals it may raise, and shown is the rows left at the
// end. A record without values reads "|".
struct ModelCase {
  const char* name;
  SetSteps before;  // not recorded
  SetSteps action;
  QStringList heard;
  QStringList shown;
};

// GoogleTest finds this by overload and prints the case by its name instead of dumping its bytes.
void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.name;
}

void Unchanged(TClientDataSet&) {}

// Rows A|1,50 B|2,00 C|3,25, the cursor on A.
const ModelCase kModelCases[] = {
    {"Append",
     Unchanged,
     [](TClientDataSet& s) { s.Append(); },
     {"inserted 3"},
     {"A|1,50", "B|2,00", "C|3,25", "|"}},
    {"InsertInTheMiddle",
     [](TClientDataSet& s) { s.SetRecNo(2); },
     [](TClientDataSet& s) { s.Insert(); },
     {"inserted 1"},
     {"A|1,50", "|", "B|2,00", "C|3,25"}},
    {"Delete",
     [](TClientDataSet& s) { s.SetRecNo(2); },
     [](TClientDataSet& s) { s.Delete(); },
     {"removed 1"},
     {"A|1,50", "C|3,25"}},
    {"CancelOfAnInsert",
     [](TClientDataSet& s) { s.Append(); },
     [](TClientDataSet& s) { s.Cancel(); },
     {"removed 3"},
     {"A|1,50", "B|2,00", "C|3,25"}},
    {"PostOfAnEdit",
     [](TClientDataSet& s) {
       // The edit is made in the preparation, so the recorded step is the post alone. It changes
       // no row count and must raise no structural signal.
       s.SetRecNo(2);
       s.Edit();
       s.FieldByName("QTY").SetAsFloat(9);
     },
     [](TClientDataSet& s) { s.Post(); },
     {},
     {"A|1,50", "B|9,00", "C|3,25"}},
    {"PostedRowLeavesTheFilter",
     [](TClientDataSet& s) {
       // The filter keeps B and C. B is then given 0, which no longer passes, so posting it takes
       // row 0 away and leaves C.
       s.SetFilter("QTY > 1.6");
       s.SetFiltered(true);
       s.Edit();
       s.FieldByName("QTY").SetAsFloat(0);
     },
     [](TClientDataSet& s) { s.Post(); },
     {"removed 0"},
     {"C|3,25"}},
    {"PostedRowMovesInTheOrder",
     [](TClientDataSet& s) {
       // A becomes Z and has to move to the end. The row is first removed from position 0, leaving
       // B and C in rows 0 and 1, so its new position is counted in the shorter list and is 2.
       s.SetIndexFieldNames("CODE");
       s.Edit();
       s.FieldByName("CODE").SetAsString("Z");
     },
     [](TClientDataSet& s) { s.Post(); },
     {"removed 0", "inserted 2"},
     {"B|2,00", "C|3,25", "Z|1,50"}},
    {"FilterResets",
     Unchanged,
     [](TClientDataSet& s) {
       // A filter can change many rows at once, so a single reset is expected here, not a removal
       // for A.
       s.SetFilter("QTY > 1.6");
       s.SetFiltered(true);
     },
     {"reset"},
     {"B|2,00", "C|3,25"}},
    {"LoadResets",
     Unchanged,
     [](TClientDataSet& s) { s.SetData(s.Data()); },
     {"reset"},
     {"A|1,50", "B|2,00", "C|3,25"}},
};

class GridModelRows : public GridModelTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(GridModelRows, ReportRowsInsertedAndRemovedAndResetOnlyForTheWholeView) {
  TesterWarnings warnings;
  GridModel model(grid);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  const SignalledRowCount view(model);
  // The preparation runs with the model already attached, so the signalled count has to follow it
  // too. The spy and the log come afterwards and hear the action only.
  GetParam().before(cds);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  const StructureLog log(model);
  GetParam().action(cds);
  EXPECT_EQ(log.Heard(), GetParam().heard);
  EXPECT_EQ(view.Rows(), model.rowCount()) << "rows changed without a signal";
  EXPECT_EQ(Shown(model), GetParam().shown);
  // RecNo counts from 1 and the model's rows from 0.
  EXPECT_EQ(model.CurrentIndex(), model.index(cds.RecNo() - 1, 0));
  const int current = cds.RecNo() - 1;
  const bool reset = log.Heard().contains("reset");  // every row redraws
  // dataChanged carries the first and the last changed cell, so the current row is covered when it
  // lies between their two rows. After a reset no such signal is required.
  EXPECT_TRUE(reset || std::any_of(changed.begin(), changed.end(),
                                   [&](const QList<QVariant>& signal) {
                                     return signal[0].toModelIndex().row() <= current &&
                                            current <= signal[1].toModelIndex().row();
                                   }))
      << "the current row redraws";
  EXPECT_EQ(warnings.Take(), QStringList());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Operations, GridModelRows, ::testing::ValuesIn(kModelCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The model listens wherever the grid's rows come from: a source the grid is bound to
// later, and no set once the one shown is destroyed.
TEST_F(GridModelTest, FollowsTheGridToAnotherSourceAndOutlivesItsSet) {
  TesterWarnings warnings;
  GridModel model(grid);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  TDataSource other{"dtsOutro"};
  {
    // Lives in this inner block so that it is destroyed while the source and the grid are still
    // bound to it.
    TClientDataSet brief{"cdsBreve"};
    brief.AddStringField("CODE", 5);
    brief.AddFloatField("QTY");
    brief.CreateDataSet();
    other.SetDataSet(&brief);
    // The model was built while the grid had its first source; rebinding the grid must be enough
    // to make it listen to the new one.
    grid.SetDataSource(&other);
    EXPECT_EQ(model.rowCount(), 0);
    // Created after the rebinding, whose own signals are not the point. The append must then be
    // heard as one inserted row.
    const StructureLog log(model);
    brief.Append();
    EXPECT_EQ(log.Heard(), QStringList({"inserted 0"}));
    EXPECT_EQ(model.rowCount(), 1);
  }
  // The set is gone by now: the model must report no rows and no current cell instead of reaching
  // for it.
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.CurrentIndex().isValid());
  grid.SetDataSource(&source);
  EXPECT_EQ(Shown(model), QStringList({"A|1,50", "B|2,00", "C|3,25"}));
  EXPECT_EQ(warnings.Take(), QStringList());
}

TEST_F(GridModelTest, CurrentCellAndEditorFollowTheGrid) {
  TesterWarnings warnings;
  GridModel model(grid);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy moves(&model, &GridModel::currentCellChanged);

  cds.SetRecNo(3);
  grid.SetSelectedIndex(1);
  EXPECT_EQ(model.CurrentIndex(), model.index(2, 1));
  // The record and the column moved once each, so at least two signals are due; more are allowed.
  EXPECT_GE(moves.count(), 2);

  ASSERT_TRUE(grid.UserType("7", true));
  EXPECT_TRUE(model.CurrentIndex().data(GridModel::EditingRole).toBool());
  EXPECT_EQ(model.CurrentIndex().data().toString(), "7") << "the editor's text, not the field's";
  // The editor belongs to one cell: row 0 of the same column must not claim to be in edit.
  EXPECT_FALSE(model.index(0, 1).data(GridModel::EditingRole).toBool());

  // Return writes the typed 7 to the field, and the cell goes back to the formatted value.
  ASSERT_TRUE(grid.UserKey(VK_RETURN, {}));
  EXPECT_EQ(model.index(2, 1).data().toString(), "7,00");
  EXPECT_EQ(warnings.Take(), QStringList());
}

TEST_F(GridModelTest, PicturesAndHeadersComeFromTheGrid) {
  grid.Columns()[0].SetTitle("Código");
  grid.Columns()[1].SetTitleAlignment(TAlignment::taRightJustify);
  // cell.row counts from 1 here, so the first record is the checked one and appears in model row
  // 0.
  grid.OnDrawColumnCell = [](TDBSortGrid&, const CellInfo& cell, TColumn& column, CellState,
                             CellContent& content) {
    if (column.FieldName() == "QTY")
      content.picture = cell.row == 1 ? CellPicture::Checked : CellPicture::Unchecked;
  };
  GridModel model(grid);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Código");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(model.index(0, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(model.index(1, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  EXPECT_FALSE(model.index(0, 1).data().isValid()) << "a picture replaces the text";
  // The handler sets no picture for CODE, and such a cell must not get a check box.
  EXPECT_FALSE(model.index(0, 0).data(Qt::CheckStateRole).isValid());
}

}  // namespace
}  // namespace rg::desktop
