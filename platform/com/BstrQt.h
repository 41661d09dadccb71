#pragma once
// Conversions between BSTR and QString for the window code. Header-only so that the runtime itself
// does not depend on Qt.
#include <QString>

#include "platform/com/Bstr.h"

namespace com {

inline QString ToQString(BSTR text) {
    const std::u16string_view v = BstrView(text);
    return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size()));
}

inline BSTR AllocBstr(const QString& text) {
    return SysAllocStringLen(reinterpret_cast<LPCOLESTR>(text.utf16()), static_cast<UINT>(text.size()));
}

inline Bstr ToBstr(const QString& text) { return Bstr::Adopt(AllocBstr(text)); }

}  // namespace com
