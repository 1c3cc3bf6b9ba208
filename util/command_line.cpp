/*
 * Keeps one copy of the process's command line behind a mutex. SetCommandLine stores it; a reader
 * that comes before that fills it once from /proc/self/cmdline, and every later reader uses the
 * stored list.
 */
#include "util/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace zelto {

namespace {

std::mutex items_mutex;
std::optional<std::vector<std::string>> recorded_items;

std::vector<std::string> ItemsOfThisProcess() {
    // The file holds the items, each ended by a NUL. When it cannot be read the list comes out
    // empty, and that empty list is kept as the answer.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> items;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        items.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> items;
    for (int i = 0; i < argc; ++i) items.emplace_back(argv[i] ? argv[i] : "");
    std::lock_guard lock(items_mutex);
    // Replaces any list read from /proc earlier.
    recorded_items = std::move(items);
}

std::vector<std::string> CommandLineItems() {
    std::lock_guard lock(items_mutex);
    if (!recorded_items) recorded_items = ItemsOfThisProcess();
    // Returned as a copy made while the lock is held.
    return *recorded_items;
}

bool HasCommandLineSwitch(std::string_view name) {
    // Asked on every statement traced: looked up in place, not copied.
    std::lock_guard lock(items_mutex);
    if (!recorded_items) recorded_items = ItemsOfThisProcess();
    const std::vector<std::string>& items = *recorded_items;
    constexpr size_t kItemsLooked = 11;  // the executable's path and the first ten arguments
    for (size_t i = 0; i < items.size() && i < kItemsLooked; ++i)
        if (items[i] == name) return true;
    return false;
}

}  // namespace zelto
