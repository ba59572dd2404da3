#pragma once
// Joins the VR scene to the desktop document once both exist: the
// document's pages go to the VR text window, and a body-area start lists
// its hierarchy in the VR tree.
class GLDocument;

// Main thread, after VRDocument::Initialize; nothing without a built scene.
void ConnectVRDocument(GLDocument& document);
