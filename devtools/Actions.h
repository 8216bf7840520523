// The actions panel: one row per marked operation of a live component, with a button that
// calls it, and one row per marked field, with an editor that writes into the live object.
// Rows are built whenever the window is switched on and go when it is switched off.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class GameObject;
class InputField;
class Text;
class Transform;
struct FieldInfo;
struct MethodInfo;
struct StaticMethodInfo;
}  // namespace engine

namespace Tolvi {

class BooleanUI;

class Actions final : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> fieldPrefab;
    engine::Ref<engine::GameObject> functionPrefab;
    engine::Ref<engine::Transform> generalPivot;
    std::vector<engine::Ref<engine::GameObject>> instantedPanels;

    void OnEnable() override { LoadData(); }
    void OnDisable() override;
    void LoadData();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("fieldPrefab", &T::fieldPrefab)
            .Field("functionPrefab", &T::functionPrefab)
            .Field("generalPivot", &T::generalPivot)
            .Method("LoadData", &T::LoadData);
    }

  private:
    void DestroyRows();
};

// A row that calls one operation, with no argument, on the component found at load time, or
// a static operation of that component's class.
class ActionsFunction final : public engine::Behaviour {
  public:
    std::shared_ptr<const engine::MethodInfo> methodInfo;
    std::shared_ptr<const engine::StaticMethodInfo> staticMethodInfo;
    engine::Ref<engine::Component> parentObj;
    engine::Ref<engine::Text> text;
    engine::Color darkColor = engine::Color::black();

    void Initialize(const engine::MethodInfo& method, engine::Component* component, bool isDark);
    void Initialize(const engine::StaticMethodInfo& method, engine::Component* component,
                    bool isDark);
    void ExecuteCommand();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("text", &T::text)
            .Field("darkColor", &T::darkColor)
            .Method("ExecuteCommand", &T::ExecuteCommand);
    }

  private:
    std::function<void*(engine::Object*)> fromObject_;
};

// A row that edits one field of the component found at load time: a text input for whole
// numbers, reals and texts, a switch for booleans; any other type shows its name only.
class ActionsVariable final : public engine::Behaviour {
  public:
    std::shared_ptr<const engine::FieldInfo> fieldInfo;
    engine::Ref<engine::Component> parentObj;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<BooleanUI> booleanUI;
    engine::Color darkColor = engine::Color::black();
    int type = -1;  // 0 int, 1 float, 2 text, 3 bool, -1 other

    // Shows the current value; writes nothing back.
    void Initialize(const engine::FieldInfo& field, engine::Component* component, bool isDark);
    void OnTextChanged();
    void OnBooleanChanged(BooleanUI* booleanUI);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("text", &T::text)
            .Field("inputField", &T::inputField)
            .Field("booleanUI", &T::booleanUI)
            .Field("darkColor", &T::darkColor)
            .Method("OnTextChanged", &T::OnTextChanged)
            .Method("OnBooleanChanged", &T::OnBooleanChanged);
    }

  private:
    // The live object, or null (said in the log) once the component has gone.
    void* Target() const;
    void Write(void* self, const nlohmann::json& value) const;

    std::function<void*(engine::Object*)> fromObject_;
};

}  // namespace Tolvi
