/*
 * Runs a program as a child process through posix_spawn and follows it to its end. Start prepares
 * the environment, arguments and streams and keeps the child's id. IsRunning polls that id and
 * stores the exit status once the child has ended; WaitForExit and the destructor go by this
 * stored status. The output is read from disk anew at each call.
 */
#include "e2e/ProgramProcess.h"

#include "e2e/Desktop.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace felvaro::e2e {

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

ProgramProcess::~ProgramProcess() {
    // With id 0, kill would signal this process's whole group. Once a status is stored the child
    // has been reaped, and the system may have given its id to another process.
    if (m_pid > 0 && !m_exitStatus) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ProgramProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::string& outputFolder, int outputTarget, int errorTarget) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The split is at the first '=', so "A=b=c" becomes A with the value "b=c".
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr) {
            variables[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
        }
    }
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            variables.erase(name);
        } else {
            variables[name] = value;
        }
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables) {
        envStrings.push_back(name + "=" + value);
    }
    // The pointers refer into envStrings, which must be complete by now: growing it would move the
    // strings.
    std::vector<char*> envp;
    for (std::string& text : envStrings) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argStrings) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    m_outputPath = outputFolder + "/stdout.txt";
    m_errorPath = outputFolder + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order added, then starts the program, so relative
    // paths would be resolved in outputFolder.
    posix_spawn_file_actions_addchdir_np(&actions, outputFolder.c_str());
    const std::pair<int, const std::string*> streams[] = {{outputTarget, &m_outputPath},
                                                          {errorTarget, &m_errorPath}};
    for (int descriptor = STDOUT_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        auto [target, path] = streams[descriptor - STDOUT_FILENO];
        if (target == StreamTarget::File) {
            posix_spawn_file_actions_addopen(&actions, descriptor, path->c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else if (target == StreamTarget::Closed) {
            posix_spawn_file_actions_addclose(&actions, descriptor);
        } else {
            posix_spawn_file_actions_adddup2(&actions, target, descriptor);
        }
    }
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    m_pid = pid;
    m_exitStatus.reset();
    return true;
}

bool ProgramProcess::IsRunning() {
    if (m_pid <= 0 || m_exitStatus) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
        return true;
    }
    // An exit with 3 is stored as 3, an end by SIGKILL (9) as 137.
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::optional<int> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // The result of the wait is not needed: IsRunning fills m_exitStatus, which stays empty on a
    // timeout.
    WaitUntil([this] { return !IsRunning(); }, timeout);
    return m_exitStatus;
}

std::string ProgramProcess::Output() const {
    return ReadFile(m_outputPath);
}

std::string ProgramProcess::ErrorOutput() const {
    return ReadFile(m_errorPath);
}

} // namespace felvaro::e2e
