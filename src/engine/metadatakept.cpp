// The metadata an output keeps: EXIF entries, XMP properties, IPTC datasets
// and PNG texts chosen one by one, and the kept ones written back as new
// blocks, so that nothing removed stays behind in the file's bytes.
#include "engine/formats/shared.h"
#include "engine/internal.h"
#include "engine/metadata.h"

#include <expat.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin::engine {

namespace {

using K = KeptMetadata;

// --- EXIF -------------------------------------------------------------------

// What the middle choice "camera, date and copyright" keeps, by directory.
constexpr std::array kCameraMainTags = {
    0x010f, // Make
    0x0110, // Model
    0x0112, // Orientation
    0x011a, // XResolution
    0x011b, // YResolution
    0x0128, // ResolutionUnit
    0x0132, // DateTime
    0x013b, // Artist
    0x0213, // YCbCrPositioning
    0x8298, // Copyright
};
constexpr std::array kCameraExifTags = {
    0x829a, // ExposureTime
    0x829d, // FNumber
    0x8822, // ExposureProgram
    0x8827, // ISOSpeedRatings
    0x8830, // SensitivityType
    0x8832, // RecommendedExposureIndex
    0x9000, // ExifVersion
    0x9003, // DateTimeOriginal
    0x9004, // DateTimeDigitized
    0x9010, // OffsetTime
    0x9011, // OffsetTimeOriginal
    0x9012, // OffsetTimeDigitized
    0x9101, // ComponentsConfiguration
    0x9201, // ShutterSpeedValue
    0x9202, // ApertureValue
    0x9204, // ExposureBiasValue
    0x9205, // MaxApertureValue
    0x9207, // MeteringMode
    0x9208, // LightSource
    0x9209, // Flash
    0x920a, // FocalLength
    0x9290, // SubSecTime
    0x9291, // SubSecTimeOriginal
    0x9292, // SubSecTimeDigitized
    0xa000, // FlashpixVersion
    0xa001, // ColorSpace
    0xa002, // PixelXDimension
    0xa003, // PixelYDimension
    0xa402, // ExposureMode
    0xa403, // WhiteBalance
    0xa405, // FocalLengthIn35mmFilm
    0xa406, // SceneCaptureType
    0xa432, // LensSpecification
    0xa433, // LensMake
    0xa434, // LensModel
};

// Entries that only describe the pixels: no person learns anything from them.
constexpr std::array kStructuralTags
    = { 0x0112, 0x011a, 0x011b, 0x0128, 0x0213, 0x9000, 0x9101, 0xa000, 0xa001, 0xa002, 0xa003 };

template<std::size_t N> bool among(const std::array<int, N>& tags, int tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool keepsExif(int ifd, int tag, KeptMetadata kept)
{
    if (kept == K::All)
        return true;
    if (kept == K::None || ifd == EXIF_IFD_GPS)
        return false;
    if (kept == K::AllButLocation)
        return true;
    switch (ifd) {
    case EXIF_IFD_0:
        return among(kCameraMainTags, tag);
    case EXIF_IFD_EXIF:
        return among(kCameraExifTags, tag);
    case EXIF_IFD_INTEROPERABILITY:
        return true;
    default:
        return false; // the thumbnail's directory
    }
}

// The EXIF block without the entries the choice removes, in the form it came
// (with or without the "Exif" header); nothing when no entry is left.
std::optional<internal::Blob> keptExif(const vips::VImage& x, KeptMetadata kept)
{
    std::unique_ptr<ExifData, internal::ExifDeleter> exif = internal::exifOf(x);
    if (!exif)
        return std::nullopt;
    bool anyLeft = false;
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
        ExifContent* content = exif->ifd[ifd];
        std::vector<ExifEntry*> removed;
        for (unsigned i = 0; content && i < content->count; ++i) {
            if (keepsExif(ifd, content->entries[i]->tag, kept))
                anyLeft = true;
            else
                removed.push_back(content->entries[i]);
        }
        for (ExifEntry* entry : removed)
            exif_content_remove_entry(content, entry);
    }
    if (!anyLeft)
        return internal::Blob();
    // the pixels are upright (the loader turned them)
    if (ExifEntry* orientation
        = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        orientation && orientation->format == EXIF_FORMAT_SHORT && orientation->size >= 2)
        exif_set_short(orientation->data, exif_data_get_byte_order(exif.get()), 1);
    unsigned char* out = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif.get(), &out, &size);
    if (!out)
        return internal::Blob();
    internal::Blob block(out, out + size);
    std::free(out);
    // libexif writes the "Exif" header; a PNG's EXIF came without it
    const internal::Blob original = internal::blobOf(x, "exif-data");
    const bool headed = original.size() >= 6 && std::memcmp(original.data(), "Exif\0\0", 6) == 0;
    if (!headed && block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0)
        block.erase(block.begin(), block.begin() + 6);
    return block;
}

