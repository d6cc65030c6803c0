// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's language: the program's own words and Qt's, through Qt's translators, Russian
// under a Russian locale and English under any other. The specified captions and messages are
// literal and never pass through here.

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora::kit {

// The language the program speaks under `locale`: "ru" or "en".
QString LanguageOf(const QLocale& locale);

// Installs the translators for a locale while it lives: the program's own (built into the
// program) and Qt's for its dialogs and buttons, where the system has them.
class Translations {
 public:
  explicit Translations(const QLocale& locale);
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  const QString& Language() const { return language_; }
  // Whether Qt's own translations for the language were found.
  bool HasQtTranslations() const { return qtLoaded_; }

 private:
  QString language_;
  QTranslator program_;
  QTranslator qt_;
  bool programLoaded_ = false;
  bool qtLoaded_ = false;
};

// A text of the program's own in the user's language, in UTF-8. `context` groups the texts of
// one window or component in the translation files; lupdate finds the calls as it finds Qt's
// translate() (translations/CMakeLists.txt).
std::string Tr(const char* context, const char* source);

// `text` with %1, %2, … replaced by the arguments' bytes, as they are (a path that is not UTF-8
// keeps its bytes).
std::string Format(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace velmora::kit
