// The data log is editable: the user types, selects and deletes in it while the receiver's
// lines keep coming. Received lines go to the end, whole, and no edit costs one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <string>

#include "app/main_form.h"
#include "app/receiver_session.h"
#include "data_log_window.h"

namespace pelyx::app {
namespace {

using testing_support::Environment;
using testing_support::Folders;
using testing_support::ScriptedPrompt;

class DataLogEdit : public testing_support::DataLogWindow {
 protected:
  void PutCursor(int anchor, int position) {
    QTextCursor cursor(Memo().document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    Memo().setTextCursor(cursor);
  }
  std::string Text() { return Memo().toPlainText().toStdString(); }
};

TEST_F(DataLogEdit, TheLogTakesTyping) {
  EXPECT_FALSE(Memo().isReadOnly());
  Receive("$GPGLL,1\r\n");
  PutCursor(0, 0);
  QTest::keyClicks(&Memo(), "note ");
  EXPECT_EQ(Text(), "note $GPGLL,1");
}

TEST_F(DataLogEdit, SavingKeepsTheReceivedBytesAndTheUsersTypedNotes) {
  Receive("$GPGLL,\xb0\xe5\r\n");  // bytes beyond ASCII as a receiver may send them
  QTextCursor end = Memo().textCursor();
  end.movePosition(QTextCursor::End);
  Memo().setTextCursor(end);
  // Chinese comes through the input method.
  QTest::keyClicks(&Memo(), " ");
  QInputMethodEvent typed;
  typed.setCommitString(QString::fromUtf8("備註"));
  QApplication::sendEvent(&Memo(), &typed);
  QTest::keyClicks(&Memo(), " ok");
  const std::string path = QDir(folders_.Documents()).filePath("log.TXT").toStdString();
  prompt_.files.push_back(path);
  Form().btnSaveLog->click();
  EXPECT_EQ(testing_support::ReadFile(path), "$GPGLL,\xb0\xe5 \xe5\x82\x99\xe8\xa8\xbb ok\r\n");
}

TEST_F(DataLogEdit, TabLeavesTheLogForTheNextControl) {
  Receive("L1\r\n");
  QTest::keyClick(&Memo(), Qt::Key_Tab);
  EXPECT_EQ(Text(), "L1");
  EXPECT_NE(QApplication::focusWidget(), &Memo());
}

TEST_F(DataLogEdit, TypingAtTheEndWhileALineArrivesNeverJoinsIt) {
  Receive("L1\r\nL2\r\n");
  QTextCursor end = Memo().textCursor();
  end.movePosition(QTextCursor::End);
  Memo().setTextCursor(end);
  QTest::keyClicks(&Memo(), " ok");
  Receive("L3\r\n");
  QTest::keyClicks(&Memo(), "!");
  EXPECT_EQ(Text(), "L1\nL2 ok!\nL3");
}

TEST_F(DataLogEdit, TypingInTheMiddleKeepsItsPlaceAndEveryLineArrives) {
  Receive("AAAA\r\nBBBB\r\n");
  PutCursor(7, 7);  // BB|BB
  QTest::keyClicks(&Memo(), "x");
  Receive("CCCC\r\nDD");
  QTest::keyClicks(&Memo(), "y");
  Receive("DD\r\n");
  QTest::keyClicks(&Memo(), "z");
  EXPECT_EQ(Text(), "AAAA\nBBxyzBB\nCCCC\nDDDD");
}

TEST_F(DataLogEdit, ASelectionReachingTheEndDoesNotGrowOverNewLines) {
  Receive("L1\r\nL2\r\n");
  PutCursor(3, 5);  // "L2", up to the end
  Receive("L3\r\nL4\r\n");
  EXPECT_EQ(Memo().textCursor().selectedText().toStdString(), "L2");
  QTest::keyClick(&Memo(), Qt::Key_Delete);
  EXPECT_EQ(Text(), "L1\n\nL3\nL4");
  // And made backwards.
  PutCursor(Memo().document()->characterCount() - 1, 7);  // "L4", from the end back
  Receive("L5\r\n");
  EXPECT_EQ(Memo().textCursor().selectedText().toStdString(), "L4");
}

TEST_F(DataLogEdit, UndoNeverTakesBackAReceivedLine) {
  Receive("L1\r\n");
  QTextCursor end = Memo().textCursor();
  end.movePosition(QTextCursor::End);
  Memo().setTextCursor(end);
  QTest::keyClicks(&Memo(), " typed");
  Receive("L2\r\nL3\r\n");
  QTest::keyClick(&Memo(), Qt::Key_Z, Qt::ControlModifier);
  Memo().undo();
  const std::string text = Text();
  EXPECT_NE(text.find("L2\nL3"), std::string::npos) << text;
}

TEST_F(DataLogEdit, NewLinesGoToTheEndWhileTheUserReadsFurtherUp) {
  std::string burst;
  for (int i = 0; i < 300; ++i) burst += "LINE " + std::to_string(i) + "\r\n";
  Receive(burst);
  QScrollBar* bar = Memo().verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int reading = bar->value();
  Receive("LAST\r\n");
  EXPECT_EQ(Memo().document()->lastBlock().text().toStdString(), "LAST");
  EXPECT_EQ(bar->value(), reading);  // the view stays where the user reads
  bar->setValue(bar->maximum());
  Receive("AFTER\r\n");
  EXPECT_EQ(bar->value(), bar->maximum());  // at the end it follows
}

TEST_F(DataLogEdit, TheScrollBarsPageAndFollowTheLog) {
  std::string burst;
  for (int i = 0; i < 300; ++i) burst += "LINE " + std::to_string(i) + "\r\n";
  Receive(burst);
  QScrollBar* bar = Memo().verticalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(Memo().horizontalScrollBar()->isVisible());
  const int lines = bar->maximum();
  ASSERT_GT(lines, 0);
  // A click beside the slider pages the view, a click on an arrow moves it by a line.
  bar->setValue(0);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const int page = bar->value();
  EXPECT_GT(page, 1);
  EXPECT_EQ(Memo().cursorForPosition(QPoint(0, 0)).blockNumber(), page);  // the top line
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), page + 1);
  // Lines arriving at the end grow the range by as many lines.
  bar->setValue(bar->maximum());
  Receive("L1\r\nL2\r\nL3\r\n");
  EXPECT_EQ(bar->maximum(), lines + 3);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(Memo().document()->lastBlock().text().toStdString(), "L3");
}

TEST_F(DataLogEdit, LinesThatArriveWhileThePageIsHiddenAreInViewOnReturn) {
  Form().PageControlDiagnosis->setCurrentWidget(Form().TabSheetSystemCheck);
  std::string burst;
  for (int i = 0; i < 300; ++i) burst += "LINE " + std::to_string(i) + "\r\n";
  Receive(burst);
  Receive("LAST\r\n");
  Form().PageControlDiagnosis->setCurrentWidget(Form().TabSheetDataLog);
  QApplication::processEvents();
  QScrollBar* bar = Memo().verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Scrolled up and away, the log keeps its place while hidden.
  bar->setValue(10);
  Form().PageControlDiagnosis->setCurrentWidget(Form().TabSheetSystemCheck);
  Receive("MORE\r\n");
  Form().PageControlDiagnosis->setCurrentWidget(Form().TabSheetDataLog);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 10);
}

