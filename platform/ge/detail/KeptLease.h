#pragma once
// Working memory that a thread keeps between calls: one object of T per thread, lent to one user
// at a time. The object keeps its lists' memory from one use to the next, so that a run of many
// small calls neither takes memory from the system nor gives it back at every call. A user that
// comes while the thread's object is lent (a call made from within another) gets a fresh object
// of its own.
#include <optional>

namespace ge::detail {

template <class T>
class KeptLease {
public:
    KeptLease() : object_(Busy() ? own_.emplace() : Kept()) { Busy() = true; }
    ~KeptLease() {
        if (!own_) Busy() = false;
    }
    KeptLease(const KeptLease&) = delete;
    KeptLease& operator=(const KeptLease&) = delete;

    T& get() { return object_; }

private:
    static T& Kept() {
        thread_local T kept;
        return kept;
    }
    static bool& Busy() {
        thread_local bool busy = false;
        return busy;
    }

    std::optional<T> own_;
    T& object_;
};

}  // namespace ge::detail
