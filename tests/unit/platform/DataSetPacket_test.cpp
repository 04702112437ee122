/*
 * Checks how a record set takes in a data packet and gives one back: which values are converted,
 * which loads are refused and what the change log counts. The shared fixture starts from five
 * records, in load order C, A, E, B, D, with the cursor on C. Later tests measure AssignData and a
 * packet handed over against a plain copy, by loading sets shaped alike and comparing the
 * outcomes. Number texts are read through global format settings, so both fixtures reset those
 * first.
 */
#include <gtest/gtest.h>

#include "platform/FieldValue.h"
#include "platform/Format.h"
#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

class PacketFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The decimal comma comes from these settings: "1,5" has to read as 1.5, whatever an earlier
    // test left behind.
    GlobalFormatSettings() = FormatSettings{};
    // Fields must be there before the load; a set without any would take the packet's columns as
    // its layout, and nothing could be missing or extra.
    AddLayout(set);
    set.LoadFromPacket(FivePacket());
  }
  // Writes to the current record, so the caller places the cursor first; right after SetUp that is
  // C, whose QTY is 3.0.
  void EditQty(double qty) {
    set.Edit();
    set.FieldByName("QTY").SetAsFloat(qty);
    set.Post();
  }
  TClientDataSet set{"cdsTest"};
};

TEST_F(PacketFixture, ChangeCountCountsRecordsNotWrites) {
  EditQty(7);
  EditQty(8);  // the same record again
  EXPECT_EQ(set.ChangeCount(), 1);
  EditQty(8);  // nothing differs: nothing logged
  set.Next();
  set.Edit();
  set.FieldByName("QTY").SetAsFloat(1.5);  // its own value
  set.Post();
  EXPECT_EQ(set.ChangeCount(), 1);

  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.Post();
  EXPECT_EQ(set.ChangeCount(), 2);
  set.Delete();  // inserted, then deleted: no trace
  EXPECT_EQ(set.ChangeCount(), 1);
  // Back to C, whose QTY went from 3.0 to 8 above and is already counted once.
  set.First();
  set.Delete();  // modified, then deleted: still one change
  EXPECT_EQ(set.ChangeCount(), 1);
  // The record deleted here was loaded and left unchanged, so its deletion is a change of its own:
  // with C that makes 2.
  set.Delete();
  EXPECT_EQ(set.ChangeCount(), 2);

  set.MergeChangeLog();
  EXPECT_EQ(set.ChangeCount(), 0);
  set.LogChanges = false;
  // None of the three records left has QTY 1, so this write does differ; the count stays at 0
  // because logging is off.
  EditQty(1);
  EXPECT_EQ(set.ChangeCount(), 0);
}

TEST_F(PacketFixture, DataRoundTripsEveryRecordInLoadOrderWhateverTheView) {
  EditQty(7);
  set.SetIndexFieldNames("CODE");
  set.SetFilter("CODE = 'A'");
  set.SetFiltered(true);
  // With the filter on only A is visible, yet the packet must hold five rows with C first: index
  // and filter shape the view, not the data.
  const DataPacket packet = set.ToPacket();
  ASSERT_EQ(packet.RowCount(), 5u);
  EXPECT_EQ(packet.RowAt(0)[3], Variant(7.0));
  EXPECT_EQ(packet.RowAt(1)[0], Variant("A"));

  TClientDataSet copy("copy");
  AddLayout(copy);
  copy.SetData(set.Data());
  EXPECT_TRUE(copy.Active());
  EXPECT_EQ(copy.RecNo(), 1);
  EXPECT_EQ(copy.ChangeCount(), 0);
  EXPECT_EQ(copy.ToPacket(), packet);
  EXPECT_EQ(copy.FieldByName("LOC").AsString(), "L1    ");
}

TEST_F(PacketFixture, PacketWithoutAPersistentFieldIsRefusedAndChangesNothing) {
  set.Next();
  EditQty(7);
  // Lower-case "code" still matches CODE and NAME is present, so LOC, the layout's third field, is
  // the first one missing and the one the detail names.
  DataPacket packet({{"code", FieldType::String, 10}, {"NAME", FieldType::String, 20}});
  packet.AddRow({"X", "only"});
  try {
    set.LoadFromPacket(packet);
    FAIL();
  } catch (const EDatabaseError& e) {
    // The person reads that nothing was loaded; which field was missing is for support.
    EXPECT_EQ(e.Code(), ErrorCode::DataNotLoaded);
    EXPECT_EQ(e.Detail(), "Field 'LOC' not found in the data packet of cdsTest");
  }
  EXPECT_EQ(set.RecordCount(), 5);
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(set.ChangeCount(), 1);
  EXPECT_EQ(set.FieldByName("QTY").AsFloat(), 7);
}

