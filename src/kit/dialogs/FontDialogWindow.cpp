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
#include <cstdlib>
#include <initializer_list>

#include "kit/dialogs/FontDialogLists.h"

namespace velmora::kit {

// The sample box: a few letters of the chosen script drawn in the chosen font.
class FontSampleView : public QFrame {
 public:
  // A sunken frame of at least 230 by 64 pixels. The text goes inside its contents rectangle.
  explicit FontSampleView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumSize(230, 64);
  }

  // Keeps the font and text and schedules a repaint; drawing happens in paintEvent.
  void Show(const TFont& font, const QString& text) {
    font_ = font;
    text_ = text;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class draws the frame first, and the text is drawn over it.
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The clip keeps a large face, such as 72 points, from drawing over the frame.
    painter.setClipRect(contentsRect());
    painter.setFont(font_.ToQFont());
    painter.setPen(ToQColor(font_.Color(), clWindowText));
    // One centred line; whatever is wider than the box is cut off by the clip.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
  }

 private:
  TFont font_;
  QString text_;
};

namespace {

// The size of a colour's swatch in the colour list.
constexpr QSize kSwatchSize(24, 12);

// A widget of the window, given its object name.
template <class Widget>
Widget* Named(const char* name, Widget* widget) {
  // Gives the widget a name, so it can be found by that name, for example with findChild.
  widget->setObjectName(name);
  return widget;
}

QLineEdit* Edit(QWidget* parent, const char* name, int width) {
  auto* edit = Named(name, new QLineEdit(parent));
  // The fixed width matches the list below it in the same grid column.
  edit->setFixedWidth(width);
  return edit;
}

QListWidget* List(QWidget* parent, const char* name, const QStringList& rows, QSize size) {
  auto* list = Named(name, new QListWidget(parent));
  list->addItems(rows);
  // Fixed sizes, together with the grid's SetFixedSize, fix the window's size.
  list->setFixedSize(size);
  return list;
}

// A caption whose mnemonic moves the focus to `buddy`.
QLabel* Label(QWidget* parent, const QString& caption, QWidget* buddy) {
  auto* label = new QLabel(caption, parent);
  // The letter after '&' in the caption moves the focus to the buddy.
  label->setBuddy(buddy);
  return label;
}

// Widgets one above the other, filling `owner` (none: a layout to place), with
// room left below them when `stretch`.
QVBoxLayout* Stack(QWidget* owner, std::initializer_list<QWidget*> widgets, bool stretch) {
  auto* layout = new QVBoxLayout(owner);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  // The stretch keeps the widgets at the top of their box.
  if (stretch) layout->addStretch();
  return layout;
}

QString FaceText(const std::string& face) {
  // Read as local 8-bit text; Choice converts back with toLocal8Bit, so a face name survives the
  // round trip.
  return QString::fromLocal8Bit(face.data(), qsizetype(face.size()));
}

// The screen's font families, as the face list shows them: by name alone,
// since Qt tells apart a family that several foundries make ("C059 [urw]").
QStringList ScreenFamilies() {
  // Strips a trailing bracketed foundry and the spaces before it: "Courier [Adobe]" becomes
  // "Courier".
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    families << QString(family).remove(foundry);
  }
  // Once the foundries are stripped, one family made by several foundries would appear several
  // times. This keeps only its first row.
  families.removeDuplicates();
  return families;
}

}  // namespace

FontDialogWindow::FontDialogWindow(TFontDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
  // The window is named after the dialog component.
  setObjectName(QString::fromStdString(dialog.Name()));
  setWindowTitle(QCoreApplication::translate("FontDialogWindow", "Font"));
  BuildWidgets();
  // The dialog starts from its own font, never from a control's.
  const TFont& font = dialog.Font();
  faceAtOpening_ = font.Name();
  // The size box shows this value, and Choice falls back to it for an unusable entry. abs drops
  // the sign, and max turns a zero size into 1 point.
  pointsAtOpening_ = std::max(1, std::abs(font.Size()));
  colorAtOpening_ = font.Color();
  charsetAtOpening_ = font.Charset();
  // Comes after the values at opening are kept, since ShowFont reads pointsAtOpening_.
  ShowFont(font);
}

