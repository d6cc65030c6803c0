// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The user's language: the program's own words in Russian under a Russian locale and in English
// under any other, Qt's dialogs with them, the specified captions alike in both; and the display
// keys by the key, whatever the keyboard layout.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/dialogs/Dialogs.h"
#include "kit/dialogs/FontDialogWindow.h"
#include "kit/dialogs/OpenFileDialog.h"
#include "kit/forms/Form.h"
#include "kit/forms/Language.h"
#include "support/Harness.h"

namespace velmora {
namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The program's words a language gives, as the windows show them.
struct Words {
  const char* name;
  QLocale locale;
  std::vector<std::string> menu;  // each item's caption, a tab, its keys
  std::string pace;               // the pace overlay at 100 ms
  std::string progress;           // the progress line on the first of 5 lines at 100 ms
  std::vector<std::string> keys;  // lines of the list of keys
  std::string emptyFolder;        // the report of an Auto run on an empty reading folder
};

void PrintTo(const Words& words, std::ostream* out) {
  *out << words.name;
}

const std::vector<Words>& Languages() {
  static const std::vector<Words> languages = {
      {"English",
       kEnglish,
       {"Pause\tSpace", "Next line\tRight, Down", "Previous line\tLeft, Up", "First line\tHome",
        "Last line\tEnd", "Faster\t+", "Slower\t\u2212", "Full screen\tF11", "Progress line\tI",
        "Keys\tF1, ?"},
       "100 ms a line",
       "line 1 of 5 \u00b7 100 ms a line \u00b7 about 0:00 left",
       {"Space\tPause", "Right, Down\tNext line", "I\tProgress line", "Escape\tLeave full screen",
        "Double click\tFull screen"},
       "The reading folder \"%1To_read\" holds no text to read."},
      {"Russian",
       kRussian,
       {"Пауза\tПробел", "Следующая строка\tВправо, Вниз", "Предыдущая строка\tВлево, Вверх",
        "Первая строка\tHome", "Последняя строка\tEnd", "Быстрее\t+", "Медленнее\t\u2212",
        "Во весь экран\tF11", "Ход чтения\tI (Ш)", "Клавиши\tF1, ?"},
       "100 мс на строку",
       "строка 1 из 5 \u00b7 100 мс на строку \u00b7 осталось около 0:00",
       {"Пробел\tПауза", "Вправо, Вниз\tСледующая строка", "I (Ш)\tХод чтения",
        "Esc\tВыйти из полноэкранного режима", "Двойной щелчок\tВо весь экран"},
       "В папке для чтения «%1To_read» нет ни одного текста."},
  };
  return languages;
}

// The windows made under a locale.
class LanguageTest : public test::AppFixture {
 protected:
  explicit LanguageTest(const QLocale& locale) : AppFixture(locale) {}
};

class WordsTest : public LanguageTest, public testing::WithParamInterface<Words> {
 protected:
  WordsTest() : LanguageTest(GetParam().locale) {}
};

std::string Replace(std::string text, const std::string& folder) {
  const std::size_t at = text.find("%1");
  return at == std::string::npos ? text : text.replace(at, 2, folder);
}

TEST_P(WordsTest, TheMenuTheOverlaysTheKeysAndTheProgramsOwnReportsSpeakTheLanguage) {
  const Words& words = GetParam();
  MakeWindows();
  std::vector<std::string> menu;
  for (const auto& item : Form2->PopupMenu1->Items()) {
    menu.push_back(item->Caption() + "\t" + item->ShortCut());
  }
  EXPECT_EQ(menu, words.menu);

  // An Auto run on an empty reading folder is refused with the program's own report.
  SetMode(0);
  Start();
  ASSERT_EQ(ReportTexts().size(), 1u);
  EXPECT_EQ(ReportTexts()[0], Replace(words.emptyFolder, folder.Path()));
  report->CloseBox();

  Form2->Close();
  SetMode(1);
  Form1->Memo1->Lines().SetText("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n");
  Start();
  Shown(1);
  Form2->ToggleProgress();
  EXPECT_EQ(Form2->Overlay2->Text(), words.progress);
  Form2->ChangePace(-1);
  Form2->ChangePace(+1);
  EXPECT_EQ(Form2->Overlay1->Text(), words.pace);
  Form2->ShowKeys();
  for (const std::string& line : words.keys) {
    EXPECT_NE(Form2->Overlay3->Text().find(line), std::string::npos) << line;
  }
}

TEST_P(WordsTest, AReportOfARefusedCloseOffersTheWayOutInTheLanguage) {
  folder.MakeFolder("Config.ini");  // a settings file that can never be written
  MakeWindows();
  Form1->Close();
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_EQ(report->boxes[0].alternative.toStdString(),
            GetParam().locale == kRussian ? "Закрыть без сохранения" : "Close without saving");
  report->CloseBox();
}

INSTANTIATE_TEST_SUITE_P(Languages, WordsTest, testing::ValuesIn(Languages()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every text a window shows of itself: its title, its buttons, group boxes and labels.
std::vector<QString> ShownTexts(const QWidget& window) {
  std::vector<QString> texts{window.windowTitle()};
  for (const auto* button : window.findChildren<QAbstractButton*>())
    texts.push_back(button->text());
  for (const auto* group : window.findChildren<QGroupBox*>()) texts.push_back(group->title());
  for (const auto* label : window.findChildren<QLabel*>()) texts.push_back(label->text());
  return texts;
}

struct Captions {
  std::vector<QString> settings;
  std::string labels;  // the sample and the captions of the settings window's labels
  std::string display;
  QString reportTitle;
};

Captions CaptionsUnder(const QLocale& locale) {
  struct Fixture : LanguageTest {
    explicit Fixture(const QLocale& locale) : LanguageTest(locale) {}
    void TestBody() override {}
    Captions Read() {
      MakeWindows();
      return {ShownTexts(*Form1),
              Form1->Label1->Caption() + "|" + Form1->Label2->Caption() + "|" +
                  Form1->Label3->Caption(),
              Form2->Caption() + "|" + Form2->Label1->Caption(), app->Title()};
    }
  } fixture(locale);
  return fixture.Read();
}

TEST(SpecifiedCaptionsTest, AreTheSameInEveryLanguage) {
  const Captions english = CaptionsUnder(kEnglish);
  EXPECT_EQ(english.labels, "Цвет фона:|Пример|Частота смены кадров (ms):");
  EXPECT_NE(std::find(english.settings.begin(), english.settings.end(), QString("Старт")),
            english.settings.end());
  for (const QLocale& other : {kRussian, kGerman}) {
    const Captions captions = CaptionsUnder(other);
    EXPECT_EQ(captions.settings, english.settings) << other.name().toStdString();
    EXPECT_EQ(captions.labels, english.labels);
    EXPECT_EQ(captions.display, english.display);
    EXPECT_EQ(captions.reportTitle, english.reportTitle);
  }
}

// The words of a dialog's buttons and labels, by object name or by text.
QStringList ButtonTexts(const QWidget& window) {
  QStringList texts;
  for (const auto* button : window.findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty()) texts << button->text();
  }
  texts.sort();
  return texts;
}

// The dialogs, made by the program's application object in English; a test puts the
// translations of another language above its own, which Qt then asks first.
using DialogWordsTest = test::AppFixture;

TEST_F(DialogWordsTest, TheFontDialogSpeaksTheProgramsLanguage) {
  const kit::Translations russian(kRussian);
  kit::TFontDialog dialog("FontDialog1");
  const kit::FontDialogWindow window(dialog);
  EXPECT_EQ(window.windowTitle(), "Шрифт");
  EXPECT_EQ(ButtonTexts(window),
            QStringList({"&Применить", "OK", "Зачёр&кнутый", "Отмена", "П&одчёркнутый"}));
  QStringList styles;
  const auto* list = window.findChild<QListWidget*>("StyleList");
  for (int row = 0; row < list->count(); ++row) styles << list->item(row)->text();
  EXPECT_EQ(styles, QStringList({"Обычный", "Курсив", "Полужирный", "Полужирный курсив"}));
  EXPECT_EQ(window.findChild<QComboBox*>("ScriptList")->itemText(1), "Кириллица");
  const auto* colors = window.findChild<QComboBox*>("ColorList");
  EXPECT_EQ(colors->itemText(0), "Чёрный");
  EXPECT_EQ(colors->itemText(15), "Белый");
}

TEST_F(DialogWordsTest, TheErrorBoxCountsRepeatsInTheLanguage) {
  struct Case {
    QLocale locale;
    int repeats;
    const char* text;
  };
  for (const Case& c : {
           Case{kEnglish, 1, "Repeated once since this message appeared."},
           Case{kEnglish, 2, "Repeated 2 times since this message appeared."},
           Case{kRussian, 1, "С тех пор, как появилось это сообщение, оно повторилось 1 раз."},
           Case{kRussian, 3, "С тех пор, как появилось это сообщение, оно повторилось 3 раза."},
           Case{kRussian, 11, "С тех пор, как появилось это сообщение, оно повторилось 11 раз."},
       }) {
    const kit::Translations language(c.locale);
    const auto presenter = kit::MakeMessageBoxPresenter();
    presenter->Open("Velmora", "Text exceeds memo capacity.", {}, [](kit::ReportButton) {});
    presenter->SetRepeats(c.repeats);
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == "ErrorReport" && window->isVisible()) {
        box = qobject_cast<QMessageBox*>(window);
      }
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), c.text);
    EXPECT_EQ(box->text(), "Text exceeds memo capacity.");
    delete box;
  }
}

