#pragma once
// The host's standard grid screen that data-entry screens derive from: a toolbar, a
// maintenance menu, the grid over dtsPadrao, the screen's and the standard message
// catalogues, and default handlers a derived screen runs before its own code or
// replaces. Buttons, their menu twins, the grid's keys and the data source's state
// changes all call the virtual handlers, so overriding one changes every way in.
//
// Keys and shortcuts, as data-entry staff are used to them:
//   grid: Insert new record, Ctrl+Delete delete record, F5 refresh, Enter next column,
//         Escape cancel the cell, then the record;
//   menu: Ctrl+I Incluir, Ctrl+L Alterar, Ctrl+E Excluir, Ctrl+F Procurar, F5 Verificar,
//         Ctrl+S Confirmar, Ctrl+Z Cancelar, Ctrl+P Listagem.
// Ctrl+A and Ctrl+R are left free: the withdrawal screens use them for their own items.
#include <string>
#include <string_view>

#include "host/DBSortGrid.h"
#include "host/Forms.h"
#include "host/Messages.h"
#include "platform/DataSet.h"

namespace rg {

class TfrmPadraoSortGrid : public TForm {
 public:
  // Top-level menus; a derived screen adds its own items to them by caption.
  static constexpr const char* kMaintenanceMenu = "&Manutenção";
  static constexpr const char* kReportsMenu = "&Relatórios";

  explicit TfrmPadraoSortGrid(std::string name = "frmPadraoSortGrid");
  ~TfrmPadraoSortGrid() override;

  // The data source comes before the grid so that the grid, destroyed first, can
  // still leave its listener list.
  TDataSource dtsPadrao{"dtsPadrao"};
  TDBSortGrid dbgPadrao{this, "dbgPadrao"};
  TMessages msgPadrao;
  TMessages msgMensagensPadroes;

  TButtonFlat sbtIncluir{this, "sbtIncluir", "Incluir (Insert)"};
  TButtonFlat sbtAlterar{this, "sbtAlterar", "Alterar"};
  TButtonFlat sbtExcluir{this, "sbtExcluir", "Excluir (Ctrl+Delete)"};
  TButtonFlat sbtProcurar{this, "sbtProcurar", "Procurar"};
  TButtonFlat sbtVerificar{this, "sbtVerificar", "Verificar (F5)"};
  TButtonFlat sbtConfirmar{this, "sbtConfirmar", "Confirmar"};
  TButtonFlat sbtCancelar{this, "sbtCancelar", "Cancelar"};
  TButtonFlat sbtImprimir{this, "sbtImprimir", "Imprimir"};
  TButtonFlat sbtAjuda{this, "sbtAjuda", "Ajuda"};
  TButtonFlat sbtFechar{this, "sbtFechar", "Fechar"};

  TMenuItem mnuListagem{this, "mnuListagem", "&Listagem", kReportsMenu, scCtrl | 'P'};
  TMenuItem mnuConfigImpressora{this, "mnuConfigImpressora", "&Configurar Impressora",
                                kReportsMenu};
  TMenuItem mnuIncluir{this, "mnuIncluir", "&Incluir", kMaintenanceMenu, scCtrl | 'I'};
  TMenuItem mnuAlterar{this, "mnuAlterar", "&Alterar", kMaintenanceMenu, scCtrl | 'L'};
  TMenuItem mnuExcluir{this, "mnuExcluir", "&Excluir", kMaintenanceMenu, scCtrl | 'E'};
  TMenuItem mnuProcurar{this, "mnuProcurar", "&Procurar", kMaintenanceMenu, scCtrl | 'F'};
  TMenuItem mnuVerificar{this, "mnuVerificar", "&Verificar", kMaintenanceMenu, VK_F5};
  TMenuItem mnuConfirmar{this, "mnuConfirmar", "C&onfirmar", kMaintenanceMenu, scCtrl | 'S'};
  TMenuItem mnuCancelar{this, "mnuCancelar", "Ca&ncelar", kMaintenanceMenu, scCtrl | 'Z'};

  TLabel lblCodTela{this, "lblCodTela"};

  // The code in lblCodTela, once the derived screen has set it.
  std::string ScreenCode() const override;

  // Initial enabled states of the toolbar and the menu.
  void FormCreate() override;
  // Hides: the module owns the instances and replaces them itself.
  void FormClose(TCloseAction& action) override;

  virtual void dbgPadraoKeyDown(int& key, ShiftState shift);
  virtual void dbgPadraoKeyPress(char32_t& key);
  virtual void dtsPadraoStateChange();

  virtual void sbtIncluirClick();
  virtual void sbtAlterarClick();
  virtual void sbtExcluirClick();
  virtual void sbtProcurarClick();
  virtual void sbtVerificarClick();
  virtual void sbtConfirmarClick();
  virtual void sbtCancelarClick();
  virtual void sbtImprimirClick() {}
  virtual void sbtAjudaClick() {}
  virtual void sbtFecharClick();
  virtual void mnuConfigImpressoraClick() {}

  // The text of a standard key: the screen's msgMensagensPadroes line when it has one,
  // the host's own otherwise.
  std::string StandardText(std::string_view key) const;

  // Gives each menu item of the base screen the enabled state of its toolbar button.
  void MenuFollowsButtons();

 private:
  void WireToolbar();
  void WireGrid();
  void ApplyRecordState(TDataSetState state, bool empty);

  // While a record is edited the delete button is held disabled; afterwards it gets
  // back what the screen had decided for the row, which this class cannot know.
  bool deleteHeld_ = false;
  bool deleteEnabledBefore_ = true;
};

}  // namespace rg
