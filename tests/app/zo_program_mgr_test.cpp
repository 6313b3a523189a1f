/*
 * Drives the component registry through registration, lazy creation, init parameters and
 * tear-down, and checks what it hands back. The factories built here report through a counter or a
 * log that belongs to the test, which shows when a factory ran and when an object died.
 * Registration only stores a factory; GetComponent or AutoCreate makes it run. Tests that watch
 * tear-down declare the log before the manager and end the manager's life before the final checks,
 * because dying objects still write to that log.
 */
#include "app/zo_program_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The log must outlive the probe, whose destructor writes to it. make_shared builds the probe in
// place, so there is no temporary copy to add a second entry.
struct Probe {
    explicit Probe(std::vector<std::string>* log, std::string name)
        : log(log), name(std::move(name)) {}
    ~Probe() { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

// The counter goes up before the object is made, so the first product holds 1. Only the pointer is
// captured, so the counter must live for as long as the factory can run.
ZoComponentFactory CountingFactory(int* calls) {
    return [calls](IZoQueryInterface*) {
        ++*calls;
        return std::static_pointer_cast<void>(std::make_shared<int>(*calls));
    };
}

// The cast to shared_ptr<void> keeps the original deleter, so the Probe destructor still runs when
// the last owner lets go. The name is captured by value because the reference parameter is gone by
// the time the factory runs.
ZoComponentFactory ProbeFactory(std::vector<std::string>* log, const std::string& name) {
    return [log, name](IZoQueryInterface*) {
        return std::static_pointer_cast<void>(std::make_shared<Probe>(log, name));
    };
}

}  // namespace

TEST(ZoProgramMgr, RefusesSelfDependencyAndCyclesButAllowsUnregisteredDependencies) {
    ZoProgramMgr mgr;
    int calls = 0;
    EXPECT_FALSE(mgr.RegisterFactory("A", CountingFactory(&calls), "A"));
    EXPECT_TRUE(mgr.RegisterFactoryList("A", CountingFactory(&calls), {"B"}));
    EXPECT_FALSE(mgr.RegisterFactoryList("B", CountingFactory(&calls), {"A"}));
    // The refused attempt above left no entry for B, so the name is still free.
    EXPECT_TRUE(mgr.RegisterFactoryList("B", CountingFactory(&calls), {"C"}));
    // X is unregistered and leads nowhere, so the check has to go on to the second dependency to
    // find the cycle.
    EXPECT_FALSE(
        mgr.RegisterFactoryList("C", CountingFactory(&calls), {"X", "A"}));  // C -> A -> B -> C
    EXPECT_TRUE(mgr.IsRegistered("B"));
    EXPECT_FALSE(mgr.IsRegistered("C"));
}

TEST(ZoProgramMgr, SecondLazyRegistrationIsRefusedAndFirstFactoryStays) {
    ZoProgramMgr mgr;
    int first = 0;
    int second = 0;
    EXPECT_TRUE(mgr.RegisterFactory("A", CountingFactory(&first), ""));
    EXPECT_FALSE(mgr.RegisterFactory("A", CountingFactory(&second), ""));
    // The name is taken from registration on, even though no object has been created for A yet.
    EXPECT_FALSE(mgr.RegisterInstance("A", std::make_shared<int>(1), ""));
    mgr.GetComponent("A", "GlobalUse");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(ZoProgramMgr, ExpiredInstanceMayBeRegisteredAgain) {
    ZoProgramMgr mgr;
    auto object = std::make_shared<int>(5);
    EXPECT_TRUE(mgr.RegisterInstance("I", object, ""));
    EXPECT_FALSE(mgr.RegisterInstance("I", std::make_shared<int>(6), ""));
    EXPECT_TRUE(mgr.IsCreated("I"));
    EXPECT_EQ(*std::static_pointer_cast<int>(mgr.GetComponent("I", "GlobalUse").lock()), 5);
    // The registry holds a registered instance weakly. This drops the last owner, which empties
    // the entry and frees its name, even for a factory.
    object.reset();
    EXPECT_FALSE(mgr.IsCreated("I"));
    EXPECT_TRUE(mgr.GetComponent("I", "GlobalUse").expired());
    int calls = 0;
    EXPECT_TRUE(mgr.RegisterFactory("I", CountingFactory(&calls), ""));
    // Nobody outside holds the new object, so it is alive here only because the registry owns what
    // a factory makes.
    EXPECT_FALSE(mgr.GetComponent("I", "GlobalUse").expired());
}

TEST(ZoProgramMgr, FactoryRunsOnceWhateverTheUseKey) {
    ZoProgramMgr mgr;
    int calls = 0;
    mgr.RegisterFactory("A", CountingFactory(&calls), "");
    EXPECT_FALSE(mgr.IsCreated("A"));
    auto a = mgr.GetComponent("A", "GlobalUse").lock();
    auto b = mgr.GetComponent("A", "ZoPlaylistMgr").lock();
    EXPECT_EQ(a, b);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(mgr.IsCreated("A"));
    EXPECT_TRUE(mgr.GetComponent("missing", "GlobalUse").expired());
}

TEST(ZoProgramMgr, EmptyFactoryResultIsRetriedAndThrowingFactoryLeavesEntryUncreated) {
    ZoProgramMgr mgr;
    int calls = 0;
    mgr.RegisterFactory(
        "Empty",
        [&calls](IZoQueryInterface*) {
            ++calls;
            return std::shared_ptr<void>();
        },
        "");
    // An empty result is not remembered, so the second look-up runs the factory again and the
    // count reaches 2.
    EXPECT_TRUE(mgr.GetComponent("Empty", "GlobalUse").expired());
    EXPECT_TRUE(mgr.GetComponent("Empty", "GlobalUse").expired());
    EXPECT_EQ(calls, 2);

    mgr.RegisterFactory(
        "Throws",
        [](IZoQueryInterface*) -> std::shared_ptr<void> { throw std::runtime_error("no"); }, "");
    EXPECT_THROW(mgr.GetComponent("Throws", "GlobalUse"), std::runtime_error);
    EXPECT_FALSE(mgr.IsCreated("Throws"));
}

TEST(ZoProgramMgr, AutoCreateWaitsForItsComponents) {
    ZoProgramMgr mgr;
    int x = 0;
    int y = 0;
    int z = 0;
    mgr.RegisterFactory("X", CountingFactory(&x), "");
    mgr.RegisterFactory("Y", CountingFactory(&y), "");
    mgr.RegisterFactory("Z", CountingFactory(&z), "");
    // There is nothing to wait for, so X is created inside the call.
    EXPECT_TRUE(mgr.AutoCreate("X", {}));
    EXPECT_EQ(x, 1);

    EXPECT_TRUE(mgr.AutoCreate("Z", {"Y"}));
    EXPECT_FALSE(mgr.AutoCreate("Z", {"Y"}));  // already pending
    EXPECT_FALSE(mgr.AutoCreate("", {}));
    EXPECT_EQ(z, 0);
    // Creating Y completes what Z was waiting for, so Z exists by the time this call returns.
    mgr.GetComponent("Y", "GlobalUse");
    EXPECT_EQ(z, 1);
    EXPECT_TRUE(mgr.IsCreated("Z"));
}

TEST(ZoProgramMgr, InitParamsNeedARegisteredOwnerAndKeepKindsApart) {
    ZoProgramMgr mgr;
    // Before A is registered the caller still gets a usable object, but values set on it do not
    // stick: the read gives the default -1, not 5.
    auto early = mgr.GetInitParam("A");
    early->SetInt("n", 5);
    EXPECT_EQ(early->GetInt("n", -1), -1);

    int calls = 0;
    mgr.RegisterFactory("A", CountingFactory(&calls), "");
    auto p1 = mgr.GetInitParam("A");
    p1->SetInt("n", 7);
    p1->SetString("s", L"text");
    p1->SetShared("o", std::make_shared<int>(3));
    auto p2 = mgr.GetInitParam("A");
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p2->GetInt("n", 0), 7);
    // Reading a name as another kind gives the caller's default: s holds text, so GetInt returns
    // 42, and n holds a number, so GetString returns def.
    EXPECT_EQ(p2->GetInt("s", 42), 42);
    EXPECT_EQ(p2->GetString("n", L"def"), L"def");
    EXPECT_EQ(p2->GetString("s", L""), L"text");
    EXPECT_EQ(*std::static_pointer_cast<int>(p2->GetShared("o")), 3);
    EXPECT_EQ(p2->GetShared("n"), nullptr);
}

TEST(ZoProgramMgr, TearDownReleasesDependentsFirstAndLeavesInstancesAlone) {
    std::vector<std::string> log;
    auto instance = std::make_shared<Probe>(&log, "Instance");
    {
        ZoProgramMgr mgr;
        mgr.RegisterInstance("Instance", instance, "");
        mgr.RegisterFactoryList("A", ProbeFactory(&log, "A"), {"B"});
        mgr.RegisterFactoryList("B", ProbeFactory(&log, "B"), {"C"});
        mgr.RegisterFactory("C", ProbeFactory(&log, "C"), "");
        mgr.RegisterFactoryList("D", ProbeFactory(&log, "D"), {"A"});  // registered, never created
        // The creation order is C, A, B, so plain reverse order would release B first. The
        // expected A, B, C follows the dependencies instead: A needs B, and B needs C.
        mgr.GetComponent("C", "GlobalUse");
        mgr.GetComponent("A", "GlobalUse");
        mgr.GetComponent("B", "GlobalUse");
    }
    // D is missing because its factory never ran, and Instance because this test still owns it.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(ZoProgramMgr, DestructorsMayRequestComponentsDuringTearDown) {
    std::vector<std::string> log;
    struct Asker {
        IZoQueryInterface* mgr;
        std::vector<std::string>* log;
        ~Asker() {
            // Re-creates B after B was released; must not touch maps being cleared.
            auto b = mgr->GetComponent("B", "A").lock();
            log->push_back(b ? "A saw B" : "A saw nothing");
        }
    };
    {
        ZoProgramMgr mgr;
        mgr.RegisterFactory("B", ProbeFactory(&log, "B"), "");
        mgr.RegisterFactory(
            "A",
            [&log](IZoQueryInterface* r) {
                // The temporary Asker is copied into the shared object and destroyed inside the
                // factory, so its destructor also asks for B once during creation, before any
                // tear-down.
                return std::static_pointer_cast<void>(std::make_shared<Asker>(Asker{r, &log}));
            },
            "");
        mgr.GetComponent("B", "GlobalUse");
        mgr.GetComponent("A", "GlobalUse");
    }
    ASSERT_FALSE(log.empty());
    // A declares no dependency on B, so either answer from its look-up is accepted; B must have
    // been destroyed in any case.
    EXPECT_NE(std::find(log.begin(), log.end(), "B"), log.end());
}

// A component whose destructor stops and joins a worker that keeps looking a component up; it
// waits until the worker has finished a look-up that began after the destruction started.
class JoiningComponent {
public:
    explicit JoiningComponent(IZoQueryInterface* registry)
        : worker_([this, registry] {
              while (!stop_) {
                  // Read before the look-up, so that only a look-up begun after closing_ was set
                  // counts.
                  const bool closing = closing_;
                  registry->GetComponent("Other", "Worker");
                  if (closing) {
                      std::lock_guard lock(mutex_);
                      lookedUpWhileClosing_ = true;
                      changed_.notify_all();
                  }
              }
          }) {}
    ~JoiningComponent() {
        closing_ = true;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return lookedUpWhileClosing_; });
        }
        // Set only after the wait. Set earlier, it could let the worker leave its loop without the
        // awaited look-up, and the wait would not end.
        stop_ = true;
        worker_.join();
    }

