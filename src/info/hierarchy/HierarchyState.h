#pragma once
// The state the structure tree keeps for the whole process: the uid of the
// tree row under the mouse, the flag that is set while the runtime-object
// tree is rebuilt, and the signal that asks the tree for new rows.
#include <atomic>
#include <cstdint>

#include <boost/signals2/signal.hpp>

// The uid of the row under the mouse; 0 for none. Any thread.
std::atomic<std::int32_t>& HoveredHierarchyUid();
// Set while the runtime-object tree is rebuilt; the render task alone
// touches it, on the main thread.
std::atomic<bool>& CustomHierarchyUpdating();
// Emitted when a row is expanded or collapsed, and by the VR mode's 3D
// hierarchy; every tree control asks for new rows on it. Any thread.
boost::signals2::signal<void()>& HierarchyChanged();
