// Rounding of any double to an integer, and reading numbers from settings
// texts: values far beyond any size, infinities and NaN give defined results.
#include "core/app/numbers.h"
#include "support/testsupport.h"

#include <cmath>
#include <limits>

using namespace kelbrin;

namespace {

// The limits the roundings clamp to: values beyond an integer's range, and infinities, give the
// nearest limit.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr long long kLongMax = std::numeric_limits<long long>::max();
constexpr long long kLongMin = std::numeric_limits<long long>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

} // namespace

class TestNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one input and the result of each of the three roundings; e.g. 2.5 gives 2 to
    // even and 3 away from zero, while -2.5 gives -2 and -3.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("halfToEven");
        QTest::addColumn<int>("nearest"); // halves away from zero
        QTest::addColumn<int>("nearestToEven");
        QTest::newRow("half down to even") << 2.5 << 2LL << 3 << 2;
        QTest::newRow("half up to even") << 3.5 << 4LL << 4 << 4;
        QTest::newRow("negative half") << -2.5 << -2LL << -3 << -2;
        QTest::newRow("just below zero") << -0.4 << 0LL << 0 << 0;
        QTest::newRow("above a half") << 7.51 << 8LL << 8 << 8;
        QTest::newRow("largest int") << 2147483647.0 << 2147483647LL << kIntMax << kIntMax;
        // 2147483648 still fits in qint64 but is one past int, so only the int columns clamp to
        // kIntMax.
        QTest::newRow("one past int") << 2147483648.0 << 2147483648LL << kIntMax << kIntMax;
        QTest::newRow("below int") << -2147483649.0 << -2147483649LL << kIntMin << kIntMin;
        // a crop width typed as 1e19 read as a 2-pixel sliver: the
        // conversion beyond 64 bits gave the smallest value
        QTest::newRow("1e19, beyond 64 bits") << 1e19 << kLongMax << kIntMax << kIntMax;
        QTest::newRow("-1e19") << -1e19 << kLongMin << kIntMin << kIntMin;
        // 2^63 is one past the largest long long, so even the 64-bit result clamps.
        QTest::newRow("2^63 exactly") << 9223372036854775808.0 << kLongMax << kIntMax << kIntMax;
        QTest::newRow("-2^63 exactly") << -9223372036854775808.0 << kLongMin << kIntMin << kIntMin;
        QTest::newRow("largest double")
            << std::numeric_limits<double>::max() << kLongMax << kIntMax << kIntMax;
        QTest::newRow("+inf") << kInf << kLongMax << kIntMax << kIntMax;
        QTest::newRow("-inf") << -kInf << kLongMin << kIntMin << kIntMin;
        // NaN has no nearer limit and gives 0 in every column.
        QTest::newRow("NaN") << std::nan("") << 0LL << 0 << 0;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(qint64, halfToEven);
        QFETCH(int, nearest);
        QFETCH(int, nearestToEven);
        // Without a Ties argument roundedInt rounds halves away from zero; with Ties::ToEven it
        // agrees with roundHalfToEven inside int range.
        QCOMPARE(roundHalfToEven(value), halfToEven);
        QCOMPARE(roundedInt(value), nearest);
        QCOMPARE(roundedInt(value, Ties::ToEven), nearestToEven);
    }

    void truncatedNumber_holdsToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: no number
        QTest::newRow("1e19") << "1e19" << kIntMax;
        QTest::newRow("-1e19") << "-1e19" << kIntMin;
        QTest::newRow("inf") << "inf" << kIntMax;
        // Unlike rounding, where NaN gives 0, the text "nan" gives no number at all.
        QTest::newRow("nan") << "nan" << -1;
        // 7.9 gives 7, so the text's value is truncated toward zero, not rounded.
        QTest::newRow("7.9") << "7.9" << 7;
    }
    void truncatedNumber_holdsToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const std::optional<int> n = truncatedNumber(text);
        // -1 marks rows that expect no value, so no row can expect the number -1 itself.
        if (expected == -1)
            QVERIFY(!n);
        else
            QCOMPARE(n, std::optional<int>(expected));
    }
};

// Runs the slots once a QCoreApplication and the engine are set up.
KELBRIN_TEST_MAIN(TestNumbers)
#include "tst_numbers.moc"
