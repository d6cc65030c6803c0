// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A multi-line edit that holds the text being presented. It lies outside
// what the window shows but keeps its place in the tab order, so keys typed
// while it has the focus edit its text.

#include <QWidget>

#include "kit/forms/Control.h"
#include "store/text/TextStore.h"

namespace velmora::kit {

class TMemo : public QWidget, public TControl {
 public:
  TMemo(QWidget* parent, std::string name);

  store::TextStore& Lines() { return lines_; }
  const store::TextStore& Lines() const { return lines_; }
  // Line i as characters: UTF-8 text as it is, 8-bit text by the font's character set.
  QString LineText(int i) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string KeyBytes(const QString& text) const;

  store::TextStore lines_;
};

}  // namespace velmora::kit