// "exif-ifd2-ExposureTime" -> directory 2 and the tag's number; nothing for
// another field.
std::optional<std::pair<int, int>> exifFieldTag(std::string_view field)
{
    static constexpr std::string_view kPrefix = "exif-ifd";
    if (field.substr(0, kPrefix.size()) != kPrefix || field.size() < kPrefix.size() + 3
        || !std::isdigit(static_cast<unsigned char>(field[kPrefix.size()]))
        || field[kPrefix.size() + 1] != '-')
        return std::nullopt;
    const int ifd = field[kPrefix.size()] - '0';
    const std::string name(field.substr(kPrefix.size() + 2));
    const ExifTag tag = exif_tag_from_name(name.c_str());
    return std::pair { ifd, static_cast<int>(tag) };
}

// --- XMP --------------------------------------------------------------------

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kExifNs = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kTiffNs = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExifExNs = "http://cipa.jp/exif/1.0/";
constexpr std::string_view kAuxNs = "http://ns.adobe.com/exif/1.0/aux/";
constexpr std::string_view kXmpNs = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kRightsNs = "http://ns.adobe.com/xap/1.0/rights/";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kPhotoshopNs = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kIptcCoreNs = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr std::string_view kIptcExtNs = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

bool containsNoCase(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a))
            == std::tolower(static_cast<unsigned char>(b));
    }) != text.end();
}

// A property's name that tells a place: GPS copies under any schema, and
// the latitude and longitude fields of vendors' own schemas.
bool namesAPlace(std::string_view local)
{
    return containsNoCase(local, "gps") || containsNoCase(local, "latitude")
        || containsNoCase(local, "longitude");
}

bool keepsXmpProperty(std::string_view ns, std::string_view local, KeptMetadata kept)
{
    struct Name {
        std::string_view ns;
        std::string_view local; // empty: every property of the schema
    };
    if (kept == K::AllButLocation) {
        static constexpr Name kPlaces[]
            = { { kPhotoshopNs, "City" }, { kPhotoshopNs, "State" }, { kPhotoshopNs, "Country" },
                  { kIptcCoreNs, "Location" }, { kIptcCoreNs, "CountryCode" },
                  { kIptcExtNs, "LocationCreated" }, { kIptcExtNs, "LocationShown" } };
        if (namesAPlace(local))
            return false;
        return std::none_of(std::begin(kPlaces), std::end(kPlaces),
            [&](const Name& n) { return n.ns == ns && n.local == local; });
    }
    static constexpr Name kCamera[] = { { kTiffNs, "Make" }, { kTiffNs, "Model" },
        { kTiffNs, "Orientation" }, { kTiffNs, "XResolution" }, { kTiffNs, "YResolution" },
        { kTiffNs, "ResolutionUnit" }, { kTiffNs, "DateTime" }, { kTiffNs, "Artist" },
        { kTiffNs, "Copyright" }, { kExifNs, "DateTimeOriginal" }, { kExifNs, "DateTimeDigitized" },
        { kExifNs, "ExposureTime" }, { kExifNs, "FNumber" }, { kExifNs, "ExposureProgram" },
        { kExifNs, "ISOSpeedRatings" }, { kExifNs, "ShutterSpeedValue" },
        { kExifNs, "ApertureValue" }, { kExifNs, "ExposureBiasValue" },
        { kExifNs, "MaxApertureValue" }, { kExifNs, "MeteringMode" }, { kExifNs, "LightSource" },
        { kExifNs, "Flash" }, { kExifNs, "FocalLength" }, { kExifNs, "FocalLengthIn35mmFilm" },
        { kExifNs, "WhiteBalance" }, { kExifNs, "ExposureMode" }, { kExifNs, "ExifVersion" },
        { kExifNs, "ColorSpace" }, { kExifNs, "PixelXDimension" }, { kExifNs, "PixelYDimension" },
        { kExifExNs, "LensMake" }, { kExifExNs, "LensModel" }, { kExifExNs, "LensSpecification" },
        { kExifExNs, "PhotographicSensitivity" }, { kAuxNs, "Lens" }, { kAuxNs, "LensInfo" },
        { kXmpNs, "CreateDate" }, { kXmpNs, "ModifyDate" }, { kPhotoshopNs, "DateCreated" },
        { kPhotoshopNs, "Credit" }, { kDcNs, "creator" }, { kDcNs, "rights" }, { kRightsNs, "" } };
    return std::any_of(std::begin(kCamera), std::end(kCamera),
        [&](const Name& n) { return n.ns == ns && (n.local.empty() || n.local == local); });
}

