/*
 * Builds TForm1, the main window, and runs its start-up steps. It builds the pictures, the top
 * connection box, the nested page controls with their pages, the bottom bar, the menus and the
 * timers. The page objects (ConnectionBox, ConfigurationPage, SystemCheckPage, GpsStatusPage,
 * DataLogPage) create the widgets, and the form copies their widget pointers into its own members
 * so the rest of the form reaches them by name. The ReceiverSession is created in the initializer
 * list, and Identification and SerialComm are taken from its receiver, so session_ must be
 * declared before both. The prompt is either passed in through FormEnvironment or is a
 * QtUserPrompt owned by the form.
 */
#include "app/main_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include "app/configuration_page.h"
#include "app/connection_box.h"
#include "app/core/settings.h"
#include "app/data_log_page.h"
#include "app/dialogs.h"
#include "app/gps_status_page.h"
#include "app/pictures.h"
#include "app/qt_ui_dispatcher.h"
#include "app/qt_user_prompt.h"
#include "app/receiver_session.h"
#include "app/system_check_page.h"
#include "link/comm.h"

namespace pelyx::app {
namespace {

QAction* NewAction(const QString& name, const QString& caption, QObject* parent) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(name);
  return action;
}

QMenu* NewMenu(const QString& name, const QString& title, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  menu->setObjectName(name);
  // The menu's action is named after the menu with "_Action" added, so "mnuFile" gives
  // "mnuFile_Action". The action can then be found by object name apart from the menu.
  menu->menuAction()->setObjectName(name + "_Action");
  return menu;
}

// A flat button on the dark blue bottom bar: white caption, and the panel that appears
// under the mouse (or while pressed) is drawn in a deep blue, so the white caption stays
// readable on it; greyed, the caption is a light grey that still shows on the bar.
void SetBarButtonColours(QWidget* button) {
  QPalette palette = button->palette();
  // The same colours go into all three colour groups first. The Disabled text colours are then
  // overridden with the light grey.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Button, kBarButtonPanel);
    palette.setColor(group, QPalette::ButtonText, Qt::white);
    palette.setColor(group, QPalette::WindowText, Qt::white);
  }
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(205, 215, 228));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(205, 215, 228));
  button->setPalette(palette);
}

}  // namespace

// ---- FormEnvironment ----------------------------------------------------------------

FormEnvironment FormEnvironment::FromPlatform() {
  FormEnvironment environment;
  environment.programFolder = QCoreApplication::applicationDirPath();
  // The data folder comes from the PELYX_DATA_FOLDER build macro. The documents folder falls back
  // to the home folder when the platform reports none.
  environment.dataFolder = QString::fromUtf8(PELYX_DATA_FOLDER);
  environment.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (environment.documentsFolder.isEmpty()) environment.documentsFolder = QDir::homePath();
  return environment;
}

