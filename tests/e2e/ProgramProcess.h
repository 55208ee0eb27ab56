// The program under test as a process of its own: started with arguments and environment, its output
// collected, its end awaited with a bound, and killed if a test leaves it running.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace felvaro::e2e {

// Where a process's standard output or error goes instead of its file (ProgramProcess::Output,
// ErrorOutput): a descriptor of this process, passed on, or nowhere.
struct StreamTarget {
    static constexpr int File = -1;   // the stream's file in the output folder
    static constexpr int Closed = -2; // the process starts without the descriptor
};

class ProgramProcess {
public:
    ProgramProcess() = default;
    // Kills the process if it still runs.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // This process's environment with the given variables set (an empty value removes the variable).
    // Standard output and error go to files of outputFolder (an absolute path), which is also the
    // program's working folder.
    // outputTarget and errorTarget: a StreamTarget value or a descriptor of this process.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::string& outputFolder, int outputTarget = StreamTarget::File,
               int errorTarget = StreamTarget::File);
    int Id() const { return m_pid; }
    bool IsRunning();
    // The exit status once it ended within the time; nullopt while it still runs. A process killed by a
    // signal reports 128 + the signal, as a shell does.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    std::string Output() const;
    std::string ErrorOutput() const;

private:
    int m_pid = 0;
    std::optional<int> m_exitStatus;
    std::string m_outputPath;
    std::string m_errorPath;
};

} // namespace felvaro::e2e
