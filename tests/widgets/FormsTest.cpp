// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Both windows as they are made: every component at its place with its
// caption, font and settings; the tab order; Enter and Escape; closing.

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "support/Harness.h"
#include "support/Ink.h"

namespace velmora {
namespace {

using namespace kit;

// Expected font of a component: face, height as TFont stores it, colour and whether it is bold.
struct FontExpect {
  const char* face;
  int height;
  TColor color;
  bool bold;
};

// An entry with a null caption leaves the caption unchecked, and one with no font leaves the font
// unchecked (the bevels have none).
struct ComponentExpect {
  const char* name;
  QRect bounds;  // an empty width or height: sized to fit the caption
  const char* caption;
  std::optional<FontExpect> font;
};

// kFormFont is the form's default font; kCaptionFont is the larger bold navy font the captions
// use.
const FontExpect kFormFont{"MS Sans Serif", -11, clWindowText, false};
const FontExpect kCaptionFont{"MS Sans Serif", -13, clNavy, true};

// clang-format off
const ComponentExpect kForm1Components[] = {
    {"BitBtn1",      {96, 184, 97, 25},  "Обзор...",                  kFormFont},
    {"Label1",       {0, 8, 0, 0},       "Цвет фона:",                kCaptionFont},
    {"ColorBox1",    {88, 8, 113, 22},   nullptr,                     kFormFont},
    {"BitBtn2",      {208, 8, 81, 25},   "Шрифт...",                  FontExpect{"MS Sans Serif", -13, clMaroon, true}},
    // Without a settings file the sample takes the defaults it keeps there.
    {"Label2",       {8, 112, 273, 57},  "Пример",                    FontExpect{"Times New Roman", -27, clBlack, true}},
    {"BitBtn4",      {96, 216, 97, 25},  "Старт",                     kFormFont},
    {"BitBtn5",      {200, 216, 90, 25}, "&Закрыть",                  kFormFont},
    {"Bevel1",       {0, 104, 289, 73},  nullptr,                     std::nullopt},
    {"SpinEdit1",    {232, 45, 53, 22},  nullptr,                     kFormFont},
    {"Bevel2",       {0, 40, 289, 49},   nullptr,                     std::nullopt},
    {"Label3",       {4, 45, 0, 0},      "Частота смены кадров (ms):", kCaptionFont},
    {"Memo1",        {8, 288, 273, 201}, nullptr,                     kFormFont},
    {"CheckBox1",    {3, 66, 193, 17},   "Показывать мандалы",        kCaptionFont},
    {"RadioGroup1",  {0, 184, 89, 57},   "Режим чтения",              kFormFont},
    {"FileListBox1", {88, 288, 169, 81}, nullptr,                     kFormFont},
};
// clang-format on

QString CaptionOf(QWidget* widget) {
  // TLabel is tried first because it is not a Qt button or group box. Any other widget gives an
  // empty caption.
  if (auto* label = dynamic_cast<TLabel*>(widget)) return label->CaptionText();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

class FormsTest : public test::AppFixture {
 protected:
  void SetUp() override {
    WriteText("a.txt", "one\r\ntwo\r\n");
    MakeWindows();
  }

  // sendEvent delivers the press and release synchronously to the given widget, so their effects
  // are visible as soon as Key returns.
  static void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }
};

TEST_F(FormsTest, SettingsWindowComponentsStandAtTheirFormValues) {
  for (const auto& expect : kForm1Components) {
    SCOPED_TRACE(expect.name);
    // Each component is found by its object name, must be a direct child of Form1 and must be
    // wrapped by a TControl.
    auto* widget = Form1->findChild<QWidget*>(expect.name);
    ASSERT_NE(widget, nullptr);
    auto* control = TControl::Of(widget);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(widget->parentWidget(), Form1);
    EXPECT_EQ(control->Left(), expect.bounds.left());
    EXPECT_EQ(control->Top(), expect.bounds.top());
    if (expect.bounds.width() > 0) {
      EXPECT_EQ(control->Width(), expect.bounds.width());
      EXPECT_EQ(control->Height(), expect.bounds.height());
    } else {
      // Sized to fit: the caption's whole width, one row high.
      const QFontMetrics metrics(control->Font().ToQFont());
      // The checks use at-least because a fitted label may add padding to the caption's advance
      // and row height.
      EXPECT_GE(control->Width(), metrics.horizontalAdvance(CaptionOf(widget)));
      EXPECT_GE(control->Height(), metrics.height());
    }
    if (expect.caption) {
      EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(expect.caption));
    }
    if (expect.font) {
      const TFont& font = control->Font();
      EXPECT_EQ(font.Name(), expect.font->face);
      EXPECT_EQ(font.Height(), expect.font->height);
      EXPECT_EQ(font.Color(), expect.font->color);
      EXPECT_EQ(font.Style().Contains(TFontStyle::fsBold), expect.font->bold);
    }
    // Every listed component has Tag 0 and is visible.
    EXPECT_EQ(control->Tag(), 0);
    EXPECT_TRUE(control->Visible());
  }
}

TEST_F(FormsTest, SettingsWindowItselfAndItsNonVisualParts) {
  EXPECT_EQ(Form1->Caption(), "Velmora");
  EXPECT_EQ(Form1->ClientWidth(), 292);
  EXPECT_EQ(Form1->ClientHeight(), 242);
  EXPECT_EQ(Form1->pos(), QPoint(383, 196));
  EXPECT_EQ(Form1->BorderStyle(), TFormBorderStyle::bsDialog);
  // Equal minimum and maximum sizes fix the window size; with the flags below, only the close box
  // remains.
  EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize());
  const auto flags = Form1->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(Form1->Font().Height(), -11);
  EXPECT_EQ(app->MainForm(), Form1);

