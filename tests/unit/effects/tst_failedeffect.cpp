// Regression: when libvips failed, an effect returned its input, so a photo
// whose pixels could not be computed went through the chain as if the effect
// had changed nothing. Each operation now returns a failure with its reason.
#include "engine/effects/annotate.h"
#include "engine/effects/effects.h"
#include "engine/effects/geometry.h"
#include "engine/load.h"
#include "fixtures.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

using namespace kelbrin::engine;
using namespace kelbrin::test::fx;

using Operation = std::function<Result<Image>(const Image&)>;
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Image)

class FailedEffectTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // A JPEG cut in half and opened lazily: its header is whole, the pixels of
    // its lower half cannot be decoded.
    Image damagedPhoto()
    {
        const QString whole = m_dir.filePath(QString("whole-%1.jpg").arg(m_files));
        const QString cut = m_dir.filePath(QString("cut-%1.jpg").arg(m_files++));
        if (!kelbrin::test::writeWithVips(kelbrin::test::makePicture(256, 192), whole, "[Q=90]"))
            return {};
        const QByteArray bytes = kelbrin::test::readFile(whole);
        if (!kelbrin::test::writeFile(cut, bytes.left(bytes.size() / 2)))
            return {};
        const Result<Image> loaded = load(cut.toStdString(), LoadOptions { .decodeNow = false });
        return loaded ? *loaded : Image();
    }

private Q_SLOTS:
    void failedEffect_reportsItsReason_data()
    {
        QTest::addColumn<Image>("input");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("name");
        QTest::newRow("effect, damaged photo") << damagedPhoto() << Operation(applyBlur) << "blur";
        QTest::newRow("effect in a working area, damaged photo")
            << damagedPhoto() << Operation([](const Image& i) {
                   return withinArea(i, Area { 10, 150, 50, 40 }, applyNegative);
               })
            << "negative";
        QTest::newRow("geometry, damaged photo")
            << damagedPhoto() << Operation(removeBorder) << "remove border";
        // cairo rasterises at most 32767 pixels across: a text wider than that
        // across a panorama.
        QTest::newRow("text wider than cairo draws") << solid(
            40000, 30, { 0, 0, 0 }) << Operation([](const Image& i) {
            return drawText(i, std::string(3000, 'W'), 0, 0, { "DejaVu Sans", 20, false, false },
                { 255, 255, 255, 255 }, true);
        }) << "draw text";
    }
    void failedEffect_reportsItsReason()
    {
        QFETCH(Image, input);
        QFETCH(Operation, operation);
        QFETCH(QString, name);
        QVERIFY(!input.isNull());
        const Result<Image> out = operation(input);
        QVERIFY2(!out.ok(), "the operation returned an image");
        const QString error = QString::fromStdString(out.reason());
        QVERIFY2(error.startsWith(name + ": "), qPrintable(error));
        QVERIFY2(error.size() > name.size() + 2, qPrintable(error)); // the reason follows
        QVERIFY2(!error.endsWith('\n'), qPrintable(error));
    }
};

KELBRIN_TEST_MAIN(FailedEffectTest)
#include "tst_failedeffect.moc"
