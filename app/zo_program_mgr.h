#pragma once

#include "app/i_zo_query_interface.h"

#include <map>
#include <mutex>
#include <set>

// The component registry. Every operation may be called from any thread: one recursive lock
// serialises look-ups and creation (factories request other components from inside, on the same
// thread). Tear-down runs in the destructor; requests made while it clears its maps get nothing.
class ZoProgramMgr final : public IZoQueryInterface {
public:
    ZoProgramMgr();
    ~ZoProgramMgr() override;
    ZoProgramMgr(const ZoProgramMgr&) = delete;
    ZoProgramMgr& operator=(const ZoProgramMgr&) = delete;

    bool RegisterFactory(const std::string& name, const ZoComponentFactory& factory,
                         const std::string& dependency) override;
    bool RegisterFactoryList(const std::string& name, const ZoComponentFactory& factory,
                             const ZoNameList& dependencies) override;
    bool RegisterInstance(const std::string& name, const std::shared_ptr<void>& object,
                          const std::string& dependency) override;
    bool RegisterInstanceList(const std::string& name, const std::shared_ptr<void>& object,
                              const ZoNameList& dependencies) override;
    bool IsRegistered(const std::string& name) const override;
    bool IsCreated(const std::string& name) const override;
    std::weak_ptr<void> GetComponent(const std::string& name, const std::string& useKey) override;
    std::shared_ptr<IZoInterfaceInitParam> GetInitParam(const std::string& name) override;
    bool AutoCreate(const std::string& name, const ZoNameList& waitFor) override;

private:
    struct InterfaceInfo {
        ZoComponentFactory factory;
        std::shared_ptr<void> instance;
        std::weak_ptr<void> weakInstance;
        bool lazy = false;
        ZoNameList dependencies;
    };
    using InfoMap = std::map<std::string, std::shared_ptr<InterfaceInfo>>;

    bool CanRegister(const std::string& name, const ZoNameList& dependencies) const;
    void CollectDependencies(const ZoNameList& names, std::set<std::string>& closure) const;
    void RunAutoCreate();
    void TearDown();

    mutable std::recursive_mutex mutex_;
    InfoMap entries_;                                                           // guarded by mutex_
    std::map<std::string, std::shared_ptr<IZoInterfaceInitParam>> initParams_;  // guarded by mutex_
    std::map<std::string, ZoNameList> pending_;                                 // guarded by mutex_
    bool closed_ = false;  // guarded by mutex_; set once tear-down starts clearing the maps
};
