#include "app/data_log_page.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelyx::app {

DataLogPage::DataLogPage(QWidget* page) : TabSheetDataLog(page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  // The log keeps the newest lines; the oldest go once it holds more.
  MemoDataLog = new TLogMemo("MemoDataLog", kMaxLines, page);
  MemoDataLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoDataLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoDataLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont mono("DejaVu Sans Mono");
  mono.setStyleHint(QFont::TypeWriter);
  mono.setPixelSize(12);
  MemoDataLog->setFont(mono);
  MemoDataLog->setToolTip(QString("The received lines, the newest last. The log keeps the last "
                                  "%1 lines; older ones are dropped.")
                              .arg(kMaxLines));
  layout->addWidget(MemoDataLog, 1);

  auto* bottom = new QWidget(page);
  bottom->setObjectName("PanelDataLogBottom");
  bottom->setFixedHeight(58);
  layout->addWidget(bottom);
  cbxEnableLog = NewCheck("cbxEnableLog", "Enable Log", bottom);
  cbxEnableLog->setGeometry(4, 28, 110, 24);
  btnSaveLog = NewButton("btnSaveLog", "Save", bottom);
  btnSaveLog->setGeometry(118, 26, 78, 28);
  btnClearLog = NewButton("btnClearLog", "Clear", bottom);
  btnClearLog->setGeometry(202, 26, 78, 28);
  LabeledEditCommandText = new TLabeledEdit("LabeledEditCommandText", " Enter command below",
                                            bottom, TLabeledEdit::LabelPosition::kAbove);
  LabeledEditCommandText->setGeometry(298, 28, 282, 24);
  LabeledEditCommandText->setMaxLength(86);
  btnSendCommand = NewButton("btnSendCommand", "Send Command", bottom);
  btnSendCommand->setGeometry(586, 26, 114, 28);
}

void DataLogPage::AppendLines(std::string_view lines) {
  // The receiver's bytes as they came: a byte is the character of the same code, so
  // nothing a receiver sends can turn into markup or vanish as invalid text.
  MemoDataLog->AppendLines(QString::fromLatin1(lines.data(), static_cast<qsizetype>(lines.size())));
}

std::string DataLogPage::LogBytes() const {
  return MemoDataLog->LogBytes();
}

void DataLogPage::ClearLog() {
  MemoDataLog->clear();
}

std::string DataLogPage::CommandText() const {
  return LabeledEditCommandText->text().toLatin1().toStdString();
}

}  // namespace pelyx::app
