#include "gui/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kelbrin::gui {

Translations::Translations(const QLocale& locale)
{
    if (m_program.load(
            locale, QStringLiteral("kelbrin"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        m_programInstalled = QCoreApplication::installTranslator(&m_program);
    // Qt's own texts in the language the program's translation was found
    // for (the first of the user's languages it has), so that the buttons of
    // a dialog never speak another language than the dialog.
    if (m_programInstalled
        && m_qt.load(QLocale(m_program.language()), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
}

Translations::~Translations()
{
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_programInstalled)
        QCoreApplication::removeTranslator(&m_program);
}

} // namespace kelbrin::gui
