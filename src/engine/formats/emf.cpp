// EMF: libemf2svg turns the metafile into SVG, which libvips draws.
#include "engine/formats/loaders.h"

#include "engine/internal.h"

#include <dlfcn.h>
#include <emf2svg.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelbrin::engine::internal {

namespace {

// libemf2svg is opened at run time with its own symbol scope: its helper
// library libuemf exports functions named like those of libwmf (wmf_free, ...),
// and linked in globally it would take their place inside ImageMagick's WMF
// reader, which then crashes.
using Emf2SvgFn = int (*)(char*, size_t, char**, size_t*, generatorOptions*);

Emf2SvgFn emf2svgFunction(std::string* error)
{
    static std::once_flag once;
    static Emf2SvgFn fn = nullptr;
    static std::string message;
    std::call_once(once, [] {
        void* handle = dlopen("libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!handle) {
            const char* why = dlerror();
            message = std::string("the EMF decoder is not installed (") + (why ? why : "") + ")";
            return;
        }
        fn = reinterpret_cast<Emf2SvgFn>(dlsym(handle, "emf2svg"));
        if (!fn)
            message = "the EMF decoder is incomplete";
    });
    if (!fn && error)
        *error = message;
    return fn;
}

} // namespace

Result<vips::VImage> loadEmf(const std::string& path, const Decision&, const LoadOptions& o)
{
    if (o.page != 0)
        return Result<vips::VImage>::failure("the file has only one page");
    std::string why;
    Emf2SvgFn convert = emf2svgFunction(&why);
    if (!convert)
        return Result<vips::VImage>::failure(why);
    std::ifstream in(path, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    generatorOptions options {};
    options.nameSpace = const_cast<char*>("svg");
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int ok = convert(contents.data(), contents.size(), &svg, &svgLength, &options);
    std::unique_ptr<char, decltype(&std::free)> owner(svg, &std::free);
    if (!ok || !svg || svgLength == 0)
        return Result<vips::VImage>::failure("damaged EMF file");
    VipsBlob* blob = vips_blob_copy(svg, svgLength);
    vips::VImage x;
    try {
        x = vips::VImage::svgload_buffer(
            blob, vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM));
    } catch (...) {
        vips_area_unref(VIPS_AREA(blob));
        throw;
    }
    vips_area_unref(VIPS_AREA(blob));
    if (Status s = checkPixelLimit(
            static_cast<std::uint64_t>(x.width()), static_cast<std::uint64_t>(x.height()));
        !s)
        return Result<vips::VImage>::failure(s.reason(), s.kind());
    // A metafile is drawn on a white page.
    if (x.bands() == 4)
        x = x.flatten(
            vips::VImage::option()->set("background", std::vector<double> { 255, 255, 255 }));
    return x;
}

} // namespace kelbrin::engine::internal
