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

// Registers DCMTK's codecs with default parameters: the JPEG decoder and
// encoder, the RLE encoder and decoder (in that order), and the JPEG-LS
// decoder. Filing decodes the middle image of each new series to classify
// it, so a compressed series must decode from the first picture on, not only
// after the first preview view has registered the codecs, as that view does
// too. JPEG-LS is among them because the storage server accepts it.
void RegisterDicomDecoders();

// Hands DCMTK's own log lines (its "W:" and "E:" lines) to the program's log,
// warnings and worse, in place of DCMTK's default printing to standard
// error, where a folder scan of files that are no DICOM would leave lines by
// the hundred. Start-up calls it; the other set-up calls here call it too.
void RouteDicomToolkitLog();
