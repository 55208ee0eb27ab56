// Benchmarks of the per-user settings store on a generated file of about 10 MB, all its entries in one
// section (where finding an entry by a search of the section would make reading quadratic). Cases
// (filter with --benchmark_filter), each for 16,000 and for 100,000 entries:
//   Parse/<entries>       ParseSettings of the file's text, in memory
//   ReadBytes/<entries>   read(2) of the file's bytes: the floor under a first read
//   FirstRead/<entries>   GetSettingsString of one value when the file has just changed: read and parse
//   CachedRead/<entries>  GetSettingsString of one value once the file is in memory: one stat
//   Write/<entries>       WriteSettingsString of a changed value: the whole file replaced, flushed to disk
// Each case is repeated and reports its median, mean and spread.
#include "win32/SettingsFile.h"
#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t FileBytes = 10 * 1000 * 1000;
constexpr const char* Company = "Bench Company";
constexpr const char* Application = "Bench";

// A settings file of about FileBytes: entries of equal length, path-like values with a few escapes.
std::string MakeSettingsText(size_t entries) {
    std::string text = "; generated\n[Big]\n";
    size_t lineBytes = FileBytes / entries;
    for (size_t index = 0; index < entries; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "Entry%07zu=", index);
        std::string line = std::string(name) + "/home/someone/documents/scene\\tone\\n";
        line.resize(lineBytes > line.size() + 1 ? lineBytes - 1 : line.size(), 'x');
        text += line + "\n";
    }
    return text;
}

// The headless host with a settings folder of its own holding the generated file, removed at the end.
class SettingsStore {
public:
    explicit SettingsStore(size_t entries) : m_text(MakeSettingsText(entries)) {
        char pattern[] = "/tmp/felvaro-settings-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_host.SetSettingsFolder(m_folder);
        m_host.Install();
        std::filesystem::create_directories(m_folder + "/" + Company);
        m_path = m_folder + "/" + Company + "/" + Application + ".ini";
        std::ofstream(m_path, std::ios::binary) << m_text;
    }
    ~SettingsStore() {
        SetWindowSystemHost(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    const std::string& Text() const { return m_text; }
    const std::string& Path() const { return m_path; }
    // Marks the file changed (new times), so that the next call reads it again.
    void Touch() const { utimensat(AT_FDCWD, m_path.c_str(), nullptr, 0); }
    // The store trusts its copy of a file only once the file has not changed for a second.
    void WaitUntilSettled() const { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

private:
    HeadlessHost m_host;
    std::string m_text;
    std::string m_folder;
    std::string m_path;
};

std::string ReadValue() {
    char value[64];
    GetSettingsString(Company, Application, "Big", "Entry0000001", "", value, sizeof value);
    return value;
}

void Parse(benchmark::State& state) {
    std::string text = MakeSettingsText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        win32::SettingsDocument document;
        benchmark::DoNotOptimize(win32::ParseSettings(text, &document));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadBytes(benchmark::State& state) {
    SettingsStore store(static_cast<size_t>(state.range(0)));
    std::string bytes(store.Text().size(), '\0');
    for (auto _ : state) {
        int descriptor = open(store.Path().c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        for (ssize_t count = 1; count > 0 && done < bytes.size(); done += static_cast<size_t>(count)) {
            count = read(descriptor, bytes.data() + done, bytes.size() - done);
        }
        close(descriptor);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void FirstRead(benchmark::State& state) {
    SettingsStore store(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        store.Touch();
        benchmark::DoNotOptimize(ReadValue());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * store.Text().size()));
}

void CachedRead(benchmark::State& state) {
    SettingsStore store(static_cast<size_t>(state.range(0)));
    store.WaitUntilSettled();
    ReadValue();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadValue());
    }
}

void Write(benchmark::State& state) {
    SettingsStore store(static_cast<size_t>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        std::string value = "/home/someone/documents/changed" + std::to_string(++round);
        if (!WriteSettingsString(Company, Application, "Big", "Entry0000001", value.c_str())) {
            state.SkipWithError("the settings could not be written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * store.Text().size()));
}

void Register() {
    using CaseFunction = void (*)(benchmark::State&);
    const std::pair<const char*, CaseFunction> cases[] = {
        {"Parse", Parse},           {"ReadBytes", ReadBytes}, {"FirstRead", FirstRead},
        {"CachedRead", CachedRead}, {"Write", Write},
    };
    for (const auto& [name, function] : cases) {
        for (int entries : {16000, 100000}) {
            benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(entries)).c_str(),
                                         function)
                ->Arg(entries)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
