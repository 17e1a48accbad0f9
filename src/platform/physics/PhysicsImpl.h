#pragma once
// Internal to the physics library: the Bullet side of bodies and colliders.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics {

struct WorldImpl;
struct ObjRec;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const core::Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline core::Quat toQuat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// State of a Rigidbody kept on the component: what the game asked for while the Bullet body
// does not exist yet (or is kinematic), and the forces queued for the next physics step.
struct BodyImpl {
  WorldImpl* world = nullptr;
  ObjRec* rec = nullptr;
  btRigidBody* body = nullptr;  // owned by the world
  bool builtDynamic = false;    // the Bullet body is simulated (not kinematic)
  bool rebuild = true;          // kinematic flag or mass changed
  bool paramsDirty = true;      // gravity, drag, frozen rotation changed
  Vec3 velocity{0.0f};          // used while there is no simulated Bullet body
  Vec3 angularVelocity{0.0f};
  Vec3 force{0.0f};  // Force/Acceleration mode, spread over the next step
  Vec3 torque{0.0f};
  Vec3 stepVelocity{0.0f};  // velocity before the last step (impact speed of its contacts)
};

// Broadphase groups. Which of them meet is decided once in the world (see kMeets).
enum Group : int {
  kStatic = 1,         // solid collider without a body
  kStaticTrigger = 2,  // trigger without a body
  kKinematic = 4,      // solid collider of a kinematic body (or following a parent's body)
  kBodyTrigger = 8,    // trigger moving with a body
  kDynamic = 16,       // solid collider of a simulated body
};

// One collider as the world sees it. Lives as long as the Collider component is registered.
struct ColRec {
  Collider* c = nullptr;
  core::Ref<Collider> life;
  ObjRec* owner = nullptr;
  std::uint32_t id = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // standalone object (static, trigger, follower)
  bool inWorld = false;  // built into the current Bullet state (standalone or body child)
  bool builtTrigger = false;
  bool sleepingStatic = false;        // a static object: its bounds are updated only when moved
  ShapeDesc desc;                     // the built shape, for exact trigger tests
  Vec3 offset{0.0f};                  // scaled centre in the object's frame
  const void* filterOwner = nullptr;  // objects with the same owner never meet (a body and its parts)
  core::Ref<Rigidbody> attached;      // the body it moves with, as built
  PlacedShape placed;                 // where it was in the step numbered placedStep
  std::uint64_t placedStep = 0;
};

// Everything of one game object that takes part in physics.
struct ObjRec {
  core::GameObject* go = nullptr;
  core::Ref<core::GameObject> life;
  Rigidbody* rb = nullptr;
  core::Ref<Rigidbody> rbLife;
  std::vector<std::unique_ptr<ColRec>> cols;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> bodyShape;  // compound or empty shape owned by the body
  std::vector<ColRec*> bodySolids;              // compound child i -> collider
  Vec3 bodyOffset{0.0f};                        // body origin in the object's frame
  bool bodyInWorld = false;
  bool dirty = true;
  bool built = false;  // built while active
  bool anyStandalone = false;
  bool standaloneMoves = false;  // standalone objects are kinematic followers (not static)
  Vec3 lastPos{0.0f};
  core::Quat lastRot{1, 0, 0, 0};
  Vec3 lastScale{1.0f};
  core::Transform* lastParent = nullptr;  // a new parent may mean a new body to follow
  std::size_t index = 0;                  // position in WorldImpl::objects
};

}  // namespace platform::physics

namespace platform::physics {

// The Bullet world of one scene and the bookkeeping around it.
struct WorldImpl {
  struct Pair {
    std::uint64_t key = 0;
    ColRec* a = nullptr;  // lower id
    ColRec* b = nullptr;
    btPersistentManifold* manifold = nullptr;
    bool aIsBody0 = true;
    bool trigger = false;
    bool announced = true;  // its enter was delivered (so its exit is too)

    // Sorts pairs by their lower collider, then the higher, then contact before trigger.
    static std::uint64_t keyOf(const ColRec& lower, const ColRec& higher, bool trigger);
  };
  enum class Kind : std::uint8_t { Enter, Stay, Exit };
  struct Report {
    Kind kind = Kind::Enter;
    bool trigger = false;
    ColRec* a = nullptr;
    ColRec* b = nullptr;
    std::size_t pairIndex = 0;  // into `cur` for enters and stays
    Collision forA;             // seen from a: collider = b
    Collision forB;
  };
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  // Runs Bullet's narrow phase for solid pairs only; pairs with a trigger are collected and
  // confirmed by exact overlap tests afterwards (no contact manifolds needed for them).
  struct Dispatcher : btCollisionDispatcher {
    explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {}
    WorldImpl* world = nullptr;
  };
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

  WorldImpl(PhysicsWorld& owner, core::Scene& scene);
  ~WorldImpl();

  void addCollider(Collider& c);
  void addBody(Rigidbody& rb);
  void colliderDestroyed(Collider& c);
  void bodyDestroyed(Rigidbody& rb);
  void step(float dt);
  void flushDestroyed();
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& dir, float maxDistance, bool triggers);
  void setGravity(const Vec3& g);

  // Internals.
  ObjRec& recFor(core::GameObject& go);
  void dropRec(ObjRec& rec);
  void markChildrenDirty(core::GameObject& parent);
  void teardown(ObjRec& rec);
  void rebuild(ObjRec& rec, bool active, Rigidbody* rb, const Vec3& pos, const core::Quat& rot,
               const Vec3& scale);
  void applyParams(ObjRec& rec, Rigidbody& rb);
  void sync(ObjRec& rec);
  void collect();
  void collectTriggers();
  const PlacedShape& placed(ColRec& cr);
  void fillCollision(Collision& out, ColRec& self, ColRec& other, const Pair& p, bool selfIsBody0);
  void deliver(std::vector<Report>& reports, std::size_t n, std::vector<Pair>* pairs);
  void purgePairs(ColRec* cr, std::vector<Report>* exits);
  void queueExit(const Pair& p, std::vector<Report>& out);
  Report& nextReport();
  bool receiverAlive(const ColRec& r) const;

  PhysicsWorld& owner;
  core::Scene& scene;
  Filter filter;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<std::unique_ptr<ObjRec>> objects;
  std::unordered_map<core::GameObject*, ObjRec*> byObject;
  std::uint32_t nextId = 1;
  std::vector<Pair> prev, cur;
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerCandidates;
  std::vector<Report> reports;
  std::size_t reportCount = 0;
  std::vector<Report> destroyReports;
  float fixedDt = 0.02f;
  std::uint64_t stepCount = 0;
  std::uint64_t seenFreeRounds =
      ~std::uint64_t{0};  // the scene's free count at the last look  // numbers the steps from 1 (trigger
                          // shapes are placed once a step)
};

}  // namespace platform::physics
