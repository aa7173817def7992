#include "app/widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "views/data_log.h"

namespace pelyx::app {

// ---- TLabeledEdit ----------------------------------------------------------------

TLabeledEdit::TLabeledEdit(const QString& name, const QString& caption, QWidget* parent,
                           LabelPosition position)
    : QLineEdit(parent),
      label_(NewLabel(name + "_EditLabel", caption, parent)),
      position_(position) {
  setObjectName(name);
  PlaceLabel();
}

void TLabeledEdit::setVisible(bool visible) {
  QLineEdit::setVisible(visible);
  label_->setVisible(visible);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceLabel();
}

void TLabeledEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) label_->setEnabled(isEnabled());
}

void TLabeledEdit::PlaceLabel() {
  label_->adjustSize();
  if (position_ == LabelPosition::kAbove) {
    label_->move(x(), y() - label_->height() - 2);
  } else {
    label_->move(x() - label_->width() - 4, y() + (height() - label_->height()) / 2);
  }
}

// ---- UpperCaseValidator ----------------------------------------------------------

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
  input = input.toUpper();
  return Acceptable;
}

// ---- TRadioGroup -----------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                         QWidget* parent)
    : QGroupBox(caption, parent) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(2);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    button->setObjectName(name + "_" + QString::number(i));
    layout->addWidget(button);
    buttons_.push_back(button);
  }
  SetItemIndex(0);
}

int TRadioGroup::ItemIndex() const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < Count()) buttons_[static_cast<size_t>(index)]->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int index) const {
  return (index >= 0 && index < Count()) ? buttons_[static_cast<size_t>(index)] : nullptr;
}

// ---- TSpeedButton ----------------------------------------------------------------

TSpeedButton::TSpeedButton(const QString& name, const QString& caption, const QPixmap& glyph,
                           QWidget* parent)
    : QToolButton(parent) {
  setObjectName(name);
  setText(caption);
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  if (!glyph.isNull()) {
    setIcon(QIcon(glyph));
    setIconSize(glyph.size() / glyph.devicePixelRatio());
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  } else {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
}

// ---- TImageList ------------------------------------------------------------------

QPixmap TImageList::Picture(int index) const {
  if (index >= 0 && index < Count()) return pictures_[static_cast<size_t>(index)];
  QPixmap empty(width_, height_);
  empty.fill(Qt::transparent);
  return empty;
}

// ---- TPageTabBar -----------------------------------------------------------------

int NextReachableTab(const QTabBar* tabs, int from, int step, bool wrap) {
  const int count = tabs->count();
  int index = from;
  for (int tried = 0; tried < count; ++tried) {
    index += step;
    if (index < 0 || index >= count) {
      if (!wrap) return -1;
      index = index < 0 ? count - 1 : 0;
    }
    if (tabs->isTabVisible(index) && tabs->isTabEnabled(index)) return index;
  }
  return -1;
}

void TPageTabBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
    event->ignore();
    return;
  }
  const bool back = event->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
  const int next = NextReachableTab(this, currentIndex(), back ? -1 : 1, false);
  if (next >= 0) setCurrentIndex(next);
}

void TPageTabBar::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int turn = std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
  if (turn == 0) {
    event->ignore();
    return;
  }
  const int next = NextReachableTab(this, currentIndex(), turn > 0 ? -1 : 1, false);
  if (next >= 0) setCurrentIndex(next);
  event->accept();
}

// ---- TOwnerDrawTabBar ------------------------------------------------------------

TOwnerDrawTabBar::TOwnerDrawTabBar(QWidget* parent) : TPageTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(false);
}

QSize TOwnerDrawTabBar::tabSizeHint(int index) const {
  if (fixedTabSize_.isValid() && !fixedTabSize_.isEmpty()) return fixedTabSize_;
  QSize size = QTabBar::tabSizeHint(index);
  return {size.width() + 8, std::max(size.height(), 22)};
}

void TOwnerDrawTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i)) continue;
    const QRect rect = tabRect(i);
    if (!rect.isValid()) continue;
    painter.save();
    if (drawTab_) drawTab_(painter, i, rect, i == currentIndex());
    painter.restore();
  }
}

// ---- TPageControl ----------------------------------------------------------------

TPageControl::TPageControl(QWidget* parent, TPageTabBar* tabBar) : QTabWidget(parent) {
  setTabBar(tabBar ? tabBar : new TPageTabBar);
  connect(this->tabBar(), &QTabBar::currentChanged, this, &TPageControl::KeepToShownPages);
}

void TPageControl::SetTabless(bool tabless) {
  tabless_ = tabless;
  tabBar()->setVisible(!tabless);
}

void TPageControl::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  int step = 0;
  if (control && event->key() == Qt::Key_Tab) step = shift ? -1 : 1;
  if (control && event->key() == Qt::Key_Backtab) step = -1;
  if (control && event->key() == Qt::Key_PageDown) step = 1;
  if (control && event->key() == Qt::Key_PageUp) step = -1;
  if (step == 0 || tabless_) {
    event->ignore();
    return;
  }
  const int next = NextReachableTab(tabBar(), currentIndex(), step, true);
  if (next >= 0 && next != currentIndex()) setCurrentIndex(next);
  event->accept();
}

void TPageControl::KeepToShownPages(int index) {
  if (index < 0) return;
  const QTabBar* tabs = tabBar();
  if (tabs->isTabVisible(index)) {
    shown_ = index;
    return;
  }
  int to = -1;
  if (shown_ >= 0 && shown_ < count() && tabs->isTabVisible(shown_)) {
    to = shown_;
  } else {
    to = NextReachableTab(tabs, index, 1, false);
    if (to < 0) to = NextReachableTab(tabs, index, -1, false);
  }
  if (to >= 0) setCurrentIndex(to);
}

// ---- TLogMemo --------------------------------------------------------------------

namespace {

// A scroll bar that is drawn again only when what it shows changes. A slider repaints on
// every change of its range or value, and the log's range grows with every append while
// its slider, at its shortest, stays at the end: at a full link that repainting cost about
// as much as drawing the new lines.
class LogScrollBar final : public QScrollBar {
 public:
  LogScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

 protected:
  void sliderChange(SliderChange change) override {
    if (change == SliderOrientationChange) {
      QScrollBar::sliderChange(change);
      return;
    }
    // The scroll area sets the range, the page step and the value one after the other, and
    // the page step again with every change of the text: the bar is compared with what it
    // shows once they are all set.
    if (checkPending_) return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          checkPending_ = false;
          if (Look() != shown_) update();
        },
        Qt::QueuedConnection);
  }
  void paintEvent(QPaintEvent* event) override {
    shown_ = Look();
    QScrollBar::paintEvent(event);
  }

 private:
  // What the style draws from the range and the value: the slider's place and size, and
  // whether the bar has a range and stands at either end of it.
  struct Shown {
    QRect slider;
    bool hasRange = false;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(const Shown&) const = default;
  };
  Shown Look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        minimum() < maximum(), value() == minimum(), value() == maximum()};
  }

  Shown shown_;  // as last painted; a default one never matches a painted bar
  bool checkPending_ = false;
};

}  // namespace

TLogMemo::TLogMemo(const QString& name, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), maxLines_(maxLines) {
  setObjectName(name);
  // The bars page by their page step, which is the lines in view: the log never wraps, so a
  // line of the bar is a line of the log.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBar(new LogScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new LogScrollBar(Qt::Horizontal, this));
  // Both bars always show, so a change of range changes nothing in the view's layout; laying
  // it out again anyway, with every append, had the whole log and its page drawn again. The
  // scroll area's own reaction to a bar's range is its only connection from the bars'
  // rangeChanged to the view, so every such connection goes.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    disconnect(bar, &QScrollBar::rangeChanged, this, nullptr);
  }
  // An undo would take back received lines along with the user's typing.
  setUndoRedoEnabled(false);
  // Tab moves on to the next control, as in any other text box of the window; the log
  // holds no tab characters of the user's.
  setTabChangesFocus(true);
}

