#pragma once
// A mark-text object for the tools that read DXF without the object-extension library: it draws
// nothing, and when printing prints the size, alignment and placement each text is given.
#include <cstdio>

#include "commands/formats/model/MarkTextInterface.h"
#include "platform/com/Object.h"
#include "platform/com/Runtime.h"

namespace formats_test {

class MarkTextStub final : public com::Object<com::NoModule, IUxDbMarkText> {
public:
    static void Register(bool printing) {
        Printing() = printing;
        com::RegisterProcessClass(kestrix::kMarkTextClass, "Marrowby.UxDbMarkText.1", &com::CreateObject<MarkTextStub>);
    }

    HRESULT ConvertToContour(BSTR, IDispatch** set) override {
        *set = nullptr;
        return S_OK;
    }
    HRESULT SetFontSize(double height, double width) override {
        if (Printing()) std::printf("text size %.17g %.17g\n", height, width);
        return S_OK;
    }
    HRESULT SetTextTransform(double x, double y, double rotate, double oblique) override {
        if (Printing()) std::printf("text at %.17g %.17g %.17g %.17g\n", x, y, rotate, oblique);
        return S_OK;
    }
    HRESULT SetFontStyle(BSTR, BSTR, int, LONG* found) override {
        *found = 1;
        return S_OK;
    }
    HRESULT SetAlignType(int type, LONG) override {
        if (Printing()) std::printf("text align %d\n", type);
        return S_OK;
    }
    HRESULT SetRowSpace(double) override { return S_OK; }
    HRESULT IsContinue(LONG*) override { return S_OK; }
    HRESULT SetCharSpaceLength(double) override { return S_OK; }

private:
    static bool& Printing() {
        static bool printing = false;
        return printing;
    }
};

}  // namespace formats_test
