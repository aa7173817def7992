// The window's box and pages on their own, without the window or a receiver: each is
// built on a bare widget and shown the state records the session hands it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "app/configuration_page.h"
#include "app/connection_box.h"
#include "app/core/message_texts.h"
#include "app/data_log_page.h"
#include "app/pictures.h"
#include "app/system_check_page.h"
#include "config/product_info.h"
#include "receiver/system_check.h"

namespace pelyx::app {
namespace {

// ---- Configuration page -------------------------------------------------------------

class ConfigurationPageTest : public testing::Test {
 protected:
  // root_ is declared before pages_ and page_, so it exists when the page control is created with
  // root_ as its parent, and the page is built on that control; the ship types are filled and the
  // security choice reset to the first item, so each test starts from one known state.
  ConfigurationPageTest() : pages_(new TPageControl(&root_)), page_(pages_) {
    page_.FillShipTypes();
    page_.ComboBoxExOption_Security->setCurrentIndex(0);
  }

  QWidget root_;
  TPageControl* pages_;
  ConfigurationPage page_;
};

// ShowProductInfo applies only what the record carries: after a full record, an empty
// ProductInfoChange leaves the firmware label, NMEA item, SSID and daughter tab as they were.
TEST_F(ConfigurationPageTest, ShowsOnlyWhatTheChangeRecordHolds) {
  config::ProductInfoChange change;
  change.firmwareLabel = "Firmware Version: 1.2.3";
  change.nmeaInItem = 1;
  change.nmeaOutItem = 2;
  change.daughterTabShown = true;
  change.wifiSsid = "BOAT";
  change.wifiSecurityItem = 2;
  change.wifiPasswordShown = true;
  change.wifiPasswordMask = "****";
  page_.ShowProductInfo(change);
  EXPECT_EQ(page_.lblFirmVer->text(), "Firmware Version: 1.2.3");
  EXPECT_EQ(page_.NmeaInItem(), 1);
  EXPECT_EQ(page_.NmeaOutItem(), 2);
  EXPECT_EQ(page_.cbxBaud_NMEA->currentText(), "4800");
  EXPECT_TRUE(IsTabVisible(page_.TabSheetDaughter));
  EXPECT_EQ(page_.LabeledEditExOption_SSID->text(), "BOAT");
  EXPECT_EQ(page_.ComboBoxExOption_Security->currentIndex(), 2);
  EXPECT_FALSE(page_.LabeledEditExOption_WifiPassword->isHidden());
  EXPECT_EQ(page_.LabeledEditExOption_WifiPassword->text(), "****");

  // An empty record changes nothing.
  page_.ShowProductInfo(config::ProductInfoChange{});
  EXPECT_EQ(page_.lblFirmVer->text(), "Firmware Version: 1.2.3");
  EXPECT_EQ(page_.NmeaInItem(), 1);
  EXPECT_EQ(page_.LabeledEditExOption_SSID->text(), "BOAT");
  EXPECT_TRUE(IsTabVisible(page_.TabSheetDaughter));
}

// Items 0 and 2 select themselves, while 3 and 99 fall outside both lists and select nothing (-1)
// instead of keeping the earlier choice.
TEST_F(ConfigurationPageTest, ItemsOutsideTheListsChooseNone) {
  struct Case {
    int item;
    int chosen;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, -1}, Case{99, -1}}) {
    config::ProductInfoChange change;
    change.nmeaInItem = c.item;
    change.wifiSecurityItem = c.item;
    page_.ShowProductInfo(change);
    EXPECT_EQ(page_.NmeaInItem(), c.chosen) << c.item;
    EXPECT_EQ(page_.ComboBoxExOption_Security->currentIndex(), c.chosen) << c.item;
  }
}

// Each byte is shown as the character of the same code, as Latin-1 maps it, so 0xB0 reappears as
// that character and not as a replacement mark.
TEST_F(ConfigurationPageTest, ListingsKeepTheReceiversBytes) {
  // Bytes above 0x7F are shown as the characters of their codes, never dropped.
  const std::vector<std::string> lines = {"$PTSK,STATIC,\xB0", "second"};
  page_.ShowStaticView(lines);
  EXPECT_EQ(page_.Memo1->toPlainText(), QString::fromLatin1("$PTSK,STATIC,\xB0\nsecond"));
  page_.ShowRecord({"record"});
  EXPECT_EQ(page_.MemoRecord->toPlainText(), "record");
}

// BaudRatePageShown follows the current tab of the page control, and ReleaseBaudRateButton raises
// the baud rate button that was set down.
TEST_F(ConfigurationPageTest, BaudRatePageAndItsButton) {
  pages_->setCurrentWidget(page_.TabSheetBaudRate);
  EXPECT_TRUE(page_.BaudRatePageShown());
  pages_->setCurrentWidget(page_.TabSheetCPA);
  EXPECT_FALSE(page_.BaudRatePageShown());
  page_.spbBaudRate->setDown(true);
  page_.ReleaseBaudRateButton();
  EXPECT_FALSE(page_.spbBaudRate->isDown());
}

