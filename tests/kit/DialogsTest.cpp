// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The open and font dialogs: what Apply and OK take into the font, the font
// window starting from the dialog's own font, and the open window asking the
// close query with the full path before it closes.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "kit/dialogs/Dialogs.h"
#include "kit/dialogs/FontDialogLists.h"
#include "kit/dialogs/FontDialogWindow.h"
#include "kit/dialogs/OpenFileDialog.h"
#include "store/Error.h"
#include "support/Harness.h"

namespace velmora::kit {
namespace {

using Fixture = velmora::test::AppFixture;

// Gives the dialog a known starting font that every case can tell apart from the choice: the face
// matches, but the height, colour and character set differ from what each test then picks or
// expects.
TFont FormFont() {
  TFont font;
  font.SetName("Arial");
  font.SetHeight(-29);
  font.SetColor(clGray);
  font.SetCharset(RUSSIAN_CHARSET);
  return font;
}

// ---- What Apply and OK take ----

struct TakeCase {
  const char* name;
  bool ok;  // OK pressed, else Apply
  bool colorPicked;
  bool charsetPicked;
  const char* face;
  // OK compares this with `face` to decide whether the face is new; the OkFaceInOtherCase row
  // expects "arial" against "Arial" to count as the same face, so the comparison ignores case.
  const char* faceAtOpening;
  bool takesColor;
  bool takesCharset;
};

class FontTakeTest : public Fixture, public testing::WithParamInterface<TakeCase> {};

TEST_P(FontTakeTest, TakesWhatTheButtonTakes) {
  const TakeCase& c = GetParam();
  TFontDialog dialog("FontDialog1");
  dialog.SetFont(FormFont());
  int applied = 0;
  dialog.OnApply = [&](TObject*) { ++applied; };
  // Every choice differs from FormFont in face-independent ways (height −16 against −29, red
  // against gray, Greek against Russian), so each expectation below shows which part was taken.
  FontChoice choice;
  choice.face = c.face;
  choice.height = -16;
  choice.style = {TFontStyle::fsBold, TFontStyle::fsUnderline};
  choice.color = clRed;
  choice.charset = GREEK_CHARSET;
  choice.colorPicked = c.colorPicked;
  choice.charsetPicked = c.charsetPicked;

  // Accept stands for OK and needs the face at opening; Apply takes the choice alone.
  if (c.ok) {
    dialog.Accept(choice, c.faceAtOpening);
  } else {
    dialog.Apply(choice);
  }

  const TFont& font = dialog.Font();
  EXPECT_EQ(font.Name(), c.face);
  EXPECT_EQ(font.Height(), -16);
  EXPECT_EQ(font.Style(), choice.style);
  // The rows encode the rules: Apply takes the colour whether or not it was picked, while OK takes
  // it only when it was picked.
  EXPECT_EQ(font.Color(), c.takesColor ? clRed : clGray);
  // Apply takes the character set only when a script was picked; OK also takes it when the face
  // changed (OkNewFace), even with nothing picked.
  EXPECT_EQ(font.Charset(), c.takesCharset ? GREEK_CHARSET : RUSSIAN_CHARSET);
  // Counts calls to OnApply, so OK must change the font without raising the Apply event.
  EXPECT_EQ(applied, c.ok ? 0 : 1) << "only Apply runs the Apply event";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FontTakeTest,
    testing::Values(
        // name, ok, colorPicked, charsetPicked, face, faceAtOpening, takesColor, takesCharset
        TakeCase{"ApplyNothingPicked", false, false, false, "Arial", "Arial", true, false},
        TakeCase{"ApplyScriptPicked", false, false, true, "Arial", "Arial", true, true},
        TakeCase{"ApplyNewFaceNoScript", false, false, false, "Courier New", "Arial", true, false},
        TakeCase{"OkNothingPicked", true, false, false, "Arial", "Arial", false, false},
        TakeCase{"OkColorPicked", true, true, false, "Arial", "Arial", true, false},
        TakeCase{"OkScriptPicked", true, false, true, "Arial", "Arial", false, true},
        TakeCase{"OkNewFace", true, false, false, "Courier New", "Arial", false, true},
        TakeCase{"OkFaceInOtherCase", true, false, false, "arial", "Arial", false, false}),
    [](const testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

// ---- The font window ----

struct OpeningCase {
  const char* name;
  TFont font;
  QString face;
  QString size;
  QString style;
  int colorRow;    // -1: none of the list
  QString script;  // empty: none of the list
  bool underline;
  bool strikeOut;
  // The height that Choice reports when nothing is touched. The size box holds whole points, so
  // −26 pixels comes back as −27, not −26.
  int choiceHeight;
};

TFont MakeFont(const char* face, int height, TColor color, TFontStyles style,
               TFontCharset charset) {
  return TFont(face, height, color, style, charset);
}

class FontWindowOpeningTest : public Fixture, public testing::WithParamInterface<OpeningCase> {};

// Builds the window from a dialog holding `c.font` and reads both the widgets and the untouched
// Choice, so the window must fill its controls from the dialog's own font at construction.
TEST_P(FontWindowOpeningTest, StartsFromTheDialogsOwnFont) {
  const OpeningCase& c = GetParam();
  TFontDialog dialog("FontDialog1");
  dialog.SetFont(c.font);
  FontDialogWindow window(dialog);

  EXPECT_EQ(window.objectName(), "FontDialog1");
  EXPECT_EQ(window.findChild<QLineEdit*>("FaceEdit")->text(), c.face);
  EXPECT_EQ(window.findChild<QLineEdit*>("SizeEdit")->text(), c.size);
  EXPECT_EQ(window.findChild<QLineEdit*>("StyleEdit")->text(), c.style);
  // FormFont's gray lands on row 7, which matches Gray's place in the standard colour table
  // further down.
  EXPECT_EQ(window.findChild<QComboBox*>("ColorList")->currentIndex(), c.colorRow);
  EXPECT_EQ(window.findChild<QComboBox*>("ScriptList")->currentText(), c.script);
  EXPECT_EQ(window.findChild<QCheckBox*>("UnderlineBox")->isChecked(), c.underline);
  EXPECT_EQ(window.findChild<QCheckBox*>("StrikeOutBox")->isChecked(), c.strikeOut);

  // Untouched, the window hands back the font as it opened, with the height
  // that its size in points makes.
  const FontChoice choice = window.Choice();
  EXPECT_EQ(choice.face, c.font.Name());
  EXPECT_EQ(choice.height, c.choiceHeight);
  EXPECT_EQ(choice.style, c.font.Style());
  EXPECT_EQ(choice.color, c.font.Color());
  EXPECT_EQ(choice.charset, c.font.Charset());
  EXPECT_FALSE(choice.colorPicked);
  EXPECT_FALSE(choice.charsetPicked);
  // FaceAtOpening is what OK later compares the chosen face against.
  EXPECT_EQ(window.FaceAtOpening(), c.font.Name());
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontWindowOpeningTest,
    testing::Values(
        OpeningCase{"FormFont", FormFont(), "Arial", "22", "Regular", 7, "Cyrillic", false, false,
                    -29},
        OpeningCase{"BoldItalicEffects",
                    MakeFont("Courier New", -27, clBlue,
                             {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                              TFontStyle::fsStrikeOut},
                             GREEK_CHARSET),
                    "Courier New", "20", "Bold Italic", 12, "Greek", true, true, -27},
        // −26 pixels read as 20 points, which are −27 pixels again.
        OpeningCase{
            "HeightBetweenSizes",
            MakeFont("Liberation Serif", -26, clBlack, {TFontStyle::fsItalic}, ANSI_CHARSET),
            "Liberation Serif", "20", "Italic", 0, "Western", false, false, -27},
        // A colour or character set the lists lack selects nothing and stays.
        OpeningCase{"ValuesTheListsLack", MakeFont("Arial", -15, 0x123456, {}, DEFAULT_CHARSET),
                    "Arial", "11", "Regular", -1, "", false, false, -15}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// ---- The user at the font window: keys and clicks on its own widgets ----

template <class Widget>
Widget& Part(const QWidget& window, const char* name) {
  auto* part = window.findChild<Widget*>(name);
  if (!part) throw std::logic_error(std::string("the window has no ") + name);
  return *part;
}

// Selects what the box holds and types `text` over it (an empty text deletes it).
void TypeInto(QLineEdit& box, const QString& text) {
  // Ctrl+A selects the whole text, so the keys that follow replace it instead of adding to it.
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    // keyClicks with an empty string sends no key at all, so Delete is what clears the selected
    // text.
    QTest::keyClick(&box, Qt::Key_Delete);
  } else {
    QTest::keyClicks(&box, text);
  }
}

// Clicks the row of the list that reads `row`.
void ClickRow(QListWidget& list, const QString& row) {
  const QList<QListWidgetItem*> found = list.findItems(row, Qt::MatchExactly);
  // Exactly one row must match; ASSERT here returns only from this helper, and the test goes on
  // with the failure recorded.
  ASSERT_EQ(found.size(), 1) << row.toStdString();
  // The row is scrolled into view first, because visualItemRect gives viewport coordinates and a
  // row outside the viewport could not be clicked.
  list.scrollToItem(found.first());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualItemRect(found.first()).center());
}

// Drops the list down and clicks the entry that reads `entry`, as the user picks it.
void ChooseInList(QComboBox& list, const QString& entry) {
  // The picked flags count only choices the user made, so the entry is clicked in the real popup
  // rather than set with setCurrentIndex.
  const int row = list.findText(entry);
  ASSERT_GE(row, 0) << entry.toStdString();
  list.showPopup();
  QAbstractItemView& view = *list.view();
  // The popup must be open before its rows have places to click.
  ASSERT_TRUE(view.isVisible());
  const QModelIndex index = list.model()->index(row, 0);
  view.scrollTo(index);
  const QPoint place = view.visualRect(index).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, place);
  ASSERT_FALSE(view.isVisible()) << "the choice closes the list";
}

// Ticks or clears a check box with the space bar, as after Tab onto it.
void PressSpace(QCheckBox& box) {
  QTest::keyClick(&box, Qt::Key_Space);
}

void Click(QPushButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton);
}

class FontWindowTest : public Fixture {
 protected:
  FontWindowTest() {
    // Each window built in a test starts from FormFont unless the test sets another font first.
    dialog.SetFont(FormFont());
    // Copies the dialog's font at each Apply, so `sample` holds what the latest Apply took and
    // stays FormFont if Apply never ran.
    dialog.OnApply = [this](TObject*) {
      ++applied;
      sample = dialog.Font();
    };
  }

