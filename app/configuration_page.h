// The Configuration page: its six pages (STATIC DATA, TRANSCEIVER, BAUD RATE, CPA, VIEW,
// EXTENDED OPTIONS), of which the window offers BAUD RATE, and EXTENDED OPTIONS for a
// receiver with a Wi-Fi board. It shows what the receiver reports of itself (the
// product information's change record), the static data read back and the report's
// record, and gives the baud rates chosen for the configuration command.
#pragma once

#include <string>
#include <vector>

#include "app/widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace pelyx::config {
struct ProductInfoChange;
}  // namespace pelyx::config

namespace pelyx::app {

class ConfigurationPage final {
 public:
  // Adds the six pages to `pages` and builds them.
  explicit ConfigurationPage(TPageControl* pages);
  ConfigurationPage(const ConfigurationPage&) = delete;
  ConfigurationPage& operator=(const ConfigurationPage&) = delete;

  // The ship types of the STATIC DATA page, the first one chosen.
  void FillShipTypes();
  // The parts of the product information that changed: the firmware version label, the
  // rates of the BAUD RATE page and the EXTENDED OPTIONS page.
  void ShowProductInfo(const config::ProductInfoChange& change);
  // The static data the receiver sent back (VIEW page).
  void ShowStaticView(const std::vector<std::string>& lines);
  // The configuration report's record.
  void ShowRecord(const std::vector<std::string>& lines);

  // Whether the BAUD RATE page is the one shown, and its NMEA IN and NMEA OUT items
  // (-1 when none is chosen).
  bool BaudRatePageShown() const;
  int NmeaInItem() const;
  int NmeaOutItem() const;
  // The BAUD RATE page's Config button raised again after its command went out.
  void ReleaseBaudRateButton();

  TPageControl* PageControlConf;

  // STATIC DATA
  QWidget* TabSheetStatic;
  TLabeledEdit* lblEdtName;
  TLabeledEdit* lblEdtCallSign;
  QLabel* LabelMMSI;
  QLineEdit* MaskEditMMSI;
  QLabel* LabelMMSICantProg;
  QLabel* LabelShipType;
  QComboBox* cbxShipType;
  QLabel* stShipCargoType;
  QLabel* lblFirmVer;
  QGroupBox* GroupBoxDimension;
  QLabel* ImageShip;
  QSpinBox* CSpinEditA;
  QSpinBox* CSpinEditB;
  QSpinBox* CSpinEditC;
  QSpinBox* CSpinEditD;
  QPlainTextEdit* MemoRecord;

  // TRANSCEIVER
  QWidget* TabSheetTransceiver;
  QLabel* lblDscMonitoring;
  QComboBox* ComboBoxDscMonitoring;
  QLabel* lblGpsOutput;
  QComboBox* ComboBoxGpsOutput;
  TSpeedButton* spbTransponder;
  QCheckBox* cbxGpsAntPower;
  QCheckBox* cbxSysAlarm;
  QCheckBox* cbxOutVDO_1sec;
  QCheckBox* cbxTxEvenGpsLost;
  TRadioGroup* rgpGpsAntPower;
  TRadioGroup* rgpSysAlarmEnable;
  TRadioGroup* rgpOutVDO_1sec;
  TRadioGroup* rgpTxEvenGpsLost;

  // BAUD RATE
  QWidget* TabSheetBaudRate;
  QLabel* Label1;
  QComboBox* cbxBaud_RS232;
  QLabel* Label2;
  QComboBox* cbxBaud_NMEA;
  TSpeedButton* spbBaudRate;

  // CPA
  QWidget* TabSheetCPA;
  QLabel* lblCPA;
  QSpinBox* CSpinEditCPA;
  QLabel* lblTCPA;
  QSpinBox* CSpinEditTCPA;
  QLabel* lblCpaAlarmType;
  QComboBox* ComboBoxCpaAlarmType;
  TSpeedButton* spbCPA;

  // VIEW
  QWidget* TabSheetView;
  QLabel* lblNotes;
  TSpeedButton* spbDbgViewCmd;
  QPlainTextEdit* Memo1;

  // EXTENDED OPTIONS
  QWidget* TabSheetDaughter;
  QLabel* LabelExOption_Title;
  TLabeledEdit* LabeledEditExOption_SSID;
  QLabel* LabelExOption_Encryption;
  QComboBox* ComboBoxExOption_Security;
  TLabeledEdit* LabeledEditExOption_WifiPassword;
  TSpeedButton* SpeedButtonExOptions_Config;

 private:
  void BuildStaticPage();
  void BuildTransceiverPage();
  void BuildBaudRatePage();
  void BuildCpaPage();
  void BuildViewPage();
  void BuildDaughterPage();
};

}  // namespace pelyx::app
