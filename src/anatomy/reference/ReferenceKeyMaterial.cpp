/*
 * Derives each file's pass phrase and salt from that file's one constant. Changing a constant
 * therefore changes both, and its file must be written again to match.
 */
#include "anatomy/reference/ReferenceKeyMaterial.h"

#include <string_view>

#include "anatomy/reference/ReferenceKeys.h"
#include "foundation/codec/Hash.h"

namespace {

constexpr std::size_t PassPhraseLength = 32;

// N counts the terminating NUL, which N - 1 drops; an escape such as \t counts as one character. A
// constant shorter than 32 would be used whole.
template <std::size_t N>
String PassPhraseOf(const char (&constant)[N]) {
    return String(std::string_view(constant, N - 1).substr(0, PassPhraseLength));
}

// Hashes the whole constant, so characters past the 32nd count here although the pass phrase
// ignores them.
template <std::size_t N>
String SaltOf(const char (&constant)[N]) {
    return Sha256Hex(String(std::string_view(constant, N - 1)));
}

}  // namespace

String ReferenceDataCipherName() { return String("aes-256-cbc"); }

String ElementsPassPhrase() { return PassPhraseOf(referencekeys::ElementsKey); }
String ElementsSalt() { return SaltOf(referencekeys::ElementsKey); }
String BodyAreasPassPhrase() { return PassPhraseOf(referencekeys::BodyAreasKey); }
String BodyAreasSalt() { return SaltOf(referencekeys::BodyAreasKey); }
String TumorStagesPassPhrase() { return PassPhraseOf(referencekeys::TumorStagesKey); }
String TumorStagesSalt() { return SaltOf(referencekeys::TumorStagesKey); }
String HierarchiesPassPhrase() { return PassPhraseOf(referencekeys::HierarchiesKey); }
String HierarchiesSalt() { return SaltOf(referencekeys::HierarchiesKey); }
String DiagnosticInformationPassPhrase() { return PassPhraseOf(referencekeys::DiagnosticInformationKey); }
String DiagnosticInformationSalt() { return SaltOf(referencekeys::DiagnosticInformationKey); }
