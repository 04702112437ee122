#pragma once
// Screen PLA08000, "Retirada Geral": for one branch and one day, the products that
// leave stock for production, one grid line per product, checked against the stock
// position and spread over the day's consumption planning.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "apportionment/WithdrawalLine.h"
#include "host/NetConnection.h"
#include "host/PadraoSortGrid.h"
#include "host/Query.h"
#include "host/ScreenContents.h"
#include "platform/DataSet.h"

namespace rg {

class TfrmRetGeral : public TfrmPadraoSortGrid, public ScreenContents, public WithdrawalLine {
 public:
  TfrmRetGeral();
  // A new instance, its FormCreate run (the connections are then open).
  static std::unique_ptr<TfrmRetGeral> New();

  // The 13 launch values, converted as they arrive (element order 0 to 12).
  void StoreLaunchValues(const Variant& launch);

  // Connections.
  TNetConnection netRetGeral{"netRetGeral"};
  TNetConnection netEstoque{"netEstoque"};
  TNetConnection netInfoProd{"netInfoProd"};

  // Record sets.
  TClientDataSet cdsRetGeralAgrup{"cdsRetGeralAgrup"};
  TClientDataSet cdsRetGeralAgrupAux{"cdsRetGeralAgrupAux"};
  TClientDataSet cdsRetGeral{"cdsRetGeral"};
  TClientDataSet cdsRateioGeral{"cdsRateioGeral"};
  TClientDataSet cdsRatRetGeral{"cdsRatRetGeral"};
  TClientDataSet cdsTipoReti{"cdsTipoReti"};
  TClientDataSet cdsParametro{"cdsParametro"};
  TClientDataSet cdsParamEstoque{"cdsParamEstoque"};
  TClientDataSet cdsParamPlaneja{"cdsParamPlaneja"};
  TClientDataSet cdsPosEstDia{"cdsPosEstDia"};
  TClientDataSet cdsVdRetDia{"cdsVdRetDia"};
  TClientDataSet cdsServIrreg{"cdsServIrreg"};
  TClientDataSet cdsVdPratoPratoGeral{"cdsVdPratoPratoGeral"};
  TClientDataSet cdsVdQntReti{"cdsVdQntReti"};
  TClientDataSet cdsAuxLocalizacao{"cdsAuxLocalizacao"};
  TADOIBQuery qryPesqProduto{"qryPesqProduto"};
  TDataSource dtsTipoReti{"dtsTipoReti"};
  TDataSource dtsPesqProd{"dtsPesqProd"};

  // Branch panel: all disabled, the branch and day come from the launch.
  TLabel lblFilial{this, "lblFilial", "Filial"};
  TMaskEdit medCdFilial{this, "medCdFilial"};
  TBtnPesquisa btpFilial{this, "btpFilial"};
  TEdit edtNmFilial{this, "edtNmFilial"};
  TLabel lblData{this, "lblData", "Data"};
  TDateEditPlus depDataInic{this, "depDataInic"};

  TButtonFlat sbtAutomatico{this, "sbtAutomatico", "Retirada Automática"};
  TMenuItem mnuAutomatico;

  // Launch values.
  std::string stCdFilial, stIdConsPlan, stIdLista, stParam3, stParam4;
  TDateTime dtRetirada;
  double vrParam6 = 0, vrParam8 = 0;
  bool boParam7 = false, boParam9 = false, boRateioManual = false, boParam11 = false,
       boParam12 = false;
  // Working fields.
  std::string stProdContEst;
  bool boRateioConfirmado = false;
  bool boUsaLocalizacao = false;

  // Life cycle and connections.
  void FormCreate() override;
  void FormClose(TCloseAction& action) override;
  void netRetGeralBeforeConnect(TNetConnection& sender);
  void netInfoProdBeforeConnect(TNetConnection& sender);
  void netEstoqueBeforeConnect(TNetConnection& sender);
  void DeletaConsPlan();
  void DeletaLista();

  // Opening and refresh.
  void FormActivate() override;
  bool Vd_PratoPratoGeral();
  void sbtVerificarClick() override;
  void Atualiza_Grid();
  void cdsRetGeralAgrupAfterOpen(TDataSet& dataSet);
  void cdsRetGeralAgrupAfterScroll(TDataSet& dataSet);

  // Enabled controls.
  void dtsPadraoStateChange() override;

  // Line entry.
  void dbgPadraoKeyPress(char32_t& key) override;
  void dbgPadraoKeyDown(int& key, ShiftState shift) override;
  void dbgPadraoColEnter(TDBSortGrid& sender);
  void dbgPadraoColExit(TDBSortGrid& sender);
  void dbgPadraoEditButtonClick(TDBSortGrid& sender);
  void dbgPadraoDrawColumnCell(TDBSortGrid& sender, const CellInfo& cell, TColumn& column,
                               CellState state, CellContent& content);
  void cdsRetGeralAgrupBeforeInsert(TDataSet& dataSet);
  void cdsRetGeralAgrupNewRecord(TDataSet& dataSet);
  void cdsRetGeralAgrupBeforeEdit(TDataSet& dataSet);

  // Line validation.
  void Vd_Produto(const std::string& code);
  void Vd_TipoReti(bool required);
  void Vd_QtdeExtr();
  void Vd_QtdeDevolv();
  void Atl_QtPrevisRetiAgrup();
  void Vd_Consumida();
  void Vd_ProdContEst();

