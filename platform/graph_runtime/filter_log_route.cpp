/*
 * Holds one process-wide log route and hands it to libraries that export a setter; only the
 * pointer is kept, so the route must outlive its use.
 */
#include "platform/graph/filter_log_route.h"

#include <atomic>

namespace {

std::atomic<const FilterLogRoute*> g_route{nullptr};

}  // namespace

void SetFilterLibraryLogRoute(const FilterLogRoute* route) { g_route.store(route); }

void HandLogRouteTo(HMODULE library) {
    const FilterLogRoute* route = g_route.load();
    if (!route || !library) {
        return;
    }
    if (auto set = reinterpret_cast<SetFilterLogRouteFn>(
            GetProcAddress(library, kSetFilterLogRouteExport))) {
        set(route);
    }
}
