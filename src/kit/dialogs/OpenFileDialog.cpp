// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialogs/OpenFileDialog.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "store/files/Paths.h"

namespace velmora::kit {
namespace {

// The window's own words are Qt's file dialog's, so that Qt's translations of them apply.
QString Text(const char* source) {
  // Looks the text up in the "QFileDialog" translation context, so these words follow whatever
  // translation Qt's own file dialog has loaded.
  return QCoreApplication::translate("QFileDialog", source);
}

// Uses stat, which follows symbolic links, so a link to a folder counts as a folder; a path that
// stat cannot read is not a folder.
bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder a full path lies in.
std::string ParentOf(const std::string& path) {
  // "/a/b" gives "/a", while "/a", "/" and a path without any slash all give "/".
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
std::string LastPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "*.txt;*.log" and "*.txt *.log" both give {"*.txt", "*.log"}; blank text gives no masks, which
// makes NameFilters drop the pair.
std::vector<std::string> Masks(const QString& text) {
  QString joined = text;
  joined.replace(';', ' ');
  std::vector<std::string> masks;
  for (const QString& mask : joined.split(' ', Qt::SkipEmptyParts)) {
    masks.push_back(mask.toUtf8().toStdString());
  }
  return masks;
}

constexpr int kEntryRole = Qt::UserRole;

}  // namespace

// Takes the parts two at a time: "Text|*.txt|All|*" gives ("Text", {"*.txt"}) and ("All", {"*"}),
// and the loop condition leaves out a last name that has no mask.
std::vector<NameFilter> NameFilters(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), qsizetype(filter.size())).split('|');
  std::vector<NameFilter> filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> masks = Masks(parts[i + 1]);
    if (masks.empty()) continue;
    filters.push_back({parts[i].trimmed(), std::move(masks)});
  }
  return filters;
}

std::string DefaultSuffix(std::string_view extension) {
  // Strips every leading '*' and '.', so "*.txt" and ".txt" both become "txt", and text made only
  // of those characters becomes empty.
  QString suffix = QString::fromUtf8(extension.data(), qsizetype(extension.size())).trimmed();
  while (suffix.startsWith('*') || suffix.startsWith('.')) suffix.remove(0, 1);
  return suffix.toUtf8().toStdString();
}

QString ShownName(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

OpenFileDialog::OpenFileDialog(TOpenDialog& dialog, QWidget* parent)
    : QDialog(parent),
      dialog_(dialog),
      filters_(NameFilters(dialog.Filter())),
      suffix_(DefaultSuffix(dialog.DefaultExt())) {
  // Build runs before anything else here, because EnterFolder and ShowInNameBox use the widgets it
  // creates.
  setObjectName(QString::fromStdString(dialog.Name()));
  Build();

  // A file name with a folder part opens that folder, when there is one, with the name alone
  // in the name box; otherwise the box shows the name as it is, over the initial folder.
  std::string start;
  std::string boxName = dialog.FileName();
  // For example, "docs/a.txt" opens the full path of "docs" with "a.txt" in the name box, as long
  // as that folder exists; otherwise the whole name stays and the initial folder is tried instead.
  if (boxName.find('/') != std::string::npos) {
    const std::string full = store::FullPath(boxName);
    if (IsFolder(ParentOf(full))) {
      start = ParentOf(full);
      boxName = LastPart(full);
    }
  }
  if (start.empty() && !dialog.InitialDir().empty()) {
    const std::string initial = store::FullPath(dialog.InitialDir());
    if (IsFolder(initial)) start = initial;
  }
  if (start.empty()) start = store::FullPath(".");
  // If even the starting folder can't be entered, the root is shown so that folder_ never stays
  // empty.
  if (!EnterFolder(start)) EnterFolder("/");
  // The name box records the original bytes, so a name that is not UTF-8 is confirmed unchanged
  // even though it is shown with replacement characters.
  if (!boxName.empty()) ShowInNameBox(boxName, ShownName(boxName));
  fileName_->setFocus();
}

void OpenFileDialog::Build() {
  setWindowTitle(Text("Open"));
  lookIn_ = new QComboBox(this);
  lookIn_->setObjectName(QStringLiteral("lookInCombo"));
  toParent_ = new QToolButton(this);
  toParent_->setObjectName(QStringLiteral("toParentButton"));
  toParent_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent, nullptr, this));
  toParent_->setToolTip(Text("Parent Directory"));
  toParent_->setAutoRaise(true);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("listView"));
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->installEventFilter(this);

  fileName_ = new QLineEdit(this);
  fileName_->setObjectName(QStringLiteral("fileNameEdit"));
  fileType_ = new QComboBox(this);
  fileType_->setObjectName(QStringLiteral("fileTypeCombo"));
  // Filled before the currentIndexChanged connection further down, so adding the first item does
  // not reread a folder that has not been set yet.
  for (const NameFilter& filter : filters_) fileType_->addItem(filter.name);

  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  QPushButton* open = buttons->addButton(Text("&Open"), QDialogButtonBox::AcceptRole);
  // Qt's file dialog takes its Cancel from the platform's standard buttons.
  buttons->addButton(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                     QDialogButtonBox::RejectRole);
  open->setDefault(true);

  auto* lookInLabel = new QLabel(Text("Look in:"), this);
  lookInLabel->setBuddy(lookIn_);
  auto* fileNameLabel = new QLabel(Text("File &name:"), this);
  fileNameLabel->setBuddy(fileName_);
  auto* fileTypeLabel = new QLabel(Text("Files of type:"), this);
  fileTypeLabel->setBuddy(fileType_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(lookInLabel, 0, 0);
  grid->addWidget(lookIn_, 0, 1);
  grid->addWidget(toParent_, 0, 2);
  grid->addWidget(list_, 1, 0, 1, 3);
  grid->addWidget(fileNameLabel, 2, 0);
  grid->addWidget(fileName_, 2, 1);
  grid->addWidget(fileTypeLabel, 3, 0);
  grid->addWidget(fileType_, 3, 1);
  grid->addWidget(buttons, 2, 2, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  resize(560, 360);

  // Each entry's data holds the folder's bytes, which the call turns back into a path, so a folder
  // whose name is not UTF-8 is entered by its real name.
  connect(lookIn_, &QComboBox::activated, this,
          [this](int index) { EnterFolder(lookIn_->itemData(index).toByteArray().toStdString()); });
  connect(toParent_, &QToolButton::clicked, this, [this] { EnterFolder(ParentOf(folder_)); });
  // Choosing a file with the keyboard or mouse copies its name into the name box; choosing a
  // folder leaves the box as it was.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty()) ItemChosen(selected.first());
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, &OpenFileDialog::ItemOpened);
  // A new file type rereads the same folder with that type's masks.
  connect(fileType_, &QComboBox::currentIndexChanged, this, [this] { ReadFolder(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &OpenFileDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &OpenFileDialog::reject);
}

bool OpenFileDialog::EnterFolder(const std::string& folder) {
  const std::string full = store::FullPath(folder);
  // If it fails, folder_, the list and the combo box are all left unchanged.
  if (full.empty() || !IsFolder(full)) return false;
  folder_ = full;
  ReadFolder();
  lookIn_->clear();
  // Walks up to the root: "/home/u" adds "/home/u", then "/home", then "/", so index 0 is always
  // the current folder.
  for (std::string up = folder_;; up = ParentOf(up)) {
    lookIn_->addItem(ShownName(up), QByteArray::fromStdString(up));
    if (up == "/") break;
  }
  lookIn_->setCurrentIndex(0);
  toParent_->setEnabled(folder_ != "/");
  return true;
}

void OpenFileDialog::ReadFolder() {
  const int filter = fileType_->currentIndex();
  // With no filters the index is -1, and every entry is shown with the mask "*".
  const std::vector<std::string> masks = filter >= 0 && filter < static_cast<int>(filters_.size())
                                             ? filters_[static_cast<std::size_t>(filter)].masks
                                             : std::vector<std::string>{"*"};
  entries_ = store::FolderEntries(folder_, masks);
  list_->clear();
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon, nullptr, this);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto* item = new QListWidgetItem(entries_[i].folder ? folderIcon : fileIcon,
                                     ShownName(entries_[i].name), list_);
    // Each item stores its position in entries_, which is how the handlers and accept() get back
    // to the entry's bytes and whether it is a folder.
    item->setData(kEntryRole, static_cast<int>(i));
  }
}

