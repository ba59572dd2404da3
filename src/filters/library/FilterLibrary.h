#pragma once
// Creates every filter of the library once (each registers itself). A
// static library's linker drops objects nothing references, so filters do
// not register from static initialisers: the start-up calls this before
// the volume rows list the filters. Further calls do nothing.
void RegisterLibraryFilters();
