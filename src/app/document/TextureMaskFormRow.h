#pragma once
// Registers the maker of the start-up table's "TextureMaskForm" row: the
// volume mask tool, whose brush joins both scene pointer signals in its
// slots and which the volume rows' "Mask" button opens. Main thread, before
// the agreement is answered.
void InstallTextureMaskForm();
