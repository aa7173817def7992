// The window's language and settings: the settings file, the built-in texts, the
// language files and the captions they replace.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTranslator>

#include "app/core/ini_file.h"
#include "app/core/language.h"
#include "app/core/settings.h"
#include "app/core/text_encoding.h"
#include "app/dialogs.h"
#include "app/main_form.h"

namespace pelyx::app {
namespace {

// The length is passed explicitly, so the view need not end in a null character and may come from
// a slice of a longer string.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A widget counts as a tab page only when its parent is a QStackedWidget whose own parent is a
// QTabWidget, which is how a QTabWidget holds its pages. For any other widget, or for a
// non-widget, it returns nullptr, so Get and Set go on to the other kinds.
QTabWidget* PageControlOf(QObject* page) {
  auto* widget = qobject_cast<QWidget*>(page);
  QWidget* stack = widget ? widget->parentWidget() : nullptr;
  return (stack && qobject_cast<QStackedWidget*>(stack))
             ? qobject_cast<QTabWidget*>(stack->parentWidget())
             : nullptr;
}

// The captions of the window and its dialogs, reached by object name.
class FormCaptions : public CaptionAccess {
 public:
  // Holds the form by reference; LoadLanguageFile makes one on the stack for a single load, so it
  // never outlives the form.
  explicit FormCaptions(TForm1& form) : form_(form) {}

  // Returns nullopt when the owner's dialog does not exist, no child has that object name, or the
  // object is of no kind Get handles; otherwise the text converted by toStdString, which yields
  // UTF-8.
  std::optional<std::string> Caption(TextOwner owner, std::string_view control,
                                     TextTarget target) override {
    QObject* object = Find(owner, control);
    if (object == nullptr) return std::nullopt;
    std::optional<QString> text = Get(object, target);
    if (!text) return std::nullopt;
    return text->toStdString();
  }

  // An unknown name or an unhandled kind of object is ignored silently, so a language file can
  // carry keys for controls this window lacks.
  void SetCaption(TextOwner owner, std::string_view control, TextTarget target,
                  std::string_view text) override {
    if (QObject* object = Find(owner, control)) Set(object, target, FromUtf8(text));
  }

  // These captions depend on the form's current state, so they are composed again from
  // MessageTexts after the keys are loaded rather than taken from the language file.
  void FollowUp(LanguageFollowUp followUp) override {
    const MessageTable& texts = form_.MessageTexts;
    switch (followUp) {
      case LanguageFollowUp::kConnectButtonCaption:
        form_.OpenPort->setText(FromUtf8(texts[form_.OpenPortTag()]));
        break;
      case LanguageFollowUp::kMmsiLabelCaption:
        // The two entries are joined with no separator between them.
        form_.LabelMMSICantProg->setText(FromUtf8(texts[kMsgCantBeProg1] + texts[kMsgCantBeProg2]));
        break;
      case LanguageFollowUp::kConnectionStatusText: {
        // Starts from the disconnected text; Identifying gives the connecting text, Identified the
        // connected text, and any other link state keeps the disconnected one.
        int entry = kMsgStatusDisconnect;
        if (form_.LinkState == TLinkState::Identifying) entry = kMsgConnecting;
        if (form_.LinkState == TLinkState::Identified) entry = kMsgConnected;
        form_.LabelConnectionStatus->setText(FromUtf8(texts[entry]));
        break;
      }
      case LanguageFollowUp::kNone:
        break;
    }
  }

 private:
  // Looks under the form by default, or under the About or Agreement dialog when the owner names
  // one; if that dialog does not exist yet, no lookup is made. findChild searches all descendants,
  // not just direct children, and returns the first object with the name.
  QObject* Find(TextOwner owner, std::string_view control) const {
    QObject* root = &form_;
    if (owner == TextOwner::kAboutDialog) root = form_.frmAbout;
    if (owner == TextOwner::kAgreementDialog) root = form_.frmAgreement;
    if (root == nullptr) return nullptr;
    return root->findChild<QObject*>(FromUtf8(control));
  }