void TLogMemo::AppendLines(const QString& lines) {
  QTextDocument* text = document();
  const QTextCursor user = textCursor();
  const views::LogEditPlace before{user.anchor(), user.position()};
  const int64_t linesBefore = text->isEmpty() ? 0 : text->blockCount();
  const int64_t arriving = lines.count(QLatin1Char('\n')) + 1;
  const int64_t drop = views::LinesToDrop(linesBefore, arriving, maxLines_);

  // The view follows the end when it showed the end; otherwise the lines in view stay in
  // view (the scroll position counts lines, so it moves back by the lines dropped).
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  if (isVisible()) followingEnd_ = vertical->value() >= vertical->maximum();
  const int top = vertical->value();
  const int left = horizontal->value();

  // While the view is shown, the lines in it only move: up by the lines that left its top
  // and off the front. The text edit would draw the whole view again after every append;
  // instead its layout stays silent during the edit, the view's pixels are moved and only
  // the new lines are drawn. The oldest lines go first then, so that every scroll the text
  // edit makes afterwards counts the lines as they finally stand.
  const bool moveOnly = isVisible() && drop < linesBefore;
  const int topBlock = firstVisibleBlock().blockNumber();
  QAbstractTextDocumentLayout* layout = text->documentLayout();
  const bool layoutWasSilent = moveOnly ? layout->blockSignals(true) : false;
  int64_t dropped = 0;
  if (moveOnly) dropped = DropOldest(drop);
  appendPlainText(lines);
  if (!moveOnly) dropped = DropOldest(drop);
  if (moveOnly) layout->blockSignals(layoutWasSilent);

  const views::LogEditPlace after = views::PlaceAfterAppend(before, dropped);
  const QTextCursor now = textCursor();
  if (now.anchor() != after.anchor || now.position() != after.position) {
    QTextCursor kept(text);
    kept.setPosition(static_cast<int>(after.anchor));
    kept.setPosition(static_cast<int>(after.position), QTextCursor::KeepAnchor);
    setTextCursor(kept);  // scrolls to the cursor; the view is put back below
  }
  vertical->setValue(followingEnd_ ? vertical->maximum()
                                   : std::max(0, top - static_cast<int>(drop)));
  horizontal->setValue(left);
  if (moveOnly) DrawMovedLines(topBlock, drop, linesBefore - drop - 1, left);
}

int64_t TLogMemo::DropOldest(int64_t lines) {
  if (lines <= 0) return 0;
  QTextDocument* text = document();
  const int64_t characters = text->findBlockByNumber(static_cast<int>(lines)).position();
  QTextCursor oldest(text);
  // Inside an edit block a cursor that moves does not lay out the line it lands on to find
  // its place on screen; that line is never shown, and its layout cost as much as the
  // removal.
  oldest.beginEditBlock();
  oldest.setPosition(static_cast<int>(characters), QTextCursor::KeepAnchor);
  oldest.removeSelectedText();
  oldest.endEditBlock();
  return characters;
}

