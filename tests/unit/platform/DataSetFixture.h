#pragma once
// A small record set and an event recorder shared by the record-set tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/DataSet.h"
#include "platform/Errors.h"

namespace rg::test {

// CODE text 10, NAME text 20, LOC fixed 6, QTY float, N integer, DT date-time.
inline void AddLayout(TDataSet& set) {
  set.AddStringField("CODE", 10);
  set.AddStringField("NAME", 20);
  set.AddFixedStringField("LOC", 6);
  set.AddFloatField("QTY");
  set.AddIntegerField("N");
  set.AddDateTimeField("DT");
}

inline DataPacket MakePacket(const std::vector<Row>& rows) {
  DataPacket packet({{"CODE", FieldType::String, 10},
                     {"NAME", FieldType::String, 20},
                     {"LOC", FieldType::FixedString, 6},
                     {"QTY", FieldType::Float, 0},
                     {"N", FieldType::Integer, 0},
                     {"DT", FieldType::DateTime, 0}});
  for (const Row& row : rows) packet.AddRow(row);
  return packet;
}

// Five records: codes A..E in load order.
inline DataPacket FivePacket() {
  return MakePacket({
      {"C", "Carrot", "L1", 3.0, 30, TDateTime(46000)},
      {"A", "Apple", "L2", 1.5, 10, TDateTime(46001)},
      {"E", "Egg", Variant(), 0.0, 50, Variant()},
      {"B", "Bean", "L1", Variant(), 20, TDateTime(46002)},
      {"D", "Date", "L2", 4.25, 40, TDateTime(46003)},
  });
}

inline std::vector<std::string> Codes(TDataSet& set) {
  std::vector<std::string> codes;
  for (int i = 1; i <= set.RecordCount(); ++i) {
    DisplayRowScope row(set, i);
    codes.push_back(set.FieldByName("CODE").AsString());
  }
  return codes;
}

// The steps of a table-driven case, run on the set under test.
using Steps = std::function<void(TDataSet&)>;

inline void Nothing(TDataSet&) {}
inline void EditCode(TDataSet& s) {
  s.Edit();
  s.FieldByName("CODE").SetAsString("X");
}

// Records every event of a set by name, in order.
struct EventLog {
  std::vector<std::string> names;

  void Attach(TDataSet& set) {
    auto on = [this](const char* name) {
      return [this, name](TDataSet&) { names.push_back(name); };
    };
    set.BeforeOpen = on("BeforeOpen");
    set.AfterOpen = on("AfterOpen");
    set.BeforeClose = on("BeforeClose");
    set.AfterClose = on("AfterClose");
    set.BeforeInsert = on("BeforeInsert");
    set.AfterInsert = on("AfterInsert");
    set.OnNewRecord = on("OnNewRecord");
    set.BeforeEdit = on("BeforeEdit");
    set.AfterEdit = on("AfterEdit");
    set.BeforePost = on("BeforePost");
    set.AfterPost = on("AfterPost");
    set.BeforeCancel = on("BeforeCancel");
    set.AfterCancel = on("AfterCancel");
    set.BeforeDelete = on("BeforeDelete");
    set.AfterDelete = on("AfterDelete");
    set.BeforeScroll = on("BeforeScroll");
    set.AfterScroll = on("AfterScroll");
    set.BeforeRefresh = on("BeforeRefresh");
    set.AfterRefresh = on("AfterRefresh");
  }
};

}  // namespace rg::test