private:
    std::atomic<bool> closing_{false};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool lookedUpWhileClosing_ = false;
    // Declared last, so the flags, mutex and condition variable exist before the thread starts
    // using them.
    std::thread worker_;
};

TEST(ZoProgramMgr, ADestructorMayJoinAThreadThatLooksUpComponents) {
    std::vector<std::string> log;
    auto mgr = std::make_unique<ZoProgramMgr>();
    mgr->RegisterFactory("Other", ProbeFactory(&log, "Other"), "");
    mgr->RegisterFactory(
        "Joining",
        [](IZoQueryInterface* registry) {
            return std::static_pointer_cast<void>(std::make_shared<JoiningComponent>(registry));
        },
        "Other");
    mgr->GetComponent("Joining", "GlobalUse");

    // A thread cannot be joined with a time limit, so the end of the tear-down is signalled
    // through a future, which can be waited for with one.
    std::promise<void> tornDown;
    std::thread tearDown([&] {
        mgr.reset();
        tornDown.set_value();
    });
    // Only a guard against the hang this test is about.
    if (tornDown.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        tearDown.detach();
        (void)mgr.release();
        FAIL() << "the registry's tear-down waits on a worker that waits on the registry";
    }
    tearDown.join();
    // A single entry means Other was created once and the look-ups during tear-down did not make
    // another.
    EXPECT_EQ(log, (std::vector<std::string>{"Other"}));
}

TEST(ZoProgramMgr, ConcurrentLookUpsCreateOnce) {
    ZoProgramMgr mgr;
    std::atomic<int> calls{0};
    mgr.RegisterFactory(
        "Slow",
        [&calls](IZoQueryInterface*) {
            ++calls;
            // Keeps the first creation running while the other threads arrive, so that they meet
            // an unfinished component.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return std::static_pointer_cast<void>(std::make_shared<int>(1));
        },
        "");
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k)
                if (!mgr.GetComponent("Slow", "GlobalUse").expired()) ++found;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(calls.load(), 1);
    // 8 threads times 200 look-ups. A look-up that comes while the factory is still running must
    // wait for the object and not return empty.
    EXPECT_EQ(found.load(), 1600);
}
