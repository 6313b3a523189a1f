/*
 * Holds one process-wide atomic module pointer, read and replaced without a lock.
 */
#include "platform/current_app_module.h"

#include <atomic>

namespace {

std::atomic<CAppModule*> g_module{nullptr};

}  // namespace

CAppModule* GetAppModule() { return g_module.load(); }
void SetAppModule(CAppModule* module) { g_module = module; }

HINSTANCE GetResourceInstance() {
    // Loaded once, so the null test and the call use the same pointer.
    CAppModule* module = g_module.load();
    return module ? module->GetResourceInstance() : nullptr;
}
