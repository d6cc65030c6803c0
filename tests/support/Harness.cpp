// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"

namespace velmora::test {

// Each report is recorded with no repeats; the callback of an earlier box still open is replaced.
void RecordingPresenter::Open(const QString& title, const QString& text, const QString& alternative,
                              std::function<void(kit::ReportButton)> closed) {
  boxes.push_back({title, text, 0, alternative});
  closed_ = std::move(closed);
}

// Applies to the latest box; without any box it does nothing.
void RecordingPresenter::SetRepeats(int repeats) {
  if (!boxes.empty()) boxes.back().repeats = repeats;
}

// The callback is moved out and cleared before it runs, so one that opens another box installs a
// fresh callback instead of overwriting the one running; with no box open nothing happens.
void RecordingPresenter::Press(kit::ReportButton button) {
  auto closed = std::move(closed_);
  closed_ = nullptr;
  if (closed) closed(button);
}

// Records n and returns the queued value as it is, without bounding it by n.
int ScriptedRandom::Draw(int n) {
  asked.push_back(n);
  if (next.empty()) return 0;
  const int value = next.front();
  next.pop_front();
  return value;
}

// Every execution counts in `opened`, answered or not; with nothing queued the dialog is
// cancelled.
bool ScriptedDialogs::ExecuteOpen(kit::TOpenDialog& dialog) {
  ++opened;
  if (open.empty()) return false;
  auto answer = std::move(open.front());
  open.pop_front();
  return answer(dialog);
}

bool ScriptedDialogs::ExecuteFont(kit::TFontDialog& dialog) {
  ++opened;
  if (font.empty()) return false;
  auto answer = std::move(font.front());
  font.pop_front();
  return answer(dialog);
}

std::optional<kit::TColor> ScriptedDialogs::ExecuteColor(kit::TColor) {
  ++opened;
  if (color.empty()) return std::nullopt;
  auto answer = color.front();
  color.pop_front();
  return answer;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  // Empty when mkdtemp fails; else the folder with a trailing slash, so names append directly.
  path_ = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Makes the folders in `name` first, so "a/b.txt" also creates a.
std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string path = path_ + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are written when the
  // path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TempFolder::Write(const std::string& name,
                              const std::vector<unsigned char>& bytes) const {
  return Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempFolder::MakeFolder(const std::string& name) const {
  std::filesystem::create_directories(path_ + name);
  return path_ + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A substring match over each mapping line, so a path that is a prefix of a mapped one, such as
// /t/a for /t/ab, also counts.
bool MapsFile(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}

KeepCurrentDirectory::KeepCurrentDirectory() : saved_(std::filesystem::current_path().string()) {}

KeepCurrentDirectory::~KeepCurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(saved_, ignored);
}

// The reading folder exists before the application starts. The raw pointers are taken before
// ownership moves into the seams and then into the application; they do not own.
AppFixture::AppFixture(const QLocale& locale) {
  folder.MakeFolder("To_read");
  kit::Seams seams;
  auto clockSeam = std::make_unique<kit::ManualClock>();
  auto randomSeam = std::make_unique<ScriptedRandom>();
  auto reportSeam = std::make_unique<RecordingPresenter>();
  auto dialogSeam = std::make_unique<ScriptedDialogs>();
  auto screenSeam = std::make_unique<FixedScreen>(96);
  clock = clockSeam.get();
  random = randomSeam.get();
  report = reportSeam.get();
  dialogs = dialogSeam.get();
  screen = screenSeam.get();
  seams.scheduler = std::move(clockSeam);
  seams.random = std::move(randomSeam);
  seams.report = std::move(reportSeam);
  seams.dialogs = std::move(dialogSeam);
  seams.screen = std::move(screenSeam);
  seams.programFolder = folder.Path();
  seams.locale = locale;
  app = std::make_unique<kit::TApplication>(std::move(seams));
}

// Windows go before the application. Members then go in reverse order, so the working directory is
// restored before `folder` removes the program folder.
AppFixture::~AppFixture() {
  DeleteWindows();
  app.reset();
}

void AppFixture::MakeWindows() {
  app->CreateForm(Form1);
  app->CreateForm(Form2);
  Form1->Show();
  ProcessEvents();
}

void AppFixture::DeleteWindows() {
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
}

void AppFixture::Start() {
  Form1->BitBtn4->click();
}

void AppFixture::SetMode(int index) {
  Form1->RadioGroup1->Button(index)->click();
}

void AppFixture::PickCustomColour() {
  Form1->ColorBox1->showPopup();
  QAbstractItemView* list = Form1->ColorBox1->view();
  list->setCurrentIndex(Form1->ColorBox1->model()->index(0, 0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
}

// Each tick advances the clock by the timer's current interval, then reads the label.
AppFixture::Lines AppFixture::Shown(int ticks) {
  Lines shown;
  for (int i = 0; i < ticks; ++i) {
    clock->Advance(Form2->Timer1->Interval());
    shown.push_back(Form2->Label1->Caption());
  }
  return shown;
}

int AppFixture::Index() const {
  return Form2->Timer1->Tag();
}

// Queues r, then advances to the next multiple of 7500 on the clock: from 3000 it advances 4500,
// from 7500 a full 7500.
void AppFixture::PictureTick(int r) {
  random->next.push_back(r);
  clock->Advance(7500 - clock->Now() % 7500);
}

bool AppFixture::Flashing() const {
  return !Form2->Label1->Visible() && Form2->Image1->Visible();
}

std::string AppFixture::WriteText(const std::string& name, const std::string& bytes) {
  return folder.Write("To_read/" + name, bytes);
}

// Three passes, so events posted while handling earlier ones are delivered too.
void AppFixture::ProcessEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::vector<std::string> AppFixture::ReportTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : report->boxes) texts.push_back(box.text.toStdString());
  return texts;
}

}  // namespace velmora::test
