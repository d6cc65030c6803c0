// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The colour list: its entries, the selection by value, the "Custom..." entry
// with its dialog, and the keys of the closed list.

#include "kit/fields/ColorBox.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWidget>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/dialogs/ColorDialog.h"
#include "kit/forms/Application.h"
#include "support/ErrorOf.h"
#include "support/Harness.h"

namespace velmora::kit {
namespace {

using enum TColorBoxStyle;

constexpr TColorBoxStyles kFullStyle = {cbStandardColors, cbExtendedColors, cbSystemColors,
                                        cbIncludeDefault, cbCustomColor,    cbPrettyNames};

// Answers the colour dialog from a queue (cancel when it runs dry) and
// remembers the colour each showing started from.
class ColorScript final : public DialogDriver {
 public:
  bool ExecuteOpen(TOpenDialog&) override { return false; }
  bool ExecuteFont(TFontDialog&) override { return false; }
  std::optional<TColor> ExecuteColor(TColor initial) override {
    started.push_back(initial);
    if (answers.empty()) return std::nullopt;
    const std::optional<TColor> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::optional<TColor>> answers;
  std::vector<TColor> started;
};

// The window the list sits in; it counts the Enter presses that reach it.
class Window final : public QWidget {
 public:
  int enterPresses = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ++enterPresses;
    event->accept();
  }
};

// Delivers a key the way the window system does: the shortcut override
// first, then the press unless the override was taken or has hidden the
// target (keys reach only shown widgets; the dropped-down list takes Enter in
// the override and closes).
void PressKey(QWidget* target, int key) {
  QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
  override.ignore();
  QApplication::sendEvent(target, &override);
  if (override.isAccepted() || !target->isVisible()) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// An application with a scripted colour dialog and a recording error report,
// and the list filled as the settings window fills it, in a shown window.
class ColorBoxTest : public testing::Test {
 protected:
  ColorBoxTest() {
    Seams seams;
    auto script = std::make_unique<ColorScript>();
    dialogs = script.get();
    seams.dialogs = std::move(script);
    auto presenter = std::make_unique<test::RecordingPresenter>();
    report = presenter.get();
    seams.report = std::move(presenter);
    seams.programFolder = "/tmp/velmora-colorbox/";
    app = std::make_unique<TApplication>(std::move(seams));

    window.resize(240, 120);
    box = new TColorBox(&window, "ColorBox1");
    box->SetBounds(88, 8, 113, 22);
    box->SetStyle(kFullStyle);
    box->SetItemHeight(16);
    box->SetFlat(true);
    box->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, box);
      changes.push_back(box->Selected());
    };
    window.show();
    box->setFocus();
  }

  ~ColorBoxTest() override { box->hidePopup(); }