void OpenFileDialog::ItemChosen(QListWidgetItem* item) {
  const auto& entry = entries_[static_cast<std::size_t>(item->data(kEntryRole).toInt())];
  if (!entry.folder) ShowInNameBox(entry.name, item->text());
}

void OpenFileDialog::ItemOpened(QListWidgetItem* item) {
  const auto& entry = entries_[static_cast<std::size_t>(item->data(kEntryRole).toInt())];
  if (entry.folder) {
    EnterFolder(store::JoinPath(folder_, entry.name));
    return;
  }
  ShowInNameBox(entry.name, item->text());
  // It goes through accept(), so Confirm can still refuse the file and keep the window open.
  accept();
}

void OpenFileDialog::ShowInNameBox(const std::string& bytes, const QString& shown) {
  boxBytes_ = bytes;
  boxShown_ = shown;
  fileName_->setText(shown);
}

std::string OpenFileDialog::TypedBytes() const {
  const QString typed = fileName_->text();
  // As long as the text is what ShowInNameBox put there, it stands for the stored bytes. Otherwise
  // the first entry shown with the same text wins, and only then the typed text's UTF-8.
  if (typed == boxShown_) return boxBytes_;
  for (const store::FolderEntry& entry : entries_) {
    if (ShownName(entry.name) == typed) return entry.name;
  }
  return typed.toUtf8().toStdString();
}

void OpenFileDialog::accept() {
  // Enter on a folder of the list enters it.
  if (list_->hasFocus()) {
    if (const QListWidgetItem* item = list_->currentItem(); item && item->isSelected()) {
      const auto& entry = entries_[static_cast<std::size_t>(item->data(kEntryRole).toInt())];
      if (entry.folder) {
        EnterFolder(store::JoinPath(folder_, entry.name));
        return;
      }
    }
  }
  // Pressing OK with an empty name box does nothing.
  if (fileName_->text().isEmpty()) return;
  std::string path = TypedBytes();
  // An absolute name is used as typed; a relative one is joined to the folder being shown.
  path = store::FullPath(path.front() == '/' ? path : store::JoinPath(folder_, path));
  if (IsFolder(path)) {
    EnterFolder(path);
    // A typed folder is entered and the name box is cleared, and the window stays open.
    ShowInNameBox({}, {});
    return;
  }
  // The check looks only at the last part, so "notes" becomes "notes.txt" while "a.b" stays the
  // same, even inside a folder whose name has a dot.
  if (!suffix_.empty() && LastPart(path).find('.') == std::string::npos) path += '.' + suffix_;
  if (dialog_.Confirm(path)) QDialog::accept();
}

bool OpenFileDialog::eventFilter(QObject* watched, QEvent* event) {
  // Backspace in the list goes up one folder and the key is consumed; at the root it just shows
  // the root again.
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
    EnterFolder(ParentOf(folder_));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velmora::kit