TEST_F(PacketFixture, ValuesAreReadAsTheFieldTypesOrRefusedNamingFieldAndRow) {
  // Lower-case names, as PostgreSQL answers them; numbers arrive as text or integers.
  DataPacket packet({{"dt", FieldType::String, 20},
                     {"qty", FieldType::String, 10},
                     {"n", FieldType::Float, 0},
                     {"loc", FieldType::String, 6},
                     {"name", FieldType::String, 30},
                     {"code", FieldType::String, 10}});
  packet.AddRow({"2026-12-18", "1,5", 2.0, "L3", "a name longer than twenty", "K"});
  set.LoadFromPacket(packet);
  EXPECT_EQ(set.FieldByName("QTY").Value(), Variant(1.5));
  EXPECT_EQ(set.FieldByName("N").Value().Type(), VarType::Integer);
  EXPECT_EQ(set.FieldByName("DT").AsDateTime(), EncodeDate(2026, 12, 18));
  // A fixed field is padded to its size, so "L3" grows to six characters, while a text field cuts
  // a longer value to its 20.
  EXPECT_EQ(set.FieldByName("LOC").AsString(), "L3    ");
  EXPECT_EQ(set.FieldByName("NAME").AsString(), "a name longer than t");

  // The packet now has two rows, the first still readable and the second with a bad QTY. One such
  // value refuses the whole load, so the set keeps its single record K.
  packet.AddRow({"2026-12-18", "abc", 1.0, "", "", "K2"});
  try {
    set.LoadFromPacket(packet);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Detail(),
              "cdsTest: row 2 of the data packet: field 'QTY': 'abc' is not a valid floating "
              "point value");
  }
  EXPECT_EQ(set.RecordCount(), 1);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "K");
  // Handed over, the packet has its values converted where they lie: the refusal must
  // still come before the set changes.
  EXPECT_THROW(set.SetData(Variant(std::move(packet))), EDatabaseError);
  EXPECT_EQ(set.RecordCount(), 1);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "K");
  EXPECT_EQ(set.FieldByName("LOC").AsString(), "L3    ");
}

TEST_F(PacketFixture, ExtraPacketFieldsTravelAlongAfterTheLayout) {
  DataPacket packet = FivePacket();
  DataPacket wider([&] {
    auto defs = packet.Fields();
    defs.insert(defs.begin(), FieldDef{"CDFILIMOVI", FieldType::String, 4});
    return defs;
  }());
  for (const Row& row : packet.Rows()) {
    Row r = row;
    r.insert(r.begin(), Variant("0001"));
    wider.AddRow(r);
  }
  set.LoadFromPacket(wider);
  EXPECT_EQ(set.FindField("CDFILIMOVI"), nullptr);
  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.Post();
  // CDFILIMOVI was column 0 of the loaded packet and comes out as column 6, behind the six layout
  // fields. It is no field of the set, so the appended record has null there.
  const DataPacket out = set.ToPacket();
  ASSERT_EQ(out.Fields().size(), 7u);
  EXPECT_EQ(out.Fields().back().name, "CDFILIMOVI");
  EXPECT_EQ(out.RowAt(0)[6], Variant("0001"));
  EXPECT_TRUE(out.RowAt(5)[6].IsNull());
}

// A set with no fields cannot be created empty, but a packet can open it and supplies the columns.
// Those survive Close, so CreateDataSet works the second time, and even the closed set gives out a
// packet with six columns.
TEST(PacketLayout, WithoutPersistentFieldsThePacketIsTheLayout) {
  TClientDataSet set("dyn");
  EXPECT_THROW(set.CreateDataSet(), EDatabaseError);
  int opened = 0;
  set.AfterOpen = [&](TDataSet&) { ++opened; };
  set.SetData(Variant(FivePacket()));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(set.FieldCount(), 6u);
  EXPECT_EQ(set.FieldByName("loc").DataType(), FieldType::FixedString);
  set.SetData(Variant(FivePacket()));  // already open: no second open
  EXPECT_EQ(opened, 1);
  set.Close();
  EXPECT_EQ(set.FieldCount(), 6u);
  set.CreateDataSet();
  EXPECT_TRUE(set.IsEmpty());
  set.Close();
  EXPECT_EQ(set.Data().AsPacket().Fields().size(), 6u);
  set.AddStringField("OTHER", 5);  // a layout replaces the packet's fields
  EXPECT_EQ(set.Data().AsPacket().Fields(), set.FieldDefs());
}