  // Drops the list down, moves its highlight onto `index` with the arrow keys and presses
  // Enter there, as the user picks an entry.
  void ChooseInList(int index) {
    box->showPopup();
    QAbstractItemView& list = *box->view();
    ASSERT_TRUE(list.isVisible());
    for (int step = 0; step < box->Count() && list.currentIndex().row() != index; ++step) {
      PressKey(&list, list.currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(list.currentIndex().row(), index);
    PressKey(&list, Qt::Key_Return);
    ASSERT_FALSE(list.isVisible()) << "the choice closes the list";
  }

  std::unique_ptr<TApplication> app;
  ColorScript* dialogs = nullptr;
  test::RecordingPresenter* report = nullptr;
  Window window;
  TColorBox* box = nullptr;
  std::vector<TColor> changes;  // Selected at every run of the change handler
};

struct Entry {
  int position;
  const char* name;
  TColor value;
};

// clang-format off
constexpr Entry kEntries[] = {
    {0, "Custom...", 0},
    {1, "Black", 0}, {2, "Maroon", 128}, {3, "Green", 32768}, {4, "Olive", 32896},
    {5, "Navy", 8388608}, {6, "Purple", 8388736}, {7, "Teal", 8421376}, {8, "Gray", 8421504},
    {9, "Silver", 12632256}, {10, "Red", 255}, {11, "Lime", 65280}, {12, "Yellow", 65535},
    {13, "Blue", 16711680}, {14, "Fuchsia", 16711935}, {15, "Aqua", 16776960},
    {16, "White", 16777215},
    {17, "Money Green", 0xC0DCC0}, {18, "Sky Blue", 0xF0CAA6}, {19, "Cream", 0xF0FBFF},
    {20, "Medium Gray", 0xA4A0A0},
    {21, "Active Border", TColor(0xFF00000A)},
    {22, "Active Caption", TColor(0xFF000002)},
    {23, "Application Workspace", TColor(0xFF00000C)},
    {24, "Background", TColor(0xFF000001)},
    {25, "Button Face", TColor(0xFF00000F)},
    {26, "Button Highlight", TColor(0xFF000014)},
    {27, "Button Shadow", TColor(0xFF000010)},
    {28, "Button Text", TColor(0xFF000012)},
    {29, "Caption Text", TColor(0xFF000009)},
    {30, "Default", 0x20000000},
    {31, "Gradient Active Caption", TColor(0xFF00001B)},
    {32, "Gradient Inactive Caption", TColor(0xFF00001C)},
    {33, "Gray Text", TColor(0xFF000011)},
    {34, "Highlight Background", TColor(0xFF00000D)},
    {35, "Highlight Text", TColor(0xFF00000E)},
    {36, "Hot Light", TColor(0xFF00001A)},
    {37, "Inactive Border", TColor(0xFF00000B)},
    {38, "Inactive Caption", TColor(0xFF000003)},
    {39, "Inactive Caption Text", TColor(0xFF000013)},
    {40, "Info Background", TColor(0xFF000018)},
    {41, "Info Text", TColor(0xFF000017)},
    {42, "Menu Background", TColor(0xFF000004)},
    {43, "Menu Bar", TColor(0xFF00001E)},
    {44, "Menu Highlight", TColor(0xFF00001D)},
    {45, "Menu Text", TColor(0xFF000007)},
    {46, "Scroll Bar", TColor(0xFF000000)},
    {47, "3D Dark Shadow", TColor(0xFF000015)},
    {48, "3D Light", TColor(0xFF000016)},
    {49, "Window Background", TColor(0xFF000005)},
    {50, "Window Frame", TColor(0xFF000006)},
    {51, "Window Text", TColor(0xFF000008)},
};
// clang-format on

TEST_F(ColorBoxTest, OffersTheFiftyTwoEntriesInOrderWithTheirNamesAndValues) {
  ASSERT_EQ(box->Count(), 52);
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(box->ItemName(entry.position), entry.name);
    EXPECT_EQ(box->ItemColor(entry.position), entry.value);
  }
}

TEST_F(ColorBoxTest, StartsOnBlackWithoutRunningTheHandler) {
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_EQ(box->Selected(), clBlack);
  EXPECT_TRUE(changes.empty());
}

TEST(ColorBoxStyle, OffersOnlyTheGroupsTheStyleNames) {
  struct Case {
    TColorBoxStyles style;
    int count;
    int position;  // an entry to look at
    const char* name;
  };
  const Case cases[] = {
      {{cbStandardColors, cbPrettyNames}, 16, 0, "Black"},
      {{cbStandardColors}, 16, 9, "clRed"},
      {{cbStandardColors, cbExtendedColors}, 20, 19, "clMedGray"},
      {{cbSystemColors, cbPrettyNames}, 30, 9, "Gradient Active Caption"},
      {{cbSystemColors}, 30, 25, "cl3DDkShadow"},
      {{cbSystemColors, cbIncludeDefault}, 31, 9, "clDefault"},
      {{cbCustomColor, cbStandardColors}, 17, 0, "Custom..."},
      {{}, 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TColorBox box(nullptr, "ColorBox1");
    box.SetStyle(c.style);
    ASSERT_EQ(box.Count(), c.count);
    if (c.position >= 0) {
      EXPECT_EQ(box.ItemName(c.position), c.name);
    }
  }
}

TEST_F(ColorBoxTest, SelectsTheFirstEntryOtherThanCustomThatCarriesTheValue) {
  struct Case {
    TColor value;
    int index;
    const char* name;
  };
  const Case cases[] = {
      {0, 1, "Black"},  // "Custom..." carries black as well, and is passed over
      {255, 10, "Red"},
      {16777215, 16, "White"},
      {-16777201, 25, "Button Face"},
      {clDefault, 30, "Default"},
      {clHotLight, 36, "Hot Light"},
      {TColor(0xFF000000), 46, "Scroll Bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box->SetSelected(c.value);
    EXPECT_EQ(box->ItemIndex(), c.index);
    EXPECT_EQ(box->ItemName(box->ItemIndex()), c.name);
    EXPECT_EQ(box->Selected(), c.value);
    EXPECT_EQ(box->ItemColor(0), clBlack) << "Custom... keeps its colour";
  }
  EXPECT_TRUE(changes.empty());
}

TEST_F(ColorBoxTest, PutsAValueNoEntryCarriesIntoCustom) {
  // Values no entry carries: an explicit colour, the none colour, and a
  // system colour outside the 0xFF0000nn range of the list.
  for (const TColor value : {TColor(0x123456), clNone, TColor(0x80000005)}) {
    SCOPED_TRACE(value);
    box->SetSelected(value);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->ItemColor(0), value);
    EXPECT_EQ(box->Selected(), value);
  }
  // Once Custom carries a value, that value is still looked up elsewhere first.
  box->SetSelected(255);
  EXPECT_EQ(box->ItemIndex(), 10);
  EXPECT_EQ(box->ItemColor(0), TColor(0x80000005)) << "Custom... keeps the last value put there";
  EXPECT_TRUE(changes.empty());
}

TEST_F(ColorBoxTest, SettingTheIndexFromCodeRunsNoHandler) {
  box->SetItemIndex(13);
  EXPECT_EQ(box->Selected(), clBlue);
  box->SetItemIndex(0);
  EXPECT_EQ(box->Selected(), clBlack) << "the Custom entry's own colour";
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(dialogs->started.empty());
}

TEST(ColorBoxFilling, HoldsAValueSetBeforeTheListIsFilled) {
  struct Case {
    TColor value;
    int index;
    TColor custom;  // the colour "Custom..." has once filled
  };
  const Case cases[] = {
      {-16777201, 25, clBlack},
      {0, 1, clBlack},
      {0x123456, 0, 0x123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TColorBox box(nullptr, "ColorBox1");
    box.SetSelected(c.value);
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.Selected(), c.value) << "held while there are no entries";
    box.SetStyle(kFullStyle);
    EXPECT_EQ(box.ItemIndex(), c.index);
    EXPECT_EQ(box.Selected(), c.value);
    EXPECT_EQ(box.ItemColor(0), c.custom);
  }
}

TEST(ColorBoxFilling, KeepsTheSelectionByValueWhenFilledAgain) {
  TColorBox box(nullptr, "ColorBox1");
  box.SetStyle(kFullStyle);
  box.SetSelected(clTeal);
  box.SetStyle({cbStandardColors, cbPrettyNames});
  EXPECT_EQ(box.ItemName(box.ItemIndex()), "Teal");
  // A value the new list lacks and has no Custom entry for: nothing stands
  // selected, and the value is still what Selected reports.
  box.SetSelected(clBtnFace);
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Selected(), clBtnFace);
  box.SetStyle(kFullStyle);
  EXPECT_EQ(box.ItemName(box.ItemIndex()), "Button Face");
}

// The colour a swatch shows inside its frame, and the swatch's size.
struct SwatchLook {
  QColor inside;
  QSize size;
};

SwatchLook LookOf(const TColorBox& box, int index) {
  const QImage swatch = box.itemIcon(index).pixmap(box.iconSize()).toImage();
  return {swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), swatch.size()};
}

TEST_F(ColorBoxTest, EachSwatchShowsItsEntrysColourAtTheItemHeight) {
  for (const Entry& entry : {kEntries[2], kEntries[12], kEntries[17], kEntries[25]}) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(LookOf(*box, entry.position).inside, ToQColor(entry.value));
    EXPECT_EQ(LookOf(*box, entry.position).size, QSize(22, 12));
  }
  // A colour put into "Custom..." shows in its swatch.
  box->SetSelected(0x123456);
  EXPECT_EQ(LookOf(*box, 0).inside, ToQColor(0x123456));
  // Swatches take a new item height.
  box->SetItemHeight(20);
  EXPECT_EQ(LookOf(*box, 2).size, QSize(26, 16));
  EXPECT_EQ(LookOf(*box, 2).inside, ToQColor(clMaroon));
}