  TFontDialog dialog{"FontDialog1"};
  TFont sample = FormFont();
  int applied = 0;
};

// The window lives in its own scope, so everything checked after it comes from the dialog alone,
// after the window is destroyed.
TEST_F(FontWindowTest, OkWithoutApplyLeavesTheSampleAndTheNextShowingStartsFromTheOkdFont) {
  {
    FontDialogWindow window(dialog);
    window.show();
    TypeInto(Part<QLineEdit>(window, "FaceEdit"), "Courier New");
    ClickRow(Part<QListWidget>(window, "StyleList"), "Bold");
    TypeInto(Part<QLineEdit>(window, "SizeEdit"), "12");
    Click(Part<QPushButton>(window, "OkButton"));
    EXPECT_EQ(window.result(), QDialog::Accepted);
  }
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(sample, FormFont());
  EXPECT_EQ(dialog.Font().Name(), "Courier New");
  // Size 12 points makes −16 pixels (12 × 96 / 72).
  EXPECT_EQ(dialog.Font().Height(), -16);
  EXPECT_TRUE(dialog.Font().Style().Contains(TFontStyle::fsBold));
  EXPECT_EQ(dialog.Font().Color(), clGray) << "no colour was picked";
  // No script was picked, but the face changed, so OK takes the script list's current entry:
  // Cyrillic, opened from the Russian character set.
  EXPECT_EQ(dialog.Font().Charset(), RUSSIAN_CHARSET) << "OK takes the list's script on a new face";

  // A second window on the same dialog must open from the font that OK stored, not from FormFont.
  FontDialogWindow again(dialog);
  EXPECT_EQ(again.findChild<QLineEdit*>("FaceEdit")->text(), "Courier New");
  EXPECT_EQ(again.findChild<QLineEdit*>("SizeEdit")->text(), "12");
  EXPECT_EQ(again.findChild<QLineEdit*>("StyleEdit")->text(), "Bold");
  EXPECT_EQ(again.FaceAtOpening(), "Courier New");
}

TEST_F(FontWindowTest, ApplyRunsTheEventWithTheChoiceAndCancelKeepsIt) {
  FontDialogWindow window(dialog);
  window.show();
  TypeInto(Part<QLineEdit>(window, "FaceEdit"), "Liberation Mono");
  PressSpace(Part<QCheckBox>(window, "UnderlineBox"));
  ChooseInList(Part<QComboBox>(window, "ColorList"), "Red");
  Click(Part<QPushButton>(window, "ApplyButton"));
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(sample.Name(), "Liberation Mono");
  EXPECT_EQ(sample.Color(), clRed);
  EXPECT_TRUE(sample.Style().Contains(TFontStyle::fsUnderline));
  // The script was not picked, and Apply takes the character set only when it is, so the Russian
  // set stays.
  EXPECT_EQ(sample.Charset(), RUSSIAN_CHARSET);

  // This edit after Apply reaches neither the event nor the font, because Cancel takes nothing.
  TypeInto(Part<QLineEdit>(window, "FaceEdit"), "Liberation Sans");
  Click(Part<QPushButton>(window, "CancelButton"));
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(applied, 1);
  // The dialog keeps what the earlier Apply took.
  EXPECT_EQ(dialog.Font().Name(), "Liberation Mono");
}

TEST_F(FontWindowTest, OnlyTheUsersOwnChoiceInAListCountsAsPicked) {
  FontDialogWindow window(dialog);
  window.show();
  // Typing a face or size and ticking a box leave both picked flags false; only the two lists set
  // them.
  TypeInto(Part<QLineEdit>(window, "FaceEdit"), "Courier New");
  TypeInto(Part<QLineEdit>(window, "SizeEdit"), "30");
  PressSpace(Part<QCheckBox>(window, "StrikeOutBox"));
  EXPECT_FALSE(window.Choice().colorPicked);
  EXPECT_FALSE(window.Choice().charsetPicked);

  // A key press in a closed list is the user's choice, as a click is.
  auto* colors = window.findChild<QComboBox*>("ColorList");
  // The list opened on Gray (row 7), so one Down key moves it to Silver (row 8).
  QTest::keyClick(colors, Qt::Key_Down);
  EXPECT_EQ(colors->currentText(), "Silver");
  EXPECT_TRUE(window.Choice().colorPicked);
  EXPECT_EQ(window.Choice().color, clSilver);
  EXPECT_FALSE(window.Choice().charsetPicked);

  ChooseInList(Part<QComboBox>(window, "ScriptList"), "Greek");
  EXPECT_TRUE(window.Choice().charsetPicked);
  EXPECT_EQ(window.Choice().charset, GREEK_CHARSET);
  const auto& scripts = FontDialogScripts();
  // The script list holds exactly the entries of FontDialogScripts, in number.
  EXPECT_EQ(Part<QComboBox>(window, "ScriptList").count(), int(scripts.size()));
  EXPECT_TRUE(std::none_of(scripts.begin(), scripts.end(), [](const NamedScript& script) {
    return script.charset == MAC_CHARSET;
  })) << "the list has no such script";
  EXPECT_EQ(colors->findText("Money Green"), -1) << "the list has only the 16 standard colours";
}

TEST_F(FontWindowTest, ApplyKeepsAColourTheListLacksUntilOneIsPicked) {
  // clWindowText is not one of the 16 list colours, so the colour list opens with nothing
  // selected.
  TFont font = FormFont();
  font.SetColor(clWindowText);
  dialog.SetFont(font);
  FontDialogWindow window(dialog);
  window.show();
  // With nothing picked, the choice still carries the font's own colour, and Apply takes it
  // unchanged.
  Click(Part<QPushButton>(window, "ApplyButton"));
  EXPECT_EQ(sample.Color(), clWindowText);
  ChooseInList(Part<QComboBox>(window, "ColorList"), "Navy");
  Click(Part<QPushButton>(window, "ApplyButton"));
  EXPECT_EQ(sample.Color(), clNavy);
}

TEST_F(FontWindowTest, ASizeThatIsNoWholeNumberOfPointsKeepsTheOpeningSize) {
  FontDialogWindow window(dialog);
  window.show();
  auto* size = window.findChild<QLineEdit*>("SizeEdit");
  // An empty size is no whole number of points, so the choice keeps the opening height of −29.
  TypeInto(*size, "");
  EXPECT_EQ(window.Choice().height, -29);
  TypeInto(*size, "72");
  // 72 points make −96 pixels, and the size list follows what is typed into the box.
  EXPECT_EQ(window.Choice().height, -96);
  EXPECT_EQ(window.findChild<QListWidget*>("SizeList")->currentItem()->text(), "72");
  ClickRow(Part<QListWidget>(window, "SizeList"), "8");
  EXPECT_EQ(size->text(), "8");
  // 8 points are 10.67 pixels, which rounds to −11.
  EXPECT_EQ(window.Choice().height, -11);
}

TEST_F(FontWindowTest, TypingAFaceFindsItInTheListAndAClickInTheListSetsIt) {
  FontDialogWindow window(dialog);
  window.show();
  auto* faces = window.findChild<QListWidget*>("FaceList");
  ASSERT_GT(faces->count(), 0) << "the screen's families are listed";
  // A lower-case prefix moves the face list to the first family that starts with it, so the search
  // ignores case; the choice keeps the typed text itself.
  TypeInto(Part<QLineEdit>(window, "FaceEdit"), "liberation m");
  ASSERT_NE(faces->currentItem(), nullptr);
  EXPECT_TRUE(faces->currentItem()->text().startsWith("Liberation M"));
  EXPECT_EQ(window.Choice().face, "liberation m") << "the face is what was typed";
  ClickRow(*faces, faces->item(0)->text());
  EXPECT_EQ(window.findChild<QLineEdit*>("FaceEdit")->text(), faces->item(0)->text());
  EXPECT_EQ(window.Choice().face, faces->item(0)->text().toStdString());
  TypeInto(Part<QLineEdit>(window, "FaceEdit"), "");
  // An empty face box falls back to the face of the dialog's font.
  EXPECT_EQ(window.Choice().face, "Arial") << "an empty box keeps the font's face";
}

TEST_F(FontWindowTest, AFailingApplyHandlerIsReportedAndTheWindowStaysOpen) {
  // Replaces the fixture's handler with one that throws, to show that the window catches the
  // error.
  dialog.OnApply = [](TObject*) { throw Error("Apply failed"); };
  FontDialogWindow window(dialog);
  window.show();
  Click(Part<QPushButton>(window, "ApplyButton"));
  // The report shows the error's text with a full stop added.
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"Apply failed."});
  EXPECT_TRUE(window.isVisible());
}

