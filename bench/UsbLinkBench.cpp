// The USB link against the simulated controller, which answers at once: command exchanges (at
// least 2,000 a second in an optimised build) and a download of 1 MiB in pages of 512 bytes.
// Both report the watchdog thread's CPU time as a share of the run's wall time (under 1 %): it
// sleeps on a condition between its looks instead of spinning through every transfer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "platform/drivers/SimulatedUsbController.h"
#include "tools/Tessel/TransferProtocol.h"

namespace {

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

// Opens a link on a fresh controller and measures the watchdog's share of the wall time.
class LinkRun {
public:
    explicit LinkRun(benchmark::State& state) : state_(state) {
        drv::SimulatedUsbController::Reset();
        opened_ = protocol_.OpenLink(1, 115200) == 0;
        if (!opened_) state.SkipWithError("the link did not open");
        startCpu_ = Watchdog();
        start_ = std::chrono::steady_clock::now();
    }
    ~LinkRun() {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start_;
        if (opened_) state_.counters["watchdog_cpu_share"] = (Watchdog() - startCpu_) / wall.count();
        protocol_.CloseLink();
    }
    LinkRun(const LinkRun&) = delete;
    LinkRun& operator=(const LinkRun&) = delete;

    bool Opened() const { return opened_; }
    tessel::TransferProtocol& Link() { return protocol_; }

    // The controller's trace and store would grow without bound over a long run.
    void Tidy() {
        state_.PauseTiming();
        drv::SimulatedUsbController::ClearTrace();
        drv::SimulatedUsbController::SetFiles({});
        state_.ResumeTiming();
    }

private:
    double Watchdog() const {
        const kmxusb::TransferWatchdog* watchdog = protocol_.Transport().Watchdog();
        return watchdog ? watchdog->ThreadCpuSeconds() : 0.0;
    }

    benchmark::State& state_;
    bench_support::BenchDataFolder folder_{"orvane-usb-bench"};
    mutable tessel::TransferProtocol protocol_;
    bool opened_ = false;
    double startCpu_ = 0.0;
    std::chrono::steady_clock::time_point start_;
};

void CommandExchanges(benchmark::State& state) {
    LinkRun run(state);
    if (!run.Opened()) return;
    const std::vector<int32_t> words{7, 100, -100};
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i)
            if (run.Link().SendCmd(static_cast<int32_t>(words.size()), words.data()) != 0) {
                state.SkipWithError("an exchange failed");
                return;
            }
        run.Tidy();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Download(benchmark::State& state) {
    LinkRun run(state);
    if (!run.Opened()) return;
    std::vector<uint8_t> file(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 37);
    constexpr size_t kPage = 512;
    for (auto _ : state) {
        bool ok = run.Link().CreateFile("BENCH   MOL", static_cast<int32_t>(file.size())) == 0;
        for (size_t at = 0; ok && at < file.size(); at += kPage)
            ok = run.Link().WriteFile({file.data() + at, std::min(kPage, file.size() - at)}) == 0;
        if (!ok || run.Link().CloseFile() != 0) {
            state.SkipWithError("the download failed");
            return;
        }
        run.Tidy();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(CommandExchanges)->Arg(Smoke() ? 20 : 1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Download)->Arg(Smoke() ? 16 << 10 : 1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
