#include "win32/qt/TerminationRequests.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int RequestSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler wakes the loop through (a signal handler may only write).
volatile sig_atomic_t s_wakeFd = -1;

void SetSignalAction(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : RequestSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void OnRequestSignal(int signal) {
    int savedErrno = errno;
    // The next request of any kind ends the process, as it would have without a handler.
    SetSignalAction(SIG_DFL);
    if (s_wakeFd >= 0) {
        // Every signal number fits a byte.
        auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] ssize_t written = write(s_wakeFd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationRequests::TerminationRequests(std::function<void(int signal)> requested)
    : m_requested(std::move(requested)) {
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return; // the signals keep their default actions
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        int firstSignal = 0;
        while (read(m_pipe[0], bytes, sizeof bytes) > 0) {
            firstSignal = firstSignal != 0 ? firstSignal : bytes[0];
        }
        m_notifier->setEnabled(false); // one request is acted on; the next one ends the process
        if (m_requested && firstSignal != 0) {
            m_requested(firstSignal);
        }
    });
    s_wakeFd = m_pipe[1];
    SetSignalAction(&OnRequestSignal);
}

TerminationRequests::~TerminationRequests() {
    if (m_pipe[1] < 0) {
        return;
    }
    SetSignalAction(SIG_DFL);
    s_wakeFd = -1;
    m_notifier.reset();
    close(m_pipe[0]);
    close(m_pipe[1]);
}
