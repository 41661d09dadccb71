#pragma once
// The 12 × 12 pictures that the grid list draws in its check and choice cells, by their resource
// numbers: 8074, 147, 8003 and 8076 for check boxes, 149, 8004 and 8008 for drop-down arrows.
#include <QImage>

namespace shell {

// The picture of that number; a null image for any other number.
const QImage& GridPicture(int number);

}  // namespace shell