TEST_F(FontWindowTest, TheColourListHoldsTheSixteenStandardColours) {
  FontDialogWindow window(dialog);
  auto* colors = window.findChild<QComboBox*>("ColorList");
  // Names in list order with their TColor values; each row is checked against both the combo box
  // and kStandardColors.
  const std::vector<std::pair<QString, TColor>> expected = {
      {"Black", 0},         {"Maroon", 128},       {"Green", 32768},   {"Olive", 32896},
      {"Navy", 8388608},    {"Purple", 8388736},   {"Teal", 8421376},  {"Gray", 8421504},
      {"Silver", 12632256}, {"Red", 255},          {"Lime", 65280},    {"Yellow", 65535},
      {"Blue", 16711680},   {"Fuchsia", 16711935}, {"Aqua", 16776960}, {"White", 16777215}};
  ASSERT_EQ(colors->count(), int(expected.size()));
  for (int i = 0; i < colors->count(); ++i) {
    EXPECT_EQ(colors->itemText(i), expected[std::size_t(i)].first);
    EXPECT_FALSE(colors->itemIcon(i).isNull()) << "each colour has a swatch";
    EXPECT_EQ(kStandardColors[std::size_t(i)].value, expected[std::size_t(i)].second);
  }
}

TEST_F(FontWindowTest, TabVisitsTheFieldsInReadingOrderAndEachCaptionLeadsToItsField) {
  FontDialogWindow window(dialog);
  QStringList visited;
  // Walks the focus chain from the window until it comes back round to it. Only widgets that take
  // Tab focus and have a name are counted, which leaves out unnamed inner widgets.
  for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty()) visited << w->objectName();
  }
  EXPECT_EQ(visited, QStringList({"FaceEdit", "FaceList", "StyleEdit", "StyleList", "SizeEdit",
                                  "SizeList", "StrikeOutBox", "UnderlineBox", "ColorList",
                                  "ScriptList", "OkButton", "CancelButton", "ApplyButton"}));
  QStringList captions;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    // A label's buddy receives the focus when the label's & mnemonic is pressed, so each captioned
    // field can be reached with Alt and a letter.
    if (label->buddy()) captions << label->text() + " " + label->buddy()->objectName();
  }
  // Sorted, because the check does not rely on the order in which findChildren returns the labels.
  captions.sort();
  EXPECT_EQ(captions, QStringList({"&Color: ColorList", "&Font: FaceEdit", "&Size: SizeEdit",
                                   "Font st&yle: StyleList", "Sc&ript: ScriptList"}));
}

