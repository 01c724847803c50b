#pragma once
// The process-wide table of image handles: 32-bit numbers that name images and
// multi-page documents held for the imaging objects and viewers. A handle stays
// valid until it is released; 0 is never a handle.
//
// Thread-safe: imaging objects on different threads share the table.
#include "engine/image.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin::platform {

// An image together with where it came from, so that another page of a
// multi-page source can be selected later.
struct HeldImage {
    engine::Image image;
    std::string sourcePath; // empty for images made in memory
    int pages = 1; // pages or frames of the source
    int page = 0; // 0-based page shown
};

// A multi-frame GIF or multi-page TIFF under construction.
struct HeldDocument {
    enum class Kind { Gif, Tiff } kind = Kind::Gif;
    std::vector<engine::Image> pages;
    std::vector<int> delays; // GIF: hundredths of a second per frame
    int loops = 0; // GIF: 0 plays for ever
};

class ImageRegistry {
public:
    static ImageRegistry& instance();

    qint32 addImage(HeldImage image);
    qint32 addDocument(HeldDocument document);

    std::optional<HeldImage> image(qint32 handle) const;
    // Replaces the image a handle names; false when the handle names no image.
    bool replaceImage(qint32 handle, HeldImage image);

    // Runs f on the document a handle names, under the table's lock; false when
    // the handle names no document of that kind.
    template<class F> bool withDocument(qint32 handle, HeldDocument::Kind kind, F&& f);

    bool release(qint32 handle);
    bool contains(qint32 handle) const;
    // Handles in use (for tests and leak checks).
    int count() const;

private:
    ImageRegistry();
    struct Table;
    std::unique_ptr<Table> m_table;
    HeldDocument* documentLocked(qint32 handle, HeldDocument::Kind kind);
    void lock() const;
    void unlock() const;
};

template<class F> bool ImageRegistry::withDocument(qint32 handle, HeldDocument::Kind kind, F&& f)
{
    lock();
    HeldDocument* doc = documentLocked(handle, kind);
    if (doc)
        f(*doc);
    unlock();
    return doc != nullptr;
}

} // namespace kelbrin::platform
