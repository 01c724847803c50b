// IPTC-NAA records as XMP (the IPTC Core properties), for the formats that
// have no IPTC block of their own: WebP, AVIF, HEIC, JPEG XL and JPEG 2000.
//
// The image's XMP is usually the newer copy (editors write both and update
// the XMP first), so a property it already has is kept as it is; only the
// missing ones are added, in an rdf:Description of their own inside its
// rdf:RDF. XMP that cannot be merged into (not XML as far as can be seen)
// stays as it is.
#include "engine/internal.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

enum class Namespace { Dc, Photoshop, IptcCore };

struct NamespaceInfo {
    const char* prefix; // the one used for added properties
    std::string_view uri;
};

constexpr std::array<NamespaceInfo, 3> kNamespaces = { {
    { "dc", "http://purl.org/dc/elements/1.1/" },
    { "photoshop", "http://ns.adobe.com/photoshop/1.0/" },
    { "Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/" },
} };

const NamespaceInfo& infoOf(Namespace ns)
{
    return kNamespaces[static_cast<std::size_t>(ns)];
}

// How a property holds its value: one text, an unordered or ordered list of
// texts, or a text in alternative languages (here only the default one).
enum class Shape { Text, Bag, Seq, LangAlt };

struct Mapping {
    std::uint8_t dataset; // of record 2, the application record
    Namespace ns;
    const char* name;
    Shape shape;
};

constexpr std::uint8_t kDateCreated = 55;
constexpr std::uint8_t kTimeCreated = 60;

constexpr Mapping kMappings[] = {
    { 5, Namespace::Dc, "title", Shape::LangAlt }, // ObjectName
    { 15, Namespace::Photoshop, "Category", Shape::Text },
    { 20, Namespace::Photoshop, "SupplementalCategories", Shape::Bag },
    { 25, Namespace::Dc, "subject", Shape::Bag }, // Keywords
    { 40, Namespace::Photoshop, "Instructions", Shape::Text },
    { kDateCreated, Namespace::Photoshop, "DateCreated", Shape::Text },
    { 80, Namespace::Dc, "creator", Shape::Seq }, // By-line
    { 85, Namespace::Photoshop, "AuthorsPosition", Shape::Text }, // By-line title
    { 90, Namespace::Photoshop, "City", Shape::Text },
    { 92, Namespace::IptcCore, "Location", Shape::Text }, // Sub-location
    { 95, Namespace::Photoshop, "State", Shape::Text }, // Province-State
    { 100, Namespace::IptcCore, "CountryCode", Shape::Text },
    { 101, Namespace::Photoshop, "Country", Shape::Text },
    { 103, Namespace::Photoshop, "TransmissionReference", Shape::Text },
    { 105, Namespace::Photoshop, "Headline", Shape::Text },
    { 110, Namespace::Photoshop, "Credit", Shape::Text },
    { 115, Namespace::Photoshop, "Source", Shape::Text },
    { 116, Namespace::Dc, "rights", Shape::LangAlt }, // CopyrightNotice
    { 120, Namespace::Dc, "description", Shape::LangAlt }, // Caption-Abstract
    { 122, Namespace::Photoshop, "CaptionWriter", Shape::Text }, // Writer-Editor
};

struct Records {
    bool utf8 = false; // 1:90 declares UTF-8 (ESC % G)
    std::map<std::uint8_t, std::vector<std::string>> application; // record 2, in order
};

Records parse(std::string_view data)
{
    Records out;
    forEachIptcDataset(data, [&](const IptcDataset& d) {
        if (d.record == 1 && d.dataset == 90)
            out.utf8 = d.value.find("\x1b%G") != std::string_view::npos;
        else if (d.record == 2)
            out.application[static_cast<std::uint8_t>(d.dataset)].emplace_back(d.value);
    });
    return out;
}

// The length of the UTF-8 sequence at `at`, or 0 when it is not a valid one.
std::size_t utf8Length(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + n > s.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return overlong || surrogate || code > 0x10ffff ? 0 : n;
}

