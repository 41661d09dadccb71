/*
 * Splits an STGM_* value into its access, sharing and single flags, and refuses combinations that
 * the given use does not take. All checks run before the mode is filled in, so a result holds
 * either a complete mode or a reason, never both.
 */
#include "platform/storage/StorageMode.h"

#include "platform/storage/Storage.h"

namespace storage {
namespace {

constexpr DWORD kAccessMask = 0x3;
constexpr DWORD kShareMask = 0x70;
// STGM_CONVERT and STGM_PRIORITY count as known although they are refused later, which gives them
// a reason of their own instead of "unknown flags".
constexpr DWORD kKnownFlags = kAccessMask | kShareMask | STGM_PRIORITY | STGM_CREATE | STGM_CONVERT | STGM_TRANSACTED |
                              STGM_NOSCRATCH | STGM_NOSNAPSHOT | STGM_SIMPLE | STGM_DIRECT_SWMR | STGM_DELETEONRELEASE;

ParsedMode Refuse(std::string reason) { return ParsedMode{std::nullopt, "invalid storage mode: " + std::move(reason)}; }

}  // namespace

ParsedMode ParseStorageMode(DWORD grfMode, ModeUse use) {
    if (grfMode & ~kKnownFlags) return Refuse("unknown flags");
    const DWORD access = grfMode & kAccessMask;
    const DWORD share = grfMode & kShareMask;
    // Access is a number in two bits, not a set of flags: 0, 1 and 2 are taken, and 3 has no
    // meaning.
    if (access == kAccessMask) return Refuse("the access is neither read, write nor read-write");
    if (share > STGM_SHARE_DENY_NONE) return Refuse("unknown sharing");
    if (grfMode & (STGM_CONVERT | STGM_PRIORITY)) return Refuse("converting and priority openings are not offered");
    if ((grfMode & STGM_CREATE) && use == ModeUse::OpenFile) return Refuse("STGM_CREATE when opening a file");
    if ((grfMode & STGM_DELETEONRELEASE) && use != ModeUse::CreateFile) {
        return Refuse("STGM_DELETEONRELEASE is for new files only");
    }
    if (use == ModeUse::CreateFile && access == STGM_READ) return Refuse("creating a file needs write access");
    // Leaving the sharing out is refused too, as 0 is not STGM_SHARE_EXCLUSIVE.
    if (use == ModeUse::Stream && share != STGM_SHARE_EXCLUSIVE) {
        return Refuse("streams are opened with STGM_SHARE_EXCLUSIVE");
    }
    if (use == ModeUse::Stream && (grfMode & STGM_TRANSACTED)) return Refuse("streams cannot be transacted");

    StorageMode mode;
    mode.flags = grfMode;
    // STGM_READ is zero and cannot be tested as a bit, so each right is the absence of the
    // opposite access. For 0x12, access is 2 and share 0x10: both rights are set.
    mode.canRead = access != STGM_WRITE;
    mode.canWrite = access != STGM_READ;
    mode.share = share;
    mode.create = (grfMode & STGM_CREATE) != 0;
    mode.transacted = (grfMode & STGM_TRANSACTED) != 0;
    mode.deleteOnRelease = (grfMode & STGM_DELETEONRELEASE) != 0;
    return ParsedMode{mode, {}};
}

}  // namespace storage
