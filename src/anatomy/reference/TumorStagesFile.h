#pragma once
// "TumorStages.ykd": the cell-type names and the tumour stages the
// body-area selection offers. The tables live beside the tumour overlays
// (volume/bodyarea/TumorStages.h and CellTypes.h); this file reads them.
#include <cstdint>
#include <vector>

#include <Poco/BinaryReader.h>

#include "volume/bodyarea/CellTypes.h"
#include "volume/bodyarea/TumorStages.h"

// The start-up task: replaces both tables with the file's contents when it
// reads soundly; otherwise both keep what they held.
void LoadTumorStages();

// Clears the table and reads the stages; the first stage of an id wins.
void ReadTumorStages(Poco::BinaryReader& reader, TumorStageTable& table);
// One stage's fields after its id.
void ReadTumorStage(Poco::BinaryReader& reader, TumorStage& stage);
// A count k and k entries of uid, same-side and other-side flag: the list
// ends with k entries, read in place. It grows only as entries arrive.
void ReadSpreadList(Poco::BinaryReader& reader, std::vector<TumorSpread>& spread);