void FontDialogWindow::BuildWidgets() {
  // clang-format off
  // The widgets, in the order the Tab key visits them.
  faceEdit_ = Edit(this, "FaceEdit", 200);
  faceList_ = List(this, "FaceList", ScreenFamilies(), {200, 120});
  // Long family names are cut off rather than scrolled.
  faceList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  styleEdit_ = Edit(this, "StyleEdit", 120);
  // A style can only be chosen in the list; the edit mirrors the selected row.
  styleEdit_->setReadOnly(true);
  styleList_ = List(this, "StyleList", StyleRows(), {120, 120});

  sizeEdit_ = Edit(this, "SizeEdit", 64);
  // Only whole numbers from 1 to kMaxPoints can be typed. Intermediate text, such as an empty box,
  // still gets through, so Choice checks again.
  sizeEdit_->setValidator(new QIntValidator(1, kMaxPoints, sizeEdit_));
  sizeList_ = List(this, "SizeList", SizeRows(), {64, 120});

  auto* effects = new QGroupBox(QCoreApplication::translate("FontDialogWindow", "Effects"), this);
  strikeOutBox_ = Named("StrikeOutBox",
      new QCheckBox(QCoreApplication::translate("FontDialogWindow", "Stri&keout"), effects));
  underlineBox_ = Named("UnderlineBox",
      new QCheckBox(QCoreApplication::translate("FontDialogWindow", "&Underline"), effects));
  colorList_ = Named("ColorList", new QComboBox(effects));
  colorList_->setIconSize(kSwatchSize);
  const QStringList colorRows = ColorRows();
  for (std::size_t row = 0; row < kStandardColors.size(); ++row) {
    // The rows follow kStandardColors, so a combo index is also an index into that array in
    // ColorRow and Choice.
    colorList_->addItem(ColorSwatch(kStandardColors[row].value, kSwatchSize), colorRows[qsizetype(row)]);
  }

  auto* sampleGroup =
      new QGroupBox(QCoreApplication::translate("FontDialogWindow", "Sample"), this);
  sample_ = Named("Sample", new FontSampleView(sampleGroup));

  scriptList_ = Named("ScriptList", new QComboBox(this));
  // The rows follow FontDialogScripts(), so currentIndex indexes that vector.
  scriptList_->addItems(ScriptRows());

  // OK and Cancel are Qt's own words, as in Qt's dialogs.
  okButton_ = Named("OkButton",
      new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"), this));
  // Enter presses OK.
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
  // The window takes its layout's size and cannot be resized by the user.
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
  // The button column spans rows 0 to 2 in column 3.
  grid->addLayout(Stack(nullptr, {okButton_, cancelButton_, applyButton_}, true), 0, 3, 3, 1);
  // The effects span rows 3 to 5 of the face column. The sample, the script caption and the script
  // list stack beside it across columns 1 to 3.
  grid->addWidget(effects,                                                 3, 0, 3, 1);
  grid->addWidget(sampleGroup,                                             3, 1, 1, 3);
  grid->addWidget(scriptLabel,                                             4, 1, 1, 3);
  grid->addWidget(scriptList_,                                             5, 1, 1, 3);

  // The wiring.
  connect(faceEdit_, &QLineEdit::textChanged, this, &FontDialogWindow::FaceTextChanged);
  // Picking a family writes it into the edit. The edit's textChanged then runs FaceTextChanged,
  // which blocks the list's signals, so the two do not loop.
  connect(faceList_, &QListWidget::currentTextChanged, faceEdit_, &QLineEdit::setText);
  // The style edit has no handler of its own, so this lambda also refreshes the sample.
  connect(styleList_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    styleEdit_->setText(text);
    ChoiceChanged();
  });
  connect(sizeEdit_, &QLineEdit::textChanged, this, &FontDialogWindow::SizeTextChanged);
  // As with the faces: the edit's textChanged runs SizeTextChanged.
  connect(sizeList_, &QListWidget::currentTextChanged, sizeEdit_, &QLineEdit::setText);
  connect(strikeOutBox_, &QCheckBox::toggled, this, &FontDialogWindow::ChoiceChanged);
  connect(underlineBox_, &QCheckBox::toggled, this, &FontDialogWindow::ChoiceChanged);
  // Only the user's own choice in a list counts as picking (activated is
  // not emitted for changes the program makes).
  connect(colorList_, &QComboBox::activated, this, [this] { colorPicked_ = true; });
  // currentIndexChanged comes for the program's changes and the user's alike and only refreshes
  // the sample. Picking is recorded by the activated connection above.
  connect(colorList_, &QComboBox::currentIndexChanged, this, &FontDialogWindow::ChoiceChanged);
  connect(scriptList_, &QComboBox::activated, this, [this] { charsetPicked_ = true; });
  connect(scriptList_, &QComboBox::currentIndexChanged, this, &FontDialogWindow::ChoiceChanged);
  connect(okButton_, &QPushButton::clicked, this, &FontDialogWindow::Ok);
  // Cancel closes without touching the dialog's font.
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(applyButton_, &QPushButton::clicked, this, &FontDialogWindow::Apply);
  // clang-format on
}

