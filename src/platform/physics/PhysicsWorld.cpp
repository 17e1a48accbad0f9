/*
 * Runs one scene's physics on Bullet and turns what touches into enter, stay and exit callbacks.
 * Each step first syncs the object records with their game objects, rebuilding Bullet bodies where
 * something changed, then simulates, writes the poses of simulated bodies back, and compares the
 * touching pairs with those of the step before. Solid pairs come from Bullet's contact manifolds,
 * trigger pairs from broadphase candidates confirmed by exact overlap tests. Pairs and reports
 * hold raw collider records, so a record's pairs must be purged before it is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform::physics {

namespace {

// Solid pairs closer than this count as touching; triggers need a real overlap.
constexpr btScalar kContactSlop = 0.01f;
// A kinematic body moved further than this in one step was placed, not moved: it gets no speed.
constexpr float kTeleportDistance = 2.0f;

constexpr int kAllGroups = kStatic | kStaticTrigger | kKinematic | kBodyTrigger | kDynamic;

// Which groups meet. Static parts never meet each other; kinematic solids ignore static
// solids (nothing would respond) but meet triggers, other kinematic bodies and dynamic ones.
constexpr int maskFor(int group) {
  // The table has to be symmetric, because the broadphase filter asks both sides: kStatic leaves
  // out kKinematic and kKinematic leaves out kStatic. A group listed on one side alone would still
  // not meet the other.
  switch (group) {
    case kStatic:
      return kBodyTrigger | kDynamic;
    case kStaticTrigger:
      return kKinematic | kBodyTrigger | kDynamic;
    case kKinematic:
      return kStaticTrigger | kKinematic | kBodyTrigger | kDynamic;
    default:
      return kAllGroups;
  }
}

// Surfaces combine by averaging, so a bouncy ball bounces on a dead pitch.
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averageRollingFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRollingFriction() + b->getRollingFriction()) * 0.5f;
}

// A standalone object carries a ColRec (user index 1) and a body carries its ObjRec. The body's
// record is itself the owner, and its followers store that same pointer, so the two results
// compare equal.
const void* filterOwnerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == 1) return static_cast<const ColRec*>(o->getUserPointer())->filterOwner;
  return o->getUserPointer();
}

// Finds the collider behind a Bullet hit. A body with one solid uses that shape directly, so the
// child index has no meaning there; with several, the index picks the compound child, and an index
// out of range falls back to the first. A body without solids gives null, which callers must
// check.
ColRec* colOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == 1) return static_cast<ColRec*>(o->getUserPointer());
  auto* rec = static_cast<ObjRec*>(o->getUserPointer());
  if (!rec || rec->bodySolids.empty()) return nullptr;
  if (rec->bodySolids.size() == 1) return rec->bodySolids[0];
  if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < rec->bodySolids.size())
    return rec->bodySolids[static_cast<std::size_t>(childIndex)];
  return rec->bodySolids[0];
}

float maxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Shape of a collider with the object's scale applied; `offset` receives the scaled centre.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const Vec3& scale, Vec3& offset,
                                            ShapeDesc& desc) {
  // Extents use the absolute scale, since a mirrored object still needs positive sizes, while the
  // centre keeps the sign so that it moves to the mirrored side.
  Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  offset = c.center() * scale;
  // The smallest radius or half extent, so that a zero scale or size does not give Bullet a
  // degenerate shape.
  constexpr float kMin = 1e-4f;
  desc = ShapeDesc{};
  if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) {
    desc.kind = ShapeDesc::Sphere;
    desc.radius = std::max(sp->radius() * maxAbs(s), kMin);
    return std::make_unique<btSphereShape>(desc.radius);
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    int axis = std::clamp(cap->direction(), 0, 2);
    float axisScale = s[axis];
    float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::max(cap->radius() * radial, kMin);
    // Bullet's capsule height leaves out the caps: height 2 and radius 0.5 at scale 1 give cyl = 1
    // and halfSegment = 0.5. If the caps use up the whole height, cyl is 0 and a sphere remains.
    // `desc` must match the Bullet shape, because trigger tests use it instead.
    float cyl = std::max(cap->height() * axisScale - 2.0f * r, 0.0f);
    desc.kind = ShapeDesc::Capsule;
    desc.radius = r;
    desc.halfSegment = cyl * 0.5f;
    desc.axis = axis;
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
    return std::make_unique<btCapsuleShape>(r, cyl);
  }
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    Vec3 half = glm::max(box->size() * s * 0.5f, Vec3(kMin));
    desc.kind = ShapeDesc::Box;
    desc.halfExtents = half;
    return std::make_unique<btBoxShape>(toBt(half));
  }
  // A collider of another type becomes a tiny sphere, so the caller gets a shape in this case too.
  desc.kind = ShapeDesc::Sphere;
  desc.radius = kMin;
  return std::make_unique<btSphereShape>(kMin);
}

// Bullet places a shape by its own centre, so the already scaled offset is turned with the object
// and added to its position. Step undoes this when it writes a simulated pose back.
btTransform frameOf(const Vec3& pos, const core::Quat& rot, const Vec3& offset) {
  return btTransform(toBt(rot), toBt(pos + rot * offset));
}

// Unity-style drag (v /= 1 + dt * drag each step) as Bullet damping (v *= (1 - d)^dt).
btScalar dragToDamping(float drag, float dt) {
  if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
  // With drag 1 and dt 0.02, perStep is 1 / 1.02 = 0.980. Raised to the 50 steps in a second that
  // is 0.372, so the damping is 0.628, and Bullet's 0.372^0.02 gives 0.980 per step again.
  float perStep = 1.0f / (1.0f + dt * drag);
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

Vec3 velocityOf(const ColRec& c) {
  Rigidbody* rb = c.attached.get();
  if (!rb || !rb->impl()->body) return Vec3(0.0f);
  // Simulated bodies: the speed they came in with, before the solver answered the contact.
  // Kinematic bodies: the speed of this step's move.
  if (rb->impl()->builtDynamic) return rb->impl()->stepVelocity;
  return toVec(rb->impl()->body->getLinearVelocity());
}

// Starts at the parent, so a body on the object itself is not found; rebuild asks for this when
// the object has none.
Rigidbody* bodyOnAncestor(core::GameObject& go) {
  for (core::Transform* t = go.transform().parent(); t; t = t->parent())
    if (auto* rb = t->gameObject().getComponent<Rigidbody>()) return rb;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool WorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Installing a filter callback replaces Bullet's own group and mask test, so it has to be made
  // here before the owners are compared.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  return filterOwnerOf(o0) != filterOwnerOf(o1);
}

void WorldImpl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // One side without contact response makes it a trigger pair. It is noted for collectTriggers and
  // gets no manifold, so collect's manifold loop does not see it.
  if (!o0->hasContactResponse() || !o1->hasContactResponse()) {
    static_cast<Dispatcher&>(d).world->triggerCandidates.emplace_back(o0, o1);
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

WorldImpl::WorldImpl(PhysicsWorld& o, core::Scene& s) : owner(o), scene(s) {
  // Process-wide Bullet hooks; every world sets the same ones.
  gCalculateCombinedRestitutionCallback = &averageRestitution;
  gCalculateCombinedFrictionCallback = &averageFriction;
  gCalculateCombinedRollingFrictionCallback = &averageRollingFriction;
  // nearCallback is static and reaches this world through the dispatcher, so the pointer must be
  // set before the first step.
  dispatcher.world = this;
  dispatcher.setNearCallback(&WorldImpl::nearCallback);
  triggerCandidates.reserve(64);
  world.setGravity(toBt(gravity));
  // Bullet then refreshes the bounds of active objects only. Static objects are put to sleep in
  // rebuild, so sync has to update their bounds itself when they move.
  world.setForceUpdateAllAabbs(false);
  // Moving bounds are stretched ahead in the direction they move, so a running player's
  // broadphase leaf is rebuilt every few steps instead of every step.
  broadphase.m_prediction = 1.0f;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  objects.reserve(64);
  prev.reserve(64);
  cur.reserve(64);
  reports.reserve(64);
}

WorldImpl::~WorldImpl() {
  for (auto& rec : objects) {
    // Bullet objects must leave the world while it still exists. The components' links are then
    // cleared, so that one outliving this world finds no record here.
    teardown(*rec);
    for (auto& cr : rec->cols)
      if (Collider* c = cr->life.get()) c->implHandle = nullptr;
    if (Rigidbody* rb = rec->rbLife.get()) {
      rb->impl()->world = nullptr;
      rb->impl()->rec = nullptr;
    }
  }
}

ObjRec& WorldImpl::recFor(core::GameObject& go) {
  auto it = byObject.find(&go);
  if (it != byObject.end()) return *it->second;
  // Records are held by pointer, so the returned reference and the pointers to it stay valid while
  // `objects` grows, until dropRec.
  auto rec = std::make_unique<ObjRec>();
  rec->go = &go;
  rec->life = &go;
  rec->index = objects.size();
  ObjRec& ref = *rec;
  objects.push_back(std::move(rec));
  byObject.emplace(&go, &ref);
  return ref;
}

void WorldImpl::dropRec(ObjRec& rec) {
  teardown(rec);
  byObject.erase(rec.go);
  std::size_t i = rec.index;
  // The last record fills the gap, so removal does not shift the others: dropping index 1 of 4
  // moves record 3 to index 1. Its stored index must follow, and a loop over `objects` must visit
  // the same index again.
  if (i + 1 != objects.size()) {
    std::swap(objects[i], objects.back());
    objects[i]->index = i;
  }
  objects.pop_back();
}

void WorldImpl::addCollider(Collider& c) {
  // The handle doubles as the mark of being registered, so a second call does nothing.
  if (c.implHandle) return;
  ObjRec& rec = recFor(c.gameObject());
  auto cr = std::make_unique<ColRec>();
  cr->c = &c;
  cr->life = &c;
  cr->owner = &rec;
  // Ids rise in order of registration and decide which collider of a pair is `a`, so a pair has
  // the same key in each step.
  cr->id = nextId++;
  c.implHandle = cr.get();
  rec.cols.push_back(std::move(cr));
  rec.dirty = true;
}

void WorldImpl::addBody(Rigidbody& rb) {
  ObjRec& rec = recFor(rb.gameObject());
  if (rec.rb && rec.rbLife) return;  // one body per object
  rec.rb = &rb;
  rec.rbLife = &rb;
  rb.impl()->world = this;
  rb.impl()->rec = &rec;
  // The Bullet body is not made here; the flag makes the next sync build it.
  rb.impl()->rebuild = true;
  markChildrenDirty(rb.gameObject());
}

// Colliders on children of an object move with its body: rebuild them when it comes or goes.
void WorldImpl::markChildrenDirty(core::GameObject& parent) {
  // An object without children has no followers, which saves the walk over all records.
  if (parent.transform().childCount() == 0) return;
  for (auto& r : objects)
    if (r->life && r->go->transform().isChildOf(parent.transform())) r->dirty = true;
}

// Removes every Bullet object of the record; the record itself stays.
void WorldImpl::teardown(ObjRec& rec) {
  for (auto& cr : rec.cols) {
    if (cr->object) {
      // Bullet keeps raw pointers to the object and its shape, so the object leaves the world
      // before either is freed.
      world.removeCollisionObject(cr->object.get());
      cr->object.reset();
    }
    cr->shape.reset();
    cr->inWorld = false;
    cr->attached = nullptr;
  }
  if (rec.body) {
    if (rec.bodyInWorld) world.removeRigidBody(rec.body.get());
    if (Rigidbody* rb = rec.rbLife.get()) {
      BodyImpl* bi = rb->impl();
      if (bi->body == rec.body.get()) {
        // The speed of a simulated body is saved on the component, and rebuild hands it to the new
        // body. Without this, changing a collider's size would stop a moving object.
        if (bi->builtDynamic) {
          bi->velocity = toVec(rec.body->getLinearVelocity());
          bi->angularVelocity = toVec(rec.body->getAngularVelocity());
        }
        bi->body = nullptr;
        bi->builtDynamic = false;
      }
    }
    rec.body.reset();
  }
  rec.bodyInWorld = false;
  rec.bodyShape.reset();
  rec.bodySolids.clear();
  rec.built = false;
  rec.anyStandalone = false;
}

void WorldImpl::applyParams(ObjRec& rec, Rigidbody& rb) {
  BodyImpl* bi = rb.impl();
  // Cleared even when there is no body yet, because rebuild calls this again once it has made one.
  bi->paramsDirty = false;
  btRigidBody* body = rec.body.get();
  if (!body) return;
  if (bi->builtDynamic) {
    body->setDamping(dragToDamping(rb.drag(), fixedDt), dragToDamping(rb.angularDrag(), fixedDt));
    int flags = body->getFlags();
    // The flag keeps Bullet from giving the body the world's gravity later on; setting the gravity
    // to zero removes what it already has.
    if (rb.useGravity()) {
      body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(toBt(gravity));
    } else {
      body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    body->setAngularFactor(rb.freezeRotation() ? 0.0f : 1.0f);
    if (rb.freezeRotation()) body->setAngularVelocity(btVector3(0, 0, 0));
  }
}

void WorldImpl::rebuild(ObjRec& rec, bool active, Rigidbody* rb, const Vec3& pos, const core::Quat& rot,
                        const Vec3& scale) {
  // Read before teardown, which clears builtDynamic.
  bool wasDynamic = false;
  if (rb && rb->impl()->body) wasDynamic = rb->impl()->builtDynamic;
  teardown(rec);
  // The state sync compares against is recorded for inactive objects as well. Otherwise an
  // inactive object would be rebuilt in each step.
  rec.dirty = false;
  for (auto& cr : rec.cols)
    if (Collider* c = cr->life.get()) c->clearDirty();
  rec.lastPos = pos;
  rec.lastRot = rot;
  rec.lastScale = scale;
  rec.lastParent = rec.go->transform().parent();
  if (rb) rb->impl()->rebuild = false;
  if (!active) return;
  rec.built = true;

  // Only an object without its own Rigidbody follows one on a parent.
  Rigidbody* follow = rb ? nullptr : bodyOnAncestor(*rec.go);
  std::vector<ColRec*> triggers;
  for (auto& crp : rec.cols) {
    ColRec& cr = *crp;
    Collider* c = cr.life.get();
    if (!c || c->destroyed() || !c->enabled()) continue;
    cr.shape = makeShape(*c, scale, cr.offset, cr.desc);
    cr.builtTrigger = c->isTrigger();
    cr.inWorld = true;
    cr.attached = rb ? rb : follow;
    // Colliders of one object share an owner and so do not meet. A follower takes the record of
    // the body it rides on, which keeps it from hitting that body or its other followers.
    cr.filterOwner = &rec;
    if (follow && follow->impl()->rec) cr.filterOwner = follow->impl()->rec;
    // Solids of the object's own body become part of the Bullet body. The rest get objects of
    // their own: triggers, but also solids that are static or follow a parent's body.
    if (rb && !cr.builtTrigger)
      rec.bodySolids.push_back(&cr);
    else
      triggers.push_back(&cr);
  }

  if (rb) {
    BodyImpl* bi = rb->impl();
    bool kinematic = rb->isKinematic();
    btCollisionShape* shape = nullptr;
    // One solid is used as it is, with the body's origin at its centre, so it turns about that
    // centre. Several go into a compound whose origin is the object's, each child at its offset.
    // bodyOffset records which case holds, and pose conversions depend on it.
    if (rec.bodySolids.size() == 1) {
      shape = rec.bodySolids[0]->shape.get();
      rec.bodyOffset = rec.bodySolids[0]->offset;
    } else if (rec.bodySolids.size() > 1) {
      auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(rec.bodySolids.size()));
      for (ColRec* cr : rec.bodySolids)
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(cr->offset)), cr->shape.get());
      shape = compound.get();
      rec.bodyShape = std::move(compound);
      rec.bodyOffset = Vec3(0.0f);
    } else {
      // A body without solids still needs a shape for Bullet; the empty one touches nothing but
      // lets the body move.
      rec.bodyShape = std::make_unique<btEmptyShape>();
      shape = rec.bodyShape.get();
      rec.bodyOffset = Vec3(0.0f);
    }
    // Bullet takes mass 0 as not simulated, so a simulated body gets at least 1e-4.
    btScalar mass = kinematic ? 0.0f : std::max(rb->mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !rec.bodySolids.empty()) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = frameOf(pos, rot, rec.bodyOffset);
    if (!rec.bodySolids.empty()) {
      // Bullet keeps surface values per body and not per compound child, so the first solid's
      // material stands for all of them.
      const PhysicMaterial& m = rec.bodySolids[0]->c->material();
      info.m_friction = m.friction;
      info.m_restitution = m.bounciness;
      info.m_rollingFriction = m.rollingFriction;
    }
    rec.body = std::make_unique<btRigidBody>(info);
    btRigidBody* body = rec.body.get();
    // The pointer and index tell the callbacks what an object is: 2 for an ObjRec, 1 for a ColRec.
    // They are set before the body is added, because the broadphase filter can read them during
    // the add.
    body->setUserPointer(&rec);
    body->setUserIndex(2);
    int group = kDynamic;
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // A kinematic body must stay awake, or Bullet would stop updating its bounds and its speed.
      body->setActivationState(DISABLE_DEACTIVATION);
      group = kKinematic;
    }
    world.addRigidBody(body, group, maskFor(group));
    rec.bodyInWorld = true;
    bi->body = body;
    bi->builtDynamic = !kinematic;
    if (!kinematic) {
      // A slowly rolling ball keeps rolling instead of freezing after two seconds.
      body->setSleepingThresholds(0.1f, 0.2f);
      body->setLinearVelocity(toBt(bi->velocity));
      body->setAngularVelocity(toBt(bi->angularVelocity));
      // Fast balls must not tunnel through the pitch or the posts.
      btVector3 center;
      btScalar radius;
      shape->getBoundingSphere(center, radius);
      if (!rec.bodySolids.empty() && radius > 0.0f) {
        // Bullet sweeps a sphere along the path once a step's move exceeds the threshold. A ball
        // of radius 0.11 is swept when it moves more than 0.11 in a step, which is 5.5 per second
        // at dt 0.02, with a sphere of radius 0.088.
        body->setCcdMotionThreshold(radius);
        body->setCcdSweptSphereRadius(radius * 0.8f);
      }
    } else if (wasDynamic) {
      // Teardown has just saved the simulated speed. It is dropped, so a body made kinematic does
      // not shoot off with it when it is simulated again.
      bi->velocity = Vec3(0.0f);
      bi->angularVelocity = Vec3(0.0f);
    }
    // Has to follow addRigidBody, which gives the body the world's gravity and would override
    // useGravity being off.
    applyParams(rec, *rb);
  }

  for (ColRec* cr : triggers) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(cr->shape.get());
    obj->setWorldTransform(frameOf(pos, rot, cr->offset));
    obj->setUserPointer(cr);
    obj->setUserIndex(1);
    const PhysicMaterial& m = cr->c->material();
    obj->setFriction(m.friction);
    obj->setRestitution(m.bounciness);
    obj->setRollingFriction(m.rollingFriction);
    int flags = obj->getCollisionFlags();
    // nearCallback and the ray test recognise a trigger by this flag.
    if (cr->builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int group;
    bool moving = rb || follow;
    if (moving) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      group = cr->builtTrigger ? kBodyTrigger : kKinematic;
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      group = cr->builtTrigger ? kStaticTrigger : kStatic;
    }
    obj->setCollisionFlags(flags);
    world.addCollisionObject(obj.get(), group, maskFor(group));
    if (moving) {
      // Moving objects stay awake so that Bullet refreshes their bounds in each step. Static ones
      // sleep and cost nothing there, and sleepingStatic tells sync to refresh them by hand.
      obj->forceActivationState(DISABLE_DEACTIVATION);
      cr->sleepingStatic = false;
    } else {
      obj->forceActivationState(ISLAND_SLEEPING);
      cr->sleepingStatic = true;
    }
    cr->object = std::move(obj);
    rec.anyStandalone = true;
  }
}

// Runs after step's look for vanished parts: rec.rb and the colliders are alive here.
void WorldImpl::sync(ObjRec& rec) {
  core::GameObject& go = *rec.go;
  bool active = !go.destroyed() && go.activeInHierarchy();
  Rigidbody* rb = rec.rb;
  if (rb && rb->destroyed()) rb = nullptr;

  // Cheap signs of change come first: a record marked dirty, an object switched on or off, or a
  // new parent, which may mean another body to follow.
  bool need = rec.dirty || active != rec.built || go.transform().parent() != rec.lastParent;
  if (!need) {
    if (rb) {
      // Also true when the Rigidbody has no Bullet body yet, or when its kinematic flag or mass
      // changed.
      if (rb->impl()->rebuild || rb->impl()->body != rec.body.get()) need = true;
    } else if (rec.body) {
      need = true;
    }
  }
  if (!need && active) {
    for (auto& crp : rec.cols) {
      Collider* c = crp->c;
      // Compared with inWorld, this catches a collider destroyed since the build, which need not
      // have set its dirty flag.
      bool want = c && !c->destroyed() && c->enabled();
      if (want != crp->inWorld || (c && c->dirty())) {
        need = true;
        break;
      }
    }
  }
  if (!active) {
    // Takes the Bullet objects out once. Afterwards `built` is false, like `active`, so later
    // steps leave at once until something changes.
    if (need) rebuild(rec, false, rb, rec.lastPos, rec.lastRot, rec.lastScale);
    return;
  }
  core::Transform& t = go.transform();
  Vec3 pos = t.position();
  core::Quat rot = t.rotation();
  Vec3 scale = t.lossyScale();
  if (!need && scale != rec.lastScale) need = true;
  if (need) {
    // The rebuild places everything at the new pose, so no separate move is needed.
    rebuild(rec, true, rb, pos, rot, scale);
  } else if (pos != rec.lastPos || rot != rec.lastRot) {
    // Bullet derives a kinematic body's speed from the distance between its interpolation
    // transform and its world transform. A move of 0.1 at dt 0.02 gives 5 per second, but one of 3
    // would give 150 and throw away what it touches. For such a jump both transforms are set, and
    // the speed comes out as zero.
    bool jumped = glm::distance(pos, rec.lastPos) > kTeleportDistance;
    if (rec.body) {
      btTransform bt = frameOf(pos, rot, rec.bodyOffset);
      btRigidBody* body = rec.body.get();
      body->setWorldTransform(bt);
      if (rb && rb->impl()->builtDynamic) {
        // Placed by the game: move there and keep the velocity.
        body->setInterpolationWorldTransform(bt);
        body->activate(true);
      } else if (jumped) {
        body->setInterpolationWorldTransform(bt);
      }
    }
    if (rec.anyStandalone)
      for (auto& crp : rec.cols)
        if (btCollisionObject* o = crp->object.get()) {
          o->setWorldTransform(frameOf(pos, rot, crp->offset));
          // A sleeping object is passed over by Bullet's own update, so without this it would
          // still be found at its old place.
          if (crp->sleepingStatic) world.updateSingleAabb(o);
        }
    rec.lastPos = pos;
    rec.lastRot = rot;
  }

  if (rb) {
    BodyImpl* bi = rb->impl();
    if (bi->paramsDirty) applyParams(rec, *rb);
    if (bi->builtDynamic && rec.body) {
      btRigidBody* body = rec.body.get();
      // Taken before the simulation, since the solver changes the velocity when bodies hit;
      // velocityOf reports this value as the impact speed.
      bi->stepVelocity = toVec(body->getLinearVelocity());
      if (bi->force != Vec3(0.0f)) {
        body->applyCentralForce(toBt(bi->force));
        // A sleeping body would not be integrated, so a queued force has to wake it.
        body->activate(true);
      }
      if (bi->torque != Vec3(0.0f)) {
        body->applyTorque(toBt(bi->torque));
        body->activate(true);
      }
    }
    // Cleared for kinematic bodies too, so that forces do not pile up and act all at once when the
    // body becomes simulated.
    bi->force = Vec3(0.0f);
    bi->torque = Vec3(0.0f);
  }
}

void WorldImpl::step(float dt) {
  fixedDt = dt;
  ++stepCount;
  // Records whose object vanished without a destroy notice are dropped without reports.
  // Nothing can vanish while the scene frees nothing, so the look is skipped then.
  const bool look = scene.freeRounds() != seenFreeRounds;
  seenFreeRounds = scene.freeRounds();
  for (std::size_t i = 0; i < objects.size();) {
    ObjRec& rec = *objects[i];
    bool gone = look && !rec.life;
    if (look && !gone) {
      bool freed = false;
      for (auto& cr : rec.cols) freed = freed || !cr->life;
      if (freed) {
        // Bullet objects and bodySolids point at the collider records, and so do the remembered
        // pairs. Both are dealt with before the records are erased.
        teardown(rec);
        for (auto& cr : rec.cols)
          if (!cr->life) purgePairs(cr.get(), nullptr);
        std::erase_if(rec.cols, [](const std::unique_ptr<ColRec>& cr) { return !cr->life; });
        rec.dirty = true;
      }
      if (rec.rb && !rec.rbLife) {
        rec.rb = nullptr;
        rec.dirty = true;
      }
    } else if (gone) {
      for (auto& cr : rec.cols) purgePairs(cr.get(), nullptr);
    }
    // A record with neither colliders nor a body has nothing left to simulate.
    if (gone || (rec.cols.empty() && !rec.rb)) {
      dropRec(rec);
      // `i` stays as it is, because dropRec has moved the last record into this place.
      continue;
    }
    sync(rec);
    ++i;
  }

  // Cleared just before the simulation, during which nearCallback fills it.
  triggerCandidates.clear();
  // With 0 substeps Bullet takes a single step of exactly dt and does not save up time of its own.
  world.stepSimulation(dt, 0, dt);

  for (auto& recp : objects) {
    ObjRec& rec = *recp;
    if (!rec.body || !rec.rb) continue;
    BodyImpl* bi = rec.rb->impl();
    if (!bi->builtDynamic || !rec.body->isActive()) continue;
    const btTransform& bt = rec.body->getWorldTransform();
    core::Quat rot = toQuat(bt.getRotation());
    // The reverse of frameOf: a body at height 1.5 with an offset of 0.5 and no rotation puts the
    // object at 1.0.
    Vec3 pos = toVec(bt.getOrigin()) - rot * rec.bodyOffset;
    core::Transform& t = rec.go->transform();
    t.setPosition(pos);
    t.setRotation(rot);
    // Read back instead of storing `pos`, because the trip through a parent's frame can change the
    // last digits. Sync compares exactly and would otherwise take the difference for a move by the
    // game.
    rec.lastPos = t.position();
    rec.lastRot = t.rotation();
    // Triggers riding on the body follow it.
    if (rec.anyStandalone)
      for (auto& crp : rec.cols)
        if (btCollisionObject* o = crp->object.get()) o->setWorldTransform(frameOf(pos, rot, crp->offset));
  }

  // All reports are built before the first callback runs, so callbacks that move or destroy
  // objects do not disturb the comparison. `prev` keeps the older list until delivery is done.
  collect();
  deliver(reports, reportCount, &cur);
  std::swap(prev, cur);
  // Pairs whose enter was never delivered are forgotten, so they get no exit either.
  std::erase_if(prev, [](const Pair& p) { return !p.announced; });
}

std::uint64_t WorldImpl::Pair::keyOf(const ColRec& lower, const ColRec& higher, bool trigger) {
  // Bit 0 is the trigger flag, the higher id starts at bit 1 and the lower at bit 33. For ids 3
  // and 5 the low part is 10 for a contact and 11 for a trigger, so the two count as different
  // pairs and a switch between them gives an exit and an enter.
  return (static_cast<std::uint64_t>(lower.id) << 33) | (static_cast<std::uint64_t>(higher.id) << 1) |
         (trigger ? 1u : 0u);
}

WorldImpl::Report& WorldImpl::nextReport() {
  // Reports are reused from step to step to keep their contact vectors' memory, so reportCount,
  // not the vector's size, says how many are valid. The next call may move the vector, so the
  // reference must not be kept past it.
  if (reportCount == reports.size()) reports.emplace_back();
  Report& r = reports[reportCount++];
  r.forA.contacts.clear();
  r.forB.contacts.clear();
  return r;
}

void WorldImpl::fillCollision(Collision& out, ColRec& self, ColRec& other, const Pair& p, bool selfIsBody0) {
  out.collider = other.c;
  out.gameObject = &other.c->gameObject();
  out.rigidbody = other.attached.get();
  out.relativeVelocity = velocityOf(self) - velocityOf(other);
  out.contacts.clear();
  // Exits come without a manifold and so have an empty contact list.
  if (!p.manifold) return;
  int n = p.manifold->getNumContacts();
  for (int i = 0; i < n; ++i) {
    const btManifoldPoint& mp = p.manifold->getContactPoint(i);
    ContactPoint cp;
    // Bullet has a point on each surface; the middle of the two serves both receivers.
    cp.point = toVec((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f);
    // Bullet's normal points from body1 towards body0.
    cp.normal = selfIsBody0 ? toVec(mp.m_normalWorldOnB) : -toVec(mp.m_normalWorldOnB);
    cp.separation = mp.getDistance();
    out.contacts.push_back(cp);
  }
}

void WorldImpl::collect() {
  cur.clear();
  int n = dispatcher.getNumManifolds();
  btPersistentManifold** manifolds = dispatcher.getInternalManifoldPointer();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = manifolds[i];
    int np = m->getNumContacts();
    // A manifold can outlast its contacts while the bounds still overlap, so an empty one does not
    // mean touching.
    if (np == 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(0);
    ColRec* a = colOf(m->getBody0(), p0.m_index0);
    ColRec* b = colOf(m->getBody1(), p0.m_index1);
    if (!a || !b || a == b) continue;
    bool trigger = a->builtTrigger || b->builtTrigger;
    // The deepest point decides. A gap of 0.005 is within kContactSlop and counts as touching,
    // which keeps a resting contact from flickering between exit and enter; a gap of 0.02 does
    // not.
    btScalar minDist = p0.getDistance();
    for (int k = 1; k < np; ++k) minDist = std::min(minDist, m->getContactPoint(k).getDistance());
    if (trigger ? minDist > 0.0f : minDist > kContactSlop) continue;
    Pair p;
    // Noted before the swap, because fillCollision needs Bullet's body order to turn the normal
    // towards the receiver.
    p.aIsBody0 = a->id < b->id;
    if (!p.aIsBody0) std::swap(a, b);
    p.a = a;
    p.b = b;
    p.manifold = m;
    p.trigger = trigger;
    p.key = Pair::keyOf(*a, *b, trigger);
    cur.push_back(p);
  }
  collectTriggers();
  // Few pairs: insertion sort, then drop duplicates (several manifolds of one pair).
  for (std::size_t i = 1; i < cur.size(); ++i)
    for (std::size_t j = i; j > 0 && cur[j - 1].key > cur[j].key; --j) std::swap(cur[j - 1], cur[j]);
  cur.erase(std::unique(cur.begin(), cur.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
            cur.end());

  reportCount = 0;
  std::size_t i = 0, j = 0;
  auto emit = [&](Kind kind, const Pair& p, std::size_t index) {
    Report& r = nextReport();
    r.kind = kind;
    r.trigger = p.trigger;
    r.a = p.a;
    r.b = p.b;
    r.pairIndex = index;
    if (!p.trigger) {
      // The manifold of an exit belongs to the step before and Bullet may have released it, so the
      // copy drops it.
      Pair q = p;
      if (kind == Kind::Exit) q.manifold = nullptr;
      fillCollision(r.forA, *p.a, *p.b, q, p.aIsBody0);
      fillCollision(r.forB, *p.b, *p.a, q, !p.aIsBody0);
    }
  };
  // Both lists are sorted by key, so one pass pairs them up. With 1 and 3 in `prev` and 3 and 5 in
  // `cur`, the result is exit 1, stay 3, enter 5.
  while (i < prev.size() || j < cur.size()) {
    if (j == cur.size() || (i < prev.size() && prev[i].key < cur[j].key)) {
      if (prev[i].announced) emit(Kind::Exit, prev[i], 0);
      ++i;
    } else if (i == prev.size() || cur[j].key < prev[i].key) {
      emit(Kind::Enter, cur[j], j);
      ++j;
    } else {
      // Carried along, so a pair whose enter went out still gets its exit many steps later.
      cur[j].announced = prev[i].announced;
      if (cur[j].announced) emit(Kind::Stay, cur[j], j);
      ++i;
      ++j;
    }
  }
}

const PlacedShape& WorldImpl::placed(ColRec& cr) {
  // A collider in several candidate pairs is placed once per step. Steps count from 1, so the
  // initial 0 does not pass for a current placement.
  if (cr.placedStep == stepCount) return cr.placed;
  PlacedShape& ps = cr.placed;
  cr.placedStep = stepCount;
  ps = PlacedShape{};
  ps.desc = &cr.desc;
  if (cr.object) {
    const btTransform& t = cr.object->getWorldTransform();
    ps.centre = toVec(t.getOrigin());
    ps.rotation = toQuat(t.getRotation());
  } else if (cr.owner->body) {
    const btTransform& t = cr.owner->body->getWorldTransform();
    ps.rotation = toQuat(t.getRotation());
    // With one solid the offsets cancel, as the body sits at the collider's centre. In a compound
    // bodyOffset is zero and the full offset applies.
    ps.centre = toVec(t.getOrigin()) + ps.rotation * (cr.offset - cr.owner->bodyOffset);
  }
  return ps;
}

// Trigger pairs come straight from the broadphase (bounds overlap); an exact test of the
// shapes decides whether they really touch.
void WorldImpl::collectTriggers() {
  for (auto& [o0, o1] : triggerCandidates) {
    ColRec* single0 = o0->getUserIndex() == 1 ? static_cast<ColRec*>(o0->getUserPointer()) : nullptr;
    ColRec* single1 = o1->getUserIndex() == 1 ? static_cast<ColRec*>(o1->getUserPointer()) : nullptr;
    ColRec* const* list0 = &single0;
    ColRec* const* list1 = &single1;
    std::size_t n0 = 1, n1 = 1;
    // A body stands for all its solids, so one broadphase pair is opened up into a test for each
    // of them. A body without solids gives an empty list and no pairs.
    if (!single0) {
      auto* rec = static_cast<ObjRec*>(o0->getUserPointer());
      list0 = rec->bodySolids.data();
      n0 = rec->bodySolids.size();
    }
    if (!single1) {
      auto* rec = static_cast<ObjRec*>(o1->getUserPointer());
      list1 = rec->bodySolids.data();
      n1 = rec->bodySolids.size();
    }
    for (std::size_t i = 0; i < n0; ++i)
      for (std::size_t k = 0; k < n1; ++k) {
        ColRec* a = list0[i];
        ColRec* b = list1[k];
        if (a == b || !(a->builtTrigger || b->builtTrigger)) continue;
        if (!overlaps(placed(*a), placed(*b))) continue;
        if (a->id > b->id) std::swap(a, b);
        Pair p;
        p.a = a;
        p.b = b;
        p.trigger = true;
        p.key = Pair::keyOf(*a, *b, true);
        cur.push_back(p);
      }
  }
}

bool WorldImpl::receiverAlive(const ColRec& r) const {
  return r.c && !r.c->destroyed() && !r.c->gameObject().destroyed();
}

void WorldImpl::deliver(std::vector<Report>& list, std::size_t n, std::vector<Pair>* pairs) {
  for (std::size_t i = 0; i < n; ++i) {
    Report& r = list[i];
    // Checked report by report, not up front, because an earlier callback may have destroyed
    // either side.
    bool aAlive = receiverAlive(*r.a);
    bool bAlive = receiverAlive(*r.b);
    if (r.kind != Kind::Exit && !(aAlive && bAlive)) {
      // One side went away during this round of callbacks: no more reports for the pair,
      // and if its enter never went out, no exit later either.
      if (r.kind == Kind::Enter && pairs) (*pairs)[r.pairIndex].announced = false;
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      ColRec& self = side == 0 ? *r.a : *r.b;
      ColRec& other = side == 0 ? *r.b : *r.a;
      // Checked again for each side, since the first side's callback can destroy the second. An
      // exit still reaches whichever side is left.
      if (!receiverAlive(self)) continue;
      core::GameObject& to = self.c->gameObject();
      if (r.trigger) {
        switch (r.kind) {
          case Kind::Enter:
            scene.sendTriggerEnter(to, *other.c);
            break;
          case Kind::Stay:
            scene.sendTriggerStay(to, *other.c);
            break;
          case Kind::Exit:
            scene.sendTriggerExit(to, *other.c);
            break;
        }
      } else {
        const Collision& c = side == 0 ? r.forA : r.forB;
        switch (r.kind) {
          case Kind::Enter:
            scene.sendCollisionEnter(to, c);
            break;
          case Kind::Stay:
            scene.sendCollisionStay(to, c);
            break;
          case Kind::Exit:
            scene.sendCollisionExit(to, c);
            break;
        }
      }
    }
  }
}

// Forgets the pairs of a collider; with `exits`, queues an exit for each announced one.
void WorldImpl::purgePairs(ColRec* cr, std::vector<Report>* exits) {
  if (exits)
    for (const Pair& p : prev)
      if ((p.a == cr || p.b == cr) && p.announced) queueExit(p, *exits);
  std::erase_if(prev, [cr](const Pair& p) { return p.a == cr || p.b == cr; });
}

void WorldImpl::queueExit(const Pair& p, std::vector<Report>& out) {
  // Goes to the caller's list and not through nextReport, because a callback may destroy a
  // collider while deliver is still walking `reports`.
  out.emplace_back();
  Report& r = out.back();
  r.kind = Kind::Exit;
  r.trigger = p.trigger;
  r.a = p.a;
  r.b = p.b;
  if (!p.trigger) {
    Pair q = p;
    q.manifold = nullptr;
    fillCollision(r.forA, *p.a, *p.b, q, p.aIsBody0);
    fillCollision(r.forB, *p.b, *p.a, q, !p.aIsBody0);
  }
}

void WorldImpl::flushDestroyed() {
  auto gone = [this](const Pair& p) { return !receiverAlive(*p.a) || !receiverAlive(*p.b); };
  // This runs in each frame, so the usual case of nothing destroyed leaves before any list is
  // built.
  if (std::none_of(prev.begin(), prev.end(), gone)) return;
  std::vector<Report> out;
  for (const Pair& p : prev)
    if (gone(p) && p.announced) queueExit(p, out);
  // Removed before delivery, so a callback that leads back here, or a later colliderDestroyed,
  // does not send the same exits twice.
  std::erase_if(prev, gone);
  deliver(out, out.size(), nullptr);
}

void WorldImpl::colliderDestroyed(Collider& c) {
  auto* cr = static_cast<ColRec*>(c.implHandle);
  if (!cr) return;
  ObjRec& rec = *cr->owner;
  // A collider taken away by the game gives its partners an exit; one going with the whole
  // scene does not.
  bool report = c.destroyed() || c.gameObject().destroyed();
  destroyReports.clear();
  // Comes before teardown, which clears the attached body and the Bullet velocities that the exit
  // reports read.
  purgePairs(cr, report ? &destroyReports : nullptr);
  // Takes down the whole object, since the collider may be part of a shared compound. The dirty
  // flag has the next sync rebuild what remains.
  teardown(rec);
  rec.dirty = true;
  c.implHandle = nullptr;
  // The record is kept until the reports are out: they point at it.
  if (!destroyReports.empty()) {
    std::vector<Report> out;
    // A callback may destroy another collider and re-enter this method, which clears
    // destroyReports. Delivery therefore works on a local list, and the swap back keeps its memory
    // for reuse.
    out.swap(destroyReports);
    deliver(out, out.size(), nullptr);
    out.swap(destroyReports);
  }
  // Looked up only now, because callbacks may have changed the list meanwhile.
  auto it = std::find_if(rec.cols.begin(), rec.cols.end(), [cr](auto& p) { return p.get() == cr; });
  if (it != rec.cols.end()) rec.cols.erase(it);
  if (rec.cols.empty() && !rec.rb) dropRec(rec);
}

void WorldImpl::bodyDestroyed(Rigidbody& rb) {
  ObjRec* rec = rb.impl()->rec;
  // A second Rigidbody on an object was turned away by addBody and has no record, so there is
  // nothing to undo.
  if (!rec) return;
  teardown(*rec);
  rb.impl()->body = nullptr;
  rb.impl()->rec = nullptr;
  rb.impl()->world = nullptr;
  if (rec->rb == &rb) {
    rec->rb = nullptr;
    rec->rbLife = nullptr;
  }
  rec->dirty = true;
  markChildrenDirty(rb.gameObject());  // they no longer follow it
  if (rec->cols.empty()) dropRec(*rec);
}

void WorldImpl::setGravity(const Vec3& g) {
  gravity = g;
  world.setGravity(toBt(g));
  // Bullet's setGravity passes over sleeping bodies, so each body is given the new value directly
  // and has it when it wakes.
  for (auto& rec : objects)
    if (rec->body && rec->rb)
      if (Rigidbody* rb = rec->rbLife.get()) applyParams(*rec, *rb);
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, bool triggers)
      : ClosestRayResultCallback(from, to), hitTriggers(triggers) {}
  // Replaces Bullet's group and mask test, so a ray can meet any group; triggers are left out
  // unless asked for.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // Bullet reports the compound child here. It is kept with the closest hit so far, so that
    // colOf can name the exact collider.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  bool hitTriggers;
  int childIndex = -1;
};
}  // namespace

std::optional<RaycastHit> WorldImpl::raycast(const Vec3& origin, const Vec3& dir, float maxDistance,
                                             bool triggers) {
  Vec3 d = core::normalized(dir);
  // Written as a negation so that a NaN distance is refused along with zero and negative ones.
  if (d == Vec3(0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
  // An infinite distance would give an end point that Bullet cannot work with.
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
  RayCallback cb(from, to, triggers);
  world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.m_collisionObject) return std::nullopt;
  ColRec* cr = colOf(cb.m_collisionObject, cb.childIndex);
  if (!cr || !cr->c) return std::nullopt;
  RaycastHit hit;
  hit.collider = cr->c;
  hit.point = toVec(cb.m_hitPointWorld);
  hit.normal = toVec(cb.m_hitNormalWorld.normalized());
  // The fraction runs along the shortened ray: 0.25 of a distance of 40 is 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return hit;
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(core::Scene& scene)
    : scene_(scene), impl_(std::make_unique<WorldImpl>(*this, scene)) {}
// Defined here, where WorldImpl is a complete type, as unique_ptr needs in order to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::install(core::Engine& engine) {
  engine.addSystemFactory([](core::Scene& s) { return std::make_unique<PhysicsWorld>(s); });
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->setGravity(g); }

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                bool hitTriggers) const {
  return impl_->raycast(origin, direction, maxDistance, hitTriggers);
}

void PhysicsWorld::fixedStep(float dt) { impl_->step(dt); }
// Sends the exits of destroyed objects even in a frame without a physics step.
void PhysicsWorld::frameStep(float) { impl_->flushDestroyed(); }

void PhysicsWorld::componentDestroyed(core::Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c))
    impl_->colliderDestroyed(*col);
  else if (auto* rb = dynamic_cast<Rigidbody*>(&c))
    impl_->bodyDestroyed(*rb);
}

}  // namespace platform::physics
