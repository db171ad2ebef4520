/*
 * Gives each Form1 test a freshly reset fake desktop, a config.ini rule file in a temporary folder
 * and a fake view, then loads the form on that file.
 */
#pragma once
#include <gtest/gtest.h>

#include "mainwindow/form1.h"
#include "tests/fake/fake_desktop.h"
#include "tests/unit/mainwindow/fake_view.h"
#include "tests/unit/support/temp_folder.h"

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Desktop::Instance().Reset();
    form.Form_Load(ruleFile);
  }

  fake::Desktop& desktop = fake::Desktop::Instance();
  testing_support::TempFolder folder;
  /* Members initialise in declaration order, so folder must come before ruleFile and view before
     form. */
  std::string ruleFile = folder.File("config.ini");
  fake::View view;
  mainwindow::Form1 form{view};
};
