#pragma once

#include <play/GameController.h>
