#pragma once
// Screen PLA08002, "Rateio da Retirada Geral": the consumed quantity of one product line
// of screen PLA08000 spread over services, dish types and dishes, apportioned over the
// rows marked for it and handed back to the withdrawal screen on a confirmed close.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apportionment/WithdrawalLine.h"
#include "host/PadraoSortGrid.h"
#include "host/Query.h"
#include "host/ScreenContents.h"
#include "platform/DataSet.h"

namespace rg {

namespace srv {
struct RetGeralWrite;
}

class TfrmRatRetGeral : public TfrmPadraoSortGrid, public ScreenContents {
 public:
  TfrmRatRetGeral();
  // A new instance, its FormCreate run.
  static std::unique_ptr<TfrmRatRetGeral> New();

  // What CriaRatRetGeral hands over before showing the screen: the withdrawal line being
  // distributed, the packet (header row first) into cdsRatRetGeralAux, and the
  // new-apportionment flag.
  void ReceiveLine(WithdrawalLine& line, const Variant& packet, bool novoRateio);

  // Record sets and queries.
  TClientDataSet cdsRatRetGeral{"cdsRatRetGeral"};
  TClientDataSet cdsRatRetGeralAux{"cdsRatRetGeralAux"};
  TClientDataSet cdsServico{"cdsServico"};
  TClientDataSet cdsTipoPrat{"cdsTipoPrat"};
  TClientDataSet cdsPrato{"cdsPrato"};
  TClientDataSet cdsVdPratoPrato{"cdsVdPratoPrato"};
  TClientDataSet cdsNrRetGerMax{"cdsNrRetGerMax"};
  TADOIBQuery qryTipoPrat{"qryTipoPrat"};
  TADOIBQuery qryPrato{"qryPrato"};
  TADOIBQuery qryValidaPrato{"qryValidaPrato"};
  TDataSource dtsServico{"dtsServico"};
  TDataSource dtsTipoPratSrv{"dtsTipoPratSrv"};
  TDataSource dtsPratoSrv{"dtsPratoSrv"};
  TDataSource dtsTipoPrat{"dtsTipoPrat"};
  TDataSource dtsPrato{"dtsPrato"};

  // Branch strip: display only.
  TPanel panFilial{this, "panFilial"};
  TLabel lblFilial{this, "lblFilial", "Filial"};
  TMaskEdit medCdFilial{this, "medCdFilial"};
  TBtnPesquisa btpFilial{this, "btpFilial"};
  TEdit edtNmFilial{this, "edtNmFilial"};
  TLabel lblData{this, "lblData", "Data"};
  TDateEditPlus depDataInic{this, "depDataInic"};

  // Product panel: the header row of the line being distributed, display only.
  TPanel panDados{this, "panDados"};
  TLabel lblProduto{this, "lblProduto", "Produto"};
  TEdit edtProduto{this, "edtProduto"};
  TBtnPesquisa btpProduto{this, "btpProduto"};
  TEdit edtNmProduto{this, "edtNmProduto"};
  TLabel lblUnidade{this, "lblUnidade", "Unidade"};
  TEdit edtUnidade{this, "edtUnidade"};
  TBtnPesquisa btpUnidade{this, "btpUnidade"};
  TLabel lblTipo{this, "lblTipo", "Tipo"};
  TEdit edtTipo{this, "edtTipo"};
  TLabel lblValUnit{this, "lblValUnit", "Valor Unit."};
  TEdit edtValUnit{this, "edtValUnit"};
  TLabel lblPrevista{this, "lblPrevista", "Prevista"};
  TEdit edtPrevista{this, "edtPrevista"};
  TLabel lblExtra{this, "lblExtra", "Extra"};
  TEdit edtExtra{this, "edtExtra"};
  TLabel lblDevolvida{this, "lblDevolvida", "Devolvida"};
  TEdit edtDevolvida{this, "edtDevolvida"};
  TLabel lblConsumida{this, "lblConsumida", "Consumida"};
  TEdit edtConsumida{this, "edtConsumida"};

  TButtonFlat sbtRateio{this, "sbtRateio", "Rateio"};
  TMenuItem mnuRateio;

  // Opening and enabling.
  void FormShow() override;
  void FormActivate() override;
  void HabilitaBotoes();
  void dtsPadraoStateChange() override;