bool isUtf8(std::string_view s)
{
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t n = utf8Length(s, at);
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

// A record's text as escaped UTF-8: UTF-8 when the records declare it (a
// broken sequence becomes U+FFFD) or when it reads as UTF-8, Latin-1
// otherwise. Trailing NULs some writers add are dropped.
std::string xmlText(std::string_view value, bool declaredUtf8)
{
    while (!value.empty() && value.back() == '\0')
        value.remove_suffix(1);
    const bool utf8 = declaredUtf8 || isUtf8(value);
    std::string out;
    for (std::size_t at = 0; at < value.size();) {
        const auto c = static_cast<std::uint8_t>(value[at]);
        if (c < 0x80) {
            appendXmlEscaped(out, value[at++]);
        } else if (!utf8) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
            ++at;
        } else if (const std::size_t n = utf8Length(value, at); n > 0) {
            out.append(value.substr(at, n));
            at += n;
        } else {
            out += "\xef\xbf\xbd";
            ++at;
        }
    }
    return out;
}

bool allDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

// IPTC's date (CCYYMMDD) and time (HHMMSS with an optional +HHMM offset) as
// the ISO 8601 text XMP holds; empty when the date is not one.
std::string isoDate(std::string_view date, std::string_view time)
{
    if (date.size() != 8 || !allDigits(date))
        return {};
    std::string out = std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-"
        + std::string(date.substr(6, 2));
    if (time.size() >= 6 && allDigits(time.substr(0, 6))) {
        out += "T" + std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":"
            + std::string(time.substr(4, 2));
        if (time.size() == 11 && (time[6] == '+' || time[6] == '-') && allDigits(time.substr(7)))
            out += std::string(1, time[6]) + std::string(time.substr(7, 2)) + ":"
                + std::string(time.substr(9, 2));
    }
    return out;
}

// What an XMP packet declares: the prefixes it binds to each namespace.
std::multimap<std::string, std::string, std::less<>> prefixesOf(std::string_view xmp)
{
    std::multimap<std::string, std::string, std::less<>> out;
    for (std::size_t at = xmp.find("xmlns:"); at != std::string_view::npos;
         at = xmp.find("xmlns:", at + 1)) {
        const std::size_t equals = xmp.find('=', at);
        if (equals == std::string_view::npos || equals + 1 >= xmp.size())
            break;
        std::string_view prefix = xmp.substr(at + 6, equals - at - 6);
        while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t'))
            prefix.remove_suffix(1);
        std::size_t quote = equals + 1;
        while (quote < xmp.size() && (xmp[quote] == ' ' || xmp[quote] == '\t'))
            ++quote;
        if (quote >= xmp.size() || (xmp[quote] != '"' && xmp[quote] != '\''))
            continue;
        const std::size_t end = xmp.find(xmp[quote], quote + 1);
        if (end == std::string_view::npos)
            break;
        out.emplace(std::string(xmp.substr(quote + 1, end - quote - 1)), std::string(prefix));
    }
    return out;
}

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/' || c == '=';
}

// Whether the XMP has the property, as an element or as an attribute, under
// any prefix it binds to the property's namespace.
bool hasProperty(std::string_view xmp,
    const std::multimap<std::string, std::string, std::less<>>& prefixes, const Mapping& m)
{
    const auto [first, last] = prefixes.equal_range(infoOf(m.ns).uri);
    for (auto it = first; it != last; ++it) {
        const std::string name = it->second + ":" + m.name;
        for (std::size_t at = xmp.find(name); at != std::string_view::npos;
             at = xmp.find(name, at + 1)) {
            const std::size_t end = at + name.size();
            const char before = at > 0 ? xmp[at - 1] : ' ';
            const bool startsName = before == '<' || before == ' ' || before == '\t'
                || before == '\n' || before == '\r';
            if (startsName && end < xmp.size() && isNameEnd(xmp[end]))
                return true;
        }
    }
    return false;
}

