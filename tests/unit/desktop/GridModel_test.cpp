#include "desktop/GridModel.h"

#include <gtest/gtest.h>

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
  TesterWarnings() {
    messages().clear();
    previous_ = qInstallMessageHandler(&Collect);
  }
  ~TesterWarnings() { qInstallMessageHandler(previous_); }
  QStringList Take() { return std::exchange(messages(), {}); }

 private:
  static QStringList& messages() {
    static QStringList list;
    return list;
  }
  static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) messages() << text;
  }
  QtMessageHandler previous_ = nullptr;
};

// The row count a view would believe, built only from the model's signals: a change
// the model makes without telling leaves it behind.
class SignalledRowCount {
 public:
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
    for (auto [code, qty] : {std::pair{"A", 1.5}, {"B", 2.0}, {"C", 3.25}}) Add(code, qty);
    cds.First();
    source.SetDataSet(&cds);
    grid.SetDataSource(&source);
    grid.Columns().Add("CODE");
    grid.Columns().Add("QTY");
    grid.SetSelectedIndex(0);
    cds.FieldByName("QTY").DisplayFormat = "#,##0.00";
  }
  void TearDown() override { Host() = HostSession{}; }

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

  cds.SetRecNo(2);
  cds.Delete();
  EXPECT_EQ(shown(), QStringList({"A|9,00", "C|3,25", "D|1.234,50"}));

  cds.SetFilter("QTY > 5");
  cds.SetFiltered(true);
  EXPECT_EQ(shown(), QStringList({"A|9,00", "D|1.234,50"}));
  cds.SetFiltered(false);

  cds.Append();
  EXPECT_EQ(shown().size(), 4) << "a record being inserted is a row of the view";
  cds.Cancel();
  EXPECT_EQ(shown().size(), 3);

  const Variant packet = cds.Data();
  cds.EmptyDataSet();
  EXPECT_EQ(shown(), QStringList());
  cds.SetData(packet);
  EXPECT_EQ(shown().size(), 3);

  source.SetDataSet(nullptr);
  model.Resync();
  EXPECT_EQ(shown(), QStringList()) << "a source bound to no set shows no rows";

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
  EXPECT_GE(moves.count(), 2);

  ASSERT_TRUE(grid.UserType("7", true));
  EXPECT_TRUE(model.CurrentIndex().data(GridModel::EditingRole).toBool());
  EXPECT_EQ(model.CurrentIndex().data().toString(), "7") << "the editor's text, not the field's";
  EXPECT_FALSE(model.index(0, 1).data(GridModel::EditingRole).toBool());

  ASSERT_TRUE(grid.UserKey(VK_RETURN, {}));
  EXPECT_EQ(model.index(2, 1).data().toString(), "7,00");
  EXPECT_EQ(warnings.Take(), QStringList());
}

TEST_F(GridModelTest, PicturesAndHeadersComeFromTheGrid) {
  grid.Columns()[0].SetTitle("Código");
  grid.Columns()[1].SetTitleAlignment(TAlignment::taRightJustify);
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
  EXPECT_FALSE(model.index(0, 0).data(Qt::CheckStateRole).isValid());
}

}  // namespace
}  // namespace rg::desktop
