// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A text deleted after a run gives its disc space back once the display
// window has closed, although the program goes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "support/Harness.h"

namespace velmora {
namespace {

class DeletedTextTest : public test::AppFixture {};

TEST_F(DeletedTextTest, ClosingTheDisplayLetsGoOfTheText) {
  std::string text;
  for (int i = 0; text.size() < 2 * store::TextStore::kMapThreshold; ++i) {
    text += std::to_string(i) + " line\r\n";
  }
  const std::string path = WriteText("large.txt", text);
  MakeWindows();
  SetMode(0);
  random->next = {0};
  Start();
  ASSERT_EQ(Form2->Caption(), path);
  EXPECT_EQ(Shown(2), (Lines{"0 line", "1 line"}));  // the second tick reloads in place
  std::filesystem::remove(path);
  ASSERT_TRUE(test::MapsFile(path));  // listed as deleted, its space still held
  Form2->Close();
  EXPECT_FALSE(test::MapsFile(path));
  EXPECT_EQ(Form1->Memo1->Lines().Line(1), "1 line");  // the text stays in the store
}

}  // namespace
}  // namespace velmora
