#pragma once
// Glyphs of known boxes for the layout tests: each character of the table draws one closed
// rectangle from (0, 0) to (width, height) in cell units, any other character draws nothing. The
// fixture makes the layouts of the test's thread use it, with Height and Width 1 so that cell
// units are drawing units.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/MarkTextFonts.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/FontEngine.h"
#include "platform/com/Object.h"

namespace marktext_test {

struct GlyphBox {
    double width = 0.0;
    double height = 0.0;
};

class StubEngine : public marrowby::CFontEngine {
public:
    explicit StubEngine(std::map<char, GlyphBox> boxes) : boxes_(std::move(boxes)) {}

    BOOL GetOutline(std::string_view character, ISet** outline) override {
        const auto box = boxes_.find(character.front());
        if (box == boxes_.end()) return TRUE;
        auto rectangle = kestrix::CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        const double w = box->second.width, h = box->second.height;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}, {0.0, 0.0}})
            kestrix::Call(rectangle, &IUxGePolyline2d::Add, x, y);
        auto set = kestrix::CreateCoreObject<ISet>(CLSID_Set);
        kestrix::Call(set, &ISet::Add, rectangle.Get());
        *outline = set.Detach();
        return TRUE;
    }
    void SetFont(const std::string&, const std::string&) override {}
    BOOL GetFontName(std::int32_t, std::int32_t, std::string&) override { return FALSE; }
    BOOL GetFontCount(std::int32_t, std::int32_t& count) override {
        count = 0;
        return TRUE;
    }
    BOOL GetEngineType(std::int32_t& type) override {
        type = kTrueTypeEngine;
        return TRUE;
    }

private:
    std::map<char, GlyphBox> boxes_;
};

// 'a' 6 × 6, 'b' 4 × 4, 'c' 10 × 10, '-' 5 wide and flat; the space draws nothing.
class StubGlyphLayout : public testing::Test {
protected:
    void SetUp() override {
        std::vector<std::unique_ptr<marrowby::CFontEngine>> engines;
        engines.push_back(std::make_unique<StubEngine>(
            std::map<char, GlyphBox>{{'a', {6, 6}}, {'b', {4, 4}}, {'c', {10, 10}}, {'-', {5, 0}}}));
        manager_ = std::make_unique<marrowby::CFontManager>(std::move(engines));
        marrowby::UseFontManager(manager_.get());
    }
    void TearDown() override { marrowby::UseFontManager(nullptr); }

    // A new mark text of the text at Height and Width 1, not yet laid out.
    static com::ComPtr<marrowby::UxDbMarkText> MarkText(const std::string& text) {
        auto mark = com::MakeObject<marrowby::UxDbMarkText>();
        mark->Settings().Height = 1.0;
        mark->Settings().Width = 1.0;
        mark->Settings().FontType = 0;
        mark->Text().Text = text;
        mark->Text().bVariant = 0;
        return mark;
    }

private:
    std::unique_ptr<marrowby::CFontManager> manager_;
};

}  // namespace marktext_test
