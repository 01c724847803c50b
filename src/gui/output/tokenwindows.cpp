/*
 * Builds the [Counter], [Date] and [Time] settings windows and ties their controls to the job's
 * settings through a JobBinding. Each window lays out its own group, then finishLayout adds OK and
 * Cancel. Change handlers write into the binding but return early while m_updating is set, and
 * refresh() holds that flag while it copies the settings into the controls. ask() clears the
 * answer, refreshes and runs the window modally; done() records "OK" or "Cancel" and calls
 * onCancel() for the latter.
 */
#include "gui/output/tokenwindows.h"

#include "gui/output/digitedit.h"
#include "gui/output/widgetmaking.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelbrin::gui {

namespace {

// The largest counter start value; it matches the six-character limit of the start box and is
// where its arrows wrap.
constexpr int kCounterMax = 999999;

QGroupBox* settingsGroup(QWidget* parent)
{
    return make::named(new QGroupBox(TokenWindow::tr("Settings"), parent), "gbSettings");
}

} // namespace

// --- TokenWindow ----------------------------------------------------------------

TokenWindow::TokenWindow(
    const JobBinding& binding, const char* name, const QString& caption, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_binding(binding)
{
    // The flags above leave a title bar with only a close box, and a fixed frame on Windows.
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setModal(true);
}

void TokenWindow::finishLayout(QWidget* group)
{
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize pins the window to its layout's size hint, so it cannot be resized by hand and
    // follows its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = make::named(new QPushButton(tr("OK"), this), "cmdOK");
    auto* cancel = make::named(new QPushButton(tr("Cancel"), this), "cmdCancel");
    ok->setDefault(true);
    // Cancel never becomes the default button when it has the focus, so Enter always presses OK.
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TokenWindow::ask()
{
    m_response.clear();
    // Refreshed before each showing, because the window is only hidden between uses and the job's
    // settings may have changed meanwhile.
    refresh();
    exec();
    return m_response;
}

void TokenWindow::done(int result)
{
    // OK, Cancel, the close box and Escape all end here; the window is only
    // hidden and keeps its state for the next time.
    if (result == QDialog::Accepted) {
        m_response = QStringLiteral("OK");
    } else {
        m_response = QStringLiteral("Cancel");
        // onCancel runs while m_updating is clear, so the control changes it makes reach the
        // binding through their handlers.
        onCancel();
    }
    QDialog::done(result);
}

// --- frmCounter -------------------------------------------------------------------

CounterWindow::CounterWindow(const JobBinding& binding, QWidget* owner)
    : TokenWindow(binding, "frmCounter", tr("Counter"), owner)
{
    QGroupBox* group = settingsGroup(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(make::label("lblCounterFormat", tr("Counter Format: "), group), 0, 0, 1, 3);
    // The names double as the keys handed to applyChecked, and their order matches the choices
    // list in refresh().
    const char* const names[] = { "rb1Digit", "rb2Digit", "rb3Digit", "rbSpecify" };
    const QString captions[] = { tr("1 digit (eg. 1, 15)"), tr("2 digits (eg. 01, 15)"),
        tr("3 digits (eg. 001, 015)"), tr("Specify") };
    // The group keeps the four buttons mutually exclusive.
    auto* digits = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_digits[i] = make::radio(names[i], captions[i], group);
        digits->addButton(m_digits[i]);
        // Rows 1 to 4; the first three span all three columns, while Specify keeps to column 0 so
        // the digit box can sit beside it in column 1.
        grid->addWidget(m_digits[i], i + 1, 0, 1, i == 3 ? 1 : 3);
    }
    m_specify = new DigitSpin("txtSpecify", "cmdDigitUp", "cmdDigitDown", group);
    // Two characters hold the 1 to 10 digit count.
    m_specify->edit()->setMaxLength(2);
    m_specify->edit()->setFixedWidth(40);
    grid->addWidget(m_specify, 4, 1, Qt::AlignLeft);
    grid->addWidget(make::label("lblStartValue", tr("Counter start value: "), group), 5, 0);
    m_start = new DigitSpin("txtCounterStart", "cmdCounterStartUp", "cmdCounterStartDown", group);
    m_start->edit()->setMaxLength(6);
    m_start->edit()->setFixedWidth(70);
    grid->addWidget(m_start, 5, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    finishLayout(group);

    for (int i = 0; i < 4; ++i) {
        connect(m_digits[i], &QRadioButton::toggled, this, [this, key = names[i]](bool on) {
            // Only the button being turned on acts, so a change of choice writes once, not also
            // for the button turned off.
            if (m_updating || !on)
                return;
            m_binding.applyChecked(key, true);
            // Refreshing after the write lets refresh() enable or disable the digit box from
            // digitCountEnabled().
            refresh();
        });
    }

    DigitEdit* specify = m_specify->edit();
    connect(specify, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An emptied box writes nothing; the focus-loss handler below puts the last value back.
        if (m_updating || text.isEmpty())
            return;
        // the 1 .. 10 clamp is the setting's own
        m_binding.apply("txtSpecify", text);
        refresh();
    });
    // The text on entering is kept for restoring an emptied box; the restoring setText raises
    // textChanged, which writes that value again.
    connect(specify, &DigitEdit::focusEntered, this,
        [this, specify] { m_lastDigitCount = specify->text(); });
    connect(specify, &DigitEdit::focusLeft, this, [this, specify] {
        if (specify->text().isEmpty())
            specify->setText(m_lastDigitCount);
    });
    connect(m_specify->upButton(), &QToolButton::clicked, this, [this, specify] {
        // At 10 the text stays as it is, while 4 becomes 5; a changed text reaches the binding
        // through the textChanged handler above.
        if (specify->number() < 10)
            specify->setText(QString::number(specify->number() + 1));
        m_binding.markModified();
    });
    connect(m_specify->downButton(), &QToolButton::clicked, this, [this, specify] {
        // The down arrow stops at 1: 2 becomes 1, 1 stays 1.
        if (specify->number() > 1)
            specify->setText(QString::number(specify->number() - 1));
        m_binding.markModified();
    });

    DigitEdit* start = m_start->edit();
    connect(start, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_updating || text.isEmpty())
            return;
        m_binding.apply("txtCounterStart", text);
    });
    connect(start, &DigitEdit::focusEntered, this,
        [this, start] { m_lastCounterStart = start->text(); });
    connect(start, &DigitEdit::focusLeft, this, [this, start] {
        if (start->text().isEmpty())
            start->setText(m_lastCounterStart);
    });
    // The arrows wrap from one end of the range to the other.
    connect(m_start->upButton(), &QToolButton::clicked, this, [this, start] {
        const int n = start->number();
        // 999999 goes to 0 and 41 to 42; setText then reaches the binding through textChanged.
        start->setText(QString::number(n >= kCounterMax ? 0 : n + 1));
        m_binding.markModified();
    });
    connect(m_start->downButton(), &QToolButton::clicked, this, [this, start] {
        const int n = start->number();
        // 0 goes to 999999 and 42 to 41.
        start->setText(QString::number(n <= 0 ? kCounterMax : n - 1));
        m_binding.markModified();
    });
}

