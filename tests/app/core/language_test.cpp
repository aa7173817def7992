/*
 * Tests how language keys are loaded into captions and messages, the shape of the kLanguageKeys
 * table, the language files shipped in the source tree, and how those files are searched for
 * beside the program and in a data folder. FakeCaptions stands in for the forms. It keeps captions
 * in a map keyed by owner, control and target. It also records each follow-up together with a copy
 * of the message table as it was at that moment, read through a pointer that the LoadLanguage
 * fixture sets in SetUp. Marker files give every key its own value, section.key, so a test can
 * tell which key landed where. The shipped-file tests run once per language index and read files
 * under PELYX_APP_SOURCE, while the locate tests build folder layouts under the system temp
 * directory.
 */
#include "app/core/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "app/core/ini_file.h"
#include "app/core/text_encoding.h"

namespace pelyx::app {
namespace {

using Target = std::tuple<TextOwner, std::string, TextTarget>;

// Builds the map key a row addresses, copying the control view into a std::string so that the key
// owns its text.
Target TargetOf(const LanguageKey& row) {
  return {row.owner, std::string(row.control), row.target};
}

// Captions held in a map, with every control of the table present at its English text.
class FakeCaptions : public CaptionAccess {
 public:
  FakeCaptions() {
    for (const LanguageKey& row : kLanguageKeys) {
      // Only caption and edit-label rows name a control. Message, warning-caption and
      // error-caption rows go to the MessageTable instead, so they get no map entry.
      if (row.target == TextTarget::kCaption || row.target == TextTarget::kEditLabel) {
        captions[TargetOf(row)] = std::string(row.englishDefault);
      }
    }
  }

  std::optional<std::string> Caption(TextOwner owner, std::string_view control,
                                     TextTarget target) override {
    auto found = captions.find({owner, std::string(control), target});
    // Returning nullopt reports that the control does not exist; MissingControlsArePassedOver
    // relies on this.
    if (found == captions.end()) return std::nullopt;
    return found->second;
  }
  void SetCaption(TextOwner owner, std::string_view control, TextTarget target,
                  std::string_view text) override {
    captions[{owner, std::string(control), target}] = text;
    ++writes;
  }
  // Dereferences messages, so the pointer must be set before any load. The table is copied so that
  // each record shows the texts as they stood when that follow-up ran, not after the whole load
  // finished.
  void FollowUp(LanguageFollowUp followUp) override { followUps.push_back({followUp, *messages}); }

