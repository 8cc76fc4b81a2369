#pragma once
#include "engine/core/Component.h"
