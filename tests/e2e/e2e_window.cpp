// The window as the window manager and the screen see it, and the two ways
// that the user ends the program.
#include <QTest>

#include "endtoendtest.h"

using namespace e2e;

namespace {

const QString title = QStringLiteral("Qumbel  Zelthorn     Use: ESC , . /  Mouse SpaceBar");
constexpr QSize clientSize{400, 702};

struct EdgeLines {
    QRgb outer;  // client row 0 and column 0
    QRgb inner;  // client row 1 and column 1, within the outer line
};

// The colours of the two lines of the edge, or nothing when either line is
// not of one colour all along.
std::optional<EdgeLines> edgeLines(const QImage &client)
{
    const EdgeLines lines{client.pixel(0, 0), client.pixel(1, 1)};
    for (int x = 0; x < client.width(); ++x)
        if (client.pixel(x, 0) != lines.outer || (x >= 1 && client.pixel(x, 1) != lines.inner))
            return std::nullopt;
    for (int y = 0; y < client.height(); ++y)
        if (client.pixel(0, y) != lines.outer || (y >= 1 && client.pixel(1, y) != lines.inner))
            return std::nullopt;
    return lines;
}

bool isShadow(QRgb colour) { return qGray(colour) < 192; }

}  // namespace

class WindowTest : public EndToEndTest {
    Q_OBJECT

private slots:
    void titleProperty_data();
    void titleProperty();
    void clientAreaHasAFixedSize();
    void frameIsCentredOnTheScreen();
    void titleBarOffersNoWindowActions();
    void coverLiesInsideASunkenEdge();
    void escapeEndsTheProgram();
    void doubleClickEndsAFreshStart();
};

void WindowTest::titleProperty_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("ICCCM") << QByteArray("WM_NAME");
    QTest::newRow("EWMH") << QByteArray("_NET_WM_NAME");
}

void WindowTest::titleProperty()
{
    QFETCH(QByteArray, property);
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QCOMPARE(x->textProperty(run.window(), property.constData()), title);
}

void WindowTest::clientAreaHasAFixedSize()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QCOMPARE(run.client().size(), clientSize);
    const SizeHints hints = x->normalHints(run.window());
    QCOMPARE(hints.minimum, clientSize);
    QCOMPARE(hints.maximum, clientSize);
}

void WindowTest::frameIsCentredOnTheScreen()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QRect framed;
    QPointF offCentre;
    // The window manager places the frame some time after mapping it.
    const bool centred = run.pollUntil(10000, [&] {
        const std::optional<QMargins> frame = x->frameExtents(run.window());
        if (!frame)
            return false;
        framed = run.client().marginsAdded(*frame);
        offCentre = QRectF(framed).center() - QRectF(QPoint(0, 0), x->screenSize()).center();
        return std::abs(offCentre.x()) <= 2 && std::abs(offCentre.y()) <= 2;
    });
    QVERIFY2(centred, qPrintable(QStringLiteral("the frame %1,%2 %3x%4 is off centre by %5, %6")
                                     .arg(framed.x())
                                     .arg(framed.y())
                                     .arg(framed.width())
                                     .arg(framed.height())
                                     .arg(offCentre.x())
                                     .arg(offCentre.y())));
}

void WindowTest::titleBarOffersNoWindowActions()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QStringList actions;
    QVERIFY2(run.pollUntil(10000,
                           [&] {
                               actions = x->atomListProperty(run.window(), "_NET_WM_ALLOWED_ACTIONS");
                               return !actions.isEmpty();
                           }),
             "the window manager published no allowed actions");
    for (const char *forbidden : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                  "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(forbidden)), forbidden);
}

void WindowTest::coverLiesInsideASunkenEdge()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    // The cover of the start lasts only until the first tick, which a slow
    // start may bring first; a pause holds the cover from the next tick on.
    QVERIFY(x->typeKeysym(' '));
    QImage shot;
    QVERIFY2(run.pollUntil(15000, [&] { return pictures.identify(shot = run.clientShot()) == cover; }),
             "the cover never showed, not even paused");
    // The cover was found from client pixel (2, 2) on, so rows and columns
    // 0 and 1 hold the edge and not the picture.
    const auto lines = edgeLines(shot);
    QVERIFY2(lines, "the top and left edge lines are not each of one colour");
    QVERIFY2(lines->outer != lines->inner, "the edge is flat, not three-dimensional");
    // A sunken edge is in shadow at the top and left, where a raised one is lit.
    QVERIFY2(isShadow(lines->outer) && isShadow(lines->inner),
             qPrintable(QStringLiteral("edge lines #%1 and #%2 are lit, not sunken")
                            .arg(lines->outer & 0xffffff, 6, 16, QLatin1Char('0'))
                            .arg(lines->inner & 0xffffff, 6, 16, QLatin1Char('0'))));
}

void WindowTest::escapeEndsTheProgram()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    QVERIFY(x->typeKeysym(0xff1b));  // Escape
    QCOMPARE(run.waitForExit(), std::optional<int>(0));
}

void WindowTest::doubleClickEndsAFreshStart()
{
    QumbelRun run(*x, pictures);
    QVERIFY2(run.start(), "the program's window did not appear");
    QVERIFY2(run.waitForActivation(), "the window never became active on a picture");
    x->doubleClick(run.innerPixel(200, 300));
    QCOMPARE(run.waitForExit(), std::optional<int>(0));
}

QTEST_GUILESS_MAIN(WindowTest)
#include "e2e_window.moc"
