// The value rules the handlers compute by, and the picture store's checks.
#include <QtTest>
#include <cmath>

#include "fakeruntime.h"
#include "state.h"
#include "viewer.h"

using namespace qumbel;

// The kinds the arithmetic is done in.
static_assert(std::is_same_v<decltype(ViewerState::XYold), float>);
// The tests below rely on l being a 16-bit integer and XYold a float.
static_assert(std::is_same_v<decltype(ViewerState::l), int16_t>);

class TestState : public QObject {
    Q_OBJECT
private slots:
    void remainder_data();
    void remainder();
    void remainderByZeroFails();
    void toggle();
    void mouseSumRoundsOnce();
    void tickPeriod_data();
    void tickPeriod();
    void pictureStoreIndex_data();
    void pictureStoreIndex();
    void pictureStoreSharesWithoutCopying();
};

// mod truncates like C++ %, so the result takes the dividend's sign: -21 mod 20 is -1, not 19.
void TestState::remainder_data()
{
    QTest::addColumn<int>("dividend");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("expected");
    QTest::newRow("39 mod 20") << 39 << 20 << 19;
    QTest::newRow("20 mod 20") << 20 << 20 << 0;
    QTest::newRow("19 mod 20") << 19 << 20 << 19;
    QTest::newRow("0 mod 20") << 0 << 20 << 0;
    QTest::newRow("-1 keeps the dividend's sign") << -1 << 20 << -1;
    QTest::newRow("-21 keeps the dividend's sign") << -21 << 20 << -1;
    QTest::newRow("flag 2 mod 2") << 2 << 2 << 0;
}

void TestState::remainder()
{
    QFETCH(int, dividend);
    QFETCH(int, divisor);
    QFETCH(int, expected);
    QCOMPARE(int(mod(dividend, divisor)), expected);
}

void TestState::remainderByZeroFails()
{
    // A zero divisor throws RunTimeFailure instead of dividing.
    QVERIFY_THROWS_EXCEPTION(RunTimeFailure, mod(7, 0));
}

void TestState::toggle()
{
    // toggled flips between 0 and 1, so applying it twice gives back the start value.
    QCOMPARE(toggled(0), int16_t(1));
    QCOMPARE(toggled(1), int16_t(0));
    QCOMPARE(toggled(toggled(0)), int16_t(0));
}

void TestState::mouseSumRoundsOnce()
{
    // 1 + 2^-24 is not a float: the exact sum lies between two floats and
    // rounds (ties to even) down to 1, so it equals a stored 1.
    const float tiny = std::ldexp(1.0f, -24);
    QCOMPARE(mouseSum(1.0f, tiny), 1.0f);
    QVERIFY(!(mouseSum(1.0f, tiny) < 1.0f));
    // 1 + 3 * 2^-24 rounds up to 1 + 2^-22 (ties to even), not down.
    QCOMPARE(mouseSum(1.0f, 3 * tiny), 1.0f + std::ldexp(1.0f, -22));
}

void TestState::tickPeriod_data()
{
    QTest::addColumn<float>("X");
    QTest::addColumn<float>("Y");
    QTest::addColumn<int>("period");
    // The periods fit X*Y/500 + 1 rounded half to even. 250 gives 1.5, which becomes 2. 1750 gives
    // 4.5, which becomes 4. -250 gives 0.5, which becomes 0. (-25, -20) multiply to 500, which
    // gives 2.
    QTest::newRow("origin") << 0.0f << 0.0f << 1;
    QTest::newRow("X zero") << 0.0f << 14.9f << 1;
    QTest::newRow("Y zero") << 14.9f << 0.0f << 1;
    QTest::newRow("inner area's far corner") << 14.9402f << 14.9055f << 1;
    QTest::newRow("just below 250") << 249.9f << 1.0f << 1;
    QTest::newRow("250: half goes to even 2") << 250.0f << 1.0f << 2;
    QTest::newRow("750: half goes to even 2") << 750.0f << 1.0f << 2;
    QTest::newRow("just above 750") << 750.1f << 1.0f << 3;
    QTest::newRow("1250: half goes to even 4") << 1250.0f << 1.0f << 4;
    QTest::newRow("1750: half goes to even 4") << 1750.0f << 1.0f << 4;
    QTest::newRow("just above -250") << -249.9f << 1.0f << 1;
    QTest::newRow("-250: half goes to even 0") << -250.0f << 1.0f << 0;
    QTest::newRow("-750: half goes to even 0") << -750.0f << 1.0f << 0;
    QTest::newRow("-751 gives -1") << -751.0f << 1.0f << -1;
    QTest::newRow("both negative") << -25.0f << -20.0f << 2;
    // Just below the half: single-precision division would round it up to 1.5.
    QTest::newRow("just below 250, no float rounding") << std::nextafter(1.0f, 0.0f) << 250.0f << 1;
}

void TestState::tickPeriod()
{
    QFETCH(float, X);
    QFETCH(float, Y);
    QFETCH(int, period);
    QCOMPARE(qumbel::tickPeriod(X, Y), period);
}

void TestState::pictureStoreIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::newRow("cover") << 0 << true;
    QTest::newRow("last frame") << 20 << true;
    QTest::newRow("below") << -1 << false;
    QTest::newRow("above") << 21 << false;
    // 40 is well past the last slot, 20.
    QTest::newRow("far above") << 1 + 39 << false;
}

void TestState::pictureStoreIndex()
{
    QFETCH(int, index);
    QFETCH(bool, valid);
    PictureStore pic;
    auto picture = std::make_shared<test::FakePicture>(index);
    if (valid) {
        // A fresh store holds an empty reference in every valid slot.
        QCOMPARE(pic.get(index), PictureRef());
        pic.put(index, picture);
        QCOMPARE(pic.get(index), PictureRef(picture));
    } else {
        // Both reading and writing check the 0..20 range.
        QVERIFY_THROWS_EXCEPTION(RunTimeFailure, pic.get(index));
        QVERIFY_THROWS_EXCEPTION(RunTimeFailure, pic.put(index, picture));
    }
}

void TestState::pictureStoreSharesWithoutCopying()
{
    PictureStore pic;
    auto first = std::make_shared<test::FakePicture>(1);
    auto second = std::make_shared<test::FakePicture>(2);
    pic.put(3, first);
    // Two owners: the local pointer and the store's slot.
    QCOMPARE(first.use_count(), 2L);
    pic.put(3, second);  // gives up the reference it held
    // Replacing the slot releases the store's hold on the first picture.
    QCOMPARE(first.use_count(), 1L);
    QCOMPARE(pic.get(3).get(), second.get());
}

QTEST_GUILESS_MAIN(TestState)
#include "tst_state.moc"
