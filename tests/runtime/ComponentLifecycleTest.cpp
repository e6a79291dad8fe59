/*
 * Pins the order in which a world calls its components, and how objects are found, destroyed and
 * placed in the hierarchy. Recorder components append their tag and the callback's name to the
 * shared list g_calls. After each change or frame step a test empties that list with Take and
 * compares it with the exact sequence expected, so an extra call fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {
std::vector<std::string> g_calls;

struct Recorder : Component {
  explicit Recorder(std::string name) : tag(std::move(name)) {}
  std::string tag;
  int setting = 0;  // set after AddComponent, as screens do
  int settingSeenInAwake = -1;
  void Awake() override {
    settingSeenInAwake = setting;
    g_calls.push_back(tag + ".Awake");
  }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// Hands over the calls and leaves the list empty, so each comparison covers just what happened
// since the one before.
std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
}  // namespace

TEST(ComponentLifecycle, CallbacksComeInTheDocumentedOrder) {
  World world;
  HeadlessRunner run(world);
  // The list outlives a single test, so anything an earlier one left is dropped first.
  Take();
  Recorder* a = nullptr;
  Recorder* b = nullptr;
  world.Build([&] {
    a = &world.CreateObject("a").AddComponent<Recorder>("a");
    a->setting = 7;
    b = &world.CreateObject("b").AddComponent<Recorder>("b");
    EXPECT_TRUE(g_calls.empty());  // nobody is woken before the whole build exists
  });
  // The value was assigned after AddComponent returned, yet Awake saw it, because waking waits
  // until the build function is done.
  EXPECT_EQ(a->settingSeenInAwake, 7);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

  run.Step();
  // Every Start of the frame comes before the first Update, not object by object.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));

  a->SetEnabled(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
  run.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.Update"}));
  a->SetEnabled(true);
  // Enabling again repeats OnEnable but not Awake, which comes once.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable"}));

  // Switching the whole object off and on gives its component the same callbacks as switching the
  // component itself.
  b->Object().SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnDisable"}));
  b->Object().SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnEnable"}));

  // Outside a build a component is woken at once.
  world.CreateObject("c").AddComponent<Recorder>("c");
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST(ComponentLifecycle, AnInactiveObjectIsWokenWhenFirstActivated) {
  World world;
  HeadlessRunner run(world);
  Take();
  GameObject& parent = world.CreateObject("parent");
  parent.SetActive(false);
  GameObject& child = world.CreateObject("child", &parent);
  // Added outside a build, but the inactive parent holds back even Awake until it is activated.
  child.AddComponent<Recorder>("child");
  run.Step();
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(child.ActiveInHierarchy());
  // The child's own flag stays set; it is inactive only through its parent.
  EXPECT_TRUE(child.ActiveSelf());
  parent.SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
  run.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"child.Start", "child.Update"}));
}

TEST(ComponentLifecycle, DestructionWaitsForTheEndOfTheFrame) {
  World world;
  HeadlessRunner run(world);
  struct Killer : Component {
    GameObject* victim = nullptr;
    void Update() override {
      if (!victim) return;
      GetWorld().Destroy(*victim);
      // The expected "yes" is logged when Find returns null: from the request on, the victim is no
      // longer found by name, though its OnDisable and OnDestroy are still to come.
      g_calls.push_back(std::string("destroy requested, still there: ") + (GetWorld().Find("victim") ? "no" : "yes"));
      // Cleared so that the next frame does not use a pointer to an object that is gone by then.
      victim = nullptr;
    }
  };
  GameObject& victim = world.CreateObject("victim");
  victim.AddComponent<Recorder>("v");
  GameObject& child = world.CreateObject("child", &victim);
  child.AddComponent<Recorder>("vc");
  // Created last, so its Update runs after those of the victim and the child, which therefore
  // still appear in that frame.
  auto& killer = world.CreateObject("killer").AddComponent<Killer>();
  // A weak pointer does not keep the victim alive, so it can show that the object was really
  // released.
  std::weak_ptr<GameObject> watch = victim.weak_from_this();
  // Gets the Start calls out of the way while the killer still has no victim.
  run.Step();
  Take();
  killer.victim = &victim;
  run.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"v.Update", "vc.Update", "destroy requested, still there: yes",
                                              "v.OnDisable", "v.OnDestroy", "vc.OnDisable", "vc.OnDestroy"}));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(world.Find("child"), nullptr);
  run.Step();
  EXPECT_TRUE(Take().empty());
}

TEST(ComponentLifecycle, FindingComponentsAndObjects) {
  World world;
  struct Marker : Component {};
  GameObject& root = world.CreateObject("table");
  GameObject& seat = world.CreateObject("player0", &root);
  GameObject& pile = world.CreateObject("stockPile", &seat);
  auto& marker = pile.AddComponent<Marker>();
  GameObject& hidden = world.CreateObject("helpPile_0", &seat);
  auto& hiddenMarker = hidden.AddComponent<Marker>();
  hidden.SetActive(false);

  EXPECT_EQ(root.GetComponentInChildren<Marker>(), &marker);
  // Inactive objects are skipped in the search unless true is passed, while GetComponent on the
  // hidden object itself still finds its marker.
  EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u);
  EXPECT_EQ(hidden.GetComponent<Marker>(), &hiddenMarker);
  // Find takes a full path or a bare name at any depth.
  EXPECT_EQ(world.Find("table/player0/stockPile"), &pile);
  EXPECT_EQ(world.Find("stockPile"), &pile);
  EXPECT_EQ(world.Find("helpPile_0"), nullptr);  // inactive objects are not found by name
  EXPECT_EQ(pile.Path(), "table/player0/stockPile");
}

TEST(ComponentLifecycle, TransformsFollowTheHierarchy) {
  World world;
  GameObject& parent = world.CreateObject("parent");
  parent.SetLocalPosition({10, 5, -1});
  parent.SetLocalScale({2, 2, 1});
  GameObject& child = world.CreateObject("child", &parent);
  child.SetLocalPosition({1, 1, -2});
  // The local position is scaled by the parent and then shifted: 10 + 1 * 2 = 12, 5 + 1 * 2 = 7
  // and -1 - 2 * 1 = -3.
  EXPECT_EQ(child.Position(), (Vec3{12, 7, -3}));
  EXPECT_EQ(child.LossyScale(), (Vec3{2, 2, 1}));

  child.SetParent(nullptr);  // keeps its place in the world
  EXPECT_EQ(child.Position(), (Vec3{12, 7, -3}));
  // Without the parent, its scale has to move into the child's own, or the child would shrink to
  // half its size.
  EXPECT_EQ(child.LocalScale(), (Vec3{2, 2, 1}));

  GameObject& rect = world.CreateObject("rect");
  rect.SetLocalPosition({0, 0, 0});
  // The pivot {0, 0} puts the object's position at the lower left, so the rectangle extends right
  // and up from it. The corners then run clockwise from there.
  rect.SetRect(4, 2, {0, 0});
  const auto corners = rect.WorldCorners();
  EXPECT_EQ(corners[0], (Vec3{0, 0, 0}));
  EXPECT_EQ(corners[1], (Vec3{0, 2, 0}));
  EXPECT_EQ(corners[2], (Vec3{4, 2, 0}));
  EXPECT_EQ(corners[3], (Vec3{4, 0, 0}));
}
