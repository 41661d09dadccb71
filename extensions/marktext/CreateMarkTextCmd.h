#pragma once
// The tool that places a new mark text (EntityCreationTool): one click with the button the view
// reports as code 0 makes a text with the defaults of Default.ini, lays it out at the origin and
// moves its layout origin onto the click, runs its property sheet, and puts it on the current
// layer, selected alone, with one undo record. Other button codes place nothing.
#include "extensions/text/EntityCreationTool.h"
#include "platform/com/Interfaces.h"

// Its own interface names the class to a host that asks; it has no methods. The identifier is
// fixed once.
inline constexpr IID IID_ICreateMarkTextCmd{
    0xF1842C51, 0x4DDF, 0x40BB, {0x9F, 0xD6, 0xA4, 0x03, 0x20, 0x13, 0x81, 0x8B}};

struct ICreateMarkTextCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreateMarkTextCmd);

protected:
    ~ICreateMarkTextCmd() = default;
};

namespace marrowby {

class CreateMarkTextCmd final : public EntityCreationTool<ICreateMarkTextCmd> {
public:
    CreateMarkTextCmd() : EntityCreationTool(u"Create Mark Text", Placement::Origin, PlacingButtons::PrimaryOnly) {}

protected:
    com::ComPtr<IUxDbEntity> NewEntity() const override;
    void Regenerate(IUxDbEntity* entity) const override;
};

HRESULT CreateCreateMarkTextCmd(REFIID riid, void** ppv);

}  // namespace marrowby
