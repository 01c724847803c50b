#pragma once
// An INI text in memory: sections headed by "[name]", then "key=value" lines.
//
// Section and key names match without regard to case; values read back with
// the blanks around them removed; the first of two equal sections or keys is
// the one that counts. A new section is appended at the end, a new key at the
// end of its section, and an existing key's value is replaced in place. Lines
// that are neither headers nor keys are kept as they are.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace kelbrin {

class IniDocument {
public:
    // Texts larger than this are read only up to this size.
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

    IniDocument() = default;

    // Reads UTF-8 text (a byte-order mark is skipped; invalid sequences become
    // U+FFFD). Lines may end in CR LF or LF.
    static IniDocument parse(const QByteArray& bytes);
    // The text with CR LF line ends, in UTF-8.
    QByteArray serialize() const;

    // The trimmed value, or nothing when the section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const { return findSection(section) >= 0; }

    // Writes a value. Refused (false, nothing changed) when a name is empty,
    // or when a name or the value holds a line break, or when the names could
    // not be read back as written (a key with "=", a section with "]", names
    // with blanks around them).
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Removes the section header and every line up to the next section.
    void removeSection(const QString& section);
    // Removes the key's line.
    void removeKey(const QString& section, const QString& key);

    static bool isWritableName(const QString& name, bool isSection);
    static bool isWritableValue(const QString& value);

private:
    struct Entry {
        QString key; // empty for a line that is not a key
        QString value; // trimmed
        QString rawLine; // the line as read or written
    };
    struct Section {
        QString name;
        QString rawHeader;
        std::vector<Entry> entries;
        QHash<QString, int> keyIndex; // case-folded key -> first entry
        void reindex();
    };

    int findSection(const QString& section) const;
    void reindex();

    std::vector<QString> m_preamble; // lines before the first section
    std::vector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // case-folded name -> first section
};

} // namespace kelbrin
