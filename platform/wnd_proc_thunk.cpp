#include "platform/wnd_proc_thunk.h"

#include "platform/wnd_proc_thunk_table.h"

#include <mutex>
#include <unordered_map>

namespace {

// Thunk values are addresses inside this block, which is never read or written: a value can thus
// be told from a real procedure, and a value whose thunk is gone is recognised as such.
constexpr std::size_t kThunkValues = 1 << 20;
char g_thunkValues[kThunkValues];

struct ThunkTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, WndProcThunk::Handler> handlers;
    std::size_t next = 0;
};

ThunkTable& Table() {
    static ThunkTable table;
    return table;
}

}  // namespace

bool IsThunkValue(WNDPROC proc) {
    auto value = reinterpret_cast<std::uintptr_t>(proc);
    auto base = reinterpret_cast<std::uintptr_t>(&g_thunkValues[0]);
    return value >= base && value < base + kThunkValues;
}

bool FindThunkHandler(WNDPROC proc, WndProcThunk::Handler* handler) {
    ThunkTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.handlers.find(reinterpret_cast<std::uintptr_t>(proc));
    if (it == table.handlers.end()) return false;
    *handler = it->second;
    return true;
}

WndProcThunk::WndProcThunk(Handler handler) {
    ThunkTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Values are handed out in turn and come back only after a million others.
    do {
        value_ = reinterpret_cast<std::uintptr_t>(&g_thunkValues[table.next]);
        table.next = (table.next + 1) % kThunkValues;
    } while (table.handlers.count(value_));
    table.handlers.emplace(value_, std::move(handler));
}

WndProcThunk::~WndProcThunk() {
    ThunkTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.handlers.erase(value_);
}

WNDPROC WndProcThunk::GetWndProc() const { return reinterpret_cast<WNDPROC>(value_); }
