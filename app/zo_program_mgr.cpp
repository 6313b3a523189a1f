/*
 * Maps names to components that are either built on first request by a factory or supplied and
 * owned by someone else. Registration refuses dependency cycles, and tear-down relies on that to
 * release the created components with dependents ahead of what they depend on. A creation may set
 * off others that were waiting for it. The lock stays held while factories run, but is given up
 * while tear-down destroys components.
 */
#include "app/zo_program_mgr.h"

#include "app/zo_interface_init_param.h"

#include <algorithm>

namespace {
const char kGlobalUse[] = "GlobalUse";
}

ZoProgramMgr::ZoProgramMgr() = default;

ZoProgramMgr::~ZoProgramMgr() { TearDown(); }

// Gathers the names and everything they depend on, directly or not. A name already in the set is
// not followed again, which also ends the recursion on shared dependencies. Names not registered
// yet are kept in the set, but their own dependencies are unknown at this point.
void ZoProgramMgr::CollectDependencies(const ZoNameList& names,
                                       std::set<std::string>& closure) const {
    for (const auto& name : names) {
        if (!closure.insert(name).second) continue;
        auto it = entries_.find(name);
        if (it != entries_.end()) CollectDependencies(it->second->dependencies, closure);
    }
}

// A factory entry can never be replaced; an instance entry can, once its object has died. The
// caller holds the lock.
bool ZoProgramMgr::CanRegister(const std::string& name, const ZoNameList& dependencies) const {
    if (closed_) return false;
    auto it = entries_.find(name);
    if (it != entries_.end()) {
        if (it->second->lazy) return false;
        if (!it->second->weakInstance.expired()) return false;
    }
    std::set<std::string> closure;
    CollectDependencies(dependencies, closure);
    // A name within its own closure would be a cycle. If A was registered as depending on B,
    // registering B with dependency A gives the closure {A, B}, which contains B, and is refused.
    return closure.count(name) == 0;
}

bool ZoProgramMgr::RegisterFactory(const std::string& name, const ZoComponentFactory& factory,
                                   const std::string& dependency) {
    return RegisterFactoryList(name, factory,
                               dependency.empty() ? ZoNameList{} : ZoNameList{dependency});
}

bool ZoProgramMgr::RegisterFactoryList(const std::string& name, const ZoComponentFactory& factory,
                                       const ZoNameList& dependencies) {
    std::lock_guard lock(mutex_);
    if (!CanRegister(name, dependencies)) return false;
    auto info = std::make_shared<InterfaceInfo>();
    info->factory = factory;
    info->lazy = true;
    info->dependencies = dependencies;
    entries_[name] = std::move(info);
    return true;
}

bool ZoProgramMgr::RegisterInstance(const std::string& name, const std::shared_ptr<void>& object,
                                    const std::string& dependency) {
    return RegisterInstanceList(name, object,
                                dependency.empty() ? ZoNameList{} : ZoNameList{dependency});
}

bool ZoProgramMgr::RegisterInstanceList(const std::string& name,
                                        const std::shared_ptr<void>& object,
                                        const ZoNameList& dependencies) {
    std::lock_guard lock(mutex_);
    if (!CanRegister(name, dependencies)) return false;
    auto info = std::make_shared<InterfaceInfo>();
    // The registry does not own a supplied object: when its owner lets go, the entry remains but
    // requests yield an expired pointer.
    info->weakInstance = object;
    info->lazy = false;
    info->dependencies = dependencies;
    entries_[name] = std::move(info);
    return true;
}

bool ZoProgramMgr::IsRegistered(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return entries_.count(name) != 0;
}

bool ZoProgramMgr::IsCreated(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    // An entry alone does not count as created: a lazy one needs its instance built, a supplied
    // one needs its object still alive.
    return it->second->lazy ? it->second->instance != nullptr : !it->second->weakInstance.expired();
}

