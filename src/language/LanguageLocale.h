#pragma once

#include <QLocale>

namespace kvx {

// The locale of the language module in use (by its text 5), for the month names
// and number forms that the module's own patterns leave to the locale; the
// user's locale when the module's language is none the program knows.
QLocale LanguageLocale();

} // namespace kvx
