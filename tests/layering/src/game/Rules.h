#pragma once

#include "runtime/Log.h"
