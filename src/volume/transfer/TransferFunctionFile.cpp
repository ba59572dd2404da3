/*
 * Writes a list of presets to an XML file and reads such a file back into a transfer function.
 * Saving turns each location from a fraction into a data value; loading applies the inverse with
 * the range its caller passes, so the two conversions must stay exact counterparts. Loading checks
 * the path and the range before it opens the file, gathers the presets in a local list and hands
 * them over in one call at the end. No state is kept between calls.
 */
#include "volume/transfer/TransferFunctionFile.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstddef>
#include <string_view>

#include "foundation/files/File.h"
#include "foundation/files/FileReplacement.h"
#include "foundation/text/Color.h"
#include "foundation/text/XmlErrorText.h"
#include "foundation/paths/NativePath.h"
#include "volume/transfer/TransferFunction.h"

// Linear, with no clamping: over a range of -1000 to 3000 the fraction 0.25 gives -1000 + 4000 *
// 0.25 = 0, and 1.5 gives 5000.
float FractionToDataValue(double minimum, double maximum, float fraction) {
    return float(minimum + (maximum - minimum) * double(fraction));
}

// Divides by the width of the range, so the caller must rule out equal limits first. A value
// outside the range gives a fraction below 0 or above 1.
float DataValueToFraction(double minimum, double maximum, float value) {
    return float((double(value) - minimum) / (maximum - minimum));
}

bool SaveTransferFunctionFile(const String& path, const std::vector<TransferFunctionPreset>& presets,
                              double minimum, double maximum) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = document.NewElement("TransferFunctionDescription");
    document.InsertEndChild(root);
    tinyxml2::XMLElement* list = document.NewElement("Presets");
    root->InsertEndChild(list);
    for (const TransferFunctionPreset& preset : presets) {
        tinyxml2::XMLElement* point = document.NewElement("PresetPoint");
        point->SetAttribute("location", String(FractionToDataValue(minimum, maximum, preset.location)).c_str());
        point->SetAttribute("alpha", String(preset.alpha).c_str());
        point->SetAttribute("color", preset.color.ToHex().c_str());
        list->InsertEndChild(point);
    }
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    // CStrSize counts the terminating null, which must not reach the file. The view points into
    // the printer's buffer, so the printer has to live until the file is written.
    const std::string_view text(printer.CStr(), std::size_t(printer.CStrSize() - 1));
    // A file the user saved before stays whole until the new one is.
    return ReplaceFile(path, [text](const String& temporary) { return WriteFileText(temporary, text); });
}

bool LoadTransferFunctionFile(const String& path, TransferFunction& transferFunction, double minimum,
                              double maximum, String* reason) {
    String ignored;
    String& why = reason ? *reason : ignored;
    if (path.empty()) {
        why = "no file was named";
        return false;
    }
    // Without a value range no data value maps to a fraction: every location
    // would come out infinite or NaN.
    if (!(std::isfinite(minimum) && std::isfinite(maximum) && maximum != minimum)) {
        why = "the volume's values have no range";
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(ToNativePath(path).c_str()) != tinyxml2::XML_SUCCESS) {
        why = XmlErrorText(document);
        return false;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("TransferFunctionDescription");
    const tinyxml2::XMLElement* list = root ? root->FirstChildElement("Presets") : nullptr;
    const tinyxml2::XMLElement* point = list ? list->FirstChildElement("PresetPoint") : nullptr;
    if (!point) {
        why = !root ? "no element TransferFunctionDescription"
                    : !list ? "no element Presets in TransferFunctionDescription" : "no PresetPoint in Presets";
        return false;
    }

    // Taken through the same rounding to float as the comparison in the loop, so that a preset at
    // fraction 1 does not count as lying beyond the range.
    const float lastValue = FractionToDataValue(minimum, maximum, 1.0f);
    std::vector<TransferFunctionPreset> presets;
    // Only the first element is looked up by name. Whatever element follows it is read as a preset
    // too, and fails the load if it lacks the attributes.
    for (; point; point = point->NextSiblingElement()) {
        const String where = "line " + String(point->GetLineNum()) + ": ";
        // A missing attribute reads as an empty text.
        const String location(point->Attribute("location"));
        const String alpha(point->Attribute("alpha"));
        const String color(point->Attribute("color"));
        if (!location.IsNumber() || !alpha.IsNumber() || color.empty()) {
            why = where + "a preset without a numeric location and alpha and a colour";
            return false;
        }
        TransferFunctionPreset preset;
        preset.location = DataValueToFraction(minimum, maximum, location.ToFloat());
        preset.alpha = alpha.ToFloat();
        preset.color = Color::FromHex(color);
        // "nan" and "inf" pass as numbers; a preset made of them would poison the tables.
        if (!std::isfinite(preset.location) || !std::isfinite(preset.alpha)) {
            why = where + "a preset whose location or alpha is not finite";
            return false;
        }
        // Stored before the test, so the first preset beyond the maximum is kept and ends the
        // reading. With a range of 0 to 100 and locations 0, 60, 120 and 150, the one at 120 is
        // kept as 1.2 and the one at 150 is never looked at, malformed or not.
        presets.push_back(preset);
        if (FractionToDataValue(minimum, maximum, preset.location) > lastValue)
            break;
    }
    transferFunction.SetPresets(presets);
    return true;
}