  const MessageTable* messages = nullptr;
  std::map<Target, std::string> captions;
  std::vector<std::pair<LanguageFollowUp, MessageTable>> followUps;
  int writes = 0;
};

// For section "MENU" and key "File" this gives "MENU.File", a value that differs between rows as
// long as their section and key pairs differ.
std::string Marker(const LanguageKey& row) {
  return std::string(row.section) + "." + std::string(row.key);
}

// A language file with every key of the table, each holding its own marker.
std::string MarkerFile() {
  std::string text;
  std::string_view section;
  // Rows come grouped by section, as SectionsComeInTheirOrder checks, so a header is written only
  // when the section changes. The first row opens a header because the starting section view is
  // empty and the table's section names are not.
  for (const LanguageKey& row : kLanguageKeys) {
    if (row.section != section) {
      section = row.section;
      text.append("[").append(section).append("]\n");  // not "[" + string: GCC 12 -Wrestrict
    }
    text += std::string(row.key) + "=" + Marker(row) + "\n";
  }
  return text;
}

// Reads back where a row's text ended up. Message rows read the table by index, the two caption
// rows use the table's accessors, and every other target reads the fake's map, where at() throws
// if the control has no entry.
std::string ValueIn(const FakeCaptions& captions, const MessageTable& messages,
                    const LanguageKey& row) {
  switch (row.target) {
    case TextTarget::kMessage:
      return messages[row.message];
    case TextTarget::kWarningCaption:
      return messages.WarningCaption();
    case TextTarget::kErrorCaption:
      return messages.ErrorCaption();
    default:
      return captions.captions.at(TargetOf(row));
  }
}

class LoadLanguage : public testing::Test {
 protected:
  // The table starts with its English texts, and the fake gets the pointer its FollowUp
  // dereferences.
  void SetUp() override {
    messages.SetBuiltInTexts();
    captions.messages = &messages;
  }
  MessageTable messages;
  FakeCaptions captions;
};

TEST_F(LoadLanguage, EveryKeyReachesItsTarget) {
  // Because every marker is unique, a value that lands in the wrong target, or nowhere, fails on
  // that row's own marker.
  LoadLanguageKeys(IniFile::Parse(MarkerFile()), captions, messages);
  for (const LanguageKey& row : kLanguageKeys) {
    EXPECT_EQ(ValueIn(captions, messages, row), Marker(row)) << Marker(row);
  }
}

// An empty IniFile has no keys, so every caption must keep the English default set by the fake's
// constructor, and every message must equal a freshly built English table.
TEST_F(LoadLanguage, WithoutAFileEverythingStays) {
  LoadLanguageKeys(IniFile(), captions, messages);
  MessageTable english;
  english.SetBuiltInTexts();
  for (const LanguageKey& row : kLanguageKeys) {
    EXPECT_EQ(ValueIn(captions, messages, row), row.englishDefault) << Marker(row);
  }
  for (int i = 0; i < kMessageCount; ++i) EXPECT_EQ(messages[i], english[i]);
}

TEST_F(LoadLanguage, AMissingKeyKeepsItsTextAndAnEmptyValueBlanksIt) {
  // File and Connect are present but empty, so their texts are blanked. Help takes the new text,
  // and mnuExit, whose key is absent, keeps "Exit(&X)".
  LoadLanguageKeys(IniFile::Parse("[MENU]\nFile=\nHelp=Hilfe\n[SYS_BUTTON]\nConnect=\n"), captions,
                   messages);
  EXPECT_EQ(captions.captions.at({TextOwner::kMainForm, "mnuFile", TextTarget::kCaption}), "");
  EXPECT_EQ(captions.captions.at({TextOwner::kMainForm, "mnuHelp", TextTarget::kCaption}), "Hilfe");
  EXPECT_EQ(captions.captions.at({TextOwner::kMainForm, "mnuExit", TextTarget::kCaption}),
            "Exit(&X)");
  EXPECT_EQ(messages[kMsgConnect], "");
  EXPECT_EQ(messages[kMsgDisconnect], "Disconnect");
}

// Gives every MENU and SYS_BUTTON key the value "T" but writes no OTHER_MSG section. The
// SYS_BUTTON message rows therefore take "T", while the other messages and both box captions stay
// English.
TEST_F(LoadLanguage, WithoutOtherMsgTheMessagesStayEnglish) {
  std::string text;
  for (const std::string_view section : {"MENU", "SYS_BUTTON"}) {
    text += "[" + std::string(section) + "]\n";
    for (const LanguageKey& row : kLanguageKeys) {
      if (row.section == section) text += std::string(row.key) + "=T\n";
    }
  }
  LoadLanguageKeys(IniFile::Parse(text), captions, messages);
  EXPECT_EQ(captions.captions.at({TextOwner::kMainForm, "mnuFile", TextTarget::kCaption}), "T");
  EXPECT_EQ(messages[kMsgConnect], "T");
  EXPECT_EQ(messages[kMsgPortOpenError], "Serial port open error! Please check!");
  EXPECT_EQ(messages[kMsgConnectionChangeText], "Device is connected. Do you want to disconnect?");
  EXPECT_EQ(messages.WarningCaption(), "Warning");
  EXPECT_EQ(messages.ErrorCaption(), "Error");
}

// Exactly three follow-ups must run, in the order connect button, MMSI label, connection status.
// Each saved table must already hold the marker values that follow-up reads, which shows it ran
// after those keys were loaded.
TEST_F(LoadLanguage, FollowUpsRunOnceEachAfterTheValuesTheyUse) {
  LoadLanguageKeys(IniFile::Parse(MarkerFile()), captions, messages);
  ASSERT_EQ(captions.followUps.size(), 3u);
  const auto& [button, atButton] = captions.followUps[0];
  EXPECT_EQ(button, LanguageFollowUp::kConnectButtonCaption);
  EXPECT_EQ(atButton[kMsgConnect], "SYS_BUTTON.Connect");
  EXPECT_EQ(atButton[kMsgDisconnect], "SYS_BUTTON.Disconnect");
  const auto& [mmsi, atMmsi] = captions.followUps[1];
  EXPECT_EQ(mmsi, LanguageFollowUp::kMmsiLabelCaption);
  EXPECT_EQ(atMmsi[kMsgCantBeProg1], "TAB_MMSI.CantBeProg1");
  EXPECT_EQ(atMmsi[kMsgCantBeProg2], "TAB_MMSI.CantBeProg2");
  const auto& [status, atStatus] = captions.followUps[2];
  EXPECT_EQ(status, LanguageFollowUp::kConnectionStatusText);
  EXPECT_EQ(atStatus[kMsgConnecting], "CONFIG_SERIAL_PORT.Connecting");
  EXPECT_EQ(atStatus[kMsgConnected], "CONFIG_SERIAL_PORT.Connected");
  EXPECT_EQ(atStatus[kMsgStatusDisconnect], "CONFIG_SERIAL_PORT.Disconnect");
}

TEST_F(LoadLanguage, MissingControlsArePassedOver) {
  // With this entry removed, Caption returns nullopt for the OK button. It must still be absent
  // after the load, showing SetCaption was not called for it, while Product in the same section is
  // still applied.
  captions.captions.erase({TextOwner::kAboutDialog, "btnOK", TextTarget::kCaption});
  LoadLanguageKeys(IniFile::Parse("[ABOUT]\nOK=Fine\nProduct=P\n"), captions, messages);
  EXPECT_EQ(captions.captions.count({TextOwner::kAboutDialog, "btnOK", TextTarget::kCaption}), 0u);
  EXPECT_EQ(
      captions.captions.at({TextOwner::kAboutDialog, "StaticTextProduct", TextTarget::kCaption}),
      "P");
}

// Each message index from 0 to kMessageCount-1 must appear in exactly one row, with the
// MessageTable's English default and no control. Rows that are not message rows must hold message
// -1, and exactly one warning-caption row and one error-caption row must exist.
TEST(LanguageKeys, CoverEveryMessageAndBothCaptionsOnce) {
  std::multiset<int> messages;
  int warning = 0;
  int error = 0;
  for (const LanguageKey& row : kLanguageKeys) {
    if (row.target == TextTarget::kMessage) {
      messages.insert(row.message);
      EXPECT_EQ(row.englishDefault, MessageTable::EnglishDefault(row.message)) << row.key;
      EXPECT_TRUE(row.control.empty());
    } else {
      EXPECT_EQ(row.message, -1) << row.key;
    }
    // A bool adds as 0 or 1, so these counts the rows of each target.
    warning += row.target == TextTarget::kWarningCaption;
    error += row.target == TextTarget::kErrorCaption;
    if (row.target == TextTarget::kCaption || row.target == TextTarget::kEditLabel) {
      EXPECT_FALSE(row.control.empty()) << row.key;
    }
  }
  for (int i = 0; i < kMessageCount; ++i) EXPECT_EQ(messages.count(i), 1u) << i;
  EXPECT_EQ(warning, 1);
  EXPECT_EQ(error, 1);
}

// Counts rows per run of equal section names, so a section split into two runs shows up twice and
// fails the comparison. The expected counts add up to 64 rows.
TEST(LanguageKeys, SectionsComeInTheirOrder) {
  const std::vector<std::pair<std::string_view, int>> expected = {
      {"MENU", 9},       {"SYS_BUTTON", 5}, {"TAB_VIEW", 3},
      {"TAB_MMSI", 3},   {"TAB_STATIC", 5}, {"TAB_TRANSCEIVER", 4},
      {"TAB_BAUD", 5},   {"TAB_CPA", 4},    {"CONFIG_SERIAL_PORT", 10},
      {"EXIT_QUERY", 2}, {"AGREEMENT", 2},  {"ABOUT", 2},
      {"OTHER_MSG", 10}};
  std::vector<std::pair<std::string_view, int>> sections;
  for (const LanguageKey& row : kLanguageKeys) {
    if (sections.empty() || sections.back().first != row.section)
      sections.push_back({row.section, 0});
    ++sections.back().second;
  }
  EXPECT_EQ(sections, expected);
}

// ---- The language files that ship with the program -------------------------------

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  // EXPECT rather than ASSERT, so a failed read is reported and returns empty bytes for the caller
  // to fail on.
  EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
  return bytes;
}

std::string ShippedText(const LanguageRow& row, std::string_view file) {
  // Converts the file from the row's encoding to UTF-8. A failed conversion is reported and gives
  // an empty text, which then fails the caller's checks.
  std::optional<std::string> text =
      ToUtf8(ReadBytes(std::string(PELYX_APP_SOURCE) + "/" + std::string(file)), row.encoding);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

bool HasNonAscii(std::string_view text) {
  for (char c : text) {
    // A byte with its high bit set is part of a multi-byte UTF-8 sequence, so the text holds a
    // character outside ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

class ShippedLanguage : public testing::TestWithParam<int> {
 protected:
  // The parameter is an index into kLanguages, taken from the language constants listed in the
  // instantiation below.
  const LanguageRow& Row() const { return kLanguages[static_cast<size_t>(GetParam())]; }
};

TEST_P(ShippedLanguage, HoldsEveryKeyWithAText) {
  const IniFile file = IniFile::Parse(ShippedText(Row(), Row().languageFile));
  for (const LanguageKey& row : kLanguageKeys) {
    std::optional<std::string> value = file.Find(row.section, row.key);
    // ASSERT stops at the first missing key, so one broken file does not flood the output.
    ASSERT_TRUE(value.has_value()) << Row().name << " " << Marker(row);
    EXPECT_FALSE(value->empty()) << Row().name << " " << Marker(row);
    EXPECT_EQ(value->find("\xEF\xBF\xBD"), std::string::npos) << Marker(row);
  }
}

TEST_P(ShippedLanguage, IsWrittenFromItsSource) {
  for (std::string_view file : {Row().languageFile, Row().readMeFile}) {
    std::string shipped = ShippedText(Row(), file);
    std::string withoutCr;
    // Strips every CR. The shipped file must have held at least one, and what is left must match
    // the UTF-8 source in lang-src byte for byte.
    for (char c : shipped) {
      if (c != '\r') withoutCr += c;
    }
    EXPECT_NE(shipped, withoutCr) << file << " has CR LF line ends";
    // For "Lang/Lang-EN.ini" this keeps "Lang-EN.ini". If there is no slash, find returns npos,
    // adding one wraps it to 0, and the whole name is kept.
    const std::string name(file.substr(file.find('/') + 1));
    std::string source = ReadBytes(std::string(PELYX_APP_SOURCE) + "/lang-src/" + name);
    EXPECT_EQ(withoutCr, source) << name << ": run scripts/make_lang_files.sh";
  }
}

TEST_P(ShippedLanguage, ChineseFilesAreTranslated) {
  if (GetParam() == kLanguageEnglish) GTEST_SKIP() << "English is the original";
  const IniFile file = IniFile::Parse(ShippedText(Row(), Row().languageFile));
  int translated = 0;
  for (const LanguageKey& row : kLanguageKeys) {
    // A missing key reads as "", which has no non-ASCII byte and so counts as untranslated.
    std::string value = file.ReadString(row.section, row.key, "");
    if (HasNonAscii(value)) ++translated;
    // Keys in these three sections must all be translated, while keys elsewhere may stay ASCII.
    // Across the whole file, at most two keys may stay ASCII.
    if (row.section == "MENU" || row.section == "SYS_BUTTON" || row.section == "OTHER_MSG") {
      EXPECT_TRUE(HasNonAscii(value)) << Row().name << " " << Marker(row) << " = " << value;
    }
  }
  // With 64 keys, at least 62 values must hold a non-ASCII character.
  EXPECT_GE(translated, kLanguageKeyCount - 2);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguage,
                         testing::Values(kLanguageEnglish, kLanguageTraditionalChinese,
                                         kLanguageSimplifiedChinese));

TEST(ShippedLanguage, EnglishFileHoldsTheEnglishTexts) {
  const IniFile file = IniFile::Parse(ShippedText(kLanguages[0], kLanguages[0].languageFile));
  for (const LanguageKey& row : kLanguageKeys) {
    // A value cannot hold a line break or keep its outer blanks.
    std::string expected(row.englishDefault);
    // For "Text \n" the break becomes a blank, giving "Text  ", and the loop below trims it to
    // "Text". Only trailing blanks are trimmed here.
    for (char& c : expected) {
      if (c == '\n') c = ' ';
    }
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(file.ReadString(row.section, row.key, "?"), expected) << Marker(row);
  }
}

TEST(ShippedLanguage, TheTraditionalAndSimplifiedFilesDiffer) {
  const IniFile traditional =
      IniFile::Parse(ShippedText(kLanguages[1], kLanguages[1].languageFile));
  const IniFile simplified = IniFile::Parse(ShippedText(kLanguages[2], kLanguages[2].languageFile));
  int differ = 0;
  for (const LanguageKey& row : kLanguageKeys) {
    // Compares the optionals, so a key missing from both files counts as equal. A key missing from
    // only one, or holding different text, counts as differing.
    differ += traditional.Find(row.section, row.key) != simplified.Find(row.section, row.key);
  }
  // With 64 keys, at least 32 must differ between the two files.
  EXPECT_GE(differ, kLanguageKeyCount / 2);
}

// ---- Where the files are found -----------------------------------------------------

// A program folder and an installed data folder, each with the files a case puts there.
struct LocateCase {
  // Used both for the temp folder name and for the test's name.
  const char* name;
  std::vector<std::string> besideProgram;  // files under the program's folder
  std::vector<std::string> inDataFolder;   // files under the data folder
  bool withDataFolder;                     // false: no data folder is configured
  std::string_view relative;               // the file asked for
  bool expectDataFolder;                   // found in the data folder, else beside
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.name;
}

class LocateLanguage : public testing::TestWithParam<LocateCase> {
 protected:
  void SetUp() override {
    // Each case gets its own folder named after the case. It is removed first so that files left
    // by an earlier run cannot change the result.
    root_ =
        std::filesystem::temp_directory_path() / (std::string("pelyx-locate-") + GetParam().name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(Program());
    std::filesystem::create_directories(Data());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path Program() const { return root_ / "bin"; }
  std::filesystem::path Data() const { return root_ / "share" / "pelyx-config"; }
  static void Put(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "[MENU]\r\n";
  }

  std::filesystem::path root_;
};

TEST_P(LocateLanguage, BesideTheProgramFirstThenTheDataFolder) {
  const LocateCase& c = GetParam();
  for (const std::string& file : c.besideProgram) Put(Program() / file);
  for (const std::string& file : c.inDataFolder) Put(Data() / file);
  // An empty data folder path is passed when the case configures no data folder.
  const std::string found = LocateLanguageFile(
      Program().string(), c.withDataFolder ? Data().string() : std::string(), c.relative);
  // In NeitherHasIt no file exists anywhere, yet the program-folder path is expected.
  const std::filesystem::path expected = (c.expectDataFolder ? Data() : Program()) / c.relative;
  EXPECT_EQ(found, expected.string());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LocateLanguage,
    testing::Values(
        LocateCase{"BothHaveIt",
                   {"Lang/Lang-EN.ini"},
                   {"Lang/Lang-EN.ini"},
                   true,
                   "Lang/Lang-EN.ini",
                   false},
        LocateCase{"OnlyTheDataFolder", {}, {"Lang/Lang-TW.ini"}, true, "Lang/Lang-TW.ini", true},
        LocateCase{"BesideHasOtherFilesOnly",
                   {"Lang/Lang-EN.ini"},
                   {"Lang/ReadMe-TW.txt"},
                   true,
                   "Lang/ReadMe-TW.txt",
                   true},
        LocateCase{"NeitherHasIt",
                   {"Lang/Lang-EN.ini"},
                   {"Lang/Lang-EN.ini"},
                   true,
                   "Lang/Lang-CN.ini",
                   false},
        LocateCase{
            "NoDataFolderConfigured", {}, {"Lang/Lang-TW.ini"}, false, "Lang/Lang-TW.ini", false},
        // A folder of the file's name beside the program is no file: the data folder's
        // file is read.
        LocateCase{"AFolderBesideIsNoFile",
                   {"Lang/Lang-CN.ini/x"},
                   {"Lang/Lang-CN.ini"},
                   true,
                   "Lang/Lang-CN.ini",
                   true}),
    [](const testing::TestParamInfo<LocateCase>& info) { return std::string(info.param.name); });

// Each file is created only in the data folder of a usr/bin and usr/share layout. The file found
// for every language and read-me entry must be that path and a regular file.
TEST(LocateLanguage, EveryRowOfTheTableIsFoundInAnInstalledLayout) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "pelyx-locate-rows";
  std::filesystem::remove_all(root);
  const std::filesystem::path data = root / "usr" / "share" / "pelyx-config";
  const std::filesystem::path program = root / "usr" / "bin";
  std::filesystem::create_directories(program);
  for (const LanguageRow& row : kLanguages) {
    for (std::string_view relative : {row.languageFile, row.readMeFile}) {
      std::filesystem::create_directories((data / relative).parent_path());
      std::ofstream(data / relative) << "x";
      const std::string found = LocateLanguageFile(program.string(), data.string(), relative);
      EXPECT_EQ(found, (data / relative).string());
      EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace pelyx::app
