// The SYSTEM CHECK page: a row per check (firmware version, product serial number,
// Wi-Fi, NMEA 2000, GPS, the position reports received on channels A and B), each with
// its cross or tick, and the Reset checks button. It shows the texts the system check
// computes and the rows the receiver's product information offers.
#pragma once

#include "app/widgets.h"

class QFrame;
class QLabel;

namespace pelyx::config {
struct ProductInfoChange;
}  // namespace pelyx::config

namespace pelyx::receiver {
struct SystemCheckTexts;
}  // namespace pelyx::receiver

namespace pelyx::app {

class SystemCheckPage final {
 public:
  // Builds the page on `page`; `marks` holds the cross (0) and the tick (1).
  SystemCheckPage(QWidget* page, const TImageList& marks);
  SystemCheckPage(const SystemCheckPage&) = delete;
  SystemCheckPage& operator=(const SystemCheckPage&) = delete;

  // A cross in every row.
  void ShowAllCrossed();
  // The texts and the six row marks.
  void Show(const receiver::SystemCheckTexts& texts);
  // The NMEA 2000 and Wi-Fi rows: shown or hidden, and their status texts.
  void ShowProductInfo(const config::ProductInfoChange& change);
  // Hides or shows the Wi-Fi row.
  void SetWiFiRowVisible(bool visible);
  // Empties the status texts of the Wi-Fi and NMEA 2000 rows.
  void ClearDaughterBoardTexts();

  QWidget* TabSheetSystemCheck;
  QFrame* PanelSystemCheck;
  QLabel* ImageChkFwVer;
  QLabel* lblChkFwVer;
  QLabel* lblValFwVer;
  QLabel* ImageChkProdSN;
  QLabel* lblChkProdSN;
  QLabel* lblValProdSN;
  QLabel* ImageChkWiFi;
  QLabel* lblChkWiFi;
  QLabel* lblValWiFI;
  QLabel* ImageChkNMEA2K;
  QLabel* lblChkNMEA2K;
  QLabel* lblValNMEA2K;
  QLabel* ImageChkGps;
  QLabel* lblChkGPS;
  QLabel* lblValGps;
  QLabel* ImageChkRx;
  QLabel* lblChkRx;
  QLabel* lblChkRxCntChA;
  QLabel* lblValRxCntA;
  QLabel* lblChkRxCntChB;
  QLabel* lblValRxCntB;
  TSpeedButton* SpeedButtonClearCheck;

 private:
  const TImageList& marks_;
};

}  // namespace pelyx::app