// Rewrites an XMP packet without the properties the choice removes: the
// properties are the children and attributes of rdf:Description, named by
// their namespace (whatever prefix the packet gives it). Everything else is
// written back as it was read.
class XmpFilter {
public:
    explicit XmpFilter(KeptMetadata kept)
        : m_kept(kept)
    {
    }

    std::optional<std::string> run(const std::string& packet)
    {
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate("UTF-8"), &XML_ParserFree);
        if (!parser)
            return std::nullopt;
        XML_Parser p = parser.get();
        XML_SetUserData(p, this);
        XML_SetXmlDeclHandler(
            p, [](void* self, const XML_Char* version, const XML_Char* encoding, int standalone) {
                static_cast<XmpFilter*>(self)->declaration(version, encoding, standalone);
            });
        XML_SetElementHandler(
            p,
            [](void* self, const XML_Char* name, const XML_Char** attributes) {
                static_cast<XmpFilter*>(self)->start(name, attributes);
            },
            [](void* self, const XML_Char*) { static_cast<XmpFilter*>(self)->end(); });
        XML_SetCharacterDataHandler(p, [](void* self, const XML_Char* text, int length) {
            static_cast<XmpFilter*>(self)->characters(std::string_view(text, length));
        });
        XML_SetProcessingInstructionHandler(
            p, [](void* self, const XML_Char* target, const XML_Char* data) {
                static_cast<XmpFilter*>(self)->instruction(target, data);
            });
        XML_SetCommentHandler(p,
            [](void* self, const XML_Char* text) { static_cast<XmpFilter*>(self)->comment(text); });
        if (XML_Parse(p, packet.data(), static_cast<int>(packet.size()), XML_TRUE) != XML_STATUS_OK)
            return std::nullopt;
        return m_out;
    }

