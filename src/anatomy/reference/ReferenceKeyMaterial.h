#pragma once
// Pass phrases, salts and the cipher name of the reference-data files, built
// from their constants (ReferenceKeys.h) at each call, as the loaders hand
// them to EncryptedFileReader.
#include "foundation/text/String.h"

// "aes-256-cbc".
String ReferenceDataCipherName();

String ElementsPassPhrase();
String ElementsSalt();
String BodyAreasPassPhrase();
String BodyAreasSalt();
String TumorStagesPassPhrase();
String TumorStagesSalt();
String HierarchiesPassPhrase();
String HierarchiesSalt();
String DiagnosticInformationPassPhrase();
String DiagnosticInformationSalt();
