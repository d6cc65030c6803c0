// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialogs/FontDialogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace velmora::kit {

// The sample box: a few letters of the chosen script drawn in the chosen font.
class FontSampleView : public QFrame {
 public:
  explicit FontSampleView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumSize(230, 64);
  }

  void Show(const TFont& font, const QString& text) {
    font_ = font;
    text_ = text;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.setFont(font_.ToQFont());
    painter.setPen(ToQColor(font_.Color(), clWindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
  }

 private:
  TFont font_;
  QString text_;
};

namespace {

// Sizes in points the size list offers; any other can be typed.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The largest size the size box takes, the classic limit of font dialogs.
constexpr int kMaxPoints = 1638;

// Rows of the style list, chosen so that bold adds 2 and italic adds 1.
const char* const kStyleNames[] = {QT_TRANSLATE_NOOP("FontDialogWindow", "Regular"),
                                   QT_TRANSLATE_NOOP("FontDialogWindow", "Italic"),
                                   QT_TRANSLATE_NOOP("FontDialogWindow", "Bold"),
                                   QT_TRANSLATE_NOOP("FontDialogWindow", "Bold Italic")};

// The names of the standard colours as the colour list shows them, in the order of
// kStandardColors; the words for the translations (the settings window's list keeps its names).
constexpr std::array<const char*, kStandardColors.size()> kColorNames = {
    QT_TRANSLATE_NOOP("FontDialogWindow", "Black"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Maroon"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Green"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Olive"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Navy"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Purple"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Teal"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Gray"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Silver"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Red"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Lime"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Yellow"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Blue"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Fuchsia"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Aqua"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "White")};
static_assert(
    [] {
      for (std::size_t row = 0; row < kStandardColors.size(); ++row) {
        if (std::string_view(kColorNames[row]) != kStandardColors[row].name) return false;
      }
      return true;
    }(),
    "the colour names follow kStandardColors");

// A word of the window's own (a row of a list), in the user's language.
QString Words(const char* source) {
  return QCoreApplication::translate("FontDialogWindow", source);
}

int StyleRow(bool bold, bool italic) {
  return (bold ? 2 : 0) + (italic ? 1 : 0);
}

// The size of a colour's swatch in the colour list.
constexpr QSize kSwatchSize(24, 12);

QStringList StyleRows() {
  QStringList rows;
  for (const char* name : kStyleNames) rows << Words(name);
  return rows;
}

QStringList SizeRows() {
  QStringList rows;
  for (int points : kListedSizes) rows << QString::number(points);
  return rows;
}

// A widget of the window, given its object name.
template <class Widget>
Widget* Named(const char* name, Widget* widget) {
  widget->setObjectName(name);
  return widget;
}

QLineEdit* Edit(QWidget* parent, const char* name, int width) {
  auto* edit = Named(name, new QLineEdit(parent));
  edit->setFixedWidth(width);
  return edit;
}

QListWidget* List(QWidget* parent, const char* name, const QStringList& rows, QSize size) {
  auto* list = Named(name, new QListWidget(parent));
  list->addItems(rows);
  list->setFixedSize(size);
  return list;
}

// A caption whose mnemonic moves the focus to `buddy`.
QLabel* Label(QWidget* parent, const QString& caption, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(buddy);
  return label;
}

// Widgets one above the other, filling `owner` (none: a layout to place), with
// room left below them when `stretch`.
QVBoxLayout* Stack(QWidget* owner, std::initializer_list<QWidget*> widgets, bool stretch) {
  auto* layout = new QVBoxLayout(owner);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  if (stretch) layout->addStretch();
  return layout;
}

QString FaceText(const std::string& face) {
  return QString::fromLocal8Bit(face.data(), qsizetype(face.size()));
}

// The screen's font families, as the face list shows them: by name alone,
// since Qt tells apart a family that several foundries make ("C059 [urw]").
QStringList ScreenFamilies() {
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    families << QString(family).remove(foundry);
  }
  families.removeDuplicates();
  return families;
}

}  // namespace

