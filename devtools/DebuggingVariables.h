// The variables panel: one read-only row per marked field of the live components, showing
// its current value, rebuilt on the overlay's first frame, after every scene load and on
// request. A row rewrites its text only when the value changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class GameObject;
class Text;
class Transform;
struct FieldInfo;
}  // namespace engine

namespace Tolvi {

class DebuggingVariables final : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> spawnPivot;
    engine::Ref<engine::GameObject> debuggingVariableObj;
    std::vector<engine::Ref<engine::GameObject>> instancedObjs;

    void LoadData();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("spawnPivot", &T::spawnPivot)
            .Field("debuggingVariableObj", &T::debuggingVariableObj)
            .Method("LoadData", &T::LoadData);
    }
};

class DebuggingVariable final : public engine::Behaviour {
  public:
    std::shared_ptr<const engine::FieldInfo> fieldInfo;
    engine::Ref<engine::Component> parentObj;
    engine::Ref<engine::Text> text;
    int type = -1;  // 0 int, 1 float, 2 text, 3 bool, -1 other
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool boolValue = false;

    void Initialize(const engine::FieldInfo& field, engine::Component* component);
    // Every frame: the value read again, the text rebuilt if it changed.
    void Update() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("text", &T::text);
    }

  private:
    void* Target() const;
    void Show(const std::string& value);

    std::function<void*(engine::Object*)> fromObject_;
    std::string scratch_;  // a text field's value as read this frame
};

}  // namespace Tolvi
