/*
 * Supplies the creation tool with its entity; the static_cast in Regenerate is unchecked, so it
 * must be given a UxDbMarkText, as NewEntity makes.
 */
#include "extensions/marktext/CreateMarkTextCmd.h"

#include "extensions/marktext/UxDbMarkText.h"

namespace marrowby {

com::ComPtr<IUxDbEntity> CreateMarkTextCmd::NewEntity() const { return com::MakeObject<UxDbMarkText>(); }

void CreateMarkTextCmd::Regenerate(IUxDbEntity* entity) const { static_cast<UxDbMarkText*>(entity)->Regenerate(); }

HRESULT CreateCreateMarkTextCmd(REFIID riid, void** ppv) { return com::CreateObject<CreateMarkTextCmd>(riid, ppv); }

}  // namespace marrowby
