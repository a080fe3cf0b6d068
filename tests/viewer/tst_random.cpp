// Long seeded random runs of every event the viewer can get, checking the
// state's invariants after each one.
#include <QRandomGenerator>
#include <QtTest>

#include "viewerfixture.h"

using namespace qumbel;
using namespace qumbel::test;

class TestRandom : public QObject {
    Q_OBJECT
private slots:
    void invariantsHold();
};

namespace {

// Commands and runs lie in -2..3.
bool isCommandOrRun(int16_t n) { return n >= -2 && n <= 3; }
bool isFlag(int16_t v) { return v == 0 || v == 1; }

// l stays in 0..19, m and mm are never both set and are both clear when n is 0, hl is always 0,
// and v1 and v2 are 19 and 20 only once activated.
void checkInvariants(const ViewerState &s, bool activated)
{
    QVERIFY(s.l >= 0 && s.l <= 19);
    QVERIFY(!(s.m == 1 && s.mm == 1));
    if (s.n == 0)
        QVERIFY(s.m == 0 && s.mm == 0);
    QVERIFY(isCommandOrRun(s.n) && isCommandOrRun(s.n1));
    for (int16_t flag : {s.m, s.mm, s.m1, s.mm1, s.nm, s.spe})
        QVERIFY(isFlag(flag));
    QCOMPARE(s.hl, int16_t(0));
    QCOMPARE(s.v1, int16_t(activated ? 19 : 0));
    QCOMPARE(s.v2, int16_t(activated ? 20 : 0));
}

// Six command keys, space, and several keys that only end a pause.
const char16_t keys[] = {u'-', u',', u'+', u'/', u'.', u'*', u' ', u'a', u'9', u'\r', u'\u00e9'};

}  // namespace

void TestRandom::invariantsHold()
{
    // A fixed seed makes any failure reproducible from the seed, run and event in the message.
    const quint32 seed = 20261214;
    QRandomGenerator random(seed);
    for (int run = 0; run < 100; ++run) {
        ViewerFixture f;
        bool activated = false;
        auto randomEvent = [&] {
            // Ticks take two of the five cases, so they make up about 40% of events.
            switch (random.bounded(5)) {
            case 0:
            case 1: f.tick(); break;
            case 2: f.key(keys[random.bounded(int(std::size(keys)))]); break;
            case 3: f.click(); break;
            default: {
                // Over the surface, or outside it with a button held.
                const bool outside = random.bounded(4) == 0;
                const double reach = outside ? 60.0 : 14.9;
                const double low = outside ? -60.0 : 0.0;
                f.move(float(low + random.generateDouble() * (reach - low)),
                       float(low + random.generateDouble() * (reach - low)));
            }
            }
            checkInvariants(f.s, activated);
            for (int index : f.rt.shown)
                QVERIFY(index >= 0 && index <= 20);
        };
        // Zero to two events are scheduled per yield; they run with activated still false, so
        // pre-activation invariants apply.
        for (int yield = 1; yield <= 20; ++yield)
            for (int k = random.bounded(3); k > 0; --k)
                f.rt.duringYield[yield].push_back(randomEvent);
        f.activate();
        activated = true;
        for (int event = 0; event < 1000; ++event) {
            randomEvent();
            // A QVERIFY inside the lambda returns only from the lambda, so failure is checked here
            // to stop and report where it happened.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1, run %2, event %3").arg(seed).arg(run).arg(event)));
        }
    }
}

QTEST_GUILESS_MAIN(TestRandom)
#include "tst_random.moc"