const std::vector<NamedScript>& FontDialogScripts() {
  // Each sample pairs Latin letters with letters of the script itself, so
  // the box shows whether the face carries that script.
  static const std::vector<NamedScript> scripts = {
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Western"), ANSI_CHARSET, "AaBbYyZz"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Cyrillic"), RUSSIAN_CHARSET, "AaBbБбФф"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Central European"), EASTEUROPE_CHARSET, "AaBbÁáÔô"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Greek"), GREEK_CHARSET, "AaBbΑαΒβ"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Turkish"), TURKISH_CHARSET, "AaBbĞğŞş"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Hebrew"), HEBREW_CHARSET, "AaBbאבגד"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Arabic"), ARABIC_CHARSET, "AaBbأبجد"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Baltic"), BALTIC_CHARSET, "AaBbĀāŪū"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Vietnamese"), VIETNAMESE_CHARSET, "AaBbƯưƠơ"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Thai"), THAI_CHARSET, "AaBbกขฃค"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "OEM/DOS"), OEM_CHARSET, "AaBb░▒▓█"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Symbol"), SYMBOL_CHARSET, "Symbol"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Japanese"), SHIFTJIS_CHARSET, "Aa亜あア"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Hangul"), HANGEUL_CHARSET, "Aa가나다"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Chinese Simplified"), GB2312_CHARSET, "AaBb微软中文"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Chinese Traditional"), CHINESEBIG5_CHARSET,
       "AaBb中文字型"},
  };
  return scripts;
}

namespace {

// The row of the colour list that carries `color`, or -1.
int ColorRow(TColor color) {
  const auto found = std::find_if(kStandardColors.begin(), kStandardColors.end(),
                                  [&](const NamedColor& named) { return named.value == color; });
  return found == kStandardColors.end() ? -1 : int(found - kStandardColors.begin());
}

// The row of the script list that carries `charset`, or -1.
int ScriptRow(TFontCharset charset) {
  const auto& scripts = FontDialogScripts();
  const auto found = std::find_if(scripts.begin(), scripts.end(), [&](const NamedScript& named) {
    return named.charset == charset;
  });
  return found == scripts.end() ? -1 : int(found - scripts.begin());
}

}  // namespace

FontDialogWindow::FontDialogWindow(TFontDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
  setObjectName(QString::fromStdString(dialog.Name()));
  setWindowTitle(QCoreApplication::translate("FontDialogWindow", "Font"));
  BuildWidgets();
  // The dialog starts from its own font, never from a control's.
  const TFont& font = dialog.Font();
  faceAtOpening_ = font.Name();
  pointsAtOpening_ = std::max(1, std::abs(font.Size()));
  colorAtOpening_ = font.Color();
  charsetAtOpening_ = font.Charset();
  ShowFont(font);
}

