// The variables panel and its rows.
#include "devtools/DebuggingVariables.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "devtools/Members.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace Tolvi {

using engine::Debug;

// Builds one row per marked field of the live components, then keeps each row's text in step with
// its field. LoadData discards the old rows, instantiates a copy of debuggingVariableObj for each
// field and hands the field and its component to the row's Initialize. That takes the first
// reading through the JSON getter and stores the value and its kind. From then on Update compares
// a typed reading with the stored one and calls Show when they differ. Both reach the object
// through Target, which gives null once the component is gone.
void DebuggingVariables::LoadData() {
    for (auto& ref : instancedObjs) {
        if (engine::GameObject* row = ref.get()) {
            row->SetActive(false);  // out of the layout now, gone at the end of the frame
            engine::Object::Destroy(row);
        }
    }
    // Emptied before the references are checked, so a load that stops below still leaves no
    // entries for rows on their way out.
    instancedObjs.clear();
    if (!debuggingVariableObj || !spawnPivot) {
        if (!debuggingVariableObj) Debug::LogError("debuggingVariableObj was not found!");
        if (!spawnPivot) Debug::LogError("spawnPivot was not found!");
        return;
    }
    engine::World& world = gameObject().world();
    // The list is complete before the first row is instantiated, so the new rows cannot disturb
    // the walk over the world's objects.
    for (const LiveComponent& live : LiveComponents(world)) {
        for (const engine::FieldInfo& f : live.type->fields) {
            // Fields only: properties are not listed.
            if (!(f.marks & engine::kDebugField) || f.property) continue;
            engine::GameObject* row = world.Instantiate(*debuggingVariableObj, spawnPivot.get());
            row->transform().SetAsLastSibling();
            if (auto* v = row->GetComponent<DebuggingVariable>())
                v->Initialize(f, live.component);
            else
                Debug::LogError("DebuggingVariable was not found!");
            instancedObjs.push_back(row);
        }
    }
    if (auto* group = GetComponent<engine::LayoutGroup>()) {
        group->CalculateLayoutInputVertical();
        if (auto* rect = GetComponent<engine::RectTransform>())
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    }
}

void DebuggingVariable::Initialize(const engine::FieldInfo& field, engine::Component* component) {
    // The row keeps its own copy of the description, so it does not depend on how long the
    // caller's reference lives. Show reads the name from it, so this comes before the first Show.
    fieldInfo = std::make_shared<engine::FieldInfo>(field);
    parentObj = component;
    const engine::TypeInfo* t = component ? engine::TypeRegistry::Of(*component) : nullptr;
    fromObject_ = t ? t->fromObject : nullptr;
    // Stays -1 until a value has been read, so a row that returns early keeps its bare name and
    // Update skips it.
    type = -1;
    void* self = Target();
    const ValueKind kind = KindOf(field);
    if (!self || kind == kUnsupported) {
        Show("");
        return;
    }
    const nlohmann::json v = field.get(self);
    switch (kind) {
        case kInt:
            intValue = v.get<int>();
            Show(std::to_string(intValue));
            break;
        case kFloat:
            floatValue = v.get<float>();
            Show(RealText(floatValue));
            break;
        case kText:
            stringValue = v.get<std::string>();
            Show(stringValue);
            break;
        case kBool:
            boolValue = v.get<bool>();
            Show(BoolText(boolValue));
            break;
        case kUnsupported:
            break;
    }
    type = kind;
}

void* DebuggingVariable::Target() const {
    engine::Component* c = parentObj.get();
    return c && fromObject_ ? fromObject_(c) : nullptr;
}

void DebuggingVariable::Show(const std::string& value) {
    if (engine::Text* t = text.get()) t->SetText(fieldInfo->name + ": " + value);
}

void DebuggingVariable::Update() {
    if (type < kInt || !fieldInfo) return;
    // A component destroyed since the load is never read.
    void* self = Target();
    if (!self) return;
    // The typed reads, so a frame builds no JSON value and allocates nothing.
    const engine::FieldInfo& f = *fieldInfo;
    switch (type) {
        case kInt:
            // A field without a typed getter keeps the text that Initialize gave it; the other
            // kinds do the same.
            if (!f.getInt) break;
            if (const int now = f.getInt(self); now != intValue) {
                intValue = now;
                Show(std::to_string(now));
            }
            break;
        case kFloat:
            if (!f.getFloat) break;
            // NaN differs even from itself, so without the second test a field holding NaN would
            // rewrite its text every frame.
            if (const float now = f.getFloat(self);
                now != floatValue && !(std::isnan(now) && std::isnan(floatValue))) {
                floatValue = now;
                Show(RealText(now));
            }
            break;
        case kText:
            if (!f.getText) break;
            // Read into a member so that its buffer is reused from frame to frame; stringValue is
            // copied only on a change.
            f.getText(self, scratch_);
            if (scratch_ != stringValue) {
                stringValue = scratch_;
                Show(stringValue);
            }
            break;
        case kBool:
            if (!f.getBool) break;
            if (const bool now = f.getBool(self); now != boolValue) {
                boolValue = now;
                Show(BoolText(now));
            }
            break;
        default:
            break;
    }
}

}  // namespace Tolvi