private:
    struct Element {
        std::string name;
        std::map<std::string, std::string> namespaces; // declared here: prefix -> URI
        bool description = false; // rdf:Description
        bool dropped = false; // a removed property or inside one
    };

    static void escape(std::string& out, std::string_view text, bool attribute)
    {
        for (const char c : text)
            internal::appendXmlEscaped(out, c, attribute);
    }

    // The namespace URI of a qualified name in the current scope, and its
    // local part; attributes without a prefix have no namespace.
    std::pair<std::string, std::string_view> resolve(
        std::string_view qualified, bool attribute) const
    {
        const std::size_t colon = qualified.find(':');
        const std::string prefix = colon == std::string_view::npos
            ? std::string()
            : std::string(qualified.substr(0, colon));
        const std::string_view local
            = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        if (prefix.empty() && attribute)
            return { std::string(), local };
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            const auto found = it->namespaces.find(prefix);
            if (found != it->namespaces.end())
                return { found->second, local };
        }
        return { std::string(), local };
    }

    bool dropped() const { return !m_stack.empty() && m_stack.back().dropped; }

    void declaration(const XML_Char* version, const XML_Char* encoding, int standalone)
    {
        if (!version)
            return; // a text declaration of an external entity: none here
        m_out += "<?xml version=\"";
        m_out += version;
        m_out += '"';
        if (encoding) {
            m_out += " encoding=\"";
            m_out += encoding;
            m_out += '"';
        }
        if (standalone >= 0)
            m_out += standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
        m_out += "?>";
    }

    void start(const XML_Char* name, const XML_Char** attributes)
    {
        Element element;
        element.name = name;
        for (const XML_Char** a = attributes; a[0]; a += 2) {
            const std::string_view key = a[0];
            if (key == "xmlns")
                element.namespaces[std::string()] = a[1];
            else if (key.substr(0, 6) == "xmlns:")
                element.namespaces[std::string(key.substr(6))] = a[1];
        }
        const bool parentIsDescription = !m_stack.empty() && m_stack.back().description;
        const bool parentDropped = dropped();
        m_stack.push_back(element);
        Element& self = m_stack.back();
        const auto [ns, local] = resolve(self.name, false);
        self.description = ns == kRdf && local == "Description";
        self.dropped
            = parentDropped || (parentIsDescription && !keepsXmpProperty(ns, local, m_kept));
        if (self.dropped)
            return;
        m_out += '<';
        m_out += self.name;
        for (const XML_Char** a = attributes; a[0]; a += 2) {
            const std::string_view key = a[0];
            const bool declaration = key == "xmlns" || key.substr(0, 6) == "xmlns:";
            if (self.description && !declaration) {
                // a property written as an attribute of the description
                const auto [attributeNs, attributeLocal] = resolve(key, true);
                if (attributeNs != kRdf && !attributeNs.empty()
                    && !keepsXmpProperty(attributeNs, attributeLocal, m_kept))
                    continue;
            }
            m_out += ' ';
            m_out += key;
            m_out += "=\"";
            escape(m_out, a[1], true);
            m_out += '"';
        }
        m_out += '>';
    }

    void end()
    {
        if (!dropped()) {
            m_out += "</";
            m_out += m_stack.back().name;
            m_out += '>';
        }
        m_stack.pop_back();
    }

    void characters(std::string_view text)
    {
        if (!dropped())
            escape(m_out, text, false);
    }

    void instruction(const XML_Char* target, const XML_Char* data)
    {
        if (dropped())
            return;
        m_out += "<?";
        m_out += target;
        if (data && *data) {
            m_out += ' ';
            m_out += data;
        }
        m_out += "?>";
    }

    void comment(const XML_Char* text)
    {
        if (dropped())
            return;
        m_out += "<!--";
        m_out += text;
        m_out += "-->";
    }

    KeptMetadata m_kept;
    std::vector<Element> m_stack;
    std::string m_out;
};

// --- IPTC -------------------------------------------------------------------

bool keepsIptc(int record, int dataset, KeptMetadata kept)
{
    if (record != 2)
        return true; // the envelope: its character set tells how to read the rest
    static constexpr int kPlaces[] = { 26, 27, 90, 92, 95, 100, 101 };
    if (kept == K::AllButLocation)
        return std::find(std::begin(kPlaces), std::end(kPlaces), dataset) == std::end(kPlaces);
    // the record's version, dates and times, author, author's title,
    // credit, source and copyright
    static constexpr int kCamera[] = { 0, 55, 60, 62, 63, 80, 85, 110, 115, 116 };
    return std::find(std::begin(kCamera), std::end(kCamera), dataset) != std::end(kCamera);
}

