#pragma once
// One item of a radial controller menu, as the menu files and the built-in
// menu hold it.
#include <vector>

#include "foundation/text/String.h"

struct VRMenuItem {
    int ParentID = -1;   // ActionID of the item it is shown under; -1 first ring, -2 the root
    int ActionID = 0;    // the item's own number
    int Position = 0;    // angle on the ring in degrees
    String ActionName;   // key of the action registry; "None" only opens a sub-ring
    int IconID = 0;      // picture resource number, 0 for none
    String Name;         // the label
    String Description;  // the help text

    bool operator==(const VRMenuItem& other) const = default;
};

using VRMenu = std::vector<VRMenuItem>;
