#pragma once
// Forward declarations of the public classes of engine/nav (the navigation agent stand-in).

namespace engine {

class NavMeshAgent;

}  // namespace engine
