// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/start/Notices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <QTranslator>

namespace velmora::kit {
namespace {

// Wraps the path in curly double quotation marks, as every notice shows its paths.
QString Path(const QString& path) {
  return QStringLiteral("\u201c%1\u201d").arg(path);
}

}  // namespace

std::optional<QString> CommandNotice(const QString& kind, const QStringList& details) {
  // An index past the end gives an empty string, so an absent detail fills its %n with nothing.
  const auto at = [&](qsizetype i) { return i < details.size() ? Path(details[i]) : QString(); };
  if (kind == QLatin1String("no-home")) {
    return QCoreApplication::translate(
        "Notices",
        "Velmora does not know where to keep your settings and texts: neither HOME nor "
        "XDG_DATA_HOME is set.\n\nStart Velmora from your desktop session, or set HOME to "
        "your home folder.");
  }
  // no-home is handled before this check because it takes no details; every kind below needs at
  // least the first.
  if (details.isEmpty()) return std::nullopt;
  // With only one detail, dangling-link and unwritable match no branch and end in nothing.
  if (kind == QLatin1String("dangling-link") && details.size() >= 2) {
    return QCoreApplication::translate(
               "Notices",
               "Velmora cannot make its folder for your settings and texts: %1 is a link to %2, "
               "which does not exist.\n\nMake the folder the link leads to, or remove the link, "
               "then start Velmora again.")
        .arg(at(0), at(1));
  }
  if (kind == QLatin1String("not-a-folder")) {
    return QCoreApplication::translate(
               "Notices",
               "Velmora cannot make its folder for your settings and texts: %1 is a file, not a "
               "folder.\n\nRename or remove that file, then start Velmora again.")
        .arg(at(0));
  }
  if (kind == QLatin1String("unwritable") && details.size() >= 2) {
    return QCoreApplication::translate(
               "Notices",
               "Velmora cannot make its folder %1 for your settings and texts: you may not write "
               "in %2.\n\nMake your home folder writable for you, or set XDG_DATA_HOME to a "
               "folder you may write in, then start Velmora again.")
        .arg(at(0), at(1));
  }
  if (kind == QLatin1String("no-copy")) {
    return QCoreApplication::translate(
               "Notices",
               "Velmora could not copy the program or its sample texts into %1.\n\nThe disc may "
               "be full: free some room, then start Velmora again.")
        .arg(at(0));
  }
  // Only the first detail is shown; a runtime folder given after it is not used.
  if (kind == QLatin1String("no-exec")) {
    return QCoreApplication::translate(
               "Notices",
               "Velmora cannot run from %1: the file system of your home does not let programs "
               "run, and there is no other folder of yours to run it from (XDG_RUNTIME_DIR is "
               "not set or not usable).\n\nStart Velmora from a desktop session, which provides "
               "XDG_RUNTIME_DIR, or ask your administrator to let programs run from your home.")
        .arg(at(0));
  }
  return std::nullopt;
}

std::optional<std::string> VanishedInstallation(const std::string& programFolder) {
  std::string link = programFolder;
  // A separator is added only when missing, so "/a/b" and "/a/b/" both give "/a/b/mandals"; an
  // empty folder gives "/mandals".
  if (link.empty() || link.back() != '/') link += '/';
  link += "mandals";
  struct stat info {};
  // lstat looks at the entry itself: anything but a symbolic link, or no entry at all, gives
  // nothing.
  if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  // stat follows the link, so success means its target exists and the installation is still there.
  if (::stat(link.c_str(), &info) == 0) return std::nullopt;  // it leads somewhere
  std::string target(4096, '\0');
  // readlink writes no terminator and returns the byte count, which the resize below keeps.
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  // A failed read (-1) or an empty target gives nothing.
  if (length <= 0) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

QString VanishedInstallationNotice(const std::string& programFolder, const std::string& target) {
  // Both paths are turned from the local 8-bit encoding into QString before being quoted.
  return QCoreApplication::translate(
             "Notices",
             "This copy of Velmora in %1 belongs to an installed Velmora that is no longer "
             "there: its pictures, %2, are gone.\n\nInstall the velmora package again and start "
             "Velmora from the menu; or, to be rid of it, remove the folder (your settings are "
             "in Config.ini and your texts in To_read there).")
      .arg(Path(QString::fromLocal8Bit(programFolder)), Path(QString::fromLocal8Bit(target)));
}

bool InstallTranslation(QCoreApplication& application, const QString& base, const QString& folder) {
  // Parented to the application, so an installed translator lives as long as it; load() tries the
  // locale's UI languages for base_<language> in folder.
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(), base, QStringLiteral("_"), folder) &&
      QCoreApplication::installTranslator(translator)) {
    return true;
  }
  // A translator that did not load or install is deleted here rather than left as a child until
  // the application ends.
  delete translator;
  return false;
}

}  // namespace velmora::kit
