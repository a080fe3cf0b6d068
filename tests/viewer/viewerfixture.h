// A viewer on the fake runtime, with short ways to raise its events.
#pragma once

#include <QStringList>

#include "fakeruntime.h"
#include "viewer.h"

namespace qumbel::test {

struct ViewerFixture {
    FakeRuntime rt;
    Viewer v{rt};
    ViewerState &s = v.state;

    void activate() { v.Form_Activate(); }
    void tick() { v.Timer1_Timer(); }
    void key(char16_t character)
    {
        int16_t code = static_cast<int16_t>(character);
        v.Picture1_KeyPress(code);
    }
    void click() { v.Picture1_Click(); }
    void move(float X, float Y) { v.Picture1_MouseMove(0, 0, X, Y); }

    // Runs a script of events separated by blanks: "T" a tick, "K," the key
    // ",", "Space" the space bar, "C" a click, "M+" / "M-" / "M=" a move whose
    // X + Y is above, below or equal to the previous move's. Returns the
    // pictures that the ticks showed.
    QList<int> run(const QString &script)
    {
        QList<int> shownByTicks;
        for (const QString &event : script.split(u' ', Qt::SkipEmptyParts)) {
            if (event == u"T") {
                const size_t before = rt.shown.size();
                tick();
                if (rt.shown.size() > before)
                    shownByTicks << rt.lastShown();
            } else if (event == u"Space") {
                key(u' ');
            } else if (event.startsWith(u'K')) {
                key(event.at(1).unicode());
            } else if (event == u"C") {
                click();
            } else if (event.startsWith(u'M')) {
                const float step = event == u"M+" ? 0.25f : event == u"M-" ? -0.25f : 0.0f;
                move(s.XYold + step, 0.0f);
            } else {
                qFatal("unknown event %s", qPrintable(event));
            }
        }
        return shownByTicks;
    }
};

}  // namespace qumbel::test
