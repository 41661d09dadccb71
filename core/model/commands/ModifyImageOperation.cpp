#include "core/model/commands/ModifyImageOperation.h"

#include <cstdint>
#include <vector>

#include "core/interfaces/LayerInterfaces.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

namespace {

// The picture itself, through memory: never through a file, which another program's copy or a
// second undo running at the same time could overwrite.
void CopyPicture(IImageDibManage* source, IImageDibManage* target) {
    const auto from = com::ComPtr<IImageDibManage>(source).As<IImageDibTransfer>();
    const auto to = com::ComPtr<IImageDibManage>(target).As<IImageDibTransfer>();
    if (!from || !to)
        throw com::ComError(E_NOINTERFACE, IID_IImageDibManage, "The picture cannot be copied in memory.");
    std::vector<std::uint8_t> file;
    const HRESULT saved = from->SaveToBytes(VARIANT_FALSE, 0.0, 0.0, &file);
    com::ThrowIfFailed(saved, IID_IImageDibManage);
    if (saved == S_FALSE || file.empty()) {
        // A source without a picture leaves the target without one, as reading a file that
        // could not be written does.
        target->Clear();
        return;
    }
    VARIANT_BOOL read = VARIANT_FALSE;
    com::ThrowIfFailed(to->ReadFromBytes(file, &read), IID_IImageDibManage);
}

// What the picture is shown with besides its pixels, in the order the settings apply.
void CopyPictureSettings(IImageDibManage* source, IImageDibManage* target) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    source->get_bReverseColor(&flag);
    target->put_bReverseColor(flag);
    source->get_MirrorHor(&flag);
    target->put_MirrorHor(flag);
    source->get_MirrorVer(&flag);
    target->put_MirrorVer(flag);
    double angle = 0.0;
    source->get_RotateAngle(&angle);
    target->put_RotateAngle(angle);
}

void CopyLayer(IUxDbImage* source, IUxDbImage* target) {
    const auto from = com::ComPtr<IUxDbImage>(source).As<IUxDbEntity>();
    const auto to = com::ComPtr<IUxDbImage>(target).As<IUxDbEntity>();
    if (!from || !to) return;
    com::ComPtr<IUxLayer> layer;
    from->get_Layer(layer.Put());
    to->put_Layer(layer.Get());
}

}  // namespace

HRESULT ModifyImageOperation::SetRefObject(IUxDbImage* pImageElement) {
    entity_ = com::ComPtr<IUxDbImage>(pImageElement).As<IUxDbImage>();
    return S_OK;
}

HRESULT ModifyImageOperation::ModifyImage(IUxDbImage* pOldImage, IUxDbImage* pNewImage) {
    if (!pOldImage || !pNewImage) return S_OK;
    return com::GuardCall([&] {
        KeepStates(pOldImage, pNewImage);
        return S_OK;
    });
}

bool ModifyImageOperation::Restore(IUxDbImage* image) {
    com::ComPtr<IImageDibManage> source, target;
    image->GetDibManage(source.Put());
    entity_->GetDibManage(target.Put());
    if (!source || !target) return false;
    CopyPicture(source.Get(), target.Get());
    CopyLayer(image, entity_.Get());
    CopyPictureSettings(source.Get(), target.Get());
    return true;
}

}  // namespace ux