// ---- System check page --------------------------------------------------------------

class SystemCheckPageTest : public testing::Test {
 protected:
  // The failed mark is added first and the passed mark second, so image index 0 means crossed and
  // 1 means passed; ShowAllCrossed is expected to use index 0.
  SystemCheckPageTest() : marks_(32, 32), page_(&root_, marks_) {
    marks_.Add(pictures::CheckFailed());
    marks_.Add(pictures::CheckPassed());
  }

  QWidget root_;
  TImageList marks_;
  SystemCheckPage page_;
};

TEST_F(SystemCheckPageTest, ShowsTheTextsAndAMarkPerRow) {
  receiver::SystemCheckTexts texts;
  texts.firmwareVersion = "V1.0\xB5";
  texts.serialNumber = "12345";
  texts.gps = "3D";
  texts.receivedA = "17";
  texts.receivedB = "4";
  texts.images = {1, 1, 0, 0, 1, 0};
  page_.Show(texts);
  EXPECT_EQ(page_.lblValFwVer->text(), QString::fromLatin1("V1.0\xB5"));
  EXPECT_EQ(page_.lblValProdSN->text(), "12345");
  EXPECT_EQ(page_.lblValGps->text(), "3D");
  EXPECT_EQ(page_.lblValRxCntA->text(), "17");
  EXPECT_EQ(page_.lblValRxCntB->text(), "4");
  // Listed in the same order as the six entries of texts.images, so row n is compared with the
  // picture that images[n] selects.
  const QLabel* rows[] = {page_.ImageChkFwVer,  page_.ImageChkProdSN, page_.ImageChkWiFi,
                          page_.ImageChkNMEA2K, page_.ImageChkGps,    page_.ImageChkRx};
  for (int row = 0; row < receiver::kSystemCheckRows; ++row) {
    EXPECT_EQ(rows[row]->pixmap().toImage(), marks_.Picture(texts.images[row]).toImage()) << row;
  }
  page_.ShowAllCrossed();
  for (const QLabel* image : rows) {
    EXPECT_EQ(image->pixmap().toImage(), marks_.Picture(0).toImage());
  }
}

// isHidden is checked, not isVisible, because root_ is never shown here; each flag hides or shows
// its label, mark and value together, and the status texts are written either way.
TEST_F(SystemCheckPageTest, DaughterBoardRowsFollowTheProductInformation) {
  struct Case {
    bool n2k;
    bool wifi;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    config::ProductInfoChange change;
    change.n2kRowShown = c.n2k;
    change.wifiRowShown = c.wifi;
    change.n2kStatus = "Workable";
    change.wifiStatus = "Not connected";
    page_.ShowProductInfo(change);
    for (const QWidget* w : {page_.lblChkNMEA2K, page_.ImageChkNMEA2K, page_.lblValNMEA2K}) {
      EXPECT_EQ(!w->isHidden(), c.n2k) << w->objectName().toStdString();
    }
    for (const QWidget* w : {page_.lblChkWiFi, page_.ImageChkWiFi, page_.lblValWiFI}) {
      EXPECT_EQ(!w->isHidden(), c.wifi) << w->objectName().toStdString();
    }
    EXPECT_EQ(page_.lblValNMEA2K->text(), "Workable");
    EXPECT_EQ(page_.lblValWiFI->text(), "Not connected");
  }
  // Empties both daughter board value labels.
  page_.ClearDaughterBoardTexts();
  EXPECT_TRUE(page_.lblValNMEA2K->text().isEmpty());
  EXPECT_TRUE(page_.lblValWiFI->text().isEmpty());
}

// ---- Connection box -----------------------------------------------------------------

class ConnectionBoxTest : public testing::Test {
 protected:
  // The message table and both image lists are declared before box_, so they exist when the box is
  // built with them; the baud rate combo box gets one item so it is not empty.
  ConnectionBoxTest() : box_(&root_, 723, texts_, toDevice_, twoWay_) {
    texts_.SetBuiltInTexts();
    box_.cbxBaudRate->addItem("115200");
  }

  // An idle display with two serial ports, the second one selected, and a Wi-Fi address and port.
  static link::ConnectionDisplay PortsShown() {
    link::ConnectionDisplay display;
    display.ports.portItems = {"ttyUSB0", "ttyUSB1"};
    display.ports.portIndex = 1;
    display.ports.portText = "ttyUSB1";
    display.wifiAddress = "127.0.0.1";
    display.wifiPort = "3333";
    return display;
  }

  QWidget root_;
  MessageTable texts_;
  TImageList toDevice_{120, 32};
  TImageList twoWay_{32, 32};
  ConnectionBox box_;
};

