#pragma once
// One row of an attribute page: its kind, its texts and colours, and the flag whose meaning
// depends on the kind. Texts are kept as given (UTF-16).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace attribbar {

enum AttribItemKind : int32_t {
    ItemTitle = -1,
    ItemString = 0,
    ItemCheck = 1,
    ItemList = 2,
    ItemColor = 3,
    ItemColorList = 4,
    ItemButton = 5,
    ItemColorSwatch = 6,
    ItemMultiString = 7,
};

struct CAttribItem {
    AttribItemKind kind = ItemString;
    // Check and colour rows: checked when non-zero; choice and colour-choice rows: drop-down open;
    // button rows: pressed.
    int32_t flag = 0;
    QString title;
    QString value;
    uint32_t colour = 0;  // 0x00BBGGRR
    QStringList choices;
    std::vector<uint32_t> colours;
    QString code;
};

}  // namespace attribbar