  // Stock position. The last reading's position stays in cdsPosEstDia; when the server
  // answered a text instead, boPosEstTexto is set and the text kept in stPosEstTexto.
  void getPosEstDia(const std::string& branch, const std::string& product, TDateTime day,
                    const std::string& storeRoom, const std::string& place, const std::string& lot,
                    const std::string& subLot);
  void Vd_QtdeEst();
  // A text answer other than "PROD_INATIVO" is the server's own message: shown, abort.
  void RejectPositionText();
  bool boPosEstTexto = false;
  std::string stPosEstTexto;

  // Automatic generation.
  void sbtAutomaticoClick();
  void Vd_RetiradaGeral();

  // Posting a line. The working location of the post being made: the chosen place and
  // lot, one blank for each part left empty, as the server last handed them back.
  void cdsRetGeralAgrupBeforePost(TDataSet& dataSet);
  void cdsRetGeralAgrupAfterPost(TDataSet& dataSet);
  std::string stCdAlmoxarife = " ", stCdLocalEstoq = " ", stNrLoteEstq = " ", stNrSubLote = " ";

  // Automatic apportionment and the detail-row writes.
  void Calc_Rateio();
  void cdsRetGeralBeforePost(TDataSet& dataSet);
  void cdsRetGeralAfterPost(TDataSet& dataSet);

  // Deleting and cancelling lines.
  void sbtExcluirClick() override;
  void cdsRetGeralAgrupBeforeDelete(TDataSet& dataSet);
  void cdsRetGeralAgrupAfterDelete(TDataSet& dataSet);
  void sbtCancelarClick() override;
  void cdsRetGeralAgrupAfterCancel(TDataSet& dataSet);

  // ScreenContents.
  TDataSet* FindDataSet(std::string_view name) override;
  std::vector<std::pair<std::string, Variant>> StateFields() const override;

  // WithdrawalLine: the current line as screen PLA08002 distributes it.
  TNetConnection& WithdrawalServer() override;
  std::string BranchCode() const override;
  std::string BranchName() const override;
  TDateTime WithdrawalDay() const override;
  std::string ApportionmentRule() const override;
  std::string LineWithdrawalType() const override;
  TDataSet& ApportionmentRows() override;
  void SetApportionmentConfirmed(bool confirmed) override;

 private:
  std::vector<TDataSet*> AllDataSets();
  void BuildRecordSets();
  void BuildGrid();
  void BuildControls();
  // Steps of the initial load: the day's forecast asked of the server (its status may
  // abandon the opening), its packets loaded into their sets, then the branch's display
  // and settings.
  Variant RequestDayForecast();
  void LoadDayForecast(Variant& answer);
  void LoadBranchSettings();
  // The delete button asks the server for the current line's locks.
  void UpdateDeleteButton();
  // The same when the latest answer is for another line; otherwise that answer decides.
  void EnsureDeleteButton();
  // The conditions the button needs before the server is asked, and with its answer.
  bool DeleteMayAsk() const;
  bool DeleteAllowed() const;
  void CopyGroupedLines();
  // The field of the grid's current column ("" when there is none).
  std::string CurrentColumn() const;
  bool LineInEditing() const;
  // Edit unless the line is already being edited or inserted.
  void PutLineInEditing();

  // Steps of a line's post.
  void ClearZeroApportionment();
  // The current row of cdsRateioGeral, on the server and here.
  void RemoveApportionmentRow();
  void ChooseLocation();
  void TakeWorkingLocation();
  void CheckAvailability();
  void CheckLotPosition();
  void RemoveProductButton();
  // Hand-over of the line to screen PLA08002; abandons the post unless it was confirmed.
  void HandOverLine();
  // The rows of cdsRatRetGeral it hands over, one of three kinds: the blank row of a line
  // with nothing to start from; a copy of one of the line's apportionment rows; a row made
  // from one of its detail rows, with `withdrawn` what the product has already had.
  void AddBlankHandOverRow();
  void AddHandOverRowFromApportionment(const TDataSet& stored);
  void AddHandOverRowFromDetail(const TDataSet& detail, double withdrawn);
  // The fields the last two take from the row they are made from.
  void CopyHandOverRowFrom(const TDataSet& source);
  // The fields every kind fills alike: the line's value and totals, branch, day, mark and
  // location; then the post.
  void CompleteHandOverRow();
  // The place and lot of this post, as the line holds them once it is posted.
  void KeepChosenLocation();
  // Steps of the automatic apportionment, over the line's own detail rows: each row's
  // share of the line (the sum of what the rows then consume is returned), and the
  // rounding difference given to the last row that consumes.
  double ShareLineOverDetailRows();
  void SettleRoundingOnLastDetailRow(double sum);
  // The line's detail rows to `location` (store-room to sub-lot) and, where they consume,
  // to the line's unit value; each sent to the server.
  void MoveDetailRows(const std::string (&location)[4]);

  // The latest lock answer and the line it was given for: it never speaks for another.
  struct LockAnswer {
    Bookmark line;
    bool unlocked;
  };
  std::optional<LockAnswer> lockAnswer_;
  // While the Cancel button reloads the day, the cancel itself asks nothing.
  bool reloadFollows_ = false;
  // Detail rows whose write the server has not taken yet. The change log alone cannot
  // tell: merging it after one row's write also clears another's refused change.
  std::set<Bookmark> unsentDetailRows_;
};

}  // namespace rg
