// The actions panel and its rows.
#include "devtools/Actions.h"

#include <nlohmann/json.hpp>

#include "devtools/BooleanUI.h"
#include "devtools/Members.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Tolvi {

using engine::Debug;

namespace {

// Fills the actions panel from the reflected members of live components and carries out what its
// rows are used for. LoadData instantiates a prefab for a marked operation or field and passes the
// row the member's description, the component and a shade. The row keeps a copy of the description
// and a reference to the component, which it resolves again when used, since the component may be
// gone by then. Reflected calls take a void pointer, so the component first goes through its
// type's fromObject; static operations skip that step. Text and switch edits reach the field
// through ActionsVariable::Write.
std::function<void*(engine::Object*)> FromObject(engine::Component* c) {
    const engine::TypeInfo* t = c ? engine::TypeRegistry::Of(*c) : nullptr;
    return t ? t->fromObject : nullptr;
}

// Rows that are not dark keep the colour their prefab gave them, and a row without an Image is
// left as it is.
void Shade(engine::Component& row, bool isDark, engine::Color dark) {
    if (!isDark) return;
    if (auto* img = row.GetComponent<engine::Image>()) img->color = dark;
}

}  // namespace

// ---------------------------------------------------------------- panel

void Actions::DestroyRows() {
    // A row that something else has already destroyed resolves to null and is skipped.
    for (auto& ref : instantedPanels) {
        if (engine::GameObject* row = ref.get()) {
            row->SetActive(false);  // out of the layout now, gone at the end of the frame
            engine::Object::Destroy(row);
        }
    }
    instantedPanels.clear();
}

void Actions::OnDisable() {
    DestroyRows();
}

// Old rows go first, so calling this again on an open panel replaces the rows instead of doubling
// them. With a reference unset the panel stays empty, and each one that is unset gets its own
// message.
void Actions::LoadData() {
    DestroyRows();
    if (!functionPrefab || !fieldPrefab || !generalPivot) {
        if (!functionPrefab) Debug::LogError("functionPrefab was not found!");
        if (!fieldPrefab) Debug::LogError("fieldPrefab was not found!");
        if (!generalPivot) Debug::LogError("generalPivot was not found!");
        return;
    }
    engine::World& world = gameObject().world();
    // Flips once per row made, not per member looked at, and carries over from one component to
    // the next. Skipped members therefore do not disturb the alternation.
    bool isDark = false;
    for (const LiveComponent& live : LiveComponents(world)) {
        // Instance operations, then the class's static ones: both are the class's methods.
        auto addOperation = [&](const auto& m) {
            if (!(m.marks & engine::kConsoleFunction)) return;
            // ExecuteCommand passes an empty JSON value, so a row could not supply the argument.
            if (m.arg != engine::ArgKind::None) {
                Debug::LogWarning(live.type->name + "." + m.name +
                                  " takes an argument; the actions panel leaves it out");
                return;
            }
            engine::GameObject* row = world.Instantiate(*functionPrefab, generalPivot.get());
            if (auto* f = row->GetComponent<ActionsFunction>())
                f->Initialize(m, live.component, isDark);
            else
                Debug::LogError("ActionsFunction was not found!");
            // Operation rows gather at the top, below the pivot's first child.
            row->transform().SetSiblingIndex(1);
            // Recorded even if the row lacks its ActionsFunction, or DestroyRows would never
            // remove it.
            instantedPanels.push_back(row);
            isDark = !isDark;
        };
        // Each operation row is inserted at index 1 and pushes the earlier ones down, so
        // operations made in the order A, B, C read C, B, A. Field rows are appended and keep
        // their order.
        for (const engine::MethodInfo& m : live.type->methods) addOperation(m);
        for (const engine::StaticMethodInfo& m : live.type->staticMethods) addOperation(m);
        for (const engine::FieldInfo& f : live.type->fields) {
            // Fields only: properties are not listed.
            if (!(f.marks & engine::kConsoleField) || f.property) continue;
            engine::GameObject* row = world.Instantiate(*fieldPrefab, generalPivot.get());
            if (auto* v = row->GetComponent<ActionsVariable>())
                v->Initialize(f, live.component, isDark);
            else
                Debug::LogError("ActionsVariable was not found!");
            row->transform().SetAsLastSibling();
            instantedPanels.push_back(row);
            isDark = !isDark;
        }
    }
}

// ---------------------------------------------------------------- operation rows

void ActionsFunction::Initialize(const engine::MethodInfo& method, engine::Component* component,
                                 bool isDark) {
    // An own copy, so the row does not depend on how long the caller's description lives. The
    // static overload fills staticMethodInfo instead, and ExecuteCommand tells the two kinds apart
    // by which pointer is set.
    methodInfo = std::make_shared<engine::MethodInfo>(method);
    parentObj = component;
    fromObject_ = FromObject(component);
    if (engine::Text* t = text.get()) t->SetText(method.name);
    Shade(*this, isDark, darkColor);
}

void ActionsFunction::Initialize(const engine::StaticMethodInfo& method,
                                 engine::Component* component, bool isDark) {
    staticMethodInfo = std::make_shared<engine::StaticMethodInfo>(method);
    parentObj = component;
    if (engine::Text* t = text.get()) t->SetText(method.name);
    Shade(*this, isDark, darkColor);
}

