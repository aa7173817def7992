// The data log draws only the lines an append brings and moves the pixels of the others.
// What the window shows must stay exactly what a fresh drawing of the view shows, whatever
// the append did: lines added while following the end or reading further up, the oldest
// lines dropped at the cap, a burst beyond the cap, a selection or notes in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <string>

#include "app/main_form.h"
#include "app/receiver_session.h"
#include "data_log_window.h"

namespace pelyx::app {
namespace {

using testing_support::Environment;
using testing_support::Folders;
using testing_support::ScriptedPrompt;

// For ("$A,", 0, 2) this gives "$A,0,A,12,B,34*5C\r\n$A,1,A,12,B,34*5C\r\n", one CR LF ended line
// per number.
std::string Lines(const std::string& prefix, int from, int count) {
  std::string lines;
  for (int i = from; i < from + count; ++i) {
    lines.append(prefix).append(std::to_string(i)).append(",A,12,B,34*5C\r\n");
  }
  return lines;
}

class DataLogDrawing : public testing_support::DataLogWindow {
 public:
  void SetUp() override {
    QApplication::setCursorFlashTime(0);  // a cursor that blinks would differ between grabs
    DataLogWindow::SetUp();
  }
  // The view as the window shows it, and the view drawn afresh.
  QImage Shown() {
    // Pending paints run first, so the grab holds what the last append drew.
    QApplication::processEvents();
    QWidget* view = Memo().viewport();
    const QPoint at = view->mapTo(&Form(), QPoint(0, 0));
    // Grabs the painted window pixels from the screen and crops them to the viewport's rectangle,
    // mapped into form coordinates. Converting to RGB32 lets pixels compare equal whatever format
    // the grab came in.
    const QImage window = Form().screen()->grabWindow(Form().winId()).toImage();
    return window.copy(QRect(at, view->size())).convertToFormat(QImage::Format_RGB32);
  }
  QImage Fresh() {
    // grab() renders the viewport again, giving the fresh drawing to compare against.
    return Memo().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(DataLogDrawing, WhatTheWindowShowsIsTheViewDrawnAfresh) {
  struct Case {
    const char* what;
    std::function<void(DataLogDrawing&)> act;
  };
  const Case cases[] = {
      {"a few lines into an empty log", [](DataLogDrawing& t) { t.Receive(Lines("$A,", 0, 3)); }},
      {"lines filling the view",
       [](DataLogDrawing& t) {
         // Grabbing between appends makes each append paint on its own instead of being merged
         // with the next.
         for (int i = 0; i < 12; ++i) {
           t.Receive(Lines("$B,", i * 5, 5));
           t.Shown();
         }
       }},
      {"one line at a time while following",
       [](DataLogDrawing& t) {
         t.Receive(Lines("$C,", 0, 60));
         for (int i = 0; i < 10; ++i) {
           t.Shown();
           t.Receive(Lines("$C,", 60 + i, 1));
         }
       }},
      {"at the cap, the oldest lines dropping",
       [](DataLogDrawing& t) {
         // With a cap of 50 lines, each append of 7 drops the 7 oldest lines.
         t.Memo().SetMaxLines(50);
         t.Receive(Lines("$D,", 0, 50));
         for (int i = 0; i < 10; ++i) {
           t.Shown();
           t.Receive(Lines("$D,", 50 + i * 7, 7));
         }
       }},
      {"at the cap, reading further up",
       [](DataLogDrawing& t) {
         t.Memo().SetMaxLines(80);
         t.Receive(Lines("$E,", 0, 80));
         // Moving the scroll bar away from the end makes the following appends arrive while the
         // user is reading further up.
         t.Memo().verticalScrollBar()->setValue(40);
         t.Shown();
         for (int i = 0; i < 5; ++i) {
           t.Receive(Lines("$E,", 80 + i * 3, 3));
           t.Shown();
         }
       }},
      {"at the cap, the top of the log in view",
       [](DataLogDrawing& t) {
         t.Memo().SetMaxLines(60);
         t.Receive(Lines("$F,", 0, 60));
         t.Memo().verticalScrollBar()->setValue(0);
         t.Shown();
         t.Receive(Lines("$F,", 60, 4));
       }},
      {"a burst beyond the cap",
       [](DataLogDrawing& t) {
         t.Memo().SetMaxLines(30);
         t.Receive(Lines("$G,", 0, 20));
         t.Shown();
         t.Receive(Lines("$G,", 20, 45));
       }},
      {"a selection in view and a note typed at the end",
       [](DataLogDrawing& t) {
         t.Memo().SetMaxLines(70);
         t.Receive(Lines("$H,", 0, 70));
         QTextCursor end = t.Memo().textCursor();
         end.movePosition(QTextCursor::End);
         // Selects the last three lines, so the selection is in view when the next append arrives.
         end.movePosition(QTextCursor::Up, QTextCursor::KeepAnchor, 3);
         t.Memo().setTextCursor(end);
         t.Shown();
         t.Receive(Lines("$H,", 70, 4));
         end = t.Memo().textCursor();
         end.movePosition(QTextCursor::End);
         t.Memo().setTextCursor(end);
         QTest::keyClick(&t.Memo(), Qt::Key_Return);
         QTest::keyClicks(&t.Memo(), "my note");
         t.Shown();
         t.Receive(Lines("$H,", 74, 6));
       }},
      {"scrolled sideways",
       [](DataLogDrawing& t) {
         // The 300-character line widens the document so that it can be scrolled sideways.
         t.Receive(Lines("$I,", 0, 40) + std::string(300, 'w') + "\r\n");
         t.Memo().horizontalScrollBar()->setValue(120);
         t.Shown();
         t.Receive(Lines("$I,", 40, 5));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty log at the program's cap and scrolled to the left. The first
    // Shown paints that start before the case acts.
    Memo().clear();
    Memo().SetMaxLines(TForm1::kDataLogMaxLines);
    Memo().horizontalScrollBar()->setValue(0);
    Shown();
    c.act(*this);
    const QImage shown = Shown();
    const QImage fresh = Fresh();
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    // Counts every differing pixel, so a failure reports how much differs rather than only where
    // the first difference is.
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != fresh.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace pelyx::app
