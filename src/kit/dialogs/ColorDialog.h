// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The production colour dialog, which the Qt dialog driver calls.

#include <QColor>
#include <optional>

#include "kit/text/Color.h"

namespace velmora::kit {

// The explicit colour (0x00BBGGRR) of a drawable colour; alpha is dropped.
TColor TColorFromQColor(const QColor& color);

// Shows Qt's colour dialog modally, starting from `initial`, and waits for the
// user; nothing when cancelled.
std::optional<TColor> ExecuteQtColorDialog(TColor initial);

}  // namespace velmora::kit