  EXPECT_EQ(Form1->Label2->Font().Charset(), RUSSIAN_CHARSET);
  EXPECT_FALSE(Form1->Label2->Transparent());
  EXPECT_EQ(Form1->BitBtn4->Kind(), TBitBtnKind::bkOK);
  EXPECT_TRUE(Form1->BitBtn4->isDefault());
  EXPECT_EQ(Form1->BitBtn5->Kind(), TBitBtnKind::bkClose);
  EXPECT_FALSE(Form1->BitBtn4->icon().isNull());
  EXPECT_FALSE(Form1->BitBtn5->icon().isNull());
  EXPECT_EQ(Form1->Bevel1->Style(), TBevelStyle::bsLowered);
  EXPECT_EQ(Form1->Bevel2->Style(), TBevelStyle::bsRaised);
  EXPECT_EQ(Form1->SpinEdit1->Value(), 10);
  EXPECT_TRUE(Form1->CheckBox1->Checked());  // pictures are on without a settings file
  EXPECT_EQ(Form1->CheckBox1->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(Form1->RadioGroup1->Count(), 2);
  EXPECT_EQ(Form1->RadioGroup1->Button(0)->text(), "Auto");
  EXPECT_EQ(Form1->RadioGroup1->Button(1)->text(), "Manual");
  // Index 1 is "Manual", the default reading mode.
  EXPECT_EQ(Form1->RadioGroup1->ItemIndex(), 1);
  EXPECT_EQ(Form1->Memo1->Lines().Count(), 0);

  // The font dialog holds Label2's face, height and colour but without bold, while Label2 itself
  // is bold.
  const TFont& dialogFont = Form1->FontDialog1->Font();
  EXPECT_EQ(dialogFont.Name(), "Times New Roman");
  EXPECT_EQ(dialogFont.Height(), -27);
  EXPECT_EQ(dialogFont.Color(), clBlack);
  EXPECT_EQ(dialogFont.Style(), TFontStyles{});
  EXPECT_EQ(dialogFont.Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(Form1->OpenDialog1->Filter(), "*.txt|*.txt");
  EXPECT_EQ(Form1->OpenDialog1->DefaultExt(), "*.txt");
}

TEST_F(FormsTest, DisplayWindowIsMadeHiddenWithItsComponents) {
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_FALSE(Form2->HasBeenShown());
  EXPECT_EQ(Form2->Caption(), "Form2");
  // NormalBounds is the restore geometry; the window is recorded as maximised but has not been
  // shown yet.
  EXPECT_EQ(Form2->NormalBounds(), QRect(309, 216, 696, 480));
  EXPECT_EQ(Form2->WindowState(), TWindowState::wsMaximized);
  EXPECT_EQ(Form2->BorderStyle(), TFormBorderStyle::bsSizeable);
  EXPECT_FALSE(Form2->windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Form2->Color(), clBtnFace);

  EXPECT_EQ(Form2->Panel1->Align(), TAlign::alClient);
  EXPECT_EQ(Form2->Panel1->Widget().geometry(), Form2->rect());
  EXPECT_EQ(Form2->Label1->Widget().parentWidget(), Form2->Panel1);
  EXPECT_EQ(Form2->Label1->Widget().geometry(), QRect(0, 192, 32, 13));
  EXPECT_EQ(Form2->Label1->Caption(), "Label1");
  EXPECT_TRUE(Form2->Label1->Transparent());
  EXPECT_TRUE(Form2->Label1->ParentFont());
  // Image1 sits 1 pixel inside the panel on every side, the bevel the flasher tests offset by.
  EXPECT_EQ(Form2->Image1->Widget().geometry(),
            QRect(1, 1, Form2->Panel1->Width() - 2, Form2->Panel1->Height() - 2));
  EXPECT_TRUE(Form2->Image1->Center() && Form2->Image1->Proportional() &&
              Form2->Image1->Stretch() && Form2->Image1->IncrementalDisplay());
  EXPECT_TRUE(Form2->Image1->Visible());

  // Timer2 (7500 ms) drives the picture ticks and Timer3 (50 ms) the hide ticks. All three timers
  // stay off with Tag 0 until a run starts, and the clock reports none running.
  const std::tuple<TTimer*, std::uint32_t> timers[] = {
      {Form2->Timer1.get(), 200u}, {Form2->Timer2.get(), 7500u}, {Form2->Timer3.get(), 50u}};
  for (const auto& [timer, interval] : timers) {
    EXPECT_EQ(timer->Interval(), interval) << timer->Name();
    EXPECT_FALSE(timer->Enabled()) << timer->Name();
    EXPECT_EQ(timer->Tag(), 0) << timer->Name();
  }
  EXPECT_EQ(clock->RunningCount(), 0);
}

TEST_F(FormsTest, TabWalksTheComponentsInTheirOrderFromBrowse) {
  EXPECT_EQ(QApplication::focusWidget(), Form1->BitBtn1);
  // Labels and bevels take no focus, so they are absent from this order.
  const char* order[] = {"BitBtn1",   "ColorBox1", "BitBtn2",   "BitBtn4",     "BitBtn5",
                         "SpinEdit1", "Memo1",     "CheckBox1", "RadioGroup1", "FileListBox1"};
  QWidget* at = Form1->BitBtn1;
  for (const char* expected : order) {
    ASSERT_NE(at, nullptr);
    // Focus may sit in a component's own inner widget (a spin box's edit,
    // a group's checked button).
    QWidget* owner = at;
    while (owner && !TControl::Of(owner)) owner = owner->parentWidget();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->objectName().toStdString(), expected);
    // Each Tab is sent to whatever widget holds focus now, and the next owner is read from the new
    // focus widget.
    Key(at, Qt::Key_Tab);
    at = QApplication::focusWidget();
  }
}

TEST_F(FormsTest, EnterPressesTheFocusedButtonOrElseStart) {
  // The focus starts on "Обзор...", so Enter opens the open dialog.
  Key(QApplication::focusWidget(), Qt::Key_Return);
  // dialogs->opened counts open-dialog showings; the display stays hidden.
  EXPECT_EQ(dialogs->opened, 1);
  EXPECT_FALSE(Form2->isVisible());

  // From a component that is no button, Enter starts a run.
  Form1->SpinEdit1->setFocus();
  // BitBtn4 is the default button, so Enter anywhere outside a button presses Start.
  Key(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(Form2->isVisible());
  EXPECT_EQ(dialogs->opened, 1);
}

TEST_F(FormsTest, KeysOnTheHiddenMemoEditTheStoreAndEnterAddsALineBreak) {
  Form1->Memo1->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Form1->Memo1);
  Key(Form1->Memo1, Qt::Key_A, "a");
  Key(Form1->Memo1, Qt::Key_Return, "\r");
  // Typed letters go into the store in its code page: "ж" is byte E6 of Windows-1251.
  Key(Form1->Memo1, 0x416, QString::fromUtf8("ж"));
  Key(Form1->Memo1, Qt::Key_Enter, "\r");
  // Return and keypad Enter both store "\r\n", and the trailing break makes the count 2.
  EXPECT_EQ(Form1->Memo1->Lines().Text(), "a\r\n\xE6\r\n");
  EXPECT_EQ(Form1->Memo1->Lines().Count(), 2);
  Key(Form1->Memo1, Qt::Key_Backspace);
  // Backspace removes the whole "\r\n" pair, not a single byte.
  EXPECT_EQ(Form1->Memo1->Lines().Text(), "a\r\n\xE6");
  // Enter stayed in the memo: no run started.
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(dialogs->opened, 0);
}

TEST_F(FormsTest, EscapeDoesNothing) {
  Form1->SpinEdit1->setFocus();
  // No button is set to react to Escape, so nothing opens or closes.
  Key(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(dialogs->opened, 0);
}

TEST_F(FormsTest, ClosingTheDisplayOnlyHidesItAndTheSettingsWindowEndsTheProgram) {
  Start();
  ASSERT_TRUE(Form2->isVisible());
  Form2->Close();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_TRUE(Form1->isVisible());
  Start();
  EXPECT_TRUE(Form2->isVisible());

  // BitBtn5 closes the settings window; the events processed afterwards must produce no report.
  Form1->BitBtn5->click();
  EXPECT_FALSE(Form1->isVisible());
  ProcessEvents();
  EXPECT_TRUE(ReportTexts().empty());
}

// On the real event loop, as the program runs it: closing the settings window
// while the display is open ends the loop with exit code 0.
TEST_F(FormsTest, ClosingTheSettingsWindowWithTheDisplayOpenEndsTheProgram) {
  bool displayOpen = false;
  // A zero single-shot runs only after Run has entered the loop, so Start and the close happen on
  // the real loop.
  QTimer::singleShot(0, [&] {
    Start();
    displayOpen = Form2->isVisible();
    Form1->close();  // the close box
  });
  QTimer deadline;  // should the loop go on, the test fails instead of hanging
  deadline.setSingleShot(true);
  // Exit code 7 makes a hung run fail the check on Run's result instead of blocking.
  QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  deadline.start(10'000);
  EXPECT_EQ(app->Run(), 0);
  EXPECT_TRUE(displayOpen);
  EXPECT_FALSE(Form1->isVisible());
  // Ending the program this way writes a non-empty Config.ini.
  EXPECT_NE(test::ReadFile(folder.Path() + "Config.ini"), "") << "the settings were not saved";
}

TEST_F(FormsTest, TheSampleLabelDrawsItsCaptionCentredAtItsTopWithTabsExpanded) {
  Form1->Label2->SetColor(clWhite);
  const QRgb white = qRgb(255, 255, 255);
  const int middle = Form1->Label2->Width() / 2;
  // Tab stops are 8 average character widths; "A\tB" must spread its ink across at least one stop.
  // For example, an average width of 12 gives a stop of 96 pixels.
  const int stop = 8 * QFontMetrics(Form1->Label2->Font().ToQFont()).averageCharWidth();
  const int rowHeight = QFontMetrics(Form1->Label2->Font().ToQFont()).height();
  struct Case {
    std::string caption;
    int minInkWidth;
  };
  // The first caption has no tab, so its ink has no minimum width.
  const Case cases[] = {{"\xcf\xf0\xe8\xec\xe5\xf0", 0}, {"A\tB", stop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Form1->Label2->SetCaption(std::string_view(c.caption));
    const QImage shown = Form1->Label2->Widget().grab().toImage();
    // The ink bounds are the smallest rectangle around every non-white pixel.
    const QRect ink = test::InkBounds(shown, shown.rect(), white);
    ASSERT_FALSE(ink.isEmpty());
    // The centre of the ink, computed as (left + right + 1) / 2, must lie within 2 pixels of the
    // label's middle.
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, middle, 2.0);
    EXPECT_GE(ink.width(), c.minInkWidth);
    EXPECT_LT(ink.bottom(), rowHeight) << "one row, at the top";
  }
}

TEST_F(FormsTest, TheFirstShowingOfTheDisplayIsMaximisedToTheScreen) {
  Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The size is checked right after Start, before any event runs, and again once the window system
  // has applied the maximised state.
  EXPECT_EQ(Form2->size(), screen.size());
  EXPECT_EQ(Form2->Panel1->Widget().size(), screen.size());
  ProcessEvents();
  EXPECT_TRUE(Form2->isMaximized());
  EXPECT_EQ(Form2->size(), screen.size());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

class StartUpTest : public test::AppFixture {};

// The subfolder and the dot-file are left out of the listing, and the two names come back A before
// b.
TEST_F(StartUpTest, TheListingReadsTheReadingFolderAndMakesItCurrent) {
  WriteText("b.txt", "");
  WriteText("A.txt", "");
  folder.MakeFolder("To_read/sub");
  WriteText(".hidden", "");
  MakeWindows();
  const auto& items = Form1->FileListBox1->Items();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items.Item(0), "A.txt");
  EXPECT_EQ(items.Item(1), "b.txt");
  EXPECT_EQ(std::filesystem::current_path().string() + "/", folder.Path() + "To_read/");
}

TEST_F(StartUpTest, AMissingReadingFolderIsReportedAndStartUpGoesOn) {
  std::filesystem::remove_all(folder.Path() + "To_read");
  folder.MakeFolder("work");
  folder.Write("work/here.txt", "");
  std::filesystem::current_path(folder.Path() + "work");
  MakeWindows();
  // The missing folder gives exactly one report, and the display window is still made.
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"File not found."});
  ASSERT_NE(Form2, nullptr);
  // The listing keeps the names of the folder it was started in.
  ASSERT_EQ(Form1->FileListBox1->Items().Count(), 1);
  EXPECT_EQ(Form1->FileListBox1->Items().Item(0), "here.txt");
  // An Auto run start joins such a name with the reading folder, so its
  // ticks fail to load.
  SetMode(0);
  report->CloseBox();
  // Mode 0 is "Auto", so this Start joins the listed name with the reading folder, as the caption
  // shows.
  Start();
  EXPECT_EQ(Form2->Caption(), folder.Path() + "To_read/here.txt");
  clock->Advance(100);
  // Two boxes: the start-up report and one failed picture load. A closed box stays counted in
  // boxes.
  EXPECT_EQ(report->boxes.size(), 2u);
}

// The settings window's creation handler sets the open dialog's starting folder first and points
// the listing at the reading folder last: with the folder missing, that last step fails, and
// what came before it stands.
TEST_F(StartUpTest, TheOpenDialogsStartingFolderIsSetBeforeTheListingFails) {
  std::filesystem::remove_all(folder.Path() + "To_read");
  folder.Write("Config.ini", "[options]\r\nDelay=42\r\n");
  MakeWindows();
  ASSERT_EQ(ReportTexts(), std::vector<std::string>{"File not found."});
  // The starting folder has no trailing separator, unlike folder.Path().
  EXPECT_EQ(Form1->OpenDialog1->InitialDir(), folder.Path() + "To_read");
  // The delay from Config.ini is still read even though the listing failed.
  EXPECT_EQ(Form1->SpinEdit1->Value(), 42);
}

}  // namespace
}  // namespace velmora