// The properties of `records` the XMP lacks, as elements under `rdf`.
std::string missingProperties(const Records& records, std::string_view xmp, const std::string& rdf,
    std::array<bool, kNamespaces.size()>& used)
{
    const auto prefixes = prefixesOf(xmp);
    std::string out;
    for (const Mapping& m : kMappings) {
        const auto found = records.application.find(m.dataset);
        if (found == records.application.end() || hasProperty(xmp, prefixes, m))
            continue;
        std::vector<std::string> values;
        for (const std::string& v : found->second) {
            if (m.dataset == kDateCreated) {
                const auto time = records.application.find(kTimeCreated);
                const std::string iso = isoDate(v,
                    time == records.application.end() || time->second.empty()
                        ? std::string_view()
                        : std::string_view(time->second.front()));
                if (!iso.empty())
                    values.push_back(iso);
            } else if (std::string text = xmlText(v, records.utf8); !text.empty()) {
                values.push_back(std::move(text));
            }
            if (!values.empty() && (m.shape == Shape::Text || m.shape == Shape::LangAlt))
                break; // one value
        }
        if (values.empty())
            continue;
        used[static_cast<std::size_t>(m.ns)] = true;
        const std::string name = std::string(infoOf(m.ns).prefix) + ":" + m.name;
        out += "   <" + name + ">";
        switch (m.shape) {
        case Shape::Text:
            out += values.front();
            break;
        case Shape::LangAlt:
            out += "<" + rdf + ":Alt><" + rdf + ":li xml:lang=\"x-default\">" + values.front()
                + "</" + rdf + ":li></" + rdf + ":Alt>";
            break;
        case Shape::Bag:
        case Shape::Seq: {
            const std::string list = rdf + (m.shape == Shape::Bag ? ":Bag" : ":Seq");
            out += "<" + list + ">";
            for (const std::string& v : values)
                out += "<" + rdf + ":li>" + v + "</" + rdf + ":li>";
            out += "</" + list + ">";
            break;
        }
        }
        out += "</" + name + ">\n";
    }
    return out;
}

// The rdf:about of the packet's first description: every description of a
// packet describes the same resource.
std::string aboutOf(std::string_view xmp, const std::string& rdf)
{
    const std::string attribute = rdf + ":about=";
    const std::size_t at = xmp.find(attribute);
    if (at == std::string_view::npos || at + attribute.size() >= xmp.size())
        return {};
    const char quote = xmp[at + attribute.size()];
    if (quote != '"' && quote != '\'')
        return {};
    const std::size_t start = at + attribute.size() + 1;
    const std::size_t end = xmp.find(quote, start);
    return end == std::string_view::npos ? std::string()
                                         : std::string(xmp.substr(start, end - start));
}

std::string description(const std::string& rdf, const std::string& about,
    const std::string& properties, const std::array<bool, kNamespaces.size()>& used)
{
    std::string out = "  <" + rdf + ":Description " + rdf + ":about=\"" + about + "\"";
    for (std::size_t i = 0; i < kNamespaces.size(); ++i)
        if (used[i])
            out += "\n    xmlns:" + std::string(kNamespaces[i].prefix) + "=\""
                + std::string(kNamespaces[i].uri) + "\"";
    return out + ">\n" + properties + "  </" + rdf + ":Description>\n";
}

} // namespace

std::string xmpWithIptc(const std::string& xmp, const std::string& iptcRecords)
{
    const Records records = parse(iptcRecords);
    if (records.application.empty())
        return xmp;
    std::array<bool, kNamespaces.size()> used {};
    if (xmp.empty()
        || xmp.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string::npos) {
        const std::string properties = missingProperties(records, {}, "rdf", used);
        if (properties.empty())
            return xmp;
        return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               " <rdf:RDF xmlns:rdf=\""
            + std::string(kRdf) + "\">\n" + description("rdf", "", properties, used)
            + " </rdf:RDF>\n"
              "</x:xmpmeta>\n"
              "<?xpacket end=\"w\"?>";
    }
    // the prefix the packet binds to RDF, and the end of its rdf:RDF element
    const auto prefixes = prefixesOf(xmp);
    const auto rdf = prefixes.find(kRdf);
    if (rdf == prefixes.end())
        return xmp;
    const std::size_t end = xmp.rfind("</" + rdf->second + ":RDF>");
    if (end == std::string::npos)
        return xmp;
    const std::string properties = missingProperties(records, xmp, rdf->second, used);
    if (properties.empty())
        return xmp;
    return xmp.substr(0, end)
        + description(rdf->second, aboutOf(xmp, rdf->second), properties, used) + xmp.substr(end);
}

void appendXmlEscaped(std::string& out, char c, bool attribute)
{
    switch (c) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '\r':
        out += "&#xD;"; // a bare one would be read as a line break
        break;
    case '\n':
    case '\t':
        // in an attribute a reader turns them into spaces
        if (attribute)
            out += c == '\n' ? "&#xA;" : "&#x9;";
        else
            out += c;
        break;
    default:
        // other control characters are not XML
        if (static_cast<std::uint8_t>(c) >= 0x20)
            out += c;
    }
}

} // namespace kelbrin::engine::internal
