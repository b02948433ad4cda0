/*
 * Checks how class descriptions, once loaded, answer questions about names, parents, methods,
 * signatures and ancestry. A test writes small XML snippets to a file, loads them into the project
 * or the global map of the shared vqsEnv, then queries it. Lookups go by name, with the project
 * map winning over the global one. Tests that keep class pointers hold a ReadGuard while using
 * them, and take it only after their loading is done.
 */
#include "env_fixture.h"

using namespace envtest;

namespace {

class EnvQuery : public EnvTest {
protected:
    void project(const std::string& classes) { loadInto("project.xml", classes, vqsEnv.projectClasses); }
    void global(const std::string& classes) { loadInto("global.xml", classes, vqsEnv.globalClasses); }

    static std::vector<std::wstring> classNames()
    {
        // Copied into a standard vector so that results compare directly with the expected lists.
        Omrel::Containers::Vector<std::wstring> names;
        vqsEnv.getClassNames(names);
        return {names.begin(), names.end()};
    }
    // The class must exist, since the result of findClass is used without a null check. The names
    // are copied out before the guard is released. Callers may already hold a ReadGuard, so this
    // one can be nested on the same thread.
    static std::vector<std::wstring> ancestry(const std::wstring& name)
    {
        VqsEnv::ReadGuard guard(vqsEnv);
        Omrel::Containers::Vector<const VqsEnvClass*> chain;
        vqsEnv.findClass(name)->getAncestry(chain);
        return names(chain);
    }

private:
    // The map passed in, not the file name, decides whether the classes count as project or global
    // ones.
    void loadInto(const char* file, const std::string& classes, VqsEnvClassMap& map)
    {
        writeFile(dir / file, allClasses(classes));
        vqsEnv.load(wide(dir / file), map);
    }
};

} // namespace

TEST_F(EnvQuery, EmptyEnvironmentKnowsNothing)
{
    EXPECT_FALSE(vqsEnv.classExists(L"FlexButton"));
    EXPECT_FALSE(vqsEnv.classExists(L""));
    EXPECT_EQ(vqsEnv.findClass(L"FlexButton"), nullptr);
    EXPECT_TRUE(classNames().empty());
}

TEST_F(EnvQuery, ProjectDescriptionHidesTheGlobalOneAndNamesComeInTwoSortedRuns)
{
    project(R"(<ClassInfo Name="Delta" Extends="P"/><ClassInfo Name="Beta"/>)");
    global(R"(<ClassInfo Name="Gamma"/><ClassInfo Name="Delta" Extends="G"/><ClassInfo Name="Alpha"/>)");

    EXPECT_TRUE(vqsEnv.classExists(L"Delta"));
    EXPECT_TRUE(vqsEnv.classExists(L"Alpha"));
    EXPECT_FALSE(vqsEnv.classExists(L"delta"));
    EXPECT_EQ(vqsEnv.findClass(L"Delta")->parentName, L"P");
    // Project names come first, sorted, then the global ones, sorted: Beta, Delta, then Alpha,
    // Gamma. Delta is in both maps but is listed once, in the project run.
    EXPECT_EQ(classNames(), (std::vector<std::wstring>{L"Beta", L"Delta", L"Alpha", L"Gamma"}));
}

TEST_F(EnvQuery, ClassNameAskedBeforeAChangeIsAnsweredFromTheNewClasses)
{
    // Asking before the class exists matters: an answer remembered from here would make the check
    // after loading fail. The later steps do the same for removal and for the global map.
    EXPECT_FALSE(vqsEnv.classExists(L"Late"));
    project(R"(<ClassInfo Name="Late"/>)");
    EXPECT_TRUE(vqsEnv.classExists(L"Late"));
    vqsEnv.clearProjectCustom();
    EXPECT_FALSE(vqsEnv.classExists(L"Late"));
    global(R"(<ClassInfo Name="Late"/>)");
    EXPECT_TRUE(vqsEnv.classExists(L"Late"));
    vqsEnv.clear();
    EXPECT_FALSE(vqsEnv.classExists(L"Late"));
}

TEST_F(EnvQuery, ParentIsFoundByNameProjectFirst)
{
    global(R"(<ClassInfo Name="Root"/><ClassInfo Name="Orphan" Extends="Unknown"/>
              <ClassInfo Name="Base" Extends="Root"/><ClassInfo Name="Child" Extends="Base"/>)");
    VqsEnv::ReadGuard guard(vqsEnv);
    EXPECT_EQ(vqsEnv.findClass(L"Root")->getParent(), nullptr);
    // A parent name that matches no loaded class gives null, just as having no parent does.
    EXPECT_EQ(vqsEnv.findClass(L"Orphan")->getParent(), nullptr);
    EXPECT_EQ(vqsEnv.findClass(L"Child")->getParent(), vqsEnv.findClass(L"Base"));
}