void FontDialogWindow::BuildWidgets() {
  // clang-format off
  // The widgets, in the order the Tab key visits them.
  faceEdit_ = Edit(this, "FaceEdit", 200);
  faceList_ = List(this, "FaceList", ScreenFamilies(), {200, 120});
  faceList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  styleEdit_ = Edit(this, "StyleEdit", 120);
  styleEdit_->setReadOnly(true);
  styleList_ = List(this, "StyleList", StyleRows(), {120, 120});

  sizeEdit_ = Edit(this, "SizeEdit", 64);
  sizeEdit_->setValidator(new QIntValidator(1, kMaxPoints, sizeEdit_));
  sizeList_ = List(this, "SizeList", SizeRows(), {64, 120});

  auto* effects = new QGroupBox(QCoreApplication::translate("FontDialogWindow", "Effects"), this);
  strikeOutBox_ = Named("StrikeOutBox",
      new QCheckBox(QCoreApplication::translate("FontDialogWindow", "Stri&keout"), effects));
  underlineBox_ = Named("UnderlineBox",
      new QCheckBox(QCoreApplication::translate("FontDialogWindow", "&Underline"), effects));
  colorList_ = Named("ColorList", new QComboBox(effects));
  colorList_->setIconSize(kSwatchSize);
  for (std::size_t row = 0; row < kStandardColors.size(); ++row) {
    colorList_->addItem(ColorSwatch(kStandardColors[row].value, kSwatchSize), Words(kColorNames[row]));
  }

  auto* sampleGroup =
      new QGroupBox(QCoreApplication::translate("FontDialogWindow", "Sample"), this);
  sample_ = Named("Sample", new FontSampleView(sampleGroup));

  scriptList_ = Named("ScriptList", new QComboBox(this));
  for (const NamedScript& script : FontDialogScripts()) {
    scriptList_->addItem(Words(script.name));
  }

  // OK and Cancel are Qt's own words, as in Qt's dialogs.
  okButton_ = Named("OkButton",
      new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"), this));
  okButton_->setDefault(true);
  cancelButton_ = Named("CancelButton",
      new QPushButton(QCoreApplication::translate("QPlatformTheme", "Cancel"), this));
  applyButton_ = Named("ApplyButton",
      new QPushButton(QCoreApplication::translate("FontDialogWindow", "&Apply"), this));

  // The layout: the face, style and size columns with the buttons beside
  // them, the effects below, and the sample over the script list.
  auto* colorLabel =
      Label(effects, QCoreApplication::translate("FontDialogWindow", "&Color:"), colorList_);
  Stack(effects, {strikeOutBox_, underlineBox_, colorLabel, colorList_}, true);
  Stack(sampleGroup, {sample_}, false);

  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  QLabel* faceLabel =
      Label(this, QCoreApplication::translate("FontDialogWindow", "&Font:"), faceEdit_);
  QLabel* styleLabel =
      Label(this, QCoreApplication::translate("FontDialogWindow", "Font st&yle:"), styleList_);
  QLabel* sizeLabel =
      Label(this, QCoreApplication::translate("FontDialogWindow", "&Size:"), sizeEdit_);
  QLabel* scriptLabel =
      Label(this, QCoreApplication::translate("FontDialogWindow", "Sc&ript:"), scriptList_);
  grid->addWidget(faceLabel,                                               0, 0);
  grid->addWidget(styleLabel,                                              0, 1);
  grid->addWidget(sizeLabel,                                               0, 2);
  grid->addWidget(faceEdit_,                                               1, 0);
  grid->addWidget(styleEdit_,                                              1, 1);
  grid->addWidget(sizeEdit_,                                               1, 2);
  grid->addWidget(faceList_,                                               2, 0);
  grid->addWidget(styleList_,                                              2, 1);
  grid->addWidget(sizeList_,                                               2, 2);
  grid->addLayout(Stack(nullptr, {okButton_, cancelButton_, applyButton_}, true), 0, 3, 3, 1);
  grid->addWidget(effects,                                                 3, 0, 3, 1);
  grid->addWidget(sampleGroup,                                             3, 1, 1, 3);
  grid->addWidget(scriptLabel,                                             4, 1, 1, 3);
  grid->addWidget(scriptList_,                                             5, 1, 1, 3);

  // The wiring.
  connect(faceEdit_, &QLineEdit::textChanged, this, &FontDialogWindow::FaceTextChanged);
  connect(faceList_, &QListWidget::currentTextChanged, faceEdit_, &QLineEdit::setText);
  connect(styleList_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    styleEdit_->setText(text);
    ChoiceChanged();
  });
  connect(sizeEdit_, &QLineEdit::textChanged, this, &FontDialogWindow::SizeTextChanged);
  connect(sizeList_, &QListWidget::currentTextChanged, sizeEdit_, &QLineEdit::setText);
  connect(strikeOutBox_, &QCheckBox::toggled, this, &FontDialogWindow::ChoiceChanged);
  connect(underlineBox_, &QCheckBox::toggled, this, &FontDialogWindow::ChoiceChanged);
  // Only the user's own choice in a list counts as picking (activated is
  // not emitted for changes the program makes).
  connect(colorList_, &QComboBox::activated, this, [this] { colorPicked_ = true; });
  connect(colorList_, &QComboBox::currentIndexChanged, this, &FontDialogWindow::ChoiceChanged);
  connect(scriptList_, &QComboBox::activated, this, [this] { charsetPicked_ = true; });
  connect(scriptList_, &QComboBox::currentIndexChanged, this, &FontDialogWindow::ChoiceChanged);
  connect(okButton_, &QPushButton::clicked, this, &FontDialogWindow::Ok);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(applyButton_, &QPushButton::clicked, this, &FontDialogWindow::Apply);
  // clang-format on
}

