// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/fields/FileListBox.h"

#include <QFile>
#include <QPainter>

namespace velmora::kit {

TFileListBox::TFileListBox(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setFocusPolicy(Qt::StrongFocus);
}

void TFileListBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(clWindow));
  painter.setPen(ToQColor(clWindowText));
  painter.setFont(Font().ToQFont());
  // Rows lie itemHeight_ apart (13 by default), and drawing stops at the last name or at the first
  // row whose top is below the widget: in a 60-pixel box rows 0 to 4 are drawn (row 4 starts at
  // 52), and row 5 (65) is not.
  for (int i = 0; i < listing_.Count() && i * itemHeight_ < height(); ++i) {
    // The listing holds names as the system's bytes; decodeName turns them into text the way Qt
    // decodes file names.
    painter.drawText(QRect(2, i * itemHeight_, width() - 4, itemHeight_), Qt::AlignVCenter,
                     QFile::decodeName(QByteArray::fromStdString(listing_.Item(i))));
  }
}

}  // namespace velmora::kit
