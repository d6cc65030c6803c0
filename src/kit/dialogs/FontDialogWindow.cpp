#include "kit/dialogs/FontDialogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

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
const char* const kStyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};

int StyleRow(bool bold, bool italic) {
  return (bold ? 2 : 0) + (italic ? 1 : 0);
}

QIcon Swatch(TColor color) {
  QPixmap pixmap(24, 12);
  pixmap.fill(ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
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

const std::vector<NamedColor>& FontDialogColors() {
  static const std::vector<NamedColor> colors = {
      {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
      {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
      {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
      {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite},
  };
  return colors;
}

const std::vector<NamedScript>& FontDialogScripts() {
  // Each sample pairs Latin letters with letters of the script itself, so
  // the box shows whether the face carries that script.
  static const std::vector<NamedScript> scripts = {
      {"Western", ANSI_CHARSET, "AaBbYyZz"},
      {"Cyrillic", RUSSIAN_CHARSET, "AaBbБбФф"},
      {"Central European", EASTEUROPE_CHARSET, "AaBbÁáÔô"},
      {"Greek", GREEK_CHARSET, "AaBbΑαΒβ"},
      {"Turkish", TURKISH_CHARSET, "AaBbĞğŞş"},
      {"Hebrew", HEBREW_CHARSET, "AaBbאבגד"},
      {"Arabic", ARABIC_CHARSET, "AaBbأبجد"},
      {"Baltic", BALTIC_CHARSET, "AaBbĀāŪū"},
      {"Vietnamese", VIETNAMESE_CHARSET, "AaBbƯưƠơ"},
      {"Thai", THAI_CHARSET, "AaBbกขฃค"},
      {"OEM/DOS", OEM_CHARSET, "AaBb░▒▓█"},
      {"Symbol", SYMBOL_CHARSET, "Symbol"},
      {"Japanese", SHIFTJIS_CHARSET, "Aa亜あア"},
      {"Hangul", HANGEUL_CHARSET, "Aa가나다"},
      {"Chinese Simplified", GB2312_CHARSET, "AaBb微软中文"},
      {"Chinese Traditional", CHINESEBIG5_CHARSET, "AaBb中文字型"},
  };
  return scripts;
}

namespace {

// The row of the colour list that carries `color`, or -1.
int ColorRow(TColor color) {
  const auto& colors = FontDialogColors();
  const auto found = std::find_if(colors.begin(), colors.end(),
                                  [&](const NamedColor& named) { return named.value == color; });
  return found == colors.end() ? -1 : int(found - colors.begin());
}

// The row of the script list that carries `charset`, or -1.
int ScriptRow(TFontCharset charset) {
  const auto& scripts = FontDialogScripts();
  const auto found = std::find_if(scripts.begin(), scripts.end(),
                                  [&](const NamedScript& named) { return named.charset == charset; });
  return found == scripts.end() ? -1 : int(found - scripts.begin());
}

}  // namespace

FontDialogWindow::FontDialogWindow(TFontDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
  setObjectName(QString::fromStdString(dialog.Name()));
  setWindowTitle(QStringLiteral("Font"));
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
  faceEdit_ = new QLineEdit(this);
  faceEdit_->setObjectName("FaceEdit");
  faceList_ = new QListWidget(this);
  faceList_->setObjectName("FaceList");
  faceList_->addItems(ScreenFamilies());
  faceList_->setFixedSize(200, 120);
  faceList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  faceEdit_->setFixedWidth(200);

  styleEdit_ = new QLineEdit(this);
  styleEdit_->setObjectName("StyleEdit");
  styleEdit_->setReadOnly(true);
  styleList_ = new QListWidget(this);
  styleList_->setObjectName("StyleList");
  for (const char* name : kStyleNames) styleList_->addItem(QString::fromLatin1(name));
  styleList_->setFixedSize(120, 120);
  styleEdit_->setFixedWidth(120);

  sizeEdit_ = new QLineEdit(this);
  sizeEdit_->setObjectName("SizeEdit");
  sizeEdit_->setValidator(new QIntValidator(1, kMaxPoints, sizeEdit_));
  sizeList_ = new QListWidget(this);
  sizeList_->setObjectName("SizeList");
  for (int points : kListedSizes) sizeList_->addItem(QString::number(points));
  sizeList_->setFixedSize(64, 120);
  sizeEdit_->setFixedWidth(64);

  auto* effects = new QGroupBox(QStringLiteral("Effects"), this);
  strikeOutBox_ = new QCheckBox(QStringLiteral("Stri&keout"), effects);
  strikeOutBox_->setObjectName("StrikeOutBox");
  underlineBox_ = new QCheckBox(QStringLiteral("&Underline"), effects);
  underlineBox_->setObjectName("UnderlineBox");
  colorList_ = new QComboBox(effects);
  colorList_->setObjectName("ColorList");
  colorList_->setIconSize(QSize(24, 12));
  for (const NamedColor& color : FontDialogColors()) {
    colorList_->addItem(Swatch(color.value), QString::fromLatin1(color.name));
  }
  auto* colorLabel = new QLabel(QStringLiteral("&Color:"), effects);
  colorLabel->setBuddy(colorList_);
  auto* effectsLayout = new QVBoxLayout(effects);
  effectsLayout->addWidget(strikeOutBox_);
  effectsLayout->addWidget(underlineBox_);
  effectsLayout->addWidget(colorLabel);
  effectsLayout->addWidget(colorList_);
  effectsLayout->addStretch();

  auto* sampleGroup = new QGroupBox(QStringLiteral("Sample"), this);
  sample_ = new FontSampleView(sampleGroup);
  sample_->setObjectName("Sample");
  auto* sampleLayout = new QVBoxLayout(sampleGroup);
  sampleLayout->addWidget(sample_);

  scriptList_ = new QComboBox(this);
  scriptList_->setObjectName("ScriptList");
  for (const NamedScript& script : FontDialogScripts()) {
    scriptList_->addItem(QString::fromLatin1(script.name));
  }

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName("OkButton");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton_->setObjectName("CancelButton");
  applyButton_ = new QPushButton(QStringLiteral("&Apply"), this);
  applyButton_->setObjectName("ApplyButton");

  auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
  faceLabel->setBuddy(faceEdit_);
  auto* styleLabel = new QLabel(QStringLiteral("Font st&yle:"), this);
  styleLabel->setBuddy(styleList_);
  auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
  sizeLabel->setBuddy(sizeEdit_);
  auto* scriptLabel = new QLabel(QStringLiteral("Sc&ript:"), this);
  scriptLabel->setBuddy(scriptList_);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(applyButton_);
  buttons->addStretch();

  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->addWidget(faceLabel, 0, 0);
  grid->addWidget(styleLabel, 0, 1);
  grid->addWidget(sizeLabel, 0, 2);
  grid->addWidget(faceEdit_, 1, 0);
  grid->addWidget(styleEdit_, 1, 1);
  grid->addWidget(sizeEdit_, 1, 2);
  grid->addWidget(faceList_, 2, 0);
  grid->addWidget(styleList_, 2, 1);
  grid->addWidget(sizeList_, 2, 2);
  grid->addLayout(buttons, 0, 3, 3, 1);
  grid->addWidget(effects, 3, 0, 3, 1);
  grid->addWidget(sampleGroup, 3, 1, 1, 3);
  grid->addWidget(scriptLabel, 4, 1, 1, 3);
  grid->addWidget(scriptList_, 5, 1, 1, 3);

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
}

void FontDialogWindow::ShowFont(const TFont& font) {
  // Showing the font is no pick: the lists are set without the user's signal.
  faceEdit_->setText(FaceText(font.Name()));
  SelectStyle(font.Style().Contains(TFontStyle::fsBold),
              font.Style().Contains(TFontStyle::fsItalic));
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
  choice.color = colorRow >= 0 ? FontDialogColors()[std::size_t(colorRow)].value : colorAtOpening_;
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
                scriptRow >= 0 ? QString::fromUtf8(FontDialogScripts()[std::size_t(scriptRow)].sample)
                               : QStringLiteral("AaBbYyZz"));
}

void FontDialogWindow::SelectFace(const QString& face) {
  faceEdit_->setText(face);
}

void FontDialogWindow::SelectStyle(bool bold, bool italic) {
  styleList_->setCurrentRow(StyleRow(bold, italic));
}

void FontDialogWindow::SelectSize(int points) {
  sizeEdit_->setText(QString::number(points));
}

void FontDialogWindow::SetUnderline(bool on) {
  underlineBox_->setChecked(on);
}

void FontDialogWindow::SetStrikeOut(bool on) {
  strikeOutBox_->setChecked(on);
}

bool FontDialogWindow::PickColor(TColor color) {
  const int row = ColorRow(color);
  if (row < 0) return false;
  colorList_->setCurrentIndex(row);
  colorPicked_ = true;
  return true;
}

bool FontDialogWindow::PickScript(TFontCharset charset) {
  const int row = ScriptRow(charset);
  if (row < 0) return false;
  scriptList_->setCurrentIndex(row);
  charsetPicked_ = true;
  return true;
}

void FontDialogWindow::PressApply() {
  applyButton_->click();
}

void FontDialogWindow::PressOk() {
  okButton_->click();
}

void FontDialogWindow::PressCancel() {
  cancelButton_->click();
}

void FontDialogWindow::Apply() {
  dialog_.Apply(Choice());
}

void FontDialogWindow::Ok() {
  dialog_.Accept(Choice(), faceAtOpening_);
  accept();
}

}  // namespace velmora::kit
