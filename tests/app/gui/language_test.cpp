// Language files applied to the windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/core/ini_file.h"
#include "app/core/language.h"
#include "app/dialogs.h"
#include "app/main_form.h"
#include "gui_support.h"

namespace pelyx::app {
namespace {

using testing_support::CaptionOf;
using testing_support::Environment;
using testing_support::Find;
using testing_support::Folders;
using testing_support::ScriptedPrompt;

// Joins a key's section and key name with a dot, so section SYS_BUTTON and key Connect give
// "SYS_BUTTON.Connect"; MarkerFile writes this as the value and the tests expect it back behind
// the language prefix.
std::string Marker(const LanguageKey& row) {
  return std::string(row.section) + "." + std::string(row.key);
}

// A language file in which every key holds a marker of its own, in Chinese characters
// where the language is Chinese so that the conversion is exercised.
std::string MarkerFile(const std::string& prefix) {
  // The file opens with a line starting with a semicolon, which an ini reader takes as a comment,
  // so the reader has to step over it before the first section.
  std::string text = "; markers\r\n";
  // Empty at first, so a header is written before the first row; after that a header is written
  // only when the section differs from the row before, so rows of one section listed one after
  // another share one header.
  std::string_view section;
  for (const LanguageKey& row : kLanguageKeys) {
    if (row.section != section) {
      section = row.section;
      // A blank line, then the section header.
      text += "\r\n[" + std::string(section) + "]\r\n";
    }
    // Spaces stand around the equals sign, so the loader must trim them: "Connect = š" followed by
    // "SYS_BUTTON.Connect" has to arrive as the bare marker for the comparisons to hold.
    text += std::string(row.key) + " = " + prefix + Marker(row) + "\r\n";
  }
  return text;
}

// Fixture in which each test writes its language files first and only then builds the windows,
// since the expectations check the texts right after construction with no reload call; windows_ is
// a pointer so it can be built late, or rebuilt by the tests that set up their own environment.
class Language : public testing::Test {
 protected:
  // Stores the chosen language index as text in the folders, then builds the windows over them, so
  // the files must already be written when this is called.
  void Start(int language) {
    folders_.StoreLanguage(std::to_string(language));
    windows_ = std::make_unique<ApplicationWindows>(Environment(folders_, &prompt_));
  }
  TForm1& Form() { return windows_->Form(); }

  QString Caption(const LanguageKey& row) {
    const QObject* root = &Form();
    if (row.owner == TextOwner::kAboutDialog) root = &windows_->About();
    if (row.owner == TextOwner::kAgreementDialog) root = &windows_->Agreement();
    const QObject* control =
        root->findChild<QObject*>(QString::fromUtf8(row.control.data(), row.control.size()));
    EXPECT_NE(control, nullptr) << row.control;
    return CaptionOf(control, row.target == TextTarget::kEditLabel).value_or("<none>");
  }

