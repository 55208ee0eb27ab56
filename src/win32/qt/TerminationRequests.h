// The requests to end that a desktop sends a process (SIGTERM from the session or `kill`, SIGINT from a
// terminal's Ctrl+C, SIGHUP when the terminal goes) become a call on the user-interface thread, so the
// program can close as its own Exit command does. The platform's task manager asks a program to end the
// same way: WM_CLOSE to its top-level windows. A second request ends the process at once, as without this.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

class TerminationRequests : public QObject {
public:
    // Installs the signal handlers; requested is called on this thread after the first signal, with its
    // number.
    explicit TerminationRequests(std::function<void(int signal)> requested);
    ~TerminationRequests() override;
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int signal)> m_requested;
};
