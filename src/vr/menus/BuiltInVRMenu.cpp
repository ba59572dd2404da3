/*
 * Builds the menu as one flat list on the first call and hands out a reference to that same list
 * afterwards. The tree is held only in the numbers: an item's ParentID is the ActionID of the item
 * it hangs under, so a reader finds a ring by collecting the items with the same ParentID. The
 * ActionName is the link to the action registry, which holds each name used here.
 */
#include "vr/menus/BuiltInVRMenu.h"

namespace {

// The help texts as the users know them, misspellings and the blank before
// a line break included.
VRMenu MakeBuiltInVRMenu() {
    // The values follow the field order of VRMenuItem: parent, own number, angle, action, icon,
    // label, help text. "Only Dome" shows the chain: its parent 26 is "Background", whose parent 5
    // is "Workspace", whose parent -1 is "Home", whose parent -2 is no item and ends it. ActionIDs
    // must stay unique, or children would hang under two items. Within a ring the angles are
    // distinct multiples of 45 and ascend. Below the first ring the number follows the angle:
    // "Clear" at 270 is 51 + 270 / 45 = 57, and "Stop" at 225 is 11 + 5 = 16.
    return {
        {-2, -1, 0, "None", 350, "Home", ""},
        {-1, 4, 0, "None", 361, "Visualization",
         "Tools used to manipulate and interact with the visualization of the scans."},
        {4, 40, 0, "Adjust Confocal", 372, "Confocal",
         "Tool for manipulating the Confocal offset of the image set.\n\nPress and move thumb on the circle to "
         "increase/decrease the depth of the confocal view."},
        {4, 41, 45, "Adjust Near Plane", 373, "Near Plane",
         "Tool for clipping away the image set a certain distance from the user.\n\nPress and move thumb on the "
         "circle to increase/decrease distance from the user."},
        {4, 42, 90, "Toggle Gaze", 374, "Gaze Tool",
         "Allows the user to point at structures using the center of their view instead of a controller."},
        {4, 43, 135, "Toggle Clip Plane Lock", 367, "Clip Plane Lock",
         "Enable/Disable to fix/lock the clip plane to the positioning of the images."},
        {4, 44, 180, "Adjust Scan Opacity", 185, "Opacity",
         "Tool for maniulating the opacity of the image set.\n\nPress and move thumb on the circle to "
         "increase/decrease the image opacity."},
        {-1, 2, 45, "None", 371, "Interaction", "Tools used to interact with the scans and anatomical objects."},
        {2, 51, 0, "Tool Pointer", 364, "Pointer",
         "Line extending from the controller to point at scans and models.\n\nLightly place thumb on the center of "
         "the circle to activate."},
        {2, 52, 45, "Tool Clip Sphere", 363, "Clip Sphere",
         "Sphere-shaped region to cut away parts of the images.\n\nLightly place thumb on the center of the circle "
         "to activate.\nPress thumb to change sphere distance and size.\nPlace the sphere into images the view "
         "through removed sections."},
        {2, 53, 90, "Tool Clip Plane", 362, "Clip Plane",
         "Clips through the image set.\n\nLightly place thumb on the center of the circle to activate,\nthen move "
         "hand in any direction to slice the images."},
        {2, 54, 135, "Tool QUV Sphere", 370, "QUV Sphere",
         "Select a Spherical Region to show a list of all of the structures in that region.\n\nLightly place thumb "
         "on the center of the circle to activate and \nchoose the region of interest.\nPress thumb to change "
         "sphere distance and size."},
        {2, 55, 180, "Tool Draw", 365, "Draw Tool",
         "Turns the drawing tool on.\nThis tool allows you to draw lines in 3D space using the pointer."},
        {2, 57, 270, "Tool Draw Clear", 366, "Clear", "Clears all drawn annotations."},
        {-1, 1, 135, "None", 356, "Workflow Tools", "Tools for controlling the presenter or recording functionality."},
        {1, 12, 45, "Presenter Previous", 354, "Previous", "Show the previous view."},
        {1, 13, 90, "Presenter Create", 353, "Create", "Save the current view."},
        {1, 14, 135, "Presenter Next", 355, "Next", "Show the next view."},
        {1, 16, 225, "Recorder Stop", 359, "Stop", "Stop and save the current recording."},
        {1, 17, 270, "Recorder Pause", 358, "Pause", "Pause recording the VR view."},
        {1, 18, 315, "Recorder Start", 357, "Start", "Start recording the VR view."},
        {-1, 5, 180, "None", 352, "Workspace",
         "Tools for manipulating the workspace environment.\n\nTurn on or off the different panels or environmental "
         "guides."},
        {5, 20, 0, "Window Toggle Text", 368, "Text Box", "Enable/Disable viewing the text window."},
        {5, 22, 90, "Window Toggle View 2D", 369, "2D Image", "Enable/Disable viewing the cross section window."},
        {5, 24, 180, "Window Toggle Hierarchy", 360, "Hierarchy", "Enable/Disable viewing the hierarchy window."},
        {5, 26, 270, "None", 0, "Background", "Settings for configuring the environment around the user."},
        {26, 260, 0, "Background Show Only Dome", 0, "Only Dome", "Only show the dome above the user"},
        {26, 262, 90, "Background Show Everything", 0, "Show All", "Show the floor and the dome."},
        {26, 264, 180, "Background Show Only Floor", 0, "Only Floor", "Only show the floor below the user."},
        {26, 266, 270, "Background Show Nothing", 0, "Hide All", "Disables viewing the floor and the dome."},
        {-1, 7, 270, "Reset View", 351, "Reset", "Recenters the environment around the user."},
    };
}

}  // namespace

const VRMenu& BuiltInVRMenu() {
    // A static inside the function is made once even when several threads make the first call
    // together, and it is ready for code that runs during static initialization in another source
    // file. The reference stays good until the program's statics are destroyed. The list is const,
    // so whoever needs a changed menu works on a copy.
    static const VRMenu menu = MakeBuiltInVRMenu();
    return menu;
}
