// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/text/Color.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <array>
#include <optional>

namespace velmora::kit {
namespace {

// Conventional values for the system colours the desktop palette has no role for.
constexpr std::array<QRgb, 31> kConventional = {
    0xFFC8C8C8,  // 0 scroll bar
    0xFF000000,  // 1 desktop background
    0xFF99B4D1,  // 2 active caption
    0xFFBFCDDB,  // 3 inactive caption
    0xFFF0F0F0,  // 4 menu
    0xFFFFFFFF,  // 5 window
    0xFF646464,  // 6 window frame
    0xFF000000,  // 7 menu text
    0xFF000000,  // 8 window text
    0xFF000000,  // 9 caption text
    0xFFB4B4B4,  // 10 active border
    0xFFF4F7FC,  // 11 inactive border
    0xFFABABAB,  // 12 application workspace
    0xFF0078D7,  // 13 highlight
    0xFFFFFFFF,  // 14 highlight text
    0xFFF0F0F0,  // 15 button face
    0xFFA0A0A0,  // 16 button shadow
    0xFF6D6D6D,  // 17 grey text
    0xFF000000,  // 18 button text
    0xFF000000,  // 19 inactive caption text
    0xFFFFFFFF,  // 20 button highlight
    0xFF696969,  // 21 3D dark shadow
    0xFFE3E3E3,  // 22 3D light
    0xFF000000,  // 23 info text
    0xFFFFFFE1,  // 24 info background
    0xFF000000,  // 25 (unused)
    0xFF0066CC,  // 26 hot light
    0xFFB9D1EA,  // 27 gradient active caption
    0xFFD7E4F2,  // 28 gradient inactive caption
    0xFF3399FF,  // 29 menu highlight
    0xFFF0F0F0,  // 30 menu bar
};

std::optional<QPalette::ColorRole> PaletteRole(int index) {
  switch (index) {
    case 5:
      return QPalette::Base;
    case 8:
      return QPalette::Text;
    case 13:
      return QPalette::Highlight;
    case 14:
      return QPalette::HighlightedText;
    case 15:
      return QPalette::Button;
    case 16:
      return QPalette::Dark;
    case 17:
      return QPalette::PlaceholderText;
    case 18:
      return QPalette::ButtonText;
    case 20:
      return QPalette::Light;
    case 21:
      return QPalette::Shadow;
    case 22:
      return QPalette::Midlight;
    case 23:
      return QPalette::ToolTipText;
    case 24:
      return QPalette::ToolTipBase;
    default:
      return std::nullopt;
  }
}

QColor SystemQColor(int index) {
  if (auto role = PaletteRole(index); role && qApp) {
    return QApplication::palette().color(QPalette::Active, *role);
  }
  if (index >= 0 && index < int(kConventional.size())) return QColor::fromRgb(kConventional[index]);
  return QColor(Qt::black);
}

}  // namespace

QColor ToQColor(TColor color, TColor fallback) {
  if (color == clDefault) {
    return fallback == clDefault ? SystemQColor(5) : ToQColor(fallback, clWindow);
  }
  if (color < 0) return SystemQColor(color & 0xFF);
  const auto value = static_cast<std::uint32_t>(color);
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QIcon ColorSwatch(TColor color, QSize size) {
  QPixmap swatch(size);
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  painter.fillRect(QRect(QPoint(0, 0), size), ToQColor(color));
  painter.setPen(QColor(0, 0, 0, 150));
  painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
  painter.end();
  return QIcon(swatch);
}

}  // namespace velmora::kit
