// The pixel limit holds for every image a chain makes, not only for the
// photos that are opened: a thin photo turned by 45 degrees would become
// gigapixels that no later step could compute in time.
#include "core/filters/dispatcher.h"
#include "core/imaging/render.h"
#include "engine/vipsimage.h"
#include "support/imagefixtures.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelbrin;

class ChainLimitsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void entriesBeyondThePixelLimitFail_data()
    {
        QTest::addColumn<QList<FilterEntry>>("chain");
        QTest::addColumn<QString>("failure"); // empty: the chain is applied
        QTest::newRow("turned by 45 degrees")
            << QList<FilterEntry> { { "Rotate", "45", true } } << "Rotate: the result would be ";
        QTest::newRow("turned, then a border")
            << QList<FilterEntry> { { "Rotate", "90", true }, { "Add Border", "10;0", true },
                   { "Rotate", "30", true } }
            << "Rotate: the result would be ";
        QTest::newRow("a quarter turn keeps the pixels")
            << QList<FilterEntry> { { "Rotate", "90", true } } << QString();
    }
    void entriesBeyondThePixelLimitFail()
    {
        QFETCH(QList<FilterEntry>, chain);
        QFETCH(QString, failure);
        const QString thin = m_dir.filePath(QStringLiteral("thin.png"));
        if (!QFile::exists(thin))
            QVERIFY(test::writeWithVips(test::makePicture(4, 120000), thin));
        const Result<imaging::Photo> photo = imaging::openPhoto(thin, {});
        QVERIFY2(photo.ok(), qPrintable(photo.reason()));
        const Result<imaging::Photo> filtered = imaging::applyChain(*photo, chain, {});
        if (failure.isEmpty()) {
            QVERIFY2(filtered.ok(), qPrintable(filtered.reason()));
            QCOMPARE(filtered->size(), QSize(120000, 4));
        } else {
            QVERIFY(!filtered.ok());
            QVERIFY2(filtered.reason().startsWith(failure), qPrintable(filtered.reason()));
            QVERIFY(filtered.reason().contains(QStringLiteral("250 million")));
        }
    }
};

KELBRIN_TEST_MAIN(ChainLimitsTest)
#include "tst_chainlimits.moc"
