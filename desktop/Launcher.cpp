/*
 * Builds the launcher window and runs the package from it. The constructor creates the boxes group
 * by group, then fills them from the saved settings with the command line laid over them. Launch
 * goes the other way: it reads the boxes into a DesktopSettings, saves that, prepares the server
 * and the lookup database, installs the host and calls the package's IniProc. The demo, the
 * database and the package are kept between launches, the last two until their address or path
 * changes, and the destructor takes things down in a fixed order.
 */
#include "desktop/Launcher.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <iterator>

#include "desktop/EmbeddedDemo.h"
#include "desktop/HostSetup.h"
#include "desktop/NumberBox.h"
#include "desktop/Package.h"
#include "host/Dispatcher.h"
#include "host/Session.h"
#include "platform/Errors.h"
#include "sql/Database.h"

namespace rg::desktop {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
std::string S(const QLineEdit* edit) {
  return edit->text().toStdString();
}
// Shows a text from its start, as a person reads it.
void SetText(QLineEdit* edit, const std::string& text) {
  edit->setText(QString::fromStdString(text));
  edit->setCursorPosition(0);
}

// Only the calendar day crosses over; a time of day in the value is dropped.
QDate ToQDate(TDateTime day) {
  const DateParts parts = DecodeDateTime(day);
  return QDate(parts.year, parts.month, parts.day);
}
TDateTime FromQDate(const QDate& date) {
  return EncodeDate(date.year(), date.month(), date.day());
}

QDateEdit* NewDateEdit(QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat("dd/MM/yyyy");
  return edit;
}

QSpinBox* NewSpinBox(int maximum, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, maximum);
  return box;
}

QLineEdit* NewSeparatorEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(1);
  edit->setMaximumWidth(40);
  return edit;
}

char SeparatorOf(const QLineEdit* edit, char fallback) {
  const QString text = edit->text();
  // The separator must fit one char, so an empty box or a non-ASCII character such as "é" gives
  // the fallback.
  return text.size() == 1 && text.front().unicode() < 0x80 ? text.front().toLatin1() : fallback;
}

QFormLayout* Group(const QString& title, QVBoxLayout& column, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* form = new QFormLayout(box);
  column.addWidget(box);
  return form;
}

}  // namespace

