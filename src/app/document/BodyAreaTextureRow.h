#pragma once
// Registers the maker of the start-up table's "BodyAreaTextureForm" row:
// the 3D view form of the scene.
void InstallBodyAreaTextureForm();
