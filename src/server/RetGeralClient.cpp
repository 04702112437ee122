/*
 * Turns typed C++ calls into the positional argument lists of the remote methods. Each function
 * only arranges its arguments, by value or through Ref, and hands them to Invoke, which checks the
 * method and the argument count against the declared surface before the connection makes the call.
 * No state is kept here; what changes between calls lives in the caller's variables, such as the
 * list and consumption keys passed by reference. Several methods serve two purposes and so have a
 * list form and a check form that differ only in the arguments sent.
 */
#include "server/RetGeralClient.h"

#include <utility>

#include "host/HostTexts.h"
#include "platform/Errors.h"
#include "server/RemoteMethods.h"

namespace rg::srv {
namespace {

// Every call goes through here, so an argument list that disagrees with the declared
// surface is caught in the first test that makes the call.
Variant Invoke(TNetConnection& net, std::string_view method, const std::vector<CallArg>& args) {
  // The connection's ServerName serves as the module in the lookup, so a method called over the
  // other module's connection throws here, before anything is sent.
  const RemoteMethod& declared = FindRemoteMethod(net.ServerName, method);
  // Only the count is compared. Two arguments of the same type in the wrong order pass this test,
  // so the order in each function below has to be kept by hand.
  if (static_cast<int>(args.size()) != declared.arity)
    throw EServerError(ErrorCode::InternalError,
                       std::string(method) + " takes " + std::to_string(declared.arity) +
                           " arguments, not " + std::to_string(args.size()));
  return net.AppServer().Call(std::string(method), args);
}

}  // namespace

Variant MontaPrevReti(TNetConnection& net, std::string& branch, std::string& listKey,
                      TDateTime& day, const std::string& operatorCode, double& param8,
                      std::string& param4, const std::string& userBranch, std::string& consKey,
                      std::string& param3, bool param9, bool param11, bool param12) {
  return Invoke(net, "MontaPrevReti",
                {Ref(branch), Ref(listKey), Ref(day), Variant(operatorCode), Ref(param8),
                 Ref(param4), Variant(userBranch), Ref(consKey), Ref(param3), Variant(param9),
                 Variant(param11), Variant(param12)});
}

// The consumption key comes before the list key here, while MontaPrevReti and ProDelConsPlan take
// the list key first. Both are plain strings, so swapping them compiles and passes the count
// check.
Variant GetRetGeral(TNetConnection& net, std::string& branch, std::string& consKey,
                    std::string& listKey, TDateTime& day, std::string& param3, bool param9) {
  return Invoke(net, "GetRetGeral",
                {Ref(branch), Ref(consKey), Ref(listKey), Ref(day), Ref(param3), Variant(param9)});
}

Variant UsaLocalizacao(TNetConnection& net, const std::string& branch) {
  return Invoke(net, "UsaLocalizacao", {Variant(branch)});
}

Variant GetParamPlaneja(TNetConnection& net, const std::string& branch) {
  return Invoke(net, "GetParamPlaneja", {Variant(branch)});
}

Variant Vd_PratoPratoGeral(TNetConnection& net, std::string& branch, const std::string& product,
                           TDateTime& day) {
  return Invoke(net, "Vd_PratoPratoGeral", {Ref(branch), Variant(product), Ref(day)});
}

Variant getProdFili(TNetConnection& net, const std::string& branch, const std::string& treeCode,
                    bool manualApportionment) {
  return Invoke(net, "getProdFili",
                {Variant(branch), Variant(treeCode), Variant(manualApportionment)});
}

Variant GetPosestDia(TNetConnection& net, const std::string& branch, const std::string& product,
                     TDateTime day, const std::string& storeRoom, const std::string& place,
                     const std::string& lot, const std::string& subLot) {
  // Ref needs variables it can write to, and the parameters are const, so local copies take
  // whatever the server sends back and the caller's strings stay as they were. The day is already
  // a copy, being passed by value.
  std::string b = branch, p = product, s = storeRoom, l = place, n = lot, u = subLot;
  return Invoke(net, "GetPosestDia", {Ref(b), Ref(p), Ref(day), Ref(s), Ref(l), Ref(n), Ref(u)});
}

Variant Vd_Quantidade(TNetConnection& net, const QuantityCheck& check, std::string& storeRoom,
                      std::string& place, std::string& lot, std::string& subLot) {
  // Branch, product and quantity are each sent twice, because the method takes 13 positions and
  // these pairs carry the same value. The four location values sit at positions 1 to 4, counting
  // from 0, and the empty string and the 0 hold positions 6 and 7.
  return Invoke(net, "Vd_Quantidade",
                {Variant(check.branch), Ref(storeRoom), Ref(place), Ref(lot), Ref(subLot),
                 Variant(check.branch), Variant(""), Variant(0), Variant(check.product),
                 Variant(check.product), Variant(check.dayPlusOne), Variant(check.quantity),
                 Variant(check.quantity)});
}

Variant Vd_QntJaReti(TNetConnection& net, const std::string& branch, TDateTime planningDay,
                     const std::string& product) {
  return Invoke(net, "Vd_QntJaReti", {Variant(branch), Variant(planningDay), Variant(product)});
}

RetGeralWrite RetGeralDeletion(std::string number, std::string branch, Variant day,
                               std::string product, std::string program) {
  // Designated initializers must follow the order in which the struct declares its fields. The
  // nine fields left out, among them the service, the dish and the location codes, keep their
  // empty defaults.
  return RetGeralWrite{.operation = "DEL",
                       .nrRetGeral = std::move(number),
                       .cdFiliCpla = std::move(branch),
                       .dtConsPlan = std::move(day),
                       .cdProduto = std::move(product),
                       .qtPrevisReti = Variant(0),
                       .qtExtraReti = Variant(0),
                       .qtDevolvReti = Variant(0),
                       .vrUniLancto = Variant(0),
                       .qtRetirada = Variant(0),
                       .program = std::move(program)};
}

Variant SetRetGeral(TNetConnection& net, const RetGeralWrite& r) {
  // The order is the contract: the branch must stay at position 2, counting from 0, where the
  // method list says the server looks for it. The day and the quantities are already variants and
  // go as they are, so the integer 0 of a deletion is not turned into a real number.
  return Invoke(net, "SetRetGeral",
                {Variant(r.operation),
                 Variant(r.nrRetGeral),
                 Variant(r.cdFiliCpla),
                 Variant(r.cdServCpla),
                 r.dtConsPlan,
                 Variant(r.cdProduto),
                 Variant(r.cdTipoPrat),
                 Variant(r.cdPrato),
                 Variant(r.cdFilAuxPrat),
                 Variant(r.cdTipoReti),
                 r.qtPrevisReti,
                 r.qtExtraReti,
                 r.qtDevolvReti,
                 r.vrUniLancto,
                 r.qtRetirada,
                 Variant(r.program),
                 Variant(r.cdAlmoxarife),
                 Variant(r.cdLocalEstoq),
                 Variant(r.nrLoteEstq),
                 Variant(r.nrSubLote)});
}

Variant Vd_RetGeral(TNetConnection& net, std::string& branch, std::string& listKey, TDateTime& day,
                    double& param6, bool manualApportionment) {
  return Invoke(net, "Vd_RetGeral",
                {Ref(branch), Ref(listKey), Ref(day), Ref(param6), Variant(manualApportionment)});
}

// Two branches travel here: the user's at position 1 and the one written to at position 4,
// counting from 0. The declared branch position is 4, so exchanging them would have the right to
// the wrong branch checked.
Variant Ins_Reti(TNetConnection& net, const Variant& rows, const std::string& userBranch,
                 const std::string& operatorCode, std::string& listKey, const std::string& branch,
                 TDateTime day) {
  return Invoke(net, "Ins_Reti",
                {rows, Variant(userBranch), Variant(operatorCode), Ref(listKey), Variant(branch),
                 Variant(day)});
}

// Takes the same arguments in the same order as Ins_Reti; only the method called differs, so a
// change to one argument list usually concerns both.
Variant Ins_Reti_Rat(TNetConnection& net, const Variant& rows, const std::string& userBranch,
                     const std::string& operatorCode, std::string& listKey,
                     const std::string& branch, TDateTime day) {
  return Invoke(net, "Ins_Reti_Rat",
                {rows, Variant(userBranch), Variant(operatorCode), Ref(listKey), Variant(branch),
                 Variant(day)});
}

Variant ProDelConsPlan(TNetConnection& net, std::string& listKey, std::string& consKey) {
  return Invoke(net, "ProDelConsPlan", {Ref(listKey), Ref(consKey)});
}

Variant ProDelLista(TNetConnection& net, std::string& listKey) {
  return Invoke(net, "ProDelLista", {Ref(listKey)});
}

// Here the "T" follows the code directly, at position 2, with operator and day after it; in
// Vd_TipoPrato and Vd_Prato the flag comes last.
Variant getServicoList(TNetConnection& net, const std::string& branch,
                       const std::string& operatorCode, TDateTime day) {
  return Invoke(net, "getServico",
                {Variant(branch), Variant(""), Variant("T"), Variant(operatorCode), Variant(day)});
}

// The code goes by reference, so the caller's variable may hold a different value after the call.
Variant getServicoCheck(TNetConnection& net, const std::string& branch, std::string& code,
                        const std::string& operatorCode, TDateTime day) {
  return Invoke(net, "getServico",
                {Variant(branch), Ref(code), Variant(""), Variant(operatorCode), Variant(day)});
}

Variant Vd_PratoPrato(TNetConnection& net, const std::string& branch, const std::string& service) {
  return Invoke(net, "Vd_PratoPrato", {Variant(branch), Variant(service)});
}

// The first day of the month goes by reference as a double, in the list form as well, so the
// caller must pass a variable and not a computed value.
Variant Vd_TipoPratoList(TNetConnection& net, const std::string& branch, const std::string& service,
                         double& firstDayOfMonth) {
  return Invoke(
      net, "Vd_TipoPrato",
      {Variant(branch), Variant(service), Ref(firstDayOfMonth), Variant(""), Variant("T")});
}

Variant Vd_TipoPratoCheck(TNetConnection& net, const std::string& branch,
                          const std::string& service, double& firstDayOfMonth, std::string& code) {
  return Invoke(net, "Vd_TipoPrato",
                {Variant(branch), Variant(service), Ref(firstDayOfMonth), Ref(code), Variant("")});
}

// Unlike the dish type calls, the day goes by value here, and the dish type precedes the empty
// code.
Variant Vd_PratoList(TNetConnection& net, const std::string& branch, const std::string& service,
                     TDateTime day, const std::string& dishType) {
  return Invoke(net, "Vd_Prato",
                {Variant(branch), Variant(service), Variant(day), Variant(dishType), Variant(""),
                 Variant("T")});
}

Variant Vd_PratoCheck(TNetConnection& net, const std::string& branch, const std::string& service,
                      TDateTime day, const std::string& dishType, std::string& code) {
  return Invoke(
      net, "Vd_Prato",
      {Variant(branch), Variant(service), Variant(day), Variant(dishType), Ref(code), Variant("")});
}

Variant GetNrRetGeral(TNetConnection& net, const std::string& branch, TDateTime day) {
  return Invoke(net, "GetNrRetGeral", {Variant(branch), Variant(day)});
}

// Needs a connection whose ServerName is the stock module; over a withdrawal connection the lookup
// in Invoke throws. The last two arguments are fixed, so callers choose only the branch.
Variant GetParamEstoque(TNetConnection& net, const std::string& branch) {
  return Invoke(net, "GetParamEstoque", {Variant(branch), Variant("S"), Variant("10")});
}

}  // namespace rg::srv
