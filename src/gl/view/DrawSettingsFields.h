/*
 * Presents the draw settings record as a sequence of typed entries that generic code can walk.
 * ForEachDrawSettingsField hands its visitor one entry at a time, made of an attribute name, a
 * transition group and an accessor, and the visitor calls Of on whichever record it works with. An
 * entry holds no record itself, so one visit can reach the same field in several records, as
 * adding two of them needs. The entry's type changes with the field, so the visitor must be a
 * generic callable.
 */
#pragma once
// The one list of the saved fields of CurrentDrawSettings, in document
// order, with how a transition treats each. The document writer and reader,
// the transition and the arithmetic all walk this list, so a new field is
// added here once.
#include "gl/view/CurrentDrawSettings.h"

// The group matters to transitions only: the document writer and reader handle every entry alike,
// whatever its group.
enum class TransitionGroup {
    Blended,      // moves from start to target over the transition
    Switched,     // takes the target's value at once
    SwitchedOff,  // an animation flag: a preset always turns it off
    Untouched,    // saved, but never changed by a transition
};

// The accessor is a function rather than a pointer to member because an entry may name a part of a
// member, such as Flip2D.x, which a pointer to member cannot express.
template <class T>
struct DrawSettingsField {
    // The reader looks attributes up by this name, not by position. Changing the text makes
    // documents saved under the old name read as if the field were absent.
    const char* name;  // the attribute of the "Settings" element
    TransitionGroup group;
    T& (*member)(CurrentDrawSettings&);

    T& Of(CurrentDrawSettings& record) const { return member(record); }
    // The cast only lets the one accessor serve const records too; it forms a reference and writes
    // nothing, and the result is const again.
    const T& Of(const CurrentDrawSettings& record) const {
        return member(const_cast<CurrentDrawSettings&>(record));
    }
};

// Expands to a call of whatever is named visit where it is used. The lambda captures nothing, so
// it converts to the plain function pointer, and Type must be the member's exact type or the
// returned reference does not compile.
#define DRAW_SETTINGS_FIELD(Type, Name, Member, Group)                    \
    visit(DrawSettingsField<Type>{Name, TransitionGroup::Group,           \
                                  [](CurrentDrawSettings& s) -> Type& { return s.Member; }})

