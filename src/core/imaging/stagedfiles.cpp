/*
 * Bridges the run's staged-file helpers to the engine's own, converting paths between QString and
 * the file system's byte encoding with QFile::encodeName and QFile::decodeName.
 */
#include "core/imaging/stagedfiles.h"

#include "core/app/writefailure.h"
#include "engine/tempfiles.h"

#include <QFile>

#include <cerrno>

namespace kelbrin::imaging {

Result<QString> stageBeside(const QString& outputPath)
{
    // Cleared first so that the errno handed to writeFailureKind after a failure comes from this
    // attempt and not from an earlier call.
    errno = 0;
    const engine::Result<std::string> made
        = engine::createTemporaryBeside(QFile::encodeName(outputPath).toStdString());
    if (!made)
        return Result<QString>::failure(
            QString::fromStdString(made.reason()), writeFailureKind(errno));
    return QFile::decodeName(QByteArray::fromStdString(*made));
}

void removeLeftoverTemporaries(const QString& folder, std::time_t runStart)
{
    engine::removeStaleTemporaries(QFile::encodeName(folder).toStdString(), runStart);
}

struct TemporaryFilesInUse::Held {
    engine::TemporaryFilesInUse scope;
};

// The engine's scope is made here and destroyed with m_held, so it lasts exactly as long as this
// object.
TemporaryFilesInUse::TemporaryFilesInUse()
    : m_held(std::make_unique<Held>())
{
}

TemporaryFilesInUse::~TemporaryFilesInUse() = default;

} // namespace kelbrin::imaging
