// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what the settings window reads at its creation and
// writes when it closes.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "store/files/IniFile.h"
#include "support/Harness.h"
#include "support/ReferenceIni.h"

namespace velmora {
namespace {

using namespace kit;

class SettingsFileTest : public test::AppFixture {
 protected:
  std::string ConfigPath() const { return folder.Path() + "Config.ini"; }
  void WriteConfig(const std::string& text) { folder.Write("Config.ini", text); }
  std::string ReadConfig() const { return test::ReadFile(ConfigPath()); }
  // Closes the settings window and makes both windows anew, as a restart does.
  void Restart() {
    Form1->Close();
    DeleteWindows();
    MakeWindows();
  }
};

TEST_F(SettingsFileTest, WithoutAFileTheDefaultsGiveBlackOnBlack) {
  MakeWindows();
  EXPECT_EQ(Form1->ColorBox1->Selected(), clBlack);
  EXPECT_EQ(Form1->ColorBox1->ItemName(Form1->ColorBox1->ItemIndex()), "Black");
  EXPECT_EQ(Form1->Label2->Color(), clBlack);
  EXPECT_EQ(Form1->SpinEdit1->Value(), 10);
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  const TFont& font = Form1->Label2->Font();
  EXPECT_EQ(font.Name(), "Times New Roman");
  EXPECT_EQ(font.Size(), 20);
  EXPECT_EQ(font.Height(), -27);
  EXPECT_EQ(font.Color(), clBlack);
  EXPECT_EQ(font.Style(), TFontStyles{TFontStyle::fsBold});
  EXPECT_EQ(font.Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(Form1->FontDialog1->Font().Style(), TFontStyles{});
  EXPECT_TRUE(ReportTexts().empty());
}

TEST_F(SettingsFileTest, ValuesAreReadByTheirForms) {
  WriteConfig(
      "[options]\r\nfonecolor=-16777201\r\nDelay=0x1F\r\nmanShowing=false\r\n"
      "[font]\r\ncolor=255\r\nheight=-40\r\nname=Arial\r\nsize=11\r\n");
  MakeWindows();
  EXPECT_EQ(Form1->ColorBox1->ItemName(Form1->ColorBox1->ItemIndex()), "Button Face");
  EXPECT_EQ(Form1->Label2->Color(), clBtnFace);
  EXPECT_EQ(Form1->SpinEdit1->Value(), 31);
  EXPECT_TRUE(Form1->CheckBox1->Checked());  // "false" is no number: the default
  for (const TFont* font : {&Form1->Label2->Font(), &Form1->FontDialog1->Font()}) {
    EXPECT_EQ(font->Name(), "Arial");
    EXPECT_EQ(font->Height(), -15);  // the size decides
    EXPECT_EQ(font->Color(), clRed);
  }
}

TEST_F(SettingsFileTest, AnEmptyNameKeepsTheFacesOfTheForm) {
  WriteConfig("[font]\r\nname=\r\n[options]\r\nDelay=abc\r\nmanShowing=0\r\n");
  MakeWindows();
  EXPECT_EQ(Form1->Label2->Font().Name(), "Courier New'");
  EXPECT_EQ(Form1->FontDialog1->Font().Name(), "Arial");
  EXPECT_EQ(Form1->SpinEdit1->Value(), 10);
  EXPECT_FALSE(Form1->CheckBox1->Checked());
}

// The file is 8-bit: a face name in UTF-8 is bytes like any other, drawn by its UTF-8 name
// and written back byte for byte.
TEST_F(SettingsFileTest, AUtf8FaceNameIsWrittenBackByteForByte) {
  const std::string face =
      "\xd0\xa8\xd1\x80\xd0\xb8\xd1\x84\xd1\x82 \xd0\x9f\xd1\x80\xd0\xbe\xd0\xb1\xd0\xb0";
  const std::string config = "[font]\r\nname=" + face + "\r\n";
  WriteConfig(config);
  MakeWindows();
  EXPECT_EQ(Form1->Label2->Font().Name(), face);
  EXPECT_EQ(Form1->Label2->Font().ToQFont().family(),
            QString::fromUtf8(face.data(), qsizetype(face.size())));
  Form1->Close();
  EXPECT_NE(ReadConfig().find("\r\nname=" + face + "\r\n"), std::string::npos) << ReadConfig();
}

TEST_F(SettingsFileTest, ARunsChoicesComeBackAtTheNextStart) {
  WriteConfig("; kept as it is\r\n[other]\r\nx=1\r\n");
  MakeWindows();
  // A colour no entry carries comes back in "Custom...".
  Form1->ColorBox1->SetSelected(0x123456);
  Form1->Label2->SetColor(0x123456);
  Form1->SpinEdit1->SetValue(-7);
  Form1->CheckBox1->SetChecked(false);
  TFont font = Form1->Label2->Font();
  font.SetName("Liberation Mono");
  font.SetHeight(-26);  // reads as 20 pt, which comes back as -27
  font.SetColor(clNavy);
  Form1->Label2->SetFont(font);
  Restart();

  EXPECT_EQ(Form1->ColorBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->ColorBox1->Selected(), 0x123456);
  EXPECT_EQ(Form1->Label2->Color(), 0x123456);
  EXPECT_EQ(Form1->SpinEdit1->Value(), -7);
  EXPECT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form1->Label2->Font().Name(), "Liberation Mono");
  EXPECT_EQ(Form1->Label2->Font().Height(), -27);
  EXPECT_EQ(Form1->Label2->Font().Color(), clNavy);
  EXPECT_EQ(ReadConfig(),
            "; kept as it is\r\n[other]\r\nx=1\r\n"
            "[options]\r\nfonecolor=1193046\r\nDelay=-7\r\nmanShowing=0\r\n"
            "[font]\r\ncolor=8388608\r\nheight=-26\r\nname=Liberation Mono\r\nsize=20\r\n");
}

TEST_F(SettingsFileTest, ARefusedSaveKeepsTheWindowOpenUntilASaveSucceeds) {
  MakeWindows();
  folder.MakeFolder("Config.ini");  // a folder where the file should be
  Form1->Close();
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"Unable to write to " + ConfigPath() + "."});
  report->CloseBox();
  Form1->Close();
  EXPECT_EQ(report->boxes.size(), 2u);
  report->CloseBox();