std::weak_ptr<void> ZoProgramMgr::GetComponent(const std::string& name,
                                               const std::string& /*useKey*/) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end()) return {};
    // Keep the entry alive across the factory call: a nested registration may replace it.
    std::shared_ptr<InterfaceInfo> info = it->second;
    if (!info->lazy) return info->weakInstance;
    if (!info->instance) {
        // The factory may call back into this registry because the mutex is recursive. Other
        // threads wait until it returns, so two of them cannot build the same component twice.
        std::shared_ptr<void> created = info->factory(this);
        // A null result is not stored, so the next request runs the factory again.
        if (!created) return {};
        info->instance = std::move(created);
        // The instance is stored first; otherwise components waiting for this name would still
        // find it missing.
        RunAutoCreate();
    }
    return info->instance;
}

// Creates the pending components whose awaited names are all available: a lazy one must have been
// created, a supplied one need only be registered. An empty wait list is satisfied at once.
void ZoProgramMgr::RunAutoCreate() {
    std::vector<std::string> ready;
    for (const auto& [name, waitFor] : std::map<std::string, ZoNameList>(pending_)) {
        bool satisfied = std::all_of(waitFor.begin(), waitFor.end(), [this](const std::string& w) {
            auto e = entries_.find(w);
            return e != entries_.end() && (!e->second->lazy || e->second->instance);
        });
        if (satisfied) ready.push_back(name);
    }
    for (const auto& name : ready) {
        // Removed before the creation, because GetComponent may enter this function again and
        // would otherwise find the same name still pending.
        pending_.erase(name);
        GetComponent(name, kGlobalUse);
    }
}

std::shared_ptr<IZoInterfaceInitParam> ZoProgramMgr::GetInitParam(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(name);
    // An unregistered name gets a fresh object on each call and nothing is cached, so asking does
    // not fill the map with unknown names.
    if (entry == entries_.end()) return std::make_shared<ZoInterfaceInitParam>();
    auto& cached = initParams_[name];
    if (!cached)
        cached = std::make_shared<ZoInterfaceInitParam>(std::weak_ptr<void>(entry->second));
    return cached;
}

// True means the request was accepted, not that the component exists already. A second request for
// a name that is still pending is refused.
bool ZoProgramMgr::AutoCreate(const std::string& name, const ZoNameList& waitFor) {
    std::lock_guard lock(mutex_);
    if (closed_ || name.empty() || pending_.count(name)) return false;
    pending_[name] = waitFor;
    RunAutoCreate();
    return true;
}

void ZoProgramMgr::TearDown() {
    std::unique_lock lock(mutex_);
    struct Created {
        std::string name;
        std::set<std::string> closure;
    };
    // Only components built by a factory are listed; supplied objects belong to their owners. The
    // closures are taken once, before the first release.
    std::vector<Created> created;
    for (const auto& [name, info] : entries_) {
        if (!info->lazy || !info->instance) continue;
        Created c{name, {}};
        CollectDependencies(info->dependencies, c.closure);
        created.push_back(std::move(c));
    }
    // Dependents first: repeatedly release a component that no other remaining one depends on.
    while (!created.empty()) {
        // If A depends on B, the closure of A holds B, so B is passed over until A has been
        // released and left the list.
        auto next = std::find_if(created.begin(), created.end(), [&](const Created& candidate) {
            return std::none_of(created.begin(), created.end(), [&](const Created& other) {
                return &other != &candidate && other.closure.count(candidate.name);
            });
        });
        if (next == created.end()) next = created.begin();  // cycles are refused; never reached
        // Copied because the erase below destroys the element it comes from.
        std::string name = next->name;
        created.erase(next);
        std::shared_ptr<void> released;
        if (auto it = entries_.find(name); it != entries_.end())
            released = std::move(it->second->instance);
        // The destructor runs without the lock: it may wait for a thread of its own that is
        // looking a component up. It may request components itself as well.
        lock.unlock();
        released.reset();
        lock.lock();
    }
    // From here on requests find nothing: the maps are moved out before they are destroyed, so a
    // destructor that asks for a component never sees a map half cleared.
    closed_ = true;
    auto pending = std::move(pending_);
    auto params = std::move(initParams_);
    auto entries = std::move(entries_);
    pending_.clear();
    initParams_.clear();
    entries_.clear();
    // Components created again during the release go with their entries, also without the lock.
    lock.unlock();
    pending.clear();
    params.clear();
    entries.clear();
}