TEST_F(DataLogEdit, ASmallerLimitTakesEffectWithTheNextLines) {
  Receive("L1\r\nL2\r\nL3\r\nL4\r\n");
  Form().MemoDataLog->SetMaxLines(3);
  EXPECT_EQ(Memo().document()->blockCount(), 4);  // nothing goes until lines come in
  Receive("L5\r\n");
  EXPECT_EQ(Text(), "L3\nL4\nL5");
}

TEST_F(DataLogEdit, AtTheCapOnlyArrivingLinesPushTheOldestOut) {
  auto* memo = static_cast<TLogMemo*>(&Memo());
  const int cap = memo->MaxLines();
  ASSERT_EQ(cap, TForm1::kDataLogMaxLines);
  std::string burst;
  burst.reserve(static_cast<size_t>(cap) * 8);
  // Appended piece by piece: GCC 12 warns -Wrestrict at -O2 on `"L" + std::string`.
  for (int i = 0; i < cap; ++i) burst.append("L").append(std::to_string(i)).append("\r\n");
  Receive(burst);
  ASSERT_EQ(Memo().document()->blockCount(), cap);
  // The user adds lines of their own: nothing received goes.
  QTextCursor end = Memo().textCursor();
  end.movePosition(QTextCursor::End);
  Memo().setTextCursor(end);
  QTest::keyClick(&Memo(), Qt::Key_Return);
  QTest::keyClicks(&Memo(), "my note");
  EXPECT_EQ(Memo().document()->firstBlock().text().toStdString(), "L0");
  EXPECT_EQ(Memo().document()->blockCount(), cap + 1);
  // The next received lines bring the log back to its size, oldest first, and the note
  // and the cursor behind it stay.
  Receive("NEW1\r\nNEW2\r\n");
  EXPECT_EQ(Memo().document()->blockCount(), cap);
  EXPECT_EQ(Memo().document()->firstBlock().text().toStdString(), "L3");
  EXPECT_EQ(Memo().document()->lastBlock().text().toStdString(), "NEW2");
  QTest::keyClicks(&Memo(), "!");
  EXPECT_EQ(Memo().document()->lastBlock().previous().previous().text().toStdString(), "my note!");
}

}  // namespace
}  // namespace pelyx::app
