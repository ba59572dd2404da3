#pragma once
// Lets the root make the two shader editors among its standard forms,
// hidden: "ShaderEditorForm" at the GUI's right edge (TheShaderEditorForm)
// and "ComputeShaderEditorForm" at its left (TheComputeShaderEditorForm),
// each 600 wide and as high as the GUI less 20. Nothing in the program
// shows them; a developer does with Show. Called once at start-up, before
// the root's Initialize.
void InstallShaderEditorForms();
