// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A panel: a surface in its own colour with a one-pixel raised bevel, which
// lays out the components aligned to it inside the bevel.

#include <QWidget>

#include "kit/forms/Control.h"

namespace velmora::kit {

class TPanel : public QWidget, public TControl {
 public:
  TPanel(QWidget* parent, std::string name);

  // Width of the bevel round the panel's area.
  static constexpr int kBevelWidth = 1;

 protected:
  QRect ClientArea() const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace velmora::kit
