/*
 * Parses INI text into a preamble and a list of sections, each entry keeping its raw line, so that
 * serialize writes unchanged lines back as they were read, with CR LF ends. Lookups go through
 * case-folded hashes, from section name to position in m_sections and from key to position in a
 * section's entries. These hold positions, so any insert or erase that shifts sections or entries
 * must be followed by a reindex. setValue edits raw lines in place or inserts new ones and keeps
 * both indexes current.
 */
#include "core/ini/inidocument.h"

#include <QStringDecoder>

namespace kelbrin {

namespace {

QString fold(const QString& name)
{
    return name.toCaseFolded();
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

void IniDocument::Section::reindex()
{
    keyIndex.clear();
    // walked backwards so that the first of two equal keys is the one kept
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        // Lines that are not keys have a null key and stay out of the index; a line such as "=x"
        // has an empty but non-null key and is indexed.
        if (!entries[i].key.isNull())
            keyIndex.insert(fold(entries[i].key), i);
    }
}

void IniDocument::reindex()
{
    m_sectionIndex.clear();
    // Walked backwards as for the keys: QHash::insert replaces, so the lowest position of equal
    // folded names is the one stored.
    for (int i = static_cast<int>(m_sections.size()) - 1; i >= 0; --i)
        m_sectionIndex.insert(fold(m_sections[i].name), i);
}

IniDocument IniDocument::parse(const QByteArray& input)
{
    // The cut is made on bytes before decoding, so a multi-byte UTF-8 sequence split at the limit
    // becomes a replacement character.
    QByteArray bytes = input.left(kMaxBytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    IniDocument doc;
    Section* current = nullptr;
    qsizetype start = 0;
    // The loop runs while start is at most the length so that a last line without a newline is
    // still read: "a\nb" gives "a" and "b", while "a\n" gives "a" and then an empty last piece
    // that the break below drops; empty text gives no lines.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        start = end + 1;
        if (last && line.isEmpty())
            break;

        const QString trimmed = line.trimmed();
        // A header without "]" takes the rest of the line as its name; text after "]" is left out
        // of the name but kept in rawHeader, so "[ Photos ] x" is named "Photos".
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            Section section;
            section.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            section.rawHeader = line;
            doc.m_sections.push_back(std::move(section));
            // Entries are only ever added to the last section, and current is reset after each
            // push_back of a section, so it never points into storage that was moved.
            current = &doc.m_sections.back();
            continue;
        }
        Entry entry;
        entry.rawLine = line;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" keeps a null key and an empty value, so lookups never find it; it is
        // only written back through rawLine.
        if (eq >= 0) {
            entry.key = line.left(eq).trimmed();
            if (entry.key.isNull())
                entry.key = QStringLiteral("");
            entry.value = line.mid(eq + 1).trimmed();
        }
        if (current)
            current->entries.push_back(std::move(entry));
        else
            doc.m_preamble.push_back(line);
    }
    // Indexes are built once all lines are read, when every entry's position is final.
    for (Section& section : doc.m_sections)
        section.reindex();
    doc.reindex();
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString out;
    // Every line, preamble and headers included, gets CR LF, so a file read with LF ends is
    // written back with CR LF.
    const auto addLine = [&out](const QString& line) {
        out += line;
        out += QStringLiteral("\r\n");
    };
    for (const QString& line : m_preamble)
        addLine(line);
    for (const Section& section : m_sections) {
        addLine(section.rawHeader);
        for (const Entry& entry : section.entries)
            addLine(entry.rawLine);
    }
    return out.toUtf8();
}

int IniDocument::findSection(const QString& section) const
{
    // Trimmed before folding, because names are trimmed when parsed and setValue accepts only
    // trimmed names.
    return m_sectionIndex.value(fold(section.trimmed()), -1);
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const Section& sec = m_sections[s];
    const auto it = sec.keyIndex.constFind(fold(key.trimmed()));
    if (it == sec.keyIndex.constEnd())
        return std::nullopt;
    return sec.entries[*it].value;
}

bool IniDocument::isWritableName(const QString& name, bool isSection)
{
    // Each rule keeps a written name reading back as the same name: blanks at either end would be
    // trimmed away, "]" would end a section name early, "=" would split a key, and a key starting
    // with "[" would be read as a header.
    if (name.isEmpty() || hasLineBreak(name) || name.trimmed() != name)
        return false;
    if (isSection)
        return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('['));
}

bool IniDocument::isWritableValue(const QString& value)
{
    return !hasLineBreak(value);
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!isWritableName(section, true) || !isWritableName(key, false) || !isWritableValue(value))
        return false;
    int s = findSection(section);
    if (s < 0) {
        Section sec;
        sec.name = section;
        sec.rawHeader = QLatin1Char('[') + section + QLatin1Char(']');
        m_sections.push_back(std::move(sec));
        s = static_cast<int>(m_sections.size()) - 1;
        // The new section is last and no section of the same folded name exists (findSection
        // failed), so its entry is added without a full reindex.
        m_sectionIndex.insert(fold(section), s);
    }
    Section& sec = m_sections[s];
    Entry entry;
    entry.key = key;
    // The stored value is trimmed while the raw line keeps the value as given: " 5" reads back as
    // "5" but is written as "key= 5".
    entry.value = value.trimmed();
    entry.rawLine = key + QLatin1Char('=') + value;
    const auto it = sec.keyIndex.constFind(fold(key));
    if (it != sec.keyIndex.constEnd()) {
        // the key keeps the spelling it has in the file
        Entry& existing = sec.entries[*it];
        existing.value = entry.value;
        // The whole line is rebuilt from key and value, so any spacing the original line had
        // around the key or "=" is lost.
        existing.rawLine = existing.key + QLatin1Char('=') + value;
        return true;
    }
    // a new key goes after the last key line of its section, before any
    // trailing blank lines, so that the section stays together
    int insertAt = static_cast<int>(sec.entries.size());
    // Only blank non-key lines are stepped over: for entries "a=1", "", "   " the walk goes from 3
    // down to 1 and the new key lands at 1; a non-blank non-key line stops the walk.
    while (insertAt > 0 && sec.entries[insertAt - 1].key.isNull()
        && sec.entries[insertAt - 1].rawLine.trimmed().isEmpty())
        --insertAt;
    sec.entries.insert(sec.entries.begin() + insertAt, std::move(entry));
    // Appending at the end shifts nothing, so only the new key is added; an insert before other
    // lines moves their positions and the index is rebuilt.
    if (insertAt == static_cast<int>(sec.entries.size()) - 1)
        sec.keyIndex.insert(fold(key), insertAt);
    else
        sec.reindex();
    return true;
}

void IniDocument::removeSection(const QString& section)
{
    const QString folded = fold(section.trimmed());
    // Every section whose folded name matches is removed, not only the first, and the index is
    // rebuilt because positions shift.
    std::erase_if(m_sections, [&](const Section& s) { return fold(s.name) == folded; });
    reindex();
}

void IniDocument::removeKey(const QString& section, const QString& key)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    Section& sec = m_sections[s];
    const auto it = sec.keyIndex.constFind(fold(key.trimmed()));
    if (it == sec.keyIndex.constEnd())
        return;
    // Only the indexed, first entry of the key is erased; a later duplicate of it becomes the one
    // the rebuilt index finds.
    sec.entries.erase(sec.entries.begin() + *it);
    sec.reindex();
}

} // namespace kelbrin
