// What the window shows of the receiver's product information, its static-data listing,
// its restart announcement and the report: the receiver's lines fed to the serial link's
// line assembler as they arrive, the controls read back.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/main_form.h"
#include "app/receiver_session.h"
#include "config/receiver_protocol.h"
#include "tests/app/gui/gui_support.h"

namespace pelyx::app {
namespace {

using testing_support::Environment;
using testing_support::Folders;
using testing_support::ScriptedPrompt;

// Each test builds fresh windows over the fixture's folders and scripted prompt, so no setting or
// answer carries over to the next test. TearDown drops the windows before the folders and the
// prompt they were built on are destroyed.
class ProductInfoView : public ::testing::Test {
 protected:
  void SetUp() override {
    windows_ = std::make_unique<ApplicationWindows>(Environment(folders_, &prompt_, true));
  }
  void TearDown() override { windows_.reset(); }

  TForm1& Form() { return windows_->Form(); }
  // Passes the whole string to the session in one call, as bytes from the serial link. Several
  // concatenated receiver lines therefore arrive as one chunk, and the line assembler has to split
  // them.
  void Receive(const std::string& lines) {
    ReceiverSession& session = Form().Session();
    session.Receive(receiver::Link::kSerial, lines.data(), lines.size());
  }

  Folders folders_;
  ScriptedPrompt prompt_;
  std::unique_ptr<ApplicationWindows> windows_;
};

TEST_F(ProductInfoView, TheAnswerFillsTheControls) {
  TForm1& form = Form();
  // Nine lines arrive in one chunk, and each one must reach its own control.
  Receive(config::FirmwareLine("2.10") + config::RxBaudRateLine(9600) +
          config::TxBaudRateLine(4800) + config::DaughterBoardLine(true) +
          config::N2kStatusLine("Workable") + config::WifiStatusLine("Linked") +
          config::WifiSsidLine("Boat") + config::WifiSecurityLine(4) +
          config::WifiPasswordLine("pw1234"));
  EXPECT_EQ(form.lblFirmVer->text(), "Firmware Version: 2.10");
  // Raw baud rates select combo indexes: 9600 lands on index 1 of the RS-232 box and 4800 on index
  // 2 of the NMEA box, whose text confirms the rate.
  EXPECT_EQ(form.cbxBaud_RS232->currentIndex(), 1);
  EXPECT_EQ(form.cbxBaud_NMEA->currentIndex(), 2);
  EXPECT_EQ(form.cbxBaud_NMEA->currentText(), "4800");
  EXPECT_EQ(form.lblValNMEA2K->text(), "Workable");
  EXPECT_EQ(form.lblValWiFI->text(), "Linked");
  EXPECT_EQ(form.LabeledEditExOption_SSID->text(), "BOAT");  // the edit shows upper case
  // The received security value 4 selects index 2, so the combo index is not the raw value. A
  // value that matches an item leaves the password edit shown, masked rather than in clear.
  EXPECT_EQ(form.ComboBoxExOption_Security->currentIndex(), 2);
  EXPECT_FALSE(form.LabeledEditExOption_WifiPassword->isHidden());
  EXPECT_EQ(form.LabeledEditExOption_WifiPassword->text(), "******");
  for (QWidget* w : {form.lblChkNMEA2K, form.ImageChkNMEA2K, form.lblValNMEA2K}) {
    EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
  }

  // Value 0 selects the first item and hides the password edit. Value 7 matches no item, so the
  // combo has no selection (-1) and the password edit shows again.
  Receive(config::WifiSecurityLine(0));
  EXPECT_EQ(form.ComboBoxExOption_Security->currentIndex(), 0);
  EXPECT_TRUE(form.LabeledEditExOption_WifiPassword->isHidden());
  Receive(config::WifiSecurityLine(7));
  EXPECT_EQ(form.ComboBoxExOption_Security->currentIndex(), -1);
  EXPECT_FALSE(form.LabeledEditExOption_WifiPassword->isHidden());
}

TEST_F(ProductInfoView, WithoutADaughterBoardItsRowsAndPageHide) {
  TForm1& form = Form();
  // The tab is shown first, so the check tells whether a board line leaves it alone or hides it.
  SetTabVisible(form.TabSheetDaughter, true);
  Receive(config::DaughterBoardLine(true));
  EXPECT_TRUE(IsTabVisible(form.TabSheetDaughter)) << "a board leaves the page's tab alone";
  EXPECT_FALSE(form.lblChkNMEA2K->isHidden());

  const std::vector<QWidget*> rows = {form.lblChkNMEA2K, form.ImageChkNMEA2K, form.lblValNMEA2K,
                                      form.lblChkWiFi,   form.ImageChkWiFi,   form.lblValWiFI};
  // All six rows are shown beforehand, so any row found hidden afterwards was hidden by the
  // no-board line.
  for (QWidget* w : rows) w->setVisible(true);
  Receive(config::DaughterBoardLine(false));
  EXPECT_FALSE(IsTabVisible(form.TabSheetDaughter));
  for (QWidget* w : rows) EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  // A board reported again brings back only the NMEA 2000 row. The Wi-Fi row keeps the hidden
  // state the previous line gave it.
  Receive(config::DaughterBoardLine(true));
  EXPECT_FALSE(form.lblValNMEA2K->isHidden());
  EXPECT_TRUE(form.lblValWiFI->isHidden()) << "the Wi-Fi row stays as it was";
}

TEST_F(ProductInfoView, TheStaticListingShowsAtItsEnd) {
  TForm1& form = Form();
  // The memo starts with text so the test can see when it is replaced. The link is marked
  // Identified and the static capture is armed before the begin line arrives.
  form.Memo1->setPlainText("before");
  form.Identification.LinkState = config::TLinkState::Identified;
  form.Session().Capture().StaticCaptureArmed = true;
  Receive(config::StaticDataBeginLine() + config::StaticDataLine("NAME", "X"));
  EXPECT_EQ(form.Memo1->toPlainText(), "before") << "the listing shows only once complete";
  // The end line makes the collected entries replace the memo's text, as NAME=value lines joined
  // by newlines.
  Receive(config::StaticDataLine("MMSI", "1") + config::StaticDataEndLine());
  EXPECT_EQ(form.Memo1->toPlainText(), "NAME=X\nMMSI=1");
}

TEST_F(ProductInfoView, TheRestartAnnouncementShowsTheWaitAndItsTicksMoveTheBar) {
  TForm1& form = Form();
  TfrmWaitingProgress* wait = form.frmWaitingProgress;
  ASSERT_NE(wait, nullptr);
  ASSERT_FALSE(wait->isVisible());
  // The restart line shows the wait dialog, which was hidden before, with a bar that runs from 0
  // to 8.
  Receive(config::SystemRestartLine());
  EXPECT_TRUE(wait->isVisible());
  EXPECT_EQ(wait->ProgressBar1->maximum(), 8);
  EXPECT_EQ(wait->ProgressBar1->value(), 0);
  // The first tick of the system-check timer moves the bar to 2 and the next one to 3, with the
  // dialog still up.
  form.Session().TimerUpdateSysChkTimer();
  EXPECT_EQ(wait->ProgressBar1->value(), 2);
  form.Session().TimerUpdateSysChkTimer();
  EXPECT_EQ(wait->ProgressBar1->value(), 3);
  EXPECT_TRUE(wait->isVisible());
  // A new announcement starts the bar over.
  Receive(config::SystemRestartLine());
  // A repeated restart line puts the bar back to 0 and keeps the dialog shown.
  EXPECT_EQ(wait->ProgressBar1->value(), 0);
  EXPECT_TRUE(wait->isVisible());
}

// The report's lines reach the invisible MemoRecord once the user agrees to save; the
// first Read Device finds no link and says so.
TEST_F(ProductInfoView, TheReportIsAssembledIntoItsMemo) {
  TForm1& form = Form();
  std::vector<std::string> opened;
  // The editor hook is replaced by a recorder, so saving the report records the path instead of
  // opening anything.
  form.Session().ReportServicesFor().openInTextEditor = [&](const std::string& path) {
    opened.push_back(path);
  };
  // The serial number and firmware received here become report fields, and the serial number names
  // the saved file.
  Receive(config::SerialNoLine("AB123") + config::FirmwareLine("1.0"));
  form.MemoRecord->setPlainText("earlier");
  // First pass: Ok dismisses the port error and Cancel refuses the save, so the memo keeps
  // "earlier" while both prompts were still asked.
  prompt_.answers = {PromptAnswer::kOk, PromptAnswer::kCancel};
  form.Session().ReadDeviceClick();  // no link: PortOpenError
  form.Session().Timer2Timer();
  form.Session().Timer2Timer();  // the question, cancelled
  EXPECT_EQ(form.MemoRecord->toPlainText(), "earlier");
  ASSERT_EQ(prompt_.asked.size(), 2u);

  // The save path is in the Documents folder, named after the serial number. The scripted file
  // answer hands it back as the chosen file.
  const std::string path = folders_.Documents().toStdString() + "/AB123.TXT";
  prompt_.answers = {PromptAnswer::kOk, PromptAnswer::kOk};
  prompt_.files = {path};
  form.Session().ReadDeviceClick();
  form.Session().Timer2Timer();
  form.Session().Timer2Timer();
  const QStringList lines = form.MemoRecord->toPlainText().split('\n');
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines[0], QString(43, '='));
  EXPECT_EQ(lines[4], "  Serial Number    = AB123");
  EXPECT_EQ(lines[5], "  Firmware Version = 1.0");
  // The saved report is opened exactly once, at the path that was chosen.
  EXPECT_EQ(opened, std::vector<std::string>{path});
}

}  // namespace
}  // namespace pelyx::app
