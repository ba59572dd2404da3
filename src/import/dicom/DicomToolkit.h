#pragma once
// Process-wide set-up of DCMTK that must happen once, before files are
// parsed or pictures decoded, whichever thread gets there first. Both calls
// are cheap after the first and safe from any thread.

// Enters the diffusion and shadow attributes of several scanner makers into
// DCMTK's global data dictionary, so files with implicit VR read them with
// the right VR and name. Entered once per process: adding a tag again makes
// DCMTK delete the entry it replaces, which a parser on another thread may be
// reading.
void AddPrivateDictionaryEntries();

// Registers DCMTK's JPEG, JPEG-LS and RLE decoders. Filing decodes the middle
// image of each new series to classify it, so a compressed series must
// decode from the first picture on, not only after some view has registered
// the codecs. JPEG-LS is among them because the storage server accepts it.
void RegisterDicomDecoders();
