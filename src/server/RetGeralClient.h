#pragma once
// One typed function per remote method of the withdrawal and stock server modules,
// with the arguments in the server's order. Parameters taken by non-const reference
// travel by reference: the server's value replaces the caller's variable. Each
// function answers the server's reply as it came; the screens decide whether it goes
// through the host's result check.
#include <string>

#include "host/NetConnection.h"
#include "platform/Variant.h"

namespace rg::srv {

// Module PLA08000.rdmRetGeral.
Variant MontaPrevReti(TNetConnection& net, std::string& branch, std::string& listKey,
                      TDateTime& day, const std::string& operatorCode, double& param8,
                      std::string& param4, const std::string& userBranch, std::string& consKey,
                      std::string& param3, bool param9, bool param11, bool param12);
Variant GetRetGeral(TNetConnection& net, std::string& branch, std::string& consKey,
                    std::string& listKey, TDateTime& day, std::string& param3, bool param9);
Variant UsaLocalizacao(TNetConnection& net, const std::string& branch);
Variant GetParamPlaneja(TNetConnection& net, const std::string& branch);
Variant Vd_PratoPratoGeral(TNetConnection& net, std::string& branch, const std::string& product,
                           TDateTime& day);
Variant getProdFili(TNetConnection& net, const std::string& branch, const std::string& treeCode,
                    bool manualApportionment);
// All seven travel by reference; what the server leaves in them is not used.
Variant GetPosestDia(TNetConnection& net, const std::string& branch, const std::string& product,
                     TDateTime day, const std::string& storeRoom, const std::string& place,
                     const std::string& lot, const std::string& subLot);

struct QuantityCheck {
  std::string branch;
  std::string product;
  double dayPlusOne = 0;
  double quantity = 0;
};
// The location values travel by reference and keep what the server leaves in them.
Variant Vd_Quantidade(TNetConnection& net, const QuantityCheck& check, std::string& storeRoom,
                      std::string& place, std::string& lot, std::string& subLot);
Variant Vd_QntJaReti(TNetConnection& net, const std::string& branch, TDateTime planningDay,
                     const std::string& product);

// The 20 values of a row write; numbers are variants because a deletion sends the
// integer 0 where a row write sends its real quantities.
struct RetGeralWrite {
  std::string operation{};  // "INS", "UPD" or "DEL"
  std::string nrRetGeral{}, cdFiliCpla{}, cdServCpla{};
  Variant dtConsPlan{};
  std::string cdProduto{}, cdTipoPrat{}, cdPrato{}, cdFilAuxPrat{}, cdTipoReti{};
  Variant qtPrevisReti{}, qtExtraReti{}, qtDevolvReti{}, vrUniLancto{}, qtRetirada{};
  std::string program{};  // "DIH08000" or "DIH08002"
  std::string cdAlmoxarife{}, cdLocalEstoq{}, nrLoteEstq{}, nrSubLote{};
};
Variant SetRetGeral(TNetConnection& net, const RetGeralWrite& row);
// A "DEL": of the row with that number, or, with an empty number, of the product's whole
// withdrawal on the branch and day. Quantities go as 0, every other code empty.
RetGeralWrite RetGeralDeletion(std::string number, std::string branch, Variant day,
                               std::string product, std::string program);

Variant Vd_RetGeral(TNetConnection& net, std::string& branch, std::string& listKey, TDateTime& day,
                    double& param6, bool manualApportionment);
Variant Ins_Reti(TNetConnection& net, const Variant& rows, const std::string& userBranch,
                 const std::string& operatorCode, std::string& listKey, const std::string& branch,
                 TDateTime day);
Variant Ins_Reti_Rat(TNetConnection& net, const Variant& rows, const std::string& userBranch,
                     const std::string& operatorCode, std::string& listKey,
                     const std::string& branch, TDateTime day);
Variant ProDelConsPlan(TNetConnection& net, std::string& listKey, std::string& consKey);
Variant ProDelLista(TNetConnection& net, std::string& listKey);

// The list forms send an empty code and "T"; the check forms send the typed code by
// reference and an empty "all" flag.
Variant getServicoList(TNetConnection& net, const std::string& branch,
                       const std::string& operatorCode, TDateTime day);
Variant getServicoCheck(TNetConnection& net, const std::string& branch, std::string& code,
                        const std::string& operatorCode, TDateTime day);
Variant Vd_PratoPrato(TNetConnection& net, const std::string& branch, const std::string& service);
Variant Vd_TipoPratoList(TNetConnection& net, const std::string& branch, const std::string& service,
                         double& firstDayOfMonth);
Variant Vd_TipoPratoCheck(TNetConnection& net, const std::string& branch,
                          const std::string& service, double& firstDayOfMonth, std::string& code);
Variant Vd_PratoList(TNetConnection& net, const std::string& branch, const std::string& service,
                     TDateTime day, const std::string& dishType);
Variant Vd_PratoCheck(TNetConnection& net, const std::string& branch, const std::string& service,
                      TDateTime day, const std::string& dishType, std::string& code);
Variant GetNrRetGeral(TNetConnection& net, const std::string& branch, TDateTime day);

// Module Est00000.rdmEstoque.
Variant GetParamEstoque(TNetConnection& net, const std::string& branch);

}  // namespace rg::srv
