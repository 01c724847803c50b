#include "support/testsupport.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelbrin::test {

void initialiseEngine()
{
    std::string error;
    if (!engine::initialise("kelbrin-tests", &error))
        qFatal("imaging engine failed to start: %s", error.c_str());
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace kelbrin::test
