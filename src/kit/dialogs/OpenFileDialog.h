// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open dialog's window: a folder's entries read by their bytes, so that a name which is not
// UTF-8 is shown (with replacement characters) and confirmed as the bytes it is, and the open
// dialog's close query asked before the window closes on a confirmed file.

#include <QDialog>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "kit/dialogs/Dialogs.h"
#include "store/files/FolderListing.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace velmora::kit {

// One filter of a "name|mask|name|mask" filter: its shown name and its masks, which may be
// joined by ";". A pair whose masks are blank, and a trailing name without a mask, are dropped.
struct NameFilter {
  QString name;
  std::vector<std::string> masks;
  bool operator==(const NameFilter&) const = default;
};
std::vector<NameFilter> NameFilters(std::string_view filter);
// The default extension given as "txt", ".txt" or "*.txt", as "txt".
std::string DefaultSuffix(std::string_view extension);
// A name's bytes as the window shows them: UTF-8, with a replacement character where the bytes
// are not UTF-8.
QString ShownName(std::string_view bytes);

// The modal window behind TOpenDialog::Execute; tests build it without running it, choose or
// type a name and call accept().
class OpenFileDialog : public QDialog {
 public:
  explicit OpenFileDialog(TOpenDialog& dialog, QWidget* parent = nullptr);

  // The folder shown, by its bytes, without a trailing separator unless it is the root.
  const std::string& Folder() const { return folder_; }
  // What the list shows of it, in the list's order.
  const std::vector<store::FolderEntry>& Entries() const { return entries_; }
  const std::vector<NameFilter>& Filters() const { return filters_; }
  const std::string& Suffix() const { return suffix_; }

  // Shows another folder (a full path); false, showing the same one, when it is no folder.
  bool EnterFolder(const std::string& folder);

  // The name box's text confirmed (or the folder on which the list stands entered): a name of
  // the list stands for its own bytes; a typed folder is entered; a name without an extension
  // gets the default one. TOpenDialog::Confirm runs with the file's full path, and the window
  // closes when it allows.
  void accept() override;

 private:
  void Build();
  void ReadFolder();
  void ItemChosen(QListWidgetItem* item);
  void ItemOpened(QListWidgetItem* item);
  // The bytes the name box's text stands for.
  std::string TypedBytes() const;
  // Puts a name into the name box, standing for `bytes`.
  void ShowInNameBox(const std::string& bytes, const QString& shown);
  bool eventFilter(QObject* watched, QEvent* event) override;

  TOpenDialog& dialog_;
  std::vector<NameFilter> filters_;
  std::string suffix_;
  std::string folder_;
  std::vector<store::FolderEntry> entries_;
  // The bytes behind the name box's text while it still shows what was put into it.
  std::string boxBytes_;
  QString boxShown_;

  QComboBox* lookIn_ = nullptr;
  QToolButton* toParent_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QComboBox* fileType_ = nullptr;
};

}  // namespace velmora::kit
