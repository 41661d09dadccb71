#pragma once
// The barcodes of a drawing that hold no symbol: their encoder refused the text under the settings
// in force (a 2D encoder's options live in the object-extension library's Default.ini, so a
// project written under other options can meet them). Such a barcode draws nothing and would
// reach no job, so the program says so when the project is opened and refuses Calculate and
// Start until it can be encoded.
#include <string>

struct IUxMap;

namespace orvane {

// One line per barcode of the drawing, group members included, that holds no symbol, naming the
// object, its layer, its text and the setting to change; empty when every barcode holds its
// symbol. A barcode whose own output is off is left out.
std::string UnencodedBarcodes(IUxMap* map);

}  // namespace orvane
