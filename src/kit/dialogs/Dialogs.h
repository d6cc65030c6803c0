// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open and font dialogs as the program sees them: their settings, what a
// confirmed choice puts into them, and their events. Showing them is the
// dialog driver's work (see Seams.h), so tests can play the user.

#include <functional>
#include <string>

#include "kit/forms/Component.h"
#include "kit/text/Font.h"

namespace velmora::kit {

class TOpenDialog : public TComponent {
 public:
  using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

  explicit TOpenDialog(std::string name) : TComponent(std::move(name)) {}

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(std::string folder) { initialDir_ = std::move(folder); }
  // "name|mask" pairs, separated by "|".
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(std::string ext) { defaultExt_ = std::move(ext); }

  TCloseQueryEvent OnCanClose;

  // Shows the dialog and waits for the user; true when a file was confirmed.
  bool Execute();

  // The user confirmed `fullPath`: it becomes the file name and the close
  // query runs (a failure there is reported). Returns whether the dialog may
  // close.
  bool Confirm(const std::string& fullPath);

 private:
  std::string fileName_;
  std::string initialDir_;
  std::string filter_;
  std::string defaultExt_;
};

// What stands selected in the font dialog when the user presses a button.
struct FontChoice {
  std::string face;
  int height = -11;  // pixels, negative: the character height
  TFontStyles style;
  TColor color = clBlack;
  TFontCharset charset = DEFAULT_CHARSET;
  bool colorPicked = false;    // the user chose a colour during this showing
  bool charsetPicked = false;  // the user chose a script during this showing
};

// `font` with the choice taken into it: face, height and style always, the colour and the
// character set when asked for.
TFont WithChoice(TFont font, const FontChoice& choice, bool takeColor, bool takeCharset);

class TFontDialog : public TComponent {
 public:
  explicit TFontDialog(std::string name) : TComponent(std::move(name)) {}

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_ = font; }

  TNotifyEvent OnApply;

  // Shows the dialog, starting from its own font, and waits for the user.
  bool Execute();

  // Apply: face, height, style and the selected colour go into the font, the
  // character set only when a script was picked; then the Apply event runs.
  void Apply(const FontChoice& choice);
  // OK: as Apply, but the colour only when one was picked, and the character
  // set also when the face differs (ignoring case) from `faceAtOpening`.
  void Accept(const FontChoice& choice, const std::string& faceAtOpening);

 private:
  TFont font_;
};

}  // namespace velmora::kit
