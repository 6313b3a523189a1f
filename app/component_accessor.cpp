/*
 * Keeps the process-wide registry pointer, unowned, in an atomic, so threads may read it during
 * publication.
 */
#include "app/component_accessor.h"

#include <atomic>

namespace {
std::atomic<IZoQueryInterface*> g_programMgr{nullptr};
}

IZoQueryInterface* GetProgramMgr() { return g_programMgr.load(); }

void SetProgramMgr(IZoQueryInterface* registry) { g_programMgr.store(registry); }
