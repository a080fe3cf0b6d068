#include "endtoendtest.h"

#include <QTest>

namespace e2e {

void EndToEndTest::initTestCase()
{
    // Without a display these tests would prove nothing; that is a failure.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "DISPLAY is not set: end-to-end tests need a real X server");
    x = XSession::connect();
    QVERIFY2(x, "cannot connect to the X server in DISPLAY, or it lacks the XTest extension");
    QVERIFY2(pictures.isComplete(), "cannot decode the program's pictures pic00.jpg to pic20.jpg");
}

void EndToEndTest::init()
{
    // Out of the way of the window to come: a pointer over the surface would
    // set the tick period.
    x->moveTo(QPoint(0, 0));
    QVERIFY2(keepWindowManager(*x, windowManager_), "no window manager runs, and metacity would not start");
}

void EndToEndTest::cleanupTestCase()
{
    windowManager_.kill();
    windowManager_.waitForFinished(5000);
}

}  // namespace e2e
