/*
 * Start joins the ribbon folder and the object's name; without a sprite renderer nothing happens.
 */
#include "util/SetSprite.h"

#include "runtime/GameObject.h"
#include "runtime/draw/Drawables.h"

namespace xol::core {

void SetSprite::Start() {
  if (auto* sprite = Object().GetComponent<runtime::SpriteRenderer>())
    sprite->picture = "Sprites/Ribbons/@1x/" + Object().Name();
}

}  // namespace xol::core