void FontDialogWindow::ShowFont(const TFont& font) {
  // Showing the font is no pick: the lists are set without the user's signal.
  faceEdit_->setText(FaceText(font.Name()));
  styleList_->setCurrentRow(StyleRow(font.Style().Contains(TFontStyle::fsBold),
                                     font.Style().Contains(TFontStyle::fsItalic)));
  sizeEdit_->setText(QString::number(pointsAtOpening_));
  underlineBox_->setChecked(font.Style().Contains(TFontStyle::fsUnderline));
  strikeOutBox_->setChecked(font.Style().Contains(TFontStyle::fsStrikeOut));
  colorList_->setCurrentIndex(ColorRow(font.Color()));
  scriptList_->setCurrentIndex(ScriptRow(font.Charset()));
  ChoiceChanged();
}

void FontDialogWindow::FaceTextChanged(const QString& text) {
  // Typing moves the list to the first family the text begins, as a finder;
  // the face taken is the text itself.
  const QSignalBlocker blocker(faceList_);
  const QString typed = text.trimmed();
  auto matches = faceList_->findItems(typed, Qt::MatchFixedString);
  if (matches.isEmpty() && !typed.isEmpty())
    matches = faceList_->findItems(typed, Qt::MatchStartsWith);
  if (matches.isEmpty()) {
    faceList_->setCurrentRow(-1);
  } else {
    faceList_->setCurrentItem(matches.first());
    faceList_->scrollToItem(matches.first());
  }
  ChoiceChanged();
}

void FontDialogWindow::SizeTextChanged(const QString& text) {
  const QSignalBlocker blocker(sizeList_);
  const auto matches = sizeList_->findItems(text.trimmed(), Qt::MatchExactly);
  if (matches.isEmpty()) {
    sizeList_->setCurrentRow(-1);
  } else {
    sizeList_->setCurrentItem(matches.first());
    sizeList_->scrollToItem(matches.first());
  }
  ChoiceChanged();
}

FontChoice FontDialogWindow::Choice() const {
  FontChoice choice;
  choice.face = faceEdit_->text().trimmed().toLocal8Bit().toStdString();
  // An empty box names no new face; the font keeps the one it has.
  if (choice.face.empty()) choice.face = dialog_.Font().Name();
  bool valid = false;
  int points = sizeEdit_->text().trimmed().toInt(&valid);
  if (!valid || points < 1 || points > kMaxPoints) points = pointsAtOpening_;
  choice.height = TFont::HeightOfSize(points);
  const int styleRow = std::max(0, styleList_->currentRow());
  choice.style.Set(TFontStyle::fsBold, (styleRow & 2) != 0);
  choice.style.Set(TFontStyle::fsItalic, (styleRow & 1) != 0);
  choice.style.Set(TFontStyle::fsUnderline, underlineBox_->isChecked());
  choice.style.Set(TFontStyle::fsStrikeOut, strikeOutBox_->isChecked());
  const int colorRow = colorList_->currentIndex();
  choice.color = colorRow >= 0 ? kStandardColors[std::size_t(colorRow)].value : colorAtOpening_;
  const int scriptRow = scriptList_->currentIndex();
  choice.charset =
      scriptRow >= 0 ? FontDialogScripts()[std::size_t(scriptRow)].charset : charsetAtOpening_;
  choice.colorPicked = colorPicked_;
  choice.charsetPicked = charsetPicked_;
  return choice;
}

void FontDialogWindow::ChoiceChanged() {
  const FontChoice choice = Choice();
  const int scriptRow = ScriptRow(choice.charset);
  sample_->Show(WithChoice(dialog_.Font(), choice, true, true),
                scriptRow >= 0
                    ? QString::fromUtf8(FontDialogScripts()[std::size_t(scriptRow)].sample)
                    : QStringLiteral("AaBbYyZz"));
}

void FontDialogWindow::Apply() {
  dialog_.Apply(Choice());
}

void FontDialogWindow::Ok() {
  dialog_.Accept(Choice(), faceAtOpening_);
  accept();
}

}  // namespace velmora::kit
