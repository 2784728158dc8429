#pragma once
// The navigation module's public face: the mesh and its queries, the surface that bakes it
// from NavMeshSource geometry, agents and carving obstacles.
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
