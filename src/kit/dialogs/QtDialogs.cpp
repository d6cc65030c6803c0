// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "kit/dialogs/ColorDialog.h"
#include "kit/dialogs/FontDialogWindow.h"
#include "kit/dialogs/OpenFileDialog.h"
#include "kit/forms/Seams.h"

namespace velmora::kit {
namespace {

// Runs the real dialogs modally over the active window; their own event loop
// keeps every timer of the program running while they are up.
class QtDialogDriver final : public DialogDriver {
 public:
  bool ExecuteOpen(TOpenDialog& dialog) override {
    OpenFileDialog window(dialog, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
  }

  bool ExecuteFont(TFontDialog& dialog) override {
    FontDialogWindow window(dialog, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
  }

  std::optional<TColor> ExecuteColor(TColor initial) override {
    return ExecuteQtColorDialog(initial);
  }
};

}  // namespace

std::unique_ptr<DialogDriver> MakeQtDialogDriver() {
  return std::make_unique<QtDialogDriver>();
}

}  // namespace velmora::kit
