/*
 * Turns the one selected picture into a halftone in place. The picture is saved to a working file,
 * the dialog asks for the gap and dot size, and the halftone library gets the file together with
 * the entity's size and the pulses per millimetre of both axes. The result is read back from
 * net.bmp in the data folder, first into a copy and then into the entity, and the flags are put
 * back. Copies from before and after go onto the undo stack, followed by a change event and a
 * redraw. Until the result is known to be readable, the entity stays as it was.
 */
#include "commands/edit/images/DitherImageCmd.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/images/HalfBmpDlg.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"
#include "halftone/halftone.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The main two-axis system's pulse lengths, and their default there.
constexpr const char* kTwoAxisSection = "TWOAXIS_0";
constexpr const char* kDefaultPulseLength = "0.004843750000000";
constexpr const char* kNetBitmap = "net.bmp";
constexpr int kHalftoneDone = 0;

// A working file under a fresh name in the process's private temporary folder, removed with the
// object.
class WorkingBitmap {
public:
    // Throws when no file can be made, so an existing object always has a path. The destructor
    // does not run after such a throw, and at that point there is no file to remove.
    WorkingBitmap() {
        const std::filesystem::path folder = win::ProcessTempFolder();
        if (folder.empty()) throw com::ComError(E_ACCESSDENIED, GUID_NULL, "no private temporary folder");
        std::string name = (folder / "ditherXXXXXX.bmp").string();
        // mkstemps replaces the six X characters in the buffer itself, which is why name is not
        // const. The 4 is the length of the ".bmp" suffix it must leave alone.
        const int descriptor = mkstemps(name.data(), 4);
        if (descriptor < 0) throw com::ComError(E_ACCESSDENIED, GUID_NULL, "no working bitmap");
        // Only the name is needed from here on; the empty file stays in place and reserves it.
        close(descriptor);
        path_ = name;
    }
    ~WorkingBitmap() {
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::filesystem::remove(path_, ignored);
    }
    // A copy would remove the same file a second time, possibly while the other object still needs
    // it.
    WorkingBitmap(const WorkingBitmap&) = delete;
    WorkingBitmap& operator=(const WorkingBitmap&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The picture's flags that the halftone must keep.
struct PictureFlags {
    double rotateAngle = 0;
    VARIANT_BOOL mirrorHor = VARIANT_FALSE, mirrorVer = VARIANT_FALSE, reverseColor = VARIANT_FALSE;
};

// Has to be called before the halftone is read into the picture. The layer test in EnabledBody
// uses another overload of the same name, chosen by the argument type.
PictureFlags FlagsOf(IImageDibManage* picture) {
    PictureFlags flags;
    Call(picture, &IImageDibManage::get_RotateAngle, &flags.rotateAngle);
    Call(picture, &IImageDibManage::get_MirrorHor, &flags.mirrorHor);
    Call(picture, &IImageDibManage::get_MirrorVer, &flags.mirrorVer);
    Call(picture, &IImageDibManage::get_bReverseColor, &flags.reverseColor);
    return flags;
}

// The remembered flags, with the horizontal mirror turned over for the upside-down bitmap.
void PutBackFlags(IImageDibManage* picture, const PictureFlags& flags) {
    Call(picture, &IImageDibManage::put_RotateAngle, flags.rotateAngle);
    Call(picture, &IImageDibManage::put_MirrorVer, flags.mirrorVer);
    Call(picture, &IImageDibManage::put_bReverseColor, flags.reverseColor);
    Call(picture, &IImageDibManage::put_MirrorHor, flags.mirrorHor != VARIANT_FALSE ? VARIANT_FALSE : VARIANT_TRUE);
}

bool ReadPicture(IImageDibManage* picture, const std::filesystem::path& file) {
    // Starts as false, so a call that leaves it unset counts as a failed read.
    VARIANT_BOOL read = VARIANT_FALSE;
    Call(picture, &IImageDibManage::ReadFile, com::Bstr::FromUtf8(file.string()).Get(), &read);
    return read != VARIANT_FALSE;
}

// The pulse length of the key as the two-axis system keeps it (an empty value is its default); read
// without writing the key, which belongs to that system.
std::optional<int32_t> PulsesOf(const char* key) {
    std::string text =
        win::GetPrivateProfileString(kTwoAxisSection, key, kDefaultPulseLength, LibrarySettings().SettingsFilePath());
    if (text.empty()) text = kDefaultPulseLength;
    const auto length = shell::ParseFiniteNumber(text);
    // Text that is no finite number and a length that PulsesPerMillimetre refuses both end as no
    // value, which stops the command before the library is called.
    return length ? PulsesPerMillimetre(*length) : std::nullopt;
}

// With array output active the whole view is refreshed; otherwise only the rectangle of the
// entity's own bound is redrawn.
void RedrawImage(IZvApplication* app, IUxDbEntity* entity) {
    const auto view = ViewOf(app);
    if (IsArrayOutputActive(app)) {
        Call(view, &IUxView::Refresh);
        return;
    }
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    Call(view, &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
}

}  // namespace

std::optional<int32_t> PulsesPerMillimetre(double pulseLength) {
    // Refuses NaN, infinity, zero and negative lengths before the division.
    if (!std::isfinite(pulseLength) || pulseLength <= 0.0) return std::nullopt;
    // The fraction is cut off, not rounded: the default 0.00484375 gives 206.45 and so 206 pulses.
    const double pulses = std::trunc(1.0 / pulseLength);
    // A length above 1 would give no whole pulse (2.0 gives 0.5, cut to 0), and a tiny one such as
    // 1e-12 would not fit the 32-bit result, so both are refused before the cast.
    if (pulses < 1.0 || pulses > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(pulses);
}

HRESULT DitherImageCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    // The command works on exactly one picture; an empty or a larger selection leaves it disabled.
    if (selected.size() != 1) return S_OK;
    const auto entity = FindEntity(ShapeTableOf(app).Get(), selected.front());
    // A picture on no layer has no lock to ask: it is not offered either.
    const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
    if (!layer || FlagsOf(layer.Get()).locked) return S_OK;
    UXDBTYPE type = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &type);
    if (type == UxDbImageType) *pVal = VARIANT_TRUE;
    return S_OK;
}

HRESULT DitherImageCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // Asked again here because the steps below depend on it: a positive answer means that the
    // selection holds one id, that its entity exists and that it is an image.
    EnabledBody(&enabled);
    if (enabled == VARIANT_FALSE) return S_OK;
    const LONG id = SelectedIds(SelectionOf(app).Get()).front();
    const auto entity = FindEntity(ShapeTableOf(app).Get(), id);
    const auto image = QueryCore<IUxDbImage>(entity);
    const auto picture = PictureOf(image.Get());
    const PictureFlags flags = FlagsOf(picture.Get());

