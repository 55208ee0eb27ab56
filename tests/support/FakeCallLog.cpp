/*
 * Appends records of calls to one vector and answers questions about them by scanning it. Add and
 * Note put entries at the end, so position in the vector is call order, and a note is an entry
 * that has only its method text. The queries compare method names exactly and walk the vector from
 * front to back, or from the back where the latest call is wanted.
 */
#include "support/FakeCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace felvaro::test {

void FakeCallLog::Add(FakeCall call) {
    m_calls.push_back(std::move(call));
}

void FakeCallLog::Note(std::string text) {
    FakeCall note;
    note.method = std::move(text);
    m_calls.push_back(std::move(note));
}

void FakeCallLog::Clear() {
    m_calls.clear();
}

std::vector<std::string> FakeCallLog::Names() const {
    std::vector<std::string> names;
    names.reserve(m_calls.size());
    for (const FakeCall& call : m_calls) {
        names.push_back(call.method);
    }
    return names;
}

std::vector<std::string> FakeCallLog::NamesAmong(std::initializer_list<std::string_view> wanted) const {
    std::vector<std::string> names;
    for (const FakeCall& call : m_calls) {
        if (std::find(wanted.begin(), wanted.end(), call.method) != wanted.end()) {
            names.push_back(call.method);
        }
    }
    return names;
}

std::size_t FakeCallLog::Count(std::string_view method) const {
    return static_cast<std::size_t>(std::count_if(
        m_calls.begin(), m_calls.end(), [&](const FakeCall& call) { return call.method == method; }));
}

// The pointers lead into the log's own vector, so a later Add, Note or Clear can leave them
// dangling.
std::vector<const FakeCall*> FakeCallLog::All(std::string_view method) const {
    std::vector<const FakeCall*> matching;
    for (const FakeCall& call : m_calls) {
        if (call.method == method) {
            matching.push_back(&call);
        }
    }
    return matching;
}

const FakeCall* FakeCallLog::Last(std::string_view method) const {
    for (auto call = m_calls.rbegin(); call != m_calls.rend(); ++call) {
        if (call->method == method) {
            return &*call;
        }
    }
    return nullptr;
}

const FakeCall& FakeCallLog::LastCall(std::string_view method) const {
    const FakeCall* call = Last(method);
    if (call == nullptr) {
        ADD_FAILURE() << "no call of " << method;
        // Being static, the empty call outlives this function, so the reference returned stays
        // valid.
        static const FakeCall none;
        return none;
    }
    return *call;
}

} // namespace felvaro::test
