#pragma once

#include "play/GameStateCodec.h"