// Qt's own words (the open dialog's, the colour dialog's, the message box's) come from Qt's
// translations, where the system has them (Debian's qt6-translations-l10n).
TEST_F(DialogWordsTest, TheOpenAndColourDialogsAndTheMessageBoxSpeakQtsWordsInTheLanguage) {
  const kit::Translations russian(kRussian);
  if (!russian.HasQtTranslations()) GTEST_SKIP() << "Qt's Russian translations are not installed";
  kit::TOpenDialog dialog("OpenDialog1");
  const kit::OpenFileDialog window(dialog);
  EXPECT_EQ(window.windowTitle(), "Открыть");
  const auto* buttons = window.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(ButtonTexts(*buttons), QStringList({"&Открыть", "Отмена"}));
  QStringList labels;
  for (const auto* label : window.findChildren<QLabel*>()) labels << label->text();
  labels.sort();
  EXPECT_EQ(labels, QStringList({"&Имя файла:", "Перейти к:", "Типы файлов:"}));

  QMessageBox box(QMessageBox::Critical, "Velmora", "x", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");
  const QColorDialog colors;
  EXPECT_EQ(colors.windowTitle(), "Выбор цвета");
}

TEST_F(DialogWordsTest, EnglishLeavesQtsWordsAsTheyAre) {
  const kit::Translations english(kEnglish);
  kit::TOpenDialog dialog("OpenDialog1");
  const kit::OpenFileDialog window(dialog);
  EXPECT_EQ(window.windowTitle(), "Open");
  EXPECT_EQ(ButtonTexts(*window.findChild<QDialogButtonBox*>("buttonBox")),
            QStringList({"&Open", "Cancel"}));
}

// A key as the keyboard gives it: what it types under the layout in use, and the key's native
// scan code (X11's key code; 0 where the platform gives none).
struct LayoutKey {
  const char* name;
  int code;
  const char* text;
  quint32 scanCode;
  bool toggles;  // whether it toggles the progress line
};

void PrintTo(const LayoutKey& key, std::ostream* out) {
  *out << key.name;
}

class KeyByKeyTest : public test::AppFixture, public testing::WithParamInterface<LayoutKey> {
 protected:
  void SetUp() override {
    MakeWindows();
    Form1->Memo1->Lines().SetText("l0\r\nl1\r\n");
    Start();
    ProcessEvents();
  }
};

TEST_P(KeyByKeyTest, TheIKeyTogglesTheProgressLineOnAnyLayout) {
  const LayoutKey& key = GetParam();
  const QString text = QString::fromUtf8(key.text);
  QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.scanCode, 0, 0, text);
  QApplication::sendEvent(Form2, &press);
  EXPECT_EQ(Form2->MenuItem9->Checked(), key.toggles);
  EXPECT_EQ(Form2->Timer1->Interval(), 100u);  // no other key's deed
  EXPECT_FALSE(Form2->Overlay3->Visible());
}

