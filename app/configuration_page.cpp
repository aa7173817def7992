/*
 * Builds the widgets of a six-tab configuration window by hand, with fixed positions and sizes,
 * and moves data between them and the rest of the program. The constructor adds the tabs first and
 * then fills each one through its Build method, which reads that tab's member, so this order is
 * needed; the VIEW tab is then hidden. Afterwards FillShipTypes fills the ship list, and
 * ShowProductInfo, ShowStaticView and ShowRecord push in receiver data. The BAUD RATE choices are
 * read back as item indices. Text from the receiver goes through FromDevice so each byte shows as
 * one character.
 */
#include "app/configuration_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "app/pictures.h"
#include "config/product_info.h"

namespace pelyx::app {
namespace {

// The receiver's bytes as they came: a byte is the character of the same code.
QString FromDevice(std::string_view text) {
  // Latin-1 maps each byte 0 to 255 to the character with the same code, so no byte is replaced as
  // invalid. The size is passed explicitly, so the view need not be terminated and may hold zero
  // bytes.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString JoinLines(const std::vector<std::string>& lines) {
  // Lines are joined with newlines and no final one; an empty vector gives an empty text.
  QStringList joined;
  for (const std::string& line : lines) joined << FromDevice(line);
  return joined.join('\n');
}

// Item `index` chosen, none when the box has no such item.
void SelectItem(QComboBox* box, int index) {
  // An index at or past the item count clears the choice: item 3 in a box of three rates shows
  // none.
  box->setCurrentIndex(index < box->count() ? index : -1);
}

}  // namespace

// Each Build method reads the tab member that NewPage set here, so every tab must exist before the
// Build calls.
ConfigurationPage::ConfigurationPage(TPageControl* pages) : PageControlConf(pages) {
  TabSheetStatic = NewPage(pages, "TabSheetStatic", "STATIC DATA");
  TabSheetTransceiver = NewPage(pages, "TabSheetTransceiver", "TRANSCEIVER");
  TabSheetBaudRate = NewPage(pages, "TabSheetBaudRate", "BAUD RATE");
  TabSheetCPA = NewPage(pages, "TabSheetCPA", "CPA");
  TabSheetView = NewPage(pages, "TabSheetView", "VIEW");
  TabSheetDaughter = NewPage(pages, "TabSheetDaughter", "EXTENDED OPTIONS");
  BuildStaticPage();
  BuildTransceiverPage();
  BuildBaudRatePage();
  BuildCpaPage();
  BuildViewPage();
  BuildDaughterPage();
  SetTabVisible(TabSheetView, false);  // not offered
}

void ConfigurationPage::BuildStaticPage() {
  QWidget* page = TabSheetStatic;
  lblEdtName = new TLabeledEdit("lblEdtName", "NAME ", page, TLabeledEdit::LabelPosition::kLeft);
  lblEdtName->setGeometry(110, 20, 230, 24);
  // The lengths 20 and 7 match the characters AisTarget keeps for name and call sign.
  MakeUpperCase(lblEdtName, 20);
  lblEdtCallSign =
      new TLabeledEdit("lblEdtCallSign", "CALL SIGN ", page, TLabeledEdit::LabelPosition::kLeft);
  lblEdtCallSign->setGeometry(110, 54, 120, 24);
  MakeUpperCase(lblEdtCallSign, 7);

  LabelMMSI = NewLabel("LabelMMSI", "MMSI", page);
  LabelMMSI->setGeometry(14, 88, 90, 24);
  MaskEditMMSI = new QLineEdit("000000000", page);
  MaskEditMMSI->setObjectName("MaskEditMMSI");
  MaskEditMMSI->setGeometry(110, 88, 120, 24);
  MaskEditMMSI->setMaxLength(9);
  // The pattern allows zero to nine digits, so the field can be emptied; the maximum of 9 matches
  // the nine digits of an MMSI.
  MaskEditMMSI->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), MaskEditMMSI));
  // Starts hidden, red and empty, with room for two wrapped lines beside the MMSI.
  LabelMMSICantProg = NewLabel("LabelMMSICantProg", QString(), page);
  LabelMMSICantProg->setGeometry(238, 88, 130, 40);
  LabelMMSICantProg->setWordWrap(true);
  SetTextColour(LabelMMSICantProg, QColor(200, 30, 30));
  LabelMMSICantProg->hide();

  LabelShipType = NewLabel("LabelShipType", "Ship Type", page);
  LabelShipType->setGeometry(14, 122, 90, 24);
  cbxShipType = NewCombo("cbxShipType", {}, page);
  cbxShipType->setGeometry(110, 122, 250, 24);
  // A boxed, wrapped yellow note under the ship type list; it starts empty.
  stShipCargoType = NewLabel("stShipCargoType", QString(), page);
  stShipCargoType->setGeometry(110, 154, 250, 44);
  stShipCargoType->setFrameShape(QFrame::Box);
  stShipCargoType->setWordWrap(true);
  stShipCargoType->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  stShipCargoType->setMargin(3);
  FillBackground(stShipCargoType, QColor(255, 255, 160));

  lblFirmVer = NewLabel("lblFirmVer", QString(), page);
  // Right-aligned along the bottom of the page, 30 pixels above its edge.
  lblFirmVer->setGeometry(14, kPageHeight - 30, 346, 22);
  lblFirmVer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  GroupBoxDimension = new QGroupBox("Ship's Dimension", page);
  GroupBoxDimension->setObjectName("GroupBoxDimension");
  GroupBoxDimension->setGeometry(380, 8, 326, kPageHeight - 16);
  ImageShip = NewImage("ImageShip", GroupBoxDimension, 140, kPageHeight - 50);
  ImageShip->move(10, 24);
  ImageShip->setPixmap(pictures::ShipDimensions(140, kPageHeight - 50));
  // Each row points at the member it fills, so one loop creates and stores all four spin boxes.
  struct Row {
    QSpinBox** spin;
    const char* name;
    const char* letter;
    int maximum;
    const char* range;
  };
  // The maxima follow the widths AisTarget keeps for the distances: 9 bits give 0 to 511, 6 bits
  // give 0 to 63.
  const Row rows[] = {{&CSpinEditA, "CSpinEditA", "A", 511, "(0~511m)"},
                      {&CSpinEditB, "CSpinEditB", "B", 511, "(0~511m)"},
                      {&CSpinEditC, "CSpinEditC", "C", 63, "(0~63m)"},
                      {&CSpinEditD, "CSpinEditD", "D", 63, "(0~63m)"}};
  // Rows sit 56 pixels apart, at y = 44, 100, 156 and 212, beside the ship picture.
  int y = 44;
  for (const Row& row : rows) {
    QLabel* letter =
        NewLabel(QString("LabelDimension") + row.letter, row.letter, GroupBoxDimension);
    letter->setGeometry(166, y, 20, 24);
    QFont bold = letter->font();
    bold.setBold(true);
    letter->setFont(bold);
    *row.spin = NewSpin(row.name, 0, row.maximum, GroupBoxDimension);
    (*row.spin)->setGeometry(188, y, 64, 24);
    QLabel* range = NewLabel(QString("LabelRange") + row.letter, row.range, GroupBoxDimension);
    range->setGeometry(258, y, 64, 24);
    y += 56;
  }

  MemoRecord = new QPlainTextEdit(page);
  MemoRecord->setObjectName("MemoRecord");
  MemoRecord->setGeometry(14, 204, 346, 60);
  // The record memo stays hidden, yet ShowRecord still sets its text.
  MemoRecord->hide();
}

