/*
 * Builds the System Check page: a sunken panel holding six rows, each with a 32-pixel mark image,
 * a bold fixed-width caption and value labels, plus a reset button beside the panel. Show fills
 * the values and sets each row's mark from the check's texts. ShowProductInfo shows or hides the
 * Wi-Fi and NMEA-2000 rows and sets their status texts. Strings from the receiver are read one
 * byte per character, while the program's own texts are read as UTF-8.
 */
#include "app/system_check_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/pictures.h"
#include "config/product_info.h"
#include "receiver/system_check.h"

namespace pelyx::app {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The receiver's bytes as they came: a byte is the character of the same code.
QString FromDevice(std::string_view text) {
  // Latin-1 maps each of the 256 byte values to one character, so no byte sequence can fail or be
  // dropped.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SystemCheckPage::SystemCheckPage(QWidget* page, const TImageList& marks)
    : TabSheetSystemCheck(page), marks_(marks) {
  PanelSystemCheck = new QFrame(page);
  PanelSystemCheck->setObjectName("PanelSystemCheck");
  // The panel leaves a 10-pixel margin at the top and bottom of the page's height and ends at x =
  // 570.
  PanelSystemCheck->setGeometry(10, 10, 560, kPageHeight - 20);
  PanelSystemCheck->setFrameShape(QFrame::StyledPanel);
  PanelSystemCheck->setFrameShadow(QFrame::Sunken);
  FillBackground(PanelSystemCheck, QColor(255, 255, 250));
  auto* rows = new QVBoxLayout(PanelSystemCheck);
  rows->setContentsMargins(14, 10, 14, 10);
  rows->setSpacing(8);

  QFont captionFont = PanelSystemCheck->font();
  captionFont.setPixelSize(14);
  captionFont.setBold(true);
  QFont valueFont = captionFont;
  valueFont.setBold(false);
  // Each row gets a caption of fixed width 220, so the value labels line up in one column across
  // rows. The row's layout is returned so its values can be added after it.
  auto row = [&](QLabel** image, const char* imageName, QLabel** caption, const char* captionName,
                 const char* captionText) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    *image = NewImage(imageName, PanelSystemCheck, 32, 32);
    *caption = NewLabel(captionName, captionText, PanelSystemCheck);
    (*caption)->setFont(captionFont);
    (*caption)->setFixedWidth(220);
    line->addWidget(*image);
    line->addWidget(*caption);
    rows->addLayout(line);
    return line;
  };
  // Value labels are at least 60 pixels wide, so a short or empty value keeps its column.
  auto value = [&](QHBoxLayout* line, QLabel** label, const char* name, const char* text) {
    *label = NewLabel(name, text, PanelSystemCheck);
    (*label)->setFont(valueFont);
    (*label)->setMinimumWidth(60);
    line->addWidget(*label);
  };
  QHBoxLayout* line;
  line = row(&ImageChkFwVer, "ImageChkFwVer", &lblChkFwVer, "lblChkFwVer", "Firmware Version");
  value(line, &lblValFwVer, "lblValFwVer", "---------");
  line->addStretch();
  line =
      row(&ImageChkProdSN, "ImageChkProdSN", &lblChkProdSN, "lblChkProdSN", "Product Serial No.");
  value(line, &lblValProdSN, "lblValProdSN", "---------");
  line->addStretch();
  line = row(&ImageChkWiFi, "ImageChkWiFi", &lblChkWiFi, "lblChkWiFi", "Wi-Fi Connected");
  value(line, &lblValWiFI, "lblValWiFI", "Workable");
  line->addStretch();
  line =
      row(&ImageChkNMEA2K, "ImageChkNMEA2K", &lblChkNMEA2K, "lblChkNMEA2K", "NMEA-2000 Connected");
  value(line, &lblValNMEA2K, "lblValNMEA2K", "Workable");
  line->addStretch();
  line = row(&ImageChkGps, "ImageChkGps", &lblChkGPS, "lblChkGPS", "GPS");
  value(line, &lblValGps, "lblValGps", "N/A");
  line->addStretch();
  // The GPS row is still built and filled by Show; it is only hidden.
  for (QWidget* hidden : {static_cast<QWidget*>(ImageChkGps), static_cast<QWidget*>(lblChkGPS),
                          static_cast<QWidget*>(lblValGps)}) {
    hidden->hide();  // the GPS row is not offered
  }
  line = row(&ImageChkRx, "ImageChkRx", &lblChkRx, "lblChkRx", "RX position reports");
  value(line, &lblChkRxCntChA, "lblChkRxCntChA", "Channel A: ");
  value(line, &lblValRxCntA, "lblValRxCntA", "0");
  value(line, &lblChkRxCntChB, "lblChkRxCntChB", "Channel B: ");
  value(line, &lblValRxCntB, "lblValRxCntB", "0");
  // The channel captions drop the 60-pixel minimum and take their text's width, so they sit next
  // to their counts.
  lblChkRxCntChA->setMinimumWidth(0);
  lblChkRxCntChB->setMinimumWidth(0);
  line->addStretch();
  rows->addStretch();

  // At x = 590 the button sits 20 pixels right of the panel's edge, outside the panel's layout.
  SpeedButtonClearCheck =
      new TSpeedButton("SpeedButtonClearCheck", "Reset checks", pictures::ResetGlyph(), page);
  SpeedButtonClearCheck->setGeometry(590, 14, 112, 64);
}

void SystemCheckPage::ShowAllCrossed() {
  for (QLabel* image :
       {ImageChkFwVer, ImageChkProdSN, ImageChkWiFi, ImageChkNMEA2K, ImageChkGps, ImageChkRx}) {
    // Picture 0 of the mark list is used for every row, including the hidden GPS row.
    image->setPixmap(marks_.Picture(0));
  }
}

void SystemCheckPage::Show(const receiver::SystemCheckTexts& texts) {
  lblValFwVer->setText(FromDevice(texts.firmwareVersion));
  lblValProdSN->setText(FromDevice(texts.serialNumber));
  lblValGps->setText(FromUtf8(texts.gps));
  lblValRxCntA->setText(FromUtf8(texts.receivedA));
  lblValRxCntB->setText(FromUtf8(texts.receivedB));
  // The order of this array must match the order of texts.images, which sets each row's mark.
  QLabel* const images[receiver::kSystemCheckRows] = {ImageChkFwVer,  ImageChkProdSN, ImageChkWiFi,
                                                      ImageChkNMEA2K, ImageChkGps,    ImageChkRx};
  for (int row = 0; row < receiver::kSystemCheckRows; ++row) {
    images[row]->setPixmap(marks_.Picture(texts.images[row]));
  }
}

void SystemCheckPage::ShowProductInfo(const config::ProductInfoChange& c) {
  // Each field is optional; an absent field leaves its row's visibility or text as it was.
  if (c.n2kRowShown) {
    for (QWidget* w : {lblChkNMEA2K, ImageChkNMEA2K, lblValNMEA2K}) w->setVisible(*c.n2kRowShown);
  }
  if (c.wifiRowShown) SetWiFiRowVisible(*c.wifiRowShown);
  if (c.n2kStatus) lblValNMEA2K->setText(FromDevice(*c.n2kStatus));
  if (c.wifiStatus) lblValWiFI->setText(FromDevice(*c.wifiStatus));
}

void SystemCheckPage::SetWiFiRowVisible(bool visible) {
  for (QWidget* w : {lblValWiFI, ImageChkWiFi, lblChkWiFi}) w->setVisible(visible);
}

void SystemCheckPage::ClearDaughterBoardTexts() {
  // Only the Wi-Fi and NMEA-2000 values are cleared; the rows stay visible or hidden as they were.
  lblValWiFI->clear();
  lblValNMEA2K->clear();
}

}  // namespace pelyx::app