void CounterWindow::refresh()
{
    // The guard is taken over m_updating for the whole refresh, since the change handlers above
    // return while it is set; without it, showing the settings would write them back and call
    // refresh() again.
    const Updating guard(m_updating);
    const JobSettings& s = m_binding.settings();
    // the buttons in the order of their names above
    const CounterDigits choices[]
        = { CounterDigits::One, CounterDigits::Two, CounterDigits::Three, CounterDigits::Custom };
    for (int i = 0; i < 4; ++i) {
        // The button whose choice matches the stored digits is checked and the exclusive group
        // unchecks the rest; if none matches, the old check stays.
        if (s.output.naming.counter.digits == choices[i])
            m_digits[i]->setChecked(true);
    }
    m_specify->edit()->showText(s.output.naming.counter.customDigits);
    m_start->edit()->showText(s.output.naming.counter.start);
    m_specify->setEnabled(s.digitCountEnabled());
}

// --- frmDate ----------------------------------------------------------------------

DateWindow::DateWindow(const JobBinding& binding, QWidget* owner)
    : TokenWindow(binding, "frmDate", tr("Date"), owner)
{
    QGroupBox* group = settingsGroup(this);
    auto* grid = new QGridLayout(group);
    m_photoDate = make::radio("rbPhotoDate", tr("Use original photo's date"), group);
    m_currentDate = make::radio("rbCurrentDate", tr("Use current date"), group);
    m_format = make::list("cboFormat",
        { //: a date as day-month-year (the list's place is stored, not its text)
            tr("dd-mm-yyyy"),
            //: month-day-year
            tr("mm-dd-yyyy"),
            //: day.month.two-digit year
            tr("dd.mm.yy"),
            //: month.day.two-digit year
            tr("mm.dd.yy"),
            //: year-month-day
            tr("yyyy-mm-dd") },
        group);
    grid->addWidget(m_photoDate, 0, 0, 1, 2);
    grid->addWidget(m_currentDate, 1, 0, 1, 2);
    grid->addWidget(make::label("lblFormat", tr("Format:"), group), 2, 0);
    grid->addWidget(m_format, 2, 1);
    grid->setColumnStretch(1, 1);
    finishLayout(group);

    // The init-capture gives each lambda its own copy of the pair's key.
    for (auto [button, key] : { std::pair { m_photoDate, "rbPhotoDate" },
             std::pair { m_currentDate, "rbCurrentDate" } }) {
        connect(button, &QRadioButton::toggled, this, [this, key = key](bool on) {
            if (m_updating || !on)
                return;
            m_binding.applyChecked(key, true);
        });
    }
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 comes when no entry is current and is not written.
        if (m_updating || index < 0)
            return;
        m_binding.apply("cboFormat", index);
    });
}

