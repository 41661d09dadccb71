#pragma once
// The one watcher of an object's box (IUxBoxWatch), kept by the object itself.
#include "core/interfaces/ExtentInterfaces.h"

namespace ux {

// Who is told of a change of the box, and with which key. A copy of the object does not take the
// watcher over: it starts unwatched.
class BoxWatchSlot {
public:
    BoxWatchSlot() = default;
    BoxWatchSlot(const BoxWatchSlot&) {}
    BoxWatchSlot& operator=(const BoxWatchSlot&) { return *this; }

    bool Take(IUxBoxWatcher* watcher, LONG key) {
        if (watcher_ && watcher_ != watcher) return false;
        watcher_ = watcher;
        key_ = key;
        return true;
    }
    void Release(IUxBoxWatcher* watcher) {
        if (watcher_ == watcher) watcher_ = nullptr;
    }
    void Tell() const {
        if (watcher_) watcher_->BoxChanged(key_);
    }
    bool Held() const { return watcher_ != nullptr; }

private:
    IUxBoxWatcher* watcher_ = nullptr;
    LONG key_ = 0;
};

// IUxBoxWatch for an object whose every change of the box ends in TellBoxChanged. Base must list
// IUxBoxWatch among its interfaces.
template <class Base>
class BoxWatched : public Base {
public:
    bool WatchBox(IUxBoxWatcher* watcher, LONG key) override { return watch_.Take(watcher, key); }
    void UnwatchBox(IUxBoxWatcher* watcher) override { watch_.Release(watcher); }

protected:
    void TellBoxChanged() const { watch_.Tell(); }

private:
    BoxWatchSlot watch_;
};

}  // namespace ux
