#pragma once
// The window's language: the program's own translation, built in as a
// resource (:/i18n/kelbrin_<language>.qm), and Qt's for its standard buttons
// and dialogs (qtbase_<language>.qm in Qt's translations folder), both for
// the user's languages in order of preference (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). A language with no translation leaves the window in
// English, the language of the sources.
//
// Texts only: number and date formats follow the locale as before, and the
// command line never installs a translation, so that its output, reports and
// logs stay English.
#include <QLocale>
#include <QTranslator>

namespace kelbrin::gui {

// Installs the translations for `locale` on construction and removes them
// again on destruction. Created on the GUI thread after the application
// object; windows made while it lives speak its language.
class Translations {
public:
    explicit Translations(const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the program's own translation was found and installed.
    bool programTranslated() const { return m_programInstalled; }
    // Whether Qt's own translation was found and installed.
    bool qtTranslated() const { return m_qtInstalled; }

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
};

} // namespace kelbrin::gui
