#pragma once
// The element manager made once per test program on the tiny phantom's
// table, with its connections (the state-changed signal to the highlight,
// visibility and selection signals).
#include "anatomy/reference/ElementManager.h"
#include "anatomy/support/PhantomManifest.h"
#include "foundation/files/File.h"

namespace phantom {

inline void MakeManagerOnTheTinyPhantom() {
    static const bool made = [] {
        const String saved = WorkingDirectory;
        WorkingDirectory = Dir;
        ElementManager::Initialize();
        WorkingDirectory = saved;
        return true;
    }();
    (void)made;
}

}  // namespace phantom