  // Grid keys and drawing.
  void dbgPadraoColEnter(TDBSortGrid& sender);
  void dbgPadraoKeyPress(char32_t& key) override;
  void dbgPadraoKeyDown(int& key, ShiftState shift) override;
  void dbgPadraoDblClick(TDBSortGrid& sender);
  void dbgPadraoTitleClick(TDBSortGrid& sender, TColumn& column);
  void dbgPadraoDrawColumnCell(TDBSortGrid& sender, const CellInfo& cell, TColumn& column,
                               CellState state, CellContent& content);

  // Service, dish type and dish entry.
  void Vd_Servico(const std::string& code, bool required);
  void Vd_TipoPrat(const std::string& code, bool required);
  void Vd_Prato(const std::string& code, bool required);
  void dbgPadraoEditButtonClick(TDBSortGrid& sender);
  void dbgPadraoColExit(TDBSortGrid& sender);
  void cdsRatRetGeralBeforeInsert(TDataSet& dataSet);
  void cdsRatRetGeralAfterInsert(TDataSet& dataSet);
  void cdsRatRetGeralBeforeEdit(TDataSet& dataSet);

  // Apportioning and saving.
  void sbtRateioClick();
  void sbtConfirmarClick() override;
  void sbtCancelarClick() override;
  void sbtExcluirClick() override;
  void cdsRatRetGeralBeforePost(TDataSet& dataSet);
  void cdsRatRetGeralAfterPost(TDataSet& dataSet);
  void cdsRatRetGeralBeforeDelete(TDataSet& dataSet);
  void cdsRatRetGeralAfterDelete(TDataSet& dataSet);
  void cdsRatRetGeralAfterCancel(TDataSet& dataSet);
  void Vd_Quantidades();
  void AtualizaExtraDevolv();

  // Closing and returning.
  void FormClose(TCloseAction& action) override;

  // ScreenContents.
  TDataSet* FindDataSet(std::string_view name) override;
  std::vector<std::pair<std::string, Variant>> StateFields() const override;

 private:
  void BuildRecordSets();
  void BuildGrid();
  void BuildControls();
  std::vector<TDataSet*> AllDataSets();
  void FillHeader();
  void KeepHeaderValues();

  std::string CurrentColumn() const;
  bool Inserting() const;
  bool Browsing() const;
  void ToggleMark();
  void SetButton(std::string_view field, bool shown);
  void RemoveLookupButtons();
  // Puts the grid on the column of `field`; a refusal while moving there is not the
  // failure being reported, so it is dropped.
  void FocusField(std::string_view field);
  std::string Branch() const;
  TDateTime Day() const;
  std::string DishLevels() const;
  void LoadPratoPrato();
  std::string IdBloqAltPra() const;
  std::string SelectedDishType() const;
  void PickService();
  void PickDishType();
  void PickDish();
  void FillFromHeaderValues();
  void FillNewRowFromAux();
  // SetRetGeral for `row` (a distribution row) with the operation's arguments.
  void SendRow(const std::string& operation, const TDataSet& row);
  void SendWrite(const srv::RetGeralWrite& write);
  // Takes the rows this opening inserted off the server again, each forgotten once its
  // removal succeeded, so a close without confirmation leaves the server as the
  // withdrawal screen's copy of the distribution is.
  void RemoveUnconfirmedRows();
  void CopyBackIntoWithdrawal();
  void CopyBackRow(TDataSet& target);
  // `stored` takes the place and lot of `row` without the padding (in edit when changed).
  static void TakeLocation(const TDataSet& row, TDataSet& stored);

  // The withdrawal line this screen distributes.
  WithdrawalLine& Line() const;

  WithdrawalLine* line_ = nullptr;
  bool boNovoRateio = false;
  bool boUsaPrato = false;
  bool boFechando = false;
  std::string stOperacao;
  std::string stNrRetGeralAtual;
  std::string stNrRetGeralExcl;
  double vrQtConsumida = 0;
  std::string stCdArvProd, stNmProduto, stSgUnidade, stCdTipoReti, stNmTipoReti, stCdProduto,
      stCdFiliCpla, stCdAlmoxarife, stCdLocalEstoq, stNrLoteEstq, stNrSubLote;
  double vrUniLancto = 0, vrQtPreviTotal = 0, vrQtRetiTotal = 0;
  TDateTime dtConsPlan;

  // The numbers of the rows this opening inserted on the server and has not deleted.
  std::vector<std::string> insertedThisOpening_;

  // The activation step runs once per showing, not on every return to the window.
  bool activatedThisShowing_ = false;
};

}  // namespace rg
