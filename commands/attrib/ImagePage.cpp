// The image-adjust rows of an image's page "Common": brightness, contrast, resolution, two-way
// engraving, reversal, processing type and dither method. They are settings of the picture
// holder (two-way engraving of the entity), applied whenever the picture is drawn, so no edit of
// them is an undo step and none changes pixels.
#include <algorithm>
#include <array>

#include "commands/attrib/EditMap.h"
#include "commands/base/CommandHelpers.h"
#include "core/interfaces/ImageInterfaces.h"

namespace kestrix {

namespace {

constexpr int kBrightLimit = 255;
constexpr int kContrastLimit = 100;
constexpr SHORT kDitherType = 2;

// An image without its holder has nothing to adjust: null then, and its page leaves the rows out.
com::ComPtr<IImageDibManage> PictureHolderOf(IUxDbEntity* entity) {
    const auto image = QueryCore<IUxDbImage>(com::ComPtr<IUxDbEntity>(entity));
    com::ComPtr<IImageDibManage> holder;
    Call(image, &IUxDbImage::GetDibManage, holder.Put());
    return holder;
}

template <class T>
T HolderValue(IImageDibManage* holder, HRESULT (IImageDibManage::*get)(T*)) {
    T value{};
    Call(holder, get, &value);
    return value;
}

// The list item of a stored index; none for an index outside the list.
std::string ItemAt(const std::vector<std::string>& items, LONG index) {
    return index >= 0 && index < static_cast<LONG>(items.size()) ? items[static_cast<size_t>(index)] : std::string();
}

}  // namespace

void EditMap::AddImageRows(AttribBarWriter& rows, IUxDbEntity* entity) {
    const auto holder = PictureHolderOf(entity);
    if (!holder) return;
    VARIANT_BOOL twoWay = VARIANT_FALSE;
    Call(QueryCore<IUxDbImage>(com::ComPtr<IUxDbEntity>(entity)), &IUxDbImage::get_DoubleDirect, &twoWay);
    const SHORT type = HolderValue(holder.Get(), &IImageDibManage::get_ImageType);
    rows.Title(captions_.Text(caption::kImageTitle));
    rows.String("bright", captions_.Text(caption::kBright),
                CountText(HolderValue(holder.Get(), &IImageDibManage::get_Bright)));
    rows.String("contrast", captions_.Text(caption::kContrast),
                CountText(HolderValue(holder.Get(), &IImageDibManage::get_Contrast)));
    rows.String("DPI", captions_.Text(caption::kDpi), CountText(HolderValue(holder.Get(), &IImageDibManage::get_DPI)));
    rows.Check("BiDirect", captions_.Text(caption::kBiDirect), twoWay != VARIANT_FALSE);
    rows.Check("reverse", captions_.Text(caption::kReverse),
               HolderValue(holder.Get(), &IImageDibManage::get_bReverseColor) != VARIANT_FALSE);
    const auto& types = captions_.ImageTypeNames();
    rows.List("ImageType", captions_.Text(caption::kImageType), types, ItemAt(types, type));
    if (type != kDitherType) return;
    const auto& modes = captions_.DitherModeNames();
    rows.List("DitherMode", captions_.Text(caption::kDitherMode), modes,
              ItemAt(modes, HolderValue(holder.Get(), &IImageDibManage::get_DitherMode)));
}

bool EditMap::ApplyImageEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code,
                             std::string_view value) {
    if (SameCode(code, "BiDirect")) {
        const auto image = QueryCore<IUxDbImage>(com::ComPtr<IUxDbEntity>(entity));
        Call(image, &IUxDbImage::put_DoubleDirect, ReadCheck(value) ? VARIANT_TRUE : VARIANT_FALSE);
        return true;
    }
    static constexpr std::array<std::string_view, 6> kHolderCodes = {"bright",  "contrast",  "DPI",
                                                                     "reverse", "ImageType", "DitherMode"};
    const auto row = std::find_if(kHolderCodes.begin(), kHolderCodes.end(),
                                  [&](std::string_view known) { return SameCode(code, known); });
    if (row == kHolderCodes.end()) return false;
    const auto holder = PictureHolderOf(entity);
    if (!holder) return true;
    AttribBarWriter rows = Rows(kCommonPage);

    // Brightness and contrast are clamped to their range, and a value already held changes nothing.
    auto applyLevel = [&](int limit, HRESULT (IImageDibManage::*get)(SHORT*), HRESULT (IImageDibManage::*put)(SHORT)) {
        const int level = std::clamp(ReadWhole(value), -limit, limit);
        if (level == HolderValue(holder.Get(), get)) return;
        Call(holder, put, static_cast<SHORT>(level));
        rows.SetValue(*row, CountText(level));
        FireChangeEvent(entity);
    };
    if (*row == "bright") {
        applyLevel(kBrightLimit, &IImageDibManage::get_Bright, &IImageDibManage::put_Bright);
    } else if (*row == "contrast") {
        applyLevel(kContrastLimit, &IImageDibManage::get_Contrast, &IImageDibManage::put_Contrast);
    } else if (*row == "DPI") {
        // A negative resolution keeps the one held; the row and the drawing are renewed either way.
        LONG dpi = ReadWhole(value);
        if (dpi < 0) dpi = HolderValue(holder.Get(), &IImageDibManage::get_DPI);
        Call(holder, &IImageDibManage::put_DPI, dpi);
        rows.SetValue(*row, CountText(dpi));
        FireChangeEvent(entity);
    } else if (*row == "reverse") {
        const bool on = ReadCheck(value);
        if (on == (HolderValue(holder.Get(), &IImageDibManage::get_bReverseColor) != VARIANT_FALSE)) return true;
        Call(holder, &IImageDibManage::put_bReverseColor, on ? VARIANT_TRUE : VARIANT_FALSE);
        FireChangeEvent(entity);
    } else if (*row == "ImageType") {
        const SHORT type = static_cast<SHORT>(std::max(FindItem(captions_.ImageTypeNames(), value), 0));
        const SHORT old = HolderValue(holder.Get(), &IImageDibManage::get_ImageType);
        if (type == old) return true;
        Call(holder, &IImageDibManage::put_ImageType, type);
        // The dither method shows only for the dither type.
        if (type == kDitherType || old == kDitherType) {
            RefillEntityPage(entity, page);
            rows.SetActive("ImageType");
        }
        FireChangeEvent(entity);
    } else {
        // Of names typed alike the last counts.
        const auto& modes = captions_.DitherModeNames();
        SHORT mode = 0;
        for (size_t k = 0; k < modes.size(); ++k)
            if (SameCode(modes[k], value)) mode = static_cast<SHORT>(k);
        if (mode == HolderValue(holder.Get(), &IImageDibManage::get_DitherMode)) return true;
        Call(holder, &IImageDibManage::put_DitherMode, mode);
        FireChangeEvent(entity);
    }
    return true;
}

void EditMap::FireChangeEvent(IUxDbEntity* entity) {
    FireElementEvent(app_.Get(), IdListOf(entity).Get(), ChangeType_ModifyGeo);
    RefreshView();
}

}  // namespace kestrix