// A connected display: the status and button take the connected texts, the button's tag becomes
// kMsgDisconnect and it stays pressed, auto mode is checked, and the serial controls are disabled
// while the Wi-Fi edits are enabled.
TEST_F(ConnectionBoxTest, RendersTheManagersDisplay) {
  link::ConnectionDisplay display = PortsShown();
  display.status = link::LinkStatus::kConnected;
  display.disconnectCaption = true;
  display.connectPressed = true;
  display.serialSettingsEnabled = false;
  display.autoChecked = true;
  display.wifiEditsEnabled = true;
  box_.Render(display);
  ASSERT_EQ(box_.cbxComPort->count(), 2);
  EXPECT_EQ(box_.cbxComPort->currentText(), "ttyUSB1");
  EXPECT_EQ(box_.LabelConnectionStatus->text(), QString::fromStdString(texts_[kMsgConnected]));
  EXPECT_EQ(box_.OpenPort->text(), QString::fromStdString(texts_[kMsgDisconnect]));
  EXPECT_EQ(box_.OpenPortTag(), kMsgDisconnect);
  EXPECT_TRUE(box_.OpenPort->isChecked());
  EXPECT_TRUE(box_.RadioButtonConnectionModeAuto->isChecked());
  for (const QWidget* w : {static_cast<QWidget*>(box_.cbxComPort),
                           static_cast<QWidget*>(box_.RadioButtonConnectionModeManual)}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  EXPECT_EQ(box_.LabelEditWiFi_TCP_IP->text(), "127.0.0.1");
  EXPECT_TRUE(box_.LabelEditWiFi_Port->isEnabled());

  // Back to idle: the caption, the mode and the settings follow.
  box_.Render(PortsShown());
  EXPECT_EQ(box_.OpenPort->text(), QString::fromStdString(texts_[kMsgConnect]));
  EXPECT_FALSE(box_.OpenPort->isChecked());
  EXPECT_TRUE(box_.RadioButtonConnectionModeManual->isChecked());
  EXPECT_TRUE(box_.cbxComPort->isEnabled());
  EXPECT_FALSE(box_.LabelConnectionStatus->isEnabled());
}

// Render writes only what differs: the same address text leaves the cursor at 3, and replacing the
// port list from code does not emit currentTextChanged, so handlers of the user's choice do not
// run.
TEST_F(ConnectionBoxTest, WhatAlreadyShowsIsLeftAlone) {
  const link::ConnectionDisplay display = PortsShown();
  box_.Render(display);
  // The user is typing in the address: rendering the same text keeps the cursor.
  box_.LabelEditWiFi_TCP_IP->setCursorPosition(3);
  int changes = 0;
  QObject::connect(box_.cbxComPort, &QComboBox::currentTextChanged, [&] { ++changes; });
  box_.Render(display);
  EXPECT_EQ(box_.LabelEditWiFi_TCP_IP->cursorPosition(), 3);
  // A port list changed in code raises no change of the user's selection.
  link::ConnectionDisplay other = display;
  other.ports.portItems = {"ttyACM0"};
  other.ports.portIndex = 0;
  other.ports.portText = "ttyACM0";
  box_.Render(other);
  EXPECT_EQ(box_.cbxComPort->currentText(), "ttyACM0");
  EXPECT_EQ(changes, 0);
}

// root_ is shown so that isVisible reflects each group box; with neither link, both boxes are
// hidden.
TEST_F(ConnectionBoxTest, ShowsTheBoxOfTheLink) {
  root_.show();
  struct Case {
    bool serial;
    bool wifi;
    bool serialShown;
    bool wifiShown;
  };
  for (const Case& c : {Case{true, false, true, false}, Case{false, true, false, true},
                        Case{false, false, false, false}}) {
    box_.ShowLinkBox(c.serial, c.wifi);
    EXPECT_EQ(box_.GroupBoxSerialConnectionMode->isVisible(), c.serialShown);
    EXPECT_EQ(box_.GroupBoxWiFiConnectionMode->isVisible(), c.wifiShown);
  }
}

// ---- Data log page ------------------------------------------------------------------

TEST(DataLogPageTest, KeepsTheReceivedBytesAndTheCommandTyped) {
  // The log keeps the bytes it is given, the newline and the 0xE9 byte included, and hands them
  // back unchanged; ClearLog empties it, and the command text comes back as its Latin-1 bytes.
  QWidget root;
  DataLogPage page(&root);
  const std::string lines = "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*23\nbyte \xE9";
  page.AppendLines(lines);
  EXPECT_EQ(page.LogBytes(), lines);
  page.ClearLog();
  EXPECT_EQ(page.LogBytes(), "");
  page.LabeledEditCommandText->setText(QString::fromLatin1("$PTSK,QUERY*\xB0"));
  EXPECT_EQ(page.CommandText(), "$PTSK,QUERY*\xB0");
}

}  // namespace
}  // namespace pelyx::app