  // With kEditLabel only the label of a TLabeledEdit counts. Otherwise the order matters: the
  // tab-page test comes before the label, button and group tests, because a page's caption lives
  // in its tab bar and not in the page.
  static std::optional<QString> Get(QObject* object, TextTarget target) {
    if (target == TextTarget::kEditLabel) {
      auto* edit = qobject_cast<TLabeledEdit*>(object);
      return edit ? std::optional(edit->EditLabel()->text()) : std::nullopt;
    }
    if (auto* action = qobject_cast<QAction*>(object)) return action->text();
    if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title();
    if (QTabWidget* pages = PageControlOf(object)) {
      return pages->tabText(pages->indexOf(static_cast<QWidget*>(object)));
    }
    if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(object)) return group->title();
    return std::nullopt;
  }

  // The cases follow Get's order, so a name read by Caption and written by SetCaption always
  // reaches the same text. The edit's label is placed again only after its new text is set.
  static void Set(QObject* object, TextTarget target, const QString& text) {
    if (target == TextTarget::kEditLabel) {
      if (auto* edit = qobject_cast<TLabeledEdit*>(object)) {
        edit->EditLabel()->setText(text);
        edit->PlaceLabel();
      }
      return;
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
      action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
      menu->setTitle(text);
    } else if (QTabWidget* pages = PageControlOf(object)) {
      pages->setTabText(pages->indexOf(static_cast<QWidget*>(object)), text);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
      label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
      button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
      group->setTitle(text);
    }
  }

  TForm1& form_;
};

}  // namespace

// Stores the raw setting; LanguageFromSetting maps it to a language only when the language is
// applied.
void TForm1::ReadSettings() {
  LanguageIndex = ReadLanguageSetting(SettingsFile);
}

bool TForm1::WriteSettings() {
  return WriteLanguageSetting(SettingsFile, LanguageIndex);
}

void TForm1::SetBuiltInTexts() {
  MessageTexts.SetBuiltInTexts();
}

// The English menu item is the fallback for every language other than the two Chinese ones, so
// exactly one language item is checked before the texts are loaded.
void TForm1::ApplyStoredLanguage() {
  const int language = LanguageFromSetting(LanguageIndex);
  QAction* item = mnuLangEnglish;
  if (language == kLanguageTraditionalChinese) item = mnuLangTraChinese;
  if (language == kLanguageSimplifiedChinese) item = mnuLangSimpChinese;
  item->setChecked(true);
  ApplyLanguage(language);
}

// LanguageIndex is set from the row before LoadLanguageFile runs, because that call picks the
// file's encoding through LanguageIndex. The read-me is loaded only when the About dialog already
// exists.
void TForm1::ApplyLanguage(int language) {
  const LanguageRow& row = LanguageRowOf(language);
  LanguageIndex = row.index;
  const std::string programFolder = programFolder_.toStdString();
  const std::string dataFolder = dataFolder_.toStdString();
  const std::string languageFile = LocateLanguageFile(programFolder, dataFolder, row.languageFile);
  const std::string readMeFile = LocateLanguageFile(programFolder, dataFolder, row.readMeFile);
  // The toolkit draws every text in Unicode; the character set is kept for the code that
  // writes texts in the language's own code page.
  FontCharset = row.fontCharset;
  LoadToolkitTranslation(row.index);
  LoadLanguageFile(languageFile);
  if (frmAbout) frmAbout->LoadReadMe(readMeFile, row.encoding);
}

// Removes and frees the earlier translator first, so at most one is ever installed. An empty name,
// or a file that fails to load, leaves none installed. The new translator is installed only after
// a successful load, and the unique_ptr keeps it alive while installed.
void TForm1::LoadToolkitTranslation(int language) {
  if (toolkitTranslation_) {
    QCoreApplication::removeTranslator(toolkitTranslation_.get());
    toolkitTranslation_.reset();
  }
  const std::string_view name = LanguageRowOf(language).toolkitTranslation;
  if (name.empty()) return;
  auto translation = std::make_unique<QTranslator>();
  if (!translation->load(FromUtf8(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;  // the toolkit's English stays
  }
  QCoreApplication::installTranslator(translation.get());
  toolkitTranslation_ = std::move(translation);
}

// Neither an unreadable file nor a failed conversion to UTF-8 changes anything. Otherwise the INI
// text is parsed, and its keys set both the captions found by object name and the entries of
// MessageTexts.
void TForm1::LoadLanguageFile(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return;  // the current texts stay
  std::optional<std::string> text = ToUtf8(bytes, LanguageRowOf(LanguageIndex).encoding);
  if (!text) return;
  FormCaptions captions(*this);
  LoadLanguageKeys(IniFile::Parse(*text), captions, MessageTexts);
}

}  // namespace pelyx::app
