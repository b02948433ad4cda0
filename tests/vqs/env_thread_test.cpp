#include "env_fixture.h"
#include "support/event_loop.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace envtest;

// The main thread reloads the project's classes while another thread walks parent chains the
// way completion does; the guard keeps every description it holds alive (checked in the
// sanitizer build, where a freed description read here is an error).
TEST_F(EnvTest, ReadersHoldingTheGuardNeverSeeADeletedDescription)
{
    const auto folder = dir / "classinfo";
    writeFile(folder / "a.xml", allClasses(R"(
      <ClassInfo Name="Base"><Methods><Method Name="click"><Property Name="x"/></Method></Methods></ClassInfo>
      <ClassInfo Name="Mid" Extends="Base"><Properties><Property Name="p"/></Properties></ClassInfo>
      <ClassInfo Name="Leaf" Extends="Mid"/>)"));
    vqsEnv.reloadProjectCustom(wide(folder));

    std::atomic<bool> done{false};
    std::atomic<int> walks{0};
    std::thread reader([&] {
        while (!done) {
            VqsEnv::ReadGuard guard(vqsEnv);
            const VqsEnvClass* leaf = vqsEnv.findClass(L"Leaf");
            if (!leaf)
                continue;
            Omrel::Containers::Vector<const VqsEnvClass*> chain;
            leaf->getAncestry(chain);
            std::wstring signature, doc;
            if (const VqsEnvMethod* click = leaf->findMethod(L"click"))
                click->getSignature(signature, doc);
            for (const VqsEnvClass* c : chain)
                for (const VqsEnvProperty* p : c->propertyList)
                    signature += p->name;
            if (chain.size() == 3u && signature == L"click(x)p")
                ++walks;
        }
    });
    for (int i = 0; i < 200; ++i) {
        if (i % 2)
            vqsEnv.clearProjectCustom();
        else
            vqsEnv.reloadProjectCustom(wide(folder));
    }
    // Reloads go on until the reader has walked a whole chain at least once, however slow the machine.
    waitUntil(
        [&] {
            vqsEnv.reloadProjectCustom(wide(folder));
            return walks > 0;
        },
        std::chrono::seconds(60));
    done = true;
    reader.join();
    EXPECT_GT(walks.load(), 0);
}
