/*
 * Loads four codec libraries at run time and passes the engine's calls into them. Each Library
 * entry is opened once with dlopen, on the first call that needs it, and keeps either its handle
 * or the text of why the open failed. loadCodec turns that failure into a Status a caller can
 * check before using the codec. The functions defined by KELBRIN_FORWARD carry the libraries' own
 * C names and signatures: on its first call each one looks up the real function through the handle
 * and afterwards calls it directly, throwing vips::VError when the library or the function cannot
 * be found.
 */
#include "engine/codecs.h"

#include <dlfcn.h>
#include <jxl/color_encoding.h>
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <magick/MagickCore.h>
#include <vips/vips8>

#include <array>
#include <mutex>
#include <string>

namespace kelbrin::engine::internal {

namespace {

// once guards the single open; handle and failure are written only inside that call, so every
// later reader sees them fixed.
struct Library {
    const char* name; // as a user knows it
    const char* soname; // the build's, so the version it was built against
    std::once_flag once;
    // Stays null after a failed open, which functionOf and loadCodec test.
    void* handle = nullptr;
    // Empty unless the open failed.
    std::string failure;
};

// Indexed by the Codec value, so the entries must follow the enum's order: Raw, Heif, Jxl, Magick,
// as the RAW, HEIF, JXL and MAGICK names below use them.
std::array<Library, 4> g_libraries { {
    { "LibRaw", KELBRIN_LIBRAW_SONAME, {}, nullptr, {} },
    { "libheif", KELBRIN_LIBHEIF_SONAME, {}, nullptr, {} },
    { "libjxl", KELBRIN_LIBJXL_SONAME, {}, nullptr, {} },
    { "ImageMagick", KELBRIN_MAGICKCORE_SONAME, {}, nullptr, {} },
} };

Library& loaded(Codec codec)
{
    Library& library = g_libraries[static_cast<std::size_t>(codec)];
    // Threads that ask at the same time wait for the one open to finish. A failed open is never
    // retried: every later call returns the same failure.
    std::call_once(library.once, [&library] {
        // its own namespace: its symbols are found through the handle only
        library.handle = ::dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            // dlerror may return null; the message then ends after "cannot be loaded", otherwise
            // it reads like "LibRaw (<soname>) cannot be loaded: <reason>".
            const char* why = ::dlerror();
            library.failure = std::string(library.name) + " (" + library.soname
                + ") cannot be loaded" + (why ? std::string(": ") + why : std::string());
        }
    });
    // A reference into the static array, valid for the whole program.
    return library;
}

// The library's function `name`; throws as a libvips call does when the
// library or the function is missing (loadCodec() said so before).
void* functionOf(Codec codec, const char* name)
{
    Library& library = loaded(codec);
    // dlsym runs only on an open handle, which was opened with RTLD_LOCAL so the name is sought in
    // that library's scope.
    void* function = library.handle ? ::dlsym(library.handle, name) : nullptr;
    // The two causes give two messages: a library that did not open repeats its load failure, and
    // a missing symbol gives, for example, "libheif has no heif_context_alloc".
    if (!function)
        throw vips::VError(
            library.handle ? std::string(library.name) + " has no " + name : library.failure);
    // An untyped pointer; the forwarding function casts it to its own declared type.
    return function;
}

} // namespace

// Opens the library if nothing has yet, so a caller learns of a missing library as a Status here
// instead of as an exception from the first forwarded call.
Status loadCodec(Codec codec)
{
    const Library& library = loaded(codec);
    // A library that does not load is reported as an Internal failure, with the text loaded()
    // built.
    if (!library.handle)
        return Status::failure(library.failure, FailureKind::Internal);
    return {};
}

} // namespace kelbrin::engine::internal

