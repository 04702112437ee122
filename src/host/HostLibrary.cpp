#include "host/HostLibrary.h"

#include <algorithm>

#include "host/HostTexts.h"
#include "host/Session.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"

namespace rg {

void MensErro(const std::string& text, bool abort) {
  HostUi().MessageDlg(text, MsgDlgType::Error, mbOK);
  if (abort) Abort();
}

void ShowInfo(const std::string& text) {
  HostUi().MessageDlg(text, MsgDlgType::Information, mbOK);
}

bool ConfirmYesNo(const std::string& text) {
  return HostUi().MessageDlg(text, MsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
}

// The error is raised rather than shown here: the dispatcher shows it once, and the
// callers' clean-up runs on the way out either way.
Variant CheckResultServ(const Variant& answer, bool /*showError*/, int /*flags*/) {
  if (answer.IsFault()) throw EServerError(ErrorText(ErrorCode::ServerFault, {answer.FaultText()}));
  return answer;
}

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::string Ajusta(std::string_view code, int width) {
  while (!code.empty() && IsBlank(code.front())) code.remove_prefix(1);
  while (!code.empty() && IsBlank(code.back())) code.remove_suffix(1);
  const size_t size = code.size();
  if (width <= 0 || size >= static_cast<size_t>(width)) return std::string(code);
  return std::string(static_cast<size_t>(width) - size, '0') + std::string(code);
}

bool EmptyString(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlank);
}

std::string FiliProc() {
  return Host().FiliProc;
}
std::string Operador() {
  return Host().Operador;
}

TDateTime DataProc(const std::string& branch) {
  const HostSession& host = Host();
  const auto own = host.DataProcByBranch.find(branch);
  return own != host.DataProcByBranch.end() ? own->second : host.DataProc;
}

std::string WebURL() {
  return Host().WebURL;
}
int WebPort() {
  return Host().WebPort;
}

// The third argument asks the host to complain about an unknown branch; the screens
// pass false and show the empty name instead, which is all this host does.
std::string ValidaFilial(const std::string& branch, const std::string& /*operatorCode*/,
                         bool /*showError*/) {
  const auto& branches = Host().Branches;
  const auto found = branches.find(branch);
  return found != branches.end() ? found->second : std::string();
}

TCodePicture DBPictObj(int kind) {
  const HostSession& host = Host();
  if (kind == 0) return TCodePicture(host.ProductMask, host.ProductLevels);
  if (kind == 1) return TCodePicture(host.DishMask, host.DishLevels);
  RaiseInternalError("DBPictObj: unknown code picture kind " + std::to_string(kind));
}

std::string DBPict(int kind) {
  return DBPictObj(kind).Mask();
}

void ActiveShowAvi(TForm* /*owner*/, int /*kind*/, const std::string& text) {
  HostUi().BusyOn(text);
  ++Host().BusyDepth;
}

void DeactiveShowAvi() {
  HostSession& host = Host();
  if (host.BusyDepth == 0) return;
  if (--host.BusyDepth == 0) HostUi().BusyOff();
}

BusyScope::BusyScope(TForm* owner, int kind, const std::string& text) {
  ActiveShowAvi(owner, kind, text);
}

// Runs while an error may be unwinding; a failure to close the animation must not end
// the process, and there is nothing better to do with it here.
BusyScope::~BusyScope() {
  try {
    DeactiveShowAvi();
  } catch (...) {
  }
}

void SetAppCursor(TCursor cursor) {
  HostUi().SetCursor(cursor);
}

bool Pesquisar(TDataSource& source, const std::string& titleAndEmpty, bool /*multiSelect*/,
               bool /*showEmptyMessage*/) {
  TDataSet* rows = source.DataSet();
  if (rows == nullptr) {
    RaiseInternalError("Pesquisar: data source '" + source.Name() + "' has no record set");
  }
  const size_t bar = titleAndEmpty.find('|');
  const std::string title = titleAndEmpty.substr(0, bar);
  const std::string empty =
      bar == std::string::npos ? std::string() : titleAndEmpty.substr(bar + 1);
  const std::optional<int> picked = HostUi().PickList(title, empty, *rows);
  if (!picked) return false;
  rows->SetRecNo(*picked);
  return true;
}

void DescEstoqProdCli(TNetConnection& stock, TNetConnection& productInfo, const std::string& branch,
                      TDataSet& record, const std::array<bool, 10>& flags,
                      const std::array<std::string, 5>& texts, TDateTime firstDate,
                      TDateTime secondDate) {
  StockLocationRequest request;
  request.stock = &stock;
  request.productInfo = &productInfo;
  request.branch = branch;
  request.record = &record;
  request.flags.assign(flags.begin(), flags.end());
  request.texts.assign(texts.begin(), texts.end());
  request.firstDate = firstDate;
  request.secondDate = secondDate;
  HostUi().ChooseStockLocation(request);
}

}  // namespace rg