// ---- The open window ----

TEST(NameFiltersTest, TurnsNameMaskPairsIntoFilters) {
  struct Case {
    const char* filter;
    std::vector<NameFilter> expected;
  };
  // Pairs are split on | into name and masks, and masks on ;. A name with no mask after it is
  // dropped, and so is a pair whose masks are all blank.
  const Case cases[] = {
      {"*.txt|*.txt", {{"*.txt", {"*.txt"}}}},
      {"Texts|*.txt;*.log|All|*.*", {{"Texts", {"*.txt", "*.log"}}, {"All", {"*.*"}}}},
      {"", {}},
      {"Only a name", {}},
      {"Empty mask| ; |Texts|*.txt", {{"Texts", {"*.txt"}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(NameFilters(c.filter), c.expected) << c.filter;
}

TEST(DefaultSuffixTest, DropsTheWildcardAndTheDot) {
  // Drops a leading "*" and then a leading ".", whichever of them is present.
  EXPECT_EQ(DefaultSuffix("*.txt"), "txt");
  EXPECT_EQ(DefaultSuffix(".txt"), "txt");
  EXPECT_EQ(DefaultSuffix("txt"), "txt");
  EXPECT_EQ(DefaultSuffix(""), "");
}

// Names whose bytes are not UTF-8: Windows-1251 ones, as texts copied from such a disc keep.
const std::string kCp1251Name = "\xcf\xf0\xe8\xe2\xe5\xf1.txt";   // "Привес.txt"
// Differs from kCp1251Name in its last byte before ".txt" only, and neither byte is valid UTF-8,
// so the two names show alike.
const std::string kCp1251Twin = "\xcf\xf0\xe8\xe2\xe5\xf2.txt";   // "Привет.txt", shown alike
const std::string kCp1251Folder = "\xcf\xe0\xef\xea\xe0";         // "Папка"
// Each byte that is not valid UTF-8 shows as one U+FFFD: six bytes before ".txt" give six
// replacement characters.
const QString kShownCp1251 = QString(6, QChar(0xFFFD)) + ".txt";  // how both are shown
const QString kShownFolder = QString(5, QChar(0xFFFD));

class OpenWindowTest : public Fixture {
 protected:
  OpenWindowTest() {
    // folder.Path() ends with a separator, since the tests append "gone/last.txt" to it directly.
    readingFolder = folder.Path() + "To_read";
    dialog.SetFilter("*.txt|*.txt");
    dialog.SetDefaultExt("*.txt");
    dialog.SetInitialDir(readingFolder);
    // Records the dialog's FileName at each close query, so the tests see the full path stored
    // before the query runs. `fail` makes the query throw, and `allowClose` answers it.
    dialog.OnCanClose = [this](TObject*, bool& canClose) {
      asked.push_back(dialog.FileName());
      if (fail) throw Error(fail);
      canClose = allowClose;
    };
  }

  // Types into the window's file name box, as the user does.
  static void Type(OpenFileDialog& window, const QString& text) {
    auto* edit = window.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    // Lets pending events settle before taking focus; the assertion catches a focus that did not
    // land. Focus matters, because accept confirms the focused list's row instead of the name box,
    // as in WorksInFoldersWhoseNamesAreNotUtf8.
    ProcessEvents();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText(text);
  }

  // What the window's list shows, in its order.
  static QStringList Shown(OpenFileDialog& window) {
    QStringList shown;
    auto* list = window.findChild<QListWidget*>("listView");
    for (int i = 0; list && i < list->count(); ++i) shown << list->item(i)->text();
    return shown;
  }

  // Clicks the list's row that shows `text` (the `nth` of those that show it).
  static QListWidgetItem* Select(OpenFileDialog& window, const QString& text, int nth = 0) {
    auto* list = window.findChild<QListWidget*>("listView");
    for (int i = 0; list && i < list->count(); ++i) {
      // `nth` counts down only on rows that match, so nth 1 picks the second row that shows
      // `text`. The row is made current, not clicked with the mouse.
      if (list->item(i)->text() == text && nth-- == 0) {
        list->setCurrentItem(list->item(i));
        return list->item(i);
      }
    }
    ADD_FAILURE() << "no row shows " << text.toStdString();
    return nullptr;
  }

  TOpenDialog dialog{"OpenDialog1"};
  std::string readingFolder;
  std::vector<std::string> asked;  // the file name at each close query
  const char* fail = nullptr;
  bool allowClose = true;
};

TEST_F(OpenWindowTest, OpensInTheInitialFolderWithTheFilterAndTheDefaultExtension) {
  OpenFileDialog window(dialog);
  EXPECT_EQ(window.objectName(), "OpenDialog1");
  EXPECT_EQ(window.windowTitle(), "Open");
  EXPECT_EQ(window.Filters(), (std::vector<NameFilter>{{"*.txt", {"*.txt"}}}));
  auto* types = window.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  // A filter whose name equals its mask appears once, not as the name followed by the mask.
  EXPECT_EQ(types->currentText(), "*.txt") << "the filter shows its name alone";
  EXPECT_EQ(window.Suffix(), "txt");
  EXPECT_EQ(window.Folder(), readingFolder);
  EXPECT_EQ(window.findChild<QLineEdit*>("fileNameEdit")->text(), "");
}

TEST_F(OpenWindowTest, OpensOnTheLastConfirmedFile) {
  const std::string other = folder.MakeFolder("elsewhere");
  // The last confirmed file's folder takes priority over the initial folder.
  dialog.SetFileName(other + "/last.txt");
  OpenFileDialog window(dialog);
  EXPECT_EQ(window.Folder(), other) << "its folder wins";
  EXPECT_EQ(window.findChild<QLineEdit*>("fileNameEdit")->text(), "last.txt");
}

// A last file whose folder has gone: the initial folder, with the whole path in the name box.
TEST_F(OpenWindowTest, ALastFileInAFolderThatIsGoneKeepsItsWholePath) {
  dialog.SetFileName(folder.Path() + "gone/last.txt");
  OpenFileDialog window(dialog);
  // Its folder does not exist, so the window opens in the initial folder, yet it confirms the
  // stored path unchanged.
  EXPECT_EQ(window.Folder(), readingFolder);
  window.show();
  window.accept();
  EXPECT_EQ(asked, std::vector<std::string>{folder.Path() + "gone/last.txt"});
}

TEST_F(OpenWindowTest, ConfirmingRunsTheCloseQueryWithTheFullPathBeforeClosing) {
  struct Case {
    QString typed;
    std::string expected;  // under the reading folder
  };
  folder.Write("To_read/a.txt", "x");
  // Each window opens on the file the one before confirmed; typing replaces it.
  const Case cases[] = {
      {"a.txt", "/a.txt"},              // an existing file
      {"missing.txt", "/missing.txt"},  // a typed name need not exist
      {"notes", "/notes.txt"},          // the default extension is added
      {"sub/../b.txt", "/b.txt"},       // the path is made plain
  };
  for (const Case& c : cases) {
    asked.clear();
    OpenFileDialog window(dialog);
    window.show();
    bool visibleAtQuery = false;
    // Replaces the handler for this window and captures it by reference, to record whether it was
    // still visible when the query ran.
    dialog.OnCanClose = [&](TObject*, bool&) {
      asked.push_back(dialog.FileName());
      visibleAtQuery = window.isVisible();
    };
    Type(window, c.typed);
    window.accept();
    EXPECT_EQ(asked, std::vector<std::string>{readingFolder + c.expected}) << c.typed.toStdString();
    EXPECT_TRUE(visibleAtQuery) << "the query runs before the window closes";
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
  }
}

TEST_F(OpenWindowTest, AFailingCloseQueryIsReportedAndTheWindowStillCloses) {
  // The query throws after the dialog's FileName is already set; the failure is reported, and the
  // window closes as accepted all the same.
  fail = "Cannot open file \"x\". No such file or directory";
  OpenFileDialog window(dialog);
  window.show();
  Type(window, "missing.txt");
  window.accept();
  EXPECT_EQ(ReportTexts(),
            std::vector<std::string>{"Cannot open file \"x\". No such file or directory."});
  EXPECT_EQ(dialog.FileName(), readingFolder + "/missing.txt");
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(OpenWindowTest, ACloseQueryThatRefusesKeepsTheWindowOpen) {
  allowClose = false;
  OpenFileDialog window(dialog);
  window.show();
  Type(window, "a.txt");
  window.accept();
  // Exactly one query ran, and its refusal kept the window open.
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(OpenWindowTest, ConfirmingAFolderEntersItWithoutAQuery) {
  const std::string sub = folder.MakeFolder("To_read/sub");
  OpenFileDialog window(dialog);
  window.show();
  // A typed name that is a folder is entered; no query runs and the name box empties.
  Type(window, "sub");
  window.accept();
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Folder(), sub);
  EXPECT_EQ(window.findChild<QLineEdit*>("fileNameEdit")->text(), "");
}

// The list holds the folders, then the texts, each by its bytes: a name that is not UTF-8 is
// shown with replacement characters, and choosing it confirms its own bytes, also where two
// such names look alike and where the name is typed as it is shown.
TEST_F(OpenWindowTest, ListsNamesThatAreNotUtf8AndConfirmsThemByTheirBytes) {
  folder.Write("To_read/a.txt", "x");
  folder.Write("To_read/" + kCp1251Name, "x");
  folder.Write("To_read/" + kCp1251Twin, "x");
  folder.Write("To_read/picture.jpg", "x");
  folder.Write("To_read/.hidden.txt", "x");
  folder.MakeFolder("To_read/sub");
  folder.MakeFolder("To_read/" + kCp1251Folder);
  // Never shown: the list is filled at construction. Folders come first, then files. picture.jpg
  // fails the *.txt filter, and the dot-file does not appear.
  OpenFileDialog probe(dialog);
  EXPECT_EQ(Shown(probe), QStringList({"sub", kShownFolder, "a.txt", kShownCp1251, kShownCp1251}));

  struct Case {
    const char* how;
    int nth;        // which of the two look-alikes
    bool byTyping;  // typed as shown, else clicked in the list
    bool byDoubleClick;
    std::string expected;
  };
  const Case cases[] = {
      {"clicked, then Open", 0, false, false, kCp1251Name},
      {"the look-alike clicked, then Open", 1, false, false, kCp1251Twin},
      {"the look-alike double-clicked", 1, false, true, kCp1251Twin},
      {"typed as shown: the first that shows so", 0, true, false, kCp1251Name},
  };
  for (const Case& c : cases) {
    asked.clear();
    // Clears the last confirmed file, so no window opens with the previous case's name in its box.
    dialog.SetFileName({});
    OpenFileDialog window(dialog);
    window.show();
    if (c.byTyping) {
      Type(window, kShownCp1251);
    } else if (QListWidgetItem* item = Select(window, kShownCp1251, c.nth);
               item && c.byDoubleClick) {
      // Double-clicking confirms the row by itself, which is why accept is skipped below.
      emit window.findChild<QListWidget*>("listView")->itemDoubleClicked(item);
    }
    // Whichever way it was chosen, the box shows the replacement text, which alone cannot tell the
    // look-alikes apart.
    EXPECT_EQ(window.findChild<QLineEdit*>("fileNameEdit")->text(), kShownCp1251) << c.how;
    if (!c.byDoubleClick) window.accept();
    EXPECT_EQ(asked, std::vector<std::string>{readingFolder + "/" + c.expected}) << c.how;
    EXPECT_FALSE(window.isVisible()) << c.how;
  }

  // The next showing opens on the confirmed file, which stands for its own bytes again.
  asked.clear();
  // Opening on the twin puts the shared replacement text in the box, yet accept confirms the
  // twin's bytes, not the first look-alike's.
  dialog.SetFileName(readingFolder + "/" + kCp1251Twin);
  OpenFileDialog again(dialog);
  again.show();
  EXPECT_EQ(again.findChild<QLineEdit*>("fileNameEdit")->text(), kShownCp1251);
  again.accept();
  EXPECT_EQ(asked, std::vector<std::string>{readingFolder + "/" + kCp1251Twin});
}

// A folder whose name is not UTF-8, as a program folder may be: the window opens in it, enters
// and leaves such folders, and confirms a file there by the folder's bytes.
TEST_F(OpenWindowTest, WorksInFoldersWhoseNamesAreNotUtf8) {
  const std::string odd = folder.MakeFolder("To_read/" + kCp1251Folder);
  folder.Write("To_read/" + kCp1251Folder + "/" + kCp1251Name, "x");
  dialog.SetInitialDir(odd);
  OpenFileDialog window(dialog);
  window.show();
  EXPECT_EQ(window.Folder(), odd);
  EXPECT_EQ(window.findChild<QComboBox*>("lookInCombo")->currentText(),
            QString::fromStdString(readingFolder + "/") + kShownFolder);
  EXPECT_EQ(Shown(window), QStringList{kShownCp1251});

  window.findChild<QToolButton*>("toParentButton")->click();
  EXPECT_EQ(window.Folder(), readingFolder);
  auto* list = window.findChild<QListWidget*>("listView");
  ProcessEvents();
  // With the list focused, accept acts on the list's current row, as Enter would.
  list->setFocus();
  ASSERT_TRUE(list->hasFocus());
  Select(window, kShownFolder);
  window.accept();  // Enter on a folder of the list
  EXPECT_EQ(window.Folder(), odd);
  EXPECT_TRUE(asked.empty());

  Select(window, kShownCp1251);
  window.accept();
  // The confirmed path keeps the folder's own bytes, not the replacement text.
  EXPECT_EQ(asked, std::vector<std::string>{odd + "/" + kCp1251Name});
}

// Another filter of the list shows other files; folders show under every filter.
TEST_F(OpenWindowTest, TheChosenFilterDecidesWhichFilesShow) {
  dialog.SetFilter("Texts|*.txt|Pictures|*.jpg;*.JPEG");
  folder.Write("To_read/a.txt", "x");
  folder.Write("To_read/b.jpg", "x");
  folder.Write("To_read/c.jpeg", "x");
  folder.MakeFolder("To_read/sub");
  OpenFileDialog window(dialog);
  EXPECT_EQ(Shown(window), QStringList({"sub", "a.txt"}));
  // Row 1 is Pictures. Its mask *.JPEG also shows c.jpeg, so masks match regardless of case.
  window.findChild<QComboBox*>("fileTypeCombo")->setCurrentIndex(1);
  EXPECT_EQ(Shown(window), QStringList({"sub", "b.jpg", "c.jpeg"}));
}

}  // namespace
}  // namespace velmora::kit
