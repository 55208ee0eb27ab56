// What a screen reader reads of a running program: its accessible tree as the AT-SPI registry serves it,
// one object a line ("depth TAB role TAB name TAB description TAB key binding"), for the e2e tests.
// Usage: felvaro_accessible_tree PID   (the application of that process; status 1 while it is not there)
//        felvaro_accessible_tree --registry   (status 0 once the registry answers)
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int MaxDepth = 16;
constexpr int MaxObjects = 4000;

// Tabs and newlines of a text would break the line format; they are written as \t and \n.
std::string Escaped(const char* text) {
    std::string escaped;
    for (const char* at = text != nullptr ? text : ""; *at != '\0'; ++at) {
        escaped += *at == '\t' ? std::string("\\t") : *at == '\n' ? std::string("\\n") : std::string(1, *at);
    }
    return escaped;
}

std::string TakeText(gchar* text) {
    std::string taken = Escaped(text);
    g_free(text);
    return taken;
}

// The key binding of the object's first action: where a toolkit exposes a menu item's shortcut.
std::string KeyBinding(AtspiAccessible* object) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (action == nullptr) {
        return {};
    }
    std::string binding;
    if (atspi_action_get_n_actions(action, nullptr) > 0) {
        binding = TakeText(atspi_action_get_key_binding(action, 0, nullptr));
    }
    g_object_unref(action);
    return binding;
}

void PrintTree(AtspiAccessible* object, int depth, int& printed) {
    if (depth > MaxDepth || printed >= MaxObjects) {
        return;
    }
    ++printed;
    std::string role = TakeText(atspi_accessible_get_role_name(object, nullptr));
    std::string name = TakeText(atspi_accessible_get_name(object, nullptr));
    std::string description = TakeText(atspi_accessible_get_description(object, nullptr));
    std::printf("%d\t%s\t%s\t%s\t%s\n", depth, role.c_str(), name.c_str(), description.c_str(),
                KeyBinding(object).c_str());
    int count = atspi_accessible_get_child_count(object, nullptr);
    for (int index = 0; index < count; ++index) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, index, nullptr);
        if (child != nullptr) {
            PrintTree(child, depth + 1, printed);
            g_object_unref(child);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PID | --registry\n", argv[0]);
        return 2;
    }
    if (atspi_init() < 0) {
        std::fprintf(stderr, "%s: no accessibility bus\n", argv[0]);
        return 1;
    }
    atspi_set_timeout(2000, 10000);
    AtspiAccessible* desktop = atspi_get_desktop(0);
    GError* error = nullptr;
    int count = desktop != nullptr ? atspi_accessible_get_child_count(desktop, &error) : -1;
    if (error != nullptr || count < 0) {
        std::fprintf(stderr, "%s: the registry does not answer: %s\n", argv[0],
                     error != nullptr ? error->message : "no desktop");
        return 1;
    }
    if (std::strcmp(argv[1], "--registry") == 0) {
        return 0;
    }
    const unsigned processId = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    int status = 1;
    for (int index = 0; index < count && status != 0; ++index) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, index, nullptr);
        if (application == nullptr) {
            continue;
        }
        unsigned applicationProcess = atspi_accessible_get_process_id(application, nullptr);
        if (applicationProcess == processId) {
            int printed = 0;
            PrintTree(application, 0, printed);
            status = 0;
        }
        g_object_unref(application);
    }
    if (status != 0) {
        std::fprintf(stderr, "%s: no application of process %u among %d\n", argv[0], processId, count);
    }
    return status;
}