// ---- Construction -------------------------------------------------------------------

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent)
    : QMainWindow(parent),
      dispatcher_(std::make_unique<QtUiDispatcher>()),
      session_(std::make_unique<ReceiverSession>(*this, environment.ports)),
      Identification(session_->Receiver().Identification()),
      SerialComm(&session_->Receiver().SerialComm()) {
  setObjectName("Form1");
  setWindowTitle("Form1");
  // The listed hints leave out a maximize button, which fits the fixed size set below.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(pictures::ProgramIcon(64)));
  QFont font = this->font();
  font.setPixelSize(12);
  setFont(font);

  // A prompt passed in is used as it is and is not owned. Otherwise the form creates a
  // QtUserPrompt parented to the window and owns it through ownPrompt_.
  if (environment.prompt) {
    prompt_ = environment.prompt;
  } else {
    ownPrompt_ = std::make_unique<QtUserPrompt>(this);
    prompt_ = ownPrompt_.get();
  }

  // The controls, as the window is laid out.
  BuildPictures();
  // BuildPictures has already filled the image lists that the connection box, the system check
  // page and the GPS page are built with, so it must run first.
  auto* client = new QWidget(this);
  client->setObjectName("ClientArea");
  client->setFixedSize(kClientWidth, kClientHeight);
  FillBackground(client, kSkyBlue);
  setCentralWidget(client);
  BuildTopBar(client);
  BuildPages(client);
  BuildBottomBar(client);
  BuildMenus();
  BuildTimers();
  // The fixed-size constraint, applied now by activate(), locks the window to its contents' size
  // hint before the centring at the end reads sizeHint.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  layout()->activate();  // fixes the window's size now

  // 1. The message table with its captions (filled in step 4).
  // 2. The system check's flags and counters start clear.
  // 3. The program's folder and the settings file.
  programFolder_ = environment.programFolder;
  dataFolder_ = environment.dataFolder;
  // The empty check is repeated here because an environment that does not come from FromPlatform
  // may carry an empty documents folder.
  LocateSettingsFile(environment.documentsFolder.isEmpty() ? QDir::homePath()
                                                           : environment.documentsFolder);
  // 4. The stored language, then the built-in texts.
  LanguageIndex = 0;
  // Runs after LocateSettingsFile, which sets the SettingsFile it reads.
  ReadSettings();
  SetBuiltInTexts();
  // 5. The serial link (115200 bit/s, no parity, 8 data bits, 1 stop bit, made with the
  // session), and the port and baud-rate lists.
  FillPortAndBaudLists();
  // Starts after the baud-rate list is filled. By FillPortAndBaudLists' comment, the start fills
  // the port list and both selections.
  session_->Start();
  // 6. The port box shows the Manual sheet, without tabs.
  PageControlDetectComPortMode->SetTabless(true);
  PageControlDetectComPortMode->setCurrentWidget(connectionBox_->TabSheetManualDetectComPort);
  lblFirmVer->clear();
  // 7. The connection state.
  ResetLinkState();
  // 9. The ship types.
  configuration_->FillShipTypes();
  // 10. The first page of every page control.
  PageControlMain->setCurrentIndex(0);
  PageControlConf->setCurrentIndex(0);
  PageControlDiagnosis->setCurrentIndex(0);
  // 11. The system check starts with a cross in every row.
  systemCheck_->ShowAllCrossed();
  // 13. The caption.
  setWindowTitle(kCaption);
  // 14. The tabs that are not offered; the configuration pages move on to BAUD RATE.
  for (QWidget* page :
       {TabSheetStatic, TabSheetTransceiver, TabSheetCPA, TabSheetGpsStatus, TabSheetDaughter}) {
    // Five configuration and diagnosis tabs are hidden. TabSheetDaughter is hidden again at step
    // 17.
    SetTabVisible(page, false);
  }
  // 15.
  ComboBoxExOption_Security->setCurrentIndex(0);
  // 17. EXTENDED OPTIONS, and the Wi-Fi row of the system check.
  SetTabVisible(TabSheetDaughter, false);
  systemCheck_->SetWiFiRowVisible(false);
  // 18. The Option menu offers only Connection.
  mnuOption->menuAction()->setVisible(false);
  mnuLanguage->menuAction()->setVisible(false);
  mnuConnection->menuAction()->setVisible(false);
  mnuOption->menuAction()->setVisible(true);
  mnuConnection->menuAction()->setVisible(true);
  // 19. No TCP client yet; the box of the selected link.
  ShowConnectionBox();
  // Handlers hooked up in ConnectHandlers do not see the set-up changes made above.
  ConnectHandlers();

  // Run by hand for the page that is current at start. setCurrentIndex(0) on a page control
  // already at 0 emits no currentChanged.
  PageControlMainChange(PageControlMain->currentIndex());

  // Placed in the middle of the desktop.
  if (const QScreen* screen = this->screen()) {
    QRect frame(QPoint(), sizeHint());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

TForm1::~TForm1() {
  // The links end before the hand-off they use.
  SerialComm = nullptr;
  session_.reset();
}

void TForm1::BuildPictures() {
  ImageListConnectToDevice = TImageList(120, 32);
  for (int i = 0; i < pictures::kConnectToDeviceFrames; ++i) {
    ImageListConnectToDevice.Add(pictures::ConnectToDevice(i));
  }
  ImageListConnectTwoWay = TImageList(32, 32);
  for (int i = 0; i < pictures::kConnectTwoWayFrames; ++i) {
    ImageListConnectTwoWay.Add(pictures::ConnectTwoWay(i));
  }
  ImageListSysChk = TImageList(32, 32);
  // Order sets the indices: 0 is the failed picture and 1 the passed one. The earth list below
  // holds five shades, and the GPS page starts with index 0.
  ImageListSysChk.Add(pictures::CheckFailed());
  ImageListSysChk.Add(pictures::CheckPassed());
  ImageListGpsStatusEarth = TImageList(200, 200);
  for (int shade = 0; shade < 5; ++shade) ImageListGpsStatusEarth.Add(pictures::Earth(shade));
}

void TForm1::BuildTopBar(QWidget* client) {
  connectionBox_ = std::make_unique<ConnectionBox>(
      client, kClientWidth, MessageTexts, ImageListConnectToDevice, ImageListConnectTwoWay);
  ConnectionBox& box = *connectionBox_;
  // The Exit button closes the window just as the mnuExit item does.
  connect(box.btnExit, &QPushButton::clicked, this, &QWidget::close);
  GroupBoxSerialConnectionMode = box.GroupBoxSerialConnectionMode;
  RadioButtonConnectionModeManual = box.RadioButtonConnectionModeManual;
  RadioButtonConnectionModeAuto = box.RadioButtonConnectionModeAuto;
  PageControlDetectComPortMode = box.PageControlDetectComPortMode;
  lblSerialPort = box.lblSerialPort;
  lblBaudRate = box.lblBaudRate;
  cbxComPort = box.cbxComPort;
  cbxBaudRate = box.cbxBaudRate;
  GroupBoxWiFiConnectionMode = box.GroupBoxWiFiConnectionMode;
  LabelEditWiFi_TCP_IP = box.LabelEditWiFi_TCP_IP;
  LabelEditWiFi_Port = box.LabelEditWiFi_Port;
  LabelConnectionStatus = box.LabelConnectionStatus;
  OpenPort = box.OpenPort;
  btnExit = box.btnExit;
}

void TForm1::BuildPages(QWidget* client) {
  auto* mainTabs = new TOwnerDrawTabBar;
  // The main tabs have a fixed size of 355x30 and are drawn by PageControlMainDrawTab.
  mainTabs->SetFixedTabSize(QSize(355, 30));
  mainTabs->SetDrawTab([this](QPainter& p, int i, const QRect& r, bool active) {
    PageControlMainDrawTab(p, i, r, active);
  });
  PageControlMain = new TPageControl(client, mainTabs);
  PageControlMain->setObjectName("PageControlMain");
  PageControlMain->setDocumentMode(true);
  // The main page control fills the client area between the two bars, with height kClientHeight -
  // kTopBarHeight - kBottomBarHeight.
  PageControlMain->setGeometry(0, kTopBarHeight, kClientWidth,
                               kClientHeight - kTopBarHeight - kBottomBarHeight);
  TabSheetConfig = NewPage(PageControlMain, "TabSheetConfig", "Configuration");
  TabSheetDiagnosis = NewPage(PageControlMain, "TabSheetDiagnosis", "Diagnosis");
  connect(PageControlMain, &QTabWidget::currentChanged, this, &TForm1::PageControlMainChange);

  PageControlConf = new TPageControl(TabSheetConfig);
  PageControlConf->setObjectName("PageControlConf");
  // The inner page controls are 26 pixels taller than a page, which leaves room for their tab row.
  PageControlConf->setGeometry(4, 4, kPageWidth, kPageHeight + 26);
  configuration_ = std::make_unique<ConfigurationPage>(PageControlConf);
  const ConfigurationPage& conf = *configuration_;
  TabSheetStatic = conf.TabSheetStatic;
  TabSheetTransceiver = conf.TabSheetTransceiver;
  TabSheetBaudRate = conf.TabSheetBaudRate;
  TabSheetCPA = conf.TabSheetCPA;
  TabSheetView = conf.TabSheetView;
  TabSheetDaughter = conf.TabSheetDaughter;
  LabelMMSICantProg = conf.LabelMMSICantProg;
  lblFirmVer = conf.lblFirmVer;
  MemoRecord = conf.MemoRecord;
  cbxBaud_RS232 = conf.cbxBaud_RS232;
  cbxBaud_NMEA = conf.cbxBaud_NMEA;
  Memo1 = conf.Memo1;
  LabeledEditExOption_SSID = conf.LabeledEditExOption_SSID;
  ComboBoxExOption_Security = conf.ComboBoxExOption_Security;
  LabeledEditExOption_WifiPassword = conf.LabeledEditExOption_WifiPassword;

  auto* diagnosisTabs = new TOwnerDrawTabBar;
  diagnosisTabs->SetDrawTab([this](QPainter& p, int i, const QRect& r, bool active) {
    PageControlDiagnosisDrawTab(p, i, r, active);
  });
  PageControlDiagnosis = new TPageControl(TabSheetDiagnosis, diagnosisTabs);
  PageControlDiagnosis->setObjectName("PageControlDiagnosis");
  PageControlDiagnosis->setGeometry(4, 4, kPageWidth, kPageHeight + 26);
  TabSheetSystemCheck = NewPage(PageControlDiagnosis, "TabSheetSystemCheck", "SYSTEM CHECK");
  TabSheetGpsStatus = NewPage(PageControlDiagnosis, "TabSheetGpsStatus", "GPS STATUS");
  TabSheetDataLog = NewPage(PageControlDiagnosis, "TabSheetDataLog", "DATA LOG");

  // The diagnosis pages are built on their tab sheets, so the sheets must exist first.
  systemCheck_ = std::make_unique<SystemCheckPage>(TabSheetSystemCheck, ImageListSysChk);
  const SystemCheckPage& check = *systemCheck_;
  lblValFwVer = check.lblValFwVer;
  lblValProdSN = check.lblValProdSN;
  ImageChkWiFi = check.ImageChkWiFi;
  lblChkWiFi = check.lblChkWiFi;
  lblValWiFI = check.lblValWiFI;
  ImageChkNMEA2K = check.ImageChkNMEA2K;
  lblChkNMEA2K = check.lblChkNMEA2K;
  lblValNMEA2K = check.lblValNMEA2K;
  lblValRxCntA = check.lblValRxCntA;
  lblValRxCntB = check.lblValRxCntB;

  gpsStatus_ = std::make_unique<GpsStatusPage>(TabSheetGpsStatus, ImageListGpsStatusEarth);
  lblEdtGpsLat = gpsStatus_->lblEdtGpsLat;
  lblEdtGpsFixMode = gpsStatus_->lblEdtGpsFixMode;
  Chart1 = gpsStatus_->Chart1;

  dataLog_ = std::make_unique<DataLogPage>(TabSheetDataLog);
  MemoDataLog = dataLog_->MemoDataLog;
  cbxEnableLog = dataLog_->cbxEnableLog;
  btnSaveLog = dataLog_->btnSaveLog;
  LabeledEditCommandText = dataLog_->LabeledEditCommandText;
  btnSendCommand = dataLog_->btnSendCommand;
}

void TForm1::BuildBottomBar(QWidget* client) {
  const int top = kClientHeight - kBottomBarHeight;
  ImageBottomBar = NewImage("ImageBottomBar", client, kClientWidth, kBottomBarHeight);
  ImageBottomBar->move(0, top);
  ImageBottomBar->setPixmap(pictures::BottomBar(kClientWidth, kBottomBarHeight));

  SpeedButtonSetting = new TSpeedButton("SpeedButtonSetting", "Config Device",
                                        pictures::ConfigDeviceGlyph(), client);
  SpeedButtonSetting->setGeometry(8, top + 2, 128, kBottomBarHeight - 4);
  SpeedButtonReload =
      new TSpeedButton("SpeedButtonReload", "Read Device", pictures::ReadDeviceGlyph(), client);
  // Both buttons sit 2 pixels inside the bar and are 128 pixels wide. Read Device is right-aligned
  // 8 pixels from the client edge.
  SpeedButtonReload->setGeometry(kClientWidth - 8 - 128, top + 2, 128, kBottomBarHeight - 4);
  for (TSpeedButton* button : {SpeedButtonSetting, SpeedButtonReload}) {
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    SetBarButtonColours(button);
  }
}

void TForm1::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  mnuFile = NewMenu("mnuFile", "File(&F)", bar);
  mnuExit = NewAction("mnuExit", "Exit(&X)", this);
  mnuFile->addAction(mnuExit);
  connect(mnuExit, &QAction::triggered, this, &QWidget::close);
  bar->addMenu(mnuFile);

  mnuOption = NewMenu("mnuOption", "Option(&O)", bar);
  mnuLanguage = NewMenu("mnuLanguage", "Language(&L)", mnuOption);
  languageGroup_ = new QActionGroup(this);
  languageGroup_->setExclusive(true);
  mnuLangEnglish = NewAction("mnuLangEnglish", "English(&E)", this);
  mnuLangTraChinese = NewAction("mnuLangTraChinese", "Traditional Chinese(&T)", this);
  mnuLangSimpChinese = NewAction("mnuLangSimpChinese", "Simplified Chinese(&S)", this);
  for (QAction* item : {mnuLangEnglish, mnuLangTraChinese, mnuLangSimpChinese}) {
    item->setCheckable(true);
    languageGroup_->addAction(item);
    mnuLanguage->addAction(item);
  }
  // The three language items form an exclusive group with English checked at start. Simplified
  // Chinese stays in the group but is hidden from the menu.
  mnuLangEnglish->setChecked(true);
  mnuLangSimpChinese->setVisible(false);
  mnuOption->addMenu(mnuLanguage);

  mnuConnection = NewMenu("mnuConnection", "Connection (&C)", mnuOption);
  connectionGroup_ = new QActionGroup(this);
  connectionGroup_->setExclusive(true);
  mnuSerialPort = NewAction("mnuSerialPort", "Serial Port", this);
  mnuWiFi = NewAction("mnuWiFi", "Wi-Fi", this);
  for (QAction* item : {mnuSerialPort, mnuWiFi}) {
    item->setCheckable(true);
    connectionGroup_->addAction(item);
    mnuConnection->addAction(item);
  }
  // Serial Port and Wi-Fi form an exclusive group. FormConnection::Render checks whichever item
  // matches the manager's link.
  mnuSerialPort->setChecked(true);
  mnuOption->addMenu(mnuConnection);
  bar->addMenu(mnuOption);

  mnuHelp = NewMenu("mnuHelp", "Help(&H)", bar);
  mnuAbout = NewAction("mnuAbout", "About(&A)", this);
  mnuHelp->addAction(mnuAbout);
  connect(mnuAbout, &QAction::triggered, this, &TForm1::mnuAboutClick);
  bar->addMenu(mnuHelp);
}

void TForm1::BuildTimers() {
  auto timer = [this](const char* name, int interval) {
    auto* t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(interval);
    return t;
  };
  // The intervals are in milliseconds. Only Timer2 starts here; Timer1, TimerConnection and
  // TimerUpdateSysChk are started and stopped by FormConnection::Render.
  Timer1 = timer("Timer1", 1000);
  TimerConnection = timer("TimerConnection", 200);
  TimerUpdateSysChk = timer("TimerUpdateSysChk", 1000);
  Timer2 = timer("Timer2", 1000);
  Timer2->start();
}

// ---- Start-up steps -----------------------------------------------------------------

void TForm1::LocateSettingsFile(const QString& documents) {
  // Qualified so it calls the free function rather than recursing into this member of the same
  // name. toStdString converts the folder to UTF-8.
  SettingsFile = pelyx::app::LocateSettingsFile(documents.toStdString());
}

void TForm1::CloseSerialPort() {
  // There is nothing to close when SerialComm is null (as it is from the start of destruction) or
  // the port is not open.
  if (!SerialComm || !SerialComm->IsOpen()) return;
  try {
    SerialComm->Close();
  } catch (const std::exception& error) {
    // The exit goes on: the settings are still written and the window closes.
    Prompt().Message(error.what(), MessageTexts.ErrorCaption(), PromptButtons::kOk,
                     PromptIcon::kError);
  }
}

void TForm1::FillPortAndBaudLists() {
  // The baud-rate list; the port list and both selections come from the session's
  // start (the port scan selects the first port, or shows "N/A").
  cbxBaudRate->clear();
  // The only entry is 115200, the speed the session's serial link is made with.
  cbxBaudRate->addItem("115200");
}

void TForm1::AttachDialogs(TfrmAbout* about, TfrmAgreement* agreement,
                           TfrmWaitingProgress* waiting) {
  frmAbout = about;
  frmAgreement = agreement;
  frmWaitingProgress = waiting;
  // The dialogs never keep the application running once the window has closed.
  for (QWidget* dialog : {static_cast<QWidget*>(about), static_cast<QWidget*>(agreement),
                          static_cast<QWidget*>(waiting)}) {
    // Dialogs passed as null are skipped.
    if (dialog) dialog->setAttribute(Qt::WA_QuitOnClose, false);
  }
}

}  // namespace pelyx::app