// The order inside matters: BuildServer creates databaseNote_, which the layout code below places
// outside its group, and Show needs the boxes of all four builders, so it comes last.
Launcher::Launcher(LauncherOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), ui_(QStringLiteral("Retirada Geral")) {
  setWindowTitle(tr("Retirada Geral — retaguarda"));
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  BuildLogin(*Group(tr("Acesso"), *left, this));
  BuildServer(*Group(tr("Servidor de aplicação"), *left, this));
  BuildRegional(*Group(tr("Configurações regionais e pacote"), *left, this));
  BuildLaunch(*Group(tr("Valores de lançamento da tela PLA08000"), *right, this));
  left->addStretch();
  right->addStretch();
  columns->addLayout(left);
  columns->addLayout(right);

  auto* remembered = new QLabel(
      tr("Os valores são lembrados entre execuções; \"Restaurar padrões\" volta ao dia de "
         "demonstração."),
      this);
  remembered->setWordWrap(true);
  auto* restore = new QPushButton(tr("&Restaurar padrões"), this);
  restore->setObjectName("restoreDefaults");
  launch_ = new QPushButton(tr("&Iniciar"), this);
  launch_->setObjectName("launch");
  launch_->setDefault(true);
  auto* quit = new QPushButton(tr("Sai&r"), this);
  connect(restore, &QPushButton::clicked, this, &Launcher::RestoreDefaults);
  connect(launch_, &QPushButton::clicked, this, [this] { Launch(); });
  connect(quit, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(restore);
  buttons->addStretch();
  buttons->addWidget(quit);
  buttons->addWidget(launch_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  // Under both columns, where a sentence has the room to be read whole.
  layout->addWidget(databaseNote_);
  layout->addWidget(remembered);
  layout->addLayout(buttons);

  QSettings store(kOrganisation, kApplication);
  // The command line wins over the saved values. Its values land in the boxes like typed ones, so
  // the next Launch saves them too.
  Show(WithCommandLine(LoadSettings(store)));
}

DesktopSettings Launcher::WithCommandLine(DesktopSettings settings) const {
  if (options_.server) std::tie(settings.serverHost, settings.serverPort) = *options_.server;
  if (options_.database) settings.hostDatabase = *options_.database;
  return settings;
}

// Forgets what earlier runs saved; what the command line asked for still holds.
void Launcher::RestoreDefaults() {
  QSettings store(kOrganisation, kApplication);
  store.clear();
  // The typed password stays in its box, because Show does not set it.
  Show(WithCommandLine(DesktopSettings{}));
}

// The package goes first, while the host it uses is still installed. RemoveHost then closes the
// gates and drops the references to ui_ and the database, which as members are destroyed only
// after this body.
Launcher::~Launcher() {
  package_.reset();
  RemoveHost();
}

void Launcher::BuildLogin(QFormLayout& form) {
  branch_ = new QLineEdit(this);
  branchName_ = new QLineEdit(this);
  operator_ = new QLineEdit(this);
  // Asked at every start and never saved with the settings.
  secret_ = new QLineEdit(this);
  secret_->setEchoMode(QLineEdit::Password);
  // The demo signs in with options_.demoSecret, so nothing typed here would be used.
  if (options_.embeddedDemo) {
    secret_->setEnabled(false);
    secret_->setPlaceholderText(tr("(a da demonstração)"));
  }
  processingDate_ = NewDateEdit(this);
  form.addRow(tr("Filial"), branch_);
  form.addRow(tr("Nome da filial"), branchName_);
  form.addRow(tr("Operador"), operator_);
  form.addRow(tr("Senha"), secret_);
  form.addRow(tr("Data de processamento"), processingDate_);
}

void Launcher::BuildServer(QFormLayout& form) {
  mode_ = new QLabel(this);
  mode_->setText(options_.embeddedDemo ? tr("demonstração embutida (servidor no processo)")
                                       : tr("servidor por HTTP"));
  serverHost_ = new QLineEdit(this);
  serverPort_ = NewSpinBox(65535, this);
  // Timeouts are capped at 10 minutes for connecting (600000 ms) and 1 hour for a call (3600000
  // ms).
  connectTimeout_ = NewSpinBox(600000, this);
  callTimeout_ = NewSpinBox(3600000, this);
  hostDatabaseEdit_ = new QLineEdit(this);
  hostDatabaseEdit_->setObjectName("hostDatabase");
  hostDatabaseEdit_->setPlaceholderText(tr("arquivo SQLite ou conexão PostgreSQL"));
  hostDatabaseEdit_->setToolTip(
      tr("As pesquisas de produto, tipo de prato e prato leem este banco: um arquivo SQLite "
         "(retgeral.db) ou uma conexão PostgreSQL (\"dbname=retgeral host=...\" ou "
         "postgresql://...). Também: --database."));
  databaseNote_ = new QLabel(this);
  databaseNote_->setObjectName("databaseNote");
  databaseNote_->setWordWrap(true);
  databaseNote_->setStyleSheet("color: #a40000");
  form.addRow(tr("Modo"), mode_);
  form.addRow(tr("Endereço"), serverHost_);
  form.addRow(tr("Porta"), serverPort_);
  form.addRow(tr("Tempo de conexão (ms)"), connectTimeout_);
  form.addRow(tr("Tempo de chamada (ms)"), callTimeout_);
  form.addRow(tr("Banco das consultas"), hostDatabaseEdit_);
  // In demo mode PrepareServer takes the handler and the database from the demo, so these boxes
  // would have no effect.
  for (QWidget* box : {static_cast<QWidget*>(serverHost_), static_cast<QWidget*>(serverPort_),
                       static_cast<QWidget*>(hostDatabaseEdit_)}) {
    box->setEnabled(!options_.embeddedDemo);
  }
  if (options_.embeddedDemo) {
    hostDatabaseEdit_->setPlaceholderText(tr("o da demonstração"));
  }
  connect(hostDatabaseEdit_, &QLineEdit::textChanged, this, &Launcher::ShowDatabaseNote);
}

void Launcher::ShowDatabaseNote() {
  // The demo brings its own database, so an empty box matters only in HTTP mode.
  const bool missing = !options_.embeddedDemo && hostDatabaseEdit_->text().trimmed().isEmpty();
  databaseNote_->setText(
      missing ? tr("Sem banco das consultas: as pesquisas de produto, tipo de prato e prato "
                   "não terão onde procurar. Informe-o acima ou com --database.")
              : QString());
  databaseNote_->setVisible(missing);
}

void Launcher::BuildRegional(QFormLayout& form) {
  decimalSeparator_ = NewSeparatorEdit(this);
  thousandSeparator_ = NewSeparatorEdit(this);
  packagePath_ = new QLineEdit(this);
  packagePath_->setPlaceholderText(Q(options_.defaultPackage));
  form.addRow(tr("Separador decimal"), decimalSeparator_);
  form.addRow(tr("Separador de milhar"), thousandSeparator_);
  form.addRow(tr("Pacote"), packagePath_);
  // ApplySeparators uses param6_ and param8_, which BuildLaunch makes later, so no text may be put
  // into these boxes before BuildLaunch has run.
  for (QLineEdit* edit : {decimalSeparator_, thousandSeparator_}) {
    connect(edit, &QLineEdit::textChanged, this, &Launcher::ApplySeparators);
  }
}

// What each launch value is called in the screen and what it does there.
struct LaunchRow {
  const char* name;
  const char* meaning;
};
// Row i describes boxes[i] in BuildLaunch, and i is also the number shown before the name, from 0
// for stCdFilial to 12 for boParam12.
constexpr LaunchRow kLaunchRows[] = {
    {"stCdFilial", "filial da retirada"},
    {"stIdConsPlan", "chave do consumo planejado temporário (removido ao fechar)"},
    {"stIdLista", "chave da lista temporária (removida ao fechar)"},
    {"stParam3", "repassado a MontaPrevReti e GetRetGeral"},
    {"stParam4", "repassado a MontaPrevReti"},
    {"dtRetirada", "dia da retirada"},
    {"vrParam6", "repassado a Vd_RetGeral"},
    {"boParam7", "guardado; não decide nada nas telas"},
    {"vrParam8", "repassado a MontaPrevReti"},
    {"boParam9", "repassado a MontaPrevReti e GetRetGeral"},
    {"boRateioManual", "rateio manual na tela PLA08002"},
    {"boParam11", "repassado a MontaPrevReti"},
    {"boParam12", "repassado a MontaPrevReti"},
};

void Launcher::BuildLaunch(QFormLayout& form) {
  launchBranch_ = new QLineEdit(this);
  idConsPlan_ = new QLineEdit(this);
  idLista_ = new QLineEdit(this);
  param3_ = new QLineEdit(this);
  param4_ = new QLineEdit(this);
  launchDay_ = NewDateEdit(this);
  param6_ = new NumberBox(this);
  param7_ = new QCheckBox(this);
  param8_ = new NumberBox(this);
  param9_ = new QCheckBox(this);
  manual_ = new QCheckBox(this);
  param11_ = new QCheckBox(this);
  param12_ = new QCheckBox(this);
  QWidget* const boxes[] = {launchBranch_, idConsPlan_, idLista_, param3_, param4_,
                            launchDay_,    param6_,     param7_,  param8_, param9_,
                            manual_,       param11_,    param12_};
  // Only the counts are compared: two swapped rows would still compile and put the wrong name on a
  // box, so both lists must be changed together.
  static_assert(std::size(kLaunchRows) == std::size(boxes));
  for (size_t i = 0; i < std::size(boxes); ++i) {
    const LaunchRow& row = kLaunchRows[i];
    auto* label = new QLabel(QStringLiteral("%1  <b>%2</b><br><small>%3</small>")
                                 .arg(i)
                                 .arg(row.name)
                                 .arg(tr(row.meaning)),
                             this);
    label->setBuddy(boxes[i]);
    boxes[i]->setObjectName(row.name);
    boxes[i]->setToolTip(tr(row.meaning));
    form.addRow(label, boxes[i]);
  }
}

void Launcher::ApplySeparators() {
  const DesktopSettings defaults;
  const char decimal = SeparatorOf(decimalSeparator_, defaults.decimalSeparator);
  const char thousand = SeparatorOf(thousandSeparator_, defaults.thousandSeparator);
  // NumberBox ignores a pair of equal separators, so changing "," and "." into "." and "," works
  // one box at a time: the moment when both are "." is skipped, and the next edit applies the new
  // pair.
  for (NumberBox* box : {param6_, param8_}) box->SetSeparators(decimal, thousand);
}

// Mirror of CurrentSettings and CurrentLaunch: a new setting needs its line in both directions, or
// it is lost at the next save.
void Launcher::Show(const DesktopSettings& s) {
  SetText(branch_, s.branch);
  SetText(branchName_, s.branchName);
  SetText(operator_, s.operatorCode);
  processingDate_->setDate(ToQDate(s.processingDate));
  SetText(serverHost_, s.serverHost);
  serverPort_->setValue(s.serverPort);
  connectTimeout_->setValue(s.connectTimeoutMs);
  callTimeout_->setValue(s.callTimeoutMs);
  SetText(hostDatabaseEdit_, s.hostDatabase);
  decimalSeparator_->setText(QString(QChar(s.decimalSeparator)));
  thousandSeparator_->setText(QString(QChar(s.thousandSeparator)));
  SetText(packagePath_, s.packagePath);
  ApplySeparators();
  // Called directly because textChanged is not emitted when a box already holds the same text:
  // putting an empty address into the still empty box would leave the note without its warning.
  ShowDatabaseNote();
  const LaunchValues& l = s.launch;
  SetText(launchBranch_, l.branch);
  SetText(idConsPlan_, l.idConsPlan);
  SetText(idLista_, l.idLista);
  SetText(param3_, l.param3);
  SetText(param4_, l.param4);
  launchDay_->setDate(ToQDate(l.day));
  param6_->setValue(l.param6);
  param7_->setChecked(l.param7);
  param8_->setValue(l.param8);
  param9_->setChecked(l.param9);
  manual_->setChecked(l.manualApportionment);
  param11_->setChecked(l.param11);
  param12_->setChecked(l.param12);
}

LaunchValues Launcher::CurrentLaunch() const {
  LaunchValues l;
  l.branch = S(launchBranch_);
  l.idConsPlan = S(idConsPlan_);
  l.idLista = S(idLista_);
  l.param3 = S(param3_);
  l.param4 = S(param4_);
  l.day = FromQDate(launchDay_->date());
  l.param6 = param6_->value();
  l.param7 = param7_->isChecked();
  l.param8 = param8_->value();
  l.param9 = param9_->isChecked();
  l.manualApportionment = manual_->isChecked();
  l.param11 = param11_->isChecked();
  l.param12 = param12_->isChecked();
  return l;
}

// The password is left out, so SaveSettings does not receive it; PrepareServer reads it straight
// from its box.
DesktopSettings Launcher::CurrentSettings() const {
  DesktopSettings s;
  s.branch = S(branch_);
  s.branchName = S(branchName_);
  s.operatorCode = S(operator_);
  s.processingDate = FromQDate(processingDate_->date());
  s.serverHost = S(serverHost_);
  s.serverPort = serverPort_->value();
  s.connectTimeoutMs = connectTimeout_->value();
  s.callTimeoutMs = callTimeout_->value();
  s.hostDatabase = S(hostDatabaseEdit_);
  // s still holds its default separator here, which serves as the fallback for an unusable box.
  s.decimalSeparator = SeparatorOf(decimalSeparator_, s.decimalSeparator);
  s.thousandSeparator = SeparatorOf(thousandSeparator_, s.thousandSeparator);
  s.packagePath = S(packagePath_);
  s.launch = CurrentLaunch();
  return s;
}

void Launcher::PrepareServer(const DesktopSettings& settings, ServerTarget& target,
                             Database*& database) {
  if (options_.embeddedDemo) {
    // Started at the first demo launch and reused by later ones, so they all talk to the same
    // demo.
    if (!demo_) demo_ = StartEmbeddedDemo(options_.demoSecret);
    target.inProcess = &demo_->Handler();
    target.secret = options_.demoSecret;
    database = &demo_->HostDatabase();
    return;
  }
  target.secret = secret_->text().toStdString();
  // The open database is kept while the address is unchanged. On a change the remembered address
  // is cleared before opening: if OpenHostDatabase throws, the same address is tried again at the
  // next launch instead of passing for open. An empty address leaves the database null, which
  // InstallHost accepts.
  if (settings.hostDatabase != hostDatabaseAddress_) {
    hostDatabase_.reset();
    hostDatabaseAddress_.clear();
    if (!settings.hostDatabase.empty()) hostDatabase_ = OpenHostDatabase(settings.hostDatabase);
    hostDatabaseAddress_ = settings.hostDatabase;
  }
  database = hostDatabase_.get();
}

void Launcher::RunPackage(const DesktopSettings& settings) {
  const std::string path =
      settings.packagePath.empty() ? options_.defaultPackage : settings.packagePath;
  // A loaded package is reused while the path stays the same. For another path the old one is
  // released before the new one is loaded, so the launcher never holds two; if loading throws,
  // package_ stays null and the next launch tries again.
  if (!package_ || package_->Path() != path) {
    package_.reset();
    package_ = std::make_unique<Package>(path);
  }
  package_->IniProc(settings.launch.ToArray());
}

bool Launcher::Launch() {
  const DesktopSettings settings = CurrentSettings();
  QSettings store(kOrganisation, kApplication);
  // Saved before the steps that can fail, so a launch that ends in an error keeps what was typed.
  SaveSettings(store, settings);
  // The screen runs inside this call until it closes, and the launcher may get events meanwhile; a
  // disabled button keeps a second launch from starting inside the first.
  launch_->setEnabled(false);
  // A failed launch is shown as the screens' errors are, its detail behind the box's
  // button; it can fail before the host is set up, so the Ui is in place first.
  Host().ui = &ui_;
  // The order is fixed: PrepareServer fills the target and the database pointer that InstallHost
  // hands on, and the package's screens need the host in place. An exception in one step skips the
  // rest.
  const bool completed = RunUserAction([&] {
    ServerTarget target;
    Database* database = nullptr;
    PrepareServer(settings, target, database);
    InstallHost(settings, target, ui_, database);
    RunPackage(settings);
  });
  // The package restores the cursor only after a normal close.
  ui_.SetCursor(TCursor::Default);
  launch_->setEnabled(true);
  return completed;
}

}  // namespace rg::desktop