// Flat: a one-pixel frame in the palette's mid tone round a field in the base colour; the list
// drops down below the box, a row of the item height for each entry, with no scrolling sideways.
TEST_F(ColorBoxTest, TheFlatBoxDropsItsListBelowItInRowsOfTheItemHeight) {
  const QImage look = box->grab().toImage();
  EXPECT_EQ(look.pixel(0, look.height() / 2), box->palette().color(QPalette::Mid).rgb());
  EXPECT_EQ(look.pixel(look.width() / 2, 1), box->palette().color(QPalette::Base).rgb());

  for (const int height : {16, 20}) {
    SCOPED_TRACE(height);
    box->SetItemHeight(height);
    box->showPopup();
    const QAbstractItemView& list = *box->view();
    ASSERT_TRUE(list.isVisible());
    EXPECT_GE(list.mapToGlobal(QPoint(0, 0)).y(), box->mapToGlobal(QPoint(0, box->height())).y());
    for (const int row : {0, 2, 30}) {
      const QRect place = list.visualRect(box->model()->index(row, 0));
      EXPECT_EQ(place.height(), height) << row;
      EXPECT_GE(place.width(), list.viewport()->width()) << row;
    }
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    box->hidePopup();
  }
}

TEST(ColorBoxItems, RejectsAPositionOutsideTheList) {
  TColorBox box(nullptr, "ColorBox1");
  box.SetStyle(kFullStyle);
  EXPECT_EQ(test::ErrorOf([&] { box.ItemName(52); }), "List index out of bounds (52)");
  EXPECT_EQ(test::ErrorOf([&] { box.ItemColor(-1); }), "List index out of bounds (-1)");
  box.SetItemIndex(52);
  EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(ColorBoxTest, ChoosingAnEntryInTheListRunsTheHandler) {
  ChooseInList(10);
  EXPECT_EQ(changes, std::vector<TColor>{clRed});
  EXPECT_TRUE(dialogs->started.empty());
}

TEST_F(ColorBoxTest, CustomConfirmedTakesTheColourAndRunsTheHandlerOnce) {
  dialogs->answers = {0x123456, 0x00FF80};
  ChooseInList(0);
  EXPECT_EQ(dialogs->started, std::vector<TColor>{clBlack}) << "starts from the entry's colour";
  EXPECT_EQ(changes, std::vector<TColor>{0x123456});
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(box->Selected(), 0x123456);

  // Choosing it again, while it stands selected, asks again from the new colour.
  ChooseInList(0);
  EXPECT_EQ(dialogs->started, (std::vector<TColor>{clBlack, 0x123456}));
  EXPECT_EQ(changes, (std::vector<TColor>{0x123456, 0x00FF80}));
}

TEST_F(ColorBoxTest, CustomCancelledRunsNoHandlerButStaysOnCustom) {
  box->SetSelected(0x123456);
  box->SetSelected(clRed);
  ChooseInList(0);  // no answer queued: the user cancels
  EXPECT_EQ(dialogs->started, std::vector<TColor>{0x123456});
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(box->Selected(), 0x123456) << "the Custom entry's colour, not the one before";
}

TEST_F(ColorBoxTest, PureRedPickedAsCustomComesBackAsRed) {
  dialogs->answers = {clRed};
  ChooseInList(0);
  EXPECT_EQ(box->Selected(), clRed);
  EXPECT_EQ(box->ItemIndex(), 0);
  // The next start loads the saved value into a freshly filled list.
  TColorBox next(nullptr, "ColorBox1");
  next.SetSelected(box->Selected());
  next.SetStyle(kFullStyle);
  EXPECT_EQ(next.ItemName(next.ItemIndex()), "Red");
}

TEST_F(ColorBoxTest, ArrowKeysOfTheClosedListRunTheHandlerAtOnce) {
  PressKey(box, Qt::Key_Down);
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(changes, std::vector<TColor>{clMaroon});
  PressKey(box, Qt::Key_Up);
  EXPECT_EQ(changes, (std::vector<TColor>{clMaroon, clBlack}));
  EXPECT_FALSE(box->view()->isVisible());
}

TEST_F(ColorBoxTest, ArrowKeyOntoCustomTakesItsColourWithoutTheDialog) {
  box->SetSelected(0x123456);
  box->SetSelected(clBlack);
  dialogs->answers = {clLime};
  PressKey(box, Qt::Key_Up);
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_TRUE(dialogs->started.empty());
  EXPECT_EQ(changes, std::vector<TColor>{0x123456});
}

TEST_F(ColorBoxTest, EnterOfTheClosedListGoesToTheWindow) {
  for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
    PressKey(box, key);
  }
  EXPECT_EQ(window.enterPresses, 2);
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_FALSE(box->view()->isVisible());
  EXPECT_TRUE(changes.empty());
}

TEST_F(ColorBoxTest, AFailingHandlerGoesToTheErrorReport) {
  box->OnChange = [](TObject*) { throw std::runtime_error("Colour refused"); };
  PressKey(box, Qt::Key_Down);
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_EQ(report->boxes[0].text, QStringLiteral("Colour refused."));
  EXPECT_EQ(box->ItemIndex(), 2) << "the move itself stands";
}

TEST(ColorDialogConversion, ReadsTheDialogsColourAsAnExplicitColour) {
  EXPECT_EQ(TColorFromQColor(QColor(255, 0, 0)), clRed);
  EXPECT_EQ(TColorFromQColor(QColor(0, 0, 255)), clBlue);
  EXPECT_EQ(TColorFromQColor(QColor(0x56, 0x34, 0x12, 10)), 0x123456) << "alpha is dropped";
  EXPECT_EQ(TColorFromQColor(ToQColor(0xA4A0A0)), 0xA4A0A0);
}

}  // namespace
}  // namespace velmora::kit
