#pragma once
// The base of the few 3-D entities: the plane and the curves that hold machine paths.
#include <memory>

#include "platform/ge/EntityId.h"
#include "platform/ge/Point3d.h"
#include "platform/ge/Tol.h"
#include "platform/ge/Vector3d.h"

namespace ge {

class Entity3d {
public:
    virtual ~Entity3d() = default;

    virtual EntityId type() const = 0;
    bool isKindOf(EntityId kind) const { return IsKindOf(type(), kind); }
    virtual std::unique_ptr<Entity3d> copy() const = 0;
    virtual bool isEqualTo(const Entity3d& other, const Tol& tol = Context::gTol) const = 0;
    virtual bool isOn(const Point3d& point, const Tol& tol = Context::gTol) const = 0;
    // False, and nothing moved, for a non-finite offset.
    virtual bool translateBy(const Vector3d& offset) = 0;

protected:
    Entity3d() = default;
    Entity3d(const Entity3d&) = default;
    Entity3d& operator=(const Entity3d&) = default;
};

}  // namespace ge
