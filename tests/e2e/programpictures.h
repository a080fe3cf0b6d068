// The pictures that the build drew and embedded in the program, decoded here
// the way the program decodes them, and told apart on screenshots of its
// window.
#pragma once

#include <QByteArray>
#include <QImage>
#include <array>

#include "design.h"

namespace e2e {

inline constexpr int noPicture = -1;
inline constexpr int cover = 0;

class ProgramPictures {
public:
    ProgramPictures();
    bool isComplete() const;
    // The picture that a screenshot of the client area shows from client
    // pixel (edge, edge) on, or noPicture.
    int identify(const QImage &clientShot) const;

private:
    // Whether the shot shows the picture, no worse than bound, and how well.
    bool matches(const QImage &clientShot, const QImage &picture, double bound, double *difference) const;

    std::array<QImage, qumbel::design.imageCount> pictures_;
};

// The picture's file name, for messages.
QByteArray pictureName(int picture);

}  // namespace e2e
