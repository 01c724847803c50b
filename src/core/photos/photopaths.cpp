/*
 * Answers the path and photo-list questions of the app. It splits paths into parts, with "/" as
 * the only separator, and decides by extension which files are photos; watermark images use the
 * same list without PDF. It builds the file dialogs' filter text and turns it into Qt name
 * filters. It walks folders for photos, finds the folder a list of files shares, and stamps a file
 * with its size and modification time. The extension lists and both filters are built on first
 * call into function-local statics and reused afterwards.
 */
#include "core/photos/photopaths.h"

#include "core/photos/photoentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace kelbrin {

namespace {

// Only the forward slash is looked for: a path written with backslashes is a single file name to
// pathPart and fileNameOf.
const QString kSeparator = QStringLiteral("/");

QStringList splitList(const char* text)
{
    // Splits on spaces and drops empty pieces, so a doubled space in a list literal gives no empty
    // extension.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each extension carries its dot and is tested against the end of the whole name without case:
// "IMG.JPG" matches ".jpg", "xjpg" does not, and neither does "a.jpg.txt".
bool endsWithAny(const QString& name, const QStringList& extensions)
{
    for (const QString& ext : extensions) {
        if (name.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Labels of the per-format entries of both file dialogs, in dialog order. The
// first three take a pattern with a trailing star; the rest take the text in
// their parentheses with ", " turned into "; ".
const char* const kFormatLabels[] = {
    "BMP - Microsoft Windows Bitmap (*.bmp)",
    "GIF - Graphics Interchange Format (*.gif)",
    "JP2 - JPEG-2000 Format (*.jp2)",
    "J2C - JPEG-2000 Codestream (*.jpc, *.j2c, *.j2k)",
    "JPG - Joint Photographic Expert Group (*.jpg, *.jpeg, *.jpe)",
    "PSD - Adobe Photoshop Bitmap File (*.psd, *.pdd)",
    "PDF - Portable Document Format (*.pdf)",
    "PNG - Portable Network Graphics Format (*.png)",
    "PICT - Apple Macintosh PICT Format (*.pct, *.pict, *.pic)",
    "TGA - Truevision Targa Image (*.tga, *.icb, *.vda, *.vst)",
    "TIF - Tagged Image Format (*.tif, *.tiff)",
    "ICO - Windows Icon (*.ico, *.icon)",
    "WBMP - Wireless Bitmap (*.wbmp, *.wap, *.wbm)",
    "EXR - OpenEXR Format (*.exr)",
    "PNM - Portable AnyMap (*.pnm, *.pbm, *.pgm, *.ppm)",
    "XPM - X Windows System Pixmap Format (*.xpm)",
    "3FR - Hasselblad Digital Camera Raw Image (*.3fr)",
    "ARW - Sony Digital Camera Raw Image (*.arw)",
    "BAY - Casio Digital Camera Raw Image (*.bay)",
    "BMQ - NuCore Raw Image (*.bmq)",
    "CAP - Phase One Digital Camera Raw Image (*.cap)",
    "CINE - Phantom Software Raw Image (*.cine)",
    "CR2 - Canon Digital Camera RAW Image (*.cr2)",
    "CRW - Canon Digital Camera RAW Image (*.crw)",
    "CS1 - Capture Shop Raw Image (*.cs1)",
    "DC2 - Kodak Digital Camera Raw Image (*.dc2)",
    "DCR - Kodak Digital Camera Raw Image (*.dcr)",
    "DCS - Kodak Digital Camera Raw Image (*.dcs)",
    "DNG - Generic Digital Camera Raw Image (*.dng)",
    "DRF - Kodak Digital Camera Raw Image (*.drf)",
    "DSC - Kodak Digital Camera Raw Image (*.dsc)",
    "ERF - Epson Digital Camera Raw Image (*.erf)",
    "FFF - Imacon Digital Camera Raw Image (*.fff)",
    "HDR - Leaf Raw Image (*.hdr)",
    "IA - Sinar Raw Image (*.ia)",
    "IIQ - Phase One Digital Camera Raw Image (*.iiq)",
    "K25 - Kodak Digital Camera Raw Image (*.k25)",
    "KC2 - Kodak Digital Camera Raw Image (*.kc2)",
    "KDC - Kodak Digital Camera Raw Image (*.kdc)",
    "MDC - Minolta Digital Camera Raw Image (*.mdc)",
    "MEF - Mamiya Digital Camera Raw Image (*.mef)",
    "MOS - Mamiya Digital Camera Raw Image (*.mos)",
    "MRW - Minolta Dimage Digital Camera Raw Image (*.mrw)",
    "NEF - Nikon Digital Camera Raw Image (*.nef)",
    "NRW - Nikon Digital Camera Raw Image (*.nrw)",
    "ORF - Olympus Digital Camera Raw Image (*.orf)",
    "PEF - Pentax Digital Camera Raw Image (*.pef)",
    "PTX - Pentax Digital Camera Raw Image (*.ptx)",
    "PXN - Logitech Digital Camera Raw Image (*.pxn)",
    "QTK - Apple Quicktake Digital Camera Raw Image (*.qtk)",
    "RAF - Fuji Digital Camera Raw Image (*.raf)",
    "RAW - Panasonic Digital Camera Image (*.raw)",
    "RDC - Digital Foto Maker Raw Image (*.rdc)",
    "RW2 - Panasonic Digital Camera Raw Image (*.rw2)",
    "RWZ - Rawzor Digital Camera Raw Image (*.rwz)",
    "SR2 - Sony Digital Camera Raw Image (*.sr2)",
    "SRF - Sony Digital Camera Raw Image (*.srf)",
    "STI - Sinar Capture Shop Raw Image (*.sti)",
    "CUR - Microsoft Windows Cursor (*.cur)",
    "CUT - Dr. Halo/Dr.Genius Clipboard Format (*.cut)",
    "DDS - Microsoft DirectDraw Surface Format (*.dds)",
    "DIB - Standard Windows Bitmap Format (*.dib)",
    "EMF - Enhanced Windows Metaformat (*.emf)",
    "EXIF - Exchangeable Image Format (*.exif)",
    "FAX - Group 3 Raw Fax Format (*.fax)",
    "HDR - High Dynamic Range Format  (*.hdr)",
    "IFF - Interchange Format (*.iff)",
    "JBIG - Joint Bi-level Image Experts Group (*.jbig, *.bie, *.jbg, *.jb2, *.jbig2)",
    "JIF - JPEG File Interchange Format (*.jif, *.jfif)",
    "JNG - JPEG Network Graphics (*.jng)",
    "KOA - KOALA Format (*.koa)",
    "LBM - Interchange File Format-Interleaved Bitmap (*.lbm)",
    "MNG - Multiple-image Network Graphics (*.mng)",
    "PBM - Portable Bitmap File (*.pbm)",
    "PCD - Kodak Photo-CD file (*.pcd)",
    "PCX - PC Paintbrush Format (*.pcx)",
    "PFM - Portable Float Map (*.pfm)",
    "PGM - Portable Graymap File (*.pgm)",
    "RAS - Sun Raster Format (*.ras)",
    "RLE - Standard Windows Bitmap format (*.rle)",
    "SGI - Silicon Graphics Image Format (*.sgi)",
    "WMF - Standard Windows Metaformat (*.wmf)",
    "XBM - X-Bitmap Format (*.xbm)",
    "WEBP - WebP (*.webp)",
    "AVIF - AV1 Image File Format (*.avif)",
    "HEIC - High Efficiency Image File Format (*.heic, *.heif)",
    "JXL - JPEG XL (*.jxl)",
};

// The common pattern is split in two so that "*.pdf;" can go between PSD's and PNG's patterns for
// the photo dialog only; the blanks after some ";" stay in the text and toQtNameFilters trims
// them.
const char* const kCommonPatternsHead
    = "*.bmp;*.gif;*.jp2;*.jpc; *.j2c; *.j2k;*.jpg; *.jpeg; *.jpe;*.psd; *.pdd;";
const char* const kCommonPatternsTail
    = "*.png;*.pct; *.pict; *.pic;*.tga; *.icb; *.vda; *.vst;*.tif; *.tiff;*.ico; *.icon;*.wbmp; "
      "*.wap; *.wbm;*.exr;*.pnm; *.pbm; *.pgm; *.ppm;*.xpm;*.webp;*.avif;*.heic; *.heif;*.jxl";

// Gives label and pattern pairs joined by "|": the common formats, then All Files, then one pair
// per kFormatLabels entry, e.g. "...(*.jpg, *.jpeg, *.jpe)|*.jpg; *.jpeg; *.jpe".
QString buildFilter(bool withPdf)
{
    QStringList parts;
    // the two general labels are marked for the window to translate; the
    // formats' own names stay as they are
    parts << QLatin1String(QT_TRANSLATE_NOOP("kelbrin::PhotoFileTypes", "Common Photo Formats"))
            + QLatin1Char(' ')
          << QString::fromLatin1(kCommonPatternsHead)
            + (withPdf ? QStringLiteral("*.pdf;") : QString())
            + QString::fromLatin1(kCommonPatternsTail);
    parts << QLatin1String(QT_TRANSLATE_NOOP("kelbrin::PhotoFileTypes", "All Files"))
            + QLatin1Char(' ')
          << QStringLiteral("*.*");
    int index = 0;
    for (const char* raw : kFormatLabels) {
        const QString label = QString::fromLatin1(raw);
        const int open = label.lastIndexOf(QLatin1Char('('));
        // The text between the last "(" and the final character, which is taken to be ")": "GIF -
        // Graphics Interchange Format (*.gif)" gives "*.gif".
        const QString inside = label.mid(open + 1, label.size() - open - 2);
        // Only the PDF entry's text is exactly "*.pdf"; index still advances so it keeps matching
        // the position in kFormatLabels.
        if (!withPdf && inside == QLatin1String("*.pdf")) {
            ++index;
            continue;
        }
        parts << label;
        // The first three entries (BMP, GIF, JP2) get a trailing star, "*.bmp" becoming "*.bmp*";
        // the others have ", " turned into "; ".
        parts << (index < 3 ? inside + QLatin1Char('*')
                            : QString(inside).replace(QStringLiteral(", "), QStringLiteral("; ")));
        ++index;
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The name is the text after the last "/", or the whole path without one. NameToFirstDot turns
// "dir/IMG_0001.edit.jpg" into "IMG_0001".
QString pathPart(const QString& fullPath, PathPart part)
{
    const int slash = fullPath.lastIndexOf(kSeparator);
    const QString name = slash < 0 ? fullPath : fullPath.mid(slash + 1);
    switch (part) {
    case PathPart::Extension: {
        const int dot = fullPath.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? QString() : fullPath.mid(dot + 1);
    }
    case PathPart::NameToFirstDot: {
        const int dot = name.indexOf(QLatin1Char('.'));
        return dot < 0 ? name : name.left(dot);
    }
    case PathPart::FileName:
        return name;
    case PathPart::WithoutFileName:
        break;
    }
    // The folder part keeps its "/": "dir/x.jpg" gives "dir/"; a path ending in "/" has an empty
    // name and comes back whole.
    return name.isEmpty() ? fullPath : QString(fullPath).remove(name);
}

// With toLastDot, "IMG_0001.edit.jpg" gives "IMG_0001.edit"; a name without a dot comes back whole
// either way.
QString originalName(const QString& path, bool toLastDot)
{
    if (!toLastDot)
        return pathPart(path, PathPart::NameToFirstDot);
    const QString name = pathPart(path, PathPart::FileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Unlike pathPart's FileName, a path without any "/" gives an empty text here, not the path
// itself.
QString fileNameOf(const QString& path)
{
    const int slash = path.lastIndexOf(kSeparator);
    return slash < 0 ? QString() : path.mid(slash + 1);
}

// The text after the last dot, trimmed and upper-cased: "x.jpeg " gives "JPEG"; empty when there
// is no dot.
QString getPhotoType(const QString& photoFile)
{
    const int dot = photoFile.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return photoFile.mid(dot + 1).trimmed().toUpper();
}

const QStringList& supportedPhotoExtensions()
{
    static const QStringList list = splitList(
        ".bmp .gif .jp2 .jpc .j2c .j2k .jpg .jpe .psd .pdd .pdf .png .pct .pic .tga .icb .vda .vst "
        ".tif .ico .wap .wbm .exr .pnm .pbm .pgm .ppm .xpm .3fr .arw .bay .bmq .cap .cr2 .crw .cs1 "
        ".dc2 .dcr .dcs .dng .drf .dsc .erf .fff .hdr .iiq .k25 .kc2 .kdc .mdc .mef .mos .mrw .nef "
        ".nrw .orf .pef .ptx .pxn .qtk .raf .raw .rdc .rw2 .rwz .sr2 .srf .sti .cur .cut .dds .dib "
        ".emf .fax .iff .bie .jbg .jb2 .jif .koa .jng .lbm .mng .pcd .pcx .pfm .ras .sgi .rle .wmf "
        ".xbm .ia .jpeg .pict .icon .wbmp .exif .tiff .jbig .jbig2 .jfif .webp .avif .heic .heif "
        ".jxl");
    return list;
}

const QStringList& watermarkImageExtensions()
{
    // Copied from the photo list once, on first call, with ".pdf" removed.
    static const QStringList list = [] {
        QStringList l = supportedPhotoExtensions();
        l.removeAll(QStringLiteral(".pdf"));
        return l;
    }();
    return list;
}

bool isSupportedPhoto(const QString& name)
{
    return endsWithAny(name, supportedPhotoExtensions());
}

bool isWatermarkImageFile(const QString& name)
{
    return endsWithAny(name, watermarkImageExtensions());
}

// Needs a supported extension and an existing regular file of more than zero bytes, so a folder
// named "x.jpg" or an empty file is refused.
bool isAddablePhotoFile(const QString& path)
{
    if (!isSupportedPhoto(path))
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

QString withoutLeadingBlanks(const QString& path)
{
    qsizetype start = 0;
    // Only leading whitespace goes; trailing blanks are kept.
    while (start < path.size() && path.at(start).isSpace())
        ++start;
    return path.mid(start);
}

// Compares device and inode numbers, so two different spellings of one file, or a link and its
// target, count as the same. False when either path cannot be stat'ed, so a missing file matches
// nothing.
bool isSameFile(const QString& a, const QString& b)
{
    struct stat sa { };
    struct stat sb { };
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0
        || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString photoDialogFilter()
{
    // Built on the first call; later calls return copies of it.
    static const QString filter = buildFilter(true);
    return filter;
}

QString watermarkDialogFilter()
{
    static const QString filter = buildFilter(false);
    return filter;
}

// Reads buildFilter's form, pairs of label and patterns. A label's trailing "(...)" is dropped and
// rebuilt from the patterns, space-separated: "JPG - ... (*.jpg, *.jpeg, *.jpe)" with "*.jpg;
// *.jpeg; *.jpe" becomes "JPG - ... (*.jpg *.jpeg *.jpe)". A last label without a pattern part is
// dropped. A label starting with "(" keeps its text.
QStringList toQtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        const int open = label.lastIndexOf(QLatin1Char('('));
        if (open > 0 && label.endsWith(QLatin1Char(')')))
            label = label.left(open).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!p.trimmed().isEmpty())
                patterns << p.trimmed();
        }
        result << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

namespace {

// Appends this folder's photos, sorted by name without case, before descending into its subfolders
// in the same order, so a folder's files precede those of its subfolders. anything turns true once
// any file, photo or not, is seen or a subfolder is entered. visited holds canonical paths, so
// each real folder is walked once even when links lead to it twice.
void collectPhotos(
    const QDir& dir, bool subfolders, QSet<QString>& visited, QStringList& paths, bool& anything)
{
    const QStringList names
        = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    anything = anything || !names.isEmpty();
    for (const QString& name : names) {
        if (isSupportedPhoto(name))
            paths.append(dir.filePath(name));
    }
    if (!subfolders)
        return;
    const QStringList folders
        = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : folders) {
        const QDir sub(dir.filePath(name));
        // a link back up the tree (or to a folder taken already) is left out
        const QString real = sub.canonicalPath();
        // canonicalPath is empty for a folder that cannot be resolved, such as a broken link; it
        // is skipped.
        if (real.isEmpty() || visited.contains(real))
            continue;
        visited.insert(real);
        // Entering a subfolder counts as finding something, even when it turns out empty.
        anything = true;
        collectPhotos(sub, true, visited, paths, anything);
    }
}

} // namespace

std::optional<QStringList> photosInFolder(const QString& folder, bool subfolders)
{
    const QDir dir(folder);
    // Seeded with the start folder's own canonical path, so a link back to it is not walked again.
    QSet<QString> visited { dir.canonicalPath() };
    QStringList paths;
    bool anything = false;
    collectPhotos(dir, subfolders, visited, paths, anything);
    // Nothing for a folder that cannot be listed or holds no files and no subfolder entered; an
    // existing folder holding only non-photos gives an empty list instead.
    if (!anything)
        return std::nullopt;
    return paths;
}

// Each file's folder is taken after dropping leading blanks and cleaning the path, and ends in
// "/". For "/p/2023/Rome/a.jpg" and "/p/2023/Nice/b.jpg" the first 8 characters match, and the
// result is "/p/2023/". Once the common part is empty the loop stops; a file without "/" has an
// empty folder and empties it.
QString commonFolderOf(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    const auto folderOf = [](const QString& file) {
        const QString clean = QDir::cleanPath(withoutLeadingBlanks(file));
        return clean.left(clean.lastIndexOf(QLatin1Char('/')) + 1);
    };
    QString common = folderOf(files.first());
    for (const QString& file : files) {
        if (common.isEmpty())
            break;
        const QString folder = folderOf(file);
        if (folder.startsWith(common))
            continue;
        // cut back to the last "/" both share
        qsizetype same = 0;
        const qsizetype most = std::min(common.size(), folder.size());
        while (same < most && common[same] == folder[same])
            ++same;
        common = same == 0 ? QString()
                           : common.left(common.lastIndexOf(QLatin1Char('/'), same - 1) + 1);
    }
    return common;
}

// root is expected as commonFolderOf gives it, ending in "/". Root "/p/2023/" and file
// "/p/2023/Rome/a.jpg" give "Rome/". The result is empty when the file lies directly in root, root
// is empty or the file lies outside it.
QString folderBelow(const QString& root, const QString& file)
{
    const QString clean = QDir::cleanPath(withoutLeadingBlanks(file));
    if (root.isEmpty() || !clean.startsWith(root))
        return {};
    const QString rest = clean.mid(root.size());
    return rest.left(rest.lastIndexOf(QLatin1Char('/')) + 1);
}

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
    stamp.path = QFileInfo(path).absoluteFilePath();
    struct stat st { };
    // Size and time are filled only for an existing regular file; otherwise the stamp keeps its
    // defaults with just the absolute path.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        stamp.size = st.st_size;
        // Nanoseconds since the epoch: seconds times 1,000,000,000 plus the nanosecond part, so
        // two writes within one second still differ.
        stamp.modifiedNs
            = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

PhotoEntry PhotoEntry::fromPath(const QString& path)
{
    // fileNameOf gives an empty text for a path without "/", so such an entry gets an empty
    // format; statusReason starts empty.
    return { pathPart(path, PathPart::NameToFirstDot), getPhotoType(fileNameOf(path)),
        QStringLiteral("0 %"), path };
}

} // namespace kelbrin