void TLogMemo::DrawMovedLines(int topBlock, int64_t dropped, int64_t lastOld, int left) {
  QWidget* view = viewport();
  const int height = view->height();
  // Every scroll of the bar since the edit moved the pixels by the lines it passed. What
  // the bar cannot know are the lines that went from the front: the lines that were at
  // the view's top now stand that many blocks earlier, and the pixels move up by their
  // heights. Lines of a height that is not a whole number of pixels, a sideways move or a
  // move beyond the view draw it whole.
  bool whole = horizontalScrollBar()->value() != left || topBlock < dropped;
  int shift = 0;
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const int firstLeft = topBlock - static_cast<int>(std::min<int64_t>(dropped, topBlock));
  for (QTextBlock block = document()->findBlockByNumber(firstLeft);
       !whole && block.isValid() && block.blockNumber() < topBlock; block = block.next()) {
    const qreal lineHeight = layout->blockBoundingRect(block).height();
    whole = lineHeight != std::floor(lineHeight);
    shift += static_cast<int>(lineHeight);
    whole = whole || shift >= height;
  }
  if (whole) {
    view->update();
    return;
  }
  if (shift > 0) view->scroll(0, -shift);
  // The new lines, and the last old one, whose line end they came after, down to the
  // view's bottom.
  const QTextBlock last = document()->findBlockByNumber(static_cast<int>(lastOld));
  const QRectF from = blockBoundingGeometry(last).translated(contentOffset());
  if (from.top() < height) {
    const int y = std::max(0, static_cast<int>(std::floor(from.top())));
    view->update(QRect(0, y, view->width(), height - y));
  }
}

std::string TLogMemo::LogBytes() const {
  const QString text = toPlainText();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() <= 0xff) {
      bytes += static_cast<char>(c.unicode());
      continue;
    }
    // A run of characters beyond the byte range, surrogate pairs kept together.
    qsizetype end = i;
    while (end < text.size() && text[end].unicode() > 0xff) ++end;
    bytes += text.mid(i, end - i).toUtf8().toStdString();
    i = end - 1;
  }
  return bytes;
}

void TLogMemo::showEvent(QShowEvent* event) {
  QScrollBar* vertical = verticalScrollBar();
  const int top = vertical->value();
  QPlainTextEdit::showEvent(event);  // may scroll to the cursor
  vertical->setValue(followingEnd_ ? vertical->maximum() : top);
}

void TLogMemo::hideEvent(QHideEvent* event) {
  followingEnd_ = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
  QPlainTextEdit::hideEvent(event);
}

// ---- Helpers ---------------------------------------------------------------------

QLabel* NewLabel(const QString& name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

void FillBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

namespace {
QTabWidget* PageControlOf(const QWidget* page) {
  QWidget* stack = page ? page->parentWidget() : nullptr;
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}
}  // namespace

void SetTabVisible(QWidget* page, bool visible) {
  if (QTabWidget* pages = PageControlOf(page)) pages->setTabVisible(pages->indexOf(page), visible);
}

bool IsTabVisible(const QWidget* page) {
  QTabWidget* pages = PageControlOf(page);
  return pages && pages->isTabVisible(pages->indexOf(const_cast<QWidget*>(page)));
}

QWidget* NewPage(QTabWidget* pages, const QString& name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(name);
  FillBackground(page, kCream);
  pages->addTab(page, caption);
  return page;
}

QComboBox* NewCombo(const QString& name, const QStringList& items, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItems(items);
  return combo;
}

QSpinBox* NewSpin(const QString& name, int minimum, int maximum, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(minimum, maximum);
  spin->setValue(minimum);
  return spin;
}

QCheckBox* NewCheck(const QString& name, const QString& caption, QWidget* parent) {
  auto* check = new QCheckBox(caption, parent);
  check->setObjectName(name);
  return check;
}

QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QLabel* NewImage(const QString& name, QWidget* parent, int width, int height) {
  QLabel* image = NewLabel(name, QString(), parent);
  image->setFixedSize(width, height);
  image->setAlignment(Qt::AlignCenter);
  return image;
}

void MakeUpperCase(QLineEdit* edit, int maxLength) {
  edit->setMaxLength(maxLength);
  edit->setValidator(new UpperCaseValidator(edit));
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::ButtonText, colour);
  }
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
  widget->setPalette(palette);
}

QPixmap OnCream(const QPixmap& picture) {
  QPixmap out(picture.size());
  out.fill(kCream);
  QPainter painter(&out);
  painter.drawPixmap(0, 0, picture);
  return out;
}

}  // namespace pelyx::app
