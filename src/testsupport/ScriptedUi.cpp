/*
 * Stands in for a user at the screen: dialogs, pick lists and the location chooser take answers
 * from the front of their queues, and what happened goes to the sink as a line built by the
 * Transcript functions. An answer leaves its queue before it is applied, so one that fails with an
 * exception is used up and writes no line.
 */
#include "testsupport/ScriptedUi.h"

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "testsupport/Transcript.h"

namespace rg {
namespace {

bool Offers(int buttons, int button) {
  return (buttons & button) != 0;
}

// A dialog with one button has no question in it: its answer is that button.
int OnlyAnswer(int buttons) {
  if (Offers(buttons, mbYes)) return mrYes;
  if (Offers(buttons, mbNo)) return mrNo;
  if (Offers(buttons, mbCancel)) return mrCancel;
  // Also the result for a set holding none of the four buttons.
  return mrOk;
}

bool AsksQuestion(int buttons) {
  int offered = 0;
  // mbYes with mbNo counts 2 and is a question; mbOK alone counts 1 and is a plain message that
  // takes nothing from the queue.
  for (int button : {mbOK, mbYes, mbNo, mbCancel}) offered += Offers(buttons, button) ? 1 : 0;
  return offered > 1;
}

int Answer(int buttons, bool yes) {
  // In a dialog of OK and Cancel, yes becomes mrOk and no becomes mrCancel. Where both No and
  // Cancel are offered, no means mrNo.
  if (yes) return Offers(buttons, mbYes) ? mrYes : mrOk;
  return Offers(buttons, mbNo) ? mrNo : mrCancel;
}

bool RowMatches(const TDataSet& rows, const FieldTexts& fields) {
  // Both sides are trimmed, so padding in a field does not matter. An empty map matches any row,
  // which makes FindRow return the first.
  for (const auto& [name, text] : fields)
    if (Trim(rows.FieldByName(name).AsString()) != Trim(text)) return false;
  return true;
}

std::string Describe(const FieldTexts& fields) {
  std::string out;
  for (const auto& [name, text] : fields) out += (out.empty() ? "" : " ") + name + "=" + text;
  return out;
}

// The cursor walks the rows as a person's eye would in the list; the caller moves it to
// the choice afterwards.
int FindRow(TDataSet& rows, const FieldTexts& fields) {
  for (rows.First(); !rows.Eof(); rows.Next())
    if (RowMatches(rows, fields)) return rows.RecNo();
  throw Exception(ErrorText(ErrorCode::NoPickListRowMatches, {Describe(fields)}));
}

int ChosenRow(TDataSet& rows, const PickAnswer& answer) {
  if (const FieldTexts* fields = std::get_if<FieldTexts>(&answer.choice))
    return FindRow(rows, *fields);
  const int row = std::get<int>(answer.choice);
  // Rows count from 1, so an empty list refuses every number.
  if (row < 1 || row > rows.RecordCount())
    throw Exception(ErrorText(ErrorCode::NoPickListRow,
                              {std::to_string(row), std::to_string(rows.RecordCount())}));
  return row;
}

void WriteChoice(TDataSet& record, const FieldTexts& values) {
  for (const auto& [name, text] : values) {
    // An empty text skips the ISO parsing and goes through SetAsString, for date fields too.
    TField& field = record.FieldByName(name);
    // Scripts give dates in ISO form whatever the regional settings are.
    if (field.DataType() == FieldType::DateTime && !text.empty())
      field.SetAsDateTime(IsoToDateTime(text));
    else
      field.SetAsString(text);
  }
}

}  // namespace

void ScriptedUi::Emit(const std::string& line) const {
  if (sink_) sink_(line);
}

int ScriptedUi::MessageDlg(const std::string& text, MsgDlgType type, int buttons) {
  if (!AsksQuestion(buttons)) {
    Emit(MessageLine(type, text));
    return OnlyAnswer(buttons);
  }
  // Noted before the pop, which may empty the queue; the line must still say the answer was
  // scripted.
  const bool scripted = !Confirmations.empty();
  const bool yes = scripted ? Confirmations.front() : true;
  if (scripted) Confirmations.pop_front();
  Emit(ConfirmLine(text, yes, scripted));
  return Answer(buttons, yes);
}

void ScriptedUi::ShowException(const std::string& text, const std::string& /*detail*/) {
  Emit(ExceptionLine(text));
}

std::optional<int> ScriptedUi::PickList(const std::string& title, const std::string& emptyMessage,
                                        TDataSet& rows) {
  const std::string heading = title + "|" + emptyMessage;
  if (Picks.empty()) {
    Emit(PickLine(heading, std::nullopt, false));
    return std::nullopt;
  }
  const std::optional<PickAnswer> answer = std::move(Picks.front());
  Picks.pop_front();
  // A nullopt entry is a scripted cancel, so its line lacks the "no answer scripted" mark that an
  // empty queue gets above.
  const std::optional<int> row = answer ? std::optional(ChosenRow(rows, *answer)) : std::nullopt;
  Emit(PickLine(heading, row));
  return row;
}

void ScriptedUi::ChooseStockLocation(const StockLocationRequest& request) {
  // Checked before the queue is touched, so a bad request uses up no answer.
  if (request.record == nullptr) throw Exception(ErrorCode::StockChooserNeedsRecord);
  const bool scripted = !Locations.empty();
  std::optional<FieldTexts> choice;
  if (scripted) {
    choice = std::move(Locations.front());
    Locations.pop_front();
  }
  if (choice) {
    WriteChoice(*request.record, *choice);
  } else {
    // A scripted cancel and an empty queue both end here; only `scripted` tells them apart in the
    // line.
    request.record->Cancel();
  }
  Emit(LocationLine(choice.has_value(), scripted));
}

void ScriptedUi::BusyOn(const std::string& text) {
  Emit(BusyOnLine(text));
}
void ScriptedUi::BusyOff() {
  Emit(BusyOffLine());
}
void ScriptedUi::SetCursor(TCursor cursor) {
  Emit(CursorLine(cursor));
}
void ScriptedUi::Repaint(TForm& /*form*/) {}

void ScriptedUi::RunModal(TForm& form) {
  if (Driver) Driver(form);
}

}  // namespace rg
