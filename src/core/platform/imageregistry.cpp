/*
 * Hands out and looks up the handles of the process-wide image table. A private Table holds one
 * mutex and a hash map from positive 32-bit handles to either a held image or a held document. The
 * single registry is a function-local static. Each public method takes the mutex for its whole
 * lookup or change. documentLocked instead expects the caller to hold the mutex already: the
 * withDocument template in the header takes it through lock() and unlock() around its call.
 */
#include "core/platform/imageregistry.h"

#include <limits>
#include <mutex>
#include <unordered_map>
#include <variant>

namespace kelbrin::platform {

// Kept behind a unique_ptr, so the header needs neither the mutex nor the map. The mutex is
// mutable so that the const lookups can lock it.
struct ImageRegistry::Table {
    mutable std::mutex mutex;
    std::unordered_map<qint32, std::variant<HeldImage, HeldDocument>> entries;
    // The next number allocate tries. Starting at 1 makes the first handle 1, so 0 is never handed
    // out.
    qint32 next = 1;

    qint32 allocate()
    {
        // Positive numbers, skipping any still in use after a wrap-around.
        for (;;) {
            const qint32 h = next;
            // At the top of the range next wraps to 1, never to 0 or a negative: with next at
            // 2147483647, h takes that value and next becomes 1.
            next = next == std::numeric_limits<qint32>::max() ? 1 : next + 1;
            if (!entries.count(h))
                return h;
        }
    }
};

ImageRegistry& ImageRegistry::instance()
{
    // Built on the first call; C++ makes this static's initialisation safe when threads race to
    // it. The constructor is private, so this is the only registry.
    static ImageRegistry registry;
    return registry;
}

ImageRegistry::ImageRegistry()
    : m_table(std::make_unique<Table>())
{
}

void ImageRegistry::lock() const
{
    m_table->mutex.lock();
}

void ImageRegistry::unlock() const
{
    m_table->mutex.unlock();
}

qint32 ImageRegistry::addImage(HeldImage image)
{
    std::lock_guard guard(m_table->mutex);
    const qint32 h = m_table->allocate();
    m_table->entries.emplace(h, std::move(image));
    return h;
}

qint32 ImageRegistry::addDocument(HeldDocument document)
{
    std::lock_guard guard(m_table->mutex);
    const qint32 h = m_table->allocate();
    m_table->entries.emplace(h, std::move(document));
    return h;
}

std::optional<HeldImage> ImageRegistry::image(qint32 handle) const
{
    std::lock_guard guard(m_table->mutex);
    auto it = m_table->entries.find(handle);
    if (it == m_table->entries.end() || !std::holds_alternative<HeldImage>(it->second))
        return std::nullopt;
    return std::get<HeldImage>(it->second);
}

bool ImageRegistry::replaceImage(qint32 handle, HeldImage image)
{
    std::lock_guard guard(m_table->mutex);
    auto it = m_table->entries.find(handle);
    if (it == m_table->entries.end() || !std::holds_alternative<HeldImage>(it->second))
        return false;
    it->second = std::move(image);
    return true;
}

// Returns null when the handle is unknown, names an image, or names a document of the other kind
// (a TIFF asked for as a GIF).
HeldDocument* ImageRegistry::documentLocked(qint32 handle, HeldDocument::Kind kind)
{
    auto it = m_table->entries.find(handle);
    if (it == m_table->entries.end() || !std::holds_alternative<HeldDocument>(it->second))
        return nullptr;
    HeldDocument& doc = std::get<HeldDocument>(it->second);
    return doc.kind == kind ? &doc : nullptr;
}

bool ImageRegistry::release(qint32 handle)
{
    // The image is destroyed outside the lock: freeing a large image takes time.
    std::variant<HeldImage, HeldDocument> doomed;
    {
        std::lock_guard guard(m_table->mutex);
        auto it = m_table->entries.find(handle);
        if (it == m_table->entries.end())
            return false;
        // Moving the entry into doomed puts off its destruction until the function returns, after
        // the inner block's guard has unlocked.
        doomed = std::move(it->second);
        m_table->entries.erase(it);
    }
    return true;
}

bool ImageRegistry::contains(qint32 handle) const
{
    std::lock_guard guard(m_table->mutex);
    return m_table->entries.count(handle) != 0;
}

int ImageRegistry::count() const
{
    std::lock_guard guard(m_table->mutex);
    return static_cast<int>(m_table->entries.size());
}

} // namespace kelbrin::platform
