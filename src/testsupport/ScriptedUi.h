#pragma once
// A Ui that answers from queues the caller fills, and tells every event to a line sink
// in the transcript's forms. The scenario runner and the tests install it.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "host/Ui.h"

namespace rg {

// Field name -> text, as a person would read them off a row.
using FieldTexts = std::map<std::string, std::string>;

// How a person picks from a list: by position in the view (1-based) or the first row
// whose fields read as given.
struct PickAnswer {
  std::variant<int, FieldTexts> choice;

  static PickAnswer Row(int row) { return PickAnswer{row}; }
  static PickAnswer Matching(FieldTexts fields) { return PickAnswer{std::move(fields)}; }
};

class ScriptedUi : public Ui {
 public:
  using LineSink = std::function<void(const std::string&)>;
  using ModalDriver = std::function<void(TForm&)>;

  explicit ScriptedUi(LineSink sink = {}) : sink_(std::move(sink)) {}

  // Answers taken in order. When a queue is empty a confirmation answers Yes, a pick list
  // and the chooser cancel. A pick answer or a chosen location of nullopt is the person
  // cancelling.
  std::deque<bool> Confirmations;
  std::deque<std::optional<PickAnswer>> Picks;
  std::deque<std::optional<FieldTexts>> Locations;

  // Plays what the person does while a form is shown modally; without one RunModal
  // returns at once.
  ModalDriver Driver;

  int MessageDlg(const std::string& text, MsgDlgType type, int buttons) override;
  // Prints the user's text only: the transcript's exception line has no room for more.
  void ShowException(const std::string& text, const std::string& detail) override;
  std::optional<int> PickList(const std::string& title, const std::string& emptyMessage,
                              TDataSet& rows) override;
  void ChooseStockLocation(const StockLocationRequest& request) override;
  void BusyOn(const std::string& text) override;
  void BusyOff() override;
  void SetCursor(TCursor cursor) override;
  void Repaint(TForm& form) override;
  void RunModal(TForm& form) override;

 private:
  void Emit(const std::string& line) const;
  LineSink sink_;
};

}  // namespace rg