TEST_F(EnvQuery, ProjectClassBecomesTheParentOfAGlobalClass)
{
    global(R"(<ClassInfo Name="Base"/><ClassInfo Name="Child" Extends="Base"/>)");
    project(R"(<ClassInfo Name="Base" Extends="Custom"/>)");
    VqsEnv::ReadGuard guard(vqsEnv);
    // The parent is resolved by name across both maps, so Child, though global, gets the project's
    // Base. Its parentName, Custom, tells it from the global Base, which has none.
    const VqsEnvClass* parent = vqsEnv.findClass(L"Child")->getParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->parentName, L"Custom");
}

TEST_F(EnvQuery, FindMethodWalksTheChainNearestFirst)
{
    global(R"(
      <ClassInfo Name="Grand"><Methods><Method Name="deep" Doc="grand"/><Method Name="shared" Doc="grand"/></Methods></ClassInfo>
      <ClassInfo Name="Parent" Extends="Grand"><Methods><Method Name="shared" Doc="parent"/></Methods></ClassInfo>
      <ClassInfo Name="Child" Extends="Parent">
        <Events><Event Name="click" Doc="event"/></Events>
        <Methods><Method Name="own" Doc="child"/></Methods>
      </ClassInfo>)");
    VqsEnv::ReadGuard guard(vqsEnv);
    const VqsEnvClass* child = vqsEnv.findClass(L"Child");
    // Events are found as well as methods. "shared" is in both Parent and Grand, and the nearer
    // Parent answers; "deep" is reached only at the third class.
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> cases = {
        {L"click", L"event"}, {L"own", L"child"}, {L"shared", L"parent"}, {L"deep", L"grand"}};
    for (const auto& [name, doc] : cases) {
        const VqsEnvMethod* method = child->findMethod(name);
        ASSERT_NE(method, nullptr) << Omrel::toUtf8(name);
        EXPECT_EQ(method->doc, doc);
    }
    EXPECT_EQ(child->findMethod(L"unknown"), nullptr);
    EXPECT_EQ(child->findMethod(L"CLICK"), nullptr);
    EXPECT_EQ(ancestry(L"Child"), (std::vector<std::wstring>{L"Child", L"Parent", L"Grand"}));
}

TEST_F(EnvQuery, SignatureJoinsParametersWithoutBlanks)
{
    global(R"(<ClassInfo Name="C"><Methods>
        <Method Name="three" Doc="Does three things."><Property Name="a"/><Property Name="b"/><Property Name="c"/></Method>
        <Method Name="none"/>
      </Methods></ClassInfo>)");
    VqsEnv::ReadGuard guard(vqsEnv);
    // The stale text shows that doc is overwritten, and the second call that a method without Doc
    // empties it.
    std::wstring signature, doc = L"stale";
    vqsEnv.findClass(L"C")->findMethod(L"three")->getSignature(signature, doc);
    EXPECT_EQ(signature, L"three(a,b,c)");
    EXPECT_EQ(doc, L"Does three things.");
    vqsEnv.findClass(L"C")->findMethod(L"none")->getSignature(signature, doc);
    EXPECT_EQ(signature, L"none()");
    EXPECT_EQ(doc, L"");
}

// Chains that come back to a class already on them end there instead of looping for ever.
TEST_F(EnvQuery, CyclesInExtendsEndEveryWalk)
{
    global(R"(<ClassInfo Name="Self" Extends="Self"/>
              <ClassInfo Name="A" Extends="B"><Methods><Method Name="inA"/></Methods></ClassInfo>
              <ClassInfo Name="B" Extends="C"/>
              <ClassInfo Name="C" Extends="A"><Methods><Method Name="inC"/></Methods></ClassInfo>)");
    VqsEnv::ReadGuard guard(vqsEnv);
    EXPECT_EQ(vqsEnv.findClass(L"Self")->findMethod(L"missing"), nullptr);
    EXPECT_EQ(vqsEnv.findClass(L"A")->findMethod(L"missing"), nullptr);
    // Methods at the far end of a cycle are still found: B goes to C, then A, which holds inA.
    EXPECT_NE(vqsEnv.findClass(L"B")->findMethod(L"inA"), nullptr);
    EXPECT_NE(vqsEnv.findClass(L"A")->findMethod(L"inC"), nullptr);
    EXPECT_EQ(ancestry(L"Self"), (std::vector<std::wstring>{L"Self"}));
    // The walk starts with the class itself and stops when A leads back to B, so no class appears
    // twice.
    EXPECT_EQ(ancestry(L"B"), (std::vector<std::wstring>{L"B", L"C", L"A"}));
}
