// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of the file names in a folder. It lies outside what the window
// shows; the program reads its names.

#include <QWidget>

#include "kit/forms/Control.h"
#include "store/files/FolderListing.h"

namespace velmora::kit {

class TFileListBox : public QWidget, public TControl {
 public:
  TFileListBox(QWidget* parent, std::string name);

  const store::FolderListing& Items() const { return listing_; }
  const std::string& Directory() const { return listing_.Directory(); }
  // Reads the folder's names (and makes it the current directory).
  void SetDirectory(const std::string& folder) {
    listing_.SetDirectory(folder);
    update();
  }
  void SetItemHeight(int height) { itemHeight_ = height; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  store::FolderListing listing_;
  int itemHeight_ = 13;
};

}  // namespace velmora::kit