// Each function the engine calls, as its header declares it, passed on to
// the library's own, found on its first call.
#define KELBRIN_FORWARD(codec, returns, name, parameters, arguments)                               \
    extern "C" returns name parameters                                                             \
    {                                                                                              \
        using namespace kelbrin::engine::internal;                                                 \
        static const auto real = reinterpret_cast<decltype(&name)>(functionOf(codec, #name));      \
        return real arguments;                                                                     \
    }

// Each forward below defines an extern "C" function with the library's name, so the engine's calls
// link to these definitions instead of to the library. decltype(&name) takes its type from the
// header's declaration, which the parameters written here must match. The static `real` is set
// once, safely across threads; if functionOf throws, that initialisation did not complete and the
// next call tries the lookup again.
#define RAW kelbrin::engine::internal::Codec::Raw
// Traced: the first libraw_init(flags) calls functionOf(Raw, "libraw_init"), which opens LibRaw
// once, finds the symbol, stores it in `real` and calls it with flags; every later call goes
// straight to `real`.
KELBRIN_FORWARD(RAW, libraw_data_t*, libraw_init, (unsigned int flags), (flags))
KELBRIN_FORWARD(RAW, void, libraw_close, (libraw_data_t * lr), (lr))
KELBRIN_FORWARD(RAW, int, libraw_open_file, (libraw_data_t * lr, const char* file), (lr, file))
KELBRIN_FORWARD(RAW, void, libraw_set_dataerror_handler,
    (libraw_data_t * lr, data_callback callback, void* data), (lr, callback, data))
KELBRIN_FORWARD(RAW, int, libraw_unpack, (libraw_data_t * lr), (lr))
KELBRIN_FORWARD(RAW, int, libraw_dcraw_process, (libraw_data_t * lr), (lr))
KELBRIN_FORWARD(RAW, libraw_processed_image_t*, libraw_dcraw_make_mem_image,
    (libraw_data_t * lr, int* error), (lr, error))
KELBRIN_FORWARD(RAW, void, libraw_dcraw_clear_mem, (libraw_processed_image_t * image), (image))
KELBRIN_FORWARD(RAW, const char*, libraw_strerror, (int error), (error))

#define HEIF kelbrin::engine::internal::Codec::Heif
KELBRIN_FORWARD(HEIF, heif_context*, heif_context_alloc, (void), ())
KELBRIN_FORWARD(HEIF, void, heif_context_free, (heif_context * context), (context))
KELBRIN_FORWARD(HEIF, heif_error, heif_context_get_encoder_for_format,
    (heif_context * context, heif_compression_format format, heif_encoder** encoder),
    (context, format, encoder))
KELBRIN_FORWARD(HEIF, heif_error, heif_context_encode_image,
    (heif_context * context, const heif_image* image, heif_encoder* encoder,
        const heif_encoding_options* options, heif_image_handle** handle),
    (context, image, encoder, options, handle))
KELBRIN_FORWARD(HEIF, heif_error, heif_context_add_exif_metadata,
    (heif_context * context, const heif_image_handle* handle, const void* data, int size),
    (context, handle, data, size))
KELBRIN_FORWARD(HEIF, heif_error, heif_context_add_XMP_metadata,
    (heif_context * context, const heif_image_handle* handle, const void* data, int size),
    (context, handle, data, size))
KELBRIN_FORWARD(HEIF, heif_error, heif_context_write,
    (heif_context * context, heif_writer* writer, void* data), (context, writer, data))
KELBRIN_FORWARD(HEIF, void, heif_encoder_release, (heif_encoder * encoder), (encoder))
KELBRIN_FORWARD(HEIF, heif_error, heif_encoder_set_lossy_quality,
    (heif_encoder * encoder, int quality), (encoder, quality))
KELBRIN_FORWARD(HEIF, heif_error, heif_encoder_set_parameter_integer,
    (heif_encoder * encoder, const char* name, int value), (encoder, name, value))
KELBRIN_FORWARD(HEIF, heif_error, heif_encoder_set_parameter_string,
    (heif_encoder * encoder, const char* name, const char* value), (encoder, name, value))
KELBRIN_FORWARD(HEIF, heif_encoding_options*, heif_encoding_options_alloc, (void), ())
KELBRIN_FORWARD(
    HEIF, void, heif_encoding_options_free, (heif_encoding_options * options), (options))
KELBRIN_FORWARD(HEIF, int, heif_have_decoder_for_format, (heif_compression_format format), (format))
KELBRIN_FORWARD(HEIF, heif_error, heif_image_create,
    (int width, int height, heif_colorspace space, heif_chroma chroma, heif_image** image),
    (width, height, space, chroma, image))
KELBRIN_FORWARD(HEIF, heif_error, heif_image_add_plane,
    (heif_image * image, heif_channel channel, int width, int height, int depth),
    (image, channel, width, height, depth))
KELBRIN_FORWARD(HEIF, uint8_t*, heif_image_get_plane,
    (heif_image * image, heif_channel channel, int* stride), (image, channel, stride))
KELBRIN_FORWARD(HEIF, heif_error, heif_image_set_raw_color_profile,
    (heif_image * image, const char* type, const void* data, const size_t size),
    (image, type, data, size))
KELBRIN_FORWARD(HEIF, void, heif_image_release, (const heif_image* image), (image))
KELBRIN_FORWARD(HEIF, void, heif_image_handle_release, (const heif_image_handle* handle), (handle))

#define JXL kelbrin::engine::internal::Codec::Jxl
KELBRIN_FORWARD(JXL, void, JxlColorEncodingSetToSRGB, (JxlColorEncoding * encoding, JXL_BOOL grey),
    (encoding, grey))
KELBRIN_FORWARD(JXL, JxlEncoder*, JxlEncoderCreate, (const JxlMemoryManager* manager), (manager))
KELBRIN_FORWARD(JXL, void, JxlEncoderDestroy, (JxlEncoder * encoder), (encoder))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderAddBox,
    (JxlEncoder * encoder, const JxlBoxType type, const uint8_t* contents, size_t size,
        JXL_BOOL compress),
    (encoder, type, contents, size, compress))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderAddImageFrame,
    (const JxlEncoderFrameSettings* settings, const JxlPixelFormat* format, const void* buffer,
        size_t size),
    (settings, format, buffer, size))
