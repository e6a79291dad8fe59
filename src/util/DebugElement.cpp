/*
 * Awake switches off the whole object, not just this component.
 */
#include "util/DebugElement.h"

#include "runtime/GameObject.h"

namespace xol::core {

void DebugElement::Awake() { Object().SetActive(false); }

}  // namespace xol::core
