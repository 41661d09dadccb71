/*
 * Stands in for the mark-text COM object by appending a line of text to one process-wide log for
 * nearly every call it gets, so a test can compare the calls and their order. Register sets the
 * outline choice and the class entry, both shared by the whole process. SetTextTransform keeps the
 * position that a later ConvertToContour draws from, so it must come first for placement to show.
 */
#pragma once
// A recording double of the mark-text object, for the DXF text tests.
#include <cstdio>
#include <string>
#include <vector>

#include "commands/formats/model/MarkTextInterface.h"
#include "platform/com/Bstr.h"
#include "platform/win/TextCodec.h"
#include "tests/core/CoreTestSupport.h"

namespace formats_test {

// The calls of every double, in order.
inline std::vector<std::string>& Calls() {
    // One list serves all translation units and grows until a caller clears it.
    static std::vector<std::string> calls;
    return calls;
}

inline std::string Utf8(BSTR text) {
    const std::u16string_view view = com::BstrView(text);
    return win::Utf16ToUtf8(std::u16string(view));
}

// Arguments the format does not name are ignored; text over 159 characters is cut.
inline std::string Format(const char* format, double a, double b = 0.0, double c = 0.0, double d = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

class RecordingMarkText final : public com::Object<com::NoModule, IUxDbMarkText> {
public:
    // Registered under the mark text's class identifier until com::RevokeClass(kMarkTextClass).
    // With outlines, ConvertToContour answers one segment from the text's position one unit to the
    // right, so that placement shows in the items; without, an empty set.
    static void Register(bool outlines) {
        // Static, because the class factory passes no constructor argument.
        Outlines() = outlines;
        com::RegisterProcessClass(kestrix::kMarkTextClass, "Marrowby.UxDbMarkText.1",
                                  &com::CreateObject<RecordingMarkText>);
    }

    HRESULT ConvertToContour(BSTR text, IDispatch** set) override {
        Calls().push_back("ConvertToContour(" + Utf8(text) + ")");
        // Detach below hands this reference to the caller, who must release it.
        auto result = core_test::Make<ISet>(CLSID_Set);
        if (Outlines()) {
            auto line = core_test::Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
            // A text at 3,2 gives 3,2 to 4,2, whatever its rotation.
            line->set(x_, y_, x_ + 1.0, y_);
            result->Add(line.Get());
        }
        *set = result.Detach();
        return S_OK;
    }
    HRESULT SetFontSize(double height, double width) override {
        Calls().push_back(Format("SetFontSize(%g, %g)", height, width));
        return S_OK;
    }
    HRESULT SetTextTransform(double x, double y, double rotate, double oblique) override {
        x_ = x;
        y_ = y;
        // Angles have fixed decimals, so zero is logged as 0.000000.
        Calls().push_back(Format("SetTextTransform(%g, %g, %.6f, %.6f)", x, y, rotate, oblique));
        return S_OK;
    }
    // Reports every font as found.
    HRESULT SetFontStyle(BSTR name, BSTR bigName, int type, LONG* found) override {
        Calls().push_back("SetFontStyle(" + Utf8(name) + ", " + Utf8(bigName) + ", " + std::to_string(type) + ")");
        *found = 1;
        return S_OK;
    }
    HRESULT SetAlignType(int type, LONG single) override {
        Calls().push_back("SetAlignType(" + std::to_string(type) + ", " + std::to_string(single) + ")");
        return S_OK;
    }
    HRESULT SetRowSpace(double scale) override {
        Calls().push_back(Format("SetRowSpace(%g)", scale));
        return S_OK;
    }
    // Fails unlogged and leaves the output unwritten.
    HRESULT IsContinue(LONG*) override { return E_NOTIMPL; }
    HRESULT SetCharSpaceLength(double length) override {
        Calls().push_back(Format("SetCharSpaceLength(%g)", length));
        return S_OK;
    }

private:
    static bool& Outlines() {
        static bool outlines = true;
        return outlines;
    }
    // Without a transform the segment runs from 0,0 to 1,0.
    double x_ = 0.0, y_ = 0.0;
};

}  // namespace formats_test
