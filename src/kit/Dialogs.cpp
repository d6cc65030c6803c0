/*
 * Open and font dialogs pass their running to the application's dialog service, which calls back
 * here with the user's choice. Confirm records the chosen path and asks OnCanClose whether the
 * dialog may close. Apply and Accept copy a font choice into the dialog's font: face, height and
 * style always, colour and charset only in the cases each of them picks.
 */
#include "kit/Dialogs.h"

#include <QString>

#include "kit/Application.h"

namespace velmora::kit {

bool TOpenDialog::Execute() { return Application->Dialogs().ExecuteOpen(*this); }

bool TOpenDialog::Confirm(const std::string& fullPath) {
  fileName_ = fullPath;
  // With no handler the dialog may close; a handler sets this to false to keep it open.
  bool canClose = true;
  if (OnCanClose) Application->Dispatch([&] { OnCanClose(this, canClose); });
  return canClose;
}

bool TFontDialog::Execute() { return Application->Dialogs().ExecuteFont(*this); }

void TFontDialog::Take(const FontChoice& choice, bool takeColor, bool takeCharset) {
  font_.SetName(choice.face);
  font_.SetHeight(choice.height);
  font_.SetStyle(choice.style);
  if (takeColor) font_.SetColor(choice.color);
  if (takeCharset) font_.SetCharset(choice.charset);
}

void TFontDialog::Apply(const FontChoice& choice) {
  Take(choice, true, choice.charsetPicked);
  if (OnApply) Application->Dispatch([&] { OnApply(this); });
}

void TFontDialog::Accept(const FontChoice& choice, const std::string& faceAtOpening) {
  // A face that differs only in case, such as "Arial" against "arial", counts as unchanged, so the
  // charset is then taken only if picked.
  const bool faceChanged = QString::fromStdString(choice.face).compare(
                               QString::fromStdString(faceAtOpening), Qt::CaseInsensitive) != 0;
  Take(choice, choice.colorPicked, choice.charsetPicked || faceChanged);
}

}  // namespace velmora::kit