// The kept datasets of bare IPTC records; a damaged record ends the reading
// (what follows it cannot be told apart from garbage). Empty when no dataset
// of the application record (2) other than its version is left.
std::string keptIptc(const std::string& records, KeptMetadata kept)
{
    std::string out;
    bool anyLeft = false;
    internal::forEachIptcDataset(records, [&](const internal::IptcDataset& d) {
        if (!keepsIptc(d.record, d.dataset, kept))
            return;
        out.append(d.whole);
        if (d.record == 2 && d.dataset != 0)
            anyLeft = true;
    });
    return anyLeft ? out : std::string();
}

// --- PNG texts ----------------------------------------------------------------

bool keepsText(std::string_view key, KeptMetadata kept)
{
    if (kept == K::AllButLocation)
        return key.substr(0, 16) != "Raw profile type" && key != "XML:com.adobe.xmp"
            && !namesAPlace(key) && !containsNoCase(key, "location");
    return key == "Author" || key == "Copyright" || key == "Creation Time" || key == "Source";
}

} // namespace

Image withMetadataKept(const Image& image, KeptMetadata kept)
{
    if (image.isNull() || kept == K::All)
        return image;
    if (kept == K::None)
        return withoutTags(image);
    vips::VImage x = vipsOf(image).copy();

    // EXIF: the block rewritten, and the fields libvips' savers write back
    // into it removed along
    if (const std::optional<internal::Blob> exif = keptExif(x, kept)) {
        if (exif->empty())
            internal::removeField(x, "exif-data");
        else
            vips_image_set_blob_copy(x.get_image(), "exif-data", exif->data(), exif->size());
    }
    // (and the orientation's, which would take the old value back into it)
    for (const std::string& field : internal::fieldNames(x)) {
        const auto tag = exifFieldTag(field);
        if (tag
            && (!keepsExif(tag->first, tag->second, kept)
                || (tag->first == EXIF_IFD_0 && tag->second == EXIF_TAG_ORIENTATION)))
            x.remove(field.c_str());
    }

    if (x.get_typeof("xmp-data") == VIPS_TYPE_BLOB) {
        const internal::Blob xmp = internal::blobOf(x, "xmp-data");
        const std::optional<std::string> kept_
            = XmpFilter(kept).run(std::string(xmp.begin(), xmp.end()));
        if (kept_ && !kept_->empty())
            vips_image_set_blob_copy(x.get_image(), "xmp-data", kept_->data(), kept_->size());
        else
            internal::removeField(x, "xmp-data");
    }

    if (x.get_typeof("iptc-data") == VIPS_TYPE_BLOB) {
        const std::string records = keptIptc(internal::iptcRecords(x), kept);
        if (records.empty())
            internal::removeField(x, "iptc-data");
        else
            vips_image_set_blob_copy(x.get_image(), "iptc-data", records.data(), records.size());
    }

    for (const std::string& field : internal::fieldNames(x)) {
        if (const char* key = internal::pngTextKey(field.c_str())) {
            if (!keepsText(key, kept))
                x.remove(field.c_str());
        } else if (kept == K::CameraDateCopyright && field != "exif-data" && field != "xmp-data"
            && field != "iptc-data" && field.substr(0, 8) != "exif-ifd"
            && internal::isTagField(field.c_str())) {
            // comments and whatever else a loader attached
            x.remove(field.c_str());
        }
    }
    return Image(x);
}

bool carriesTags(const Image& image)
{
    if (image.isNull())
        return false;
    const vips::VImage& x = vipsOf(image);
    for (const std::string& field : internal::fieldNames(x)) {
        if (field == "exif-data") {
            std::unique_ptr<ExifData, internal::ExifDeleter> exif = internal::exifOf(x);
            for (int ifd = 0; exif && ifd < EXIF_IFD_COUNT; ++ifd) {
                const ExifContent* content = exif->ifd[ifd];
                for (unsigned i = 0; content && i < content->count; ++i)
                    if (!among(kStructuralTags, content->entries[i]->tag))
                        return true;
            }
        } else if (field.substr(0, 8) != "exif-ifd" && internal::isTagField(field.c_str())) {
            return true;
        }
    }
    return false;
}

} // namespace kelbrin::engine
