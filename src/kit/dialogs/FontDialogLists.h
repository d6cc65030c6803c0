// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the font dialog's lists offer, row by row (the scripts with their
// samples, the styles, the sizes, the colours' names, in the user's language),
// and the row that stands for a font's style, colour or script.

#include <QStringList>
#include <vector>

#include "kit/text/Color.h"
#include "kit/text/Font.h"

namespace velmora::kit {

// One entry of the dialog's script list, with the text its sample shows.
struct NamedScript {
  const char* name;
  TFontCharset charset;
  const char* sample;
};

// The scripts, in the list's order; the colour list offers kStandardColors.
const std::vector<NamedScript>& FontDialogScripts();

// The largest size the size box takes, the classic limit of font dialogs.
inline constexpr int kMaxPoints = 1638;

// The rows of the style, size, colour and script lists; the colour list's are
// the names of kStandardColors, in their order.
QStringList StyleRows();
QStringList SizeRows();
QStringList ColorRows();
QStringList ScriptRows();

// The style list's row of a style: bold adds 2 and italic adds 1.
int StyleRow(bool bold, bool italic);
// The row of the colour list that carries `color`, or -1.
int ColorRow(TColor color);
// The row of the script list that carries `charset`, or -1.
int ScriptRow(TFontCharset charset);

}  // namespace velmora::kit
