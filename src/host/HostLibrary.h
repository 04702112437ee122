#pragma once
// The host library's functions the screens call, with the platform's argument order.
// They read the logged-in values from Host() and talk to the person through its Ui.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "host/Ui.h"
#include "platform/DateTime.h"
#include "platform/RoundDec.h"
#include "platform/Variant.h"

namespace rg {

class TDataSet;
class TDataSource;
class TForm;
class TNetConnection;

// Shows `text` as an error; with `abort` the operation in progress is then abandoned
// by a silent EAbort.
void MensErro(const std::string& text, bool abort);
// The platform's information dialog (one OK) and confirmation (Yes/No, true on Yes).
void ShowInfo(const std::string& text);
bool ConfirmYesNo(const std::string& text);

// A server fault raises EServerError carrying the server's own text, which the
// dispatcher shows; any other answer comes back unchanged.
Variant CheckResultServ(const Variant& answer, bool showError, int flags);

// The code left-padded with zeros to `width`, blanks around it dropped first so a
// fixed-length field's value compares with the server's numbers; a longer code is
// returned as it is.
std::string Ajusta(std::string_view code, int width);
// True for an empty text and for one of blanks only.
bool EmptyString(std::string_view text);

// The logged-in values.
std::string FiliProc();
std::string Operador();
TDateTime DataProc(const std::string& branch);
std::string WebURL();
int WebPort();
// The branch's name, "" for a branch the host does not know.
std::string ValidaFilial(const std::string& branch, const std::string& operatorCode,
                         bool showError);

// Code pictures: kind 0 the product tree codes, kind 1 the dish codes. Another kind
// raises Exception.
class TCodePicture {
 public:
  TCodePicture(std::string mask, int levels) : mask_(std::move(mask)), levels_(levels) {}
  const std::string& Mask() const { return mask_; }
  int GetTtNiveis() const { return levels_; }

 private:
  std::string mask_;
  int levels_;
};
std::string DBPict(int kind);
TCodePicture DBPictObj(int kind);

// The busy animation. Calls nest: each one shows its text, only the outermost
// DeactiveShowAvi closes the animation, and one too many is ignored.
void ActiveShowAvi(TForm* owner, int kind, const std::string& text = "");
void DeactiveShowAvi();

// Keeps the animation running for a scope, so every path out of it stops it.
class BusyScope {
 public:
  explicit BusyScope(TForm* owner, int kind = 1, const std::string& text = "");
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

void SetAppCursor(TCursor cursor);

// A modal pick list over the records of `source`. `titleAndEmpty` is the title, a
// vertical bar and the message for an empty list. True when a record was picked; the
// record set is then on it.
bool Pesquisar(TDataSource& source, const std::string& titleAndEmpty, bool multiSelect,
               bool showEmptyMessage);

// The modal chooser of stock place and lot over `record` (layout of cdsAuxLocalizacao,
// in edit state): on a choice the record stays in edit with the place and lot filled,
// on cancel it is back in browse.
void DescEstoqProdCli(TNetConnection& stock, TNetConnection& productInfo, const std::string& branch,
                      TDataSet& record, const std::array<bool, 10>& flags,
                      const std::array<std::string, 5>& texts, TDateTime firstDate,
                      TDateTime secondDate);

}  // namespace rg
