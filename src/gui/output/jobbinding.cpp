/*
 * Forwards each control change to the main window's job settings by setting key, and sets the
 * window's modified flag on request. Settings are looked up with findSetting on every call; no
 * state is kept besides the window pointer.
 */
#include "gui/output/jobbinding.h"

#include "gui/app/mainwindow.h"

namespace kelbrin::gui {

JobSettings& JobBinding::settings() const
{
    return m_window->jobSettings();
}

void JobBinding::apply(const char* key, const QString& text, bool mark) const
{
    // An unknown key skips the value but still marks the project when mark is true.
    if (const SettingSpec* spec = findSetting(key))
        applySetting(settings(), *spec, text);
    if (mark)
        markModified();
}

void JobBinding::apply(const char* key, int value, bool mark) const
{
    apply(key, QString::number(value), mark);
}

void JobBinding::applyChecked(const char* key, bool on, bool mark) const
{
    // An unknown key returns before anything happens, so the project is not marked.
    const SettingSpec* spec = findSetting(key);
    if (!spec)
        return;
    // radios read "True"/"False", check boxes "1"/"0"
    if (spec->encoding == SettingEncoding::Radio)
        apply(key, on ? QStringLiteral("True") : QStringLiteral("False"), mark);
    else
        apply(key, on ? QStringLiteral("1") : QStringLiteral("0"), mark);
}

int JobBinding::number(const char* key) const
{
    const SettingSpec* spec = findSetting(key);
    // An unknown key reads as 0.
    return spec ? settingNumber(settings(), *spec) : 0;
}

void JobBinding::markModified() const
{
    m_window->setModified(true);
}

} // namespace kelbrin::gui
