#include "kit/dialogs/OpenFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace velmora::kit {
namespace {

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QStringList QtNameFilters(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), qsizetype(filter.size())).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // Qt reads the masks from the last parentheses, separated by blanks; the
    // shown name loses them again through HideNameFilterDetails.
    QString masks = parts[i + 1];
    masks.replace(';', ' ');
    masks = masks.simplified();
    if (masks.isEmpty()) continue;
    filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), masks);
  }
  return filters;
}

QString QtDefaultSuffix(std::string_view extension) {
  QString suffix = QString::fromUtf8(extension.data(), qsizetype(extension.size())).trimmed();
  while (suffix.startsWith('*') || suffix.startsWith('.')) suffix.remove(0, 1);
  return suffix;
}

OpenFileDialog::OpenFileDialog(TOpenDialog& dialog, QWidget* parent)
    : QFileDialog(parent), dialog_(dialog) {
  setObjectName(QString::fromStdString(dialog.Name()));
  // Qt's own widgets behave the same on every desktop, and they let accept()
  // below run the close query before the window goes.
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::HideNameFilterDetails);
  setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name need not exist.
  setFileMode(QFileDialog::AnyFile);
  const QStringList filters = QtNameFilters(dialog.Filter());
  if (!filters.isEmpty()) setNameFilters(filters);
  setDefaultSuffix(QtDefaultSuffix(dialog.DefaultExt()));
  if (!dialog.InitialDir().empty()) setDirectory(PathText(dialog.InitialDir()));
  // A file name with a folder part opens that folder instead (Qt's rule).
  if (!dialog.FileName().empty()) selectFile(PathText(dialog.FileName()));
}

void OpenFileDialog::accept() {
  // Qt adds the default extension to a typed folder name before it looks
  // whether the name is a folder, so a typed folder is entered here first.
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    const QString typed = edit->text().trimmed();
    const QFileInfo folder(directory(), typed);
    if (!typed.isEmpty() && !typed.contains('"') && folder.isDir()) {
      setDirectory(folder.absoluteFilePath());
      edit->clear();
      return;
    }
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return;
  const QFileInfo chosen(files.first());
  if (chosen.isDir()) {
    QFileDialog::accept();
    return;
  }
  const QString fullPath = QDir::cleanPath(chosen.absoluteFilePath());
  // Qt's own accept() may still refuse a name it finds too long; the query
  // has run by then, so the window closes here whatever Qt would say.
  if (dialog_.Confirm(QFile::encodeName(fullPath).toStdString())) {
    QDialog::accept();  // NOLINT(bugprone-parent-virtual-call): past QFileDialog's own checks
  }
}

}  // namespace velmora::kit
