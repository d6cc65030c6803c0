// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font dialog's window: face, style, size, effects, colour and script
// lists, a sample, and OK, Cancel and Apply. It starts from the dialog's own
// font and hands what stands selected to TFontDialog::Apply and ::Accept.

#include <QDialog>
#include <string>

#include "kit/dialogs/Dialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora::kit {

class FontSampleView;

// The modal window behind TFontDialog::Execute; tests build it without
// running it and drive it through its widgets, each found by its object name
// (FaceEdit, StyleList, ColorList, OkButton, ...).
class FontDialogWindow : public QDialog {
 public:
  explicit FontDialogWindow(TFontDialog& dialog, QWidget* parent = nullptr);

  // What stands selected now, as Apply or OK would take it.
  FontChoice Choice() const;
  const std::string& FaceAtOpening() const { return faceAtOpening_; }

 private:
  void BuildWidgets();
  void ShowFont(const TFont& font);
  void FaceTextChanged(const QString& text);
  void SizeTextChanged(const QString& text);
  void ChoiceChanged();
  void Apply();
  void Ok();

  TFontDialog& dialog_;
  std::string faceAtOpening_;
  int pointsAtOpening_ = 8;
  TColor colorAtOpening_ = clBlack;
  TFontCharset charsetAtOpening_ = DEFAULT_CHARSET;
  bool colorPicked_ = false;
  bool charsetPicked_ = false;

  QLineEdit* faceEdit_ = nullptr;
  QListWidget* faceList_ = nullptr;
  QLineEdit* styleEdit_ = nullptr;
  QListWidget* styleList_ = nullptr;
  QLineEdit* sizeEdit_ = nullptr;
  QListWidget* sizeList_ = nullptr;
  QCheckBox* strikeOutBox_ = nullptr;
  QCheckBox* underlineBox_ = nullptr;
  QComboBox* colorList_ = nullptr;
  QComboBox* scriptList_ = nullptr;
  FontSampleView* sample_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;
};

}  // namespace velmora::kit
