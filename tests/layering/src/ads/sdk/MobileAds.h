#pragma once

#include "ads/AdMediator.h"
