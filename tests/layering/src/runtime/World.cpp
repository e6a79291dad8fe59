#include "runtime/World.h"

#include "runtime/sdl/SdlApp.h"
