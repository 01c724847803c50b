/*
 * Stands in for the window's dialogs in tests by pairing two queues: the answer methods push
 * (kind, value) pairs onto a first-in first-out script, and each dialog override appends a
 * Question describing what was asked, then takes the next script entry through take(). Answers are
 * held as QVariant, with enum answers kept as ints and cast back by the matching override. Answers
 * are used strictly in order, so a test must queue them in the sequence the window asks.
 * Afterwards the test inspects questions(), failures() and scriptUsedUp().
 */
#pragma once
// A dialog answerer for GUI tests: every question a window asks is recorded,
// and answered from a script queued beforehand. An unexpected question (the
// script is empty, or its next answer is of another kind) is recorded as a
// failure and answered with "cancel", so a test never blocks on a modal box.
//
// Header-only: only GUI tests include it, and they link the widgets library.
#include "gui/dialogs/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>

namespace kelbrin::test {

class ScriptedDialogs : public gui::Dialogs {
public:
    // One value per overridden dialog method; script entries and recorded questions both carry it,
    // and take() compares the two.
    enum class Kind {
        Message,
        OpenFiles,
        OpenFile,
        SaveFile,
        Folder,
        Colour,
        Overwrite,
        Sources,
        Text,
    };

    // One recorded question; text holds the message, the start folder or the file name, and for
    // Text the label and current value joined by a newline, and for Colour the initial colour's
    // name.
    struct Question {
        Kind kind;
        QString title;
        QString text; // the message, or the start folder / file name
        QStringList nameFilters;
        QMessageBox::StandardButtons buttons;
    };

    // --- the script -------------------------------------------------------
    void answerButton(QMessageBox::StandardButton button) { push(Kind::Message, int(button)); }
    void answerFiles(const QStringList& files) { push(Kind::OpenFiles, files); }
    void answerFile(const QString& file) { push(Kind::OpenFile, file); }
    void answerSaveFile(const QString& file) { push(Kind::SaveFile, file); }
    void answerFolder(const QString& folder) { push(Kind::Folder, folder); }
    void answerText(const QString& text) { push(Kind::Text, text); }
    void answerColour(const QColor& colour) { push(Kind::Colour, colour); }
    // The enum answers are stored as ints and cast back in overwrite() and replaceSources().
    void answerOverwrite(OverwriteAnswer answer) { push(Kind::Overwrite, int(answer)); }
    void answerSources(SourceReplacement answer) { push(Kind::Sources, int(answer)); }

    // --- what was asked ---------------------------------------------------
    const QList<Question>& questions() const { return m_questions; }
    const QStringList& failures() const { return m_failures; }
    // True once every queued answer has been taken, so a test can catch answers the window never
    // asked for.
    bool scriptUsedUp() const { return m_script.empty(); }

    // --- the seam ----------------------------------------------------------
    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton) override
    {
        // The question is recorded before the script is consulted, so it shows in questions() even
        // when answering fails.
        m_questions.append({ Kind::Message, title, text, {}, buttons });
        const QVariant answer = take(Kind::Message, text);
        // With no matching answer the box gets Cancel if it offers one, and No otherwise; a Yes|No
        // box, for example, gets No.
        if (!answer.isValid())
            return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
        return QMessageBox::StandardButton(answer.toInt());
    }
    QStringList openFileNames(QWidget*, const QString& title, const QString& folder,
        const QStringList& nameFilters) override
    {
        m_questions.append({ Kind::OpenFiles, title, folder, nameFilters, {} });
        // An invalid QVariant converts to an empty list, so a failed answer looks like no files
        // chosen.
        return take(Kind::OpenFiles, title).toStringList();
    }
    QString openFileName(QWidget*, const QString& title, const QString& folder,
        const QStringList& nameFilters) override
    {
        m_questions.append({ Kind::OpenFile, title, folder, nameFilters, {} });
        return take(Kind::OpenFile, title).toString();
    }
    QString saveFileName(QWidget*, const QString& title, const QString& fileName,
        const QStringList& nameFilters) override
    {
        m_questions.append({ Kind::SaveFile, title, fileName, nameFilters, {} });
        return take(Kind::SaveFile, title).toString();
    }
    QString folder(QWidget*, const QString& title, const QString& startFolder) override
    {
        m_questions.append({ Kind::Folder, title, startFolder, {}, {} });
        return take(Kind::Folder, title).toString();
    }
    std::optional<QString> text(
        QWidget*, const QString& title, const QString& label, const QString& value) override
    {
        // Label and starting value are joined so a test can check both in one string.
        m_questions.append({ Kind::Text, title, label + QLatin1Char('\n') + value, {}, {} });
        const QVariant answer = take(Kind::Text, title);
        if (!answer.isValid())
            return std::nullopt;
        return answer.toString();
    }
    OverwriteAnswer overwrite(QWidget*, const QString& message) override
    {
        m_questions.append(
            { Kind::Overwrite, QStringLiteral("Overwrite existing file?"), message, {}, {} });
        const QVariant answer = take(Kind::Overwrite, message);
        // Without an answer the overwrite question ends in Abort.
        return answer.isValid() ? OverwriteAnswer(answer.toInt()) : OverwriteAnswer::Abort;
    }
    SourceReplacement replaceSources(QWidget*, const QString& question) override
    {
        m_questions.append({ Kind::Sources, QString(), question, {}, {} });
        const QVariant answer = take(Kind::Sources, question);
        return answer.isValid() ? SourceReplacement(answer.toInt()) : SourceReplacement::Cancel;
    }
    std::optional<QColor> colour(QWidget*, const QString& title, const QColor& initial) override
    {
        m_questions.append({ Kind::Colour, title, initial.name(), {}, {} });
        const QVariant answer = take(Kind::Colour, title);
        if (!answer.isValid())
            return std::nullopt;
        return answer.value<QColor>();
    }

private:
    void push(Kind kind, const QVariant& answer) { m_script.push_back({ kind, answer }); }

    // Takes the next scripted answer for a question of this kind; what names the question in
    // failure messages. On failure it returns an invalid QVariant, which each override turns into
    // its cancel-like result.
    QVariant take(Kind kind, const QString& what)
    {
        if (m_script.empty()) {
            m_failures.append(QStringLiteral("unexpected question: ") + what);
            return {};
        }
        const auto next = m_script.front();
        // The entry is removed before its kind is checked, so a mismatched answer is used up and
        // the next question gets the entry after it.
        m_script.pop_front();
        if (next.first != kind) {
            m_failures.append(QStringLiteral("question of another kind: ") + what);
            return {};
        }
        return next.second;
    }

    // Pairs of (kind, answer), filled at the back by push() and drained from the front by take().
    std::deque<std::pair<Kind, QVariant>> m_script;
    QList<Question> m_questions;
    QStringList m_failures;
};

} // namespace kelbrin::test
