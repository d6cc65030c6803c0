// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program and its `velmora` command tell the user when they cannot start: the texts of
// their windows, each saying what went wrong and what to do, translatable (context
// "Notices"), and the loading of the translations for the user's language.

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace velmora::kit {

// The window text for one of the command's failures, by the kind the command names it with, the
// paths it gives filled in; nothing for a kind not known or a detail missing. The kinds:
//   no-home                    neither XDG_DATA_HOME nor HOME is set
//   dangling-link  link target  a folder on the way is a link to nothing
//   not-a-folder   path         the program folder, or a folder on the way, is a file
//   unwritable     folder above the program folder cannot be made in the folder above it
//   no-copy        folder       the program or the sample texts could not be copied there
//   no-exec        folder [runtime]  the home does not let programs run, and no other folder
//                               (under $XDG_RUNTIME_DIR) could be used
std::optional<QString> CommandNotice(const QString& kind, const QStringList& details);

// When the program folder's `mandals` is a link to a folder that is not there, as it is in a
// user's program folder after the package was removed: where the link leads.
std::optional<std::string> VanishedInstallation(const std::string& programFolder);
// The window text saying that this copy's installed program is gone.
QString VanishedInstallationNotice(const std::string& programFolder, const std::string& target);

// Installs the translation `base`_<language>.qm for the user's language from `folder` (by
// default the resources' /i18n), when there is one; English needs none. Returns whether one was
// installed.
bool InstallTranslation(QCoreApplication& application, const QString& base,
                        const QString& folder = QStringLiteral(":/i18n"));

}  // namespace velmora::kit
