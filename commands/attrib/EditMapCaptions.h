#pragma once
// The texts of the attribute editor's pages, titles, rows and list items, by string number of the
// library's string table, loaded once when the editor is made (the language file's text where it
// has one, else the built-in one).
#include <map>
#include <string>
#include <vector>

namespace kestrix {

// String numbers of the captions.
namespace caption {
inline constexpr int kCommonPage = 416;
inline constexpr int kMainTitle = 417;
inline constexpr int kOutput = 418;
inline constexpr int kXPosition = 419;
inline constexpr int kYPosition = 420;
inline constexpr int kWidth = 421;
inline constexpr int kHeight = 422;
inline constexpr int kLockScale = 423;
inline constexpr int kRotateAngle = 424;
inline constexpr int kBasePointTitle = 425;
inline constexpr int kBasePoint = 426;
inline constexpr int kFillTitle = 429;
inline constexpr int kFillMode = 430;
inline constexpr int kTextPage = 431;
inline constexpr int kTextTitle = 432;
inline constexpr int kTextContent = 433;
inline constexpr int kFontTitle = 435;
inline constexpr int kFontType = 436;
inline constexpr int kFontName = 439;
inline constexpr int kFontHeight = 440;
inline constexpr int kFontSpace = 441;
inline constexpr int kBigFont = 442;
inline constexpr int kSmallFont = 443;
inline constexpr int kRadius = 444;
inline constexpr int kMajorRadius = 445;
inline constexpr int kMinorRadius = 446;
inline constexpr int kArrayTitle = 447;
inline constexpr int kIsArray = 448;
inline constexpr int kColumn = 449;
inline constexpr int kRow = 450;
inline constexpr int kColumnOffset = 451;
inline constexpr int kRowOffset = 452;
inline constexpr int kGroupPage = 453;
inline constexpr int kGroupTitle = 454;
inline constexpr int kCount = 455;
inline constexpr int kFillAngle = 464;
inline constexpr int kFillGap = 465;
inline constexpr int kOutEdge = 466;
inline constexpr int kImageTitle = 468;
inline constexpr int kBright = 469;
inline constexpr int kContrast = 470;
inline constexpr int kReverse = 471;
inline constexpr int kImageType = 472;
inline constexpr int kDpi = 477;
inline constexpr int kBiDirect = 478;
inline constexpr int kDitherMode = 479;
}  // namespace caption

class EditMapCaptions {
public:
    EditMapCaptions();

    // The caption of the number; empty for a number the editor does not load.
    const std::string& Text(int number) const;

    // The items of the lists, in list order.
    const std::vector<std::string>& BasePointNames() const { return basePoints_; }
    const std::vector<std::string>& FillModeNames() const { return fillModes_; }
    const std::vector<std::string>& FontTypeNames() const { return fontTypes_; }
    const std::vector<std::string>& ImageTypeNames() const { return imageTypes_; }
    const std::vector<std::string>& DitherModeNames() const { return ditherModes_; }

private:
    std::vector<std::string> Load(std::initializer_list<int> numbers);

    std::map<int, std::string> texts_;
    std::vector<std::string> basePoints_, fillModes_, fontTypes_, imageTypes_, ditherModes_;
};

}  // namespace kestrix