void ConfigurationPage::BuildTransceiverPage() {
  QWidget* page = TabSheetTransceiver;
  lblDscMonitoring = NewLabel("lblDscMonitoring", "DSC Monitoring", page);
  lblDscMonitoring->setGeometry(30, 30, 150, 24);
  ComboBoxDscMonitoring = NewCombo("ComboBoxDscMonitoring", {"OFF", "ON"}, page);
  ComboBoxDscMonitoring->setGeometry(190, 30, 110, 24);
  lblGpsOutput = NewLabel("lblGpsOutput", "GPS Output", page);
  lblGpsOutput->setGeometry(30, 66, 150, 24);
  ComboBoxGpsOutput = NewCombo("ComboBoxGpsOutput", {"OFF", "ON"}, page);
  ComboBoxGpsOutput->setGeometry(190, 66, 110, 24);

  spbTransponder =
      new TSpeedButton("spbTransponder", "Config", pictures::ConfigDeviceGlyph(), page);
  spbTransponder->setGeometry(600, 10, 100, 60);
  spbTransponder->hide();

  // Each row pairs a check box with a radio group and names both members it fills.
  struct Row {
    QCheckBox** check;
    const char* checkName;
    const char* caption;
    TRadioGroup** group;
    const char* groupName;
    const char* groupCaption;
    QStringList items;
  };
  const Row rows[] = {
      {&cbxGpsAntPower,
       "cbxGpsAntPower",
       "GPS Antenna",
       &rgpGpsAntPower,
       "rgpGpsAntPower",
       "Voltage",
       {"3.3 V", "5.0 V"}},
      {&cbxSysAlarm,
       "cbxSysAlarm",
       "Alarm",
       &rgpSysAlarmEnable,
       "rgpSysAlarmEnable",
       "",
       {"OFF", "ON"}},
      {&cbxOutVDO_1sec,
       "cbxOutVDO_1sec",
       "Output VDO every second",
       &rgpOutVDO_1sec,
       "rgpOutVDO_1sec",
       "",
       {"OFF", "ON"}},
      {&cbxTxEvenGpsLost,
       "cbxTxEvenGpsLost",
       "TX even GPS lost",
       &rgpTxEvenGpsLost,
       "rgpTxEvenGpsLost",
       "",
       {"OFF", "ON"}},
  };
  int y = 110;
  // Rows are 50 pixels apart from y = 110, and each check box sits 14 pixels lower to line up with
  // its 48-pixel group. All four pairs start hidden, with the groups disabled.
  for (const Row& row : rows) {
    *row.check = NewCheck(row.checkName, row.caption, page);
    (*row.check)->setGeometry(30, y + 14, 200, 22);
    (*row.check)->hide();
    *row.group = new TRadioGroup(row.groupName, row.groupCaption, row.items, page);
    (*row.group)->setGeometry(240, y, 120, 48);
    (*row.group)->setEnabled(false);
    (*row.group)->hide();
    y += 50;
  }
}