KELBRIN_FORWARD(JXL, void, JxlEncoderCloseBoxes, (JxlEncoder * encoder), (encoder))
KELBRIN_FORWARD(JXL, void, JxlEncoderCloseInput, (JxlEncoder * encoder), (encoder))
KELBRIN_FORWARD(JXL, JxlEncoderFrameSettings*, JxlEncoderFrameSettingsCreate,
    (JxlEncoder * encoder, const JxlEncoderFrameSettings* source), (encoder, source))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderFrameSettingsSetOption,
    (JxlEncoderFrameSettings * settings, JxlEncoderFrameSettingId option, int64_t value),
    (settings, option, value))
KELBRIN_FORWARD(JXL, JxlEncoderError, JxlEncoderGetError, (JxlEncoder * encoder), (encoder))
KELBRIN_FORWARD(JXL, void, JxlEncoderInitBasicInfo, (JxlBasicInfo * info), (info))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderProcessOutput,
    (JxlEncoder * encoder, uint8_t** next, size_t* available), (encoder, next, available))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderSetBasicInfo,
    (JxlEncoder * encoder, const JxlBasicInfo* info), (encoder, info))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderSetColorEncoding,
    (JxlEncoder * encoder, const JxlColorEncoding* colour), (encoder, colour))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderSetFrameDistance,
    (JxlEncoderFrameSettings * settings, float distance), (settings, distance))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderSetFrameLossless,
    (JxlEncoderFrameSettings * settings, JXL_BOOL lossless), (settings, lossless))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderSetICCProfile,
    (JxlEncoder * encoder, const uint8_t* profile, size_t size), (encoder, profile, size))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderUseBoxes, (JxlEncoder * encoder), (encoder))
KELBRIN_FORWARD(JXL, JxlEncoderStatus, JxlEncoderUseContainer,
    (JxlEncoder * encoder, JXL_BOOL container), (encoder, container))

#define MAGICK kelbrin::engine::internal::Codec::Magick
KELBRIN_FORWARD(MAGICK, void, MagickCoreGenesis,
    (const char* path, const MagickBooleanType handlers), (path, handlers))
KELBRIN_FORWARD(MAGICK, ExceptionInfo*, AcquireExceptionInfo, (void), ())
KELBRIN_FORWARD(
    MAGICK, ExceptionInfo*, DestroyExceptionInfo, (ExceptionInfo * exception), (exception))
KELBRIN_FORWARD(MAGICK, ImageInfo*, AcquireImageInfo, (void), ())
KELBRIN_FORWARD(MAGICK, ImageInfo*, DestroyImageInfo, (ImageInfo * info), (info))
KELBRIN_FORWARD(MAGICK, Image*, DestroyImageList, (Image * images), (images))
KELBRIN_FORWARD(MAGICK, size_t, CopyMagickString,
    (char* magick_restrict target, const char* magick_restrict source, const size_t length),
    (target, source, length))
KELBRIN_FORWARD(
    MAGICK, Image*, PingImage, (const ImageInfo* info, ExceptionInfo* exception), (info, exception))
KELBRIN_FORWARD(
    MAGICK, Image*, ReadImage, (const ImageInfo* info, ExceptionInfo* exception), (info, exception))
KELBRIN_FORWARD(MAGICK, MagickBooleanType, ExportImagePixels,
    (const Image* image, const ssize_t x, const ssize_t y, const size_t width, const size_t height,
        const char* map, const StorageType type, void* pixels, ExceptionInfo* exception),
    (image, x, y, width, height, map, type, pixels, exception))
KELBRIN_FORWARD(MAGICK, MagickBooleanType, TransformImageColorspace,
    (Image * image, const ColorspaceType space), (image, space))

#undef RAW
#undef HEIF
#undef JXL
#undef MAGICK
#undef KELBRIN_FORWARD
