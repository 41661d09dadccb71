#pragma once
// One object of a kind for the whole process, made at its first use. A device context may still
// draw while the process's statics are destroyed: from the moment the object's end begins, the
// process has none, and such a context draws alone instead of using an object that is gone.
#include <atomic>

namespace gdi {

template <class T>
class UntilProcessEnd {
public:
    // The object that make() gave at the first call; null once the process is ending. end(object)
    // runs first as it ends (joining its threads, say), while the object still answers.
    template <class Make, class End>
    static T* Get(Make make, End end) {
        if (gone_.load(std::memory_order_acquire)) return nullptr;
        struct Holder {
            T object;
            End end;
            ~Holder() {
                end(object);
                gone_.store(true, std::memory_order_release);
            }
        };
        static Holder holder{make(), end};
        return &holder.object;
    }

private:
    // Constant initialized and never destroyed, so that it can still be read at the very end.
    static constinit inline std::atomic<bool> gone_{false};
};

}  // namespace gdi
