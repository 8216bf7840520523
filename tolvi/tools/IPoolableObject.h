// IPoolableObject: implemented by components that want to know when ObjectPooler hands their
// object out again.
#pragma once

class IPoolableObject {
  public:
    virtual ~IPoolableObject() = default;
    virtual void OnObjectSpawn() = 0;
};
