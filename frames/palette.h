// The colour key shared by the frames and the cover.
#pragma once

#include <QColor>

namespace frames::palette {

inline const QColor background{255, 255, 255};
inline const QColor cyan{0, 255, 255};           // faces of cylinder, head and crankcase that are seen
inline const QColor teal{0, 96, 112};            // the dark end of their shading
inline const QColor recess{0, 150, 164};         // the floor of a port, in its own shadow
inline const QColor magenta{255, 0, 255};        // walls where they were cut
inline const QColor blue{0, 0, 255};             // piston faces
inline const QColor navy{0, 0, 96};
inline const QColor yellow{255, 255, 0};         // piston cut faces
inline const QColor red{255, 0, 0};              // connecting rod
inline const QColor ochre{180, 133, 0};          // web, counterweight, crankshaft end face
inline const QColor darkerOchre{146, 110, 0};    // crank pin and its band
inline const QColor darkOchre{117, 87, 0};       // ring on the crankshaft end, keyway walls
inline const QColor tan{233, 174, 116};          // gudgeon pin
inline const QColor gudgeonRim{150, 100, 56};

}  // namespace frames::palette
