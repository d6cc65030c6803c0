// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialogs/Dialogs.h"

#include <QString>

#include "kit/forms/Application.h"

namespace velmora::kit {

bool TOpenDialog::Execute() {
  // The application's dialog driver shows the dialog and returns whether a file was confirmed.
  return Application->Dialogs().ExecuteOpen(*this);
}

bool TOpenDialog::Confirm(const std::string& fullPath) {
  // The name is set before the close query so the handler can read it through FileName(). It stays
  // set even when the handler refuses.
  fileName_ = fullPath;
  bool canClose = true;
  // With no handler the dialog may close. The handler runs through Dispatch and gets canClose by
  // reference to clear it.
  if (OnCanClose) Application->Dispatch([&] { OnCanClose(this, canClose); });
  return canClose;
}

bool TFontDialog::Execute() {
  return Application->Dialogs().ExecuteFont(*this);
}

TFont WithChoice(TFont font, const FontChoice& choice, bool takeColor, bool takeCharset) {
  font.SetName(choice.face);
  font.SetHeight(choice.height);
  font.SetStyle(choice.style);
  if (takeColor) font.SetColor(choice.color);
  if (takeCharset) font.SetCharset(choice.charset);
  return font;
}

void TFontDialog::Apply(const FontChoice& choice) {
  // Apply always takes the colour, since the third argument is true.
  font_ = WithChoice(font_, choice, true, choice.charsetPicked);
  if (OnApply) Application->Dispatch([&] { OnApply(this); });
}

void TFontDialog::Accept(const FontChoice& choice, const std::string& faceAtOpening) {
  // Compared ignoring case, so "arial" against "Arial" counts as no change and does not force the
  // character set in.
  const bool faceChanged =
      QString::fromStdString(choice.face)
          .compare(QString::fromStdString(faceAtOpening), Qt::CaseInsensitive) != 0;
  font_ = WithChoice(font_, choice, choice.colorPicked, choice.charsetPicked || faceChanged);
}

}  // namespace velmora::kit
