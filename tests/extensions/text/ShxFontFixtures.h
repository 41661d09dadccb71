#pragma once
// The SHX engine's fixture folder, written by the command library's SHX test writer:
//   txt.shx (small font): A a two-stroke corner and a quarter arc, O a full circle;
//   ROMANS.SHX (small font): R a hook;
//   big.shx (big font): 0xB0A1 an L;
//   broken.shx: the small font cut short after its signature (it loads empty);
//   x.shx: a text file;
//   "a\b.shx", sub/x.shx and ../x.shx: sound fonts that refused names would reach.
// And the core curves of a set as kinds and points, to compare with the reader's.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/ge/Point2d.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace shx_font_test {

shx_test::Bytes SmallFontBytes();

class ShxFontFolder : public testing::Test {
protected:
    void SetUp() override;
    static std::filesystem::path Folder();
};

// A curve as its kind and its points: every fit point of a polyline, the two ends of a line
// segment and of a Bezier chain.
struct CurveShape {
    UXGEOTYPE kind;
    std::vector<ge::Point2d> points;
};

std::vector<CurveShape> ShapesOf(ISet* set);
void ExpectNear(const ge::Point2d& actual, const ge::Point2d& expected, const char* what);
void ExpectSameShapes(const std::vector<CurveShape>& actual, const std::vector<CurveShape>& expected);

}  // namespace shx_font_test
