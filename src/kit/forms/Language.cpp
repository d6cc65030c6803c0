// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/forms/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace velmora::kit {

QString LanguageOf(const QLocale& locale) {
  return locale.language() == QLocale::Russian ? QStringLiteral("ru") : QStringLiteral("en");
}

Translations::Translations(const QLocale& locale) : language_(LanguageOf(locale)) {
  // The program's words are built into it (the build compiles translations/*.ts), so that a copy
  // of the executable alone speaks the user's language.
  programLoaded_ = program_.load(QStringLiteral(":/i18n/velmora_") + language_);
  if (programLoaded_) QCoreApplication::installTranslator(&program_);
  qtLoaded_ = qt_.load(QStringLiteral("qtbase_") + language_,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (qtLoaded_) QCoreApplication::installTranslator(&qt_);
}

Translations::~Translations() {
  if (qtLoaded_) QCoreApplication::removeTranslator(&qt_);
  if (programLoaded_) QCoreApplication::removeTranslator(&program_);
}

std::string Tr(const char* context, const char* source) {
  return QCoreApplication::translate(context, source).toStdString();
}

std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto number = std::size_t(text[i + 1] - '1');
      if (number < args.size()) {
        out += args.begin()[number];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace velmora::kit