void ActionsFunction::ExecuteCommand() {
    // A static operation needs no object: it runs whether the component is still there or not.
    if (const engine::StaticMethodInfo* s = staticMethodInfo.get()) {
        s->invoke(nlohmann::json(), nullptr);
        return;
    }
    const engine::MethodInfo* m = methodInfo.get();
    if (!m) return;
    engine::Component* c = parentObj.get();
    // Null if the component has gone or its type gave no conversion; both end in the error below.
    void* self = c && fromObject_ ? fromObject_(c) : nullptr;
    if (!self) {
        Debug::LogError("The component of " + m->name + " was not found!");
        return;
    }
    m->invoke(self, nlohmann::json(), nullptr);  // a result is not shown
}

// ---------------------------------------------------------------- field rows

void ActionsVariable::Initialize(const engine::FieldInfo& field, engine::Component* component,
                                 bool isDark) {
    fieldInfo = std::make_shared<engine::FieldInfo>(field);
    parentObj = component;
    fromObject_ = FromObject(component);
    if (engine::Text* t = text.get()) t->SetText(field.name);
    Shade(*this, isDark, darkColor);
    // Stays -1 until the last line, so change handlers ignore the row during setup, and an early
    // return leaves it unable to write.
    type = -1;
    void* self = Target();
    if (!self) return;
    const ValueKind kind = KindOf(field);
    if (kind == kUnsupported) return;
    const nlohmann::json value = field.get(self);
    // May be null: the cases skip it quietly, and one check after the switch reports it for the
    // kinds that need it.
    engine::InputField* input = inputField.get();
    using ContentType = engine::InputField::ContentType;
    // The input shows the value without raising its change events: opening the panel must
    // not write anything back.
    switch (kind) {
        case kInt:
            if (input) {
                input->contentType = ContentType::IntegerNumber;
                input->SetTextWithoutNotify(std::to_string(value.get<std::int32_t>()));
            }
            break;
        case kFloat:
            if (input) {
                input->contentType = ContentType::DecimalNumber;
                input->SetTextWithoutNotify(PlainRealText(value.get<float>()));
            }
            break;
        case kText:
            if (input) {
                input->contentType = ContentType::Standard;
                input->SetTextWithoutNotify(value.get<std::string>());
            }
            break;
        // The switch takes the place of the text input. Init sets the state and the dot without
        // raising onSwitch, so nothing is written back here either.
        case kBool:
            if (input) input->gameObject().SetActive(false);
            if (BooleanUI* b = booleanUI.get()) {
                b->gameObject().SetActive(true);
                b->Init(value.get<bool>());
            } else {
                Debug::LogError("booleanUI was not found!");
            }
            break;
        case kUnsupported:
            break;
    }
    if (kind != kBool && !input) Debug::LogError("inputField was not found!");
    // From here on edits are accepted, and this kind decides how they are parsed.
    type = kind;
}

void* ActionsVariable::Target() const {
    engine::Component* c = parentObj.get();
    void* self = c && fromObject_ ? fromObject_(c) : nullptr;
    if (!self && fieldInfo)
        Debug::LogError("The component of " + fieldInfo->name + " was not found!");
    return self;
}

// An exception from the setter ends here as a log message with the field's name and does not reach
// the UI event that caused the edit. Callers must have checked fieldInfo.
void ActionsVariable::Write(void* self, const nlohmann::json& value) const {
    try {
        fieldInfo->set(self, value, nullptr);
    } catch (const std::exception& e) {
        Debug::LogError(fieldInfo->name + ": " + e.what());
    }
}

void ActionsVariable::OnTextChanged() {
    // Lets through whole numbers, reals and texts (0 to 2); -1 and the boolean kind 3 fall
    // outside.
    if (type < kInt || type > kText || !fieldInfo) return;
    engine::InputField* input = inputField.get();
    if (!input) return;
    const std::string& t = input->text();
    void* self = Target();
    if (!self) return;
    if (type == kText) {
        Write(self, t);
    } else if (type == kFloat) {
        if (auto v = ParseReal(t))
            Write(self, *v);
        else
            Debug::LogError(fieldInfo->name + ": \"" + t + "\" is not a finite number");
    } else {
        // Text that does not parse is logged and the field keeps its last value, while the input
        // goes on showing what was typed. For example, 2147483648 is one past the range and is
        // refused, not wrapped.
        if (auto v = ParseWholeNumber(t))
            Write(self, *v);
        else
            Debug::LogError(fieldInfo->name + ": \"" + t +
                            "\" is not a whole number from -2147483648 to 2147483647");
    }
}

void ActionsVariable::OnBooleanChanged(BooleanUI* switched) {
    if (type != kBool || !fieldInfo) return;
    // The switch passed by the event wins; without one, the row's own is used.
    BooleanUI* b = switched ? switched : booleanUI.get();
    if (!b) return;
    // SwitchBool stores the flipped state before it raises onSwitch, so boolState already holds
    // the new value.
    if (void* self = Target()) Write(self, b->boolState);
}

}  // namespace Tolvi
