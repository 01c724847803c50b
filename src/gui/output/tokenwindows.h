#pragma once
// The settings windows of the [Counter], [Date] and [Time] tokens. They are
// made once with the main window and only hidden between uses, so that their
// settings (held in the job's settings) stay for the whole run. Each is shown
// modally and answers through strResponse(): "OK" or "Cancel". The close box
// and Escape act as Cancel.
#include "gui/output/jobbinding.h"

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace kelbrin::gui {

class DigitSpin;

class TokenWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the window modally; returns strResponse() afterwards.
    QString ask();
    const QString& strResponse() const { return m_response; }
    // Shows the job's values.
    virtual void refresh() = 0;

    void done(int result) override;

protected:
    TokenWindow(
        const JobBinding& binding, const char* name, const QString& caption, QWidget* owner);
    // Adds the OK and Cancel buttons below the settings group.
    void finishLayout(QWidget* settingsGroup);
    // What Cancel does besides answering "Cancel".
    virtual void onCancel() { }

    JobBinding m_binding;
    bool m_updating = false;

private:
    QString m_response;
};

// frmCounter: the counter's digit count and start value. Cancel keeps the
// changes made in the window.
class CounterWindow : public TokenWindow {
    Q_OBJECT
public:
    CounterWindow(const JobBinding& binding, QWidget* owner);
    void refresh() override;

private:
    QRadioButton* m_digits[4] {};
    DigitSpin* m_specify = nullptr;
    DigitSpin* m_start = nullptr;
    QString m_lastDigitCount;
    QString m_lastCounterStart;
};

// frmDate: the photo's or today's date, and its format. Cancel puts both back
// to their defaults.
class DateWindow : public TokenWindow {
    Q_OBJECT
public:
    DateWindow(const JobBinding& binding, QWidget* owner);
    void refresh() override;

protected:
    void onCancel() override;

private:
    QRadioButton* m_photoDate = nullptr;
    QRadioButton* m_currentDate = nullptr;
    QComboBox* m_format = nullptr;
};

// frmTime: the photo's or the current time. Cancel selects the current time.
class TimeWindow : public TokenWindow {
    Q_OBJECT
public:
    TimeWindow(const JobBinding& binding, QWidget* owner);
    void refresh() override;

protected:
    void onCancel() override;
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* m_photoTime = nullptr;
    QRadioButton* m_currentTime = nullptr;
};

} // namespace kelbrin::gui
