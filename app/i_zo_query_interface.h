#pragma once
// The component registry's interface: components are kept by name, created on first request and
// released in dependency order. Components and the skin library look other components up through
// it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IZoQueryInterface;

// Builds one new component; the result is a shared pointer to the interface the name is registered
// for, held untyped. An empty result means the component could not be made.
using ZoComponentFactory = std::function<std::shared_ptr<void>(IZoQueryInterface*)>;
using ZoNameList = std::vector<std::string>;

// Named initialisation parameters of one component, set before it is created and read with a
// default. Setters do nothing once the component's registry entry is gone.
class IZoInterfaceInitParam {
public:
    virtual ~IZoInterfaceInitParam() = default;
    virtual std::wstring GetString(const std::string& key, const std::wstring& def) const = 0;
    virtual std::shared_ptr<void> GetShared(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int def) const = 0;
    virtual void SetString(const std::string& key, const std::wstring& value) = 0;
    virtual void SetShared(const std::string& key, std::shared_ptr<void> value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
};

class IZoQueryInterface {
public:
    // An empty dependency name means no dependency. Registration is refused (false) for a name that
    // already has a lazy entry or a live instance, and for a name in its own dependency closure.
    virtual bool RegisterFactory(const std::string& name, const ZoComponentFactory& factory,
                                 const std::string& dependency) = 0;
    virtual bool RegisterFactoryList(const std::string& name, const ZoComponentFactory& factory,
                                     const ZoNameList& dependencies) = 0;
    // The registry never keeps an instance alive: the caller owns it.
    virtual bool RegisterInstance(const std::string& name, const std::shared_ptr<void>& object,
                                  const std::string& dependency) = 0;
    virtual bool RegisterInstanceList(const std::string& name, const std::shared_ptr<void>& object,
                                      const ZoNameList& dependencies) = 0;
    virtual bool IsRegistered(const std::string& name) const = 0;
    virtual bool IsCreated(const std::string& name) const = 0;
    // Creates a lazy component on its first request. Empty when the name is not registered or the
    // factory gave nothing. The use key names the asking client; the result does not depend on it.
    // Safe from any thread.
    virtual std::weak_ptr<void> GetComponent(const std::string& name,
                                             const std::string& useKey) = 0;
    // Never empty; for an unregistered name an ownerless bag that ignores its setters.
    virtual std::shared_ptr<IZoInterfaceInitParam> GetInitParam(const std::string& name) = 0;
    // Creates the name as soon as every name it waits for exists. False for an empty or already
    // pending name.
    virtual bool AutoCreate(const std::string& name, const ZoNameList& waitFor) = 0;
    virtual ~IZoQueryInterface() = default;
};