  std::filesystem::remove(ConfigPath());
  Form1->Close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_NE(ReadConfig().find("Delay=10\r\n"), std::string::npos);
}

// The colour saved is the list's, not the sample's: after a cancelled custom
// colour the list stands on "Custom..." (black) while the sample keeps red.
TEST_F(SettingsFileTest, TheListsColourIsSavedNotTheSamples) {
  WriteConfig("[options]\r\nfonecolor=255\r\n");
  MakeWindows();
  ASSERT_EQ(Form1->Label2->Color(), clRed);
  dialogs->color.emplace_back(std::nullopt);
  PickCustomColour();
  ASSERT_EQ(dialogs->opened, 1);
  ASSERT_EQ(Form1->Label2->Color(), clRed);
  Form1->Close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_NE(ReadConfig().find("fonecolor=0\r\n"), std::string::npos) << ReadConfig();
}

// Closes the settings window while no file may grow past `bytes`: a write past
// them is refused, as on a full disc, instead of ending the process.
void CloseWithFilesLimitedTo(std::size_t bytes) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = bytes;
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  Form1->Close();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);
}

// A close is one save, judged by the file it makes, not by the keys one by
// one. Here the file may not grow (a limit on the size of files this process
// writes): the first key, which adds a line, could not be written alone, but
// the next, whose long value goes, leaves the file with all seven shorter than
// it was, so the close succeeds.
TEST_F(SettingsFileTest, AFileThatMayNotGrowTakesACloseThatLeavesItShorter) {
  const std::string before =
      "[options]\r\nDelay=" + std::string(200, '0') + "10\r\n[font]\r\nname=Arial\r\n";
  WriteConfig(before);
  MakeWindows();
  ASSERT_NO_FATAL_FAILURE(CloseWithFilesLimitedTo(before.size()));

  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(ReportTexts().empty());
  EXPECT_EQ(ReadConfig(),
            "[options]\r\nDelay=10\r\nfonecolor=0\r\nmanShowing=1\r\n[font]\r\nname=Arial\r\n"
            "color=0\r\nheight=-27\r\nsize=20\r\n");
}

// The close writes its seven keys as one save: the file passes from the old
// content to the one with all seven written, never to one in between. Here
// the file may grow just as far as the keys of [options] take it, so that
// written one by one those three would go in and the section [font] after
// them would not.
TEST_F(SettingsFileTest, TheCloseSavesItsSevenKeysAtOnce) {
  const std::string before = "; mine\r\n[options]\r\nfonecolor=0\r\nDelay=10\r\nmanShowing=1\r\n";
  WriteConfig(before);
  MakeWindows();
  Form1->SpinEdit1->SetValue(123456);
  const std::string options = store::WithValue(before, "options", "Delay", "123456");
  ASSERT_NO_FATAL_FAILURE(CloseWithFilesLimitedTo(options.size()));

  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"Unable to write to " + ConfigPath() + "."});
  EXPECT_EQ(ReadConfig(), before);
  report->CloseBox();

  Form1->Close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_EQ(ReadConfig(),
            options + "[font]\r\ncolor=0\r\nheight=-27\r\nname=Times New Roman\r\nsize=20\r\n");
}

// A settings file of 2 GiB, all of it a hole but for its first line: the
// window takes the value the file holds and the defaults for the rest, and the
// close saves the seven keys where the rules put them, the hole kept.
TEST_F(SettingsFileTest, AHugeSparseFileIsReadAndSavedAsItsBytesSay) {
  constexpr off_t kSize = off_t{2048} * 1024 * 1024;
  const std::string head = "[options]\r\nDelay=42\r\n";
  WriteConfig(head);
  ASSERT_EQ(::truncate(ConfigPath().c_str(), kSize), 0);
  struct stat info {};
  ASSERT_EQ(::stat(ConfigPath().c_str(), &info), 0);
  if (info.st_blocks * 512 > kSize / 2) GTEST_SKIP() << "the file system keeps no holes";
  MakeWindows();
  EXPECT_EQ(Form1->SpinEdit1->Value(), 42);
  EXPECT_EQ(Form1->ColorBox1->Selected(), clBlack);
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form1->Label2->Font().Name(), "Times New Roman");

  Form1->Close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(ReportTexts().empty());
  const std::string newHead = "[options]\r\nDelay=42\r\nfonecolor=0\r\nmanShowing=1\r\n";
  const std::string newEnd =
      "\r\n[font]\r\ncolor=0\r\nheight=-27\r\nname=Times New Roman\r\nsize=20\r\n";
  ASSERT_EQ(::stat(ConfigPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_size, static_cast<off_t>(kSize - head.size() + newHead.size() + newEnd.size()));
  EXPECT_LT(info.st_blocks * 512, 1024 * 1024) << "the hole stays a hole";
  std::ifstream file(ConfigPath(), std::ios::binary);
  std::string bytes(newHead.size(), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(bytes, newHead);
  bytes.assign(newEnd.size(), '\0');
  file.seekg(info.st_size - static_cast<off_t>(newEnd.size()));
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(bytes, newEnd);
}

}  // namespace
}  // namespace velmora
