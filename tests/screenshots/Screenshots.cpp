// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the windows and dialogs for a person to look at, drawn on the
// offscreen platform into build/screenshots/. This program checks nothing and
// is no test: `./test.sh --screenshots` runs it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/dialogs/FontDialogWindow.h"
#include "kit/dialogs/OpenFileDialog.h"
#include "kit/fields/ColorBox.h"
#include "support/Harness.h"

namespace velmora {
namespace {

using namespace kit;

void Save(const QImage& picture, const char* name) {
  const QString folder = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(picture.save(folder + '/' + QString::fromLatin1(name))) << name;
}

// A window with the popup of its combo box over it, as the screen shows them.
QImage WithPopup(QWidget& window, QWidget& popup) {
  const QPoint at = popup.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
  const QRect area = window.rect().united(QRect(at, popup.size())).adjusted(0, 0, 8, 8);
  QImage picture(area.size(), QImage::Format_RGB32);
  picture.fill(window.palette().color(QPalette::Window));
  QPainter painter(&picture);
  painter.drawPixmap(-area.topLeft(), window.grab());
  painter.drawPixmap(at - area.topLeft(), popup.grab());
  return picture;
}

class Screenshots : public test::AppFixture {};

TEST_F(Screenshots, SettingsWindow) {
  MakeWindows();
  Form1->ColorBox1->showPopup();
  ProcessEvents();
  Save(WithPopup(*Form1, *Form1->ColorBox1->view()->window()), "settings-colour-list.png");
  Form1->ColorBox1->hidePopup();

  Form1->ColorBox1->SetSelected(clCream);
  Form1->Label2->SetColor(clCream);
  TFont font = Form1->Label2->Font();
  font.SetColor(clPurple);
  Form1->Label2->SetFont(font);
  ProcessEvents();
  Save(Form1->grab().toImage(), "settings-window.png");
}

// The first start of a new program folder, with the first settings a package or ./run.sh puts
// there, and a run in it: the display window with the progress line on.
TEST_F(Screenshots, FirstStartAndARun) {
  folder.Write("Config.ini", test::ReadFile(VELMORA_SOURCE_DIR "/packaging/Config.ini"));
  WriteText("Lanterns.txt", test::ReadFile(VELMORA_SOURCE_DIR "/To_read/Lanterns.txt"));
  MakeWindows();
  ProcessEvents();
  Save(Form1->grab().toImage(), "first-start.png");

  Form1->CheckBox1->SetChecked(false);
  SetMode(0);
  Start();
  ProcessEvents();
  clock->Advance(std::uint64_t{3} * 100);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
  QApplication::sendEvent(Form2, &press);
  ProcessEvents();
  const QImage run = Form2->grab().toImage();
  Save(run.width() > 800 ? run.scaledToWidth(800, Qt::SmoothTransformation) : run, "run.png");
}

TEST_F(Screenshots, ColourListOpen) {
  QWidget window;
  window.resize(240, 120);
  auto* box = new TColorBox(&window, "ColorBox1");
  box->SetBounds(88, 8, 113, 22);
  using enum TColorBoxStyle;
  box->SetStyle({cbStandardColors, cbExtendedColors, cbSystemColors, cbIncludeDefault,
                 cbCustomColor, cbPrettyNames});
  box->SetItemHeight(16);
  box->SetFlat(true);
  window.show();
  box->showPopup();
  ProcessEvents();
  Save(WithPopup(window, *box->view()->window()), "colorbox-open.png");
}

TEST_F(Screenshots, FontDialog) {
  TFontDialog dialog("FontDialog1");
  dialog.SetFont(TFont("Arial", -29, clGray, {}, RUSSIAN_CHARSET));
  FontDialogWindow window(dialog);
  window.show();
  ProcessEvents();
  Save(window.grab().toImage(), "font-dialog.png");
}

TEST_F(Screenshots, OpenDialog) {
  folder.Write("To_read/Chapter one.txt", "x");
  folder.Write("To_read/Chapter two.txt", "x");
  folder.Write("To_read/picture.jpg", "x");
  TOpenDialog dialog("OpenDialog1");
  dialog.SetFilter("*.txt|*.txt");
  dialog.SetDefaultExt("*.txt");
  dialog.SetInitialDir(folder.Path() + "To_read");
  OpenFileDialog window(dialog);
  window.show();
  ProcessEvents();
  Save(window.grab().toImage(), "open-dialog.png");
}

}  // namespace
}  // namespace velmora
