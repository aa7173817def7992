// The window on its DATA LOG page with logging on and the log focused, fed received bytes
// through the serial link's receive path: the fixture of the data log's tests.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include <string>

#include "app/main_form.h"
#include "app/receiver_session.h"
#include "gui_support.h"

namespace pelyx::app::testing_support {

class DataLogWindow : public testing::Test {
 public:
  DataLogWindow() : windows_(Environment(folders_, &prompt_)) {}
  void SetUp() override {
    Form().PageControlMain->setCurrentWidget(Form().TabSheetDiagnosis);
    Form().PageControlDiagnosis->setCurrentWidget(Form().TabSheetDataLog);
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    Form().cbxEnableLog->setChecked(true);
    Form().MemoDataLog->setFocus();
  }
  TForm1& Form() { return windows_.Form(); }
  TLogMemo& Memo() { return *Form().MemoDataLog; }
  // Bytes as the serial link brings them, through the line assembler and the log.
  void Receive(const std::string& bytes) {
    ReceiverSession& session = Form().Session();
    session.Receive(receiver::Link::kSerial, bytes.data(), bytes.size());
    session.Log().Flush();
  }

  Folders folders_;
  ScriptedPrompt prompt_;
  ApplicationWindows windows_;
};

}  // namespace pelyx::app::testing_support
