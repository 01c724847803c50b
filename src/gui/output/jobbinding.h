#pragma once
// What every output control does with a change: the value goes into the
// main window's job settings through applySetting (so that the control's own
// reactions follow: presets, radio groups, clamps, slider labels), and the
// project is marked modified unless the control is one that does not mark it.
#include "core/output/jobsettings.h"

#include <QString>

namespace kelbrin::gui {

class MainWindow;

class JobBinding {
public:
    explicit JobBinding(MainWindow* window)
        : m_window(window)
    {
    }

    JobSettings& settings() const;
    // Sets one value by its control's name; `markModified` sets the flag.
    void apply(const char* key, const QString& text, bool markModified = true) const;
    void apply(const char* key, int value, bool markModified = true) const;
    void applyChecked(const char* key, bool on, bool markModified = true) const;
    // A list's index or a slider's value as its control shows it.
    int number(const char* key) const;
    void markModified() const;
    MainWindow* window() const { return m_window; }

private:
    MainWindow* m_window;
};

// Shows values in controls without their change handlers reacting: handlers
// return at once while an Updating guard of their box is alive.
class Updating {
public:
    explicit Updating(bool& flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~Updating() { m_flag = m_previous; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace kelbrin::gui
