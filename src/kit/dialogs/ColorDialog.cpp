// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialogs/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>

namespace velmora::kit {

TColor TColorFromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

std::optional<TColor> ExecuteQtColorDialog(TColor initial) {
  // The modal dialog sits over the window the user is working in; its own
  // event loop keeps the program's timers running while it is open.
  QColorDialog dialog(ToQColor(initial), QApplication::activeWindow());
  // Qt's own dialog looks and behaves the same on every desktop.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TColorFromQColor(dialog.selectedColor());
}

}  // namespace velmora::kit