TEST_F(PacketFixture, EmptyDataSetDropsRecordsAndTheLog) {
  EditQty(3);
  set.EmptyDataSet();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.ChangeCount(), 0);
  EXPECT_EQ(set.State(), TDataSetState::Browse);
  // One record added after emptying must give a packet of one row; had the old five only been
  // hidden, it would have six.
  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.Post();
  EXPECT_EQ(set.ToPacket().RowCount(), 1u);
}

// AssignData against its definition, SetData(source.Data()): two targets shaped alike
// take the same source one way each and must end alike in content (kinds of values
// included), layout, view, cursor, state, change log, events and notifications.
namespace assign {

DataPacket WithColumn(const DataPacket& packet, const FieldDef& def, const Variant& value) {
  std::vector<FieldDef> defs = packet.Fields();
  defs.push_back(def);
  DataPacket wider(defs);
  for (Row row : packet.Rows()) {
    row.push_back(value);
    wider.AddRow(std::move(row));
  }
  return wider;
}

const FieldDef kBranch{"CDFILIMOVI", FieldType::String, 4};

void Five(TDataSet& set) {
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
}

void SetText(TDataSet& set, const char* field, const char* text) {
  set.FieldByName(field).SetAsString(text);
}

// Sources.
void EditedFilteredSource(TDataSet& set) {
  Five(set);
  set.Edit();
  set.FieldByName("QTY").SetAsFloat(9);
  set.Post();
  // Deleting A and inserting F leaves five records, but the filter set below asks for A and shows
  // none of them. A copy must bring the data, not the empty view.
  set.Next();
  set.Delete();
  set.Insert();  // lands between two loaded records in load order
  SetText(set, "CODE", "F");
  set.Post();
  set.SetIndexFieldNames("CODE");
  set.SetFilter("CODE = 'A'");
  set.SetFiltered(true);
}
// Extras keep a packet's values as they came, here one longer than its column says.
void SourceWithExtra(TDataSet& set) {
  AddLayout(set);
  set.LoadFromPacket(WithColumn(FivePacket(), kBranch, "00001"));
}
void SourceEditing(TDataSet& set) {
  Five(set);
  set.Edit();
  set.FieldByName("QTY").SetAsFloat(99);
}
void SourceInserting(TDataSet& set) {
  Five(set);
  set.Append();
  SetText(set, "CODE", "F");
}
void EmptiedSource(TDataSet& set) {
  Five(set);
  set.EmptyDataSet();
}
void ClosedSource(TDataSet& set) {
  AddLayout(set);
}
void SourceWithoutLayout(TDataSet& set) {
  set.SetData(Variant(FivePacket()));
}

// Targets.
void FilteredTargetWithWiderRows(TDataSet& set) {
  // Gives the target an extra column, an added record Z, a filter and a moved cursor, which both
  // ways of loading must treat alike. A seventh value left over in a row would show up in the
  // dump.
  AddLayout(set);
  set.LoadFromPacket(WithColumn(FivePacket(), {"OLD", FieldType::String, 30}, "left over text"));
  set.Append();
  SetText(set, "CODE", "Z");
  set.Post();
  set.SetFilter("QTY > 1");
  set.SetFiltered(true);
  set.Next();
}
// Has only QTY, CODE and DT, in another order than the source, so values must be placed by name;
// NAME, LOC and N have no field here and become extras.
void NarrowerReorderedTarget(TDataSet& set) {
  set.AddFloatField("QTY");
  set.AddStringField("CODE", 10);
  set.AddDateTimeField("DT");
  set.CreateDataSet();
}
// Names match only when case is ignored, and values must take this layout's types: "Carrot" is cut
// to "Car", "L1" is padded to eight characters, N 30 becomes a float and "00001" an integer.
void ConvertingTarget(TDataSet& set) {
  set.AddStringField("code", 10);
  set.AddStringField("name", 3);
  set.AddFixedStringField("loc", 8);
  set.AddStringField("qty", 10);
  set.AddFloatField("n");
  set.AddDateTimeField("dt");
  set.AddIntegerField("cdfilimovi");
  set.CreateDataSet();
}
// PRICE belongs to this layout and the source has no such column, so the load must be refused. The
// cursor is moved first so that a refusal that resets it is noticed.
void TargetNeedingMore(TDataSet& set) {
  AddLayout(set);
  set.AddFloatField("PRICE");
  set.LoadFromPacket(WithColumn(FivePacket(), {"PRICE", FieldType::Float, 0}, 2.5));
  set.Next();
}
// NAME is a float here, and a text such as "Carrot" cannot be read as one; record K has to outlive
// the refusal.
void TargetReadingNameAsNumber(TDataSet& set) {
  set.AddStringField("CODE", 10);
  set.AddFloatField("NAME");
  set.CreateDataSet();
  set.Append();
  SetText(set, "CODE", "K");
  set.Post();
}
void ClosedTarget(TDataSet& set) {
  AddLayout(set);
}
void InsertingTarget(TDataSet& set) {
  Five(set);
  set.Append();
  SetText(set, "CODE", "Z");
}
// This layout came from a packet, not from added fields, so a load may replace it. The index on
// NAME is set so that its fate under the new layout is compared too.
void TargetWithoutLayout(TDataSet& set) {
  DataPacket packet({{"NAME", FieldType::String, 20}, {"CODE", FieldType::String, 10}});
  packet.AddRow({"x", "Y"});
  set.SetData(Variant(packet));
  set.SetIndexFieldNames("NAME");
}

using Shape = void (*)(TDataSet&);

// `source` and `target` each shape a new set, and `refused` says the copy must fail and leave the
// target as it was. The target function runs on two sets, so it must build the same thing both
// times.
struct CopyCase {
  const char* name;
  Shape source;
  Shape target;
  bool refused;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name; its
// default would dump the struct's bytes.
void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.name;
}

const CopyCase kCopyCases[] = {
    {"FilteredEditedSourceIntoFilteredWiderTarget", EditedFilteredSource,
     FilteredTargetWithWiderRows, false},
    {"SourceExtrasTravelAlong", SourceWithExtra, FilteredTargetWithWiderRows, false},
    {"FieldsTheTargetLacksBecomeExtras", SourceWithExtra, NarrowerReorderedTarget, false},
    {"ValuesTakeTheTargetTypesWhateverTheCase", SourceWithExtra, ConvertingTarget, false},
    {"MissingFieldRefused", Five, TargetNeedingMore, true},
    {"UnreadableValueRefused", Five, TargetReadingNameAsNumber, true},
    {"UnpostedEditStaysBehind", SourceEditing, FilteredTargetWithWiderRows, false},
    {"UnpostedInsertStaysBehind", SourceInserting, NarrowerReorderedTarget, false},
    {"EmptySource", EmptiedSource, FilteredTargetWithWiderRows, false},
    {"ClosedSource", ClosedSource, NarrowerReorderedTarget, false},
    {"ClosedTargetOpens", EditedFilteredSource, ClosedTarget, false},
    {"TargetInsertIsDropped", SourceWithExtra, InsertingTarget, false},
    {"TargetWithoutLayoutTakesTheSourceOne", SourceWithExtra, TargetWithoutLayout, false},
    {"SourceWithoutLayout", SourceWithoutLayout, NarrowerReorderedTarget, false},
};

// Kinds are part of the text: a float field must not keep an integer that only
// compares equal to its double.
std::string Dump(const DataPacket& packet) {
  std::string text;
  for (const FieldDef& def : packet.Fields())
    text += def.name + ":" + FieldTypeName(def.type) + std::to_string(def.size) + " ";
  for (const Row& row : packet.Rows()) {
    text += "\n";
    for (const Variant& v : row)
      text += std::string(VarTypeName(v.Type())) + "(" + v.ToString() + ") ";
  }
  return text;
}

// Writes into the list that EventLog fills, so the order between events and notifications is
// compared as well; the tilde tells them apart. The list is borrowed and must outlive the
// recorder.
struct Recorder : DataSetObserver {
  std::vector<std::string>* names;
  explicit Recorder(std::vector<std::string>* n) : names(n) {}
  void StateChanged(TDataSet&) override { names->push_back("~state"); }
  void DataSetChanged(TDataSet&) override { names->push_back("~changed"); }
  void Scrolled(TDataSet&) override { names->push_back("~scrolled"); }
  void RecordChanged(TDataSet&, TField*) override { names->push_back("~record"); }
};

struct Outcome {
  std::string error;
  std::string content;
  std::vector<std::string> view;
  std::string state;
  int recNo = 0;
  int changeCount = 0;
  std::vector<std::string> events;
};

// The content is every record in load order, the view only the codes shown. Codes needs a field
// named CODE and runs only on an open set, so a closed one has an empty view.
Outcome Observe(TDataSet& set, std::string error, std::vector<std::string> events) {
  Outcome o{std::move(error),  Dump(set.ToPacket()), {}, StateName(set.State()), set.RecNo(),
            set.ChangeCount(), std::move(events)};
  if (set.Active()) o.view = Codes(set);
  return o;
}

// Runs the copy while recording events and notifications, and turns a refusal into text in the
// outcome. Recording starts after the target has been shaped, so the steps that built it are not
// in the list.
template <typename Copy>
Outcome CopyInto(TDataSet& target, Copy copy) {
  EventLog log;
  log.Attach(target);
  Recorder recorder(&log.names);
  target.AddObserver(&recorder);
  std::string error;
  try {
    copy();
  } catch (const EDatabaseError& e) {
    error = e.what();
  }
  target.RemoveObserver(&recorder);
  return Observe(target, error, log.names);
}

void ExpectSame(const Outcome& expected, const Outcome& actual) {
  EXPECT_EQ(actual.error, expected.error);
  EXPECT_EQ(actual.content, expected.content);
  EXPECT_EQ(actual.view, expected.view);
  EXPECT_EQ(actual.state, expected.state);
  EXPECT_EQ(actual.recNo, expected.recNo);
  EXPECT_EQ(actual.changeCount, expected.changeCount);
  EXPECT_EQ(actual.events, expected.events);
}

class AssignData : public ::testing::TestWithParam<CopyCase> {
 protected:
  void SetUp() override { GlobalFormatSettings() = FormatSettings{}; }
};

TEST_P(AssignData, EndsAsSettingTheSourceData) {
  const CopyCase& c = GetParam();
  // Both targets have the same name because a refusal can name its set, and the error texts are
  // compared.
  TClientDataSet source("source"), viaPacket("target"), direct("target");
  c.source(source);
  c.target(viaPacket);
  c.target(direct);
  const Outcome before = Observe(direct, "", {});

  const Outcome expected = CopyInto(viaPacket, [&] { viaPacket.SetData(source.Data()); });
  const Outcome actual = CopyInto(direct, [&] { direct.AssignData(source); });
  ExpectSame(expected, actual);
  // A refusal must be all or nothing: the same content, view, cursor and change count as before,
  // and no event that would tell a handler of a load that did not happen.
  if (c.refused) {
    EXPECT_FALSE(actual.error.empty());
    ExpectSame(before, Observe(direct, "", {}));
    EXPECT_TRUE(actual.events.empty());
  } else {
    EXPECT_EQ(actual.error, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AssignData, ::testing::ValuesIn(kCopyCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Source and target are one set here, so the records being read are the ones about to be replaced.
// The second set, shaped the same way, is loaded from its own Data() and gives the expected
// outcome.
TEST(AssignDataItself, IsTheSameAsReloadingItsOwnData) {
  TClientDataSet a("a"), b("b");
  for (TDataSet* set : {&a, &b}) {
    SourceEditing(*set);
    set->SetFilter("QTY > 1");
    set->SetFiltered(true);
  }
  ExpectSame(CopyInto(b, [&] { b.SetData(b.Data()); }), CopyInto(a, [&] { a.AssignData(a); }));
}

}  // namespace assign

// A packet handed over gives its rows to the set as its records: values that need
// converting, a field the layout lacks and columns in another order than the layout's
// must all arrive as a copy would bring them.
TEST(PacketHandedOver, LoadsAsACopyWould) {
  const std::vector<FieldDef> inLayoutOrder = {
      {"CODE", FieldType::String, 10},    {"NAME", FieldType::String, 20},
      {"LOC", FieldType::FixedString, 6}, {"QTY", FieldType::String, 10},
      {"N", FieldType::Integer, 0},       {"DT", FieldType::DateTime, 0},
      {"EXTRA", FieldType::String, 40}};
  // Positions in the list above. The second order gives DT, EXTRA, LOC, CODE, N, NAME, QTY, where
  // only LOC and N keep their place.
  const std::vector<size_t> orders[] = {{0, 1, 2, 3, 4, 5, 6}, {5, 6, 2, 0, 4, 1, 3}};
  for (const std::vector<size_t>& order : orders) {
    std::vector<FieldDef> fields;
    for (size_t column : order) fields.push_back(inLayoutOrder[column]);
    DataPacket packet(fields);
    for (int i = 0; i < 10000; ++i) {
      // Row 8, for example, has code "8", "L1" (8 % 7 = 1), "8,5" to be read as 8.5, and date
      // 46002 (8 % 3 = 2). The name has 25 characters for a field of 20.
      const Variant values[] = {std::to_string(i),
                                "a name longer than twenty",
                                "L" + std::to_string(i % 7),
                                std::to_string(i) + ",5",
                                i,
                                TDateTime(46000 + i % 3),
                                "a text the layout does not have " + std::to_string(i)};
      Row row;
      for (size_t column : order) row.push_back(values[column]);
      packet.AddRow(std::move(row));
    }
    TClientDataSet copied{"cdsTest"}, handed{"cdsTest"};
    AddLayout(copied);
    AddLayout(handed);
    copied.LoadFromPacket(packet);  // only read: copied
    const Variant shared(packet);
    handed.SetData(Variant(shared));  // held twice: copied, the holder keeps it whole
    EXPECT_EQ(shared.AsPacket(), packet);
    handed.SetData(Variant(DataPacket(packet)));  // held once: handed over
    // The second SetData replaced the rows of the first, so this compares the handed-over load;
    // one that added to the old rows would count 20000.
    EXPECT_EQ(handed.Data(), copied.Data());
    EXPECT_EQ(handed.RecordCount(), 10000);
    EXPECT_EQ(handed.FieldByName("CODE").AsString(), "0");
    EXPECT_EQ(handed.FieldByName("LOC").AsString(), "L0    ");
  }
}

// Values a field already stores are copied as they are; whichever way a value takes, the
// set must store what the field's conversion gives, kind included.
TEST(PacketValues, AreStoredAsTheFieldsConversionGivesThem) {
  // 9007199254740993 is the first positive whole number a double cannot hold; it would round to
  // 9007199254740992, which shows up if an integer is stored by way of a float.
  const int64_t beyondDouble = (int64_t{1} << 53) + 1;
  const Variant values[] = {
      Variant(), true, false, 7,    Variant(-(int64_t{1} << 53)),          beyondDouble,
      2.5,       -0.0, "",    "12", EncodeDateTime({2026, 12, 18, 10, 30})};
  TClientDataSet set{"cdsTest"};
  set.AddIntegerField("N");
  set.AddFloatField("QTY");
  set.AddBooleanField("OK");
  set.AddDateTimeField("DT");
  const std::vector<FieldDef> fields = set.FieldDefs();
  for (const Variant& value : values) {
    // The columns claim the set's types whatever kinds of values follow, such as 7 under the float
    // QTY, so a load going by the declared type alone would keep the wrong kind.
    DataPacket packet(fields);
    std::vector<Variant> row;
    std::vector<Variant> expected;
    for (const FieldDef& field : fields) {
      // A value the field cannot read refuses the whole load: leave it out.
      try {
        // If the conversion throws, neither list has grown yet, so the nulls added below keep the
        // row and its expected values in step.
        expected.push_back(ToFieldValue(field, value));
        row.push_back(value);
      } catch (const Exception&) {
        expected.push_back(Variant());
        row.push_back(Variant());
      }
    }
    packet.AddRow(row);
    set.SetData(Variant(std::move(packet)));
    for (size_t i = 0; i < fields.size(); ++i) {
      // The kind is checked apart because equality lets an integer 7 match a float 7.0.
      const Variant stored = set.Fields(i).Value();
      EXPECT_EQ(stored.Type(), expected[i].Type()) << fields[i].name << " " << value.ToString();
      EXPECT_EQ(stored, expected[i]) << fields[i].name << " " << value.ToString();
    }
  }
}

}  // namespace
}  // namespace rg::test
