// Base of the end-to-end test classes: a connection to the real X server in
// DISPLAY and the program's own pictures, both checked before any test runs.
#pragma once

#include <QObject>
#include <QProcess>
#include <memory>

#include "qumbelrun.h"
#include "xsession.h"

namespace e2e {

class EndToEndTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<XSession> x;
    ProgramPictures pictures;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

private:
    QProcess windowManager_;
};

}  // namespace e2e
