// The type registry: one entry per registered class, with its factory, authored fields,
// operations, static members and marks. The content loader, event bindings, the reflection
// panels and the console all read it.
//
//   Reflect.h       what a component header needs to declare its Reflect(TypeBuilder<T>&)
//   TypeRegistry.h  the registry and TypeBuilder
//   TypeInfo.h      what the registry knows of one class
//   Codec.h         field values to and from JSON, enumeration names (EnumRegistry), records
#pragma once

#include "engine/reflect/Codec.h"
#include "engine/reflect/Reflect.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