  Folders folders_;
  ScriptedPrompt prompt_;
  std::unique_ptr<ApplicationWindows> windows_;
};

// Runs the same test once for each language index given in the instantiation.
class EveryLanguage : public Language, public testing::WithParamInterface<int> {};

TEST_P(EveryLanguage, EveryKeyReachesItsTarget) {
  const int language = GetParam();
  // A Chinese character for the two Chinese languages and a Latin letter outside ASCII for the
  // rest, so every marker carries non-ASCII bytes that the file conversion has to keep intact.
  const std::string prefix = language == kLanguageTraditionalChinese  ? "\xE7\xB9\x81"  // 繁
                             : language == kLanguageSimplifiedChinese ? "\xE7\xAE\x80"  // 简
                                                                      : "\xC5\xA1";     // š
  // Written before Start, because the windows read the file while they are built.
  folders_.WriteLanguageFile(language, MarkerFile(prefix));
  Start(language);
  EXPECT_EQ(Form().LanguageIndex, language);
  EXPECT_EQ(Form().FontCharset, kLanguages[language].fontCharset);
  for (const LanguageKey& row : kLanguageKeys) {
    const QString expected = QString::fromStdString(prefix + Marker(row));
    // Message rows have no control of their own, so they are checked in the form's message table;
    // every other target is read as a control's caption.
    switch (row.target) {
      case TextTarget::kMessage:
        EXPECT_EQ(QString::fromStdString(Form().MessageTexts[row.message]), expected);
        break;
      case TextTarget::kWarningCaption:
        EXPECT_EQ(QString::fromStdString(Form().MessageTexts.WarningCaption()), expected);
        break;
      case TextTarget::kErrorCaption:
        EXPECT_EQ(QString::fromStdString(Form().MessageTexts.ErrorCaption()), expected);
        break;
      default:
        EXPECT_EQ(Caption(row), expected) << Marker(row);
    }
  }
  // The follow-ups.
  const QString p = QString::fromStdString(prefix);
  // Texts set after loading rather than by a single key: the connect button shows the Connect text
  // while nothing is linked, the label joins two keys, and the status label shows the Disconnect
  // text.
  EXPECT_EQ(Find<QPushButton>(&Form(), "OpenPort")->text(), p + "SYS_BUTTON.Connect");
  EXPECT_EQ(Find<QLabel>(&Form(), "LabelMMSICantProg")->text(),
            p + "TAB_MMSI.CantBeProg1" + p + "TAB_MMSI.CantBeProg2");
  EXPECT_EQ(Find<QLabel>(&Form(), "LabelConnectionStatus")->text(),
            p + "CONFIG_SERIAL_PORT.Disconnect");
}

// The three languages run in turn, each with its own marker file.
INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguage,
                         testing::Values(kLanguageEnglish, kLanguageTraditionalChinese,
                                         kLanguageSimplifiedChinese));

// An empty value blanks the text, and "EXIT=   " does too once the spaces are trimmed; keys
// missing from the file, such as the exit menu item, keep their built-in English.
TEST_F(Language, MissingKeysKeepTheirTextAndEmptyValuesBlankIt) {
  folders_.WriteLanguageFile(kLanguageEnglish,
                             "[MENU]\r\nFile=\r\nHelp=Aide(&H)\r\n[SYS_BUTTON]\r\nEXIT=   \r\n");
  Start(kLanguageEnglish);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), "");
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuHelp")->title(), "Aide(&H)");
  EXPECT_EQ(Find<QAction>(&Form(), "mnuExit")->text(), "Exit(&X)");
  EXPECT_EQ(Find<QPushButton>(&Form(), "btnExit")->text(), "");
  EXPECT_EQ(Find<QPushButton>(&Form(), "OpenPort")->text(), "Connect");
  EXPECT_EQ(Form().MessageTexts[kMsgQueryExit], "Are you sure to exit?");
}

// The file holds only MENU and SYS_BUTTON sections, so the menus and buttons are translated while
// the message table and the warning and error captions keep their built-in English.
TEST_F(Language, WithoutOtherMsgTheMessagesStayEnglishWhileTheMenusAreTranslated) {
  folders_.WriteLanguageFile(kLanguageTraditionalChinese,
                             "[MENU]\r\nFile=\xE6\xAA\x94\xE6\xA1\x88(&F)\r\n"
                             "[SYS_BUTTON]\r\nRead_Device=\xE8\xAE\x80\xE5\x8F\x96\r\n");
  Start(kLanguageTraditionalChinese);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), QString::fromUtf8("檔案(&F)"));
  // Read through the generic "text" property, since only the object name is used to find this
  // widget.
  EXPECT_EQ(Find<QWidget>(&Form(), "SpeedButtonReload")->property("text").toString(),
            QString::fromUtf8("讀取"));
  EXPECT_EQ(Form().MessageTexts[kMsgPortOpenError], "Serial port open error! Please check!");
  EXPECT_EQ(Form().MessageTexts.WarningCaption(), "Warning");
  EXPECT_EQ(Form().MessageTexts.ErrorCaption(), "Error");
}