void ConfigurationPage::BuildBaudRatePage() {
  QWidget* page = TabSheetBaudRate;
  // The item order fixes the indices NmeaInItem and NmeaOutItem return: 0 is 38400, 1 is 9600, 2
  // is 4800.
  const QStringList rates = {"38400", "9600", "4800"};
  // One validator, owned by the page, serves the line edits of both boxes and lets through at most
  // six digits.
  auto* validator = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), page);

  QLabel* ports = NewImage("ImagePorts", page, 170, 150);
  ports->move(40, 60);
  ports->setPixmap(pictures::ReceiverPorts(170, 150, 50, 102));
  Label1 = NewLabel("Label1", "NMEA IN", page);
  Label1->setGeometry(222, 96, 112, 28);
  cbxBaud_RS232 = NewCombo("cbxBaud_RS232", rates, page);
  cbxBaud_RS232->setGeometry(340, 96, 160, 28);
  Label2 = NewLabel("Label2", "NMEA OUT", page);
  Label2->setGeometry(222, 148, 112, 28);
  cbxBaud_NMEA = NewCombo("cbxBaud_NMEA", rates, page);
  cbxBaud_NMEA->setGeometry(340, 148, 160, 28);
  // The larger font starts from Label1's font and is then set on both labels and both boxes.
  QFont larger = Label1->font();
  larger.setPixelSize(14);
  larger.setBold(true);
  for (QComboBox* combo : {cbxBaud_RS232, cbxBaud_NMEA}) {
    combo->setEditable(true);
    // NoInsert keeps typed text out of the item list, so the indices stay those of the three
    // rates.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setValidator(validator);
    combo->setFont(larger);
  }
  Label1->setFont(larger);
  Label2->setFont(larger);
  // NMEA IN starts on its first rate; NMEA OUT shows 38400 with no item chosen until the
  // receiver reports its rate.
  cbxBaud_RS232->setCurrentIndex(0);
  cbxBaud_NMEA->setCurrentIndex(-1);
  cbxBaud_NMEA->setEditText("38400");

  spbBaudRate = new TSpeedButton("spbBaudRate", "Config", pictures::ConfigDeviceGlyph(), page);
  spbBaudRate->setGeometry(560, 110, 100, 60);
  // Hidden like the TRANSCEIVER page's Config button.
  spbBaudRate->hide();
}