    // Lives until the method returns, so the library can read the file during the steps below, and
    // an early return or an exception still removes it.
    const WorkingBitmap input;
    VARIANT_BOOL saved = VARIANT_FALSE;
    Call(picture, &IImageDibManage::SaveFile, com::Bstr::FromUtf8(input.Path().string()).Get(), VARIANT_FALSE, 0.0, 0.0,
         &saved);
    // Checked before the dialog opens, so the user is not asked for values when the picture cannot
    // be written.
    if (saved == VARIANT_FALSE) throw com::ComError(E_FAIL, IImageDibManage::iid, "the picture could not be written");

    HalfBmpDlg dialog(ViewWidgetOf(app));
    const auto request = dialog.Ask();
    if (!request) return S_OK;
    const auto xPulses = PulsesOf("OneAxisOnePulseMoveLength");
    const auto yPulses = PulsesOf("TwoAxisOnePulseMoveLength");
    if (!xPulses || !yPulses) {
        // The lengths come from the settings and not from a field of a dialog, so there is no edit
        // control to pass.
        RefuseNumberField(ViewWidgetOf(app), nullptr);
        return S_OK;
    }

    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    // The library is given the size of the entity in the drawing, not the pixel size of the
    // bitmap.
    double width = 0, height = 0;
    Call(bound, &IUxGeBound2d::GetWidth, &width);
    Call(bound, &IUxGeBound2d::GetHeight, &height);
    // The library has shown its own message for a failure; a cancel needs none.
    if (HT_LoadImage(input.Path().c_str(), width, height) != kHalftoneDone) return S_OK;
    // The library is used in the order load, init, halftone, and a failure at one stage skips the
    // rest. Nothing in the drawing has changed yet, so a plain return is enough.
    if (HT_Init(static_cast<float>(*xPulses), static_cast<float>(*yPulses), request->scanGap) != kHalftoneDone)
        return S_OK;
    if (HT_HalfTone(request->dotSize) != kHalftoneDone) return S_OK;

    const std::filesystem::path result = win::DataFolder() / kNetBitmap;
    // The undo state has to be copied before ReadPicture below overwrites the picture of the live
    // image.
    const auto before = CopyOf(image.Get());
    // Tried on a copy first: a picture that fails to read would leave the entity without one.
    const bool readable = ReadPicture(PictureOf(CopyOf(image.Get()).Get()).Get(), result);
    if (readable) ReadPicture(picture.Get(), result);
    std::error_code ignored;
    // Removed before the outcome is checked, so the file goes whether or not it could be read.
    std::filesystem::remove(result, ignored);
    if (!readable) throw com::ComError(E_FAIL, IImageDibManage::iid, "the halftone picture could not be read");
    // Must follow the read and come before the copy handed to ModifyImage, so that the state for
    // redo carries the flags too.
    PutBackFlags(picture.Get(), flags);

    const auto record = NewOperation<IModifyImageOperation>(CLSID_ModifyImageOperation, app);
    Call(record, &IModifyImageOperation::SetRefObject, image.Get());
    // Both states are copies, so later changes to the live image do not alter what the record
    // holds.
    Call(record, &IModifyImageOperation::ModifyImage, before.Get(), CopyOf(image.Get()).Get());
    PlaceOnUndoStack(record);
    // Sent once the picture, its flags and the undo record are all in place, so listeners meet the
    // finished state.
    FireElementEvent(app, NewIdList({id}).Get(), ChangeType_ModifyGeo);
    RedrawImage(app, entity.Get());
    return S_OK;
}

}  // namespace kestrix