// Calls visit(field) for every saved field in document order.
template <class Visitor>
void ForEachDrawSettingsField(Visitor&& visit) {
    DRAW_SETTINGS_FIELD(bool, "ClipPlaneLock", ClipPlaneLock, Switched);
    // An index has no meaningful halfway value: blending plane 0 into plane 2 would pass through
    // plane 1.
    DRAW_SETTINGS_FIELD(int, "ClipPlaneActive", ClipPlaneActive, Switched);
    // The arithmetic includes w. Weights that add up to 1 keep a w both records share: 0.75 * 1 +
    // 0.25 * 1 = 1.
    DRAW_SETTINGS_FIELD(glm::dvec4, "ClipPlaneNormal", ClipPlaneNormal, Blended);
    DRAW_SETTINGS_FIELD(glm::dvec4, "ClipPlanePosition", ClipPlanePosition, Blended);
    DRAW_SETTINGS_FIELD(bool, "ClipSphereActive", ClipSphereActive, Switched);
    DRAW_SETTINGS_FIELD(glm::vec4, "ClipSphereCenter", ClipSphereCenter, Blended);
    DRAW_SETTINGS_FIELD(float, "ClipSphereRadius", ClipSphereRadius, Blended);
    DRAW_SETTINGS_FIELD(glm::dmat4, "ViewScale", ViewScale, Switched);
    DRAW_SETTINGS_FIELD(glm::dvec3, "Translate3D", Translate3D, Blended);
    DRAW_SETTINGS_FIELD(glm::dvec3, "Rotate3D", Rotate3D, Blended);
    DRAW_SETTINGS_FIELD(glm::dvec3, "Rotate3DPrecession", Rotate3DPrecession, Blended);
    // Matrices switch whole, since mixing entries need not give a usable transform: halfway
    // between the identity and a half turn about z, the x and y diagonal entries are both 0.
    DRAW_SETTINGS_FIELD(glm::dmat4, "Origin", Origin, Switched);
    DRAW_SETTINGS_FIELD(glm::dmat4, "LocalView", LocalView, Switched);
    // The switch takes effect at the start of a transition while the Confocal value is still
    // moving; UseNearPlane and NearPlane pair up the same way.
    DRAW_SETTINGS_FIELD(bool, "UseConfocal", UseConfocal, Switched);
    DRAW_SETTINGS_FIELD(float, "Confocal", Confocal, Blended);
    DRAW_SETTINGS_FIELD(bool, "UseNearPlane", UseNearPlane, Switched);
    DRAW_SETTINGS_FIELD(float, "NearPlane", NearPlane, Blended);
    DRAW_SETTINGS_FIELD(float, "Opacity3DBezier", Opacity3DBezier, Blended);
    DRAW_SETTINGS_FIELD(float, "Opacity3DScan", Opacity3DScan, Blended);
    // The saved value still goes through the document, but a preset stored with it on leaves the
    // animation off when applied.
    DRAW_SETTINGS_FIELD(bool, "EnabledPrecess", EnabledPrecess, SwitchedOff);
    DRAW_SETTINGS_FIELD(bool, "EnabledSpin", EnabledSpin, SwitchedOff);
    DRAW_SETTINGS_FIELD(bool, "ClampRotationToggle", ClampRotationToggle, Switched);
    DRAW_SETTINGS_FIELD(bool, "ClampScrollToggle", ClampScrollToggle, Switched);
    DRAW_SETTINGS_FIELD(glm::dvec4, "SliceCoords", SliceCoords, Blended);
    DRAW_SETTINGS_FIELD(glm::dvec4, "HoverCoords", HoverCoords, Blended);
    DRAW_SETTINGS_FIELD(glm::dvec2, "Translate2D", Translate2D, Blended);
    DRAW_SETTINGS_FIELD(double, "Rotate2DDegrees", Rotate2DDegrees, Blended);
    DRAW_SETTINGS_FIELD(glm::vec3, "Zoom2D", Zoom2D, Blended);
    DRAW_SETTINGS_FIELD(bool, "Zoom2DLinked", Zoom2DLinked, Switched);
    // The two flips are separate bool entries, which lets them use the bool text conversion; the
    // document code has none for a bvec2.
    DRAW_SETTINGS_FIELD(bool, "Flip2D.x", Flip2D.x, Switched);
    DRAW_SETTINGS_FIELD(bool, "Flip2D.y", Flip2D.y, Switched);
    DRAW_SETTINGS_FIELD(float, "Opacity2DBezierLeft", Opacity2DBezierLeft, Blended);
    DRAW_SETTINGS_FIELD(float, "Opacity2DBezierRight", Opacity2DBezierRight, Blended);
    DRAW_SETTINGS_FIELD(float, "Opacity2DScanLeft", Opacity2DScanLeft, Blended);
    DRAW_SETTINGS_FIELD(float, "Opacity2DScanRight", Opacity2DScanRight, Blended);
    DRAW_SETTINGS_FIELD(bool, "Enabled2D", Enabled2D, Switched);
    DRAW_SETTINGS_FIELD(bool, "Enabled3D", Enabled3D, Switched);
    DRAW_SETTINGS_FIELD(bool, "EnableMouseScroll", EnableMouseScroll, Switched);
    DRAW_SETTINGS_FIELD(bool, "EnabledAOI", EnabledAOI, Switched);
    DRAW_SETTINGS_FIELD(Color, "AreaOfInterestColor", AreaOfInterestColor, Switched);
    // All three sphere fields share this group, so applying a preset leaves the live sphere as it
    // was, whole.
    DRAW_SETTINGS_FIELD(bool, "QUVSphereActive", QUVSphereActive, Untouched);
    DRAW_SETTINGS_FIELD(glm::vec4, "QUVSphereCenter", QUVSphereCenter, Untouched);
    DRAW_SETTINGS_FIELD(float, "QUVSphereRadius", QUVSphereRadius, Untouched);
    DRAW_SETTINGS_FIELD(float, "DisplacementAmplitude", DisplacementAmplitude, Blended);
    DRAW_SETTINGS_FIELD(float, "DisplacementSlopeEdge", DisplacementSlopeEdge, Blended);
    DRAW_SETTINGS_FIELD(glm::dvec4, "DisplacementLocation", DisplacementLocation, Blended);
    DRAW_SETTINGS_FIELD(bool, "EnabledDrawMode", EnabledDrawMode, Switched);
    DRAW_SETTINGS_FIELD(bool, "EnabledDrawModeErase", EnabledDrawModeErase, Switched);
    // A float that switches: the group is chosen per field and does not follow from the type.
    DRAW_SETTINGS_FIELD(float, "DrawModeLineWidth", DrawModeLineWidth, Switched);
    DRAW_SETTINGS_FIELD(bool, "RecenterMode", RecenterMode, Switched);
    DRAW_SETTINGS_FIELD(bool, "PanMode", PanMode, Switched);
    DRAW_SETTINGS_FIELD(bool, "RotateMode", RotateMode, Switched);
    DRAW_SETTINGS_FIELD(bool, "AlignMode", AlignMode, Switched);
    DRAW_SETTINGS_FIELD(bool, "AlignTextureMode", AlignTextureMode, Switched);
    DRAW_SETTINGS_FIELD(bool, "EnabledFreeLook", EnabledFreeLook, Switched);
    DRAW_SETTINGS_FIELD(bool, "VolumeUseLuminance", VolumeUseLuminance, Switched);
    DRAW_SETTINGS_FIELD(bool, "VolumeUseNormals", VolumeUseNormals, Switched);
    DRAW_SETTINGS_FIELD(float, "VolumeNormalGradientInfluence", VolumeNormalGradientInfluence, Blended);
    DRAW_SETTINGS_FIELD(bool, "VolumeUsePreInt", VolumeUsePreInt, Switched);
    DRAW_SETTINGS_FIELD(bool, "VolumeUseStipple", VolumeUseStipple, Switched);
    DRAW_SETTINGS_FIELD(bool, "ShowTooltips", ShowTooltips, Switched);
    // SpareMode and SliceOffset2D have no entry, so neither is written or read, though CopyFrom, a
    // whole assignment, still copies them.
    DRAW_SETTINGS_FIELD(bool, "ShowCoordinates", ShowCoordinates, Switched);
}

#undef DRAW_SETTINGS_FIELD