void DateWindow::refresh()
{
    const Updating guard(m_updating);
    const JobSettings& s = m_binding.settings();
    if (s.output.naming.dateSource == TimeSource::Photo)
        m_photoDate->setChecked(true);
    else
        m_currentDate->setChecked(true);
    m_format->setCurrentIndex(m_binding.number("cboFormat"));
}

void DateWindow::onCancel()
{
    // Cancel puts the date settings back to their defaults (the controls'
    // own reactions set the modified flag, as a click would).
    m_currentDate->setChecked(true);
    // Index 1 is the list's second format; the change reaches the binding only if the index
    // actually changes, since only then is currentIndexChanged raised.
    m_format->setCurrentIndex(1);
}

// --- frmTime ----------------------------------------------------------------------

TimeWindow::TimeWindow(const JobBinding& binding, QWidget* owner)
    : TokenWindow(binding, "frmTime", tr("Time"), owner)
{
    QGroupBox* group = settingsGroup(this);
    auto* layout = new QVBoxLayout(group);
    m_photoTime = make::radio("rbPhotoTime", tr("Use original photo's time"), group);
    m_currentTime = make::radio("rbCurrentTime", tr("Use current time"), group);
    layout->addWidget(m_photoTime);
    layout->addWidget(m_currentTime);
    finishLayout(group);

    for (auto [button, key] : { std::pair { m_photoTime, "rbPhotoTime" },
             std::pair { m_currentTime, "rbCurrentTime" } }) {
        connect(button, &QRadioButton::toggled, this, [this, key = key](bool on) {
            if (m_updating || !on)
                return;
            m_binding.applyChecked(key, true);
        });
    }
}

void TimeWindow::refresh()
{
    const Updating guard(m_updating);
    if (m_binding.settings().output.naming.timeSource == TimeSource::Photo)
        m_photoTime->setChecked(true);
    else
        m_currentTime->setChecked(true);
}

void TimeWindow::onCancel()
{
    // Writes through the toggled handler, and only when the current time was not already selected.
    m_currentTime->setChecked(true);
}

void TimeWindow::showEvent(QShowEvent* event)
{
    // This one stands in the middle of the screen, not of its owner.
    TokenWindow::showEvent(event);
    // Done after the base show so the window's size is known; subtracting rect().center() puts the
    // window's center on the center of the screen's usable area.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace kelbrin::gui
