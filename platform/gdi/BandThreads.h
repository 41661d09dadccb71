#pragma once
// Threads that draw the bands of rows of one picture side by side. A band is a task that touches
// only its own rows, so the bands need no locks between them; the caller's thread draws bands too
// and returns only when every band is drawn. The threads are started once, when the first large
// batch is drawn, wait idle between pictures, and are stopped and joined when the process ends.
//
// One picture at a time: a caller that finds the threads drawing another picture draws its own
// bands alone, rather than waiting for them.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace gdi {

class BandThreads {
public:
    // The threads of the process, besides the caller's: one fewer than the processor's threads, up
    // to a few, since drawing the bands soon waits on memory rather than on the processors. Null
    // once they are joined as the process ends: a context drawing after that draws alone.
    static BandThreads* Shared();

    explicit BandThreads(unsigned helpers);
    ~BandThreads();
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;

    // The threads that draw bands besides the caller's.
    unsigned Helpers() const { return unsigned(helpers_.size()); }

    // Calls draw(band) once for each band in [0, bands), on any of the threads, and returns when
    // every call has returned. The calls must not throw.
    template <class Draw>
    void Run(std::size_t bands, const Draw& draw) {
        RunTasks(
            bands, [](const void* context, std::size_t band) { (*static_cast<const Draw*>(context))(band); }, &draw);
    }

private:
    using Task = void (*)(const void* context, std::size_t band);

    void RunTasks(std::size_t bands, Task task, const void* context);
    // Joins the threads; bands given after it are drawn on the caller's thread alone.
    void Stop();
    void Serve(std::size_t thread);
    // A band no thread has taken: the next of the thread's own share, else the last of another's.
    // Under the lock, with untaken_ > 0.
    std::size_t Take(std::size_t thread);
    // Draws the bands not yet taken, each taken under the lock; the lock is held on entry and exit.
    // Threads are numbered as the helpers are, the caller's last.
    void DrawUntaken(std::unique_lock<std::mutex>& lock, std::size_t thread);

    // The bands of a thread's share not yet taken.
    struct Share {
        std::size_t next = 0;
        std::size_t end = 0;
    };

    std::mutex picture_;            // held by the caller whose bands the threads draw
    std::mutex mutex_;              // over the fields below
    std::condition_variable wake_;  // a picture's bands to take, or the end
    std::condition_variable done_;  // every band of the picture drawn
    Task task_ = nullptr;
    const void* context_ = nullptr;
    std::size_t bands_ = 0;      // of the picture being drawn; 0 between pictures
    std::size_t untaken_ = 0;    // bands no thread has taken
    std::size_t finished_ = 0;   // bands whose calls have returned
    std::vector<Share> shares_;  // of each thread, the caller's last
    bool stop_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace gdi