// The button's tag records which message it shows; reloading the file picks the caption by that
// tag, so after SetConnectCaption(kMsgDisconnect) the reload gives "Link down", not the Connect
// text.
TEST_F(Language, ConnectCaptionFollowsTheButtonsTag) {
  folders_.WriteLanguageFile(kLanguageEnglish,
                             "[SYS_BUTTON]\r\nConnect=Link up\r\nDisconnect=Link down\r\n");
  Start(kLanguageEnglish);
  auto* button = Find<QPushButton>(&Form(), "OpenPort");
  EXPECT_EQ(button->text(), "Link up");
  Form().SetConnectCaption(kMsgDisconnect);
  EXPECT_EQ(Form().OpenPortTag(), 1);
  EXPECT_EQ(button->text(), "Link down");
  Form().LoadLanguageFile(QDir(folders_.Program()).filePath("Lang/Lang-EN.ini").toStdString());
  EXPECT_EQ(button->text(), "Link down");
  Form().SetConnectCaption(kMsgConnect);
  EXPECT_EQ(button->text(), "Link up");
}

// Loading the file picks the status text from LinkState: Identifying takes the Connecting key,
// Identified takes Connected, and the starting state shows the Disconnect text, "Offline".
TEST_F(Language, StatusLabelFollowsTheLinkState) {
  folders_.WriteLanguageFile(kLanguageEnglish,
                             "[CONFIG_SERIAL_PORT]\r\nConnecting=Dialling\r\nConnected=Online\r\n"
                             "Disconnect=Offline\r\n");
  Start(kLanguageEnglish);
  auto* status = Find<QLabel>(&Form(), "LabelConnectionStatus");
  EXPECT_EQ(status->text(), "Offline");
  const std::string file = QDir(folders_.Program()).filePath("Lang/Lang-EN.ini").toStdString();
  Form().LinkState = TLinkState::Identifying;
  Form().LoadLanguageFile(file);
  EXPECT_EQ(status->text(), "Dialling");
  Form().LinkState = TLinkState::Identified;
  Form().LoadLanguageFile(file);
  EXPECT_EQ(status->text(), "Online");
}

// With no file the language index, its font charset and the checked menu item still follow the
// stored choice, and every text stays English.
TEST_F(Language, AMissingLanguageFileLeavesTheEnglishTexts) {
  Start(kLanguageTraditionalChinese);
  EXPECT_EQ(Form().LanguageIndex, kLanguageTraditionalChinese);
  EXPECT_EQ(Form().FontCharset, 136);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), "File(&F)");
  EXPECT_EQ(Find<QPushButton>(&Form(), "OpenPort")->text(), "Connect");
  EXPECT_TRUE(Find<QAction>(&Form(), "mnuLangTraChinese")->isChecked());
}

// The values are not UTF-8; File and Help_About still convert to their Chinese texts, and the
// undecodable bytes of Help do not stop the keys that follow them.
TEST_F(Language, DamagedBytesDoNotStopTheRestOfTheFile) {
  std::string bytes =
      "[MENU]\r\nFile=\xC0\xC9\xAE\xD7\r\nHelp=\xFF\xFF\r\nHelp_About=\xC3\xF6\xA9\xF3\r\n";
  // The Lang folder is created beside the program first, and the file is written under the name
  // that is read for Traditional Chinese.
  QDir(folders_.Program()).mkpath("Lang");
  ASSERT_TRUE(WriteFileAtomically(
      QDir(folders_.Program()).filePath("Lang/Lang-TW.ini").toStdString(), bytes));
  Start(kLanguageTraditionalChinese);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), QString::fromUtf8("檔案"));
  EXPECT_EQ(Find<QAction>(&Form(), "mnuAbout")->text(), QString::fromUtf8("關於"));
  // Each of the two undecodable bytes becomes one U+FFFD replacement character.
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuHelp")->title(), QString::fromUtf8("\uFFFD\uFFFD"));
}