// Scan code 31 is the key I; 32 is O.
INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyByKeyTest,
    testing::Values(LayoutKey{"Us", Qt::Key_I, "i", 31, true},
                    LayoutKey{"UsShifted", Qt::Key_I, "I", 31, true},
                    LayoutKey{"Cyrillic", 0x428, "ш", 31, true},
                    LayoutKey{"CyrillicShifted", 0x428, "Ш", 31, true},
                    LayoutKey{"Greek", 0x399, "ι", 31, true},
                    LayoutKey{"CyrillicOtherKey", 0x429, "щ", 32, false},
                    LayoutKey{"CyrillicWithoutScanCode", 0x428, "ш", 0, false},
                    // A Latin layout's letter is the letter, wherever its key lies (Dvorak's
                    // I is the US layout's G), and another Latin letter on the key is not I.
                    LayoutKey{"DvorakI", Qt::Key_I, "i", 42, true},
                    LayoutKey{"LatinOtherLetter", Qt::Key_Odiaeresis, "ö", 31, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatinCharacterTest, ALetterOfAnotherScriptIsTheUsLayoutsLetterOfItsKey) {
  EXPECT_EQ(kit::LatinCharacter(U'ф', 38), U'a');
  EXPECT_EQ(kit::LatinCharacter(U'Я', 52), U'Z');
  EXPECT_EQ(kit::LatinCharacter(U'+', 21), U'+');  // no letter: as typed
  EXPECT_EQ(kit::LatinCharacter(U'=', 21), U'=');
  EXPECT_EQ(kit::LatinCharacter(U'?', 61), U'?');
  EXPECT_EQ(kit::LatinCharacter(U'ш', 65), U'ш');  // no letter key of the US layout
  EXPECT_EQ(kit::LatinCharacter(0, 31), 0u);
}

TEST(FormatTest, PutsTheArgumentsBytesInPlaceOfTheirNumbers) {
  struct Case {
    const char* text;
    std::vector<std::string_view> args;
    std::string out;
  };
  for (const Case& c : {
           Case{"%2 of %1", {"5", "1"}, "1 of 5"},
           Case{"«%1»", {"/p/\xC0\xFF"}, "«/p/\xC0\xFF»"},  // bytes that are not UTF-8 stay
           Case{"%1%", {"%2"}, "%2%"},                      // an argument is not read again
           Case{"%3 %0 %", {"a", "b"}, "%3 %0 %"},          // no such argument: as it stands
       }) {
    std::string out;
    if (c.args.size() == 1) out = kit::Format(c.text, {c.args[0]});
    if (c.args.size() == 2) out = kit::Format(c.text, {c.args[0], c.args[1]});
    EXPECT_EQ(out, c.out) << c.text;
  }
}

TEST(LanguageOfTest, RussianUnderARussianLocaleEnglishUnderAnyOther) {
  EXPECT_EQ(kit::LanguageOf(kRussian), "ru");
  EXPECT_EQ(kit::LanguageOf(QLocale("ru_UA")), "ru");
  EXPECT_EQ(kit::LanguageOf(kEnglish), "en");
  EXPECT_EQ(kit::LanguageOf(kGerman), "en");
  EXPECT_EQ(kit::LanguageOf(QLocale::c()), "en");
}

}  // namespace
}  // namespace velmora
