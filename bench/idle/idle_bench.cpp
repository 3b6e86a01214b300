// What an idle VESK costs the machine: the real program runs in a pseudo-terminal, left alone on
// its text screen and with a picture waiting for its key, beside the plainest program that wakes
// once a second (a poll of its input with a one-second time-out) in the same harness. Each
// figure is counted by the kernel over the idle time: voluntary context switches (wake-ups) and
// processor time.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/stored_records.h"

namespace {

constexpr int kIdleSeconds = 30;
std::string gSelf;  // this program, by a path that holds in any directory

// The plainest idle loop: wakes once a second (or on input), ends on 'q'.
int BaselineIdle() {
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 1000) > 0) {
            char c = 0;
            if (::read(STDIN_FILENO, &c, 1) <= 0 || c == 'q')
                return 0;
        }
    }
}

// The catalogue of one drawing, C:\PLAN.DWG, and its slide: two lines across the screen.
std::string OneDrawingCatalogue() {
    const std::vector<uint8_t> bytes = CatalogueBytes({PlanDrawing()});
    return {bytes.begin(), bytes.end()};
}

std::string CrossSlide() {
    std::string bytes("AutoCAD Slide\r\n\x1a\0\x56\x02", 19);
    for (int value : {1279, 940, 0xB0E3, 0x0001, 0, 0x1234, 0, 0, 1279, 940, 0, 940, 1279, 0}) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    }
    return bytes + std::string("\0\xFC", 2);
}

// The kernel's counts for a process: voluntary context switches and processor time.
struct Counts {
    long switches = 0;
    double cpuMs = 0;
};

Counts Read(pid_t pid) {
    Counts counts;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            counts.switches = std::atol(line.c_str() + 24);
    // The first field: nanoseconds on a processor, finer than the clock ticks of stat.
    std::ifstream schedstat(proc + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    counts.cpuMs = ns / 1e6;
    return counts;
}

// A program on an 80 x 25 pseudo-terminal whose output is read and dropped.
class PtyRun {
  public:
    PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
           const std::filesystem::path& dir) {
        winsize size{25, 80, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            for (const auto& assignment : environment)
                ::putenv(const_cast<char*>(assignment.c_str()));
            std::vector<char*> args;
            for (const auto& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!done_) {
                pollfd out{master_, POLLIN, 0};
                if (::poll(&out, 1, 100) > 0 && ::read(master_, buffer, sizeof buffer) <= 0)
                    break;
            }
        });
    }
    ~PtyRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        done_ = true;
        reader_.join();
        ::close(master_);
    }
    void Type(std::string_view bytes, int settleMs = 500) {
        [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    }
    pid_t Pid() const { return pid_; }
    bool Ok() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::atomic<bool> done_{false};
    std::thread reader_;
};

enum class Scene { Baseline, TextScreen, Picture };

void Idle(benchmark::State& state, Scene scene) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk-idle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "vesk.dat", std::ios::binary) << OneDrawingCatalogue();
    std::ofstream(dir / "plan.sld", std::ios::binary) << CrossSlide();
    for (auto _ : state) {
        const std::vector<std::string> argv =
            scene == Scene::Baseline ? std::vector<std::string>{gSelf, "--idle-baseline"}
                                     : std::vector<std::string>{VESK_BINARY};
        PtyRun run(argv,
                   {"HOME=" + dir.string(), "TERM=xterm-256color", "LANG=C.UTF-8",
                    "VESK_GRAPHICS=png:" + (dir / "png").string()},
                   dir);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (scene == Scene::Picture) {
            run.Type(
                "\x1b"
                "d");  // Drawings, Display a drawing, the one in the chooser
            run.Type("d");
            run.Type("\r", 1000);
        }
        if (!run.Ok()) {
            state.SkipWithError("the program did not start");
            break;
        }
        if (scene == Scene::Picture && std::filesystem::is_empty(dir / "png")) {
            state.SkipWithError("no picture was shown");
            break;
        }
        const Counts before = Read(run.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        const Counts after = Read(run.Pid());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.switches - before.switches) / seconds;
        state.counters["cpu_ms_per_30s"] = (after.cpuMs - before.cpuMs) * 30.0 / seconds;
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(Idle, Baseline, Scene::Baseline)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Idle, TextScreen, Scene::TextScreen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Idle, Picture, Scene::Picture)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--idle-baseline") == 0)
        return BaselineIdle();
    gSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
