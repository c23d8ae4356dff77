#pragma once
// The entity world in one include: entities, pools, filters and pipelines.
#include "engine/ecs/Entity.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/Pool.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