void FontDialogWindow::ShowFont(const TFont& font) {
  // Showing the font is no pick: the lists are set without the user's signal.
  faceEdit_->setText(FaceText(font.Name()));
  // Selecting the row emits currentTextChanged, which fills the style edit.
  styleList_->setCurrentRow(StyleRow(font.Style().Contains(TFontStyle::fsBold),
                                     font.Style().Contains(TFontStyle::fsItalic)));
  // Shows pointsAtOpening_ rather than the raw Size, so the box holds a positive number.
  sizeEdit_->setText(QString::number(pointsAtOpening_));
  underlineBox_->setChecked(font.Style().Contains(TFontStyle::fsUnderline));
  strikeOutBox_->setChecked(font.Style().Contains(TFontStyle::fsStrikeOut));
  // A colour outside the standard list gives -1: nothing is selected, and Choice keeps
  // colorAtOpening_.
  colorList_->setCurrentIndex(ColorRow(font.Color()));
  // A character set missing from the list gives -1, and Choice keeps charsetAtOpening_.
  scriptList_->setCurrentIndex(ScriptRow(font.Charset()));
  // The calls above ran ChoiceChanged with only some widgets set. This last call makes the sample
  // match the complete state.
  ChoiceChanged();
}

void FontDialogWindow::FaceTextChanged(const QString& text) {
  // Typing moves the list to the first family the text begins, as a finder;
  // the face taken is the text itself.
  const QSignalBlocker blocker(faceList_);
  const QString typed = text.trimmed();
  // MatchFixedString compares whole names ignoring case, so "arial" selects "Arial". A prefix
  // match is tried only when no whole name matches.
  auto matches = faceList_->findItems(typed, Qt::MatchFixedString);
  // Skipped for empty text, which would match every family; an empty box clears the selection.
  if (matches.isEmpty() && !typed.isEmpty())
    matches = faceList_->findItems(typed, Qt::MatchStartsWith);
  if (matches.isEmpty()) {
    // With no match the selection is cleared, but the typed face is still the one taken.
    faceList_->setCurrentRow(-1);
  } else {
    faceList_->setCurrentItem(matches.first());
    faceList_->scrollToItem(matches.first());
  }
  ChoiceChanged();
}

void FontDialogWindow::SizeTextChanged(const QString& text) {
  const QSignalBlocker blocker(sizeList_);
  // Only an exact row is selected: "1" does not select "10".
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
  // An empty box, "0" or anything above kMaxPoints falls back to the size at opening.
  if (!valid || points < 1 || points > kMaxPoints) points = pointsAtOpening_;
  choice.height = TFont::HeightOfSize(points);
  // With no style row selected (-1), the style counts as Regular, row 0.
  const int styleRow = std::max(0, styleList_->currentRow());
  // Row 3 (Bold Italic) has bits 2 and 1 set, so it gives bold and italic.
  choice.style.Set(TFontStyle::fsBold, (styleRow & 2) != 0);
  choice.style.Set(TFontStyle::fsItalic, (styleRow & 1) != 0);
  choice.style.Set(TFontStyle::fsUnderline, underlineBox_->isChecked());
  choice.style.Set(TFontStyle::fsStrikeOut, strikeOutBox_->isChecked());
  const int colorRow = colorList_->currentIndex();
  // With no row selected (-1), the colour at opening is kept.
  choice.color = colorRow >= 0 ? kStandardColors[std::size_t(colorRow)].value : colorAtOpening_;
  const int scriptRow = scriptList_->currentIndex();
  choice.charset =
      scriptRow >= 0 ? FontDialogScripts()[std::size_t(scriptRow)].charset : charsetAtOpening_;
  // The picked flags let Apply and Accept decide whether the colour and character set go into the
  // font.
  choice.colorPicked = colorPicked_;
  choice.charsetPicked = charsetPicked_;
  return choice;
}

void FontDialogWindow::ChoiceChanged() {
  const FontChoice choice = Choice();
  const int scriptRow = ScriptRow(choice.charset);
  // The preview always takes the colour and character set, unlike Accept, so it shows what the
  // lists show. A character set with no row gets the Western sample letters.
  sample_->Show(WithChoice(dialog_.Font(), choice, true, true),
                scriptRow >= 0
                    ? QString::fromUtf8(FontDialogScripts()[std::size_t(scriptRow)].sample)
                    : QStringLiteral("AaBbYyZz"));
}

void FontDialogWindow::Apply() {
  // The window stays open. The dialog's font now holds the choice, and Choice falls back to its
  // face when the face box is empty.
  dialog_.Apply(Choice());
}

void FontDialogWindow::Ok() {
  // The font is stored before accept() ends the dialog's exec.
  dialog_.Accept(Choice(), faceAtOpening_);
  accept();
}

}  // namespace velmora::kit