// Uses the shipped language files, and also checks the About dialog's read-me memo and its product
// title.
TEST_F(Language, ShippedTraditionalChineseTranslatesTheWindow) {
  folders_.CopyShippedLanguages();
  Start(kLanguageTraditionalChinese);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), QString::fromUtf8("檔案(&F)"));
  EXPECT_EQ(Find<QPushButton>(&Form(), "OpenPort")->text(), QString::fromUtf8("連線"));
  EXPECT_EQ(Form().MessageTexts[kMsgQueryExit], "確定要離開嗎？");
  auto* conf = Find<QTabWidget>(&Form(), "PageControlConf");
  EXPECT_EQ(conf->tabText(conf->indexOf(Find<QWidget>(&Form(), "TabSheetBaudRate"))),
            QString::fromUtf8("鮑率"));
  // The read-me of the language: an empty first line, then the file's lines.
  const QStringList memo = windows_->About().Memo1->toPlainText().split('\n');
  // Guards the indexing below, since the read-me needs at least an empty first line and two lines
  // of text.
  ASSERT_GE(memo.size(), 3);
  EXPECT_EQ(memo[0], "");
  EXPECT_EQ(memo[1], QString::fromUtf8("Pelyx 300 設定程式"));
  // The product title of About stays English whenever it is shown.
  EXPECT_EQ(windows_->About().StaticTextProduct->text(), QString::fromUtf8("Pelyx 300 設定程式"));
  // Showing the About dialog puts the English product title back, although the translated one was
  // there before it was shown.
  windows_->About().show();
  EXPECT_EQ(windows_->About().StaticTextProduct->text(), "Pelyx 300 Configuration");
  windows_->About().hide();
}

TEST_F(Language, ShippedSimplifiedChineseTranslatesTheWindow) {
  folders_.CopyShippedLanguages();
  Start(kLanguageSimplifiedChinese);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), QString::fromUtf8("文件(&F)"));
  EXPECT_EQ(Find<QWidget>(&Form(), "SpeedButtonSetting")->property("text").toString(),
            QString::fromUtf8("配置设备"));
  EXPECT_EQ(Form().MessageTexts.ErrorCaption(), "错误");
  // value(1) returns an empty string rather than failing when the memo has fewer lines, so a
  // missing read-me fails only the comparison.
  EXPECT_EQ(windows_->About().Memo1->toPlainText().split('\n').value(1),
            QString::fromUtf8("Pelyx 300 配置程序"));
}

// The installed window: no Lang folder beside the program, the shipped files in the
// installed data folder.
TEST_F(Language, WithoutLangBesideTheProgramTheDataFolderIsRead) {
  // No language file is written beside the program, so the shipped files can come only from the
  // data folder.
  folders_.StoreLanguage(std::to_string(kLanguageTraditionalChinese));
  FormEnvironment environment = Environment(folders_, &prompt_);
  // Points the data folder at the path the macro holds, where the shipped language files and
  // read-me are found.
  environment.dataFolder = QString(PELYX_APP_SOURCE);
  windows_ = std::make_unique<ApplicationWindows>(environment);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), QString::fromUtf8("檔案(&F)"));
  EXPECT_EQ(windows_->About().Memo1->toPlainText().split('\n').value(1),
            QString::fromUtf8("Pelyx 300 設定程式"));
}

// A language file beside the program wins over the installed one; a read-me missing
// beside it still comes from the data folder.
TEST_F(Language, AFileBesideTheProgramWinsOverTheDataFolder) {
  // This file has only the File key and no read-me, so the menu text comes from it while the About
  // memo still gets the read-me from the data folder.
  folders_.WriteLanguageFile(kLanguageTraditionalChinese, "[MENU]\r\nFile=本機\r\n");
  folders_.StoreLanguage(std::to_string(kLanguageTraditionalChinese));
  FormEnvironment environment = Environment(folders_, &prompt_);
  environment.dataFolder = QString(PELYX_APP_SOURCE);
  windows_ = std::make_unique<ApplicationWindows>(environment);
  EXPECT_EQ(Find<QMenu>(&Form(), "mnuFile")->title(), QString::fromUtf8("本機"));
  EXPECT_EQ(windows_->About().Memo1->toPlainText().split('\n').value(1),
            QString::fromUtf8("Pelyx 300 設定程式"));
}

}  // namespace
}  // namespace pelyx::app
