#pragma once
// The lighting of the volume rendering: eight point lights with diffuse and
// specular colours and contributions, an ambient colour with its
// contribution, and a shininess. CurrentLighting is the live record the
// lighting pass draws with; every presentation setting carries a record of
// its own, saved as the "Lighting" element:
//
//   <Lighting Version="1" LightingAmbient="r\g\b"
//             LightingAmbientContribution LightingShininess>      ("%f")
//     <Light Enabled="1|0" Position="x\y\z" Diffuse="r\g\b" Specular="r\g\b"
//            DiffuseContribution SpecularContribution/>   x 8, lights 0 to 7
//
// The lighting document is a "Root" element holding that element.
#include <array>
#include <type_traits>

#include <glm/vec3.hpp>

#include "foundation/text/String.h"
#include "gl/view/LiveRecord.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class LightingSettings {
public:
    struct Light {
        bool Enabled = true;
        glm::vec3 Position{0.0f};  // scene coordinates; the renderer moves it with the scene
        glm::vec3 Diffuse{1.0f};
        glm::vec3 Specular{1.0f};
        float DiffuseContribution = 0.75f;
        float SpecularContribution = 0.25f;

        bool operator==(const Light&) const = default;
    };

    static constexpr int LightCount = 8;

    std::array<Light, LightCount> Lights{};
    glm::vec3 LightingAmbient{1.0f};
    float LightingAmbientContribution = 0.5f;
    // Stored as given; only the renderer clamps it to [1, 64].
    float LightingShininess = 32.0f;

    bool operator==(const LightingSettings&) const = default;

    // The scene's lighting: every light enabled, white, contributions 0.05,
    // at the corners of a cube of half-size 500; ambient white at 0.75,
    // shininess 20.
    static LightingSettings SceneDefaults();
    // CurrentLighting := SceneDefaults(). Any thread.
    static void SetDefaults();

    // Appends a "Lighting" element as the parent's last child; false when
    // there is no parent or no element could be made.
    [[nodiscard]] bool WriteXml(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent) const;
    // Reads one "Lighting" element. With a null cursor it is the parent's
    // first child of that name, otherwise the element after the cursor
    // (whatever its name); the cursor then points at the element read. False,
    // and the record unchanged, when there is no parent or no such element.
    // Missing attributes read as empty text; lights without an element keep
    // their values.
    [[nodiscard]] bool ReadXml(const tinyxml2::XMLElement* parent, const tinyxml2::XMLElement*& cursor);

    // Writes CurrentLighting as a lighting document, making the path's
    // folders first, through a temporary file that replaces the old one
    // only when complete; false, and the old file kept, when it could not
    // be written. Any thread.
    static bool SaveFile(const String& path);
    // Reads a lighting document into CurrentLighting; false, and
    // CurrentLighting unchanged, when the file is missing or malformed or
    // lacks "Root" or "Lighting". Any thread.
    static bool LoadFile(const String& path);
};

// The frame and the presentations copy the record whole: plain values keep
// those copies cheap and free of allocation.
static_assert(std::is_trivially_copyable_v<LightingSettings>,
              "the lighting is copied every frame: it must stay plain values");

// The live lighting, made with the constructor's values at static
// initialisation. Forms change it on their own threads; the frame draws with
// the copy it takes at its start (CurrentLighting.BeginFrame, Frame).
extern LiveRecord<LightingSettings> CurrentLighting;