void ConfigurationPage::BuildCpaPage() {
  QWidget* page = TabSheetCPA;
  lblCPA = NewLabel("lblCPA", "CPA (nm)", page);
  lblCPA->setGeometry(30, 30, 130, 24);
  CSpinEditCPA = NewSpin("CSpinEditCPA", 0, 99, page);
  CSpinEditCPA->setGeometry(170, 30, 70, 24);
  lblTCPA = NewLabel("lblTCPA", "TCPA (min) ", page);
  lblTCPA->setGeometry(30, 66, 130, 24);
  CSpinEditTCPA = NewSpin("CSpinEditTCPA", 0, 99, page);
  CSpinEditTCPA->setGeometry(170, 66, 70, 24);
  lblCpaAlarmType = NewLabel("lblCpaAlarmType", "Alarm Type", page);
  lblCpaAlarmType->setGeometry(30, 102, 130, 24);
  ComboBoxCpaAlarmType = NewCombo("ComboBoxCpaAlarmType", {"OFF", "ON", "Class A Only"}, page);
  ComboBoxCpaAlarmType->setGeometry(170, 102, 140, 24);
  // Index 0 (OFF) is chosen at start. Unlike the other pages' Config buttons, spbCPA stays
  // visible.
  ComboBoxCpaAlarmType->setCurrentIndex(0);
  spbCPA = new TSpeedButton("spbCPA", "Config", pictures::ConfigDeviceGlyph(), page);
  spbCPA->setGeometry(340, 60, 100, 60);
}

