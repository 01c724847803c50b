// Feeds arbitrary bytes to the INI reader and checks that what it writes back
// reads the same.
#include "core/ini/inidocument.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kelbrin::IniDocument;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniDocument doc = IniDocument::parse(bytes);
    // One key is read before and after a serialize-and-parse round trip. Any change calls abort,
    // which the fuzzer reports as a crash for this input.
    const auto before = doc.value(QStringLiteral("Filters"), QStringLiteral("0lstFilter"));
    const IniDocument again = IniDocument::parse(doc.serialize());
    if (again.value(QStringLiteral("Filters"), QStringLiteral("0lstFilter")) != before)
        std::abort();
    // Sets a key, removes a key and removes a section, then parses the result and discards it, so
    // only a crash on these edits counts.
    doc.setValue(
        QStringLiteral("Filters"), QStringLiteral("1lstFilter"), QStringLiteral("Blur:True:1"));
    doc.removeKey(QStringLiteral("AddPhoto"), QStringLiteral("0lvPhoto"));
    doc.removeSection(QStringLiteral("Format"));
    IniDocument::parse(doc.serialize());
    return 0;
}
