#pragma once
// The small number boxes of the output pages: an edit box that takes only
// the digits 0 to 9 (and the editing keys), with a pair of arrow buttons
// beside it, and signals for getting and losing the keyboard focus.
#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace kelbrin::gui {

class DigitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitEdit(const char* objectName, QWidget* parent = nullptr);

    // The whole-number part of the text, 0 when empty.
    int number() const;
    // Sets the text unless it already reads so (the cursor stays put then).
    void showText(const QString& text);

Q_SIGNALS:
    void focusEntered();
    void focusLeft();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The box with its up and down arrows in one row.
class DigitSpin : public QWidget {
    Q_OBJECT
public:
    DigitSpin(
        const char* editName, const char* upName, const char* downName, QWidget* parent = nullptr);

    DigitEdit* edit() const { return m_edit; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

private:
    DigitEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace kelbrin::gui
