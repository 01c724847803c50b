// Reads arbitrary bytes as a project file, then writes the job it got and
// reads that back: the reader must never crash or hang, and whatever it read
// must survive a save.
#include "core/ini/mdini.h"
#include "core/project/projectfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelbrin;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.kbpj"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    Job job;
    job.settings = JobSettings::startupDefaults(QStringLiteral("/out"));
    ProjectReadCallbacks callbacks;
    callbacks.photoExists = [](const QString& p) { return !p.isEmpty(); };
    readProject(path, job, callbacks);

    const QString copy = dir.filePath(QStringLiteral("copy.kbpj"));
    if (writeProject(copy, job)) {
        Job back;
        back.settings = JobSettings::startupDefaults(QStringLiteral("/out"));
        if (!readProject(copy, back, callbacks).complete || back.chain != job.chain)
            std::abort();
    }
    return 0;
}