void ConfigurationPage::BuildViewPage() {
  QWidget* page = TabSheetView;
  lblNotes = NewLabel("lblNotes",
                      "Please press [Send Command] button to view AIS static data on the memo "
                      "below.\nYou may have to wait for a few seconds to see the specific data.",
                      page);
  lblNotes->setGeometry(10, 6, 570, 48);
  lblNotes->setWordWrap(true);
  spbDbgViewCmd =
      new TSpeedButton("spbDbgViewCmd", "Read Device", pictures::ReadDeviceGlyph(), page);
  spbDbgViewCmd->setGeometry(600, 2, 104, 54);
  Memo1 = new QPlainTextEdit(page);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(10, 60, kPageWidth - 20, kPageHeight - 68);
  // Read-only for the user; ShowStaticView is what sets its text.
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ConfigurationPage::BuildDaughterPage() {
  QWidget* page = TabSheetDaughter;
  LabelExOption_Title =
      NewLabel("LabelExOption_Title", "Supporting IEEE 802.11 b/g/n all modes.", page);
  LabelExOption_Title->setGeometry(20, 14, 400, 24);
  LabeledEditExOption_SSID = new TLabeledEdit("LabeledEditExOption_SSID", "SSID", page,
                                              TLabeledEdit::LabelPosition::kLeft);
  LabeledEditExOption_SSID->setGeometry(120, 54, 280, 24);
  MakeUpperCase(LabeledEditExOption_SSID, 63);
  LabelExOption_Encryption = NewLabel("LabelExOption_Encryption", "Security", page);
  LabelExOption_Encryption->setGeometry(20, 90, 90, 24);
  // Items 0 to 2 are the indices ShowProductInfo selects through wifiSecurityItem.
  ComboBoxExOption_Security =
      NewCombo("ComboBoxExOption_Security", {"Open", "WPA-PSK TKIP", "WPA2-PSK AES"}, page);
  ComboBoxExOption_Security->setGeometry(120, 90, 180, 24);
  LabeledEditExOption_WifiPassword = new TLabeledEdit(
      "LabeledEditExOption_WifiPassword", "Password", page, TLabeledEdit::LabelPosition::kLeft);
  LabeledEditExOption_WifiPassword->setGeometry(120, 126, 280, 24);
  MakeUpperCase(LabeledEditExOption_WifiPassword, 63);
  // The password field starts hidden, and ShowProductInfo changes that when the change carries
  // wifiPasswordShown.
  LabeledEditExOption_WifiPassword->setVisible(false);
  SpeedButtonExOptions_Config = new TSpeedButton("SpeedButtonExOptions_Config", "Config",
                                                 pictures::ConfigDeviceGlyph(), page);
  SpeedButtonExOptions_Config->setGeometry(440, 60, 100, 60);
  SpeedButtonExOptions_Config->hide();
}

void ConfigurationPage::FillShipTypes() {
  // Each item begins with the AIS ship type number, but the combo index is only the position in
  // this list: item 1 is type 30, not 1.
  static const char* const kShipTypes[] = {
      "20 = WIG",
      "30 = Vessel-Fishing",
      "31 = Vessel-Towing",
      "32 = Vessel-Tow,L>200m,W>25m",
      "33 = Vessel-Dredge,Underwater OP",
      "34 = Vessel-Diving OP",
      "35 = Vessel-Military OP",
      "36 = Vessel-Sailing",
      "37 = Vessel-Pleasure craft",
      "40 = HSC",
      "50 = Pilot vessel",
      "51 = Search & rescue vessel",
      "52 = Tug",
      "53 = Port tender",
      "54 = Anti-pollution vessel",
      "55 = Law enforcement vessel",
      "58 = Medical transport",
      "59 = Resolution 18(Mob-83)",
      "60 = Passenger ship",
      "70 = Cargo ship",
      "80 = Tanker",
  };
  // Clearing first lets a repeated call refill the list without duplicates; item 0 (type 20) is
  // then chosen.
  cbxShipType->clear();
  for (const char* type : kShipTypes) cbxShipType->addItem(type);
  cbxShipType->setCurrentIndex(0);
}

void ConfigurationPage::ShowProductInfo(const config::ProductInfoChange& c) {
  // Each part is applied only when the change carries it, so parts absent from this change leave
  // their widgets as they are.
  if (c.firmwareLabel) lblFirmVer->setText(FromDevice(*c.firmwareLabel));
  if (c.nmeaInItem) SelectItem(cbxBaud_RS232, *c.nmeaInItem);
  if (c.nmeaOutItem) SelectItem(cbxBaud_NMEA, *c.nmeaOutItem);
  // The same field can show or hide the EXTENDED OPTIONS tab.
  if (c.daughterTabShown) SetTabVisible(TabSheetDaughter, *c.daughterTabShown);
  if (c.wifiSsid) LabeledEditExOption_SSID->setText(FromDevice(*c.wifiSsid));
  if (c.wifiSecurityItem) SelectItem(ComboBoxExOption_Security, *c.wifiSecurityItem);
  if (c.wifiPasswordShown) LabeledEditExOption_WifiPassword->setVisible(*c.wifiPasswordShown);
  if (c.wifiPasswordMask) {
    LabeledEditExOption_WifiPassword->setText(FromDevice(*c.wifiPasswordMask));
  }
}

void ConfigurationPage::ShowStaticView(const std::vector<std::string>& lines) {
  Memo1->setPlainText(JoinLines(lines));
}

void ConfigurationPage::ShowRecord(const std::vector<std::string>& lines) {
  MemoRecord->setPlainText(JoinLines(lines));
}

bool ConfigurationPage::BaudRatePageShown() const {
  // True only while the BAUD RATE tab is the current page of the page control.
  return PageControlConf->currentWidget() == TabSheetBaudRate;
}

int ConfigurationPage::NmeaInItem() const {
  return cbxBaud_RS232->currentIndex();
}

int ConfigurationPage::NmeaOutItem() const {
  // Gives -1 when no item is chosen, as on NMEA OUT until a reported rate selects one.
  return cbxBaud_NMEA->currentIndex();
}

void ConfigurationPage::ReleaseBaudRateButton() {
  // Only raises the button; nothing is sent from here.
  spbBaudRate->setDown(false);
}

}  // namespace pelyx::app
