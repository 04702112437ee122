#pragma once
// Everything a person answers or sees outside the grid goes through this interface:
// the desktop installs a Qt implementation, tests and the scenario runner a scripted one.
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace rg {

class TDataSet;
class TForm;
class TNetConnection;

enum class TCursor { Default, Wait };
enum class MsgDlgType { Information, Confirmation, Error, Warning };

// Buttons of a message dialog (combine with |) and the answers (the platform's codes).
enum MsgDlgButton : int { mbOK = 1, mbYes = 2, mbNo = 4, mbCancel = 8 };
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

// What the stock-location chooser is given. `record` has the layout of
// cdsAuxLocalizacao and is in edit state; on a choice the chooser fills CDALMOXARIFE,
// CDLOCALESTOQ, NRLOTEESTQ, NRSUBLOTE, CDFILIMOVI and DTLANCMOVI and leaves it in edit;
// on cancel it cancels the edit (browse state).
struct StockLocationRequest {
  TNetConnection* stock = nullptr;
  TNetConnection* productInfo = nullptr;
  std::string branch;
  TDataSet* record = nullptr;
  std::vector<bool> flags;         // ten
  std::vector<std::string> texts;  // five
  TDateTime firstDate, secondDate;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A message dialog; answers mrOk, mrYes, mrNo or mrCancel.
  virtual int MessageDlg(const std::string& text, MsgDlgType type, int buttons) = 0;
  // The host's display of an error nobody handled (shown once by the dispatcher): the
  // user's text, and the technical detail ("" for none) for whoever is asked to help.
  virtual void ShowException(const std::string& text, const std::string& detail) = 0;

  // A modal pick list over the records of `rows` (its visible fields are the columns).
  // Answers the 1-based position of the chosen record in the view, or nothing.
  virtual std::optional<int> PickList(const std::string& title, const std::string& emptyMessage,
                                      TDataSet& rows) = 0;
  virtual void ChooseStockLocation(const StockLocationRequest& request) = 0;

  virtual void BusyOn(const std::string& text) = 0;
  virtual void BusyOff() = 0;
  virtual void SetCursor(TCursor cursor) = 0;
  virtual void Repaint(TForm& form) = 0;

  // Shows `form` modally and returns once it has closed. The form's activation and
  // every user action reach it through the event dispatcher.
  virtual void RunModal(TForm& form) = 0;
};

}  // namespace rg
